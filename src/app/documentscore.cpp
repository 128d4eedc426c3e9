/*
 * Sets up a new document's score: a custom portrait page in millimetres with equal margins, the
 * view scale, stem length, note spacing and undo depth, and the texts that come from the interface
 * language. The main window's LanguageChanged calls ApplyInterfaceTexts again for each open
 * document, so only the entry-mode names follow a language change; the page, spacing and note
 * letters keep what was set here.
 */
#include "app/documentscore.h"

#include "score/page.h"
#include "score/score.h"
#include "uikit/language.h"

namespace qs {

namespace {

constexpr long double kPageWidthMM = 210, kPageHeightMM = 297, kMarginMM = 10, kIntervalMM = 12,
                      kLineSpaceMM = 1.5875L;
constexpr int kScale = 100, kNoteInterval = 0, kStemLength = 20, kMaxUndo = 32;
constexpr uint8_t kAlign = 11, kAutoJoin = 2;

}  // namespace

void ApplyInterfaceTexts(TQSScore& score) {
  // The entry mode the view's status shows, in the interface language.
  score.SetInsertName(LanguageMessage("QSWindow", 1));
  score.SetOverwriteName(LanguageMessage("QSWindow", 2));
}

void SetUpDocumentScore(TQSScore& score) {
  // Every setting sits between BeginUpdate and EndUpdate, which must stay paired even when a
  // setting is added.
  score.BeginUpdate();
  TQSPage& page = score.Page;
  page.SetMetrix(TQSMetrix::rmMM);
  page.SetOrientation(TQSOrientation::poPortrait);
  // The paper size is Custom so that the width and height below hold as given.
  page.SetPaperSize(TQSPaperSize::Custom);
  page.SetWidth(kPageWidthMM);
  page.SetHeight(kPageHeightMM);
  page.SetLeftMargin(kMarginMM);
  page.SetTopMargin(kMarginMM);
  page.SetRightMargin(kMarginMM);
  page.SetBottomMargin(kMarginMM);
  page.SetInterval(kIntervalMM);
  page.SetLineSpace(kLineSpaceMM);
  score.SetScale(kScale);
  score.SetFlazholetName("FL.");
  // The letters of the seven steps in the interface language.
  score.SetNoteNames(LanguageMessage("QSWindow", 3));
  ApplyInterfaceTexts(score);
  score.SetAutoJoin(kAutoJoin);
  score.SetNoteInterval(kNoteInterval);
  score.SetStemLength(kStemLength);
  score.SetAlign(kAlign);
  score.SetMaxUndo(kMaxUndo);
  score.SetAddState(TQSAddState::asOverwrite);
  score.EndUpdate();
}

}  // namespace qs
