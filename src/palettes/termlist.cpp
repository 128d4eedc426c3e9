// The expressions popup (every expression sorted, a row per first letter)
// and the library editor.
#include <algorithm>

#include "base/strings.h"
#include "base/text.h"
#include "palettes/terms.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/gridstring.h"

namespace qs {

namespace {

// Rows are 19 pixels apart, and buttons are 100 wide, placed every 103 pixels from x = 12, which
// leaves a margin for the letter labels.
constexpr int kRowStep = 19, kButtonWidth = 100, kButtonHeight = 18, kButtonStep = 103, kFirstLeft = 12;
constexpr int kMaxHeight = 500, kFrameHeight = 28;
constexpr TColor kLetterColor = static_cast<TColor>(0x000080);
constexpr const char* kTermListSection = "TermList";

// The first character of a text (a whole UTF-8 sequence).
std::string FirstCharacter(const std::string& text) {
  if (text.empty()) return {};
  size_t i = 0;
  NextCodePoint(text, i);
  return text.substr(0, i);
}

}  // namespace

// ------------------------------------------------------------------ popup

TFAllTerms::TFAllTerms(TComponent* owner, TFTerms& terms) : TForm(owner), terms_(terms) {
  SetName("FAllTerms");
  SetBorderStyle(bsToolWindow);
  ApplySkinTemplate(*this, skinkind::Small);
  SBTerms = Make<TScrollBox>(this, "SBTerms", 0, 0, 378, 100);
  SBTerms->SetAlign(alClient);
  CBPlus = Make<TECCharButton>(this, SBTerms, "CBPlus", 0, 2, 20, 20);
  CBMinus = Make<TECCharButton>(this, SBTerms, "CBMinus", 0, 24, 20, 20);
  // Both buttons get the same style and both open the library editor; they differ only in glyph
  // and top.
  for (auto [b, c] : {std::pair{CBPlus, '+'}, std::pair{CBMinus, '-'}}) {
    TFont f = b->Font();
    f.Name = "Arial";
    f.Height = -14;
    f.Style = fsBold;
    b->SetFont(f);
    b->SetByte(static_cast<uint8_t>(c));
    b->SetPosX(6);
    b->SetPosY(1);
    b->SetFlat(true);
    b->SetShowHint(true);
    b->OnClick = [this](TObject*) {
      // editing_ keeps OnDeactivate from closing the popup while the editor has the focus.
      editing_ = true;
      const bool ok = terms_.EditLibrary();
      editing_ = false;
      // The buttons are rebuilt only when the editor was accepted.
      if (ok) Fill();
    };
  }
  MakeFormLanguage(this, "LAllTerms");
  KeyPreview = true;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    key = 0;
    Close();
  };
  OnDeactivate = [this](TObject*) {
    if (!editing_) Close();
  };
  // The popup frees itself when it closes, whether by Esc, by losing focus or by a chosen term.
  OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  Fill();
}

int TFAllTerms::HeightFor(int laidOut) { return std::min(kMaxHeight, laidOut + kFrameHeight); }

void TFAllTerms::Fill() {
  // Fill runs again after each accepted edit, so it first deletes the buttons and labels it made
  // before.
  for (TSpeedButton* b : buttons_) delete b;
  for (TLabel* l : letters_) delete l;
  buttons_.clear();
  letters_.clear();
  std::vector<const TTermDescription*> sorted;
  for (const auto& t : terms_.Library().Items) sorted.push_back(t.get());
  // Sorted by the case-folded key; terms with equal keys keep their library order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TTermDescription* a, const TTermDescription* b) {
    return TermKey(a->Text) < TermKey(b->Text);
  });
  const int count = static_cast<int>(sorted.size());
  const int perRow = PerRow(count);
  SetWidth(WidthFor(count));
  int top = 0, column = 0;
  std::string previous;
  bool first = true;
  for (const TTermDescription* term : sorted) {
    const std::string letter = FirstCharacter(term->Text);
    // The label test compares the raw first character, not the folded one. Terms differing only in
    // the case of their first letter can each start a new labelled row, and an empty text never
    // starts one.
    const bool newLetter = !letter.empty() && letter != previous;
    // A new row starts at each new first letter and when a row is full, but never before the first
    // button. With perRow 3 and A1 A2 A3 A4 B1, row 0 holds A1-A3, row 1 holds A4 and row 2 holds
    // B1.
    if (!first && (newLetter || column >= perRow)) {
      top += kRowStep;
      column = 0;
    }
    if (newLetter) {
      auto* l = new TLabel(this);
      l->SetParent(SBTerms);
      l->SetCaption(letter);
      TFont f = l->Font();
      f.Style = fsBold;
      f.Color = kLetterColor;
      l->SetFont(f);
      l->SetLeft(0);
      l->SetTop(top + 2);
      letters_.push_back(l);
      previous = letter;
    }
    auto* b = new TSpeedButton(this);
    b->SetParent(SBTerms);
    b->SetCaption(term->Text);
    TFont f = b->Font();
    f.Name = "Arial Narrow";
    b->SetFont(f);
    b->Flat = true;
    b->SetBounds(kFirstLeft + kButtonStep * column, top, kButtonWidth, kButtonHeight);
    b->OnClick = [this, term](TObject*) {
      // terms_ is taken into a local before Close, because the form is set to free itself on
      // closing.
      TFTerms& terms = terms_;
      Close();
      terms.ChooseFromPopup(term);
    };
    buttons_.push_back(b);
    ++column;
    first = false;
  }
  // laidOut counts the last row, and the height is capped at 500 with the frame included. For 30
  // rows: 29*19+19 = 570, plus 28 is 598, so 500.
  const int laidOut = top + kRowStep;
  SetHeight(HeightFor(laidOut));
  // The plus and minus buttons stand 34 pixels from the right edge of the form's width.
  const int right = WidthFor(count) - 34;
  CBPlus->SetLeft(right);
  CBMinus->SetLeft(right);
}

// ----------------------------------------------------------------- editor

TFTermList::TFTermList(TComponent* owner, TSettings* settings, TFTerms& terms)
    : TForm(owner), settings_(settings), terms_(terms) {
  SetName("FTermList");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(330);
  SetClientHeight(320);
  ApplySkinTemplate(*this, skinkind::Normal);
  SGTermList = Make<TECStringGrid>(this, "SGTermList", 8, 8, 224, 304);
  SGTermList->SetColCount(2);
  SGTermList->SetFixedCols(0);
  SGTermList->SetFixedRows(1);
  SGTermList->SetRowCount(2);
  TECStringColumn& text = SGTermList->Columns().Add();
  text.EditStyle = ECStringGrid::esEdit;
  text.SetWidth(120);
  TECStringColumn& kind = SGTermList->Columns().Add();
  kind.EditStyle = ECStringGrid::esDropDownList;
  kind.SetWidth(80);
  SGTermList->SetOptions(SGTermList->Options() | goEditing | goAlwaysShowEditor);
  BBAdd = Make<TButton>(this, "BBAdd", 244, 8, 78, 25);
  BBAdd->OnClick = [this](TObject*) { AddRow(); };
  BBRemove = Make<TButton>(this, "BBRemove", 244, 40, 78, 25);
  BBRemove->OnClick = [this](TObject*) { RemoveRow(); };
  BBOk = MakeOkButton(this, 244, 254);
  BBOk->SetWidth(78);
  BBOk->OnClick = [this](TObject*) {
    Accept();
    SetModalResult(mrOk);
  };
  BBCancel = MakeCancelButton(this, 244, 286);
  BBCancel->SetWidth(78);
  TECFormLanguage* language = MakeFormLanguage(this, "LTermList");
  text.SetCaption(language->GetMessage(0));
  kind.SetCaption(language->GetMessage(1));
  // The kinds' names: messages 2 to 4.
  for (int i = 0; i < 3; ++i) {
    kinds_.push_back(language->GetMessage(2 + i));
    kind.DropDownList.Add(kinds_.back());
  }
  KeyPreview = true;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    key = 0;
    SetModalResult(mrCancel);
  };

  const auto& items = terms_.Library().Items;
  // The grid always keeps its header row and at least one data row.
  SGTermList->SetRowCount(std::max<int>(2, static_cast<int>(items.size()) + 1));
  for (size_t i = 0; i < items.size(); ++i) {
    SGTermList->SetCells(0, static_cast<int>(i) + 1, items[i]->Text);
    SGTermList->SetCells(1, static_cast<int>(i) + 1, KindItem(items[i]->Kind));
    rowTerms_.push_back(items[i].get());
  }
  // rowTerms_ runs parallel to the data rows: entry r-1 is the library term that row r was loaded
  // from, or nullptr for a new row.
  if (items.empty()) rowTerms_.push_back(nullptr);
  if (items.empty()) SGTermList->SetCells(1, 1, kinds_[0]);
  RestoreFormPlace(*this, settings_, kTermListSection);
}

TFTermList::~TFTermList() {
  StoreFormBounds(*this, settings_, kTermListSection);
}

std::string TFTermList::KindItem(int kind) const {
  return kind >= 0 && kind < static_cast<int>(kinds_.size()) ? kinds_[static_cast<size_t>(kind)] : std::string();
}

// Counts the data rows only; row 0 is the fixed header.
int TFTermList::RowCount() const { return SGTermList->RowCount() - 1; }

void TFTermList::AddRow() {
  const int row = SGTermList->RowCount();
  SGTermList->SetRowCount(row + 1);
  SGTermList->SetCells(0, row, "");
  SGTermList->SetCells(1, row, kinds_[0]);
  rowTerms_.push_back(nullptr);
  SGTermList->SetRow(row);
  if (SGTermList->CanFocus()) SGTermList->SetFocus();
}

void TFTermList::RemoveRow() {
  // Row 0 is the header, so removal starts at row 1 at the least.
  const int current = std::max(1, SGTermList->Row());
  const int last = SGTermList->RowCount() - 1;
  // Shifts the cells of every following row up by one, overwriting the current row.
  for (int r = current; r < last; ++r)
    for (int c = 0; c < 2; ++c) SGTermList->SetCells(c, r, SGTermList->Cells(c, r + 1));
  // With several data rows, the row's rowTerms_ entry and the now-duplicate last row go. A single
  // row is emptied instead, so that the grid keeps one.
  if (RowCount() > 1) {
    // Clamped to the vector's size, so the index is min(current, size) - 1.
    rowTerms_.erase(rowTerms_.begin() + std::min<int>(current, static_cast<int>(rowTerms_.size())) - 1);
    SGTermList->SetRowCount(last);
    if (current >= last) SGTermList->SetRow(last - 1);
  } else {
    SGTermList->SetCells(0, 1, "");
    SGTermList->SetCells(1, 1, kinds_[0]);
    rowTerms_.assign(1, nullptr);
  }
  SGTermList->Invalidate();
  if (SGTermList->CanFocus()) SGTermList->SetFocus();
}

void TFTermList::Accept() {
  TTermLibrary& library = terms_.Library();
  std::vector<std::unique_ptr<TTermDescription>> items;
  const int rows = RowCount();
  for (int r = 1; r <= rows; ++r) {
    // Rows past the end of rowTerms_, or with nullptr, become new terms.
    TTermDescription* own = static_cast<size_t>(r - 1) < rowTerms_.size() ? rowTerms_[static_cast<size_t>(r - 1)] : nullptr;
    std::unique_ptr<TTermDescription> term;
    // Moving the loaded term out of the library keeps its object and its Value1 and Value2.
    // Afterwards the only non-null entries left in the library are the terms of removed rows.
    for (auto& item : library.Items)
      if (own && item.get() == own) term = std::move(item);
    if (!term) term = std::make_unique<TTermDescription>();
    term->Text = SGTermList->Cells(0, r);
    const std::string kindText = SGTermList->Cells(1, r);
    for (size_t k = 0; k < kinds_.size(); ++k)
      if (SameText(kinds_[k], kindText)) term->Kind = static_cast<int>(k);
    items.push_back(std::move(term));
  }
  // The expressions of removed rows go, and the palette's choice with them.
  for (auto& item : library.Items)
    if (item) terms_.Forget(item.get());
  // The terms of removed rows are destroyed here, after Forget has been told of them.
  library.Items = std::move(items);
  rowTerms_.clear();
  // rowTerms_ is rebuilt in the new order, so that a later Accept finds every row's term again.
  for (auto& item : library.Items) rowTerms_.push_back(item.get());
  terms_.FillTermButtons();
  terms_.SaveTerms();
}

}  // namespace qs
