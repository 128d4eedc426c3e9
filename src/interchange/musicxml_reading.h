#pragma once
// The MusicXML reader: it walks the tag list and hands each element to its
// handler. The state of each pass (the part list, the attributes, the
// notes, the directions, the spanners and so on) is an object of its own,
// declared in musicxml_*_state.h; the handlers of the elements live in the
// files of their element groups (musicxml_read_*.cpp).
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/filemessages.h"
#include "base/mathutil.h"
#include "base/stream.h"
#include "base/strings.h"
#include "base/text.h"
#include "base/zip.h"
#include "interchange/importitems.h"
#include "interchange/musicxml.h"
#include "interchange/musicxml_reader.h"
#include "interchange/musicxml_tags.h"
#include "interchange/musicxml_attributes_state.h"
#include "interchange/musicxml_barlines_state.h"
#include "interchange/musicxml_directions_state.h"
#include "interchange/musicxml_harmony_state.h"
#include "interchange/musicxml_header_state.h"
#include "interchange/musicxml_lyrics_state.h"
#include "interchange/musicxml_notes_state.h"
#include "interchange/musicxml_part_list_state.h"
#include "interchange/musicxml_place_state.h"
#include "interchange/musicxml_spanners_state.h"
#include "layout/effects.h"
#include "layout/sounding.h"
#include "score/durations.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "score/chordcode.h"
#include "score/dynamics.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "score/timing.h"
#include "score/tree.h"

namespace qs {
namespace mxml {

// Positions and lengths are 16-bit ticks.
constexpr int kMaxTicks = 65535;
// Dots a note can show.
constexpr int kMaxDots = 4;
// B4, the middle line of the treble and percussion staves.
constexpr uint8_t kMiddleLinePitch = MakePitch(5, 6);

// C D E F G A B
constexpr int kStepSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

// A text without the blanks and control characters around it, as Trim
// takes them off, in the text's own bytes: the reader asks this of nearly
// every element.
inline std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

inline int StepIndex(std::string_view s) {
  static const char kLetters[] = "CDEFGAB";
  const std::string_view t = Trimmed(s);
  if (t.size() == 1)
    for (int i = 0; i < 7; ++i)
      if (t[0] == kLetters[i] || t[0] == kLetters[i] + 32) return i;
  return 0;
}

// A number of the file: blanks and control characters around it removed;
// the default when it is not a number. Decimal fractions are rounded.
// Numbers beyond a billion either way are cut to it, so that counting
// from 0 or 1 and adding a few never leaves the int range.
constexpr int kMaxFileNumber = 999999999;
inline int NumberOf(std::string_view text, int defaultValue) {
  const std::string_view t = Trimmed(text);
  // Nearly every number a file holds is a few digits, read here at once.
  if (!t.empty() && t.size() <= 9) {
    int digits = 0;
    size_t i = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) digits = digits * 10 + (t[i] - '0');
    if (i == t.size()) return digits;
  }
  int v;
  if (TryStrToInt(t, v)) return std::clamp(v, -kMaxFileNumber, kMaxFileNumber);
  double d;
  if (TryStrToFloat(t, d) && std::isfinite(d) && std::fabs(d) < 1e9) return Round(d);
  return defaultValue;
}

// The whole number a text begins with, after blanks and words such as
// "c." ("c. 120"); 0 when it has none.
inline int LeadingNumber(std::string_view text) {
  int v = 0;
  bool digits = false;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      digits = true;
      v = std::min(v * 10 + (ch - '0'), 99999);
    } else if (digits) {
      break;
    }
  }
  return v;
}

// The same with its decimal fraction, if any ("72.5").
inline double LeadingDecimal(std::string_view text) {
  const int whole = LeadingNumber(text);
  const size_t first = text.find_first_of("0123456789");
  if (whole == 0 && first == std::string_view::npos) return 0;
  size_t at = text.find_first_not_of("0123456789", first);
  if (at == std::string_view::npos || text[at] != '.' || at + 1 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at + 1])))
    return whole;
  double fraction = 0, scale = 0.1;
  for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && scale > 1e-6; ++at, scale /= 10)
    fraction += (text[at] - '0') * scale;
  return whole + fraction;
}

// The note value of a type name; 0 for a name that is not one.
inline int TypeToTicks(std::string_view name) {
  static constexpr struct {
    std::string_view Name;
    int Ticks;
  } kTypes[] = {{"long", 2048}, {"breve", 1024}, {"whole", 512}, {"half", 256}, {"quarter", 128},
                {"eighth", 64}, {"16th", 32},    {"32nd", 16},   {"32th", 16},  {"64th", 8},
                {"128th", 4},   {"256th", 2}};
  for (const auto& t : kTypes)
    if (name.size() == t.Name.size() && SameText(name, t.Name)) return t.Ticks;
  return 0;
}

inline int ClampInt16(long long v) { return static_cast<int>(std::clamp<long long>(v, INT16_MIN, INT16_MAX)); }

inline int LargestPowerOfTwoAtMost(int n) {
  int p = 1;
  while (p * 2 <= n && p < 512) p *= 2;
  return p;
}

class TReader {
 public:
  TReader(TQSScore& score, TQSPiece& piece, const TQSTagList& tags, TImportData& data)
      : score_(score), piece_(piece), tags_(tags), data_(data) {
    ppi_ = ScreenPixelsPerInch();
    lineSpace_ = static_cast<double>(score.Page.Tenths(TQSPage::dLineSpace).Value());
    interval_ = static_cast<double>(score.Page.Tenths(TQSPage::dInterval).Value());
  }

  void Run(size_t first) {
    ctx_.assign(static_cast<size_t>(tags_.MaxDepth) + 2, 0);
    // The score-partwise element is the tag before the first one read.
    rootDepth_ = first > 0 && first <= tags_.Tags.size() ? tags_.Tags[first - 1].Depth : -1;
    for (size_t i = first; i < tags_.Tags.size(); ++i) {
      const TQSTag& t = tags_.Tags[i];
      if (t.Depth < 0 || t.Depth + 1 >= static_cast<int>(ctx_.size())) continue;
      if (notes_.Depth >= 0 && t.Depth <= notes_.Depth) FinishItem();
      if (barlines_.Depth >= 0 && t.Depth <= barlines_.Depth) FinishBarline();
      if (directions_.Depth >= 0 && t.Depth <= directions_.Depth) FinishDirection();
      if (partList_.GroupDepth >= 0 && t.Depth <= partList_.GroupDepth) partList_.FinishGroup(piece_.PartCount());
      if (header_.CreditDepth >= 0 && t.Depth <= header_.CreditDepth) FinishCredit();
      if (harmony_.FrameDepth >= 0 && t.Depth <= harmony_.FrameDepth) FinishFrame();
      if (directions_.DynamicsDepth >= 0 && t.Depth <= directions_.DynamicsDepth) FinishDynamics();
      if (lyrics_.Depth >= 0 && t.Depth <= lyrics_.Depth) lyrics_.Finish(data_);
      index_ = i;
      const int parent = t.Depth > 0 ? ctx_[static_cast<size_t>(t.Depth - 1)] : 0;
      bool accepted = Handle(t, parent);
      if (!t.IsAttribute) ctx_[static_cast<size_t>(t.Depth)] = accepted ? t.Code : 0;
    }
    if (notes_.Depth >= 0) FinishItem();
    if (directions_.DynamicsDepth >= 0) FinishDynamics();
    if (lyrics_.Depth >= 0) lyrics_.Finish(data_);
    if (barlines_.Depth >= 0) FinishBarline();
    if (directions_.Depth >= 0) FinishDirection();
    if (partList_.GroupDepth >= 0) partList_.FinishGroup(piece_.PartCount());
    if (header_.CreditDepth >= 0) FinishCredit();
    if (harmony_.FrameDepth >= 0) FinishFrame();
    PlaceLater();
    EndOttavas();
    partList_.MakeGroupsAndNames(piece_);
    partList_.GiveOwnChannels(piece_);
    PageMarginsFromFile();
    PlaceCredits();
    FitTextsToThePage();
    header_.ScaleFromFile(score_, std::any_of(piece_.ColumnList().begin(), piece_.ColumnList().end(),
                                              [](const TQSColumn* k) { return k->Fields.PageBreak > 0; }));
    RoomForTitles();
  }

 private:
  TQSScore& score_;
  TQSPiece& piece_;
  const TQSTagList& tags_;
  TImportData& data_;
  std::vector<int> ctx_;  // the code of the element open at each depth
  size_t index_ = 0;      // of the tag being read
  int ppi_;
  double lineSpace_, interval_;
  int rootDepth_ = 0;  // of the score-partwise element, whose children the parts are

  // The state of each pass over the elements.
  TPlaceState at_;
  THeaderState header_;
  TPartListState partList_;
  TAttributeState attributes_;
  TNoteState notes_;
  TLyricState lyrics_;
  TDirectionState directions_;
  TSpannerState spanners_;
  THarmonyState harmony_;
  TBarlineState barlines_;

  // ------------------------------------------------------------ helpers

  // Refuses the file with a reason whose last argument is the line of the
  // element being read.
  [[noreturn]] void Fail(TReadMessage message, std::vector<std::string> args = {}) const {
    args.push_back(std::to_string(tags_.LineOf(tags_.Tags[index_])));
    throw EReadMessage<EMusicXmlError>(message, std::move(args));
  }

  int Px(double tenths) const { return Round(tenths * ppi_ / 254.0); }

  // A duration as the file gives it, in its divisions.
  static int64_t FileDivisions(std::string_view text) { return std::max(NumberOf(text, 0), 0); }

  // The tick of a place in the measure, given in the file's divisions
  // from its start, as the notes and rests read so far stand: a note's or
  // rest's place there (inside a tuplet the member's slot), or between two
  // such places as far as its share of the divisions between them. None
  // past the last place read.
  std::optional<int> KnownTick(double place) const {
    const auto& places = at_.Places;
    const auto next = places.lower_bound(static_cast<int64_t>(std::ceil(place)));
    if (next == places.end()) return std::nullopt;
    if (static_cast<double>(next->first) == place || next == places.begin())
      return next->second - Round(static_cast<double>(next->first - place) * 128 / at_.Divisions);
    const auto before = std::prev(next);
    const double share = (place - static_cast<double>(before->first)) / static_cast<double>(next->first - before->first);
    return before->second + Round(share * (next->second - before->second));
  }

  // The same, past the last place read as far past it as its divisions
  // make.
  int TickOfPlace(double place) const {
    int tick = 0;
    if (const std::optional<int> known = KnownTick(place)) tick = *known;
    else if (at_.Places.empty()) tick = Round(place * 128 / at_.Divisions);
    else {
      const auto& [lastPlace, lastTick] = *at_.Places.rbegin();
      tick = lastTick + Round((place - static_cast<double>(lastPlace)) * 128 / at_.Divisions);
    }
    return std::clamp(tick, 0, kMaxTicks);
  }

  // A backup (negative) or forward by a duration: to the tick of the place
  // there, else by the duration's ticks.
  void MoveInFile(int64_t divisions) {
    at_.OnTupletSlot = false;
    at_.FilePosition = std::max<int64_t>(0, at_.FilePosition + divisions);
    if (const std::optional<int> tick = KnownTick(static_cast<double>(at_.FilePosition))) {
      at_.Position = std::clamp(*tick, 0, kMaxTicks);
      return;
    }
    const int ticks = static_cast<int>(std::clamp<int64_t>(std::abs(divisions) * 128 / at_.Divisions, 0, kMaxTicks));
    at_.Position = std::clamp(at_.Position + (divisions < 0 ? -ticks : ticks), 0, kMaxTicks);
  }

  // Ticks of a duration in divisions, limited to what an item holds.
  int Ticks(std::string_view text) const {
    long long v = NumberOf(text, 128);
    long long t = v * 128 / at_.Divisions;
    return static_cast<int>(std::clamp<long long>(t, 0, kMaxTicks));
  }

  int PartIndex() const { return at_.Part ? at_.Part->Index : -1; }

  std::vector<int>& Lengths() {
    auto& all = data_.MeasureLengths;
    if (all.size() <= static_cast<size_t>(at_.Part->Index)) all.resize(static_cast<size_t>(at_.Part->Index) + 1);
    return all[static_cast<size_t>(at_.Part->Index)];
  }

  void SetMeasureLength(int length) {
    if (!at_.Measure) return;
    std::vector<int>& l = Lengths();
    if (l.size() <= static_cast<size_t>(at_.Measure->Index)) l.resize(static_cast<size_t>(at_.Measure->Index) + 1, 0);
    l[static_cast<size_t>(at_.Measure->Index)] = length;
  }

  std::string_view Text(const TQSTag& tag) const { return tags_.Text(tag); }
  std::string_view Name(const TQSTag& tag) const { return tags_.Name(tag); }

  // The value of the attribute of the given code of the element record at
  // index, none when it has none.
  std::optional<std::string_view> AttributeOf(size_t element, int code) const {
    const TQSTag& e = tags_.Tags[element];
    for (size_t i = element + 1; i < tags_.Tags.size(); ++i) {
      const TQSTag& a = tags_.Tags[i];
      if (!a.IsAttribute || a.Depth != e.Depth + 1) break;
      if (a.Code == code) return Text(a);
    }
    return std::nullopt;
  }

  template <class T>
  T* Make(TQSItemType k, TQSItemOwner* owner) {
    return static_cast<T*>(CreateItemByKind(k, owner));
  }

  void CheckItemRoom(const TQSMeasure* m) const {
    if (m->ItemCount() >= kMaxChildCount) Fail(TReadMessage::XmlTooManyItems);
  }

  TQSColumn* EnsureColumn(int index) {
    if (index >= kMaxChildCount) Fail(TReadMessage::XmlTooManyColumns);
    while (piece_.ColumnCount() <= index) piece_.AddColumn();
    return piece_.GetColumn(index);
  }

  TQSStaff* EnsureStaff(int index) {
    if (index < 0 || index >= kMaxStaves)
      Fail(TReadMessage::XmlNoSuchStaff, {std::to_string(index + 1), std::to_string(kMaxStaves)});
    while (at_.Part->StaffCount() <= index) at_.Part->NewStaff()->NewVoice();
    at_.LastStaff = at_.Part->GetStaff(index);
    return at_.LastStaff;
  }

  int StaffValue(const TQSTag& t) {
    int v = NumberOf(Text(t), 1);
    EnsureStaff(v - 1);
    return v - 1;
  }

  TItemInfo& Info(TQSItem* item) { return data_.Items[item]; }
  bool IsGraceRead(TQSItem* item) const {
    const auto it = data_.Items.find(item);
    return it != data_.Items.end() && it->second.Grace;
  }

  // The staff/voice byte and file voice that marks of the current note take.
  void TakeVoiceOf(TQSItem* item, uint8_t& staffVoice) {
    if (notes_.Note) staffVoice = notes_.Note->Fields.StaffVoice;
    else if (notes_.Rest) staffVoice = notes_.Rest->Fields.StaffVoice;
    if (notes_.Info) Info(item).FileVoice = notes_.Info->FileVoice;
  }

  // Whether the chord of the current note has a mark of the kind already
  // (a sign of the chord that the file may give at each of its notes).
  bool ChordHasMark(TQSItemType k) {
    const int voice = notes_.Info ? notes_.Info->FileVoice : 1;
    for (TQSItem* item : at_.Measure->Items)
      if (item->ItemType == k && item->TimePosition() == at_.LastStart &&
          StaffOf(static_cast<uint8_t>(item->StaffVoice())) == StaffOf(notes_.Note->Fields.StaffVoice) &&
          Info(item).FileVoice == voice)
        return true;
    return false;
  }

  // ------------------------------------------------------------ texts

  int TextWidthOf(const std::string& text, int points, uint8_t style = 0) const {
    TFont font;
    font.Name = "Arial";
    font.PixelsPerInch = ppi_;
    font.Style = style;
    font.SetSize(points * 8);
    return LimitedTextWidth(TextWidth(font, Utf8ToUtf16(text)));
  }

  TQSText* NewText(const std::string& line, int points, int x, int y) {
    auto* t = Make<TQSText>(kind::Text, &score_);
    t->Fields.Page = 1;
    t->Fields.FontSize = static_cast<uint8_t>(points);
    t->Fields.X = static_cast<int16_t>(ClampInt16(x));
    t->Fields.Y = static_cast<int16_t>(ClampInt16(y));
    t->Lines.push_back(line);
    return t;
  }

  int PageWidthUnits() const { return Px(score_.Page.Tenths(TQSPage::dWidth).Value()) * 8; }

  // A work or movement title or number, centred with the other part of its line.
  void Title(const std::string& s, bool movement, bool isNumber) {
    // A movement title that repeats the work's title (or the other way
    // round) is printed once.
    for (const THeaderText& h : header_.Texts)
      if (!isNumber && h.Role == "title" && SameText(Trim(h.Text->Lines[0]), Trim(s))) return;
    bool& started = movement ? header_.MovementLine : header_.TitleLine;
    const int points = movement ? 14 : 12;
    const int y = movement ? 256 : 80;
    const bool joined = started && header_.Text && !header_.Text->Lines.empty();
    int w = TextWidthOf(joined ? header_.Text->Lines[0] + " " + s : s, points);
    int x = (PageWidthUnits() - w) / 2;
    int newX = x;
    if (joined) {
      if (isNumber) {
        header_.Text->Fields.X = static_cast<int16_t>(ClampInt16(x));
        newX = x + TextWidthOf(header_.Text->Lines[0] + " ", points);
      } else {
        header_.Text->Fields.X = static_cast<int16_t>(ClampInt16(x + TextWidthOf(s + " ", points)));
      }
    }
    header_.Text = NewText(s, points, newX, y);
    header_.Texts.push_back({header_.Text, "title"});
    started = true;
  }

  void CreatorText(const std::string& s, bool composer) {
    // An empty creator (as writers give one for every role) prints nothing.
    if (Trim(s).empty()) return;
    int x = composer ? Px(score_.Page.Tenths(TQSPage::dWidth).Value() -
                          score_.Page.Tenths(TQSPage::dRightMargin).Value()) * 8 -
                           TextWidthOf(s, 10)
                     : Px(score_.Page.Tenths(TQSPage::dLeftMargin).Value()) * 8;
    header_.Text = NewText(s, 10, x, 512);
    header_.Texts.push_back({header_.Text, composer ? "composer" : "lyricist"});
  }

  // The height of a line of text of a point size, in layout units.
  int LineHeight(int points) const { return Round(points * ppi_ / 72.0 * 8 * 1.15); }

  // The page takes the file's size and margins; the titles, creators and
  // rights read before them keep to the middle and the margins they were
  // set at.
  void PageMarginsFromFile() {
    const TQSPage& page = score_.Page;
    auto at = [&](int dimension) { return Px(page.Tenths(dimension).Value()) * 8; };
    auto rightEdge = [&] { return Px(page.Tenths(TQSPage::dWidth).Value() - page.Tenths(TQSPage::dRightMargin).Value()) * 8; };
    auto bottomEdge = [&] { return Px(page.Tenths(TQSPage::dHeight).Value() - page.Tenths(TQSPage::dBottomMargin).Value()) * 8; };
    const int left = at(TQSPage::dLeftMargin), right = rightEdge(), bottom = bottomEdge(), middle = PageWidthUnits() / 2;
    header_.SizeToPage(score_.Page);
    header_.MarginsToPage(score_.Page);
    auto move = [](int16_t& v, int by) { v = static_cast<int16_t>(ClampInt16(v + by)); };
    for (const THeaderText& h : header_.Texts) {
      TQSText::TFields& f = h.Text->Fields;
      if (h.Role == "composer") move(f.X, rightEdge() - right);
      if (h.Role == "lyricist") move(f.X, at(TQSPage::dLeftMargin) - left);
      if (h.Role == "title" || h.Role == "rights") move(f.X, PageWidthUnits() / 2 - middle);
      if (h.Role == "rights") move(f.Y, bottomEdge() - bottom);
    }
  }

  // The first system stands where the file sets it below the top margin:
  // the file leaves the room the texts it places need, which only never
  // reach into the staff. Below titles the file does not place (made from
  // its work and identification), and in a file that does not say, it
  // stands with room above its staff for high notes.
  void RoomForTitles() {
    const int pageHeight = Px(score_.Page.Tenths(TQSPage::dHeight).Value()) * 8;
    int lowest = 0, lowestOwn = 0;
    for (TQSItem* item : score_.Items) {
      if (item->ItemType != kind::Text) continue;
      const auto* text = static_cast<const TQSText*>(item);
      if (text->Fields.Page != 1 || text->Fields.Y > pageHeight / 3) continue;
      if (std::all_of(text->Lines.begin(), text->Lines.end(), [](const std::string& l) { return Trim(l).empty(); }))
        continue;
      const int points = text->Fields.FontSize ? text->Fields.FontSize : 8;
      const int bottom = text->Fields.Y + LineHeight(points) * static_cast<int>(text->Lines.size());
      lowest = std::max(lowest, bottom);
      if (std::any_of(header_.Texts.begin(), header_.Texts.end(), [&](const THeaderText& h) { return h.Text == text; }))
        lowestOwn = std::max(lowestOwn, bottom);
    }
    const int staffTop = Px(score_.Page.Tenths(TQSPage::dTopMargin).Value() + interval_) * 8;
    const int space = Px(lineSpace_) * 8;
    TQSSpacingTable& rows = piece_.Spacing.RowOffsets;
    if (rows.empty()) rows.push_back(0);
    if (const double distance = FirstSystemDistance(); distance >= 0) {
      int offset = SystemRowOffset(score_, distance, true);
      if (lowest > 0) offset = std::max(offset, lowest + space - staffTop);
      if (lowestOwn > 0) offset = std::max(offset, lowestOwn + 4 * space - staffTop);
      rows[0] = static_cast<int16_t>(std::clamp(offset, -INT16_MAX, int(INT16_MAX)));
      return;
    }
    if (lowest == 0) return;
    const int needed = lowest + 4 * space - staffTop;
    if (needed > rows[0]) rows[0] = static_cast<int16_t>(std::min<int>(needed, INT16_MAX));
  }

  // The distance the file sets the first page's first system below the top
  // margin, in its tenths (-1 where it gives none).
  double FirstSystemDistance() const {
    const auto print = data_.PrintSystemDistances.find(0);
    if (print != data_.PrintSystemDistances.end() && print->second.Top >= 0) return print->second.Top;
    return data_.DefaultSystemDistances.Top;
  }

  void FinishCredit();
  void PlaceCredits();
  void FitTextsToThePage();
  std::pair<int, int> LineBetweenTheMargins() const;
  int WidestLine(const std::vector<std::string>& lines, int points, uint8_t style = 0) const;
  int PointsToFit(const std::vector<std::string>& lines, int points, uint8_t style) const;
  static double TenthsOf(std::string_view text);
  std::string TextAsWritten(const TQSTag& tag) const;
  std::string NameAsWritten(const TQSTag& tag) const;
  void PlaceCredit(const std::vector<std::string>& lines, const TCreditWords& words);

  // --------------------------------------------------------- notes

  void FinishItem() {
    if ((notes_.Note || notes_.Rest) && notes_.TupletActual > 0 && !NestedTupletMember()) TupletMember();
    if (notes_.DurationRead && ((notes_.Note && !notes_.Info->Grace && !notes_.Note->IsChordMember()) || notes_.Rest))
      at_.Places.emplace(at_.FilePosition, at_.Position);
    if ((notes_.Note || notes_.Rest) && notes_.Info) spanners_.TupletLevels.CloseStopped(TupletVoiceKey());
    spanners_.TupletLevels.BeginNote();
    notes_.TupletActual = notes_.TupletNormal = notes_.TupletNormalType = 0;
    if (notes_.Note) StartRestSlurs();
    if (notes_.Note) {
      if (at_.Measure)
        spanners_.ShiftNote(*notes_.Note, at_.Measure->Index,
                            notes_.Info->Grace ? at_.Position : notes_.Note->Fields.Time, notes_.Octave);
      // The drum head is drawn only where the drum map lets the note keep
      // its key with it.
      if (notes_.Unpitched && !partList_.LearnDrumNote(score_, at_.Part, notes_.Instrument, *notes_.Note) &&
          headstyle::IsDrum(notes_.Note->Fields.HeadStyle)) {
        notes_.Note->Fields.HeadStyle = headstyle::Normal;
        partList_.LearnDrumNote(score_, at_.Part, notes_.Instrument, *notes_.Note);
      }
      TQSNote::TFields& f = notes_.Note->Fields;
      if (f.Length == 0 && f.RealLength > 0) f.Length = static_cast<uint16_t>(LargestPowerOfTwoAtMost(f.RealLength));
      // A grace note without a type (some programs leave it out) is an
      // eighth, as a grace note is most often written.
      if (f.Length == 0 && notes_.Info->Grace) f.Length = kTicksEighth;
      // A grace note has no duration: it lasts its written value.
      if (!notes_.DurationRead) f.RealLength = static_cast<uint16_t>(DottedTicks(f.Length, notes_.Dots));
    } else if (notes_.Rest) {
      TQSPause::TFields& f = notes_.Rest->Fields;
      if (notes_.ForwardRest && !notes_.VoiceRead) {
        // A forward without a voice only moves the position.
        data_.Items.erase(notes_.Rest);
        delete notes_.Rest;
      } else {
        if (f.Length == 0) f.Length = f.RealLength;
        if (notes_.Info->Hidden) f.Flags |= TQSPause::kHidden;
      }
    }
    notes_.Note = nullptr;
    notes_.Rest = nullptr;
    notes_.Info = nullptr;
    notes_.Depth = -1;
    notes_.ForwardRest = false;
  }

  void BeginNote(const TQSTag& t) {
    CheckItemRoom(at_.Measure);
    notes_.Note = Make<TQSNote>(kind::Note, at_.Measure);
    notes_.Note->Fields.StemLength = static_cast<uint8_t>(std::clamp(score_.StemLength, 0, 255));
    notes_.Note->Fields.Time = static_cast<uint16_t>(at_.Position);
    notes_.Info = &Info(notes_.Note);
    notes_.Depth = t.Depth;
    notes_.Element = index_;
    notes_.DurationRead = notes_.VoiceRead = false;
    notes_.Octave.reset();
    notes_.Dots = 0;
    notes_.TupletActual = notes_.TupletNormal = notes_.TupletNormalType = 0;
    notes_.Mark = nullptr;
    notes_.Instrument.clear();
    notes_.Unpitched = false;
  }

  void BeginRestFromNote() {
    TItemInfo saved = *notes_.Info;
    // What the note began goes with it: its slurs are no longer open.
    data_.Forget(notes_.Note);
    const auto ownedByNote = [this](const TQSItem* item) { return item && item->Owner() == notes_.Note; };
    std::erase_if(spanners_.OpenSlurs, [&](const TOpenSlur& s) { return ownedByNote(s.Liga); });
    if (ownedByNote(spanners_.Slur)) spanners_.Slur = nullptr;
    if (ownedByNote(notes_.Mark)) notes_.Mark = nullptr;
    delete notes_.Note;
    notes_.Note = nullptr;
    notes_.Rest = Make<TQSPause>(kind::Pause, at_.Measure);
    notes_.Rest->Fields.Time = static_cast<uint16_t>(at_.Position);
    notes_.Info = &Info(notes_.Rest);
    *notes_.Info = saved;
  }

  void Advance(int length) {
    long long p = static_cast<long long>(at_.Position) + length;
    if (p > kMaxTicks)
      Fail(TReadMessage::XmlMeasureTooLong, {std::to_string(at_.Measure ? at_.Measure->Index + 1 : 0)});
    at_.Position = static_cast<int>(p);
  }

  void NoteDuration(const TQSTag& t) {
    int len = Ticks(Text(t));
    notes_.DurationRead = true;
    notes_.Note->Fields.RealLength = static_cast<uint16_t>(len);
    if (notes_.Info->Grace) return;
    if (notes_.Note->IsChordMember()) return;
    StandAtFilePlace();
    notes_.Note->Fields.Time = static_cast<uint16_t>(at_.Position);
    at_.LastStart = at_.Position;
    AdvanceInFile(Text(t));
    Advance(len);
  }

  void RestDuration(const TQSTag& t) {
    int len = Ticks(Text(t));
    notes_.DurationRead = true;
    notes_.Rest->Fields.RealLength = static_cast<uint16_t>(len);
    StandAtFilePlace();
    notes_.Rest->Fields.Time = static_cast<uint16_t>(at_.Position);
    at_.LastStart = at_.Position;
    AdvanceInFile(Text(t));
    Advance(len);
  }

  // A note or rest after a tuplet begins at the tick of its place in the
  // file where that place is a whole tick. A tuplet's members end on its
  // slots, shares of its length rounded down: where the file leaves a
  // tuplet unfinished (two triplet quarters and a triplet sixteenth) the
  // last member ends a tick before the place of the note after it. A
  // further member keeps to the slots; a backup or forward to the place
  // lands where the note stands.
  void StandAtFilePlace() {
    const bool afterTuplet = std::exchange(at_.OnTupletSlot, false);
    if (!afterTuplet || HasTimeModification()) return;
    const int64_t scaled = at_.FilePosition * 128;
    if (at_.Divisions <= 0 || scaled % at_.Divisions != 0) return;
    at_.Position = static_cast<int>(std::clamp<int64_t>(scaled / at_.Divisions, 0, kMaxTicks));
    at_.Places[at_.FilePosition] = at_.Position;
  }

  // Whether the note being read has a time modification, read yet or not.
  bool HasTimeModification() const {
    const int depth = notes_.Depth;
    for (size_t i = notes_.Element + 1; i < tags_.Tags.size() && tags_.Tags[i].Depth > depth; ++i) {
      const TQSTag& t = tags_.Tags[i];
      if (t.Depth == depth + 1 && !t.IsAttribute && t.Code == mx::TimeModification) return true;
    }
    return false;
  }

  // A note or rest begins where the reader stands and moves it on by its
  // duration; where it ends is kept once the item is read (a tuplet member
  // ends on its slot).
  void AdvanceInFile(std::string_view duration) {
    at_.Places.emplace(at_.FilePosition, at_.Position);
    at_.FilePosition += FileDivisions(duration);
  }

  void NoteType(const TQSTag& t) {
    int ticks = TypeToTicks(Text(t));
    if (ticks == 0) return;  // an unknown name: the value follows from the duration
    notes_.Note->Fields.Length = static_cast<uint16_t>(ticks);
    int extra = ticks == 32 ? 1 : ticks == 16 ? 2 : ticks == 8 ? 3 : ticks <= 4 ? 4 : 0;
    notes_.Note->SetExtraBeams(extra);
  }

  // One dot mark tells how many dots there are: its value is the count
  // less one, as everywhere in the score.
  void AddDot(TQSItemHolder* holder, int dots) {
    notes_.Dots += dots;
    TQSMark* d = nullptr;
    for (TQSItem* item : holder->Items)
      if (item->ItemType == kind::Dot) d = static_cast<TQSMark*>(item);
    if (!d) d = Make<TQSMark>(kind::Dot, holder);
    d->Fields.Value = static_cast<uint16_t>(std::min(notes_.Dots - 1, kMaxDots - 1));
  }

  void FileVoice(const TQSTag& t) {
    int v = NumberOf(Text(t), 1);
    notes_.Info->FileVoice = std::max(v, 1);
    notes_.VoiceRead = true;
  }

  void NoteStaff(uint8_t& staffVoice, const TQSTag& t) {
    int s = StaffValue(t);
    staffVoice = MakeStaffVoice(s, VoiceOf(staffVoice));
  }

  // A beam as the file gives it: the notes from its begin to its end are
  // joined, and each knows its beam (the finish decides how a beam from
  // one staff to the other is held).
  void SetBeam(const TQSTag& t) {
    const std::optional<std::string_view> number = AttributeOf(index_, mx::Number);
    if (number && NumberOf(*number, 1) != 1) return;
    const bool begins = SameText(Text(t), "begin"), ends = SameText(Text(t), "end");
    if (!begins && !ends && !SameText(Text(t), "continue")) return;
    int& beam = notes_.Beams[{at_.Part, notes_.Info ? notes_.Info->FileVoice : 1}];
    if (begins || beam == 0) beam = ++notes_.BeamCount;
    Info(notes_.Note).Beam = beam;
    if (!ends) {
      notes_.Note->SetBeamedToNext(true);
      return;
    }
    notes_.Note->Fields.FlagsB &= static_cast<uint8_t>(~(TQSNote::kBeamedToNext | TQSNote::kBeamJoin2));
    beam = 0;
  }

  // The normal notes of the note's time modification counted in the
  // note's own value: "5 in the time of 2 eighths" on a sixteenth gives 4.
  // None when the file's ratio is beyond any tuplet's (a million normal
  // notes): the note then keeps the file's duration.
  std::optional<int> NormalNotesInNoteValue(int written) const {
    constexpr int kMaxRatioNumber = 1000;
    int normal = notes_.TupletNormal;
    if (normal > kMaxRatioNumber || notes_.TupletActual > kMaxRatioNumber) return std::nullopt;
    if (notes_.TupletNormalType > 0 && normal > 0 && normal * notes_.TupletNormalType % written == 0)
      normal = normal * notes_.TupletNormalType / written;
    return normal;
  }

  // A member of a tuplet: its real length becomes its share of the
  // tuplet, so that the tuplet adds up exactly. A time modification that
  // no tuplet of the score expresses (a tremolo's 2:1, a 9:4) makes no
  // tuplet: the note keeps the file's duration, which the position has
  // already advanced by.
  void TupletMember() {
    const int actual = notes_.TupletActual;
    if (actual < 2 || actual > 10) return;
    if (notes_.Note && notes_.Info->Grace) return;
    const int written = notes_.Note ? notes_.Note->Fields.Length : notes_.Rest->Fields.Length;
    if (written <= 0) return;
    const std::optional<int> normal = NormalNotesInNoteValue(written);
    if (!normal || (*normal > 0 && *normal != TupletNormalCount(static_cast<uint8_t>(actual)))) return;
    const int fileLength = notes_.Note ? notes_.Note->Fields.RealLength : notes_.Rest->Fields.RealLength;
    const int start = notes_.Note ? notes_.Note->Fields.Time : notes_.Rest->Fields.Time;
    TTupletState& st = spanners_.Tuplets[TupletVoiceKey()];
    if (st.Start < 0 || st.Kind != actual || start >= st.Start + TupletLength(uint8_t(st.Kind), uint16_t(st.Unit)) ||
        start < st.Start) {
      st.Kind = actual;
      st.Unit = written;
      st.Start = start;
      st.Shares = TupletSlotLengths(static_cast<uint8_t>(actual), static_cast<uint16_t>(written));
    }
    const int end = TupletMemberEnd(st.Shares, st.Start, st.Unit, start, written, notes_.Dots);
    if (end <= start) return;
    const int real = end - start;
    // A share far from the file's own duration is not this tuplet: the
    // file's duration stands, so that no note is pushed out of its measure.
    if (notes_.DurationRead && std::abs(real - fileLength) > std::max(2, fileLength / 8)) return;
    notes_.Info->Tuplet = static_cast<uint8_t>(actual);
    const bool chordNote = notes_.Note && notes_.Note->IsChordMember();
    if (notes_.Note) notes_.Note->Fields.RealLength = static_cast<uint16_t>(real);
    else notes_.Rest->Fields.RealLength = static_cast<uint16_t>(real);
    if (notes_.DurationRead && !chordNote) {
      at_.Position = std::min(kMaxTicks, end);
      at_.OnTupletSlot = true;
    }
  }

  // A tie written as <tie>, as <tied> or as both is one tie.
  void StartTie(const TQSTag& t) {
    if (!SameText(Text(t), "start")) return;
    for (TQSItem* item : notes_.Note->Items)
      if (item->ItemType == kind::Liga && static_cast<TQSLiga*>(item)->EndFromStart()) return;
    auto* liga = Make<TQSLiga>(kind::Liga, notes_.Note);
    liga->Fields.Flags = TQSLiga::kFromStart;
    if (!notes_.Note->IsStemDown()) liga->Fields.Flags |= TQSLiga::kBelow;
  }

  std::tuple<TQSPart*, int, int> FileVoiceOf(uint8_t staffVoice) const {
    return {at_.Part, StaffOf(staffVoice), notes_.Info ? notes_.Info->FileVoice : 1};
  }

  // The slur element of a rest, read: its start waits for the voice's next
  // note, its end goes to the voice's last note.
  void SlurAtRest() {
    const auto voice = FileVoiceOf(notes_.Rest->Fields.StaffVoice);
    spanners_.SlurTypeRead = spanners_.SlurNumberRead = false;
    spanners_.Slur = nullptr;
    if (spanners_.SlurStarts) {
      spanners_.RestSlurs.push_back({notes_.Rest, voice, spanners_.SlurNumber, spanners_.SlurPlacement});
      return;
    }
    const auto last = spanners_.LastNotes.find(voice);
    if (last == spanners_.LastNotes.end()) return;
    notes_.Note = last->second;
    spanners_.SlurTypeRead = spanners_.SlurNumberRead = true;
    HandleSlur();
    notes_.Note = nullptr;
  }

  // The slurs waiting at rests of the note's voice start at it.
  void StartRestSlurs() {
    const auto voice = FileVoiceOf(notes_.Note->Fields.StaffVoice);
    spanners_.LastNotes[voice] = notes_.Note;
    for (size_t i = 0; i < spanners_.RestSlurs.size();) {
      if (spanners_.RestSlurs[i].Voice != voice) {
        ++i;
        continue;
      }
      spanners_.SlurNumber = spanners_.RestSlurs[i].Number;
      spanners_.SlurPlacement = spanners_.RestSlurs[i].Placement;
      spanners_.SlurStarts = spanners_.SlurTypeRead = spanners_.SlurNumberRead = true;
      spanners_.RestSlurs.erase(spanners_.RestSlurs.begin() + static_cast<std::ptrdiff_t>(i));
      HandleSlur();
    }
    spanners_.Slur = nullptr;
    spanners_.SlurPlacement = -1;
  }

  void HandleSlur() {
    if (!spanners_.SlurTypeRead || !spanners_.SlurNumberRead) return;
    if (!notes_.Note) {
      if (notes_.Rest) SlurAtRest();
      return;
    }
    auto it = std::find_if(spanners_.OpenSlurs.begin(), spanners_.OpenSlurs.end(), [&](const TOpenSlur& s) {
      return s.Number == spanners_.SlurNumber && s.Start != spanners_.SlurStarts && s.Part == at_.Part;
    });
    if (it == spanners_.OpenSlurs.end()) {
      auto* liga = Make<TQSLiga>(kind::Liga, spanners_.SlurStarts ? static_cast<TQSItemOwner*>(notes_.Note) : nullptr);
      if (!notes_.Note->IsStemDown()) liga->Fields.Flags |= TQSLiga::kBelow;
      if (!spanners_.SlurStarts) data_.SlurEnds[liga] = notes_.Note;
      spanners_.OpenSlurs.push_back({liga, spanners_.SlurNumber, spanners_.SlurStarts, at_.Part});
      spanners_.Slur = liga;
    } else {
      TQSLiga* liga = it->Liga;
      spanners_.OpenSlurs.erase(it);
      if (spanners_.SlurStarts) liga->SetOwner(notes_.Note);
      else data_.SlurEnds[liga] = notes_.Note;
      spanners_.Slur = liga;
    }
    spanners_.SlurTypeRead = spanners_.SlurNumberRead = false;
    PlaceSlur();
  }

  // A slur's placement attribute, read before or after its type, decides
  // on which side it arcs.
  void PlaceSlur() {
    if (!spanners_.Slur && notes_.Rest && !spanners_.RestSlurs.empty() &&
        spanners_.RestSlurs.back().Rest == notes_.Rest) {
      spanners_.RestSlurs.back().Placement = spanners_.SlurPlacement;
      return;
    }
    if (!spanners_.Slur || spanners_.SlurPlacement < 0) return;
    uint8_t& flags = spanners_.Slur->Fields.Flags;
    flags = static_cast<uint8_t>(spanners_.SlurPlacement == 0 ? flags | TQSLiga::kBelow : flags & ~TQSLiga::kBelow);
    data_.PlacedSlurs.insert(spanners_.Slur);
  }

  // A mark of the current note or rest at its position.
  TQSMark* NoteMark(TQSItemType k, uint8_t style) {
    CheckItemRoom(at_.Measure);
    auto* m = Make<TQSMark>(k, at_.Measure);
    m->Fields.Time = static_cast<uint16_t>(at_.LastStart);
    m->Fields.Style = style;
    TakeVoiceOf(m, m->Fields.StaffVoice);
    return m;
  }

  // --------------------------------------------------------- directions

  int BelowOffset() const { return mxml::BelowOffset(score_); }

  TQSMark* MeasureMark(TQSItemType k, int position) {
    CheckItemRoom(at_.Measure);
    auto* m = Make<TQSMark>(k, at_.Measure);
    m->Fields.Time = static_cast<uint16_t>(position);
    return m;
  }

  // The open hairpin ends at a tick of the current measure.
  void EndWedge(int tick) {
    const int length = LengthFrom(spanners_.WedgeMeasure, spanners_.Wedge->Fields.Time, tick);
    spanners_.Wedge->Fields.Value = static_cast<uint16_t>(length != 0 ? std::max(0, length - kWedgeStopGap) : 0);
  }

  // Ticks from a start (measure index and tick) to a tick of the current
  // measure.
  int LengthFrom(int from, int start, int until) const {
    const int to = at_.Measure ? at_.Measure->Index : from;
    if (to == from) return std::max(0, until - start);
    if (to < from) return 0;
    long long total = data_.MeasureLength(PartIndex(), from) - start;
    for (int m = from + 1; m < to; ++m) total += data_.MeasureLength(PartIndex(), m);
    total += until;
    return static_cast<int>(std::clamp<long long>(total, 0, kMaxTicks));
  }

  void Offset(int16_t& field, std::string_view text, bool down) {
    long long delta = static_cast<long long>(NumberOf(text, 0)) * kUnitsPerTenthNum / kUnitsPerTenthDen;
    field = static_cast<int16_t>(ClampInt16(field + (down ? -delta : delta)));
  }

  // A rehearsal mark shows a letter or a number it counts itself, in its
  // frame (TQSMark::kFrameNone, kFrameBox, kFrameEllipse); any other text
  // becomes a bold text above the staff.
  void RehearsalMark(const std::string& label, int frame) {
    if (label.empty()) return;
    int value = 0;
    bool letters = true, digits = true;
    for (char ch : label) {
      letters = letters && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'));
      digits = digits && ch >= '0' && ch <= '9';
    }
    if (letters && label.size() <= 2) {
      // A, B ... Z, AA, AB ...
      for (char ch : label) value = value * 26 + (UpperCase(std::string(1, ch))[0] - 'A' + 1);
    } else if (digits && label.size() <= 4) {
      value = std::stoi(label);
    }
    if (value <= 0) {
      CheckItemRoom(at_.Measure);
      lyrics_.Lyric = Make<TQSLyric>(kind::Term, at_.Measure);
      lyrics_.Lyric->Fields.Time = static_cast<uint16_t>(at_.Position);
      lyrics_.Lyric->Fields.OffsetY = kWordsAboveOffset;
      lyrics_.Lyric->Fields.FontStyle |= fsBold;
      lyrics_.Lyric->Lines.push_back(label);
      return;
    }
    TQSColumn* column = EnsureColumn(at_.Measure->Index);
    for (TQSItem* item : column->Items)
      if (item->ItemType == kind::Rehearsal) return;  // one per measure serves every part
    auto* m = Make<TQSMark>(kind::Rehearsal, column);
    m->Fields.Time = static_cast<uint16_t>(at_.Position);
    m->Fields.Value = static_cast<uint16_t>(value);
    // Letters or numbers, in the file's frame.
    m->Fields.Style = static_cast<uint8_t>((digits ? TQSMark::kRehearsalNumbers : TQSMark::kRehearsalLetters) |
                                           (frame << TQSMark::kFrameShift & TQSMark::kFrameMask));
    // Clear of the measure number that a system's first measure shows.
    m->Fields.OffsetY = static_cast<int16_t>(-2 * Px(lineSpace_) * 8);
  }

  // --------------------------------------------------- directions' ends

  // A tempo: the metronome mark as the file shows it, else the tempo of
  // the direction's sound (quarters a minute).
  void FinishDirection() {
    directions_.Depth = -1;
    if (at_.Measure && (directions_.PerMinute > 0 || directions_.SoundQuarters > 0)) MetronomeOutOfWords();
    if (at_.Measure && directions_.PerMinute > 0) {
      int beat = TypeToTicks(directions_.BeatUnit);
      if (beat <= 0) beat = kTicksQuarter;
      // A dotted beat has no tempo mark of its own: the undotted one with
      // the tempo it gives, or a shorter one where that tempo would not be
      // whole (a dotted quarter at 61 is an eighth at 183); a beat longer
      // than the whole note as the whole note.
      double bpm = directions_.PerMinute * (2 - std::ldexp(1.0, -std::min(directions_.BeatDots, 4)));
      for (; beat > kTicksWhole; beat /= 2) bpm *= 2;
      while (std::fabs(bpm - std::round(bpm)) > 1e-6 && beat > 1 && bpm * 2 <= 999) {
        beat /= 2;
        bpm *= 2;
      }
      PlaceTempo(beat, Round(bpm));
    } else if (at_.Measure && directions_.SoundQuarters > 0) {
      // Words that are a tempo term play the sound's tempo themselves when
      // it is the one the term leads to (as this program writes a term);
      // any other tempo becomes a mark.
      // At the start too the tempo of such words is a mark beside them:
      // as the piece's own tempo the term would change it once more.
      const double byTerm = TermTempo();
      if (byTerm > 0 && std::fabs(byTerm - directions_.SoundQuarters) < 0.5) {
        directions_.TempoInForce = byTerm;
      } else if (int percent = 0; TempoTermWords(percent)) {
        // The file prints the words alone: the tempo plays unseen.
        PlaceTempo(kTicksQuarter, std::clamp(Round(directions_.SoundQuarters), 1, 999), false);
      } else {
        SoundTempo(directions_.SoundQuarters, directions_.Position);
      }
    } else if (at_.Measure) {
      if (const double byTerm = TermTempo(); byTerm > 0) directions_.TempoInForce = byTerm;
    }
    if (directions_.ShiftRead) ShiftOctaves();
    if (at_.Measure)
      for (const TBracketRead& b : directions_.BracketsRead) LineBracket(b);
    directions_.BracketsRead.clear();
    ReleaseWithItsPress();
    directions_.BeatUnit.clear();
    directions_.BeatDots = 0;
    directions_.PerMinute = 0;
    directions_.SoundQuarters = 0;
    directions_.ShiftRead = false;
    JumpMark();
    directions_.Jump = TDirectionState::jNone;
    directions_.JumpWords.clear();
    if (directions_.LaterPlace && at_.Measure) {
      TLaterPlace later{*directions_.LaterPlace, directions_.Position, {}, nullptr};
      // (An octave line stays: the notes read under it were shifted by
      // where it began.)
      for (TQSItem* item : DirectionItems())
        if (item->TimePosition() == later.Tick && item->ItemType != kind::Ottava) later.Items.push_back(item);
      if (spanners_.Wedge && spanners_.WedgeStopInDirection) later.EndedWedge = spanners_.Wedge;
      laterPlaces_.push_back(std::move(later));
    }
    directions_.LaterPlace.reset();
  }

  // The release of a pedal change stands where the direction placed its
  // press: on its staff, at its offsets.
  void ReleaseWithItsPress() {
    TQSMark* release = std::exchange(directions_.PedalRelease, nullptr);
    TQSMark* press = std::exchange(directions_.PedalPress, nullptr);
    if (!release || !press) return;
    release->Fields.OffsetX = press->Fields.OffsetX;
    release->Fields.OffsetY = press->Fields.OffsetY;
    release->OwnStaff = press->OwnStaff;
    if (const auto staff = data_.DirectionStaff.find(press); staff != data_.DirectionStaff.end())
      data_.DirectionStaff[release] = staff->second;
  }

  // Words that end with a metronome mark ("Allegro (q = 120)", with a
  // note sign or its letter) of a direction that sets a tempo: the mark
  // is the score's tempo mark, not printed a second time in the words.
  void MetronomeOutOfWords() {
    if (!directions_.Words || directions_.Words->Lines.empty()) return;
    std::string& line = directions_.Words->Lines.back();
    const size_t equals = line.rfind('=');
    if (equals == std::string::npos) return;
    std::string number = Trim(line.substr(equals + 1));
    while (!number.empty() && (number.back() == ')' || number.back() == ']')) number.pop_back();
    number = Trim(number);
    const int bpm = LeadingNumber(number);
    if (bpm <= 0 || number.find_first_not_of("0123456789.") != std::string::npos) return;
    std::string before = line.substr(0, equals);
    while (!before.empty() && before.back() == ' ') before.pop_back();
    int dots = 0;
    while (!before.empty() && before.back() == '.') {
      ++dots;
      before.pop_back();
    }
    // The note sign: a music character of the text or of the music font's
    // metronome notes, or the letter the notation fonts draw one with.
    struct TSign {
      const char* Text;
      const char* Unit;
    };
    static const TSign kSigns[] = {
        {"\u2669", "quarter"}, {"\u266A", "eighth"}, {"\U0001D15F", "quarter"}, {"\U0001D15E", "half"},
        {"\U0001D160", "eighth"}, {"\uECA5", "quarter"}, {"\uECA3", "half"}, {"\uECA7", "eighth"},
        {"q", "quarter"}, {"h", "half"}, {"e", "eighth"}};
    const char* unit = nullptr;
    for (const TSign& s : kSigns) {
      const size_t n = std::strlen(s.Text);
      if (before.size() < n || before.compare(before.size() - n, n, s.Text) != 0) continue;
      // A letter stands alone: "q = 120", not "Allegro = 120".
      if (n == 1 && before.size() > 1 && before[before.size() - 2] != ' ' && before[before.size() - 2] != '(' &&
          before[before.size() - 2] != '[')
        continue;
      unit = s.Unit;
      before.resize(before.size() - n);
      break;
    }
    if (!unit) return;
    while (!before.empty() && (before.back() == ' ' || before.back() == '(' || before.back() == '[')) before.pop_back();
    if (directions_.PerMinute == 0) {
      directions_.PerMinute = bpm;
      directions_.BeatUnit = unit;
      directions_.BeatDots = dots;
    }
    // The words are measured again without the mark.
    directions_.Words->Fields.Width = directions_.Words->Fields.Height = 0;
    if (!before.empty()) {
      line = before;
      return;
    }
    directions_.Words->Lines.pop_back();
    if (directions_.Words->Lines.empty()) {
      data_.DirectionStaff.erase(directions_.Words);
      data_.Items.erase(directions_.Words);
      if (lyrics_.Lyric == directions_.Words) lyrics_.Lyric = nullptr;
      if (directions_.Term == directions_.Words) directions_.Term = nullptr;
      std::erase(directions_.Items, directions_.Words);
      delete directions_.Words;
      // The mark stands beside the words before, if any.
      directions_.Words = nullptr;
      for (TQSItem* item : directions_.Items)
        if (item->ItemType == kind::Term) directions_.Words = static_cast<TQSLyric*>(item);
    }
  }

  // The tempo the direction's words leave in force when they are a tempo
  // term the score knows, changing the tempo in force by a percentage; 0
  // otherwise, when no tempo is known here, and beside a tempo mark (the
  // term names the mark's tempo and changes nothing).
  double TermTempo() {
    int percent = 0;
    if (directions_.TempoInForce <= 0 || !TempoTermWords(percent) || percent >= 100) return 0;
    const int at = std::min(directions_.Position, at_.MeasureLength - 1);
    if (const TQSColumn* column = piece_.GetColumn(at_.Measure->Index))
      for (const TQSItem* item : column->Items)
        if (item->ItemType == kind::Tempo && item->TimePosition() == at) return 0;
    return directions_.TempoInForce / (1 - percent / 100.0);
  }

  // Whether the direction's first words are a tempo term the score knows,
  // with the percentage it changes the tempo by.
  bool TempoTermWords(int& percent) {
    int unused = 0;
    return directions_.Term && !directions_.Term->Lines.empty() &&
           score_.GetTerms(2, directions_.Term->Lines, percent, unused);
  }

  // The tempo mark another part gave in the measure with the same beat
  // and tempo, with no other tempo mark from its place to tick: the same
  // mark, which a file writes in every part but not always at the same
  // division (the clarinet's at the bar's start, the piano's an eighth
  // later); null when there is none.
  TQSMark* SameTempoOfAnotherPart(const TQSColumn& column, int tick, int kindValue, int bpm) {
    const auto tempi = [&column](int from, int to) {
      return std::count_if(column.Items.begin(), column.Items.end(), [&](const TQSItem* item) {
        return item->ItemType == kind::Tempo && item->TimePosition() >= from && item->TimePosition() <= to;
      });
    };
    for (TQSItem* item : column.Items) {
      if (item->ItemType != kind::Tempo) continue;
      auto* mark = static_cast<TQSMark*>(item);
      const auto part = data_.TempoParts.find(mark);
      if (mark->Fields.Kind != kindValue || mark->Fields.Value != bpm || part == data_.TempoParts.end() ||
          part->second == PartIndex())
        continue;
      if (tempi(std::min<int>(tick, mark->Fields.Time), std::max<int>(tick, mark->Fields.Time)) == 1) return mark;
    }
    return nullptr;
  }

  // A tempo mark, printed when the file shows a metronome mark; a tempo
  // the file only sounds plays without being printed (unless another
  // part printed one at the same place).
  void PlaceTempo(int beat, int bpm, bool printed = true) {
    int kindValue = 0;
    while ((kTicksWhole >> kindValue) > beat && kindValue < 9) ++kindValue;
    TQSColumn& column = *EnsureColumn(at_.Measure->Index);
    int tick = std::min(directions_.Position, at_.MeasureLength - 1);
    bpm = std::clamp(bpm, 1, 999);
    // Another part's mark of the same tempo stands once, at the earlier
    // of the two places.
    if (TQSMark* same = SameTempoOfAnotherPart(column, tick, kindValue, bpm)) {
      tick = std::min<int>(tick, same->Fields.Time);
      same->Fields.Time = static_cast<uint16_t>(tick);
    }
    const bool shown = std::any_of(column.Items.begin(), column.Items.end(), [tick](const TQSItem* item) {
      return item->ItemType == kind::Tempo && item->TimePosition() == tick &&
             !static_cast<const TQSMark*>(item)->IsUnprintedTempo();
    });
    TQSMark* mark = PlaceTempoMark(column, tick, static_cast<uint8_t>(kindValue), bpm);
    data_.TempoParts.emplace(mark, PartIndex());
    if (printed || shown)
      mark->Fields.Style &= static_cast<uint8_t>(~TQSMark::kTempoUnprinted);
    else
      mark->Fields.Style |= TQSMark::kTempoUnprinted;
    if (at_.PartsRead == 1) directions_.TempoInForce = std::ldexp(1.0, 9 - kindValue) * mark->Fields.Value / 128;
    // Beside the words of the same direction ("Allegro" then the mark; a
    // tempo that only plays stands there in the view).
    if (directions_.Words && !directions_.Words->Lines.empty()) {
      const int w = TextWidthOf(directions_.Words->Lines[0],
                                directions_.Words->Fields.FontSize ? directions_.Words->Fields.FontSize : 8);
      // (Bold or wider faces than the measuring one: some room to spare.)
      const bool bold = directions_.Words->Fields.FontStyle & fsBold;
      mark->Fields.OffsetX =
          static_cast<int16_t>(ClampInt16(directions_.Words->Fields.OffsetX + w * (bold ? 6 : 5) / 5 + 64));
      // The mark's box reaches 128 units above its offset: its top level
      // with the words' top.
      mark->Fields.OffsetY = static_cast<int16_t>(ClampInt16(directions_.Words->Fields.OffsetY + 128));
    }
  }

  // A tempo the file only plays: the piece's own tempo at its start, a
  // quarter-note tempo mark later on.
  void SoundTempo(double quarters, int position) {
    const int bpm = std::clamp(Round(quarters), 1, 999);
    if (at_.Measure->Index == 0 && position == 0) {
      piece_.SetTempo(bpm);
      if (at_.PartsRead == 1) directions_.TempoInForce = piece_.Tempo();
    } else {
      directions_.Position = position;
      PlaceTempo(kTicksQuarter, bpm, false);
    }
  }

  // An octave shift begins or ends on the direction's staff. Notes under a
  // shift are written where they are shown, the ottava mark sounds them.
  // The score's line moves by one octave: a shift of two or three octaves
  // (size 15 or 22) becomes a line of one, its notes written an octave
  // from where they sound, so that every note sounds as the file gives it.
  void ShiftOctaves() {
    auto it = spanners_.Ottavas.find({directions_.Staff, directions_.ShiftNumber});
    if (SameText(directions_.ShiftType, "stop")) {
      if (it != spanners_.Ottavas.end()) EndOttava(it->second, directions_.Position);
      if (it != spanners_.Ottavas.end()) spanners_.Ottavas.erase(it);
      return;
    }
    const bool below = SameText(directions_.ShiftType, "up");
    if (!below && !SameText(directions_.ShiftType, "down")) return;
    if (it != spanners_.Ottavas.end()) {
      EndOttava(it->second, directions_.Position);
      spanners_.Ottavas.erase(it);
    }
    TOttava o;
    o.Measure = at_.Measure->Index;
    o.Mark = MeasureMark(kind::Ottava, directions_.Position);
    o.Time = o.Mark->Fields.Time;
    o.Mark->Fields.Kind = below ? 1 : 0;
    o.Octaves = OttavaOctaves(*o.Mark);
    o.Mark->Fields.StaffVoice = MakeStaffVoice(directions_.Staff, 0);
    spanners_.Ottavas[{directions_.Staff, directions_.ShiftNumber}] = o;
    // The notes of the staff read before it that still sound where it
    // begins sound under it as well.
    for (TQSItem* item : at_.Measure->Items)
      if (auto* n = item->ItemType == kind::Note ? static_cast<TQSNote*>(item) : nullptr;
          n && StaffOf(n->Fields.StaffVoice) == directions_.Staff && n->Fields.Time < o.Time &&
          n->Fields.Time + n->Fields.RealLength > o.Time && !IsGraceRead(n))
        mxml::TSpannerState::ShiftNoteBy(*n, o.Octaves);
  }

  void EndOttava(TOttava& o, int position) {
    const int len = LengthFrom(o.Measure, o.Mark->Fields.Time, position);
    o.Mark->Fields.Value = static_cast<uint16_t>(std::clamp(len, 1, kMaxTicks));
    o.EndMeasure = at_.Measure ? at_.Measure->Index : o.Measure;
    o.EndTime = position;
    // A note the file gave before the stop that stands after it sounds as
    // the file gives it.
    for (const auto& [n, measure, tick] : o.Moved)
      if (!o.Covers(measure, tick, n->Fields.RealLength)) mxml::TSpannerState::ShiftNoteBy(*n, -o.Octaves);
    o.Moved.clear();
    spanners_.EndedOttavas.emplace_back(StaffOf(o.Mark->Fields.StaffVoice), o);
  }

  // Shifts still open when a part ends run to its end.
  void EndOttavas() {
    if (at_.Measure)
      for (auto& [key, o] : spanners_.Ottavas) EndOttava(o, at_.MeasureLength);
    spanners_.Ottavas.clear();
    spanners_.EndedOttavas.clear();
    if (at_.Measure)
      for (auto& [number, b] : spanners_.Brackets) EndBracket(b, at_.MeasureLength);
    spanners_.Brackets.clear();
  }

  // A line bracket begins or ends on the direction's staff: the score's
  // bracket, its hooks down over the notes, up under them. The side is the
  // direction's placement, else the way the file turns its line's ends.
  void LineBracket(const TBracketRead& b) {
    auto it = spanners_.Brackets.find(b.Number);
    const bool stop = SameText(b.Type, "stop");
    if (!stop && !SameText(b.Type, "start")) return;
    if (it != spanners_.Brackets.end()) {
      EndBracket(it->second, directions_.Position);
      spanners_.Brackets.erase(it);
    }
    if (stop) return;
    const std::optional<std::string_view> placement = AttributeOf(directions_.Index, mx::Placement);
    const bool below = placement ? SameText(Trim(*placement), "below") : SameText(b.LineEnd, "up");
    TOpenBracket o;
    o.Measure = at_.Measure->Index;
    o.Mark = MeasureMark(kind::Bracket, directions_.Position);
    o.Mark->Fields.Kind = below ? 1 : 0;
    o.Mark->Fields.StaffVoice = MakeStaffVoice(directions_.Staff, 0);
    spanners_.Brackets[b.Number] = o;
  }

  // A bracket reaches to the last note of its staff that begins before
  // its end (the layout takes in that note's head), so that it stops
  // short of the next note or the barline.
  void EndBracket(TOpenBracket& b, int position) {
    const int staff = StaffOf(b.Mark->Fields.StaffVoice);
    const bool sameMeasure = at_.Measure->Index == b.Measure;
    int end = position;
    for (TQSItem* item : at_.Measure->Items)
      if (const auto* n = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item) : nullptr;
          n && StaffOf(n->Fields.StaffVoice) == staff && n->Fields.Time < position &&
          (!sameMeasure || n->Fields.Time >= b.Mark->Fields.Time))
        end = end == position ? n->Fields.Time : std::max<int>(end, n->Fields.Time);
    const int len = LengthFrom(b.Measure, b.Mark->Fields.Time, end);
    b.Mark->Fields.Value = static_cast<uint16_t>(std::clamp(len, 1, kMaxTicks));
  }

  // An ending begins or ends with a barline: one volta per measure serves
  // every part.
  void FinishBarline() {
    barlines_.Depth = -1;
    if (barlines_.EndingType.empty() || !at_.Measure) return;
    if (SameText(barlines_.EndingType, "start")) {
      int number = 0;
      for (char ch : barlines_.EndingNumber) {
        if (ch >= '0' && ch <= '9') number = number * 10 + (ch - '0');
        else if (number > 0) break;
        if (number > 99) break;
      }
      TQSColumn* column = EnsureColumn(at_.Measure->Index);
      spanners_.Volta = nullptr;
      for (TQSItem* item : column->Items)
        if (item->ItemType == kind::Volta) spanners_.Volta = static_cast<TQSMark*>(item);
      if (!spanners_.Volta) {
        spanners_.Volta = Make<TQSMark>(kind::Volta, column);
        spanners_.Volta->Fields.Kind = static_cast<uint8_t>(std::clamp(number, 1, 99));
        spanners_.Volta->Fields.Value = 1;
        // The bracket hangs from three spaces above the staff.
        spanners_.Volta->Fields.OffsetY = static_cast<int16_t>(-3 * Px(lineSpace_) * 8);
      }
      spanners_.VoltaMeasure = at_.Measure->Index;
    } else if ((SameText(barlines_.EndingType, "stop") || SameText(barlines_.EndingType, "discontinue")) &&
               spanners_.Volta) {
      spanners_.Volta->Fields.Value =
          static_cast<uint16_t>(std::max(1, at_.Measure->Index - spanners_.VoltaMeasure + 1));
      // A discontinued ending (the last one, mostly) is drawn open.
      if (SameText(barlines_.EndingType, "discontinue")) spanners_.Volta->Fields.Style |= TQSMark::kVoltaOpen;
      else spanners_.Volta->Fields.Style &= static_cast<uint8_t>(~TQSMark::kVoltaOpen);
      spanners_.Volta = nullptr;
    }
    barlines_.EndingType.clear();
    barlines_.EndingNumber.clear();
  }

  // ------------------------------------------------------- part groups

  // --------------------------------------------------------- lyrics

  void SetVerse(int n) {
    lyrics_.Lyric->Fields.OffsetY = static_cast<int16_t>(ClampInt16(VerseOffsetY(score_, n)));
    lyrics_.Lyric->Fields.Verse = static_cast<uint8_t>(n - 1);
  }

  // Words that follow other words of the same direction stand after them
  // (a file splits a text where its font changes: "Allegro" bold, then
  // " con brio" italic); a blank between them unless a text has its own.
  void AfterWordsBefore(TQSLyric& words) {
    const TQSLyric* before = nullptr;
    for (TQSItem* item : directions_.Items)
      if (item != &words && item->ItemType == kind::Term) before = static_cast<TQSLyric*>(item);
    if (!before || before->Lines.empty() || words.Lines.empty()) return;
    const int points = before->Fields.FontSize ? before->Fields.FontSize : 8;
    const std::string& text = before->Lines.back();
    int width = TextWidthOf(text, points) * ((before->Fields.FontStyle & fsBold) ? 6 : 5) / 5;
    const bool blank = (!text.empty() && text.back() == ' ') || (!words.Lines[0].empty() && words.Lines[0][0] == ' ');
    if (!blank) width += TextWidthOf(" ", points);
    words.Fields.OffsetX = static_cast<int16_t>(ClampInt16(before->Fields.OffsetX + width));
    words.Fields.OffsetY = before->Fields.OffsetY;
  }

  // Dynamics without a sign of their own become a term where the sign
  // would stand: letters of dynamics print as the signs do, other texts
  // in italics.
  void DynamicsText(const std::string& letters) {
    const std::string s = Trim(letters);
    if (s.empty()) return;
    CheckItemRoom(at_.Measure);
    auto* term = Make<TQSLyric>(kind::Term, at_.Measure);
    term->Fields.Time = directions_.Dynamics->Fields.Time;
    term->Fields.OffsetX = directions_.Dynamics->Fields.OffsetX;
    term->Fields.OffsetY = dynamic::IsDynamicsWithoutKind(s) ? directions_.Dynamics->Fields.OffsetY
                           : static_cast<int16_t>(directions_.Above ? kWordsAboveOffset : BelowOffset());
    term->Fields.FontStyle |= fsItalic;
    term->Lines.push_back(s);
    if (directions_.Depth >= 0) directions_.Items.push_back(term);
  }

  // Letters a kind stands for are that kind: one letters element, or
  // several parts that spell one ("f" and "p" are fp, "s", "f", "z" sfz).
  // Any other letters (sfp, rfz, ppppp, other-dynamics) are kept as their
  // text, never printed as another kind. A dynamics element that named
  // nothing leaves no mark (rather than a piano the file never asked for).
  void FinishDynamics() {
    if (directions_.Dynamics) {
      const int code = directions_.DynamicsCode();
      const int k = code ? TDirectionState::DynamicsKindOf(code) : -1;
      if (k >= 0) {
        directions_.Dynamics->Fields.Kind = static_cast<uint8_t>(k);
        directions_.DynamicsKindSet = true;
      } else {
        DynamicsText(directions_.DynamicsLetters);
      }
    }
    if (directions_.Dynamics && !directions_.DynamicsKindSet) {
      if (notes_.Mark == directions_.Dynamics) notes_.Mark = nullptr;
      std::erase(directions_.Items, static_cast<TQSItem*>(directions_.Dynamics));
      delete directions_.Dynamics;
    }
    directions_.Dynamics = nullptr;
    directions_.DynamicsDepth = -1;
  }

  // --------------------------------------------------------- barlines

  void SetBarKind(TQSItemType k) {
    TQSColumn* column = EnsureColumn(at_.Measure->Index);
    // One barline of each kind at a place serves every part; one at the
    // right serves them all at the end of the longest part's measure (a
    // part under a shorter time signature of its own ends its measure
    // sooner: 6/8 under 2/2).
    auto& right = barlines_.RightMarks;
    for (TQSItem* item : column->Items) {
      if (item == barlines_.Mark || item->ItemType != k) continue;
      const bool bothRight = barlines_.AtRight && right.count(item);
      if (!bothRight && item->TimePosition() != barlines_.Position) continue;
      if (barlines_.Mark) right.erase(barlines_.Mark);
      delete barlines_.Mark;
      barlines_.Mark = static_cast<TQSMark*>(item);
      if (bothRight)
        barlines_.Mark->Fields.Time = static_cast<uint16_t>(std::max<int>(item->TimePosition(), barlines_.Position));
      return;
    }
    if (!barlines_.Mark) {
      barlines_.Mark = Make<TQSMark>(k, column);
      barlines_.Mark->Fields.Time = static_cast<uint16_t>(barlines_.Position);
      if (barlines_.AtRight) right.insert(barlines_.Mark);
    }
    barlines_.Mark->ItemType = k;
  }

  // ----------------------------------------------------------- harmony

  // Bits 4-5 of a root or bass byte from an alteration.
  static uint8_t AlterBits(std::string_view text) {
    int v = NumberOf(text, 0);
    return v > 0 ? chordcode::kSharp : v < 0 ? chordcode::kFlat : chordcode::kNatural;
  }

  // ----------------------------------------------------------- dispatch

  // Interprets one element or attribute of the document; true when the
  // elements inside it are to be read as its (a parent the reader accepts).
  bool Handle(const TQSTag& tag, int parent);

  using THandler = bool (TReader::*)(const TQSTag&, int);
  using THandlerTable = std::array<THandler, mx::Count>;
  static const THandlerTable& Handlers();
  static constexpr THandlerTable BuildHandlers();
  // Each pass enters the handlers of its elements (musicxml_import.cpp).
  static constexpr void PartListHandlers(THandlerTable& table);
  static constexpr void AttributeHandlers(THandlerTable& table);
  static constexpr void NoteHandlers(THandlerTable& table);
  static constexpr void NotationHandlers(THandlerTable& table);
  static constexpr void HarmonyHandlers(THandlerTable& table);
  static constexpr void DirectionHandlers(THandlerTable& table);
  static constexpr void BarlineHandlers(THandlerTable& table);

  // The identification and the part list (musicxml_read_part_list.cpp).
  bool OnScoreHeader(const TQSTag& tag, int parent);
  bool OnPart(const TQSTag& tag, int parent);
  bool OnWorkTitle(const TQSTag& tag, int parent);
  bool OnMovementTitle(const TQSTag& tag, int parent);
  bool OnCreator(const TQSTag& tag, int parent);
  bool OnRights(const TQSTag& tag, int parent);
  bool OnEncoding(const TQSTag& tag, int parent);
  bool OnScorePart(const TQSTag& tag, int parent);
  bool OnId(const TQSTag& tag, int parent);
  bool OnPartName(const TQSTag& tag, int parent);
  bool OnPartAbbreviation(const TQSTag& tag, int parent);
  bool OnPartGroup(const TQSTag& tag, int parent);
  bool OnGroupSymbol(const TQSTag& tag, int parent);
  bool OnGroupBarline(const TQSTag& tag, int parent);
  bool OnNameDisplay(const TQSTag& tag, int parent);
  bool OnDisplayText(const TQSTag& tag, int parent);
  bool OnScoreInstrument(const TQSTag& tag, int parent);
  bool OnMidiInstrument(const TQSTag& tag, int parent);
  bool OnMidiChannel(const TQSTag& tag, int parent);
  bool OnMidiProgram(const TQSTag& tag, int parent);
  bool OnEncodingDetail(const TQSTag& tag, int parent);
  void CreatorType(std::string_view text);
  bool OnCredit(const TQSTag& tag, int parent);
  bool OnCreditPage(const TQSTag& tag, int parent);
  bool OnCreditType(const TQSTag& tag, int parent);
  bool OnCreditWords(const TQSTag& tag, int parent);
  bool OnCreditWordsAttribute(const TQSTag& tag, int parent);
  bool OnScaling(const TQSTag& tag, int parent);
  bool OnScalingValue(const TQSTag& tag, int parent);
  bool OnPageSize(const TQSTag& tag, int parent);
  bool OnPageLayout(const TQSTag& tag, int parent);
  bool OnPageMargins(const TQSTag& tag, int parent);
  bool OnPageMargin(const TQSTag& tag, int parent);
  bool OnMidiUnpitched(const TQSTag& tag, int parent);

  // Measures and their attributes (musicxml_read_attributes.cpp).
  bool OnMeasure(const TQSTag& tag, int parent);
  bool OnNumber(const TQSTag& tag, int parent);
  bool OnAttributes(const TQSTag& tag, int parent);
  bool OnDivisions(const TQSTag& tag, int parent);
  bool OnKey(const TQSTag& tag, int parent);
  bool OnFifths(const TQSTag& tag, int parent);
  bool OnMode(const TQSTag& tag, int parent);
  bool OnTime(const TQSTag& tag, int parent);
  bool OnBeats(const TQSTag& tag, int parent);
  bool OnBeatType(const TQSTag& tag, int parent);
  bool OnStaves(const TQSTag& tag, int parent);
  bool OnClef(const TQSTag& tag, int parent);
  bool OnSign(const TQSTag& tag, int parent);
  bool OnLine(const TQSTag& tag, int parent);
  bool OnClefOctaveChange(const TQSTag& tag, int parent);
  bool OnStaffDetails(const TQSTag& tag, int parent);
  bool OnStaffLines(const TQSTag& tag, int parent);
  bool OnStaffTuning(const TQSTag& tag, int parent);
  bool OnTuningStep(const TQSTag& tag, int parent);
  bool OnTuningOctave(const TQSTag& tag, int parent);
  bool OnTranspose(const TQSTag& tag, int parent);
  bool OnTransposeAmount(const TQSTag& tag, int parent);

  // Notes, rests and lyrics (musicxml_read_notes.cpp).
  bool OnNote(const TQSTag& tag, int parent);
  bool OnRest(const TQSTag& tag, int parent);
  bool OnCue(const TQSTag& tag, int parent);
  bool OnNotehead(const TQSTag& tag, int parent);
  bool OnGrace(const TQSTag& tag, int parent);
  bool OnChord(const TQSTag& tag, int parent);
  bool OnPitch(const TQSTag& tag, int parent);
  bool OnUnpitched(const TQSTag& tag, int parent);
  bool OnInstrument(const TQSTag& tag, int parent);
  bool OnStep(const TQSTag& tag, int parent);
  bool OnAlter(const TQSTag& tag, int parent);
  bool OnOctave(const TQSTag& tag, int parent);
  bool OnDuration(const TQSTag& tag, int parent);
  bool OnType(const TQSTag& tag, int parent);
  bool OnDot(const TQSTag& tag, int parent);
  bool OnVoice(const TQSTag& tag, int parent);
  bool OnStaff(const TQSTag& tag, int parent);
  bool OnStem(const TQSTag& tag, int parent);
  bool OnPrintObject(const TQSTag& tag, int parent);
  bool OnBeam(const TQSTag& tag, int parent);
  bool OnLyric(const TQSTag& tag, int parent);
  bool OnSyllabic(const TQSTag& tag, int parent);
  bool OnText(const TQSTag& tag, int parent);
  bool OnElision(const TQSTag& tag, int parent);
  bool OnTimeModification(const TQSTag& tag, int parent);
  bool OnActualNotes(const TQSTag& tag, int parent);
  bool OnNormalNotes(const TQSTag& tag, int parent);
  bool OnNormalType(const TQSTag& tag, int parent);
  bool OnTie(const TQSTag& tag, int parent);
  bool OnBackup(const TQSTag& tag, int parent);
  bool OnForward(const TQSTag& tag, int parent);

  // The notations of a note (musicxml_read_notations.cpp).
  bool OnNotations(const TQSTag& tag, int parent);
  bool OnSlur(const TQSTag& tag, int parent);
  bool OnPlacement(const TQSTag& tag, int parent);
  bool OnArticulations(const TQSTag& tag, int parent);
  TQSMark* ChordArticulation(TQSItemType k, uint8_t style);
  bool OnStaccato(const TQSTag& tag, int parent);
  bool OnTenuto(const TQSTag& tag, int parent);
  bool OnAccent(const TQSTag& tag, int parent);
  bool OnNoteSign(const TQSTag& tag, int parent);
  bool OnOrnaments(const TQSTag& tag, int parent);
  bool OnOrnamentSign(const TQSTag& tag, int parent);
  bool OnAccidentalMark(const TQSTag& tag, int parent);
  bool OnArpeggiate(const TQSTag& tag, int parent);
  bool OnTremolo(const TQSTag& tag, int parent);
  bool OnTuplet(const TQSTag& tag, int parent);
  bool OnTupletPart(const TQSTag& tag, int parent);
  bool NestedTupletMember();
  int TupletVoiceKey() const;
  bool OnDegree(const TQSTag& tag, int parent);
  bool OnWrittenAccidental(const TQSTag& tag, int parent);
  bool OnWavyLine(const TQSTag& tag, int parent);
  bool OnOrientation(const TQSTag& tag, int parent);
  bool OnGlissando(const TQSTag& tag, int parent);
  bool OnBowing(const TQSTag& tag, int parent);
  bool OnFingering(const TQSTag& tag, int parent);
  bool OnFermata(const TQSTag& tag, int parent);
  bool OnTechnical(const TQSTag& tag, int parent);
  bool OnString(const TQSTag& tag, int parent);
  bool OnFret(const TQSTag& tag, int parent);
  void TuneStringOfNote();
  bool OnTied(const TQSTag& tag, int parent);

  // Directions (musicxml_read_directions.cpp).
  bool OnDirection(const TQSTag& tag, int parent);
  bool OnDirectionType(const TQSTag& tag, int parent);
  bool OnMetronome(const TQSTag& tag, int parent);
  bool OnBeatUnit(const TQSTag& tag, int parent);
  bool OnBeatUnitDot(const TQSTag& tag, int parent);
  bool OnPerMinute(const TQSTag& tag, int parent);
  bool OnTempo(const TQSTag& tag, int parent);
  bool OnOctaveShift(const TQSTag& tag, int parent);
  bool OnBracket(const TQSTag& tag, int parent);
  bool OnShowNumber(const TQSTag& tag, int parent);
  void TupletBracket(const TQSTag& tag);
  bool OnOffset(const TQSTag& tag, int parent);
  bool OnRehearsal(const TQSTag& tag, int parent);
  bool OnJumpSign(const TQSTag& tag, int parent);
  bool OnDynamics(const TQSTag& tag, int parent);
  bool OnDynamicsLetters(const TQSTag& tag, int parent);
  bool OnOtherDynamics(const TQSTag& tag, int parent);
  bool OnWedge(const TQSTag& tag, int parent);
  void WedgeType(std::string_view text);
  bool OnWords(const TQSTag& tag, int parent);
  bool OnFontStyle(const TQSTag& tag, int parent);
  bool OnFontWeight(const TQSTag& tag, int parent);
  bool OnPedal(const TQSTag& tag, int parent);
  bool OnRelativeY(const TQSTag& tag, int parent);
  void WordsDefaultY(std::string_view text);
  bool OnRelativeX(const TQSTag& tag, int parent);
  bool OnSound(const TQSTag& tag, int parent);
  bool OnDirective(const TQSTag& tag, int parent);
  bool OnOther(const TQSTag& tag, int parent);
  void JumpMark();
  TQSMark* JumpSignAt(int measure, TQSItemType k, int time);
  // The items the direction being read has made so far.
  std::vector<TQSItem*> DirectionItems() const;
  // A direction or chord symbol whose offset names a place past the notes
  // read when it was read: its items stand for now where the offset's
  // divisions put them, and move to the tick of that place once the
  // measure's notes are read (PlaceLater), as a note there stands.
  struct TLaterPlace {
    double Place = 0;  // in the file's divisions from the measure's start
    int Tick = 0;      // where its items stand for now
    std::vector<TQSItem*> Items;
    TQSMark* EndedWedge = nullptr;  // a hairpin begun before that it ends there
  };
  std::vector<TLaterPlace> laterPlaces_;
  void PlaceLater();

  // Chord symbols (musicxml_read_harmony.cpp).
  bool OnHarmony(const TQSTag& tag, int parent);
  bool OnFrame(const TQSTag& tag, int parent);
  bool OnFrameSize(const TQSTag& tag, int parent);
  bool OnFrameNote(const TQSTag& tag, int parent);
  bool OnFrameBarre(const TQSTag& tag, int parent);
  void FinishFrame();
  bool OnRoot(const TQSTag& tag, int parent);
  bool OnRootStep(const TQSTag& tag, int parent);
  bool OnRootAlter(const TQSTag& tag, int parent);
  bool OnKind(const TQSTag& tag, int parent);
  bool OnBass(const TQSTag& tag, int parent);
  bool OnBassStep(const TQSTag& tag, int parent);
  bool OnBassAlter(const TQSTag& tag, int parent);

  // Barlines and breaks (musicxml_read_barlines.cpp).
  bool OnBarline(const TQSTag& tag, int parent);
  bool OnLocation(const TQSTag& tag, int parent);
  bool OnBarStyle(const TQSTag& tag, int parent);
  bool OnRepeat(const TQSTag& tag, int parent);
  bool OnEnding(const TQSTag& tag, int parent);
  bool OnPrint(const TQSTag& tag, int parent);
  bool OnNewSystem(const TQSTag& tag, int parent);
  bool OnNewPage(const TQSTag& tag, int parent);
  bool OnSystemLayout(const TQSTag& tag, int parent);
  bool OnSystemDistance(const TQSTag& tag, int parent);
  bool OnMeasureStyle(const TQSTag& tag, int parent);
  bool OnMultipleRest(const TQSTag& tag, int parent);
};

}  // namespace mxml
}  // namespace qs
