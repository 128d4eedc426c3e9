// Names that are not UTF-8 keep their bytes through the file dialog, which
// shows them with replacement characters.
#include <gtest/gtest.h>

#include <string>

#include "base/safefile.h"
#include "platform/dialogs.h"
#include "../common/temp_folder.h"

namespace qs {
namespace {

TEST(FileDialogNames, NamesThatAreNotUtf8KeepTheirBytes) {
  test::TTempFolder folder("qs_latin1_");
  // Latin-1, as an older system or a copied disk writes them: "Lieder ü"
  // and "Partitur été.sfd"; the dialog shows each such byte as U+FFFD.
  const std::string dir = folder.NewFolder("Lieder \xFC");
  const std::string latin1 = dir + "Partitur \xE9t\xE9.sfd";
  SafeSaveText(latin1, "score");
  const std::string shownDir = dir.substr(0, dir.size() - 2) + "\xEF\xBF\xBD/";  // "ü/" as shown
  const std::string shownFile = shownDir + "Partitur \xEF\xBF\xBDt\xEF\xBF\xBD.sfd";
  const std::string utf8 = folder.Path + "Partitur \xC3\xA9t\xC3\xA9.sfd";

  const struct {
    std::string Shown, Proposed, Bytes;
  } cases[] = {
      {shownFile, latin1, latin1},                          // the proposed name, kept
      {shownFile, "", latin1},                              // found in its folder
      {shownDir + "Neu.sfd", latin1, dir + "Neu.sfd"},      // a new name in that folder
      {shownDir + "Gone \xEF\xBF\xBD.sfd", shownDir + "x", dir + "Gone \xEF\xBF\xBD.sfd"},  // nothing to keep
      {utf8, latin1, utf8},                                 // UTF-8 as it is
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameBytes(c.Shown, c.Proposed), c.Bytes) << c.Shown;
  EXPECT_EQ(ReadFileText(FileNameBytes(shownFile, "")), "score");
}

}  // namespace
}  // namespace qs
