// Copy and paste of notes in the main window, by the band, clicks and keys
// a musician uses, read back from the score, the MIDI export and the
// MusicXML export: the clip lands on the cursor's staff and voice, keeps
// its tuplets, and leaves the part's name and the clef and key that only
// restate what is in force behind. A passage selected by a band keeps its
// notes selected through transpositions in steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/printcontents.h"
#include "base/stream.h"
#include "dialogs/newscore.h"
#include "editing/move.h"
#include "editing/transpose.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "interchange/musicxml.h"
#include "interchange/musicxml_tags.h"
#include "layout/signplace.h"
#include "palettes/modify.h"
#include "palettes/modifypopups.h"
#include "score/partrows.h"
#include "../common/hollow_notes.h"
#include "export_readback.h"
#include "main_window_fixture.h"
#include "platform/actions.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/clefs.h"
#include "score/keysignature.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/transport.h"
#include "uikit/charbutton.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/menuitem.h"
#include "uikit/settings.h"
#include "view/notesclipboard.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// A note as the score holds it: measure, tick, staff/voice, pitch, real
// and written length, chord member.
using TNoteRow = std::tuple<int, int, int, int, int, int, bool>;

using test::TStruck;

// Pitch bytes.
constexpr int kC5 = 0x60, kD5 = 0x61, kE5 = 0x62, kF5 = 0x63, kG4 = 0x54, kG2 = 0x34, kA2 = 0x35, kB2 = 0x36,
              kC3 = 0x40;

class NotesPaste : public test::TMainWindowTest {
 protected:
  // Wide enough to show a system whole.
  void SetUp() override { StartMainWindow("qs_notespaste", 1600, 1000); }

  // Opens a score file in a tab of its own, shown, the view taking keys
  // and nothing selected.
  TFFileEditor* Open(const std::string& file) {
    doc_ = main_->OpenDocument(file, false);
    if (!doc_) return nullptr;
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
    td::PressKey(*view_, VK_ESCAPE);
    return doc_;
  }
  // A score made as the new-score wizard makes it, with notes, saved in
  // the test's folder and opened.
  // Marks given as (measure, tick, staff/voice, kind, variant, vertical offset).
  using TMarkRow = std::tuple<int, int, int, TQSItemType, int, int>;
  TFFileEditor* OpenNew(const TScoreSetup& setup, int measures, int part,
                        const std::vector<std::tuple<int, int, int, int, int>>& notes,
                        const std::vector<TMarkRow>& marks = {}) {
    TQSScore score;
    BuildSetupScore(score, setup, measures);
    FinishScore(score);
    TQSPart* p = score.GetPiece(0)->GetPart(part);
    for (const auto& [m, tick, sv, pitch, length] : notes) {
      auto* note = static_cast<TQSNote*>(CreateItemByKind(kind::Note, p->GetMeasure(m)));
      note->Fields.Time = static_cast<uint16_t>(tick);
      note->Fields.StaffVoice = static_cast<uint8_t>(sv);
      note->Fields.Pitch = static_cast<uint8_t>(pitch);
      note->Fields.Length = note->Fields.RealLength = static_cast<uint16_t>(length);
    }
    for (const auto& [m, tick, sv, k, variant, y] : marks) {
      auto* mark = static_cast<TQSMark*>(CreateItemByKind(k, p->GetMeasure(m)));
      mark->Fields.Time = static_cast<uint16_t>(tick);
      mark->Fields.StaffVoice = static_cast<uint8_t>(sv);
      mark->Fields.Kind = static_cast<uint8_t>(variant);
      mark->Fields.OffsetY = static_cast<int16_t>(y);
    }
    for (int m = 0; m < p->MeasureCount(); ++m) p->GetMeasure(m)->SortItems();
    const std::string file = dir_ + "new.sfd";
    score.SaveToFile(file);
    return Open(file);
  }

  // A flute in B-flat major over a clarinet in B flat (written a tone
  // above its sound, without sharps or flats) of `measures` bars, the
  // flute's first bar a melody over the clarinet's rests.
  TFFileEditor* OpenWinds(int measures) {
    TScoreSetup setup;
    setup.Parts = {TSetupPart{}, TSetupPart{}};
    setup.Parts[0].Name = "Flute";
    setup.Parts[0].Key = 12;  // two flats
    setup.Parts[1].Name = "Clarinet in Bb";
    setup.Parts[1].Transports = {MakeTransportRecord(-2)};
    setup.Parts[1].Key = KeyWrittenFor(setup.Parts[0].Key, 0, -2);
    return OpenNew(setup, measures, 0, {{0, 0, 0x00, 0x56, 128}, {0, 128, 0x00, kC5, 128},
                                        {0, 256, 0x00, kD5, 128}, {0, 384, 0x00, kE5, 128}});
  }

  TQSPiece& Piece() const { return *doc_->Score().CurrentPiece(); }
  const TQSCalcMeasure& Slot(int m) const { return test::MeasureSlot(Piece(), m); }
  const TQSCalcStaff& Row(int m, int part, int staff) const { return test::StaffRowAt(Piece(), m, part, staff); }
  // The client point of a page point of measure m's page, the view
  // scrolled first when it lies outside.
  TPoint Client(int m, TPoint page) {
    const int index = Slot(m).System->Page;
    TPoint p = view_->Geometry().PageToScreen(page, index);
    if (p.Y < 40 || p.Y > view_->ClientHeight() - 40) {
      view_->ScrollBoth(view_->Geometry().HorzBar.Position, view_->Geometry().VertBar.Position + p.Y - 200);
      td::ProcessMessages();
      p = view_->Geometry().PageToScreen(page, index);
    }
    return p;
  }
  // A band from the left margin before measure `from` (or from just after
  // its barline) to the end of measure `to`, from `above` page units over
  // the top line of the part's staff `first` to `below` under the bottom
  // line of its staff `last` (of part `lastPart` when given).
  void Band(int from, int to, int part, int first, int last, int above, int below, bool fromMargin = true,
            int lastPart = -1) {
    const int left = fromMargin ? 10 : Slot(from).Box.Left + 10;
    const TPoint a = Client(from, {left, Row(from, part, first).TopLine - above});
    const TPoint b =
        Client(to, {Slot(to).Box.Right - 10, Row(to, lastPart < 0 ? part : lastPart, last).BottomLine + below});
    td::MouseDown(*view_, a.X, a.Y);
    td::MouseMove(*view_, (a.X + b.X) / 2, (a.Y + b.Y) / 2);
    td::MouseMove(*view_, b.X, b.Y);
    td::MouseUp(*view_, b.X, b.Y);
    ASSERT_TRUE(view_->HasSelection());
  }
  // A click on a staff of measure m just after its barline, before its
  // first note: the cursor goes to the measure's start on that staff.
  void ClickStart(int m, int part, int staff) {
    const TQSCalcStaff& row = Row(m, part, staff);
    const TPoint p = Client(m, {Slot(m).Box.Right - (Slot(m).Box.Right - Slot(m).Box.Left) * 19 / 20,
                                (row.TopLine + row.BottomLine) / 2});
    td::Click(*view_, p.X, p.Y);
  }
  void Key(char key) { td::PressKey(*view_, static_cast<uint16_t>(key), ssCtrl); }
  // Ctrl+V, the message box it may bring answered: what the box said.
  std::string PasteSaying() {
    struct TWatch {
      bool Done = false;
      std::string Said;
    };
    auto watch = std::make_shared<TWatch>();
    // Looks for the box again until it stands or the paste has ended.
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [watch, weak = std::weak_ptr<std::function<void()>>(answer)] {
      if (watch->Done) return;
      if (!td::WaitForModal(50)) {
        if (auto again = weak.lock()) td::Later(*again, 20);
        return;
      }
      for (const std::string& text : td::ModalTexts()) watch->Said += text + " ";
      td::KeyToModal(VK_RETURN);
    };
    td::Later(*answer);
    Key('V');
    watch->Done = true;
    return watch->Said;
  }

  // The notes of measures [from, to) of a part.
  std::vector<TNoteRow> Notes(int from, int to, int part = 0) const {
    std::vector<TNoteRow> out;
    const TQSPart* p = Piece().GetPart(part);
    for (int m = from; m < to && m < p->MeasureCount(); ++m)
      for (const TQSItem* item : p->GetMeasure(m)->Items)
        if (auto* n = dynamic_cast<const TQSNote*>(item))
          out.emplace_back(m, n->Fields.Time, n->Fields.StaffVoice, n->Fields.Pitch, n->Fields.RealLength,
                           n->Fields.Length, n->IsChordMember());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The notes, rests, tuplets and pedal marks of a measure, each as its
  // kind, tick, staff/voice and what it is (pitch, lengths and the ends of
  // its ties and slurs; tuplet type, unit and slots; pedal variant).
  std::vector<std::vector<int>> Music(int m, int part = 0) const {
    std::vector<std::vector<int>> out;
    for (const TQSItem* item : Piece().GetPart(part)->GetMeasure(m)->Items) {
      std::vector<int> row{item->ItemType, item->TimePosition(), item->StaffVoice()};
      if (auto* n = dynamic_cast<const TQSNote*>(item)) {
        row.insert(row.end(), {n->Fields.Pitch, n->Fields.RealLength, n->Fields.Length, n->IsChordMember()});
        for (const TQSItem* a : n->Items)
          if (auto* tie = dynamic_cast<const TQSLiga*>(a))
            row.insert(row.end(), {tie->Fields.EndStaffVoice, tie->Fields.Span});
      } else if (auto* r = dynamic_cast<const TQSPause*>(item)) {
        row.insert(row.end(), {r->Fields.RealLength, r->Fields.Length});
      } else if (auto* t = dynamic_cast<const TQSMark*>(item); t && item->ItemType == kind::Tuplet) {
        row.insert(row.end(), {t->Fields.Kind, t->Fields.Value});
        row.insert(row.end(), t->TupletLengths.begin(), t->TupletLengths.end());
      } else if (auto* pedal = dynamic_cast<const TQSMark*>(item); pedal && item->ItemType == kind::Pedal) {
        row.push_back(pedal->Fields.Kind);
      } else {
        continue;
      }
      out.push_back(row);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Whether the selection holds an item of a kind.
  bool Selected(TQSItemType k) const {
    for (const TQSCalcItem* e : view_->SelectedMeasureElements())
      if (e && e->Item && e->Item->ItemType == k) return true;
    return false;
  }
  int Count(int m, TQSItemType k, int part = 0) const {
    int n = 0;
    for (const TQSItem* item : Piece().GetPart(part)->GetMeasure(m)->Items) n += item->ItemType == k;
    return n;
  }

  // The keys the MIDI export strikes, by onset.
  std::vector<TStruck> Struck() const { return test::StruckKeys(doc_->Score()); }
  // Those struck from the start of a measure (of 4/4) up to another, with
  // their onsets from that start.
  // What sounds of them within the bars: a note held on past the last bar
  // (under a fermata) is heard as long as what follows lets it.
  static std::vector<TStruck> StruckIn(const std::vector<TStruck>& all, int from, int to) {
    const int64_t bar = 4 * kMidiExportDivision;
    std::vector<TStruck> out;
    for (const TStruck& s : all)
      if (s.Start >= from * bar && s.Start < to * bar)
        out.push_back({s.Key, s.Start - from * bar, std::min(s.Length, to * bar - s.Start)});
    return out;
  }

  // The MusicXML export read back by the tokenizer: the part names, and
  // per part per measure its keys, clefs, notes with a time modification
  // and pitched notes.
  struct TXmlMeasure {
    int Keys = 0, Clefs = 0, TupletNotes = 0;
    // staff, voice, step+octave of each pitched note
    std::vector<std::tuple<std::string, std::string, std::string>> Notes;
  };
  struct TXml {
    std::vector<std::string> PartNames;
    std::vector<std::vector<TXmlMeasure>> Parts;
  };
  TXml Xml() const {
    TMemoryStream out;
    ExportMusicXml(doc_->Score(), out);
    const std::string text(out.Bytes().begin(), out.Bytes().end());
    TXml xml;
    const TQSTagList list = TokenizeMusicXml(text);
    std::string staff, voice, step, octave;
    bool inNote = false;
    int noteDepth = 0;
    for (const TQSTag& t : list.Tags) {
      if (inNote && t.Depth <= noteDepth) {
        if (!step.empty()) xml.Parts.back().back().Notes.emplace_back(staff, voice, step + octave);
        inNote = false;
      }
      if (t.IsAttribute) continue;
      if (list.Name(t) == "part-name") xml.PartNames.emplace_back(list.Text(t));
      else if (list.Name(t) == "part") xml.Parts.emplace_back();
      else if (list.Name(t) == "measure" && !xml.Parts.empty()) xml.Parts.back().emplace_back();
      else if (xml.Parts.empty() || xml.Parts.back().empty()) continue;
      else if (list.Name(t) == "key") ++xml.Parts.back().back().Keys;
      else if (list.Name(t) == "clef") ++xml.Parts.back().back().Clefs;
      else if (list.Name(t) == "time-modification") ++xml.Parts.back().back().TupletNotes;
      else if (list.Name(t) == "note") {
        inNote = true;
        noteDepth = t.Depth;
        staff = voice = step = octave = "";
      } else if (inNote && list.Name(t) == "staff") staff = list.Text(t);
      else if (inNote && list.Name(t) == "voice") voice = list.Text(t);
      else if (inNote && list.Name(t) == "step") step = list.Text(t);
      else if (inNote && list.Name(t) == "octave") octave = list.Text(t);
    }
    if (inNote && !step.empty()) xml.Parts.back().back().Notes.emplace_back(staff, voice, step + octave);
    return xml;
  }

  TFFileEditor* doc_ = nullptr;
  TQSWindow* view_ = nullptr;
};

// A piano part: treble and bass staff.
TScoreSetup Piano() {
  TScoreSetup setup;
  setup.Parts[0].Name = "Piano";
  setup.Parts[0].Staves = {TSetupStaff{}, TSetupStaff{}};
  setup.Parts[0].Staves[1].Clef = 2;
  setup.Parts[0].Accolades = {TSetupAccolade{0, 0}};
  return setup;
}

// A clip of the upper staff goes to the lower staff the cursor is on,
// and after a voice is added, into that new voice: not into the upper
// staff's notes, not into the first voice's chords.
TEST_F(NotesPaste, AClipGoesToTheCursorsStaffAndVoice) {
  ASSERT_TRUE(OpenNew(Piano(), 4, 0,
                      {{0, 0, 0x00, kC5, 128}, {0, 128, 0x00, kD5, 128}, {0, 256, 0x00, kE5, 128},
                       {0, 384, 0x00, kF5, 128}, {0, 0, 0x10, kC3, 512},
                       {1, 0, 0x00, kG4, 512}, {1, 0, 0x10, kG2, 512},
                       {2, 0, 0x00, kG4, 512}, {2, 0, 0x10, kG2, 128}, {2, 128, 0x10, kA2, 128},
                       {2, 256, 0x10, kB2, 128}, {2, 384, 0x10, kC3, 128}}));
  // The upper staff of the first measure, from the left margin.
  Band(0, 0, 0, 0, 0, 60, 60);
  Key('C');
  ClickStart(1, 0, 1);
  ASSERT_EQ(view_->CursorPosition.Measure, 1);
  ASSERT_EQ(view_->CursorPosition.Staff, 1);
  Key('V');
  const std::vector<TNoteRow> secondNotes{{1, 0, 0x00, kG4, 512, 512, false},   {1, 0, 0x10, kC5, 128, 128, false},
                                     {1, 128, 0x10, kD5, 128, 128, false}, {1, 256, 0x10, kE5, 128, 128, false},
                                     {1, 384, 0x10, kF5, 128, 128, false}};
  EXPECT_EQ(Notes(1, 2), secondNotes);

  // Composition > Add voice on the lower staff of the third measure: the
  // cursor stands in the new voice.
  ClickStart(2, 0, 1);
  ASSERT_EQ(view_->CursorPosition.Measure, 2);
  ASSERT_TRUE(main_->RunCommand("AAddVoice"));
  ASSERT_EQ(view_->CursorPosition.Voice, 1);
  Key('V');
  const std::vector<TNoteRow> thirdNotes{{2, 0, 0x00, kG4, 512, 512, false},   {2, 0, 0x10, kG2, 128, 128, false},
                                    {2, 0, 0x11, kC5, 128, 128, false},   {2, 128, 0x10, kA2, 128, 128, false},
                                    {2, 128, 0x11, kD5, 128, 128, false}, {2, 256, 0x10, kB2, 128, 128, false},
                                    {2, 256, 0x11, kE5, 128, 128, false}, {2, 384, 0x10, kC3, 128, 128, false},
                                    {2, 384, 0x11, kF5, 128, 128, false}};
  EXPECT_EQ(Notes(2, 3), thirdNotes);

  // Heard: the upper staff's G4 sounds through both measures, under the
  // pasted notes and beside the lower staff's own.
  const int q = kMidiExportDivision;
  const std::vector<TStruck> heard{
      {67, 0, 4 * q},     {72, 0, q},         {74, q, q},     {76, 2 * q, q}, {77, 3 * q, q},
      {43, 4 * q, q},     {67, 4 * q, 4 * q}, {72, 4 * q, q}, {45, 5 * q, q}, {74, 5 * q, q},
      {47, 6 * q, q},     {76, 6 * q, q},     {48, 7 * q, q}, {77, 7 * q, q}};
  EXPECT_EQ(StruckIn(Struck(), 1, 3), heard);

  // Written: the pasted notes stand in the second staff, in the third
  // measure in a voice of their own.
  const TXml xml = Xml();
  ASSERT_EQ(xml.Parts.size(), 1u);
  ASSERT_GE(xml.Parts[0].size(), 3u);
  // Staff and voice of each pitch of a measure.
  auto placeOf = [&](int m) {
    std::map<std::string, std::pair<std::string, std::string>> out;
    for (const auto& [staff, voice, pitch] : xml.Parts[0][m].Notes) out[pitch] = {staff, voice};
    return out;
  };
  auto second = placeOf(1), third = placeOf(2);
  for (const char* pitch : {"C5", "D5", "E5", "F5"}) {
    SCOPED_TRACE(pitch);
    EXPECT_EQ(second[pitch].first, "2");
    EXPECT_EQ(third[pitch].first, "2");
    EXPECT_NE(third[pitch].second, third["G2"].second);
  }
  EXPECT_EQ(second["G4"].first, "1");
}

// A clip of the upper staff pasted on the lower staff of an empty measure
// fills its own voice's gap with a rest, and adds nothing to the upper
// staff it was not pasted on.
TEST_F(NotesPaste, APasteAddsNoRestsToAStaffItDoesNotWrite) {
  ASSERT_TRUE(OpenNew(Piano(), 3, 0, {{0, 0, 0x00, kC5, 256}}));
  Band(0, 0, 0, 0, 0, 60, 60);
  Key('C');
  ClickStart(1, 0, 1);
  ASSERT_EQ(view_->CursorPosition.Staff, 1);
  Key('V');
  const std::vector<std::vector<int>> pasted{{kind::Note, 0, 0x10, kC5, 256, 256, 0},
                                             {kind::Pause, 256, 0x10, 256, 256}};
  EXPECT_EQ(Music(1), pasted);
}

// The same bar pasted twice on one place holds its marks once: the trill
// and the dynamic are not doubled (a doubled trill sounds twice).
TEST_F(NotesPaste, PastedTwiceOnOnePlaceTheMarksStandOnce) {
  ASSERT_TRUE(OpenNew(Piano(), 3, 0, {{0, 0, 0x00, kC5, 512}},
                      {{0, 0, 0x00, kind::Trill, 0, 0}, {0, 0, 0x00, kind::Dynamics, 3, 0}}));
  Band(0, 0, 0, 0, 0, 60, 60);
  Key('C');
  for (int i = 0; i < 2; ++i) {
    ClickStart(1, 0, 0);
    Key('V');
  }
  EXPECT_EQ(Music(1), Music(0));
  EXPECT_EQ(Count(1, kind::Trill), 1);
  EXPECT_EQ(Count(1, kind::Dynamics), 1);
}

// A clip of two voices pasted on a staff of one voice keeps its second
// voice: the staff gets the voice it lacks, and no note of the clip is
// merged into another's chord. The voice belongs to the paste: one undo
// gives the score as it was before, one redo the paste with its voice,
// the same to the byte when saved.
TEST_F(NotesPaste, ASecondVoiceOfTheClipGetsAVoiceOfItsOwn) {
  TScoreSetup setup = Piano();
  setup.Parts[0].Staves[0].Voices = 2;
  ASSERT_TRUE(OpenNew(setup, 3, 0,
                      {{0, 0, 0x00, kC5, 256}, {0, 256, 0x00, kD5, 256}, {0, 0, 0x01, kG4, 128},
                       {0, 128, 0x01, kG4, 128}, {0, 256, 0x01, kG4, 128}, {0, 384, 0x01, kG4, 128}}));
  auto saved = [&] {
    TMemoryStream out;
    doc_->Score().SaveToStream(out);
    return out.Bytes();
  };
  auto lowerVoices = [&] { return Piece().GetPart(0)->GetStaff(1)->VoiceCount(); };
  ASSERT_EQ(lowerVoices(), 1);
  Band(0, 0, 0, 0, 0, 60, 60);
  Key('C');
  ClickStart(1, 0, 1);
  ASSERT_EQ(view_->CursorPosition.Staff, 1);
  const std::vector<uint8_t> before = saved();
  Key('V');
  EXPECT_EQ(lowerVoices(), 2);
  const std::vector<TNoteRow> pasted{{1, 0, 0x10, kC5, 256, 256, false},   {1, 0, 0x11, kG4, 128, 128, false},
                                     {1, 128, 0x11, kG4, 128, 128, false}, {1, 256, 0x10, kD5, 256, 256, false},
                                     {1, 256, 0x11, kG4, 128, 128, false}, {1, 384, 0x11, kG4, 128, 128, false}};
  EXPECT_EQ(Notes(1, 2), pasted);
  // Heard as copied.
  EXPECT_EQ(StruckIn(Struck(), 1, 2), StruckIn(Struck(), 0, 1));
  const std::vector<uint8_t> after = saved();
  const int undo = doc_->Score().UndoCount();
  Key('Z');
  EXPECT_EQ(Notes(1, 2), std::vector<TNoteRow>{});
  EXPECT_EQ(lowerVoices(), 1);
  EXPECT_EQ(doc_->Score().UndoCount(), undo - 1);
  EXPECT_TRUE(saved() == before) << "undone";
  td::PressKey(*view_, 'Z', ssCtrl | ssShift);
  EXPECT_EQ(lowerVoices(), 2);
  EXPECT_EQ(Notes(1, 2), pasted);
  EXPECT_TRUE(saved() == after) << "redone";
  Key('Z');
  EXPECT_TRUE(saved() == before) << "undone again";
}

// The staves of a clip below its first fill the staves that follow the
// cursor's, in its part and in the parts below; what finds no staff is
// left out with a word, not written over other music. A copy of several
// parts keeps them apart.
TEST_F(NotesPaste, TheStavesOfAClipFillTheStavesBelowTheCursor) {
  TScoreSetup setup = Piano();
  setup.Parts.push_back(TSetupPart{});
  setup.Parts[1].Name = "Cello";
  setup.Parts[1].Staves[0].Clef = 2;
  ASSERT_TRUE(OpenNew(setup, 6, 0,
                      {{0, 0, 0x00, kC5, 128}, {0, 128, 0x00, kD5, 128}, {0, 256, 0x00, kE5, 128},
                       {0, 384, 0x00, kF5, 128}, {0, 0, 0x10, kC3, 512}, {1, 0, 0x00, kG4, 512}}));
  ASSERT_EQ(Piece().PartCount(), 2);
  const int q = kMidiExportDivision;
  const std::vector<TStruck> upper{{72, 0, q}, {74, q, q}, {76, 2 * q, q}, {77, 3 * q, q}};
  // Both staves of the piano's first measure into the lower staff of the
  // second: the lower clip staff goes on to the cello.
  Band(0, 0, 0, 0, 1, 60, 60);
  Key('C');
  ClickStart(1, 0, 1);
  ASSERT_EQ(view_->CursorPosition.Staff, 1);
  EXPECT_EQ(PasteSaying(), "");
  const std::vector<TNoteRow> piano{{1, 0, 0x00, kG4, 512, 512, false},   {1, 0, 0x10, kC5, 128, 128, false},
                                    {1, 128, 0x10, kD5, 128, 128, false}, {1, 256, 0x10, kE5, 128, 128, false},
                                    {1, 384, 0x10, kF5, 128, 128, false}};
  EXPECT_EQ(Notes(1, 2, 0), piano);
  EXPECT_EQ(Notes(1, 2, 1), (std::vector<TNoteRow>{{1, 0, 0x00, kC3, 512, 512, false}}));
  const std::vector<TStruck> heard{{48, 0, 4 * q}, {67, 0, 4 * q}, {72, 0, q},
                                   {74, q, q},      {76, 2 * q, q},  {77, 3 * q, q}};
  EXPECT_EQ(StruckIn(Struck(), 1, 2), heard);

  // Into the cello, the last staff: the lower clip staff finds none and
  // is left out, with a word.
  ClickStart(2, 1, 0);
  ASSERT_EQ(view_->CursorPosition.Part, 1);
  const std::string said = PasteSaying();
  const std::vector<TNoteRow> cello{{2, 0, 0x00, kC5, 128, 128, false},   {2, 128, 0x00, kD5, 128, 128, false},
                                    {2, 256, 0x00, kE5, 128, 128, false}, {2, 384, 0x00, kF5, 128, 128, false}};
  EXPECT_EQ(Notes(2, 3, 1), cello);
  EXPECT_EQ(Notes(2, 3, 0), std::vector<TNoteRow>{});
  EXPECT_EQ(StruckIn(Struck(), 2, 3), upper);
  const std::string word = LanguageMessage("QSWindow", 5);
  ASSERT_FALSE(word.empty());
  EXPECT_NE(said.find(word.substr(0, 20)), std::string::npos) << said;

  // The first two measures over the three staves of both parts, into the
  // fourth: each staff's music to the staff it came from.
  Band(0, 1, 0, 0, 0, 60, 60, true, 1);
  Key('C');
  ClickStart(3, 0, 0);
  ASSERT_EQ(view_->CursorPosition.Measure, 3);
  EXPECT_EQ(PasteSaying(), "");
  for (int part : {0, 1})
    for (int m : {0, 1}) EXPECT_EQ(Music(m + 3, part), Music(m, part)) << "part " << part + 1 << " measure " << m + 1;
  EXPECT_EQ(StruckIn(Struck(), 3, 5), StruckIn(Struck(), 0, 2));
}

// Marks that stand above or below a staff by themselves (a dynamic, an
// inscription) pasted on another staff of the part stand by that staff as
// they stood by their own: from the upper staff to the lower, and from the
// lower to the upper. An accent, a sign at a note, stands by the note it
// lands on instead (SignsAtNotesStayByTheirNotes).
TEST_F(NotesPaste, MarksStandByTheStaffTheyArePastedOn) {
  std::vector<std::tuple<int, int, int, int, int>> notes;
  for (int t = 0; t < 512; t += 128) {
    notes.emplace_back(0, t, 0x00, kC5, 128);
    notes.emplace_back(0, t, 0x10, kC3, 128);
  }
  ASSERT_TRUE(OpenNew(Piano(), 4, 0, notes));
  // Above the upper staff and below the lower; the layout measures them
  // all from the part's top.
  struct TMark {
    TQSItemType Kind;
    int Above, Below;
  };
  const TMark marks[] = {{kind::Dynamics, -200, 360}, {kind::Accent, -96, 300}, {kind::Term, -160, 420}};
  TQSPart& part = *Piece().GetPart(0);
  const int drop = Row(0, 0, 1).Top - Row(0, 0, 0).Top;
  for (const TMark& mark : marks)
    for (int staff : {0, 1}) {
      TQSItem* item = CreateItemByKind(mark.Kind, part.GetMeasure(0));
      const int y = staff == 0 ? mark.Above : drop + mark.Below;
      if (auto* m = dynamic_cast<TQSMark*>(item)) {
        m->Fields.Kind = mark.Kind == kind::Dynamics ? 7 : 0;
        m->Fields.Time = 128;
        m->Fields.StaffVoice = static_cast<uint8_t>(staff << 4);
        m->Fields.OffsetY = static_cast<int16_t>(y);
      } else {
        auto& text = static_cast<TQSLyric&>(*item);
        text.Fields.Time = 128;
        text.Fields.StaffVoice = static_cast<uint8_t>(staff << 4);
        text.Fields.OffsetY = static_cast<int16_t>(y);
        text.Lines = {"dolce"};
      }
    }
  part.GetMeasure(0)->SortItems();
  doc_->Score().Recalculate(0);
  doc_->Score().RefreshWindows();
  td::ProcessMessages();
  // How far the top of each mark of a staff of a measure stands from the
  // staff's top.
  auto heights = [&](int m, int staff) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < Slot(m).ItemCount; ++i) {
      const TQSCalcItem& e = *Slot(m).Items.At(i);
      if (e.ElementType == element::Item && e.Item && MeasuredFromPartTop(e.Item->ItemType) &&
          !IsSignAtNote(*e.Item) && StaffOf(static_cast<uint8_t>(e.Item->StaffVoice())) == staff)
        out.emplace_back(e.Item->ItemType, e.Box.Top - Row(m, 0, staff).Top);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  struct TCase {
    int FromStaff, To, ToStaff;
  } cases[] = {{0, 2, 1}, {1, 3, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("staff " + std::to_string(c.FromStaff + 1) + " into staff " + std::to_string(c.ToStaff + 1));
    Band(0, 0, 0, c.FromStaff, c.FromStaff, c.FromStaff == 0 ? 300 : 0, c.FromStaff == 0 ? 0 : 500);
    Key('C');
    ClickStart(c.To, 0, c.ToStaff);
    ASSERT_EQ(view_->CursorPosition.Staff, c.ToStaff);
    Key('V');
    ASSERT_EQ(heights(0, c.FromStaff).size(), std::size(marks) - 1);
    EXPECT_EQ(heights(c.To, c.ToStaff), heights(0, c.FromStaff));
  }
}

// A sign at a note (an accent, a fermata) keeps its place at its note's
// chord as drawn: on its side, as far from the head or stem end there as
// it stood. Pasted from the upper staff of a grand staff into the lower
// (where the treble notes stand high above the bass staff) and moved by an
// octave (transposed, or by the octave button), each sign stays by its
// note instead of keeping its height by the staff.
TEST_F(NotesPaste, SignsAtNotesStayByTheirNotes) {
  ASSERT_TRUE(Open(std::string(QS_TEST_DATA_DIR) + "/app/grand_staff_signs.xml"));
  // Each sign of a staff of measures [from, to): its measure's place in
  // the passage, tick, kind, whether it stands above its chord, and its
  // distance from the chord's end on that side (heads and stem).
  using TSign = std::tuple<int, int, int, bool, int>;
  auto signs = [&](int from, int to, int staff) {
    std::vector<TSign> out;
    for (int m = from; m < to; ++m) {
      const TQSCalcMeasure& slot = Slot(m);
      for (int i = 0; i < slot.ItemCount; ++i) {
        const TQSCalcItem& e = *slot.Items.At(i);
        const TQSItem* sign = e.Item;
        if (e.ElementType != element::Item || !sign ||
            (sign->ItemType != kind::Accent && sign->ItemType != kind::Fermata) ||
            StaffOf(static_cast<uint8_t>(sign->StaffVoice())) != staff)
          continue;
        int top = INT_MAX, bottom = INT_MIN, headTop = INT_MAX, headBottom = INT_MIN;
        for (int j = 0; j < slot.ItemCount; ++j) {
          const TQSCalcItem& n = *slot.Items.At(j);
          const auto* note = dynamic_cast<const TQSNote*>(n.Item);
          if (!note || note->Fields.StaffVoice != sign->StaffVoice() || note->Fields.Time != sign->TimePosition())
            continue;
          top = std::min(top, n.Box.Top);
          bottom = std::max(bottom, n.Box.Bottom);
          if (n.ElementType == element::Item) {
            headTop = std::min(headTop, n.Box.Top);
            headBottom = std::max(headBottom, n.Box.Bottom);
          }
        }
        if (top == INT_MAX) {
          ADD_FAILURE() << "no note at the sign at tick " << sign->TimePosition();
          continue;
        }
        const bool above = e.Box.Top + e.Box.Bottom < headTop + headBottom;
        out.emplace_back(m - from, sign->TimePosition(), sign->ItemType, above,
                         above ? top - e.Box.Bottom : e.Box.Top - bottom);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const TQSCalcStaff& row = Row(0, 0, 0);
  const int space = (row.BottomLine - row.TopLine) / 4;
  const std::vector<TSign> source = signs(0, 2, 0);
  ASSERT_EQ(source.size(), 6u);
  for (const auto& [m, tick, k, above, gap] : source) {
    EXPECT_GE(gap, 0) << "measure " << m + 1 << " tick " << tick;
    EXPECT_LE(gap, 2 * space) << "measure " << m + 1 << " tick " << tick;
  }
  // The signs after a step stand as at the source: the same sides, the
  // same distances (to a unit of rounding).
  auto expectAsSource = [&](int from, int staff) {
    const std::vector<TSign> now = signs(from, from + 2, staff);
    ASSERT_EQ(now.size(), source.size());
    for (size_t i = 0; i < now.size(); ++i) {
      const auto& [m, tick, k, above, gap] = source[i];
      SCOPED_TRACE("measure " + std::to_string(m + 1) + " tick " + std::to_string(tick));
      EXPECT_EQ(std::get<2>(now[i]), k);
      EXPECT_EQ(std::get<3>(now[i]), above);
      EXPECT_NEAR(std::get<4>(now[i]), gap, 1);
    }
  };
  {
    SCOPED_TRACE("pasted into the bass staff");
    Band(0, 1, 0, 0, 0, 400, 120);
    Key('C');
    ClickStart(2, 0, 1);
    ASSERT_EQ(view_->CursorPosition.Staff, 1);
    Key('V');
    expectAsSource(2, 1);
  }
  {
    SCOPED_TRACE("the pasted passage transposed an octave down");
    Band(2, 3, 0, 1, 1, 900, 60, false);
    Transpose(doc_->Score(), -12);
    ASSERT_EQ(std::get<3>(Notes(2, 3).front()), 0x50);  // C4, was C5
    expectAsSource(2, 1);
  }
  {
    SCOPED_TRACE("the upper staff an octave up by the octave button");
    Band(0, 1, 0, 0, 0, 400, 120);
    MoveVertical(doc_->Score(), -7);
    ASSERT_EQ(std::get<3>(Notes(0, 1).front()), 0x70);  // C6
    expectAsSource(0, 0);
  }
}

// The reporter's nocturne: a band from the left margin over the first
// system takes the notes of the eighth triplet of the second measure but
// not its number, which stands high above them. The copy brings the
// tuplet with its notes: pasted sixteen measures on, the music is the
// same, heard the same and written the same.
TEST_F(NotesPaste, APastedTripletKeepsItsTuplet) {
  ASSERT_TRUE(Open(std::string(QS_TEST_DATA_DIR) + "/app/nocturne.sfd"));
  const std::vector<TStruck> before = Struck();
  Band(0, 3, 0, 0, 1, 120, 150);
  ASSERT_TRUE(Selected(kind::Pedal));
  ASSERT_FALSE(Selected(kind::Tuplet));
  Key('C');
  ClickStart(16, 0, 0);
  ASSERT_EQ(view_->CursorPosition.Measure, 16);
  ASSERT_EQ(view_->CursorPosition.Tick, 0);
  Key('V');
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE("measure " + std::to_string(m + 1));
    EXPECT_EQ(Music(m + 16), Music(m));
  }
  EXPECT_EQ(Count(17, kind::Tuplet), 1);
  const std::vector<TStruck> after = Struck();
  EXPECT_EQ(StruckIn(after, 16, 20), StruckIn(before, 0, 4));
  EXPECT_NE(ContentsReport(doc_->Score(), true).find("2 tuplets"), std::string::npos)
      << ContentsReport(doc_->Score(), true);
  const TXml xml = Xml();
  ASSERT_EQ(xml.Parts.size(), 1u);
  ASSERT_GE(xml.Parts[0].size(), 18u);
  EXPECT_EQ(xml.Parts[0][1].TupletNotes, 3);
  EXPECT_EQ(xml.Parts[0][17].TupletNotes, 3);
  EXPECT_EQ(xml.Parts[0][17].Notes, xml.Parts[0][1].Notes);
}

// The first measure copied from the left margin takes the part's name,
// clef and key signature along with the music; pasted, the name stays
// behind, and so do the clef and key where they say what is in force.
TEST_F(NotesPaste, ACopyOfTheFirstMeasureLeavesNameClefAndKeyBehind) {
  {
    SCOPED_TRACE("flute to oboe");
    TScoreSetup setup;
    setup.PartNames = true;
    setup.Parts = {TSetupPart{}, TSetupPart{}};
    setup.Parts[0].Name = "Flute";
    setup.Parts[1].Name = "Oboe";
    for (TSetupPart& part : setup.Parts) part.Key = 2;  // D major
    std::vector<std::tuple<int, int, int, int, int>> notes;
    for (int m = 0; m < 4; ++m)
      for (int t = 0; t < 512; t += 128) notes.emplace_back(m, t, 0x00, 0x60 + (m + t / 128) % 7, 128);
    ASSERT_TRUE(OpenNew(setup, 4, 0, notes));
    Band(0, 3, 0, 0, 0, 100, 100);
    for (TQSItemType k : {kind::InstrumentName, kind::Clef, kind::Key}) ASSERT_TRUE(Selected(k)) << int(k);
    Key('C');
    ClickStart(0, 1, 0);
    ASSERT_EQ(view_->CursorPosition.Part, 1);
    ASSERT_EQ(view_->CursorPosition.Measure, 0);
    Key('V');
    for (int m = 0; m < 4; ++m) EXPECT_EQ(Music(m, 1), Music(m, 0)) << "measure " << m + 1;
    std::vector<std::string> names;
    for (const TQSItem* item : Piece().GetPart(1)->GetMeasure(0)->Items)
      if (item->ItemType == kind::InstrumentName)
        for (const std::string& line : static_cast<const TQSLyric*>(item)->Lines) names.push_back(line);
    EXPECT_EQ(names, std::vector<std::string>{"Oboe"});
    EXPECT_EQ(Count(0, kind::Clef, 1), 1);
    EXPECT_EQ(Count(0, kind::Key, 1), 1);
    const TXml xml = Xml();
    EXPECT_EQ(xml.PartNames, (std::vector<std::string>{"Flute", "Oboe"}));
    ASSERT_EQ(xml.Parts.size(), 2u);
    ASSERT_FALSE(xml.Parts[1].empty());
    EXPECT_EQ(xml.Parts[1][0].Keys, 1);
    EXPECT_EQ(xml.Parts[1][0].Clefs, 1);
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
  {
    SCOPED_TRACE("G major piano, first measure into the second");
    ASSERT_TRUE(Open(std::string(QS_TEST_DATA_DIR) + "/app/nocturne.sfd"));
    Band(0, 0, 0, 0, 1, 120, 150);
    ASSERT_TRUE(Selected(kind::Clef) && Selected(kind::Key));
    Key('C');
    ClickStart(1, 0, 0);
    ASSERT_EQ(view_->CursorPosition.Measure, 1);
    Key('V');
    EXPECT_EQ(Count(1, kind::Clef), 0);
    EXPECT_EQ(Count(1, kind::Key), 0);
    const TXml xml = Xml();
    ASSERT_GE(xml.Parts.at(0).size(), 2u);
    EXPECT_EQ(xml.Parts[0][1].Keys, 0);
    EXPECT_EQ(xml.Parts[0][1].Clefs, 0);
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
  }
  {
    // The treble clef the upper staff opens with is no change of clef: it
    // stays behind, while the change to the alto clef in the second
    // measure travels with the notes.
    SCOPED_TRACE("piano, upper staff into the lower");
    ASSERT_TRUE(OpenNew(Piano(), 4, 0, {{0, 0, 0x00, kC5, 512}, {1, 0, 0x00, kD5, 512}},
                        {{1, 0, 0x00, kind::Clef, clef::Alto, 0}}));
    Band(0, 1, 0, 0, 0, 60, 60);
    ASSERT_TRUE(Selected(kind::Clef));
    Key('C');
    ClickStart(2, 0, 1);
    ASSERT_EQ(view_->CursorPosition.Staff, 1);
    Key('V');
    auto clefs = [&](int m) {
      std::vector<std::pair<int, int>> out;  // staff/voice, variant
      for (const TQSItem* item : Piece().GetPart(0)->GetMeasure(m)->Items)
        if (item->ItemType == kind::Clef) out.emplace_back(item->StaffVoice(), static_cast<const TQSMark*>(item)->Fields.Kind);
      return out;
    };
    EXPECT_EQ(clefs(2), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(clefs(3), (std::vector<std::pair<int, int>>{{0x10, clef::Alto}}));
    const TXml xml = Xml();
    ASSERT_GE(xml.Parts.at(0).size(), 4u);
    EXPECT_EQ(xml.Parts[0][2].Clefs, 0);
    EXPECT_EQ(xml.Parts[0][3].Clefs, 1);
  }
}

// A flute's bar in B-flat major pasted into a clarinet in B flat sounds as
// the flute's, by each way of pasting, and pasted from the clarinet back
// into the flute as well; the flute's key signature, taken by a band from
// the left margin, stays behind, as the clarinet writes that key already.
TEST_F(NotesPaste, APasteIntoAnotherTranspositionSoundsAsItsSource) {
  ASSERT_TRUE(OpenWinds(4));
  const std::vector<TStruck> bar = StruckIn(Struck(), 0, 1);
  ASSERT_EQ(bar.size(), 4u);
  ASSERT_EQ(bar.front().Key, 70);  // B flat
  struct TCase {
    const char* Command;  // empty: Ctrl+V
    int FromPart, FromBar, ToPart, ToBar;
  } const cases[] = {{"", 0, 0, 1, 1}, {"AToActiveStaff", 0, 0, 1, 2}, {"AToActiveVoice", 1, 1, 0, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(*c.Command ? c.Command : "Ctrl+V");
    Band(c.FromBar, c.FromBar, c.FromPart, 0, 0, 60, 60, c.FromBar == 0);
    if (c.FromBar == 0) ASSERT_TRUE(Selected(kind::Key));
    Key('C');
    ClickStart(c.ToBar, c.ToPart, 0);
    ASSERT_EQ(view_->CursorPosition.Part, c.ToPart);
    if (*c.Command)
      ASSERT_TRUE(main_->RunCommand(c.Command));
    else
      Key('V');
    EXPECT_EQ(StruckIn(Struck(), c.ToBar, c.ToBar + 1), bar);
  }
  for (int m = 1; m < 4; ++m) EXPECT_EQ(Count(m, kind::Key, 1), 0) << "measure " << m + 1;
}

// Bytes beside the notes that say what they sound, of the right shape but
// of values no copy of the program writes (a transposition of -128
// semitones, a key above 127), do not describe the block: the flute's bar
// is pasted into the clarinet as written, as it is without such bytes,
// rather than at the top of the keyboard or under five sharps.
TEST_F(NotesPaste, SoundingBytesOfImpossibleValuesAreIgnored) {
  ASSERT_TRUE(OpenWinds(6));
  Band(0, 0, 0, 0, 0, 60, 60, true);
  ASSERT_TRUE(Selected(kind::Key));
  Key('C');
  const std::vector<uint8_t> block = TQSNotesClipboard::Notes(), sounding = TQSNotesClipboard::Sounding();
  // Each item's transposition byte, and its keys.
  std::vector<size_t> shifts, keys;
  for (size_t at = 2; at + 1 < sounding.size(); at += 2 + sounding[at + 1]) {
    shifts.push_back(at);
    for (size_t k = 0; k < sounding[at + 1]; ++k) keys.push_back(at + 2 + k);
  }
  ASSERT_EQ(keys.size(), 4u);
  // What the clarinet's bar sounds and the key signatures it holds once
  // the block is pasted there with these bytes beside it.
  const auto pasted = [&](const std::vector<uint8_t>& bytes, int bar) {
    TQSNotesClipboard::CopyNotes(block, bytes);
    ClickStart(bar, 1, 0);
    Key('V');
    std::vector<int> signatures;
    for (const TQSItem* item : Piece().GetPart(1)->GetMeasure(bar)->Items)
      if (item->ItemType == kind::Key) signatures.push_back(static_cast<const TQSMark*>(item)->Fields.Kind);
    auto result = std::make_pair(StruckIn(Struck(), bar, bar + 1), signatures);
    // Undone, so that each paste meets the score as the first did.
    Key('Z');
    return result;
  };
  const auto asWritten = pasted({}, 1);
  ASSERT_EQ(asWritten.first.size(), 4u);
  EXPECT_NE(pasted(sounding, 1), asWritten) << "bytes of the program's own say what the notes sound";
  std::vector<uint8_t> shifted = sounding, keyed = sounding;
  for (size_t at : shifts) shifted[at] = 0x80;  // -128
  keyed[keys.front()] = 255;
  EXPECT_EQ(pasted(shifted, 1), asWritten) << "a transposition of -128 semitones";
  EXPECT_EQ(pasted(keyed, 1), asWritten) << "a key of 255";
}

// Notes another running copy of the program puts on the clipboard (here
// the platform's clipboard gets them without a command of this window):
// Paste lights as the clipboard says it changed. Where it says nothing,
// the Edit menu asks the clipboard as it opens.
TEST_F(NotesPaste, NotesAnotherProgramPutsOnTheClipboardCanBePastedAtOnce) {
  TScoreSetup setup;
  setup.Parts = {TSetupPart{}};
  ASSERT_TRUE(OpenNew(setup, 4, 0, {{0, 0, 0x00, kC5, 128}}));
  Band(0, 0, 0, 0, 0, 60, 60, false);
  Key('C');
  const std::vector<uint8_t> block = TQSNotesClipboard::Notes(), sounding = TQSNotesClipboard::Sounding();
  ASSERT_FALSE(block.empty());
  TAction* paste = main_->FindAction("APaste");
  ASSERT_NE(paste, nullptr);
  const auto emptied = [&] {
    Clipboard().Clear();
    main_->UpdateActionStates();
    return !paste->Enabled();
  };
  ASSERT_TRUE(emptied());
  TQSNotesClipboard::CopyNotes(block, sounding);
  EXPECT_TRUE(paste->Enabled()) << "the clipboard said it changed";
  EXPECT_TRUE(main_->FindAction("AToActiveStaff")->Enabled());

  // A clipboard that does not say it changed.
  ASSERT_TRUE(emptied());
  Clipboard().SetOnChange(nullptr);
  TQSNotesClipboard::CopyNotes(block, sounding);
  ASSERT_FALSE(paste->Enabled());
  auto* edit = dynamic_cast<TECMenuItem*>(main_->FindComponent("MIEdit"));
  ASSERT_NE(edit, nullptr);
  const TRect entry = edit->ItemRect();
  td::MouseMove(*main_->MMProgramModule, (entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2);
  td::Click(*main_->MMProgramModule, (entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2);
  EXPECT_EQ(main_->MMProgramModule->Item()->OpenChild(), edit);
  EXPECT_TRUE(paste->Enabled()) << "asked as the Edit menu opens";
  main_->MMProgramModule->CancelMode();
  td::ProcessMessages();

  TFProgramModule* main = main_.get();
  Clipboard().SetOnChange([main] { main->UpdatePasteStates(); });
}

// Clips of a row of notes whose records each promise 65,535 items they do
// not hold, as a crafted clip does (254 bytes of 22 of them held the window
// 14 s and took 373 MB): Ctrl+V reads each note once, holding nothing.
// Twelve sixteenths land as twelve sixteenths; notes of empty field blocks
// are pasted as what they say.
TEST_F(NotesPaste, TheNotesOfACraftedClipHoldOnlyWhatTheirRecordsHold) {
  TScoreSetup setup;
  setup.Parts = {TSetupPart{}};
  const auto sixteenth = [](int i) {
    TQSNote::TFields f;
    f.Pitch = kC5;
    f.Time = static_cast<uint16_t>(32 * i);
    f.Length = f.RealLength = 32;
    return f;
  };
  ASSERT_TRUE(OpenNew(setup, 4, 0, {}));
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty field blocks" : "sixteenths");
    TMemoryStream clip;
    clip.WriteU16(1);
    clip.WriteI32(0);
    clip.WriteU16(12);
    clip.WriteBytes(empty ? test::HollowNoteRecords(12) : test::HollowNoteRecords(12, sixteenth));
    clip.WriteU16(0);
    clip.WriteU16(0);
    TQSNotesClipboard::CopyNotes(clip.Bytes());
    const int bar = empty ? 3 : 1;
    ClickStart(bar, 0, 0);
    EXPECT_EQ(PasteSaying(), "");
    int held = 0;
    for (const TQSItem* item : Piece().GetPart(0)->GetMeasure(bar)->Items)
      if (auto* n = dynamic_cast<const TQSNote*>(item)) held += n->ItemCount();
    EXPECT_EQ(held, 0);
    if (empty) continue;
    std::vector<TNoteRow> expected;
    for (int i = 0; i < 12; ++i) expected.emplace_back(1, 32 * i, 0, kC5, 32, 32, false);
    EXPECT_EQ(Notes(0, 3), expected);
  }
}

// The nocturne's bars 5 to 8, both staves, a mordent and a trill among
// them, taken by a band and moved up a semitone by the Modify page's
// button, twice: the second step moves every note the first moved (the
// accidentals the first wrote give the layout's elements to other items),
// and the music sounds as after one step of two.
TEST_F(NotesPaste, TwoStepsOfATranspositionMoveEveryNote) {
  int page = 0;
  while (std::string(kToolPageNames[page]) != "Modify") ++page;
  auto transposed = [&](int interval, int clicks) {
    EXPECT_TRUE(Open(std::string(QS_TEST_DATA_DIR) + "/app/nocturne.sfd"));
    main_->Commands().Window.ShowPalette(page, true);
    td::ProcessMessages();
    auto* modify = dynamic_cast<TFModify*>(main_->PaletteOf(main_->ToolSheets[page]));
    EXPECT_NE(modify, nullptr);
    if (!modify || !doc_) return std::vector<TStruck>{};
    modify->OpenTranspose(true);
    if (auto* chooser = dynamic_cast<TFHeightTranspose*>(modify->OpenPopup())) {
      td::ProcessMessages();
      chooser->EPitch->SetText(std::to_string(interval));
      chooser->Close();
      td::ProcessMessages();
    }
    EXPECT_EQ(modify->Values().PitchUp, interval);
    Band(4, 7, 0, 0, 1, 120, 150);
    EXPECT_TRUE(Selected(kind::Mordent) && Selected(kind::Trill));
    for (int i = 0; i < clicks; ++i) td::Click(*modify->Button(TFModify::bPitchUp), 8, 8);
    std::vector<TStruck> struck = Struck();
    doc_->SetModified(false);
    EXPECT_TRUE(main_->CloseEditor(doc_));
    return struck;
  };
  ASSERT_TRUE(Open(std::string(QS_TEST_DATA_DIR) + "/app/nocturne.sfd"));
  const std::vector<TStruck> before = Struck();
  doc_->SetModified(false);
  ASSERT_TRUE(main_->CloseEditor(doc_));
  const std::vector<TStruck> inOneStep = transposed(2, 1);
  const auto moved = std::count_if(inOneStep.begin(), inOneStep.end(), [&](const TStruck& s) {
    return std::any_of(before.begin(), before.end(),
                       [&](const TStruck& b) { return b.Start == s.Start && b.Key + 2 == s.Key; });
  });
  ASSERT_GE(moved, 30);
  EXPECT_EQ(transposed(1, 2), inOneStep);
}

}  // namespace
