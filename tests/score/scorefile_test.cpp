#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/filemessages.h"
#include "base/safefile.h"
#include "../common/hollow_notes.h"
#include "score/tree.h"
#include "score_fixture.h"
#include "test_support.h"
#include "../common/stand_ins.h"
#include "../common/temp_folder.h"

using namespace qs;
using namespace qs::test;

namespace {

const char* const kNotOurFile = "This is not Quavero file";

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

// Pieces of a native file, for files built by hand.
TBytes Header(int sections, int version = 1025, int format = 251) {
  TBytes b;
  b.U8(format).Str("Quavero data file").U16(version).U16(sections);
  return b;
}

std::vector<uint8_t> SettingsBlock(const TQSScore& score) {
  TQSScoreSettings settings = score;
  TBlockIO b = TBlockIO::Writer();
  settings.VisitSettings(b);
  return b.Written();
}

std::vector<uint8_t> PageRecord() {
  TQSPage page;
  return Saved(page);
}

std::vector<uint8_t> PieceRecord(const std::string& name) {
  TQSScore score;
  TQSPiece* piece = score.NewPiece();
  piece->SetName(name);
  return Saved(*piece);
}

// A whole file: settings of a new score, the page, the given pieces and
// score items (kind byte and record each), empty texts and tables, the
// given description, zoom 150, tempo scale 90 and 3 empty pages.
TBytes File(const TBytes& pieces, const TBytes& items, const TBytes& description = TBytes().U16(0)) {
  TQSScore fresh;
  TBytes b = Header(14);
  b.U16(52).Raw(SettingsBlock(fresh)).Raw(PageRecord()).Raw(pieces.Get()).Raw(items.Get());
  b.Str("C").Str("P").Str("R").Raw(description.Get()).U16(0).U16(0).U16(0);
  return b.I32(150).I32(90).U16(3);
}

TBytes Pieces(int count) {
  TBytes b;
  b.U16(count);
  const std::vector<uint8_t> record = PieceRecord("p");
  for (int i = 0; i < count; ++i) b.Raw(record);
  return b;
}

TBytes ItemRecord(TQSItemType kind, const std::function<void(TQSItem*)>& fill = nullptr) {
  TTestOwner owner;
  TQSItem* item = CreateItemByKind(kind, &owner);
  if (fill) fill(item);
  TMemoryStream s;
  WriteItem(s, *item);
  return TBytes().Raw(s.Bytes());
}

void Load(TQSScore& score, const TBytes& file) {
  TMemoryStream s = file.Stream();
  score.LoadFromStream(s);
}

// Installs an importer for the test's duration.
class TImporterGuard {
 public:
  TImporterGuard(bool midi, TQSScore::TImporter importer) : midi_(midi) { Set(std::move(importer)); }
  ~TImporterGuard() { Set(nullptr); }

 private:
  void Set(TQSScore::TImporter importer) {
    midi_ ? TQSScore::SetMidiImporter(std::move(importer)) : TQSScore::SetMusicXmlImporter(std::move(importer));
  }
  bool midi_;
};

class ScoreFileTest : public ::testing::Test, public TRichScoreFixture {};

}  // namespace

TEST_F(ScoreFileTest, SaveLoadSaveGivesTheSameBytes) {
  TLockedView view;
  view.Zoom = 150;
  view.TempoScale = 80;
  Score.AttachWindow(&view);
  const std::vector<uint8_t> bytes = SavedScore();

  TQSScore read;
  TLockedView readView;
  read.AttachWindow(&readView);
  read.Composer = "overwritten";
  TMemoryStream s(bytes);
  read.LoadFromStream(s);
  EXPECT_EQ(SavedScoreOf(read), bytes);

  EXPECT_EQ(read.FileVersion, 1025);
  EXPECT_EQ(read.PieceCount(), 2);
  EXPECT_EQ(read.GetPiece(0)->PartCount(), 2);
  EXPECT_EQ(read.GetPiece(1)->GetPart(0)->GetStaff(0)->VoiceCount(), 2);
  EXPECT_EQ(read.ItemCount(), Score.ItemCount());
  EXPECT_EQ(read.Composer, "Komponist");
  EXPECT_EQ(read.Rights, "© 2026");
  EXPECT_EQ(read.Description, Score.Description);
  EXPECT_EQ(read.Spacing2, 60);
  EXPECT_EQ(read.EmptyPages, 1);
  EXPECT_EQ(read.Page.Fields.Orientation, 1);
  EXPECT_EQ(read.UserSymbolCount(), 2);
  EXPECT_EQ(read.GetUserSymbol(0)->Items.Count(), 3);
  EXPECT_EQ(read.DrumInstrumentCount(), 2);
  EXPECT_EQ(read.DrumMap.size(), 3u);
  EXPECT_EQ((std::vector<int>{readView.Zoom, readView.TempoScale}), (std::vector<int>{150, 80}));
  // The drum lookups were rebuilt after reading.
  ASSERT_NE(read.DrumEntryByPitch(60, 0), nullptr);
  EXPECT_EQ(read.DrumEntryByPitch(60, 0)->Key, 36);
  EXPECT_FALSE(read.Updating());

  // Without a view 100 and 100 are filed (before the count of empty pages,
  // the word of where the music was read from and the code page).
  Score.DetachWindow(&view);
  const std::vector<uint8_t> noView = SavedScore();
  TMemoryStream tail(std::vector<uint8_t>(noView.end() - 14, noView.end()));
  EXPECT_EQ(tail.ReadI32(), 100);
  EXPECT_EQ(tail.ReadI32(), 100);
}

// Files are written and read whole: a saved file holds exactly what the
// writer puts into a file stream record by record, and a file loaded and
// saved again comes out byte for byte the same.
TEST_F(ScoreFileTest, FilesSavedAndLoadedKeepTheirBytes) {
  TTempFolder folder;
  {
    TFileStream direct(folder.Path + "direct.sfd", FileMode::Create);
    Score.SaveToStream(direct);
  }
  const std::string expected = ReadFileText(folder.Path + "direct.sfd");
  Score.SaveToFile(folder.Path + "saved.sfd");
  EXPECT_EQ(ReadFileText(folder.Path + "saved.sfd"), expected);

  TQSScore read;
  read.LoadFromFile(folder.Path + "saved.sfd");
  EXPECT_EQ(read.PieceCount(), 2);
  read.SaveToFile(folder.Path + "again.sfd");
  EXPECT_EQ(ReadFileText(folder.Path + "again.sfd"), expected);
}

// A native file read into a score that holds tables already (the same file
// read before, another score's) gives the file's tables and no more: read
// again and again, from a stream or a file, it saves as it was. An
// imported file holds no tables: the drum map the score was given for the
// import is the one it reads through, and stays.
TEST_F(ScoreFileTest, ReadingAFileAgainReplacesTheTablesItHolds) {
  TTempFolder folder;
  const std::vector<uint8_t> bytes = SavedScore();
  Score.SaveToFile(folder.Path + "rich.sfd");
  TQSScore other;
  other.AddDrumInstrument("Other", 1, 2, 3, 4, "Font", 100, 0);
  other.SetDrumMapEntry(40, "Other", 0, 70, 1);
  other.AddUserSymbol("other");
  const struct {
    const char* How;
    std::function<void(TQSScore&)> Read;
  } kReadings[] = {
      {"stream", [&](TQSScore& s) {
         TMemoryStream in(bytes);
         s.LoadFromStream(in);
       }},
      {"file", [&](TQSScore& s) { s.LoadFromFile(folder.Path + "rich.sfd"); }},
  };
  for (const auto& r : kReadings) {
    SCOPED_TRACE(r.How);
    TQSScore read;
    for (int i = 0; i < 3; ++i) r.Read(read);
    EXPECT_EQ(read.DrumInstrumentCount(), 2);
    EXPECT_EQ(read.DrumMap.size(), 3u);
    EXPECT_EQ(read.UserSymbolCount(), 2);
    EXPECT_EQ(SavedScoreOf(read), bytes);
    TMemoryStream in(SavedScoreOf(other));
    read.LoadFromStream(in);
    EXPECT_EQ(SavedScoreOf(read), SavedScoreOf(other));
    ASSERT_NE(read.DrumEntryByKey(40), nullptr);
    EXPECT_EQ(read.DrumEntryByKey(36), nullptr) << "no lookup is left of the tables before";
  }
  std::vector<size_t> seen;
  TImporterGuard midi(true, [&](TQSScore& s, TStream&) { seen.push_back(s.DrumMap.size()); });
  SafeSaveText(folder.Path + "drums.mid", "MThd");
  Score.LoadFromFile(folder.Path + "drums.mid");
  EXPECT_EQ(seen, std::vector<size_t>{3});
  EXPECT_EQ(Score.DrumMap.size(), 3u);
}

// Whether the music was read from another program's file (the layout then
// keeps to what that file set) comes back with the score's own file, in a
// last section an older reader passes over: the file holds every section
// it held before, whole, in front of it. A file without it (as older
// versions wrote) is music of the score's own, whatever the score held
// before.
TEST_F(ScoreFileTest, WhereTheMusicWasReadFromIsKept) {
  for (const bool imported : {false, true}) {
    SCOPED_TRACE(imported);
    Score.MarksClearOfTheMusic = imported;
    const std::vector<uint8_t> bytes = SavedScore();
    TQSScore read;
    read.MarksClearOfTheMusic = !imported;
    TMemoryStream s(bytes);
    read.LoadFromStream(s);
    EXPECT_EQ(read.MarksClearOfTheMusic, imported);

    // Read as a file of the sections before it.
    std::vector<uint8_t> older(bytes.begin(), bytes.end() - 4);
    const size_t count = 1 + 2 + 17 + 2;  // format byte, signature, version
    ASSERT_EQ(older[count] | older[count + 1] << 8, 16);
    older[count] = 14;
    TQSScore old;
    old.MarksClearOfTheMusic = true;
    TMemoryStream o(older);
    old.LoadFromStream(o);
    EXPECT_FALSE(old.MarksClearOfTheMusic);
    EXPECT_EQ(old.PieceCount(), Score.PieceCount());
    EXPECT_EQ(old.EmptyPages, Score.EmptyPages);
  }
}

TEST_F(ScoreFileTest, ShortAndLongSettingsBlocks) {
  // A stored block of 40 bytes leaves the five spacing values and the rest.
  TQSScore source;
  source.Scale = 77;
  source.Align = 33;
  source.Spacing1 = 1;
  const std::vector<uint8_t> block = SettingsBlock(source);
  TQSScore read;
  read.Spacing1 = 99;
  Load(read, Header(1).U16(40).Raw({block.begin(), block.begin() + 40}));
  EXPECT_EQ(read.Scale, 77);
  EXPECT_EQ(read.Align, 33);
  EXPECT_EQ(read.Spacing1, 99);
  EXPECT_EQ(read.Spacing5, 8);

  // A longer one: the surplus is passed over and the page follows.
  TQSScore longer;
  Load(longer, Header(3).U16(60).Raw(block).Fill(8, 0xEE).Raw(PageRecord()).Raw(Pieces(2).Get()));
  EXPECT_EQ(longer.Scale, 77);
  EXPECT_EQ(longer.PieceCount(), 2);
  EXPECT_EQ(longer.GetPiece(1)->Name, "p");
}

TEST_F(ScoreFileTest, ReadsOnlyTheSectionsCounted) {
  // Section count 2: settings and page; pieces and items are gone, texts
  // stay as they were. The tables are the file's, as they are whenever a
  // score is read: none.
  TQSScore read;
  new TQSPiece(&read);
  read.Composer = "kept";
  read.AddUserSymbol("gone");
  Load(read, Header(2).U16(52).Raw(SettingsBlock(Score)).Raw(PageRecord()).Fill(4, 0xFF));
  EXPECT_EQ(read.PieceCount(), 0);
  EXPECT_EQ(read.ItemCount(), 0);
  EXPECT_EQ(read.Composer, "kept");
  EXPECT_EQ(read.UserSymbolCount(), 0);
  EXPECT_EQ(read.Scale, 90);
  EXPECT_EQ(read.Spacing2, 60);
}

// A stored scale is kept within the range the score's settings offer: a
// scale of 1 % or of millions would make the layout fill gigabytes or
// overflow its arithmetic.
TEST_F(ScoreFileTest, ScaleIsKeptInItsRange) {
  const struct {
    int32_t Stored, Read;
  } cases[] = {{1, 50}, {0, 50}, {-100, 50}, {INT32_MIN, 50}, {49, 50}, {50, 50},
               {137, 137}, {200, 200}, {201, 200}, {INT32_MAX, 200}};
  for (const auto& c : cases) {
    TQSScore source;
    source.Scale = c.Stored;
    TQSScore read;
    Load(read, Header(1).U16(52).Raw(SettingsBlock(source)));
    EXPECT_EQ(read.Scale, c.Read) << c.Stored;
  }
}

// A file that fails to read is not laid out while its error passes, from
// a stream or from a file; a whole one is laid out once.
TEST_F(ScoreFileTest, AFileThatFailsToReadIsNotLaidOut) {
  TTempFolder folder;
  const std::vector<uint8_t> whole = File(Pieces(2), TBytes().U16(0)).Get();
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 12);
  for (bool fromFile : {false, true}) {
    for (const std::vector<uint8_t>* bytes : {&cut, &whole}) {
      SCOPED_TRACE(std::string(fromFile ? "file" : "stream") + (bytes == &cut ? ", cut" : ", whole"));
      TQSScore read;
      int passes = 0;
      read.LayoutPass = [&passes](TQSScore& s, int) {
        ++passes;
        s.LaidOutPages = 1;
      };
      read.LaidOutPages = 3;
      bool failed = false;
      try {
        if (fromFile) {
          const std::string name = folder.Path + "score.sfd";
          TMemoryStream(*bytes).SaveToFile(name);
          read.LoadFromFile(name);
        } else {
          TMemoryStream s(*bytes);
          read.LoadFromStream(s);
        }
      } catch (const EReadError&) {
        failed = true;
      }
      EXPECT_EQ(failed, bytes == &cut);
      EXPECT_EQ(passes, failed ? 0 : 1);
      EXPECT_EQ(read.LaidOutPages, failed ? 0 : 1);
      EXPECT_EQ(read.PieceCount(), 2);
      EXPECT_FALSE(read.Updating());
    }
  }
}

// A folder, a pipe or a device given as a score is refused as what it is,
// and a file larger than the memory with a clear message; the score is
// left as it was.
TEST_F(ScoreFileTest, PathsThatHoldNoReadableScoreAreRefused) {
  TTempFolder folder;
  const std::string pipe = folder.Path + "pipe.sfd";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A sparse file: as large as twice the memory, without using the disk.
  const std::string huge = folder.Path + "huge.sfd";
  const long long memory = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  {
    TFileStream f(huge, FileMode::Create);
    f.WriteU8(251);
    f.SetSize(2 * memory);
  }
  const struct {
    std::string Path, Message;
  } cases[] = {
      {folder.Path, "\"" + folder.Path + "\" is a folder, not a score file."},
      {pipe, "\"" + pipe + "\" is a named pipe, not a score file."},
      {"/dev/zero", "\"/dev/zero\" is a device, not a score file."},
      {huge, "There is not enough memory to read the file \"" + huge + "\"."},
  };
  for (const auto& c : cases) {
    TQSScore score;
    score.NewPiece();
    EXPECT_EQ(ErrorOf([&] { score.LoadFromFile(c.Path); }), c.Message);
    EXPECT_EQ(score.PieceCount(), 1) << c.Path;
    EXPECT_FALSE(score.Updating());
  }
}

TEST_F(ScoreFileTest, ZoomIsTakenBelowAThousand) {
  struct {
    int Stored, Zoom;
  } cases[] = {{1000, 120}, {5000, 120}, {999, 999}, {100, 100}, {10, 25}, {-5, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    TQSScore read;
    TLockedView view;
    view.Zoom = 120;
    read.AttachWindow(&view);
    TBytes file = File(Pieces(0), TBytes().U16(0));
    std::vector<uint8_t> bytes = file.Get();
    TMemoryStream zoom;
    zoom.WriteI32(c.Stored);
    std::copy(zoom.Bytes().begin(), zoom.Bytes().end(), bytes.end() - 10);
    Load(read, TBytes().Raw(bytes));
    EXPECT_EQ(view.Zoom, c.Zoom);
    EXPECT_EQ(view.TempoScale, 90);
    EXPECT_EQ(read.EmptyPages, 3);
  }
}

// The pieces and score items a file counts are read as far as it holds
// their records, however many they are (the program writes as many as a
// count can say); a count of more records than the bytes after it can
// hold is damage.
TEST_F(ScoreFileTest, PiecesAndItemsAreReadAsFarAsTheFileHoldsThem) {
  TQSScore read;
  Load(read, File(Pieces(10001), TBytes().U16(0)));
  EXPECT_EQ(read.PieceCount(), 10001);
  TBytes promised;
  promised.U16(0xFFFF).Raw(PieceRecord("p")).Raw(PieceRecord("p"));
  EXPECT_EQ(ErrorOf([&] { Load(read, File(promised, TBytes().U16(0))); }), "Error reading pieces");
  EXPECT_EQ(read.PieceCount(), 0);

  TBytes items;
  items.U16(10001);
  for (int i = 0; i < 10001; ++i) items.Raw(ItemRecord(kind::Line).Get());
  Load(read, File(Pieces(1), items));
  EXPECT_EQ(read.ItemCount(), 10001);
  TBytes fewer;
  fewer.U16(0xFFFF).Raw(ItemRecord(kind::Line).Get());
  EXPECT_EQ(ErrorOf([&] { Load(read, File(Pieces(1), fewer)); }), "Error reading score items");
  EXPECT_EQ(read.PieceCount(), 1);  // what was read before the failure
  EXPECT_FALSE(read.Updating());
}

TEST_F(ScoreFileTest, LyricsAndUnknownKindsAtScoreLevelAreDropped) {
  TBytes items;
  items.U16(4);
  items.Raw(ItemRecord(kind::Lyric, [](TQSItem* i) { static_cast<TQSLyric*>(i)->Lines = {"la"}; }).Get());
  items.U8(99).Record(TBytes().U16(1).U16(3).Fill(3, 0x77));  // a kind nobody makes
  items.Raw(ItemRecord(kind::Text, [](TQSItem* i) { static_cast<TQSText*>(i)->Lines = {"after"}; }).Get());
  items.Raw(ItemRecord(kind::PageMark).Get());
  TQSScore read;
  Load(read, File(Pieces(1), items));
  ASSERT_EQ(read.ItemCount(), 2);
  EXPECT_EQ(static_cast<TQSText*>(read.GetItem(0))->Lines, std::vector<std::string>{"after"});
  EXPECT_EQ(read.GetItem(1)->ItemType, kind::PageMark);
  EXPECT_EQ(read.Composer, "C");
  EXPECT_EQ(read.EmptyPages, 3);
}

TEST_F(ScoreFileTest, FilesThatAreNotOursOrTooNew) {
  struct {
    const char* Name;
    TBytes File;
    std::string Error;
  } cases[] = {
      {"byte 0", TBytes().U8(0).Str("Quavero data file"), kNotOurFile},
      {"byte 252", Header(14, 1025, 252), kNotOurFile},
      {"byte 244", Header(14, 1025, 244), kNotOurFile},
      {"signature case", TBytes().U8(251).Str("Quavero Data file").U16(1025).U16(0), kNotOurFile},
      {"signature short", TBytes().U8(251).Str("Quavero"), kNotOurFile},
      {"newer", Header(0, 1026), "Version of file is more then $0401. Please download update from our site."},
      {"empty", TBytes(), "Stream read error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQSScore read;
    new TQSPiece(&read);
    CreateItemByKind(kind::Text, &read);
    EXPECT_EQ(ErrorOf([&] { Load(read, c.File); }), c.Error);
    EXPECT_EQ(read.PieceCount(), 0);
    EXPECT_EQ(read.ItemCount(), 0);
    EXPECT_FALSE(read.Updating());
  }
  // A file of version 1024 is read and says so.
  TQSScore old;
  Load(old, Header(0, 1024));
  EXPECT_EQ(old.FileVersion, 1024);
}

TEST_F(ScoreFileTest, AnOverlongDescriptionKeepsTheSectionsAfterIt) {
  TBytes description;
  description.U16(10001);
  for (int i = 0; i < 10001; ++i) description.Str("x");
  TQSScore read;
  TLockedView view;
  read.AttachWindow(&view);
  read.Description.Add("old");
  Load(read, File(Pieces(1), TBytes().U16(0), description));
  EXPECT_TRUE(read.Description.Empty());
  EXPECT_EQ(view.Zoom, 150);
  EXPECT_EQ(view.TempoScale, 90);
  EXPECT_EQ(read.EmptyPages, 3);
}

// Every list a score file counts, at the most entries its count holds
// (the lines of a text: the most a text keeps; the parts of a piece, the
// staves of a part and the voices of a staff: the most a file holds of
// them), is saved and read back whole. One more is refused before
// anything is written, with the message the user reads (the old file
// stays as it was, and no stray file is left).
TEST_F(ScoreFileTest, EveryListIsReadBackWholeUpToTheMostItsCountHolds) {
  TTempFolder folder;
  const std::string name = folder.Path + "big.sfd";
  struct TScene {
    TQSScore Score;
    TQSPiece* Piece = Score.NewPiece();
    TQSPart* Part = Piece->AddPart();
    TQSStaff* Staff = Part->NewStaff();
    TQSMeasure* Measure = Part->NewMeasure();
    TQSColumn* Column = Piece->AddColumn();
    TQSText* Text = static_cast<TQSText*>(CreateItemByKind(kind::Text, &Score));
  };
  // The first piece, part, staff and measure of a score read back.
  auto piece = [](const TQSScore& s) { return s.PieceCount() ? s.GetPiece(0) : nullptr; };
  auto part = [&](const TQSScore& s) { return piece(s) && piece(s)->PartCount() ? piece(s)->GetPart(0) : nullptr; };
  auto staff = [&](const TQSScore& s) { return part(s) && part(s)->StaffCount() ? part(s)->GetStaff(0) : nullptr; };
  auto measure = [&](const TQSScore& s) { return part(s) ? part(s)->GetMeasure(0) : nullptr; };
  auto text = [](const TQSScore& s) {
    for (int i = 0; i < s.ItemCount(); ++i)
      if (auto* t = dynamic_cast<const TQSText*>(s.GetItem(i))) return t;
    return static_cast<const TQSText*>(nullptr);
  };
  struct {
    const char* Name;
    int Most;
    std::function<void(TScene&)> Add;  // one entry more
    std::function<int(const TQSScore&)> Count;
    TFileMessage Refused;
  } cases[] = {
      {"items of a measure", kMaxListCount, [](TScene& s) { CreateItemByKind(kind::Note, s.Measure); },
       [&](const TQSScore& s) { return measure(s) ? measure(s)->ItemCount() : -1; }, TFileMessage::ListTooLong},
      {"items of a column", kMaxListCount, [](TScene& s) { CreateItemByKind(kind::Segno, s.Column); },
       [&](const TQSScore& s) { return piece(s) && piece(s)->ColumnCount() ? piece(s)->GetColumn(0)->ItemCount() : -1; },
       TFileMessage::ListTooLong},
      {"items of a part", kMaxListCount, [](TScene& s) { CreateItemByKind(kind::Line, s.Part); },
       [&](const TQSScore& s) { return part(s) ? part(s)->ItemCount() : -1; }, TFileMessage::ListTooLong},
      {"measures of a part", kMaxListCount, [](TScene& s) { s.Part->NewMeasure(); },
       [&](const TQSScore& s) { return part(s) ? part(s)->MeasureCount() : -1; }, TFileMessage::ListTooLong},
      {"columns of a piece", kMaxListCount, [](TScene& s) { s.Piece->AddColumn(); },
       [&](const TQSScore& s) { return piece(s) ? piece(s)->ColumnCount() : -1; }, TFileMessage::ListTooLong},
      {"parts of a piece", kMaxChildCount, [](TScene& s) { s.Piece->AddPart(); },
       [&](const TQSScore& s) { return piece(s) ? piece(s)->PartCount() : -1; }, TFileMessage::ListTooLong},
      {"staves of a part", kMaxChildCount, [](TScene& s) { s.Part->NewStaff(); },
       [&](const TQSScore& s) { return part(s) ? part(s)->StaffCount() : -1; }, TFileMessage::ListTooLong},
      {"voices of a staff", kMaxChildCount, [](TScene& s) { s.Staff->NewVoice(); },
       [&](const TQSScore& s) { return staff(s) ? staff(s)->VoiceCount() : -1; }, TFileMessage::ListTooLong},
      {"pieces", kMaxListCount, [](TScene& s) { s.Score.NewPiece(); },
       [](const TQSScore& s) { return s.PieceCount(); }, TFileMessage::ListTooLong},
      {"score items", kMaxListCount, [](TScene& s) { CreateItemByKind(kind::Line, &s.Score); },
       [](const TQSScore& s) { return s.ItemCount(); }, TFileMessage::ListTooLong},
      {"user symbols", kMaxListCount, [](TScene& s) { s.Score.AddUserSymbol("u"); },
       [](const TQSScore& s) { return s.UserSymbolCount(); }, TFileMessage::ListTooLong},
      {"drum instruments", kMaxListCount, [](TScene& s) { s.Score.DrumInstruments.emplace_back(); },
       [](const TQSScore& s) { return s.DrumInstrumentCount(); }, TFileMessage::ListTooLong},
      {"the drum map", kMaxListCount, [](TScene& s) { s.Score.DrumMap.emplace_back(); },
       [](const TQSScore& s) { return static_cast<int>(s.DrumMap.size()); }, TFileMessage::ListTooLong},
      {"lines of the description", kMaxStreamListCount, [](TScene& s) { s.Score.Description.Add("d"); },
       [](const TQSScore& s) { return s.Description.Count(); }, TFileMessage::TextTooManyLines},
      {"lines of a text", kMaxStreamListCount, [](TScene& s) { s.Text->Lines.push_back("t"); },
       [&](const TQSScore& s) { return text(s) ? static_cast<int>(text(s)->Lines.size()) : -1; },
       TFileMessage::TextTooManyLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScene scene;
    while (c.Count(scene.Score) < c.Most) c.Add(scene);
    scene.Score.SaveToFile(name);
    const std::string saved = ReadFileText(name);
    {
      TQSScore read;
      read.LoadFromFile(name);
      EXPECT_EQ(c.Count(read), c.Most);
    }
    c.Add(scene);
    try {
      scene.Score.SaveToFile(name);
      ADD_FAILURE() << "saved";
    } catch (const EWriteError& e) {
      const auto* info = dynamic_cast<const TFileMessageInfo*>(&e);
      ASSERT_NE(info, nullptr) << e.what();
      EXPECT_EQ(info->Message, c.Refused);
      ASSERT_GE(info->Args.size(), 2u);
      EXPECT_EQ(info->Args[info->Args.size() - 2], std::to_string(c.Most + 1));
      EXPECT_EQ(info->Args.back(), std::to_string(c.Most));
    }
    EXPECT_EQ(ReadFileText(name), saved);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"big.sfd"});
  }
  // A line longer than a file keeps is refused likewise, naming its text.
  TQSScore score;
  score.Rights = "(c) " + std::string(70000, 'x');
  try {
    score.SaveToFile(name);
    ADD_FAILURE() << "saved";
  } catch (const EWriteError& e) {
    const auto* info = dynamic_cast<const TFileMessageInfo*>(&e);
    ASSERT_NE(info, nullptr) << e.what();
    EXPECT_EQ(info->Message, TFileMessage::TextLineTooLong);
    EXPECT_EQ(info->Args, (std::vector<std::string>{"(c) " + std::string(36, 'x') + "...", "70004", "65535"}));
  }
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"big.sfd"});
}

TEST_F(ScoreFileTest, LoadFromFileDispatchesByExtension) {
  TTempFolder folder;
  std::vector<std::string> seen;
  TImporterGuard midi(true, [&](TQSScore& s, TStream& in) {
    EXPECT_TRUE(s.Updating());
    EXPECT_EQ(s.PieceCount(), 0);  // emptied first
    seen.push_back("midi " + std::to_string(in.Size()));
  });
  TImporterGuard xml(false, [&](TQSScore&, TStream&) { seen.push_back("xml"); });
  for (const char* name : {"a.MID", "b.midi", "c.Rmi", "d.kar", "e.XML", "f.musicxml", "g.MusicXML", "h.MXL"}) {
    SafeSaveText(folder.Path + name, "MThd");
    Score.LoadFromFile(folder.Path + name);
    EXPECT_FALSE(Score.Updating());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"midi 4", "midi 4", "midi 4", "midi 4", "xml", "xml", "xml", "xml"}));

  // Native files of any other extension; a missing file changes nothing.
  const std::string native = folder.Path + "score.SFD";
  TRichScoreFixture other;
  other.Score.SaveToFile(native);
  TQSScore read;
  read.LoadFromFile(native);
  EXPECT_EQ(read.PieceCount(), 2);
  read.LoadFromFile(folder.Path + "missing.sfd");
  EXPECT_EQ(read.PieceCount(), 2);
}

TEST_F(ScoreFileTest, FileTypesWithoutAnImporterAreRefusedUntouched) {
  TTempFolder folder;
  struct {
    const char* Name;
    const char* Error;
  } cases[] = {{"song.mid", "MIDI files cannot be read yet"}, {"song.xml", "MusicXML files cannot be read yet"}};
  for (const auto& c : cases) {
    SafeSaveText(folder.Path + c.Name, "data");
    EXPECT_EQ(ErrorOf([&] { Score.LoadFromFile(folder.Path + c.Name); }), c.Error);
    EXPECT_EQ(Score.PieceCount(), 2);
    EXPECT_FALSE(Score.Updating());
  }
}

// A file of another extension that is no native file either (a
// system-exclusive dump) is of an unknown format, and the score keeps what
// it had; a native file under any extension still reads.
TEST_F(ScoreFileTest, FilesOfNoKnownFormat) {
  TTempFolder folder;
  const std::string sysex("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9);
  const struct {
    const char* Name;
    std::string Error;
    int Pieces;
  } cases[] = {
      {"patch.syx", "The format of this file is unknown", 2},
      {"patch", "The format of this file is unknown", 2},
      {"patch.SFD", kNotOurFile, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SafeSaveText(folder.Path + c.Name, sysex);
    TRichScoreFixture f;
    EXPECT_EQ(ErrorOf([&] { f.Score.LoadFromFile(folder.Path + c.Name); }), c.Error);
    EXPECT_EQ(f.Score.PieceCount(), c.Pieces);
    EXPECT_FALSE(f.Score.Updating());
  }
  TRichScoreFixture other;
  other.Score.SaveToFile(folder.Path + "score.bak");
  TQSScore read;
  read.LoadFromFile(folder.Path + "score.bak");
  EXPECT_EQ(read.PieceCount(), 2);
}

// A file whose measure holds a row of notes each promising 65,535 items
// it does not hold (as a crafted file does): each note is read once, as
// the measure's, holding nothing, and the file's bytes are read once. Were
// a note's items read on past its end, each note would read every later
// one again, the work doubling with each note.
TEST_F(ScoreFileTest, ANotesItemsAreReadInsideItsRecordAndOnce) {
  const TTempFolder folder("qs_hollow_");
  const std::string file = folder.File("hollow.sfd");
  SaveHollowNotesScore(file, 12);
  TMemoryStream saved;
  saved.LoadFromFile(file);
  TCountingStream s(saved.Bytes());
  TQSScore read;
  read.LoadFromStream(s);
  EXPECT_EQ(s.BytesRead, s.Size());
  TQSScore opened;
  opened.LoadFromFile(file);
  for (const TQSScore* score : {&read, &opened}) {
    ASSERT_EQ(score->PieceCount(), 1);
    const TQSMeasure* measure = score->GetPiece(0)->GetPart(0)->GetMeasure(0);
    ASSERT_EQ(measure->ItemCount(), 12);
    for (const TQSItem* item : measure->Items) {
      ASSERT_EQ(item->ItemType, kind::Note);
      EXPECT_EQ(static_cast<const TQSNote*>(item)->ItemCount(), 0);
    }
  }
}

// Damaged files end in a clear error or a partial score: never a crash, a
// hang or a read outside the data (run it in the sanitizer build).
TEST_F(ScoreFileTest, DamagedFilesFailCleanly) {
  EXPECT_GT(LoadDamagedCopies(SavedScore(), 3000, 20260611), 0);
}

namespace {

// The interface language's code page, as the language engine sets it, for
// the test's duration.
class TInterfaceCodePage {
 public:
  explicit TInterfaceCodePage(CodePage cp) { SetDefaultCodePage(cp); }
  ~TInterfaceCodePage() { SetDefaultCodePage(saved_); }

 private:
  CodePage saved_ = InterfaceCodePage();
};

std::vector<std::string> PartNames(const TQSScore& score) {
  std::vector<std::string> names;
  for (int i = 0; i < score.GetPiece(0)->PartCount(); ++i) names.push_back(score.GetPiece(0)->GetPart(i)->Name);
  return names;
}

void SetFileSections(std::string& bytes, int count) {
  const size_t at = 1 + 2 + 17 + 2;  // format byte, signature, version
  bytes[at] = static_cast<char>(count);
  bytes[at + 1] = 0;
}

}  // namespace

// A band named in the Russian interface, saved after a switch to German:
// the file keeps the names in the code page the score was made in and says
// which, so that it reads back whole in any interface language; an older
// copy of the program, which knows fewer sections, reads it as it reads any
// file, in its interface language's code page.
TEST_F(ScoreFileTest, AScoreIsSavedInTheCodePageOfItsOwnFileWhateverTheInterfaceShows) {
  const std::vector<std::string> names = {"Вокал", "Электрогитара", "Бас-гитара"};
  TInterfaceCodePage interface(CodePage::Windows1251);
  TQSScore band;
  TQSPiece* piece = band.NewPiece();
  for (const std::string& name : names) piece->AddPart()->Name = name;
  band.Composer = "Пётр Ильич";
  ASSERT_EQ(band.FileCodePage, CodePage::Windows1251);

  SetDefaultCodePage(CodePage::Windows1252);  // Service > German
  const TQSFileImage image = band.FileImage();
  EXPECT_EQ(image.In, CodePage::Windows1251);
  EXPECT_TRUE(image.Lost.empty());
  EXPECT_NE(image.Bytes.find("\xC2\xEE\xEA\xE0\xEB"), std::string::npos) << "Вокал in Windows-1251";
  EXPECT_EQ(image.Bytes.substr(image.Bytes.size() - 2), "\xE3\x04") << "the code page named: 1251";

  TQSScore german;
  TMemoryStream in(std::vector<uint8_t>(image.Bytes.begin(), image.Bytes.end()));
  german.LoadFromStream(in);
  EXPECT_EQ(PartNames(german), names);
  EXPECT_EQ(german.Composer, "Пётр Ильич");
  EXPECT_EQ(german.FileCodePage, CodePage::Windows1251);

  // Without the last section, or with a number that names no code page the
  // program knows, the texts are read in the interface language's.
  std::string older = image.Bytes.substr(0, image.Bytes.size() - 2), unknown = image.Bytes;
  SetFileSections(older, 15);
  unknown[unknown.size() - 2] = static_cast<char>(0xB5);  // 437
  unknown[unknown.size() - 1] = 0x01;
  for (const std::string& file : {older, unknown}) {
    for (CodePage cp : {CodePage::Windows1252, CodePage::Windows1251}) {
      SetDefaultCodePage(cp);
      TQSScore read;
      TMemoryStream s(std::vector<uint8_t>(file.begin(), file.end()));
      read.LoadFromStream(s);
      EXPECT_EQ(read.FileCodePage, cp);
      EXPECT_EQ(read.GetPiece(0)->GetPart(0)->Name, cp == CodePage::Windows1251 ? "Вокал" : "Âîêàë");
    }
  }
}

// A save writes in the score's own code page while it holds every text,
// else in one that does; where none does, in the one that keeps the most
// texts whole, naming those it cannot. Characters no text holds (a
// zero-width space, a control) are written without a word: they are not
// the score's to keep. Nothing of the score changes before it is saved.
TEST_F(ScoreFileTest, ASaveTakesTheCodePageThatHoldsTheTextsOrNamesThoseItCannotHold) {
  const struct {
    CodePage Own;
    std::vector<std::string> Names;
    std::string Composer;
    CodePage In;
    std::vector<TChangedText> Lost;
    std::vector<std::string> Read;
  } cases[] = {
      {CodePage::Windows1252, {"Вокал", "Viola"}, "", CodePage::Windows1251, {}, {"Вокал", "Viola"}},
      {CodePage::Windows1251, {"Café"}, "", CodePage::Windows1252, {}, {"Café"}},
      {CodePage::Windows1252, {"Café", "Вокал"}, "", CodePage::Windows1252,
       {{"Вокал", "?????", CodePage::Windows1252, false}}, {"Café", "?????"}},
      {CodePage::Windows1251, {"Café", "Вокал"}, "", CodePage::Windows1251,
       {{"Café", "Caf?", CodePage::Windows1251, false}}, {"Caf?", "Вокал"}},
      {CodePage::Windows1252, {"Violin\u200B", "Cello\x07"}, "Clara Weber\u200B", CodePage::Windows1252, {},
       {"Violin", "Cello"}},
  };
  test::TTempFolder folder("qs_codepage_");
  std::vector<std::vector<TChangedText>> told;
  ChangedTextsHandler = [&](const std::string&, const std::vector<TChangedText>& texts) { told.push_back(texts); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Names.back());
    TInterfaceCodePage interface(CodePage::Windows1252);
    TQSScore score;
    score.FileCodePage = c.Own;
    score.FileVersion = 768;
    TQSPiece* piece = score.NewPiece();
    for (const std::string& name : c.Names) piece->AddPart()->Name = name;
    score.Composer = c.Composer;
    const TQSFileImage image = score.FileImage();
    EXPECT_EQ(image.In, c.In);
    EXPECT_EQ(image.Lost, c.Lost);
    EXPECT_EQ(score.FileVersion, 768);
    EXPECT_EQ(score.FileCodePage, c.Own);

    // Saved as it was made (the lost texts told before) or by itself (told
    // after the save).
    const std::string file = folder.File("band.sfd");
    told.clear();
    score.SaveToFile(file, image);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(score.FileCodePage, c.In);
    EXPECT_EQ(score.FileVersion, 1025);
    score.FileCodePage = c.Own;
    score.SaveToFile(file);
    EXPECT_EQ(told, c.Lost.empty() ? std::vector<std::vector<TChangedText>>{}
                                   : std::vector<std::vector<TChangedText>>{c.Lost});
    TQSScore read;
    read.LoadFromFile(file);
    EXPECT_EQ(PartNames(read), c.Read);
    EXPECT_EQ(read.Composer, c.Composer.empty() ? "" : "Clara Weber");
  }
  ChangedTextsHandler = nullptr;
}


// A file written by another program, or damaged, may hold in any of its
// texts characters that no text keeps: controls (NUL, BEL, ESC, DEL and the
// C1 ones the code page leaves undefined), invisible formatting and
// noncharacters. They are left out as the file is read, so that the score
// shows no box for them and what it holds is what a save writes.
TEST_F(ScoreFileTest, TextsReadFromAFileKeepOnlyTheCharactersATextKeeps) {
  TInterfaceCodePage interface(CodePage::Windows1252);
  TQSScore score;
  TQSPiece* piece = score.NewPiece();
  piece->SetName("Alle[1gro");
  TQSPart* part = piece->AddPart();
  part->Name = "Vio[2lin";
  TQSMeasure* measure = part->NewMeasure();
  auto* lyric = static_cast<TQSLyric*>(CreateItemByKind(kind::Lyric, measure));
  lyric->Lines = {"C[3oo"};
  auto* text = static_cast<TQSText*>(CreateItemByKind(kind::Text, &score));
  text->Lines = {"Abend[4lied", "op.[5 7"};
  score.Composer = "Clara[6 Weber";
  score.Poet = "Heine[7";
  score.Rights = "(c)[8";
  score.Description.Add("first[9 line");
  std::vector<uint8_t> bytes;
  {
    TMemoryStream s;
    score.SaveToStream(s);
    bytes = s.Bytes();
  }
  const auto wide = [](const char* from) { return Utf16Bytes(std::u16string(from, from + 2)); };
  const struct {
    std::string From, To;
  } changes[] = {
      {"[1", "\x07\x1B"},                         // BEL, ESC
      {"[2", std::string("\0\x7F", 2)},           // NUL, DEL
      {wide("[3"), Utf16Bytes(u"\x07\u200B")},    // BEL, zero-width space
      {wide("[4"), Utf16Bytes(u"\u202E\uFEFF")},  // right-to-left override, byte order mark
      {wide("[5"), Utf16Bytes(u"\U0010FFFF")},    // a noncharacter
      {"[6", "\x81\x9D"},                         // C1 controls in Windows-1252
      {"[7", "\xAD\x90"},                         // soft hyphen (kept), C1 control
      {"[8", "\x1F\x8F"},
      {"[9", "\x0B\x8D"},
  };
  for (const auto& c : changes) bytes = ReplacedStandIn(bytes, c.From, c.To);

  TQSScore read;
  TMemoryStream in(bytes);
  read.LoadFromStream(in);
  const TQSPart* readPart = read.GetPiece(0)->GetPart(0);
  EXPECT_EQ(read.GetPiece(0)->Name, "Allegro");
  EXPECT_EQ(readPart->Name, "Violin");
  const auto* readLyric = dynamic_cast<const TQSLyric*>(readPart->GetMeasure(0)->GetItem(0));
  ASSERT_NE(readLyric, nullptr);
  EXPECT_EQ(readLyric->Lines, std::vector<std::string>{"Coo"});
  ASSERT_EQ(read.Items.Count(), 1);
  EXPECT_EQ(static_cast<const TQSText*>(read.Items.Get(0))->Lines, (std::vector<std::string>{"Abendlied", "op. 7"}));
  EXPECT_EQ(read.Composer, "Clara Weber");
  EXPECT_EQ(read.Poet, "Heine\u00AD");
  EXPECT_EQ(read.Rights, "(c)");
  EXPECT_EQ(read.Description.Items(), std::vector<std::string>{"first line"});
}

// A tab keeps two words apart and a soft hyphen marks where a word may
// break: a file's texts keep both, in its single-byte strings and in its
// wide ones, and a save writes the bytes that were read.
TEST_F(ScoreFileTest, TextsReadFromAFileKeepTabsAndSoftHyphens) {
  TInterfaceCodePage interface(CodePage::Windows1252);
  TQSScore score;
  TQSPart* part = score.NewPiece()->AddPart();
  part->Name = "Violin{I";
  TQSMeasure* measure = part->NewMeasure();
  auto* lyric = static_cast<TQSLyric*>(CreateItemByKind(kind::Lyric, measure));
  lyric->Lines = {"Fahr{rad"};
  auto* text = static_cast<TQSText*>(CreateItemByKind(kind::Text, &score));
  text->Lines = {"Adagio{molto", "op.}7"};
  score.Composer = "Anna{Berg";
  score.Poet = "Hei{ne";
  score.Description.Add("Satz{1");
  std::vector<uint8_t> bytes;
  {
    TMemoryStream s;
    score.SaveToStream(s);
    bytes = s.Bytes();
  }
  const auto wide = [](const std::u16string& units) { return Utf16Bytes(units); };
  const struct {
    std::string From, To;
  } changes[] = {
      {"Violin{I", "Violin\tI"},
      {"Anna{Berg", "Anna\tBerg"},
      {"Hei{ne", "Hei\xADne"},  // a soft hyphen in Windows-1252
      {"Satz{1", "Satz\t1"},
      {wide(u"Fahr{rad"), wide(u"Fahr\u00ADrad")},
      {wide(u"Adagio{molto"), wide(u"Adagio\tmolto")},
      {wide(u"op.}7"), wide(u"op.\t7")},
  };
  for (const auto& c : changes) bytes = ReplacedStandIn(bytes, c.From, c.To);

  TQSScore read;
  TMemoryStream in(bytes);
  read.LoadFromStream(in);
  EXPECT_EQ(PartNames(read), std::vector<std::string>{"Violin\tI"});
  EXPECT_EQ(read.Composer, "Anna\tBerg");
  EXPECT_EQ(read.Poet, "Hei\u00ADne");
  EXPECT_EQ(read.Description.Items(), std::vector<std::string>{"Satz\t1"});
  const auto* readLyric = dynamic_cast<const TQSLyric*>(read.GetPiece(0)->GetPart(0)->GetMeasure(0)->GetItem(0));
  ASSERT_NE(readLyric, nullptr);
  EXPECT_EQ(readLyric->Lines, std::vector<std::string>{"Fahr\u00ADrad"});
  ASSERT_EQ(read.Items.Count(), 1);
  EXPECT_EQ(static_cast<const TQSText*>(read.Items.Get(0))->Lines,
            (std::vector<std::string>{"Adagio\tmolto", "op.\t7"}));
  TMemoryStream again;
  read.SaveToStream(again);
  EXPECT_TRUE(again.Bytes() == bytes) << "a save writes other bytes than were read";
}

// A noncharacter is no letter of any code page and no text keeps it: a
// save leaves it out, rather than writing a "?" and asking whether to.
TEST_F(ScoreFileTest, ASaveWritesNoQuestionMarkForANoncharacter) {
  TInterfaceCodePage interface(CodePage::Windows1252);
  TQSScore score;
  score.NewPiece()->AddPart()->Name = "Viola\xEF\xB7\x90";  // U+FDD0
  score.Composer = "Clara\xEF\xBF\xBE Weber";               // U+FFFE
  score.Poet = "Heine\xEF\xBF\xBF";                         // U+FFFF
  score.Rights = "(c) 2026\xF4\x8F\xBF\xBF";                // U+10FFFF
  const TQSFileImage image = score.FileImage();
  EXPECT_EQ(image.In, CodePage::Windows1252);
  EXPECT_TRUE(image.Lost.empty());
  TQSScore read;
  TMemoryStream in(std::vector<uint8_t>(image.Bytes.begin(), image.Bytes.end()));
  read.LoadFromStream(in);
  EXPECT_EQ(PartNames(read), std::vector<std::string>{"Viola"});
  EXPECT_EQ(read.Composer, "Clara Weber");
  EXPECT_EQ(read.Poet, "Heine");
  EXPECT_EQ(read.Rights, "(c) 2026");
}
