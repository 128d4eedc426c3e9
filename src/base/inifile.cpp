/*
 * Holds an INI file in memory and writes it back whole. The constructor splits the text into a
 * preamble (the lines before the first section), kept verbatim, and sections of lines: key=value
 * lines are parsed, and every other line is kept raw so that Save puts it back. Sections and keys
 * are looked up without regard to case, and the first match wins. Each write or delete calls Save,
 * which rewrites the whole file through SafeSaveText; while updating_ is above zero it only sets
 * dirty_, and EndUpdate saves once when the count reaches zero. The bounds helpers at the end
 * store a rectangle as "left,top,width,height".
 */
#include "base/inifile.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "base/filemessages.h"
#include "base/safefile.h"

namespace qs {

namespace {
// Strips one pair of matching outer quotes: "a b" reads as a b, while 'x" or a lone quote stays as
// it is. Save writes the value back without the quotes.
std::string Unquote(std::string v) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    return v.substr(1, v.size() - 2);
  return v;
}
}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  // A missing file gives an empty object; the first write creates the file.
  if (!FileExists(fileName_)) return;
  TStringList lines;
  lines.SetText(ReadFileText(fileName_));
  Section* current = nullptr;
  for (const std::string& raw : lines) {
    std::string t = Trim(raw);
    // A header name is trimmed, and a repeated header makes a second section that Find never
    // reaches.
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      sections_.push_back(Section{Trim(t.substr(1, t.size() - 2)), {}});
      current = &sections_.back();
      continue;
    }
    Line line;
    auto eq = t.find('=');
    // A line starting with ';', a line without '=', or one starting with '=' keeps its raw text
    // and has no key, so lookups skip it. The spacing around '=' is lost, so "Key = v" is saved as
    // "Key=v".
    if (!t.empty() && t[0] != ';' && eq != std::string::npos && eq > 0) {
      line.key = Trim(t.substr(0, eq));
      line.value = Unquote(Trim(t.substr(eq + 1)));
    } else {
      line.raw = raw;
    }
    // Lines before the first header go to the preamble verbatim even when they look like
    // key=value, so they cannot be read as keys.
    if (current) current->lines.push_back(std::move(line));
    else preamble_.push_back(raw);
  }
}

const TIniFile::Section* TIniFile::Find(const std::string& section) const {
  for (const auto& s : sections_)
    if (SameText(s.name, section)) return &s;
  return nullptr;
}

TIniFile::Section& TIniFile::FindOrAdd(const std::string& section) {
  // The const_cast is sound because this method is not const and Find returns a pointer into
  // sections_. A new section goes at the end under the name as given.
  if (auto* s = Find(section)) return const_cast<Section&>(*s);
  sections_.push_back(Section{section, {}});
  return sections_.back();
}

// A key that is present with an empty value returns "", not defaultValue.
std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (!l.key.empty() && SameText(l.key, key)) return l.value;
  return defaultValue;
}

// A missing key passes "" and the default on to StrToIntSafe.
int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
  return StrToIntSafe(ReadString(section, key, ""), defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  // Any nonzero number reads as true, so "2" is true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const {
  double v;
  return TryStrToFloat(ReadString(section, key, ""), v) ? v : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Section& s = FindOrAdd(section);
  bool found = false;
  for (auto& l : s.lines)
    if (!l.key.empty() && SameText(l.key, key)) {
      // An unchanged value returns before Save, so writing the same value again does not touch the
      // disk.
      if (l.value == value) return;
      l.value = value;
      found = true;
      break;
    }
  if (!found) {
    // New keys go after the section's last entry, before trailing blank lines.
    size_t at = s.lines.size();
    while (at > 0 && s.lines[at - 1].key.empty() && Trim(s.lines[at - 1].raw).empty()) --at;
    s.lines.insert(s.lines.begin() + static_cast<long>(at), Line{key, value, {}});
  }
  Save();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  // %.15g writes 15 significant digits: 0.1 is saved as 0.1, not as its 17-digit form.
  WriteString(section, key, Format("%.15g", value));
}

bool TIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (!l.key.empty() && SameText(l.key, key)) return true;
  return false;
}

TStringList TIniFile::ReadSection(const std::string& section) const {
  TStringList out;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (!l.key.empty()) out.Add(l.key);
  return out;
}

TStringList TIniFile::ReadSectionValues(const std::string& section) const {
  TStringList out;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (!l.key.empty()) out.Add(l.key + "=" + l.value);
  return out;
}

namespace {
// The number a key's digits spell as std::to_string writes it (no sign,
// no leading zero), below limit; -1 otherwise.
int PlainNumber(std::string_view digits, int limit) {
  // Accepts only the digits std::to_string writes, so "Item07", "Item+7" and "Item-1" do not count
  // as numbers. The limit of 10 digits keeps n within int64_t while it is built up. "12" with a
  // limit of 10 gives -1.
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return -1;
  int64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n < limit ? static_cast<int>(n) : -1;
}
}  // namespace

std::vector<TIniFile::TNumberedValue> TIniFile::ReadNumberedValues(const std::string& section,
                                                                    const std::string& countKey,
                                                                    const std::string& prefix, int most,
                                                                    TNegativeCount negative) const {
  int count = -1;
  const bool counted = TryStrToInt(ReadString(section, countKey, ""), count);
  if (!counted) count = -1;
  // A count above 0 is capped at most, a count of 0 reads nothing, and a missing, unreadable or
  // negative count reads up to most.
  const int below = count > 0 ? std::min(count, most) : count == 0 ? 0 : most;
  std::vector<TNumberedValue> values;
  std::unordered_set<int> seen;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines) {
      if (l.key.size() <= prefix.size() || !SameText(std::string_view(l.key).substr(0, prefix.size()), prefix))
        continue;
      const int i = PlainNumber(std::string_view(l.key).substr(prefix.size()), below);
      // The first key of a name is the one read, as ReadString reads it.
      if (i >= 0 && seen.insert(i).second) values.push_back({i, l.value});
    }
  // File order is not number order, so the values are sorted. With a count present, gaps stay:
  // Count=5 with Item0, Item1 and Item3 returns 0, 1 and 3.
  std::sort(values.begin(), values.end(),
            [](const TNumberedValue& a, const TNumberedValue& b) { return a.Number < b.Number; });
  if (count < 0) {
    // Without a count the list runs to the first missing key.
    size_t run = 0;
    while (run < values.size() && values[run].Number == static_cast<int>(run)) ++run;
    // Without a count, Item0, Item1 and Item3 shrink to 0 and 1.
    values.resize(run);
  }
  const int held = static_cast<int>(values.size());
  // Count=5 holding 3 entries counts as damaged. A negative count is damaged only under
  // TNegativeCount::Damaged, and a missing count is never reported, because counted is false.
  const bool damaged = count < 0 ? negative == TNegativeCount::Damaged : count > held;
  if (counted && damaged && DamagedCountHandler) DamagedCountHandler(fileName_, count, held);
  return values;
}

TStringList TIniFile::ReadSections() const {
  TStringList out;
  for (const auto& s : sections_) out.Add(s.name);
  return out;
}

void TIniFile::EraseSection(const std::string& section) {
  // Only the first section with the name is removed, and nothing is saved when none matches.
  for (auto it = sections_.begin(); it != sections_.end(); ++it)
    if (SameText(it->name, section)) {
      sections_.erase(it);
      Save();
      return;
    }
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  if (const Section* cs = Find(section)) {
    auto& lines = const_cast<Section*>(cs)->lines;
    // Deletes only the first matching key; a later duplicate then becomes the one that ReadString
    // finds.
    for (auto it = lines.begin(); it != lines.end(); ++it)
      if (!it->key.empty() && SameText(it->key, key)) {
        lines.erase(it);
        Save();
        return;
      }
  }
}

void TIniFile::EndUpdate() {
  // Does nothing while updating_ is already 0, and saves only if a write came in during the
  // update.
  if (updating_ > 0 && --updating_ == 0 && dirty_) Save();
}

void TIniFile::Save() {
  if (updating_ > 0) {
    dirty_ = true;
    return;
  }
  dirty_ = false;
  std::string out;
  // Every line, the raw ones included, ends in "\n", and section names are written as trimmed.
  for (const auto& p : preamble_) out += p + "\n";
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\n";
    for (const auto& l : s.lines) out += (l.key.empty() ? l.raw : l.key + "=" + l.value) + "\n";
  }
  SafeSaveText(fileName_, out);
}

// ---------------------------------------------------------------- bounds

TRect ParseBounds(std::string value, const TRect& current) {
  int left = TakeIntField(',', value, current.Left);
  int top = TakeIntField(',', value, current.Top);
  int width = TakeIntField(',', value, current.Width());
  int height = StrToIntSafe(value, current.Height());
  // A window lying wholly left of or above 0 moves to 0: a left of -900 with a width of 800
  // becomes 0, while -500 stays.
  if (left < -width) left = 0;
  if (top < -height) top = 0;
  return Bounds(left, top, width, height);
}

std::string FormatBounds(const TRect& b) {
  // Writes the four fields in the order ParseBounds reads them.
  return Format("%d,%d,%d,%d", b.Left, b.Top, b.Width(), b.Height());
}

bool ReadFormBounds(const TIniFile& ini, const std::string& section, TRect& bounds) {
  std::string v = ini.ReadString(section, "Bounds", "");
  if (v.empty()) return false;
  // The current bounds go in as the defaults for the fields; a missing or empty value returns
  // false and leaves bounds untouched.
  bounds = ParseBounds(v, bounds);
  return true;
}

void WriteFormBounds(TIniFile& ini, const std::string& section, const TRect& bounds) {
  // Saves at once unless an update is open, like every other WriteString.
  ini.WriteString(section, "Bounds", FormatBounds(bounds));
}

}  // namespace qs
