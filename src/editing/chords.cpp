#include "editing/chords.h"

#include <algorithm>

#include "base/text.h"
#include "editing/command.h"
#include "editing/entry.h"
#include "layout/sounding.h"
#include "layout/spelling.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/undo.h"

namespace qs {

int StepOfSemitone(int semitone) {
  static constexpr int kSteps[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  return kSteps[((semitone % 12) + 12) % 12];
}

bool IsBlackKey(int semitone) {
  const int s = ((semitone % 12) + 12) % 12;
  return s == 1 || s == 3 || s == 6 || s == 8 || s == 10;
}

namespace {

constexpr int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

// The strings a tone's string and fret are played on at a staff of the
// measure's part: the staff itself when it is tablature, else the part's
// first tablature staff; nullptr when the part has none.
const TQSStaff* StringsOf(const TQSMeasure& m, int staff) {
  const TQSPart* part = m.Part();
  if (!part) return nullptr;
  if (const TQSStaff* own = part->GetStaff(staff); own && own->Fields.Tablature) return own;
  for (int i = 0; i < part->StaffCount(); ++i)
    if (const TQSStaff* s = part->GetStaff(i); s && s->Fields.Tablature) return s;
  return nullptr;
}

}  // namespace

std::vector<int> InsertChordNotes(TQSScore& score, int count, const std::vector<TQSChordTone>& tones, int duration,
                                  bool spellBlackKeys) {
  score.ClearSelections();
  TQSEditCommand cmd(score, undoaction::ChordEntered);
  if (!cmd.HasView() || !score.CurrentVoice()) return {};
  count = std::min(count, static_cast<int>(tones.size()));
  TQSMeasure* m = cmd.EnsureMeasure(-1);
  if (!m) return {};
  const TQSCursorPosition c = cmd.Cursor();
  cmd.SaveMeasure(m);
  m->ClearVoiceRange(MakeStaffVoice(c.Staff, c.Voice), c.Tick, duration);
  m->FillRests(true, 0, false, -1);

  // The tones are entered as notes that lay out only at the end and write
  // into this command's record whatever they change (the whole rests of
  // earlier empty measures, the measures a long value is tied into).
  TQSWindowLink& view = *cmd.View;
  const int string = view.CursorString, fret = view.CursorFret;
  score.BeginUpdate();
  const TQSEditCommand::TJoined joined(cmd);
  auto finish = [&] {
    view.CursorString = string;
    view.CursorFret = fret;
    cmd.Recalculate();
    score.EndUpdate();
    score.RefreshWindows();
    score.FireChanged(&score);
  };
  // A tone is entered by its sound: on a staff of notes a step that the
  // key or an earlier accidental alters, and the tone does not, gets a
  // natural (the open D string is D in E major, not D sharp).
  const bool tablature = IsTablature(*m, c.Staff);
  // A tone's string and fret are the part's own strings: the note is
  // written as that string plays it, whatever instrument gave it.
  const TQSStaff* tabStaff = StringsOf(*m, c.Staff);
  auto pitchOf = [&](const TQSChordTone& t) -> int {
    if (!tabStaff || t.Fret < 1 || t.String >= tabStaff->Fields.LineCount) return t.Pitch;
    return FretWrittenKey(*tabStaff, t.String, t.Fret);
  };
  auto naturalWhereAltered = [&](int step, TQSModifiers& list) {
    if (list.empty() && !tablature && AlterationInForce(*m, step, c.Staff, c.Tick) != 0)
      list.push_back(modifier::Natural);
  };
  std::vector<int> entered;
  try {
    int prevSemitone = 0, prevOctave = 0;
    for (int i = 0; i < count; ++i) {
      const TQSChordTone& t = tones[static_cast<size_t>(i)];
      TQSModifiers list;
      if (t.Step != 0) {
        if (t.Accidental != 0) list.push_back(t.Accidental);
        naturalWhereAltered(t.Step - 1, list);
        if (InsertNote(score, t.Octave, t.Step - 1, duration, list, 0, 0, false))
          entered.push_back(12 * t.Octave + kSemitones[std::clamp(t.Step - 1, 0, 6)] + AccidentalAmount(t.Accidental));
      } else if (t.Pitch != 0) {
        const int pitch = pitchOf(t);
        int semitone = pitch % 12, octave = pitch / 12;
        if (spellBlackKeys && IsBlackKey(semitone)) {
          int d = (semitone - prevSemitone) + 7 * (octave - prevOctave);
          if (d < 0) d = 6 - d;
          if (i == 0 || d > 3) {
            list.push_back(modifier::Sharp);
          } else {
            list.push_back(modifier::Flat);
            semitone = (pitch + 1) % 12;
            octave = (pitch + 1) / 12;
          }
        }
        prevSemitone = semitone;
        prevOctave = octave;
        view.CursorString = t.String;
        view.CursorFret = t.Fret - 1;
        if (!IsBlackKey(semitone)) naturalWhereAltered(StepOfSemitone(semitone), list);
        if (InsertNote(score, octave, StepOfSemitone(semitone), duration, list, 0, 0, true)) entered.push_back(pitch);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return entered;
}

namespace {

// The first chord symbol or frame of the measure at the tick on the staff.
template <class T>
T* FindAtCursor(TQSMeasure& m, const TQSCursorPosition& c) {
  for (TQSItem* item : m.Items)
    if (auto* t = dynamic_cast<T*>(item); t && t->Fields.Time == c.Tick && StaffOf(t->Fields.StaffVoice) == c.Staff)
      return t;
  return nullptr;
}

// The measure at the cursor with its undo record open; nullptr without one.
TQSMeasure* ChordTarget(TQSScore& score, TQSEditCommand& cmd) {
  score.ClearSelections();
  if (!cmd.HasView() || !score.CurrentStaff()) return nullptr;
  TQSMeasure* m = cmd.EnsureMeasure(-1);
  if (m) cmd.SaveMeasure(m);
  return m;
}

}  // namespace

void SetChordSymbol(TQSScore& score, const std::vector<uint8_t>& pattern,
                    const std::vector<TQSChordFragment>* names, int yOffset) {
  TQSEditCommand cmd(score, undoaction::ChordEntered);
  TQSMeasure* m = ChordTarget(score, cmd);
  if (!m) return;
  const TQSCursorPosition c = cmd.Cursor();
  TQSChord* chord = FindAtCursor<TQSChord>(*m, c);
  if (!chord) {
    chord = static_cast<TQSChord*>(CreateItemByKind(kind::Chord, m));
    chord->Fields.Time = static_cast<uint16_t>(c.Tick);
    chord->Fields.OffsetY = static_cast<int16_t>(yOffset);
    chord->Fields.StaffVoice = MakeStaffVoice(c.Staff, 0);
  }
  chord->Definition = pattern;
  if (names && !names->empty()) {
    chord->Patterns.resize(names->size());
    for (size_t i = 0; i < names->size(); ++i) {
      chord->Patterns[i].Fields = (*names)[i].Fields;
      chord->Patterns[i].Text = KeptText((*names)[i].Text, true);
    }
  } else if (score.GetChordText) {
    chord->ClearPatterns();
    score.GetChordText(&score, pattern, chord->Patterns);
  }
  cmd.Finish();
}

void SetGuitarFrame(TQSScore& score, const std::vector<uint8_t>& pattern, const std::vector<uint8_t>& fretBytes,
                    const std::vector<TQSFrameString>& stringEntries, int stringCount, int fretCount,
                    int usedFretCount, int startFret, int yOffset) {
  TQSEditCommand cmd(score, undoaction::ChordEntered);
  TQSMeasure* m = ChordTarget(score, cmd);
  if (!m) return;
  const TQSCursorPosition c = cmd.Cursor();
  TQSFrame* frame = FindAtCursor<TQSFrame>(*m, c);
  if (!frame) {
    frame = static_cast<TQSFrame*>(CreateItemByKind(kind::Frame, m));
    frame->Fields.Time = static_cast<uint16_t>(c.Tick);
    frame->Fields.OffsetY = static_cast<int16_t>(yOffset);
    frame->Fields.StaffVoice = MakeStaffVoice(c.Staff, 0);
  }
  frame->Definition = pattern;
  frame->SetStringCount(static_cast<uint8_t>(std::clamp(stringCount, 0, 255)));
  frame->Fields.FretCount = static_cast<uint8_t>(std::clamp(fretCount, 0, 255));
  frame->SetUsedFretCount(static_cast<uint8_t>(std::clamp(usedFretCount, 0, 255)));
  frame->Fields.StartFret = static_cast<uint8_t>(std::clamp(startFret, 0, 255));
  for (size_t i = 0; i < frame->Strings.size(); ++i)
    frame->Strings[i] = i < stringEntries.size() ? stringEntries[i] : TQSFrameString{};
  for (size_t i = 0; i < frame->Barre.size(); ++i) frame->Barre[i] = i < fretBytes.size() ? fretBytes[i] : 0;
  cmd.Finish();
}

void RemoveChord(TQSScore& score, int duration) {
  score.ClearSelections();
  TQSEditCommand cmd(score, undoaction::ItemErased);
  TQSMeasure* m = cmd.HasView() ? score.CurrentMeasure() : nullptr;
  if (!m) return;
  const TQSCursorPosition c = cmd.Cursor();
  const int sv = MakeStaffVoice(c.Staff, c.Voice);
  // What goes is found first: the measure is recorded for undo before any
  // of it is freed, and nothing found opens no step.
  std::vector<TQSItem*> going;
  for (int i = m->ItemCount() - 1; i >= 0; --i) {
    TQSItem* item = m->GetItem(i);
    if (duration != 0) {
      auto* note = dynamic_cast<TQSNote*>(item);
      if (note && note->ItemType == kind::Note && note->IsChordMember() && note->Fields.StaffVoice == sv &&
          note->Fields.Time >= c.Tick && note->Fields.Time < c.Tick + duration)
        going.push_back(item);
    } else if ((item->ItemType == kind::Chord || item->ItemType == kind::Frame) && item->TimePosition() == c.Tick) {
      going.push_back(item);
      break;
    }
  }
  if (going.empty()) return;
  cmd.SaveMeasure(m);
  for (TQSItem* item : going) delete item;
  if (duration != 0) m->FillRests(true, 0, false, -1);
  cmd.Finish();
}

namespace {

template <class Field>
void SetBreak(TQSScore& score, int value, Field field) {
  TQSEditCommand cmd(score, undoaction::MarkInserted);
  TQSPiece* piece = cmd.HasView() ? score.CurrentPiece() : nullptr;
  if (!piece) return;
  if (cmd.Cursor().Measure >= piece->ColumnCount() && value == 0) return;
  TQSColumn* column = cmd.EnsureColumn(-1);
  if (!column) return;
  auto& stored = field(*column);
  if (stored == value) return;
  cmd.SaveColumn(column);
  cmd.LowerPageToMeasure(*piece, piece->FirstMeasureOfBreakRun(column->Index));
  stored = static_cast<std::remove_reference_t<decltype(stored)>>(value);
  cmd.Relayout();
}

}  // namespace

void SetPageBreak(TQSScore& score, int value) {
  SetBreak(score, value, [](TQSColumn& c) -> uint16_t& { return c.Fields.PageBreak; });
}

void SetStaveBreak(TQSScore& score, int value) {
  SetBreak(score, value, [](TQSColumn& c) -> uint8_t& { return c.Fields.SystemBreak; });
}

}  // namespace qs
