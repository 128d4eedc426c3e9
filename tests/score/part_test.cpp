/*
 * Checks how a part and its staves and voices are saved, loaded, copied, renumbered and laid out
 * through the score tree. Records must round-trip byte for byte, and damaged or out-of-range
 * records must load without reading past their own end. Setters must raise score events and layout
 * passes only when a value changes, and volume and pan must reach a playing view as controller
 * messages. Each test starts from the Score, Piece, Part, Staff and Measure that TTreeFixture
 * builds. TEventLog puts counting hooks on the score and removes them when it is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "score/calcrecords.h"
#include "tree_fixture.h"

using namespace qs;
using namespace qs::test;

namespace {

// Counts the score's events and layout requests.
struct TEventLog {
  // One counter per hook; Senders keeps the sender of every item event in the order they arrive.
  int Added = 0, Deleted = 0, ItemChanged = 0, Changed = 0, Layouts = 0;
  std::vector<TObject*> Senders;

  // The log must not outlive this score, whose hooks it replaces.
  TQSScore& Score;
  // Clearing the hooks keeps the score from calling lambdas that capture the `this` of a destroyed
  // log.
  ~TEventLog() {
    Score.OnAddItem = Score.OnDeleteItem = Score.OnItemChanged = Score.OnChanged = nullptr;
    Score.LayoutPass = nullptr;
  }
  explicit TEventLog(TQSScore& score) : Score(score) {
    score.OnAddItem = [this](TObject* s) { ++Added, Senders.push_back(s); };
    score.OnDeleteItem = [this](TObject* s) { ++Deleted, Senders.push_back(s); };
    score.OnItemChanged = [this](TObject* s) { ++ItemChanged, Senders.push_back(s); };
    score.OnChanged = [this](TObject* s) { ++Changed, Senders.push_back(s); };
    // Counts every pass, whatever page it starts from.
    score.LayoutPass = [this](TQSScore&, int) { ++Layouts; };
  }
  // Returned in the order {item changed, changed, layouts}, which the case tables compare against;
  // Added and Deleted are left out.
  std::vector<int> Counts() const { return {ItemChanged, Changed, Layouts}; }
};

class PartTest : public ::testing::Test, public TTreeFixture {
 protected:
  // Gives the reference record that the round-trip, copy and damage tests compare with.
  std::vector<uint8_t> PartBytes() {
    FillPart(Part);
    return Saved(*Part);
  }
};

}  // namespace

TEST_F(PartTest, RecordRoundTripOfAWholePart) {
  const std::vector<uint8_t> bytes = PartBytes();
  TQSPart* read = Piece->AddPart();
  TMemoryStream s(bytes);
  read->LoadFromStream(s);
  // Loading must consume exactly the record's bytes, no fewer and no more.
  EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()));
  // Re-saving what was read must give back the same bytes.
  EXPECT_EQ(Saved(*read), bytes);
  EXPECT_EQ(read->StaffCount(), 2);
  EXPECT_EQ(read->GetStaff(0)->VoiceCount(), 2);
  EXPECT_EQ(read->GetStaff(1)->GetVoice(0)->Number, 2);
  EXPECT_EQ(read->MeasureCount(), 3);
  EXPECT_EQ(read->GetStaff(1)->GetTuning(5), 40);
  EXPECT_EQ(read->TransportShift(), 10);
  // The short name is not part of the record.
  Part->ShortName = "Gtr.";
  EXPECT_EQ(Saved(*Part), bytes);
}

TEST_F(PartTest, CopyingAPartKeepsItsPageObjects) {
  const std::vector<uint8_t> bytes = PartBytes();
  TQSPart* copy = Piece->AddPart();
  // The Term made before Assign stays at index 0; once it is deleted the copy saves exactly as
  // Part does, so Assign added Part's contents beside it.
  CreateItemByKind(kind::Term, copy);
  copy->Assign(*Part);
  EXPECT_EQ(copy->ItemCount(), 2);
  delete copy->GetItem(0);
  EXPECT_EQ(Saved(*copy), bytes);
  // Assigning from a staff throws.
  EXPECT_THROW(copy->Assign(*Staff), Exception);
}

TEST_F(PartTest, DamagedPartRecordsReadWithoutHarm) {
  const std::vector<uint8_t> bytes = PartBytes();
  auto readBack = [&](const std::vector<uint8_t>& data) {
    TMemoryStream s(data);
    TQSPart* part = Piece->AddPart();
    try {
      part->LoadFromStream(s);
    } catch (const Exception&) {
      // A record whose length cannot be right is refused as a whole.
    }
    // However damaged the input, reading never moves past its end.
    EXPECT_LE(s.Position(), static_cast<int64_t>(data.size()));
    Saved(*part);  // what was read can be written
    // Each trial part is deleted, so the piece's count at the end shows the trials left no part
    // registered.
    delete part;
  };
  // Cuts the record at every length from 0 to one byte short of whole.
  for (size_t n = 0; n < bytes.size(); ++n) readBack(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
  // A fixed seed makes the damaged inputs the same on every run.
  std::mt19937 random(20261210);
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> damaged = bytes;
    const int flips = 1 + static_cast<int>(random() % 4);
    // XOR with 1 to 255 always changes the chosen byte.
    for (int f = 0; f < flips; ++f)
      damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    readBack(damaged);
  }
  EXPECT_EQ(Piece->PartCount(), 1);
}

TEST_F(PartTest, StaffRecordsFromFiles) {
  // So b[block + k] is byte k of the staff's field block.
  const size_t block = 4 + 2 + 2;  // length, section count, block size
  struct {
    const char* Name;
    std::function<void(std::vector<uint8_t>&)> Damage;
    // 1024 against 1025: the older version reads Stems as 1 although 0 was written.
    uint16_t FileVersion;
    int Scale, Stems, LineCount, Voices;
  } cases[] = {
      {"as written", [](std::vector<uint8_t>&) {}, 1025, 80, 0, 6, 1},
      {"scale 0 reads as 100", [&](std::vector<uint8_t>& b) { b[block + 6] = 0; }, 1025, 100, 0, 6, 1},
      {"old files have stems", [](std::vector<uint8_t>&) {}, 1024, 80, 1, 6, 1},
      {"30 lines read as 24", [&](std::vector<uint8_t>& b) { b[block + 1] = 30; }, 1025, 80, 0, 24, 1},
      {"10001 voices", [&](std::vector<uint8_t>& b) { b[block + 8] = 0x11, b[block + 9] = 0x27; }, 1025, 80, 0, 6, 0},
  };
  // Values unlike the defaults, so each case's effect can be seen.
  Staff->Fields.Scale = 80;
  Staff->Fields.Stems = 0;
  Staff->Fields.LineCount = 6;
  for (int i = 0; i < 6; ++i) Staff->Tuning[i] = static_cast<uint8_t>(40 + i);
  const std::vector<uint8_t> bytes = Saved(*Staff);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> damaged = bytes;
    c.Damage(damaged);
    // A sentinel byte; reading it back shows the reader stopped exactly at the record's end, even
    // when a field was refused.
    damaged.push_back(0xAB);  // what follows the record
    // The score's file version decides how the staff record is read.
    Score.FileVersion = c.FileVersion;
    TMemoryStream s(damaged);
    auto* staff = new TQSStaff(Part);
    staff->LoadFromStream(s);
    EXPECT_EQ(staff->Fields.Scale, c.Scale);
    EXPECT_EQ(staff->Fields.Stems, c.Stems);
    EXPECT_EQ(staff->Fields.LineCount, c.LineCount);
    EXPECT_EQ(staff->VoiceCount(), c.Voices);
    EXPECT_EQ(s.ReadU8(), 0xAB);
    delete staff;
  }
}

TEST_F(PartTest, TuningBytesFollowTheLineCount) {
  // The fixture staff has five lines.
  const size_t fiveLines = Saved(*Staff).size();
  Staff->Fields.LineCount = 6;
  // Each extra line adds one tuning byte.
  EXPECT_EQ(Saved(*Staff).size(), fiveLines + 1);
  // Indexes 24 and -1 are outside the lines, and reading index 24 gives 0.
  Staff->SetTuning(24, 99);
  Staff->SetTuning(-1, 99);
  EXPECT_EQ(Staff->GetTuning(24), 0);
  Staff->SetLineCount(40);
  // 40 is clamped to kMaxLines.
  EXPECT_EQ(Staff->Fields.LineCount, TQSStaff::kMaxLines);
}

TEST_F(PartTest, TooManyStavesEndThePartRecord) {
  FillPart(Part);
  std::vector<uint8_t> bytes = Saved(*Part);
  // Offset of the staff count: 4-byte length, section count, block size, the part's block, a
  // 2-byte name length and the name's bytes.
  const size_t staffCount = 4 + 2 + 2 + TQSPart::kBlockSize + 2 + Part->Name.size();
  // Little-endian 0x2711, that is 10001 staves; reading ends the part record with the name kept
  // and no staves or measures.
  bytes[staffCount] = 0x11, bytes[staffCount + 1] = 0x27;
  bytes.push_back(0xCD);
  TMemoryStream s(bytes);
  TQSPart* read = Piece->AddPart();
  read->LoadFromStream(s);
  EXPECT_EQ(read->Name, "Guitar");
  EXPECT_EQ(read->StaffCount(), 0);
  EXPECT_EQ(read->MeasureCount(), 0);
  EXPECT_EQ(s.ReadU8(), 0xCD);
}

TEST_F(PartTest, SettersNotifyOnlyOnChange) {
  TEventLog log(Score);
  TQSVoice* voice = Staff->GetVoice(0);
  // Counts: item changed, changed, layout passes. The piece's layout starts
  // at the first laid-out page of the piece.
  Score.LayoutPages.Need(0)->FirstPiece = 0;
  Score.LaidOutPages = 1;
  struct {
    const char* Name;
    std::function<void()> Set;
    std::vector<int> Counts;
  } cases[] = {
      {"voice instrument", [&] { voice->SetInstrument(3); }, {1, 1, 1}},
      {"voice channel", [&] { voice->SetChannel(4); }, {1, 1, 1}},
      {"voice mute", [&] { voice->SetMute(true); }, {1, 1, 0}},
      {"staff mute", [&] { Staff->SetMute(true); }, {1, 1, 0}},
      {"staff lines", [&] { Staff->SetLineCount(4); }, {0, 1, 1}},
      {"staff tablature", [&] { Staff->SetTablature(true); }, {0, 1, 1}},
      {"staff stems", [&] { Staff->SetStems(false); }, {0, 1, 1}},
      {"staff frets", [&] { Staff->SetFretCount(19); }, {0, 1, 1}},
      {"staff scale", [&] { Staff->SetScale(50); }, {0, 1, 1}},
      {"staff tuning", [&] { Staff->SetTuning(2, 55); }, {0, 1, 1}},
      {"part name", [&] { Part->SetName("Flute"); }, {1, 0, 0}},
      {"part short name", [&] { Part->SetShortName("Fl."); }, {1, 0, 0}},
      {"part instrument", [&] { Part->SetInstrument(73); }, {1, 1, 1}},
      {"part channel", [&] { Part->SetChannel(2); }, {1, 1, 1}},
      {"part volume", [&] { Part->SetVolume(90); }, {1, 1, 0}},
      {"part pan", [&] { Part->SetPan(10); }, {1, 1, 0}},
      {"part mute", [&] { Part->SetMute(true); }, {1, 1, 0}},
      {"part transport", [&] { const TQSTransportRecord t[] = {{0, 2}}; Part->SetTransport(1, t); }, {0, 1, 1}},
      {"piece name", [&] { Piece->SetName("Allegro"); }, {1, 1, 0}},
      {"piece tempo", [&] { Piece->SetTempo(96); }, {0, 1, 0}},
      {"piece upbeat", [&] { Piece->SetAuftakt(MakeMeter(1, 4)); }, {0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case is measured as the change from the counts before it.
    const std::vector<int> before = log.Counts();
    c.Set();
    std::vector<int> delta = log.Counts();
    for (size_t i = 0; i < delta.size(); ++i) delta[i] -= before[i];
    EXPECT_EQ(delta, c.Counts);
    // On the repeat only the item-changed and changed counts are compared.
    c.Set();  // the same value again: nothing
    EXPECT_EQ(log.Counts()[0] - before[0], c.Counts[0]);
    EXPECT_EQ(log.Counts()[1] - before[1], c.Counts[1]);
  }
  // The part's program and channel notify only when the host listens.
  Score.OnItemChanged = nullptr;
  // Without an OnItemChanged hook, SetInstrument raises no event and no layout pass, yet it still
  // stores the value.
  const std::vector<int> before = log.Counts();
  Part->SetInstrument(1);
  EXPECT_EQ(log.Counts(), before);
  EXPECT_EQ(Part->Fields.Instrument, 1);
}

TEST_F(PartTest, VolumeAndPanAreHeardWhilePlaying) {
  TFakeView view;
  // The part reaches the playing state and the short messages through the attached view.
  Score.AttachWindow(&view);
  std::vector<std::vector<int>> sent;
  view.OnPlayShort = [&](TObject* sender, int status, int data1, int data2) {
    EXPECT_EQ(sender, Part);
    sent.push_back({status, data1, data2});
  };
  // 0x25 & 0x0F = 5, so every status byte is 0xB5, a MIDI control change on channel 5; controller
  // 7 is volume and 10 is pan.
  Part->Fields.Channel = 0x25;  // only the low four bits count
  Part->SetVolume(100);
  // Nothing is sent while the view is not playing.
  EXPECT_TRUE(sent.empty());
  view.IsPlaying = true;
  Part->SetVolume(101);
  Part->SetVolume(255);
  Part->SetPan(255 - 1);
  Part->SetPan(255);
  // Volume 255 is sent as 127, pan 254 as 127, and pan 255 as 64.
  EXPECT_EQ(sent, (std::vector<std::vector<int>>{{0xB5, 7, 101}, {0xB5, 7, 127}, {0xB5, 10, 127}, {0xB5, 10, 64}}));
  // A new part starts with volume 255.
  EXPECT_EQ(TQSPart(Piece).Fields.Volume, 255);
}

TEST_F(PartTest, RegistrationAndRenumbering) {
  TEventLog log(Score);
  auto* second = new TQSStaff(Part);
  TQSVoice* lower = second->NewVoice();
  // Voice numbers run across all staves of the part: this lone voice of the second staff is 1,
  // after the first staff's voice 0.
  EXPECT_EQ(lower->Number, 1);
  TQSVoice* added = Staff->NewVoice();
  EXPECT_EQ(added->Index, 1);
  EXPECT_EQ(added->Number, 1);
  // A second voice added to the first staff takes number 1, which pushes this one to 2.
  EXPECT_EQ(lower->Number, 2);
  // Three add events: the second staff, its voice and the added voice.
  EXPECT_EQ(log.Added, 3);

  // With RenumberLock set, a new voice leaves the numbers of the voices after it unchanged.
  Part->RenumberLock = true;
  Staff->NewVoice();
  EXPECT_EQ(lower->Number, 2);
  Part->RenumberLock = false;

  // Removing a staff tells the host about its voices and itself, then
  // renumbers the staves after it.
  auto* third = new TQSStaff(Part);
  // Cleared so that the front entry is the first event of the deletion.
  log.Senders.clear();
  delete second;
  EXPECT_EQ(log.Senders.front(), lower);
  // The staff after the deleted one moves from index 2 to 1.
  EXPECT_EQ(third->Index, 1);
  EXPECT_EQ(Part->StaffCount(), 2);

  // A handler that fails does not leave a child half registered.
  Score.OnAddItem = [](TObject*) { throw Exception("host failed"); };
  TQSVoice* v = nullptr;
  // The handler's exception does not escape NewVoice, and the voice is found at its own index.
  EXPECT_NO_THROW(v = Staff->NewVoice());
  EXPECT_EQ(Staff->GetVoice(v->Index), v);
}

TEST_F(PartTest, OwnersAreRequired) {
  struct {
    const char* Message;
    std::function<void()> Make;
  } cases[] = {
      {"Is not owner of the Voice", [] { TQSVoice v(nullptr); }},
      {"Is not owner of the Line", [] { TQSStaff s(nullptr); }},
      {"Is not owner of the Piece", [] { TQSPart p(nullptr); }},
      {"Is not owner of the Piece", [] { TQSColumn c(nullptr); }},
      {"Is not owner of the Score", [] { TQSPiece p(nullptr); }},
  };
  // Every constructor given a null owner must throw with exactly this message; ADD_FAILURE reports
  // one that does not.
  for (const auto& c : cases) {
    try {
      c.Make();
      ADD_FAILURE() << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST_F(PartTest, LayoutLookups) {
  EXPECT_EQ(Part->GetMeasureRecord(5), &Slot);  // the last laid-out slot stands in
  // With no laid-out measure there is no record, and SnapLengthBack returns the length unchanged.
  Piece->LastLaidOutMeasure = -1;
  EXPECT_EQ(Part->GetMeasureRecord(0), nullptr);
  EXPECT_EQ(Part->SnapLengthBack(0, 0, 100), 100);
  Piece->LastLaidOutMeasure = 0;

  // Events: the first measure at 0 (128 long) and 256; the second measure at 0 (256 long) and 256.
  TQSMeasure* second = Part->NewMeasure();
  Note(0, 128);
  Note(256, 128);
  Note(0, 256, 0x50, 0, -1, second);
  Note(256, 128, 0x50, 0, -1, second);
  EXPECT_EQ(Part->PrevEventPosition(0, 256), 0);
  EXPECT_EQ(Part->NextEventPosition(0, 0), 256);
  EXPECT_EQ(Part->NextEventPosition(0, 256), 256);
  // With first argument 7, which matches no events here, the position comes back unchanged.
  EXPECT_EQ(Part->PrevEventPosition(7, 100), 100);
  struct {
    int Position, Length, Back, Forward;
  } cases[] = {
      {128, 512, 384, 640},  // ends at 128 of the second measure
      {0, 128, 0, 256},      // ends between events of the first
      {384, 256, 128, 384},  // ends at 128 of the second measure
      {0, 512, 256, 768},    // ends at the end of the first: back stays, forward moves on
  };
  // End = Position + Length. Example: 128 + 512 = 640 lies 128 into the second measure (which
  // starts at 512); back snaps to 512, giving 384; forward snaps to 768, giving 640.
  for (const auto& c : cases) {
    // Folds position and length into one trace number.
    SCOPED_TRACE(c.Position * 10000 + c.Length);
    EXPECT_EQ(Part->SnapLengthBack(0, c.Position, c.Length), c.Back);
    EXPECT_EQ(Part->SnapLengthForward(0, c.Position, c.Length), c.Forward);
  }
  // An end measure without events: back to its start, forward to its end.
  second->Clear();
  // 384 + 256 = 640 lies in the empty second measure: back goes to its start, 512 - 384 = 128, and
  // forward to its end, 1024 - 384 = 640.
  EXPECT_EQ(Part->SnapLengthBack(0, 384, 256), 128);
  EXPECT_EQ(Part->SnapLengthForward(0, 384, 256), 640);
}

// A name the layout centred beside the part's staves is centred again when
// a staff goes, by what the layout's live records say; once the records
// are freed the lookup finds none and the name stays; a part going whole
// places nothing again (its staves go as the part is taken down).
TEST_F(PartTest, NamesAreCentredAgainOnlyByLiveRecordsOfAPartThatStays) {
  (new TQSStaff(Part))->NewVoice();
  (new TQSStaff(Part))->NewVoice();
  // The part as a layout placed it in the first system: 800 units high.
  const auto layOut = [this] {
    // One page, one system and one measure slot, with Part placed in it.
    TQSCalcSystem* system = Score.LayoutPages.Need(0)->Systems.Need(0);
    TQSCalcMeasure* slot = system->Measures.Need(0);
    slot->System = system;
    TQSCalcSystemPart* placed = system->Parts.Need(0);
    *placed = {system, Part, 0, 0, 1000, 800, 0, 2};
    // Lets GetMeasureRecord(0) find this slot until the layout is cleared.
    Piece->Slots = {slot};
    Piece->LastLaidOutMeasure = 0;
  };
  auto* name = static_cast<TQSLyric*>(CreateItemByKind(kind::InstrumentName, Measure));
  // Puts Centre back to 0 with a fixed size and place, so a re-centring shows as Centre 1.
  const auto placeName = [name] {
    name->Centre = 0;
    name->Fields.OffsetY = 300;
    name->Fields.Width = 200;
    name->Fields.Height = 100;
  };
  layOut();
  placeName();
  // Index 2 is the last of the three staves.
  delete Part->GetStaff(2);
  EXPECT_EQ(name->Centre, 1) << "a staff going centres the name again";

  placeName();
  Score.ClearLayout();
  EXPECT_EQ(Part->GetMeasureRecord(0), nullptr) << "no record once the records are freed";
  delete Part->GetStaff(1);
  EXPECT_EQ(name->Centre, 0);

  layOut();
  placeName();
  std::vector<int> centreAsStavesGo;
  // Records the name's Centre as each staff is deleted while the whole part is deleted; two staves
  // remain at that point.
  Score.OnDeleteItem = [&](TObject* sender) {
    if (dynamic_cast<TQSStaff*>(sender)) centreAsStavesGo.push_back(name->Centre);
  };
  new TQSStaff(Part);
  placeName();
  delete Part;
  Score.OnDeleteItem = nullptr;
  EXPECT_EQ(centreAsStavesGo, (std::vector<int>{0, 0}));
}

TEST_F(PartTest, LeftOffsetOfTheCursorSystem) {
  // With no view attached, the table stays empty.
  Part->SetLeftOffset(3, true);  // no view: nothing
  EXPECT_TRUE(Part->Spacing.LeftOffsets.empty());
  TFakeView view;
  Score.AttachWindow(&view);
  view.SystemIndex = 2;
  Part->SetLeftOffset(3, true);
  Part->SetLeftOffset(-1, false);
  // The table grows to cover system index 2, with 0 before it, and the two calls leave 16 there.
  EXPECT_EQ(Part->Spacing.LeftOffsets, (TQSSpacingTable{0, 0, 16}));
}
