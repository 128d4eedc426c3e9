// Exporting every page of a laid-out score of 1,000 measures in 4 parts
// as one PDF file and as JPEG images; goal: under 5 ms per page for PDF.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "../tests/common/temp_folder.h"
#include "base/stream.h"
#include "generated_score.h"
#include "layout/layout.h"
#include "render/window.h"

namespace {

using namespace qs;
using namespace qs::bench;

constexpr int kMeasures = 1000;

class TLaidOutScore {
 public:
  TQSScore Score;
  TQSPageView Window;

  TLaidOutScore() {
    Setup();
    BuildScore(Score, kMeasures);
    LayoutScore(Score, 0);
    Score.AttachWindow(&Window);
  }
};

TLaidOutScore& Laid() {
  // Built, laid out and attached on the first call only and then shared by both benchmarks, so
  // none of that work falls inside their timed loops.
  static TLaidOutScore* score = new TLaidOutScore;
  return *score;
}

void PerPage(benchmark::State& state, int pages) {
  state.counters["pages"] = pages;
  // The rate flag multiplies pages by iterations and divides by time, and kInvert turns pages per
  // second into seconds per page: 50 pages in 100 ms gives 2 ms a page.
  state.counters["time_per_page"] =
      benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ExportPdf(benchmark::State& state) {
  TLaidOutScore& laid = Laid();
  const qs::test::TTempFolder folder("qs_bench_export_");
  const std::string file = folder.File("export.pdf");
  // Every iteration rewrites the same file with all pages, so the size read afterwards is that of
  // one full export.
  for (auto _ : state) laid.Window.ExportPDF(file, 1, laid.Score.LaidOutPages, 100, true, true);
  state.counters["bytes_per_page"] = static_cast<double>(std::filesystem::file_size(file)) / laid.Score.LaidOutPages;
  PerPage(state, laid.Score.LaidOutPages);
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

void BM_ExportJpeg(benchmark::State& state) {
  TLaidOutScore& laid = Laid();
  laid.Window.Zoom = 100;
  size_t bytes = 0;
  for (auto _ : state) {
    // Reset on each pass, so after the loop it holds the bytes of one export of all pages, not the
    // sum over iterations.
    bytes = 0;
    for (int page = 1; page <= laid.Score.LaidOutPages; ++page) {
      // A fresh stream per page keeps each page's size apart before it is added to the total.
      TMemoryStream s;
      laid.Window.ExportPage(s, efJpeg, page, page, 1, 30, false);
      bytes += static_cast<size_t>(s.Size());
    }
  }
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / laid.Score.LaidOutPages;
  PerPage(state, laid.Score.LaidOutPages);
}
BENCHMARK(BM_ExportJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
