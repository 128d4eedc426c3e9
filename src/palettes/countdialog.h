#pragma once
// TFCountDialog: the dialog that asks one number in an edit field with an
// up-down, and (for some uses) whether only the active part is meant. Each
// use is a form of its own (its name, its language record, the section
// where its place is kept, its controls' names and the range), given by a
// TCountForm; the dialog looks as each of those forms always did.
#include <memory>
#include <string>

#include "platform/forms.h"

namespace qs {

class TButton;
class TCheckBox;
class TECFormLanguage;
class TEdit;
class TFormBindings;
class TLabel;
class TSettings;
class TUpDown;

// Whether the measure-number dialog means the active part only.
struct TMeasureNumberSettings {
  static constexpr const char* kSection = "BarNumberForm";
  bool ActivePartOnly = false;

  template <class IO>
  void Visit(IO& io) {
    io.Key("ActivePartOnly", ActivePartOnly, false);
  }
};

struct TCountForm {
  const char* Name;      // the form's name, "FPageCount"
  const char* Section;   // where its place is kept
  int Width;             // the client width
  const char* Label;     // the controls' names
  const char* Edit;
  const char* UpDown;
  int Min, Max;          // the range; the up-down starts at Min
  bool PartOnly = false; // the "active part only" box ("BarNumberForm")
};

// How many empty pages follow a page break (0 .. 20).
extern const TCountForm kPageCountForm;
// The first measure number, or the count of measures to add or delete
// (1 .. 100), and whether only the active part is meant.
extern const TCountForm kMeasureNumberForm;
// A count the program asks (measures of a multi-measure rest, staves of
// an accolade): 2 .. 20.
extern const TCountForm kPauseCountForm;

class TFCountDialog : public TForm {
 public:
  // settings: where the dialog keeps its place (and the part-only choice),
  // or null.
  TFCountDialog(TComponent* owner, TSettings* settings, const TCountForm& form);
  ~TFCountDialog() override;
  const char* ClassName() const override { return "TFCountDialog"; }

  TLabel* LCount = nullptr;
  TEdit* ECount = nullptr;
  TUpDown* UDCount = nullptr;
  TCheckBox* CBActivePartOnly = nullptr;  // null unless the form has it
  TButton *BBOk = nullptr, *BBCancel = nullptr;
  TECFormLanguage* Language = nullptr;

  // The label shows the form's message n instead of its own caption.
  void AskMessage(int n);
  // The number as typed, within the up-down's range.
  int Count() const;
  bool ActivePartOnly() const;

 private:
  TSettings* settings_;
  const char* section_;
  std::unique_ptr<TMeasureNumberSettings> partOnly_;
  std::unique_ptr<TFormBindings> bindings_;
};

// Asks the empty pages after a page break; -1 when the user cancels.
int AskPageCount(TSettings* settings);
// Asks a count of measures; false when the user cancels.
bool AskMeasureCount(TSettings* settings, int& count, bool& partOnly);
// Asks a count from minimum up, starting at position, with the caption
// text above the field (empty: the form's own); 0 when the user cancels.
int AskCountDialog(TSettings* settings, const std::string& caption, int minimum, int position);

void RegisterCountDialogForms();

}  // namespace qs
