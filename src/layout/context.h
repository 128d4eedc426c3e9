#pragma once
// The working state of one layout pass, shared by the pass and every step
// it runs (column items, the column layout of notes, rests and marks,
// system furniture and finishing, page objects). A step takes the context,
// reads the current page, system, slot, part and staff from it and makes
// its elements through NewElement.
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "layout/lyriclines.h"
#include "platform/canvas.h"
#include "score/calcrecords.h"

namespace qs {

class TQSScore;
class TQSPiece;
class TQSPart;
class TQSStaff;
class TQSMeasure;
class TQSColumn;
class TQSItem;
class TQSMark;
class TQSNote;
struct TQSSpacingTables;
class TKeptPages;

// The room a placing step asks for at a tick, in whole pixels at zoom 100:
// the high byte of a Positions entry is the room to the left of the tick,
// the low byte the room to its right. A room only grows and never passes
// 255 (it would spill into the other half).
inline int LeftRoom(uint16_t entry) { return entry >> 8; }
inline int RightRoom(uint16_t entry) { return entry & 0xFF; }

// The first of the ticks from..end-1 of a Positions array that asks for
// room, end when none does. Most ticks ask for none: they are passed over
// sixteen at a time.
inline int NextRoomTick(const uint16_t* positions, int from, int end) {
  int t = from;
  for (; t + 16 <= end; t += 16) {
    uint64_t w[4];
    std::memcpy(w, positions + t, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
  }
  while (t < end && positions[t] == 0) ++t;
  return t;
}

// The measuring canvas of the pass. Every step sets the face and size it
// measures in, and with them the plain style; a step that measures bold or
// italic text sets that style after the face. A width thus depends on its
// own step alone, not on what the pass measured before it (a title, a time
// signature's digits, a term measured for the first time): a pass from a
// later page, or one that finds the texts measured, gives the page a whole
// layout gives.
class TLayoutFonts {
 public:
  void Init(int pixelsPerInch, std::string musicFont, std::string textFont);
  // Sets the face and the size in points (the layout measures at eight
  // times the nominal size, so that pixel widths are layout units), in the
  // plain style.
  void SetFont(const std::string& name, int size);
  void SetMusicFont(int size) { SetFont(music_, size); }
  void SetTextFont(int size) { SetFont(text_, size); }
  void SetStyle(uint8_t style) { font_.Style = style; }
  // Widths in pixels of a UTF-8 text and of one glyph code (a music glyph
  // when the face is the music font, else the character of that code).
  int TextWidth(std::string_view utf8) const;
  int GlyphWidth(uint8_t code) const;
  // The cell height of the face, what "the height of a letter" measures.
  int TextHeight() const;
  const TFont& Font() const { return font_; }
  int Size() const { return size_; }
  const std::string& MusicFontName() const { return music_; }
  const std::string& TextFontName() const { return text_; }

 private:
  TFont font_;
  int size_ = 0;
  std::string music_, text_;
  bool musicFace_ = false;
};

// One row of the accidental stacking table, in pixels left of a chord.
struct TStackRow {
  uint8_t HeadExtent = 0;
  uint8_t AccidentalEdge = 0;
  uint8_t Extent = 0;
};

// The notes tied onwards of measure slots (their events, SpanningItems),
// looked in for the note that another note continues. Each slot's list is
// grouped once, by what the two notes share: part, staff and voice, key,
// and the tick where the one ends and the other begins; as far as the list
// reached when last looked in (it only grows while a measure is laid out).
class TTiedOnwards {
 public:
  // The event of a note of the slot tied onwards into `note`, ending at
  // `end` (a note played as a tremolo ties into none); nullptr when there
  // is none. With `take` the notes of a group are handed out in turn, one
  // to each note that continues them, as playback holds each sounding note
  // on into one note of its key; once all are taken, the first again.
  TQSCalcEvent* Find(const TQSCalcMeasure* slot, const TQSNote& note, int end, bool take);
  void Clear() { slots_.clear(); }

 private:
  struct TKey {
    const TQSPart* Part = nullptr;
    uint64_t Shared = 0;  // staff and voice, key and end
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& k) const {
      return std::hash<const void*>()(k.Part) * 31 + std::hash<uint64_t>()(k.Shared);
    }
  };
  struct TGroup {
    std::vector<TQSCalcEvent*> Events;
    size_t Taken = 0;
  };
  struct TSlot {
    size_t Grouped = 0;
    std::unordered_map<TKey, TGroup, THash> Groups;
  };
  static TKey KeyOf(const TQSPart* part, int staffVoice, int key, int end);
  std::unordered_map<const TQSCalcMeasure*, TSlot> slots_;
};

// The working state of one column layout (one part in one measure). It
// lives for one call; the per-item steps of notes, rests, accidentals and
// marks share it.
struct TColumnState {
  TQSMeasure* Measure = nullptr;
  int StaffIndex = 0;
  // Alteration in force per diatonic step C..B, from the key signature in
  // force and the written accidentals so far.
  std::array<int, 7> Alteration{};
  // Items collected at one tick of the current staff that are placed
  // together beside the note heads, and their tick (-1 none yet).
  std::vector<TQSItem*> ChordList;
  int ChordTick = -1;
  std::array<TStackRow, 128> Stacking{};
  // Head elements of long notes in staves with several voices.
  std::vector<TQSCalcItem*> LongNotes;
  // Per voice: the stem element of the chord being built.
  std::array<TQSCalcItem*, kMaxVoices> OpenStem{};
  // The left room of tick 0 grew while placing symbols beside the heads.
  bool FirstPositionChanged = false;
  // The notes tied onwards before the first ending that a note at the
  // start of a second ending continues in drawing. Made anew for each
  // measure, as what a note sounds may change once its measure is done.
  TTiedOnwards TiedOn;
  // The octave lines that may sound the part's notes in the measure: those
  // running on from earlier measures and the measure's own (see
  // OttavaShift).
  std::vector<const TQSMark*> Ottavas;

  void BeginStaff() {
    ChordList.clear();
    ChordTick = -1;
    OpenStem.fill(nullptr);
  }
};

// The top of a staff row, 0 without one.
inline int RowTop(const TQSCalcStaff* row) { return row ? row->Top : 0; }
// Shifts a box down by dy (up when negative).
inline void MoveDown(TRect& box, int dy) {
  box.Top += dy;
  box.Bottom += dy;
}

// A system the score's breaks give that does not fit keeps this share (in
// percent) of the normal room around its notes and of the note interval:
// the heads, dots and accidentals still stand apart, and lyrics and chord
// symbols keep their blank between them, as their fitting widens the room
// again where they need it.
constexpr int kTightRoomPercent = 70;

// A page that would leave a system of the music it was to hold to the next
// page sets its staves and systems this share (in percent) of the normal
// distance apart; what stands between them (lyrics, dynamics, chord
// symbols) keeps clear of the staff beside it all the same.
constexpr int kTightIntervalPercent = 50;
// How far a page of a file with page breaks of its own closes up, step by
// step (TPagePlan::CloseUp): 1 drops the room kept for words under every
// staff, keeping the distances between the systems; kCloseUpSystems drops
// those too; kMostCloseUp, the most, sets the staves closer still and parts
// two staves only where their ink meets across the page (the words below
// one and the notes rising over the next may stand side by side).
constexpr int kCloseUpSystems = 2;
constexpr int kMostCloseUp = 3;

struct TLayoutContext {
  explicit TLayoutContext(TQSScore& score);
  TLayoutContext(const TLayoutContext&) = delete;
  TLayoutContext& operator=(const TLayoutContext&) = delete;

  TQSScore& Score;

  // ------------------------------------------------ settings of the pass
  int Ppi = 96;
  int Scale = 100;
  bool PartView = false;
  int ViewPart = 0;  // part view: the part laid out
  // Page geometry in tenths of a millimetre and in units.
  long double LeftMarginT = 0, TopMarginT = 0, RightEdgeT = 0, BottomLimitT = 0;
  long double IntervalT = 0, LineSpaceT = 0;
  int LeftMargin = 0, TopMargin = 0, RightEdge = 0, BottomLimit = 0;
  // Glyph widths measured once per pass: music font at 128 and at 88.
  std::array<int, 256> Glyph128{};
  std::array<int, 256> Glyph88{};
  TLayoutFonts Fonts;

  // ------------------------------------------------------ running state
  int PieceIndex = 0;
  TQSPiece* Piece = nullptr;
  int MeasureIndex = 0;       // the measure within the piece
  int PageIndex = 0;
  int SystemIndex = 0;        // the system on the page
  int PieceSystemIndex = 0;   // the system of the piece on the page
  int SystemMeasures = 0;     // measures in the current system so far
  int PartIndex = 0;
  TQSPart* Part = nullptr;
  TQSStaff* Staff = nullptr;  // the current staff (its size scales boxes)
  TQSCalcStaff* Row = nullptr;  // the current staff row (new elements' row)
  long double Y = 0;          // top of the next staff, tenths of a millimetre
  int X = 0;                  // running x of the system, units
  int RightLimit = 0;
  int PageRows = 0;           // staff rows on the page so far
  int BoundaryY = 0;
  bool ContentFlag = false;
  int NoteInterval = 0;
  int AlignMode = 0;          // the current system's alignment mode
  long double ExtraGap = 0;   // vertical fill per staff row, tenths
  int LargestStaffSize = 100;
  bool Stop = false, PageBreak = false, NextPiece = false;
  TQSCalcPage* Page = nullptr;
  TQSCalcSystem* System = nullptr;
  TQSCalcMeasure* Slot = nullptr;
  TQSCalcSystemPart* SystemPart = nullptr;
  int StaffSpace = 48;        // of the current staff
  int TabLineDistance = 64;   // tablature line distance of the current staff
  int PageElements = 0;       // elements made on the page for page objects
  int MusicEndPage = -1;      // the page where the last piece ended, -1 not yet
  int64_t TicksAfterTheEnd = 0;  // of the empty measures laid out after the last piece ended
  // Pages that hold fewer systems than their staves leave room for: a
  // system that no longer fitted once the systems moved apart starts the
  // next page (page -> systems it holds). Kept over the pass's restarts.
  std::map<int, int>* SystemsOnPage = nullptr;
  int RestartPage = -1;       // the page to lay out again with its new count, -1 none
  int RoundFirstPage = 0;     // the page the pass (or its round) begins with
  // Systems the score's own breaks give whose measures do not all fit at
  // the normal spacing: set tighter, and where even that leaves measures
  // over, as many to a line as shares the rest out evenly. Kept over the
  // pass's restarts, by piece and first measure.
  struct TSystemPlan {
    bool Tight = false;
    int MaxMeasures = 0;  // 0: as many as fit
  };
  std::map<std::pair<int, int>, TSystemPlan>* SystemPlans = nullptr;
  bool TightSpacing = false;  // the current system is set tighter
  int MusicSlots = 0;         // the current system's measures up to the end of the music
  bool SharedOut = false;     // the current system holds its even share of the measures its breaks give
  bool OwnSystems = false;    // the piece's own breaks give its systems their measures
  // Pages set with their staves closer, and how each page ended: whether
  // its music went on to the next page, and how many of its systems begin
  // inside the music. Kept over the pass's restarts, by page.
  struct TPagePlan {
    bool Squeezed = false;
    bool Overflowed = false;
    int Systems = 0;
    // How far the room the layout adds between the staves is closed up on
    // a page of a file that holds more systems than fit at full room (see
    // kMostCloseUp); each step leaves what each system's own ink needs.
    int CloseUp = 0;
  };
  std::map<int, TPagePlan>* PagePlans = nullptr;
  // The furthest measure (piece, measure) any round of the pass has begun
  // at or laid out: the items of the measures after it hold no layout
  // links once the first round has taken off those of the pages laid out
  // again. Kept over the pass's restarts.
  std::pair<int, int>* Reach = nullptr;
  long double NormalIntervalT = 0;  // the page format's distance between staves
  int CloseUp = 0;                  // the page's TPagePlan::CloseUp
  int MusicSystems = 0;             // systems of the page that begin inside the music
  // The measures that end a system or page by the score's own breaks, per
  // piece (filled on first need).
  std::map<int, std::vector<int>> OwnBreaks;
  // After an edit: the pages laid out before that the pass may keep.
  TKeptPages* Kept = nullptr;
  // The last measure in which a part of the piece holds a note or rest,
  // per piece (-1: none; filled on first need).
  std::map<int, int> LastMusicMeasure;
  // The lines of each part's lyrics (filled on first need). The pass keeps
  // them over its restarts (the words do not change while it runs): read
  // anew for every page laid out again, they cost a part's every measure
  // each time.
  std::map<const TQSPart*, TLyricLines> OwnLyricLines;
  std::map<const TQSPart*, TLyricLines>* LyricLines = &OwnLyricLines;
  // How far the ink of each system of the page reaches up and down, taken
  // when the system was placed (by system index; an entry whose System is
  // not the system at that index, or is null, is not known). The next
  // system keeps clear of it without measuring it again.
  struct TSystemInk {
    const TQSCalcSystem* System = nullptr;
    int Top = 0, Bottom = 0;
    // The last row's: its ink's bottom and how far its dynamics and words
    // reach down (INT_MIN: none stand below it).
    int LastBottom = 0, LastReachDown = 0;
  };
  std::vector<TSystemInk> SystemInks;
  // What stands at the foot of the page, which its music keeps clear of
  // (boxes, units): the page's texts placed in its lower half, and words
  // their file places at the page's foot once their system set them there.
  std::vector<TRect> PageFoot;

  // ---------------------------------------------- per-measure state
  int SystemEndX = 0;
  int AccoladeWidth = 0;
  int AccoladeCover = 0;      // parts still covered by an enclosing accolade
  int AccoladeOffset = 0;     // where the accolades of covered parts stand
  bool FirstMeasureOfPage = false;
  bool VisitMade = false;
  int OwnVisit = 0;           // index of the measure's visit once VisitMade
  int LastTempoTick = 0;
  int MultiRestExtra = 0;
  bool MidMeasureBarline = false;
  bool EndBarline = false;
  bool PercussionClef = false;
  int NamesWidth = 0;         // widest instrument name of measure 0 (units)
  int WidestHeaderClef = 0;
  int HeaderRow = 0;          // row index walked by the system-start header
  uint16_t MeterInForce = kFallbackMeter;
  int RehearsalCounter = 0;   // number given to the next rehearsal mark
  TColumnState Col;
  // Events a step put into another slot than the current one, taken out
  // again when the measure moves on to the next system.
  std::vector<std::pair<TQSCalcMeasure*, TQSCalcEvent*>> ForeignEvents;
  // Slots whose events AddEvent added out of order since OrderAddedEvents.
  std::vector<TQSCalcMeasure*> UnorderedSlots;
  // What the page carries on to the next page as it stood before the
  // measure: the clefs, keys and accolades in force, the meter, the
  // measure numbering, the rehearsal mark and the volta running. A measure
  // that moves on to the next system puts it back, so that a page never
  // carries on what a measure of a later page set (a pass starting at the
  // later page would read it from there after an edit freed it).
  struct TCarriedState {
    std::vector<TQSCalcPagePart> Parts;
    uint16_t Meter = 0;
    uint8_t MeterStyle = 0;
    TQSItem* MeasureNumbering = nullptr;
    TQSItem* Rehearsal = nullptr;
    int16_t VoltaLeft = -1;
    uint8_t VoltaNumber = 0;
  } CarriedBefore;

  // ------------------------------------------------------------ helpers
  // The next element of the current slot, reset to its initial state: the
  // item's layout link is cleared; with setFlag the measure's content flag
  // takes content.
  TQSCalcItem* NewElement(TQSItem* item, bool content, bool setFlag);
  // The same, chained in front of the item's earlier elements.
  TQSCalcItem* NewChainedElement(TQSItem* item, bool content, bool setFlag);
  // Size percent of the current staff (100 without one).
  int StaffSize() const;
  int StaffSizeOf(const TQSStaff* staff) const;
  // v x Scale x size / 10000, unchanged at 100 and 100.
  int Scaled(int v) const { return ScaledBy(v, StaffSize()); }
  int ScaledBy(int v, int size) const;
  int ScoreScaled(int v) const;  // v x Scale / 100
  // Boxes relative to a tick and a row, scaled for the current staff or
  // for the score only. Right holds a width.
  TRect StaffBox(int x, int top, int width, int bottom) const;
  TRect ScoreBox(int x, int top, int width, int bottom) const;
  // Staff space and tablature line distance of a staff of the given size.
  int StaffSpaceAt(int size) const;
  int TabDistanceAt(int size) const;
  // Makes a staff current: its size, StaffSpace and TabLineDistance.
  void SetStaff(TQSStaff* staff);
  // Tenths of a millimetre to units.
  int Units(long double tenths) const;
  // The spacing tables of the composition view (the piece's) or of the
  // part view (the viewed part's).
  const TQSSpacingTables* Tables() const;
  // Entry index of a spacing table, 0 beyond it.
  static int TableValue(const std::vector<int16_t>& table, int index);
  // The row of the page at index (nullptr beyond the rows of the page).
  TQSCalcStaff* PageRow(int index) const;
  // The row of staff `staff` of the current part in the current system
  // (nullptr when the system has no such row).
  TQSCalcStaff* PartRow(int staff) const;
  // The column of the current piece at the current measure number.
  TQSColumn* Column() const;
  // Room bytes of Positions: grow to at least the value, never above 255.
  void RaiseLeftRoom(int tick, int room);
  void RaiseRightRoom(int tick, int room);
  // The spacing rule of every timed item: left and right room at its tick
  // (a right room spread over the ticks it sounds with proportional
  // spacing); nothing with a fixed count of measures per line.
  void PlaceTimedRooms(int tick, int length, int left, int right);
  bool FixedMeasureCount() const { return AlignMode > 100; }
  // A room (pixels) as the current system sets it: a share of it in a
  // tight system.
  int TightRoom(int room) const { return TightSpacing ? (room * kTightRoomPercent + 99) / 100 : room; }
  // The parts laid out: the viewed one in part view, else every part of
  // the piece.
  std::vector<int> LaidOutParts() const;
  // The system record of part index p in the current system, nullptr when
  // the part is not laid out in it.
  TQSCalcSystemPart* SystemPartOf(int p) const;
  // The tick a placed item stands at (a grace note: its group's tick).
  static int AnchorTick(const TQSItem* item);
};

// One slot of a finished system while its elements are placed on the page:
// element boxes come relative to their tick and become absolute.
struct TPlacement {
  TLayoutContext& c;
  TQSCalcMeasure* Slot;
  int SlotIndex;

  int Left() const { return Slot->Box.Left; }
  // The x of a tick of the slot.
  int X(int tick) const;
  // The width of the slot's clef, key and time signature.
  int Header() const { return Slot->ClefWidth + Slot->KeyWidth + Slot->MeterWidth; }
  // A box whose Right holds its width moves right by dx; Right becomes its
  // right edge.
  static void MoveByWithWidth(TRect& box, int dx) {
    box.Left += dx;
    box.Right += box.Left;
  }
};

}  // namespace qs
