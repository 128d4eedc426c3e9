// A small window in each of the five skins, for a look at the frames with
// the controls they hold: an ordinary dialog, the main window, a small
// window, a tool palette and the middle-sized window. Their texts come from
// the language files like every form's.
#include <array>
#include <memory>

#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/stdctrls.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/lrf.h"
#include "uikit/skin.h"

namespace qs {

namespace {

// A control of the sample; its caption or hint comes from the language file.
template <class T>
T* Place(TForm& form, TWinControl* parent, const char* name, TRect bounds) {
  auto* c = new T(&form);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return c;
}

// OK and Cancel at the bottom right of a client area w x h.
void DialogButtons(TForm& form, int w, int h) {
  auto* ok = Place<TButton>(form, &form, "BOK", Bounds(w - 164, h - 33, 75, 25));
  ok->ModalResult = mrOk;
  ok->SetDefault(true);
  auto* cancel = Place<TButton>(form, &form, "BCancel", Bounds(w - 83, h - 33, 75, 25));
  cancel->ModalResult = mrCancel;
  cancel->Cancel = true;
}

// The note values of the music font, whole to sixty-fourth.
struct TNoteFace {
  const char* Name;
  uint8_t Glyph;
};
constexpr std::array<TNoteFace, 7> kNoteFaces = {{{"CBWhole", 42},
                                                  {"CBHalf", 43},
                                                  {"CBQuarter", 44},
                                                  {"CBEighth", 45},
                                                  {"CBSixteenth", 46},
                                                  {"CBThirtySecond", 47},
                                                  {"CBSixtyFourth", 48}}};

// A row of flat music-font buttons in one group, the quarter note down.
void NoteButtons(TForm& form, TWinControl* parent, int left, int top) {
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  for (size_t i = 0; i < kNoteFaces.size(); ++i) {
    auto* b = Place<TECCharButton>(form, parent, kNoteFaces[i].Name, Bounds(left + 27 * int(i), top, 26, 36));
    b->SetFlat(true);
    b->SetFont(music);
    b->SetByte(kNoteFaces[i].Glyph);
    b->SetPosX(6);
    b->SetPosY(-9);
    b->SetShowHint(true);
    b->SetGroupIndex(1);
  }
  static_cast<TECCharButton*>(form.FindComponent("CBQuarter"))->SetDown(true);
}

// The sample window's frame; its caption comes from the language file.
void Shape(TForm& f, TFormBorderStyle style, int clientWidth, int clientHeight) {
  f.SetBorderStyle(style);
  f.SetClientWidth(clientWidth);
  f.SetClientHeight(clientHeight);
}

void BuildNormal(TForm& f) {
  Shape(f, bsDialog, 320, 132);
  Place<TLabel>(f, &f, "LTitle", Bounds(12, 15, 90, 16));
  Place<TEdit>(f, &f, "ETitle", Bounds(104, 12, 204, 22))->SetText("Sonatina op. 36 no. 1");
  Place<TLabel>(f, &f, "LComposer", Bounds(12, 43, 90, 16));
  Place<TEdit>(f, &f, "EComposer", Bounds(104, 40, 204, 22))->SetText("Muzio Clementi");
  Place<TCheckBox>(f, &f, "CBFirstPage", Bounds(104, 70, 204, 20))->SetChecked(true);
  DialogButtons(f, 320, 132);
}

void BuildMain(TForm& f) {
  Shape(f, bsSizeable, 420, 200);
  auto* tools = Place<TPanel>(f, &f, "PTools", Bounds(0, 0, 420, 42));
  tools->SetAlign(alTop);
  tools->SetBevelOuter(bvNone);
  NoteButtons(f, tools, 4, 3);
  auto* status = Place<TPanel>(f, &f, "PStatus", Bounds(0, 178, 420, 22));
  status->SetAlign(alBottom);
  status->SetBevelOuter(bvLowered);
  Place<TLabel>(f, status, "LStatus", Bounds(6, 3, 200, 16));
  auto* score = Place<TPanel>(f, &f, "PScore", Bounds(0, 42, 420, 136));
  score->SetAlign(alClient);
  score->SetBevelOuter(bvLowered);
  score->SetColor(clWhite);
}

void BuildSmall(TForm& f) {
  Shape(f, bsDialog, 200, 72);
  Place<TLabel>(f, &f, "LZoom", Bounds(10, 13, 96, 16));
  Place<TEdit>(f, &f, "EZoom", Bounds(110, 10, 80, 22))->SetText("100 %");
  auto* ok = Place<TButton>(f, &f, "BOK", Bounds(115, 40, 75, 25));
  ok->ModalResult = mrOk;
  ok->SetDefault(true);
}

void BuildTools(TForm& f) {
  Shape(f, bsSizeToolWin, 7 * 27 + 7, 44);
  NoteButtons(f, &f, 4, 4);
}

void BuildMiddle(TForm& f) {
  Shape(f, bsDialog, 280, 112);
  Place<TLabel>(f, &f, "LInterval", Bounds(12, 15, 80, 16));
  Place<TEdit>(f, &f, "EInterval", Bounds(96, 12, 48, 22))->SetText("2");
  Place<TLabel>(f, &f, "LSemitones", Bounds(152, 15, 120, 16));
  Place<TRadioButton>(f, &f, "RBUp", Bounds(96, 42, 80, 20))->SetChecked(true);
  Place<TRadioButton>(f, &f, "RBDown", Bounds(180, 42, 90, 20));
  DialogButtons(f, 280, 112);
}

}  // namespace

void RegisterSkinForms() {
  struct TSample {
    const char* Name;
    void (*Build)(TForm&);
  };
  // By skin kind.
  static constexpr TSample kSamples[skinkind::kCount] = {{"SkinNormal", BuildNormal},
                                                           {"SkinMain", BuildMain},
                                                           {"SkinSmall", BuildSmall},
                                                           {"SkinTools", BuildTools},
                                                           {"SkinMiddle", BuildMiddle}};
  for (int kind = 0; kind < skinkind::kCount; ++kind) {
    RegisterForm(kSamples[kind].Name, [kind](const std::string&) -> std::unique_ptr<TCustomForm> {
      auto form = std::make_unique<TForm>(nullptr);
      form->SetName(kSamples[kind].Name);
      kSamples[kind].Build(*form);
      MakeFormLanguage(form.get(), "FLanguage");
      ApplySkinTemplate(*form, static_cast<uint8_t>(kind));
      return form;
    });
  }
}

}  // namespace qs
