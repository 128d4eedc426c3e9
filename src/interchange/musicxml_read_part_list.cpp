// The MusicXML reader's handlers of identification, the part list and the parts' instruments.
#include "interchange/musicxml_reading.h"

namespace qs {
namespace mxml {

using namespace mx;

bool TReader::OnScoreHeader(const TQSTag&, int) {
  return true;
}

bool TReader::OnPart(const TQSTag& tag, int) {
  // A part element anywhere else (inside a note of a damaged file) is no
  // part: it would end the one being read while its notes still use it.
  if (tag.IsAttribute || tag.Depth != rootDepth_ + 1) return false;
  EndOttavas();
  spanners_.Pedals.clear();
  spanners_.Volta = nullptr;
  at_.Part = nullptr;
  directions_.TempoInForce = ++at_.PartsRead == 1 ? piece_.Tempo() : 0;
  at_.Measure = nullptr;
  return true;
}

bool TReader::OnWorkTitle(const TQSTag& tag, int) {
  const std::string text(Text(tag));
  Title(text, false, tag.Code == WorkNumber);
  return true;
}

bool TReader::OnMovementTitle(const TQSTag& tag, int) {
  const std::string text(Text(tag));
  Title(text, true, tag.Code == MovementNumber);
  return true;
}

bool TReader::OnCreator(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent != Identification) return false;
  header_.Creator = text;
  return true;
}

// The creator just read is the composer or the lyricist.
void TReader::CreatorType(std::string_view text) {
  if (SameText(text, "composer")) {
    score_.Composer = header_.Creator;
    CreatorText(header_.Creator, true);
  } else if (SameText(text, "poet") || SameText(text, "lyricist")) {
    score_.Poet = header_.Creator;
    CreatorText(header_.Creator, false);
  }
}

bool TReader::OnRights(const TQSTag& tag, int parent) {
  const std::string text(Text(tag));
  if (parent != Identification) return false;
  score_.Rights = text;
  if (Trim(text).empty()) return true;
  header_.Text = NewText(text, 10, (PageWidthUnits() - TextWidthOf(text, 10)) / 2,
                  Px(score_.Page.Tenths(TQSPage::dHeight).Value() -
                     score_.Page.Tenths(TQSPage::dBottomMargin).Value()) * 8 - 80);
  header_.Texts.push_back({header_.Text, "rights"});
  return true;
}

// ------------------------------------------------------------- credits
// Texts the file places on its pages itself (titles, composers, rights):
// those of the first page are printed where the file puts them.

bool TReader::OnCredit(const TQSTag& tag, int) {
  if (tag.IsAttribute) return false;
  header_.CreditDepth = tag.Depth;
  header_.CreditPage = 1;
  header_.CreditType.clear();
  header_.CreditWords.clear();
  return true;
}

bool TReader::OnCreditPage(const TQSTag& tag, int parent) {
  if (parent == Credit) header_.CreditPage = NumberOf(Text(tag), 1);
  return false;
}

bool TReader::OnCreditType(const TQSTag& tag, int parent) {
  // The first type names the credit's role.
  if (parent == Credit && header_.CreditType.empty()) header_.CreditType = Trim(Text(tag));
  return false;
}

bool TReader::OnCreditWords(const TQSTag& tag, int parent) {
  if (parent != Credit || tag.IsAttribute) return false;
  TCreditWords words;
  words.Text = TextAsWritten(tag);
  header_.CreditWords.push_back(std::move(words));
  return true;
}

// The attributes of a credit's words: where they stand and how.
bool TReader::OnCreditWordsAttribute(const TQSTag& tag, int parent) {
  if (tag.Code == DefaultY && parent == Words && lyrics_.Lyric) WordsDefaultY(Text(tag));
  if (parent != CreditWords || header_.CreditWords.empty()) return false;
  TCreditWords& w = header_.CreditWords.back();
  switch (tag.Code) {
    case DefaultX: w.X = TenthsOf(Text(tag)); break;
    case DefaultY: w.Y = TenthsOf(Text(tag)); break;
    case Justify: w.Justify = Trim(Text(tag)); break;
    case Halign: if (w.Justify.empty()) w.Justify = Trim(Text(tag)); break;
    case Valign: w.Valign = Trim(Text(tag)); break;
    case FontSize: w.Points = NumberOf(Text(tag), 0); break;
    default: break;
  }
  return false;
}

bool TReader::OnScaling(const TQSTag& tag, int) { return !tag.IsAttribute; }

bool TReader::OnScalingValue(const TQSTag& tag, int parent) {
  if (parent != Scaling) return false;
  double v = 0;
  if (!TryStrToFloat(Trim(Text(tag)), v) || !std::isfinite(v) || v <= 0 || v > 1e6) return false;
  (tag.Code == Millimeters ? header_.FileMillimeters : header_.FileTenths) = v;
  return false;
}

// The page size of the defaults (the first one the file gives).
bool TReader::OnPageSize(const TQSTag& tag, int parent) {
  double& size = tag.Code == PageWidth ? header_.FilePageWidth : header_.FilePageHeight;
  if (!tag.IsAttribute && parent == PageLayout && size == 0) size = std::clamp(TenthsOf(Text(tag)), 0.0, 1e6);
  return false;
}

// The page layout of the defaults (a child of the root's child), or of the
// first measure's print, which sets the first page's.
bool TReader::OnPageLayout(const TQSTag& tag, int parent) {
  if (tag.IsAttribute) return false;
  if (parent == 0) return tag.Depth == rootDepth_ + 2;
  return parent == Print && at_.Part && at_.Part->Index == 0 && at_.Measure && at_.Measure->Index == 0;
}

// The margins of odd pages (or of both) and of even pages: the first each
// place gives counts.
bool TReader::OnPageMargins(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || parent != PageLayout) return false;
  const std::optional<std::string_view> type = AttributeOf(index_, mx::Type);
  const bool even = type && SameText(Trim(*type), "even");
  const bool inPrint = tag.Depth >= 2 && ctx_[static_cast<size_t>(tag.Depth - 2)] == Print;
  TFileMargins& margins = (inPrint ? header_.FirstPageMargins : header_.DefaultMargins)[even ? 1 : 0];
  header_.OpenMargins = margins.Any() ? nullptr : &margins;
  return true;
}

bool TReader::OnPageMargin(const TQSTag& tag, int parent) {
  if (tag.IsAttribute || parent != PageMargins || !header_.OpenMargins) return false;
  const double v = TenthsOf(Text(tag));
  if (v < 0) return false;
  TFileMargins& m = *header_.OpenMargins;
  (tag.Code == LeftMargin ? m.Left : tag.Code == RightMargin ? m.Right : tag.Code == TopMargin ? m.Top : m.Bottom) = v;
  return false;
}

// The text as the file breaks it into lines. The tag list drops line ends
// from texts, where they are the file's own layout; in a credit's words
// and a part's names they are the lines the file prints. Elements holding
// more than text keep the list's text.
std::string TReader::TextAsWritten(const TQSTag& tag) const {
  const std::string_view doc = tags_.Document();
  size_t p = tags_.OffsetOf(tag);
  if (p >= doc.size() || doc[p] != '<') return std::string(Text(tag));
  char quote = 0;
  for (++p; p < doc.size(); ++p) {
    const char c = doc[p];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (p >= doc.size() || doc[p - 1] == '/') return std::string(Text(tag));
  const size_t end = doc.find('<', p + 1);
  if (end == std::string::npos || doc.compare(end, 2, "</") != 0) return std::string(Text(tag));
  std::string raw;
  for (size_t i = p + 1; i < end; ++i) {
    const char c = doc[i];
    if (c == '\r') {
      raw += '\n';
      if (i + 1 < end && doc[i + 1] == '\n') ++i;
    } else if (c != '\t') {
      raw += c;
    }
  }
  std::string text;
  AppendXmlText(text, raw);
  return text;
}

// A position or size in tenths; -1 for none (or one beyond any page).
double TReader::TenthsOf(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(Trim(text), v) || !std::isfinite(v) || std::fabs(v) > 1e6) return -1;
  return v;
}

void TReader::FinishCredit() {
  header_.CreditDepth = -1;
  if (header_.CreditPage != 1 || SameText(header_.CreditType, "page number") ||
      SameText(header_.CreditType, "part name"))
    return;
  TCreditWords* open = nullptr;
  std::vector<std::string> lines;
  auto place = [&] {
    if (open && !lines.empty()) header_.PendingCredits.push_back({header_.CreditType, lines, *open});
    lines.clear();
  };
  for (TCreditWords& w : header_.CreditWords) {
    // Words without a place of their own go on where the words before end.
    const bool follows = open && w.X < 0 && w.Y < 0;
    if (!follows) {
      place();
      open = &w;
    }
    std::string text = w.Text;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    size_t from = 0;
    for (bool first = true;; first = false) {
      const size_t end = text.find('\n', from);
      const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
      if (first && follows && !lines.empty()) lines.back() += line;
      else lines.push_back(line);
      if (end == std::string::npos) break;
      from = end + 1;
    }
  }
  place();
  header_.CreditWords.clear();
}

// The credits of the first page, placed once all are read: a file that
// places texts on its page shows those and not also the titles and
// creators of its work, movement and identification; and a file that
// measures its credits from the top of the page (below its foot, or its
// title in the lower half) has them measured so.
void TReader::PlaceCredits() {
  if (header_.PendingCredits.empty()) return;
  for (size_t i = header_.Texts.size(); i-- > 0;) {
    const THeaderText& h = header_.Texts[i];
    if (h.Role == "rights") continue;
    if (header_.Text == h.Text) header_.Text = nullptr;
    delete h.Text;
    header_.Texts.erase(header_.Texts.begin() + static_cast<long>(i));
  }
  // The page's height in the file's tenths: its own, or the score's page
  // in the file's scaling.
  const double millimeters = header_.FileMillimetersPerTenth();
  const double fileHeight = header_.FilePageHeight > 0 ? header_.FilePageHeight
                                                : static_cast<double>(score_.Page.Tenths(TQSPage::dHeight).Value()) / (millimeters * 10);
  bool fromTop = false;
  for (const TPendingCredit& c : header_.PendingCredits) {
    if (c.Words.Y < 0 && c.Words.X >= 0 && c.Words.Y != -1) fromTop = true;
    if (SameText(c.Type, "title") && c.Words.Y >= 0 && c.Words.Y < fileHeight / 2) fromTop = true;
  }
  for (const TPendingCredit& c : header_.PendingCredits) {
    TCreditWords words = c.Words;
    if (fromTop && words.X >= 0 && words.Y != -1) words.Y = fileHeight - std::fabs(words.Y);
    header_.CreditType = c.Type;
    PlaceCredit(c.Lines, words);
  }
  header_.PendingCredits.clear();
}

// One credit text on the first page. The file measures from the bottom
// left corner of its page; the text keeps its place on a page of another
// size in proportion.
void TReader::PlaceCredit(const std::vector<std::string>& given, const TCreditWords& words) {
  std::vector<std::string> lines;
  for (const std::string& l : given) lines.push_back(Trim(l));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  if (lines.empty()) return;
  std::string whole;
  for (const std::string& l : lines) whole += (whole.empty() ? "" : " ") + l;
  std::string role = UpperCase(header_.CreditType) == "POET" ? "lyricist" : LowerCase(header_.CreditType);
  // The rights the identification already prints give way to a credit of
  // that role or with the same words.
  for (size_t i = header_.Texts.size(); i-- > 0;) {
    const THeaderText& h = header_.Texts[i];
    if ((!role.empty() && h.Role == role) ||
        SameText(Trim(h.Text->Lines.empty() ? std::string() : h.Text->Lines[0]), whole)) {
      if (header_.Text == h.Text) header_.Text = nullptr;
      delete h.Text;
      header_.Texts.erase(header_.Texts.begin() + static_cast<long>(i));
    }
  }
  if (role == "composer" && score_.Composer.empty()) score_.Composer = whole;
  if (role == "lyricist" && score_.Poet.empty()) score_.Poet = whole;
  if (role == "rights" && score_.Rights.empty()) score_.Rights = whole;
  // A text wider than the line between the page's margins (a long title
  // in a large size) is set smaller, so that it stays on the paper.
  const int points = PointsToFit(
      lines, std::clamp(words.Points > 0 ? words.Points : role == "title" ? 20 : role == "subtitle" ? 14 : 10, 4, 96),
      words.Style);
  const int width = WidestLine(lines, points);
  const int lineHeight = LineHeight(points);
  const int height = lineHeight * static_cast<int>(lines.size());
  const int pageWidth = PageWidthUnits();
  const int pageHeight = Px(score_.Page.Tenths(TQSPage::dHeight).Value()) * 8;
  std::string justify = words.Justify;
  int x, top;
  if (words.X >= 0 && words.Y >= 0) {
    auto units = [&](double tenths, double fileSize, int pageSize) {
      if (fileSize > 0) return static_cast<int>(std::llround(tenths * pageSize / fileSize));
      return Px(tenths * header_.FileMillimetersPerTenth() * 10) * 8;
    };
    x = units(words.X, header_.FilePageWidth, pageWidth);
    const int y = pageHeight - units(words.Y, header_.FilePageHeight, pageHeight);
    // The y is the first line's baseline unless the file aligns otherwise.
    if (SameText(words.Valign, "top")) top = y;
    else if (SameText(words.Valign, "bottom")) top = y - height;
    else if (SameText(words.Valign, "middle")) top = y - height / 2;
    else top = y - lineHeight * 4 / 5;
  } else {
    // A credit without a place stands where its role's text stands.
    const bool bottom = role == "rights";
    top = role == "title" ? 80 : role == "subtitle" ? 256 : bottom ? pageHeight - Px(score_.Page.Tenths(TQSPage::dBottomMargin).Value()) * 8 - 80 - height : 512;
    if (justify.empty()) justify = role == "composer" ? "right" : role == "lyricist" ? "left" : "center";
    x = justify == "right" ? Px(score_.Page.Tenths(TQSPage::dWidth).Value() - score_.Page.Tenths(TQSPage::dRightMargin).Value()) * 8
        : justify == "left" ? Px(score_.Page.Tenths(TQSPage::dLeftMargin).Value()) * 8
                            : pageWidth / 2;
  }
  int left = SameText(justify, "center") ? x - width / 2 : SameText(justify, "right") ? x - width : x;
  // Nothing runs off the paper.
  left = std::clamp(left, 0, std::max(0, pageWidth - width));
  top = std::clamp(top, 0, std::max(0, pageHeight - height));
  TQSText* text = NewText(lines[0], points, left, top);
  text->Fields.FontStyle = words.Style;
  for (size_t i = 1; i < lines.size(); ++i) text->Lines.push_back(lines[i]);
  if (SameText(justify, "center")) text->Fields.Align = 1 << 4;
  else if (SameText(justify, "right")) text->Fields.Align = 2 << 4;
}

// The line between the page's margins, in units: its left end and its right.
std::pair<int, int> TReader::LineBetweenTheMargins() const {
  const TQSPage& page = score_.Page;
  return {Px(page.Tenths(TQSPage::dLeftMargin).Value()) * 8,
          Px(page.Tenths(TQSPage::dWidth).Value() - page.Tenths(TQSPage::dRightMargin).Value()) * 8};
}

// The widest of lines of text in Arial at a point size (as the writer
// measures a credit to place its anchor), in its style or plain.
int TReader::WidestLine(const std::vector<std::string>& lines, int points, uint8_t style) const {
  int w = 0;
  for (const std::string& line : lines) w = std::max(w, TextWidthOf(line, points, style));
  return w;
}

// The point size at which lines of text in their style fit the line
// between the page's margins: the size given, or a smaller one for lines
// wider than that (a long title in a large size), never below 4 points.
int TReader::PointsToFit(const std::vector<std::string>& lines, int points, uint8_t style) const {
  const auto [left, right] = LineBetweenTheMargins();
  constexpr int kSmallest = 4;
  for (int width = WidestLine(lines, points, style); right > left && width > right - left && points > kSmallest;
       width = WidestLine(lines, points, style))
    points = std::clamp(points * (right - left) / width, kSmallest, points - 1);
  return points;
}

// The texts of the first page the file's work and identification give
// (titles, creators) stand between the page's margins too: one wider than
// the line between them is set smaller until it fits, about its middle,
// its right end or its left one as it is aligned.
void TReader::FitTextsToThePage() {
  const auto [left, right] = LineBetweenTheMargins();
  if (right <= left) return;
  for (TQSItem* item : score_.Items) {
    if (item->ItemType != kind::Text) continue;
    auto* text = static_cast<TQSText*>(item);
    TQSText::TFields& f = text->Fields;
    const int given = f.FontSize ? f.FontSize : 8;
    const int points = PointsToFit(text->Lines, given, f.FontStyle);
    if (points == given) continue;
    const int before = WidestLine(text->Lines, given), width = WidestLine(text->Lines, points);
    const int middle = f.X + before / 2, end = f.X + before;
    f.FontSize = static_cast<uint8_t>(points);
    const TQSText::TAlignment align = text->Alignment();
    const int x = align == TQSText::TAlignment::Center ? middle - width / 2
                  : align == TQSText::TAlignment::Right ? end - width
                                                        : f.X;
    f.X = static_cast<int16_t>(ClampInt16(std::clamp(x, left, std::max(left, right - width))));
  }
}

bool TReader::OnEncoding(const TQSTag&, int parent) {
  return parent == Identification;
}

bool TReader::OnScorePart(const TQSTag&, int parent) {
  if (parent != PartList) return false;
  if (piece_.PartCount() >= kMaxChildCount) Fail(TReadMessage::XmlTooManyParts);
  at_.Part = piece_.AddPart();
  partList_.NameHidden = partList_.AbbreviationHidden = false;
  at_.Part->NewStaff()->NewVoice();
  at_.LastStaff = at_.Part->GetStaff(0);
  return true;
}

bool TReader::OnId(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == MidiInstrument) {
    partList_.MidiInstrument = Trim(text);
  } else if (parent == Instrument) {
    notes_.Instrument = Trim(text);
  } else if (parent == ScorePart && at_.Part) {
    at_.Part->ShortName = text;
  } else if (parent == Part) {
    at_.Part = nullptr;
    for (TQSPart* p : piece_.PartList())
      if (p->ShortName == text) at_.Part = p;
    if (!at_.Part) at_.Part = piece_.GetPart(0);
    // Every part starts in the same state.
    at_.MeasureLength = MeterLength(data_.FirstTimeSignature);
    at_.Divisions = 1;
    spanners_.Tuplets.clear();
    spanners_.Wedge = nullptr;
  }
  return false;
}

// A name as written, without the indentation of the document around it.
std::string TReader::NameAsWritten(const TQSTag& tag) const {
  std::string text = TextAsWritten(tag);
  auto lineEndIn = [](auto from, auto to) { return std::find(from, to, '\n') != to; };
  auto isBlank = [](char c) { return c == ' ' || c == '\n'; };
  const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
  if (lineEndIn(text.begin(), first)) text.erase(text.begin(), first);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
  if (lineEndIn(last, text.end())) text.erase(last, text.end());
  return text;
}

bool TReader::OnPartName(const TQSTag& tag, int parent) {
  if (parent != ScorePart || !at_.Part) return false;
  const std::string text = NameAsWritten(tag);
  at_.Part->SetName(text);
  partList_.Names[at_.Part].first = text;
  return true;
}

bool TReader::OnPartAbbreviation(const TQSTag& tag, int parent) {
  if (parent != ScorePart || !at_.Part) return false;
  partList_.Names[at_.Part].second = NameAsWritten(tag);
  return true;
}

bool TReader::OnPartGroup(const TQSTag& tag, int parent) {
  if (parent != PartList || tag.IsAttribute) return false;
  partList_.GroupDepth = tag.Depth;
  partList_.GroupType.clear();
  partList_.GroupNumber = "1";
  partList_.GroupSymbol.clear();
  partList_.GroupBarline.clear();
  return true;
}

bool TReader::OnGroupSymbol(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == PartGroup) partList_.GroupSymbol = text;
  return false;
}

bool TReader::OnGroupBarline(const TQSTag& tag, int parent) {
  if (parent == PartGroup && !tag.IsAttribute) partList_.GroupBarline = Trim(Text(tag));
  return false;
}

// The name as the file shows it at the systems: its texts in a row, an
// accidental among them as its sign, in place of the plain name.
bool TReader::OnNameDisplay(const TQSTag& tag, int parent) {
  if (parent != ScorePart || !at_.Part || tag.IsAttribute) return false;
  std::string& name = tag.Code == PartNameDisplay ? partList_.Names[at_.Part].first : partList_.Names[at_.Part].second;
  name.clear();
  return true;
}

bool TReader::OnDisplayText(const TQSTag& tag, int parent) {
  if ((parent != PartNameDisplay && parent != PartAbbreviationDisplay) || !at_.Part || tag.IsAttribute) return false;
  if (parent == PartNameDisplay ? partList_.NameHidden : partList_.AbbreviationHidden) return false;
  std::string& name = parent == PartNameDisplay ? partList_.Names[at_.Part].first : partList_.Names[at_.Part].second;
  if (tag.Code == DisplayText) {
    name += NameAsWritten(tag);
    return false;
  }
  const std::string sign = Trim(Text(tag));
  if (SameText(sign, "flat")) name += "\u266D";
  else if (SameText(sign, "sharp")) name += "\u266F";
  else if (SameText(sign, "natural")) name += "\u266E";
  else if (SameText(sign, "flat-flat")) name += "\u266D\u266D";
  else if (SameText(sign, "double-sharp") || SameText(sign, "sharp-sharp")) name += "\u266F\u266F";
  return false;
}

bool TReader::OnScoreInstrument(const TQSTag&, int parent) {
  return parent == ScorePart;
}

bool TReader::OnMidiInstrument(const TQSTag& tag, int parent) {
  if (parent != ScorePart || tag.IsAttribute) return false;
  partList_.MidiInstrument.clear();
  return true;
}

bool TReader::OnMidiChannel(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == MidiInstrument && at_.Part) {
    // A part plays on its first instrument's channel; where that is the
    // percussion channel, on that of a later one that is not (its drums
    // take the percussion channel by their staff).
    const auto channel = uint8_t(std::clamp(NumberOf(text, 1), 1, 16) - 1);
    auto& given = partList_.ChannelGiven;
    if (std::find(given.begin(), given.end(), at_.Part) == given.end()) {
      at_.Part->SetChannel(channel);
      given.push_back(at_.Part);
    } else if (at_.Part->Channel() == kDrumChannel && channel != kDrumChannel) {
      at_.Part->SetChannel(channel);
    }
  }
  return false;
}

bool TReader::OnMidiProgram(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == MidiInstrument && at_.Part) at_.Part->SetInstrument(uint8_t(std::clamp(NumberOf(text, 1), 1, 128) - 1));
  return false;
}

bool TReader::OnEncodingDetail(const TQSTag&, int) {
  return false;

}

bool TReader::OnMidiUnpitched(const TQSTag& tag, int parent) {
  const std::string_view text = Text(tag);
  if (parent == MidiInstrument && at_.Part)
    partList_.DrumKeys[{at_.Part, partList_.MidiInstrument}] = std::clamp(NumberOf(text, 1), 1, 128) - 1;
  return false;
}

}  // namespace mxml
}  // namespace qs
