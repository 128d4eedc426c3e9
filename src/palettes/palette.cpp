/*
 * Holds the helpers that every input palette shares: cycling and showing the input regime, drawing
 * the faces of the Point, Erase and modifier buttons, placing up-downs, handing page events to the
 * host, and tool cursors. Cursor pictures load on first request and stay cached by name for the
 * program's lifetime, with hot spots read once from a text file. SetToolCursor and
 * SetActiveViewCursor load a picture into the one shared kToolCursorSlot and then point views at
 * that slot or the arrow. The slot therefore shows whichever cursor was loaded last. Each call
 * fetches the views afresh from the host's active score.
 */
#include "palettes/palette.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "base/exceptions.h"
#include "palettes/effects.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/comctrls.h"
#include "platform/forms.h"
#include "platform/imagereader.h"
#include "platform/paths.h"
#include "palettes/toolpage.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/toolfaces.h"
#include "view/window.h"

namespace qs {

TPlaybackValues TPaletteHost::PlaybackValues() { return {}; }

int StepEntryDuration(int ticks, bool longer) {
  // Longer doubles the value until 512 and then wraps, so 256 gives 512 and 512 gives 8. Shorter
  // halves it, and anything under 9 wraps, so 16 gives 8 and 8 gives 512.
  if (longer) return ticks >= 512 ? 8 : ticks * 2;
  return ticks < 9 ? 512 : ticks / 2;
}


TInputRegime RegimeFromValue(int value) {
  // The cast is valid only because the enum's values are exactly 0, 1 and 2.
  return value >= 0 && value <= 2 ? static_cast<TInputRegime>(value) : TInputRegime::Single;
}

TInputRegime NextRegime(TInputRegime regime) {
  switch (regime) {
    case TInputRegime::Single: return TInputRegime::Multiply;
    case TInputRegime::Multiply: return TInputRegime::Quick;
    case TInputRegime::Quick: break;
  }
  // Reached from Quick, and also for any value outside the three cases.
  return TInputRegime::Single;
}

// Only two buttons are checked, so Multiply is inferred when neither is visible; this relies on
// ShowRegimeButtons having left exactly one visible.
TInputRegime ShownRegime(const TECCharButton& single, const TECCharButton& quick) {
  if (single.Visible()) return TInputRegime::Single;
  if (quick.Visible()) return TInputRegime::Quick;
  return TInputRegime::Multiply;
}

void ShowRegimeButtons(TECCharButton& single, TECCharButton& multiply, TECCharButton& quick, TInputRegime regime) {
  single.SetVisible(regime == TInputRegime::Single);
  multiply.SetVisible(regime == TInputRegime::Multiply);
  quick.SetVisible(regime == TInputRegime::Quick);
}

void SetUpPointAndErase(TECCharButton& point, TECCharButton& erase) {
  point.SetCustomDraw(true);
  // The draw handlers capture the buttons by reference, so the buttons must outlive their
  // handlers.
  point.OnDrawCharButton = [&point](TObject*, TCanvas& c, TRect r) { toolface::PointerButtonFace(point, c, r); };
  erase.SetCustomDraw(true);
  erase.OnDrawCharButton = [&erase](TObject*, TCanvas& c, TRect r) { toolface::EraserButtonFace(erase, c, r); };
  for (TECCharButton* b : {&point, &erase}) {
    b->SetGroupIndex(20);
    b->SetAllowAllUp(true);
  }
}

namespace {

// Only windows that really are TQSWindow count; there are no views without a host or an active
// score.
std::vector<TQSWindow*> Views(TPaletteHost* host) {
  std::vector<TQSWindow*> views;
  TQSScore* score = host ? host->ActiveScore() : nullptr;
  if (!score) return views;
  for (int i = 0; i < score->WindowCount(); ++i)
    if (auto* view = dynamic_cast<TQSWindow*>(score->GetWindow(i))) views.push_back(view);
  return views;
}

// A tool cursor's picture and hot spot ("cursors/<NAME>.png", the hot spots
// in "cursors/hotspots.txt"), read once.
struct TCursorPicture {
  // Image stays null when the name has no hot spot, the file is not found, or decoding throws.
  std::shared_ptr<TBitmap> Image;
  int HotX = 0, HotY = 0;
};

// Each line reads "name x y", and lines that fail to parse are skipped. A repeated name keeps its
// last line, and a missing file gives an empty map.
std::map<std::string, std::pair<int, int>> ReadHotSpots() {
  std::map<std::string, std::pair<int, int>> spots;
  const std::string path = platform::FindResource("cursors/hotspots.txt");
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string name;
    int x = 0, y = 0;
    if (row >> name >> x >> y) spots[name] = {x, y};
  }
  return spots;
}

// The map entry is created even when loading fails, so a failed name is never retried. References
// into a std::map stay valid as later names are inserted.
const TCursorPicture& CursorPicture(const std::string& name) {
  static std::map<std::string, TCursorPicture> cache;
  static const std::map<std::string, std::pair<int, int>> spots = ReadHotSpots();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  TCursorPicture& picture = cache[name];
  const auto spot = spots.find(name);
  // A name needs a hot spot line before its picture is looked for at all; an empty path means no
  // picture.
  const std::string path = spot == spots.end() ? std::string() : platform::FindResource("cursors/" + name + ".png");
  if (path.empty()) return picture;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const TDecodedImage image = DecodeImage(bytes);
    picture.Image = std::make_shared<TBitmap>(image.Width, image.Height);
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) picture.Image->SetPixel(x, y, image.Pixel(x, y));
    picture.HotX = spot->second.first;
    picture.HotY = spot->second.second;
  } catch (const Exception&) {
    // A bitmap that was already allocated before the throw is dropped, so callers never see a
    // half-copied image.
    picture.Image.reset();
  }
  return picture;
}

}  // namespace

TQSWindow* ActiveView(TPaletteHost* host) {
  TQSScore* score = host ? host->ActiveScore() : nullptr;
  return score ? dynamic_cast<TQSWindow*>(score->ActiveWindow()) : nullptr;
}

bool LoadToolCursor(const std::string& name) {
  const TCursorPicture& picture = CursorPicture(name);
  if (!picture.Image) return false;
  Screen().SetCursorImage(kToolCursorSlot, *picture.Image, picture.HotX, picture.HotY);
  return true;
}

void SetToolCursor(TPaletteHost* host, const std::string& name) {
  const std::vector<TQSWindow*> views = Views(host);
  if (views.empty()) return;
  // An unknown name leaves the views on the arrow.
  const TCursor shape = LoadToolCursor(name) ? kToolCursorSlot : crDefault;
  for (TQSWindow* view : views) {
    view->SetToolCursor(shape);
    // Only SetActiveViewCursor can set ToolErases; a tool cursor here always clears it.
    view->ToolErases = false;
  }
}

void SetActiveViewCursor(TPaletteHost* host, const std::string& name) {
  TQSWindow* view = ActiveView(host);
  if (!view) return;
  // An empty name skips loading and shows the default cursor.
  view->SetToolCursor(!name.empty() && LoadToolCursor(name) ? kToolCursorSlot : crDefault);
  // ToolErases turns on only when the name equals kEraseCursor, whether or not its picture loaded.
  view->ToolErases = name == kEraseCursor;
}

void ArmViews(TPaletteHost* host, int code, bool lyrics) {
  for (TQSWindow* view : Views(host)) view->ArmPaletteItem(code, lyrics);
}

void SetModifierFace(TECCharButton& button, TModifierFace face, std::function<int()> count) {
  button.SetCustomDraw(true);
  TECCharButton* b = &button;
  // The handler owns the moved count function and keeps a raw pointer to the button.
  button.OnDrawCharButton = [b, face, count = std::move(count)](TObject*, TCanvas& c, TRect r) {
    c.Brush() = TBrush{};
    toolface::Raised(*b, r, [&](const TRect& f, TColor ink) {
      const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
      switch (face) {
        case TModifierFace::Up: toolface::Arrow(c, cx, cy, ink, true); break;
        case TModifierFace::Down: toolface::Arrow(c, cx, cy, ink, false); break;
        case TModifierFace::Chord:
          // Two heads on one stem.
          c.Pen().Color = ink;
          c.Brush().Color = ink;
          c.Ellipse(cx - 5, cy + 1, cx + 2, cy + 6);
          c.Ellipse(cx - 5, cy - 6, cx + 2, cy - 1);
          toolface::Line(c, cx + 1, cy + 3, cx + 1, cy - 11, ink, 1);
          break;
        case TModifierFace::Dot: toolface::Dots(c, cx, cy, ink, 1); break;
        case TModifierFace::DoubleDot: toolface::Dots(c, cx, cy, ink, 2); break;
        // Without a count, a tuplet draws 3 and a tremolo draws 1 stroke.
        case TModifierFace::Tuplet: toolface::Tuplet(c, cx, cy, ink, count ? count() : 3); break;
        case TModifierFace::Tremolo: toolface::Tremolo(c, cx, cy, ink, count ? count() : 1); break;
      }
    });
  };
}

TUpDown* MakeButtonUpDown(TComponent* owner, TWinControl* parent, const TECCharButton& button, const char* name,
                          int min, int max) {
  auto* ud = new TUpDown(owner);
  ud->SetName(name);
  ud->SetParent(parent);
  // The up-down sits flush against the button's right edge, with the button's top and height.
  ud->SetBounds(button.Left() + button.Width(), button.Top(), 11, button.Height());
  ud->Min = min;
  ud->Max = max;
  ud->Wrap = true;
  return ud;
}

void ReportToHost(TQSToolPage& page, TPaletteHost* host, const std::string& name) {
  // The host and name are copied into each handler, and host is tested at call time, so a null
  // host makes every handler do nothing.
  page.OnSetAttached = [host, name](bool attached) {
    if (host) host->SetPaletteAttached(name, attached);
  };
  page.OnDropped = [host, name](TPoint screen) {
    if (host) host->PaletteDropped(name, screen.X, screen.Y);
  };
  page.OnActivate = [host, name](TObject*) {
    if (host) host->PaletteActivated(name);
  };
  // key is passed by reference so that the host's dispatcher can set it to 0 once it has taken the
  // key.
  page.OnKeyDown = [host](TObject*, uint16_t& key, TShiftState shift) {
    if (host) host->PaletteKeyDown(key, shift);
  };
}

}  // namespace qs
