// Column items (the items a column holds for all parts of one measure),
// the per-measure events and dynamics, and the play order of a piece: the
// measures as they sound once repeats, voltas and jumps are unfolded.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "layout/context.h"
#include "layout/layout.h"
#include "layout/metrics.h"
#include "layout/steps.h"
#include "platform/fonts.h"
#include "platform/glyphink.h"
#include "platform/musicglyphs.h"
#include "score/helpers.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

namespace {

TQSCalcMeasure* SlotOf(const TLayoutContext& c, int measure) {
  const TQSPiece* piece = c.Piece;
  if (!piece || measure < 0 || measure >= static_cast<int>(piece->Slots.size())) return nullptr;
  return ClassCast<TQSCalcMeasure>(piece->Slots[static_cast<size_t>(measure)]);
}

TQSCalcVisit* VisitAt(const TLayoutContext& c, int index) {
  const TQSPiece* piece = c.Piece;
  if (!piece || index < 0 || index >= piece->VisitCount || index >= static_cast<int>(piece->Visits.size()))
    return nullptr;
  return piece->Visits[static_cast<size_t>(index)].get();
}

int FirstRowTop(const TLayoutContext& c) { return RowTop(c.System ? c.PageRow(c.System->FirstRow) : nullptr); }

// Makes the measure's own visit when it has none yet; a volta number of
// -1 keeps the one in force.
void EnsureMeasureVisit(TLayoutContext& c, int h, int volta) {
  if (c.VisitMade) return;
  TQSCalcVisit* v = NewVisit(c, false);
  v->Measure = h;
  if (volta >= 0) v->Volta = static_cast<uint16_t>(volta);
  c.OwnVisit = c.Piece->VisitCount++;
  c.VisitMade = true;
}

// The visit made for the current measure, made now when it has none.
TQSCalcVisit* MeasureVisit(TLayoutContext& c, int h) {
  EnsureMeasureVisit(c, h, -1);
  return VisitAt(c, c.OwnVisit);
}

bool IsBarline(int k) { return k >= kind::RepeatOpen && k <= kind::CompositionBegin; }

// The measure of the open mark (a segno) that a close mark (a D.S.) at the
// current measure goes back to, earlier pairs skipped; 0 when none.
int FindRepeatStart(TLayoutContext& c, int open, int close) {
  int n = 0;
  for (int m = c.MeasureIndex; m >= 0; --m) {
    const TQSCalcMeasure* slot = SlotOf(c, m);
    if (!slot) continue;
    for (const TQSItem* mark : slot->JumpMarks) {
      if (mark->ItemType == close) {
        ++n;
      } else if (mark->ItemType == open) {
        if (n == 0) return m;
        --n;
      }
    }
  }
  return 0;
}

int FindMarkBack(TLayoutContext& c, int type) {
  for (int m = c.MeasureIndex - 1; m >= 0; --m) {
    const TQSCalcMeasure* slot = SlotOf(c, m);
    if (!slot) continue;
    for (const TQSItem* mark : slot->JumpMarks)
      if (mark->ItemType == type) return m;
  }
  return -1;
}

// A visit of a multi-measure rest keeps the rest's style where a volta
// keeps its number; it belongs to no ending.
bool MultiRestVisit(const TLayoutContext& c, const TQSCalcVisit& v) {
  const TQSColumn* column = c.Piece ? c.Piece->GetColumn(v.Measure) : nullptr;
  if (!column) return false;
  bool rest = false;
  for (const TQSItem* item : column->Items) {
    if (item->ItemType == kind::Volta) return false;
    if (item->ItemType == kind::MultiRest) rest = true;
  }
  return rest;
}

// The number of the ending (first, second ...) a visit's measure belongs
// to; 0 outside the endings.
int EndingOf(const TLayoutContext& c, const TQSCalcVisit& v) {
  return v.Volta != 0 && !MultiRestVisit(c, v) ? v.Volta : 0;
}

// Whether the ending of the own visit at index i is the last of its row
// of endings: no ending of a higher number follows it at once.
bool LastEnding(const TLayoutContext& c, int i, int count) {
  const int n = EndingOf(c, *VisitAt(c, i));
  for (int j = i + 1; j < count; ++j) {
    const TQSCalcVisit& v = *VisitAt(c, j);
    if (v.Replay != TQSCalcVisit::kOwnVisit) continue;
    const int next = EndingOf(c, v);
    if (next != n) return next < n;
  }
  return true;
}

// A place in the music: a measure and a tick in it.
struct TPlace {
  int Measure = 0, Tick = 0;
};

// Where the music an end repeat at `tick` of the current measure closes
// begins: at the nearest start repeat before it, else right after the
// nearest end repeat, section barline (a double bar, a final bar, or where
// a section begins) or last ending of a row of endings, else at the
// piece's start. The barlines of the endings that lead to this end repeat
// (an end repeat closing a second ending goes back where the first one
// did) are passed over.
TPlace RepeatTarget(TLayoutContext& c, int tick) {
  const int h = c.MeasureIndex;
  const TQSCalcVisit* own = MeasureVisit(c, h);
  int ending = own ? EndingOf(c, *own) : 0;
  int measure = h + 1, after = 0;  // the measure met last, and its ending
  for (int i = c.Piece->VisitCount - 1; i >= 0; --i) {
    const TQSCalcVisit& v = *VisitAt(c, i);
    if (v.Replay != TQSCalcVisit::kOwnVisit || v.Measure >= measure) continue;
    const int m = measure = v.Measure;
    const int e = EndingOf(c, v);
    // Still in the endings before the end repeat: their numbers fall back
    // to the first.
    if (ending > 0) ending = e > 0 && e <= ending ? e : 0;
    // The music after the last ending of a row begins anew.
    if (m < h && ending == 0 && e > 0 && (after == 0 || after < e)) return {m + 1, 0};
    after = e;
    const TQSColumn* column = c.Piece->GetColumn(m);
    if (!column) continue;
    const TQSCalcMeasure* slot = m == h ? c.Slot : SlotOf(c, m);
    const int length = slot ? slot->Length : 1;
    int begins = -1;
    for (const TQSItem* item : column->Items) {
      const int k = item->ItemType;
      if (!IsBarline(k)) continue;
      const int at = item->TimePosition();
      if (m == h && at >= tick) continue;
      const bool opens = k == kind::RepeatOpen || k == kind::CompositionBegin;
      if (!opens && ending > 0) continue;
      begins = std::max(begins, at);
    }
    if (begins < 0) continue;
    return begins >= length ? TPlace{m + 1, 0} : TPlace{m, begins};
  }
  return {};
}

// Appends the visits of a jump back to a place: the measures from there to
// the current one sound again, each as the pass laid it out in its place.
// A repeat (jump false) plays the endings of its time through the music,
// the one after the ending that holds its end repeat (the second, after
// the first), and no other; it plays the current measure through to its
// end. A D.C., a D.S. or a second segno (jump true) takes no repeat again:
// it plays the last ending of each row of endings, and leaves out the
// measures between coda signs (from a "To Coda" to its coda, or from the
// Fine on).
void AppendReplay(TLayoutContext& c, TPlace from, bool jump) {
  from.Measure = std::max(from.Measure, 0);
  const TQSCalcVisit* own = MeasureVisit(c, c.MeasureIndex);
  const int time = own ? std::max(EndingOf(c, *own), 1) + 1 : 2;
  TQSPiece* piece = c.Piece;
  // Only the visits made so far are looked at, not the ones this replay
  // appends; of those, the own visits of the measures, not the copies
  // earlier replays made. Measure m's own visit comes at index m or after.
  const int count = piece->VisitCount;
  int first = from.Measure;
  while (first < count &&
         (VisitAt(c, first)->Replay != TQSCalcVisit::kOwnVisit || VisitAt(c, first)->Measure != from.Measure))
    ++first;
  if (first >= count) return;  // measure from was never visited
  // The measures after a repeat go on in its next time through; those after
  // a jump where no coda sign leaves them out (FinishPlayOrder).
  if (!jump) c.Page->JumpState = static_cast<uint16_t>(time - 1);
  else VisitAt(c, count - 1)->GoesBack = 1;
  for (int i = first; i < count; ++i) {
    TQSCalcVisit* s = VisitAt(c, i);
    if (s->Replay != TQSCalcVisit::kOwnVisit) continue;
    const int ending = EndingOf(c, *s);
    if (jump ? s->CodaFlag || (ending && !LastEnding(c, i, count)) : ending && ending != time) continue;
    const TQSCalcVisit source = *s;
    c.Page->VisitChanges.push_back({piece, c.PieceIndex, i, source.Skip});
    TQSCalcVisit* copy = NewVisit(c, false);
    s = VisitAt(c, i);  // the list may have grown
    copy->Measure = source.Measure;
    copy->StartTick = static_cast<uint16_t>(i == first ? from.Tick : 0);
    copy->EndTick = 0;
    copy->Volta = source.Volta;
    copy->CodaFlag = source.CodaFlag;
    copy->Skip = static_cast<uint8_t>(source.Skip + 2);
    copy->Replay = jump ? TQSCalcVisit::kJumpReplay : TQSCalcVisit::kRepeatReplay;
    ++s->Skip;
    ++piece->VisitCount;
  }
}

// A mark goes to the front of the measure's jump marks; a repeat-open or
// segno listed there already moves, so that it counts once when a D.S.
// searches back for its segno.
void PushFrontJump(TQSCalcMeasure* slot, TQSItem* mark) {
  std::erase(slot->JumpMarks, mark);
  slot->JumpMarks.insert(slot->JumpMarks.begin(), mark);
}

bool InsideMeasure(const TQSMark& mark, int length) {
  const int k = mark.ItemType, tick = mark.Fields.Time;
  if (k == kind::RepeatOpen || k == kind::CompositionBegin) return tick != 0;
  return tick < length;
}

// A coda sign at its measure's end (a Fine or "To Coda" after the last
// note) is left from after the measure: the measure itself sounds on the
// way back, those after it not. (The measure's time signature has set the
// slot's length before a pass asks.)
bool AtMeasureEnd(const TQSItem& mark, const TLayoutContext& c) {
  const TQSColumn* column = c.Column();
  int length = c.Slot->Length;
  if (column && !column->Fields.Meter && (c.MeasureIndex > 0 || !HasUpbeat(c.Piece->Auftakt())))
    for (const TQSItem* item : column->Items)
      if (item->ItemType == kind::Meter) length = MeterLength(static_cast<const TQSMark*>(item)->Fields.Value);
  return mark.TimePosition() >= length;
}

// The jumps back of the measure, once its music is laid out, in the order
// a musician takes them: its end repeats by their places (one inside the
// measure ends the measure's first time through there), then a D.C. or
// D.S. at its end.
void ReplayJumps(TLayoutContext& c, int h) {
  TQSColumn* column = c.Column();
  if (!column) return;
  std::vector<TQSMark*> closes, jumps;
  for (TQSItem* item : column->Items) {
    const int k = item->ItemType;
    if (k != kind::RepeatClose && k != kind::DaCapo && k != kind::DalSegno) continue;
    if (auto* mark = dynamic_cast<TQSMark*>(item)) (k == kind::RepeatClose ? closes : jumps).push_back(mark);
  }
  std::stable_sort(closes.begin(), closes.end(),
                   [](const TQSMark* a, const TQSMark* b) { return a->Fields.Time < b->Fields.Time; });
  for (const TQSMark* close : closes) {
    const bool inside = InsideMeasure(*close, c.Slot->Length);
    AppendReplay(c, RepeatTarget(c, inside ? close->Fields.Time : c.Slot->Length), false);
    if (TQSCalcVisit* v = inside ? MeasureVisit(c, h) : nullptr) v->EndTick = close->Fields.Time;
  }
  for (TQSMark* jump : jumps) {
    const int from = jump->ItemType == kind::DaCapo ? 0 : FindRepeatStart(c, kind::Segno, kind::DalSegno);
    AppendReplay(c, {from, 0}, true);
    PushFrontJump(c.Slot, jump);
  }
}

// ------------------------------------------------------------ column items

// One element of the mark on every staff row of the system, chained, with
// the row's staff current while f fills it in.
template <class F>
void ForEachSystemRow(TLayoutContext& c, TQSMark& mark, F f) {
  TQSStaff* current = c.Staff;
  for (int r = c.System->FirstRow; r <= c.System->LastRow; ++r) {
    TQSCalcStaff* row = c.PageRow(r);
    if (!row) continue;
    c.SetStaff(row->Staff);
    TQSCalcItem* e = c.NewChainedElement(&mark, true, true);
    e->Row = row;
    e->SizePercent = static_cast<uint8_t>(c.StaffSize());
    f(e, row);
  }
  c.SetStaff(current);
}

void LayoutVolta(TLayoutContext& c, TQSMark& mark, int h) {
  TQSCalcItem* e = c.NewChainedElement(&mark, true, true);
  const int span = std::max<int>(1, mark.Fields.Value);
  if (span > 1) c.Page->OpenSpans.push_back(e);
  EnsureMeasureVisit(c, h, mark.Fields.Kind);
  c.Page->VoltaLeft = static_cast<int16_t>(span - 1);
  c.Page->VoltaNumber = mark.Fields.Kind;
  e->Param = static_cast<uint16_t>(span - 1);
  e->Box = VoltaBox(c, mark, c.PageRow(c.System->FirstRow));
}

void LayoutTimeSignature(TLayoutContext& c, TQSMark& mark, int h) {
  TQSCalcMeasure* slot = c.Slot;
  const uint16_t meter = mark.Fields.Value;
  const int width = TimeSignatureWidth(c, meter, mark.Fields.Style), leadIn = SignatureLeadIn(c);
  slot->MeterWidth = static_cast<uint16_t>(std::max<int>(slot->MeterWidth, leadIn + width));
  c.Page->Meter = meter;
  c.Page->MeterStyle = mark.Fields.Style;
  // A measure with a time signature of its own (its measure properties')
  // keeps its length under a signature shown there: that of an imported
  // measure holding a longer part, or one the musician set.
  const TQSColumn* column = c.Column();
  if (!(column && column->Fields.Meter) && (h > 0 || !HasUpbeat(c.Piece->Auftakt()))) {
    slot->Meter = meter;
    slot->Length = static_cast<uint16_t>(std::clamp(MeterLength(meter), 1, 0xFFFF));
    if (slot->Positions.size() < slot->Length) slot->Positions.resize(slot->Length, 0);
  }
  ForEachSystemRow(c, mark, [&](TQSCalcItem* e, const TQSCalcStaff* row) {
    e->Box = c.StaffBox(mark.Fields.OffsetX + leadIn, mark.Fields.OffsetY, width, mark.Fields.OffsetY);
    e->Box.Top += row->Top;
    e->Box.Bottom += row->Bottom;
  });
}

void LayoutTempo(TLayoutContext& c, TQSMark& mark) {
  TQSCalcItem* e = c.NewChainedElement(&mark, true, true);
  const int unit = mark.Fields.Kind;
  c.Fonts.SetMusicFont(128);
  int width = c.Fonts.GlyphWidth(static_cast<uint8_t>(glyphs::NoteheadWhole + unit)) + 8;
  c.Fonts.SetTextFont(64);
  width += c.Fonts.TextWidth("=" + std::to_string(mark.Fields.Value));
  // (A tempo that only plays has its box too, where the view shows it;
  // it takes no room on the page: TakesNoRoom.)
  e->Box = c.ScoreBox(mark.Fields.OffsetX, mark.Fields.OffsetY - 128, width, mark.Fields.OffsetY + 80);
  MoveDown(e->Box, FirstRowTop(c));
  const int tick = mark.Fields.Time;
  AddEvent(c, &mark, tick);
  c.Page->ElapsedMs += (tick - c.LastTempoTick) * c.Page->MsPerTick;
  // A tempo of 0 or a note unit beyond the table leaves the tempo as it is.
  const double t = std::ldexp(1.0, 9 - std::min(unit, 9)) * mark.Fields.Value;
  if (t > 0) c.Page->MsPerTick = 60000.0 / (t / 128) / 128;
  c.LastTempoTick = tick;
}

void LayoutNumbering(TLayoutContext& c, TQSMark& mark) {
  c.Page->MeasureNumbering = &mark;
  if (mark.Fields.Value) c.Page->MeasureNumber = mark.Fields.Value;
  TQSCalcItem* e = c.NewChainedElement(&mark, true, true);
  c.Fonts.SetTextFont(48);
  e->Text = std::to_string(c.Page->MeasureNumber);
  const int width = c.Fonts.TextWidth(e->Text);
  e->Box = c.ScoreBox(mark.Fields.OffsetX, mark.Fields.OffsetY - 128, width, mark.Fields.OffsetY - 48);
  MoveDown(e->Box, FirstRowTop(c));
}

void LayoutRehearsal(TLayoutContext& c, TQSMark& mark) {
  c.Slot->RehearsalMark = &mark;
  c.Page->Rehearsal = &mark;
  c.RehearsalCounter = mark.Fields.Value ? mark.Fields.Value : c.RehearsalCounter + 1;
  TQSCalcItem* e = c.NewChainedElement(&mark, true, true);
  e->Text = RehearsalLabel(mark.Fields.Style, c.RehearsalCounter);
  c.Fonts.SetTextFont(80);
  int width = c.Fonts.TextWidth(e->Text);
  const int border = mark.Frame();
  width += border == TQSMark::kFrameEllipse ? 64 : border != TQSMark::kFrameNone ? 32 : 0;
  e->Box = c.ScoreBox(mark.Fields.OffsetX - width / 2, mark.Fields.OffsetY - 144, width, mark.Fields.OffsetY);
  MoveDown(e->Box, FirstRowTop(c));
}

void LayoutMultiRest(TLayoutContext& c, TQSMark& mark, int h) {
  const int n = std::max<int>(1, mark.Fields.Value);
  c.MultiRestExtra = n - 1;
  EnsureMeasureVisit(c, h, mark.Fields.Kind);
  for (int i = 1; i < n; ++i) {
    TQSCalcVisit* v = NewVisit(c, true);
    v->Measure = h;
    ++c.Piece->VisitCount;
  }
  c.Fonts.SetTextFont(72);
  const int numberWidth = c.Fonts.TextWidth(std::to_string(n));
  const int letter = c.Fonts.TextHeight();
  ForEachSystemRow(c, mark, [&](TQSCalcItem* e, const TQSCalcStaff* row) {
    const int s = c.StaffSpace;
    const int y = c.Scaled(mark.Fields.OffsetY);
    // The rests of old (their style is their count) hang from the lines;
    // the H bar stands on the middle line whatever the count.
    int from = s, to = 2 * s;
    if (n >= 4 && n <= 9) to = 3 * s;
    if (n > 9 || mark.Fields.Style != n) from = s + s / 2, to = 2 * s + s / 2;
    e->Box2 = {0, y + from + row->Top, 0, y + to + row->Top};
    e->Box = c.StaffBox(mark.Fields.OffsetX, mark.Fields.OffsetY, 0, mark.Fields.OffsetY);
    e->Box.Left = numberWidth;
    e->Box.Top = letter;
  });
}

void LayoutJumpSign(TLayoutContext& c, TQSMark& mark) {
  TQSCalcMeasure* slot = c.Slot;
  const int k = mark.ItemType;
  if (k == kind::Segno) {
    const int from = FindMarkBack(c, kind::Segno);
    if (from >= 0) {
      AppendReplay(c, {from, 0}, true);
      PushFrontJump(slot, &mark);
    }
  }
  // A D.C. or D.S. jumps back once the measure has sounded (ReplayJumps).
  // The words the mark is written as (a D.S., a D.C., a Fine, a file's
  // own words), the sign where it prints as one, or both.
  const std::string words = c.Piece->JumpWords(mark);
  const bool sign = words.empty() || mark.PrintsWordsAndSign();
  int width = 0;
  if (!words.empty()) {
    c.Fonts.SetTextFont(64);
    c.Fonts.SetStyle(fontstyle::Italic);
    width = c.Fonts.TextWidth(words);
    if (sign) width += kWordsBeforeSignGap;
  }
  c.Fonts.SetMusicFont(128);
  const uint8_t glyph = k == kind::Segno ? glyphs::Segno : glyphs::Coda;
  if (sign) width += c.Fonts.GlyphWidth(glyph);
  // In imported music, where marks keep clear of each other by their
  // boxes, a segno's or coda's box reaches as far down as the sign's ink
  // (which goes below the cell the sign is drawn from).
  int bottom = 48;
  if (sign && c.Score.MarksClearOfTheMusic) bottom = std::max(bottom, GlyphInk(c.Fonts.Font(), MusicGlyphChar(glyph)).Bottom);
  TQSCalcItem* e = c.NewChainedElement(&mark, true, true);
  e->Text = words;
  e->Box = c.ScoreBox(mark.Fields.OffsetX - width / 2, mark.Fields.OffsetY - 48, width, mark.Fields.OffsetY + bottom);
  MoveDown(e->Box, FirstRowTop(c));
}

void LayoutSectionBarline(TLayoutContext& c, TQSMark& mark) {
  TQSCalcMeasure* slot = c.Slot;
  const int k = mark.ItemType;
  const int tick = mark.Fields.Time;
  if (InsideMeasure(mark, slot->Length)) {
    c.MidMeasureBarline = true;
    return;
  }
  c.EndBarline = k >= kind::RepeatClose && k <= kind::CompositionEnd;
  if (k == kind::RepeatOpen || k == kind::RepeatClose) PushFrontJump(slot, &mark);
  const int barWidth = (k == kind::RepeatOpen || k == kind::RepeatClose) ? 8 : k == kind::SectionEnd ? 4 : 5;
  TQSCalcItem* last = nullptr;
  for (auto [first, lastRow] : PartRowGroups(c)) {
    const TQSCalcStaff* a = c.PageRow(first);
    const TQSCalcStaff* b = c.PageRow(lastRow);
    TQSCalcItem* e = c.NewChainedElement(&mark, true, true);
    e->Row = c.PageRow(first);
    e->Param = static_cast<uint16_t>(b && b->Staff ? b->Staff->Part()->Index : 0);
    e->Box = {0, a ? a->TopLine : 0, barWidth * 8, b ? b->BottomLine : 0};
    last = e;
  }
  uint16_t& width = tick != 0 ? slot->InnerBarWidth : k == kind::CompositionBegin ? slot->BeginBarWidth
                                                                                    : slot->RepeatBarWidth;
  width = static_cast<uint16_t>(std::min(width + barWidth * 8, 0xFFFF));
  if (last && last->Row && last->Row->Staff) {
    const int size = c.StaffSizeOf(last->Row->Staff);
    if (c.Scale != 100 || size != 100) last->Box.Right = c.ScaledBy(last->Box.Right, size);
  }
}

}  // namespace

// ------------------------------------------------------------------ events

namespace {

thread_local uint64_t eventSteps = 0;

const TQSMark* PedalOf(const TQSItem* item) {
  return item && item->ItemType == kind::Pedal ? static_cast<const TQSMark*>(item) : nullptr;
}
bool IsPedalPress(const TQSMark* pedal) { return pedal && pedal->Fields.Kind == 1; }
bool IsPedalRelease(const TQSMark* pedal) { return pedal && pedal->Fields.Kind != 1; }

// The events of one tick, [first, last) of the list, in the order they were
// added, as they sound: a release and a press of the pedal at one tick are
// a pedal change, so a release goes before the first press of its pedal
// added before it, whatever their order in the measure.
void PlacePedalChanges(std::vector<TQSCalcEvent*>& list, size_t first, size_t last) {
  constexpr size_t kNone = SIZE_MAX;
  std::array<size_t, 256> firstPress;
  firstPress.fill(kNone);
  bool moves = false;
  for (size_t i = first; i < last; ++i) {
    const TQSMark* pedal = PedalOf(list[i]->Item);
    if (IsPedalPress(pedal) && firstPress[pedal->LayoutByte] == kNone) firstPress[pedal->LayoutByte] = i;
    moves = moves || (IsPedalRelease(pedal) && firstPress[pedal->LayoutByte] != kNone);
  }
  eventSteps += last - first;
  if (!moves) return;
  std::array<std::vector<TQSCalcEvent*>, 256> before;
  std::vector<TQSCalcEvent*> rest;
  for (size_t i = first; i < last; ++i) {
    const TQSMark* pedal = PedalOf(list[i]->Item);
    if (IsPedalRelease(pedal) && firstPress[pedal->LayoutByte] < i)
      before[pedal->LayoutByte].push_back(list[i]);
    else
      rest.push_back(list[i]);
  }
  size_t at = first;
  for (TQSCalcEvent* ev : rest) {
    const TQSMark* pedal = PedalOf(ev->Item);
    if (IsPedalPress(pedal) && list[firstPress[pedal->LayoutByte]] == ev)
      for (TQSCalcEvent* release : before[pedal->LayoutByte]) list[at++] = release;
    list[at++] = ev;
  }
  eventSteps += last - first;
}

}  // namespace

uint64_t EventListSteps() { return eventSteps; }

TQSCalcEvent* AddEvent(TLayoutContext& c, TQSItem* item, int tick) {
  TQSCalcMeasure* target = c.Slot;
  int m = target->MeasureIndex;
  while (tick < 0 && m > 0) {
    TQSCalcMeasure* prev = SlotOf(c, --m);
    if (!prev) break;
    tick += prev->Length;
    target = prev;
  }
  tick = std::clamp(tick, 0, 0xFFFF);
  auto& list = target->Events;
  TQSCalcEvent* ev = nullptr;
  bool out = false;  // out of order
  if (target != c.Slot) {
    // An earlier measure may be one that a pass from a later page keeps:
    // the item's event from the pass before is taken again, as if new.
    ++eventSteps;
    auto [at, added] = target->LaterEvents.try_emplace(item, nullptr);
    if (!added) {
      ev = at->second;
      out = true;
    } else {
      at->second = ev = target->EventRecords.Need(target->EventRecordsUsed++);
      list.push_back(ev);
    }
    c.ForeignEvents.emplace_back(target, ev);
  } else {
    ev = target->EventRecords.Need(target->EventRecordsUsed++);
    list.push_back(ev);
  }
  ++eventSteps;
  *ev = TQSCalcEvent{};
  ev->Item = item;
  ev->Tick = static_cast<uint16_t>(tick);
  ev->Order = target->EventsAdded++;
  // Events come mostly in the order of their ticks; the others are put in
  // order once, when the measure is done (OrderEvents).
  out = out || (list.size() > 1 && list[list.size() - 2]->Tick > tick) || IsPedalRelease(PedalOf(item));
  if (out && !target->EventsUnordered) {
    target->EventsUnordered = 1;
    c.UnorderedSlots.push_back(target);
  }
  target->EventCount = static_cast<int32_t>(list.size());
  return ev;
}

void OrderEvents(TQSCalcMeasure& slot) {
  if (!slot.EventsUnordered) return;
  slot.EventsUnordered = 0;
  auto& list = slot.Events;
  std::sort(list.begin(), list.end(), [](const TQSCalcEvent* a, const TQSCalcEvent* b) {
    ++eventSteps;
    return a->Tick != b->Tick ? a->Tick < b->Tick : a->Order < b->Order;
  });
  for (size_t first = 0, last = 0; first < list.size(); first = last) {
    bool release = false;
    for (last = first; last < list.size() && list[last]->Tick == list[first]->Tick; ++last)
      release = release || IsPedalRelease(PedalOf(list[last]->Item));
    if (release) PlacePedalChanges(list, first, last);
  }
  eventSteps += list.size();
}

void TakeBackForeignEvents(TLayoutContext& c) {
  std::unordered_map<TQSCalcMeasure*, std::unordered_set<const TQSCalcEvent*>> gone;
  for (auto& [slot, event] : c.ForeignEvents) gone[slot].insert(event);
  c.ForeignEvents.clear();
  for (auto& [slot, events] : gone) {
    eventSteps += slot->Events.size();
    std::erase_if(slot->Events, [&events](const TQSCalcEvent* e) { return events.contains(e); });
    std::erase_if(slot->LaterEvents, [&events](const auto& entry) { return events.contains(entry.second); });
    slot->EventCount = static_cast<int32_t>(slot->Events.size());
  }
}

void OrderAddedEvents(TLayoutContext& c) {
  for (TQSCalcMeasure* slot : c.UnorderedSlots) OrderEvents(*slot);
  c.UnorderedSlots.clear();
}

void AddDynamic(TLayoutContext& c, TQSItem* item, int startTick, int endTick) {
  TQSCalcMeasure* slot = c.Slot;
  const auto at = static_cast<size_t>(slot->DynamicCount);
  if (at >= slot->Dynamics.size()) slot->Dynamics.resize(at + 1);
  TQSCalcDynamic& d = slot->Dynamics[at];
  d = TQSCalcDynamic{};
  d.Item = item;
  d.PartIndex = static_cast<int16_t>(c.PartIndex);
  d.StartTick = static_cast<uint16_t>(std::clamp(startTick, 0, 0xFFFF));
  d.EndTick = static_cast<uint16_t>(std::clamp(endTick, 0, 0xFFFF));
  ++slot->DynamicCount;
}

void CopyStaffEvents(TLayoutContext& c, TQSCalcMeasure* source, int count, int staffVoice, int shift, int endTick,
                     int startTick) {
  if (!source) return;
  OrderEvents(*source);
  count = std::min<int>(count, static_cast<int>(source->Events.size()));
  const std::vector<TQSCalcEvent*> events(source->Events.begin(), source->Events.begin() + count);
  for (const TQSCalcEvent* ev : events) {
    const auto* note = ev->Item && ev->Item->ItemType == kind::Note ? static_cast<const TQSItem*>(ev->Item) : nullptr;
    if (!note || note->StaffVoice() != staffVoice || ev->Tick < startTick) continue;
    const auto* n = dynamic_cast<const TQSNote*>(note);
    if (n && ev->Tick + n->Fields.Length <= endTick) AddEvent(c, ev->Item, ev->Tick + shift - startTick);
  }
}

void CopyMeasureEvents(TLayoutContext& c, int visitIndex, int staffVoice) {
  const TQSCalcVisit* v = VisitAt(c, visitIndex);
  TQSCalcMeasure* source = v ? SlotOf(c, v->Measure) : nullptr;
  if (!source) return;
  OrderEvents(*source);
  const std::vector<TQSCalcEvent*> events = source->Events;
  for (const TQSCalcEvent* ev : events)
    if (ev->Item && (ev->Item->ItemType != kind::Note || ev->Item->StaffVoice() == staffVoice))
      AddEvent(c, ev->Item, ev->Tick);
}

// -------------------------------------------------------------- play order

TQSCalcVisit* NewVisit(TLayoutContext& c, bool clearAll) {
  TQSPiece* piece = c.Piece;
  const auto index = static_cast<size_t>(std::max(piece->VisitCount, 0));
  while (piece->Visits.size() <= index) piece->Visits.push_back(std::make_unique<TQSCalcVisit>());
  TQSCalcVisit* v = piece->Visits[index].get();
  *v = TQSCalcVisit{};
  if (!clearAll) {
    v->Volta = c.Page->VoltaLeft >= 0 ? c.Page->VoltaNumber : 0;
    v->CodaFlag = c.Page->CodaFlag;
    v->JumpState = c.Page->JumpState;
  }
  return v;
}

void AppendMeasureVisit(TLayoutContext& c, int h) {
  TQSCalcVisit* v = NewVisit(c, false);
  v->Measure = h;
  ++c.Piece->VisitCount;
}

void FinishMeasureVisits(TLayoutContext& c, int h) {
  if (!c.VisitMade) AppendMeasureVisit(c, h);
  if (const TQSColumn* column = c.Column())
    for (const TQSItem* item : column->Items)
      if (item->ItemType == kind::Coda && AtMeasureEnd(*item, c)) c.Page->CodaFlag ^= 1;
}

double TimeVisits(TLayoutContext& c) {
  TQSPiece* piece = c.Piece;
  double a = -1;
  for (int i = 0; i < piece->VisitCount; ++i) {
    TQSCalcVisit& v = *piece->Visits[static_cast<size_t>(i)];
    const TQSCalcMeasure* slot = SlotOf(c, v.Measure);
    if (!slot) continue;
    if (a < 0) a = slot->StartMs;
    v.StartMs = a;
    if (slot->EndMs != 0) a += slot->EndMs - slot->StartMs;
  }
  return a;
}

namespace {

// Puts back the visits a page's jumps changed after the first `keep`
// changes, last changed first.
void TakeBackChanges(const TQSScore& score, TQSCalcPage& page, size_t keep) {
  auto& changes = page.VisitChanges;
  while (changes.size() > keep) {
    const TQSCalcVisitChange change = changes.back();
    changes.pop_back();
    // A piece deleted or moved since holds none of these visits.
    TQSPiece* piece = score.GetPiece(change.PieceIndex);
    if (piece != change.Piece || change.Index < 0 || change.Index >= static_cast<int>(piece->Visits.size())) continue;
    TQSCalcVisit& v = *piece->Visits[static_cast<size_t>(change.Index)];
    v.Skip = change.Skip;
  }
}

}  // namespace

TPlayOrderState TakePlayOrderState(TLayoutContext& c) {
  const TQSCalcPage& page = *c.Page;
  return {page.VisitChanges.size(), c.Piece->VisitCount, page.JumpState, page.CodaFlag, page.ElapsedMs,
          page.MsPerTick};
}

void BeginPlayOrder(TQSPiece& piece) {
  piece.VisitCount = 0;
  piece.PassVisits.clear();
}

void TakeBackLaterReplays(TLayoutContext& c) {
  // The piece laid out again from within goes on from its visits as the
  // pass before made them, not as its end left them.
  if (c.Piece && c.PageIndex > 0 && c.PageIndex == c.RoundFirstPage) {
    TQSPiece& piece = *c.Piece;
    for (size_t i = 0; i < piece.PassVisits.size(); ++i) {
      if (piece.Visits.size() <= i) piece.Visits.push_back(std::make_unique<TQSCalcVisit>());
      *piece.Visits[i] = piece.PassVisits[i];
    }
    piece.PassVisits.clear();
  }
  TQSRecordPool<TQSCalcPage>& pages = c.Score.LayoutPages;
  for (size_t i = pages.Capacity(); i-- > static_cast<size_t>(std::max(c.PageIndex, 0));)
    if (TQSCalcPage* page = pages.At(i)) {
      if (c.PageIndex == 0) page->VisitChanges.clear();
      else TakeBackChanges(c.Score, *page, 0);
    }
}

void RestorePlayOrderState(TLayoutContext& c, const TPlayOrderState& state) {
  TQSCalcPage& page = *c.Page;
  TakeBackChanges(c.Score, page, state.VisitChanges);
  c.Piece->VisitCount = state.VisitCount;
  page.JumpState = state.JumpState;
  page.CodaFlag = state.CodaFlag;
  page.ElapsedMs = state.ElapsedMs;
  page.MsPerTick = state.MsPerTick;
}

void FinishPlayOrder(TLayoutContext& c) {
  TQSPiece* piece = c.Piece;
  if (!piece || c.Page->IsEmpty) return;
  auto& visits = piece->Visits;
  piece->PassVisits.clear();
  for (int i = 0; i < piece->VisitCount; ++i) piece->PassVisits.push_back(*visits[static_cast<size_t>(i)]);
  // Once a D.C. or D.S. has gone back, the music goes on only where no coda
  // sign leaves it out: it ends at its Fine, and goes from its "To Coda"
  // to the coda, even where these stand after the jump.
  int kept = 0;
  bool jumped = false;
  for (int i = 0; i < piece->VisitCount; ++i) {
    const TQSCalcVisit& v = *visits[static_cast<size_t>(i)];
    const bool heard = !jumped || v.Replay == TQSCalcVisit::kJumpReplay || !v.CodaFlag;
    jumped = jumped || v.GoesBack;
    // The record left out moves behind the current ones for later reuse.
    if (heard) std::swap(visits[static_cast<size_t>(kept++)], visits[static_cast<size_t>(i)]);
  }
  piece->VisitCount = kept;
  bool sounding = false;
  for (int i = piece->VisitCount - 1; i >= 0; --i) {
    const TQSCalcVisit& v = *visits[static_cast<size_t>(i)];
    bool drop = v.Measure < 0;
    if (!drop && !sounding) {
      const TQSCalcMeasure* slot = SlotOf(c, v.Measure);
      if (slot && slot->EventCount > 0)
        sounding = true;
      else
        drop = true;
    }
    // An ending is played in its place the time through its number says
    // (a second one after its first ending's end repeat).
    if (!drop && v.Replay == TQSCalcVisit::kOwnVisit && EndingOf(c, v) && v.Volta != v.JumpState + 1) drop = true;
    if (drop) {
      // The record moves behind the current ones for later reuse.
      std::rotate(visits.begin() + i, visits.begin() + i + 1, visits.begin() + piece->VisitCount);
      --piece->VisitCount;
    }
  }
  const double a = TimeVisits(c);
  if (a >= 0) {
    c.Score.TotalMs = a;
    c.Page->ElapsedMs = a;
  }
}

// ---------------------------------------------------- steps of the measure

namespace {

// The number of the ending the measure about to be laid out belongs to:
// that of a volta it begins, or of the one it continues; 0 outside the
// endings.
int EndingAhead(const TLayoutContext& c, const TQSColumn* column) {
  if (column)
    for (const TQSItem* item : column->Items)
      if (item->ItemType == kind::Volta)
        if (const auto* mark = dynamic_cast<const TQSMark*>(item)) return mark->Fields.Kind;
  return c.Page->VoltaLeft >= 0 ? c.Page->VoltaNumber : 0;
}

}  // namespace

void LayoutColumnItems(TLayoutContext& c, int h) {
  ++c.Page->MeasureNumber;
  c.MidMeasureBarline = false;
  TQSColumn* column = c.Column();
  // A measure in no ending or in a first one is reached on the first time
  // through its music; a later ending on the time its number says.
  if (EndingAhead(c, column) <= 1) c.Page->JumpState = 0;
  if (!column) return;
  c.Page->PieceEnded = 0;
  TQSCalcMeasure* slot = c.Slot;
  for (TQSItem* item : column->Items) {
    const int k = item->ItemType;
    if (k == kind::Segno || k == kind::Coda || k == kind::RepeatOpen) slot->JumpMarks.push_back(item);
    if (k == kind::Coda && !AtMeasureEnd(*item, c)) c.Page->CodaFlag ^= 1;
  }
  // The visit a volta makes for the measure takes in the coda signs at its
  // start, wherever the column lists them.
  for (TQSItem* item : column->Items)
    if (item->ItemType == kind::Volta)
      if (auto* mark = dynamic_cast<TQSMark*>(item)) LayoutVolta(c, *mark, h);
  for (TQSItem* item : column->Items) {
    const int k = item->ItemType;
    if (k == kind::MidiEvent) {
      if (auto* ev = dynamic_cast<TQSMIDIEvent*>(item)) AddEvent(c, ev, ev->Fields.Time);
      continue;
    }
    auto* mark = dynamic_cast<TQSMark*>(item);
    if (!mark) continue;
    switch (k) {
      case kind::Meter: LayoutTimeSignature(c, *mark, h); break;
      case kind::Tempo: LayoutTempo(c, *mark); break;
      case kind::MeasureNumbering: LayoutNumbering(c, *mark); break;
      case kind::Rehearsal: LayoutRehearsal(c, *mark); break;
      case kind::MultiRest: LayoutMultiRest(c, *mark, h); break;
      case kind::Segno:
      case kind::Coda:
      case kind::DaCapo:
      case kind::DalSegno: LayoutJumpSign(c, *mark); break;
      default:
        if (IsBarline(k)) LayoutSectionBarline(c, *mark);
        break;
    }
  }
}

void LayoutBarlines(TLayoutContext& c, int h) {
  TQSCalcMeasure* slot = c.Slot;
  TQSColumn* column = c.Column();
  if (c.MidMeasureBarline && column) {
    const TQSCalcStaff* first = c.PageRow(c.System->FirstRow);
    const TQSCalcStaff* last = c.PageRow(c.System->LastRow);
    for (TQSItem* item : column->Items) {
      auto* mark = dynamic_cast<TQSMark*>(item);
      if (!mark || !IsBarline(item->ItemType) || !InsideMeasure(*mark, slot->Length)) continue;
      const int k = item->ItemType;
      const int tick = std::clamp<int>(mark->Fields.Time, 0, slot->Length - 1);
      TQSCalcItem* e = c.NewChainedElement(mark, true, true);
      e->Box.Top = first ? first->Top : 0;
      e->Box.Bottom = last ? last->Bottom : 0;
      const int barWidth = (k == kind::RepeatOpen || k == kind::RepeatClose) ? 12 : k == kind::SectionEnd ? 4 : 5;
      e->Box.Right = barWidth * 8;
      uint16_t& entry = slot->Positions[static_cast<size_t>(tick)];
      const int room = std::min(LeftRoom(entry) + barWidth, 255);
      entry = static_cast<uint16_t>((room << 8) | RightRoom(entry));
      e->Box.Left = -room * 8;
      slot->ContentWidth = static_cast<uint16_t>(std::min(slot->ContentWidth + barWidth * 8, 0xFFFF));
    }
  }
  ReplayJumps(c, h);
  const TQSScore& score = c.Score;
  int a = slot->BeginBarWidth + slot->ClefWidth + slot->KeyWidth + slot->MeterWidth + slot->RepeatBarWidth +
          slot->InnerBarWidth + slot->ContentWidth;
  if (!c.FixedMeasureCount()) {
    if (a < 8 * score.Spacing2 && slot->ContentWidth <= 8 * score.Spacing3) a = 8 * score.Spacing2;
    if (slot->ContentWidth <= 8 * score.Spacing3) a += 8 * score.Spacing4;
  }
  slot->Width = static_cast<uint16_t>(std::clamp(std::max<int>(slot->Width, a), 0, 0xFFFF));
}

void LayoutMeasureNumber(TLayoutContext& c) {
  TQSColumn* column = c.Column();
  const bool own = column && std::any_of(column->Items.begin(), column->Items.end(),
                                         [](const TQSItem* i) { return i->ItemType == kind::MeasureNumbering; });
  const auto* numbering = dynamic_cast<TQSMark*>(c.Page->MeasureNumbering);
  // The empty measures that fill the page after the piece's end are room to
  // write in, not measures of the piece: they get no number.
  if (!own && numbering && !c.Page->PieceEnded) {
    const int number = c.Page->MeasureNumber;
    bool applies;
    switch (numbering->Fields.Style & TQSMark::kNumberingWhichMask) {
      case 0: applies = true; break;
      case 1: applies = c.SystemMeasures == 0; break;
      case 2: applies = c.SystemMeasures == 0 && c.SystemIndex == 0; break;
      case 3: applies = number > 1 && number % 10 == 0; break;
      default: applies = false; break;
    }
    if (applies) {
      auto* mark = const_cast<TQSMark*>(numbering);
      TQSCalcItem* e = c.NewChainedElement(mark, false, false);
      c.Fonts.SetTextFont(48);
      e->Text = std::to_string(number);
      const int width = c.Fonts.TextWidth(e->Text);
      e->Box = c.StaffBox(mark->Fields.OffsetX, mark->Fields.OffsetY - 128, width, mark->Fields.OffsetY - 48);
      MoveDown(e->Box, FirstRowTop(c));
    }
  }
  c.Slot->Number = c.Page->MeasureNumber;
}

}  // namespace qs
