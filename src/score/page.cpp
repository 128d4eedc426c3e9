/*
 * Keeps a score's page format: a table of named paper sizes in millimetres, and eight lengths
 * stored in tenths of a millimetre that the getters and setters convert to and from the Metrix
 * unit. Most setters compare with the stored value and return early when nothing changes;
 * otherwise they store the value and ask the owning score, if there is one, to lay out again or
 * only repaint. Width and height pass through IsPageSide and ClampTenths, so the layout never gets
 * a side shorter than a sheet or longer than 10 m. Lengths that are no number are answered by
 * Tenths with a new page's value. Loading stores fields without notifying anyone, then
 * LimitReadLengths clamps them, and MendReadSize can repair the size afterwards.
 */
#include "score/page.h"

#include <algorithm>
#include <cmath>

#include "base/exceptions.h"
#include "base/mathutil.h"
#include "score/record.h"

namespace qs {

namespace {
// Width and height in millimetres, portrait, by TQSPaperSize ordinal.
struct TPaperMM {
  long double Width, Height;
};
// Indexed by TQSPaperSize ordinal, so the rows must stay in the enum's order and number
// kPaperSizeCount; the zero Default and Custom rows are never read, because PaperSizeMM rejects
// those two sizes first.
constexpr TPaperMM kPaperMM[kPaperSizeCount] = {
    {0, 0},          // Default
    {215.9L, 279.4L},  // Letter
    {215.9L, 279.4L},  // LetterSmall
    {279.4L, 431.8L},  // Tabloid
    {431.8L, 279.4L},  // Ledger
    {215.9L, 355.6L},  // Ligal
    {139.7L, 215.9L},  // Statement
    {190.5L, 254.0L},  // Executive
    {297.0L, 420.0L},  // A3
    {210.0L, 297.0L},  // A4
    {210.0L, 297.0L},  // A4Small
    {148.0L, 210.0L},  // A5
    {250.0L, 354.0L},  // B4
    {182.0L, 257.0L},  // B5
    {215.9L, 330.2L},  // Folio
    {215.0L, 275.0L},  // Quarto
    {254.0L, 355.6L},  // qr10X14
    {279.4L, 431.8L},  // qr11X17
    {215.9L, 279.0L},  // Note
    {98.43L, 225.4L},  // Env9
    {104.8L, 241.3L},  // Env10
    {114.3L, 263.5L},  // Env11
    {101.6L, 279.4L},  // Env12
    {127.0L, 292.1L},  // Env14
    {100.0L, 100.0L},  // CSheet
    {100.0L, 100.0L},  // DSheet
    {100.0L, 100.0L},  // ESheet
    {0, 0},          // Custom
};

// No real paper is longer than 10 m, and no margin reaches further out.
constexpr long double kMaxTenths = 100000.0L;

// For example 250000 becomes 100000 and -3e6 becomes -100000; infinities are clamped too, but NaN
// passes through unchanged because every comparison with it is false, so callers test for NaN or
// finiteness themselves.
long double ClampTenths(long double tenths) { return std::clamp(tenths, -kMaxTenths, kMaxTenths); }
}  // namespace

// NaN and infinity fail isfinite; a finite side must be at least 500 tenths, so 499.9 is refused
// and 500 accepted. There is no upper bound here; SetSheet adds one.
bool IsPageSide(long double tenths) { return std::isfinite(tenths) && tenths >= kMinSheetTenths; }

bool PaperSizeMM(TQSPaperSize size, long double& width, long double& height) {
  // On false, width and height are left untouched, so callers keep their own values.
  if (size == TQSPaperSize::Default || size == TQSPaperSize::Custom) return false;
  const TPaperMM& p = kPaperMM[static_cast<int>(size)];
  width = p.Width;
  height = p.Height;
  return true;
}

// Table millimetres are multiplied by 10 and must lie within 10 tenths of both sides. For example
// 2970 x 2100 matches no portrait row, and in the landscape pass A4 turned gives 2970 x 2100. Size
// and orientation are written only on a match.
bool NamedPaperOf(long double width, long double height, TQSPaperSize& size, TQSOrientation& orientation) {
  constexpr long double kWithin = 10.0L;  // tenths of a millimetre
  for (const TQSOrientation o : {TQSOrientation::poPortrait, TQSOrientation::poLandscape})
    for (int i = 0; i < kPaperSizeCount; ++i) {
      long double w, h;
      if (!PaperSizeMM(static_cast<TQSPaperSize>(i), w, h)) continue;
      if (o == TQSOrientation::poLandscape) std::swap(w, h);
      if (std::fabs(w * 10 - width) <= kWithin && std::fabs(h * 10 - height) <= kWithin) {
        size = static_cast<TQSPaperSize>(i);
        orientation = o;
        return true;
      }
    }
  return false;
}

// ---------------------------------------------------------------- brush

void TQSBrush::SetColor(uint32_t color) {
  // Returning before Fire means OnChange, and with it the page's repaint, follows only real
  // changes.
  if (color == color_) return;
  color_ = color;
  Fire(OnChange, this);
}

void TQSBrush::SetStyle(TQSBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  Fire(OnChange, this);
}

// Copies both fields and fires once, even when nothing changed.
void TQSBrush::Assign(const TQSBrush& source) {
  color_ = source.color_;
  style_ = source.style_;
  Fire(OnChange, this);
}

// ---------------------------------------------------------------- page

void TQSPage::TFields::Visit(TBlockIO& b) {
  // Order and widths here are the stored block layout, with top margin before left. The padding
  // arrays go through as they are, so a save writes back the padding bytes a load took in.
  b.U32(Color);
  b.Ext(Width);
  b.Bytes(Pad14);
  b.Ext(Height);
  b.Bytes(Pad30);
  b.Ext(TopMargin);
  b.Bytes(Pad46);
  b.Ext(LeftMargin);
  b.Bytes(Pad62);
  b.Ext(RightMargin);
  b.Bytes(Pad78);
  b.Ext(BottomMargin);
  b.Bytes(Pad94);
  b.Ext(Interval);
  b.Bytes(Pad110);
  b.Ext(LineSpace);
  b.U8(Orientation);
  b.U8(PaperSize);
  b.U8(Metrix);
  b.Bytes(Pad129);
}

// Brush and picture changes only repaint; they do not lay out again. The lambdas capture this, and
// copying is deleted in the class.
TQSPage::TQSPage(TQSPageOwner* score) : score_(score) {
  brush_.OnChange = [this](TObject*) { Refresh(); };
  picture_.OnChange = [this](TObject*) { Refresh(); };
}

// Full relayout from page 0, then the rulers, then the views. With no owner nothing happens.
void TQSPage::Relayout() {
  if (!score_) return;
  score_->Recalculate(0, -1);
  score_->RefreshWindowRulers();
  score_->RefreshWindows();
}

void TQSPage::Refresh() {
  if (score_) score_->RefreshWindows();
}

void TQSPage::SetColor(uint32_t color) {
  if (color == Fields.Color) return;
  Fields.Color = color;
  Refresh();
}

// Any index other than the eight dimensions gives null. Tenths and SetDimension check for that;
// LimitReadLengths only passes indexes 0-7.
Extended* TQSPage::Slot(int index) {
  switch (index) {
    case dWidth:
      return &Fields.Width;
    case dHeight:
      return &Fields.Height;
    case dLeftMargin:
      return &Fields.LeftMargin;
    case dTopMargin:
      return &Fields.TopMargin;
    case dRightMargin:
      return &Fields.RightMargin;
    case dBottomMargin:
      return &Fields.BottomMargin;
    case dInterval:
      return &Fields.Interval;
    case dLineSpace:
      return &Fields.LineSpace;
    default:
      return nullptr;
  }
}

const Extended& TQSPage::Tenths(int index) const {
  static const Extended kZero;
  // Slot is non-const; the pointer is only read here.
  const Extended* p = const_cast<TQSPage*>(this)->Slot(index);
  if (!p) return kZero;
  if (std::isfinite(p->Value())) return *p;
  // A length that is no number (NaN, infinite, read from a damaged file)
  // is kept bit for bit for the file, but everyone who computes with it
  // gets a new page's length: the layout and the painter would overflow.
  static TQSPage fresh;
  return *fresh.Slot(index);
}

long double TQSPage::GetDimension(int index) const {
  // Reads through Tenths, so a stored NaN converts as a new page's length.
  if (index < dWidth || index > dLineSpace) return 0;
  return TenthsToMetrix(Metrix(), Tenths(index).Value());
}

void TQSPage::SetDimension(int index, long double value) {
  Extended* slot = Slot(index);
  // Checks run in order: NaN, then the Custom rule for width and height, then conversion and
  // clamping, then the side minimum, then equality. A margin that converts to 150000 tenths is
  // stored as 100000, and an infinite one as ±100000. A width of 400 tenths is refused.
  if (!slot || std::isnan(value)) return;
  if ((index == dWidth || index == dHeight) && PaperSize() != TQSPaperSize::Custom) return;
  const long double tenths = ClampTenths(MetrixToTenths(Metrix(), value));
  if ((index == dWidth || index == dHeight) && !IsPageSide(tenths)) return;
  if (tenths == slot->Value()) return;
  *slot = tenths;
  // A length change recalculates and repaints but leaves the rulers alone, unlike Relayout.
  if (!score_) return;
  score_->Recalculate(0, -1);
  score_->RefreshWindows();
}

TQSOrientation TQSPage::Orientation() const {
  // Only a stored 1 is landscape; 0 and any other byte read as portrait.
  return Fields.Orientation == 1 ? TQSOrientation::poLandscape : TQSOrientation::poPortrait;
}

void TQSPage::SetOrientation(TQSOrientation orientation) {
  if (orientation == Orientation()) return;
  Fields.Orientation = static_cast<uint8_t>(orientation);
  // Turns the sides with the page, so 2100 x 2970 becomes 2970 x 2100. The paper size byte stays
  // as it is.
  std::swap(Fields.Width, Fields.Height);
  Relayout();
}

TQSPaperSize TQSPage::PaperSize() const {
  // Bytes of 28 and above read as Custom.
  return Fields.PaperSize < kPaperSizeCount ? static_cast<TQSPaperSize>(Fields.PaperSize) : TQSPaperSize::Custom;
}

void TQSPage::SetPaperSize(TQSPaperSize size) {
  if (static_cast<uint8_t>(size) == Fields.PaperSize) return;
  Fields.PaperSize = static_cast<uint8_t>(size);
  long double w, h;
  // A named size overwrites the lengths from the table in the current orientation, so A4 landscape
  // gives 2970 x 2100. Default and Custom keep the present lengths.
  if (PaperSizeMM(size, w, h)) {
    if (Orientation() == TQSOrientation::poLandscape) std::swap(w, h);
    Fields.Width = w * 10;
    Fields.Height = h * 10;
  }
  Relayout();
}

bool TQSPage::SetSheet(long double width, long double height) {
  // Both sides must be 500 to 20000 tenths.
  auto isSheet = [](long double v) { return IsPageSide(v) && v <= kMaxSheetTenths; };
  if (!isSheet(width) || !isSheet(height)) return false;
  TQSPaperSize size = TQSPaperSize::Custom;
  // Fallback orientation comes from the shape. A named match replaces size and orientation and
  // snaps the sides to the table: 2968 x 2102 becomes A4 landscape at 2970 x 2100. Unlike the
  // setters, this always lays out again.
  TQSOrientation orientation = width > height ? TQSOrientation::poLandscape : TQSOrientation::poPortrait;
  long double w = width, h = height;
  if (NamedPaperOf(width, height, size, orientation) && PaperSizeMM(size, w, h)) {
    w *= 10;
    h *= 10;
    if (orientation == TQSOrientation::poLandscape) std::swap(w, h);
  }
  Fields.PaperSize = static_cast<uint8_t>(size);
  Fields.Orientation = static_cast<uint8_t>(orientation);
  Fields.Width = w;
  Fields.Height = h;
  Relayout();
  return true;
}

TQSMetrix TQSPage::Metrix() const {
  // Bytes above rmPixels read as rmMM.
  return Fields.Metrix <= static_cast<uint8_t>(TQSMetrix::rmPixels) ? static_cast<TQSMetrix>(Fields.Metrix)
                                                                     : TQSMetrix::rmMM;
}

void TQSPage::SetMetrix(TQSMetrix metrix) {
  if (static_cast<uint8_t>(metrix) == Fields.Metrix) return;
  Fields.Metrix = static_cast<uint8_t>(metrix);
  // Lengths are kept in tenths, so a unit change only repaints the rulers.
  if (score_) score_->RefreshWindowRulers();
}

int TQSPage::PixelWidth() const {
  // Converts the stored tenths straight to pixels, whatever Metrix is, with kMaxPagePixels passed
  // to RoundPixels as its bound.
  return RoundPixels(TenthsToMetrix(TQSMetrix::rmPixels, Fields.Width.Value()), kMaxPagePixels);
}

int TQSPage::PixelHeight() const {
  return RoundPixels(TenthsToMetrix(TQSMetrix::rmPixels, Fields.Height.Value()), kMaxPagePixels);
}

void TQSPage::SwitchMetrix(TQSMetrix metrix) {
  // Only one level is saved: a second switch before RestoreMetrix overwrites it, so calls must
  // pair without nesting.
  savedMetrix_ = Metrix();
  Fields.Metrix = static_cast<uint8_t>(metrix);
}

void TQSPage::RestoreMetrix() { Fields.Metrix = static_cast<uint8_t>(savedMetrix_); }

void TQSPage::Assign(const TObject& source) {
  const auto* src = dynamic_cast<const TQSPage*>(&source);
  if (!src) RaiseAssignError(source.ClassName(), ClassName());
  if (src == this) return;
  // Brush and picture Assign each fire OnChange and repaint; then the fields and the surplus bytes
  // are copied, followed by one full relayout.
  brush_.Assign(src->brush_);
  picture_.Assign(src->picture_);
  Fields = src->Fields;
  surplus_ = src->surplus_;
  Relayout();
}

void TQSPage::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 1);
  // The field block is part 1, the part LoadFromStream looks for.
  WriteFields(s, Fields, surplus_);
  w.Finish();
}

void TQSPage::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    // A record without part 1 leaves the fields as they were.
    if (r.Has(1)) ReadFields(r, Fields, surplus_);
  });
  // A damaged file may hold any length (the layout would otherwise fill
  // pages kilometres long).
  LimitReadLengths();
}

bool TQSPage::MendReadSize(const TFields& before) {
  // Returns false when both sides are page sides. If a damaged file gives width 0 with A4
  // portrait, the result is 2100 x 2970 in the file's orientation.
  if (IsPageSide(Fields.Width.Value()) && IsPageSide(Fields.Height.Value())) return false;
  long double w, h;
  if (PaperSizeMM(PaperSize(), w, h)) {
    if (Orientation() == TQSOrientation::poLandscape) std::swap(w, h);
    Fields.Width = w * 10;
    Fields.Height = h * 10;
    return true;
  }
  // For Custom or Default: before's sides if both are page sides, else a new page's 1000 x 800
  // with portrait and Custom.
  const TFields fresh;
  const TFields& size = IsPageSide(before.Width.Value()) && IsPageSide(before.Height.Value()) ? before : fresh;
  Fields.Width = size.Width;
  Fields.Height = size.Height;
  Fields.Orientation = size.Orientation;
  Fields.PaperSize = size.PaperSize;
  return true;
}

void TQSPage::LimitReadLengths() {
  for (int index = dWidth; index <= dLineSpace; ++index) {
    Extended* slot = Slot(index);
    const long double v = slot->Value();
    // For example 250000 becomes 100000. NaN and infinity fail isfinite and are kept bit for bit.
    if (std::isfinite(v) && ClampTenths(v) != v) *slot = ClampTenths(v);
  }
}

}  // namespace qs
