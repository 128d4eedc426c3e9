#pragma once
// The steps the layout pass runs, each on the pass's context. Every group
// lives in a file of its own:
//   pass.cpp        pages, systems, staff rows and the measure loop
//   column.cpp      the column layout of one part in one measure, its
//                   column marks and the room model
//   notes.cpp       notes and rests of the column layout
//   chords.cpp      symbols placed beside the note heads of a chord, and
//                   grace notes
//   sounding.cpp    how notes sound: keys, accidentals, channels, drums
//   marks.cpp       marks, texts and symbols of the column layout
//   playorder.cpp   column items, events, dynamics and the play order
//   furniture.cpp   accolades, system-start clefs and keys, lyric spacing,
//                   part barlines
//   finish.cpp      tick positions, justification, open spans, absolute
//                   placement of a finished system
//   pageobjects.cpp the free page objects of a page
#include <cstdint>
#include <utility>
#include <vector>

#include "base/geometry.h"

namespace qs {

struct TLayoutContext;
struct TQSCalcMeasure;
struct TQSCalcEvent;
struct TQSCalcVisit;
struct TQSCalcItem;
struct TQSCalcStaff;
struct TQSCalcPage;
struct TQSCalcSystem;
class TQSItem;
class TQSPiece;
class TQSNote;
class TQSPause;
class TQSVorschlag;
class TQSLiga;
class TQSMark;
class TQSEffect;
class TQSMeasure;
struct TOttavaReach;

// ---------------------------------------------------------- column layout
// The items of the current part in measure h, and the measure's width.
void LayoutColumn(TLayoutContext& c, int h);
// A note or rest of the staff being laid out (first item loop).
void LayoutNote(TLayoutContext& c, TQSNote& note);
void LayoutRest(TLayoutContext& c, TQSPause& rest);
// Rests of one voice clear of the heads of the others at their tick, and
// heads of two voices a second apart side by side; over the elements of the
// staff just laid out, from index `first` of the slot.
void KeepVoicesApart(TLayoutContext& c, int first);
// The heads and elements that KeepVoicesApart and the unison check of a
// column have looked at on this thread so far: what comparing the voices
// costs, for checking that it grows with the heads and not with their square.
uint64_t& VoiceHeadSteps();
// Places the items collected for the chord at the chord tick (accidentals,
// clefs inside the measure, grace groups, arpeggios, tremolos) and empties
// the list.
void PlaceAccidentals(TLayoutContext& c);
// Hands the chord list on when an item at tick comes.
void FlushChordAt(TLayoutContext& c, int tick);
// How far the octave lines over a note of the current measure move its
// key (its grace group's tick for a grace note): 12 for each 8va line that
// covers it where its stop puts its end (OttavaReach), -12 for each 8vb.
// The layout moves the key once, where it decides it, so that whatever
// compares keys in the layout (ties, slurs) compares what sounds.
int OttavaShift(const TLayoutContext& c, const TQSNote& note);
// A key moved by that many semitones, within 0..127.
uint8_t ShiftedKey(int key, int shift);
// How an effect note of a note sounds: the note's channel, program and
// voice, and the key of its own pitch (the note's key on a percussion
// staff).
void SetEffectSound(TLayoutContext& c, TQSEffect& effect, const TQSNote& note);
// Flags bit of a tie element continued into a second ending: its arc ends
// at the first tick of its slot.
constexpr uint8_t kTieEndsAtMeasureStart = 0x02;
// The marks and texts of the measure (second item loop).
void LayoutColumnMarks(TLayoutContext& c, TQSMeasure& measure);

// ------------------------------------------------- column items, playback
// Column-level items of measure h (time signatures, tempo, numbering,
// rehearsal marks, jumps, barlines, voltas, multi-measure rests, MIDI
// events).
void LayoutColumnItems(TLayoutContext& c, int h);
// Barlines inside the measure and the measure's minimum width.
void LayoutBarlines(TLayoutContext& c, int h);
// The measure number shown for the current measure.
void LayoutMeasureNumber(TLayoutContext& c);
// Trims the play order of the current piece and sets its times.
void FinishPlayOrder(TLayoutContext& c);
// Sets the start times of the current piece's visits from their slots'
// times; the time after the last one, -1 without a slot.
double TimeVisits(TLayoutContext& c);
// The next visit of the current piece's play order (the caller fills it
// and counts it).
TQSCalcVisit* NewVisit(TLayoutContext& c, bool clearAll);
// Appends the visit of measure h when the measure made none.
void AppendMeasureVisit(TLayoutContext& c, int h);
// The measure's own visit, when nothing made it yet; then the coda signs
// at its end leave the music out from the next measure on.
void FinishMeasureVisits(TLayoutContext& c, int h);
// What the layout of a measure changes in the play order and the timing
// of its piece, taken at the measure's start; a measure that moves on to
// the next system puts it back, so that its jumps, coda signs and tempo
// marks count once, where it is laid out at last.
struct TPlayOrderState {
  size_t VisitChanges = 0;
  int VisitCount = 0;
  uint16_t JumpState = 0;
  uint8_t CodaFlag = 0;
  double ElapsedMs = 0, MsPerTick = 0;
};
TPlayOrderState TakePlayOrderState(TLayoutContext& c);
void RestorePlayOrderState(TLayoutContext& c, const TPlayOrderState& state);
// A layout starting at the current page puts back the visits that the
// jumps on it and on the pages after it changed, and those the end of the
// current piece left out (a full layout, from the first page, makes every
// visit anew and only forgets the changes).
void TakeBackLaterReplays(TLayoutContext& c);
// The pass makes the piece's play order from its start.
void BeginPlayOrder(TQSPiece& piece);
// A new event of the current slot (a negative tick reaches back into the
// previous measures), ordered by tick: of events at one tick the one added
// first sounds first, except that a pedal's release goes before its press.
// The slots it goes into are put in order by OrderAddedEvents, once the
// measure (or the system's carried spans) is done.
TQSCalcEvent* AddEvent(TLayoutContext& c, TQSItem* item, int tick);
// Puts a slot's events in that order, or those of every slot AddEvent went
// into since the last time.
void OrderEvents(TQSCalcMeasure& slot);
void OrderAddedEvents(TLayoutContext& c);
// Takes the events the current measure put into earlier slots out again.
void TakeBackForeignEvents(TLayoutContext& c);
// The places of event lists that AddEvent and OrderEvents have looked at or
// moved on this thread so far: what building the lists costs, for checking
// that it grows with the events and not with their square.
uint64_t EventListSteps();
// The events of notes tied onwards that the search for a note's tie from
// the note before has looked at on this thread so far: what it costs, for
// checking that it grows with the tied notes and not with their square.
uint64_t TiedEventSteps();
void AddDynamic(TLayoutContext& c, TQSItem* item, int startTick, int endTick);
void CopyStaffEvents(TLayoutContext& c, TQSCalcMeasure* source, int count, int staffVoice, int shift, int endTick,
                     int startTick);
void CopyMeasureEvents(TLayoutContext& c, int visitIndex, int staffVoice);

// ------------------------------------------------------- system furniture
void LayoutAccolades(TLayoutContext& c);
void LayoutSystemClefs(TLayoutContext& c);
void LayoutSystemKeys(TLayoutContext& c);
// Repeats the instrument names of measure 0 at a later system start;
// returns the width they take.
int RepeatInstrumentNames(TLayoutContext& c);
// Words of a row that touch the word before them in their verse widen the
// measure between them.
void FitLyrics(TLayoutContext& c);
// The words FitLyrics has looked at on this thread so far while looking for
// the word before another: what it costs, for checking that it grows with
// the words and not with the verses a note holds.
uint64_t LyricsLookedAt();
void LayoutPartBarlines(TLayoutContext& c);
// The runs of consecutive staff rows of the system whose staves belong to
// one group (by default the staves of one part): first and last row index
// on the page.
std::vector<std::pair<int, int>> PartRowGroups(const TLayoutContext& c);

// ------------------------------------------------------ system finishing
void SetTickPositions(TLayoutContext& c, int slotCount);
void JustifySystem(TLayoutContext& c);
void ContinueOpenSpans(TLayoutContext& c);
// Where an octave line stands in the slot of a measure of its piece (see
// OttavaReach): the slot's start counted from the start of the line's own
// measure by the slots' lengths, whichever systems they stand in.
TOttavaReach OttavaReachIn(const TLayoutContext& c, const TQSMark& line, const TQSCalcMeasure& slot);
// The x where an octave line that stops in a placed slot ends: at the
// slot's right edge (its barline) for a stop at the slot's end, else
// `after` units past the x of the stop's tick.
int OttavaEndX(const TQSCalcMeasure& slot, const TOttavaReach& reach, int after);
void PlaceSystemElements(TLayoutContext& c);
// Decides, for the notes of the placed system, which continue a note tied
// onwards into them.
void TieNotesOn(TLayoutContext& c);
// A beam whose notes stand on two staves of a part lies level between
// them: the stems from the staff below end at its top, those from the
// staff above reach through each beam of their note. Again after the
// staves part.
void PlaceBeamsAcrossStaves(TLayoutContext& c);
// Flags bit of a stem that runs to a beam across the staves: it reaches
// toward the other staff and makes no room of its own.
constexpr uint8_t kStemToBeamAcrossStaves = 0x04;
// The thickness of a beam and the step from one beam to the next, at a
// staff size (in percent), as the painter draws them.
int BeamThickness(const TLayoutContext& c, int size);
int BeamDistance(const TLayoutContext& c, int size);

// Each item element of a finished slot onto the page, by the item's kind.
struct TPlacement;
// furniture.cpp
void PlaceAccolade(TPlacement& p, TQSCalcItem& e);
void PlaceClef(TPlacement& p, TQSCalcItem& e);
void PlaceKey(TPlacement& p, TQSCalcItem& e);
void PlaceMeter(TPlacement& p, TQSCalcItem& e);
void PlaceMeasureLabel(TPlacement& p, TQSCalcItem& e);
void PlaceJumpSign(TPlacement& p, TQSCalcItem& e);
void PlaceBarline(TPlacement& p, TQSCalcItem& e);
void PlaceVolta(TPlacement& p, TQSCalcItem& e);
// The ink of a volta: its line and the hook and number under it, which
// the painter draws a fixed height below the box's top whatever the box
// reaches down to.
constexpr int kVoltaInk = 72;
// The box of a volta over the system's first staff row (left at its offset,
// right 0, to be placed in its slot): its top at its offset above the row's
// top line, but never lower than its ink and a quarter space above it; its
// bottom on the top line, where its closing hook reaches down to.
TRect VoltaBox(const TLayoutContext& c, const TQSMark& mark, const TQSCalcStaff* firstRow);
// notes.cpp
void PlaceNote(TPlacement& p, TQSCalcItem& e);
void PlaceRest(TPlacement& p, TQSCalcItem& e);
void PlaceNoteAttachment(TPlacement& p, TQSCalcItem& e);
void PlaceBarRepeat(TPlacement& p, TQSCalcItem& e);
void PlaceMultiRest(TPlacement& p, TQSCalcItem& e);
// marks.cpp
void PlaceText(TPlacement& p, TQSCalcItem& e);
void PlaceInstrumentName(TPlacement& p, TQSCalcItem& e);
// After a part view's pass: the texts of the parts it did not lay out
// measured, their names placed, as a pass that shows them does.
void MeasureTextsOfUnshownParts(TLayoutContext& c);
void PlaceDynamics(TPlacement& p, TQSCalcItem& e);
void PlaceLineMark(TPlacement& p, TQSCalcItem& e, int index);
void PlaceBend(TPlacement& p, TQSCalcItem& e);
void PlaceMarkAtTick(TPlacement& p, TQSCalcItem& e);
// Directions (dynamics, hairpins, words, tempo and rehearsal marks, pedal
// marks, fermatas, segno and coda) of the placed system move away from
// their staff until they touch no staff line, note, rest, stem, beam, sign
// or other mark, in a score that asks for it.
void SettleMarks(TLayoutContext& c);
// In imported music the strokes of a tremolo between two notes span the
// room between the two notes' stems (or heads, for notes without one).
void FitTremolosBetweenNotes(TLayoutContext& c);
// Slurs of the placed system whose curve the layout chose (not the user)
// run from their first note to their last, over or under the notes,
// stems, beams and signs between, in a score that asks for it; a slur
// from a grace note to its main note is a short arc under or over the two
// heads. JoiningStaves fits only the slurs from one staff to another: the
// others stand as they did when their staves move apart. False when the
// system has no slur to fit.
enum class TSlurFit { All, JoiningStaves };
bool FitSlurs(TLayoutContext& c, TSlurFit which = TSlurFit::All);
// In a score that asks for it, the staves of the placed system move apart
// until nothing of one touches anything of the next, and the system moves
// down clear of the system before it (as far as the page allows). In any
// other score the chord symbols above a staff rise over the measure
// numbers and voltas they would touch, and the first system of a page
// moves down clear of the page's texts above it. False when the system no
// longer fits: its staves reach past the bottom margin, it cannot clear
// what stands before it, or it reaches what stands at the page's foot.
// Words their file places far from the music (a poem) stand at the page's
// foot, or below its top margin, as a whole within the page's margins,
// and take no room between the staves.
bool MakeRoomAroundStaves(TLayoutContext& c);
// Whether the page being laid out is one of the file's own: the piece's
// breaks give its pages (a file read from another program that marks
// them), and the page begins where one of them does. Such a page holds the
// systems the file puts on it, closing up where they need it.
bool PageOfTheFile(const TLayoutContext& c);
// Once a page of the file holds its systems: what stands at its foot (the
// page's texts in its lower half, words their file places far below the
// music) takes the room the systems leave, below their music.
void SettlePageFoot(TLayoutContext& c);
// Takes the page's texts at its foot (those placed in its lower half:
// titles, credits, page numbers), which the page's systems keep clear of,
// once the page objects are laid out.
void TakePageFoot(TLayoutContext& c);
// The element of words their file places far from the music (a poem at
// the page's foot): no mark moves for them nor they for a mark, and they
// take no room between the staves; the page's margins and music place them.
bool StandsApart(const TQSCalcItem& e);
// The words standing apart that setting them on the page (cutting them
// into stretches between the margins, closing up their lines, fitting
// them at the foot) has looked at on this thread so far: what it costs,
// for checking that it grows with the words and not faster.
uint64_t WordsApartSteps();
// The stretches words set between the page's margins as a whole are cut
// into, given the words' boxes in the order of their left edges and the
// line's width: for each word the stretch it stands in, from 0. A
// stretch reaches from the leftmost word not yet taken to the furthest
// right edge within the line that no word reaches across (a word wider
// than the line stands alone) and takes every word ending there or before.
std::vector<int> StretchesOfWords(const std::vector<TRect>& boxes, int room);
// The elements the room between the staves leaves out, and that no mark
// keeps clear of: words standing apart, and what the page does not print
// (a tempo that only plays, which the view shows where it stands).
bool TakesNoRoom(const TQSCalcItem& e);
// How far a height lies from a staff's lines (0 between them).
int DistanceToStaff(const TQSCalcStaff& row, int y);
// How far a box lies from a staff's lines (0 when it reaches between them).
int BoxDistanceToStaff(const TQSCalcStaff& row, const TRect& box);
// The row of the staff an element's item belongs to: a mark's own staff,
// else the staff of its part in the system nearest to it; nullptr for
// items of no part.
const TQSCalcStaff* OwnStaffRow(const TQSCalcPage& page, const TQSCalcSystem& system, const TQSCalcItem& e);
// The drawn arc of a tie or slur element as short pieces, each a box.
std::vector<TRect> ArcPieces(const TLayoutContext& c, const TQSCalcItem& e);
// A slur from a note of one staff to a note of another, which stands
// between them.
bool JoinsStaves(const TQSCalcItem& e);
// The marks that stand above or below their staff by themselves and may
// move further away from it (kinds).
bool IsMovableMark(int type);
// The marks that read as belonging to the staff they stand nearest:
// dynamics, hairpins and words, which must stand nearer their own staff
// than any other.
bool StandsByItsStaff(int type);
// Where a mark's ink lies: a dynamic's letters reach beyond the box they
// are drawn from.
TRect MarkInk(TLayoutContext& c, const TQSCalcItem& e);
// The elements a mark above or below the staff keeps clear of: what a
// note draws, its signs, and the signs at the start of a measure.
bool IsObstacle(const TQSCalcItem& e);
// The ink of such an element, where it reaches beyond its box: a stem's
// flag (and a grace note's slash), a head's ledger lines out to its staff.
TRect ObstacleInk(TLayoutContext& c, const TQSCalcItem& e);

// ------------------------------------------------------------ page objects
void LayoutPageObjects(TLayoutContext& c);

}  // namespace qs
