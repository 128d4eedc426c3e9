// The MusicXML reader's handlers of directions: words, dynamics, hairpins, pedal,
// tempo, octave shifts, rehearsal and jump signs.
#include "interchange/musicxml_reading.h"

#include <cmath>

#include "editing/selection.h"
#include "score/codasign.h"

namespace qs {
namespace mxml {

using namespace mx;

// A hairpin begins (crescendo, diminuendo) or ends at the position.
void TReader::WedgeType(std::string_view text) {
  if (!at_.Measure) return;
  if (SameText(text, "crescendo") || SameText(text, "diminuendo")) {
    spanners_.Wedge = MeasureMark(kind::Dynamics, at_.Position);
    spanners_.Wedge->Fields.Kind = SameText(text, "crescendo") ? dynamic::kCrescendo : dynamic::kDiminuendo;
    spanners_.Wedge->Fields.OffsetY = static_cast<int16_t>(directions_.Above ? kSignAboveOffset : BelowOffset());
    spanners_.WedgeMeasure = at_.Measure->Index;
    spanners_.WedgeInDirection = true;
  } else if (SameText(text, "stop") && spanners_.Wedge) {
    EndWedge(at_.Position);
    spanners_.WedgeStopInDirection = true;
  }
}

bool TReader::OnDirection(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (tag.IsAttribute && parent == Arpeggiate && notes_.Mark && notes_.Mark->ItemType == kind::Arpeggio) {
    if (SameText(text, "up")) notes_.Mark->Fields.Style = TQSMark::kArpeggioUp;
    else if (SameText(text, "down")) notes_.Mark->Fields.Style = TQSMark::kArpeggioDown;
  }
  if (tag.IsAttribute || parent != mx::Measure || !at_.Measure) return false;
  directions_.Above = false;
  notes_.Mark = nullptr;
  lyrics_.Lyric = nullptr;
  spanners_.WedgeInDirection = spanners_.WedgeStopInDirection = false;
  directions_.Depth = tag.Depth;
  directions_.Position = at_.Position;
  directions_.FilePlace = at_.FilePosition;
  directions_.MeasureItems = static_cast<size_t>(at_.Measure->ItemCount());
  const TQSColumn* column = piece_.GetColumn(at_.Measure->Index);
  directions_.ColumnItems = column ? static_cast<size_t>(column->ItemCount()) : 0;
  directions_.LaterPlace.reset();
  directions_.Staff = 0;
  directions_.Words = nullptr;
  directions_.Term = nullptr;
  directions_.Jump = TDirectionState::jNone;
  directions_.JumpWords.clear();
  directions_.CodaSign = false;
  directions_.Items.clear();
  directions_.Index = index_;
  directions_.BracketsRead.clear();
  directions_.PedalRelease = directions_.PedalPress = nullptr;
  return true;
}

bool TReader::OnDirectionType(const TQSTag&, int parent) {
  return parent == Direction;
}

bool TReader::OnMetronome(const TQSTag&, int parent) {
  return parent == DirectionType;
}

bool TReader::OnBeatUnit(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  // The first unit of a metronome mark; a second one would change it.
  if (parent == Metronome && directions_.BeatUnit.empty()) directions_.BeatUnit = Trim(text);
  return false;
}

bool TReader::OnBeatUnitDot(const TQSTag&, int parent) {
  if (parent == Metronome && directions_.PerMinute == 0) ++directions_.BeatDots;
  return false;
}

bool TReader::OnPerMinute(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Metronome) directions_.PerMinute = LeadingDecimal(text);
  return false;
}

bool TReader::OnTempo(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (!tag.IsAttribute || parent != Sound || !at_.Measure) return false;
  if (double q; TryStrToFloat(Trim(text), q) && std::isfinite(q) && q > 0) {
    if (directions_.Depth >= 0) directions_.SoundQuarters = q;
    else SoundTempo(q, at_.Position);
  }
  return false;
}

bool TReader::OnOctaveShift(const TQSTag&, int parent) {
  if (parent != DirectionType || !at_.Measure) return false;
  directions_.ShiftRead = true;
  directions_.ShiftType.clear();
  const std::optional<std::string_view> number = AttributeOf(index_, mx::Number);
  directions_.ShiftNumber = number ? NumberOf(*number, 1) : 1;
  return true;
}

// A line bracket's start or end; made when the direction's staff is known.
bool TReader::OnBracket(const TQSTag& tag, int parent) {
  if (parent == Tuplet) {
    TupletBracket(tag);
    return false;
  }
  if (parent != DirectionType || !at_.Measure) return false;
  TBracketRead b;
  if (const std::optional<std::string_view> type = AttributeOf(index_, mx::Type)) b.Type = Trim(*type);
  if (const std::optional<std::string_view> number = AttributeOf(index_, mx::Number)) b.Number = NumberOf(*number, 1);
  if (const std::optional<std::string_view> end = AttributeOf(index_, mx::LineEnd)) b.LineEnd = Trim(*end);
  directions_.BracketsRead.push_back(b);
  return false;
}

// A direction or chord symbol placed before or after where it stands in
// the music: its words, signs, dynamics, hairpin ends, pedal, tempo, jump
// signs and octave shift, or its chord, are where the offset puts them,
// within the measure. The offset names a place in the file's divisions:
// they stand on the tick of that place as the notes take it (a tuplet
// member's slot), not on the divisions converted on their own. A place
// past the notes read so far is known once the measure is read.
bool TReader::OnOffset(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || (parent != Direction && parent != Harmony) || !at_.Measure || at_.Divisions <= 0) return false;
  double divisions = 0;
  if (!TryStrToFloat(Trim(Text(tag)), divisions) || !std::isfinite(divisions)) return false;
  divisions = std::clamp<double>(divisions, -kMaxTicks, kMaxTicks);
  const double place = static_cast<double>(parent == Direction ? directions_.FilePlace : at_.FilePosition) + divisions;
  const std::optional<int> known = KnownTick(place);
  const int from = parent == Direction ? directions_.Position : at_.Position;
  const int at = std::clamp(known ? *known : Round(from + divisions * 128 / at_.Divisions), 0, at_.MeasureLength - 1);
  if (parent == Harmony) {
    TLaterPlace later{place, at, {}, nullptr};
    if (harmony_.ChordInHarmony && harmony_.Chord) harmony_.Chord->Fields.Time = static_cast<uint16_t>(at);
    if (harmony_.ChordInHarmony && harmony_.Frame) harmony_.Frame->Fields.Time = static_cast<uint16_t>(at);
    if (!known && harmony_.ChordInHarmony) {
      if (harmony_.Chord) later.Items.push_back(harmony_.Chord);
      if (harmony_.Frame) later.Items.push_back(harmony_.Frame);
      laterPlaces_.push_back(std::move(later));
    }
    return false;
  }
  directions_.Position = at;
  if (!known) directions_.LaterPlace = place;
  else directions_.LaterPlace.reset();
  for (TQSItem* item : DirectionItems()) SetItemTime(*item, at);
  if (spanners_.Wedge && spanners_.WedgeStopInDirection) EndWedge(at);
  return false;
}

std::vector<TQSItem*> TReader::DirectionItems() const {
  std::vector<TQSItem*> items;
  if (!at_.Measure) return items;
  for (int i = static_cast<int>(directions_.MeasureItems); i < at_.Measure->ItemCount(); ++i)
    items.push_back(at_.Measure->GetItem(i));
  if (const TQSColumn* column = piece_.GetColumn(at_.Measure->Index))
    for (int i = static_cast<int>(directions_.ColumnItems); i < column->ItemCount(); ++i)
      items.push_back(column->GetItem(i));
  return items;
}

// The directions and chord symbols whose offsets named places past the
// notes read then go to the ticks of those places, now that the measure's
// notes are read. A hairpin keeps where it ends when its start moves, and
// one ended there ends at the place.
void TReader::PlaceLater() {
  for (TLaterPlace& later : laterPlaces_) {
    const int tick = std::min(TickOfPlace(later.Place), std::max(0, at_.MeasureLength - 1));
    const int delta = tick - later.Tick;
    if (delta == 0) continue;
    for (TQSItem* item : later.Items) {
      if (item->TimePosition() != later.Tick) continue;
      SetItemTime(*item, tick);
      auto* mark = dynamic_cast<TQSMark*>(item);
      if (mark && mark->ItemType == kind::Dynamics && dynamic::IsHairpinKind(mark->Fields.Kind) && mark->Fields.Value > 0)
        mark->Fields.Value = static_cast<uint16_t>(std::max(0, mark->Fields.Value - delta));
    }
    if (TQSMark* wedge = later.EndedWedge; wedge && wedge->Fields.Value > 0)
      wedge->Fields.Value = static_cast<uint16_t>(std::clamp(wedge->Fields.Value + delta, 0, kMaxTicks));
  }
  laterPlaces_.clear();
}

bool TReader::OnRehearsal(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != DirectionType || !at_.Measure) return false;
  // Framed by a box unless the file says otherwise.
  int frame = TQSMark::kFrameBox;
  if (const std::optional<std::string_view> enclosure = AttributeOf(index_, mx::Enclosure)) {
    const std::string e = Trim(*enclosure);
    if (SameText(e, "none")) frame = TQSMark::kFrameNone;
    else if (SameText(e, "oval") || SameText(e, "circle") || SameText(e, "ellipse")) frame = TQSMark::kFrameEllipse;
  }
  RehearsalMark(Trim(text), frame);
  return false;
}

bool TReader::OnJumpSign(const TQSTag& tag, int parent) {
  // A sign of the score's play order: one per measure serves every part.
  // A coda sign waits for the end of its direction, whose words or sound
  // may make it the place the music leaves from.
  if (parent != DirectionType || !at_.Measure) return false;
  if (tag.Code == Segno) JumpSignAt(at_.Measure->Index, kind::Segno, at_.Position);
  else directions_.CodaSign = true;
  return false;
}

bool TReader::OnDynamics(const TQSTag& tag, int parent) {
  if (parent == Notations && notes_.Note && at_.Measure) {
    // Dynamics of a note (as some programs write an sfz): a mark at the
    // note, below its staff unless placed above.
    const std::optional<std::string_view> placement = AttributeOf(index_, mx::Placement);
    const bool above = placement && SameText(Trim(*placement), "above");
    directions_.Above = above;
    notes_.Mark = directions_.Dynamics = MeasureMark(kind::Dynamics, notes_.Note->Fields.Time);
    notes_.Mark->Fields.OffsetY = static_cast<int16_t>(above ? kSignAboveOffset : BelowOffset());
    if (StaffOf(notes_.Note->Fields.StaffVoice) == 1) {
      data_.DirectionStaff[notes_.Mark] = 1;
      notes_.Mark->OwnStaff = 1;
      notes_.Mark->Fields.OffsetY =
          static_cast<int16_t>(ClampInt16(notes_.Mark->Fields.OffsetY + Px(lineSpace_ * 4 + interval_) * 8));
    }
    directions_.DynamicsDepth = tag.Depth;
    directions_.StartDynamics();
    return true;
  }
  if (parent != DirectionType) return false;
  notes_.Mark = directions_.Dynamics = MeasureMark(kind::Dynamics, at_.Position);
  notes_.Mark->Fields.OffsetY = static_cast<int16_t>(directions_.Above ? kSignAboveOffset : BelowOffset());
  directions_.Items.push_back(directions_.Dynamics);
  directions_.DynamicsDepth = tag.Depth;
  directions_.StartDynamics();
  return true;
}

bool TReader::OnDynamicsLetters(const TQSTag& tag, int parent) {
  if (parent == Dynamics && directions_.Dynamics) directions_.DynamicsPart(ElementName(tag.Code), tag.Code);
  return false;
}

bool TReader::OnOtherDynamics(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Dynamics && directions_.Dynamics) directions_.DynamicsPart(text, 0);
  return false;
}

bool TReader::OnWedge(const TQSTag&, int parent) {
  return parent == DirectionType && at_.Measure;
}

namespace {

// The jump that words name as other programs write them ("D.S. al Coda",
// "D.C. al Fine", "To Coda", "Fine").
TDirectionState::TJump JumpOfWords(std::string_view words) {
  // Kept as a string: the view must not outlive the trimmed copy.
  const std::string text = Trim(words);
  auto starts = [&text](std::string_view head) {
    return text.size() >= head.size() && SameText(std::string_view(text).substr(0, head.size()), head);
  };
  if (starts("D.S.") || starts("D. S.") || starts("Dal Segno")) return TDirectionState::jDalSegno;
  if (starts("D.C.") || starts("D. C.") || starts("Da Capo")) return TDirectionState::jDaCapo;
  if (starts("To Coda")) return TDirectionState::jToCoda;
  if (SameText(text, kFineWords)) return TDirectionState::jFine;
  return TDirectionState::jNone;
}

}  // namespace

bool TReader::OnWords(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != DirectionType) return false;
  // The words of a jump are the score's jump mark, which prints them as
  // written.
  if (const auto jump = JumpOfWords(text); jump != TDirectionState::jNone && at_.Measure) {
    directions_.Jump = jump;
    directions_.JumpWords = Trim(text);
    lyrics_.Lyric = nullptr;
    return true;
  }
  CheckItemRoom(at_.Measure);
  lyrics_.Lyric = Make<TQSLyric>(kind::Term, at_.Measure);
  lyrics_.Lyric->Fields.Time = static_cast<uint16_t>(at_.Position);
  // A text of several lines ("Allegro", a line break written as a
  // character reference, "moderato").
  lyrics_.Lyric->Lines = TextLines(text);
  lyrics_.Lyric->Fields.OffsetY = static_cast<int16_t>(directions_.Above ? kWordsAboveOffset : BelowOffset());
  notes_.Mark = nullptr;
  if (directions_.Above) directions_.Words = lyrics_.Lyric;
  if (!directions_.Term) directions_.Term = lyrics_.Lyric;
  directions_.Items.push_back(lyrics_.Lyric);
  AfterWordsBefore(*lyrics_.Lyric);
  return true;
}

// Words the file places farther from their staff than its system reaches
// (a poem set at the page's foot from the first measure) stand apart from
// the music, as far below or above their staff as the file puts them: the
// layout neither makes room for them nor moves them, and keeps them on the
// page.
void TReader::WordsDefaultY(std::string_view text) {
  const double y = TenthsOf(text);  // up from the staff's top line
  if (!at_.Part || !(lineSpace_ > 0)) return;
  // The system in the file's tenths: its staves forty high, as far apart
  // as the score sets them.
  const double distance = interval_ / lineSpace_ * 10;
  int before = 0, from = 0;
  for (const TQSPart* part : piece_.PartList()) (part->Index < at_.Part->Index ? before : from) += part->StaffCount();
  const double above = before * (40 + distance), below = from * 40 + (from - 1) * distance;
  constexpr double kNear = 200;  // what stands within this of the system belongs to it
  if (y >= -(below + kNear) && y <= above + kNear) return;
  TQSLyric& words = *lyrics_.Lyric;
  words.Fields.Flags |= TQSLyric::kStandsApart;
  words.Fields.OffsetY = static_cast<int16_t>(ClampInt16(std::llround(-y * kUnitsPerTenthNum / kUnitsPerTenthDen)));
}

bool TReader::OnFontStyle(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Words && lyrics_.Lyric && SameText(text, "italic")) lyrics_.Lyric->Fields.FontStyle |= fsItalic;
  if (parent == CreditWords && !header_.CreditWords.empty() && SameText(text, "italic"))
    header_.CreditWords.back().Style |= fsItalic;
  return false;
}

bool TReader::OnFontWeight(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Words && lyrics_.Lyric && SameText(text, "bold")) lyrics_.Lyric->Fields.FontStyle |= fsBold;
  if (parent == CreditWords && !header_.CreditWords.empty() && SameText(text, "bold"))
    header_.CreditWords.back().Style |= fsBold;
  return false;
}

// The damper pedal as the file works it: pressed at a start, and at a
// resume (a line that goes on without its downstroke); let go at a stop,
// and at a discontinue (a line that ends without its lift); let go and
// pressed again at once at a change. A line continued past a system break
// leaves the pedal as it is, and so does a sostenuto pedal, which the
// score does not play, with the stop that ends it.
bool TReader::OnPedal(const TQSTag&, int parent) {
  if (parent != DirectionType || !at_.Measure) return false;
  const std::optional<std::string_view> typeRead = AttributeOf(index_, mx::Type);
  const std::string_view type = typeRead ? *typeRead : std::string_view();
  const std::optional<std::string_view> number = AttributeOf(index_, mx::Number);
  std::vector<bool>& open = spanners_.Pedals[number ? NumberOf(*number, 1) : 1];
  const bool press = SameText(type, "start") || SameText(type, "resume");
  const bool change = SameText(type, "change");
  if (SameText(type, "continue")) return false;
  if (press || SameText(type, "sostenuto")) open.push_back(!press);
  if (SameText(type, "sostenuto")) return false;
  if (!press && !change) {
    const bool sostenuto = !open.empty() && open.back();
    if (!open.empty()) open.pop_back();
    if (sostenuto) return false;
  }
  const int at = std::max(0, std::min(at_.Position, at_.MeasureLength - 1));
  const auto offsetY = static_cast<int16_t>(directions_.Above ? kSignAboveOffset : BelowOffset());
  if (change) {
    // The release stands first: the pedal lets go, then presses again.
    directions_.PedalRelease = MeasureMark(kind::Pedal, at);
    directions_.PedalRelease->Fields.OffsetY = offsetY;
    directions_.Items.push_back(directions_.PedalRelease);
  }
  notes_.Mark = MeasureMark(kind::Pedal, at);
  notes_.Mark->Fields.Kind = press || change ? 1 : 0;
  notes_.Mark->Fields.OffsetY = offsetY;
  directions_.Items.push_back(notes_.Mark);
  if (change) directions_.PedalPress = notes_.Mark;
  return true;
}

bool TReader::OnRelativeY(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Wedge && spanners_.Wedge) Offset(spanners_.Wedge->Fields.OffsetY, text, true);
  else if ((parent == Dynamics || parent == Pedal) && notes_.Mark) Offset(notes_.Mark->Fields.OffsetY, text, true);
  else if (parent == Words && lyrics_.Lyric) Offset(lyrics_.Lyric->Fields.OffsetY, text, true);
  return false;
}

bool TReader::OnRelativeX(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Wedge && spanners_.Wedge) Offset(spanners_.Wedge->Fields.OffsetX, text, false);
  else if (parent == Dynamics && notes_.Mark) Offset(notes_.Mark->Fields.OffsetX, text, false);
  else if (parent == Words && lyrics_.Lyric) Offset(lyrics_.Lyric->Fields.OffsetX, text, false);
  return false;
}

bool TReader::OnSound(const TQSTag&, int parent) {
  return parent == mx::Measure || parent == Direction;
}

bool TReader::OnDirective(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != mx::Measure || !at_.Measure) return false;
  CheckItemRoom(at_.Measure);
  lyrics_.Lyric = Make<TQSLyric>(kind::Lyric, at_.Measure);
  lyrics_.Lyric->Lines.emplace_back(text);
  notes_.Mark = nullptr;
  return false;

}

bool TReader::OnOther(const TQSTag& tag, int parent) {
  // A sign of dynamics no kind stands for is written out as its letters.
  if (parent == Dynamics && directions_.Dynamics && !tag.IsAttribute)
    directions_.DynamicsPart(Name(tag), 0);
  // The jump a sound makes, of a direction or standing in the measure by
  // itself (then where it stands).
  if (parent == Sound && tag.IsAttribute && at_.Measure) {
    const std::string_view name = Name(tag);
    const auto before = directions_.Jump;
    if (SameText(name, "dalsegno")) directions_.Jump = TDirectionState::jDalSegno;
    else if (SameText(name, "dacapo") && SameText(Trim(Text(tag)), "yes")) directions_.Jump = TDirectionState::jDaCapo;
    else if (SameText(name, "tocoda")) directions_.Jump = TDirectionState::jToCoda;
    else if (SameText(name, "fine")) directions_.Jump = TDirectionState::jFine;
    if (directions_.Depth < 0 && directions_.Jump != before) {
      directions_.Position = at_.Position;
      JumpMark();
      directions_.Jump = TDirectionState::jNone;
      directions_.JumpWords.clear();
    }
  }
  return false;
}

// A direction's jump as the score's mark, one per measure for every part:
// a D.S. or D.C. at the measure's end; a "To Coda" or "Fine" as the coda
// sign from which the music is left out the second time, at the measure's
// end when it stands after the measure's start (the measure sounds on the
// way back, and the sign stays with it, on its system). The mark prints
// the words the file gives it as written ("Da Capo ma senza replicarlo",
// "To Coda" and the sign where the file shows one beside them); a "Fine"
// the mark says itself.
void TReader::JumpMark() {
  if (!at_.Measure) return;
  const bool leaves = directions_.Jump == TDirectionState::jToCoda || directions_.Jump == TDirectionState::jFine;
  // A coda sign with a "To Coda" or Fine is that mark's sign; one without
  // is the coda the music goes to, a sign where it stands even where no
  // "To Coda" pairs with it.
  if (directions_.CodaSign && !leaves)
    if (TQSMark* sign = JumpSignAt(at_.Measure->Index, kind::Coda, directions_.Position))
      sign->Fields.Style |= kCodaShownAsSign;
  const bool signBeside = directions_.CodaSign;
  directions_.CodaSign = false;
  if (directions_.Jump == TDirectionState::jNone) return;
  const int end = std::max(at_.MeasureLength, directions_.Position);
  TQSMark* mark = nullptr;
  if (leaves) mark = JumpSignAt(at_.Measure->Index, kind::Coda, directions_.Position > 0 ? end : 0);
  else
    mark = JumpSignAt(at_.Measure->Index, directions_.Jump == TDirectionState::jDaCapo ? kind::DaCapo : kind::DalSegno,
                      end);
  if (!mark || directions_.Jump == TDirectionState::jFine) return;
  mark->Words = directions_.JumpWords;
  if (leaves && signBeside && !mark->Words.empty()) mark->Fields.Style |= kCodaShownAsSign;
}

// A jump mark of the kind in the measure's column, unless one is there
// (then null). A coda sign opening the measure (the coda) and one at its
// end (where the music leaves) are two; each part's at the end is one, at
// the end of the longest part's measure.
TQSMark* TReader::JumpSignAt(int measure, TQSItemType k, int time) {
  TQSColumn* column = EnsureColumn(measure);
  for (TQSItem* item : column->Items) {
    if (item->ItemType != k) continue;
    auto* mark = static_cast<TQSMark*>(item);
    if (k != kind::Coda || (mark->Fields.Time == 0) == (time == 0)) {
      if (k == kind::Coda && time > 0) mark->Fields.Time = static_cast<uint16_t>(std::max<int>(mark->Fields.Time, time));
      return nullptr;
    }
  }
  auto* mark = Make<TQSMark>(k, column);
  mark->Fields.Time = static_cast<uint16_t>(time);
  mark->Fields.OffsetY = kJumpSignAboveOffset;
  return mark;
}

}  // namespace mxml
}  // namespace qs
