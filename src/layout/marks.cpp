// The marks and texts of the column layout (the second walk over a
// measure's items): chord symbols, lyrics, inscriptions and instrument
// names, guitar frames, dynamics and hairpins, ornaments, articulations and
// technique marks (some placed at their note), bends, user symbols and the
// marks that run on beyond their measure; with the playback of dynamics,
// tempo terms, pedal, portamento and hi-hat marks.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "layout/context.h"
#include "layout/metrics.h"
#include "layout/sounding.h"
#include "layout/steps.h"
#include "layout/takenplaces.h"
#include "platform/fonts.h"
#include "platform/glyphink.h"
#include "platform/musicglyphs.h"
#include "score/dynamics.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {

namespace {

// The letters of fingerings and of hammer-ons and their like, drawn in the
// score's text font; empty for variants without one.
std::string MarkLetters(int type, int v) {
  if (type == kind::Finger) {
    // Finger 5 is measured as the digit that is drawn.
    if (v >= 0 && v <= 5) return std::to_string(v);
    static const char* const kHands[] = {"p", "i", "m", "a", "e"};
    return v >= 11 && v <= 15 ? kHands[v - 11] : "";
  }
  static const char* const kTechniques[] = {"H", "P", "T", "S"};
  return v >= 0 && v <= 3 ? kTechniques[v] : "";
}

int LettersWidth(TLayoutContext& c, int type, int v) {
  const std::string text = MarkLetters(type, v);
  if (text.empty()) return 0;
  const bool large = v > 9;
  c.Fonts.SetTextFont(type == kind::Finger ? (large ? 72 : 56) : (large ? 80 : 64));
  return c.Fonts.TextWidth(text);
}

int GlyphWidth(TLayoutContext& c, uint8_t glyph) {
  if (!glyph) return 0;
  c.Fonts.SetMusicFont(128);
  return c.Fonts.GlyphWidth(glyph);
}

int FirstRowTop(TLayoutContext& c) { return RowTop(c.PartRow(0)); }

// The top of the row of a staff of the current part.
int StaffRowTop(TLayoutContext& c, int staffVoice) { return RowTop(c.PartRow(StaffOf(static_cast<uint8_t>(staffVoice)))); }

// A mark that runs on past the measure end continues in the next measure
// or system.
bool RunOn(TLayoutContext& c, const TQSMark& mark, TQSCalcItem* e) {
  if (mark.Fields.Time + mark.Fields.Value < c.Slot->Length) return false;
  c.Page->OpenSpans.push_back(e);
  return true;
}

// Marks that stand at a note (bit 4 of their style byte): beside the head
// of the note of their staff and voice at their tick, above or below it by
// its stem; without such a note on the row of their staff. In imported
// music the note is of the mark's own voice where it has one, and where
// another voice sounds on the staff a staccato or tenuto stands beyond its
// note's stem, on its voice's side of the staff.
void PlaceAtNote(TLayoutContext& c, TQSMark& mark, TQSCalcItem& e) {
  const bool imported = c.Score.MarksClearOfTheMusic;
  const TQSCalcItem* head = nullptr;
  if (mark.Fields.Style & TQSMark::kStyleAttached) {
    if (imported) head = FindNoteElement(c, mark.Fields.StaffVoice, mark.Fields.Time, 0, false, true);
    if (!head) head = FindNoteElement(c, mark.Fields.StaffVoice, mark.Fields.Time, 0, false);
  }
  const auto* note = head ? ClassCast<const TQSNote>(head->Item) : nullptr;
  if (!note) {
    MoveDown(e.Box, StaffRowTop(c, mark.Fields.StaffVoice));
    return;
  }
  const bool down = note->IsStemDown();
  if (note->IsHeadDisplaced()) e.Box.Left += down ? -head->Box.Right : head->Box.Right;
  const int space = c.StaffSpace;
  const int type = mark.ItemType;
  const bool dotOrDash = type == kind::Staccato || type == kind::Portamento;
  const int until = note->Fields.Time + std::max<int>(note->Fields.RealLength, 1);
  int dy;
  if (dotOrDash && imported && c.Col.Measure &&
      AnotherVoiceSounds(*c.Col.Measure, note->Fields.StaffVoice, note->Fields.Time, until)) {
    const int stem = note->Fields.Length < kTicksWhole ? c.Scaled(8 * note->Fields.StemLength) : 0;
    const int middle = (head->Box.Top + head->Box.Bottom) / 2;
    dy = down ? middle + stem + space : middle - stem - space;
  } else if (dotOrDash)
    dy = down ? head->Box.Top - space : head->Box.Bottom + space;
  else
    dy = down ? head->Box.Bottom + 4 * space : head->Box.Top - 4 * space;
  MoveDown(e.Box, dy);
}

// Pedal and portamento marks sound on the channel of their voice.
TQSCalcEvent* MarkEvent(TLayoutContext& c, TQSMark& mark) {
  mark.Voice = FindVoice(c.Part, mark.Fields.StaffVoice);
  mark.LayoutByte = VoiceSound(mark.Voice, c.Part).Channel;
  return AddEvent(c, &mark, mark.Fields.Time);
}

// A hi-hat mark on a percussion staff opens the closed hi-hats (key 42) of
// its staff at its tick.
void OpenHiHats(TLayoutContext& c, TQSMark& mark) {
  TQSMeasure* m = c.Col.Measure;
  const TQSStaff* staff = c.Part->GetStaff(StaffOf(mark.Fields.StaffVoice));
  if (!m || !staff) return;
  c.PercussionClef = false;
  ClefOffsetAt(c, staff->SystemRow, mark.Fields.StaffVoice, mark.Fields.Time);
  if (!c.PercussionClef) return;
  for (TQSItem* item : m->Items) {
    auto* note = item->ItemType == kind::Note ? ClassCast<TQSNote>(item) : nullptr;
    if (!note || StaffOf(note->Fields.StaffVoice) != StaffOf(mark.Fields.StaffVoice) ||
        note->Fields.Time != mark.Fields.Time)
      continue;
    // The key the octave lines over it moved it by moves the open one too.
    const int shift = OttavaShift(c, *note);
    if (note->SoundingKey == ShiftedKey(42, shift)) note->SoundingKey = ShiftedKey(46, shift);
  }
}

// A tremolo between two notes stands at the stem of the note at its tick.
void LayoutTremoloBetween(TLayoutContext& c, TQSMark& mark, TQSCalcItem& e) {
  const int x = mark.Fields.OffsetX, y = mark.Fields.OffsetY;
  const int n = 24 * mark.Fields.Value + 16;
  const TQSCalcItem* head = FindNoteElement(c, mark.Fields.StaffVoice, mark.Fields.Time, TQSNote::kStemDown, false);
  const auto* note = head ? ClassCast<const TQSNote>(head->Item) : nullptr;
  if (!note) {
    e.Box = c.StaffBox(x - 24, y - n / 2, 48, y + n / 2);
    MoveDown(e.Box, FirstRowTop(c));
  } else if (note->IsStemDown()) {
    e.Box = c.StaffBox(x - 48, y, 48, y + n);
    MoveDown(e.Box, head->Box.Bottom + 32);
  } else {
    e.Box = c.StaffBox(x, y - n, 48, y);
    MoveDown(e.Box, head->Box.Top - 32);
  }
}

// The element of a mark, at the staff's size.
TQSCalcItem* NewMarkElement(TLayoutContext& c, TQSMark& mark) {
  TQSCalcItem* e = c.NewElement(&mark, true, true);
  e->SizePercent = static_cast<uint8_t>(c.StaffSize());
  return e;
}

// The box of a mark drawn as one music-font glyph, centred on its offset.
void SetGlyphBox(TLayoutContext& c, const TQSMark& mark, TQSCalcItem& e, int half) {
  const int x = mark.Fields.OffsetX, y = mark.Fields.OffsetY;
  const int g = GlyphWidth(c, MarkGlyph(mark.ItemType, mark.Fields.Kind));
  e.Box = c.StaffBox(x - g / 2, y - half, g, y + half);
}

// A dynamics level or a hairpin, on the first row, with its playback entry.
void LayoutDynamicsMark(TLayoutContext& c, TQSMark& mark) {
  TQSCalcItem* e = NewMarkElement(c, mark);
  if (dynamic::IsHairpinKind(mark.Fields.Kind)) {
    AddDynamic(c, &mark, mark.Fields.Time, mark.Fields.Value);
    RunOn(c, mark, e);
    e->Param = mark.Fields.Value;
    const int x = mark.Fields.OffsetX, y = mark.Fields.OffsetY;
    const int n = HairpinHalfOpening(mark);
    e->Box = c.StaffBox(x - 32, y - n, 32, y + n);
  } else {
    AddDynamic(c, &mark, mark.Fields.Time, 0);
    SetGlyphBox(c, mark, *e, 48);
  }
  MoveDown(e->Box, FirstRowTop(c));
}

// A pedal press or release, sounding on its voice's channel.
void LayoutPedalMark(TLayoutContext& c, TQSMark& mark) {
  MarkEvent(c, mark);
  TQSCalcItem* e = NewMarkElement(c, mark);
  SetGlyphBox(c, mark, *e, 48);
  // In a pedal change the press follows the release under its note.
  if (mark.Fields.Kind == 1 && PedalChangePartner(mark)) {
    // Both glyphs stand centred on the tick; the box's Right holds its
    // width.
    const int halves =
        (GlyphWidth(c, MarkGlyph(mark.ItemType, 0)) + GlyphWidth(c, MarkGlyph(mark.ItemType, 1))) / 2;
    e->Box.Left += c.Scaled(halves) + c.StaffSpace / 2;
  }
  MoveDown(e->Box, FirstRowTop(c));
}

// Staccato, portamento and hand marks stand at their note; a portamento
// also glides on its voice's channel.
void LayoutNoteSideMark(TLayoutContext& c, TQSMark& mark) {
  const int type = mark.ItemType;
  const int x = mark.Fields.OffsetX, y = mark.Fields.OffsetY;
  TQSCalcItem* e = NewMarkElement(c, mark);
  if (type == kind::Hand) {
    e->Box = c.StaffBox(x - 32, y - 48, 56, y + 48);
    PlaceAtNote(c, mark, *e);
    if (const int count = mark.Fields.Value) {
      if (mark.Fields.Kind != 0)
        e->Box.Top -= c.Scaled(count * 8);
      else
        e->Box.Bottom += c.Scaled(count * 8);
    }
    return;
  }
  const int width = type == kind::Staccato ? 40 : 80;
  e->Box = c.StaffBox(x - width / 2, y - 16, width, y + 16);
  PlaceAtNote(c, mark, *e);
  if (type != kind::Portamento) return;
  TQSCalcEvent* ev = MarkEvent(c, mark);
  // A portamento at a note glides for the note's written length.
  if (mark.Fields.Style & TQSMark::kStyleAttached)
    if (const TQSCalcItem* head = FindNoteElement(c, mark.Fields.StaffVoice, mark.Fields.Time, 0, false))
      if (const auto* note = ClassCast<const TQSNote>(head->Item)) ev->Duration = static_cast<int16_t>(note->Fields.Length);
}

// Brackets, vibratos, mutings, barrés and flageolets: boxes of their own
// size on the first row, running on past the measure where they last.
void LayoutLineMark(TLayoutContext& c, TQSMark& mark) {
  const int type = mark.ItemType;
  const int v = mark.Fields.Kind;
  const int x = mark.Fields.OffsetX, y = mark.Fields.OffsetY;
  TQSCalcItem* e = NewMarkElement(c, mark);
  const bool runsOn = RunOn(c, mark, e);
  if (type != kind::Vibrato || runsOn) e->Param = mark.Fields.Value;
  if (type == kind::Bracket)
    e->Box = c.StaffBox(x - 32, y - 32, 16, y + 16);
  else if (type == kind::Muting)
    e->Box = v == 0 ? c.StaffBox(x - 32, y - 32, 24, y + 24) : c.StaffBox(x - 32, y - 64, 24, y + 64);
  else if (type == kind::Vibrato && v == 0)
    e->Box = c.StaffBox(x - 32, y - 32, 32, y + 32);
  else
    e->Box = c.StaffBox(x - 32, y - 64, 32, y + 64);
  MoveDown(e->Box, FirstRowTop(c));
}

void LayoutMark(TLayoutContext& c, TQSMark& mark) {
  const int type = mark.ItemType;
  const int x = mark.Fields.OffsetX, y = mark.Fields.OffsetY;
  // The marks drawn as one glyph on the first row.
  auto onFirstRow = [&](int half) {
    TQSCalcItem* e = NewMarkElement(c, mark);
    SetGlyphBox(c, mark, *e, half);
    MoveDown(e->Box, FirstRowTop(c));
    return e;
  };
  switch (type) {
    case kind::Dynamics: LayoutDynamicsMark(c, mark); break;
    case kind::Trill: {
      TQSCalcItem* e = onFirstRow(48);
      // An imported trill draws its wavy line inside its measure too.
      if (RunOn(c, mark, e) || c.Score.MarksClearOfTheMusic) e->Param = mark.Fields.Value;
      break;
    }
    case kind::Pedal: LayoutPedalMark(c, mark); break;
    case kind::Gruppetto:
    case kind::Mordent:
    case kind::Fermata:
    case kind::Breath:
    case kind::Bowing: onFirstRow(48); break;
    case kind::Accent:
      onFirstRow(48);
      AddDynamic(c, &mark, mark.Fields.Time, 0);
      c.Slot->Dynamics[c.Slot->DynamicCount - 1].AtTickOnly = 1;
      break;
    case kind::StringNumber: {
      TQSCalcItem* e = onFirstRow(64);
      RunOn(c, mark, e);
      e->Param = mark.Fields.Value;
      break;
    }
    case kind::Finger:
    case kind::Hammer: {
      // Hammer-on letters stand on the first row by their offset alone.
      TQSCalcItem* e = NewMarkElement(c, mark);
      const int g = LettersWidth(c, type, mark.Fields.Kind);
      e->Box = c.StaffBox(x - g / 2, y - 48, g, y + 48);
      MoveDown(e->Box, FirstRowTop(c));
      break;
    }
    case kind::HiHat1:
    case kind::HiHat2: {
      TQSCalcItem* e = NewMarkElement(c, mark);
      SetGlyphBox(c, mark, *e, 32);
      PlaceAtNote(c, mark, *e);
      OpenHiHats(c, mark);
      break;
    }
    case kind::Staccato:
    case kind::Portamento:
    case kind::Hand: LayoutNoteSideMark(c, mark); break;
    case kind::Tremolo:
      // Tremolos on a single note stand beside its chord (first item loop).
      if (mark.Fields.Style & TQSMark::kStyleAttached) LayoutTremoloBetween(c, mark, *NewMarkElement(c, mark));
      break;
    case kind::UserSymbolMark: {
      const TQSUserSymbol* symbol =
          mark.Fields.Value < c.Score.UserSymbolCount() ? c.Score.GetUserSymbol(mark.Fields.Value) : nullptr;
      if (!symbol) break;
      TQSCalcItem* e = NewMarkElement(c, mark);
      const int width = symbol->Fields.First, height = symbol->Fields.Second;
      e->Box = c.StaffBox(x - width / 2, y, width, y + height);
      MoveDown(e->Box, FirstRowTop(c));
      break;
    }
    case kind::Bracket:
    case kind::Vibrato:
    case kind::Muting:
    case kind::Barre:
    case kind::Flageolet: LayoutLineMark(c, mark); break;
    default: break;
  }
}

// A chord symbol: its text fragments placed one after the other (or after
// the fragment they are anchored to) on their levels.
TQSCalcItem* LayoutChordSymbol(TLayoutContext& c, TQSChord& chord) {
  const std::string& face = chord.FontName.empty() ? c.Fonts.TextFontName() : chord.FontName;
  int run = 0, top = 0, bottom = 0, width = 0;
  auto& fragments = chord.Patterns;
  for (size_t i = 0; i < fragments.size(); ++i) {
    TQSChordFragment& f = fragments[i];
    if (f.Fields.Anchor < i) run = fragments[f.Fields.Anchor].EndX;
    c.Fonts.SetFont(face, f.Fields.Size ? 8 * f.Fields.Size : 64);
    c.Fonts.SetStyle(f.Fields.Style);
    f.StartX = static_cast<int16_t>(std::clamp(run, -32768, 32767));
    // Sharps and flats are drawn as music signs, as musicians read them.
    int textWidth = 0;
    for (const TChordRun& r : ChordFragmentRuns(f.Text)) {
      if (r.Glyph) c.Fonts.SetFont(c.Fonts.MusicFontName(), ChordSignSize(f.Fields.Size ? 8 * f.Fields.Size : 64));
      textWidth += r.Glyph ? c.Fonts.GlyphWidth(r.Glyph) : c.Fonts.TextWidth(r.Text);
      if (r.Glyph) {
        c.Fonts.SetFont(face, f.Fields.Size ? 8 * f.Fields.Size : 64);
        c.Fonts.SetStyle(f.Fields.Style);
      }
    }
    run = std::clamp(run + textWidth, -32768, 32767);
    f.EndX = static_cast<int16_t>(run);
    width = std::max(width, run);
    const int level = 32 * f.Fields.Level;
    top = std::min(top, level);
    bottom = std::max(bottom, level + c.Fonts.TextHeight());
  }
  for (TQSChordFragment& f : fragments) f.Y = static_cast<int16_t>(std::clamp(32 * f.Fields.Level - top, -32768, 32767));
  TQSCalcItem* e = c.NewElement(&chord, true, true);
  e->SizePercent = static_cast<uint8_t>(c.StaffSize());
  const int x = chord.Fields.OffsetX, y = chord.Fields.OffsetY;
  e->Box = c.StaffBox(x - width / 2, y - 48 + top, width, y - 48 + bottom);
  MoveDown(e->Box, StaffRowTop(c, chord.Fields.StaffVoice));
  // Checked against the chord symbol before it on its row (FitLyrics).
  const int staff = std::min(StaffOf(chord.Fields.StaffVoice), std::max(1, c.Part->StaffCount()) - 1);
  if (TQSCalcStaff* row = c.SystemPart ? c.PageRow(c.SystemPart->FirstRow + staff) : nullptr) {
    e->State = 1;
    row->ChordSymbols.push_back(e);
  }
  return e;
}

// A guitar chord frame: a grid of its strings and fret rows, a fret
// number beside it when it does not begin at the nut.
TQSCalcItem* LayoutFrame(TLayoutContext& c, TQSFrame& frame) {
  c.Fonts.SetTextFont(64);
  const int start = frame.Fields.StartFret;
  const int width = 48 * frame.Fields.StringCount + (start > 8 ? 64 : start > 0 ? 48 : 0);
  const int height = 48 * frame.Fields.UsedFretCount + 80 + (start == 0 ? 16 : 0);
  TQSCalcItem* e = c.NewElement(&frame, true, true);
  e->SizePercent = static_cast<uint8_t>(c.StaffSize());
  const int x = frame.Fields.OffsetX, y = frame.Fields.OffsetY;
  e->Box = c.StaffBox(x - width / 2, y - 48, width, y - 48 + height);
  MoveDown(e->Box, StaffRowTop(c, frame.Fields.StaffVoice));
  return e;
}

// A chord symbol and a frame at one place of a staff, where the two would
// meet: the symbol's name stands over the frame's diagram, as a chord's
// name heads its diagram. Above the staff the name rises over the frame;
// below it the frame moves down under the name, both clear of the staff.
void KeepChordSymbolsClearOfTheirFrames(TLayoutContext& c, const std::vector<TQSCalcItem*>& chords,
                                        const std::vector<TQSCalcItem*>& frames) {
  const int gap = c.StaffSpace / 2;
  for (TQSCalcItem* frame : frames) {
    const bool above = static_cast<const TQSFrame*>(frame->Item)->Fields.OffsetY < 0;
    for (TQSCalcItem* chord : chords) {
      if (chord->Item->TimePosition() != frame->Item->TimePosition() ||
          StaffOf(static_cast<uint8_t>(chord->Item->StaffVoice())) != StaffOf(static_cast<uint8_t>(frame->Item->StaffVoice())))
        continue;
      if (chord->Box.Top >= frame->Box.Bottom + gap || chord->Box.Bottom <= frame->Box.Top - gap) continue;
      if (above) MoveDown(chord->Box, frame->Box.Top - gap - chord->Box.Bottom);
      else MoveDown(frame->Box, chord->Box.Bottom + gap - frame->Box.Top);
    }
  }
}

// A bend: Box2 holds its curve from its foot, Box the curve with room for
// its arrow and label.
void LayoutBend(TLayoutContext& c, TQSBend& bend) {
  const TQSBend::TFields& f = bend.Fields;
  const int variant = f.Kind;
  int width = f.RiseWidth;
  if (variant >= 2) width += f.SecondWidth;
  if (variant >= 4) width += f.ReleaseWidth;
  TQSCalcItem* e = c.NewElement(&bend, true, true);
  e->SizePercent = static_cast<uint8_t>(c.StaffSize());
  e->Box2 = c.StaffBox(f.OffsetX, f.OffsetY - f.Height, width, f.OffsetY);
  MoveDown(e->Box2, FirstRowTop(c));
  e->Box = e->Box2;
  e->Box.Left -= 32;
  e->Box.Right += 64;
  if (variant > 2)
    e->Box.Bottom += 64;
  else
    e->Box.Top -= 64;
}

// Width of a text of several lines in its font: each line with a hundredth
// more and a share per character, at least 64; "Empty" for no lines.
int TextBlockWidth(TLayoutContext& c, const std::vector<std::string>& lines) {
  if (lines.empty()) return c.Fonts.TextWidth("Empty");
  int widest = 0;
  for (const std::string& line : lines) {
    const int lineWidth = c.Fonts.TextWidth(line);
    const int wide = lineWidth + lineWidth / 100;
    const int chars = static_cast<int>(Utf8ToUtf16(line).size());
    widest = std::max(widest, wide + (chars > 0 ? wide / chars : 0));
  }
  return std::max(widest, 64);
}

// Whether a tempo mark that gives a tempo stands at the tick of the
// measure being laid out.
bool TempoMarkAt(const TLayoutContext& c, int tick) {
  const TQSColumn* column = c.Column();
  if (!column) return false;
  return std::any_of(column->Items.begin(), column->Items.end(), [tick](const TQSItem* item) {
    if (item->ItemType != kind::Tempo || item->TimePosition() != tick) return false;
    const auto* mark = static_cast<const TQSMark*>(item);
    return mark->Fields.Kind <= 9 && mark->Fields.Value > 0;
  });
}

// A syllable under the first note of a bar reaches back towards the
// barline by reach: the bar makes room for it before its first note, as
// it does for an accidental there, so that the word stands clear of the
// barline. The bar that opens a system has its clef and key before the
// note, which give the word room enough.
void RoomBeforeFirstSyllable(TLayoutContext& c, int reach, const TQSCalcStaff* row) {
  if (c.FixedMeasureCount() || c.Scale <= 0 || c.SystemMeasures == 0) return;
  const int size = c.StaffSizeOf(row ? row->Staff : c.Staff);
  const int64_t needed = int64_t{reach} + c.StaffSpace / 8;
  const int64_t perRoom = int64_t{8} * c.Scale * size;  // a room's width, in ten-thousandths
  c.RaiseLeftRoom(0, static_cast<int>(std::min<int64_t>((needed * 10000 + perRoom - 1) / perRoom, 255)));
}

// The size a syllable, term or name is stored with once measured.
void MeasureText(TLayoutContext& c, const TQSLyric& text, int& width, int& height) {
  c.Fonts.SetFont(text.FontName.empty() ? std::string("Arial") : text.FontName,
                  text.Fields.FontSize ? 8 * text.Fields.FontSize : 64);
  c.Fonts.SetStyle(text.Fields.FontStyle);
  const std::vector<std::string> shown = ShownTextLines(text.Lines);
  width = TextBlockWidth(c, shown);
  const int letter = c.Fonts.TextHeight();
  height = letter == 0 ? 128 : letter * std::max<int>(1, static_cast<int>(shown.size())) + 24;
}

// The widest a part's name stands left of the staves: a third of the line
// between the page's margins.
int NameRoom(const TLayoutContext& c) { return std::max(0, c.RightEdge - c.LeftMargin) / 3; }

// The offset that puts a name whose box reaches `right` (at the staff size
// `size`) clear of the staves.
int16_t NameOffsetClearOfStaves(int right, int scale, int size) {
  return static_cast<int16_t>(std::clamp<int64_t>(-(int64_t{right} * 10000 / scale / size) - 64, INT16_MIN, INT16_MAX));
}

// Letters of dynamics no mark kind stands for (sfp, rfz, pppp) stand as a
// dynamics mark does: the music font's letters one after the other,
// centred on their offset, on the line of the other dynamics.
void LayoutDynamicsLetters(TLayoutContext& c, const TQSLyric& text, TQSCalcItem& e) {
  e.SizePercent = static_cast<uint8_t>(c.StaffSize());
  c.Fonts.SetMusicFont(128);
  const int width = dynamic::SetLetters(
      text.Lines[0], -c.Fonts.Font().Height, [&c](uint8_t glyph) { return GlyphWidth(c, glyph); },
      [](uint8_t, int) {});
  const int x = text.Fields.OffsetX, y = text.Fields.OffsetY;
  e.Box = c.StaffBox(x - width / 2, y - 48, width, y + 48);
  MoveDown(e.Box, FirstRowTop(c));
}

void LayoutText(TLayoutContext& c, TQSLyric& text) {
  const int type = text.ItemType;
  TQSCalcMeasure* slot = c.Slot;
  const int tick = text.Fields.Time;
  const bool repeatedName = type == kind::InstrumentName && (text.Fields.Flags & TQSLyric::kShortName);

  // A lyric belongs to an existing staff and voice of the part.
  TQSCalcStaff* lyricRow = nullptr;
  if (type == kind::Lyric) {
    const int staffCount = std::max(1, c.Part->StaffCount());
    const int staff = std::min(StaffOf(text.Fields.StaffVoice), staffCount - 1);
    TQSStaff* st = c.Part->GetStaff(staff);
    const int voices = st ? std::max(1, st->VoiceCount()) : 1;
    const int voice = std::min(VoiceOf(text.Fields.StaffVoice), voices - 1);
    text.Fields.StaffVoice = MakeStaffVoice(staff, voice);
    lyricRow = c.SystemPart ? c.PageRow(c.SystemPart->FirstRow + staff) : nullptr;
    if (lyricRow) c.Row = lyricRow;
  }

  TQSCalcItem* e;
  if (repeatedName) {
    slot->NameElements.push_back(std::make_unique<TQSCalcItem>());
    e = slot->NameElements.back().get();
    e->Owner = slot;
    e->Item = &text;
    e->Row = c.Row;
  } else {
    e = c.NewElement(&text, true, true);
  }

  if (type == kind::Term) {
    int v1 = 0, v2 = 0;
    if (!text.Lines.empty() && c.Score.OnGetTerms && c.Score.GetTerms(2, text.Lines, v1, v2)) {
      // A tempo term: the time of the page runs faster or slower from
      // here. Beside a tempo mark it names the mark's tempo ("Allegro
      // q = 120"): the mark sets the tempo, the term changes nothing.
      if (!TempoMarkAt(c, tick)) {
        TQSCalcEvent* ev = AddEvent(c, &text, tick);
        ev->Duration = static_cast<int16_t>(v1 + 100);
        c.Page->ElapsedMs += (tick - c.LastTempoTick) * c.Page->MsPerTick;
        c.Page->MsPerTick *= 1 - v1 / 100.0;
        c.LastTempoTick = tick;
      }
    } else {
      AddDynamic(c, &text, tick, 0);
    }
  }

  if (text.IsDynamicsLetters()) {
    LayoutDynamicsLetters(c, text, *e);
    return;
  }

  const int xs = c.ScoreScaled(text.Fields.OffsetX);
  int width = text.Fields.Width, height = text.Fields.Height;
  const bool stored = width != 0 && height != 0;
  if (!stored) {
    MeasureText(c, text, width, height);
    if (text.Centre == 1 && c.SystemPart && c.Scale != 0) {
      text.Fields.OffsetY =
          static_cast<int16_t>((c.SystemPart->Bottom - c.SystemPart->Top - height) * 100 / 2 / c.Scale);
      text.Centre = 0;
    }
  }
  int offsetY = text.Fields.OffsetY;
  if (type == kind::Lyric) {
    // Where another voice's words stand on the same line, the syllable
    // takes its voice's line below them.
    // The score's verse spacing is read once a pass, with the part's lines.
    auto lines = c.LyricLines->find(c.Part);
    if (lines == c.LyricLines->end()) lines = c.LyricLines->try_emplace(c.Part, *c.Part, VerseSpacing(c.Score)).first;
    offsetY += lines->second.LinesDown(text.Fields.StaffVoice, text.Fields.Verse) * lines->second.Spacing();
  }
  const int ys = c.ScoreScaled(offsetY);
  const int left = type == kind::InstrumentName ? 0
                   : type == kind::Lyric       ? xs - width / 2
                   : stored                    ? xs
                                               : c.Scaled(text.Fields.OffsetX);
  e->Box = {left, ys, width, ys + height};
  if (text.Fields.Angle != 0) {
    TRect r = RotatedBox(e->Box.Left, e->Box.Top, width, height, text.Fields.Angle);
    e->Box = {r.Left, r.Top, r.Right - r.Left, r.Bottom};
  } else {
    if (!stored) {
      text.Fields.Width = static_cast<int16_t>(std::min(width, 0x7FFF));
      text.Fields.Height = static_cast<int16_t>(std::min(height, 0x7FFF));
    }
    // The names left of the first system take at most their share of the
    // line: a longer one is cut to it, and the music keeps the rest.
    if (type == kind::InstrumentName && width > NameRoom(c)) {
      e->Box.Right = NameRoom(c);
      e->Flags |= kNameCutToItsBox;
    }
  }
  if (type == kind::InstrumentName && !repeatedName && slot->MeasureIndex == 0)
    c.NamesWidth = std::max(c.NamesWidth, e->Box.Right);
  if (type == kind::Lyric) {
    if (tick == 0 && e->Box.Left < 0) RoomBeforeFirstSyllable(c, -e->Box.Left, lyricRow);
    if (lyricRow) {
      lyricRow->Lyrics.push_back(e);
      MoveDown(e->Box, lyricRow->Top);
    }
    e->State = 1;
  } else if (!repeatedName) {
    MoveDown(e->Box, FirstRowTop(c));
  }
}

}  // namespace

void LayoutColumnMarks(TLayoutContext& c, TQSMeasure& measure) {
  TQSStaff* current = c.Staff;
  std::vector<TQSCalcItem*> chords, frames;
  // Marks are measured and scaled for their own staff.
  auto useStaff = [&c](int staffVoice) {
    const int staff = std::min(StaffOf(static_cast<uint8_t>(staffVoice)), std::max(0, c.Part->StaffCount() - 1));
    c.SetStaff(c.Part->GetStaff(staff));
  };
  for (TQSItem* item : measure.Items) {
    const int type = item->ItemType;
    if (type == kind::Lyric || type == kind::Term || type == kind::InstrumentName) {
      if (auto* text = ClassCast<TQSLyric>(item)) LayoutText(c, *text);
    } else if (type == kind::Chord) {
      if (auto* chord = ClassCast<TQSChord>(item)) {
        useStaff(chord->Fields.StaffVoice);
        chords.push_back(LayoutChordSymbol(c, *chord));
      }
    } else if (type == kind::Frame) {
      if (auto* frame = dynamic_cast<TQSFrame*>(item)) {
        useStaff(frame->Fields.StaffVoice);
        frames.push_back(LayoutFrame(c, *frame));
      }
    } else if (type == kind::Bend) {
      if (auto* bend = dynamic_cast<TQSBend*>(item)) {
        useStaff(bend->Fields.StaffVoice);
        LayoutBend(c, *bend);
      }
    } else if (type == kind::Clef || type == kind::Key || type == kind::Note || type == kind::Pause ||
               type == kind::Vorschlag) {
      // Clefs and keys belong to the column; notes, rests and grace groups
      // are no marks (and finding that out by their class is slow).
    } else if (auto* mark = ClassCast<TQSMark>(item)) {
      useStaff(mark->Fields.StaffVoice);
      LayoutMark(c, *mark);
    }
  }
  if (!frames.empty()) KeepChordSymbolsClearOfTheirFrames(c, chords, frames);
  c.SetStaff(current);
}

// ------------------------------------------------ placement on the page

namespace {

// The nearest earlier element of the same kind on the same staff in this
// or an earlier slot of the system ends gap units before x.
void CutEarlier(TPlacement& p, const TQSCalcItem& e, int index, int x, int gap) {
  const int type = e.Item->ItemType;
  const int staff = StaffOf(static_cast<uint8_t>(e.Item->StaffVoice()));
  for (int k = p.SlotIndex; k >= 0; --k) {
    TQSCalcMeasure* slot = p.c.System->Measures.At(k);
    for (int i = (k == p.SlotIndex ? index : slot->ItemCount) - 1; i >= 0; --i) {
      TQSCalcItem* o = slot->Items.At(i);
      if (o->ElementType == element::Item && o->Item && o->Item->ItemType == type &&
          StaffOf(static_cast<uint8_t>(o->Item->StaffVoice())) == staff) {
        o->Box.Right = x - gap;
        return;
      }
    }
  }
}

}  // namespace

// A lyric or text term at its tick; a syllable that continues a word
// leaves room for its hyphen, halfway to the syllable before it.
void PlaceText(TPlacement& p, TQSCalcItem& e) {
  TLayoutContext& c = p.c;
  TRect& box = e.Box;
  TPlacement::MoveByWithWidth(box, p.X(TLayoutContext::AnchorTick(e.Item)));
  // Words reaching past the end of the system (and off the page) end with
  // it; words standing apart from the music (a poem) are set between the
  // margins as a whole once the system is placed.
  if (e.Item->ItemType == kind::Term && c.System && box.Right > c.System->Right && !StandsApart(e)) {
    const int back = std::min(box.Right - c.System->Right, std::max(0, box.Left - c.System->Left));
    box.Left -= back;
    box.Right -= back;
  }
  e.Box2 = box;
  const auto* lyric = static_cast<const TQSLyric*>(e.Item);
  if (lyric->ItemType != kind::Lyric || !(lyric->Fields.Flags & TQSLyric::kHyphen)) return;
  c.Fonts.SetFont(lyric->FontName.empty() ? std::string("Arial") : lyric->FontName,
                  lyric->Fields.FontSize ? 8 * lyric->Fields.FontSize : 64);
  c.Fonts.SetStyle(lyric->Fields.FontStyle);
  const int hyphen = c.Fonts.TextWidth("-");
  const TQSCalcItem* before = nullptr;
  if (e.Row)
    for (const TQSCalcItem* other : e.Row->Lyrics) {
      if (other == &e) break;
      const auto* otherLyric = static_cast<const TQSLyric*>(other->Item);
      if (otherLyric->Fields.Verse == lyric->Fields.Verse && otherLyric->Fields.StaffVoice == lyric->Fields.StaffVoice)
        before = other;
    }
  box.Left = before ? (box.Left + before->Box.Right - hyphen) / 2 : box.Left - hyphen;
}

// An instrument name left of the system; a name not yet placed by hand
// keeps the offset that puts it clear of the staves.
void PlaceInstrumentName(TPlacement& p, TQSCalcItem& e) {
  TLayoutContext& c = p.c;
  TRect& box = e.Box;
  auto* name = static_cast<TQSLyric*>(e.Item);
  const int size = e.SizePercent ? e.SizePercent : 100;
  if (name->Fields.OffsetX >= 0 && c.Scale > 0) name->Fields.OffsetX = NameOffsetClearOfStaves(box.Right, c.Scale, size);
  TPlacement::MoveByWithWidth(box, c.ScaledBy(name->Fields.OffsetX, size) + c.System->Left);
  e.Box2 = box;
}

namespace {

// Where a mark that runs from its tick begins: the piece of it that
// continues from an earlier system (States 1 and 3) begins with the
// system's first notes, as its own tick lies in an earlier measure.
int SpanStartX(const TPlacement& p, const TQSCalcItem& e, int tick) {
  return e.State == 1 || e.State == 3 ? p.X(0) : p.X(tick);
}

}  // namespace

// Dynamics at their tick; a hairpin begun in the slot reaches the tick of
// its end.
void PlaceDynamics(TPlacement& p, TQSCalcItem& e) {
  TRect& box = e.Box;
  const int tick = TLayoutContext::AnchorTick(e.Item);
  const auto* mark = static_cast<const TQSMark*>(e.Item);
  if (!dynamic::IsHairpinKind(mark->Fields.Kind)) {
    TPlacement::MoveByWithWidth(box, p.X(tick));
    return;
  }
  box.Left += SpanStartX(p, e, tick);
  if (e.State == 0) box.Right = std::max(p.X(e.Param + tick) + box.Right, box.Left + 32);
}

// Trill lines, brackets, ottavas and the other marks that run from their
// tick to the tick of their end (at least a short stretch); string
// numbers, barrés and harmonics cut the one before them short.
void PlaceLineMark(TPlacement& p, TQSCalcItem& e, int index) {
  TRect& box = e.Box;
  const int type = e.Item->ItemType;
  const int tick = TLayoutContext::AnchorTick(e.Item);
  box.Left += SpanStartX(p, e, tick);
  const int minimum = type == kind::Flageolet ? 256 : 128;
  // An imported trill's line ends short of the note after its last; an
  // imported line bracket reaches over the head of its last note.
  int end = box.Right;
  if (p.c.Score.MarksClearOfTheMusic && type == kind::Trill) end = -p.c.StaffSpace / 2;
  if (p.c.Score.MarksClearOfTheMusic && type == kind::Bracket) end = 3 * p.c.StaffSpace / 2;
  if (e.State == 0) {
    const int right = type == kind::Ottava
                          ? OttavaEndX(*p.Slot, OttavaReach(static_cast<const TQSMark&>(*e.Item), 0), end)
                          : p.X(tick + e.Param) + end;
    box.Right = std::max(right, box.Left + minimum);
  }
  if (type == kind::StringNumber || type == kind::Barre) CutEarlier(p, e, index, box.Left, 8);
  if (type == kind::Flageolet) CutEarlier(p, e, index, box.Left, 0);
}

// A bend and its arrow (Box2) at its tick.
void PlaceBend(TPlacement& p, TQSCalcItem& e) {
  const int x = p.X(TLayoutContext::AnchorTick(e.Item));
  TPlacement::MoveByWithWidth(e.Box, x);
  TPlacement::MoveByWithWidth(e.Box2, x);
}

// The marks that stand at their tick; any other item keeps its box.
void PlaceMarkAtTick(TPlacement& p, TQSCalcItem& e) {
  const int type = e.Item->ItemType;
  if (type == kind::Tempo || type == kind::NoteRepeat || type == kind::Arpeggio || type == kind::Hang ||
      (type >= kind::Gruppetto && type <= kind::Accent) || type == kind::Pedal || type == kind::Finger ||
      type == kind::Hammer || type == kind::Breath || (type >= kind::HiHat1 && type <= kind::Bowing) ||
      (type >= kind::Staccato && type <= kind::Tremolo) || type == kind::Hand || type == kind::BarreBracket ||
      type == kind::Chord || type == kind::Frame || type == kind::Lift || type == kind::UserSymbolMark)
    TPlacement::MoveByWithWidth(e.Box, p.X(TLayoutContext::AnchorTick(e.Item)));
}

// ------------------------------------------------- marks clear of the music

namespace {

bool HasBox(const TRect& r) { return r.Right > r.Left && r.Bottom > r.Top; }

TRect Grown(const TRect& box, const TRect& by) {
  return {box.Left - by.Left, box.Top - by.Top, box.Right + by.Right, box.Bottom + by.Bottom};
}

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// How far a mark's ink reaches beyond its box on each side (less than
// nothing where it stops short of it). A dynamic's letters (a sign of the
// music font, or letters no sign stands for set as one word) are drawn
// from a baseline a fixed height below the box's top: an f reaches above
// the box, a p starts below its top, and all reach below its bottom. A
// hairpin's lines keep a little air about them.
TRect InkReach(TLayoutContext& c, const TQSCalcItem& e) {
  // A segno's or coda's sign reaches above its box (drawn from 48 units
  // above its place); a Fine written out is words, and words the sign
  // follows reach no higher than it.
  const auto* sign = e.Item && (e.Item->ItemType == kind::Segno || e.Item->ItemType == kind::Coda)
                         ? static_cast<const TQSMark*>(e.Item)
                         : nullptr;
  if (sign && (e.Text.empty() || sign->PrintsWordsAndSign())) {
    c.Fonts.SetMusicFont(128);
    const TRect ink = GlyphInk(c.Fonts.Font(), MusicGlyphChar(e.Item->ItemType == kind::Segno ? glyphs::Segno : glyphs::Coda));
    return HasBox(ink) ? TRect{0, -(48 + ink.Top), 0, 0} : TRect{};
  }
  const int size = e.SizePercent ? e.SizePercent : 100;
  // The letters of dynamics no sign stands for (sfp, pppp) are set as one
  // word on the signs' baseline, and reach as far as their letters do.
  const auto* letters = e.Item && e.Item->ItemType == kind::Term ? static_cast<const TQSLyric*>(e.Item) : nullptr;
  const auto* mark = e.Item && e.Item->ItemType == kind::Dynamics ? static_cast<const TQSMark*>(e.Item) : nullptr;
  if (mark && dynamic::IsHairpinKind(mark->Fields.Kind)) {
    const int air = c.ScaledBy(8, size);
    return {0, air, 0, air};
  }
  TRect ink{};
  c.Fonts.SetMusicFont(128);
  if (letters && letters->IsDynamicsLetters()) {
    ink = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    dynamic::SetLetters(
        letters->Lines[0], -c.Fonts.Font().Height, [&c](uint8_t glyph) { return c.Fonts.GlyphWidth(glyph); },
        [&](uint8_t glyph, int x) {
          const TRect g = GlyphInk(c.Fonts.Font(), MusicGlyphChar(glyph));
          if (HasBox(g)) ink = Union(ink, {x + g.Left, g.Top, x + g.Right, g.Bottom});
        });
  } else if (mark && dynamic::IsLetterKind(mark->Fields.Kind)) {
    ink = GlyphInk(c.Fonts.Font(), MusicGlyphChar(static_cast<uint8_t>(dynamic::kFirstGlyph + mark->Fields.Kind)));
  }
  if (!HasBox(ink)) return {};
  const int baseline = c.ScaledBy(48, size);
  const int height = e.Box.Bottom - e.Box.Top;
  // Their letters fill their box from side to side: a little air beside
  // them keeps two dynamics side by side from touching.
  const int air = c.ScaledBy(8, size);
  return {air, -(baseline + c.ScaledBy(ink.Top, size)), air, baseline + c.ScaledBy(ink.Bottom, size) - height};
}

// What marks standing by the staff keep clear of besides the notes and
// their signs: tuplet brackets (which stand clear of the notes
// themselves); slurs and ties by the pieces of their arcs.
bool KeptClearOf(const TQSCalcItem& e) {
  return e.ElementType == element::Item && e.Item && e.Item->ItemType == kind::Tuplet;
}

}  // namespace

bool IsMovableMark(int type) {
  return type == kind::Dynamics || type == kind::Term || type == kind::Tempo || type == kind::Rehearsal ||
         type == kind::Pedal || type == kind::Fermata || type == kind::Segno || type == kind::Coda ||
         type == kind::DaCapo || type == kind::DalSegno || type == kind::Chord || type == kind::Volta ||
         type == kind::MeasureNumbering || type == kind::Ottava;
}

TRect MarkInk(TLayoutContext& c, const TQSCalcItem& e) { return Grown(e.Box, InkReach(c, e)); }

bool StandsByItsStaff(int type) { return type == kind::Dynamics || type == kind::Term; }

bool IsObstacle(const TQSCalcItem& e) {
  if (e.ElementType == element::Stem || e.ElementType == element::Beam) return true;
  if (e.ElementType != element::Item || !e.Item) return false;
  const int type = e.Item->ItemType;
  // A hidden rest (where a voice is silent) draws nothing to keep clear of.
  if (type == kind::Pause) return !static_cast<const TQSPause*>(e.Item)->IsHidden();
  return type == kind::Note || type == kind::Accidental || type == kind::Dot || type == kind::Frame ||
         type == kind::Arpeggio || type == kind::Clef || type == kind::Key || type == kind::Meter ||
         type == kind::Lyric || type == kind::Chord || (type >= kind::Staccato && type <= kind::Tremolo) ||
         type == kind::Accent || type == kind::Bowing || type == kind::Finger || type == kind::Trill ||
         type == kind::Mordent || type == kind::Gruppetto || type == kind::Breath;
}

namespace {

// The flag a stem draws from its free end: the music font's glyph on a
// staff of notes (smaller for grace and small notes), short strokes to
// the right on tablature; a grace note's slash crosses the stem.
TRect FlagInk(TLayoutContext& c, const TQSCalcItem& stem, const TQSNote& note) {
  const TRect& box = stem.Box;
  const int size = stem.SizePercent ? stem.SizePercent : 100;
  const bool down = note.IsStemDown();
  const bool grace = note.GraceGroup() != nullptr;
  TRect ink = box;
  if (stem.Row && stem.Row->Staff && stem.Row->Staff->Fields.Tablature) {
    ink.Right += c.ScaledBy(grace ? 32 : 40, size);
  } else {
    c.Fonts.SetMusicFont(note.IsSmall() || grace ? 88 : 128);
    const TRect glyph = GlyphInk(c.Fonts.Font(), MusicGlyphChar(FlagGlyph(note.Fields.Length, down)));
    if (HasBox(glyph)) {
      const int x = down ? box.Left : box.Right - c.ScaledBy(4, size);
      const int y = down ? box.Bottom : box.Top;
      ink = Union(ink, {x + c.ScaledBy(glyph.Left, size), y + c.ScaledBy(glyph.Top, size),
                        x + c.ScaledBy(glyph.Right, size), y + c.ScaledBy(glyph.Bottom, size)});
    }
  }
  if (grace && note.GraceGroup()->IsShortStyle()) {
    const int reach = c.ScaledBy(32, size);
    ink.Left = std::min(ink.Left, box.Left - reach);
    ink.Right = std::max(ink.Right, box.Right + reach);
  }
  return ink;
}

}  // namespace

TRect ObstacleInk(TLayoutContext& c, const TQSCalcItem& e) {
  const auto* note = e.Item && e.Item->ItemType == kind::Note ? static_cast<const TQSNote*>(e.Item) : nullptr;
  if (!note) return e.Box;
  if (e.ElementType == element::Stem)
    return StemHasFlag(*note) && e.Row && e.Row->Staff && e.Row->Staff->Fields.Stems ? FlagInk(c, e, *note) : e.Box;
  if (e.ElementType != element::Item || !e.Row) return e.Box;
  // A mark keeps a little air above and below a head: one that merely
  // misses it reads as touching it, where the thin end of a stem does not
  // (a whole note, with no stem to keep marks off, shows it most).
  const int size = e.SizePercent ? e.SizePercent : 100;
  const int air = c.ScaledBy(16, size);
  TRect ink{e.Box.Left, e.Box.Top - air, e.Box.Right, e.Box.Bottom + air};
  // Ledger lines stand out on either side of the head, from the staff
  // to the head (on a staff of five lines).
  const int position = note->StaffPosition;
  if (position >= -1 && position <= 9) return ink;
  const int ext = c.ScaledBy(16, size);
  ink.Left -= ext;
  ink.Right += ext;
  if (position < -1) ink.Bottom = std::max(ink.Bottom, e.Row->TopLine);
  else ink.Top = std::min(ink.Top, e.Row->BottomLine);
  return ink;
}

void FitTremolosBetweenNotes(TLayoutContext& c) {
  TQSCalcSystem* system = c.System;
  if (!system || !c.Score.MarksClearOfTheMusic) return;
  for (int k = 0; k < system->MeasureCount; ++k) {
    TQSCalcMeasure* slot = system->Measures.At(k);
    for (int i = 0; i < slot->ItemCount; ++i) {
      TQSCalcItem* e = slot->Items.At(i);
      if (e->ElementType != element::Item || !e->Item || e->Item->ItemType != kind::Tremolo) continue;
      const auto* mark = static_cast<const TQSMark*>(e->Item);
      if (mark->Fields.Style & TQSMark::kStyleAttached) continue;  // strokes through one stem
      // The stem (or head) of the first note at the mark's tick, and of the
      // next note of the same staff and voice.
      const TQSCalcItem* from = nullptr;
      const TQSCalcItem* to = nullptr;
      const TQSCalcItem* head = nullptr;
      int next = INT_MAX;
      for (int j = 0; j < slot->ItemCount; ++j) {
        const TQSCalcItem* n = slot->Items.At(j);
        const auto* note = n->Item && n->Item->ItemType == kind::Note ? static_cast<const TQSNote*>(n->Item) : nullptr;
        if (!note || note->GraceGroup() || note->Fields.StaffVoice != mark->Fields.StaffVoice) continue;
        if (n->ElementType != element::Stem && n->ElementType != element::Item) continue;
        const bool stem = n->ElementType == element::Stem;
        if (note->Fields.Time == mark->Fields.Time) {
          if (!stem && !head) head = n;
          if (!from || (stem && from->ElementType != element::Stem)) from = n;
        } else if (note->Fields.Time > mark->Fields.Time && note->Fields.Time <= next) {
          if (note->Fields.Time < next || !to || (stem && to->ElementType != element::Stem)) to = n;
          next = note->Fields.Time;
        }
      }
      if (!from || !to) continue;
      const int gap = c.StaffSpace / 4;
      // A stem down stands left of its head: the strokes begin beside the
      // head all the same.
      const int left = std::max(from->Box.Right, head ? (head->Box.Left + head->Box.Right) / 2 : INT_MIN) + gap;
      const int right = to->Box.Left - gap;
      if (right - left < c.StaffSpace / 2) continue;  // no room: the strokes keep their place
      e->Box.Left = left;
      e->Box.Right = right;
    }
  }
}

namespace {

// The system's marks that move clear of the music, and what they keep
// clear of: the boxes of the music and the pieces of the slurs' arcs.
void GatherMarksAndObstacles(TLayoutContext& c, TQSCalcSystem& system, std::vector<TQSCalcItem*>& marks,
                             std::vector<TQSCalcItem*>& unprinted, TTakenPlaces& taken) {
  for (int k = 0; k < system.MeasureCount; ++k) {
    TQSCalcMeasure* slot = system.Measures.At(k);
    for (int i = 0; i < slot->ItemCount; ++i) {
      TQSCalcItem* e = slot->Items.At(i);
      if (!HasBox(e->Box) || StandsApart(*e)) continue;
      if (TakesNoRoom(*e)) {
        unprinted.push_back(e);
        continue;
      }
      if (e->ElementType == element::Item && e->Item && IsMovableMark(e->Item->ItemType)) marks.push_back(e);
      else if (e->ElementType == element::Item && e->Item && e->Item->ItemType == kind::Liga) {
        for (const TRect& piece : ArcPieces(c, *e)) taken.Add(piece);
      } else if (IsObstacle(*e)) {
        taken.Add(ObstacleInk(c, *e));
      } else if (KeptClearOf(*e)) {
        taken.Add(e->Box);
      }
    }
  }
}

// A mark on its way clear of the music.
struct TSide {
  TQSCalcItem* Mark;
  const TQSCalcStaff* Row;
  int Distance;   // from the staff
  int Direction;  // -1 up, 1 down
  TRect Reach;    // how far its ink reaches beyond its box on each side (0 at least)
};

std::vector<const TQSCalcStaff*> RowsOf(const TQSCalcPage& page, const TQSCalcSystem& system) {
  std::vector<const TQSCalcStaff*> rows;
  for (int r = system.FirstRow; r <= system.LastRow; ++r)
    if (const TQSCalcStaff* row = page.StaffRows.At(r); row && row->System == &system) rows.push_back(row);
  return rows;
}

TRect LinesOf(const TQSCalcStaff& row) { return TRect{row.Left, row.TopLine, row.Right, row.BottomLine}; }

// Each mark goes away from the middle of the staff nearest to it; a mark
// of a staff goes away from its own staff.
std::vector<TSide> SidesOf(TLayoutContext& c, const TQSCalcSystem& system, const std::vector<const TQSCalcStaff*>& rows,
                           const std::vector<TQSCalcItem*>& marks) {
  std::vector<TSide> sides;
  sides.reserve(marks.size());
  for (TQSCalcItem* e : marks) {
    const int middle = (e->Box.Top + e->Box.Bottom) / 2;
    const TQSCalcStaff* nearest = rows.front();
    int best = INT_MAX;
    for (const TQSCalcStaff* row : rows) {
      const int d = DistanceToStaff(*row, middle);
      if (d < best) {
        best = d;
        nearest = row;
      }
    }
    if (const TQSCalcStaff* own = OwnStaffRow(*c.Page, system, *e)) {
      nearest = own;
      best = DistanceToStaff(*own, middle);
    }
    const bool up = middle < (nearest->TopLine + nearest->BottomLine) / 2;
    // It keeps clear by its box and by its ink where that reaches beyond.
    const TRect reach = InkReach(c, *e);
    sides.push_back({e, nearest, best, up ? -1 : 1,
                     {std::max(0, reach.Left), std::max(0, reach.Top), std::max(0, reach.Right), std::max(0, reach.Bottom)}});
  }
  return sides;
}

void MoveAcross(TQSCalcItem& e, int dx) {
  e.Box.Left += dx;
  e.Box.Right += dx;
  if (HasBox(e.Box2)) {
    e.Box2.Left += dx;
    e.Box2.Right += dx;
  }
}

// Nothing runs past the end of the line (and off the page).
void KeepWithinTheLine(const TQSCalcSystem& system, const std::vector<TSide>& sides) {
  for (const TSide& side : sides) {
    const TRect& box = side.Mark->Box;
    const int back = std::min(box.Right - system.Right, std::max(0, box.Left - system.Left));
    if (back > 0) MoveAcross(*side.Mark, -back);
  }
}

int DynamicKind(const TSide& side) {
  const TQSItem* item = side.Mark->Item;
  return item->ItemType == kind::Dynamics ? static_cast<const TQSMark*>(item)->Fields.Kind : -1;
}

// The dynamics' letters of each side of each staff by their left edge,
// for finding those a hairpin begins or ends at.
class TLettersByPlace {
 public:
  explicit TLettersByPlace(const std::vector<TSide>& sides) : sides_(sides) {
    for (size_t d = 0; d < sides.size(); ++d) {
      if (!dynamic::IsLetterKind(DynamicKind(sides[d]))) continue;
      TGroup& group = groups_[{sides[d].Row, sides[d].Direction}];
      group.Letters.insert({sides[d].Mark->Box.Left, d});
      group.Widest = std::max(group.Widest, sides[d].Mark->Box.Right - sides[d].Mark->Box.Left);
    }
  }
  // The first of the letters on the hairpin's side of its staff that
  // satisfy fits, among those whose left edge lies in (from, to].
  template <class F>
  size_t First(const TSide& hairpin, int64_t from, int64_t to, F fits) const {
    size_t first = kNone;
    const auto g = groups_.find({hairpin.Row, hairpin.Direction});
    if (g == groups_.end() || to <= from) return first;
    const auto& letters = g->second.Letters;
    auto it = from < INT_MIN ? letters.begin() : letters.upper_bound({static_cast<int>(std::min<int64_t>(from, INT_MAX)), SIZE_MAX});
    for (; it != letters.end() && it->first <= to; ++it)
      if (it->second < first && fits(sides_[it->second])) first = it->second;
    return first;
  }
  // Letters that contain a point reach no further left than the widest.
  int Widest(const TSide& hairpin) const {
    const auto g = groups_.find({hairpin.Row, hairpin.Direction});
    return g == groups_.end() ? 0 : std::max(0, g->second.Widest);
  }
  // The letters d move by dx.
  void Moved(size_t d, int dx) {
    auto& letters = groups_[{sides_[d].Row, sides_[d].Direction}].Letters;
    letters.erase({sides_[d].Mark->Box.Left - dx, d});
    letters.insert({sides_[d].Mark->Box.Left, d});
  }
  static constexpr size_t kNone = SIZE_MAX;

 private:
  struct TGroup {
    std::set<std::pair<int, size_t>> Letters;
    int Widest = 0;
  };
  const std::vector<TSide>& sides_;
  std::map<std::pair<const TQSCalcStaff*, int>, TGroup> groups_;
};

using TPairs = std::vector<std::pair<size_t, size_t>>;  // letters, hairpin

// A hairpin that starts where a dynamic stands on the same side of the
// same staff begins after it on its line, and the two move as one.
void StartHairpinsAfterTheirDynamics(TLayoutContext& c, std::vector<TSide>& sides, TPairs& pairs) {
  const TLettersByPlace letters(sides);
  for (size_t h = 0; h < sides.size(); ++h) {
    if (!dynamic::IsHairpinKind(DynamicKind(sides[h]))) continue;
    TRect& hairpin = sides[h].Mark->Box;
    const int64_t at = hairpin.Left;
    const size_t d = letters.First(sides[h], at - letters.Widest(sides[h]) - 1, at,
                                   [&](const TSide& side) { return side.Mark->Box.Right > at; });
    if (d == TLettersByPlace::kNone) continue;
    const TRect& box = sides[d].Mark->Box;
    const int left = box.Right + c.StaffSpace / 2;
    if (left + 2 * c.StaffSpace > hairpin.Right) continue;  // no room for both on one line
    hairpin.Left = left;
    MoveDown(hairpin, (box.Top + box.Bottom) / 2 - (hairpin.Top + hairpin.Bottom) / 2);
    sides[h].Distance = sides[d].Distance;
    pairs.emplace_back(d, h);
  }
}

// A hairpin that leads to a dynamic on the same side of the same staff
// (the dynamic stands at or just after its end) ends half a space before
// the dynamic's letters, on their line. One left shorter than two spaces
// keeps that length; the dynamic then stands after it where the line
// has room, else the hairpin starts that much earlier.
void EndHairpinsBeforeTheirDynamics(TLayoutContext& c, const TQSCalcSystem& system, std::vector<TSide>& sides,
                                    TPairs& pairs) {
  TLettersByPlace letters(sides);
  for (size_t h = 0; h < sides.size(); ++h) {
    if (!dynamic::IsHairpinKind(DynamicKind(sides[h]))) continue;
    TRect& hairpin = sides[h].Mark->Box;
    const size_t d = letters.First(sides[h], hairpin.Left, int64_t{hairpin.Right} + c.StaffSpace, [&](const TSide& side) {
      return (side.Mark->Box.Left + side.Mark->Box.Right) / 2 > hairpin.Right - c.StaffSpace;
    });
    if (d == TLettersByPlace::kNone) continue;
    TRect& box = sides[d].Mark->Box;
    const int gap = c.StaffSpace / 2;
    const int shortest = 2 * c.StaffSpace;
    hairpin.Right = MarkInk(c, *sides[d].Mark).Left - gap;
    if (hairpin.Right - hairpin.Left < shortest) {
      const int shift = hairpin.Left + shortest - hairpin.Right;
      if (box.Right + shift <= system.Right) {
        hairpin.Right += shift;
        MoveAcross(*sides[d].Mark, shift);
        letters.Moved(d, shift);
      } else {
        hairpin.Left = std::max(system.Left, hairpin.Right - shortest);
      }
    }
    MoveDown(hairpin, (box.Top + box.Bottom) / 2 - (hairpin.Top + hairpin.Bottom) / 2);
    sides[h].Distance = std::min(sides[h].Distance, sides[d].Distance);
    pairs.emplace_back(d, h);
  }
}

void MoveMark(TQSCalcItem& e, int dy) {
  MoveDown(e.Box, dy);
  if (HasBox(e.Box2)) MoveDown(e.Box2, dy);
}

// How far marks move, step by step away from their staff, until they
// touch nothing (nor the lines of their staff), at most 16 spaces and
// never onto another staff; and what they take once placed.
class TClearance {
 public:
  TClearance(TLayoutContext& c, std::vector<const TQSCalcStaff*> rows, TTakenPlaces& taken)
      : rows_(std::move(rows)), taken_(taken), step_(std::max(1, c.StaffSpace / 4)), limit_(16 * c.StaffSpace) {}

  int DistanceToClear(const TSide& side) const {
    int moved = 0;
    TRect box = side.Mark->Box;
    while (moved < limit_ && Touches(side, box)) {
      TRect next = box;
      MoveDown(next, side.Direction * step_);
      if (ReachesOtherStaff(side, next)) break;
      box = next;
      moved += step_;
    }
    return moved;
  }
  void Place(const TSide& side, int dy) {
    MoveMark(*side.Mark, dy);
    taken_.Take(Grown(side.Mark->Box, side.Reach));
  }
  const std::vector<const TQSCalcStaff*>& Rows() const { return rows_; }

 private:
  bool Touches(const TSide& side, const TRect& box) const {
    const TRect ink = Grown(box, side.Reach);
    return Touch(LinesOf(*side.Row), ink) || taken_.Touches(ink);
  }
  // A mark never stands on another staff: it stops short of it.
  bool ReachesOtherStaff(const TSide& side, const TRect& box) const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [&](const TQSCalcStaff* row) { return row != side.Row && Touch(LinesOf(*row), box); });
  }
  std::vector<const TQSCalcStaff*> rows_;
  TTakenPlaces& taken_;
  int step_, limit_;
};

bool IsChordSymbol(const TSide& side) { return side.Mark->Item->ItemType == kind::Chord; }

// The chord symbols on one side of a staff keep one line: they move
// together as far as the one that has furthest to go.
void SettleChordSymbols(TClearance& clearance, const std::vector<TSide>& sides) {
  const std::vector<const TQSCalcStaff*>& rows = clearance.Rows();
  std::map<const TQSCalcStaff*, size_t> rowIndex;
  for (size_t r = 0; r < rows.size(); ++r) rowIndex.emplace(rows[r], r);
  std::vector<std::vector<size_t>> lines(2 * rows.size());  // up, down of each row
  for (size_t i = 0; i < sides.size(); ++i) {
    const auto r = rowIndex.find(sides[i].Row);
    if (IsChordSymbol(sides[i]) && r != rowIndex.end()) lines[2 * r->second + (sides[i].Direction > 0)].push_back(i);
  }
  for (const std::vector<size_t>& line : lines) {
    int most = 0;
    for (size_t i : line) most = std::max(most, clearance.DistanceToClear(sides[i]));
    for (size_t i : line) clearance.Place(sides[i], sides[i].Direction * most);
  }
}

// A mark with the partners it stands on one line with: a hairpin between
// two dynamics joins both. Gathered pair by pair in their order.
std::vector<size_t> Together(size_t first, const TPairs& pairs, const std::vector<std::vector<size_t>>& pairsOf) {
  std::vector<size_t> together{first}, joined;
  for (size_t k = 0; k < together.size(); ++k)
    for (size_t p : pairsOf[together[k]]) {
      if (std::find(joined.begin(), joined.end(), p) != joined.end()) continue;
      joined.push_back(p);
      for (size_t m : {pairs[p].first, pairs[p].second})
        if (std::find(together.begin(), together.end(), m) == together.end()) together.push_back(m);
    }
  if (joined.empty()) return together;
  std::sort(joined.begin(), joined.end());
  together = {first};
  auto has = [&](size_t m) { return std::find(together.begin(), together.end(), m) != together.end(); };
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t p : joined) {
      const auto& [letters, hairpin] = pairs[p];
      if (has(letters) == has(hairpin)) continue;
      together.push_back(has(letters) ? hairpin : letters);
      grew = true;
    }
  }
  return together;
}

// Those nearest their staff first: the others stack outside them.
void SettleInTurn(TClearance& clearance, const std::vector<TSide>& sides, const TPairs& pairs) {
  std::vector<size_t> order(sides.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sides[a].Distance < sides[b].Distance; });
  std::vector<std::vector<size_t>> pairsOf(sides.size());
  for (size_t p = 0; p < pairs.size(); ++p) {
    pairsOf[pairs[p].first].push_back(p);
    pairsOf[pairs[p].second].push_back(p);
  }
  std::vector<bool> placed(sides.size(), false);
  for (size_t i : order) {
    if (IsChordSymbol(sides[i]) || placed[i]) continue;
    const std::vector<size_t> together = Together(i, pairs, pairsOf);
    // One line for all: that of the leftmost dynamic's letters.
    if (together.size() > 2) {
      const TRect* first = nullptr;
      for (size_t k : together)
        if (dynamic::IsLetterKind(DynamicKind(sides[k])) && (!first || sides[k].Mark->Box.Left < first->Left))
          first = &sides[k].Mark->Box;
      const int line = (first->Top + first->Bottom) / 2;
      for (size_t k : together) {
        const TRect& box = sides[k].Mark->Box;
        MoveMark(*sides[k].Mark, line - (box.Top + box.Bottom) / 2);
      }
    }
    int distance = 0;
    for (size_t k : together) distance = std::max(distance, clearance.DistanceToClear(sides[k]));
    for (size_t k : together) {
      clearance.Place(sides[k], sides[k].Direction * distance);
      placed[k] = true;
    }
  }
}

}  // namespace

void SettleMarks(TLayoutContext& c) {
  TQSCalcSystem* system = c.System;
  if (!system || !c.Page || !c.Score.MarksClearOfTheMusic) return;
  TTakenPlaces taken(4 * c.StaffSpace);
  std::vector<TQSCalcItem*> marks, unprinted;
  GatherMarksAndObstacles(c, *system, marks, unprinted, taken);
  std::vector<const TQSCalcStaff*> rows = RowsOf(*c.Page, *system);
  if (rows.empty()) return;
  std::vector<TSide> sides = SidesOf(c, *system, rows, marks);
  KeepWithinTheLine(*system, sides);
  TPairs pairs;
  StartHairpinsAfterTheirDynamics(c, sides, pairs);
  EndHairpinsBeforeTheirDynamics(c, *system, sides, pairs);
  TClearance clearance(c, rows, taken);
  SettleChordSymbols(clearance, sides);
  SettleInTurn(clearance, sides, pairs);
  // What the page does not print (a tempo that only plays) moves clear of
  // what it does, where the view shows it, and nothing moves for it.
  std::vector<TSide> aside = SidesOf(c, *system, rows, unprinted);
  KeepWithinTheLine(*system, aside);
  for (const TSide& side : aside) MoveMark(*side.Mark, side.Direction * clearance.DistanceToClear(side));
}
}  // namespace qs

namespace qs {

// The syllables, terms and names of the parts a part view does not show
// are measured, and the names placed, by the same pass: measured only when
// the score view first shows them, they would change the score with no
// edit, and undo would not give the score back. A name to be centred on
// its part waits for the part's system.
void MeasureTextsOfUnshownParts(TLayoutContext& c) {
  const TQSWindowLink* view = c.Score.ActiveWindow();
  if (!c.PartView || !view || c.Scale <= 0) return;
  const int shownPiece = std::max(0, view->CursorPosition.Piece);
  for (int i = 0; i < c.Score.PieceCount(); ++i)
    for (TQSPart* part : c.Score.GetPiece(i)->PartList()) {
      if (i == shownPiece && part->Index == c.ViewPart) continue;
      for (TQSMeasure* m : part->MeasureList())
        for (TQSItem* item : m->Items) {
          const TQSItemType k = item->ItemType;
          if (k != kind::Lyric && k != kind::Term && k != kind::InstrumentName) continue;
          auto& text = static_cast<TQSLyric&>(*item);
          if (text.Centre == 1) continue;
          int width = text.Fields.Width, height = text.Fields.Height;
          if (width == 0 || height == 0) {
            MeasureText(c, text, width, height);
            if (text.Fields.Angle == 0) {
              text.Fields.Width = static_cast<int16_t>(std::min(width, 0x7FFF));
              text.Fields.Height = static_cast<int16_t>(std::min(height, 0x7FFF));
            }
          }
          if (k == kind::InstrumentName && text.Fields.OffsetX >= 0) {
            // Where LayoutText puts the box: from 0, turned with the text.
            int right = width;
            if (text.Fields.Angle != 0) {
              const TRect r = RotatedBox(0, 0, width, height, text.Fields.Angle);
              right = r.Right - r.Left;
            }
            text.Fields.OffsetX = NameOffsetClearOfStaves(right, c.Scale, 100);
          }
        }
    }
}

}  // namespace qs
