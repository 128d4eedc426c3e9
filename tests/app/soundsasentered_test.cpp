// What a musician enters is what the exports and playback send, where two
// features meet: notes entered with a drum style sound the drum map's
// instruments; frets held on a guitar's tablature sound as the guitar
// does, an octave below what is written; a pedal change under a note lets go and presses again, a
// hairpin ends where its drag ended and a volta stands clear of the notes. Each case goes through the
// main window's own paths and reads the exports or the layout back.
#include <gtest/gtest.h>

#include <map>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../common/layout_boxes.h"
#include "../common/library_support.h"
#include "../common/silent_port.h"
#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "chords/guitarpalette.h"
#include "dialogs/compositionproperties.h"
#include "dialogs/newscore.h"
#include "dialogs/objectproperties.h"
#include "editing/transpose.h"
#include "export_readback.h"
#include "main_window_fixture.h"
#include "palettes/design.h"
#include "palettes/drums.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "interchange/musicxml.h"
#include "interchange/musicxml_tags.h"
#include "layout/dynamics.h"
#include "layout/layout.h"
#include "layout/sounding.h"
#include "palettes/markproperties.h"
#include "palettes/notes.h"
#include "palettes/pitchpicker.h"
#include "palettes/symbols.h"
#include "palettes/piano.h"
#include "palettes/terms.h"
#include "playback/playwalker.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "platform/testdriver.h"
#include "score/calcrecords.h"
#include "score/headstyles.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/notes.h"
#include "score/piece.h"
#include "score/transport.h"
#include "uikit/fretboard.h"
#include "uikit/pagecontrol.h"
#include "uikit/charbutton.h"
#include "uikit/gridstring.h"
#include "uikit/musickeyboard.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// One part of the score's MusicXML export, empty when there is none.
std::string PartXml(TQSScore& score, int part) {
  TMemoryStream out;
  ExportMusicXml(score, out);
  const std::string xml(out.Bytes().begin(), out.Bytes().end());
  const size_t from = xml.find("<part id=\"P" + std::to_string(part + 1) + "\">");
  if (from == std::string::npos) return {};
  return xml.substr(from, xml.find("</part>", from) - from);
}

// The fretted notes of a part's MusicXML as "G#4 3/1": written pitch,
// string and fret, sorted.
std::vector<std::string> FrettedNotes(const std::string& part) {
  const std::regex note(R"(<step>(\w)</step>\s*(?:<alter>(-?\d)</alter>\s*)?<octave>(\d)</octave>[\s\S]*?)"
                        R"(<string>(\d)</string>\s*<fret>(\d+)</fret>)");
  std::vector<std::string> notes;
  for (std::sregex_iterator i(part.begin(), part.end(), note), end; i != end; ++i)
    notes.push_back((*i)[1].str() + ((*i)[2].str() == "1" ? "#" : "") + (*i)[3].str() + " " + (*i)[4].str() + "/" +
                    (*i)[5].str());
  std::sort(notes.begin(), notes.end());
  return notes;
}

// The velocity of every note-on of each channel, in the order struck (by
// onset, then key): of the MIDI export read back, and of what playback
// sends.
using TVelocities = std::map<int, std::vector<int>>;
TVelocities ExportedVelocities(const TQSScore& score) {
  TMemoryStream out;
  ExportMidiFile(score, out);
  TMemoryStream in(out.Bytes());
  std::vector<std::tuple<int64_t, int, int, int>> struck;
  for (const auto& track : ReadMidiFile(in).Tracks)
    for (const TMidiEvent& e : track)
      if (!e.IsMeta() && e.Command() == 0x90 && e.Data2 > 0) struck.emplace_back(e.Tick, e.Channel(), e.Data1, e.Data2);
  std::sort(struck.begin(), struck.end());
  TVelocities v;
  for (const auto& [tick, channel, key, velocity] : struck) v[channel].push_back(velocity);
  return v;
}
// The velocities of the MIDI export of a score file opened and laid out.
TVelocities VelocitiesOfFile(const std::string& name) {
  TQSScore score;
  score.LoadFromFile(name);
  score.Recalculate(0);
  return ExportedVelocities(score);
}
TVelocities PlayedVelocities(const TQSScore& score) {
  struct TSink : TQSPlaySink {
    const TQSPlayWalker* Walker = nullptr;
    std::vector<std::tuple<int64_t, int, int, int>> Struck;
    void PlayShort(uint8_t status, uint8_t key, uint8_t velocity) override {
      if ((status & 0xF0) == midi::NoteOn && velocity > 0) Struck.emplace_back(Walker->Passes(), status & 0x0F, key, velocity);
    }
    void PlayLong(const uint8_t*, uint16_t) override {}
  } sink;
  TQSPlayWalker walker(score, sink);
  sink.Walker = &walker;
  walker.StartFromCursor(0, 0, 0);
  while (walker.Pass() != TQSPassResult::End) {
  }
  walker.EndSounding();
  std::sort(sink.Struck.begin(), sink.Struck.end());
  TVelocities v;
  for (const auto& [pass, channel, key, velocity] : sink.Struck) v[channel].push_back(velocity);
  return v;
}
// The music of a score as its file holds it, without the settings.
std::vector<uint8_t> MusicBytes(TQSScore& score) {
  TMemoryStream s;
  for (int i = 0; i < score.PieceCount(); ++i) score.GetPiece(i)->SaveToStream(s);
  return s.TakeBytes();
}

class SoundsAsEntered : public test::TMainWindowTest {
 protected:
  // The shipped libraries: drum styles, the drum map, the templates.
  test::TProgramFolder program_{true};
  TFFileEditor* doc_ = nullptr;
  TQSWindow* view_ = nullptr;

  void SetUp() override { StartMainWindow("qs_soundsasentered", 1600, 1000); }

  // A new document as File > New makes it from a shipped template, with
  // every part in the key of `sharps` sharps.
  void NewFromTemplate(const std::string& name, int sharps, int measures,
                       const std::function<void(TScoreSetup&)>& change = {}) {
    TScoreSetup setup;
    LoadScoreTemplate(program_.Dir() + "resources/Templates/" + name + ".ctf", setup);
    for (TSetupPart& part : setup.Parts) part.Key = static_cast<uint8_t>(sharps);
    if (change) change(setup);
    doc_ = test::AddSetupDocument(*main_, setup, measures);
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
  }
  TQSPiece& Piece() const { return *doc_->Score().CurrentPiece(); }
  // A click at the start of measure m on a part's staff, `steps` staff
  // steps below its top line (a negative count above it), `left` page
  // units left of the measure's first place.
  void ClickStaff(int m, int part, int staff, int steps, int left = 0) {
    const TQSCalcStaff& row = test::StaffRowAt(Piece(), m, part, staff);
    const TQSCalcMeasure& slot = test::MeasureSlot(Piece(), m);
    const TPoint page{slot.Box.Left + slot.Positions.at(0) - left,
                      row.TopLine + steps * (row.BottomLine - row.TopLine) / 8};
    TPoint p = view_->Geometry().PageToScreen(page, slot.System->Page);
    if (p.Y < 40 || p.Y > view_->ClientHeight() - 40) {
      view_->ScrollBoth(view_->Geometry().HorzBar.Position, view_->Geometry().VertBar.Position + p.Y - 200);
      td::ProcessMessages();
      p = view_->Geometry().PageToScreen(page, slot.System->Page);
    }
    td::Click(*view_, p.X, p.Y);
  }
  TFNotes& Notes() const { return *dynamic_cast<TFNotes*>(main_->PaletteOf(main_->ToolSheets[0])); }
  // The index of the palette's style whose name begins so.
  int Style(const std::string& name) const {
    const TDrumStyles& styles = Notes().DrumStyles();
    for (size_t i = 0; i < styles.size(); ++i)
      if (styles[i]->Name.rfind(name, 0) == 0) return static_cast<int>(i);
    ADD_FAILURE() << "no style " << name;
    return 0;
  }
  TFSymbols& Symbols() const {
    main_->Commands().Window.ShowPalette(1, true);
    td::ProcessMessages();
    return *dynamic_cast<TFSymbols*>(main_->PaletteOf(main_->ActiveTool()));
  }
  // The Symbols page's key pressed in the score until the tool is down.
  void ChooseSymbol(char key, TFSymbols::TButton tool) {
    for (int i = 0; i < 4 && Symbols().DownTool() != tool; ++i) td::PressKey(*view_, static_cast<uint16_t>(key));
    ASSERT_EQ(Symbols().DownTool(), tool);
  }
  // A whole note on the middle line of the upper staff in each of the
  // first `count` measures.
  void WholeNotes(int count) {
    if (!Notes().IsDown(TFNotes::bNote)) td::Click(*Notes().Button(TFNotes::bNote), 8, 8);
    for (int m = 0; m < count; ++m) ClickStaff(m, 0, 0, 4);
  }
  // The sustain pedal's values as the MIDI export sends them, with their
  // file times.
  std::vector<std::pair<int64_t, int>> Sustain() const {
    TMemoryStream out;
    ExportMidiFile(doc_->Score(), out);
    TMemoryStream in(out.Bytes());
    std::vector<std::pair<int64_t, int>> sent;
    for (const auto& track : ReadMidiFile(in).Tracks)
      for (const TMidiEvent& e : track)
        if (e.Command() == 0xB0 && e.Data1 == 64) sent.emplace_back(e.Tick, e.Data2);
    return sent;
  }
  // The pedal marks of measure m, in list order.
  std::vector<TQSMark*> Pedals(int m) const {
    std::vector<TQSMark*> marks;
    for (TQSItem* item : Piece().GetPart(0)->GetMeasure(m)->Items)
      if (item->ItemType == kind::Pedal) marks.push_back(static_cast<TQSMark*>(item));
    return marks;
  }
  // A drum entered with a style, where it stands, what it sounds and how
  // a MusicXML file shows it.
  struct TDrumCase {
    const char* Style;  // nullptr: the standard head
    int Steps;          // below the top line
    int Key;            // the shipped map's
    const char* Place = "";  // as the file displays it
    const char* Head = "";   // the file's notehead and filled; "" none
  };
  // Case i entered with the drum note, the style picker's choice and an
  // eighth at the start of measure i of the drum staff.
  template <size_t N>
  void EnterDrums(const TDrumCase (&cases)[N]) {
    for (size_t i = 0; i < N; ++i) {
      Notes().DrumStyleChosen(cases[i].Style ? Style(cases[i].Style) : kStandardDrumHead);
      if (!Notes().IsDown(TFNotes::bNote8)) td::Click(*Notes().Button(TFNotes::bNote8), 8, 8);
      ASSERT_TRUE(Notes().IsDown(TFNotes::bDrumNote));
      ASSERT_TRUE(Notes().IsDown(TFNotes::bNote8));
      ClickStaff(static_cast<int>(i), kDrums, 0, cases[i].Steps);
    }
  }
  static constexpr int kDrums = 4;  // the drum part of the rock band
  // The first note of measure m of the drum part; nullptr when none.
  static const TQSNote* Drum(const TQSPiece& piece, int m) {
    const TQSPart* part = piece.GetPart(kDrums);
    const TQSMeasure* measure = part ? part->GetMeasure(m) : nullptr;
    if (measure)
      for (TQSItem* item : measure->Items)
        if (item->ItemType == kind::Note) return static_cast<const TQSNote*>(item);
    return nullptr;
  }
  std::vector<int> Keys() const {
    std::vector<int> keys;
    for (const test::TStruck& s : test::StruckKeys(doc_->Score())) keys.push_back(s.Key);
    return keys;
  }

  // A rock band's guitar (part 1) on a six-line tablature staff written an
  // octave above its sound, with the cursor in it, and the given places of
  // the Guitar page's fretboard (string from the top E, fret) clicked.
  static constexpr int kRockGuitar = 1, kRockBass = 2;
  void RockGuitarTabWithFretsClicked(int sharps, int measures, std::initializer_list<std::pair<int, int>> frets) {
    NewFromTemplate("Rock band", sharps, measures, [&](TScoreSetup& setup) {
      TSetupPart& guitar = setup.Parts.at(kRockGuitar);
      guitar.Staves.at(0).Tablature = true;
      guitar.Staves.at(0).Lines = 6;
      guitar.Transports = {MakeTransportRecord(-12)};
    });
    view_->SetCursorPart(kRockGuitar);
    constexpr int kGuitarPage = 8;
    main_->PCTools->SetActivePage(main_->ToolSheets[kGuitarPage]);
    auto* palette = dynamic_cast<TFGuitar*>(main_->PaletteOf(main_->ToolSheets[kGuitarPage]));
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(palette->CurrentGuitar(), nullptr) << "the shipped guitar";
    for (auto [string, fret] : frets) {
      const TPoint p = palette->GGuitar->GetFretPoint(string, fret);
      td::Click(*palette->GGuitar, p.X, p.Y);
    }
  }
};

// On the drum staff of a rock band in E major, notes entered with the drum
// note and a style sound the keys the score's drum map gives that style at
// their places, as they are entered and in the export, and the composition
// properties' drum map, shown and taken back, keeps them so.
TEST_F(SoundsAsEntered, DrumStylesSoundTheDrumMapsInstruments) {
  auto port = std::make_unique<test::TNoteOnPort>();
  test::TNoteOnPort& heard = *port;
  main_->Ports().Output = std::move(port);
  NewFromTemplate("Rock band", 4, 9);
  const TDrumCase cases[] = {
      {"Cross", 0, 59},   // top line: ride cymbal 2
      {"Cross", -2, 42},  // first ledger line: closed hi-hat
      {"Open head", -2, 46},  // there too: open hi-hat
      {nullptr, 8, 36},   // bottom line: bass drum 1
      {nullptr, 7, 41},   // bottom space: low floor tom
      {nullptr, 3, 38},   // third space: acoustic snare, not a conga there
      // A style sounds the standard head's instrument where the map has
      // none of its own.
      {"Normal", 8, 36},
      {"Normal", 3, 38},
      {"Open diamond", 3, 38},
  };
  EnterDrums(cases);
  std::vector<int> wanted;
  std::vector<std::pair<int, int>> auditioned;  // channel, key
  for (const TDrumCase& c : cases) wanted.push_back(c.Key), auditioned.emplace_back(kDrumChannel, c.Key);
  EXPECT_EQ(Keys(), wanted);
  EXPECT_EQ(heard.Taken(), auditioned) << "as entered";
  TFCompositionProperties properties(nullptr, nullptr);
  properties.SetScore(&doc_->Score());
  properties.Apply();
  EXPECT_EQ(Keys(), wanted);
}

// A rock band's guitar in E major on a tablature staff (tuned as guitar
// music is written, an octave above its sound): the A and D strings at the
// second fret and the G string at the first, held on the Guitar page's
// fretboard, are written B3 E4 G#4 on those strings and frets, sound B2 E3
// G#3 in the MIDI export, and the MusicXML says so with the part's octave
// down and the strings tuned as they sound.
TEST_F(SoundsAsEntered, FretsHeldOnAGuitarsTablatureSoundAnOctaveBelowTheirWriting) {
  const int guitarPart = kRockGuitar;
  ASSERT_NO_FATAL_FAILURE(RockGuitarTabWithFretsClicked(4, 4, {{4, 2}, {3, 2}, {2, 1}}));
  // The score: three notes on strings 1, 2 and 3 (from the lowest), each
  // written on the step of its string and fret (the key signature sharpens
  // the G).
  std::vector<std::array<int, 3>> written;  // unaltered key, string, fret
  for (TQSItem* item : Piece().GetPart(guitarPart)->GetMeasure(0)->Items)
    if (item->ItemType == kind::Note) {
      const auto* n = static_cast<const TQSNote*>(item);
      written.push_back({NaturalKey(n->Fields.Pitch), n->Fields.TabString, n->Fields.TabFret - 1});
    }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::array<int, 3>>{{59, 1, 2}, {64, 2, 2}, {67, 3, 1}}));
  std::vector<int> keys = Keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{47, 52, 56}));
  // The MusicXML: the guitar part's written pitches with their strings and
  // frets, its octave down, and its low string tuned to E2.
  const std::string part = PartXml(doc_->Score(), 1);
  ASSERT_FALSE(part.empty());
  EXPECT_EQ(FrettedNotes(part), (std::vector<std::string>{"B3 5/2", "E4 4/2", "G#4 3/1"}));
  EXPECT_NE(part.find("<octave-change>-1</octave-change>"), std::string::npos);
  const std::regex lowString(R"(<staff-tuning line="1">\s*<tuning-step>(\w)</tuning-step>\s*)"
                             R"(<tuning-octave>(\d)</tuning-octave>)");
  std::smatch low;
  ASSERT_TRUE(std::regex_search(part, low, lowString));
  EXPECT_EQ(low[1].str() + low[2].str(), "E2");
}

// The black keys of a guitar's tablature in E major are spelled as a
// staff of notes in that key spells them: the A and D strings at the first
// fret, held on the fretboard, are A#3 and D#4, not B-flat and E-flat; so
// are the open strings transposed a semitone up, and the flat key's own
// flats stay flats (B-flat and E-flat in B-flat major).
TEST_F(SoundsAsEntered, TablatureNotesAreSpelledInTheKeyAsTheStaffsAre) {
  // Written pitches of the guitar's first measure as "A#3": step, sharp or
  // flat, octave.
  const auto spelled = [&] {
    std::vector<std::string> names;
    for (TQSItem* item : Piece().GetPart(kRockGuitar)->GetMeasure(0)->Items)
      if (item->ItemType == kind::Note) {
        const auto* n = static_cast<const TQSNote*>(item);
        const TQSStaff& strings = *Piece().GetPart(kRockGuitar)->GetStaff(0);
        const int alter = FretWrittenKey(strings, n->Fields.TabString, n->Fields.TabFret) - NaturalKey(n->Fields.Pitch);
        names.push_back(std::string(1, "CDEFGAB"[PitchStep(n->Fields.Pitch)]) + (alter > 0 ? "#" : alter < 0 ? "b" : "") +
                        std::to_string(PitchOctave(n->Fields.Pitch) - 1));
      }
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_NO_FATAL_FAILURE(RockGuitarTabWithFretsClicked(4, 2, {{4, 1}, {3, 1}}));
  EXPECT_EQ(spelled(), (std::vector<std::string>{"A#3", "D#4"}));
  EXPECT_EQ(FrettedNotes(PartXml(doc_->Score(), kRockGuitar)), (std::vector<std::string>{"A#3 5/1", "D#4 4/1"}));
  doc_->SetModified(false);
  main_->RunCommand("AClose");
  ASSERT_NO_FATAL_FAILURE(RockGuitarTabWithFretsClicked(4, 2, {{4, 0}, {3, 0}}));
  ASSERT_EQ(spelled(), (std::vector<std::string>{"A3", "D4"}));
  main_->RunCommand("ASelectSymbolsPart");
  Transpose(doc_->Score(), 1);
  EXPECT_EQ(spelled(), (std::vector<std::string>{"A#3", "D#4"}));
  doc_->SetModified(false);
  main_->RunCommand("AClose");
  ASSERT_NO_FATAL_FAILURE(RockGuitarTabWithFretsClicked(12, 2, {{4, 1}, {3, 1}}));
  EXPECT_EQ(spelled(), (std::vector<std::string>{"Bb3", "Eb4"}));
  doc_->SetModified(false);
}

// A guitar's top string retuned from E to D in the staff dialog's tuning
// grid (the pitch chooser of the cell's editor) keeps the frets of its
// notes: the open string is written D and sounds D, in the score, the MIDI
// export and the MusicXML, while the note on the B string stays as it was. The dialog's OK is one
// undo step that gives back tuning and notes, and redo makes them again.
TEST_F(SoundsAsEntered, ARetunedStringKeepsItsFretsAndIsWrittenAsItSounds) {
  const int guitarPart = kRockGuitar;
  // The open top E, C on the B string.
  ASSERT_NO_FATAL_FAILURE(RockGuitarTabWithFretsClicked(0, 2, {{0, 0}, {1, 1}}));
  TQSScore& score = doc_->Score();
  // Written pitch (unaltered key), string and fret of each note; the
  // MusicXML's pitch, string and fret of each.
  auto written = [&] {
    std::vector<std::array<int, 3>> notes;
    for (TQSItem* item : Piece().GetPart(guitarPart)->GetMeasure(0)->Items)
      if (item->ItemType == kind::Note) {
        const auto* n = static_cast<const TQSNote*>(item);
        notes.push_back({NaturalKey(n->Fields.Pitch), n->Fields.TabString, n->Fields.TabFret - 1});
      }
    std::sort(notes.begin(), notes.end());
    return notes;
  };
  auto exported = [&] {
    TMemoryStream out;
    ExportMusicXml(score, out);
    const std::string xml(out.Bytes().begin(), out.Bytes().end());
    const size_t from = xml.find("<part id=\"P2\">"), to = xml.find("<part id=\"P3\">");
    const std::string part = from == std::string::npos ? "" : xml.substr(from, to - from);
    const std::regex note(R"(<step>(\w)</step>\s*(?:<alter>(-?\d)</alter>\s*)?<octave>(\d)</octave>[\s\S]*?)"
                          R"(<string>(\d)</string>\s*<fret>(\d+)</fret>)");
    std::vector<std::string> notes;
    for (std::sregex_iterator i(part.begin(), part.end(), note), end; i != end; ++i)
      notes.push_back((*i)[1].str() + (*i)[2].str() + (*i)[3].str() + " " + (*i)[4].str() + "/" + (*i)[5].str());
    std::sort(notes.begin(), notes.end());
    return notes;
  };
  auto native = [&] {
    TMemoryStream out;
    score.SaveToStream(out);
    return out.TakeBytes();
  };
  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  ASSERT_EQ(written(), (std::vector<std::array<int, 3>>{{72, 4, 1}, {76, 5, 0}}));
  ASSERT_EQ(sorted(Keys()), (std::vector<int>{60, 64}));
  const std::vector<uint8_t> before = native();
  const int undo = score.UndoCount();

  // The top row of the tuning grid, its editor (F2) and the editor's pitch
  // chooser (Ctrl+Return), and D chosen in the octave it shows.
  bool chosen = false;
  td::Later([&] {
    if (!td::WaitForModal()) return;
    auto* d = dynamic_cast<TFStaffProperties*>(Screen().ActiveForm());
    if (!d) return;
    const TRect cell = d->SGTuning->CellRect(1, 0);
    td::Click(*d->SGTuning, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    td::PressKey(*d->SGTuning, VK_F1 + 1);  // F2
    td::PressKey(*d->SGTuning, VK_RETURN, ssCtrl);
    TFChoosePitch* picker = nullptr;
    for (int i = 0; i < d->ComponentCount(); ++i)
      if (auto* p = dynamic_cast<TFChoosePitch*>(d->Components(i))) picker = p;
    if (picker) {
      td::ShowAndWait(*picker);
      td::Click(*picker->Notes[2], 4, 4);
      chosen = d->SGTuning->Cells(1, 0) == PitchText(74);
    }
    td::Click(*d->BBOk, 8, 8);
  });
  ASSERT_TRUE(main_->RunCommand("AStaffProperties"));
  ASSERT_TRUE(chosen) << "D chosen for the top string";
  EXPECT_EQ(Piece().GetPart(guitarPart)->GetStaff(0)->Tuning[5], 74);
  EXPECT_EQ(score.UndoCount(), undo + 1);
  const std::vector<std::array<int, 3>> retuned{{72, 4, 1}, {74, 5, 0}};
  const std::vector<std::string> retunedXml{"C5 2/1", "D5 1/0"};
  EXPECT_EQ(written(), retuned);
  EXPECT_EQ(sorted(Keys()), (std::vector<int>{60, 62}));
  EXPECT_EQ(exported(), retunedXml);
  const std::vector<uint8_t> after = native();

  ASSERT_TRUE(main_->RunCommand("AUndo"));
  EXPECT_EQ(native(), before) << "tuning and notes back";
  EXPECT_EQ(sorted(Keys()), (std::vector<int>{60, 64}));
  ASSERT_TRUE(main_->RunCommand("ARedo"));
  EXPECT_EQ(native(), after);
  EXPECT_EQ(written(), retuned);
  EXPECT_EQ(exported(), retunedXml);
}

// Frets held on the Guitar page's fretboard go into a staff of notes as
// they sound there: the keyboard, which sounds as written, is given what
// the strings sound; the bass, written an octave above its sound, is given
// that an octave up; the guitar, written so too, takes the note from its
// own strings (its tablature, tuned down to D). Each note sounds so as it
// is entered and in the MIDI export.
TEST_F(SoundsAsEntered, FretsHeldOnTheFretboardSoundInAStaffOfNotesAsThePartPlaysThem) {
  auto port = std::make_unique<test::TNoteOnPort>();
  test::TNoteOnPort& heard = *port;
  main_->Ports().Output = std::move(port);
  const int guitar = 1, bass = 2, keyboard = 3;
  NewFromTemplate("Rock band", 4, 5, [&](TScoreSetup& setup) {
    setup.Parts.at(bass).Transports = {MakeTransportRecord(-12)};
    TSetupPart& part = setup.Parts.at(guitar);
    part.Transports = {MakeTransportRecord(-12)};
    TSetupStaff strings = part.Staves.at(0);
    strings.Tablature = true;
    strings.Lines = 6;
    strings.Tuning = {50, 57, 62, 67, 71, 76};  // written, as the strings sound an octave up
    part.Staves.push_back(strings);
  });
  constexpr int kGuitarPage = 8;
  main_->PCTools->SetActivePage(main_->ToolSheets[kGuitarPage]);
  auto* palette = dynamic_cast<TFGuitar*>(main_->PaletteOf(main_->ToolSheets[kGuitarPage]));
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(palette->CurrentGuitar(), nullptr) << "the shipped guitar";
  const struct {
    int Part, String, Fret;  // fretboard strings from the top E; fret 0 open
    int Written, Sounds;
  } cases[] = {
      {keyboard, 4, 2, 47, 47},  // B2 on the A string
      {keyboard, 5, 0, 40, 40},  // the low E
      {bass, 5, 0, 52, 40},
      {guitar, 4, 2, 59, 47},
      {guitar, 5, 0, 50, 38},  // the guitar's own low string is a D
  };
  std::vector<int> written, sounds;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    view_->SetCursorPart(c.Part);
    view_->SetCursorMeasure(static_cast<int>(i));
    palette->ShowCursorNotes();  // an empty measure: nothing held
    const TPoint p = palette->GGuitar->GetFretPoint(c.String, c.Fret);
    td::Click(*palette->GGuitar, p.X, p.Y);
    for (TQSItem* item : Piece().GetPart(c.Part)->GetMeasure(static_cast<int>(i))->Items)
      if (item->ItemType == kind::Note && StaffOf(static_cast<TQSNote*>(item)->Fields.StaffVoice) == 0)
        written.push_back(static_cast<const TQSNote*>(item)->SoundingKey - Piece().GetPart(c.Part)->TransportShift());
    sounds.push_back(c.Sounds);
  }
  std::vector<int> wanted, auditioned;
  for (const auto& c : cases) wanted.push_back(c.Written);
  for (const auto& [channel, key] : heard.Taken()) auditioned.push_back(key);
  EXPECT_EQ(written, wanted);
  EXPECT_EQ(Keys(), sounds);
  EXPECT_EQ(auditioned, sounds) << "as entered";
}

// The rock band's bass is written an octave above its sound, as bass
// guitar music is: whole notes clicked on the top line of its staff and on
// the first ledger line below it stand there as A3 and E2 under the bass
// clef with an 8 below (the MusicXML's F clef an octave down) and sound A2
// and E1 in the MIDI export.
TEST_F(SoundsAsEntered, TheRockBandsBassSoundsAnOctaveBelowItsWriting) {
  NewFromTemplate("Rock band", 0, 2);
  view_->SetCursorPart(kRockBass);
  if (!Notes().IsDown(TFNotes::bNote)) td::Click(*Notes().Button(TFNotes::bNote), 8, 8);
  ClickStaff(0, kRockBass, 0, 0);
  ClickStaff(1, kRockBass, 0, 10);
  EXPECT_EQ(Keys(), (std::vector<int>{45, 28}));
  TMemoryStream out;
  ExportMusicXml(doc_->Score(), out);
  const std::string xml(out.Bytes().begin(), out.Bytes().end());
  const size_t from = xml.find("<part id=\"P3\">"), to = xml.find("<part id=\"P4\">");
  ASSERT_NE(from, std::string::npos);
  const std::string part = xml.substr(from, to - from);
  EXPECT_TRUE(std::regex_search(
      part, std::regex(R"(<sign>F</sign>\s*<line>4</line>\s*<clef-octave-change>-1</clef-octave-change>)")));
  const std::regex pitch(R"(<step>(\w)</step>\s*<octave>(\d)</octave>)");
  std::vector<std::string> pitches;
  for (std::sregex_iterator i(part.begin(), part.end(), pitch), end; i != end; ++i)
    pitches.push_back((*i)[1].str() + (*i)[2].str());
  EXPECT_EQ(pitches, (std::vector<std::string>{"A2", "E1"}));
}

// A tablature staff made in the staff dialog of the rock band's guitar or
// bass (whose clefs with an 8 keep their notes at their sound) is tuned to
// what its strings sound, by the tablature box's standard tuning and by a
// guitar of the library alike: frets held on the Guitar page's fretboard
// (the instrument's own there) sound so as they are entered and in the
// MIDI export, and the MusicXML writes them so on their strings.
TEST_F(SoundsAsEntered, ATablatureMadeInTheStaffDialogSoundsAsTheInstrument) {
  auto port = std::make_unique<test::TNoteOnPort>();
  test::TNoteOnPort& heard = *port;
  main_->Ports().Output = std::move(port);
  const struct {
    const char* Name;
    int Part;
    const char* Guitar;  // chosen in the dialog; nullptr: the tablature box's tuning
    const char* Fretboard;
    std::vector<std::pair<int, int>> Frets;  // fretboard strings from the top; fret 0 open
    std::vector<int> Keys;
    std::vector<std::string> Xml;  // pitch, string from the top / fret
  } cases[] = {
      {"guitar, the box's tuning", kRockGuitar, nullptr, "Guitar (E A D G B E)", {{5, 0}, {4, 2}}, {40, 47},
       {"B2 5/2", "E2 6/0"}},
      {"guitar of the library", kRockGuitar, "Guitar (E A D G B E)", "Guitar (E A D G B E)", {{5, 0}, {4, 2}},
       {40, 47}, {"B2 5/2", "E2 6/0"}},
      {"bass of the library", kRockBass, "Bass guitar (E A D G)", "Bass guitar (E A D G)", {{3, 0}, {2, 2}},
       {28, 35}, {"B1 3/2", "E1 4/0"}},
  };
  constexpr int kGuitarPage = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewFromTemplate("Rock band", 0, 2);
    view_->SetCursorPart(c.Part);
    bool taken = false;
    td::Later([&] {
      if (!td::WaitForModal()) return;
      auto* d = dynamic_cast<TFStaffProperties*>(Screen().ActiveForm());
      if (!d) return;
      td::Click(*d->CBTab, 8, 8);
      taken = d->CBTab->Checked();
      if (c.Guitar) {
        td::Click(*d->BBGuitars, 8, 8);
        TFGuitarName* chooser = nullptr;
        for (int i = 0; i < d->ComponentCount(); ++i)
          if (auto* p = dynamic_cast<TFGuitarName*>(d->Components(i))) chooser = p;
        const int index = chooser ? chooser->LBList->Items().IndexOf(c.Guitar) : -1;
        taken = index >= 0;
        if (taken) {
          td::ShowAndWait(*chooser);
          const TRect r = chooser->LBList->ItemRect(index);
          td::Click(*chooser->LBList, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        }
      }
      td::Click(*d->BBOk, 8, 8);
    });
    ASSERT_TRUE(main_->RunCommand("AStaffProperties"));
    ASSERT_TRUE(taken);
    const TQSStaff& strings = *Piece().GetPart(c.Part)->GetStaff(0);
    ASSERT_TRUE(strings.Fields.Tablature);
    main_->PCTools->SetActivePage(main_->ToolSheets[kGuitarPage]);
    auto* palette = dynamic_cast<TFGuitar*>(main_->PaletteOf(main_->ToolSheets[kGuitarPage]));
    ASSERT_NE(palette, nullptr);
    for (int i = 0; i < 16 && palette->CurrentGuitar() && palette->CurrentGuitar()->Name != c.Fretboard; ++i)
      td::Click(*palette->CBGuitarKind, 8, 8);
    ASSERT_TRUE(palette->CurrentGuitar() && palette->CurrentGuitar()->Name == c.Fretboard);
    const size_t earlier = heard.Taken().size();
    for (auto [string, fret] : c.Frets) {
      const TPoint p = palette->GGuitar->GetFretPoint(string, fret);
      td::Click(*palette->GGuitar, p.X, p.Y);
    }
    std::vector<int> keys = Keys(), auditioned;
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.Keys);
    const std::vector<std::pair<int, int>> struck = heard.Taken();
    for (size_t i = earlier; i < struck.size(); ++i) auditioned.push_back(struck[i].second);
    std::sort(auditioned.begin(), auditioned.end());
    auditioned.erase(std::unique(auditioned.begin(), auditioned.end()), auditioned.end());
    EXPECT_EQ(auditioned, c.Keys) << "as entered";
    const std::string part = PartXml(doc_->Score(), c.Part);
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(FrettedNotes(part), c.Xml);
  }
}

// Drums entered through each style go to MusicXML as percussion: at their
// places on the percussion staff, with their heads, each naming the drum
// map's instrument it sounds on the percussion channel; read back, they
// stand, look and sound as entered.
TEST_F(SoundsAsEntered, DrumStylesGoToMusicXmlAsPercussion) {
  NewFromTemplate("Rock band", 4, 8);
  const TDrumCase cases[] = {
      {"Cross", -2, 42, "A5", "x"},
      {"Diamond", 0, 56, "F5", "diamond yes"},
      {"Open diamond", -5, 81, "D6", "diamond no"},
      {"Normal", 8, 36, "E4", ""},
      {"Open head", -2, 46, "A5", "normal no"},
      {nullptr, 3, 38, "C5", ""},
  };
  EnterDrums(cases);
  TMemoryStream out;
  ExportMusicXml(doc_->Score(), out);
  const std::string text(out.Bytes().begin(), out.Bytes().end());

  // The drum part's notes and instruments as the file gives them.
  struct TDrum {
    std::string Place, Head, Instrument;
  };
  std::vector<TDrum> written;
  std::map<std::string, std::pair<int, int>> instruments;  // id: channel, unpitched
  std::string element, part, instrument;
  bool percussionClef = false;
  const TQSTagList list = TokenizeMusicXml(text);
  for (const TQSTag& t : list.Tags) {
    const std::string name(list.Name(t)), value(list.Text(t));
    if (!t.IsAttribute) element = name;
    if (t.IsAttribute && name == "id" && element == "midi-instrument") instrument = value;
    else if (t.IsAttribute && name == "id" && element == "part") part = value;
    else if (name == "midi-channel") instruments[instrument].first = std::stoi(value);
    else if (name == "midi-unpitched") instruments[instrument].second = std::stoi(value);
    else if (part != "P5") continue;
    else if (name == "sign") percussionClef = value == "percussion";
    else if (name == "unpitched") written.emplace_back();
    else if (written.empty()) continue;
    else if (name == "display-step") written.back().Place = value;
    else if (name == "display-octave") written.back().Place += value;
    else if (name == "notehead" && !t.IsAttribute) written.back().Head = value;
    else if (name == "filled") written.back().Head += " " + value;
    else if (t.IsAttribute && name == "id" && element == "instrument") written.back().Instrument = value;
  }
  EXPECT_TRUE(percussionClef);
  ASSERT_EQ(written.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Style ? cases[i].Style : "standard");
    EXPECT_EQ(written[i].Place, cases[i].Place);
    EXPECT_EQ(written[i].Head, cases[i].Head);
    EXPECT_EQ(instruments[written[i].Instrument], std::make_pair(10, cases[i].Key + 1));
  }

  // Read back: each note at its place, with the head it was drawn with,
  // sounding its key.
  TQSScore read;
  TMemoryStream in(out.Bytes());
  ImportMusicXml(read, in);
  LayoutScore(read, 0);
  auto head = [](const TQSScore& score, const TQSNote& n) {
    const TQSDrumInstrument* drum = headstyle::IsDrum(n.Fields.HeadStyle)
                                        ? score.GetDrumInstrument(n.Fields.HeadStyle - headstyle::FirstDrum)
                                        : nullptr;
    return drum ? drum->GlyphByte : glyphs::NoteheadBlack;
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Style ? cases[i].Style : "standard");
    const TQSNote* drum = Drum(*doc_->Score().CurrentPiece(), static_cast<int>(i));
    const TQSNote* readBack = Drum(*read.GetPiece(read.PieceCount() - 1), static_cast<int>(i));
    ASSERT_TRUE(drum && readBack);
    const TQSNote &entered = *drum, &back = *readBack;
    EXPECT_EQ(back.Fields.Pitch, entered.Fields.Pitch);
    EXPECT_EQ(head(read, back), head(doc_->Score(), entered));
    EXPECT_EQ(back.SoundingKey, cases[i].Key);
    EXPECT_EQ(back.MidiChannel, kDrumChannel);
  }
}

// A part added to a piano piece in D major (Composition > Add part) reads
// in D major: a whole note clicked on its top line is an F sharp, as it
// sounds when entered and in the MIDI export.
TEST_F(SoundsAsEntered, AnAddedPartReadsInTheScoresKey) {
  auto port = std::make_unique<test::TNoteOnPort>();
  test::TNoteOnPort& heard = *port;
  main_->Ports().Output = std::move(port);
  NewFromTemplate("Solo piano", 2, 4);
  ASSERT_TRUE(main_->RunCommand("AAddPart"));
  ASSERT_EQ(Piece().PartCount(), 2);
  if (!Notes().IsDown(TFNotes::bNote)) td::Click(*Notes().Button(TFNotes::bNote), 8, 8);
  ClickStaff(0, 1, 0, 0);
  EXPECT_EQ(Keys(), std::vector<int>{78});
  std::vector<int> auditioned;
  for (const auto& [channel, key] : heard.Taken()) auditioned.push_back(key);
  EXPECT_EQ(auditioned, std::vector<int>{78});
}

// In a piano piece the pedal goes down under bar 1 and changes under bar
// 2, a release and a press clicked under the same note: the export lets go
// and presses again there, and the press is drawn after the release.
TEST_F(SoundsAsEntered, APedalChangeUnderANoteLetsGoAndPressesAgain) {
  NewFromTemplate("Solo piano", 0, 4);
  WholeNotes(3);
  const int below = 12;  // steps under the lower staff's top line
  ChooseSymbol('L', TFSymbols::bPedalDown);
  ClickStaff(0, 0, 1, below);
  ChooseSymbol('L', TFSymbols::bPedalUp);
  ClickStaff(1, 0, 1, below);
  ChooseSymbol('L', TFSymbols::bPedalDown);
  ClickStaff(1, 0, 1, below);
  const std::vector<std::pair<int64_t, int>> sent = Sustain();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].second, 127);
  EXPECT_EQ(sent[1].second, 0);
  EXPECT_EQ(sent[2].second, 127);
  EXPECT_GT(sent[1].first, sent[0].first);
  EXPECT_EQ(sent[2].first, sent[1].first);
  // Drawn one after the other: the release, then the press.
  const std::vector<TQSMark*> change = Pedals(1);
  ASSERT_EQ(change.size(), 2u);
  std::map<int, TRect> boxes;
  test::ForEachPageElement(doc_->Score(), 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
    for (const TQSMark* mark : change)
      if (e.Item == mark && e.ElementType == element::Item) boxes[mark->Fields.Kind] = e.Box;
  });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_LE(boxes[0].Right, boxes[1].Left);
}

// A crescendo pressed under bar 1's note and dragged to bar 3's runs
// over two bars, and the MusicXML export ends its wedge in bar 3.
TEST_F(SoundsAsEntered, AHairpinDraggedOverBarsEndsWhereTheDragEnded) {
  NewFromTemplate("Solo piano", 0, 4);
  WholeNotes(3);
  ChooseSymbol('C', TFSymbols::bCrechendo);
  const TQSCalcStaff& row = test::StaffRowAt(Piece(), 0, 0, 0);
  const int y = row.BottomLine + (row.BottomLine - row.TopLine) / 2;
  auto client = [&](int m) {
    const TQSCalcMeasure& slot = test::MeasureSlot(Piece(), m);
    return view_->Geometry().PageToScreen({slot.Box.Left + slot.Positions.at(0), y}, slot.System->Page);
  };
  const TPoint a = client(0), b = client(2);
  ASSERT_EQ(test::MeasureSlot(Piece(), 2).System, test::MeasureSlot(Piece(), 0).System);
  td::MouseDown(*view_, a.X, a.Y);
  td::MouseMove(*view_, (a.X + b.X) / 2, a.Y);
  td::MouseMove(*view_, b.X, b.Y);
  td::MouseUp(*view_, b.X, b.Y);
  std::vector<TQSMark*> hairpins;
  for (TQSItem* item : Piece().GetPart(0)->GetMeasure(0)->Items)
    if (item->ItemType == kind::Dynamics) hairpins.push_back(static_cast<TQSMark*>(item));
  ASSERT_EQ(hairpins.size(), 1u);
  EXPECT_EQ(hairpins[0]->Fields.Value, 2 * test::MeasureSlot(Piece(), 0).Length);
  TMemoryStream out;
  ExportMusicXml(doc_->Score(), out);
  const std::string xml(out.Bytes().begin(), out.Bytes().end());
  const size_t stop = xml.find("<wedge type=\"stop\"");
  ASSERT_NE(stop, std::string::npos);
  EXPECT_LT(xml.find("<measure number=\"3\""), stop);
  EXPECT_GT(xml.find("<measure number=\"4\""), stop);
}

// The Notes page's tie button dragged with the mouse from a note to the
// next one: between two notes of one pitch the curve plays them as one
// note, and the MusicXML export writes it as a tie, so that another program
// strikes the key once too; between two pitches it stays a slur.
TEST_F(SoundsAsEntered, ACurveDrawnBetweenTwoNotesOfOnePitchIsExportedAsATie) {
  const struct {
    const char* Name;
    int SecondSteps;  // below the top line; the first note stands at 4
    const char* Written;
    int Struck;
  } cases[] = {
      {"one pitch", 4, "<tie type=\"start\"/>", 1},
      {"two pitches", 3, "<slur type=\"start\"", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewFromTemplate("Solo piano", 0, 3);
    if (!Notes().IsDown(TFNotes::bNote)) td::Click(*Notes().Button(TFNotes::bNote), 8, 8);
    ClickStaff(0, 0, 0, 4);
    ClickStaff(1, 0, 0, c.SecondSteps);
    std::vector<const TQSNote*> notes;
    for (int m = 0; m < 2; ++m)
      for (TQSItem* item : Piece().GetPart(0)->GetMeasure(m)->Items)
        if (item->ItemType == kind::Note) notes.push_back(static_cast<const TQSNote*>(item));
    ASSERT_EQ(notes.size(), 2u);
    const auto middle = [&](const TQSNote& n) {
      const TRect box = view_->Geometry().ElementClientBox(*n.LaidOutHead());
      return TPoint{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    };
    const TPoint from = middle(*notes[0]), to = middle(*notes[1]);
    // No value chosen, the tie button down: a press on a note starts the
    // curve, the release on the next note ends it.
    td::Click(*Notes().CBPointNotes, 8, 8);
    if (!Notes().IsDown(TFNotes::bLigaUp)) td::Click(*Notes().Button(TFNotes::bLigaUp), 8, 8);
    td::MouseDown(*view_, from.X, from.Y);
    td::MouseMove(*view_, (from.X + to.X) / 2, from.Y);
    td::MouseMove(*view_, to.X, to.Y);
    td::MouseUp(*view_, to.X, to.Y);
    ASSERT_EQ(std::count_if(notes[0]->Items.begin(), notes[0]->Items.end(),
                            [](const TQSItem* i) { return i->ItemType == kind::Liga; }),
              1);
    EXPECT_EQ(static_cast<int>(test::StruckKeys(doc_->Score()).size()), c.Struck) << "as the MIDI export plays it";
    const std::string xml = PartXml(doc_->Score(), 0);
    EXPECT_NE(xml.find(c.Written), std::string::npos) << xml;
    EXPECT_EQ(xml.find(c.Struck == 1 ? "<slur" : "<tie"), std::string::npos) << xml;
  }
}

// A volta clicked onto the first staff's filled bars stands above the
// staff and its notes.
TEST_F(SoundsAsEntered, AVoltaOnFilledBarsStandsAboveTheStaff) {
  NewFromTemplate("Solo piano", 0, 4);
  WholeNotes(3);
  td::Click(*Symbols().Button(TFSymbols::bPartComposition), 8, 8);
  ASSERT_EQ(Symbols().DownTool(), TFSymbols::bPartComposition);
  // The ending's number and count as the dialog offers them.
  td::Later([] {
    ASSERT_TRUE(td::WaitForModal());
    Screen().ActiveForm()->SetModalResult(mrOk);
  });
  ClickStaff(1, 0, 0, 4);
  ASSERT_NE(Piece().GetColumn(1), nullptr);
  ASSERT_EQ(Piece().GetColumn(1)->ItemCount(), 1);
  const TQSCalcStaff& row = test::StaffRowAt(Piece(), 1, 0, 0);
  int voltas = 0;
  test::ForEachPageElement(doc_->Score(), 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
    if (!e.Item || e.Item->ItemType != kind::Volta || e.ElementType != element::Item) return;
    ++voltas;
    EXPECT_LT(e.Box.Top + (row.BottomLine - row.TopLine) * 3 / 8, row.TopLine);
  });
  EXPECT_EQ(voltas, 1);
}

// A first and a second ending clicked anywhere into a grand staff (the
// middle of the upper staff, of the lower one, below it) stand above the
// upper staff at one height, their hooks reaching down toward it: none is
// drawn through a staff, and no hook up through the staff above.
TEST_F(SoundsAsEntered, EndingsStandAboveTheirStaffWhereverTheyAreClicked) {
  const struct {
    const char* Where;
    int Staff, Steps;
  } kClicks[] = {{"upper staff", 0, 4}, {"lower staff", 1, 4}, {"below the lower staff", 1, 12}};
  for (const auto& click : kClicks) {
    SCOPED_TRACE(click.Where);
    NewFromTemplate("Solo piano", 0, 4);
    if (Symbols().DownTool() != TFSymbols::bPartComposition)
      td::Click(*Symbols().Button(TFSymbols::bPartComposition), 8, 8);
    ASSERT_EQ(Symbols().DownTool(), TFSymbols::bPartComposition);
    for (int m : {1, 2}) {
      td::Later([] {
        ASSERT_TRUE(td::WaitForModal());
        Screen().ActiveForm()->SetModalResult(mrOk);
      });
      ClickStaff(m, 0, click.Staff, click.Steps);
    }
    const TQSCalcStaff& upper = test::StaffRowAt(Piece(), 1, 0, 0);
    std::vector<TRect> boxes;
    test::ForEachPageElement(doc_->Score(), 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.Item && e.Item->ItemType == kind::Volta && e.ElementType == element::Item) boxes.push_back(e.Box);
    });
    ASSERT_EQ(boxes.size(), 2u);
    for (const TRect& box : boxes) {
      EXPECT_LT(box.Top + (upper.BottomLine - upper.TopLine) / 2, upper.TopLine) << "the bracket above the staff";
      EXPECT_GT(box.Bottom, box.Top) << "the hooks down";
      EXPECT_LE(box.Bottom, upper.TopLine) << "the hooks end at the staff";
    }
    EXPECT_EQ(boxes[0].Top, boxes[1].Top) << "both endings on one line";
    doc_->SetModified(false);
    main_->RunCommand("AClose");
  }
}

// A mark clicked just left of a bar's first note, above the staff or on
// it, anywhere between the barline and the note, goes to that note and not
// to the one the cursor stood on before, bars away.
TEST_F(SoundsAsEntered, AMarkClickedLeftOfABarsFirstNoteGoesToThatNote) {
  NewFromTemplate("Solo piano", 0, 6);
  WholeNotes(5);
  ChooseSymbol('R', TFSymbols::bFermataUp);
  auto fermatas = [&] {
    std::vector<std::pair<int, int>> at;  // measure, tick
    for (int m = 0; m < 6; ++m)
      for (TQSItem* item : Piece().GetPart(0)->GetMeasure(m)->Items)
        if (item->ItemType == kind::Fermata) at.emplace_back(m, item->TimePosition());
    return at;
  };
  auto clear = [&] {
    for (int m = 0; m < 6; ++m) {
      TQSMeasure* measure = Piece().GetPart(0)->GetMeasure(m);
      for (int i = measure->ItemCount() - 1; i >= 0; --i)
        if (measure->GetItem(i)->ItemType == kind::Fermata) delete measure->GetItem(i);
    }
    doc_->Score().Recalculate(0);
    td::ProcessMessages();
  };
  for (int m = 0; m < 5; ++m) {
    const int gap = test::MeasureSlot(Piece(), m).Positions.at(0);  // from the measure's start to the note
    for (int share : {10, 40, 70, 95})
      for (int step : {-3, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "bar " << m << ", " << share << "% of " << gap << " left, step " << step);
        // The cursor goes to a note bars away first.
        ClickStaff((m + 3) % 5, 0, 0, -3);
        clear();
        ClickStaff(m, 0, 0, step, gap * share / 100);
        ASSERT_EQ(fermatas(), (std::vector<std::pair<int, int>>{{m, 0}}));
        clear();
      }
  }
}


// A fermata clicked from the Symbols page onto the last note holds it at
// once: the export right after the click sounds the whole note half as
// long again, as it does once the score is saved and opened again.
TEST_F(SoundsAsEntered, AFermataOnTheLastNoteIsHeardAtOnce) {
  NewFromTemplate("Solo piano", 0, 4);
  td::Click(*Notes().Button(TFNotes::bNote), 8, 8);
  ClickStaff(0, 0, 0, 4);
  ClickStaff(1, 0, 0, 2);
  ChooseSymbol('R', TFSymbols::bFermataUp);
  ClickStaff(1, 0, 0, 2);
  const std::vector<test::TStruck> entered = test::StruckKeys(doc_->Score());
  ASSERT_EQ(entered.size(), 2u);
  EXPECT_EQ(entered[1].Length, 2304);
  const std::string file = dir_ + "held.sfd";
  doc_->SaveToFile(file, TDocumentFormat::Native);
  doc_->SetModified(false);
  main_->RunCommand("AClose");
  TFFileEditor* reopened = main_->OpenDocument(file, false);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(test::StruckKeys(reopened->Score()), entered);
}

// After Add voice the first voice's stems point up, the notes entered
// before it too, and the second voice's down, whatever their pitches: in
// the score and on the page the view shows, at once.
TEST_F(SoundsAsEntered, AddVoiceTurnsTheFirstVoicesStemsUpAndTheSecondsDown) {
  NewFromTemplate("Solo piano", 0, 4);
  td::Click(*Notes().Button(TFNotes::bNote4), 8, 8);
  ClickStaff(0, 0, 0, -2);  // above the staff: a stem down by itself
  // Per note of the first measure, whether the page draws its stem up.
  const auto drawnUp = [&] {
    std::vector<bool> up;
    test::ForEachPageElement(doc_->Score(), 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.ElementType != element::Stem || !e.Item || e.Item->GetMeasure() != Piece().GetPart(0)->GetMeasure(0))
        return;
      const TQSCalcItem* head = static_cast<const TQSNote*>(e.Item)->HeadElement;
      if (head) up.push_back(e.Box.Top < head->Box.Top);
    });
    return up;
  };
  ASSERT_EQ(drawnUp(), std::vector<bool>{false});
  ASSERT_TRUE(main_->RunCommand("AAddVoice"));
  EXPECT_EQ(drawnUp(), std::vector<bool>{true}) << "the page shows the stem turned";
  ClickStaff(0, 0, 0, 10);  // below it: a stem up by itself
  std::map<int, std::vector<bool>> down;  // voice, stems
  for (TQSItem* item : Piece().GetPart(0)->GetMeasure(0)->Items)
    if (item->ItemType == kind::Note)
      down[VoiceOf(item->StaffVoice())].push_back(static_cast<TQSNote*>(item)->IsStemDown());
  EXPECT_EQ(down, (std::map<int, std::vector<bool>>{{0, {false}}, {1, {true}}}));
  main_->RunCommand("AUndo");
  main_->RunCommand("AUndo");
  for (TQSItem* item : Piece().GetPart(0)->GetMeasure(0)->Items)
    if (item->ItemType == kind::Note) EXPECT_TRUE(static_cast<TQSNote*>(item)->IsStemDown()) << "undone";
}

// The box of the second volta clicked after a first one offers ending 2;
// a volta away from any other offers 1.
TEST_F(SoundsAsEntered, TheSecondVoltaOffersTheNextEndingNumber) {
  NewFromTemplate("Solo piano", 0, 6);
  WholeNotes(5);
  td::Click(*Symbols().Button(TFSymbols::bPartComposition), 8, 8);
  std::vector<int> offered;
  auto enter = [&](int m) {
    td::Later([&] {
      ASSERT_TRUE(td::WaitForModal());
      auto* dialog = dynamic_cast<TFPartComposition*>(Screen().ActiveForm());
      ASSERT_NE(dialog, nullptr);
      offered.push_back(dialog->Number());
      dialog->SetModalResult(mrOk);
    });
    ClickStaff(m, 0, 0, 4);
  };
  enter(1);
  enter(2);
  enter(4);
  EXPECT_EQ(offered, (std::vector<int>{1, 2, 1}));
  ASSERT_NE(Piece().GetColumn(2), nullptr);
  EXPECT_EQ(static_cast<TQSMark*>(Piece().GetColumn(2)->GetItem(0))->Fields.Kind, 2);
}

// A fermata taken away, with the Symbols page's eraser or selected and
// deleted, lets its note go at once: the export right after sounds the
// note as written.
TEST_F(SoundsAsEntered, AFermataTakenAwayIsNoLongerHeard) {
  NewFromTemplate("Solo piano", 0, 4);
  td::Click(*Notes().Button(TFNotes::bNote2), 8, 8);
  ClickStaff(0, 0, 0, 4);  // a half note and its rest
  auto length = [&] { return test::StruckKeys(doc_->Score()).at(0).Length; };
  // The fermata's place on the page, clicked.
  auto clickFermata = [&] {
    TPoint at{-1, -1};
    test::ForEachPageElement(doc_->Score(), 0, [&](const TQSCalcSystem& system, const TQSCalcItem& e) {
      if (e.Item && e.Item->ItemType == kind::Fermata && e.ElementType == element::Item)
        at = view_->Geometry().PageToScreen({(e.Box.Left + e.Box.Right) / 2, (e.Box.Top + e.Box.Bottom) / 2}, system.Page);
    });
    ASSERT_GE(at.X, 0);
    td::Click(*view_, at.X, at.Y);
  };
  for (const bool eraser : {true, false}) {
    SCOPED_TRACE(eraser ? "erased" : "deleted");
    ChooseSymbol('R', TFSymbols::bFermataUp);
    ClickStaff(0, 0, 0, 4);
    ASSERT_EQ(length(), 1152);
    if (eraser) {
      td::Click(*Symbols().CBEraseSymbols, 8, 8);
      clickFermata();
    } else {
      td::Click(*Symbols().CBPointSymbols, 8, 8);
      clickFermata();
      ASSERT_TRUE(main_->RunCommand("ADelete"));
    }
    for (TQSItem* item : Piece().GetPart(0)->GetMeasure(0)->Items) ASSERT_NE(item->ItemType, kind::Fermata);
    EXPECT_EQ(length(), 768);
  }
}

// ------------------------------------------------- velocities as written
// A file as other programs write MusicXML: a violin and a piano, the
// dynamics in directions with their <sound dynamics>, hairpins as wedges,
// "dolce" in words and an accent. With the program's levels (p 54, pp 49,
// mf 69, f 74, a hairpin 30, an accent 20) and its expressions library
// (dolce 50), each part by its own marks.
const TVelocities kRomanzeHeard = {
    // p; dolce, a crescendo from its third beat to the bar's end; f; an
    // accent on the second beat.
    {0, {54, 54, 54, 54, 50, 50, 50, 65, 74, 74, 74, 94, 74, 74}},
    // mf on both staves; a diminuendo over the bar; pp.
    {1, {69, 69, 69, 69, 54, 49, 49, 49, 49}},
};

class VelocitiesAsWritten : public SoundsAsEntered {
 protected:
  // A copy of the file opened as a musician opens it.
  TFFileEditor* OpenRomanze() {
    const std::string file = dir_ + "romanze" + std::to_string(++copies_) + ".xml";
    std::filesystem::copy_file(std::string(QS_TEST_DATA_DIR) + "/app/dynamics_written.xml", file);
    TFFileEditor* opened = main_->OpenDocument(file, false);
    if (!opened) return nullptr;
    td::ShowAndWait(*main_);
    doc_ = opened;
    view_ = opened->QSWindow;
    view_->SetFocus();
    return opened;
  }
  // The first element drawn for an item the test picks, on the screen.
  TPoint ElementAt(const std::function<bool(const TQSItem&)>& wanted) {
    TPoint at{-1, -1};
    for (int page = 0; page < doc_->Score().LaidOutPages && at.X < 0; ++page)
      test::ForEachPageElement(doc_->Score(), page, [&](const TQSCalcSystem& system, const TQSCalcItem& e) {
        if (at.X < 0 && e.Item && e.ElementType == element::Item && wanted(*e.Item))
          at = view_->Geometry().PageToScreen({(e.Box.Left + e.Box.Right) / 2, (e.Box.Top + e.Box.Bottom) / 2},
                                              system.Page);
      });
    return at;
  }
  int copies_ = 0;
};

// The file opened plays its marks in playback as in the MIDI export, each
// part by its own, an inscription the expressions library weighs as the
// export writes it; reading it again is an opening too. Giving the notes
// their velocities is part of the opening: no undo step, nothing to save,
// and the first edit undone gives the score back as opened.
TEST_F(VelocitiesAsWritten, AFileOfAnotherProgramPlaysItsMarks) {
  for (int reading = 0; reading < 2; ++reading) {
    SCOPED_TRACE(reading ? "read again" : "first reading");
    TFFileEditor* opened = OpenRomanze();
    ASSERT_NE(opened, nullptr);
    TQSScore& score = opened->Score();
    EXPECT_EQ(ExportedVelocities(score), kRomanzeHeard) << "exported";
    EXPECT_EQ(PlayedVelocities(score), kRomanzeHeard) << "played";
    const std::string xml = PartXml(score, 0);
    const size_t dolce = xml.find(">dolce</words>");
    ASSERT_NE(dolce, std::string::npos);
    EXPECT_EQ(xml.find("<sound dynamics=\"56\"/>", dolce), xml.find("<sound", dolce)) << "dolce weighs 50";
    EXPECT_EQ(score.UndoCount(), 0);
    EXPECT_FALSE(opened->Modified());
    const std::vector<uint8_t> asOpened = MusicBytes(score);
    ChooseSymbol('F', TFSymbols::bForte);
    ClickStaff(0, 0, 0, 4);
    ASSERT_EQ(score.UndoCount(), 1);
    ASSERT_NE(ExportedVelocities(score), kRomanzeHeard) << "the f entered sounds";
    td::PressKey(*view_, 'Z', ssCtrl);
    EXPECT_TRUE(MusicBytes(score) == asOpened) << "undone";
    EXPECT_EQ(ExportedVelocities(score), kRomanzeHeard) << "undone";
  }
}

// The program's levels changed in its settings weigh the marks from then
// on, where a note is entered or a mark placed; the velocities the notes
// keep stay as they are, with no undo step and no change to save.
TEST_F(VelocitiesAsWritten, TheProgramsLevelsChangedRewriteNoStoredVelocity) {
  TFFileEditor* opened = OpenRomanze();
  ASSERT_NE(opened, nullptr);
  TQSScore& score = opened->Score();
  const std::vector<uint8_t> before = MusicBytes(score);
  main_->Settings.SetDynamicValue(&TDynamicVelocitySettings::Piano, 30);
  main_->Settings.SetDynamicValue(&TDynamicVelocitySettings::Forte, 100);
  score.Recalculate(0);
  td::ProcessMessages();
  EXPECT_TRUE(MusicBytes(score) == before);
  EXPECT_EQ(ExportedVelocities(score), kRomanzeHeard);
  EXPECT_EQ(score.UndoCount(), 0);
  EXPECT_FALSE(opened->Modified());
}

// A mark of the file taken away with its page's eraser is no longer
// heard: the notes after it sound as the marks left say, in the export,
// in playback and in the file saved and opened again. Ctrl+Z gives the
// mark back with its sound, the score as it was byte for byte.
TEST_F(VelocitiesAsWritten, AMarkErasedIsNoLongerHeard) {
  struct TCase {
    const char* Name;
    int Page;  // of the tool notebook
    std::function<bool(const TQSItem&)> Mark;
    TVelocities Heard;
  };
  const auto dynamic = [](int subkind) {
    return [subkind](const TQSItem& item) {
      return item.ItemType == kind::Dynamics && static_cast<const TQSMark&>(item).Fields.Kind == subkind &&
             item.GetMeasure()->Part()->Index == 0;
    };
  };
  const TCase cases[] = {
      // The crescendo's level (dolce 50 and 30) goes on.
      {"f", 1, dynamic(6), {{0, {54, 54, 54, 54, 50, 50, 50, 65, 80, 80, 80, 100, 80, 80}}, {1, kRomanzeHeard.at(1)}}},
      {"accent", 1, [](const TQSItem& item) { return item.ItemType == kind::Accent; },
       {{0, {54, 54, 54, 54, 50, 50, 50, 65, 74, 74, 74, 74, 74, 74}}, {1, kRomanzeHeard.at(1)}}},
      {"crescendo", 1, dynamic(50), {{0, {54, 54, 54, 54, 50, 50, 50, 50, 74, 74, 74, 94, 74, 74}}, {1, kRomanzeHeard.at(1)}}},
      // The p goes on, and the crescendo rises from it.
      {"dolce", 3, [](const TQSItem& item) { return item.ItemType == kind::Term; },
       {{0, {54, 54, 54, 54, 54, 54, 54, 69, 74, 74, 74, 94, 74, 74}}, {1, kRomanzeHeard.at(1)}}},
  };
  int file = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFFileEditor* opened = OpenRomanze();
    ASSERT_NE(opened, nullptr);
    TQSScore& score = opened->Score();
    ASSERT_EQ(ExportedVelocities(score), kRomanzeHeard);
    const std::vector<uint8_t> before = MusicBytes(score);
    main_->Commands().Window.ShowPalette(c.Page, true);
    td::ProcessMessages();
    TPalette* page = main_->PaletteOf(main_->ActiveTool());
    ASSERT_NE(page, nullptr);
    auto* eraser = dynamic_cast<TControl*>(page->Form().FindComponent(c.Page == 1 ? "CBEraseSymbols" : "CBEraseTerms"));
    ASSERT_NE(eraser, nullptr);
    td::Click(*eraser, 8, 8);
    const TPoint at = ElementAt(c.Mark);
    ASSERT_GE(at.X, 0);
    td::Click(*view_, at.X, at.Y);
    ASSERT_LT(ElementAt(c.Mark).X, 0) << "taken away";
    EXPECT_EQ(ExportedVelocities(score), c.Heard) << "exported";
    EXPECT_EQ(PlayedVelocities(score), c.Heard) << "played";
    const std::string name = dir_ + "erased" + std::to_string(file++) + ".sfd";
    opened->SaveToFile(name, TDocumentFormat::Native);
    EXPECT_EQ(VelocitiesOfFile(name), c.Heard) << "saved and opened again";
    td::PressKey(*view_, 'Z', ssCtrl);
    EXPECT_TRUE(MusicBytes(score) == before) << "undone";
    EXPECT_EQ(ExportedVelocities(score), kRomanzeHeard) << "undone";
    opened->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(opened));
  }
}

// The f of the first part clicked and moved to the note after it with
// Ctrl+Shift+Right: the note it leaves sounds by the marks before it from
// that step on, in playback, the MIDI export and the file saved; one
// Ctrl+Z gives the score back.
TEST_F(VelocitiesAsWritten, AMarkMovedToTheNextNoteIsHeardFromThere) {
  const auto forte = [](const TQSItem& item) {
    return item.ItemType == kind::Dynamics && static_cast<const TQSMark&>(item).Fields.Kind == 6 &&
           item.GetMeasure()->Part()->Index == 0;
  };
  {
    TFFileEditor* opened = OpenRomanze();
    ASSERT_NE(opened, nullptr);
    TQSScore& score = opened->Score();
    const std::vector<uint8_t> before = MusicBytes(score);
    td::Click(*Notes().CBPointNotes, 8, 8);
    const TPoint at = ElementAt(forte);
    ASSERT_GE(at.X, 0);
    td::Click(*view_, at.X, at.Y);
    td::PressKey(*view_, VK_RIGHT, ssCtrl | ssShift);
    ASSERT_FALSE(MusicBytes(score) == before) << "moved";
    const TVelocities heard = ExportedVelocities(score);
    EXPECT_NE(heard, kRomanzeHeard);
    const std::string name = dir_ + "moved.sfd";
    opened->SaveToFile(name, TDocumentFormat::Native);
    EXPECT_EQ(VelocitiesOfFile(name), heard) << "saved and opened again";
    EXPECT_EQ(PlayedVelocities(score), heard) << "played";
    td::PressKey(*view_, 'Z', ssCtrl);
    EXPECT_TRUE(MusicBytes(score) == before) << "undone";
    EXPECT_EQ(ExportedVelocities(score), kRomanzeHeard) << "undone";
    opened->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(opened));
  }
}

// Whole notes entered by the Piano page's keys from the last bar on: the
// second goes into the bar the entry makes for it, and sounds at the level
// in force there (a p written in the first bar), as every other note
// entered does. Undo takes the bar back with the notes.
TEST_F(SoundsAsEntered, ANoteInTheBarItsEntryMadeSoundsAtTheLevelInForce) {
  NewFromTemplate("Solo piano", 0, 2);
  main_->Commands().Window.ShowPalette(0, true);
  WholeNotes(1);
  ChooseSymbol('P', TFSymbols::bPiano);
  ClickStaff(0, 0, 0, 4);
  ASSERT_EQ(ExportedVelocities(doc_->Score()).at(0), (std::vector<int>{54}));
  const std::vector<uint8_t> before = MusicBytes(doc_->Score());
  const int undo = doc_->Score().UndoCount();
  ASSERT_TRUE(main_->RunCommand("AGotoEnd"));
  constexpr int kPianoPage = 7;
  main_->PCTools->SetActivePage(main_->ToolSheets[kPianoPage]);
  td::ProcessMessages();
  auto* piano = dynamic_cast<TFPiano*>(main_->PaletteOf(main_->ToolSheets[kPianoPage]));
  ASSERT_NE(piano, nullptr);
  TECMusicKeyboard& keys = *piano->MKKeyboard;
  keys.SetDurationPosition(0);  // a whole note
  keys.SetFocus();
  td::PressKey(keys, 'C');
  td::PressKey(keys, 'D');
  // The cursor has gone on into a fourth bar, made too.
  ASSERT_EQ(Piece().GetPart(0)->MeasureCount(), 4);
  const std::vector<int> heard = {54, 54, 54};
  EXPECT_EQ(ExportedVelocities(doc_->Score()).at(0), heard);
  EXPECT_EQ(PlayedVelocities(doc_->Score()).at(0), heard);
  doc_->Score().Undo(doc_->Score().UndoCount() - undo);
  EXPECT_TRUE(MusicBytes(doc_->Score()) == before) << "undone";
}


// An inscription written with the Design page's tool, "dolce" typed into
// it, is heard as the expressions library weighs it (50) from where it
// stands, as the MusicXML export writes it; Ctrl+Z takes the words and
// their sound back.
TEST_F(SoundsAsEntered, AnInscriptionTypedIsHeardAsItsTermWeighs) {
  NewFromTemplate("Solo piano", 0, 2);
  main_->Commands().Window.ShowPalette(0, true);
  WholeNotes(2);
  const std::vector<uint8_t> before = MusicBytes(doc_->Score());
  const int undo = doc_->Score().UndoCount();
  main_->Commands().Window.ShowPalette(6, true);
  td::ProcessMessages();
  auto* design = dynamic_cast<TFDesign*>(main_->PaletteOf(main_->ActiveTool()));
  ASSERT_NE(design, nullptr);
  td::Click(*design->Tool(TFDesign::tInscription), 6, 6);
  ASSERT_TRUE(design->IsDown(TFDesign::tInscription));
  ClickStaff(0, 0, 0, -4);
  ASSERT_NE(view_->EditedElement, nullptr) << "the new inscription taken up for typing";
  td::TypeText(*view_, "dolce");
  td::PressKey(*view_, VK_ESCAPE);
  EXPECT_EQ(ExportedVelocities(doc_->Score()).at(0), (std::vector<int>{50, 50}));
  EXPECT_EQ(PlayedVelocities(doc_->Score()).at(0), (std::vector<int>{50, 50}));
  EXPECT_NE(PartXml(doc_->Score(), 0).find("<sound dynamics=\"56\"/>"), std::string::npos);
  // Its words taken out again with the Point tool: it goes, and so does
  // its sound.
  const std::vector<uint8_t> written = MusicBytes(doc_->Score());
  TQSItem* words = nullptr;
  for (TQSItem* item : Piece().GetPart(0)->GetMeasure(0)->Items)
    if (item->ItemType == kind::Term) words = item;
  ASSERT_NE(words, nullptr);
  td::Click(*design->CBPointDesign, 6, 6);
  const TRect box = view_->Geometry().ElementClientBox(*FindLayoutElement(doc_->Score(), words, -1));
  td::DoubleClick(*view_, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
  ASSERT_NE(view_->EditedElement, nullptr);
  td::PressKey(*view_, VK_END);
  for (int i = 0; i < 5; ++i) td::PressKey(*view_, VK_BACK);
  td::PressKey(*view_, VK_ESCAPE);
  EXPECT_EQ(ExportedVelocities(doc_->Score()).at(0), (std::vector<int>{64, 64})) << "emptied";
  td::PressKey(*view_, 'Z', ssCtrl);
  EXPECT_TRUE(MusicBytes(doc_->Score()) == written) << "the emptying undone";
  for (int i = 0; i < 10 && doc_->Score().UndoCount() > undo; ++i) td::PressKey(*view_, 'Z', ssCtrl);
  EXPECT_TRUE(MusicBytes(doc_->Score()) == before) << "undone";
}

}  // namespace
