#pragma once
// The MusicXML reader's spanners: what a start element opens and a later
// stop element closes — slurs, hairpins, trills, glissandos, octave
// shifts, line brackets, endings and the tuplets being counted.
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "interchange/musicxml_tuplets.h"
#include "score/marks.h"
#include "score/notes.h"
#include "score/part.h"

namespace qs {
namespace mxml {

struct TTupletState {
  int Kind = 0;   // actual notes
  int Unit = 0;   // the first note's written length
  int Start = -1;
  std::vector<int16_t> Shares;
};

struct TOpenSlur {
  TQSLiga* Liga;
  int Number;
  bool Start;
  TQSPart* Part;
};

// A slur the file starts at a rest starts at the next note of the rest's
// voice; one it ends at a rest ends at the voice's last note.
struct TRestSlur {
  TQSPause* Rest;
  std::tuple<TQSPart*, int, int> Voice;
  int Number, Placement;
};

// An octave shift in force on a staff: the mark and the octaves the notes
// under it are written lower (negative: higher) than they sound.
struct TOttava {
  TQSMark* Mark = nullptr;
  int Measure = 0, Time = 0;  // where it starts
  int Octaves = 0;
  int EndMeasure = -1, EndTime = 0;  // where it stopped; none while in force
  // The notes it moved while in force, with their measure and tick: a
  // voice the file gives before the stop may stand after it.
  std::vector<std::tuple<TQSNote*, int, int>> Moved;

  // Whether a note of the measure from the tick for `length` ticks sounds
  // under it: from its start to its stop by place, whichever voice the
  // file gives first; a note begun before the line and still sounding
  // where it begins too, as the score plays it.
  bool Covers(int measure, int tick, int length) const {
    return std::make_pair(measure, tick + std::max(length, 1)) > std::make_pair(Measure, Time) &&
           (EndMeasure < 0 || std::make_pair(measure, tick) < std::make_pair(EndMeasure, EndTime));
  }
};

// A line bracket begun and not yet ended.
struct TOpenBracket {
  TQSMark* Mark = nullptr;
  int Measure = 0;
};

struct TSpannerState {
  TSpannerState() = default;
  TSpannerState(const TSpannerState&) = delete;
  TSpannerState& operator=(const TSpannerState&) = delete;
  ~TSpannerState() {
    // Slurs whose start never came belong to no note.
    for (TOpenSlur& s : OpenSlurs)
      if (!s.Liga->Owner()) delete s.Liga;
  }

  // Hairpins, trills' wavy lines and glissandos that run on.
  TQSMark* Wedge = nullptr;
  int WedgeMeasure = 0;
  bool WedgeInDirection = false;      // the direction being read began the wedge
  bool WedgeStopInDirection = false;  // or ended it
  TQSMark* Trill = nullptr;      // a trill whose wavy line runs on
  int TrillMeasure = 0;
  TQSMark* Glissando = nullptr;  // a glissando waiting for the note it leads to
  int GlissandoLine = 0;         // the pitch line of its first note
  // Octave shifts in force by staff and number (lines stacked on a staff
  // sound together); line brackets by their number.
  std::map<std::pair<int, int>, TOttava> Ottavas;
  std::vector<std::pair<int, TOttava>> EndedOttavas;  // the part's, by staff
  std::map<int, TOpenBracket> Brackets;
  // The pedals begun and not yet ended, by number, the last begun last:
  // a sostenuto pedal (true) or the damper.
  std::map<int, std::vector<bool>> Pedals;
  // The ending (volta) begun and not yet ended.
  TQSMark* Volta = nullptr;
  int VoltaMeasure = 0;
  std::unordered_map<int, TTupletState> Tuplets;  // per staff and file voice
  TTupletLevels TupletLevels;  // nested tuplets: the note's elements, each voice's open levels
  // Slurs: those open, those waiting at rests, the last note of each
  // voice (per part, staff and file voice), and the slur element being read.
  std::vector<TOpenSlur> OpenSlurs;
  std::vector<TRestSlur> RestSlurs;
  std::map<std::tuple<TQSPart*, int, int>, TQSNote*> LastNotes;
  int SlurPlacement = -1;  // of the slur element: 1 above, 0 below, -1 none
  TQSLiga* Slur = nullptr;  // the slur the slur element starts or ends
  bool SlurTypeRead = false, SlurNumberRead = false, SlurStarts = true;
  int SlurNumber = 1;

  // The octave a note of the measure at the tick is written in under the
  // shifts of its staff. The file may give a voice after a shift's stop
  // that runs under it, or before its start one that does not. The file
  // gives the octave the note sounds in (`fileOctave`, when it gives one),
  // which shifts stacked over a note written high or low take beyond the
  // octaves the format counts: the note is written where the shifts take
  // it from there.
  void ShiftNote(TQSNote& n, int measure, int tick, std::optional<int> fileOctave) {
    const int staff = StaffOf(n.Fields.StaffVoice);
    int octaves = 0;
    for (auto& [key, o] : Ottavas)
      if (key.first == staff && o.Covers(measure, tick, n.Fields.RealLength)) {
        octaves += o.Octaves;
        o.Moved.emplace_back(&n, measure, tick);
      }
    for (const auto& [onStaff, o] : EndedOttavas)
      if (onStaff == staff && o.Covers(measure, tick, n.Fields.RealLength)) octaves += o.Octaves;
    if (octaves != 0 && fileOctave)
      n.Fields.Pitch = MakePitch(WrittenOctave(*fileOctave + 1 - octaves), PitchStep(n.Fields.Pitch));
    else
      ShiftNoteBy(n, octaves);
  }
  static void ShiftNoteBy(TQSNote& n, int octaves) {
    if (octaves == 0) return;
    n.Fields.Pitch = MakePitch(WrittenOctave(PitchOctave(n.Fields.Pitch) - octaves), PitchStep(n.Fields.Pitch));
  }
  static int WrittenOctave(int octave) { return std::clamp(octave, 0, 15); }
};

}  // namespace mxml
}  // namespace qs
