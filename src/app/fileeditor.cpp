#include "app/fileeditor.h"

#include <algorithm>

#include "app/backups.h"
#include "app/documentscore.h"
#include "app/pageviewer.h"
#include "app/projecttree.h"
#include "base/filemessages.h"
#include "base/safefile.h"
#include "base/stream.h"
#include "base/strings.h"
#include "chords/chordname.h"
#include "editing/drags.h"
#include "editing/rulers.h"
#include "editing/undotexts.h"
#include "editing/viewcommands.h"
#include "interchange/midi_export.h"
#include "interchange/musicxml.h"
#include "layout/dynamics.h"
#include "layout/sounding.h"
#include "palettes/terms.h"
#include "playback/noteports.h"
#include "playback/eventeditor.h"
#include "playback/voiceeditor.h"
#include "playback/player.h"
#include "playback/playwalker.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "score/headstyles.h"
#include "score/notes.h"
#include "score/score.h"
#include "uikit/catalogue.h"
#include "uikit/formparts.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "view/window.h"

namespace qs {

namespace {

// The document window's numbered messages (its language record).
enum TFileEditorMessage {
  kSaveQuestion = 0,  // "%s" has changed: save it?
  kSaveTitle = 1,
  kSaveFilter = 2,    // the four types of Save As, in TDocumentFormat's order
  kSaveFailed = 3,    // the file "%s" could not be saved (the reason follows)
  kUpgradeQuestion = 4,  // "%s" is in an older format: save it in the current one?
  kUpgradeTitle = 5,
  kBackupFailed = 28,    // the backup copy "%s" could not be written and was removed
  kLostTextsTitle = 29,
  kLostTextsQuestion = 30,  // no code page holds these texts: "%s" would hold them with "?"
  kLostTextsSaveAnyway = 31,
};

// Files of a version below this were written by older versions of the
// format.
constexpr uint16_t kFirstCurrentFileVersion = 1024;

}  // namespace

TDocumentFormat FormatOfExtension(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  if (ext == ".mid" || ext == ".midi" || ext == ".rmi") return TDocumentFormat::Midi;
  if (ext == ".kar") return TDocumentFormat::Karaoke;
  if (ext == ".xml" || ext == ".musicxml" || ext == ".mxl") return TDocumentFormat::MusicXml;
  return TDocumentFormat::Native;
}

const char* ExtensionOfFormat(TDocumentFormat format) {
  switch (format) {
    case TDocumentFormat::Midi: return "mid";
    case TDocumentFormat::Karaoke: return "kar";
    case TDocumentFormat::MusicXml: return "xml";
    case TDocumentFormat::Native: break;
  }
  return "sfd";
}

bool IsNativeFileName(const std::string& fileName) {
  return FormatOfExtension(fileName) == TDocumentFormat::Native;
}

TFFileEditor::TFFileEditor(TComponent* owner) : TForm(owner), score_(std::make_unique<TQSScore>()) {
  // Every document window has a name of its own; they share one record of
  // the language file.
  static int serial = 0;
  SetName("FFileEditor" + std::to_string(++serial));
  SetBounds(0, 0, 800, 600);
  SetUpDocumentScore(*score_);
  AnswerChordText(*score_);
  // Inscriptions that the expression library knows play as dynamics or
  // tempo changes.
  AnswerTerms(*score_);
  MakeView();
  ConnectModified();
  ConnectPlayback();
  BuildSideEditorPanels();
  BuildHideButtons();
  ConnectSideEditors();
  MakeLanguage();
  tree_ = std::make_unique<TProjectTree>(this, PClient, *score_, *QSWindow, *LFileEditor);
  ConnectHideButtons();
}

void TFFileEditor::MakeView() {
  PClient = Make<TPanel>(this, this, "PClient", 0, 0, 800, 600);
  PClient->SetAlign(alClient);
  PClient->SetBevelOuter(bvNone);
  QSWindow = Make<TQSWindow>(this, PClient, "QSWindow", 0, 0, 800, 600);
  QSWindow->SetAlign(alClient);
  QSWindow->SetScore(score_.get());
  // The keys edit: moves, stems, sizes, deletion; dragging changes pitches
  // and shapes; the insertion tools' drawings become items; ruler markers
  // change the spacing.
  ConnectViewCommands(*QSWindow, *score_);
  ConnectDragCommands(*QSWindow);
  ConnectToolCommands(*QSWindow);
  ConnectRulerSpacing(*QSWindow);
  ConnectPageChooser(*QSWindow, this);
  QSWindow->OnScoreClick = [this](TObject*) {
    if (OnScoreClick) OnScoreClick(*QSWindow);
  };
  QSWindow->OnItemClick = [this](TObject*, TQSCalcItem* item) {
    if (OnItemClick) OnItemClick(*QSWindow, item);
  };
}

void TFFileEditor::ConnectModified() {
  // Every edit leaves an undo record, and what changes the score without
  // one (the side editors, settings of the score) says so: either way the
  // document is modified.
  score_->OnUndoChanged = [this](TObject*) {
    modified_ = true;
    StateChanged();
  };
  // The score says so on every keystroke of a text being typed: only the
  // first change of an unmodified document is passed on.
  score_->OnChanged = [this](TObject*) {
    if (modified_) return;
    modified_ = true;
    StateChanged();
  };
}

void TFFileEditor::ConnectSideEditors() {
  // The side editors show what a layout pass made and where the cursor is.
  score_->OnRecalculate = [this](TObject*) {
    // The navigator shows the score's length as playback times it.
    LaidOutPlayLengthMs(*score_);
    RefillVelocityEditors();
    RefillPlaybackEditors();
  };
  // Whatever of the score goes: the tree drops its row, and the voice
  // editors their entries until the layout pass fills them again.
  score_->OnDeleteItem = [this](TObject* object) {
    if (tree_) tree_->ObjectGoing(object);
    for (const TSideEditor& e : editors_)
      if (auto* voice = dynamic_cast<TQSVoiceEditor*>(e.Editor)) voice->Clear();
  };
  // What can be cut, copied or saved as a symbol follows the selection.
  QSWindow->OnSelectedChanged = [this](TObject*) {
    SyncSideEditors();
    if (OnStateChanged) OnStateChanged(*this);
  };
  QSWindow->OnCursorChanged = [this](TObject*, bool visible) {
    for (TSideEditorKind kind : {TSideEditorKind::Events})
      if (auto* events = dynamic_cast<TQSEventEditor*>(SideEditor(kind))) events->ShowCursor(visible);
    if (visible && OnCursorMoved) OnCursorMoved(*QSWindow);
  };
}

// The window's language component: every document window reads the one
// record "FFileEditor".
void TFFileEditor::MakeLanguage() {
  LFileEditor = new TECFormLanguage(this);
  LFileEditor->SetName("LFileEditor");
  LFileEditor->FormName = "FFileEditor";
  LFileEditor->EnglishUnderneath = true;
  LFileEditor->SetExLanguage(kDefaultLanguage);
  LFileEditor->Loaded();
}

TFFileEditor::~TFFileEditor() {
  // The tree lets go of the score's objects before they go.
  tree_.reset();
  // The view goes before the score it shows.
  score_->OnUndoChanged = nullptr;
  score_->OnChanged = nullptr;
  score_->OnRecalculate = nullptr;
  score_->OnDeleteItem = nullptr;
  // A second view leaves the score before it goes.
  while (!editors_.empty()) CloseSideEditor(editors_.size() - 1);
  // The threads end before the view they play through.
  player_.reset();
  alive_.reset();
  BeginDestroy();
}

void TFFileEditor::SetFileName(const std::string& fileName) {
  fileName_ = fileName;
  untitled_ = false;
  SetCaption(Title());
  StateChanged();
}

void TFFileEditor::SoundPitch(TMidiPorts& ports, int pitch, int countdown, int mode, const TQSNote* entered) {
  if (!QSWindow) return;
  // An entered note the layout has read sounds as playback and the exports
  // play it: through the key signature, the accidentals in force and the
  // part's transposition.
  int channel = 0,
      key = entered && entered->LaidOutHead() ? entered->SoundingKey : pitch + QSWindow->ActivePartTransposition();
  // A percussion staff plays on the drum channel with the drum map's key.
  MapDrumNote(*score_, entered ? NaturalKey(entered->Fields.Pitch) : pitch,
              entered ? entered->Fields.HeadStyle : headstyle::Normal, channel, key);
  ports.SoundNote(static_cast<uint8_t>(channel & 0x0F), midi::DataByte(key),
                  static_cast<uint16_t>(std::clamp(countdown, 1, 0xFFFF)), mode == 2 || mode == 3, 64);
}

void TFFileEditor::NameUntitled() {
  if (HasFile || Imported || (!fileName_.empty() && !untitled_)) return;
  SetFileName(CatalogueText(TMessageId::Untitled) + ".sfd");
  untitled_ = true;
}

std::string TFFileEditor::Title() const {
  const std::string name = ExtractFileName(fileName_);
  const std::string ext = ExtractFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

void TFFileEditor::SetModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  StateChanged();
}

void TFFileEditor::StateChanged() {
  if (OnStateChanged) OnStateChanged(*this);
}

void TFFileEditor::LoadScore(const std::string& fileName) {
  // A folder, a pipe or a device is refused as what it is.
  CheckIsRegularFile(fileName);
  if (!FileExists(fileName)) throw EFOpenError(CatalogueText(TMessageId::NoSuchFile));
  try {
    score_->LoadFromFile(fileName);
    if (score_->LaidOutPages == 0) score_->Recalculate(0);
    // A MusicXML file writes how loud its notes are only in its marks: they
    // are heard as the score opens, before its undo history begins.
    if (FormatOfExtension(fileName) == TDocumentFormat::MusicXml) VelocitiesFromMarks(*score_);
  } catch (...) {
    score_->ClearUndo();
    if (tree_) tree_->Rebuild();
    throw;
  }
  // Every container is new to the tree, with the settings just read.
  if (tree_) tree_->Rebuild();
  // The file says whether it shows every part or one.
  ShowViewStyle();
  score_->ClearUndo();
  score_->ClearRedo();
  modified_ = false;
  LastSaveTime = AppNow();
  StateChanged();
}

void TFFileEditor::ReloadScore(const std::string& fileName) {
  // Reading empties the score first; the file is read into a scratch score
  // with the document's settings before, so that a file damaged since it
  // was opened leaves the music, the edits and the undo steps alone.
  {
    TQSScore trial;
    SetUpDocumentScore(trial);
    static_cast<TQSScoreSettings&>(trial) = *score_;
    trial.LoadFromFile(fileName);
  }
  LoadScore(fileName);
}

void TFFileEditor::SaveToFile(const std::string& fileName, TDocumentFormat format, const TQSFileImage* image) {
  failedBackup_.clear();
  switch (format) {
    case TDocumentFormat::Midi:
    case TDocumentFormat::Karaoke:
      SafeSaveFile(fileName, [this](TStream& s) { ExportMidiFile(*score_, s); });
      return;
    case TDocumentFormat::MusicXml:
      SafeSaveFile(fileName, [this](TStream& s) { ExportMusicXml(*score_, s); });
      return;
    case TDocumentFormat::Native:
      break;
  }
  // The bytes are made first: a score the file cannot hold is refused
  // before anything is written, the backup copy too. The old file is then
  // copied, and the score writes a temporary file beside the target and
  // renames it.
  const TQSFileImage made = image ? TQSFileImage{} : score_->FileImage();
  if (BackupSettings) MakeBackupCopy(fileName, *BackupSettings, &failedBackup_);
  score_->SaveToFile(fileName, image ? *image : made, !image);
  LastSaveTime = AppNow();
  Imported = false;
  HasFile = true;
  modified_ = false;
  SetFileName(fileName);
}

std::string TFFileEditor::SaveFailureText(const std::string& fileName, const std::exception& e) const {
  return Format(LFileEditor->GetMessage(kSaveFailed).c_str(), fileName.c_str()) + "\n" + SaveFailureReason(e);
}

std::string TFFileEditor::SaveFailureReason(const std::exception& e) const {
  std::string reason = UserErrorReason(e);
  if (!failedBackup_.empty())
    reason += "\n" + Format(LFileEditor->GetMessage(kBackupFailed).c_str(), failedBackup_.c_str());
  return reason;
}

bool TFFileEditor::Save() {
  // An imported file is never overwritten with the native format: its
  // first save asks for a name.
  if (!HasFile || Imported || !IsNativeFileName(fileName_)) return SaveAs();
  if (!ConfirmFormatUpgrade(fileName_)) return false;
  try {
    TQSFileImage image;
    if (!DecideFileImage(fileName_, TSaveStart::Musician, image)) return false;
    SaveToFile(fileName_, TDocumentFormat::Native, &image);
    return true;
  } catch (const std::exception& e) {
    if (OnError) OnError(SaveFailureText(fileName_, e));
    return false;
  }
}

bool TFFileEditor::SaveAs() {
  TSaveDialog dialog(nullptr);
  dialog.Filter = LFileEditor->GetMessage(kSaveFilter);
  dialog.FilterIndex = static_cast<int>(TDocumentFormat::Native);
  dialog.DefaultExt = ExtensionOfFormat(TDocumentFormat::Native);
  dialog.Language = InterfaceLanguage();
  const std::string stem = fileName_.substr(0, fileName_.size() - ExtractFileExt(fileName_).size());
  dialog.FileName = stem + "." + ExtensionOfFormat(TDocumentFormat::Native);
  if (!dialog.Execute()) return false;
  const int index = dialog.FilterIndex;
  TDocumentFormat format = index >= 1 && index <= 4 ? static_cast<TDocumentFormat>(index) : TDocumentFormat::Native;
  std::string name = dialog.FileName;
  const std::string ext = LowerCase(ExtractFileExt(name));
  if (ext.empty()) {
    name += std::string(".") + ExtensionOfFormat(format);
  } else if (FormatOfExtension(name) != TDocumentFormat::Native || ext == std::string(".") + ExtensionOfFormat(TDocumentFormat::Native)) {
    // A name typed with the extension of one of the types is saved as that
    // type, whatever the filter: a score file named ".xml" would not open
    // again as the MusicXML its name promises.
    format = FormatOfExtension(name);
  }
  if (format == TDocumentFormat::Native && !ConfirmFormatUpgrade(name)) return false;
  try {
    TQSFileImage image;
    if (format == TDocumentFormat::Native && !DecideFileImage(name, TSaveStart::Musician, image)) return false;
    SaveToFile(name, format, format == TDocumentFormat::Native ? &image : nullptr);
  } catch (const std::exception& e) {
    if (OnError) OnError(SaveFailureText(name, e));
    return false;
  }
  // An export leaves the document as it was: only a native save counts.
  return format == TDocumentFormat::Native;
}

bool TFFileEditor::NeedsFormatUpgrade() const { return score_->FileVersion < kFirstCurrentFileVersion; }

bool TFFileEditor::ConfirmFormatUpgrade(const std::string& fileName) {
  if (!NeedsFormatUpgrade()) return true;
  return ShowMessageBlock(LFileEditor->GetMessage(kUpgradeTitle),
                          Format(LFileEditor->GetMessage(kUpgradeQuestion).c_str(), fileName.c_str()),
                          kMessageQuestion, kMessageYes | kMessageNo) == mrYes;
}

bool TFFileEditor::DecideFileImage(const std::string& fileName, TSaveStart start, TQSFileImage& image) {
  image = score_->FileImage();
  if (image.Lost.empty()) return true;
  // Whether to write "?" for the letters is the musician's question; no
  // one may answer it for them.
  if (start == TSaveStart::Program) return false;
  const std::string question = Format(LFileEditor->GetMessage(kLostTextsQuestion).c_str(), fileName.c_str()) +
                               "\n" + ChangedTextLines(image.Lost) + "\n" +
                               LFileEditor->GetMessage(kLostTextsSaveAnyway);
  return ShowMessageBlock(LFileEditor->GetMessage(kLostTextsTitle), question, kMessageQuestion,
                          kMessageYes | kMessageCancel) == mrYes;
}

bool TFFileEditor::CloseDocument() {
  if (modified_) {
    const int answer =
        ShowMessageBlock(LFileEditor->GetMessage(kSaveTitle),
                         Format(LFileEditor->GetMessage(kSaveQuestion).c_str(), Title().c_str()), kMessageQuestion,
                         kMessageYes | kMessageNo | kMessageCancel);
    if (answer == mrCancel) return false;
    // A save that failed or was cancelled keeps the document open.
    if (answer == mrYes && !Save()) return false;
  }
  return true;
}

namespace {

// Newest first: what each step did in the interface language, else the
// record's own caption.
std::vector<std::string> StepNames(const std::vector<std::unique_ptr<TQSUndoRecord>>& records) {
  std::vector<std::string> names;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const std::string text = UndoActionText((*it)->Action, "");
    names.push_back(text.empty() ? (*it)->Caption : text);
  }
  return names;
}

}  // namespace

std::vector<std::string> TFFileEditor::UndoCaptions() const { return StepNames(score_->UndoList); }

std::vector<std::string> TFFileEditor::RedoCaptions() const { return StepNames(score_->RedoList); }

}  // namespace qs
