/*
 * Checks that UndoActionText gives a non-empty label to each listed undo action in each of five
 * language codes, that the labels within one language differ, and what it returns for an unknown
 * language or action code.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editing/undotexts.h"
#include "score/undo.h"

using namespace qs;

namespace {

TEST(UndoTexts, EveryActionHasATextInEveryLanguage) {
  using namespace undoaction;
  // Only the actions named here are checked, so an action left out of this list is not covered by
  // the test.
  const uint8_t actions[] = {NoteEntered, RestEntered, MarkInserted, TieAttached, ChordEntered, TextInserted,
                             LyricInserted, SymbolApplied, ImageInserted, ShapeInserted, InstrumentNameInserted,
                             SelectionDeleted, ItemErased, PropertiesChanged, StemDirectionSet, MovedHorizontally,
                             MovedVertically, DurationsChanged, ValuesStepped, BlockPasted, NotesSplit, NotesJoined,
                             BeamMoved, ItemsAligned, MeasureBeamingSet, MeasurePropertiesSet, PieceAdded,
                             PieceDeleted, PartAdded, PartDeleted, PartMoved, StaffAdded, StaffDeleted, StaffMoved, VoiceAdded,
                             VoiceDeleted, MeasuresInserted, MeasuresDeleted, TextEdit, TextEditDelete,
                             TextEditOther, ContainerSettingsChanged};
  for (const char* language : {"ENU", "DEU", "FRA", "ITA", "RUS"}) {
    // The set is rebuilt for each language, so labels only need to differ within a language; two
    // actions sharing a label shrink the set below the action count.
    std::set<std::string> seen;
    for (uint8_t action : actions) {
      const std::string text = UndoActionText(action, language);
      EXPECT_FALSE(text.empty()) << int(action) << " " << language;
      seen.insert(text);
    }
    // The lists tell every step apart.
    EXPECT_EQ(seen.size(), std::size(actions)) << language;
  }
  // An unknown language code falls back to the English label.
  EXPECT_EQ(UndoActionText(NoteEntered, "XYZ"), "Insert note");
  EXPECT_EQ(UndoActionText(NoteEntered, "DEU"), "Note einfügen");
  // An action code outside the list yields an empty string, not a fallback label.
  EXPECT_EQ(UndoActionText(200, "ENU"), "");
}

}  // namespace
