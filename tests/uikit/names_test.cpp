// The vocabulary tables: spot checks at their ends and gaps, where an
// off-by-one in a table shows.
#include <gtest/gtest.h>

#include "platform/components.h"
#include "uikit/language.h"
#include "uikit/names.h"

namespace qs {
namespace {

// Keys and clefs are named in the interface language: German B is the
// English B flat, and the gap between sharps and flats is not counted.
TEST(NameTables, KeysAndClefsInEveryLanguage) {
  struct Case {
    const char* Language;
    int Mode, Key;
    const char* Name;
  };
  for (const Case& c : {Case{"ENU", 0, 0, "C major"}, Case{"ENU", 0, 5, "B major"}, Case{"ENU", 0, 11, "F major"},
                        Case{"ENU", 0, 12, "Bb major"}, Case{"ENU", 1, 17, "Ab minor"}, Case{"DEU", 0, 5, "H-Dur"},
                        Case{"DEU", 0, 12, "B-Dur"}, Case{"DEU", 1, 2, "h-Moll"}, Case{"FRA", 0, 1, "Sol maj."},
                        Case{"FRA", 1, 15, "sib min."}, Case{"ITA", 0, 13, "Mib mag."},
                        Case{"RUS", 1, 7, "ais-moll"}})
    EXPECT_EQ(KeyName(c.Mode, c.Key, c.Language), c.Name) << c.Language << " " << c.Mode << "/" << c.Key;
  EXPECT_EQ(ClefName(0, "DEU"), "Violin");
  EXPECT_EQ(ClefName(2, "ITA"), "Contralto");
  EXPECT_EQ(ClefName(14, "FRA"), "Percussions 2");
}

// A clef's name tells it from every other clef, in every language.
TEST(NameTables, EachClefHasANameOfItsOwn) {
  for (const char* language : {"ENU", "DEU", "FRA", "ITA", "RUS"})
    for (int a = 0; a < 15; ++a)
      for (int b = a + 1; b < 15; ++b)
        EXPECT_NE(ClefName(a, language), ClefName(b, language)) << language << " " << a << "/" << b;
}

// The General MIDI instruments are named in the interface language, at
// both ends of the table and in its middle; a number outside it has none.
TEST(NameTables, InstrumentsInEveryLanguage) {
  struct Case {
    const char* Language;
    int Program;
    const char* Name;
  };
  for (const Case& c : {Case{"ENU", 0, "Acoustic Grand Piano"}, Case{"DEU", 0, "Akustischer Flügel"},
                        Case{"FRA", 0, "Piano acoustique"}, Case{"ITA", 0, "Pianoforte acustico"},
                        Case{"RUS", 0, "Акустический рояль"}, Case{"DEU", 40, "Violine"}, Case{"FRA", 73, "Flûte"},
                        Case{"ITA", 127, "Sparo"}, Case{"RUS", 127, "Выстрел"}, Case{"ENU", 128, "Percussion"},
                        Case{"DEU", 128, "Schlagzeug"}, Case{"RUS", 104, "Ситар"}, Case{"FRA", 129, ""},
                        Case{"ITA", -1, ""}})
    EXPECT_EQ(InstrumentName(c.Program, c.Language), c.Name) << c.Language << " " << c.Program;
}

TEST(NameTables, EndsAndGaps) {
  EXPECT_EQ(ClefName(0, "ENU"), "Treble");
  EXPECT_EQ(ClefName(12, "ENU"), "Tablature");
  EXPECT_EQ(ClefName(14, "ENU"), "Percussion 2");
  EXPECT_EQ(ClefName(15), "");
  EXPECT_EQ(KeyName(0, 7, "ENU"), "C# major");
  EXPECT_EQ(KeyName(1, 12, "ENU"), "G minor");
  EXPECT_EQ(KeyName(0, 17, "ENU"), "Cb major");
  EXPECT_EQ(KeyName(0, 9), "");
  EXPECT_EQ(KeyName(2, 0), "");
  EXPECT_EQ(ControllerName(0), "Bank Select MSB");
  EXPECT_EQ(ControllerName(3), "");
  EXPECT_EQ(ControllerName(64), "Sustain Pedal, Hold1");
  EXPECT_EQ(ControllerName(127), "Poly");
  EXPECT_EQ(InstrumentName(0), "Acoustic Grand Piano");
  EXPECT_EQ(InstrumentName(40), "Violin");
  EXPECT_EQ(InstrumentName(73), "Flute");
  EXPECT_EQ(InstrumentName(127), "Gunshot");
  EXPECT_EQ(InstrumentName(kPercussionProgram), "Percussion");
  EXPECT_EQ(InstrumentName(129), "");
  EXPECT_EQ(PitchName(10), "Bb");
  EXPECT_EQ(NoteLetter(6), 'B');
}

TEST(NameTables, SettingsReplaceLettersOnlyWhole) {
  SetNoteLetters("CDEFGAH");
  EXPECT_EQ(NoteLetter(6), 'H');
  SetNoteLetters("CDE");
  EXPECT_EQ(NoteLetter(6), 'H');
  SetNoteLetters("CDEFGAB");
}

// Keys are named as the interface language names notes: by syllables in
// French, Italian and Russian, wherever a window names keys (the piano,
// the piano roll, the event list); a language that names them by letters
// keeps the letters the settings or the score chose.
TEST(NameTables, KeysAreNamedAsTheInterfaceLanguageNamesNotes) {
  TComponent owner(nullptr);
  auto* engine = GlobalLanguage() ? GlobalLanguage() : new TECLanguage(&owner);
  const struct {
    const char* Language;
    int PitchClass;
    const char* Name;
    int Step;
    const char* Letters;
    const char* StepName;
  } cases[] = {
      {"ITA", 0, "Do", 4, "", "Sol"},         {"ITA", 10, "Sib", 6, "CDEFGAB", "Si"},
      {"FRA", 2, "R\xC3\xA9", 1, "", "R\xC3\xA9"}, {"RUS", 7, "\xD0\xA1\xD0\xBE\xD0\xBB\xD1\x8C", 0, "", "\xD0\x94\xD0\xBE"},
      {"DEU", 3, "Es", 6, "CDEFGAH", "H"},    {"DEU", 11, "H", 6, "", "B"},
      {"ENU", 3, "Eb", 6, "CDEFGAH", "H"},    {"ENU", 11, "B", 0, "", "C"},
  };
  for (const auto& c : cases) {
    engine->SetLanguage(c.Language);
    EXPECT_EQ(NoteName(c.PitchClass), c.Name) << c.Language << " " << c.PitchClass;
    EXPECT_EQ(StepName(c.Step, c.Letters), c.StepName) << c.Language << " " << c.Step;
  }
  engine->SetLanguage("ENU");
}

}  // namespace
}  // namespace qs
