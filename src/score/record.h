#pragma once
// Stream strings, field blocks and framed records: the building blocks of
// every binary format of the score (native files, undo snapshots, the
// clipboard).
//
// A framed record is an i32 body length, a u16 count of the sections
// present and the sections in the class's fixed order. Readers read the
// sections they know as far as the stored count goes, never past the
// record's end (nor a record it holds past its own), and always continue
// at the record's end, also after an error inside it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/extended.h"
#include "base/stream.h"
#include "base/strings.h"

namespace qs {

// The most entries a counted list of the binary formats holds (the items
// of a measure, the measures of a part, the pieces of a score ...): its
// count is 16 bits. Whatever a list's count says is read as far as the
// record's bytes hold its entries (ReadListCount); a list the program
// would write longer is refused before anything is written.
constexpr int kMaxListCount = 0xFFFF;
// Lists of strings read from a file with more entries than this are taken
// as empty.
constexpr int kMaxStreamListCount = 10000;
// What the binary files hold of a text: a string (or one line of a text) of
// at most kMaxStreamUnits code units (bytes of the data code page, or
// UTF-16 units of a wide string), a list (the lines of a text) of at most
// kMaxStreamListCount strings. Writing more is refused; a text read from
// another format is cut to this (CutStream... below) so that it can be
// saved.
constexpr size_t kMaxStreamUnits = 0xFFFF;
// The fewest bytes a record takes (its length and section count), and an
// item of a list (its kind byte and its record).
constexpr size_t kLeastRecordBytes = 4 + 2;
constexpr size_t kLeastItemBytes = 1 + kLeastRecordBytes;

// ---------------------------------------------------------------- strings
// A stream string is a u16 byte count and the bytes in the data code page;
// in memory it is UTF-8. A wide string is a u16 count of UTF-16 code units
// and the code units. Both are read and written with the characters a text
// keeps (KeptText, line ends included). Writing more than the 16-bit count
// can hold raises EWriteError rather than writing something that reads
// back wrong.
std::string ReadStreamString(TStream& s);
void WriteStreamString(TStream& s, const std::string& utf8);
std::string ReadStreamWideString(TStream& s);  // returned as UTF-8
void WriteStreamWideString(TStream& s, const std::string& utf8);
void ReadStreamStrings(TStream& s, TStringList& list);
void WriteStreamStrings(TStream& s, const TStringList& list);
// The same list read in full: a count above the list limit gives no lines,
// but the strings are still passed over so that what follows the list is
// read from its place.
std::vector<std::string> ReadStreamStringLines(TStream& s);
// The lines of texts and lyrics: wide strings, kept as UTF-8.
void ReadStreamWideStrings(TStream& s, std::vector<std::string>& lines);
void WriteStreamWideStrings(TStream& s, const std::vector<std::string>& lines);

// Writes a u16 count, refusing counts the format cannot hold (more than
// kMaxListCount, or the fewer a list holds that most names) with the
// message the user reads (ListTooLong); `what` names the list in the
// exception's own text.
void WriteCount16(TStream& s, size_t count, const char* what, int most = kMaxListCount);
// Reads the u16 count of a list whose entries take at least leastEach
// bytes each: a count of more entries than the bytes left to read (in the
// record being read) can hold, or than most, is damage, and raises
// EReadError with message, which ends the record.
int ReadListCount(TStream& s, size_t leastEach, const char* message, int most = kMaxListCount);

// A text cut to what a stream string (narrow or wide) holds, between
// characters; true when it was cut.
bool CutStreamString(std::string& utf8);
bool CutStreamWideString(std::string& utf8);
// The lines of a text (narrow or wide strings) cut to what a list holds:
// the first kMaxStreamListCount lines, each cut as above.
bool CutStreamStrings(std::vector<std::string>& lines);
bool CutStreamWideStrings(std::vector<std::string>& lines);

// ---------------------------------------------------------------- blocks
// Visits the fields of a field block in their declared order and widths,
// either writing them out or reading them back. A class describes its block
// once, in one function taking a TBlockIO, used for both directions:
//
//   void Fields(TBlockIO& b) { b.U8(Pitch); b.U8(Further1); b.U16(Time); ... }
//
// Reading a stored block shorter than the class's leaves the fields (or the
// bytes of a field) beyond it at their defaults.
class TBlockIO {
 public:
  static TBlockIO Writer() { return TBlockIO(nullptr, 0, false); }
  static TBlockIO Reader(const uint8_t* data, size_t size) { return TBlockIO(data, size, true); }

  bool Reading() const { return reading_; }
  // Bytes visited so far: at the end, the class's block size.
  size_t Position() const { return pos_; }
  const std::vector<uint8_t>& Written() const { return out_; }

  void U8(uint8_t& v) { Int(v); }
  void I8(int8_t& v) { Int(v); }
  void U16(uint16_t& v) { Int(v); }
  void I16(int16_t& v) { Int(v); }
  void U32(uint32_t& v) { Int(v); }
  void I32(int32_t& v) { Int(v); }
  void U64(uint64_t& v) { Int(v); }
  void Bool(bool& v);
  void Bytes(uint8_t* p, size_t n);
  template <size_t N>
  void Bytes(uint8_t (&a)[N]) { Bytes(a, N); }
  void F32(float& v);
  void F64(double& v);
  void Ext(Extended& v);

 private:
  TBlockIO(const uint8_t* data, size_t size, bool reading) : in_(data), size_(size), reading_(reading) {}
  template <class T>
  void Int(T& v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i, ++pos_) {
      if (reading_) {
        if (pos_ < size_) {
          u = static_cast<U>(u & ~(U(0xFF) << (8 * i)));
          u = static_cast<U>(u | (U(in_[pos_]) << (8 * i)));
        }
      } else {
        out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
      }
    }
    if (reading_) v = static_cast<T>(u);
  }

  const uint8_t* in_;
  size_t size_;
  bool reading_;
  size_t pos_ = 0;
  std::vector<uint8_t> out_;
};

// Section 1 of a record: u16 block size, then the block. Bytes of a stored
// block longer than the class's go to `surplus` and are written back after
// the class's own fields, so newer data survives a round trip.
template <class F>
void WriteBlock(TStream& s, F&& fields, const std::vector<uint8_t>& surplus = {}) {
  TBlockIO b = TBlockIO::Writer();
  fields(b);
  WriteCount16(s, b.Written().size() + surplus.size(), "field block");
  s.WriteBuffer(b.Written().data(), b.Written().size());
  s.WriteBuffer(surplus.data(), surplus.size());
}

template <class F>
void ApplyBlock(const std::vector<uint8_t>& data, F&& fields, std::vector<uint8_t>* surplus) {
  TBlockIO b = TBlockIO::Reader(data.data(), data.size());
  fields(b);
  if (surplus) {
    surplus->clear();
    if (data.size() > b.Position()) surplus->assign(data.begin() + static_cast<long>(b.Position()), data.end());
  }
}

template <class F>
void ReadBlock(TStream& s, F&& fields, std::vector<uint8_t>* surplus = nullptr) {
  uint16_t size = s.ReadU16();
  ApplyBlock(s.ReadBytes(size), fields, surplus);
}

// ---------------------------------------------------------------- records
// Writing: construct, write the sections, Finish(). The body length is
// patched in place, and the stream is left at its end.
class TRecordWriter {
 public:
  TRecordWriter(TStream& s, uint16_t sectionCount);
  void Finish();

 private:
  TStream& s_;
  int64_t start_;
};

struct TRecordReader {
  TStream& S;
  uint16_t SectionCount;
  int64_t End;  // stream position of the record's end
  bool Has(int section) const { return SectionCount >= section; }
  // Bytes left before the record's end.
  int64_t Remaining() const { return End - S.Position(); }
  // count bytes of this record; EReadError when the record holds fewer
  // (a count read from the record must not reach into what follows it).
  std::vector<uint8_t> ReadBytes(size_t count) const {
    if (Remaining() < 0 || count > static_cast<uint64_t>(Remaining())) throw EReadError();
    return S.ReadBytes(count);
  }
};

// Section 1 inside a record: a block size reaching past the record's end is
// damage, and the fields keep their values.
template <class F>
void ReadBlock(TRecordReader& r, F&& fields, std::vector<uint8_t>* surplus = nullptr) {
  uint16_t size = r.S.ReadU16();
  ApplyBlock(r.ReadBytes(size), fields, surplus);
}

// Opens a record: raises EReadError when its length cannot be right, also
// when it runs past what is left of the record being read around it
// (damage of that record, which ends there). Runs body for its sections
// with the stream's reads kept within the record, swallows any error the
// body raises and leaves the stream at the record's end: each byte of a
// record is read once, by the record or the records it holds.
TRecordReader OpenRecord(TStream& s);
void CloseRecord(TRecordReader& r);

template <class F>
void ReadRecord(TStream& s, F&& body) {
  TRecordReader r = OpenRecord(s);
  try {
    TReadLimit limit(s, r.End);
    body(r);
  } catch (const std::exception&) {
    // A damaged record keeps what was read before the damage.
  }
  CloseRecord(r);
}

// Skips a record by its length (an item of unknown kind).
void SkipRecord(TStream& s);

// count little-endian 16-bit values of this record; EReadError when it
// holds fewer.
std::vector<int16_t> ReadRecordI16s(TRecordReader& r, size_t count);
// The lines of a text inside a record. A count the list reader would refuse
// ends the record, so that what follows the lines is not read from inside
// them.
void ReadRecordWideStrings(TRecordReader& r, std::vector<std::string>& lines);

// Section 1 from and to a class's TFields (which has Visit(TBlockIO&)).
template <class T>
void WriteFields(TStream& s, const T& fields, const std::vector<uint8_t>& surplus) {
  T copy = fields;
  WriteBlock(s, [&](TBlockIO& b) { copy.Visit(b); }, surplus);
}
template <class T>
void ReadFields(TRecordReader& r, T& fields, std::vector<uint8_t>& surplus) {
  ReadBlock(r, [&](TBlockIO& b) { fields.Visit(b); }, &surplus);
}

// Records that hold only the field block, declaring sectionCount sections.
template <class T>
void WriteBlockRecord(TStream& s, uint16_t sectionCount, const T& fields, const std::vector<uint8_t>& surplus) {
  TRecordWriter w(s, sectionCount);
  WriteFields(s, fields, surplus);
  w.Finish();
}
template <class T>
void ReadBlockRecord(TStream& s, T& fields, std::vector<uint8_t>& surplus) {
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) ReadFields(r, fields, surplus);
  });
}

}  // namespace qs
