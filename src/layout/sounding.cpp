/*
 * Turns stored pitches and tablature positions into keys, and applies accidentals to a note's
 * shown and sounding alteration. It picks a voice's MIDI channel and program, falling back to its
 * part's. Drum notes are mapped through the score's drum map. It also gives an ottava line's reach
 * in ticks relative to a measure. The key and fret results are clamped to 0–127, and a step above
 * 6 is read as 6.
 */
#include "layout/sounding.h"

#include <algorithm>
#include <cstdlib>

#include "score/accidentals.h"
#include "score/headstyles.h"
#include "score/marks.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/score.h"
#include "score/units.h"

namespace qs {

namespace {

// Semitones above the octave's first step for each of the seven steps.
constexpr int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

int DisplayValue(uint8_t display) {
  using namespace accidental;
  return (display & DisplayDown) ? -(display & DisplayAmount) : (display & DisplayAmount);
}

uint8_t MakeDisplay(uint8_t natural, int value) {
  using namespace accidental;
  // The size is capped at what the display's amount bits hold, and the sign goes in the Down bit.
  const int size = std::min(std::abs(value), int{DisplayAmount});
  return static_cast<uint8_t>(natural | (value < 0 ? DisplayDown : 0) | size);
}

}  // namespace

int SafeStep(uint8_t pitch) { return std::min(PitchStep(pitch), 6); }

// For example, octave 4 and step 2 give 48 + 4 = 52.
int NaturalKey(uint8_t pitch) { return 12 * PitchOctave(pitch) + kSemitones[SafeStep(pitch)]; }

int StackRow(uint8_t pitch) { return std::min(PitchOctave(pitch) * 7 + SafeStep(pitch), 127); }

int AccidentalAmount(int k) {
  using namespace accidental;
  switch (k) {
    case Flat: case QuarterToneFlat: case ThreeQuarterToneFlat: case EighthToneFlat: case QuarterToneFlatArrows:
    case ThreeEighthToneFlat: return -1;
    case DoubleFlat: return -2;
    case Sharp: case QuarterToneSharp: case ThreeQuarterToneSharp: case EighthToneSharp: case QuarterToneSharpArrows:
    case ThreeEighthToneSharp: return 1;
    case DoubleSharp: return 2;
    default: return 0;
  }
}

bool ApplyAccidental(int k, uint8_t& display, int& alteration, bool& inForce) {
  using namespace accidental;
  // A natural kind resets both the display and the alteration outright, rather than adding to
  // them.
  if (k == Natural || k == NaturalFlat || k == NaturalSharp) {
    const int value = k == Natural ? 0 : k == NaturalFlat ? -1 : 1;
    display = MakeDisplay(DisplayNatural, value);
    alteration = value;
    return true;
  }
  const int amount = AccidentalAmount(k);
  // A kind with no amount leaves all three outputs untouched.
  if (amount == 0) return false;
  display = MakeDisplay(display & DisplayNatural, DisplayValue(display) + amount);
  // While inForce is set, the first accidental replaces the alteration, and each later one adds to
  // it. For example, two sharps give 1 and then 2.
  if (inForce) {
    alteration = amount;
    inForce = false;
  } else {
    alteration += amount;
  }
  return true;
}

TQSVoice* FindVoice(const TQSPart* part, uint8_t staffVoice) {
  const TQSStaff* staff = part ? part->GetStaff(StaffOf(staffVoice)) : nullptr;
  return staff ? staff->GetVoice(VoiceOf(staffVoice)) : nullptr;
}

TSound VoiceSound(const TQSVoice* voice, const TQSPart* part) {
  TSound s;
  // An instrument of 255 hands both the channel and the program over to the part.
  if (voice && voice->Fields.Instrument != 255) {
    s.Channel = voice->Fields.Channel;
    s.Program = voice->Fields.Instrument;
  } else if (part) {
    s.Channel = static_cast<uint8_t>(part->Channel());
    s.Program = part->Fields.Instrument;
  }
  // Only channels 0–15 exist in MIDI.
  if (s.Channel > 15) s.Channel = 0;
  return s;
}

const TQSDrumMapEntry* DrumEntryAt(const TQSScore& score, int place, int headStyle) {
  const int drum = headStyle - headstyle::FirstDrum;
  // The head index is the style's drum number when it is a drum style within the score's drum
  // count, and 255 otherwise.
  const int head = headstyle::IsDrum(headStyle) && drum < score.DrumInstrumentCount() ? drum : 255;
  return score.SoundingDrumEntry(place, head);
}

const TQSDrumMapEntry* DrumEntryOf(const TQSScore& score, const TQSNote& note) {
  return DrumEntryAt(score, NaturalKey(note.Fields.Pitch), note.Fields.HeadStyle);
}

void MapDrumNote(TQSScore& score, int place, int headStyle, int& channel, int& key) {
  // The score says whether the cursor stands on a percussion staff: it
  // gives the drum channel there and leaves other staves alone.
  int drumChannel = -1, unused = place;
  score.MapDrumNote(255, drumChannel, unused);
  if (drumChannel < 0) return;
  channel = drumChannel;
  // The key changes only when the map has an entry; otherwise the channel alone moves.
  if (const TQSDrumMapEntry* entry = DrumEntryAt(score, place, headStyle)) key = entry->Key;
}

int DrumKey(const TQSScore& score, const TQSNote& note) {
  const TQSDrumMapEntry* entry = DrumEntryOf(score, note);
  return entry ? entry->Key : note.SoundingKey;
}

int OpenStringWrittenKey(int sounding, int partShift) { return std::clamp(sounding - partShift, 0, 127); }

int FretWrittenKey(const TQSStaff& staff, int string, int storedFret) {
  // A stored fret of 1 is the open string. For example, tuning 40 with stored fret 3 gives key 42.
  return std::clamp(staff.GetTuning(string) + storedFret - 1, 0, 127);
}

int FretSoundingKey(const TQSStaff& staff, int string, int storedFret) {
  const int shift = staff.Part() ? staff.Part()->TransportShift() : 0;
  return std::clamp(FretWrittenKey(staff, string, storedFret) + shift, 0, 127);
}

int FretKey(const TQSStaff& staff, const TQSNote& note) {
  return FretSoundingKey(staff, note.Fields.TabString, note.Fields.TabFret);
}

void ChooseString(const TQSStaff& staff, TQSNote& note) {
  const int frets = staff.Fields.FretCount;
  // The highest stored fret serves as the first bound to beat. If no string fits, TabString stays
  // unchanged.
  note.Fields.TabFret = static_cast<uint8_t>(std::clamp(frets - 1, 0, 255));
  // The tuning is written as the notes are: the string is found for the
  // note's written key.
  const int key = note.SoundingKey - (staff.Part() ? staff.Part()->TransportShift() : 0);
  const int lines = std::min<int>(staff.Fields.LineCount, TQSStaff::kMaxLines);
  for (int i = 0; i < lines; ++i) {
    const int t = staff.Tuning[i];
    // The lowest fret wins, and on a tie the earlier string is kept. For example, with key 45 and
    // strings at 40 and 45, the first string gives fret 6, and then the second wins with fret 1.
    if (t <= key && key <= t + frets && key - t + 1 < note.Fields.TabFret) {
      note.Fields.TabString = static_cast<uint8_t>(i);
      note.Fields.TabFret = static_cast<uint8_t>(key - t + 1);
    }
  }
}

// Kind 0 gives +1 octave; any other kind gives −1.
int OttavaOctaves(const TQSMark& line) { return line.Fields.Kind == 0 ? 1 : -1; }

TOttavaReach OttavaReach(const TQSMark& line, int64_t measureStart) {
  const int64_t from = int64_t{line.Fields.Time} - measureStart;
  const int64_t to = from + line.Fields.Value;
  // A measure far from the line lies far outside it, whatever its ticks.
  const auto narrow = [](int64_t v) {
    // The bound keeps the narrowed values, and sums of them, inside int. For example, a line at
    // tick 10000 reaching 1920 ticks, in a measure starting at 9600, gives 400 to 2320.
    constexpr int64_t kFar = int64_t{1} << 30;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
  };
  return {narrow(from), narrow(to)};
}

}  // namespace qs
