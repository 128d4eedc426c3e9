// Editing lyrics and texts on the page with real key events.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/stream.h"
#include "base/text.h"
#include "editing/pageobjects.h"
#include "layout/layout.h"
#include "score/pageobjects.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/testdriver.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/tree.h"
#include "score/undo.h"
#include "uikit/language.h"
#include "view_fixture.h"

namespace qs::test {
namespace {

namespace td = qs::testdriver;

// Four measures of quarter notes shown on a form with the focus.
class TextEditing : public TShownScoreTest {
 protected:
  void SetUp() override {
    Piece = AddPiece({1}, 4);
    for (int m = 0; m < 4; ++m) Quarters(Measure(m));
    ShowScore(true);
  }

  // A staff text of the kind in measure 0 at tick 0, laid out and edited
  // with the caret at the end of its last line.
  TQSLyric* Edit(TQSItemType k, std::vector<std::string> lines) {
    auto* text = static_cast<TQSLyric*>(CreateItemByKind(k, Measure(0)));
    text->Lines = std::move(lines);
    Score.Recalculate(0);
    View->EditItemText(FindLayoutElement(Score, text, -1));
    EXPECT_EQ(View->EditedElement ? View->EditedElement->Item : nullptr, text);
    View->EditSelection = {};
    if (!text->Lines.empty()) {
      View->EditSelection[4] = static_cast<int>(text->Lines.size()) - 1;
      View->EditSelection[5] = static_cast<int>(Utf8ToUtf16(text->Lines.back()).size());
    }
    // The selection collapsed at the caret.
    View->EditSelection[0] = View->EditSelection[2] = View->EditSelection[4];
    View->EditSelection[1] = View->EditSelection[3] = View->EditSelection[5];
    return text;
  }
  std::vector<TQSLyric*> Lyrics(int m) const {
    std::vector<TQSLyric*> out;
    for (TQSItem* item : Measure(m)->Items)
      if (item->ItemType == kind::Lyric) out.push_back(static_cast<TQSLyric*>(item));
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Fields.Time < b->Fields.Time; });
    return out;
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "|") + l;
    return out;
  }
  void Press(uint16_t vk, TShiftState shift = 0, int times = 1) {
    for (int i = 0; i < times; ++i) td::PressKey(*View, vk, shift);
  }
};

TEST_F(TextEditing, ALyricLineTypedWithHyphensAndSpacesFillsOneNoteEach) {
  TQSLyric* first = Edit(kind::Lyric, {""});
  first->Fields.Verse = 2;
  first->Fields.FontSize = 11;
  td::TypeText(*View, "Hal-le-lu-jah Gló");
  const std::vector<TQSLyric*> syllables = Lyrics(0);
  ASSERT_EQ(syllables.size(), 4u);
  const char* texts[] = {"Hal", "le", "lu", "jah"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Joined(syllables[i]->Lines), texts[i]);
    EXPECT_EQ(syllables[i]->Fields.Time, 128 * i);
    EXPECT_EQ(syllables[i]->Fields.Flags & TQSLyric::kHyphen, i == 0 ? 0 : 1);
    EXPECT_EQ(syllables[i]->Fields.Verse, 2);
    EXPECT_EQ(syllables[i]->Fields.FontSize, 11);
  }
  // The space moved on to the next measure's first note, without hyphen.
  ASSERT_EQ(Lyrics(1).size(), 1u);
  TQSLyric* next = Lyrics(1)[0];
  EXPECT_EQ(Joined(next->Lines), "Gló");
  EXPECT_EQ(next->Fields.Flags & TQSLyric::kHyphen, 0);
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, next);
}

// A space or hyphen moves on to the next note: the rests between keep no
// syllable (none is sung there, and the exports keep none).
TEST_F(TextEditing, TheNextSyllableGoesUnderTheNextNotePastTheRests) {
  TQSMeasure* m = Measure(0);
  for (int tick : {128, 256}) {
    TQSNote* note = NoteAt(0, tick);
    ASSERT_NE(note, nullptr);
    delete note;  // it leaves its measure
    Rest(m, tick, 128);
  }
  Edit(kind::Lyric, {""});
  td::TypeText(*View, "Ky-ri-e");
  const std::vector<TQSLyric*> here = Lyrics(0);
  ASSERT_EQ(here.size(), 2u);
  EXPECT_EQ(Joined(here[0]->Lines), "Ky");
  EXPECT_EQ(here[0]->Fields.Time, 0);
  EXPECT_EQ(Joined(here[1]->Lines), "ri");
  EXPECT_EQ(here[1]->Fields.Time, 384);
  ASSERT_EQ(Lyrics(1).size(), 1u);
  EXPECT_EQ(Joined(Lyrics(1)[0]->Lines), "e");
  EXPECT_EQ(Lyrics(1)[0]->Fields.Time, 0);
  // Backspace at a syllable's start goes back past the same rests.
  Press(VK_BACK, 0, 2);
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, here[1]);
  Press(VK_BACK, 0, 3);
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, here[0]);
}

// A note tied on from the one before sounds on the same syllable: the next
// syllable goes past it to the note after, and Backspace comes back past it.
TEST_F(TextEditing, TheNextSyllableGoesPastANoteTiedOnFromTheOneBefore) {
  auto* tie = static_cast<TQSLiga*>(CreateItemByKind(kind::Liga, NoteAt(0, 128)));
  tie->Fields.Span = 128;
  Edit(kind::Lyric, {""});
  ASSERT_TRUE(NoteAt(0, 256)->SelectFlags & TQSNote::kSelectTiedFromPrevious);
  td::TypeText(*View, "Ky-ri-e");
  const std::vector<TQSLyric*> here = Lyrics(0);
  ASSERT_EQ(here.size(), 3u);
  EXPECT_EQ(here[1]->Fields.Time, 128);
  EXPECT_EQ(Joined(here[2]->Lines), "e");
  EXPECT_EQ(here[2]->Fields.Time, 384);
  // The syllable "e" left empty goes with the step that made it, and that
  // step gave the measure back as it stood, its syllables anew: the one
  // edited now is found again by place and words, not by address.
  Press(VK_BACK, 0, 2);
  const std::vector<TQSLyric*> after = Lyrics(0);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(Joined(after[1]->Lines), "ri");
  EXPECT_EQ(after[1]->Fields.Time, 128);
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, after[1]);
}

// Going to another syllable of the same measure while a syllable a space
// made stands empty: taking the space's step back gives the measure back as
// it stood, and the syllable chosen is edited there.
TEST_F(TextEditing, ASyllableOfTheSameMeasureIsEditedWhenTheEmptyOneGoes) {
  TQSLyric* first = Edit(kind::Lyric, {"la"});
  td::TypeText(*View, " ");
  ASSERT_EQ(Lyrics(0).size(), 2u);
  View->EditItemText(FindLayoutElement(Score, first, -1));
  const std::vector<TQSLyric*> after = Lyrics(0);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(Joined(after[0]->Lines), "la");
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, after[0]);
}

// The syllable a space made, left empty, goes when editing moves on, and
// the step that made it goes with it: it is as if the space had not been
// typed, and no step gives back an empty syllable.
TEST_F(TextEditing, ASyllableLeftEmptyGoesWhenEditingMovesOn) {
  Edit(kind::Lyric, {"la"});
  const int undo = Score.UndoCount();
  td::TypeText(*View, " ");
  ASSERT_EQ(Lyrics(0).size(), 2u);
  ASSERT_EQ(Score.UndoCount(), undo + 1);
  Press(VK_ESCAPE);
  EXPECT_EQ(View->EditedElement, nullptr);
  EXPECT_EQ(Lyrics(0).size(), 1u);
  EXPECT_EQ(Score.UndoCount(), undo);
}

TEST_F(TextEditing, BackspaceAtASyllablesStartGoesBackToThePreviousOne) {
  Edit(kind::Lyric, {"Ky"});
  td::TypeText(*View, "-");
  Press(VK_BACK);
  ASSERT_EQ(Lyrics(0).size(), 1u);
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, Lyrics(0)[0]);
  td::TypeText(*View, "rie");
  EXPECT_EQ(Joined(Lyrics(0)[0]->Lines), "Kyrie");
}

// The syllable advance stops at the last note of its voice: a space or a
// hyphen typed there adds no syllable and no measure, even where the pages
// show empty measures after the music; the next syllable is refused with a
// message and the typing ends, so that nothing more joins the last one.
TEST_F(TextEditing, TheSyllableAdvanceStopsAtTheLastNote) {
  TComponent owner(nullptr);
  (new TECLanguage(&owner))->SetLanguage("DEU");
  for (int lastFilled : {3, 1}) {
    SCOPED_TRACE(lastFilled);
    for (int m = lastFilled + 1; m < 4; ++m)
      while (Measure(m)->ItemCount() > 0) delete Measure(m)->GetItem(0);  // it leaves its measure
    auto* last = static_cast<TQSLyric*>(CreateItemByKind(kind::Lyric, Measure(lastFilled)));
    last->Fields.Time = 384;
    last->Lines = {"A"};
    Score.Recalculate(0);
    ASSERT_GT(Piece->LastLaidOutMeasure, lastFilled);
    const int laidOut = Piece->LastLaidOutMeasure, undo = Score.UndoCount();
    View->EditItemText(FindLayoutElement(Score, last, -1));
    View->EditSelection = {0, 1, 0, 1, 0, 1};
    td::TypeText(*View, "men");
    std::vector<std::string> said;
    td::Later([&said] {
      if (!td::WaitForModal()) return;
      said = td::ModalTexts();
      td::KeyToModal(VK_RETURN);
    });
    td::TypeText(*View, " -so");
    EXPECT_EQ(Piece->GetPart(0)->MeasureCount(), 4);
    EXPECT_EQ(Piece->LastLaidOutMeasure, laidOut);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(Lyrics(m).size(), m == lastFilled ? 1u : 0u) << m;
    EXPECT_EQ(Joined(last->Lines), "Amen");
    EXPECT_EQ(View->EditedElement, nullptr);
    const std::string refusal = LanguageMessage("QSWindow", 4);
    ASSERT_FALSE(refusal.empty());
    std::string all;
    for (const std::string& text : said) all += text + " ";
    EXPECT_NE(all.find(refusal.substr(0, 20)), std::string::npos) << all;
    EXPECT_EQ(Score.UndoCount(), undo + 1);  // the typing alone
    delete last;
  }
}

TEST_F(TextEditing, CyrillicAndAccentedTextIsEditedByCharacters) {
  TQSLyric* term = Edit(kind::Term, {"Allegro"});
  Press(VK_HOME);
  td::TypeText(*View, "Più ");
  Press(VK_END);
  td::TypeText(*View, " – Весело");
  Press(VK_BACK, 0, 2);
  td::TypeText(*View, "ё");
  Press(VK_RETURN);
  td::TypeText(*View, "Größer");
  EXPECT_EQ(Joined(term->Lines), "Più Allegro – Весеё|Größer");
  // Word moves: back to the start of "Größer", then into the line above.
  Press(VK_LEFT, ssCtrl);
  EXPECT_EQ(View->TextEditor().TextCaretColumn(), 0);
  Press(VK_LEFT, ssCtrl);
  EXPECT_EQ(View->TextEditor().TextCaretLine(), 0);
  EXPECT_EQ(View->TextEditor().TextCaretColumn(), 14);  // before "Весеё"
}

TEST_F(TextEditing, CaretKeysMoveByCharactersWordsAndLines) {
  Edit(kind::Term, {"abc def", "gh ij"});
  View->EditSelection = {};
  struct TStep {
    uint16_t Key;
    TShiftState Shift;
    int Line, Column;
    const char16_t* Selected;
  } const steps[] = {
      {VK_RIGHT, ssCtrl, 0, 4, u""},     {VK_RIGHT, ssCtrl, 1, 3, u""},  {VK_LEFT, ssCtrl, 1, 0, u""},
      {VK_RIGHT, ssShift, 1, 1, u"g"},   {VK_RIGHT, ssShift, 1, 2, u"gh"}, {VK_LEFT, ssShift, 1, 1, u"g"},
      {VK_UP, 0, 0, 1, u""},             {VK_END, ssCtrl, 0, 7, u""},    {VK_HOME, ssShift, 0, 0, u"abc def"},
      {VK_DOWN, 0, 1, 0, u""},           {VK_END, 0, 1, 5, u""},         {VK_RIGHT, 0, 1, 5, u""},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(std::to_string(step.Key) + "/" + std::to_string(step.Shift));
    Press(step.Key, step.Shift);
    EXPECT_EQ(View->TextEditor().TextCaretLine(), step.Line);
    EXPECT_EQ(View->TextEditor().TextCaretColumn(), step.Column);
    EXPECT_EQ(View->TextEditor().GetSelectedText(), step.Selected);
  }
}

TEST_F(TextEditing, TextComposedByAnInputMethodIsTyped) {
  TQSLyric* term = Edit(kind::Term, {"a"});
  td::ComposeText(*View, "é́Ж");
  EXPECT_EQ(Joined(term->Lines), "aé́Ж");
}

TEST_F(TextEditing, ARunOfTypingIsUndoneInOneStep) {
  TQSLyric* term = Edit(kind::Term, {"dolce"});
  const int undo = Score.UndoCount();
  td::TypeText(*View, " e cantabile");
  Press(VK_BACK);
  ASSERT_EQ(Score.UndoCount(), undo + 1);
  EXPECT_EQ(Score.GetUndoRecord(undo)->Action, undoaction::TextEdit);
  EXPECT_EQ(Score.GetUndoRecord(undo)->Caption, " ");
  Press('Z', ssCtrl);
  term = static_cast<TQSLyric*>(Measure(0)->GetItem(Measure(0)->ItemCount() - 1));
  for (TQSItem* item : Measure(0)->Items)
    if (item->ItemType == kind::Term) term = static_cast<TQSLyric*>(item);
  EXPECT_EQ(Joined(term->Lines), "dolce");
  EXPECT_EQ(Score.UndoCount(), undo);
  // Undo ended the typing: what is typed now is no text's.
  EXPECT_EQ(View->EditedElement, nullptr);
  td::TypeText(*View, "!");
  EXPECT_EQ(Joined(term->Lines), "dolce");
}

// Undo right after a space or a hyphen takes the step on back: the empty
// syllable the step made goes with it, and the syllable before is kept.
TEST_F(TextEditing, UndoAfterASyllableStepTakesTheStepBack) {
  Edit(kind::Lyric, {""});
  const int undo = Score.UndoCount();
  td::TypeText(*View, "Ky-");
  ASSERT_EQ(Lyrics(0).size(), 2u);
  Press('Z', ssCtrl);
  ASSERT_EQ(Lyrics(0).size(), 1u);
  EXPECT_EQ(Joined(Lyrics(0)[0]->Lines), "Ky");
  EXPECT_EQ(Score.UndoCount(), undo + 1);  // the typing of "Ky"
  Press('Z', ssCtrl);
  ASSERT_EQ(Lyrics(0).size(), 1u);
  EXPECT_EQ(Joined(Lyrics(0)[0]->Lines), "");
}

TEST_F(TextEditing, ACaretKeyBetweenEditsStartsANewStep) {
  Edit(kind::Term, {"p"});
  const int undo = Score.UndoCount();
  td::TypeText(*View, "p");
  Press(VK_LEFT);
  td::TypeText(*View, "p");
  EXPECT_EQ(Score.UndoCount(), undo + 2);
}

TEST_F(TextEditing, SelectedTextGoesThroughTheClipboard) {
  TQSLyric* term = Edit(kind::Term, {"con brio"});
  Press(VK_LEFT, ssShift, 4);
  Press('C', ssCtrl);
  EXPECT_EQ(Clipboard().AsUnicodeText(), u"brio");
  Press('X', ssCtrl);
  EXPECT_EQ(Joined(term->Lines), "con ");
  Press(VK_HOME);
  Press('V', ssCtrl);
  EXPECT_EQ(Joined(term->Lines), "briocon ");
}

TEST_F(TextEditing, PastedLinesSplitAtCarriageReturns) {
  TQSLyric* term = Edit(kind::Term, {"ab"});
  View->EditSelection[5] = 1;
  View->TextEditor().InsertTextAtCaret(u"x\r\n\r\ny");
  EXPECT_EQ(Joined(term->Lines), "ax|yb");
  View->EditSelection = {0, 0, 0, 0, 0, 0};
  View->TextEditor().InsertTextAtCaret(u"l\nf");
  EXPECT_EQ(Joined(term->Lines), "l\nfax|yb");
}

// Typed, composed or pasted, a character no text keeps (a control, an
// invisible one, a noncharacter) never reaches the text.
TEST_F(TextEditing, CharactersNoTextKeepsAreNeitherTypedNorPasted) {
  TQSLyric* term = Edit(kind::Term, {"do"});
  td::TypeText(*View, "l\x07\u200B\xEF\xBF\xBF");
  td::ComposeText(*View, "c\u202E\xEF\xB7\x90");
  Clipboard().SetAsUnicodeText(u"\uFEFFe\x1B\U0010FFFF");
  Press('V', ssCtrl);
  EXPECT_EQ(Joined(term->Lines), "dolce");
}

// A paste inserts the clipboard's text as given: a tab keeps its two
// words apart and a soft hyphen stays, in a syllable as in any text; both
// go through the clipboard again.
TEST_F(TextEditing, APastedTabKeepsWordsApart) {
  TQSLyric* syllable = Edit(kind::Lyric, {"la"});
  Clipboard().SetAsUnicodeText(u"X\tY");
  Press('V', ssCtrl);
  EXPECT_EQ(Joined(syllable->Lines), "laX\tY");
  TQSLyric* term = Edit(kind::Term, {"ab"});
  View->EditSelection[5] = View->EditSelection[1] = View->EditSelection[3] = 1;
  Clipboard().SetAsUnicodeText(u"Fahr\u00ADrad\tcon\r\nmoto");
  Press('V', ssCtrl);
  EXPECT_EQ(Joined(term->Lines), "aFahr\u00ADrad\tcon|motob");
  View->EditSelection = {0, 1, 1, 4, 0, 0};
  Press('C', ssCtrl);
  EXPECT_EQ(Clipboard().AsUnicodeText(), u"Fahr\u00ADrad\tcon\r\nmoto");
}

TEST_F(TextEditing, AMultiLineSelectionIsCopiedAndDeletedAcrossLines) {
  TQSLyric* term = Edit(kind::Term, {"abcd", "efg", "hij"});
  View->EditSelection = {0, 2, 2, 1, 0, 0};
  EXPECT_EQ(View->TextEditor().GetSelectedText(), u"cd\r\nefg\r\nh");
  // A selection from a line's end keeps its line break.
  View->EditSelection = {0, 4, 1, 2, 0, 0};
  EXPECT_EQ(View->TextEditor().GetSelectedText(), u"\r\nef");
  View->EditSelection = {0, 2, 2, 1, 0, 0};
  EXPECT_TRUE(View->TextEditor().DeleteTextSelection());
  EXPECT_EQ(Joined(term->Lines), "abij");
  EXPECT_EQ(View->TextEditor().TextCaretColumn(), 2);
}

TEST_F(TextEditing, ADoubleClickEditsATextAndADragSelectsInIt) {
  auto* term = static_cast<TQSLyric*>(CreateItemByKind(kind::Term, Measure(0)));
  term->Lines = {"Andante"};
  term->Fields.FontSize = 16;
  Score.Recalculate(0);
  td::ProcessMessages();
  TQSCalcItem* element = FindLayoutElement(Score, term, -1);
  ASSERT_NE(element, nullptr);
  const TRect box = View->Geometry().ElementClientBox(*element, true);
  const int y = (box.Top + box.Bottom) / 2;
  td::DoubleClick(*View, box.Left + 1, y);
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, term);
  EXPECT_EQ(View->TextEditor().TextCaretColumn(), 0);
  const TRect edited = View->Geometry().ElementClientBox(*View->EditedElement, true);
  td::MouseDown(*View, edited.Left + 1, y);
  td::MouseMove(*View, (edited.Left + edited.Right) / 2, y);
  td::MouseMove(*View, edited.Right - 1, y);
  td::MouseUp(*View, edited.Right - 1, y);
  EXPECT_EQ(View->TextEditor().GetSelectedText(), u"Andante");
  EXPECT_EQ(View->EditedElement ? View->EditedElement->Item : nullptr, term);
}

// A text without lines (as a new score's title stands before anything is
// typed) is edited by a double click that leaves it as it was: only what
// is typed then is a change, and its undo gives the text without lines.
TEST_F(TextEditing, ADoubleClickOnATextWithoutLinesChangesNothingBeforeTyping) {
  TQSText* text = InsertText(Score, 400, 300, {}, "", 12, 0, 0);
  ASSERT_NE(text, nullptr);
  View->EditItemText(nullptr);
  Score.Recalculate(0);
  td::ProcessMessages();
  TQSCalcItem* element = FindLayoutElement(Score, text, -1);
  ASSERT_NE(element, nullptr);
  const TRect box = View->Geometry().ElementClientBox(*element);
  const int undo = Score.UndoCount();
  td::DoubleClick(*View, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
  ASSERT_NE(View->EditedElement, nullptr);
  EXPECT_EQ(View->EditedElement->Item, text);
  EXPECT_TRUE(text->Lines.empty());
  EXPECT_EQ(Score.UndoCount(), undo);
  td::TypeText(*View, "Fine");
  EXPECT_EQ(Joined(text->Lines), "Fine");
  Press('Z', ssCtrl);
  ASSERT_EQ(Score.ItemCount(), 1);
  EXPECT_TRUE(static_cast<TQSText*>(Score.GetItem(0))->Lines.empty());
}

TEST_F(TextEditing, ANewFreeTextTakesTypingAtOnce) {
  TQSText* text = InsertText(Score, 400, 300, {"Coda"}, "", 12, 0, 0);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(View->EditedElement, nullptr);
  td::TypeText(*View, " – fin");
  Press(VK_RETURN);
  td::TypeText(*View, "Ж");
  EXPECT_EQ(Joined(text->Lines), "Coda – fin|Ж");
  const int undo = Score.UndoCount();
  Press('Z', ssCtrl);
  ASSERT_EQ(Score.ItemCount(), 1);
  EXPECT_EQ(Joined(static_cast<TQSText*>(Score.GetItem(0))->Lines), "Coda");
  EXPECT_EQ(Score.UndoCount(), undo - 1);
}

// Each key from a caret and selection: what the lines and the caret
// become.
TEST_F(TextEditing, EditingKeysFromACaretAndASelection) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    std::array<int32_t, 6> Selection;  // start line, column, end line, column, caret line, column
    uint16_t Key;                      // 0: type Typed
    const char* Typed;
    const char* Expected;
    int Line, Column;
    const char16_t* Selected;
  } const cases[] = {
      {"typed over a selection", {"abcd"}, {0, 1, 0, 3, 0, 3}, 0, "x", "abcxd", 0, 4, u"bc"},
      {"Enter with a selection", {"abcd"}, {0, 1, 0, 3, 0, 3}, VK_RETURN, "", "a|d", 1, 0, u""},
      {"Delete inside a line", {"abc"}, {0, 1, 0, 1, 0, 1}, VK_DELETE, "", "ac", 0, 1, u""},
      {"Delete at a line's end", {"ab", "cd"}, {0, 2, 0, 2, 0, 2}, VK_DELETE, "", "abcd", 0, 2, u""},
      {"Delete at the last line's end", {"ab", "cd"}, {1, 2, 1, 2, 1, 2}, VK_DELETE, "", "ab|cd", 1, 2, u""},
      {"Backspace at a line's start", {"ab", "cd"}, {1, 0, 1, 0, 1, 0}, VK_BACK, "", "abcd", 0, 2, u""},
      {"Backspace with a selection", {"ab", "cd"}, {0, 1, 1, 1, 1, 1}, VK_BACK, "", "ad", 0, 1, u""},
      {"Shift+Home at column 0", {"ab"}, {0, 0, 0, 0, 0, 0}, VK_HOME, "", "ab", 0, 0, u""},
      {"End at the line's end", {"ab"}, {0, 0, 0, 2, 0, 2}, VK_END, "", "ab", 0, 2, u"ab"},
      {"a caret past the text", {"ab"}, {0, 0, 0, 0, 3, 9}, 0, "c", "abc", 0, 3, u""},
      // A character beyond the basic plane is two UTF-16 units, handled as one.
      {"Delete before a pair", {"a\U0001D11Eb"}, {0, 1, 0, 1, 0, 1}, VK_DELETE, "", "ab", 0, 1, u""},
      {"Backspace after a pair", {"a\U0001D11Eb"}, {0, 3, 0, 3, 0, 3}, VK_BACK, "", "ab", 0, 1, u""},
      {"Left over a pair", {"a\U0001D11Eb"}, {0, 3, 0, 3, 0, 3}, VK_LEFT, "", "a\U0001D11Eb", 0, 1, u""},
      {"Right over a pair", {"a\U0001D11Eb"}, {0, 1, 0, 1, 0, 1}, VK_RIGHT, "", "a\U0001D11Eb", 0, 3, u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQSLyric* term = Edit(kind::Term, c.Lines);
    View->EditSelection = c.Selection;
    if (c.Key) Press(c.Key, c.Key == VK_HOME ? ssShift : 0);
    else td::TypeText(*View, c.Typed);
    EXPECT_EQ(Joined(term->Lines), c.Expected);
    EXPECT_EQ(View->TextEditor().TextCaretLine(), c.Line);
    EXPECT_EQ(View->TextEditor().TextCaretColumn(), c.Column);
    EXPECT_EQ(View->TextEditor().GetSelectedText(), c.Selected);
  }
}

// An instrument name typed into stands clear of the staves with every key,
// as it stays: ending the typing moves it no more, and undo and redo of the
// typing give back the name as it was typed.
TEST_F(TextEditing, ATypedInstrumentNameStaysWhereTypingLeftIt) {
  Edit(kind::InstrumentName, {"Flute"});
  const auto name = [this] {
    for (TQSItem* item : Measure(0)->Items)
      if (item->ItemType == kind::InstrumentName) return static_cast<TQSLyric*>(item);
    return static_cast<TQSLyric*>(nullptr);
  };
  const auto bytes = [&] {
    TMemoryStream s;
    name()->SaveToStream(s);
    return s.TakeBytes();
  };
  td::TypeText(*View, "s and oboe");
  const std::vector<uint8_t> typed = bytes();
  Press(VK_ESCAPE);
  ASSERT_EQ(View->EditedElement, nullptr);
  EXPECT_TRUE(bytes() == typed) << "the name stands at " << name()->Fields.OffsetX;
  Press('Z', ssCtrl);
  ASSERT_EQ(Joined(name()->Lines), "Flute");
  Press('Z', ssCtrl | ssShift);
  ASSERT_EQ(Joined(name()->Lines), "Flutes and oboe");
  EXPECT_TRUE(bytes() == typed) << "the name stands at " << name()->Fields.OffsetX;
}

// Esc ends editing; a text left empty goes: one that stood before as one
// undo step, a new one with the step that made it, as if never made. A
// text without any line (a new score's title before it is typed) stays.
TEST_F(TextEditing, EscDeletesATextLeftEmpty) {
  struct TCase {
    const char* What;
    std::function<TQSItem*()> Make;
    bool Deleted;
    int Steps;  // undo steps added by Esc
  } const cases[] = {
      {"syllable", [&] { return Edit(kind::Lyric, {""}); }, true, 1},
      {"instrument name", [&] { return Edit(kind::InstrumentName, {""}); }, true, 1},
      {"inscription", [&] { return Edit(kind::Term, {""}); }, true, 1},
      {"new inscription",
       [&] { return InsertLyric(Score, kind::Term, {""}, "", -128, 0, 12, 0, 0, true); }, true, -1},
      {"new free text", [&] { return InsertText(Score, 400, 300, {""}, "", 12, 0, 0); }, true, -1},
      {"free text without lines", [&] {
         TQSText* text = InsertText(Score, 400, 300, {}, "", 12, 0, 0);
         View->EditItemText(nullptr);
         View->EditItemText(FindLayoutElement(Score, text, -1));
         return text;
       }, false, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TQSItem* item = c.Make();
    ASSERT_NE(View->EditedElement, nullptr);
    ASSERT_EQ(View->EditedElement->Item, item);
    const int undo = Score.UndoCount();
    const int items = Measure(0)->ItemCount() + Score.ItemCount();
    Press(VK_ESCAPE);
    EXPECT_EQ(View->EditedElement, nullptr);
    EXPECT_EQ(Measure(0)->ItemCount() + Score.ItemCount(), items - (c.Deleted ? 1 : 0));
    EXPECT_EQ(Score.UndoCount(), undo + c.Steps);
  }
}

// A new inscription left empty goes as if it had never been made: with the
// score's AutoVelocity its making gave the notes from its place on the
// velocities of the marks, and they get back what they had, however the
// editing is left.
TEST_F(TextEditing, ANewInscriptionLeftEmptyGivesTheNotesTheirVelocitiesBack) {
  Score.AutoVelocity = true;
  for (int m = 0; m < 4; ++m)
    for (int tick : {0, 128, 256, 384}) NoteAt(m, tick)->Fields.Velocity = 100;
  const auto saved = [&] {
    TMemoryStream s;
    Score.SaveToStream(s);
    return s.TakeBytes();
  };
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "left by a click" : "left by Esc");
    const std::vector<uint8_t> before = saved();
    const int undo = Score.UndoCount();
    ASSERT_NE(InsertLyric(Score, kind::Term, {""}, "", -128, 0, 12, 0, 0, true), nullptr);
    ASSERT_NE(NoteAt(1, 0)->Fields.Velocity, 100) << "the making gave the notes the marks' velocity";
    if (click) {
      const TPoint away = View->Geometry().PageToScreen({3000, 4400}, 0);
      td::Click(*View, away.X, away.Y);
    } else {
      Press(VK_ESCAPE);
    }
    EXPECT_EQ(View->EditedElement, nullptr);
    EXPECT_EQ(Score.UndoCount(), undo);
    EXPECT_EQ(NoteAt(1, 0)->Fields.Velocity, 100);
    EXPECT_TRUE(saved() == before) << "the score is as before the making";
  }
}

// A text that stood before its editing, emptied key by key and left (by
// Esc or by a click elsewhere), goes by one undo step: Ctrl+Z gives it back
// whole where it stood, redo takes it away again, and undo gives it back
// again. The editing's own steps are folded into that step.
TEST_F(TextEditing, AnExistingTextEmptiedAndLeftComesBackWholeWithUndo) {
  struct TCase {
    const char* What;
    TQSItemType Kind;
    std::vector<std::string> Lines;
    bool Click;  // left by a click elsewhere, else by Esc
  } const cases[] = {
      {"page text by Esc", kind::Text, {"M. Copyist"}, false},
      {"page text of two lines by a click", kind::Text, {"Words by", "M. Copyist"}, true},
      {"inscription by Esc", kind::Term, {"dolce"}, false},
      {"inscription by a click", kind::Term, {"rit."}, true},
      {"syllable by Esc", kind::Lyric, {"Glo"}, false},
      {"instrument name by a click", kind::InstrumentName, {"Flute"}, true},
  };
  // Where the text is kept: its list and its place in it.
  const auto texts = [&](TQSItemType k) {
    std::vector<TQSItem*> out;
    const TQSItemList& list = k == kind::Text ? Score.Items : Measure(0)->Items;
    for (TQSItem* item : list)
      if (item->ItemType == k) out.push_back(item);
    return out;
  };
  const auto linesOf = [](TQSItem* item) {
    if (auto* text = dynamic_cast<TQSText*>(item)) return text->Lines;
    return static_cast<TQSLyric*>(item)->Lines;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TQSItem* item = nullptr;
    if (c.Kind == kind::Text) {
      auto* text = static_cast<TQSText*>(CreateItemByKind(kind::Text, &Score));
      text->Fields.Page = 1;
      text->Fields.X = 1600;
      text->Fields.Y = 3600;
      text->Fields.FontSize = 12;
      text->Lines = c.Lines;
      item = text;
    } else {
      auto* text = static_cast<TQSLyric*>(CreateItemByKind(c.Kind, Measure(0)));
      text->Lines = c.Lines;
      item = text;
    }
    Score.Recalculate(0);
    TMemoryStream was;
    item->SaveToStream(was);
    const int undo = Score.UndoCount();
    View->EditItemText(FindLayoutElement(Score, item, -1));
    ASSERT_NE(View->EditedElement, nullptr);
    // To the end of the last line, then every character and line break
    // taken out.
    Press(VK_DOWN, 0, 3);
    Press(VK_END);
    int units = -1;
    for (const std::string& line : c.Lines) units += static_cast<int>(Utf8ToUtf16(line).size()) + 1;
    Press(VK_BACK, 0, units);
    ASSERT_EQ(Joined(linesOf(item)), "");
    if (c.Click) {
      const TPoint away = View->Geometry().PageToScreen({3000, 4400}, 0);
      td::Click(*View, away.X, away.Y);
    } else {
      Press(VK_ESCAPE);
    }
    EXPECT_EQ(View->EditedElement, nullptr);
    EXPECT_TRUE(texts(c.Kind).empty()) << "the empty text stays";
    ASSERT_EQ(Score.UndoCount(), undo + 1) << "one step deletes it";
    EXPECT_EQ(Score.GetUndoRecord(undo)->Action, undoaction::TextEditDelete);
    for (int round = 0; round < 2; ++round) {
      Press('Z', ssCtrl);
      ASSERT_EQ(texts(c.Kind).size(), 1u) << "undo " << round;
      TMemoryStream back;
      texts(c.Kind)[0]->SaveToStream(back);
      EXPECT_EQ(Joined(linesOf(texts(c.Kind)[0])), Joined(c.Lines));
      EXPECT_TRUE(back.Bytes() == was.Bytes()) << "the text comes back as it stood";
      EXPECT_EQ(Score.UndoCount(), undo);
      if (round == 1) break;
      Press('Z', ssCtrl | ssShift);
      EXPECT_TRUE(texts(c.Kind).empty()) << "redo deletes it again";
    }
    delete texts(c.Kind)[0];
    Score.Recalculate(0);
  }
}

// A change of a piece, part, staff or voice made while a text is edited
// (from its properties dialog) is no step of the editing: when the text is
// then left empty, the change keeps its own undo step, and undo takes it
// back after giving the text back.
TEST_F(TextEditing, AContainersChangeDuringAnEmptiedEditingKeepsItsUndoStep) {
  TQSPiece& piece = *Score.GetPiece(0);
  auto* text = static_cast<TQSLyric*>(CreateItemByKind(kind::InstrumentName, Measure(0)));
  text->Lines = {"Flute"};
  Score.Recalculate(0);
  const std::string name = piece.Name;
  const int16_t tempo = piece.Fields.Tempo;
  const int undo = Score.UndoCount();
  View->EditItemText(FindLayoutElement(Score, text, -1));
  ASSERT_NE(View->EditedElement, nullptr);
  Press(VK_END);
  Press(VK_BACK, 0, 5);
  ASSERT_EQ(Joined(text->Lines), "");
  {
    TQSUndoRecord* record = Score.BeginUndo(undoaction::PropertiesChanged, "");
    Score.SaveUndoProperties(record, &piece);
    piece.SetName("Andante");
    piece.SetTempo(static_cast<int16_t>(tempo + 12));
  }
  Press(VK_ESCAPE);
  EXPECT_EQ(View->EditedElement, nullptr);
  // The typing's step stays beside the piece's: nothing folds.
  const int steps = Score.UndoCount() - undo;
  ASSERT_GE(steps, 2);
  EXPECT_EQ(Score.GetUndoRecord(undo + steps - 2)->Action, undoaction::PropertiesChanged);
  EXPECT_EQ(Score.GetUndoRecord(undo + steps - 1)->Action, undoaction::TextEditDelete);
  EXPECT_EQ(piece.Name, "Andante");
  Press('Z', ssCtrl);
  EXPECT_EQ(piece.Name, "Andante") << "the text comes back first";
  Press('Z', ssCtrl);
  EXPECT_EQ(piece.Name, name);
  EXPECT_EQ(piece.Fields.Tempo, tempo);
  Score.Undo(Score.UndoCount() - undo);
  EXPECT_EQ(Score.UndoCount(), undo);
  std::vector<std::string> names;
  for (TQSItem* item : Measure(0)->Items)
    if (item->ItemType == kind::InstrumentName) names.push_back(Joined(static_cast<TQSLyric*>(item)->Lines));
  EXPECT_EQ(names, std::vector<std::string>{"Flute"});
  for (TQSItem* item : std::vector<TQSItem*>(Measure(0)->Items.begin(), Measure(0)->Items.end()))
    if (item->ItemType == kind::InstrumentName) delete item;
}

// Ctrl+Z while a text that stood before is still edited and empty gives it
// back whole, and the steps before stay: its emptying was one step.
TEST_F(TextEditing, UndoOnAnEmptiedTextGivesItBackWhole) {
  auto* copyist = static_cast<TQSText*>(CreateItemByKind(kind::Text, &Score));
  copyist->Fields.Page = 1;
  copyist->Fields.X = 1600;
  copyist->Fields.Y = 3600;
  copyist->Lines = {"M. Copyist"};
  ASSERT_NE(InsertText(Score, 400, 300, {"Coda"}, "", 12, 0, 0), nullptr);
  Press(VK_ESCAPE);
  const int undo = Score.UndoCount();
  View->EditItemText(FindLayoutElement(Score, copyist, -1));
  Press(VK_END);
  Press(VK_BACK, 0, 5);
  Press(VK_HOME);
  Press(VK_DELETE, 0, 5);
  ASSERT_EQ(Joined(copyist->Lines), "");
  ASSERT_EQ(Score.UndoCount(), undo + 2);
  Press('Z', ssCtrl);
  ASSERT_EQ(Score.ItemCount(), 2);
  std::vector<std::string> texts;
  for (TQSItem* item : Score.Items) texts.push_back(Joined(static_cast<TQSText*>(item)->Lines));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Coda", "M. Copyist"}));
  EXPECT_EQ(Score.UndoCount(), undo);
}

// Backspace at the start of a page text emptied key by key has no
// syllable to go back to: the input cursor steps back and the editing
// ends, and the text that stood goes by one step that gives it back whole,
// as when Esc leaves it. Nothing of a syllable is read from the page text
// (the sanitizer build reported the read).
TEST_F(TextEditing, BackspaceAtTheStartOfAnEmptiedPageTextLeavesIt) {
  TQSText* text = InsertText(Score, 400, 300, {"Coda"}, "", 12, 0, 0);
  ASSERT_NE(text, nullptr);
  Press(VK_ESCAPE);
  const int undo = Score.UndoCount();
  View->EditItemText(FindLayoutElement(Score, text, -1));
  Press(VK_END);
  Press(VK_BACK, 0, 4);
  ASSERT_EQ(Joined(text->Lines), "");
  Press(VK_BACK);
  EXPECT_EQ(View->EditedElement, nullptr);
  EXPECT_EQ(Score.ItemCount(), 0);
  ASSERT_EQ(Score.UndoCount(), undo + 1);
  Press('Z', ssCtrl);
  ASSERT_EQ(Score.ItemCount(), 1);
  EXPECT_EQ(Joined(static_cast<TQSText*>(Score.GetItem(0))->Lines), "Coda");
}

// Ctrl+Z while a new text is still empty takes that text back, and only
// it: the step before stays.
TEST_F(TextEditing, UndoOnANewEmptyTextTakesBackThatTextAlone) {
  ASSERT_NE(InsertText(Score, 400, 300, {"Coda"}, "", 12, 0, 0), nullptr);
  Press(VK_ESCAPE);
  const int undo = Score.UndoCount();
  ASSERT_NE(InsertText(Score, 400, 600, {""}, "", 12, 0, 0), nullptr);
  ASSERT_NE(View->EditedElement, nullptr);
  Press('Z', ssCtrl);
  ASSERT_EQ(Score.ItemCount(), 1);
  EXPECT_EQ(Joined(static_cast<TQSText*>(Score.GetItem(0))->Lines), "Coda");
  EXPECT_EQ(Score.UndoCount(), undo);
}

// A new text typed and taken back by one undo (its typing and the step
// that made it) comes back typed by one redo, never empty.
TEST_F(TextEditing, RedoGivesANewTextBackTyped) {
  struct TCase {
    const char* What;
    std::function<void()> Make;
    std::function<std::vector<TQSItem*>()> Texts;
  } const cases[] = {
      {"syllable", [&] { InsertLyric(Score, kind::Lyric, {""}, "", 200, 0, 12, 0, 0, true); },
       [&] {
         std::vector<TQSItem*> out;
         for (TQSLyric* l : Lyrics(0)) out.push_back(l);
         return out;
       }},
      {"free text", [&] { InsertText(Score, 400, 300, {""}, "", 12, 0, 0); },
       [&] { return std::vector<TQSItem*>(Score.Items.begin(), Score.Items.end()); }}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Make();
    td::TypeText(*View, "Fine");
    Press(VK_ESCAPE);
    Press('Z', ssCtrl);
    EXPECT_TRUE(c.Texts().empty());
    Press('Z', ssCtrl | ssShift);
    const std::vector<TQSItem*> texts = c.Texts();
    ASSERT_EQ(texts.size(), 1u);
    const auto* lyric = dynamic_cast<const TQSLyric*>(texts[0]);
    const auto* text = dynamic_cast<const TQSText*>(texts[0]);
    EXPECT_EQ(Joined(lyric ? lyric->Lines : text->Lines), "Fine");
  }
}

// The caret is drawn where the caret column stands and moves with it.
TEST(TextCaret, FollowsTheCaretColumn) {
  TViewScore s({1}, 2);
  auto* term = static_cast<TQSLyric*>(CreateItemByKind(kind::Term, s.Measure(0)));
  term->Lines = {"Adagio molto"};
  term->Fields.FontSize = 14;
  s.Show();
  s.View.EditItemText(FindLayoutElement(s.Score, term, -1));
  auto paint = [&] {
    s.View.PaintTo(s.Host.Bitmap.Canvas());
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Host.Bitmap.Height(); ++y)
      for (int x = 0; x < s.Host.Bitmap.Width(); ++x) out.push_back(s.Host.Bitmap.Pixel(x, y));
    return out;
  };
  auto differences = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  };
  const std::vector<uint32_t> atStart = paint();
  s.View.TextEditor().TextEnd(false);
  const std::vector<uint32_t> atEnd = paint();
  EXPECT_GT(differences(atStart, atEnd), 4);
  s.View.TextEditor().TextHome(false);
  EXPECT_EQ(differences(atStart, paint()), 0);
}

}  // namespace
}  // namespace qs::test
