#pragma once
// Safe saving: the new content is written completely into a temporary file
// created exclusively beside the target, flushed to disk and then renamed
// over the target in one step. When anything fails the temporary file is
// removed, the old file stays as it was and the error is raised.
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"

namespace qs {

class TStream;

// Texts that the data code page changed while writing (TChangedTextLog)
// are handed, once the file is in place, to ChangedTextsHandler.
void SafeSaveFile(const std::string& fileName, const std::function<void(TStream&)>& write);
// Told after a save that wrote texts the data code page could not hold
// whole: the file and the texts. The program shows them to the user.
extern std::function<void(const std::string& fileName, const std::vector<TChangedText>& texts)> ChangedTextsHandler;
void SafeSaveText(const std::string& fileName, const std::string& text);

// Reads a whole file into a string; raises EFOpenError.
std::string ReadFileText(const std::string& fileName);

bool FileExists(const std::string& fileName);
// Whether two names lead to the same file, however they are written:
// relative names, "..", symbolic and hard links.
bool SameFile(const std::string& a, const std::string& b);
bool DirectoryExists(const std::string& dir);
// The full name of a file: a relative name taken from the working folder,
// "." and ".." resolved by name; links are kept as named.
std::string ExpandFileName(const std::string& fileName);
// The folder part of a path, with its trailing separator ("" for none).
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
// The extension with its dot (".sfd"), or "".
std::string ExtractFileExt(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& dir);

}  // namespace qs
