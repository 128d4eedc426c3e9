#pragma once
// The keys the note-entry pages share for the buttons they share: Escape
// lets go of the modifiers, N and P choose note or rest, U steps through
// no dot, dot and double dot, and T, J, K and M turn tremolo, tuplet,
// blank and drum heads on or off.
#include <cstdint>

namespace qs {

class TECCharButton;

struct TEntryButtons {
  TECCharButton *Note, *Pause, *Dot, *DoubleDot, *Chord, *Treole, *Tremolo, *BlankNote, *DrumNote;
};

// False for a key that is not one of these.
bool EntryButtonKey(const TEntryButtons& b, uint16_t key);

}  // namespace qs
