/*
 * Fills and runs the device controls that the settings and first-run dialogs share. Device names
 * come from the host into two drop-down lists, and the chosen ones go back to the host. The Test
 * and Stop buttons take turns around the host's test playback. Fill must run first, because it
 * copies the host's lists into Outputs and Inputs, and Choose later reads those by list position.
 */
#include "dialogs/devicehost.h"

#include <algorithm>

#include "platform/stdctrls.h"
#include "playback/midiports.h"

namespace qs {

namespace {

void List(TComboBox* box, const std::vector<std::string>& devices, const std::string& chosen) {
  TStringList items;
  // The built-in synthesizer by its name in the interface's language.
  for (const std::string& d : devices) items.Add(d == kBuiltInSynthesizer ? BuiltInSynthesizerCaption() : d);
  box->SetItems(items);
  const auto it = std::find(devices.begin(), devices.end(), chosen);
  // The host's device is selected if it is listed; otherwise the first entry is selected, or none
  // (-1) when the list is empty. For example, devices {A, B} with "C" in use select index 0.
  box->SetItemIndex(it != devices.end() ? static_cast<int>(it - devices.begin()) : devices.empty() ? -1 : 0);
}

std::string Chosen(const TComboBox* box, const std::vector<std::string>& devices) {
  const int i = box->ItemIndex();
  return i >= 0 && i < static_cast<int>(devices.size()) ? devices[static_cast<size_t>(i)] : std::string();
}

}  // namespace

void TDeviceControls::Fill() {
  if (Host) {
    Outputs = Host->OutputDevices();
    Inputs = Host->InputDevices();
  }
  List(Output, Outputs, Host ? Host->OutputDevice() : std::string());
  List(Input, Inputs, Host ? Host->InputDevice() : std::string());
  Test->SetVisible(Host && Host->HasTestFile());
  Stop->SetVisible(false);
  Volume->SetVisible(Host && Host->HasVolumeProgram());
  Test->OnClick = [this](TObject*) { TestClick(); };
  Stop->OnClick = [this](TObject*) { StopClick(); };
  Volume->OnClick = [this](TObject*) {
    if (Host) Host->StartVolumeProgram();
  };
}

void TDeviceControls::Choose() {
  if (!Host) return;
  // Index 0, the first output, goes to the host as the empty name.
  const std::string output = Output->ItemIndex() > 0 ? Chosen(Output, Outputs) : std::string();
  Host->SetMidiDevices(output, Chosen(Input, Inputs));
}

void TDeviceControls::TestClick() {
  if (!Host) return;
  Stop->SetVisible(true);
  Test->SetVisible(false);
  // If playback cannot start, StopClick puts the buttons back at once.
  if (!Host->StartTestPlay([this] { StopClick(); })) StopClick();
}

void TDeviceControls::StopClick() {
  if (Host) Host->StopTestPlay();
  Test->SetVisible(Host && Host->HasTestFile());
  Stop->SetVisible(false);
}

}  // namespace qs
