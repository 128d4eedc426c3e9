// Laying out again after an edit: where the pass keeps the pages after the
// edited measures, they are those a pass over the whole score makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editing/chords.h"
#include "editing/deletion.h"
#include "editing/entry.h"
#include "editing/marks.h"
#include "editing/structure.h"
#include "editing_fixture.h"
#include "score/marks.h"
#include "score/notes.h"
#include "score/pageobjects.h"

namespace qs::test {
namespace {

constexpr int kMeasures = 240;

class RelayoutTest : public TEditFixture {
 public:
  // Two parts of varied measures: quarters, eighths, a half and quarters,
  // a whole; the first part's last notes tied on, a slur now and then
  // over the bar line, an octave line over
  // three measures, a measure repeated by its sign.
  // Imported: as a score read from another program's file, whose marks
  // keep clear of the music, with a dynamic now and then and a page break
  // of its own every 40 measures.
  void Build(bool imported = false) {
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({1, 1}, kMeasures);
    Score.MarksClearOfTheMusic = imported;
    Score.BeginUpdate();
    for (int m = 0; imported && m < kMeasures; ++m) {
      if (m % 3 == 1) TLayoutScore::Mark(Measure(m, m % 2), kind::Dynamics, 0, 0, m % 7);
      if (m % 40 == 39) Piece()->GetColumn(m)->Fields.PageBreak = 1;
    }
    for (int p = 0; p < 2; ++p)
      for (int m = 0; m < kMeasures; ++m) {
        TQSMeasure* measure = Measure(m, p);
        if (p == 1 && m % 23 == 11) {
          TLayoutScore::Mark(measure, kind::BarRepeat);
          continue;
        }
        static constexpr int kLengths[4][8] = {
            {128, 128, 128, 128}, {64, 64, 64, 64, 64, 64, 64, 64}, {256, 128, 128}, {512}};
        TQSNote* last = nullptr;
        int time = 0;
        for (int length : kLengths[(m + p) % 4]) {
          if (length == 0) break;
          last = Note(measure, time, length, static_cast<uint8_t>(0x40 + (m * 3 + time / 64) % 12));
          time += length;
        }
        if (m % 13 == 5) {
          CreateItemByKind(kind::Liga, last);
        } else if (p == 0) {
          // Tied into the next measure, over every system's and page's end.
          auto* tie = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, last));
          tie->Fields.Span = static_cast<uint16_t>(last->Fields.Length);
          tie->Fields.Flags = TQSLiga::kFromStart;
        }
        if (p == 0 && m % 17 == 3) TLayoutScore::Mark(measure, kind::Ottava, 0, 3 * 512);
      }
    Score.EndUpdate();
    Score.Recalculate(0);
  }

  TQSPiece* Piece() { return Score.GetPiece(0); }
  // The last measure of the first system of a page.
  int SystemEnd(int page) {
    const TQSCalcSystem& system = *Score.LayoutPages.At(page)->Systems.At(0);
    return system.FirstMeasure + system.MeasureCount - 1;
  }
  void CursorAt(int measure, int tick, int part) {
    Cursor(measure, tick, 0, 0, part);
    View.CursorPosition.Page = std::max(0, Piece()->MeasurePage(measure));
  }
  // Every note of a measure selected.
  void SelectNotes(int measure, int part) {
    for (TQSItem* item : Measure(measure, part)->Items)
      if (item->ItemType == kind::Note) View.Selected.push_back(ElementOfItem(item));
  }

  // Everything the pages show and the program reads from them, one line
  // per record: pages, rows, systems, slots with their events, elements
  // with the element each leads on to, every item's layout link, the play
  // order and the score's totals.
  std::vector<std::string> Pages() {
    std::map<const TQSCalcItem*, std::string> where;
    for (int i = 0; i < Score.LaidOutPages; ++i) {
      const TQSCalcPage& page = *Score.LayoutPages.At(i);
      for (int k = 0; k < page.PageItemCount; ++k)
        where[page.PageItems.At(k)] = "p" + std::to_string(i) + "." + std::to_string(k);
      for (int s = 0; s < page.SystemCount; ++s) {
        const TQSCalcSystem& system = *page.Systems.At(s);
        for (int m = 0; m < system.MeasureCount; ++m) {
          const TQSCalcMeasure& slot = *system.Measures.At(m);
          for (int k = 0; k < slot.ItemCount; ++k)
            where[slot.Items.At(k)] = "p" + std::to_string(i) + "m" + std::to_string(slot.MeasureIndex) + "." +
                                      std::to_string(k);
        }
      }
    }
    auto at = [&](const TQSCalcItem* e) {
      if (!e) return std::string("-");
      auto it = where.find(e);
      return it == where.end() ? std::string("?") : it->second;
    };
    auto box = [](const TRect& r) {
      return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
             std::to_string(r.Bottom);
    };
    auto element = [&](const TQSCalcItem& e) {
      std::ostringstream o;
      o << "  e " << at(&e) << " " << e.Item << " t" << int(e.ElementType) << " " << box(e.Box) << " " << box(e.Box2)
        << " s" << int(e.State) << " " << e.Param << " " << e.Param2 << " '" << e.Text << "' next " << at(e.Next)
        << " links " << e.Links.size();
      return o.str();
    };
    std::vector<std::string> out;
    for (int i = 0; i < Score.LaidOutPages; ++i) {
      const TQSCalcPage& p = *Score.LayoutPages.At(i);
      std::ostringstream o;
      o << "page " << i << " " << p.FirstMeasure << "-" << p.NextMeasure << " systems " << p.SystemCount << " rows "
        << p.StaffRowCount << " visits " << p.VisitCount << " before " << p.RowsBefore << "/" << p.SystemsBefore
        << " done " << p.MeasuresDone << " ms " << p.ElapsedMs << "/" << p.TotalMs;
      out.push_back(o.str());
      for (int k = 0; k < p.PageItemCount; ++k) out.push_back(element(*p.PageItems.At(k)));
      for (int r = 0; r < p.StaffRowCount; ++r) {
        const TQSCalcStaff& row = *p.StaffRows.At(r);
        out.push_back(" row " + box({row.Left, row.Top, row.Right, row.Bottom}) + " " + std::to_string(row.UpperBound) +
                      " " + std::to_string(row.LowerBound) + " lyrics " + std::to_string(row.Lyrics.size()));
      }
      for (int s = 0; s < p.SystemCount; ++s) {
        const TQSCalcSystem& system = *p.Systems.At(s);
        out.push_back(" system " + box({system.Left, system.Top, system.Right, system.Bottom}) + " from " +
                      std::to_string(system.FirstMeasure) + " x" + std::to_string(system.MeasureCount));
        for (int m = 0; m < system.MeasureCount; ++m) {
          const TQSCalcMeasure& slot = *system.Measures.At(m);
          std::ostringstream so;
          so << " slot " << slot.MeasureIndex << " " << box(slot.Box) << " w" << slot.Width << " ms " << slot.StartMs
             << "-" << slot.EndMs << " events";
          for (int k = 0; k < slot.EventCount; ++k) {
            const TQSCalcEvent& ev = *slot.Events[static_cast<size_t>(k)];
            so << " " << ev.Item << "@" << ev.Tick << "+" << ev.Duration;
          }
          out.push_back(so.str());
          for (int k = 0; k < slot.ItemCount; ++k) out.push_back(element(*slot.Items.At(k)));
        }
      }
    }
    std::function<void(const TQSItemList&)> links = [&](const TQSItemList& items) {
      for (const TQSItem* item : items) {
        out.push_back("link " + at(item->LayoutLink));
        if (auto* holder = dynamic_cast<const TQSItemHolder*>(item)) links(holder->Items);
      }
    };
    for (TQSPart* part : Piece()->PartList())
      for (TQSMeasure* m : part->MeasureList()) links(m->Items);
    for (TQSColumn* column : Piece()->ColumnList()) links(column->Items);
    std::ostringstream o;
    o << "visits " << Piece()->VisitCount;
    for (int i = 0; i < Piece()->VisitCount; ++i) {
      const TQSCalcVisit& v = *Piece()->Visits[static_cast<size_t>(i)];
      o << " " << v.Measure << "@" << v.StartMs;
    }
    o << " last " << Piece()->LastLaidOutMeasure << " counted " << Score.MeasureCounter << "/" << Score.UsedMeasures
      << " ms " << Score.TotalMs;
    out.push_back(o.str());
    return out;
  }

  // The pages the last pass left (after an edit, or a whole pass) against
  // those of a pass over the whole score; the first difference is reported.
  void ExpectAsFromTheStart() {
    const std::vector<std::string> edited = Pages();
    Score.Recalculate(0);
    const std::vector<std::string> full = Pages();
    for (size_t i = 0; i < std::min(full.size(), edited.size()); ++i) ASSERT_EQ(edited[i], full[i]) << "line " << i;
    ASSERT_EQ(edited.size(), full.size());
  }
};

TEST_F(RelayoutTest, AWholePassRepeatsTheOneBefore) {
  Build();
  ExpectAsFromTheStart();
}

TEST_F(RelayoutTest, PagesKeptAfterAnEditAreThoseOfAWholePass) {
  // What follows the edit: nothing, its undo, or its undo and redo (each
  // a case of its own).
  enum TThen { kDone = 1, kTakenBack = 2, kDoneAgain = 4 };
  struct TCase {
    const char* Name;
    int Measure;
    int Part;
    std::function<void(RelayoutTest&)> Edit;
    bool Kept;  // the edit's pass keeps pages
    int Then = kDone;
  } cases[] = {
      {"a quarter for a quarter at the start", 0, 0, [](RelayoutTest& t) { InsertNote(t.Score, 5, 2, 128); }, true,
       kDone | kTakenBack},
      {"a quarter for a quarter in the middle", kMeasures / 2, 0,
       [](RelayoutTest& t) { InsertNote(t.Score, 4, 3, 128); }, true, kDone | kDoneAgain},
      {"a quarter for eighths, pulling the systems back", 1, 1,
       [](RelayoutTest& t) { InsertNote(t.Score, 5, 2, 128); }, false, kDone | kTakenBack},
      {"a note in the last measure", kMeasures - 1, 1, [](RelayoutTest& t) { InsertNote(t.Score, 5, 0, 128); },
       false},
      {"a measure added at the start", 2, 0, [](RelayoutTest& t) { InsertMeasures(t.Score, 1, false); }, false},
      {"a measure added in the middle", kMeasures / 2, 0, [](RelayoutTest& t) { InsertMeasures(t.Score, 1, false); },
       false},
      // Imported, the page of measures 144-155 is then set closer for the
      // one system before the next page break, and ends where it did.
      {"a measure added in the middle, then a quarter for a quarter on a later page", kMeasures / 2, 0,
       [](RelayoutTest& t) {
         InsertMeasures(t.Score, 1, false);
         t.CursorAt(153, 0, 0);
         InsertNote(t.Score, 5, 2, 128);
       },
       false},
      {"eighths deleted at the start", 1, 0,
       [](RelayoutTest& t) {
         t.SelectNotes(1, 0);
         t.SelectNotes(0, 1);
         DeleteSelection(t.Score);
       },
       false},
      {"eighths deleted in the middle", 117, 0,
       [](RelayoutTest& t) {
         t.SelectNotes(117, 0);
         DeleteSelection(t.Score);
       },
       false, kDone | kTakenBack},
      {"a quarter for a quarter in the last system of page 7", 116, 0,
       [](RelayoutTest& t) { InsertNote(t.Score, 6, 4, 128); }, true},
      {"eighths deleted in the last measure of page 7", 120, 1,
       [](RelayoutTest& t) {
         const int last = t.Score.LayoutPages.At(7)->NextMeasure - 1;
         if (!t.Score.MarksClearOfTheMusic) EXPECT_EQ(last, 120);
         t.CursorAt(last, 0, 1);
         t.SelectNotes(last, 1);
         DeleteSelection(t.Score);
       },
       false},
      {"eighths deleted at the end", kMeasures - 3, 0,
       [](RelayoutTest& t) {
         t.SelectNotes(kMeasures - 3, 0);
         DeleteSelection(t.Score);
       },
       false},
      {"a note tied over the end of a system", 0, 1,
       [](RelayoutTest& t) {
         t.CursorAt(t.SystemEnd(3), 384, 1);
         InsertNote(t.Score, 5, 2, 128, {modifier::TieDown});
       },
       true, kDone | kTakenBack},
      {"a key at the start", 0, 0, [](RelayoutTest& t) { InsertMark(t.Score, kind::Key, 3, 0, 0, 0, 2); }, false},
      // Imported, the page of measures 144-155 is then set closer for the
      // one system before the next page break, and still cannot take it.
      {"a key at the start, then a quarter for a quarter on a later page", 0, 0,
       [](RelayoutTest& t) {
         InsertMark(t.Score, kind::Key, 3, 0, 0, 0, 2);
         t.CursorAt(148, 0, 0);
         InsertNote(t.Score, 5, 2, 128);
       },
       false},
      {"a key in the middle", kMeasures / 2, 1, [](RelayoutTest& t) { InsertMark(t.Score, kind::Key, 252, 0, 0, 0, 2); },
       false, kTakenBack},
      {"a clef in the middle", kMeasures / 2, 1, [](RelayoutTest& t) { InsertMark(t.Score, kind::Clef, 3, 0, 0, 0, 2); },
       false, kDone | kTakenBack},
      // The first measure of a page was tried at the end of the page before
      // and moved on: the clef it brings is not in force at that page's end,
      // and taking it back lays out again from its own page.
      {"a clef opening a page, laid out as a whole", 0, 1,
       [](RelayoutTest& t) {
         t.CursorAt(t.Score.LayoutPages.At(3)->FirstMeasure, 0, 1);
         InsertMark(t.Score, kind::Clef, 3, 0, 0, 0, 2);
         t.Score.Recalculate(0);
       },
       false, kTakenBack | kDoneAgain},
      {"a meter in the middle", kMeasures / 2, 0,
       [](RelayoutTest& t) { InsertColumnMark(t.Score, kind::Meter, 0, MakeMeter(3, 4), 0, 0); }, false,
       kDone | kTakenBack},
      {"a tempo in the middle", kMeasures / 2, 0,
       [](RelayoutTest& t) { InsertColumnMark(t.Score, kind::Tempo, 1, 96, 0, -200); }, false, kTakenBack},
      {"a page break in the middle", kMeasures / 2, 0, [](RelayoutTest& t) { SetPageBreak(t.Score, 1); }, false,
       kDone | kTakenBack},
      {"a measure deleted in the middle", kMeasures / 2, 0, [](RelayoutTest& t) { DeleteMeasures(t.Score, 1, false); },
       false, kDoneAgain},
      // The musician turned the view to a later page after placing the
      // cursor: the pages before the cursor's measure are laid out again.
      {"the first measure deleted with a later page turned to", 0, 0,
       [](RelayoutTest& t) {
         t.View.CursorPosition.Page = 3;
         DeleteMeasures(t.Score, 1, false);
       },
       false, kDone | kTakenBack},
  };
  for (bool imported : {false, true})
    for (const TCase& c : cases)
      for (const TThen then : {kDone, kTakenBack, kDoneAgain}) {
        if (!(c.Then & then)) continue;
        SCOPED_TRACE(std::string(c.Name) + (then == kTakenBack ? ", taken back" : "") +
                     (then == kDoneAgain ? ", taken back and done again" : "") + (imported ? ", imported" : ""));
        Build(imported);
        View.Selected.clear();
        ASSERT_GT(Score.LaidOutPages, 8);
        CursorAt(c.Measure, 0, c.Part);
        c.Edit(*this);
        if (then != kDone) Score.Undo(1);
        if (then == kDoneAgain) Score.Redo(1);
        if (c.Kept) {
          EXPECT_LT(Score.RelaidToPage, Score.LaidOutPages - 1);
        }
        ExpectAsFromTheStart();
      }
}

// Where the marks keep clear of the music, a page whose music goes on to
// the next one is set closer when that next page holds the music's last
// system alone. An edit on the next page that leaves it so, or an undo that
// gives it its systems back, lays the page before out again as a whole
// pass does, though nothing before the edit's page changed.
TEST_F(RelayoutTest, ThePageBeforeAnEditIsSetCloserOrNotAsAWholePassSetsIt) {
  // Measures of quarters, as many as leave two systems of music on the
  // second page.
  const auto build = [this](int measures) {
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({1}, measures);
    Score.MarksClearOfTheMusic = true;
    Score.BeginUpdate();
    for (int m = 0; m < measures; ++m)
      for (int t = 0; t < 512; t += 128) Note(Measure(m), t, 128, static_cast<uint8_t>(0x40 + (m + t / 128) % 12));
    Score.EndUpdate();
    Score.Recalculate(0);
  };
  const auto musicSystems = [this](int page, int measures) {
    const TQSCalcPage& p = *Score.LayoutPages.At(page);
    int systems = 0;
    for (int s = 0; s < p.SystemCount; ++s) systems += p.Systems.At(s)->FirstMeasure < measures ? 1 : 0;
    return systems;
  };
  int measures = 8;
  for (; measures < 200; ++measures) {
    build(measures);
    if (Score.LaidOutPages >= 2 && !Score.LayoutPages.At(0)->PieceEnded && musicSystems(1, measures) == 2) break;
  }
  ASSERT_LT(measures, 200);
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "taken back" : "done");
    build(measures);
    // The music of the second page's second system goes.
    const int from = Score.LayoutPages.At(1)->Systems.At(1)->FirstMeasure;
    CursorAt(from, 0, 0);
    ASSERT_EQ(View.CursorPosition.Page, 1);
    DeleteMeasures(Score, measures - from, false);
    if (undo) {
      Score.Recalculate(0);
      Score.Undo(1);
    }
    ExpectAsFromTheStart();
  }
}

// A measure of thirty-seconds among measures of quarters opens a page: it
// did not fit at the end of the page before. Its notes deleted, it is
// narrow enough for that place, where a pass over the whole score puts
// it; the pass after the edit begins on the page before, which then shows
// something else and is repainted. An edit that leaves the page before as
// it was does not repaint it.
TEST_F(RelayoutTest, AMeasureAnEditNarrowsGoesBackToThePageBefore) {
  constexpr int kCount = 40;
  const auto build = [this](int wide) {
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({1}, kCount);
    Score.BeginUpdate();
    for (int m = 0; m < kCount; ++m) {
      const int length = m == wide ? 16 : 128;
      for (int t = 0; t < 512; t += length) Note(Measure(m), t, length, static_cast<uint8_t>(0x40 + (m + t / 16) % 12));
    }
    Score.EndUpdate();
    Score.Recalculate(0);
  };
  const auto narrow = [this](int wide) {
    View.Selected.clear();
    CursorAt(wide, 0, 0);
    SelectNotes(wide, 0);
    DeleteSelection(Score);
  };
  // The first such measure that opens a page and goes back once narrowed.
  int wide = 1, page = 0;
  for (; wide < kCount; ++wide) {
    build(wide);
    page = Piece()->MeasurePage(wide);
    if (page < 1 || Score.LayoutPages.At(page)->FirstMeasure != wide) continue;
    narrow(wide);
    Score.Recalculate(0);
    if (Piece()->MeasurePage(wide) == page - 1) break;
  }
  ASSERT_LT(wide, kCount);
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "taken back" : "done");
    build(wide);
    narrow(wide);
    EXPECT_EQ(Piece()->MeasurePage(wide), page - 1);
    if (undo) {
      Score.Undo(1);
      EXPECT_EQ(Piece()->MeasurePage(wide), page);
    }
    EXPECT_EQ(Score.RelaidFromPage, page - 1);
    ExpectAsFromTheStart();
  }
  // A quarter for a quarter on the measure's page.
  build(wide);
  CursorAt(wide + 1, 0, 0);
  InsertNote(Score, 5, 2, 128);
  EXPECT_EQ(Score.RelaidFromPage, page);
  ExpectAsFromTheStart();
}

// Two pieces, the first of two parts, the second of one, on pages that
// hold one staff row more than the systems of the first take; each piece
// goes on below the one before where it ends. The first piece's last
// measure, of thirty-seconds, opens a page. Its notes deleted, it goes
// back to the end of the page before, where the first piece now ends, and
// the second begins below it, as a pass over the whole score lays it out.
TEST_F(RelayoutTest, APieceAnEditMakesRoomForBeginsOnThePageBefore) {
  TQSPage::TFields& sheet = Score.Page.Fields;
  sheet.Height = sheet.Height + sheet.Interval + 4 * sheet.LineSpace;
  Score.AutoPages = true;
  const auto build = [this](int measures) {
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({1, 1}, measures);
    TQSPiece* second = AddPiece({1}, 4);
    Score.BeginUpdate();
    for (int p = 0; p < 2; ++p)
      for (int m = 0; m < measures; ++m) {
        const int length = m == measures - 1 ? 16 : 128;
        for (int t = 0; t < 512; t += length) Note(Measure(m, p), t, length);
      }
    for (int m = 0; m < 4; ++m)
      for (int t = 0; t < 512; t += 128) Note(second->GetPart(0)->GetMeasure(m), t, 128);
    Score.EndUpdate();
    Score.Recalculate(0);
  };
  const auto second = [this] { return Score.GetPiece(1); };
  const auto narrowLast = [this](int measures) {
    View.Selected.clear();
    CursorAt(measures - 1, 0, 0);
    SelectNotes(measures - 1, 0);
    SelectNotes(measures - 1, 1);
    DeleteSelection(Score);
  };
  // The first count of measures whose last opens a page, with the second
  // piece beginning on the page before once it is narrowed.
  int measures = 2, page = 0;
  for (; measures < 80; ++measures) {
    build(measures);
    page = Piece()->MeasurePage(measures - 1);
    if (page < 1 || Score.LayoutPages.At(page)->FirstMeasure != measures - 1 || second()->MeasurePage(0) != page)
      continue;
    narrowLast(measures);
    Score.Recalculate(0);
    if (second()->MeasurePage(0) == page - 1) break;
  }
  ASSERT_LT(measures, 80);
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "taken back" : "done");
    build(measures);
    narrowLast(measures);
    EXPECT_EQ(second()->MeasurePage(0), page - 1);
    if (undo) {
      Score.Undo(1);
      EXPECT_EQ(second()->MeasurePage(0), page);
    }
    EXPECT_EQ(Score.RelaidFromPage, page - 1);
    ExpectAsFromTheStart();
  }
}

// A page number on every page, as a new score has, is measured by the pass
// that lays it out. An edit whose pass keeps the later pages, and its undo,
// leave it as it was: the score changes only where it was edited.
TEST_F(RelayoutTest, APageNumberOnEveryPageStaysAsItWasThroughAnEditAndItsUndo) {
  auto* number = static_cast<TQSPageMark*>(CreateItemByKind(kind::PageMark, &Score));
  number->Fields.Format = 4;  // roman numerals: their widths differ from page to page
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "taken back" : "done");
    Build();
    const auto size = std::make_pair(number->Fields.Width, number->Fields.Height);
    ASSERT_GT(size.first, 0);
    CursorAt(0, 0, 0);
    InsertNote(Score, 5, 2, 128);
    if (undo) Score.Undo(1);
    EXPECT_LT(Score.RelaidToPage, Score.LaidOutPages - 1);
    EXPECT_EQ(std::make_pair(number->Fields.Width, number->Fields.Height), size);
  }
}

// A piece after the edited one stands on the pages the edit's pass keeps:
// its layout and play order stay as a whole pass gives them.
TEST_F(RelayoutTest, APieceAfterTheKeptPagesKeepsItsPlayOrder) {
  Build();
  TQSPiece* second = AddPiece({1}, 8);
  Note(second->GetPart(0)->GetMeasure(0), 0, 512, 0x45);
  Score.Recalculate(0);
  auto order = [&] {
    std::ostringstream o;
    o << second->VisitCount << " slots " << second->Slots.size() << " last " << second->LastLaidOutMeasure;
    for (int i = 0; i < second->VisitCount; ++i) o << " " << second->Visits[static_cast<size_t>(i)]->StartMs;
    return o.str();
  };
  const std::string before = order();
  ASSERT_GT(second->VisitCount, 0);
  CursorAt(0, 0, 0);
  InsertNote(Score, 5, 2, 128);
  ASSERT_LT(Score.RelaidToPage, Score.LaidOutPages - 1);
  EXPECT_EQ(order(), before);
  ExpectAsFromTheStart();
  EXPECT_EQ(order(), before);
}

// A slur drawn over a page turn goes with its note, and comes back with the
// note's undo: the pass weighing whether to keep the pages after the edit
// reads the ends of the old pages, which still name the slur that went; it
// takes them as not to keep instead of reading the slur (the sanitizer
// build reported the read).
TEST_F(RelayoutTest, ASlurThatWentOverAPageTurnIsNotReadFromTheOldPages) {
  Build();
  const TQSCalcPage& page = *Score.LayoutPages.At(4);
  const int m = page.NextMeasure - 6;
  TQSNote* note = nullptr;
  for (TQSItem* item : Measure(m, 1)->Items)
    if (item->ItemType == kind::Note) note = static_cast<TQSNote*>(item);
  ASSERT_NE(note, nullptr);
  auto* slur = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, note));
  slur->Fields.Span = 8 * 512;
  Score.Recalculate(0);
  ASSERT_TRUE(std::any_of(page.OpenSpans.begin(), page.OpenSpans.end(),
                          [slur](const TQSCalcItem* e) { return e->Item == slur; }));
  // What went is noted until a pass has laid the pages out again.
  const TQSItem* gone = slur;
  Score.BeginUpdate();
  delete slur;
  EXPECT_TRUE(Score.WentSinceLayout(gone));
  Score.EndUpdate();
  Score.Recalculate(0);
  EXPECT_FALSE(Score.WentSinceLayout(gone));
  slur = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, note));
  slur->Fields.Span = 8 * 512;
  Score.Recalculate(0);
  // The note goes with its slur, then comes back.
  CursorAt(m, 0, 1);
  SelectNotes(m, 1);
  DeleteSelection(Score);
  ExpectAsFromTheStart();
  Score.Undo(1);
  ExpectAsFromTheStart();
}

}  // namespace
}  // namespace qs::test
