#include "platform/fonts.h"

#include "platform/glyphink.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "base/mathutil.h"
#include "base/strings.h"
#include "base/text.h"
#include "platform/qtfontengine.h"
#include "platform/gui.h"
#include "platform/paths.h"

namespace qs {

namespace {

// ---- Where faces come from ------------------------------------------------

// The font files this program measures and draws text with. The same files
// on every machine give the same layout.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/liberation2/",
                                 "/usr/share/fonts/truetype/liberation/"};

struct TFamilyFiles {
  const char* Family;
  const char* Files[4];  // regular, bold, italic, bold italic
};
const TFamilyFiles kFamilies[] = {
    {"Liberation Sans",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"}},
    {"Liberation Serif",
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
      "LiberationSerif-BoldItalic.ttf"}},
    {"Liberation Mono",
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
      "LiberationMono-BoldItalic.ttf"}},
};

// Faces that scores and forms name, and what stands in for them: the first
// two have the same advance widths; the others are near in look.
struct TSubstitute {
  const char* Face;
  const char* Family;
  bool Italic;  // the stand-in is always the italic
};
const TSubstitute kSubstitutes[] = {
    {"Arial", "Liberation Sans", false},
    {"Times New Roman", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", false},
    {"MS Sans Serif", "Liberation Sans", false},
    {"Monotype Corsiva", "Liberation Serif", true},
};
const char* const kDefaultFamily = "Liberation Sans";

// The face a character missing from a text face is measured and drawn
// with (a part named "Clarinet in B\u266D" in Liberation Sans): one wide
// repertoire from fixed files, so that such texts, too, measure the same on
// every machine.
const char* const kFallbackDirs[] = {"/usr/share/fonts/truetype/dejavu/"};
const char* const kFallbackFamily = "DejaVu Sans";
const char* const kFallbackFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};

template <size_t N>
std::string FindFontFile(const char* const (&dirs)[N], const char* name) {
  for (const char* dir : dirs) {
    std::string path = std::string(dir) + name;
    if (QFile::exists(QString::fromStdString(path))) return path;
  }
  return {};
}

// ---- One face: its design metrics and glyph advances ----------------------

int16_t ReadI16(const QByteArray& t, int at) {
  if (at + 2 > t.size()) return 0;
  return static_cast<int16_t>((static_cast<uint8_t>(t[at]) << 8) | static_cast<uint8_t>(t[at + 1]));
}
uint16_t ReadU16(const QByteArray& t, int at) { return static_cast<uint16_t>(ReadI16(t, at)); }

// a / b rounded to the nearest integer, halves away from zero (b > 0).
int RoundDiv(int64_t a, int64_t b) {
  return static_cast<int>(a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)));
}

struct TFace;
TFace* FallbackFace(bool bold, bool italic);

struct TFace {
  std::string Family;
  std::string File;
  bool SlantItalic = false;
  // The style of the face's file (a registered face has one file for all
  // styles), which the fallback face matches.
  bool Bold = false, Italic = false;
  // False for the music font: its codes name its own glyphs, which no
  // other face has.
  bool MayFallBack = true;
  QRawFont Design;  // at a pixel size of one em in design units
  // The same face as the font database has it (see DocumentRunFont).
  QRawFont Document;
  bool DocumentSought = false;
  // The design and document faces at each pixel size asked for.
  std::unordered_map<double, QRawFont> DesignSizes, DocumentSizes;
  int Upem = 1000;
  int WinAscent = 800, WinDescent = 200;
  int AvgWidth = 500;
  int UnderlinePos = -100, UnderlineThickness = 50;
  int StrikeOutPos = 250, StrikeOutSize = 50;
  struct TGlyph {
    uint32_t Index = 0;
    int Advance = 0;         // in design units of the face it comes from
    TFace* From = nullptr;   // the fallback face, or null for this one
  };
  std::unordered_map<char32_t, TGlyph> Glyphs;  // this face's own
  // Whether a glyph has an outline, and its bounds in design units: loading
  // an outline through the font engine is slow, and the layout asks for the
  // same few glyphs' ink again and again.
  struct TOutline {
    bool Drawn = false;
    QRectF Bounds;
  };
  std::unordered_map<uint32_t, TOutline> Outlines;
  const TOutline& OutlineOf(uint32_t index) {
    auto [it, added] = Outlines.try_emplace(index);
    if (added) {
      const QPainterPath path = Design.pathForGlyph(index);
      it->second = {!path.isEmpty(), path.boundingRect()};
    }
    return it->second;
  }

  void Init(const QRawFont& raw) {
    Design = raw;
    if (!Design.isValid()) return;
    Upem = std::max(16, static_cast<int>(std::lround(Design.unitsPerEm())));
    Design.setPixelSize(Upem);
    QByteArray os2 = Design.fontTable("OS/2");
    if (os2.size() >= 78) {
      AvgWidth = ReadI16(os2, 2);
      StrikeOutSize = ReadI16(os2, 26);
      StrikeOutPos = ReadI16(os2, 28);
      WinAscent = ReadU16(os2, 74);
      WinDescent = ReadU16(os2, 76);
    } else {
      WinAscent = static_cast<int>(std::lround(Design.ascent()));
      WinDescent = static_cast<int>(std::lround(Design.descent()));
      AvgWidth = Upem / 2;
    }
    if (WinAscent + WinDescent <= 0) {
      WinAscent = Upem * 4 / 5;
      WinDescent = Upem - WinAscent;
    }
    QByteArray post = Design.fontTable("post");
    if (post.size() >= 12) {
      UnderlinePos = ReadI16(post, 8);
      UnderlineThickness = ReadI16(post, 10);
    }
  }

  // The glyph text is measured and drawn with: this face's own, or the
  // fallback's when this face has none (GDI would draw the box).
  TGlyph Glyph(char32_t ch) {
    TGlyph g = OwnGlyph(ch);
    if (g.Index != 0 || !MayFallBack || !Design.isValid()) return g;
    TFace* fallback = FallbackFace(Bold, Italic);
    if (!fallback || fallback == this) return g;
    TGlyph other = fallback->OwnGlyph(ch);
    if (other.Index == 0) return g;
    other.From = fallback;
    return other;
  }

  // The glyph of this face alone; index 0 when it lacks the character.
  TGlyph OwnGlyph(char32_t ch) {
    auto it = Glyphs.find(ch);
    if (it != Glyphs.end()) return it->second;
    TGlyph g;
    if (Design.isValid()) {
      char32_t one[1] = {ch};
      QList<quint32> index = Design.glyphIndexesForString(QString::fromUcs4(one, 1));
      if (!index.isEmpty()) {
        g.Index = index[0];
        QList<QPointF> adv = Design.advancesForGlyphIndexes(index, QRawFont::UseDesignMetrics);
        if (!adv.isEmpty()) g.Advance = static_cast<int>(std::lround(adv[0].x()));
      }
    } else {
      g.Advance = Upem / 2;
    }
    Glyphs.emplace(ch, g);
    return g;
  }
};

// ---- The registry ---------------------------------------------------------

struct TRegistry {
  std::map<std::string, std::string> Registered;  // lower-case face -> file
  std::map<std::string, std::unique_ptr<TFace>> Faces;  // key -> face
  std::map<std::string, QByteArray> FileData;
  std::unique_ptr<TFace> Fallbacks[4];  // regular, bold, italic, bold italic
  bool FallbacksSought[4] = {};
  TFace* Last = nullptr;
  std::string LastName;
  bool LastBold = false, LastItalic = false;
};

// Lives as long as the process: its fonts must not outlast the toolkit's
// own state at exit.
TRegistry& Registry() {
  static TRegistry* r = new TRegistry;
  return *r;
}

QByteArray ReadFontData(const std::string& file) {
  TRegistry& reg = Registry();
  auto it = reg.FileData.find(file);
  if (it != reg.FileData.end()) return it->second;
  QFile f(QString::fromStdString(file));
  QByteArray data;
  if (f.open(QIODevice::ReadOnly)) data = f.readAll();
  reg.FileData[file] = data;
  return data;
}

QRawFont RawFromFile(const std::string& file) {
  QByteArray data = ReadFontData(file);
  if (data.isEmpty()) return {};
  return QRawFont(data, 16);
}

std::unique_ptr<TFace> FaceFromFile(const std::string& family, const std::string& file) {
  auto face = std::make_unique<TFace>();
  face->Family = family;
  face->File = file;
  face->Init(RawFromFile(file));
  return face;
}

std::unique_ptr<TFace> FaceFromFamily(const char* family, bool bold, bool italic) {
  for (const TFamilyFiles& f : kFamilies) {
    if (!SameText(f.Family, family)) continue;
    std::string file = FindFontFile(kFontDirs, f.Files[(bold ? 1 : 0) + (italic ? 2 : 0)]);
    if (file.empty()) return nullptr;
    auto face = FaceFromFile(f.Family, file);
    face->Bold = bold;
    face->Italic = italic;
    return face;
  }
  return nullptr;
}

// A font installed on this machine that no table names.
std::unique_ptr<TFace> FaceFromSystem(const std::string& name, bool bold, bool italic) {
  QString family = QString::fromStdString(name);
  bool known = false;
  for (const QString& f : QFontDatabase::families())
    if (f.compare(family, Qt::CaseInsensitive) == 0) known = true;
  if (!known && !name.empty()) return nullptr;
  QFont qf(family);
  qf.setPixelSize(16);
  qf.setBold(bold);
  qf.setItalic(italic);
  QRawFont raw = QRawFont::fromFont(qf);
  if (!raw.isValid()) return nullptr;
  auto face = std::make_unique<TFace>();
  face->Family = raw.familyName().toStdString();
  face->Bold = bold;
  face->Italic = italic;
  face->Init(raw);
  return face;
}

TFace* FallbackFace(bool bold, bool italic) {
  TRegistry& reg = Registry();
  const int style = (bold ? 1 : 0) + (italic ? 2 : 0);
  if (!reg.FallbacksSought[style]) {
    reg.FallbacksSought[style] = true;
    const std::string file = FindFontFile(kFallbackDirs, kFallbackFiles[style]);
    if (!file.empty()) {
      auto face = FaceFromFile(kFallbackFamily, file);
      face->MayFallBack = false;
      if (face->Design.isValid()) reg.Fallbacks[style] = std::move(face);
    }
  }
  return reg.Fallbacks[style].get();
}

}  // namespace

std::vector<std::string> ScreenFontFaces() {
  std::vector<std::string> faces;
  // The faces scores name ("Arial" ...) are offered under their own names.
  for (const TSubstitute& f : kSubstitutes) faces.emplace_back(f.Face);
  for (const TFamilyFiles& f : kFamilies) faces.emplace_back(f.Family);
  for (const QString& f : QFontDatabase::families()) faces.push_back(f.toStdString());
  return faces;
}

namespace {

TFace& FaceOf(const TFont& font) {
  TRegistry& reg = Registry();
  bool bold = font.Style & fsBold, italic = font.Style & fsItalic;
  // Measuring asks for the same face many times in a row.
  if (reg.Last && reg.LastName == font.Name && reg.LastBold == bold && reg.LastItalic == italic) return *reg.Last;
  EnsureGuiApplication();
  std::string key = LowerCase(font.Name) + (bold ? "|b" : "|") + (italic ? "i" : "");
  auto remember = [&](TFace& face) -> TFace& {
    reg.Last = &face;
    reg.LastName = font.Name;
    reg.LastBold = bold;
    reg.LastItalic = italic;
    return face;
  };
  auto it = reg.Faces.find(key);
  if (it != reg.Faces.end()) return remember(*it->second);

  std::unique_ptr<TFace> face;
  auto r = reg.Registered.find(LowerCase(font.Name));
  if (r != reg.Registered.end()) {
    face = FaceFromFile(font.Name, r->second);
    face->SlantItalic = italic;
  }
  if (!face) {
    for (const TSubstitute& s : kSubstitutes)
      if (SameText(s.Face, font.Name)) face = FaceFromFamily(s.Family, bold, italic || s.Italic);
  }
  if (!face) face = FaceFromFamily(font.Name.c_str(), bold, italic);
  if (!face) face = FaceFromSystem(font.Name, bold, italic);
  if (!face) face = FaceFromFamily(kDefaultFamily, bold, italic);
  if (!face) face = FaceFromSystem("", bold, italic);
  if (!face) face = std::make_unique<TFace>();  // nothing at all: fixed made-up metrics
  if (IsMusicFont(font.Name)) face->MayFallBack = false;
  return remember(*(reg.Faces[key] = std::move(face)));
}

// ---- Scaling ----------------------------------------------------------------

// Vertical design units to pixels: Num / Den; horizontal: XNum / XDen.
struct TScale {
  int64_t Num, Den, XNum, XDen;
};

TScale ScaleOf(const TFace& face, const TFont& font) {
  int h = font.Height == 0 ? -12 : font.Height;
  TScale s{};
  if (h < 0) {
    s.Num = -h;
    s.Den = face.Upem;
  } else {
    s.Num = h;
    s.Den = face.WinAscent + face.WinDescent;
  }
  if (font.Width > 0 && face.AvgWidth > 0) {
    s.XNum = font.Width;
    s.XDen = face.AvgWidth;
  } else {
    s.XNum = s.Num;
    s.XDen = s.Den;
  }
  return s;
}

TTextMetric MetricOf(const TFace& face, const TFont& font, const TScale& s) {
  TTextMetric m;
  m.Ascent = RoundDiv(face.WinAscent * s.Num, s.Den);
  m.Descent = font.Height > 0 ? font.Height - m.Ascent : RoundDiv(face.WinDescent * s.Num, s.Den);
  m.Height = m.Ascent + m.Descent;
  m.InternalLeading = m.Height - RoundDiv(face.Upem * s.Num, s.Den);
  m.AveCharWidth = RoundDiv(face.AvgWidth * s.XNum, s.XDen);
  return m;
}

// A glyph's advance in pixels. A fallback's glyph is drawn at the same em
// as the face's own, so its design units are scaled by its own em.
int AdvancePixels(const TFace& face, const TFace::TGlyph& g, const TScale& s) {
  if (!g.From) return RoundDiv(g.Advance * s.XNum, s.XDen);
  return RoundDiv(int64_t{g.Advance} * face.Upem * s.XNum, int64_t{g.From->Upem} * s.XDen);
}

template <class F>
void ForEachCodePoint(std::u16string_view text, F f) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    f(c);
  }
}

}  // namespace

// ---- Measuring ----------------------------------------------------------------

int CharWidth(const TFont& font, char32_t ch) {
  TFace& face = FaceOf(font);
  TScale s = ScaleOf(face, font);
  return AdvancePixels(face, face.Glyph(ch), s);
}

namespace {
thread_local uint64_t measuredCharacters = 0;
}  // namespace

uint64_t MeasuredCharacters() { return measuredCharacters; }

int TextWidth(const TFont& font, std::u16string_view text) {
  TFace& face = FaceOf(font);
  TScale s = ScaleOf(face, font);
  measuredCharacters += text.size();
  int64_t width = 0;
  ForEachCodePoint(text, [&](char32_t c) { width += AdvancePixels(face, face.Glyph(c), s); });
  return SaturateInt(width);
}

size_t FittingLength(const TFont& font, std::u16string_view text, int room) {
  if (room < 0 || text.empty()) return 0;
  TFace& face = FaceOf(font);
  TScale s = ScaleOf(face, font);
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, reinterpret_cast<const QChar*>(text.data()),
                                static_cast<qsizetype>(text.size()));
  // A text is as wide as the sum of its advances: the width of each longer
  // beginning is that of the one before and the advances of one grapheme.
  int64_t width = 0;
  size_t fits = 0;
  for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
    const auto end = static_cast<size_t>(next);
    measuredCharacters += end - fits;
    ForEachCodePoint(text.substr(fits, end - fits), [&](char32_t c) { width += AdvancePixels(face, face.Glyph(c), s); });
    if (width > room) break;
    fits = end;
  }
  return fits;
}

TTextMetric GetTextMetrics(const TFont& font) {
  TFace& face = FaceOf(font);
  return MetricOf(face, font, ScaleOf(face, font));
}

TTextRun LayoutText(const TFont& font, std::u16string_view text) {
  TFace& face = FaceOf(font);
  TScale s = ScaleOf(face, font);
  TTextRun run;
  run.Faces[0] = &face;
  run.Metric = MetricOf(face, font, s);
  run.EmPixels = static_cast<double>(face.Upem) * s.Num / s.Den;
  run.XScale = (static_cast<double>(s.XNum) / s.XDen) / (static_cast<double>(s.Num) / s.Den);
  run.SlantItalic = face.SlantItalic;
  run.UnderlineOffset = RoundDiv(-face.UnderlinePos * s.Num, s.Den);
  run.UnderlineThickness = std::max(1, RoundDiv(face.UnderlineThickness * s.Num, s.Den));
  run.StrikeOutOffset = RoundDiv(face.StrikeOutPos * s.Num, s.Den);
  run.StrikeOutThickness = std::max(1, RoundDiv(face.StrikeOutSize * s.Num, s.Den));
  ForEachCodePoint(text, [&](char32_t c) {
    TFace::TGlyph g = face.Glyph(c);
    if (g.From) run.Faces[1] = g.From;
    run.Glyphs.push_back(g.Index);
    run.Sources.push_back(g.From ? 1 : 0);
    run.X.push_back(run.Width);
    run.Width = SaturateInt(int64_t{run.Width} + AdvancePixels(face, g, s));
  });
  return run;
}

namespace {

// The face at a run's size, made once per size: a font made anew for every
// text would also lose the glyphs the toolkit has cached for it.
QRawFont SizedFace(std::unordered_map<double, QRawFont>& sizes, const QRawFont& face, double emPixels) {
  if (!face.isValid()) return face;
  auto found = sizes.find(emPixels);
  if (found != sizes.end()) return found->second;
  if (sizes.size() >= 64) sizes.clear();  // sizes of zooms and scales long gone
  QRawFont sized = face;
  sized.setPixelSize(emPixels);
  sizes.emplace(emPixels, sized);
  return sized;
}

}  // namespace

QRawFont RunFont(const TTextRun& run, int source) {
  auto& face = *const_cast<TFace*>(static_cast<const TFace*>(run.Faces[source]));
  return SizedFace(face.DesignSizes, face.Design, run.EmPixels);
}

namespace {

// The face as the font database knows it from a file: the one whose header
// table is the design face's.
QRawFont DatabaseFace(const TFace& face) {
  if (!face.Design.isValid()) return {};
  const QByteArray head = face.Design.fontTable("head");
  QStringList families;
  if (!face.File.empty()) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(face.File));
    if (id >= 0) families = QFontDatabase::applicationFontFamilies(id);
  }
  families << face.Design.familyName();
  for (const QString& family : families)
    for (const QString& style : QFontDatabase::styles(family)) {
      QFont f(family);
      f.setStyleName(style);
      QRawFont raw = QRawFont::fromFont(f);
      if (raw.isValid() && raw.fontTable("head") == head) return raw;
    }
  return {};
}

}  // namespace

QRawFont DocumentRunFont(const TTextRun& run, int source) {
  auto& face = *const_cast<TFace*>(static_cast<const TFace*>(run.Faces[source]));
  if (!face.DocumentSought) {
    face.DocumentSought = true;
    face.Document = DatabaseFace(face);
  }
  if (!face.Document.isValid()) return RunFont(run, source);
  return SizedFace(face.DocumentSizes, face.Document, run.EmPixels);
}

TFontSource ResolveFont(const TFont& font) {
  const TFace& face = FaceOf(font);
  return {face.Family, face.File};
}

bool FontHasGlyphs(const TFont& font, std::u16string_view text) {
  TFace& face = FaceOf(font);
  bool all = true;
  ForEachCodePoint(text, [&](char32_t c) { all = all && face.OwnGlyph(c).Index != 0; });
  return all;
}

bool GlyphHasOutline(const TFont& font, char32_t ch) {
  TFace& face = FaceOf(font);
  TFace::TGlyph g = face.OwnGlyph(ch);
  return g.Index != 0 && face.Design.isValid() && face.OutlineOf(g.Index).Drawn;
}

TRect GlyphInk(const TFont& font, char32_t ch) {
  TFace& face = FaceOf(font);
  TFace::TGlyph g = face.OwnGlyph(ch);
  if (g.Index == 0 || !face.Design.isValid()) return {};
  const QRectF r = face.OutlineOf(g.Index).Bounds;
  if (r.isEmpty()) return {};
  const TScale s = ScaleOf(face, font);
  const double y = static_cast<double>(s.Num) / static_cast<double>(s.Den);
  const double x = static_cast<double>(s.XNum) / static_cast<double>(s.XDen);
  return {static_cast<int>(std::floor(r.left() * x)), static_cast<int>(std::floor(r.top() * y)),
          static_cast<int>(std::ceil(r.right() * x)), static_cast<int>(std::ceil(r.bottom() * y))};
}

// ---- The music font -----------------------------------------------------------

bool IsMusicFont(std::string_view face) { return SameText(face, MusicFontName); }

std::u16string FontGlyphText(const std::string& face, uint8_t code) {
  if (IsMusicFont(face)) return MusicGlyphText(code);
  if (code == 0) return {};
  return Utf8ToUtf16(AnsiToUtf8(std::string(1, static_cast<char>(code))));
}

void RegisterFontFile(const std::string& face, const std::string& file) {
  EnsureGuiApplication();
  TRegistry& reg = Registry();
  reg.FileData.erase(file);
  QByteArray data = ReadFontData(file);
  if (data.isEmpty() || !QRawFont(data, 16).isValid())
    throw EFontError("The font file \"" + file + "\" could not be read.");
  // Widgets that name the face find it too.
  QFontDatabase::addApplicationFontFromData(data);
  std::string lower = LowerCase(face);
  reg.Registered[lower] = file;
  reg.Last = nullptr;
  for (auto it = reg.Faces.begin(); it != reg.Faces.end();) {
    if (it->first.compare(0, lower.size() + 1, lower + "|") == 0)
      it = reg.Faces.erase(it);
    else
      ++it;
  }
}

bool MusicFontLoaded() { return Registry().Registered.count(LowerCase(MusicFontName)) > 0; }

void LoadMusicFont() {
  if (MusicFontLoaded()) return;
  std::string file = platform::FindResource(MusicFontFile);
  if (file.empty())
    throw EFontError(std::string("The music font \"QuaveroSymbols.ttf\" was not found. It belongs in the "
                                 "folder \"fonts\" beside the program (") +
                     platform::ProgramDir() + "); please reinstall the program.");
  RegisterFontFile(MusicFontName, file);
}

}  // namespace qs
