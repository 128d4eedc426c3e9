#pragma once
// Helpers of the library-file tests: a program folder of their own and the
// shipped resources.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "damaged_copies.h"
#include "platform/paths.h"
#include "temp_folder.h"

namespace qs::test {

// A fresh folder that the program takes for its own while the object
// lives; with `shipped` its "resources" are the repository's.
class TProgramFolder {
 public:
  explicit TProgramFolder(bool shipped = false) : folder_("qslib.") {
    if (shipped) std::filesystem::create_directory_symlink(ShippedResources(), folder_.Path + "resources");
    platform::SetProgramDirForTesting(folder_.Path);
  }
  ~TProgramFolder() { platform::SetProgramDirForTesting(""); }
  TProgramFolder(const TProgramFolder&) = delete;
  TProgramFolder& operator=(const TProgramFolder&) = delete;

  const std::string& Dir() const { return folder_.Path; }
  static std::string ShippedResources() { return std::string(QS_SOURCE_DIR) + "/resources/"; }

 private:
  TTempFolder folder_;
};

}  // namespace qs::test
