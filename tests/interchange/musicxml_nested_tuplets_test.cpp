// Tuplets nested inside tuplets, as other notation programs write them:
// each level a numbered <tuplet> element with its own ratio, the notes'
// time modification the product of the two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stream.h"
#include "interchange/midi_export.h"
#include "interchange/midi_file.h"
#include "interchange/midi_import.h"
#include "layout/layout.h"
#include "musicxml_support.h"
#include "common/layout_boxes.h"
#include "score/calcrecords.h"
#include "score_notes.h"

namespace qs::test {
namespace {

struct TNestedCase {
  const char* File;
  int OuterKind, OuterUnit;
  int InnerKind, InnerUnit;
  int InnerStart;  // tick
  int OuterShownNormal;
  int MeasureTicks;
};

// The outer tuplet and the one nested in it; the slots of the inner one
// share out one slot of the outer.
const TNestedCase kCases[] = {
    {"triplet_in_triplet.xml", 3, 128, 3, 64, 0, 0, 512},
    {"triplet_in_quintuplet.xml", 5, 64, 3, 32, 0, 4, 512},
    {"sixteenths_in_eighth_triplet.xml", 3, 64, 3, 32, 85, 0, 256},
};

std::unique_ptr<TQSScore> ImportNested(const std::string& name) {
  return ImportText(ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/nested/" + name));
}

TQSMeasure& FirstMeasure(TQSScore& score) { return *LastPiece(score)->GetPart(0)->GetMeasure(0); }

// The notes and rests of a measure's first voice in time order.
std::vector<TQSItem*> Timed(const TQSMeasure& m) {
  std::vector<TQSItem*> out;
  for (TQSItem* item : m.Items)
    if (item->ItemType == kind::Note || item->ItemType == kind::Pause) out.push_back(item);
  return out;
}

int RealLengthOf(const TQSItem* item) {
  if (item->ItemType == kind::Note) return static_cast<const TQSNote*>(item)->Fields.RealLength;
  return static_cast<const TQSPause*>(item)->Fields.RealLength;
}

struct TTuplets {
  TQSMark* Outer = nullptr;
  TQSMark* Inner = nullptr;
};

TTuplets TupletsOf(const TQSMeasure& m) {
  TTuplets t;
  for (TQSMark* mark : ItemsOf<TQSMark>(m, kind::Tuplet)) (mark->IsInnerTuplet() ? t.Inner : t.Outer) = mark;
  return t;
}

// What a round trip must keep of a measure: each note's and rest's place
// and values, each tuplet's fields and slots.
std::string Summary(const TQSMeasure& m) {
  std::string s;
  for (const TQSItem* item : Timed(m)) {
    const int written = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item)->Fields.Length
                                                     : static_cast<const TQSPause*>(item)->Fields.Length;
    s += std::to_string(item->TimePosition()) + "+" + std::to_string(RealLengthOf(item)) + "/" + std::to_string(written);
    if (item->ItemType == kind::Note) s += "p" + std::to_string(static_cast<const TQSNote*>(item)->Fields.Pitch);
    s += " ";
  }
  for (const TQSMark* t : ItemsOf<TQSMark>(m, kind::Tuplet)) {
    s += "[" + std::to_string(t->TupletLevel) + ":" + std::to_string(t->Fields.Kind) + "x" +
         std::to_string(t->Fields.Value) + "@" + std::to_string(t->Fields.Time) + " show" +
         std::to_string(t->Fields.Further1) + "/" + std::to_string(t->Fields.Further7) + " style" +
         std::to_string(t->Fields.Style) + " slots";
    for (int16_t slot : t->TupletLengths) s += " " + std::to_string(slot);
    s += "]";
  }
  return s;
}

class NestedTuplets : public ::testing::TestWithParam<TNestedCase> {};

// Each level becomes its own tuplet, and the notes follow on without a
// gap to the end of the measure: the inner slots share out outer time.
TEST_P(NestedTuplets, BothLevelsAndTheirDurationsFillTheMeasure) {
  const TNestedCase& c = GetParam();
  auto score = ImportNested(c.File);
  TQSMeasure& m = FirstMeasure(*score);
  const TTuplets t = TupletsOf(m);
  ASSERT_NE(t.Outer, nullptr);
  ASSERT_NE(t.Inner, nullptr);
  EXPECT_EQ(ItemsOf<TQSMark>(m, kind::Tuplet).size(), 2u);
  EXPECT_EQ(t.Outer->Fields.Kind, c.OuterKind);
  EXPECT_EQ(t.Outer->Fields.Value, c.OuterUnit);
  EXPECT_EQ(t.Outer->TupletShownNormal(), c.OuterShownNormal);
  EXPECT_EQ(t.Inner->Fields.Kind, c.InnerKind);
  EXPECT_EQ(t.Inner->Fields.Value, c.InnerUnit);
  EXPECT_EQ(t.Inner->Fields.Time, c.InnerStart);
  // The inner tuplet spans exactly the outer slot it stands in.
  int slotStart = t.Outer->Fields.Time;
  int outerSlot = -1;
  for (int16_t slot : t.Outer->TupletLengths) {
    if (slotStart == c.InnerStart) outerSlot = slot;
    slotStart += slot;
  }
  EXPECT_EQ(t.Inner->TupletSpan(), outerSlot);
  EXPECT_EQ(m.FindTuplet(t.Inner->Fields.StaffVoice, c.InnerStart), t.Inner);
  EXPECT_EQ(m.FindOuterTuplet(t.Inner->Fields.StaffVoice, c.InnerStart), t.Outer);

  const std::vector<TQSItem*> items = Timed(m);
  int at = 0;
  for (const TQSItem* item : items) {
    EXPECT_EQ(item->TimePosition(), at) << Summary(m);
    at += RealLengthOf(item);
  }
  EXPECT_EQ(at, c.MeasureTicks) << Summary(m);
  // The inner notes' real lengths are the written value scaled by both
  // ratios, within the rounding of the slots.
  for (const TQSItem* item : items) {
    if (item->TimePosition() < c.InnerStart || item->TimePosition() >= c.InnerStart + t.Inner->TupletSpan()) continue;
    const int written = item->ItemType == kind::Note ? static_cast<const TQSNote*>(item)->Fields.Length
                                                     : static_cast<const TQSPause*>(item)->Fields.Length;
    const double exact = written * double(TupletNormalCount(t.Inner->Fields.Kind)) / t.Inner->Fields.Kind *
                         TupletNormalCount(t.Outer->Fields.Kind) / t.Outer->Fields.Kind;
    EXPECT_NEAR(RealLengthOf(item), exact, 1.0);
  }
}

// Both numbers are laid out, the inner one nearer the notes; their boxes
// stand apart.
TEST_P(NestedTuplets, TheOuterBracketStandsBeyondTheInnerOne) {
  auto score = ImportNested(GetParam().File);
  LayoutScore(*score, 0);
  const TQSCalcMeasure& slot = *static_cast<const TQSCalcMeasure*>(LastPiece(*score)->Slots.at(0));
  const TQSCalcItem* outer = nullptr;
  const TQSCalcItem* inner = nullptr;
  for (int i = 0; i < slot.ItemCount; ++i) {
    const TQSCalcItem* e = slot.Items.At(i);
    if (e->ElementType != element::Item || !e->Item || e->Item->ItemType != kind::Tuplet) continue;
    (static_cast<const TQSMark*>(e->Item)->IsInnerTuplet() ? inner : outer) = e;
  }
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(Overlap(outer->Box, inner->Box));
  EXPECT_GT(outer->Box.Right - outer->Box.Left, inner->Box.Right - inner->Box.Left);
  const bool below = static_cast<const TQSMark*>(outer->Item)->Fields.Style & TQSMark::kTupletBelow;
  if (below)
    EXPECT_GE(outer->Box.Top, inner->Box.Bottom);
  else
    EXPECT_LE(outer->Box.Bottom, inner->Box.Top);
}

// Written out and read back, the measure is the same: both levels of
// <tuplet>, the product in the time modification.
TEST_P(NestedTuplets, ARoundTripKeepsBothLevelsExactly) {
  auto score = ImportNested(GetParam().File);
  const std::string before = Summary(FirstMeasure(*score));
  const std::string xml = ExportText(*score, *LastPiece(*score));
  EXPECT_NE(xml.find("<tuplet type=\"start\" number=\"2\""), std::string::npos);
  EXPECT_NE(xml.find("<tuplet type=\"stop\" number=\"1\"/>"), std::string::npos);
  auto again = ImportText(xml);
  EXPECT_EQ(Summary(FirstMeasure(*again)), before);
}

// The native file keeps the nested level; a tuplet of its own is written
// as before, with four sections.
TEST_P(NestedTuplets, TheNativeFileKeepsTheNestedLevel) {
  auto score = ImportNested(GetParam().File);
  TQSMeasure& m = FirstMeasure(*score);
  const TTuplets t = TupletsOf(m);
  ASSERT_NE(t.Inner, nullptr);
  TMemoryStream s;
  t.Inner->SaveToStream(s);
  TQSMark copy(nullptr);
  copy.ItemType = kind::Tuplet;
  s.SetPosition(0);
  copy.LoadFromStream(s);
  EXPECT_TRUE(copy.IsInnerTuplet());
  EXPECT_EQ(copy.TupletLengths, t.Inner->TupletLengths);
  EXPECT_EQ(copy.TupletSpan(), t.Inner->TupletSpan());

  TMemoryStream plain;
  t.Outer->SaveToStream(plain);
  plain.SetPosition(4);
  EXPECT_EQ(plain.ReadU16(), 4);  // the sections the record declares
  s.SetPosition(4);
  EXPECT_EQ(s.ReadU16(), 5);
}

// In a MIDI file every note of a nested tuplet starts and ends exactly on
// its slot: the division holds the product of the two counts. A triplet
// of eighths in the first slot of a quarter-note triplet, then its two
// quarters and a half note.
TEST(NestedTupletsMidi, EveryNoteSitsExactlyOnItsSlot) {
  auto score = ImportNested("triplet_in_triplet.xml");
  LayoutScore(*score, 0);
  TMemoryStream out;
  ExportMidiFile(*score, out);
  out.SetPosition(0);
  const TMidiFile file = ReadMidiFile(out);
  ASSERT_EQ(file.Tracks.size(), 2u);
  std::vector<int64_t> on, off;
  for (const TMidiEvent& e : file.Tracks[1]) {
    if (e.Command() == 0x90 && e.Data2 > 0) on.push_back(e.Tick);
    else if (e.Command() == 0x80 || e.Command() == 0x90) off.push_back(e.Tick);
  }
  const int64_t q = file.Division;
  ASSERT_EQ(q % 9, 0);
  const int64_t inner = q * 2 / 9, outer = q * 2 / 3;
  EXPECT_EQ(on, (std::vector<int64_t>{0, inner, 2 * inner, outer, 2 * outer, 2 * q}));
  EXPECT_EQ(off, (std::vector<int64_t>{inner, 2 * inner, outer, 2 * outer, 2 * q, 4 * q}));
}

// Exported to MIDI, where each nested note sits on its exact tick, and
// imported again with tuplets: the same notes of the same values, both
// tuplets at their levels. Triplets in triplets, the nestings the import
// writes.
TEST(NestedTupletsMidi, ImportedBackAsWritten) {
  for (const char* file : {"triplet_in_triplet.xml", "sixteenths_in_eighth_triplet.xml"}) {
    SCOPED_TRACE(file);
    auto score = ImportNested(file);
    LayoutScore(*score, 0);
    TMemoryStream out;
    ExportMidiFile(*score, out);
    out.SetPosition(0);
    TQSScore again;
    again.LayoutPass = nullptr;
    again.RecordQuantize = kTicksWhole / 16;
    again.ImportTriplets = true;
    ImportMidiFile(again, out);
    const std::string back = RhythmOf(FirstMeasure(again));
    EXPECT_NE(back.find("[1:3x"), std::string::npos) << back;
    EXPECT_EQ(back, RhythmOf(FirstMeasure(*score)));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, NestedTuplets, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TNestedCase>& info) {
                           std::string name = info.param.File;
                           name = name.substr(0, name.find('.'));
                           std::string out;
                           bool up = true;
                           for (char ch : name) {
                             if (ch == '_') { up = true; continue; }
                             out += up ? static_cast<char>(ch - 'a' + 'A') : ch;
                             up = false;
                           }
                           return out;
                         });

}  // namespace
}  // namespace qs::test
