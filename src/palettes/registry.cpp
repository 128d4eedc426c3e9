// The program's palettes, in the order of the main window's tool sheets.
#include "palettes/colors.h"
#include "palettes/design.h"
#include "palettes/designchoosers.h"
#include "palettes/drummap.h"
#include "palettes/pitchpicker.h"
#include "palettes/expanded.h"
#include "palettes/imageproperties.h"
#include "palettes/intervals.h"
#include "palettes/modify.h"
#include "palettes/countdialog.h"
#include "palettes/modifypopups.h"
#include "palettes/navigator.h"
#include "palettes/markproperties.h"
#include "palettes/notepickers.h"
#include "palettes/notes.h"
#include "palettes/piano.h"
#include "palettes/symbolpickers.h"
#include "palettes/symbols.h"
#include "palettes/symbolsoptions.h"
#include "palettes/textproperties.h"
#include "palettes/palette.h"
#include "palettes/playing.h"
#include "palettes/recording.h"
#include "platform/forms.h"
#include "uikit/charbutton.h"
#include "uikit/musickeyboard.h"

namespace qs {

namespace {

template <class P>
TPalette* New(TComponent* owner, const TPaletteContext& context) {
  return new P(owner, context);
}

// Entries is a function-local static, so the table is built on first use and AddPaletteEntry
// appends to that same vector. Its order is the order of the main window's tool sheets. Where an
// entry gives no trailing flags, they keep their defaults. Notes, Expanded and Piano set the first
// flag; Recording and Playing leave it false and set the second.
std::vector<TPaletteEntry>& Entries() {
  static std::vector<TPaletteEntry> entries = {
      {"Notes", "TSNotes", "NotesAttached", New<TFNotes>, true},
      {"Symbols", "TSSymbols", "SymbolsAttached", New<TFSymbols>},
      {"Expanded", "TSExpanded", "ExpandedAttached", New<TFExpanded>, true},
      {"Intervals", "TSIntervals", "IntervalsAttached", New<TFIntervals>},
      {"Design", "TSDesign", "DesignAttached", New<TFDesign>},
      {"Piano", "TSPiano", "PianoAttached", New<TFPiano>, true},
      {"Modify", "TSModify", "ModifyAttached", New<TFModify>},
      {"Navigator", "TSNavigator", "NavigatorAttached", New<TFNavigator>},
      {"Recording", "TSRecording", "RecordingAttached", New<TFRecording>, false, true},
      {"Playing", "TSPlaying", "PlayingAttached", New<TFPlaying>, false, true},
  };
  return entries;
}

// A form made by make and set up by setup for the form tools.
template <class F>
void Sample(const char* name, std::function<std::unique_ptr<F>()> make, std::function<void(F&)> setup = {}) {
  // The closure owns make and setup once Sample returns. It ignores the name it is given, so each
  // request builds a fresh form. The unique_ptr<F> converts to unique_ptr<TCustomForm> on return,
  // which needs F to derive from TCustomForm.
  RegisterForm(name, [make = std::move(make), setup = std::move(setup)](const std::string&) -> std::unique_ptr<TCustomForm> {
    std::unique_ptr<F> form = make();
    // An empty setup is skipped, so the form is shown as its constructor left it.
    if (setup) setup(*form);
    return form;
  });
}
// A palette shown alone, without host or settings.
template <class P>
void PaletteSample(const char* name, std::function<void(P&)> setup = {}) {
  // The owner is null and the context is default-built, so the palette has no host and no settings
  // file to read or write.
  Sample<P>(name, [] { return std::make_unique<P>(nullptr, TPaletteContext{}); }, std::move(setup));
}
// A picker alone, as the other palettes and dialogs show it; shown by the
// form tools, which free it, closing only hides it.
template <class F, class... A>
void PickerSample(const char* name, std::function<void(F&)> setup, A... args) {
  // The arguments are captured by value, so every request builds a new picker with the same
  // constructor arguments. caHide is set before the caller's setup runs, so that setup can still
  // change it.
  Sample<F>(name, [args...] { return std::make_unique<F>(nullptr, args...); }, [setup = std::move(setup)](F& f) {
    f.DefaultCloseAction = caHide;
    if (setup) setup(f);
  });
}

void RegisterPaletteSamples() {
  // A chosen value with its modifiers, as while entering notes.
  PaletteSample<TFNotes>("FNotes", [](TFNotes& f) {
    // The eighth note, the dot and the diesis go down, and the point tool goes up, so the palette
    // shows a chosen value with its modifiers.
    for (TFNotes::TButton b : {TFNotes::bNote8, TFNotes::bDot, TFNotes::bDiesis}) f.Button(b)->SetDown(true);
    f.CBPointNotes->SetDown(false);
  });
  // The symbols palette with an accent chosen.
  PaletteSample<TFSymbols>("FSymbols", [](TFSymbols& f) {
    f.Button(TFSymbols::bAccentRight)->SetDown(true);
    f.CBPointSymbols->SetDown(false);
  });
  // Each picker of the palette, open under its button.
  const std::pair<const char*, TFNotes::TButton> opened[] = {
      {"FNotes-FChooseClef", TFNotes::bClef},       {"FNotes-FChooseTone", TFNotes::bTone},
      {"FNotes-FChooseSize", TFNotes::bSize},       {"FNotes-FChooseTempo", TFNotes::bTempo},
      {"FNotes-FChooseVorschlag", TFNotes::bVorschlag}, {"FNotes-FChooseAccolade", TFNotes::bAccolade},
      {"FNotes-FMicroTone", TFNotes::bMicrotone},   {"FNotes-FChooseDrum", TFNotes::bDrumStyles},
      {"FNotes-FBracketStyles", TFNotes::bBracketStyle}};
  // Each sample is a fresh Notes palette whose OnShow opens one picker, so the picker opens only
  // once the palette itself is on screen.
  for (const auto& [name, button] : opened)
    PaletteSample<TFNotes>(name, [button = button](TFNotes& f) {
      // The handler keeps a pointer to the form, because it runs later, after setup has returned
      // and the form is owned by the form tools.
      f.OnShow = [notes = &f, button](TObject*) { notes->OpenPicker(button); };
    });
  // The interval palette going down, a third chosen in chord mode.
  PaletteSample<TFIntervals>("FIntervals", [](TFIntervals& f) {
    for (TECCharButton* b : {f.CBDown, f.CBChordAddition, f.CBDot}) b->SetDown(true);
  });
  PaletteSample<TFNavigator>("FNavigator");
  // The piano with a key held, one lit by playback and a dotted value.
  PaletteSample<TFPiano>("FPiano", [](TFPiano& f) {
    f.LightKey(64);
    f.LightKey(66);
    f.CBDot->SetDown(true);
    f.CBDrumNote->SetDown(true);
  });
  PaletteSample<TFPiano>("FPiano-FChooseDrum",
                         [](TFPiano& f) { f.OnShow = [piano = &f](TObject*) { piano->OpenDrumStyles(); }; });
  PaletteSample<TFDesign>("FDesign", [](TFDesign& f) {
    f.Tool(TFDesign::tText)->SetDown(true);
    f.CBPointDesign->SetDown(false);
  });
  PaletteSample<TFModify>("FModify");
}

void RegisterPickerSamples() {
  PickerSample<TFChooseClef>("FChooseClef", [](auto& f) { f.SetClef(2); });
  PickerSample<TFChooseTone>("FChooseTone", [](auto& f) {
    f.SetTone(13);
    f.SetMinor(true);
  });
  PickerSample<TFChooseAccolade>("FChooseAccolade", [](auto& f) {
    f.ShowNoneButton();
    f.SetAccolade(1);
  });
  PickerSample<TFChooseSize>("FChooseSize", [](auto& f) { f.SetSize(TimeWord(6, 8)); });
  PickerSample<TFChooseTempo>("FChooseTempo", {});
  PickerSample<TFChooseVorschlag>("FChooseVorschlag", {});
  PickerSample<TFMicroTone>("FMicroTone", [](auto& f) { f.SetMicroTone(136); });
  PickerSample<TFBracketStyles>("FBracketStyles", {});
  PickerSample<TFDuration>("FDuration", [](auto& f) { f.SetDuration(128); });
  // The drum styles the program ships, the second one current.
  PickerSample<TFChooseDrum>("FChooseDrum", [](auto& f) {
    // The drum buttons are filled before SetDrumStyle(1), so that index refers to an existing
    // style.
    f.FillDrumButtons(TFNotes::SharedDrumStyles());
    f.SetDrumStyle(1);
  });
  // The trailing nullptr is passed after the owner, so the picker is built as F(nullptr, nullptr).
  PickerSample<TFChooseTembr>("FChooseTembr", [](auto& f) { f.SetTembr(40); }, nullptr);
  PickerSample<TFGetName>("FGetName", {}, nullptr);
}

// The keyboard alone, without octave scrolling, C major lit.
std::unique_ptr<TCustomForm> KeyboardSample(const std::string&) {
  // The keyboard is a control rather than a form, so a plain form is built around it by hand, with
  // the keyboard filling the form's 560 by 90 client area.
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName("FMusicKeyboardSample");
  form->SetClientWidth(560);
  form->SetClientHeight(90);
  // The keyboard is owned by the form and parented to it, so it goes away with the form that the
  // form tools free.
  auto* keys = new TECMusicKeyboard(form.get());
  keys->SetParent(form.get());
  keys->SetStyle(msShowMarks | msColorOctave | msScrollDuration);
  keys->SetBounds(0, 0, 560, 90);
  // MIDI pitches 60, 64 and 67 are C, E and G, which gives the C major chord.
  for (int pitch : {60, 64, 67}) keys->LightPitch(pitch);
  keys->SetDurationPosition(2);
  return form;
}

}  // namespace

// Returns the one static table. A later AddPaletteEntry push_back can reallocate it, which moves
// the entries that references and pointers into it point at.
const std::vector<TPaletteEntry>& PaletteRegistry() { return Entries(); }

// Linear search with an exact, case-sensitive compare. The first entry with that name wins, and
// the result is null when no entry has it.
const TPaletteEntry* FindPaletteEntry(const std::string& name) {
  for (const TPaletteEntry& e : Entries())
    if (name == e.Name) return &e;
  return nullptr;
}

void AddPaletteEntry(TPaletteEntry entry) {
  // A name that is already registered makes the call do nothing, so the first entry with a name is
  // the one kept.
  for (const TPaletteEntry& e : Entries())
    if (std::string(e.Name) == entry.Name) return;
  Entries().push_back(std::move(entry));
}

// The palettes are registered first, then the pickers, then the keyboard, then each module's own
// forms in the order listed.
void RegisterPaletteForms() {
  RegisterPaletteSamples();
  RegisterPickerSamples();
  RegisterForm("ECMusicKeyboard", KeyboardSample);
  for (void (*more)() : {RegisterDrumMapForms, RegisterPitchPickerForms, RegisterModifyPopupForms,
                         RegisterCountDialogForms, RegisterDesignChooserForms, RegisterColorsForms,
                         RegisterTextPropertiesForms, RegisterImagePropertiesForms, RegisterMarkPropertiesForms,
                         RegisterSymbolsOptionForms, RegisterExpandedForms, RegisterRecordingForms, RegisterPlayingForms})
    more();
}

}  // namespace qs
