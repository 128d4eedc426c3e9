// The MusicXML reader's handlers of barlines, endings, repeats and the breaks a
// measure's print asks for.
#include "interchange/musicxml_reading.h"

namespace qs {
namespace mxml {

using namespace mx;

bool TReader::OnBarline(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || parent != mx::Measure || !at_.Measure) return false;
  barlines_.Mark = nullptr;
  barlines_.Depth = tag.Depth;
  barlines_.Position = at_.MeasureLength;  // a barline stands at the right unless told otherwise
  barlines_.AtRight = true;
  return true;
}

bool TReader::OnLocation(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Barline) {
    barlines_.AtRight = !SameText(text, "left") && !SameText(text, "middle");
    barlines_.Position = barlines_.AtRight ? at_.MeasureLength : 0;
  }
  return false;
}

bool TReader::OnBarStyle(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Barline && at_.Measure) {
    if (SameText(text, "light-heavy")) SetBarKind(kind::CompositionEnd);
    else if (SameText(text, "light-light")) SetBarKind(kind::SectionEnd);
    // A heavy-light bar ends the music at a measure's end and opens it
    // at its start (a repeat sign that follows replaces it).
    else if (SameText(text, "heavy-light"))
      SetBarKind(barlines_.Position == 0 ? kind::CompositionBegin : kind::CompositionEnd);
  }
  return false;
}

bool TReader::OnRepeat(const TQSTag&, int parent) {
  if (parent != Barline || !at_.Measure) return false;
  {
    const std::optional<std::string_view> dir = AttributeOf(index_, mx::Direction);
    SetBarKind(dir && SameText(*dir, "backward") ? kind::RepeatClose : kind::RepeatOpen);
  }
  return false;
}

bool TReader::OnEnding(const TQSTag&, int parent) {
  return parent == Barline && at_.Measure;
}

bool TReader::OnPrint(const TQSTag&, int parent) {
  return parent == mx::Measure && at_.Measure;
}

bool TReader::OnNewSystem(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == Print && SameText(text, "yes") && at_.Measure->Index > 0)
    EnsureColumn(at_.Measure->Index - 1)->Fields.SystemBreak = 1;
  return false;
}

bool TReader::OnNewPage(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  // The measure opens the new page: the page ends after the one before it.
  if (parent == Print && SameText(text, "yes") && at_.Measure->Index > 0)
    EnsureColumn(at_.Measure->Index - 1)->Fields.PageBreak = 1;
  return false;
}

// The system layout of the defaults (a child of the root's child) or of a
// measure's print.
bool TReader::OnSystemLayout(const TQSTag& tag, int parent) {
  return !tag.IsAttribute && ((parent == Print && at_.Measure) || (parent == 0 && tag.Depth == rootDepth_ + 2));
}

// A distance between systems, or above a page's first: the first one each
// place gives counts.
bool TReader::OnSystemDistance(const TQSTag& tag, int parent) {
  // A hundred staff spaces and more is no distance between systems.
  constexpr double kMost = 1000;
  double v = 0;
  if (tag.IsAttribute || parent != SystemLayout || !TryStrToFloat(Trim(Text(tag)), v) || !std::isfinite(v) || v < 0 ||
      v >= kMost)
    return false;
  TImportData::TSystemDistances* distances = &data_.DefaultSystemDistances;
  if (tag.Depth >= 2 && ctx_[static_cast<size_t>(tag.Depth - 2)] == Print) {
    if (!at_.Part || at_.Part->Index != 0 || !at_.Measure) return false;
    distances = &data_.PrintSystemDistances[at_.Measure->Index];
  }
  double& distance = tag.Code == TopSystemDistance ? distances->Top : distances->Between;
  if (distance < 0) distance = v;
  return false;
}

bool TReader::OnMeasureStyle(const TQSTag&, int parent) { return parent == Attributes && at_.Measure; }

bool TReader::OnMultipleRest(const TQSTag& tag, int parent) {
  // The file shows this measure and the ones after it as one rest of that
  // many measures; whether they rest in every part is seen at the end.
  if (parent == MeasureStyle && at_.Measure) {
    const int count = NumberOf(Text(tag), 0);
    if (count > 1) {
      int& known = data_.MultiRests[at_.Measure->Index];
      known = std::max(known, std::min(count, 9999));
      const std::optional<std::string_view> symbols = AttributeOf(index_, mx::UseSymbols);
      if (symbols && SameText(Trim(*symbols), "yes")) data_.MultiRestSymbols.insert(at_.Measure->Index);
    }
  }
  return false;
}

}  // namespace mxml
}  // namespace qs
