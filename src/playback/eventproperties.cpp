/*
 * Builds the event properties dialog and the name chooser, and keeps the dialog's hexadecimal text
 * and its fields in step. Text typed into EEvent is upper-cased, then parsed into a kinds-list
 * row, a channel, a note, a velocity, a program or a value. Changing any field rebuilds the text
 * through BuildEventFieldsText. Both directions set busy_, so the change event that one side
 * raises on the other returns at once instead of looping. The program and controller buttons open
 * a modal chooser, the note button opens the pitch chooser, and OK checks the text before taking
 * its bytes.
 */
#include "playback/eventproperties.h"

#include <algorithm>
#include <cctype>

#include "base/strings.h"
#include "platform/comctrls.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/names.h"

namespace qs {
namespace {

// The settings section in which the dialog's bounds are restored when it is created and stored
// when it is destroyed.
constexpr const char* kEventSection = "FEventProperties";

// The first column of the kinds list, one entry per row in the order of TEventKindRow: the status
// digit of the kind, and none for ekFree.
constexpr const char* kKindCaptions[ekRowCount] = {"  ", "8_", "9_", "A_", "B_", "C_", "D_", "E_"};
// The messages: first the kinds' names, a row each, then the reasons a text
// is refused.
constexpr int kFirstErrorMessage = ekRowCount;

// Only upper-case letters count; ParseEventText upper-cases the text before asking, and any other
// character gives -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The item text of a numbered name: numbers below 100 indented by two
// spaces so that the points line up.
std::string NumberedName(int number, const std::string& name) {
  return (number < 100 ? "  " : "") + std::to_string(number) + "." + name;
}

// A key as its name in the interface language and its octave ("C# 5").
std::string NoteItem(int key) { return NoteName(key % 12) + " " + std::to_string(key / 12); }

// One chooser for the whole program, kept in a function-local static; each dialog copies it when
// it is constructed.
TPitchChooser& EventPitchChooser() {
  static TPitchChooser chooser;
  return chooser;
}

}  // namespace

// Dialogs already constructed keep the copy they took, so a new chooser reaches only dialogs made
// later.
void SetEventPitchChooser(TPitchChooser chooser) { EventPitchChooser() = std::move(chooser); }

std::string BuildEventFieldsText(int row, const TEventFields& f) {
  // ekFree and rows out of range give no text, so a free event leaves the field empty.
  if (row <= ekFree || row >= ekRowCount) return {};
  static constexpr char kStatus[ekRowCount] = {' ', '8', '9', 'A', 'B', 'C', 'D', 'E'};
  // The status digit followed by the channel as one hexadecimal digit; the clamp keeps the index
  // into the digit string within 0..15.
  std::string text{kStatus[row], "0123456789ABCDEF"[std::clamp(f.Channel, 0, 15)]};
  switch (row) {
    case ekNoteOff:
    case ekNoteOn:
    // A note of -1 cannot be written as a byte, so it is raised to 0.
    case ekKeyPressure: return text + HexByte(std::max(f.Note, 0)) + HexByte(f.Velocity);
    case ekControl: return text + HexByte(f.Controller) + HexByte(f.Velocity);
    case ekProgram: return text + HexByte(f.Program);
    case ekChannelPressure: return text + HexByte(f.Velocity);
    // Pitch bend is written as the low seven bits of the 14-bit value, then the high seven; the
    // default 8191 gives 127 and 63.
    default: return text + HexByte(f.Bend & 127) + HexByte(f.Bend >> 7);
  }
}

// ------------------------------------------------------------- chooser

TFChooseControl::TFChooseControl(TComponent* owner, TList list) : TForm(owner) {
  SetName("FChooseControl");
  SetBorderStyle(bsToolWindow);
  SetPosition(poScreenCenter);
  SetClientWidth(220);
  SetClientHeight(300);

  LBControls = Make<TListBox>(this, "LBControls", 0, 0, 220, 300);
  LBControls->SetAlign(alClient);
  FLChooseControl = MakeFormLanguage(this, "FLChooseControl");
  auto message = [this](int index) { return FLChooseControl->GetMessage(index); };
  TStringList items;
  if (list == TList::Instruments) {
    SetCaption(message(0));
    // A program change may also name no program.
    items.Add(message(1));
    // numbers_ runs beside the items, so this first item's number is kNoProgram.
    numbers_.push_back(kNoProgram);
  }
  for (int n = 0; n < 128; ++n) {
    const std::string name = list == TList::Controllers ? ControllerName(n) : InstrumentName(n);
    // Numbers without a name get no item, so an item's index can differ from its number; numbers_
    // maps each item back to its number.
    if (name.empty()) continue;
    items.Add(NumberedName(n, name));
    numbers_.push_back(n);
  }
  LBControls->SetItems(items);
  // The list has selected the clicked item by the time the button is up.
  LBControls->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int, int) {
    // A click off the items leaves nothing selected, and the chooser then stays open.
    if (button == mbLeft && LBControls->ItemIndex() >= 0) SetModalResult(mrOk);
  };
  LBControls->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RETURN) {
      SetModalResult(mrOk);
      // Clearing the key keeps the list box from acting on it as well.
      key = 0;
    } else if (key == VK_ESCAPE) {
      SetModalResult(mrCancel);
      key = 0;
    }
  };
  // Going elsewhere answers Cancel.
  OnDeactivate = [this](TObject*) {
    // This applies only while the chooser is shown modally and not yet answered, so a result
    // already set by OK or by a click is not overwritten.
    if (Modal() && ModalResult() == mrNone) SetModalResult(mrCancel);
  };

  ApplySkinTemplate(*this, skinkind::Small);
  SetActiveControl(LBControls);
}

void TFChooseControl::SelectController(int number) {
  // A number with no item, such as one whose name is empty, leaves the selection as it was.
  const auto it = std::find(numbers_.begin(), numbers_.end(), number);
  if (it != numbers_.end()) LBControls->SetItemIndex(static_cast<int>(it - numbers_.begin()));
}

int TFChooseControl::ChosenController() const {
  const int index = LBControls->ItemIndex();
  // For the instruments list, the first item answers kNoProgram.
  return index >= 0 && index < static_cast<int>(numbers_.size()) ? numbers_[static_cast<size_t>(index)] : -1;
}

// ------------------------------------------------------------- dialog

TFEventProperties::TFEventProperties(TComponent* owner, TSettings* settings)
    : TForm(owner), settings_(settings), pitchChooser_(EventPitchChooser()) {
  SetName("FEventProperties");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(404);
  SetClientHeight(262);

  // The note, program and controller rows share one place; the kind of
  // event shows one of them, and the velocity's or the value's slider.
  MakeControls(*this, {
      Row(EEvent, "EEvent", 8, 8, 388, 22).Tab(),
      Row(LVEvents, "LVEvents", 8, 38, 184, 180).Tab(),
      Row(LChannel, "LChannel", 202, 42, 60, 16),
      Row(CBChannel, "CBChannel", 276, 38, 60, 22),
      Row(LNote, "LNote", 202, 72, 60, 16),
      // With the pitch chooser, its button sits where the
      // program's and the controller's buttons do.
      Row(ENote, "ENote", 276, 68, pitchChooser_ ? 96 : 120, 22),
      Row(SBNote, "SBNote", 374, 68, 22, 22),
      Row(LProgram, "LProgram", 202, 72, 60, 16),
      Row(EProgram, "EProgram", 276, 68, 96, 22),
      Row(SBProgram, "SBProgram", 374, 68, 22, 22),
      Row(LControl, "LControl", 202, 72, 60, 16),
      Row(EControl, "EControl", 276, 68, 96, 22),
      Row(SBControl, "SBControl", 374, 68, 22, 22),
      Row(LVelocity, "LVelocity", 202, 102, 60, 16),
      Row(LValue, "LValue", 202, 102, 60, 16),
      Row(TBVelocity, "TBVelocity", 202, 120, 194, 32),
      Row(TBValue, "TBValue", 202, 120, 194, 32),
  });
  // ShapeControls works on the controls that MakeControls has just created.
  ShapeControls();
  BBOk = MakeOkButton(this, 240, 230);
  BBCancel = MakeCancelButton(this, 321, 230);

  // FLEvent must exist before FillKinds, which reads the kinds' names from it.
  FLEvent = MakeFormLanguage(this, "FLEvent");
  TStringList notes;
  // Item k is MIDI key k, so the note list's item index is the note number in both BuildEventText
  // and ParseEventText.
  for (int k = 0; k < 128; ++k) notes.Add(NoteItem(k));
  ENote->SetItems(notes);

  // The handlers are hooked before FormCreate, so the row selection made in FillKinds already runs
  // the row handler.
  HookHandlers();

  ApplySkinTemplate(*this, skinkind::Normal);
  FormCreate();
}

void TFEventProperties::ShapeControls() {
  LVEvents->SetReadOnly(true);
  for (const auto& [caption, width] : {std::pair{"N", 24}, std::pair{"Name", 150}}) {
    auto* column = static_cast<TListColumn*>(LVEvents->Columns.Add());
    column->Caption = caption;
    column->Width = width;
  }
  LVEvents->ColumnsChanged();
  CBChannel->SetStyle(csDropDownList);
  TStringList channels;
  for (int c = 0; c < 16; ++c) channels.Add(std::to_string(c));
  CBChannel->SetItems(channels);
  CBChannel->SetItemIndex(0);
  CBChannel->DropDownCount = 16;
  ENote->SetStyle(csDropDownList);
  ENote->DropDownCount = 12;
  for (TButton* b : {SBNote, SBProgram, SBControl}) b->SetCaption("...");
  EProgram->SetReadOnly(true);
  EControl->SetReadOnly(true);
  TBVelocity->SetMax(127);
  TBVelocity->SetPosition(127);
  TBVelocity->SetFrequency(16);
  // The pitch-bend value spans the 14 bits of its two data bytes, 0..16383, and starts at the
  // centre, 8191.
  TBValue->SetMax(16383);
  TBValue->SetPosition(8191);
  TBValue->SetFrequency(2048);
}

void TFEventProperties::HookHandlers() {
  // Only digits can be typed; letters show in upper case.
  EEvent->OnKeyPress = [](TObject*, char16_t& key) {
    // Control characters such as Backspace pass through. A character beyond ASCII is tested as 0,
    // which is no hexadecimal digit, so it is dropped like any other non-hexadecimal character.
    if (key >= 0x20 && !std::isxdigit(static_cast<unsigned char>(key < 0x80 ? key : 0))) key = 0;
  };
  EEvent->OnChange = [this](TObject*) {
    std::string text = EEvent->Text();
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != text) {
      // Setting the text would move the caret, so it is put back where it was.
      const int at = EEvent->SelStart();
      EEvent->SetText(upper);  // comes back here with the upper case
      EEvent->SetSelStart(at);
      return;
    }
    // This is reached only once the text is upper case, so ParseEventText runs once per edit.
    ParseEventText();
  };
  LVEvents->OnSelectItem = [this](TObject*) {
    // Selecting a row shows its fields and writes the text those fields make, unless a parse in
    // progress has set busy_.
    ShowKindFields();
    BuildEventText();
  };
  CBChannel->OnChange = [this](TObject*) { BuildEventText(); };
  ENote->OnChange = [this](TObject*) { BuildEventText(); };
  TBVelocity->OnChange = [this](TObject*) { BuildEventText(); };
  TBValue->OnChange = [this](TObject*) { BuildEventText(); };
  SBNote->OnClick = [this](TObject*) { SBNoteClick(); };
  SBProgram->OnClick = [this](TObject*) { SBProgramClick(); };
  SBControl->OnClick = [this](TObject*) { SBControlClick(); };
  // Enter or Alt+Down in the read-only program and controller fields clicks the button beside
  // them.
  auto opensChooser = [](TButton* button) {
    return [button](TObject*, uint16_t& key, TShiftState shift) {
      if (key == VK_RETURN || (key == VK_DOWN && (shift & ssAlt))) {
        key = 0;
        button->Click();
      }
    };
  };
  EProgram->OnKeyDown = opensChooser(SBProgram);
  EControl->OnKeyDown = opensChooser(SBControl);
  BBOk->OnClick = [this](TObject*) { BBOkClick(); };
}

TFEventProperties::~TFEventProperties() { FormDestroy(); }

void TFEventProperties::FormCreate() {
  // With null settings nothing is restored.
  RestoreFormBounds(*this, settings_, kEventSection);
  FillKinds();
  // Program 0 and controller 0, with their names, are the state the choosers open on.
  program_ = 0;
  EProgram->SetText(InstrumentName(0));
  controller_ = 0;
  EControl->SetText(ControllerName(0));
  SetActiveControl(EEvent);
}

void TFEventProperties::FormDestroy() {
  StoreFormBounds(*this, settings_, kEventSection);
}

void TFEventProperties::FillKinds() {
  // busy_ stops any selection change raised while the rows are added from writing text.
  busy_ = true;
  for (int row = 0; row < ekRowCount; ++row)
    LVEvents->AddItem(kKindCaptions[row], {FLEvent->GetMessage(row)});
  busy_ = false;
  // Once the rows exist, the free row is selected, which hides every kind-specific field.
  SelectRow(ekFree);
}

int TFEventProperties::SelectedRow() const { return LVEvents->ItemIndex(); }

void TFEventProperties::SelectRow(int row) {
  // Setting a new index raises the select handler, which also rebuilds the text; an unchanged row
  // raises nothing, so only its fields are refreshed here.
  if (LVEvents->ItemIndex() != row)
    LVEvents->SetItemIndex(row);  // its handler shows the fields
  else
    ShowKindFields();
}

void TFEventProperties::ShowKindFields() {
  const int row = SelectedRow();
  // note covers the three kinds that carry a note and a velocity. valueByVelocity covers the kinds
  // whose single value uses the velocity slider under the value label.
  const bool note = row == ekNoteOff || row == ekNoteOn || row == ekKeyPressure;
  const bool valueByVelocity = row == ekControl || row == ekChannelPressure;
  LChannel->SetVisible(row > ekFree);
  CBChannel->SetVisible(row > ekFree);
  LNote->SetVisible(note);
  ENote->SetVisible(note);
  SBNote->SetVisible(note && pitchChooser_);
  LVelocity->SetVisible(note);
  TBVelocity->SetVisible(note || valueByVelocity);
  LValue->SetVisible(valueByVelocity || row == ekPitchBend);
  TBValue->SetVisible(row == ekPitchBend);
  LControl->SetVisible(row == ekControl);
  EControl->SetVisible(row == ekControl);
  SBControl->SetVisible(row == ekControl);
  LProgram->SetVisible(row == ekProgram);
  EProgram->SetVisible(row == ekProgram);
  SBProgram->SetVisible(row == ekProgram);
}

void TFEventProperties::BuildEventText() {
  if (busy_) return;
  busy_ = true;
  TEventFields fields;
  // When no channel is chosen, channel 0 is used.
  fields.Channel = std::max(CBChannel->ItemIndex(), 0);
  // This is -1 when no note is chosen; BuildEventFieldsText writes that as 0.
  fields.Note = ENote->ItemIndex();
  fields.Velocity = TBVelocity->Position();
  fields.Program = program_;
  fields.Controller = controller_;
  fields.Bend = TBValue->Position();
  // Setting the text raises EEvent's change handler, whose ParseEventText returns at once because
  // busy_ is set.
  EEvent->SetText(BuildEventFieldsText(SelectedRow(), fields));
  busy_ = false;
}

void TFEventProperties::ParseEventText() {
  if (busy_) return;
  busy_ = true;
  std::string t;
  // Spaces and tabs are dropped, so "93 3C 64" and "933C64" read alike.
  for (char c : EEvent->Text())
    if (c != ' ' && c != '\t') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t n = t.size();
  // Byte i of the text, -1 when its digits are not hexadecimal; a lone
  // last digit counts as the byte's value.
  auto byteAt = [&](size_t i) {
    const size_t at = 2 * i;
    if (at >= n) return 0;
    const int high = HexValue(t[at]);
    // While "93C" is being typed, byte 1 is the lone C and gives 12.
    if (at + 1 >= n) return high;
    const int low = HexValue(t[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
  };
  auto takeChannel = [&] {
    // The channel is the text's second digit.
    const int channel = n >= 2 ? HexValue(t[1]) : -1;
    if (channel >= 0) CBChannel->SetItemIndex(channel);
  };
  const int kind = n == 0 ? 0 : HexValue(t[0]);
  if (n == 0) {
    SelectRow(ekFree);
  } else if (kind >= 8 && kind <= 10) {
    // Status digits 8, 9 and A map to the three rows after ekFree. For example, "933C64" selects
    // ekNoteOn, channel 3, note 60, velocity 100.
    SelectRow(ekNoteOff + kind - 8);
    takeChannel();
    const int note = n >= 3 ? byteAt(1) : -1;
    // A byte above 127 clears the note, and a bad digit leaves it unchanged.
    if (n >= 3 && note >= 0) ENote->SetItemIndex(note <= 127 ? note : -1);
    // The velocity is read only once a digit of the third byte is present.
    const int velocity = n >= 5 ? byteAt(2) : -1;
    if (velocity >= 0) TBVelocity->SetPosition(velocity);
  } else if (kind == 11) {
    // The controller and its value stay as the fields have them.
    SelectRow(ekControl);
    takeChannel();
  } else if (kind == 12) {
    SelectRow(ekProgram);
    takeChannel();
    const int program = n >= 3 ? byteAt(1) : -1;
    // FF, or any other byte above 127, means no program.
    if (program > 127) {
      program_ = kNoProgram;
      EProgram->SetText("");
    } else if (program >= 0) {
      program_ = program;
      EProgram->SetText(InstrumentName(program));
    }
  } else if (kind == 13) {
    SelectRow(ekChannelPressure);
    takeChannel();
    const int value = n >= 3 ? byteAt(1) : -1;
    if (value >= 0) TBVelocity->SetPosition(value);
  } else if (kind == 14) {
    SelectRow(ekPitchBend);
    takeChannel();
    // A missing byte counts as 0; for example, "E07F3F" gives 127 + 128 × 63 = 8191.
    const int low = n >= 3 ? byteAt(1) : 0;
    const int high = n >= 5 ? byteAt(2) : 0;
    if (low >= 0 && high >= 0) TBValue->SetPosition(low + 128 * high);
  }
  // Other first digits (0..7, F) and non-hexadecimal ones change no field.
  busy_ = false;
}

void TFEventProperties::SBNoteClick() {
  if (!pitchChooser_) return;
  // The chooser may answer after the dialog is gone. The weak pointer to alive_ expires with the
  // dialog, and a late answer is then ignored.
  pitchChooser_(*this, *ENote, std::max(ENote->ItemIndex(), 0), [this, alive = std::weak_ptr<int>(alive_)](int pitch) {
    if (alive.expired() || pitch < 0 || pitch > 127) return;
    ENote->SetItemIndex(pitch);
    BuildEventText();
  });
}

void TFEventProperties::SBProgramClick() {
  // The chooser has no owner and is shown modally; it is freed when this method returns.
  TFChooseControl chooser(nullptr, TFChooseControl::TList::Instruments);
  chooser.SelectController(program_);
  // The program changes only on OK with an item selected.
  if (chooser.ShowModal() == mrOk && chooser.ChosenController() >= 0) {
    program_ = chooser.ChosenController();
    EProgram->SetText(program_ == kNoProgram ? std::string() : InstrumentName(program_));
  }
  // The text is rebuilt whatever the answer, so it always matches the fields.
  BuildEventText();
}

void TFEventProperties::SBControlClick() {
  TFChooseControl chooser(nullptr);
  chooser.SelectController(controller_);
  if (chooser.ShowModal() == mrOk && chooser.ChosenController() >= 0) {
    controller_ = chooser.ChosenController();
    EControl->SetText(ControllerName(controller_));
  }
  BuildEventText();
}

void TFEventProperties::BBOkClick() {
  const TEventTextCheck check = CheckEventText(EEvent->Text());
  if (!check.Ok()) {
    // An error value of 1 maps to index kFirstErrorMessage, the first message after the kinds'
    // names.
    const int index = kFirstErrorMessage + static_cast<int>(check.Error) - 1;
    std::string text = FLEvent->GetMessage(index, EventTextErrorText(check.Error).c_str());
    // The first "%d" in the message is replaced by the position that check.Where reports.
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(check.Where));
    ShowMessageBlock(Caption(), text, kMessageWarning, kMessageOk);
    EEvent->SetFocus();
    return;
  }
  // bytes_ changes only when a text passes the check, so EventBytes keeps the last accepted bytes.
  bytes_ = check.Bytes();
  SetModalResult(mrOk);
}

std::string TFEventProperties::EventText() const { return EEvent->Text(); }

void TFEventProperties::SetEventText(const std::string& text) { EEvent->SetText(text); }

void RegisterEventPropertiesForms() {
  // The sample dialog has no settings, so its bounds are neither restored nor stored, and it opens
  // on a note-on text.
  RegisterForm("FEventProperties", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFEventProperties>(nullptr, nullptr);
    form->SetEventText("933C64");
    return form;
  });
  RegisterForm("FChooseControl", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFChooseControl>(nullptr);
    // Preselects an item so the sample shows a selection.
    form->SelectController(7);
    return form;
  });
}

}  // namespace qs
