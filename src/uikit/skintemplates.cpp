// The five skins of the program. Their pictures are image files among the
// program's resources ("skins/<Skin>-<Role>.png", drawn by tools/skinart);
// a picture that cannot be read leaves its role empty, and the frame draws
// without it.
#include <fstream>
#include <iterator>
#include <map>

#include "platform/bitmap.h"
#include "platform/imagereader.h"
#include "platform/paths.h"
#include "uikit/interface.h"
#include "uikit/skin.h"

namespace qs {

namespace {

// The key colour of the transparent parts of caption buttons.
constexpr TColor kButtonKey = RGB(255, 0, 255);

// Looks a picture up by name in a per-process cache, so every skinned window shares one bitmap per
// name. On a miss it finds "skins/<name>.png" among the resources, decodes it and copies it pixel
// by pixel into a new bitmap whose transparent colour is kButtonKey. It returns null when the
// resource is not found or decoding throws.
TSkinPicture LoadPicture(const std::string& name) {
  // Read once per process: every skinned window shares the pictures.
  static std::map<std::string, TSkinPicture> cache;
  // A cached null is returned here too, so a missing or unreadable picture is looked for only once
  // per process.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  TSkinPicture picture;
  const std::string path = platform::FindResource("skins/" + name + ".png");
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      const TDecodedImage image = DecodeImage(bytes);
      picture = std::make_shared<TBitmap>(image.Width, image.Height);
      for (int y = 0; y < image.Height; ++y) {
        uint32_t* line = picture->ScanLine(y);
        for (int x = 0; x < image.Width; ++x) {
          const TColor c = image.Pixel(x, y);
          // Repacks the colour with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. For
          // example, red 200, green 100 and blue 50 give (200 << 16) | (100 << 8) | 50.
          line[x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
      }
      picture->SetTransparentColor(kButtonKey);
    } catch (const Exception&) {
      // Drops the partly filled bitmap, so the role stays empty rather than holding an incomplete
      // picture.
      picture.reset();
    }
  }
  // Stores the result even when it is null; see the early return above.
  cache[name] = picture;
  return picture;
}

// Says which caption pictures a skin has beyond the three active ones, which are always loaded.
struct TCaptionFiles {
  const char* Skin;
  bool Inactive;     // left, centre and right for an inactive window
  bool InactiveRight;  // only the right end for an inactive window
  bool MinRight;
};

// Loads "<Skin>-CaptionLeft" and the other caption roles. A role whose flag is off is not
// assigned, so it keeps its previous value, which is null on a freshly built caption.
void SetCaptionFiles(TECFormCaption& c, const TCaptionFiles& f) {
  const std::string s = std::string(f.Skin) + "-";
  c.ActiveLeftPicture = LoadPicture(s + "CaptionLeft");
  c.ActiveCenterPicture = LoadPicture(s + "CaptionCenter");
  c.ActiveRightPicture = LoadPicture(s + "CaptionRight");
  if (f.Inactive) {
    c.DeactiveLeftPicture = LoadPicture(s + "DeCaptionLeft");
    c.DeactiveCenterPicture = LoadPicture(s + "DeCaptionCenter");
  }
  // Either flag brings the inactive right end, so a skin with only InactiveRight gets that piece
  // alone.
  if (f.Inactive || f.InactiveRight) c.DeactiveRightPicture = LoadPicture(s + "DeCaptionRight");
  if (f.MinRight) c.ActiveMinRightPicture = LoadPicture(s + "CaptionMinRight");
  // The platform's dialog font, 8 points, bold.
  c.Font = TFont();
  c.Font.SetSize(8);
  c.Font.Style = fsBold;
  c.Font.Color = clCaptionText;
}

// Which border pictures a skin has.
enum TBorderSet : uint8_t { kEdges = 1, kCorners = 2, kInactiveEdges = 4, kInactiveCorners = 8, kInactiveRightTop = 16 };

// Each bit of set loads one group of "<skin>-<Role>" pictures. For example, kEdges | kCorners
// loads seven pictures and leaves every "De" role untouched.
void SetBorder(TECFormBorder& b, const char* skin, int set) {
  const std::string s = std::string(skin) + "-";
  if (set & kEdges) {
    b.LeftPicture = LoadPicture(s + "Left");
    b.RightPicture = LoadPicture(s + "Right");
    b.BottomPicture = LoadPicture(s + "Bottom");
  }
  if (set & kCorners) {
    b.LeftTopPicture = LoadPicture(s + "LeftTop");
    b.RightTopPicture = LoadPicture(s + "RightTop");
    b.LeftBottomPicture = LoadPicture(s + "LeftBottom");
    b.RightBottomPicture = LoadPicture(s + "RightBottom");
  }
  if (set & kInactiveEdges) {
    b.DeLeftPicture = LoadPicture(s + "DeLeft");
    b.DeRightPicture = LoadPicture(s + "DeRight");
    b.DeBottomPicture = LoadPicture(s + "DeBottom");
  }
  if (set & kInactiveCorners) {
    b.DeLeftTopPicture = LoadPicture(s + "DeLeftTop");
    b.DeLeftBottomPicture = LoadPicture(s + "DeLeftBottom");
    b.DeRightBottomPicture = LoadPicture(s + "DeRightBottom");
  }
  // DeRightTop comes with either bit, so the Main skin (kInactiveRightTop) gets only this inactive
  // corner.
  if (set & (kInactiveCorners | kInactiveRightTop)) b.DeRightTopPicture = LoadPicture(s + "DeRightTop");
}

// Appends a square caption button of size by size pixels. Every template button is right-aligned,
// so left is the distance of the button's right edge from the window's. Order matters because
// ButtonAt returns the first visible button under a point.
void AddButton(TECFormDesigner& d, TECButtonStyle style, int left, int top, int size, bool transparent,
               const std::string& picture) {
  TECFormButton& b = *d.Buttons().Add();
  b.Style = style;
  b.Left = left;
  b.Top = top;
  b.Width = b.Height = size;
  b.RightAlign = true;
  b.Transparent = transparent;
  b.Picture = LoadPicture(picture);
}

// A template form: a plain form holding the skin's designer.
class TSkinTemplateForm : public TForm {
 public:
  // The form is the designer's owner. The form is new here, so the designer constructor's check
  // for an existing designer does not raise.
  TSkinTemplateForm(const char* className, const char* name) : TForm(nullptr), className_(className) {
    SetName(name);
    Designer = new TECFormDesigner(this);
    Designer->SetName("FormDesigne");
  }
  const char* ClassName() const override { return className_; }
  TECFormDesigner* Designer;

 private:
  const char* className_;
};

// Gives the corner ellipse the same width and height. It sets Active last, after every other
// setting of the skin has been made.
void Finish(TECFormDesigner& d, int ellipse) {
  d.FullScreen = false;
  d.FullMaxSize = false;
  d.SetWidthEllipse(ellipse);
  d.SetHeightEllipse(ellipse);
  d.SetActive(true);
}

}  // namespace

TSkinPicture LoadSkinPicture(const std::string& name) { return LoadPicture(name); }

TSkinPicture ProgramIcon() {
  // This is the same cached bitmap LoadSkinPicture("Program-Icon") returns, so the Transparent
  // flag set below is seen by every holder.
  TSkinPicture icon = LoadPicture("Program-Icon");
  // Its rounded corners let the caption show through.
  if (icon) icon->Transparent = true;
  return icon;
}

// Builds a template form for kind and hands it back as a TForm. The unique_ptr to the derived form
// converts on return.
std::unique_ptr<TForm> CreateSkinTemplate(int kind) {
  using enum TECButtonStyle;
  std::unique_ptr<TSkinTemplateForm> form;
  switch (kind) {
    case skinkind::Normal: {
      form = std::make_unique<TSkinTemplateForm>("TFNormalDesigne", "FNormalDesigne");
      TECFormDesigner& d = *form->Designer;
      TECFormCaption& c = d.CaptionSetting();
      // Inactive left, centre and right pictures and a minimized right end.
      SetCaptionFiles(c, {"Normal", true, false, true});
      c.Height = 24;
      c.TextLeft = 10;
      c.Color = clBtnFace;
      SetBorder(d.BorderSetting(), "Normal", kEdges | kCorners | kInactiveEdges | kInactiveCorners);
      AddButton(d, bsClose, 4, 3, 19, true, "Normal-Close");
      Finish(d, 4);
      break;
    }
    case skinkind::Main: {
      form = std::make_unique<TSkinTemplateForm>("TFMainDesigne", "FMainDesigne");
      TECFormDesigner& d = *form->Designer;
      TECFormCaption& c = d.CaptionSetting();
      SetCaptionFiles(c, {"Main", false, false, true});
      c.Height = 29;
      c.IconVisible = true;
      c.IconLeft = 6;
      c.IconTop = 6;
      c.TextLeft = 32;
      c.TextRight = 70;
      c.Color = clBtnFace;
      // Inactive edges, but only the right top among the inactive corners.
      SetBorder(d.BorderSetting(), "Main", kEdges | kCorners | kInactiveEdges | kInactiveRightTop);
      AddButton(d, bsClose, 6, 5, 19, true, "Main-Close");
      AddButton(d, bsMinimized, 44, 5, 19, true, "Main-Minimize");
      // Maximize and Restore both sit 25 pixels from the right edge, so they share one place in
      // the caption.
      AddButton(d, bsMaximized, 25, 5, 19, true, "Main-Maximize");
      AddButton(d, bsNormal, 25, 5, 19, true, "Main-Restore");
      Finish(d, 9);
      break;
    }
    case skinkind::Small: {
      form = std::make_unique<TSkinTemplateForm>("TFSmallDesigne", "FSmallDesigne");
      TECFormDesigner& d = *form->Designer;
      TECFormCaption& c = d.CaptionSetting();
      SetCaptionFiles(c, {"Small", false, true, false});
      c.Height = 17;
      c.TextLeft = 4;
      c.TextRight = 20;
      c.Color = clBtnFace;
      SetBorder(d.BorderSetting(), "Small", kEdges);
      AddButton(d, bsClose, 3, 1, 14, false, "Small-Close");
      Finish(d, 2);
      break;
    }
    case skinkind::Tool: {
      form = std::make_unique<TSkinTemplateForm>("TFToolsDesigne", "FToolsDesigne");
      TECFormDesigner& d = *form->Designer;
      TECFormCaption& c = d.CaptionSetting();
      SetCaptionFiles(c, {"Tools", false, true, false});
      c.Height = 17;
      c.TextLeft = 4;
      c.TextRight = 18;
      c.Color = clBlack;
      // The Tools skin takes its caption and button pictures from "Tools" but its borders from
      // "Small".
      SetBorder(d.BorderSetting(), "Small", kEdges);
      AddButton(d, bsClose, 2, 1, 14, false, "Tools-Close");
      AddButton(d, bsCustom, 15, 1, 14, false, "Tools-Custom");
      Finish(d, 2);
      break;
    }
    case skinkind::Middle: {
      form = std::make_unique<TSkinTemplateForm>("TFMiddleDesigne", "FMiddleDesigne");
      TECFormDesigner& d = *form->Designer;
      TECFormCaption& c = d.CaptionSetting();
      // Uses the Normal caption pictures without inactive ones or a minimized right end, and takes
      // its borders from Small.
      SetCaptionFiles(c, {"Normal", false, false, false});
      c.Height = 24;
      c.TextLeft = 2;
      c.TextRight = 16;
      c.Color = clBtnFace;
      SetBorder(d.BorderSetting(), "Small", kEdges);
      AddButton(d, bsClose, 2, 2, 19, true, "Normal-Close");
      Finish(d, 4);
      break;
    }
    // Any other kind returns null before a form is made.
    default: return nullptr;
  }
  return form;
}

}  // namespace qs
