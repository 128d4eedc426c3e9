#pragma once
// Items both importers make the same way: tempo marks and the instrument
// names shown at the systems.
#include <cstdint>
#include <string>
#include <vector>

#include "layout/lyriclines.h"

namespace qs {

class TQSScore;
class TQSColumn;
class TQSMeasure;
class TQSMark;
class TQSLyric;

// A tempo mark at a tick of a column: the beat a note of 2^(9 - beat)
// ticks (2 a quarter), bpm beats a minute. A tempo mark already at that
// tick takes the new tempo instead.
TQSMark* PlaceTempoMark(TQSColumn& column, int tick, uint8_t beat, int bpm);

// Teaches the score's drum map a percussion key written at a pitch (on the
// percussion clef) with a head (an entry of the drum instrument table, 255
// the normal head), so that the note sounds that key: unless the map lists
// the key already (in use or not) or another key holds that place and
// head. True when the map holds the key at that place and head afterwards.
bool LearnDrumKey(TQSScore& score, int key, uint8_t pitch, uint8_t head = 255);

// The lines of a text as a file writes them, broken at CR, LF or CR LF;
// blank lines at its end dropped.
std::vector<std::string> TextLines(std::string_view text);

// An instrument name put first into the first measure of a part, in 10
// point Arial, centred on the part by the layout; a line break in the name
// starts a second line ("Violone", "e Organo"). A short name is the one
// repeated at the start of every later system.
TQSLyric* NewInstrumentName(TQSMeasure& first, const std::string& name, bool shortName);

}  // namespace qs
