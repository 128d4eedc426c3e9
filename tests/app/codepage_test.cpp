// The single-byte texts of the program's files follow the interface
// language the program starts in and changes to: a Russian program keeps
// Cyrillic names in scores, templates and libraries, reads its shipped
// libraries in their letters, and tells when a text cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "base/safefile.h"
#include "base/text.h"
#include "common/environment.h"
#include "common/library_support.h"
#include "common/texts_kept.h"
#include "main_window_fixture.h"
#include "started_program.h"
#include "dialogs/libraries.h"
#include "dialogs/objectproperties.h"
#include "dialogs/scoretemplate.h"
#include "layout/layout.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/catalogue.h"
#include "uikit/language.h"
#include "uikit/lrf.h"
#include "uikit/messagebox.h"
#include "uikit/settings.h"

namespace qs {
namespace {

namespace td = testdriver;

TQSPart& FirstPart(TQSScore& score) { return *score.GetPiece(0)->GetPart(0); }

std::string FileBytes(const std::string& path) { return ReadFileText(path); }

TEST(ProgramLanguage, StartedInRussianItKeepsCyrillicNamesInScoresTemplatesAndLibraries) {
  TStartedProgram program("ru_RU.UTF-8");
  ASSERT_EQ(program.Language, "RUS");
  const std::string violin = "Скрипка", piece = "Моя песня", preset = "Альт: чистая квинта вниз";
  const std::string violinBytes = "\xD1\xEA\xF0\xE8\xEF\xEA\xE0";  // Windows-1251
  TChangedTextLog changed;

  // A score of the program's: the document saves it, a fresh score reads it.
  TFFileEditor* doc = program.Main->NewDocument();
  FirstPart(doc->Score()).Name = violin;
  doc->Score().GetPiece(0)->Name = piece;
  doc->Score().Composer = "Пётр Ильич";
  const std::string file = program.Dir() + "rus.sfd";
  doc->SaveToFile(file, TDocumentFormat::Native);
  EXPECT_NE(FileBytes(file).find(violinBytes), std::string::npos);
  TQSScore read;
  read.LoadFromFile(file);
  EXPECT_EQ(FirstPart(read).Name, violin);
  EXPECT_EQ(read.GetPiece(0)->Name, piece);
  EXPECT_EQ(read.Composer, "Пётр Ильич");
  // The command line reads it as the program does.
  const std::string printed = PrintedContents(program, file, "ru_RU.UTF-8");
  EXPECT_NE(printed.find(violin), std::string::npos) << printed;

  // A score template, as the wizard saves and lists it.
  TScoreSetup setup;
  setup.Title = {piece};
  setup.Author = {"Пётр Ильич"};
  setup.Parts[0].Name = violin;
  setup.Parts[0].ShortName = "Скр.";
  SaveScoreTemplate(UserTemplateFile("Квартет"), setup);
  TScoreSetup back;
  LoadScoreTemplate(FindTemplateFile("Квартет"), back);
  EXPECT_EQ(back.Title, setup.Title);
  EXPECT_EQ(back.Author, setup.Author);
  EXPECT_EQ(back.Parts, setup.Parts);

  // An entry of the transposition library the main window keeps.
  TQSTransports& library = *program.Main->Transports;
  TQSTransportDescription* added = library.Add();
  added->Name = preset;
  added->SetCount(1);
  added->Values[0].Shift = -7;
  library.SaveToFile();
  TQSTransports again;
  again.FileName = library.FileName;
  again.LoadFromFile();
  ASSERT_EQ(again.Count(), library.Count());
  EXPECT_EQ(again.Get(again.Count() - 1)->Name, preset);
  EXPECT_TRUE(changed.Texts().empty()) << changed.Texts().front().Text;

  // Opened with the interface switched to English the file reads in the
  // code page it names, and saved from there it reads as Cyrillic again
  // back in Russian.
  ASSERT_TRUE(program.Main->RunCommand("AEnglish"));
  TQSScore western;
  western.LoadFromFile(file);
  EXPECT_EQ(FirstPart(western).Name, violin);
  western.SaveToFile(file);
  EXPECT_TRUE(changed.Texts().empty());
  ASSERT_TRUE(program.Main->RunCommand("ARussian"));
  TQSScore russian;
  russian.LoadFromFile(file);
  EXPECT_EQ(FirstPart(russian).Name, violin);
}

TEST(ProgramLanguage, TheShippedLibrariesReadInTheLanguageTheProgramStartsIn) {
  struct TCase {
    const char* Locale;
    const char* Language;
    const char* FirstGroup;   // of the instrument chooser
    const char* FirstPreset;  // of every transposition list
  };
  for (const TCase& c : {TCase{"en_GB.UTF-8", "ENU", "Woodwinds", "B flat: major second down"},
                         TCase{"de_DE.UTF-8", "DEU", "Holzbläser", "B: große Sekunde abwärts"},
                         TCase{"fr_FR.UTF-8", "FRA", "Bois", "Si bémol : seconde majeure descendante"},
                         TCase{"it_IT.UTF-8", "ITA", "Legni", "Si bemolle: seconda maggiore sotto"},
                         TCase{"ru_RU.UTF-8", "RUS", "Деревянные духовые", "Си-бемоль: большая секунда вниз"}}) {
    SCOPED_TRACE(c.Locale);
    TStartedProgram program(c.Locale);
    ASSERT_EQ(program.Language, c.Language);
    ASSERT_GT(program.Main->Instruments->Count(), 0);
    EXPECT_EQ(program.Main->Instruments->Get(0)->Group, c.FirstGroup);
    ASSERT_GT(program.Main->Transports->Count(), 0);
    EXPECT_EQ(program.Main->Transports->Get(0)->Name, c.FirstPreset);
    // The Modify page's interval list and the part properties' presets.
    EXPECT_EQ(program.Main->TransposePresets().front().Name, c.FirstPreset);
    TFPartProperties properties(nullptr, nullptr, program.Main->Transports.get());
    ASSERT_GT(properties.CBTransport->Items().Count(), 1);
    EXPECT_EQ(properties.CBTransport->Items()[1], c.FirstPreset);
  }
}

using test::ShownNotes;

// A new document whose texts no code page of a file holds together: a
// Cyrillic part name and a composer with a German letter.
TFFileEditor* NewMixedDocument(TStartedProgram& program) {
  TFFileEditor* doc = program.Main->NewDocument();
  FirstPart(doc->Score()).Name = "Скрипка";
  doc->Score().Composer = "Clara Müller";
  return doc;
}

// A score whose texts no code page of a file holds whole, written by the
// document's plain write (which asks nothing; the program's own saves
// decide first), says after the save what the file holds for them, without advice that cannot help (the score keeps
// its code page whatever the interface language). A library, which follows
// the interface language, is told how to keep them.
TEST(ProgramLanguage, ATextTheCodePageCannotHoldIsSavedWithAWordOfWhatChanged) {
  TStartedProgram program("en_US.UTF-8");
  ASSERT_EQ(program.Language, "ENU");
  TFFileEditor* doc = NewMixedDocument(program);
  doc->Score().GetPiece(0)->Name = "Allegro";
  const std::string file = program.Dir() + "western.sfd";
  const std::string advice = "with the interface in their language";
  ASSERT_TRUE(ShownNotes().empty());
  doc->SaveToFile(file, TDocumentFormat::Native);
  const std::vector<std::string> notes = ShownNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(file), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("Windows-1252"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("Скрипка (written as ???????" ")"), std::string::npos) << notes[0];
  EXPECT_EQ(notes[0].find("Allegro"), std::string::npos) << "only the changed texts are named";
  EXPECT_EQ(notes[0].find("Müller"), std::string::npos) << "only the changed texts are named";
  EXPECT_EQ(notes[0].find(advice), std::string::npos) << notes[0];
  // The same report again (another write of the same file) is not
  // repeated; a library entry saved the same way has its own.
  doc->SaveToFile(file, TDocumentFormat::Native);
  EXPECT_EQ(ShownNotes().size(), 1u);
  TQSTransportDescription* added = program.Main->Transports->Add();
  added->Name = "Альт";
  program.Main->Transports->SaveToFile();
  ASSERT_EQ(ShownNotes().size(), 2u);
  EXPECT_NE(ShownNotes()[1].find(advice), std::string::npos) << ShownNotes()[1];
  // Russian again: the library written whole, nothing to tell.
  ASSERT_TRUE(program.Main->RunCommand("ARussian"));
  program.Main->Transports->SaveToFile();
  EXPECT_EQ(ShownNotes().size(), 2u);
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* box = dynamic_cast<TFMessageBlock*>(Screen().Forms(i))) box->Close();
}

// The band named in the Russian interface, then Service > German: File >
// Save writes the names the score holds, without a word, and the file
// reads back with them in German as in Russian.
TEST(ProgramLanguage, ALiveSwitchOfTheLanguageLeavesWhatASaveWrites) {
  TStartedProgram program("ru_RU.UTF-8");
  ASSERT_EQ(program.Language, "RUS");
  TFFileEditor* doc = program.Main->NewDocument();
  TQSPiece& piece = *doc->Score().GetPiece(0);
  const std::vector<std::string> names = {"Вокал", "Электрогитара", "Бас-гитара", "Ударные"};
  while (piece.PartCount() < static_cast<int>(names.size())) piece.AddPart();
  for (size_t i = 0; i < names.size(); ++i) piece.GetPart(static_cast<int>(i))->Name = names[i];
  doc->Score().Composer = "Пётр Ильич";
  const std::string file = program.Dir() + "band.sfd";
  doc->SetFileName(file);
  doc->HasFile = true;
  ASSERT_TRUE(program.Main->RunCommand("ADeutsch"));
  ASSERT_TRUE(doc->Save());
  EXPECT_TRUE(ShownNotes().empty());
  for (const char* language : {"ADeutsch", "ARussian"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(program.Main->RunCommand(language));
    TQSScore read;
    read.LoadFromFile(file);
    ASSERT_EQ(read.GetPiece(0)->PartCount(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(read.GetPiece(0)->GetPart(static_cast<int>(i))->Name, names[i]);
    EXPECT_EQ(read.Composer, "Пётр Ильич");
  }
}

// A score whose texts no code page holds whole asks before File > Save
// writes anything: Cancel leaves the file and the document as they were,
// Yes writes it with "?" for the letters the file cannot hold, and says
// nothing more after the save.
TEST(ProgramLanguage, ASaveAsksBeforeItWritesTextsItsFileCannotHold) {
  TStartedProgram program("de_DE.UTF-8");
  ASSERT_EQ(program.Language, "DEU");
  TFFileEditor* doc = NewMixedDocument(program);
  const std::string file = program.Dir() + "mixed.sfd";
  SafeSaveText(file, "old");
  doc->SetFileName(file);
  doc->HasFile = true;
  doc->SetModified(true);
  for (const uint16_t key : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(key);
    std::vector<std::string> asked;
    td::Later([&] {
      if (!td::WaitForModal()) return;
      asked = td::ModalTexts();
      td::KeyToModal(key);
    });
    EXPECT_EQ(doc->Save(), key == VK_RETURN);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], "Buchstaben, die die Datei nicht aufnehmen kann");
    std::string all;
    for (const std::string& text : asked) all += text + "\n";
    EXPECT_NE(all.find("Скрипка (gespeichert als ???????" ")"), std::string::npos) << all;
    EXPECT_NE(all.find(file), std::string::npos) << all;
    EXPECT_NE(all.find("Trotzdem speichern?"), std::string::npos) << all;
    EXPECT_EQ(doc->Modified(), key != VK_RETURN);
    if (key == VK_ESCAPE) {
      EXPECT_EQ(FileBytes(file), "old");
    }
  }
  TQSScore read;
  read.LoadFromFile(file);
  EXPECT_EQ(FirstPart(read).Name, "???????");
  EXPECT_EQ(read.Composer, "Clara Müller");
  EXPECT_TRUE(ShownNotes().empty());
}

// The texts of MusicXML files as other programs write them, and the
// letters they hold in UTF-8.
struct TTextsFile {
  const char* Name;
  std::vector<std::string> Texts;
};
const std::vector<std::string> kLatin1Texts = {
    "Café crème", "Gabriel Fauré", "© 1901 Éditions", "Flûte", "Violoncelle à cordes", "très vif", "Là", "été",
    "déjà"};
const TTextsFile kTextsFiles[] = {
    // Labelled UTF-8, saved in Latin-1.
    {"texts_latin1.xml", kLatin1Texts},
    // The same with the software that wrote it named in UTF-8.
    {"texts_latin1_software.xml", kLatin1Texts},
    // Declared ISO-8859-1, with the quotes, ellipsis, euro sign and dash of
    // Windows-1252.
    {"texts_iso8859_1.xml",
     {"Café crème", "Gabriel Fauré", "© 1901 Éditions", "Flûte", "Violoncelle à cordes",
      "“très vif” … 5 € – fin", "Là", "été", "déjà"}},
    // Labelled UTF-8, saved in Windows-1251.
    {"texts_cp1251.xml",
     {"Песня о родине", "Пётр Ильич Чайковский", "© 1878 Юргенсон", "Скрипка", "Виолончель", "весело, не спеша",
      "Ой", "не", "спи"}},
};

// A MusicXML file shows the same letters whatever the interface language:
// opened in each of the five, the score holds the letters its bytes
// stand for, never the interface language's code page's, and so do its
// native save reopened and its exports, which are UTF-8 a strict reader
// takes.
TEST(ProgramLanguage, AMusicXmlFileShowsTheSameLettersInEveryLanguage) {
  InstallMusicXmlImporter();
  TStartedProgram program("en_US.UTF-8");
  ASSERT_EQ(program.Language, "ENU");
  std::map<std::string, std::vector<std::string>> first;
  for (const char* language : {"AEnglish", "ARussian", "ADeutsch", "AFrench", "AItalian"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(program.Main->RunCommand(language));
    for (const TTextsFile& f : kTextsFiles) {
      SCOPED_TRACE(f.Name);
      const std::string copy = program.Dir() + std::string(language) + "_" + f.Name;
      std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/" + f.Name, copy);
      TFFileEditor* doc = program.Main->OpenDocument(copy, false);
      ASSERT_NE(doc, nullptr);
      const std::vector<std::string> texts = test::ScoreTexts(doc->Score());
      test::ExpectTextsKept(doc->Score(), f.Texts);
      // Composer, rights and the first part's name.
      test::ExpectExportsCarry(doc->Score(), f.Texts, {f.Texts[1], f.Texts[2], f.Texts[3]});
      // Saved as File > Save As saves it, and opened again.
      const std::string saved = copy + ".sfd";
      doc->SaveToFile(saved, TDocumentFormat::Native);
      EXPECT_TRUE(ShownNotes().empty()) << "the score file loses letters";
      TQSScore read;
      read.LoadFromFile(saved);
      const std::vector<std::string> readTexts = test::ScoreTexts(read);
      for (const std::string& t : f.Texts) EXPECT_TRUE(test::HoldsText(readTexts, t)) << t;
      if (!first.count(f.Name)) first[f.Name] = texts;
      else EXPECT_EQ(texts, first[f.Name]) << "the interface language changes the letters";
      doc->SetModified(false);
      ASSERT_TRUE(program.Main->CloseEditor(doc));
    }
  }
}

// File > Open over a folder of every kind of file, as the file list fills
// its lines and sorts them by type: the scores and music files are listed
// with the folders (the rest is left out by the dialog's file types), the
// program's own scores and the music files (any case) named in the
// interface language, every folder as the system names it.
TEST(ProgramLanguage, TheOpenDialogNamesTheProgramsScoresAmongEveryOtherKindOfFile) {
  TStartedProgram program("de_DE.UTF-8");
  ASSERT_EQ(program.Language, "DEU");
  const std::filesystem::path folder = program.Dir() + "Gemischt";
  const std::vector<std::string> scores = {"Nocturne.sfd", "ALT.SFD"};
  const std::vector<std::string> music = {"Duett.xml", "Duett.mxl", "Lied.mid", "LIED.KAR"};
  const std::vector<std::string> folders = {"Entwürfe", "alt.sfd"};  // a folder, whatever its name
  const std::vector<std::string> unlisted = {"Fermate.smb", "C7.chd", "Titel.png", "Notizen.txt", "LIESMICH"};
  for (const std::string& name : folders) std::filesystem::create_directories(folder / name);
  for (const auto* names : {&scores, &music, &unlisted})
    for (const std::string& name : *names) std::ofstream(folder / name, std::ios::binary) << "take";
  std::vector<std::string> listed = scores;
  listed.insert(listed.end(), music.begin(), music.end());
  listed.insert(listed.end(), folders.begin(), folders.end());
  std::vector<std::vector<std::string>> lines;
  td::Later([&] {
    lines = td::ModalFileList(folder.string(), 0, 2);
    td::KeyToModal(VK_ESCAPE);
  });
  ASSERT_TRUE(program.Main->RunCommand("AOpen"));
  std::map<std::string, std::string> types;
  for (const std::vector<std::string>& cells : lines) types[cells.at(0)] = cells.at(2);
  ASSERT_EQ(types.size(), listed.size()) << "the scores, music files and folders are listed, nothing else";
  for (const std::string& name : listed) ASSERT_EQ(types.count(name), 1u) << name;
  const std::string score = CatalogueText(TMessageId::FileTypeScore);
  ASSERT_FALSE(score.empty());
  for (const std::string& name : scores) EXPECT_EQ(types[name], score) << name;
  const TMessageId musicTypes[] = {TMessageId::FileTypeMusicXml, TMessageId::FileTypeCompressedMusicXml,
                                   TMessageId::FileTypeMidi, TMessageId::FileTypeKaraoke};
  for (size_t i = 0; i < music.size(); ++i) {
    EXPECT_EQ(types[music[i]], CatalogueText(musicTypes[i])) << music[i];
    EXPECT_NE(types[music[i]], CatalogueText(musicTypes[i], "ENU")) << music[i] << " in German";
  }
  for (const std::string& name : folders) {
    EXPECT_FALSE(types[name].empty()) << name;
    EXPECT_NE(types[name], score) << name << ": the system names it";
  }
}

}  // namespace
}  // namespace qs
