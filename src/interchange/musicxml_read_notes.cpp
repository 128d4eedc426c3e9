// The MusicXML reader's handlers of notes and rests (pitch, length, voice, staff,
// beams), lyrics, and the backup and forward moves.
#include "interchange/musicxml_reading.h"
#include "score/headstyles.h"

namespace qs {
namespace mxml {

using namespace mx;

bool TReader::OnNote(const TQSTag& tag, int parent) {
  if (parent != mx::Measure || !at_.Measure) return false;
  BeginNote(tag);
  return true;
}

bool TReader::OnRest(const TQSTag& tag, int parent) {
  if (parent != Note || !notes_.Note) return false;
  BeginRestFromNote();
  // The note's children are now read as the rest's.
  ctx_[static_cast<size_t>(tag.Depth - 1)] = Rest;
  return false;
}

// Cue notes are drawn small; slash heads show the rhythm alone.
bool TReader::OnCue(const TQSTag&, int parent) {
  if (parent == Note && notes_.Note) notes_.Note->SetSmall(true);
  return false;
}

// The heads the score can draw: the slash, and on a percussion note as
// entries of the drum instrument table the cross, the diamond, the open
// diamond and a normal head filled otherwise than its value fills it (a
// head that does not say is filled as its value). They only draw: the key
// a note plays stays its instrument's (the harmonic head would sound an
// octave up). Other kinds stay normal.
bool TReader::OnNotehead(const TQSTag& tag, int parent) {
  if (parent != Note || !notes_.Note || tag.IsAttribute) return false;
  uint8_t& style = notes_.Note->Fields.HeadStyle;
  if (SameText(Trim(Text(tag)), "slash")) {
    style = headstyle::Slash;
    return false;
  }
  if (!notes_.Unpitched) return false;
  const bool byValue = FilledByValue(notes_.Note->Fields.Length ? notes_.Note->Fields.Length : kTicksQuarter);
  const std::optional<std::string_view> filled = AttributeOf(index_, mx::Filled);
  const bool isFilled = filled ? SameText(Trim(*filled), "yes") : byValue;
  const TMusicXmlNotehead* head = MusicXmlNoteheadOf(Text(tag), isFilled);
  if (!head || (SameText(head->Name, "normal") && isFilled == byValue)) return false;
  const int drum = score_.AddDrumInstrument(head->DrumName, 0, 0, head->Glyph, 0, score_.MusicFontName, 100, 0);
  if (drum >= 0 && drum + headstyle::FirstDrum < headstyle::NormalToo)
    style = static_cast<uint8_t>(drum + headstyle::FirstDrum);
  return false;
}

// An accidental the file shows at a note: shown here too, though the
// alteration is in force already (a courtesy sign), in the parentheses or
// brackets the file puts it in.
bool TReader::OnWrittenAccidental(const TQSTag& tag, int parent) {
  if (parent != Note || !notes_.Note || tag.IsAttribute || !notes_.Info) return false;
  notes_.Info->AccidentalShown = true;
  auto yes = [&](int code) {
    const std::optional<std::string_view> value = AttributeOf(index_, code);
    return value && SameText(Trim(*value), "yes");
  };
  notes_.Info->AccidentalEnclosure = yes(mx::Parentheses) ? 1 : yes(mx::Bracket) ? 2 : 0;
  return false;
}

bool TReader::OnGrace(const TQSTag&, int parent) {
  if (parent == Note && notes_.Note) {
    notes_.Info->Grace = true;
    const std::optional<std::string_view> slash = AttributeOf(index_, mx::Slash);
    notes_.Info->GraceSlash = slash && SameText(Trim(*slash), "yes");
  }
  return false;
}

bool TReader::OnChord(const TQSTag&, int parent) {
  if (parent == Note && notes_.Note) {
    notes_.Note->SetChordMember(true);
    // A chord note sounds with the note that began the chord.
    if (!notes_.Info->Grace) notes_.Note->Fields.Time = static_cast<uint16_t>(at_.LastStart);
  }
  return false;
}

bool TReader::OnPitch(const TQSTag&, int parent) {
  return parent == Note && notes_.Note;
}

// A percussion note is written where the file displays it.
bool TReader::OnUnpitched(const TQSTag&, int parent) {
  if (parent != Note || !notes_.Note) return false;
  notes_.Unpitched = true;
  // Without a place of its own a percussion note stands on the middle
  // line.
  notes_.Note->Fields.Pitch = kMiddleLinePitch;
  return true;
}

bool TReader::OnInstrument(const TQSTag& tag, int parent) {
  return parent == Note && notes_.Note && !tag.IsAttribute;
}

bool TReader::OnStep(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if ((parent == Pitch || parent == Unpitched) && notes_.Note)
    notes_.Note->Fields.Pitch = static_cast<uint8_t>((notes_.Note->Fields.Pitch & 0xF0) | StepIndex(text));
  return false;
}

bool TReader::OnAlter(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Pitch && notes_.Note) {
    // Beyond a double sign the note takes stacked signs.
    notes_.Info->Alter = std::clamp(NumberOf(text, 0), -kMaxAlteration, kMaxAlteration);
    notes_.Info->HasAlter = true;
  }
  return false;
}

bool TReader::OnOctave(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if ((parent == Pitch || parent == Unpitched) && notes_.Note) {
    // Octaves -1 to 9: the range of written music, the lowest a note of
    // ours below the format's first C stands in. Under octave shifts the
    // note is written where they take it from the octave given.
    notes_.Octave = NumberOf(text, 5);
    int o = std::clamp(*notes_.Octave, -1, 9) + 1;
    notes_.Note->Fields.Pitch = static_cast<uint8_t>((o << 4) | (notes_.Note->Fields.Pitch & 0x0F));
  }
  return false;
}

bool TReader::OnDuration(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Note && notes_.Note) NoteDuration(tag);
  else if (parent == Rest && notes_.Rest) RestDuration(tag);
  else if (parent == Backup) MoveInFile(-FileDivisions(text));
  else if (parent == Forward && at_.Measure) {
    const int from = at_.Position;
    MoveInFile(FileDivisions(text));
    const int len = at_.Position - from;
    at_.Position = from;
    CheckItemRoom(at_.Measure);
    notes_.Rest = Make<TQSPause>(kind::Pause, at_.Measure);
    notes_.Rest->Fields.Time = static_cast<uint16_t>(at_.Position);
    notes_.Rest->Fields.Length = notes_.Rest->Fields.RealLength = static_cast<uint16_t>(len);
    notes_.Rest->Fields.Flags |= TQSPause::kHidden;
    notes_.Info = &Info(notes_.Rest);
    notes_.ForwardRest = true;
    notes_.VoiceRead = false;
    notes_.Depth = tag.Depth - 1;
    Advance(len);
  }
  return false;
}

// The type attribute tells what its element is or does; the type element
// is a note's or rest's written value.
bool TReader::OnType(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (tag.IsAttribute) {
    switch (parent) {
      case Creator:
        CreatorType(text);
        break;
      case mx::Tie:
      case Tied:
        if (notes_.Note) StartTie(tag);
        break;
      case Slur:
        spanners_.SlurTypeRead = true;
        spanners_.SlurStarts = SameText(text, "start");
        HandleSlur();
        break;
      case PartGroup:
        partList_.GroupType = Trim(text);
        break;
      case Ending:
        barlines_.EndingType = Trim(text);
        break;
      case OctaveShift:
        directions_.ShiftType = Trim(text);
        break;
      case StrongAccent:
        if (notes_.Mark && notes_.Mark->ItemType == kind::Accent && SameText(Trim(text), "down"))
          notes_.Mark->Fields.Kind = 1;
        break;
      case Fermata:
        // An upright fermata stands above the note, an inverted one below.
        if (notes_.Mark && notes_.Mark->ItemType == kind::Fermata)
          notes_.Mark->Fields.Kind = SameText(text, "inverted") ? TQSMark::kFermataBelow : TQSMark::kFermataAbove;
        break;
      case Wedge:
        WedgeType(text);
        break;
      default:
        break;
    }
  } else if (parent == Note && notes_.Note) {
    NoteType(tag);
  } else if (parent == Rest && notes_.Rest) {
    int ticks = TypeToTicks(text);
    if (ticks) notes_.Rest->Fields.Length = static_cast<uint16_t>(ticks);
  }
  return false;
}

bool TReader::OnDot(const TQSTag& tag, int parent) {
  if (parent == Note && notes_.Note) AddDot(notes_.Note, tag.Code == DoubleDot ? 2 : 1);
  else if (parent == Rest && notes_.Rest) AddDot(notes_.Rest, tag.Code == DoubleDot ? 2 : 1);
  return false;
}

bool TReader::OnVoice(const TQSTag& tag, int parent) {
  if ((parent == Note && notes_.Note) || (parent == Rest && notes_.Rest) || (parent == Forward && notes_.Rest))
    FileVoice(tag);
  return false;
}

bool TReader::OnStaff(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Note && notes_.Note) NoteStaff(notes_.Note->Fields.StaffVoice, tag);
  else if ((parent == Rest || parent == Forward) && notes_.Rest) NoteStaff(notes_.Rest->Fields.StaffVoice, tag);
  else if (parent == Direction) {
    directions_.Staff = std::clamp(NumberOf(text, 1), 1, at_.Part ? at_.Part->StaffCount() : 1) - 1;
  }
  if (parent == Direction && NumberOf(text, 1) == 2) {
    if (notes_.Mark) {
      data_.DirectionStaff[notes_.Mark] = 1;
      notes_.Mark->OwnStaff = 1;
    }
    int d = Px(lineSpace_ * 4 + interval_) * 8;
    // A hairpin begun here belongs to the second staff as well.
    if (spanners_.WedgeInDirection && spanners_.Wedge && !notes_.Mark) {
      data_.DirectionStaff[spanners_.Wedge] = 1;
      spanners_.Wedge->OwnStaff = 1;
      spanners_.Wedge->Fields.OffsetY = static_cast<int16_t>(ClampInt16(spanners_.Wedge->Fields.OffsetY + d));
    }
    if (notes_.Mark) notes_.Mark->Fields.OffsetY = static_cast<int16_t>(ClampInt16(notes_.Mark->Fields.OffsetY + d));
    else if (lyrics_.Lyric) {
      lyrics_.Lyric->Fields.OffsetY = static_cast<int16_t>(ClampInt16(lyrics_.Lyric->Fields.OffsetY + d));
      data_.DirectionStaff[lyrics_.Lyric] = 1;
    }
  }
  return false;
}

bool TReader::OnStem(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  // A stem the file leaves out ("none") is drawn as the score draws it.
  if (parent == Note && notes_.Note && !SameText(Trimmed(text), "none")) {
    notes_.Note->SetStemDown(!SameText(text, "up"));
    notes_.Info->StemRead = true;
  }
  return false;
}

bool TReader::OnPrintObject(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (!SameText(Trim(text), "no")) return false;
  if (parent == Note && notes_.Info) notes_.Info->Hidden = true;
  else if ((parent == PartName || parent == PartNameDisplay) && at_.Part)
    partList_.Names[at_.Part].first.clear(), partList_.NameHidden = true;
  else if ((parent == PartAbbreviation || parent == PartAbbreviationDisplay) && at_.Part)
    partList_.Names[at_.Part].second.clear(), partList_.AbbreviationHidden = true;
  return false;
}

bool TReader::OnBeam(const TQSTag& tag, int parent) {
  if (parent == Note && notes_.Note) SetBeam(tag);
  return false;
}

bool TReader::OnLyric(const TQSTag& tag, int parent) {
  if (parent != Note || !notes_.Note || !at_.Measure) return false;
  CheckItemRoom(at_.Measure);
  lyrics_.Lyric = Make<TQSLyric>(kind::Lyric, at_.Measure);
  lyrics_.Lyric->Fields.Time = static_cast<uint16_t>(at_.LastStart);
  TakeVoiceOf(lyrics_.Lyric, lyrics_.Lyric->Fields.StaffVoice);
  SetVerse(1);
  lyrics_.Depth = tag.Depth;
  lyrics_.Elision = false;
  return true;
}

bool TReader::OnSyllabic(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Lyric || !lyrics_.Lyric) return false;
  // Only the first of syllables sung on one note joins the one before, and
  // only when that one left its word open: a first syllable that the file
  // calls a middle or an end gets no hyphen before it.
  bool& open = lyrics_.OpenWords[{at_.Part, lyrics_.Lyric->Fields.StaffVoice, lyrics_.Lyric->Fields.Verse}];
  if (open && lyrics_.Lyric->Lines.empty() && (SameText(text, "middle") || SameText(text, "end")))
    lyrics_.Lyric->Fields.Flags |= TQSLyric::kHyphen;
  open = SameText(text, "begin") || SameText(text, "middle");
  return false;
}

bool TReader::OnText(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Lyric || !lyrics_.Lyric) return false;
  if (lyrics_.Elision && !lyrics_.Lyric->Lines.empty()) lyrics_.Lyric->Lines.back().append(lyrics_.ElisionText).append(text);
  else lyrics_.Lyric->Lines.emplace_back(text);
  lyrics_.Elision = false;
  return false;
}

bool TReader::OnElision(const TQSTag& tag, int parent) {
  // Syllables sung on one note stand on one line, joined by the file's
  // sign (a space too), or by an undertie where the file gives none.
  if (parent == Lyric && lyrics_.Lyric) {
    lyrics_.Elision = true;
    lyrics_.ElisionText = Text(tag).empty() ? std::string("\u203F") : Text(tag);
  }
  return false;
}

bool TReader::OnTimeModification(const TQSTag&, int parent) {
  return (parent == Note && notes_.Note) || (parent == Rest && notes_.Rest);
}

bool TReader::OnNormalType(const TQSTag& tag, int parent) {
  if (parent == TimeModification && (notes_.Note || notes_.Rest))
    notes_.TupletNormalType = std::max(0, TypeToTicks(Trim(Text(tag))));
  return false;
}

bool TReader::OnActualNotes(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == TimeModification && (notes_.Note || notes_.Rest)) notes_.TupletActual = NumberOf(text, 3);
  return false;
}

bool TReader::OnNormalNotes(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == TimeModification && (notes_.Note || notes_.Rest)) notes_.TupletNormal = NumberOf(text, 0);
  return false;
}

bool TReader::OnTie(const TQSTag&, int parent) {
  return parent == Note && notes_.Note;
}

bool TReader::OnBackup(const TQSTag&, int parent) {
  return parent == mx::Measure && at_.Measure;
}

bool TReader::OnForward(const TQSTag&, int parent) {
  return parent == mx::Measure && at_.Measure;

}

}  // namespace mxml
}  // namespace qs
