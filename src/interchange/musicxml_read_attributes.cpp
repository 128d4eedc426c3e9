// The MusicXML reader's handlers of measures and their attributes: divisions, keys,
// times, staves, clefs, staff details, transposition.
#include "interchange/musicxml_reading.h"
#include "score/keysignature.h"

namespace qs {
namespace mxml {

using namespace mx;

bool TReader::OnMeasure(const TQSTag& tag, int parent) {
  // Tags in attribute form, measures outside a part, and measures read before any part is open are
  // refused. Reaching kMaxChildCount measures in the part fails the read.
  if (tag.IsAttribute || parent != mx::Part || !at_.Part) return false;
  if (at_.Part->MeasureCount() >= kMaxChildCount) Fail(TReadMessage::XmlTooManyMeasures);
  PlaceLater();  // the measure before is read
  at_.Measure = at_.Part->NewMeasure();
  // Only the first part records widths. A missing or negative width is stored as 0, so the list
  // keeps one entry per measure of that part.
  if (at_.Part->Index == 0) {
    const std::optional<std::string_view> width = AttributeOf(index_, mx::Width);
    data_.MeasureWidths.push_back(width ? std::max(TenthsOf(*width), 0.0) : 0.0);
  }
  // Every measure starts its positions at zero. Note places, open tuplets, beams and the pending
  // mark from the measure before are dropped.
  at_.Position = at_.LastStart = 0;
  at_.FilePosition = 0;
  at_.Places.clear();
  at_.OnTupletSlot = false;
  // The length comes from the last time signature this part read, so a measure without its own
  // time element gets the length of the one before.
  SetMeasureLength(at_.MeasureLength);
  spanners_.Tuplets.clear();
  notes_.Mark = nullptr;
  notes_.Beams.clear();
  return true;
}

// Reads a number element's text according to its parent and always returns false.
bool TReader::OnNumber(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  switch (parent) {
    case Clef:
      if (attributes_.Clef) {
        // The staff number is 1-based and defaults to 1, so a clef without a number goes to staff
        // 0. The staff is created before the clef is tied to it.
        int n = NumberOf(text, 1);
        EnsureStaff(n - 1);
        attributes_.Clef->Fields.StaffVoice = MakeStaffVoice(n - 1, 0);
      }
      break;
    case Lyric:
      if (lyrics_.Lyric && lyrics_.Depth >= 0) SetVerse(lyrics_.VerseNumber(text));
      break;
    case PartGroup:
      partList_.GroupNumber = Trim(text);
      break;
    case Ending:
      barlines_.EndingNumber = text;
      break;
    case Slur:
      // The number read is flagged before HandleSlur runs, so the slur is handled with the number
      // read instead of a default.
      spanners_.SlurNumber = NumberOf(text, 1);
      spanners_.SlurNumberRead = true;
      HandleSlur();
      break;
    default:
      break;
  }
  return false;
}

bool TReader::OnAttributes(const TQSTag&, int parent) {
  // The strings retuned by a transposition are only those tuned within the same attributes
  // element. Strings tuned in an earlier element already had their shift applied.
  attributes_.TunedStrings.clear();
  return parent == mx::Measure && at_.Measure;
}

bool TReader::OnDivisions(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Attributes) return false;
  const int divisions = NumberOf(text, 1);
  // A divisions value of zero, a negative value, or text that gives neither fails the read.
  if (divisions <= 0) Fail(TReadMessage::XmlDivisions, {Trim(text)});
  // Places in the divisions before are no places in the new ones.
  if (divisions != at_.Divisions) {
    PlaceLater();
    at_.Divisions = divisions;
    at_.Places.clear();
    at_.OnTupletSlot = false;
    // The current position is restated in the new divisions. For example, position 256 with 4
    // divisions gives a file position of 8.
    at_.FilePosition = static_cast<int64_t>(at_.Position) * at_.Divisions / 128;
  }
  return false;
}

bool TReader::OnKey(const TQSTag&, int parent) {
  return parent == Attributes;
}

bool TReader::OnFifths(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Key || !at_.Measure) return false;
  // Out-of-range fifths are clamped to the seven flats or seven sharps a key can have.
  int fifths = std::clamp(NumberOf(text, 1), -7, 7);
  // A key the part already has (repeated, or with only its mode changed)
  // is not written again.
  const auto inForce = attributes_.KeyInForce.find(at_.Part);
  // The first measure always gets a key mark, even one equal to the key in force. Clearing Key
  // also makes OnMode ignore the mode of a key that is skipped.
  if (inForce != attributes_.KeyInForce.end() && inForce->second == fifths && at_.Measure->Index > 0) {
    attributes_.Key = nullptr;
    return false;
  }
  // Keys in force are tracked per part, so one part's key never suppresses another part's.
  attributes_.KeyInForce[at_.Part] = fifths;
  attributes_.Key = MeasureMark(kind::Key, at_.Position);
  attributes_.Key->Fields.Kind = KeyKindOfFifths(fifths);
  return false;
}

bool TReader::OnMode(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  // Style 0 means minor. Any other mode text sets style 1.
  if (parent == Key && attributes_.Key) attributes_.Key->Fields.Style = SameText(text, "minor") ? 0 : 1;
  return false;
}

bool TReader::OnTime(const TQSTag& tag, int parent) {
  if (parent != Attributes || !at_.Measure || tag.IsAttribute) return false;
  // The symbol is cleared first, so a symbol from an earlier time element does not carry over to
  // one that has none.
  attributes_.TimeSymbol.clear();
  if (const std::optional<std::string_view> symbol = AttributeOf(index_, mx::Symbol)) attributes_.TimeSymbol = Trim(*symbol);
  return true;
}

bool TReader::OnBeats(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Time) return false;
  // Beats that are missing or unreadable count as 4.
  attributes_.Beats = NumberOf(text, 4);
  // The score shows one time signature a measure, for every part: that of
  // the first part that gives one (a part beyond its measures gives its
  // own). Another part's signature, though it differs (6/8 under 3/4),
  // only gives the length of that part's own measures.
  const TQSPart*& shown = data_.MeterPart;
  // The first part to reach a beats element becomes the shown part for the rest of the read.
  if (!shown) shown = at_.Part;
  attributes_.Time = nullptr;
  // Time is left null here, which makes OnBeatType set only this part's measure length.
  if (shown != at_.Part && at_.Measure->Index < shown->MeasureCount()) return false;
  // The shown signature needs 1 to 255 beats, or the read fails.
  if (attributes_.Beats <= 0 || attributes_.Beats > 255)
    Fail(TReadMessage::XmlBeats, {std::to_string(attributes_.Beats)});
  TQSColumn* column = EnsureColumn(at_.Measure->Index);
  // Parts share the one meter mark in the column, so the last beats read for that column wins.
  for (TQSItem* item : column->Items)
    if (item->ItemType == kind::Meter) attributes_.Time = static_cast<TQSMark*>(item);
  if (!attributes_.Time) attributes_.Time = Make<TQSMark>(kind::Meter, column);
  // The denominator is 4 until the beat-type element replaces it.
  attributes_.Time->Fields.Value = MakeMeter(attributes_.Beats, 4);
  return false;
}

bool TReader::OnBeatType(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Time || !at_.Measure) return false;
  int type = NumberOf(text, 4);
  const int beats = attributes_.Beats;
  if (!attributes_.Time) {
    // A part whose signature the score does not show: its measures are
    // as long as its own signature makes them (a sign it cannot be read
    // by leaves them as they were).
    if (beats > 0 && beats <= 255 && type > 0 && type <= 255) {
      // For example, 6/8 gives six eighths, which is three quarters of kTicksWhole. The result is
      // kept between 1 and kMaxTicks.
      at_.MeasureLength = std::clamp(beats * kTicksWhole / type, 1, kMaxTicks);
      SetMeasureLength(at_.MeasureLength);
    }
    return false;
  }
  // A shown signature whose beat type is outside 1 to 255 fails the read.
  if (type <= 0 || type > 255) Fail(TReadMessage::XmlBeatType, {std::to_string(type)});
  attributes_.Time->Fields.Value = MakeMeter(beats, type);
  const uint16_t meter = attributes_.Time->Fields.Value;
  if (at_.Measure->Index == 0) data_.FirstTimeSignature = meter;
  at_.MeasureLength = std::clamp(MeterNumerator(meter) * kTicksWhole / type, 1, kMaxTicks);
  SetMeasureLength(at_.MeasureLength);
  // The common and cut signs where the score has them.
  attributes_.Time->Fields.Style = 0;
  // The common sign is kept only for 4/4. The cut sign is kept for 4/4, 2/4 and 2/2. Any other
  // symbol leaves the plain style 0.
  if (SameText(attributes_.TimeSymbol, "common") && meter == MakeMeter(4, 4))
    attributes_.Time->Fields.Style = TQSMark::kMeterCommon;
  else if (SameText(attributes_.TimeSymbol, "cut") &&
           (meter == MakeMeter(4, 4) || meter == MakeMeter(2, 4) || meter == MakeMeter(2, 2)))
    attributes_.Time->Fields.Style = TQSMark::kMeterCut;
  // Clearing Time means a second beat type in the same time element only sets a measure length.
  attributes_.Time = nullptr;
  return false;
}

bool TReader::OnStaves(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Attributes || !at_.Part) return false;
  int n = NumberOf(text, 1);
  // Too many staves fails the read, while a count below 1 is ignored.
  if (n > kMaxStaves) Fail(TReadMessage::XmlTooManyStaves, {std::to_string(n), std::to_string(kMaxStaves)});
  if (n < 1) return false;
  EnsureStaff(n - 1);
  // A part with two or more staves gets one brace on its first measure. That measure is created if
  // the part has none yet. An existing brace is not duplicated.
  if (n >= 2) {
    if (at_.Part->MeasureCount() == 0) at_.Part->NewMeasure();
    TQSMeasure* first = at_.Part->GetMeasure(0);
    bool hasBrace = false;
    for (TQSItem* item : first->Items) hasBrace = hasBrace || item->ItemType == kind::Accolade;
    if (!hasBrace) notes_.Mark = Make<TQSMark>(kind::Accolade, first);
  }
  return false;
}

bool TReader::OnClef(const TQSTag&, int parent) {
  if (parent != Attributes || !at_.Measure) return false;
  // Each clef starts as treble with an empty sign, line and octave, so only this clef's own
  // children change its kind.
  attributes_.Clef = MeasureMark(kind::Clef, at_.Position);
  attributes_.Clef->Fields.Kind = clef::Treble;
  attributes_.ClefSign.clear();
  attributes_.ClefLine = attributes_.ClefOctave = 0;
  return true;
}

bool TReader::OnSign(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Clef && attributes_.Clef) {
    attributes_.ClefSign = text;
    // The kind is updated after each of sign, line and octave-change, so it reflects every child
    // read so far.
    attributes_.UpdateClefKind();
  }
  return false;
}

bool TReader::OnLine(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Clef && attributes_.Clef) {
    attributes_.ClefLine = NumberOf(text, 0);
    attributes_.UpdateClefKind();
  } else if (parent == StaffTuning) {
    // Tuning lines are 1-based in the file and default to 1. They are stored 0-based.
    attributes_.TuningLine = NumberOf(text, 1) - 1;
  }
  return false;
}

bool TReader::OnClefOctaveChange(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Clef && attributes_.Clef) {
    attributes_.ClefOctave = NumberOf(text, 0);
    attributes_.UpdateClefKind();
  }
  return false;
}

bool TReader::OnStaffDetails(const TQSTag&, int parent) {
  if (parent != Attributes || !at_.Part) return false;
  // Details without a number apply to staff 0.
  at_.LastStaff = EnsureStaff(0);
  if (const std::optional<std::string_view> n = AttributeOf(index_, mx::Number)) at_.LastStaff = EnsureStaff(NumberOf(*n, 1) - 1);
  return true;
}

bool TReader::OnStaffLines(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == StaffDetails && at_.LastStaff)
    at_.LastStaff->SetLineCount(static_cast<uint8_t>(std::clamp(NumberOf(text, 5), 0, TQSStaff::kMaxLines)));
  return false;
}

bool TReader::OnStaffTuning(const TQSTag&, int parent) {
  if (parent != StaffDetails || !at_.LastStaff) return false;
  // Tuning lines are numbered from 0 until a line element gives one.
  attributes_.TuningLine = 0;
  at_.LastStaff->SetTablature(true);
  return true;
}

bool TReader::OnTuningStep(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == StaffTuning && at_.LastStaff && attributes_.TuningLine >= 0 &&
      attributes_.TuningLine < TQSStaff::kMaxLines)
    at_.LastStaff->SetTuning(attributes_.TuningLine, static_cast<uint8_t>(kStepSemitones[StepIndex(text)]));
  return false;
}

bool TReader::OnTuningOctave(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == StaffTuning && at_.LastStaff && attributes_.TuningLine >= 0 &&
      attributes_.TuningLine < TQSStaff::kMaxLines) {
    // Octaves count as a pitch's do: 4 is the octave of middle C (key 60).
    // The file tunes the strings as they sound.
    const int shift = at_.Part ? at_.Part->TransportShift() : 0;
    // For example, octave 4 adds (4 + 1) × 12 = 60 to the step's semitone.
    const int v = at_.LastStaff->GetTuning(attributes_.TuningLine) + (std::clamp(NumberOf(text, 0), 0, 9) + 1) * 12;
    // The transposition in force is removed and the result clamped to 0 to 127. The string is
    // recorded so a later transposition in this element can correct it.
    at_.LastStaff->SetTuning(attributes_.TuningLine, static_cast<uint8_t>(std::clamp(v - shift, 0, 127)));
    attributes_.TunedStrings.emplace_back(at_.LastStaff, attributes_.TuningLine);
  }
  return false;

}

bool TReader::OnTranspose(const TQSTag& tag, int parent) {
  if (parent != Attributes || !at_.Part || tag.IsAttribute) return false;
  // Each transpose element starts from no shift, whatever earlier elements gave.
  attributes_.TransposeChromatic = attributes_.TransposeOctaves = 0;
  return true;
}

bool TReader::OnTransposeAmount(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Transpose && at_.Part) {
    (tag.Code == Chromatic ? attributes_.TransposeChromatic : attributes_.TransposeOctaves) =
        std::clamp(NumberOf(text, 0), -48, 48);
    // A transposing instrument sounds its written notes this far off.
    const int before = at_.Part->TransportShift();
    const TQSTransportRecord r =
        MakeTransportRecord(attributes_.TransposeChromatic + 12 * attributes_.TransposeOctaves);
    at_.Part->SetTransport(1, &r);
    // Each amount read resets the part's transposition. Strings of this part tuned earlier in the
    // element move by the change, so the sounding pitch the file gave them is kept.
    const int moved = at_.Part->TransportShift() - before;
    for (const auto& [staff, line] : attributes_.TunedStrings)
      if (staff->Part() == at_.Part)
        staff->SetTuning(line, static_cast<uint8_t>(std::clamp(staff->GetTuning(line) - moved, 0, 127)));
  }
  return false;
}

}  // namespace mxml
}  // namespace qs
