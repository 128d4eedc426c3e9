#pragma once
// The MusicXML reader's score header: the texts made from the work,
// movement and identification, the credits, and the file's page and
// scaling.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "score/page.h"
#include "score/pageobjects.h"
#include "score/score.h"

namespace qs {
namespace mxml {

// A text made from the work, movement or identification, with its role
// ("title", "composer", "lyricist", "rights"): credits replace them.
struct THeaderText {
  TQSText* Text;
  std::string Role;
};

// The words of a credit, with their place in the file's tenths (-1 where
// the file gives none).
struct TCreditWords {
  std::string Text;
  double X = -1, Y = -1;  // tenths, with their fractions
  std::string Justify, Valign;
  int Points = 0;
  uint8_t Style = 0;  // font style bits: bold, italic
};

// A credit of the first page, placed when all are read.
struct TPendingCredit {
  std::string Type;
  std::vector<std::string> Lines;
  TCreditWords Words;
};

// A page's margins in the file's tenths; -1 where the file gives none.
struct TFileMargins {
  double Left = -1, Right = -1, Top = -1, Bottom = -1;
  bool Any() const { return Left >= 0 || Right >= 0 || Top >= 0 || Bottom >= 0; }
};

struct THeaderState {
  std::vector<THeaderText> Texts;
  bool TitleLine = false, MovementLine = false;
  std::string Creator;
  TQSText* Text = nullptr;  // the last title or creator text made
  // The credit being read: its page, its type and its texts.
  int CreditDepth = -1;
  int CreditPage = 1;
  std::string CreditType;
  std::vector<TCreditWords> CreditWords;
  // The credits of the first page read so far.
  std::vector<TPendingCredit> PendingCredits;
  // The file's page in its tenths, and the millimetres of its tenths; 0
  // where it gives none.
  double FilePageWidth = 0, FilePageHeight = 0;
  double FileMillimeters = 0, FileTenths = 0;
  // The page margins of the defaults and of the first measure's print (the
  // first page's own), those for odd pages or both first, for even pages
  // second; the ones being read, where they count.
  TFileMargins DefaultMargins[2], FirstPageMargins[2];
  TFileMargins* OpenMargins = nullptr;

  double FileMillimetersPerTenth() const {
    return FileMillimeters > 0 && FileTenths > 0 ? FileMillimeters / FileTenths : 7.0 / 40;
  }

  // A length in the file's tenths in tenths of a millimetre, to a
  // hundredth of a millimetre.
  long double TenthsOfMm(double fileTenths) const {
    return std::round(fileTenths * FileMillimetersPerTenth() * 100) / 10;
  }

  // The page size the file gives becomes the page's: the named paper it
  // is, in its orientation, or a custom size. A size that is no sheet of
  // paper leaves the page as it is.
  void SizeToPage(TQSPage& page) const {
    if (FilePageWidth > 0 && FilePageHeight > 0) page.SetSheet(TenthsOfMm(FilePageWidth), TenthsOfMm(FilePageHeight));
  }

  // The margins the file gives its first page (an odd one) become the
  // page's, in millimetres as the file measures them; margins that would
  // leave less than half the page's width or height to print on are no
  // page's, and the page keeps its own.
  void MarginsToPage(TQSPage& page) const {
    const TFileMargins* given = nullptr;
    for (const TFileMargins* m : {&FirstPageMargins[0], &FirstPageMargins[1], &DefaultMargins[0], &DefaultMargins[1]})
      if (!given && m->Any()) given = m;
    if (!given) return;
    auto tenthsOfMm = [&](double fileTenths, int dimension) -> long double {
      return fileTenths < 0 ? page.Tenths(dimension).Value() : TenthsOfMm(fileTenths);
    };
    const long double left = tenthsOfMm(given->Left, TQSPage::dLeftMargin);
    const long double right = tenthsOfMm(given->Right, TQSPage::dRightMargin);
    const long double top = tenthsOfMm(given->Top, TQSPage::dTopMargin);
    const long double bottom = tenthsOfMm(given->Bottom, TQSPage::dBottomMargin);
    if (!(left + right <= page.Tenths(TQSPage::dWidth).Value() / 2) ||
        !(top + bottom <= page.Tenths(TQSPage::dHeight).Value() / 2))
      return;
    page.Fields.LeftMargin = left;
    page.Fields.RightMargin = right;
    page.Fields.TopMargin = top;
    page.Fields.BottomMargin = bottom;
  }

  // The staff height the file's scaling gives (millimetres for so many
  // tenths, a staff being 40 tenths high) becomes the score's engraving
  // scale, within the scales the score allows, where it differs from the
  // score's own staff by more than 15 in 100: the usual staff sizes of other
  // programs keep the score's own, whose staff spaces are whole pixels.
  void ScaleFromFile(TQSScore& score, bool ownPages) const {
    if (FileMillimeters <= 0 || FileTenths <= 0) return;
    const double staffTenthsOfMm = 40 * FileMillimeters / FileTenths * 10;
    const double ownStaff = static_cast<double>(score.Page.Tenths(TQSPage::dLineSpace).Value()) * 4;
    if (!(ownStaff > 0)) return;
    const double ratio = staffTenthsOfMm / ownStaff;
    if (ratio > 0.85 && ratio < 1.15 && !(ownPages && ratio < 1)) return;
    score.Scale = std::clamp(static_cast<int>(std::lround(100 * ratio)), kMinScale, kMaxScale);
  }
};

}  // namespace mxml
}  // namespace qs
