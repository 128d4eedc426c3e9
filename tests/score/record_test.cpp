// The record framing: stream strings and lists, field blocks, framed
// records and item lists, byte for byte.
#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "../common/hollow_notes.h"
#include "score/item.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/record.h"
#include "score/test_support.h"

using namespace qs;
using qs::test::TBytes;
using qs::test::TCountingStream;
using qs::test::TTestOwner;

namespace {

// A class with three sections: a 3-byte block, a string and a string list.
class TFake : public TQSItem {
 public:
  struct TFields {
    uint16_t A = 0x1111;
    uint8_t B = 0x22;
    void Visit(TBlockIO& b) {
      b.U16(A);
      b.U8(B);
    }
  };
  TFake() : TQSItem(nullptr) {}
  TFields Fields;
  std::string Name = "default";
  TStringList List{"x"};

  void SaveToStream(TStream& s) const override {
    TRecordWriter w(s, 3);
    TFields f = Fields;
    WriteBlock(s, [&](TBlockIO& b) { f.Visit(b); }, BlockSurplus);
    WriteStreamString(s, Name);
    WriteStreamStrings(s, List);
    w.Finish();
  }
  void LoadFromStream(TStream& s) override {
    ReadRecord(s, [&](TRecordReader& r) {
      if (r.Has(1)) ReadBlock(s, [&](TBlockIO& b) { Fields.Visit(b); }, &BlockSurplus);
      if (r.Has(2)) Name = ReadStreamString(s);
      if (r.Has(3)) ReadStreamStrings(s, List);
    });
  }
};

template <class F>
std::vector<uint8_t> Written(F&& write) {
  TMemoryStream s;
  write(s);
  return s.Bytes();
}

}  // namespace

TEST(StreamStrings, StoredBytes) {
  EXPECT_EQ(Written([](TStream& s) { WriteStreamString(s, ""); }), TBytes().U16(0).Get());
  EXPECT_EQ(Written([](TStream& s) { WriteStreamStrings(s, TStringList{}); }), TBytes().U16(0).Get());
  EXPECT_EQ(Written([](TStream& s) { WriteStreamWideStrings(s, {}); }), TBytes().U16(0).Get());
  EXPECT_EQ(Written([](TStream& s) { WriteStreamString(s, "abc"); }), TBytes().Str("abc").Get());
  // Counted in UTF-16 code units: three characters, six bytes.
  EXPECT_EQ(Written([](TStream& s) { WriteStreamWideString(s, "a\xCE\xA9z"); }),
            TBytes().U16(3).U16('a').U16(0x03A9).U16('z').Get());
  EXPECT_EQ(Written([](TStream& s) { WriteStreamStrings(s, TStringList{"a", ""}); }),
            TBytes().U16(2).Str("a").Str("").Get());
}

TEST(StreamStrings, ListCountLimitOnReading) {
  // 10,000 entries read fully; 10,001 read as an empty list, the stream
  // left right after the count.
  TBytes full;
  full.U16(10000);
  for (int i = 0; i < 10000; ++i) full.Str("s");
  TMemoryStream s = full.Stream();
  TStringList list;
  ReadStreamStrings(s, list);
  EXPECT_EQ(list.Count(), 10000);
  EXPECT_EQ(s.Remaining(), 0);

  for (bool wide : {false, true}) {
    TMemoryStream over = TBytes().U16(10001).Str("s").Stream();
    if (wide) {
      std::vector<std::string> lines{"old"};
      ReadStreamWideStrings(over, lines);
      EXPECT_TRUE(lines.empty());
    } else {
      TStringList l{"old"};
      ReadStreamStrings(over, l);
      EXPECT_TRUE(l.Empty());
    }
    EXPECT_EQ(over.Position(), 2);
  }
}

TEST(StreamStrings, WritingMoreThanTheCountHoldsIsRefused) {
  TMemoryStream s;
  EXPECT_THROW(WriteStreamString(s, std::string(65536, 'a')), EWriteError);
  EXPECT_THROW(WriteStreamWideString(s, std::string(65536, 'a')), EWriteError);
  TStringList many;
  many.Items().assign(65536, "");
  EXPECT_THROW(WriteStreamStrings(s, many), EWriteError);
  WriteStreamString(s, std::string(65535, 'a'));  // the largest that fits
  EXPECT_EQ(s.Size(), 2 + 65535);
}

// A list longer than a reader takes (it would read back empty) is refused
// as well; the texts of other formats are cut to what is written whole:
// 10,000 lines of 65,535 code units, between characters.
TEST(StreamStrings, ListsAReaderWouldEmptyAreRefusedAndTextsAreCutToWhatIsWritten) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    std::vector<std::string> lines(10001, "x");
    const auto list = [](const std::vector<std::string>& l) {
      TStringList out;
      out.Items() = l;
      return out;
    };
    TMemoryStream s;
    if (wide) EXPECT_THROW(WriteStreamWideStrings(s, lines), EWriteError);
    else EXPECT_THROW(WriteStreamStrings(s, list(lines)), EWriteError);
    const auto cut = [wide](std::vector<std::string>& l) { return wide ? CutStreamWideStrings(l) : CutStreamStrings(l); };
    EXPECT_TRUE(cut(lines));
    EXPECT_EQ(lines.size(), 10000u);
    // Read back whole.
    TMemoryStream written;
    if (wide) WriteStreamWideStrings(written, lines);
    else WriteStreamStrings(written, list(lines));
    written.Seek(0, SeekOrigin::Begin);
    std::vector<std::string> read;
    if (wide) ReadStreamWideStrings(written, read);
    else read = ReadStreamStringLines(written);
    EXPECT_EQ(read, lines);
    EXPECT_FALSE(cut(lines)) << "what fits is kept";
  }
  struct TCase {
    std::string Text;
    size_t Narrow, Wide;  // the bytes each keeps
  };
  const std::string omega = "\xCE\xA9", clef = "\xF0\x9D\x84\x9E";  // one UTF-16 unit, two
  for (const TCase& c : {TCase{std::string(70000, 'a'), 65535, 65535},
                         TCase{std::string(65535, 'a'), 65535, 65535},
                         TCase{"a" + [&] { std::string t; for (int i = 0; i < 40000; ++i) t += clef; return t; }(),
                               1 + 65534 * 4, 1 + 32767 * 4},
                         TCase{[&] { std::string t; for (int i = 0; i < 70000; ++i) t += omega; return t; }(),
                               65535 * 2, 65535 * 2}}) {
    std::string narrow = c.Text, wide = c.Text;
    EXPECT_EQ(CutStreamString(narrow), c.Narrow < c.Text.size());
    EXPECT_EQ(CutStreamWideString(wide), c.Wide < c.Text.size());
    EXPECT_EQ(narrow.size(), std::min(c.Narrow, c.Text.size()));
    EXPECT_EQ(wide.size(), std::min(c.Wide, c.Text.size()));
    TMemoryStream s;
    WriteStreamString(s, narrow);
    WriteStreamWideString(s, wide);
  }
}

TEST(RecordFraming, WriterPatchesTheBodyLength) {
  TFake f;
  f.Fields.A = 0x0201;
  f.Fields.B = 3;
  f.Name = "n";
  f.List = TStringList{"p", "q"};
  TBytes body;
  body.U16(3).U16(3).U8(1).U8(2).U8(3).Str("n").U16(2).Str("p").Str("q");
  EXPECT_EQ(Written([&](TStream& s) { f.SaveToStream(s); }), TBytes().Record(body).Get());
}

TEST(RecordFraming, FewerSectionsKeepDefaults) {
  // Section count 1 with a 2-byte block: B and sections 2 and 3 keep their
  // defaults, and the reader ends at the stored end.
  TBytes b;
  b.Record(TBytes().U16(1).U16(2).U16(0x4321)).U8(0xEE);
  TMemoryStream s = b.Stream();
  TFake f;
  f.LoadFromStream(s);
  EXPECT_EQ(f.Fields.A, 0x4321);
  EXPECT_EQ(f.Fields.B, 0x22);
  EXPECT_EQ(f.Name, "default");
  EXPECT_EQ(f.List, TStringList{"x"});
  EXPECT_EQ(s.Position(), static_cast<int64_t>(b.Size()) - 1);
}

TEST(RecordFraming, UnknownTrailingSectionsAreSkipped) {
  TBytes first;
  first.U16(5).U16(3).U16(7).U8(8).Str("a").U16(1).Str("b").U32(0xDEADBEEF).Str("newer section");
  TBytes second;
  second.U16(2).U16(3).U16(9).U8(10).Str("c");
  TMemoryStream s = TBytes().Record(first).Record(second).Stream();
  TFake f1, f2;
  f1.LoadFromStream(s);
  f2.LoadFromStream(s);
  EXPECT_EQ(f1.Name, "a");
  EXPECT_EQ(f1.List, TStringList{"b"});
  EXPECT_EQ(f2.Fields.A, 9);
  EXPECT_EQ(f2.Fields.B, 10);
  EXPECT_EQ(f2.Name, "c");
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(RecordFraming, LongerBlockIsKeptAndWrittenBack) {
  TBytes b;
  b.Record(TBytes().U16(3).U16(6).U16(1).U8(2).U8(0xA1).U8(0xA2).U8(0xA3).Str("n").U16(0));
  TMemoryStream s = b.Stream();
  TFake f;
  f.LoadFromStream(s);
  EXPECT_EQ(f.Fields.A, 1);
  EXPECT_EQ(f.Fields.B, 2);
  EXPECT_EQ(f.BlockSurplus, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(Written([&](TStream& out) { f.SaveToStream(out); }), b.Get());
}

TEST(RecordFraming, ErrorInsideARecordSkipsToItsEnd) {
  // The string list claims more strings than the record holds; the reader
  // stops at the record's end and the next record reads normally.
  TBytes first;
  first.U16(3).U16(3).U16(5).U8(6).Str("kept").U16(3).Str("only one");
  TBytes second;
  second.U16(2).U16(3).U16(7).U8(8).Str("next");
  TMemoryStream s = TBytes().Record(first).Record(second).Stream();
  TFake f1, f2;
  f1.LoadFromStream(s);
  EXPECT_EQ(f1.Fields.A, 5);
  EXPECT_EQ(f1.Name, "kept");
  f2.LoadFromStream(s);
  EXPECT_EQ(f2.Name, "next");
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(RecordFraming, ImpossibleBodyLengthRaises) {
  // Negative, too short to hold the section count, or past the stream's end.
  for (int32_t length : {-1, int32_t(INT32_MIN), 0, 1, 7}) {
    SCOPED_TRACE(length);
    TMemoryStream s = TBytes().I32(length).U16(1).U16(0).Stream();
    TFake f;
    EXPECT_THROW(f.LoadFromStream(s), EReadError);
    TMemoryStream skip = TBytes().I32(length).U16(1).U16(0).Stream();
    if (length >= 0 && length <= 4) continue;  // a short record can be skipped
    EXPECT_THROW(SkipRecord(skip), EReadError);
  }
}

TEST(ItemList, UnknownKindIsSkippedByItsLength) {
  TQSLine line(nullptr);
  line.Fields.X2 = 77;
  TMemoryStream lineRecord;
  line.SaveToStream(lineRecord);
  TBytes b;
  b.U16(3).U8(99).Record(TBytes().U16(1).U16(0)).U8(5).Record(TBytes().U16(0)).U8(kind::Line).Raw(lineRecord.Bytes());
  TMemoryStream s = b.Stream();
  TTestOwner owner;
  ReadItemList(s, &owner);
  ASSERT_EQ(owner.Items.Count(), 1);
  EXPECT_EQ(owner.Items[0]->ItemType, kind::Line);
  EXPECT_EQ(static_cast<TQSLine*>(owner.Items[0])->Fields.X2, 77);
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(ItemList, ItemRecordRunningPastTheStreamRaises) {
  TMemoryStream s = TBytes().U16(2).U8(kind::Line).I32(1000).U16(1).Stream();
  TTestOwner owner;
  EXPECT_THROW(ReadItemList(s, &owner), EReadError);
  TMemoryStream unknown = TBytes().U16(1).U8(99).I32(-6).U16(0).Stream();
  EXPECT_THROW(ReadItemList(unknown, &owner), EReadError);
}

// An item whose record runs past what is left of the record holding it
// (though not past the stream) is damage of the holder: the holder keeps
// what it read before and ends at its own end, and the record after it
// reads from its place.
TEST(ItemList, AnItemLongerThanWhatIsLeftOfItsHolderEndsTheHolder) {
  TQSLine line(nullptr);
  line.Fields.X2 = 77;
  TMemoryStream lineRecord;
  line.SaveToStream(lineRecord);
  // A note of two lines, the second one's length reaching 20 bytes into
  // the note after it.
  TBytes holder;
  holder.U16(2).U16(0).U16(2).U8(kind::Line).Raw(lineRecord.Bytes());
  holder.U8(kind::Line).I32(20).U16(1).U16(0);
  TBytes next;
  next.U16(2).U16(4).U8(0x43).U8(0).U16(96).U16(1).U8(kind::Line).Raw(lineRecord.Bytes());
  TCountingStream s(TBytes().U16(2).U8(kind::Note).Record(holder).U8(kind::Note).Record(next).Get());
  TTestOwner owner;
  ReadItemList(s, &owner);
  ASSERT_EQ(owner.Items.Count(), 2);
  const auto* first = static_cast<TQSNote*>(owner.Items[0]);
  ASSERT_EQ(first->ItemCount(), 1) << "the line that runs past the note is not read";
  EXPECT_EQ(static_cast<TQSLine*>(first->GetItem(0))->Fields.X2, 77);
  const auto* second = static_cast<TQSNote*>(owner.Items[1]);
  EXPECT_EQ(second->Fields.Pitch, 0x43);
  EXPECT_EQ(second->Fields.Time, 96);
  EXPECT_EQ(second->ItemCount(), 1);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_LE(s.BytesRead, s.Size()) << "no byte is read twice";
}

// A row of notes each promising 65,535 items it does not hold: every note
// is read once, holding nothing, and the bytes once; the reading costs
// what the row holds.
TEST(ItemList, ItemsPromisedBeyondTheirHoldersEndAreNotRead) {
  for (int notes : {1, 2, 12}) {
    SCOPED_TRACE(notes);
    TCountingStream s(TBytes().U16(notes).Raw(test::HollowNoteRecords(notes)).Get());
    TTestOwner owner;
    ReadItemList(s, &owner);
    ASSERT_EQ(owner.Items.Count(), notes);
    for (TQSItem* item : owner.Items) EXPECT_EQ(static_cast<TQSNote*>(item)->ItemCount(), 0);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.BytesRead, s.Size());
  }
}

TEST(ItemList, WrittenWithKindBytesOutsideTheRecords) {
  TTestOwner owner;
  auto* line = static_cast<TQSLine*>(CreateItemByKind(kind::Line, &owner));
  line->Fields.Page = 3;
  TMemoryStream record;
  line->SaveToStream(record);
  EXPECT_EQ(Written([&](TStream& s) { WriteItemList(s, owner.Items); }),
            TBytes().U16(1).U8(kind::Line).Raw(record.Bytes()).Get());
}
