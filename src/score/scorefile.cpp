// The native score file: format byte, signature, version and up to 16
// sections (settings block, page format, pieces, score items, texts,
// description, tables, the active view's zoom and tempo scale, the count of
// empty pages, what the music was read from, the code page of the texts).
// Other file types go to their importers.
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/exceptions.h"
#include "base/filemessages.h"
#include "base/safefile.h"
#include "base/smallpool.h"
#include "base/strings.h"
#include "score/item.h"
#include "score/legacy.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/record.h"
#include "score/score.h"
#include "score/tree.h"

namespace qs {

namespace {

constexpr uint8_t kFormatCurrent = 251;
constexpr uint8_t kFormatOld1 = 245;
constexpr uint8_t kFormatOld2 = 250;
constexpr const char* kSignature = "Quavero data file";
constexpr uint16_t kVersion = 1025;
// Readers read the sections up to the count they know and pass over the
// rest, so that a section added last leaves older readers able to read
// the file.
constexpr uint16_t kSectionCount = 16;
// The bits of the last section's word: the music was read from another
// program's file, and the layout keeps to what that file sets.
constexpr uint16_t kFromOtherProgram = 1;
// A view keeps its zoom within these; the file may hold anything.
constexpr int kZoomIgnoredFrom = 1000;

// The reader's own words for a file that is no score file of ours and
// one of a newer version; the user reads the reasons of the language files.
constexpr const char* kNotOurFile = "This is not Quavero file";
constexpr const char* kNewerVersion = "Version of file is more then $0401. Please download update from our site.";

enum class TFileKind { Native, Midi, MusicXml };

TFileKind KindOfFile(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  if (ext == ".mid" || ext == ".midi" || ext == ".rmi" || ext == ".kar") return TFileKind::Midi;
  if (IsMusicXmlDocumentName(fileName) || IsCompressedMusicXmlName(fileName)) return TFileKind::MusicXml;
  return TFileKind::Native;
}

// True when the stream's first byte is one a native file begins with (the
// stream is left where it was).
bool BeginsAsNative(TStream& s) {
  const int64_t at = s.Position();
  uint8_t first = 0;
  const bool read = s.Read(&first, 1) == 1;
  s.SetPosition(at);
  return read && (first == kFormatCurrent || first == kFormatOld1 || first == kFormatOld2);
}

TQSScore::TImporter& Importer(TFileKind kind) {
  static TQSScore::TImporter midi, musicXml;
  return kind == TFileKind::Midi ? midi : musicXml;
}

// The importer of a file type; an error when none is installed.
const TQSScore::TImporter& RequireImporter(TFileKind kind) {
  const TQSScore::TImporter& importer = Importer(kind);
  if (!importer)
    throw Exception(kind == TFileKind::Midi ? "MIDI files cannot be read yet" : "MusicXML files cannot be read yet");
  return importer;
}

// The description lines (none when there are more than a list holds).
void ReadDescription(TStream& s, TStringList& list) {
  list.Clear();
  for (std::string& line : ReadStreamStringLines(s)) list.Add(std::move(line));
}

}  // namespace

bool IsMusicXmlDocumentName(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  return ext == ".xml" || ext == ".musicxml";
}

bool IsCompressedMusicXmlName(const std::string& fileName) {
  return LowerCase(ExtractFileExt(fileName)) == ".mxl";
}

bool IsNativeScoreName(const std::string& fileName) { return KindOfFile(fileName) == TFileKind::Native; }

void TQSScore::SetMidiImporter(TImporter importer) { Importer(TFileKind::Midi) = std::move(importer); }
void TQSScore::SetMusicXmlImporter(TImporter importer) { Importer(TFileKind::MusicXml) = std::move(importer); }
void TQSScore::ImportMidiFile(TStream& s) {
  RequireImporter(TFileKind::Midi)(*this, s);
  TextsCut = CutTextsToNativeFormat();
}

void TQSScore::ImportMusicXml(TStream& s) {
  RequireImporter(TFileKind::MusicXml)(*this, s);
  TextsCut = CutTextsToNativeFormat();
}

int TQSScore::CutTextsToNativeFormat() {
  int cut = 0;
  const auto narrow = [&cut](std::string& text) { cut += CutStreamString(text) ? 1 : 0; };
  const auto wide = [&cut](std::vector<std::string>& lines) { cut += CutStreamWideStrings(lines) ? 1 : 0; };
  const auto items = [&](const TQSItemList& list) {
    for (TQSItem* item : list) {
      // Notes, rests and grace groups, nearly every item of a score, hold
      // no text of their own: their kind tells without a search of the
      // class tree for each one.
      const TQSItemType k = item->ItemType;
      if (k == kind::Note || k == kind::Pause || k == kind::Vorschlag) continue;
      if (auto* text = dynamic_cast<TQSText*>(item)) {
        wide(text->Lines);
        narrow(text->FontName);
      } else if (auto* lyric = dynamic_cast<TQSLyric*>(item)) {
        wide(lyric->Lines);
        narrow(lyric->FontName);
      } else if (auto* chord = dynamic_cast<TQSChord*>(item)) {
        for (TQSChordFragment& f : chord->Patterns) narrow(f.Text);
        narrow(chord->FontName);
      } else if (auto* mark = dynamic_cast<TQSMark*>(item)) {
        narrow(mark->FontName);
        cut += CutStreamWideString(mark->Words) ? 1 : 0;
      } else if (auto* pageMark = dynamic_cast<TQSPageMark*>(item)) {
        narrow(pageMark->FontName);
      }
    }
  };
  narrow(Composer);
  narrow(Poet);
  narrow(Rights);
  cut += CutStreamStrings(Description.Items()) ? 1 : 0;
  for (TQSDrumInstrument& d : DrumInstruments) {
    narrow(d.Name);
    narrow(d.FontName);
  }
  for (TQSDrumMapEntry& d : DrumMap) narrow(d.Name);
  items(Items);
  for (int p = 0; p < PieceCount(); ++p) {
    TQSPiece* piece = GetPiece(p);
    narrow(piece->Name);
    for (int c = 0; c < piece->ColumnCount(); ++c) items(piece->GetColumn(c)->Items);
    for (int i = 0; i < piece->PartCount(); ++i) {
      TQSPart* part = piece->GetPart(i);
      narrow(part->Name);
      items(part->Items);
      for (int m = 0; m < part->MeasureCount(); ++m) items(part->GetMeasure(m)->Items);
    }
  }
  return cut;
}

void TQSScore::LoadOldVersion(TStream& s, uint8_t formatByte) { ReadLegacyScore(*this, s, formatByte); }

void TQSScore::EmptyForReading(bool fileHoldsTables) {
  ClearPieces();
  ClearItems();
  // A native file carries the score's tables whole: reading it again (the
  // same file reopened) gives them once, as the first reading did. An
  // imported file carries none; it is read through the drum map the
  // document was given for it.
  if (fileHoldsTables) {
    ClearDrumInstruments();
    ClearDrumMap();
    ClearUserSymbols();
    RebuildDrumMap();
  }
  // What the music was read from comes with the music.
  MarksClearOfTheMusic = false;
  PageSizeDamaged = false;
  // What is read is read in the data code page: the interface language's,
  // or the one a native file names (LoadFromStream).
  if (IsFileCodePage(DefaultCodePage())) FileCodePage = DefaultCodePage();
  // Every laid-out page showed what is gone: the deferred layout must start
  // at the first page, whatever the pieces read later request.
  Recalculate(0, -1);
}

void TQSScore::LoadFromFile(const std::string& fileName) {
  // A folder, a pipe or a device is refused as what it is.
  CheckIsRegularFile(fileName);
  if (!FileExists(fileName)) return;
  const TFileKind kind = KindOfFile(fileName);
  // Without its importer a file type is refused before the score is touched.
  if (kind != TFileKind::Native) RequireImporter(kind);
  const auto tooLarge = [&] { return EFileMessage<EReadError>(TFileMessage::TooLargeForMemory, {fileName}); };
  {
    TFileStream source(fileName, FileMode::OpenRead);
    // Any extension may hold a native score; one that is no score of ours
    // and no native file is refused before the score is touched.
    if (kind == TFileKind::Native && LowerCase(ExtractFileExt(fileName)) != kNativeFileExt && !BeginsAsNative(source))
      throw EReadMessage<EReadError>(TReadMessage::UnknownFormat, {});
    CheckFitsInMemory(fileName, source.Size());
  }
  // The whole file is read in one go and parsed from memory: the record
  // framing asks for positions and sizes all the time, which a file stream
  // answers with system calls. The MusicXML reader reads the whole file
  // into its own buffer itself, so it reads straight from the file: a
  // copy in memory first would touch as much memory again.
  TMemoryStream file;
  std::unique_ptr<TFileStream> document;
  try {
    if (kind == TFileKind::MusicXml)
      document = std::make_unique<TFileStream>(fileName, FileMode::OpenRead);
    else
      file.LoadFromFile(fileName);
  } catch (const std::bad_alloc&) {
    throw tooLarge();
  }
  BeginUpdate();
  TextsCut = 0;
  try {
    EmptyForReading(kind == TFileKind::Native);
    switch (kind) {
      case TFileKind::Midi: ImportMidiFile(file); break;
      case TFileKind::MusicXml: ImportMusicXml(*document); break;
      case TFileKind::Native: LoadFromStream(file); break;
    }
  } catch (const std::bad_alloc&) {
    EndUpdateAfterFailedRead();
    SmallPoolReleaseSpareChunks();
    throw tooLarge();
  } catch (...) {
    EndUpdateAfterFailedRead();
    SmallPoolReleaseSpareChunks();
    try {
      throw;
    } catch (const EReadError& e) {
      // A reader's error without a reason of its own (the file ends early,
      // a count more than it holds): the user reads that the file is
      // damaged; the reader's words stay the exception's.
      if (dynamic_cast<const TReadMessageInfo*>(&e) || dynamic_cast<const TFileMessageInfo*>(&e)) throw;
      throw EReadMessage<EReadError>(TReadMessage::Damaged, {}, e.what());
    }
  }
  EndUpdate();
  // A reader's large blocks served the objects of the score and its layout
  // as far as they went; what is left goes back.
  SmallPoolReleaseSpareChunks();
}

void TQSScore::LoadFromStream(TStream& s) {
  BeginUpdate();
  // A damaged page size leaves the page the score had.
  const TQSPage::TFields pageBefore = Page.Fields;
  try {
    const int64_t start = s.Position();
    FileVersion = 0;
    EmptyForReading(true);
    // A file that names the code page of its texts, other than the one it
    // was read in, is read again in its own: its texts are the letters it
    // was written with, whatever the interface language.
    if (const std::optional<CodePage> own = ReadNative(s); own && *own != DefaultCodePage()) {
      TCodePageScope page(*own);
      s.SetPosition(start);
      FileVersion = 0;
      EmptyForReading(true);
      ReadNative(s);
    }
    PageSizeDamaged = Page.MendReadSize(pageBefore);
  } catch (...) {
    EndUpdateAfterFailedRead();
    RebuildDrumMap();
    throw;
  }
  EndUpdate();
  RebuildDrumMap();
}

std::optional<CodePage> TQSScore::ReadNative(TStream& s) {
  const uint8_t format = s.ReadU8();
  if (format == kFormatOld1 || format == kFormatOld2) {
    LoadOldVersion(s, format);
    return std::nullopt;
  }
  const auto notOurs = [] { return EReadMessage<EReadError>(TReadMessage::NotScoreFile, {}, kNotOurFile); };
  if (format != kFormatCurrent) throw notOurs();
  if (ReadStreamString(s) != kSignature) throw notOurs();
  FileVersion = s.ReadU16();
  if (FileVersion > kVersion) throw EReadMessage<EReadError>(TReadMessage::NewerScoreFile, {}, kNewerVersion);
  const int sections = s.ReadU16();

  // What is read goes into the lists, whoever had suspended registration.
  TRegistrationOpen open(RegistrationSuspended);
  TQSWindowLink* view = nullptr;
  if (sections >= 1) {
    // A shorter block leaves the rest of the settings; a longer one has
    // bytes this version does not know, which are passed over.
    const uint16_t size = s.ReadU16();
    ApplyBlock(s.ReadBytes(size), [this](TBlockIO& b) { VisitSettings(b); }, nullptr);
    Scale = std::clamp(Scale, kMinScale, kMaxScale);
    // Notes keep their stem length in a byte; the layout multiplies it and
    // the space between notes.
    StemLength = std::clamp(StemLength, 0, 255);
    NoteInterval = std::clamp(NoteInterval, 0, 0xFFFF);
  }
  if (sections >= 2) {
    view = ActiveWindow();
    Page.LoadFromStream(s);
  }
  if (sections >= 3) {
    const int count = ReadListCount(s, kLeastRecordBytes, "Error reading pieces");
    for (int i = 0; i < count; ++i) NewPiece()->LoadFromStream(s);
  }
  if (sections >= 4) {
    const int count = ReadListCount(s, kLeastItemBytes, "Error reading score items");
    for (int i = 0; i < count; ++i) {
      TQSItem* item = ReadItem(s, this);
      // Lyrics belong to measures; one at score level is dropped.
      if (item && item->ItemType == kind::Lyric) delete item;
    }
  }
  if (sections >= 5) Composer = ReadStreamString(s);
  if (sections >= 6) Poet = ReadStreamString(s);
  if (sections >= 7) Rights = ReadStreamString(s);
  if (sections >= 8) ReadDescription(s, Description);
  if (sections >= 9) ReadDrumInstruments(s);
  if (sections >= 10) ReadDrumMap(s);
  if (sections >= 11) ReadUserSymbols(s);
  if (sections >= 12) {
    const int32_t zoom = s.ReadI32();
    if (view && zoom < kZoomIgnoredFrom) view->Zoom = std::max(zoom, kMinZoom);
  }
  if (sections >= 13) {
    const int32_t tempoScale = s.ReadI32();
    if (view) view->TempoScale = tempoScale;
  }
  if (sections >= 14) EmptyPages = s.ReadI16();
  if (sections >= 15) MarksClearOfTheMusic = (s.ReadU16() & kFromOtherProgram) != 0;
  // An unknown number names no code page the program knows.
  if (sections >= 16) return FileCodePageOfNumber(s.ReadU16());
  return std::nullopt;
}

void TQSScore::SaveToStream(TStream& s) {
  // In the code page of the score's own file, whatever the interface
  // language: the same score gives the same bytes.
  TCodePageScope page(IsFileCodePage(FileCodePage) ? FileCodePage : DefaultCodePage());
  FileVersion = kVersion;
  TQSWindowLink* view = ActiveWindow();

  s.WriteU8(kFormatCurrent);
  WriteStreamString(s, kSignature);
  s.WriteU16(kVersion);
  s.WriteU16(kSectionCount);
  TQSScoreSettings settings = *this;
  WriteBlock(s, [&settings](TBlockIO& b) { settings.VisitSettings(b); });
  Page.SaveToStream(s);
  WriteCount16(s, pieces_.size(), "piece list");
  for (const TQSPiece* piece : pieces_) piece->SaveToStream(s);
  WriteItemList(s, Items);
  WriteStreamString(s, Composer);
  WriteStreamString(s, Poet);
  WriteStreamString(s, Rights);
  WriteStreamStrings(s, Description);
  WriteDrumInstruments(s);
  WriteDrumMap(s);
  WriteUserSymbols(s);
  s.WriteI32(view ? view->Zoom : 100);
  s.WriteI32(view ? view->TempoScale : 100);
  s.WriteI16(EmptyPages);
  s.WriteU16(MarksClearOfTheMusic ? kFromOtherProgram : 0);
  // The code page the single-byte texts were written in.
  s.WriteU16(static_cast<uint16_t>(DefaultCodePage()));
}

TQSFileImage TQSScore::FileImage() {
  // The score's own code page first, then the others in their order.
  std::vector<CodePage> pages;
  if (IsFileCodePage(FileCodePage)) pages.push_back(FileCodePage);
  for (CodePage cp : kFileCodePages)
    if (cp != FileCodePage) pages.push_back(cp);
  // Writing the stream marks the score as of the current version: only
  // the save itself does.
  const uint16_t version = FileVersion;
  const CodePage own = FileCodePage;
  TQSFileImage best;
  for (size_t i = 0; i < pages.size(); ++i) {
    TQSFileImage image;
    image.In = pages[i];
    TMemoryStream bytes;
    {
      // Written as if the score's file were of that code page.
      FileCodePage = image.In;
      TChangedTextLog changed;
      try {
        SaveToStream(bytes);
      } catch (...) {
        FileVersion = version;
        FileCodePage = own;
        throw;
      }
      // The image tells what this code page lost; no outer log hears of it.
      image.Lost = changed.Take();
      for (TChangedText& lost : image.Lost) lost.InInterfaceCodePage = false;
    }
    FileVersion = version;
    FileCodePage = own;
    if (i == 0 || image.Lost.size() < best.Lost.size()) {
      image.Bytes.assign(reinterpret_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
      best = std::move(image);
    }
    if (best.Lost.empty()) break;
  }
  return best;
}

void TQSScore::SaveToFile(const std::string& fileName) { SaveToFile(fileName, FileImage(), true); }

void TQSScore::SaveToFile(const std::string& fileName, const TQSFileImage& image, bool reportLost) {
  // In one write, inside the safe save, which reports the texts noted while
  // it writes once the file is in place.
  SafeSaveFile(fileName, [&](TStream& out) {
    out.WriteBuffer(image.Bytes.data(), image.Bytes.size());
    if (reportLost) NoteChangedTexts(image.Lost);
  });
  FileVersion = kVersion;
  FileCodePage = image.In;
}

}  // namespace qs
