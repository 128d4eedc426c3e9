/*
 * Decides which main-window commands are enabled. DocumentStateOf fills a TDocumentState from the
 * active editor, its score and its view. ReadCursorStructure adds the counts that depend on where
 * the score's active window has its cursor. StateAllows then tests one command's TCommandState
 * rule against those flags, and CommandEnabled further requires that the command has an Execute
 * handler. Any flag not set stays false, so a missing document, view or cursor target disables the
 * rules that need it.
 */
#include "app/actionstates.h"

#include "app/fileeditor.h"
#include "score/calcrecords.h"
#include "score/item.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "view/window.h"

namespace qs {

TDocumentState DocumentStateOf(TFFileEditor* editor) {
  TDocumentState s;
  // With no editor every flag stays false, so only the Always rule holds.
  if (!editor) return s;
  TQSScore& score = editor->Score();
  s.Document = true;
  s.Modified = editor->Modified();
  s.CanUndo = score.CanUndo();
  s.CanRedo = score.CanRedo();
  // This reads from the score's active window, which is not necessarily this editor's QSWindow.
  ReadCursorStructure(score, s);
  // Without a view the view flags stay false, so the CanCopy, CanPaste, PasteInto, CanPlay and
  // CanStop rules are refused.
  if (TQSWindow* view = editor->QSWindow) {
    s.View = true;
    s.CanCopy = view->CanCopy();
    s.CanPaste = view->CanPaste();
    s.Playing = view->PlayControl && view->PlayControl->IsPlaying();
    s.Recording = view->PlayControl && view->PlayControl->IsRecording();
    s.Typing = view->EditedElement != nullptr;
    s.CanSaveSymbol = view->CanSaveSymbol();
    // A chord is saved from the notes selected.
    for (TQSCalcItem* e : view->SelectedMeasureElements())
      if (e && e->Item && e->Item->ItemType == kind::Note) s.CanSaveChord = true;
  }
  return s;
}

void ReadCursorStructure(TQSScore& score, TDocumentState& s) {
  // This counts every piece in the score, wherever the cursor is.
  s.SeveralPieces = score.PieceCount() > 1;
  // What the structural commands would act on: the musician's place, also
  // while the cursor is drawn where playback stands.
  const TQSWindowLink* view = score.ActiveWindow();
  // Each lookup is guarded by the one before it: a missing active window, or a null piece, part or
  // staff at any step, leaves the later Several flags false.
  const TQSCursorPosition place = view ? view->CursorPosition : TQSCursorPosition{};
  TQSPiece* piece = view ? score.GetPiece(place.Piece) : nullptr;
  TQSPart* part = piece ? piece->GetPart(place.Part) : nullptr;
  TQSStaff* staff = part ? part->GetStaff(place.Staff) : nullptr;
  s.SeveralParts = piece && piece->PartCount() > 1;
  s.SeveralStaves = part && part->StaffCount() > 1;
  s.SeveralVoices = staff && staff->VoiceCount() > 1;
}

bool StateAllows(TCommandState rule, const TDocumentState& s) {
  using S = TCommandState;
  switch (rule) {
    case S::Always: return true;
    case S::Document: return s.Document;
    case S::Modified: return s.Document && s.Modified;
    // Undo and redo end a typed text first (its typing is one step).
    case S::CanUndo: return s.Document && s.CanUndo;
    case S::CanRedo: return s.Document && s.CanRedo;
    // While a text is typed the view answers for its selection and for
    // text on the clipboard.
    case S::CanCopy: return s.View && s.CanCopy;
    case S::CanPaste: return s.View && s.CanPaste;
    case S::PasteInto: return s.View && s.CanPaste && !s.Typing;
    case S::Selecting: return s.Document && !s.Typing;
    case S::SeveralPieces: return s.Document && s.SeveralPieces;
    case S::SeveralParts: return s.Document && s.SeveralParts;
    case S::SeveralStaves: return s.Document && s.SeveralStaves;
    case S::SeveralVoices: return s.Document && s.SeveralVoices;
    // Playing needs an idle view: not playing, not recording and not typing a text.
    case S::CanPlay: return s.View && !s.Playing && !s.Recording && !s.Typing;
    case S::CanStop: return s.View && (s.Playing || s.Recording);
    case S::CanSaveSymbol: return s.Document && s.CanSaveSymbol;
    case S::CanSaveChord: return s.Document && s.CanSaveChord;
    // Reordering needs more than one part in the cursor's piece or more than one staff in its
    // part.
    case S::CanReorder: return s.Document && (s.SeveralParts || s.SeveralStaves);
  }
  // Reached only for a value outside the listed cases, which is refused.
  return false;
}

bool CommandEnabled(const TCommand& command, const TDocumentState& state) {
  // A command with no Execute handler stays disabled whatever its rule says.
  return command.Execute != nullptr && StateAllows(command.State, state);
}

}  // namespace qs
