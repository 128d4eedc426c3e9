/*
 * Builds the common base of the palettes' drop-down pickers. The constructor makes a borderless
 * form that closes on Esc or when it is deactivated, and frees itself when closed. Subclasses
 * create their controls, call Finish to translate them, and give each value button a choice
 * through ChooseOnClick, which runs the choice and then closes. GlyphFaceTop and PlaceFaceGlyph
 * place a music-font character on a button face, shrinking and centring a character that is too
 * wide.
 */
#include "palettes/dropdown.h"

#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/glyphink.h"
#include "platform/musicglyphs.h"
#include "platform/keys.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"

namespace qs {

TDropDownPicker::TDropDownPicker(TComponent* owner, const char* name, int clientWidth, int clientHeight)
    : TForm(owner) {
  SetName(name);
  SetBorderStyle(bsNone);
  ApplySkinTemplate(*this, skinkind::Small);
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
  KeyPreview = true;
  // With caFree, closing also frees the picker, so no caller may use its pointer once it has
  // closed.
  DefaultCloseAction = caFree;
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    // Clearing the key stops the control with the focus from handling Esc as well.
    key = 0;
    Close();
  };
  // A drop-down goes as soon as the user turns elsewhere.
  OnDeactivate = [this](TObject*) {
    // Closes only while the picker is shown, so a deactivation during or after closing does
    // nothing.
    if (Visible()) Close();
  };
}

void TDropDownPicker::Finish() {
  // The language file is the form's name prefixed with "L", for example "LFChooseDrum" for the
  // form "FChooseDrum".
  language_ = MakeFormLanguage(this, ("L" + Name()).c_str());
}

void TDropDownPicker::DropDownBelow(const TControl& control) {
  PlaceBelowControl(control, *this);
  ShowForm();
}

TECCharButton* TDropDownPicker::ValueButton(TWinControl* parent, const char* name, int left, int top, int width,
                                            int height) {
  auto* b = Make<TECCharButton>(this, parent, name, left, top, width, height);
  b->SetFlat(true);
  b->SetGroupIndex(1);
  // The setters release every button of a value the picker does not show.
  b->SetAllowAllUp(true);
  b->SetShowHint(true);
  return b;
}

TECCharButton* TDropDownPicker::GlyphButton(TWinControl* parent, const char* name, uint8_t glyph, int left, int top,
                                            int width, int height, int posX, int posY) {
  TECCharButton* b = ValueButton(parent, name, left, top, width, height);
  TFont music;
  music.Name = MusicFontName;
  // A negative height sets the character height in pixels, without internal leading.
  music.Height = -24;
  b->SetFont(music);
  b->SetByte(glyph);
  b->SetPosX(posX);
  b->SetPosY(posY);
  return b;
}

void TDropDownPicker::ChooseOnClick(TECCharButton* b, std::function<void()> choose) {
  // The choice runs before Close, so the handler still reaches a live picker and its buttons.
  b->OnClick = [this, choose = std::move(choose)](TObject*) {
    choose();
    CloseAfterChoice();
  };
}

int GlyphFaceTop(uint8_t glyph) {
  if (glyph >= glyphs::NoteHalfUp && glyph <= glyphs::Note64thUp) return -13;
  if (glyph >= glyphs::RestQuarter && glyph <= glyphs::Rest64th) return -12;
  if (glyph == glyphs::BrassDoitMedium || glyph == glyphs::BrassFallLipMedium || glyph == glyphs::BrassLiftShort ||
      glyph == glyphs::PictOpen || glyph == glyphs::PictHalfOpen2)
    return -15;
  return -19;
}

void PlaceFaceGlyph(TECCharButton& b, uint8_t glyph, const TFont& music, int posX, int posY) {
  TFont face = music;
  // The width left for the face: two pixels of border on each side and the drop part removed.
  // Example: width 40 and DropWidth 10 give 26.
  const int room = b.Width() - 2 * 2 - b.DropWidth();
  if (const TRect ink = GlyphInk(music, MusicGlyphChar(glyph)); ink.Right + posX > room) {
    if (ink.Width() > room) {
      // The font shrinks in proportion: height -24, room 26 and ink width 39 give -24*26/39 = -16.
      face.Height = music.Height * room / ink.Width();
      // One reusable one-pixel bitmap measures the ascent of each font. posY gains the old ascent
      // and loses the new one, so the baseline stays where it was.
      static TBitmap measure(1, 1);
      measure.Canvas().Font() = music;
      posY += measure.Canvas().GetTextMetrics().Ascent;
      measure.Canvas().Font() = face;
      posY -= measure.Canvas().GetTextMetrics().Ascent;
    }
    const TRect smaller = GlyphInk(face, MusicGlyphChar(glyph));
    // The glyph is centred over the button less its drop part, offset by the ink's own left
    // bearing.
    posX = (b.Width() - b.DropWidth() - smaller.Width()) / 2 - smaller.Left;
  }
  b.SetFont(face);
  b.SetByte(glyph);
  b.SetPosX(posX);
  b.SetPosY(posY);
}

}  // namespace qs
