// The character button through real mouse input: push and group
// behaviour, the drop-down part, the hover effect and the glyph strip.
#include <gtest/gtest.h>

#include "platform/actions.h"
#include "platform/bitmap.h"
#include "platform/forms.h"
#include "platform/testdriver.h"
#include "uikit/charbutton.h"
#include "uikit_fixture.h"

namespace qs {
namespace {

namespace td = testdriver;

// Each test gets a fresh 300 by 120 form at screen point 100,100. Buttons made by Add are owned by
// the form, so deleting it in TearDown frees them too.
class CharButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 300, 120);
  }
  void TearDown() override {
    delete form;
    // The form's deletion can leave messages in the queue; handling them here keeps them from
    // reaching the next test.
    td::ProcessMessages();
  }
  // Makes a 40 by 30 button at the given left edge, 10 pixels from the top. Group 0 keeps it out
  // of any group; the last check of the first test shows that such a button cannot be set down.
  // Every OnClick appends the button to clicks, so a test can check both the order and the count
  // of clicks.
  TECCharButton* Add(int left, int group = 0) {
    auto* b = new TECCharButton(form);
    b->SetBounds(left, 10, 40, 30);
    b->SetParent(form);
    b->SetGroupIndex(group);
    b->OnClick = [this, b](TObject*) { clicks.push_back(b); };
    return b;
  }
  TForm* form = nullptr;
  std::vector<TECCharButton*> clicks;
};

TEST_F(CharButtonTest, AGroupKeepsOneButtonDown) {
  TECCharButton* a = Add(10, 1);
  TECCharButton* b = Add(60, 1);
  TECCharButton* c = Add(110, 1);
  td::ShowAndWait(*form);
  td::Click(*a, 5, 5);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), bsExclusive);
  td::Click(*a, 5, 5);  // without AllowAllUp the down button stays down
  EXPECT_TRUE(a->Down());
  td::Click(*c, 5, 5);
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), bsUp);
  EXPECT_TRUE(c->Down());
  EXPECT_FALSE(b->Down());
  // The second click on a, which left it down, still fires OnClick; that gives three entries for
  // three clicks.
  EXPECT_EQ(clicks, (std::vector<TECCharButton*>{a, a, c}));

  b->SetAllowAllUp(true);  // the group takes it over
  EXPECT_TRUE(c->AllowAllUp());
  // Now that AllowAllUp is set, clicking the down button releases it, and the group is left with
  // no button down.
  td::Click(*c, 5, 5);
  EXPECT_FALSE(c->Down());

  // A button with group 0 ignores SetDown(true).
  TECCharButton* loose = Add(160);
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down());
}

TEST_F(CharButtonTest, ReleasingOutsideIsNoClick) {
  TECCharButton* plain = Add(10);
  TECCharButton* grouped = Add(60, 2);
  td::ShowAndWait(*form);
  td::MouseDown(*plain, 5, 5);
  EXPECT_EQ(plain->State(), bsDown);
  // Point 100,5 lies outside the 40 pixel wide button, so the pressed look goes while the mouse is
  // still held.
  td::MouseMove(*plain, 100, 5);
  EXPECT_EQ(plain->State(), bsUp);
  td::MouseUp(*plain, 100, 5);
  EXPECT_TRUE(clicks.empty());

  // A grouped button that is already down, pressed and then released below its 30 pixel height,
  // fires no click and keeps its exclusive down state.
  grouped->SetDown(true);
  td::MouseDown(*grouped, 5, 5);
  td::MouseUp(*grouped, 5, 200);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(grouped->Down());
  EXPECT_EQ(grouped->State(), bsExclusive);
}

TEST_F(CharButtonTest, TheDropPartClicksOnlyItself) {
  TECCharButton* b = Add(10);
  int dropClicks = 0;
  b->OnButtonClick = [&](TObject*) { ++dropClicks; };
  // 12 is accepted. 40 is not below the button's width of 40, and -1 is negative, so both are
  // refused and the width stays 12.
  b->SetDropWidth(12);
  b->SetDropWidth(40);  // not below the width: ignored
  b->SetDropWidth(-1);
  EXPECT_EQ(b->DropWidth(), 12);
  td::ShowAndWait(*form);
  // With a drop part 12 pixels wide, x = 35 falls in the strip from 28 to 40. Only OnButtonClick
  // fires there; x = 5 lies in the main part and fires only OnClick.
  td::Click(*b, 35, 5);
  EXPECT_EQ(dropClicks, 1);
  EXPECT_TRUE(clicks.empty());
  td::Click(*b, 5, 5);
  EXPECT_EQ(dropClicks, 1);
  EXPECT_EQ(clicks.size(), 1u);
}

// Counts the pixels of shot inside the half-open rectangle, where Right and Bottom are excluded,
// that equal colour exactly. The 60 by 60 area used below holds 3600 pixels.
int CountColour(const TBitmap& shot, const TRect& r, TColor colour) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += shot.Pixel(x, y) == colour;
  return n;
}

TEST_F(CharButtonTest, AHoveredFlatButtonLiftsItsFaceWithAShadow) {
  TECCharButton* b = Add(10);
  // The bounds are set again to 60 by 60 at 10,10, so the area {10,10,70,70} covers the button
  // exactly.
  b->SetBounds(10, 10, 60, 60);
  b->SetFlat(true);
  TFont font;
  font.Name = "Arial";
  font.SetSize(28);
  b->SetFont(font);
  b->SetByte('W');
  b->SetPosX(8);
  b->SetPosY(4);
  td::ShowAndWait(*form);
  const TRect area{10, 10, 70, 70};
  auto before = GrabControl(*form);
  // Before any hover the flat button shows no mid grey at all, while the black glyph of W gives
  // more than 20 black pixels.
  EXPECT_EQ(CountColour(*before, area, RGB(128, 128, 128)), 0);
  EXPECT_GT(CountColour(*before, area, clBlack), 20);
  td::MouseMove(*b, 30, 30);
  EXPECT_TRUE(b->Hovered());
  auto hovered = GrabControl(*form);
  EXPECT_GT(CountColour(*hovered, area, RGB(128, 128, 128)), 5);
  // Point 250,100 on the form lies outside the button, so the hover state clears.
  td::MouseMove(*form, 250, 100);
  EXPECT_FALSE(b->Hovered());
}

TEST_F(CharButtonTest, TheGlyphStripGivesTheNumberOfImages) {
  TECCharButton* b = Add(10);
  TBitmap strip(64, 16);
  b->SetGlyph(&strip);
  // A strip 64 wide and 16 high gives 64 / 16 = 4 images.
  EXPECT_EQ(b->NumGlyphs(), 4);
  TBitmap five(80, 16);
  b->SetGlyph(&five);
  // 80 / 16 would give 5 images, but the count expected here is 1.
  EXPECT_EQ(b->NumGlyphs(), 1);
  b->SetNumGlyphs(9);
  // Asking for 9 images gives 4 for this strip.
  EXPECT_EQ(b->NumGlyphs(), 4);
}

TEST_F(CharButtonTest, TheCaptionsAcceleratorClicks) {
  TECCharButton* b = Add(10);
  b->SetCaption("&Open");
  td::ShowAndWait(*form);
  // The accelerator of "&Open" is O. The key x matches nothing and is refused; O clicks the button
  // once.
  EXPECT_FALSE(b->DialogChar(u'x'));
  EXPECT_TRUE(b->DialogChar(u'O'));
  EXPECT_EQ(clicks.size(), 1u);
  b->SetEnabled(false);
  // A disabled button refuses even its own letter.
  EXPECT_FALSE(b->DialogChar(u'o'));
  // A doubled && is a literal ampersand and does not mark a letter, so the Q after the single & is
  // the accelerator. It comes back in lower case.
  EXPECT_EQ(AcceleratorOf("Save && &Quit"), u'q');
  EXPECT_EQ(AcceleratorOf("&\u0424\u0430\u0439\u043B"), u'\u0444') << "a Cyrillic capital";
  EXPECT_EQ(AcceleratorOf("&\u0401\u0449\u0451"), u'\u0451');
  // StripAccelerator turns && into one & and drops each lone &.
  EXPECT_EQ(StripAccelerator("Save && &Quit"), "Save & Quit");
}

TEST_F(CharButtonTest, AnActionLendsItsTextsStatePictureAndCommand) {
  TActionList actions(nullptr);
  TImageList images(nullptr, 16, 16);
  // A red square with a white (transparent) rim.
  TBitmap picture(16, 16);
  // The square covers x and y from 4 to 11, an 8 by 8 red block. Because AddMasked takes white as
  // the mask colour, the white rim becomes transparent.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture.SetPixel(x, y, x >= 4 && x < 12 && y >= 4 && y < 12 ? clRed : clWhite);
  images.AddMasked(picture, clWhite);
  actions.Images = &images;
  auto* play = new TAction(nullptr);
  play->SetActionList(&actions);
  play->SetCaption("&Play");
  play->SetHint("Play the score");
  play->SetImageIndex(0);
  play->SetChecked(true);
  int executed = 0;
  play->OnExecute = [&](TObject*) { ++executed; };

  TECCharButton* b = Add(10, 1);
  // With the button's own handler cleared, a click goes to the action's OnExecute.
  b->OnClick = nullptr;
  // The action passes its caption, its hint and its checked state to the button, which shows the
  // state as Down because the button is in group 1. It also passes its image 0 as the glyph.
  b->SetAction(play);
  EXPECT_EQ(b->Caption(), "&Play");
  EXPECT_EQ(b->Hint(), "Play the score");
  EXPECT_TRUE(b->Down());
  ASSERT_NE(b->Glyph(), nullptr);
  // Point 8,8 lies inside the red square. Point 1,1 lies in the rim, which reads as the glyph's
  // transparent colour.
  EXPECT_EQ(b->Glyph()->Pixel(8, 8), clRed);
  EXPECT_EQ(b->Glyph()->Pixel(1, 1), b->Glyph()->TransparentColor());
  EXPECT_NE(b->Glyph()->TransparentColor(), clRed);

  td::ShowAndWait(*form);
  EXPECT_TRUE(uikit_test::Shows(*form, b->BoundsRect(), clRed));
  // Disabling the action disables the button, so the click that follows runs nothing.
  play->SetEnabled(false);
  EXPECT_FALSE(b->Enabled());
  td::Click(*b, 5, 5);
  EXPECT_EQ(executed, 0);
  play->SetEnabled(true);
  td::Click(*b, 5, 5);
  EXPECT_EQ(executed, 1);
  // A handler of the button's own comes first.
  b->OnClick = [this, b](TObject*) { clicks.push_back(b); };
  td::Click(*b, 5, 5);
  // While the button has its own OnClick, that handler runs instead of the action's OnExecute, so
  // executed stays 1.
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(clicks.size(), 1u);

  // A freed action leaves the button without one.
  delete play;
  EXPECT_EQ(b->Action(), nullptr);
  b->OnClick = nullptr;
  // Clicking with neither an action nor a handler must go through without anything running.
  td::Click(*b, 5, 5);
}

}  // namespace
}  // namespace qs
