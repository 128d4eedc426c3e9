/*
 * Converts the new-score wizard's TScoreSetup to and from settings keys, and builds a new score
 * from it. ReadSetupSettings and WriteSetupSettings pass the setup through
 * TNewCompositionSettings, whose Visit names every key; lengths are converted between stored text
 * and tenths of a millimetre. PartOfInstrument and SetInstrumentParts fill the setup's parts from
 * library instruments, and SetupChannels gives each part a MIDI channel. BuildSetupScore rebuilds
 * the score inside one BeginUpdate/EndUpdate pair: the page first, then a piece with its columns,
 * then the parts, and last the title texts, which read the page margins. FinishScore runs
 * afterwards to copy the score's texts to every part and to add a page number.
 */
#include "dialogs/newscore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/strings.h"
#include "dialogs/libraries.h"
#include "editing/command.h"
#include "layout/context.h"
#include "layout/sounding.h"
#include "platform/gui.h"
#include "score/clefs.h"
#include "score/item.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"
#include "uikit/names.h"
#include "uikit/settings.h"

namespace qs {
namespace {

// Left offset for a part whose instrument names are not shown before its staves; FinishScore also
// gives it to every part.
constexpr int kPartLeftOffset = 20;


// The caller fills in the rest of the mark; the cast assumes that the given kind always produces a
// TQSMark.
TQSMark* NewMark(TQSItemOwner* owner, TQSItemType kind, uint8_t value) {
  auto* mark = static_cast<TQSMark*>(CreateItemByKind(kind, owner));
  mark->Fields.Kind = value;
  return mark;
}

// Lengths are stored in the unit of the key Metric as text with a point
// whatever the locale; the setup keeps them in tenths of a millimetre.
double ReadLength(const std::string& stored, double fallback, int unit) {
  // Text that is empty or does not start with a digit takes the fallback. The fallback goes
  // through the same conversion from the unit as parsed text, so 10.0 counts as ten of the stored
  // unit, not ten tenths of a millimetre.
  const std::string text = Trim(stored);
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return SetupLengthFrom(fallback, unit);
  return SetupLengthFrom(static_cast<double>(ParseSetupLength(text)), unit);
}
// Any trailing characters that are not digits are dropped, so the stored text always ends in a
// digit; ReadLength only checks that the text starts with one.
std::string StoredLength(double tenths, int unit) {
  std::string text = FormatSetupLength(SetupLengthIn(tenths, unit), unit);
  while (!text.empty() && !(text.back() >= '0' && text.back() <= '9')) text.pop_back();
  return text;
}

// Turns a meter unit such as 8 into its position in units; a unit that is not in the array gives
// the fallback index.
int UnitIndexOf(int unit, const int* units, int count, int fallback) {
  for (int i = 0; i < count; ++i)
    if (units[i] == unit) return i;
  return fallback;
}

}  // namespace

// A value-initialised TScoreSetup, so the built-in values are the struct's own member defaults.
TScoreSetup BuiltInSetup() { return TScoreSetup{}; }

// Fills every field with the defaults named in Visit, so a fresh object already holds the values
// used for missing keys.
TNewCompositionSettings::TNewCompositionSettings() { LoadDefaults(*this); }

// One walk over the keys serves reading, writing and defaults. The mode only decides whether the
// vectors are resized before their keys are visited.
void TNewCompositionSettings::Visit(TSettingsIO& io) {
  // Each integer key gets the whole int range as its bounds, so nothing is clamped here;
  // ReadSetupSettings clamps after loading.
  constexpr int kAny = std::numeric_limits<int>::min(), kAll = std::numeric_limits<int>::max();
  io.Key("Size", Size, 1028, kAny, kAll);
  io.Key("SizeStyle", SizeStyle, 0, kAny, kAll);
  const bool reading = io.Mode() == TSettingsIO::TMode::Read || io.Mode() == TSettingsIO::TMode::Defaults;
  // On read only one part is kept, so parts after the first are never read back, even though
  // writing stores all of them.
  if (reading) Parts.resize(1);
  for (size_t p = 0; p < Parts.size(); ++p) {
    TPartKeys& part = Parts[p];
    const std::string n = std::to_string(static_cast<int>(p));
    io.Key(("Tone" + n).c_str(), part.Tone, 0, kAny, kAll);
    io.Key(("StaffCount" + n).c_str(), part.StaffCount, 1, kAny, kAll);
    // StaffCount is visited before the staff keys, so on read it decides how many staves load,
    // held to 1..kMaxSetupStaves; a stored 0 still yields one staff.
    if (reading) part.Staves.resize(static_cast<size_t>(std::clamp(part.StaffCount, 1, kMaxSetupStaves)));
    for (size_t st = 0; st < part.Staves.size(); ++st) {
      // Staff keys join the part and staff indices, so staff 1 of part 0 uses Clef01, VoiceCount01
      // and LineCount01.
      const std::string ns = n + std::to_string(static_cast<int>(st));
      io.Key(("Clef" + ns).c_str(), part.Staves[st].Clef, 1, kAny, kAll);
      io.Key(("VoiceCount" + ns).c_str(), part.Staves[st].Voices, 1, kAny, kAll);
      io.Key(("LineCount" + ns).c_str(), part.Staves[st].Lines, 5, kAny, kAll);
    }
  }
  io.Key("Metric", Metric, 0, kAny, kAll);
  io.Key("PaperSize", PaperSize, 9, kAny, kAll);
  const char* margins[4] = {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"};
  // Lengths are text that defaults to empty; ReadLength turns an empty one into its fallback.
  for (int i = 0; i < 4; ++i) io.Key(margins[i], Margins[i], "");
  io.Key("Width", Width, "");
  io.Key("Height", Height, "");
  io.Key("Interval", Interval, "");
  io.Key("Orientation", Orientation, true);
  io.Key("AutoJoin", AutoJoin, 2, kAny, kAll);
  io.Key("VertAlign", VertAlign, true);
  io.Key("HorzAlign", HorzAlign, true);
  io.Key("NoteInterval", NoteInterval, 12, kAny, kAll);
  io.Key("Tempo", Tempo, 60, kAny, kAll);
  io.Key("Auftakt", Auftakt, 0, kAny, kAll);
  io.Key("AufTaktUse", AufTaktUse, false);
  io.Key("PartCount", PartCount, 1, kAny, kAll);
  io.Key("PartNames", PartNames, false);
  io.Key("Accolade", Accolade, 0, kAny, kAll);
}

// Without settings the built-in setup is returned. Only the fields assigned below come from stored
// keys; tempo, pickup and part names keep a default setup's values.
TScoreSetup ReadSetupSettings(TSettings* settings) {
  if (!settings) return BuiltInSetup();
  TNewCompositionSettings stored;
  settings->Load(stored);
  TScoreSetup setup;
  int word = stored.Size;
  // The meter word holds the beats in its high byte and the unit in its low byte. Outside
  // 256..5375 the unit is kept and the beats become 4: a stored 8 becomes 4 << 8 | 8 = 1032, four
  // eighths, while 1028 stays as four quarters.
  if (word < 256 || word > 5375) word = (word & 0xFF) | (4 << 8);
  int unit = word & 0xFF;
  // Only 2, 4, 8 and 16 are accepted; any other low byte, zero included, becomes 4.
  if (unit != 2 && unit != 4 && unit != 8 && unit != 16) unit = 4;
  setup.Beats = word >> 8;
  setup.UnitIndex = UnitIndexOf(unit, kMeterUnits, 6, 1);
  setup.MeterStyle = std::clamp(stored.SizeStyle, 0, 2);
  setup.Unit = std::clamp(stored.Metric, 0, 2);
  TSetupPart& part = setup.Parts[0];
  const TNewCompositionSettings::TPartKeys& keys = stored.Parts[0];
  // Key and clef are cast to a byte without clamping; voices and lines are clamped below.
  part.Key = static_cast<uint8_t>(keys.Tone);
  part.Staves.assign(keys.Staves.size(), TSetupStaff{});
  for (size_t s = 0; s < keys.Staves.size(); ++s) {
    TSetupStaff& staff = part.Staves[s];
    staff.Clef = static_cast<uint8_t>(keys.Staves[s].Clef);
    staff.Voices = std::clamp(keys.Staves[s].Voices, 1, kMaxSetupVoices);
    staff.Lines = std::clamp(keys.Staves[s].Lines, 0, 12);
  }
  // A part with several staves gets one accolade of kind 0 and span 0, so it braces only its own
  // staves.
  if (part.Staves.size() > 1) part.Accolades.push_back({0, 0});
  setup.Paper = stored.PaperSize;
  if (setup.Paper < 0 || setup.Paper > 27) setup.Paper = 9;
  const int u = setup.Unit;
  // Each fallback is in the stored unit (see ReadLength), and the result is in tenths of a
  // millimetre, as the setup keeps it.
  for (int i = 0; i < 4; ++i) setup.Margins[i] = ReadLength(stored.Margins[i], 10.0, u);
  setup.Width = ReadLength(stored.Width, 100.0, u);
  setup.Height = ReadLength(stored.Height, 80.0, u);
  setup.Interval = ReadLength(stored.Interval, 12.0, u);
  setup.Portrait = stored.Orientation;
  // Join and Placing use the same ranges that SetUpPage applies when the score is built.
  setup.Join = std::clamp(stored.AutoJoin, 0, 65);
  setup.VertAlign = stored.VertAlign;
  setup.HorzAlign = stored.HorzAlign;
  setup.Placing = std::clamp(stored.NoteInterval, 10, 255);
  return setup;
}

void WriteSetupSettings(TSettings& settings, const TScoreSetup& setup) {
  // Loaded first: the section also keeps what the setup does not hold.
  TNewCompositionSettings stored;
  settings.Load(stored);
  // Meter and pickup are stored as the packed words that MeterWord and PickupWord return;
  // ReadSetupSettings unpacks the meter word.
  stored.Size = setup.MeterWord();
  stored.SizeStyle = setup.MeterStyle;
  // Parts are rewritten from scratch, so a stored part count larger than the setup's leaves no
  // stale staff lists in the object; each staff is written with 5 as its line count.
  stored.Parts.clear();
  for (const TSetupPart& part : setup.Parts) {
    TNewCompositionSettings::TPartKeys& keys = stored.Parts.emplace_back();
    keys.Tone = part.Key;
    keys.StaffCount = static_cast<int>(part.Staves.size());
    for (const TSetupStaff& staff : part.Staves) keys.Staves.push_back({staff.Clef, staff.Voices, 5});
  }
  // The lengths below are formatted in this same unit, and ReadLength later uses Metric to convert
  // them back.
  stored.Metric = setup.Unit;
  stored.PaperSize = setup.Paper;
  for (int i = 0; i < 4; ++i) stored.Margins[i] = StoredLength(setup.Margins[i], setup.Unit);
  stored.Width = StoredLength(setup.Width, setup.Unit);
  stored.Height = StoredLength(setup.Height, setup.Unit);
  stored.Interval = StoredLength(setup.Interval, setup.Unit);
  stored.Orientation = setup.Portrait;
  stored.AutoJoin = setup.Join;
  stored.VertAlign = setup.VertAlign;
  stored.HorzAlign = setup.HorzAlign;
  stored.NoteInterval = setup.Placing;
  stored.Tempo = setup.Tempo;
  stored.Auftakt = setup.PickupWord();
  stored.AufTaktUse = setup.Pickup;
  stored.PartCount = static_cast<int>(setup.Parts.size());
  stored.PartNames = setup.PartNames;
  settings.Store(stored);
}

// Copies name, short name, program and transposition, then makes one staff for each of the
// description's staves, held to 1..kMaxSetupStaves. Voices keep TSetupStaff's default.
TSetupPart PartOfInstrument(const TQSInstrumentDescription& d) {
  TSetupPart part;
  part.Name = d.Name;
  part.ShortName = d.ShortName;
  part.Program = d.Fields.Program;
  part.Transports = d.Transports;
  part.Staves.clear();
  const int staves = std::clamp<int>(d.Fields.StaffCount, 1, kMaxSetupStaves);
  for (int j = 0; j < staves; ++j) {
    TSetupStaff staff;
    staff.Clef = d.GetClef(j);
    // A clef of 0 is replaced by treble.
    if (staff.Clef == 0) staff.Clef = clef::Treble;
    // Line count is capped at 12, the upper bound that ReadSetupSettings and AddSetupPart also
    // use.
    staff.Lines = std::min<int>(d.Fields.LineCount, 12);
    staff.Tablature = d.Fields.Tablature != 0;
    part.Staves.push_back(staff);
  }
  return part;
}

void SetInstrumentParts(TScoreSetup& setup, const std::vector<const TQSInstrumentDescription*>& instruments,
                        bool grouped) {
  std::vector<TSetupPart> parts;
  std::string lastGroup;
  int remembered = -1;  // the part whose accolade the group widens
  // Example: grouped, with A and B of group G and C of group H, all of scope 2. A opens an
  // accolade of span 0 and is remembered; B finds the same group, raises A's span to 1 and gets no
  // accolade of its own; C opens a new one.
  for (const TQSInstrumentDescription* d : instruments) {
    if (!d) continue;
    TSetupPart part = PartOfInstrument(*d);
    const uint8_t kind = d->Fields.AccoladeKind;
    // Ungrouped, each part opens its own accolade of its instrument's kind with span 0.
    if (!grouped) {
      part.Accolades.push_back({kind, 0});
    } else if (d->Fields.AccoladeScope == 2) {
      if (remembered < 0 || d->Group != lastGroup) {
        part.Accolades.push_back({kind, 0});
        remembered = static_cast<int>(parts.size());
        lastGroup = d->Group;
      } else {
        ++parts[static_cast<size_t>(remembered)].Accolades.back().Span;
      }
    } else if (d->Fields.AccoladeScope == 1) {
      part.Accolades.push_back({kind, 0});
      remembered = static_cast<int>(parts.size());
    }
    parts.push_back(std::move(part));
  }
  // The list is cut only after the loop, so spans were counted over all instruments, including
  // those dropped here.
  if (parts.size() > static_cast<size_t>(kMaxTemplateParts)) parts.resize(kMaxTemplateParts);
  // If no instrument gave a part, the setup keeps its previous parts.
  if (!parts.empty()) setup.Parts = std::move(parts);
}

// Channels follow part order. A part with exactly one staff in a percussion clef takes
// kDrumChannel and does not advance the counter. Other parts count 0..8, jump to 10 after 8 and
// stay at 15: the tenth melodic part gets 10, the fifteenth gets 15, and every later one also gets
// 15.
std::vector<int> SetupChannels(const TScoreSetup& setup) {
  std::vector<int> channels;
  int counter = 0;
  for (const TSetupPart& part : setup.Parts) {
    const bool drums = part.Staves.size() < 2 && !part.Staves.empty() && IsPercussionClef(part.Staves[0].Clef);
    if (drums) {
      channels.push_back(kDrumChannel);
      continue;
    }
    channels.push_back(counter);
    counter = counter == 8 ? 10 : std::min(counter + 1, 15);
  }
  return channels;
}

namespace {

// The page and the score-wide layout of the setup.
void SetUpPage(TQSScore& score, const TScoreSetup& setup) {
  TQSPage& page = score.Page;
  // The lengths go in as the setup keeps them, in millimetres; the page
  // then shows them in the chosen unit.
  page.SetMetrix(TQSMetrix::rmMM);
  // The paper index is held to the enum's range before the cast.
  page.SetPaperSize(static_cast<TQSPaperSize>(std::clamp(setup.Paper, 0, kPaperSizeCount - 1)));
  page.SetOrientation(setup.Portrait ? TQSOrientation::poPortrait : TQSOrientation::poLandscape);
  // Dividing by 10 turns the setup's tenths into the millimetres the page expects while it is in
  // millimetre mode.
  page.SetLeftMargin(setup.Margins[0] / 10);
  page.SetTopMargin(setup.Margins[1] / 10);
  page.SetRightMargin(setup.Margins[2] / 10);
  page.SetBottomMargin(setup.Margins[3] / 10);
  page.SetWidth(setup.Width / 10);
  page.SetHeight(setup.Height / 10);
  page.SetInterval(setup.Interval / 10);
  // The chosen unit is set only after every length has gone in as millimetres; the unit index is
  // held to 0..2.
  page.SetMetrix(static_cast<TQSMetrix>(std::clamp(setup.Unit, 0, 2)));
  // Scale is held to 50..200, and alignment and join to the same ranges ReadSetupSettings uses.
  score.SetScale(std::clamp(setup.Scale, 50, 200));
  score.SetAlign(static_cast<uint8_t>(std::clamp(setup.Placing, 10, 255)));
  score.SetAutoJoin(static_cast<uint8_t>(std::clamp(setup.Join, 0, 65)));
  score.SetHorzAlign(setup.HorzAlign ? 1 : 0);
  score.SetVertAlign(setup.VertAlign ? 1 : 0);
}

// One part of the setup with its measures, staves and voices, at the end
// of the piece.
void AddSetupPart(TQSPiece& piece, const TScoreSetup& setup, const TSetupPart& sp, int channel, int measures) {
  // AddPart appends to the piece; the part gets as many measures as the piece has columns, and its
  // first measure carries all marks and names.
  TQSPart* part = piece.AddPart();
  for (int m = 0; m < measures; ++m) part->NewMeasure();
  TQSMeasure* first = part->GetMeasure(0);
  part->SetName(sp.Name);
  part->SetShortName(sp.ShortName);
  part->SetInstrument(sp.Program);
  // Transports are passed as a count and a pointer, with null for an empty list.
  part->SetTransport(static_cast<int>(sp.Transports.size()), sp.Transports.empty() ? nullptr : sp.Transports.data());
  // Each accolade becomes a mark on the first measure, with its span in Value.
  for (const TSetupAccolade& a : sp.Accolades) NewMark(first, kind::Accolade, a.Kind)->Fields.Value = a.Span;
  TQSMark* key = NewMark(first, kind::Key, sp.Key);
  key->Fields.Style = sp.Minor ? 1 : 0;
  for (size_t s = 0; s < sp.Staves.size() && s < static_cast<size_t>(kMaxSetupStaves); ++s) {
    const TSetupStaff& ss = sp.Staves[s];
    // One clef mark per staff. StaffVoice carries the staff index shifted into its upper four bits
    // with zero below, so staff 2 gives 32.
    NewMark(first, kind::Clef, ss.Clef)->Fields.StaffVoice = static_cast<uint8_t>(s << 4);
    TQSStaff* staff = part->NewStaff();
    // Voice count is held to 1..kMaxSetupVoices, so a staff always has at least one voice.
    for (int v = 0; v < std::clamp(ss.Voices, 1, kMaxSetupVoices); ++v) staff->NewVoice();
    staff->SetLineCount(static_cast<uint8_t>(std::clamp(ss.Lines, 0, 12)));
    if (ss.Tablature) {
      staff->SetTablature(true);
      // Without a tuning, a tablature staff gets the six strings of kStandardGuitarTuning, written
      // with the part's transport shift; a given tuning then overrides it string by string.
      if (ss.Tuning.empty())
        for (int k = 0; k < 6; ++k)
          staff->SetTuning(k, static_cast<uint8_t>(OpenStringWrittenKey(kStandardGuitarTuning[k], part->TransportShift())));
      for (size_t k = 0; k < ss.Tuning.size(); ++k) staff->SetTuning(static_cast<int>(k), ss.Tuning[k]);
    }
    // A percussion staff of a part with others plays its first voice on
    // the drum channel with the part's program.
    if (IsPercussionClef(ss.Clef) && sp.Staves.size() >= 2 && staff->VoiceCount() > 0) {
      staff->GetVoice(0)->SetInstrument(sp.Program);
      staff->GetVoice(0)->SetChannel(kDrumChannel);
    }
  }
  // The channel is the one SetupChannels computed for this part's position.
  part->SetChannel(static_cast<uint8_t>(channel));
  // The names before the staves when they are shown; a part without a name
  // gets no name text (one without lines would stand as "Empty").
  // The names as the part holds them: typed into the wizard, with the
  // characters a text keeps.
  if (setup.PartNames) {
    if (!part->Name.empty()) {
      auto* full = static_cast<TQSLyric*>(CreateItemByKind(kind::InstrumentName, first));
      // Both names are instrument-name items on the first measure at font size 10; the short one
      // is told apart only by the kShortName flag.
      full->Fields.FontSize = 10;
      full->Lines = {part->Name};
    }
    if (!part->ShortName.empty()) {
      auto* brief = static_cast<TQSLyric*>(CreateItemByKind(kind::InstrumentName, first));
      brief->Fields.FontSize = 10;
      brief->Fields.Flags = TQSLyric::kShortName;
      brief->Lines = {part->ShortName};
    }
  }
  // With names shown the part starts at offset 0; otherwise it starts at kPartLeftOffset.
  part->SetLeftOffset(setup.PartNames ? 0 : kPartLeftOffset, true);
}

// The title centred at the top margin, the author line right-aligned
// below it.
void AddTitleAndAuthor(TQSScore& score, const TScoreSetup& setup) {
  // Both texts belong to the score on page 1, and their lines pass through KeptLines.
  auto* title = static_cast<TQSText*>(CreateItemByKind(kind::Text, &score));
  title->FontName = "Arial";
  title->Fields.FontSize = 12;
  title->Fields.FontStyle = 1;  // bold
  title->Fields.Page = 1;
  title->Fields.Align = 1 << 4;
  title->Lines = KeptLines(setup.Title);
  auto* author = static_cast<TQSText*>(CreateItemByKind(kind::Text, &score));
  author->FontName = "Arial";
  author->Fields.FontSize = 10;
  author->Fields.Page = 1;
  author->Fields.Align = 2 << 4;
  author->Lines = KeptLines(setup.Author);
  {
    TQSPage& page = score.Page;
    const TQSMetrix unit = page.Metrix();
    // Margins are read in pixels; the page's own unit is restored right after, so what the user
    // chose is unchanged.
    page.SetMetrix(TQSMetrix::rmPixels);
    const long double top = page.TopMargin();
    const long double left = page.LeftMargin();
    const long double right = page.Width() - page.RightMargin();
    page.SetMetrix(unit);
    // A text's place is its left edge: the title's half width goes left of
    // the middle, the author's whole width left of the right margin, as the
    // layout measures them.
    TLayoutFonts fonts;
    // Fonts are measured at screen resolution. Sizes passed to SetFont, and the positions computed
    // below, are eight times the pixel values.
    fonts.Init(ScreenPixelsPerInch(), score.MusicFontName, score.TextFontName);
    auto widest = [&fonts](const TQSText& text) {
      fonts.SetFont(text.FontName, text.Fields.FontSize * 8);
      fonts.SetStyle(text.Fields.FontStyle);
      int w = 0;
      for (const std::string& line : text.Lines) w = std::max(w, fonts.TextWidth(line));
      return w;
    };
    const long double middle = (left + right) / 2 * 8, end = right * 8;
    // Example: left margin 50 px and right edge 550 px give a middle of 300 × 8 = 2400; a title
    // 800 wide gets X = 2000; a top of 40 px gives Y = 320, and the author goes at 480.
    title->Fields.X = static_cast<int16_t>(std::lround(static_cast<double>(middle)) - widest(*title) / 2);
    title->Fields.Y = static_cast<int16_t>(std::lround(static_cast<double>(top) * 8));
    author->Fields.X = static_cast<int16_t>(std::lround(static_cast<double>(end)) - widest(*author));
    author->Fields.Y = static_cast<int16_t>(std::lround(static_cast<double>(top) * 8) + 160);
  }
}

}  // namespace

void BuildSetupScore(TQSScore& score, const TScoreSetup& setup, int measures) {
  // The measure count is held to 1..kMaxNewMeasures, so every part has a first measure to carry
  // its marks.
  measures = std::clamp(measures, 1, kMaxNewMeasures);
  score.BeginUpdate();
  // Old pieces and score items are cleared, so building twice replaces the content instead of
  // adding to it.
  score.ClearPieces();
  score.Items.Clear();
  // The page comes first because AddTitleAndAuthor reads its margins to place the texts.
  SetUpPage(score, setup);
  TQSPiece* piece = score.NewPiece();
  piece->SetTempo(std::clamp(setup.Tempo, 1, 512));
  piece->SetAuftakt(setup.PickupWord());
  // One column per measure, matching the measures that AddSetupPart makes in each part.
  for (int m = 0; m < measures; ++m) piece->AddColumn();
  TQSMark* meter = NewMark(piece->GetColumn(0), kind::Meter, 0);
  meter->Fields.Value = setup.MeterWord();
  meter->Fields.Style = static_cast<uint8_t>(setup.MeterStyle);
  // Measure numbering starts at 1 from the first column.
  NewMark(piece->GetColumn(0), kind::MeasureNumbering, 0)->Fields.Value = 1;

  // There is one channel per part in the same order, so channels[p] belongs to Parts[p].
  const std::vector<int> channels = SetupChannels(setup);
  for (size_t p = 0; p < setup.Parts.size(); ++p) AddSetupPart(*piece, setup, setup.Parts[p], channels[p], measures);
  AddTitleAndAuthor(score, setup);
  score.EndUpdate();
}

void FinishScore(TQSScore& score) {
  score.BeginUpdate();
  std::vector<TQSText*> texts;
  // Texts are gathered in one pass before any copy is made, so only the texts present at the start
  // are copied.
  for (TQSItem* item : score.Items)
    if (item->ItemType == kind::Text) texts.push_back(static_cast<TQSText*>(item));
  for (int i = 0; i < score.PieceCount(); ++i) {
    TQSPiece* piece = score.GetPiece(i);
    for (int p = 0; p < piece->PartCount(); ++p) {
      TQSPart* part = piece->GetPart(p);
      for (TQSText* text : texts) CreateItemByKind(kind::Text, part)->Assign(*text);
      // Every part gets kPartLeftOffset, whether or not it shows names.
      part->SetLeftOffset(kPartLeftOffset, true);
    }
  }
  TQSPage& page = score.Page;
  const TQSMetrix unit = page.Metrix();
  page.SetMetrix(TQSMetrix::rmPixels);
  auto* number = NewUnregisteredItem<TQSPageMark>(score, kind::PageMark);
  number->Fields.Format = 1;
  // Example: a page 800 px wide and 1100 px high with a 50 px bottom margin gives X = 800 × 8 / 2
  // − 36 = 3164 and Y = 1050 × 8 − 96 = 8304.
  number->Fields.X = static_cast<int16_t>(std::lround(static_cast<double>(page.Width())) * 8 / 2 - 36);
  number->Fields.Y =
      static_cast<int16_t>(std::lround(static_cast<double>(page.Height() - page.BottomMargin())) * 8 - 96);
  number->FontName = "MS Sans Serif";
  number->Fields.FontSize = 8;
  // On every page: before the title and the composer of the first.
  InsertByPage(score.Items, number);
  // The page returns to the unit it had before the pixel reading.
  page.SetMetrix(unit);
  score.EndUpdate();
}

}  // namespace qs
