#pragma once
// What the MusicXML reader's interpretation leaves for its post-pass: the
// file's data that the score's items cannot hold until the whole document
// has been read (file voice numbers, written alterations, tuplet and grace
// membership, slur ends, the measures' own lengths).
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/smallpool.h"

namespace qs {

class TQSScore;
class TQSPiece;
class TQSPart;
class TQSItem;
class TQSNote;
class TQSLiga;

namespace mxml {

// Per note, rest, lyric or mark that belongs to a voice.
struct TItemInfo {
  int FileVoice = 1;     // the file's voice number
  int Alter = 0;         // a note's written alteration in semitones
  uint8_t Tuplet = 0;    // actual-notes of its tuplet; 0 none
  int8_t TupletBelow = -1;  // the side the file gives its tuplet's bracket: 1 below, 0 above, -1 none
  uint8_t TupletShow = 0;        // the bracket and number the file asks for (TQSMark::kTupletBracketYes ...)
  uint8_t TupletShownNormal = 0; // the normal count the file shows after the number; 0 none
  uint16_t TupletUnit = 0;       // the written value of its tuplet's slots when the file names it; 0 the note's own
  // The tuplet nested inside that one the note also belongs to: its actual
  // notes (0 none), slot value and display, as above.
  uint8_t InnerTuplet = 0;
  uint16_t InnerTupletUnit = 0;
  int8_t InnerTupletBelow = -1;
  uint8_t InnerTupletShow = 0;
  uint8_t InnerTupletShownNormal = 0;
  bool Grace = false;
  bool GraceSlash = false;  // a grace note drawn with a slash
  bool StemRead = false;    // the file gave the note's stem
  bool HasAlter = false;
  bool Hidden = false;      // print-object="no": a rest that is not shown
  bool AccidentalShown = false;  // the file shows an accidental at the note (a courtesy one too)
  int8_t TieBelow = -1;  // the side the file gives the note's tie: 1 below, 0 above, -1 none
  int Beam = 0;          // the number of the file's beam that holds the note; 0 none
  // The enclosure of the accidental the file shows: 1 parentheses, 2
  // square brackets, 0 none.
  uint8_t AccidentalEnclosure = 0;
};

// What the reader notes about items, a node for each: their nodes come
// from the pool of small objects.
template <class K, class V>
using TItemMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, TSmallPoolAllocator<std::pair<const K, V>>>;
template <class K>
using TItemSet = std::unordered_set<K, std::hash<K>, std::equal_to<K>, TSmallPoolAllocator<K>>;

struct TImportData {
  TItemMap<TQSItem*, TItemInfo> Items;
  // Slur ends: the note at which each slur stops.
  TItemMap<TQSLiga*, TQSNote*> SlurEnds;
  // Slurs whose side the file chose.
  TItemSet<TQSLiga*> PlacedSlurs;
  // The staff (index) of directions on a staff other than the first.
  TItemMap<TQSItem*, int> DirectionStaff;
  // Signs at notes that the file places below them (the others stand
  // above).
  TItemSet<TQSItem*> BelowNotes;
  // Signs at notes whose side (above or below) the file gives.
  TItemSet<TQSItem*> PlacedSigns;
  // The part (index) that gave each tempo mark.
  TItemMap<const TQSItem*, int> TempoParts;
  // The length in ticks of each measure as the file gives it, per part
  // index and measure index.
  std::vector<std::vector<int>> MeasureLengths;
  // The width the file gives each measure of its first part, in tenths (0
  // where it gives none).
  std::vector<double> MeasureWidths;
  uint16_t FirstTimeSignature = 0x0404;
  // The part whose time signatures the score shows.
  const TQSPart* MeterPart = nullptr;
  // Measures (by index) the file shows as the first of a multi-measure
  // rest, with the number of measures it spans.
  std::map<int, int> MultiRests;
  // The multi-measure rests the file draws with the rests of old.
  std::set<int> MultiRestSymbols;
  // The distances the file sets its systems apart, in its tenths (-1 where
  // it gives none): from the bottom staff line of the system above to the
  // top line of a system, and from the top margin to the top line of a
  // page's first system. Those of the defaults, and those the prints of the
  // first part give, by the index of their measure.
  struct TSystemDistances {
    double Between = -1, Top = -1;
  };
  TSystemDistances DefaultSystemDistances;
  std::map<int, TSystemDistances> PrintSystemDistances;

  int MeasureLength(int part, int measure) const;
  // Forgets an item about to be deleted, and the items it owns (its ties
  // and slurs go with it): a slur that ended at it ends nowhere.
  void Forget(TQSItem* item);
};

// The systems after the first that a piece's own breaks begin, among its
// first `measures` measures: the measure each begins with, and whether it
// opens a page.
struct TBrokenSystem {
  int Measure;
  bool OpensPage;
};
std::vector<TBrokenSystem> SystemsByBreaks(const TQSPiece& piece, int measures);
// The row offset (layout units) of a system's first staff row that sets it
// `tenths` (tenths of the score's staff space, as the file counts them)
// below the bottom staff line of the system above or, first on its page
// (top), below the top margin; and the distance an offset sets.
int SystemRowOffset(const TQSScore& score, double tenths, bool top);
double SystemDistance(const TQSScore& score, int offset, bool top);

// Completes the piece: voices, accidentals, grace groups, tuplet marks,
// chord order, beams, the upbeat, ties and slurs.
void FinishImport(TQSScore& score, TQSPiece& piece, TImportData& data);
// The items FinishImport has looked at on this thread so far while placing
// the notes of a measure on their staves and the ties of its chords: what
// it costs, for checking that a chord's work grows with its notes and not
// with their square.
uint64_t ChordNotesLookedAt();

// The vertical offset of a direction placed below the staff, and above it
// (texts stand higher than signs), in layout units.
int BelowOffset(const TQSScore& score);
constexpr int kSignAboveOffset = 0, kWordsAboveOffset = -160;
// A hairpin ends this many ticks before the place its stop stands in a
// file: short of the note the stop is written at.
constexpr int kWedgeStopGap = 2;
// The size an octave-shift element gives a line of that many octaves
// either way: 8 for one, 15 for two, 22 for three.
constexpr int OctaveShiftSize(int octaves) { return 7 * (octaves < 0 ? -octaves : octaves) + 1; }
// Segno and coda signs are centred on their offset, a space tall either
// side: this one stands them clear above the staff.
constexpr int kJumpSignAboveOffset = -120;
// Layout units per tenth of a staff space (the unit of relative-x and -y).
constexpr int kUnitsPerTenthNum = 24, kUnitsPerTenthDen = 5;

// The largest alteration a pitch is read with either way, a tritone: beyond
// it the alteration would name another step's key.
constexpr int kMaxAlteration = 6;

// Alterations in force for the steps C D E F G A B under a key signature
// of the given Kind (1-7 sharps, 11-17 flats).
void KeyAlterations(int keyKind, int (&alter)[7]);

}  // namespace mxml
}  // namespace qs
