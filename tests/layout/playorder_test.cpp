// The play order of a piece (repeats, endings, jumps, multi-measure rests)
// and the per-measure event lists it plays.
#include <gtest/gtest.h>

#include <unordered_map>

#include "content_fixture.h"
#include "layout/effects.h"
#include "layout/steps.h"

namespace qs::test {
namespace {

struct TColumnMark {
  TQSItemType Type;
  int Measure, Tick, Value, Variant;
};

std::vector<int> PlayOrder(const TQSPiece& piece) {
  std::vector<int> out;
  for (int i = 0; i < piece.VisitCount; ++i) out.push_back(piece.Visits[i]->Measure);
  return out;
}

// Every measure of the piece holds four quarters, so that only the empty
// measures after the music leave the play order.
TContentScore* Music(int measures) {
  auto* s = new TContentScore(measures);
  for (int m = 0; m < measures; ++m) s->Quarters(s->Measure(m));
  return s;
}

bool BeginsSystem(TContentScore& s, int measure) {
  for (int y = 0; y < s.Page(0).SystemCount; ++y)
    if (s.System(0, y).FirstMeasure == measure) return true;
  return false;
}

// The measures as a musician plays them.
TEST(LayoutPlayOrder, RepeatsEndingsAndJumps) {
  const struct {
    const char* Name;
    int Measures;
    std::vector<TColumnMark> Marks;
    std::vector<int> Order;
    std::vector<int> SystemStarts = {};  // measures that must begin a system for the case to mean anything
  } cases[] = {
      {"no repeats", 4, {}, {0, 1, 2, 3}},
      {"repeat", 4, {{kind::RepeatOpen, 1, 0, 0, 0}, {kind::RepeatClose, 2, 512, 0, 0}}, {0, 1, 2, 1, 2, 3}},
      {"repeat from the start", 3, {{kind::RepeatClose, 1, 512, 0, 0}}, {0, 1, 0, 1, 2}},
      {"first and second ending",
       5,
       {{kind::Volta, 2, 0, 1, 1}, {kind::RepeatClose, 2, 512, 0, 0}, {kind::Volta, 3, 0, 1, 2}},
       {0, 1, 2, 0, 1, 3, 4}},
      {"endings of two measures",
       6,
       {{kind::RepeatOpen, 1, 0, 0, 0},
        {kind::Volta, 2, 0, 2, 1},
        {kind::RepeatClose, 3, 512, 0, 0},
        {kind::Volta, 4, 0, 1, 2}},
       {0, 1, 2, 3, 1, 4, 5}},
      // Fine after measure 1: a coda sign opens the part the way back
      // leaves out.
      {"D.C. al Fine", 5, {{kind::Coda, 2, 0, 0, 0}, {kind::DaCapo, 4, 512, 0, 0}}, {0, 1, 2, 3, 4, 0, 1}},
      // To the coda after measure 1, the coda from measure 4 on.
      {"D.S. al Coda",
       6,
       {{kind::Segno, 1, 0, 0, 0}, {kind::Coda, 2, 0, 0, 0}, {kind::DalSegno, 3, 512, 0, 0}, {kind::Coda, 4, 0, 0, 0}},
       {0, 1, 2, 3, 1, 4, 5}},
      {"D.C. al Coda",
       6,
       {{kind::Coda, 2, 0, 0, 0}, {kind::DaCapo, 3, 512, 0, 0}, {kind::Coda, 4, 0, 0, 0}},
       {0, 1, 2, 3, 0, 1, 4, 5}},
      // Fine after measure 2.
      {"D.S. al Fine", 6, {{kind::Segno, 1, 0, 0, 0}, {kind::Coda, 3, 0, 0, 0}, {kind::DalSegno, 5, 512, 0, 0}},
       {0, 1, 2, 3, 4, 5, 1, 2}},
      // A measure that does not fit its system any more is laid out again
      // at the start of the next one: its coda sign counts once.
      {"D.S. al Coda, the coda signs beginning systems",
       16,
       {{kind::Segno, 5, 0, 0, 0}, {kind::Coda, 8, 0, 0, 0}, {kind::DalSegno, 11, 512, 0, 0}, {kind::Coda, 12, 0, 0, 0}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 5, 6, 7, 12, 13, 14, 15},
       {8, 12}},
      {"D.C. al Fine, the Fine beginning a system",
       12,
       {{kind::Coda, 8, 0, 0, 0}, {kind::DaCapo, 11, 512, 0, 0}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
       {8}},
      {"D.S. without a coda", 4, {{kind::Segno, 1, 0, 0, 0}, {kind::DalSegno, 2, 512, 0, 0}}, {0, 1, 2, 1, 2, 3}},
      // A second segno jumps back to the first, leaving out the measures
      // between coda signs.
      {"second segno",
       5,
       {{kind::Segno, 0, 0, 0, 0}, {kind::Coda, 1, 0, 0, 0}, {kind::Coda, 3, 0, 0, 0}, {kind::Segno, 3, 0, 0, 0}},
       {0, 1, 2, 3, 0, 3, 4}},
      {"multi-measure rest", 3, {{kind::MultiRest, 1, 0, 4, 2}}, {0, 1, 1, 1, 1, 2}},
  };
  for (const auto& t : cases) {
    std::unique_ptr<TContentScore> s(Music(t.Measures));
    for (const TColumnMark& m : t.Marks) {
      if (m.Type == kind::MultiRest) s->Measure(m.Measure)->Clear();
      s->Mark(s->Column(m.Measure), m.Type, m.Tick, m.Value, m.Variant);
    }
    s->Layout();
    for (int start : t.SystemStarts) ASSERT_TRUE(BeginsSystem(*s, start)) << t.Name << ": measure " << start;
    EXPECT_EQ(PlayOrder(*s->Piece), t.Order) << t.Name;
    // Each visit starts when the one before it ends.
    const double measure = 512 * 60000.0 / s->Piece->Tempo() / 128;
    const TQSCalcVisit& last = *s->Piece->Visits[s->Piece->VisitCount - 1];
    EXPECT_DOUBLE_EQ(last.StartMs, (t.Order.size() - 1) * measure) << t.Name;
  }
}

// A piece of many pages laid out again from each of its later pages (as
// after an edit there) plays as it did laid out whole: its repeats, endings
// (a second ending on the first page that no repeat leads to, heard only
// on the way back), its D.C. and the bars after the D.C. that its Fine
// leaves out.
TEST(LayoutPlayOrder, TheOrderStaysWhenLaidOutAgainFromALaterPage) {
  std::unique_ptr<TContentScore> s(Music(90));
  s->Mark(s->Column(2), kind::Volta, 0, 1, 2);
  s->Mark(s->Column(5), kind::RepeatOpen, 0);
  s->Mark(s->Column(8), kind::RepeatClose, 512);
  s->Mark(s->Column(12), kind::RepeatClose, 512);
  s->Layout();
  ASSERT_GE(s->Score.LaidOutPages, 3);
  const int second = s->Page(1).FirstMeasure, third = s->Page(2).FirstMeasure;
  s->Mark(s->Column(second + 1), kind::Volta, 0, 1, 1);
  s->Mark(s->Column(second + 1), kind::RepeatClose, 512);
  s->Mark(s->Column(second + 2), kind::Volta, 0, 1, 2);
  s->Mark(s->Column(third + 1), kind::Coda, 0);
  s->Mark(s->Column(third + 3), kind::DaCapo, 512);
  s->Layout();
  ASSERT_EQ(s->Page(1).FirstMeasure, second);
  ASSERT_EQ(s->Page(2).FirstMeasure, third);
  using TVisit = std::tuple<int, int, int, double>;  // measure, start and end tick, start time
  const auto visits = [&] {
    std::vector<TVisit> out;
    for (int i = 0; i < s->Piece->VisitCount; ++i) {
      const TQSCalcVisit& v = *s->Piece->Visits[i];
      out.emplace_back(v.Measure, v.StartTick, v.EndTick, v.StartMs);
    }
    return out;
  };
  // The second ending alone is the last of its row on the way back.
  std::vector<int> heard = {0, 1, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 10, 11, 12, 9, 10, 11, 12};
  for (int m = 13; m <= second + 1; ++m) heard.push_back(m);
  for (int m = 13; m <= second; ++m) heard.push_back(m);
  for (int m = second + 2; m <= third + 3; ++m) heard.push_back(m);
  for (int m = 0; m <= third; ++m)
    if (m != second + 1) heard.push_back(m);
  EXPECT_EQ(PlayOrder(*s->Piece), heard);
  const std::vector<TVisit> whole = visits();
  for (int page : {1, 2, 1}) {
    s->Layout(page);
    EXPECT_EQ(visits(), whole) << "laid out again from page " << page + 1;
  }
}

// Repeat barlines inside measures: the measure with the closing barline
// plays up to it, the replay starts at the opening barline and then plays
// the closing measure to its end; also where the closing measure did not
// fit its system and was laid out again at the start of the next, and
// where the page of the closing measure is laid out again (as after an
// edit there) while the opening one stays on the page before.
TEST(LayoutPlayOrder, RepeatBarlinesInsideMeasures) {
  const struct {
    int Measures, Open, Close;
    bool AgainFromItsPage;
  } cases[] = {{4, 1, 2, false}, {14, 9, 12, false}, {60, 30, 41, true}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.Close);
    std::unique_ptr<TContentScore> s(Music(t.Measures));
    s->Mark(s->Column(t.Open), kind::RepeatOpen, 256);
    s->Mark(s->Column(t.Close), kind::RepeatClose, 256);
    s->Layout();
    if (t.AgainFromItsPage) {
      ASSERT_GT(s->Score.LaidOutPages, 1);
      ASSERT_TRUE(t.Open < s->Page(1).FirstMeasure && s->Page(1).FirstMeasure <= t.Close);
      s->Layout(1);
      s->Layout(1);
    }
    using TVisit = std::tuple<int, int, int>;  // measure, start tick, end tick
    std::vector<TVisit> expected, visits;
    for (int m = 0; m <= t.Close; ++m) expected.emplace_back(m, 0, m == t.Close ? 256 : 0);
    for (int m = t.Open; m < t.Measures; ++m) expected.emplace_back(m, m == t.Open ? 256 : 0, 0);
    for (int i = 0; i < s->Piece->VisitCount; ++i) {
      const TQSCalcVisit& v = *s->Piece->Visits[i];
      visits.emplace_back(v.Measure, v.StartTick, v.EndTick);
    }
    EXPECT_EQ(visits, expected);
    if (t.Measures == 14) EXPECT_TRUE(BeginsSystem(*s, t.Close));
  }
}

// A multi-measure rest counts its measures in the measure numbers.
TEST(LayoutPlayOrder, MultiMeasureRestNumbers) {
  std::unique_ptr<TContentScore> r(Music(3));
  r->Mark(r->Column(1), kind::MultiRest, 0, 4);
  r->Layout();
  EXPECT_EQ(r->SlotOf(2).Number, 6);
}

// A multi-measure rest's bar: as its style gives the rests of old (style =
// count) hanging from the lines, half a space wide for four measures;
// otherwise the H bar on the middle line, across the measure.
TEST(LayoutPlayOrder, MultiMeasureRestBars) {
  const struct {
    int Count, Style;
    int From, To;  // spaces below the staff's top line
    bool Wide;
  } cases[] = {{4, 4, 2, 6, false}, {4, 0, 3, 5, true}, {3, 0, 3, 5, true}, {3, 3, 2, 4, false}, {12, 0, 3, 5, true}};
  for (const auto& c : cases) {
    std::unique_ptr<TContentScore> s(Music(3));
    TQSMark* rest = s->Mark(s->Column(1), kind::MultiRest, 0, c.Count);
    rest->Fields.Style = static_cast<uint8_t>(c.Style);
    s->Measure(1)->Clear();
    s->Layout();
    const TQSCalcItem& e = s->One(s->SlotOf(1), rest);
    const int top = s->Row(0, 0).Top;
    EXPECT_EQ(e.Box2.Top, top + c.From * kSpace / 2) << c.Count << "/" << c.Style;
    EXPECT_EQ(e.Box2.Bottom, top + c.To * kSpace / 2) << c.Count << "/" << c.Style;
    EXPECT_EQ(e.Box2.Right - e.Box2.Left > 4 * kSpace, c.Wide) << c.Count << "/" << c.Style;
  }
}

// Column items: rehearsal marks numbered or lettered, measure numbers from
// a start number on, a tempo change inside a measure, a change of time
// signature, and a MIDI event.
TEST(LayoutPlayOrder, ColumnItems) {
  std::unique_ptr<TContentScore> s(Music(3));
  TQSMark* rehearsal[3];
  const uint8_t styles[] = {0x80, 0x80, 0x48};  // numbers, numbers, letters in an ellipse
  for (int m = 0; m < 3; ++m) {
    rehearsal[m] = s->Mark(s->Column(m), kind::Rehearsal, 0);
    rehearsal[m]->Fields.Style = styles[m];
  }
  TQSMark* numbering = s->Mark(s->Column(0), kind::MeasureNumbering, 0, 10);
  auto* midi = static_cast<TQSMIDIEvent*>(CreateItemByKind(kind::MidiEvent, s->Column(0)));
  midi->Fields.Time = 100;
  TQSMark* tempo = s->Mark(s->Column(1), kind::Tempo, 256, 90, 2);  // quarter = 90
  s->Mark(s->Column(1), kind::Meter, 0, MakeMeter(3, 4));
  s->Layout();

  const char16_t* texts[] = {u"1", u"2", u"C"};
  for (int m = 0; m < 3; ++m) {
    const TQSCalcItem& e = s->One(s->SlotOf(m), rehearsal[m]);
    std::u16string text(texts[m]);
    EXPECT_EQ(e.Text, std::string(1, static_cast<char>(text[0]))) << m;
    const int w = Width("Arial", 80, text) + (m == 2 ? 64 : 0);
    EXPECT_EQ(e.Box.Right - e.Box.Left, w) << m;
    EXPECT_EQ(e.Box.Bottom, kFirstRowTop) << m;
  }
  EXPECT_EQ(s->SlotOf(0).Number, 10);
  EXPECT_EQ(s->SlotOf(2).Number, 12);
  const auto numbers = s->Of(s->SlotOf(1), numbering);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->Text, "11");
  EXPECT_EQ(numbers[0]->Box.Right - numbers[0]->Box.Left, Width("Arial", 48, u"11"));
  EXPECT_EQ(s->EventOf(s->SlotOf(0), midi)->Tick, 100);

  const TQSCalcMeasure& slot = s->SlotOf(1);
  EXPECT_EQ(slot.Length, 384);
  EXPECT_EQ(s->SlotOf(2).Length, 384);
  EXPECT_EQ(s->EventOf(slot, tempo)->Tick, 256);
  const TQSCalcItem& t = s->One(slot, tempo);
  EXPECT_EQ(t.Box.Right - t.Box.Left, MusicWidth(128, ',') + 8 + Width("Arial", 64, u"=90"));
  EXPECT_EQ(t.Box.Top, kFirstRowTop - 128);
  const double before = 60000.0 / s->Piece->Tempo() / 128, after = 60000.0 / 90 / 128;
  EXPECT_DOUBLE_EQ(slot.Tempo[0].MsPerTick, after);
  EXPECT_DOUBLE_EQ(slot.EndMs - slot.StartMs, 256 * before + 128 * after);
}

// A rehearsal mark, a measure number and a tempo mark are measured in the
// plain style they are drawn in, whatever the pass measured before them:
// a title in bold, a time signature's bold digits, a bold term measured
// for the first time, the italic words of a D.C. A second pass, which
// finds the texts measured, gives the same boxes.
TEST(LayoutPlayOrder, MeasureLabelsKeepTheirOwnStyle) {
  enum class TBefore { Nothing, BoldTitle, TimeSignature, BoldTerm, DaCapo };
  for (const TBefore before :
       {TBefore::Nothing, TBefore::BoldTitle, TBefore::TimeSignature, TBefore::BoldTerm, TBefore::DaCapo}) {
    SCOPED_TRACE(static_cast<int>(before));
    std::unique_ptr<TContentScore> s(Music(2));
    switch (before) {
      case TBefore::Nothing: break;
      case TBefore::BoldTitle: {
        auto* title = static_cast<TQSText*>(CreateItemByKind(kind::Text, &s->Score));
        title->Fields.Page = 1;
        title->Fields.Y = 64;
        title->Fields.FontSize = 20;
        title->Fields.FontStyle = fontstyle::Bold;
        title->Lines = {"Nocturne"};
        break;
      }
      case TBefore::TimeSignature: s->Mark(s->Column(0), kind::Meter, 0, MakeMeter(3, 4)); break;
      case TBefore::BoldTerm:
        s->Text(s->Measure(0), kind::Term, 0, {"cresc."})->Fields.FontStyle = fontstyle::Bold;
        break;
      case TBefore::DaCapo: s->Mark(s->Column(0), kind::DaCapo, 512); break;
    }
    TQSMark* rehearsal = s->Mark(s->Column(1), kind::Rehearsal, 0);
    rehearsal->Fields.Style = 0x40;  // letters, no frame
    TQSMark* numbering = s->Mark(s->Column(1), kind::MeasureNumbering, 0, 5);
    TQSMark* tempo = s->Mark(s->Column(1), kind::Tempo, 0, 90, 2);  // quarter = 90
    const auto widths = [&] {
      const TQSCalcMeasure& slot = s->SlotOf(1);
      const auto width = [&](const TQSItem* item) {
        const TQSCalcItem& e = s->One(slot, item);
        return e.Box.Right - e.Box.Left;
      };
      return std::vector<int>{width(rehearsal), width(numbering), width(tempo)};
    };
    const std::vector<int> plain = {Width("Arial", 80, u"A"), Width("Arial", 48, u"5"),
                                    MusicWidth(128, ',') + 8 + Width("Arial", 64, u"=90")};
    s->Layout();
    EXPECT_EQ(widths(), plain);
    s->Layout();
    EXPECT_EQ(widths(), plain) << "laid out again";
  }
}

// Measure numbers go on the piece's measures only, in every numbering
// style: the empty measures and systems that fill the page after the
// piece's end get none.
TEST(LayoutPlayOrder, NoMeasureNumbersAfterThePiecesEnd) {
  struct Case {
    uint8_t style;
    std::vector<std::string> numbers;
  };
  const Case cases[] = {
      {0, {"1", "2", "3"}},  // every measure
      {1, {"1"}},            // the first of each system
      {3, {"1"}},            // every tenth: 10, 20, ... lie in the fill
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TContentScore s(3);
    TQSMark* numbering = s.Mark(s.Column(0), kind::MeasureNumbering, 0, 1);
    numbering->Fields.Style = c.style;
    s.Layout();
    ASSERT_GT(s.Page(0).SystemCount, 1);
    std::vector<std::string> numbers;
    for (int y = 0; y < s.Page(0).SystemCount; ++y)
      for (int k = 0; k < s.System(0, y).MeasureCount; ++k)
        for (const TQSCalcItem* e : s.Of(s.Slot(0, y, k), numbering)) numbers.push_back(e->Text);
    EXPECT_EQ(numbers, c.numbers);
  }
}

// Events before their measure's start (grace notes played ahead of the
// beat) go into the measure before, at its length less the distance; a
// pass from a later page does not list them there twice.
TEST(LayoutPlayOrder, EventsReachingBack) {
  TContentScore s(80);
  for (int m = 0; m < 80; ++m) s.Quarters(s.Measure(m));
  s.Layout();
  ASSERT_GT(s.Score.LaidOutPages, 1);
  const int h = s.Page(1).FirstMeasure;
  auto* group = static_cast<TQSVorschlag*>(CreateItemByKind(kind::Vorschlag, s.Measure(h)));
  group->Fields.Flags = TQSVorschlag::kShortStyle;
  TQSNote* grace[2];
  for (int i = 0; i < 2; ++i) {
    grace[i] = static_cast<TQSNote*>(CreateItemByKind(kind::Note, group));
    grace[i]->Fields.Pitch = 0x52;
    grace[i]->Fields.Length = 32;
    grace[i]->Fields.PlayOffset = static_cast<int16_t>(-64 + 32 * i);
  }
  s.Measure(h)->SortItems();
  s.Layout();
  for (int pass = 0; pass < 2; ++pass) {
    const TQSCalcMeasure& before = s.SlotOf(h - 1);
    const auto events = s.Events(before);
    ASSERT_EQ(events.size(), 6u) << pass;
    EXPECT_EQ(events[4], std::make_pair(static_cast<const TQSItem*>(grace[0]), 448)) << pass;
    EXPECT_EQ(events[5], std::make_pair(static_cast<const TQSItem*>(grace[1]), 480)) << pass;
    EXPECT_EQ(s.EventOf(before, grace[0])->Duration, 32);
    s.Layout(1);
  }
}

// A note under thousands of trills: its measure's event list holds the
// note and seven notes of each trill, at each tick in the order the trills
// stand in the measure, and building it costs what it holds (its work
// grows with the events, not with their square).
TEST(LayoutPlayOrder, StackedTrillsFillTheEventListInTheirNumber) {
  // The events as (place among the note's effect notes, tick), the note's
  // own first.
  auto layout = [](int trills, std::vector<std::pair<int, int>>* events) {
    TContentScore s(1);
    TQSNote* note = s.Note(s.Measure(0), 0, 512);
    for (int i = 0; i < trills; ++i) s.Mark(s.Measure(0), kind::Trill);
    s.Layout();
    CalcMeasureEffects(*s.Measure(0));
    const uint64_t before = EventListSteps();
    s.Layout();
    const uint64_t used = EventListSteps() - before;
    if (events) {
      std::unordered_map<const TQSItem*, int> place = {{note, -1}};
      for (int i = 0; i < note->ItemCount(); ++i) place[note->GetItem(i)] = i;
      for (const auto& [item, tick] : s.Events(s.SlotOf(0))) events->emplace_back(place.at(item), tick);
    }
    return used;
  };
  constexpr int kTrills = 3000;
  std::vector<std::pair<int, int>> events;
  const uint64_t used = layout(kTrills, &events);
  ASSERT_EQ(events.size(), size_t{1} + 7 * kTrills);
  EXPECT_EQ(events[0], std::make_pair(-1, 0));
  for (size_t i = 2; i < events.size(); ++i) {
    ASSERT_LT(std::make_pair(events[i - 1].second, events[i - 1].first),
              std::make_pair(events[i].second, events[i].first))
        << i;
  }
  EXPECT_LT(used, uint64_t{40} * events.size());
  EXPECT_LT(used, 3 * layout(kTrills / 2, nullptr));
}

}  // namespace
}  // namespace qs::test
