// The MusicXML reader's handlers of a note's notations: slurs, articulations,
// ornaments, technical signs, fermatas.
#include "interchange/musicxml_reading.h"

namespace qs {
namespace mxml {

using namespace mx;

bool TReader::OnNotations(const TQSTag&, int parent) {
  return (parent == Note && note_) || (parent == Rest && rest_);
}

bool TReader::OnSlur(const TQSTag&, int parent) {
  if (parent != Notations || !(note_ || rest_)) return false;
  slurTypeRead_ = slurNumberRead_ = false;
  slurPlacement_ = -1;
  slur_ = nullptr;
  // A slur without a number is slur 1.
  if (!AttributeOf(index_, mx::Number)) {
    slurNumber_ = 1;
    slurNumberRead_ = true;
  }
  return true;
}

bool TReader::OnPlacement(const TQSTag& tag, int parent) {
  const std::string& text = tag.Text;
  if (parent == Direction) above_ = SameText(text, "above");
  if (parent == Slur) {
    slurPlacement_ = SameText(text, "above") ? 1 : SameText(text, "below") ? 0 : -1;
    PlaceSlur();
  }
  if (parent == Tied && note_ && info_) OnOrientation(tag, parent);
  // The side of a tuplet's bracket and number.
  if (parent == Tuplet && (note_ || rest_) && info_)
    (tupletLevels_.Inner ? info_->InnerTupletBelow : info_->TupletBelow) =
        static_cast<int8_t>(SameText(text, "below") ? 1 : SameText(text, "above") ? 0 : -1);
  if (IsNoteSign(parent) && mark_ && SameText(Trim(text), "below")) {
    data_.BelowNotes.insert(mark_);
    if (mark_->ItemType == kind::Accent && mark_->Fields.Kind == 0) mark_->Fields.Kind = 1;
  }
  return false;
}

bool TReader::OnArticulations(const TQSTag&, int parent) {
  return parent == Notations && note_;
}

// An articulation belongs to the chord: files that give it at each of the
// chord's notes get one sign.
TQSMark* TReader::ChordArticulation(TQSItemType k, uint8_t style) {
  return ChordHasMark(k) ? nullptr : NoteMark(k, style);
}

bool TReader::OnStaccato(const TQSTag&, int parent) {
  if (parent == Articulations) mark_ = ChordArticulation(kind::Staccato, TQSMark::kStyleAttached);
  return false;
}

bool TReader::OnTenuto(const TQSTag&, int parent) {
  // The score's dash at a note, written as a tenuto.
  if (parent == Articulations) mark_ = ChordArticulation(kind::Portamento, TQSMark::kStyleAttached);
  return false;
}

bool TReader::OnAccent(const TQSTag&, int parent) {
  // The accent sign ">" (Kind 0 is the marcato).
  if (parent != Articulations) return false;
  mark_ = ChordArticulation(kind::Accent, 0);
  if (!mark_) return false;
  mark_->Fields.Kind = 3;
  return true;
}

// Signs at the note, one glyph each; the post-pass puts them clear of
// the notes, above unless the file places them below.
bool TReader::OnNoteSign(const TQSTag& tag, int parent) {
  if (parent != Articulations) return false;
  mark_ = NoteMark(tag.Code == StrongAccent ? kind::Accent : kind::Breath, 0);
  return true;
}

bool TReader::OnOrnaments(const TQSTag&, int parent) {
  return parent == Notations && note_;
}

bool TReader::OnOrnamentSign(const TQSTag& tag, int parent) {
  if (parent != Ornaments) return false;
  mark_ = NoteMark(tag.Code == TrillMark ? kind::Trill : tag.Code == Turn ? kind::Gruppetto : kind::Mordent, 0);
  // The trill glyph is Kind 1; Kind 0 of the mordents is the upper one.
  mark_->Fields.Kind = tag.Code == TrillMark || tag.Code == Mordent ? 1 : 0;
  return true;
}

// A trill's wavy line: the trill lasts from its note to the end of the
// note where the line stops (a line without a trill sign gets one).
// The side of a tie or slur: over (above) or under (below) the heads.
bool TReader::OnOrientation(const TQSTag& tag, int parent) {
  const std::string side = Trim(tag.Text);
  if (parent == Slur) {
    slurPlacement_ = SameText(side, "over") ? 1 : SameText(side, "under") ? 0 : slurPlacement_;
    PlaceSlur();
    return false;
  }
  if (parent != Tied || !note_ || !info_) return false;
  if (SameText(side, "over") || SameText(side, "above")) info_->TieBelow = 0;
  if (SameText(side, "under") || SameText(side, "below")) info_->TieBelow = 1;
  return false;
}

// A glissando or slide: the score's glissando sign after its first note,
// rising or falling as the note it leads to lies.
bool TReader::OnGlissando(const TQSTag&, int parent) {
  if (parent != Notations || !note_) return false;
  const std::string* type = AttributeOf(index_, mx::Type);
  if (type && SameText(Trim(*type), "start")) {
    bool has = false;
    for (TQSItem* item : note_->Items) has = has || item->ItemType == kind::Glissando;
    if (has) return false;
    glissando_ = static_cast<TQSMark*>(CreateItemByKind(kind::Glissando, note_));
    glissandoLine_ = PitchLine(note_->Fields.Pitch);
  } else if (type && SameText(Trim(*type), "stop") && glissando_) {
    glissando_->Fields.Kind = PitchLine(note_->Fields.Pitch) < glissandoLine_ ? 1 : 0;
    glissando_ = nullptr;
  }
  return false;
}

bool TReader::OnWavyLine(const TQSTag&, int parent) {
  if (parent != Ornaments || !note_ || !measure_) return false;
  const std::string* type = AttributeOf(index_, mx::Type);
  if (type && SameText(Trim(*type), "start")) {
    trill_ = nullptr;
    for (TQSItem* item : measure_->Items)
      if (item->ItemType == kind::Trill && item->TimePosition() == lastStart_ &&
          item->StaffVoice() == note_->Fields.StaffVoice)
        trill_ = static_cast<TQSMark*>(item);
    if (!trill_) {
      trill_ = NoteMark(kind::Trill, 0);
      trill_->Fields.Kind = 1;
    }
    trillMeasure_ = measure_->Index;
  } else if (type && SameText(Trim(*type), "stop") && trill_ && trill_->GetMeasure() &&
             trill_->GetMeasure()->Part() == measure_->Part()) {
    const int length = LengthFrom(trillMeasure_, trill_->Fields.Time, lastStart_ + note_->Fields.RealLength);
    trill_->Fields.Value = static_cast<uint16_t>(std::clamp(length, 0, 0xFFFF));
    trill_ = nullptr;
  }
  return false;
}

bool TReader::OnArpeggiate(const TQSTag&, int parent) {
  // Every note of a chord may carry the sign; the chord gets one, which
  // the post-pass stretches over its heads.
  if (parent != Notations || !note_) return false;
  mark_ = ChordHasMark(kind::Arpeggio) ? nullptr : NoteMark(kind::Arpeggio, 0);
  return mark_ != nullptr;
}

// A tuplet element: which level it is and whether it starts or stops
// it. Its ratio and display follow in its attributes and children.
bool TReader::OnTuplet(const TQSTag&, int parent) {
  if (parent != Notations || !(note_ || rest_)) return false;
  TTupletElement e;
  if (const std::string* number = AttributeOf(index_, mx::Number)) e.Number = NumberOf(*number, 1);
  if (const std::string* type = AttributeOf(index_, mx::Type)) {
    e.Start = SameText(Trim(*type), "start");
    e.Stop = SameText(Trim(*type), "stop");
  }
  tupletLevels_.Note.push_back(e);
  tupletLevels_.Inner = e.Number == 2;
  return true;
}

// The ratio a tuplet element names: <tuplet-actual> and <tuplet-normal>
// with their <tuplet-number>, and the value of the actual notes.
bool TReader::OnTupletPart(const TQSTag& tag, int parent) {
  TTupletElement* e = tupletLevels_.Current();
  if (!e || !(note_ || rest_)) return false;
  switch (tag.Code) {
    case mx::TupletActual:
    case mx::TupletNormal:
      return parent == Tuplet;
    case mx::TupletNumber:
      if (parent == TupletActual) e->Actual = NumberOf(tag.Text, 0);
      else if (parent == TupletNormal) e->Normal = NumberOf(tag.Text, 0);
      return false;
    case mx::TupletType:
      if (parent == TupletActual) e->Unit = std::max(0, TypeToTicks(Trim(tag.Text)));
      return false;
    default:
      return false;
  }
}

int TReader::TupletVoiceKey() const {
  const uint8_t sv = note_ ? note_->Fields.StaffVoice : rest_->Fields.StaffVoice;
  return StaffOf(sv) * 100000 + std::min(info_->FileVoice, 99999);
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
  if (!info_ || (note_ && info_->Grace)) return false;
  const int written = note_ ? note_->Fields.Length : rest_->Fields.Length;
  if (written <= 0) return false;
  TOpenTupletLevel* levels = tupletLevels_.OpenLevels(TupletVoiceKey());
  TOpenTupletLevel& outer = levels[0];
  TOpenTupletLevel& inner = levels[1];
  if (!outer.Open || !inner.Open) return false;
  int normal = tupletNormal_;
  if (tupletNormalType_ > 0 && normal > 0 && normal * tupletNormalType_ % written == 0)
    normal = normal * tupletNormalType_ / written;
  const int actual = tupletActual_;
  CompleteLevel(inner, outer, actual, normal);
  CompleteLevel(outer, inner, actual, normal);
  if (!IsScoreTuplet(outer) || !IsScoreTuplet(inner) ||
      static_cast<long long>(outer.Actual) * inner.Actual * normal != static_cast<long long>(outer.Normal) * inner.Normal * actual)
    return false;
  const int start = note_ ? note_->Fields.Time : rest_->Fields.Time;
  const int fileLength = note_ ? note_->Fields.RealLength : rest_->Fields.RealLength;
  const int innerUnit = inner.Unit > 0 ? inner.Unit : written;
  // The outer tuplet: its slots of the value the file names, else of the
  // inner tuplet's written span.
  TTupletState& st = tuplets_[TupletVoiceKey()];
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
  int slotStart = 0;
  const int real = ShareOfSlots(inner.Slots, inner.Start, inner.Unit, start, written, &slotStart);
  if (real <= 0) return false;
  if (durationRead_ && std::abs(slotStart + real - (start + fileLength)) > std::max(2, fileLength / 8)) return false;
  info_->Tuplet = static_cast<uint8_t>(outer.Actual);
  info_->TupletUnit = static_cast<uint16_t>(st.Unit);
  info_->InnerTuplet = static_cast<uint8_t>(inner.Actual);
  info_->InnerTupletUnit = static_cast<uint16_t>(inner.Unit);
  if (outer.ShowBoth) info_->TupletShownNormal = static_cast<uint8_t>(outer.Normal);
  if (inner.ShowBoth) info_->InnerTupletShownNormal = static_cast<uint8_t>(inner.Normal);
  const bool chordNote = note_ && note_->IsChordMember();
  if (note_) note_->Fields.RealLength = static_cast<uint16_t>(real);
  else rest_->Fields.RealLength = static_cast<uint16_t>(real);
  if (durationRead_ && !chordNote) position_ = std::min(kMaxTicks, slotStart + real);
  return true;
}

// Whether a tuplet shows its bracket: asked for, left out, or (neither)
// as its notes' beaming suggests.
void TReader::TupletBracket(const TQSTag& tag) {
  if (!tag.IsAttribute || !(note_ || rest_) || !info_) return;
  const std::string text = Trim(tag.Text);
  uint8_t& show = tupletLevels_.Inner ? info_->InnerTupletShow : info_->TupletShow;
  show &= static_cast<uint8_t>(~(TQSMark::kTupletBracketYes | TQSMark::kTupletBracketNo));
  if (SameText(text, "yes")) show |= TQSMark::kTupletBracketYes;
  else if (SameText(text, "no")) show |= TQSMark::kTupletBracketNo;
}

// The number a tuplet shows: its actual count, the ratio of actual to
// normal ("both", with the normal count of the note's time modification
// as the file writes it), or none.
bool TReader::OnShowNumber(const TQSTag& tag, int parent) {
  if (parent != Tuplet || !tag.IsAttribute || !(note_ || rest_) || !info_) return false;
  const std::string text = Trim(tag.Text);
  if (TTupletElement* e = tupletLevels_.Current()) e->ShowBoth = SameText(text, "both");
  uint8_t& show = tupletLevels_.Inner ? info_->InnerTupletShow : info_->TupletShow;
  uint8_t& shownNormal = tupletLevels_.Inner ? info_->InnerTupletShownNormal : info_->TupletShownNormal;
  show &= static_cast<uint8_t>(~TQSMark::kTupletNumberNone);
  shownNormal = 0;
  if (SameText(text, "none")) show |= TQSMark::kTupletNumberNone;
  else if (SameText(text, "both") && tupletNormal_ > 0 && tupletNormal_ < 256)
    shownNormal = static_cast<uint8_t>(tupletNormal_);
  return false;
}

bool TReader::OnTremolo(const TQSTag& tag, int parent) {
  const std::string& text = tag.Text;
  // Strokes through the stem of one note or chord. A tremolo between two
  // notes is the score's strokes beside the first note, in the room before
  // the second; the second carries none. Each of the two keeps the value
  // the file writes (the whole tremolo's) and the duration it gives.
  if (parent != Ornaments || !note_ || ChordHasMark(kind::Tremolo)) return false;
  const std::string* type = AttributeOf(index_, mx::Type);
  const std::string form = type ? Trim(*type) : std::string();
  if (SameText(form, "stop")) return false;
  mark_ = NoteMark(kind::Tremolo, SameText(form, "start") ? 0 : TQSMark::kStyleAttached);
  mark_->Fields.Value = static_cast<uint16_t>(std::clamp(NumberOf(text, 3), 1, kMaxTremoloStrokes));
  return true;
}

bool TReader::OnBowing(const TQSTag& tag, int parent) {
  if (parent != Technical) return false;
  mark_ = NoteMark(kind::Bowing, 0);
  mark_->Fields.Kind = tag.Code == UpBow ? 0 : 1;
  return true;
}

bool TReader::OnFingering(const TQSTag& tag, int parent) {
  const std::string& text = tag.Text;
  const std::string f = Trim(text);
  if (parent == FrameNote && !frameNotes_.empty()) {
    frameNotes_.back().Finger = SameText(f, "t") ? kFrameThumb : std::clamp(NumberOf(f, 0), 0, 5);
    return false;
  }
  if (parent != Technical || f.size() != 1 || f[0] < '0' || f[0] > '5') return false;
  mark_ = NoteMark(kind::Finger, 0);
  mark_->Fields.Kind = static_cast<uint8_t>(f[0] - '0');
  return true;
}

bool TReader::OnFermata(const TQSTag&, int parent) {
  if (parent != Notations) return false;
  mark_ = NoteMark(kind::Fermata, TQSMark::kStyleAttached);
  return true;
}

bool TReader::OnTechnical(const TQSTag&, int parent) {
  return parent == Notations && note_;
}

bool TReader::OnString(const TQSTag& tag, int parent) {
  const std::string& text = tag.Text;
  // The file counts strings from the highest, the score from the lowest.
  if (parent == FrameNote && !frameNotes_.empty()) frameNotes_.back().String = NumberOf(text, 0);
  if (parent == Technical && note_) {
    const TQSStaff* staff = part_ ? part_->GetStaff(StaffOf(note_->Fields.StaffVoice)) : nullptr;
    const int lines = staff && staff->Fields.LineCount > 0 ? staff->Fields.LineCount : TQSStaff::kMaxLines;
    note_->Fields.TabString = static_cast<uint8_t>(std::clamp(lines - NumberOf(text, 1), 0, lines - 1));
    TuneStringOfNote();
  }
  return false;
}

bool TReader::OnFret(const TQSTag& tag, int parent) {
  const std::string& text = tag.Text;
  if (parent == FrameNote && !frameNotes_.empty()) frameNotes_.back().Fret = NumberOf(text, -1);
  if (parent == Technical && note_) {
    note_->Fields.TabFret = static_cast<uint8_t>(std::clamp(NumberOf(text, 0), 0, 254) + 1);
    TuneStringOfNote();
  }
  return false;
}

void TReader::TuneStringOfNote() {
  // A tablature sounds its strings' tunings and frets: a string the file
  // left without a tuning would sound the lowest key of all. Its notes
  // say what it is tuned to: their sounding pitch less their fret.
  TQSStaff* staff = part_ ? part_->GetStaff(StaffOf(note_->Fields.StaffVoice)) : nullptr;
  if (!staff || !staff->Fields.Tablature || note_->Fields.TabFret == 0 || unpitched_) return;
  const int string = note_->Fields.TabString;
  if (staff->GetTuning(string) != 0) return;
  const int written = (note_->Fields.Pitch >> 4) * 12 + kStepSemitones[(note_->Fields.Pitch & 0x0F) % 7] + info_->Alter;
  const int tuning = written + part_->TransportShift() - (note_->Fields.TabFret - 1);
  if (tuning > 0 && tuning <= 127) staff->SetTuning(string, static_cast<uint8_t>(tuning));
}

bool TReader::OnTied(const TQSTag&, int parent) {
  return parent == Notations && note_;
}

}  // namespace mxml
}  // namespace qs
