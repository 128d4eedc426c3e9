// The selection of a view: layout elements kept per piece and measure,
// page-object elements, hit tests at a point and in a rectangle, grab
// handles, selecting a whole scope, and the predicates the menus ask.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "base/exceptions.h"
#include "base/mathutil.h"
#include "score/calcrecords.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/units.h"
#include "view/grabhandles.h"
#include "view/window.h"

namespace qs {

namespace {

// The piece whose selection record takes the element; nullptr for a page
// element (a page object owned by the score or a part).
TQSPiece* ElementPiece(const TQSCalcItem& e) {
  // This test must come before the Item test: a part's barline may have no item, and it takes its
  // piece from its staff's part.
  if (e.ElementType == element::PartBarline)
    return e.Staff && e.Staff->Part() ? e.Staff->Part()->Piece() : nullptr;
  if (!e.Item) return nullptr;
  // An item in a measure belongs to that measure's part's piece. A measure without a part gives
  // nullptr, so the element goes to the page list.
  if (const TQSMeasure* m = e.Item->GetMeasure()) return m->Part() ? m->Part()->Piece() : nullptr;
  // An item owned by a column takes the column's piece. Any other owner makes the element a page
  // element.
  if (const auto* column = dynamic_cast<const TQSColumn*>(e.Item->Owner())) return column->Piece();
  return nullptr;
}

// Gives -1 for an element without an item, so callers can compare kinds without checking Item
// first.
int KindOf(const TQSCalcItem& e) { return e.Item ? e.Item->ItemType : -1; }

// A clef or key drawn again at a system start: the element stands in a
// later measure than its item. A band over that measure does not take it,
// for taking it would take the item of the earlier measure with all its
// elements (copied, moved or deleted with the band's contents).
bool RepeatsAnEarlierItem(const TQSCalcItem& e) {
  // KindOf already guards a null Item, so e.Item is non-null once the clef or key test has passed.
  const int k = KindOf(e);
  if (k != kind::Clef && k != kind::Key) return false;
  const TQSMeasure* m = e.Item->GetMeasure();
  // Owner is the slot the element was drawn in. A clef of measure 3 drawn again where a system
  // starts at measure 8 has Owner->MeasureIndex 8 and m->Index 3, so this gives true.
  return m && e.Owner && e.Owner->MeasureIndex != m->Index;
}

// Calls f(element) for every element in use of the page's measure slots,
// system by system and slot by slot, each slot's elements from the last to
// the first when reversed; f returns false to stop.
template <class F>
bool ForSlotElements(const TQSCalcPage& page, bool reversed, F&& f) {
  // Systems and slots at null positions are skipped. Only the first SystemCount systems and
  // MeasureCount slots are visited.
  for (int s = 0; s < page.SystemCount; ++s) {
    const TQSCalcSystem* system = page.Systems.At(s);
    if (!system) continue;
    for (int k = 0; k < system->MeasureCount; ++k) {
      const TQSCalcMeasure* slot = system->Measures.At(k);
      if (!slot) continue;
      for (int n = 0; n < slot->ItemCount; ++n) {
        // With ItemCount 4, reversed visits indexes 3, 2, 1, 0, so the hit tests try a slot's
        // later elements first.
        TQSCalcItem* e = slot->Items.At(reversed ? slot->ItemCount - 1 - n : n);
        // Returning false from f stops every loop at once. The callers here ignore the result.
        if (e && !f(*e)) return false;
      }
    }
  }
  return true;
}

// The intervals are closed on both axes: rectangles that share only an edge or a corner count as
// touching, for example a.Right == b.Left.
bool Touches(const TRect& a, const TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Handle rectangles include their left and top edge only.
bool InHandle(TPoint p, int left, int top, int right, int bottom) {
  // A handle spanning 10 to 16 takes x from 10 to 15 but not 16, so handles that meet at an edge
  // never both claim it.
  return p.X >= left && p.X < right && p.Y >= top && p.Y < bottom;
}

}  // namespace

// A negative index is treated as 0, and the list vector grows to hold the index: index 5 on an
// empty record makes 6 lists. The returned reference points into sel.Measures, so any later call
// that grows that vector makes it invalid.
TQSSelList& TQSWindow::MeasureList(TQSSelPiece& sel, int index) {
  if (index < 0) index = 0;
  if (static_cast<int>(sel.Measures.size()) <= index) sel.Measures.resize(static_cast<size_t>(index) + 1);
  return sel.Measures[static_cast<size_t>(index)];
}

void TQSWindow::InvalidateElement(const TQSCalcItem& e) { InvalidateClient(geometry_.ElementRepaintBox(e), true); }

// ------------------------------------------------------------- adding

bool TQSWindow::AddOne(TQSSelList& list, TQSCalcItem* e) {
  // An element already in the list is neither added nor repainted again, but the selection flag is
  // still set.
  if (std::find(list.begin(), list.end(), e) == list.end()) {
    list.push_back(e);
    InvalidateElement(*e);
  }
  SetHasSelection(true);
  // This always gives true, so a single add in AddElement reports success even for a duplicate.
  return true;
}

bool TQSWindow::AddElement(TQSCalcItem* e) {
  if (!Score || !e) return false;
  // An element without an item is accepted only when it is a part's barline.
  if (e->ElementType != element::PartBarline && !e->Item) return false;
  // The element a click takes, whether of the music or of the page; a
  // part's barline is no item the palettes could act on.
  if (e->ElementType != element::PartBarline) LastAddedElement = e;
  TQSPiece* piece = ElementPiece(*e);
  if (piece) {
    // There is one TQSSelPiece per piece. It is made when that piece's first element comes, and
    // SelPieces owns it.
    TQSSelPiece* sel = FindSelPiece(piece);
    if (!sel) {
      SelPieces.push_back(std::make_unique<TQSSelPiece>());
      sel = SelPieces.back().get();
      sel->Piece = piece;
    }
    auto add = [&](TQSCalcItem* one) {
      // The measure list is chosen by the element's owner slot. An element without an owner goes
      // to list 0.
      return AddOne(MeasureList(*sel, one->Owner ? one->Owner->MeasureIndex : 0), one);
    };
    // When the item has a layout chain, every element in the chain is added in place of e, so all
    // the elements drawn for one item are selected together.
    if (e->Item && e->Item->LayoutLink) {
      int n = 0;
      // At most kMaxElementChain + 1 elements are taken, with n running from 0 through
      // kMaxElementChain. A longer chain is cut short without an error here.
      for (TQSCalcItem* one = e->Item->LayoutLink; one && n <= kMaxElementChain; one = one->Next, ++n) add(one);
      return true;
    }
    return add(e);
  }
  if (e->Item && e->Item->LayoutLink) {
    int n = 0;
    for (TQSCalcItem* one = e->Item->LayoutLink; one; one = one->Next) {
      // A page object's chain longer than kMaxElementChain throws. The elements added before the
      // throw stay selected.
      if (++n > kMaxElementChain) throw Exception("Out of repeat add selected");
      AddOne(SelectedPageObjects, one);
    }
    return true;
  }
  return AddOne(SelectedPageObjects, e);
}

void TQSWindow::SetHasSelection(bool value) {
  // Only a change of value acts, so many AddOne calls in a row set the flag once.
  if (value == hasSelection_) return;
  hasSelection_ = value;
  // While SuppressEvents is set the flag changes silently, and EndSelectionBatch fires once
  // afterwards.
  if (!SuppressEvents) Fire(OnSelectedChanged, this);
}

void TQSWindow::ClearSelection() {
  // Any in-place text editing ends before the selection goes.
  EditItemText(nullptr);
  for (auto& sel : SelPieces) {
    if (!sel) continue;
    for (TQSSelList& list : sel->Measures) {
      // A failure while repainting one list is swallowed, so the clearing still runs to the end.
      try {
        for (TQSCalcItem* e : list) InvalidateElement(*e);
      } catch (...) {
      }
    }
  }
  // The records go too: each names its piece, which may go later.
  SelPieces.clear();
  // The kept records would otherwise bring a cleared selection back after the next layout pass.
  keptSelection_.clear();
  for (TQSCalcItem* e : SelectedPageObjects) InvalidateElement(*e);
  SelectedPageObjects.clear();
  // Both were taken with the selection; the next layout pass may give
  // their records to other items.
  LastAddedElement = GrabbedElement = nullptr;
  // This fires OnSelectedChanged only when there was a selection and events are not suppressed.
  SetHasSelection(false);
}

void TQSWindow::ObjectGoing(TObject* object) {
  if (auto* item = dynamic_cast<TQSItem*>(object)) {
    // FindSelectionAgain would match records of the going item, so they are dropped here.
    std::erase_if(keptSelection_, [item](const TKeptElement& k) { return k.Item == item; });
    if (textEditor_->EditedItem() == item) textEditor_->Forget();
    TQSPageView::ObjectGoing(object);
    if (LastAddedElement && LastAddedElement->Item == item) LastAddedElement = nullptr;
    // A grab on that item ends, together with any drag in progress, so no drag keeps acting on the
    // item's elements.
    if (GrabbedElement && GrabbedElement->Item == item) {
      GrabbedElement = nullptr;
      HandleCode = 0;
      MoveDragging = HandleDragging = FirstMove = false;
    }
    // The listeners hear of a selection that went with it after the next
    // layout pass.
    if (hasSelection_ && !HoldsElements()) {
      hasSelection_ = false;
      selectionDropped_ = true;
    }
    return;
  }
  // Any other object going resets all editing, grab and drag state, and every kept record.
  textEditor_->Forget();
  TQSPageView::ObjectGoing(object);
  keptSelection_.clear();
  LastAddedElement = GrabbedElement = nullptr;
  TargetStaff = nullptr;
  HandleCode = 0;
  MoveDragging = HandleDragging = FirstMove = OutlineFlag = false;
  // The listeners would read the score while it is half freed.
  if (hasSelection_) selectionDropped_ = true;
  hasSelection_ = false;
  containerGone_ = true;
}

namespace {

// What an element shows: its item, or for an element without one (a
// part's barline) its staff, and its element type.
using TShown = std::tuple<const TQSItem*, const TQSStaff*, uint8_t>;
// Staff counts only when there is no item, so the elements of one item drawn on different staves
// still show the same thing.
TShown ShownBy(const TQSCalcItem& e) { return {e.Item, e.Item ? nullptr : e.Staff, e.ElementType}; }

// Calls visit(element, n) for the slot's elements in order, n counting
// the elements before it that show the same.
template <class Visit>
void EachShown(const TQSCalcMeasure& slot, Visit visit) {
  // n is the count before the increment: an item's first element in the slot gets 0 and its second
  // gets 1.
  std::map<TShown, int> seen;
  for (int i = 0; i < slot.ItemCount; ++i)
    if (TQSCalcItem* e = slot.Items.At(i)) visit(e, seen[ShownBy(*e)]++);
}

const TQSCalcMeasure* LaidOutSlot(const TQSPiece& piece, int measure) {
  // A measure past LastLaidOutMeasure, or past the slot vector, gives nullptr, and its kept
  // records then find nothing.
  if (measure < 0 || measure > piece.LastLaidOutMeasure || measure >= static_cast<int>(piece.Slots.size()))
    return nullptr;
  // A slot entry of another type also gives nullptr.
  return dynamic_cast<const TQSCalcMeasure*>(piece.Slots[static_cast<size_t>(measure)]);
}

}  // namespace

// The layout pass builds its element records anew, so each selected score element is turned into a
// record that outlives the pass: its piece, measure list, item, staff, type and ordinal.
void TQSWindow::LayoutStarting() {
  keptSelection_.clear();
  for (auto& sel : SelPieces) {
    if (!sel) continue;
    for (size_t j = 0; j < sel->Measures.size(); ++j) {
      TQSSelList& list = sel->Measures[j];
      // Only the slots that hold selected elements are scanned, and they are reached through the
      // elements' owners.
      std::set<const TQSCalcMeasure*> slots;
      for (const TQSCalcItem* e : list)
        if (e && e->Owner) slots.insert(e->Owner);
      if (slots.empty()) continue;
      const std::set<const TQSCalcItem*> selected(list.begin(), list.end());
      for (const TQSCalcMeasure* slot : slots)
        EachShown(*slot, [&](const TQSCalcItem* e, int n) {
          if (selected.count(e))
            keptSelection_.push_back(
                {sel->Piece, static_cast<int>(j), e->Item, std::get<1>(ShownBy(*e)), e->ElementType, n});
        });
      // What the pass selects (a note asking for it) is added anew; the
      // rest is found again after it.
      std::erase_if(list, [](const TQSCalcItem* e) { return e && e->Owner; });
    }
  }
}

void TQSWindow::FindSelectionAgain() {
  if (keptSelection_.empty()) return;
  // The kept records are moved out first. clear() then leaves the moved-from member empty, ready
  // for the next LayoutStarting.
  std::vector<TKeptElement> kept = std::move(keptSelection_);
  keptSelection_.clear();
  // Sorting places each piece's and measure's records next to each other, which both the grouping
  // below and binary_search need.
  std::sort(kept.begin(), kept.end());
  for (auto from = kept.begin(); from != kept.end();) {
    // to is the first record of another piece or measure, so [from, to) holds one group.
    auto to = std::find_if(from, kept.end(), [&](const TKeptElement& k) {
      return k.Piece != from->Piece || k.Measure != from->Measure;
    });
    // A piece whose selection record went in the meantime gets nothing back.
    TQSSelPiece* sel = FindSelPiece(from->Piece);
    const TQSCalcMeasure* slot = sel ? LaidOutSlot(*from->Piece, from->Measure) : nullptr;
    if (slot)
      EachShown(*slot, [&](TQSCalcItem* e, int n) {
        const auto [item, staff, type] = ShownBy(*e);
        // An element comes back only when its piece, measure, item, staff, type and ordinal all
        // match a record. A clef's second element in measure 4 is kept with n = 1 and matches only
        // the second such element after the pass.
        if (std::binary_search(from, to, TKeptElement{from->Piece, from->Measure, item, staff, type, n}))
          AddOne(MeasureList(*sel, from->Measure), e);
      });
    from = to;
  }
  // If no kept element was found again, the flag clears without an event and selectionDropped_
  // marks the event as owed.
  if (hasSelection_ && !HoldsElements()) {
    hasSelection_ = false;
    selectionDropped_ = true;
  }
}

void TQSWindow::EndSelectionBatch(bool fire) {
  // Suppression always ends here. The event fires only on request, whether or not the flag changed
  // during the batch.
  SuppressEvents = false;
  if (fire) Fire(OnSelectedChanged, this);
}

// ------------------------------------------------------------ hit tests

bool TQSWindow::SelectAtPoint(TPoint point, bool select, bool clearFirst) {
  if (!Score) return false;
  // Element boxes are in canvas coordinates, so the point is converted once.
  const TPoint p = geometry_.ClientToCanvas(point);
  // Events are held for the whole click. If anything throws, suppression is reset and the
  // exception goes on.
  SuppressEvents = true;
  bool result = false, ended = false;
  // Clearing for the new selection keeps what the click took so far: a
  // note of another voice than the cursor's is taken, not selected.
  auto clear = [this] {
    TQSCalcItem* taken = LastAddedElement;
    ClearSelection();
    LastAddedElement = taken;
  };
  try {
    for (int j = 0; j < geometry_.PageCount && j < static_cast<int>(geometry_.PageGrid.size()) && !ended; ++j) {
      const TRect& pr = geometry_.PageGrid[static_cast<size_t>(j)].Rect;
      const TQSCalcPage* page = LayoutPage(j);
      // Only the page whose rectangle contains the point is searched.
      if (!page || !pr.Contains(p)) continue;
      auto hit = [&](TQSCalcItem& e) {
        const TRect box = geometry_.ElementCanvasBox(e);
        // Returning true goes on to the next element.
        if (!box.Contains(p)) return true;
        // Only a volta's bracket and its hook take a click.
        if (KindOf(e) == kind::Volta && p.Y - box.Top > Zoom * 8 / 100 && box.Right - p.X > Zoom * 2 / 100)
          return true;
        // A click on the element being edited ends the search with nothing selected, and the
        // clearing at the end is skipped.
        if (&e == EditedElement) {
          ended = true;
          return false;
        }
        // Each hit clears again while it keeps LastAddedElement, so a later hit replaces an
        // earlier one taken in another voice.
        if (clearFirst) clear();
        // With select false a hit only reports true and nothing is added.
        result = select ? AddElement(&e) : true;
        const auto* note = dynamic_cast<const TQSNote*>(LastAddedElement ? LastAddedElement->Item : nullptr);
        // A note in another staff or voice than the cursor's lets the walk go on, so a note of the
        // cursor's voice under the point can still win. Any other hit ends the search.
        if (note && note->Fields.StaffVoice != MakeStaffVoice(CursorPosition.Staff, CursorPosition.Voice))
          return true;
        ended = true;
        return false;
      };
      ForSlotElements(*page, true, hit);
      if (ended) break;
      // Page objects are tried only when no slot element ended the search.
      for (int n = 0; n < page->PageItemCount; ++n) {
        TQSCalcItem* e = page->PageItems.At(n);
        if (!e || !geometry_.ElementCanvasBox(*e).Contains(p)) continue;
        if (e == EditedElement) {
          ended = true;
          break;
        }
        // A line takes the click only near its segment, not anywhere in its box.
        if (KindOf(*e) == kind::Line && !PointNearLine(*e, point)) continue;
        if (clearFirst) clear();
        result = select ? AddElement(e) : true;
        ended = true;
        break;
      }
    }
    // A click on empty space with clearFirst clears the selection and keeps LastAddedElement as it
    // stood.
    if (!ended && clearFirst) clear();
  } catch (...) {
    SuppressEvents = false;
    throw;
  }
  // The event fires only when something was hit.
  EndSelectionBatch(result);
  return result;
}

bool TQSWindow::EditTextAtPoint(TPoint point) {
  if (!Score) return false;
  const TPoint p = geometry_.ClientToCanvas(point);
  TQSCalcItem* hit = nullptr;
  for (int j = 0; j < geometry_.PageCount && j < static_cast<int>(geometry_.PageGrid.size()) && !hit; ++j) {
    const TQSCalcPage* page = LayoutPage(j);
    if (!page || !geometry_.PageGrid[static_cast<size_t>(j)].Rect.Contains(p)) continue;
    // The first element whose box contains the point wins, with slot elements taken in reverse
    // order before page items.
    ForSlotElements(*page, true, [&](TQSCalcItem& e) {
      if (geometry_.ElementCanvasBox(e).Contains(p)) hit = &e;
      return !hit;
    });
    for (int n = 0; n < page->PageItemCount && !hit; ++n)
      if (TQSCalcItem* e = page->PageItems.At(n); e && geometry_.ElementCanvasBox(*e).Contains(p)) hit = e;
  }
  const int k = hit ? KindOf(*hit) : -1;
  // A miss gives -1, which matches none of the editable kinds, so the call returns false.
  if (k != kind::Lyric && k != kind::Term && k != kind::InstrumentName && k != kind::Text) return false;
  EditItemText(hit);
  PointToCursor(point);
  return true;
}

bool TQSWindow::SelectInRect(const TRect& rect, bool clearFirst) {
  if (!Score) return false;
  TRect r = geometry_.ClientRectToCanvas(rect);
  // A band dragged up or to the left is normalized: Left 200 and Right 50 are swapped.
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  SuppressEvents = true;
  bool added = false;
  auto take = [&](TQSCalcItem& e) {
    if (!Touches(geometry_.ElementCanvasBox(e), r)) return;
    // Clearing waits for the first touched element, so a band over empty space leaves the
    // selection as it was.
    if (!added && clearFirst) ClearSelection();
    added = true;
    AddElement(&e);
  };
  try {
    for (int j = 0; j < geometry_.PageCount && j < static_cast<int>(geometry_.PageGrid.size()); ++j) {
      const TQSCalcPage* page = LayoutPage(j);
      // What lies on a page is drawn inside it: pages the band does not
      // reach hold nothing it can catch.
      if (!page || !Touches(geometry_.PageGrid[static_cast<size_t>(j)].Rect, r)) continue;
      ForSlotElements(*page, false, [&](TQSCalcItem& e) {
        const int k = KindOf(e);
        // Part barlines, accolades, meters, measure numbers and repeated clefs and keys are never
        // taken by a band.
        if (e.ElementType != element::PartBarline && k != kind::Accolade && k != kind::Meter &&
            k != kind::MeasureNumbering && !RepeatsAnEarlierItem(e))
          take(e);
        return true;
      });
      for (int n = 0; n < page->PageItemCount; ++n)
        if (TQSCalcItem* e = page->PageItems.At(n)) take(*e);
    }
  } catch (...) {
    SuppressEvents = false;
    throw;
  }
  // The event fires only when the band touched something.
  EndSelectionBatch(added);
  return added;
}

bool TQSWindow::PointNearLine(const TQSCalcItem& e, TPoint point) const {
  const auto* line = dynamic_cast<const TQSLine*>(e.Item);
  if (!line) return false;
  const int page = geometry_.PageOfElement(e);
  const TPoint origin = geometry_.PageToScreen({0, 0}, page);
  const double x1 = geometry_.Px(line->Fields.X1), y1 = geometry_.Px(line->Fields.Y1),
               x2 = geometry_.Px(line->Fields.X2), y2 = geometry_.Px(line->Fields.Y2);
  // The point is made relative to the page's screen origin, the same frame as the scaled
  // endpoints.
  const double px = point.X - origin.X, py = point.Y - origin.Y;
  const double dx = x2 - x1, dy = y2 - y1;
  // For a line of zero length, any point inside its box counts as near.
  if (dx == 0 && dy == 0) return true;
  // This is the distance to the infinite line through both ends; the box test in the caller bounds
  // it. For the line (0,0)-(10,0) and the point (5,3): |0 - 30 + 0 - 0| / 10 = 3.
  const double d = std::abs(dy * px - dx * py + x2 * y1 - x1 * y2) / std::sqrt(dx * dx + dy * dy);
  // At Zoom 100 the threshold is 6 pixels, so the point in that example is near.
  return d < Zoom * 6 / 100;
}

int TQSWindow::HitTestHandles(TPoint p) {
  // A miss leaves HandleCode at 0 and GrabbedElement unchanged.
  HandleCode = 0;
  if (!Score) return 0;
  // At Zoom 100 the sizes are S = 6, h = 3, e2 = 2 and S2 = 3. All of them scale with Zoom by
  // integer division.
  const int S = Zoom * 6 / 100, h = Zoom * 3 / 100, e2 = Zoom * 2 / 100, S2 = S / 2;
  // At Zoom 100 a point handle at x takes x - 3 up to x + 2.
  auto point = [&](int x, int y) { return InHandle(p, x - h, y - h, x + h, y + h); };
  auto square = [&](int x, int y) { return InHandle(p, x - S2, y - S2, x - S2 + S, y - S2 + S); };
  // The handles are tested top-left first and then clockwise; in a small box, where handles
  // overlap, the first match wins.
  auto boxHandles = [&](const TRect& b) {
    const int mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
    if (InHandle(p, b.Left, b.Top, b.Left + S, b.Top + S)) return grab::TopLeft;
    if (InHandle(p, mx - S2, b.Top, mx + S2, b.Top + S)) return grab::Top;
    if (InHandle(p, b.Right - S, b.Top, b.Right, b.Top + S)) return grab::TopRight;
    if (InHandle(p, b.Right - S, my - 3, b.Right, my + S2)) return grab::Right;
    if (InHandle(p, b.Right - S, b.Bottom - S, b.Right, b.Bottom)) return grab::BottomRight;
    if (InHandle(p, mx - S2, b.Bottom - S, mx + S, b.Bottom)) return grab::Bottom;
    if (InHandle(p, b.Left, b.Bottom - S, b.Left + S, b.Bottom)) return grab::BottomLeft;
    if (InHandle(p, b.Left, my - 3, b.Left + 6, my + 3)) return grab::Left;
    return grab::None;
  };
  // ends tests squares at the top-left and bottom-right corners of an unnormalized rectangle,
  // which carries start and end points rather than a box.
  auto ends = [&](const TRect& b, int first, int second) {
    if (square(b.Left, b.Top)) return first;
    if (square(b.Right, b.Bottom)) return second;
    return grab::None;
  };
  // A page rectangle in page units as client pixels.
  auto client = [&](const TQSCalcItem& e, TRect units) {
    // Page-unit points are scaled and then shifted by the offset between the element's client box
    // and its scaled page box, so they land where the element is drawn.
    TRect r = geometry_.ScaleRect(units);
    const TRect box = geometry_.ElementClientBox(e);
    const TRect base = geometry_.ScaleRect(e.Box);
    r.Offset(box.Left - base.Left, box.Top - base.Top);
    return r;
  };

  auto scoreHandle = [&](TQSCalcItem& e) -> int {
    const TRect b = geometry_.ElementClientBox(e);
    const int mx = (b.Left + b.Right) / 2;
    if (e.ElementType == element::PartBarline) return point(mx, b.Bottom) ? grab::Only : grab::None;
    if (e.ElementType == element::Stem) {
      // Stems belong to notes (and chords' notes) alone.
      const auto* note = dynamic_cast<const TQSNote*>(e.Item);
      // The handle sits at the stem's free end, at the bottom when the stem is down, and reaches
      // e2 beyond the stem on each side.
      const bool bottom = note && note->IsStemDown();
      const int y = bottom ? b.Bottom : b.Top;
      return InHandle(p, b.Left - e2, y - S2, b.Right + e2, y + S2) ? grab::Only : grab::None;
    }
    // Only plain item elements take handles, and never the element being edited.
    if (e.ElementType != element::Item || !e.Item || &e == EditedElement) return grab::None;
    const int k = e.Item->ItemType;
    const auto* mark = dynamic_cast<const TQSMark*>(e.Item);
    switch (k) {
      case kind::Accolade:
        return point(mx, b.Bottom) ? grab::Only : grab::None;
      case kind::Liga: {
        // The end squares are tested before the control points.
        if (int code = ends(geometry_.ElementClientBox(e, true), grab::Start, grab::End)) return code;
        const auto* tie = static_cast<const TQSLiga*>(e.Item);
        const TRect u = e.Box2;
        // f scales the control offsets by the square root of the current width over Param2: a
        // width of 400 with Param2 100 gives f = 2. Param2 0 gives f = 1.
        const double f = e.Param2 == 0 ? 1.0 : std::sqrt(std::abs(static_cast<double>(u.Right - u.Left) / e.Param2));
        auto off = [&](int v) { return Round(v * Score->Scale * f / 100); };
        const TRect control{u.Left + off(tie->Fields.CurveStartDX), u.Top + off(tie->Fields.CurveStartDY),
                            u.Right + off(tie->Fields.CurveEndDX), u.Bottom + off(tie->Fields.CurveEndDY)};
        return ends(client(e, control), grab::FirstControl, grab::SecondControl);
      }
      case kind::Lyric: case kind::Term: case kind::InstrumentName:
        return boxHandles(b);
      case kind::Dynamics:
        // Among dynamics only hairpins get the right-hand handle.
        if (mark && !dynamic::IsHairpinKind(mark->Fields.Kind)) return grab::None;
        [[fallthrough]];
      case kind::Trill: case kind::Bracket: case kind::Vibrato: case kind::StringNumber: case kind::Muting:
      case kind::Ottava: case kind::Barre: case kind::Flageolet:
        return point(b.Right, (b.Top + b.Bottom) / 2) ? grab::Right : grab::None;
      case kind::Arpeggio: case kind::Hang: case kind::BarreBracket:
        return point(mx, b.Bottom) ? grab::Only : grab::None;
      case kind::Hand:
        // A hand mark with a nonzero Kind takes its handle at the top; otherwise it is at the
        // bottom.
        return point(mx, mark && mark->Fields.Kind != 0 ? b.Top : b.Bottom) ? grab::Only : grab::None;
      default:
        return grab::None;
    }
  };
  auto pageHandle = [&](TQSCalcItem& e) -> int {
    if (e.ElementType != element::Item || !e.Item || &e == EditedElement) return grab::None;
    const int k = e.Item->ItemType;
    if (const auto* line = dynamic_cast<const TQSLine*>(e.Item); line && k == kind::Line) {
      const TQSLine::TFields& f = line->Fields;
      return ends(client(e, {f.X1, f.Y1, f.X2, f.Y2}), grab::Start, grab::End);
    }
    // The range test relies on the order of the kind constants. When no box handle is hit, an arc
    // also offers its two point handles.
    if (k == kind::Text || k == kind::Image || (k >= kind::Rectangle && k <= kind::ChordSegment)) {
      if (int code = boxHandles(geometry_.ElementClientBox(e))) return code;
      if (const auto* arc = dynamic_cast<const TQSArc*>(e.Item); arc && k >= kind::Arc)
        return ends(client(e, {arc->Fields.AX, arc->Fields.AY, arc->Fields.BX, arc->Fields.BY}), grab::FirstControl, grab::SecondControl);
    }
    return grab::None;
  };

  // Score elements are tried before page objects. The first element with a handle under the point
  // is grabbed.
  for (auto& sel : SelPieces)
    for (TQSSelList& list : sel->Measures)
      for (TQSCalcItem* e : list)
        if (int code = scoreHandle(*e)) {
          GrabbedElement = e;
          return HandleCode = code;
        }
  for (TQSCalcItem* e : SelectedPageObjects)
    if (int code = pageHandle(*e)) {
      GrabbedElement = e;
      return HandleCode = code;
    }
  return grab::None;
}

// ------------------------------------------------------------ select all

void TQSWindow::SelectAll(int scope) {
  // Scope 1 keeps the cursor's piece. Scope 2 and above keep elements whose measure's part has the
  // cursor's part index, without testing the piece. Scope 3 also needs the cursor's staff, and
  // scope 4 needs its voice too.
  if (!Score) return;
  // The clearing runs before suppression begins, so its own event fires at once.
  ClearSelection();
  const TQSCursorPosition& c = CursorPosition;
  auto staffOf = [](const TQSItem& item, int& staff, int& voice) {
    switch (item.ItemType) {
      case kind::Clef: case kind::Note: case kind::Pause: case kind::Lyric: case kind::Term:
      case kind::InstrumentName: case kind::NoteRepeat: case kind::BarRepeat: case kind::Tuplet:
      case kind::Dynamics: case kind::Arpeggio: case kind::Hang: case kind::Trill: case kind::Gruppetto:
      case kind::Vibrato: case kind::Finger: case kind::StringNumber: case kind::Hammer: case kind::Staccato:
      case kind::Portamento: case kind::Tremolo: case kind::Ottava: case kind::BarreBracket: {
        const int sv = item.StaffVoice();
        // A negative StaffVoice means no staff, and the element is left out at scopes 3 and 4.
        if (sv < 0) return false;
        staff = StaffOf(static_cast<uint8_t>(sv));
        voice = VoiceOf(static_cast<uint8_t>(sv));
        return true;
      }
      default:
        return false;
    }
  };
  SuppressEvents = true;
  for (int j = 0; j < geometry_.PageCount; ++j) {
    const TQSCalcPage* page = LayoutPage(j);
    if (!page) continue;
    ForSlotElements(*page, false, [&](TQSCalcItem& e) {
      if (e.ElementType == element::PartBarline) return true;
      const int k = KindOf(e);
      if (k == kind::Accolade || k == kind::Meter || k == kind::MeasureNumbering) return true;
      if (scope == 1 && (!e.Owner || !e.Owner->System || !e.Owner->System->Piece ||
                         e.Owner->System->Piece->Index != c.Piece))
        return true;
      // A staff's first clef is repeated at every system start, and each copy
      // selects all of them: leave out every element of that clef.
      if (k == kind::Clef && e.Item->TimePosition() == 0 && e.Item->GetMeasure() && e.Item->GetMeasure()->Index == 0)
        return true;
      if (scope >= 2) {
        const TQSMeasure* m = e.Item ? e.Item->GetMeasure() : nullptr;
        if (!m || !m->Part() || m->Part()->Index != c.Part) return true;
        int staff = 0, voice = 0;
        // Kinds that staffOf does not list are dropped from scope 3 on, and at scope 3 the voice
        // is not looked at.
        if (scope >= 3 && (!staffOf(*e.Item, staff, voice) || staff != c.Staff)) return true;
        const bool voiced = k == kind::Note || k == kind::Pause || k == kind::NoteRepeat || k == kind::BarRepeat;
        if (scope == 4 && (!voiced || voice != c.Voice)) return true;
      }
      // A failure on one element is swallowed, so the rest of the score is still selected.
      try {
        AddElement(&e);
      } catch (...) {
      }
      return true;
    });
  }
  // The event fires only when something was selected.
  EndSelectionBatch(hasSelection_);
}

void TQSWindow::SelectAllPageObjects(bool allPages) {
  if (!Score) return;
  ClearSelection();
  SuppressEvents = true;
  try {
    for (int j = 0; j < geometry_.PageCount; ++j) {
      // Unless allPages is set, only the cursor's page is taken.
      if (!allPages && j != CursorPosition.Page) continue;
      const TQSCalcPage* page = LayoutPage(j);
      for (int n = 0; page && n < page->PageItemCount; ++n)
        if (TQSCalcItem* e = page->PageItems.At(n)) AddElement(e);
    }
  } catch (...) {
    SuppressEvents = false;
    throw;
  }
  EndSelectionBatch(hasSelection_);
}

// ------------------------------------------------------------ predicates

bool TQSWindow::SelectionHasKind(int kindFrom, int kindTo) const {
  // kindTo 0 asks for the single kind kindFrom.
  if (kindTo == 0) kindTo = kindFrom;
  auto matches = [&](const TQSItem* item) {
    if (!item) return false;
    if (item->ItemType >= kindFrom && item->ItemType <= kindTo) return true;
    // Asking for Vorschlag also matches any note of a grace group, whatever its kind.
    if (kindFrom == kind::Vorschlag)
      if (const auto* note = dynamic_cast<const TQSNote*>(item); note && note->GraceGroup()) return true;
    return false;
  };
  for (const auto& sel : SelPieces)
    for (const TQSSelList& list : sel->Measures)
      for (const TQSCalcItem* e : list)
        if (matches(e->Item)) return true;
  // Page objects are matched by kind range alone, without the grace rule.
  for (const TQSCalcItem* e : SelectedPageObjects)
    if (e->Item && e->Item->ItemType >= kindFrom && e->Item->ItemType <= kindTo) return true;
  return false;
}

bool TQSWindow::CanSaveSymbol() const {
  for (const TQSCalcItem* e : SelectedPageObjects)
    if (e->ElementType == element::Item && e->Item && e->Item->ItemType >= kind::Text &&
        e->Item->ItemType <= kind::ChordSegment)
      return true;
  return false;
}

bool TQSWindow::CanSaveChord() const {
  const TQSNote* previous = nullptr;
  for (const auto& sel : SelPieces)
    for (const TQSSelList& list : sel->Measures)
      for (const TQSCalcItem* e : list) {
        const auto* note = e->ElementType == element::Item ? dynamic_cast<const TQSNote*>(e->Item) : nullptr;
        if (!note || note->GraceGroup()) continue;
        // Notes are compared in selection order across all lists. Two neighbours with the same
        // staff and voice, time, real length and measure make a chord, so two notes at one time in
        // voice 1 of measure 3, selected one after another, give true.
        if (previous && previous->Fields.StaffVoice == note->Fields.StaffVoice &&
            previous->Fields.Time == note->Fields.Time && previous->Fields.RealLength == note->Fields.RealLength &&
            previous->GetMeasure() == note->GetMeasure())
          return true;
        previous = note;
      }
  return false;
}

}  // namespace qs
