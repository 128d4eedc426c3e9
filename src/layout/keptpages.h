#pragma once
// The pages a layout pass after an edit may keep. An edit that changed
// only the items of some measures (TQSScore::EditedMeasures) leaves the
// pages after them as they were, once the pass reaches a page that ends
// where it ended before with everything the next page starts from the
// same: the pass stops there, and the records of the later pages, the
// layout links of their items and the play order are taken back as the
// pass before left them.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "score/calcrecords.h"

namespace qs {

class TQSScore;
class TQSItem;
class TQSNote;
struct TLayoutContext;

class TKeptPages {
 public:
  // Takes what the pages from fromPage on ended with before the pass;
  // inactive unless the score tells of the edit and the pass can stop
  // early (not in part view).
  TKeptPages(TQSScore& score, int fromPage, bool partView);

  bool Active() const { return active_; }
  // The pass begins laying out a page (in any of its rounds): its records
  // are no longer those of the pass before.
  void PageBegins(int page) { furthest_ = std::max(furthest_, page); }
  // The element an item's layout link led to before the pass took it off
  // the pages it lays out again.
  void NoteLink(TQSItem* item, TQSCalcItem* head);
  // At the end of the page the pass just finished: when the pages after it
  // stay as they were, makes them the layout again and answers true (the
  // pass ends there).
  bool KeepAfter(TLayoutContext& c);
  // The page after which the pages were kept, -1 none.
  int KeptAfter() const { return keptAfter_; }

  // What the next page starts from, as a page's end leaves it.
  struct TPartEnd {
    std::vector<TQSItem*> Accolades;
    TQSItem* KeySignature = nullptr;
    std::vector<TQSItem*> Clefs;
    bool operator==(const TPartEnd&) const = default;
  };
  // A tie or slur drawn on over the page turn, as the next page's first
  // system reads it: its part at the page's end and its curve.
  struct TCarriedSpan {
    TQSItem* Item = nullptr;
    int State = 0, SizePercent = 0, Param = 0, Param2 = 0;
    int Curve[4] = {0, 0, 0, 0};
    bool operator==(const TCarriedSpan&) const = default;
  };
  // A note of the last measure tied into the next page's first.
  struct TCarriedEvent {
    TQSItem* Item = nullptr;
    int Tick = 0, Duration = 0, Tremolo = 0;
    bool operator==(const TCarriedEvent&) const = default;
  };
  struct TPageEnd {
    int NextMeasure = 0, VisitCount = 0, RowsBefore = 0, SystemsBefore = 0, MeasuresDone = 0, UsedMeasures = 0;
    int Meter = 0, MeterStyle = 0, MeasureNumber = 0, RehearsalNumber = 0, EmptyPagesPending = 0, JumpState = 0;
    int VoltaLeft = 0, VoltaNumber = 0, CodaFlag = 0;
    double TotalMs = 0, MsPerTick = 0, ElapsedMs = 0;
    TQSItem* MeasureNumbering = nullptr;
    TQSItem* Rehearsal = nullptr;
    std::vector<TPartEnd> Parts;
    // Of the last measure's slot: the keys and clefs the next one takes on.
    std::vector<TQSItem*> KeyByPart, ClefByRow, SlotClefs;
    std::vector<TCarriedSpan> Spans;
    std::vector<TCarriedEvent> TiedOn;
    bool operator==(const TPageEnd&) const = default;
  };

 private:
  bool StaysAfter(const TLayoutContext& c) const;
  void Keep(TLayoutContext& c);

  TQSScore& score_;
  bool active_ = false;
  int fromPage_ = 0;
  int pages_ = 0;  // laid out before the pass
  int piece_ = -1;
  int keptAfter_ = -1;
  int furthest_ = -1;  // the last page the pass began
  int lastEdited_ = -1;
  // Per page from fromPage_ on: whether the pages after it may be kept,
  // and how it ended.
  std::vector<std::pair<bool, TPageEnd>> ends_;
  std::vector<std::pair<TQSItem*, TQSCalcItem*>> links_;
  std::vector<TQSCalcVisit> visits_;
  std::vector<TQSMeasureSlot*> slots_;
  // Per first measure of a page that may be kept: its notes' heads.
  std::map<int, std::vector<std::pair<TQSNote*, TQSCalcItem*>>> heads_;
  int visitCount_ = 0;
  int firstRow_ = 0, lastLaidOut_ = -1;
  int measureCounter_ = 0, usedMeasures_ = 0;
  double totalMs_ = 0;
};

}  // namespace qs
