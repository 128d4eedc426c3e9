/*
 * Builds the dialog of playback values for one kind of expression. Fill makes a row for each
 * library expression of that kind: its text, a value label, a track and, for dynamics, a relative
 * check box. The handlers write straight into the expression the row points to, and Save writes
 * the palette's library through SaveTerms. Rows hold pointers into the library, so Fill must run
 * again after the library changes. Each registered form builds a palette on the shipped library
 * and owns it.
 */
#include "palettes/termsettings.h"

#include "palettes/dynamics.h"

#include <algorithm>
#include <memory>

#include "palettes/dynamics.h"
#include "palettes/terms.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"
#include "uikit/imagetrack.h"
#include "uikit/language.h"
#include "uikit/pagecontrol.h"

namespace qs {

namespace {
// Rows start 10 pixels down, 20 apart: the third row's top is 50.
constexpr int kFirstTop = 10, kRowStep = 20;
}  // namespace

TFTermSettings::TFTermSettings(TComponent* owner, TFTerms* terms, int kind)
    : TForm(owner), terms_(terms), kind_(kind) {
  SetName("FTermSettings");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(350);
  SetClientHeight(300);
  ApplySkinTemplate(*this, skinkind::Normal);
  SBTermSettings = Make<TScrollBox>(this, "SBTermSettings", 0, 0, 350, 300);
  SBTermSettings->SetAlign(alClient);
  MakeFormLanguage(this, "LTermSettings");
  KeyPreview = true;
  // Docked, Esc and Return go to the hosting form and nothing else happens. Shown alone, Esc is
  // consumed and closes the form, and OnClose then saves.
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
    // Docked as a page of another window, Esc and Return are that
    // window's.
    if (TCustomForm* host = Parent() ? Parent()->ParentForm() : nullptr) {
      if (key == VK_ESCAPE || key == VK_RETURN) host->PreviewKeyDown(key, shift);
      return;
    }
    if (key != VK_ESCAPE) return;
    key = 0;
    Close();
  };
  OnClose = [this](TObject*, TCloseAction&) { Save(); };
  OnShow = [this](TObject*) { Fill(); };
  Fill();
}

// Tempo expressions edit Value1; dynamics edit Value2, because their Value1 holds the relative
// flag (0 or 1) set by RelativeClick.
int& TFTermSettings::Edited(TTermDescription& t) const { return kind_ == tkTempo ? t.Value1 : t.Value2; }

void TFTermSettings::Fill() {
  // Old controls are deleted before the rows are rebuilt.
  for (TRow& r : rows_) {
    delete r.Text;
    delete r.Value;
    delete r.Relative;
    delete r.Track;
  }
  rows_.clear();
  if (!terms_) return;
  const TTrackPictures pictures = DrawTrackPictures(toHorizontal);
  const std::string hint = LanguageMessage("FTermSettings", 0);
  int top = kFirstTop;
  for (auto& item : terms_->Library().Items) {
    TTermDescription& t = *item;
    if (t.Kind != kind_) continue;
    // The row's index is what its handlers capture, and they check it against rows_.
    const size_t n = rows_.size();
    TRow r;
    r.Term = &t;
    r.Text = Make<TLabel>(this, SBTermSettings, "", 0, top, 116, 16);
    r.Text->SetCaption(t.Text);
    r.Value = Make<TLabel>(this, SBTermSettings, "", 100, top, 28, 16);
    r.Value->AutoSize = false;
    r.Value->SetAlignment(taRightJustify);
    const bool dynamics = kind_ == tkDynamic;
    if (dynamics) {
      r.Relative = Make<TCheckBox>(this, SBTermSettings, "", 132, top, 16, 16);
      r.Relative->SetChecked(t.Value1 != 0);
      r.Relative->SetHint(hint);
      r.Relative->SetShowHint(true);
      r.Relative->OnClick = [this, n](TObject*) { RelativeClick(n); };
    }
    // Dynamics tracks start further right, leaving room for the check box: 156 + 170 = 326, tempo
    // 136 + 192 = 328.
    r.Track = Make<TECImageTrack>(this, SBTermSettings, "", dynamics ? 156 : 136, top, dynamics ? 170 : 192, 18);
    ApplyTrackPictures(*r.Track, pictures);
    r.Track->SetLeftOffset(6);
    r.Track->SetRightOffset(6);
    r.Track->SetBottomOffset(0);
    r.Track->SetButtonWidth(12);
    r.Track->SetButtonHeight(18);
    // Ranges: tempo -100 to 100, a relative dynamic -63 to 63, an absolute one 0 to 127.
    if (!dynamics) r.Track->SetMin(-100), r.Track->SetMax(100);
    else if (t.Value1 != 0) r.Track->SetMin(-63), r.Track->SetMax(63);
    else r.Track->SetMin(0), r.Track->SetMax(127);
    r.Track->SetPosition(Edited(t));
    r.Value->SetCaption(std::to_string(Edited(t)));
    r.Track->OnChange = [this, n](TObject*) { TrackChange(n); };
    // Marks of the ends and the middle of the range above the groove.
    r.Track->OnPaint = [](TObject* sender, TBitmap& picture) {
      auto* track = static_cast<TECImageTrack*>(sender);
      TCanvas& c = picture.Canvas();
      c.Pen().Color = clBlack;
      c.Pen().Width = 1;
      const int w = track->Width();
      // Marks at the left offset, the middle and the right offset: on a 170-wide track at 6, 85
      // and 163.
      for (int x : {track->LeftOffset(), w / 2, w - 1 - track->RightOffset()}) {
        c.MoveTo(x, 0);
        c.LineTo(x, 4);
      }
    };
    rows_.push_back(r);
    top += kRowStep;
  }
}

void TFTermSettings::RelativeClick(size_t row) {
  if (row >= rows_.size() || !rows_[row].Relative) return;
  TRow& r = rows_[row];
  const bool relative = r.Relative->Checked();
  // The range changes first, which moves the value into it.
  r.Track->SetMin(relative ? -63 : 0);
  r.Track->SetMax(relative ? 63 : 127);
  r.Track->SetMin(relative ? -63 : 0);
  // The flag and the value stored come from the check box and the track's position after the range
  // change.
  r.Term->Value1 = relative ? 1 : 0;
  r.Term->Value2 = r.Track->Position();
  r.Value->SetCaption(std::to_string(r.Term->Value2));
}

void TFTermSettings::TrackChange(size_t row) {
  if (row >= rows_.size()) return;
  TRow& r = rows_[row];
  // Writes into the library straight away; nothing is saved until Save.
  Edited(*r.Term) = r.Track->Position();
  // The value shows at once; how long hints wait is the program's own
  // setting and stays as it is.
  Application().CancelHint();
  r.Value->SetCaption(std::to_string(r.Track->Position()));
}

TFTermSettings::~TFTermSettings() {
  // A docked page sets SaveWhenFreed to write the library when it goes.
  if (SaveWhenFreed) Save();
}

void TFTermSettings::Save() {
  // Without a palette nothing is written and OnSaved is not called.
  if (!terms_) return;
  terms_->SaveTerms();
  if (OnSaved) OnSaved();
}

TFTermSettings* DockTermSettings(TWinControl& parent, int kind) {
  // Uses the current palette, which may be null: then the page has no rows and saves nothing.
  auto* form = new TFTermSettings(&parent, TFTerms::Instance(), kind);
  form->SetBorderStyle(bsNone);
  form->ManualDock(&parent, alClient);
  form->Show();
  return form;
}

void RegisterTermSettingsForms() {
  // The shipped expressions, nothing saved.
  for (int kind : {1, 2})
    RegisterForm(kind == 1 ? "FTermSettings" : "FTermSettings-Tempo",
                 [kind](const std::string&) -> std::unique_ptr<TCustomForm> {
                   auto* terms = new TFTerms(nullptr, TPaletteContext{}, platform::FindResource(kTermsFile), "");
                   auto form = std::make_unique<TFTermSettings>(nullptr, terms, kind);
                   form->InsertComponent(terms);
                   return form;
                 });
  // The dynamics dialog on its second page, the shipped dynamic expressions.
  RegisterForm("FDynamics-Expressions", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto* terms = new TFTerms(nullptr, TPaletteContext{}, platform::FindResource(kTermsFile), "");
    TPlaybackValues values;
    // The dynamics dialog builds its expressions page through this factory, over the same sample
    // palette.
    values.TermPage = [terms](TComponent* owner, int kind) -> TCustomForm* {
      return new TFTermSettings(owner, terms, kind);
    };
    auto form = std::make_unique<TFDynamics>(nullptr, values);
    form->InsertComponent(terms);
    form->PCDynamics->SetActivePage(form->TSTerms);
    return form;
  });
}

}  // namespace qs
