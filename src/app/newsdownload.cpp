#include "app/newsdownload.h"

#include <filesystem>
#include <memory>

#include "app/curl.h"
#include "base/safefile.h"
#include "base/strings.h"

namespace qs {

namespace {

// State that Write and Progress share through libcurl's user pointer. TooLarge is set once a chunk
// would take the body past Limit.
struct TSink {
  std::string* Body;
  size_t Limit;
  // May be null, and then Progress never cancels.
  const std::atomic<bool>* Cancel;
  bool TooLarge = false;
};

// libcurl's write callback. Returning fewer bytes than n = size * count makes libcurl stop the
// transfer. Example: Limit 1000, Body 900 and a chunk of 200 gives 1100 > 1000, so nothing is
// appended and TooLarge is set.
size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  const size_t n = size * count;
  if (sink->Body->size() + n > sink->Limit) {
    sink->TooLarge = true;
    return 0;  // ends the transfer
  }
  sink->Body->append(data, n);
  return n;
}

// A nonzero return aborts the transfer, so the cancel flag is checked on every progress call.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<TSink*>(user);
  return sink->Cancel && sink->Cancel->load() ? 1 : 0;
}

bool IsLoopbackHttp(const std::string& url) {
  const std::string lower = LowerCase(url);
  const std::string prefix = "http://127.0.0.1";
  return lower.rfind(prefix, 0) == 0 &&
         (lower.size() == prefix.size() || lower[prefix.size()] == ':' || lower[prefix.size()] == '/');
}

}  // namespace

// A base that is blank after trimming gives no addresses. Example: base B and language "DEU" give
// B/music_notation_software_deu.rss and then B/music_notation_software.rss. "ENU", in any case,
// gives only the second.
std::vector<std::string> NewsFeedUrls(const std::string& base, const std::string& language) {
  std::string b = Trim(base);
  if (b.empty()) return {};
  if (b.back() != '/') b += '/';
  std::vector<std::string> urls;
  if (!SameText(language, "ENU")) urls.push_back(b + "music_notation_software_" + LowerCase(language) + ".rss");
  urls.push_back(b + "music_notation_software.rss");
  return urls;
}

bool NewsUrlAllowed(const std::string& url) {
  return LowerCase(url).rfind("https://", 0) == 0 || IsLoopbackHttp(url);
}

// Ok is set only when the transfer succeeded and stayed under maxBytes. On every failure Error
// holds a message and Body is empty.
TFetchResult FetchUrl(const std::string& url, long timeoutSeconds, size_t maxBytes,
                      const std::atomic<bool>* cancel) {
  TFetchResult result;
  if (!NewsUrlAllowed(url)) {
    result.Error = "not an https address";
    return result;
  }
  // Curl fills result.Error itself when the library is not available.
  const TCurl* lib = Curl(result.Error);
  if (!lib) return result;
  // The cleanup deleter releases the handle on every return path.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->curl_easy_init(), lib->curl_easy_cleanup);
  if (!curl) {
    result.Error = "no HTTP client";
    return result;
  }
  // The sink lives on this frame, which lasts through the blocking curl_easy_perform.
  TSink sink{&result.Body, maxBytes, cancel};
  CURL* c = curl.get();
  lib->curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Plain http is allowed only for the loopback address, and redirects may only lead to https.
  lib->curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, IsLoopbackHttp(url) ? "http" : "https");
  lib->curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  lib->curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  lib->curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  lib->curl_easy_setopt(c, CURLOPT_TIMEOUT, timeoutSeconds);
  lib->curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
  // Makes libcurl use no signals for its timeouts, which a worker thread needs.
  lib->curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // An HTTP error status fails the transfer instead of returning the error page as the body.
  lib->curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Refuses an announced size above the limit before anything is downloaded. Write's own check
  // covers answers whose size is not announced.
  lib->curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  lib->curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
  lib->curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  lib->curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  lib->curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
  // Without this, libcurl never calls Progress and cancelling has no effect.
  lib->curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  // The proxy of the desktop comes from the usual environment variables,
  // which libcurl reads itself.
  const CURLcode code = lib->curl_easy_perform(c);
  // An abort from Write arrives as a write error, so TooLarge replaces libcurl's message.
  if (code != CURLE_OK || sink.TooLarge) {
    result.Error = sink.TooLarge ? "the answer is too large" : lib->curl_easy_strerror(code);
    result.Body.clear();
    return result;
  }
  result.Ok = true;
  return result;
}

// Returns true only when it wrote the file. An empty body or an unchanged file gives false. A
// cache that cannot be read counts as different and is rewritten.
bool StoreNewsFeed(const std::string& cacheFile, const std::string& body) {
  if (body.empty()) return false;
  if (FileExists(cacheFile)) {
    try {
      if (ReadFileText(cacheFile) == body) return false;
    } catch (const std::exception&) {
    }
  }
  std::error_code ignored;
  // A failure to create the folder is ignored, and the save is attempted anyway.
  std::filesystem::create_directories(ExtractFilePath(cacheFile), ignored);
  SafeSaveText(cacheFile, body);
  return true;
}

TNewsDownload::TNewsDownload(std::vector<std::string> urls, std::function<void(const std::string&)> done,
                             long timeoutSeconds)
    : urls_(std::move(urls)), done_(std::move(done)), timeout_(timeoutSeconds) {}

// cancel_ aborts a running transfer through Progress. The destructor then waits, so the thread
// ends before urls_ and done_ go.
TNewsDownload::~TNewsDownload() {
  cancel_ = true;
  Terminate();
  WaitFor();
}

void TNewsDownload::Execute() {
  std::string body;
  for (const std::string& url : urls_) {
    if (Terminated()) return;
    TFetchResult r = FetchUrl(url, timeout_, news::kMaxBytes, &cancel_);
    if (r.Ok) {
      body = std::move(r.Body);
      break;
    }
  }
  // A terminated download queues no callback.
  if (Terminated()) return;
  // Captured by value, so the queued call refers to nothing in this object.
  auto done = done_;
  Queue([done, body] {
    if (done) done(body);
  });
}

}  // namespace qs
