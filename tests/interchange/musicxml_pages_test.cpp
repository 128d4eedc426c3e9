// Files shaped like those other notation programs write, read and laid
// out: probes on the pages say where each thing landed (the page and
// system of a measure, the staff a mark stands on, boxes that must not
// touch).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../common/crowded_music.h"
#include "../common/layout_boxes.h"
#include "../common/painted_ink.h"
#include "../common/painted_page.h"
#include "base/mathutil.h"
#include "base/text.h"
#include "interchange/midi_import.h"
#include "interchange/musicxml.h"
#include "interchange/musicxml_reader.h"
#include "layout/layout.h"
#include "layout/steps.h"
#include "musicxml_support.h"
#include "score_notes.h"
#include "platform/drawdevice.h"
#include "platform/fonts.h"
#include "platform/glyphink.h"
#include "platform/gui.h"
#include "platform/musicglyphs.h"
#include "render/window.h"
#include "score/calcrecords.h"
#include "score/clefs.h"
#include "score/dynamics.h"
#include "score/headstyles.h"
#include "score/marks.h"
#include "score/page.h"
#include "score/pageobjects.h"

namespace qs::test {
namespace {

// The file read into a score on an A4 page, as a document holds one, and
// laid out.
std::unique_ptr<TQSScore> LaidOut(const std::string& name) {
  LoadMusicFont();  // measured as the program measures it
  auto score = std::make_unique<TQSScore>();
  score->Page.Fields.Width = 2100.0L;
  score->Page.Fields.Height = 2970.0L;
  const std::string xml = ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/pages/" + name);
  TMemoryStream s(std::vector<uint8_t>(xml.begin(), xml.end()));
  ImportMusicXml(*score, s);
  LayoutScore(*score, 0);
  return score;
}

// The score saved in its own file, opened again and laid out.
std::unique_ptr<TQSScore> Reopened(TQSScore& score) {
  TMemoryStream saved;
  score.SaveToStream(saved);
  TMemoryStream read(saved.Bytes());
  auto reopened = std::make_unique<TQSScore>();
  reopened->LoadFromStream(read);
  LayoutScore(*reopened, 0);
  return reopened;
}

// Every laid-out element of every page, with the page it lies on.
void ForEachElement(const TQSScore& score, const std::function<void(int, const TQSCalcSystem&, const TQSCalcItem&)>& f) {
  for (int p = 0; p < score.LaidOutPages; ++p)
    ForEachPageElement(score, p, [&](const TQSCalcSystem& system, const TQSCalcItem& e) { f(p, system, e); });
}

// Where a measure landed: its page, and whether it opens its system.
struct TLanding {
  int Page = -1;
  bool OpensSystem = false;
};

TLanding LandingOf(const TQSScore& score, int measure) {
  for (int p = 0; p < score.LaidOutPages; ++p) {
    const TQSCalcPage& page = *score.LayoutPages.At(p);
    for (int s = 0; s < page.SystemCount; ++s) {
      const TQSCalcSystem& system = *page.Systems.At(s);
      for (int m = 0; m < system.MeasureCount; ++m)
        if (system.Measures.At(m)->MeasureIndex == measure) return {p, m == 0};
    }
  }
  return {};
}

const TQSCalcItem* ElementOf(const TQSScore& score, const TQSItem* item) {
  const TQSCalcItem* found = nullptr;
  ForEachElement(score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.Item == item && e.ElementType == element::Item && !found) found = &e;
  });
  return found;
}

// The part whose staves lie nearest to a height of the system.
const TQSPart* NearestPart(const TQSCalcSystem& system, int y) {
  const TQSPart* nearest = nullptr;
  int best = INT_MAX;
  for (size_t i = 0; i < system.Parts.Capacity(); ++i) {
    const TQSCalcSystemPart* part = system.Parts.At(i);
    if (!part || !part->Part) continue;
    const int distance = y < part->Top ? part->Top - y : y > part->Bottom ? y - part->Bottom : 0;
    if (distance < best) {
      best = distance;
      nearest = part->Part;
    }
  }
  return nearest;
}

// A page or system break the file marks on a measure starts the page or
// system with that measure.
TEST(MusicXmlPages, BreaksStartTheirMeasure) {
  auto score = LaidOut("breaks.xml");
  ASSERT_EQ(score->LaidOutPages, 2);
  EXPECT_TRUE(LandingOf(*score, 2).OpensSystem);
  EXPECT_FALSE(LandingOf(*score, 3).OpensSystem);
  EXPECT_EQ(LandingOf(*score, 4).Page, 0);
  EXPECT_EQ(LandingOf(*score, 5).Page, 1);
  EXPECT_TRUE(LandingOf(*score, 5).OpensSystem);
  EXPECT_EQ(LandingOf(*score, 7).Page, 1);
}

// Staccatos of the lower parts of a quartet stand at their own notes,
// though the top part holds a note at the same time.
TEST(MusicXmlPages, ArticulationsStayOnTheirStaff) {
  auto score = LaidOut("quartet_staccato.xml");
  int staccatos = 0;
  ForEachElement(*score, [&](int, const TQSCalcSystem& system, const TQSCalcItem& e) {
    if (!e.Item || e.ElementType != element::Item || e.Item->ItemType != kind::Staccato) return;
    ++staccatos;
    const TQSPart* own = e.Item->GetMeasure()->Part();
    EXPECT_EQ(NearestPart(system, (e.Box.Top + e.Box.Bottom) / 2), own)
        << "a staccato of part " << own->Index + 1 << " at " << e.Item->TimePosition();
    // Beside the head of its own note.
    const TQSNote* note = nullptr;
    for (TQSItem* item : e.Item->GetMeasure()->Items)
      if (item->ItemType == kind::Note && item->TimePosition() == e.Item->TimePosition())
        note = static_cast<const TQSNote*>(item);
    ASSERT_NE(note, nullptr);
    const TQSCalcItem* head = ElementOf(*score, note);
    ASSERT_NE(head, nullptr);
    EXPECT_LT(std::abs((e.Box.Left + e.Box.Right) / 2 - (head->Box.Left + head->Box.Right) / 2), head->Box.Width());
    EXPECT_LT(std::abs(e.Box.Top - head->Box.Top), 3 * 48);
  });
  EXPECT_EQ(staccatos, 12);
}

// Grace notes written without a type are eighths, each drawn between the
// main notes around it; the first keeps its slash.
TEST(MusicXmlPages, GraceNotesWithoutATypeAreEighths) {
  auto score = LaidOut("graces_untyped.xml");
  const TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
  std::vector<const TQSNote*> mains, graces;
  std::vector<const TQSVorschlag*> groups;
  for (TQSItem* item : m.Items) {
    if (item->ItemType == kind::Note) mains.push_back(static_cast<const TQSNote*>(item));
    if (auto* group = dynamic_cast<const TQSVorschlag*>(item)) {
      groups.push_back(group);
      for (TQSItem* g : group->Items) graces.push_back(static_cast<const TQSNote*>(g));
    }
  }
  ASSERT_EQ(mains.size(), 2u);
  ASSERT_EQ(graces.size(), 3u);
  ASSERT_EQ(groups.size(), 2u);
  for (const TQSNote* g : graces) EXPECT_EQ(g->Fields.Length, kTicksEighth);
  EXPECT_TRUE(groups[0]->Fields.Flags & TQSVorschlag::kShortStyle);
  EXPECT_FALSE(groups[1]->Fields.Flags & TQSVorschlag::kShortStyle);
  const TQSCalcItem* c5 = ElementOf(*score, mains[0]);
  const TQSCalcItem* g4 = ElementOf(*score, mains[1]);
  ASSERT_TRUE(c5 && g4);
  for (size_t i = 0; i < graces.size(); ++i) {
    const TQSCalcItem* head = ElementOf(*score, graces[i]);
    ASSERT_NE(head, nullptr) << "grace note " << i << " is not drawn";
    const TQSCalcItem* next = i == 0 ? c5 : g4;
    EXPECT_LE(head->Box.Right, next->Box.Left) << "grace note " << i << " on its main note";
    if (i > 0) {
      EXPECT_GE(head->Box.Left, c5->Box.Right) << "grace note " << i << " on the note before";
    }
  }
  EXPECT_LT(ElementOf(*score, graces[1])->Box.Right, ElementOf(*score, graces[2])->Box.Left + 1);
}

// Eighth chords beamed with the beam given at the first note of each
// chord only: one beam from the first chord to the last.
TEST(MusicXmlPages, BeamsFromAndToChordsAreKept) {
  auto score = LaidOut("chord_beams.xml");
  const TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
  for (TQSNote* n : NotesOf(m)) EXPECT_NE(n->BeamGroup, 0) << "the note at " << n->Fields.Time << " is not beamed";
  std::vector<const TQSCalcItem*> beams;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Beam) beams.push_back(&e);
  });
  ASSERT_EQ(beams.size(), 1u);
  ASSERT_GE(beams[0]->Links.size(), 2u);
  EXPECT_EQ(beams[0]->Links.front()->Item->TimePosition(), 0);
  EXPECT_EQ(beams[0]->Links.back()->Item->TimePosition(), 3 * kTicksEighth);
}

// Titles, composer, lyricist and rights a file gives as credits stand at
// their places on the first page with their line breaks; a title that the
// work, the movement and a credit all give is printed once; all of them
// clear of each other and of the first system.
TEST(MusicXmlPages, CreditsStandWhereTheFilePutsThem) {
  auto score = LaidOut("credits.xml");
  std::vector<const TQSText*> texts;
  for (TQSItem* item : score->Items)
    if (item->ItemType == kind::Text && static_cast<TQSText*>(item)->Fields.Page == 1)
      texts.push_back(static_cast<const TQSText*>(item));
  auto find = [&](const std::string& first) -> const TQSText* {
    const TQSText* found = nullptr;
    int count = 0;
    for (const TQSText* t : texts)
      if (!t->Lines.empty() && t->Lines[0] == first) {
        found = t;
        ++count;
      }
    EXPECT_LE(count, 1) << first << " is printed " << count << " times";
    return found;
  };
  const TQSText* title = find("Sonatine");
  const TQSText* subtitle = find("for piano");
  const TQSText* composer = find("M. Clementi");
  const TQSText* lyricist = find("Arranged by");
  const TQSText* opus = find("Op. 36 No. 1");
  const TQSText* rights = find("Public domain");
  ASSERT_TRUE(title && subtitle && composer && lyricist && opus && rights);
  EXPECT_EQ(texts.size(), 6u);
  EXPECT_EQ(lyricist->Lines, (std::vector<std::string>{"Arranged by", "A. Arranger"}));
  EXPECT_EQ(title->Fields.FontSize, 24);
  auto box = [](const TQSText* t) {
    return TRect{t->Fields.X, t->Fields.Y, t->Fields.X + t->Fields.Width, t->Fields.Y + t->Fields.Height};
  };
  for (const TQSText* t : texts) ASSERT_GT(box(t).Width(), 0) << t->Lines[0] << " is not measured";
  // Centred, right and left as the file has them, top to bottom in its order.
  const int middle = (box(title).Left + box(title).Right) / 2;
  EXPECT_NEAR((box(subtitle).Left + box(subtitle).Right) / 2, middle, 16);
  EXPECT_NEAR((box(rights).Left + box(rights).Right) / 2, middle, 16);
  EXPECT_GT(box(composer).Left, middle);
  EXPECT_NEAR(box(composer).Right, box(opus).Right, 16);
  EXPECT_LT(box(lyricist).Right, middle);
  EXPECT_GT(box(lyricist).Height(), 2 * box(composer).Height() - 16);
  EXPECT_LT(box(title).Bottom, box(subtitle).Top + 1);
  EXPECT_LT(box(composer).Bottom, box(opus).Top + 1);
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  EXPECT_GT(box(rights).Top, page.StaffRows.At(0)->Bottom);
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(Overlap(box(texts[i]), box(texts[j]))) << texts[i]->Lines[0] << " on " << texts[j]->Lines[0];
    // The first system's highest note (C6, two ledger lines up) stays clear.
    if (texts[i] != rights) {
      EXPECT_LT(box(texts[i]).Bottom, page.StaffRows.At(0)->Top - 2 * 48) << texts[i]->Lines[0] << " on the music";
    }
  }
}

// A file that places its titles and composer as credits shows those alone:
// not also its work title (here the file's name), its movement title (a
// variant of the credit) or the composer of its identification. Credits
// measured from the top of the page (the title low on a page measured from
// its foot, or positions below the foot) stand at the top, as the file
// means them. Either way the texts are clear of each other and above the
// first system.
TEST(MusicXmlPages, CreditsAloneTitleThePage) {
  for (const char* name : {"titles_and_credits.xml", "credits_from_the_top.xml", "credits_below_the_foot.xml"}) {
    SCOPED_TRACE(name);
    auto score = LaidOut(name);
    std::vector<const TQSText*> texts;
    for (TQSItem* item : score->Items)
      if (item->ItemType == kind::Text && static_cast<TQSText*>(item)->Fields.Page == 1)
        texts.push_back(static_cast<const TQSText*>(item));
    std::set<std::string> shown;
    for (const TQSText* t : texts) shown.insert(t->Lines.empty() ? std::string() : t->Lines[0]);
    EXPECT_EQ(shown, (std::set<std::string>{"Sonata in C", "Allegro", "W. A. Mozart"}));
    EXPECT_EQ(texts.size(), 3u);
    auto box = [](const TQSText* t) {
      return TRect{t->Fields.X, t->Fields.Y, t->Fields.X + t->Fields.Width, t->Fields.Y + t->Fields.Height};
    };
    const TQSCalcPage& page = *score->LayoutPages.At(0);
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_LT(box(texts[i]).Bottom, page.StaffRows.At(0)->Top) << texts[i]->Lines[0] << " is not above the music";
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(Overlap(box(texts[i]), box(texts[j]))) << texts[i]->Lines[0] << " on " << texts[j]->Lines[0];
    }
  }
}

// A header on small landscape paper reaching further down the page than
// titles on upright paper do: its subtitle, below the composer and the
// lyricist, stands where our first staff would begin. Every text of the
// page's head stays above the first system's staves and clear of the
// others, the rights at the page's foot below the music, and the piece
// still fits on one page.
TEST(MusicXmlPages, CreditsOnSmallPaperStandClearOfTheFirstSystem) {
  auto score = LaidOut("header_credits_landscape.xml");
  ASSERT_EQ(score->LaidOutPages, 1);
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  const TQSCalcSystem& system = *page.Systems.At(0);
  const TQSCalcStaff& first = *page.StaffRows.At(system.FirstRow);
  std::map<std::string, TRect> texts;
  for (int i = 0; i < page.PageItemCount; ++i) {
    const TQSCalcItem& e = *page.PageItems.At(i);
    if (e.Item && e.Item->ItemType == kind::Text) texts[static_cast<const TQSText*>(e.Item)->Lines.at(0)] = e.Box;
  }
  ASSERT_EQ(texts.size(), 6u);
  for (const auto& [words, box] : texts) {
    if (words == "Copyright 2020 the arranger") {
      EXPECT_GT(box.Top, page.StaffRows.At(system.LastRow)->BottomLine) << words;
    } else {
      EXPECT_LT(box.Bottom, first.TopLine) << words << " on the first staff";
    }
    for (const auto& [other, otherBox] : texts)
      if (other < words) {
        EXPECT_FALSE(Overlap(box, otherBox)) << words << " on " << other;
      }
  }
}

// Layout units of a length of the page in tenths of a millimetre.
int PageUnits(long double tenths) { return Round(static_cast<double>(tenths) * ScreenPixelsPerInch() / 254.0 * 8); }

// The page texts of a laid-out page by their first line.
std::map<std::string, TRect> PageTextsOf(const TQSCalcPage& page) {
  std::map<std::string, TRect> texts;
  for (int i = 0; i < page.PageItemCount; ++i) {
    const TQSCalcItem& e = *page.PageItems.At(i);
    if (e.Item && e.Item->ItemType == kind::Text) texts[static_cast<const TQSText*>(e.Item)->Lines.at(0)] = e.Box;
  }
  return texts;
}

// What the music of a system draws: its staves' lines and every element
// with a box (words set apart from the music, a poem, left out).
std::vector<TRect> MusicInkOf(const TQSCalcPage& page, const TQSCalcSystem& system) {
  std::vector<TRect> ink;
  for (int r = system.FirstRow; r <= system.LastRow; ++r) {
    const TQSCalcStaff& row = *page.StaffRows.At(r);
    ink.push_back({row.Left, row.TopLine, row.Right, row.BottomLine});
  }
  for (int m = 0; m < system.MeasureCount; ++m) {
    const TQSCalcMeasure& slot = *system.Measures.At(m);
    for (int i = 0; i < slot.ItemCount; ++i) {
      const TQSCalcItem& e = *slot.Items.At(i);
      if (e.Box.Right > e.Box.Left && e.Box.Bottom > e.Box.Top && !StandsApart(e)) ink.push_back(e.Box);
    }
  }
  return ink;
}

// The same header shape on small landscape paper, its lyricist's line
// lower at the left, beside where the first staff would begin: once the
// system moves down clear of the subtitle, the lyricist's line would stand
// on the part's name and the measure number. It heads the page too: the
// system goes on down below it, and no text of the page's head touches
// the staff, the name or anything else of the system, nor another text.
// So too where the lyricist's and the composer's lines begin just below
// the middle of the paper, nearer the subtitle than the paper's foot,
// where the rights stand.
TEST(MusicXmlPages, ALyricistBesideTheFirstSystemHeadsThePage) {
  const struct {
    const char *File, *Lyricist, *Rights;
  } files[] = {{"lyricist_beside_the_part_name.xml", "Worte: C. Brentano", "Copyright"},
               {"credits_below_the_pages_middle.xml", "Testo di A. Bianchi", "Pubblico dominio"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.File);
    auto score = LaidOut(f.File);
    ASSERT_EQ(score->LaidOutPages, 1);
    const TQSCalcPage& page = *score->LayoutPages.At(0);
    const TQSCalcSystem& system = *page.Systems.At(0);
    const std::map<std::string, TRect> texts = PageTextsOf(page);
    ASSERT_EQ(texts.count(f.Lyricist), 1u);
    const int first = page.StaffRows.At(system.FirstRow)->TopLine;
    for (const auto& [words, box] : texts) {
      for (const auto& [other, otherBox] : texts)
        if (other < words) {
          EXPECT_FALSE(Overlap(box, otherBox)) << words << " on " << other;
        }
      if (words.starts_with(f.Rights)) {
        EXPECT_GT(box.Top, page.StaffRows.At(system.LastRow)->BottomLine) << words << " at the foot";
        continue;
      }
      EXPECT_LT(box.Bottom, first) << words << " below the first staff";
      for (const TRect& ink : MusicInkOf(page, system)) EXPECT_FALSE(Overlap(box, ink)) << words << " on the music";
    }
  }
}

// A title in a large size wider than the line between the page's margins
// (as a file gives a long title at 24 points) is set smaller until it
// fits: whole, between the margins, about the page's middle, and still
// the largest text of the page.
TEST(MusicXmlPages, ATitleWiderThanThePageIsSetToFitIt) {
  auto score = LaidOut("title_wider_than_the_page.xml");
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  const TQSText* title = nullptr;
  const TQSText* composer = nullptr;
  for (TQSItem* item : score->Items) {
    if (item->ItemType != kind::Text) continue;
    const auto* text = static_cast<const TQSText*>(item);
    (text->Lines.at(0).starts_with("Grande Sonate") ? title : composer) = text;
  }
  ASSERT_TRUE(title && composer);
  EXPECT_EQ(title->Lines, std::vector<std::string>{"Grande Sonate pour Violoncelle et Pianoforte en mi mineur, Opus 38"});
  EXPECT_LT(title->Fields.FontSize, 24);
  EXPECT_GT(title->Fields.FontSize, composer->Fields.FontSize);
  const TRect box = PageTextsOf(page).at(title->Lines[0]);
  const TQSPage& paper = score->Page;
  const int left = PageUnits(paper.Tenths(TQSPage::dLeftMargin).Value());
  const int right = PageUnits(paper.Tenths(TQSPage::dWidth).Value() - paper.Tenths(TQSPage::dRightMargin).Value());
  // The box holds the text with a margin of its own (24 units a side).
  EXPECT_GE(box.Left + 24, left);
  EXPECT_LE(box.Right - 24, right);
  // (The page measures a text a hundredth wider than its letters.)
  EXPECT_NEAR((box.Left + box.Right) / 2, PageUnits(paper.Tenths(TQSPage::dWidth).Value()) / 2, box.Width() / 100 + 8);
}

// A measure holding more than its meter, as some programs write them,
// draws every note it holds with its syllable, in order, inside the
// measure's box (and before the next measure's note), the syllables clear
// of each other.
TEST(MusicXmlPages, AnOverfullMeasureDrawsAllItsNotes) {
  auto score = LaidOut("overfull_measure.xml");
  const TQSMeasure* first = LastPiece(*score)->GetPart(0)->GetMeasure(0);
  const TQSMeasure* second = LastPiece(*score)->GetPart(0)->GetMeasure(1);
  ASSERT_TRUE(first && second);
  std::vector<const TQSCalcItem*> notes;
  for (int i = 0; i < first->ItemCount(); ++i)
    if (first->GetItem(i)->ItemType == kind::Note) notes.push_back(ElementOf(*score, first->GetItem(i)));
  ASSERT_EQ(notes.size(), 6u);
  const TQSCalcItem* next = nullptr;
  for (int i = 0; i < second->ItemCount(); ++i)
    if (second->GetItem(i)->ItemType == kind::Note) next = ElementOf(*score, second->GetItem(i));
  ASSERT_TRUE(next);
  std::vector<TRect> syllables;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.Item && e.Item->ItemType == kind::Lyric) syllables.push_back(e.Box);
  });
  ASSERT_TRUE(notes[0] && notes[0]->Owner);
  const TRect measure = notes[0]->Owner->Box;
  for (size_t i = 0; i < notes.size(); ++i) {
    ASSERT_TRUE(notes[i]) << "note " << i + 1 << " is not drawn";
    if (i > 0) EXPECT_GT(notes[i]->Box.Left, notes[i - 1]->Box.Right) << "note " << i + 1;
    EXPECT_GE(notes[i]->Box.Left, measure.Left) << "note " << i + 1;
    EXPECT_LT(notes[i]->Box.Right, std::min(measure.Right, next->Box.Left)) << "note " << i + 1 << " past the measure";
  }
  ASSERT_EQ(syllables.size(), 7u);
  for (size_t i = 0; i < syllables.size(); ++i)
    for (size_t j = i + 1; j < syllables.size(); ++j) EXPECT_FALSE(Overlap(syllables[i], syllables[j])) << i << " on " << j;
}

// A song whose last measure holds eight beats in 4/4, ending with the
// final barline: all eight notes are drawn before the barline, no
// syllable stands on it, and the staff ends with it.
TEST(MusicXmlPages, TheFinalBarlineEndsAnOverfullLastMeasure) {
  auto score = LaidOut("overfull_last_bar.xml");
  const TQSMeasure* last = LastPiece(*score)->GetPart(0)->GetMeasure(1);
  ASSERT_TRUE(last);
  std::vector<const TQSCalcItem*> notes;
  for (int i = 0; i < last->ItemCount(); ++i)
    if (last->GetItem(i)->ItemType == kind::Note) notes.push_back(ElementOf(*score, last->GetItem(i)));
  ASSERT_EQ(notes.size(), 8u);
  std::vector<TRect> barlines, syllables;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (!e.Item || e.ElementType != element::Item) return;
    if (e.Item->ItemType == kind::CompositionEnd) barlines.push_back(e.Box);
    if (e.Item->ItemType == kind::Lyric) syllables.push_back(e.Box);
  });
  ASSERT_EQ(barlines.size(), 1u);
  const TRect bar = barlines[0];
  for (size_t i = 0; i < notes.size(); ++i) {
    ASSERT_TRUE(notes[i]) << "note " << i + 1 << " is not drawn";
    EXPECT_LT(notes[i]->Box.Right, bar.Left) << "note " << i + 1 << " after the final barline";
  }
  for (const TRect& s : syllables) EXPECT_FALSE(Overlap(s, bar)) << "a syllable at " << s.Left << " on the barline";
  // The staff's lines end with the last measure.
  const int staffEnd = notes[0]->Owner->Box.Right;
  EXPECT_LE(std::abs(bar.Right - staffEnd), 16) << "the staff ends at " << staffEnd << ", the barline at " << bar.Right;
}

// A part whose file gives no clef is read and drawn in the treble clef:
// E4 stands on the bottom line.
TEST(MusicXmlPages, APartWithoutAClefHasTheTrebleClef) {
  auto score = LaidOut("no_clef.xml");
  std::set<const TQSItem*> clefs;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Clef) clefs.insert(e.Item);
  });
  ASSERT_EQ(clefs.size(), 1u);
  EXPECT_EQ(static_cast<const TQSMark*>(*clefs.begin())->Fields.Kind, clef::Treble);
  const TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
  const TQSCalcItem* head = ElementOf(*score, NotesOf(m).at(0));
  ASSERT_NE(head, nullptr);
  EXPECT_NEAR((head->Box.Top + head->Box.Bottom) / 2, score->LayoutPages.At(0)->StaffRows.At(0)->BottomLine, 8);
}

// A syllable after an open word is joined by a hyphen; a first syllable
// the file calls a middle is not. A key repeated with only its mode
// changed is not drawn again. Words at the end of a full system end with
// it instead of running off the page.
TEST(MusicXmlPages, HyphensKeysAndWordsAtTheEdge) {
  auto score = LaidOut("texts.xml");
  const TQSPart& part = *LastPiece(*score)->GetPart(0);
  std::vector<std::pair<std::string, bool>> syllables;
  for (int m = 0; m < 2; ++m)
    for (TQSLyric* l : ItemsOf<TQSLyric>(*part.GetMeasure(m), kind::Lyric))
      syllables.push_back({l->Lines.at(0), (l->Fields.Flags & TQSLyric::kHyphen) != 0});
  EXPECT_EQ(syllables, (std::vector<std::pair<std::string, bool>>{
                           {"la", false}, {"Hal", false}, {"le", true}, {"lu", true}, {"jah", true}, {"sing", false}}));
  int modeKeys = 0, changedKeys = 0;
  const TQSCalcItem* words = nullptr;
  const TQSCalcSystem* wordsSystem = nullptr;
  ForEachElement(*score, [&](int, const TQSCalcSystem& system, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Key && e.Owner) {
      modeKeys += e.Owner->MeasureIndex == 1;
      changedKeys += e.Owner->MeasureIndex == 2;
    }
    if (e.Item->ItemType == kind::Term) {
      words = &e;
      wordsSystem = &system;
    }
  });
  EXPECT_EQ(modeKeys, 0);
  EXPECT_EQ(changedKeys, 1);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(LandingOf(*score, 3).Page, 0);
  EXPECT_FALSE(LandingOf(*score, 3).OpensSystem);
  EXPECT_TRUE(LandingOf(*score, 4).OpensSystem);
  EXPECT_LE(words->Box.Right, wordsSystem->Right);
  EXPECT_LE(words->Box2.Right, wordsSystem->Right);
}

// Slurs start and end at their notes, on the side the file or the stem
// gives, and arc over or under the heads, stems and beams between; the
// slur from a grace note to its main note is a short, low arc.
TEST(MusicXmlPages, SlursRunFromNoteToNoteClearOfTheMusic) {
  auto score = LaidOut("slurs.xml");
  struct TSlur {
    const TQSCalcItem* Element;
    const TQSNote* First;
  };
  std::vector<TSlur> slurs;
  std::vector<const TQSCalcItem*> music;  // heads, stems, beams
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Stem || e.ElementType == element::Beam) music.push_back(&e);
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Note) music.push_back(&e);
    if (e.Item->ItemType == kind::Liga && !static_cast<const TQSLiga*>(e.Item)->EndFromStart())
      slurs.push_back({&e, dynamic_cast<const TQSNote*>(dynamic_cast<TQSItemHolder*>(e.Item->Owner()))});
  });
  ASSERT_EQ(slurs.size(), 5u);
  const int S = 48;
  auto headOf = [&](const TQSNote* n) { return ElementOf(*score, n)->Box; };
  auto noteAt = [&](int measure, int tick) {
    for (TQSNote* n : NotesOf(*LastPiece(*score)->GetPart(0)->GetMeasure(measure)))
      if (n->Fields.Time == tick && !n->GraceGroup()) return static_cast<const TQSNote*>(n);
    return static_cast<const TQSNote*>(nullptr);
  };
  // First note's measure and tick, last note's, and the side.
  struct TWant {
    int Measure, Tick, EndMeasure, EndTick;
    bool Below;
  };
  const int q = kTicksQuarter, e8 = kTicksEighth;
  const TWant wants[] = {{0, 0, 0, 3 * e8, false}, {0, 2 * q, 0, 3 * q, true}, {1, 0, 1, 3 * q, true},
                         {2, 2 * q, 3, 0, false},  {3, 0, 3, 0, true}};
  for (size_t i = 0; i < slurs.size(); ++i) {
    const TQSCalcItem& e = *slurs[i].Element;
    const TWant& want = wants[i];
    const bool grace = slurs[i].First->GraceGroup() != nullptr;
    SCOPED_TRACE("slur " + std::to_string(i + 1));
    ASSERT_EQ(slurs[i].First->GetMeasure()->Index, want.Measure);
    if (!grace) {
      ASSERT_EQ(slurs[i].First, noteAt(want.Measure, want.Tick));
    }
    const TRect from = headOf(slurs[i].First), to = headOf(noteAt(want.EndMeasure, want.EndTick));
    const TPoint a = ArcPoint(e, 0), b = ArcPoint(e, 1), mid = ArcPoint(e, 0.5);
    // The ends stand at the notes (beside the stem's tip at most).
    EXPECT_NEAR(a.X, (from.Left + from.Right) / 2, S);
    EXPECT_NEAR(b.X, (to.Left + to.Right) / 2, S);
    EXPECT_EQ(mid.Y > (a.Y + b.Y) / 2, want.Below) << "arcs on the wrong side";
    if (grace) {
      EXPECT_LT(b.X - a.X, 3 * S);
      EXPECT_LT(std::abs(mid.Y - (a.Y + b.Y) / 2), S);
      EXPECT_GT(std::min(a.Y, b.Y), std::max(from.Top, to.Top)) << "a grace slur under the heads";
      EXPECT_LT(std::max(a.Y, b.Y), std::max(from.Bottom, to.Bottom) + S) << "a grace slur close to the heads";
      continue;
    }
    // Nothing between the ends is crossed.
    for (const TQSCalcItem* m : music) {
      const auto* n = dynamic_cast<const TQSNote*>(m->Item);
      if (n == slurs[i].First || n == noteAt(want.EndMeasure, want.EndTick)) continue;
      for (int k = 1; k < 64; ++k) {
        const TPoint p = ArcPoint(e, k / 64.0);
        EXPECT_FALSE(p.X > m->Box.Left && p.X < m->Box.Right && p.Y > m->Box.Top && p.Y < m->Box.Bottom)
            << "crosses an element of type " << int(m->ElementType) << " at " << p.X << "," << p.Y;
      }
    }
  }
}

// On the upper staff of a piano, a slur from one voice to another and one
// over notes with fingerings: each is a curve from note to note over the
// fingerings between its ends.
TEST(MusicXmlPages, SlursArcOverTheFingeringsBetween) {
  auto score = LaidOut("slur_fingerings.xml");
  std::vector<const TQSCalcItem*> slurs;
  std::vector<TRect> fingerings;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Liga) slurs.push_back(&e);
    if (e.Item->ItemType == kind::Finger) fingerings.push_back(e.Box);
  });
  ASSERT_EQ(slurs.size(), 2u);
  ASSERT_EQ(fingerings.size(), 3u);
  for (size_t i = 0; i < slurs.size(); ++i) {
    SCOPED_TRACE("slur " + std::to_string(i + 1));
    const TQSCalcItem& e = *slurs[i];
    EXPECT_FALSE(static_cast<const TQSLiga*>(e.Item)->IsSlide()) << "a curve, not a stroke";
    for (const TRect& f : fingerings) {
      if (f.Right <= e.Box2.Left || f.Left >= e.Box2.Right) continue;
      for (int k = 1; k < 64; ++k) {
        const TPoint p = ArcPoint(e, k / 64.0);
        EXPECT_FALSE(p.X > f.Left && p.X < f.Right && p.Y > f.Top && p.Y < f.Bottom)
            << "through the fingering at " << f.Left << "," << f.Top;
      }
    }
  }
}

// Tuplets of every ratio the score holds (3:2, 5:4, 6:4, 2:3, and 5:4
// counted in eighths as 5:2) show their number on the side the file
// places them, else on the stem side, by the heads and clear of the
// notes, stems and beams and of the staff lines.
TEST(MusicXmlPages, TupletsStandWhereTheFilePlacesThem) {
  auto score = LaidOut("tuplets_placed.xml");
  struct TTuplet {
    int Measure, Kind;
    bool Below;
  };
  std::vector<TTuplet> got;
  std::vector<TRect> brackets, music;
  const TQSCalcStaff& row = *score->LayoutPages.At(0)->StaffRows.At(0);
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Stem || e.ElementType == element::Beam) music.push_back(e.Box);
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Note) music.push_back(e.Box);
    if (e.Item->ItemType != kind::Tuplet) return;
    const auto* mark = static_cast<const TQSMark*>(e.Item);
    got.push_back({mark->GetMeasure()->Index, mark->Fields.Kind, (e.Box.Top + e.Box.Bottom) / 2 > row.BottomLine});
    brackets.push_back(e.Box2);
  });
  // The last, five sixteenths "in the time of 2 eighths", is the 5:4.
  const std::vector<std::tuple<int, int, bool>> want = {{0, 3, false}, {0, 3, true}, {0, 3, false},
                                                         {1, 5, false}, {1, 6, true}, {2, 2, false},
                                                         {3, 5, false}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("tuplet " + std::to_string(i + 1));
    EXPECT_EQ(got[i].Measure, std::get<0>(want[i]));
    EXPECT_EQ(got[i].Kind, std::get<1>(want[i]));
    EXPECT_EQ(got[i].Below, std::get<2>(want[i])) << "on the wrong side";
    // The bracket's line runs from (Left, Top) to (Right, Bottom).
    const TRect& b = brackets[i];
    const int nearest = got[i].Below ? std::min(b.Top, b.Bottom) : std::max(b.Top, b.Bottom);
    EXPECT_TRUE(got[i].Below ? nearest >= row.BottomLine : nearest <= row.TopLine) << "on the staff lines";
    EXPECT_LT(std::abs(nearest - (got[i].Below ? row.BottomLine : row.TopLine)), 4 * 48) << "far from the notes";
    auto lineAt = [&](int x) { return b.Top + (b.Bottom - b.Top) * (x - b.Left) / std::max(1, b.Right - b.Left); };
    for (const TRect& m : music) {
      if (m.Right <= b.Left || m.Left >= b.Right) continue;
      for (int x : {std::max(m.Left, b.Left), std::min(m.Right, b.Right)})
        EXPECT_TRUE(got[i].Below ? lineAt(x) > m.Bottom : lineAt(x) < m.Top) << "on a note at " << m.Left << "," << m.Top;
    }
  }
}

// Tuplets as the file shows them: the ratio where it asks for both
// numbers (5:4, 6:2 counted in quarters, 7:8), no number where it asks for
// none; a bracket where it asks for one or where no single beam groups the
// notes, none on beamed notes otherwise; on the side it gives; and clear
// of the lyrics under the notes.
TEST(MusicXmlPages, TupletsShowTheirRatiosAndBracketsAsTheFileAsks) {
  auto score = LaidOut("tuplet_ratios.xml");
  struct TTuplet {
    int Measure, Kind, Normal;
    bool Bracket, Below, Numbered;
  };
  const std::vector<TTuplet> want = {
      {0, 5, 4, false, false, true}, {0, 6, 2, true, true, true},  {1, 3, 0, true, true, true},
      {1, 3, 0, false, false, true}, {2, 7, 8, true, false, true}, {2, 3, 0, false, false, false},
  };
  std::vector<const TQSCalcItem*> tuplets;
  std::vector<TRect> lyrics;
  const TQSCalcStaff& row = *score->LayoutPages.At(0)->StaffRows.At(0);
  const int S = 48;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Tuplet) tuplets.push_back(&e);
    if (e.Item->ItemType == kind::Lyric) lyrics.push_back(e.Box);
  });
  ASSERT_EQ(lyrics.size(), 7u);
  ASSERT_EQ(tuplets.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("tuplet " + std::to_string(i + 1));
    const TQSCalcItem& e = *tuplets[i];
    const auto* mark = static_cast<const TQSMark*>(e.Item);
    EXPECT_EQ(mark->GetMeasure()->Index, want[i].Measure);
    EXPECT_EQ(mark->Fields.Kind, want[i].Kind);
    EXPECT_EQ(mark->TupletShownNormal(), want[i].Normal) << "the ratio";
    EXPECT_EQ(!(mark->TupletShow() & TQSMark::kTupletNumberNone), want[i].Numbered);
    EXPECT_EQ(e.State != kTupletWithoutBracket, want[i].Bracket) << "the bracket";
    const TRect& b = e.Box2;
    const int high = std::min(b.Top, b.Bottom), low = std::max(b.Top, b.Bottom);
    EXPECT_EQ(high > row.BottomLine, want[i].Below) << "the side: " << high << ".." << low;
    EXPECT_TRUE(want[i].Below ? low < row.BottomLine + 4 * S : high > row.TopLine - 4 * S) << "far from the notes";
    // The line, and the number that straddles it, off every word.
    for (const TRect& l : lyrics) {
      if (l.Right <= b.Left || l.Left >= b.Right) continue;
      EXPECT_TRUE(low + S / 2 <= l.Top || high - S / 2 >= l.Bottom)
          << "crosses the lyric at " << l.Left << "," << l.Top << " with its line at " << high << ".." << low;
    }
  }
}

// Tuplets that share a beam with other notes (two triplets under one
// beam, a sextuplet and a septuplet in one group of the beat) each show
// their number, over their own notes and on the side the file gives.
TEST(MusicXmlPages, TupletsInALongerBeamShowTheirNumbers) {
  auto score = LaidOut("tuplets_under_one_beam.xml");
  std::map<std::pair<int, int>, TRect> heads;  // (measure, tick): the head's box
  std::vector<const TQSCalcItem*> tuplets;
  const TQSCalcStaff& row = *score->LayoutPages.At(0)->StaffRows.At(0);
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Note) heads[{e.Item->GetMeasure()->Index, e.Item->TimePosition()}] = e.Box;
    if (e.Item->ItemType == kind::Tuplet) tuplets.push_back(&e);
  });
  struct TWant {
    int Measure, Kind;
    bool Below;
  };
  const std::vector<TWant> want = {{0, 3, false}, {0, 3, false}, {1, 3, true}, {1, 3, true},
                                   {2, 6, false}, {2, 7, false}, {3, 6, false}};
  ASSERT_EQ(tuplets.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("tuplet " + std::to_string(i + 1));
    const auto* mark = static_cast<const TQSMark*>(tuplets[i]->Item);
    EXPECT_EQ(mark->GetMeasure()->Index, want[i].Measure);
    EXPECT_EQ(mark->Fields.Kind, want[i].Kind);
    EXPECT_FALSE(mark->TupletShow() & TQSMark::kTupletNumberNone);
    // The number stands in the middle of the line from the first note to
    // the last: a line of no length draws none.
    const TRect& b = tuplets[i]->Box2;
    const auto first = heads.lower_bound({want[i].Measure, mark->Fields.Time});
    const auto last = std::prev(heads.lower_bound({want[i].Measure, mark->Fields.Time + mark->TupletSpan()}));
    ASSERT_TRUE(first != heads.end() && first->first.first == want[i].Measure);
    EXPECT_GT(b.Right - b.Left, (last->second.Left - first->second.Left) / 2) << "the line is too short";
    EXPECT_LE(b.Left, first->second.Right);
    EXPECT_GE(b.Right, last->second.Left);
    const int middle = (std::min(b.Top, b.Bottom) + std::max(b.Top, b.Bottom)) / 2;
    EXPECT_EQ(middle > row.BottomLine, want[i].Below) << "on the wrong side";
  }
}

// A bar that opens on a long syllable makes room for it as for a note:
// no syllable reaches back over the barline before it, and the words of
// the bar before keep clear of the barline too.
TEST(MusicXmlPages, SyllablesStandClearOfTheBarlines) {
  auto score = LaidOut("chorale_syllables_at_barlines.xml");
  int syllables = 0;
  ForEachElement(*score, [&](int, const TQSCalcSystem& system, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item || e.Item->ItemType != kind::Lyric || !e.Owner) return;
    ++syllables;
    const auto* lyric = static_cast<const TQSLyric*>(e.Item);
    SCOPED_TRACE(lyric->Lines.at(0));
    const TQSCalcMeasure& slot = *e.Owner;
    if (system.Measures.At(0) != &slot) {
      EXPECT_GT(e.Box.Left, slot.Box.Left) << "over the barline before it";
    }
    EXPECT_LT(e.Box.Right, slot.Box.Right) << "over the barline after it";
  });
  EXPECT_EQ(syllables, 17);
}

// Systems with lyrics and dynamics under low notes, then chord symbols,
// a volta and fermatas over high notes, at the small distances the file
// asks for: nothing of one system touches anything of the next, the
// marks over a staff touch none of its notes, and each mark stays nearest
// its own staff.
TEST(MusicXmlPages, SystemsMoveApartUntilNothingOverprints) {
  auto score = LaidOut("crowded_systems.xml");
  struct TInk {
    const TQSCalcSystem* System;
    const TQSCalcItem* Element;
  };
  std::vector<TInk> ink;
  ForEachElement(*score, [&](int, const TQSCalcSystem& system, const TQSCalcItem& e) {
    if (e.Box.Right <= e.Box.Left || e.Box.Bottom <= e.Box.Top) return;
    if (e.ElementType == element::Item && e.Item &&
        (e.Item->ItemType == kind::Accolade || e.Item->ItemType == kind::InstrumentName ||
         (e.Item->ItemType >= kind::RepeatOpen && e.Item->ItemType <= kind::CompositionBegin)))
      return;
    if (e.ElementType == element::Item || e.ElementType == element::Stem || e.ElementType == element::Beam)
      ink.push_back({&system, &e});
  });
  auto isMark = [](const TQSCalcItem& e) {
    const int k = e.Item && e.ElementType == element::Item ? e.Item->ItemType : -1;
    return k == kind::Chord || k == kind::Volta || k == kind::Fermata || k == kind::Dynamics || k == kind::Lyric ||
           k == kind::MeasureNumbering;
  };
  auto isMusic = [](const TQSCalcItem& e) {
    return e.ElementType == element::Stem || e.ElementType == element::Beam ||
           (e.Item && (e.Item->ItemType == kind::Note || e.Item->ItemType == kind::Pause));
  };
  int marks = 0;
  for (size_t i = 0; i < ink.size(); ++i) {
    const TQSCalcItem& a = *ink[i].Element;
    if (isMark(a)) {
      ++marks;
      EXPECT_EQ(NearestPart(*ink[i].System, (a.Box.Top + a.Box.Bottom) / 2), a.Item->GetMeasure()
                                                                                  ? a.Item->GetMeasure()->Part()
                                                                                  : NearestPart(*ink[i].System, 0));
    }
    for (size_t j = i + 1; j < ink.size(); ++j) {
      const TQSCalcItem& b = *ink[j].Element;
      const bool otherSystem = ink[i].System != ink[j].System;
      const bool markOnMusic = (isMark(a) && isMusic(b)) || (isMark(b) && isMusic(a)) || (isMark(a) && isMark(b));
      if ((otherSystem || markOnMusic) && !(a.Item && a.Item == b.Item))
        EXPECT_FALSE(Overlap(a.Box, b.Box))
            << "kind " << (a.Item ? a.Item->ItemType : -a.ElementType) << " at " << a.Box.Left << "," << a.Box.Top
            << " on kind " << (b.Item ? b.Item->ItemType : -b.ElementType) << " at " << b.Box.Left << "," << b.Box.Top
            << (otherSystem ? " of another system" : "");
    }
  }
  EXPECT_GE(marks, 20);
  // All six measures on the first page still.
  EXPECT_EQ(LandingOf(*score, 5).Page, 0);
}

// A song for voice and flute whose file packs its systems at small
// distances: the voice's low notes with six verses and a dynamic under
// them, the flute's high notes with words over them. Once the staves and
// systems move apart to clear each other, a system that no longer fits
// goes to the next page: none reaches past the bottom margin or touches
// the system before it, and the measures keep their systems.
TEST(MusicXmlPages, SystemsThatNoLongerFitGoToTheNextPage) {
  auto score = LaidOut("overflowing_systems.xml");
  ASSERT_GE(score->LaidOutPages, 2);
  int systems = 0;
  for (int p = 0; p < score->LaidOutPages; ++p) {
    const TQSCalcPage& page = *score->LayoutPages.At(p);
    ASSERT_GT(page.SystemCount, 0);
    const int bottomLimit = page.Systems.At(page.SystemCount - 1)->LowerBound;
    std::vector<std::pair<int, int>> ink(page.SystemCount, {INT_MAX, INT_MIN});
    ForEachPageElement(*score, p, [&](const TQSCalcSystem& system, const TQSCalcItem& e) {
      if (e.Box.Right <= e.Box.Left || e.Box.Bottom <= e.Box.Top || e.ElementType == element::PartBarline) return;
      if (e.Item && (e.Item->ItemType == kind::Accolade || e.Item->ItemType == kind::InstrumentName)) return;
      int index = 0;
      while (index < page.SystemCount && page.Systems.At(index) != &system) ++index;
      if (index == page.SystemCount) return;
      auto& [top, bottom] = ink[static_cast<size_t>(index)];
      top = std::min(top, e.Box.Top);
      bottom = std::max(bottom, e.Box.Bottom);
    });
    for (int s = 0; s < page.SystemCount; ++s) {
      const TQSCalcSystem& system = *page.Systems.At(s);
      if (system.MeasureCount == 0 || system.FirstMeasure >= 16) continue;
      ++systems;
      EXPECT_LE(system.Bottom, bottomLimit) << "page " << p + 1 << " system " << s + 1;
      if (s > 0) EXPECT_LT(ink[s - 1].second, ink[s].first) << "page " << p + 1 << " system " << s + 1;
    }
  }
  EXPECT_EQ(systems, 8);
  // The measures keep their order and each system its two measures.
  for (int m = 0; m < 16; m += 2) EXPECT_TRUE(LandingOf(*score, m).OpensSystem) << m + 1;
  EXPECT_EQ(LandingOf(*score, 15).Page, score->LaidOutPages - 1);
}

// The measures of the systems that hold music, page by page, and each
// measure's width.
struct TSystems {
  std::vector<std::vector<int>> BarsPerPage;  // per page, the measures of each system
  std::map<int, int> Widths;                  // measure -> width
};

TSystems SystemsOf(const TQSScore& score) {
  TSystems out;
  for (int p = 0; p < score.LaidOutPages; ++p) {
    const TQSCalcPage& page = *score.LayoutPages.At(p);
    std::vector<int> bars;
    for (int s = 0; s < page.SystemCount; ++s) {
      const TQSCalcSystem& system = *page.Systems.At(s);
      int music = 0;
      for (int m = 0; m < system.MeasureCount; ++m) {
        const TQSCalcMeasure& slot = *system.Measures.At(m);
        if (slot.IsEmpty) continue;
        ++music;
        out.Widths[slot.MeasureIndex] = slot.Box.Right - slot.Box.Left;
      }
      if (music > 0) bars.push_back(music);
    }
    out.BarsPerPage.push_back(bars);
  }
  return out;
}

// Files that give their systems (a break every eight measures) whose
// systems do not hold their measures at the normal spacing: a hymn whose
// notes leave room to close up is set tighter and keeps the file's
// systems; one whose words take all the room shares each system's eight
// measures out four and four, not six and a stretched two. No measure is
// wider than twice its natural width (laid out without justification),
// and a last system the file sets short keeps its measures' natural
// widths.
TEST(MusicXmlPages, SystemsTheFileGivesCloseUpBeforeMeasuresMove) {
  const struct {
    const char* File;
    std::vector<std::vector<int>> Bars;
    bool ShortLastSystem;
  } cases[] = {
      {"hymn_tight_systems.xml", {{8, 8, 4}}, true},
      {"hymn_long_words.xml", {{4, 4, 4, 4}}, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.File);
    auto score = LaidOut(t.File);
    const TSystems laid = SystemsOf(*score);
    EXPECT_EQ(laid.BarsPerPage, t.Bars);
    // Within the right margin.
    const TQSCalcPage& page = *score->LayoutPages.At(0);
    for (int s = 0; s < page.SystemCount; ++s) {
      const TQSCalcSystem& system = *page.Systems.At(s);
      for (int m = 0; m < system.MeasureCount; ++m)
        EXPECT_LE(system.Measures.At(m)->Box.Right, system.Right) << "system " << s + 1 << " measure " << m + 1;
    }
    score->HorzAlign = 0;
    LayoutScore(*score, 0);
    const TSystems natural = SystemsOf(*score);
    ASSERT_EQ(natural.BarsPerPage, t.Bars);
    for (const auto& [measure, width] : laid.Widths)
      EXPECT_LE(width, 2 * natural.Widths.at(measure)) << "measure " << measure + 1;
    const int lastSystem = t.Bars.back().back();
    const int measures = static_cast<int>(laid.Widths.size());
    for (int m = measures - lastSystem; m < measures && t.ShortLastSystem; ++m)
      EXPECT_EQ(laid.Widths.at(m), natural.Widths.at(m)) << "measure " << m + 1 << " of the last system";
  }
}

// A quartet whose file puts four systems on its one page, the last one
// of eight measures: at the normal distances the fourth system went to a
// second page, split six and two. Set tighter and with its staves closer,
// the page holds all four, each system below the one before it and above
// the bottom margin, the dynamics clear of the next staff.
TEST(MusicXmlPages, ALastSystemDoesNotStandAloneOnItsPage) {
  auto score = LaidOut("quartet_last_page.xml");
  EXPECT_EQ(SystemsOf(*score).BarsPerPage, (std::vector<std::vector<int>>{{4, 4, 4, 8}}));
  ASSERT_GE(score->LaidOutPages, 1);
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  std::vector<std::pair<int, int>> ink(page.SystemCount, {INT_MAX, INT_MIN});
  std::vector<TRect> dynamics;
  std::vector<std::pair<const TQSCalcSystem*, TRect>> staves;
  ForEachPageElement(*score, 0, [&](const TQSCalcSystem& system, const TQSCalcItem& e) {
    if (e.Box.Right <= e.Box.Left || e.Box.Bottom <= e.Box.Top || e.ElementType == element::PartBarline) return;
    if (e.Item && (e.Item->ItemType == kind::Accolade || e.Item->ItemType == kind::InstrumentName)) return;
    if (e.Item && e.ElementType == element::Item && e.Item->ItemType == kind::Dynamics) dynamics.push_back(e.Box);
    int index = 0;
    while (index < page.SystemCount && page.Systems.At(index) != &system) ++index;
    auto& [top, bottom] = ink[static_cast<size_t>(index)];
    top = std::min(top, e.Box.Top);
    bottom = std::max(bottom, e.Box.Bottom);
  });
  for (int s = 0; s < page.SystemCount; ++s) {
    EXPECT_LE(page.Systems.At(s)->Bottom, page.Systems.At(page.SystemCount - 1)->LowerBound) << "system " << s + 1;
    if (s > 0 && page.Systems.At(s)->MeasureCount > 0)
      EXPECT_LT(ink[s - 1].second, ink[s].first) << "system " << s + 1;
  }
  EXPECT_EQ(dynamics.size(), 20u);
  for (int r = 0; r < page.StaffRowCount; ++r) {
    const TQSCalcStaff& row = *page.StaffRows.At(r);
    for (const TRect& d : dynamics)
      EXPECT_FALSE(Overlap(d, {row.Left, row.TopLine, row.Right, row.BottomLine})) << "a dynamic on row " << r;
  }
}

// A madrigal of five voices with words under every staff, whose file
// (with a large staff) puts two systems of three measures on each of its
// three pages, its staves 80 tenths apart. The room the layout adds between
// the staves for the words closes up, to the file's distance before any
// closer, before a system leaves its page: three pages, each with the
// file's two systems, none past the bottom margin, and the staves of every
// system as far apart as the file sets them (within 15 in 100; on the
// first page, whose titles take room the file leaves none for, no closer
// than three quarters of it). The pages
// that need no closing up set their systems as far apart as the file does
// too: the first 70 tenths below the top margin, the second 110 below the
// first (within a little more than half a staff space).
TEST(MusicXmlPages, APageOfTheFileHoldsItsSystems) {
  auto score = LaidOut("madrigal_two_systems_a_page.xml");
  EXPECT_EQ(SystemsOf(*score).BarsPerPage, (std::vector<std::vector<int>>{{3, 3}, {3, 3}, {3, 3}}));
  for (int m : {0, 6, 12}) EXPECT_EQ(LandingOf(*score, m).Page, m / 6) << "measure " << m + 1;
  constexpr double kFileDistance = 80;  // the file's tenths, forty to a staff's height
  EXPECT_NEAR(score->Page.Tenths(TQSPage::dInterval).Value() / score->Page.Tenths(TQSPage::dLineSpace).Value(),
              kFileDistance / 10, 0.01);
  for (int p = 0; p < score->LaidOutPages; ++p) {
    const TQSCalcPage& page = *score->LayoutPages.At(p);
    const int bottomLimit = page.Systems.At(page.SystemCount - 1)->LowerBound;
    for (int s = 0; s < page.SystemCount; ++s)
      EXPECT_LE(page.Systems.At(s)->Bottom, bottomLimit) << "page " << p + 1 << " system " << s + 1;
    for (int r = 1; r < page.StaffRowCount; ++r) {
      const TQSCalcStaff& upper = *page.StaffRows.At(r - 1);
      const TQSCalcStaff& lower = *page.StaffRows.At(r);
      if (upper.System != lower.System) continue;
      const double tenth = (lower.BottomLine - lower.TopLine) / 40.0;
      const double distance = (lower.TopLine - upper.BottomLine) / tenth;
      EXPECT_LE(distance, kFileDistance * 1.15) << "page " << p + 1 << " staff row " << r + 1;
      EXPECT_GE(distance, kFileDistance * (p == 0 ? 0.75 : 0.85)) << "page " << p + 1 << " staff row " << r + 1;
    }
  }
  const double topMargin = score->Page.Tenths(TQSPage::dTopMargin).Value() * ScreenPixelsPerInch() / 254.0 * 8;
  for (int p : {1, 2}) {
    const TQSCalcPage& page = *score->LayoutPages.At(p);
    ASSERT_EQ(page.SystemCount, 2);
    const TQSCalcStaff& first = *page.StaffRows.At(page.Systems.At(0)->FirstRow);
    const TQSCalcStaff& above = *page.StaffRows.At(page.Systems.At(0)->LastRow);
    const TQSCalcStaff& second = *page.StaffRows.At(page.Systems.At(1)->FirstRow);
    const double tenth = (first.BottomLine - first.TopLine) / 40.0;
    EXPECT_NEAR((first.TopLine - topMargin) / tenth, 70, 6) << "page " << p + 1;
    EXPECT_NEAR((second.TopLine - above.BottomLine) / tenth, 110, 6) << "page " << p + 1;
  }
  // The distances are the piece's row offsets, which the score's file keeps.
  TMemoryStream saved;
  score->SaveToStream(saved);
  TMemoryStream read(saved.Bytes());
  TQSScore again;
  again.LoadFromStream(read);
  EXPECT_EQ(LastPiece(again)->Spacing.RowOffsets, LastPiece(*score)->Spacing.RowOffsets);
  // And that the layout keeps to them.
  EXPECT_TRUE(again.MarksClearOfTheMusic);
}

// The madrigal on an A4-wide page of the given height (in tenths of a
// millimetre), laid out.
std::unique_ptr<TQSScore> MadrigalOnPage(int height) {
  LoadMusicFont();
  const std::string xml = ReadFile(std::string(QS_TEST_DATA_DIR) + "/musicxml/pages/madrigal_two_systems_a_page.xml");
  auto score = std::make_unique<TQSScore>();
  score->Page.Fields.Width = 2100.0L;
  score->Page.Fields.Height = static_cast<long double>(height);
  TMemoryStream s(std::vector<uint8_t>(xml.begin(), xml.end()));
  ImportMusicXml(*score, s);
  LayoutScore(*score, 0);
  return score;
}

// The same madrigal on pages a little shorter each time: what a page closes
// up to keep the file's systems may hang the last staff's words into the
// bottom margin, never further than its middle.
TEST(MusicXmlPages, WordsBelowAClosedUpPageStayInItsMargin) {
  for (int height = 2800; height >= 2620; height -= 6) {
    SCOPED_TRACE(height);
    auto score = MadrigalOnPage(height);
    const long double margin = score->Page.Tenths(TQSPage::dBottomMargin).Value();
    for (int p = 0; p < score->LaidOutPages; ++p) {
      const TQSCalcPage& page = *score->LayoutPages.At(p);
      const int limit = page.Systems.At(page.SystemCount - 1)->LowerBound;
      const int lowest = static_cast<int>(limit + limit * margin / (height - margin) / 2) + 1;
      ForEachPageElement(*score, p, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
        if (e.Box.Bottom > e.Box.Top) EXPECT_LE(e.Box.Bottom, lowest) << "page " << p + 1;
      });
    }
  }
}

// The same madrigal on pages a few centimetres shorter than the file's
// (with the file's margins, 15 mm each, printable areas of 26 to 25 cm
// where the file's is 26.6): every page closes up to keep its two
// systems, the last one (whose system the file's last break keeps at its
// width) as the others.
TEST(MusicXmlPages, TheLastPageClosesUpAsTheOthers) {
  for (int height : {2900, 2850, 2800}) {
    SCOPED_TRACE(height);
    auto score = MadrigalOnPage(height);
    EXPECT_EQ(SystemsOf(*score).BarsPerPage, (std::vector<std::vector<int>>{{3, 3}, {3, 3}, {3, 3}}));
  }
}

// A song whose file has margins of its own (25 mm left and 15 right on odd
// pages, mirrored on even ones, 20 mm top, 30 bottom) and sets its first
// system 230 tenths below the top margin, under its title, and the first
// system of its second page 70. The page takes the margins of the first
// page (the score has one set): its staves run from the left margin to the
// right one and its systems end above the bottom margin; each page's first
// system stands where the file sets it. Written back to MusicXML and read
// again, and saved in the score's own file and read again, the page and its
// systems stay where they were.
TEST(MusicXmlPages, TheFilesMarginsBoundThePage) {
  auto score = LaidOut("song_wide_margins.xml");
  const TQSPage& page = score->Page;
  const struct {
    int Dimension;
    double Tenths;
  } margins[] = {{TQSPage::dLeftMargin, 250}, {TQSPage::dRightMargin, 150}, {TQSPage::dTopMargin, 200}, {TQSPage::dBottomMargin, 300}};
  for (const auto& m : margins) EXPECT_NEAR(page.Tenths(m.Dimension).Value(), m.Tenths, 0.5) << m.Dimension;
  auto units = [](long double tenths) { return Round(static_cast<double>(tenths) * ScreenPixelsPerInch() / 254.0) * 8; };
  // Where each page's first system stands below the top margin, in the
  // file's tenths.
  auto firstSystems = [&](const TQSScore& s) {
    std::vector<double> out;
    const int top = units(s.Page.Tenths(TQSPage::dTopMargin).Value());
    for (int p = 0; p < s.LaidOutPages; ++p) {
      const TQSCalcStaff& first = *s.LayoutPages.At(p)->StaffRows.At(0);
      out.push_back((first.TopLine - top) / ((first.BottomLine - first.TopLine) / 40.0));
    }
    return out;
  };
  EXPECT_EQ(SystemsOf(*score).BarsPerPage, (std::vector<std::vector<int>>{{3, 3}, {3, 3}}));
  const std::vector<double> tops = firstSystems(*score);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_NEAR(tops[0], 230, 6);
  EXPECT_NEAR(tops[1], 70, 6);
  const int left = units(page.Tenths(TQSPage::dLeftMargin).Value());
  const int right = units(page.Tenths(TQSPage::dWidth).Value() - page.Tenths(TQSPage::dRightMargin).Value());
  const int bottom = units(page.Tenths(TQSPage::dHeight).Value() - page.Tenths(TQSPage::dBottomMargin).Value());
  for (int p = 0; p < score->LaidOutPages; ++p) {
    const TQSCalcPage& laid = *score->LayoutPages.At(p);
    for (int s = 0; s < laid.SystemCount; ++s) {
      const TQSCalcSystem& system = *laid.Systems.At(s);
      EXPECT_EQ(system.Right, right) << "page " << p + 1 << " system " << s + 1;
      EXPECT_LE(system.Bottom, bottom) << "page " << p + 1 << " system " << s + 1;
    }
    // The part's name begins at the left margin (within 3 mm), the staves
    // after it.
    int leftmost = INT_MAX;
    ForEachPageElement(*score, p, [&](const TQSCalcSystem& system, const TQSCalcItem& e) {
      EXPECT_GE(system.Left, left);
      if (e.Box.Right > e.Box.Left) leftmost = std::min(leftmost, e.Box.Left);
    });
    EXPECT_NEAR(leftmost, left, units(30)) << "page " << p + 1;
  }

  auto again = std::make_unique<TQSScore>();
  again->Page.Fields.Width = page.Fields.Width;
  again->Page.Fields.Height = page.Fields.Height;
  const std::string written = ExportText(*score, *LastPiece(*score));
  TMemoryStream text(std::vector<uint8_t>(written.begin(), written.end()));
  ImportMusicXml(*again, text);
  LayoutScore(*again, 0);
  const std::unique_ptr<TQSScore> reopened = Reopened(*score);
  for (const TQSScore* back : {again.get(), reopened.get()}) {
    for (const auto& m : margins) EXPECT_NEAR(back->Page.Tenths(m.Dimension).Value(), m.Tenths, 0.5) << m.Dimension;
    EXPECT_EQ(SystemsOf(*back).BarsPerPage, SystemsOf(*score).BarsPerPage);
    const std::vector<double> backTops = firstSystems(*back);
    ASSERT_EQ(backTops.size(), tops.size());
    for (size_t p = 0; p < tops.size(); ++p) EXPECT_NEAR(backTops[p], tops[p], 1) << "page " << p + 1;
  }
}

// A madrigal of five voices on Letter paper, its staff 5.4 mm high (a
// little smaller than the score's own), whose file marks its pages, three
// systems of two measures to each, and puts a poem about 1,740 tenths below
// the first staff, at its page's foot. Each page holds the file's systems,
// at the file's staff size; the poem stands on the first page within its
// margins and stretches no system: the first system's staves stand as far
// apart as the next system's.
TEST(MusicXmlPages, APageHoldsTheSystemsTheFileMarksForIt) {
  auto score = LaidOut("madrigal_pages_and_poem.xml");
  EXPECT_EQ(SystemsOf(*score).BarsPerPage,
            (std::vector<std::vector<int>>{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}}));
  const TQSCalcPage& first = *score->LayoutPages.At(0);
  ASSERT_GE(first.SystemCount, 2);
  auto height = [&](int s) {
    const TQSCalcSystem& system = *first.Systems.At(s);
    return first.StaffRows.At(system.LastRow)->Top - first.StaffRows.At(system.FirstRow)->Top;
  };
  EXPECT_EQ(height(0), height(1));
  auto units = [](long double tenths) { return Round(static_cast<double>(tenths) * ScreenPixelsPerInch() / 254.0 * 8); };
  const int top = units(score->Page.Tenths(TQSPage::dTopMargin).Value());
  const int paper = units(score->Page.Tenths(TQSPage::dHeight).Value());
  int words = 0;
  ForEachPageElement(*score, 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
    if (!e.Item || e.Item->ItemType != kind::Term || e.ElementType != element::Item) return;
    ++words;
    EXPECT_LE(e.Box.Bottom, paper);
    EXPECT_GE(e.Box.Top, top);
    // Below the last system's staves, at the foot of the page.
    EXPECT_GT(e.Box.Top, first.StaffRows.At(first.StaffRowCount - 1)->BottomLine);
  });
  EXPECT_EQ(words, 10);
}

// Texts a file places at its page's foot keep clear of the music as
// those at its head do (the system moves, the text stays): a title and a
// composer a notation program exports 155 and 84 tenths above the paper's
// bottom edge, under a last system reaching down with ledger lines, and a
// copyright just above the bottom margin of a page its file fills with
// five systems. Each page keeps the file's systems (closing up), and no
// staff, note or word of any system touches a text of the page's foot.
TEST(MusicXmlPages, TextsAtThePagesFootKeepClearOfTheMusic) {
  struct TCase {
    const char* File;
    std::vector<std::string> Foot;
    std::vector<std::vector<int>> Bars;
  };
  const TCase cases[] = {
      {"title_at_the_foot.xml", {"Am Bache", "Anton Weidner", "Copyright © "}, {{3, 3, 3, 3}, {3, 3}}},
      {"copyright_above_the_bottom_margin.xml", {"© 2016 Edition Beispiel"}, {{4, 4, 4, 4, 4}, {4, 4, 2}}},
  };
  for (const TCase& t : cases) {
    auto score = LaidOut(t.File);
    EXPECT_EQ(SystemsOf(*score).BarsPerPage, t.Bars) << t.File;
    const TQSCalcPage& page = *score->LayoutPages.At(0);
    const std::map<std::string, TRect> texts = PageTextsOf(page);
    for (const std::string& words : t.Foot) {
      ASSERT_EQ(texts.count(words), 1u) << t.File << ": " << words;
      const TRect box = texts.at(words);
      for (int s = 0; s < page.SystemCount; ++s)
        for (const TRect& ink : MusicInkOf(page, *page.Systems.At(s)))
          EXPECT_FALSE(Overlap(box, ink)) << t.File << ": " << words << " on system " << s + 1;
    }
  }
}

// Madrigals of five voices on Letter paper whose files mark three systems
// of two measures to a page, the third reaching down near the foot of the
// first page, and print there what notation programs export: a poem of
// three lines in two columns (the second beyond the page's right edge)
// about 1,750 tenths below the first staff; a copyright 180 tenths above
// the paper's bottom edge; the edition's words 1,500 tenths below the
// first staff and below the bass (so far apart once the layout sets the
// staves further apart than the file) over a copyright at the paper's
// foot. Each page holds the file's systems; what stands at the foot takes
// the room the last system leaves: below all of the page's music, clear
// of it and of each other, on the paper, words set smaller only where the
// room asks for it and never below half their size.
TEST(MusicXmlPages, TextsAtThePagesFootTakeTheRoomTheFilesSystemsLeave) {
  for (const char* file : {"madrigal_poem_under_three_systems.xml", "madrigal_copyright_under_three_systems.xml",
                           "madrigal_edition_words_at_the_foot.xml"}) {
    SCOPED_TRACE(file);
    auto score = LaidOut(file);
    EXPECT_EQ(SystemsOf(*score).BarsPerPage, (std::vector<std::vector<int>>{{2, 2, 2}, {2, 2, 2}}));
    const TQSCalcPage& page = *score->LayoutPages.At(0);
    std::vector<TRect> music;
    for (int s = 0; s < page.SystemCount; ++s)
      for (const TRect& ink : MusicInkOf(page, *page.Systems.At(s))) music.push_back(ink);
    int lowest = INT_MIN;
    for (const TRect& ink : music) lowest = std::max(lowest, ink.Bottom);
    std::vector<TRect> foot;
    for (const auto& [words, box] : PageTextsOf(page))
      if (box.Top > PageUnits(score->Page.Tenths(TQSPage::dHeight).Value()) / 2) foot.push_back(box);
    ForEachPageElement(*score, 0, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
      if (!StandsApart(e)) return;
      EXPECT_GE(e.SizePercent, 50);
      EXPECT_EQ(e.Box2, e.Box);  // drawn where it stands
      foot.push_back(e.Box);
    });
    ASSERT_GE(foot.size(), 1u);
    const int paper = PageUnits(score->Page.Tenths(TQSPage::dHeight).Value());
    for (size_t i = 0; i < foot.size(); ++i) {
      EXPECT_GT(foot[i].Top, lowest) << "a text of the foot beside the music";
      EXPECT_LE(foot[i].Bottom, paper);
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(foot[i], foot[j])) << "texts of the foot on one another";
    }
  }
}

// A poem a file sets at its page's foot from the first measure, as two
// notation programs write one: 1,630 to 1,690 tenths below the first staff
// (below the page's bottom edge) in lines almost twice as wide as the page
// (Finale), or near the page's foot in two columns, the second beyond the
// page's right edge (Sibelius). Every word is printed on the first page,
// inside its margins and below its music; no word stands on another; the
// words keep their order and their distances: the poem is cut between two
// words into stretches as wide as the page holds, each below the one before
// it, all of a stretch's words moved alike.
TEST(MusicXmlPages, APoemAtThePagesFootStandsOnThePageAsAWhole) {
  struct TCase {
    const char* File;
    size_t Words;
  };
  for (const TCase& t : {TCase{"poem_below_the_page.xml", 36}, TCase{"poem_wider_than_the_page.xml", 46}}) {
    auto score = LaidOut(t.File);
    const TQSPage& paper = score->Page;
    const int left = PageUnits(paper.Tenths(TQSPage::dLeftMargin).Value());
    const int right = PageUnits(paper.Tenths(TQSPage::dWidth).Value() - paper.Tenths(TQSPage::dRightMargin).Value());
    const int bottom = PageUnits(paper.Tenths(TQSPage::dHeight).Value() - paper.Tenths(TQSPage::dBottomMargin).Value());
    std::vector<const TQSCalcItem*> words;
    for (int p = 0; p < score->LaidOutPages; ++p)
      ForEachPageElement(*score, p, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
        if (!StandsApart(e)) return;
        EXPECT_EQ(p, 0) << t.File;
        words.push_back(&e);
      });
    ASSERT_EQ(words.size(), t.Words) << t.File;
    const TQSCalcPage& page = *score->LayoutPages.At(0);
    int music = INT_MIN;
    for (int s = 0; s < page.SystemCount; ++s)
      for (const TRect& ink : MusicInkOf(page, *page.Systems.At(s))) music = std::max(music, ink.Bottom);
    // Where each word stands against where the file puts it (its offsets
    // from the first beat): the words of one stretch moved alike.
    struct TStretch {
      int Dx, Dy;
      int FirstX = INT_MAX, LastX = INT_MIN, Top = INT_MAX, Bottom = INT_MIN;
    };
    std::vector<TStretch> stretches;
    for (const TQSCalcItem* e : words) {
      const auto& f = static_cast<const TQSLyric*>(e->Item)->Fields;
      // Drawn where the layout put the word.
      EXPECT_EQ(e->Box2.Top, e->Box.Top) << t.File;
      EXPECT_GE(e->Box.Left, left) << t.File;
      EXPECT_LE(e->Box.Right, right) << t.File;
      EXPECT_LE(e->Box.Bottom, bottom) << t.File;
      EXPECT_GT(e->Box.Top, music) << t.File << ": a word on the music";
      const int x = f.OffsetX * score->Scale / 100, y = f.OffsetY * score->Scale / 100;
      const int dx = e->Box.Left - x, dy = e->Box.Top - y;
      auto at = std::find_if(stretches.begin(), stretches.end(),
                             [&](const TStretch& s) { return std::abs(s.Dx - dx) <= 2 && std::abs(s.Dy - dy) <= 2; });
      if (at == stretches.end()) at = stretches.insert(stretches.end(), TStretch{dx, dy});
      at->FirstX = std::min(at->FirstX, x);
      at->LastX = std::max(at->LastX, x);
      at->Top = std::min(at->Top, e->Box.Top);
      at->Bottom = std::max(at->Bottom, e->Box.Bottom);
      for (const TQSCalcItem* other : words)
        if (other < e) EXPECT_FALSE(Overlap(e->Box, other->Box)) << t.File << ": words on one another";
    }
    // Wider than the page: cut once, perhaps twice.
    EXPECT_GE(stretches.size(), 2u) << t.File;
    EXPECT_LE(stretches.size(), 3u) << t.File;
    std::sort(stretches.begin(), stretches.end(), [](const TStretch& a, const TStretch& b) { return a.FirstX < b.FirstX; });
    for (size_t i = 1; i < stretches.size(); ++i) {
      EXPECT_LT(stretches[i - 1].LastX, stretches[i].FirstX) << t.File;
      EXPECT_LT(stretches[i - 1].Bottom, stretches[i].Top) << t.File;
    }
  }
}

// A poem of thousands of words far below the staff in one measure, each
// word a direction of its own in lines wider than the page whose words
// start at other places from line to line (almost no place between two
// words is free in every line): setting it at the page's foot costs what
// its words are, not their square or cube, and every word stands on the
// first page.
TEST(MusicXmlPages, APoemOfThousandsOfWordsIsSetInTheTimeOfItsWords) {
  auto layout = [](int words, size_t* placed) {
    LoadMusicFont();
    auto score = ImportText(PoemBelowTheMusic(words));
    const uint64_t before = WordsApartSteps();
    LayoutScore(*score, 0);
    const uint64_t used = WordsApartSteps() - before;
    if (placed)
      for (int p = 0; p < score->LaidOutPages; ++p)
        ForEachPageElement(*score, p, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
          if (StandsApart(e)) *placed += p == 0 ? 1 : 1000000;
        });
    return used;
  };
  constexpr int kWords = 1200;
  size_t placed = 0;
  const uint64_t used = layout(kWords, &placed);
  EXPECT_EQ(placed, size_t{kWords});
  EXPECT_LT(used, uint64_t{400} * kWords);
  EXPECT_LT(used, 3 * layout(kWords / 2, nullptr));
}
// Five voices on Letter paper whose file marks three systems of two
// measures to a page, at staff and system distances that hold them: each
// staff's words hang below its low notes on the first two beats and the
// next staff's notes rise over their ledger lines on the last two. The
// page holds the file's three systems, the words and the high notes
// beside each other at one height, none touching the other, and the words
// stand between their staff and the next.
TEST(MusicXmlPages, APageHoldsTheFilesSystemsWhereWordsAndHighNotesStandBesideEachOther) {
  auto score = LaidOut("madrigal_words_beside_high_notes.xml");
  EXPECT_EQ(SystemsOf(*score).BarsPerPage, (std::vector<std::vector<int>>{{2, 2, 2}, {2, 2, 2}}));
  for (int p = 0; p < score->LaidOutPages; ++p) {
    const TQSCalcPage& page = *score->LayoutPages.At(p);
    std::vector<TRect> notes;
    std::vector<const TQSCalcItem*> words;
    ForEachPageElement(*score, p, [&](const TQSCalcSystem&, const TQSCalcItem& e) {
      if (!e.Item || (e.ElementType != element::Item && e.ElementType != element::Stem)) return;
      if (e.Item->ItemType == kind::Note) notes.push_back(e.Box);
      if (e.Item->ItemType == kind::Lyric && e.ElementType == element::Item) words.push_back(&e);
    });
    EXPECT_EQ(words.size(), 60u) << "page " << p + 1;
    for (const TQSCalcItem* w : words) {
      for (const TRect& n : notes) EXPECT_FALSE(Overlap(w->Box, n)) << "page " << p + 1;
      ASSERT_NE(w->Row, nullptr);
      EXPECT_GT(w->Box.Top, w->Row->BottomLine) << "page " << p + 1;
      for (int r = 0; r + 1 < page.StaffRowCount; ++r)
        if (page.StaffRows.At(r) == w->Row && page.StaffRows.At(r + 1)->System == w->Row->System)
          EXPECT_LT(w->Box.Bottom, page.StaffRows.At(r + 1)->TopLine) << "page " << p + 1;
    }
  }
}

// Where every staff row of every page stands, page by page.
std::vector<std::vector<int>> RowTops(const TQSScore& score) {
  std::vector<std::vector<int>> out;
  for (int p = 0; p < score.LaidOutPages; ++p) {
    const TQSCalcPage& page = *score.LayoutPages.At(p);
    std::vector<int> tops;
    for (int r = 0; r < page.StaffRowCount; ++r) tops.push_back(page.StaffRows.At(r)->Top);
    out.push_back(tops);
  }
  return out;
}

// What the import laid out is what the score's own file opens: saved
// without an edit and opened again, a file prints the same pages, every
// staff where it stood. A piano whose dynamics and words of the lower staff
// the file gives to that staff (the staves part no further for them), and
// slurs whose arcs the layout fitted around the notes (fitted again, not
// taken for arcs the user shaped).
TEST(MusicXmlPages, TheScoresFileReopensThePagesTheImportLaidOut) {
  for (const char* file : {"piano_tight.xml", "two_voice_slurs.xml", "orchestra_a_page_a_system.xml"}) {
    SCOPED_TRACE(file);
    auto score = LaidOut(file);
    const std::unique_ptr<TQSScore> reopened = Reopened(*score);
    EXPECT_EQ(reopened->LaidOutPages, score->LaidOutPages);
    EXPECT_EQ(SystemsOf(*reopened).BarsPerPage, SystemsOf(*score).BarsPerPage);
    EXPECT_EQ(RowTops(*reopened), RowTops(*score));
  }
}

// Which margins the page takes: those of the first measure's print (the
// first page's own) before those of the defaults, those of odd pages or of
// both before those of even ones; margins that would leave less than half
// the page to print on are not taken. The file's tenths here are 0.175 mm,
// its page 210 x 280 mm; the score's margins are 10 mm.
TEST(MusicXmlPages, ThePageTakesTheMarginsOfTheFilesFirstPage) {
  auto margins = [](const char* type, int left, int right, int top, int bottom) {
    return std::string("<page-margins") + (*type ? std::string(" type=\"") + type + "\"" : "") + "><left-margin>" +
           std::to_string(left) + "</left-margin><right-margin>" + std::to_string(right) + "</right-margin><top-margin>" +
           std::to_string(top) + "</top-margin><bottom-margin>" + std::to_string(bottom) + "</bottom-margin></page-margins>";
  };
  auto defaults = [](const std::string& pageMargins) {
    return "<defaults><scaling><millimeters>7</millimeters><tenths>40</tenths></scaling><page-layout>"
           "<page-height>1600</page-height><page-width>1200</page-width>" + pageMargins + "</page-layout></defaults>";
  };
  const std::string note = "<note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note>";
  const struct {
    const char* Name;
    std::string Head, Print;
    double Left, Right, Top, Bottom;  // tenths of a millimetre
  } cases[] = {
      {"both", defaults(margins("both", 40, 60, 80, 100)), "", 70, 105, 140, 175},
      {"odd after even", defaults(margins("even", 60, 40, 80, 100) + margins("odd", 40, 60, 80, 100)), "", 70, 105, 140, 175},
      {"even alone", defaults(margins("even", 60, 40, 80, 100)), "", 105, 70, 140, 175},
      {"the first print's", defaults(margins("", 40, 60, 80, 100)),
       "<print><page-layout>" + margins("both", 20, 20, 20, 20) + "</page-layout></print>", 35, 35, 35, 35},
      {"more than half the page", defaults(margins("both", 320, 320, 20, 20)), "", 100, 100, 100, 100},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.Name);
    auto score = ImportText(OnePart(Measure1(t.Print + note), t.Head));
    EXPECT_NEAR(score->Page.Tenths(TQSPage::dLeftMargin).Value(), t.Left, 0.05);
    EXPECT_NEAR(score->Page.Tenths(TQSPage::dRightMargin).Value(), t.Right, 0.05);
    EXPECT_NEAR(score->Page.Tenths(TQSPage::dTopMargin).Value(), t.Top, 0.05);
    EXPECT_NEAR(score->Page.Tenths(TQSPage::dBottomMargin).Value(), t.Bottom, 0.05);
  }
}

// The page takes the paper the file gives, in millimetres as its scaling
// measures them: the named size it is (within a millimetre), in either
// orientation, or a size of its own. A size no sheet of paper has, or one
// only a later page gives, leaves the score's page as it was (100 x 80 mm),
// and the rest of the file is read. Written back and read again, the page
// is the paper it was.
TEST(MusicXmlPages, ThePageTakesTheFilesPaper) {
  auto defaults = [](const char* millimeters, const char* height, const char* width) {
    return std::string("<defaults><scaling><millimeters>") + millimeters + "</millimeters><tenths>40</tenths></scaling>" +
           "<page-layout><page-height>" + height + "</page-height><page-width>" + width +
           "</page-width></page-layout></defaults>";
  };
  const std::string note = "<note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note>";
  const std::string laterPage = "<measure number=\"2\"><print new-page=\"yes\"><page-layout>"
                                "<page-height>1697</page-height><page-width>1200</page-width></page-layout></print>" +
                                note + "</measure>";
  using P = TQSPaperSize;
  constexpr TQSOrientation kUp = TQSOrientation::poPortrait, kSide = TQSOrientation::poLandscape;
  const struct {
    const char* Name;
    std::string Head, More;
    TQSPaperSize Paper;
    TQSOrientation Orientation;
    double Width, Height;  // tenths of a millimetre
  } cases[] = {
      {"Letter", defaults("7.2319", "1545", "1194"), "", P::Letter, kUp, 2159, 2794},
      {"A4", defaults("7.05556", "1683.78", "1190.55"), "", P::A4, kUp, 2100, 2970},
      {"A4 on its side", defaults("7.05556", "1190.55", "1683.78"), "", P::A4, kSide, 2970, 2100},
      {"Tabloid on its side", defaults("7.2319", "1545", "2388"), "", P::Ledger, kUp, 4318, 2794},
      {"a size of its own", defaults("7", "1828.57", "1371.43"), "", P::Custom, kUp, 2400, 3200},
      {"a wide size of its own", defaults("7", "1000", "1600"), "", P::Custom, kSide, 2800, 1750},
      {"none", defaults("7", "0", "1200"), "", P::Custom, kUp, 1000, 800},
      {"negative", defaults("7", "-1697", "-1200"), "", P::Custom, kUp, 1000, 800},
      {"no number", defaults("7", "NaN", "1200"), "", P::Custom, kUp, 1000, 800},
      {"a stamp", defaults("7", "160", "120"), "", P::Custom, kUp, 1000, 800},
      {"a wall", defaults("7", "160000", "120000"), "", P::Custom, kUp, 1000, 800},
      {"a later page's", "", laterPage, P::Custom, kUp, 1000, 800},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.Name);
    auto score = ImportText(OnePart(Measure1(note) + t.More, t.Head));
    EXPECT_EQ(score->Page.PaperSize(), t.Paper);
    EXPECT_EQ(score->Page.Orientation(), t.Orientation);
    EXPECT_NEAR(score->Page.Tenths(TQSPage::dWidth).Value(), t.Width, 0.05);
    EXPECT_NEAR(score->Page.Tenths(TQSPage::dHeight).Value(), t.Height, 0.05);
    EXPECT_EQ(RestsOf(*LastPiece(*score)->GetPart(0)->GetMeasure(0)).size(), 1u);
    if (t.Head.empty() || t.Width == 1000) continue;
    const std::string written = ExportText(*score, *LastPiece(*score));
    auto back = ImportText(written);
    EXPECT_EQ(back->Page.PaperSize(), t.Paper);
    EXPECT_EQ(back->Page.Orientation(), t.Orientation);
    EXPECT_NEAR(back->Page.Tenths(TQSPage::dWidth).Value(), t.Width, 0.05);
    EXPECT_NEAR(back->Page.Tenths(TQSPage::dHeight).Value(), t.Height, 0.05);
  }
  // The title and the composer the file's work and identification give,
  // set before the page took the file's size, keep to the page's middle
  // and its right margin.
  const std::string named = "<work><work-title>Suite</work-title></work>"
                            "<identification><creator type=\"composer\">Ann Lee</creator></identification>";
  auto wide = ImportText(OnePart(Measure1(note), named + defaults("7.05556", "1190.55", "1683.78")));
  auto kept = ImportText(OnePart(Measure1(note), named + defaults("7.05556", "0", "1683.78")));
  auto textX = [](const TQSScore& score, const std::string& line) {
    for (TQSItem* item : score.Items)
      if (item->ItemType == kind::Text && static_cast<TQSText*>(item)->Lines.at(0) == line)
        return static_cast<int>(static_cast<TQSText*>(item)->Fields.X);
    return INT_MIN;
  };
  auto units = [](long double tenths) { return Round(static_cast<double>(tenths) * ScreenPixelsPerInch() / 254.0) * 8; };
  EXPECT_NEAR(textX(*wide, "Suite") - textX(*kept, "Suite"), (units(2970) - units(1000)) / 2, 8);
  EXPECT_NEAR(textX(*wide, "Ann Lee") - textX(*kept, "Ann Lee"), units(2970 - 100) - units(1000 - 100), 8);
}

// A piano piece its file sets on A4 turned on its side, three systems a
// page, and a song on Letter are laid out on that paper: the file's
// systems and pages, each system from the left margin to the right one of
// the file's page (within a pixel) and above its bottom margin.
TEST(MusicXmlPages, APieceStandsOnTheFilesPaper) {
  const struct {
    const char* File;
    double Width, Height;  // tenths of a millimetre
    std::vector<std::vector<int>> Bars;
  } cases[] = {
      {"landscape_piano.xml", 2970, 2100, {{4, 4, 4}, {4, 4, 4}}},
      {"voice_and_piano.xml", 2159, 2794, {}},
  };
  auto units = [](long double tenths) { return Round(static_cast<double>(tenths) * ScreenPixelsPerInch() / 254.0) * 8; };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.File);
    auto score = LaidOut(t.File);
    const TQSPage& page = score->Page;
    EXPECT_NEAR(page.Tenths(TQSPage::dWidth).Value(), t.Width, 0.05);
    EXPECT_NEAR(page.Tenths(TQSPage::dHeight).Value(), t.Height, 0.05);
    if (!t.Bars.empty()) EXPECT_EQ(SystemsOf(*score).BarsPerPage, t.Bars);
    const int left = units(page.Tenths(TQSPage::dLeftMargin).Value());
    const int right = units(t.Width - page.Tenths(TQSPage::dRightMargin).Value());
    const int bottom = units(t.Height - page.Tenths(TQSPage::dBottomMargin).Value());
    for (int p = 0; p < score->LaidOutPages; ++p) {
      const TQSCalcPage& laid = *score->LayoutPages.At(p);
      for (int s = 0; s < laid.SystemCount; ++s) {
        const TQSCalcSystem& system = *laid.Systems.At(s);
        EXPECT_GE(system.Left, left) << "page " << p + 1 << " system " << s + 1;
        EXPECT_NEAR(system.Right, right, 8) << "page " << p + 1 << " system " << s + 1;
        EXPECT_LE(system.Bottom, bottom) << "page " << p + 1 << " system " << s + 1;
      }
    }
  }
}

// Pieces whose files break their systems end with a last system as wide
// as the file sets it: one as wide as the file's other systems ends at the
// right margin as they do, and a short one keeps its music at its natural
// width, well short of the margin.
TEST(MusicXmlPages, TheLastSystemIsAsWideAsTheFileSetsIt) {
  const struct {
    const char* File;
    bool Full;
  } cases[] = {
      {"madrigal_two_systems_a_page.xml", true},
      {"hymn_long_words.xml", true},
      {"crowded_systems.xml", false},
      {"hymn_tight_systems.xml", false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.File);
    auto score = LaidOut(t.File);
    ASSERT_GE(score->LaidOutPages, 1);
    const TQSCalcSystem* last = nullptr;
    int lastRight = 0;
    for (int p = 0; p < score->LaidOutPages; ++p) {
      const TQSCalcPage& page = *score->LayoutPages.At(p);
      for (int s = 0; s < page.SystemCount; ++s) {
        const TQSCalcSystem& system = *page.Systems.At(s);
        for (int m = 0; m < system.MeasureCount; ++m)
          if (!system.Measures.At(m)->IsEmpty) {
            last = &system;
            lastRight = system.Measures.At(m)->Box.Right;
          }
      }
    }
    ASSERT_TRUE(last);
    const int line = last->Right - last->Left;
    if (t.Full)
      EXPECT_GE(lastRight, last->Right - line / 50);
    else
      EXPECT_LT(lastRight, last->Left + line * 3 / 4);
  }
}

// A drum set part as other programs write it: hi-hat, crash and ride with
// cross heads, the ride's bell with a diamond, a tom with a triangle (which
// the score cannot draw) and snare and bass drum with normal heads. Each
// note keeps its place on the staff and the key its instrument plays; the
// head is drawn as the file asks where the score has that head. The ride
// and its bell stand on the same line and differ by their heads alone.
TEST(MusicXmlPages, DrumHeadsKeepTheirKeys) {
  auto score = LaidOut("drum_heads.xml");
  enum THead { Normal, Cross, Diamond };
  const struct {
    int Step, Octave, Key;
    THead Head;
  } expected[] = {{4, 5, 42, Cross}, {4, 5, 42, Cross},   {3, 5, 51, Cross},  {3, 5, 53, Diamond},
                  {5, 5, 49, Cross}, {2, 5, 47, Normal},  {0, 5, 37, Normal}, {3, 4, 35, Normal}};
  std::vector<const TQSNote*> notes;
  for (TQSMeasure* m : score->GetPiece(0)->GetPart(0)->MeasureList())
    for (TQSItem* item : m->Items)
      if (item->ItemType == kind::Note) notes.push_back(static_cast<const TQSNote*>(item));
  ASSERT_EQ(notes.size(), std::size(expected));
  for (size_t i = 0; i < notes.size(); ++i) {
    const TQSNote& n = *notes[i];
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_EQ(n.Fields.Pitch, MakePitch(expected[i].Octave + 1, expected[i].Step));  // octaves counted from MIDI key 0
    EXPECT_EQ(n.SoundingKey, expected[i].Key);
    const int style = n.Fields.HeadStyle;
    const TQSDrumInstrument* drum =
        headstyle::IsDrum(style) ? score->GetDrumInstrument(style - headstyle::FirstDrum) : nullptr;
    const THead head = drum && drum->GlyphByte == glyphs::NoteheadXBlack         ? Cross
                       : drum && drum->GlyphByte == glyphs::NoteheadDiamondBlack ? Diamond
                       : style == headstyle::Normal                             ? Normal
                                                                                : THead(-1);
    EXPECT_EQ(head, expected[i].Head) << "style " << style;
    const TQSCalcItem* e = ElementOf(*score, &n);
    ASSERT_TRUE(e);
    EXPECT_GT(e->Box.Right, e->Box.Left);
  }
}

// A dynamic and a hairpin the file starts on the same note, below the
// staff and above it, in two directions or in one: the hairpin begins after
// the dynamic on its line, as engravers set them, and neither touches a
// note or a stem.
TEST(MusicXmlPages, AHairpinStartsAfterItsDynamic) {
  auto score = LaidOut("dynamics_and_hairpins.xml");
  std::vector<const TQSCalcItem*> letters, hairpins, music;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Stem) music.push_back(&e);
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Note) music.push_back(&e);
    if (e.Item->ItemType != kind::Dynamics) return;
    const int k = static_cast<const TQSMark*>(e.Item)->Fields.Kind;
    (dynamic::IsHairpinKind(k) ? hairpins : letters).push_back(&e);
  });
  ASSERT_EQ(letters.size(), 3u);
  ASSERT_EQ(hairpins.size(), 3u);
  for (const TQSCalcItem* h : hairpins) {
    const auto dynamic = std::find_if(letters.begin(), letters.end(), [&](const TQSCalcItem* d) {
      return d->Item->GetMeasure() == h->Item->GetMeasure() && d->Item->TimePosition() == h->Item->TimePosition();
    });
    ASSERT_NE(dynamic, letters.end());
    const TRect& d = (*dynamic)->Box;
    SCOPED_TRACE("hairpin of measure " + std::to_string(h->Item->GetMeasure()->Index + 1));
    EXPECT_GE(h->Box.Left, d.Right);
    const int middle = (h->Box.Top + h->Box.Bottom) / 2;
    EXPECT_GT(middle, d.Top);
    EXPECT_LT(middle, d.Bottom);
    for (const TQSCalcItem* m : music) {
      EXPECT_FALSE(Overlap(h->Box, m->Box));
      EXPECT_FALSE(Overlap(d, m->Box));
    }
  }
}

// Instrument names with a flat, a sharp and a natural ("Clarinet in B♭")
// in a text font that has no glyph for some of them: the page draws no
// character in a font that lacks it; the signs it lacks are music signs
// right after the letter they follow.
TEST(MusicXmlPages, SignsInNamesAreDrawnWithTheMusicFont) {
  auto score = LaidOut("transposing_names.xml");
  TQSPageView view;
  score->AttachWindow(&view);
  view.Zoom = 100;
  view.Style = wsExport;
  TRecordingCanvas rec;
  view.PaintPage(0, rec.Canvas, nullptr, 100, 100, 0, 0);
  score->DetachWindow(&view);
  // The notes and keys have no flat and no natural: those come from the
  // names.
  std::set<int> signs;
  for (const TCanvasOp& op : rec.Recorder->CanvasOps()) {
    if (op.Kind != TCanvasOpKind::Text || op.Text.empty()) continue;
    if (op.Font.Name == MusicFontName) {
      signs.insert(MusicGlyphCode(op.Text[0]));
      continue;
    }
    EXPECT_TRUE(FontHasGlyphs(op.Font, op.Text)) << Utf16ToUtf8(op.Text) << " in " << op.Font.Name;
  }
  EXPECT_TRUE(signs.count(glyphs::AccidentalFlat));
  EXPECT_TRUE(signs.count(glyphs::AccidentalNatural));
}

// Grace notes (slashed eighths, a beamed pair of sixteenths, a chord, one
// with a sharp of its own) before main notes with a sharp, flat, natural
// or double sharp: the main note's accidental keeps clear of the grace
// notes' heads, stems and signs, with room for the flag of an unbeamed
// grace note between.
TEST(MusicXmlPages, AccidentalsKeepClearOfTheGraceNotesBefore) {
  auto score = LaidOut("grace_accidentals.xml");
  std::vector<std::pair<const TQSCalcItem*, int>> accidentals, graces;  // with their note's tick
  int space = 0;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (!e.Item || e.Box.Right <= e.Box.Left) return;
    if (e.Row) space = (e.Row->BottomLine - e.Row->TopLine) / 4;
    const TQSNote* note = dynamic_cast<const TQSNote*>(e.Item);
    if (e.Item->ItemType == kind::Accidental)
      note = dynamic_cast<const TQSNote*>(static_cast<const TQSItemHolder*>(e.Item->Owner()));
    if (!note) return;
    const bool grace = note->GraceGroup() != nullptr;
    const int tick = grace ? note->GraceGroup()->TimePosition() : note->TimePosition();
    const int measure = (grace ? static_cast<const TQSItem*>(note->GraceGroup()) : note)->GetMeasure()->Index;
    if (grace) graces.push_back({&e, measure * 4096 + tick});
    else if (e.Item->ItemType == kind::Accidental) accidentals.push_back({&e, measure * 4096 + tick});
  });
  ASSERT_GT(space, 0);
  ASSERT_EQ(accidentals.size(), 20u);
  int checked = 0;
  for (const auto& [acc, at] : accidentals)
    for (const auto& [g, gat] : graces) {
      if (gat != at) continue;
      ++checked;
      EXPECT_GE(acc->Box.Left - g->Box.Right, space / 2) << "measure " << at / 4096 + 1 << " tick " << at % 4096;
    }
  EXPECT_GE(checked, 40);
}

// Grace notes before main notes without accidentals (a slashed eighth
// before a chord with its stem down, before notes with their stems up and
// down, a beamed pair of sixteenths, one with its stem down): the last
// grace note's head and stem keep clear of the main note's heads, with
// room for the flag of an unbeamed grace note between.
TEST(MusicXmlPages, GraceNotesKeepClearOfTheirMainNote) {
  auto score = LaidOut("grace_plain.xml");
  std::map<int, int> graceRight, mainLeft;  // by measure and tick
  int space = 0;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    const auto* note = dynamic_cast<const TQSNote*>(e.Item);
    if (!note || e.Box.Right <= e.Box.Left) return;
    if (e.Row) space = (e.Row->BottomLine - e.Row->TopLine) / 4;
    const TQSVorschlag* group = note->GraceGroup();
    const TQSItem* placed = group ? static_cast<const TQSItem*>(group) : note;
    const int at = placed->GetMeasure()->Index * 4096 + placed->TimePosition();
    if (group) {
      int& right = graceRight.try_emplace(at, INT_MIN).first->second;
      right = std::max(right, e.Box.Right);
    } else if (e.ElementType == element::Item) {
      int& left = mainLeft.try_emplace(at, INT_MAX).first->second;
      left = std::min(left, e.Box.Left);
    }
  });
  ASSERT_GT(space, 0);
  ASSERT_EQ(graceRight.size(), 6u);
  for (const auto& [at, right] : graceRight) {
    ASSERT_TRUE(mainLeft.count(at)) << "measure " << at / 4096 + 1 << " tick " << at % 4096;
    EXPECT_GE(mainLeft[at] - right, space / 2) << "measure " << at / 4096 + 1 << " tick " << at % 4096;
  }
}

// A piano part whose file leaves no room between its staves for the
// dynamics and hairpins of the right hand (below it) and of the left hand
// (above it) over ledger-line notes: the staves move apart, each mark
// stands between them on its own side, and none touches a note, a stem or
// another mark.
TEST(MusicXmlPages, StavesMoveApartForTheMarksBetweenThem) {
  auto score = LaidOut("piano_tight.xml");
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  const TQSCalcStaff& upper = *page.StaffRows.At(0);
  const TQSCalcStaff& lower = *page.StaffRows.At(1);
  std::vector<const TQSCalcItem*> marks, music;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Stem) music.push_back(&e);
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Dynamics) marks.push_back(&e);
    if (e.Item->ItemType == kind::Note) music.push_back(&e);
  });
  ASSERT_EQ(marks.size(), 9u);
  int upperMarks = 0;
  for (const TQSCalcItem* m : marks) {
    const auto* mark = static_cast<const TQSMark*>(m->Item);
    const bool ofLower = mark->Fields.Kind == dynamic::kMezzoForte;
    upperMarks += !ofLower;
    SCOPED_TRACE("dynamics kind " + std::to_string(mark->Fields.Kind) + " at " + std::to_string(m->Box.Left));
    EXPECT_GE(m->Box.Top, upper.BottomLine);
    EXPECT_LE(m->Box.Bottom, lower.TopLine);
    for (const TQSCalcItem* n : music) EXPECT_FALSE(Overlap(m->Box, n->Box)) << "on a note or stem";
    for (const TQSCalcItem* o : marks)
      if (o != m) EXPECT_FALSE(Overlap(m->Box, o->Box)) << "on another mark";
  }
  EXPECT_EQ(upperMarks, 6);
  // The right hand's marks stand above the left hand's.
  for (const TQSCalcItem* a : marks)
    for (const TQSCalcItem* b : marks)
      if (static_cast<const TQSMark*>(a->Item)->Fields.Kind != dynamic::kMezzoForte &&
          static_cast<const TQSMark*>(b->Item)->Fields.Kind == dynamic::kMezzoForte)
        EXPECT_LT(a->Box.Top, b->Box.Top);
}

// Tempo words and metronome marks as other programs write them: a
// metronome mark the words also spell out is printed once, as the tempo
// mark beside the words; alla breve keeps its cut sign; words, marks and
// notes keep apart and inside the line.
TEST(MusicXmlPages, TempoMarksArePrintedOnce) {
  auto score = LaidOut("tempi.xml");
  std::vector<std::string> words;
  std::vector<std::pair<int, int>> tempi, played;  // beat kind, per minute
  std::vector<const TQSCalcItem*> drawn, notes;
  const TQSCalcSystem* system = nullptr;
  ForEachElement(*score, [&](int, const TQSCalcSystem& s, const TQSCalcItem& e) {
    system = &s;
    if (e.ElementType == element::Stem) notes.push_back(&e);
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Note) notes.push_back(&e);
    if (e.Item->ItemType == kind::Term) {
      words.push_back(static_cast<const TQSLyric*>(e.Item)->Lines.at(0));
      drawn.push_back(&e);
    }
    if (e.Item->ItemType == kind::Tempo) {
      const auto* mark = static_cast<const TQSMark*>(e.Item);
      played.push_back({mark->Fields.Kind, mark->Fields.Value});
      if (mark->IsUnprintedTempo()) return;
      tempi.push_back({mark->Fields.Kind, mark->Fields.Value});
      drawn.push_back(&e);
    }
  });
  EXPECT_EQ(words, (std::vector<std::string>{"Allegro", "Alla breve", "rit.", "Più mosso"}));
  // Half = 80; the dotted quarter = 60 as the quarter = 90 it plays; the
  // quarter = 96 of "Più mosso (♩ = 96)". The tempo of rit. plays, but
  // the file prints the word alone.
  EXPECT_EQ(tempi, (std::vector<std::pair<int, int>>{{1, 80}, {2, 90}, {2, 96}}));
  EXPECT_EQ(played, (std::vector<std::pair<int, int>>{{1, 80}, {2, 90}, {2, 80}, {2, 96}}));
  const auto meter = ItemsOf<TQSMark>(*LastPiece(*score)->GetColumn(1), kind::Meter);
  ASSERT_EQ(meter.size(), 1u);
  EXPECT_EQ(meter[0]->Fields.Style, TQSMark::kMeterCut);
  ASSERT_NE(system, nullptr);
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_LE(drawn[i]->Box.Right, system->Right) << "past the end of the line";
    for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_FALSE(Overlap(drawn[i]->Box, drawn[j]->Box)) << i << " on " << j;
    for (const TQSCalcItem* n : notes) EXPECT_FALSE(Overlap(drawn[i]->Box, n->Box)) << i << " on a note";
  }
  // The last mark stands beside its words, at their height.
  TRect pm, mark;
  for (const TQSCalcItem* d : drawn) {
    if (d->Item->ItemType == kind::Term && static_cast<const TQSLyric*>(d->Item)->Lines.at(0) == "Più mosso") pm = d->Box;
    if (d->Item->ItemType == kind::Tempo && static_cast<const TQSMark*>(d->Item)->Fields.Value == 96) mark = d->Box;
  }
  EXPECT_GE(mark.Left, pm.Right);
  EXPECT_LT(mark.Top, pm.Bottom);
  EXPECT_GT(mark.Bottom, pm.Top);
}

// The metronome marks a page painted in a style shows: each one's "=" and
// number, with its colour.
std::vector<std::pair<std::u16string, uint32_t>> PaintedMetronomes(TQSScore& score, TQSWindowStyle style) {
  std::vector<std::pair<std::u16string, uint32_t>> found;
  for (const TCanvasOp& op : PaintedPage(score, 0, style))
    if (op.Kind == TCanvasOpKind::Text && !op.Text.empty() && op.Text[0] == u'=') found.emplace_back(op.Text, op.Font.Color);
  return found;
}

// Tempo words that play their tempo through a sound ("rall." at 84, "a
// tempo" at 100) and a tempo the file only sounds (92, beside empty
// words), after "Moderato" with its metronome mark: the page prints the
// one metronome mark and the words, each other tempo still plays from
// its place; the printed page (and its preview and export) shows one
// "=", the view shows every tempo, those only heard in grey; the export
// writes the other tempi as bare sounds, and the native file keeps them
// unprinted.
TEST(MusicXmlPages, TempoTheFileOnlySoundsIsNotPrinted) {
  auto score = LaidOut("tempo_words_with_sound.xml");
  const auto tempi = [](const TQSScore& s) {
    std::vector<std::tuple<int, int, bool, bool>> found;  // per minute, tick, printed, takes room
    ForEachElement(s, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.ElementType != element::Item || !e.Item || e.Item->ItemType != kind::Tempo) return;
      const auto* mark = static_cast<const TQSMark*>(e.Item);
      found.emplace_back(mark->Fields.Value, mark->Fields.Time, !mark->IsUnprintedTempo(), !TakesNoRoom(e));
    });
    return found;
  };
  const std::vector<std::tuple<int, int, bool, bool>> expected{
      {100, 0, true, true}, {84, 0, false, false}, {100, 0, false, false}, {92, 128, false, false}};
  EXPECT_EQ(tempi(*score), expected);
  // Each tempo plays from its place: the measures last as long as their
  // three quarters take at the tempi in force.
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  std::vector<double> lasts;
  for (int s = 0; s < page.SystemCount; ++s)
    for (int m = 0; m < page.Systems.At(s)->MeasureCount; ++m)
      if (const TQSCalcMeasure* slot = page.Systems.At(s)->Measures.At(m); slot->MeasureIndex < 4)
        lasts.push_back(slot->EndMs - slot->StartMs);
  const auto quarters = [](double n, double perMinute) { return n * 60000 / perMinute; };
  ASSERT_EQ(lasts.size(), 4u);
  EXPECT_NEAR(lasts[0], quarters(3, 100), 0.01);
  EXPECT_NEAR(lasts[1], quarters(3, 84), 0.01);
  EXPECT_NEAR(lasts[2], quarters(1, 100) + quarters(2, 92), 0.01);
  EXPECT_NEAR(lasts[3], quarters(3, 92), 0.01);
  // The printed page shows one metronome mark's "=", the view all four.
  using TPainted = std::vector<std::pair<std::u16string, uint32_t>>;
  for (TQSWindowStyle style : {wsPrint, wsExport, wsPreview})
    EXPECT_EQ(PaintedMetronomes(*score, style), (TPainted{{u"=100", clBlack}})) << style;
  EXPECT_EQ(PaintedMetronomes(*score, wsNormal),
            (TPainted{{u"=100", clBlack}, {u"=84", clGray}, {u"=100", clGray}, {u"=92", clGray}}));
  // The export writes one metronome and every tempo's sound.
  const std::string xml = ExportText(*score, *LastPiece(*score));
  size_t metronomes = 0;
  for (size_t i = xml.find("<metronome"); i != std::string::npos; i = xml.find("<metronome", i + 1)) ++metronomes;
  EXPECT_EQ(metronomes, 1u);
  for (const char* sound : {"<sound tempo=\"84\"/>", "<sound tempo=\"100\"/>", "<sound tempo=\"92\"/>"})
    EXPECT_NE(xml.find(sound), std::string::npos) << sound;
  // And the score's own file keeps them so.
  EXPECT_EQ(tempi(*Reopened(*score)), expected);
}

// A concertino's clarinet and piano both give bar 38 its metronome mark,
// the clarinet's an eighth after the bar's start (where its "Andante"
// begins), the piano's at the start: the score shows one mark, where the
// first of them stands, and prints it once; the tempo plays from there.
TEST(MusicXmlPages, AMetronomeMarkOfTwoPartsPrintsOnce) {
  auto score = LaidOut("tempo_in_two_parts.xml");
  const TQSColumn* column = LastPiece(*score)->GetColumn(1);
  ASSERT_TRUE(column);
  const auto marks = ItemsOf<TQSMark>(*column, kind::Tempo);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]->Fields.Time, 0);
  EXPECT_EQ(marks[0]->Fields.Value, 90);
  EXPECT_EQ(PaintedMetronomes(*score, wsPrint), (std::vector<std::pair<std::u16string, uint32_t>>{{u"=90", clBlack}}));
}

// A chorale written for one page with a small staff (5.2 mm): the file's
// scaling becomes the score's scale, and the chorale fits on one page.
TEST(MusicXmlPages, TheFilesScalingSetsTheStaffSize) {
  auto score = LaidOut("chorale_scaling.xml");
  const double ownStaff = static_cast<double>(score->Page.Tenths(TQSPage::dLineSpace).Value()) * 4;
  EXPECT_NEAR(score->Scale, 100 * 52 / ownStaff, 1);
  EXPECT_EQ(score->LaidOutPages, 1);
  EXPECT_EQ(LandingOf(*score, 15).Page, 0);
  EXPECT_TRUE(LandingOf(*score, 21).OpensSystem);
}

// What the score holds of other signs: a courtesy accidental the file
// shows (the key's sharp, a sharp repeated in its measure) is shown; a
// trill's wavy line runs to the end of the note where the file stops it,
// inside its measure and over the barline; a glissando is the score's
// glissando sign after its first note.
TEST(MusicXmlPages, CourtesyAccidentalsAndTrillLines) {
  auto score = LaidOut("signs_and_lines.xml");
  const TQSPart& part = *LastPiece(*score)->GetPart(0);
  std::vector<int> signed_;
  for (TQSNote* n : NotesOf(*part.GetMeasure(0)))
    signed_.push_back(static_cast<int>(ItemsOf<TQSMark>(*n, kind::Accidental).size()));
  EXPECT_EQ(signed_, (std::vector<int>{0, 1, 1, 1}));
  std::vector<const TQSCalcItem*> trills;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Trill) trills.push_back(&e);
  });
  ASSERT_GE(trills.size(), 2u);
  const auto* first = static_cast<const TQSMark*>(trills[0]->Item);
  const auto* second = static_cast<const TQSMark*>(trills.back()->Item);
  EXPECT_EQ(first->Fields.Value, 3 * kTicksQuarter);
  EXPECT_EQ(second->Fields.Value, 6 * kTicksQuarter);
  // The first line reaches the last of its notes, past the one between.
  const std::vector<TQSNote*> m2 = NotesOf(*part.GetMeasure(1));
  EXPECT_GT(trills[0]->Box.Right, ElementOf(*score, m2[2])->Box.Right);
  EXPECT_LT(trills[0]->Box.Right, ElementOf(*score, m2[3])->Box.Right);
  // The second runs on into the next measure, to the end of its note.
  const std::vector<TQSNote*> m4 = NotesOf(*part.GetMeasure(3));
  EXPECT_GT(trills.back()->Box.Right, ElementOf(*score, m4[0])->Box.Right);
  EXPECT_LT(trills.back()->Box.Right, ElementOf(*score, m4[1])->Box.Right);
  // A glissando from that note falls to the next.
  const auto glissandi = ItemsOf<TQSMark>(*m4[0], kind::Glissando);
  ASSERT_EQ(glissandi.size(), 1u);
  EXPECT_EQ(glissandi[0]->Fields.Kind, 1);
  EXPECT_TRUE(ItemsOf<TQSMark>(*m4[1], kind::Glissando).empty());
}

// Grace chords stand in one column each, their stems reaching as far as
// the chord's longest; a grace C before a main C sharp takes no natural.
TEST(MusicXmlPages, GraceChordsStandInColumns) {
  auto score = LaidOut("grace_chords.xml");
  const TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
  std::vector<std::vector<const TQSNote*>> groups;
  for (TQSItem* item : m.Items)
    if (auto* group = dynamic_cast<const TQSVorschlag*>(item)) {
      groups.emplace_back();
      for (TQSItem* g : group->Items) groups.back().push_back(static_cast<const TQSNote*>(g));
    }
  ASSERT_EQ(groups.size(), 3u);
  ASSERT_EQ(groups[1].size(), 4u);
  auto head = [&](const TQSNote* n) { return ElementOf(*score, n)->Box; };
  auto stemTop = [&](const TQSNote* n) {
    int top = 0;
    ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.Item == n && e.ElementType == element::Stem) top = e.Box.Top;
    });
    return top;
  };
  // (E5 G5), (C5 E5) (D5 F5): the notes of a chord in one column.
  for (auto [a, b] : {std::pair{groups[0][0], groups[0][1]}, {groups[1][0], groups[1][1]}, {groups[1][2], groups[1][3]}}) {
    EXPECT_EQ(head(a).Left, head(b).Left);
    EXPECT_EQ(stemTop(a), stemTop(b));
  }
  EXPECT_LT(head(groups[1][1]).Right, head(groups[1][2]).Left + 1);
  EXPECT_TRUE(ItemsOf<TQSMark>(*groups[1][0], kind::Accidental).empty());
}

// Ties of a chord part to both sides, the highest above and the lowest
// below, the middle one away from the stem; a tie the file orients over
// the heads arcs over them.
TEST(MusicXmlPages, TiesTakeTheSideOfTheirChordOrOfTheFile) {
  auto score = LaidOut("ties.xml");
  const TQSPart& part = *LastPiece(*score)->GetPart(0);
  auto tieOf = [](const TQSNote* n) -> const TQSLiga* {
    for (TQSItem* item : n->Items)
      if (auto* l = dynamic_cast<const TQSLiga*>(item); l && l->EndFromStart()) return l;
    return nullptr;
  };
  std::vector<std::pair<int, bool>> sides;  // pitch line, below
  for (int m = 0; m < 2; ++m)
    for (const TQSNote* n : NotesOf(*part.GetMeasure(m)))
      if (const TQSLiga* tie = tieOf(n)) sides.push_back({PitchLine(n->Fields.Pitch), tie->IsBelow()});
  ASSERT_EQ(sides.size(), 4u);
  std::sort(sides.begin(), sides.begin() + 3);
  EXPECT_TRUE(sides[0].second);   // C4
  EXPECT_TRUE(sides[1].second);   // E4, away from the stem
  EXPECT_FALSE(sides[2].second);  // G4
  EXPECT_FALSE(sides[3].second);  // A4, over as the file says
  // Drawn on those sides of their heads.
  for (int m = 0; m < 2; ++m)
    for (const TQSNote* n : NotesOf(*part.GetMeasure(m))) {
      const TQSLiga* tie = tieOf(n);
      if (!tie) continue;
      const TQSCalcItem* arc = ElementOf(*score, tie);
      const TRect head = ElementOf(*score, n)->Box;
      ASSERT_NE(arc, nullptr);
      if (tie->IsBelow()) {
        EXPECT_GT(arc->Box2.Top, (head.Top + head.Bottom) / 2);
      } else {
        EXPECT_LT(arc->Box2.Top, (head.Top + head.Bottom) / 2);
      }
    }
}

// Chords of thousands of notes (three octaves of steps over and over):
// tied on, one chord a measure, to the chord of the next; two such chords
// in one measure; one chord a sharp on every note. Reading and laying
// them out costs what they hold, not the square of their notes: ordering
// each chord, placing its notes on the staff, giving its ties their sides
// and finding the note each tie comes from. Every note of a later tied
// chord continues a note of the chord before.
TEST(MusicXmlPages, ChordsOfThousandsOfNotesCostWhatTheyHold) {
  struct TShape {
    const char* Name;
    int Chords, PerMeasure;
    bool Tied;
  };
  auto steps = [] { return mxml::ChordNotesLookedAt() + TQSMeasure::ArrangeSteps() + TiedEventSteps(); };
  auto layout = [&](const TShape& t, int notes, int* tied) {
    LoadMusicFont();
    const uint64_t before = steps();
    auto score = ImportText(ChordsOfNotes(t.Chords, notes, t.PerMeasure, t.Tied));
    LayoutScore(*score, 0);
    const uint64_t used = steps() - before;
    if (tied) {
      const TQSPart& part = *LastPiece(*score)->GetPart(0);
      for (int m = 0; m < part.MeasureCount(); ++m)
        for (const TQSNote* n : NotesOf(*part.GetMeasure(m))) *tied += (n->SelectFlags & TQSNote::kSelectTiedFromPrevious) != 0;
    }
    return used;
  };
  constexpr int kNotes = 2000;
  for (const TShape& t : {TShape{"tied on, a chord a measure", 3, 1, true}, TShape{"tied on in one measure", 2, 2, true},
                          TShape{"sharps", 1, 1, false}}) {
    SCOPED_TRACE(t.Name);
    int tied = 0;
    const uint64_t used = layout(t, kNotes, &tied);
    EXPECT_EQ(tied, t.Tied ? kNotes * (t.Chords - 1) : 0);
    EXPECT_LT(used, uint64_t{40} * kNotes * t.Chords);
    EXPECT_LT(used, 3 * layout(t, kNotes / 2, nullptr));
  }
}

// The steps of the whole way from reading a MusicXML document through the
// layout's play order to saving it again as MusicXML; the file saved.
uint64_t StepsToSaveAgain(const std::string& document, std::string* written) {
  const auto steps = [] {
    return mxml::ChordNotesLookedAt() + TQSMeasure::ArrangeSteps() + TiedEventSteps() + EventListSteps() +
           VoiceHeadSteps() + MusicXmlExportSteps();
  };
  LoadMusicFont();
  const uint64_t before = steps();
  auto score = ImportText(document);
  const std::string xml = ExportText(*score, *LastPiece(*score));
  const uint64_t used = steps() - before;
  if (written) *written = xml;
  return used;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The same chords opened and saved again as MusicXML: the whole way, from
// reading the file through the layout's play order to writing every note
// with its ties, costs what they hold, not the square of a chord's notes
// (each note's ties, its tuplet and its lyrics are found without going
// through its measure again). Every note tied on is written tied.
TEST(MusicXmlPages, ChordsOfThousandsOfNotesAreSavedInTheTimeOfTheirNotes) {
  struct TShape {
    const char* Name;
    int Chords, PerMeasure;
    bool Tied;
  };
  auto save = [&](const TShape& t, int notes, std::string* written) {
    return StepsToSaveAgain(ChordsOfNotes(t.Chords, notes, t.PerMeasure, t.Tied), written);
  };
  constexpr int kNotes = 2000;
  for (const TShape& t : {TShape{"tied on, a chord a measure", 3, 1, true}, TShape{"tied on in one measure", 2, 2, true},
                          TShape{"sharps", 1, 1, false}}) {
    SCOPED_TRACE(t.Name);
    std::string xml;
    const uint64_t used = save(t, kNotes, &xml);
    EXPECT_EQ(Occurrences(xml, "<tie type=\"start\"/>"), t.Tied ? kNotes * (t.Chords - 1) : 0);
    EXPECT_EQ(Occurrences(xml, "<tie type=\"stop\"/>"), t.Tied ? kNotes * (t.Chords - 1) : 0);
    EXPECT_LT(used, uint64_t{80} * kNotes * t.Chords);
    EXPECT_LT(used, 3 * save(t, kNotes / 2, nullptr));
  }
}

// Measures of thousands of whole notes at their first tick in four voices
// taking turns, opened and saved again as MusicXML: the whole way costs
// what they hold, not the square of a measure's notes (each note's signs,
// the tremolo it may end and the grace notes before it are found without
// going through its measure again). Every note is written, in its voice.
TEST(MusicXmlPages, VoicesOfThousandsOfNotesAtOneTickAreSavedInTheTimeOfTheirNotes) {
  constexpr int kMeasures = 2, kNotes = 2000;
  std::string xml;
  const uint64_t used = StepsToSaveAgain(NotesAtOneTick(kMeasures, kNotes, false), &xml);
  EXPECT_EQ(Occurrences(xml, "<note>"), kMeasures * kNotes);
  for (int voice = 1; voice <= 4; ++voice)
    EXPECT_EQ(Occurrences(xml, "<voice>" + std::to_string(voice) + "</voice>"), kMeasures * kNotes / 4)
        << "voice " << voice;
  EXPECT_LT(used, uint64_t{80} * kNotes * kMeasures);
  EXPECT_LT(used, 3 * StepsToSaveAgain(NotesAtOneTick(kMeasures, kNotes / 2, false), nullptr));
}

// A tremolo between two notes is the score's strokes beside the first
// note, in the room before the second: halfway along the stems on their
// side, level with the heads of whole notes. Both notes keep the value the
// file writes and sound half of it. A single-note tremolo stays on its
// stem.
TEST(MusicXmlPages, TremolosStandBetweenTheirTwoNotes) {
  auto score = LaidOut("tremolos.xml");
  const TQSPart& part = *LastPiece(*score)->GetPart(0);
  const struct {
    int Measure, Time, Strokes;
    bool Between;
  } kTremolos[] = {{0, 0, 3, false}, {0, 256, 3, true}, {1, 0, 2, true}};
  std::vector<const TQSMark*> found;
  for (int m = 0; m < 2; ++m)
    for (const TQSMark* t : ItemsOf<TQSMark>(*part.GetMeasure(m), kind::Tremolo)) found.push_back(t);
  ASSERT_EQ(found.size(), std::size(kTremolos));
  for (size_t i = 0; i < found.size(); ++i) {
    const auto& want = kTremolos[i];
    const TQSMark& t = *found[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(t.GetMeasure()->Index, want.Measure);
    EXPECT_EQ(t.Fields.Time, want.Time);
    EXPECT_EQ(t.Fields.Value, want.Strokes);
    EXPECT_EQ((t.Fields.Style & TQSMark::kStyleAttached) == 0, want.Between);
    if (!want.Between) continue;
    const std::vector<TQSNote*> notes = NotesOf(*t.GetMeasure());
    auto at = [&](int time) { return *std::find_if(notes.begin(), notes.end(), [&](const TQSNote* n) { return n->Fields.Time == time; }); };
    const TQSNote* first = at(t.Fields.Time);
    const TQSNote* second = at(t.Fields.Time + first->Fields.RealLength);
    EXPECT_EQ(first->Fields.Length, 2 * first->Fields.RealLength);
    EXPECT_EQ(second->Fields.Length, first->Fields.Length);
    const TQSCalcItem* strokes = ElementOf(*score, &t);
    ASSERT_NE(strokes, nullptr);
    const TRect a = ElementOf(*score, first)->Box, b = ElementOf(*score, second)->Box, s = strokes->Box;
    EXPECT_GT(s.Left, (a.Left + a.Right) / 2);
    EXPECT_LT(s.Left, b.Left);
    EXPECT_GT(s.Right, a.Right);
    if (first->Fields.Length < kTicksWhole) {
      // Stems down: below both heads, above the stems' ends.
      int stemEnd = INT_MAX;
      ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
        if ((e.Item == first || e.Item == second) && e.ElementType == element::Stem) stemEnd = std::min(stemEnd, e.Box.Bottom);
      });
      EXPECT_GE(s.Top, std::max(a.Bottom, b.Bottom));
      EXPECT_LE(s.Bottom, stemEnd);
    } else {
      const int middle = (s.Top + s.Bottom) / 2;
      EXPECT_GT(middle, (b.Top + b.Bottom) / 2);
      EXPECT_LT(middle, (a.Top + a.Bottom) / 2);
    }
  }
}

// Line brackets are the score's bracket on the staff the file gives,
// hooks down over the notes they span or up under them: clear of those
// notes' heads and stems, from the first note to the head of the last and
// short of the note after.
TEST(MusicXmlPages, LineBracketsSpanTheirNotesClearOfThem) {
  auto score = LaidOut("line_brackets.xml");
  const TQSMeasure& m = *LastPiece(*score)->GetPart(0)->GetMeasure(0);
  const auto brackets = ItemsOf<TQSMark>(m, kind::Bracket);
  ASSERT_EQ(brackets.size(), 2u);
  const struct {
    int Staff, Kind, First, Last, Next;  // the ticks of the notes spanned and of the one after
  } kBrackets[] = {{0, 0, 0, 256, 384}, {1, 1, 256, 384, -1}};
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  for (size_t i = 0; i < brackets.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& want = kBrackets[i];
    const TQSMark& b = *brackets[i];
    EXPECT_EQ(StaffOf(b.Fields.StaffVoice), want.Staff);
    EXPECT_EQ(b.Fields.Kind, want.Kind);
    const TQSCalcItem* e = ElementOf(*score, &b);
    ASSERT_NE(e, nullptr);
    const TRect box = e->Box;
    // On its own staff.
    const TQSCalcStaff& own = *page.StaffRows.At(want.Staff);
    EXPECT_TRUE(want.Kind == 0 ? box.Bottom <= own.TopLine : box.Top >= own.BottomLine);
    EXPECT_LT(DistanceToStaff(own, (box.Top + box.Bottom) / 2), DistanceToStaff(*page.StaffRows.At(1 - want.Staff), (box.Top + box.Bottom) / 2));
    // Clear of its notes, their stems and ledger lines, over all of them.
    ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& n) {
      const auto* note = dynamic_cast<const TQSNote*>(n.Item);
      if (!note || StaffOf(note->Fields.StaffVoice) != want.Staff) return;
      if (n.ElementType == element::Item || n.ElementType == element::Stem) EXPECT_FALSE(Overlap(box, n.Box));
      if (n.ElementType != element::Item) return;
      if (note->Fields.Time == want.First) EXPECT_LE(box.Left, n.Box.Left);
      if (note->Fields.Time == want.Last) EXPECT_GE(box.Right, n.Box.Right);
      if (note->Fields.Time == want.Next) EXPECT_LT(box.Right, n.Box.Left);
    });
    if (want.Next < 0) EXPECT_LE(box.Right, page.Systems.At(0)->Measures.At(0)->Box.Right);  // the barline
  }
}

// A song as a notation program writes it (divisions of 480, the piano's
// voices 1, 2 and 5 with backups and a forward, system breaks): the
// crescendo running over the break goes on from the first notes of the
// next system; the courtesy natural keeps its parentheses.
TEST(MusicXmlPages, ACrescendoGoesOnAfterTheBreak) {
  auto score = LaidOut("voice_and_piano.xml");
  const TQSPiece& piece = *LastPiece(*score);
  ASSERT_TRUE(LandingOf(*score, 2).OpensSystem);
  std::vector<const TQSCalcItem*> pieces;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Dynamics &&
        static_cast<const TQSMark*>(e.Item)->Fields.Kind == dynamic::kCrescendo)
      pieces.push_back(&e);
  });
  ASSERT_EQ(pieces.size(), 2u);
  const TQSCalcItem& after = *pieces[1];
  ASSERT_EQ(after.Owner->MeasureIndex, 2);
  const TQSCalcItem* firstNote = ElementOf(*score, NotesOf(*piece.GetPart(1)->GetMeasure(2)).at(0));
  ASSERT_NE(firstNote, nullptr);
  EXPECT_LE(after.Box.Left, firstNote->Box.Right);
  EXPECT_GE(after.Box.Left, after.Owner->Box.Left);
  EXPECT_GT(after.Box.Right, firstNote->Box.Right);
  const TQSNote* and_ = NotesOf(*piece.GetPart(0)->GetMeasure(2)).at(2);
  const auto signs = Attached<TQSMark>(*and_, kind::Accidental);
  ASSERT_EQ(signs.size(), 1u);
  EXPECT_EQ(signs[0]->Frame(), 1);
}

// An octave line over high notes stands clear of what stands above them
// (a trill sign here), above the highest.
TEST(MusicXmlPages, OctaveLinesStandClearOfTheSignsBelowThem) {
  auto score = LaidOut("ottava_over_trill.xml");
  const TQSCalcItem* ottava = nullptr;
  std::vector<TRect> others;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Ottava) ottava = &e;
    else if (e.ElementType == element::Item && e.Item &&
             (e.Item->ItemType == kind::Trill || e.Item->ItemType == kind::Note))
      others.push_back(e.Box);
  });
  ASSERT_NE(ottava, nullptr);
  ASSERT_GE(others.size(), 4u);
  for (const TRect& r : others) {
    EXPECT_FALSE(Overlap(ottava->Box, r));
    if (r.Left < ottava->Box.Right && ottava->Box.Left < r.Right) EXPECT_LE(ottava->Box.Bottom, r.Top);
  }
}

// The rows of the staves of a part in a system.
std::vector<const TQSCalcStaff*> RowsOfPart(const TQSScore& score, int page, const TQSCalcSystem& system, const TQSPart* part) {
  std::vector<const TQSCalcStaff*> rows;
  const TQSCalcSystemPart* sp = system.Parts.At(part->Index);
  if (!sp || sp->Part != part) return rows;
  for (int r = sp->FirstRow; r <= sp->LastRow; ++r) rows.push_back(score.LayoutPages.At(page)->StaffRows.At(r));
  return rows;
}

int LineDistance(const TQSCalcStaff& row, const TRect& box) {
  if (box.Bottom <= row.TopLine) return row.TopLine - box.Bottom;
  if (box.Top >= row.BottomLine) return box.Top - row.BottomLine;
  return 0;
}

// Where a mark's ink lies: a dynamic's letters are drawn from a baseline
// a space below the top of their box and reach beyond it (at the scale and
// staff size of these files).
TRect InkOf(const TQSCalcItem& e) {
  // Words (a term) are texts, not marks: only a dynamic is looked into.
  if (e.Item->ItemType != kind::Dynamics) return e.Box;
  const auto* mark = static_cast<const TQSMark*>(e.Item);
  if (!dynamic::IsLetterKind(mark->Fields.Kind)) return e.Box;
  TFont font;
  font.Name = MusicFontName;
  font.SetSize(128);
  const TRect ink = GlyphInk(font, MusicGlyphChar(static_cast<uint8_t>(dynamic::kFirstGlyph + mark->Fields.Kind)));
  const int baseline = e.Box.Top + 48;
  return {e.Box.Left + ink.Left, baseline + ink.Top, e.Box.Left + ink.Right, baseline + ink.Bottom};
}

bool ArcCrosses(const TQSCalcItem& slur, const TRect& box) {
  for (int k = 0; k <= 64; ++k) {
    const TPoint p = ArcPoint(slur, k / 64.0);
    if (p.X > box.Left && p.X < box.Right && p.Y > box.Top && p.Y < box.Bottom) return true;
  }
  return false;
}


// Dynamics, hairpins and words of quartets and pianos as other programs
// write them: each stands nearer its own staff than any other (a mark
// below one staff never reads as belonging to the staff after it), and
// none touches a head, stem, beam, slur, lyric, tuplet bracket or another
// such mark, nor comes near a head; fermatas and articulations keep clear
// of the heads and stems.
TEST(MusicXmlPages, DynamicsAndWordsStandClearByTheirOwnStaff) {
  const struct {
    const char* File;
    int Marks;  // dynamics, hairpins and words
    int Signs;  // fermatas and articulations
  } cases[] = {
      {"quartet_dynamics.xml", 16, 12},
      {"piano_tight.xml", 9, 0},
      {"dynamics_and_hairpins.xml", 6, 0},
      {"overflowing_systems.xml", 32, 16},
      {"crowded_systems.xml", 2, 2},
      {"voice_and_piano.xml", 4, 1},
      {"../foreign/hymn.xml", 1, 0},  // an mf under a whole note
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.File);
    auto score = LaidOut(k.File);
    struct TMark {
      const TQSCalcItem* Element;
      int Page;
      const TQSCalcSystem* System;
    };
    int markCount = 0, signCount = 0;
    // Page by page: what stands on one page never meets another's.
    for (int page = 0; page < score->LaidOutPages; ++page) {
      std::vector<TMark> marks;
      std::vector<const TQSCalcItem*> music, slurs, others, signs;
      ForEachPageElement(*score, page, [&](const TQSCalcSystem& system, const TQSCalcItem& e) {
        if (e.ElementType == element::Stem || e.ElementType == element::Beam) music.push_back(&e);
        if (e.ElementType != element::Item || !e.Item) return;
        const int type = e.Item->ItemType;
        if (type == kind::Note) music.push_back(&e);
        if (type == kind::Dynamics || type == kind::Term) marks.push_back({&e, page, &system});
        if (type == kind::Liga && !static_cast<const TQSLiga*>(e.Item)->EndFromStart()) slurs.push_back(&e);
        if (type == kind::Lyric || type == kind::Tuplet) others.push_back(&e);
        if (type == kind::Fermata || type == kind::Accent || type == kind::Staccato) signs.push_back(&e);
      });
      markCount += static_cast<int>(marks.size());
      signCount += static_cast<int>(signs.size());
      for (const TMark& m : marks) {
        const TRect box = InkOf(*m.Element);
        SCOPED_TRACE("a mark of kind " + std::to_string(m.Element->Item->ItemType) + " in measure " +
                     std::to_string(m.Element->Item->GetMeasure()->Index + 1) + " at " + std::to_string(box.Left) + "," +
                     std::to_string(box.Top));
        const TQSPart* part = m.Element->Item->GetMeasure()->Part();
        const std::vector<const TQSCalcStaff*> own = RowsOfPart(*score, m.Page, *m.System, part);
        ASSERT_FALSE(own.empty());
        int ownDistance = INT_MAX;
        for (const TQSCalcStaff* row : own) ownDistance = std::min(ownDistance, LineDistance(*row, box));
        const TQSCalcPage& page = *score->LayoutPages.At(m.Page);
        for (int sy = 0; sy < page.SystemCount; ++sy)
          for (int r = page.Systems.At(sy)->FirstRow; r <= page.Systems.At(sy)->LastRow; ++r) {
            const TQSCalcStaff* row = page.StaffRows.At(r);
            if (std::count(own.begin(), own.end(), row)) continue;
            EXPECT_LT(ownDistance, LineDistance(*row, box)) << "nearer the staff of row " << r;
          }
        for (const TQSCalcItem* n : music) EXPECT_FALSE(Overlap(box, n->Box)) << "on a head, stem or beam";
        // Above and below a head, a quarter of a space of air at least.
        for (const TQSCalcItem* n : music)
          if (n->ElementType == element::Item)
            EXPECT_FALSE(Overlap(box, {n->Box.Left, n->Box.Top - 12, n->Box.Right, n->Box.Bottom + 12})) << "by a head";
        for (const TQSCalcItem* s : slurs) EXPECT_FALSE(ArcCrosses(*s, box)) << "on a slur";
        for (const TQSCalcItem* o : others) EXPECT_FALSE(Overlap(box, o->Box)) << "on a lyric or tuplet";
        for (const TQSCalcItem* o : signs) EXPECT_FALSE(Overlap(box, o->Box)) << "on a fermata or articulation";
        for (const TMark& o : marks) {
          if (o.Element != m.Element) EXPECT_FALSE(Overlap(box, InkOf(*o.Element))) << "on another mark";
        }
      }
      for (const TQSCalcItem* s : signs)
        for (const TQSCalcItem* n : music)
          EXPECT_FALSE(Overlap(s->Box, n->Box)) << "a sign of kind " << s->Item->ItemType << " on a head or stem";
    }
    EXPECT_EQ(markCount, k.Marks);
    EXPECT_EQ(signCount, k.Signs);
  }
}

// Hairpins that lead to a dynamic, in a quartet as other programs write
// it: a crescendo from mf to f over three beats, and a diminuendo over a
// half note to a pp in a narrow last measure (the second violin's and the
// cello's notes with ledger lines below the staff). Each hairpin ends half
// a space or so before the dynamic's letters, on their line, at least two
// spaces long, and meets no head, stem or ledger line of its staff.
TEST(MusicXmlPages, AHairpinEndsBeforeTheDynamicItLeadsTo) {
  auto score = LaidOut("hairpins_to_dynamics.xml");
  const struct {
    const char* Instrument;
    int Measure;  // 1-based
    int Dynamic;  // the kind the hairpin leads to
  } cases[] = {
      {"Violin I", 1, dynamic::kForte},     {"Violin I", 2, dynamic::kPianissimo},
      {"Violin II", 1, dynamic::kForte},    {"Violin II", 2, dynamic::kPianissimo},
      {"Viola", 1, dynamic::kForte},        {"Viola", 2, dynamic::kPianissimo},
      {"Violoncello", 1, dynamic::kForte},  {"Violoncello", 2, dynamic::kPianissimo},
  };
  struct TFound {
    const TQSCalcItem* Hairpin = nullptr;
    const TQSCalcItem* Dynamic = nullptr;
    std::vector<TRect> Music;  // heads, stems and ledger lines of its staff
    const TQSCalcStaff* Row = nullptr;
  };
  std::map<std::pair<std::string, int>, TFound> found;
  auto key = [](const TQSItem* item) {
    return std::make_pair(item->GetMeasure()->Part()->Name, item->GetMeasure()->Index + 1);
  };
  std::vector<const TQSCalcItem*> music;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (!e.Item || !e.Item->GetMeasure()) return;
    if (e.Item->ItemType == kind::Note && (e.ElementType == element::Stem || e.ElementType == element::Item))
      music.push_back(&e);
    if (e.ElementType != element::Item || e.Item->ItemType != kind::Dynamics) return;
    const auto* mark = static_cast<const TQSMark*>(e.Item);
    TFound& f = found[key(e.Item)];
    if (dynamic::IsHairpinKind(mark->Fields.Kind)) {
      EXPECT_FALSE(f.Hairpin);
      f.Hairpin = &e;
      f.Row = e.Row;
    } else if (mark->Fields.Time > 0) {
      f.Dynamic = &e;
    }
  });
  for (const TQSCalcItem* n : music) {
    TFound& f = found[key(n->Item)];
    f.Music.push_back(n->Box);
    const auto* note = static_cast<const TQSNote*>(n->Item);
    if (n->ElementType != element::Item || !n->Row || (note->StaffPosition >= -1 && note->StaffPosition <= 9)) continue;
    // The ledger lines: a little wider than the head, from the staff to it.
    const int reach = (n->Row->BottomLine - n->Row->TopLine) / 16;
    const int middle = (n->Box.Top + n->Box.Bottom) / 2;
    const int line = note->StaffPosition > 9 ? n->Row->BottomLine : n->Row->TopLine;
    f.Music.push_back({n->Box.Left - reach, std::min(line, middle), n->Box.Right + reach, std::max(line, middle) + 1});
  }
  EXPECT_EQ(found.size(), std::size(cases));
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.Instrument) + ", measure " + std::to_string(k.Measure));
    const TFound& f = found[{k.Instrument, k.Measure}];
    ASSERT_TRUE(f.Hairpin);
    ASSERT_TRUE(f.Dynamic);
    ASSERT_TRUE(f.Row);
    EXPECT_EQ(static_cast<const TQSMark*>(f.Dynamic->Item)->Fields.Kind, k.Dynamic);
    const int space = (f.Row->BottomLine - f.Row->TopLine) / 4;
    const TRect& h = f.Hairpin->Box;
    const TRect letters = InkOf(*f.Dynamic);
    const int gap = letters.Left - h.Right;
    EXPECT_GE(gap, space / 4);
    EXPECT_LE(gap, space);
    EXPECT_NEAR((h.Top + h.Bottom) / 2, (f.Dynamic->Box.Top + f.Dynamic->Box.Bottom) / 2, space / 4);
    EXPECT_GE(h.Right - h.Left, 2 * space);
    EXPECT_GT(h.Top, f.Row->BottomLine);  // below its staff
    for (const TRect& m : f.Music) EXPECT_FALSE(Overlap(h, m)) << "on a head, stem or ledger line";
  }
}

// On a piano, a slur from the left hand's staff up to the right hand's
// (written, as other programs write it, with its stop before its start)
// and one from the upper voice to the lower: each is a curve from its
// first note to its last (by the head or the stem's tip) on the side the
// file gives, clear of the heads, stems, beams and fingerings between.
TEST(MusicXmlPages, SlursBetweenStavesAndVoicesCurveFromNoteToNote) {
  auto score = LaidOut("piano_cross_slurs.xml");
  std::vector<const TQSCalcItem*> slurs, music, fingerings;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Stem || e.ElementType == element::Beam) music.push_back(&e);
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Note) music.push_back(&e);
    if (e.Item->ItemType == kind::Finger) fingerings.push_back(&e);
    if (e.Item->ItemType == kind::Liga && !static_cast<const TQSLiga*>(e.Item)->EndFromStart()) slurs.push_back(&e);
  });
  ASSERT_EQ(slurs.size(), 2u);
  ASSERT_EQ(fingerings.size(), 3u);
  const TQSPart* piano = LastPiece(*score)->GetPart(0);
  auto noteAt = [&](int measure, int staff, int tick) {
    for (TQSNote* n : NotesOf(*piano->GetMeasure(measure)))
      if (n->Fields.Time == tick && StaffOf(n->Fields.StaffVoice) == staff) return static_cast<const TQSNote*>(n);
    return static_cast<const TQSNote*>(nullptr);
  };
  const int S = 48, q = kTicksQuarter;
  const struct {
    int Measure;
    int FromStaff, FromTick, ToStaff, ToTick;
    bool Below;
  } wants[] = {{0, 1, 0, 0, 2 * q, false}, {1, 0, 0, 0, 3 * q, false}};
  for (size_t i = 0; i < slurs.size(); ++i) {
    SCOPED_TRACE("slur " + std::to_string(i + 1));
    const TQSCalcItem& e = *slurs[i];
    const auto& w = wants[i];
    const TQSNote* from = noteAt(w.Measure, w.FromStaff, w.FromTick);
    const TQSNote* to = noteAt(w.Measure, w.ToStaff, w.ToTick);
    ASSERT_TRUE(from && to);
    EXPECT_EQ(dynamic_cast<const TQSNote*>(dynamic_cast<TQSItemHolder*>(e.Item->Owner())), from);
    EXPECT_FALSE(static_cast<const TQSLiga*>(e.Item)->IsSlide()) << "a curve, not a stroke";
    // The head and stem of each end.
    auto extent = [&](const TQSNote* n) {
      TRect r = ElementOf(*score, n)->Box;
      for (const TQSCalcItem* m : music)
        if (m->Item == n && m->ElementType == element::Stem)
          r = {std::min(r.Left, m->Box.Left), std::min(r.Top, m->Box.Top), std::max(r.Right, m->Box.Right),
               std::max(r.Bottom, m->Box.Bottom)};
      return r;
    };
    const TRect a = extent(from), b = extent(to);
    const TPoint p0 = ArcPoint(e, 0), p1 = ArcPoint(e, 1), mid = ArcPoint(e, 0.5);
    EXPECT_NEAR(p0.X, (a.Left + a.Right) / 2, S);
    EXPECT_NEAR(p1.X, (b.Left + b.Right) / 2, S);
    // By each note's head or the tip of its stem, beyond a beam or a
    // fingering at most.
    EXPECT_LT(std::min(std::abs(p0.Y - a.Top), std::abs(p0.Y - a.Bottom)), 3 * S);
    EXPECT_LT(std::min(std::abs(p1.Y - b.Top), std::abs(p1.Y - b.Bottom)), 3 * S);
    EXPECT_GT(std::abs(mid.Y - (p0.Y + p1.Y) / 2), S / 2) << "not a straight stroke";
    EXPECT_EQ(mid.Y > (p0.Y + p1.Y) / 2, w.Below) << "arcs on the wrong side";
    for (const TQSCalcItem* m : music) {
      const auto* n = dynamic_cast<const TQSNote*>(m->Item);
      if (n == from || n == to) continue;
      EXPECT_FALSE(ArcCrosses(e, m->Box)) << "through an element of type " << int(m->ElementType) << " at "
                                          << m->Box.Left << "," << m->Box.Top;
    }
    for (const TQSCalcItem* f : fingerings) EXPECT_FALSE(ArcCrosses(e, f->Box)) << "through a fingering";
    // A normal arch: no higher (or lower) than what it clears between its
    // ends, or its outer end, and some air.
    int outer = w.Below ? std::max(p0.Y, p1.Y) : std::min(p0.Y, p1.Y);
    for (const auto* list : {&music, &fingerings})
      for (const TQSCalcItem* m : *list)
        if (m->Box.Right > p0.X && m->Box.Left < p1.X && m->Item != from && m->Item != to)
          outer = w.Below ? std::max(outer, m->Box.Bottom) : std::min(outer, m->Box.Top);
    EXPECT_LE(w.Below ? e.Box.Bottom - outer : outer - e.Box.Top, 2 * S) << "arches too far";
  }
}

// A piano piece whose sixteenth groups start on the left hand's staff
// and end on the right hand's, each one beam in the file, two in a row:
// each group is one beam, between the staves, each note on its own staff
// with its stem ending at the beam (up from below, down from above), and
// no two groups joined; the slurs start and end at the notes the file
// names, the left hand's first note of a group (the second one just after
// the right hand's rest).
TEST(MusicXmlPages, BeamsAcrossTheStavesStayWithinTheirGroups) {
  auto score = LaidOut("piano_cross_beams.xml");
  const int q = kTicksQuarter / 4;
  using TNoteAt = std::tuple<int, int, int>;  // measure, staff, sixteenth
  auto noteAt = [](const TQSNote& n) {
    return TNoteAt{n.GetMeasure()->Index, StaffOf(n.Fields.StaffVoice), n.Fields.Time / (kTicksQuarter / 4)};
  };
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  const TQSCalcStaff &upper = *page.StaffRows.At(0), &lower = *page.StaffRows.At(1);
  std::set<std::vector<TNoteAt>> beams;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Beam) return;
    std::vector<TNoteAt> notes;
    for (const TQSCalcItem* stem : e.Links) {
      const auto* n = dynamic_cast<const TQSNote*>(stem->Item);
      if (!n) continue;
      notes.push_back(noteAt(*n));
      if (n->GetMeasure()->Index == 2) continue;
      EXPECT_GT(e.Box.Top, upper.BottomLine);
      EXPECT_LT(e.Box.Bottom, lower.TopLine);
      const bool below = StaffOf(n->Fields.StaffVoice) == 1;
      EXPECT_EQ(n->HeadElement->Row, below ? &lower : &upper);
      EXPECT_NE(n->IsStemDown(), below);
      const int end = below ? stem->Box.Top : stem->Box.Bottom;
      EXPECT_TRUE(end >= e.Box.Top && end <= e.Box.Bottom) << "a stem ends off its beam";
    }
    beams.insert(notes);
  });
  const std::set<std::vector<TNoteAt>> wanted = {
      {{0, 1, 0}, {0, 1, 1}, {0, 0, 2}, {0, 0, 3}},
      {{0, 1, 4}, {0, 1, 5}, {0, 0, 6}, {0, 0, 7}},
      {{1, 1, 2}, {1, 1, 3}, {1, 0, 4}, {1, 0, 5}},
      // Under the left hand's eighths of another voice one beam cannot
      // join the staves: a beam on each staff, within its group.
      {{2, 1, 0}, {2, 1, 1}}, {{2, 0, 2}, {2, 0, 3}}, {{2, 1, 4}, {2, 1, 5}}, {{2, 0, 6}, {2, 0, 7}},
      {{2, 1, 0}, {2, 1, 2}}, {{2, 1, 4}, {2, 1, 6}},
  };
  EXPECT_EQ(beams, wanted);
  // Written out, each staff's voice beams its own notes of each group.
  auto back = ImportText(ExportText(*score, *LastPiece(*score)));
  LayoutScore(*back, 0);
  std::set<std::vector<TNoteAt>> halves;
  ForEachElement(*back, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    std::vector<TNoteAt> notes;
    for (const TQSCalcItem* stem : e.Links)
      if (const auto* n = dynamic_cast<const TQSNote*>(stem->Item); n && n->GetMeasure()->Index == 0)
        notes.push_back(noteAt(*n));
    if (!notes.empty()) halves.insert(notes);
  });
  EXPECT_EQ(halves, (std::set<std::vector<TNoteAt>>{
                        {{0, 1, 0}, {0, 1, 1}}, {{0, 0, 2}, {0, 0, 3}}, {{0, 1, 4}, {0, 1, 5}}, {{0, 0, 6}, {0, 0, 7}}}));
  // The slurs: from the note that owns each to the note where it ends.
  const struct {
    TNoteAt From, To;
  } slurs[] = {{{0, 1, 0}, {0, 0, 7}}, {{1, 1, 2}, {1, 0, 8}}};
  std::vector<const TQSCalcItem*> arcs;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Liga &&
        !static_cast<const TQSLiga*>(e.Item)->EndFromStart())
      arcs.push_back(&e);
  });
  ASSERT_EQ(arcs.size(), std::size(slurs));
  for (size_t i = 0; i < arcs.size(); ++i) {
    SCOPED_TRACE("slur " + std::to_string(i + 1));
    const auto& liga = *static_cast<const TQSLiga*>(arcs[i]->Item);
    const auto* from = dynamic_cast<const TQSNote*>(dynamic_cast<TQSItemHolder*>(liga.Owner()));
    ASSERT_TRUE(from);
    EXPECT_EQ(noteAt(*from), slurs[i].From);
    EXPECT_EQ((TNoteAt{from->GetMeasure()->Index, StaffOf(liga.Fields.EndStaffVoice),
                       (from->Fields.Time + liga.Fields.Span) / q}),
              slurs[i].To);
    const TRect head = ElementOf(*score, from)->Box;
    EXPECT_NEAR(ArcPoint(*arcs[i], 0).X, (head.Left + head.Right) / 2, 48);
    // From the left hand up to the right: a gentle arc over the direct
    // path, not one that climbs high over its upper end to fall back to it.
    int top = INT_MAX;
    for (int k = 0; k <= 64; ++k) top = std::min(top, ArcPoint(*arcs[i], k / 64.0).Y);
    EXPECT_GT(top, ArcPoint(*arcs[i], 1).Y - 48);
  }
}

// A piano measure with a sixteenth group from the left hand's staff to the
// right hand's and a group of the right hand alone, then a measure with the
// same right-hand group beside one of the left hand alone: the group of one
// staff keeps the stems the file gives it and lies as in the measure
// without a beam across the staves; only the one across lies between them.
TEST(MusicXmlPages, AGroupOfOneStaffBesideABeamAcrossTheStavesKeepsItsStems) {
  auto score = LaidOut("piano_cross_and_plain_beams.xml");
  const TQSCalcPage& page = *score->LayoutPages.At(0);
  const TQSCalcStaff& upper = *page.StaffRows.At(0);
  struct TBeam {
    std::set<int> Staves;
    std::vector<bool> Down;
    std::vector<int> Ends;  // of the stems at the beam, from the upper staff's top line
    TRect Box;
  };
  std::map<std::pair<int, int>, TBeam> beams;  // by measure and first tick
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Beam || e.Links.empty()) return;
    const auto* first = dynamic_cast<const TQSNote*>(e.Links.front()->Item);
    ASSERT_TRUE(first);
    TBeam& beam = beams[{first->GetMeasure()->Index, first->Fields.Time}];
    for (const TQSCalcItem* stem : e.Links)
      if (const auto* n = dynamic_cast<const TQSNote*>(stem->Item)) {
        beam.Staves.insert(StaffOf(n->Fields.StaffVoice));
        beam.Down.push_back(n->IsStemDown());
        beam.Ends.push_back((n->IsStemDown() ? stem->Box.Bottom : stem->Box.Top) - upper.TopLine);
      }
    beam.Box = e.Box;
  });
  const int beat = kTicksQuarter;
  ASSERT_EQ(beams.size(), 4u);
  const TBeam &across = beams[{0, 0}], &beside = beams[{0, beat}], &alone = beams[{1, beat}];
  EXPECT_EQ(across.Staves, (std::set<int>{0, 1}));
  EXPECT_GT(across.Box.Top, upper.BottomLine) << "between the staves";
  EXPECT_EQ(beside.Staves, std::set<int>{0});
  EXPECT_EQ(beside.Down, std::vector<bool>(4, false)) << "stems up, as the file gives them";
  EXPECT_EQ(beside.Down, alone.Down);
  EXPECT_EQ(beside.Ends, alone.Ends) << "lies as alone";
  EXPECT_LT(beside.Ends.back(), beside.Ends.front()) << "rising with its notes";
}

// A piano bar in two voices with a slur in each, the file giving no side:
// the upper voice's (stems up) arcs above, the lower voice's (stems down)
// below, each clear of the other voice's heads; on the staff below, in one
// voice, the slur arcs away from the stems, and a side the file gives wins.
TEST(MusicXmlPages, SlursOfTwoVoicesTakeTheirStemsSide) {
  auto score = LaidOut("two_voice_slurs.xml");
  std::vector<const TQSCalcItem*> slurs, heads;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Note) heads.push_back(&e);
    if (e.Item->ItemType == kind::Liga && !static_cast<const TQSLiga*>(e.Item)->EndFromStart()) slurs.push_back(&e);
  });
  ASSERT_EQ(slurs.size(), 5u);
  auto firstOf = [](const TQSCalcItem& e) {
    return dynamic_cast<const TQSNote*>(dynamic_cast<TQSItemHolder*>(e.Item->Owner()));
  };
  const struct {
    int Measure, Staff, Voice;
    bool Below;
  } wants[] = {{0, 0, 0, false}, {0, 0, 1, true}, {0, 1, 0, true}, {1, 0, 0, false}, {1, 0, 1, false}};
  for (const auto& w : wants) {
    SCOPED_TRACE("measure " + std::to_string(w.Measure + 1) + ", staff " + std::to_string(w.Staff + 1) +
                 ", voice " + std::to_string(w.Voice + 1));
    const auto slur = std::find_if(slurs.begin(), slurs.end(), [&](const TQSCalcItem* e) {
      const TQSNote* n = firstOf(*e);
      return n && n->GetMeasure()->Index == w.Measure && StaffOf(n->Fields.StaffVoice) == w.Staff &&
             VoiceOf(n->Fields.StaffVoice) == w.Voice;
    });
    ASSERT_NE(slur, slurs.end());
    const TQSCalcItem& e = **slur;
    const TPoint p0 = ArcPoint(e, 0), p1 = ArcPoint(e, 1), mid = ArcPoint(e, 0.5);
    EXPECT_GT(std::abs(mid.Y - (p0.Y + p1.Y) / 2), 48 / 4) << "not a straight stroke";
    EXPECT_EQ(mid.Y > (p0.Y + p1.Y) / 2, w.Below) << "arcs on the wrong side";
    for (const TQSCalcItem* h : heads) {
      const auto* n = static_cast<const TQSNote*>(h->Item);
      if (StaffOf(n->Fields.StaffVoice) != w.Staff || VoiceOf(n->Fields.StaffVoice) == w.Voice) continue;
      EXPECT_FALSE(ArcCrosses(e, h->Box)) << "through a head of the other voice at " << h->Box.Left << "," << h->Box.Top;
    }
  }
}

// Accents and staccatos the file places nowhere stand by the head in music
// of one voice (below a note whose stem is up, above one whose stem is
// down), on the stem's side in music of two voices; fermatas and marcatos
// stand above, and a side the file gives wins. None touches a head or a
// stem.
TEST(MusicXmlPages, ArticulationsTakeTheHeadsSideOrTheirVoicesSide) {
  auto score = LaidOut("accents_by_stems.xml");
  std::vector<const TQSCalcItem*> signs, music;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType == element::Stem) music.push_back(&e);
    if (e.ElementType != element::Item || !e.Item) return;
    const int type = e.Item->ItemType;
    if (type == kind::Note) music.push_back(&e);
    if (type == kind::Accent || type == kind::Staccato || type == kind::Fermata) signs.push_back(&e);
  });
  ASSERT_EQ(signs.size(), 12u);
  const int q = kTicksQuarter;
  const struct {
    int Measure, Tick, Voice;
    TQSItemType Kind;
    bool Below;
  } wants[] = {{0, 0, 0, kind::Accent, true},      {0, q, 0, kind::Staccato, true},
               {0, 2 * q, 0, kind::Accent, false}, {0, 3 * q, 0, kind::Staccato, false},
               {1, 0, 0, kind::Accent, false},     {1, q, 0, kind::Fermata, false},
               {1, 2 * q, 0, kind::Accent, true},  {1, 3 * q, 0, kind::Accent, false},
               {2, 0, 0, kind::Accent, false},     {2, 2 * q, 0, kind::Staccato, false},
               {2, 0, 1, kind::Accent, true},      {2, 2 * q, 1, kind::Staccato, true}};
  for (const auto& w : wants) {
    SCOPED_TRACE("measure " + std::to_string(w.Measure + 1) + ", tick " + std::to_string(w.Tick) + ", voice " +
                 std::to_string(w.Voice + 1));
    const auto sign = std::find_if(signs.begin(), signs.end(), [&](const TQSCalcItem* e) {
      const auto* mark = static_cast<const TQSMark*>(e->Item);
      return mark->ItemType == w.Kind && mark->GetMeasure()->Index == w.Measure && mark->Fields.Time == w.Tick &&
             VoiceOf(mark->Fields.StaffVoice) == w.Voice;
    });
    ASSERT_NE(sign, signs.end());
    const TRect box = (*sign)->Box;
    const TQSCalcItem* head = nullptr;
    for (const TQSCalcItem* m : music) {
      const auto* n = static_cast<const TQSNote*>(m->Item);
      if (m->ElementType == element::Item && n->GetMeasure()->Index == w.Measure && n->Fields.Time == w.Tick &&
          VoiceOf(n->Fields.StaffVoice) == w.Voice)
        head = m;
    }
    ASSERT_NE(head, nullptr);
    const int middle = (box.Top + box.Bottom) / 2;
    EXPECT_EQ(middle > (head->Box.Top + head->Box.Bottom) / 2, w.Below)
        << "on the wrong side: " << box.Top << ".." << box.Bottom << " by a head at " << head->Box.Top;
    for (const TQSCalcItem* m : music)
      EXPECT_FALSE(box.Left < m->Box.Right && m->Box.Left < box.Right && box.Top < m->Box.Bottom &&
                   m->Box.Top < box.Bottom)
          << "touches an element of type " << int(m->ElementType) << " at " << m->Box.Left << "," << m->Box.Top;
  }
}

// A MIDI file's marks are all the import's: the tempo mark stands clear of
// the numbers and brackets of the tuplets under it, as a MusicXML file's
// marks do.
TEST(MusicXmlPages, MarksOfAMidiImportKeepClearOfItsTuplets) {
  LoadMusicFont();
  for (const char* name : {"nested_triplets_exact.mid", "nested_triplets_played.mid"}) {
    SCOPED_TRACE(name);
    TQSScore score;
    score.Page.Fields.Width = 2100.0L;
    score.Page.Fields.Height = 2970.0L;
    // The Import MIDI window's defaults.
    score.RecordQuantize = 32;
    score.ImportTrackNames = true;
    score.ImportTriplets = true;
    score.ImportAutoClefs = true;
    const std::string bytes = ReadFile(std::string(QS_TEST_DATA_DIR) + "/midi/" + name);
    TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ImportMidiFile(score, s);
    LayoutScore(score, 0);
    std::vector<TRect> tempi, tuplets;
    ForEachElement(score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.ElementType != element::Item || !e.Item) return;
      if (e.Item->ItemType == kind::Tempo) tempi.push_back(e.Box);
      if (e.Item->ItemType != kind::Tuplet) return;
      tuplets.push_back(e.Box);
      // The bracket's line, from (Left, Top) to (Right, Bottom).
      const TRect& b = e.Box2;
      if (b.Right > b.Left) tuplets.push_back({b.Left, std::min(b.Top, b.Bottom), b.Right, std::max(b.Top, b.Bottom)});
    });
    ASSERT_EQ(tempi.size(), 1u);
    ASSERT_GE(tuplets.size(), 4u);
    for (const TRect& t : tuplets) EXPECT_FALSE(Overlap(tempi[0], t)) << "the tempo mark on a tuplet at " << t.Left << "," << t.Top;
  }
}

// A part name broken into lines by the file, in its name or the name
// it displays, prints as those lines, one under the other: a line break
// written as a character reference or as a line end of the document.
TEST(MusicXmlPages, PartNamesKeepTheFilesLineBreaks) {
  for (const char* file : {"names_in_two_lines.xml", "names_broken_by_line_ends.xml"}) {
    SCOPED_TRACE(file);
    auto score = LaidOut(file);
    std::map<std::string, std::pair<std::vector<std::string>, int>> names;  // part: lines, height
    ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.ElementType != element::Item || !e.Item || e.Item->ItemType != kind::InstrumentName) return;
      const auto* name = static_cast<const TQSLyric*>(e.Item);
      names[name->GetMeasure()->Part()->ShortName] = {ShownTextLines(name->Lines), e.Box.Bottom - e.Box.Top};
    });
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names["P1"].first, std::vector<std::string>{"Violino"});
    EXPECT_EQ(names["P2"].first, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(names["P3"].first, (std::vector<std::string>{"Violone", "e Organo"}));
    for (const char* part : {"P2", "P3"}) EXPECT_GT(names[part].second, names["P1"].second * 3 / 2) << part;
  }
}

// Each sign of dynamics prints its own letters: a kind's from the music
// font, one no kind stands for as the letters written, never as another
// kind (an sfp as fp, a ppppp as ppp).
TEST(MusicXmlPages, DynamicsPrintTheLettersWritten) {
  auto score = LaidOut("dynamics_as_written.xml");
  std::vector<std::pair<int, std::string>> printed;  // left edge, letters
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Dynamics) {
      const int k = static_cast<const TQSMark*>(e.Item)->Fields.Kind;
      ASSERT_TRUE(dynamic::IsLetterKind(k));
      printed.emplace_back(e.Box.Left, dynamic::kLetters[k]);
    } else if (e.Item->ItemType == kind::Term) {
      const auto* term = static_cast<const TQSLyric*>(e.Item);
      ASSERT_EQ(term->Lines.size(), 1u);
      printed.emplace_back(e.Box.Left, term->Lines[0]);
    }
  });
  std::sort(printed.begin(), printed.end());
  std::vector<std::string> letters;
  for (const auto& p : printed) letters.push_back(p.second);
  EXPECT_EQ(letters, (std::vector<std::string>{"mf", "sfp", "sfpp", "rf", "rfz", "ppppp", "pppppp", "fffff", "ffffff"}));
}

// Dynamics no kind stands for print as dynamics do: in the music font's
// letters, as tall as the other dynamics (a text term is taller).
TEST(MusicXmlPages, DynamicsWithoutAKindPrintAsDynamics) {
  auto score = LaidOut("dynamics_as_written.xml");
  std::map<std::string, TRect> boxes;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Dynamics) boxes[dynamic::kLetters[static_cast<const TQSMark*>(e.Item)->Fields.Kind]] = e.Box;
    if (e.Item->ItemType == kind::Term) boxes[static_cast<const TQSLyric*>(e.Item)->Lines.at(0)] = e.Box;
  });
  const TRect mf = boxes.at("mf");
  for (const char* letters : {"sfp", "sfpp", "rf", "rfz", "ppppp", "fffff"}) {
    const TRect box = boxes.at(letters);
    EXPECT_EQ(box.Bottom - box.Top, mf.Bottom - mf.Top) << letters;
  }
}

// Parts under time signatures of their own (3/4 and 6/8 in the same bars,
// 2/4 against 3/4, 2/2 against 6/8, 6/8 against 2/2): the score shows one signature a
// measure, the first part's, on every staff; every note of every part is
// drawn in its measure in the order of its time, the syllables stand
// apart, and one barline ends the last measure after all its notes (the
// MIDI export's test plays them).
TEST(MusicXmlPages, PartsUnderTimeSignaturesOfTheirOwnKeepEveryNote) {
  const struct {
    const char* File;
    std::vector<uint16_t> Shown;
    int Notes;
  } cases[] = {
      {"parts_in_three_four_and_six_eight.xml", {MakeMeter(3, 4)}, 5},
      {"parts_of_different_bar_lengths.xml", {MakeMeter(2, 4), MakeMeter(2, 2), MakeMeter(6, 8)}, 11},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.File);
    auto score = LaidOut(t.File);
    TQSPiece& piece = *LastPiece(*score);
    EXPECT_EQ(ColumnMeters(piece), t.Shown);
    // Every staff shows the measure's one signature.
    int signs = 0;
    ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Meter) ++signs;
    });
    EXPECT_EQ(signs, static_cast<int>(t.Shown.size()) * piece.PartCount());
    std::vector<TRect> syllables, barlines;
    ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
      if (e.ElementType != element::Item || !e.Item) return;
      if (e.Item->ItemType == kind::Lyric) syllables.push_back(e.Box);
      if (e.Item->ItemType == kind::CompositionEnd) barlines.push_back(e.Box);
    });
    int notes = 0;
    for (TQSPart* part : piece.PartList())
      for (const TQSMeasure* m : part->MeasureList()) {
        const TQSCalcItem* before = nullptr;
        for (const TQSNote* n : NotesOf(*m)) {
          ++notes;
          const TQSCalcItem* e = ElementOf(*score, n);
          ASSERT_TRUE(e && e->Owner) << "part " << part->Index + 1 << " measure " << m->Index + 1 << " at "
                                     << n->Fields.Time << " is not drawn";
          EXPECT_GE(e->Box.Left, e->Owner->Box.Left);
          EXPECT_LE(e->Box.Right, e->Owner->Box.Right);
          if (before) {
            EXPECT_GT(e->Box.Left, before->Box.Right) << "measure " << m->Index + 1 << " at " << n->Fields.Time;
          }
          before = e;
          // The last barline stands after every note.
          for (const TRect& b : barlines) EXPECT_GT(b.Left, e->Box.Right);
        }
      }
    EXPECT_EQ(notes, t.Notes);
    // One final barline, across every part.
    ASSERT_FALSE(barlines.empty());
    for (const TRect& b : barlines) EXPECT_EQ(b.Left, barlines[0].Left);
    for (size_t i = 0; i < syllables.size(); ++i)
      for (size_t j = i + 1; j < syllables.size(); ++j) EXPECT_FALSE(Overlap(syllables[i], syllables[j])) << i << " on " << j;
  }
}


// A Fine after the last note of the bar that ends a system, as other
// programs write it (words with the sound that ends the music), stands at
// that bar's end on its system, not at the start of the next system; the
// D.C. that leads to it says "D.C. al Fine" as the file writes it; and the
// music still ends there the second time through.
TEST(MusicXmlPages, AFineStaysAtTheEndOfItsBar) {
  auto score = LaidOut("fine_after_the_last_note.xml");
  TQSPiece& piece = *LastPiece(*score);
  ASSERT_TRUE(LandingOf(*score, 4).OpensSystem);
  const TQSCalcItem* fine = nullptr;
  const TQSCalcItem* jump = nullptr;
  const TQSCalcSystem* fineSystem = nullptr;
  ForEachElement(*score, [&](int, const TQSCalcSystem& system, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Coda) fine = &e, fineSystem = &system;
    if (e.Item->ItemType == kind::DaCapo) jump = &e;
  });
  ASSERT_TRUE(fine && jump);
  EXPECT_EQ(fine->Text, kFineWords);
  EXPECT_EQ(jump->Text, "D.C. al Fine");
  // On the system of bar 4, inside the bar, before its barline.
  const TQSCalcMeasure* bar4 = nullptr;
  for (int m = 0; m < fineSystem->MeasureCount; ++m)
    if (fineSystem->Measures.At(m)->MeasureIndex == 3) bar4 = fineSystem->Measures.At(m);
  ASSERT_NE(bar4, nullptr) << "the Fine is not on the system of its bar";
  EXPECT_GT(fine->Box.Left, bar4->Box.Left);
  EXPECT_LE(fine->Box.Right, bar4->Box.Right);
  // Played: to the repeat, again, on through the trio, then from the start
  // as far as the Fine, never into the trio again.
  std::vector<int> visits;
  for (int v = 0; v < piece.VisitCount; ++v) visits.push_back(piece.Visits[static_cast<size_t>(v)]->Measure);
  ASSERT_GT(visits.size(), 11u);
  EXPECT_EQ(std::vector<int>(visits.begin(), visits.begin() + 11), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6}));
  for (size_t v = 11; v < visits.size(); ++v) EXPECT_LE(visits[v], 3) << "visit " << v;
  EXPECT_EQ(visits[11], 0);
}

// Dynamics no kind stands for (as one program writes other-dynamics,
// another the letters' own elements) print as one word at the height of
// the dynamics beside them: their letters stand as close as those of the
// music font's own signs (an ffff as wide as two ff).
TEST(MusicXmlPages, DynamicsWithoutAKindStandAsOneWordBesideTheOthers) {
  auto score = LaidOut("dynamics_beside_letters.xml");
  std::map<std::string, TRect> boxes;
  ForEachElement(*score, [&](int, const TQSCalcSystem&, const TQSCalcItem& e) {
    if (e.ElementType != element::Item || !e.Item) return;
    if (e.Item->ItemType == kind::Dynamics) boxes[dynamic::kLetters[static_cast<const TQSMark*>(e.Item)->Fields.Kind]] = e.Box;
    if (e.Item->ItemType == kind::Term) boxes[static_cast<const TQSLyric*>(e.Item)->Lines.at(0)] = e.Box;
  });
  ASSERT_EQ(boxes.size(), 8u);
  for (const auto& [letters, box] : boxes) {
    EXPECT_EQ(box.Top, boxes.at("ff").Top) << letters;
    EXPECT_EQ(box.Bottom, boxes.at("ff").Bottom) << letters;
  }
  // Each f more takes what the ff sign's second f takes.
  const int f = boxes.at("f").Right - boxes.at("f").Left, ff = boxes.at("ff").Right - boxes.at("ff").Left;
  EXPECT_NEAR(boxes.at("ffff").Right - boxes.at("ffff").Left, f + 3 * (ff - f), 3);
}

// Dynamics under eighth notes as a program writes them in the notes'
// notations, signs of the music font (p, sf, sffz) among letters no sign
// stands for (sfp, sfffz, pppp, rf, rfz, ffz): painted, no word's
// ink touches another's, whether they stand side by side or one below
// the other, and an r stands as close before its f as an s does.
TEST(MusicXmlPages, DynamicsWordsKeepClearOfEachOtherByTheirInk) {
  auto score = LaidOut("dynamics_in_notations.xml");
  // The dynamics' letters in the order painted, each word's letters one
  // after the other on one baseline, closer than their advances.
  struct TWord {
    std::string Letters;
    std::vector<TRect> Inks;
    TRect Ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int Baseline = 0;
  };
  std::vector<TWord> words;
  int lastX = 0, lastY = 0, lastAdvance = 0;
  for (const TCanvasOp& op : PaintedPage(*score, 0, wsNormal, 300)) {
    if (op.Kind != TCanvasOpKind::Text || op.Font.Name != MusicFontName || op.Text.size() != 1) continue;
    const uint8_t code = MusicGlyphCode(op.Text[0]);
    std::string letters;
    for (char c : std::string("pfmrszn"))
      if (dynamic::LetterGlyph(c) == code) letters = c;
    if (dynamic::IsLetterKind(code - dynamic::kFirstGlyph)) letters = dynamic::kLetters[code - dynamic::kFirstGlyph];
    if (letters.empty()) continue;
    const TPoint at = op.Points[0];
    if (words.empty() || at.Y != lastY || at.X > lastX + lastAdvance) words.emplace_back().Baseline = at.Y;
    const TRect ink = InkOfText(op);
    words.back().Letters += letters;
    words.back().Inks.push_back(ink);
    words.back().Ink = {std::min(words.back().Ink.Left, ink.Left), std::min(words.back().Ink.Top, ink.Top),
                        std::max(words.back().Ink.Right, ink.Right), std::max(words.back().Ink.Bottom, ink.Bottom)};
    lastX = at.X;
    lastY = at.Y;
    lastAdvance = CharWidth(op.Font, op.Text[0]);
  }
  std::multiset<std::string> found;
  for (const TWord& w : words) found.insert(w.Letters);
  EXPECT_EQ(found, (std::multiset<std::string>{"sfp", "sfffz", "p", "pppp", "sfp", "f", "rf", "rfz", "pp", "sfp", "rfz",
                                               "mf", "ffz", "sf", "fz", "sffz"}));
  for (size_t a = 0; a < words.size(); ++a)
    for (size_t b = a + 1; b < words.size(); ++b) {
      const TRect& x = words[a].Ink;
      const TRect y = {words[b].Ink.Left - 1, words[b].Ink.Top - 1, words[b].Ink.Right + 1, words[b].Ink.Bottom + 1};
      EXPECT_FALSE(Overlap(x, y)) << words[a].Letters << " touches " << words[b].Letters;
    }
  // The gap from an r's ink to its f's, and from an s's to its f's.
  const auto gap = [&words](const std::string& letters) {
    for (const TWord& w : words)
      if (w.Letters == letters) return w.Inks[1].Left - w.Inks[0].Right;
    return INT_MAX;
  };
  EXPECT_LE(gap("rf"), gap("sfp") + 1);
  EXPECT_LE(gap("rfz"), gap("sfp") + 1);
  // Signs and words alike take the line nearest the staff where they
  // find room: the first of each measure's words and the signs between
  // them stand on one baseline, none a line away for being letters.
  const auto baseline = [&words](const std::string& letters) {
    for (const TWord& w : words)
      if (w.Letters == letters) return w.Baseline;
    return INT_MIN;
  };
  for (const char* letters : {"p", "rf", "pp", "ffz", "fz"}) EXPECT_EQ(baseline(letters), baseline("sfp")) << letters;
}

}  // namespace
}  // namespace qs::test
