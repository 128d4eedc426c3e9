// The effects and dynamics popups: the texts of their values, the
// velocities their tracks store (a track shows 127 minus the velocity), the
// bracket's range, and the defaults BBDefault restores.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>
#include <string>

#include "palettes/dynamics.h"
#include "palettes/termsettings.h"
#include "palettes/effects.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/testdriver.h"
#include "uikit/imagetrack.h"

using namespace qs;
namespace td = qs::testdriver;

namespace {

// Sections of its own, with setters that count what the popups stored.
struct TValues {
  TEffectsSettings Effects;
  TDynamicVelocitySettings Dinamics;
  int Stores = 0;
  // Hands the popups pointers into this struct and setters that capture this, so the TValues must
  // outlive every form built from what it returns.
  TPlaybackValues Get() {
    TPlaybackValues v;
    v.Effects = &Effects;
    v.Dinamics = &Dinamics;
    // The setter takes a pointer to member, so one lambda serves every field; each call also bumps
    // Stores, which lets tests tell shown values from stored ones.
    v.SetEffect = [this](int TEffectsSettings::*field, int value) {
      Effects.*field = value;
      ++Stores;
    };
    v.SetDynamic = [this](int TDynamicVelocitySettings::*field, int value) {
      Dinamics.*field = value;
      ++Stores;
    };
    return v;
  }
};

}  // namespace

TEST(EffectsPopup, ValuesReadAsTheirTexts) {
  struct {
    int staccatoPosition;
    const char* staccato;
    int fermata;
    const char* fermataText;
    int arpeggioPosition;
    const char* arpeggio;
  } const rows[] = {
      {0, "1/64", 0, "x 1.25", 0, "1"},
      {1, "1/32", 1, "x 1.50", 1, "2"},
      {3, "1/8", 3, "x 2.00", 3, "4"},
  };
  // The rows follow the positions: staccato 0, 1, 3 read 1/64, 1/32, 1/8; fermata climbs by 0.25
  // from x 1.25; the arpeggio text is the position plus one.
  for (const auto& r : rows) {
    EXPECT_EQ(TFEffects::StaccatoText(r.staccatoPosition), r.staccato);
    EXPECT_EQ(TFEffects::FermataText(r.fermata), r.fermataText);
    EXPECT_EQ(TFEffects::ArpeggioText(r.arpeggioPosition), r.arpeggio);
  }
}

TEST(EffectsPopup, TracksStoreTheSettingsAndDefaultRestoresThem) {
  TValues values;
  // A staccato of 4 should show at position 3, so staccato is stored one above its position; an
  // arpeggio of 0 sits at position 0 and reads "1".
  values.Effects.Staccato = 4;
  values.Effects.Arpeggio = 0;
  TFEffects form(nullptr, values.Get());
  EXPECT_EQ(form.ITStaccato->Position(), 3);
  EXPECT_EQ(form.LVStaccato->Caption(), "1/8");
  EXPECT_EQ(form.LVArpeggio->Caption(), "1");
  EXPECT_EQ(values.Stores, 0) << "showing the values stores nothing";

  form.ITStaccato->SetPosition(0);
  form.ITFermata->SetPosition(3);
  form.ITArpeggio->SetPosition(1);
  // Staccato position 0 stores 1, while fermata and arpeggio store their positions unchanged.
  EXPECT_EQ(values.Effects.Staccato, 1);
  EXPECT_EQ(values.Effects.Fermata, 3);
  EXPECT_EQ(values.Effects.Arpeggio, 1);
  EXPECT_EQ(form.LVStaccato->Caption(), "1/64");
  EXPECT_EQ(form.LVFermata->Caption(), "x 2.00");

  // The form is shown first so the click reaches BBDefault as a real mouse click.
  td::ShowAndWait(form);
  td::Click(*form.BBDefault, 10, 10);
  // The defaults are staccato 4, fermata 1 and arpeggio 2; an arpeggio of 2 reads "3" because the
  // text is the position plus one.
  EXPECT_EQ(values.Effects.Staccato, 4);
  EXPECT_EQ(values.Effects.Fermata, 1);
  EXPECT_EQ(values.Effects.Arpeggio, 2);
  EXPECT_EQ(form.LVArpeggio->Caption(), "3");
}

TEST(DynamicsPopup, VelocityTracksStoreTheirMirrorAndTheBracketStaysBelowZero) {
  TValues values;
  TFDynamics form(nullptr, values.Get());
  const int forte = 6;  // pianissimo-piano, pianissimo, piano, mezzo-piano, forte-piano, mezzo-forte, forte
  ASSERT_EQ(TFDynamics::Field(forte), &TDynamicVelocitySettings::Forte);
  // The forte default of 74 shows as position 53, because a velocity track shows 127 minus the
  // velocity.
  EXPECT_EQ(form.Tracks[forte]->Position(), 127 - 74);
  // Each position stores its mirror: 0 gives 127, 127 gives 0, and 27 gives 100; the value label
  // shows the stored velocity, not the position.
  for (const auto& [position, velocity] : std::map<int, int>{{0, 127}, {127, 0}, {27, 100}}) {
    form.Tracks[forte]->SetPosition(position);
    EXPECT_EQ(values.Dinamics.Forte, velocity) << position;
    EXPECT_EQ(form.Values[forte]->Caption(), std::to_string(velocity));
  }
  // The last track is the bracket. It runs from -64 to 0 and starts at -20; out-of-range positions
  // are clamped, so 5 stores 0 and -100 stores -64.
  TECImageTrack& bracket = *form.Tracks[TFDynamics::kTracks - 1];
  EXPECT_EQ(bracket.Min(), -64);
  EXPECT_EQ(bracket.Max(), 0);
  EXPECT_EQ(bracket.Position(), -20);
  bracket.SetPosition(5);
  EXPECT_EQ(values.Dinamics.Bracket, 0);
  bracket.SetPosition(-100);
  EXPECT_EQ(values.Dinamics.Bracket, -64);
  // An amount track stores its position as it is.
  form.Tracks[TFDynamics::kVelocityTracks]->SetPosition(50);
  EXPECT_EQ(values.Dinamics.Crechendo, 50);
}

TEST(DynamicsPopup, DefaultRestoresEveryValue) {
  TValues values;
  TFDynamics form(nullptr, values.Get());
  // Velocity tracks at position 5 store 122, as SForzando shows; the bracket gets -60, inside its
  // range.
  for (int i = 0; i < TFDynamics::kTracks; ++i) form.Tracks[i]->SetPosition(i == TFDynamics::kTracks - 1 ? -60 : 5);
  EXPECT_EQ(values.Dinamics.SForzando, 122);
  td::ShowAndWait(form);
  td::Click(*form.BBDefault, 10, 10);
  const TDynamicVelocitySettings defaults;
  // Every track's field is checked through Field against a default-constructed settings struct, so
  // no default is written out twice.
  for (int i = 0; i < TFDynamics::kTracks; ++i)
    EXPECT_EQ(values.Dinamics.*TFDynamics::Field(i), defaults.*TFDynamics::Field(i)) << i;
  const TDynamicVelocitySettings& d = values.Dinamics;
  EXPECT_EQ((std::vector<int>{d.PianoPianissimo, d.Piano, d.ForteFortissimo, d.SForzato, d.SForzando, d.Accentus}),
            (std::vector<int>{44, 54, 84, 54, 94, 20}));
}

TEST(DynamicsPopup, TheExpressionsPageComesFromItsMaker) {
  TValues values;
  {
    TFDynamics form(nullptr, values.Get());
    EXPECT_EQ(form.TSTerms, nullptr) << "no maker, no page";
  }
  int askedKind = 0;
  TPlaybackValues withPage = values.Get();
  // The maker is called while the dialog is built, with the dialog as owner and kind 1; the page
  // it returns becomes TermPage.
  withPage.TermPage = [&askedKind](TComponent* owner, int kind) -> TCustomForm* {
    askedKind = kind;
    auto* page = new TForm(owner);
    page->SetName("FTermPage");
    return page;
  };
  TFDynamics form(nullptr, withPage);
  EXPECT_EQ(askedKind, 1);
  ASSERT_NE(form.TSTerms, nullptr);
  EXPECT_NE(form.TermPage, nullptr);
}

// With the expressions' page docked in it, Return and Esc close the dialog
// (OK and Cancel) from that page too.
TEST(DynamicsPopup, ReturnClosesTheDialogWithItsExpressionsPage) {
  TValues values;
  TPlaybackValues withPage = values.Get();
  withPage.TermPage = [](TComponent* owner, int kind) -> TCustomForm* { return new TFTermSettings(owner, nullptr, kind); };
  TFDynamics form(nullptr, withPage);
  ASSERT_NE(form.TSTerms, nullptr);
  auto* page = dynamic_cast<TFTermSettings*>(form.TermPage);
  ASSERT_NE(page, nullptr);
  // The same dialog is shown modally twice. Return must end it with mrOk and Esc with mrCancel.
  for (uint16_t key : {VK_RETURN, VK_ESCAPE}) {
    // The block runs once ShowModal has started its loop. A failed ASSERT here only leaves the
    // lambda, and the abort below keeps the loop from hanging.
    td::Later([&form, page, key] {
      ASSERT_TRUE(td::WaitForModal());
      td::Click(*form.Tracks[6], 9, 10);
      // The keys come to the page when it holds the focus.
      page->SBTermSettings->SetFocus();
      td::KeyDown(*page->SBTermSettings, key);
      // A key that did not reach the dialog leaves it open.
      if (form.ModalResult() == mrNone) form.SetModalResult(mrAbort);
    });
    EXPECT_EQ(form.ShowModal(), key == VK_RETURN ? mrOk : mrCancel);
    EXPECT_TRUE(page->Parent()) << "the page stays docked";
  }
}

TEST(DynamicsPopup, DropsDownBelowItsAnchorAndGoesOnEscape) {
  TValues values;
  TForm owner(nullptr);
  // The popup opens at the anchor's left and just under its bottom edge, which is 80 here.
  TFDynamics* popup = DropDownDynamics(&owner, TRect{40, 60, 80, 80}, values.Get());
  // Where the screen ends it goes further left.
  EXPECT_EQ(popup->Left(), std::min(40, Screen().Width() - popup->Width()));
  EXPECT_EQ(popup->Top(), 80);
  EXPECT_TRUE(popup->Visible());
  // Key code 27 is Esc.
  td::KeyDown(*popup, 27);
  td::ProcessMessages();
  // The owner ends up with no components, which shows the popup was freed, not only hidden.
  EXPECT_EQ(owner.ComponentCount(), 0) << "Esc closes the popup and frees it";
  TFEffects* effects = DropDownEffects(&owner, TRect{10, 20, 30, 40}, values.Get());
  // The effects popup follows the same rule, opening at the anchor's left (10) and bottom (40).
  EXPECT_EQ(effects->Left(), 10);
  EXPECT_EQ(effects->Top(), 40);
}
