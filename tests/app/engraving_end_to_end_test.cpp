// A MusicXML file from another program, all the way to pages: read into a
// score set up as the document window sets up its own, laid out on its A4
// page, painted, and exported as an image and as PDF, where a reviewer
// looks for what a user would see.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/documentscore.h"
#include "base/stream.h"
#include "common/temp_folder.h"
#include "chords/chordname.h"
#include "../common/layout_boxes.h"
#include "../common/painted_ink.h"
#include "../common/painted_page.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "layout/metrics.h"
#include "platform/bitmap.h"
#include "platform/drawdevice.h"
#include "platform/fonts.h"
#include "platform/imagedecode.h"
#include "platform/imagefile.h"
#include "platform/musicglyphs.h"
#include "render/window.h"
#include "view/window.h"
#include "score/dynamics.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {
namespace {

// name is a path below the test data folder.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A score as the document window holds one, with the file read into it.
std::unique_ptr<TQSScore> OpenAsDocument(const std::string& fixture) {
  auto score = std::make_unique<TQSScore>();
  SetUpDocumentScore(*score);
  AnswerChordText(*score);
  const std::string xml = Fixture(fixture);
  TMemoryStream s(std::vector<uint8_t>(xml.begin(), xml.end()));
  ImportMusicXml(*score, s);
  return score;
}

// A grey image, row by row: 0 black .. 255 white.
struct TGrey {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  bool Dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height && Pixels[static_cast<size_t>(y * Width + x)] < 128;
  }
};

TGrey GreyOf(const TBitmap& b) {
  TGrey g{b.Width(), b.Height(), {}};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = b.Pixel(x, y);
      g.Pixels.push_back(static_cast<uint8_t>(((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3));
    }
  return g;
}

// A binary PGM as pdftoppm writes it.
TGrey ReadPgm(const std::string& bytes) {
  TGrey g;
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 0;
  in >> magic >> g.Width >> g.Height >> maxValue;
  in.get();
  if (magic != "P5" || g.Width <= 0 || g.Height <= 0) return {};
  g.Pixels.resize(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Height));
  in.read(reinterpret_cast<char*>(g.Pixels.data()), static_cast<std::streamsize>(g.Pixels.size()));
  return g;
}

// The rows that hold a line at least `length` pixels long: the staff lines.
std::vector<int> LineRows(const TGrey& g, int length) {
  std::vector<int> rows;
  for (int y = 0; y < g.Height; ++y) {
    int run = 0, longest = 0;
    for (int x = 0; x < g.Width; ++x) {
      run = g.Dark(x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // Lines a pixel thick or drawn across two rows count once.
    if (longest >= length && (rows.empty() || rows.back() != y - 1)) rows.push_back(y);
  }
  return rows;
}

// The right edge of the final barline: the rightmost column dark from the
// staff's top line to its bottom line.
int FinalBarline(const TGrey& g, int top, int bottom) {
  for (int x = g.Width - 1; x >= 0; --x) {
    bool through = true;
    for (int y = top; y <= bottom && through; ++y) through = g.Dark(x, y);
    if (through) return x;
  }
  return -1;
}

// Checks every page image must pass: one staff of five lines, and nothing
// right of the final barline, staff lines included.
void ExpectOneStaffEndingAtItsBarline(const TGrey& g, int space) {
  const std::vector<int> rows = LineRows(g, 100);
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i] - rows[i - 1], space, 1);
  const int end = FinalBarline(g, rows[0], rows[4]);
  ASSERT_GT(end, 0);
  // The heavy line of the final barline is more than a pixel thick.
  EXPECT_TRUE(g.Dark(end - 1, (rows[0] + rows[4]) / 2));
  for (int y = rows[0] - 6 * space; y <= rows[4] + 6 * space; ++y)
    for (int x = end + 1; x < g.Width; ++x) ASSERT_FALSE(g.Dark(x, y)) << "ink at " << x << "," << y << " right of " << end;
}

// The file ends with an empty measure, as files from other programs often
// do; the export leaves such measures out, so it lives apart from the
// MusicXML fixtures that must survive export and import unchanged.
TEST(EngravingEndToEnd, MusicXmlToImageAndPdfPages) {
  LoadMusicFont();
  InstallLayout();
  auto score = OpenAsDocument("pages/concert.xml");
  TQSPiece& piece = *score->GetPiece(score->PieceCount() - 1);
  TQSMeasure& first = *piece.GetPart(0)->GetMeasure(0);
  // The chord symbol is named as the document window names it.
  TQSChord* chord = nullptr;
  for (TQSItem* item : first.Items)
    if (!chord) chord = dynamic_cast<TQSChord*>(item);
  ASSERT_NE(chord, nullptr);
  std::string name;
  for (const TQSChordFragment& f : chord->Patterns) name += f.Text;
  EXPECT_EQ(name, "C7");

  LayoutScore(*score, 0);
  ASSERT_EQ(score->LaidOutPages, 1);
  TQSPageView view;
  score->AttachWindow(&view);
  view.PrintTitle = "concert";
  view.Zoom = 100;

  // What the page paints: the black heads and the fortissimo.
  view.Style = wsExport;
  TRecordingCanvas rec;
  view.PaintPage(0, rec.Canvas, nullptr, 100, 100, 0, 0);
  view.Style = wsNormal;
  std::vector<TPoint> heads;
  TPoint ff{-1, -1};
  for (const TCanvasOp& op : rec.Recorder->CanvasOps()) {
    if (op.Kind != TCanvasOpKind::Text || op.Font.Name != MusicFontName || op.Text.empty()) continue;
    const int code = MusicGlyphCode(op.Text[0]);
    if (code == '5') heads.push_back(op.Points.empty() ? TPoint{} : op.Points[0]);
    if (code == dynamic::kFirstGlyph + dynamic::kFortissimo) ff = op.Points.empty() ? TPoint{} : op.Points[0];
  }
  ASSERT_EQ(heads.size(), 2u);  // G3 and C5; the half and the whole have hollow heads
  ASSERT_GE(ff.X, 0);

  // The page as an image (the page export), kept as PNG and read back.
  TMemoryStream bmp;
  view.ExportPage(bmp, 0, 1, 1, 1, 90, false);
  TBitmap page;
  ASSERT_TRUE(LoadBitmapFromBytes(page, bmp.Bytes()));
  test::TTempFolder folder("qs_concert_");
  const std::string png = folder.File("concert.png");
  SaveBitmapToPng(page, png);
  std::ifstream pngIn(png, std::ios::binary);
  const std::vector<uint8_t> pngBytes((std::istreambuf_iterator<char>(pngIn)), {});
  std::filesystem::remove(png);
  TBitmap fromPng;
  ASSERT_TRUE(LoadBitmapFromBytes(fromPng, pngBytes));
  const TGrey g = GreyOf(fromPng);
  // A4 at 96 pixels per inch.
  EXPECT_NEAR(g.Width, 794, 1);
  EXPECT_NEAR(g.Height, 1123, 1);
  const int space = 6;
  ExpectOneStaffEndingAtItsBarline(g, space);
  const int top = LineRows(g, 100).at(0);

  // Glyphs written by their top-left corner stand with their baseline 33
  // pixels lower at 16 points; a head's centre is on its baseline.
  constexpr int kBaseline = 33;
  std::sort(heads.begin(), heads.end(), [](TPoint a, TPoint b) { return a.X < b.X; });
  const TPoint c5 = heads[1];
  EXPECT_EQ(c5.Y + kBaseline, top + 3 * space / 2);  // C5 in the third space from the top
  const int headWidth = TextWidth([] {
    TFont f;
    f.Name = MusicFontName;
    f.PixelsPerInch = 96;
    f.SetSize(16);
    return f;
  }(), MusicGlyphText(glyphs::NoteheadBlack));
  EXPECT_TRUE(g.Dark(c5.X + headWidth / 2, top + 3 * space / 2)) << "no head at " << c5.X << "," << top + 9;
  // G3 hangs two ledger lines below the staff; the fortissimo stands
  // below it, its letters drawn.
  const TPoint g3 = heads[0];
  const int g3Bottom = top + 13 * space / 2 + space / 2;
  EXPECT_EQ(g3.Y + kBaseline, top + 13 * space / 2);
  EXPECT_GT(ff.Y + kBaseline, g3Bottom + 3 * space / 2);  // its ascenders clear the head
  bool letters = false;
  for (int x = ff.X; x < ff.X + 20; ++x) letters = letters || g.Dark(x, ff.Y + kBaseline);
  EXPECT_TRUE(letters);

  // The same page as PDF: one A4 page whose picture shows the same staff.
  const std::string pdf = folder.File("concert.pdf");
  view.ExportPDF(pdf, 1, score->LaidOutPages, 100, true, false);
  score->DetachWindow(&view);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) {
    std::filesystem::remove(pdf);
    GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: tools/install-deps.sh installs it";
  }
  auto run = [](const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::array<char, 65536> buf;
    size_t n;
    while (pipe && (n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
    return out;
  };
  const std::string info = run("pdfinfo '" + pdf + "' 2>/dev/null");
  auto field = [&](const std::string& name) {
    const size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) return std::string();
    const size_t from = info.find_first_not_of(' ', at + name.size() + 2);
    return info.substr(from, info.find('\n', from) - from);
  };
  EXPECT_EQ(field("Pages"), "1") << info;
  EXPECT_TRUE(field("Page size").starts_with("595 x 842")) << info;  // A4 in points
  const TGrey p = ReadPgm(run("pdftoppm -r 96 -gray -f 1 -l 1 '" + pdf + "' 2>/dev/null"));
  std::filesystem::remove(pdf);
  ASSERT_GT(p.Width, 0);
  EXPECT_NEAR(p.Width, 794, 1);
  ExpectOneStaffEndingAtItsBarline(p, space);
  EXPECT_NEAR(LineRows(p, 100).at(0), top, 2);
}

// The names of imported chord kinds, as the document window draws them.
TEST(EngravingEndToEnd, ImportedChordKindsAreNamed) {
  auto score = OpenAsDocument("musicxml/harmony.xml");
  TQSPart& part = *score->GetPiece(score->PieceCount() - 1)->GetPart(0);
  std::vector<std::string> names;
  for (int m = 0; m < part.MeasureCount(); ++m)
    for (TQSItem* item : part.GetMeasure(m)->Items)
      if (auto* chord = dynamic_cast<TQSChord*>(item)) {
        std::string name;
        for (const TQSChordFragment& f : chord->Patterns) name += f.Text;
        names.push_back(name);
      }
  EXPECT_EQ(names, (std::vector<std::string>{"C7", "D+", "Edim", "F#dim7", "Gm7b5", "Am#7", "Bb9", "C11",
                                             "D13/F#", "Ebmaj7"}));
}

// A lead sheet's changes as other programs write them (kinds, degrees,
// suspensions, a slash bass) read back as the symbols the file shows.
TEST(EngravingEndToEnd, ChordChangesAreNamedAsTheFileWritesThem) {
  auto score = OpenAsDocument("musicxml/changes.xml");
  TQSPart& part = *score->GetPiece(score->PieceCount() - 1)->GetPart(0);
  std::vector<std::string> names;
  for (int m = 0; m < part.MeasureCount(); ++m)
    for (TQSItem* item : part.GetMeasure(m)->Items)
      if (auto* chord = dynamic_cast<TQSChord*>(item)) {
        std::string name;
        for (const TQSChordFragment& f : chord->Patterns) name += f.Text;
        names.push_back(name);
      }
  EXPECT_EQ(names, (std::vector<std::string>{"Cmaj7#11", "Adim7", "B7#5#9", "Dadd2", "E+", "Bbm7b5", "F#m7/A",
                                             "G7b9b13", "Gsus4", "C7omit3", "Eb6add9", "Amadd4"}));
}

// Chord symbols with their added and altered degrees, as other programs
// write them: the degrees the chord code holds are named, and the sharps
// and flats of imported symbols are drawn as music signs; the symbols
// keep clear of each other and of the notes.
TEST(EngravingEndToEnd, ImportedChordDegreesAreNamedWithMusicSigns) {
  LoadMusicFont();  // measured as the program measures it
  auto score = OpenAsDocument("musicxml/pages/chord_degrees.xml");
  LayoutScore(*score, 0);
  TQSPart& part = *score->GetPiece(score->PieceCount() - 1)->GetPart(0);
  std::vector<std::string> names;
  std::vector<std::vector<TChordRun>> runs;
  for (int m = 0; m < part.MeasureCount(); ++m)
    for (TQSItem* item : part.GetMeasure(m)->Items)
      if (auto* chord = dynamic_cast<TQSChord*>(item)) {
        std::string name;
        std::vector<TChordRun> signs;
        for (const TQSChordFragment& f : chord->Patterns) {
          name += f.Text;
          for (const TChordRun& r : ChordFragmentRuns(f.Text)) signs.push_back(r);
        }
        names.push_back(name);
        runs.push_back(signs);
      }
  EXPECT_EQ(names, (std::vector<std::string>{"Cmaj7#11", "B7#5#9", "Ebadd2", "Adim7", "A+", "G7b9b13"}));
  ASSERT_EQ(runs.size(), 6u);
  auto glyphs = [](const std::vector<TChordRun>& r) {
    std::string g;
    for (const TChordRun& x : r) g += x.Glyph == glyphs::AccidentalSharp ? "#" : x.Glyph == glyphs::AccidentalFlat ? "b" : "";
    return g;
  };
  EXPECT_EQ(glyphs(runs[0]), "#");
  EXPECT_EQ(glyphs(runs[1]), "##");
  EXPECT_EQ(glyphs(runs[2]), "b");
  EXPECT_EQ(glyphs(runs[3]), "");
  EXPECT_EQ(glyphs(runs[5]), "bb");
  const std::vector<TRect> chords = test::BoxesOf(*score, kind::Chord), notes = test::BoxesOf(*score, kind::Note, true);
  ASSERT_EQ(chords.size(), 6u);
  for (size_t i = 0; i < chords.size(); ++i) {
    for (size_t j = i + 1; j < chords.size(); ++j) EXPECT_FALSE(test::Overlap(chords[i], chords[j])) << i << " on " << j;
    for (const TRect& n : notes) EXPECT_FALSE(test::Overlap(chords[i], n)) << "chord symbol " << i << " on a note";
  }
}

// In a song with chord symbols and lyrics, words above go over the chord
// symbols, and dynamics and hairpins below go under the verses: no two of
// them share a place.
TEST(EngravingEndToEnd, WordsChordSymbolsVersesAndDynamicsKeepApart) {
  LoadMusicFont();  // measured as the program measures it
  auto score = OpenAsDocument("musicxml/song.xml");
  LayoutScore(*score, 0);
  using test::BoxesOf;
  const std::vector<TRect> words = BoxesOf(*score, kind::Term), chords = BoxesOf(*score, kind::Chord);
  const std::vector<TRect> verses = BoxesOf(*score, kind::Lyric), signs = BoxesOf(*score, kind::Dynamics);
  ASSERT_FALSE(words.empty());
  ASSERT_FALSE(verses.empty());
  ASSERT_FALSE(signs.empty());
  ASSERT_FALSE(chords.empty());
  for (const TRect& c : chords) ASSERT_GT(c.Height(), 0);  // the symbols have their text
  for (const TRect& w : words)
    for (const TRect& c : chords) EXPECT_FALSE(test::Overlap(w, c)) << "words on a chord symbol";
  for (const TRect& d : signs)
    for (const TRect& v : verses) EXPECT_FALSE(test::Overlap(d, v)) << "a dynamic among the syllables";
}

// Chord symbols stand clear of what the notes draw, as painted: heads,
// flags, grace notes, accidentals, stems and ledger lines. Each symbol is
// painted in a colour of its own to tell its ink from the notes'.
TEST(EngravingEndToEnd, ChordSymbolsStandClearOfTheNotes) {
  LoadMusicFont();
  InstallLayout();
  constexpr TColor kMarked = 0x0102FE;
  for (const char* file : {"musicxml/foreign/bar_numbers.xml", "musicxml/foreign/numbers.xml", "musicxml/harmony.xml",
                           "musicxml/song.xml", "musicxml/changes.xml", "musicxml/pages/crowded_systems.xml",
                           "musicxml/pages/chord_degrees.xml", "pages/concert.xml"}) {
    SCOPED_TRACE(file);
    auto score = OpenAsDocument(file);
    int symbols = 0;
    for (int k = 0; k < score->PieceCount(); ++k)
      for (int p = 0; p < score->GetPiece(k)->PartCount(); ++p) {
        TQSPart& part = *score->GetPiece(k)->GetPart(p);
        for (int m = 0; m < part.MeasureCount(); ++m)
          for (TQSItem* item : part.GetMeasure(m)->Items)
            if (auto* chord = dynamic_cast<TQSChord*>(item)) {
              chord->Fields.Color = kMarked;
              ++symbols;
            }
      }
    ASSERT_GT(symbols, 0);
    LayoutScore(*score, 0);
    TQSPageView view;
    score->AttachWindow(&view);
    int painted = 0;
    for (int page = 0; page < score->LaidOutPages; ++page) {
      TRecordingCanvas rec;
      view.PaintPage(page, rec.Canvas, nullptr, 100, 100, 0, 0);
      std::vector<TRect> chords, notes;
      for (const TCanvasOp& o : rec.Recorder->CanvasOps()) {
        if (o.Kind == TCanvasOpKind::Text && !o.Text.empty()) {
          if (o.Font.Color == kMarked) chords.push_back(test::InkOfText(o));
          else if (o.Font.Name == MusicFontName) notes.push_back(test::InkOfText(o));
        } else if ((o.Kind == TCanvasOpKind::Line || o.Kind == TCanvasOpKind::Polygon) && !o.Points.empty()) {
          // Ledger lines and stems: short lines and thin shapes, not the
          // staff's lines nor beams.
          TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
          for (const TPoint& q : o.Points)
            box = {std::min(box.Left, q.X), std::min(box.Top, q.Y), std::max(box.Right, q.X + 1),
                   std::max(box.Bottom, q.Y + 1)};
          if (box.Right - box.Left < 30) notes.push_back(box);
        }
      }
      painted += static_cast<int>(chords.size());
      for (const TRect& chord : chords)
        for (const TRect& note : notes)
          EXPECT_FALSE(test::Overlap(chord, note)) << "page " << page + 1 << ": a chord symbol at " << chord.Left
                                                   << "," << chord.Top << " on ink at " << note.Left << "," << note.Top
                                                   << "-" << note.Right << "," << note.Bottom;
    }
    score->DetachWindow(&view);
    EXPECT_GE(painted, symbols);
  }
}

// What a page draws: each element with a box, of the items a musician
// reads as separate things. A note's head, stem, beam, accidentals and
// dots, and the heads of a chord, are one drawing and may touch; slurs,
// ties, brackets and voltas are arcs and lines whose boxes hold the
// music under them.
struct TDrawnElement {
  const TQSCalcItem* Element;
  int Kind;
  std::string What() const {
    std::ostringstream o;
    o << "kind " << Kind << " at " << Element->Box.Left << "," << Element->Box.Top << "-" << Element->Box.Right << ","
      << Element->Box.Bottom;
    if (Element->Item) {
      if (const TQSMeasure* m = Element->Item->GetMeasure())
        o << " (part " << m->Part()->Index + 1 << ", measure " << m->Index + 1 << ")";
      o << " tick " << Element->Item->TimePosition();
    }
    return o.str();
  }
};

bool IsNotePart(int kind) {
  return kind == kind::Note || kind == kind::Pause || kind == kind::Accidental || kind == kind::Dot ||
         kind == kind::Vorschlag || kind == kind::Arpeggio;
}

std::vector<TDrawnElement> DrawnElements(const TQSScore& score, int pageIndex) {
  std::vector<TDrawnElement> out;
  test::ForEachPageElement(score, pageIndex, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
    if (!e.Item || e.Box.Width() <= 0 || e.Box.Height() <= 0) return;
    const int k = e.Item->ItemType;
    if (k == kind::Liga || k == kind::Tuplet || k == kind::Accolade || k == kind::Volta) return;
    if (e.ElementType == element::Stem || e.ElementType == element::Beam) out.push_back({&e, kind::Note});
    else if (e.ElementType == element::Item) out.push_back({&e, k});
  });
  return out;
}

// No two drawn things of a page share a place.
void ExpectNoOverlaps(const TQSScore& score) {
  for (int p = 0; p < score.LaidOutPages; ++p) {
    const std::vector<TDrawnElement> drawn = DrawnElements(score, p);
    int marks = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      if (!IsNotePart(drawn[i].Kind)) ++marks;
      for (size_t j = i + 1; j < drawn.size(); ++j) {
        const TDrawnElement& a = drawn[i];
        const TDrawnElement& b = drawn[j];
        if (a.Element->Item == b.Element->Item) continue;
        if (IsNotePart(a.Kind) && IsNotePart(b.Kind)) continue;
        EXPECT_FALSE(test::Overlap(a.Element->Box, b.Element->Box)) << "page " << p + 1 << ": " << a.What() << " on "
                                                                     << b.What();
      }
    }
    EXPECT_GT(marks, 10);
  }
}

// A two-staff piano excerpt and a string quartet excerpt as other programs
// write them: words, dynamics, hairpins, pedal marks, articulations and
// fermatas stand clear of the notes and of each other on every staff.
TEST(EngravingEndToEnd, PianoAndQuartetExcerptsDrawNothingOnAnything) {
  LoadMusicFont();
  InstallLayout();
  for (const char* name : {"pages/piano_excerpt.xml", "pages/quartet_excerpt.xml"}) {
    SCOPED_TRACE(name);
    auto score = OpenAsDocument(name);
    LayoutScore(*score, 0);
    ASSERT_EQ(score->LaidOutPages, 1);
    ExpectNoOverlaps(*score);
  }
}

}  // namespace
}  // namespace qs

namespace qs {
namespace {

// The voltas painted on the first page in a style: their brackets.
int PaintedVoltas(TQSScore& score, TQSWindowStyle style) {
  LayoutScore(score, 0);
  int brackets = 0;
  for (const TCanvasOp& op : test::PaintedPage(score, 0, style)) brackets += op.Kind == TCanvasOpKind::Polyline;
  return brackets;
}

// Endings on the last measures of a file, one holding only a whole rest
// and the last one nothing at all, are drawn on the screen, in print and
// in the export, also after the score was saved and opened again.
TEST(EngravingEndToEnd, EndingsOnEmptyLastMeasuresAreDrawn) {
  LoadMusicFont();
  InstallLayout();
  auto score = OpenAsDocument("musicxml/foreign/endings.xml");
  TMemoryStream saved;
  score->SaveToStream(saved);
  auto reopened = std::make_unique<TQSScore>();
  SetUpDocumentScore(*reopened);
  saved.SetPosition(0);
  reopened->LoadFromStream(saved);
  for (TQSScore* s : {score.get(), reopened.get()})
    for (TQSWindowStyle style : {wsNormal, wsPrint, wsExport}) {
      SCOPED_TRACE(std::string(s == score.get() ? "read" : "reopened") + " style " + std::to_string(style));
      EXPECT_EQ(PaintedVoltas(*s, style), 2);
    }
}

// A tempo a file only sounds ("rall." playing 84) is not printed, but the
// view shows it where it stands, and a click there chooses it: the
// musician sees and can change what is heard.
TEST(EngravingEndToEnd, ATempoOnlyHeardIsChosenWhereTheViewShowsIt) {
  LoadMusicFont();
  InstallLayout();
  auto score = OpenAsDocument("musicxml/pages/tempo_words_with_sound.xml");
  LayoutScore(*score, 0);
  struct THost : TQSWindow::THost {
    TBitmap Screen_{900, 900};
    TCanvas* Screen() override { return &Screen_.Canvas(); }
    void Invalidate(const TRect&, bool) override {}
    void Update() override {}
    void Flush(const TRect&) override {}
  } host;
  TQSWindow view;
  view.Rule.Visible = false;
  view.SetHost(&host);
  view.SetBounds(0, 0, 900, 900);
  view.SetScore(score.get());
  const TQSCalcItem* heard = nullptr;  // the tempo of "rall."
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  for (int s = 0; s < page.SystemCount && !heard; ++s)
    for (int m = 0; m < page.Systems.At(s)->MeasureCount; ++m) {
      const TQSCalcMeasure* slot = page.Systems.At(s)->Measures.At(m);
      for (int i = 0; i < slot->ItemCount; ++i) {
        const TQSCalcItem* e = slot->Items.At(i);
        const auto* mark = e->Item && e->Item->ItemType == kind::Tempo ? static_cast<const TQSMark*>(e->Item) : nullptr;
        if (e->ElementType == element::Item && mark && mark->IsUnprintedTempo() && mark->Fields.Value == 84) heard = e;
      }
    }
  ASSERT_TRUE(heard);
  const TRect box = view.Geometry().ElementClientBox(*heard);
  ASSERT_LT(box.Left, box.Right);
  ASSERT_LT(box.Top, box.Bottom);
  EXPECT_TRUE(view.SelectAtPoint({(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2}, true, true));
  ASSERT_TRUE(view.LastAddedElement);
  EXPECT_EQ(view.LastAddedElement->Item, heard->Item);
  view.SetScore(nullptr);
}

}  // namespace
}  // namespace qs

namespace qs {
namespace {

// A piano piece whose octave lines stop after the last note of their bars,
// as an engraving program writes them, eleven bars with a line each: where
// a system ends with such a bar (the file's breaks and the layout's), the
// pages draw nothing of its line in the next system. Each line paints its
// "8" once, in its own colour here to tell its ink from the rest.
TEST(EngravingEndToEnd, OctaveLinesEndingWithTheirSystemDrawNothingInTheNext) {
  LoadMusicFont();
  InstallLayout();
  constexpr TColor kMarked = 0x0102FE;
  auto score = OpenAsDocument("app/octave_lines.xml");
  int lines = 0;
  TQSPart& part = *score->GetPiece(0)->GetPart(0);
  for (int m = 0; m < part.MeasureCount(); ++m)
    for (TQSItem* item : part.GetMeasure(m)->Items)
      if (item->ItemType == kind::Ottava) {
        static_cast<TQSMark*>(item)->Fields.Color = kMarked;
        ++lines;
      }
  ASSERT_EQ(lines, 11);
  LayoutScore(*score, 0);
  int systemEnds = 0;
  for (int m = 1; m < part.MeasureCount(); ++m)
    systemEnds += static_cast<const TQSCalcMeasure*>(score->GetPiece(0)->Slots.at(size_t(m)))->System !=
                  static_cast<const TQSCalcMeasure*>(score->GetPiece(0)->Slots.at(size_t(m - 1)))->System;
  ASSERT_GE(systemEnds, 3);
  for (TQSWindowStyle style : {wsNormal, wsPrint, wsExport}) {
    SCOPED_TRACE(style);
    int eights = 0;
    for (int page = 0; page < score->LaidOutPages; ++page)
      for (const TCanvasOp& o : test::PaintedPage(*score, page, style))
        eights += o.Kind == TCanvasOpKind::Text && o.Font.Color == kMarked && o.Text == u"8";
    EXPECT_EQ(eights, lines);
  }
}

}  // namespace
}  // namespace qs
