#include "layout/keptpages.h"

#include <algorithm>

#include "layout/context.h"
#include "layout/steps.h"
#include "score/item.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

namespace {

// The measures after the last edited one that are laid out again whatever
// page ends first: a note tied into one, a grace note sounding before its
// bar line and a repeat sign copying the measures before it reach back
// into the measures before theirs.
constexpr int kMeasuresAfterTheEdit = 4;

TQSCalcMeasure* SlotOfMeasure(const TQSPiece& piece, int measure) {
  if (measure < 0 || measure >= static_cast<int>(piece.Slots.size())) return nullptr;
  return ClassCast<TQSCalcMeasure>(piece.Slots[static_cast<size_t>(measure)]);
}

TKeptPages::TPageEnd EndOf(const TQSCalcPage& p, const TQSCalcMeasure& last) {
  TKeptPages::TPageEnd e;
  e.NextMeasure = p.NextMeasure;
  e.VisitCount = p.VisitCount;
  e.RowsBefore = p.RowsBefore;
  e.SystemsBefore = p.SystemsBefore;
  e.MeasuresDone = p.MeasuresDone;
  e.UsedMeasures = p.UsedMeasures;
  e.Meter = p.Meter;
  e.MeterStyle = p.MeterStyle;
  e.MeasureNumber = p.MeasureNumber;
  e.RehearsalNumber = p.RehearsalNumber;
  e.EmptyPagesPending = p.EmptyPagesPending;
  e.JumpState = p.JumpState;
  e.VoltaLeft = p.VoltaLeft;
  e.VoltaNumber = p.VoltaNumber;
  e.CodaFlag = p.CodaFlag;
  e.TotalMs = p.TotalMs;
  e.MsPerTick = p.MsPerTick;
  e.ElapsedMs = p.ElapsedMs;
  e.MeasureNumbering = p.MeasureNumbering;
  e.Rehearsal = p.Rehearsal;
  for (const TQSCalcPagePart& part : p.Parts) {
    TKeptPages::TPartEnd& pe = e.Parts.emplace_back();
    pe.Accolades = part.Accolades;
    pe.KeySignature = part.KeySignature;
    for (const TQSCalcPageStaff& staff : part.Staves) pe.Clefs.push_back(staff.Clef);
  }
  e.KeyByPart = last.KeyByPart;
  e.ClefByRow = last.ClefByRow;
  e.SlotClefs = last.Clefs;
  for (const TQSCalcItem* span : p.OpenSpans) {
    TKeptPages::TCarriedSpan& cs = e.Spans.emplace_back();
    cs.Item = span->Item;
    cs.State = span->State;
    cs.SizePercent = span->SizePercent;
    cs.Param = span->Param;
    cs.Param2 = span->Param2;
    const TQSLiga::TFields& f = static_cast<const TQSLiga*>(span->Item)->Fields;
    cs.Curve[0] = f.CurveStartDX;
    cs.Curve[1] = f.CurveStartDY;
    cs.Curve[2] = f.CurveEndDX;
    cs.Curve[3] = f.CurveEndDY;
  }
  for (const TQSCalcEvent* ev : last.SpanningItems) e.TiedOn.push_back({ev->Item, ev->Tick, ev->Duration, ev->Tremolo});
  return e;
}

// The spans drawn on over a page turn that the next page only reads:
// ties and slurs, each of whose parts on the next page copies what the
// page's last part ended with.
bool CarriesOnlyTies(const TQSScore& score, const TQSCalcPage& p) {
  return std::all_of(p.OpenSpans.begin(), p.OpenSpans.end(), [&score](const TQSCalcItem* span) {
    return span->Item && !score.WentSinceLayout(span->Item) && span->Item->ItemType == kind::Liga;
  });
}

// A page whose end the next page may start from without the edit: one
// piece throughout that goes on after it, nothing but ties and slurs
// drawn across the page turn, and enough measures after the edit.
bool PageEndsApart(const TQSScore& score, const TQSCalcPage& p, int piece, int lastEdited) {
  return !p.IsEmpty && !p.PieceEnded && p.PieceChanges == 0 && p.FirstPiece == piece &&
         p.NextMeasure > lastEdited + kMeasuresAfterTheEdit && CarriesOnlyTies(score, p);
}

// The measure (column) index of the item an event sounds, -1 when it has
// none.
int MeasureOfItem(const TQSScore& score, const TQSItem* item) {
  if (!item || score.WentSinceLayout(item)) return -1;
  if (const TQSMeasure* m = item->GetMeasure()) return m->Index;
  if (const auto* column = dynamic_cast<const TQSColumn*>(item->Owner())) return column->Index;
  return -1;
}

// Whether a measure of a later page put events into the slot (a grace
// note before its bar line): the page laid out again would lose them.
bool HoldsLaterEvents(const TQSScore& score, const TQSCalcMeasure& slot, int nextMeasure) {
  for (int i = 0; i < slot.EventCount && i < static_cast<int>(slot.Events.size()); ++i) {
    const int m = MeasureOfItem(score, slot.Events[static_cast<size_t>(i)]->Item);
    if (m < 0 || m >= nextMeasure) return true;
  }
  return false;
}

// The notes of a measure, grace notes included, with the element that
// draws each one's head.
void NoteHeads(const TQSItemList& items, std::vector<std::pair<TQSNote*, TQSCalcItem*>>& out) {
  for (TQSItem* item : items) {
    if (item->ItemType == kind::Note) {
      auto* note = static_cast<TQSNote*>(item);
      out.emplace_back(note, note->HeadElement);
    } else if (item->ItemType == kind::Vorschlag) {
      NoteHeads(static_cast<TQSItemHolder*>(item)->Items, out);
    }
  }
}

// Where the marks keep clear of the music, a page that a page of few
// systems follows, up to a page break of the piece's own or the music's
// end, may be set closer to take them (see SqueezePageBefore): the page
// before the kept ones must be laid out as a whole pass would, closer or
// not, which only the page after it decides. A page that ended at a break
// of its own, or one that a page filled to its end follows, is never set
// closer.
bool MayBeSetCloser(const TLayoutContext& c, const TQSCalcPage& next) {
  if (!c.Score.MarksClearOfTheMusic || !c.PagePlans || !c.Piece) return false;
  const auto plan = c.PagePlans->find(c.PageIndex);
  if (plan == c.PagePlans->end() || !plan->second.Overflowed) return false;
  return next.PieceEnded || c.Piece->EndsPage(next.NextMeasure - 1);
}

bool SameStep(const TQSCalcVisit& a, const TQSCalcVisit& b) {
  return a.Measure == b.Measure && a.StartTick == b.StartTick && a.EndTick == b.EndTick &&
         a.JumpState == b.JumpState && a.Volta == b.Volta && a.CodaFlag == b.CodaFlag && a.Skip == b.Skip &&
         a.Replay == b.Replay && a.GoesBack == b.GoesBack;
}

// A play order that goes through the measures once, in order, with nothing
// left out of it on the way: the visits after a page follow from the page
// alone.
bool StraightPlayOrder(const TQSPiece& piece) {
  if (piece.VisitCount > static_cast<int>(piece.Visits.size())) return false;
  for (int i = 0; i < piece.VisitCount; ++i) {
    const TQSCalcVisit& v = *piece.Visits[static_cast<size_t>(i)];
    if (v.Measure != i || v.Volta != 0) return false;
  }
  return true;
}

}  // namespace

TKeptPages::TKeptPages(TQSScore& score, int fromPage, bool partView) : score_(score), fromPage_(fromPage) {
  const TQSScore::TEditedMeasures edit = score.EditedMeasures;
  TQSPiece* piece = score.GetPiece(edit.Piece);
  pages_ = score.LaidOutPages;
  if (!piece || partView || fromPage >= pages_ - 1) return;
  if (!StraightPlayOrder(*piece)) return;
  piece_ = edit.Piece;
  lastEdited_ = edit.LastMeasure;
  bool any = false;
  for (int i = fromPage; i < pages_ - 1; ++i) {
    auto& [keep, end] = ends_.emplace_back(false, TPageEnd{});
    const TQSCalcPage* p = score.LayoutPages.At(i);
    if (!p || !PageEndsApart(score, *p, piece_, lastEdited_)) continue;
    const TQSCalcMeasure* last = SlotOfMeasure(*piece, p->NextMeasure - 1);
    if (!last || HoldsLaterEvents(score, *last, p->NextMeasure) || p->VisitCount >= piece->VisitCount) continue;
    keep = any = true;
    end = EndOf(*p, *last);
    // The first measure of the next page was tried at the end of this one.
    for (TQSPart* part : piece->PartList())
      if (TQSMeasure* m = part->GetMeasure(p->NextMeasure)) NoteHeads(m->Items, heads_[p->NextMeasure]);
  }
  if (!any) return;
  for (int i = 0; i < piece->VisitCount; ++i) visits_.push_back(*piece->Visits[static_cast<size_t>(i)]);
  visitCount_ = piece->VisitCount;
  slots_ = piece->Slots;
  firstRow_ = piece->FirstRow;
  lastLaidOut_ = piece->LastLaidOutMeasure;
  measureCounter_ = score.MeasureCounter;
  usedMeasures_ = score.UsedMeasures;
  totalMs_ = score.TotalMs;
  active_ = true;
}

void TKeptPages::NoteLink(TQSItem* item, TQSCalcItem* head) {
  if (active_ && head) links_.emplace_back(item, head);
}

bool TKeptPages::StaysAfter(const TLayoutContext& c) const {
  const int index = c.PageIndex - fromPage_;
  if (index < 0 || index >= static_cast<int>(ends_.size()) || !ends_[static_cast<size_t>(index)].first) return false;
  const TQSCalcPage& p = *c.Page;
  if (c.Stop || c.PieceIndex != piece_ || !c.Piece || !PageEndsApart(c.Score, p, piece_, lastEdited_)) return false;
  const TQSCalcMeasure* last = SlotOfMeasure(*c.Piece, p.NextMeasure - 1);
  // Ties over the page turn are compared as the next page reads them.
  if (!last) return false;
  // The next page is kept only as the pass before left it: a round that
  // went on to it and started again from an earlier page (to set that one
  // closer) has laid it out anew.
  const TQSCalcPage* next = c.Score.LayoutPages.At(c.PageIndex + 1);
  if (!next || furthest_ > c.PageIndex || MayBeSetCloser(c, *next)) return false;
  if (c.Piece->FirstRow != firstRow_ || EndOf(p, *last) != ends_[static_cast<size_t>(index)].second) return false;
  // The visits so far are those before the pass, one per measure.
  const int visits = c.Piece->VisitCount;
  if (visits != p.NextMeasure || visits > static_cast<int>(c.Piece->Visits.size())) return false;
  for (int i = 0; i < visits; ++i)
    if (!SameStep(*c.Piece->Visits[static_cast<size_t>(i)], visits_[static_cast<size_t>(i)])) return false;
  return true;
}

bool TKeptPages::KeepAfter(TLayoutContext& c) {
  if (!active_ || !StaysAfter(c)) return false;
  Keep(c);
  return true;
}

void TKeptPages::Keep(TLayoutContext& c) {
  const int last = c.PageIndex;
  keptAfter_ = last;
  auto kept = [&](const TQSCalcItem* e) {
    const TQSCalcPage* page = e ? e->PageOf() : nullptr;
    return page && page->PageIndex > last && page->PageIndex < pages_;
  };
  // An item drawn on the kept pages leads to its elements there, and from
  // the earliest of them on to those the pass made before.
  for (auto& [item, head] : links_) {
    if (!kept(head)) continue;
    TQSCalcItem* e = head;
    for (int steps = 0; kept(e->Next) && steps < kMaxElementChain; ++steps) e = e->Next;
    e->Next = item->LayoutLink;
    item->LayoutLink = head;
  }
  // The measure tried at the end of the page and moved on is the kept
  // page's again.
  TQSPiece& piece = *c.Piece;
  const size_t next = c.Page->NextMeasure;
  for (size_t m = next; m < slots_.size() && m < piece.Slots.size(); ++m) piece.Slots[m] = slots_[m];
  for (auto& [note, head] : heads_[static_cast<int>(next)]) note->HeadElement = head;
  piece.VisitCount = visitCount_;
  // The play order kept goes straight through: a later pass goes on from
  // it as it stands.
  piece.PassVisits.clear();
  TimeVisits(c);
  piece.LastLaidOutMeasure = lastLaidOut_;
  score_.MeasureCounter = measureCounter_;
  score_.UsedMeasures = usedMeasures_;
  score_.TotalMs = totalMs_;
  score_.LaidOutPages = pages_;
}

}  // namespace qs
