/*
 * Keeps one process-wide engine (gEngine) and joins each form's translator to it. A
 * TECFormLanguage registers itself when made; while no engine exists it waits in gPending, and the
 * first TECLanguage made takes over that list. The engine reads its language's file into memory,
 * and ApplyLanguage or AddFormLanguage makes each registered form call ApplyTranslation. That call
 * writes the English record first when EnglishUnderneath is set, then the engine's record, into
 * the owner's properties by path. Messages are looked up in the engine's language, then in the
 * English file, then in a built-in English text. Only the engine in use sets the default code
 * page.
 */
#include "uikit/language.h"

#include "uikit/localeformats.h"

#include <algorithm>

#include "base/filemessages.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "platform/controls.h"
#include "platform/paths.h"
#include "uikit/catalogue.h"

namespace qs {
namespace {

// The control and every window inside it painted afresh: controls that
// draw texts of the language themselves (names of keys and notes) show the
// new ones.
void RepaintAll(TWinControl& control) {
  // Each windowed child is walked in turn, so windows nested to any depth are reached; children
  // that are not windowed are not visited themselves.
  control.Invalidate();
  for (int i = 0; i < control.ControlCount(); ++i)
    if (TControl* c = control.Controls(i); c && c->IsWindowed()) RepaintAll(*static_cast<TWinControl*>(c));
}

// Process-wide, window thread only: the engine in use and the form
// components made while there was none.
TECLanguage* gEngine = nullptr;
// Made on the first registration while there is no engine, and freed when it empties or when an
// engine takes it over; null means no form is waiting.
std::vector<TComponent*>* gPending = nullptr;

// Codes compare without regard to case, so "deu" and "DEU" count as the same language.
bool SameCode(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

// The engine in use speaks code: the program's files take its code page.
void SpeakLanguage(const TECLanguage* engine, const std::string& code) {
  // A second engine's language never touches the global code page. An empty code counts as the
  // default language.
  if (engine == gEngine) SetDefaultCodePage(LanguageCodePage(code.empty() ? kDefaultLanguage : code));
}

}  // namespace

TECLanguage* GlobalLanguage() { return gEngine; }

const TLanguageData* EnglishLanguageData() {
  // Read once per place: the file does not change while the program runs
  // (tests move the program's folder).
  static std::string file;
  static std::optional<TLanguageData> data;
  // The cached data is keyed by the file's resolved path: it is read again only when that path
  // differs from the last one. A failed read stays cached as empty until the path changes.
  std::string name = TECLanguage::LanguageFileName(kDefaultLanguage);
  // The English file ships with the program: when its folder is moved
  // (tests, tools) without one, the one beside the running program serves.
  if (!FileExists(name))
    name = ExtractFilePath(platform::ProgramFile()) + platform::kProgramName + "." + kDefaultLanguage + ".lrf";
  if (name != file) {
    file = name;
    data = ReadLanguageFile(name, LanguageCodePage(kDefaultLanguage));
  }
  // Null while the last read of this path failed.
  return data ? &*data : nullptr;
}

void RegisterFormLanguage(TComponent* form) {
  // With an engine in use the form is handed over at once, and translated there if AutoLoad is
  // set; otherwise it waits.
  if (gEngine) {
    gEngine->AddFormLanguage(form);
    return;
  }
  if (!gPending) gPending = new std::vector<TComponent*>;
  gPending->push_back(form);
}

void UnregisterFormLanguage(TComponent* form) {
  if (gEngine) {
    gEngine->RemoveFormLanguage(form);
  } else if (gPending) {
    // Every copy of the pointer is removed. The list is freed once empty, so gPending is null
    // again.
    gPending->erase(std::remove(gPending->begin(), gPending->end(), form), gPending->end());
    if (gPending->empty()) {
      delete gPending;
      gPending = nullptr;
    }
  }
}

// ------------------------------------------------------------ TECLanguage

TECLanguage::TECLanguage(TComponent* owner) : TComponent(owner) {
  // Only the engine in use is compared. A second engine under another owner is allowed, but it
  // does not take the global place.
  if (gEngine && gEngine->Owner() == owner) {
    throw ECLanguageException("Component TECLanguage already exists on that form");
  }
  if (!gEngine) gEngine = this;
  // language_ is still empty here, so the engine in use starts with the default language's code
  // page.
  SpeakLanguage(this, language_);
  // The system dialogs below the engine take their texts from the
  // program's message catalogue.
  ConnectPlatformTexts();
  // The list is moved out and freed before the forms are added. A form that registers during
  // AddFormLanguage then goes straight to this engine, not into the list being walked.
  if (gPending && gEngine == this) {
    std::vector<TComponent*> pending = std::move(*gPending);
    delete gPending;
    gPending = nullptr;
    for (TComponent* form : pending) AddFormLanguage(form);
  }
}

TECLanguage::~TECLanguage() {
  // Only the engine in use gives up the global place; a second engine
  // going must not leave the forms without the first.
  if (gEngine == this) {
    gEngine = nullptr;
    // When the engine in use goes, the files return to the default language's code page.
    SetDefaultCodePage(LanguageCodePage(kDefaultLanguage));
  }
}

const TPropTable& TECLanguage::Published() const {
  // The Language getter goes through Language(), which may load the file, hence the const_cast.
  static const TPropTable table(
      &TComponent::Published(),
      {StringProp<TECLanguage>(
           "Language", [](const TECLanguage& l) { return const_cast<TECLanguage&>(l).Language(); },
           [](TECLanguage& l, const std::string& v) { l.SetLanguage(v); }),
       BoolProp<TECLanguage>(
           "AutoLoad", [](const TECLanguage& l) { return l.AutoLoad; }, [](TECLanguage& l, bool v) { l.AutoLoad = v; }),
       BoolProp<TECLanguage>(
           "Inner", [](const TECLanguage& l) { return l.Inner; }, [](TECLanguage& l, bool v) { l.Inner = v; })});
  return table;
}

std::string TECLanguage::Language() {
  // With Inner set loaded_ never becomes true, so every read calls LoadLanguageFile again.
  if (!loaded_) LoadLanguageFile();
  return language_;
}

void TECLanguage::SetLanguage(const std::string& code) {
  // A code that differs only in case is ignored: the stored spelling stays and no event fires.
  if (SameCode(code, language_)) return;
  language_ = code;
  SpeakLanguage(this, language_);
  // While the engine is loading from a stream, the new code is applied only with AutoLoad; the
  // change event fires either way.
  if (AutoLoad || !(ComponentState() & csLoading)) ApplyLanguage(code);
  Fire(OnLanguageChange, this);
}

void TECLanguage::ApplyLanguage(const std::string& code) {
  // In design mode not even the code is stored, and no file is read.
  if (ComponentState() & csDesigning) return;
  language_ = code;
  SpeakLanguage(this, language_);
  LoadLanguageFile();
  UseLanguageDateNames(code);
  // A form translated here may free or make other forms; walk a copy.
  std::vector<std::pair<std::string, TECFormLanguage*>> forms = forms_;
  // The copy is walked, but each form is checked against the live list first. A form removed by an
  // earlier form's translation is skipped rather than used.
  for (auto& [name, form] : forms)
    if (std::find_if(forms_.begin(), forms_.end(), [f = form](const auto& e) { return e.second == f; }) != forms_.end())
      form->ApplyTranslation();
}

std::string TECLanguage::LanguageFileName(const std::string& code) {
  // For example, code "DEU" gives the program folder, the program's name and ".DEU.lrf".
  return platform::ProgramDir() + platform::kProgramName + "." + code + ".lrf";
}

void TECLanguage::LoadLanguageFile() {
  // An empty code becomes the default language, and the code page follows it.
  if (language_.empty()) {
    language_ = kDefaultLanguage;
    SpeakLanguage(this, language_);
  }
  if (Inner) return;  // the program carries no language data inside
  std::string file = LanguageFileName(language_);
  // The code is used as stored; file names here are case-sensitive, so a
  // code typed in another case still finds the shipped file.
  if (!FileExists(file)) file = LanguageFileName(UpperCase(language_));
  // With no file in either case, the data and loaded_ stay as they were.
  if (!FileExists(file)) return;
  std::optional<TLanguageData> data = ReadLanguageFile(file, LanguageCodePage(language_));
  // An unreadable file likewise keeps the earlier data.
  if (!data) return;
  data_ = std::move(*data);
  loaded_ = true;
}

void TECLanguage::AddFormLanguage(TComponent* form) {
  // Components of any other class are ignored.
  auto* fl = dynamic_cast<TECFormLanguage*>(form);
  if (!fl) return;
  // With AutoLoad the file is read before the first form is translated, so that form's record can
  // be found.
  if (AutoLoad && !loaded_) LoadLanguageFile();
  // The form's name is taken once, here.
  forms_.emplace_back(fl->GetFormName(), fl);
  if (AutoLoad) fl->ApplyTranslation();
}

void TECLanguage::RemoveFormLanguage(TComponent* form) {
  // Every entry with this pointer is removed.
  forms_.erase(std::remove_if(forms_.begin(), forms_.end(), [form](const auto& e) { return e.second == form; }),
               forms_.end());
}

std::optional<uint32_t> TECLanguage::FindFormRecord(const std::string& formName) const {
  // While nothing is loaded, no record is found.
  if (data_.Empty()) return std::nullopt;
  return data_.FindFormRecord(formName);
}

void TECLanguage::Loaded() {
  TComponent::Loaded();
  // After stream loading, an AutoLoad engine reads its file if nothing has been loaded yet.
  if (!loaded_ && AutoLoad) LoadLanguageFile();
}

// -------------------------------------------------------- TECFormLanguage

TECFormLanguage::TECFormLanguage(TComponent* owner)
    : TComponent(owner ? owner : throw ECLanguageException("Owner is not defined or wrong")), ownerForm_(owner) {
  RegisterFormLanguage(this);
}

TECFormLanguage::~TECFormLanguage() { UnregisterFormLanguage(this); }

const TPropTable& TECFormLanguage::Published() const {
  static const TPropTable table(
      &TComponent::Published(),
      {StringProp<TECFormLanguage>(
           "FormName", [](const TECFormLanguage& f) { return f.FormName; },
           [](TECFormLanguage& f, const std::string& v) { f.FormName = v; }),
       StringProp<TECFormLanguage>(
           "Language", [](const TECFormLanguage& f) { return f.Language(); },
           [](TECFormLanguage& f, const std::string& v) { f.SetLanguage(v); }),
       StringProp<TECFormLanguage>(
           "ExLanguage", [](const TECFormLanguage& f) { return f.ExLanguage(); },
           [](TECFormLanguage& f, const std::string& v) { f.SetExLanguage(v); })});
  return table;
}

// When FormName is empty, the owner's name is the record key.
std::string TECFormLanguage::GetFormName() const { return FormName.empty() ? ownerForm_->Name() : FormName; }

void TECFormLanguage::SetLanguage(const std::string& code) {
  if (SameCode(code, language_)) return;
  language_ = code;
  // While loading, translation waits for Loaded.
  if (!(ComponentState() & csLoading)) ApplyTranslation();
}

void TECFormLanguage::SetExLanguage(const std::string& code) {
  // Like SetLanguage but never translates; a code that differs only in case keeps the old
  // spelling.
  if (!SameCode(code, language_)) language_ = code;
}

void TECFormLanguage::SetLanguages(const TStringList& codes) {
  offered_ = codes;
  // An empty list sets an empty code. With an empty code, SetPropertyText applies nothing.
  if (offered_.IndexOf(language_) < 0) SetLanguage(offered_.Count() ? offered_[0] : std::string());
}

void TECFormLanguage::Loaded() {
  // The flag blocks ApplyTranslation while the base Loaded runs. On an exception the flag is
  // cleared and the form translated before it passes on, so the form is neither left blocked nor
  // left untranslated.
  loading_ = true;
  try {
    TComponent::Loaded();
  } catch (...) {
    loading_ = false;
    ApplyTranslation();
    throw;
  }
  loading_ = false;
  ApplyTranslation();
}

void TECFormLanguage::ApplyTranslation() {
  if (loading_) return;
  const std::string name = GetFormName();
  // The English file first: it is the source of the form's texts, and
  // whatever the interface language leaves out shows in English.
  if (EnglishUnderneath && (!gEngine || !SameCode(gEngine->Language(), kDefaultLanguage) || !gEngine->IsLoaded()))
    if (const TLanguageData* english = EnglishLanguageData())
      if (std::optional<uint32_t> record = english->FindFormRecord(name)) ApplyRecord(*english, *record);
  // With no engine, only English is applied and nothing is repainted.
  if (!gEngine) return;
  if (std::optional<uint32_t> record = gEngine->FindFormRecord(name)) ApplyRecord(gEngine->Data(), *record);
  // Only an owner that is a windowed control is repainted.
  if (auto* form = dynamic_cast<TWinControl*>(ownerForm_)) RepaintAll(*form);
}

void TECFormLanguage::ApplyRecord(const TLanguageData& data, uint32_t record) {
  for (const TLanguageEntry& e : data.ReadEntries(record)) {
    // Entries of any other type are skipped.
    switch (e.Type) {
      case static_cast<uint8_t>(TLanguageEntryType::Text):
      case static_cast<uint8_t>(TLanguageEntryType::Text2):
        SetPropertyText(e.Path, e.Text);
        break;
      case static_cast<uint8_t>(TLanguageEntryType::Strings): {
        TStringList lines;
        for (const std::string& line : e.Lines) lines.Add(line);
        SetPropertyText(e.Path, lines);
        break;
      }
      case static_cast<uint8_t>(TLanguageEntryType::Font): {
        // Whole-font assignment: the colour and style are a fresh font's.
        TFont font;
        font.Name = e.Font.Name;
        font.Charset = e.Font.CharSet;
        // The size is set after the name and charset.
        font.SetSize(e.Font.Size);
        SetPropertyText(e.Path, font);
        break;
      }
      default:
        break;
    }
  }
}

void TECFormLanguage::SetPropertyText(const std::string& path, const std::string& value) {
  // A form with no Language set is never translated, not even from English. A value such as
  // "Open", a zero byte, then "x" is cut to "Open".
  if (language_.empty()) return;
  // A string property ends at its first zero byte.
  SetStrProp(*ownerForm_, path, value.substr(0, value.find('\0')));
}

void TECFormLanguage::SetPropertyText(const std::string& path, const TStringList& value) {
  if (!language_.empty()) SetStringsProp(*ownerForm_, path, value);
}

void TECFormLanguage::SetPropertyText(const std::string& path, const TFont& value) {
  if (!language_.empty()) SetFontProp(*ownerForm_, path, value);
}

std::string LanguageMessage(const std::string& record, int index) {
  // With the engine in English the English data answers directly. An empty message in the engine's
  // language falls through to English.
  if (gEngine && !SameCode(gEngine->Language(), kDefaultLanguage))
    if (std::optional<uint32_t> found = gEngine->FindFormRecord(record)) {
      std::string text = gEngine->Data().Message(*found, index);
      if (!text.empty()) return text;
    }
  const TLanguageData* english = EnglishLanguageData();
  std::optional<uint32_t> found = english ? english->FindFormRecord(record) : std::nullopt;
  return found ? english->Message(*found, index) : std::string();
}

std::string LanguageMessage(const std::string& record, int index, const char* english) {
  std::string text = LanguageMessage(record, index);
  return text.empty() ? english : text;
}

std::string ShownShippedName(const std::string& name, std::span<const char* const> shipped, const char* record,
                             int first) {
  // Names compare exactly. For example, with first 5 the second shipped name is shown by message
  // 6, or by its English name when no file has that message.
  for (size_t i = 0; i < shipped.size(); ++i)
    if (name == shipped[i]) return LanguageMessage(record, first + static_cast<int>(i), shipped[i]);
  return name;
}

std::string FileMessageText(TFileMessage message, const std::vector<std::string>& args) {
  // The message's enumerator value is its index in the record.
  return FillInArguments(LanguageMessage(kFileMessageRecord, static_cast<int>(message), FileMessageEnglish(message)),
                         args);
}

std::string ReadMessageText(TReadMessage message, const std::vector<std::string>& args) {
  return FillInArguments(LanguageMessage(kReadMessageRecord, static_cast<int>(message), ReadMessageEnglish(message)),
                         args);
}

std::string UserErrorText(const std::exception& e) {
  if (const auto* read = dynamic_cast<const TReadMessageInfo*>(&e)) return ReadMessageText(read->Message, read->Args);
  const auto* info = dynamic_cast<const TFileMessageInfo*>(&e);
  // An exception of neither kind gives its what() text unchanged.
  if (!info) return e.what();
  return FileMessageText(info->Message, info->Args);
}

std::string UserErrorReason(const std::exception& e) {
  // A read message already gives only the reason. A file message is cut down to its reason by
  // ReasonOnly.
  if (dynamic_cast<const TReadMessageInfo*>(&e)) return UserErrorText(e);
  const auto* info = dynamic_cast<const TFileMessageInfo*>(&e);
  if (!info) return e.what();
  return FileMessageText(ReasonOnly(info->Message), info->Args);
}

std::string ChangedTextLines(const std::vector<TChangedText>& texts) {
  std::string lines;
  constexpr size_t kShown = 10;
  for (size_t i = 0; i < texts.size() && i < kShown; ++i)
    lines += (i ? "\n" : "") + FileMessageText(TFileMessage::TextChanged, {texts[i].Text, texts[i].Written});
  // Twelve texts give ten lines followed by "...".
  if (texts.size() > kShown) lines += "\n...";
  return lines;
}

std::string ChangedTextsReport(const std::string& fileName, const std::vector<TChangedText>& texts) {
  // The first text's code page is named as the file's; an empty list names the current default.
  const CodePage cp = texts.empty() ? DefaultCodePage() : texts.front().In;
  std::string report = FileMessageText(TFileMessage::TextsChanged, {fileName, CodePageName(cp)}) + "\n" +
                       ChangedTextLines(texts);
  // The advice helps only where the file follows the interface language and
  // another language's code page holds them.
  const bool followsInterface =
      std::all_of(texts.begin(), texts.end(), [](const TChangedText& t) { return t.InInterfaceCodePage; });
  // For an empty list all_of is true, so only AnotherFileCodePageHolds decides whether the advice
  // is added.
  if (followsInterface && AnotherFileCodePageHolds(texts, cp))
    report += "\n" + FileMessageText(TFileMessage::TextsChangedAdvice, {});
  return report;
}

std::string TECFormLanguage::GetMessage(int index) const {
  // With EnglishUnderneath the form's name is used as the record and the English fallback applies.
  // Otherwise only the engine's record answers.
  if (EnglishUnderneath) return LanguageMessage(GetFormName(), index);
  if (!gEngine) return {};
  std::optional<uint32_t> record = gEngine->FindFormRecord(GetFormName());
  if (!record) return {};
  return gEngine->Data().Message(*record, index);
}

std::string TECFormLanguage::GetMessage(int index, const char* english) const {
  std::string text = GetMessage(index);
  return text.empty() ? english : text;
}

}  // namespace qs
