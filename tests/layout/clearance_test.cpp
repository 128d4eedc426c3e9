// Voltas keep clear of the measure numbers, chord symbols above a staff of
// both, and the first system of a page keeps clear of the page's
// titles, in a score of this program whose marks stand where the user put
// them.
#include <gtest/gtest.h>

#include <climits>

#include "content_fixture.h"

namespace qs::test {
namespace {

bool Touch(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TQSChord* ChordAt(TQSMeasure* m, int time, const char* text, int offsetY) {
  auto* chord = static_cast<TQSChord*>(CreateItemByKind(kind::Chord, m));
  chord->Fields.Time = static_cast<uint16_t>(time);
  chord->Fields.OffsetY = static_cast<int16_t>(offsetY);
  TQSChordFragment fragment;
  fragment.Text = text;
  chord->Patterns.push_back(fragment);
  return chord;
}

// A lead sheet of three measures of two half notes with a chord symbol on
// each measure's first beat, a measure number on every measure.
struct TLeadSheet : TContentScore {
  std::vector<TQSChord*> Chords;
  explicit TLeadSheet(int chordOffset, bool numbers = true) : TContentScore(3) {
    Mark(Column(0), kind::Meter, 0, MakeMeter(4, 4));
    if (numbers) Mark(Column(0), kind::MeasureNumbering, 0, 1);
    const char* names[] = {"G", "Cmaj7", "D7"};
    for (int m = 0; m < 3; ++m) {
      Note(Measure(m), 0, 256, 0x4B);
      Note(Measure(m), 256, 256, 0x4D);
      Chords.push_back(ChordAt(Measure(m), 0, names[m], chordOffset));
    }
  }
  const TQSCalcItem& ChordElement(int m) const { return One(SlotOf(m), Chords[static_cast<size_t>(m)]); }
};

// The chord symbols of the staff rise until none touches a measure number
// or a volta (its line and hook), all by the same amount; chord symbols
// that touch neither, and those below the staff, stay where the user put
// them.
TEST(LayoutClearance, ChordSymbolsRiseOverMeasureNumbersAndVoltas) {
  const struct {
    const char* Name;
    bool Numbers;
    int VoltaOffset;  // 0: no volta
    int ChordOffset;
    bool Rise;
  } cases[] = {
      {"number", true, 0, -128, true},
      {"volta", false, -160, -128, true},
      {"both", true, -160, -128, true},
      {"volta high above", false, -400, -128, false},
      {"symbols already above", true, 0, -300, false},
      {"symbols below the staff", true, -160, 300, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    TLeadSheet s(k.ChordOffset, k.Numbers);
    if (k.VoltaOffset) s.Mark(s.Column(1), kind::Volta, 0, 1, 1)->Fields.OffsetY = static_cast<int16_t>(k.VoltaOffset);
    s.Layout();
    // Where a chord symbol of one line stands unmoved.
    const int unmoved = kFirstRowTop + k.ChordOffset - 48;
    std::vector<TRect> labels;
    for (int m = 0; m < 3; ++m) {
      for (const TQSCalcItem* e : s.Elements(s.SlotOf(m), kind::MeasureNumbering)) labels.push_back(e->Box);
      for (const TQSCalcItem* e : s.Elements(s.SlotOf(m), kind::Volta))
        labels.push_back({e->Box.Left, e->Box.Top, e->Box.Right, e->Box.Top + 72});
    }
    ASSERT_EQ(labels.empty(), !k.Numbers && !k.VoltaOffset);
    const int top = s.ChordElement(0).Box.Top;
    for (int m = 0; m < 3; ++m) {
      const TRect& chord = s.ChordElement(m).Box;
      EXPECT_EQ(chord.Top, top) << "measure " << m;
      for (const TRect& label : labels) EXPECT_FALSE(Touch(chord, label)) << "measure " << m;
    }
    if (k.Rise) EXPECT_LT(top, unmoved);
    else EXPECT_EQ(top, unmoved);
  }
}

// The number of a system's first measure stands at the system's start,
// over its clef, not after the clef, key and time signature.
TEST(LayoutClearance, TheFirstMeasureNumberOfASystemStandsAtItsStart) {
  TLeadSheet s(300);
  s.Layout();
  const TQSCalcMeasure& first = s.SlotOf(0);
  ASSERT_GT(first.ClefWidth, 0);
  const auto numbers = s.Elements(first, kind::MeasureNumbering);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_LT(numbers[0]->Box.Left, first.Box.Left + first.ClefWidth);
}

// A first and a second ending over the last two measures rise over the
// measure numbers their line, hook and number would touch, both by the
// same amount, each keeping its height; endings clear of the numbers, or
// in a score without them, stay where the user put them.
TEST(LayoutClearance, VoltasRiseOverMeasureNumbers) {
  const struct {
    const char* Name;
    bool Numbers;
    int VoltaOffset;
    bool Rise;
  } cases[] = {
      {"three spaces above the staff", true, -144, true},
      {"two spaces above the staff", true, -96, true},
      {"no measure numbers", false, -144, false},
      {"high above the numbers", true, -300, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    TLeadSheet s(-128, k.Numbers);
    std::vector<TQSMark*> endings;
    for (int m : {1, 2}) {
      endings.push_back(s.Mark(s.Column(m), kind::Volta, 0, 1, m));
      endings.back()->Fields.OffsetY = static_cast<int16_t>(k.VoltaOffset);
    }
    s.Layout();
    std::vector<TRect> numbers;
    for (int m = 0; m < 3; ++m)
      for (const TQSCalcItem* e : s.Elements(s.SlotOf(m), kind::MeasureNumbering)) numbers.push_back(e->Box);
    ASSERT_EQ(numbers.size(), k.Numbers ? 3u : 0u);
    const int unmoved = kFirstRowTop + k.VoltaOffset;
    const int top = s.One(s.SlotOf(1), endings[0]).Box.Top;
    for (int m : {1, 2}) {
      const TRect& box = s.One(s.SlotOf(m), endings[static_cast<size_t>(m - 1)]).Box;
      EXPECT_EQ(box.Top, top) << "ending " << m;
      EXPECT_EQ(box.Bottom - box.Top, -k.VoltaOffset) << "ending " << m;
      const TRect ink{box.Left, box.Top, box.Right, box.Top + 72};
      for (const TRect& number : numbers) EXPECT_FALSE(Touch(ink, number)) << "ending " << m;
    }
    if (k.Rise) EXPECT_LT(top, unmoved);
    else EXPECT_EQ(top, unmoved);
    // The chord symbols still clear the endings where they now stand.
    for (int m = 0; m < 3; ++m)
      for (int v : {1, 2})
        EXPECT_FALSE(Touch(s.ChordElement(m).Box, s.One(s.SlotOf(v), endings[static_cast<size_t>(v - 1)]).Box))
            << "measure " << m << " ending " << v;
  }
}

// Titles placed as a new score places them, at the top margin, would run
// into the first system's chord symbols and staff: the system moves down
// until it clears them by half a staff space, the texts keep their place;
// a text well above the system or lower on the page moves nothing.
TEST(LayoutClearance, FirstSystemClearsTheTitles) {
  const struct {
    const char* Name;
    int X, Y;
    bool Moves;
  } cases[] = {
      {"title over the symbols", 1700, 384, true},
      {"composer over the staff", 3100, 544, true},
      {"text high above the system", 1700, 100, false},
      {"text under the system", 1700, 1400, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    TLeadSheet s(-128);
    auto* text = static_cast<TQSText*>(CreateItemByKind(kind::Text, &s.Score));
    text->FontName = "Arial";
    text->Fields.FontSize = 12;
    text->Fields.Page = 1;
    text->Fields.X = static_cast<int16_t>(k.X);
    text->Fields.Y = static_cast<int16_t>(k.Y);
    text->Lines = {"Morning Song"};
    s.Layout();
    const TQSCalcPage& page = s.Page(0);
    ASSERT_EQ(page.PageItemCount, 1);
    const TRect& title = page.PageItems.At(0)->Box;
    const TQSCalcStaff& row = *page.StaffRows.At(0);
    const TRect lines{row.Left, row.TopLine, row.Right, row.BottomLine};
    EXPECT_FALSE(Touch(title, lines));
    for (int m = 0; m < 3; ++m) EXPECT_FALSE(Touch(title, s.ChordElement(m).Box)) << "measure " << m;
    if (k.Moves) {
      EXPECT_GT(row.TopLine, kFirstRowTop);
      // No further than it takes: the highest of the staff lines and what
      // stands on the staff under the title is half a space below it.
      std::vector<TRect> ink{lines};
      for (int m = 0; m < 3; ++m)
        for (int i = 0; i < s.SlotOf(m).ItemCount; ++i) ink.push_back(s.SlotOf(m).Items.At(i)->Box);
      int top = INT_MAX;
      for (const TRect& r : ink)
        if (r.Left < title.Right && title.Left < r.Right) top = std::min(top, r.Top);
      EXPECT_EQ(top, title.Bottom + kSpace / 2);
    } else {
      EXPECT_EQ(row.TopLine, kFirstRowTop);
    }
  }
}

}  // namespace
}  // namespace qs::test
