// The MusicXML reader's handlers of a note's notations: slurs, articulations,
// ornaments, technical signs, fermatas.
#include "interchange/musicxml_reading.h"

namespace qs {
namespace mxml {

using namespace mx;

bool TReader::OnNotations(const TQSTag&, int parent) {
  return (parent == Note && notes_.Note) || (parent == Rest && notes_.Rest);
}

bool TReader::OnSlur(const TQSTag&, int parent) {
  if (parent != Notations || !(notes_.Note || notes_.Rest)) return false;
  spanners_.SlurTypeRead = spanners_.SlurNumberRead = false;
  spanners_.SlurPlacement = -1;
  spanners_.Slur = nullptr;
  // A slur without a number is slur 1.
  if (!AttributeOf(index_, mx::Number)) {
    spanners_.SlurNumber = 1;
    spanners_.SlurNumberRead = true;
  }
  return true;
}

bool TReader::OnPlacement(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Direction) directions_.Above = SameText(text, "above");
  if (parent == Slur) {
    spanners_.SlurPlacement = SameText(text, "above") ? 1 : SameText(text, "below") ? 0 : -1;
    PlaceSlur();
  }
  if (parent == Tied && notes_.Note && notes_.Info) OnOrientation(tag, parent);
  // The side of a tuplet's bracket and number.
  if (parent == Tuplet && (notes_.Note || notes_.Rest) && notes_.Info)
    (spanners_.TupletLevels.Inner ? notes_.Info->InnerTupletBelow : notes_.Info->TupletBelow) =
        static_cast<int8_t>(SameText(text, "below") ? 1 : SameText(text, "above") ? 0 : -1);
  if (TNoteState::IsNoteSign(parent) && notes_.Mark) {
    const std::string side = Trim(text);
    if (SameText(side, "below") || SameText(side, "above")) data_.PlacedSigns.insert(notes_.Mark);
    if (SameText(side, "below")) {
      data_.BelowNotes.insert(notes_.Mark);
      if (notes_.Mark->ItemType == kind::Accent && notes_.Mark->Fields.Kind == 0) notes_.Mark->Fields.Kind = 1;
    }
  }
  return false;
}

bool TReader::OnArticulations(const TQSTag&, int parent) {
  return parent == Notations && notes_.Note;
}

// An articulation belongs to the chord: files that give it at each of the
// chord's notes get one sign.
TQSMark* TReader::ChordArticulation(TQSItemType k, uint8_t style) {
  return ChordHasMark(k) ? nullptr : NoteMark(k, style);
}

bool TReader::OnStaccato(const TQSTag&, int parent) {
  if (parent == Articulations) notes_.Mark = ChordArticulation(kind::Staccato, TQSMark::kStyleAttached);
  return false;
}

bool TReader::OnTenuto(const TQSTag&, int parent) {
  // The score's dash at a note, written as a tenuto.
  if (parent == Articulations) notes_.Mark = ChordArticulation(kind::Portamento, TQSMark::kStyleAttached);
  return false;
}

bool TReader::OnAccent(const TQSTag&, int parent) {
  // The accent sign ">" (Kind 0 is the marcato).
  if (parent != Articulations) return false;
  notes_.Mark = ChordArticulation(kind::Accent, 0);
  if (!notes_.Mark) return false;
  notes_.Mark->Fields.Kind = TQSMark::kAccentSign;
  return true;
}

// Signs at the note, one glyph each; the post-pass puts them clear of
// the notes, above unless the file places them below.
bool TReader::OnNoteSign(const TQSTag& tag, int parent) {
  if (parent != Articulations) return false;
  notes_.Mark = NoteMark(tag.Code == StrongAccent ? kind::Accent : kind::Breath, 0);
  return true;
}

bool TReader::OnOrnaments(const TQSTag&, int parent) {
  return parent == Notations && notes_.Note;
}

bool TReader::OnOrnamentSign(const TQSTag& tag, int parent) {
  if (parent != Ornaments) return false;
  const bool turn = tag.Code == Turn || tag.Code == InvertedTurn;
  notes_.Mark = NoteMark(tag.Code == TrillMark ? kind::Trill : turn ? kind::Gruppetto : kind::Mordent, 0);
  // The trill glyph is Kind 1; Kind 0 of the mordents is the upper one,
  // 2 and 3 their long forms; Kind 1 of the turns the inverted one.
  notes_.Mark->Fields.Kind = tag.Code == TrillMark || tag.Code == Mordent || tag.Code == InvertedTurn ? 1 : 0;
  if (const std::optional<std::string_view> long_ = AttributeOf(index_, mx::Long);
      long_ && !turn && tag.Code != TrillMark && SameText(Trim(*long_), "yes"))
    notes_.Mark->Fields.Kind += 2;
  return true;
}

// The accidental of a trill's upper note, after its sign: the trill's
// glyph with a flat, sharp or natural.
bool TReader::OnAccidentalMark(const TQSTag& tag, int parent) {
  if (parent != Ornaments || !notes_.Mark || notes_.Mark->ItemType != kind::Trill) return false;
  const std::string name = Trim(Text(tag));
  const uint8_t k = SameText(name, "flat") ? 2 : SameText(name, "sharp") ? 3 : SameText(name, "natural") ? 4 : 1;
  notes_.Mark->Fields.Kind = k;
  return false;
}

// A trill's wavy line: the trill lasts from its note to the end of the
// note where the line stops (a line without a trill sign gets one).
// The side of a tie or slur: over (above) or under (below) the heads.
bool TReader::OnOrientation(const TQSTag& tag, int parent) {
  const std::string side = Trim(Text(tag));
  if (parent == Slur) {
    spanners_.SlurPlacement = SameText(side, "over") ? 1 : SameText(side, "under") ? 0 : spanners_.SlurPlacement;
    PlaceSlur();
    return false;
  }
  if (parent != Tied || !notes_.Note || !notes_.Info) return false;
  if (SameText(side, "over") || SameText(side, "above")) notes_.Info->TieBelow = 0;
  if (SameText(side, "under") || SameText(side, "below")) notes_.Info->TieBelow = 1;
  return false;
}

// A glissando or slide: the score's glissando sign after its first note,
// rising or falling as the note it leads to lies.
bool TReader::OnGlissando(const TQSTag&, int parent) {
  if (parent != Notations || !notes_.Note) return false;
  const std::optional<std::string_view> type = AttributeOf(index_, mx::Type);
  if (type && SameText(Trim(*type), "start")) {
    bool has = false;
    for (TQSItem* item : notes_.Note->Items) has = has || item->ItemType == kind::Glissando;
    if (has) return false;
    spanners_.Glissando = static_cast<TQSMark*>(CreateItemByKind(kind::Glissando, notes_.Note));
    spanners_.GlissandoLine = PitchLine(notes_.Note->Fields.Pitch);
  } else if (type && SameText(Trim(*type), "stop") && spanners_.Glissando) {
    spanners_.Glissando->Fields.Kind = PitchLine(notes_.Note->Fields.Pitch) < spanners_.GlissandoLine ? 1 : 0;
    spanners_.Glissando = nullptr;
  }
  return false;
}

bool TReader::OnWavyLine(const TQSTag&, int parent) {
  if (parent != Ornaments || !notes_.Note || !at_.Measure) return false;
  const std::optional<std::string_view> type = AttributeOf(index_, mx::Type);
  if (type && SameText(Trim(*type), "start")) {
    spanners_.Trill = nullptr;
    for (TQSItem* item : at_.Measure->Items)
      if (item->ItemType == kind::Trill && item->TimePosition() == at_.LastStart &&
          item->StaffVoice() == notes_.Note->Fields.StaffVoice)
        spanners_.Trill = static_cast<TQSMark*>(item);
    if (!spanners_.Trill) {
      spanners_.Trill = NoteMark(kind::Trill, 0);
      spanners_.Trill->Fields.Kind = 1;
    }
    spanners_.TrillMeasure = at_.Measure->Index;
  } else if (type && SameText(Trim(*type), "stop") && spanners_.Trill && spanners_.Trill->GetMeasure() &&
             spanners_.Trill->GetMeasure()->Part() == at_.Measure->Part()) {
    const int length = LengthFrom(spanners_.TrillMeasure, spanners_.Trill->Fields.Time,
                                  at_.LastStart + notes_.Note->Fields.RealLength);
    spanners_.Trill->Fields.Value = static_cast<uint16_t>(std::clamp(length, 0, 0xFFFF));
    spanners_.Trill = nullptr;
  }
  return false;
}

bool TReader::OnArpeggiate(const TQSTag&, int parent) {
  // Every note of a chord may carry the sign; the chord gets one, which
  // the post-pass stretches over its heads.
  if (parent != Notations || !notes_.Note) return false;
  notes_.Mark = ChordHasMark(kind::Arpeggio) ? nullptr : NoteMark(kind::Arpeggio, 0);
  return notes_.Mark != nullptr;
}

// A tuplet element: which level it is and whether it starts or stops
// it. Its ratio and display follow in its attributes and children.
bool TReader::OnTuplet(const TQSTag&, int parent) {
  if (parent != Notations || !(notes_.Note || notes_.Rest)) return false;
  TTupletElement e;
  if (const std::optional<std::string_view> number = AttributeOf(index_, mx::Number)) e.Number = NumberOf(*number, 1);
  if (const std::optional<std::string_view> type = AttributeOf(index_, mx::Type)) {
    e.Start = SameText(Trim(*type), "start");
    e.Stop = SameText(Trim(*type), "stop");
  }
  spanners_.TupletLevels.Note.push_back(e);
  spanners_.TupletLevels.Inner = e.Number == 2;
  return true;
}

// The ratio a tuplet element names: <tuplet-actual> and <tuplet-normal>
// with their <tuplet-number>, and the value of the actual notes.
bool TReader::OnTupletPart(const TQSTag& tag, int parent) {
  TTupletElement* e = spanners_.TupletLevels.Current();
  if (!e || !(notes_.Note || notes_.Rest)) return false;
  switch (tag.Code) {
    case mx::TupletActual:
    case mx::TupletNormal:
      return parent == Tuplet;
    case mx::TupletNumber:
      if (parent == TupletActual) e->Actual = NumberOf(Text(tag), 0);
      else if (parent == TupletNormal) e->Normal = NumberOf(Text(tag), 0);
      return false;
    case mx::TupletType:
      if (parent == TupletActual) e->Unit = std::max(0, TypeToTicks(Trim(Text(tag))));
      return false;
    default:
      return false;
  }
}

int TReader::TupletVoiceKey() const {
  const uint8_t sv = notes_.Note ? notes_.Note->Fields.StaffVoice : notes_.Rest->Fields.StaffVoice;
  return StaffOf(sv) * 100000 + std::min(notes_.Info->FileVoice, 99999);
}

namespace {

// Completes the ratio of a level the file leaves without one from what
// the note's time modification (actual:normal) leaves of the other level.
void CompleteLevel(TOpenTupletLevel& level, const TOpenTupletLevel& other, int actual, int normal) {
  if (level.Actual > 0 && level.Normal > 0) return;
  if (other.Actual <= 0 || other.Normal <= 0 || actual % other.Actual != 0 || normal % other.Normal != 0) return;
  level.Actual = actual / other.Actual;
  level.Normal = normal / other.Normal;
}

bool IsScoreTuplet(const TOpenTupletLevel& level) {
  return level.Actual >= 2 && level.Actual <= 10 && level.Normal == TupletNormalCount(static_cast<uint8_t>(level.Actual));
}

}  // namespace

// A member of a tuplet nested inside another: the voice has both levels
// open and the note's time modification is the product of their ratios.
// Its real length is its share of the inner tuplet's slots, which share
// out the outer slots the inner tuplet covers, so that both tuplets add
// up exactly. False when the note is no such member.
bool TReader::NestedTupletMember() {
  if (!notes_.Info || (notes_.Note && notes_.Info->Grace)) return false;
  const int written = notes_.Note ? notes_.Note->Fields.Length : notes_.Rest->Fields.Length;
  if (written <= 0) return false;
  TOpenTupletLevel* levels = spanners_.TupletLevels.OpenLevels(TupletVoiceKey());
  TOpenTupletLevel& outer = levels[0];
  TOpenTupletLevel& inner = levels[1];
  if (!outer.Open || !inner.Open) return false;
  const std::optional<int> normalNotes = NormalNotesInNoteValue(written);
  if (!normalNotes) return false;
  const int normal = *normalNotes;
  const int actual = notes_.TupletActual;
  CompleteLevel(inner, outer, actual, normal);
  CompleteLevel(outer, inner, actual, normal);
  if (!IsScoreTuplet(outer) || !IsScoreTuplet(inner) ||
      static_cast<long long>(outer.Actual) * inner.Actual * normal != static_cast<long long>(outer.Normal) * inner.Normal * actual)
    return false;
  const int start = notes_.Note ? notes_.Note->Fields.Time : notes_.Rest->Fields.Time;
  const int fileLength = notes_.Note ? notes_.Note->Fields.RealLength : notes_.Rest->Fields.RealLength;
  const int innerUnit = inner.Unit > 0 ? inner.Unit : written;
  // The outer tuplet: its slots of the value the file names, else of the
  // inner tuplet's written span.
  TTupletState& st = spanners_.Tuplets[TupletVoiceKey()];
  if (st.Start < 0 || st.Kind != outer.Actual || start < st.Start ||
      start >= st.Start + TupletLength(uint8_t(st.Kind), uint16_t(st.Unit))) {
    st.Kind = outer.Actual;
    st.Unit = outer.Unit > 0 ? outer.Unit : TupletLength(static_cast<uint8_t>(inner.Actual), static_cast<uint16_t>(innerUnit));
    st.Start = start;
    st.Shares = TupletSlotLengths(static_cast<uint8_t>(st.Kind), static_cast<uint16_t>(st.Unit));
  }
  int innerSpan = 0;
  for (int16_t s : inner.Slots) innerSpan += s;
  if (inner.Start < 0 || start < inner.Start || start >= inner.Start + innerSpan) {
    inner.Start = start;
    inner.Unit = innerUnit;
    inner.Slots = NestedTupletSlotLengths(st.Start, st.Unit, st.Shares, start, static_cast<uint8_t>(inner.Actual),
                                          static_cast<uint16_t>(innerUnit));
    if (inner.Slots.empty()) {
      inner.Start = -1;
      return false;
    }
  }
  const int end = TupletMemberEnd(inner.Slots, inner.Start, inner.Unit, start, written, notes_.Dots);
  if (end <= start) return false;
  const int real = end - start;
  if (notes_.DurationRead && std::abs(real - fileLength) > std::max(2, fileLength / 8)) return false;
  notes_.Info->Tuplet = static_cast<uint8_t>(outer.Actual);
  notes_.Info->TupletUnit = static_cast<uint16_t>(st.Unit);
  notes_.Info->InnerTuplet = static_cast<uint8_t>(inner.Actual);
  notes_.Info->InnerTupletUnit = static_cast<uint16_t>(inner.Unit);
  if (outer.ShowBoth) notes_.Info->TupletShownNormal = static_cast<uint8_t>(outer.Normal);
  if (inner.ShowBoth) notes_.Info->InnerTupletShownNormal = static_cast<uint8_t>(inner.Normal);
  const bool chordNote = notes_.Note && notes_.Note->IsChordMember();
  if (notes_.Note) notes_.Note->Fields.RealLength = static_cast<uint16_t>(real);
  else notes_.Rest->Fields.RealLength = static_cast<uint16_t>(real);
  if (notes_.DurationRead && !chordNote) {
    at_.Position = std::min(kMaxTicks, end);
    at_.OnTupletSlot = true;
  }
  return true;
}

// Whether a tuplet shows its bracket: asked for, left out, or (neither)
// as its notes' beaming suggests.
void TReader::TupletBracket(const TQSTag& tag) {
  if (!tag.IsAttribute || !(notes_.Note || notes_.Rest) || !notes_.Info) return;
  const std::string text = Trim(Text(tag));
  uint8_t& show = spanners_.TupletLevels.Inner ? notes_.Info->InnerTupletShow : notes_.Info->TupletShow;
  show &= static_cast<uint8_t>(~(TQSMark::kTupletBracketYes | TQSMark::kTupletBracketNo));
  if (SameText(text, "yes")) show |= TQSMark::kTupletBracketYes;
  else if (SameText(text, "no")) show |= TQSMark::kTupletBracketNo;
}

// The number a tuplet shows: its actual count, the ratio of actual to
// normal ("both", with the normal count of the note's time modification
// as the file writes it), or none.
bool TReader::OnShowNumber(const TQSTag& tag, int parent) {
  if (parent != Tuplet || !tag.IsAttribute || !(notes_.Note || notes_.Rest) || !notes_.Info) return false;
  const std::string text = Trim(Text(tag));
  if (TTupletElement* e = spanners_.TupletLevels.Current()) e->ShowBoth = SameText(text, "both");
  uint8_t& show = spanners_.TupletLevels.Inner ? notes_.Info->InnerTupletShow : notes_.Info->TupletShow;
  uint8_t& shownNormal = spanners_.TupletLevels.Inner ? notes_.Info->InnerTupletShownNormal : notes_.Info->TupletShownNormal;
  show &= static_cast<uint8_t>(~TQSMark::kTupletNumberNone);
  shownNormal = 0;
  if (SameText(text, "none")) show |= TQSMark::kTupletNumberNone;
  else if (SameText(text, "both") && notes_.TupletNormal > 0 && notes_.TupletNormal < 256)
    shownNormal = static_cast<uint8_t>(notes_.TupletNormal);
  return false;
}

bool TReader::OnTremolo(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  // Strokes through the stem of one note or chord. A tremolo between two
  // notes is the score's strokes beside the first note, in the room before
  // the second; the second carries none. Each of the two keeps the value
  // the file writes (the whole tremolo's) and the duration it gives.
  if (parent != Ornaments || !notes_.Note || ChordHasMark(kind::Tremolo)) return false;
  const std::optional<std::string_view> type = AttributeOf(index_, mx::Type);
  const std::string form = type ? Trim(*type) : std::string();
  if (SameText(form, "stop")) return false;
  notes_.Mark = NoteMark(kind::Tremolo, SameText(form, "start") ? 0 : TQSMark::kStyleAttached);
  notes_.Mark->Fields.Value = static_cast<uint16_t>(std::clamp(NumberOf(text, 3), 1, kMaxTremoloStrokes));
  return true;
}

bool TReader::OnBowing(const TQSTag& tag, int parent) {
  if (parent != Technical) return false;
  notes_.Mark = NoteMark(kind::Bowing, 0);
  notes_.Mark->Fields.Kind = tag.Code == UpBow ? 0 : 1;
  return true;
}

bool TReader::OnFingering(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  const std::string f = Trim(text);
  if (parent == FrameNote && !harmony_.FrameNotes.empty()) {
    harmony_.FrameNotes.back().Finger = SameText(f, "t") ? kFrameThumb : std::clamp(NumberOf(f, 0), 0, 5);
    return false;
  }
  if (parent != Technical || f.size() != 1 || f[0] < '0' || f[0] > '5') return false;
  notes_.Mark = NoteMark(kind::Finger, 0);
  notes_.Mark->Fields.Kind = static_cast<uint8_t>(f[0] - '0');
  return true;
}

// Files give a chord's fermata at each of its notes: the chord gets one
// of each kind.
bool TReader::OnFermata(const TQSTag&, int parent) {
  if (parent != Notations) return false;
  const std::optional<std::string_view> type = AttributeOf(index_, mx::Type);
  const uint8_t k = type && SameText(Trim(*type), "inverted") ? TQSMark::kFermataBelow : TQSMark::kFermataAbove;
  if (notes_.Note && notes_.Note->IsChordMember())
    for (TQSItem* item : at_.Measure->Items)
      if (item->ItemType == kind::Fermata && item->TimePosition() == at_.LastStart &&
          item->StaffVoice() == notes_.Note->Fields.StaffVoice && static_cast<TQSMark*>(item)->Fields.Kind == k) {
        notes_.Mark = nullptr;
        return false;
      }
  notes_.Mark = NoteMark(kind::Fermata, TQSMark::kStyleAttached);
  return true;
}

bool TReader::OnTechnical(const TQSTag&, int parent) {
  return parent == Notations && notes_.Note;
}

bool TReader::OnString(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  // The file counts strings from the highest, the score from the lowest.
  if (parent == FrameNote && !harmony_.FrameNotes.empty()) harmony_.FrameNotes.back().String = NumberOf(text, 0);
  if (parent == Technical && notes_.Note) {
    const TQSStaff* staff = at_.Part ? at_.Part->GetStaff(StaffOf(notes_.Note->Fields.StaffVoice)) : nullptr;
    const int lines = staff && staff->Fields.LineCount > 0 ? staff->Fields.LineCount : TQSStaff::kMaxLines;
    notes_.Note->Fields.TabString = static_cast<uint8_t>(std::clamp(lines - NumberOf(text, 1), 0, lines - 1));
    TuneStringOfNote();
  }
  return false;
}

bool TReader::OnFret(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == FrameNote && !harmony_.FrameNotes.empty()) harmony_.FrameNotes.back().Fret = NumberOf(text, -1);
  if (parent == Technical && notes_.Note) {
    notes_.Note->Fields.TabFret = static_cast<uint8_t>(std::clamp(NumberOf(text, 0), 0, 254) + 1);
    TuneStringOfNote();
  }
  return false;
}

void TReader::TuneStringOfNote() {
  // A tablature sounds its strings' tunings and frets: a string the file
  // left without a tuning would sound the lowest key of all. Its notes
  // say what it is tuned to: their written pitch less their fret.
  TQSStaff* staff = at_.Part ? at_.Part->GetStaff(StaffOf(notes_.Note->Fields.StaffVoice)) : nullptr;
  if (!staff || !staff->Fields.Tablature || notes_.Note->Fields.TabFret == 0 || notes_.Unpitched) return;
  const int string = notes_.Note->Fields.TabString;
  if (staff->GetTuning(string) != 0) return;
  const int written = (notes_.Note->Fields.Pitch >> 4) * 12 + kStepSemitones[(notes_.Note->Fields.Pitch & 0x0F) % 7] +
                      notes_.Info->Alter;
  const int tuning = written - (notes_.Note->Fields.TabFret - 1);
  if (tuning > 0 && tuning <= 127) staff->SetTuning(string, static_cast<uint8_t>(tuning));
}

bool TReader::OnTied(const TQSTag&, int parent) {
  return parent == Notations && notes_.Note;
}

}  // namespace mxml
}  // namespace qs
