// The main window's lessons: starting a lesson script, the forms and the
// sample score it works on, and the lesson list shown again when it ends.
#include <filesystem>
#include <utility>

#include "app/commandareas.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "base/safefile.h"
#include "base/strings.h"
#include "chords/guitarpalette.h"
#include "help/callout.h"
#include "help/helperwindow.h"
#include "layout/sounding.h"
#include "platform/paths.h"
#include "score/clefs.h"
#include "score/item.h"
#include "score/measure.h"
#include "uikit/catalogue.h"
#include "score/marks.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/interface.h"
#include "uikit/pagecontrol.h"
#include "view/texteditor.h"
#include "view/window.h"

namespace qs {

namespace {

// The score every lesson works on, kept apart from the user's files.
constexpr const char* kLessonSampleName = "ZEL Quillstave sample.sfd";
// Used both for the measures of each sample part and for the piece's columns, so the two counts
// always agree.
constexpr int kSampleMeasures = 8;
// Instrument set on the sample score's tablature part.
constexpr uint8_t kGuitarInstrument = 25;

// Adds a part with the given number of staves, each with one voice, and kSampleMeasures measures.
// Its first measure gets a key mark of kind 0 and one clef per staff: firstClef on staff 0 and a
// bass clef on every other. Example: two staves with Treble give treble on staff 0 and bass on
// staff 1.
TQSPart* AddSamplePart(TQSPiece& piece, int staves, uint8_t firstClef) {
  TQSPart* part = piece.AddPart();
  for (int s = 0; s < staves; ++s) (new TQSStaff(part))->NewVoice();
  for (int m = 0; m < kSampleMeasures; ++m) part->NewMeasure();
  TQSMeasure* first = part->GetMeasure(0);
  static_cast<TQSMark*>(CreateItemByKind(kind::Key, first))->Fields.Kind = 0;
  for (int s = 0; s < staves; ++s) {
    auto* clef = static_cast<TQSMark*>(CreateItemByKind(kind::Clef, first));
    clef->Fields.Kind = s == 0 ? firstClef : clef::Bass;
    clef->Fields.StaffVoice = MakeStaffVoice(s, 0);
  }
  return part;
}

// Turns staff 0 into tablature. A library guitar with at least one string gives the fret count,
// the line count and each string's tuning, shifted by the part's transposition; a null guitar or
// one with zero strings takes the default below.
void MakeTablature(TQSPart& part, const TQSGuitarDescription* guitar) {
  TQSStaff* staff = part.GetStaff(0);
  staff->SetTablature(true);
  if (guitar && guitar->StringCount > 0) {
    staff->SetFretCount(guitar->FretCount);
    staff->SetLineCount(guitar->StringCount);
    for (int i = 0; i < guitar->StringCount; ++i) staff->SetTuning(i, guitar->WrittenTuning(i, part.TransportShift()));
    return;
  }
  staff->SetFretCount(24);
  staff->SetLineCount(6);
  // Without a library guitar: 24 frets, a guitar's standard tuning.
  for (int i = 0; i < 6; ++i)
    staff->SetTuning(i, static_cast<uint8_t>(OpenStringWrittenKey(kStandardGuitarTuning[i], part.TransportShift())));
}

// Looks only at the items of the first measure; a part with no measures has no clef.
bool HasClef(const TQSPart& part, uint8_t kindOfClef) {
  const TQSMeasure* m = part.MeasureCount() > 0 ? part.GetMeasure(0) : nullptr;
  if (!m) return false;
  for (const TQSItem* item : m->Items)
    if (item->ItemType == kind::Clef && static_cast<const TQSMark*>(item)->Fields.Kind == kindOfClef) return true;
  return false;
}

}  // namespace

// Loads the script Ticher/<name>.xml from the program's resources. A running lesson, a closing
// window, a missing file or a script that throws while being read each make the call do nothing.
void THelpCommands::StartLesson(const std::string& name) {
  if (main_.LessonRunning() || main_.destroying_) return;
  const std::string file = platform::FindResource("Ticher/" + name + ".xml");
  if (file.empty() || !FileExists(file)) return;
  TLessonScript script;
  try {
    TFileStream s(file, FileMode::OpenRead);
    script = ReadLessonScript(s);
  } catch (const std::exception&) {
    return;  // an unreadable script is as good as none
  }
  StartLessonScript(std::move(script));
}

// Puts the program into a known state before the player starts: the helper is closed, and every
// palette is created and reset to its defaults. Clearing lessonSample_ makes the next
// OpenLessonSample record a fresh undo mark and modified flag for this lesson.
void THelpCommands::StartLessonScript(TLessonScript script) {
  if (main_.LessonRunning() || main_.destroying_) return;
  Screen().SetCursor(crDefault);
  CloseHelper();
  main_.MakeAllPalettes();
  for (TPalette* palette : main_.palettes_)
    if (palette) palette->ResetToDefaults();
  main_.continueWithoutStop_ = false;
  main_.lessonEnded_ = false;
  main_.lessonSample_ = nullptr;
  main_.lessonUndoMark_ = nullptr;
  main_.lesson_ = std::make_unique<TLessonPlayer>(main_, std::move(script), InterfaceLanguage());
  main_.lesson_->Start();
}

// Only asks the player to stop; the cleanup happens later in LessonTimer, once lessonEnded_ is
// set.
void THelpCommands::StopLesson() {
  if (main_.lesson_) main_.lesson_->RequestStop();
}

// Clears lessonEnded_ so that no later timer tick repeats the end-of-lesson cleanup.
void THelpCommands::ShowLessons() {
  main_.lessonEnded_ = false;
  OpenHelper();
  ShowHelperContext({"Lessons"}, false);
}

// While a lesson runs, each tick only checks the callout timeout. After it has ended, one tick
// destroys the player, takes back the lesson's unfinished edits, reports any problem and shows the
// lesson list.
void THelpCommands::LessonTimer() {
  if (main_.lesson_ && main_.lesson_->Running()) {
    main_.lesson_->CheckCalloutTimeout();
    return;
  }
  if (!main_.lessonEnded_) return;
  main_.lesson_.reset();
  UndoUnfinishedLesson();
  // Cleared before the message, whose own loop runs this timer again.
  main_.lessonEnded_ = false;
  // The problem text is taken and cleared in one step, so a tick run again from the message's own
  // loop does not show it twice.
  if (const std::string problem = std::exchange(main_.lessonProblem_, {}); !problem.empty()) main_.ShowError(problem);
  ShowLessons();
}

// Sample and mark are taken and cleared first, so this runs at most once per lesson. Nothing is
// undone when the lesson finished, or when the sample is no longer among the open documents.
void THelpCommands::UndoUnfinishedLesson() {
  TFFileEditor* sample = std::exchange(main_.lessonSample_, nullptr);
  const TQSUndoRecord* mark = std::exchange(main_.lessonUndoMark_, nullptr);
  if (main_.lessonFinished_ || !sample) return;
  bool open = false;
  for (int i = 0; i < main_.DocumentCount(); ++i) open = open || main_.Document(i) == sample;
  if (!open) return;
  // A text the lesson was typing is ended first: its typing is one of the
  // steps taken back.
  if (sample->QSWindow) sample->QSWindow->TextEditor().EditItemText(nullptr);
  TQSScore& score = sample->Score();
  // Everything above the mark; all of it when the mark has gone out of the
  // bounded list.
  int steps = score.UndoCount();
  // Counts the records above the mark. Example: 10 records with the mark at index 6 gives 10 - 1 -
  // 6 = 3 steps; a mark not found keeps all 10.
  for (int i = 0; i < score.UndoCount(); ++i)
    if (score.UndoList[static_cast<size_t>(i)].get() == mark) steps = score.UndoCount() - 1 - i;
  if (steps > 0) {
    score.Undo(steps);
    // The sample gets back the modified state it had when the lesson first opened it.
    sample->SetModified(main_.lessonSampleModified_);
  }
}

// Searches by a name compared with SameText, in this order: open documents, palettes (all of them
// created first), the main window itself, then every form on the screen. The first match wins, and
// an empty name finds nothing.
TCustomForm* TFProgramModule::FindFormByName(const std::string& name) {
  if (name.empty()) return nullptr;
  for (int i = 0; i < DocumentCount(); ++i)
    if (TFFileEditor* d = Document(i); d && SameText(d->Name(), name)) return d;
  MakeAllPalettes();
  for (TPalette* palette : palettes_)
    if (auto* form = dynamic_cast<TCustomForm*>(palette); form && SameText(form->Name(), name)) return form;
  if (SameText(Name(), name)) return this;
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (TCustomForm* f = Screen().Forms(i); f && SameText(f->Name(), name)) return f;
  return nullptr;
}

// Reuses an open document whose file name is the sample's, or else builds a new score. It is A4
// with one piece of three parts: a two-staff treble and bass part, a percussion part on the drum
// channel, and a guitar tablature part. Its columns match the measure count, and it is saved under
// the data directory.
void TFProgramModule::OpenLessonSample(const std::string& formName, int kind) {
  TFFileEditor* sample = nullptr;
  for (int i = 0; i < DocumentCount() && !sample; ++i)
    if (std::filesystem::path(Document(i)->FileName()).filename() == kLessonSampleName) sample = Document(i);
  const TQSGuitarDescription* guitar = nullptr;
  if (auto* palette = dynamic_cast<TFGuitar*>(Palette(PaletteIndex("Guitar")))) guitar = palette->CurrentGuitar();
  if (!sample) {
    auto editor = std::make_unique<TFFileEditor>(this);
    TQSScore& score = editor->Score();
    score.BeginUpdate();
    score.Page.SetPaperSize(TQSPaperSize::A4);
    TQSPiece* piece = score.NewPiece();
    AddSamplePart(*piece, 2, clef::Treble);
    AddSamplePart(*piece, 1, clef::Percussion1)->SetChannel(kDrumChannel);
    TQSPart* tab = AddSamplePart(*piece, 1, clef::Tablature);
    tab->SetInstrument(kGuitarInstrument);
    MakeTablature(*tab, guitar);
    for (int m = 0; m < kSampleMeasures; ++m) piece->AddColumn();
    score.EndUpdate();
    score.Recalculate(0);
    sample = AddNewDocument(std::move(editor));
    sample->SetFileName(platform::DataDir() + kLessonSampleName);
    // Another document that already carries formName gets the new sample's own name instead; it is
    // cleared first, so at no moment do two documents share a name.
    if (!formName.empty()) {
      // A score the last lesson worked on and the user saved under a name
      // of its own keeps its work; it hands the lesson's form name over.
      for (int i = 0; i < DocumentCount(); ++i)
        if (TFFileEditor* earlier = Document(i); earlier != sample && SameText(earlier->Name(), formName)) {
          const std::string fresh = sample->Name();
          earlier->SetName({});
          sample->SetName(formName);
          earlier->SetName(fresh);
        }
      sample->SetName(formName);
    }
  }
  // Only the first open in a lesson records the undo mark, which is the last undo record or null
  // when the list is empty, and the modified state that UndoUnfinishedLesson restores.
  if (!lessonSample_) {
    lessonSample_ = sample;
    const TQSScore& score = sample->Score();
    lessonUndoMark_ = score.UndoList.empty() ? nullptr : score.UndoList.back().get();
    lessonSampleModified_ = sample->Modified();
  }
  if (sample->Sheet) PCFiles->SetActivePage(sample->Sheet);
  if (sample->QSWindow) sample->QSWindow->SetFocus();
  // A normal lesson only needs the sample shown and focused.
  if (kind == lesson::kNormalSample) return;
  // A drum or tablature lesson goes to a part of its kind, made when the
  // score has none.
  TQSScore& score = sample->Score();
  // Searches the pieces in order for a drum part (percussion clef in its first measure) or a
  // tablature part (staff 0 is tablature). The first match ends the search, and the cursor moves
  // to it only when it lies in the cursor's piece.
  for (int p = 0; p < score.PieceCount(); ++p) {
    TQSPiece* piece = score.GetPiece(p);
    for (int k = 0; k < piece->PartCount(); ++k) {
      TQSPart* part = piece->GetPart(k);
      const bool fits = kind == lesson::kDrumSample ? HasClef(*part, clef::Percussion1)
                                                    : part->StaffCount() > 0 && part->GetStaff(0)->Fields.Tablature;
      if (fits) {
        if (sample->QSWindow && p == sample->QSWindow->CursorPosition.Piece) sample->QSWindow->SetCursorPart(k);
        return;
      }
    }
  }
}

}  // namespace qs

namespace qs {

}  // namespace qs
