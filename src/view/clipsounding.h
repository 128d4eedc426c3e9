#pragma once
// What a clip of notes sounds, carried beside its notes block: the
// transposition of the part each item was copied from and the key each of
// its notes is written for there, with the key signature and the
// accidentals in force where it stood. A paste asks it for every item it
// places: into a part of the same transposition the clip goes as it is;
// into a part of another one its notes are written so that they sound as
// they did, spelled in the key where they land, and a key signature
// crosses over as that part writes the same key (so that one that only
// restates the key in force stays behind, as between parts alike).
//
// The bytes (little-endian): u16 item count, every item of the notes block
// in its order; per item: i8 transposition in semitones (-127 to 127), u8
// key count (1 for a note, one a grace note for a grace group, 0
// otherwise), a u8 MIDI key (0 to 127) each.
#include <cstdint>
#include <vector>

#include "layout/spelling.h"
#include "platform/clipboard.h"

namespace qs {

class TQSItem;
class TQSMeasure;
class TQSNote;
class TQSScore;

TClipboardFormat ClipSoundingFormat();

// The copy's side: one entry an item, in the order the block writes them.
class TClipSoundingWriter {
 public:
  void Add(const TQSItem& item);
  std::vector<uint8_t> Bytes() const;

 private:
  struct TEntry {
    int Shift = 0;
    std::vector<uint8_t> Keys;
  };
  std::vector<TEntry> entries_;
};

// The paste's side.
class TClipSounding {
 public:
  // The bytes beside a block whose items (null for those of a kind the
  // program does not know) are given in block order, for a paste into
  // score; bytes that do not describe that block say nothing, and the clip
  // is pasted as written.
  TClipSounding(TQSScore& score, const std::vector<uint8_t>& bytes, const std::vector<const TQSItem*>& blockItems);

  // Before the paste first changes a measure: what its notes sound, so
  // that notes the paste leaves keep sounding so (see TKeptSounding).
  void MeasureToChange(const TQSMeasure& m);
  // The block's item `index`, landed (its staff/voice already the target's)
  // at tick of measure m: a note or grace group is written for m's part
  // and spelled in the key in force there, a key signature as that part
  // writes it; any other item, or one copied from a part of m's
  // transposition, is left as it is.
  void Fit(TQSItem& item, int index, const TQSMeasure& m, int tick);
  // A further piece of a note split over a barline sounds as its first.
  void PieceOf(const TQSNote& piece, const TQSNote& first);
  // Once every item is placed: the accidentals of the written notes, and
  // of the notes the paste left in the measures it changed.
  void WriteAccidentals();

 private:
  struct TEntry {
    int Shift = 0;
    std::vector<uint8_t> Keys;
  };
  void FitNote(TQSNote& note, int key, int fromShift, const TQSMeasure& m, int tick);
  std::vector<TEntry> entries_;
  // What the notes of the changed measures sounded before, and the
  // alteration each written note wants.
  TKeptSounding kept_;
};

}  // namespace qs
