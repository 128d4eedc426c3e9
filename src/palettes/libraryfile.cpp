/*
 * Shared helpers for the program's library and template files. They read and write a file header
 * made of a signature byte, a header string and a version word, and open a file from a path or the
 * Templates folder, passing the stream to a caller's callback. They also save through a callback
 * into the Templates folder and turn typed names into usable entry names. A library's list of
 * entries is kept in an INI index under numbered keys. Reading the index drops entries that are
 * not plain names or have no template file, and can report each dropped entry as a problem. Those
 * problems become localized messages.
 */
#include "palettes/libraryfile.h"

#include <algorithm>
#include <string_view>

#include "base/exceptions.h"
#include "base/inifile.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "platform/paths.h"
#include "uikit/catalogue.h"
#include "score/record.h"

namespace qs {

// Reads one byte and returns which accepted signature it was. A short stream and an unlisted byte
// both throw EReadError with the caller's message.
uint8_t ReadLibrarySignature(TStream& s, std::initializer_list<uint8_t> accepted, const char* notMessage) {
  uint8_t signature = 0;
  if (s.Read(&signature, 1) != 1 || std::find(accepted.begin(), accepted.end(), signature) == accepted.end())
    throw EReadError(notMessage);
  return signature;
}

// Expects the stream just past the signature. The header string is read and dropped, and a version
// above newest throws, so an older program refuses a newer file.
uint16_t ReadLibraryVersion(TStream& s, uint16_t newest, const char* newerMessage) {
  ReadStreamString(s);
  uint16_t version = s.ReadU16();
  if (version > newest) throw EReadError(newerMessage);
  return version;
}

// Writes signature, header string and version in the order ReadLibrarySignature and
// ReadLibraryVersion read them.
void WriteLibraryHeader(TStream& s, uint8_t signature, const char* header, uint16_t version) {
  s.WriteU8(signature);
  WriteStreamString(s, header);
  s.WriteU16(version);
}

bool LoadLibraryFile(const std::string& path, const std::function<void(TStream&)>& read) {
  // Returns false only for an empty path or a missing file. Anything the file stream or read
  // throws passes to the caller.
  if (path.empty() || !FileExists(path)) return false;
  TFileStream f(path, FileMode::OpenRead);
  read(f);
  return true;
}

bool LoadTemplateFile(const std::string& name, const std::string& ext, const std::function<void(TStream&)>& read) {
  if (name.empty()) return false;
  // FindTemplate gives an empty path when there is no such template, which makes LoadLibraryFile
  // return false.
  return LoadLibraryFile(platform::FindTemplate(ChangeFileExt(name, ext)), read);
}

void SaveTemplateFile(const std::string& name, const std::string& ext, const std::function<void(TStream&)>& write) {
  // Only the name counts: a library entry never leaves the Templates folder.
  std::string file = ChangeFileExt(ExtractFileName(name), ext);
  // When nothing of the name is left, the result is the bare extension, and no file is written.
  if (file == ext) throw EFCreateError("Cannot create file \"" + name + "\". The name is empty.");
  SafeSaveFile(platform::TemplatesDir() + file, write);
}

std::string LocalizedTemplateName(const std::string& name, const std::string& ext, const std::string& language) {
  if (language.empty()) return name;
  // For name "Waltz" and language "de" this asks for "Waltz.DE" plus the extension. That name,
  // with its extension, is returned when a template of that name exists; otherwise the plain name
  // comes back without an extension.
  std::string localized = name + "." + UpperCase(language) + ext;
  return platform::FindTemplate(localized).empty() ? name : localized;
}

// Strips the folder and the extension, for example "dir/Waltz.x" gives "Waltz".
std::string LibraryEntryName(const std::string& path) { return ChangeFileExt(ExtractFileName(path), ""); }

namespace {
// Characters that cannot stand in a library file's name: folder separators,
// control characters and those other file systems refuse.
bool RefusedInFileName(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  // Control characters below 32 and DEL, besides the listed separators and wildcard characters.
  return c < 32 || c == 127 || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
}
}  // namespace

std::string CleanLibraryFileName(const std::string& typed) {
  std::string name;
  // Each refused character becomes '_', so the name keeps its length before trimming.
  for (const char ch : typed) name += RefusedInFileName(ch) ? '_' : ch;
  // Leading and trailing dots and spaces are trimmed; a name made only of them gives an empty
  // result. For example, "  ..My:Song. " becomes "My_Song".
  const size_t first = name.find_first_not_of(". ");
  if (first == std::string::npos) return {};
  name = name.substr(first, name.find_last_not_of(". ") - first + 1);
  constexpr size_t kLongest = 200;
  if (name.size() > kLongest) {
    size_t cut = kLongest;
    // Not inside a character of several bytes.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

bool IsLibraryEntryName(const std::string& name) {
  // "." and ".." pass the character check but name folders, so they are refused here.
  if (name.empty() || name == "." || name == "..") return false;
  for (char ch : name)
    if (RefusedInFileName(ch)) return false;
  return true;
}

std::vector<std::string> ReadLibraryIndex(const TLibraryIndexKeys& keys, std::vector<TLibraryProblem>* problems) {
  std::vector<std::string> entries;
  std::string file = platform::FindLibraryIndex(keys.FileName);
  if (file.empty()) return entries;
  TIniFile ini(file);
  const std::string key = keys.Key;
  // The count is read from Key + "Max" and the entries from Key followed by their number; i is
  // unused.
  for (const auto& [i, entry] : ini.ReadNumberedValues(keys.Section, key + "Max", key)) {
    if (entry.empty()) continue;
    // An entry that names a path would reach files outside the library.
    if (!IsLibraryEntryName(entry) || platform::FindTemplate(ChangeFileExt(entry, keys.Extension)).empty()) {
      // The problem carries an empty Error, which LibraryProblemMessage reports as a missing
      // entry.
      if (problems) problems->push_back({keys.FileName, entry, {}});
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

void WriteLibraryIndex(const TLibraryIndexKeys& keys, const std::vector<std::string>& entries) {
  TIniFile ini(platform::LibraryIndexFileName(keys.FileName));
  const std::string key = keys.Key;
  // All writes happen between BeginUpdate and EndUpdate. The count goes first, then entries
  // numbered from 0, as ReadLibraryIndex reads them.
  ini.BeginUpdate();
  ini.WriteInteger(keys.Section, key + "Max", static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) ini.WriteString(keys.Section, key + std::to_string(i), entries[i]);
  ini.EndUpdate();
}

std::string LibraryProblemMessage(const TLibraryProblem& problem, const std::string& language) {
  // The texts name the entry, then the index file (and the reason); a
  // translation may put them in another order ("%2$s").
  if (problem.Error.empty())
    return Format(CatalogueText(TMessageId::LibraryMissing, language).c_str(), problem.Entry.c_str(),
                  problem.Index.c_str());
  return Format(CatalogueText(TMessageId::LibraryUnreadable, language).c_str(), problem.Entry.c_str(),
                problem.Index.c_str(), problem.Error.c_str());
}

}  // namespace qs
