// The command-line report of what a score holds, read by people.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/documentscore.h"
#include "app/printcontents.h"
#include "common/temp_folder.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "started_program.h"

using namespace qs;

namespace {

// A song with a title, a composer and a lyricist, notes, a rest, a grace
// note, a slur and a dynamic.
constexpr const char* kSong = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise>
  <work><work-title>Evening Song</work-title></work>
  <identification>
    <creator type="composer">Clara Weber</creator>
    <creator type="lyricist">Hans Roth</creator>
  </identification>
  <part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>
        <clef><sign>G</sign><line>2</line></clef></attributes>
      <direction placement="below"><direction-type><dynamics><p/></dynamics></direction-type></direction>
      <note><grace/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>
        <notations><slur type="start"/></notations></note>
      <note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>
        <notations><slur type="stop"/></notations></note>
      <note><rest/><duration>2</duration><voice>1</voice><type>half</type></note>
    </measure>
  </part>
</score-partwise>
)";

class PrintContentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayout();
    InstallMusicXmlImporter();
    SetUpDocumentScore(score);
  }
  std::string Load(const char* text, const char* name) {
    const std::string file = folder.Path + name;
    std::ofstream(file) << text;
    score.LoadFromFile(file);
    std::remove(file.c_str());
    return file;
  }
  // Tests run side by side (and in other checkouts): each has its own folder.
  test::TTempFolder folder;
  TQSScore score;
};

TEST_F(PrintContentsTest, AnImportedSongIsToldInAMusiciansWords) {
  Load(kSong, "evening.musicxml");
  const std::string report = ContentsReport(score, false);
  for (const char* said : {"Title: Evening Song\n", "Composer: Clara Weber\n", "Lyricist: Hans Roth\n",
                           "Piece 1: 1 measure, 1 part, 1 staff", "Voice\n", "2 notes", "1 grace note",
                           "1 rest,", "1 slur or tie", "1 dynamic", "Page: 210 x 297 mm, portrait"})
    EXPECT_NE(report.find(said), std::string::npos) << said << " is missing from:\n" << report;
  // No class names, no format version of a file that is not ours, no
  // field without a value.
  EXPECT_EQ(report.find("TQS"), std::string::npos) << report;
  EXPECT_EQ(report.find("version"), std::string::npos) << report;
  EXPECT_EQ(report.find(": \n"), std::string::npos) << report;
  EXPECT_EQ(report.find("Rights"), std::string::npos) << report;
}

// Stamps of the user's symbols are told as such, not as marks.
TEST_F(PrintContentsTest, UserSymbolsAreCountedByThemselves) {
  Load(kSong, "evening.musicxml");
  TQSMeasure* measure = score.GetPiece(0)->GetPart(0)->GetMeasure(0);
  const std::string before = ContentsReport(score, false);
  // Made in the measure, the marks join it.
  for (int i = 0; i < 2; ++i) CreateItemByKind(kind::UserSymbolMark, measure);
  const std::string report = ContentsReport(score, false);
  EXPECT_NE(report.find(", 2 user symbols\n"), std::string::npos) << report;
  EXPECT_NE(before.find("1 mark ("), std::string::npos) << before;
  EXPECT_NE(report.find("1 mark ("), std::string::npos) << report;
}

TEST_F(PrintContentsTest, AScoreFileOfOurOwnTellsItsFormatVersion) {
  Load(kSong, "evening.musicxml");
  const std::string file = folder.Path + "evening.sfd";
  score.SaveToFile(file);
  TQSScore again;
  SetUpDocumentScore(again);
  again.LoadFromFile(file);
  std::remove(file.c_str());
  const std::string report = ContentsReport(again, true);
  EXPECT_NE(report.find("Format: score file, format version " + std::to_string(again.FileVersion)), std::string::npos)
      << report;
  EXPECT_NE(report.find("Title: Evening Song\n"), std::string::npos) << report;
}

TEST_F(PrintContentsTest, ATransposingPartAndTheScaleAreTold) {
  Load(kSong, "evening.musicxml");
  score.GetPiece(0)->GetPart(0)->Transports = {MakeTransportRecord(-2)};
  score.Scale = 80;
  const std::string report = ContentsReport(score, false);
  for (const char* said : {"Voice (sounding 2 semitones lower)\n", "portrait, scale 80%\n"})
    EXPECT_NE(report.find(said), std::string::npos) << said << " is missing from:\n" << report;
}

// A damaged file's texts may hold control characters, a NUL among them:
// every text is shown whole on its line, and the report goes on after it.
TEST_F(PrintContentsTest, ControlCharactersInTextsAreWrittenOut) {
  Load(kSong, "evening.musicxml");
  score.Composer = std::string("\x10\0Clara", 7);
  score.Poet = "Hans\nRoth";
  score.Rights = "\x1B[2J(c)";
  score.GetPiece(0)->Name = "Song\tone";
  score.GetPiece(0)->GetPart(0)->Name = "Voice\r";
  const std::string report = ContentsReport(score, false);
  for (const char* said : {"  Composer: \\x10\\x00Clara\n", "  Lyricist: Hans\\x0ARoth\n", "  Rights: \\x1B[2J(c)\n",
                           "Piece 1 \"Song\\x09one\": 1 measure", "    Voice\\x0D\n", "  Music: 2 notes"})
    EXPECT_NE(report.find(said), std::string::npos) << said << " is missing from:\n" << report;
  EXPECT_EQ(std::count_if(report.begin(), report.end(),
                          [](char c) { return c != '\n' && static_cast<unsigned char>(c) < 0x20; }),
            0)
      << report;
}

// A MusicXML file labelled UTF-8 but saved in a single-byte code page is
// told in its own letters by the program started in each of its
// languages, also where one text of it is UTF-8: the interface language's
// code page has no say in what the file's bytes stand for.
TEST(PrintContentsLanguage, AMislabelledFileIsToldInItsOwnLettersInEveryLanguage) {
  const std::vector<std::string> latin1 = {"Title: Caf\u00E9 cr\u00E8me\n", "Composer: Gabriel Faur\u00E9\n",
                                           "Rights: \u00A9 1901 \u00C9ditions\n",
                                           "    Fl\u00FBte, Violoncelle \u00E0 cordes\n"};
  const struct {
    const char* File;
    std::vector<std::string> Said;
  } files[] = {
      // Saved in Latin-1.
      {"texts_latin1.xml", latin1},
      // The same with the software that wrote it named in UTF-8.
      {"texts_latin1_software.xml", latin1},
      // Saved in Windows-1251: Песня о родине, Пётр Ильич Чайковский,
      // © 1878 Юргенсон, Скрипка, Виолончель.
      {"texts_cp1251.xml",
       {"Title: \u041F\u0435\u0441\u043D\u044F \u043E \u0440\u043E\u0434\u0438\u043D\u0435\n",
        "Composer: \u041F\u0451\u0442\u0440 \u0418\u043B\u044C\u0438\u0447 "
        "\u0427\u0430\u0439\u043A\u043E\u0432\u0441\u043A\u0438\u0439\n",
        "Rights: \u00A9 1878 \u042E\u0440\u0433\u0435\u043D\u0441\u043E\u043D\n",
        "    \u0421\u043A\u0440\u0438\u043F\u043A\u0430, "
        "\u0412\u0438\u043E\u043B\u043E\u043D\u0447\u0435\u043B\u044C\n"}},
  };
  const struct {
    const char* Locale;
    const char* Language;
  } users[] = {{"en_US.UTF-8", "ENU"},
               {"de_DE.UTF-8", "DEU"},
               {"fr_FR.UTF-8", "FRA"},
               {"it_IT.UTF-8", "ITA"},
               {"ru_RU.UTF-8", "RUS"}};
  for (const auto& user : users) {
    SCOPED_TRACE(user.Locale);
    const TStartedProgram program(user.Locale);
    ASSERT_EQ(program.Language, user.Language);
    for (const auto& f : files) {
      SCOPED_TRACE(f.File);
      const std::string report = PrintedContents(program, std::string(QS_TEST_DATA_DIR) + "/app/" + f.File, user.Locale);
      for (const std::string& said : f.Said)
        EXPECT_NE(report.find(said), std::string::npos) << said << " is missing from:\n" << report;
    }
  }
}

}  // namespace
