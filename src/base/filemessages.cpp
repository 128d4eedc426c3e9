/*
 * Turns failures about files into messages the user can read. Each message is an enum value that
 * indexes a table of English texts holding %1, %2 … for its arguments, and FillInArguments puts
 * the arguments in. RaiseSaveError maps a system error number from a failed save to one of the
 * save messages and throws it as an EFileMessage, which carries the enum value and its arguments
 * for the interface to show in the user's language. CheckIsRegularFile and CheckFitsInMemory
 * refuse a path before it is read. DamagedCountHandler is defined here and called by readers of
 * numbered lists.
 */
#include "base/filemessages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qs {

namespace {

// In the order of TFileMessage; the language file "FileMessages" of every
// language holds the same numbers.
constexpr const char* kEnglish[kFileMessageCount] = {
    "The file \"%1\" could not be saved: the disk is full.",
    "The file \"%1\" could not be saved: there is no permission to write it there.",
    "The file \"%1\" could not be saved: its folder does not exist.",
    "The file \"%1\" could not be saved: %2.",
    "\"%1\" is a folder, not a score file.",
    "\"%1\" is a named pipe, not a score file.",
    "\"%1\" is a device, not a score file.",
    "\"%1\" is not a file that holds a score.",
    "There is not enough memory to read the file \"%1\".",
    "%1 pages cannot be exported at once; at most %2 are. Export fewer pages.",
    "The disk is full.",
    "There is no permission to write it there.",
    "Its folder does not exist.",
    "The system says: %2.",
    "\"%1\" has been saved, but its %2 code page lacks letters of these texts, and the file holds them with "
    "\"?\" in their place:",
    "%1 (written as %2)",
    "To keep them whole, save the file again with the interface in their language.",
    "The file \"%1\" is damaged: it counts %2 entries but holds %3. The program reads those it holds.",
    "\"%1\" holds texts longer than a score can keep; they have been cut to at most %2 lines of at most %3 "
    "characters each.",
    "The page size in \"%1\" is damaged; the score is laid out on a page of %2 x %3.",
    "A list holds %1 entries (the notes and signs of one measure, the measures of one part or the like), more "
    "than the %2 a file holds in one list.",
    "The text \"%1\" has %2 lines, more than the %3 a score file keeps in one text.",
    "A line of the text \"%1\" has %2 characters, more than the %3 a score file keeps in one line.",
};

// In the order of TReadMessage; the language file "ReadMessages" of every
// language holds the same numbers.
constexpr const char* kReadEnglish[kReadMessageCount] = {
    "The file is damaged or incomplete.",
    "There is no permission to read it.",
    "This is not a Quillstave score file.",
    "The format of this file is unknown",
    "The score file was saved by a newer version of Quillstave, which this version cannot read.",
    "The compressed data cannot be unpacked",
    "There is not enough memory to unpack the compressed data",
    "The compressed data are damaged.",
    "The compressed data are larger than can be unpacked",
    "The compressed file is damaged.",
    "The compressed file is split into several files, which cannot be read",
    "The entry %1 of the compressed file is encrypted, which cannot be read",
    "The entry %1 of the compressed file is packed by a method that cannot be read (%2)",
    "The entry %1 of the compressed file is larger than %2 MB, more than can be read",
    "The compressed MusicXML file holds no score.",
    "The compressed MusicXML file names the score \"%1\", which it does not hold.",
    "The file is empty",
    "This is not a Standard MIDI File",
    "This RIFF file holds no MIDI data",
    "The MIDI file is damaged: its header cannot be read.",
    "The MIDI file is damaged: track %1 cannot be read.",
    "The MIDI file is too long: a part holds at most %1 measures",
    "The MIDI file is too dense: measure %1 of a part has more than %2 notes",
    "The MIDI file is too dense: measure %1 of a part has more than %2 texts and keys",
    "The MusicXML file is too large to be read.",
    "The MusicXML file is in the encoding \"%1\", which cannot be read.",
    "The MusicXML file ends inside <%1> (line %2): it is incomplete.",
    "The MusicXML file ends inside markup that begins on line %1: it is incomplete.",
    "The MusicXML file ends inside a tag on line %1: it is incomplete.",
    "The closing tag </%1> on line %2 is malformed.",
    "The closing tag </%1> on line %2 has no element to close.",
    "The closing tag </%1> on line %2 does not match <%3> on line %4.",
    "A tag without a name stands on line %1.",
    "The MusicXML file nests its elements more than %1 levels deep (line %2).",
    "The tag on line %1 is malformed.",
    "The file is a timewise MusicXML score, which cannot be read; only partwise scores can.",
    "The file is not a MusicXML score: it has no <score-partwise> element.",
    "The piece has too many parts (line %1 of the MusicXML file).",
    "A part has too many measures (line %1 of the MusicXML file).",
    "The divisions value %1 is not a positive number (line %2 of the MusicXML file).",
    "The time signature has %1 beats (line %2 of the MusicXML file).",
    "The time signature's beat type %1 is not a note value (line %2 of the MusicXML file).",
    "A part with %1 staves cannot be shown: a part has at most %2 (line %3 of the MusicXML file).",
    "A measure holds too many items (line %1 of the MusicXML file).",
    "The piece has too many measures (line %1 of the MusicXML file).",
    "Staff %1 does not exist: a part has 1 to %2 staves (line %3 of the MusicXML file).",
    "Measure %1 of a part is too long (line %2 of the MusicXML file).",
};

}  // namespace

// Empty unless the program sets it; callers test it before calling, so while it is empty a damaged
// count goes unreported.
std::function<void(const std::string& fileName, int counted, int held)> DamagedCountHandler;

// A value outside 0 … kFileMessageCount-1, such as one cast from the int 23, gets the empty text
// instead of reading past the table.
const char* FileMessageEnglish(TFileMessage message) {
  const int index = static_cast<int>(message);
  return index >= 0 && index < kFileMessageCount ? kEnglish[index] : "";
}

// The same bound check for the read messages, against kReadMessageCount.
const char* ReadMessageEnglish(TReadMessage message) {
  const int index = static_cast<int>(message);
  return index >= 0 && index < kReadMessageCount ? kReadEnglish[index] : "";
}

// Depends on SaveDiskFull … SaveFailed being 0 … 3 and ReasonDiskFull … ReasonFailed following in
// the same order. For example, SaveNoFolder is 2, and 2 + ReasonDiskFull (10) gives 12, which is
// ReasonNoFolder. Any message numbered above SaveFailed comes back unchanged.
TFileMessage ReasonOnly(TFileMessage message) {
  const int index = static_cast<int>(message);
  if (index > static_cast<int>(TFileMessage::SaveFailed)) return message;
  return static_cast<TFileMessage>(index + static_cast<int>(TFileMessage::ReasonDiskFull));
}

// Only single digits are placeholders, so "%10" becomes the first argument followed by "0". A
// placeholder with no argument stays as written: "saved: %2" with one argument keeps "%2". Text
// that has been put in is never scanned again, so an argument holding "%1" stays literal.
std::string FillInArguments(std::string text, const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // At the last character, next is '\0', so a trailing '%' is copied as it is.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '%' && next >= '1' && next <= '9' && static_cast<size_t>(next - '1') < args.size()) {
      out += args[static_cast<size_t>(next - '1')];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// A full quota counts as a full disk, and a read-only file system counts as missing permission.
// Both ENOENT and ENOTDIR mean a folder on the path is missing. Any other number falls to
// SaveFailed, the only save message that shows the system's own reason.
TFileMessage SaveMessage(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return TFileMessage::SaveDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return TFileMessage::SaveNoPermission;
    case ENOENT:
    case ENOTDIR:
      return TFileMessage::SaveNoFolder;
    default:
      return TFileMessage::SaveFailed;
  }
}

}  // namespace

void RaiseSaveError(const std::string& fileName, int error, bool creating) {
  const TFileMessage message = SaveMessage(error);
  std::vector<std::string> args = {fileName};
  // Only SaveFailed gets a second argument, because only its text has %2. An error of 0 gets a
  // fixed English phrase, since strerror would have no reason to give.
  if (message == TFileMessage::SaveFailed) args.emplace_back(error ? std::strerror(error) : "the system gave no reason");
  // Both branches throw, as the [[noreturn]] declaration requires: EFCreateError when the file
  // could not be made, EWriteError otherwise.
  if (creating) throw EFileMessage<EFCreateError>(message, std::move(args));
  throw EFileMessage<EWriteError>(message, std::move(args));
}

void CheckIsRegularFile(const std::string& fileName) {
  struct stat st;
  // A path stat cannot read, for example one that names nothing, passes without a message, so the
  // later open reports it. stat follows symbolic links, so a link to a regular file also passes.
  if (::stat(fileName.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
  TFileMessage message = TFileMessage::IsNoFile;
  // The checks go from most to least specific; a socket or any other kind matches none of them and
  // keeps IsNoFile.
  if (S_ISDIR(st.st_mode)) message = TFileMessage::IsFolder;
  else if (S_ISFIFO(st.st_mode)) message = TFileMessage::IsPipe;
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) message = TFileMessage::IsDevice;
  throw EFileMessage<EFOpenError>(message, {fileName});
}

void CheckFitsInMemory(const std::string& fileName, int64_t size) {
  // sysconf gives the physical memory in pages and the size of one page.
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  // If the system cannot tell the memory size, the file is not checked at all.
  if (pages <= 0 || pageSize <= 0) return;
  // Compares in pages so the product pages * pageSize is never computed. With 4096-byte pages and
  // 1,000,000 pages, a file of 4,096,000,000 bytes gives 1,000,000 and is refused, while one 4096
  // bytes smaller passes.
  if (size / pageSize >= pages) throw EFileMessage<EFOpenError>(TFileMessage::TooLargeForMemory, {fileName});
}

}  // namespace qs
