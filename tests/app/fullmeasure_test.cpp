// A bar crowded past what a measure of layout elements held in 16 bits (a
// note with its sign is two of them): opened from a score file or a
// MusicXML file, filled up by a paste, entered into, undone and redone,
// shown in part view and printed, it stands on its page with every bar
// after it; the play order, the MIDI export and the MusicXML export hold
// every note.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/fileeditor.h"
#include "base/safefile.h"
#include "base/stream.h"
#include "common/crowded_music.h"
#include "common/painted_page.h"
#include "dialogs/newscore.h"
#include "export_readback.h"
#include "interchange/midi_export.h"
#include "interchange/musicxml.h"
#include "main_window_fixture.h"
#include "palettes/piano.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/musicglyphs.h"
#include "platform/testdriver.h"
#include "score/accidentals.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/musickeyboard.h"
#include "uikit/pagecontrol.h"
#include "view/notesclipboard.h"
#include "view/window.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

using test::CrowdedChordPitch;
using test::PlainBarPitch;

// Bar 2 (index 1) of four: three chords of quarter notes, every note with
// its sharp, and a quarter rest; every other bar a whole note. A score
// file's crowded bar holds chords of 11,000 notes (66,000 elements for
// heads and signs alone); its nearly full bar chords of 10,900 (65,400),
// which a chord pasted on the rest fills up. A MusicXML file's bar holds
// at most 9,999 items: four parts of chords of 3,300 notes crowd its
// measure (79,200 elements).
constexpr int kBars = 4, kFullBar = 1, kChords = 3, kCrowdQuarter = 128, kWhole = 512;
constexpr int kCrowdedChord = 11000, kNearlyFullChord = 10900, kXmlParts = 4, kXmlChord = 3300;
constexpr int kMostElements16 = 65535;
constexpr int kCrowdPianoPage = 7;

// The MIDI key of a pitch byte (octave nibble, step) raised by `alter`.
int KeyOf(uint8_t pitch, int alter) {
  static constexpr int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
  return 12 * (pitch >> 4) + kSemitones[pitch & 0x0F] + alter;
}

// A note as a musician reads it off the bar.
struct TWritten {
  int Tick;
  uint8_t Pitch;
  int Alter;
  bool Sign;
};

// The chord pasted on the nearly full bar's rest: every step of nine
// octaves with each of five signs, no two notes written alike (a paste
// keeps one of two notes written alike at one place).
struct TSign {
  uint8_t Kind;
  int Alter;
};
constexpr TSign kPastedSigns[] = {{accidental::Sharp, 1},
                                  {accidental::Flat, -1},
                                  {accidental::Natural, 0},
                                  {accidental::DoubleSharp, 2},
                                  {accidental::DoubleFlat, -2}};
std::vector<TWritten> PastedChord() {
  std::vector<TWritten> chord;
  for (int octave = 1; octave <= 9; ++octave)
    for (int step = 0; step < 7; ++step)
      for (const TSign& sign : kPastedSigns)
        chord.push_back({kChords * kCrowdQuarter, static_cast<uint8_t>(octave * 16 + step), sign.Alter, true});
  return chord;
}

// The items of notes written so, made in a measure or (owner null) free.
std::vector<TQSItem*> MakeNotes(TQSItemOwner* owner, const std::vector<TWritten>& notes, int length) {
  std::vector<TQSItem*> items;
  for (const TWritten& w : notes) {
    auto* note = static_cast<TQSNote*>(CreateItemByKind(kind::Note, owner));
    note->Fields.Time = static_cast<uint16_t>(w.Tick);
    note->Fields.Pitch = w.Pitch;
    note->Fields.Length = note->Fields.RealLength = static_cast<uint16_t>(length);
    note->SetChordMember(length == kCrowdQuarter);
    if (w.Sign) {
      auto* sign = static_cast<TQSMark*>(CreateItemByKind(kind::Accidental, note));
      for (const TSign& s : kPastedSigns)
        if (s.Alter == w.Alter) sign->Fields.Kind = s.Kind;
      sign->Fields.Time = note->Fields.Time;
    }
    items.push_back(note);
  }
  return items;
}

// What the bars hold: the parts, the notes of each crowded chord of bar 2
// (0: a whole note there too), and what its last beat holds in the first
// part (its rest, a note entered with its signs, the pasted chord).
struct TBars {
  int Parts = 1;
  int ChordNotes = kCrowdedChord;
  std::vector<TWritten> LastBeat;

  bool Crowded() const { return ChordNotes > 0; }
  // The notes of a part's bar, read as a musician reads them.
  std::vector<TWritten> Notes(int part, int bar) const {
    if (bar != kFullBar || !Crowded()) return {{0, PlainBarPitch(bar), 0, false}};
    std::vector<TWritten> notes;
    for (int c = 0; c < kChords; ++c)
      for (int k = 0; k < ChordNotes; ++k) notes.push_back({c * kCrowdQuarter, CrowdedChordPitch(k), 1, true});
    if (part == 0) notes.insert(notes.end(), LastBeat.begin(), LastBeat.end());
    return notes;
  }
  int Rests(int part, int bar) const {
    return bar == kFullBar && Crowded() && (part > 0 || LastBeat.empty()) ? 1 : 0;
  }
  // Notes and signs of the bar in all parts.
  std::pair<int, int> Count(int bar) const {
    int notes = 0, signs = 0;
    for (int p = 0; p < Parts; ++p)
      for (const TWritten& w : Notes(p, bar)) {
        ++notes;
        signs += w.Sign;
      }
    return {notes, signs};
  }
};

bool IsSignGlyph(const std::u16string& text) {
  for (const TSign& s : kPastedSigns)
    if (text == MusicGlyphText(accidental::Glyph(s.Kind))) return true;
  return false;
}

class FullMeasure : public test::TMainWindowTest {
 protected:
  void SetUp() override { StartMainWindow("qs_fullmeasure", 1600, 1000); }

  // A score of one part of four bars as the new-score wizard makes it, its
  // bar 2 crowded with chords of chordNotes notes (0: a whole note there
  // as in the others).
  std::string SaveScore(int chordNotes) {
    TScoreSetup setup;
    setup.Parts = {TSetupPart{}};
    TQSScore score;
    BuildSetupScore(score, setup, kBars);
    FinishScore(score);
    TQSPart* part = score.GetPiece(0)->GetPart(0);
    const TBars bars{.ChordNotes = chordNotes};
    for (int b = 0; b < kBars; ++b) {
      TQSMeasure* m = part->GetMeasure(b);
      MakeNotes(m, bars.Notes(0, b), b == kFullBar && chordNotes ? kCrowdQuarter : kWhole);
      if (bars.Rests(0, b)) {
        auto* rest = static_cast<TQSPause*>(CreateItemByKind(kind::Pause, m));
        rest->Fields.Time = kChords * kCrowdQuarter;
        rest->Fields.Length = rest->Fields.RealLength = kCrowdQuarter;
      }
      m->SortItems();
    }
    const std::string file = dir_ + "bar" + std::to_string(chordNotes) + ".sfd";
    score.SaveToFile(file);
    return file;
  }

  void Open(const std::string& file) {
    doc_ = main_->OpenDocument(file, false);
    ASSERT_NE(doc_, nullptr);
    td::ShowAndWait(*main_);
    view_ = doc_->QSWindow;
    view_->SetFocus();
  }
  void Close() {
    doc_->SetModified(false);
    ASSERT_TRUE(main_->CloseEditor(doc_));
    doc_ = nullptr;
  }
  TQSScore& Score() const { return doc_->Score(); }
  TQSPiece& Piece() const { return *Score().GetPiece(0); }
  void Run(const char* action) { ASSERT_TRUE(main_->RunCommand(action)) << action; }
  int ElementsOfTheFullBar() const { return test::MeasureSlot(Piece(), kFullBar).ItemCount; }

  // Every bar stands on a laid-out page, the view counts those pages, each
  // bar's slot holds an element for every note and sign and an event for
  // every note, the play order visits every bar once, and the printed
  // pages draw every sign.
  void ExpectEveryBarShown(const TBars& bars) {
    TQSScore& score = Score();
    ASSERT_GE(score.LaidOutPages, 1);
    EXPECT_EQ(view_->Geometry().PageCount, score.LaidOutPages);
    ASSERT_GE(Piece().LastLaidOutMeasure + 1, kBars);
    int allSigns = 0;
    for (int b = 0; b < kBars; ++b) {
      const TQSCalcMeasure& slot = test::MeasureSlot(Piece(), b);
      ASSERT_NE(slot.System, nullptr);
      ASSERT_LT(slot.System->Page, score.LaidOutPages) << "bar " << b;
      int heads = 0, signs = 0, sounded = 0;
      for (int i = 0; i < slot.ItemCount; ++i) {
        const TQSCalcItem* e = slot.Items.At(i);
        if (e->ElementType != element::Item || !e->Item) continue;
        heads += e->Item->ItemType == kind::Note;
        signs += e->Item->ItemType == kind::Accidental;
      }
      for (int i = 0; i < slot.EventCount; ++i)
        sounded += slot.Events[static_cast<size_t>(i)]->Item->ItemType == kind::Note;
      const auto [notes, written] = bars.Count(b);
      EXPECT_EQ(heads, notes) << "bar " << b;
      EXPECT_EQ(signs, written) << "bar " << b;
      EXPECT_EQ(sounded, notes) << "bar " << b;
      allSigns += written;
    }
    std::vector<int> visits;
    for (int v = 0; v < Piece().VisitCount; ++v) visits.push_back(Piece().Visits.at(static_cast<size_t>(v))->Measure);
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 3}));
    int printed = 0;
    for (int p = 0; p < score.LaidOutPages; ++p)
      for (const TCanvasOp& op : test::PaintedPage(score, p, wsPrint)) printed += IsSignGlyph(op.Text);
    EXPECT_EQ(printed, allSigns) << "signs printed";
  }

  // The MIDI export strikes each key a part's notes sound at their place
  // (unisons strike a key once); the MusicXML export writes every note and
  // rest of every part, the altered ones with their alteration.
  void ExpectExportsWhole(const TBars& bars) {
    const int64_t perTick = kMidiExportDivision / kCrowdQuarter;  // file ticks a score tick
    std::vector<std::tuple<int64_t, int>> expected;
    std::vector<std::tuple<int, int, int>> wanted;  // per part per bar: notes, rests, alterations
    for (int p = 0; p < bars.Parts; ++p)
      for (int b = 0; b < kBars; ++b) {
        std::set<std::tuple<int64_t, int>> keys;
        int altered = 0;
        const std::vector<TWritten> notes = bars.Notes(p, b);
        for (const TWritten& w : notes) {
          keys.emplace((b * kWhole + w.Tick) * perTick, KeyOf(w.Pitch, w.Alter));
          altered += w.Alter != 0;
        }
        expected.insert(expected.end(), keys.begin(), keys.end());
        wanted.emplace_back(static_cast<int>(notes.size()) + bars.Rests(p, b), bars.Rests(p, b), altered);
      }
    std::sort(expected.begin(), expected.end());
    std::vector<std::tuple<int64_t, int>> struck;
    for (const test::TStruck& s : test::StruckKeys(Score())) struck.emplace_back(s.Start, s.Key);
    EXPECT_EQ(struck, expected) << "MIDI";

    TMemoryStream out;
    ExportMusicXml(Score(), out);
    const std::string xml(out.Bytes().begin(), out.Bytes().end());
    std::vector<std::tuple<int, int, int>> written;
    for (size_t at = xml.find("<measure "); at != std::string::npos;) {
      const size_t next = xml.find("<measure ", at + 1);
      const std::string_view one = std::string_view(xml).substr(at, next == std::string::npos ? next : next - at);
      const auto count = [one](std::string_view tag) {
        int n = 0;
        for (size_t p = one.find(tag); p != std::string_view::npos; p = one.find(tag, p + 1)) ++n;
        return n;
      };
      written.emplace_back(count("<note>") + count("<note "), count("<rest"), count("<alter>"));
      at = next;
    }
    EXPECT_EQ(written, wanted) << "MusicXML";
  }

  void ExpectWhole(const TBars& bars, const std::string& how) {
    SCOPED_TRACE(how);
    ExpectEveryBarShown(bars);
    ExpectExportsWhole(bars);
  }

  TFFileEditor* doc_ = nullptr;
  TQSWindow* view_ = nullptr;
};

// The score file and the MusicXML file open on their pages, every bar
// shown and sounding; the score file's bar also in part view.
TEST_F(FullMeasure, AFileOfACrowdedBarOpensOnItsPages) {
  Open(SaveScore(kCrowdedChord));
  ASSERT_GT(ElementsOfTheFullBar(), kMostElements16);
  ExpectWhole({}, "score file");
  auto* partView = dynamic_cast<TControl*>(doc_->FindComponent("CBPart"));
  ASSERT_NE(partView, nullptr);
  td::Click(*partView, partView->Width() / 2, partView->Height() / 2);
  ASSERT_EQ(Score().ViewStyle, TQSViewStyle::vsPart);
  ExpectWhole({}, "part view");
  Close();

  const std::string xml = dir_ + "crowded.xml";
  SafeSaveText(xml, test::CrowdedBar(kXmlParts, kBars, kFullBar, kChords, kXmlChord));
  Open(xml);
  ExpectWhole({.Parts = kXmlParts, .ChordNotes = kXmlChord}, "MusicXML file");
  Close();
}

// A chord pasted on the nearly full bar's rest fills it past 65,535
// elements: the bar stands on its page with the bars after it; undo takes
// the chord back and redo gives it again.
TEST_F(FullMeasure, AChordPastedIntoANearlyFullBarKeepsEveryBarShown) {
  Open(SaveScore(kNearlyFullChord));
  const TBars nearlyFull{.ChordNotes = kNearlyFullChord};
  ExpectWhole(nearlyFull, "opened");
  ASSERT_LE(ElementsOfTheFullBar(), kMostElements16);
  {
    const std::vector<TQSItem*> chord = MakeNotes(nullptr, PastedChord(), kCrowdQuarter);
    TMemoryStream clip;
    clip.WriteU16(1);
    clip.WriteI32(-kChords * kCrowdQuarter);
    clip.WriteU16(static_cast<uint16_t>(chord.size()));
    for (TQSItem* item : chord) {
      WriteItem(clip, *item);
      delete item;
    }
    clip.WriteU16(0);
    clip.WriteU16(0);
    TQSNotesClipboard::CopyNotes(clip.Bytes());
  }
  view_->SetCursorMeasureTick(kFullBar, kChords * kCrowdQuarter, false);
  Run("APaste");
  TBars filled = nearlyFull;
  filled.LastBeat = PastedChord();
  ExpectWhole(filled, "pasted");
  EXPECT_GT(ElementsOfTheFullBar(), kMostElements16);
  Run("AUndo");
  ExpectWhole(nearlyFull, "undone");
  Run("ARedo");
  ExpectWhole(filled, "redone");
  Close();
}

// A note entered by the Piano page's keys on the crowded bar's rest joins
// the bar on its page; undo and redo keep every bar shown.
TEST_F(FullMeasure, ANoteEnteredIntoACrowdedBarKeepsEveryBarShown) {
  Open(SaveScore(kCrowdedChord));
  view_->SetCursorMeasureTick(kFullBar, kChords * kCrowdQuarter, false);
  main_->PCTools->SetActivePage(main_->ToolSheets[kCrowdPianoPage]);
  td::ProcessMessages();
  auto* piano = dynamic_cast<TFPiano*>(main_->PaletteOf(main_->ToolSheets[kCrowdPianoPage]));
  ASSERT_NE(piano, nullptr);
  TECMusicKeyboard& keys = *piano->MKKeyboard;
  keys.SetDurationPosition(2);  // quarter notes
  keys.SetFocus();
  td::ProcessMessages();
  td::PressKey(keys, 'C');
  const TQSNote* entered = nullptr;
  for (const TQSItem* item : Piece().GetPart(0)->GetMeasure(kFullBar)->Items)
    if (item->ItemType == kind::Note && item->TimePosition() == kChords * kCrowdQuarter)
      entered = static_cast<const TQSNote*>(item);
  ASSERT_NE(entered, nullptr) << "the note is entered on the rest";
  ASSERT_EQ(entered->Fields.Pitch & 0x0F, 0) << "a C";
  // A C after the bar's C sharps: written with its natural when one of
  // them is in its octave.
  bool natural = false;
  for (const TQSItem* a : entered->Items)
    natural = natural || (a->ItemType == kind::Accidental &&
                          static_cast<const TQSMark*>(a)->Fields.Kind == accidental::Natural);
  const TBars withNote{.LastBeat = {{kChords * kCrowdQuarter, entered->Fields.Pitch, 0, natural}}};
  ExpectWhole(withNote, "entered");
  Run("AUndo");
  ExpectWhole({}, "undone");
  Run("ARedo");
  ExpectWhole(withNote, "redone");
  Close();
}

}  // namespace
