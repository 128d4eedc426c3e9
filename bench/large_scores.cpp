// Large scores from other programs as a user meets them in the main
// window: an orchestral score of 20 parts and 300 measures and a piano
// score of 1,000 measures, written to MusicXML files as exporters write
// them (arg 0 the orchestra, 1 the piano). Measured is what the user waits
// for: opening the file until its first page is painted, going to the last
// page and painting it, a note entered with the Notes palette in the last
// measure until it is repainted, its undo until repainted, saving in the
// native format, MusicXML export, WAVE export, printing every page into a
// PDF file, and the memory of the program after opening (peak resident
// set, in a fresh process).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/common/temp_folder.h"
#include "app/fileeditor.h"
#include "app/mainwindow.h"
#include "base/safefile.h"
#include "base/stream.h"
#include "generated_score.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "palettes/notes.h"
#include "platform/gui.h"
#include "platform/printer.h"
#include "platform/testdriver.h"
#include "playback/hiddenview.h"
#include "playback/waveexport.h"
#include "real_musicxml.h"
#include "render/print.h"
#include "uikit/charbutton.h"
#include "uikit/language.h"
#include "uikit/settings.h"
#include "view/window.h"

namespace {

using namespace qs;
using namespace qs::bench;

constexpr int kOrchestraMeasures = 300;
constexpr int kPianoMeasures = 1000;

// The run's own folder for the settings, the scores and what is written;
// removed at the end of the run.
qs::test::TTempFolder& RunFolder() {
  static qs::test::TTempFolder folder("qs_bench_large_");
  return folder;
}

const std::string& Folder() { return RunFolder().Path; }

// Writes the MusicXML file of a score and reads it back without the
// layout: false when the program cannot read it (the main window would
// show the error and wait for an answer).
bool WriteScoreFile(int which, const std::string& file) {
  try {
    SafeSaveText(file, which == 0 ? OrchestralScoreXml(kOrchestraMeasures) : PianoScoreXml(kPianoMeasures));
    SetScreenPixelsPerInch(96);
    TQSScore score;
    TFileStream stream(file, FileMode::OpenRead);
    ImportMusicXml(score, stream);
    return score.PieceCount() == 1;
  } catch (...) {
    return false;
  }
}

// The file of score 0 or 1, written once; empty when it cannot be read.
const std::string& ScoreFile(int which) {
  static std::string files[2];
  static bool written[2] = {};
  std::string& file = files[which];
  if (!written[which]) {
    written[which] = true;
    file = Folder() + (which == 0 ? "orchestra.musicxml" : "piano.musicxml");
    if (!WriteScoreFile(which, file)) file.clear();
  }
  return file;
}

void MainSetup() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Setup();
  InstallLayout();
  InstallMusicXmlImporter();
  static TComponent owner(nullptr);
  if (!GlobalLanguage()) (new TECLanguage(&owner))->SetLanguage(kDefaultLanguage);
}

// The main window; entered notes are not sounded (no sound card is
// assumed).
struct TMain {
  TSettings Settings{Folder() + "ProgramSetting.ini"};
  std::unique_ptr<TFProgramModule> Window;
  TMain() {
    MainSetup();
    TEffectsSettings effects;
    Settings.Load(effects);
    Settings.Set(effects, &TEffectsSettings::PlayMouse, false);
    Window = std::make_unique<TFProgramModule>(nullptr, &Settings);
    testdriver::ShowAndWait(*Window);
  }
};

TMain& Main() {
  static TMain* main = new TMain;
  return *main;
}

void Close(TFFileEditor* doc) {
  if (!doc) return;
  doc->SetModified(false);
  Main().Window->CloseEditor(doc);
  testdriver::ProcessMessages();
}

// The score of arg 0 or 1 open in the main window, its first page shown;
// the other one is closed, so that this one is the active document.
TFFileEditor* Opened(benchmark::State& state) {
  static TFFileEditor* doc = nullptr;
  static int open = -1;
  const int which = static_cast<int>(state.range(0));
  if (open != which) {
    Close(doc);
    doc = nullptr;
    open = which;
    if (!ScoreFile(which).empty()) doc = Main().Window->OpenDocument(ScoreFile(which), false);
    testdriver::ProcessMessages();
  }
  if (!doc) state.SkipWithError("the score could not be opened");
  return doc;
}

void Counters(benchmark::State& state, TQSScore& score) {
  state.counters["pages"] = score.LaidOutPages;
  state.counters["measures"] = score.GetPiece(0)->GetPart(0)->MeasureCount();
}

int LastPage(TQSScore& score) { return std::max(score.LaidOutPages - 1, 0); }

// ------------------------------------------------------------ memory

long MaxRssKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct TChildResult {
  long RssBefore = 0, RssAfter = 0;  // KiB
  double OpenSeconds = 0;
  int Pages = 0;
};

// In a process of its own (this program started again): the main window,
// then the score opened until its first page is painted; prints the peak
// resident set before and after opening (what the score costs), the
// processor time of the opening and the pages.
int OpenInThisProcess(const std::string& file) {
  TChildResult r;
  TMain& main = Main();
  r.RssBefore = MaxRssKiB();
  const double start = ProcessorSeconds();
  TFFileEditor* doc = main.Window->OpenDocument(file, false);
  if (!doc) return 1;
  testdriver::ProcessMessages();
  doc->QSWindow->Repaint();
  r.OpenSeconds = ProcessorSeconds() - start;
  r.RssAfter = MaxRssKiB();
  r.Pages = doc->Score().LaidOutPages;
  std::printf("%ld %ld %.6f %d\n", r.RssBefore, r.RssAfter, r.OpenSeconds, r.Pages);
  std::fflush(stdout);
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  std::_Exit(0);  // the window's teardown is not measured
}

constexpr const char* kOpenArgument = "--open-in-this-process";

// A fresh process, not a fork: a fork of a process that has started the
// window system (or only loaded it) can wait forever on what it copied.
TChildResult OpenInFreshProcess(const std::string& file) {
  TChildResult r;
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error || file.find('\'') != std::string::npos) return r;
  FILE* child = ::popen(("'" + self + "' " + kOpenArgument + " '" + file + "' 2>/dev/null").c_str(), "r");
  if (!child) return r;
  if (std::fscanf(child, "%ld %ld %lf %d", &r.RssBefore, &r.RssAfter, &r.OpenSeconds, &r.Pages) != 4) r = {};
  if (::pclose(child) != 0) r = {};
  return r;
}

void BM_MemoryAfterOpening(benchmark::State& state) {
  const std::string file = ScoreFile(static_cast<int>(state.range(0)));
  if (file.empty()) {
    state.SkipWithError("the score cannot be read");
    return;
  }
  TChildResult r;
  for (auto _ : state) {
    r = OpenInFreshProcess(file);
    if (r.RssAfter == 0) {
      state.SkipWithError("the child process failed");
      break;
    }
    state.SetIterationTime(r.OpenSeconds);
  }
  state.counters["rss_before_MiB"] = r.RssBefore / 1024.0;
  state.counters["peak_rss_MiB"] = r.RssAfter / 1024.0;
  state.counters["score_MiB"] = (r.RssAfter - r.RssBefore) / 1024.0;
  state.counters["pages"] = r.Pages;
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MemoryAfterOpening)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ the window

// File > Open: reading, importing and laying the score out, its tab made
// and its first page painted.
void BM_OpenUntilFirstPagePainted(benchmark::State& state) {
  TMain& main = Main();
  const std::string& file = ScoreFile(static_cast<int>(state.range(0)));
  if (file.empty()) {
    state.SkipWithError("the score cannot be read");
    return;
  }
  int pages = 0;
  for (auto _ : state) {
    TFFileEditor* doc = main.Window->OpenDocument(file, false);
    if (!doc) {
      state.SkipWithError("the score could not be opened");
      break;
    }
    testdriver::ProcessMessages();
    doc->QSWindow->Repaint();
    state.PauseTiming();
    pages = doc->Score().LaidOutPages;
    Close(doc);
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenUntilFirstPagePainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From the first page to the last one, painted.
void BM_GotoLastPageAndPaint(benchmark::State& state) {
  TFFileEditor* doc = Opened(state);
  if (!doc) return;
  TQSWindow& view = *doc->QSWindow;
  const int last = LastPage(doc->Score());
  for (auto _ : state) {
    view.GotoPage(last);
    view.Repaint();
    state.PauseTiming();
    view.GotoPage(0);
    view.Repaint();
    state.ResumeTiming();
  }
  Counters(state, doc->Score());
}
BENCHMARK(BM_GotoLastPageAndPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cursor in the last measure of the first violins (the piano's right
// hand), on the last page, the Notes palette's quarter note chosen.
struct TAtLastMeasure {
  TQSWindow* View = nullptr;
  int Page = 0, Part = 0, Measure = 0;
  void PlaceCursor() const { View->SetCursor(Page, 0, Part, Measure, 0, 0, 0, 60); }
};

TAtLastMeasure AtLastMeasure(benchmark::State& state, TFFileEditor& doc) {
  TFProgramModule& main = *Main().Window;
  auto* notes = dynamic_cast<TFNotes*>(main.PaletteOf(main.ActiveTool()));
  if (!notes) state.SkipWithError("no Notes palette");
  else if (!notes->IsDown(TFNotes::bNote4)) testdriver::Click(*notes->Button(TFNotes::bNote4), 8, 8);
  TAtLastMeasure at;
  at.View = doc.QSWindow;
  TQSPiece* piece = doc.Score().GetPiece(0);
  at.Part = state.range(0) == 0 ? 15 : 0;
  at.Measure = piece->GetPart(at.Part)->MeasureCount() - 1;
  at.Page = std::max(piece->MeasurePage(at.Measure), 0);
  at.PlaceCursor();
  at.View->GotoPage(at.Page);
  at.View->Repaint();
  return at;
}

// A click with the palette's note into the last measure: the entry with
// its undo record, the layout from the changed page and the repaint.
void BM_EnterNoteAtLastMeasure(benchmark::State& state) {
  TFFileEditor* doc = Opened(state);
  if (!doc) return;
  const TAtLastMeasure at = AtLastMeasure(state, *doc);
  doc->Score().ClearUndo();
  for (auto _ : state) {
    at.View->OnScoreClick(at.View);
    at.View->Repaint();
    state.PauseTiming();
    if (doc->Score().UndoCount() != 1) {
      state.SkipWithError("no note was entered");
      break;
    }
    doc->Score().Undo(1);
    at.PlaceCursor();
    at.View->Repaint();
    state.ResumeTiming();
  }
  doc->SetModified(false);
  Counters(state, doc->Score());
  state.counters["page"] = at.Page;
}
BENCHMARK(BM_EnterNoteAtLastMeasure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Edit > Undo of that note until repainted.
void BM_UndoNoteAtLastMeasure(benchmark::State& state) {
  TFFileEditor* doc = Opened(state);
  if (!doc) return;
  const TAtLastMeasure at = AtLastMeasure(state, *doc);
  TFProgramModule& main = *Main().Window;
  doc->Score().ClearUndo();
  for (auto _ : state) {
    state.PauseTiming();
    at.View->OnScoreClick(at.View);
    at.View->Repaint();
    main.UpdateActionStates();
    if (doc->Score().UndoCount() != 1) {
      state.SkipWithError("no note was entered");
      break;
    }
    state.ResumeTiming();
    if (!main.RunCommand("AUndo")) {
      state.SkipWithError("Undo did not run");
      break;
    }
    at.View->Repaint();
    state.PauseTiming();
    at.PlaceCursor();
    state.ResumeTiming();
  }
  doc->SetModified(false);
  Counters(state, doc->Score());
}
BENCHMARK(BM_UndoNoteAtLastMeasure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ files

// The opened score written in a format, as File > Save As writes it.
void SaveAs(benchmark::State& state, TDocumentFormat format, const std::string& name) {
  TFFileEditor* doc = Opened(state);
  if (!doc) return;
  const std::string file = Folder() + name;
  for (auto _ : state) doc->SaveToFile(file, format);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}

void BM_SaveNative(benchmark::State& state) { SaveAs(state, TDocumentFormat::Native, "saved.sfd"); }
BENCHMARK(BM_SaveNative)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ExportMusicXml(benchmark::State& state) { SaveAs(state, TDocumentFormat::MusicXml, "exported.musicxml"); }
BENCHMARK(BM_ExportMusicXml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// File > Print into a PDF file, every page.
void BM_PrintAllPagesToPdf(benchmark::State& state) {
  TFFileEditor* doc = Opened(state);
  if (!doc) return;
  TQSScore& score = doc->Score();
  const std::string file = Folder() + "printed.pdf";
  for (auto _ : state) {
    TPrintDialog dialog;
    dialog.PrintRange = prAllPages;
    dialog.MaxPage = dialog.ToPage = score.LaidOutPages;
    dialog.FileName = file;
    PrintScoreJob(score, dialog, "Printed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  state.counters["time_per_page"] =
      benchmark::Counter(score.LaidOutPages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Counters(state, score);
  std::filesystem::remove(file);
}
BENCHMARK(BM_PrintAllPagesToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// File > Export > WAVE with the dialog's first choices (32 kHz, stereo,
// 16 bits): how many times faster than real time the file is written.
void BM_ExportWave(benchmark::State& state) {
  TFFileEditor* doc = Opened(state);
  if (!doc) return;
  TQSScore& score = doc->Score();
  TQSHiddenView view;
  score.AttachWindow(&view);
  const std::string file = Folder() + "exported.wav";
  double renderedMs = 0, wallMs = 0;
  for (auto _ : state) {
    TQSWaveExport exporter(view, {32000, 2, 16});
    exporter.OnProgress = [&](double ms) { renderedMs = ms; };
    view.CursorPosition = TQSCursorPosition{};
    const auto t0 = std::chrono::steady_clock::now();
    if (exporter.Run(file) != TQSWaveResult::Saved) {
      state.SkipWithError("the export failed");
      break;
    }
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  score.DetachWindow(&view);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  state.counters["score_s"] = renderedMs / 1000;
  state.counters["x_realtime"] = wallMs > 0 ? renderedMs * double(state.iterations()) / wallMs : 0;
}
BENCHMARK(BM_ExportWave)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kOpenArgument) return OpenInThisProcess(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
