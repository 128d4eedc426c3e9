/*
 * Implements the byte streams: TStream's shared reading and writing of whole buffers,
 * little-endian integers, floats and ten-byte extended values, all built on each kind's ReadSome,
 * Write, Seek and Size; TMemoryStream over a byte vector; and TFileStream over a C stdio file.
 * Every read passes through Read, which clips the count to the read limit before ReadSome.
 * ReadBuffer and WriteBuffer turn a short transfer into EReadError or EWriteError. A file stream
 * keeps the first system error of its writes, so SafeSaveFile can say why a save stopped; saving a
 * memory stream goes through SafeSaveFile as well.
 */
#include "base/stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/exceptions.h"
#include "base/filemessages.h"
#include "base/hugepages.h"
#include "base/safefile.h"

namespace qs {

size_t TStream::Read(void* buffer, size_t count) {
  // A read limit ends reading at that position even when the stream is longer: with a limit of 100
  // and position 90, a request for 50 bytes reads 10, and at or past 100 nothing is read.
  if (readLimit_ != kNoReadLimit) {
    const int64_t left = readLimit_ - Position();
    if (left <= 0) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(left)));
  }
  return ReadSome(buffer, count);
}

int64_t TStream::Remaining() {
  // The readable end is the smaller of Size and the read limit; a position past it gives 0, never
  // a negative count.
  const int64_t r = std::min(Size(), readLimit_) - Position();
  return r > 0 ? r : 0;
}

void TStream::Skip(int64_t count) {
  // Skipping backward or past the readable end raises instead of seeking, so a damaged length
  // cannot move the position outside the data.
  if (count < 0 || count > Remaining()) throw EReadError();
  Seek(count, SeekOrigin::Current);
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

uint8_t TStream::ReadU8() {
  uint8_t v;
  ReadBuffer(&v, 1);
  return v;
}

uint16_t TStream::ReadU16() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  // Little-endian: the bytes 0x34, 0x12 read as 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadU32() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t TStream::ReadU64() {
  // Low word first, the order WriteU64 writes.
  uint64_t lo = ReadU32();
  uint64_t hi = ReadU32();
  return lo | (hi << 32);
}

float TStream::ReadF32() {
  uint32_t u = ReadU32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

double TStream::ReadF64() {
  uint64_t u = ReadU64();
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

Extended TStream::ReadExtended() {
  std::array<uint8_t, 10> b;
  ReadBuffer(b.data(), 10);
  return Extended::FromBytes(b);
}

std::vector<uint8_t> TStream::ReadBytes(size_t count) {
  // Checked before the vector is made, so a count from a damaged file that exceeds what remains
  // raises without allocating that many bytes.
  if (static_cast<uint64_t>(Remaining()) < count) throw EReadError();
  std::vector<uint8_t> v(count);
  ReadBuffer(v.data(), count);
  return v;
}

void TStream::WriteU16(uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteU32(uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  WriteBuffer(b, 4);
}

void TStream::WriteU64(uint64_t v) {
  WriteU32(static_cast<uint32_t>(v));
  WriteU32(static_cast<uint32_t>(v >> 32));
}

void TStream::WriteF32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  WriteU32(u);
}

void TStream::WriteF64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  WriteU64(u);
}

void TStream::WriteExtended(const Extended& v) { WriteBuffer(v.Bytes().data(), 10); }

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 copies the whole source from its start, and the source's size is returned.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  uint8_t buf[65536];
  int64_t left = count;
  while (left > 0) {
    size_t n = left > static_cast<int64_t>(sizeof buf) ? sizeof buf : static_cast<size_t>(left);
    // A short source raises EReadError partway; the bytes already written stay written.
    source.ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    left -= static_cast<int64_t>(n);
  }
  return count;
}

// ---------------------------------------------------------------- memory

size_t TMemoryStream::ReadSome(void* buffer, size_t count) {
  // Seek allows a position past the end; reading there gives nothing.
  if (pos_ >= data_.size()) return 0;
  size_t n = std::min(count, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  // Writing past the end grows the vector, and resize fills any gap between the old end and pos_
  // with zero bytes.
  if (pos_ + count > data_.size()) data_.resize(pos_ + count);
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Begin ? 0
                 : origin == SeekOrigin::Current ? static_cast<int64_t>(pos_)
                                                 : static_cast<int64_t>(data_.size());
  int64_t p = base + offset;
  // Only a negative position is refused; one past the end is kept, and a later write fills the
  // gap.
  if (p < 0) throw EStreamError("Stream seek error");
  pos_ = static_cast<size_t>(p);
  return p;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Stream seek error");
  data_.resize(static_cast<size_t>(size));
  // Shrinking below the position moves the position to the new end.
  if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, FileMode::OpenRead);
  const auto size = static_cast<size_t>(f.Size());
  data_.clear();
  // Reserving first gives the buffer its final address, so the huge-page advice covers the memory
  // that resize then fills.
  data_.reserve(size);
  AdviseHugePages(data_.data(), size);
  data_.resize(size);
  f.ReadBuffer(data_.data(), data_.size());
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  SafeSaveFile(fileName, [this](TStream& out) { out.WriteBuffer(data_.data(), data_.size()); });
}

// ---------------------------------------------------------------- file

TFileStream::TFileStream(const std::string& fileName, FileMode mode)
    : name_(fileName), readOnly_(mode == FileMode::OpenRead) {
  const char* m = mode == FileMode::OpenRead ? "rb" : mode == FileMode::OpenReadWrite ? "r+b" : "w+b";
  file_ = std::fopen(fileName.c_str(), m);
  if (!file_) {
    const int error = errno;
    std::string why = std::strerror(error);
    if (mode == FileMode::Create)
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + why);
    const std::string detail = "Cannot open file \"" + fileName + "\". " + why;
    // A denied permission gets its own message; every other failure names the file and the
    // system's reason.
    if (error == EACCES || error == EPERM) throw EReadMessage<EFOpenError>(TReadMessage::OpenNoPermission, {}, detail);
    throw EFileMessage<EFOpenError>(TFileMessage::ReasonFailed, {fileName, why}, detail);
  }
}

TFileStream::TFileStream(int fd, const std::string& fileName) : name_(fileName) {
  // On success the FILE owns the descriptor and the destructor's fclose closes it; on failure it
  // is closed here.
  file_ = ::fdopen(fd, "w+b");
  if (!file_) {
    ::close(fd);
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

size_t TFileStream::ReadSome(void* buffer, size_t count) { return std::fread(buffer, 1, count, file_); }

size_t TFileStream::Write(const void* buffer, size_t count) {
  const size_t written = std::fwrite(buffer, 1, count, file_);
  // Only a short write records an error.
  if (written != count) NoteWriteError();
  return written;
}

void TFileStream::NoteWriteError() {
  // Only the first error is kept, and an errno of 0 is recorded as EIO, so a failed write never
  // reads as no error.
  if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  // A seek of 0 from the current position skips fseeko, which would drop stdio's read buffer, and
  // only asks ftello.
  if (!(origin == SeekOrigin::Current && offset == 0) && ::fseeko(file_, offset, whence) != 0)
    throw EStreamError("Stream seek error");
  return ::ftello(file_);
}

void TFileStream::SetSize(int64_t size) {
  // Buffered bytes are written first, so they cannot land after the truncation and grow the file
  // again.
  std::fflush(file_);
  if (::ftruncate(::fileno(file_), size) != 0) throw EWriteError();
  if (Position() > size) Seek(size, SeekOrigin::Begin);
}

int64_t TFileStream::Size() {
  // A file opened for reading has the size the system gives it: seeking to
  // its end and back would drop the read buffer, and the readers of the
  // libraries ask for the size before every record.
  struct stat st;
  if (readOnly_ && ::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  // Any other file is measured by seeking to its end and returning to the saved position.
  int64_t pos = ::ftello(file_);
  ::fseeko(file_, 0, SEEK_END);
  int64_t size = ::ftello(file_);
  ::fseeko(file_, pos, SEEK_SET);
  return size;
}

void TFileStream::Flush(bool sync) {
  // With sync, fsync also puts the data on disk before SafeSaveFile renames the file; a failure is
  // recorded for WriteErrorNumber.
  if (std::fflush(file_) != 0 || (sync && ::fsync(::fileno(file_)) != 0)) {
    NoteWriteError();
    throw EWriteError();
  }
}

}  // namespace qs
