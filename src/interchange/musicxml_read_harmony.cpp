// The MusicXML reader's handlers of chord symbols.
#include "interchange/musicxml_reading.h"

namespace qs {
namespace mxml {

using namespace mx;

bool TReader::OnHarmony(const TQSTag&, int parent) {
  harmony_.ChordInHarmony = false;
  harmony_.Frame = nullptr;
  return parent == mx::Measure && at_.Measure;
}

bool TReader::OnRoot(const TQSTag&, int parent) {
  if (parent != Harmony) return false;
  CheckItemRoom(at_.Measure);
  harmony_.Chord = Make<TQSChord>(kind::Chord, at_.Measure);
  harmony_.ChordInHarmony = true;
  harmony_.Chord->Fields.Time = static_cast<uint16_t>(at_.Position);
  harmony_.Chord->Fields.OffsetY = -128;
  harmony_.Chord->Definition = {1, 0, 0};
  return true;
}

bool TReader::OnRootStep(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Root && harmony_.Chord)
    harmony_.Code()[2] = static_cast<uint8_t>((harmony_.Code()[2] & 0xF0) | StepIndex(text));
  return false;
}

bool TReader::OnRootAlter(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Root && harmony_.Chord)
    harmony_.Code()[2] = static_cast<uint8_t>((harmony_.Code()[2] & 0x0F) | AlterBits(text));
  return false;
}

bool TReader::OnKind(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Harmony && harmony_.Chord) harmony_.SetKind(Trim(text));
  return false;
}

// A degree added to, altered in or taken from the chord, written as the
// chord code writes it: an added or altered fifth, seventh, ninth,
// eleventh or thirteenth with its sharp or flat ("add" before a plain added
// one), a third or fifth left out. Seconds, fourths and sixths added are
// the ninth, eleventh and thirteenth, named as the file names them; what
// the code has no element for is left out.
bool TReader::OnDegree(const TQSTag& tag, int parent) {
  using namespace chordcode;
  if (!harmony_.Chord) return false;
  if (tag.Code == Degree) {
    if (parent != Harmony) return false;
    harmony_.DegreeValue = harmony_.DegreeAlter = 0;
    return true;
  }
  if (parent != Degree) return false;
  if (tag.Code == DegreeValue) harmony_.DegreeValue = NumberOf(Text(tag), 0);
  if (tag.Code == DegreeAlter) harmony_.DegreeAlter = NumberOf(Text(tag), 0);
  if (tag.Code != DegreeType) return false;
  const std::string type = Trim(Text(tag));
  int value = harmony_.DegreeValue;
  const bool simple = value == 2 || value == 4 || value == 6;
  if (simple) value += 7;
  std::vector<uint8_t> elements;
  const uint8_t sign = harmony_.DegreeAlter > 0   ? Alteration(kSharpFlat, kRaised)
                       : harmony_.DegreeAlter < 0 ? Alteration(kSharpFlat, kLowered)
                                                  : 0;
  const uint8_t number = value == 5 ? kAlter5 : value == 7 ? kAlter7 : value == 9 ? kAlter9 : value == 11 ? kAlter11 : value == 13 ? kAlter13 : 0;
  std::vector<uint8_t>& c = harmony_.Code();
  auto hasQuality = [&] {
    for (int i = kFirstElementOffset; i < kFirstElementOffset + c[kCountOffset] - 1 && i < static_cast<int>(c.size()); ++i)
      if (HighNibble(c[static_cast<size_t>(i)]) >= kMinor && HighNibble(c[static_cast<size_t>(i)]) <= kOmit) return true;
    return false;
  };
  // A seventh added to a triad (a suspended kind's "7sus4") makes it a
  // seventh chord.
  if (SameText(type, "add") && harmony_.DegreeValue == 7 && sign == 0 && c.size() > kFirstElementOffset &&
      c[kCountOffset] > 1)
    for (size_t i = kFirstElementOffset; i < static_cast<size_t>(kFirstElementOffset + c[kCountOffset] - 1) && i < c.size(); ++i)
      if (c[i] == kBase + kTriad) {
        c[i] = kBase + kSeventh;
        return false;
      }
  if (SameText(type, "subtract")) {
    if ((value == 3 || value == 5) && !hasQuality()) elements.push_back(static_cast<uint8_t>(kOmit + (value == 5 ? 1 : 0)));
  } else if (number && (SameText(type, "add") || SameText(type, "alter"))) {
    if (SameText(type, "add") && sign == 0) elements.push_back(static_cast<uint8_t>(simple ? kAdd + kAddSimple : kAdd));
    elements.push_back(static_cast<uint8_t>(number + sign));
  }
  if (elements.empty() || c.empty() || c[kCountOffset] == 0) return false;
  if (static_cast<int>(c.size() + elements.size()) > kMaxCodeLength) return false;
  // The elements go after the others, before the bass.
  const size_t at = static_cast<size_t>(kFirstElementOffset + c[kCountOffset] - 1);
  if (at > c.size()) return false;
  // An alteration of a degree the kind has already replaces it.
  if (SameText(type, "alter"))
    for (size_t i = kFirstElementOffset; i < at; ++i)
      if (HighNibble(c[i]) == number) {
        c[i] = static_cast<uint8_t>(number + sign);
        return false;
      }
  c.insert(c.begin() + static_cast<std::ptrdiff_t>(at), elements.begin(), elements.end());
  c[kCountOffset] = static_cast<uint8_t>(c[kCountOffset] + elements.size());
  return false;
}

bool TReader::OnBass(const TQSTag&, int parent) {
  return parent == Harmony && harmony_.Chord;
}

bool TReader::OnBassStep(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Bass && harmony_.Chord) {
    std::vector<uint8_t>& c = harmony_.Code();
    if (c[1] == 0) c.push_back(0);
    c[1] = 1;
    c.back() = static_cast<uint8_t>(StepIndex(text));
  }
  return false;
}

bool TReader::OnBassAlter(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Bass && harmony_.Chord && harmony_.Code()[1])
    harmony_.Code().back() = static_cast<uint8_t>((harmony_.Code().back() & 0x0F) | AlterBits(text));
  return false;

}

// ------------------------------------------------------------ chord frames
// A chord diagram under a chord symbol: its strings and frets, the fret of
// its first row, and per string the fret held (0 open, no note muted), the
// finger and where a barre begins.

bool TReader::OnFrame(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || parent != Harmony || !harmony_.ChordInHarmony || !harmony_.Chord || !at_.Measure) return false;
  harmony_.FrameDepth = tag.Depth;
  harmony_.FrameStrings = 6;
  harmony_.FrameFrets = 4;
  harmony_.FrameFirstFret = 0;
  harmony_.FrameNotes.clear();
  return true;
}

bool TReader::OnFrameSize(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || parent != mx::Frame) return false;
  const int value = NumberOf(Text(tag), 0);
  if (tag.Code == FrameStrings) harmony_.FrameStrings = std::clamp(value, 1, kMaxFrameStrings);
  else if (tag.Code == FrameFrets) harmony_.FrameFrets = std::clamp(value, 1, kMaxFrameFrets);
  else harmony_.FrameFirstFret = std::clamp(value, 0, 200);
  return false;
}

bool TReader::OnFrameNote(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || parent != mx::Frame || harmony_.FrameNotes.size() >= 64) return false;
  harmony_.FrameNotes.push_back({});
  return true;
}

bool TReader::OnFrameBarre(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || parent != FrameNote || harmony_.FrameNotes.empty()) return false;
  const std::optional<std::string_view> type = AttributeOf(index_, mx::Type);
  if (type && SameText(Trim(*type), "start")) harmony_.FrameNotes.back().BarreStart = true;
  return false;
}

void TReader::FinishFrame() {
  harmony_.FrameDepth = -1;
  if (!harmony_.Chord || !at_.Measure) return;
  CheckItemRoom(at_.Measure);
  const int first = harmony_.FrameFirstFret > 0 ? harmony_.FrameFirstFret - 1 : 0;
  int rows = harmony_.FrameFrets;
  for (const TFrameNote& n : harmony_.FrameNotes)
    if (n.Fret > first) rows = std::max(rows, std::min(n.Fret - first, kMaxFrameFrets));
  auto* frame = Make<TQSFrame>(kind::Frame, at_.Measure);
  harmony_.Frame = frame;
  frame->Fields.Time = harmony_.Chord->Fields.Time;
  frame->Fields.StaffVoice = harmony_.Chord->Fields.StaffVoice;
  // Above the chord symbol, where the chords palette puts a new frame.
  frame->Fields.OffsetY = -300;
  frame->Fields.StartFret = static_cast<uint8_t>(first);
  frame->Definition = harmony_.Chord->Definition;
  frame->SetStringCount(static_cast<uint8_t>(harmony_.FrameStrings));
  frame->SetUsedFretCount(static_cast<uint8_t>(rows));
  // A string the file names no fret for is not played.
  for (TQSFrameString& s : frame->Strings) s.Finger = s.Fret = 255;
  bool fingered = false;
  std::vector<int> rowsHeld;
  for (const TFrameNote& n : harmony_.FrameNotes) {
    if (n.String < 1 || n.String > harmony_.FrameStrings || n.Fret < 0) continue;
    TQSFrameString& s = frame->Strings[static_cast<size_t>(harmony_.FrameStrings - n.String)];
    if (n.Fret == 0) {
      s.Finger = s.Fret = 0;
      continue;
    }
    const int row = n.Fret - first;
    if (row < 1 || row > rows) continue;
    s.Fret = static_cast<uint8_t>(row);
    s.Finger = static_cast<uint8_t>(n.Finger);
    fingered = fingered || n.Finger > 0;
    if (std::find(rowsHeld.begin(), rowsHeld.end(), row) == rowsHeld.end()) rowsHeld.push_back(row);
    if (n.BarreStart) frame->Barre[static_cast<size_t>(row - 1)] = 1;
  }
  // Without fingering a finger per fret held, from the lowest fret, as the
  // frame editor gives them; more frets than fingers leave them open.
  if (!fingered && rowsHeld.size() <= 4) {
    std::sort(rowsHeld.begin(), rowsHeld.end());
    for (TQSFrameString& s : frame->Strings)
      if (s.Fret >= 1 && s.Fret != 255)
        s.Finger = static_cast<uint8_t>(std::find(rowsHeld.begin(), rowsHeld.end(), s.Fret) - rowsHeld.begin() + 1);
  }
  harmony_.FrameNotes.clear();
}

}  // namespace mxml
}  // namespace qs
