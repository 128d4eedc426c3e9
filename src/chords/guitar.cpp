/*
 * Reads and writes guitar library files and their chord frames, and loads the whole library from
 * its index. A guitar file is a signature and a version, then a count of fields followed by that
 * many sections in a fixed order: header, name, tuning, frames, second tuning, transports. A
 * reader takes only as many sections as the count announces, so a shorter file keeps the current
 * values for the sections it lacks. Frames are nested in the guitar's stream with a field count of
 * their own. Each frame sizes its string entries by the owning guitar's string count, so the
 * guitar header must be read before any frame.
 */
#include "chords/guitar.h"

#include <algorithm>

#include "base/exceptions.h"
#include "layout/sounding.h"
#include "palettes/libraryfile.h"
#include "score/chordcode.h"
#include "score/record.h"
#include "uikit/language.h"

namespace qs {

namespace {

constexpr uint8_t kGuitarMarker = '#';
constexpr uint8_t kFrameMarker = '$';
constexpr uint16_t kGuitarVersion = 256;
// Sizes of the header parts this code knows. A stored header announces its own size, so
// ReadSizedBlock cuts a longer one and zero-fills a shorter one.
constexpr size_t kGuitarHeaderSize = 8;
constexpr size_t kFrameHeaderSize = 4;

// A stored block of `size` bytes of which the first `known` are ours; the
// rest is passed over.
std::vector<uint8_t> ReadSizedBlock(TStream& s, size_t size, size_t known) {
  // Reading all size bytes leaves the stream at the start of the next section even when the block
  // is longer than this code knows. resize then drops the extra bytes or pads with zeros: size 10
  // with known 8 drops two bytes, and size 6 with known 8 adds two zeros.
  std::vector<uint8_t> block = s.ReadBytes(size);
  block.resize(known, 0);
  return block;
}

// A chord code is two counts and the bytes they announce; one shorter than
// its counts say, or longer than any code, cannot be used and is taken as
// no chord.
std::vector<uint8_t> CheckedChordCode(std::vector<uint8_t> code) {
  // Fewer than the two count bytes leaves nothing to measure, so it is taken as no chord.
  if (code.size() < 2) return {0, 0};
  const int length = chordcode::CodeLength(code);
  if (length > chordcode::kMaxCodeLength || static_cast<size_t>(length) > code.size()) return {0, 0};
  return code;
}

}  // namespace

// ---------------------------------------------------------------- frame

const TQSFrameString* TQSGuitarFrame::GetString(int index) const {
  return index >= 0 && index < static_cast<int>(Strings.size()) ? &Strings[static_cast<size_t>(index)] : nullptr;
}

void TQSGuitarFrame::SetString(int index, const TQSFrameString& entry) {
  if (index < 0) return;
  // Growing fills the new entries, including any between the old end and index, with default
  // entries.
  if (index >= static_cast<int>(Strings.size())) Strings.resize(static_cast<size_t>(index) + 1);
  Strings[static_cast<size_t>(index)] = entry;
}

void TQSGuitarFrame::SetUsedFretCount(uint8_t value) {
  // Returns early only when the count and Barre's length both already match, so a Barre out of
  // step with the count is still resized. resize keeps the existing barre flags and adds zeros.
  if (value == UsedFretCount && Barre.size() == value) return;
  UsedFretCount = value;
  Barre.resize(value);
}

uint8_t TQSGuitarFrame::GetBarre(int fret) const {
  return fret >= 0 && fret < static_cast<int>(Barre.size()) ? Barre[static_cast<size_t>(fret)] : 0;
}

void TQSGuitarFrame::SetBarre(int fret, uint8_t value) {
  if (fret >= 0 && fret < static_cast<int>(Barre.size())) Barre[static_cast<size_t>(fret)] = value;
}

void TQSGuitarFrame::LoadFromStream(TStream& s) {
  // Without the frame marker the frame returns with its values unchanged.
  if (s.ReadU8() != kFrameMarker) return;
  const uint16_t fields = s.ReadU16();
  // A frame with no fields carries no header either.
  if (fields < 1) return;
  // The header block announces its own length. Its four known bytes are the start fret, the fret
  // count and two spare bytes.
  std::vector<uint8_t> header = ReadSizedBlock(s, s.ReadU8(), kFrameHeaderSize);
  StartFret = header[0];
  Spare[0] = header[2];
  Spare[1] = header[3];
  UsedFretCount = header[1];
  // Barre and Strings are reset before the optional sections are read. A frame written with fewer
  // fields therefore ends up with no barres and default strings, sized to the counts.
  Barre.assign(UsedFretCount, 0);
  // The string count comes from the owning guitar, which must already have read its header. A
  // frame without a guitar has no string entries and reads none.
  const size_t strings = guitar_ ? guitar_->StringCount : 0;
  Strings.assign(strings, TQSFrameString{});
  // A 16-bit length and that many bytes, checked so that a damaged code becomes no chord.
  if (fields > 1) Code = CheckedChordCode(s.ReadBytes(s.ReadU16()));
  if (fields > 2) Barre = s.ReadBytes(UsedFretCount);
  if (fields > 3) {
    // Three bytes a string, in the order SaveToStream writes them.
    std::vector<uint8_t> bytes = s.ReadBytes(strings * 3);
    for (size_t i = 0; i < strings; ++i) Strings[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
}

void TQSGuitarFrame::SaveToStream(TStream& s) const {
  s.WriteU8(kFrameMarker);
  // Always four fields, so every section below is written.
  s.WriteU16(4);
  // The header size comes first, then its four bytes in the order LoadFromStream takes them.
  s.WriteU8(kFrameHeaderSize);
  s.WriteU8(StartFret);
  s.WriteU8(UsedFretCount);
  s.WriteBuffer(Spare, 2);
  static const std::vector<uint8_t> kNoChord = {0, 0};
  // A code too short to hold its two counts is saved as no chord.
  const std::vector<uint8_t>& code = Code.size() < 2 ? kNoChord : Code;
  WriteCount16(s, code.size(), "chord code");
  s.WriteBytes(code);
  // Exactly as many barre bytes and string entries as the counts say.
  std::vector<uint8_t> barre = Barre;
  barre.resize(UsedFretCount, 0);
  s.WriteBytes(barre);
  // With an owning guitar, the entries follow its string count: missing ones are written as
  // defaults and extra ones are dropped. This matches what LoadFromStream reads back.
  const size_t strings = guitar_ ? guitar_->StringCount : Strings.size();
  for (size_t i = 0; i < strings; ++i) {
    const TQSFrameString e = i < Strings.size() ? Strings[i] : TQSFrameString{};
    s.WriteU8(e.Further);
    s.WriteU8(e.Finger);
    s.WriteU8(e.Fret);
  }
}

// ---------------------------------------------------------------- guitar

void TQSGuitarDescription::SetStringCount(int value) {
  // Clamped to 0..kMaxStrings. When the count grows, each added string takes the tuning of the
  // last existing one: going from 6 to 8 copies Tuning[5] into Tuning[6] and Tuning[7], and
  // SecondTuning likewise.
  value = std::clamp(value, 0, kMaxStrings);
  if (value == StringCount) return;
  if (value > StringCount) {
    // From no strings, string 0 is first set to pitch 0 so that there is a last string to copy
    // from.
    if (StringCount == 0) {
      StringCount = 1;
      Tuning[0] = SecondTuning[0] = 0;
    }
    for (int i = StringCount; i < value; ++i) {
      Tuning[static_cast<size_t>(i)] = Tuning[StringCount - 1u];
      SecondTuning[static_cast<size_t>(i)] = SecondTuning[StringCount - 1u];
    }
  }
  StringCount = static_cast<uint8_t>(value);
  Modified = true;
}

void TQSGuitarDescription::SetFretCount(int value) {
  value = std::clamp(value, 0, kMaxFrets);
  if (value == FretCount) return;
  FretCount = static_cast<uint8_t>(value);
  Modified = true;
}

uint8_t TQSGuitarDescription::GetTuning(int index) const {
  // Any index within the fixed tables is answered, even one past StringCount; an index outside
  // them gives 0.
  return index >= 0 && index < kMaxStrings ? Tuning[static_cast<size_t>(index)] : 0;
}

uint8_t TQSGuitarDescription::WrittenTuning(int index, int partShift) const {
  return static_cast<uint8_t>(OpenStringWrittenKey(GetTuning(index), partShift));
}

void TQSGuitarDescription::SetTuning(int index, uint8_t pitch) {
  if (index < 0 || index >= kMaxStrings) return;
  Tuning[static_cast<size_t>(index)] = pitch;
  Modified = true;
}

uint8_t TQSGuitarDescription::GetSecondTuning(int index) const {
  return index >= 0 && index < kMaxStrings ? SecondTuning[static_cast<size_t>(index)] : 0;
}

void TQSGuitarDescription::SetSecondTuning(int index, uint8_t pitch) {
  if (index < 0 || index >= kMaxStrings) return;
  SecondTuning[static_cast<size_t>(index)] = pitch;
  Modified = true;
}

void TQSGuitarDescription::SetTransport(int count, const TQSTransportRecord* records) {
  // A null list or a non-positive count clears the transposition.
  if (count > 0 && records)
    Transports.assign(records, records + count);
  else
    Transports.clear();
  Modified = true;
}

TQSGuitarFrame* TQSGuitarDescription::GetFrame(int index) const {
  return index >= 0 && index < GetFrameCount() ? Frames[static_cast<size_t>(index)].get() : nullptr;
}

TQSGuitarFrame* TQSGuitarDescription::AddFrame() {
  // The new frame is owned by the list and bound to this guitar, so it sizes its strings by this
  // guitar's string count.
  return Frames.emplace_back(std::make_unique<TQSGuitarFrame>(this)).get();
}

std::unique_ptr<TQSGuitarFrame> TQSGuitarDescription::RemoveFrame(TQSGuitarFrame* frame) {
  auto it = std::find_if(Frames.begin(), Frames.end(), [&](const auto& f) { return f.get() == frame; });
  // A frame not in this list gives null and leaves the list unchanged.
  if (it == Frames.end()) return nullptr;
  std::unique_ptr<TQSGuitarFrame> taken = std::move(*it);
  Frames.erase(it);
  return taken;
}

void TQSGuitarDescription::LoadFromStream(TStream& s) {
  // Set before any check, so it stays set even when the read throws.
  Loaded = true;
  ReadLibrarySignature(s, {kGuitarMarker}, "File is not guitar");
  Version = ReadLibraryVersion(s, kGuitarVersion, "Version of file is more then 1.0");
  // Each later section is read only if the field count reaches it; sections not reached keep their
  // current values.
  const uint16_t fields = s.ReadU16();
  if (fields >= 1) {
    std::vector<uint8_t> h = ReadSizedBlock(s, s.ReadU8(), kGuitarHeaderSize);
    // The tables hold 24 strings and a fretboard 48 frets, whatever a
    // damaged file says.
    StringCount = std::min<uint8_t>(h[0], kMaxStrings);
    FretCount = std::min<uint8_t>(h[1], kMaxFrets);
    Timbre = h[2];
    Paired = h[3];
    Spare[0] = h[6];
    Spare[1] = h[7];
  }
  if (fields >= 2) Name = ReadStreamString(s);
  auto readTuning = [&](std::array<uint8_t, kMaxStrings>& table) {
    // The tuning block has a 16-bit byte count and is fit to the 24-entry table: a longer block is
    // cut, and a shorter one leaves the higher strings at 0.
    std::vector<uint8_t> bytes = ReadSizedBlock(s, s.ReadU16(), kMaxStrings);
    std::copy(bytes.begin(), bytes.end(), table.begin());
  };
  if (fields >= 3) readTuning(Tuning);
  if (fields >= 4) {
    // Each frame reads its own marker and field count.
    const uint16_t count = s.ReadU16();
    for (int i = 0; i < count; ++i) {
      if (s.Remaining() <= 0) throw EReadError();  // the count promised more than the file holds
      AddFrame()->LoadFromStream(s);
    }
  }
  if (fields >= 5) readTuning(SecondTuning);
  if (fields >= 6) Transports = ReadTransportRecords(s);
}

void TQSGuitarDescription::SaveToStream(TStream& s) const {
  WriteLibraryHeader(s, kGuitarMarker, "Quillstave Guitar file", kGuitarVersion);
  // Always six fields, written in the order LoadFromStream reads them.
  s.WriteU16(6);
  s.WriteU8(kGuitarHeaderSize);
  s.WriteU8(StringCount);
  s.WriteU8(FretCount);
  s.WriteU8(Timbre);
  s.WriteU8(Paired);
  // Header bytes 4 and 5 hold the transport count. LoadFromStream passes over them and takes the
  // list from ReadTransportRecords instead.
  WriteCount16(s, Transports.size(), "transport list");
  s.WriteBuffer(Spare, 2);
  WriteStreamString(s, Name);
  // Only the tunings of the used strings are stored, preceded by their count.
  s.WriteU16(StringCount);
  s.WriteBuffer(Tuning.data(), StringCount);
  WriteCount16(s, Frames.size(), "frame list");
  for (const auto& frame : Frames) frame->SaveToStream(s);
  s.WriteU16(StringCount);
  s.WriteBuffer(SecondTuning.data(), StringCount);
  WriteTransportRecords(s, Transports);
}

// ---------------------------------------------------------------- library

TGuitarLibraryLoad LoadGuitarLibrary(const std::string& language) {
  // Index problems and per-guitar failures gather in one list, which is turned into messages in
  // the given language only at the end. A guitar whose file throws on reading is dropped and
  // reported with the index file, its entry and the exception's text.
  TGuitarLibraryLoad load;
  std::vector<TLibraryProblem> problems;
  for (const std::string& entry : ReadLibraryIndex(kGuitarIndex, &problems)) {
    auto guitar = std::make_unique<TQSGuitarDescription>();
    guitar->FileName = entry;
    try {
      guitar->LoadFromFile();
      load.Guitars.push_back(std::move(guitar));
    } catch (const std::exception& e) {
      problems.push_back({kGuitarIndex.FileName, entry, e.what()});
    }
  }
  for (const TLibraryProblem& p : problems) load.Problems.push_back(LibraryProblemMessage(p, language));
  return load;
}

namespace {
// The names of the shipped guitars as their files give them, in the order
// of their translations among the messages of the guitar chooser.
constexpr const char* kShippedGuitarNames[] = {
    "Guitar (E A D G B E)",     "Guitar, drop D (D A D G B E)", "Twelve-string guitar (E A D G B E)",
    "Bass guitar (E A D G)",    "Five-string bass (B E A D G)", "Ukulele (G C E A)",
    "Mandolin (G D A E)",       "Five-string banjo (G D G B D)"};
// The messages record that holds the translations of these names.
constexpr const char* kShippedNamesRecord = "FGuitarName";
}  // namespace

std::string ShownGuitarName(const std::string& name) {
  return ShownShippedName(name, kShippedGuitarNames, kShippedNamesRecord);
}

std::vector<std::string> ShownGuitarNames(const std::vector<std::unique_ptr<TQSGuitarDescription>>& guitars) {
  std::vector<std::string> names;
  // One shown name per guitar in the list's order, so the indexes match the guitar list.
  for (const auto& g : guitars) names.push_back(ShownGuitarName(g->Name));
  return names;
}

void SaveGuitarLibraryIndex(const std::vector<std::unique_ptr<TQSGuitarDescription>>& guitars) {
  std::vector<std::string> entries;
  // The index lists the file names in list order, which is the order LoadGuitarLibrary restores.
  for (const auto& g : guitars) entries.push_back(g->FileName);
  WriteLibraryIndex(kGuitarIndex, entries);
}

}  // namespace qs
