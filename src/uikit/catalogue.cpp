/*
 * Supplies the program's message texts, each read from a per-language resource file on first use
 * and kept in memory under a mutex. CatalogueText falls back to English and then to a visible
 * placeholder. The toolkit's own dialog texts are matched by context and English text to message
 * ids from three ordered tables, and platform texts are matched by their enumeration. Language
 * codes are normalised to the known set, with English as the default, and the locale's environment
 * variables can suggest one. ConnectPlatformTexts installs the two lookups as the platform's text
 * sources.
 */
#include "uikit/catalogue.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "base/safefile.h"
#include "base/strings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "uikit/language.h"
#include "uikit/lrf.h"

namespace qs {

namespace {

constexpr const char* kCatalogueRecord = "Messages";

// The catalogues read so far, by language code; read on first use (also
// from the playback threads, hence the lock).
std::mutex catalogueLock;
// A nullopt entry means the file gave no data. The entry stays in the map, so that file is not
// read again.
std::map<std::string, std::optional<TLanguageData>> catalogues;

// The caller has to hold catalogueLock; CatalogueText and ToolkitCatalogueText both take it first.
// A missing file next to the language engine's path is looked for beside the program file instead.
const TLanguageData* Catalogue(const std::string& code) {
  auto it = catalogues.find(code);
  if (it == catalogues.end())
  {
    // The language files beside the program; also where a test moved the
    // program's folder for its own files, the catalogue stays the
    // program's.
    std::string file = TECLanguage::LanguageFileName(code);
    if (!FileExists(file))
      file = ExtractFilePath(platform::ProgramFile()) + platform::kProgramName + "." + code + ".lrf";
    it = catalogues.emplace(code, ReadLanguageFile(file, LanguageCodePage(code))).first;
  }
  // Pointers into a std::map stay valid as other codes are added.
  return it->second ? &*it->second : nullptr;
}

// Returns an empty string when there is no catalogue, no record named kCatalogueRecord, or
// whatever Message returns for a missing id.
std::string Lookup(int id, const std::string& code) {
  const TLanguageData* data = Catalogue(code);
  if (!data) return {};
  const std::optional<uint32_t> record = data->FindFormRecord(kCatalogueRecord);
  return record ? data->Message(*record, id) : std::string();
}

// The code among the program's five, English for any other.
std::string KnownCode(const std::string& language) {
  // Case is ignored and the listed spelling comes back; an empty or unknown name gives the
  // default.
  for (const char* code : kLanguageCodes)
    if (SameText(language, code)) return code;
  return kDefaultLanguage;
}

std::string PlatformText(TPlatformText text, const std::string& language) {
  switch (text) {
    case TPlatformText::ReplaceQuestion: return CatalogueText(TMessageId::ReplaceQuestion, language);
    case TPlatformText::ReplaceTitle: return CatalogueText(TMessageId::ReplaceTitle, language);
    case TPlatformText::PrintTitle: return CatalogueText(TMessageId::PrintTitle, language);
    case TPlatformText::PrinterSetupTitle: return CatalogueText(TMessageId::PrinterSetupTitle, language);
    case TPlatformText::DecimalSeparator: return CatalogueText(TMessageId::DecimalSeparator, language);
    case TPlatformText::SizeUnitByte:
    case TPlatformText::SizeUnitBytes:
    case TPlatformText::SizeUnitKiB:
    case TPlatformText::SizeUnitMiB:
    case TPlatformText::SizeUnitGiB:
    case TPlatformText::SizeUnitTiB:
    case TPlatformText::SizeUnitPiB:
    case TPlatformText::SizeUnitEiB:
      // The offset from SizeUnitByte picks the entry: if SizeUnitKiB is two past SizeUnitByte, the
      // id is SizeUnitFirst + 2. This holds only while both enumerations list the size units in
      // the same consecutive order.
      return CatalogueText(static_cast<int>(TMessageId::SizeUnitFirst) + static_cast<int>(text) -
                               static_cast<int>(TPlatformText::SizeUnitByte),
                           language);
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

}  // namespace

std::string InterfaceLanguage() {
  TECLanguage* engine = GlobalLanguage();
  // With no global engine the default language is used.
  return engine ? KnownCode(engine->Language()) : std::string(kDefaultLanguage);
}

std::string CatalogueText(int id, const std::string& language) {
  // An empty language means the interface language.
  const std::string code = KnownCode(language.empty() ? InterfaceLanguage() : language);
  // The lock is held across both lookups, including the possible first reads of two files.
  std::lock_guard lock(catalogueLock);
  std::string text = Lookup(id, code);
  if (text.empty() && code != kDefaultLanguage) text = Lookup(id, kDefaultLanguage);
  // A text missing in both languages shows as "[message 42]" for id 42, so the gap is visible.
  return text.empty() ? "[message " + std::to_string(id) + "]" : text;
}

std::string CatalogueText(TMessageId id, const std::string& language, const std::string& arg) {
  std::string text = CatalogueText(id, language);
  // Only the first "%s" is replaced: "Replace %s?" with "a.txt" gives "Replace a.txt?", and any
  // further "%s" stays.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

std::string LanguageOfLocale() {
  // The first non-empty variable decides. If it matches no code the result is empty, and later
  // variables are not consulted.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    // The codes begin with the locale's two letters, except English.
    const std::string prefix = UpperCase(std::string(v).substr(0, 2));
    if (prefix == "EN") return kDefaultLanguage;
    for (const char* code : kLanguageCodes)
      if (prefix == std::string(code).substr(0, 2)) return code;
    return {};
  }
  return {};
}

std::string LanguageFromEnvironment() {
  const std::string language = LanguageOfLocale();
  // Empty, meaning no usable locale, falls back to the default.
  return language.empty() ? kDefaultLanguage : language;
}

namespace {

// The toolkit's texts the catalogue holds, from TMessageId::ToolkitTextFirst
// on: the file dialog's, its file list's and the print dialog's.
constexpr std::pair<const char*, const char*> kToolkitTexts[] = {
    {"QFileDialog", "Look in:"},
    {"QFileDialog", "File &name:"},
    {"QFileDialog", "Files of type:"},
    {"QFileDialog", "&Open"},
    {"QFileDialog", "&Save"},
    {"QFileDialog", "Open"},
    {"QFileDialog", "Save As"},
    {"QFileDialog", "Find Directory"},
    {"QFileDialog", "&Choose"},
    {"QFileDialog", "Directory:"},
    {"QFileDialog", "Back"},
    {"QFileDialog", "Forward"},
    {"QFileDialog", "Parent Directory"},
    {"QFileDialog", "Create New Folder"},
    {"QFileDialog", "List View"},
    {"QFileDialog", "Detail View"},
    {"QFileDialog", "Go back"},
    {"QFileDialog", "Go forward"},
    {"QFileDialog", "Go to the parent directory"},
    {"QFileDialog", "Create a New Folder"},
    {"QFileDialog", "Change to list view mode"},
    {"QFileDialog", "Change to detail view mode"},
    {"QFileDialog", "Show &hidden files"},
    {"QFileDialog", "&Rename"},
    {"QFileDialog", "&Delete"},
    {"QFileDialog", "&New Folder"},
    {"QFileDialog", "New Folder"},
    {"QFileDialog", "All Files (*)"},
    {"QFileSystemModel", "Name"},
    {"QFileSystemModel", "Size"},
    {"QFileSystemModel", "Type"},
    {"QFileSystemModel", "Date Modified"},
    {"QFileSystemModel", "Computer"},
    {"QAbstractFileIconProvider", "Folder"},
    {"QAbstractFileIconProvider", "Drive"},
    {"QPlatformTheme", "Cancel"},
    {"QPlatformTheme", "Save"},
    {"QPlatformTheme", "Open"},
    {"QPrintDialog", "&Print"},
    {"QPrintDialog", "&Options >>"},
    {"QPrintDialog", "&Options <<"},
    {"QPrintDialog", "Print to File (PDF)"},
    {"QPrintDialog", "Local file"},
    {"QPrintDialog", "Write PDF file"},
    {"QPrintDialog", "All Pages"},
    {"QPrintDialog", "Odd Pages"},
    {"QPrintDialog", "Even Pages"},
    {"QPrintWidget", "Printer"},
    {"QPrintWidget", "&Name:"},
    {"QPrintWidget", "P&roperties"},
    {"QPrintWidget", "Location:"},
    {"QPrintWidget", "Preview"},
    {"QPrintWidget", "Type:"},
    {"QPrintWidget", "Output &file:"},
    {"QPrintSettingsOutput", "Copies"},
    {"QPrintSettingsOutput", "Print range"},
    {"QPrintSettingsOutput", "Print all"},
    {"QPrintSettingsOutput", "Pages from"},
    {"QPrintSettingsOutput", "to"},
    {"QPrintSettingsOutput", "Pages"},
    {"QPrintSettingsOutput", "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9."},
    {"QPrintSettingsOutput", "Current Page"},
    {"QPrintSettingsOutput", "Selection"},
    {"QPrintSettingsOutput", "Page Set:"},
    {"QPrintSettingsOutput", "Output Settings"},
    {"QPrintSettingsOutput", "Copies:"},
    {"QPrintSettingsOutput", "Collate"},
    {"QPrintSettingsOutput", "Reverse"},
    {"QPrintSettingsOutput", "Options"},
    {"QPrintSettingsOutput", "Color Mode"},
    {"QPrintSettingsOutput", "Color"},
    {"QPrintSettingsOutput", "Grayscale"},
    {"QPrintSettingsOutput", "Double Sided Printing"},
    {"QPrintSettingsOutput", "Off"},
    {"QPrintSettingsOutput", "Long side binding"},
    {"QPrintSettingsOutput", "Short side binding"},
    {"QPrintPropertiesDialog", "Printer Properties"},
    {"QPrintPropertiesDialog", "Job Options"},
    {"QPrintPropertiesWidget", "Page"},
    {"QPrintPropertiesWidget", "Advanced"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them."},
    {"QPageSetupWidget", "Millimeters (mm)"},
    {"QPageSetupWidget", "Points (pt)"},
    {"QPageSetupWidget", "Inches (in)"},
    {"QPageSetupWidget", "Paper"},
    {"QPageSetupWidget", "Page size:"},
    {"QPageSetupWidget", "Width:"},
    {"QPageSetupWidget", "Height:"},
    {"QPageSetupWidget", "Custom"},
    {"QPageSetupWidget", "Paper source:"},
    {"QPageSetupWidget", "Orientation"},
    {"QPageSetupWidget", "Portrait"},
    {"QPageSetupWidget", "Landscape"},
    {"QPageSetupWidget", "Reverse portrait"},
    {"QPageSetupWidget", "Reverse landscape"},
    {"QPageSetupWidget", "Margins"},
    {"QPageSetupWidget", "Page Layout"},
    {"QPageSetupWidget", "Pages per sheet:"},
    {"QPageSetupWidget", "Page order:"},
    {"QPrintDialog", "Left to Right, Top to Bottom"},
    {"QPrintDialog", "Left to Right, Bottom to Top"},
    {"QPrintDialog", "Right to Left, Bottom to Top"},
    {"QPrintDialog", "Right to Left, Top to Bottom"},
    {"QPrintDialog", "Bottom to Top, Left to Right"},
    {"QPrintDialog", "Bottom to Top, Right to Left"},
    {"QPrintDialog", "Top to Bottom, Left to Right"},
    {"QPrintDialog", "Top to Bottom, Right to Left"},
    {"QCupsJobWidget", "Job"},
    {"QCupsJobWidget", "Job Control"},
    {"QCupsJobWidget", "Scheduled printing:"},
    {"QCupsJobWidget", "Print Immediately"},
    {"QCupsJobWidget", "Hold Indefinitely"},
    {"QCupsJobWidget", "Day (06:00 to 17:59)"},
    {"QCupsJobWidget", "Night (18:00 to 05:59)"},
    {"QCupsJobWidget", "Second Shift (16:00 to 23:59)"},
    {"QCupsJobWidget", "Third Shift (00:00 to 07:59)"},
    {"QCupsJobWidget", "Weekend (Saturday to Sunday)"},
    {"QCupsJobWidget", "Specific Time"},
    {"QCupsJobWidget", "Billing information:"},
    {"QCupsJobWidget", "Job priority:"},
    {"QCupsJobWidget", "Banner Pages"},
    {"QCupsJobWidget", "Start:"},
    {"QCupsJobWidget", "End:"},
    {"QCupsJobWidget", "None"},
    {"QCupsJobWidget", "Standard"},
    {"QCupsJobWidget", "Unclassified"},
    {"QCupsJobWidget", "Confidential"},
    {"QCupsJobWidget", "Classified"},
    {"QCupsJobWidget", "Secret"},
    {"QCupsJobWidget", "Top Secret"},
    {"QPlatformTheme", "OK"},
};

// From TMessageId::ToolkitMoreFirst on: the buttons of its questions and
// the colour dialog.
constexpr std::pair<const char*, const char*> kToolkitMoreTexts[] = {
    {"QPlatformTheme", "&Yes"},
    {"QPlatformTheme", "&No"},
    {"QPlatformTheme", "Close"},
    {"QColorDialog", "Select Color"},
    {"QColorDialog", "Hu&e:"},
    {"QColorDialog", "&Sat:"},
    {"QColorDialog", "&Val:"},
    {"QColorDialog", "&Red:"},
    {"QColorDialog", "&Green:"},
    {"QColorDialog", "Bl&ue:"},
    {"QColorDialog", "A&lpha channel:"},
    {"QColorDialog", "&HTML:"},
    {"QColorDialog", "&Basic colors"},
    {"QColorDialog", "&Custom colors"},
    {"QColorDialog", "&Add to Custom Colors"},
    {"QColorDialog", "&Pick Screen Color"},
    {"QColorDialog", "Cursor at %1, %2\nPress ESC to cancel"},
};

// From TMessageId::ToolkitFileMessageFirst on: what the file dialog says
// of a name typed into it, and its side bar's heading.
constexpr std::pair<const char*, const char*> kToolkitFileMessages[] = {
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given."},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?"},
    {"QFileDialog", "Are you sure you want to delete '%1'?"},
    {"QFileDialog", "Could not delete directory."},
    {"QFileDialog", "Recent Places"},
};

}  // namespace

// An unknown pair, or the English interface, returns empty, so the toolkit keeps its own text.
std::string ToolkitCatalogueText(const std::string& context, const std::string& english) {
  // Asked for every file of a listed folder, also from the toolkit's own
  // threads: the index is made once and the texts kept per language.
  static const std::map<std::pair<std::string, std::string>, int> index = [] {
    std::map<std::pair<std::string, std::string>, int> m;
    // Each table numbers its entries consecutively from its own first id, so an entry's position
    // is its offset. Inserting a line shifts every later id in that table, and a repeated pair
    // keeps its first id.
    int id = static_cast<int>(TMessageId::ToolkitTextFirst);
    for (const auto& [c, e] : kToolkitTexts) m.emplace(std::make_pair(c, e), id++);
    id = static_cast<int>(TMessageId::ToolkitMoreFirst);
    for (const auto& [c, e] : kToolkitMoreTexts) m.emplace(std::make_pair(c, e), id++);
    id = static_cast<int>(TMessageId::ToolkitFileMessageFirst);
    for (const auto& [c, e] : kToolkitFileMessages) m.emplace(std::make_pair(c, e), id++);
    return m;
  }();
  // texts caches by code and id, empty results included, so a missing translation is looked up
  // only once per language.
  static std::mutex lock;
  static std::map<std::pair<std::string, int>, std::string> texts;
  const auto it = index.find({context, english});
  if (it == index.end()) return {};
  const std::string code = InterfaceLanguage();
  if (code == kDefaultLanguage) return {};
  // lock is taken before catalogueLock here; no function in this file takes them in the other
  // order.
  std::lock_guard guard(lock);
  auto known = texts.find({code, it->second});
  if (known == texts.end()) {
    std::string text;
    {
      std::lock_guard catalogue(catalogueLock);
      text = Lookup(it->second, code);
    }
    known = texts.emplace(std::make_pair(code, it->second), text).first;
  }
  return known->second;
}

std::string ShortCutCaption(bool ctrl, bool shift, bool alt, const std::string& key) {
  std::string text;
  // Modifier names join in the order Ctrl, Shift, Alt, followed by the key; any separator has to
  // come from the catalogue texts.
  if (ctrl) text += CatalogueText(TMessageId::KeyNameCtrl);
  if (shift) text += CatalogueText(TMessageId::KeyNameShift);
  if (alt) text += CatalogueText(TMessageId::KeyNameAlt);
  return text + key;
}

void ConnectPlatformTexts() {
  // After this the platform's and the toolkit's texts come from this catalogue.
  SetPlatformTextSource(&PlatformText);
  SetToolkitTextSource(&ToolkitCatalogueText);
}

}  // namespace qs
