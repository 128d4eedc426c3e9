/*
 * Builds and sends the send dialog's e-mail and keeps the mail account's password. Send reads the
 * dialog's fields into a TMailMessage, with recipients split by ParseRecipients. Unless the
 * settings choose SMTP, it first offers the message to xdg-email through SendMailBySystemClient.
 * Otherwise, or when that fails, SendMailBySmtp builds the MIME text with BuildMimeMessage and
 * uploads it through libcurl, using the password from ReadMailPassword. The password lives in the
 * platform secret store when StoreSecret succeeds, else in a file of mode 0600 in the config
 * folder. AMailToExecute opens the dialog with the active document's file as the attachment and
 * its base name as the subject.
 */
#include "app/mail.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "app/curl.h"
#include "app/fileeditor.h"
#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "app/printing.h"
#include "base/exceptions.h"
#include "base/filemessages.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "platform/paths.h"
#include "platform/secrets.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"
#include "uikit/messagebox.h"

extern char** environ;

namespace qs {

namespace {

// The key under which RestoreFormPlace and StoreFormBounds keep the dialog's place in the
// settings.
constexpr const char* kPlace = "FSendMail";
// The file name, inside platform::ConfigDir(), that holds the password when no secret store takes
// it.
constexpr const char* kPasswordFile = "MailPassword";
// The password's name in the desktop's secret store, and what the store
// shows of it.
constexpr const char* kPasswordSecret = "MailPassword";
constexpr const char* kPasswordLabel = "Quillstave 4 mail password";
// Where older versions kept the password, in plain text, in the settings.
// How long xdg-email may take to hand the message over before it counts as
// handed over (a mail program started by it may keep running).
constexpr int kClientWaitMs = 15000;

// Indexes into FLSendMail's language record; each number must match the entry of that text there.
enum TSendMailMessage {
  kTitle = 0,
  kNoRecipient = 1,
  kNoConnection = 2,   // %s: the server
  kNoClientNoServer = 3,
  kSendFailed = 4,     // the reason follows
  kNoTls = 5,          // %s: the server
};

std::string Trimmed(const std::string& s) { return Trim(s); }

// Header texts never carry a line break: one would start a header of its own.
std::string OneLine(std::string s) {
  // Each CR or LF becomes one space, so the length is kept: "a\r\nb" gives "a  b".
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// Any byte from 0x80 up belongs to a multi-byte UTF-8 character.
bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Standard base64 with "=" padding. A lineLength of 0 means no breaks; otherwise CR LF follows
// each group that brings a line to lineLength characters. With 76 that is after 19 groups of 4.
std::string Base64(const std::string& data, size_t lineLength = 0) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Only a size hint: four characters per three bytes, plus room for padding and the line breaks.
  out.reserve(data.size() * 4 / 3 + 4 + (lineLength ? data.size() / lineLength * 2 : 0));
  size_t column = 0;
  for (size_t i = 0; i < data.size(); i += 3) {
    const uint32_t b0 = static_cast<unsigned char>(data[i]);
    const uint32_t b1 = i + 1 < data.size() ? static_cast<unsigned char>(data[i + 1]) : 0;
    const uint32_t b2 = i + 2 < data.size() ? static_cast<unsigned char>(data[i + 2]) : 0;
    const uint32_t n = (b0 << 16) | (b1 << 8) | b2;
    out += table[(n >> 18) & 63];
    out += table[(n >> 12) & 63];
    // One byte left gives two "=": "M" becomes "TQ==", while "Ma" becomes "TWE=".
    out += i + 1 < data.size() ? table[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? table[n & 63] : '=';
    column += 4;
    // No break after the final group: the callers append their own CR LF.
    if (lineLength && column >= lineLength && i + 3 < data.size()) {
      out += "\r\n";
      column = 0;
    }
  }
  return out;
}

// A header text: as it is when plain ASCII, else as encoded words of
// whole UTF-8 characters.
std::string EncodedWords(const std::string& text) {
  // Line breaks are flattened first, so the ASCII test and the encoding see the same text.
  const std::string s = OneLine(text);
  if (IsAscii(s)) return s;
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    // At most 45 bytes a word (60 base64 characters), cut between characters.
    size_t end = std::min(s.size(), i + 45);
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    // Words after the first go on continuation lines (CR LF plus a space), which folds the header.
    if (!out.empty()) out += "\r\n ";
    // 45 bytes give 60 base64 characters; with the 12 marker characters a word is 72 long. The
    // loop above steps back from a continuation byte (10xxxxxx), so a character split at byte 45
    // moves whole into the next word.
    out += "=?UTF-8?B?" + Base64(s.substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

// An empty name gives just "<address>". A non-ASCII name is sent as encoded words. Otherwise the
// name is quoted with a backslash before each quote or backslash: A"B with x@y gives "A\"B" <x@y>.
std::string Mailbox(const TMailRecipient& r) {
  const std::string address = OneLine(Trimmed(r.Address));
  const std::string name = OneLine(Trimmed(r.Name));
  if (name.empty()) return "<" + address + ">";
  if (!IsAscii(name)) return EncodedWords(name) + " <" + address + ">";
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + address + ">";
}

std::string MailboxList(const std::vector<TMailRecipient>& list) {
  std::string out;
  // Entries after the first start on a folded line after ",\r\n "; an empty list gives an empty
  // string.
  for (const TMailRecipient& r : list) out += (out.empty() ? "" : ",\r\n ") + Mailbox(r);
  return out;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Opened in binary, so the attachment's bytes arrive unchanged for base64.
  if (!in) throw EReadError("The file \"" + path + "\" cannot be read.");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file name for the attachment's headers: RFC 2231 for anything that is
// not plain ASCII.
std::string FileNameParameter(const char* key, const std::string& name) {
  // The plain form is used only for ASCII without quote or backslash. Anything else becomes the
  // RFC 2231 extended form, with bytes other than letters, digits and "-._~" percent-encoded:
  // "é.sco" gives filename*=UTF-8''%C3%A9.sco.
  const std::string n = OneLine(name);
  bool plain = IsAscii(n);
  for (char c : n) plain = plain && c != '"' && c != '\\';
  if (plain) return std::string(key) + "=\"" + n + "\"";
  std::string out = std::string(key) + "*=UTF-8''";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : n) {
    if (std::isalnum(c) || std::strchr("-._~", c)) out += static_cast<char>(c);
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Local time with a numeric zone taken from tm_gmtoff.
std::string RfcDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // The names of days and months are English in mail headers, whatever
  // the locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Offset in minutes. A tm_gmtoff of 3600 gives 60, printed "+0100"; -16200 gives -270, printed
  // "-0430" from 270/60 = 4 and 270%60 = 30.
  const long offset = local.tm_gmtoff / 60;
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday],
                local.tm_mday, months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

// Returns 24 hex digits: 16 from one 64-bit draw and 8 from the low half of a second. The
// generator is seeded anew on each call from random_device. BuildMimeMessage uses it both as the
// boundary and as the Message-ID's local part.
std::string RandomToken() {
  std::random_device device;
  std::mt19937_64 random(device());
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%08llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(random() & 0xFFFFFFFF));
  return text;
}

// The address of a recipient as given to the server and to xdg-email.
bool UsableAddress(const std::string& address) {
  // Empty addresses and any with CR, LF, "<" or ">" are refused, because the address is put inside
  // "<...>" for the server. Both senders skip refused recipients without notice, though Mailbox
  // still writes them into the headers.
  return !address.empty() && address.find_first_of("\r\n<>") == std::string::npos;
}

}  // namespace

// ------------------------------------------------------------ the password

std::string MailPasswordFile() { return IncludeTrailingPathDelimiter(platform::ConfigDir()) + kPasswordFile; }

namespace {

// Empty when the path is missing, is not a regular file or cannot be opened. Trailing CR and LF
// are cut, so a file ending in a line break still gives the bare password.
std::string ReadPasswordFile() {
  // Anything but a file there (a folder) holds no password.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(MailPasswordFile(), ignored)) return {};
  std::ifstream in(MailPasswordFile(), std::ios::binary);
  if (!in) return {};
  std::string password((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  return password;
}

// An empty password deletes the file, and a file already gone is no error. Otherwise the password
// goes to path + ".new", which then is renamed over the target, so the target holds either the old
// text or the whole new one.
void WritePasswordFile(const std::string& password) {
  const std::string path = MailPasswordFile();
  if (password.empty()) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) RaiseSaveError(path, errno);
    return;
  }
  std::error_code ignored;
  // Errors are ignored here; a folder that cannot be made shows up as the open's failure below.
  std::filesystem::create_directories(ExtractFilePath(path), ignored);
  // Made readable by the user alone before the password is in it.
  const std::string temp = path + ".new";
  ::unlink(temp.c_str());
  // The leftover temp file was removed just above, so O_EXCL only fails on a race or a permission
  // error. O_NOFOLLOW refuses a symbolic link in its place.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) RaiseSaveError(path, errno, true);
  ::fchmod(fd, 0600);
  int error = 0;
  const ssize_t written = ::write(fd, password.data(), password.size());
  // A short write is a full disk.
  if (written != static_cast<ssize_t>(password.size())) error = written < 0 ? errno : ENOSPC;
  // The first error is kept: a close failure counts only when the write succeeded.
  if (::close(fd) != 0 && !error) error = errno;
  // Renamed only after a complete write and close; on any error the temp file is removed before
  // raising.
  if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    RaiseSaveError(path, error);
  }
}

}  // namespace

// No store running (nullopt) means the file alone. A non-empty stored value wins. An empty one
// falls back to the file, whose content is then moved into the store.
std::string ReadMailPassword() {
  const std::optional<std::string> stored = platform::LookupSecret(kPasswordSecret);
  if (!stored) return ReadPasswordFile();
  if (!stored->empty()) return *stored;
  // A password kept in the file while no store ran moves into the store.
  const std::string kept = ReadPasswordFile();
  // The file is emptied only after StoreSecret reports success, so a failed store leaves the
  // password in the file.
  if (!kept.empty() && platform::StoreSecret(kPasswordSecret, kPasswordLabel, kept)) WritePasswordFile("");
  return kept;
}

// On success the file copy is deleted; when the store refuses, the file holds the password.
// WritePasswordFile may raise.
void StoreMailPassword(const std::string& password) {
  if (platform::StoreSecret(kPasswordSecret, kPasswordLabel, password)) {
    // Kept in the store alone.
    WritePasswordFile("");
    return;
  }
  WritePasswordFile(password);
}

// Run at start-up by FinishCreation. A password already in the store or file is kept, and the old
// one is then dropped. Either way the settings field is cleared and stored.
void MovePasswordOutOfSettings(TSettings& settings) {
  TMailSettings mail;
  settings.Load(mail);
  if (mail.OldPassword.empty()) return;
  if (ReadMailPassword().empty()) StoreMailPassword(mail.OldPassword);
  mail.OldPassword.clear();
  settings.StoreField(mail, mail.OldPassword);
}

// ------------------------------------------------------------ recipients

std::vector<TMailRecipient> ParseRecipients(const std::string& text) {
  std::vector<TMailRecipient> list;
  std::string rest = text;
  // Example: "Ann <a@x>; b@y" gives Name "Ann " with Address "a@x", then Name "" with Address
  // "b@y". Names are trimmed later, in Mailbox.
  while (!rest.empty()) {
    // Either separator ends an entry: an address holds neither.
    const size_t end = rest.find_first_of(",;");
    const std::string entry = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    TMailRecipient r;
    size_t open = entry.find('<');
    // "(" counts only when the entry has no "<".
    if (open == std::string::npos) open = entry.find('(');
    if (open != std::string::npos) {
      r.Name = entry.substr(0, open);
      std::string address = entry.substr(open + 1);
      // Cut at the first ">" and then at the first ")", so either closing sign ends the address;
      // text after it is dropped.
      address = address.substr(0, address.find('>'));
      address = address.substr(0, address.find(')'));
      r.Address = Trimmed(address);
    } else {
      r.Address = Trimmed(entry);
    }
    // Entries with no address, such as "" between two commas or "Ann <>", are left out.
    if (!r.Address.empty()) list.push_back(r);
  }
  return list;
}

// ------------------------------------------------------------ the message

std::string BuildMimeMessage(const TMailMessage& m, const std::string& boundary, const std::string& date) {
  // The attachment is read first, so an unreadable file raises EReadError before anything is built
  // or sent.
  const std::string attachment = m.AttachmentPath.empty() ? std::string() : ReadWholeFile(m.AttachmentPath);
  std::string out;
  out += "From: " + Mailbox(m.From) + "\r\n";
  out += "To: " + MailboxList(m.To) + "\r\n";
  if (!m.Copy.empty()) out += "Cc: " + MailboxList(m.Copy) + "\r\n";
  out += "Subject: " + EncodedWords(m.Subject) + "\r\n";
  out += "Date: " + date + "\r\n";
  // The random token doubles as the Message-ID's local part.
  out += "Message-ID: <" + boundary + "@quillstave>\r\n";
  out += "MIME-Version: 1.0\r\n";
  // The blank line ends the headers; each part starts with "--" and the boundary.
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  // The body goes in base64 at 76 characters a line, so any UTF-8 text and long lines pass
  // unchanged.
  out += Base64(m.Body, 76) + "\r\n";
  if (!m.AttachmentPath.empty()) {
    const std::string name = ExtractFileName(m.AttachmentPath);
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; " + FileNameParameter("name", name) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + FileNameParameter("filename", name) + "\r\n\r\n";
    out += Base64(attachment, 76) + "\r\n";
  }
  // The closing delimiter, boundary plus "--", ends the multipart body.
  out += "--" + boundary + "--\r\n";
  return out;
}

// ------------------------------------------------------------ sending

TMailResult SendMailBySystemClient(const TMailMessage& m) {
  // Arguments go straight to the program with no shell. Cc options come first and the To addresses
  // last, as plain arguments.
  std::vector<std::string> args = {"xdg-email", "--utf8"};
  for (const TMailRecipient& r : m.Copy)
    if (UsableAddress(r.Address)) args.insert(args.end(), {"--cc", r.Address});
  if (!m.Subject.empty()) args.insert(args.end(), {"--subject", OneLine(m.Subject)});
  if (!m.Body.empty()) args.insert(args.end(), {"--body", m.Body});
  if (!m.AttachmentPath.empty()) args.insert(args.end(), {"--attach", m.AttachmentPath});
  for (const TMailRecipient& r : m.To)
    if (UsableAddress(r.Address)) args.push_back(r.Address);
  std::vector<char*> argv;
  // argv points into the strings of args, which outlive the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH; a program that cannot start gives NoClient, and Send then turns to
  // SMTP.
  if (::posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ) != 0) return TMailResult::NoClient;
  // Polls every 50 ms for up to kClientWaitMs (15 s).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientWaitMs);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Only exit status 0 counts as Sent; a non-zero exit or a signal gives NoClient.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TMailResult::Sent : TMailResult::NoClient;
    if (done < 0) return TMailResult::NoClient;
    // Still running: the mail program has the message (it is reaped in
    // the background).
    if (std::chrono::steady_clock::now() > deadline) {
      // The detached thread reaps the child later, so it leaves no zombie; pid is captured by
      // value.
      std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
      return TMailResult::Sent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

namespace {

// The read cursor for libcurl. Data points at the message string, which must outlive
// curl_easy_perform.
struct TUpload {
  const std::string* Data;
  size_t Offset = 0;
};

// Copies up to size*count bytes from Offset. A 10000-byte message with a 65536-byte buffer gives
// 10000 on the first call and 0 on the next, and 0 ends the upload.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<TUpload*>(user);
  const size_t n = std::min(size * count, upload->Data->size() - upload->Offset);
  std::memcpy(buffer, upload->Data->data() + upload->Offset, n);
  upload->Offset += n;
  return n;
}

}  // namespace

TMailResult SendMailBySmtp(const TMailMessage& m, const TMailSettings& account, const std::string& password,
                           std::string& error) {
  const std::string server = Trimmed(account.SMTPServer);
  // Send checks the server before calling, so this only serves other callers.
  if (server.empty()) {
    error = "no server";
    return TMailResult::NoConnection;
  }
  // May raise EReadError for the attachment; Send catches it.
  const std::string message = BuildMimeMessage(m, RandomToken(), RfcDate());
  const TCurl* lib = Curl(error);
  // Returns Failed with error as Curl left it.
  if (!lib) return TMailResult::Failed;
  // A function-local static, so the global init runs once, on the first send; its result is not
  // checked.
  static const bool initialised = lib->curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  // The easy handle is freed by curl_easy_cleanup on every return below.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->curl_easy_init(), lib->curl_easy_cleanup);
  if (!curl) {
    error = "libcurl";
    return TMailResult::Failed;
  }
  CURL* c = curl.get();
  // Port 465 speaks TLS from the start; any other port must switch to TLS
  // with STARTTLS before the password is sent.
  const bool smtps = account.Port == 465;
  const std::string url = std::string(smtps ? "smtps://" : "smtp://") + server + ":" + std::to_string(account.Port);
  lib->curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Limits the transfer to the two mail schemes, whatever the URL says.
  lib->curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // With authentication, CURLUSESSL_ALL makes a server without TLS end the transfer as
  // CURLE_USE_SSL_FAILED before any login. Without it, TRY falls back to plain text.
  lib->curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(account.Authentication ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  // A non-empty SSL_CERT_FILE replaces libcurl's own CA bundle.
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) lib->curl_easy_setopt(c, CURLOPT_CAINFO, bundle);
  if (account.Authentication) {
    lib->curl_easy_setopt(c, CURLOPT_USERNAME, account.UserId.c_str());
    lib->curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  }
  // 15 s to connect and 120 s for the whole transfer; those failures map to NoConnection below.
  lib->curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  lib->curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
  // Keeps libcurl from using signals for its timeouts, since other threads run in this process.
  lib->curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // The envelope sender, trimmed and flattened like the From header.
  const std::string from = "<" + OneLine(Trimmed(m.From.Address)) + ">";
  lib->curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_slist* recipients = nullptr;
  // To then Cc, filtered like the client arguments; an empty slist leaves the server to refuse the
  // mail.
  for (const auto* list : {&m.To, &m.Copy})
    for (const TMailRecipient& r : *list)
      if (UsableAddress(r.Address)) recipients = lib->curl_slist_append(recipients, ("<" + r.Address + ">").c_str());
  // Frees the list on every return; it must live until curl_easy_perform is done.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipientList(recipients, lib->curl_slist_free_all);
  lib->curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
  TUpload upload{&message};
  lib->curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
  lib->curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  // Upload mode makes libcurl send the message body through ReadUpload.
  lib->curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  char details[CURL_ERROR_SIZE] = {};
  lib->curl_easy_setopt(c, CURLOPT_ERRORBUFFER, details);
  const CURLcode result = lib->curl_easy_perform(c);
  if (result == CURLE_OK) return TMailResult::Sent;
  // Prefers libcurl's detailed text, else the generic text for the code.
  error = details[0] ? details : lib->curl_easy_strerror(result);
  if (result == CURLE_USE_SSL_FAILED) return TMailResult::NoTls;
  if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_OPERATION_TIMEDOUT)
    return TMailResult::NoConnection;
  return TMailResult::Failed;
}

// ------------------------------------------------------------ the dialog

TFSendMail::TFSendMail(TComponent* owner, TSettings* settings) : TForm(owner), settings_(settings) {
  // A fixed layout in client pixels. CBTo and CBCopy sit over the right end of their edits and are
  // hidden below.
  SetName("FSendMail");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(440);
  SetClientHeight(300);
  LTo = Make<TLabel>(this, "LTo", 8, 12, 80, 16);
  ETo = Make<TEdit>(this, "ETo", 92, 8, 340, 21);
  CBTo = Make<TButton>(this, "CBTo", 410, 8, 22, 21);
  LCopy = Make<TLabel>(this, "LCopy", 8, 40, 80, 16);
  ECopy = Make<TEdit>(this, "ECopy", 92, 36, 340, 21);
  CBCopy = Make<TButton>(this, "CBCopy", 410, 36, 22, 21);
  LSubject = Make<TLabel>(this, "LSubject", 8, 68, 80, 16);
  ESubject = Make<TEdit>(this, "ESubject", 92, 64, 340, 21);
  MBody = Make<TMemo>(this, "MBody", 8, 94, 424, 164);
  for (TWinControl* c : std::initializer_list<TWinControl*>{ETo, ECopy, ESubject, MBody}) c->SetTabStop(true);
  // There is no address book to choose from.
  CBTo->Hide();
  CBCopy->Hide();
  // Send and Cancel are placed from 276 and 357 on the bottom row at y = 268.
  BBSend = MakeOkButton(this, 276, 268);
  BBSend->SetName("BBSend");
  BBCancel = MakeCancelButton(this, 357, 268);
  ApplySkinTemplate(*this, skinkind::Normal);
  FLSendMail = MakeFormLanguage(this, "FLSendMail");
  SetActiveControl(ETo);
  // The dialog closes only when Send reports success; otherwise it stays for another try.
  BBSend->OnClick = [this](TObject*) {
    if (Send()) SetModalResult(mrOk);
  };
  // Restored after every control exists; the destructor stores the bounds under the same key.
  RestoreFormPlace(*this, settings_, kPlace);
}

TFSendMail::~TFSendMail() { StoreFormBounds(*this, settings_, kPlace); }

bool TFSendMail::Send() {
  const std::string title = FLSendMail->GetMessage(kTitle);
  auto warn = [&](const std::string& text) { ShowMessageBlock(title, text, kMessageWarning, kMessageOk); };
  TMailMessage message;
  message.To = ParseRecipients(ETo->Text());
  // Without a To address nothing is tried, and focus goes back to the To field.
  if (message.To.empty()) {
    warn(FLSendMail->GetMessage(kNoRecipient));
    if (ETo->CanFocus()) ETo->SetFocus();
    return false;
  }
  message.Copy = ParseRecipients(ECopy->Text());
  message.Subject = ESubject->Text();
  message.Body = MBody->Text();
  message.AttachmentPath = AttachmentPath;
  TMailSettings account;
  // settings_ is null in the form registered by RegisterMailForms; the account then keeps
  // TMailSettings' defaults.
  if (settings_) settings_->Load(account);
  message.From = {account.MailName, account.Address};

  TBusyCursor busy;
  if (!account.UseSmtp) {
    // Handed to the mail program, the message is the user's there: sent or
    // cancelled, it never goes out by another way.
    if (SendMailBySystemClient(message) == TMailResult::Sent) return true;
  }
  // Reached when SMTP was chosen or xdg-email did not take the message.
  if (Trimmed(account.SMTPServer).empty()) {
    warn(FLSendMail->GetMessage(kNoClientNoServer));
    return false;
  }
  std::string error;
  TMailResult result = TMailResult::Failed;
  try {
    // ReadMailPassword may raise while moving the file into the store; that and EReadError both
    // land in the catch below.
    result = SendMailBySmtp(message, account, ReadMailPassword(), error);
  } catch (const std::exception& e) {
    // The attachment could not be read: nothing went.
    error = UserErrorText(e);
  }
  // SendMailBySmtp never returns NoClient; Failed and anything else take the default branch.
  switch (result) {
    case TMailResult::Sent: return true;
    case TMailResult::NoConnection:
      warn(Format(FLSendMail->GetMessage(kNoConnection).c_str(),
                  account.SMTPServer.c_str()) +
           "\n" + error);
      return false;
    case TMailResult::NoTls:
      // The NoTls text stands alone, without libcurl's detail.
      warn(Format(FLSendMail->GetMessage(kNoTls).c_str(),
                  account.SMTPServer.c_str()));
      return false;
    default:
      warn(FLSendMail->GetMessage(kSendFailed) + "\n" + error);
      return false;
  }
}

// Needs a saved document whose file still exists. The attachment is read from disk when Send runs.
void TFileCommands::AMailToExecute() {
  TFFileEditor* doc = main_.ActiveEditor();
  if (!doc) return;
  if (!doc->HasFile || !FileExists(doc->FileName())) {
    ShowMessageBlock(FileCommandText(TFileCommandText::MailTitle), FileCommandText(TFileCommandText::NoFileToMail),
                     kMessageWarning, kMessageOk);
    return;
  }
  TFSendMail dialog(nullptr, main_.settings_);
  dialog.AttachmentPath = doc->FileName();
  // The subject is the file's name without its extension: "Waltz.sco" gives "Waltz".
  dialog.ESubject->SetText(ChangeFileExt(ExtractFileName(doc->FileName()), ""));
  dialog.ShowModal();
}

// The factory passes null settings, so the form neither loads nor stores its place; it shows a
// sample subject.
void RegisterMailForms() {
  RegisterForm("FSendMail", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto form = std::make_unique<TFSendMail>(nullptr, nullptr);
    form->ESubject->SetText("Etude");
    return form;
  });
}

}  // namespace qs
