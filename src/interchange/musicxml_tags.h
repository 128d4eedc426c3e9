#pragma once
// The MusicXML reader's first stage and the name table shared by the reader
// and the writer.
//
// The tokenizer turns a document into a flat list of records, one per
// element and one per attribute (in the order met); an attribute's record
// lies one level deeper than its element, like the element's children. An
// element's Text is the text that stands right before its closing tag, with
// character and entity references decoded, CR, LF and TAB left out, and
// only the characters a text keeps (base/text.h): every text the reader
// takes into a score comes through here.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/smallpool.h"

namespace qs {

class TStream;

// Entries 0-8 note types, 9-29 harmony kinds, 30-145 the element and
// attribute names (code = entry - 29, so 1..116), 146 the line end, 147 the
// writer's indentation.
constexpr int kMusicXmlNameCount = 148;
extern const std::array<const char*, kMusicXmlNameCount> MusicXmlNames;
constexpr int kFirstTypeName = 0, kFirstHarmonyKind = 9, kFirstElementName = 30;

// The chord code elements (score/chordcode.h) that stand for each harmony
// kind, in the order the chord palette writes them; index 0-20 is the kind's
// entry in MusicXmlNames minus kFirstHarmonyKind.
constexpr int kHarmonyKindCount = 21;
struct THarmonyKindCode {
  uint8_t Count;
  std::array<uint8_t, 4> Elements;
};
extern const std::array<THarmonyKindCode, kHarmonyKindCount> HarmonyKindCodes;
// The harmony kind whose elements are those of a chord code, whatever the
// styles of its quality and alterations; -1 when no kind has them.
int HarmonyKindOfCode(const std::vector<uint8_t>& code);

// Kinds other programs write that the name table does not list, with the
// chord code elements they read as; a kind listed twice is read as its
// first entry and written for either.
struct THarmonyOtherKind {
  const char* Name;
  THarmonyKindCode Code;
};
constexpr int kHarmonyOtherKindCount = 5;
extern const std::array<THarmonyOtherKind, kHarmonyOtherKindCount> HarmonyOtherKinds;
// The kind for "no chord".
constexpr const char* kHarmonyNoChord = "none";

// How a chord code is written: the kind's name and, for the elements the
// kind does not account for, degrees (value, alteration -1..1, type).
struct THarmonyDegree {
  int Value, Alter;
  const char* Type;
};
struct THarmonyWriting {
  const char* Kind;
  std::vector<THarmonyDegree> Degrees;
};
THarmonyWriting HarmonyWritingOfCode(const std::vector<uint8_t>& code);

// How the clefs of the score are written: sign, line (0 when the sign has
// none) and octave change. The writer takes a clef's first row, the reader
// the row that matches the file best.
struct TMusicXmlClef {
  uint8_t Kind;
  const char* Sign;
  int Line;
  int Octave;
};
extern const std::array<TMusicXmlClef, 15> MusicXmlClefs;
// The row of a clef kind; treble's for a kind without a row.
const TMusicXmlClef& MusicXmlClefOf(int kind);
// The clef kind of a sign (any case), line (0 when not given) and octave
// change: the row of the sign with that line and octave, else with that
// line (and an octave change the same way), else the sign's first row with
// that octave, else its first row; treble for an unknown sign ("none"
// among them).
uint8_t ClefKindOfMusicXml(std::string_view sign, int line, int octave);

// How the drum heads of the music font are written: the head's glyph, the
// file's notehead and whether it is filled (-1: said by the name alone),
// and the name of the drum instrument a file's head becomes. A normal head
// filled as its note value fills it is the standard head.
struct TMusicXmlNotehead {
  uint8_t Glyph;
  const char* Name;
  int Filled;
  const char* DrumName;
};
extern const std::array<TMusicXmlNotehead, 5> MusicXmlNoteheads;
// The row of a glyph; nullptr for a head the file has no name for.
const TMusicXmlNotehead* MusicXmlNoteheadOfGlyph(uint8_t glyph);
// The row of a file's notehead (any case) filled or not; nullptr when none.
const TMusicXmlNotehead* MusicXmlNoteheadOf(std::string_view name, bool filled);
// Whether the standard head of a written length in ticks is filled (as
// the file takes a head that does not say).
bool FilledByValue(int length);

// Element codes: the entry of the name minus 29.
namespace mx {
enum : int {
  None = 0, Work, Identification, PartList, Part, WorkNumber, WorkTitle, Creator, Rights, Encoding,
  ScorePart, Id, Measure, Type, Software, EncodingDate, PartName, ScoreInstrument, MidiInstrument,
  MidiChannel, MidiProgram, Number, Attributes, Divisions, Key, Fifths, Mode, Time, Staves, Beats,
  BeatType, Clef, Sign, Line, Note, Rest, Duration, Voice, Staff, Pitch, Step, Alter, Octave, Stem,
  Lyric, Syllabic, Text, Chord, Beam, Direction, Tie, Backup, Forward, Notations, Slur, Articulations,
  Staccato, Portamento, Placement, DirectionType, Dynamics, RelativeY, RelativeX, Sound, Fff, Ff, F,
  Fp, P, Pp, Ppp, Directive, Wedge, Barline, BarStyle, Repeat, Ending, Location, TimeModification,
  ActualNotes, NormalNotes, Dot, DoubleDot, Words, FontStyle, FontWeight, Pedal, Print, NewSystem,
  NewPage, MovementNumber, MovementTitle, Fermata, Tied, Tempo, NormalType, StaffDetails, StaffLines,
  StaffTuning, TuningStep, TuningOctave, Technical, String, Fret, Harmony, Root, RootStep, RootAlter,
  Kind, Bass, BassStep, BassAlter, Accent, InstrumentName, Grace, StealTimePrevious,
  StealTimeFollowing,
  // Names read beyond the table above: the dynamics the writer also uses,
  // the dynamics the reader maps onto the nearest kind, and further
  // elements and attributes the reader looks at.
  Mp, Mf, Sf, Sfz, Fz, Sffz, Pppp, Ppppp, Pppppp, Ffff, Fffff, Ffffff, Sfp, Sfpp, Rf, Rfz, OtherDynamics,
  Slash, Symbol, Unpitched, DisplayStep, DisplayOctave, ClefOctaveChange, PrintObject, Metronome,
  BeatUnit, BeatUnitDot, PerMinute, OctaveShift, Size, Tenuto, StrongAccent, TrillMark, Mordent,
  InvertedMordent, Turn, Arpeggiate, BreathMark, Fingering, UpBow, DownBow, Rehearsal, Segno, Coda,
  Transpose, Chromatic, OctaveChange, PartGroup, GroupSymbol, PartAbbreviation, Elision, Ornaments, MidiUnpitched,
  Instrument, Cue, Notehead, Tremolo, Credit, CreditType, CreditWords, CreditPage, DefaultX, DefaultY, Justify,
  Halign, Valign, FontSize, Scaling, Millimeters, Tenths, PageWidth, PageHeight, Tuplet, Degree, DegreeValue, DegreeAlter, DegreeType, WrittenAccidental, WavyLine, Orientation, Glissando, Slide,
  Bracket, LineEnd, Offset, MeasureStyle, MultipleRest, GroupBarline, Parentheses, UseSymbols,
  PartNameDisplay, PartAbbreviationDisplay, DisplayText, AccidentalText, Frame, FrameStrings, FrameFrets,
  FirstFret, FrameNote, Barre, ShowNumber, TupletActual, TupletNormal, TupletNumber, TupletType, Width,
  InvertedTurn, AccidentalMark, Long, SystemLayout, SystemDistance, TopSystemDistance, Filled, PageLayout,
  PageMargins, LeftMargin, RightMargin, TopMargin, BottomMargin, Enclosure,
  Count
};
}  // namespace mx

// The element code of a name, compared without regard to ASCII case; 0
// for a name not in the table.
int ElementCode(std::string_view name);
// The table's name of an element code (extra names included).
const char* ElementName(int code);

// A large document has millions of tags: a tag takes 16 bytes, its name
// and text being places in the list's strings, which the list resolves.
struct TQSTag {
  uint32_t NameOffset = 0;  // in the list's Document
  uint32_t TextOffset = 0;  // in the Document, or in the list's Cleaned when TextCleaned
  uint32_t TextLength : 31 = 0;
  uint32_t TextCleaned : 1 = 0;
  int16_t Code = 0;  // ElementCode of the name
  uint16_t Depth : 15 = 0;
  uint16_t IsAttribute : 1 = 0;
};
static_assert(sizeof(TQSTag) == 16);
static_assert(mx::Count <= INT16_MAX);
// The longest name a tag holds; a longer one is malformed.
constexpr size_t kMaxTagNameLength = 0x7FFF;
// The deepest a record lies (an element's attributes and children one
// deeper than it); a document nested deeper is refused.
constexpr int kMaxTagDepth = 0x7FFF;
// The largest document the tags can point into.
constexpr size_t kMaxMusicXmlDocument = 0x7FFFFFFF;

// A document's bytes, read without being cleared first: a large score's
// document is tens of megabytes, whose pages, with those of its tags, serve
// the score's objects once the document is read.
using TMusicXmlStorage = std::unique_ptr<char[], TSmallPoolBlockDeleter>;
struct TMusicXmlBytes {
  TMusicXmlStorage Data;
  size_t Size = 0;

  explicit TMusicXmlBytes(size_t size)
      : Data(static_cast<char*>(SmallPoolTakeBlock(size)), TSmallPoolBlockDeleter{size}), Size(size) {}
  std::string_view View() const { return {Data.get(), Size}; }
};

class TQSTagList {
 public:
  TQSTagList() = default;
  TQSTagList(TQSTagList&& other) noexcept { *this = std::move(other); }
  TQSTagList& operator=(TQSTagList&& other) noexcept;

  std::vector<TQSTag, TSmallPoolBlockAllocator<TQSTag>> Tags;
  int MaxDepth = 0;
  // The texts that differ from what the document holds at their place
  // (references decoded, line ends inside them left out), one after the
  // other.
  std::string Cleaned;

  // The document as UTF-8: the names and most texts stand in it.
  std::string_view Document() const { return document_; }
  // Takes the document over; it begins begin bytes into them.
  void SetDocument(TMusicXmlBytes&& bytes, size_t begin);

  std::string_view Name(const TQSTag& tag) const;
  std::string_view Text(const TQSTag& tag) const {
    return {(tag.TextCleaned ? Cleaned.data() : document_.data()) + tag.TextOffset, tag.TextLength};
  }
  // Where the tag begins in the Document (its "<", an attribute's name).
  size_t OffsetOf(const TQSTag& tag) const { return tag.NameOffset - (tag.IsAttribute ? 0u : 1u); }
  // "line n" of a tag, for messages.
  int LineOf(const TQSTag& tag) const;

 private:
  TMusicXmlStorage storage_;
  std::string_view document_;  // in storage_
};

// Reads the whole stream. The document's encoding comes from its byte
// order mark or its declaration (UTF-8 when it names none); UTF-8, UTF-16,
// Windows-1252 (also when declared ISO-8859-1 or US-ASCII, as readers of
// the web take them) and Windows-1251 are understood. A document labelled
// UTF-8 whose bytes are not has each of its texts read by its own bytes.
// Comments, processing instructions and the document type declaration are
// skipped; CDATA sections are text. Raises EMusicXmlError for markup that
// does not nest or ends early.
TQSTagList TokenizeMusicXml(TStream& stream);
TQSTagList TokenizeMusicXml(std::string_view bytes);

// Decodes the character and entity references of a text (&amp; &lt; &gt;
// &quot; &apos; &#n; &#xh;) and appends it to out with the characters a
// text keeps (line ends among them); unknown references are kept as they
// stand.
void AppendXmlText(std::string& out, std::string_view raw);
// The text with &, <, >, " and ' escaped and a tab as a reference, for
// the writer: valid UTF-8 (a sequence that is none as U+FFFD) of the
// characters XML allows, a control other than the tab as a blank.
std::string EscapeXmlText(std::string_view text);

}  // namespace qs
