/*
 * A modal window that asks how a MIDI file becomes notation, building all its controls in code
 * rather than from a resource. The constructor creates the check boxes, the label, five note
 * buttons, OK and Cancel and the language component, then calls FormCreate, which restores the
 * window's position and the last choices from the settings. The destructor stores the position and
 * the current choices back whatever the answer. ApplyTo copies the choices into a score, with the
 * quantisation taken from whichever note button is down.
 */
#include "interchange/importmidiform.h"

#include <array>

#include "base/safefile.h"
#include "base/strings.h"
#include "platform/fonts.h"
#include "platform/stdctrls.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/formparts.h"
#include "uikit/language.h"
#include "uikit/settings.h"

namespace qs {
namespace {

// One row per quantisation button; the constructor, GetQuantize and SetQuantize index their button
// arrays in this same order.
struct TNoteButton {
  const char* Name;
  uint8_t Glyph;  // the note in the music font
  int Ticks;
};
// Ticks halve from row to row, from a quarter at 128 down to a sixty-fourth at 8.
constexpr std::array<TNoteButton, 5> kNoteButtons = {{
    {"CBNote4", 44, 128}, {"CBNote8", 45, 64}, {"CBNote16", 46, 32}, {"CBNote32", 47, 16}, {"CBNote64", 48, 8}}};

TCheckBox* MakeCheckBox(TForm* form, const char* name, int top) {
  auto* box = new TCheckBox(form);
  box->SetName(name);
  box->SetParent(form);
  box->SetBounds(12, top, 260, 20);
  box->SetTabStop(true);
  return box;
}

}  // namespace

// Lowercasing first means "Song.MID" asks as well.
bool AsksForMidiImportOptions(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  return ext == ".mid" || ext == ".midi" || ext == ".kar";
}

TFImportMIDI::TFImportMIDI(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  SetName("FImportMIDI");
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  SetClientWidth(284);
  SetClientHeight(214);

  CBOneStaff = MakeCheckBox(this, "CBOneStaff", 10);
  CBTrackNames = MakeCheckBox(this, "CBTrackNames", 34);
  CBAutoClefs = MakeCheckBox(this, "CBAutoClefs", 58);
  CBTriplet = MakeCheckBox(this, "CBTriplet", 82);

  LQuantize = new TLabel(this);
  LQuantize->SetName("LQuantize");
  LQuantize->SetParent(this);
  LQuantize->SetBounds(12, 112, 120, 16);

  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  // Each pointer is filled in the order of kNoteButtons, so slot i receives button i.
  TECCharButton** slots[] = {&CBNote4, &CBNote8, &CBNote16, &CBNote32, &CBNote64};
  for (size_t i = 0; i < kNoteButtons.size(); ++i) {
    auto* b = new TECCharButton(this);
    b->SetName(kNoteButtons[i].Name);
    b->SetParent(this);
    // Buttons sit 40 apart, so the third one (CBNote16) starts at left 92.
    b->SetBounds(12 + int(i) * 40, 132, 36, 36);
    b->SetFont(music);
    b->SetByte(kNoteButtons[i].Glyph);
    b->SetPosX(10);
    b->SetPosY(-9);
    b->SetGroupIndex(1);
    *slots[i] = b;
  }

  BBOk = new TButton(this);
  BBOk->SetName("BBOk");
  BBOk->SetParent(this);
  BBOk->SetBounds(116, 180, 75, 25);
  BBOk->SetDefault(true);
  BBOk->ModalResult = mrOk;
  BBOk->SetTabStop(true);

  BBCancel = new TButton(this);
  BBCancel->SetName("BBCancel");
  BBCancel->SetParent(this);
  BBCancel->SetBounds(198, 180, 75, 25);
  BBCancel->Cancel = true;
  BBCancel->ModalResult = mrCancel;
  BBCancel->SetTabStop(true);

  FLImportMIDI = new TECFormLanguage(this);
  FLImportMIDI->EnglishUnderneath = true;
  FLImportMIDI->SetName("FLImportMIDI");
  FLImportMIDI->SetExLanguage(kDefaultLanguage);
  FLImportMIDI->Loaded();

  // This must come last: it sets the state of the buttons and boxes created above.
  FormCreate();
}

TFImportMIDI::~TFImportMIDI() { FormDestroy(); }

void TFImportMIDI::FormCreate() {
  // With no settings, only the sixteenth starts down and the check boxes stay clear.
  if (!settings_) {
    CBNote16->SetDown(true);
    return;
  }
  // Only the position comes back: the window keeps its own size.
  RestoreFormPlace(*this, settings_, TImportMidiSettings::kSection);
  TImportMidiSettings choices;
  settings_->Load(choices);
  // The sixteenth is pressed first so that a stored value matching no button, which SetQuantize
  // ignores, still leaves one button down.
  CBNote16->SetDown(true);
  SetQuantize(choices.Quantize);
  CBOneStaff->SetChecked(choices.OneStaff);
  CBTrackNames->SetChecked(choices.TrackNames);
  CBTriplet->SetChecked(choices.Triplet);
  CBAutoClefs->SetChecked(choices.AutoClefs);
}

void TFImportMIDI::FormDestroy() {
  if (!settings_) return;
  StoreFormBounds(*this, settings_, TImportMidiSettings::kSection);
  TImportMidiSettings choices;
  choices.Quantize = GetQuantize();
  choices.OneStaff = CBOneStaff->Checked();
  choices.TrackNames = CBTrackNames->Checked();
  choices.Triplet = CBTriplet->Checked();
  choices.AutoClefs = CBAutoClefs->Checked();
  settings_->Store(choices);
}

int TFImportMIDI::GetQuantize() const {
  // Only the first four buttons are tested; when none of them is down, the result falls to 8, the
  // sixty-fourth. For example, CBNote32 down gives 16.
  const TECCharButton* tested[] = {CBNote4, CBNote8, CBNote16, CBNote32};
  for (size_t i = 0; i < std::size(tested); ++i)
    if (tested[i]->Down()) return kNoteButtons[i].Ticks;
  return 8;
}

void TFImportMIDI::SetQuantize(int value) {
  TECCharButton* buttons[] = {CBNote4, CBNote8, CBNote16, CBNote32, CBNote64};
  for (size_t i = 0; i < kNoteButtons.size(); ++i)
    if (kNoteButtons[i].Ticks == value) buttons[i]->SetDown(true);
}

void TFImportMIDI::ApplyTo(TQSScore& score) const {
  // Every value GetQuantize returns, from 8 to 128, fits in 16 bits.
  score.RecordQuantize = static_cast<uint16_t>(GetQuantize());
  score.ImportStaffPerTrack = CBOneStaff->Checked();
  score.ImportTrackNames = CBTrackNames->Checked();
  score.ImportTriplets = CBTriplet->Checked();
  score.ImportAutoClefs = CBAutoClefs->Checked();
}

void RegisterImportMidiForms() {
  // The registered window has neither an owner nor settings, so it restores and stores nothing.
  RegisterForm("FImportMIDI", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFImportMIDI>(nullptr, nullptr);
  });
}

}  // namespace qs
