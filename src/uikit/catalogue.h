#pragma once
// The program's shared messages: the record "Messages" of each language
// file, one catalogue per interface language, looked up by number. A text
// missing in a language is taken from English; "%s" (or "%1$s", "%2$s")
// in a text stands for what the caller fills in.
#include <string>

namespace qs {

enum class TMessageId : int {
  NoSoundFont = 0,
  NoAudioOutput = 1,
  OutputPortFailed = 2,
  NoInputPort = 3,
  InputPortFailed = 4,
  Caption = 5,
  Untitled = 6,
  NoDisplay = 7,
  CannotRead = 8,
  NoMusicFont = 9,
  ReplaceQuestion = 10,
  ReplaceTitle = 11,
  PrintTitle = 12,
  PrinterSetupTitle = 13,
  LibraryMissing = 14,
  LibraryUnreadable = 15,
  // The undo and redo lists' texts, in the order of editing/undotexts.cpp.
  UndoFirst = 16,
  // After the undo texts.
  NoSuchFile = 55,
  // MIDI devices stored in the settings that are gone.
  MidiOutputGone = 56,
  MidiInputGone = 57,
  // The names of the keys, major then minor, each by sharps 0..7 then
  // flats 1..7 (30 texts), and of the clefs 0..14 (15 texts).
  KeyNameFirst = 58,
  ClefNameFirst = 88,
  // Undo texts after the first ones, in the order of editing/undotexts.cpp.
  UndoMoreFirst = 103,
  // A lesson ended because a control it names is not on the screen.
  LessonTargetMissing = 106,
  // The General MIDI instruments by program 0..127, then percussion.
  InstrumentNameFirst = 107,
  // The toolkit's own words in its dialogs, in the order of the table of
  // ToolkitCatalogueText.
  ToolkitTextFirst = 236,
  // The names of the keys held with another ("Ctrl+"), as menus show them.
  KeyNameCtrl = 367,
  KeyNameShift = 368,
  KeyNameAlt = 369,
  // More of the toolkit's words, in the order of the second table of
  // ToolkitCatalogueText.
  ToolkitMoreFirst = 370,
  // How the language writes a length: the decimal separator, then the
  // units millimetre, inch and pixel written after the number.
  DecimalSeparator = 387,
  LengthUnitFirst = 388,
  // The names of the pitch classes C .. B as the language names notes.
  NoteNameFirst = 391,
  // The file dialog's own messages, in the order of the third table of
  // ToolkitCatalogueText.
  ToolkitFileMessageFirst = 403,
  // Recording met a failure and stopped.
  RecordingStopped = 409,
  // The units of file sizes: one byte, more bytes, then KiB to EiB.
  SizeUnitFirst = 410,
  // The names of the program's own file types: a score, a symbol, a chord.
  FileTypeScore = 418,
  FileTypeSymbol = 419,
  FileTypeChord = 420,
  // The names of the music files it reads and writes.
  FileTypeMidi = 421,
  FileTypeKaraoke = 422,
  FileTypeMusicXml = 423,
  FileTypeCompressedMusicXml = 424,
};

// The text in a language ("ENU" ... "RUS"; any other code gives English);
// an empty language is the interface language of the program's language
// engine. Never empty: a message no file holds reads "[message N]".
std::string CatalogueText(int id, const std::string& language = {});
inline std::string CatalogueText(TMessageId id, const std::string& language = {}) {
  return CatalogueText(static_cast<int>(id), language);
}
// The text with its one "%s" replaced by arg.
std::string CatalogueText(TMessageId id, const std::string& language, const std::string& arg);

// The interface language: the engine's, or English without one.
std::string InterfaceLanguage();
// The language of the user's locale (LC_ALL, LC_MESSAGES, LANG) among the
// program's five; "" when the locale names none of them ("C", "POSIX",
// another language).
std::string LanguageOfLocale();
// The same, English for none.
std::string LanguageFromEnvironment();

// A key with the keys held with it as a menu shows it ("Ctrl+Shift+Z", in
// German "Strg+Umschalt+Z"), in the interface language.
std::string ShortCutCaption(bool ctrl, bool shift, bool alt, const std::string& key);

// The toolkit's text english of context (as "QFileDialog", "Look in:") in
// the interface language; empty for English and for a text the catalogue
// does not hold.
std::string ToolkitCatalogueText(const std::string& context, const std::string& english);

// Lets the platform layer, which stands below the language engine, take
// its dialogs' texts from the catalogue (the engine calls it).
void ConnectPlatformTexts();

}  // namespace qs
