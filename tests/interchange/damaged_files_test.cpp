// Damaged files of every kind a user opens (native scores, MIDI files,
// MusicXML): each is refused with its reader's message, or reads with its
// values brought within what the program can hold and is laid out. None
// may crash, hang or take all memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "interchange/midi_import.h"
#include "interchange/musicxml.h"
#include "layout/layout.h"
#include "platform/fonts.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/page.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs::test {
namespace {

struct TDamagedFile {
  const char* Name;   // under tests/data/damaged
  const char* Error;  // the message; nullptr when the file reads
  std::function<void(const TQSScore&)> Check = nullptr;
};

TEST(DamagedFiles, AreRefusedWithTheirMessageOrReadWithinBounds) {
  InstallLayout();
  LoadMusicFont();
  InstallMidiImporter();
  InstallMusicXmlImporter();
  const TDamagedFile files[] = {
      // A stem length no note can hold and a negative space between
      // notes, which the layout multiplied; and a page ten metres square
      // that was filled with empty measures after the music, nearly a
      // million of them.
      {"stemlength.sfd", nullptr,
       [](const TQSScore& s) {
         EXPECT_GE(s.StemLength, 0);
         EXPECT_LE(s.StemLength, 255);
         EXPECT_GE(s.NoteInterval, 0);
         EXPECT_LE(s.NoteInterval, 0xFFFF);
         ASSERT_EQ(s.PieceCount(), 1);
         EXPECT_LT(s.GetPiece(0)->Slots.size(), 20000u);
       }},
      // An old score with a page ten metres wide and measures of a long
      // metre: the empty measures after the music took half a gigabyte.
      {"widepage.sfd", nullptr,
       [](const TQSScore& s) {
         ASSERT_EQ(s.PieceCount(), 1);
         EXPECT_LT(s.GetPiece(0)->Slots.size(), 1000u);
       }},
      // A part element inside a note, which ended the part its note's
      // staff was then looked for in.
      {"partinnote.xml", nullptr,
       [](const TQSScore& s) {
         ASSERT_EQ(s.PieceCount(), 1);
         EXPECT_EQ(s.GetPiece(0)->PartCount(), 1);
       }},
      // A slur that ends at a note without a value, which is dropped: the
      // slur ends nowhere instead of at the freed note.
      {"slurend.xml", nullptr,
       [](const TQSScore& s) {
         ASSERT_EQ(s.PieceCount(), 1);
         const TQSMeasure* m = s.GetPiece(0)->GetPart(0)->GetMeasure(0);
         ASSERT_NE(m, nullptr);
         const TQSNote* note = nullptr;
         for (int i = 0; i < m->ItemCount() && !note; ++i) note = dynamic_cast<const TQSNote*>(m->GetItem(i));
         ASSERT_NE(note, nullptr);
         ASSERT_EQ(note->ItemCount(), 1);
         const auto* slur = dynamic_cast<const TQSLiga*>(note->GetItem(0));
         ASSERT_NE(slur, nullptr);
         // No span and no end height were worked out from the freed note.
         EXPECT_EQ(slur->Fields.Span, 0);
         EXPECT_EQ(slur->Fields.EndY, 0);
       }},
      // A page line spacing that is no number (a copy of the nocturne with
      // NaN there): every staff was painted as one line. The spacing reads
      // as a new page's; the page's other lengths are the file's.
      {"linespace.sfd", nullptr,
       [](const TQSScore& s) {
         TQSScore original;
         original.LoadFromFile(std::string(QS_TEST_DATA_DIR) + "/app/nocturne.sfd");
         EXPECT_EQ(s.Page.Tenths(TQSPage::dLineSpace).Value(), TQSPage().Tenths(TQSPage::dLineSpace).Value());
         for (int d = TQSPage::dWidth; d < TQSPage::dLineSpace; ++d)
           EXPECT_EQ(s.Page.Tenths(d).Value(), original.Page.Tenths(d).Value()) << d;
         EXPECT_GT(s.HalfSpacePixels(), 0);
         EXPECT_FALSE(s.PageSizeDamaged) << "the page's size is whole";
       }},
      // A page height of nothing (a copy of the nocturne with 0 there),
      // which left no page to show, print or export: the page is the A4
      // sheet the file names, and the score says its size was damaged.
      {"pageheight.sfd", nullptr,
       [](const TQSScore& s) {
         EXPECT_TRUE(s.PageSizeDamaged);
         EXPECT_EQ(s.Page.Tenths(TQSPage::dWidth).Value(), 2100);
         EXPECT_EQ(s.Page.Tenths(TQSPage::dHeight).Value(), 2970);
         EXPECT_EQ(s.Page.PaperSize(), TQSPaperSize::A4);
         EXPECT_GT(s.Page.PixelHeight(), 0);
         EXPECT_GT(s.LaidOutPages, 0);
       }},
      // Time modifications with a million normal notes (on a breve, and on
      // nested tuplets): beyond any tuplet, so the notes keep the file's
      // durations, and the reader's arithmetic stays within int.
      {"tupletratio.xml", nullptr,
       [](const TQSScore& s) {
         ASSERT_EQ(s.PieceCount(), 1);
         std::vector<int> lengths;
         for (int measure : {0, 1}) {
           const TQSMeasure* m = s.GetPiece(0)->GetPart(0)->GetMeasure(measure);
           ASSERT_NE(m, nullptr);
           for (int i = 0; i < m->ItemCount(); ++i)
             if (const auto* note = dynamic_cast<const TQSNote*>(m->GetItem(i))) lengths.push_back(note->Fields.RealLength);
         }
         EXPECT_EQ(lengths, (std::vector<int>{1024, 128, 128}));
       }},
  };
  for (const TDamagedFile& f : files) {
    SCOPED_TRACE(f.Name);
    TQSScore score;
    try {
      // As a document opens it: read, then laid out.
      score.LoadFromFile(std::string(QS_TEST_DATA_DIR) + "/damaged/" + f.Name);
      if (score.LaidOutPages == 0) score.Recalculate(0);
      EXPECT_EQ(f.Error, nullptr) << "the file was read";
      if (f.Check) f.Check(score);
    } catch (const Exception& e) {
      ASSERT_NE(f.Error, nullptr) << e.Message();
      EXPECT_EQ(e.Message(), f.Error);
    }
  }
}

}  // namespace
}  // namespace qs::test
