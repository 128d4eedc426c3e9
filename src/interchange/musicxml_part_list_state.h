#pragma once
// The MusicXML reader's part list: the part groups, the names shown at the
// systems, the parts' MIDI channels and their percussion keys.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "interchange/importitems.h"
#include "layout/sounding.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs {
namespace mxml {

// A part group of the part list: the parts it joins and how.
struct TPartGroup {
  int First = 0, Last = -1;
  std::string Symbol;
  bool Barline = false;  // the barlines run through all its staves
};

struct TPartListState {
  // The parts whose MIDI channel the file gives.
  std::vector<TQSPart*> ChannelGiven;
  // Part groups: open ones by number, and those read.
  std::map<std::string, TPartGroup> OpenGroups;
  std::vector<TPartGroup> Groups;
  int GroupDepth = -1;
  std::string GroupType, GroupNumber, GroupSymbol, GroupBarline;
  // The names shown at the systems: the full name unless the file hides it,
  // and the abbreviation, per part.
  std::map<TQSPart*, std::pair<std::string, std::string>> Names;
  // The names the file hides (print-object "no"), of the part being read:
  // a display text does not bring them back.
  bool NameHidden = false, AbbreviationHidden = false;
  // Percussion: the MIDI key of each instrument of a part (its
  // midi-unpitched), and the instrument being read.
  std::map<std::pair<TQSPart*, std::string>, int> DrumKeys;
  std::string MidiInstrument;

  // The part-group element ends: a group opens at the next part or closes
  // at the last one read (partCount parts so far).
  void FinishGroup(int partCount) {
    GroupDepth = -1;
    if (SameText(GroupType, "start")) {
      TPartGroup g;
      g.First = partCount;
      g.Symbol = Trim(GroupSymbol);
      g.Barline = SameText(GroupBarline, "yes");
      OpenGroups[GroupNumber] = g;
    } else if (SameText(GroupType, "stop")) {
      auto it = OpenGroups.find(GroupNumber);
      if (it != OpenGroups.end()) {
        it->second.Last = partCount - 1;
        if (!GroupSymbol.empty()) it->second.Symbol = Trim(GroupSymbol);
        if (!GroupBarline.empty()) it->second.Barline = SameText(GroupBarline, "yes");
        Groups.push_back(it->second);
        OpenGroups.erase(it);
      }
    }
    GroupType.clear();
    GroupNumber = "1";
    GroupSymbol.clear();
    GroupBarline.clear();
  }

  // A part the file gives no MIDI channel takes the first one no other part
  // uses (never the drum channel), so that parts sound, and are written to
  // MIDI files, apart rather than merged on channel 1. When all are taken
  // it keeps channel 1.
  void GiveOwnChannels(TQSPiece& piece) const {
    std::array<bool, 16> used{};
    used[kDrumChannel] = true;
    for (const TQSPart* p : ChannelGiven) used[size_t(p->Channel())] = true;
    for (int i = 0; i < piece.PartCount(); ++i) {
      TQSPart* p = piece.GetPart(i);
      if (std::find(ChannelGiven.begin(), ChannelGiven.end(), p) != ChannelGiven.end()) continue;
      const auto free = std::find(used.begin(), used.end(), false);
      if (free == used.end()) return;
      *free = true;
      p->SetChannel(uint8_t(free - used.begin()));
    }
  }

  // A bracket, brace or line joins the staves of each group; each part
  // shows its name left of the first system and its abbreviation left of
  // the others.
  void MakeGroupsAndNames(TQSPiece& piece) const {
    for (const TPartGroup& g : Groups) {
      if (g.Last < g.First || g.First >= piece.PartCount()) continue;
      TQSPart* first = piece.GetPart(g.First);
      if (g.Barline) JoinBarlines(piece, g.First, std::min(g.Last, piece.PartCount() - 1));
      if (first->MeasureCount() == 0) continue;
      TQSMeasure* m = first->GetMeasure(0);
      const bool hasOwn = std::any_of(m->Items.begin(), m->Items.end(),
                                      [](const TQSItem* i) { return i->ItemType == kind::Accolade; });
      if (g.Last == g.First && hasOwn) continue;
      uint8_t style;
      if (SameText(g.Symbol, "bracket") || SameText(g.Symbol, "square")) style = TQSMark::kAccoladeBracket;
      else if (SameText(g.Symbol, "brace")) style = TQSMark::kAccoladeBrace;
      else if (SameText(g.Symbol, "line")) style = TQSMark::kAccoladeLine;
      else continue;
      auto* a = static_cast<TQSMark*>(CreateItemByKind(kind::Accolade, m));
      a->Fields.Kind = style;
      a->Fields.Value = static_cast<uint16_t>(std::min(g.Last, piece.PartCount() - 1) - g.First);
    }
    for (TQSPart* p : piece.PartList()) {
      if (p->MeasureCount() == 0) continue;
      const auto it = Names.find(p);
      if (it == Names.end()) continue;
      const auto& [full, shortName] = it->second;
      // The full name last: the writer takes the last name as the part's.
      if (!Trim(full).empty()) NewInstrumentName(*p->GetMeasure(0), Trim(full), false);
      if (!Trim(shortName).empty()) NewInstrumentName(*p->GetMeasure(0), Trim(shortName), true);
    }
  }

  // The staves of the parts first..last share the first one's barline
  // group: their barlines run through them all, across the gaps between
  // the parts. (A "Mensurstrich", barlines only between the staves, the
  // score cannot draw: those parts keep their own barlines.)
  static void JoinBarlines(TQSPiece& piece, int first, int last) {
    const TQSPart* opening = piece.GetPart(first);
    if (!opening || opening->StaffCount() == 0) return;
    const uint16_t group = opening->GetStaff(0)->Fields.Group;
    for (int p = first; p <= last; ++p)
      for (int s = 0; s < piece.GetPart(p)->StaffCount(); ++s) piece.GetPart(p)->GetStaff(s)->Fields.Group = group;
  }

  // A percussion note of a part sounds the key of its instrument (of the
  // part's one instrument when it names none): the score's drum map learns
  // where that key is written. False when the map keeps another head there.
  bool LearnDrumNote(TQSScore& score, TQSPart* part, const std::string& instrument, const TQSNote& n) const {
    auto it = DrumKeys.find({part, instrument});
    if (it == DrumKeys.end() && instrument.empty()) {
      int found = 0;
      for (auto k = DrumKeys.begin(); k != DrumKeys.end(); ++k)
        if (k->first.first == part && found++ == 0) it = k;
      if (found != 1) it = DrumKeys.end();
    }
    if (it == DrumKeys.end()) return true;
    const int style = n.Fields.HeadStyle;
    const uint8_t head = headstyle::IsDrum(style) ? static_cast<uint8_t>(style - headstyle::FirstDrum) : 255;
    return LearnDrumKey(score, it->second, n.Fields.Pitch, head);
  }
};

}  // namespace mxml
}  // namespace qs
