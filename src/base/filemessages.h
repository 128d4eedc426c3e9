#pragma once
// Messages about files that the folders below the user interface raise and
// the user reads: a save that failed and why, a path that names no file,
// a file too large for memory, an export of too many pages. Each has a
// number in the language record kFileMessageRecord and its English text
// here; the interface shows it in the user's language.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/exceptions.h"

namespace qs {

// The numbers of the messages in the language record; the arguments are
// named after each.
enum class TFileMessage : int {
  SaveDiskFull = 0,   // file
  SaveNoPermission,   // file
  SaveNoFolder,       // file
  SaveFailed,         // file, the system's reason
  IsFolder,           // file
  IsPipe,             // file
  IsDevice,           // file
  IsNoFile,           // file (a socket or anything else that is no file)
  TooLargeForMemory,  // file
  TooManyPages,       // the pages asked for, the most exported at once
  // Why a save failed, for a text that names the file already: the
  // reasons of SaveDiskFull ... SaveFailed, in their order.
  ReasonDiskFull,
  ReasonNoPermission,
  ReasonNoFolder,
  ReasonFailed,       // file, the system's reason
  // A save that wrote texts its code page could not hold whole: the first
  // line, one line a text, the advice (where another language's code page
  // holds them).
  TextsChanged,       // file, the code page
  TextChanged,        // the text, what the file holds for it
  TextsChangedAdvice,
  // A file whose numbered list counts more entries than it holds.
  DamagedCount,       // file, the count, the entries it holds
  // An imported file whose texts are longer than a score file holds.
  TextsCut,           // file, the most lines a text keeps, the most characters a line keeps
  // A score file whose page has a size no page can have.
  PageSizeDamaged,    // file, the width and the height the page takes, with their unit
  // A save refused before anything is written: a list longer than a file
  // holds, a text of more lines or a line of more characters than it keeps.
  ListTooLong,        // the entries, the most a list holds
  TextTooManyLines,   // the text's beginning, its lines, the most a text keeps
  TextLineTooLong,    // the text's beginning, the line's characters, the most a line keeps
};
constexpr int kFileMessageCount = 23;
constexpr const char* kFileMessageRecord = "FileMessages";

// Why a file cannot be opened as a score: the reasons of the readers of
// the program's own score files, of MIDI and MusicXML files and of the
// compressed ones, numbered in the language record kReadMessageRecord
// and named after their arguments.
enum class TReadMessage : int {
  Damaged = 0,         // (a file that ends early or does not add up)
  OpenNoPermission,
  NotScoreFile,
  UnknownFormat,
  NewerScoreFile,
  // Compressed files.
  UnpackFailed,
  UnpackNoMemory,
  PackedDataDamaged,
  PackedDataTooLarge,
  ArchiveDamaged,
  ArchiveSplit,
  EntryEncrypted,      // the entry
  EntryMethod,         // the entry, the method's number
  EntryTooLarge,       // the entry, the most megabytes
  CompressedNoScore,
  CompressedScoreMissing,  // the score's name in the file
  // MIDI files.
  MidiEmpty,
  MidiNotStandard,
  MidiRiffWithoutMidi,
  MidiHeaderDamaged,
  MidiTrackDamaged,    // the track
  MidiTooLong,         // the most measures of a part
  MidiTooManyNotes,    // the measure, the most notes
  MidiTooManyTexts,    // the measure, the most texts and keys
  // MusicXML files; a line is the file's line.
  XmlTooLarge,
  XmlEncoding,         // the encoding
  XmlEndsInElement,    // the element, the line
  XmlEndsInMarkup,     // the line
  XmlEndsInTag,        // the line
  XmlClosingMalformed,  // the element, the line
  XmlClosingUnopened,  // the element, the line
  XmlClosingMismatch,  // the element, its line, the open element, its line
  XmlNamelessTag,      // the line
  XmlTooDeep,          // the most levels, the line
  XmlTagMalformed,     // the line
  XmlTimewise,
  XmlNoScore,
  XmlTooManyParts,     // the line
  XmlTooManyMeasures,  // the line
  XmlDivisions,        // the value, the line
  XmlBeats,            // the beats, the line
  XmlBeatType,         // the beat type, the line
  XmlTooManyStaves,    // the staves, the most a part has, the line
  XmlTooManyItems,     // the line
  XmlTooManyColumns,   // the line
  XmlNoSuchStaff,      // the staff, the most a part has, the line
  XmlMeasureTooLong,   // the measure, the line
};
constexpr int kReadMessageCount = 47;
constexpr const char* kReadMessageRecord = "ReadMessages";

// The English text, with %1, %2 ... standing for the arguments.
const char* FileMessageEnglish(TFileMessage message);
const char* ReadMessageEnglish(TReadMessage message);
inline const char* MessageEnglish(TFileMessage message) { return FileMessageEnglish(message); }
inline const char* MessageEnglish(TReadMessage message) { return ReadMessageEnglish(message); }
// The reason alone of a message about a failed save; any other message
// stays itself.
TFileMessage ReasonOnly(TFileMessage message);
// A text with its arguments put in for %1, %2 ...
std::string FillInArguments(std::string text, const std::vector<std::string>& args);

// What an exception about a file carries besides its English text: the
// message (a TFileMessage or a TReadMessage) and its arguments.
template <class M>
class TMessageInfo {
 public:
  TMessageInfo(M message, std::vector<std::string> args) : Message(message), Args(std::move(args)) {}
  virtual ~TMessageInfo() = default;
  M Message;
  std::vector<std::string> Args;
};
using TFileMessageInfo = TMessageInfo<TFileMessage>;
using TReadMessageInfo = TMessageInfo<TReadMessage>;

// An exception of the family Base (EWriteError, EFOpenError ...) whose
// text is one of the messages above; the user reads the message in the
// interface language. Given a detail, the exception's own text is that
// (more than the user needs, or worded for the log): the message stays
// what the user reads.
template <class Base, class M = TFileMessage>
class EFileMessage : public Base, public TMessageInfo<M> {
 public:
  EFileMessage(M message, std::vector<std::string> args)
      : Base(FillInArguments(MessageEnglish(message), args)), TMessageInfo<M>(message, std::move(args)) {}
  EFileMessage(M message, std::vector<std::string> args, const std::string& detail)
      : Base(detail), TMessageInfo<M>(message, std::move(args)) {}
};
template <class Base>
using EReadMessage = EFileMessage<Base, TReadMessage>;

// Raises the message of a save of fileName that failed with the system's
// error number: an EFCreateError when the file could not be made (or put
// in place), an EWriteError when writing it failed.
[[noreturn]] void RaiseSaveError(const std::string& fileName, int error, bool creating = false);

// Refuses a path that names a folder, a pipe, a device or anything else
// that is no regular file, as what it is. A path that names nothing passes.
void CheckIsRegularFile(const std::string& fileName);

// Refuses a file of size bytes that is larger than the computer's memory.
void CheckFitsInMemory(const std::string& fileName, int64_t size);

// Told when a numbered list of a file (a library's index, the settings'
// lists) counts more entries than the file holds: the file, the count and
// the entries there are (message DamagedCount). The entries there are are
// read; the program says so.
extern std::function<void(const std::string& fileName, int counted, int held)> DamagedCountHandler;

}  // namespace qs
