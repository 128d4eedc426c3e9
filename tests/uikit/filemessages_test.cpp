// Messages about files reach the user in the interface language: every
// language file holds them, the English file as the program raises them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/filemessages.h"
#include "common/temp_folder.h"
#include "platform/components.h"
#include "platform/paths.h"
#include "uikit/language.h"
#include "uikit/lrf.h"

namespace qs {
namespace {

// The numbered messages of a readable language source, in their order.
std::vector<std::string> SourceMessages(const std::string& code, const char* record = kFileMessageRecord) {
  // Reads resources/lang/<code>/<record>.txt from the source tree. If the file is missing, the
  // stream fails at once and the list comes back empty.
  std::ifstream in(std::string(QS_SOURCE_DIR) + "/resources/lang/" + code + "/" + record + ".txt");
  std::vector<std::string> messages;
  std::string line;
  while (std::getline(in, line)) {
    // Only lines that start with '#' and hold " = " count as messages; all other lines are
    // skipped.
    if (line.rfind('#', 0) != 0) continue;
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    // The number between '#' and " = " must equal the message's position. For example, "#0 = A"
    // then "#1 = B" gives {"A", "B"}, and a gap or a repeat fails here.
    EXPECT_EQ(line.substr(1, eq - 1), std::to_string(messages.size())) << code;
    messages.push_back(line.substr(eq + 3));
  }
  return messages;
}

// The messages about files and the reasons a file cannot be read.
TEST(FileMessageTexts, EveryLanguageHoldsEveryMessage) {
  // Each row pairs a record name and its message count with the program's built-in English text
  // for index i.
  const struct {
    const char* Record;
    int Count;
    std::function<const char*(int)> English;
  } records[] = {
      {kFileMessageRecord, kFileMessageCount, [](int i) { return FileMessageEnglish(static_cast<TFileMessage>(i)); }},
      {kReadMessageRecord, kReadMessageCount, [](int i) { return ReadMessageEnglish(static_cast<TReadMessage>(i)); }},
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.Record);
    const std::vector<std::string> english = SourceMessages("ENU", r.Record);
    ASSERT_EQ(english.size(), static_cast<size_t>(r.Count));
    // The English source file must match the built-in texts one for one.
    for (int i = 0; i < r.Count; ++i) EXPECT_EQ(english[static_cast<size_t>(i)], r.English(i)) << i;
    for (const char* code : {"DEU", "FRA", "ITA", "RUS"}) {
      const std::vector<std::string> own = SourceMessages(code, r.Record);
      ASSERT_EQ(own.size(), english.size()) << code;
      for (size_t i = 0; i < own.size(); ++i) {
        // Each translated message must differ from the English one at the same index, so an entry
        // left untranslated fails.
        EXPECT_NE(own[i], english[i]) << code << " #" << i << " is left in English";
        // The same arguments in every language.
        for (const char* arg : {"%1", "%2", "%3", "%4"})
          EXPECT_EQ(own[i].find(arg) == std::string::npos, english[i].find(arg) == std::string::npos)
              << code << " #" << i << " " << arg;
      }
    }
  }
}

// Builds binary language files for ENU, DEU and RUS in a temporary folder, which is made the
// program folder. Each file holds both message records as form records, with messages taken from
// the source texts and encoded in the language's own code page.
class FileMessageLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramDirForTesting(folder_.Path);
    for (const char* code : {"ENU", "DEU", "RUS"}) {
      std::vector<TLanguageFormRecord> records;
      for (const char* name : {kFileMessageRecord, kReadMessageRecord}) {
        TLanguageFormRecord& record = records.emplace_back();
        record.FormName = name;
        record.Messages = SourceMessages(code, name);
      }
      const std::vector<uint8_t> bytes = BuildLanguageFile(records, LanguageCodePage(code));
      std::ofstream(TECLanguage::LanguageFileName(code), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  void TearDown() override {
    // Resetting owner_ frees the engine, and that happens before the program folder is cleared.
    owner_.reset();
    platform::SetProgramDirForTesting("");
  }
  test::TTempFolder folder_{"qs_filemessages_"};
  std::filesystem::path dir_ = folder_.Path;
  // The engine belongs to its owner and goes with it.
  std::unique_ptr<TComponent> owner_;
  TECLanguage* engine_ = nullptr;
};

TEST_F(FileMessageLanguage, ErrorsAboutFilesSpeakTheInterfaceLanguage) {
  const EFileMessage<EWriteError> full(TFileMessage::SaveDiskFull, {"/tmp/a.sfd"});
  const EFileMessage<EInvalidOperation> pages(TFileMessage::TooManyPages, {"5000", "1000"});
  // A plain read error carries no file message, so its text stays as raised in any language.
  const EReadError other("Stream read error");
  // Without an engine: English, as raised.
  EXPECT_EQ(UserErrorText(full), full.what());
  owner_ = std::make_unique<TComponent>(nullptr);
  // Once an engine exists and is set to German, the file message and its arguments come out in
  // German.
  engine_ = new TECLanguage(owner_.get());
  engine_->SetLanguage("DEU");
  EXPECT_EQ(UserErrorText(full), "Die Datei \"/tmp/a.sfd\" konnte nicht gespeichert werden: Der Datenträger ist voll.");
  EXPECT_EQ(UserErrorText(pages),
            "5000 Seiten können nicht auf einmal exportiert werden, höchstens 1000. Exportieren Sie weniger Seiten.");
  EXPECT_EQ(UserErrorText(other), "Stream read error");
  engine_->SetLanguage("RUS");
  EXPECT_EQ(UserErrorText(full), "Не удалось сохранить файл «/tmp/a.sfd»: диск заполнен.");
  // A reason a file cannot be read, whose exception says more for the log.
  const EReadMessage<EReadError> track(TReadMessage::MidiTrackDamaged, {"3"}, "The MIDI file is damaged: track 3 has no end");
  EXPECT_STREQ(track.what(), "The MIDI file is damaged: track 3 has no end");
  EXPECT_EQ(UserErrorText(track), "MIDI-файл повреждён: дорожку 3 не удаётся прочитать.");
  // For this read message, UserErrorReason gives the same text as UserErrorText.
  EXPECT_EQ(UserErrorReason(track), UserErrorText(track));
}

}  // namespace
}  // namespace qs
