/*
 * Describes each settings section once through a Visit(TSettingsIO&) that lists its keys with
 * their defaults and bounds. The IO's mode decides whether each Key resets the field, reads it
 * from the ini file, or writes it back. Writes go through Skips, so some fields may be left out.
 * TSettings owns the ini file and adds helpers for form bounds, and a process-wide pointer gives
 * access to one TSettings instance. ApplyPlaybackAmounts copies dynamics and effects values into a
 * playback structure.
 */
#include "uikit/settings.h"

#include "layout/dynamicssettings.h"

#include <string>

#include "base/inifile.h"
#include "base/strings.h"
#include "layout/dynamicssettings.h"
#include "platform/forms.h"

namespace qs {

// ---------------------------------------------------------------- TSettingsIO

void TSettingsIO::Key(const char* key, bool& field, bool defaultValue) {
  switch (mode_) {
    case TMode::Defaults: field = defaultValue; break;
    case TMode::Read: {
      // Only "1" and "0" (and other integers) are booleans; anything else
      // keeps the default.
      const int v = StrToIntSafe(ini_->ReadString(section_, key, ""), -1);
      // For example, a missing key or "x" gives -1 and the default, "5" gives true, and a stored
      // "-1" also reads as the default.
      field = v == -1 ? defaultValue : v != 0;
      break;
    }
    default:
      if (!Skips(&field)) ini_->WriteBool(section_, key, field);
  }
}

void TSettingsIO::Key(const char* key, int& field, int defaultValue, int min, int max) {
  switch (mode_) {
    case TMode::Defaults: field = defaultValue; break;
    case TMode::Read: {
      const int v = ini_->ReadInteger(section_, key, defaultValue);
      // Out-of-range values fall back to the default rather than being clamped; a stored Port of 0
      // reads as 25.
      field = v < min || v > max ? defaultValue : v;
      break;
    }
    default:
      if (!Skips(&field)) ini_->WriteInteger(section_, key, field);
  }
}

void TSettingsIO::Key(const char* key, std::string& field, const std::string& defaultValue) {
  switch (mode_) {
    case TMode::Defaults: field = defaultValue; break;
    // A missing key gives the default.
    case TMode::Read: field = ini_->ReadString(section_, key, defaultValue); break;
    default:
      if (!Skips(&field)) ini_->WriteString(section_, key, field);
  }
}

void TSettingsIO::Key(const char* key, int& field, int defaultValue, std::initializer_list<const char*> names) {
  switch (mode_) {
    case TMode::Defaults: field = defaultValue; break;
    case TMode::Read: {
      field = defaultValue;
      const std::string v = ini_->ReadString(section_, key, "");
      int i = 0;
      for (const char* name : names) {
        // Names match case-insensitively and the last match wins; text that matches no name keeps
        // the default.
        if (SameText(v, name)) field = i;
        ++i;
      }
      break;
    }
    default:
      if (Skips(&field)) break;
      // An index outside the names writes nothing, so the file keeps its earlier value.
      if (field >= 0 && field < static_cast<int>(names.size())) ini_->WriteString(section_, key, names.begin()[field]);
  }
}

void TSettingsIO::List(const char* countKey, const char* prefix, std::vector<std::string>& items, int maxRead,
                       int maxKept) {
  const auto itemKey = [prefix](int i) { return prefix + std::to_string(i); };
  switch (mode_) {
    case TMode::Defaults: items.clear(); break;
    case TMode::Read: {
      items.clear();
      // A missing item inside the count reads empty. The settings' older
      // format wrote -1 for a list that runs to its first missing key.
      const auto values =
          ini_->ReadNumberedValues(section_, countKey, prefix, maxRead, TIniFile::TNegativeCount::OlderFormat);
      for (const auto& [i, value] : values) {
        // Resizing to the item's index before appending fills gaps with empty strings; for
        // example, items 0 and 2 give {"a", "", "c"}.
        items.resize(static_cast<size_t>(i));
        items.push_back(value);
      }
      const int count = ini_->ReadInteger(section_, countKey, -1);
      // A stored count trims the list to at most maxRead items; without a count key, everything
      // read is kept.
      if (count >= 0) items.resize(static_cast<size_t>(std::min(count, maxRead)));
      break;
    }
    default:
      if (Skips(&items)) break;
      // Removes stale keys beyond the new length up to maxKept; for example, 3 items with maxKept
      // 10 delete keys 3 to 9.
      for (int i = static_cast<int>(items.size()); i < maxKept; ++i) ini_->DeleteKey(section_, itemKey(i));
      for (size_t i = 0; i < items.size(); ++i) ini_->WriteString(section_, itemKey(static_cast<int>(i)), items[i]);
      // The count is written last, after all items.
      ini_->WriteInteger(section_, countKey, static_cast<int>(items.size()));
  }
}

void TSettingsIO::Retired(const char* key, std::string& field) {
  switch (mode_) {
    case TMode::Defaults: field.clear(); break;
    // The old value stays readable for migration; writing deletes the key instead of storing it.
    case TMode::Read: field = ini_->ReadString(section_, key, ""); break;
    default:
      if (!Skips(&field)) ini_->DeleteKey(section_, key);
  }
}

// ------------------------------------------------------------------ TSettings

TSettings::TSettings(const std::string& fileName) : ini_(std::make_unique<TIniFile>(fileName)) {}
TSettings::~TSettings() = default;

const std::string& TSettings::FileName() const { return ini_->FileName(); }
void TSettings::BeginUpdate() { ini_->BeginUpdate(); }
void TSettings::EndUpdate() { ini_->EndUpdate(); }

bool TSettings::RestoreBounds(TCustomForm& form, const std::string& section) {
  TRect bounds = form.BoundsRect();
  // When nothing can be read, the form is left unchanged and false is returned.
  if (!ReadFormBounds(*ini_, section, bounds)) return false;
  form.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return true;
}

bool TSettings::RestorePlace(TCustomForm& form, const std::string& section) {
  TRect bounds = form.BoundsRect();
  if (!ReadFormBounds(*ini_, section, bounds)) return false;
  // Unlike RestoreBounds, only the place is restored and the form keeps its current size.
  form.SetBounds(bounds.Left, bounds.Top, form.Width(), form.Height());
  return true;
}

void TSettings::StoreBounds(const TCustomForm& form, const std::string& section) {
  const TRect bounds = form.BoundsRect();
  // Writes only when the stored text differs from the formatted bounds, so unchanged bounds leave
  // the file untouched.
  if (ini_->ReadString(section, "Bounds", "") != FormatBounds(bounds)) WriteFormBounds(*ini_, section, bounds);
}

namespace {
// Not owned here: it stays null until SetProgramSettings is called, and the caller keeps the
// object alive.
TSettings* programSettings = nullptr;
}

TSettings* ProgramSettings() { return programSettings; }
void SetProgramSettings(TSettings* settings) { programSettings = settings; }

// ------------------------------------------------------------------- sections

void TToolsSettings::Visit(TSettingsIO& io) {
  io.Key("StartModule", StartModule, true);
  io.Key("AddState", AddState, 0, 0, 1);
  io.Key("Language", Language, "");
  io.Key("TransportFile", TransportFile, "Default");
  io.Key("InstrumentFile", InstrumentFile, "Default");
  io.Key("Reverce", Reverce, false);
}

void TMainWindowSettings::Visit(TSettingsIO& io) {
  // Stored by name, in the order of TWindowState.
  io.Key("WindowState", WindowState, static_cast<int>(TWindowState::wsMaximized),
         {"wsNormal", "wsMinimized", "wsMaximized"});
  io.Key("ToolsHeight", ToolsHeight, 110, 0, 4000);
  // The active page must be one of the tool pages.
  io.Key("ActiveTool", ActiveTool, 0, 0, kToolPageCount - 1);
  io.Key("DefaultDuration", DefaultDuration, 128, 1, 4096);
  for (int i = 0; i < kToolPageCount; ++i)
    io.Key((std::string(kToolPageNames[i]) + "Attached").c_str(), Attached[i], true);
  io.Key("ToolBar", ToolBar, 0, 0, 4000);
  io.Key("ToolBarMenu", ToolBarMenu, "");
  io.Key("ToolBarFile", ToolBarFile, "");
  io.Key("ToolBarEdit", ToolBarEdit, "");
  io.Key("ToolBarTools", ToolBarTools, "");
}

void TPropertiesSettings::Visit(TSettingsIO& io) {
  io.Key("TestFile", TestFile, "");
  io.Key("Helper", Helper, false);
}

void TNewsSettings::Visit(TSettingsIO& io) {
  io.Key("News", News, true);
  io.Key("DisplayNews", DisplayNews, false);
  io.Key("NewsExists", NewsExists, false);
}

void TNewsDateSettings::Visit(TSettingsIO& io) {
  io.Key("Last", Last, "");
  io.Key("Address", Address, "");
}

void TRecordingSettings::Visit(TSettingsIO& io) {
  io.Key("RecordQuantize", RecordQuantize, 32, 8, 512);
  io.Key("RecordRealTime", RecordRealTime, false);
  io.Key("RecordMetronome", RecordMetronome, false);
  io.Key("TwoHands", TwoHands, true);
  io.Key("MetrFirstVelocity", MetrFirstVelocity, 127, 0, 127);
  io.Key("MetrOtherVelocity", MetrOtherVelocity, 100, 0, 127);
  io.Key("MetrDuration", MetrDuration, 1, 1, 255);
  // Any non-negative value is accepted.
  io.Key("DrumStyle", DrumStyle, 0, 0, 2147483647);
  io.Key("Treole", Treole, 2, 2, 10);
  io.Key("Tremolo", Tremolo, 1, 1, 4);
}

void TPlaySettings::Visit(TSettingsIO& io) { io.Key("PlayMetronome", PlayMetronome, false); }

void TEditorSettings::Visit(TSettingsIO& io) {
  io.Key("SaveBackUp", SaveBackUp, true);
  io.Key("LimitBackUp", LimitBackUp, true);
  // At least the newest copy is kept.
  io.Key("CountBackUp", CountBackUp, 1, 1, 999);
  io.Key("AutoSave", AutoSave, false);
  io.Key("AutoSaveInterval", AutoSaveInterval, 300, 1, 86400);
}

void TEffectsSettings::Visit(TSettingsIO& io) {
  io.Key("AutoPages", AutoPages, false);
  io.Key("AutoEffect", AutoEffect, true);
  io.Key("AutoVelocity", AutoVelocity, true);
  io.Key("PlayPiano", PlayPiano, true);
  io.Key("PlayGuitar", PlayGuitar, true);
  io.Key("PlayMouse", PlayMouse, true);
  io.Key("PlayDrag", PlayDrag, true);
  io.Key("PlayMIDI", PlayMIDI, true);
  io.Key("ShowNoteHint", ShowNoteHint, true);
  io.Key("ShowPianoNote", ShowPianoNote, true);
  io.Key("Staccato", Staccato, 4, 0, 16);
  io.Key("Arpeggio", Arpeggio, 2, 0, 127);
  io.Key("Fermata", Fermata, 1, 0, 127);
}

void ApplyPlaybackAmounts(const TDynamicVelocitySettings& d, const TEffectsSettings& effects,
                          TDynamicsSettings& amounts) {
  // In the order of the dynamics marks' subkinds.
  amounts.Levels = {d.Piano,        d.Pianissimo, d.PianoPianissimo, d.MezzoPiano, d.FortePiano,
                    d.MezzoForte,   d.Forte,      d.Fortissimo,      d.ForteFortissimo, d.SForzato,
                    d.ExtraForzato, d.Forzando,   d.SForzando};
  // The changes come from the dynamic-velocity section, and the playing effects from the effects
  // section.
  amounts.Crescendo = d.Crechendo;
  amounts.Diminuendo = d.Diminuendo;
  amounts.Accent = d.Accentus;
  amounts.Bracket = d.Bracket;
  // Staccato, arpeggio and fermata are taken from the effects settings, not from the dynamic
  // velocities.
  amounts.Staccato = effects.Staccato;
  amounts.Arpeggio = effects.Arpeggio;
  amounts.Fermata = effects.Fermata;
}

void TDynamicVelocitySettings::Visit(TSettingsIO& io) {
  // Velocities lie in the MIDI range; the changes may also lower it.
  const auto velocity = [&io](const char* key, int& field, int def) { io.Key(key, field, def, 0, 127); };
  const auto change = [&io](const char* key, int& field, int def) { io.Key(key, field, def, -127, 127); };
  // The default velocities of the plain marks rise in steps of 5, from 44 to 84.
  velocity("PianoPianissimo", PianoPianissimo, 44);
  velocity("Pianissimo", Pianissimo, 49);
  velocity("Piano", Piano, 54);
  velocity("MezzoPiano", MezzoPiano, 59);
  velocity("FortePiano", FortePiano, 64);
  velocity("MezzoForte", MezzoForte, 69);
  velocity("Forte", Forte, 74);
  velocity("Fortissimo", Fortissimo, 79);
  velocity("ForteFortissimo", ForteFortissimo, 84);
  velocity("SForzato", SForzato, 54);
  velocity("ExtraForzato", ExtraForzato, 74);
  velocity("Forzando", Forzando, 84);
  velocity("SForzando", SForzando, 94);
  change("Crechendo", Crechendo, 30);
  change("Diminuendo", Diminuendo, 30);
  change("Accentus", Accentus, 20);
  // A negative default, which only the change range of -127 to 127 allows.
  change("Bracket", Bracket, -20);
}

void TSideEditorSettings::Visit(TSettingsIO& io) {
  io.Key("AttachedEditors", AttachedEditors, true);
  io.Key("VelocityHeight", VelocityHeight, 164, 20, 4000);
  io.Key("PlaybackHeight", PlaybackHeight, 200, 20, 4000);
  io.Key("EventHeight", EventHeight, 200, 20, 4000);
  io.Key("SplitHeight", SplitHeight, 200, 20, 4000);
  // The tree's width as the window was designed.
  constexpr int kTreeWidth = 252;
  io.Key("LeftPanel", LeftPanel, kTreeWidth, 0, 4000);
  io.Key("LeftWidth", LeftWidth, kTreeWidth, 0, 4000);
}

void TMusicSettings::Visit(TSettingsIO& io) { io.Key("FlazholetName", FlazholetName, "FL."); }

void TMailSettings::Visit(TSettingsIO& io) {
  io.Key("SMTPServer", SMTPServer, "");
  io.Key("Port", Port, 25, 1, 65535);
  io.Key("Authentication", Authentication, false);
  io.Key("UserId", UserId, "");
  io.Key("Address", Address, "");
  io.Key("MailName", MailName, "");
  io.Key("UseSmtp", UseSmtp, false);
  // The retired password key is read into OldPassword and deleted on the next write.
  io.Retired("Password", OldPassword);
}

void TDevicesSettings::Visit(TSettingsIO& io) {
  io.Key("OutputDevice", OutputDevice, "");
  io.Key("InputDevice", InputDevice, "");
}

std::string TNotesSettings::Letters() const {
  std::string letters;
  // Takes the first character of the trimmed name at semitones 0, 2, 4, 5, 7, 9 and 11; a blank
  // name uses the first character of the default settings' name at that semitone.
  for (int semitone : {0, 2, 4, 5, 7, 9, 11}) {
    const std::string name = Trim(Names[semitone]);
    letters += name.empty() ? TNotesSettings{}.Names[semitone][0] : name[0];
  }
  return letters;
}

void TImportMidiSettings::Visit(TSettingsIO& io) {
  // A quantisation no note button has leaves the sixteenth down.
  io.Key("Quantize", Quantize, 32, 8, 128);
  io.Key("OneStaff", OneStaff, false);
  io.Key("TrackNames", TrackNames, true);
  io.Key("Triplet", Triplet, true);
  io.Key("AutoClefs", AutoClefs, true);
}

}  // namespace qs
