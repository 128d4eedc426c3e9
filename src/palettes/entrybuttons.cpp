/*
 * Maps the entry keys the pages share onto a page's buttons, returning true for each key it
 * handles.
 */
#include "palettes/entrybuttons.h"

#include "platform/keys.h"
#include "uikit/charbutton.h"

namespace qs {

bool EntryButtonKey(const TEntryButtons& b, uint16_t key) {
  const auto reverse = [](TECCharButton* button) { button->SetDown(!button->Down()); };
  switch (key) {
    case VK_ESCAPE:
      // Escape releases every modifier but leaves the note or rest choice as it is.
      for (TECCharButton* button : {b.Chord, b.Dot, b.DoubleDot, b.Treole, b.Tremolo, b.BlankNote, b.DrumNote})
        button->SetDown(false);
      return true;
    case 'N': b.Note->SetDown(true); return true;
    case 'P': b.Pause->SetDown(true); return true;
    case 'U':
      // U steps through none, dot, double dot and back to none: with the dot down it presses the
      // double dot, and with the double dot down it releases it.
      if (b.Dot->Down()) b.DoubleDot->SetDown(true);
      else if (b.DoubleDot->Down()) b.DoubleDot->SetDown(false);
      else b.Dot->SetDown(true);
      return true;
    case 'T': reverse(b.Tremolo); return true;
    case 'J': reverse(b.Treole); return true;
    case 'K': reverse(b.BlankNote); return true;
    case 'M': reverse(b.DrumNote); return true;
    default: return false;
  }
}

}  // namespace qs
