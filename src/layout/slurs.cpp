// Slurs fitted to the placed music: each runs from its first note to its
// last on the side the file or the stem chose, and arcs over (or under)
// whatever stands between them. Only curves the layout chose itself are
// reshaped; a curve the user dragged keeps its shape.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "layout/context.h"
#include "layout/steps.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/score.h"

namespace qs {

namespace {

bool HasBox(const TRect& r) { return r.Right > r.Left && r.Bottom > r.Top; }

bool IsOrnament(const TQSCalcItem& e) {
  const int type = e.Item ? e.Item->ItemType : -1;
  return type == kind::Trill || type == kind::Mordent || type == kind::Gruppetto;
}

TRect Union(const TRect& a, const TRect& b) {
  if (!HasBox(a)) return b;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

const TQSNote* NoteOfElement(const TQSCalcItem& e) {
  return e.Item && e.Item->ItemType == kind::Note ? static_cast<const TQSNote*>(e.Item) : nullptr;
}

// The heads and the stem a slur end stands at: the chord of a main note,
// or one grace note.
struct TChordAt {
  TRect Heads, Stem;
  bool StemDown = false;
  std::vector<const TQSNote*> Notes;
};

// The heads and stems of a measure's notes, in the measure's order: all
// that a slur end is looked for among.
struct TNoteElement {
  const TQSCalcItem* Element;
  const TQSNote* Note;
  const TQSMeasure* Measure;  // the note's, looked up once for all slurs
};
using TNoteElements = std::vector<TNoteElement>;

void NoteElementsOf(const TQSCalcMeasure& slot, TNoteElements& notes) {
  notes.clear();
  for (int i = 0; i < slot.ItemCount; ++i) {
    const TQSCalcItem* e = slot.Items.At(i);
    if (const TQSNote* note = NoteOfElement(*e);
        note && (e->ElementType == element::Item || e->ElementType == element::Stem))
      notes.push_back({e, note, note->GetMeasure()});
  }
}

// The chord at a tick, into chord (whose note list keeps its room from
// slur to slur).
void ChordIn(const TNoteElements& elements, const TQSPart* part, int staffVoice, int tick, const TQSNote* grace,
             TChordAt& chord) {
  chord.Heads = chord.Stem = TRect{};
  chord.StemDown = false;
  chord.Notes.clear();
  for (const TNoteElement& element : elements) {
    const TQSCalcItem& e = *element.Element;
    const TQSNote* note = element.Note;
    if (grace) {
      if (note != grace) continue;
    } else {
      // The note's own fields first: they rule out nearly every element
      // of the system's measure without a walk up its owners.
      if (note->Fields.Time != tick || note->Fields.StaffVoice != staffVoice || note->GraceGroup()) continue;
      if (!element.Measure || element.Measure->Part() != part) continue;
    }
    if (e.ElementType == element::Stem) {
      chord.Stem = Union(chord.Stem, e.Box);
      chord.StemDown = note->IsStemDown();
    } else {
      chord.Heads = Union(chord.Heads, e.Box);
    }
    if (std::find(chord.Notes.begin(), chord.Notes.end(), note) == chord.Notes.end()) chord.Notes.push_back(note);
  }
}

// The weights of a cubic Bezier curve's four points at t.
struct TBezierWeights {
  double A, B, C, D;
};

TBezierWeights BezierWeights(double t) {
  const double u = 1 - t;
  return {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
}

inline TPoint BezierAt(const std::array<TPoint, 4>& p, const TBezierWeights& w) {
  return {static_cast<int>(w.A * p[0].X + w.B * p[1].X + w.C * p[2].X + w.D * p[3].X),
          static_cast<int>(w.A * p[0].Y + w.B * p[1].Y + w.C * p[2].Y + w.D * p[3].Y)};
}

// The weights at the steps i / n, worked out once: every slur of a score
// is sampled there several times.
template <int n>
const std::array<TBezierWeights, n + 1> kStepWeights = [] {
  std::array<TBezierWeights, n + 1> w;
  for (int i = 0; i <= n; ++i) w[static_cast<size_t>(i)] = BezierWeights(static_cast<double>(i) / n);
  return w;
}();

constexpr int kSamples = 32;
// The pieces a slur is cut into where marks keep clear of it.
constexpr int kPieces = 16;

// A point of a cubic Bezier curve: its sample i.
inline TPoint SampleAt(const std::array<TPoint, 4>& p, int i) {
  return BezierAt(p, kStepWeights<kSamples>[static_cast<size_t>(i)]);
}

}  // namespace

std::vector<TRect> ArcPieces(const TLayoutContext& c, const TQSCalcItem& e) {
  const auto& f = static_cast<const TQSLiga*>(e.Item)->Fields;
  const TRect& u = e.Box2;
  if (u.Right <= u.Left) return {e.Box};
  // Drawn as the painter draws it: the offsets at the score's scale, grown
  // with the square root of the stretch.
  const double k = (e.Param2 <= 0 ? 1.0 : std::sqrt(std::abs(u.Right - u.Left) / static_cast<double>(e.Param2))) *
                   std::max(c.Scale, 1) / 100.0;
  auto at = [&](double v) { return static_cast<int>(std::lround(v)); };
  const std::array<TPoint, 4> p{TPoint{u.Left, u.Top}, TPoint{at(u.Left + f.CurveStartDX * k), at(u.Top + f.CurveStartDY * k)},
                                TPoint{at(u.Right + f.CurveEndDX * k), at(u.Bottom + f.CurveEndDY * k)},
                                TPoint{u.Right, u.Bottom}};
  std::vector<TRect> pieces;
  pieces.reserve(kPieces);
  TPoint a = p[0];
  for (int i = 1; i <= kPieces; ++i) {
    const TPoint b = BezierAt(p, kStepWeights<kPieces>[static_cast<size_t>(i)]);
    pieces.push_back({std::min(a.X, b.X), std::min(a.Y, b.Y) - 4, std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 4});
    a = b;
  }
  return pieces;
}

bool JoinsStaves(const TQSCalcItem& e) {
  if (!e.Item || e.Item->ItemType != kind::Liga) return false;
  const auto* tie = static_cast<const TQSLiga*>(e.Item);
  const auto* first = dynamic_cast<const TQSNote*>(dynamic_cast<TQSItemHolder*>(tie->Owner()));
  return first && !tie->EndFromStart() && StaffOf(first->Fields.StaffVoice) != StaffOf(tie->Fields.EndStaffVoice);
}

namespace {

// The slurs of a system the layout may reshape, and what they must keep
// clear of.
// The obstacles of one measure: a run of the system's list, and the
// reach of their boxes across, so that a slur passes over the measures
// it does not reach at one test.
struct TObstacleRun {
  size_t Begin = 0, End = 0;
  int Left = INT_MAX, Right = INT_MIN;
};

// A point of the arc that must rise: how far, and the control points'
// shares of a move at that point.
struct TNeed {
  int Need;
  double W1, W2;
};

// What fitting the slurs of a system works with. Its lists keep their
// room from system to system, so that fitting a slur allocates nothing
// and costs the same in every run.
struct TSlurWork {
  std::vector<TQSCalcMeasure*> Slots;
  std::vector<TNoteElements> SlotNotes;  // by slot (the first Slots.size())
  std::vector<const TQSCalcItem*> Obstacles;
  std::vector<TObstacleRun> Runs;  // by slot
  std::vector<TQSCalcItem*> Slurs;
  // Of the slur being fitted: its chords, what stands near it, and where
  // its arc must rise.
  TChordAt From, To;
  std::vector<const TQSCalcItem*> Near;
  std::vector<TNeed> Needs;
};

void CollectSlurWork(TQSCalcSystem& system, TSlurFit which, TSlurWork& work) {
  std::vector<TQSCalcMeasure*>& slots = work.Slots;
  std::vector<const TQSCalcItem*>& obstacles = work.Obstacles;
  std::vector<TQSCalcItem*>& slurs = work.Slurs;
  slots.clear();
  obstacles.clear();
  slurs.clear();
  work.Runs.clear();
  for (int k = 0; k < system.MeasureCount; ++k) slots.push_back(system.Measures.At(k));
  // The slurs first: a system without one to fit needs nothing more.
  for (TQSCalcMeasure* slot : slots)
    for (int i = 0; i < slot->ItemCount; ++i) {
      TQSCalcItem* e = slot->Items.At(i);
      if (!e->Item || e->Item->ItemType != kind::Liga || e->ElementType != element::Item) continue;
      auto* tie = static_cast<TQSLiga*>(e->Item);
      if (!tie->EndFromStart() && !tie->IsSlur() && !tie->IsSlide() && tie->LayoutChoosesCurve() &&
          (which == TSlurFit::All || JoinsStaves(*e)))
        slurs.push_back(e);
    }
  if (slurs.empty()) return;
  for (TQSCalcMeasure* slot : slots) {
    TObstacleRun run;
    run.Begin = obstacles.size();
    for (int i = 0; i < slot->ItemCount; ++i) {
      TQSCalcItem* e = slot->Items.At(i);
      const int type = e->Item ? e->Item->ItemType : -1;
      if (type == kind::Liga && e->ElementType == element::Item) continue;  // a slur or tie itself
      if (HasBox(e->Box) && IsObstacle(*e) && type != kind::Lyric && type != kind::Chord && type != kind::Clef &&
          type != kind::Key && type != kind::Meter) {
        obstacles.push_back(e);
        run.Left = std::min(run.Left, e->Box.Left);
        run.Right = std::max(run.Right, e->Box.Right);
      }
    }
    run.End = obstacles.size();
    work.Runs.push_back(run);
  }
  if (work.SlotNotes.size() < slots.size()) work.SlotNotes.resize(slots.size());
  for (size_t k = 0; k < slots.size(); ++k) NoteElementsOf(*slots[k], work.SlotNotes[k]);
}

// The segments of sampled curve points that a span [left, right] of x
// reaches: all of them, or, where the points run left to right (as on
// every arc the layout shapes), only those whose x meet the span.
struct TSegments {
  int First, Last;  // First <= i < Last
};

TSegments SegmentsAcross(const std::array<TPoint, kSamples + 1>& samples, bool leftToRight, int left, int right) {
  if (!leftToRight) return {0, kSamples};
  // Segment i reaches the span when its start is not beyond the span's
  // right and its end not before the span's left.
  const auto* begin = samples.data() + 1;
  const auto* end = samples.data() + kSamples + 1;
  const int first = static_cast<int>(std::lower_bound(begin, end, left, [](const TPoint& p, int x) { return p.X < x; }) - begin);
  int last = first;
  while (last < kSamples && samples[static_cast<size_t>(last)].X <= right) ++last;
  return {first, last};
}

// Raises the arc pts (its control points at the given heights, reshaped
// by shape) until everything near it stands clear; what stands near an end
// moves that end instead. A point at t moves by 3t(1-t)^2 of the first
// control point's move and 3t^2(1-t) of the second's: the two rise in the
// proportion of the squares of these shares at the point that must rise
// most, so that the arc rises where that obstacle stands and not over its
// far end (a slur from a high note down to a low one, past a fingering near
// the low one, arches over the fingering, not high over its first note).
// near holds none of the slur's own notes.
template <class Shape>
void RaiseArcClear(std::array<TPoint, 4>& pts, std::array<int, 2>& height, const std::vector<const TQSCalcItem*>& near,
                   bool below, int space, std::vector<TNeed>& needs, Shape&& shape) {
  const int dir = below ? 1 : -1;
  const int gap = space / 3;
  std::array<TPoint, kSamples + 1> samples;
  // A few rounds of lifting the ends, a few of raising the arc.
  for (int round = 0, lifts = 0; round < 4;) {
    needs.clear();
    int lift0 = 0, lift3 = 0;
    // The curve's points, once for all that stands near it.
    bool leftToRight = true;
    for (int i = 0; i <= kSamples; ++i) {
      samples[static_cast<size_t>(i)] = SampleAt(pts, i);
      if (i > 0 && samples[static_cast<size_t>(i)].X < samples[static_cast<size_t>(i) - 1].X) leftToRight = false;
    }
    for (const TQSCalcItem* o : near) {
      if (o->Box.Right <= pts[0].X || o->Box.Left >= pts[3].X) continue;
      // The curve between two samples is taken as straight: a thin stem
      // standing between them is met where that line crosses it.
      const TSegments segments = SegmentsAcross(samples, leftToRight, o->Box.Left, o->Box.Right);
      for (int i = segments.First; i < segments.Last; ++i) {
        const double t0 = static_cast<double>(i) / kSamples, t1 = static_cast<double>(i + 1) / kSamples;
        const TPoint a = samples[static_cast<size_t>(i)], b = samples[static_cast<size_t>(i) + 1];
        const int left = std::max(a.X, o->Box.Left), right = std::min(b.X, o->Box.Right);
        if (left > right) continue;
        auto yAt = [&](int x) { return b.X == a.X ? a.Y : a.Y + static_cast<long long>(b.Y - a.Y) * (x - a.X) / (b.X - a.X); };
        const int y = below ? static_cast<int>(std::min(yAt(left), yAt(right))) : static_cast<int>(std::max(yAt(left), yAt(right)));
        const int need = below ? o->Box.Bottom + gap - y : y - (o->Box.Top - gap);
        if (need <= 0) continue;
        const double t = std::clamp((t0 + t1) / 2, 1.0 / kSamples, 1.0 - 1.0 / kSamples);
        if (t < 0.2)
          lift0 = std::max(lift0, need);
        else if (t > 0.8)
          lift3 = std::max(lift3, need);
        else
          needs.push_back({need, 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t)});
      }
    }
    if (needs.empty() && lift0 == 0 && lift3 == 0) break;
    // The ends first: an end lifted lifts the arc beside it too.
    if ((lift0 > 0 || lift3 > 0) && lifts < 4) {
      ++lifts;
      pts[0].Y += dir * std::min(lift0, 4 * space);
      pts[3].Y += dir * std::min(lift3, 4 * space);
      shape(height);
      continue;
    }
    ++round;
    if (needs.empty()) break;
    const TNeed& most = *std::max_element(needs.begin(), needs.end(), [](const TNeed& a, const TNeed& b) {
      return a.Need / (a.W1 + a.W2) < b.Need / (b.W1 + b.W2);
    });
    const double top = std::max(most.W1 * most.W1, most.W2 * most.W2);
    const double d1 = most.W1 * most.W1 / top, d2 = most.W2 * most.W2 / top;
    double k = 0;
    for (const TNeed& n : needs) k = std::max(k, n.Need / (d1 * n.W1 + d2 * n.W2));
    // At most four spaces a round.
    k = std::min(k + 1, 4.0 * space);
    height[0] += static_cast<int>(std::ceil(k * d1));
    height[1] += static_cast<int>(std::ceil(k * d2));
    shape(height);
  }
}

// Keeps the fitted arc pts in the slur's fields and its element's boxes.
void StoreSlurArc(const TLayoutContext& c, TQSCalcItem& e, const std::array<TPoint, 4>& pts, int length) {
  auto* tie = static_cast<TQSLiga*>(e.Item);
  // The offsets are kept at the score's own scale: drawing scales them.
  TQSLiga::TFields& f = tie->Fields;
  const int scale = std::max(c.Scale, 1);
  auto offset = [&](int v) { return static_cast<int16_t>(std::clamp(v * 100 / scale, -32768, 32767)); };
  f.CurveStartDX = offset(pts[1].X - pts[0].X);
  f.CurveStartDY = offset(pts[1].Y - pts[0].Y);
  f.CurveEndDX = offset(pts[2].X - pts[3].X);
  f.CurveEndDY = offset(pts[2].Y - pts[3].Y);
  tie->RememberLayoutCurve();
  e.Param2 = static_cast<int16_t>(std::min(length, 32767));
  e.Box2 = {pts[0].X, pts[0].Y, pts[3].X, pts[3].Y};
  // The box holds the drawn arc.
  TRect box{pts[0].X, std::min(pts[0].Y, pts[3].Y), pts[3].X, std::max(pts[0].Y, pts[3].Y)};
  for (int i = 1; i < kSamples; ++i) {
    const TPoint q = SampleAt(pts, i);
    box.Top = std::min(box.Top, q.Y);
    box.Bottom = std::max(box.Bottom, q.Y);
  }
  e.Box = box;
}

// Fits one slur of the system between its two chords.
void FitSlur(TLayoutContext& c, TQSCalcItem* e, TSlurWork& work) {
  const int space = c.StaffSpace;
  const std::vector<TQSCalcMeasure*>& slots = work.Slots;
  const std::vector<const TQSCalcItem*>& obstacles = work.Obstacles;
  auto* tie = static_cast<TQSLiga*>(e->Item);
  const auto* first = dynamic_cast<const TQSNote*>(dynamic_cast<TQSItemHolder*>(tie->Owner()));
  const TQSMeasure* measure = first ? first->GetMeasure() : nullptr;
  if (!measure || e->State == 1 || e->State == 3) return;
  const auto own = std::find(slots.begin(), slots.end(), e->Owner);
  if (own == slots.end()) return;
  auto notesOf = [&](std::vector<TQSCalcMeasure*>::const_iterator k) -> const TNoteElements& {
    return work.SlotNotes[static_cast<size_t>(k - slots.begin())];
  };
  const bool grace = first->GraceGroup() != nullptr;
  TChordAt& from = work.From;
  TChordAt& to = work.To;
  ChordIn(notesOf(own), measure->Part(), first->Fields.StaffVoice, first->Fields.Time, grace ? first : nullptr, from);
  // The last note: Span ticks on from the first, in this system.
  int remaining = TLayoutContext::AnchorTick(first) + tie->Fields.Span;
  to.Heads = to.Stem = TRect{};
  for (auto k = own; k != slots.end(); ++k) {
    if (remaining < (*k)->Length || k + 1 == slots.end()) {
      ChordIn(notesOf(k), measure->Part(), tie->Fields.EndStaffVoice, remaining, nullptr, to);
      break;
    }
    remaining -= (*k)->Length;
  }
  if (!HasBox(from.Heads) || !HasBox(to.Heads)) return;
  // A curve that carries its note on into the note of its key in the next
  // chord of its voice sounds as a tie and keeps the tie's arc from its own
  // note: fitted over both chords, the ties of a chord's notes would all
  // take one arc.
  if (!grace && tie->TiesOnwardsFrom(*first) &&
      std::any_of(to.Notes.begin(), to.Notes.end(), [&](const TQSNote* n) { return n->SoundingKey == first->SoundingKey; }))
    return;
  // What may stand in the slur's way: its row, between its notes.
  const int reachLeft = std::min(from.Heads.Left, to.Heads.Left) - space, reachRight = std::max(from.Heads.Right, to.Heads.Right) + space;
  // What stands on the slur's staves (those of its two ends): known by
  // its item's staff where it has one (a fingering's row may be another
  // staff's of its part).
  auto onStaff = [&](const TQSCalcItem* o) {
    const int sv = o->Item ? o->Item->StaffVoice() : -1;
    const TQSMeasure* m = sv >= 0 ? o->Item->GetMeasure() : nullptr;
    if (!m) return o->Row == e->Row;
    const int staff = StaffOf(static_cast<uint8_t>(sv));
    return m->Part() == measure->Part() &&
           (staff == StaffOf(first->Fields.StaffVoice) || staff == StaffOf(tie->Fields.EndStaffVoice));
  };
  // The slur's own notes stand at its ends, not in its way.
  auto mine = [&](const TQSCalcItem* o) {
    const TQSNote* n = NoteOfElement(*o);
    return n && (std::find(from.Notes.begin(), from.Notes.end(), n) != from.Notes.end() ||
                 std::find(to.Notes.begin(), to.Notes.end(), n) != to.Notes.end());
  };
  std::vector<const TQSCalcItem*>& near = work.Near;
  near.clear();
  for (const TObstacleRun& run : work.Runs) {
    if (run.Right <= reachLeft || run.Left >= reachRight) continue;
    for (size_t i = run.Begin; i < run.End; ++i) {
      const TQSCalcItem* o = obstacles[i];
      if (o->Box.Right > reachLeft && o->Box.Left < reachRight && onStaff(o) && !mine(o)) near.push_back(o);
    }
  }
  const bool below = tie->IsBelow();
  const int dir = below ? 1 : -1;
  const int gap = space / 3;
  // The ends: beside the stem's tip on the stem's side, else off the
  // outer head, and beyond any sign standing there (ornamented tells how
  // far an ornament over the note took the end).
  auto endAt = [&](const TChordAt& chord, bool start, int& ornamented) {
    const bool stemSide = HasBox(chord.Stem) && chord.StemDown == below && !grace;
    TPoint p;
    if (stemSide) {
      p.X = (chord.Stem.Left + chord.Stem.Right) / 2 + (start ? space / 4 : -space / 4);
      p.Y = below ? chord.Stem.Bottom + gap : chord.Stem.Top - gap;
    } else {
      const int w = chord.Heads.Right - chord.Heads.Left;
      p.X = chord.Heads.Left + w / 2 + (grace ? (start ? w / 4 : -w / 4) : 0);
      p.Y = below ? chord.Heads.Bottom + gap : chord.Heads.Top - gap;
    }
    for (const TQSCalcItem* o : near) {
      if (o->Box.Right <= p.X - space / 2 || o->Box.Left >= p.X + space / 2) continue;
      const int before = p.Y;
      if (below && o->Box.Bottom + gap > p.Y && o->Box.Top < p.Y + 4 * space) p.Y = o->Box.Bottom + gap;
      if (!below && o->Box.Top - gap < p.Y && o->Box.Bottom > p.Y - 4 * space) p.Y = o->Box.Top - gap;
      if (p.Y != before && IsOrnament(*o)) ornamented = std::max(ornamented, std::abs(p.Y - before));
    }
    return p;
  };
  std::array<TPoint, 4> pts;
  int ornamented0 = 0, ornamented3 = 0;
  pts[0] = endAt(from, true, ornamented0);
  pts[3] = endAt(to, false, ornamented3);
  // A slur whose one end an ornament lifts (a trill over its first note)
  // is lifted as a whole and passes over the sign, rather than climbing
  // from its other note steeply up the sign's side.
  const int ornamented = std::max(ornamented0, ornamented3);
  pts[0].Y += dir * (ornamented - ornamented0);
  pts[3].Y += dir * (ornamented - ornamented3);
  if (pts[3].X <= pts[0].X) pts[3].X = pts[0].X + space;
  const int length = pts[3].X - pts[0].X;
  // A gentle arc, higher for a longer slur; a grace note's slur stays low.
  // One from a staff to the other arches over the direct path between its
  // notes (not over the height of each, which would climb past the higher
  // note and fall back to it).
  const int arch = grace ? space / 2 : std::clamp(length / 8, space / 2, 2 * space);
  std::array<int, 2> height{arch, arch};
  const bool direct = JoinsStaves(*e);
  auto shape = [&](const std::array<int, 2>& h) {
    const int rise = direct ? (pts[3].Y - pts[0].Y) / 4 : 0;
    pts[1] = {pts[0].X + length / 4, pts[0].Y + rise + dir * h[0]};
    pts[2] = {pts[3].X - length / 4, pts[3].Y - rise + dir * h[1]};
  };
  shape(height);
  RaiseArcClear(pts, height, near, below, space, work.Needs, shape);
  StoreSlurArc(c, *e, pts, length);
}

}  // namespace

bool FitSlurs(TLayoutContext& c, TSlurFit which) {
  TQSCalcSystem* system = c.System;
  if (!system || !c.Score.MarksClearOfTheMusic) return false;
  // One per thread: layouts of other scores may run beside this one.
  thread_local TSlurWork work;
  CollectSlurWork(*system, which, work);
  for (TQSCalcItem* e : work.Slurs) FitSlur(c, e, work);
  return !work.Slurs.empty();
}

}  // namespace qs
