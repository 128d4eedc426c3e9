#pragma once
// Marks and the other items placed beside notes: the generic mark (clefs,
// keys, meters, dynamics, articulations, tuplets, repeats ...), bends,
// chord symbols, guitar chord frames, ties and slurs, staff texts and raw
// MIDI events.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "score/clefs.h"
#include "score/codasign.h"
#include "score/dynamics.h"
#include "score/item.h"
#include "score/record.h"

namespace qs {

class TQSVoice;
class TQSNote;

// The item kinds whose marks keep a font name, and those that also keep a
// line style.
bool IsMarkFontKind(TQSItemType kind);
bool IsMarkLineKind(TQSItemType kind);

// The length of each note slot of a tuplet of the given type and unit:
// TupletLength shared out so that the slots add up to it exactly. Empty
// for type 0.
std::vector<int16_t> TupletSlotLengths(uint8_t tupletType, uint16_t unit);
// total ticks shared out into count slots that add up to it exactly.
std::vector<int16_t> SharedSlotLengths(int count, int total);
// The slots of a tuplet nested inside another: the inner tuplet (innerKind
// notes of innerUnit, starting at innerStart) takes the real time of the
// outer slots its written span covers, so that a note's real length is its
// written value scaled by both ratios and the outer tuplet still adds up
// exactly. The outer tuplet is given by its start, written unit and slots.
// Empty when the inner tuplet does not start on an outer slot or runs past
// the outer tuplet.
std::vector<int16_t> NestedTupletSlotLengths(int outerStart, int outerUnit, const std::vector<int16_t>& outerSlots,
                                             int innerStart, uint8_t innerKind, uint16_t innerUnit);

// ---------------------------------------------------------------- mark

class TQSMark : public TQSItem {
 public:
  struct TFields {
    uint8_t Kind = 0;  // the variant; the tuplet type of a tuplet
    uint8_t Further1 = 0;
    uint16_t Time = 0;
    uint16_t Value = 0;
    uint8_t Style = 0;
    uint8_t Further7 = 0;
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;
    int16_t Angle = 0;  // tuplet bracket angle
    uint8_t StaffVoice = 0;
    uint8_t Further15 = 0;
    uint32_t Color = 0;

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 20;
  // Style bit 4 of kinds 131, 132, 141-143 and 149: placed beside the note
  // of its staff/voice at its position.
  static constexpr uint8_t kStyleAttached = 0x10;
  // Style of a time signature: drawn as the common-time sign (4/4) or the
  // cut-time sign.
  static constexpr uint8_t kMeterCommon = 1, kMeterCut = 2;
  // Kinds of a fermata: the upright one above the note, the inverted one
  // below it.
  static constexpr uint8_t kFermataAbove = 0, kFermataBelow = 1;
  // The kind of an accent drawn as the accent sign ">" (those before it
  // are marcatos).
  static constexpr uint8_t kAccentSign = 3;
  // An arpeggio's arrow, in the low bits of its style.
  static constexpr uint8_t kArpeggioArrowMask = 0x03, kArpeggioUp = 1, kArpeggioDown = 2;
  // Styles of an accolade: a brace, a bracket with hooks, a straight bar.
  static constexpr uint8_t kAccoladeBrace = 0, kAccoladeBracket = 1, kAccoladeLine = 2;
  // Style of a rehearsal mark: its count shown as letters or as a number;
  // framed by a box.
  static constexpr uint8_t kRehearsalLetters = 0x40, kRehearsalNumbers = 0x80, kRehearsalBoxed = 0x04;
  static constexpr uint8_t kRehearsalCountMask = 0xC0;
  // The frame of an accidental or a rehearsal mark in style bits 2 and 3:
  // none, a box, an ellipse (rehearsal marks draw 3 as a box too).
  static constexpr uint8_t kFrameMask = 0x0C, kFrameShift = 2;
  static constexpr int kFrameNone = 0, kFrameBox = 1, kFrameEllipse = 2;
  // Style bit 0 of a glissando: drawn before its note; of a bar repeat:
  // two measures repeated; of a flageolet: its numerals without the name;
  // of a volta: open at its end, without the closing hook.
  static constexpr uint8_t kGlissandoBefore = 0x01, kBarRepeatTwoMeasures = 0x01, kFlageoletNumeralsOnly = 0x01,
                           kVoltaOpen = 0x01;
  // Style bit 4 of a tuplet: its bracket below the notes; of a tremolo:
  // between two notes rather than on one.
  static constexpr uint8_t kTupletBelow = 0x10, kTremoloBetweenNotes = 0x10;
  // How a tuplet shows itself, in byte 1 of its block: a bracket asked
  // for or left out (with neither, a bracket unless its notes are beamed
  // together in imported music), no number at all. Byte 7 holds the normal
  // count shown after the number as a ratio ("5:4"); 0 shows the number
  // alone.
  static constexpr uint8_t kTupletBracketYes = 0x01, kTupletBracketNo = 0x02, kTupletNumberNone = 0x04;
  uint8_t TupletShow() const { return Fields.Further1; }
  uint8_t TupletShownNormal() const { return Fields.Further7; }
  // Which measures a measure numbering mark numbers, in the low bits.
  static constexpr uint8_t kNumberingWhichMask = 0x0F;
  // Style bit 0 of a tempo mark: it plays but is not printed (a tempo a
  // file only sounds, beside words such as "rit." or none at all). Older
  // files hold 0 there: their marks print.
  static constexpr uint8_t kTempoUnprinted = 0x01;
  bool IsUnprintedTempo() const { return ItemType == kind::Tempo && (Fields.Style & kTempoUnprinted); }

  explicit TQSMark(TQSItemOwner* owner);

  // The frame of style bits 2 and 3 (kFrameNone ...).
  int Frame() const { return (Fields.Style & kFrameMask) >> kFrameShift; }

  TFields Fields;
  // Tuplets: the real length of each note slot (Kind entries when stored).
  std::vector<int16_t> TupletLengths;
  // Tuplets: 0 for a tuplet of its own (or the outer one of two), 1 for a
  // tuplet nested inside another tuplet of its staff/voice. Stored in a
  // fifth section that only nested tuplets write: a reader that knows four
  // sections takes such a tuplet as a plain one over its slots.
  uint8_t TupletLevel = 0;
  static constexpr uint8_t kInnerTuplet = 1;
  // Font kinds: empty = the score's text font.
  std::string FontName;
  // Line kinds: pen style of the continuation line (2 dotted).
  uint8_t LineStyle = 2;

  // Working values, never stored: the key a key signature cancels or the
  // MIDI channel of a pedal or portamento mark, and the voice of the latter.
  uint8_t LayoutByte = 0;
  TQSVoice* Voice = nullptr;
  // The staff of its part (from 0) a mark drawn from the part's first
  // staff stands by, as an imported file gives it; the score's file keeps
  // it, so that the staves part as they did when the file was read.
  uint8_t OwnStaff = 0;
  // A jump (a D.C., a D.S., or a coda sign the music leaves from): the
  // words it prints as a file wrote them ("Da Capo ma senza replicarlo"),
  // in place of its own; empty, it says its own. Kept in a seventh
  // section that only such marks write.
  std::string Words;
  // A coda sign that prints a file's words and, after them, the sign the
  // file showed beside them ("To Coda" and the sign).
  bool PrintsWordsAndSign() const {
    return ItemType == kind::Coda && !Words.empty() && (Fields.Style & kCodaShownAsSign);
  }

  // Sets the tuplet slot lengths from Kind (the type) and Value (the unit).
  void CalcTupletLengths() { TupletLengths = TupletSlotLengths(Fields.Kind, Fields.Value); }
  bool IsInnerTuplet() const { return TupletLevel == kInnerTuplet; }
  // The ticks a tuplet covers: its written span for a tuplet of its own,
  // the sum of its slots for a nested one (whose slots are scaled by the
  // outer tuplet too).
  int TupletSpan() const;
  // True when the mark is tied to the note at its staff/voice and position.
  bool IsAttachedToNote() const;

  void Assign(const TQSItem& source) override;
  void LoadFromStream(TStream& s) override;
  void SaveToStream(TStream& s) const override;
  int TimePosition() const override;
  int StaffVoice() const override;
  const char* ClassName() const override { return "TQSMark"; }
};

// A pedal change: a release and a press of the pedal at one tick on one
// staff, let go and pressed again there. The other mark of the change a
// pedal mark (kind 121) belongs to; nullptr for one that stands alone.
const TQSMark* PedalChangePartner(const TQSMark& pedal);

// ---------------------------------------------------------------- bend

class TQSBend : public TQSItem {
 public:
  struct TFields {
    uint8_t Kind = 0;  // variant 0-5; bit 0 set: the rise is a curve
    uint8_t Further1 = 0;
    uint16_t Time = 0;
    uint16_t RiseWidth = 0;
    uint16_t SecondWidth = 0;   // release of variants 2-3, hold of 4-5
    uint16_t ReleaseWidth = 0;  // release of variants 4-5
    uint16_t Height = 0;
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;
    uint8_t Further16[2] = {};
    uint8_t StaffVoice = 0;
    uint8_t Further19 = 0;
    uint32_t Color = 0;

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 24;

  explicit TQSBend(TQSItemOwner* owner);

  TFields Fields;

  // Sets the variant with the shape a new bend of it gets: height 160 and
  // 80 in every segment the variant uses, 0 in the others.
  void SetShape(uint8_t variant);

  void Assign(const TQSItem& source) override;
  void LoadFromStream(TStream& s) override;
  void SaveToStream(TStream& s) const override;
  int TimePosition() const override { return Fields.Time; }
  int StaffVoice() const override { return Fields.StaffVoice; }
  const char* ClassName() const override { return "TQSBend"; }
};

// ---------------------------------------------------------------- chord symbol

// One text fragment of a chord symbol's name.
struct TQSChordFragment {
  struct TFields {
    uint8_t Size = 0;  // points; 0 = the default size
    uint8_t Style = 0;
    uint8_t Anchor = 0;  // the earlier fragment this one follows
    int16_t Level = 0;   // in steps of 32 layout units, larger lower

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 5;

  TFields Fields;
  std::string Text;
  std::vector<uint8_t> BlockSurplus;
  // Placed by the layout; not stored.
  int16_t StartX = 0, Y = 0, EndX = 0;
};

class TQSChord : public TQSItem {
 public:
  struct TFields {
    uint16_t Time = 0;
    uint8_t Further2[2] = {};
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;
    uint8_t StaffVoice = 0;
    uint8_t Further9[3] = {};
    uint32_t Color = 0;

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 16;

  explicit TQSChord(TQSItemOwner* owner);

  TFields Fields;
  std::vector<TQSChordFragment> Patterns;
  // Two counts A and B, then A + B bytes; empty when there is none.
  std::vector<uint8_t> Definition;
  std::string FontName;  // empty = the score's text font

  void ClearPatterns() { Patterns.clear(); }

  void Assign(const TQSItem& source) override;
  void LoadFromStream(TStream& s) override;
  void SaveToStream(TStream& s) const override;
  int TimePosition() const override { return Fields.Time; }
  int StaffVoice() const override { return Fields.StaffVoice; }
  const char* ClassName() const override { return "TQSChord"; }
};

// ---------------------------------------------------------------- guitar frame

struct TQSFrameString {
  uint8_t Further = 0;
  uint8_t Finger = 0;  // 0 open, 255 muted, 1-4 a finger
  uint8_t Fret = 0;    // fret row, 1 = the first shown
  bool operator==(const TQSFrameString&) const = default;
};

class TQSFrame : public TQSItem {
 public:
  struct TFields {
    uint16_t Time = 0;
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;
    uint8_t StaffVoice = 0;
    uint8_t Further7 = 0;
    uint8_t StringCount = 0;
    uint8_t FretCount = 24;
    uint8_t UsedFretCount = 5;  // fret rows shown
    uint8_t StartFret = 0;      // 0 = at the nut
    uint32_t Color = 0;

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 16;

  explicit TQSFrame(TQSItemOwner* owner);

  TFields Fields;
  std::vector<uint8_t> Definition;  // as a chord symbol's
  std::vector<uint8_t> Barre;       // one per fret row shown; non-zero = a barre
  std::vector<TQSFrameString> Strings;

  // Store the count and resize the entries (new ones zero).
  void SetStringCount(uint8_t value);
  void SetUsedFretCount(uint8_t value);

  void Assign(const TQSItem& source) override;
  void LoadFromStream(TStream& s) override;
  void SaveToStream(TStream& s) const override;
  int TimePosition() const override { return Fields.Time; }
  int StaffVoice() const override { return Fields.StaffVoice; }
  const char* ClassName() const override { return "TQSFrame"; }
};

// ---------------------------------------------------------------- tie or slur

class TQSLiga : public TQSItem {
 public:
  struct TFields {
    uint16_t Span = 0;  // ticks from the start note to the end
    uint8_t EndStaffVoice = 0;
    uint8_t Flags = 0;
    int16_t StartX = 0;
    int16_t StartY = 0;
    int16_t EndX = 0;
    int16_t EndY = 0;
    int16_t CurveStartDX = 0;
    int16_t CurveStartDY = 0;
    int16_t CurveEndDX = 0;
    int16_t CurveEndDY = 0;
    uint32_t Color = 0;

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 24;
  static constexpr uint8_t kBelow = 0x01, kSlur = 0x02, kLineMask = 0x0C, kFromStart = 0x10;
  // The line bits of a slide: a straight line instead of an arc.
  static constexpr uint8_t kSlide = 0x08;

  explicit TQSLiga(TQSItemOwner* owner);

  TFields Fields;
  // Working values, never stored: the item where it ends (found by the
  // layout) and one byte for the layout.
  TQSItem* EndItem = nullptr;
  uint8_t WorkByte = 0;
  // The control offsets (start dx, dy, end dx, dy) the layout last chose
  // itself: a curve still holding them was not shaped by the user.
  int16_t LayoutCurve[4] = {0, 0, 0, 0};
  // Notes the curve as the layout's own choice.
  void RememberLayoutCurve();
  // Whether the curve is the layout's to choose: none set yet, or the one a
  // pass chose before (which every pass chooses anew, so that a pass does
  // not build on the one before it).
  bool LayoutChoosesCurve() const;

  bool IsBelow() const { return Fields.Flags & kBelow; }
  bool IsSlur() const { return Fields.Flags & kSlur; }
  // Drawn as a straight line.
  bool IsSlide() const { return (Fields.Flags & kLineMask) == kSlide; }
  bool EndFromStart() const { return Fields.Flags & kFromStart; }
  // Whether the note it starts from sounds on into the note it ends on (a
  // tie, or a curve drawn into the next note of the note's voice), which
  // then is struck no more where it holds the same key.
  bool TiesOnwardsFrom(const TQSNote& note) const;

  void Assign(const TQSItem& source) override;
  void LoadFromStream(TStream& s) override;
  void SaveToStream(TStream& s) const override;
  const char* ClassName() const override { return "TQSLiga"; }
};

// Calls f with every tie and slur among the items, or of the item, with
// those they hold (a note's, the notes' of a grace group), in order: the
// walk every copy of the layout's marks on the curves takes.
void ForEachLiga(const TQSItemList& items, const std::function<void(TQSLiga&)>& f);
void ForEachLiga(TQSItem& item, const std::function<void(TQSLiga&)>& f);

// ---------------------------------------------------------------- staff text

// A text is measured and drawn from its first kMostShownTextLines lines of
// at most kMostShownLineChars characters each: no page shows more of it,
// and taking all of a text of megabytes would cost seconds and hundreds of
// megabytes for nothing.
constexpr size_t kMostShownTextLines = 512;
constexpr size_t kMostShownLineChars = 4096;
std::vector<std::string> ShownTextLines(const std::vector<std::string>& lines);

// A lyric syllable (33), an inscription or term (34) or an instrument name (35).
class TQSLyric : public TQSItem {
 public:
  struct TFields {
    uint16_t Time = 0;
    uint8_t StaffVoice = 0;
    uint8_t Flags = 0;
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;
    uint8_t FontSize = 0;  // points; 0 = 8
    uint8_t FontStyle = 0;
    uint8_t Further10[2] = {};
    uint32_t Color = 0;
    uint16_t Angle = 0;  // degrees counter-clockwise
    int16_t Width = 0;   // 0 = measure the text
    int16_t Height = 0;
    uint8_t Verse = 0;
    uint8_t Further23 = 0;

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 24;
  static constexpr uint8_t kHyphen = 0x01, kShortName = 0x01, kAlignMask = 0x30;
  // Flag of a term: words its file places far from the music (a poem at
  // the page's foot), which stand where the file puts them and take no room
  // between the staves.
  static constexpr uint8_t kStandsApart = 0x40;

  explicit TQSLyric(TQSItemOwner* owner);

  TFields Fields;
  std::string FontName;  // empty = "Arial"
  std::vector<std::string> Lines;

  // Working values, never stored: centre an imported instrument name on its
  // part; the next syllable of the same verse line.
  uint8_t Centre = 0;
  TQSLyric* Next = nullptr;

  // 1 centred, 2 right-aligned, otherwise left-aligned.
  int Alignment() const { return (Fields.Flags & kAlignMask) >> 4; }
  bool StandsApart() const { return ItemType == kind::Term && (Fields.Flags & kStandsApart); }
  void ClearLines() { Lines.clear(); }
  // A term of dynamics no mark kind stands for (sfp, rfz, pppp): printed
  // and written as dynamics, in the music font's letters.
  bool IsDynamicsLetters() const {
    return ItemType == kind::Term && Lines.size() == 1 && dynamic::IsDynamicsWithoutKind(Lines[0]);
  }

  void Assign(const TQSItem& source) override;
  void LoadFromStream(TStream& s) override;
  void SaveToStream(TStream& s) const override;
  int TimePosition() const override { return Fields.Time; }
  int StaffVoice() const override { return Fields.StaffVoice; }
  const char* ClassName() const override { return "TQSLyric"; }
};

// ---------------------------------------------------------------- MIDI event

class TQSMIDIEvent : public TQSItem {
 public:
  struct TFields {
    int16_t Time = 0;
    uint16_t DataLength = 0;

    void Visit(TBlockIO& b);
  };
  static constexpr int kBlockSize = 4;

  explicit TQSMIDIEvent(TQSItemOwner* owner);

  TFields Fields;
  std::vector<uint8_t> Data;  // DataLength bytes

  // Replaces the data with a copy of size bytes; more than 65,535 raises
  // EConvertError.
  void SetData(const uint8_t* data, size_t size);

  void Assign(const TQSItem& source) override;
  void LoadFromStream(TStream& s) override;
  void SaveToStream(TStream& s) const override;
  const char* ClassName() const override { return "TQSMIDIEvent"; }
};

}  // namespace qs
