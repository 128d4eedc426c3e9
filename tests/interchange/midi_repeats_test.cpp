// The bars a musician plays where repeats, endings, D.C., D.S., Fine and
// coda stand, as the MIDI export sounds them: pieces of whole notes, one
// pitch a bar, so that the key struck at each bar's time tells which bar
// sounds there. The orders are those a player reads off the page: an end
// repeat goes back to its start repeat, else to where its section begins
// (after the end repeat or section barline before it); after a D.C. or
// D.S. no repeat is taken again, the last ending is played, and the music
// ends at its Fine or goes from its "To Coda" to the coda.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../layout/content_fixture.h"
#include "base/stream.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "score/notes.h"
#include "score/score.h"

namespace qs::test {
namespace heard_bars {

// A mark of a column, bars counted from 1 as a musician counts them.
struct TBarMark {
  TQSItemType Type;
  int Bar;
  bool AtEnd = false;
  int Value = 0, Variant = 0;
};
TBarMark Open(int bar) { return {kind::RepeatOpen, bar}; }
TBarMark Close(int bar) { return {kind::RepeatClose, bar, true}; }
// A Fine as a file writes it, after the bar's last note; or as the Symbols
// page enters it, a coda sign without a second one at the start of the
// bar the music leaves out.
TBarMark FineAfter(int bar) { return {kind::Coda, bar, true}; }
TBarMark FineBefore(int bar) { return {kind::Coda, bar}; }
// A "To Coda" before the bar, and the coda at the start of its bar.
TBarMark CodaSign(int bar) { return {kind::Coda, bar}; }
TBarMark Segno(int bar) { return {kind::Segno, bar}; }
TBarMark DaCapo(int bar) { return {kind::DaCapo, bar, true}; }
TBarMark DalSegno(int bar) { return {kind::DalSegno, bar, true}; }
TBarMark DoubleBar(int bar) { return {kind::SectionEnd, bar, true}; }
TBarMark Ending(int bar, int number, int bars = 1) { return {kind::Volta, bar, false, bars, number}; }
TBarMark MultiRest(int bar, int bars) { return {kind::MultiRest, bar, false, bars, 2}; }

// Whole notes, one pitch a bar (a multi-measure rest's bar holds none).
struct TBars : TContentScore {
  explicit TBars(int bars, const std::vector<TBarMark>& marks) : TContentScore(bars) {
    for (int b = 0; b < bars; ++b) {
      bool rest = false;
      for (const TBarMark& m : marks) rest = rest || (m.Type == kind::MultiRest && m.Bar == b + 1);
      if (!rest) Note(Measure(b), 0, 512, static_cast<uint8_t>(((3 + b / 7) << 4) | (b % 7)));
    }
    for (const TBarMark& m : marks)
      Mark(Column(m.Bar - 1), m.Type, m.AtEnd ? 512 : 0, m.Value, m.Variant);
    Layout();
  }
};

// The bar (from 1) each key of a piece's first part is struck by.
std::map<int, int> BarOfKey(const TQSPiece& piece) {
  std::map<int, int> bars;
  const TQSPart& part = *piece.GetPart(0);
  for (int b = 0; b < part.MeasureCount(); ++b)
    for (const TQSItem* item : part.GetMeasure(b)->Items)
      if (item->ItemType == kind::Note) bars[static_cast<const TQSNote*>(item)->SoundingKey] = b + 1;
  return bars;
}

// The bar each bar of the MIDI export sounds (0 for a bar of rest), by the
// key struck at its start; a key struck elsewhere, or held for other than
// a bar, shows as -1.
std::vector<int> BarsHeard(const TQSScore& score, int quartersABar = 4) {
  const std::map<int, int> barOfKey = BarOfKey(*score.GetPiece(0));
  TMemoryStream out;
  ExportMidiFile(score, out);
  TMemoryStream in(out.Bytes());
  const TMidiFile file = ReadMidiFile(in);
  const int64_t bar = quartersABar * int64_t(file.Division);
  std::vector<int> heard;
  int64_t end = 0;
  for (const auto& track : file.Tracks) {
    std::map<int, int64_t> on;
    for (const TMidiEvent& e : track) {
      end = std::max(end, e.Tick);
      if (e.IsMeta()) continue;
      if (e.Command() == 0x90 && e.Data2 > 0) {
        on[e.Data1] = e.Tick;
      } else if ((e.Command() == 0x80 || e.Command() == 0x90) && on.count(e.Data1)) {
        const int64_t start = on[e.Data1];
        on.erase(e.Data1);
        const size_t at = size_t(start / bar);
        if (heard.size() <= at) heard.resize(at + 1, 0);
        const auto b = barOfKey.find(e.Data1);
        heard[at] = start % bar == 0 && e.Tick - start == bar && b != barOfKey.end() ? b->second : -1;
      }
    }
  }
  // Bars of rest at the end of the music.
  if (end % bar == 0 && heard.size() < size_t(end / bar)) heard.resize(size_t(end / bar), 0);
  return heard;
}

struct TShape {
  const char* Name;
  int Bars;
  std::vector<TBarMark> Marks;
  std::vector<int> Heard;
};

// Every shape musicians met played wrong, and those played right that
// must stay so.
TEST(MidiRepeats, BarsHeardAsAMusicianReadsThem) {
  const TShape shapes[] = {
      // An end repeat without a start repeat goes back to where its
      // section begins: after the end repeat before it.
      {"1 2 :| 3 4 :|", 4, {Close(2), Close(4)}, {1, 2, 1, 2, 3, 4, 3, 4}},
      {"|: 1 2 :| 3 4 5 6 7 (Fine) 8 (D.C. al Fine)",
       8,
       {Open(1), Close(2), FineAfter(7), DaCapo(8)},
       {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7}},
      {"1 2 :| 3 (Fine) 4 5 :| 6 (D.C. al Fine)",
       6,
       {Close(2), FineAfter(3), Close(5), DaCapo(6)},
       {1, 2, 1, 2, 3, 4, 5, 3, 4, 5, 6, 1, 2, 3}},
      {"hymn: 1 2 :| 3 4 :| (Fine) |: 5 6 [1. 7 :|] [2. 8] 9 10 (D.C. al Fine)",
       10,
       {Close(2), Close(4), FineAfter(4), Open(5), Ending(7, 1), Close(7), Ending(8, 2), DaCapo(10)},
       {1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 7, 5, 6, 8, 9, 10, 1, 2, 3, 4}},
      {"polonaise: 1 2 :| |: 3 4 :| (Fine) trio 5 6 :| |: 7 8 :| D.C. al Fine",
       8,
       {Close(2), Open(3), Close(4), FineAfter(4), Close(6), Open(7), Close(8), DaCapo(8)},
       {1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8, 7, 8, 1, 2, 3, 4}},
      // As right before.
      {"|: 1 2 :| 3 4", 4, {Open(1), Close(2)}, {1, 2, 1, 2, 3, 4}},
      {"1 2 :| |: 3 4 :|", 4, {Close(2), Open(3), Close(4)}, {1, 2, 1, 2, 3, 4, 3, 4}},
      {"1 2 3 4 D.C.", 4, {DaCapo(4)}, {1, 2, 3, 4, 1, 2, 3, 4}},
      {"1 2 (Fine) 3 4 D.C. al Fine", 4, {FineBefore(3), DaCapo(4)}, {1, 2, 3, 4, 1, 2}},
      {"|: 1 2 :| 3 (segno) 4 (Fine) 5 D.S. al Fine",
       5,
       {Open(1), Close(2), Segno(3), FineAfter(4), DalSegno(5)},
       {1, 2, 1, 2, 3, 4, 5, 3, 4}},
      {"1 2 [1. 3 :|] [2. 4]", 4, {Ending(3, 1), Close(3), Ending(4, 2)}, {1, 2, 3, 1, 2, 4}},
      {"1 (rest of 3 bars) 3", 3, {MultiRest(2, 3)}, {1, 0, 0, 0, 3}},
      // Three endings, each time back to the start repeat.
      {"|: 1 [1. 2 :|] [2. 3 :|] [3. 4]",
       4,
       {Open(1), Ending(2, 1), Close(2), Ending(3, 2), Close(3), Ending(4, 3)},
       {1, 2, 1, 3, 1, 4}},
      // After a D.C. the last ending; a section barline begins a section.
      {"1 [1. 2 :|] [2. 3] || 4 :| D.C.",
       4,
       {Ending(2, 1), Close(2), Ending(3, 2), DoubleBar(3), Close(4), DaCapo(4)},
       {1, 2, 1, 3, 4, 4, 1, 3, 4}},
      // An end repeat after a row of endings goes back to the music after
      // them.
      {"|: 1 [1. 2 :|] [2. 3] 4 :|",
       4,
       {Open(1), Ending(2, 1), Close(2), Ending(3, 2), Close(4)},
       {1, 2, 1, 3, 4, 4}},
      // A "To Coda" at the start of a first ending (the column listing the
      // ending first): on the way back the music goes to the coda there.
      {"1 2 [1. (To Coda) 3 :|] 4 D.C. (coda) 5",
       5,
       {Ending(3, 1), CodaSign(3), Close(3), DaCapo(4), CodaSign(5)},
       {1, 2, 3, 1, 2, 4, 1, 2, 5}},
      // A Fine after the D.C.: the way back passes the D.C. and ends there.
      {"1 2 D.C. 3 (Fine) 4", 4, {DaCapo(2), FineBefore(4)}, {1, 2, 1, 2, 3}},
      // A D.S. back to a segno after the Fine: the music ends at once.
      {"1 (Fine) 2 (segno) 3 D.S. 4", 4, {FineBefore(2), Segno(2), DalSegno(3)}, {1, 2, 3}},
      // D.S. al Coda: from the segno to the "To Coda", then the coda.
      {"1 |: 2 (segno) 3 :| (To Coda) 4 D.S. al Coda (coda) 5",
       5,
       {Open(2), Segno(2), Close(3), CodaSign(4), DalSegno(4), CodaSign(5)},
       {1, 2, 3, 2, 3, 4, 2, 3, 5}},
  };
  for (const TShape& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    TBars s(shape.Bars, shape.Marks);
    EXPECT_EQ(BarsHeard(s.Score), shape.Heard);
    const double bar = 512 * 60000.0 / s.Piece->Tempo() / 128;
    EXPECT_DOUBLE_EQ(s.Score.TotalMs, shape.Heard.size() * bar) << "the time it plays";
  }
}

// A polonaise's shape: bars 1-8 repeated, 9-16 repeated and Fine, a trio
// of 17-24 repeated and 25-32 repeated, D.C. al Fine; one pitch a bar of
// 3/4, as another program writes the file. A musician plays 80 bars: each
// section twice, then 1-16 once.
TEST(MidiRepeats, ATrioDaCapoAlFineIsHeardAsEightyBars) {
  InstallMusicXmlImporter();
  TQSScore score;
  score.LoadFromFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/trio_da_capo.xml");
  LayoutScore(score, 0);
  std::vector<int> heard;
  for (int from : {1, 9, 17, 25})
    for (int time = 0; time < 2; ++time)
      for (int b = from; b < from + 8; ++b) heard.push_back(b);
  for (int b = 1; b <= 16; ++b) heard.push_back(b);
  ASSERT_EQ(heard.size(), 80u);
  EXPECT_EQ(BarsHeard(score, 3), heard);
  const double bar = 384 * 60000.0 / score.GetPiece(0)->Tempo() / 128;
  EXPECT_DOUBLE_EQ(score.TotalMs, 80 * bar);
}

}  // namespace heard_bars
}  // namespace qs::test
