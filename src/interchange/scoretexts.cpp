/*
 * Picks the score's title from its texts: each first-page text item with non-empty joined lines is
 * tried in the order of the score's items, and the first one that neither equals the composer,
 * poet or rights nor is an author line is the title.
 */
#include "interchange/scoretexts.h"

#include "score/pageobjects.h"
#include "score/score.h"

namespace qs {

std::string JoinedLines(const TQSText& text) {
  std::string joined;
  for (const std::string& line : text.Lines) {
    if (line.empty()) continue;
    // Empty lines are skipped, so lines "A", "", "B" join as "A B" with single blanks and no
    // leading blank.
    joined += (joined.empty() ? "" : " ") + line;
  }
  return joined;
}

std::vector<const TQSText*> FirstPageTexts(const TQSScore& score) {
  std::vector<const TQSText*> texts;
  for (const TQSItem* item : score.Items) {
    const auto* text = dynamic_cast<const TQSText*>(item);
    if (text && text->ItemType == kind::Text && text->Fields.Page == 1 && !JoinedLines(*text).empty())
      texts.push_back(text);
  }
  return texts;
}

const TQSText* ScoreTitleText(const TQSScore& score) {
  for (const TQSText* text : FirstPageTexts(score)) {
    const std::string joined = JoinedLines(*text);
    // A text matching one of these fields is that field's line, not the title.
    if (joined == score.Composer || joined == score.Poet || joined == score.Rights) continue;
    // Without a composer a right-aligned text is the author line, even
    // where no title stands above it.
    if (score.Composer.empty() && text->Alignment() == TQSText::TAlignment::Right) continue;
    return text;
  }
  return nullptr;
}

std::string ScoreTitle(const TQSScore& score) {
  const TQSText* text = ScoreTitleText(score);
  // Without any title text, the title is an empty string.
  return text ? JoinedLines(*text) : std::string();
}

}  // namespace qs
