#pragma once
// Drum styles: the note heads of percussion notes, one style file (".drm")
// each in the "Templates" folder, listed by the index "Drums.ini". The
// Notes palette owns the list; the styles are read the first time they are
// drawn or used. TFChooseDrum drops down a grid of the styles' heads.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "palettes/dropdown.h"
#include "palettes/libraryfile.h"
#include "score/headstyles.h"

namespace qs {

class TCanvas;
class TScrollBox;
class TECCharButton;

inline constexpr TLibraryIndexKeys kDrumIndex{"Drums.ini", "Drums", "Drum", ".drm"};

class TECDrumDescription : public TTemplateFile<TECDrumDescription> {
 public:
  static constexpr const char* kExtension = ".drm";
  std::string Name, Text, FileName;
  std::string FontName;  // the music font until the file names another
  int FontSize = 100;
  bool Loaded = false;   // set as soon as a read starts: a style is read once
  // Byte 4 the head's music-font character, bytes 2 and 3 the stem length
  // in layout units, bit 7 of byte 6 the stem 2 pixels further left.
  std::array<uint8_t, 8> Head{};
  uint16_t Version = 0;

  TECDrumDescription();
  // Raises EReadError "File is not drum style" or "Version of file is more
  // then 3.2"; the fields read before stay set.
  void LoadFromStream(TStream& s);
  // Reads the style file once (a missing or bad file leaves it empty).
  void EnsureLoaded();
  uint8_t HeadGlyph() const { return Head[4]; }
  int StemLength() const { return Head[2] | Head[3] << 8; }
  bool StemLeft() const { return (Head[6] & 0x80) != 0; }
};

using TDrumStyles = std::vector<std::unique_ptr<TECDrumDescription>>;
// The styles the index lists whose files exist, in index order, not read.
TDrumStyles LoadDrumStyles();
// The name a style is shown by: the shipped styles keep the English names
// their files give them and are shown by their names in the interface
// language; any other name is shown as it is.
std::string ShownDrumStyleName(const std::string& name);

// Paints a style's head with its stem into rect (a standard head without a
// style), in black or grey.
void PaintDrumStyle(TCanvas& canvas, const TRect& rect, const TECDrumDescription* style, bool grey);
// The style on a button's face, with the raised look of tool buttons; the
// style is read first when it was not.
void DrawDrumStyle(const TECCharButton& button, TCanvas& canvas, const TRect& rect, TECDrumDescription* style);

// The head style code of drum style index in a score.
constexpr int DrumHeadCode(int index) { return headstyle::FirstDrum + index; }
constexpr int kStandardDrumHead = 255;

class TQSScore;
// Drum heads are numbered twice: the palette, the drum map file and the
// drum map grids number a style by its place in the palette's list; a
// score numbers its drum instruments by their place in its own list, which
// a style joins under its name when the score first needs it, and which may
// hold instruments of its own (an imported file's, an older palette's).
// These two are the one translation between them.
//
// The score's drum instrument for style index, registered when the score
// lacks it; 255 (the standard head) for 255 or for an index that names
// neither a style nor (past the list, as StyleOfDrumHead gives it) an
// instrument of the score.
int DrumHeadOfStyle(TQSScore& score, TDrumStyles& styles, int index);
// The style index a grid shows for the score's drum instrument head: the
// style of its name; an instrument no style names comes after the list
// (the list's size + head), so that it comes back unchanged; 255 stays.
int StyleOfDrumHead(const TQSScore& score, const TDrumStyles& styles, int head);
// The head code a drum note of style index gets in score. With a style of
// the list, every style is registered with the score first; an index past
// the list gives 0, the standard head.
int RegisterDrumStyles(TQSScore& score, TDrumStyles& styles, int index);

class TFChooseDrum : public TDropDownPicker {
 public:
  explicit TFChooseDrum(TComponent* owner);
  const char* ClassName() const override { return "TFChooseDrum"; }
  // Builds the grid of styles (the standard head first when WithStandard);
  // may run again on an open picker, which reuses its buttons.
  void FillDrumButtons(TDrumStyles& styles);
  // The caller's current style (255 the standard head).
  void SetDrumStyle(int index) { current_ = index; }
  int DrumStyle() const { return current_; }
  bool WithStandard = false;
  // The index of the clicked style, 255 for the standard head.
  std::function<void(TObject* sender, int index)> OnChoose;
  TScrollBox* SBDrums = nullptr;
  std::vector<TECCharButton*> Buttons;  // the styles', then the standard one

 private:
  int current_ = 0;
};

// Drops a new picker down below control, preset with current; a click on a
// style hands its index to chosen. While it is open the Helper tells of
// the drum styles.
TFChooseDrum* DropDownDrumStyles(TDrumStyles& styles, const TControl& control, int current,
                                 std::function<void(int index)> chosen);

// Makes b a drum styles button that is nothing but its arrow: drawn as the
// arrow over all its width but a pixel, and a click anywhere on it calls
// open.
void MakeDrumStylesArrow(TECCharButton& b, std::function<void()> open);

}  // namespace qs
