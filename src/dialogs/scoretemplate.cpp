/*
 * Writes and reads score templates: a signature byte, a header string, a version and a field
 * count, then the fields in a fixed order, each read only when the count reaches its number, so a
 * file with fewer fields leaves the rest of the setup as it was. Part records carry their own
 * field counts, and so do their staves. Template names are gathered from the user's data folder
 * and the shipped folder; shipped templates get their titles and part names in the interface
 * language. Page lengths move between tenths and the chosen unit as up-down positions or text.
 */
#include "dialogs/scoretemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "base/exceptions.h"
#include "base/safefile.h"
#include "base/stream.h"
#include "base/strings.h"
#include "dialogs/libraries.h"
#include "palettes/libraryfile.h"
#include "platform/paths.h"
#include "score/metrix.h"
#include "uikit/catalogue.h"
#include "uikit/language.h"

namespace qs {

const char* const kTemplateHeader = "Quavero template file";

namespace {

constexpr uint8_t kSignature = 252;
constexpr uint16_t kPartFields = 6, kStaffFields = 3;
const char* const kNotTemplate = "This is not Quavero template file";

// The table itself is not read; only the index is clamped, e.g. index 9 with count 6 becomes 5 and
// -1 becomes 0.
int IndexIn(const int* values, int count, int index) { return std::clamp(index, 0, count - 1); }

void WriteLines(TStream& s, const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  WriteStreamStrings(s, list);
}

void Damaged() { throw EReadError(kNotTemplate); }

// A count that the file gives, within 0..limit.
int ReadCount(TStream& s, int limit) {
  // A count above the limit throws, so no loop runs over an oversized count.
  const int count = s.ReadU16();
  if (count > limit) Damaged();
  return count;
}

// Staves are written with their own field count, accolades without one; ReadPart expects exactly
// this order.
void WritePart(TStream& s, const TSetupPart& part) {
  s.WriteU16(kPartFields);
  WriteStreamString(s, part.Name);
  WriteStreamString(s, part.ShortName);
  s.WriteU8(part.Program);
  s.WriteU8(part.Key);
  s.WriteU16(static_cast<uint16_t>(part.Staves.size()));
  for (const TSetupStaff& staff : part.Staves) {
    s.WriteU16(kStaffFields);
    s.WriteU8(staff.Clef);
    s.WriteU16(static_cast<uint16_t>(staff.Voices));
    s.WriteU16(static_cast<uint16_t>(staff.Lines));
  }
  s.WriteU16(static_cast<uint16_t>(part.Accolades.size()));
  for (const TSetupAccolade& a : part.Accolades) {
    s.WriteU8(a.Kind);
    s.WriteU16(a.Span);
  }
}

// The fields a record has beyond those the reader knows are passed over
// only when they are whole fields it knows how to skip; records are not
// framed, so a part or staff record of more fields than this program
// writes is damaged.
TSetupPart ReadPart(TStream& s) {
  TSetupPart part;
  // The list is emptied so that a record of fewer than five fields yields a part with no staves.
  part.Staves.clear();
  const int fields = s.ReadU16();
  if (fields > kPartFields) Damaged();
  if (fields >= 1) part.Name = ReadStreamString(s);
  if (fields >= 2) part.ShortName = ReadStreamString(s);
  if (fields >= 3) part.Program = s.ReadU8();
  if (fields >= 4) part.Key = s.ReadU8();
  if (fields >= 5) {
    const int staves = ReadCount(s, kMaxSetupStaves);
    for (int i = 0; i < staves; ++i) {
      TSetupStaff staff;
      const int k = s.ReadU16();
      if (k > kStaffFields) Damaged();
      if (k >= 1) staff.Clef = s.ReadU8();
      if (k >= 2) {
        staff.Voices = s.ReadU16();
        // A voice count outside 1..kMaxSetupVoices rejects the whole file.
        if (staff.Voices < 1 || staff.Voices > kMaxSetupVoices) Damaged();
      }
      // Only the low byte is kept, capped at 12: 0x0105 gives 5, and 300 (low byte 44) gives 12.
      if (k >= 3) staff.Lines = std::min<int>(s.ReadU16() & 0xFF, 12);
      // The tablature flag is not stored; a staff is tablature exactly when its clef byte is 13.
      staff.Tablature = staff.Clef == 13;
      part.Staves.push_back(staff);
    }
  }
  if (fields >= 6) {
    const int accolades = ReadCount(s, kMaxTemplateAccolades);
    for (int i = 0; i < accolades; ++i) {
      TSetupAccolade a;
      // Kind and span are taken as stored, without range checks.
      a.Kind = s.ReadU8();
      a.Span = s.ReadU16();
      part.Accolades.push_back(a);
    }
  }
  return part;
}

bool ToBool(uint8_t b) { return b != 0; }

}  // namespace

int TScoreSetup::MeterUnit() const { return kMeterUnits[IndexIn(kMeterUnits, 6, UnitIndex)]; }
int TScoreSetup::PickupUnit() const { return kPickupUnits[IndexIn(kPickupUnits, 7, PickupUnitIndex)]; }
uint16_t TScoreSetup::MeterWord() const {
  // The unit goes in the low byte and the beats, clamped to 1..128, in the high byte: a unit of 4
  // with 3 beats gives 3 << 8 | 4 = 772.
  return static_cast<uint16_t>(MeterUnit() | (std::clamp(Beats, 1, 128) << 8));
}
uint16_t TScoreSetup::PickupWord() const {
  // Without a pickup the word is the fixed value 4; with one, the count is clamped to 0..128 and
  // packed the same way as MeterWord.
  return Pickup ? static_cast<uint16_t>(PickupUnit() | (std::clamp(PickupCount, 0, 128) << 8)) : 4;
}

// The order here must match the field numbers ReadScoreTemplate checks; lengths go out as up-down
// positions in the setup's unit, which is written after them.
void WriteScoreTemplate(TStream& s, const TScoreSetup& setup) {
  s.WriteU8(kSignature);
  WriteStreamString(s, kTemplateHeader);
  s.WriteU16(kTemplateVersion);
  s.WriteU16(kTemplateFieldCount);
  WriteLines(s, setup.Title);
  WriteLines(s, setup.Author);
  s.WriteU16(static_cast<uint16_t>(setup.Parts.size()));
  for (const TSetupPart& part : setup.Parts) WritePart(s, part);
  s.WriteI32(setup.Tempo);
  s.WriteI32(setup.Beats);
  s.WriteI32(setup.UnitIndex);
  s.WriteU8(setup.Pickup ? 1 : 0);
  s.WriteI32(setup.PickupCount);
  s.WriteI32(setup.PickupUnitIndex);
  s.WriteI32(SetupLengthPosition(setup.Interval, setup.Unit));
  s.WriteI32(setup.Scale);
  s.WriteI32(setup.Placing);
  s.WriteI32(setup.Join);
  s.WriteU8(setup.HorzAlign ? 1 : 0);
  s.WriteU8(setup.VertAlign ? 1 : 0);
  s.WriteI32(setup.Paper);
  for (double m : setup.Margins) s.WriteI32(SetupLengthPosition(m, setup.Unit));
  s.WriteI32(SetupLengthPosition(setup.Width, setup.Unit));
  s.WriteI32(SetupLengthPosition(setup.Height, setup.Unit));
  s.WriteU8(setup.Portrait ? 1 : 0);
  s.WriteI32(setup.Unit);
  s.WriteU8(setup.PartNames ? 1 : 0);
}

void ReadScoreTemplate(TStream& s, TScoreSetup& setup) {
  // Each of these checks throws EReadError before anything is read into the setup.
  if (s.ReadU8() != kSignature) throw EReadError(kNotTemplate);
  if (ReadStreamString(s) != kTemplateHeader) throw EReadError(kNotTemplate);
  // Only a version above kTemplateVersion is refused; the count read next decides how many of the
  // fields follow.
  if (s.ReadU16() > kTemplateVersion) throw EReadError("Version of file is more then $0100");
  const int n = s.ReadU16();
  // Read into a copy: a damaged file changes nothing.
  TScoreSetup r = setup;
  if (n >= 1) r.Title = ReadStreamStringLines(s);
  if (n >= 2) r.Author = ReadStreamStringLines(s);
  if (n >= 3) {
    const int parts = ReadCount(s, kMaxTemplateParts);
    r.Parts.clear();
    for (int i = 0; i < parts; ++i) r.Parts.push_back(ReadPart(s));
    // A part list that turns out empty counts as damaged, so a loaded template always has a part.
    if (r.Parts.empty()) Damaged();
  }
  // The 16-bit up-down positions, sign-extended.
  auto pos = [&s] { return static_cast<int>(static_cast<int16_t>(s.ReadI32())); };
  auto i32 = [&s] { return s.ReadI32(); };
  // A stored 0xFFFFFFFF reads as -1 through the 16-bit sign extension and is then clamped up to 1.
  if (n >= 4) r.Tempo = std::clamp(pos(), 1, 512);
  if (n >= 5) r.Beats = std::clamp(pos(), 1, 128);
  if (n >= 6) r.UnitIndex = IndexIn(kMeterUnits, 6, i32());
  if (n >= 7) r.Pickup = ToBool(s.ReadU8());
  if (n >= 8) r.PickupCount = std::clamp(pos(), 0, 128);
  if (n >= 9) r.PickupUnitIndex = IndexIn(kPickupUnits, 7, i32());
  // The lengths are whole units of the unit, which comes after them.
  int lengths[7] = {};  // interval, margins, width, height
  bool have[7] = {};
  // An absent field leaves have false, so the copy keeps the value it already had.
  auto length = [&](int field, int i) {
    if (n < field) return;
    lengths[i] = std::clamp(pos(), 0, 10000);
    have[i] = true;
  };
  length(10, 0);
  if (n >= 11) r.Scale = std::clamp(i32(), 50, 200);
  if (n >= 12) r.Placing = std::clamp(i32(), 10, 255);
  if (n >= 13) r.Join = std::clamp(i32(), 0, 65);
  if (n >= 14) r.HorzAlign = ToBool(s.ReadU8());
  if (n >= 15) r.VertAlign = ToBool(s.ReadU8());
  if (n >= 16) r.Paper = std::clamp(i32(), 0, 27);
  // Fields 17 to 20 are the four margins, in slots 1 to 4.
  for (int i = 0; i < 4; ++i) length(17 + i, 1 + i);
  length(21, 5);
  length(22, 6);
  if (n >= 23) r.Portrait = ToBool(s.ReadU8());
  if (n >= 24) r.Unit = std::clamp(i32(), 0, 2);
  if (n >= 25) r.PartNames = ToBool(s.ReadU8());
  double* into[7] = {&r.Interval, &r.Margins[0], &r.Margins[1], &r.Margins[2], &r.Margins[3], &r.Width, &r.Height};
  // Only the lengths the file gave are converted, each with the unit just read (or the setup's own
  // unit when the file has no field 24).
  for (int i = 0; i < 7; ++i)
    if (have[i]) *into[i] = SetupLengthFrom(lengths[i], r.Unit);
  // The caller's setup is replaced only after every read has succeeded.
  setup = std::move(r);
}

void SaveScoreTemplate(const std::string& fileName, const TScoreSetup& setup) {
  SafeSaveFile(fileName, [&setup](TStream& s) { WriteScoreTemplate(s, setup); });
}

void LoadScoreTemplate(const std::string& fileName, TScoreSetup& setup) {
  // A failure to open or read throws to the caller and leaves setup untouched.
  TFileStream s(fileName, FileMode::OpenRead);
  ReadScoreTemplate(s, setup);
}

bool IsValidTemplateName(const std::string& name) {
  // A name must be 1 to 100 bytes, must not start with a dot or a space, and must hold no control
  // character, slash, backslash or DEL; bytes from 128 up pass, so UTF-8 names are kept.
  if (name.empty() || name.size() > 100 || name[0] == '.' || name[0] == ' ') return false;
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\' || c == 127) return false;
  return true;
}

namespace {
std::string ShippedTemplatesDir() { return platform::ProgramDir() + "resources/Templates/"; }

void AddNames(const std::string& dir, std::map<std::string, std::string>& names) {
  std::error_code ec;
  // With the error_code form, a missing or unreadable folder yields no names instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string file = entry.path().filename().string();
    if (!SameText(ExtractFileExt(file), kTemplateExtension)) continue;
    const std::string name = ChangeFileExt(file, "");
    // Keys are upper-cased and emplace keeps the first entry, so a user template shadows a shipped
    // one whose name differs only in case.
    if (IsValidTemplateName(name)) names.emplace(UpperCase(name), name);
  }
}
}  // namespace

std::vector<std::string> TemplateNames() {
  std::map<std::string, std::string> names;
  // The user's folder is read first so its names win over the shipped ones.
  AddNames(platform::DataDir() + "Templates/", names);
  AddNames(ShippedTemplatesDir(), names);
  std::vector<std::string> out;
  // The map orders the names by their upper-cased form.
  for (auto& [key, name] : names) out.push_back(name);
  return out;
}

namespace {
// The shipped templates as their files give them, in the order of their
// translations among the wizard's messages: the file names (from 9 on),
// the titles (from 16 on), and the part names that are no instrument's of
// the library, each followed by its short name (from 21 on).
constexpr const char* kWizardRecord = "FNewComposition";
constexpr const char* kShippedTemplateNames[] = {"Solo piano", "Voice and piano", "SATB choir", "String quartet",
                                                 "Lead sheet", "Guitar with tablature", "Rock band"};
constexpr int kShippedTemplateFirst = 9;
constexpr const char* kShippedTitles[] = {"Piano piece", "Song", "Chorale", "String quartet", "Guitar piece"};
constexpr int kShippedTitleFirst = 16;
constexpr const char* kShippedPartNames[] = {"Violin I", "Vln. I",   "Violin II", "Vln. II", "Melody",
                                             "Mel.",     "Electric bass", "E. Bass", "Keyboard", "Kbd."};
constexpr int kShippedPartNameFirst = 21;

// A name counts as shipped only when it is valid, is in the shipped list and no user file of that
// name exists.
bool IsShippedTemplate(const std::string& name) {
  const std::string user = UserTemplateFile(name);
  return !user.empty() && !FileExists(user) &&
         std::find(std::begin(kShippedTemplateNames), std::end(kShippedTemplateNames), name) !=
             std::end(kShippedTemplateNames);
}

// The instruments of a library file the program ships; none when it
// cannot be read.
std::vector<std::unique_ptr<TQSInstrumentDescription>> ShippedInstruments(const std::string& file) {
  TQSInstruments library;
  try {
    // Any Exception while loading gives an empty list, which makes the callers fall back to the
    // wizard's messages.
    LoadLibraryFile(ShippedTemplatesDir() + file, [&](TStream& s) { library.LoadFromStream(s); });
  } catch (const Exception&) {
    return {};
  }
  return std::move(library.Items);
}
}  // namespace

std::string ShownTemplateName(const std::string& name) {
  if (!IsShippedTemplate(name)) return name;
  // The file name is translated through the wizard's messages, starting at entry 9.
  return ShownShippedName(name, kShippedTemplateNames, kWizardRecord, kShippedTemplateFirst);
}

void ShowShippedTemplate(const std::string& name, TScoreSetup& setup) {
  if (!IsShippedTemplate(name)) return;
  for (std::string& line : setup.Title) line = ShownShippedName(line, kShippedTitles, kWizardRecord, kShippedTitleFirst);
  // The libraries of all languages are made from one list, instrument for
  // instrument in the same order.
  const std::string language = InterfaceLanguage();
  const auto english = ShippedInstruments("Default.int");
  // For an English interface the shown list stays empty, so its size never matches and every part
  // falls through to the wizard's messages.
  const auto shown = SameText(language, "ENU") ? decltype(english){} : ShippedInstruments("Default." + language + ".int");
  for (TSetupPart& part : setup.Parts) {
    const auto instrument = std::find_if(english.begin(), english.end(), [&](const auto& d) { return d->Name == part.Name; });
    // When no instrument matches, at equals the list size; it is used only in the matched branch.
    const auto at = static_cast<size_t>(instrument - english.begin());
    // Libraries are paired by position, so a translation is taken only when both have the same
    // number of instruments.
    if (instrument != english.end() && shown.size() == english.size()) {
      part.Name = shown[at]->Name;
      part.ShortName = shown[at]->ShortName;
      continue;
    }
    part.Name = ShownShippedName(part.Name, kShippedPartNames, kWizardRecord, kShippedPartNameFirst);
    part.ShortName = ShownShippedName(part.ShortName, kShippedPartNames, kWizardRecord, kShippedPartNameFirst);
  }
}

std::string FindTemplateFile(const std::string& name) {
  // An invalid name gives an empty string, which callers take as no file.
  if (!IsValidTemplateName(name)) return {};
  return platform::FindTemplate(name + kTemplateExtension);
}

std::string UserTemplateFile(const std::string& name) {
  if (!IsValidTemplateName(name)) return {};
  return IncludeTrailingPathDelimiter(platform::TemplatesDir()) + name + kTemplateExtension;
}

double SetupLengthIn(double tenths, int unit) {
  // The unit is clamped to 0..2 before it is cast to TQSMetrix.
  return static_cast<double>(TenthsToMetrix(static_cast<TQSMetrix>(std::clamp(unit, 0, 2)), tenths));
}

double SetupLengthFrom(double value, int unit) {
  return static_cast<double>(MetrixToTenths(static_cast<TQSMetrix>(std::clamp(unit, 0, 2)), value));
}

int SetupLengthPosition(double tenths, int unit) {
  const double v = SetupLengthIn(tenths, unit);
  if (!std::isfinite(v)) return 0;
  // NaN or infinity gives 0; other values are rounded and kept within 0..10000, the range
  // ReadScoreTemplate accepts for lengths.
  return static_cast<int>(std::clamp<long long>(std::llround(v), 0, 10000));
}

// Unit 1 is written with three decimals, unit 2 as a whole number, and any other unit with one
// decimal: 12.5 with one decimal gives 12, separator, 5.
std::string FormatSetupLength(long double value, int unit) {
  char buffer[64];
  const double v = static_cast<double>(value);
  const int kind = std::clamp(unit, 0, 2);
  // The unit and the decimal separator as the interface language writes
  // them; never the locale's, which may be of another language.
  const std::string unitText = CatalogueText(static_cast<int>(TMessageId::LengthUnitFirst) + kind);
  if (!std::isfinite(v)) return "0" + unitText;
  const std::string separator = CatalogueText(TMessageId::DecimalSeparator);
  auto fixed = [&](double x, int decimals) {
    long long scale = decimals == 3 ? 1000 : 10;
    long long whole = std::llround(std::fabs(x) * static_cast<double>(scale));
    // The minus sign appears only when the rounded value is not zero, so -0.04 with one decimal
    // prints as 0, separator, 0.
    std::snprintf(buffer, sizeof buffer, "%s%lld", x < 0 && whole != 0 ? "-" : "", whole / scale);
    std::string text = buffer;
    // The fraction is zero-padded to the number of decimals: 1.05 with three decimals gives 050
    // after the separator.
    std::snprintf(buffer, sizeof buffer, "%0*lld", decimals, whole % scale);
    return text + separator + buffer;
  };
  switch (kind) {
    case 1: return fixed(v, 3) + unitText;
    case 2: std::snprintf(buffer, sizeof buffer, "%lld", std::llround(v)); return std::string(buffer) + unitText;
    default: return fixed(v, 1) + unitText;
  }
}

// Leading spaces are skipped, and the first dot or comma is the decimal point; reading stops at
// any other character. No sign is accepted and no digit gives 0: "12,5 mm" gives 12.5, while "-3"
// and "abc" both give 0.
long double ParseSetupLength(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long double whole = 0, fraction = 0, scale = 1;
  bool point = false, any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (point) {
        scale /= 10;
        fraction += (c - '0') * scale;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      break;
    }
  }
  return any ? whole + fraction : 0;
}

}  // namespace qs
