// The distances between systems as a MusicXML file gives them and as the
// piece's row offsets hold them.
#include "base/mathutil.h"
#include "interchange/musicxml_reader.h"
#include "platform/gui.h"
#include "score/page.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs::mxml {

namespace {

// The distance the layout sets a system below the one above before its
// row offset, in tenths of a millimetre: the page's distance between
// staves at the score's staff size; a page's first system stands that
// distance, unscaled, below the top margin.
double BaseDistance(const TQSScore& score, bool top) {
  const double interval = static_cast<double>(score.Page.Tenths(TQSPage::dInterval).Value());
  return top ? interval : interval * score.Scale / 100;
}

// A file's tenth (a tenth of a staff space) in tenths of a millimetre.
double FileTenth(const TQSScore& score) {
  return static_cast<double>(score.Page.Tenths(TQSPage::dLineSpace).Value()) * score.Scale / 100 / 10;
}

}  // namespace

std::vector<TBrokenSystem> SystemsByBreaks(const TQSPiece& piece, int measures) {
  std::vector<TBrokenSystem> out;
  for (int m = 1; m < measures; ++m)
    if (piece.EndsSystem(m - 1)) out.push_back({m, piece.EndsPage(m - 1)});
  return out;
}

// To the layout unit, the difference and not its ends: a distance written
// from an offset reads back as that offset.
int SystemRowOffset(const TQSScore& score, double tenths, bool top) {
  return Round((tenths * FileTenth(score) - BaseDistance(score, top)) * ScreenPixelsPerInch() / 254.0 * 8);
}

double SystemDistance(const TQSScore& score, int offset, bool top) {
  const double tenth = FileTenth(score);
  return tenth > 0 ? (BaseDistance(score, top) + offset * 254.0 / ScreenPixelsPerInch() / 8) / tenth : 0;
}

}  // namespace qs::mxml
