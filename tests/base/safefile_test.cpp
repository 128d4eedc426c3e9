// Safe saving with real files: names as long as the file system allows,
// the temporary files of a save that was killed, and saves the system
// refuses (a read-only folder, a full disk).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/filemessages.h"
#include "base/safefile.h"
#include "base/stream.h"
#include "../common/temp_folder.h"

namespace qs {
namespace {

using test::TTempFolder;

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(SafeSave, NamesUpToTheFileSystemsLimitAreSaved) {
  TTempFolder folder("qs_longname_");
  const long limit = ::pathconf(folder.Path.c_str(), _PC_NAME_MAX);
  ASSERT_GE(limit, 255);
  std::vector<std::string> names;
  for (size_t length : {248, 250, 255}) {
    std::string name(length - 4, 'n');
    name += ".sfd";
    names.push_back(name);
    // Twice: a new file, then one that is replaced.
    SafeSaveText(folder.File(name), "first");
    SafeSaveText(folder.File(name), "second " + std::to_string(length));
    EXPECT_EQ(ReadFileText(folder.File(name)), "second " + std::to_string(length));
  }
  // A name of two-byte characters cut to fit still saves.
  std::string accented;
  while (accented.size() < 250) accented += "\xC3\xA9";  // é
  names.push_back(accented);
  SafeSaveText(folder.File(accented), "accented");
  EXPECT_EQ(ReadFileText(folder.File(accented)), "accented");
  // Nothing but the saved files is left.
  EXPECT_EQ(Sorted(folder.Files()), Sorted(names));
}

// A child process that starts saving name, writes part of it and waits on
// a pipe until it is killed; returns its id once its half-written file is
// on disk.
pid_t StartSaveThatHangs(const std::string& name) {
  int ready[2], never[2];
  if (::pipe(ready) != 0 || ::pipe(never) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(never[1]);
    try {
      SafeSaveFile(name, [&](TStream& s) {
        s.WriteBuffer("half", 4);
        (void)!::write(ready[1], "r", 1);
        char c;
        (void)!::read(never[0], &c, 1);  // until killed
      });
    } catch (...) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(never[0]);
  char c = 0;
  const bool started = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  // never[1] stays open in this process, so the child's read blocks.
  return started ? child : -1;
}

TEST(SafeSave, TheNextSaveRemovesWhatAKilledSaveLeft) {
  TTempFolder folder("qs_killed_");
  const std::string score = folder.File("Score.sfd");
  SafeSaveText(score, "old");
  // Files that only look alike stay: another document's name, and a name
  // of the same form that no save of this program made.
  const std::vector<std::string> others = {".Score.sfd.abc123", ".Score.sfd.aBc123-00000000.qsave",
                                           ".Score.sfdx.abc123-00000000.qsave"};
  for (const std::string& other : others) SafeSaveText(folder.File(other), "not a leftover");

  const pid_t killed = StartSaveThatHangs(score);
  ASSERT_GT(killed, 0);
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  const std::vector<std::string> withLeftover = folder.Files();
  ASSERT_EQ(withLeftover.size(), others.size() + 2) << "the killed save left its file";

  // A save still running keeps its file while another one saves.
  const pid_t running = StartSaveThatHangs(score);
  ASSERT_GT(running, 0);
  SafeSaveText(score, "new");
  EXPECT_EQ(ReadFileText(score), "new");
  const std::vector<std::string> whileRunning = folder.Files();
  ::kill(running, SIGKILL);
  ::waitpid(running, &status, 0);
  EXPECT_EQ(whileRunning.size(), others.size() + 2) << "the running save's file is kept, the killed one's removed";

  SafeSaveText(score, "newer");
  std::vector<std::string> expected = others;
  expected.push_back("Score.sfd");
  EXPECT_EQ(Sorted(folder.Files()), Sorted(expected));
}

// Runs check in a child process; its exit status is the result: 0 passed,
// 77 the machine does not allow the case (message on stderr).
int InChild(const std::function<int()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 3;
    try {
      status = check();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Without the right to mount: a user namespace of the process's own, in
// which its user is the administrator, and a mount namespace in it.
bool OwnUserNamespace() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  auto write = [](const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return false;
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
  };
  return write("/proc/self/setgroups", "deny") && write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

struct TSaveResult {
  int Message = -1;
  std::string Text;
};

TSaveResult SaveBytes(const std::string& name, size_t size) {
  const std::string bytes(size, 'b');
  try {
    SafeSaveText(name, bytes);
  } catch (const Exception& e) {
    const auto* info = dynamic_cast<const TFileMessageInfo*>(&e);
    return {info ? static_cast<int>(info->Message) : -1, e.Message()};
  }
  return {-2, ""};
}

TEST(SafeSave, AReadOnlyFolderSaysSoAndKeepsTheOldFile) {
  TTempFolder folder("qs_readonly_");
  const std::string dir = folder.NewFolder("ro");
  const std::string score = dir + "Score.sfd";
  SafeSaveText(score, "old");
  ::chmod(folder.Path.c_str(), 0755);
  ::chmod((folder.Path + "1").c_str(), 0755);
  ::chmod(score.c_str(), 0644);
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  const int result = InChild([&] {
    // The administrator may write anywhere: the save runs as nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 77;
    const TSaveResult r = SaveBytes(score, 10);
    if (r.Message != static_cast<int>(TFileMessage::SaveNoPermission)) return 1;
    if (r.Text != "The file \"" + score + "\" could not be saved: there is no permission to write it there.") return 2;
    return 0;
  });
  ::chmod(dir.c_str(), 0755);
  if (result == 77) GTEST_SKIP() << "this machine does not let the test drop its rights";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFileText(score), "old");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"1"});
}

TEST(SafeSave, AFullDiskSaysSoAndKeepsTheOldFile) {
  TTempFolder folder("qs_full_");
  const std::string dir = folder.NewFolder("small");
  const std::string score = dir + "Score.sfd";
  const int result = InChild([&] {
    // A small file system of its own, seen only by this process.
    if (::unshare(CLONE_NEWNS) != 0 && !OwnUserNamespace()) return 77;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    SafeSaveText(score, "old");
    const TSaveResult r = SaveBytes(score, 1 << 20);
    if (r.Message != static_cast<int>(TFileMessage::SaveDiskFull)) return 1;
    if (r.Text != "The file \"" + score + "\" could not be saved: the disk is full.") return 2;
    if (ReadFileText(score) != "old") return 3;
    // Neither the half-written file nor anything else is left.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename());
    if (left != std::vector<std::string>{"Score.sfd"}) return 4;
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "this machine allows no small file system of the test's own";
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace qs
