#include "interchange/midi_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include "base/filemessages.h"
#include "base/strings.h"

namespace qs {

namespace {

// What is damaged in the file's words; the user reads which track (0:
// the header).
[[noreturn]] void Damaged(int track, const std::string& what) {
  const std::string detail = "The MIDI file is damaged: " + what;
  if (track <= 0) throw EReadMessage<EMidiFileError>(TReadMessage::MidiHeaderDamaged, {}, detail);
  throw EReadMessage<EMidiFileError>(TReadMessage::MidiTrackDamaged, {std::to_string(track)}, detail);
}

bool HasId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

// The chunks of a file: a four-byte name, a 32-bit length and the body.
// RIFF lengths are little-endian and odd bodies are padded; MIDI lengths
// are big-endian. A few bytes after the last chunk, too few for a chunk
// header, hold nothing and are left alone.
class TChunks {
 public:
  TChunks(const std::vector<uint8_t>& bytes, size_t start, bool riff) : bytes_(bytes), pos_(start), riff_(riff) {}

  // The next chunk; false at the end. The length is as the file states
  // it, which may run past the end of the file; the chunk after one that
  // does is the end.
  bool Next(const uint8_t*& id, size_t& body, uint64_t& length) {
    if (pos_ > bytes_.size() || bytes_.size() - pos_ < 8) return false;
    id = bytes_.data() + pos_;
    length = riff_ ? LittleEndian32(id + 4) : BigEndian32(id + 4);
    pos_ += 8;
    body = pos_;
    pos_ = length > bytes_.size() - pos_ ? bytes_.size() + 1 : pos_ + size_t(length) + (riff_ ? length & 1 : 0);
    return true;
  }
  // Where the next chunk is to be read from, for a chunk whose stated
  // length proved wrong.
  void ContinueAt(size_t pos) { pos_ = pos; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_;
  bool riff_;
};

// A standard MIDI file inside a RIFF container: the body of its "data"
// chunk. Anything else is taken as it is.
std::vector<uint8_t> UnwrapRiff(std::vector<uint8_t> bytes) {
  if (bytes.size() < 12 || !HasId(bytes.data(), "RIFF")) return bytes;
  if (!HasId(bytes.data() + 8, "RMID")) throw EReadMessage<EMidiFileError>(TReadMessage::MidiRiffWithoutMidi, {});
  TChunks chunks(bytes, 12, true);
  const uint8_t* id;
  size_t body;
  uint64_t length;
  while (chunks.Next(id, body, length)) {
    if (!HasId(id, "data")) continue;
    // A data chunk longer than the file holds what the file has of it.
    const size_t end = size_t(std::min<uint64_t>(body + length, bytes.size()));
    return std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(body), bytes.begin() + std::ptrdiff_t(end));
  }
  throw EReadMessage<EMidiFileError>(TReadMessage::MidiRiffWithoutMidi, {});
}

// Reads the events of one track chunk, never past its end.
class TTrackParser {
 public:
  TTrackParser(const uint8_t* data, size_t size, int track) : p_(data), end_(size), track_(track) {}

  // Where the track's end-of-track event ends, once parsed; 0 when it has
  // none.
  size_t EndOfTrackAt() const { return endOfTrackAt_; }

  std::vector<TMidiEvent> Parse() {
    std::vector<TMidiEvent> events;
    int64_t tick = 0;
    // The status a data byte continues. Only channel messages set it:
    // system-exclusive and meta events leave the one before them in force,
    // so a file that leans on it across them still reads as meant.
    uint8_t running = 0;
    while (pos_ < end_) {
      tick = std::min(tick + ReadVarLen(), kMaxMidiTick);
      Need(1);
      uint8_t status = p_[pos_];
      if (status & 0x80) {
        ++pos_;
      } else {
        if (running == 0) Damaged(track_, Format("track %d has a data byte where an event must begin", track_));
        status = running;
      }
      TMidiEvent e;
      e.Tick = tick;
      e.Status = status;
      if (status < 0xF0) {
        running = status;
        const int count = e.Command() == 0xC0 || e.Command() == 0xD0 ? 1 : 2;
        Need(size_t(count));
        // Data bytes have seven bits; a stray top bit is dropped.
        e.Data1 = p_[pos_] & 0x7F;
        if (count == 2) e.Data2 = p_[pos_ + 1] & 0x7F;
        pos_ += size_t(count);
        events.push_back(std::move(e));
      } else if (status == 0xF0 || status == 0xF7) {
        Skip(ReadVarLen());
      } else if (status == 0xFF) {
        Need(1);
        e.Data1 = p_[pos_++];
        const uint32_t length = ReadVarLen();
        Need(length);
        e.Data.assign(reinterpret_cast<const char*>(p_ + pos_), length);
        pos_ += length;
        const bool endOfTrack = e.Data1 == 0x2F;
        events.push_back(std::move(e));
        if (endOfTrack) {
          endOfTrackAt_ = pos_;
          break;
        }
      } else if (status >= 0xF1 && status <= 0xF3) {
        Damaged(track_, Format("track %d has the status byte %02X, which has no place in a file", track_, status));
      }
      // Other system messages have no data in a file: nothing more is read.
    }
    return events;
  }

 private:
  void Need(size_t count) const {
    if (count > end_ - pos_) Damaged(track_, Format("an event runs past the end of track %d", track_));
  }
  void Skip(size_t count) {
    Need(count);
    pos_ += count;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  uint32_t ReadVarLen() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      Need(1);
      const uint8_t b = p_[pos_++];
      value = value << 7 | (b & 0x7F);
      if (!(b & 0x80)) return value;
    }
    Damaged(track_, Format("a number in track %d is longer than four bytes", track_));
  }

  const uint8_t* p_;
  size_t pos_ = 0;
  size_t end_;
  int track_;
  size_t endOfTrackAt_ = 0;
};

// Whether the bytes at a position begin a chunk: a name of four printable
// characters, as every chunk has, and a length the file holds.
bool ChunkBeginsAt(const std::vector<uint8_t>& bytes, size_t pos) {
  if (pos > bytes.size() || bytes.size() - pos < 8) return false;
  return std::all_of(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + 4),
                     [](uint8_t b) { return b >= 0x20 && b < 0x7F; }) &&
         BigEndian32(bytes.data() + pos + 4) <= bytes.size() - pos - 8;
}

// Tracks of one file read past their stated length at most: each such
// reading may run to the end of the file, and a file of many tracks with
// wrong lengths is damage, not a writer's slip.
constexpr int kMaxTracksReadPastTheirLength = 16;

// The events of the track chunk whose body begins at a position. Writers
// that fill in a track's length after the fact sometimes leave it wrong:
// 0, too short, running past the end of the file or over the next track.
// Where the stated length does not lead to the next chunk or to the end of
// the file, the track is read to its end-of-track event instead, and the
// next chunk is looked for after it.

std::vector<TMidiEvent> ReadTrack(const std::vector<uint8_t>& bytes, size_t body, uint64_t length, int track,
                                  TChunks& chunks, int& readPast) {
  const size_t rest = bytes.size() - body;
  const bool fits = length <= rest;
  const bool statedEndFits = fits && (length == rest || bytes.size() - body - length < 8 ||
                                       ChunkBeginsAt(bytes, body + size_t(length)));
  std::vector<TMidiEvent> events;
  bool read = false;
  std::exception_ptr error;
  try {
    TTrackParser parser(bytes.data() + body, fits ? size_t(length) : rest, track);
    events = parser.Parse();
    read = true;
    if (statedEndFits || (parser.EndOfTrackAt() != 0 && parser.EndOfTrackAt() == length)) return events;
  } catch (const EMidiFileError&) {
    if (!fits) Damaged(track, Format("the file ends inside track %d", track));
    error = std::current_exception();
  }
  if (++readPast > kMaxTracksReadPastTheirLength) {
    if (read) return events;
    std::rethrow_exception(error);
  }
  TTrackParser whole(bytes.data() + body, rest, track);
  std::vector<TMidiEvent> found;
  try {
    found = whole.Parse();
  } catch (const EMidiFileError&) {
    if (read) return events;
    throw;
  }
  if (whole.EndOfTrackAt() == 0) {
    if (read) return events;
    if (!fits) return found;  // a track cut short by the end of the file
    Damaged(track, Format("track %d has no end", track));
  }
  chunks.ContinueAt(body + whole.EndOfTrackAt());
  return found;
}

// The ticks of a quarter note in a file timed in seconds (by time code):
// at the file's first tempo, or 120 quarters a minute without one, so that
// its notes come out in the note values they are played in at that tempo.
int TimeCodeDivision(const TMidiFile& file, double ticksPerSecond) {
  int64_t firstAt = INT64_MAX;
  int microseconds = 500000;
  for (const std::vector<TMidiEvent>& track : file.Tracks)
    for (const TMidiEvent& e : track)
      if (e.IsMeta() && e.Data1 == midi::MetaTempo && e.Data.size() >= 3 && e.Tick < firstAt) {
        const auto* d = reinterpret_cast<const uint8_t*>(e.Data.data());
        const int value = d[0] << 16 | d[1] << 8 | d[2];
        if (value <= 0) continue;
        firstAt = e.Tick;
        microseconds = value;
      }
  return std::clamp(static_cast<int>(std::lround(ticksPerSecond * microseconds / 1e6)), 1, 0x7FFF);
}

}  // namespace

TMidiFile ReadMidiFile(TStream& s) {
  const int64_t remaining = s.Remaining();
  if (remaining <= 0) throw EReadMessage<EMidiFileError>(TReadMessage::MidiEmpty, {});
  const std::vector<uint8_t> bytes = UnwrapRiff(s.ReadBytes(size_t(remaining)));
  if (bytes.size() < 8 || !HasId(bytes.data(), "MThd"))
    throw EReadMessage<EMidiFileError>(TReadMessage::MidiNotStandard, {});

  TMidiFile file;
  double timeCodeTicksPerSecond = 0;
  int readPast = 0;  // tracks read past their stated length
  TChunks chunks(bytes, 0, false);
  const uint8_t* id;
  size_t at;
  uint64_t length;
  while (chunks.Next(id, at, length)) {
    const uint8_t* body = bytes.data() + at;
    if (HasId(id, "MThd")) {
      if (length < 6 || bytes.size() - at < 6) Damaged(0, "its header is too short");
      file.Format = body[0] << 8 | body[1];
      file.TrackCount = body[2] << 8 | body[3];
      file.Division = body[4] << 8 | body[5];
      if (file.Division == 0) Damaged(0, "its time division is 0");
      // A time-code division (top bit set): frames per second (24, 25,
      // 29 for 29.97 or 30, negated) and ticks per frame.
      if (file.Division & 0x8000) {
        const int frames = -static_cast<int8_t>(body[4]);
        timeCodeTicksPerSecond = (frames == 29 ? 29.97 : frames) * body[5];
        if (timeCodeTicksPerSecond <= 0) Damaged(0, "its time division is 0");
      }
    } else if (HasId(id, "MTrk")) {
      const int track = int(file.Tracks.size()) + 1;
      file.Tracks.push_back(ReadTrack(bytes, at, length, track, chunks, readPast));
    } else if (length > bytes.size() - at) {
      // Not a chunk but bytes some writers or transfers leave after the
      // tracks: nothing more is read.
      break;
    }
  }
  if (timeCodeTicksPerSecond > 0) file.Division = TimeCodeDivision(file, timeCodeTicksPerSecond);
  return file;
}

}  // namespace qs
