// Marks that run on beyond their measure or system (ties, voltas,
// ottavas), and the placing of beams and tuplet brackets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "layout_fixture.h"
#include "../common/layout_boxes.h"
#include "layout/effects.h"
#include "score/dynamics.h"

namespace qs::test {
namespace {

// Four measures of quarters fill a system (616 each); measure 3 is the
// last of the first system.
struct TSpanScore : TLayoutScore {
  TQSPiece* Piece;
  TSpanScore() {
    Piece = AddPiece({1}, 8);
    Mark(Piece->GetPart(0)->GetMeasure(0), kind::Clef, 0, 0, clef::Treble);
    for (int m = 0; m < 8; ++m) Quarters(Measure(m));
  }
  TQSMeasure* Measure(int m) const { return Piece->GetPart(0)->GetMeasure(m); }
  TQSNote* NoteAt(int m, int tick) const {
    for (TQSItem* item : Measure(m)->Items)
      if (item->ItemType == kind::Note && item->TimePosition() == tick) return static_cast<TQSNote*>(item);
    return nullptr;
  }
  TQSLiga* Tie(int m, int tick, uint8_t flags) const {
    auto* tie = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, NoteAt(m, tick)));
    tie->Fields.Span = 128;
    tie->Fields.Flags = flags;
    return tie;
  }
  const TQSCalcMeasure& SlotOf(int m) const { return *static_cast<TQSCalcMeasure*>(Piece->Slots[m]); }
  static int X(const TQSCalcMeasure& slot, int tick) { return slot.Box.Left + slot.Positions[tick]; }
};

// A tie from the last note of a system to the first of the next: the first
// element ends at the system's last slot's right edge (State 2); the
// continuation in the next system's first slot (State 1) ends at its first
// tick and links back to it.
TEST(LayoutSpans, TieAcrossASystemBreak) {
  TSpanScore s;
  TQSLiga* tie = s.Tie(3, 384, TQSLiga::kFromStart);
  s.Layout();
  ASSERT_EQ(s.System(0, 0).MeasureCount, 4);

  const TQSCalcMeasure& last = s.SlotOf(3);
  const TQSCalcMeasure& first = s.SlotOf(4);
  const auto a = s.Elements(last, kind::Liga);
  const auto b = s.Elements(first, kind::Liga);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0]->State, 2);
  EXPECT_EQ(a[0]->Box2.Left, s.X(last, 384));
  EXPECT_EQ(a[0]->Box2.Right, last.Box.Right);
  EXPECT_EQ(b[0]->State, 1);
  EXPECT_EQ(b[0]->Next, a[0]);
  EXPECT_EQ(tie->LayoutLink, b[0]);
  EXPECT_EQ(b[0]->Box2.Left, s.X(first, 0) - 64 - 16);
  EXPECT_EQ(b[0]->Box2.Right, s.X(first, 0) + 32);
  // Middle C under the treble clef: level 10 x 48 / 2 below the row top,
  // 40 higher for an arc above.
  const int level = s.Row(0, 1).Top + 240 - 40;
  EXPECT_EQ(b[0]->Box2.Top, level);
  EXPECT_EQ(b[0]->Box2.Bottom, level);
  EXPECT_TRUE(s.Page(0).OpenSpans.empty());
}

// A tie made with its note from the last note of a measure to the first of
// the next in the same system: its end level is the note's position under
// the clef in force, 40 higher for an arc above; fixed placement leaves the
// 40 out and keeps a margin of 64 from both notes. Default curve offsets are stored in the tie: with the arc's
// length L, n = L / 400 within 4..10 and the first offset is (L / n)
// turned by 20 degrees.
TEST(LayoutSpans, TieWithinASystem) {
  for (const uint8_t flags : {uint8_t(TQSLiga::kFromStart), uint8_t(TQSLiga::kFromStart | 0x08)}) {
    TSpanScore s;
    TQSLiga* tie = s.Tie(0, 384, flags);
    s.Layout();
    const TQSCalcMeasure& slot = s.SlotOf(0);
    const auto e = s.Elements(slot, kind::Liga);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->State, 2);
    const int level = s.Row(0, 0).Top + 240 - ((flags & 0x08) ? 0 : 40);
    EXPECT_EQ(e[0]->Box2.Bottom, level) << int(flags);
    const int margin = (flags & 0x08) ? 64 : 0;
    EXPECT_EQ(e[0]->Box2.Left, s.X(slot, 384) + margin);
    EXPECT_EQ(e[0]->Box2.Right, s.X(s.SlotOf(1), 0) - margin);
    const int length = e[0]->Box2.Right - e[0]->Box2.Left;
    EXPECT_EQ(e[0]->Param2, length);
    const int n = std::clamp(length / 400, 4, 10);
    const int dx = length / n, dy = (e[0]->Box2.Bottom - e[0]->Box2.Top) / n;
    const double a = 20 * 3.14159265358979323846 / 180;
    EXPECT_EQ(tie->Fields.CurveStartDX, static_cast<int>(std::nearbyint(dx * std::cos(a) + dy * std::sin(a))));
    EXPECT_EQ(tie->Fields.CurveStartDY, static_cast<int>(std::nearbyint(-dx * std::sin(a) + dy * std::cos(a))));
    // The arc bulges upward: the box reaches above both ends.
    EXPECT_LT(e[0]->Box.Top, std::min(e[0]->Box2.Top, e[0]->Box2.Bottom));
  }
}

// A slur-type tie is drawn as two pieces, the second where it ends: in its
// own measure or in the next system. Both pieces draw the one curve the
// tie holds, and each piece's box holds that curve (reaching beyond its
// level line by the control offsets on the arc's side), whether the tie is
// new or held the curve of a plain tie before; a second pass lays out what
// the first did.
TEST(LayoutSpans, ASlurTypeTieDrawsOneCurveInBothPieces) {
  struct TCase {
    const char* Name;
    int Measure, Tick, Span, EndMeasure;
    bool WasPlainTie;
  };
  // The pieces are of other lengths, for which the layout would choose
  // other curves.
  const TCase cases[] = {
      {"ending in its measure", 0, 0, 128, 0, false},
      {"ending in its measure, a plain tie before", 0, 0, 128, 0, true},
      {"ending in the next system", 3, 384, 256, 4, false},
      {"ending in the next system, a plain tie before", 3, 384, 256, 4, true},
  };
  constexpr uint8_t kSlurType = TQSLiga::kSlur | TQSLiga::kFromStart | TQSLiga::kBelow;
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TSpanScore s;
    TQSLiga* tie = s.Tie(t.Measure, t.Tick, t.WasPlainTie ? TQSLiga::kFromStart | TQSLiga::kBelow : kSlurType);
    tie->Fields.Span = static_cast<uint16_t>(t.Span);
    if (t.WasPlainTie) {
      s.Layout();
      tie->Fields.Flags = kSlurType;
    }
    s.Layout();
    auto pieces = [&] {
      std::vector<const TQSCalcItem*> all = s.Elements(s.SlotOf(t.Measure), kind::Liga);
      if (t.EndMeasure != t.Measure)
        for (const TQSCalcItem* e : s.Elements(s.SlotOf(t.EndMeasure), kind::Liga)) all.push_back(e);
      return all;
    };
    const std::vector<const TQSCalcItem*> first = pieces();
    ASSERT_EQ(first.size(), 2u);
    auto sides = [](const TRect& r) { return std::array<int, 4>{r.Left, r.Top, r.Right, r.Bottom}; };
    std::vector<std::array<int, 4>> boxes;
    const TQSLiga::TFields& f = tie->Fields;
    for (const TQSCalcItem* e : first) {
      ASSERT_EQ(e->Box2.Top, e->Box2.Bottom);
      EXPECT_EQ(e->Box.Top, e->Box2.Top + std::min({0, int(f.CurveStartDY), int(f.CurveEndDY)})) << "piece " << int(e->State);
      EXPECT_EQ(e->Box.Bottom, e->Box2.Bottom + std::max({0, int(f.CurveStartDY), int(f.CurveEndDY)}))
          << "piece " << int(e->State);
      boxes.push_back(sides(e->Box));
    }
    s.Layout();
    const std::vector<const TQSCalcItem*> second = pieces();
    ASSERT_EQ(second.size(), 2u);
    for (size_t i = 0; i < second.size(); ++i) EXPECT_EQ(sides(second[i]->Box), boxes[i]) << "piece " << i;
  }
}

// Curves drawn from two notes of a chord (C and G) into the notes of their
// keys in the next chord sound as ties and are drawn as two arcs, each by
// its own note, also where the layout fits slurs over the music.
TEST(LayoutSpans, TiesDrawnFromTheNotesOfAChordKeepTheirOwnArcs) {
  for (bool fitted : {false, true}) {
    SCOPED_TRACE(fitted);
    TSpanScore s;
    s.Score.MarksClearOfTheMusic = fitted;
    TQSMeasure* m = s.Measure(1);
    m->Items.Clear();
    std::vector<TQSLiga*> ties;
    for (int t : {0, 128})
      for (int step : {0, 4}) {
        TQSNote* n = s.Note(m, t, 128, MakePitch(5, step));
        if (t > 0) continue;
        auto* tie = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, n));
        tie->Fields.Span = 128;
        tie->Fields.EndY = static_cast<int16_t>((45 - PitchLine(n->Fields.Pitch)) * kSpace / 2 - kSpace);
        ties.push_back(tie);
      }
    s.Note(m, 256, 256, MakePitch(5, 0));
    for (int t : {0, 128}) m->ArrangeChordNotes(0, t, true);
    s.Layout();
    ASSERT_TRUE(ties[0]->LayoutLink && ties[1]->LayoutLink);
    const TPoint low = ArcPoint(*ties[0]->LayoutLink, 0.5), high = ArcPoint(*ties[1]->LayoutLink, 0.5);
    EXPECT_GE(low.Y - high.Y, kSpace) << "the C's arc at " << low.Y << ", the G's at " << high.Y;
  }
}

// A volta over two measures crossing a system break continues over the
// first measure of the next system.
TEST(LayoutSpans, VoltaAcrossASystemBreak) {
  TSpanScore s;
  TQSMark* volta = s.Mark(s.Piece->GetColumn(3), kind::Volta, 0, 2, 1);
  // Clear of the staff, where it stays.
  volta->Fields.OffsetY = -240;
  s.Layout();
  const auto a = s.Elements(s.SlotOf(3), kind::Volta);
  const auto b = s.Elements(s.SlotOf(4), kind::Volta);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0]->Box.Left, s.SlotOf(3).Box.Left);
  EXPECT_EQ(a[0]->Box.Right, s.SlotOf(3).Box.Right);
  EXPECT_EQ(b[0]->Box.Left, s.SlotOf(4).Box.Left);
  EXPECT_EQ(b[0]->Box.Right, s.SlotOf(4).Box.Right);
  EXPECT_EQ(b[0]->Box.Top, s.Row(0, 1).Top - 240);
  EXPECT_EQ(volta->LayoutLink, b[0]);
  EXPECT_EQ(b[0]->Next, a[0]);
}

// A hairpin or a line running on from the last measure of a system goes
// on in the next from its first notes to the tick of its end, not from the
// tick it began at in its own measure.
TEST(LayoutSpans, HairpinsAndLinesGoOnAtTheNextSystemsStart) {
  const struct {
    TQSItemType Type;
    int Kind;
  } cases[] = {{kind::Dynamics, dynamic::kCrescendo}, {kind::Dynamics, dynamic::kDiminuendo}, {kind::Ottava, 0},
               {kind::Trill, 0}};
  for (const auto& c : cases) {
    TSpanScore s;
    s.Mark(s.Measure(3), c.Type, 256, 384, c.Kind);  // to tick 128 of measure 4
    s.Measure(3)->SortItems();
    s.Layout();
    ASSERT_EQ(s.System(0, 0).MeasureCount, 4);
    const TQSCalcMeasure& first = s.SlotOf(4);
    const auto b = s.Elements(first, c.Type);
    ASSERT_EQ(b.size(), 1u) << int(c.Type);
    EXPECT_EQ(b[0]->State, 1);
    EXPECT_LE(b[0]->Box.Left, s.X(first, 0)) << int(c.Type);
    EXPECT_GT(b[0]->Box.Left, first.Box.Left) << int(c.Type);
    EXPECT_GT(b[0]->Box.Right, s.X(first, 0) + 64) << int(c.Type);
    EXPECT_LT(b[0]->Box.Right, s.X(first, 256)) << int(c.Type);
  }
}

// A hairpin going on in the next system keeps its place below its staff
// and its opening there, on its own staff's scale, whatever the size of
// the staff laid out last (here a small one of another part).
TEST(LayoutSpans, AHairpinGoesOnAtItsOwnHeightAndOpening) {
  TLayoutScore s;
  TQSPiece* piece = s.AddPiece({1, 1}, 8);
  piece->GetPart(1)->GetStaff(0)->Fields.Scale = 70;
  for (int p = 0; p < 2; ++p)
    for (int m = 0; m < 8; ++m) s.Quarters(piece->GetPart(p)->GetMeasure(m));
  s.Layout();
  const int last = s.System(0, 0).MeasureCount - 1;
  ASSERT_GE(last, 0);
  TQSMark* hairpin = s.Mark(piece->GetPart(0)->GetMeasure(last), kind::Dynamics, 256, 384, dynamic::kCrescendo);
  hairpin->Fields.OffsetY = 264;  // a space and a half below the staff
  hairpin->Fields.Style = 6;      // opening 2 x 48
  s.Layout();
  const auto* own = static_cast<const TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(last)]);
  const auto* next = static_cast<const TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(last) + 1]);
  ASSERT_NE(own->System, next->System);
  const auto begun = s.Elements(*own, kind::Dynamics);
  const auto goesOn = s.Elements(*next, kind::Dynamics);
  ASSERT_EQ(begun.size(), 1u);
  ASSERT_EQ(goesOn.size(), 1u);
  const int ownTop = s.Row(0, own->System->FirstRow).Top, nextTop = s.Row(0, next->System->FirstRow).Top;
  EXPECT_EQ(begun[0]->Box.Top - ownTop, 264 - 48);
  EXPECT_EQ(begun[0]->Box.Bottom - ownTop, 264 + 48);
  EXPECT_EQ(goesOn[0]->Box.Top - nextTop, 264 - 48);
  EXPECT_EQ(goesOn[0]->Box.Bottom - nextTop, 264 + 48);
}

// An ottava raises the sounding key of the notes it covers by an octave,
// two overlapping ones by two; one running into the next measure covers
// the ticks it has left there.
TEST(LayoutSpans, OttavaShiftsSoundingKeys) {
  TSpanScore s;
  s.Mark(s.Measure(0), kind::Ottava, 0, 256, 0);
  s.Mark(s.Measure(0), kind::Ottava, 128, 64, 0);
  s.Mark(s.Measure(0), kind::Ottava, 384, 256, 0);
  s.Mark(s.Measure(1), kind::Ottava, 256, 128, 1);  // down
  for (int m = 0; m < 2; ++m) s.Measure(m)->SortItems();
  s.Layout();
  auto key = [&](int m, int tick) { return s.NoteAt(m, tick)->SoundingKey; };
  EXPECT_EQ(key(0, 0), 72);
  EXPECT_EQ(key(0, 128), 84);
  EXPECT_EQ(key(0, 256), 60);
  EXPECT_EQ(key(0, 384), 72);
  EXPECT_EQ(key(1, 0), 72);
  EXPECT_EQ(key(1, 128), 60);
  EXPECT_EQ(key(1, 256), 48);
}

// An octave line ends at its stop, whatever the system break: one whose
// stop stands at the end of the last measure of a system (after its last
// note) sounds the notes up to there and is drawn there alone; the next
// system's notes sound as written and hold nothing of it. One whose stop
// lies inside the next system's first measure sounds the notes there up
// to its stop, and only those. The same within a system.
TEST(LayoutSpans, AnOttavaEndsAtItsStopWhateverTheSystemBreak) {
  struct TCase {
    const char* Name;
    int Measure, Tick, Length, Kind;
    std::vector<std::tuple<int, int, int>> Keys;  // measure, tick, sounding key
    std::vector<int> Drawn;                        // the measures with an element of it
    int EndMeasure, EndTick;                       // where its stop stands
  } cases[] = {
      {"8va on the system's last beat", 3, 384, 128, 0, {{3, 256, 60}, {3, 384, 72}, {4, 0, 60}, {4, 384, 60}}, {3}, 3, 512},
      {"8vb on the system's last beat", 3, 384, 128, 1, {{3, 384, 48}, {4, 0, 60}, {4, 384, 60}}, {3}, 3, 512},
      {"8va over the system's last two measures", 2, 0, 1024, 0, {{2, 0, 72}, {3, 384, 72}, {4, 0, 60}}, {2}, 3, 512},
      {"8va from a measure's last beat to the next one's second",
       3, 384, 256, 0, {{3, 384, 72}, {4, 0, 72}, {4, 128, 60}, {4, 256, 60}, {4, 384, 60}}, {3, 4}, 4, 128},
      {"8vb from a measure's third beat into the next system",
       3, 256, 384, 1, {{3, 128, 60}, {3, 256, 48}, {4, 0, 48}, {4, 128, 60}, {4, 256, 60}}, {3, 4}, 4, 128},
      {"8va on the last beat inside a system", 1, 384, 128, 0, {{1, 384, 72}, {2, 0, 60}}, {1}, 1, 512},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSpanScore s;
    s.Mark(s.Measure(c.Measure), kind::Ottava, c.Tick, c.Length, c.Kind);
    s.Measure(c.Measure)->SortItems();
    s.Layout();
    ASSERT_EQ(s.System(0, 0).MeasureCount, 4);
    for (const auto& [m, tick, key] : c.Keys) EXPECT_EQ(s.NoteAt(m, tick)->SoundingKey, key) << m << " " << tick;
    for (int m = 0; m < 8; ++m) {
      const bool drawn = std::find(c.Drawn.begin(), c.Drawn.end(), m) != c.Drawn.end();
      EXPECT_EQ(s.Elements(s.SlotOf(m), kind::Ottava).size(), drawn ? 1u : 0u) << m;
    }
    // Its line reaches to its stop: the end of its last measure's music,
    // or short of the next note.
    const TQSCalcMeasure& last = s.SlotOf(c.EndMeasure);
    const auto drawn = s.Elements(s.SlotOf(c.Drawn.back()), kind::Ottava);
    if (drawn.size() != 1) continue;
    const int right = drawn[0]->Box.Right;
    EXPECT_GT(right, s.X(last, c.EndTick - 128));
    if (c.EndTick == 512)
      EXPECT_LE(right, last.Box.Right);
    else
      EXPECT_LT(right, s.X(last, c.EndTick + 128));  // (a line is 128 units long at least)
    EXPECT_TRUE(s.Page(0).OpenSpans.empty());
  }
}

// A note under an octave line tied to the first note after the line's
// stop sounds on into it only where the two sound one key: the tie to the
// note written an octave up (where the line ends, the usual writing) holds
// one note, the tie to the note written at its own pitch strikes the next
// note anew. The same whether a system ends with the line or not.
TEST(LayoutSpans, ATieOutOfAnOttavaHoldsWhereTheKeysSoundAlike) {
  for (const int m : {1, 3}) {      // the line's measure: inside a system, at its end
    for (const int octave : {5, 6}) {  // the next note's written octave
      SCOPED_TRACE(std::to_string(m) + (m == 3 ? ", at a system's end" : ", inside a system") + ", octave " +
                   std::to_string(octave));
      TSpanScore s;
      s.Mark(s.Measure(m), kind::Ottava, 384, 128, 0);
      s.Measure(m)->SortItems();
      s.Tie(m, 384, TQSLiga::kFromStart);
      s.NoteAt(m + 1, 0)->Fields.Pitch = MakePitch(octave, 0);
      s.Layout();
      ASSERT_EQ(s.System(0, 0).MeasureCount, 4);
      EXPECT_EQ(s.NoteAt(m, 384)->SoundingKey, 72);
      EXPECT_EQ(s.NoteAt(m + 1, 0)->SoundingKey, 12 * octave);
      EXPECT_EQ((s.NoteAt(m + 1, 0)->SelectFlags & TQSNote::kSelectTiedFromPrevious) != 0, octave == 6);
    }
  }
}

// The notes an ornament plays sound in the octave of the note it stands
// on: under an ottava they move with it.
TEST(LayoutSpans, OrnamentsSoundUnderTheOttavaOverTheirNote) {
  struct TCase {
    int Ottava;  // -1 none, 0 up, 1 down
    TQSItemType Ornament;
    int NoteKey;
  } cases[] = {{-1, kind::Trill, 60}, {0, kind::Trill, 72}, {1, kind::Trill, 48}, {0, kind::Gruppetto, 72}};
  for (const TCase& c : cases) {
    TSpanScore s;
    if (c.Ottava >= 0) s.Mark(s.Measure(0), kind::Ottava, 0, 256, c.Ottava);
    s.Mark(s.Measure(0), c.Ornament, 128);
    s.Measure(0)->SortItems();
    CalcMeasureEffects(*s.Measure(0));
    s.Layout();
    const TQSNote& note = *s.NoteAt(0, 128);
    EXPECT_EQ(note.SoundingKey, c.NoteKey) << c.Ottava;
    int effects = 0;
    for (const TQSItem* item : note.Items)
      if (item->ItemType == kind::Effect) {
        ++effects;
        EXPECT_LE(std::abs(static_cast<const TQSEffect*>(item)->SoundingKey - c.NoteKey), 3) << c.Ottava << " " << c.Ornament;
      }
    EXPECT_GT(effects, 0) << c.Ornament;
  }
}

// The middle stems of a beam end on the line through the first and the
// last stem end.
TEST(LayoutSpans, BeamSlope) {
  TLayoutScore s;
  TQSPiece* piece = s.AddPiece({1}, 1);
  TQSMeasure* m = piece->GetPart(0)->GetMeasure(0);
  const uint8_t pitches[] = {0x50, 0x54, 0x52, 0x56};
  for (int i = 0; i < 4; ++i) {
    TQSNote* n = s.Note(m, i * 64, 64, pitches[i]);
    if (i < 3) n->SetBeamedToNext(true);
  }
  m->UpdateBeams(0, true);
  s.Layout();
  const TQSCalcMeasure& slot = s.Slot(0, 0, 0);
  const TQSCalcItem* beam = nullptr;
  for (int i = 0; i < slot.ItemCount; ++i)
    if (slot.Items.At(i)->ElementType == element::Beam) beam = slot.Items.At(i);
  ASSERT_NE(beam, nullptr);
  ASSERT_EQ(beam->Links.size(), 4u);
  auto down = [](const TQSCalcItem* stem) { return static_cast<TQSNote*>(stem->Item)->IsStemDown(); };
  auto end = [&](const TQSCalcItem* stem) { return down(stem) ? stem->Box.Bottom : stem->Box.Top; };
  const TQSCalcItem* first = beam->Links.front();
  const TQSCalcItem* last = beam->Links.back();
  const int x1 = first->Box.Left, x2 = last->Box.Right;
  const double slope = static_cast<double>(end(first) - end(last)) / (x2 - x1);
  for (size_t i = 1; i + 1 < beam->Links.size(); ++i) {
    const TQSCalcItem* stem = beam->Links[i];
    EXPECT_EQ(end(stem), end(first) - static_cast<int>(std::nearbyint((stem->Box.Left - x1) * slope))) << i;
  }
}

// A tuplet with no note inside its span draws its bracket to the span end.
TEST(LayoutSpans, TupletWithoutNotes) {
  TLayoutScore s;
  TQSPiece* piece = s.AddPiece({1}, 1);
  s.Mark(piece->GetPart(0)->GetMeasure(0), kind::Tuplet, 0, 128, 3);
  s.Layout();
  const TQSCalcMeasure& slot = s.Slot(0, 0, 0);
  const auto e = s.Elements(slot, kind::Tuplet);
  ASSERT_EQ(e.size(), 1u);
  // A triplet of quarters spans two quarters: ticks 0 to 255.
  EXPECT_EQ(e[0]->Box2.Left, slot.Box.Left + slot.Positions[0]);
  EXPECT_EQ(e[0]->Box2.Right, slot.Box.Left + slot.Positions[255]);
  EXPECT_EQ(e[0]->Box.Bottom, e[0]->Box2.Bottom + 32);
}

// A volta on the last measure gets its element there also when that
// measure holds no note: empty, only a whole rest, a measure after the
// music that the part does not have yet (its column only), or an empty
// measure after the final barline.
TEST(LayoutSpans, AVoltaOnAnEmptyLastMeasureIsLaidOut) {
  enum TLast { Empty, WholeRest, ColumnOnly, AfterFinalBar };
  for (TLast last : {Empty, WholeRest, ColumnOnly, AfterFinalBar}) {
    SCOPED_TRACE(static_cast<int>(last));
    TLayoutScore s;
    TQSPiece* piece = s.AddPiece({1}, 4);
    TQSPart* part = piece->GetPart(0);
    for (int m = 0; m < 3; ++m) TLayoutScore::Quarters(part->GetMeasure(m));
    if (last == WholeRest) TLayoutScore::Rest(part->GetMeasure(3), 0, 512);
    if (last == ColumnOnly) piece->AddColumn();
    if (last == AfterFinalBar) TLayoutScore::Mark(piece->GetColumn(2), kind::CompositionEnd, 512);
    const int at = last == ColumnOnly ? 4 : 3;
    TQSMark* volta = TLayoutScore::Mark(piece->GetColumn(at), kind::Volta, 0, 1, 2);
    s.Layout();
    ASSERT_GT(piece->Slots.size(), static_cast<size_t>(at));
    const auto& slot = *static_cast<TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(at)]);
    const auto elements = TLayoutScore::Elements(slot, kind::Volta);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(volta->LayoutLink, elements[0]);
    EXPECT_EQ(elements[0]->Box.Left, slot.Box.Left);
    EXPECT_EQ(elements[0]->Box.Right, slot.Box.Right);
    // It counts as used: preview, print and export draw it.
    EXPECT_GT(s.Score.UsedMeasures, at);
  }
}


}  // namespace
}  // namespace qs::test
