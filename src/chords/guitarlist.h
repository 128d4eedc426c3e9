#pragma once
// TFGuitarList: the guitar library editor. It works on the guitars the
// Guitar palette keeps: guitars are added, renamed and deleted, and each
// guitar's string and fret counts, its sound (a General MIDI program), its
// transposition, its tuning (and that of the second strings of paired
// guitars) and its chord frames are changed at once. The dialog saves
// nothing itself; its host saves the library when it closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "score/transport.h"

namespace qs {

class TButton;
class TCheckBox;
class TComboBox;
class TECCharButton;
class TECStringGrid;
class TEdit;
class TSettings;
class TLabel;
class TListView;
class TQSGuitarDescription;
class TQSGuitarFrame;
class TUpDown;

// A transposition the user may give a guitar: one preset of the program's
// transposition library.
struct TGuitarTransport {
  std::string Name;
  std::vector<TQSTransportRecord> Values;
};

class TFGuitarList : public TForm {
 public:
  using TGuitars = std::vector<std::unique_ptr<TQSGuitarDescription>>;
  // settings: where the dialog's place is read ("FGuitarList"), or null.
  // transports: the presets offered, in the library's order.
  TFGuitarList(TComponent* owner, TSettings* settings, TGuitars& guitars,
               std::vector<TGuitarTransport> transports = {});
  const char* ClassName() const override { return "TFGuitarList"; }

  TQSGuitarDescription* SelectedGuitar() const;
  TQSGuitarFrame* SelectedFrame() const;
  // The controls show the selected guitar.
  void ShowGuitar();
  // The name a new guitar may have: not empty, no other guitar's (any
  // case), and usable as its file's name. Warns and answers false
  // otherwise.
  bool ValidateName(const std::string& typed);
  // A new guitar of that name (6 strings, 24 frets), selected.
  void AddGuitar(const std::string& name);
  // After asking; false when the user said no.
  bool DeleteGuitar();
  bool DeleteFrame();
  void SetStringCount(int count);
  void SetFretCount(int count);
  // String index (0 = the lowest string) of a grid row.
  int StringOfRow(int row) const;
  void TuningChosen(bool second, int row, uint8_t pitch);
  // The selected guitar's program (0..127), shown by its instrument name.
  void SetTimbre(int program);
  // Entry 0 takes the selected guitar's transposition away; entry i > 0
  // gives it a copy of preset i - 1.
  void SetTransportEntry(int entry);
  // The entry showing a guitar's transposition: that of the first preset
  // that begins with the guitar's records, 0 for none.
  int TransportEntryOf(const TQSGuitarDescription& guitar) const;

  // Questions and warnings (tests answer them): ShowMessageBlock's
  // parameters and result.
  std::function<int(const std::string& title, const std::string& text, uint8_t icon, uint16_t buttons)> Ask;

  TLabel *LGuitars = nullptr, *LStringCount = nullptr, *LFretCount = nullptr, *LInstrument = nullptr,
         *LTransport = nullptr, *LTurning = nullptr, *LChords = nullptr;
  TListView *LVGuitars = nullptr, *LVChords = nullptr;
  TEdit *EStringCount = nullptr, *EFretCount = nullptr, *EInstrument = nullptr;
  TComboBox* CBTransport = nullptr;
  TUpDown *UDStringCount = nullptr, *UDFretCount = nullptr;
  TCheckBox* CBDouble = nullptr;
  TECStringGrid *SGTuning = nullptr, *SGSTuning = nullptr;
  TECCharButton *SBAddChord = nullptr, *SBEditChord = nullptr, *SBDeleteChord = nullptr;
  TButton *SBInstrument = nullptr, *BBAdd = nullptr, *BBDelete = nullptr, *BBHelp = nullptr, *BBClose = nullptr;

 private:
  void MakeGuitarProperties();
  void FillTransportList();
  void ShapeControls();
  void HookHandlers();
  int AskUser(int title, int text, const std::string& argument, uint8_t icon, uint16_t buttons);
  void FillGuitarList();
  void FillTuning();
  void FillChords();
  void OpenPitchChooser(bool second);
  // The frame editor on a frame of the selected guitar (null: a new one).
  void EditFrame(TQSGuitarFrame* frame);

  TSettings* settings_;
  TGuitars& guitars_;
  std::vector<TGuitarTransport> transports_;
  std::vector<TQSGuitarFrame*> shownFrames_;
  bool filling_ = false;
};

void RegisterGuitarListForms();

}  // namespace qs
