// The MusicXML reader's interpretation: one walk over the tag list builds a
// piece with its parts, staves, measures and items.
#include "interchange/musicxml_reading.h"

namespace qs {
namespace mxml {

// The length of a measure of a part in ticks; a part or measure outside what MeasureLengths holds
// reads as a whole note's kTicksWhole. For example, with three measures recorded for part 2,
// asking for measure 5 of part 2 (or for any measure of part 9 when fewer parts are recorded)
// gives kTicksWhole.
int TImportData::MeasureLength(int part, int measure) const {
  if (part < 0 || part >= static_cast<int>(MeasureLengths.size())) return kTicksWhole;
  const std::vector<int>& lengths = MeasureLengths[static_cast<size_t>(part)];
  return measure >= 0 && measure < static_cast<int>(lengths.size()) ? lengths[static_cast<size_t>(measure)]
                                                                      : kTicksWhole;
}

// Removes an item from every lookup the import keeps, so that none of them still points to it
// afterwards.
void TImportData::Forget(TQSItem* item) {
  // A slur end that is this item keeps its slur's entry, but the end is set to null rather than
  // erased, so the slur stays known.
  for (auto& slur : SlurEnds)
    if (slur.second == item) slur.second = nullptr;
  // An item that holds others takes them along: each owned item is dropped from the same records
  // as the item itself, and an owned slur also stops being a key of the slur tables.
  if (auto* owner = dynamic_cast<TQSItemHolder*>(item))
    for (int i = 0; i < owner->ItemCount(); ++i) {
      TQSItem* owned = owner->GetItem(i);
      if (auto* liga = dynamic_cast<TQSLiga*>(owned)) {
        SlurEnds.erase(liga);
        PlacedSlurs.erase(liga);
      }
      Items.erase(owned);
      BelowNotes.erase(owned);
      PlacedSigns.erase(owned);
      DirectionStaff.erase(owned);
    }
  // The item itself is removed last; of the records here, only this step touches TempoParts.
  Items.erase(item);
  BelowNotes.erase(item);
  PlacedSigns.erase(item);
  DirectionStaff.erase(item);
  TempoParts.erase(item);
}

// The handlers of the identification, the part list and the credits.
constexpr void TReader::PartListHandlers(THandlerTable& table) {
  table[mx::Work] = &TReader::OnScoreHeader;
  table[mx::Identification] = &TReader::OnScoreHeader;
  table[mx::PartList] = &TReader::OnScoreHeader;
  table[mx::Part] = &TReader::OnPart;
  // The work's number and title share one handler, as do the movement's number and title below;
  // the handler tells them apart by the tag.
  table[mx::WorkNumber] = &TReader::OnWorkTitle;
  table[mx::WorkTitle] = &TReader::OnWorkTitle;
  table[mx::MovementNumber] = &TReader::OnMovementTitle;
  table[mx::MovementTitle] = &TReader::OnMovementTitle;
  table[mx::Creator] = &TReader::OnCreator;
  table[mx::Rights] = &TReader::OnRights;
  table[mx::Encoding] = &TReader::OnEncoding;
  table[mx::ScorePart] = &TReader::OnScorePart;
  table[mx::Id] = &TReader::OnId;
  table[mx::PartName] = &TReader::OnPartName;
  table[mx::PartAbbreviation] = &TReader::OnPartAbbreviation;
  table[mx::PartGroup] = &TReader::OnPartGroup;
  table[mx::GroupSymbol] = &TReader::OnGroupSymbol;
  table[mx::GroupBarline] = &TReader::OnGroupBarline;
  // Both display elements of a part's name and abbreviation read through one handler.
  table[mx::PartNameDisplay] = &TReader::OnNameDisplay;
  table[mx::PartAbbreviationDisplay] = &TReader::OnNameDisplay;
  table[mx::DisplayText] = &TReader::OnDisplayText;
  table[mx::AccidentalText] = &TReader::OnDisplayText;
  table[mx::ScoreInstrument] = &TReader::OnScoreInstrument;
  table[mx::MidiInstrument] = &TReader::OnMidiInstrument;
  table[mx::MidiChannel] = &TReader::OnMidiChannel;
  table[mx::MidiProgram] = &TReader::OnMidiProgram;
  // Software and the encoding date (further down) share one handler for the details of the
  // encoding.
  table[mx::Software] = &TReader::OnEncodingDetail;
  table[mx::Credit] = &TReader::OnCredit;
  table[mx::CreditPage] = &TReader::OnCreditPage;
  table[mx::CreditType] = &TReader::OnCreditType;
  table[mx::CreditWords] = &TReader::OnCreditWords;
  // The attributes of a credit's words index the same table as elements, by their code, so each of
  // these codes goes to the credit-words attribute handler.
  for (int code : {mx::DefaultX, mx::DefaultY, mx::Justify, mx::Halign, mx::Valign, mx::FontSize})
    table[static_cast<size_t>(code)] = &TReader::OnCreditWordsAttribute;
  table[mx::Scaling] = &TReader::OnScaling;
  table[mx::Millimeters] = &TReader::OnScalingValue;
  table[mx::Tenths] = &TReader::OnScalingValue;
  table[mx::PageWidth] = &TReader::OnPageSize;
  table[mx::PageHeight] = &TReader::OnPageSize;
  table[mx::PageLayout] = &TReader::OnPageLayout;
  table[mx::PageMargins] = &TReader::OnPageMargins;
  // Each of the four margins reads through one handler, which stores it into the margins being
  // read.
  for (int code : {mx::LeftMargin, mx::RightMargin, mx::TopMargin, mx::BottomMargin})
    table[static_cast<size_t>(code)] = &TReader::OnPageMargin;
  table[mx::EncodingDate] = &TReader::OnEncodingDetail;
  table[mx::MidiUnpitched] = &TReader::OnMidiUnpitched;
}

// The handlers of measures and their attributes.
constexpr void TReader::AttributeHandlers(THandlerTable& table) {
  // A measure's number attribute is read by OnNumber.
  table[mx::Measure] = &TReader::OnMeasure;
  table[mx::Number] = &TReader::OnNumber;
  table[mx::Attributes] = &TReader::OnAttributes;
  table[mx::Divisions] = &TReader::OnDivisions;
  table[mx::Key] = &TReader::OnKey;
  table[mx::Fifths] = &TReader::OnFifths;
  table[mx::Mode] = &TReader::OnMode;
  table[mx::Time] = &TReader::OnTime;
  table[mx::Beats] = &TReader::OnBeats;
  table[mx::BeatType] = &TReader::OnBeatType;
  table[mx::Staves] = &TReader::OnStaves;
  table[mx::Clef] = &TReader::OnClef;
  table[mx::Sign] = &TReader::OnSign;
  table[mx::Line] = &TReader::OnLine;
  table[mx::ClefOctaveChange] = &TReader::OnClefOctaveChange;
  table[mx::StaffDetails] = &TReader::OnStaffDetails;
  table[mx::StaffLines] = &TReader::OnStaffLines;
  table[mx::StaffTuning] = &TReader::OnStaffTuning;
  table[mx::TuningStep] = &TReader::OnTuningStep;
  table[mx::TuningOctave] = &TReader::OnTuningOctave;
  table[mx::Transpose] = &TReader::OnTranspose;
  // The transposition's chromatic step and octave change share one handler.
  table[mx::Chromatic] = &TReader::OnTransposeAmount;
  table[mx::OctaveChange] = &TReader::OnTransposeAmount;
}

// The handlers of notes, rests and lyrics.
constexpr void TReader::NoteHandlers(THandlerTable& table) {
  table[mx::Note] = &TReader::OnNote;
  table[mx::Rest] = &TReader::OnRest;
  table[mx::Cue] = &TReader::OnCue;
  table[mx::Notehead] = &TReader::OnNotehead;
  table[mx::Grace] = &TReader::OnGrace;
  table[mx::Chord] = &TReader::OnChord;
  table[mx::Pitch] = &TReader::OnPitch;
  table[mx::Unpitched] = &TReader::OnUnpitched;
  table[mx::Instrument] = &TReader::OnInstrument;
  table[mx::Step] = &TReader::OnStep;
  // Display steps and octaves of unpitched notes go to the same handlers as a pitch's step and
  // octave.
  table[mx::DisplayStep] = &TReader::OnStep;
  table[mx::Alter] = &TReader::OnAlter;
  table[mx::Octave] = &TReader::OnOctave;
  table[mx::DisplayOctave] = &TReader::OnOctave;
  table[mx::Duration] = &TReader::OnDuration;
  table[mx::Type] = &TReader::OnType;
  table[mx::Dot] = &TReader::OnDot;
  table[mx::DoubleDot] = &TReader::OnDot;
  table[mx::Voice] = &TReader::OnVoice;
  table[mx::Staff] = &TReader::OnStaff;
  table[mx::Stem] = &TReader::OnStem;
  table[mx::PrintObject] = &TReader::OnPrintObject;
  table[mx::Beam] = &TReader::OnBeam;
  table[mx::Lyric] = &TReader::OnLyric;
  table[mx::Syllabic] = &TReader::OnSyllabic;
  table[mx::Text] = &TReader::OnText;
  table[mx::Elision] = &TReader::OnElision;
  table[mx::TimeModification] = &TReader::OnTimeModification;
  table[mx::ActualNotes] = &TReader::OnActualNotes;
  table[mx::NormalNotes] = &TReader::OnNormalNotes;
  table[mx::NormalType] = &TReader::OnNormalType;
  table[mx::Tie] = &TReader::OnTie;
  table[mx::WrittenAccidental] = &TReader::OnWrittenAccidental;
  table[mx::Backup] = &TReader::OnBackup;
  table[mx::Forward] = &TReader::OnForward;
}

// The handlers of the notations of a note.
constexpr void TReader::NotationHandlers(THandlerTable& table) {
  table[mx::Notations] = &TReader::OnNotations;
  table[mx::Slur] = &TReader::OnSlur;
  table[mx::Placement] = &TReader::OnPlacement;
  table[mx::Articulations] = &TReader::OnArticulations;
  table[mx::Staccato] = &TReader::OnStaccato;
  // Portamento is read by the tenuto handler.
  table[mx::Portamento] = &TReader::OnTenuto;
  table[mx::Tenuto] = &TReader::OnTenuto;
  table[mx::Accent] = &TReader::OnAccent;
  table[mx::StrongAccent] = &TReader::OnNoteSign;
  table[mx::BreathMark] = &TReader::OnNoteSign;
  table[mx::Ornaments] = &TReader::OnOrnaments;
  // All five ornaments share one handler, which tells them apart by the tag.
  table[mx::TrillMark] = &TReader::OnOrnamentSign;
  table[mx::Mordent] = &TReader::OnOrnamentSign;
  table[mx::InvertedMordent] = &TReader::OnOrnamentSign;
  table[mx::Turn] = &TReader::OnOrnamentSign;
  table[mx::InvertedTurn] = &TReader::OnOrnamentSign;
  table[mx::AccidentalMark] = &TReader::OnAccidentalMark;
  table[mx::Arpeggiate] = &TReader::OnArpeggiate;
  table[mx::Tremolo] = &TReader::OnTremolo;
  table[mx::Tuplet] = &TReader::OnTuplet;
  // Every part of a tuplet's display goes to one handler.
  table[mx::TupletActual] = &TReader::OnTupletPart;
  table[mx::TupletNormal] = &TReader::OnTupletPart;
  table[mx::TupletNumber] = &TReader::OnTupletPart;
  table[mx::TupletType] = &TReader::OnTupletPart;
  table[mx::WavyLine] = &TReader::OnWavyLine;
  table[mx::Orientation] = &TReader::OnOrientation;
  table[mx::Glissando] = &TReader::OnGlissando;
  table[mx::Slide] = &TReader::OnGlissando;
  table[mx::UpBow] = &TReader::OnBowing;
  table[mx::DownBow] = &TReader::OnBowing;
  table[mx::Fingering] = &TReader::OnFingering;
  table[mx::Fermata] = &TReader::OnFermata;
  table[mx::Technical] = &TReader::OnTechnical;
  table[mx::String] = &TReader::OnString;
  table[mx::Fret] = &TReader::OnFret;
  table[mx::Tied] = &TReader::OnTied;
  table[mx::ShowNumber] = &TReader::OnShowNumber;
}

// The handlers of chord symbols.
constexpr void TReader::HarmonyHandlers(THandlerTable& table) {
  // The degree and its value, alter and type all go through OnDegree, which fills DegreeValue and
  // DegreeAlter of the harmony state.
  table[mx::Degree] = &TReader::OnDegree;
  table[mx::DegreeValue] = &TReader::OnDegree;
  table[mx::DegreeAlter] = &TReader::OnDegree;
  table[mx::DegreeType] = &TReader::OnDegree;
  table[mx::Harmony] = &TReader::OnHarmony;
  table[mx::Frame] = &TReader::OnFrame;
  // The frame's strings, frets and first fret share one handler.
  table[mx::FrameStrings] = &TReader::OnFrameSize;
  table[mx::FrameFrets] = &TReader::OnFrameSize;
  table[mx::FirstFret] = &TReader::OnFrameSize;
  table[mx::FrameNote] = &TReader::OnFrameNote;
  table[mx::Barre] = &TReader::OnFrameBarre;
  table[mx::Root] = &TReader::OnRoot;
  table[mx::RootStep] = &TReader::OnRootStep;
  table[mx::RootAlter] = &TReader::OnRootAlter;
  table[mx::Kind] = &TReader::OnKind;
  table[mx::Bass] = &TReader::OnBass;
  table[mx::BassStep] = &TReader::OnBassStep;
  table[mx::BassAlter] = &TReader::OnBassAlter;
}

// The handlers of directions.
constexpr void TReader::DirectionHandlers(THandlerTable& table) {
  table[mx::Direction] = &TReader::OnDirection;
  table[mx::DirectionType] = &TReader::OnDirectionType;
  table[mx::Metronome] = &TReader::OnMetronome;
  table[mx::BeatUnit] = &TReader::OnBeatUnit;
  table[mx::BeatUnitDot] = &TReader::OnBeatUnitDot;
  table[mx::PerMinute] = &TReader::OnPerMinute;
  table[mx::Tempo] = &TReader::OnTempo;
  table[mx::OctaveShift] = &TReader::OnOctaveShift;
  table[mx::Bracket] = &TReader::OnBracket;
  table[mx::Offset] = &TReader::OnOffset;
  table[mx::Rehearsal] = &TReader::OnRehearsal;
  table[mx::Segno] = &TReader::OnJumpSign;
  table[mx::Coda] = &TReader::OnJumpSign;
  table[mx::Dynamics] = &TReader::OnDynamics;
  // Every lettered dynamic mark shares one handler; only other-dynamics has its own.
  table[mx::Fff] = &TReader::OnDynamicsLetters;
  table[mx::Ff] = &TReader::OnDynamicsLetters;
  table[mx::F] = &TReader::OnDynamicsLetters;
  table[mx::Fp] = &TReader::OnDynamicsLetters;
  table[mx::P] = &TReader::OnDynamicsLetters;
  table[mx::Pp] = &TReader::OnDynamicsLetters;
  table[mx::Ppp] = &TReader::OnDynamicsLetters;
  table[mx::Mp] = &TReader::OnDynamicsLetters;
  table[mx::Mf] = &TReader::OnDynamicsLetters;
  table[mx::Sf] = &TReader::OnDynamicsLetters;
  table[mx::Sfz] = &TReader::OnDynamicsLetters;
  table[mx::Fz] = &TReader::OnDynamicsLetters;
  table[mx::Sffz] = &TReader::OnDynamicsLetters;
  table[mx::Pppp] = &TReader::OnDynamicsLetters;
  table[mx::Ppppp] = &TReader::OnDynamicsLetters;
  table[mx::Pppppp] = &TReader::OnDynamicsLetters;
  table[mx::Ffff] = &TReader::OnDynamicsLetters;
  table[mx::Fffff] = &TReader::OnDynamicsLetters;
  table[mx::Ffffff] = &TReader::OnDynamicsLetters;
  table[mx::Sfp] = &TReader::OnDynamicsLetters;
  table[mx::Sfpp] = &TReader::OnDynamicsLetters;
  table[mx::Rf] = &TReader::OnDynamicsLetters;
  table[mx::Rfz] = &TReader::OnDynamicsLetters;
  table[mx::OtherDynamics] = &TReader::OnOtherDynamics;
  table[mx::Wedge] = &TReader::OnWedge;
  table[mx::Words] = &TReader::OnWords;
  table[mx::FontStyle] = &TReader::OnFontStyle;
  table[mx::FontWeight] = &TReader::OnFontWeight;
  table[mx::Pedal] = &TReader::OnPedal;
  table[mx::RelativeY] = &TReader::OnRelativeY;
  table[mx::RelativeX] = &TReader::OnRelativeX;
  table[mx::Sound] = &TReader::OnSound;
  table[mx::Directive] = &TReader::OnDirective;
}

// The handlers of barlines and breaks.
constexpr void TReader::BarlineHandlers(THandlerTable& table) {
  table[mx::Barline] = &TReader::OnBarline;
  table[mx::Location] = &TReader::OnLocation;
  table[mx::BarStyle] = &TReader::OnBarStyle;
  table[mx::Repeat] = &TReader::OnRepeat;
  table[mx::Ending] = &TReader::OnEnding;
  table[mx::Print] = &TReader::OnPrint;
  table[mx::NewSystem] = &TReader::OnNewSystem;
  table[mx::NewPage] = &TReader::OnNewPage;
  table[mx::SystemLayout] = &TReader::OnSystemLayout;
  table[mx::SystemDistance] = &TReader::OnSystemDistance;
  // The top system distance is read like the system distance.
  table[mx::TopSystemDistance] = &TReader::OnSystemDistance;
  table[mx::MeasureStyle] = &TReader::OnMeasureStyle;
  table[mx::MultipleRest] = &TReader::OnMultipleRest;
}

// One handler per element code, each pass giving those of its elements;
// the others are read by OnOther. Built while compiling: the reader takes
// a handler without a check of whether the table is made.
constexpr TReader::THandlerTable TReader::BuildHandlers() {
  // Every code starts at OnOther, and the passes then overwrite their own codes. A code set in two
  // passes would keep the later pass's handler.
  THandlerTable table{};
  table.fill(&TReader::OnOther);
  PartListHandlers(table);
  AttributeHandlers(table);
  NoteHandlers(table);
  NotationHandlers(table);
  HarmonyHandlers(table);
  DirectionHandlers(table);
  BarlineHandlers(table);
  return table;
}

const TReader::THandlerTable& TReader::Handlers() {
  // Being constexpr, the table is complete before any reader runs, so no lookup ever meets a
  // half-built table.
  static constexpr THandlerTable kTable = BuildHandlers();
  return kTable;
}

bool TReader::Handle(const TQSTag& tag, int parent) {
  // Codes of 0 or less, and codes of mx::Count or more, go to OnOther, so the index into the table
  // stays inside its bounds.
  const THandler handler = tag.Code > 0 && tag.Code < mx::Count ? Handlers()[static_cast<size_t>(tag.Code)] : &TReader::OnOther;
  // Calls the member handler on this reader and passes its result back to Run.
  return (this->*handler)(tag, parent);
}

namespace {


// Where interpretation begins: the score-partwise element.
size_t FindRoot(const TQSTagList& tags) {
  // Attribute tags are skipped, and the names of elements are compared without regard to case.
  for (size_t i = 0; i < tags.Tags.size(); ++i) {
    const TQSTag& t = tags.Tags[i];
    if (t.IsAttribute) continue;
    if (SameText(tags.Name(t), "score-partwise")) return i;
    // A timewise score is refused with its own message rather than with the one for a missing
    // score.
    if (SameText(tags.Name(t), "score-timewise"))
      throw EReadMessage<EMusicXmlError>(TReadMessage::XmlTimewise, {});
    // The search ends at the first top-level element that is neither kind of score, and the
    // document then counts as having none.
    if (t.Depth == 0) break;
  }
  throw EReadMessage<EMusicXmlError>(TReadMessage::XmlNoScore, {});
}

// The distance between staves the file lays its systems out with, in its
// tenths (0 where it gives none): the one its staff layouts give most
// often (counted to whole tenths, the first of them as written), those of
// the defaults and of the systems' prints alike, for a file whose first
// prints differ from its defaults mostly keeps to them.
double FileStaffDistance(const TQSTagList& tags) {
  // The code is looked up once, on the first call.
  constexpr std::string_view kName = "staff-distance";
  static const int kCode = ElementCode(kName);
  std::map<long, std::pair<int, double>> counts;  // times given, first as written
  double most = 0;
  int times = 0;
  for (const TQSTag& t : tags.Tags) {
    // The code first: most tags are told apart without their names.
    if (t.IsAttribute || t.Code != kCode || tags.Name(t) != kName) continue;
    double v = 0;
    // Forty staff spaces and more is no distance between staves.
    if (!TryStrToFloat(Trim(tags.Text(t)), v) || !std::isfinite(v) || v <= 0 || v >= 400) continue;
    // Values are counted by their whole number of tenths, and each count keeps the first value as
    // written. For example, 65.4, 80 and then 65.0 count 65 twice with 65.4 first and 80 once,
    // giving 65.4.
    auto& [n, first] = counts[std::lround(v)];
    if (n++ == 0) first = v;
    // The comparison is strict, so on a tie the value that first reached the count wins. For
    // example, 80 followed by 65.4 gives 80.
    if (n > times) {
      times = n;
      most = first;
    }
  }
  return most;
}

}  // namespace
}  // namespace mxml

// Reads a MusicXML document, packed as a zip archive or plain, into a new piece of the score. The
// score is held in an update from the start of the reading to its end, and the update is ended on
// failure too.
void ImportMusicXml(TQSScore& score, TStream& stream) {
  TQSTagList tags;
  if (BeginsAsZipArchive(stream)) {
    // A packed document is unpacked into memory, and its tags are read from there.
    TMemoryStream document(UnpackCompressedMusicXml(stream));
    tags = TokenizeMusicXml(document);
  } else {
    tags = TokenizeMusicXml(stream);
  }
  score.BeginUpdate();
  score.MarksClearOfTheMusic = true;
  try {
    TQSPiece* piece = score.NewPiece();
    // A new piece starts with a column holding a measure numbering mark, with a value of 1 and a
    // style of 1.
    auto* numbering = static_cast<TQSMark*>(CreateItemByKind(kind::MeasureNumbering, piece->AddColumn()));
    numbering->Fields.Value = 1;
    numbering->Fields.Style = 1;
    // The root is found after the piece is made, so a document without a partwise score throws
    // while inside the try block, and the update is still ended.
    const size_t root = mxml::FindRoot(tags);
    // The staves stand as far apart as the file sets them (ten tenths to a
    // staff space): the reader places the lower staves' marks by it, and
    // the layout adds the room the words need to it.
    if (const double distance = mxml::FileStaffDistance(tags); distance > 0)
      score.Page.Fields.Interval = score.Page.Tenths(TQSPage::dLineSpace).Value() * distance / 10;
    TQSSpacingTable& rows = piece->Spacing.RowOffsets;
    // A piece with no row offsets gets one at 0, so that the first row can be shifted down by 160.
    if (rows.empty()) rows.push_back(0);
    rows[0] = static_cast<int16_t>(rows[0] + 160);
    mxml::TImportData data;
    // A record for every note and rest: room for them at once rather than
    // a table grown and rehashed a dozen times.
    data.Items.reserve(static_cast<size_t>(std::count_if(
        tags.Tags.begin(), tags.Tags.end(), [](const TQSTag& t) { return t.Code == mx::Note && !t.IsAttribute; })));
    {
      // The reader is scoped so that it is destroyed before the tags it refers to are released
      // below.
      mxml::TReader reader(score, *piece, tags, data);
      // Interpretation starts at the tag after the score-partwise element.
      reader.Run(root + 1);
    }
    // Nothing read refers to the document or its tags: their memory, the
    // most the import holds, goes back before the piece is completed and
    // laid out (moved into a list that ends here, as an assignment would
    // keep the document's buffer).
    { const TQSTagList released = std::move(tags); }
    // Completes the piece from what the reader recorded in data, after the tags are gone.
    mxml::FinishImport(score, *piece, data);
  } catch (...) {
    // Ends the update before the exception is passed on, so that a failed import does not leave
    // the score in an update.
    score.EndUpdate();
    throw;
  }
  score.EndUpdate();
}

void InstallMusicXmlImporter() {
  // Registers the importer with the score class, which calls it with the score and the stream to
  // read.
  TQSScore::SetMusicXmlImporter([](TQSScore& score, TStream& stream) { ImportMusicXml(score, stream); });
}

}  // namespace qs
