#include "base/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/filemessages.h"
#include "base/stream.h"

namespace qs {

namespace {

// The temporary file of a save is named after the document, so that it is
// found beside it, ends in a mark no other program writes, and carries a
// check sum of the document's whole name, so that a name cut to fit the
// file system's limit still tells one document's files from another's:
//   "." + name (cut to fit) + "." + six random characters + "-" + check sum + ".qsave"
constexpr const char* kSaveMark = ".qsave";
constexpr size_t kRandomLength = 6;  // mkstemps' "XXXXXX"

std::string NameCheckSum(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  static const char kHex[] = "0123456789abcdef";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, h >>= 4) s[static_cast<size_t>(i)] = kHex[h & 15];
  return s;
}

size_t NameLimit(const std::string& dir) {
  const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
}

// The two fixed ends of a save's temporary name in its folder, around the
// random characters.
std::pair<std::string, std::string> TempNameEnds(const std::string& dir, const std::string& name) {
  std::string tail = "-" + NameCheckSum(name) + kSaveMark;
  const size_t fixed = 2 + kRandomLength + tail.size();  // the two dots
  const size_t limit = NameLimit(dir);
  size_t keep = limit > fixed ? std::min(name.size(), limit - fixed) : 0;
  // A cut name ends on a whole character where the name is UTF-8.
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return {"." + name.substr(0, keep) + ".", tail};
}

bool IsRandomPart(const std::string& s) {
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Removes the temporary files an earlier save of the same file left when it
// was ended before it could finish. Only a file of this save's own naming,
// owned by this user, that no running save holds (each holds a lock on its
// file while it writes) is removed.
void RemoveLeftTempFiles(const std::string& dir, const std::string& name) {
  const auto [head, tail] = TempNameEnds(dir, name);
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) return;
  std::vector<std::string> found;
  while (dirent* e = ::readdir(folder)) {
    const std::string entry = e->d_name;
    if (entry.size() == head.size() + kRandomLength + tail.size() && entry.compare(0, head.size(), head) == 0 &&
        entry.compare(entry.size() - tail.size(), tail.size(), tail) == 0 &&
        IsRandomPart(entry.substr(head.size(), kRandomLength)))
      found.push_back(dir + entry);
  }
  ::closedir(folder);
  for (const std::string& path : found) {
    struct stat before;
    if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_uid != ::geteuid()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &before) == 0 &&
        held.st_ino == before.st_ino && held.st_dev == before.st_dev)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

// Makes the temporary file and takes its lock. A cleaner of leftovers that
// took the lock first may have removed the new file before the lock was
// ours: then another one is made.
int CreateTempFile(const std::string& dir, const std::string& name, const std::string& fileName, std::string& tmpName) {
  const auto [head, tail] = TempNameEnds(dir, name);
  for (int attempt = 0;; ++attempt) {
    std::string tmpl = dir + head + std::string(kRandomLength, 'X') + tail;
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const int fd = ::mkstemps(buf.data(), static_cast<int>(tail.size()));
    if (fd < 0) RaiseSaveError(fileName, errno, true);
    tmpName = buf.data();
    // A file system without locks leaves the file unlocked, and the
    // cleaner, which cannot take the lock either, leaves it alone.
    if (::flock(fd, LOCK_EX) != 0) return fd;
    struct stat held, there;
    if (::fstat(fd, &held) == 0 && ::lstat(tmpName.c_str(), &there) == 0 && held.st_ino == there.st_ino &&
        held.st_dev == there.st_dev)
      return fd;
    ::close(fd);
    if (attempt == 9) RaiseSaveError(fileName, EEXIST, true);
  }
}

}  // namespace

std::function<void(const std::string&, const std::vector<TChangedText>&)> ChangedTextsHandler;

void SafeSaveFile(const std::string& fileName, const std::function<void(TStream&)>& write) {
  TChangedTextLog changed;
  const std::string dir = ExtractFilePath(fileName).empty() ? std::string("./") : ExtractFilePath(fileName);
  const std::string name = ExtractFileName(fileName);
  RemoveLeftTempFiles(dir, name);
  std::string tmpName;
  int fd = CreateTempFile(dir, name, fileName, tmpName);

  // The new file takes the old one's permissions, or the usual ones.
  struct stat st;
  mode_t mode;
  if (::stat(fileName.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);

  int writeError = 0, renameError = 0;
  try {
    TFileStream out(fd, tmpName);
    try {
      write(out);
      out.Flush(true);
    } catch (const EStreamError&) {
      // A write the system refused says which file and why.
      writeError = out.WriteErrorNumber();
      if (writeError == 0) throw;
    }
    // Put in place while the lock is still held, so that no cleaner takes
    // the finished file for a leftover.
    if (writeError == 0 && ::rename(tmpName.c_str(), fileName.c_str()) != 0) renameError = errno;
  } catch (...) {
    ::unlink(tmpName.c_str());
    throw;
  }
  if (writeError != 0 || renameError != 0) {
    ::unlink(tmpName.c_str());
    if (writeError != 0) RaiseSaveError(fileName, writeError);
    RaiseSaveError(fileName, renameError, true);
  }
  if (changed.Texts().empty() || !ChangedTextsHandler) return;
  try {
    ChangedTextsHandler(fileName, changed.Texts());
  } catch (...) {
    // The file is saved: a report that cannot be shown makes it no failure.
  }
}

void SafeSaveText(const std::string& fileName, const std::string& text) {
  SafeSaveFile(fileName, [&](TStream& out) { out.WriteBuffer(text.data(), text.size()); });
}

std::string ReadFileText(const std::string& fileName) {
  TFileStream f(fileName, FileMode::OpenRead);
  std::string s(static_cast<size_t>(f.Size()), '\0');
  f.ReadBuffer(s.data(), s.size());
  return s;
}

bool FileExists(const std::string& fileName) {
  struct stat st;
  return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // A file not written yet (or gone) is known by where its name leads.
  std::error_code error;
  const std::filesystem::path pa = std::filesystem::weakly_canonical(a, error);
  if (error) return a == b;
  const std::filesystem::path pb = std::filesystem::weakly_canonical(b, error);
  return !error && pa == pb;
}

std::string ExpandFileName(const std::string& fileName) {
  if (fileName.empty()) return fileName;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(fileName, error);
  return error ? fileName : full.lexically_normal().string();
}

bool DirectoryExists(const std::string& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExtractFilePath(const std::string& fileName) {
  auto p = fileName.find_last_of('/');
  return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& fileName) {
  auto p = fileName.find_last_of('/');
  return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  std::string name = ExtractFileName(fileName);
  auto p = name.find_last_of('.');
  return p == std::string::npos ? std::string() : name.substr(p);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
  std::string cur = ExtractFileExt(fileName);
  return fileName.substr(0, fileName.size() - cur.size()) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& dir) {
  if (!dir.empty() && dir.back() == '/') return dir;
  return dir + "/";
}

}  // namespace qs
