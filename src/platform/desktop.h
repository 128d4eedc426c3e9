#pragma once
// Handing a document to the desktop: a web page or a local file opens in
// the program the user's desktop chooses for it (the web browser for help
// pages).
#include <functional>
#include <string>

namespace qs {

// Told, on the window thread, once the desktop's opener has finished with
// a URL: whether it handed the URL to a program (its exit status). An
// opener that keeps running (a browser started in its place) tells
// nothing.
using TOpenUrlDone = std::function<void(bool opened)>;
// Opens the URL; false when no opener or program could be started. The
// opener may still find no program for the URL after it started (a
// desktop without a web browser): done hears that later.
bool OpenUrl(const std::string& url, TOpenUrlDone done = {});
// Replaces what OpenUrl does (tests); an empty function restores the
// desktop's. done is not called then.
using TOpenUrlHandler = std::function<bool(const std::string& url)>;
void SetOpenUrlHandler(TOpenUrlHandler handler);

// The "file:" URL of a local file's absolute path.
std::string FileUrl(const std::string& path);

}  // namespace qs
