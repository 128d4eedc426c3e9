#pragma once
// The program's settings ("ProgramSetting.ini"). Each section is a small
// struct whose Visit names every key once, with its field, default and
// bounds; the same Visit reads the section, writes it, or writes a single
// changed field. A missing key, a value that does not parse and a value out
// of bounds all read as the default. Every write reaches the file at once.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace qs {

class TIniFile;
class TCustomForm;
class TDynamicsSettings;

// What one Visit does with the keys of a section.
class TSettingsIO {
 public:
  enum class TMode { Read, Defaults, WriteAll, WriteOne };
  TSettingsIO(TIniFile* ini, const char* section, TMode mode, const void* only = nullptr)
      : ini_(ini), section_(section), mode_(mode), only_(only) {}

  void Key(const char* key, bool& field, bool defaultValue);
  // An integer outside min..max reads as the default.
  void Key(const char* key, int& field, int defaultValue, int min, int max);
  void Key(const char* key, std::string& field, const std::string& defaultValue);
  // An integer stored by name: names[i] stands for i; an unknown name
  // reads as the default.
  void Key(const char* key, int& field, int defaultValue, std::initializer_list<const char*> names);
  // A list of its own length: countKey holds the count, prefix0 ..
  // prefix<count - 1> the items (TIniFile::ReadNumberedValues reads them;
  // one missing inside the count reads empty). With a negative count or
  // none the items run to the first missing key; at most maxRead are read
  // (a damaged count reads no further). Writing removes the keys of a
  // longer list up to maxKept.
  void List(const char* countKey, const char* prefix, std::vector<std::string>& items, int maxRead, int maxKept);
  // A key older versions wrote and this one only reads: empty when
  // missing. Any write removes it.
  void Retired(const char* key, std::string& field);

  TMode Mode() const { return mode_; }

 private:
  bool Skips(const void* field) const { return mode_ == TMode::WriteOne && field != only_; }
  TIniFile* ini_;
  const char* section_;
  TMode mode_;
  const void* only_;
};

class TSettings {
 public:
  // Opens the file (a missing one reads as empty and is made by the first
  // write; a damaged one gives the defaults of what cannot be read).
  explicit TSettings(const std::string& fileName);
  ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  TIniFile& Ini() { return *ini_; }
  const std::string& FileName() const;

  // Fills every field of the section from the file.
  template <class S>
  void Load(S& section) {
    TSettingsIO io(ini_.get(), S::kSection, TSettingsIO::TMode::Read);
    section.Visit(io);
  }
  // Writes every field of the section.
  template <class S>
  void Store(S& section) {
    BeginUpdate();
    TSettingsIO io(ini_.get(), S::kSection, TSettingsIO::TMode::WriteAll);
    section.Visit(io);
    EndUpdate();
  }
  // Sets one field and writes its key, only when the value changes;
  // true when it changed.
  template <class S, class T>
  bool Set(S& section, T S::*field, const T& value) {
    if (section.*field == value) return false;
    section.*field = value;
    TSettingsIO io(ini_.get(), S::kSection, TSettingsIO::TMode::WriteOne, &(section.*field));
    section.Visit(io);
    return true;
  }

  // Writes one field of the section as it stands.
  template <class S, class T>
  void StoreField(S& section, const T& field) {
    StoreFieldAt(section, &field);
  }
  // The same for the field at field (one of section's).
  template <class S>
  void StoreFieldAt(S& section, const void* field) {
    TSettingsIO io(ini_.get(), S::kSection, TSettingsIO::TMode::WriteOne, field);
    section.Visit(io);
  }

  // A form's position under "Bounds" in its own section (its name): a
  // stored position further off the screen than the form's own size is
  // moved back to 0; fields that are missing or bad keep the form's own.
  bool RestoreBounds(TCustomForm& form, const std::string& section);
  // Only the place comes back; the form keeps its own size.
  bool RestorePlace(TCustomForm& form, const std::string& section);
  void StoreBounds(const TCustomForm& form, const std::string& section);

 private:
  void BeginUpdate();
  void EndUpdate();
  std::unique_ptr<TIniFile> ini_;
};

// Gives every field of a section its default; each section's constructor
// does this, so a default is written once, in Visit.
template <class S>
void LoadDefaults(S& section) {
  TSettingsIO io(nullptr, S::kSection, TSettingsIO::TMode::Defaults);
  section.Visit(io);
}

// The section as settings hold it; its defaults without settings.
template <class S>
S LoadSection(TSettings* settings) {
  S section;
  if (settings) settings->Load(section);
  return section;
}

// The program's one settings object, made by the program before any form
// and gone after the last; null until then (forms then keep their own
// defaults and store nothing).
TSettings* ProgramSettings();
void SetProgramSettings(TSettings* settings);

// ------------------------------------------------ the main window's sections

struct TToolsSettings {
  static constexpr const char* kSection = "Tools";
  TToolsSettings() { LoadDefaults(*this); }
  bool StartModule;      // the first-run dialog is still due
  int AddState;             // 0 overwrite, 1 insert
  std::string Language;         // empty: taken from the locale
  std::string TransportFile;
  std::string InstrumentFile;
  bool Reverce;         // repeats are played
  void Visit(TSettingsIO& io);
};

// The palettes' pages in the tool notebook, in page order.
inline constexpr int kToolPageCount = 13;
inline constexpr const char* kToolPageNames[kToolPageCount] = {
    "Notes", "Symbols", "Expanded", "Terms",  "Chords",    "Intervals", "Design",
    "Piano", "Guitar",  "Modify",   "Navigator", "Recording", "Playing"};

struct TMainWindowSettings {
  static constexpr const char* kSection = "FProgramModule";
  TMainWindowSettings() { LoadDefaults(*this); }
  int WindowState;  // a TWindowState
  int ToolsHeight;
  int ActiveTool;
  int DefaultDuration;
  bool Attached[kToolPageCount];
  // Where the tool bars stood, "left,top" each, and the height of their
  // band; written when the program ends.
  int ToolBar;
  std::string ToolBarMenu, ToolBarFile, ToolBarEdit, ToolBarTools;
  void Visit(TSettingsIO& io);
};

struct TPropertiesSettings {
  static constexpr const char* kSection = "Properties";
  TPropertiesSettings() { LoadDefaults(*this); }
  std::string TestFile;  // empty: the program's own test file
  bool Helper;
  void Visit(TSettingsIO& io);
};

struct TNewsSettings {
  static constexpr const char* kSection = "MainForm";
  TNewsSettings() { LoadDefaults(*this); }
  bool News;
  bool DisplayNews;
  bool NewsExists;
  void Visit(TSettingsIO& io);
};

// The news download: the day of the last attempt, "yyyy-mm-dd" (empty:
// never), and the address of the feed's server (empty: no download).
struct TNewsDateSettings {
  static constexpr const char* kSection = "News";
  TNewsDateSettings() { LoadDefaults(*this); }
  std::string Last;
  std::string Address;
  void Visit(TSettingsIO& io);
};

struct TRecordingSettings {
  static constexpr const char* kSection = "Record";
  TRecordingSettings() { LoadDefaults(*this); }
  int RecordQuantize;
  bool RecordRealTime;
  bool RecordMetronome;
  bool TwoHands;
  int MetrFirstVelocity;
  int MetrOtherVelocity;
  int MetrDuration;
  // The Recording page's drum style, tuplet number and tremolo strokes.
  int DrumStyle;
  int Treole;
  int Tremolo;
  void Visit(TSettingsIO& io);
};

struct TPlaySettings {
  static constexpr const char* kSection = "Play";
  TPlaySettings() { LoadDefaults(*this); }
  bool PlayMetronome;
  void Visit(TSettingsIO& io);
};

// The auto-save intervals the settings dialog offers, in seconds, by its
// list's index; any other index is an hour.
inline constexpr int kAutoSaveIntervals[] = {300, 600, 1200, 1800, 3600};

struct TEditorSettings {
  static constexpr const char* kSection = "Editor";
  TEditorSettings() { LoadDefaults(*this); }
  bool SaveBackUp;
  bool LimitBackUp;
  int CountBackUp;
  bool AutoSave;
  int AutoSaveInterval;  // seconds between two automatic saves of a document
  void Visit(TSettingsIO& io);
};

struct TEffectsSettings {
  static constexpr const char* kSection = "Effects";
  TEffectsSettings() { LoadDefaults(*this); }
  bool AutoPages;
  bool AutoEffect;
  bool AutoVelocity;
  bool PlayPiano;
  bool PlayGuitar;
  bool PlayMouse;   // a note sounds when it is entered
  bool PlayDrag;
  bool PlayMIDI;
  bool ShowNoteHint;
  bool ShowPianoNote;
  int Staccato;
  int Arpeggio;
  int Fermata;
  void Visit(TSettingsIO& io);
};

// Velocities of the dynamics and velocity changes of the hairpins,
// accents and slurs.
struct TDynamicVelocitySettings {
  static constexpr const char* kSection = "Dinamics";
  TDynamicVelocitySettings() { LoadDefaults(*this); }
  int PianoPianissimo, Pianissimo, Piano, MezzoPiano, FortePiano, MezzoForte, Forte, Fortissimo, ForteFortissimo,
      SForzato, ExtraForzato, Forzando, SForzando, Crechendo, Diminuendo, Accentus, Bracket;
  void Visit(TSettingsIO& io);
};

// The playback amounts a score asks for, as the two sections hold them.
void ApplyPlaybackAmounts(const TDynamicVelocitySettings& dynamics, const TEffectsSettings& effects,
                          TDynamicsSettings& amounts);

struct TMusicSettings {
  static constexpr const char* kSection = "Music";
  TMusicSettings() { LoadDefaults(*this); }
  std::string FlazholetName;
  void Visit(TSettingsIO& io);
};

// Sending e-mail through an SMTP server. The password is not kept here:
// a settings file is readable by others.
struct TMailSettings {
  static constexpr const char* kSection = "Mail";
  TMailSettings() { LoadDefaults(*this); }
  std::string SMTPServer;
  int Port;
  bool Authentication;
  std::string UserId;
  std::string Address;   // the sender's address
  std::string MailName;  // the sender's name
  bool UseSmtp;          // send through the server, not the desktop's mail program
  // The password as older versions kept it here; it now lives in the
  // desktop's secret store or a file of its own, and the next start moves
  // it there.
  std::string OldPassword;
  void Visit(TSettingsIO& io);
};

// The MIDI ports, by name: empty is the built-in synthesizer (output) or
// the first port (input).
struct TDevicesSettings {
  static constexpr const char* kSection = "Devices";
  TDevicesSettings() { LoadDefaults(*this); }
  std::string OutputDevice;
  std::string InputDevice;
  void Visit(TSettingsIO& io);
};

// The side editors of the document windows: docked or floating, and the
// height of each when docked.
struct TSideEditorSettings {
  static constexpr const char* kSection = "FFileEditor";
  TSideEditorSettings() { LoadDefaults(*this); }
  bool AttachedEditors;
  int VelocityHeight, PlaybackHeight, EventHeight, SplitHeight;
  // The project tree's width; 0 hides it.
  int LeftPanel;
  // The width the hidden tree comes back with.
  int LeftWidth;
  void Visit(TSettingsIO& io);
};

// The section "Notes": the note palette's values, and the names of the
// twelve semitones from C that the settings dialog edits. Visit names every
// key with its field once, for reading and for writing.
struct TNotesSettings {
  static constexpr const char* kSection = "Notes";
  int NotesRegime = 1;
  int Accolade = 1;          // 0 brace, 1 bracket, 2 thin bracket, 255 none
  int Clef = 1;              // clef code 1..15
  int Tone = 0;              // 0 none, 1..7 sharps, 11..17 flats
  int ToneStyle = 0;         // 0 major, 1 minor
  bool ToneModify = false;   // a key change respells following notes
  int Size = 1028;           // time signature: count << 8 | unit
  int SizeStyle = 0;         // 0 numbers, 1 common time, 2 cut time
  int TempoNote = 2;         // beat: 0 whole .. 4 sixteenth
  int TempoSize = 120;       // beats per minute
  bool VorschlagBefore = true;
  bool VorschlagShort = true;
  int VorschlagDuration = 0;
  int VorschlagInterval = 0;
  bool VorschlagLiga = true;
  int Treole = 3;            // tuplet number 2..10
  int Tremolo = 1;           // strokes 1..4
  int RepeatBar = 0;         // 0 one measure, 1 two
  int RepeatNote = 0;        // 0 half, 1 quarter, 2 eighth
  int MeasurePause = 10;
  int DrumStyle = 0;
  int MicroTone = 101;
  int BracketStyle = 0;      // 0 "(  )", 1 "[  ]", 2 "{  }"
  std::string Names[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};

  // The seven letters of the natural notes: the first character of the
  // trimmed names of C, D, E, F, G, A and B (the default letter for a
  // name that is empty).
  std::string Letters() const;

  // io.Key(key, field, default[, min, max]); a value outside min..max
  // reads as the default. The regime reads any number (RegimeFromValue
  // takes one out of range as Single); codes the faces and cursors do not
  // know leave them as they are.
  template <class IO>
  void Visit(IO& io) {
    const TNotesSettings d{};
    constexpr int kAny = -2147483647 - 1, kAll = 2147483647;
    io.Key("NotesRegime", NotesRegime, d.NotesRegime, kAny, kAll);
    io.Key("Accolade", Accolade, d.Accolade, kAny, kAll);
    io.Key("Clef", Clef, d.Clef, kAny, kAll);
    io.Key("Tone", Tone, d.Tone, kAny, kAll);
    io.Key("ToneStyle", ToneStyle, d.ToneStyle, 0, 1);
    io.Key("ToneModify", ToneModify, d.ToneModify);
    io.Key("Size", Size, d.Size, 0, 0xFFFF);
    io.Key("SizeStyle", SizeStyle, d.SizeStyle, 0, 2);
    io.Key("TempoNote", TempoNote, d.TempoNote, 0, 4);
    io.Key("TempoSize", TempoSize, d.TempoSize, 1, 0xFFFF);
    io.Key("VorschlagBefore", VorschlagBefore, d.VorschlagBefore);
    io.Key("VorschlagShort", VorschlagShort, d.VorschlagShort);
    io.Key("VorschlagDuration", VorschlagDuration, d.VorschlagDuration, 0, 0xFFFF);
    io.Key("VorschlagInterval", VorschlagInterval, d.VorschlagInterval, 0, 255);
    io.Key("VorschlagLiga", VorschlagLiga, d.VorschlagLiga);
    io.Key("Treole", Treole, d.Treole, 2, 10);
    io.Key("Tremolo", Tremolo, d.Tremolo, 1, 4);
    io.Key("RepeatBar", RepeatBar, d.RepeatBar, 0, 1);
    io.Key("RepeatNote", RepeatNote, d.RepeatNote, 0, 2);
    io.Key("MeasurePause", MeasurePause, d.MeasurePause, 1, 9999);
    io.Key("DrumStyle", DrumStyle, d.DrumStyle, 0, kAll);
    io.Key("MicroTone", MicroTone, d.MicroTone, kAny, kAll);
    io.Key("BracketStyle", BracketStyle, d.BracketStyle, 0, 2);
    for (int i = 0; i < 12; ++i) io.Key(("N" + std::to_string(i + 1)).c_str(), Names[i], d.Names[i]);
  }
};

// The "Import MIDI" window's choices, kept for the next MIDI file.
struct TImportMidiSettings {
  static constexpr const char* kSection = "ImportMIDIForm";
  TImportMidiSettings() { LoadDefaults(*this); }
  int Quantize;  // score ticks (128 a quarter) of the note button that is down
  bool OneStaff;
  bool TrackNames;
  bool Triplet;
  bool AutoClefs;
  void Visit(TSettingsIO& io);
};

}  // namespace qs
