#include "score/record.h"

#include <cstring>

#include "base/filemessages.h"
#include "base/text.h"

namespace qs {

namespace {

// How a refused text is named to the user: its first characters.
constexpr size_t kNamedCharacters = 40;

std::string Beginning(const std::string& utf8) {
  size_t end = 0;
  for (size_t i = 0, n = 0; i < utf8.size() && n < kNamedCharacters; ++n) {
    NextCodePoint(utf8, i);
    end = i;
  }
  std::string shown = utf8.substr(0, end);
  for (char& c : shown)
    if (c == '\r' || c == '\n') c = ' ';
  return end < utf8.size() ? shown + "..." : shown;
}

// Writes a u16 count of at most limit; more is refused with the message
// the user reads: the text it names by its beginning (for a text), the
// count and the limit.
void WriteCountUpTo(TStream& s, size_t count, size_t limit, const char* what, TFileMessage message,
                    const std::string* named = nullptr) {
  if (count > limit) {
    std::vector<std::string> args;
    if (named) args.push_back(Beginning(*named));
    args.push_back(std::to_string(count));
    args.push_back(std::to_string(limit));
    throw EFileMessage<EWriteError>(message, std::move(args),
                                    std::string("Cannot save: ") + what + " too long (" + std::to_string(count) +
                                        ", at most " + std::to_string(limit) + ")");
  }
  s.WriteU16(static_cast<uint16_t>(count));
}

// The count of a line of a text, and of the lines of a text.
void WriteLineUnits(TStream& s, size_t units, const std::string& utf8) {
  WriteCountUpTo(s, units, kMaxStreamUnits, "text", TFileMessage::TextLineTooLong, &utf8);
}

void WriteLineCount(TStream& s, size_t count, const std::string& firstLine) {
  WriteCountUpTo(s, count, kMaxStreamListCount, "list", TFileMessage::TextTooManyLines, &firstLine);
}

// Cuts utf8 after the last whole character whose units (as units counts
// them) stay within kMaxStreamUnits.
template <class Units>
bool CutToUnits(std::string& utf8, Units units) {
  size_t total = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t at = i;
    total += units(NextCodePoint(utf8, i));
    if (total > kMaxStreamUnits) {
      utf8.resize(at);
      return true;
    }
  }
  return false;
}

template <class CutLine>
bool CutLines(std::vector<std::string>& lines, CutLine cutLine) {
  bool cut = lines.size() > static_cast<size_t>(kMaxStreamListCount);
  if (cut) lines.resize(kMaxStreamListCount);
  for (std::string& line : lines) cut = cutLine(line) || cut;
  return cut;
}

}  // namespace

void WriteCount16(TStream& s, size_t count, const char* what, int most) {
  WriteCountUpTo(s, count, static_cast<size_t>(most), what, TFileMessage::ListTooLong);
}

int ReadListCount(TStream& s, size_t leastEach, const char* message, int most) {
  const uint16_t count = s.ReadU16();
  if (count > most || static_cast<int64_t>(count * leastEach) > s.Remaining()) throw EReadError(message);
  return count;
}

bool CutStreamString(std::string& utf8) {
  // A byte a character in the single-byte code pages; in UTF-8 what it
  // writes (a byte that is no UTF-8 becomes a character of three).
  const bool utf8Page = DefaultCodePage() == CodePage::Utf8;
  return CutToUnits(utf8, [utf8Page](char32_t c) -> size_t {
    if (!utf8Page || c < 0x80) return 1;
    return c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  });
}

bool CutStreamWideString(std::string& utf8) {
  return CutToUnits(utf8, [](char32_t c) -> size_t { return c >= 0x10000 ? 2 : 1; });
}

bool CutStreamStrings(std::vector<std::string>& lines) { return CutLines(lines, CutStreamString); }
bool CutStreamWideStrings(std::vector<std::string>& lines) { return CutLines(lines, CutStreamWideString); }

// A text is read and written with the characters a text keeps
// (base/text.h): an invisible one or a noncharacter would be a box where
// it is drawn, and would be written as a "?" in the single-byte code
// pages. Every text a file, a clip or a snapshot holds comes in here, so
// the score holds no other, whoever wrote the bytes. Line ends stay: a
// name may break into lines where it is shown.
std::string ReadStreamString(TStream& s) {
  uint16_t n = s.ReadU16();
  std::vector<uint8_t> bytes = s.ReadBytes(n);
  return KeptText(AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())), true);
}

void WriteStreamString(TStream& s, const std::string& utf8) {
  std::string ansi = Utf8ToAnsi(KeptText(utf8, true));
  WriteLineUnits(s, ansi.size(), utf8);
  s.WriteBuffer(ansi.data(), ansi.size());
}

std::string ReadStreamWideString(TStream& s) {
  uint16_t n = s.ReadU16();
  std::vector<uint8_t> bytes = s.ReadBytes(size_t(n) * 2);
  std::u16string w(n, u'\0');
  for (size_t i = 0; i < n; ++i) w[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return KeptText(Utf16ToUtf8(w), true);
}

void WriteStreamWideString(TStream& s, const std::string& utf8) {
  std::u16string w = Utf8ToUtf16(KeptText(utf8, true));
  WriteLineUnits(s, w.size(), utf8);
  std::vector<uint8_t> bytes(w.size() * 2);
  for (size_t i = 0; i < w.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(w[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(w[i] >> 8);
  }
  s.WriteBuffer(bytes.data(), bytes.size());
}

void ReadStreamStrings(TStream& s, TStringList& list) {
  list.Clear();
  uint16_t n = s.ReadU16();
  if (n > kMaxStreamListCount) return;
  for (int i = 0; i < n; ++i) list.Add(ReadStreamString(s));
}

std::vector<std::string> ReadStreamStringLines(TStream& s) {
  const uint16_t count = s.ReadU16();
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string line = ReadStreamString(s);
    if (count <= kMaxStreamListCount) lines.push_back(std::move(line));
  }
  return lines;
}

void WriteStreamStrings(TStream& s, const TStringList& list) {
  // A longer list would read back empty.
  static const std::string kNone;
  WriteLineCount(s, static_cast<size_t>(list.Count()), list.Empty() ? kNone : list[0]);
  for (const auto& str : list) WriteStreamString(s, str);
}

namespace {
// Appends count wide strings: those of a list whose count is read.
void ReadWideLines(TStream& s, uint16_t count, std::vector<std::string>& lines) {
  for (int i = 0; i < count; ++i) lines.push_back(ReadStreamWideString(s));
}
}  // namespace

void ReadStreamWideStrings(TStream& s, std::vector<std::string>& lines) {
  lines.clear();
  const uint16_t n = s.ReadU16();
  if (n <= kMaxStreamListCount) ReadWideLines(s, n, lines);
}

void WriteStreamWideStrings(TStream& s, const std::vector<std::string>& lines) {
  static const std::string kNone;
  WriteLineCount(s, lines.size(), lines.empty() ? kNone : lines[0]);
  for (const auto& l : lines) WriteStreamWideString(s, l);
}

// ---------------------------------------------------------------- blocks

void TBlockIO::Bool(bool& v) {
  uint8_t b = v ? 1 : 0;
  U8(b);
  v = b != 0;
}

void TBlockIO::Bytes(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) U8(p[i]);
}

void TBlockIO::F32(float& v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  U32(u);
  std::memcpy(&v, &u, 4);
}

void TBlockIO::F64(double& v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  U64(u);
  std::memcpy(&v, &u, 8);
}

void TBlockIO::Ext(Extended& v) {
  std::array<uint8_t, 10> b = v.Bytes();
  Bytes(b.data(), 10);
  v = Extended::FromBytes(b);
}

// ---------------------------------------------------------------- records

TRecordWriter::TRecordWriter(TStream& s, uint16_t sectionCount) : s_(s), start_(s.Position()) {
  s_.WriteI32(0);
  s_.WriteU16(sectionCount);
}

void TRecordWriter::Finish() {
  int64_t end = s_.Position();
  int64_t length = end - start_ - 4;
  if (length > 0x7FFFFFFF) throw EWriteError("Cannot save: record too large");
  s_.SetPosition(start_);
  s_.WriteI32(static_cast<int32_t>(length));
  s_.Seek(0, SeekOrigin::End);
}

TRecordReader OpenRecord(TStream& s) {
  int32_t length = s.ReadI32();
  int64_t start = s.Position();
  // The length must cover the section count and stay inside what is left
  // to read: of the stream, or of the record that holds this one. Anything
  // else is damage, and going on would read garbage or the records after
  // this one as its own.
  if (length < 2 || length > s.Remaining()) throw EReadError();
  uint16_t count = s.ReadU16();
  return TRecordReader{s, count, start + length};
}

void CloseRecord(TRecordReader& r) {
  // Reads stopped at the record's end: what is left of it is passed over,
  // and nothing of it read again.
  if (r.S.Position() > r.End) throw EReadError();
  if (r.S.Position() < r.End) r.S.SetPosition(r.End);
}

void SkipRecord(TStream& s) { s.Skip(s.ReadI32()); }

std::vector<int16_t> ReadRecordI16s(TRecordReader& r, size_t count) {
  const std::vector<uint8_t> bytes = r.ReadBytes(count * 2);
  std::vector<int16_t> values(count);
  for (size_t i = 0; i < count; ++i) values[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return values;
}

void ReadRecordWideStrings(TRecordReader& r, std::vector<std::string>& lines) {
  const uint16_t n = r.S.ReadU16();
  if (n > kMaxStreamListCount) throw EReadError();
  lines.clear();
  ReadWideLines(r.S, n, lines);
}

}  // namespace qs
