// A random walk over the whole program, as a musician's long session: with a
// fixed seed it picks among every entry of the command table (a command
// added later is walked without a change here), the palettes' tools, clicks
// and keys in the score, bursts of structural commands, of the clipboard
// and of undo and redo, second views and side editors. Every dialog and
// question that comes up is answered with one of its buttons or cancelled;
// a file dialog (File > Open and Save As, opened now and then) first lists
// a folder of mixed files, sorted by one of its columns.
// Every few steps it checks what a musician relies on:
//  - save and reopen give the same native file;
//  - undo back to where the stretch began gives that score again, and redo
//    forward the last one;
//  - MusicXML export and import keep every note's pitch, onset and length;
//  - the MIDI export plays every note's key (its written pitch through the
//    part's transposition and the drum map) on the part's channel, and
//    strikes a key of a channel that two notes hold at once for a time:
//    never struck and let go at one tick;
//  - the MusicXML export ties every note the program plays tied (the Notes
//    page's slur tool is drawn now and then between two notes of one pitch),
//    also after the score was saved in part view and opened again, where
//    only the part shown is laid out.
// Now and then it opens a MusicXML file whose pedal is pressed, changed,
// resumed and discontinued: the MIDI export works the sustain pedal as the
// file does, and so does the MusicXML export read again.
// Now and then it opens a MusicXML file whose octave lines end where its
// systems end, or writes an octave line at the last note of a system: the
// MIDI export sounds each note an octave off for each line over it and
// every other as it sounds without the lines, right after and at every
// check.
// Now and then it opens a MusicXML file with dynamics, hairpins, words and
// accents, writes dynamics and accents and takes marks away with their
// page's eraser: right after each, the MIDI export strikes the notes that
// step gave velocities as their written marks say.
// And after every step that deletes a staff or a voice: each part reads in
// the keys it read in before. Keys that move the cursor and the selection
// while the score plays, and Delete, act as they act when it is stopped.
// Now and then one score plays while a second records, and then Stop or
// the close of either comes: after each the window says what the scores
// play and record.
// Now and then another running copy of the program changes the clipboard:
// Paste says at once what it holds.
// Now and then a mark of the Symbols page is clicked a few pixels above or
// below the edge of a system: it belongs to the staff it is drawn beside,
// and to the bar it is drawn in.
// Now and then texts as other programs write them come in: MusicXML files
// labelled UTF-8 but saved in Latin-1 or Windows-1251 or holding bytes that
// are no UTF-8, declared ISO-8859-1 but holding Windows-1252's punctuation,
// a MIDI file whose texts hold zero bytes, encoded surrogates and tabs, a
// score file whose names hold tabs, a text pasted with a tab and a soft
// hyphen: the score holds them in UTF-8, a save and reopen keeps them, and
// the MusicXML and MIDI exports hold them in UTF-8 a strict reader takes.
// A crash is found by the sanitizer build (or ends the plain one); each
// step is printed before it is taken, so the output ends with the steps
// that led to it.
//
// The seed and the length come from the environment:
//   QS_WALK_SEED=17 QS_WALK_STEPS=400 build/bin/test_app --gtest_filter='*RandomWalk*'
// walks that one seed (the suite walks a few fixed ones); QS_WALK_CHECK_EVERY
// sets how often the checks run (every 5 steps). A long run with changing
// seeds under the sanitizer build:
//   for s in $(seq 1000 1100); do QS_WALK_SEED=$s QS_WALK_STEPS=300 QT_QPA_PLATFORM=offscreen
//     build-asan/bin/test_app --gtest_filter='*RandomWalk*' || echo "seed $s failed"; done
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/commandareas.h"
#include "app/commands.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/projecttree.h"
#include "app/startup.h"
#include "base/safefile.h"
#include "base/stream.h"
#include "base/strings.h"
#include "base/text.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "interchange/midi_import.h"
#include "interchange/musicxml.h"
#include "interchange/score_notes.h"
#include "layout/dynamics.h"
#include "layout/layout.h"
#include "editing/palette.h"
#include "palettes/modify.h"
#include "palettes/notes.h"
#include "palettes/piano.h"
#include "palettes/playing.h"
#include "palettes/recording.h"
#include "layout/spelling.h"
#include "common/layout_boxes.h"
#include "common/midi_texts.h"
#include "common/silent_port.h"
#include "common/strict_utf8.h"
#include "common/texts_kept.h"
#include "export_readback.h"
#include "main_window_fixture.h"
#include "mark_beside.h"
#include "platform/actions.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "palettes/design.h"
#include "palettes/symbols.h"
#include "palettes/terms.h"
#include "playback/midiports.h"
#include "playback/noteports.h"
#include "playback/playclock.h"
#include "playback/player.h"
#include "playback/playwalker.h"
#include "score/accidentals.h"
#include "score/calcrecords.h"
#include "score/dynamics.h"
#include "score/item.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/page.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/spacing.h"
#include "score/undo.h"
#include "uikit/charbutton.h"
#include "uikit/musickeyboard.h"
#include "uikit/pagecontrol.h"
#include "uikit/propertygrid.h"
#include "uikit/settings.h"
#include "view/notesclipboard.h"
#include "view/texteditor.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// Commands the walk leaves alone: ending the program, and handing the
// score to a program outside the test (the mail program).
const std::set<std::string> kNotWalked = {"AExit", "AMailTo",
                                          // A score with nothing to play never finishes its export.
                                          "AExportWave"};

const std::vector<std::string> kStructural = {"AAddPiece", "ADeletePiece", "AAddPart",   "ADeletePart",
                                              "AAddStaff", "ADeleteStaff", "AAddVoice",  "ADeleteVoice",
                                              "AAddMeasure", "ADeleteMeasure", "AMeasureUnion"};
const std::vector<std::string> kClipboard = {"ACopy", "ACut", "APaste", "ASelectSymbolsAll", "ASelectSymbolsPiece",
                                             "ASelectSymbolsPart", "ASelectSymbolsStaff", "ASelectSymbolsVoice"};

// The keys a musician types into the score: note names, values, arrows
// (with Shift to select), Delete, and the like.
const std::vector<uint16_t> kKeys = {'A',       'B',      'C',      'D',     'E',     'F',     'G',       '1',
                                     '2',       '3',      '4',      '5',     '6',     '7',     '.',       VK_LEFT,
                                     VK_RIGHT,  VK_UP,    VK_DOWN,  VK_HOME, VK_END,  VK_PRIOR, VK_NEXT,  VK_DELETE,
                                     VK_BACK,   VK_INSERT, VK_SPACE, VK_TAB,  VK_RETURN, VK_ESCAPE};

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::vector<uint8_t> NativeBytes(TQSScore& score) {
  TMemoryStream s;
  score.SaveToStream(s);
  return s.TakeBytes();
}

// What undo governs: the pieces with their music and the page objects (not
// the score's settings, such as its page count, nor the manual spacing: the
// offsets of staves, systems and measures that the Modify palette and the
// rulers' markers set are no undo step).
std::vector<uint8_t> MusicBytes(TQSScore& score) {
  // Every text whole, whatever the interface language's code page.
  TLosslessTextScope whole;
  std::vector<TQSSpacingTables*> tables;
  std::vector<TQSSpacingTable*> spaces;
  for (int i = 0; i < score.PieceCount(); ++i) {
    TQSPiece* piece = score.GetPiece(i);
    tables.push_back(&piece->Spacing);
    for (TQSColumn* column : piece->ColumnList()) spaces.push_back(&column->Spacing);
    for (TQSPart* part : piece->PartList()) {
      tables.push_back(&part->Spacing);
      for (TQSMeasure* measure : part->MeasureList()) spaces.push_back(&measure->Spacing);
    }
  }
  std::vector<TQSSpacingTables> keptTables(tables.size());
  std::vector<TQSSpacingTable> keptSpaces(spaces.size());
  for (size_t i = 0; i < tables.size(); ++i) std::swap(*tables[i], keptTables[i]);
  for (size_t i = 0; i < spaces.size(); ++i) std::swap(*spaces[i], keptSpaces[i]);
  TMemoryStream s;
  for (int i = 0; i < score.PieceCount(); ++i) score.GetPiece(i)->SaveToStream(s);
  for (const TQSItem* item : score.Items) WriteItem(s, *item);
  for (size_t i = 0; i < tables.size(); ++i) std::swap(*tables[i], keptTables[i]);
  for (size_t i = 0; i < spaces.size(); ++i) std::swap(*spaces[i], keptSpaces[i]);
  return s.TakeBytes();
}

// A native file ends with the active view's zoom and tempo scale (the
// first 8 of these bytes), the count of empty pages, the word of where the
// music was read from and the code page of its texts.
constexpr size_t kViewBytes = 14;

// The notes of a piece as they sound: channel, key, onset and length; of
// one part only when `part` is not negative.
using TNoteKey = std::tuple<int, int, int64_t, int64_t>;
std::vector<TNoteKey> PieceNotes(const TQSPiece& piece, int part = -1) {
  std::vector<TNoteKey> notes;
  const std::vector<int64_t> starts = test::LayoutStarts(piece);
  for (const test::TSoundingNote& n : test::ScoreNotes(piece, starts))
    if (part < 0 || n.Part == part) notes.emplace_back(n.Channel, n.Key, n.Start, n.Length);
  std::sort(notes.begin(), notes.end());
  return notes;
}

// A walk of the suite: its seed, its length and how often it checks.
struct TWalkSeed {
  int Seed;
  int Steps = 250;
  int CheckEvery = 5;
};
void PrintTo(const TWalkSeed& w, std::ostream* os) { *os << "seed " << w.Seed << ", " << w.Steps << " steps"; }

class RandomWalk : public test::TMainWindowTest, public ::testing::WithParamInterface<TWalkSeed> {
 protected:
  void SetUp() override {
    // A walk starts from an empty clipboard: what an earlier walk of the
    // same process copied would change which commands are enabled.
    TClipboard().Clear();
    StartMainWindow("qs_walk");
    // The walk's program reads MIDI files, as the program does.
    InstallMidiImporter();
    // What the program writes beside itself (the libraries a walked dialog
    // saves) goes to the test's folder: it stands in for the program's
    // folder, with the program's read-only files linked into it.
    const std::string real = platform::ProgramDir();
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
      const std::string name = entry.path().filename().string();
      if (name != "Templates" && entry.path().extension() != ".ini")
        std::filesystem::create_symlink(entry.path(), dir_ + name);
    }
    MakeMixedFolder();
    NameOwnFileTypes();
    main_.reset();
    platform::SetProgramDirForTesting(dir_);
    main_ = test::MakeMainWindow(settings_.get(), std::make_unique<test::TSilentPort>());
    SetOpenUrlHandler([](const std::string&) { return true; });
    td::ShowAndWait(*main_);
  }
  void TearDown() override {
    *answering_ = false;
    SetOpenUrlHandler({});
    if (main_ && main_->IsPlaying()) main_->RunCommand("AStop");
    test::TMainWindowTest::TearDown();
    SetProgramSettings(nullptr);
    platform::SetProgramDirForTesting("");
    SetFileTypeSource(nullptr);
  }

  // ------------------------------------------------------- file dialogs
  // A folder of every kind of file a musician keeps beside scores, which
  // the walk's file dialogs turn to and list: scores, MusicXML, MIDI,
  // pictures, texts, the libraries' files, a file without extension and
  // folders (one named like a score).
  std::string MixedFolder() const { return dir_ + "Mixed/"; }
  void MakeMixedFolder() {
    namespace fs = std::filesystem;
    const fs::path mixed = MixedFolder(), data = QS_TEST_DATA_DIR;
    fs::create_directories(mixed / "Drafts");
    fs::create_directories(mixed / "old.sfd");
    const std::pair<const char*, fs::path> copies[] = {
        {"Nocturne.sfd", data / "app/nocturne.sfd"}, {"OLD.SFD", data / "app/nocturne.sfd"},
        {"Duet.xml", data / "app/duet.xml"},         {"Phrase.musicxml", data / "app/phrase.xml"},
        {"Chords.mid", data / "midi/played_chords.mid"}, {"Song.KAR", data / "midi/played_rhythms.mid"},
        {"Drafts/Entry.xml", data / "app/entry.xml"}};
    for (const auto& [name, from] : copies) fs::copy_file(from, mixed / name);
    for (const char* name : {"Score.mxl", "Cover.png", "Photo.jpg", "Scan.bmp", "Notes.txt", "README", "Fermata.smb",
                             "C7.chd", "Dropped D.gtr", "Rock.drm"})
      std::ofstream(mixed / name, std::ios::binary) << "take";
  }
  // In the file dialog that is up: its box of types at a type of the
  // walk's choice, the mixed folder listed with every line's type and
  // sorted by a column of the list. Then it is cancelled, so that nothing
  // is written outside the test's folder.
  void BrowseFileDialog() {
    const int type = std::uniform_int_distribution<int>(0, 3)(browseRng_);
    const int column = std::uniform_int_distribution<int>(0, 3)(browseRng_);
    const auto lines = td::ModalFileList(MixedFolder(), type, column, 60000);
    answers_.push_back("list the mixed folder in a file dialog (type " + std::to_string(type) + ", sorted by column " +
                       std::to_string(column) + "): " + std::to_string(lines.size()) + " lines");
    EXPECT_FALSE(lines.empty()) << "the file dialog lists the folders at least\n" << Trail();
  }
  // Every so often, on a generator of its own (the walks of the fixed
  // seeds stay as they were): File > Open or Save As, whose dialog the
  // answer browses and cancels.
  void OpenFileDialog() {
    if (std::uniform_int_distribution<int>(0, 19)(browseRng_) != 0 || !main_->ActiveEditor()) return;
    RunOne(std::uniform_int_distribution<int>(0, 1)(browseRng_) == 0 ? "AOpen" : "ASaveAs");
  }

  // ---------------------------------------------------------------- log
  void Log(const std::string& what) {
    std::printf("seed %u step %d: %s\n", seed_, step_, what.c_str());
    std::fflush(stdout);
    steps_.push_back(std::to_string(step_) + ": " + what);
  }
  std::string Trail() const {
    std::string s = "seed " + std::to_string(seed_) + " (QS_WALK_SEED=" + std::to_string(seed_) +
                    " QS_WALK_STEPS=" + std::to_string(step_) + "), steps:\n";
    const size_t from = steps_.size() > 60 ? steps_.size() - 60 : 0;
    for (size_t i = from; i < steps_.size(); ++i) s += "  " + steps_[i] + "\n";
    return s;
  }
  int Pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // ------------------------------------------------------------- answers
  // Every modal window that comes up is answered from its own message
  // loop: one of its buttons that end it, Return or Esc, chosen by the
  // answers' own generator; a window of the toolkit (a file dialog, the
  // print dialog) is cancelled, so that nothing is written outside the
  // test's folder (a file dialog once it has listed the mixed folder). The
  // next answer is armed before this one is given: an answer may bring up
  // a further window (OK warning that a field is empty) whose loop runs
  // inside it, and that window is answered too. A window already being
  // answered further out is left to that answer.
  void AnswerModals() {
    auto on = answering_;
    td::Later(
        [this, on] {
          if (!*on) return;
          const bool modal = td::WaitForModal(5);
          AnswerModals();
          if (modal) Answer();
        },
        15);
  }
  void Answer() {
    TCustomForm* form = Screen().ActiveForm();
    if (std::find(answeringNow_.begin(), answeringNow_.end(), form) != answeringNow_.end()) return;
    answeringNow_.push_back(form);
    AnswerForm(form);
    answeringNow_.erase(std::find(answeringNow_.begin(), answeringNow_.end(), form));
  }
  void AnswerForm(TCustomForm* form) {
    if (!form || !form->Modal()) {
      if (td::ModalIsFileDialog()) BrowseFileDialog();
      answers_.push_back("cancel a toolkit dialog");
      td::KeyToModal(VK_ESCAPE);
      return;
    }
    std::vector<TButton*> buttons;
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(form->Components(i)); b && b->ModalResult != 0 && b->Visible() && b->Enabled())
        buttons.push_back(b);
    const int choice = std::uniform_int_distribution<int>(0, int(buttons.size()) + 1)(answerRng_);
    const std::string caption = form->ClassName();
    if (choice < int(buttons.size())) {
      answers_.push_back(caption + ": button " + std::to_string(int(buttons[size_t(choice)]->ModalResult)));
      td::Click(*buttons[size_t(choice)], 3, 3);
    } else if (choice == int(buttons.size())) {
      answers_.push_back(caption + ": Return");
      td::KeyToModal(VK_RETURN);
    } else {
      answers_.push_back(caption + ": Esc");
      td::KeyToModal(VK_ESCAPE);
    }
  }

  // --------------------------------------------------------------- steps
  std::vector<std::string> EnabledCommands(const std::vector<std::string>& among) {
    main_->UpdateActionStates();
    std::vector<std::string> names;
    for (const std::string& n : among)
      if (TAction* a = main_->FindAction(n); a && a->Enabled()) names.push_back(n);
    return names;
  }
  void RunOne(const std::string& name) {
    Log("command " + name);
    // Deleting a staff or a voice leaves every staff of the part in the
    // keys it read in.
    const bool deletes = name == "ADeleteStaff" || name == "ADeleteVoice";
    TFFileEditor* doc = main_->ActiveEditor();
    const std::vector<int> keys = deletes ? KeysInForce(doc) : std::vector<int>{};
    main_->RunCommand(name);
    SettlePlayback();
    if (deletes && doc == main_->ActiveEditor())
      EXPECT_EQ(KeysInForce(doc), keys) << name << " changes a part's keys\n" << Trail();
  }
  // The key each part of the document reads in at the start of each
  // measure and after its last, all parts after one another.
  static std::vector<int> KeysInForce(TFFileEditor* doc) {
    std::vector<int> keys;
    if (!doc) return keys;
    TQSScore& score = doc->Score();
    for (int i = 0; i < score.PieceCount(); ++i)
      for (TQSPart* part : score.GetPiece(i)->PartList()) {
        TKeyAtMeasureStart atStart;
        for (const TQSMeasure* m : part->MeasureList()) {
          const TQSMark* key = atStart.For(*m);
          keys.push_back(key ? key->Fields.Kind : 0);
        }
        const TQSMark* last = KeyAtMeasureStart(*part, part->MeasureCount());
        keys.push_back(last ? last->Fields.Kind : 0);
      }
    return keys;
  }
  // Playback or recording that a step started makes its first pass and
  // then sleeps on the walk's clock, or ends (its end queued for the window
  // thread), before the walk goes on: whether the next step finds it still
  // playing, and the score read or not, does not depend on how soon that
  // thread ran. A walk is the same walk in every run of its seed.
  int BusyDocuments() {
    int busy = 0;
    for (int i = 0; i < main_->DocumentCount(); ++i) busy += main_->Document(i)->Busy() ? 1 : 0;
    return busy;
  }
  // A playback that ended by itself hands its end to the window thread:
  // the walk goes on once the window has stopped, however soon that thread
  // ran. The view follows a running playback or real-time recording on a
  // timer: followed here, the cursor stands where the thread's first pass
  // put it in every run (the clock stands still, so the timer's later ticks
  // find nothing more to follow).
  // Every open score plays on the walk's still clock.
  void UseWalkClock() {
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->SetPlayClock(&clock_);
  }
  void SettlePlayback() {
    for (;;) {
      const int busy = BusyDocuments();
      if (busy == 0) break;
      clock_.WaitForSleepers(busy, [&] { return BusyDocuments() == busy; });
      if (BusyDocuments() == busy) break;
    }
    if (BusyDocuments() == 0 && main_->IsPlaying()) {
      // The time limit only ends a walk that would otherwise hang.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (main_->IsPlaying() && BusyDocuments() == 0 && std::chrono::steady_clock::now() < giveUp)
        td::ProcessMessages();
      ASSERT_FALSE(main_->IsPlaying() && BusyDocuments() == 0) << "playback ended, the window still plays\n" << Trail();
    }
    for (int i = 0; i < main_->DocumentCount(); ++i)
      if (TFFileEditor* doc = main_->Document(i);
          doc->Busy() && (doc->Player().IsPlaying() || doc->Player().IsRealTimeRecording()))
        doc->Player().FollowPlayPosition();
  }
  void RunCommandOf(const std::vector<std::string>& among) {
    const std::vector<std::string> names = EnabledCommands(among);
    if (!names.empty()) RunOne(names[size_t(Pick(int(names.size())))]);
  }
  void Burst(const std::vector<std::string>& among) {
    for (int n = 1 + Pick(4); n > 0; --n) RunCommandOf(among);
  }
  TQSWindow* View() {
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc) return nullptr;
    // A second view takes part as the main one does.
    if (doc->HasSideEditor(TSideEditorKind::SecondView) && Pick(3) == 0)
      if (auto* second = dynamic_cast<TQSWindow*>(doc->SideEditor(TSideEditorKind::SecondView))) return second;
    return doc->QSWindow;
  }
  void ClickScore() {
    TQSWindow* view = View();
    if (!view || view->ClientWidth() < 10 || view->ClientHeight() < 10) return;
    // Where the music stands: the upper part of the first page.
    const int x = Pick(std::min(view->ClientWidth(), 800)), y = Pick(std::min(view->ClientHeight(), 500));
    const TShiftState shift = Pick(4) == 0 ? ssShift : Pick(6) == 0 ? ssCtrl : 0;
    const bool twice = Pick(12) == 0;
    Log(std::string(twice ? "double click" : "click") + " at " + std::to_string(x) + "," + std::to_string(y) +
        (shift == ssShift ? " with Shift" : shift == ssCtrl ? " with Ctrl" : ""));
    if (twice)
      td::DoubleClick(*view, x, y, shift);
    else
      td::Click(*view, x, y, mbLeft, shift);
  }
  void TypeKey() {
    TQSWindow* view = View();
    if (!view) return;
    const uint16_t key = kKeys[size_t(Pick(int(kKeys.size())))];
    TShiftState shift = Pick(4) == 0 ? ssShift : Pick(8) == 0 ? ssCtrl : 0;
    // The keys of the commands left alone (Ctrl+E ends the program) are
    // typed without their shift.
    for (const TCommand& c : CommandTable())
      if (c.ShortCut == ShortCut(key, shift) && kNotWalked.count(c.Name)) shift = 0;
    Log("key " + std::to_string(key) + (shift == ssShift ? " with Shift" : shift == ssCtrl ? " with Ctrl" : ""));
    view->SetFocus();
    td::PressKey(*view, key, shift);
  }
  void UsePalette() {
    const int page = Pick(kToolPageCount);
    Log("tool page " + std::string(kToolPageNames[page]));
    TPalette* palette = ShowToolPage(kToolPageNames[page]);
    if (!palette) return;
    TCustomForm& form = palette->Form();
    if (!form.Visible() || form.ClientWidth() < 4 || form.ClientHeight() < 4) return;
    const int x = Pick(form.ClientWidth()), y = Pick(form.ClientHeight());
    Log("palette click at " + std::to_string(x) + "," + std::to_string(y));
    td::Click(form, x, y);
  }
  void ToggleSideEditor() {
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc) return;
    const auto kind = static_cast<TSideEditorKind>(Pick(4));
    Log("side editor " + std::to_string(int(kind)));
    doc->ToggleSideEditor(kind);
  }
  // Notes entered past the last measure of a piece: To the end, a value
  // chosen on the Piano page and a few of its keys, each entering a note
  // and moving the cursor on, into the empty measures the pages show after
  // the music, which the entry makes. Undo takes them back with the notes.
  void EnterPastTheEnd() {
    Log("enter past the end");
    RunOne("AGotoEnd");
    auto* piano = dynamic_cast<TFPiano*>(ShowToolPage("Piano"));
    if (!piano || !piano->MKKeyboard->Visible()) return;
    TECMusicKeyboard& keys = *piano->MKKeyboard;
    const int value = 1 + Pick(3);  // a half, a quarter or an eighth
    keys.SetDurationPosition(value);
    keys.SetFocus();
    TFFileEditor* doc = main_->ActiveEditor();
    const std::set<const TQSItem*> before = doc ? NotesOf(doc->Score()) : std::set<const TQSItem*>{};
    for (int n = 2 + Pick(4); n > 0; --n) {
      const char key = "CDEFGAB"[Pick(7)];
      Log(std::string("piano key ") + key + " of value " + std::to_string(value));
      td::PressKey(keys, static_cast<uint16_t>(key));
    }
    if (doc && doc == main_->ActiveEditor()) CheckEnteredNotesHeard(doc->Score(), before);
  }
  void Step() {
    if (main_->DocumentCount() == 0) {
      OpenSample();
      return;
    }
    const int kind = Pick(100);
    if (kind < 30) {
      std::vector<std::string> all;
      for (const TCommand& c : CommandTable())
        if (c.Execute && !kNotWalked.count(c.Name)) all.emplace_back(c.Name);
      RunCommandOf(all);
    } else if (kind < 40) {
      Burst(kStructural);
    } else if (kind < 50) {
      Burst(kClipboard);
    } else if (kind < 58) {
      const std::string name = Pick(3) == 0 ? "ARedo" : "AUndo";
      for (int n = 1 + Pick(5); n > 0; --n) RunCommandOf({name});
    } else if (kind < 75) {
      ClickScore();
    } else if (kind < 88) {
      TypeKey();
    } else if (kind < 94) {
      UsePalette();
      ClickScore();
    } else if (kind < 96) {
      EnterPastTheEnd();
    } else {
      ToggleSideEditor();
    }
    // On a generator of its own: the fixed seeds draw their steps as before.
    // The undo check's stretch first follows an undo the step may have
    // taken: the emptying's step comes after it.
    if (std::uniform_int_distribution<int>(0, 19)(textRng_) == 0) {
      Follow();
      EmptyAText();
    }
    SoundingStep();
    ChooseWhilePlaying();
  }

  // ---------------------------------------------------- emptying a text
  // A text that stands in the score and shows in the view (a page text, an
  // inscription, a syllable, an instrument name), double-clicked with the
  // Design page's Point tool, every character of it taken out with
  // BackSpace and left by Esc or by a click elsewhere. The undo check then
  // finds a text its undo does not give back.
  void EmptyAText() {
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view || main_->IsPlaying() || view->ClientWidth() < 10 || view->ClientHeight() < 10) return;
    TQSScore& score = doc->Score();
    std::vector<std::pair<TQSItem*, TPoint>> shown;
    const auto consider = [&](TQSItem* item) {
      const auto* text = dynamic_cast<const TQSText*>(item);
      const auto* staffText = dynamic_cast<const TQSLyric*>(item);
      const std::vector<std::string>* lines = text ? &text->Lines : staffText ? &staffText->Lines : nullptr;
      if (!lines || lines->empty() || IsEmptiedText(*item)) return;
      const TQSCalcItem* e = FindLayoutElement(score, item, -1);
      if (!e) return;
      const TRect box = view->Geometry().ElementClientBox(*e);
      const TPoint centre{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
      if (centre.X > 0 && centre.Y > 0 && centre.X < view->ClientWidth() && centre.Y < view->ClientHeight())
        shown.emplace_back(item, centre);
    };
    for (TQSItem* item : score.Items)
      if (item->ItemType == kind::Text) consider(item);
    for (int i = 0; i < score.PieceCount(); ++i)
      for (TQSPart* part : score.GetPiece(i)->PartList()) {
        for (TQSItem* item : part->Items)
          if (item->ItemType == kind::Text) consider(item);
        for (TQSMeasure* m : part->MeasureList())
          for (TQSItem* item : m->Items)
            if (item->ItemType == kind::Lyric || item->ItemType == kind::Term ||
                item->ItemType == kind::InstrumentName)
              consider(item);
      }
    if (shown.empty()) return;
    const auto [item, at] = shown[size_t(std::uniform_int_distribution<int>(0, int(shown.size()) - 1)(textRng_))];
    std::vector<std::string> lines = dynamic_cast<TQSText*>(item) ? static_cast<TQSText*>(item)->Lines
                                                                   : static_cast<TQSLyric*>(item)->Lines;
    Log("empty the text at " + std::to_string(at.X) + "," + std::to_string(at.Y));
    PointTool();
    view->SetFocus();
    td::DoubleClick(*view, at.X, at.Y);
    if (!view->EditedElement || view->EditedElement->Item != item) {
      Log("  no text taken up for editing");
      return;
    }
    // From the end of the last line back to the start of the first: each
    // character once (a pair of UTF-16 units is one), each line break once.
    int presses = -1;
    for (const std::string& line : lines) {
      const std::u16string units = Utf8ToUtf16(line);
      presses += 1 + int(std::count_if(units.begin(), units.end(), [](char16_t u) { return u < 0xDC00 || u > 0xDFFF; }));
    }
    for (size_t i = 1; i < lines.size(); ++i) td::PressKey(*view, VK_DOWN, 0);
    td::PressKey(*view, VK_END, 0);
    for (int i = 0; i < presses; ++i) td::PressKey(*view, VK_BACK, 0);
    if (std::uniform_int_distribution<int>(0, 1)(textRng_) == 0) {
      Log("  left by Esc");
      td::PressKey(*view, VK_ESCAPE, 0);
    } else {
      const int x = std::uniform_int_distribution<int>(0, std::min(view->ClientWidth(), 800) - 1)(textRng_);
      const int y = std::uniform_int_distribution<int>(0, std::min(view->ClientHeight(), 500) - 1)(textRng_);
      Log("  left by a click at " + std::to_string(x) + "," + std::to_string(y));
      td::Click(*view, x, y);
    }
  }

  // ------------------------------------------- a place chosen while playing
  // While the score plays (on the walk's still clock the playhead stays
  // where playback began), the musician clicks a note in another bar, and
  // perhaps a row of the project tree (a piece, part, staff or voice), the
  // cursor following the playhead back after each; keys that move the
  // cursor and extend the selection come, the cursor following back before
  // each, and Delete of what they selected. Taken back and stopped, the
  // same clicks and keys from the same place give the same place, the same
  // selection and the same score: no click, no key and no Delete starts at
  // the playhead. On a generator of its own.
  struct TChosen {
    bool Done = false;
    TQSCursorPosition Place;
    std::vector<std::string> Selected;
    std::vector<uint8_t> Music;
  };
  // A note by where it stands, which undo gives back as another object.
  struct TNoteSpot {
    int Piece, Part, Measure, Tick, StaffVoice, Pitch;
  };
  static const TQSNote* NoteAtSpot(TQSScore& score, const TNoteSpot& n) {
    const TQSPiece* piece = score.GetPiece(n.Piece);
    const TQSPart* part = piece ? piece->GetPart(n.Part) : nullptr;
    const TQSMeasure* m = part ? part->GetMeasure(n.Measure) : nullptr;
    if (m)
      for (const TQSItem* item : m->Items)
        if (const auto* note = dynamic_cast<const TQSNote*>(item);
            note && note->TimePosition() == n.Tick && note->Fields.StaffVoice == n.StaffVoice && note->Fields.Pitch == n.Pitch)
          return note;
    return nullptr;
  }
  // A row of the project tree by the container it shows, which undo may
  // give back as another object: its piece, and its part, staff and voice
  // down to the one it shows (-1 below).
  struct TRowSpot {
    int Piece = 0, Part = -1, Staff = -1, Voice = -1;
  };
  static TObject* RowObject(TQSScore& score, const TRowSpot& r) {
    TQSPiece* piece = score.GetPiece(r.Piece);
    TQSPart* part = piece && r.Part >= 0 ? piece->GetPart(r.Part) : nullptr;
    TQSStaff* staff = part && r.Staff >= 0 ? part->GetStaff(r.Staff) : nullptr;
    TQSVoice* voice = staff && r.Voice >= 0 ? staff->GetVoice(r.Voice) : nullptr;
    return r.Voice >= 0 ? static_cast<TObject*>(voice)
           : r.Staff >= 0 ? static_cast<TObject*>(staff)
           : r.Part >= 0  ? static_cast<TObject*>(part)
                          : static_cast<TObject*>(piece);
  }
  // Where the middle of the row's name shows in the project tree; false
  // when the tree or the row does not show.
  static bool RowShows(TFFileEditor& doc, const TRowSpot& r, TPoint& at) {
    TProjectTree& tree = doc.Tree();
    const TObject* o = RowObject(doc.Score(), r);
    const TECPropertyNode* node = o && tree.Shown() ? tree.NodeOf(o) : nullptr;
    if (!node || node->RowIndex() < 0) return false;
    const TECPropertyView& grid = *tree.PVTracks;
    const TRect cell = grid.CellRect(TProjectTree::kName, grid.FixedRows() + node->RowIndex());
    at = {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    return cell.Right > cell.Left && cell.Bottom > cell.Top && at.X > 0 && at.Y > 0 && at.X < grid.ClientWidth() &&
           at.Y < grid.ClientHeight();
  }
  // Whether the note's head shows in the page area (not under a ruler);
  // at: its middle. A note the last layout pass did not lay out (in part
  // view, of another piece or part than the one shown) has no head there,
  // whatever its element pointer still names.
  static bool Shows(const TQSWindow& view, const TQSNote& note, TPoint& at) {
    const TQSCalcItem* head = note.LaidOutHead();
    if (!head) return false;
    const TRect box = view.Geometry().ElementClientBox(*head);
    at = {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    const TRect area = view.GetPageAreaRect();
    return at.X > area.Left && at.Y > area.Top && at.X < area.Right && at.Y < area.Bottom;
  }
  // What the musician clicks: a note, and then perhaps a row of the project
  // tree, which keeps the note's bar and tick.
  struct TChoice {
    bool ByRow = false;
    TNoteSpot Note{};
    TRowSpot Row{};
  };
  TChosen ChooseAndDelete(TFFileEditor& doc, const TChoice& choice,
                          const std::vector<std::pair<uint16_t, TShiftState>>& keys) {
    TChosen out;
    TQSWindow& view = *doc.QSWindow;
    TQSScore& score = *view.Score;
    // The click only chooses: a tool page's tool would enter at it.
    if (!PointTool()) return out;
    // What was selected before is no part of the comparison.
    view.ClearSelection();
    const TQSNote* note = NoteAtSpot(score, choice.Note);
    TPoint at;
    if (!note || !Shows(view, *note, at)) return out;
    Log("choose while playing: click the note at " + std::to_string(at.X) + "," + std::to_string(at.Y));
    view.SetFocus();
    td::Click(view, at.X, at.Y);
    SettlePlayback();
    // A click on the head of a note of another staff in the band may take
    // that staff: nothing to compare.
    const TQSCursorPosition clicked = view.CursorPosition;
    const TNoteSpot& spot = choice.Note;
    if (clicked.Piece != spot.Piece || clicked.Part != spot.Part || clicked.Measure != spot.Measure) return out;
    if (choice.ByRow) {
      TECPropertyView& grid = *doc.Tree().PVTracks;
      const TECPropertyNode* row =
          RowShows(doc, choice.Row, at) ? doc.Tree().NodeOf(RowObject(score, choice.Row)) : nullptr;
      // A row already current takes no click.
      if (!row || row == grid.GetSelectedNode()) return out;
      Log("choose while playing: click the tree's row " + row->Caption() + " of piece " +
          std::to_string(choice.Row.Piece + 1));
      td::Click(grid, at.X, at.Y);
      SettlePlayback();
      if (view.CursorPosition.Piece != choice.Row.Piece) return out;
    }
    view.SetFocus();
    for (const auto& [key, shift] : keys) {
      Log("choose while playing: key " + std::to_string(key) + (shift ? " with Shift" : ""));
      td::PressKey(view, key, shift);
      SettlePlayback();
    }
    out.Place = view.CursorPosition;
    for (const TQSCalcItem* e : view.SelectedMeasureElements())
      if (const TQSMeasure* m = e && e->Item ? e->Item->GetMeasure() : nullptr)
        out.Selected.push_back(std::to_string(m->Part()->Piece()->Index) + " " + std::to_string(m->Index) + " " +
                               std::to_string(m->Part()->Index) + " " + std::to_string(e->Item->TimePosition()) + " " +
                               std::to_string(e->Item->ItemType));
    std::sort(out.Selected.begin(), out.Selected.end());
    // Delete with nothing selected may lower a piece's system count, which
    // no undo gives back: only a selection is deleted.
    if (!out.Selected.empty()) {
      Log("choose while playing: Delete");
      td::PressKey(view, VK_DELETE, 0);
      SettlePlayback();
    }
    out.Music = MusicBytes(score);
    out.Done = true;
    return out;
  }
  void ChooseWhilePlaying() {
    if (std::uniform_int_distribution<int>(0, 14)(chooseRng_) != 0) return;
    // The undo check's stretch first follows an undo the step may have
    // taken: the deletion's step comes after it.
    Follow();
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view || view->EditedElement || view->ClientWidth() < 10 || view->ClientHeight() < 10) return;
    TQSScore& score = doc->Score();
    // The view clicked is the active one from the start: in part view a
    // view that becomes active lays out its own piece and part, and the
    // notes chosen are those it shows then.
    view->SetFocus();
    td::ProcessMessages();
    if (!main_->IsPlaying()) {
      Log("choose while playing: play");
      // A score the step opened plays on the walk's clock as well.
      UseWalkClock();
      RunOne("APlay");
    }
    if (!doc->Player().IsPlaying()) return;
    // Where playback drew the cursor: the playhead's place.
    SettlePlayback();
    const TQSCursorPosition played = view->ShownPlace();
    TQSPiece* piece = score.GetPiece(played.Piece);
    if (!piece) return;
    // The notes that show, in other bars of the piece played.
    std::vector<TNoteSpot> shown;
    for (TQSPart* part : piece->PartList())
      for (TQSMeasure* m : part->MeasureList())
        for (const TQSItem* item : m->Items)
          if (const auto* note = dynamic_cast<const TQSNote*>(item); note && m->Index != played.Measure) {
            TPoint at;
            if (Shows(*view, *note, at))
              shown.push_back({piece->Index, part->Index, m->Index, note->TimePosition(), note->Fields.StaffVoice,
                               note->Fields.Pitch});
          }
    if (shown.empty()) return;
    // The rows of the project tree that show, of every piece.
    std::vector<TRowSpot> rows;
    for (TQSPiece* p : score.PieceList()) {
      rows.push_back({p->Index});
      for (TQSPart* part : p->PartList()) {
        rows.push_back({p->Index, part->Index});
        for (TQSStaff* staff : part->StaffList()) {
          rows.push_back({p->Index, part->Index, staff->Index});
          for (TQSVoice* v : staff->VoiceList()) rows.push_back({p->Index, part->Index, staff->Index, v->Index});
        }
      }
    }
    std::erase_if(rows, [&](const TRowSpot& r) {
      TPoint at;
      return !RowShows(*doc, r, at);
    });
    TChoice choice;
    choice.Note = shown[size_t(std::uniform_int_distribution<int>(0, int(shown.size()) - 1)(chooseRng_))];
    choice.ByRow = !rows.empty() && std::uniform_int_distribution<int>(0, 1)(chooseRng_) == 0;
    if (choice.ByRow) choice.Row = rows[size_t(std::uniform_int_distribution<int>(0, int(rows.size()) - 1)(chooseRng_))];
    const std::pair<uint16_t, TShiftState> choices[] = {{VK_RIGHT, ssShift}, {VK_LEFT, ssShift}, {VK_END, ssShift},
                                                        {VK_HOME, ssShift},  {VK_RIGHT, 0},       {VK_LEFT, 0},
                                                        {VK_UP, 0},          {VK_DOWN, 0}};
    std::vector<std::pair<uint16_t, TShiftState>> keys;
    for (int n = 1 + std::uniform_int_distribution<int>(0, 2)(chooseRng_); n > 0; --n)
      keys.push_back(choices[size_t(std::uniform_int_distribution<int>(0, int(std::size(choices)) - 1)(chooseRng_))]);
    // The journal's last step before: its count stays put once it is full.
    const TQSUndoRecord* before = score.UndoList.empty() ? nullptr : score.UndoList.back().get();
    const auto madeStep = [&] { return score.CanUndo() && score.UndoList.back().get() != before; };
    // What the clicks do not name (the voice a note's click keeps) is the
    // musician's.
    const TQSCursorPosition chosen = view->CursorPosition;
    const TChosen playing = ChooseAndDelete(*doc, choice, keys);
    if (!playing.Done) return;
    // Taken back, and the same again with the score stopped, from the same
    // place.
    for (int n = 0; n < 4 && madeStep(); ++n) RunOne("AUndo");
    ASSERT_FALSE(madeStep()) << "undo does not take back what was chosen and deleted while playing\n" << Trail();
    if (main_->IsPlaying()) RunOne("AStop");
    view->ShowCursor(false);
    view->CursorPosition = chosen;
    view->ValidateCursor(false);
    view->ShowCursor(true);
    Log("choose while playing: the same, stopped");
    const TChosen still = ChooseAndDelete(*doc, choice, keys);
    if (!still.Done) return;
    const auto place = [](const TQSCursorPosition& c) {
      return std::to_string(c.Piece) + " " + std::to_string(c.Part) + " " + std::to_string(c.Measure) + " " +
             std::to_string(c.Staff) + " " + std::to_string(c.Voice) + " " + std::to_string(c.Tick);
    };
    EXPECT_EQ(place(playing.Place), place(still.Place))
        << "keys while playing lead elsewhere (piece part bar staff voice tick)\n" << Trail();
    EXPECT_EQ(playing.Selected, still.Selected) << "keys while playing select elsewhere\n" << Trail();
    EXPECT_TRUE(playing.Music == still.Music) << "Delete while playing deletes elsewhere\n" << Trail();
  }

  // The Design page's Point tool: a click in the score enters nothing (a
  // shape tool chosen there earlier would draw at every click). False when
  // the Point tool is not chosen after all.
  bool PointTool() {
    auto* form = dynamic_cast<TFDesign*>(ShowToolPage("Design"));
    if (!form) return false;
    td::Click(*form->CBPointDesign, 6, 6);
    return form->CBPointDesign->Down() && form->ToolCursorName().empty();
  }

  // ------------------------------------------------------- reading again
  // File > Open names the file of the score open in the active document:
  // the document is saved as a score file of its own first (an imported
  // one under a new name), and the question "read it again?" is answered
  // as every question of the walk. Whatever the answer, the document holds
  // the tables its file holds, each once.
  // Saves the document as file and opens that (the question "read it
  // again?" answered as every question of the walk); false when it could
  // not be saved.
  bool SaveAndOpenAgain(TFFileEditor& doc, const std::string& file) {
    Log("save as " + ExtractFileName(file) + " and open it again");
    try {
      doc.SaveToFile(file, TDocumentFormat::Native);
    } catch (const std::exception& e) {
      Log(std::string("  not saved: ") + e.what());
      return false;
    }
    main_->OpenDocument(file, true);
    // A score read again has no undo steps: the undo check's stretch
    // starts afresh.
    stretch_ = {};
    return true;
  }
  void ReadAgain() {
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc || main_->IsPlaying()) return;
    const std::string file =
        doc->HasFile && !doc->Imported ? doc->FileName() : dir_ + std::to_string(step_) + "_again.sfd";
    if (!SaveAndOpenAgain(*doc, file) || !Known(doc)) return;
    TQSScore read;
    read.LoadFromFile(file);
    TMemoryStream own, filed;
    doc->Score().WriteDrumInstruments(own);
    doc->Score().WriteDrumMap(own);
    doc->Score().WriteUserSymbols(own);
    read.WriteDrumInstruments(filed);
    read.WriteDrumMap(filed);
    read.WriteUserSymbols(filed);
    EXPECT_TRUE(own.Bytes() == filed.Bytes()) << "reading the score again changes its tables\n" << Trail();
  }

  // ------------------------------------------------------ the view is new
  // After every step the page the view shows is the page a layout of the
  // score now gives: a command that changed the music laid it out.
  using TElementPrint = std::tuple<int, int, const void*, int, int, int, int, int, int, int, int, int>;
  static std::vector<TElementPrint> LayoutPrint(const TQSScore& score) {
    std::vector<TElementPrint> print;
    for (int page = 0; page < score.LaidOutPages; ++page)
      test::ForEachPageElement(score, page, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
        print.emplace_back(page, e.ElementType, e.Item, e.Box.Left, e.Box.Top, e.Box.Right, e.Box.Bottom, e.Box2.Left,
                           e.Box2.Top, e.Box2.Right, e.Box2.Bottom, e.State);
      });
    return print;
  }
  // The first few elements that differ, as the view shows them and as the
  // new layout made them: page, element type, box, second box and state,
  // and the kind of the item the new layout drew (the item the view's
  // element names may be gone).
  static std::string LayoutChanges(const std::vector<TElementPrint>& shown, const std::vector<TElementPrint>& fresh) {
    const auto text = [](const std::vector<TElementPrint>& print, size_t i) {
      if (i >= print.size()) return std::string("none");
      const auto& [page, type, item, l, t, r, b, l2, t2, r2, b2, state] = print[i];
      char s[160];
      std::snprintf(s, sizeof s, "page %d, type %d, box %d,%d,%d,%d, box2 %d,%d,%d,%d, state %d", page, type, l, t, r,
                    b, l2, t2, r2, b2, state);
      return std::string(s);
    };
    std::string out;
    int listed = 0;
    for (size_t i = 0; i < std::max(shown.size(), fresh.size()) && listed < 5; ++i)
      if (i >= shown.size() || i >= fresh.size() || shown[i] != fresh[i]) {
        const auto* item = i < fresh.size() ? static_cast<const TQSItem*>(std::get<2>(fresh[i])) : nullptr;
        const bool same = item && i < shown.size() && std::get<2>(shown[i]) == item;
        out += "  element " + std::to_string(i) + (item ? " of an item of kind " + std::to_string(int(item->ItemType)) : "") +
               (same ? "" : " (another item in the view)") + "\n    shown: " + text(shown, i) +
               "\n    laid out anew: " + text(fresh, i) + "\n";
        ++listed;
      }
    return out;
  }
  void CheckLayoutIsCurrent() {
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc || main_->IsPlaying() || doc->Score().LaidOutPages == 0) return;
    TQSScore& score = doc->Score();
    const std::vector<TElementPrint> shown = LayoutPrint(score);
    score.Recalculate(0);
    const std::vector<TElementPrint> fresh = LayoutPrint(score);
    EXPECT_TRUE(fresh == shown) << "the view shows a page that a new layout changes\n"
                                << LayoutChanges(shown, fresh) << Trail();
  }

  // ------------------------------------------------------ outside copies
  // Now and then another running copy of the program changes the clipboard
  // under the window, without a command of this one: it takes the notes
  // away, or puts back notes copied before. Paste then says at once what
  // the clipboard holds. The step has a generator of its own, so that the
  // walk's other steps are drawn as before.
  void OutsideCopy() {
    if (outsideRng_() % 25 != 0) return;
    if (TQSNotesClipboard::HasNotes()) {
      Log("another program copies: the notes leave the clipboard");
      outsideBlock_ = {TQSNotesClipboard::Notes(), TQSNotesClipboard::Sounding()};
      Clipboard().SetAsText("another program's text");
    } else if (!outsideBlock_.first.empty()) {
      Log("another program copies notes");
      TQSNotesClipboard::CopyNotes(outsideBlock_.first, outsideBlock_.second);
    } else {
      return;
    }
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    const bool can = view && view->CanPaste();
    EXPECT_EQ(main_->FindAction("APaste")->Enabled(), can) << "Paste follows the clipboard\n" << Trail();
  }

  // ------------------------------------ names across a language switch
  // Now and then, on a generator of its own: the parts of the score open are
  // named in Cyrillic in the Russian interface, the interface is switched
  // to another language, and the score is saved and opened again: the file
  // and the document hold the names, whatever the interface shows.
  void NamesAcrossALanguageSwitch() {
    if (languageRng_() % 40 != 0) return;
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc || main_->IsPlaying() || doc->Score().PieceCount() == 0) return;
    static const char* const kNames[] = {"Вокал", "Электрогитара", "Бас-гитара", "Ударные", "Клавишные"};
    static const char* const kOthers[] = {"AEnglish", "ADeutsch", "AFrench", "AItalian"};
    RunOne("ARussian");
    TQSPiece& piece = *doc->Score().GetPiece(0);
    std::vector<std::string> names;
    for (int i = 0; i < piece.PartCount(); ++i) {
      names.emplace_back(kNames[(i + languageRng_()) % std::size(kNames)]);
      piece.GetPart(i)->SetName(names.back());
    }
    Log("name the parts " + names.front() + " ...");
    // The names are no undo step: the undo check's stretch starts afresh.
    stretch_ = {};
    RunOne(kOthers[languageRng_() % std::size(kOthers)]);
    // A score whose other texts no code page holds together with the names
    // keeps what keeps the most; the save then asks first (checked in its
    // own tests).
    const std::vector<TChangedText> lost = doc->Score().FileImage().Lost;
    const std::string file = dir_ + std::to_string(step_) + "_band.sfd";
    if (!SaveAndOpenAgain(*doc, file)) return;
    if (!lost.empty() || !Known(doc)) {
      Log("  the names not checked: " + std::to_string(lost.size()) + " texts the file cannot hold");
      return;
    }
    const auto namesOf = [](TQSScore& score) {
      std::vector<std::string> held;
      for (int i = 0; score.PieceCount() > 0 && i < score.GetPiece(0)->PartCount(); ++i)
        held.push_back(score.GetPiece(0)->GetPart(i)->Name);
      return held;
    };
    TQSScore read;
    read.LoadFromFile(file);
    EXPECT_EQ(namesOf(read), names) << "the file keeps the names given in another language\n" << Trail();
    EXPECT_EQ(namesOf(doc->Score()), names) << "the document keeps the names\n" << Trail();
  }

  // ------------------------------------- auto-save of letters it lacks
  // Now and then, on a generator of its own: a part of the score open is
  // named in letters no code page of a score file holds, and the timer's
  // auto-save comes due (on a clock of the step's own, an hour on). It may
  // save the other documents; it writes no file that holds "?" where its
  // score holds a letter, the renamed document stays modified, and its
  // file, if any, stays as it was.
  void AutoSaveOfLettersTheFileLacks() {
    if (autoSaveRng_() % 30 != 0) return;
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc || main_->IsPlaying() || doc->Score().PieceCount() == 0 || doc->Score().GetPiece(0)->PartCount() == 0)
      return;
    static const char* const kNames[] = {"Πλήκτρα", "ボーカル", "Φωνή", "ギター"};
    TQSPiece& piece = *doc->Score().GetPiece(0);
    const std::string name = kNames[autoSaveRng_() % std::size(kNames)];
    piece.GetPart(int(autoSaveRng_() % unsigned(piece.PartCount())))->SetName(name);
    doc->SetModified(true);
    // The names are no undo step: the undo check's stretch starts afresh.
    stretch_ = {};
    if (!doc->HasFile || doc->Imported || !IsNativeFileName(doc->FileName())) {
      doc->SetFileName(dir_ + std::to_string(step_) + "_auto.sfd");
      doc->HasFile = true;
      doc->Imported = false;
    }
    Log("name a part " + name + " and let the auto-save come due for " + ExtractFileName(doc->FileName()));
    const auto filed = [this] {
      std::map<std::string, std::string> bytes;
      for (const auto& entry : std::filesystem::directory_iterator(dir_))
        if (entry.path().extension() == ".sfd") bytes[entry.path().string()] = ReadFileText(entry.path().string());
      return bytes;
    };
    const std::map<std::string, std::string> before = filed();
    const bool autoSave = main_->Settings.Editor.AutoSave;
    main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, true);
    autoSaveClock_ += std::chrono::hours(1);
    const TAppTime due = AppNow() + autoSaveClock_;
    SetAppClockForTesting([due] { return due; });
    main_->TMainTimer();
    SetAppClockForTesting(nullptr);
    main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, autoSave);
    const std::map<std::string, std::string> after = filed();
    EXPECT_TRUE(doc->Modified()) << "the auto-save counts a document it did not write as saved\n" << Trail();
    const auto was = before.find(doc->FileName()), is = after.find(doc->FileName());
    EXPECT_TRUE(was == before.end() ? is == after.end() : is != after.end() && is->second == was->second)
        << "the auto-save wrote a file that cannot hold a name\n" << Trail();
    for (int i = 0; i < main_->DocumentCount(); ++i) {
      TFFileEditor* other = main_->Document(i);
      const auto now = after.find(other->FileName()), then = before.find(other->FileName());
      if (now == after.end() || (then != before.end() && then->second == now->second)) continue;
      TQSScore read;
      read.LoadFromFile(now->first);
      for (int p = 0; p < other->Score().PieceCount() && p < read.PieceCount(); ++p)
        for (int q = 0; q < other->Score().GetPiece(p)->PartCount() && q < read.GetPiece(p)->PartCount(); ++q)
          EXPECT_EQ(read.GetPiece(p)->GetPart(q)->Name, other->Score().GetPiece(p)->GetPart(q)->Name)
              << "the auto-save wrote \"?\" for a letter into " << now->first << "\n" << Trail();
    }
    // What it says stands without holding anyone up: taken away again.
    for (int i = 0; i < Screen().FormCount(); ++i)
      if (auto* box = dynamic_cast<TFMessageBlock*>(Screen().Forms(i)); box && box->Visible() && !box->Modal())
        box->Close();
  }

  // ------------------------------------------ texts of other writers
  // Now and then, on a generator of its own: texts as other programs write
  // them come in by one of the ways in (a MusicXML file labelled UTF-8 but
  // saved in Latin-1 or Windows-1251, one declared ISO-8859-1 holding the
  // punctuation of Windows-1252, one holding bytes that are no UTF-8 and
  // references to a tab and a soft hyphen, a MIDI file whose texts hold
  // zero bytes, encoded surrogates, an overlong form and tabs, a score file
  // whose names hold tabs, a text pasted with a tab and a soft hyphen into
  // a text being edited). Then every text the score holds is UTF-8 and holds what came
  // in, a save and reopen keeps those texts, and both exports are UTF-8 a
  // strict reader takes and keep the texts they carry.
  void TextsOfOtherWriters() {
    if (textsRng_() % 30 != 0 || main_->IsPlaying()) return;
    const std::string R = "\xEF\xBF\xBD";
    // A MIDI file's bytes plainly in a single-byte code page are read in
    // the program's (the interface language's): what a text of Latin-1
    // letters becomes.
    const auto plain = [](const char* bytes) { return AnsiToUtf8(bytes, DefaultCodePage()); };
    // What comes in, and parts of it the score then holds.
    std::vector<std::string> put;
    TFFileEditor* doc = nullptr;
    const auto open = [&](const char* sample, const std::string& as) {
      const std::string copy = dir_ + std::to_string(step_) + "_" + as;
      Log(std::string("open ") + sample + " as " + as);
      std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/" + sample, copy);
      doc = main_->OpenDocument(copy, false);
      SettlePlayback();
    };
    switch (textsRng_() % 5) {
      case 0: {
        // A MusicXML file's single-byte texts read in the code page their
        // bytes tell, whatever the interface language: labelled UTF-8 but
        // saved in Latin-1 (also with one text in UTF-8), declared
        // ISO-8859-1 with the punctuation of Windows-1252, or labelled
        // UTF-8 but saved in Windows-1251.
        const std::vector<std::string> latin1 = {"Fl\u00FBte", "Gabriel Faur\u00E9", "Caf\u00E9 cr\u00E8me",
                                                 "tr\u00E8s vif"};
        switch (textShapesRng_() % 4) {
          case 0: open("texts_latin1.xml", "latin1.xml"), put = latin1; break;
          case 1: open("texts_latin1_software.xml", "latin1_software.xml"), put = latin1; break;
          case 2:
            open("texts_iso8859_1.xml", "iso8859_1.xml");
            put = {"Fl\u00FBte", "Caf\u00E9 cr\u00E8me", "\u201Ctr\u00E8s vif\u201D \u2026 5 \u20AC \u2013 fin"};
            break;
          default:
            open("texts_cp1251.xml", "cp1251.xml");
            put = {"\u0421\u043A\u0440\u0438\u043F\u043A\u0430", "\u041F\u0435\u0441\u043D\u044F \u043E "
                   "\u0440\u043E\u0434\u0438\u043D\u0435", "\u0432\u0435\u0441\u0435\u043B\u043E, "
                   "\u043D\u0435 \u0441\u043F\u0435\u0448\u0430"};
            break;
        }
        break;
      }
      case 1:
        open("texts_damaged.xml", "damaged.xml");
        put = {"Violin\tI", "Cr\xC3\xA8me " + R + R, "dol\u00ADce", "l" + R + "a"};
        break;
      case 2:
        // Opened as every MIDI file is, after its import window, which is
        // answered as every window of the walk.
        open("texts.mid", "texts.mid");
        put = {"Violin\tI", plain("Caf\xE9 cr\xE8me"), "Cr\xD0\x96\xCE\xBB\xE5\xAD\x97\xF0\x9F\x98\x80" "e", "la" + R,
               "Mark", "Cue\t1"};
        break;
      case 3:
        doc = ScoreFileWithTabs();
        put = {"Violin\tI", "Anna\tBerg", "Satz\u00AD1"};
        break;
      default:
        if (!PasteWithATab()) return;
        doc = main_->ActiveEditor();
        put = {"X\tY\u00ADZ"};
        break;
    }
    if (!doc || doc != main_->ActiveEditor()) {
      Log("  nothing opened");
      return;
    }
    // The names are no undo step: the undo check's stretch starts afresh.
    stretch_ = {};
    CheckTextsKept(doc->Score(), put);
  }
  // A copy of the score open, saved by another program: its first part
  // named "Violin<TAB>I", its composer "Anna<TAB>Berg" and a line of its
  // description with a soft hyphen; opened as a document.
  TFFileEditor* ScoreFileWithTabs() {
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc || doc->Score().PieceCount() == 0 || doc->Score().GetPiece(0)->PartCount() == 0) return nullptr;
    TQSScore copy;
    {
      TMemoryStream s(NativeBytes(doc->Score()));
      copy.LoadFromStream(s);
    }
    if (copy.PieceCount() == 0 || copy.GetPiece(0)->PartCount() == 0) return nullptr;
    copy.GetPiece(0)->GetPart(0)->Name = "Violin{I";
    copy.Composer = "Anna{Berg";
    copy.Description.Add("Satz{1");
    std::string bytes;
    {
      const std::vector<uint8_t> saved = NativeBytes(copy);
      bytes.assign(saved.begin(), saved.end());
    }
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Violin{I", "Violin\tI"},
                                   {"Anna{Berg", "Anna\tBerg"}, {"Satz{1", "Satz\xAD" "1"}}) {
      const size_t at = bytes.find(from);
      if (at == std::string::npos || bytes.find(from, at + 1) != std::string::npos) return nullptr;
      bytes.replace(at, from.size(), to);
    }
    const std::string file = dir_ + std::to_string(step_) + "_tabs.sfd";
    std::ofstream(file, std::ios::binary) << bytes;
    Log("open " + ExtractFileName(file) + ", its part named Violin<TAB>I");
    TFFileEditor* opened = main_->OpenDocument(file, false);
    SettlePlayback();
    return opened;
  }
  // "X<TAB>Y<SOFT HYPHEN>Z" pasted at the end of a text of the score open
  // (a syllable, an inscription, an instrument name or a page text) taken
  // up for editing; false when it shows none.
  bool PasteWithATab() {
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view) return false;
    TQSScore& score = doc->Score();
    std::vector<TQSItem*> texts;
    const auto consider = [&](TQSItem* item) {
      if (!IsEmptiedText(*item) && FindLayoutElement(score, item, -1)) texts.push_back(item);
    };
    for (TQSItem* item : score.Items)
      if (item->ItemType == kind::Text) consider(item);
    for (int i = 0; i < score.PieceCount(); ++i)
      for (TQSPart* part : score.GetPiece(i)->PartList())
        for (TQSMeasure* m : part->MeasureList())
          for (TQSItem* item : m->Items)
            if (item->ItemType == kind::Lyric || item->ItemType == kind::Term || item->ItemType == kind::InstrumentName)
              consider(item);
    if (texts.empty()) return false;
    TQSItem* item = texts[textsRng_() % texts.size()];
    view->EditItemTextOf(item);
    if (!view->EditedElement || view->EditedElement->Item != item) return false;
    const std::vector<std::string>& lines =
        item->ItemType == kind::Text ? static_cast<TQSText*>(item)->Lines : static_cast<TQSLyric*>(item)->Lines;
    const int line = std::max(0, int(lines.size()) - 1);
    const int column = lines.empty() ? 0 : int(Utf8ToUtf16(lines.back()).size());
    view->EditSelection = {line, column, line, column, line, column};
    Log("paste X<TAB>Y<SOFT HYPHEN>Z into a text of kind " + std::to_string(item->ItemType));
    Clipboard().SetAsUnicodeText(u"X\tY\u00ADZ");
    view->SetFocus();
    td::PressKey(*view, 'V', ssCtrl);
    view->TextEditor().EditItemText(nullptr);
    return true;
  }
  void CheckTextsKept(TQSScore& score, const std::vector<std::string>& put) {
    SCOPED_TRACE(Trail());
    test::ExpectTextsKept(score, put);
  }

  // -------------------------------------------------------------- checks
  // The stretch the undo check looks back over: the document, the lowest
  // undo depth the stretch reached and the score there.
  struct TStretch {
    TFFileEditor* Doc = nullptr;
    int Depth = 0;
    std::vector<uint8_t> First;
    // The step it began after (its serial, 0 none).
    uint64_t Base = 0;
  };
  static uint64_t StepBefore(const TQSScore& score, int depth) {
    const TQSUndoRecord* r = depth > 0 ? score.GetUndoRecord(depth - 1) : nullptr;
    return r ? r->Serial : 0;
  }
  bool Known(TFFileEditor* doc) const {
    for (int i = 0; i < main_->DocumentCount(); ++i)
      if (main_->Document(i) == doc) return true;
    return false;
  }
  // After every step: the stretch follows the undo depth down. A stretch
  // whose document was closed ends at once: a document opened later may be
  // given the same address. So does one whose first step is no longer
  // there: a text that stood before and was emptied goes by one step, into
  // which its editing's steps fold when the editing ends (a command run,
  // the check), and a stretch that began during the editing has lost the
  // step it began after. A stretch begins with no text being edited: the
  // steps of an editing take what it does until it ends (the typing that
  // follows, the velocities an inscription's words give the notes after it
  // when it ends), and a score taken in the middle of them is no score an
  // undo comes back to.
  void Follow() {
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->Document(i)->Score().SetMaxUndo(10000);
    if (stretch_.Doc && !Known(stretch_.Doc)) stretch_ = {};
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc) return;
    TQSScore& score = doc->Score();
    if (!StretchHolds(doc)) {
      EndTextEditing(doc);
      stretch_.Doc = doc;
      stretch_.Depth = score.UndoCount();
      stretch_.First = MusicBytes(score);
      stretch_.Base = StepBefore(score, stretch_.Depth);
    }
  }
  bool StretchHolds(TFFileEditor* doc) const {
    if (stretch_.Doc != doc || !Known(doc)) return false;
    const TQSScore& score = doc->Score();
    return score.UndoCount() >= stretch_.Depth && StepBefore(score, stretch_.Depth) == stretch_.Base;
  }
  // Ends the editing of a text in the document's views, as the checks'
  // undo would end it first.
  static void EndTextEditing(TFFileEditor* doc) {
    TQSWindow* second =
        doc->HasSideEditor(TSideEditorKind::SecondView)
            ? dynamic_cast<TQSWindow*>(doc->SideEditor(TSideEditorKind::SecondView))
            : nullptr;
    for (TQSWindow* view : {doc->QSWindow, second})
      if (view && view->EditedElement) view->TextEditor().EditItemText(nullptr);
  }
  void Check() {
    TFFileEditor* doc = main_->ActiveEditor();
    if (!doc || main_->IsPlaying()) return;
    TQSScore& score = doc->Score();
    // A text being edited is taken as its editing leaves it (the undo
    // below would end the editing first): a text left empty goes with it
    // and no redo brings it back, an inscription's words give the notes
    // after it their velocities in the editing's step. The steps of an
    // editing that emptied a text fold (see Follow).
    EndTextEditing(doc);
    if (!StretchHolds(doc)) stretch_ = {};
    // Save and reopen: the same file again, but for the view's part of
    // it, which a score read without a view leaves out.
    {
      const std::vector<uint8_t> saved = NativeBytes(score);
      TMemoryStream file(saved);
      TQSScore again;
      again.LoadFromStream(file);
      std::vector<uint8_t> resaved = NativeBytes(again);
      ASSERT_EQ(resaved.size(), saved.size()) << "save and reopen change the score\n" << Trail();
      std::copy(saved.end() - kViewBytes, saved.end() - kViewBytes + 8, resaved.end() - kViewBytes);
      ASSERT_TRUE(resaved == saved) << "save and reopen change the score\n" << Trail();
    }
    const std::vector<uint8_t> last = MusicBytes(score);
    CheckMusicXml(score);
    CheckMidi(score);
    CheckPageFoot(score);
    CheckMusicXmlTies(score);
    CheckSameKeys(score);
    CheckOctaveLinesHeard(score, "the check");
    // Undo back over the stretch, then redo to its end.
    if (stretch_.Doc == doc && score.UndoCount() >= stretch_.Depth) {
      const int count = score.UndoCount() - stretch_.Depth;
      score.Undo(count);
      EXPECT_TRUE(MusicBytes(score) == stretch_.First) << "undo of " << count << " steps\n" << Trail();
      score.Redo(count);
      EXPECT_TRUE(MusicBytes(score) == last) << "redo of " << count << " steps\n" << Trail();
    }
    stretch_ = {};
    Follow();
  }
  // The texts at a page's foot (a page number, a copyright: those placed in
  // the lower half of the paper) keep the music above them: no staff of a
  // system after the page's first (which stays, whatever it meets) crosses
  // one of them.
  void CheckPageFoot(const TQSScore& score) {
    const int middle = static_cast<int>(
        std::lround(static_cast<double>(score.Page.Tenths(TQSPage::dHeight).Value()) * 8 * ScreenPixelsPerInch() / 254 / 2));
    for (int p = 0; p < score.LaidOutPages; ++p) {
      const TQSCalcPage& page = *score.LayoutPages.At(p);
      for (int i = 0; i < page.PageItemCount; ++i) {
        const TQSCalcItem& text = *page.PageItems.At(i);
        if (!text.Item || (text.Item->ItemType != kind::Text && text.Item->ItemType != kind::PageMark)) continue;
        if (text.Box.Top <= middle || text.Box.Bottom <= text.Box.Top) continue;
        for (int s = 1; s < page.SystemCount; ++s) {
          const TQSCalcSystem& system = *page.Systems.At(s);
          for (int r = system.FirstRow; r <= system.LastRow && r < page.StaffRowCount; ++r) {
            const TQSCalcStaff& row = *page.StaffRows.At(r);
            const bool crosses = row.Left < text.Box.Right && text.Box.Left < row.Right && row.TopLine < text.Box.Bottom &&
                                 text.Box.Top < row.BottomLine;
            EXPECT_FALSE(crosses) << "page " << p + 1 << ": system " << s + 1 << " on a text at the page's foot\n"
                                  << Trail();
          }
        }
      }
    }
  }
  // In part view the layout sounds only the shown part: the other parts'
  // keys are those of whenever they were last laid out, or none.
  int ShownPart(TQSScore& score) {
    const TQSWindowLink* view = score.ActiveWindow();
    return score.ViewStyle == TQSViewStyle::vsPart && view ? view->CursorPosition.Part : -1;
  }
  // A piece written to MusicXML and read back as a score of its own.
  static std::unique_ptr<TQSScore> ExportedAndReadAgain(TQSScore& score, TQSPiece& piece) {
    TMemoryStream xml;
    ExportMusicXml(score, &piece, xml);
    xml.Seek(0, SeekOrigin::Begin);
    auto again = std::make_unique<TQSScore>();
    ImportMusicXml(*again, xml);
    return again;
  }
  void CheckMusicXml(TQSScore& score) {
    if (score.LaidOutPages == 0) return;
    const int shown = ShownPart(score);
    for (int i = 0; i < score.PieceCount(); ++i) {
      TQSPiece* piece = score.GetPiece(i);
      // The notes' onsets and keys come from the layout: a piece a part
      // view left out has none to compare.
      if (piece->VisitCount == 0) continue;
      const std::unique_ptr<TQSScore> read = ExportedAndReadAgain(score, *piece);
      TQSScore& again = *read;
      again.Recalculate(0);
      ASSERT_EQ(again.PieceCount(), 1) << Trail();
      const auto strip = [](std::vector<TNoteKey> notes) {
        for (TNoteKey& n : notes) std::get<0>(n) = 0;
        std::sort(notes.begin(), notes.end());
        return notes;
      };
      EXPECT_EQ(strip(PieceNotes(*again.GetPiece(0), shown)), strip(PieceNotes(*piece, shown)))
          << "MusicXML of piece " << i << " keeps its notes\n" << Trail();
    }
  }
  void CheckMidi(TQSScore& score) {
    if (score.LaidOutPages == 0 || score.PieceCount() == 0) return;
    // What the layout holds: in part view the shown part of one piece.
    const int shown = ShownPart(score);
    std::set<std::pair<int, int>> expected, played;
    for (int i = 0; i < score.PieceCount(); ++i) {
      const TQSPiece& piece = *score.GetPiece(i);
      if (piece.VisitCount == 0) continue;
      // A bar the music never comes to strikes nothing: an ending no time
      // through plays, the bars a Fine or a "To Coda" leaves out once a
      // D.C. or D.S. went back.
      std::set<int> reached;
      for (int v = 0; v < piece.VisitCount; ++v) reached.insert(piece.Visits[size_t(v)]->Measure);
      const std::vector<int64_t> starts = test::LayoutStarts(piece);
      for (const test::TSoundingNote& n : test::ScoreNotes(piece, starts)) {
        const int m = int(std::upper_bound(starts.begin(), starts.end(), n.Start) - starts.begin()) - 1;
        if (reached.count(m) && (shown < 0 || n.Part == shown)) expected.insert({n.Channel, n.Key});
      }
    }
    TMemoryStream midi;
    ExportMidiFile(score, midi);
    midi.Seek(0, SeekOrigin::Begin);
    const TMidiFile file = ReadMidiFile(midi);
    for (const auto& track : file.Tracks)
      for (const TMidiEvent& e : track)
        if (!e.IsMeta() && e.Command() == 0x90 && e.Data2 > 0) played.insert({e.Channel(), e.Data1});
    for (const auto& key : expected)
      EXPECT_TRUE(played.count(key)) << "channel " << key.first << " key " << key.second << " not played\n" << Trail();
  }

  // ------------------------------------------------ ties and same keys
  // On a generator of its own, so that the walk's other steps are drawn as
  // before: now and then the Notes page's slur tool is dragged from a note
  // to the next one of its voice on the same pitch, which plays the two as
  // one note. Where the pages show no such pair, two notes of one pitch are
  // entered at the cursor with the Piano page's key first.
  void TieStep() {
    if (tieRng_() % 15 != 0) return;
    DrawTie(tieRng_);
  }
  // The slur tool dragged from a note to the next of its voice on its
  // pitch (two entered first where the pages show none), the picks drawn
  // from `rng`; the note it starts from, null when none was drawn.
  const TQSItem* DrawTie(std::mt19937& rng) {
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view || main_->IsPlaying() || view->ClientWidth() < 60 || view->ClientHeight() < 80) return nullptr;
    // The undo check's stretch first follows an undo the step before may
    // have taken: this step's undo steps come after it.
    Follow();
    std::vector<std::pair<const TQSCalcItem*, const TQSCalcItem*>> pairs = SamePitchPairs(*view);
    if (pairs.empty()) {
      EnterTwoOfOnePitch(rng);
      pairs = SamePitchPairs(*view);
    }
    if (pairs.empty()) return nullptr;
    const auto [a, b] = pairs[size_t(PickOf(rng, int(pairs.size())))];
    const TQSItem &first = *a->Item, &second = *b->Item;
    auto* notes = dynamic_cast<TFNotes*>(ShowToolPage("Notes"));
    if (!notes) return nullptr;
    const TPoint from = BringIntoView(*view, first);
    const TQSCalcItem* next = DrawnElement(*view->Score, second);
    const TPoint to = next ? Middle(*view, *next) : TPoint{-1, -1};
    if (from.X < 0 || to.X < 0) return nullptr;
    Log("slur tool from the note at " + std::to_string(from.X) + "," + std::to_string(from.Y) +
        " to the next of its pitch at " + std::to_string(to.X) + "," + std::to_string(to.Y));
    // No value chosen, the tie button down: a press on a note starts the
    // curve, the release on the other note ends it.
    td::Click(*notes->CBPointNotes, 8, 8);
    if (!notes->IsDown(TFNotes::bLigaUp)) td::Click(*notes->Button(TFNotes::bLigaUp), 8, 8);
    td::MouseDown(*view, from.X, from.Y);
    td::MouseMove(*view, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
    td::MouseMove(*view, to.X, to.Y);
    td::MouseUp(*view, to.X, to.Y);
    return &first;
  }
  static int PickOf(std::mt19937& rng, int n) {
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng);
  }
  // The laid-out heads of two notes of one voice and pitch, the second
  // where the first ends in its measure, the first without a tie or slur.
  static std::vector<std::pair<const TQSCalcItem*, const TQSCalcItem*>> SamePitchPairs(TQSWindow& view) {
    const TQSScore& score = *view.Score;
    std::vector<const TQSCalcItem*> heads;
    for (int page = 0; page < score.LaidOutPages; ++page)
      test::ForEachPageElement(score, page, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
        if (e.Item && e.ElementType == element::Item && e.Item->ItemType == kind::Note) heads.push_back(&e);
      });
    const auto free = [](const TQSNote& n) {
      return !n.GraceGroup() && n.Fields.RealLength > 0 &&
             std::none_of(n.Items.begin(), n.Items.end(), [](const TQSItem* i) { return i->ItemType == kind::Liga; });
    };
    std::vector<std::pair<const TQSCalcItem*, const TQSCalcItem*>> pairs;
    for (const TQSCalcItem* e : heads) {
      const auto& first = static_cast<const TQSNote&>(*e->Item);
      if (!first.GetMeasure() || !free(first)) continue;
      for (const TQSCalcItem* f : heads) {
        const auto& next = static_cast<const TQSNote&>(*f->Item);
        if (&next != &first && !next.GraceGroup() && next.GetMeasure() == first.GetMeasure() &&
            next.Fields.Pitch == first.Fields.Pitch && next.Fields.StaffVoice == first.Fields.StaffVoice &&
            next.Fields.Time == first.Fields.Time + first.Fields.RealLength)
          pairs.emplace_back(e, f);
      }
    }
    return pairs;
  }
  // The Piano page's key pressed twice, with a quarter chosen: two notes
  // of its pitch at the cursor, one after the other.
  void EnterTwoOfOnePitch(std::mt19937& rng) {
    auto* piano = dynamic_cast<TFPiano*>(ShowToolPage("Piano"));
    if (!piano || !piano->MKKeyboard->Visible()) return;
    TECMusicKeyboard& keys = *piano->MKKeyboard;
    keys.SetDurationPosition(2);
    keys.SetFocus();
    const char key = "CDEFGAB"[PickOf(rng, 7)];
    Log(std::string("piano key ") + key + " twice, quarters");
    td::PressKey(keys, static_cast<uint16_t>(key));
    td::PressKey(keys, static_cast<uint16_t>(key));
  }
  // ------------------------------------------------ marks that are heard
  // Steps of their own, drawn from a generator of their own (the other
  // steps draw as they always did): now and then a MusicXML file with
  // dynamics, hairpins, an inscription and an accent is opened as another
  // program wrote it, a dynamic or an accent is written at a note from the
  // Symbols page, or a mark that is heard is taken away with its page's
  // eraser. Right after each, with the program's AutoVelocity, the MIDI
  // export strikes the notes that step gave velocities as their marks say:
  // every note of the file opened, those of the mark's part from the mark
  // on (at its tick alone for an accent).
  void SoundingStep() {
    const int what = std::uniform_int_distribution<int>(0, 59)(soundRng_);
    if (what >= 7) return;
    // The undo check's stretch first follows an undo the step may have
    // taken: this step's comes after it.
    Follow();
    if (what == 0) OpenDynamicsFile();
    else if (what < 4) WriteSoundingMark();
    else if (what < 7) EraseSoundingMark();
  }
  int SoundPick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(soundRng_); }
  // Marks that make notes louder or softer: dynamics and hairpins,
  // accents, inscriptions.
  static bool Sounds(const TQSItem& item) {
    const auto* mark = dynamic_cast<const TQSMark*>(&item);
    return (mark && ((item.ItemType == kind::Dynamics && mark->Fields.Kind <= dynamic::kDiminuendo) ||
                     item.ItemType == kind::Accent)) ||
           item.ItemType == kind::Term;
  }
  // Those of the measures, and an accent written on a note.
  static std::set<const TQSItem*> SoundingMarks(TQSScore& score) {
    std::set<const TQSItem*> marks;
    for (int i = 0; i < score.PieceCount(); ++i)
      for (TQSPart* part : score.GetPiece(i)->PartList())
        for (TQSMeasure* m : part->MeasureList())
          for (TQSItem* item : m->Items) {
            if (Sounds(*item)) marks.insert(item);
            if (auto* note = item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr)
              for (TQSItem* on : note->Items)
                if (Sounds(*on)) marks.insert(on);
          }
    return marks;
  }
  // The items of a kind that the measures of a score hold.
  static std::set<const TQSItem*> MeasureItems(TQSScore& score, TQSItemType k) {
    std::set<const TQSItem*> items;
    for (int i = 0; i < score.PieceCount(); ++i)
      for (TQSPart* part : score.GetPiece(i)->PartList())
        for (TQSMeasure* m : part->MeasureList())
          for (TQSItem* item : m->Items)
            if (item->ItemType == k) items.insert(item);
    return items;
  }
  static std::set<const TQSItem*> NotesOf(TQSScore& score) { return MeasureItems(score, kind::Note); }
  // Notes entered (into the bars the entry made too) sound at the level
  // of the marks in force where they stand.
  void CheckEnteredNotesHeard(TQSScore& score, const std::set<const TQSItem*>& before) {
    if (!score.AutoVelocity || main_->IsPlaying()) return;
    std::set<const TQSItem*> entered;
    for (const TQSItem* note : NotesOf(score))
      if (!before.count(note)) entered.insert(note);
    if (!entered.empty()) CheckMarksHeard(score, {.Notes = &entered}, "the notes entered");
  }
  // The notes a mark's change gives velocities: of its part from its place
  // on, or at its tick alone; every note when Part is null.
  struct TMarkScope {
    const TQSPart* Part = nullptr;
    int Measure = 0, Tick = 0;
    bool ToEnd = true;
    // Or these notes alone.
    const std::set<const TQSItem*>* Notes = nullptr;
    bool Holds(const TQSNote& note, const TQSMeasure& m) const {
      if (Notes) return Notes->count(&note) != 0;
      if (!Part) return true;
      if (m.Part() != Part) return false;
      if (ToEnd) return m.Index > Measure || (m.Index == Measure && note.Fields.Time >= Tick);
      return m.Index == Measure && note.Fields.Time == Tick;
    }
  };
  static TMarkScope ScopeOf(const TQSItem& mark) {
    const TQSMeasure* m = mark.GetMeasure();
    return {.Part = m->Part(), .Measure = m->Index, .Tick = mark.TimePosition(), .ToEnd = mark.ItemType != kind::Accent};
  }
  // A copy (named `as` after the step) of a file of the tests' data for the
  // walk, opened; null, and a failure, when it does not open.
  TFFileEditor* OpenCopyOf(const std::string& name, const std::string& as) {
    const std::string copy = dir_ + std::to_string(step_) + "_" + as;
    Log("open " + name);
    std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/" + name, copy);
    TFFileEditor* doc = main_->OpenDocument(copy, false);
    EXPECT_NE(doc, nullptr) << Trail();
    return doc;
  }
  void OpenDynamicsFile() {
    if (TFFileEditor* doc = OpenCopyOf("dynamics_written.xml", "dynamics.xml"))
      CheckMarksHeard(doc->Score(), {}, "the file opened");
  }
  // The middle of an element on the screen, the view scrolled to it as a
  // musician scrolls to what they are after; x -1 when it stays hidden.
  static TPoint Middle(TQSWindow& view, const TQSCalcItem& e) {
    const TRect box = view.Geometry().ElementClientBox(e);
    const TPoint middle{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    const bool inside =
        middle.X > 20 && middle.Y > 20 && middle.X < view.ClientWidth() - 20 && middle.Y < view.ClientHeight() - 40;
    return inside ? middle : TPoint{-1, -1};
  }
  // The element the layout drew for an item, on any page; null when none.
  static const TQSCalcItem* DrawnElement(const TQSScore& score, const TQSItem& item) {
    const TQSCalcItem* found = nullptr;
    for (int p = 0; p < score.LaidOutPages && !found; ++p)
      test::ForEachPageElement(score, p, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
        if (!found && e.Item == &item && e.ElementType == element::Item) found = &e;
      });
    return found;
  }
  TPoint BringIntoView(TQSWindow& view, const TQSItem& item) {
    const TQSCalcItem* e = DrawnElement(*view.Score, item);
    if (!e) return {-1, -1};
    TPoint at = Middle(view, *e);
    if (at.X >= 0) return at;
    const TRect box = view.Geometry().ElementClientBox(*e);
    view.ScrollBoth(view.Geometry().HorzBar.Position + (box.Left + box.Right - view.ClientWidth()) / 2,
                    view.Geometry().VertBar.Position + (box.Top + box.Bottom - view.ClientHeight()) / 2);
    td::ProcessMessages();
    e = DrawnElement(*view.Score, item);
    return e ? Middle(view, *e) : TPoint{-1, -1};
  }
  // Turns to a tool page as the musician does: shows it where the Window
  // menu hid it, turns to its tab (a floating palette shows in a window of
  // its own) and makes it the active tool. Made the active tool alone, its
  // palette would hear the view's clicks while the tool pages show another
  // palette, whose buttons the clicks meant for its own would press. Its
  // palette; nullptr when it has none or does not show after all.
  TPalette* ShowToolPage(const char* name) {
    const int page = int(std::find_if(kToolPageNames, kToolPageNames + kToolPageCount,
                                      [&](const char* n) { return std::string(n) == name; }) -
                         kToolPageNames);
    TECTabSheet* sheet = main_->ToolSheets[page];
    TPalette* palette = main_->PaletteOf(sheet);
    const TCustomForm* form = palette ? &palette->Form() : nullptr;
    const auto floats = [&] { return form && form->Floating() && form->Visible(); };
    if (form && !sheet->TabVisible() && !floats()) main_->Commands().Window.ShowPalette(page, true);
    if (sheet->TabVisible()) main_->PCTools->SetActivePage(sheet);
    main_->SetActiveTool(sheet);
    td::ProcessMessages();
    const bool shown = sheet->TabVisible() ? main_->PCTools->ActivePage() == sheet : floats();
    return shown ? palette : nullptr;
  }
  // The items the layout drew that the walk wants, in page order, each
  // once.
  static std::vector<TQSItem*> LaidOut(const TQSScore& score, const std::function<bool(const TQSItem&)>& wanted) {
    std::vector<TQSItem*> found;
    std::set<const TQSItem*> seen;
    for (int p = 0; p < score.LaidOutPages; ++p)
      test::ForEachPageElement(score, p, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
        if (e.Item && e.ElementType == element::Item && wanted(*e.Item) && seen.insert(e.Item).second)
          found.push_back(e.Item);
      });
    return found;
  }
  void WriteSoundingMark() {
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view || main_->IsPlaying() || view->Score->LaidOutPages == 0) return;
    const auto notes = LaidOut(*view->Score, [](const TQSItem& i) { return i.ItemType == kind::Note; });
    auto* symbols = dynamic_cast<TFSymbols*>(ShowToolPage("Symbols"));
    if (notes.empty() || !symbols) return;
    const TFSymbols::TButton tools[] = {TFSymbols::bForte,       TFSymbols::bPiano,      TFSymbols::bFortissimo,
                                        TFSymbols::bPianissimo,  TFSymbols::bMezzoForte, TFSymbols::bAccentTop,
                                        TFSymbols::bAccentRight, TFSymbols::bSForzando};
    const TFSymbols::TButton tool = tools[SoundPick(int(std::size(tools)))];
    const TPoint at = BringIntoView(*view, *notes[size_t(SoundPick(int(notes.size())))]);
    if (at.X < 0) return;
    if (TFSymbols::GroupOf(tool) != TFSymbols::kGroupCount && !symbols->GroupShown(TFSymbols::GroupOf(tool)))
      symbols->ToggleGroup(TFSymbols::GroupOf(tool));
    Log("sounding mark " + std::to_string(int(tool)) + " at the note at " + std::to_string(at.X) + "," +
        std::to_string(at.Y));
    if (symbols->DownTool() != tool) td::Click(*symbols->Button(tool), 8, 8);
    TQSScore& score = *view->Score;
    const std::set<const TQSItem*> before = SoundingMarks(score);
    view->SetFocus();
    td::Click(*view, at.X, at.Y);
    SettlePlayback();
    if (main_->ActiveEditor() != doc) return;
    for (const TQSItem* mark : SoundingMarks(score))
      if (!before.count(mark)) CheckMarksHeard(score, ScopeOf(*mark), "the mark written");
  }
  void EraseSoundingMark() {
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view || main_->IsPlaying() || view->Score->LaidOutPages == 0) return;
    TQSScore& score = *view->Score;
    const auto marks = LaidOut(score, Sounds);
    if (marks.empty()) return;
    TQSItem* mark = marks[size_t(SoundPick(int(marks.size())))];
    const bool term = mark->ItemType == kind::Term;
    TPalette* page = ShowToolPage(term ? "Terms" : "Symbols");
    TECCharButton* eraser = nullptr;
    if (auto* symbols = dynamic_cast<TFSymbols*>(page)) eraser = symbols->CBEraseSymbols;
    if (auto* terms = dynamic_cast<TFTerms*>(page)) eraser = terms->CBEraseTerms;
    const TPoint at = BringIntoView(*view, *mark);
    if (!eraser || at.X < 0) return;
    const TMarkScope scope = ScopeOf(*mark);
    Log("erase the mark of kind " + std::to_string(int(mark->ItemType)) + " at " + std::to_string(at.X) + "," +
        std::to_string(at.Y) + " with its page's eraser");
    if (!eraser->Down()) td::Click(*eraser, 8, 8);
    view->SetFocus();
    td::Click(*view, at.X, at.Y);
    SettlePlayback();
    if (main_->ActiveEditor() == doc && !SoundingMarks(score).count(mark))
      CheckMarksHeard(score, scope, "the mark erased");
  }

  // Every note of the scope that the MIDI export strikes, at the velocity
  // its written marks give: a walk of each piece as the export walks it
  // tells which note each note-on of a channel's track belongs to.
  struct TStruckNotes : TQSPlaySink {
    const TQSNote* Starting = nullptr;
    std::array<std::vector<const TQSNote*>, 16> Notes;
    void PlayShort(uint8_t status, uint8_t, uint8_t data2) override {
      if ((status & 0xF0) == midi::NoteOn && data2 > 0) Notes[status & 0x0F].push_back(Starting);
      Starting = nullptr;
    }
    void PlayLong(const uint8_t* data, uint16_t size) override {
      midi::SplitEventBytes(
          data, size,
          [this](const uint8_t* m, size_t) {
            if ((m[0] & 0xF0) == midi::NoteOn && m[2] > 0) Notes[m[0] & 0x0F].push_back(nullptr);
          },
          [](const uint8_t*, size_t) {});
    }
    void NoteStarts(const TQSNote& note) override { Starting = &note; }
  };
  // Each note-on of the MIDI export (channel by channel, in the order it
  // strikes them) with the note whose own key it strikes (null where it
  // strikes none: what an ornament plays); nothing, and a failure, where
  // the export strikes other than a walk of the score strikes.
  struct TStrike {
    const TQSNote* Note;
    int Key, Velocity;
  };
  std::vector<TStrike> ExportStrikes(TQSScore& score) {
    TStruckNotes struck;
    for (int i = 0; i < score.PieceCount(); ++i) {
      TQSPlayWalker walker(score, struck, {.ConsultMutes = false, .DefaultLevels = false, .OnePiece = true});
      walker.StartAt(i, 0, 0);
      walker.SendPartLevels();
      while (walker.Pass() != TQSPassResult::End) {
      }
      walker.EndSounding();
    }
    TMemoryStream file;
    ExportMidiFile(score, file);
    file.Seek(0, SeekOrigin::Begin);
    std::array<std::vector<std::pair<int, int>>, 16> exported;
    for (const auto& track : ReadMidiFile(file).Tracks)
      for (const TMidiEvent& e : track)
        if (!e.IsMeta() && e.Command() == 0x90 && e.Data2 > 0) exported[size_t(e.Channel())].emplace_back(e.Data1, e.Data2);
    std::vector<TStrike> strikes;
    for (size_t ch = 0; ch < 16; ++ch) {
      if (exported[ch].size() != struck.Notes[ch].size()) {
        ADD_FAILURE() << "channel " << ch << ": the export strikes " << exported[ch].size() << " keys, a walk "
                      << struck.Notes[ch].size() << "\n" << Trail();
        return {};
      }
      for (size_t i = 0; i < exported[ch].size(); ++i)
        strikes.push_back({struck.Notes[ch][i], exported[ch][i].first, exported[ch][i].second});
    }
    return strikes;
  }
  void CheckMarksHeard(TQSScore& score, const TMarkScope& scope, const std::string& after) {
    if (!score.AutoVelocity || score.LaidOutPages == 0 || score.PieceCount() == 0) return;
    for (const TStrike& struck : ExportStrikes(score)) {
      const TQSNote* note = struck.Note;
      const TQSMeasure* m = note && !note->GraceGroup() ? note->GetMeasure() : nullptr;
      const TQSPiece* piece = m && m->Part() ? m->Part()->Piece() : nullptr;
      if (!piece || !scope.Holds(*note, *m)) continue;
      const int marks = BracketVelocity(
          score, note->Fields.FlagsB, DynamicsVelocity(*piece, *m, note->Fields.Time, StaffOf(note->Fields.StaffVoice)));
      EXPECT_EQ(struck.Velocity, midi::NoteOnVelocity(marks))
          << after << ": the note at tick " << note->Fields.Time << " of measure " << m->Index + 1 << " of part "
          << m->Part()->Index + 1 << " (key " << int(note->SoundingKey) << ") is struck as its marks say\n"
          << Trail();
      if (HasFailure()) return;
    }
  }

  // What plays as one note is written as one: read back as another program
  // reads the MusicXML export (a tie holds a note on, a slur only binds),
  // every piece holds its notes tied on where the program ties them on.
  using TTiedOn = std::tuple<int, int64_t, int>;  // part, onset, key of a note that continues another
  static std::vector<TTiedOn> TiedOn(const TQSPiece& piece, int part) {
    std::vector<TTiedOn> tied;
    const std::vector<int64_t> starts = test::LayoutStarts(piece);
    for (int p = 0; p < piece.PartCount(); ++p) {
      if (part >= 0 && p != part) continue;
      const TQSPart& of = *piece.GetPart(p);
      for (int m = 0; m < of.MeasureCount() && m + 1 < int(starts.size()); ++m)
        for (const TQSItem* item : of.GetMeasure(m)->Items)
          if (const auto* n = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item) : nullptr;
              n && (n->SelectFlags & TQSNote::kSelectTiedFromPrevious))
            tied.emplace_back(p, starts[size_t(m)] + n->Fields.Time, n->SoundingKey);
    }
    std::sort(tied.begin(), tied.end());
    return tied;
  }
  // The notes tied on in the piece as another program reads its MusicXML
  // export: a tie holds a note on, a slur only binds.
  std::vector<TTiedOn> ExportedTiedOn(TQSScore& score, TQSPiece& piece, int part) {
    const std::unique_ptr<TQSScore> again = ExportedAndReadAgain(score, piece);
    EXPECT_EQ(again->PieceCount(), 1) << Trail();
    if (again->PieceCount() != 1) return {};
    // Only the file's ties hold a note on: its slurs go.
    TQSPiece& read = *again->GetPiece(0);
    for (int p = 0; p < read.PartCount(); ++p)
      for (TQSMeasure* m : read.GetPart(p)->MeasureList())
        for (TQSItem* item : m->Items)
          if (auto* n = item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr)
            for (int k = n->ItemCount() - 1; k >= 0; --k)
              if (auto* l = dynamic_cast<TQSLiga*>(n->GetItem(k)); l && !l->EndFromStart()) delete l;
    again->Recalculate(0);
    return TiedOn(read, part);
  }
  void CheckMusicXmlTies(TQSScore& score) {
    if (score.LaidOutPages == 0) return;
    const int shown = ShownPart(score);
    for (int i = 0; i < score.PieceCount(); ++i) {
      TQSPiece* piece = score.GetPiece(i);
      if (piece->VisitCount == 0) continue;
      EXPECT_EQ(ExportedTiedOn(score, *piece, shown), TiedOn(*piece, shown))
          << "MusicXML of piece " << i << " ties what plays tied\n" << Trail();
      if (HasFailure()) return;
    }
  }
  // Every part of the piece the view shows (in part view the part shown
  // alone is laid out) is written tied where the whole score plays it
  // tied: its file read without a view, which lays out every part.
  void CheckMusicXmlTiesOfEveryPart(TQSScore& score) {
    const std::vector<uint8_t> bytes = NativeBytes(score);
    TMemoryStream file(bytes);
    TQSScore whole;
    whole.LoadFromStream(file);
    whole.Recalculate(0);
    int shownPiece = -1, shownPart = -1;
    const bool partView = score.PartViewShows(shownPiece, shownPart);
    for (int i = 0; i < score.PieceCount() && i < whole.PieceCount(); ++i) {
      TQSPiece* piece = score.GetPiece(i);
      if (partView ? i != shownPiece : piece->LastLaidOutMeasure < 0) continue;
      const std::vector<TTiedOn> tied = TiedOn(*whole.GetPiece(i), -1);
      Log("  piece " + std::to_string(i + 1) + " plays " + std::to_string(tied.size()) + " notes tied on" +
          (partView ? ", part " + std::to_string(shownPart + 1) + " shown" : std::string()));
      EXPECT_EQ(ExportedTiedOn(score, *piece, -1), tied)
          << "MusicXML of piece " << i << " ties what plays tied in every part\n" << Trail();
      if (HasFailure()) return;
    }
  }

  // ------------------------------------------------ saved in part view
  // On a generator of its own, now and then: a curve is drawn with the
  // slur tool between two notes of one pitch, a note of another part is
  // clicked and the part view shown, and the score is saved, closed and
  // opened again, in part view, which lays out the part shown alone. The
  // MusicXML export then ties, in every part, what the whole score plays
  // tied.
  void PartViewStep() {
    if (partViewRng_() % 40 != 0) return;
    TFFileEditor* doc = main_->ActiveEditor();
    const TQSItem* tied = doc ? DrawTie(partViewRng_) : nullptr;
    if (!tied || main_->ActiveEditor() != doc || main_->IsPlaying()) return;
    TQSWindow& view = *doc->QSWindow;
    TQSScore& score = doc->Score();
    const TQSPart* part = tied->GetMeasure() ? tied->GetMeasure()->Part() : nullptr;
    std::vector<TQSItem*> others = LaidOut(score, [&](const TQSItem& i) {
      return i.ItemType == kind::Note && i.GetMeasure() && i.GetMeasure()->Part() != part;
    });
    if (others.empty()) others = LaidOut(score, [](const TQSItem& i) { return i.ItemType == kind::Note; });
    auto* notes = dynamic_cast<TFNotes*>(ShowToolPage("Notes"));
    if (others.empty() || !notes) return;
    // The tie button up again: a click places the cursor.
    if (notes->IsDown(TFNotes::bLigaUp)) td::Click(*notes->Button(TFNotes::bLigaUp), 8, 8);
    const TQSItem& other = *others[size_t(PickOf(partViewRng_, int(others.size())))];
    const TPoint at = BringIntoView(view, other);
    if (at.X >= 0) {
      Log("click the note at " + std::to_string(at.X) + "," + std::to_string(at.Y) + ", of part " +
          std::to_string(other.GetMeasure()->Part()->Index + 1) + " (the curve's " +
          std::to_string(part ? part->Index + 1 : 0) + ")");
      view.SetFocus();
      td::Click(view, at.X, at.Y);
    }
    auto* button = dynamic_cast<TControl*>(doc->FindComponent("CBPart"));
    if (!button || main_->ActiveEditor() != doc) return;
    Log("part view");
    td::Click(*button, 3, 3);
    const std::string file = dir_ + std::to_string(step_) + "_part_view.sfd";
    Log("save as " + ExtractFileName(file) + ", close and open it");
    try {
      doc->SaveToFile(file, TDocumentFormat::Native);
    } catch (const std::exception& e) {
      Log(std::string("  not saved: ") + e.what());
      return;
    }
    if (!main_->CloseEditor(doc)) return;
    // A score read again has no undo steps: the undo check's stretch
    // starts afresh.
    stretch_ = {};
    TFFileEditor* again = main_->OpenDocument(file, false);
    ASSERT_NE(again, nullptr) << Trail();
    CheckMusicXmlTiesOfEveryPart(again->Score());
  }

  // ---------------------------------------------------- play and record
  // On a generator of its own, now and then, with nothing playing or
  // recording: two scores opened for it, one plays while the other
  // records (either begun first); then Stop in one of them, or the close
  // of either; then the rest closed. After each the window's state says
  // what the scores play and record (see CheckPlayState), and the walk
  // goes on in the score it was in.
  void PlayAndRecordStep() {
    if (playRecordRng_() % 25 != 0) return;
    if (BusyDocuments() > 0 || main_->IsPlaying() || main_->IsRecording()) return;
    Follow();
    TFFileEditor* before = main_->ActiveEditor();
    const char* samples[] = {"duet.xml", "phrase.xml", "entry.xml"};
    TFFileEditor* played = OpenCopyOf(samples[playRecordRng_() % 3], "played.xml");
    TFFileEditor* recorded = played ? OpenCopyOf(samples[playRecordRng_() % 3], "recorded.xml") : nullptr;
    if (!played || !recorded) return;
    UseWalkClock();
    const auto start = [&](TFFileEditor* doc, const std::string& command) {
      ActivateDocument(doc);
      RunOne(command);
      CheckPlayState("after " + command);
    };
    const bool recordFirst = playRecordRng_() % 2 == 0;
    if (recordFirst) start(recorded, "ARecord");
    if (HasFatalFailure()) return;
    start(played, "APlay");
    if (HasFatalFailure()) return;
    if (!recordFirst) start(recorded, "ARecord");
    if (HasFatalFailure()) return;
    const auto close = [&](TFFileEditor* doc, const std::string& which) {
      if (!Known(doc)) return;
      Log("close the " + which + " score");
      // What the score's questions would ask is not the point here.
      doc->SetModified(false);
      main_->CloseEditor(doc);
      CheckPlayState("after the " + which + " score closed");
    };
    switch (playRecordRng_() % 3) {
      case 0:
        ActivateDocument(playRecordRng_() % 2 == 0 ? played : recorded);
        RunOne("AStop");
        CheckPlayState("after Stop");
        break;
      case 1: close(played, "playing"); break;
      default: close(recorded, "recording"); break;
    }
    if (HasFatalFailure()) return;
    close(played, "played");
    close(recorded, "recorded");
    if (HasFatalFailure()) return;
    if (before && Known(before)) ActivateDocument(before);
    Follow();
  }
  void ActivateDocument(TFFileEditor* doc) {
    if (!Known(doc)) return;
    Log("turn to " + ExtractFileName(doc->FileName()));
    main_->PCFiles->SetActivePage(doc->Sheet);
    main_->UpdateActionStates();
  }
  // The window says what the scores play and record: its flags, the
  // Playing and Recording pages and the input port, once what a score
  // that stopped handed over to the window has reached it (every score
  // that stopped has left its playing look).
  void CheckPlayState(const std::string& when) {
    SettlePlayback();
    if (HasFatalFailure()) return;
    const auto settled = [&] {
      for (int i = 0; i < main_->DocumentCount(); ++i)
        if (TFFileEditor* doc = main_->Document(i); !doc->Busy() && doc->QSWindow->CursorType() != TQSCursorType::ctStaff)
          return false;
      return true;
    };
    // The time limit only ends a walk that would otherwise hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!settled() && std::chrono::steady_clock::now() < giveUp) td::ProcessMessages();
    bool plays = false, records = false;
    for (int i = 0; i < main_->DocumentCount(); ++i) {
      plays = plays || main_->Document(i)->Player().IsPlaying();
      records = records || main_->Document(i)->Player().IsRecording();
    }
    Log("  " + when + ": " + (plays ? "plays" : "nothing plays") + ", " + (records ? "records" : "nothing records"));
    ASSERT_EQ(main_->IsPlaying(), plays) << "the window's playing state " << when << "\n" << Trail();
    ASSERT_EQ(main_->IsRecording(), records) << "the window's recording state " << when << "\n" << Trail();
    ASSERT_EQ(TFPlaying::Instance() != nullptr, plays) << "the Playing page " << when << "\n" << Trail();
    ASSERT_EQ(TFRecording::Instance() != nullptr, records) << "the Recording page " << when << "\n" << Trail();
    ASSERT_EQ(main_->Ports().InputOpen(), records) << "the MIDI input " << when << "\n" << Trail();
  }

  // ------------------------------------------------------------- pedal
  // On a generator of its own, now and then: a MusicXML file as another
  // program writes it, whose pedal is pressed, changed (let go and pressed
  // again at one place), resumed and discontinued, with a sostenuto pedal
  // of its own, is opened. The MIDI export works the sustain pedal
  // (controller 64) as the file does, and so does the MusicXML export read
  // again.
  void PedalStep() {
    if (pedalRng_() % 60 != 0) return;
    Follow();
    TFFileEditor* doc = OpenCopyOf("pedals.xml", "pedals.xml");
    if (!doc) return;
    TQSScore& score = doc->Score();
    // Score ticks and values: pressed, changed at beat 3 and at bar 2, let
    // go at beat 4; resumed at bar 3 and discontinued at its beat 4; bar
    // 4's sostenuto pedal leaves it.
    const std::vector<std::pair<int64_t, int>> worked = {{0, 127},   {256, 0},   {256, 127}, {512, 0},
                                                         {512, 127}, {896, 0},   {1024, 127}, {1408, 0}};
    EXPECT_EQ(SustainPedal(score), worked) << "the MIDI export works the pedal as the file does\n" << Trail();
    const std::unique_ptr<TQSScore> again = ExportedAndReadAgain(score, *score.GetPiece(0));
    again->Recalculate(0);
    EXPECT_EQ(SustainPedal(*again), worked) << "the MusicXML export writes the pedal as it works\n" << Trail();
  }
  // The controller 64 events of the MIDI export: score tick and value.
  static std::vector<std::pair<int64_t, int>> SustainPedal(const TQSScore& score) {
    TMemoryStream midi;
    ExportMidiFile(score, midi);
    midi.Seek(0, SeekOrigin::Begin);
    const TMidiFile file = ReadMidiFile(midi);
    std::vector<std::pair<int64_t, int>> events;
    for (const auto& track : file.Tracks)
      for (const TMidiEvent& e : track)
        if (!e.IsMeta() && e.Command() == 0xB0 && e.Data1 == 64) events.emplace_back(e.Tick * 128 / file.Division, e.Data2);
    return events;
  }
  // ------------------------------------------ the notes a command leaves
  // On a generator of its own, now and then: a note the view shows gets a
  // sharp, a flat or a natural as from the Notes page (the walk meets bars
  // with accidentals so), and a note of a bar that holds an accidental is
  // clicked and moved up or down a step (Ctrl+Up, Ctrl+Down, the Modify
  // page), moved right, made longer, transposed, united with the next,
  // deleted, cut, or pasted over with a note copied from the view. Right
  // after, every note the command did not touch (one still there, not
  // selected, at its pitch, place and length) sounds the key it sounded.
  void KeptSoundingStep() {
    if (keptRng_() % 10 != 0) return;
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view || main_->IsPlaying() || view->ClientWidth() < 60 || view->ClientHeight() < 80) return;
    // The undo check's stretch first follows an undo the step before may
    // have taken: this step's undo steps come after it.
    Follow();
    TQSScore& score = doc->Score();
    const auto note = [](const TQSItem& i) {
      return i.ItemType == kind::Note && !static_cast<const TQSNote&>(i).GraceGroup();
    };
    const auto holdsSign = [](const TQSItem& i) {
      const auto* n = dynamic_cast<const TQSNote*>(&i);
      return n && std::any_of(n->Items.begin(), n->Items.end(), [](const TQSItem* a) { return a->ItemType == kind::Accidental; });
    };
    const auto inSignedBar = [&](const TQSItem& i) {
      return std::any_of(i.GetMeasure()->Items.begin(), i.GetMeasure()->Items.end(),
                         [&](const TQSItem* n) { return holdsSign(*n); });
    };
    // A note followed in its bar by a note of its step on its staff: what
    // is in force for that one follows what this one carries.
    const auto followed = [](const TQSItem& i) {
      const auto& n = static_cast<const TQSNote&>(i);
      return std::any_of(i.GetMeasure()->Items.begin(), i.GetMeasure()->Items.end(), [&](const TQSItem* o) {
        return o->ItemType == kind::Note && o->TimePosition() > n.Fields.Time &&
               StaffOf(static_cast<uint8_t>(o->StaffVoice())) == StaffOf(n.Fields.StaffVoice) &&
               (static_cast<const TQSNote*>(o)->Fields.Pitch & 0x0F) == (n.Fields.Pitch & 0x0F);
      });
    };
    // Among the notes shown that take, those followed so when there are any.
    const auto choose = [&](const std::function<bool(const TQSItem&)>& takes) -> TQSItem* {
      std::vector<TQSItem*> found = LaidOut(score, [&](const TQSItem& i) { return note(i) && i.GetMeasure() && takes(i); });
      std::vector<TQSItem*> best;
      for (TQSItem* i : found)
        if (followed(*i)) best.push_back(i);
      const std::vector<TQSItem*>& among = best.empty() ? found : best;
      return among.empty() ? nullptr : among[size_t(PickOf(keptRng_, int(among.size())))];
    };
    if (keptRng_() % 2 == 0)
      if (TQSItem* item = choose([](const TQSItem&) { return true; })) WriteAnAccidental(score, *item);
    // A note with a sign, or one of a bar that holds one.
    TQSItem* chosen = choose(holdsSign);
    if (!chosen || keptRng_() % 4 == 0) chosen = choose(inSignedBar);
    if (!chosen) {
      Log("no bar with accidentals shown");
      return;
    }
    if (!PointTool()) {
      Log("no Point tool");
      return;
    }
    TQSItem& target = *chosen;
    const int command = PickOf(keptRng_, 11);
    // A paste brings the note copied from one the view shows.
    if (command == 10) {
      const std::vector<TQSItem*> notes = LaidOut(score, note);
      const TPoint from = BringIntoView(*view, *notes[size_t(PickOf(keptRng_, int(notes.size())))]);
      if (from.X < 0) return;
      Log("copy the note at " + std::to_string(from.X) + "," + std::to_string(from.Y));
      view->SetFocus();
      td::Click(*view, from.X, from.Y);
      td::PressKey(*view, 'C', ssCtrl);
    }
    TPoint at = BringIntoView(*view, target);
    if (at.X < 0) {
      Log("the note of a bar with accidentals stays out of view");
      return;
    }
    // Its middle, where a sign may stand over the head, or the head's
    // right edge.
    if (keptRng_() % 2 == 0)
      if (const TQSCalcItem* head = DrawnElement(score, target))
        at.X = view->Geometry().ElementClientBox(*head).Right - 1;
    Log("click the note at " + std::to_string(at.X) + "," + std::to_string(at.Y) + " in a bar with accidentals");
    view->SetFocus();
    td::Click(*view, at.X, at.Y);
    if (!view->HasSelection()) return;
    // What sounds before, with what the command may touch.
    struct TWas {
      const TQSMeasure* Measure;
      uint8_t Pitch, StaffVoice, Key;
      int Time, Length;
    };
    std::map<const TQSNote*, TWas> was;
    for (const TQSItem* item : NotesOf(score)) {
      const auto& n = static_cast<const TQSNote&>(*item);
      was[&n] = {n.GetMeasure(), n.Fields.Pitch, n.Fields.StaffVoice, n.SoundingKey, n.Fields.Time, n.Fields.RealLength};
    }
    // A note is touched when it or a sign it holds is selected.
    std::set<const TQSItem*> selected;
    for (const TQSCalcItem* e : view->SelectedMeasureElements())
      if (e && e->Item) {
        selected.insert(e->Item);
        if (const auto* owner = dynamic_cast<const TQSNote*>(e->Item->Owner())) selected.insert(owner);
      }
    // None of the commands closes the document.
    const TQSGoneWatch gone(score);
    const char* names[] = {"Ctrl+Up", "Ctrl+Down", "Modify: up", "Modify: down", "Modify: right",
                           "Modify: longer", "Modify: transpose", "Modify: unite", "Delete", "Ctrl+X", "Ctrl+V"};
    Log(std::string("  ") + names[command]);
    const auto modify = [&](TFModify::TButton b) {
      auto* page = dynamic_cast<TFModify*>(ShowToolPage("Modify"));
      if (page) td::Click(*page->Button(b), 8, 8);
    };
    switch (command) {
      case 0: td::PressKey(*view, VK_UP, ssCtrl); break;
      case 1: td::PressKey(*view, VK_DOWN, ssCtrl); break;
      case 2: modify(TFModify::bMoveUp); break;
      case 3: modify(TFModify::bMoveDown); break;
      case 4: modify(TFModify::bMoveRight); break;
      case 5: modify(TFModify::bSizeIncrease); break;
      case 6: modify(TFModify::bPitchUp); break;
      case 7: modify(TFModify::bUnionNote); break;
      case 8: td::PressKey(*view, VK_DELETE); break;
      case 9: td::PressKey(*view, 'X', ssCtrl); break;
      default: td::PressKey(*view, 'V', ssCtrl); break;
    }
    td::ProcessMessages();
    for (const auto& [n, before] : was) {
      // A note in a measure that went went with it.
      if (gone.Went(before.Measure) || gone.Went(n) || selected.count(n)) continue;
      if (n->GetMeasure() != before.Measure || n->Fields.Pitch != before.Pitch ||
          n->Fields.StaffVoice != before.StaffVoice || n->Fields.Time != before.Time ||
          n->Fields.RealLength != before.Length || n->SoundingKey == before.Key)
        continue;
      ADD_FAILURE() << "a note the command did not touch, in bar " << before.Measure->Index + 1 << " at tick "
                    << before.Time << ", sounds key " << int(n->SoundingKey) << " instead of " << int(before.Key)
                    << "\n" << Trail();
      return;
    }
  }
  // A sharp, a flat or a natural given to a note as the Notes page's sign
  // clicked onto it gives it (ApplySymbolToItem; the button may stand
  // where the page is scrolled away).
  void WriteAnAccidental(TQSScore& score, TQSItem& item) {
    const int signs[] = {accidental::Sharp, accidental::Flat, accidental::Natural};
    const int sign = signs[PickOf(keptRng_, 3)];
    Log("Notes page: sign " + std::to_string(sign) + " on a note of bar " +
        std::to_string(item.GetMeasure()->Index + 1) + " at tick " + std::to_string(item.TimePosition()));
    ApplySymbolToItem(score, &item, palettesymbol::Accidental, sign, 0, 0);
  }
  // ------------------------------------------------------- octave lines
  // On a generator of its own, now and then: a MusicXML file is opened
  // whose octave lines an engraving program wrote with their stops after
  // the last notes of their bars, a line in every bar but the first, so
  // that lines end where systems end (the file's breaks and the layout's);
  // or an octave line is written from the Symbols page at the last note of
  // a system, where it reaches the system's end or runs on into the next.
  // Right after, the MIDI export sounds the lines where they stand (see
  // CheckOctaveLinesHeard), as it does at every check.
  void OctaveLineStep() {
    if (octaveRng_() % 30 != 0) return;
    // The undo check's stretch first follows an undo the step before may
    // have taken: this step's comes after it.
    Follow();
    if (octaveRng_() % 3 == 0) OpenOctaveLinesFile();
    else WriteOctaveLineAtASystemsEnd();
  }
  void OpenOctaveLinesFile() {
    if (TFFileEditor* doc = OpenCopyOf("octave_lines.xml", "octave_lines.xml"))
      CheckOctaveLinesHeard(doc->Score(), "the file opened");
  }
  // A line drawn an octave up or down from a note of the last measure of a
  // system, as long as the program draws lines: from the first note of its
  // staff there from which it reaches the measure's end (exactly, where a
  // note stands as far before it), or beyond into the next system.
  void WriteOctaveLineAtASystemsEnd() {
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    auto* symbols = view && !main_->IsPlaying() && view->Score->LaidOutPages > 0
                        ? dynamic_cast<TFSymbols*>(ShowToolPage("Symbols"))
                        : nullptr;
    if (!symbols) return;
    TQSScore& score = *view->Score;
    // As long as the program draws lines that run on.
    TMainWindowSettings program;
    settings_->Load(program);
    const int length = std::max(1, program.DefaultDuration);
    const auto reachesTheEnd = [length](const TQSItem& i) {
      const auto* note = i.ItemType == kind::Note ? static_cast<const TQSNote*>(&i) : nullptr;
      const TQSMeasure* m = note && !note->GraceGroup() ? note->GetMeasure() : nullptr;
      const auto* slot = m ? dynamic_cast<const TQSCalcMeasure*>(m->LaidOutRecord()) : nullptr;
      if (!slot || !slot->System || slot->System->MeasureCount == 0 ||
          slot->System->Measures.At(slot->System->MeasureCount - 1) != slot ||
          note->Fields.Time + length < slot->Length)
        return false;
      for (const TQSItem* other : m->Items)
        if (other->ItemType == kind::Note && StaffOf(uint8_t(other->StaffVoice())) == StaffOf(note->Fields.StaffVoice) &&
            other->TimePosition() < note->Fields.Time && other->TimePosition() + length >= slot->Length)
          return false;
      return true;
    };
    const auto notes = LaidOut(score, reachesTheEnd);
    if (notes.empty()) return;
    const TFSymbols::TButton tool = octaveRng_() % 2 == 0 ? TFSymbols::bOttavaUp : TFSymbols::bOttavaDown;
    const TQSItem& note = *notes[size_t(std::uniform_int_distribution<int>(0, int(notes.size()) - 1)(octaveRng_))];
    const TPoint at = BringIntoView(*view, note);
    if (at.X < 0) return;
    if (TFSymbols::GroupOf(tool) != TFSymbols::kGroupCount && !symbols->GroupShown(TFSymbols::GroupOf(tool)))
      symbols->ToggleGroup(TFSymbols::GroupOf(tool));
    Log(std::string("octave line ") + (tool == TFSymbols::bOttavaUp ? "up" : "down") + " at the note at tick " +
        std::to_string(note.TimePosition()) + " of measure " + std::to_string(note.GetMeasure()->Index + 1) +
        ", the last of a system, at " + std::to_string(at.X) + "," + std::to_string(at.Y));
    if (symbols->DownTool() != tool) td::Click(*symbols->Button(tool), 8, 8);
    const std::set<const TQSItem*> before = MeasureItems(score, kind::Ottava);
    view->SetFocus();
    td::Click(*view, at.X, at.Y);
    SettlePlayback();
    if (main_->ActiveEditor() != doc) return;
    for (const TQSItem* line : MeasureItems(score, kind::Ottava))
      if (!before.count(line)) {
        const auto& mark = static_cast<const TQSMark&>(*line);
        Log("  a line in measure " + std::to_string(line->GetMeasure()->Index + 1) + " from tick " +
            std::to_string(mark.Fields.Time) + " for " + std::to_string(mark.Fields.Value) + " ticks (the measure " +
            std::to_string(line->GetMeasure()->MeasureLength()) + ")");
      }
    CheckOctaveLinesHeard(score, "the line written");
  }
  // Where the octave lines of a score are heard: the MIDI export strikes
  // every note an octave above (8va) or below (8vb) the key it strikes
  // without the lines for each line drawn over it, and every other note at
  // that key. A line reaches from its place in its measure for its length
  // in ticks, measure after measure, up to its stop, whatever systems the
  // layout makes of the measures; it sounds every note that sounds there
  // (one struck before it begins too). The keys without the lines: the
  // score saved, read again without its lines and laid out.
  void CheckOctaveLinesHeard(TQSScore& score, const std::string& after) {
    // In part view the layout sounds the part shown alone.
    if (score.LaidOutPages == 0 || score.PieceCount() == 0 || ShownPart(score) >= 0) return;
    struct TLine {
      int64_t From, To;
      int Octaves;
    };
    std::map<std::pair<const TQSPart*, int>, std::vector<TLine>> lines;  // by part and staff
    std::map<const TQSPiece*, std::vector<int64_t>> starts;
    for (int i = 0; i < score.PieceCount(); ++i) {
      TQSPiece* piece = score.GetPiece(i);
      const std::vector<int64_t>& at = starts[piece] = test::LayoutStarts(*piece);
      for (TQSPart* part : piece->PartList())
        for (TQSMeasure* m : part->MeasureList())
          for (TQSItem* item : m->Items)
            if (item->ItemType == kind::Ottava && size_t(m->Index) < at.size() && DrawnElement(score, *item)) {
              const auto* mark = static_cast<const TQSMark*>(item);
              const int64_t from = at[size_t(m->Index)] + mark->Fields.Time;
              lines[{part, StaffOf(mark->Fields.StaffVoice)}].push_back(
                  {from, from + mark->Fields.Value, mark->Fields.Kind == 0 ? 1 : -1});  // 8va, else 8vb
            }
    }
    if (lines.empty()) return;
    std::map<const TQSNote*, int> plainKeys;
    {
      const std::vector<uint8_t> bytes = NativeBytes(score);
      TMemoryStream file(bytes);
      TQSScore plain;
      plain.LoadFromStream(file);
      for (TQSPiece* piece : plain.PieceList())
        for (TQSPart* part : piece->PartList())
          for (TQSMeasure* m : part->MeasureList())
            for (int k = m->ItemCount() - 1; k >= 0; --k)
              if (m->GetItem(k)->ItemType == kind::Ottava) delete m->GetItem(k);
      plain.Recalculate(0);
      for (int i = 0; i < score.PieceCount() && i < plain.PieceCount(); ++i)
        for (int p = 0; p < score.GetPiece(i)->PartCount() && p < plain.GetPiece(i)->PartCount(); ++p) {
          const TQSPart &own = *score.GetPiece(i)->GetPart(p), &read = *plain.GetPiece(i)->GetPart(p);
          for (int m = 0; m < own.MeasureCount() && m < read.MeasureCount(); ++m) {
            std::vector<const TQSNote*> a, b;
            for (const TQSItem* item : own.GetMeasure(m)->Items)
              if (item->ItemType == kind::Note) a.push_back(static_cast<const TQSNote*>(item));
            for (const TQSItem* item : read.GetMeasure(m)->Items)
              if (item->ItemType == kind::Note) b.push_back(static_cast<const TQSNote*>(item));
            if (a.size() == b.size())
              for (size_t n = 0; n < a.size(); ++n) plainKeys[a[n]] = b[n]->SoundingKey;
          }
        }
    }
    for (const TStrike& struck : ExportStrikes(score)) {
      const TQSNote* note = struck.Note;
      const auto plain = note ? plainKeys.find(note) : plainKeys.end();
      if (plain == plainKeys.end()) continue;
      const TQSMeasure& m = *note->GetMeasure();
      const std::vector<int64_t>& at = starts[m.Part()->Piece()];
      if (size_t(m.Index) + 1 >= at.size()) continue;
      const int64_t begin = at[size_t(m.Index)] + note->Fields.Time;
      const int64_t end = std::min(begin + note->Fields.RealLength, at[size_t(m.Index) + 1]);
      int octaves = 0;
      const auto of = lines.find({m.Part(), StaffOf(note->Fields.StaffVoice)});
      if (of != lines.end())
        for (const TLine& l : of->second)
          if (begin < l.To && end > l.From) octaves += l.Octaves;
      EXPECT_EQ(struck.Key, std::clamp(plain->second + 12 * octaves, 0, 127))
          << after << ": the note at tick " << note->Fields.Time << " of measure " << m.Index + 1 << " of part "
          << m.Part()->Index + 1 << ", staff " << StaffOf(note->Fields.StaffVoice) + 1 << " sounds under " << octaves
          << " octave lines\n"
          << Trail();
      if (HasFailure()) return;
    }
  }
  // A key of a channel is never struck and let go at one tick by the MIDI
  // export: two notes of one key that start together on a channel (a staff
  // and its tablature, two voices in unison, parts that share a channel)
  // strike it once, for the longer.
  void CheckSameKeys(TQSScore& score) {
    if (score.LaidOutPages == 0 || score.PieceCount() == 0) return;
    TMemoryStream midi;
    ExportMidiFile(score, midi);
    midi.Seek(0, SeekOrigin::Begin);
    for (const auto& track : ReadMidiFile(midi).Tracks) {
      std::map<std::pair<int, int>, int64_t> struck;  // channel and key, when it was struck
      for (const TMidiEvent& e : track) {
        if (e.IsMeta() || (e.Command() != 0x90 && e.Command() != 0x80)) continue;
        const std::pair<int, int> key{e.Channel(), e.Data1};
        if (e.Command() == 0x90 && e.Data2 > 0) {
          struck[key] = e.Tick;
        } else if (auto it = struck.find(key); it != struck.end()) {
          EXPECT_LT(it->second, e.Tick) << "channel " << key.first << " key " << key.second
                                        << " struck and let go at tick " << e.Tick << "\n" << Trail();
          struck.erase(it);
          if (HasFailure()) return;
        }
      }
    }
  }

  // ------------------------------------------- marks at a system's edge
  // On a generator of its own, now and then: a mark of the Symbols page (a
  // dynamic, the pedal, a fermata, a trill, an accent, a mordent, an
  // arpeggio or a coda) clicked a few pixels above the first staff or
  // below the last staff of a system, in the space it shares with the
  // system above or below. The mark belongs to the staff it is drawn
  // beside: its staff and bar (a coda's bar) are those of the staff whose
  // lines are nearest where it stands, and of the bar it stands in there.
  void MarkAtASystemsEdgeStep() {
    if (edgeRng_() % 20 != 0) return;
    const auto pick = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(edgeRng_); };
    TFFileEditor* doc = main_->ActiveEditor();
    TQSWindow* view = doc ? doc->QSWindow : nullptr;
    if (!view || main_->IsPlaying() || view->EditedElement || view->Score->LaidOutPages == 0 ||
        view->Score->LayoutOutdated())
      return;
    TQSScore& score = *view->Score;
    // A system with music, of a page shown.
    std::vector<std::pair<int, const TQSCalcSystem*>> systems;
    for (int j = 0; j < score.LaidOutPages && j < view->Geometry().PageCount; ++j)
      if (const TQSCalcPage* page = score.LayoutPages.At(j))
        for (int s = 0; s < page->SystemCount; ++s)
          if (const TQSCalcSystem* system = page->Systems.At(s);
              system && system->MeasureCount > 0 && system->FirstRow <= system->LastRow &&
              system->LastRow < page->StaffRowCount)
            systems.emplace_back(j, system);
    if (systems.empty()) return;
    struct TTool {
      char Key;  // with Shift: the first tool of its cycle
      TFSymbols::TButton Button;
      TQSItemType Kind;
    };
    static constexpr TTool kTools[] = {
        {'F', TFSymbols::bForte, kind::Dynamics},     {'P', TFSymbols::bPiano, kind::Dynamics},
        {'L', TFSymbols::bPedalDown, kind::Pedal},    {'R', TFSymbols::bFermataUp, kind::Fermata},
        {'T', TFSymbols::bTrill, kind::Trill},        {'A', TFSymbols::bAccentTop, kind::Accent},
        {'M', TFSymbols::bMordent, kind::Mordent},    {'I', TFSymbols::bArpeggio, kind::Arpeggio},
        {'K', TFSymbols::bBeginCoda, kind::Coda}};
    const TTool& tool = kTools[pick(int(std::size(kTools)))];
    const auto [pageIndex, system] = systems[size_t(pick(int(systems.size())))];
    const TQSCalcPage& page = *score.LayoutPages.At(pageIndex);
    const TQSCalcMeasure* slot = system->Measures.At(pick(system->MeasureCount));
    if (!slot || slot->Box.Right <= slot->Box.Left) return;
    const bool above = pick(2) == 0;
    const int pixels = 1 + pick(30);
    const TQSCalcStaff& edge = *page.StaffRows.At(above ? system->FirstRow : system->LastRow);
    const int x = slot->Box.Left + (slot->Box.Right - slot->Box.Left) * (1 + pick(8)) / 10;
    const int y = above ? edge.TopLine - pixels * 800 / view->Zoom : edge.BottomLine + pixels * 800 / view->Zoom;
    auto* symbols = dynamic_cast<TFSymbols*>(ShowToolPage("Symbols"));
    if (!symbols) return;
    for (int i = 0; i < 3 && symbols->Regime() == TInputRegime::Quick; ++i) symbols->PageKey('W', 0, 0);
    if (TFSymbols::GroupOf(tool.Button) != TFSymbols::kGroupCount &&
        !symbols->GroupShown(TFSymbols::GroupOf(tool.Button)))
      symbols->ToggleGroup(TFSymbols::GroupOf(tool.Button));
    symbols->PageKey(uint16_t(tool.Key), ssShift, 0);
    if (symbols->DownTool() != tool.Button || symbols->Regime() == TInputRegime::Quick) return;
    // The view shows the place.
    TPoint at = view->Geometry().PageToScreen({x, y}, pageIndex);
    if (at.X < 20 || at.Y < 20 || at.X > view->ClientWidth() - 20 || at.Y > view->ClientHeight() - 40) {
      view->ScrollBoth(view->Geometry().HorzBar.Position + at.X - view->ClientWidth() / 2,
                       view->Geometry().VertBar.Position + at.Y - view->ClientHeight() / 2);
      td::ProcessMessages();
      at = view->Geometry().PageToScreen({x, y}, pageIndex);
    }
    if (at.X < 20 || at.Y < 20 || at.X > view->ClientWidth() - 20 || at.Y > view->ClientHeight() - 40) return;
    Log(std::string("mark ") + TFSymbols::Info(tool.Button).Name + " clicked " + std::to_string(pixels) + " px " +
        (above ? "above" : "below") + " system " + std::to_string(system->Number + 1) + " of page " +
        std::to_string(pageIndex + 1) + ", in measure " + std::to_string(slot->MeasureIndex + 1) + ", at " +
        std::to_string(at.X) + "," + std::to_string(at.Y));
    // What the score holds of the kind, in its parts' measures and in its
    // columns.
    const auto items = [&score, &tool] {
      std::map<const TQSItem*, std::pair<TQSPiece*, int>> found;  // with the part, -1 for a column
      for (int i = 0; i < score.PieceCount(); ++i) {
        TQSPiece* piece = score.GetPiece(i);
        for (TQSPart* part : piece->PartList())
          for (TQSMeasure* m : part->MeasureList())
            for (TQSItem* item : m->Items)
              if (item->ItemType == tool.Kind) found[item] = {piece, part->Index};
        for (TQSColumn* column : piece->ColumnList())
          for (TQSItem* item : column->Items)
            if (item->ItemType == tool.Kind) found[item] = {piece, -1};
      }
      return found;
    };
    // Where the mark goes: beside the staff whose lines are nearest the
    // click, in the bar of that staff's system under the click (the first
    // whose right edge is not left of it: left of the music the first,
    // right of it the last).
    const TQSCalcStaff* beside = test::NearestStaffRow(page, y);
    if (!beside || !beside->System || beside->System->MeasureCount == 0) return;
    // Not within two pixels of the middle between two staves, where a
    // pixel's rounding decides.
    for (int r = 0; r < page.StaffRowCount; ++r)
      if (const TQSCalcStaff* row = page.StaffRows.At(r); row && row != beside && row->Staff &&
          test::StaffDistance(*row, y) - test::StaffDistance(*beside, y) <= 4 * 800 / view->Zoom)
        return;
    const TQSStaff* wantedStaff = beside->Staff;
    const TQSCalcSystem* wantedSystem = beside->System;
    const TQSPiece* wantedPiece = wantedSystem->Piece;
    const TQSCalcMeasure* wantedSlot = wantedSystem->Measures.At(wantedSystem->MeasureCount - 1);
    for (int k = wantedSystem->MeasureCount - 1; k >= 0; --k)
      if (const TQSCalcMeasure* m = wantedSystem->Measures.At(k); m && x <= m->Box.Right) wantedSlot = m;
    if (!wantedSlot) return;
    const int wantedMeasure = wantedSlot->MeasureIndex;
    const int topLine = beside->TopLine, bottomLine = beside->BottomLine;
    // Where that system stood, to know whether the layout moved it after.
    const int systemLine = page.StaffRows.At(wantedSystem->FirstRow)->TopLine;
    const int systemFirst = wantedSystem->Measures.At(0)->MeasureIndex;
    const auto before = items();
    td::Click(*view, at.X, at.Y);
    SettlePlayback();
    if (main_->ActiveEditor() != doc || score.LaidOutPages == 0) return;
    std::vector<std::pair<const TQSItem*, std::pair<TQSPiece*, int>>> added;
    for (const auto& entry : items())
      if (!before.count(entry.first)) added.push_back(entry);
    // A mark of the kind already at the place takes the click's values
    // instead: nothing new to look at.
    if (added.size() != 1) return;
    const TQSItem& mark = *added[0].first;
    TQSPiece& piece = *added[0].second.first;
    const int partIndex = added[0].second.second;
    const int measureIndex =
        partIndex >= 0 ? mark.GetMeasure()->Index : static_cast<const TQSColumn*>(mark.Owner())->Index;
    const TQSStaff* staff =
        partIndex >= 0 ? piece.GetPart(partIndex)->GetStaff(StaffOf(uint8_t(mark.StaffVoice()))) : nullptr;
    const std::string where = "a mark clicked at " + std::to_string(x) + "," + std::to_string(y) + " (" +
                              std::to_string(pixels) + " px " + (above ? "above" : "below") +
                              " a system's edge) is part " + std::to_string(partIndex + 1) + "'s in measure " +
                              std::to_string(measureIndex + 1) + "; the staff nearest the click (lines " +
                              std::to_string(topLine) + "-" + std::to_string(bottomLine) + ") is in measure " +
                              std::to_string(wantedMeasure + 1);
    if (staff) {
      EXPECT_EQ(staff, wantedStaff) << where << ": not the staff nearest the click\n" << Trail();
    }
    EXPECT_EQ(&piece, wantedPiece) << where << ": not the piece clicked\n" << Trail();
    EXPECT_EQ(measureIndex, wantedMeasure) << where << ": not the bar under the click\n" << Trail();
    if (HasFailure()) return;
    // And it is drawn there, beside that staff, unless the layout moved
    // that system or its bars after (a mark of the last bar of the music
    // makes the empty bars before it music, spaced closer), or moves the
    // marks of the score clear of its notes (music of another program: a
    // mark clicked among low notes goes below them).
    if (score.MarksClearOfTheMusic) return;
    const TQSCalcItem* drawn = DrawnElement(score, mark);
    const auto* slotNow = measureIndex < int(piece.Slots.size())
                              ? dynamic_cast<const TQSCalcMeasure*>(piece.Slots[size_t(measureIndex)])
                              : nullptr;
    if (!drawn || !slotNow || slotNow->System != wantedSystem || wantedSystem->PageRecord != &page ||
        wantedSystem->MeasureCount == 0 || wantedSystem->Measures.At(0)->MeasureIndex != systemFirst ||
        std::abs(page.StaffRows.At(wantedSystem->FirstRow)->TopLine - systemLine) > 2 * 800 / view->Zoom)
      return;
    const int standing = test::StandingHeight(mark.ItemType, drawn->Box);
    const TQSCalcStaff* nearest = test::NearestStaffRow(page, standing);
    ASSERT_NE(nearest, nullptr) << Trail();
    const std::string drawnAt = where + "; drawn at " + std::to_string(drawn->Box.Left) + "," +
                                std::to_string(drawn->Box.Top) + "-" + std::to_string(drawn->Box.Right) + "," +
                                std::to_string(drawn->Box.Bottom) + ", the staff nearest there " +
                                std::to_string(nearest->TopLine) + "-" + std::to_string(nearest->BottomLine);
    EXPECT_EQ(nearest->System, wantedSystem) << drawnAt << ": drawn beside another system\n" << Trail();
    if (staff) {
      EXPECT_EQ(nearest->Staff, staff) << drawnAt << ": drawn beside another staff\n" << Trail();
    }
  }
  // -------------------------------------------------- repeats and jumps
  // On a generator of its own, now and then: a piece of whole notes, one
  // pitch a bar, which the walk writes as a MusicXML file and opens, gets
  // start and end repeats, double bars, first, second (and third) endings,
  // a segno, a Fine or a "To Coda" with its coda, and a D.C. or D.S., at
  // random bars: placed with the Symbols page's tools (an ending's number
  // and bars as its dialog is answered), or now and then written into the
  // file itself. Right after, the MIDI export sounds the bars in the order
  // a musician reads them off the page (BarsAsRead).
  struct TRepeatMark {
    TFSymbols::TButton Tool;
    int Bar;           // from 0
    int Number = 0;    // an ending's
    int Span = 1;      // an ending's bars
    bool Fine = false; // a coda sign that stands alone
  };
  void RepeatsStep() {
    if (repeatsRng_() % 25 != 0) return;
    // The undo check's stretch first follows an undo the step before may
    // have taken: this step's comes after it.
    Follow();
    const bool inFile = repeatsRng_() % 3 == 0;
    int bars = 0;
    const std::vector<TRepeatMark> plan = RepeatPlan(bars, inFile);
    std::string said;
    for (const TRepeatMark& m : plan)
      said += " " + std::string(RepeatToolName(m)) + (m.Number ? std::to_string(m.Number) + "x" + std::to_string(m.Span) : "") +
              "@" + std::to_string(m.Bar + 1);
    // The marks are placed with playback stopped, as a musician places them.
    if (main_->IsPlaying()) RunOne("AStop");
    const std::string file = dir_ + std::to_string(step_) + "_repeats.xml";
    Log("repeats: " + std::to_string(bars) + " bars, " + (inFile ? "written in the file:" : "placed:") + said);
    {
      std::ofstream out(file);
      out << RepeatsFile(bars, inFile ? plan : std::vector<TRepeatMark>{});
    }
    TFFileEditor* doc = main_->OpenDocument(file, false);
    ASSERT_NE(doc, nullptr) << Trail();
    SettlePlayback();
    if (!inFile) PlaceRepeatMarks(*doc, plan);
    if (main_->ActiveEditor() == doc) CheckBarsHeard(doc->Score(), inFile ? "the file opened" : "the marks placed");
  }
  static const char* RepeatToolName(const TRepeatMark& m) {
    switch (m.Tool) {
      case TFSymbols::bBeginRepeat: return "|:";
      case TFSymbols::bEndRepeat: return ":|";
      case TFSymbols::bEndPartion: return "||";
      case TFSymbols::bPartComposition: return "ending ";
      case TFSymbols::bSegno: return "segno";
      case TFSymbols::bBeginCoda: return m.Fine ? "Fine" : "coda sign";
      case TFSymbols::bDaCapo: return "D.C.";
      case TFSymbols::bDalSegno: return "D.S.";
      default: return "?";
    }
  }
  // Sections of one to three bars, each plain, repeated (with or without a
  // start repeat), repeated with two or three endings, or closed by a
  // double bar; then now and then a D.C. or a D.S. (from a segno at or
  // before it), going back to a Fine or to a "To Coda" and its coda after
  // it (now and then a Fine after the D.C., or a bar between it and the
  // coda). bars: the piece's bars; inFile: endings of two bars too.
  std::vector<TRepeatMark> RepeatPlan(int& bars, bool inFile) {
    const auto pick = [&](int n) { return n <= 1 ? 0 : int(repeatsRng_() % uint32_t(n)); };
    std::vector<TRepeatMark> plan;
    int b = 0;
    for (int sections = 1 + pick(3); sections > 0; --sections) {
      const int length = 1 + pick(3), last = b + length - 1;
      switch (pick(4)) {
        case 0: break;
        case 1:
          if (pick(3) != 0) plan.push_back({TFSymbols::bBeginRepeat, b});
          plan.push_back({TFSymbols::bEndRepeat, last});
          break;
        case 2: {
          if (pick(3) != 0) plan.push_back({TFSymbols::bBeginRepeat, b});
          const int endings = pick(4) == 0 ? 3 : 2;
          int e = last + 1;
          for (int k = 1; k <= endings; ++k) {
            // The dialog offers endings of one bar.
            const int span = inFile && pick(4) == 0 ? 2 : 1;
            plan.push_back({TFSymbols::bPartComposition, e, k, span});
            if (k < endings) plan.push_back({TFSymbols::bEndRepeat, e + span - 1});
            e += span;
          }
          b = e;
          continue;
        }
        default: plan.push_back({TFSymbols::bEndPartion, last}); break;
      }
      b = last + 1;
    }
    bars = b;
    if (const int jump = pick(3)) {
      const int at = pick(2) == 0 ? b - 1 : b;
      bars = std::max(bars, at + 1);
      plan.push_back({jump == 1 ? TFSymbols::bDaCapo : TFSymbols::bDalSegno, at});
      int from = 0;
      if (jump == 2) {
        from = pick(at + 1);
        plan.push_back({TFSymbols::bSegno, from});
      }
      if (at > from) {
        switch (pick(3)) {
          case 1: {
            const int fine = pick(5) == 0 ? at + 2 : from + 1 + pick(at - from);
            plan.push_back({TFSymbols::bBeginCoda, fine, 0, 1, true});
            bars = std::max(bars, fine + 1);
            break;
          }
          case 2: {
            const int coda = at + 1 + pick(2);
            plan.push_back({TFSymbols::bBeginCoda, from + 1 + pick(at - from)});
            plan.push_back({TFSymbols::bBeginCoda, coda});
            bars = std::max(bars, coda + 1 + pick(2));
            break;
          }
          default: break;
        }
      }
    }
    bars = std::max(bars + pick(2), 2);
    return plan;
  }
  // A MusicXML file of whole notes in 4/4, bar b at the b-th white key up
  // from the C below middle C, with the marks written as another program
  // writes them: repeats and endings on barlines, the Fine and "To Coda"
  // after the last note of the bar before their place, the segno and the
  // coda before a bar's note, a D.C. or D.S. after its bar's note.
  static std::string RepeatsFile(int bars, const std::vector<TRepeatMark>& plan) {
    const auto at = [&](TFSymbols::TButton tool, int bar) -> const TRepeatMark* {
      for (const TRepeatMark& m : plan)
        if (m.Tool == tool && m.Bar == bar) return &m;
      return nullptr;
    };
    const auto endingEndsAt = [&](int bar) -> const TRepeatMark* {
      for (const TRepeatMark& m : plan)
        if (m.Tool == TFSymbols::bPartComposition && m.Bar + m.Span - 1 == bar) return &m;
      return nullptr;
    };
    // Coda signs in bar order: the first of a pair is left for the second.
    std::vector<const TRepeatMark*> codas;
    for (const TRepeatMark& m : plan)
      if (m.Tool == TFSymbols::bBeginCoda) codas.push_back(&m);
    std::sort(codas.begin(), codas.end(), [](auto* a, auto* b) { return a->Bar < b->Bar; });
    const auto leftAfter = [&](int bar) -> std::string {
      for (size_t i = 0; i < codas.size(); ++i)
        if (codas[i]->Bar == bar + 1 && i % 2 == 0)
          return i + 1 < codas.size() ? "<words>To Coda</words></direction-type><sound tocoda=\"coda\"/>"
                                      : "<words>Fine</words></direction-type><sound fine=\"yes\"/>";
      return "";
    };
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">\n"
        "<part-list><score-part id=\"P1\"><part-name>Melody</part-name></score-part></part-list>\n<part id=\"P1\">\n";
    for (int b = 0; b < bars; ++b) {
      x += "<measure number=\"" + std::to_string(b + 1) + "\">\n";
      if (b == 0)
        x += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
             "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>\n";
      const TRepeatMark* ending = at(TFSymbols::bPartComposition, b);
      if (at(TFSymbols::bBeginRepeat, b) || ending) {
        x += "<barline location=\"left\">";
        if (at(TFSymbols::bBeginRepeat, b)) x += "<bar-style>heavy-light</bar-style>";
        if (ending) x += "<ending number=\"" + std::to_string(ending->Number) + "\" type=\"start\"/>";
        if (at(TFSymbols::bBeginRepeat, b)) x += "<repeat direction=\"forward\"/>";
        x += "</barline>\n";
      }
      if (at(TFSymbols::bSegno, b))
        x += "<direction placement=\"above\"><direction-type><segno/></direction-type><sound segno=\"segno\"/></direction>\n";
      for (size_t i = 1; i < codas.size(); i += 2)
        if (codas[i]->Bar == b)
          x += "<direction placement=\"above\"><direction-type><coda/></direction-type><sound coda=\"coda\"/></direction>\n";
      x += "<note><pitch><step>" + std::string(1, "CDEFGAB"[b % 7]) + "</step><octave>" + std::to_string(3 + b / 7) +
           "</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>\n";
      if (const std::string words = leftAfter(b); !words.empty())
        x += "<direction placement=\"above\"><direction-type>" + words + "</direction>\n";
      if (at(TFSymbols::bDaCapo, b))
        x += "<direction placement=\"above\"><direction-type><words>D.C.</words></direction-type><sound dacapo=\"yes\"/></direction>\n";
      if (at(TFSymbols::bDalSegno, b))
        x += "<direction placement=\"above\"><direction-type><words>D.S.</words></direction-type><sound dalsegno=\"segno\"/></direction>\n";
      const TRepeatMark* ends = endingEndsAt(b);
      const bool close = at(TFSymbols::bEndRepeat, b), doubleBar = at(TFSymbols::bEndPartion, b);
      if (close || ends || doubleBar) {
        x += "<barline location=\"right\">";
        if (close || doubleBar) x += close ? "<bar-style>light-heavy</bar-style>" : "<bar-style>light-light</bar-style>";
        if (ends) x += "<ending number=\"" + std::to_string(ends->Number) + "\" type=\"" + (close ? "stop" : "discontinue") + "\"/>";
        if (close) x += "<repeat direction=\"backward\"/>";
        x += "</barline>\n";
      }
      x += "</measure>\n";
    }
    return x + "</part>\n</score-partwise>\n";
  }
  // Each mark with its tool, clicked on the note of its bar: endings from
  // the left (the dialog offers the next number after an ending just
  // before), the others in the plan's order.
  void PlaceRepeatMarks(TFFileEditor& doc, std::vector<TRepeatMark> plan) {
    TQSWindow* view = doc.QSWindow;
    std::stable_sort(plan.begin(), plan.end(), [](const TRepeatMark& a, const TRepeatMark& b) {
      const bool ea = a.Tool == TFSymbols::bPartComposition, eb = b.Tool == TFSymbols::bPartComposition;
      return ea != eb ? ea : ea && a.Bar < b.Bar;
    });
    for (const TRepeatMark& m : plan) {
      if (main_->IsPlaying()) RunOne("AStop");
      if (main_->ActiveEditor() != &doc || main_->IsPlaying() || view->Score->LaidOutPages == 0) {
        Log(std::string("  no more marks placed: ") +
            (main_->ActiveEditor() != &doc ? "another score is active" : main_->IsPlaying() ? "it plays" : "no pages"));
        return;
      }
      auto* symbols = dynamic_cast<TFSymbols*>(ShowToolPage("Symbols"));
      const TQSMeasure* measure = view->Score->GetPiece(0)->GetPart(0)->GetMeasure(m.Bar);
      const TQSItem* note = nullptr;
      if (measure)
        for (const TQSItem* item : measure->Items)
          if (item->ItemType == kind::Note) note = item;
      if (!symbols || !note) return;
      TPoint at = BringIntoView(*view, *note);
      if (at.X < 0) {
        Log(std::string("  ") + RepeatToolName(m) + " not placed: bar " + std::to_string(m.Bar + 1) + " out of view");
        continue;
      }
      // A barline's mark is clicked on its staff, above the bar's note:
      // the low notes of the piece hang far below it, nearer the next
      // system than their own.
      if (const int middle = StaffMiddleOnScreen(*view, m.Bar); middle >= 0) at.Y = middle;
      Log(std::string("  ") + RepeatToolName(m) + " clicked at bar " + std::to_string(m.Bar + 1) + ", " +
          std::to_string(at.X) + "," + std::to_string(at.Y));
      if (symbols->DownTool() != m.Tool) td::Click(*symbols->Button(m.Tool), 8, 8);
      view->SetFocus();
      td::Click(*view, at.X, at.Y);
      SettlePlayback();
      for (const std::string& a : answers_) Log("    answered " + a);
      answers_.clear();
    }
  }
  // Where the middle line of the staff that shows bar b of the first piece
  // stands in the view, -1 when no page shown lays it out.
  static int StaffMiddleOnScreen(TQSWindow& view, int b) {
    const TQSScore& score = *view.Score;
    for (int j = 0; j < score.LaidOutPages && j < view.Geometry().PageCount; ++j)
      if (const TQSCalcPage* page = score.LayoutPages.At(j))
        for (int s = 0; s < page->SystemCount; ++s) {
          const TQSCalcSystem* system = page->Systems.At(s);
          if (!system || system->Piece != score.GetPiece(0) || b < system->FirstMeasure ||
              b >= system->FirstMeasure + system->MeasureCount)
            continue;
          const TQSCalcStaff* row = page->StaffRows.At(system->FirstRow);
          if (!row) return -1;
          return view.Geometry().PageToScreen({system->Left, (row->TopLine + row->BottomLine) / 2}, j).Y;
        }
    return -1;
  }
  // The bars (from 0) of the first piece in the order a musician plays
  // them, read off the marks its page shows:
  //  - an end repeat is taken once, back to the start repeat before it,
  //    else to where its music begins: after the nearest end repeat,
  //    section barline (a double or final bar) or last ending of a row of
  //    endings before it, else the start; an end repeat that closes a
  //    second ending goes back where the first one did;
  //  - the n-th time through the music from there, ending n is played and
  //    the other endings passed over;
  //  - a D.C. goes back to the start, a D.S. to its segno, once; then no
  //    repeat is taken again, of each row of endings the last is played,
  //    and the music ends where the Fine stands, or goes on from where the
  //    "To Coda" stands at the coda (coda signs pair in bar order, a sign
  //    left alone is the Fine).
  // Empty when a mark stands where none of these reads it (inside a bar).
  static std::vector<int> BarsAsRead(const TQSPiece& piece, int bars) {
    struct TBar {
      bool Opens = false, Closes = false, SectionAfter = false, Segno = false;
      int Ending = 0, Jump = 0;  // the ending's number; kind::DaCapo or kind::DalSegno
    };
    std::vector<TBar> bar(size_t(bars) + 1);
    std::vector<int> codaPlaces;  // a coda sign stands before the bar it names
    for (int b = 0; b < bars && b < piece.ColumnCount(); ++b) {
      const TQSColumn* column = piece.GetColumn(b);
      const TQSMeasure* m = piece.GetPart(0)->GetMeasure(b);
      if (!column) continue;
      const int length = m ? m->MeasureLength() : 512;
      for (const TQSItem* item : column->Items) {
        const int k = item->ItemType, tick = item->TimePosition();
        const bool start = tick == 0, end = tick >= length;
        if (k == kind::Volta) {
          const auto* volta = static_cast<const TQSMark*>(item);
          for (int s = 0; s < std::max<int>(1, volta->Fields.Value) && b + s < bars; ++s)
            bar[size_t(b + s)].Ending = volta->Fields.Kind;
          continue;
        }
        if (k == kind::Coda) {
          if (!start && !end) return {};
          codaPlaces.push_back(start ? b : b + 1);
          continue;
        }
        if (k == kind::Segno) bar[size_t(b)].Segno = true;
        if (k == kind::DaCapo || k == kind::DalSegno) bar[size_t(b)].Jump = k;
        if (k < kind::RepeatOpen || k > kind::CompositionBegin) continue;
        if (start && (k == kind::RepeatOpen || k == kind::CompositionBegin)) bar[size_t(b)].Opens = true;
        else if (end && k == kind::RepeatClose) bar[size_t(b)].Closes = true;
        else if (end && (k == kind::SectionEnd || k == kind::CompositionEnd)) bar[size_t(b)].SectionAfter = true;
        else return {};
      }
    }
    std::sort(codaPlaces.begin(), codaPlaces.end());
    std::vector<std::pair<int, int>> toCoda;  // from where the "To Coda" stands to the coda
    int fine = bars;
    for (size_t i = 0; i < codaPlaces.size(); i += 2) {
      if (i + 1 < codaPlaces.size()) toCoda.emplace_back(codaPlaces[i], codaPlaces[i + 1]);
      else fine = codaPlaces[i];
    }
    // The bars of an ending that leads to an end repeat in bar b, back to
    // the first ending, and where the music that end repeat closes begins.
    const auto musicStart = [&](int b) {
      int first = b;
      if (bar[size_t(b)].Ending)
        while (first > 0 && bar[size_t(first - 1)].Ending && bar[size_t(first - 1)].Ending <= bar[size_t(first)].Ending)
          --first;
      for (int x = b; x >= 0; --x) {
        const bool inEndings = bar[size_t(b)].Ending && x >= first;
        if (x < b && !inEndings) {
          if (bar[size_t(x)].Closes || bar[size_t(x)].SectionAfter) return x + 1;
          const int ending = bar[size_t(x)].Ending, next = bar[size_t(x + 1)].Ending;
          if (ending && (next == 0 || next < ending)) return x + 1;
        }
        if (bar[size_t(x)].Opens) return x;
      }
      return 0;
    };
    const auto endingEnd = [&](int b) {
      while (b + 1 < bars && bar[size_t(b + 1)].Ending == bar[size_t(b)].Ending) ++b;
      return b;
    };
    std::vector<int> heard;
    std::set<int> taken;
    std::map<int, int> times;  // times through the music from a start
    bool back = false;         // a D.C. or D.S. was taken
    for (int b = 0, guard = 0; b < bars && guard < 100000; ++guard) {
      if (back) {
        if (b >= fine) break;
        const auto leaves = std::find_if(toCoda.begin(), toCoda.end(), [b](auto& p) { return b >= p.first && b < p.second; });
        if (leaves != toCoda.end()) {
          b = leaves->second;
          continue;
        }
      }
      if (const int ending = bar[size_t(b)].Ending) {
        const int after = endingEnd(b) + 1;
        const bool plays = back ? after >= bars || bar[size_t(after)].Ending <= ending
                                : times.emplace(musicStart(b), 1).first->second == ending;
        if (!plays) {
          b = after;
          continue;
        }
      }
      heard.push_back(b);
      if (bar[size_t(b)].Closes && !back && taken.insert(b).second) {
        const int start = musicStart(b);
        ++times.emplace(start, 1).first->second;
        b = start;
      } else if (bar[size_t(b)].Jump && !back) {
        back = true;
        int segno = b;
        while (segno > 0 && !bar[size_t(segno)].Segno) --segno;
        b = bar[size_t(b)].Jump == kind::DaCapo ? 0 : segno;
      } else {
        ++b;
      }
    }
    return heard;
  }
  // The bars the MIDI export sounds, one whole note a bar, read by the key
  // struck at each bar's start, against those a musician plays.
  void CheckBarsHeard(TQSScore& score, const std::string& after) {
    if (score.LaidOutPages == 0 || score.PieceCount() != 1 || ShownPart(score) >= 0) return;
    const TQSPiece& piece = *score.GetPiece(0);
    const TQSPart& part = *piece.GetPart(0);
    std::map<int, int> barOfKey;
    for (int b = 0; b < part.MeasureCount(); ++b)
      for (const TQSItem* item : part.GetMeasure(b)->Items)
        if (item->ItemType == kind::Note) barOfKey[static_cast<const TQSNote*>(item)->SoundingKey] = b;
    const std::vector<int> read = BarsAsRead(piece, part.MeasureCount());
    if (read.empty()) {
      Log("  " + after + ": a mark inside a bar, which the walk does not read");
      return;
    }
    // Each key held a bar, struck where the bar before ends.
    std::vector<int> heard;
    for (const test::TStruck& struck : test::StruckKeys(score)) {
      const auto b = barOfKey.find(struck.Key);
      const bool inPlace = struck.Start == int64_t(heard.size()) * struck.Length && b != barOfKey.end();
      heard.push_back(inPlace ? b->second : -1);
    }
    const auto bars = [](const std::vector<int>& order) {
      std::string s;
      for (int b : order) s += " " + std::to_string(b + 1);
      return s;
    };
    Log("  " + after + ", bars heard:" + bars(heard));
    EXPECT_EQ(heard, read) << after << ": the MIDI export sounds bars" << bars(heard) << ", a musician plays"
                           << bars(read) << "\n" << Trail();
  }

  // ----------------------------------------------------------------- walk
  // A copy of a sample score of one or two parts: a walked Save writes
  // into it.
  void OpenSample() {
    const char* samples[] = {"duet.xml", "phrase.xml", "entry.xml"};
    const std::string sample = samples[Pick(3)];
    const std::string copy = dir_ + std::to_string(step_) + "_" + sample;
    Log("open " + sample);
    std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/" + sample, copy);
    ASSERT_NE(main_->OpenDocument(copy, false), nullptr);
  }
  void Walk(uint32_t seed, int steps, int checkEvery) {
    seed_ = seed;
    rng_.seed(seed);
    answerRng_.seed(seed * 7919u + 1);
    // Each of the walk's own generators draws a stream of its own.
    browseRng_.seed(seed * 7927u + 11);
    textRng_.seed(seed * 104729u + 3);
    againRng_.seed(seed * 1299709u + 5);
    outsideRng_.seed(seed * 15485863u + 7);
    soundRng_.seed(seed * 32452843u + 9);
    languageRng_.seed(seed * 49979687u + 13);
    chooseRng_.seed(seed * 67867967u + 15);
    tieRng_.seed(seed * 67867967u + 17);
    autoSaveRng_.seed(seed * 86028121u + 19);
    partViewRng_.seed(seed * 104395301u + 23);
    pedalRng_.seed(seed * 122949823u + 29);
    octaveRng_.seed(seed * 141650939u + 31);
    textsRng_.seed(seed * 179424673u + 31);
    keptRng_.seed(seed * 198491317u + 37);
    playRecordRng_.seed(seed * 198491317u + 37);
    textShapesRng_.seed(seed * 217645177u + 41);
    edgeRng_.seed(seed * 217645199u + 41);
    repeatsRng_.seed(seed * 236887691u + 43);
    const int every = std::max(1, checkEvery);
    step_ = 0;
    OpenSample();
    AnswerModals();
    Follow();
    for (step_ = 1; step_ <= steps; ++step_) {
      UseWalkClock();
      Step();
      SettlePlayback();
      OpenFileDialog();
      OutsideCopy();
      TieStep();
      PartViewStep();
      PedalStep();
      OctaveLineStep();
      KeptSoundingStep();
      MarkAtASystemsEdgeStep();
      if (HasFatalFailure()) return;
      PlayAndRecordStep();
      RepeatsStep();
      if (HasFatalFailure()) return;
      td::ProcessMessages();
      // Now and then the score open is read again from its file, on a
      // generator of its own: the walk's other picks stay as they were.
      if (againRng_() % 40 == 0) {
        ReadAgain();
        td::ProcessMessages();
      }
      NamesAcrossALanguageSwitch();
      if (HasFailure()) return;
      AutoSaveOfLettersTheFileLacks();
      if (HasFailure()) return;
      TextsOfOtherWriters();
      if (HasFailure()) return;
      CheckLayoutIsCurrent();
      if (HasFailure()) return;
      for (const std::string& a : answers_) Log("  answered " + a);
      answers_.clear();
      if (main_->IsPlaying() && Pick(3) == 0) RunOne("AStop");
      Follow();
      if (step_ % every == 0) {
        Check();
        if (HasFatalFailure() || HasFailure()) return;
      }
    }
  }

  std::shared_ptr<bool> answering_ = std::make_shared<bool>(true);
  std::mt19937 rng_, answerRng_;
  // The file dialogs' own: which to open and how to list the folder.
  std::mt19937 browseRng_;
  // The emptying of texts' own.
  std::mt19937 textRng_;
  // Reading the score again from its file.
  std::mt19937 againRng_;
  // Copies by another running program.
  std::mt19937 outsideRng_;
  // The marks that are heard: a file of them opened, written, erased.
  std::mt19937 soundRng_;
  // Names given in Russian, saved in another language.
  std::mt19937 languageRng_;
  // Places chosen while the score plays.
  std::mt19937 chooseRng_;
  // Ties drawn with the slur tool.
  std::mt19937 tieRng_;
  // Names no code page holds, met by the auto-save; how far its clock is on.
  std::mt19937 autoSaveRng_;
  TAppClock::duration autoSaveClock_{};
  // A score saved in part view and opened again.
  std::mt19937 partViewRng_;
  // A file of pedal changes opened.
  std::mt19937 pedalRng_;
  // Octave lines opened or written where systems end.
  std::mt19937 octaveRng_;
  // Texts as other programs write them, and the ways they come in.
  std::mt19937 textsRng_;
  // Which of the single-byte MusicXML files comes in, apart, so that the
  // other picks stay as they were.
  std::mt19937 textShapesRng_;
  // Accidentals written, and the commands on notes of their bars.
  std::mt19937 keptRng_;
  // Two scores, one playing and one recording, stopped and closed.
  std::mt19937 playRecordRng_;
  // Marks clicked at the edges of systems.
  std::mt19937 edgeRng_;
  // Repeats, endings and jumps placed or opened, and the bars heard.
  std::mt19937 repeatsRng_;
  // The notes another program puts on the clipboard, and their sound.
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> outsideBlock_;
  uint32_t seed_ = 0;
  int step_ = 0;
  std::vector<std::string> steps_, answers_;
  // The windows whose answers are under way, outermost first.
  std::vector<TCustomForm*> answeringNow_;
  TStretch stretch_;
  // Playback stays where it is: the walk never waits for time.
  TQSVirtualClock clock_{false};
};

// Seeds whose walks over every command pass today. Other seeds may still
// find faults; a long run with QS_WALK_SEED shows them.
const TWalkSeed kSeeds[] = {
    {2}, {8}, {9}, {12}, {14},
    // Undoes an edit of the first measure of a page that brought a clef,
    // and lays out again from that page.
    {12006},
    // Turns to the next page and deletes the measure the cursor stayed on,
    // on the page before.
    {18013},
    // Double-clicks a new score's empty title, whose caret must not write a
    // line into it.
    {18068},
    // Erases a selected clef and double-clicks where it was.
    {18099},
    // Plays to the end and adds a page to a score with a page number.
    {29194},
    // Undoes Add staff beside a part's name placed within its staves, which
    // a staff that comes or goes centres again; each check after one step.
    {61099, 20}, {61106, 97, 1},
    // Undo over Add staff, structural commands and the clipboard, back over
    // a few steps.
    {61046, 55}, {61130, 110}, {61157, 140}, {28251, 150}, {28682, 295},
    // Redo over Measure properties that only made the measures up to the
    // cursor, Add part and Add staff.
    {46553, 180},
    // A click that changes the score, and the undo step it makes.
    {53588, 145},
    // A note entered, then a text clicked into and left empty on the Design
    // page when the checks come: undo and redo give the score back without
    // the empty text.
    {600961, 170, 2},
    // Redo over structural commands.
    {28406, 95},
    // The MIDI export plays every key as written, through the part's
    // transposition.
    {28505, 270}, {28679, 285},
    // The MusicXML round trip of every piece keeps its notes.
    {28536, 155},
    // Delete part in the main view while the second view stands in a
    // measure the shorter piece no longer lays out.
    {920326, 300},
    // The title double-clicked, emptied key by key and left by Esc: undo
    // gives it back whole.
    {101, 10},
    // Notes entered by the Piano page's keys past the last measure: undo
    // takes the measures made for them back with them.
    {106005, 25}, {106001, 160},
    // A burst of undo after pastes over a new part and piece: the pages
    // laid out again from the first one it touched are those a layout of
    // the whole score makes.
    {950785, 281},
    // Two texts emptied, one left by a click and one by Esc, whose editing's
    // steps fold into one as each ends: undo back over the stretch gives its
    // first score again.
    {950335, 10},
    // A walk that ran out of time under the sanitizers: every command of
    // 200 steps with memory and undefined behaviour checked.
    {184072, 200},
    // Undo back over a sounding mark and notes entered past the last
    // measure, whose velocities the mark gave.
    {980077, 300},
    // An inscription left empty, the Russian interface, a save and a reopen:
    // the score changes only by steps undo knows.
    {990170, 10}, {980312, 300},
    // Undo over the Piano page's keys and the slur tool.
    {1600002, 300},
    // Redo of one step after a stretch of edits, texts and undo.
    {990413, 300},
    // Deletes a selection holding a clef change and notes of its measure.
    {2100039, 300},
    // The MusicXML round trip of a tied note beside the same key struck in
    // another voice where the tie ends.
    {3200052, 300},
    // The MusicXML round trip of notes inside a tuplet's span that keep
    // their own lengths.
    {3200034, 300},
    // A curve between two tremolo notes of one key, saved and opened again.
    {3200015, 300},
    // A piece's properties changed while a text is edited that is then left
    // empty: undo back over the stretch takes the piece's change back too.
    {980612, 300}, {1600131, 300},
    // A staff added in part view after a save and a reopen, on a page with
    // a rehearsal mark after a time signature's bold digits and a text the
    // pass measures for the first time: the page shown is the page a
    // layout of the whole score makes.
    {2000124, 300},
    // Opens a file whose octave lines end where its systems end, writes a
    // line at the last note of a system, and ties a note under a line to
    // the note of its written pitch that begins the next system: the MIDI
    // export sounds the next system's notes as written, and the MusicXML
    // export ties what plays tied.
    {5100002, 300},
    // Texts of other writers opened first of all from a MIDI file (zero
    // bytes, encoded surrogates, an overlong form, tabs), then MusicXML
    // files mislabelled or damaged, score files with tabs and pastes with a
    // tab and a soft hyphen: the score holds UTF-8, and a save and reopen
    // and both exports keep the texts in UTF-8.
    {5200022, 300},
    // A curve between two notes of one pitch under an octave line that ends
    // after the first: struck anew, as the MusicXML export writes it; after
    // a save in part view and keys while playing, and (the second) in every
    // part of a score saved in part view.
    {4000056, 220}, {4000322, 273},
    // The same with an octave line down, in a chord, in a second voice
    // beside tied chords, and saved in part view: the play order strikes
    // the second note anew, as the export writes it.
    {3400065, 80}, {6000010, 79}, {5500010, 100}, {4000334, 208},
    // Notes pasted under tremolo marks, and a tremolo pasted at a chord:
    // they play the tremolo, as the MusicXML export writes them.
    {4000201, 215}, {4100012, 300},
    // A note tied into a note its measure lists before it: the MusicXML
    // export writes both, tied, and the round trip keeps them apart.
    {4100004, 290},
    // A sign given to a note that a note of its step follows in its bar,
    // then Ctrl+Down (the second: Ctrl+X) on a note of that bar: the notes
    // the command did not touch sound as before.
    {8300005, 20}, {8300002, 40},
    // A place chosen while the score plays, in part view with the second
    // view active: the view clicked lays out its own piece as it becomes
    // active, and the note clicked is one it shows, not one the layout
    // left out whose head names an old layout.
    {4000131, 300},
    // Octave lines stacked five deep over high notes, which then sound above
    // the octaves MusicXML counts: the round trip writes them where they
    // stand and sounds them as the score does.
    {7000408, 300},
    // One score plays while a second, opened meanwhile, records; the
    // recording score is closed, which stops both: the window no longer
    // plays either.
    {7000054, 300},
    // Pieces deleted and their deletion undone, then notes tied in the last
    // piece in part view: the piece before ends at the foot of a page of the
    // whole score, and the copy the MusicXML export lays out whole lays the
    // last piece out on the next page and writes its ties.
    {7000031, 300},
    // MusicXML: an eighth first in a quarter triplet, the triplet's value its normal-type.
    {8500060, 300},
    // Rests filled before a quarter triplet off the grid end at its start (MusicXML round trip).
    {8500000, 300},
    // Redo of Delete staff after Add staff moves the marks below as the delete did.
    {9000049, 30},
    // Keys while playing in part view beside a voice editor, after a tree row: a piece entered lays out and fills it.
    {8200009, 300},
    // A fermata clicked a little below the second system, nearer its last
    // staff than the third system's first: it is that staff's, in the bar
    // it is drawn in.
    {8400005, 62},
};

TEST_P(RandomWalk, EveryCommandKeepsTheScoreWhole) {
  const int fixed = EnvInt("QS_WALK_SEED", -1);
  if (fixed >= 0 && GetParam().Seed != kSeeds[0].Seed) GTEST_SKIP() << "one seed asked for";
  if (fixed >= 0)
    Walk(uint32_t(fixed), EnvInt("QS_WALK_STEPS", 250), EnvInt("QS_WALK_CHECK_EVERY", 5));
  else
    Walk(uint32_t(GetParam().Seed), GetParam().Steps, GetParam().CheckEvery);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalk, ::testing::ValuesIn(kSeeds));

}  // namespace
