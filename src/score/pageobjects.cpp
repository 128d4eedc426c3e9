/*
 * Defines the items placed on score pages (text, page marks, images, lines, rectangles and arcs)
 * and user symbols that own lists of such items. Each TFields::Visit lists an item's fixed block
 * in record order. Save and Load wrap that block, plus any strings, picture or child items, in
 * numbered record parts; a part missing from a record leaves its members as they were. Assign
 * copies the block through AssignBlock and then any extra members. CreatePageItem maps a kind to a
 * new object, and InsertByPage keeps a list ordered by page.
 */
#include "score/pageobjects.h"

#include "base/exceptions.h"
#include "score/record.h"

namespace qs {


// ---------------------------------------------------------------- text

void TQSText::TFields::Visit(TBlockIO& b) {
  // Further13 and Further22 carry bytes of the block that have no named field, passing them
  // through unchanged between load and save.
  b.I16(X);
  b.I16(Y);
  b.I16(Width);
  b.I16(Height);
  b.U16(Page);
  b.U8(Align);
  b.U8(FontSize);
  b.U8(FontStyle);
  b.Bytes(Further13);
  b.U32(Color);
  b.U16(Angle);
  b.Bytes(Further22);
}

TQSText::TQSText(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Text; }

TQSText::TAlignment TQSText::Alignment() const {
  // Bits 4 and 5 of Align choose the alignment: Align 0x25 gives (0x25 >> 4) & 3 = 2, right. Both
  // 0 and 3 mean left.
  switch ((Fields.Align >> 4) & 3) {
    case 1:
      return TAlignment::Center;
    case 2:
      return TAlignment::Right;
    default:
      return TAlignment::Left;
  }
}

void TQSText::Assign(const TQSItem& source) {
  if (&source == this) return;
  AssignBlock(*this, source);
  // The source must be a TQSText; the static_cast does no check.
  const TQSText& src = static_cast<const TQSText&>(source);
  FontName = src.FontName;
  // Source lines are added after those this text already holds; FontName is replaced.
  Lines.insert(Lines.end(), src.Lines.begin(), src.Lines.end());
  // Size is zeroed after the block copy, so the copy does not keep the source's size.
  Fields.Width = 0;
  Fields.Height = 0;
}

void TQSText::SaveToStream(TStream& s) const {
  // Three parts: the block, the lines as wide strings, and the font name.
  TRecordWriter w(s, 3);
  WriteFields(s, Fields, BlockSurplus);
  WriteStreamWideStrings(s, Lines);
  WriteStreamString(s, FontName);
  w.Finish();
}

void TQSText::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (r.Has(2)) {
      // Lines is replaced only once the whole part has been read into the local vector.
      std::vector<std::string> lines;
      ReadRecordWideStrings(r, lines);
      Lines = std::move(lines);
    }
    if (r.Has(3)) FontName = ReadStreamString(r.S);
  });
}

// ---------------------------------------------------------------- page mark

void TQSPageMark::TFields::Visit(TBlockIO& b) {
  b.I16(X);
  b.I16(Y);
  b.I16(Width);
  b.I16(Height);
  // IsDate and Format are stored here; the code shown here never reads them.
  b.U8(IsDate);
  b.U8(Further9);
  b.U16(Page);
  b.U8(Format);
  b.U8(FontSize);
  b.U8(FontStyle);
  b.U8(Further15);
  b.U32(Color);
  b.U16(Angle);
  b.Bytes(Further22);
}

TQSPageMark::TQSPageMark(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::PageMark; }

void TQSPageMark::Assign(const TQSItem& source) {
  if (&source == this) return;
  AssignBlock(*this, source);
  // The source must be a TQSPageMark; as with text, the size is zeroed after the copy.
  FontName = static_cast<const TQSPageMark&>(source).FontName;
  Fields.Width = 0;
  Fields.Height = 0;
}

void TQSPageMark::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 2);
  WriteFields(s, Fields, BlockSurplus);
  WriteStreamString(s, FontName);
  w.Finish();
}

void TQSPageMark::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (r.Has(2)) FontName = ReadStreamString(r.S);
  });
}

// ---------------------------------------------------------------- image

void TQSImage::TFields::Visit(TBlockIO& b) {
  b.I16(X);
  b.I16(Y);
  b.I16(Width);
  b.I16(Height);
  b.U16(Page);
  b.U8(Flags);
  b.U8(Further11);
}

TQSImage::TQSImage(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Image; }

void TQSImage::Assign(const TQSItem& source) {
  if (&source == this) return;
  AssignBlock(*this, source);
  // Unlike text and page marks, an image keeps the source's size.
  Picture.Assign(static_cast<const TQSImage&>(source).Picture);
}

void TQSImage::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 2);
  WriteFields(s, Fields, BlockSurplus);
  WritePicture(s, Picture);
  w.Finish();
}

void TQSImage::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    // ReadPicture is given the record's end along with the stream.
    if (r.Has(2)) ReadPicture(s, Picture, r.End);
  });
}

// ---------------------------------------------------------------- line

void TQSLine::TFields::Visit(TBlockIO& b) {
  b.I16(X1);
  b.I16(Y1);
  b.I16(X2);
  b.I16(Y2);
  b.U16(Page);
  b.U8(Ends);
  b.U8(LineWidth);
  b.U32(Color);
  b.U8(PenStyle);
}

TQSLine::TQSLine(TQSItemOwner* owner) : TQSItem(owner) { ItemType = kind::Line; }

// Lines, rectangles and arcs have only a block, saved as a one-part record.
void TQSLine::Assign(const TQSItem& source) { AssignBlock(*this, source); }
void TQSLine::SaveToStream(TStream& s) const { WriteBlockRecord(s, 1, Fields, BlockSurplus); }
void TQSLine::LoadFromStream(TStream& s) { ReadBlockRecord(s, Fields, BlockSurplus); }

// ---------------------------------------------------------------- rectangle

void TQSRectangle::TFields::Visit(TBlockIO& b) {
  b.I16(X);
  b.I16(Y);
  b.I16(Width);
  b.I16(Height);
  b.U16(Page);
  b.U8(Further10);
  b.U8(LineWidth);
  b.U32(LineColor);
  b.U8(PenStyle);
  b.Bytes(Further17);
  b.U32(FillColor);
  b.U8(FillStyle);
}

TQSRectangle::TQSRectangle(TQSItemOwner* owner) : TQSItem(owner) {}

void TQSRectangle::Assign(const TQSItem& source) { AssignBlock(*this, source); }
void TQSRectangle::SaveToStream(TStream& s) const { WriteBlockRecord(s, 1, Fields, BlockSurplus); }
void TQSRectangle::LoadFromStream(TStream& s) { ReadBlockRecord(s, Fields, BlockSurplus); }

// ---------------------------------------------------------------- arc

void TQSArc::TFields::Visit(TBlockIO& b) {
  b.I16(X);
  b.I16(Y);
  b.I16(Width);
  b.I16(Height);
  b.I16(AX);
  b.I16(AY);
  b.I16(BX);
  b.I16(BY);
  b.U16(Page);
  b.U8(Further18);
  b.U8(LineWidth);
  b.U32(LineColor);
  b.U8(PenStyle);
  b.Bytes(Further25);
  b.U32(FillColor);
  b.U8(FillStyle);
}

TQSArc::TQSArc(TQSItemOwner* owner) : TQSItem(owner) {
  // Both arc points start at corners of the default box: A at top left, B at bottom right, with
  // each sum cast to 16 bits.
  Fields.AX = Fields.X;
  Fields.AY = Fields.Y;
  Fields.BX = static_cast<int16_t>(Fields.X + Fields.Width);
  Fields.BY = static_cast<int16_t>(Fields.Y + Fields.Height);
}

void TQSArc::Assign(const TQSItem& source) { AssignBlock(*this, source); }
void TQSArc::SaveToStream(TStream& s) const { WriteBlockRecord(s, 1, Fields, BlockSurplus); }
void TQSArc::LoadFromStream(TStream& s) { ReadBlockRecord(s, Fields, BlockSurplus); }

// ---------------------------------------------------------------- user symbol

void TQSUserSymbol::TFields::Visit(TBlockIO& b) {
  b.I16(First);
  b.I16(Second);
}

void TQSUserSymbol::CopyItems(const std::vector<TQSItem*>& items) {
  // Copy from a snapshot: the source may be this symbol's own list.
  std::vector<TQSItem*> snapshot(items);
  for (TQSItem* src : snapshot) {
    // Kinds CreateItemByKind does not know are skipped. Each copy joins Items before Assign, so
    // the list owns it from the start.
    TQSItem* copy = CreateItemByKind(src->ItemType, this);
    if (!copy) continue;
    Items.Add(copy);
    copy->Assign(*src);
  }
}

void TQSUserSymbol::CopyItems(const TQSItemList& items) {
  CopyItems(std::vector<TQSItem*>(items.begin(), items.end()));
}

void TQSUserSymbol::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 2);
  WriteFields(s, Fields, BlockSurplus);
  // Two parts: the block, then the child items.
  WriteItemList(s, Items);
  w.Finish();
}

void TQSUserSymbol::LoadFromStream(TStream& s) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, Fields, BlockSurplus);
    if (!r.Has(2)) return;
    // Read items are added after any already held; the 16-bit count allows up to 65535.
    uint16_t count = s.ReadU16();
    for (int i = 0; i < count; ++i) {
      TQSItemType k = s.ReadU8();
      TQSItem* item = CreateItemByKind(k, this);
      if (!item) {
        // A record of unknown kind is skipped as a whole so that the following items stay in step.
        SkipRecord(s);
        continue;
      }
      Items.Add(item);  // owned before reading, so a damaged record loses nothing
      LoadNewItem(item, s);
    }
  });
}

// ---------------------------------------------------------------- factory

TQSItem* CreatePageItem(TQSItemType k, TQSItemOwner* owner) {
  // Unknown kinds give null. Rectangle and Ellipse share TQSRectangle, and Arc, Pie and
  // ChordSegment share TQSArc.
  switch (k) {
    case kind::Text:
      return new TQSText(owner);
    case kind::Image:
      return new TQSImage(owner);
    case kind::Line:
      return new TQSLine(owner);
    case kind::Rectangle:
    case kind::Ellipse:
      return new TQSRectangle(owner);
    case kind::Arc:
    case kind::Pie:
    case kind::ChordSegment:
      return new TQSArc(owner);
    case kind::PageMark:
      return new TQSPageMark(owner);
    default:
      return nullptr;
  }
}

void InsertByPage(TQSItemList& list, TQSItem* object) {
  // Expects the list sorted by page. The scan stops at the first item whose page is not lower, so
  // inserting page 3 into pages 1, 3, 5 gives 1, 3 (new), 3, 5.
  const int page = object->PageNumber();
  int at = 0;
  while (at < list.Count() && list.Get(at)->PageNumber() < page) ++at;
  list.Insert(at, object);
}

}  // namespace qs
