/*
 * Tests for TQSPage: its defaults, paper sizes and orientation, unit conversion, length limits,
 * owner notifications, Assign, the saved record layout and reading back sizes no page can have.
 * Lengths are stored as extended values in tenths of a millimetre, and the Tenths helper reads
 * them back by dimension index. A spy owner counts the three notifications the page sends. The
 * fixture pins the screen to 96 pixels per inch so pixel results are fixed, and puts the old value
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "base/exceptions.h"
#include "score/page.h"
#include "score/test_support.h"

using namespace qs;
using qs::test::TBytes;

namespace {

// Owner that counts each notification. Recalculate also checks it is called with page 0 and -1.
// Counts compares all three totals at once, so a test can also state that no other notification
// came.
class TScoreSpy : public TQSPageOwner {
 public:
  int Recalcs = 0, Rulers = 0, Windows = 0;
  void Recalculate(int fromPage, int unused) override {
    EXPECT_EQ(fromPage, 0);
    EXPECT_EQ(unused, -1);
    ++Recalcs;
  }
  void RefreshWindowRulers() override { ++Rulers; }
  void RefreshWindows() override { ++Windows; }
  void Reset() { Recalcs = Rulers = Windows = 0; }
  bool Counts(int recalcs, int rulers, int windows) const {
    return Recalcs == recalcs && Rulers == rulers && Windows == windows;
  }
};

class PageTest : public ::testing::Test {
 protected:
  // Pixel conversions use the global screen resolution. With 96 ppi, 2970 tenths become 2970 /
  // (254 / 96) = 1122.52, which rounds to 1123 pixels.
  void SetUp() override {
    savedPpi_ = ScreenPixelsPerInch();
    SetScreenPixelsPerInch(96);
  }
  void TearDown() override { SetScreenPixelsPerInch(savedPpi_); }
  double Tenths(const TQSPage& p, int index) { return static_cast<double>(p.Tenths(index).Value()); }

  TScoreSpy spy;
  // The page gets the spy as its owner, so setters notify it. Members are built in declaration
  // order, so spy already exists here.
  TQSPage page{&spy};
  int savedPpi_ = 96;
};

}  // namespace

TEST_F(PageTest, Defaults) {
  // Defaults by dimension index, in tenths: width 1000 (100 mm), height 800, four margins of 100,
  // then 120 and 15.875.
  const double expected[] = {1000, 800, 100, 100, 100, 100, 120, 15.875};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Tenths(page, i), expected[i]) << i;
  // Indices outside 0..7 read as 0.
  EXPECT_EQ(page.GetDimension(8), 0);
  EXPECT_EQ(page.GetDimension(-1), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(page.Width()), 100.0);  // mm
  EXPECT_EQ(page.Color(), 0xFFFFFFu);
  EXPECT_EQ(page.Brush().Style(), TQSBrushStyle::bsSolid);
  EXPECT_TRUE(page.Picture().Empty());
  EXPECT_EQ(page.PaperSize(), TQSPaperSize::Custom);
  EXPECT_EQ(page.Orientation(), TQSOrientation::poPortrait);
  EXPECT_EQ(page.Metrix(), TQSMetrix::rmMM);
}

TEST_F(PageTest, PaperSizesFollowTheOrientation) {
  page.SetPaperSize(TQSPaperSize::A4);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 2100);
  EXPECT_EQ(Tenths(page, TQSPage::dHeight), 2970);
  EXPECT_DOUBLE_EQ(static_cast<double>(page.Height()), 297.0);
  // One paper size change gives one recalculation, one ruler refresh and one window refresh.
  EXPECT_TRUE(spy.Counts(1, 1, 1));

  page.SetOrientation(TQSOrientation::poLandscape);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 2970);
  // Landscape is already set, so Letter's long side (279.4 mm) becomes the width. The inch-based
  // sizes are compared with a tolerance.
  page.SetPaperSize(TQSPaperSize::Letter);  // landscape: swapped
  EXPECT_NEAR(Tenths(page, TQSPage::dWidth), 2794, 1e-9);
  EXPECT_NEAR(Tenths(page, TQSPage::dHeight), 2159, 1e-9);
  page.SetOrientation(TQSOrientation::poPortrait);
  EXPECT_NEAR(Tenths(page, TQSPage::dWidth), 2159, 1e-9);

  // Default and Custom keep the lengths.
  page.SetPaperSize(TQSPaperSize::Custom);
  EXPECT_NEAR(Tenths(page, TQSPage::dWidth), 2159, 1e-9);
  long double w, h;
  // PaperSizeMM gives no size for Default and gives millimetres for named sizes, e.g. 98.43 mm
  // wide for Env9.
  EXPECT_FALSE(PaperSizeMM(TQSPaperSize::Default, w, h));
  ASSERT_TRUE(PaperSizeMM(TQSPaperSize::Env9, w, h));
  EXPECT_DOUBLE_EQ(static_cast<double>(w), 98.43);
}

TEST_F(PageTest, OrientationTwiceRestoresTheSize) {
  page.SetPaperSize(TQSPaperSize::Env10);
  // SameBits compares raw bits, so swapping twice has to restore the exact extended values, not
  // just close ones.
  TQSPage::TFields before = page.Fields;
  page.SetOrientation(TQSOrientation::poLandscape);
  page.SetOrientation(TQSOrientation::poLandscape);  // unchanged: nothing happens
  page.SetOrientation(TQSOrientation::poPortrait);
  EXPECT_TRUE(page.Fields.Width.SameBits(before.Width));
  EXPECT_TRUE(page.Fields.Height.SameBits(before.Height));
}

TEST_F(PageTest, WidthAndHeightChangeOnlyForCustomPaper) {
  page.SetPaperSize(TQSPaperSize::A4);
  spy.Reset();
  // With a named paper size, width and height setters are ignored and notify nothing.
  page.SetWidth(300);
  page.SetHeight(300);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 2100);
  EXPECT_TRUE(spy.Counts(0, 0, 0));
  page.SetLeftMargin(15);  // margins are always stored
  EXPECT_EQ(Tenths(page, TQSPage::dLeftMargin), 150);
  // A margin change notifies a recalculation and a window refresh, but no ruler refresh.
  EXPECT_TRUE(spy.Counts(1, 0, 1));

  page.SetPaperSize(TQSPaperSize::Custom);
  page.SetWidth(300);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 3000);
  spy.Reset();
  page.SetWidth(300);  // the same value: no layout
  // Index 8 is out of range, so nothing is stored and nothing is notified.
  page.SetDimension(8, 5);
  EXPECT_TRUE(spy.Counts(0, 0, 0));
}

TEST_F(PageTest, LengthsInOtherUnits) {
  page.SetPaperSize(TQSPaperSize::A4);
  page.SetMetrix(TQSMetrix::rmInches);
  // Width() answers in the current unit: 2100 tenths = 210 mm = 2100 / 254 inches. In pixels that
  // is 793.70, which PixelWidth rounds to 794.
  EXPECT_NEAR(static_cast<double>(page.Width()), 2100.0 / 254, 1e-12);
  page.SetMetrix(TQSMetrix::rmPixels);
  EXPECT_NEAR(static_cast<double>(page.Width()), 793.7007874, 1e-6);
  EXPECT_EQ(page.PixelWidth(), 794);
  EXPECT_EQ(page.PixelHeight(), 1123);  // 2970 / (254 / 96) = 1122.5197
  // Setters take the current unit: 96 pixels = 1 inch = 254 tenths.
  page.SetTopMargin(96);                // one inch in pixels
  EXPECT_NEAR(Tenths(page, TQSPage::dTopMargin), 254, 1e-12);

  spy.Reset();
  // SwitchMetrix and RestoreMetrix change the unit for a while without notifying. Only SetMetrix
  // refreshes the rulers.
  page.SwitchMetrix(TQSMetrix::rmMM);
  EXPECT_EQ(page.Metrix(), TQSMetrix::rmMM);
  page.RestoreMetrix();
  EXPECT_EQ(page.Metrix(), TQSMetrix::rmPixels);
  EXPECT_TRUE(spy.Counts(0, 0, 0));
  page.SetMetrix(TQSMetrix::rmMM);
  EXPECT_TRUE(spy.Counts(0, 1, 0));
}

TEST_F(PageTest, HugeLengthIsLimitedToItsOwnField) {
  page.SetBottomMargin(20000);  // 200,000 tenths
  // Each length is limited to 100000 tenths (10 m).
  EXPECT_EQ(Tenths(page, TQSPage::dBottomMargin), 100000);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 1000);  // the paper width is left alone
  // The default page is Custom paper, so the width setter applies and is clamped the same way.
  page.SetWidth(1e30L);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 100000);
}

// Lengths read from a file are whatever the file holds: the pixel sizes
// stay within a sound range and a value that is no number gives 0.
TEST_F(PageTest, PixelSizesOfLengthsNoPageHas) {
  // Fields written directly skip the setters' checks. Pixel sizes are then limited to ±1000000, a
  // NaN gives 0, and 2100 tenths give 794 as usual.
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    long double Tenths;
    int Pixels;
  } cases[] = {{1e30L, 1000000}, {-1e30L, -1000000}, {nan, 0}, {2100, 794}};
  for (const auto& c : cases) {
    page.Fields.Width = c.Tenths;
    page.Fields.Height = c.Tenths;
    EXPECT_EQ(page.PixelWidth(), c.Pixels) << static_cast<double>(c.Tenths);
    EXPECT_EQ(page.PixelHeight(), c.Pixels) << static_cast<double>(c.Tenths);
  }
}

TEST_F(PageTest, ChangesNotifyTheScore) {
  page.SetColor(0xFFFFFF);  // unchanged
  EXPECT_TRUE(spy.Counts(0, 0, 0));
  page.SetColor(0x00F0F0);
  EXPECT_TRUE(spy.Counts(0, 0, 1));
  // Brush and picture changes reach the owner as window refreshes, so these sub-objects report
  // through the page.
  page.Brush().SetStyle(TQSBrushStyle::bsCross);
  EXPECT_TRUE(spy.Counts(0, 0, 2));
  page.Picture().LoadFromBytes(TQSGraphicType::Bitmap, {'B', 'M'});
  EXPECT_TRUE(spy.Counts(0, 0, 3));

  TQSPage alone;  // no score: the setters only store
  alone.SetOrientation(TQSOrientation::poLandscape);
  alone.SetPaperSize(TQSPaperSize::A5);
  alone.SetMetrix(TQSMetrix::rmInches);
  alone.SetColor(1);
  // Without an owner the setters still store: A5 in landscape puts its 210 mm long side in the
  // width.
  EXPECT_EQ(alone.Fields.Width.Value(), 2100);
}

TEST_F(PageTest, AssignCopiesEverything) {
  TQSPage src;
  src.SetColor(0x123456);
  src.Brush().SetColor(0x654321);
  src.Picture().LoadFromBytes(TQSGraphicType::Gif, {1, 2, 3});
  src.SetPaperSize(TQSPaperSize::B5);
  src.SetOrientation(TQSOrientation::poLandscape);
  src.SetMetrix(TQSMetrix::rmInches);
  src.SetInterval(1);
  // Assign copies paper, orientation, unit and lengths. Here B5 landscape gives a 2570-tenth
  // width, and an interval of 1 inch gives 254 tenths.
  page.Assign(src);
  EXPECT_EQ(page.Color(), 0x123456u);
  EXPECT_EQ(page.Brush().Color(), 0x654321u);
  EXPECT_EQ(page.Picture().Data(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(page.PaperSize(), TQSPaperSize::B5);
  EXPECT_EQ(page.Orientation(), TQSOrientation::poLandscape);
  EXPECT_EQ(page.Metrix(), TQSMetrix::rmInches);
  EXPECT_EQ(Tenths(page, TQSPage::dInterval), 254);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 2570);
  // Assign notifies one recalculation and one ruler refresh.
  EXPECT_EQ(spy.Recalcs, 1);
  EXPECT_EQ(spy.Rulers, 1);

  TQSBrush brush;
  // Assigning from another type throws an Exception that names both classes.
  try {
    page.Assign(brush);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TQSBrush to a TQSPage");
  }
}

TEST_F(PageTest, RecordLayout) {
  page.SetPaperSize(TQSPaperSize::A4);
  page.SetTopMargin(11);
  page.SetLeftMargin(22);
  page.SetOrientation(TQSOrientation::poLandscape);
  page.SetMetrix(TQSMetrix::rmPixels);
  page.SetColor(0x00C0FFEE);
  TMemoryStream s;
  page.SaveToStream(s);
  // 140 bytes: a 32-bit length of 136, two 16-bit values 1 and 132 (the block size), then the
  // 132-byte block.
  ASSERT_EQ(s.Size(), 140);
  const uint8_t* d = s.Memory();
  EXPECT_EQ(std::vector<uint8_t>(d, d + 8), TBytes().I32(136).U16(1).U16(132).Get());
  const uint8_t* block = d + 8;
  EXPECT_EQ(std::vector<uint8_t>(block, block + 4), TBytes().U32(0x00C0FFEE).Get());
  // Lengths start at block offset 4: 10-byte extended values, each followed by 6 padding bytes, so
  // the stride is 16.
  auto ext = [&](int at) {
    std::array<uint8_t, 10> b;
    std::memcpy(b.data(), block + at, 10);
    return static_cast<double>(Extended::FromBytes(b).Value());
  };
  // Offset 4 holds the width, which is 2970 because the page is landscape A4. Offset 20 holds the
  // height.
  EXPECT_EQ(ext(4), 2970);
  EXPECT_EQ(ext(20), 2100);
  EXPECT_EQ(ext(36), 110);  // top before left
  EXPECT_EQ(ext(52), 220);
  // The eighth length sits at 4 + 7 × 16 = 116.
  EXPECT_EQ(ext(116), 15.875);
  EXPECT_EQ(std::vector<uint8_t>(block + 14, block + 20), std::vector<uint8_t>(6, 0));
  // Three enumeration bytes follow the last length, at offsets 126 to 128.
  EXPECT_EQ(block[126], 1);
  EXPECT_EQ(block[127], static_cast<uint8_t>(TQSPaperSize::A4));
  EXPECT_EQ(block[128], 2);
}

TEST_F(PageTest, RecordRoundTripIsBitExact) {
  // Odd extended values (a NaN payload, a denormal, an unnormal), non-zero
  // padding, out-of-range enumeration bytes and a longer block all survive.
  TBytes block;
  block.U32(0x01020304);
  for (int i = 0; i < 7; ++i) {
    // Seven 16-byte length slots with non-zero padding, then a tenth-byte value and eight trailing
    // bytes: 4 + 112 + 10 + 8 = 134, the declared block size.
    block.Raw({uint8_t(0x11 * i), 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, uint8_t(i & 1 ? 0x88 : 0x08), 0xFF, 0x7F});
    block.Fill(6, uint8_t(0xA0 + i));
  }
  block.Raw({1, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // a denormal line spacing
  block.U8(7).U8(200).U8(9).U8(1).U8(2).U8(3).U8(0xEE).U8(0xEF);
  TBytes record;
  record.Record(TBytes().U16(1).U16(134).Raw(block.Get()));
  TMemoryStream in = record.Stream();
  page.LoadFromStream(in);
  EXPECT_TRUE(spy.Counts(0, 0, 0));  // loading notifies nothing
  // Out-of-range enumeration bytes read as mm, Custom and portrait through the accessors. The raw
  // bytes are kept, so saving gives back the identical record.
  EXPECT_EQ(page.Metrix(), TQSMetrix::rmMM);
  EXPECT_EQ(page.PaperSize(), TQSPaperSize::Custom);
  EXPECT_EQ(page.Orientation(), TQSOrientation::poPortrait);
  TMemoryStream out;
  page.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), record.Get());
}

TEST_F(PageTest, ShortOrDamagedRecords) {
  // A 4-byte block sets the colour only.
  TMemoryStream shortBlock = TBytes().Record(TBytes().U16(1).U16(4).U32(0xABCDEF)).Stream();
  page.LoadFromStream(shortBlock);
  EXPECT_EQ(page.Color(), 0xABCDEFu);
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 1000);

  // A block size larger than the record changes nothing (though the
  // stream holds enough bytes after it); the next record is read.
  TBytes next = TBytes().Record(TBytes().U16(1).U16(4).U32(0x111111));
  // The record says its block has 132 bytes but holds only 8, so nothing is taken. The 200 filler
  // bytes make sure it is the record length, not the end of the stream, that limits the read.
  TMemoryStream damaged =
      TBytes().Record(TBytes().U16(1).U16(132).U32(0x222222)).Raw(next.Get()).Fill(200, 0x33).Stream();
  page.LoadFromStream(damaged);
  EXPECT_EQ(page.Color(), 0xABCDEFu);
  // The first load still left the stream after the damaged record, so this load reads the next
  // one.
  page.LoadFromStream(damaged);
  EXPECT_EQ(page.Color(), 0x111111u);
}

// Width and height are set only to a side a page can have: none, or one
// shorter than the shortest sheet (5 cm), leaves no page to show, print or
// export, and is refused without a layout.
TEST_F(PageTest, WidthAndHeightAreNeverSetToASizeNoPageHas) {
  // Zero, a negative side, 49.9 mm (just under the 50 mm minimum) and NaN are all refused: the
  // fields stay and nothing is notified.
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  for (const long double mm : {0.0L, -210.0L, 49.9L, nan}) {
    spy.Reset();
    page.SetWidth(mm);
    page.SetHeight(mm);
    EXPECT_EQ(Tenths(page, TQSPage::dWidth), 1000) << static_cast<double>(mm);
    EXPECT_EQ(Tenths(page, TQSPage::dHeight), 800) << static_cast<double>(mm);
    EXPECT_TRUE(spy.Counts(0, 0, 0));
  }
  page.SetHeight(50);
  EXPECT_EQ(Tenths(page, TQSPage::dHeight), 500);
  page.SetMetrix(TQSMetrix::rmInches);
  // The check is made in millimetres after unit conversion: 1 inch is 25.4 mm and is refused,
  // while 8.5 inches (215.9 mm) is accepted.
  page.SetWidth(1);  // 25.4 mm
  EXPECT_EQ(Tenths(page, TQSPage::dWidth), 1000);
  page.SetWidth(8.5L);
  EXPECT_NEAR(Tenths(page, TQSPage::dWidth), 2159, 1e-9);
}

// A page read with a size no page can have takes the named paper size the
// file gives, else the size of the page the score had before, else a new
// page's; the rest of what was read stays.
TEST_F(PageTest, ASizeNoPageHasReadFromAFileIsMended) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const auto fields = [](long double w, long double h, TQSPaperSize paper, TQSOrientation o) {
    TQSPage::TFields f;
    f.Width = w;
    f.Height = h;
    f.PaperSize = static_cast<uint8_t>(paper);
    f.Orientation = static_cast<uint8_t>(o);
    return f;
  };
  const auto P = TQSOrientation::poPortrait, L = TQSOrientation::poLandscape;
  const auto Custom = TQSPaperSize::Custom, A4 = TQSPaperSize::A4, Letter = TQSPaperSize::Letter;
  const struct {
    const char* What;
    TQSPage::TFields Read, Before;
    bool Mended;
    double Width, Height;
    TQSPaperSize Paper;
    TQSOrientation Orientation;
  } cases[] = {
      {"a height of nothing", fields(2100, 0, Custom, P), fields(2100, 2970, Custom, P), true, 2100, 2970, Custom, P},
      {"a width of no number", fields(nan, 2970, Custom, P), fields(2794, 2159, Letter, L), true, 2794, 2159, Letter, L},
      {"a negative height", fields(2100, -2970, Custom, P), fields(1000, 800, Custom, P), true, 1000, 800, Custom, P},
      {"a named paper", fields(2970, 0, A4, L), fields(1000, 800, Custom, P), true, 2970, 2100, A4, L},
      {"4 cm, the page before damaged too", fields(400, 2970, Custom, P), fields(0, 0, Custom, P), true, 1000, 800,
       Custom, P},
      {"the shortest sheet", fields(500, 500, Custom, P), fields(2100, 2970, Custom, P), false, 500, 500, Custom, P},
      {"ten metres", fields(100000, 2970, Custom, L), fields(2100, 2970, Custom, P), false, 100000, 2970, Custom, L},
  };
  // Repair order, as the cases show: a named paper size gives its table size in the read
  // orientation. Otherwise the earlier page's size, paper and orientation are used whole if that
  // page is valid, else the 1000 × 800 defaults. In-range sizes are not changed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    page.Fields = c.Read;
    // A marked margin checks that mending leaves everything else that was read.
    page.Fields.TopMargin = 123;
    spy.Reset();
    // MendReadSize reports whether it changed anything, and it never notifies the owner.
    EXPECT_EQ(page.MendReadSize(c.Before), c.Mended);
    EXPECT_EQ(Tenths(page, TQSPage::dWidth), c.Width);
    EXPECT_EQ(Tenths(page, TQSPage::dHeight), c.Height);
    EXPECT_EQ(page.PaperSize(), c.Paper);
    EXPECT_EQ(page.Orientation(), c.Orientation);
    EXPECT_EQ(Tenths(page, TQSPage::dTopMargin), 123);
    EXPECT_TRUE(spy.Counts(0, 0, 0));
  }
}
