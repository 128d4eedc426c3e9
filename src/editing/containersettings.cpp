/*
 * Reads and changes the playback settings of parts, voices and staves by testing the container's
 * dynamic type. HasContainerSetting decides which settings exist, and ContainerSetting reads the
 * stored value. ChangeContainerSetting checks existence, range and equality first, then saves the
 * container for undo and calls the type's setter. The range check also depends on the type, so
 * kSettingNotSet passes only where a voice or part allows it.
 */
#include "editing/containersettings.h"

#include "score/part.h"
#include "score/score.h"
#include "score/undo.h"

namespace qs {

namespace {

// The part and voice tests matter only for the not-set value and for volume and pan. Example: 255
// as Instrument is accepted for a voice but refused for a part; volume 64 is refused for any voice
// or staff.
bool InRange(const TObject& container, TContainerSetting setting, int value) {
  const bool part = dynamic_cast<const TQSPart*>(&container) != nullptr;
  const bool voice = dynamic_cast<const TQSVoice*>(&container) != nullptr;
  switch (setting) {
    case TContainerSetting::Mute:
      return value == 0 || value == 1;
    case TContainerSetting::Channel:
      return value >= 0 && value <= 15;
    case TContainerSetting::Instrument:
      return (value >= 0 && value <= 127) || (voice && value == kSettingNotSet);
    case TContainerSetting::Volume:
    case TContainerSetting::Pan:
      return part && ((value >= 0 && value <= 127) || value == kSettingNotSet);
  }
  // Reached only for a value outside the enum, since every listed case returns.
  return false;
}

}  // namespace

bool HasContainerSetting(const TObject& container, TContainerSetting setting) {
  // A part is tested first and answers yes for every setting.
  if (dynamic_cast<const TQSPart*>(&container)) return true;
  if (dynamic_cast<const TQSVoice*>(&container))
    return setting == TContainerSetting::Instrument || setting == TContainerSetting::Channel ||
           setting == TContainerSetting::Mute;
  if (dynamic_cast<const TQSStaff*>(&container)) return setting == TContainerSetting::Mute;
  return false;
}

int ContainerSetting(const TObject& container, TContainerSetting setting) {
  // Checked first so that the casts below meet only settings the container has. It also means only
  // a staff can reach the cast at the end.
  if (!HasContainerSetting(container, setting)) return -1;
  if (auto* part = dynamic_cast<const TQSPart*>(&container)) {
    switch (setting) {
      case TContainerSetting::Instrument: return part->Fields.Instrument;
      case TContainerSetting::Channel: return part->Channel();
      case TContainerSetting::Mute: return part->Fields.Mute ? 1 : 0;
      case TContainerSetting::Volume: return part->Fields.Volume;
      case TContainerSetting::Pan: return part->Fields.Pan;
    }
  }
  if (auto* voice = dynamic_cast<const TQSVoice*>(&container)) {
    switch (setting) {
      case TContainerSetting::Instrument: return voice->Fields.Instrument;
      case TContainerSetting::Channel: return voice->Fields.Channel;
      // Once HasContainerSetting has passed, Mute is the only setting left for a voice.
      default: return voice->Fields.Mute ? 1 : 0;
    }
  }
  return static_cast<const TQSStaff&>(container).Fields.Mute ? 1 : 0;
}

bool ChangeContainerSetting(TQSScore& score, TObject& container, TContainerSetting setting, int value,
                            bool recordUndo) {
  // Every refusal happens before the undo record is begun, so a rejected value leaves no empty
  // undo step.
  if (!HasContainerSetting(container, setting) || !InRange(container, setting, value)) return false;
  // Example: setting mute to 1 on an already muted staff returns false and records nothing.
  if (ContainerSetting(container, setting) == value) return false;
  if (recordUndo) {
    // The container's properties are saved into the record before any setter runs, so undo brings
    // back the old value.
    TQSUndoRecord* record = score.BeginUndo(undoaction::ContainerSettingsChanged, "");
    if (auto* part = dynamic_cast<TQSPart*>(&container)) score.SaveUndoProperties(record, part);
    else if (auto* voice = dynamic_cast<TQSVoice*>(&container)) score.SaveUndoProperties(record, voice);
    else score.SaveUndoProperties(record, static_cast<TQSStaff*>(&container));
  }
  // The narrowing loses nothing for any value InRange accepts: 0..127, 0..15, 0..1 and 255 all fit
  // a byte.
  const auto byte = static_cast<uint8_t>(value);
  if (auto* part = dynamic_cast<TQSPart*>(&container)) {
    switch (setting) {
      case TContainerSetting::Instrument: part->SetInstrument(byte); break;
      case TContainerSetting::Channel: part->SetChannel(byte); break;
      case TContainerSetting::Mute: part->SetMute(value != 0); break;
      case TContainerSetting::Volume: part->SetVolume(byte); break;
      case TContainerSetting::Pan: part->SetPan(byte); break;
    }
  } else if (auto* voice = dynamic_cast<TQSVoice*>(&container)) {
    switch (setting) {
      case TContainerSetting::Instrument: voice->SetInstrument(byte); break;
      case TContainerSetting::Channel: voice->SetChannel(byte); break;
      default: voice->SetMute(value != 0); break;
    }
  } else {
    static_cast<TQSStaff&>(container).SetMute(value != 0);
  }
  return true;
}

}  // namespace qs
