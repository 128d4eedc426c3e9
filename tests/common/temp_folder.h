#pragma once
// A folder of its own for a test's (or a benchmark's) files: made fresh
// under the temporary folder, removed with everything in it when the object
// goes, so that a run leaves nothing behind, also when a test fails half
// way. Every test that writes files keeps them in one of these.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace qs::test {

class TTempFolder {
 public:
  // stem: the start of the folder's name, telling whose it is.
  explicit TTempFolder(const std::string& stem = "qsfolder") {
    std::string pattern = Root() + stem + "XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder under " + Root());
    Path = pattern + "/";
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The path of a file in the folder.
  std::string File(const std::string& name) const { return Path + name; }
  // A new empty folder inside, ending in name (which may hold folders of
  // its own), with a trailing "/"; each call gives another one.
  std::string NewFolder(const std::string& name = "") {
    std::filesystem::path folder = std::filesystem::path(Path) / std::to_string(++made_);
    if (!name.empty()) folder /= name;
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
  }
  // The names of what the folder holds.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path)) names.push_back(e.path().filename());
    return names;
  }

  std::string Path;  // with a trailing "/"

 private:
  // The test runner's folder when it names one, else the system's.
  static std::string Root() {
    if (const char* own = std::getenv("TEST_TMPDIR"); own && *own) return std::string(own) + "/";
    return std::filesystem::temp_directory_path().string() + "/";
  }
  int made_ = 0;
};

}  // namespace qs::test
