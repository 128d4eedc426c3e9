#pragma once
// The localisation engine. One TECLanguage, on the main window, knows the
// interface language and holds its language file in memory; every form
// carries a TECFormLanguage that registers the form, puts the file's texts,
// string lists and fonts into the form's published properties by property
// path, and hands out the form's numbered messages. The English file is the
// source of the program's captions and messages: its forms carry none in
// code, and what another language's file leaves out is shown in English.
// The engine in use is also the one place that decides the data code page
// (DefaultCodePage) of the files that follow the interface language (the
// libraries, the templates): its language's (LanguageCodePage), from the
// start and on every change. A score's file keeps a code page of its own
// (TQSScore::FileCodePage).
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/filemessages.h"
#include "platform/components.h"
#include "uikit/lrf.h"

namespace qs {

class ECLanguageException : public Exception { using Exception::Exception; };

class TECFormLanguage;

class TECLanguage : public TComponent {
 public:
  // Raises ECLanguageException when the engine in use has the same owner.
  explicit TECLanguage(TComponent* owner);
  ~TECLanguage() override;
  const char* ClassName() const override { return "TECLanguage"; }
  const TPropTable& Published() const override;

  // The code ("ENU", "DEU", "FRA", "ITA", "RUS"). Reading loads the file
  // when none has been loaded yet, so every read retries a failed load.
  std::string Language();
  // A code that differs (without regard to case) is stored, applied to
  // every registered form unless the engine is loading, and announced
  // through OnLanguageChange.
  void SetLanguage(const std::string& code);

  bool AutoLoad = false;
  // Take the data from inside the program instead of a file; the program
  // carries none, so with Inner set no language data is found.
  bool Inner = false;
  TNotifyEvent OnLanguageChange;

  void ApplyLanguage(const std::string& code);
  // Reads the file of the current language; a missing file or one of
  // another version keeps what was loaded before.
  void LoadLanguageFile();
  bool IsLoaded() const { return loaded_; }
  const TLanguageData& Data() const { return data_; }

  void AddFormLanguage(TComponent* form);
  void RemoveFormLanguage(TComponent* form);
  std::optional<uint32_t> FindFormRecord(const std::string& formName) const;

  void Loaded() override;

  // Where the file of a language lives: beside the program, named after it.
  static std::string LanguageFileName(const std::string& code);

 private:
  std::string language_;
  bool loaded_ = false;
  TLanguageData data_;
  std::vector<std::pair<std::string, TECFormLanguage*>> forms_;
};

// The engine in use: the first one made, until it goes.
TECLanguage* GlobalLanguage();

// The English file's data (read once, beside the program); null when it
// cannot be read.
const TLanguageData* EnglishLanguageData();

// Message index of a language record in the engine's language, else in
// English; empty when neither file has it.
std::string LanguageMessage(const std::string& record, int index);
// The same, with english for a text that does not come from the language
// files (the names of shipped things, the base's file messages).
std::string LanguageMessage(const std::string& record, int index, const char* english);
// The name an entry of a library the program ships is shown by: those
// entries keep the English names their files give them (shipped, in
// order), and are shown by the messages first, first + 1 ... of record in
// the interface language; any other name is shown as it is.
std::string ShownShippedName(const std::string& name, std::span<const char* const> shipped, const char* record,
                             int first = 0);
// A message about a file in the interface language, its arguments filled in.
std::string FileMessageText(TFileMessage message, const std::vector<std::string>& args);
// Why a file cannot be read, in the interface language, its arguments
// filled in.
std::string ReadMessageText(TReadMessage message, const std::vector<std::string>& args);
// The text of an error for the user: a message about a file or why a file
// cannot be read in the interface language, anything else as it was
// raised.
std::string UserErrorText(const std::exception& e);
// The same for a text that has named the file already: of a failed save
// only why it failed.
std::string UserErrorReason(const std::exception& e);
// What a save that wrote texts its code page could not hold whole tells
// the user, in the interface language: the file, the texts (as
// ChangedTextLines), and, where the interface in another language would
// write them whole, how to keep them.
std::string ChangedTextsReport(const std::string& fileName, const std::vector<TChangedText>& texts);
// Each text with what the file holds for it, a line each (the first ten,
// then "...").
std::string ChangedTextLines(const std::vector<TChangedText>& texts);

void RegisterFormLanguage(TComponent* form);
void UnregisterFormLanguage(TComponent* form);

class TECFormLanguage : public TComponent {
 public:
  // Raises ECLanguageException without an owner.
  explicit TECFormLanguage(TComponent* owner);
  ~TECFormLanguage() override;
  const char* ClassName() const override { return "TECFormLanguage"; }
  const TPropTable& Published() const override;

  // The key of the form's record; empty means the owner's name.
  std::string FormName;
  // The English file lies under the language's: what the language's record
  // leaves out, and every text while no engine is in use, comes from the
  // English record. The program's forms carry no texts in code, so they
  // all set this.
  bool EnglishUnderneath = false;
  std::string GetFormName() const;

  const std::string& Language() const { return language_; }
  // A different code is stored and the form translated (unless loading).
  void SetLanguage(const std::string& code);
  const std::string& ExLanguage() const { return language_; }
  // Stores the code without translating.
  void SetExLanguage(const std::string& code);

  // The codes the form offers; when they no longer hold Language, it
  // becomes the first of them (or empty).
  const TStringList& Languages() const { return offered_; }
  void SetLanguages(const TStringList& codes);

  void Loaded() override;
  // Puts the form's record into the form's properties.
  void ApplyTranslation();
  // Applies one value by path from the owner form, while Language is set.
  void SetPropertyText(const std::string& path, const std::string& value);
  void SetPropertyText(const std::string& path, const TStringList& value);
  void SetPropertyText(const std::string& path, const TFont& value);
  // Message index of the form's record; empty when there is none (with
  // EnglishUnderneath, the English record's message first).
  std::string GetMessage(int index) const;
  // The message, or english when no language file serves it (a form never
  // shows a blank text).
  std::string GetMessage(int index, const char* english) const;

 private:
  void ApplyRecord(const TLanguageData& data, uint32_t record);
  TComponent* ownerForm_;
  std::string language_;
  bool loading_ = false;
  TStringList offered_;
};

}  // namespace qs
