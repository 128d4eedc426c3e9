// The playback settings of parts, staves and voices: each change is one
// undo step that undo and redo take back and forth, and values a container
// does not have or cannot hold change nothing.
#include "editing/containersettings.h"

#include "editing_fixture.h"
#include "editing/undotexts.h"
#include "score/undo.h"

namespace qs::test {
namespace {

class ContainerSettingsTest : public TEditFixture {};

enum class TWhich { Part, Staff, Voice };

struct TSettingCase {
  TWhich Which;
  TContainerSetting Setting;
  int Value;
  bool Changes;
};

TEST_F(ContainerSettingsTest, EachChangeIsOneUndoStepOrNothing) {
  using S = TContainerSetting;
  const TSettingCase cases[] = {
      {TWhich::Part, S::Instrument, 71, true},      {TWhich::Part, S::Channel, 9, true},
      {TWhich::Part, S::Mute, 1, true},             {TWhich::Part, S::Volume, 100, true},
      {TWhich::Part, S::Pan, 0, true},              {TWhich::Staff, S::Mute, 1, true},
      {TWhich::Voice, S::Instrument, 40, true},     {TWhich::Voice, S::Channel, 3, true},
      {TWhich::Voice, S::Mute, 1, true},
      // Unset is a value of a voice's program and a part's volume, not of
      // a part's program.
      {TWhich::Part, S::Instrument, kSettingNotSet, false},
      {TWhich::Part, S::Channel, 16, false},        {TWhich::Part, S::Volume, 128, false},
      {TWhich::Part, S::Volume, 255, false},        // already unset
      {TWhich::Staff, S::Volume, 20, false},        {TWhich::Voice, S::Pan, 20, false},
      {TWhich::Part, S::Instrument, 0, false},      // the same as before
  };
  for (const TSettingCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Which) * 100 + static_cast<int>(c.Setting) * 1000 + c.Value);
    Score.ClearPieces();
    Score.ClearUndo();
    AddPiece({2}, 1);
    Score.GetPiece(0)->GetPart(0)->GetStaff(1)->NewVoice();
    TQSStaff* staff = Part()->GetStaff(1);
    TObject* target = c.Which == TWhich::Part ? static_cast<TObject*>(Part())
                      : c.Which == TWhich::Staff ? static_cast<TObject*>(staff)
                                                 : static_cast<TObject*>(staff->GetVoice(1));
    const int before = ContainerSetting(*target, c.Setting);
    const std::vector<uint8_t> bytes = Saved();
    EXPECT_EQ(ChangeContainerSetting(Score, *target, c.Setting, c.Value), c.Changes);
    if (!c.Changes) {
      EXPECT_EQ(Score.UndoCount(), 0);
      EXPECT_EQ(Saved(), bytes);
      continue;
    }
    EXPECT_EQ(ContainerSetting(*target, c.Setting), c.Value);
    ASSERT_EQ(Score.UndoCount(), 1);
    EXPECT_EQ(UndoActionText(Score.GetUndoRecord(0)->Action, "ENU"), "Instrument settings");
    Score.Undo(1);
    EXPECT_EQ(ContainerSetting(*target, c.Setting), before) << "undo";
    EXPECT_EQ(Saved(), bytes);
    Score.Redo(1);
    EXPECT_EQ(ContainerSetting(*target, c.Setting), c.Value) << "redo";
  }
}

TEST_F(ContainerSettingsTest, UndoBringsBackTheNameAndTranspositionAsWell) {
  AddPiece({1}, 1);
  Part()->SetName("Clarinet");
  const TQSTransportRecord shift = MakeTransportRecord(-2);
  Part()->SetTransport(1, &shift);
  const std::vector<uint8_t> bytes = Saved();
  ASSERT_TRUE(ChangeContainerSetting(Score, *Part(), TContainerSetting::Mute, 1));
  // What a later edit outside the journal did is taken back with it.
  Part()->Name = "Other";
  Part()->Transports.clear();
  Score.Undo(1);
  EXPECT_EQ(Part()->Name, "Clarinet");
  EXPECT_EQ(Part()->TransportShift(), -2);
  EXPECT_EQ(Saved(), bytes);
}

}  // namespace
}  // namespace qs::test
