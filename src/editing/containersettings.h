#pragma once
// The playback settings of a part, staff or voice as the project tree edits
// them: each change is one undo step.
#include <cstdint>

namespace qs {

class TObject;
class TQSScore;

enum class TContainerSetting : uint8_t { Instrument, Channel, Mute, Volume, Pan };

// The value "not set" of a part's volume and pan and a voice's instrument
// (the voice then plays the part's).
constexpr int kSettingNotSet = 255;

// Whether the container (a part, staff or voice) has the setting: parts
// have all five, voices instrument, channel and mute, staves mute only.
bool HasContainerSetting(const TObject& container, TContainerSetting setting);
// The stored value; -1 when the container has no such setting.
int ContainerSetting(const TObject& container, TContainerSetting setting);
// Sets the value and records the old one for undo. Nothing happens (false)
// when the container has no such setting, the value is out of its range
// (program 0..127, channel 0..15, volume and pan 0..127; kSettingNotSet
// for a voice's program and a part's volume and pan; mute 0 or 1) or the
// same as before. recordUndo false leaves the undo list alone: for the
// further changes of one gesture whose first change made the step.
bool ChangeContainerSetting(TQSScore& score, TObject& container, TContainerSetting setting, int value,
                            bool recordUndo = true);

}  // namespace qs
