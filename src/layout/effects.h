#pragma once
// How a written note sounds: an arpeggio spreads a chord in time, a fermata
// holds a note longer, staccato shortens it, a trill, gruppetto, mordent or
// tremolo adds effect notes (TQSEffect items attached to the note), and
// grace notes take their time from the notes around them. The rules fill
// the playback start offset and playback length of the notes concerned;
// playback plays a note from its position plus the offset, for the
// playback length (the real length when 0), followed by its effect notes.
#include <vector>

namespace qs {

// A tremolo's strokes split the note into 2^strokes parts; more than 2^9
// would leave parts shorter than a tick even of a breve.
constexpr int kMaxTremoloStrokes = 9;

// Kinds of a trill (kind 113) whose upper note is written with a flat, a
// sharp or a natural; the kinds before them have no sign.
constexpr int kTrillFlat = 2, kTrillSharp = 3, kTrillNatural = 4;

class TQSScore;
class TQSItem;
class TQSMeasure;

// Whether a mark of kind k changes how the notes at its position sound:
// arpeggio, trill, gruppetto, mordent, fermata, staccato, tremolo.
bool IsPlayingMarkKind(int k);

// Recomputes the playback fields of a note (kind 20) from the playing marks
// at its position, or of the notes around a grace group (kind 32); true
// when anything changed. Other items: false.
bool CalcNoteEffects(TQSScore& score, TQSItem* item);

// Runs CalcNoteEffects for the notes, then the grace groups, at a position
// of the measure, reading the measure once.
void CalcEffectsAt(TQSMeasure& measure, int position);

// The same at every position of the measure where a playing mark or a
// grace group stands, in the order of the positions: a measure read from a
// file sounds as if entered with automatic effects. The measure is read
// once, and no step looks through more than its note or its position holds
// (or its voice, for a grace group), however many marks stand there.
void CalcMeasureEffects(TQSMeasure& measure);

// "Effects calculate": runs CalcNoteEffects for every note among the active
// view's selected items that is not a grace note, then once for the grace
// group of every selected grace note (selected grace groups themselves are
// not run). When one changed: a layout pass from page 0, OnChanged and
// OnRecalculate of the score. Nothing without an active view.
void CalcEffects(TQSScore& score, const std::vector<TQSItem*>& selectedItems);

}  // namespace qs
