/*
 * Keeps the page view's selection and answers the score model's queries about it. The selection is
 * held per piece in SelPieces, each holding one list of layout-element pointers per measure, plus
 * SelectedPageObjects for free page objects. Lookup, flattening, removal and the emptiness test
 * all walk that same structure and skip null piece records. ObjectGoing removes pointers that
 * would lead to a departing object.
 */
#include "render/window.h"

#include "platform/gui.h"
#include "score/calcrecords.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

TQSPageView::TQSPageView() : ScreenPixelsPerInch(qs::ScreenPixelsPerInch()) {}

TQSPageView::~TQSPageView() {
  if (Score) Score->DetachWindow(this);
}

// A linear search that returns the first matching record, or nullptr when no record names the
// piece.
TQSSelPiece* TQSPageView::FindSelPiece(const TQSPiece* piece) const {
  for (const auto& sel : SelPieces)
    if (sel && sel->Piece == piece) return sel.get();
  return nullptr;
}

std::vector<TQSCalcItem*> TQSPageView::SelectedMeasureElements() const {
  std::vector<TQSCalcItem*> out;
  for (const auto& sel : SelPieces)
    if (sel)
      for (const TQSSelList& list : sel->Measures) out.insert(out.end(), list.begin(), list.end());
  return out;
}

void TQSPageView::UnselectElement(TQSCalcItem* element) {
  if (!element) return;
  for (const auto& sel : SelPieces)
    if (sel)
      for (TQSSelList& list : sel->Measures) std::erase(list, element);
}

bool TQSPageView::HoldsElements() const {
  if (!SelectedPageObjects.empty()) return true;
  for (const auto& sel : SelPieces)
    if (sel)
      for (const TQSSelList& list : sel->Measures)
        if (!list.empty()) return true;
  return false;
}

void TQSPageView::ObjectGoing(TObject* object) {
  TQSWindowLink::ObjectGoing(object);
  if (auto* item = dynamic_cast<TQSItem*>(object)) {
    // An item's layout elements stay until the next layout pass, which
    // selects again what asks for it; until then nothing selected or
    // edited may lead to the item through them.
    auto names = [item](const TQSCalcItem* e) { return e->Item == item; };
    for (const auto& sel : SelPieces)
      if (sel)
        for (TQSSelList& list : sel->Measures) std::erase_if(list, names);
    std::erase_if(SelectedPageObjects, names);
    if (EditedElement && names(EditedElement)) EditedElement = nullptr;
    return;
  }
  // Any object other than an item drops the whole selection and the edited element at once.
  SelPieces.clear();
  SelectedPageObjects.clear();
  EditedElement = nullptr;
}

int TQSPageView::CursorSystemIndex() const {
  if (!Score) return 0;
  const TQSPiece* piece = Score->GetPiece(CursorPosition.Piece);
  // No score, no piece or a measure index outside the piece's slots all give 0.
  if (!piece || CursorPosition.Measure < 0 || CursorPosition.Measure >= static_cast<int>(piece->Slots.size()))
    return 0;
  const auto* slot = dynamic_cast<const TQSCalcMeasure*>(piece->Slots[static_cast<size_t>(CursorPosition.Measure)]);
  // A slot that is not a laid-out measure, or has no system, also gives 0.
  return slot && slot->System ? slot->System->Number : 0;
}

void TQSPageView::InvalidatePages() { PagesRepaintPending = Score && Score->Updating(); }

}  // namespace qs
