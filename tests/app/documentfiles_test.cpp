// Numbered backup copies, auto-save on a clock the test moves, the reopen
// list, the main window's setters and the start-up choices.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "app/commandareas.h"
#include "app/autosave.h"
#include "app/backups.h"
#include "app/fileeditor.h"
#include "app/mainsettings.h"
#include "app/mainwindow.h"
#include "app/reopenlist.h"
#include "app/startup.h"
#include "base/inifile.h"
#include "chords/chordname.h"
#include "chords/guitarpalette.h"
#include "common/crowded_music.h"
#include "common/library_support.h"
#include "common/temp_folder.h"
#include "dialogs/libraries.h"
#include "interchange/midi_import.h"
#include "interchange/musicxml.h"
#include "main_window_fixture.h"
#include "palettes/drums.h"
#include "palettes/notes.h"
#include "palettes/piano.h"
#include "palettes/terms.h"
#include "layout/layout.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/testdriver.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/record.h"
#include "score/score.h"
#include "uikit/language.h"
#include "uikit/lrf.h"
#include "uikit/menu.h"
#include "uikit/menuitem.h"
#include "uikit/messagebox.h"
#include "uikit/musickeyboard.h"
#include "uikit/names.h"
#include "uikit/pagecontrol.h"
#include "view/window.h"

using namespace qs;
namespace fs = std::filesystem;
namespace td = qs::testdriver;

namespace {

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// ------------------------------------------------------------------ backups

TEST(BackupNames, CopiesAreNumberedBesideTheDocumentAndOnlyTheDocumentsOwnNameCounts) {
  EXPECT_EQ(BackupCopyName("/a/my.vault/song.sfd", 3), "/a/my.vault/song.v3.sfd");
  EXPECT_EQ(BackupCopyName("/a/song.mid", 12), "/a/song.v12.sfd");
  struct TCase {
    const char* Name;
    int Number;  // as a copy of "/a/song.sfd"
    bool IsCopy;  // a copy of anything
  };
  for (const TCase& c : {TCase{"/a/song.v1.sfd", 1, true}, TCase{"/a/song.v42.sfd", 42, true},
                         TCase{"/a/song.sfd", 0, false}, TCase{"/a/song.v.sfd", 0, false},
                         TCase{"/a/song.v0.sfd", 0, false}, TCase{"/a/song.v2x.sfd", 0, false},
                         TCase{"/a/song.vintage.sfd", 0, false}, TCase{"/a/songs.v1.sfd", 0, true},
                         TCase{"/a/song.v1.mid", 0, false}, TCase{"/a/my.v2/song.sfd", 0, false}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BackupNumberOf("/a/song.sfd", c.Name), c.Number);
    EXPECT_EQ(IsBackupCopyName(c.Name), c.IsCopy);
  }
}

TEST(BackupCopies, ASaveCopiesTheOldFileAndTrimsTheOldestCopiesToTheLimit) {
  struct TCase {
    const char* What;
    const char* Folder;  // the document's folder under the test's own
    const char* Document;
    std::vector<const char*> Before;  // besides the document
    bool Save, Limit;
    int Count;
    std::set<std::string> After;  // besides the document and Before's strangers
  };
  const std::vector<TCase> cases = {
      {"copies 1, 2 and 7 with a limit of 3", "f", "song.sfd", {"song.v1.sfd", "song.v2.sfd", "song.v7.sfd"}, true,
       true, 3, {"song.v2.sfd", "song.v7.sfd", "song.v8.sfd"}},
      {"a limit of 1 keeps only the new copy", "f", "song.sfd", {"song.v1.sfd", "song.v2.sfd"}, true, true, 1,
       {"song.v3.sfd"}},
      {"a limit of 0 keeps the new copy and ends", "f", "song.sfd", {"song.v1.sfd", "song.v2.sfd"}, true, true, 0,
       {"song.v3.sfd"}},
      {"a negative limit keeps the new copy and ends", "f", "song.sfd", {"song.v4.sfd"}, true, true, -5,
       {"song.v5.sfd"}},
      {"no limit keeps them all", "f", "song.sfd", {"song.v1.sfd", "song.v2.sfd"}, true, false, 1,
       {"song.v1.sfd", "song.v2.sfd", "song.v3.sfd"}},
      {"the first copy", "f", "song.sfd", {}, true, true, 3, {"song.v1.sfd"}},
      {"backups off", "f", "song.sfd", {"song.v1.sfd"}, false, true, 3, {"song.v1.sfd"}},
      {"a copy is not copied again", "f", "song.v3.sfd", {}, true, true, 3, {}},
      {"a folder named with .v", "my.vault/x.v2", "song.sfd", {}, true, true, 3, {"song.v1.sfd"}},
      {"other files of like names stay", "f", "song.sfd",
       {"song.vintage.sfd", "song.v2x.sfd", "songs.v1.sfd", "song.v1.mid", "song.v3.sfd"}, true, true, 1,
       {"song.vintage.sfd", "song.v2x.sfd", "songs.v1.sfd", "song.v1.mid", "song.v4.sfd"}},
  };
  test::TTempFolder files("qs_files_");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string folder = files.NewFolder(c.Folder);
    const std::string document = folder + c.Document;
    WriteFile(document, "old score");
    for (const char* name : c.Before) WriteFile(folder + name, name);
    TEditorSettings settings;
    settings.SaveBackUp = c.Save;
    settings.LimitBackUp = c.Limit;
    settings.CountBackUp = c.Count;
    const std::string copy = MakeBackupCopy(document, settings);
    std::set<std::string> expected = c.After;
    expected.insert(c.Document);
    EXPECT_EQ(FilesIn(folder), expected);
    if (!copy.empty()) EXPECT_EQ(ReadFile(copy), "old score");
  }
  // A document not written yet has nothing to copy.
  TEditorSettings settings;
  EXPECT_EQ(MakeBackupCopy(files.NewFolder("new") + "new.sfd", settings), "");
}

// A copy ended midway (here the process is ended by the file size limit, as
// by a kill) leaves no numbered copy that is not whole; the next copy is
// whole and the leftover of the one before goes.
TEST(BackupCopies, ACopyEndedMidwayLeavesNoCopy) {
  test::TTempFolder files("qs_files_");
  const std::string document = files.Path + "song.sfd";
  const std::string score(64 * 1024, 's');
  WriteFile(document, score);
  TEditorSettings settings;
  settings.SaveBackUp = true;
  const pid_t child = ::fork();
  if (child == 0) {
    rlimit none{0, 0}, small{4096, 4096};
    ::setrlimit(RLIMIT_CORE, &none);
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, SIG_DFL);
    MakeBackupCopy(document, settings);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the copy was ended midway";
  EXPECT_EQ(ExistingBackupNumbers(document), std::vector<int>{});
  EXPECT_EQ(MakeBackupCopy(document, settings), files.Path + "song.v1.sfd");
  EXPECT_EQ(ReadFile(files.Path + "song.v1.sfd"), score);
  EXPECT_EQ(FilesIn(files.Path), (std::set<std::string>{"song.sfd", "song.v1.sfd"}));
}

// ------------------------------------------------------------------ the main window

class DocumentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayout();
    if (!GlobalLanguage()) (new TECLanguage(&languageOwner_))->SetLanguage(kDefaultLanguage);
    dir_ = files_.NewFolder("main");
    SetAppClockForTesting([this] { return now_; });
    Start();
  }
  void TearDown() override {
    Stop();
    SetAppClockForTesting(nullptr);
  }
  void Start() {
    settings_ = std::make_unique<TSettings>(dir_ + "ProgramSetting.ini");
    main_ = std::make_unique<TFProgramModule>(nullptr, settings_.get());
    main_->SetWindowState(TWindowState::wsNormal);
  }
  void Stop() {
    if (!main_) return;
    for (TFFileEditor* doc : Documents()) doc->SetModified(false);
    main_.reset();
    settings_.reset();
  }
  std::vector<TFFileEditor*> Documents() const {
    std::vector<TFFileEditor*> docs;
    for (int i = 0; main_ && i < main_->DocumentCount(); ++i) docs.push_back(main_->Document(i));
    return docs;
  }
  // A native score file of one part.
  std::string SavedScore(const std::string& name) {
    TFFileEditor* doc = main_->NewDocument();
    const std::string file = dir_ + name;
    doc->SaveToFile(file, TDocumentFormat::Native);
    EXPECT_TRUE(main_->CloseEditor(doc));
    return file;
  }
  void Pass(TAppClock::duration time) {
    now_ += time;
    main_->TMainTimer();
  }

  TComponent languageOwner_{nullptr};
  TAppTime now_ = TAppTime{} + std::chrono::hours(1000);
  test::TTempFolder files_{"qs_files_"};
  std::string dir_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<TFProgramModule> main_;
};

TEST_F(DocumentFilesTest, AutoSaveSavesAModifiedDocumentOnceItsIntervalHasPassedAndKeepsABackup) {
  using namespace std::chrono;
  main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, true);
  ASSERT_EQ(main_->Settings.Editor.AutoSaveInterval, 300);
  const std::string file = SavedScore("song.sfd");
  TFFileEditor* doc = main_->OpenDocument(file, false);
  ASSERT_NE(doc, nullptr);
  TFFileEditor* untitled = main_->NewDocument();
  main_->RunCommand("AAddPart");
  ASSERT_TRUE(untitled->Modified());
  main_->PCFiles->SetActivePage(doc->Sheet);
  main_->RunCommand("AAddPart");
  ASSERT_TRUE(doc->Modified());
  const std::string before = ReadFile(file);
  // Four minutes after the last save: not yet.
  Pass(minutes(4));
  EXPECT_TRUE(doc->Modified());
  // Six minutes: the next look, 30 seconds on, saves it.
  Pass(minutes(2));
  EXPECT_FALSE(doc->Modified());
  EXPECT_NE(ReadFile(file), before);
  EXPECT_EQ(ReadFile(dir_ + "song.v1.sfd"), before) << "the old file is kept as the first copy";
  // Never the untitled one.
  EXPECT_TRUE(untitled->Modified());
  // A new change waits for the interval again, and the documents are
  // looked at no more than every 30 seconds.
  main_->RunCommand("AAddPart");
  Pass(seconds(100));
  EXPECT_TRUE(doc->Modified()) << "an edit soon after a save";
  Pass(seconds(201));
  EXPECT_FALSE(doc->Modified());
  main_->RunCommand("AAddPart");
  doc->LastSaveTime = now_ - minutes(10);
  Pass(seconds(10));
  EXPECT_TRUE(doc->Modified()) << "10 seconds after the last look";
  Pass(seconds(25));
  EXPECT_FALSE(doc->Modified());
  // Switched off: nothing.
  main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, false);
  main_->RunCommand("AAddPart");
  Pass(hours(2));
  EXPECT_TRUE(doc->Modified());
}

TEST_F(DocumentFilesTest, AFailingAutoSaveIsReportedOnceAndTheDocumentStaysModifiedUntilASaveWorks) {
  using namespace std::chrono;
  main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, true);
  const std::string folder = dir_ + "songs/";
  fs::create_directories(folder);
  const std::string file = SavedScore("songs/song.sfd");
  TFFileEditor* doc = main_->OpenDocument(file, false);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> reports;
  main_->AutoSaver.OnFailure = [&](TFFileEditor&, const std::string& text) { reports.push_back(text); };
  main_->RunCommand("AAddPart");
  // The folder is gone (a removed disk, a network share gone away).
  fs::remove_all(folder);
  for (int i = 0; i < 3; ++i) Pass(minutes(6));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(file), std::string::npos) << reports[0];
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(main_->DocumentCount(), 1);
  // Back again: the next look saves, and a later failure is told again.
  fs::create_directories(folder);
  Pass(minutes(6));
  EXPECT_FALSE(doc->Modified());
  EXPECT_TRUE(fs::exists(file));
  main_->RunCommand("AAddPart");
  fs::remove_all(folder);
  Pass(minutes(6));
  EXPECT_EQ(reports.size(), 2u);
}

// A file already open, named again in any other way, opens no second tab
// (whose saves would overwrite the first one's): its tab comes to the front.
TEST_F(DocumentFilesTest, AFileOpenAlreadyComesToTheFrontUnderAnyName) {
  const std::string file = SavedScore("song.sfd");
  fs::create_directories(dir_ + "sub");
  fs::create_symlink(file, dir_ + "link.sfd");
  struct TBack {
    fs::path To = fs::current_path();
    ~TBack() { fs::current_path(To); }
  } back;
  fs::current_path(dir_);  // as started from the score's folder
  TFFileEditor* doc = main_->OpenDocument("song.sfd", false);
  ASSERT_NE(doc, nullptr);
  for (const std::string& name : {file, dir_ + "sub/../song.sfd", dir_ + "link.sfd", std::string("./song.sfd")}) {
    SCOPED_TRACE(name);
    main_->NewDocument();
    ASSERT_NE(main_->ActiveEditor(), doc);
    EXPECT_EQ(main_->OpenDocument(name, false), nullptr);
    EXPECT_EQ(main_->ActiveEditor(), doc);
    EXPECT_EQ(main_->DocumentCount(), 2);
    main_->CloseEditor(main_->Document(1));
  }
}

// Files may grow to a few bytes only, as on a full disk: every write
// beyond them fails (the signal that would end the process is ignored).
struct TFileSizeLimit {
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old);
    signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, signal);
  }
  rlimit old{};
  void (*signal)(int) = nullptr;
};

// Saves and auto-saves that fail for want of room leave no backup copies
// begun (each would have stayed as one more beyond the limit); each report
// names the copy that could not be written once.
TEST_F(DocumentFilesTest, FailedSavesOnAFullDiskLeaveNoBackupCopies) {
  using namespace std::chrono;
  main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, true);
  const std::string file = SavedScore("song.sfd");
  TFFileEditor* doc = main_->OpenDocument(file, false);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> reports;
  doc->OnError = [&](const std::string& text) { reports.push_back(text); };
  main_->AutoSaver.OnFailure = [&](TFFileEditor&, const std::string& text) { reports.push_back(text); };
  main_->RunCommand("AAddPart");
  const std::string before = ReadFile(file);
  ASSERT_GT(before.size(), 64u);
  {
    TFileSizeLimit full(64);
    EXPECT_FALSE(doc->Save());
    EXPECT_FALSE(doc->Save());
    Pass(minutes(6));
  }
  EXPECT_EQ(ExistingBackupNumbers(file), std::vector<int>{});
  EXPECT_EQ(ReadFile(file), before);
  ASSERT_EQ(reports.size(), 3u);
  const std::string copy = "\"" + dir_ + "song.v1.sfd\"";
  for (const std::string& report : reports) {
    const size_t at = report.find(copy);
    EXPECT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.find(copy, at + 1), std::string::npos) << report;
  }
  EXPECT_TRUE(doc->Modified());
}

// A save into a read-only folder under a long name: the text names the
// file once and says why, and its box, with the whole text and its button,
// fits the work area.
TEST_F(DocumentFilesTest, AFailedSaveSaysWhyInABoxThatFitsTheWorkArea) {
  const std::string folder = dir_ + "read-only/";
  fs::create_directories(folder);
  const std::string file = folder + std::string(246, 'n') + ".sfd";  // 250 bytes
  TFFileEditor* doc = main_->NewDocument();
  doc->SaveToFile(file, TDocumentFormat::Native);
  std::string text;
  doc->OnError = [&](const std::string& t) { text = t; };
  for (const std::string& path : {files_.Path, dir_, folder}) ::chmod(path.c_str(), 0755);
  ::chmod(file.c_str(), 0644);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  // The administrator may write anywhere: the save runs as nobody, in a
  // process of its own that hands the text back.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    const bool saved = doc->Save();
    if (!saved) (void)!::write(pipeEnds[1], text.data(), text.size());
    ::_exit(saved ? 1 : 0);
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(folder.c_str(), 0755);
  doc->SetModified(false);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "this machine does not let the test drop its rights";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";

  EXPECT_EQ(text, "The file \"" + file + "\" could not be saved; the old file is unchanged:\n"
                  "There is no permission to write it there.");
  TFMessageBlock box(nullptr);
  box.LayoutMessageText(text);
  box.SetButtonX(box.ClientWidth() - 84);
  TButton* ok = box.AddMessageButton(kMessageOk, "OK");
  const TRect work = Screen().WorkAreaRect();
  EXPECT_LE(box.Width(), work.Width());
  EXPECT_LE(box.Height(), work.Height());
  EXPECT_GE(ok->Left(), 0);
  EXPECT_LE(ok->Left() + ok->Width(), box.ClientWidth());
  // Every character is shown, on lines the label has room for.
  const std::string shown = box.MMessageBlock->Caption();
  auto letters = [](std::string s) {
    std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
    return s;
  };
  EXPECT_EQ(letters(shown), letters(text));
  TBitmap measure(1, 1);
  measure.Canvas().Font() = box.MMessageBlock->Font();
  const int lines = static_cast<int>(std::count(shown.begin(), shown.end(), '\n')) + 1;
  EXPECT_GE(box.MMessageBlock->Height(), lines * measure.Canvas().TextHeight("A")) << shown;
  EXPECT_LE(box.MMessageBlock->Left() + box.MMessageBlock->Width(), box.ClientWidth());
}

// A file that cannot be opened says why in the interface language, in
// each of the five: a file of another program named as a score, one that
// ends before it begins, a score of a newer version, a MIDI file that is
// none (read without a question, as ".rmi" is) and a MusicXML file cut
// short. The reason names the program's
// score files, never the music font.
TEST_F(DocumentFilesTest, AFileThatCannotBeOpenedSaysWhyInTheInterfaceLanguage) {
  const struct {
    const char* Name;
    std::string Bytes;
    TReadMessage Reason;
    std::vector<std::string> Args;
    const char* Russian;
  } files[] = {
      {"other.sfd", "Notes of another program", TReadMessage::NotScoreFile, {}, "Это не файл партитуры Quillstave."},
      {"empty.sfd", "", TReadMessage::Damaged, {}, "Файл повреждён или неполон."},
      {"newer.sfd", std::string("\xFB\x11\x00Quavero data file\x02\x04\x00\x00", 24), TReadMessage::NewerScoreFile, {},
       "Файл партитуры сохранён более новой версией Quillstave, и эта версия не может его прочитать."},
      {"none.rmi", "MThx and more", TReadMessage::MidiNotStandard, {}, "Это не стандартный MIDI-файл"},
      {"cut.xml", "<?xml version=\"1.0\"?>\n<score-partwise>\n<part-list>", TReadMessage::XmlEndsInElement,
       {"part-list", "3"}, "Файл MusicXML обрывается внутри <part-list> (строка 3): он неполон."},
  };
  for (const auto& f : files) WriteFile(dir_ + f.Name, f.Bytes);
  InstallMidiImporter();
  InstallMusicXmlImporter();
  for (const char* language : kLanguageCodes) {
    GlobalLanguage()->SetLanguage(language);
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(language) + " " + f.Name);
      std::string shown;
      td::Later([&] {
        auto* box = td::WaitForModal() ? dynamic_cast<TFMessageBlock*>(Screen().ActiveForm()) : nullptr;
        if (box) shown = box->MMessageBlock->Caption();
        td::KeyToModal(VK_RETURN);
      });
      EXPECT_EQ(main_->OpenDocument(dir_ + f.Name, false), nullptr);
      std::erase(shown, '\n');
      std::string reason = FillInArguments(LanguageMessage(kReadMessageRecord, static_cast<int>(f.Reason)), f.Args);
      if (SameText(language, "RUS")) EXPECT_EQ(reason, f.Russian);
      if (!SameText(language, kDefaultLanguage)) EXPECT_NE(reason, ReadMessageEnglish(f.Reason)) << "left in English";
      // The box wraps its text: every word is there, in its order.
      std::erase(reason, '\n');
      const auto letters = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' '; });
        return text;
      };
      EXPECT_NE(letters(shown).find(letters(reason)), std::string::npos) << shown;
      EXPECT_EQ(shown.find("Quavero"), std::string::npos) << shown;
    }
  }
  GlobalLanguage()->SetLanguage(kDefaultLanguage);
}

// The file dialogs' boxes of file types (File > Open's and Save As's) name
// every type in the interface language, MusicXML files among them, not as
// English does.
TEST_F(DocumentFilesTest, TheFileDialogsNameEveryFileTypeInTheInterfaceLanguage) {
  const auto names = [](const char* form) {
    std::vector<std::string> shown;
    for (std::string type : ShownFilters(LanguageMessage(form, 2))) shown.push_back(type.substr(0, type.find(" (")));
    return shown;
  };
  GlobalLanguage()->SetLanguage(kDefaultLanguage);
  const std::vector<std::string> open = names("FProgramModule"), save = names("FFileEditor");
  ASSERT_EQ(open.size(), 4u);
  ASSERT_EQ(save.size(), 4u);
  for (const char* language : {"DEU", "FRA", "ITA", "RUS"}) {
    GlobalLanguage()->SetLanguage(language);
    for (const auto& [form, english] : {std::pair{"FProgramModule", open}, std::pair{"FFileEditor", save}}) {
      const std::vector<std::string> own = names(form);
      ASSERT_EQ(own.size(), english.size()) << language << " " << form;
      for (size_t i = 0; i < own.size(); ++i) EXPECT_NE(own[i], english[i]) << language << " " << form << " left in English";
    }
  }
  GlobalLanguage()->SetLanguage(kDefaultLanguage);
}

// The transposition and instrument presets (the Modify page's and the
// guitar list's transpositions among them) come in the interface's
// language.
TEST_F(DocumentFilesTest, ThePresetLibrariesAreThoseOfTheInterfaceLanguage) {
  const struct {
    const char* Language;
    const char* OctaveDown;
  } cases[] = {{"DEU", "Oktave abw\xC3\xA4rts"}, {"ITA", "Ottava sotto"}, {"ENU", "Octave down"}};
  for (const auto& c : cases) {
    Stop();
    GlobalLanguage()->SetLanguage(c.Language);
    Start();
    std::vector<std::string> names;
    for (const auto& t : main_->Transports->Items) names.push_back(t->Name);
    EXPECT_NE(std::find(names.begin(), names.end(), c.OctaveDown), names.end()) << c.Language;
  }
}

TEST_F(DocumentFilesTest, TheReopenListKeepsTheFilesClosedLastOverARestart) {
  const std::string a = SavedScore("a.sfd"), b = SavedScore("b.sfd"), c = SavedScore("c.sfd");
  // The last closed first; an untitled document is never listed.
  ASSERT_EQ(main_->Reopen.Entries().size(), 3u);
  EXPECT_EQ(main_->Reopen.Entries()[0].FileName, c);
  EXPECT_EQ(main_->Reopen.Entries()[2].FileName, a);
  EXPECT_EQ(main_->MIReopen->Count(), 3);
  EXPECT_EQ(main_->MIReopen->Items(0)->Caption(), c);
  // On disk at once, for a program that never reaches its normal end.
  {
    TIniFile ini(dir_ + "ProgramSetting.ini");
    EXPECT_EQ(ini.ReadInteger("Reopen", "ReopenCount", -1), 3);
    EXPECT_EQ(ini.ReadString("Reopen", "Reopen0", ""), FormatReopenDate(CurrentDay()) + "," + c);
  }
  // Opening a listed file takes it out; still open at the end, it is
  // listed first.
  ASSERT_NE(main_->OpenDocument(b, false), nullptr);
  EXPECT_EQ(main_->MIReopen->Count(), 2);
  main_->NewDocument();
  Stop();
  {
    TIniFile ini(dir_ + "ProgramSetting.ini");
    EXPECT_EQ(ini.ReadInteger("Reopen", "ReopenCount", -1), 3);
    EXPECT_EQ(ini.ReadString("Reopen", "Reopen0", ""), FormatReopenDate(CurrentDay()) + "," + b);
  }
  Start();
  ASSERT_EQ(main_->MIReopen->Count(), 3);
  EXPECT_EQ(main_->MIReopen->Items(0)->Caption(), b);
  EXPECT_EQ(main_->MIReopen->Items(1)->Caption(), c);
  EXPECT_EQ(main_->MIReopen->Items(2)->Caption(), a);
  // The Open button's arrow shows the same list below the button.
  ASSERT_EQ(main_->CMReopen->Item()->Count(), 3);
  EXPECT_EQ(main_->CMReopen->Item()->Items(2)->Caption(), a);
  auto* open = dynamic_cast<TECMenuItem*>(main_->FindComponent("MITOpen"));
  ASSERT_NE(open, nullptr);
  main_->Show();
  open->OnDropDownClick(open);
  ASSERT_NE(main_->CMReopen->PopupWindow(), nullptr);
  EXPECT_TRUE(main_->CMReopen->PopupWindow()->Visible());
  // Chosen, a file that is gone leaves the list and opens nothing.
  fs::remove(a);
  main_->Commands().File.ReopenItemClick(a);
  EXPECT_EQ(main_->MIReopen->Count(), 2);
  EXPECT_EQ(main_->CMReopen->Item()->Count(), 2);
  EXPECT_EQ(main_->DocumentCount(), 0);
  main_->Commands().File.ReopenItemClick(c);
  EXPECT_EQ(main_->DocumentCount(), 1);
  EXPECT_EQ(main_->MIReopen->Count(), 1);
}

TEST_F(DocumentFilesTest, CloseAllClosesUntilCancelAndListsImportedFilesToo) {
  InstallMusicXmlImporter();
  const std::string xml = dir_ + "entry.xml";
  fs::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/entry.xml", xml);
  const std::string native = SavedScore("native.sfd");
  TFFileEditor* first = main_->NewDocument();
  TFFileEditor* kept = main_->NewDocument();
  main_->RunCommand("AAddPart");
  ASSERT_TRUE(kept->Modified());
  ASSERT_NE(main_->OpenDocument(xml, false), nullptr);
  ASSERT_NE(main_->OpenDocument(native, false), nullptr);
  // From the last tab: the files close, the modified one is asked about
  // and kept (Cancel), and that ends it: the first tab stays too. The
  // question is asked with its document in front, whichever tab was.
  main_->PCFiles->SetActivePage(first->Sheet);
  namespace td = qs::testdriver;
  TFFileEditor* shownWhenAsked = nullptr;
  td::Later([&] {
    if (!td::WaitForModal()) return;
    shownWhenAsked = main_->ActiveEditor();
    td::KeyToModal(VK_ESCAPE);
  });
  main_->RunCommand("ACloseAll");
  EXPECT_EQ(shownWhenAsked, kept);
  ASSERT_EQ(main_->DocumentCount(), 2);
  EXPECT_EQ(main_->Document(0), first);
  EXPECT_EQ(main_->Document(1), kept);
  ASSERT_EQ(main_->Reopen.Entries().size(), 2u);
  EXPECT_EQ(main_->Reopen.Entries()[0].FileName, xml) << "closed last, from the last tab to the first";
  EXPECT_EQ(main_->Reopen.Entries()[1].FileName, native);
}

TEST(ReopenList, EntriesAreReadFromTheSettingsWhateverTheirDatesAndWrittenInOneFixedForm) {
  test::TTempFolder folder("qs_files_");
  const std::string dir = folder.Path;
  const std::string x = dir + "x, with comma.sfd", y = dir + "y.sfd", z = dir + "z.sfd";
  for (const std::string& f : {x, y, z}) WriteFile(f, "score");
  const int today = CurrentDay();
  int day = 0;
  ASSERT_TRUE(ParseReopenDate("2007-03-05", day));
  EXPECT_EQ(FormatReopenDate(day), "2007-03-05");
  for (const char* bad : {"05.03.2007", "2007-13-01", "2007-02-30", "2007-3-5", ""}) EXPECT_FALSE(ParseReopenDate(bad, day)) << bad;
  struct TCase {
    const char* What;
    std::vector<std::pair<const char*, std::string>> Keys;
    std::vector<std::pair<std::string, int>> Entries;
  };
  const int march5 = [] {
    int d = 0;
    ParseReopenDate("2007-03-05", d);
    return d;
  }();
  for (const TCase& c : std::vector<TCase>{
           {"with a count", {{"ReopenCount", "2"}, {"Reopen0", "2007-03-05," + x}, {"Reopen1", "2007-03-05," + y},
                             {"Reopen2", "2007-03-05," + z}}, {{x, march5}, {y, march5}}},
           {"without a count, up to the first gap", {{"Reopen0", "2007-03-05," + y}, {"Reopen1", "2007-03-05," + x},
                                                    {"Reopen3", "2007-03-05," + z}}, {{y, march5}, {x, march5}}},
           {"a negative count, up to the first gap", {{"ReopenCount", "-1"}, {"Reopen0", "2007-03-05," + y},
                                                     {"Reopen1", "2007-03-05," + x}, {"Reopen3", "2007-03-05," + z}},
            {{y, march5}, {x, march5}}},
           {"a count of 0", {{"ReopenCount", "0"}, {"Reopen0", "2007-03-05," + x}}, {}},
           {"a damaged count reads what is there, and ends", {{"ReopenCount", "2147483647"}, {"Reopen0", "2007-03-05," + x}},
            {{x, march5}}},
           {"dates of another locale are today's", {{"Reopen0", "05.03.2007," + x}, {"Reopen1", "3/5/07," + y}},
            {{x, today}, {y, today}}},
       }) {
    SCOPED_TRACE(c.What);
    std::remove((dir + "r.ini").c_str());
    TSettings settings(dir + "r.ini");
    for (const auto& [key, value] : c.Keys) settings.Ini().WriteString("Reopen", key, value);
    TReopenList list;
    list.Load(settings, today);
    std::vector<std::pair<std::string, int>> entries;
    for (const TReopenEntry& e : list.Entries()) entries.emplace_back(e.FileName, e.Day);
    EXPECT_EQ(entries, c.Entries);
  }
  // 21 files closed keep 20 in the list; 19 are written, the open files'
  // first.
  TReopenList list;
  std::vector<std::string> files;
  for (int i = 0; i < 21; ++i) {
    files.push_back(dir + "f" + std::to_string(i) + ".sfd");
    WriteFile(files.back(), "score");
    EXPECT_TRUE(list.Add(files.back(), march5));
  }
  EXPECT_FALSE(list.Add(files.back(), today)) << "listed already";
  EXPECT_FALSE(list.Add(dir + "missing.sfd", today));
  EXPECT_EQ(list.Entries().size(), 20u);
  std::remove((dir + "w.ini").c_str());
  TSettings settings(dir + "w.ini");
  TIniFile& ini = settings.Ini();
  list.Save(settings, {y, dir + "Untitled.sfd", y}, today);
  EXPECT_EQ(ini.ReadInteger("Reopen", "ReopenCount", 0), 19);
  EXPECT_EQ(ini.ReadString("Reopen", "Reopen0", ""), FormatReopenDate(today) + "," + y);
  EXPECT_EQ(ini.ReadString("Reopen", "Reopen1", ""), "2007-03-05," + files[20]);
  EXPECT_FALSE(ini.ValueExists("Reopen", "Reopen19"));
}

// A MusicXML file whose part name and credit run to 100,000 lines, and a
// word of 70,000 letters: the import keeps of each what a score file holds
// (10,000 lines of 65,535 characters), says so, and the score is saved
// and read back with what it kept.
TEST_F(DocumentFilesTest, AnImportedTextLongerThanAScoreKeepsIsCutAndTheScoreSaves) {
  InstallMusicXmlImporter();
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "line " + std::to_string(i) + "\n";
  const std::string word(70000, 'w');
  const std::string xml = dir_ + "long.xml";
  WriteFile(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">"
                 "<credit page=\"1\"><credit-words default-x=\"100\" default-y=\"1500\">" + lines +
                 "</credit-words></credit><part-list><score-part id=\"P1\"><part-name>" + lines +
                 "</part-name></score-part></part-list><part id=\"P1\"><measure number=\"1\"><attributes>"
                 "<divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>"
                 "<direction placement=\"above\"><direction-type><words>" + word +
                 "</words></direction-type></direction><note><pitch><step>C</step><octave>5</octave></pitch>"
                 "<duration>4</duration><type>whole</type></note></measure></part></score-partwise>\n");
  ASSERT_TRUE(test::ShownNotes().empty());
  TFFileEditor* doc = main_->OpenDocument(xml, false);
  ASSERT_NE(doc, nullptr);
  const std::vector<std::string> notes = test::ShownNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(xml), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("at most 10000 lines of at most 65535 characters"), std::string::npos) << notes[0];
  // What a text of the score holds at most, read back from a score file.
  const auto longest = [](TQSScore& score) {
    size_t lineCount = 0, lineLength = 0;
    const auto text = [&](const std::vector<std::string>& l) {
      lineCount = std::max(lineCount, l.size());
      for (const std::string& line : l) lineLength = std::max(lineLength, line.size());
    };
    for (const TQSItem* item : score.Items)
      if (const auto* t = dynamic_cast<const TQSText*>(item)) text(t->Lines);
    TQSPart* part = score.GetPiece(0)->GetPart(0);
    lineLength = std::max(lineLength, part->Name.size());
    for (const TQSItem* item : part->GetMeasure(0)->Items) {
      if (const auto* t = dynamic_cast<const TQSText*>(item)) text(t->Lines);
      if (const auto* l = dynamic_cast<const TQSLyric*>(item)) text(l->Lines);
    }
    return std::make_pair(lineCount, lineLength);
  };
  EXPECT_EQ(longest(doc->Score()), std::make_pair(size_t{10000}, size_t{65535}));
  const std::string file = dir_ + "long.sfd";
  EXPECT_NO_THROW(doc->SaveToFile(file, TDocumentFormat::Native));
  TQSScore read;
  read.LoadFromFile(file);
  EXPECT_EQ(longest(read), std::make_pair(size_t{10000}, size_t{65535}));
  EXPECT_EQ(read.GetPiece(0)->GetPart(0)->Name.substr(0, 14), "line 0\nline 1\n");
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* box = dynamic_cast<TFMessageBlock*>(Screen().Forms(i))) box->Close();
}

// A measure of thousands of notes in D major, opened from a MusicXML file
// and saved as a score file as Save As saves it, opens again as it was:
// every note, tie and sign of the measure, its clef and its key come back,
// two chords of 4,999 notes tied on as well as a chord of 9,998 notes with
// a sharp on each (more than older score files held in a measure).
TEST_F(DocumentFilesTest, AMeasureOfThousandsOfNotesIsSavedAndOpenedAgainWhole) {
  InstallMusicXmlImporter();
  const auto inD = [](std::string document) {
    const std::string divisions = "<divisions>1</divisions>";
    return document.replace(document.find(divisions), divisions.size(), divisions + "<key><fifths>2</fifths></key>");
  };
  const struct {
    const char* Name;
    std::string Document;
  } shapes[] = {
      {"tied", inD(test::ChordsOfNotes(2, 4999, 2, true))},
      {"sharps", inD(test::ChordsOfNotes(1, 9998, 1, false))},
  };
  // The kinds of the first measure's items, and of the items they hold.
  const auto kinds = [](TQSScore& score) {
    std::multiset<int> held;
    for (const TQSItem* item : score.GetPiece(0)->GetPart(0)->GetMeasure(0)->Items) {
      held.insert(item->ItemType);
      if (const auto* note = dynamic_cast<const TQSNote*>(item))
        for (const TQSItem* sign : note->Items) held.insert(1000 + sign->ItemType);
    }
    return held;
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    const std::string xml = dir_ + shape.Name + ".xml", file = dir_ + shape.Name + ".sfd";
    WriteFile(xml, shape.Document);
    TFFileEditor* doc = main_->OpenDocument(xml, false);
    ASSERT_NE(doc, nullptr);
    const std::multiset<int> written = kinds(doc->Score());
    ASSERT_EQ(written.count(kind::Note), 9998u);
    ASSERT_EQ(written.count(kind::Clef), 1u);
    ASSERT_EQ(written.count(kind::Key), 1u);
    ASSERT_GT(written.size() - written.count(1000 + kind::Accidental), 10000u);
    TQSFileImage image;
    ASSERT_TRUE(doc->DecideFileImage(file, TSaveStart::Musician, image));
    doc->SaveToFile(file, TDocumentFormat::Native, &image);
    ASSERT_TRUE(main_->CloseEditor(doc));
    TFFileEditor* again = main_->OpenDocument(file, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(kinds(again->Score()), written);
    EXPECT_TRUE(main_->CloseEditor(again));
  }
}

// A score file whose page has no height (a damaged copy of the nocturne)
// opens on the A4 sheet it names, and a note says so once; the view shows
// the page and the page export writes it. Read again, it says so again.
TEST_F(DocumentFilesTest, AScoreWhosePageHasNoSizeOpensOnAPageAndSaysSoOnce) {
  const std::string file = dir_ + "pageheight.sfd";
  fs::copy_file(std::string(QS_TEST_DATA_DIR) + "/damaged/pageheight.sfd", file);
  const auto closeNotes = [] {
    for (int i = 0; i < Screen().FormCount(); ++i)
      if (auto* box = dynamic_cast<TFMessageBlock*>(Screen().Forms(i)); box && box->Visible()) box->Close();
  };
  ASSERT_TRUE(test::ShownNotes().empty());
  TFFileEditor* doc = main_->OpenDocument(file, false);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> notes = test::ShownNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("The page size in \"" + file + "\" is damaged"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("210.0mm x 297.0mm"), std::string::npos) << notes[0];
  const TRect paper = doc->QSWindow->Geometry().PagePixelRect();
  EXPECT_GT(paper.Right, 0);
  EXPECT_GT(paper.Bottom, paper.Right) << "an upright A4 sheet";
  TMemoryStream image;
  EXPECT_NO_THROW(doc->QSWindow->ExportPage(image, efBmp, 1, 1, 1, 100, false));
  EXPECT_GT(image.Size(), 0);
  closeNotes();

  td::Later([] {
    if (td::WaitForModal()) td::KeyToModal(VK_RETURN);
  });
  EXPECT_EQ(main_->OpenDocument(file, true), nullptr);
  notes = test::ShownNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("is damaged"), std::string::npos) << notes[0];
  closeNotes();
}

TEST_F(DocumentFilesTest, AScoreOfAnOlderFormatIsRewrittenOnlyWhenTheUserAgrees) {
  const std::string file = SavedScore("old.sfd");
  TFFileEditor* doc = main_->OpenDocument(file, false);
  ASSERT_NE(doc, nullptr);
  const std::string before = ReadFile(file);
  main_->RunCommand("AAddPart");
  doc->Score().FileVersion = 768;
  // No: nothing is written, no copy is made, and the timer does not ask.
  namespace td = qs::testdriver;
  td::Later([] {
    if (td::WaitForModal()) td::KeyToModal(VK_ESCAPE);
  });
  EXPECT_FALSE(doc->Save());
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_FALSE(fs::exists(dir_ + "old.v1.sfd"));
  main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, true);
  Pass(std::chrono::hours(1));
  EXPECT_TRUE(doc->Modified());
  // Yes: saved in the current format, and the question does not come again.
  td::Later([] {
    if (td::WaitForModal()) td::KeyToModal(VK_RETURN);
  });
  EXPECT_TRUE(doc->Save());
  EXPECT_NE(ReadFile(file), before);
  EXPECT_EQ(ReadFile(dir_ + "old.v1.sfd"), before);
  EXPECT_FALSE(doc->NeedsFormatUpgrade());
  main_->RunCommand("AAddPart");
  EXPECT_TRUE(doc->Save()) << "no question";
}

namespace {

// Answers the modal windows that come up in turn, each once its title is
// the one expected (the one before may still be closing): with the key
// given; titles gets each title answered.
void AnswerInTurn(std::vector<std::pair<std::string, uint16_t>> answers, std::vector<std::string>& titles) {
  if (answers.empty()) return;
  td::Later([answers, &titles] {
    if (!td::WaitForModal()) return;
    const std::vector<std::string> texts = td::ModalTexts();
    if (texts.empty() || texts[0] != answers.front().first) {
      AnswerInTurn(answers, titles);
      return;
    }
    titles.push_back(texts[0]);
    AnswerInTurn({answers.begin() + 1, answers.end()}, titles);
    td::KeyToModal(answers.front().second);
  });
}

}  // namespace

// A part renamed in letters no code page of a score file holds: the
// automatic save writes nothing (neither the file nor a backup copy),
// leaves the document modified and says so once, without holding anyone
// up; every save the musician starts asks instead, and Cancel there writes
// nothing either. After a save of it the next refusal is told again.
TEST_F(DocumentFilesTest, AnAutoSaveNeverWritesTextsItsFileCannotHold) {
  using namespace std::chrono;
  main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, true);
  const std::string file = SavedScore("song.sfd");
  TFFileEditor* doc = main_->OpenDocument(file, false);
  ASSERT_NE(doc, nullptr);
  const std::string before = ReadFile(file);
  const std::string lost = "Letters the file cannot hold", changes = "Save changes";
  const std::string quit = main_->LProgramModule->GetMessage(6);
  for (const char* name : {"Πλήκτρα", "ボーカル"}) {
    SCOPED_TRACE(name);
    doc->Score().GetPiece(0)->GetPart(0)->Name = name;
    doc->SetModified(true);
    for (int i = 0; i < 3; ++i) Pass(minutes(6));
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(ExistingBackupNumbers(file), std::vector<int>{});
    EXPECT_TRUE(doc->Modified());
    const std::vector<std::string> notes = test::ShownNotes();
    ASSERT_EQ(notes.size(), 1u) << "told once";
    EXPECT_NE(notes[0].find(file + "\" was not saved automatically"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find(name), std::string::npos) << notes[0];
    // Every save the musician starts asks; Cancel writes nothing.
    struct TPath {
      const char* What;
      std::vector<std::pair<std::string, uint16_t>> Answers;
      std::function<bool()> Run;
    };
    for (const TPath& path : std::vector<TPath>{
             {"File > Save", {{lost, VK_ESCAPE}}, [&] { return doc->Save(); }},
             {"Yes to the document's close question", {{changes, VK_RETURN}, {lost, VK_ESCAPE}},
              [&] { return doc->CloseDocument(); }},
             {"Yes to the program's close question", {{quit, VK_RETURN}, {lost, VK_ESCAPE}},
              [&] { return main_->CloseQuery(); }},
         }) {
      SCOPED_TRACE(path.What);
      std::vector<std::string> titles;
      AnswerInTurn(path.Answers, titles);
      EXPECT_FALSE(path.Run());
      EXPECT_EQ(titles.size(), path.Answers.size());
      EXPECT_EQ(ReadFile(file), before);
      EXPECT_EQ(ExistingBackupNumbers(file), std::vector<int>{});
      EXPECT_TRUE(doc->Modified());
    }
    for (int i = 0; i < Screen().FormCount(); ++i)
      if (auto* box = dynamic_cast<TFMessageBlock*>(Screen().Forms(i))) box->Close();
    // Saved with "?" by the musician's own Yes: the next refusal is told.
    std::vector<std::string> titles;
    AnswerInTurn({{lost, VK_RETURN}}, titles);
    EXPECT_TRUE(doc->Save());
    EXPECT_NE(ReadFile(file), before);
    fs::remove(dir_ + "song.v1.sfd");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
  }
}

// A measure holding more notes and signs than a score file holds in one
// list (a chord grown paste by paste) is not saved by any save: File >
// Save (in every interface language), Save As to a new name, Yes to the
// document's and to the program's close question and the automatic save
// each say why, naming the file, before anything is written: the file
// stays as it was, no backup copy of it is made, no new file is left and
// the document stays modified.
TEST_F(DocumentFilesTest, AScoreTheFileCannotHoldIsNotSavedAndSaysWhy) {
  using namespace std::chrono;
  main_->Settings.Set(main_->Settings.Editor, &TEditorSettings::AutoSave, true);
  const std::string file = SavedScore("song.sfd"), other = dir_ + "other.sfd";
  TFFileEditor* doc = main_->OpenDocument(file, false);
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> saves, autoSaves;
  doc->OnError = [&](const std::string& text) { saves.push_back(text); };
  main_->AutoSaver.OnFailure = [&](TFFileEditor&, const std::string& text) { autoSaves.push_back(text); };
  TQSMeasure* measure = doc->Score().GetPiece(0)->GetPart(0)->GetMeasure(0);
  while (measure->ItemCount() <= kMaxListCount) CreateItemByKind(kind::Note, measure);
  doc->SetModified(true);
  const std::string before = ReadFile(file);
  const std::set<std::string> files = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }();
  const auto unchanged = [&] {
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(ExistingBackupNumbers(file), std::vector<int>{});
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, files);
    EXPECT_TRUE(doc->Modified());
  };
  const auto reason = [] {
    return FileMessageText(TFileMessage::ListTooLong,
                           {std::to_string(kMaxListCount + 1), std::to_string(kMaxListCount)});
  };
  for (const char* language : kLanguageCodes) {
    SCOPED_TRACE(language);
    GlobalLanguage()->SetLanguage(language);
    if (!SameText(language, kDefaultLanguage))
      EXPECT_EQ(reason().find("more than"), std::string::npos) << "left in English: " << reason();
    saves.clear();
    EXPECT_FALSE(doc->Save());
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find(file), std::string::npos) << saves[0];
    EXPECT_NE(saves[0].find(reason()), std::string::npos) << saves[0];
    unchanged();
  }
  GlobalLanguage()->SetLanguage(kDefaultLanguage);
  const std::string changes = "Save changes", quit = main_->LProgramModule->GetMessage(6);
  struct TPath {
    const char* What;
    std::vector<std::pair<std::string, uint16_t>> Answers;
    std::function<bool()> Run;
    std::string Named;  // the file the report names
  };
  for (const TPath& path : std::vector<TPath>{
           {"Save As to a new name", {}, [&] {
              td::Later([&] {
                if (!td::WaitForModal() || !td::ModalIsFileDialog()) return;
                td::KeyToModal(VK_END);
                td::KeyToModal(VK_HOME, ssShift);
                td::TypeToModal(other);
                td::KeyToModal(VK_RETURN);
              });
              return doc->SaveAs();
            }, other},
           {"Yes to the document's close question", {{changes, VK_RETURN}}, [&] { return doc->CloseDocument(); },
            file},
           {"Yes to the program's close question", {{quit, VK_RETURN}}, [&] { return main_->CloseQuery(); }, file},
       }) {
    SCOPED_TRACE(path.What);
    saves.clear();
    std::vector<std::string> titles;
    AnswerInTurn(path.Answers, titles);
    EXPECT_FALSE(path.Run());
    EXPECT_EQ(titles.size(), path.Answers.size());
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find(path.Named), std::string::npos) << saves[0];
    EXPECT_NE(saves[0].find(reason()), std::string::npos) << saves[0];
    unchanged();
  }
  // A native save asked of the document without a decision before it
  // refuses as early.
  EXPECT_THROW(doc->SaveToFile(file, TDocumentFormat::Native), EWriteError);
  unchanged();
  GlobalLanguage()->SetLanguage("DEU");
  Pass(minutes(6));
  ASSERT_EQ(autoSaves.size(), 1u);
  EXPECT_NE(autoSaves[0].find(file), std::string::npos) << autoSaves[0];
  EXPECT_NE(autoSaves[0].find(reason()), std::string::npos) << autoSaves[0];
  GlobalLanguage()->SetLanguage(kDefaultLanguage);
  unchanged();
  EXPECT_EQ(doc->FileName(), file);
}

// ------------------------------------------------------------------ settings

TEST_F(DocumentFilesTest, SettersWriteOnlyAChangeAndPassTheValueOnToTheScores) {
  TMainSettings& s = main_->Settings;
  const std::string ini = dir_ + "ProgramSetting.ini";
  // The Auto settings are only held without a document.
  s.SetAutoPages(true);
  EXPECT_TRUE(s.Effects.AutoPages);
  EXPECT_FALSE(TIniFile(ini).ValueExists("Effects", "AutoPages"));
  TFFileEditor* first = main_->NewDocument();
  EXPECT_TRUE(first->Score().AutoPages) << "a new document takes the held value";
  TFFileEditor* second = main_->NewDocument();
  s.SetAutoPages(false);
  EXPECT_FALSE(second->Score().AutoPages);
  EXPECT_TRUE(first->Score().AutoPages) << "only the active document's";
  EXPECT_EQ(TIniFile(ini).ReadString("Effects", "AutoPages", ""), "0");
  // Insert mode reaches every open score; the same value writes nothing.
  s.SetAddState(0x81);
  EXPECT_EQ(first->Score().AddState, TQSAddState::asInsert);
  EXPECT_EQ(second->Score().AddState, TQSAddState::asInsert);
  EXPECT_EQ(TIniFile(ini).ReadInteger("Tools", "AddState", 0), 1);
  fs::remove(ini);
  s.SetAddState(1);
  EXPECT_FALSE(fs::exists(ini));
  s.SetRecordQuantize(64);
  EXPECT_EQ(second->Score().RecordQuantize, 64);
  s.SetTwoHands(false);
  EXPECT_EQ(second->Score().TwoHandRecording, 0);
  EXPECT_EQ(TIniFile(ini).ReadString("Record", "TwoHands", ""), "0");
}

TEST_F(DocumentFilesTest, NoteNamesComeFromTheSettingsAndReachTheScores) {
  Stop();
  {
    TIniFile ini(dir_ + "ProgramSetting.ini");
    ini.WriteString("Notes", "N3", " Re");
    ini.WriteString("Notes", "N12", "");
    ini.WriteString("Notes", "N2", "Cis");
  }
  Start();
  EXPECT_EQ(NoteLetters(), "CREFGAB");
  EXPECT_EQ(NoteLetter(1), 'R');
  EXPECT_EQ(PitchName(1), "Cis");
  TFFileEditor* doc = main_->NewDocument();
  EXPECT_EQ(doc->Score().NoteNames, "CREFGAB");
  auto* piano = TFPiano::Instance();
  ASSERT_NE(piano, nullptr);
  EXPECT_EQ(piano->MKKeyboard->Keys(), "CREFGAB");
  // As the settings dialog changes them.
  main_->Settings.Notes.Names[10] = "B";
  main_->Settings.Notes.Names[11] = "H";
  main_->Settings.SaveNoteNames();
  main_->Commands().Service.NoteNamesChanged();
  EXPECT_EQ(doc->Score().NoteNames, "CREFGAH");
  EXPECT_EQ(piano->MKKeyboard->Keys(), "CREFGAH") << "the piano's keys follow";
  EXPECT_EQ(TIniFile(dir_ + "ProgramSetting.ini").ReadString("Notes", "N12", ""), "H");
  // The program's own letters again for the other tests.
  Stop();
  fs::remove(dir_ + "ProgramSetting.ini");
  Start();
  EXPECT_EQ(NoteLetters(), "CDEFGAB");
}

TEST_F(DocumentFilesTest, ANewScoreTakesTheDrumMapOfItsFile) {
  const std::string folder = files_.NewFolder("drums");
  WriteFile(folder + "DrumMap.ini",
            "[Drums]\nPitch36=Bass drum,3,30,1\nPitch38=Snare,,34,0\nPitch42=Hi-hat\nPitch20=Too low,1,1,1\n");
  platform::SetProgramDirForTesting(folder);
  TFFileEditor* doc = main_->NewDocument();
  platform::SetProgramDirForTesting("");
  const TQSScore& score = doc->Score();
  std::vector<std::tuple<int, std::string, int, int, int>> entries;
  // The file numbers a style by its place in the palette's list, the score
  // by its own list of drum instruments: read back as the file means it.
  for (const TQSDrumMapEntry& e : score.DrumMap)
    if (e.Key == 36 || e.Key == 38 || e.Key == 42 || e.Key == 20)
      entries.emplace_back(e.Key, e.Name, StyleOfDrumHead(score, TFNotes::SharedDrumStyles(), e.Head), e.Position,
                           e.Use);
  EXPECT_EQ(entries, (std::vector<std::tuple<int, std::string, int, int, int>>{
                         {36, "Bass drum", 3, 30, 1}, {38, "Snare", 255, 34, 0}, {42, "Hi-hat", 255, 64, 0}}));
  EXPECT_NE(score.DrumEntryByKey(36), nullptr) << "the lookups are rebuilt";
}

// ------------------------------------------------------------------ start-up

TEST(StartUp, TheLanguageIsTheStoredOneElseTheLocalesElseTheKeyboards) {
  struct TCase {
    const char* Stored;
    const char* Locale;
    std::vector<std::string> Layouts;
    const char* Expected;
  };
  for (const TCase& c : {TCase{"fra", "DEU", {"ru"}, "FRA"}, TCase{"XYZ", "", {"us", "de"}, "DEU"},
                         TCase{"", "", {"de", "ua"}, "RUS"}, TCase{"", "", {"fr", "it"}, "FRA"},
                         TCase{"", "", {"it"}, "ITA"}, TCase{"", "", {"us"}, "ENU"}, TCase{"", "", {}, "ENU"},
                         TCase{"", "ITA", {"de"}, "ITA"}, TCase{"", "ENU", {"ru"}, "ENU"}}) {
    EXPECT_EQ(ChooseLanguage(c.Stored, c.Locale, c.Layouts), c.Expected) << c.Stored << "/" << c.Locale;
  }
  test::TTempFolder folder("qs_files_");
  const std::string dir = folder.Path;
  WriteFile(dir + "keyboard", "# KEYBOARD CONFIGURATION\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de,ru(phonetic)\"\n");
  const char* saved = std::getenv("XKB_DEFAULT_LAYOUT");
  const std::string keep = saved ? saved : "";
  ::unsetenv("XKB_DEFAULT_LAYOUT");
  EXPECT_EQ(KeyboardLayouts(dir + "keyboard"), (std::vector<std::string>{"de", "ru"}));
  ::setenv("XKB_DEFAULT_LAYOUT", "it", 1);
  EXPECT_EQ(KeyboardLayouts(dir + "keyboard"), (std::vector<std::string>{"it"}));
  if (saved) ::setenv("XKB_DEFAULT_LAYOUT", keep.c_str(), 1);
  else ::unsetenv("XKB_DEFAULT_LAYOUT");
  EXPECT_TRUE(KeyboardLayouts(dir + "none").empty() || std::getenv("XKB_DEFAULT_LAYOUT"));
}

TEST(StartUp, TheStartUpThreadRunsItsStepOnTheWindowThreadAndWaitsUntilItIsEnded) {
  bool ran = false, onWindowThread = false;
  TMainThread thread([&] {
    ran = true;
    onWindowThread = TThread::IsMainThread();
  });
  thread.Start();
  for (int i = 0; i < 500 && !ran; ++i) {
    Application().ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(ran);
  EXPECT_TRUE(onWindowThread);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(thread.Finished());
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
}

// Libraries whose counts are damaged hold up nothing: the main window is
// made with the entries the files hold, the damaged files are said
// together once it stands, and a file is said once however often it is
// read; one found later is said at once.
TEST(StartUp, DamagedLibrariesAreReadAsFarAsTheyHoldAndSaidOnceTheWindowStands) {
  test::TProgramFolder folder(true);
  const std::string terms = folder.Dir() + "Terms.ini", chords = folder.Dir() + "Chords.ini";
  WriteFile(terms, "[Terms]\nTermMax=2147483647\nTerm0=mf,1,0,70\nTerm1=Allegro,2,120,0\n");
  WriteFile(chords, "[Chords]\nChordMax=2147483647\nChord0=X\nChord1=Xm\n");
  std::vector<std::string> said;
  TDamagedFileReports reports([&said](const std::string& text) { said.push_back(text); });
  TComponent owner(nullptr);
  if (!GlobalLanguage()) (new TECLanguage(&owner))->SetLanguage(kDefaultLanguage);
  InstallLayout();
  TSettings settings(folder.Dir() + "ProgramSetting.ini");
  auto main = std::make_unique<TFProgramModule>(nullptr, &settings);
  ASSERT_NE(TFTerms::Instance(), nullptr);
  EXPECT_EQ(TFTerms::Instance()->Library().Items.size(), 2u);
  EXPECT_TRUE(said.empty()) << "nothing is said before the window stands";
  reports.Started();
  ASSERT_EQ(said.size(), 1u);
  for (const std::string& file : {terms, chords}) {
    EXPECT_NE(said[0].find("\"" + file + "\" is damaged: it counts 2147483647 entries but holds 2"), std::string::npos)
        << said[0];
  }
  TFTerms::Instance()->LoadTerms();
  EXPECT_EQ(said.size(), 1u) << "said once";
  const std::string symbols = folder.Dir() + "Symbols.ini";
  WriteFile(symbols, "[Symbols]\nSymbolMax=3\n");
  TIniFile(symbols).ReadNumberedValues("Symbols", "SymbolMax", "Symbol");
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[1].find(symbols), std::string::npos);
  main.reset();
}

// Counts below the keys a file holds: the expressions library counting -7
// of its terms, the guitar library -1 of two guitars, the recent files -1
// of two. Each is read up to its first missing key, as an older file
// without a count is; the box says what each library holds. The recent
// files' -1 is what older settings wrote, no damage: the box does not name
// the settings, and the end of the program writes the recent files back
// with their count.
TEST(StartUp, NegativeCountsReadTheKeysUpToTheFirstMissingOne) {
  test::TProgramFolder folder(true);
  const std::string terms = folder.Dir() + "Terms.ini", guitars = folder.Dir() + "Guitars.ini",
                    program = folder.Dir() + "ProgramSetting.ini";
  WriteFile(terms, "[Terms]\nTermMax=-7\nTerm0=mf,1,0,70\nTerm1=Allegro,2,120,0\nTerm2=dolce,0,0,0\n"
                   "Term4=lost,0,0,0\n");
  WriteFile(guitars, "[Guitar]\nGuitarMax=-1\nGuitar0=Guitar6.gtr\nGuitar1=GuitarDropD.gtr\n");
  const std::string x = folder.Dir() + "x.sfd", y = folder.Dir() + "y.sfd";
  for (const std::string& f : {x, y}) WriteFile(f, "score");
  WriteFile(program, "[Reopen]\nReopenCount=-1\nReopen0=2007-03-05," + x + "\nReopen1=2007-03-05," + y + "\n");
  std::vector<std::string> said;
  TDamagedFileReports reports([&said](const std::string& text) { said.push_back(text); });
  TComponent owner(nullptr);
  if (!GlobalLanguage()) (new TECLanguage(&owner))->SetLanguage(kDefaultLanguage);
  InstallLayout();
  {
    TSettings settings(program);
    auto main = std::make_unique<TFProgramModule>(nullptr, &settings);
    ASSERT_NE(TFTerms::Instance(), nullptr);
    EXPECT_EQ(TFTerms::Instance()->Library().Items.size(), 3u);
    TFGuitar* guitar = nullptr;
    for (TECTabSheet* sheet : main->ToolSheets)
      if (auto* page = dynamic_cast<TFGuitar*>(main->PaletteOf(sheet))) guitar = page;
    ASSERT_NE(guitar, nullptr);
    EXPECT_EQ(guitar->Guitars().size(), 2u);
    ASSERT_EQ(main->MIReopen->Count(), 2);
    EXPECT_EQ(main->MIReopen->Items(0)->Caption(), x);
    reports.Started();
    ASSERT_EQ(said.size(), 1u);
    for (const auto& [file, counted, held] : {std::tuple{terms, -7, 3}, std::tuple{guitars, -1, 2}})
      EXPECT_NE(said[0].find("\"" + file + "\" is damaged: it counts " + std::to_string(counted) +
                             " entries but holds " + std::to_string(held) + "."),
                std::string::npos)
          << said[0];
    EXPECT_EQ(said[0].find("\"" + program + "\""), std::string::npos) << said[0];
  }
  TIniFile written(program);
  EXPECT_EQ(written.ReadInteger("Reopen", "ReopenCount", 0), 2);
  EXPECT_EQ(written.ReadString("Reopen", "Reopen0", ""), "2007-03-05," + x);
  EXPECT_EQ(written.ReadString("Reopen", "Reopen1", ""), "2007-03-05," + y);
}

// A splash window that only records what is done to it.
struct TFakeSplash : TSplash {
  explicit TFakeSplash(std::vector<std::string>& log) : Log(log) {}
  void SetClosable() override { Log.push_back("closable"); }
  bool Visible() const override { return true; }
  void Close() override { Log.push_back("closed"); }
  std::vector<std::string>& Log;
};

TEST_F(DocumentFilesTest, TheSplashIsShownOnlyWithItsPictureAndClosesAtTheFirstTick) {
  std::vector<std::string> log;
  SetSplashFactory([&log](const std::string& picture) -> std::unique_ptr<TSplash> {
    log.push_back(fs::path(picture).filename().string());
    return std::make_unique<TFakeSplash>(log);
  });
  const std::string folder = files_.NewFolder("splash");
  platform::SetProgramDirForTesting(folder);
  ShowSplash();
  EXPECT_EQ(Splash(), nullptr) << "no picture, no splash";
  WriteFile(folder + "About.bmp", "BM");
  ShowSplash();
  platform::SetProgramDirForTesting("");
  ASSERT_NE(Splash(), nullptr);
  ReleaseSplash();
  Pass(std::chrono::milliseconds(220));
  EXPECT_EQ(Splash(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"About.bmp", "closable", "closed"}));
  SetSplashFactory(nullptr);
}

TEST_F(DocumentFilesTest, TheCommandLineOpensItsFilesAndKnowsPlayAndPrint) {
  EXPECT_EQ(CommandLineSwitch("/A"), TCommandLineSwitch::Play);
  EXPECT_EQ(CommandLineSwitch("/p"), TCommandLineSwitch::Print);
  EXPECT_EQ(CommandLineSwitch("/x"), TCommandLineSwitch::None);
  const std::string a = SavedScore("a.sfd"), b = SavedScore("b.sfd");
  // Playing and printing are not part of the program: the switches open
  // nothing and change nothing.
  main_->ProcessCommandLine({a, "/p", b, "/a"});
  ASSERT_EQ(main_->DocumentCount(), 2);
  EXPECT_EQ(main_->ActiveEditor()->FileName(), b);
}

// Scores named on the command line from their folder, or by a way round,
// are known by their full names: closed, they go into the reopen list so,
// and it opens them from any other working folder.
TEST_F(DocumentFilesTest, AScoreOpenedByARelativeNameIsListedByItsFullName) {
  const std::string a = SavedScore("a.sfd"), b = SavedScore("b.sfd");
  fs::create_directories(dir_ + "sub");
  struct TBack {
    fs::path To = fs::current_path();
    ~TBack() { fs::current_path(To); }
  } back;
  fs::current_path(dir_);  // as started from the scores' folder
  main_->ProcessCommandLine({"a.sfd", "./sub/../b.sfd"});
  ASSERT_EQ(main_->DocumentCount(), 2);
  EXPECT_EQ(main_->Document(0)->FileName(), a);
  EXPECT_EQ(main_->Document(1)->FileName(), b);
  ASSERT_TRUE(main_->RunCommand("ACloseAll"));
  ASSERT_EQ(main_->MIReopen->Count(), 2);
  EXPECT_EQ(main_->MIReopen->Items(0)->Caption(), a);
  EXPECT_EQ(main_->MIReopen->Items(1)->Caption(), b);
  fs::current_path(dir_ + "sub");
  main_->Commands().File.ReopenItemClick(b);
  ASSERT_EQ(main_->DocumentCount(), 1);
  EXPECT_EQ(main_->ActiveEditor()->FileName(), b);
}

TEST_F(DocumentFilesTest, TheZoomCommandsAndChoicesStayWithinTheirBounds) {
  auto* choices = dynamic_cast<TECMenuItem*>(main_->FindComponent("MIZoom"));
  ASSERT_NE(choices, nullptr);
  ASSERT_EQ(choices->Count(), 14);
  choices->Items(3)->OnClick(choices->Items(3));  // without a document: nothing
  TFFileEditor* doc = main_->NewDocument();
  TQSWindow& view = *doc->QSWindow;
  TECMenuItem* largest = choices->Items(choices->Count() - 1);
  EXPECT_EQ(largest->Caption(), "900 %");
  largest->OnClick(largest);
  EXPECT_EQ(view.Zoom, 900);
  main_->RunCommand("AZoomIn");
  EXPECT_EQ(view.Zoom, 900);
  choices->Items(0)->OnClick(choices->Items(0));
  EXPECT_EQ(view.Zoom, 25);
  main_->RunCommand("AZoomOut");
  EXPECT_EQ(view.Zoom, 25);
  main_->RunCommand("AZoomIn");
  EXPECT_EQ(view.Zoom, 50);
  main_->RunCommand("AActualScale");
  EXPECT_EQ(view.Zoom, 100);
}

}  // namespace
