#pragma once
// The score's own texts as the exports name them: the texts of its first
// page, the title among them and the author line.
#include <string>
#include <vector>

namespace qs {

class TQSScore;
class TQSText;

// A text's lines joined by blanks, empty lines left out.
std::string JoinedLines(const TQSText& text);
// The texts of the score's first page that hold any words, in their order.
std::vector<const TQSText*> FirstPageTexts(const TQSScore& score);
// The title: the first of those that is not the composer's, poet's or
// rights text, nor (without a composer) a right-aligned author line.
const TQSText* ScoreTitleText(const TQSScore& score);
// The title's words, empty without one.
std::string ScoreTitle(const TQSScore& score);

}  // namespace qs
