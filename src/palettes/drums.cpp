/*
 * Loads drum style descriptions from library files, paints each one as a stem with a head glyph,
 * and offers TFChooseDrum, a drop-down grid of style buttons with an optional standard-head
 * button. Style indices work on three levels: an index within the loaded styles, an index at or
 * past the style count pointing to the score's own drum instruments, and kStandardDrumHead for the
 * standard head. DrumHeadOfStyle registers a style with the score and returns the head to use;
 * StyleOfDrumHead maps a head back to a style index.
 */
#include "palettes/drums.h"

#include <algorithm>

#include "base/exceptions.h"
#include "base/strings.h"
#include "palettes/glyphpainters.h"
#include "platform/canvas.h"
#include "score/record.h"
#include "score/score.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/musicglyphs.h"
#include "uikit/charbutton.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/toolfaces.h"

namespace qs {

namespace {
// The newest style file version that LoadFromStream accepts.
constexpr uint16_t kNewestDrumVersion = 800;
constexpr int kDrumButton = 26, kDrumStep = 27;
}  // namespace

TECDrumDescription::TECDrumDescription() : FontName(MusicFontName) {}

void TECDrumDescription::LoadFromStream(TStream& s) {
  // Marks the style as loaded before reading, so a read that fails is not tried again.
  Loaded = true;
  ReadLibrarySignature(s, {'('}, "File is not drum style");
  Version = ReadLibraryVersion(s, kNewestDrumVersion, "Version of file is more then 3.2");
  // The field count lets shorter files stop early; each field not present keeps the value it
  // already had.
  const int fields = s.ReadU16();
  if (fields >= 1) Text = ReadStreamString(s);
  if (fields >= 2) Name = ReadStreamString(s);
  if (fields >= 3) {
    const int length = s.ReadU16();
    // The head is cleared, then only its first 8 bytes are kept. Any further bytes are read and
    // dropped so the stream stays in step.
    Head.fill(0);
    for (int i = 0; i < length; ++i) {
      const uint8_t b = s.ReadU8();
      if (i < 8) Head[static_cast<size_t>(i)] = b;
    }
  }
  if (fields >= 4) FontName = ReadStreamString(s);
}

void TECDrumDescription::EnsureLoaded() {
  if (Loaded) return;
  Loaded = true;
  try {
    LoadFromFile();
  } catch (const std::exception&) {
    // A damaged style draws an empty head; it is not read again.
  }
}

std::string ShownDrumStyleName(const std::string& name) {
  // As the shipped style files name them, in the order of their
  // translations among the picker's messages (after "Standard").
  static constexpr const char* kShippedStyleNames[] = {"Cross (cymbals, hi-hat)", "Diamond (bell, cowbell)",
                                                       "Open diamond (triangle)", "Normal (drums)",
                                                       "Open head (open rim, gong)"};
  return ShownShippedName(name, kShippedStyleNames, "FChooseDrum", 1);
}

TDrumStyles LoadDrumStyles() {
  TDrumStyles styles;
  // Each index entry serves as both name and file name. The contents are loaded only later, by
  // EnsureLoaded.
  for (const std::string& entry : ReadLibraryIndex(kDrumIndex, nullptr)) {
    auto style = std::make_unique<TECDrumDescription>();
    style->Name = entry;
    style->FileName = entry;
    styles.push_back(std::move(style));
  }
  return styles;
}

void PaintDrumStyle(TCanvas& c, const TRect& r, const TECDrumDescription* style, bool grey) {
  // SaveDC and RestoreDC hand the caller back its own pen, brush and font.
  const int level = c.SaveDC();
  const TColor ink = grey ? toolface::kGrey : clBlack;
  c.Pen().Style = psSolid;
  c.Pen().Width = 1;
  c.Pen().Color = ink;
  c.Font() = TFont{};
  c.Font().Name = style ? style->FontName : std::string(MusicFontName);
  c.Font().SetSize(16);
  c.Font().Color = ink;
  if (style) {
    // The stem is drawn at x+12 or x+14, depending on StemLeft, from y+4 down to y+16 plus an
    // eighth of StemLength.
    const int x = r.Left + (style->StemLeft() ? 12 : 14);
    c.MoveTo(x, r.Top + 4);
    c.LineTo(x, r.Top + style->StemLength() / 8 + 16);
    if (style->HeadGlyph()) {
      // Right-aligned so that the head ends at the stem.
      const std::string glyph(1, static_cast<char>(style->HeadGlyph()));
      const std::u16string text = FontGlyphText(c.Font().Name, style->HeadGlyph());
      // The head's right edge falls at x+15, where it meets the stem.
      DrawGlyphText(c, r.Left + 15 - c.TextWidth(std::u16string_view(text)), r.Top + 16, 4, glyph);
    }
  } else {
    // With no style, the standard head is drawn: a black notehead below a stem at x+14.
    c.MoveTo(r.Left + 14, r.Top + 4);
    c.LineTo(r.Left + 14, r.Top + 16);
    DrawGlyphText(c, r.Left + 8, r.Top + 16, 4, std::string(1, static_cast<char>(glyphs::NoteheadBlack)));
  }
  c.RestoreDC(level);
}

void DrawDrumStyle(const TECCharButton& button, TCanvas& canvas, const TRect& rect, TECDrumDescription* style) {
  if (style) style->EnsureLoaded();
  toolface::Raised(button, rect, [&](const TRect& face, TColor ink) {
    // The style is painted grey whenever Raised hands over an ink other than black.
    PaintDrumStyle(canvas, face, style, ink != clBlack);
  });
}

TFChooseDrum::TFChooseDrum(TComponent* owner) : TDropDownPicker(owner, "FChooseDrum", 120, 40) {
  SBDrums = new TScrollBox(this);
  SBDrums->SetName("SBDrums");
  SBDrums->SetParent(this);
  SBDrums->SetAlign(alClient);
  Finish();
}

void TFChooseDrum::FillDrumButtons(TDrumStyles& styles) {
  const int count = static_cast<int>(styles.size());
  // With 40 or more styles the grid has 8 per row and is 224 wide; otherwise it has 4 per row and
  // is 120 wide.
  const int perRow = count >= 40 ? 8 : 4;
  SetClientWidth(count >= 40 ? 224 : 120);
  // With a standard button, the style buttons start one step (27 pixels) lower.
  const int first = WithStandard ? kDrumStep : 0;
  const int total = count + (WithStandard ? 1 : 0);
  // Buttons left over from a longer list are deleted; the rest are reused.
  while (static_cast<int>(Buttons.size()) > total) {
    delete Buttons.back();
    Buttons.pop_back();
  }
  auto button = [&](int i) {
    if (i < static_cast<int>(Buttons.size())) return Buttons[static_cast<size_t>(i)];
    auto* b = new TECCharButton(this);
    b->SetName("CBDrum" + std::to_string(i));
    b->SetParent(SBDrums);
    b->SetFlat(true);
    b->SetBlackBorder(true);
    b->SetBorderColor(RGB(0x42, 0x40, 0x40));
    b->SetShowHint(true);
    b->SetCustomDraw(true);
    Buttons.push_back(b);
    return b;
  };
  for (int i = 0; i < total; ++i) {
    TECCharButton* b = button(i);
    // The standard button comes last in the list, at index count, but sits at the top-left corner.
    const bool standard = i == count;
    TECDrumDescription* style = standard ? nullptr : styles[static_cast<size_t>(i)].get();
    if (style) style->EnsureLoaded();
    const int slot = standard ? -1 : i;
    if (standard) b->SetBounds(0, 0, kDrumButton, kDrumButton);
    else b->SetBounds(kDrumStep * (slot % perRow), first + kDrumStep * (slot / perRow), kDrumButton, kDrumButton);
    b->SetHint(standard ? (language_ ? language_->GetMessage(0) : std::string()) : ShownDrumStyleName(style->Name));
    b->OnDrawCharButton = [b, style](TObject*, TCanvas& c, TRect r) { DrawDrumStyle(*b, c, r, style); };
    // Choosing the standard button answers kStandardDrumHead; choosing a style answers its index.
    const int index = standard ? kStandardDrumHead : i;
    ChooseOnClick(b, [this, index] {
      if (OnChoose) OnChoose(this, index);
    });
  }
  // Example: 12 styles with a standard button give 3 rows, below = 27 + 81 = 108, and a height of
  // 143. At 400 or more the height stays as it was and the scroll box scrolls.
  const int rows = (count + perRow - 1) / perRow;
  const int below = first + kDrumStep * rows;
  if (below > 40 && below < 400) SetClientHeight(below + 35);
  else if (below <= 40) SetClientHeight(std::max(kDrumStep, below) + 2);
}

TFChooseDrum* DropDownDrumStyles(TDrumStyles& styles, const TControl& control, int current,
                                 std::function<void(int index)> chosen) {
  auto* p = new TFChooseDrum(nullptr);
  p->FillDrumButtons(styles);
  p->SetDrumStyle(current);
  p->OnChoose = [chosen = std::move(chosen)](TObject*, int index) { chosen(index); };
  // The help context is switched while the picker is open and returned when it is destroyed.
  ShowHelperContext({"DrumStyle"}, false);
  p->OnDestroy = [](TObject*) { ReturnHelperContext(); };
  p->DropDownBelow(control);
  return p;
}

void MakeDrumStylesArrow(TECCharButton& b, std::function<void()> open) {
  // A drop part must leave the face a pixel.
  b.SetDropWidth(b.Width() - 1);
  b.OnButtonClick = [open](TObject*) { open(); };
  b.OnClick = [open = std::move(open)](TObject*) { open(); };
}

namespace {
int RegisterDrumStyle(TQSScore& score, TECDrumDescription& style) {
  style.EnsureLoaded();
  const auto& h = style.Head;
  // The head bytes are passed as little-endian pairs: bytes 0-1, 2-3 and 6-7, with bytes 4 and 5
  // on their own.
  return score.AddDrumInstrument(style.Name, static_cast<uint16_t>(h[0] | h[1] << 8),
                                 static_cast<uint16_t>(h[2] | h[3] << 8), h[4], static_cast<uint16_t>(h[6] | h[7] << 8),
                                 style.FontName, static_cast<uint8_t>(style.FontSize), h[5]);
}

// A drum instrument's index that a head code can still hold.
int UsableDrumHead(int head) {
  // A head is kept only when its code is below headstyle::NormalToo; otherwise the standard head
  // is used.
  return head >= 0 && DrumHeadCode(head) < headstyle::NormalToo ? head : kStandardDrumHead;
}
}  // namespace

int DrumHeadOfStyle(TQSScore& score, TDrumStyles& styles, int index) {
  const int count = static_cast<int>(styles.size());
  // A style index registers that style. An index past the styles refers to a score instrument:
  // with 5 styles, index 7 means instrument 2.
  if (index >= 0 && index < count) return UsableDrumHead(RegisterDrumStyle(score, *styles[static_cast<size_t>(index)]));
  if (index >= count && index - count < score.DrumInstrumentCount() && index != kStandardDrumHead)
    return UsableDrumHead(index - count);
  return kStandardDrumHead;
}

int StyleOfDrumHead(const TQSScore& score, const TDrumStyles& styles, int head) {
  const TQSDrumInstrument* drum = score.GetDrumInstrument(head);
  if (!drum) return kStandardDrumHead;
  for (size_t i = 0; i < styles.size(); ++i)
    if (SameText(styles[i]->Name, drum->Name)) return static_cast<int>(i);
  // The inverse of DrumHeadOfStyle: a head named like no style becomes count + head.
  return static_cast<int>(styles.size()) + head;
}

int RegisterDrumStyles(TQSScore& score, TDrumStyles& styles, int index) {
  // An out-of-range index registers nothing and returns 0.
  if (index < 0 || index >= static_cast<int>(styles.size())) return 0;
  // Every style is registered first, then the chosen one is mapped. The result is its head code,
  // or 0 for the standard head.
  for (auto& style : styles) RegisterDrumStyle(score, *style);
  const int head = DrumHeadOfStyle(score, styles, index);
  return head == kStandardDrumHead ? 0 : DrumHeadCode(head);
}

}  // namespace qs
