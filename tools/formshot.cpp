// formshot: a developer's tool that writes every registered form of the
// program as a PNG file, so that each window can be looked at without
// clicking through the program.
//
//   formshot OUTDIR [--lang ENU|DEU|FRA|ITA|RUS] [--check]
//
// Each form is written as OUTDIR/<form name>-<language>.png, drawn on the
// offscreen platform at 96 pixels per inch. With --check it also names
// every text whose ink reaches past its control at the form's own size
// (cut off on the screen), every menu bar, tool bar, tool button or track bar that reaches past
// its parent's edge and every skinned form's title that its caption cuts,
// and ends with status 1 when there is one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/forms.h"
#include "base/text.h"
#include "layout/layout.h"
#include "palettes/pitchpicker.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/gui.h"
#include "platform/extctrls.h"
#include "platform/imagefile.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "uikit/calculator.h"
#include "uikit/calendar.h"
#include "uikit/charbutton.h"
#include "uikit/editor.h"
#include "uikit/gridstring.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "uikit/messagebox.h"
#include "uikit/pagecontrol.h"
#include "uikit/skin.h"
#include "uikit/propertygrid.h"
#include "uikit/timepicker.h"
#include "uikit/uicontrolsform.h"

namespace {

using namespace qs;

int Usage() {
  std::fprintf(stderr,
               "usage: formshot OUTDIR [--lang ENU|DEU|FRA|ITA|RUS] [--check]\n"
               "Writes every registered form of the program as OUTDIR/<name>-<language>.png.\n");
  return 2;
}

// A caption as shown: an ampersand marks the next letter as the key, two
// stand for one.
std::string Shown(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// A track bar that reaches past its parent's edge is cut off there, and
// so is a button of a menu bar or tool bar past its bar's edge or its
// bar's parent's; a tool button without a picture needs room for its
// caption. Names each such one; the count of them.
int CheckBar(const TControl& control, const std::string& formName) {
  const auto* menu = dynamic_cast<const TECMenu*>(&control);
  if (!control.Visible() || (!menu && !dynamic_cast<const TTrackBar*>(&control))) return 0;
  const TWinControl* parent = control.Parent();
  int room = control.ClientWidth();
  if (parent) room = std::min(room, parent->ClientWidth() - control.Left());
  if (!menu) {
    if (control.Width() <= room) return 0;
    std::printf("%s.%s: ends at %d pixels, its parent has room for %d\n", formName.c_str(), control.Name().c_str(),
                control.Left() + control.Width(), control.Left() + room);
    return 1;
  }
  if (menu->Item()->Orientation() != ioHorizontal) return 0;
  int problems = 0;
  const TECMenuItem* root = menu->Item();
  static TBitmap measure(1, 1);
  for (int i = 0; i < root->Count(); ++i) {
    const TECMenuItem* item = root->Items(i);
    if (!item->Shown() || item->Kind() == ikSeparator) continue;
    const TRect r = item->ItemRect();
    const std::string caption = Shown(item->Caption());
    if (r.Right > room) {
      std::printf("%s.%s: \"%s\" ends at %d pixels, its bar has room for %d\n", formName.c_str(), item->Name().c_str(),
                  caption.c_str(), r.Right, room);
      ++problems;
    }
    if (root->MenuStyle() != msToolbar || item->Image() >= 0 || caption.empty() || item->Control()) continue;
    measure.Canvas().Font() = item->Font();
    const int width = measure.Canvas().TextWidth(caption) + (item->Kind() == ikDropDown ? 12 : 0);
    if (width > r.Width()) {
      std::printf("%s.%s: \"%s\" is %d pixels wide, its button has room for %d\n", formName.c_str(),
                  item->Name().c_str(), caption.c_str(), width, r.Width());
      ++problems;
    }
  }
  return problems;
}

// Where a text leaves ink when drawn with font from (0, 0), the top left
// corner of its cell, as TextOut draws it: the rectangle of its inked
// pixels (empty for none). A glyph's ink may reach past its advance, an
// italic's or a music face's above all.
TRect InkOf(const TFont& font, std::u16string_view text) {
  static TBitmap measure(1, 1);
  measure.Canvas().Font() = font;
  const int width = measure.Canvas().TextWidth(text), height = measure.Canvas().TextHeight(text);
  const int margin = height + 8;
  TBitmap bitmap(width + 2 * margin, height + 2 * margin);
  TCanvas& c = bitmap.Canvas();
  c.Brush().Color = clWhite;
  c.Brush().Style = bsSolid;
  c.FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
  c.Brush().Style = bsClear;
  c.Font() = font;
  c.Font().Color = clBlack;
  c.TextOut(margin, margin, text);
  TRect ink{bitmap.Width(), bitmap.Height(), 0, 0};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) != clWhite) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x + 1);
        ink.Bottom = std::max(ink.Bottom, y + 1);
      }
  if (ink.Right <= ink.Left) return TRect{};
  return TRect{ink.Left - margin, ink.Top - margin, ink.Right - margin, ink.Bottom - margin};
}

TRect InkOf(const TFont& font, const std::string& utf8) { return InkOf(font, Utf8ToUtf16(utf8)); }

// The widest ink of the lines of a text.
int InkRight(const TFont& font, const std::string& text) {
  int right = 0;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t end = std::min(text.find('\n', from), text.size());
    right = std::max(right, InkOf(font, text.substr(from, end - from)).Right);
    from = end + 1;
  }
  return right;
}

// How much of the control, from its left edge, the controls it stands in
// show: the nearest right edge of their client areas.
int SeenWidth(const TControl& control) {
  const int left = control.ClientToScreen({0, 0}).X;
  int right = left + control.Width();
  for (const TWinControl* p = control.Parent(); p; p = p->Parent())
    right = std::min(right, p->ClientToScreen({0, 0}).X + p->ClientWidth());
  return right - left;
}

// Where the control's text ends, in its own pixels, and where it may end
// at most; false when the control's text is not checked.
bool TextReach(const TControl& control, int& reach, int& room) {
  const std::string text = Shown(control.Caption());
  if (!control.Visible()) return false;
  if (const auto* b = dynamic_cast<const TECCharButton*>(&control)) {
    // The face character stands where the button puts it; all its ink
    // inside the face, left of the drop-down part.
    if (b->Byte() == 0) return false;
    const TRect ink = InkOf(b->Font(), b->Face());
    if (ink.IsEmpty()) return false;
    reach = b->PosX() + ink.Right;
    room = b->Width() - b->DropWidth();
    return true;
  }
  if (text.empty()) return false;
  if (const auto* label = dynamic_cast<const TLabel*>(&control)) {
    // A label grows with its text; it must stay inside its parent.
    if (label->WordWrap()) return false;
    if (label->AutoSize && label->Parent())
      room = label->Parent()->ClientWidth() - label->Left();
    else if (!label->AutoSize)
      room = label->Width();
    else
      return false;
    reach = InkRight(control.Font(), text);
    return true;
  }
  if (dynamic_cast<const TCheckBox*>(&control) || dynamic_cast<const TRadioButton*>(&control)) {
    // The caption begins where the style puts it beside the box; its ink
    // ends inside the button and inside what the controls around it show.
    reach = CaptionRect(static_cast<const TWinControl&>(control)).Right;
    room = std::min(control.ClientWidth(), SeenWidth(control));
    return true;
  }
  static TBitmap measure(1, 1);
  measure.Canvas().Font() = control.Font();
  reach = measure.Canvas().TextWidth(text);
  if (dynamic_cast<const TButton*>(&control)) {
    room = control.Width() - 8;
  } else if (dynamic_cast<const TGroupBox*>(&control)) {
    room = control.Width() - 12;
  } else if (const auto* speed = dynamic_cast<const TSpeedButton*>(&control)) {
    room = control.Width() - 4 - (speed->HasGlyph() ? const_cast<TSpeedButton*>(speed)->Glyph().Width() + 4 : 0);
  } else {
    return false;
  }
  return true;
}

// Names each text of the control and its children that does not fit its
// control (with the room the control's own parts take); the count of
// them.
int CheckTexts(const TControl& control, const std::string& formName) {
  int problems = 0;
  int reach = 0, room = 0;
  if (TextReach(control, reach, room) && reach > room) {
    std::printf("%s.%s: \"%s\" reaches %d pixels, its control has room for %d\n", formName.c_str(),
                control.Name().c_str(), Shown(control.Caption()).c_str(), reach, room);
    ++problems;
  }
  problems += CheckBar(control, formName);
  if (const auto* box = dynamic_cast<const TWinControl*>(&control))
    for (int i = 0; i < box->ControlCount(); ++i) problems += CheckTexts(*box->Controls(i), formName);
  return problems;
}

// A skinned form's title, which its caption cuts with ".." where it does
// not fit: 1 when it is cut at the form's own size.
int CheckTitle(const TCustomForm& form, const std::string& formName) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const auto* skin = dynamic_cast<const TECFormDesigner*>(form.Components(i));
    if (!skin || !skin->Skinned() || form.Caption().empty()) continue;
    const int width = skin->TitleWidth(), room = skin->TitleRoom().Width();
    if (width <= room) return 0;
    std::printf("%s: title \"%s\" is %d pixels wide, its caption has room for %d\n", formName.c_str(),
                form.Caption().c_str(), width, room);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, language = "ENU";
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--lang" && i + 1 < argc)
      language = argv[++i];
    else if (arg == "--check")
      check = true;
    else if (arg.rfind("--", 0) == 0 || !outDir.empty())
      return Usage();
    else
      outDir = arg;
  }
  if (outDir.empty()) return Usage();
  if (language != "ENU" && language != "DEU" && language != "FRA" && language != "ITA" && language != "RUS")
    return Usage();
  // The same pictures on every machine: no screen of its own, 96 ppi.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  try {
    EnsureGuiApplication();
    SetScreenPixelsPerInch(96);
    LoadMusicFont();
    InstallLayout();
    InstallEventPitchChooser();  // as the program does
    RegisterApplicationForms();
    // The forms translate themselves from the language files beside the
    // program, as they do in it.
    TComponent languageOwner(nullptr);
    auto* engine = new TECLanguage(&languageOwner);
    engine->SetLanguage(language);
    std::filesystem::create_directories(outDir);
    int problems = 0;
    for (const TRegisteredForm& entry : RegisteredForms()) {
      std::unique_ptr<TCustomForm> form = entry.Factory(language);
      testdriver::ShowAndWait(*form);
      const std::unique_ptr<TBitmap> shot = testdriver::GrabAsShown(*form);
      const std::string name = (std::filesystem::path(outDir) / (entry.Name + "-" + language + ".png")).string();
      SaveBitmapToPng(*shot, name);
      std::printf("%s\n", name.c_str());
      if (check) problems += CheckTexts(*form, entry.Name) + CheckTitle(*form, entry.Name);
      form->Hide();
    }
    if (problems > 0) {
      std::printf("%d texts are cut off in %s\n", problems, language.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formshot: %s\n", e.what());
    return 1;
  }
  return 0;
}
