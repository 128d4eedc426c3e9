/*
 * Checks MusicXML import by feeding small hand-built documents through ImportText and asserting on
 * the score objects that come back: notes, rests, marks, ligas, lyrics, chords, columns and parts.
 * Each test builds its XML with the N and P helpers and with OnePart and Measure1, then reads the
 * first part of the last piece through Import. Several tests also write the score out with
 * ExportText and read it back, checking that the result survives both directions. Times and
 * lengths are in ticks, where a quarter is 128 and a whole note 512.
 */
#include <gtest/gtest.h>

#include <regex>

#include "layout/layout.h"
#include "musicxml_support.h"
#include "score/pageobjects.h"

namespace qs::test {
namespace {

// Bundles an imported score with the piece and first part the assertions walk. Piece and Part
// point into the object Score owns, so they stay valid only while Score lives; moving the struct
// keeps them valid because the heap object itself does not move.
struct TImported {
  std::unique_ptr<TQSScore> Score;
  TQSPiece* Piece;
  TQSPart* Part;
  // Shorthand for the i-th measure of the first part, counted from 0.
  TQSMeasure* M(int i) const { return Part->GetMeasure(i); }
};

// Imports the text and picks the last piece and its part 0; every test that uses this expects a
// single-part document.
TImported Import(const std::string& xml) {
  TImported r;
  r.Score = ImportText(xml);
  r.Piece = LastPiece(*r.Score);
  r.Part = r.Piece->GetPart(0);
  return r;
}

// Wraps already built note content in a note element, so callers supply the children in MusicXML
// order themselves.
std::string N(const std::string& inner) { return "<note>" + inner + "</note>"; }
// Builds a pitch element; extra is placed between step and octave, which is where an alter child
// must sit, so callers pass "<alter>n</alter>" there.
std::string P(const char* step, int octave, const char* extra = "") {
  return std::string("<pitch><step>") + step + "</step>" + extra + "<octave>" + std::to_string(octave) +
         "</octave></pitch>";
}

TEST(MusicXmlImport, PitchesAlterationsAndAccidentals) {
  // G major: F# needs no sign, F natural needs one, and a second F natural
  // in the measure none; Bb gets a flat, C## a double sharp.
  auto r = Import(OnePart(Measure1(
      N(P("F", 4, "<alter>1</alter>") + "<duration>1</duration><type>quarter</type>") +
          N(P("F", 4) + "<duration>1</duration><type>quarter</type>") +
          N(P("F", 5) + "<duration>1</duration><type>quarter</type>") +
          N(P("B", 3, "<alter>-1</alter>") + "<duration>1</duration><type>quarter</type>") +
          "</measure><measure number='2'>" +
          N(P("C", 9, "<alter>2</alter>") + "<duration>4</duration><type>whole</type>"),
      "<key><fifths>1</fifths><mode>major</mode></key>")));
  // NotesOf leaves rests out, so the four pitched notes of measure 1 are indices 0 to 3.
  auto notes = NotesOf(*r.M(0));
  ASSERT_EQ(notes.size(), 4u);
  // The expected pitches pair octave 4 with 5 and octave 3 with 4 (and below, octave 9 with 10),
  // so the octave is stored one higher than the file writes it.
  EXPECT_EQ(notes[0]->Fields.Pitch, MakePitch(5, 3));
  EXPECT_EQ(notes[3]->Fields.Pitch, MakePitch(4, 6));
  // Returns -1 when no accidental mark is attached to the note, otherwise the Kind of the first
  // one.
  auto accidental = [](TQSNote* n) {
    auto a = Attached<TQSMark>(*n, kind::Accidental);
    return a.empty() ? -1 : a[0]->Fields.Kind;
  };
  // F# in G major is already covered by the key, so it gets no sign.
  EXPECT_EQ(accidental(notes[0]), -1);
  EXPECT_EQ(accidental(notes[1]), 4);  // natural
  // F5 follows an F4 natural in the same measure and still gets no sign, so the natural carries to
  // the other octave of the step.
  EXPECT_EQ(accidental(notes[2]), -1);
  EXPECT_EQ(accidental(notes[3]), 0);  // flat
  // The C with alter 2 in measure 2 is the double sharp named above; a new measure starts with no
  // carried accidentals.
  EXPECT_EQ(accidental(NotesOf(*r.M(1))[0]), 3);
  EXPECT_EQ(NotesOf(*r.M(1))[0]->Fields.Pitch, MakePitch(10, 0));
  auto keys = ItemsOf<TQSMark>(*r.M(0), kind::Key);
  ASSERT_EQ(keys.size(), 1u);
  // One sharp gives key Kind 1; ClefsKeysAndTimes shows the general mapping.
  EXPECT_EQ(keys[0]->Fields.Kind, 1);
  EXPECT_EQ(keys[0]->Fields.Style, 1);
}

// An alteration beyond a double sign (a triple flat) sounds as the file
// gives it, for the note and the notes of its step after it in the
// measure, and is written back as it was read.
TEST(MusicXmlImport, AnAlterationBeyondADoubleSignSoundsAsWritten) {
  // Sounding keys follow MIDI numbering (B4 is 71, A4 is 69), so a triple flat gives 71 - 3 = 68
  // and a triple sharp 69 + 3 = 72.
  auto r = Import(OnePart(Measure1(N(P("B", 4, "<alter>-3</alter>") + "<duration>1</duration><type>quarter</type>") +
                                   N(P("A", 4, "<alter>3</alter>") + "<duration>1</duration><type>quarter</type>") +
                                   N(P("B", 4, "<alter>-3</alter>") + "<duration>1</duration><type>quarter</type>") +
                                   N(P("B", 4) + "<duration>1</duration><type>quarter</type>"))));
  // SoundingKey is only read after the score has been laid out.
  LayoutScore(*r.Score, 0);
  std::vector<int> keys;
  for (TQSNote* n : NotesOf(*r.M(0))) keys.push_back(n->SoundingKey);
  // The fourth B has no alter and sounds at 71, so the repeated triple flat on the third B is what
  // keeps 68 there.
  EXPECT_EQ(keys, (std::vector<int>{68, 72, 68, 71}));
  const std::string xml = ExportText(*r.Score, *r.Piece);
  std::vector<std::string> alters;
  // Group 1 captures the signed number; the iterator walks every alter element in the exported
  // text in order.
  const std::regex alter("<alter>(-?\\d+)</alter>");
  for (std::sregex_iterator i(xml.begin(), xml.end(), alter), end; i != end; ++i)
    alters.push_back((*i)[1]);
  // Only three alters are expected: the plain B4 writes none, and the extreme values come back
  // unchanged.
  EXPECT_EQ(alters, (std::vector<std::string>{"-3", "3", "-3"})) << xml;
}

TEST(MusicXmlImport, DurationsDotsRestsAndTypes) {
  // Divisions 2: a dotted quarter, an eighth, a double-dotted quarter
  // written as two dots, and a rest of an eighth; 32nd in both spellings.
  auto r = Import(OnePart(
      R"(<measure number="1"><attributes><divisions>8</divisions></attributes>)" +
      N(P("C", 4) + "<duration>12</duration><type>quarter</type><dot/>") +
      N(P("D", 4) + "<duration>4</duration><type>eighth</type>") +
      N(P("E", 4) + "<duration>14</duration><type>quarter</type><dot/><dot/>") +
      N("<rest/><duration>1</duration><type>32nd</type>") +
      N(P("F", 4) + "<duration>1</duration><type>32th</type>") + "</measure>"));
  // The rest is counted apart, so the four notes are C, D, E and the F spelled "32th".
  auto notes = NotesOf(*r.M(0));
  ASSERT_EQ(notes.size(), 4u);
  // Each row is {Time, Length, RealLength}. With divisions 8 per quarter, duration 12 gives 12 ×
  // 128 / 8 = 192, while Length keeps the undotted quarter 128. The double-dotted quarter is 128 ×
  // 1.75 = 224, starting at 192 + 64 = 256. The rest starts at 256 + 224 = 480, and the F at 496.
  const int expected[4][3] = {{0, 128, 192}, {192, 64, 64}, {256, 128, 224}, {496, 16, 16}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(notes[i]->Fields.Time, expected[i][0]) << i;
    EXPECT_EQ(notes[i]->Fields.Length, expected[i][1]) << i;
    EXPECT_EQ(notes[i]->Fields.RealLength, expected[i][2]) << i;
  }
  auto dots = Attached<TQSMark>(*notes[2], kind::Dot);
  ASSERT_EQ(dots.size(), 1u);
  // The dot mark is a single mark for both dots; its Value, not a second mark, carries the count.
  EXPECT_EQ(dots[0]->Fields.Value, 1);  // two dots
  // The misspelled 32nd still gets a 32nd's beams, so "32th" is read as "32nd".
  EXPECT_EQ(notes[3]->ExtraBeams(), 2);
  auto rests = RestsOf(*r.M(0));
  ASSERT_EQ(rests.size(), 1u);
  // Duration 1 at divisions 8 is 128 / 8 = 16 ticks.
  EXPECT_EQ(rests[0]->Fields.Time, 480);
  EXPECT_EQ(rests[0]->Fields.Length, 16);
}

TEST(MusicXmlImport, ChordsVoicesBackupForwardAndStaves) {
  // A chord whose notes differ in length, then a second voice after a
  // backup, a forward with a voice (a hidden rest) and one without.
  auto r = Import(OnePart(Measure1(
      N(P("C", 4) + "<duration>2</duration><voice>1</voice><type>half</type><staff>1</staff>") +
          N("<chord/>" + P("E", 4) + "<duration>1</duration><voice>1</voice><type>quarter</type><staff>1</staff>") +
          N(P("D", 4) + "<duration>2</duration><voice>1</voice><type>half</type><staff>1</staff>") +
          "<backup><duration>4</duration></backup>"
          "<forward><duration>1</duration><voice>2</voice><staff>1</staff></forward>" +
          N(P("G", 3) + "<duration>3</duration><voice>2</voice><type>half</type><dot/><staff>1</staff>") +
          "<backup><duration>4</duration></backup><forward><duration>2</duration></forward>" +
          N(P("C", 3) + "<duration>2</duration><voice>5</voice><type>half</type><staff>2</staff>"),
      "<staves>2</staves><clef number='1'><sign>G</sign><line>2</line></clef>"
      "<clef number='2'><sign>F</sign><line>4</line></clef>")));
  // The staves element splits the part into two staves, and the voices on staff 1 make two voices
  // there.
  ASSERT_EQ(r.Part->StaffCount(), 2);
  EXPECT_EQ(r.Part->GetStaff(0)->VoiceCount(), 2);
  auto notes = NotesOf(*r.M(0));
  ASSERT_EQ(notes.size(), 5u);
  // Sorted by position, staff and voice; both chord notes flagged.
  struct TExp {
    int Time, StaffVoice, Pitch;
    bool Chord;
  } kExp[] = {{0, 0x00, 0x50, true}, {0, 0x00, 0x52, true}, {128, 0x01, 0x44, false}, {256, 0x00, 0x51, false},
              {256, 0x10, 0x40, false}};
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i]->Fields.Time, kExp[i].Time) << i;
    EXPECT_EQ(notes[i]->Fields.StaffVoice, kExp[i].StaffVoice) << i;
    EXPECT_EQ(notes[i]->Fields.Pitch, kExp[i].Pitch) << i;
    EXPECT_EQ(notes[i]->IsChordMember(), kExp[i].Chord) << i;
  }
  auto rests = RestsOf(*r.M(0));
  ASSERT_EQ(rests.size(), 1u);  // the forward without a voice made none
  // The forward that names voice 2 becomes a hidden rest filling the quarter before G3.
  EXPECT_TRUE(rests[0]->IsHidden());
  EXPECT_EQ(rests[0]->Fields.StaffVoice, 0x01);
  auto clefs = ItemsOf<TQSMark>(*r.M(0), kind::Clef);
  ASSERT_EQ(clefs.size(), 2u);
  // The second clef belongs to staff 2, so its StaffVoice has staff 1 in the high nibble.
  EXPECT_EQ(clefs[1]->Fields.StaffVoice, 0x10);
  EXPECT_EQ(clefs[1]->Fields.Kind, clef::Bass);
  // Two staves in one part get one accolade mark joining them.
  EXPECT_EQ(ItemsOf<TQSMark>(*r.M(0), kind::Accolade).size(), 1u);
}

TEST(MusicXmlImport, ClefsKeysAndTimes) {
  const struct {
    const char* Clef;
    int Kind;
  } kClefs[] = {{"<sign>G</sign><line>2</line>", clef::Treble}, {"<sign>F</sign><line>4</line>", clef::Bass},
                {"<sign>F</sign><line>3</line>", clef::BaritoneF}, {"<sign>C</sign><line>3</line>", clef::Alto},
                {"<sign>C</sign><line>4</line>", clef::Tenor}, {"<sign>C</sign><line>1</line>", clef::Soprano},
                {"<sign>TAB</sign>", clef::Tablature},            {"<sign>percussion</sign>", clef::Percussion1},
                // Octave clefs (guitars, tenors).
                {"<sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change>", clef::TrebleOctaveDown},
                {"<sign>G</sign><clef-octave-change>1</clef-octave-change>", clef::TrebleOctaveUp},
                {"<sign>F</sign><line>4</line><clef-octave-change>-1</clef-octave-change>", clef::BassOctaveDown},
                // Clefs the score does not draw fall back to the nearest it
                // has: two octaves to the one-octave clef of their way; the
                // bass clef an octave up and the French violin clef to the
                // plain clef of their sign; "no clef" to the treble clef.
                {"<sign>G</sign><line>2</line><clef-octave-change>2</clef-octave-change>", clef::TrebleOctaveUp},
                {"<sign>G</sign><line>2</line><clef-octave-change>-2</clef-octave-change>", clef::TrebleOctaveDown},
                {"<sign>F</sign><line>4</line><clef-octave-change>-2</clef-octave-change>", clef::BassOctaveDown},
                {"<sign>F</sign><line>4</line><clef-octave-change>1</clef-octave-change>", clef::Bass},
                {"<sign>G</sign><line>1</line>", clef::Treble},
                {"<sign>none</sign>", clef::Treble},
                {"<sign>C</sign><line>3</line><clef-octave-change>-1</clef-octave-change>", clef::Alto}};
  // Each clef gets a fresh document; exactly one clef mark must result, and the clef text labels
  // any failure.
  for (const auto& c : kClefs) {
    auto r = Import(OnePart(Measure1("", std::string("<clef>") + c.Clef + "</clef>")));
    auto clefs = ItemsOf<TQSMark>(*r.M(0), kind::Clef);
    ASSERT_EQ(clefs.size(), 1u);
    EXPECT_EQ(clefs[0]->Fields.Kind, c.Kind) << c.Clef;
  }
  const struct {
    int Fifths, Kind;
  } kKeys[] = {{0, 0}, {3, 3}, {-3, 13}, {-7, 17}, {9, 7}};
  for (const auto& k : kKeys) {
    auto r = Import(OnePart(Measure1("", "<key><fifths>" + std::to_string(k.Fifths) + "</fifths></key>")));
    EXPECT_EQ(ItemsOf<TQSMark>(*r.M(0), kind::Key)[0]->Fields.Kind, k.Kind) << k.Fifths;
  }
  // 4/4 at the start is kept like any other; a later change back to 4/4
  // stays.
  auto r = Import(OnePart(Measure1("") +
                          "<measure number='2'><attributes><time><beats>6</beats><beat-type>8</beat-type></time>"
                          "</attributes></measure><measure number='3'><attributes><time><beats>4</beats>"
                          "<beat-type>4</beat-type></time></attributes></measure>"));
  // Meter marks live on the piece's columns, not on the part's measures, so they are looked up per
  // column.
  EXPECT_EQ(ItemsOf<TQSMark>(*r.Piece->GetColumn(0), kind::Meter)[0]->Fields.Value, MakeMeter(4, 4));
  EXPECT_EQ(ItemsOf<TQSMark>(*r.Piece->GetColumn(1), kind::Meter)[0]->Fields.Value, MakeMeter(6, 8));
  EXPECT_EQ(ItemsOf<TQSMark>(*r.Piece->GetColumn(2), kind::Meter)[0]->Fields.Value, MakeMeter(4, 4));
}

TEST(MusicXmlImport, TupletsAndGraceNotes) {
  // A triplet of a rest and two eighths with divisions 3, a grace note
  // before the third beat, and a quarter triplet of mixed values.
  auto r = Import(OnePart(
      R"(<measure number="1"><attributes><divisions>3</divisions></attributes>)" +
      N("<rest/><duration>1</duration><type>eighth</type>"
        "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>") +
      N(P("D", 4) + "<duration>1</duration><type>eighth</type>"
                    "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>") +
      N(P("E", 4) + "<duration>1</duration><type>eighth</type>"
                    "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>") +
      N(P("F", 4) + "<duration>3</duration><type>quarter</type>") +
      N("<grace/>" + P("A", 4) + "<type>16th</type>") +
      N(P("G", 4) + "<duration>2</duration><type>quarter</type>"
                    "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>") +
      N(P("A", 4) + "<duration>1</duration><type>eighth</type>"
                    "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>") +
      "</measure>"));
  TQSMeasure& m = *r.M(0);
  auto rests = RestsOf(m);
  ASSERT_EQ(rests.size(), 1u);
  // Divisions 3 do not divide a quarter of 128 evenly, so the expected values are rounded. The
  // first triplet's lengths 42, 43 and 43 still add up to exactly 128, ending on the beat at 128.
  EXPECT_EQ(rests[0]->Fields.RealLength, 42);
  auto notes = NotesOf(m);
  ASSERT_EQ(notes.size(), 5u);
  // Times and real lengths of D, E, F, G and the last A. The grace note takes no time, so G still
  // starts at 128 + 128 = 256.
  const int kTimes[] = {42, 85, 128, 256, 341};
  const int kReal[] = {43, 43, 128, 85, 42};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(notes[i]->Fields.Time, kTimes[i]) << i;
    EXPECT_EQ(notes[i]->Fields.RealLength, kReal[i]) << i;
  }
  auto tuplets = ItemsOf<TQSMark>(m, kind::Tuplet);
  ASSERT_EQ(tuplets.size(), 2u);
  EXPECT_EQ(tuplets[0]->Fields.Time, 0);
  // Each tuplet mark sits at its first element and carries a note value: 64 for the eighth
  // triplet, 128 for the quarter one.
  EXPECT_EQ(tuplets[0]->Fields.Value, 64);
  EXPECT_EQ(tuplets[1]->Fields.Time, 256);
  EXPECT_EQ(tuplets[1]->Fields.Value, 128);
  auto graces = ItemsOf<TQSVorschlag>(m, kind::Vorschlag);
  ASSERT_EQ(graces.size(), 1u);
  // The grace note becomes its own item at the time of the note it precedes, holding one note of a
  // 16th's length, 512 / 16 = 32.
  EXPECT_EQ(graces[0]->Fields.Time, 256);
  ASSERT_EQ(graces[0]->ItemCount(), 1);
  EXPECT_EQ(graces[0]->GetNote(0)->Fields.Length, 32);
}

TEST(MusicXmlImport, TiesSlursAndSpans) {
  auto r = Import(OnePart(Measure1(
      N(P("C", 5) + "<duration>2</duration><tie type='start'/><type>half</type><stem>down</stem>"
                    "<notations><tied type='start'/></notations>") +
      N(P("C", 5) + "<duration>1</duration><tie type='stop'/><type>quarter</type><stem>down</stem>") +
      N(P("D", 5) + "<duration>1</duration><type>quarter</type><stem>up</stem>"
                    "<notations><slur type='start' number='1'/></notations>")) +
      "<measure number='2'>" +
      N(P("E", 5) + "<duration>4</duration><type>whole</type><notations><slur type='stop'/></notations>") +
      "</measure>"));
  auto notes = NotesOf(*r.M(0));
  auto ties = Attached<TQSLiga>(*notes[0], kind::Liga);
  ASSERT_EQ(ties.size(), 1u);
  // A tie's Span is the distance between the starts of its two notes: the half at 0 to the quarter
  // at 256.
  EXPECT_EQ(ties[0]->Fields.Span, 256);
  EXPECT_TRUE(ties[0]->Fields.Flags & TQSLiga::kFromStart);
  EXPECT_FALSE(ties[0]->IsBelow());  // stem down: the tie arcs above
  auto slurs = Attached<TQSLiga>(*notes[2], kind::Liga);
  ASSERT_EQ(slurs.size(), 1u);
  // The slur runs from the D at 384 in measure 1 to the E at 512, the start of measure 2, so it
  // crosses the bar with a span of 128.
  EXPECT_EQ(slurs[0]->Fields.Span, 128);
  // Only ties carry kFromStart; a slur does not.
  EXPECT_FALSE(slurs[0]->Fields.Flags & TQSLiga::kFromStart);
}

// A slur a file starts at a rest starts at the next note of the rest's
// voice, on the side the file gives; one it ends at a rest ends at the
// voice's last note before it. None is lost.
TEST(MusicXmlImport, SlursAtRestsRunFromNoteToNote) {
  auto r = Import(OnePart(Measure1(
      N("<rest/><duration>1</duration><voice>1</voice><type>quarter</type>"
        "<notations><slur type='start' number='1' placement='below'/></notations>") +
      N(P("C", 5) + "<duration>1</duration><voice>1</voice><type>quarter</type><stem>down</stem>") +
      N(P("D", 5) + "<duration>1</duration><voice>1</voice><type>quarter</type><stem>down</stem>") +
      N(P("E", 5) + "<duration>1</duration><voice>1</voice><type>quarter</type><stem>down</stem>"
                    "<notations><slur type='stop' number='1'/></notations>")) +
      "<measure number='2'>" +
      N(P("F", 5) + "<duration>1</duration><voice>1</voice><type>quarter</type><stem>down</stem>"
                    "<notations><slur type='start' number='1'/></notations>") +
      N(P("G", 5) + "<duration>1</duration><voice>1</voice><type>quarter</type><stem>down</stem>") +
      N("<rest/><duration>2</duration><voice>1</voice><type>half</type>"
        "<notations><slur type='stop' number='1'/></notations>") +
      "</measure>"));
  struct TSlur {
    int Measure, Note, Span;
    bool Below;
  };
  // The first slur moves from the rest at 0 to the C at 128 and ends at the E at 384, a span of
  // 256, and keeps the placement 'below' given on the rest. The second ends at the G at 128
  // instead of the rest at 256, so it spans 128. In both, the slur's note is index 0 because
  // NotesOf skips rests.
  const TSlur want[] = {{0, 0, 256, true}, {1, 0, 128, false}};
  for (const TSlur& w : want) {
    SCOPED_TRACE(w.Measure);
    auto notes = NotesOf(*r.M(w.Measure));
    // Guards the index before use so a missing note fails here rather than reading past the
    // vector.
    ASSERT_GT(notes.size(), size_t(w.Note));
    auto slurs = Attached<TQSLiga>(*notes[size_t(w.Note)], kind::Liga);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(slurs[0]->Fields.Span, w.Span);
    EXPECT_EQ(slurs[0]->IsBelow(), w.Below);
  }
}

// Files write a tie as <tie>, as <tied> in the notations or as both: each
// is one tie from the note.
TEST(MusicXmlImport, TieWrittenEitherWayIsOneTie) {
  // The third way gives both forms at once; it must not yield two ties.
  const char* kWays[] = {"<tie type='start'/>", "<notations><tied type='start'/></notations>",
                         "<tie type='start'/><notations><tied type='start'/></notations>"};
  for (const char* way : kWays) {
    SCOPED_TRACE(way);
    auto r = Import(OnePart(Measure1(N(P("C", 5) + "<duration>2</duration><type>half</type>" + way) +
                                     N(P("C", 5) + "<duration>2</duration><type>half</type>"))));
    auto notes = NotesOf(*r.M(0));
    ASSERT_EQ(notes.size(), 2u);
    auto ties = Attached<TQSLiga>(*notes[0], kind::Liga);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_TRUE(ties[0]->Fields.Flags & TQSLiga::kFromStart);
    EXPECT_EQ(ties[0]->Fields.Span, 256);
    // The stop side of a tie is attached to nothing, so the second note has no liga of its own.
    EXPECT_TRUE(Attached<TQSLiga>(*notes[1], kind::Liga).empty());
  }
}

// A part the file gives no MIDI channel takes one no other part uses, so
// that parts are not merged on channel 1 when played or exported.
TEST(MusicXmlImport, PartsWithoutAChannelGetOneEach) {
  struct TCase {
    // File channels count from 1, the part's Channel from 0, so file channel 3 reads back as 2.
    std::vector<int> FileChannels;  // 0: none given
    std::vector<int> Channels;      // as the parts have them, from 0
  };
  // The second case shows a given channel being reserved: the unset parts skip 0, which part 2
  // holds. Two parts given the same channel both keep it. With eleven unset parts, index 9 is
  // skipped, so the last two get 10 and 11.
  const TCase cases[] = {
      {{0, 0, 0}, {0, 1, 2}},
      {{0, 1, 0}, {1, 0, 2}},
      {{3, 3}, {2, 2}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
  };
  for (const TCase& c : cases) {
    std::string list, parts;
    for (size_t i = 0; i < c.FileChannels.size(); ++i) {
      const std::string id = "P" + std::to_string(i + 1);
      list += "<score-part id='" + id + "'><part-name>" + id + "</part-name>";
      // A midi-instrument element is written only for a nonzero entry; 0 means the part gives no
      // channel.
      if (c.FileChannels[i])
        list += "<midi-instrument id='" + id + "-I1'><midi-channel>" + std::to_string(c.FileChannels[i]) +
                "</midi-channel></midi-instrument>";
      list += "</score-part>";
      parts += "<part id='" + id + "'>" + Measure1(N(P("C", 5) + "<duration>4</duration><type>whole</type>")) + "</part>";
    }
    auto score = ImportText("<?xml version='1.0'?><score-partwise version='4.0'><part-list>" + list + "</part-list>" +
                            parts + "</score-partwise>");
    std::vector<int> channels;
    // Channels are read in part order, so the vector lines up with Channels in the case.
    for (int i = 0; i < LastPiece(*score)->PartCount(); ++i) channels.push_back(LastPiece(*score)->GetPart(i)->Channel());
    EXPECT_EQ(channels, c.Channels);
  }
}

TEST(MusicXmlImport, LyricsDynamicsWedgesAndWords) {
  auto r = Import(OnePart(Measure1(
      "<direction placement='below'><direction-type><dynamics><mf/></dynamics></direction-type></direction>"
      "<direction><direction-type><wedge type='crescendo'/></direction-type></direction>" +
      N(P("C", 4) + "<duration>1</duration><type>quarter</type>"
                    "<lyric number='1'><syllabic>begin</syllabic><text>Hal</text></lyric>"
                    "<lyric number='2'><syllabic>single</syllabic><text>Oh</text></lyric>") +
      N(P("D", 4) + "<duration>1</duration><type>quarter</type>"
                    "<lyric number='1'><syllabic>end</syllabic><text>lo &amp; bye</text></lyric>") +
      "<direction><direction-type><wedge type='stop'/></direction-type></direction>"
      "<direction placement='above'><direction-type><words font-style='italic' font-weight='bold'>dolce</words>"
      "</direction-type></direction>"
      "<direction><direction-type><dynamics><sfz/></dynamics></direction-type></direction>" +
      N(P("E", 4) + "<duration>2</duration><type>half</type>"))));
  TQSMeasure& m = *r.M(0);
  auto dyn = ItemsOf<TQSMark>(m, kind::Dynamics);
  // Three marks are expected: mf, the crescendo and sfz. The wedge's stop direction adds no mark
  // of its own.
  ASSERT_EQ(dyn.size(), 3u);
  EXPECT_EQ(dyn[0]->Fields.Kind, 5);   // mf
  EXPECT_EQ(dyn[1]->Fields.Kind, dynamic::kCrescendo);
  // The directions come one after another in the measure and the crescendo runs to the wedge stop
  // after the D.
  EXPECT_EQ(dyn[1]->Fields.Value, 254);
  EXPECT_EQ(dyn[2]->Fields.Kind, 12);  // sfz
  // The sfz direction comes just before the E, which starts after two quarters, so the mark takes
  // time 256.
  EXPECT_EQ(dyn[2]->Fields.Time, 256);
  auto lyrics = ItemsOf<TQSLyric>(m, kind::Lyric);
  ASSERT_EQ(lyrics.size(), 3u);
  // The entity in "lo &amp; bye" is decoded, and each syllable is one line.
  EXPECT_EQ(lyrics[0]->Lines, std::vector<std::string>{"Hal"});
  // The hyphen flag is on the syllable that ends a word, not on the one that begins it.
  EXPECT_EQ(lyrics[0]->Fields.Flags & TQSLyric::kHyphen, 0);
  // Lyric number 2 is verse 1, so verses count from 0.
  EXPECT_EQ(lyrics[1]->Fields.Verse, 1);
  EXPECT_EQ(lyrics[2]->Lines, std::vector<std::string>{"lo & bye"});
  EXPECT_EQ(lyrics[2]->Fields.Flags & TQSLyric::kHyphen, TQSLyric::kHyphen);
  auto words = ItemsOf<TQSLyric>(m, kind::Term);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0]->Fields.FontStyle, 3);
  // Words placed above get a negative vertical offset.
  EXPECT_EQ(words[0]->Fields.OffsetY, -160);
}

TEST(MusicXmlImport, HarmonyBarlinesBreaksAndArticulations) {
  auto r = Import(OnePart(Measure1(
      "<harmony><root><root-step>F</root-step><root-alter>1</root-alter></root><kind>minor-seventh</kind>"
      "<bass><bass-step>E</bass-step><bass-alter>0</bass-alter></bass></harmony>"
      "<harmony><root><root-step>B</root-step><root-alter>-1</root-alter></root><kind>augmented</kind></harmony>" +
      N(P("C", 5) + "<duration>4</duration><type>whole</type><notations><fermata type='upright'/>"
                    "<articulations><accent/><staccato/></articulations></notations>") +
      "<barline location='right'><bar-style>light-light</bar-style></barline>") +
      "<measure number='2'><print new-system='yes' new-page='yes'/>"
      "<barline location='left'><repeat direction='forward'/></barline>"
      "<barline location='right'><bar-style>light-heavy</bar-style><repeat direction='backward'/>"
      "<ending number='1' type='stop'/></barline></measure>"));
  auto chords = ItemsOf<TQSChord>(*r.M(0), kind::Chord);
  ASSERT_EQ(chords.size(), 2u);
  // Elements in the chord palette's order: the quality, then the number.
  EXPECT_EQ(chords[0]->Definition, (std::vector<uint8_t>{3, 1, 0x13, 0x20, 0x12, 2}));
  EXPECT_EQ(chords[1]->Definition, (std::vector<uint8_t>{3, 0, 0x26, 0x10, 0x95}));
  auto fermatas = ItemsOf<TQSMark>(*r.M(0), kind::Fermata);
  ASSERT_EQ(fermatas.size(), 1u);
  EXPECT_EQ(fermatas[0]->Fields.Kind, 0);  // above the note
  auto accents = ItemsOf<TQSMark>(*r.M(0), kind::Accent);
  ASSERT_EQ(accents.size(), 1u);
  EXPECT_EQ(accents[0]->Fields.Kind, 3);  // ">"
  EXPECT_EQ(ItemsOf<TQSMark>(*r.M(0), kind::Staccato).size(), 1u);
  auto bars0 = ItemsOf<TQSMark>(*r.Piece->GetColumn(0), kind::SectionEnd);
  ASSERT_EQ(bars0.size(), 1u);
  // A light-light bar on the right of measure 1 becomes a section end at the measure's end, 4 ×
  // 128 = 512.
  EXPECT_EQ(bars0[0]->Fields.Time, 512);
  TQSColumn* c1 = r.Piece->GetColumn(1);
  EXPECT_EQ(ItemsOf<TQSMark>(*c1, kind::RepeatOpen)[0]->Fields.Time, 0);
  EXPECT_EQ(ItemsOf<TQSMark>(*c1, kind::RepeatClose)[0]->Fields.Time, 512);
  // Even a light-heavy barline that closes a repeat is read as a repeat close, not as the end of
  // the composition.
  EXPECT_TRUE(ItemsOf<TQSMark>(*c1, kind::CompositionEnd).empty());
  // Measure 2 opens the new system and page: both breaks follow measure 1.
  EXPECT_EQ(r.Piece->GetColumn(0)->Fields.SystemBreak, 1);
  EXPECT_EQ(r.Piece->GetColumn(0)->Fields.PageBreak, 1);
  EXPECT_EQ(c1->Fields.PageBreak, 0);
}

TEST(MusicXmlImport, TablatureAndPartList) {
  auto r = Import(OnePart(
      R"(<measure number="1"><attributes><divisions>1</divisions><clef><sign>TAB</sign></clef>
      <staff-details><staff-lines>6</staff-lines>
      <staff-tuning line="1"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>
      <staff-tuning line="6"><tuning-step>E</tuning-step><tuning-octave>4</tuning-octave></staff-tuning>
      </staff-details></attributes>)" +
      N(P("E", 4) + "<duration>4</duration><type>whole</type><notations><technical><string>1</string>"
                    "<fret>0</fret></technical></notations>") +
      "</measure>"));
  TQSStaff* staff = r.Part->GetStaff(0);
  EXPECT_EQ(staff->Fields.LineCount, 6);
  EXPECT_TRUE(staff->Fields.Tablature);
  // Tuning octaves count as the notes' do: E2 is key 40, E4 key 64.
  EXPECT_EQ(staff->GetTuning(0), 40);
  EXPECT_EQ(staff->GetTuning(5), 64);
  auto notes = NotesOf(*r.M(0));
  // String 1 in the file, the highest, is index 5 of six, so strings are stored from the lowest as
  // 0.
  EXPECT_EQ(notes[0]->Fields.TabString, 5);  // the highest of six strings
  // Fret 0 in the file is stored as 1.
  EXPECT_EQ(notes[0]->Fields.TabFret, 1);
  EXPECT_EQ(r.Part->Name, "Piano");
}

TEST(MusicXmlImport, UpbeatAndTitles) {
  auto r = Import(OnePart(Measure1(N(P("G", 4) + "<duration>1</duration><type>quarter</type>")) +
                              "<measure number='2'>" + N(P("C", 5) + "<duration>4</duration><type>whole</type>") +
                              "</measure>",
                          "<work><work-title>Song</work-title></work><movement-number>2</movement-number>"
                          "<identification><creator type='composer'>Anna &amp; Co</creator>"
                          "<rights>(c) 2026</rights></identification>"));
  // Measure 1 holds a single quarter in 4/4, so it is read as an upbeat of 1/4.
  EXPECT_EQ(r.Piece->Auftakt(), MakeMeter(1, 4));
  EXPECT_EQ(r.Score->Composer, "Anna & Co");
  EXPECT_EQ(r.Score->Rights, "(c) 2026");
  std::vector<std::string> texts;
  // Every item in Items is cast to TQSText, so this loop relies on the import adding only text
  // items here. The order checked is title, movement number, composer, rights.
  for (TQSItem* item : r.Score->Items) texts.push_back(static_cast<TQSText*>(item)->Lines.at(0));
  EXPECT_EQ(texts, (std::vector<std::string>{"Song", "2", "Anna & Co", "(c) 2026"}));

  // Creators and rights left empty, as writers give them for every role,
  // print nothing.
  r = Import(OnePart(Measure1(""), "<identification><creator type='composer'></creator><creator type='poet'> </creator>"
                                   "<rights></rights></identification>"));
  // Empty and whitespace-only creators and rights give no text items at all.
  EXPECT_TRUE(r.Score->Items.Empty());
}

TEST(MusicXmlImport, UnknownContentIsSkipped) {
  // Elements and attributes of later versions are passed over.
  auto r = Import(OnePart(Measure1(
      "<listening/><direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>90</per-minute>"
      "</metronome></direction-type><sound tempo='90'/></direction>" +
      N(P("C", 4) + "<duration>4</duration><instrument id='x'/><type size='cue'>whole</type>"
                    "<notehead>x</notehead><notations><ornaments><trill-mark/></ornaments></notations>"
                    "<play><mute>on</mute></play>"))));
  ASSERT_EQ(NotesOf(*r.M(0)).size(), 1u);
  // A whole note is still 512 even with a cue size attribute and the unknown children around it.
  EXPECT_EQ(NotesOf(*r.M(0))[0]->Fields.Length, 512);
}

TEST(MusicXmlImport, BadDocumentsGiveClearErrors) {
  const struct {
    std::string Xml;
    const char* Message;
  } kCases[] = {
      {OnePart(Measure1("")).substr(0, 200), "incomplete"},
      {"<score-timewise/>", "timewise"},
      {"<html><body/></html>", "not a MusicXML score"},
      {OnePart("<measure><attributes><divisions>0</divisions></attributes></measure>"), "divisions"},
      {OnePart("<measure><attributes><divisions>-4</divisions></attributes></measure>"), "line 4"},
      {OnePart(Measure1("", "<staves>1000</staves>")), "staves"},
      {OnePart(Measure1(N(P("C", 4) + "<duration>1</duration><staff>17</staff>"))), "Staff 17"},
      {OnePart(Measure1(N(P("C", 4) + "<duration>1</duration><staff>0</staff>"))), "Staff 0"},
      {OnePart("<measure><attributes><time><beats>4</beats><beat-type>0</beat-type></time></attributes></measure>"),
       "beat type"},
      {OnePart(Measure1(N(P("C", 4) + "<duration>99999999</duration>") + N(P("C", 4) + "<duration>9</duration>"))),
       "too long"},
  };
  // Each document must throw EMusicXmlError whose message contains the expected words. ADD_FAILURE
  // flags a document that imports without error, and any other exception type escapes and fails
  // the test.
  for (const auto& c : kCases) {
    try {
      ImportText(c.Xml);
      ADD_FAILURE() << c.Xml;
    } catch (const EMusicXmlError& e) {
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
    }
  }
}

TEST(MusicXmlImport, AbsurdNumbersAreClamped) {
  auto r = Import(OnePart(Measure1(
      N(P("C", 99) + "<duration>1</duration><voice>-3</voice><type>quarter</type>"
                     "<time-modification><actual-notes>0</actual-notes></time-modification>") +
          N(P("D", -5) + "<duration>1</duration><voice>99999</voice><type>quarter</type>"
                         "<time-modification><actual-notes>77</actual-notes></time-modification>"),
      "<key><fifths>40</fifths></key>")));
  auto notes = NotesOf(*r.M(0));
  ASSERT_EQ(notes.size(), 2u);
  // Octave 99 clamps to the top stored octave and -5 to the bottom, 10 and 0.
  EXPECT_EQ(PitchOctave(notes[0]->Fields.Pitch), 10);
  EXPECT_EQ(PitchOctave(notes[1]->Fields.Pitch), 0);
  // Zero actual notes is ignored, so the note keeps a plain quarter's 128.
  EXPECT_EQ(notes[0]->Fields.RealLength, 128);
  // Neither the zero nor the 77 leads to a tuplet mark.
  EXPECT_TRUE(ItemsOf<TQSMark>(*r.M(0), kind::Tuplet).empty());
  // Forty sharps clamp to seven, as in the key table above.
  EXPECT_EQ(ItemsOf<TQSMark>(*r.M(0), kind::Key)[0]->Fields.Kind, 7);
}

// Numbers at the ends of the int range in the places that count from 1
// (a staff, a clef's staff, a staff's details, a tuning line, a string)
// give a clear error or a value in range, never an overflow.
TEST(MusicXmlImport, NumbersAtTheEndsOfTheIntRange) {
  // Builds a tablature measure whose single note names the given string number.
  auto tab = [](const std::string& string) {
    return Measure1(N(P("E", 4) + "<duration>4</duration><type>whole</type><notations><technical><string>" +
                      string + "</string><fret>0</fret></technical></notations>"),
                    "<clef><sign>TAB</sign></clef><staff-details><staff-lines>6</staff-lines></staff-details>");
  };
  // Covers both ends of int, the value one above its minimum, and 2^32, which does not fit in an
  // int at all.
  for (const std::string n : {"-2147483648", "2147483647", "-2147483647", "4294967296"}) {
    const std::string whole = "<duration>4</duration><type>whole</type>";
    const std::string documents[] = {
        Measure1(N(P("C", 4) + whole + "<staff>" + n + "</staff>")),
        Measure1(N("<rest/>" + whole + "<staff>" + n + "</staff>")),
        Measure1("", "<clef number=\"" + n + "\"><sign>F</sign><line>4</line></clef>"),
        Measure1("", "<clef><sign>G</sign><line>" + n + "</line></clef>"),
        Measure1("", "<staff-details number=\"" + n + "\"><staff-lines>4</staff-lines></staff-details>"),
        Measure1("", "<staff-details><staff-lines>6</staff-lines><staff-tuning line=\"" + n +
                         "\"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
                         "</staff-details>"),
        tab(n),
    };
    // Each document must either import or throw with a non-empty message; any crash or other
    // failure ends the test.
    for (const std::string& measure : documents) {
      try {
        ImportText(OnePart(measure));
      } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().empty()) << n;
      }
    }
  }
  // The file counts strings from the highest (1): a number far before the
  // first is the highest string, one far after the last the lowest.
  EXPECT_EQ(NotesOf(*Import(OnePart(tab("-2147483648"))).M(0))[0]->Fields.TabString, 5);
  EXPECT_EQ(NotesOf(*Import(OnePart(tab("2147483647"))).M(0))[0]->Fields.TabString, 0);
}

}  // namespace
}  // namespace qs::test

namespace qs::test {
namespace {

// Measures a file shows as one multi-measure rest become one measure that
// stands for all of them, where every part rests through them; a rest that
// a part breaks with a note, or that runs past the end, stays measure by
// measure. A system break after the last moves to the one measure. One
// the file draws with the rests of old keeps them.
TEST(MusicXmlImport, MultiMeasureRestsBecomeOneMeasure) {
  // A rest with measure='yes' and no type fills its measure, here one 4/4 measure at divisions 1.
  const std::string whole = "<note><rest measure='yes'/><duration>4</duration><voice>1</voice></note>";
  const std::string note = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>whole</type></note>";
  // Read by the style lambda at call time through its reference capture, so each case must set it
  // before building the file.
  bool symbols = false;
  // Builds the attributes that open a multi-measure rest of n measures, with use-symbols only when
  // symbols is set.
  auto style = [&](int n) {
    return std::string("<attributes><measure-style><multiple-rest") + (symbols ? " use-symbols='yes'" : "") + ">" +
           std::to_string(n) + "</multiple-rest></measure-style></attributes>";
  };
  // Measures 2 to 4 rest in both parts; measure 5 opens a system.
  auto part = [&](const std::string& id, int count, bool noteInThird) {
    // Measure 1 sets divisions and 4/4 and holds a whole note, so column 0 is never part of the
    // rest.
    std::string m = "<part id='" + id + "'><measure number='1'><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>" + note + "</measure>";
    m += "<measure number='2'>" + style(count) + whole + "</measure>";
    m += "<measure number='3'>" + (noteInThird ? note : whole) + "</measure>";
    m += "<measure number='4'>" + whole + "</measure>";
    // The new-system print on measure 5 is the break that has to move onto the merged rest's
    // measure.
    m += "<measure number='5'><print new-system='yes'/>" + note + "</measure></part>";
    return m;
  };
  // Both parts get the same rest count; only P2 can break the rest with a note in measure 3.
  auto file = [&](int count, bool noteInThird) {
    return "<?xml version='1.0'?><score-partwise version='4.0'><part-list>"
           "<score-part id='P1'><part-name>Flute</part-name></score-part>"
           "<score-part id='P2'><part-name>Oboe</part-name></score-part></part-list>" +
           part("P1", count, false) + part("P2", count, noteInThird) + "</score-partwise>";
  };
  struct TCase {
    const char* Name;
    int Count;
    bool NoteInThird;
    int Measures, Rests;  // measures left, the multi-measure rest's measures (0 none)
    bool Symbols;
  } const cases[] = {{"rest in every part", 3, false, 3, 3, false},
                     {"a note in one part", 3, true, 5, 0, false},
                     {"past the end", 5, false, 5, 0, false},
                     {"rests of old", 3, false, 3, 3, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    symbols = c.Symbols;
    auto score = ImportText(file(c.Count, c.NoteInThird));
    TQSPiece& piece = *LastPiece(*score);
    // Every part must end up with the same number of measures, whether or not the rest was merged.
    for (TQSPart* p : piece.PartList()) ASSERT_EQ(p->MeasureCount(), c.Measures);
    ASSERT_GT(piece.ColumnCount(), 1);
    // Column 1 is where the merged rest would sit; it is checked in every case, even when no merge
    // is expected.
    const auto marks = ItemsOf<TQSMark>(*piece.GetColumn(1), kind::MultiRest);
    if (c.Rests == 0) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->Fields.Value, c.Rests);
    EXPECT_EQ(marks[0]->Fields.Style, c.Symbols ? c.Rests : 0);
    // The break that measure 5 asked for now sits after the merged measure, column 1.
    EXPECT_TRUE(piece.GetColumn(1)->Fields.SystemBreak);
    for (TQSPart* p : piece.PartList()) {
      EXPECT_TRUE(RestsOf(*p->GetMeasure(1)).empty());
      // Measure index 2 is the file's measure 5, which holds one note.
      EXPECT_EQ(NotesOf(*p->GetMeasure(2)).size(), 1u);
    }
    // Written out again, the file has all its measures, the rest's own
    // measures as rests, and reads back as the same rest.
    const std::string again = ExportText(*score, piece);
    // Exporting expands the merged measure again, so measure 5 is back under its own number.
    EXPECT_NE(again.find("<measure number=\"5\""), std::string::npos) << again;
    EXPECT_NE(again.find(c.Symbols ? "<multiple-rest use-symbols=\"yes\">3</multiple-rest>" : "<multiple-rest>3</multiple-rest>"),
              std::string::npos);
    auto reread = ImportText(again);
    TQSPiece& second = *LastPiece(*reread);
    for (TQSPart* p : second.PartList()) EXPECT_EQ(p->MeasureCount(), c.Measures);
    const auto marksAgain = ItemsOf<TQSMark>(*second.GetColumn(1), kind::MultiRest);
    ASSERT_EQ(marksAgain.size(), 1u);
    EXPECT_EQ(marksAgain[0]->Fields.Value, c.Rests);
    // The style, and with it use-symbols, must survive the round trip too.
    EXPECT_EQ(marksAgain[0]->Fields.Style, marks[0]->Fields.Style);
  }
}

}  // namespace
}  // namespace qs::test

namespace qs::test {
namespace {

// A whole rest that fills a measure of another length (3/4, 6/8), as some
// programs write a measure's rest, becomes the measure's rest (its value
// the measure's length, which the layout centres); other rests keep their
// value.
TEST(MusicXmlImport, WholeRestsFillingAMeasureAreMeasureRests) {
  // Builds a rest of the given duration and type, with an optional dot, in voice 1.
  auto rest = [](int duration, const char* type, bool dot = false) {
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration><voice>1</voice><type>" + type +
           "</type>" + (dot ? "<dot/>" : "") + "</note>";
  };
  // Builds the attributes for a time signature of the given beats and beat type.
  auto time = [](int beats, int type) {
    return "<attributes><time><beats>" + std::to_string(beats) + "</beats><beat-type>" + std::to_string(type) +
           "</beat-type></time></attributes>";
  };
  const std::string quarter = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>quarter</type></note>";
  // Divisions 2, so duration 6 is three quarters. Measure 4 has no time element and stays in the
  // 3/4 of measure 3, so its quarter and half rest fill it.
  const std::string xml = OnePart(
      "<measure number='1'><attributes><divisions>2</divisions></attributes>" + time(3, 4) + rest(6, "whole") + "</measure>" +
      "<measure number='2'>" + time(6, 8) + rest(6, "whole") + "</measure>" +
      "<measure number='3'>" + time(3, 4) + rest(6, "half", true) + "</measure>" +
      "<measure number='4'>" + quarter + rest(4, "half") + "</measure>" +
      "<measure number='5'>" + time(2, 2) + rest(8, "whole") + "</measure>");
  auto score = ImportText(xml);
  // Written out, the measures' rests say so, and read back the same.
  const std::string again = ExportText(*score, *LastPiece(*score));
  auto reread = ImportText(again);
  for (TQSScore* s : {score.get(), reread.get()}) {
    SCOPED_TRACE(s == score.get() ? "read" : "written and read again");
    const TQSPart& part = *LastPiece(*s)->GetPart(0);
    // A 3/4 measure is 3 × 128 = 384 and a 6/8 one 6 × 64 = 384, so the whole rests in measures 1
    // and 2 take those values. The dotted half and the half keep their undotted half of 256. The
    // 2/2 whole rest is 512.
    const int expected[] = {384, 384, 256, 256, 512};
    for (int m = 0; m < 5; ++m) {
      SCOPED_TRACE("measure " + std::to_string(m + 1));
      const auto rests = RestsOf(*part.GetMeasure(m));
      ASSERT_EQ(rests.size(), 1u);
      EXPECT_EQ(rests[0]->Fields.Length, expected[m]);
    }
  }
  size_t measureRests = 0;
  // Searching again from at + 1 steps past each match, so every occurrence is counted once.
  for (size_t at = again.find("<rest measure=\"yes\"/>"); at != std::string::npos; at = again.find("<rest measure=\"yes\"/>", at + 1))
    ++measureRests;
  // Three measure rests are expected: the whole rests of measures 1, 2 and 5. The dotted half of
  // measure 3 is written as its own value even though it fills the measure.
  EXPECT_EQ(measureRests, 3u) << again;
}

}  // namespace
}  // namespace qs::test
