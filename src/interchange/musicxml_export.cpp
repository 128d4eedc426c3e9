// The MusicXML writer: one piece as a partwise document, measure by
// measure from the layout's measure records.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/mathutil.h"
#include "base/stream.h"
#include "base/strings.h"
#include "base/text.h"
#include "interchange/musicxml.h"
#include "interchange/musicxml_reader.h"
#include "interchange/musicxml_tags.h"
#include "interchange/scoretexts.h"
#include "layout/layout.h"
#include "layout/sounding.h"
#include "layout/spelling.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "score/accidentals.h"
#include "score/calcrecords.h"
#include "score/chordcode.h"
#include "score/durations.h"
#include "score/keysignature.h"
#include "score/dynamics.h"
#include "score/helpers.h"
#include "score/headstyles.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {
namespace {

// Divisions to the quarter where every duration of a piece comes out whole
// at it; ticks are 128 to the quarter. Plain music written in even ticks
// and triplets keep 192; an odd tick, a quintuplet or the like raises it
// to the least count at which nothing is rounded, so a reader finds every
// note where it stands. Past a bound the count stays where it is and the
// rarest tuplets round as before.
constexpr int64_t kBaseDivisions = 192;
constexpr int64_t kMaxDivisions = kBaseDivisions * 2520 * 2;

int64_t DivisionsFor(int64_t divisions, int64_t ticksNumerator, int64_t ticksDenominator) {
  // divisions * ticks / 128 must be whole: ticks = numerator / denominator.
  const int64_t den = 128 * ticksDenominator;
  const int64_t need = den / std::gcd(std::abs(ticksNumerator), den);
  const int64_t next = std::lcm(divisions, need);
  return next <= kMaxDivisions ? next : divisions;
}

const char* TypeName(int length) {
  switch (length) {
    case 2048: return "long";
    case 1024: return "breve";
    case 512: return "whole";
    case 256: return "half";
    case 128: return "quarter";
    case 64: return "eighth";
    case 32: return "16th";
    case 16: return "32nd";
    case 8: return "64th";
    case 4: return "128th";
    case 2: return "256th";
    default: return nullptr;
  }
}

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + EscapeXmlText(value) + "\"";
}
std::string Attr(const char* name, int value) { return Attr(name, std::to_string(value)); }

// The alteration a written accidental gives: a natural sets 0.
bool AccidentalAmount(int accidentalKind, int& amount, bool& absolute) {
  absolute = false;
  switch (accidentalKind) {
    case 0: amount = -1; return true;
    case 1: amount = -2; return true;
    case 2: amount = 1; return true;
    case 3: amount = 2; return true;
    case 4: amount = 0; absolute = true; return true;
    case 5: amount = -1; absolute = true; return true;
    case 6: amount = 1; absolute = true; return true;
    default: return false;
  }
}

// The quarter notes a minute of a tempo mark; 0 for a mark that gives none
// (a note unit beyond the table or a tempo of 0), which leaves the tempo
// in force as playback has it.
double MarkQuarters(const TQSMark& mark) {
  if (mark.Fields.Kind > 9) return 0;
  return std::ldexp(1.0, 9 - mark.Fields.Kind) * mark.Fields.Value / 128;
}

// A tempo as the sound's attribute: to a hundredth, without trailing zeros.
// Tenths to a hundredth, without trailing zeros.
std::string TenthsText(double tenths) {
  std::string s = Format("%.2f", tenths);
  while (s.ends_with('0')) s.pop_back();
  if (s.ends_with('.')) s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string TempoText(double quarters) { return Format("%g", std::round(quarters * 100) / 100); }

// The measures of a piece: its columns, or more where a part holds more.
int PieceMeasureCount(const TQSPiece& piece) {
  int count = piece.ColumnCount();
  for (int p = 0; p < piece.PartCount(); ++p) count = std::max(count, piece.GetPart(p)->MeasureCount());
  return count;
}

struct TOpenSpan {
  TQSItem* Item;
  int EndMeasure;
  int EndPosition;
  int StaffVoice;  // where it ends
  bool Wedge;
  int GraceTieKey = -1;  // of a grace note's tie: the key it sounds
};

// What the export has looked at on this thread so far: each list of items
// it goes through (a measure's items, the spans it holds open, a part's
// octave lines, a measure's tuplets) counts its length.
thread_local uint64_t exportSteps = 0;
const TQSItemList& Look(const TQSItemList& items) {
  exportSteps += static_cast<uint64_t>(items.Count());
  return items;
}
template <class T>
const std::vector<T>& Look(const std::vector<T>& list) {
  exportSteps += list.size();
  return list;
}

// A tie or slur at a note: the liga, whether it starts there, whether it
// is written as a tie.
struct TLigaSign {
  TQSLiga* Liga;
  bool Start;
  bool Tie;
};

class TWriter {
 public:
  TWriter(TQSScore& score, TQSPiece& piece, TStream& s) : score_(score), piece_(piece), s_(s) {}

  void Run() {
    Line(0, R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)");
    Line(0, R"(<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 1.0 Partwise//EN" )"
            R"("http://www.musicxml.org/dtds/partwise.dtd">)");
    Line(0, "<score-partwise>");
    if (const std::string title = ScoreTitle(score_); !title.empty()) {
      Open(1, "work");
      Element(2, "work-title", title);
      Close(1, "work");
    }
    const TQSText* author = AuthorLine();
    Open(1, "identification");
    // A composer typed only on the first page (the new score's author line)
    // is the work's composer for other programs too.
    // Only who is known is named.
    if (const std::string composer = !score_.Composer.empty() || !author ? score_.Composer : JoinedLines(*author);
        !composer.empty())
      Element(2, "creator", composer, Attr("type", "composer"));
    if (!score_.Poet.empty()) Element(2, "creator", score_.Poet, Attr("type", "poet"));
    if (!score_.Rights.empty()) Element(2, "rights", score_.Rights);
    Open(2, "encoding");
    Element(3, "software", "Quillstave");
    Close(2, "encoding");
    Close(1, "identification");
    // Every part is written with all of the piece's measures: blank
    // measures inside the piece are measures too, and the page's empty
    // measures after its end are none of the piece's.
    measureCount_ = PieceMeasureCount(piece_);
    FindSystemDistances();
    Defaults();
    Credits(author);
    PartList();
    TermTempos();
    FindEndings();
    FindJumps();
    wordsWithMark_.clear();
    divisions_ = ChooseDivisions();
    for (TQSPart* part : piece_.PartList()) WritePart(*part);
    Line(0, "</score-partwise>");
    Flush();
  }

 private:
  TQSScore& score_;
  TQSPiece& piece_;
  TStream& s_;
  std::string out_;  // written lines not yet in the stream
  int measureCount_ = 0;
  // The row offsets of the systems' first rows (layout units): that of the
  // defaults' distance between systems, that of their distance above a
  // page's first system (none for a piece without page breaks), and the
  // systems' own where they differ, by the measure that begins them.
  int systemOffset_ = 0;
  std::optional<int> pageTopOffset_;
  std::map<int, int> ownSystemOffsets_;
  int multiRest_ = 1;    // the measures the current one stands for
  bool multiRestSymbols_ = false;  // drawn with the rests of old
  int numberShift_ = 0;  // measures written for multi-measure rests before it
  TQSPart* part_ = nullptr;
  TQSMeasure* measure_ = nullptr;
  int measureIndex_ = 0;
  int measureLength_ = kTicksWhole;
  std::vector<TOpenSpan> open_;
  // The part's octave lines, in ticks from its start, and where each
  // measure starts; the lines whose start is written.
  struct TOctaveLine {
    TQSMark* Mark;
    int Measure, Staff, From, Octaves;
  };
  std::vector<TOctaveLine> octaveLines_;
  std::vector<int> measureStarts_;
  std::unordered_set<const TQSMark*> octaveLinesWritten_;
  std::unordered_map<const TQSItem*, int> octaveNumbers_;  // of the lines begun
  std::string OctaveNumberAttr(const TQSItem* line) {
    const int number = octaveNumbers_[line];
    return number > 1 ? Attr("number", number) : std::string();
  }
  std::vector<TLigaSign> notations_;
  // The keys the part's notes are written for, read from the score measure
  // by measure as they are asked for (WrittenKeyOf).
  std::unordered_map<const TQSNote*, int> writtenKeys_;
  std::unordered_set<int> keysRead_;
  std::vector<const TQSMark*> keysAtStart_;  // the key signature in force at each measure's start
  std::array<bool, 5> beamOpen_{};
  std::array<bool, 5> graceBeamOpen_{};  // of the grace group being written
  TQSNote* previousChordNote_ = nullptr;
  int key_[7] = {};
  std::vector<std::array<int, 7>> inForce_;  // per staff
  int tick_ = 0;  // where the voice being written stands
  int sv_ = 0;    // its staff/voice
  int64_t filePlace_ = 0;  // where the file stands in the measure, in divisions
  int64_t divisions_ = kBaseDivisions;  // to the quarter, for the whole piece

  // Ticks to divisions.
  int Div(int ticks) const { return static_cast<int>(ticks * divisions_ / 128); }

  // The tuplet marks of the measure being written, found once for all its
  // notes, and the tuplet a note or rest of it plays in (PlayingTuplet).
  std::vector<TQSMark*> tuplets_;
  const TQSMark* TupletOf(const TQSItemHolder& noteOrRest) const {
    return PlayingTuplet(noteOrRest,
                         TQSMeasure::FindTupletAmong(Look(tuplets_), noteOrRest.StaffVoice(), noteOrRest.TimePosition()));
  }

  // Where the notes and rests of the measure begin and end in the file, by
  // staff/voice and tick. A tuplet's members are written by their value,
  // and its ticks are rounded shares of its length: a member's place is
  // where the written durations before it put it, not its tick converted
  // on its own. Every place the measure writes (a note's, a rest's, a
  // mark's, an offset) is taken from here, so that a mark at a note stands
  // at that note in the file.
  std::map<int, std::map<int, int64_t>> places_;

  void FindPlaces() {
    places_.clear();
    if (!measure_) return;
    // In the order of time, whatever the order the measure keeps them in:
    // a member's place follows from those before it.
    std::vector<TQSItem*> timed;
    for (TQSItem* item : Look(measure_->Items))
      if ((item->ItemType == kind::Note || item->ItemType == kind::Pause) && item->TimePosition() < measureLength_)
        timed.push_back(item);
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TQSItem* a, const TQSItem* b) { return a->TimePosition() < b->TimePosition(); });
    for (TQSItem* item : timed) {
      const int time = item->TimePosition();
      std::map<int, int64_t>& voice = places_[item->StaffVoice()];
      const int64_t at = voice.try_emplace(time, Div(time)).first->second;
      int ticks = 0;
      const int d = WrittenDuration(*item, item->StaffVoice(), time, ticks);
      voice.try_emplace(time + ticks, at + d);
    }
  }

  // The place in divisions of a tick of the staff/voice: a note's or
  // rest's place there, in its own voice or another of its staff; else
  // as far past the voice's last place before it (its staff's, for a
  // voice without notes) as the ticks between make, short of the next.
  int64_t PlaceOf(int sv, int tick) const {
    const auto own = places_.find(sv);
    if (own != places_.end())
      if (auto at = own->second.find(tick); at != own->second.end()) return at->second;
    const std::map<int, int64_t>* near = own != places_.end() ? &own->second : nullptr;
    for (const auto& [other, places] : places_) {
      if (StaffOf(uint8_t(other)) != StaffOf(uint8_t(sv))) continue;
      if (auto at = places.find(tick); at != places.end()) return at->second;
      if (!near) near = &places;
    }
    if (!near) return Div(tick);
    auto next = near->upper_bound(tick);
    if (next == near->begin()) return Div(tick);
    const auto before = std::prev(next);
    const int64_t at = before->second + Div(tick - before->first);
    return next != near->end() ? std::min(at, next->second) : at;
  }

  // The duration a note or rest at the position is written with, and the
  // ticks it takes in its voice (up to the measure's end).
  int WrittenDuration(const TQSItem& item, int sv, int position, int& ticks) const {
    ticks = item.ItemType == kind::Note ? static_cast<const TQSNote&>(item).Fields.RealLength
                                        : static_cast<const TQSPause&>(item).Fields.RealLength;
    if (const TQSMark* tuplet = TupletOf(static_cast<const TQSItemHolder&>(item)))
      return std::max(TupletDuration(*tuplet, sv, position, item), 1);
    if (position + ticks > measureLength_) ticks = measureLength_ - position;
    return std::max(Div(ticks), 1);
  }

  // The divisions at which every place and length the piece writes is a
  // whole number: the measures' lengths, the items' places, the notes' and
  // rests' lengths (a tuplet member's as its written value makes it), and
  // where octave lines and hairpins end.
  int64_t ChooseDivisions() const {
    int64_t d = kBaseDivisions;
    for (TQSPart* part : piece_.PartList())
      for (int j = 0; j < measureCount_; ++j) {
        const TQSMeasureSlot* slot = part->GetMeasureRecord(j);
        d = DivisionsFor(d, slot ? slot->LengthFor(j) : kTicksWhole, 1);
        const TQSMeasure* m = part->GetMeasure(j);
        if (!m) continue;
        const std::vector<TQSMark*> tuplets = m->TupletMarks();
        for (TQSItem* item : Look(m->Items)) {
          const int time = item->TimePosition();
          const bool timed = item->ItemType == kind::Note || item->ItemType == kind::Pause;
          if (item->ItemType == kind::Ottava || item->ItemType == kind::Dynamics)
            d = DivisionsFor(d, time + static_cast<const TQSMark*>(item)->Fields.Value, 1);
          // Inside a tuplet the ticks are its slots, rounded shares of its
          // length: the members it plays are written by their value.
          if (const TQSMark* t = item->ItemType != kind::Tuplet
                                     ? TQSMeasure::FindTupletAmong(Look(tuplets), item->StaffVoice(), time)
                                     : nullptr) {
            if (!timed) continue;
            t = PlayingTuplet(static_cast<const TQSItemHolder&>(*item), t);
            if (!t) {
              d = DivisionsFor(d, time, 1);
              d = DivisionsFor(d, item->ItemType == kind::Note ? static_cast<const TQSNote*>(item)->Fields.RealLength
                                                               : static_cast<const TQSPause*>(item)->Fields.RealLength, 1);
              continue;
            }
            const auto [num, den] = TupletTicks(*m, *t, item->StaffVoice(), time, *item);
            d = DivisionsFor(d, num, den);
            continue;
          }
          d = DivisionsFor(d, time, 1);
          if (timed)
            d = DivisionsFor(d, item->ItemType == kind::Note ? static_cast<const TQSNote*>(item)->Fields.RealLength
                                                             : static_cast<const TQSPause*>(item)->Fields.RealLength, 1);
        }
      }
    return d;
  }

  // A tuplet member's length in ticks, as numerator and denominator: its
  // written value with its dots, scaled by its tuplet's ratio and by the
  // outer tuplet's too where two are nested.
  static std::pair<int64_t, int64_t> TupletTicks(const TQSMeasure& m, const TQSMark& t, int sv, int position,
                                                 const TQSItem& member) {
    const int written = member.ItemType == kind::Note ? static_cast<const TQSNote&>(member).Fields.Length
                                                      : static_cast<const TQSPause&>(member).Fields.Length;
    const int dots = std::min(DotCount(static_cast<const TQSItemHolder&>(member)), 4);
    int64_t num = static_cast<int64_t>(written) * ((2 << dots) - 1), den = int64_t{1} << dots;
    const auto scale = [&](const TQSMark& level) {
      if (level.Fields.Kind < 2 || level.Fields.Kind > 10) return;
      num *= TupletNormalCount(level.Fields.Kind);
      den *= level.Fields.Kind;
    };
    scale(t);
    if (t.IsInnerTuplet()) {
      Look(m.Items);
      if (const TQSMark* outer = m.FindOuterTuplet(sv, position)) scale(*outer);
    }
    const int64_t g = std::gcd(num, den);
    return {num / std::max<int64_t>(g, 1), den / std::max<int64_t>(g, 1)};
  }
  // The quarter-note tempo each tempo term leaves in force; a term is
  // missing where no tempo is known.
  std::unordered_map<const TQSItem*, double> termTempo_;
  // Words written in the direction of their tempo mark.
  std::unordered_set<const TQSItem*> wordsWithMark_;
  // Per measure the ending that begins there and the one that ends there.
  std::vector<const TQSMark*> endingStarts_, endingStops_;
  // The coda signs the music leaves from the second time, by their words
  // ("To Coda", "Fine"); the words that end a D.S. or D.C.
  struct TLeave {
    const char* Words;
    const char* Sound;  // its attribute of the sound element
    const char* Value;
  };
  std::unordered_map<const TQSItem*, TLeave> leaves_;
  // Per part the drum sounds its percussion notes strike, by key: the
  // instrument the part list names for each; and whether the part keeps
  // an instrument of its own (for its other notes).
  struct TDrumSound {
    std::string Id, Name;
  };
  struct TPartSounds {
    std::map<int, TDrumSound> Drums;
    bool Own = true;
  };
  std::unordered_map<const TQSPart*, TPartSounds> sounds_;

  // Tempo terms change the tempo in force by a percentage. A file tells
  // the tempo a direction sets, so each term's is worked out as playback
  // does: the layout's events in order from the piece's own tempo, a mark
  // setting its tempo, a term shortening or lengthening the tick by its
  // percentage.
  void TermTempos() {
    termTempo_.clear();
    double tempo = piece_.Fields.Tempo > 0 ? piece_.Tempo() : 0;
    for (int j = 0; j < measureCount_ && j < static_cast<int>(piece_.Slots.size()); ++j) {
      const auto* slot = dynamic_cast<const TQSCalcMeasure*>(piece_.Slots[static_cast<size_t>(j)]);
      if (!slot) continue;
      const size_t events = std::min<size_t>(slot->EventCount, slot->Events.size());
      for (size_t e = 0; e < events; ++e) {
        const TQSItem* item = slot->Events[e] ? slot->Events[e]->Item : nullptr;
        if (!item) continue;
        if (item->ItemType == kind::Tempo) {
          if (const double t = MarkQuarters(*static_cast<const TQSMark*>(item)); t > 0) tempo = t;
          continue;
        }
        const auto* term = item->ItemType == kind::Term ? static_cast<const TQSLyric*>(item) : nullptr;
        int percent = 0, unused = 0;
        if (!term || term->Lines.empty() || !score_.GetTerms(2, term->Lines, percent, unused)) continue;
        // A change of 100 % or more would stop the music: playback keeps
        // the tempo then.
        if (tempo > 0 && percent < 100) tempo /= 1 - percent / 100.0;
        if (tempo > 0) termTempo_[item] = tempo;
      }
    }
  }

  // ------------------------------------------------------------ output

  // The lines are gathered and go to the stream in large blocks: a score
  // has hundreds of thousands of them.
  static constexpr size_t kBlockBytes = 1 << 16;
  void BeginLine(int indent) { out_.append(static_cast<size_t>(std::clamp(indent, 0, 10)), '\t'); }
  void EndLine() {
    out_ += MusicXmlNames[146];
    if (out_.size() >= kBlockBytes) Flush();
  }
  void Flush() {
    s_.WriteBuffer(out_.data(), out_.size());
    out_.clear();
  }
  void Line(int indent, const std::string& text) {
    BeginLine(indent);
    out_ += text;
    EndLine();
  }
  // The title: the first text on the score's first page that is not the
  // composer's, the poet's or the rights line (the new score and the reader
  // put it first), its lines joined by blanks.
  // The author line of a score whose composition properties name no
  // composer: the first right-aligned text on the first page after the
  // title, where the new score puts it.
  const TQSText* AuthorLine() const {
    if (!score_.Composer.empty()) return nullptr;
    const TQSText* title = ScoreTitleText(score_);
    for (const TQSText* text : FirstPageTexts(score_))
      if (text != title && text->Alignment() == TQSText::TAlignment::Right) return text;
    return nullptr;
  }

  // ------------------------------------------------------------ page texts

  // The first page's texts as credits, each where it stands on the page.
  // Positions are in tenths of the staff space of the scaling written in
  // the defaults, to a hundredth: fine enough that they come back to the
  // layout unit they were taken from.
  // The height of the score's staff in millimetres, the scaling of the
  // file's tenths (forty to a staff's height).
  double StaffMillimetres() const {
    return static_cast<double>(score_.Page.Tenths(TQSPage::dLineSpace).Value()) * 4 / 10 *
           std::clamp(score_.Scale, kMinScale, kMaxScale) / 100;
  }
  // A length of the page in the file's tenths.
  double FileTenths(int dimension) const {
    return static_cast<double>(score_.Page.Tenths(dimension).Value()) / 10 * 40 / StaffMillimetres();
  }
  // The page's width or height as written, to a hundredth of a tenth: the
  // page reads back as the size it is.
  double PageTenths(int dimension) const { return std::max(1.0, std::round(FileTenths(dimension) * 100) / 100); }

  // The page's size, the distance between its staves and between its
  // systems.
  void Defaults() {
    const double staffMm = StaffMillimetres();
    if (!(staffMm > 0)) return;
    Open(1, "defaults");
    Open(2, "scaling");
    Element(3, "millimeters", Format("%.4f", staffMm));
    Element(3, "tenths", 40);
    Close(2, "scaling");
    Open(2, "page-layout");
    Element(3, "page-height", TenthsText(PageTenths(TQSPage::dHeight)));
    Element(3, "page-width", TenthsText(PageTenths(TQSPage::dWidth)));
    Open(3, "page-margins", Attr("type", "both"));
    Element(4, "left-margin", TenthsText(FileTenths(TQSPage::dLeftMargin)));
    Element(4, "right-margin", TenthsText(FileTenths(TQSPage::dRightMargin)));
    Element(4, "top-margin", TenthsText(FileTenths(TQSPage::dTopMargin)));
    Element(4, "bottom-margin", TenthsText(FileTenths(TQSPage::dBottomMargin)));
    Close(3, "page-margins");
    Close(2, "page-layout");
    Open(2, "system-layout");
    Element(3, "system-distance", TenthsText(mxml::SystemDistance(score_, systemOffset_, false)));
    if (pageTopOffset_) Element(3, "top-system-distance", TenthsText(mxml::SystemDistance(score_, *pageTopOffset_, true)));
    Close(2, "system-layout");
    Open(2, "staff-layout");
    const double lineSpace = static_cast<double>(score_.Page.Tenths(TQSPage::dLineSpace).Value());
    Element(3, "staff-distance", TenthsText(static_cast<double>(score_.Page.Tenths(TQSPage::dInterval).Value()) / lineSpace * 10));
    Close(2, "staff-layout");
    Close(1, "defaults");
  }

  // The row offsets of the systems' first staff rows as distances between
  // systems: the defaults hold the distance of the systems after the
  // piece's own breaks and the one most pages' first systems keep; the
  // first part's prints hold a system's own where it differs.
  void FindSystemDistances() {
    const TQSSpacingTable& table = piece_.Spacing.RowOffsets;
    size_t rows = 0;
    for (const TQSPart* part : piece_.PartList()) rows += static_cast<size_t>(part->StaffCount());
    auto offsetOf = [&](size_t system) { return system * rows < table.size() ? table[system * rows] : 0; };
    const std::vector<mxml::TBrokenSystem> systems = mxml::SystemsByBreaks(piece_, measureCount_);
    systemOffset_ = offsetOf(systems.size() + 1);
    std::map<int, int> pageTops;
    for (size_t s = 0; s < systems.size(); ++s)
      if (systems[s].OpensPage) ++pageTops[offsetOf(s + 1)];
    pageTopOffset_.reset();
    for (const auto& [offset, count] : pageTops)
      if (!pageTopOffset_ || count > pageTops[*pageTopOffset_]) pageTopOffset_ = offset;
    ownSystemOffsets_.clear();
    for (size_t s = 0; s < systems.size(); ++s)
      if (const int offset = offsetOf(s + 1); offset != (systems[s].OpensPage ? *pageTopOffset_ : systemOffset_))
        ownSystemOffsets_[systems[s].Measure] = offset;
  }

  // The print that opens a page or system with measure j.
  void Print(int j, bool page) {
    const std::string attrs = Attr(page ? "new-page" : "new-system", "yes");
    const auto own = part_->Index == 0 ? ownSystemOffsets_.find(j) : ownSystemOffsets_.end();
    if (own == ownSystemOffsets_.end()) return Empty(3, "print", attrs);
    Open(3, "print", attrs);
    Open(4, "system-layout");
    Element(5, page ? "top-system-distance" : "system-distance", TenthsText(mxml::SystemDistance(score_, own->second, page)));
    Close(4, "system-layout");
    Close(3, "print");
  }

  // The first page's first system, as far below the top margin as the
  // piece's first row stands.
  void FirstPrint() {
    const TQSSpacingTable& table = piece_.Spacing.RowOffsets;
    Open(3, "print");
    Open(4, "system-layout");
    Element(5, "top-system-distance", TenthsText(mxml::SystemDistance(score_, table.empty() ? 0 : table[0], true)));
    Close(4, "system-layout");
    Close(3, "print");
  }

  void Credits(const TQSText* author) {
    const std::vector<const TQSText*> texts = FirstPageTexts(score_);
    if (texts.empty()) return;
    const int ppi = ScreenPixelsPerInch();
    auto units = [&](long double tenthsOfMm) { return Round(static_cast<double>(tenthsOfMm) * ppi / 254.0) * 8; };
    const int pageWidth = units(score_.Page.Tenths(TQSPage::dWidth).Value());
    const int pageHeight = units(score_.Page.Tenths(TQSPage::dHeight).Value());
    if (!(StaffMillimetres() > 0) || pageWidth <= 0 || pageHeight <= 0) return;
    const double fileWidth = PageTenths(TQSPage::dWidth);
    const double fileHeight = PageTenths(TQSPage::dHeight);
    const TQSText* title = ScoreTitleText(score_);
    for (const TQSText* text : texts) {
      const std::string joined = JoinedLines(*text);
      const char* role = text == title                                   ? "title"
                         : text == author || joined == score_.Composer  ? "composer"
                         : joined == score_.Poet                        ? "lyricist"
                         : joined == score_.Rights                      ? "rights"
                                                                        : nullptr;
      const int points = text->Fields.FontSize ? text->Fields.FontSize : 8;
      // The reader measures a credit in Arial at its size: the anchor is
      // taken the same way, so that the text comes back where it stood.
      TFont font;
      font.Name = "Arial";
      font.PixelsPerInch = ppi;
      font.SetSize(points * 8);
      int width = 0;
      std::string lines;
      for (const std::string& line : text->Lines) {
        width = std::max(width, LimitedTextWidth(TextWidth(font, Utf8ToUtf16(line))));
        // A line end as a character reference: the reader, as others,
        // takes raw line ends in markup for layout of the file.
        lines += (lines.empty() ? "" : "&#10;") + EscapeXmlText(line);
      }
      const TQSText::TAlignment align = text->Alignment();
      const int anchor = text->Fields.X + (align == TQSText::TAlignment::Center  ? width / 2
                                           : align == TQSText::TAlignment::Right ? width
                                                                                 : 0);
      const std::string x = TenthsText(static_cast<double>(anchor) * fileWidth / pageWidth);
      const std::string y = TenthsText(static_cast<double>(pageHeight - text->Fields.Y) * fileHeight / pageHeight);
      Open(1, "credit", Attr("page", 1));
      if (role) Element(2, "credit-type", role);
      BeginLine(2);
      out_ += "<credit-words" + Attr("default-x", x) + Attr("default-y", y) + Attr("font-size", points) +
              FontAttrs(text->Fields.FontStyle) +
              Attr("justify", align == TQSText::TAlignment::Center  ? "center"
                              : align == TQSText::TAlignment::Right ? "right"
                                                                    : "left") +
              Attr("valign", "top") + ">" + lines + "</credit-words>";
      EndLine();
      Close(1, "credit");
    }
  }

  void Open(int indent, const char* name, const std::string& attrs = "") {
    BeginLine(indent);
    out_.append("<").append(name).append(attrs).append(">");
    EndLine();
  }
  void Close(int indent, const char* name) {
    BeginLine(indent);
    out_.append("</").append(name).append(">");
    EndLine();
  }
  void Empty(int indent, const char* name, const std::string& attrs = "") {
    BeginLine(indent);
    out_.append("<").append(name).append(attrs).append("/>");
    EndLine();
  }
  void Element(int indent, const char* name, const std::string& text, const std::string& attrs = "") {
    BeginLine(indent);
    out_.append("<").append(name).append(attrs).append(">").append(EscapeXmlText(text));
    out_.append("</").append(name).append(">");
    EndLine();
  }
  void Element(int indent, const char* name, int value) { Element(indent, name, std::to_string(value)); }

  // ------------------------------------------------------------ parts

  static std::string PartId(const TQSPart& p) { return "P" + std::to_string(p.Index + 1); }

  // The groups of parts the piece shows: those an accolade spans (from
  // the part whose first measure holds it) and the runs of parts whose
  // barlines are joined; one group where both cover the same parts.
  struct TPartGroup {
    int First, Last;
    const char* Symbol;  // nullptr: none
    bool Barline;
  };

  std::vector<TPartGroup> PartGroups() {
    std::vector<TPartGroup> groups;
    const int count = piece_.PartCount();
    for (int i = 0; i < count; ++i) {
      const TQSMeasure* first = piece_.GetPart(i)->GetMeasure(0);
      if (!first) continue;
      for (const TQSItem* item : first->Items) {
        if (item->ItemType != kind::Accolade) continue;
        const auto* a = static_cast<const TQSMark*>(item);
        const int last = std::min(i + a->Fields.Value, count - 1);
        const char* symbol = a->Fields.Kind == TQSMark::kAccoladeBrace     ? "brace"
                             : a->Fields.Kind == TQSMark::kAccoladeBracket ? "bracket"
                             : a->Fields.Kind == TQSMark::kAccoladeLine    ? "line"
                                                                           : nullptr;
        // A part's own brace or bracket over its staves needs no group.
        if (symbol && last > i) groups.push_back({i, last, symbol, false});
      }
    }
    auto joined = [&](int a, int b) {
      const TQSPart* pa = piece_.GetPart(a);
      const TQSPart* pb = piece_.GetPart(b);
      return pa->StaffCount() > 0 && pb->StaffCount() > 0 &&
             pa->GetStaff(pa->StaffCount() - 1)->Fields.Group == pb->GetStaff(0)->Fields.Group;
    };
    for (int i = 0; i + 1 < count;) {
      int last = i;
      while (last + 1 < count && joined(last, last + 1)) ++last;
      if (last > i) {
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const TPartGroup& g) { return g.First == i && g.Last == last && !g.Barline; });
        if (same != groups.end()) same->Barline = true;
        else groups.push_back({i, last, nullptr, true});
      }
      i = last + 1;
    }
    // The wider of two groups that open at one part opens first, so that
    // they nest.
    std::stable_sort(groups.begin(), groups.end(), [](const TPartGroup& a, const TPartGroup& b) {
      return a.First != b.First ? a.First < b.First : a.Last > b.Last;
    });
    return groups;
  }

  void PartList() {
    const std::vector<TPartGroup> groups = PartGroups();
    Open(1, "part-list");
    for (TQSPart* p : piece_.PartList()) {
      const std::string id = PartId(*p);
      for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].First != p->Index) continue;
        Open(2, "part-group", Attr("type", "start") + Attr("number", static_cast<int>(g) + 1));
        if (groups[g].Symbol) Element(3, "group-symbol", groups[g].Symbol);
        if (groups[g].Barline) Element(3, "group-barline", "yes");
        Close(2, "part-group");
      }
      Open(2, "score-part", Attr("id", id));
      // The names the first system and the others show; a part that
      // shows no name keeps it, hidden, as other programs do.
      const TQSLyric* full = nullptr;
      const TQSLyric* abbreviation = nullptr;
      if (TQSMeasure* first = p->GetMeasure(0))
        for (TQSItem* item : first->Items)
          if (item->ItemType == kind::InstrumentName) {
            auto* l = static_cast<TQSLyric*>(item);
            if (l->Lines.empty()) continue;
            (l->Fields.Flags & TQSLyric::kShortName ? abbreviation : full) = l;
          }
      if (full) Element(3, "part-name", full->Lines[0]);
      else Element(3, "part-name", p->Name, Attr("print-object", "no"));
      if (abbreviation) Element(3, "part-abbreviation", abbreviation->Lines[0]);
      const TPartSounds& sounds = sounds_[p] = PartSounds(*p);
      if (sounds.Own) {
        Open(3, "score-instrument", Attr("id", id + "-I1"));
        Element(4, "instrument-name", p->Name);
        Close(3, "score-instrument");
      }
      for (const auto& [key, drum] : sounds.Drums) {
        Open(3, "score-instrument", Attr("id", drum.Id));
        Element(4, "instrument-name", drum.Name);
        Close(3, "score-instrument");
      }
      if (sounds.Own) {
        Open(3, "midi-instrument", Attr("id", id + "-I1"));
        Element(4, "midi-channel", p->Channel() + 1);
        Element(4, "midi-program", std::min<int>(p->Fields.Instrument, 127) + 1);
        Close(3, "midi-instrument");
      }
      // A drum sounds its key on the percussion channel.
      for (const auto& [key, drum] : sounds.Drums) {
        Open(3, "midi-instrument", Attr("id", drum.Id));
        Element(4, "midi-channel", kDrumChannel + 1);
        Element(4, "midi-unpitched", key + 1);
        Close(3, "midi-instrument");
      }
      Close(2, "score-part");
      for (size_t g = groups.size(); g-- > 0;)
        if (groups[g].Last == p->Index) Empty(2, "part-group", Attr("type", "stop") + Attr("number", static_cast<int>(g) + 1));
    }
    Close(1, "part-list");
  }

  // Whether the clef in force at a position of measure j on a staff of
  // the part is a percussion clef: its notes are drums.
  bool OnPercussionStaff(const TQSPart& part, int j, int staff, int position) const {
    if (j < 0 || j >= static_cast<int>(piece_.Slots.size())) return false;
    const auto* slot = dynamic_cast<const TQSCalcMeasure*>(piece_.Slots[static_cast<size_t>(j)]);
    const TQSStaff* s = part.GetStaff(staff);
    if (!slot || !s) return false;
    const auto* clef = ClassCast<const TQSMark>(slot->ClefFor(&part, s->SystemRow, MakeStaffVoice(staff, 0), position));
    return clef && IsPercussionClef(clef->Fields.Kind);
  }

  // The drums the part's percussion notes (grace notes too) strike, an
  // instrument each, numbered after the part's own when it has other
  // notes (or none at all).
  TPartSounds PartSounds(const TQSPart& part) const {
    TPartSounds sounds;
    bool pitched = false;
    auto note = [&](const TQSNote& n, int j, int staffVoice, int position) {
      if (!OnPercussionStaff(part, j, StaffOf(static_cast<uint8_t>(staffVoice)), position)) {
        pitched = true;
        return;
      }
      const TQSDrumMapEntry* entry = DrumEntryOf(score_, n);
      sounds.Drums[DrumKey(score_, n)].Name = entry && !entry->Name.empty() ? entry->Name : part.Name;
    };
    for (int j = 0; j < PieceMeasureCount(piece_); ++j)
      if (const TQSMeasure* m = part.GetMeasure(j))
        for (const TQSItem* item : Look(m->Items)) {
          if (item->ItemType == kind::Note)
            note(static_cast<const TQSNote&>(*item), j, item->StaffVoice(), item->TimePosition());
          else if (item->ItemType == kind::Vorschlag)
            for (const TQSItem* grace : static_cast<const TQSVorschlag*>(item)->Items)
              if (grace->ItemType == kind::Note)
                note(static_cast<const TQSNote&>(*grace), j, item->StaffVoice(), item->TimePosition());
        }
    sounds.Own = pitched || sounds.Drums.empty();
    int number = sounds.Own ? 2 : 1;
    for (auto& [key, drum] : sounds.Drums) drum.Id = PartId(part) + "-I" + std::to_string(number++);
    return sounds;
  }

  void WritePart(TQSPart& part) {
    part_ = &part;
    // Spans that never found their end stay in their part.
    open_.clear();
    numberShift_ = 0;
    writtenKeys_.clear();
    keysRead_.clear();
    keysAtStart_.clear();
    TKeyAtMeasureStart keys;
    for (const TQSMeasure* m : part.MeasureList()) keysAtStart_.push_back(keys.For(*m));
    // Each part is spelled in its own key: a part whose measures the layout
    // gives no key (C major from the start) alters nothing.
    std::fill(std::begin(key_), std::end(key_), 0);
    FindOctaveLines();
    FindContinuedNotes();
    Open(1, "part", Attr("id", PartId(part)));
    for (int j = 0; j < measureCount_; ++j) WriteMeasure(j);
    Close(1, "part");
  }

  // ------------------------------------------------------------ measures

  void WriteMeasure(int j) {
    measureIndex_ = j;
    measure_ = part_->GetMeasure(j);
    TQSMeasureSlot* slot = part_->GetMeasureRecord(j);
    measureLength_ = slot ? slot->LengthFor(j) : kTicksWhole;
    tuplets_ = measure_ ? measure_->TupletMarks() : std::vector<TQSMark*>();
    FindByPlace();
    FindPlaces();
    TQSColumn* column = piece_.GetColumn(j);
    multiRest_ = MultiRestOf(column, &multiRestSymbols_);
    Open(2, "measure", Attr("number", j + 1 + numberShift_));
    // A break after the measure before opens this one's page or system.
    if (j > 0 && piece_.EndsSystem(j - 1)) Print(j, piece_.EndsPage(j - 1));
    else if (j == 0 && part_->Index == 0) FirstPrint();
    Barlines(column, true);
    Attributes(j, column);
    if (part_->Index == 0 && j == 0) PieceTempo(column);
    if (part_->Index == 0) Tempos(column);
    if (part_->Index == 0) JumpSigns(column);
    if (part_->Index == 0) Rehearsals(column, dynamic_cast<const TQSCalcMeasure*>(slot));
    if (auto* rec = dynamic_cast<TQSCalcMeasure*>(slot); rec && rec->PartCount > 0) {
      size_t p = std::min<size_t>(static_cast<size_t>(part_->Index), rec->PartCount - 1);
      if (p < rec->KeyByPart.size() && rec->KeyByPart[p])
        mxml::KeyAlterations(static_cast<TQSMark*>(rec->KeyByPart[p])->Fields.Kind, key_);
    }
    if (measure_) Voices();
    // A multi-measure rest stands for its measures: the others follow as
    // measures of rests, so that the file keeps the piece's length.
    if (multiRest_ > 1) {
      for (int i = 1; i < multiRest_; ++i) {
        Close(2, "measure");
        Open(2, "measure", Attr("number", j + 1 + numberShift_ + i));
        for (TQSStaff* staff : part_->StaffList()) MeasureRest(*staff, staff->Index > 0);
      }
      numberShift_ += multiRest_ - 1;
    }
    Barlines(column, false);
    Close(2, "measure");
  }

  // The measures a column's multi-measure rest stands for (1 without
  // one), and whether it is drawn with the rests of old.
  static int MultiRestOf(const TQSColumn* column, bool* symbols = nullptr) {
    if (symbols) *symbols = false;
    if (column)
      for (TQSItem* item : column->Items)
        if (item->ItemType == kind::MultiRest) {
          const auto* mark = static_cast<const TQSMark*>(item);
          if (symbols) *symbols = mark->Fields.Style == mark->Fields.Value && mark->Fields.Value >= 2 && mark->Fields.Value <= 9;
          return std::max<int>(1, mark->Fields.Value);
        }
    return 1;
  }

  // A whole-measure rest in the first voice of a staff, after a backup to
  // the measure's start when another staff was written before.
  void MeasureRest(const TQSStaff& staff, bool backup) {
    if (backup) {
      Open(3, "backup");
      Element(4, "duration", Div(measureLength_));
      Close(3, "backup");
    }
    Open(3, "note");
    Empty(4, "rest", Attr("measure", "yes"));
    Element(4, "duration", Div(measureLength_));
    const TQSVoice* voice = staff.VoiceCount() > 0 ? staff.GetVoice(0) : nullptr;
    Element(4, "voice", voice ? voice->Number + 1 : 1);
    if (part_->StaffCount() > 1) Element(4, "staff", staff.Index + 1);
    Close(3, "note");
    tick_ = measureLength_;
    filePlace_ = Div(measureLength_);
  }

  void Attributes(int j, TQSColumn* column) {
    std::vector<std::string> lines;
    auto add = [&](int indent, const std::string& text) { lines.push_back(std::string(size_t(indent), '\t') + text); };
    if (j == 0) add(4, "<divisions>" + std::to_string(divisions_) + "</divisions>");
    if (measure_)
      for (TQSItem* item : Look(measure_->Items))
        if (item->ItemType == kind::Key) {
          auto* k = static_cast<TQSMark*>(item);
          const int fifths = KeyFifths(k->Fields.Kind);
          add(4, "<key>");
          add(5, "<fifths>" + std::to_string(fifths) + "</fifths>");
          // The mode is known only when the file it came from told it.
          if (k->Fields.Style == 1) add(5, "<mode>major</mode>");
          add(4, "</key>");
        }
    if (column)
      for (TQSItem* item : column->Items)
        if (item->ItemType == kind::Meter) {
          auto* t = static_cast<TQSMark*>(item);
          const uint16_t v = t->Fields.Value;
          std::string symbol;
          if (t->Fields.Style == TQSMark::kMeterCommon && v == MakeMeter(4, 4)) symbol = Attr("symbol", "common");
          else if (t->Fields.Style == TQSMark::kMeterCut &&
                   (v == MakeMeter(4, 4) || v == MakeMeter(2, 2) || v == MakeMeter(2, 4)))
            symbol = Attr("symbol", "cut");
          add(4, "<time" + symbol + ">");
          add(5, "<beats>" + std::to_string(MeterNumerator(v)) + "</beats>");
          add(5, "<beat-type>" + std::to_string(MeterDenominator(v)) + "</beat-type>");
          add(4, "</time>");
        }
    if (multiRest_ > 1) {
      add(4, "<measure-style>");
      add(5, std::string("<multiple-rest") + (multiRestSymbols_ ? Attr("use-symbols", "yes") : std::string()) + ">" +
                 std::to_string(multiRest_) + "</multiple-rest>");
      add(4, "</measure-style>");
    }
    const bool staves = part_->StaffCount() > 1;
    if (j == 0 && staves) add(4, "<staves>" + std::to_string(part_->StaffCount()) + "</staves>");
    if (measure_)
      for (TQSItem* item : Look(measure_->Items))
        if (item->ItemType == kind::Clef && item->TimePosition() == 0) Clef(*static_cast<TQSMark*>(item), staves, add);
    if (j == 0)
      for (TQSStaff* staff : part_->StaffList())
        if (staff->Fields.Tablature || staff->Fields.LineCount != 5) {
          add(4, "<staff-details" + (staves ? Attr("number", staff->Index + 1) : "") + ">");
          add(5, "<staff-lines>" + std::to_string(staff->Fields.LineCount) + "</staff-lines>");
          if (staff->Fields.Tablature)
            for (int i = 0; i < staff->Fields.LineCount; ++i) {
              static const char* kSteps[12] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
              static const int kAlter[12] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
              if (staff->GetTuning(i) == 0) continue;  // a string the staff has no tuning for
              // Other programs tune a string as it sounds.
              const int key = FretSoundingKey(*staff, i, 1);
              add(5, "<staff-tuning" + Attr("line", i + 1) + ">");
              add(6, std::string("<tuning-step>") + kSteps[key % 12] + "</tuning-step>");
              if (kAlter[key % 12]) add(6, "<tuning-alter>1</tuning-alter>");
              add(6, "<tuning-octave>" + std::to_string(std::max(key / 12 - 1, 0)) + "</tuning-octave>");
              add(5, "</staff-tuning>");
            }
          add(4, "</staff-details>");
        }
    if (j == 0) Transpose(add);
    if (lines.empty()) return;
    Open(3, "attributes");
    for (const std::string& l : lines) Line(0, l);
    Close(3, "attributes");
  }

  // A transposing part tells how far its written notes sound off: the
  // steps and semitones within the octave, and the whole octaves apart.
  template <class Add>
  void Transpose(Add& add) {
    const int shift = part_->TransportShift();
    if (shift == 0) return;
    static const int kSteps[12] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
    const int octaves = shift / 12, chromatic = shift % 12;
    const int diatonic = chromatic < 0 ? -kSteps[-chromatic] : kSteps[chromatic];
    add(4, "<transpose>");
    add(5, "<diatonic>" + std::to_string(diatonic) + "</diatonic>");
    add(5, "<chromatic>" + std::to_string(chromatic) + "</chromatic>");
    if (octaves) add(5, "<octave-change>" + std::to_string(octaves) + "</octave-change>");
    add(4, "</transpose>");
  }

  template <class Add>
  void Clef(const TQSMark& clef, bool staves, Add& add) {
    const TMusicXmlClef& c = MusicXmlClefOf(clef.Fields.Kind);
    const std::string sign = c.Sign;
    const int line = c.Line, octave = c.Octave;
    add(4, "<clef" + (staves ? Attr("number", StaffOf(clef.Fields.StaffVoice) + 1) : "") + ">");
    add(5, std::string("<sign>") + sign + "</sign>");
    if (line) add(5, "<line>" + std::to_string(line) + "</line>");
    if (octave) add(5, "<clef-octave-change>" + std::to_string(octave) + "</clef-octave-change>");
    add(4, "</clef>");
  }

  // The piece's own tempo, unless a mark at its start gives one: what the
  // piece is played at until its first tempo mark.
  void PieceTempo(TQSColumn* column) {
    if (piece_.Fields.Tempo <= 0) return;
    if (column)
      for (TQSItem* item : column->Items)
        if (item->ItemType == kind::Tempo && item->TimePosition() == 0 &&
            MarkQuarters(*static_cast<TQSMark*>(item)) > 0)
          return;
    Empty(3, "sound", Attr("tempo", piece_.Tempo()));
  }

  // A tempo mark's beat is 2^(9 - Kind) ticks; the sound's tempo counts
  // quarter notes.
  void Tempos(TQSColumn* column) {
    if (!column) return;
    for (TQSItem* item : column->Items) {
      if (item->ItemType != kind::Tempo) continue;
      auto* t = static_cast<TQSMark*>(item);
      const int beat = t->Fields.Kind <= 9 ? 1 << (9 - t->Fields.Kind) : 128;
      const char* unit = TypeName(beat);
      // A mark that gives no tempo leaves the one in force.
      const bool sets = MarkQuarters(*t) > 0;
      Open(3, "direction", Attr("placement", "above"));
      if (TQSLyric* words = sets ? WordsOfMark(t->Fields.Time) : nullptr) {
        wordsWithMark_.insert(words);
        bool above = true;
        const std::string attrs =
            PlacedAt(words->Fields.OffsetX, words->Fields.OffsetY, mxml::kWordsAboveOffset, above) + FontAttrs(words->Fields.FontStyle);
        Open(4, "direction-type");
        WordsElement(*words, attrs);
        Close(4, "direction-type");
      } else if (t->IsUnprintedTempo()) {
        // A direction holds some direction type: empty words print nothing.
        Open(4, "direction-type");
        Empty(5, "words");
        Close(4, "direction-type");
      }
      if (!t->IsUnprintedTempo()) {
        Open(4, "direction-type");
        Open(5, "metronome");
        Element(6, "beat-unit", unit ? unit : "quarter");
        Element(6, "per-minute", t->Fields.Value);
        Close(5, "metronome");
        Close(4, "direction-type");
      }
      if (t->Fields.Time > 0) Element(4, "offset", PlaceOf(0, std::min<int>(t->Fields.Time, measureLength_)));
      const double quarters = static_cast<double>(t->Fields.Value) * (unit ? beat : 128) / 128.0;
      if (sets) Empty(4, "sound", Attr("tempo", Format("%g", quarters)));
      Close(3, "direction");
    }
  }

  // Segno and coda signs, D.S. and D.C. stand in the measure's column, one
  // for every part: written once, with the first part, above its staff,
  // each with the sound that makes other programs jump. A coda sign the
  // music leaves from is written as its words where it stands: at the end
  // of the measure it closes, or at the start of the one it leaves out.
  void JumpSigns(TQSColumn* column) {
    if (!column) return;
    for (TQSItem* item : column->Items) {
      const int k = item->ItemType;
      // A column holds other kinds too (MIDI events among them): only the
      // jump signs are marks.
      if (k != kind::DaCapo && k != kind::DalSegno && k != kind::Segno && k != kind::Coda) continue;
      const auto* sign = static_cast<const TQSMark*>(item);
      const int time = std::min<int>(sign->Fields.Time, measureLength_);
      if (k == kind::DaCapo || k == kind::DalSegno)
        JumpWords(piece_.JumpWords(*item), k == kind::DaCapo ? Attr("dacapo", "yes") : Attr("dalsegno", "segno"), time);
      if (k != kind::Segno && k != kind::Coda) continue;
      // A coda sign that prints a file's words is written with them (and
      // with the sign where it prints that too).
      const auto leave = leaves_.find(item);
      if (leave != leaves_.end() || !sign->Words.empty()) {
        const std::string sound = leave != leaves_.end() ? Attr(leave->second.Sound, leave->second.Value)
                                                         : Attr("coda", "coda");
        JumpWords(!sign->Words.empty() ? sign->Words : leave->second.Words, sound, time, sign->PrintsWordsAndSign());
        continue;
      }
      Open(3, "direction", Attr("placement", "above"));
      Open(4, "direction-type");
      Empty(5, k == kind::Segno ? "segno" : "coda");
      Close(4, "direction-type");
      if (time > 0) Element(4, "offset", PlaceOf(0, time));
      Empty(4, "sound", k == kind::Segno ? Attr("segno", "segno") : Attr("coda", "coda"));
      Close(3, "direction");
    }
  }
  // A rehearsal mark stands in the measure's column for every part:
  // written once, with the first part, as the label the page shows (the
  // layout counts the marks on), in its frame.
  void Rehearsals(const TQSColumn* column, const TQSCalcMeasure* slot) {
    if (!column) return;
    for (const TQSItem* item : column->Items) {
      if (item->ItemType != kind::Rehearsal) continue;
      const auto& mark = static_cast<const TQSMark&>(*item);
      const int count = slot && slot->RehearsalMark == item && slot->RehearsalNumber > 0 ? slot->RehearsalNumber
                                                                                        : std::max<int>(1, mark.Fields.Value);
      const int frame = mark.Frame();
      const char* enclosure = frame == TQSMark::kFrameNone ? "none" : frame == TQSMark::kFrameEllipse ? "oval" : "square";
      Open(3, "direction", Attr("placement", "above"));
      Open(4, "direction-type");
      Element(5, "rehearsal", RehearsalLabel(mark.Fields.Style, count), Attr("enclosure", enclosure));
      Close(4, "direction-type");
      const int time = std::min<int>(mark.Fields.Time, measureLength_);
      if (time > 0) Element(4, "offset", Div(time));
      Close(3, "direction");
    }
  }
  void JumpWords(const std::string& words, const std::string& sound, int time, bool coda = false) {
    Open(3, "direction", Attr("placement", "above"));
    Open(4, "direction-type");
    Element(5, "words", words);
    Close(4, "direction-type");
    if (coda) {
      Open(4, "direction-type");
      Empty(5, "coda");
      Close(4, "direction-type");
    }
    if (time > 0) Element(4, "offset", PlaceOf(0, time));
    Empty(4, "sound", sound);
    Close(3, "direction");
  }

  // The coda signs in the piece's order toggle the music left out on the
  // way back: the first of a pair is where a later D.S. or D.C. leaves for
  // the coda (the second); one without a second is a Fine, written as its
  // word wherever it stands, unless it is a sign a file showed alone.
  void FindJumps() {
    std::vector<std::pair<int, const TQSItem*>> codas;
    int lastJump = -1;
    for (int c = 0; c < measureCount_ && c < piece_.ColumnCount(); ++c)
      if (const TQSColumn* column = piece_.GetColumn(c))
        for (const TQSItem* item : column->Items) {
          if (item->ItemType == kind::Coda) codas.emplace_back(c, item);
          if (item->ItemType == kind::DaCapo || item->ItemType == kind::DalSegno) lastJump = c;
        }
    for (size_t i = 0; i < codas.size(); i += 2) {
      const bool fine = piece_.IsFine(*codas[i].second);
      const bool jumpedTo = codas[i].first <= lastJump;
      if (!fine && (!jumpedTo || i + 1 == codas.size())) continue;
      leaves_[codas[i].second] = fine ? TLeave{kFineWords, "fine", "yes"} : TLeave{"To Coda", "tocoda", "coda"};
    }
  }

  // The endings that begin at each measure and those that end with it: a
  // volta begins where its column stands and spans its value's measures.
  void FindEndings() {
    endingStarts_.assign(static_cast<size_t>(measureCount_), nullptr);
    endingStops_.assign(static_cast<size_t>(measureCount_), nullptr);
    for (int c = 0; c < measureCount_ && c < piece_.ColumnCount(); ++c) {
      const TQSColumn* column = piece_.GetColumn(c);
      if (!column) continue;
      for (const TQSItem* item : column->Items) {
        if (item->ItemType != kind::Volta) continue;
        const auto* volta = static_cast<const TQSMark*>(item);
        const int last = std::min(c + std::max<int>(1, volta->Fields.Value) - 1, measureCount_ - 1);
        if (!endingStarts_[static_cast<size_t>(c)]) endingStarts_[static_cast<size_t>(c)] = volta;
        if (!endingStops_[static_cast<size_t>(last)]) endingStops_[static_cast<size_t>(last)] = volta;
      }
    }
  }
  const TQSMark* EndingAt(int j, bool left) const {
    const std::vector<const TQSMark*>& at = left ? endingStarts_ : endingStops_;
    return j >= 0 && j < static_cast<int>(at.size()) ? at[static_cast<size_t>(j)] : nullptr;
  }

  void Barlines(TQSColumn* column, bool left) {
    // The file closes the bracket as it is drawn: with its hook, or open.
    const TQSMark* ending = EndingAt(measureIndex_, left);
    auto writeEnding = [&] {
      const char* end = ending && (ending->Fields.Style & TQSMark::kVoltaOpen) ? "discontinue" : "stop";
      if (ending) Empty(4, "ending", Attr("number", std::max<int>(1, ending->Fields.Kind)) + Attr("type", left ? "start" : end));
      ending = nullptr;
    };
    if (column)
      for (TQSItem* item : column->Items) {
        const TQSItemType k = item->ItemType;
        if (k < kind::RepeatOpen || k > kind::CompositionBegin) continue;
        const bool atLeft = item->TimePosition() < measureLength_;
        if (atLeft != left) continue;
        Open(3, "barline", Attr("location", left ? "left" : "right"));
        if (k == kind::SectionEnd) Element(4, "bar-style", "light-light");
        else if (k == kind::CompositionEnd || k == kind::RepeatClose) Element(4, "bar-style", "light-heavy");
        else if (k == kind::RepeatOpen || k == kind::CompositionBegin) Element(4, "bar-style", "heavy-light");
        // The ending goes before the repeat, in the barline of its side.
        writeEnding();
        if (k == kind::RepeatOpen) Empty(4, "repeat", Attr("direction", "forward"));
        if (k == kind::RepeatClose) Empty(4, "repeat", Attr("direction", "backward"));
        Close(3, "barline");
      }
    if (ending) {
      Open(3, "barline", Attr("location", left ? "left" : "right"));
      writeEnding();
      Close(3, "barline");
    }
  }

  // ------------------------------------------------------------ voices

  void Voices() {
    inForce_.clear();
    int64_t backup = 0;
    std::vector<TQSItem*> voiceItems;
    for (TQSStaff* staff : part_->StaffList()) {
      for (TQSVoice* voice : staff->VoiceList()) {
        const int sv = MakeStaffVoice(staff->Index, voice->Index);
        if (backup > 0) {
          Open(3, "backup");
          Element(4, "duration", backup);
          Close(3, "backup");
        }
        tick_ = 0;
        sv_ = sv;
        filePlace_ = 0;
        beamOpen_.fill(false);
        previousChordNote_ = nullptr;
        // In the order of time, whatever the order the measure keeps them
        // in (a note entered later may stand after later ones).
        voiceItems.clear();
        for (TQSItem* item : Look(measure_->Items))
          if (item->StaffVoice() == sv && item->TimePosition() < measureLength_) voiceItems.push_back(item);
        std::stable_sort(voiceItems.begin(), voiceItems.end(), [](const TQSItem* a, const TQSItem* b) {
          return a->TimePosition() < b->TimePosition();
        });
        for (TQSItem* item : voiceItems) WriteItem(*item, voice->Number + 1, staff->Index);
        // The first measure of a multi-measure rest holds no rests of its own.
        if (multiRest_ > 1 && voice->Index == 0 && tick_ == 0) {
          MeasureRest(*staff, false);
        }
        backup = filePlace_;
      }
      CloseWedges(MakeStaffVoice(staff->Index, 0), measureLength_);
      backup = filePlace_;
    }
  }

  // Moves the voice to a tick with forward or backup.
  void MoveTo(int tick) {
    const int64_t to = PlaceOf(sv_, tick);
    if (to > filePlace_) {
      Open(3, "forward");
      Element(4, "duration", to - filePlace_);
      Close(3, "forward");
    } else if (to < filePlace_) {
      Open(3, "backup");
      Element(4, "duration", filePlace_ - to);
      Close(3, "backup");
    }
    tick_ = tick;
    filePlace_ = to;
  }

  void WriteItem(TQSItem& item, int voiceNumber, int staff) {
    switch (item.ItemType) {
      case kind::Note: {
        auto& n = static_cast<TQSNote&>(item);
        CloseWedges(n.Fields.StaffVoice, n.Fields.Time);
        const bool chord = n.IsChordMember() && previousChordNote_ && previousChordNote_->Fields.Time == n.Fields.Time;
        if (!chord) {
          OctaveLinesFrom(staff, n.Fields.Time);
          GracesBefore(n, voiceNumber, staff);
          MoveTo(n.Fields.Time);
        }
        Open(3, "note");
        int duration = 0;
        const int length = NoteBody(n, n.Fields.StaffVoice, n.Fields.Time, false, voiceNumber, staff, &duration);
        Close(3, "note");
        if (!chord) {
          tick_ = n.Fields.Time + length;
          filePlace_ += duration;
        }
        break;
      }
      case kind::Pause: Rest(static_cast<TQSPause&>(item), voiceNumber, staff); break;
      case kind::Vorschlag: {
        auto& g = static_cast<TQSVorschlag&>(item);
        if (gracesWritten_.count(&g)) break;
        // Grace notes after their note follow it where it ends.
        if (!g.IsAfter() || tick_ <= g.Fields.Time) MoveTo(g.Fields.Time);
        Graces(g, voiceNumber, staff);
        break;
      }
      case kind::Chord: Harmony(static_cast<TQSChord&>(item)); break;
      case kind::Frame: {
        // A frame goes out in the harmony of its chord symbol; one that
        // stands alone gets a harmony of its own chord.
        auto& f = static_cast<TQSFrame&>(item);
        if (!ChordOfFrame(f)) Harmony(f.Definition, f.Fields.Time, &f);
        break;
      }
      case kind::Clef:
        if (item.TimePosition() > 0) {
          std::vector<std::string> lines;
          auto add = [&](int indent, const std::string& text) { lines.push_back(std::string(size_t(indent), '\t') + text); };
          Clef(static_cast<TQSMark&>(item), part_->StaffCount() > 1, add);
          MoveTo(item.TimePosition());
          Open(3, "attributes");
          for (const std::string& l : lines) Line(0, l);
          Close(3, "attributes");
        }
        break;
      case kind::Term: Words(static_cast<TQSLyric&>(item)); break;
      case kind::Dynamics: Dynamics(static_cast<TQSMark&>(item)); break;
      case kind::Pedal: Pedal(static_cast<TQSMark&>(item)); break;
      case kind::Ottava: OctaveLinesFrom(staff, item.TimePosition()); break;
      default: break;
    }
  }

  void Graces(TQSVorschlag& g, int voiceNumber, int staff) {
    gracesWritten_.insert(&g);
    graceBeamOpen_.fill(false);
    previousChordNote_ = nullptr;
    for (TQSItem* gi : g.Items)
      if (gi->ItemType == kind::Note) {
        auto& n = static_cast<TQSNote&>(*gi);
        Open(3, "note");
        NoteBody(n, g.Fields.StaffVoice, g.Fields.Time, true, voiceNumber, staff);
        Close(3, "note");
      }
    previousChordNote_ = nullptr;
  }

  // The grace notes leading to a note go just before it in its voice,
  // wherever the measure keeps them.
  void GracesBefore(const TQSNote& n, int voiceNumber, int staff) {
    for (TQSVorschlag* g : At(gracesAt_, n.Fields.StaffVoice, n.Fields.Time)) {
      if (g->IsAfter() || gracesWritten_.count(g)) continue;
      MoveTo(g->Fields.Time);
      Graces(*g, voiceNumber, staff);
    }
  }
  std::unordered_set<const TQSItem*> gracesWritten_;

  // A direction at the item's position in the voice, above or below the
  // staff by the item's offset; the offsets from that placement's own
  // position become relative-y and relative-x in tenths of a staff space.
  std::string DirectionAt(int tick, int x, int y, int aboveOffset) {
    bool above = false;
    const std::string a = PlacedAt(x, y, aboveOffset, above);
    MoveTo(std::min(tick, measureLength_));
    Open(3, "direction", Attr("placement", above ? "above" : "below"));
    Open(4, "direction-type");
    return a;
  }

  // The offsets of a direction's content placed at x, y: whether above,
  // and relative-y and relative-x from that placement's own position.
  std::string PlacedAt(int x, int y, int aboveOffset, bool& above) const {
    const int below = mxml::BelowOffset(score_);
    above = y < (aboveOffset + below) / 2;
    const int dy = y - (above ? aboveOffset : below);
    std::string a;
    auto tenths = [](int units) { return Round(units * double(mxml::kUnitsPerTenthDen) / mxml::kUnitsPerTenthNum); };
    if (tenths(dy) != 0) a += Attr("relative-y", -tenths(dy));
    if (tenths(x) != 0) a += Attr("relative-x", tenths(x));
    return a;
  }

  // The italic and bold of a text's font style bits.
  static std::string FontAttrs(uint8_t style) {
    std::string a;
    if (style & fontstyle::Italic) a += Attr("font-style", "italic");
    if (style & fontstyle::Bold) a += Attr("font-weight", "bold");
    return a;
  }

  // Words above the staff at a tempo mark's tick of the first part ("Allegro"
  // and its q = 120) go into the mark's direction, as one indication;
  // dynamics terms keep a direction of their own for their sound.
  TQSLyric* WordsOfMark(int tick) {
    if (!measure_) return nullptr;
    int v1 = 0, v2 = 0;
    for (TQSItem* item : Look(measure_->Items)) {
      if (item->ItemType != kind::Term || item->TimePosition() != tick) continue;
      auto* l = static_cast<TQSLyric*>(item);
      bool above = false;
      PlacedAt(l->Fields.OffsetX, l->Fields.OffsetY, mxml::kWordsAboveOffset, above);
      if (l->Lines.empty() || !above || wordsWithMark_.count(l) || score_.GetTerms(1, l->Lines, v1, v2)) continue;
      return l;
    }
    return nullptr;
  }

  void Words(TQSLyric& l) {
    if (l.Lines.empty() || wordsWithMark_.count(&l)) return;
    const bool dynamics = l.IsDynamicsLetters();
    const std::string offsets = DirectionAt(l.Fields.Time, l.Fields.OffsetX, l.Fields.OffsetY,
                                            dynamics ? mxml::kSignAboveOffset : mxml::kWordsAboveOffset);
    if (dynamics)
      DynamicsWithoutKind(l.Lines[0], offsets);
    else
      WordsElement(l, offsets + FontAttrs(l.Fields.FontStyle));
    Close(4, "direction-type");
    // A dynamics term that sets a level plays it (a sound's dynamics are
    // percent of forte, velocity 90); one that changes the level, as a
    // tempo term without a known tempo, is only written.
    int v1 = 0, v2 = 0;
    if (score_.GetTerms(1, l.Lines, v1, v2)) {
      if (v1 == 0) Empty(4, "sound", Attr("dynamics", Round(std::clamp(v2, 0, 127) * 100.0 / 90)));
    } else if (auto t = termTempo_.find(&l); t != termTempo_.end()) {
      Empty(4, "sound", Attr("tempo", TempoText(t->second)));
    }
    Close(3, "direction");
  }

  // Letters of dynamics no mark kind stands for: by MusicXML's element of
  // them where it has one.
  void DynamicsWithoutKind(const std::string& letters, const std::string& offsets) {
    Open(5, "dynamics", offsets);
    const auto& named = dynamic::kNamedWithoutKind;
    if (std::find(std::begin(named), std::end(named), letters) != std::end(named))
      Empty(6, letters.c_str());
    else
      Element(6, "other-dynamics", letters);
    Close(5, "dynamics");
  }

  static std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += (s.empty() ? "" : " ") + l;
    return s;
  }

  // Words keep their line breaks, as character references: a reader takes
  // the file's own line ends for layout.
  void WordsElement(const TQSLyric& l, const std::string& attrs) {
    std::string text;
    for (size_t i = 0; i < l.Lines.size(); ++i) text += (i ? "&#10;" : "") + EscapeXmlText(l.Lines[i]);
    Line(5, "<words" + attrs + ">" + text + "</words>");
  }

  void Dynamics(TQSMark& m) {
    const int k = m.Fields.Kind;
    const bool letters = dynamic::IsLetterKind(k);
    if (!(letters || k == dynamic::kCrescendo || k == dynamic::kDiminuendo)) return;
    const std::string offsets = DirectionAt(m.Fields.Time, m.Fields.OffsetX, m.Fields.OffsetY, mxml::kSignAboveOffset);
    if (letters) {
      Open(5, "dynamics", offsets);
      Empty(6, dynamic::kLetters[k]);
      Close(5, "dynamics");
    } else {
      Empty(5, "wedge",
            Attr("type", k == dynamic::kCrescendo ? "crescendo" : "diminuendo") + Attr("spread", 0) + offsets);
    }
    Close(4, "direction-type");
    if (letters) {
      // Without the program's levels the mark changes no velocity.
      if (score_.OnGetDinamics)
        Empty(4, "sound", Attr("dynamics", Round(std::clamp(score_.GetDinamics(kind::Dynamics, k), 0, 127) * 100.0 / 90)));
    } else {
      Element(4, "staff", StaffOf(m.Fields.StaffVoice) + 1);
      RegisterSpan(m, m.Fields.Time + m.Fields.Value, MakeStaffVoice(StaffOf(m.Fields.StaffVoice), 0), true);
    }
    Close(3, "direction");
  }

  // A pedal change goes out as its signs show it, a stop and then a start
  // at its tick, whatever the order of its two marks in the measure: the
  // release is written with its press.
  void Pedal(const TQSMark& m) {
    const TQSMark* change = PedalChangePartner(m);
    if (change && m.Fields.Kind != 1) return;
    if (change) PedalSign(*change);
    PedalSign(m);
  }
  void PedalSign(const TQSMark& m) {
    const std::string offsets = DirectionAt(m.Fields.Time, m.Fields.OffsetX, m.Fields.OffsetY, mxml::kSignAboveOffset);
    Empty(5, "pedal", Attr("type", m.Fields.Kind == 1 ? "start" : "stop") + offsets);
    Close(4, "direction-type");
    Close(3, "direction");
  }

  // Notes under an octave line stand an octave from where they sound; the
  // file writes them as they sound, the line saying where they are shown.
  void FindOctaveLines() {
    octaveLines_.clear();
    octaveLinesWritten_.clear();
    octaveNumbers_.clear();
    measureStarts_.assign(static_cast<size_t>(measureCount_) + 1, 0);
    for (int j = 0; j < measureCount_; ++j) {
      const TQSMeasureSlot* slot = part_->GetMeasureRecord(j);
      const size_t at = static_cast<size_t>(j);
      measureStarts_[at + 1] = measureStarts_[at] + std::max(slot ? slot->LengthFor(j) : kTicksWhole, 0);
      if (TQSMeasure* m = part_->GetMeasure(j))
        for (TQSItem* item : Look(m->Items))
          if (item->ItemType == kind::Ottava) {
            auto* o = static_cast<TQSMark*>(item);
            const int from = measureStarts_[at] + o->Fields.Time;
            octaveLines_.push_back({o, j, StaffOf(o->Fields.StaffVoice), from, OttavaOctaves(*o)});
          }
    }
  }

  // The octaves the lines of its staff move a note of the measure at the
  // position by, as the layout plays it: every line that runs while the
  // note sounds in its measure, also one begun after the note.
  int OctavesOver(const TQSNote& n, int staff, int position, int measure) const {
    const size_t m = static_cast<size_t>(measure);
    const int length = measureStarts_[m + 1] - measureStarts_[m];
    int octaves = 0;
    for (const TOctaveLine& l : Look(octaveLines_))
      if (l.Staff == staff &&
          OttavaReach(*l.Mark, measureStarts_[m] - measureStarts_[static_cast<size_t>(l.Measure)])
              .Covers(position, n.Fields.RealLength, length))
        octaves += l.Octaves;
    return octaves;
  }

  // The octave lines of the staff that start in the measure by the
  // position, before the notes they hold.
  void OctaveLinesFrom(int staff, int position) {
    for (const TOctaveLine& l : Look(octaveLines_)) {
      const int start = measureStarts_[static_cast<size_t>(measureIndex_)];
      if (l.Staff != staff || l.From < start || l.From > start + position || octaveLinesWritten_.count(l.Mark)) continue;
      octaveLinesWritten_.insert(l.Mark);
      MoveTo(std::min(l.From - start, measureLength_));
      // Lines that overlap on a staff sound together: each open one has a
      // number of its own, the first none.
      int number = 1;
      const auto taken = [&](const TOpenSpan& o) {
        return o.Item->ItemType == kind::Ottava && StaffOf(uint8_t(o.StaffVoice)) == staff && octaveNumbers_[o.Item] == number;
      };
      for (;; ++number) {
        const std::vector<TOpenSpan>& open = Look(open_);
        if (std::none_of(open.begin(), open.end(), taken)) break;
      }
      octaveNumbers_[l.Mark] = number;
      Open(3, "direction", Attr("placement", l.Octaves > 0 ? "above" : "below"));
      Open(4, "direction-type");
      Empty(5, "octave-shift",
            Attr("type", l.Octaves > 0 ? "down" : "up") + Attr("size", mxml::OctaveShiftSize(l.Octaves)) +
                OctaveNumberAttr(l.Mark));
      Close(4, "direction-type");
      if (part_->StaffCount() > 1) Element(4, "staff", staff + 1);
      Close(3, "direction");
      RegisterSpan(*l.Mark, l.Mark->Fields.Time + l.Mark->Fields.Value, MakeStaffVoice(staff, 0), true);
    }
  }

  // The chord symbol a frame belongs to: the first at its place on its
  // staff.
  const TQSChord* ChordOfFrame(const TQSFrame& f) const {
    if (!measure_) return nullptr;
    for (const TQSItem* item : Look(measure_->Items))
      if (item->ItemType == kind::Chord && item->TimePosition() == f.Fields.Time &&
          StaffOf(static_cast<uint8_t>(item->StaffVoice())) == StaffOf(f.Fields.StaffVoice))
        return static_cast<const TQSChord*>(item);
    return nullptr;
  }
  // The frame of a chord symbol: the first at its place on its staff.
  const TQSFrame* FrameOfChord(const TQSChord& c) const {
    for (const TQSItem* item : Look(measure_->Items))
      if (item->ItemType == kind::Frame && item->TimePosition() == c.Fields.Time &&
          StaffOf(static_cast<uint8_t>(item->StaffVoice())) == StaffOf(c.Fields.StaffVoice)) {
        const auto* f = static_cast<const TQSFrame*>(item);
        return ChordOfFrame(*f) == &c ? f : nullptr;
      }
    return nullptr;
  }

  // A frame's strings count from the lowest, the file's from the highest;
  // its rows from the first fret shown. A muted string has no note.
  void FrameElement(const TQSFrame& f) {
    const int n = std::min<int>(f.Fields.StringCount, static_cast<int>(f.Strings.size()));
    const int rows = f.Fields.UsedFretCount, start = f.Fields.StartFret;
    if (n < 1 || rows < 1) return;
    Open(4, "frame");
    Element(5, "frame-strings", n);
    Element(5, "frame-frets", rows);
    if (start > 0) Element(5, "first-fret", start + 1);
    // A barred row runs from the first string fingered on it to the last
    // string held on it.
    auto barred = [&](int row) {
      return row >= 1 && row <= static_cast<int>(f.Barre.size()) && f.Barre[static_cast<size_t>(row - 1)] != 0;
    };
    auto held = [&](int i) {
      const TQSFrameString& s = f.Strings[static_cast<size_t>(i)];
      return s.Fret >= 1 && s.Fret <= rows && s.Finger != 255;
    };
    for (int i = 0; i < n; ++i) {
      const TQSFrameString& s = f.Strings[static_cast<size_t>(i)];
      const bool open = s.Fret == 0 && s.Finger == 0;
      if (!open && !held(i)) continue;
      Open(5, "frame-note");
      Element(6, "string", n - i);
      Element(6, "fret", open ? 0 : start + s.Fret);
      if (!open && s.Finger >= 1 && s.Finger <= 4) Element(6, "fingering", s.Finger);
      else if (!open && s.Finger == 5) Element(6, "fingering", "T");
      if (!open && barred(s.Fret)) {
        int firstOnRow = -1, lastOnRow = -1;
        for (int k = 0; k < n; ++k)
          if (held(k) && f.Strings[static_cast<size_t>(k)].Fret == s.Fret) {
            if (firstOnRow < 0) firstOnRow = k;
            lastOnRow = k;
          }
        if (firstOnRow != lastOnRow && i == firstOnRow) Empty(6, "barre", Attr("type", "start"));
        if (firstOnRow != lastOnRow && i == lastOnRow) Empty(6, "barre", Attr("type", "stop"));
      }
      Close(5, "frame-note");
    }
    Close(4, "frame");
  }

  void Harmony(TQSChord& c) { Harmony(c.Definition, c.Fields.Time, FrameOfChord(c)); }

  void Harmony(const std::vector<uint8_t>& code, int time, const TQSFrame* frame) {
    if (code.size() < 2) return;
    static const char kLetters[] = "CDEFGAB";
    auto writePart = [&](const char* stepName, const char* alterName, uint8_t b) {
      Element(5, stepName, std::string(1, kLetters[std::min(b & 0x0F, 6)]));
      if ((b & 0x30) == chordcode::kSharp) Element(5, alterName, 1);
      else if ((b & 0x30) == chordcode::kFlat) Element(5, alterName, -1);
    };
    const THarmonyWriting w = HarmonyWritingOfCode(code);
    MoveTo(std::min<int>(time, measureLength_));
    Open(3, "harmony");
    Open(4, "root");
    writePart("root-step", "root-alter", code.size() > 2 && code[0] ? code[2] : 0);
    Close(4, "root");
    Element(4, "kind", w.Kind);
    const size_t last = std::min<size_t>(code.size(), static_cast<size_t>(code[0]) + 2);
    if (code[0] && code[1] && last < code.size()) {
      Open(4, "bass");
      writePart("bass-step", "bass-alter", code[last]);
      Close(4, "bass");
    }
    for (const THarmonyDegree& d : w.Degrees) {
      Open(4, "degree");
      Element(5, "degree-value", d.Value);
      Element(5, "degree-alter", d.Alter);
      Element(5, "degree-type", d.Type);
      Close(4, "degree");
    }
    if (frame) FrameElement(*frame);
    Close(3, "harmony");
  }

  // ------------------------------------------------------------ notes

  // The alteration from the key and the accidentals written before the note
  // on its staff in the measure, voice after voice: for a tablature note
  // whose fret is not the one its step is written on, and for a note the
  // layout does not play.
  int Alteration(const TQSNote& n, bool grace) {
    const size_t staff = static_cast<size_t>(StaffOf(n.Fields.StaffVoice));
    while (inForce_.size() <= staff) {
      std::array<int, 7> a;
      std::copy(std::begin(key_), std::end(key_), a.begin());
      inForce_.push_back(a);
    }
    const size_t step = static_cast<size_t>(std::min(PitchStep(n.Fields.Pitch), 6));
    int alter = inForce_[staff][step];
    bool first = true;
    for (TQSItem* item : n.Items) {
      if (item->ItemType != kind::Accidental) continue;
      int amount;
      bool absolute;
      if (!AccidentalAmount(static_cast<TQSMark*>(item)->Fields.Kind, amount, absolute)) continue;
      alter = absolute || first ? amount : alter + amount;
      first = false;
    }
    if (!grace) inForce_[staff][step] = alter;
    return alter;
  }

  // The written pitch. A tablature note is written as it sounds, its string
  // and fret deciding (its accidentals there only add to the key's), so
  // that other programs play what the fret plays; one whose step lies
  // further from its fret than a semitone keeps its pitch as written.
  void Pitch(const TQSNote& n, bool grace, int staff, int position) {
    const TQSStaff* s = part_->GetStaff(staff);
    const bool tab = s && s->Fields.Tablature;
    const int fretKey = tab && n.Fields.TabFret > 0 ? FretWrittenKey(*s, n.Fields.TabString, n.Fields.TabFret)
                                                    : n.SoundingKey - part_->TransportShift();
    const int fretted = fretKey - NaturalKey(n.Fields.Pitch);
    // On a staff of notes the key it is written for, as the layout reads
    // the key and the signs before it on its staff (the same in a part
    // view, which lays out its own part alone).
    const std::optional<int> written = tab ? std::nullopt : WrittenKeyOf(n, measureIndex_);
    int alter = tab ? (fretted >= -1 && fretted <= 1 ? fretted : Alteration(n, grace))
                    : written ? *written - NaturalKey(n.Fields.Pitch) : Alteration(n, grace);
    // The format counts octaves from the C an octave above the lowest one
    // a note can stand in: a note below it is written in octave -1 rather
    // than an octave higher than it stands.
    int octave = PitchOctave(n.Fields.Pitch) - 1 + OctavesOver(n, staff, position, measureIndex_);
    // An alteration is read up to a tritone either way: a note its signs
    // move further is written with its step in the octave that keeps its key.
    for (; alter > mxml::kMaxAlteration; alter -= 12) ++octave;
    for (; alter < -mxml::kMaxAlteration; alter += 12) --octave;
    Open(4, "pitch");
    Element(5, "step", std::string(1, "CDEFGAB"[std::min(PitchStep(n.Fields.Pitch), 6)]));
    if (alter) Element(5, "alter", alter);
    Element(5, "octave", octave);
    Close(4, "pitch");
  }

  // A drum note is written at its place on the staff; the instrument it
  // names tells what it sounds.
  void Unpitched(const TQSNote& n, int staff, int position) {
    Open(4, "unpitched");
    Element(5, "display-step", std::string(1, "CDEFGAB"[std::min(PitchStep(n.Fields.Pitch), 6)]));
    Element(5, "display-octave", PitchOctave(n.Fields.Pitch) - 1 + OctavesOver(n, staff, position, measureIndex_));
    Close(4, "unpitched");
  }

  // The head a drum note is drawn with, where it is not the standard head
  // of its value: its drum instrument's head in the music font.
  void DrumHead(const TQSNote& n) {
    if (!headstyle::IsDrum(n.Fields.HeadStyle)) return;
    const TQSDrumInstrument* drum = score_.GetDrumInstrument(n.Fields.HeadStyle - headstyle::FirstDrum);
    if (!drum || !SameText(drum->FontName, score_.MusicFontName)) return;
    const TMusicXmlNotehead* head = MusicXmlNoteheadOfGlyph(drum->GlyphByte);
    if (!head) return;
    const bool byValue = FilledByValue(n.Fields.Length);
    if (SameText(head->Name, "normal") && (head->Filled == 1) == byValue) return;
    Element(4, "notehead", head->Name, head->Filled < 0 ? std::string() : Attr("filled", head->Filled ? "yes" : "no"));
  }

  // Writes the note's content; returns the ticks it takes in its voice.
  int NoteBody(TQSNote& n, int sv, int position, bool grace, int voiceNumber, int staff, int* duration = nullptr) {
    if (grace) {
      const auto* group = static_cast<const TQSVorschlag*>(n.GraceGroup());
      Empty(4, "grace", group && group->IsShortStyle() ? Attr("slash", "yes") : std::string());
    }
    bool chordNote = false;
    if (n.IsChordMember()) {
      if (previousChordNote_ && previousChordNote_->Fields.Time == n.Fields.Time) {
        Empty(4, "chord");
        chordNote = true;
      }
      previousChordNote_ = &n;
    } else {
      previousChordNote_ = nullptr;
    }
    const bool drum = OnPercussionStaff(*part_, measureIndex_, staff, position);
    if (drum) Unpitched(n, staff, position);
    else Pitch(n, grace, staff, position);
    const TQSMark* tuplet = grace ? nullptr : TupletOf(n);
    int length = n.Fields.RealLength;
    if (!grace) {
      const int d = WrittenDuration(n, sv, position, length);
      if (duration) *duration = d;
      Element(4, "duration", d);
    }
    notations_.clear();
    // What plays tied is written tied: the note continues the note it
    // continues in playback, and a note that another continues holds on
    // with its curve that ties it onwards. Every other curve is a slur.
    if (!grace && ContinuesTie(n)) {
      Empty(4, "tie", Attr("type", "stop"));
      notations_.push_back({nullptr, false, true});
    }
    // A grace note never plays tied; its tie is written as drawn, from it
    // to the note of its key it leads to.
    const TQSLiga* tie = grace ? TieOf(n) : TieOnwards(n);
    for (TQSItem* item : n.Items)
      if (item->ItemType == kind::Liga) {
        auto* l = static_cast<TQSLiga*>(item);
        if (l == tie) Empty(4, "tie", Attr("type", "start"));
        if (l != tie || grace) {
          // A grace note before its note is tied to that note.
          const bool toItsNote = l == tie && !static_cast<const TQSVorschlag*>(n.GraceGroup())->IsAfter();
          const int end = toItsNote ? position
                                    : position + (l->Fields.Flags & TQSLiga::kFromStart ? n.Fields.RealLength
                                                                                          : l->Fields.Span);
          const int endSv = l->Fields.Flags & TQSLiga::kFromStart ? sv : l->Fields.EndStaffVoice;
          RegisterSpan(*l, end, endSv, false, l == tie ? n.SoundingKey : -1);
        }
        notations_.push_back({l, true, l == tie});
      }
    // Grace notes after their note end what their note began towards them.
    if (!grace || static_cast<const TQSVorschlag*>(n.GraceGroup())->IsAfter()) CloseCurves(sv, position, n);
    if (drum) Empty(4, "instrument", Attr("id", sounds_[part_].Drums[DrumKey(score_, n)].Id));
    Element(4, "voice", voiceNumber);
    if (const char* type = TypeName(n.Fields.Length)) Element(4, "type", type);
    Dots(n);
    if (!drum) WrittenAccidental(n);
    if (tuplet) TimeModification(*tuplet, sv, position, n.Fields.Length);
    Element(4, "stem", n.IsStemDown() ? "down" : "up");
    if (drum) DrumHead(n);
    if (part_->StaffCount() > 1) Element(4, "staff", staff + 1);
    if (!chordNote) Beams(n, grace ? graceBeamOpen_ : beamOpen_);
    Notations(n, sv, position, grace, chordNote);
    if (!grace) Lyrics(sv, position);
    return length;
  }

  // The sign written at the note, in its parentheses or brackets; a reader
  // shows it even where the alteration is in force already.
  void WrittenAccidental(const TQSNote& n) {
    for (const TQSItem* item : n.Items) {
      if (item->ItemType != kind::Accidental) continue;
      const auto& mark = *static_cast<const TQSMark*>(item);
      const char* name = AccidentalName(mark.Fields.Kind);
      if (!name) continue;
      const int enclosure = mark.Frame();
      Element(4, "accidental", name,
              enclosure == 1 ? Attr("parentheses", "yes") : enclosure == 2 ? Attr("bracket", "yes") : std::string());
      return;  // the format has one sign to a note
    }
  }

  static const char* AccidentalName(int kind) {
    switch (kind) {
      case accidental::Flat: return "flat";
      case accidental::DoubleFlat: return "flat-flat";
      case accidental::Sharp: return "sharp";
      case accidental::DoubleSharp: return "double-sharp";
      case accidental::Natural: return "natural";
      case accidental::NaturalFlat: return "natural-flat";
      case accidental::NaturalSharp: return "natural-sharp";
      case accidental::QuarterToneFlat: return "quarter-flat";
      case accidental::QuarterToneSharp: return "quarter-sharp";
      case accidental::ThreeQuarterToneFlat: return "three-quarters-flat";
      case accidental::ThreeQuarterToneSharp: return "three-quarters-sharp";
      default: return nullptr;
    }
  }

  void Dots(const TQSItemHolder& h) {
    for (int i = 0; i < std::min(DotCount(h), 4); ++i) Empty(4, "dot");
  }

  // The outer tuplet of a nested one at the staff/voice's position (the
  // inner tuplet t covers it), else null.
  const TQSMark* OuterOf(const TQSMark& t, int sv, int position) const {
    if (!t.IsInnerTuplet()) return nullptr;
    Look(measure_->Items);
    return measure_->FindOuterTuplet(sv, position);
  }

  // A tuplet member's duration: its written value scaled by its tuplet's
  // ratio, and by the outer tuplet's too where two are nested.
  int TupletDuration(const TQSMark& t, int sv, int position, const TQSItem& member) const {
    const auto [num, den] = TupletTicks(*measure_, t, sv, position, member);
    return static_cast<int>(num * divisions_ / (den * 128));
  }

  // Whether a tuplet has another nested inside it.
  bool HoldsNestedTuplet(const TQSMark& outer) const {
    for (const TQSItem* item : Look(measure_->Items)) {
      if (item->ItemType != kind::Tuplet) continue;
      const auto* t = static_cast<const TQSMark*>(item);
      if (t->IsInnerTuplet() && t->Fields.StaffVoice == outer.Fields.StaffVoice && t->Fields.Time >= outer.Fields.Time &&
          t->Fields.Time < outer.Fields.Time + outer.TupletSpan())
        return true;
    }
    return false;
  }

  // The tuplet elements of a member of nested tuplets: each level's start
  // at its first member and stop at its last, with the level's own ratio
  // (the time modification holds the product). Plain tuplets are known
  // from their time modification alone and write none.
  std::vector<std::string> NestedTupletElements(int sv, int position, int realLength) const {
    std::vector<std::string> lines;
    Look(measure_->Items);
    const TQSMark* outer = measure_->FindOuterTuplet(sv, position);
    if (!outer || !HoldsNestedTuplet(*outer)) return lines;
    const TQSMark* inner = TQSMeasure::FindTupletAmong(Look(tuplets_), sv, position);
    if (inner == outer) inner = nullptr;
    auto level = [&](const TQSMark& t, int number, bool start) {
      if (!start) {
        lines.push_back("<tuplet" + Attr("type", "stop") + Attr("number", number) + "/>");
        return;
      }
      const uint8_t show = t.TupletShow();
      std::string attrs = Attr("type", "start") + Attr("number", number);
      if (show & TQSMark::kTupletBracketYes) attrs += Attr("bracket", "yes");
      else if (show & TQSMark::kTupletBracketNo) attrs += Attr("bracket", "no");
      if (show & TQSMark::kTupletNumberNone) attrs += Attr("show-number", "none");
      else if (t.TupletShownNormal() > 0) attrs += Attr("show-number", "both");
      attrs += Attr("placement", (t.Fields.Style & TQSMark::kTupletBelow) ? "below" : "above");
      const char* type = TypeName(t.Fields.Value);
      const std::string typeLine = type ? std::string("<tuplet-type>") + type + "</tuplet-type>" : std::string();
      lines.push_back("<tuplet" + attrs + ">");
      lines.push_back("\t<tuplet-actual><tuplet-number>" + std::to_string(t.Fields.Kind) + "</tuplet-number>" + typeLine +
                      "</tuplet-actual>");
      lines.push_back("\t<tuplet-normal><tuplet-number>" + std::to_string(TupletNormalCount(t.Fields.Kind)) +
                      "</tuplet-number>" + typeLine + "</tuplet-normal>");
      lines.push_back("</tuplet>");
    };
    const auto last = [&](const TQSMark& t) { return position + realLength >= t.Fields.Time + t.TupletSpan(); };
    if (position == outer->Fields.Time) level(*outer, 1, true);
    if (inner && position == inner->Fields.Time) level(*inner, 2, true);
    if (inner && last(*inner)) level(*inner, 2, false);
    if (last(*outer)) level(*outer, 1, false);
    return lines;
  }

  void TimeModification(const TQSMark& t, int sv, int position, int written) {
    if (const TQSMark* outer = OuterOf(t, sv, position)) {
      // Nested tuplets: the product of the two ratios, in the note's value.
      Open(4, "time-modification");
      Element(5, "actual-notes", t.Fields.Kind * outer->Fields.Kind);
      Element(5, "normal-notes", TupletNormalCount(t.Fields.Kind) * TupletNormalCount(outer->Fields.Kind));
      Close(4, "time-modification");
      return;
    }
    Open(4, "time-modification");
    Element(5, "actual-notes", t.Fields.Kind);
    Element(5, "normal-notes", TupletNormalCount(t.Fields.Kind));
    if (position == t.Fields.Time && written != t.Fields.Value)
      if (const char* type = TypeName(t.Fields.Value)) Element(5, "normal-type", type);
    Close(4, "time-modification");
  }

  // In a measure whose voices are one, a beam may join the notes of two
  // staves; each staff's voice is written on its own, its notes of the
  // beam beamed among themselves.
  bool BeamedOnItsStaff(const TQSNote& n) const {
    if (n.BeamGroup == 0 || n.BeamGroup >= measure_->BeamGroups.size()) return false;
    const TQSBeamGroup& group = measure_->BeamGroups[n.BeamGroup];
    for (int k = std::max<int>(group.First, 0); k <= group.Last && k < static_cast<int>(measure_->BeamNotes.size()); ++k) {
      const TQSNote* other = measure_->BeamNotes[static_cast<size_t>(k)];
      if (other->Fields.StaffVoice == n.Fields.StaffVoice && other->Fields.Time > n.Fields.Time) return true;
    }
    return false;
  }

  // The beams of a note: an eighth has one, each extra beam one more (at
  // most five are written); longer notes none.
  static int BeamLevels(const TQSNote& n) { return n.Fields.Length > 64 ? 0 : std::min(n.ExtraBeams() + 1, 5); }

  // The note a beam from n leads to: the next of its grace group, or the
  // next of its staff and voice in the measure; nullptr at the end.
  const TQSNote* NextBeamNote(const TQSNote& n) const {
    if (const TQSVorschlag* g = n.GraceGroup()) {
      bool after = false;
      for (const TQSItem* item : g->Items) {
        if (item == &n) {
          after = true;
        } else if (after && item->ItemType == kind::Note) {
          const auto* o = static_cast<const TQSNote*>(item);
          if (o->Fields.Time != n.Fields.Time || !o->IsChordMember()) return o;
        }
      }
      return nullptr;
    }
    const TQSNote* next = nullptr;
    for (const TQSItem* item : Look(measure_->Items))
      if (const auto* o = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item) : nullptr;
          o && o->Fields.StaffVoice == n.Fields.StaffVoice && o->Fields.Time > n.Fields.Time &&
          (!next || o->Fields.Time < next->Fields.Time))
        next = o;
    return next;
  }

  // A beam level runs on to the next note when the note is beamed to it
  // and both have that level; each level begins, continues or ends
  // accordingly, so that every beam begun is ended, within the measure.
  void Beams(const TQSNote& n, std::array<bool, 5>& open) {
    const bool joined = measure_ && measure_->AllVoices() ? BeamedOnItsStaff(n)
                                                          : n.BeamedToNext() && !(n.Fields.FlagsB & TQSNote::kBeamJoin2);
    const int levels = BeamLevels(n);
    const TQSNote* next = joined && levels > 0 ? NextBeamNote(n) : nullptr;
    const int onward = next ? std::min(levels, BeamLevels(*next)) : 0;
    for (int i = 0; i < 5; ++i) {
      const bool from = open[size_t(i)] && i < levels, to = i < onward;
      if (from && to) Element(4, "beam", "continue", Attr("number", i + 1));
      else if (to) Element(4, "beam", "begin", Attr("number", i + 1));
      else if (from) Element(4, "beam", "end", Attr("number", i + 1));
      open[size_t(i)] = to;
    }
  }

  static std::string ArrowAttr(int arrow) {
    if (arrow == TQSMark::kArpeggioUp) return Attr("direction", "up");
    if (arrow == TQSMark::kArpeggioDown) return Attr("direction", "down");
    return "";
  }

  // The format counts at most eight strokes.
  static std::string TremoloElement(const TQSMark& m, const char* type) {
    return "<tremolo" + Attr("type", type) + ">" + std::to_string(std::min<int>(m.Fields.Value, 8)) + "</tremolo>";
  }

  // A tremolo between two notes of the staff and voice whose second note
  // stands at the position (a note of the voice): the first note is the
  // last before it.
  const TQSMark* TremoloEndingAt(int sv, int position) const {
    const auto at = tremoloEndsAt_.find(StartKey(sv, position));
    return at != tremoloEndsAt_.end() ? at->second : nullptr;
  }

  // The signs at a note, by the element of the notations they go in.
  struct TNoteSigns {
    std::vector<std::string> Lines, Articulations, Ornaments, Technical;
  };

  static std::string OrnamentName(const TQSMark& m) {
    switch (m.ItemType) {
      case kind::Trill: return "trill-mark";
      // Kinds 0 and 2 are the upper mordents, 2 and 3 the long ones.
      case kind::Mordent:
        return std::string(m.Fields.Kind % 2 == 0 ? "inverted-mordent" : "mordent") +
               (m.Fields.Kind >= 2 ? Attr("long", "yes") : std::string());
      case kind::Gruppetto: return m.Fields.Kind == 1 ? "inverted-turn" : "turn";
      default: return "";
    }
  }

  // A trill's sign with the accidental of its upper note; a trill that
  // lasts starts its wavy line here and ends it on the note where it ends.
  void TrillSigns(TQSMark& m, int position, TNoteSigns& out) {
    out.Ornaments.push_back("<trill-mark/>");
    static const char* kAccidentals[] = {"flat", "sharp", "natural"};
    if (m.Fields.Kind >= 2 && m.Fields.Kind <= 4)
      out.Ornaments.push_back(std::string("<accidental-mark>") + kAccidentals[m.Fields.Kind - 2] + "</accidental-mark>");
    if (m.Fields.Value == 0) return;
    out.Ornaments.push_back("<wavy-line" + Attr("type", "start") + Attr("number", 1) + "/>");
    RegisterSpan(m, position + m.Fields.Value - 1, m.Fields.StaffVoice, false);
  }

  // An accent, or one of the pairs of signs drawn as one (from kind 10, in
  // pairs above and below): the format writes each sign of a pair.
  static void AccentSigns(int k, std::vector<std::string>& out) {
    if (k < 10) {
      out.push_back(k == 0   ? "<strong-accent" + Attr("type", "up") + "/>"
                    : k == 1 ? "<strong-accent" + Attr("type", "down") + "/>"
                             : "<accent" + Attr("placement", "above") + "/>");
      return;
    }
    static const char* kPairs[][2] = {{"tenuto", "staccato"},       {"accent", "staccato"},  {"tenuto", "accent"},
                                      {"strong-accent", "tenuto"},  {"strong-accent", "staccato"},
                                      {"staccatissimo", "tenuto"},  {"staccatissimo", "accent"}};
    const size_t pair = static_cast<size_t>(k - 10) / 2;
    if (pair >= std::size(kPairs)) return;
    const std::string placement = Attr("placement", k % 2 ? "below" : "above");
    for (const char* sign : kPairs[pair])
      out.push_back(std::string("<") + sign +
                    (std::string_view(sign) == "strong-accent" ? Attr("type", k % 2 ? "down" : "up") : std::string()) +
                    placement + "/>");
  }

  void NoteSign(TQSMark& m, int position, TNoteSigns& out) {
    switch (m.ItemType) {
      case kind::Fermata:
        out.Lines.push_back("<fermata" + Attr("type", m.Fields.Kind == TQSMark::kFermataBelow ? "inverted" : "upright") + "/>");
        break;
      case kind::Accent: AccentSigns(m.Fields.Kind, out.Articulations); break;
      case kind::Staccato: out.Articulations.push_back("<staccato/>"); break;
      case kind::Breath: out.Articulations.push_back("<breath-mark/>"); break;
      case kind::Portamento: out.Articulations.push_back("<tenuto/>"); break;
      case kind::Arpeggio:
        out.Lines.push_back("<arpeggiate" + ArrowAttr(m.Fields.Style & TQSMark::kArpeggioArrowMask) + "/>");
        break;
      case kind::Tremolo:
        if (m.Fields.Value > 0)
          out.Ornaments.push_back(TremoloElement(m, (m.Fields.Style & TQSMark::kStyleAttached) ? "single" : "start"));
        break;
      case kind::Trill: TrillSigns(m, position, out); break;
      case kind::Mordent: case kind::Gruppetto: out.Ornaments.push_back("<" + OrnamentName(m) + "/>"); break;
      case kind::Bowing: out.Technical.push_back(m.Fields.Kind == 0 ? "<up-bow/>" : "<down-bow/>"); break;
      case kind::Finger:
        if (m.Fields.Kind <= 5) out.Technical.push_back("<fingering>" + std::to_string(m.Fields.Kind) + "</fingering>");
        break;
      default: break;
    }
  }

  // The wavy lines and glissandos of the voice that end on the note.
  void CloseSignLines(int sv, int position, int length, TNoteSigns& out) {
    for (size_t i = 0; i < Look(open_).size(); ++i) {
      const TOpenSpan& s = open_[i];
      const TQSItemType k = s.Item->ItemType;
      if ((k != kind::Trill && k != kind::Glissando) || s.StaffVoice != sv ||
          !Reached(s, k == kind::Trill ? position + std::max(length, 1) - 1 : position))
        continue;
      if (k == kind::Trill) out.Ornaments.push_back("<wavy-line" + Attr("type", "stop") + Attr("number", 1) + "/>");
      else out.Lines.push_back("<glissando" + Attr("type", "stop") + Attr("number", 1) + "/>");
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i--));
    }
  }

  static void Group(std::vector<std::string>& lines, const char* name, const std::vector<std::string>& content) {
    if (content.empty()) return;
    lines.push_back(std::string("<") + name + ">");
    for (const std::string& c : content) lines.push_back("\t" + c);
    lines.push_back(std::string("</") + name + ">");
  }

  // A chord's signs go with its first note: a reader gives each note
  // that carries one a sign of its own.
  void Notations(const TQSNote& n, int sv, int position, bool grace, bool chordNote) {
    TNoteSigns signs;
    std::vector<std::string>& lines = signs.Lines;
    for (auto [l, start, tie] : notations_) {
      if (tie)
        lines.push_back("<tied" + Attr("type", start ? "start" : "stop") + "/>");
      else
        lines.push_back("<slur" + Attr("type", start ? "start" : "stop") + Attr("number", 1) +
                        (start ? Attr("placement", l->IsBelow() ? "below" : "above") : std::string()) + "/>");
    }
    if (!grace && TupletOf(n))
      for (std::string& l : NestedTupletElements(sv, position, n.Fields.RealLength)) lines.push_back(std::move(l));
    if (!grace && !chordNote) {
      CloseSignLines(sv, position, n.Fields.RealLength, signs);
      for (TQSMark* m : At(signsAt_, sv, position)) NoteSign(*m, position, signs);
      // The note after the first of a tremolo between two notes ends it.
      if (const TQSMark* t = TremoloEndingAt(sv, position)) signs.Ornaments.push_back(TremoloElement(*t, "stop"));
    }
    // A note's glissando leads to the voice's next note.
    if (!grace)
      for (TQSItem* item : n.Items)
        if (item->ItemType == kind::Glissando) {
          lines.push_back("<glissando" + Attr("type", "start") + Attr("number", 1) + "/>");
          RegisterSpan(*item, position + 1, sv, false);
        }
    if (n.Fields.TabFret > 0) {
      // The file counts strings from the highest, the score from the lowest.
      const TQSStaff* staff = part_->GetStaff(StaffOf(n.Fields.StaffVoice));
      const int lines0 = staff && staff->Fields.LineCount > 0 ? staff->Fields.LineCount : TQSStaff::kMaxLines;
      signs.Technical.insert(signs.Technical.begin(),
                             {"<string>" + std::to_string(std::max(lines0 - n.Fields.TabString, 1)) + "</string>",
                              "<fret>" + std::to_string(n.Fields.TabFret - 1) + "</fret>"});
    }
    Group(lines, "technical", signs.Technical);
    Group(lines, "ornaments", signs.Ornaments);
    Group(lines, "articulations", signs.Articulations);
    if (lines.empty()) return;
    Open(4, "notations");
    for (const std::string& l : lines) Line(5, l);
    Close(4, "notations");
  }

  // Lyrics at the note's position that no earlier note of the measure took:
  // those of the note's own voice, and those of a voice that starts no note
  // there (which would otherwise be lost). Two voices of a staff that sing
  // different words keep them apart.
  void Lyrics(int staffVoice, int position) {
    const auto at = lyricsAt_.find(position);
    if (at == lyricsAt_.end()) return;
    for (TQSLyric* l : at->second) {
      if (l->Lines.empty() || written_.count(l)) continue;
      if (l->Fields.StaffVoice != staffVoice && StartsNote(l->Fields.StaffVoice, position)) continue;
      written_.insert(l);
      if (l->Fields.Verse > 19) l->Fields.Verse = 19;
      const bool hyphen = l->Fields.Flags & TQSLyric::kHyphen;
      const bool continues = WordContinues(*l);
      const char* syllabic = hyphen ? (continues ? "middle" : "end") : (continues ? "begin" : "single");
      Open(4, "lyric", Attr("number", l->Fields.Verse + 1));
      Element(5, "syllabic", syllabic);
      Element(5, "text", JoinLines(l->Lines));
      Close(4, "lyric");
    }
  }
  std::unordered_set<const TQSLyric*> written_;
  // The measure's lyrics by their place, in its order; the places where its
  // notes start, its signs and grace groups by staff/voice and place, in
  // its order; its tremolos between two notes by the place of the second
  // note: found once for all its notes.
  std::unordered_map<int, std::vector<TQSLyric*>> lyricsAt_;
  std::unordered_set<uint64_t> noteStarts_;
  std::unordered_map<uint64_t, std::vector<TQSMark*>> signsAt_;
  std::unordered_map<uint64_t, std::vector<TQSVorschlag*>> gracesAt_;
  std::unordered_map<uint64_t, const TQSMark*> tremoloEndsAt_;
  static uint64_t StartKey(int staffVoice, int position) {
    return uint64_t{static_cast<uint32_t>(staffVoice)} << 32 | static_cast<uint32_t>(position);
  }
  template <class T>
  static const std::vector<T*>& At(const std::unordered_map<uint64_t, std::vector<T*>>& index, int staffVoice,
                                   int position) {
    static const std::vector<T*> none;
    const auto at = index.find(StartKey(staffVoice, position));
    return at != index.end() ? at->second : none;
  }
  void FindByPlace() {
    lyricsAt_.clear();
    noteStarts_.clear();
    signsAt_.clear();
    gracesAt_.clear();
    tremoloEndsAt_.clear();
    if (!measure_) return;
    std::unordered_map<int, std::vector<int>> noteTimes;  // by staff/voice
    std::vector<const TQSMark*> tremolos;
    for (TQSItem* item : Look(measure_->Items)) {
      const int sv = item->StaffVoice(), time = item->TimePosition();
      if (item->ItemType == kind::Lyric) {
        lyricsAt_[time].push_back(static_cast<TQSLyric*>(item));
      } else if (item->ItemType == kind::Note) {
        noteStarts_.insert(StartKey(sv, time));
        noteTimes[sv].push_back(time);
      } else if (item->ItemType == kind::Vorschlag) {
        gracesAt_[StartKey(sv, time)].push_back(static_cast<TQSVorschlag*>(item));
      } else if (auto* m = dynamic_cast<TQSMark*>(item)) {
        signsAt_[StartKey(sv, time)].push_back(m);
        if (m->ItemType == kind::Tremolo && m->Fields.Value != 0 && !(m->Fields.Style & TQSMark::kStyleAttached))
          tremolos.push_back(m);
      }
    }
    for (auto& [sv, times] : noteTimes) std::sort(times.begin(), times.end());
    // A tremolo between two notes ends on the voice's first note after it;
    // of two that end on one note, the later in the measure's order.
    for (const TQSMark* t : tremolos) {
      const auto voice = noteTimes.find(t->StaffVoice());
      if (voice == noteTimes.end()) continue;
      const auto next = std::upper_bound(voice->second.begin(), voice->second.end(), static_cast<int>(t->Fields.Time));
      if (next != voice->second.end()) tremoloEndsAt_[StartKey(t->StaffVoice(), *next)] = t;
    }
  }

  bool StartsNote(int staffVoice, int position) const { return noteStarts_.count(StartKey(staffVoice, position)); }

  // Whether the next syllable of the lyric's verse in the part is joined to it.
  bool WordContinues(const TQSLyric& l) const {
    const TQSLyric* best = nullptr;
    for (int j = measureIndex_; j < part_->MeasureCount() && !best; ++j)
      for (TQSItem* item : Look(part_->GetMeasure(j)->Items)) {
        if (item->ItemType != kind::Lyric || item == &l) continue;
        auto* o = static_cast<TQSLyric*>(item);
        if (o->Fields.Verse != l.Fields.Verse || o->Fields.StaffVoice != l.Fields.StaffVoice ||
            (j == measureIndex_ && o->Fields.Time <= l.Fields.Time))
          continue;
        if (!best || o->Fields.Time < best->Fields.Time) best = o;
      }
    return best && (best->Fields.Flags & TQSLyric::kHyphen);
  }

  void Rest(TQSPause& r, int voiceNumber, int staff) {
    CloseWedges(r.Fields.StaffVoice, r.Fields.Time);
    MoveTo(r.Fields.Time);
    previousChordNote_ = nullptr;
    const TQSMark* tuplet = TupletOf(r);
    int length = 0;
    const int d = WrittenDuration(r, r.Fields.StaffVoice, r.Fields.Time, length);
    // A hidden rest is a step forward; one inside a tuplet is a rest not
    // printed, so that a reader counts it among the tuplet's members.
    if (r.IsHidden() && !tuplet) {
      Open(3, "forward");
      Element(4, "duration", d);
      Element(4, "voice", voiceNumber);
      if (part_->StaffCount() > 1) Element(4, "staff", staff + 1);
      Close(3, "forward");
    } else {
      Open(3, "note", r.IsHidden() ? Attr("print-object", "no") : std::string());
      // A rest of the measure's whole length is the measure's rest, whatever
      // note value that length is.
      const bool measureRest = !tuplet && r.Fields.Time == 0 && r.Fields.Length == measureLength_;
      Empty(4, "rest", measureRest ? Attr("measure", "yes") : "");
      Element(4, "duration", d);
      Element(4, "voice", voiceNumber);
      if (const char* type = TypeName(r.Fields.Length)) Element(4, "type", type);
      Dots(r);
      if (tuplet) TimeModification(*tuplet, r.Fields.StaffVoice, r.Fields.Time, r.Fields.Length);
      if (part_->StaffCount() > 1) Element(4, "staff", staff + 1);
      if (const std::vector<std::string> levels =
              tuplet ? NestedTupletElements(r.Fields.StaffVoice, r.Fields.Time, r.Fields.RealLength)
                     : std::vector<std::string>();
          !levels.empty()) {
        Open(4, "notations");
        for (const std::string& l : levels) Line(5, l);
        Close(4, "notations");
      }
      Close(3, "note");
    }
    tick_ = r.Fields.Time + length;
    filePlace_ += d;
  }

  // ------------------------------------------------------------ spans

  // The measure and tick a span from the current measure reaches at `end`
  // ticks from the measure's start.
  std::pair<int, int> SpanEnd(int end) const {
    int m = measureIndex_;
    int length = measureLength_;
    while (end >= length && m + 1 < measureCount_) {
      end -= length;
      ++m;
      TQSMeasureSlot* slot = part_->GetMeasureRecord(m);
      length = slot ? slot->LengthFor(m) : kTicksWhole;
      if (length <= 0) break;
    }
    return {m, end};
  }

  void RegisterSpan(TQSItem& item, int end, int endSv, bool wedge, int graceTieKey = -1) {
    auto [m, at] = SpanEnd(end);
    if (dynamic_cast<TQSLiga*>(&item) && graceTieKey < 0) endSv = SlurEndVoice(m, at, endSv);
    open_.push_back({&item, m, at, endSv, wedge, graceTieKey});
  }

  // The key a note of the part's measure is written for, read from the
  // score as the layout reads it; none for a note the layout does not play.
  std::optional<int> WrittenKeyOf(const TQSNote& n, int measure) {
    if (keysRead_.insert(measure).second) ReadWrittenKeys(measure);
    const auto written = writtenKeys_.find(&n);
    return written != writtenKeys_.end() ? std::optional<int>(written->second) : std::nullopt;
  }

  // The written keys of the notes of a measure of the part, every staff
  // read in the order the layout reads it.
  void ReadWrittenKeys(int measure) {
    const TQSMeasure* m = part_->GetMeasure(measure);
    if (!m || measure >= static_cast<int>(keysAtStart_.size())) return;
    const TQSMark* key = keysAtStart_[static_cast<size_t>(measure)];
    for (int staff = 0; staff < part_->StaffCount(); ++staff) {
      const TAccidentalReading reading(*m, staff, key);
      reading.Walk([&](TQSNote& note, int inForce) {
        writtenKeys_[&note] = reading.WrittenKey(note, inForce);
        return reading.Sounding(note, inForce);
      });
    }
  }

  // The voice a slur ends in: that of the first note of its end staff at
  // or after its end, its own end voice's first where two start together.
  // A slur drawn down to a note of another voice ends on that note, also
  // where its own voice goes on with a rest.
  int SlurEndVoice(int m, int end, int endSv) const {
    const TQSMeasure* measure = part_->GetMeasure(m);
    const TQSNote* best = nullptr;
    if (measure)
      for (const TQSItem* item : Look(measure->Items)) {
        const auto* n = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item) : nullptr;
        if (!n || StaffOf(n->Fields.StaffVoice) != StaffOf(uint8_t(endSv)) || n->Fields.Time < end) continue;
        if (!best || n->Fields.Time < best->Fields.Time ||
            (n->Fields.Time == best->Fields.Time && n->Fields.StaffVoice == endSv && best->Fields.StaffVoice != endSv))
          best = n;
      }
    return best ? best->Fields.StaffVoice : endSv;
  }

  bool Reached(const TOpenSpan& s, int position) const {
    return s.EndMeasure < measureIndex_ || (s.EndMeasure == measureIndex_ && s.EndPosition <= position);
  }

  // The slurs of the note's voice that end here stop on it, and a grace
  // note's tie on the chord's note of its key (on the note when the chord
  // holds none); none stops on the note it starts from.
  void CloseCurves(int sv, int position, const TQSNote& n) {
    for (size_t i = Look(open_).size(); i-- > 0;) {
      const TOpenSpan& s = open_[i];
      if (s.Wedge || s.Item->ItemType != kind::Liga || s.StaffVoice != sv || !Reached(s, position) ||
          n.IndexOfItem(s.Item) >= 0)
        continue;
      const bool tie = s.GraceTieKey >= 0;
      if (tie && n.SoundingKey != s.GraceTieKey && ChordHoldsKey(sv, position, s.GraceTieKey)) continue;
      if (tie) Empty(4, "tie", Attr("type", "stop"));
      notations_.push_back({static_cast<TQSLiga*>(s.Item), false, tie});
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Whether a note of the measure's chord at `position` in voice `sv`
  // sounds `key`.
  bool ChordHoldsKey(int sv, int position, int key) const {
    const TQSItemList& items = Look(measure_->Items);
    return std::any_of(items.begin(), items.end(), [&](const TQSItem* item) {
      const auto* to = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item) : nullptr;
      return to && !to->GraceGroup() && to->Fields.StaffVoice == sv && to->Fields.Time == position &&
             to->SoundingKey == key;
    });
  }

  // ------------------------------------------------------------ ties
  // The layout's play order decides which note continues which (a note
  // whose key a note of its voice ends tied onwards into where it begins,
  // whatever shape the music takes); the part's notes that another
  // continues, found once for the part.
  std::unordered_set<const TQSNote*> continued_;

  void FindContinuedNotes() {
    continued_.clear();
    for (TQSMeasure* m : part_->MeasureList())
      for (const TQSItem* item : Look(m->Items))
        if (const auto* n = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item) : nullptr;
            n && ContinuesTie(*n))
          continued_.insert(n->TiedFrom);
  }
  static bool ContinuesTie(const TQSNote& n) {
    return (n.SelectFlags & TQSNote::kSelectTiedFromPrevious) && n.TiedFrom && !n.GraceGroup();
  }
  // The curve that ties a note another continues onwards: its first that
  // does (the layout holds it on by that one).
  const TQSLiga* TieOnwards(const TQSNote& n) const { return continued_.count(&n) ? TieOf(n) : nullptr; }
  // A note's first curve that ties it onwards.
  static const TQSLiga* TieOf(const TQSNote& n) {
    for (const TQSItem* item : n.Items)
      if (const auto* l = item->ItemType == kind::Liga ? static_cast<const TQSLiga*>(item) : nullptr;
          l && l->TiesOnwardsFrom(n))
        return l;
    return nullptr;
  }

  void CloseWedges(int sv, int position) {
    for (size_t i = Look(open_).size(); i-- > 0;) {
      const TOpenSpan& s = open_[i];
      if (!s.Wedge || StaffOf(uint8_t(s.StaffVoice)) != StaffOf(uint8_t(sv)) || !Reached(s, position)) continue;
      const bool octaves = s.Item->ItemType == kind::Ottava;
      // A voice that has not got as far as the hairpin's end (an empty
      // voice stands at the measure's start) moves on to it: the stop
      // stands where the hairpin ends, not where it starts. An octave
      // line stops exactly where it ends, also inside a note.
      const int end = s.EndMeasure == measureIndex_
                          ? std::min(s.EndPosition + (octaves ? 0 : mxml::kWedgeStopGap), measureLength_)
                          : 0;
      if (end > tick_ || (octaves && s.EndMeasure == measureIndex_)) MoveTo(end);
      Open(3, "direction");
      Open(4, "direction-type");
      if (octaves)
        Empty(5, "octave-shift",
              Attr("type", "stop") +
                  Attr("size", mxml::OctaveShiftSize(OttavaOctaves(*static_cast<const TQSMark*>(s.Item)))) +
                  OctaveNumberAttr(s.Item));
      else Empty(5, "wedge", Attr("type", "stop") + Attr("spread", 15));
      Close(4, "direction-type");
      if (part_->StaffCount() > 1) Element(4, "staff", StaffOf(uint8_t(s.StaffVoice)) + 1);
      Close(3, "direction");
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

};

}  // namespace

namespace {

// The score as its file holds it, every text whole (written and read in
// memory in UTF-8); the score's own file version and code page stay as
// they were.
void CopyScore(TQSScore& from, TQSScore& to) {
  TLosslessTextScope lossless;
  const uint16_t version = from.FileVersion;
  const CodePage page = from.FileCodePage;
  TMemoryStream copy;
  try {
    from.FileCodePage = CodePage::Utf8;
    from.SaveToStream(copy);
  } catch (...) {
    from.FileVersion = version;
    from.FileCodePage = page;
    throw;
  }
  from.FileVersion = version;
  from.FileCodePage = page;
  copy.Seek(0, SeekOrigin::Begin);
  to.LoadFromStream(copy);
}

}  // namespace

void ExportMusicXml(TQSScore& score, TQSPiece* piece, TStream& stream) {
  if (!piece) return;
  // The writer reads the layout's records of every measure and every part,
  // above all what each note plays tied. Part view lays out the part shown
  // alone: the file is written from a copy of the score laid out whole, as
  // the file saved from the score view and opened again is.
  int shownPiece = 0, shownPart = 0;
  if (score.PartViewShows(shownPiece, shownPart)) {
    const std::vector<TQSPiece*>& pieces = score.PieceList();
    const auto at = std::find(pieces.begin(), pieces.end(), piece);
    const int index = at != pieces.end() ? static_cast<int>(at - pieces.begin()) : -1;
    TQSScore whole;
    CopyScore(score, whole);
    whole.OnGetDinamics = [&score](TObject*, int itemType, int kind) { return score.GetDinamics(itemType, kind); };
    whole.OnGetTerms = [&score](TObject*, int kind, const std::vector<std::string>& text, int& value1, int& value2) {
      return score.GetTerms(kind, text, value1, value2);
    };
    whole.AutoEffect = score.AutoEffect;
    whole.AutoVelocity = score.AutoVelocity;
    whole.AutoLyric = score.AutoLyric;
    LayoutScore(whole, 0);
    if (TQSPiece* same = index >= 0 ? whole.GetPiece(index) : nullptr) TWriter(whole, *same, stream).Run();
    return;
  }
  // A piece not laid out to its end is laid out first.
  if (piece->LastLaidOutMeasure + 1 < PieceMeasureCount(*piece)) LayoutScore(score, 0);
  TWriter(score, *piece, stream).Run();
}

void ExportMusicXml(TQSScore& score, TStream& stream) { ExportMusicXml(score, score.CurrentPiece(), stream); }

uint64_t MusicXmlExportSteps() { return exportSteps; }

}  // namespace qs
