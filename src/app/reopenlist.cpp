#include "app/reopenlist.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/safefile.h"
#include "uikit/settings.h"

namespace qs {

namespace {

// Load cuts a stored file name to this many characters.
constexpr size_t kMaxNameLength = 1000;
// Entries that do not read are passed over; beyond this many, a count is
// taken as damaged.
constexpr int kMaxReadEntries = 1000;

}  // namespace

TReopenSettings::TReopenSettings() { LoadDefaults(*this); }

void TReopenSettings::Visit(TSettingsIO& io) {
  io.List("ReopenCount", "Reopen", Entries, kMaxReadEntries, TReopenList::kMaxItems);
}

// The local calendar date as a day number; for example 1970-01-03 gives 2.
int CurrentDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  using namespace std::chrono;
  const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                            day{static_cast<unsigned>(local.tm_mday)}};
  return static_cast<int>(sys_days(date).time_since_epoch().count());
}

std::string FormatReopenDate(int dayNumber) {
  using namespace std::chrono;
  // The inverse of CurrentDay: day 2 formats as "1970-01-03".
  const year_month_day date{sys_days{days{dayNumber}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

bool ParseReopenDate(const std::string& text, int& dayNumber) {
  // Only "YYYY-MM-DD" with digits in every other place passes; on false, dayNumber is left as it
  // was.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  using namespace std::chrono;
  const year_month_day date{year{std::stoi(text.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                            day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
  // Rejects digit strings that name no real day, such as month 13.
  if (!date.ok()) return false;
  dayNumber = static_cast<int>(sys_days(date).time_since_epoch().count());
  return true;
}

bool TReopenList::Contains(const std::string& fileName) const {
  for (const TReopenEntry& e : entries_)
    if (e.FileName == fileName) return true;
  return false;
}

bool TReopenList::Add(const std::string& fileName, int day) {
  // An empty name, a name already listed or a file that does not exist leaves the list unchanged.
  if (fileName.empty() || Contains(fileName) || !FileExists(fileName)) return false;
  entries_.insert(entries_.begin(), TReopenEntry{fileName, day});
  // Newest first, so the oldest entry beyond kMaxItems is dropped.
  if (entries_.size() > static_cast<size_t>(kMaxItems)) entries_.resize(kMaxItems);
  return true;
}

bool TReopenList::Remove(const std::string& fileName) {
  const size_t before = entries_.size();
  std::erase_if(entries_, [&](const TReopenEntry& e) { return e.FileName == fileName; });
  return entries_.size() != before;
}

void TReopenList::Load(TSettings& settings, int today) {
  entries_.clear();
  TReopenSettings stored;
  settings.Load(stored);
  for (const std::string& value : stored.Entries) {
    // "<date>,<file>": a date never holds a comma, a file name may.
    const size_t comma = value.find(',');
    // Values with no comma, or nothing after it, have no file name and are skipped.
    if (comma == std::string::npos || comma + 1 >= value.size()) continue;
    TReopenEntry entry{value.substr(comma + 1, kMaxNameLength), today};
    // If the date does not read, the entry keeps today as its day.
    ParseReopenDate(value.substr(0, comma), entry.Day);
    if (Contains(entry.FileName)) continue;
    entries_.push_back(entry);
    if (entries_.size() == static_cast<size_t>(kMaxItems)) break;
  }
}

void TReopenList::Save(TSettings& settings, const std::vector<std::string>& openFiles, int today) const {
  std::vector<TReopenEntry> written;
  TReopenSettings stored;
  const auto write = [&](const TReopenEntry& e) {
    // At most kMaxStored values are written, each file name only once.
    if (static_cast<int>(written.size()) >= kMaxStored) return;
    for (const TReopenEntry& w : written)
      if (w.FileName == e.FileName) return;
    stored.Entries.push_back(FormatReopenDate(e.Day) + "," + e.FileName);
    written.push_back(e);
  };
  // Open files that are not in the list are written first, dated today.
  for (const std::string& file : openFiles)
    if (!Contains(file) && FileExists(file)) write(TReopenEntry{file, today});
  for (const TReopenEntry& e : entries_) write(e);
  settings.Store(stored);
}

}  // namespace qs
