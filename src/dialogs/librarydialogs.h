#pragma once
// The dialogs that keep the transposition and instrument libraries: a list
// of each library with Add, Edit, Delete and Close, and a properties
// dialog for one entry. The lists change the library they are given; Close
// writes a changed library to its file, while Esc (or the window's close
// button) puts the library back as it was when the list opened, so that
// nothing stays in memory that the file does not hold.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/forms.h"

namespace qs {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TListView;
class TRadioButton;
class TUpDown;
class TECCharButton;
class TECFormLanguage;
class TMemoryStream;
class TQSTransportDescription;
class TQSInstrumentDescription;
class TQSTransports;
class TQSInstruments;

class TFTransportProperties : public TForm {
 public:
  explicit TFTransportProperties(TComponent* owner);
  ~TFTransportProperties() override;
  const char* ClassName() const override { return "TFTransportProperties"; }

  TLabel *LName = nullptr, *LAll = nullptr;
  TEdit *EName = nullptr, *EAll = nullptr;
  TUpDown* UDAll = nullptr;
  TButton *BBOk = nullptr, *BBCancel = nullptr;
  TECFormLanguage* FLTransportProperties = nullptr;

  // Shows the preset; OK writes its name and one record of the shift.
  void SetTransport(TQSTransportDescription* preset);

 private:
  TQSTransportDescription* preset_ = nullptr;
};

class TFInstrumentProperties : public TForm {
 public:
  // transports: the presets the transposition box offers (may be null).
  TFInstrumentProperties(TComponent* owner, const TQSInstruments* library, const TQSTransports* transports);
  const char* ClassName() const override { return "TFInstrumentProperties"; }

  TLabel *LName = nullptr, *LBrief = nullptr, *LGroup = nullptr, *LInstrument = nullptr, *LLineCount = nullptr,
         *LStaffCount = nullptr, *LClef1 = nullptr, *LClef2 = nullptr, *LClef3 = nullptr, *LTransport = nullptr,
         *LOrder = nullptr, *LAccolade = nullptr;
  TEdit *EName = nullptr, *EBrief = nullptr, *EInstrument = nullptr, *EStaffCount = nullptr, *EOrder = nullptr;
  TComboBox *CBGroup = nullptr, *CBLineCount = nullptr, *CBTransport = nullptr;
  TButton* SBInstrument = nullptr;
  TUpDown *UDStaffCount = nullptr, *UDOrder = nullptr;
  TECCharButton *CBClef1 = nullptr, *CBClef2 = nullptr, *CBClef3 = nullptr, *CBAccolade = nullptr;
  TCheckBox* CBTab = nullptr;
  TRadioButton *RGAccoladeNone = nullptr, *RGAccoladeInstrument = nullptr, *RGAccoladeGroup = nullptr;
  TButton *BBOk = nullptr, *BBCancel = nullptr, *BBHelp = nullptr;
  TECFormLanguage* FLInstrumentProperties = nullptr;

  void SetInstrument(TQSInstrumentDescription* instrument);
  // OK: the instrument takes the controls' values unless the name or the
  // group is missing (then a warning, and the dialog stays). False then.
  bool Store();
  // The warning's text for what is missing; empty when nothing is.
  std::string MissingText() const;
  int Program() const { return program_; }
  void SetProgram(int program);

 private:
  // The constructor's pieces.
  void MakeFields();
  void BindClefButtons();
  void BindAccolade();
  void FillLists(const TQSInstruments* library);
  void UpdateClefs();
  const TQSTransports* transports_;
  TQSInstrumentDescription* instrument_ = nullptr;
  int program_ = 0, accolade_ = 0;
  int clefs_[3] = {1, 1, 1};
};

// What the two lists share: the list view, the buttons, the changed flag
// and the library's state when the list opened.
class TFLibraryList : public TForm {
 public:
  ~TFLibraryList() override;
  TListView* LVNames = nullptr;
  TButton *BBAdd = nullptr, *BBEdit = nullptr, *BBDelete = nullptr, *BBOk = nullptr;
  bool Changed() const { return changed_; }
  // Writes the library (its file by default; tests count the writes).
  std::function<void()> Save;
  // Asks before a delete (the message box by default).
  std::function<bool(const std::string& title, const std::string& question)> Confirm;
  // The dialog's actions, as its buttons run them.
  virtual void AddEntry() = 0;
  virtual void EditEntry() = 0;
  void DeleteEntries();
  // The first selected entry, -1 for none.
  int SelectedIndex() const;
  // Close: writes a changed library and closes with OK.
  void CloseList();

 protected:
  TFLibraryList(TComponent* owner, const char* name, const char* settingsSection);
  void BuildButtons(const char* languageName);
  virtual int EntryCount() const = 0;
  virtual void RemoveEntry(int index) = 0;
  virtual void FillList(int selected) = 0;
  // The library as it is now, and back to that state.
  virtual void Snapshot(TMemoryStream& s) const = 0;
  virtual void Restore(TMemoryStream& s) = 0;
  void TakeSnapshot();
  // Each list's destructor: a list closed otherwise than by Close puts
  // the library back.
  void RestoreUnlessClosed();
  void ListResized();
  void MarkChanged() { changed_ = true; }
  TECFormLanguage* language_ = nullptr;
  const char* section_;

 private:
  std::unique_ptr<TMemoryStream> opened_;
  bool changed_ = false;
  bool closedByButton_ = false;
};

class TFTransportList : public TFLibraryList {
 public:
  TFTransportList(TComponent* owner, TQSTransports& library);
  ~TFTransportList() override;
  const char* ClassName() const override { return "TFTransportList"; }
  void AddEntry() override;
  void EditEntry() override;
  // Shows a preset in its dialog modally; true on OK.
  std::function<bool(TQSTransportDescription& preset)> EditPreset;

 protected:
  int EntryCount() const override;
  void RemoveEntry(int index) override;
  void FillList(int selected) override;
  void Snapshot(TMemoryStream& s) const override;
  void Restore(TMemoryStream& s) override;

 private:
  TQSTransports& library_;
};

class TFInstrumentList : public TFLibraryList {
 public:
  TFInstrumentList(TComponent* owner, TQSInstruments& library, const TQSTransports* transports);
  ~TFInstrumentList() override;
  const char* ClassName() const override { return "TFInstrumentList"; }
  void AddEntry() override;
  void EditEntry() override;
  std::function<bool(TQSInstrumentDescription& instrument)> EditInstrument;

 protected:
  int EntryCount() const override;
  void RemoveEntry(int index) override;
  void FillList(int selected) override;
  void Snapshot(TMemoryStream& s) const override;
  void Restore(TMemoryStream& s) override;

 private:
  TQSInstruments& library_;
  const TQSTransports* transports_;
};

void RegisterLibraryDialogForms();

}  // namespace qs
