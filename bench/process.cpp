// Whole processes as the user meets them, each run by exec of the program
// itself (build/bin/quillstave4):
// - start-up: from the exec until the main window's first frame, with its
//   tool pages, has reached a virtual X server (goal < 300 ms);
// - import: `quillstave4 --print-contents` reading and laying out a
//   MusicXML file of 4 parts of 4,000 measures written as other programs
//   write one (beamed eighths, slurs, chords, lyrics, dynamics; goal
//   < 0.8 s, fewer than 20,000 page faults);
// - start-up with a damaged library: the same with an expressions library
//   whose count is damaged (it should take no longer);
// - start-up with a long part name: the same opening a score whose part
//   is named by 60,000 letters (it should take no longer);
// - crowded marks: the same for a MIDI file of 200,000 markers and a
//   MusicXML file of 2,000 words in one measure, whose marks all keep
//   clear of the music and of each other;
// - hollow records: the same for a score file of 22 notes whose records
//   each promise 65,535 items they do not hold (read in the time of its
//   1.6 KB);
// - crowded chords and words: the same for chords of thousands of notes
//   (tied on to the next chord, or a sharp on every note) and a poem of
//   thousands of words at the page's foot, each at two sizes: twice the
//   size takes about twice the time;
// - those chords saved again as MusicXML: a child opens them and writes
//   them as File > Save As does (twice the size about twice the time);
// - the chords with a sharp on every note saved as a Standard MIDI File,
//   by a process forked from the benchmark's that opens the MusicXML file
//   and writes the MIDI file as File > Save As does (twice the size: about
//   twice the time);
// - after Stop: the program under its own virtual X server plays a score
//   through a sound server of the run's own and is stopped; what it takes
//   of the processor over the ten seconds after Stop, and the streams it
//   keeps open into the server (an idle program that never played takes
//   a fifth of a percent of a core).
// Each reports the wall time (the iteration time), and the page faults, the
// peak resident memory and the processor time of the child (getrusage
// through wait4).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/common/crowded_music.h"
#include "../tests/common/hollow_notes.h"
#include "../tests/common/temp_folder.h"
#include "../tests/interchange/midi_smf_writer.h"
#include "base/safefile.h"
#include "generated_musicxml.h"
#include "generated_score.h"
#include "interchange/midi_export.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "score/score.h"

#if QS_BENCH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// The few declarations of the X Damage extension's client library this
// benchmark calls (the library is there, its development header need not be).
extern "C" {
typedef XID Damage;
Bool XDamageQueryExtension(Display* dpy, int* eventBase, int* errorBase);
Damage XDamageCreate(Display* dpy, Drawable drawable, int level);
void XDamageDestroy(Display* dpy, Damage damage);
// And of the XTEST extension's, which sends keys and pointer moves as the
// devices would.
int XTestFakeKeyEvent(Display* dpy, unsigned int keycode, Bool isPress, unsigned long delay);
int XTestFakeMotionEvent(Display* dpy, int screen, int x, int y, unsigned long delay);
}
namespace {
constexpr int kDamageReportRawRectangles = 0;
constexpr int kDamageNotify = 0;
struct TDamageNotifyEvent {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Drawable drawable;
  Damage damage;
  int level;
  Bool more;
  Time timestamp;
  XRectangle area;
  XRectangle geometry;
};
}  // namespace
#endif

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// The programs' folder: beside the benchmarks' one.
std::string ProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/"; }

struct TChild {
  pid_t Pid = -1;
  TClock::time_point Started;
};

// Starts program with arguments, its output to /dev/null; environment
// entries "NAME=VALUE" are set, "NAME" alone removed.
TChild Exec(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  std::vector<std::string> args = arguments;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  TChild child;
  child.Started = TClock::now();
  child.Pid = ::fork();
  if (child.Pid == 0) {
    for (const std::string& e : environment) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos)
        ::unsetenv(e.c_str());
      else
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

struct TUsage {
  bool Ok = false;
  long Faults = 0;
  double PeakMB = 0;
  double CpuSeconds = 0;  // user and system: what the machine's load does not lengthen
};

// The user and system time of a usage record.
double CpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TUsage Reap(pid_t pid, bool killed) {
  rusage usage{};
  int status = 0;
  TUsage u;
  if (::wait4(pid, &status, 0, &usage) != pid) return u;
  u.Ok = killed ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0;
  u.Faults = usage.ru_minflt + usage.ru_majflt;
  u.PeakMB = usage.ru_maxrss / 1024.0;
  u.CpuSeconds = CpuSeconds(usage);
  return u;
}

struct TTotals {
  long Faults = 0;
  double PeakMB = 0, CpuSeconds = 0;
  int Runs = 0;
  void Add(const TUsage& u) { Faults += u.Faults, PeakMB += u.PeakMB, CpuSeconds += u.CpuSeconds, ++Runs; }
  void Report(benchmark::State& state) const {
    if (!Runs) return;
    state.counters["faults"] = static_cast<double>(Faults) / Runs;
    state.counters["peak_MB"] = PeakMB / Runs;
    state.counters["cpu_ms"] = CpuSeconds * 1000 / Runs;
  }
};

// `quillstave4 --print-contents file`, once an iteration.
void PrintContentsOf(benchmark::State& state, const std::string& file) {
  TTotals totals;
  for (auto _ : state) {
    const TChild child = Exec(ProgramDir() + "quillstave4", {"--print-contents", file}, {});
    const TUsage u = Reap(child.Pid, false);
    state.SetIterationTime(std::chrono::duration<double>(TClock::now() - child.Started).count());
    if (!u.Ok) {
      state.SkipWithError("--print-contents failed");
      break;
    }
    totals.Add(u);
  }
  totals.Report(state);
}

void PrintContentsProcess(benchmark::State& state, const std::string& name, const std::string& content) {
  const qs::test::TTempFolder folder("qs_bench_process_");
  const std::string file = folder.File(name);
  qs::SafeSaveText(file, content);
  PrintContentsOf(state, file);
}

void BM_ImportProcess(benchmark::State& state) {
  PrintContentsProcess(state, "generated.xml", qs::bench::GenerateEngravedMusicXml(4, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ImportProcess)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// n markers, one every 32nd note, and one note a measure in a track of
// its own.
std::string MarkersFile(int n) {
  constexpr int Q = 480;
  qs::test::TSmfFile f(Q);
  qs::test::TSmfTrack& conductor = f.Track();
  conductor.TimeSignature(0, 4, 2);
  for (int i = 0; i < n; ++i) conductor.Meta(i * Q / 8, 6, "m" + std::to_string(i % 100));
  qs::test::TSmfTrack& notes = f.Track();
  for (int m = 0; m <= n / 32; ++m) notes.Note(0, 60 + m % 12, m * 4 * Q, Q);
  const qs::test::TBytesVec bytes = f.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

void BM_MarkersProcess(benchmark::State& state) {
  PrintContentsProcess(state, "markers.mid", MarkersFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_MarkersProcess)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One measure of eighths with n words spread over them, above and below.
std::string WordsFile(int n) {
  std::string body;
  for (int i = 0; i < 8; ++i) {
    for (int w = i; w < n; w += 8)
      body += std::string("<direction placement=\"") + (w % 2 ? "below" : "above") +
              "\"><direction-type><words>word " + std::to_string(w) + "</words></direction-type></direction>\n";
    body += "<note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration><type>eighth</type></note>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
         "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>\n"
         "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>2</divisions>"
         "<time><beats>4</beats><beat-type>4</beat-type></time></attributes>\n" +
         body + "</measure></part>\n</score-partwise>\n";
}

void BM_WordsProcess(benchmark::State& state) {
  PrintContentsProcess(state, "words.xml", WordsFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_WordsProcess)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten measures of n words each, all at one place above one whole note:
// each word is stopped by the stack of those before it.
std::string StackedWordsFile(int n) {
  std::string measures;
  for (int m = 1; m <= 10; ++m) {
    measures += "<measure number=\"" + std::to_string(m) + "\">";
    if (m == 1) measures += "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
    for (int w = 0; w < n; ++w)
      measures += "<direction placement=\"above\"><direction-type><words>cresc.</words></direction-type></direction>\n";
    measures += "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type></note></measure>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
         "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>\n"
         "<part id=\"P1\">" + measures + "</part>\n</score-partwise>\n";
}

void BM_StackedWordsProcess(benchmark::State& state) {
  PrintContentsProcess(state, "stacked.xml", StackedWordsFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StackedWordsProcess)->Arg(9000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// n notes, one a measure, each with what `stack` writes into it: a
// thousand trills on one note, or a thousand verses under it.
std::string StackedNotesFile(int notes, const std::string& stack) {
  std::string measures;
  for (int m = 1; m <= notes; ++m)
    measures += "<measure number=\"" + std::to_string(m) + "\">" +
                (m == 1 ? "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                          "</attributes>"
                        : "") +
                "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type>" +
                stack + "</note></measure>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
         "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>\n"
         "<part id=\"P1\">" + measures + "</part>\n</score-partwise>\n";
}

std::string TrillsFile(int notes, int trills) {
  std::string stack = "<notations><ornaments>";
  for (int t = 0; t < trills; ++t) stack += "<trill-mark/>";
  return StackedNotesFile(notes, stack + "</ornaments></notations>");
}

std::string VersesFile(int notes, int verses) {
  std::string stack;
  for (int v = 1; v <= verses; ++v)
    stack += "<lyric number=\"" + std::to_string(v) + "\"><syllable>single</syllable><text>la</text></lyric>";
  return StackedNotesFile(notes, stack);
}

// Ten notes of 9,000 trills each, read from MusicXML and from the score
// file the program saves of them (each trill sounds as seven notes, kept
// with the note); forty notes of 9,000 verses each.
void BM_StackedTrillsProcess(benchmark::State& state) {
  PrintContentsProcess(state, "trills.xml", TrillsFile(10, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StackedTrillsProcess)->Arg(9000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StackedTrillsNativeProcess(benchmark::State& state) {
  const qs::test::TTempFolder folder("qs_bench_process_");
  const std::string xml = folder.File("trills.xml"), native = folder.File("trills.sfd");
  qs::SafeSaveText(xml, TrillsFile(10, static_cast<int>(state.range(0))));
  // Read and saved here as the program reads and saves it.
  qs::bench::Setup();
  qs::InstallLayout();
  qs::InstallMusicXmlImporter();
  try {
    qs::TQSScore score;
    score.LoadFromFile(xml);
    score.SaveToFile(native);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  PrintContentsOf(state, native);
}
BENCHMARK(BM_StackedTrillsNativeProcess)->Arg(9000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StackedVersesProcess(benchmark::State& state) {
  PrintContentsProcess(state, "verses.xml", VersesFile(40, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StackedVersesProcess)->Arg(9000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// 22 notes in one measure, each record promising 65,535 items it does not
// hold, written by the program's own writer around them.
void BM_HollowNotesNativeProcess(benchmark::State& state) {
  const qs::test::TTempFolder folder("qs_bench_process_");
  const std::string file = folder.File("hollow.sfd");
  qs::bench::Setup();
  try {
    qs::test::SaveHollowNotesScore(file, static_cast<int>(state.range(0)));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  PrintContentsOf(state, file);
}
BENCHMARK(BM_HollowNotesNativeProcess)->Arg(22)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten measures, each holding n whole notes at its first tick: in four
// voices taking turns, or in one chord, every note with its sharp.
std::string NotesAtOneTickFile(int notes, bool chord) { return qs::test::NotesAtOneTick(10, notes, chord); }

void BM_VoicesAtOneTickProcess(benchmark::State& state) {
  PrintContentsProcess(state, "voices.xml", NotesAtOneTickFile(static_cast<int>(state.range(0)), false));
}
BENCHMARK(BM_VoicesAtOneTickProcess)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WideChordsProcess(benchmark::State& state) {
  PrintContentsProcess(state, "chords.xml", NotesAtOneTickFile(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_WideChordsProcess)->Arg(4000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same chords saved as a Standard MIDI File, as File > Save As does it,
// in a process of its own (see ExportProcess below).
void ExportProcess(benchmark::State& state, const std::string& content, const std::string& name,
                   const std::function<void(qs::TQSScore&, const std::string&)>& save);
void BM_WideChordsMidiExportProcess(benchmark::State& state) {
  ExportProcess(state, NotesAtOneTickFile(static_cast<int>(state.range(0)), true), "chords.mid",
                [](qs::TQSScore& score, const std::string& file) { qs::ExportMidiFile(score, file); });
}
BENCHMARK(BM_WideChordsMidiExportProcess)
    ->Arg(4000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A poem of n words far below the staff in one measure, each word its own
// direction, in lines wider than the page: set at the page's foot.
void BM_PoemAtTheFootProcess(benchmark::State& state) {
  PrintContentsProcess(state, "poem.xml", qs::test::PoemBelowTheMusic(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PoemAtTheFootProcess)->Arg(3200)->Arg(6400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten chords of n notes, one a measure, every note tied on to its note in
// the next chord; two chords of n tied notes in one measure (4,999 are as
// many as a measure holds).
void BM_TiedChordsProcess(benchmark::State& state) {
  PrintContentsProcess(state, "tied.xml", qs::test::ChordsOfNotes(10, static_cast<int>(state.range(0)), 1, true));
}
BENCHMARK(BM_TiedChordsProcess)->Arg(4000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TiedChordsInOneMeasureProcess(benchmark::State& state) {
  PrintContentsProcess(state, "tied.xml", qs::test::ChordsOfNotes(2, static_cast<int>(state.range(0)), 2, true));
}
BENCHMARK(BM_TiedChordsInOneMeasureProcess)
    ->Arg(2500)
    ->Arg(4999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// An export of those chords as a whole process: a child opens the file as
// the program does (read and laid out) and saves it as File > Save As does.
// The iteration time is the child's wall time from the fork to its end;
// export_ms is the processor time of the save alone.
void ExportProcess(benchmark::State& state, const std::string& content, const std::string& name,
                   const std::function<void(qs::TQSScore&, const std::string&)>& save) {
  const qs::test::TTempFolder folder("qs_bench_process_");
  const std::string file = folder.File("chords.xml"), saved = folder.File(name);
  qs::SafeSaveText(file, content);
  TTotals totals;
  double exportSeconds = 0, written = 0;
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    TChild child;
    child.Started = TClock::now();
    child.Pid = ::fork();
    if (child.Pid == 0) {
      ::close(fds[0]);
      qs::bench::Setup();
      qs::InstallLayout();
      qs::InstallMusicXmlImporter();
      auto* score = new qs::TQSScore;  // left to the process's end, as a program quitting does
      score->LoadFromFile(file);
      rusage before{}, after{};
      ::getrusage(RUSAGE_SELF, &before);
      save(*score, saved);
      ::getrusage(RUSAGE_SELF, &after);
      const double spent = CpuSeconds(after) - CpuSeconds(before);
      if (::write(fds[1], &spent, sizeof spent) != sizeof spent) ::_exit(1);
      ::_exit(0);
    }
    ::close(fds[1]);
    double spent = -1;
    if (child.Pid < 0 || ::read(fds[0], &spent, sizeof spent) != sizeof spent) spent = -1;
    ::close(fds[0]);
    const TUsage u = child.Pid > 0 ? Reap(child.Pid, false) : TUsage{};
    state.SetIterationTime(std::chrono::duration<double>(TClock::now() - child.Started).count());
    if (!u.Ok || spent < 0) {
      state.SkipWithError("the child process failed");
      break;
    }
    totals.Add(u);
    exportSeconds += spent;
    std::error_code ec;
    written = static_cast<double>(fs::file_size(saved, ec));
  }
  totals.Report(state);
  if (totals.Runs) state.counters["export_ms"] = exportSeconds * 1000 / totals.Runs;
  state.counters["saved_bytes"] = written;
}

// MusicXML of the piece the view's cursor stands in: the only one.
void SaveAsMusicXmlProcess(benchmark::State& state, const std::string& content) {
  ExportProcess(state, content, "saved.xml", [](qs::TQSScore& score, const std::string& file) {
    qs::TQSPiece* piece = score.PieceCount() > 0 ? score.GetPiece(score.PieceCount() - 1) : nullptr;
    qs::SafeSaveFile(file, [&](qs::TStream& s) { qs::ExportMusicXml(score, piece, s); });
  });
}

void BM_TiedChordsSaveAsMusicXmlProcess(benchmark::State& state) {
  SaveAsMusicXmlProcess(state, qs::test::ChordsOfNotes(10, static_cast<int>(state.range(0)), 1, true));
}
BENCHMARK(BM_TiedChordsSaveAsMusicXmlProcess)
    ->Arg(4000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_WideChordsSaveAsMusicXmlProcess(benchmark::State& state) {
  SaveAsMusicXmlProcess(state, NotesAtOneTickFile(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_WideChordsSaveAsMusicXmlProcess)
    ->Arg(4000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Those voices of notes at one tick saved again as MusicXML.
void BM_VoicesAtOneTickSaveAsMusicXmlProcess(benchmark::State& state) {
  SaveAsMusicXmlProcess(state, NotesAtOneTickFile(static_cast<int>(state.range(0)), false));
}
BENCHMARK(BM_VoicesAtOneTickSaveAsMusicXmlProcess)
    ->Arg(4000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#if QS_BENCH_X11

// A virtual X server of the run's own: it picks a display number no one
// holds (-displayfd) and says it through a pipe.
class TXServer {
 public:
  TXServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    // A server that says nothing in half a minute has failed to start.
    pollfd ready{fds[0], POLLIN, 0};
    while (::poll(&ready, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) Name = ":" + number;
  }
  ~TXServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::string Name;  // empty when it did not start

 private:
  pid_t pid_ = -1;
};

// The program in a folder of its own, so that its settings there are the
// run's: the executable linked, the read-only files beside it linked.
std::string PrivateProgram(const qs::test::TTempFolder& folder) {
  const std::string source = ProgramDir();
  const std::string program = folder.File("quillstave4");
  std::error_code ec;
  fs::create_hard_link(source + "quillstave4", program, ec);
  if (ec) fs::copy_file(source + "quillstave4", program);
  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename();
    const std::string ext = entry.path().extension();
    if (name == "resources" || ext == ".lrf" || ext == ".xcf") fs::create_symlink(entry.path(), folder.File(name));
  }
  // Started before: the first-run dialog is not shown.
  qs::SafeSaveText(folder.File("ProgramSetting.ini"), "[Tools]\nLanguage=ENU\nStartModule=0\n");
  return program;
}

// A window property of 32-bit items, the first one; 0 when it has none.
unsigned long FirstCardinal(Display* d, Window w, const char* property) {
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long value = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 1, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32 && count > 0)
    value = reinterpret_cast<unsigned long*>(data)[0];
  if (data) XFree(data);
  return value;
}

// The program's main window is the child's window of the normal kind: by
// what does not change while it starts (its process and its kind), not by
// its title, which the program sets again once its document is open, so
// that a reader who comes late still knows it.
// The toolkit may list a desktop's own kind before the normal one (a
// frameless window is also "override" to one desktop), so every kind the
// window gives is looked at.
bool IsMainWindow(Display* d, Window w, pid_t child) {
  if (FirstCardinal(d, w, "_NET_WM_PID") != static_cast<unsigned long>(child)) return false;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success || !data || format != 32 || count == 0) {
    if (data) XFree(data);
    return true;
  }
  const Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  const auto* kinds = reinterpret_cast<const unsigned long*>(data);
  const bool found = std::find(kinds, kinds + count, normal) != kinds + count;
  XFree(data);
  return found;
}

// Waits for the first frame of the main window: drawing that covers the
// whole window once it is shown (the toolkit gives its windows no
// background, so the server draws nothing into them itself). The drawing
// is watched on the root window, which reports that of every window.
// Where the middle of the main window lands on the screen, once it is drawn.
struct TPoint {
  int X = 0, Y = 0;
};

bool WaitForFirstFrame(Display* d, int damageEvent, pid_t child, TPoint* middle = nullptr) {
  // However busy the machine, a start that takes a minute is a failure.
  const auto deadline = TClock::now() + std::chrono::seconds(60);
  Window main = 0;
  int width = 0, height = 0, x0 = 0, y0 = 0, pixelsWide = 0, pixelsHigh = 0;
  // Which of the window's 16x16-pixel cells have been drawn.
  std::vector<bool> drawn;
  size_t left = 0;
  const int fd = ConnectionNumber(d);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && !main && IsMainWindow(d, e.xmap.window, child)) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, e.xmap.window, &a)) continue;
        main = e.xmap.window;
        Window ignored;
        XTranslateCoordinates(d, main, a.root, 0, 0, &x0, &y0, &ignored);
        pixelsWide = a.width, pixelsHigh = a.height;
        width = (a.width + 15) / 16, height = (a.height + 15) / 16;
        drawn.assign(static_cast<size_t>(width) * height, false);
        left = drawn.size();
      } else if (e.type == damageEvent + kDamageNotify && main) {
        const auto& area = reinterpret_cast<const TDamageNotifyEvent&>(e).area;
        // A cell is drawn when the rectangle holds its middle.
        for (int y = 0; y < height; ++y) {
          const int py = y0 + std::min(y * 16 + 8, pixelsHigh - 1);
          if (py < area.y || py >= area.y + area.height) continue;
          for (int x = 0; x < width; ++x) {
            const int px = x0 + std::min(x * 16 + 8, pixelsWide - 1);
            if (px < area.x || px >= area.x + area.width || drawn[static_cast<size_t>(y) * width + x]) continue;
            drawn[static_cast<size_t>(y) * width + x] = true;
            --left;
          }
        }
        if (std::getenv("QS_BENCH_TRACE"))
          std::fprintf(stderr, "drawn %d,%d %dx%d, %zu cells left\n", area.x, area.y, area.width, area.height, left);
        if (left == 0) {
          if (middle) *middle = {x0 + pixelsWide / 2, y0 + pixelsHigh / 2};
          return true;
        }
      }
    }
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return false;
    if (TClock::now() > deadline) {
      std::fprintf(stderr, "no first frame of the main window within a minute\n");
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    // Until the server says more (or the child ends: looked at each 100 ms).
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tick{0, 100000};
    ::select(fd + 1, &set, nullptr, nullptr, &tick);
  }
}

// The program started again and again until its main window is painted;
// prepare puts files into its folder first and gives the program's
// arguments (files to open).
using TPrepare = std::function<std::vector<std::string>(const qs::test::TTempFolder&)>;
void StartUpProcess(benchmark::State& state, const TPrepare& prepare) {
  const TXServer server;
  Display* d = server.Name.empty() ? nullptr : XOpenDisplay(server.Name.c_str());
  int damageEvent = 0, damageError = 0;
  if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError)) {
    if (d) XCloseDisplay(d);
    state.SkipWithError("no virtual X server with the Damage extension (Xvfb)");
    return;
  }
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  const Damage damage = XDamageCreate(d, root, kDamageReportRawRectangles);
  const qs::test::TTempFolder folder("qs_bench_startup_");
  const std::string program = PrivateProgram(folder);
  const std::vector<std::string> arguments = prepare ? prepare(folder) : std::vector<std::string>();
  TTotals totals;
  for (auto _ : state) {
    XSync(d, True);
    const TChild child =
        Exec(program, arguments, {"DISPLAY=" + server.Name, "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY"});
    const bool painted = WaitForFirstFrame(d, damageEvent, child.Pid);
    const double seconds = std::chrono::duration<double>(TClock::now() - child.Started).count();
    if (painted) ::kill(child.Pid, SIGKILL);
    const TUsage u = Reap(child.Pid, painted);
    state.SetIterationTime(seconds);
    if (!painted || !u.Ok) {
      state.SkipWithError("the program ended, or took over a minute, before its main window was painted");
      break;
    }
    totals.Add(u);
  }
  XDamageDestroy(d, damage);
  XCloseDisplay(d);
  totals.Report(state);
}
void BM_StartUpProcess(benchmark::State& state) { StartUpProcess(state, nullptr); }
BENCHMARK(BM_StartUpProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same with an expressions library whose count is damaged: it holds
// the shipped expressions but counts 2147483647 of them.
void BM_StartUpDamagedLibraryProcess(benchmark::State& state) {
  StartUpProcess(state, [](const qs::test::TTempFolder& folder) {
    std::string terms = qs::ReadFileText(ProgramDir() + "resources/Terms.ini");
    const size_t count = terms.find("TermMax=");
    if (count != std::string::npos) terms.replace(count, terms.find('\n', count) - count, "TermMax=2147483647");
    qs::SafeSaveText(folder.File("Terms.ini"), terms);
    return std::vector<std::string>();
  });
}
BENCHMARK(BM_StartUpDamagedLibraryProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same opening a score whose part is named by n letters: the parts
// tree beside the music shows the name cut to its column.
void BM_LongPartNameProcess(benchmark::State& state) {
  StartUpProcess(state, [&state](const qs::test::TTempFolder& folder) {
    const std::string file = folder.File("longname.xml");
    qs::SafeSaveText(file,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">\n"
                     "  <part-list><score-part id=\"P1\"><part-name>" +
                         std::string(static_cast<size_t>(state.range(0)), 'M') +
                         "</part-name></score-part></part-list>\n"
                         "  <part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>"
                         "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>whole</type>"
                         "</note></measure></part>\n</score-partwise>\n");
    return std::vector<std::string>{file};
  });
}
BENCHMARK(BM_LongPartNameProcess)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ------------------------------------------------------------- after Stop

// A sound server of the run's own, as a musician's desktop has one (PipeWire
// answers as PulseAudio too): PulseAudio with a sink that plays into
// nothing in real time, taking the samples as a sound card would. It is
// reached only through its socket in a folder of its own.
class TSoundServer {
 public:
  TSoundServer() : folder_("qs_bench_sound_") {
    const std::string socket = folder_.File("native");
    pid_ = ::fork();
    if (pid_ == 0) {
      for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) ::setenv(name, folder_.Path.c_str(), 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
      ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
               "-L", protocol.c_str(), "-L", "module-null-sink", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up once its socket takes a connection; a server that does not in
    // half a minute has failed to start.
    const auto deadline = TClock::now() + std::chrono::seconds(30);
    while (TClock::now() < deadline && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (up) {
        Name = "unix:" + socket;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~TSoundServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The streams that play into the server now (its sink inputs).
  int Streams() const {
    const std::string command = "pactl -s " + Name + " list short sink-inputs 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return -1;
    int lines = 0;
    for (int c; (c = std::fgetc(out)) != EOF;) lines += c == '\n';
    return ::pclose(out) == 0 ? lines : -1;
  }
  std::string Name;  // empty when it did not start

 private:
  qs::test::TTempFolder folder_;
  pid_t pid_ = -1;
};

// The processor time (user and system) a running process has taken so
// far, from /proc; negative when it cannot be read.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 > stat.size()) return -1;
  std::istringstream fields(stat.substr(close + 2));
  const std::vector<std::string> f{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
  if (f.size() < 13) return -1;
  return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A key pressed with Ctrl held, as the keyboard sends it, to the window
// under the pointer.
void PressWithCtrl(Display* d, KeySym key) {
  const unsigned ctrl = XKeysymToKeycode(d, XK_Control_L), code = XKeysymToKeycode(d, key);
  XTestFakeKeyEvent(d, ctrl, True, 0);
  XTestFakeKeyEvent(d, code, True, 0);
  XTestFakeKeyEvent(d, code, False, 0);
  XTestFakeKeyEvent(d, ctrl, False, 0);
  XSync(d, False);
}

// Waits until done() or the limit is up; whether it came.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = TClock::now() + limit;
  while (!done()) {
    if (TClock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Sixteen measures of quarter notes for piano, up and down the scale: more
// than the benchmark lets it play.
std::string ScaleFile() {
  const char* steps = "CDEFGAB";
  std::string measures;
  for (int m = 1; m <= 16; ++m) {
    measures += "<measure number=\"" + std::to_string(m) + "\">";
    if (m == 1)
      measures += "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                  "<clef><sign>G</sign><line>2</line></clef></attributes>";
    for (int n = 0; n < 4; ++n) {
      const int degree = (m * 4 + n) % 14, step = degree < 7 ? degree : 14 - degree;
      measures += std::string("<note><pitch><step>") + steps[step % 7] + "</step><octave>" +
                  std::to_string(4 + step / 7) + "</octave></pitch><duration>1</duration><type>quarter</type></note>";
    }
    measures += "</measure>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n"
         "<part-list><score-part id=\"P1\"><part-name>Piano</part-name>"
         "<midi-instrument id=\"P1-I1\"><midi-program>1</midi-program></midi-instrument></score-part></part-list>\n"
         "<part id=\"P1\">" + measures + "</part>\n</score-partwise>\n";
}

// The program under its own virtual X server, playing through a sound
// server of its own with the built-in synthesizer (the output it picks on
// a musician's desktop): a score opened, Ctrl+L, two seconds of it, Ctrl+T.
// Then the program's processor time over the ten seconds after Stop, read
// from /proc (`idle_cpu_ms`, and `core_pct` of one core), and the streams
// it keeps open into the sound server meanwhile (`streams`). With 0 the
// program never plays: what it takes idle, for comparison.
void BM_IdleAfterStopProcess(benchmark::State& state) {
  const bool plays = state.range(0) != 0;
  const TXServer server;
  Display* d = server.Name.empty() ? nullptr : XOpenDisplay(server.Name.c_str());
  int damageEvent = 0, damageError = 0, xtest[4];
  if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError) ||
      !XQueryExtension(d, "XTEST", &xtest[0], &xtest[1], &xtest[2])) {
    if (d) XCloseDisplay(d);
    state.SkipWithError("no virtual X server with the Damage and XTEST extensions (Xvfb)");
    return;
  }
  const TSoundServer sound;
  if (sound.Name.empty()) {
    XCloseDisplay(d);
    state.SkipWithError("no sound server of the run's own (the Debian package pulseaudio)");
    return;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  const Damage damage = XDamageCreate(d, DefaultRootWindow(d), kDamageReportRawRectangles);
  const qs::test::TTempFolder folder("qs_bench_stop_");
  const std::string program = PrivateProgram(folder);
  const std::string score = folder.File("scale.xml");
  qs::SafeSaveText(score, ScaleFile());
  double cpu = 0, wall = 0, streams = 0;
  int runs = 0;
  for (auto _ : state) {
    XSync(d, True);
    const TChild child = Exec(program, {score},
                              {"DISPLAY=" + server.Name, "PULSE_SERVER=" + sound.Name, "QT_QPA_PLATFORM",
                               "WAYLAND_DISPLAY", "XAUTHORITY", "PIPEWIRE_REMOTE"});
    TPoint middle;
    const char* failed = nullptr;
    if (!WaitForFirstFrame(d, damageEvent, child.Pid, &middle)) {
      failed = "the program ended, or took over a minute, before its main window was painted";
    } else if (plays) {
      // The keys go to the window under the pointer.
      XTestFakeMotionEvent(d, -1, middle.X, middle.Y, 0);
      PressWithCtrl(d, XK_l);
      if (!WaitUntil([&] { return sound.Streams() > 0; }, std::chrono::seconds(30))) {
        failed = "Play opened no stream into the sound server";
      } else {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        PressWithCtrl(d, XK_t);
        // A stream that stays open is what is measured; the wait only
        // lets the program take the key.
        WaitUntil([&] { return sound.Streams() == 0; }, std::chrono::seconds(3));
      }
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (!failed) {
      const auto start = TClock::now();
      const double before = ProcessCpuSeconds(child.Pid);
      std::this_thread::sleep_for(std::chrono::seconds(10));
      const double after = ProcessCpuSeconds(child.Pid);
      const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
      state.SetIterationTime(seconds);
      wall += seconds;
      const int open = sound.Streams();
      if (before < 0 || after < 0 || open < 0) failed = "the program's processor time or the streams could not be read";
      cpu += after - before;
      streams += open;
      ++runs;
    }
    ::kill(child.Pid, SIGKILL);
    Reap(child.Pid, true);
    if (failed) {
      state.SkipWithError(failed);
      break;
    }
  }
  XDamageDestroy(d, damage);
  XCloseDisplay(d);
  if (!runs) return;
  state.counters["idle_cpu_ms"] = cpu * 1000 / runs;
  state.counters["core_pct"] = cpu * 100 / wall;
  state.counters["streams"] = streams / runs;
}
BENCHMARK(BM_IdleAfterStopProcess)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

#endif

}  // namespace
