/*
 * Builds a new score from a wizard dialog and picks its instruments from a library dialog.
 * TFNewComposition keeps one TScoreSetup in Setup, and nearly every control handler ends in
 * ApplyControls. ApplyControls reads all controls back into Setup, rebuilds the Preview score
 * shown in QSWindow, and rebuilds the part tree; ShowSetup goes the other way and writes a setup
 * into the controls. The building_ flag is raised whenever code itself sets controls, so handlers
 * that check it ignore those changes. TFChooseInstruments owns copies of the chosen descriptions
 * in chosen_, and source_ and dest_ map tree nodes back to descriptions. RunNewCompositionWizard
 * shows the wizard modally and, on OK, copies the finished Preview into the caller's score.
 */
#include "dialogs/newcomposition.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/safefile.h"
#include "base/strings.h"
#include "chords/guitar.h"
#include "chords/guitarpalette.h"
#include "dialogs/libraries.h"
#include "dialogs/newscore.h"
#include "layout/sounding.h"
#include "palettes/glyphpainters.h"
#include "palettes/symbolpickers.h"
#include "platform/stdctrls.h"
#include "score/keysignature.h"
#include "score/score.h"
#include "score/page.h"
#include "uikit/formparts.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/messagebox.h"
#include "uikit/names.h"
#include "uikit/charbutton.h"
#include "uikit/pagecontrol.h"
#include "uikit/toolfaces.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/musicglyphs.h"
#include "view/window.h"

namespace qs {
namespace {

// One list item per string, in order; an empty vector gives an empty list.
TStringList ListOf(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& l : lines) list.Add(l);
  return list;
}
// Inner blank lines stay, but trailing lines that are empty or only whitespace are dropped; e.g.
// {"Title", "  ", ""} becomes {"Title"}, so a memo ending in blank lines stores the same as one
// without.
std::vector<std::string> LinesOf(const TMemo& memo) {
  std::vector<std::string> lines;
  const TStringList list = memo.Lines();
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  return lines;
}
// A box of note values ("2", "4", ...).
template <size_t N>
void FillUnits(TComboBox& box, const int (&units)[N]) {
  // A drop-down list admits only the listed values, and items keep the array's order, so an item
  // index is a position in units; ApplyControls stores that index as UnitIndex or PickupUnitIndex.
  box.SetStyle(csDropDownList);
  TStringList items;
  for (int u : units) items.Add(std::to_string(u));
  box.SetItems(items);
}

// The wizard's columns: left edge, column width, offset of the fields.
constexpr int kL = 8, kW = 328, kF = 120;

// The sizes between the default and the custom one, by their usual names.
const char* const kNamedPapers[] = {"Letter", "LetterSmall", "Tabloid", "Ledger", "Ligal", "Statement", "Executive",
                                    "A3", "A4", "A4Small", "A5", "B4", "B5", "Folio", "Quarto", "qr10X14",
                                    "qr11X17", "Note", "Env9", "Env10", "Env11", "Env12", "Env14", "CSheet",
                                    "DSheet", "ESheet"};
// With the default first and the custom size last, a PaperSizeNames index equals the paper size
// value, so CBPaperSize's item index is stored directly as Setup.Paper.
static_assert(std::size(kNamedPapers) + 2 == kPaperSizeCount && kCustomPaper == kPaperSizeCount - 1);
// The wizard's messages that name the default and the custom size (the
// properties dialog shows the same list).
constexpr int kPaperDefaultMessage = 31, kPaperCustomMessage = 32;

// The whole units an up-down shows of a length: its arrows add to them
// and keep the fraction.
int LengthSpinPosition(double tenths, int unit) {
  // The length is converted from tenths to the shown unit and floored, with a 1e-9 tolerance so a
  // converted 2.9999999 counts as 3. It is clamped to 0..10000, the range of the length up-downs,
  // and a non-finite value gives 0; e.g. 25.4 shown gives 25.
  const double v = SetupLengthIn(tenths, unit);
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::floor(v + 1e-9), 0.0, 10000.0));
}

// The setup's lengths in the order of the page's edit boxes.
double* LengthOf(TScoreSetup& s, int i) {
  // Index 0 is the width, 1 the height, and 2 to 5 the four margins; callers pass 0 to 5 and write
  // through the returned pointer into s.
  return i == 0 ? &s.Width : i == 1 ? &s.Height : &s.Margins[i - 2];
}

}  // namespace

// The default size's message, the named sizes, then the custom size's message; by the
// static_assert this is kPaperSizeCount entries.
TStringList PaperSizeNames() {
  TStringList names;
  names.Add(LanguageMessage("FNewComposition", kPaperDefaultMessage));
  for (const char* name : kNamedPapers) names.Add(name);
  names.Add(LanguageMessage("FNewComposition", kPaperCustomMessage));
  return names;
}

// ------------------------------------------------------------ TFChooseInstruments

TFChooseInstruments::TFChooseInstruments(TComponent* owner, TSettings* settings, const TQSInstruments* library)
    : TForm(owner), settings_(settings), library_(library) {
  SetName("FChooseInstruments");
  SetFormHelpTopic(Name(), "ChooseInstrument");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(560);
  SetClientHeight(400);
  ApplySkinTemplate(*this, skinkind::Normal);
  MakeControls(*this, {
      Row(TVSource, "TVSource", 8, 8, 220, 350),
      Row(TVDest, "TVDest", 332, 8, 220, 350),
      Row(CBAdd, "CBAdd", 234, 40, 92, 25),
      Row(CBRemove, "CBRemove", 234, 72, 92, 25),
      Row(CBRemoveAll, "CBRemoveAll", 234, 104, 92, 25),
      Row(CBGroup, "CBGroup", 234, 150, 92, 20),
      Row(CBSort, "CBSort", 234, 174, 92, 20),
  });
  // Several nodes can be selected so Add and Remove act on all of them at once.
  TVSource->SetMultiSelect(true);
  TVDest->SetMultiSelect(true);
  CBGroup->SetChecked(true);
  CBSort->SetChecked(true);
  BBOk = MakeOkButton(this, 396, 368);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 477, 368);
  language_ = MakeFormLanguage(this, "LChooseInstruments");
  // Every button and check box ends in Rebuild, which redraws the destination tree from chosen_.
  CBAdd->OnClick = [this](TObject*) { Add(); };
  CBRemove->OnClick = [this](TObject*) { Remove(); };
  CBRemoveAll->OnClick = [this](TObject*) { RemoveAll(); };
  CBGroup->OnClick = [this](TObject*) { Rebuild(); };
  CBSort->OnClick = [this](TObject*) { Rebuild(); };
  // Restored under the same key the destructor stores the bounds under.
  RestoreFormPlace(*this, settings_, "FChooseInstruments");
  // The library by its groups, in library order.
  std::map<std::string, TTreeView::TNode> groups;
  // The first instrument of a group creates that group's root node, and later ones go below it.
  // Only instrument nodes enter source_, pointing at the library's own descriptions, so Add skips
  // group nodes and the library must outlive the dialog.
  if (library_)
    for (const auto& d : library_->Items) {
      auto it = groups.find(d->Group);
      if (it == groups.end()) it = groups.emplace(d->Group, TVSource->AddChild(nullptr, d->Group)).first;
      source_[TVSource->AddChild(it->second, d->Name)] = d.get();
    }
}

TFChooseInstruments::~TFChooseInstruments() {
  StoreFormBounds(*this, settings_, "FChooseInstruments");
}

// Replaces chosen_ with new, owned descriptions built from the parts, so the chooser starts with
// the wizard's current parts.
void TFChooseInstruments::SetParts(const std::vector<TSetupPart>& parts) {
  chosen_.clear();
  for (const TSetupPart& p : parts) {
    auto d = std::make_unique<TQSInstrumentDescription>();
    // The name becomes the part's name printed in the score: in the
    // user's language, as the instrument library's names are.
    d->Name = p.Name.empty() ? InstrumentName(p.Program) : p.Name;
    d->ShortName = p.ShortName;
    d->Fields.Program = p.Program;
    // A description gets at least one staff, even for a part with no staves.
    d->SetStaffCount(static_cast<uint8_t>(std::max<size_t>(1, p.Staves.size())));
    for (size_t s = 0; s < p.Staves.size(); ++s) d->SetClef(static_cast<int>(s), p.Staves[s].Clef);
    if (!p.Staves.empty()) {
      // The line count and tablature flag come from the first staff only.
      d->Fields.LineCount = static_cast<uint8_t>(p.Staves[0].Lines);
      d->Fields.Tablature = p.Staves[0].Tablature ? 1 : 0;
    }
    // Only the part's last accolade gives the kind.
    if (!p.Accolades.empty()) d->Fields.AccoladeKind = p.Accolades.back().Kind;
    d->SetTransport(static_cast<int>(p.Transports.size()), p.Transports.empty() ? nullptr : p.Transports.data());
    // When the library has an equal instrument, its group, accolade scope and order are taken, so
    // sorting and grouping place the part as the library places that instrument; otherwise those
    // fields keep the new description's defaults.
    if (library_)
      if (const TQSInstrumentDescription* same = library_->FindEqual(*d)) {
        d->Group = same->Group;
        d->Fields.AccoladeScope = same->Fields.AccoladeScope;
        d->Fields.Order = same->Fields.Order;
      }
    chosen_.push_back(std::move(d));
  }
  Rebuild();
}

void TFChooseInstruments::Rebuild() {
  // Sorting keeps the score order of the library (a stable sort by the
  // order byte); grouping collects each group under one node placed by its
  // first instrument.
  if (CBSort->Checked())
    std::stable_sort(chosen_.begin(), chosen_.end(),
                     [](const auto& a, const auto& b) { return a->Fields.Order < b->Fields.Order; });
  // Each later entry of the same group is pulled up right after the group's first entry, and
  // entries with an empty group stay where they are alone; e.g. A(g1), B(), C(g1) becomes A, C, B.
  // The taken flags move each entry exactly once.
  if (CBGroup->Checked()) {
    std::vector<std::unique_ptr<TQSInstrumentDescription>> ordered;
    std::vector<bool> taken(chosen_.size(), false);
    for (size_t i = 0; i < chosen_.size(); ++i) {
      if (taken[i]) continue;
      const std::string group = chosen_[i]->Group;
      for (size_t j = i; j < chosen_.size(); ++j)
        if (!taken[j] && (j == i || (!group.empty() && chosen_[j]->Group == group))) {
          taken[j] = true;
          ordered.push_back(std::move(chosen_[j]));
        }
    }
    chosen_ = std::move(ordered);
  }
  // Clearing the tree invalidates its nodes, so dest_ is emptied with it.
  TVDest->Clear();
  dest_.clear();
  // A run of consecutive entries with one group shares one group node; an ungrouped entry, or any
  // entry when grouping is off, ends the run.
  TTreeView::TNode group = nullptr;
  std::string groupName;
  for (const auto& d : chosen_) {
    TTreeView::TNode parent = nullptr;
    if (CBGroup->Checked() && !d->Group.empty()) {
      if (!group || groupName != d->Group) {
        group = TVDest->AddChild(nullptr, d->Group);
        groupName = d->Group;
      }
      parent = group;
    } else {
      group = nullptr;
    }
    // Only instrument nodes are mapped, so Remove reaches a selected group node's instruments
    // through its children.
    dest_[TVDest->AddChild(parent, d->Name)] = d.get();
    if (parent) TVDest->SetExpanded(parent, true);
  }
}

// Each selected source node that is an instrument is copied with Assign into a new owned
// description and appended; group nodes are skipped, and adding an instrument already chosen
// appends another copy.
void TFChooseInstruments::Add() {
  // What the list shows stays: the parts taken over, the wizard's first one
  // (shown by its instrument's name) among them, are chosen as much as the
  // instruments added to them.
  for (TTreeView::TNode node : TVSource->Selection()) {
    auto it = source_.find(node);
    if (it == source_.end()) continue;
    auto copy = std::make_unique<TQSInstrumentDescription>();
    copy->Assign(*it->second);
    chosen_.push_back(std::move(copy));
  }
  Rebuild();
}

// The pointers come from dest_ and point into chosen_, so they stay valid until erase_if runs; a
// pointer collected twice only matches once.
void TFChooseInstruments::Remove() {
  std::vector<const TQSInstrumentDescription*> gone;
  for (TTreeView::TNode node : TVDest->Selection()) {
    if (auto it = dest_.find(node); it != dest_.end()) gone.push_back(it->second);
    // A group goes with its instruments.
    for (int i = 0; i < TVDest->ChildCount(node); ++i)
      if (auto it = dest_.find(TVDest->Child(node, i)); it != dest_.end()) gone.push_back(it->second);
  }
  std::erase_if(chosen_, [&gone](const auto& d) { return std::find(gone.begin(), gone.end(), d.get()) != gone.end(); });
  Rebuild();
}

void TFChooseInstruments::RemoveAll() {
  chosen_.clear();
  Rebuild();
}

// Non-owning pointers, valid while the dialog lives and chosen_ is unchanged.
std::vector<const TQSInstrumentDescription*> TFChooseInstruments::Chosen() const {
  std::vector<const TQSInstrumentDescription*> out;
  for (const auto& d : chosen_) out.push_back(d.get());
  return out;
}

bool TFChooseInstruments::Grouped() const { return CBGroup->Checked(); }

// ------------------------------------------------------------ TFNewComposition

TFNewComposition::TFNewComposition(TComponent* owner, TSettings* settings, const TQSInstruments* library,
                                   const TQSTransports* transports, const TGuitarList* guitars)
    : TForm(owner),
      Preview(std::make_unique<TQSScore>()),
      settings_(settings),
      library_(library),
      transports_(transports),
      guitars_(guitars) {
  // The order matters: the Make functions create the controls, FillLists needs language_ and
  // QSWindow, the handlers are bound, and only then does ShowSetup show the stored setup and build
  // the first preview.
  SetName("FNewComposition");
  SetFormHelpTopic(Name(), "NewInstrument");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(780);
  SetClientHeight(540);
  ApplySkinTemplate(*this, skinkind::Normal);
  MakeControls(*this, {Row<TLabel>("LTemplates", kL, 10, kF - 8, 16), Row(CBTemplates, "CBTemplates", kL + kF, 8, 344 - kF, 22)});
  CBTemplates->SetStyle(csDropDownList);
  // Three sheets: score data, layout, and page.
  PCProperties = MakeNotebook(this, this, "PCProperties", 0, 36, 352, 498, poBottom);
  TSData = AddSheet(this, PCProperties, "TSData");
  TSGeneral = AddSheet(this, PCProperties, "TSGeneral");
  TSPage = AddSheet(this, PCProperties, "TSPage");
  MakeScorePage();
  MakePartPanel();
  MakeLayoutPage();
  MakePaperPage();
  MakePreview();
  language_ = MakeFormLanguage(this, "FLNewComposition");
  FillLists();

  BindScorePage();
  BindPartPanel();
  BindPartPickers();
  BindLengths();
  BindButtons();
  FillTemplateList();
  ShowSetup(ReadSetupSettings(settings_));
}

void TFNewComposition::MakeScorePage() {
  TWinControl* d = TSData;
  MakeControls(*this, {
      Row<TLabel>("LTitle", kL, 6, kW, 16).In(TSData),
      Row(MTitle, "MTitle", kL, 22, kW, 40).In(TSData),
      Row<TLabel>("LAuthor", kL, 66, kW, 16).In(TSData),
      Row(MAuthor, "MAuthor", kL, 82, kW, 30).In(TSData),
      Row<TLabel>("LTempo", kL, 122, kF - 8, 16).In(TSData),
      Row(ETempo, "ETempo", kL + kF, 120, 50, 21).In(TSData),
      Row<TLabel>("LSize", kL, 150, kF - 8, 16).In(TSData),
      Row(ENotes, "ENotes", kL + kF, 148, 40, 21).In(TSData),
      Row(CBSize, "CBSize", kL + kF + 64, 148, 56, 22).In(TSData),
      Row(CBSymbol1, "CBSymbol1", kL + kF + 124, 144, 32, 28).In(TSData),
      Row(CBSymbol2, "CBSymbol2", kL + kF + 158, 144, 32, 28).In(TSData),
      Row<TLabel>("LTone", kL, 178, kF - 8, 16).In(TSData),
      Row(CBKey, "CBKey", kL + kF, 176, kW - kF, 22).In(TSData),
      Row<TLabel>("LMeasures", kL, 206, kF - 8, 16).In(TSData),
      Row(EMeasures, "EMeasures", kL + kF, 204, 50, 21).In(TSData),
      Row(CBAuftakt, "CBAuftakt", kL, 232, kF - 8, 20).In(TSData),
      Row(EAufTaktNotes, "EAufTaktNotes", kL + kF, 232, 40, 21).In(TSData),
      Row(CBAuftaktSize, "CBAuftaktSize", kL + kF + 64, 232, 56, 22).In(TSData),
      Row<TLabel>("LParts", kL, 260, kW, 16).In(TSData),
      Row(TVParts, "TVParts", kL, 276, kW, 64).In(TSData),
  });
  // Tempo 1 to 512, beats 1 to 128, measures 1 to kMaxNewMeasures, pickup notes 0 to 128; the last
  // argument is each one's starting position.
  UDTempo = MakeUpDown(d, d, "UDTempo", ETempo, 1, 512, 60);
  UDNotes = MakeUpDown(d, d, "UDNotes", ENotes, 1, 128, 4);
  UDMeasures = MakeUpDown(d, d, "UDMeasures", EMeasures, 1, kMaxNewMeasures, 8);
  UDAufTaktNotes = MakeUpDown(d, d, "UDAufTaktNotes", EAufTaktNotes, 0, 128, 1);
  FillUnits(*CBSize, kMeterUnits);
  FillUnits(*CBAuftaktSize, kPickupUnits);
  CBKey->SetStyle(csDropDownList);
  // The common-time and cut-time signs, drawn in the music font.
  TFont music;
  music.Name = MusicFontName;
  music.Height = -24;
  const uint8_t signs[2] = {glyphs::TimeSigCommon, glyphs::TimeSigCutCommon};
  TECCharButton* buttons[2] = {CBSymbol1, CBSymbol2};
  for (int i = 0; i < 2; ++i) {
    buttons[i]->SetFont(music);
    buttons[i]->SetByte(signs[i]);
    buttons[i]->SetPosX(8);
    buttons[i]->SetPosY(-17);
    // Both buttons share group 1 with all-up allowed, so at most one is down and both may be up,
    // which the click handler reads as MeterStyle 0.
    buttons[i]->SetGroupIndex(1);
    buttons[i]->SetAllowAllUp(true);
    buttons[i]->SetShowHint(true);
  }
}

// The node panel: the part's rows or the staff's row in one place, and the
// buttons below the tree.
void TFNewComposition::MakePartPanel() {
  // The part rows and the staff rows share the same place below the tree; UpdateNodeControls shows
  // only the set for the selected node.
  MakeControls(*this, {
      Row(LName, "LName", kL, 348, 56, 16).In(TSData),
      Row(EName, "EName", kL + 58, 346, 130, 21).In(TSData),
      Row(LBrief, "LBrief", kL + 194, 348, 58, 16).In(TSData),
      Row(EBrief, "EBrief", kL + 254, 346, 74, 21).In(TSData),
      Row(EInstrument, "EInstrument", kL, 372, 124, 21).In(TSData),
      Row(SBInstrument, "SBInstrument", kL + 126, 371, 26, 23).In(TSData),
      Row(CBTransport, "CBTransport", kL, 397, 152, 22).In(TSData),
      // The key and the accolade are drawn on their buttons; the arrow of
      // each opens its picker.
      Row(CBTone, "CBTone", kL + 158, 369, 74, 52).In(TSData),
      Row(LAccolade, "LAccolade", kL + 238, 374, 90, 16).In(TSData),
      Row(CBChooseAccolade, "CBChooseAccolade", kL + 238, 390, 34, 26).In(TSData),
      Row(CBAccolade, "CBAccolade", kL + 274, 390, 18, 26).In(TSData),
      Row(CBIncAccolade, "CBIncAccolade", kL + 294, 390, 17, 26).In(TSData),
      Row(CBDecAccolade, "CBDecAccolade", kL + 312, 390, 17, 26).In(TSData),
      Row(CBClef, "CBClef", kL, 344, 100, 25).In(TSData),
      Row(LLineCount, "LLineCount", kL + 108, 348, 60, 16).In(TSData),
      Row(CBLineCount, "CBLineCount", kL + 170, 346, 50, 22).In(TSData),
      Row(CBTab, "CBTab", kL + 228, 348, 100, 20).In(TSData),
      Row(BBGuitars, "BBGuitars", kL, 372, 100, 25).In(TSData),
      Row(SBInstrumentList, "SBInstrumentList", kL, 425, 128, 25).In(TSData),
      Row(SBAdd, "SBAdd", kL + 132, 425, 96, 25).In(TSData),
      Row(SBDelete, "SBDelete", kL + 232, 425, 96, 25).In(TSData),
      Row(CBPartNames, "CBPartNames", kL, 453, kW, 20).In(TSData),
  });
  // The instrument changes only through the SBInstrument chooser, which also sets the program.
  EInstrument->SetReadOnly(true);
  CBTransport->SetStyle(csDropDownList);
  CBTone->SetDropWidth(12);
  // These two buttons are painted by the OnDrawCharButton handlers in BindPartPickers.
  CBTone->SetCustomDraw(true);
  CBChooseAccolade->SetDropWidth(10);
  CBChooseAccolade->SetCustomDraw(true);
  for (TControl* c : std::initializer_list<TControl*>{CBTone, CBChooseAccolade, CBAccolade, CBIncAccolade,
                                                       CBDecAccolade, SBInstrument, EInstrument, CBTransport})
    c->SetShowHint(true);
  CBLineCount->SetStyle(csDropDownList);
  TStringList lineCounts;
  // The only line counts a staff can show; UpdateNodeControls finds the selected staff's count by
  // its text, and SetStaffGuitar uses a string count only if it is listed here, e.g. 12 strings
  // give 12 lines but 8 strings give 5.
  for (const char* n : {"0", "1", "2", "3", "4", "5", "6", "7", "12"}) lineCounts.Add(n);
  CBLineCount->SetItems(lineCounts);
}

void TFNewComposition::MakeLayoutPage() {
  TWinControl* g = TSGeneral;
  TPanel* joinBox = nullptr;
  MakeControls(*this, {
      Row<TLabel>("LInterval", kL, 8, kF + 40, 16).In(TSGeneral),
      Row(EInterval, "EInterval", kL + kF + 48, 6, 70, 21).In(TSGeneral),
      Row(LScale, "LScale", kL, 36, kW, 16).In(TSGeneral),
      Row(TBScale, "TBScale", kL, 54, kW, 28).In(TSGeneral),
      Row(RBEvenly, "RBEvenly", kL, 92, kF + 40, 20).In(TSGeneral),
      Row(ENoteInterval, "ENoteInterval", kL + kF + 48, 92, 50, 21).In(TSGeneral),
      Row(RBProportional, "RBProportional", kL, 118, kW, 20).In(TSGeneral),
      Row(RBPositional, "RBPositional", kL, 144, kF + 40, 20).In(TSGeneral),
      Row(EMeasureCount, "EMeasureCount", kL + kF + 48, 144, 50, 21).In(TSGeneral),
      Row<TLabel>("LAutoJoin", kL, 178, kW, 16).In(TSGeneral),
      Row(joinBox, "RGAutoJoin", kL, 194, kW, 104).In(TSGeneral),
      Row(RGAutoJoin[0], "RBJoinNone", 4, 2, kF + 40, 20).In(joinBox),
      Row(RGAutoJoin[1], "RBJoinMeasure", 4, 26, kF + 40, 20).In(joinBox),
      Row(RGAutoJoin[2], "RBJoinMeter", 4, 50, kF + 40, 20).In(joinBox),
      Row(RGAutoJoin[3], "RBJoinCustom", 4, 74, kF + 40, 20).In(joinBox),
      Row(EUnionCount, "EUnionCount", kF + 48, 74, 50, 21).In(joinBox),
      Row(CBHorzAlign, "CBHorzAlign", kL, 306, kW, 20).In(TSGeneral),
      Row(CBVertAlign, "CBVertAlign", kL, 330, kW, 20).In(TSGeneral),
  });
  // The interval is a length shown with its unit, so its up-down has no associate and BindLengths
  // writes the text itself.
  UDInterval = MakeUpDown(g, g, "UDInterval", EInterval, 0, 10000, 12);
  UDInterval->SetAssociate(nullptr);
  // Note interval 0 to 39 encodes as Placing 10 to 49, and measure count 1 to 155 as Placing 101
  // to 255, the ranges ShowSetup decodes.
  UDNoteInterval = MakeUpDown(g, g, "UDNoteInterval", ENoteInterval, 0, 39, 2);
  UDMeasureCount = MakeUpDown(g, g, "UDMeasureCount", EMeasureCount, 1, 155, 3);
  // A custom beam count of 2 to 64 is stored as Join 3 to 65.
  UDUnionCount = MakeUpDown(joinBox, joinBox, "UDUnionCount", EUnionCount, 2, 64, 2);
  // The scale is a percentage from 50 to 200, starting at 100.
  TBScale->SetMin(50);
  TBScale->SetMax(200);
  TBScale->SetPosition(100);
}

void TFNewComposition::MakePaperPage() {
  TWinControl* pg = TSPage;
  TPanel *metricBox = nullptr, *orientation = nullptr;
  MakeControls(*this, {
      Row<TLabel>("LMetric", kL, 8, kW, 16).In(TSPage),
      Row(metricBox, "RGMetric", kL, 24, kW, 28).In(TSPage),
      Row(RGMetric[0], "RBMillimetres", 4, 4, 104, 20).In(metricBox),
      Row(RGMetric[1], "RBInches", 112, 4, 104, 20).In(metricBox),
      Row(RGMetric[2], "RBPixels", 220, 4, 104, 20).In(metricBox),
      Row<TLabel>("LPaperSize", kL, 62, kF - 8, 16).In(TSPage),
      Row(CBPaperSize, "CBPaperSize", kL + kF, 60, kW - kF, 22).In(TSPage),
      Row(orientation, "POrientation", kL, 88, kW, 28).In(TSPage),
      Row(RBPortrait, "RBPortrait", 4, 4, 160, 20).In(orientation),
      Row(RBLandscape, "RBLandscape", 168, 4, 160, 20).In(orientation),
  });
  CBPaperSize->SetStyle(csDropDownList);
  CBPaperSize->SetItems(PaperSizeNames());
  // Width and height, then the margins a little apart.
  const auto& lengths = kPaperLengthNames;
  // Width and height rows are 28 apart from top 128, and the margins get 12 more; e.g. i = 2
  // starts at 196, not 184. Each kPaperLengthNames entry gives the label's, the edit's and the
  // up-down's names.
  for (int i = 0; i < 6; ++i) {
    const int top = 128 + 28 * i + (i >= 2 ? 12 : 0);
    MakeControls(*this, {Row<TLabel>(lengths[i][0], kL, top + 2, kF + 40, 16).In(TSPage),
                         Row(Lengths[i], lengths[i][1], kL + kF + 48, top, 80, 21).In(TSPage)});
    LengthSpins[i] = MakeUpDown(pg, pg, lengths[i][2], Lengths[i], 0, 10000, 10);
    // The edit shows a formatted length with its unit, so the up-down does not write its integer
    // position into it.
    LengthSpins[i]->SetAssociate(nullptr);
  }
}

void TFNewComposition::MakePreview() {
  QSWindow = new TQSWindow(this);
  // Only a picture of the score: no rulers, no page buttons and no entry
  // mode beside them.
  QSWindow->Style = wsView;
  QSWindow->Rule.Visible = false;
  QSWindow->SetDataStyle(dsAll);
  QSWindow->SetCursorColor(0x00FFFF);  // yellow
  QSWindow->SetName("QSWindow");
  QSWindow->SetParent(this);
  // The preview sits to the right of the notebook, which is 352 wide.
  QSWindow->SetBounds(360, 8, 412, 486);
  MakeControls(*this, {Row(BBDefault, "BBDefault", 360, 506, 90, 25), Row(BBSave, "BBSave", 456, 506, 120, 25)});
  BBOk = MakeOkButton(this, 616, 506);
  BBOk->ModalResult = mrOk;
  BBCancel = MakeCancelButton(this, 697, 506);
}

// The lists whose entries come from the language file and the libraries.
void TFNewComposition::FillLists() {
  // The keys: no accidentals, the sharp keys, the flat keys.
  TStringList keys;
  // The key box's items come from message 6, split at commas and trimmed; their index order is
  // what the CBKey handler and UpdateNodeControls map to and from key values.
  for (const std::string& name : SplitString(language_->GetMessage(6), ',')) keys.Add(Trim(name));
  CBKey->SetItems(keys);
  // Item 0 is the "none" entry from message 8 and item i is transport preset i - 1, the mapping
  // the CBTransport handler and UpdateNodeControls use.
  TStringList presets;
  presets.Add(language_->GetMessage(8));
  if (transports_)
    for (const auto& t : transports_->Items) presets.Add(t->Name);
  CBTransport->SetItems(presets);
  CBTransport->SetItemIndex(0);
  // The entry mode the view would show, in the interface language.
  Preview->SetInsertName(LanguageMessage("QSWindow", 1));
  Preview->SetOverwriteName(LanguageMessage("QSWindow", 2));
  // The preview score is drawn at 50% zoom; the destructor and RunNewCompositionWizard detach it
  // again.
  QSWindow->SetScore(Preview.get());
  QSWindow->SetZoom(50);
}

void TFNewComposition::BindScorePage() {
  // ApplyControls rereads every control, so one handler serves all fields that need no special
  // handling.
  auto changed = [this](TObject*) { ApplyControls(); };
  for (TEdit* e : {ETempo, ENotes, EMeasures, EAufTaktNotes}) e->OnChange = changed;
  MTitle->OnChange = changed;
  MAuthor->OnChange = changed;
  for (TComboBox* c : {CBSize, CBAuftaktSize}) c->OnChange = changed;
  CBKey->OnChange = [this](TObject*) {
    // The box is a shortcut: every part takes the key, in major, written
    // for its own transposition.
    if (building_ || CBKey->ItemIndex() < 0) return;
    const int k = CBKey->ItemIndex();
    for (TSetupPart& p : Setup.Parts) {
      // Index 0 to 7 is key 0 to 7 and index 8 to 14 is key 11 to 17; e.g. index 9 gives key 12.
      // The key is written from sounding (shift 0) for each part's transposition.
      p.Key = KeyWrittenFor(k <= 7 ? k : k + 3, 0, TransportShift(p.Transports));
      p.Minor = false;
    }
    ApplyControls();
  };
  CBAuftakt->OnClick = changed;
  for (TECCharButton* b : {CBSymbol1, CBSymbol2})
    b->OnClick = [this](TObject*) {
      if (building_) return;
      // 1 is the common-time sign, 2 the cut-time sign, 0 neither; ApplyControls then drops a sign
      // that does not fit the meter.
      Setup.MeterStyle = CBSymbol1->Down() ? 1 : CBSymbol2->Down() ? 2 : 0;
      ApplyControls();
    };
  for (TEdit* e : {ENoteInterval, EMeasureCount, EUnionCount}) e->OnChange = changed;
  for (TRadioButton* b : {RBEvenly, RBProportional, RBPositional, RBPortrait, RBLandscape}) b->OnClick = changed;
  for (TRadioButton* b : RGAutoJoin) b->OnClick = changed;
  for (TRadioButton* b : RGMetric) b->OnClick = changed;
  for (TCheckBox* b : {CBHorzAlign, CBVertAlign}) b->OnClick = changed;
  CBPaperSize->OnChange = changed;
  TBScale->OnChange = changed;
  CBPartNames->OnClick = changed;
  // Only a user's choice applies a template; FillTemplateList sets the items while building_ is
  // raised.
  CBTemplates->OnChange = [this](TObject*) {
    if (!building_) ApplyTemplate(CBTemplates->ItemIndex());
  };
}

// A length is taken from its box as typed, in the unit shown, and written
// back with its unit when the box is left; its arrows step by whole units
// and keep the fraction.
void TFNewComposition::BindLengths() {
  auto lengthControls = [this](TEdit* edit, TUpDown* spin, double* tenths) {
    edit->OnChange = [this, edit, spin, tenths](TObject*) {
      if (building_) return;
      *tenths = SetupLengthFrom(static_cast<double>(ParseSetupLength(edit->Text())), Setup.Unit);
      // Only the spin's position follows the typed value, with building_ raised so handlers that
      // check it ignore this change.
      building_ = true;
      spin->SetPosition(LengthSpinPosition(*tenths, Setup.Unit));
      building_ = false;
      ApplyControls();
    };
    edit->OnExit = [this](TObject*) { ShowLengths(); };
    edit->OnKeyPress = [this](TObject*, char16_t& key) {
      // Digits and one kind of decimal separator; pixels are whole.
      const bool separator = (key == u'.' || key == u',') && Setup.Unit != 2;
      // Control characters (below space), such as backspace, pass; any other key that is not a
      // digit or an allowed separator is dropped, and unit 2 (pixels) allows no separator.
      if (key >= u' ' && !(key >= u'0' && key <= u'9') && !separator) key = 0;
    };
    // The up-down has already stepped its position, and the old fraction is added back; e.g. 25.4
    // shown (position 25), arrow up to 26 gives 26.4. The max keeps a tiny negative fraction, left
    // when the floor tolerance rounded up, from being added.
    spin->OnClick = [this, spin, tenths](TObject*, TUDBtnType) {
      const double shown = SetupLengthIn(*tenths, Setup.Unit);
      const double fraction = shown - LengthSpinPosition(*tenths, Setup.Unit);
      *tenths = SetupLengthFrom(spin->Position() + std::max(0.0, fraction), Setup.Unit);
      ShowLengths();
      ApplyControls();
    };
  };
  // The interval and the six page lengths share this handling, each writing its own Setup field.
  lengthControls(EInterval, UDInterval, &Setup.Interval);
  for (int i = 0; i < 6; ++i) lengthControls(Lengths[i], LengthSpins[i], LengthOf(Setup, i));
}

// The part panel's fields and the tree.
void TFNewComposition::BindPartPanel() {
  SBInstrumentList->OnClick = [this](TObject*) { ChooseInstruments(); };
  SBAdd->OnClick = [this](TObject*) { AddNode(); };
  SBDelete->OnClick = [this](TObject*) { DeleteNode(); };
  // Selecting another node refills the panel; the tree's own rebuilds in ApplyControls are ignored
  // through building_.
  TVParts->OnChange = [this](TObject*) {
    if (!building_) UpdateNodeControls();
  };
  // One handler for the name and one for the short name; both act only when a part node, not a
  // staff or voice, is selected.
  auto partText = [this](bool brief) {
    return [this, brief](TObject*) {
      const TNodePath path = SelectedNode();
      if (building_ || path.Part < 0 || path.Staff >= 0) return;
      TSetupPart& part = Setup.Parts[size_t(path.Part)];
      (brief ? part.ShortName : part.Name) = (brief ? EBrief : EName)->Text();
      ApplyControls();
    };
  };
  EName->OnChange = partText(false);
  EBrief->OnChange = partText(true);
  CBLineCount->OnChange = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (building_ || path.Staff < 0) return;
    // The staff's line count is parsed from the chosen text, with 5 if the text is not a number;
    // Staff >= 0 holds for a staff and for its voice nodes.
    Setup.Parts[size_t(path.Part)].Staves[size_t(path.Staff)].Lines = StrToIntSafe(CBLineCount->Text(), 5);
    ApplyControls();
  };
  CBTab->OnClick = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (building_ || path.Staff < 0) return;
    TSetupStaff& staff = Setup.Parts[size_t(path.Part)].Staves[size_t(path.Staff)];
    // A tablature staff has six lines and the tablature clef.
    staff.Tablature = CBTab->Checked();
    staff.Lines = staff.Tablature ? 6 : 5;
    // The old string tuning is cleared, and SetStaffClef ends in ApplyControls.
    staff.Tuning.clear();
    SetStaffClef(path, staff.Tablature ? 13 : 1);
  };
  CBAccolade->OnClick = [this](TObject*) {
    const TNodePath path = SelectedNode();
    // The accolade buttons act only on a part node.
    if (path.Part >= 0 && path.Staff < 0) AddPartAccolade(path.Part);
  };
  CBIncAccolade->OnClick = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (path.Part >= 0 && path.Staff < 0) ChangeAccoladeSpan(path.Part, 1);
  };
  CBDecAccolade->OnClick = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (path.Part >= 0 && path.Staff < 0) ChangeAccoladeSpan(path.Part, -1);
  };
  CBTransport->OnChange = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (building_ || path.Part < 0 || path.Staff >= 0) return;
    TSetupPart& part = Setup.Parts[size_t(path.Part)];
    const int before = TransportShift(part.Transports);
    const int index = CBTransport->ItemIndex();
    // Item 0, a missing preset list or an index past it clears the transposition; otherwise item i
    // copies preset i - 1's values.
    if (index <= 0 || !transports_ || index > int(transports_->Items.size())) part.Transports.clear();
    else part.Transports = transports_->Items[size_t(index - 1)]->Values;
    // The part goes on sounding in its key and its strings as tuned,
    // written for the new transposition.
    part.Key = KeyWrittenFor(part.Key, before, TransportShift(part.Transports));
    for (TSetupStaff& staff : part.Staves)
      for (uint8_t& string : staff.Tuning)
        string = static_cast<uint8_t>(OpenStringWrittenKey(string + before, TransportShift(part.Transports)));
    ApplyControls();
  };
}

// The pickers and choosers the part panel opens: clef, key, accolade,
// instrument and guitar.
void TFNewComposition::BindPartPickers() {
  CBClef->OnClick = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (path.Staff < 0) return;
    // The path, not the node, is captured, because ApplyControls recreates every tree node; the
    // clef is applied only when it is positive.
    auto* picker = new TFChooseClef(this);
    picker->SetClef(Setup.Parts[size_t(path.Part)].Staves[size_t(path.Staff)].Clef);
    picker->OnChoose = [this, path](TObject*, int clef) {
      if (clef > 0) SetStaffClef(path, clef);
    };
    picker->DropDownBelow(*CBClef);
  };
  // The part's key: its picker with the mode, without the respelling of
  // notes (a new score has none).
  auto chooseKey = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (path.Part < 0 || path.Staff >= 0) return;
    const TSetupPart& part = Setup.Parts[size_t(path.Part)];
    auto* picker = new TFChooseTone(this);
    picker->CBModify->SetVisible(false);
    picker->SetMinor(part.Minor);
    picker->SetTone(part.Key);
    // The part index is captured and SetPartKey checks its range again, since the parts can change
    // before the picker chooses.
    const int index = path.Part;
    picker->OnChoose = [this, picker, index](TObject*) {
      SetPartKey(index, picker->GetTone(), picker->GetMinor());
    };
    picker->DropDownBelow(*CBTone);
  };
  CBTone->OnClick = chooseKey;
  CBTone->OnButtonClick = chooseKey;
  // The selected part's key signature, in its mode, is drawn on the raised button face.
  CBTone->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    const TNodePath path = SelectedNode();
    if (path.Part < 0 || path.Part >= int(Setup.Parts.size())) return;
    const TSetupPart& part = Setup.Parts[size_t(path.Part)];
    toolface::Raised(*CBTone, r, [&](const TRect& face, TColor ink) {
      DrawKeySignature(c, face, ink != clBlack, face.Top, part.Minor ? 1 : 0, part.Key);
    });
  };
  auto chooseAccolade = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (path.Part < 0 || path.Staff >= 0) return;
    auto* picker = new TFChooseAccolade(this);
    // The picker offers "none" too, which SetPartAccolade turns into removing the part's last
    // accolade.
    picker->ShowNoneButton();
    picker->SetAccolade(GetPartAccolade(path.Part));
    const int index = path.Part;
    picker->OnChoose = [this, picker, index](TObject*) {
      const int kind = picker->GetAccolade();
      SetPartAccolade(index, kind);
      if (!settings_) return;
      // The chosen kind is also stored as the settings' Accolade field.
      TNewCompositionSettings stored;
      stored.Accolade = kind;
      settings_->StoreField(stored, stored.Accolade);
    };
    picker->DropDownBelow(*CBChooseAccolade);
  };
  CBChooseAccolade->OnClick = chooseAccolade;
  CBChooseAccolade->OnButtonClick = chooseAccolade;
  CBChooseAccolade->OnDrawCharButton = [this](TObject*, TCanvas& c, TRect r) {
    const TNodePath path = SelectedNode();
    if (path.Part < 0) return;
    const int kind = GetPartAccolade(path.Part);
    toolface::Raised(*CBChooseAccolade, r,
                     [&](const TRect& face, TColor ink) { DrawAccolade(c, face, ink != clBlack, kind); });
  };
  SBInstrument->OnClick = [this](TObject*) {
    const TNodePath path = SelectedNode();
    if (path.Part < 0 || path.Staff >= 0) return;
    TFChooseTembr chooser(this, settings_);
    chooser.SetTembr(Setup.Parts[size_t(path.Part)].Program);
    if (chooser.ShowModal() != mrOk) return;
    const int program = chooser.GetTembr();
    // A negative program from the chooser is stored as 255, which the tree and EInstrument show as
    // no instrument name.
    SetPartProgram(path.Part, program < 0 ? 255 : program);
  };
  BBGuitars->OnClick = [this](TObject*) {
    const TNodePath path = SelectedNode();
    // Only for a staff, and only with a non-empty guitar list; the chooser opens without being
    // modal, and SetStaffGuitar checks the chosen index.
    if (path.Staff < 0 || !guitars_ || guitars_->empty()) return;
    auto* chooser = new TFGuitarName(this);
    chooser->HideDirections();
    chooser->SetNames(ShownGuitarNames(*guitars_));
    chooser->OnChosen = [this, path](TFGuitarName*, int index, int) { SetStaffGuitar(path, index); };
    PlaceBelowControl(*BBGuitars, *chooser);
    chooser->Show();
  };
}

// The template buttons, and the Helper beside the wizard.
void TFNewComposition::BindButtons() {
  // The built-in setup replaces everything shown, parts included.
  BBDefault->OnClick = [this](TObject*) { ShowSetup(BuiltInSetup()); };
  BBSave->OnClick = [this](TObject*) {
    TFGetName ask(this, settings_);
    // A selected template, not item 0, prefills its shown name.
    if (CBTemplates->ItemIndex() > 0) ask.EName->SetText(CBTemplates->Text());
    // The dialog's validation is the save's result; ask is captured by reference, which holds
    // because ShowModal returns before ask goes out of scope.
    ask.OnValidate = [this, &ask](TObject*) { return SaveTemplate(Trim(ask.EName->Text())); };
    ask.ShowModal();
  };
  // The Helper explains the page in front, beside the wizard; the main
  // window's topic comes back when the wizard closes.
  OnShow = [this](TObject*) {
    ShowHelperContext(HelperContext(), true, Left(), Top(), Width(), Height());
    if (CanFocus()) SetFocus();
  };
  PCProperties->OnPageChange = [this](TObject*) {
    if (Visible()) ShowHelperContext(HelperContext(), false);
  };
  OnClose = [](TObject*, TCloseAction&) { ReturnHelperContext(); };
}


// The data page's topic is the fallback for any page that is neither the layout nor the page
// sheet.
std::vector<std::string> TFNewComposition::HelperContext() const {
  const TECTabSheet* page = PCProperties->ActivePage();
  const char* topic = page == TSGeneral ? "NewFileGeneral" : page == TSPage ? "NewFilePage" : "NewFileData";
  return {"NewComposition", topic};
}

TFNewComposition::~TFNewComposition() {
  // Also after Cancel: the next wizard starts from this layout.
  if (settings_) WriteSetupSettings(*settings_, Setup);
  // Detached so the window keeps no pointer to Preview once the form and its score are destroyed.
  if (QSWindow) QSWindow->SetScore(nullptr);
}

void TFNewComposition::ChangeUnit(int unit) {
  // The lengths are kept apart from the unit they are shown in.
  Setup.Unit = std::clamp(unit, 0, 2);
  ShowLengths();
}

void TFNewComposition::ShowLengths() {
  // The caller's building_ is saved and restored, so ShowLengths works from ShowSetup, where it is
  // already raised, and from handlers, where it is not.
  const bool building = building_;
  building_ = true;
  const bool custom = Setup.Paper == kCustomPaper;
  // A named paper shows its own size; the custom size stays kept for when
  // "Custom" is chosen again.
  long double paperWidth = 0, paperHeight = 0;
  // PaperSizeMM's millimetres times 10 give tenths; e.g. a 210 × 297 mm paper shows 2100 and 2970,
  // swapped in landscape. When it reports no size, the stored width and height are shown.
  const bool named = PaperSizeMM(static_cast<TQSPaperSize>(std::clamp(Setup.Paper, 0, kCustomPaper)), paperWidth,
                                 paperHeight);
  if (!Setup.Portrait) std::swap(paperWidth, paperHeight);
  auto show = [this](TEdit* edit, TUpDown* spin, double tenths) {
    spin->SetPosition(LengthSpinPosition(tenths, Setup.Unit));
    edit->SetText(FormatSetupLength(SetupLengthIn(tenths, Setup.Unit), Setup.Unit));
  };
  show(EInterval, UDInterval, Setup.Interval);
  for (int i = 0; i < 6; ++i) {
    double tenths = *LengthOf(Setup, i);
    // Only the displayed values change; Setup.Width and Setup.Height keep the custom size.
    if (i < 2 && !custom && named) tenths = static_cast<double>((i == 0 ? paperWidth : paperHeight) * 10);
    show(Lengths[i], LengthSpins[i], tenths);
    if (i < 2) {
      // Width and height can be edited only for the custom size.
      Lengths[i]->SetEnabled(custom);
      LengthSpins[i]->SetEnabled(custom);
    }
  }
  building_ = building;
}

int TFNewComposition::Measures() const { return TypedNumber(*EMeasures, *UDMeasures); }

void TFNewComposition::ShowSetup(const TScoreSetup& setup) {
  // Every control is set with building_ raised, then ApplyControls reads them back once,
  // normalising Setup and building the preview.
  Setup = setup;
  building_ = true;
  MTitle->SetLines(ListOf(Setup.Title));
  MAuthor->SetLines(ListOf(Setup.Author));
  UDTempo->SetPosition(Setup.Tempo);
  ETempo->SetText(std::to_string(Setup.Tempo));
  UDNotes->SetPosition(Setup.Beats);
  ENotes->SetText(std::to_string(Setup.Beats));
  CBSize->SetItemIndex(std::clamp(Setup.UnitIndex, 0, 5));
  CBAuftakt->SetChecked(Setup.Pickup);
  UDAufTaktNotes->SetPosition(Setup.PickupCount);
  EAufTaktNotes->SetText(std::to_string(Setup.PickupCount));
  CBAuftaktSize->SetItemIndex(std::clamp(Setup.PickupUnitIndex, 0, 6));
  CBPartNames->SetChecked(Setup.PartNames);
  // The measure count is not part of the setup, so a template or default keeps the count already
  // typed.
  if (EMeasures->Text().empty()) EMeasures->SetText(std::to_string(UDMeasures->Position()));
  TBScale->SetPosition(Setup.Scale);
  // Placing below 50 is spaced evenly with note interval Placing - 10, 50 to 99 is proportional,
  // and 100 or more is positional with Placing - 100 measures; e.g. 13 gives evenly with 3, and
  // 103 positional with 3.
  RBEvenly->SetChecked(Setup.Placing < 50);
  RBProportional->SetChecked(Setup.Placing >= 50 && Setup.Placing < 100);
  RBPositional->SetChecked(Setup.Placing >= 100);
  UDNoteInterval->SetPosition(Setup.Placing < 50 ? Setup.Placing - 10 : 2);
  // At exactly 100 the positional button is checked but the count shows the default 3.
  UDMeasureCount->SetPosition(Setup.Placing > 100 ? Setup.Placing - 100 : 3);
  // Join 0 to 2 checks its own button, and anything above 2 checks the custom one with Join - 1
  // beams; e.g. Join 5 shows custom with 4.
  for (int i = 0; i < 4; ++i) RGAutoJoin[i]->SetChecked(std::min(Setup.Join, 3) == i);
  UDUnionCount->SetPosition(Setup.Join > 2 ? Setup.Join - 1 : 2);
  CBHorzAlign->SetChecked(Setup.HorzAlign);
  CBVertAlign->SetChecked(Setup.VertAlign);
  for (int i = 0; i < 3; ++i) RGMetric[i]->SetChecked(Setup.Unit == i);
  CBPaperSize->SetItemIndex(std::clamp(Setup.Paper, 0, kCustomPaper));
  RBPortrait->SetChecked(Setup.Portrait);
  RBLandscape->SetChecked(!Setup.Portrait);
  ShowLengths();
  building_ = false;
  ApplyControls();
}

void TFNewComposition::ApplyControls() {
  // Changes made by ShowSetup, ShowLengths or the tree rebuild come back here with building_
  // raised and are ignored.
  if (building_) return;
  Setup.Title = LinesOf(*MTitle);
  Setup.Author = LinesOf(*MAuthor);
  Setup.Tempo = TypedNumber(*ETempo, *UDTempo);
  Setup.Beats = TypedNumber(*ENotes, *UDNotes);
  Setup.UnitIndex = std::max(0, CBSize->ItemIndex());
  // The signs stand for 4/4 (common time) and 2/4 or 4/4 (cut time) only.
  const bool common = Setup.Beats == 4 && Setup.MeterUnit() == 4;
  const bool cut = (Setup.Beats == 2 || Setup.Beats == 4) && Setup.MeterUnit() == 4;
  if ((Setup.MeterStyle == 1 && !common) || (Setup.MeterStyle == 2 && !cut)) Setup.MeterStyle = 0;
  CBSymbol1->SetEnabled(common);
  CBSymbol2->SetEnabled(cut);
  CBSymbol1->SetDown(Setup.MeterStyle == 1);
  CBSymbol2->SetDown(Setup.MeterStyle == 2);
  Setup.Pickup = CBAuftakt->Checked();
  Setup.PickupCount = TypedNumber(*EAufTaktNotes, *UDAufTaktNotes);
  Setup.PickupUnitIndex = std::max(0, CBAuftaktSize->ItemIndex());
  EAufTaktNotes->SetEnabled(Setup.Pickup);
  CBAuftaktSize->SetEnabled(Setup.Pickup);
  Setup.PartNames = CBPartNames->Checked();
  Setup.Scale = TBScale->Position();
  LScale->SetCaption(language_->GetMessage(5) + " = " + std::to_string(Setup.Scale) + "%");
  // The reverse of ShowSetup's encoding; e.g. evenly with interval 3 gives 13, and positional with
  // 3 measures gives 103.
  Setup.Placing = RBEvenly->Checked()         ? 10 + TypedNumber(*ENoteInterval, *UDNoteInterval)
                  : RBProportional->Checked() ? 50
                                              : 100 + TypedNumber(*EMeasureCount, *UDMeasureCount);
  ENoteInterval->SetEnabled(RBEvenly->Checked());
  EMeasureCount->SetEnabled(RBPositional->Checked());
  // Join defaults to 2 when no button is checked; custom stores the count plus one, e.g. 4 gives
  // 5.
  Setup.Join = 2;
  for (int i = 0; i < 3; ++i)
    if (RGAutoJoin[i]->Checked()) Setup.Join = i;
  if (RGAutoJoin[3]->Checked()) Setup.Join = TypedNumber(*EUnionCount, *UDUnionCount) + 1;
  EUnionCount->SetEnabled(RGAutoJoin[3]->Checked());
  Setup.HorzAlign = CBHorzAlign->Checked();
  Setup.VertAlign = CBVertAlign->Checked();
  for (int i = 0; i < 3; ++i)
    if (RGMetric[i]->Checked() && Setup.Unit != i) ChangeUnit(i);
  const int paper = std::max(0, CBPaperSize->ItemIndex());
  const bool portrait = !RBLandscape->Checked();
  // A new paper or orientation reshows the lengths, so width and height show that paper's size and
  // are enabled only for the custom size.
  if (paper != Setup.Paper || portrait != Setup.Portrait) {
    Setup.Paper = paper;
    Setup.Portrait = portrait;
    ShowLengths();
  }
  BuildSetupScore(*Preview, Setup, Measures());
  // The tree: a node a part, its staves below it and their voices below
  // them; the selected node stays selected.
  const TNodePath selected = SelectedNode();
  building_ = true;
  TVParts->Clear();
  nodes_.clear();
  for (size_t p = 0; p < Setup.Parts.size(); ++p) {
    const TSetupPart& part = Setup.Parts[p];
    // Program 255 shows no instrument name, giving "Name ()".
    const std::string program = part.Program == 255 ? std::string() : InstrumentName(part.Program);
    TTreeView::TNode node = TVParts->AddChild(nullptr, part.Name + " (" + program + ")");
    nodes_[node] = {int(p), -1, -1};
    for (size_t s = 0; s < part.Staves.size(); ++s) {
      TTreeView::TNode staff = TVParts->AddChild(node, language_->GetMessage(4) + " " + std::to_string(s + 1));
      nodes_[staff] = {int(p), int(s), -1};
      // Voice nodes hang below their staff, each mapped to its part, staff and voice index.
      for (int v = 0; v < part.Staves[s].Voices; ++v)
        nodes_[TVParts->AddChild(staff, language_->GetMessage(7) + " " + std::to_string(v + 1))] = {
            int(p), int(s), v};
      TVParts->SetExpanded(staff, true);
    }
    TVParts->SetExpanded(node, true);
  }
  SelectNode(selected);
  building_ = false;
  UpdateNodeControls();
}

// TNodePath{} is returned when the selected node is not in nodes_.
TFNewComposition::TNodePath TFNewComposition::SelectedNode() const {
  auto it = nodes_.find(TVParts->Selected());
  return it == nodes_.end() ? TNodePath{} : it->second;
}

// The part index is clamped into range, so after the last part is deleted the new last part is
// found; staff and voice must match exactly. Otherwise the first part's node is selected; e.g. {3,
// -1, -1} with three parts selects part 2.
void TFNewComposition::SelectNode(const TNodePath& path) {
  TTreeView::TNode best = nullptr;
  for (const auto& [node, p] : nodes_) {
    if (p.Part == std::min(std::max(path.Part, 0), int(Setup.Parts.size()) - 1) && p.Staff == path.Staff &&
        p.Voice == path.Voice)
      best = node;
  }
  if (!best)
    for (const auto& [node, p] : nodes_)
      if (p.Part == 0 && p.Staff < 0) best = node;
  TVParts->SetSelected(best);
}

void TFNewComposition::UpdateNodeControls() {
  const TNodePath path = SelectedNode();
  // A part node shows the part rows, a staff node the staff rows, and a voice node neither.
  const bool part = path.Part >= 0 && path.Staff < 0, staff = path.Staff >= 0 && path.Voice < 0;
  const bool building = building_;
  building_ = true;
  for (TControl* c : std::initializer_list<TControl*>{LName, EName, LBrief, EBrief, CBTransport, EInstrument,
                                                       SBInstrument, CBTone, LAccolade, CBChooseAccolade, CBAccolade,
                                                       CBIncAccolade, CBDecAccolade})
    c->SetVisible(part);
  for (TControl* c : std::initializer_list<TControl*>{CBClef, LLineCount, CBLineCount, CBTab, BBGuitars})
    c->SetVisible(staff);
  if (part) {
    EName->SetText(Setup.Parts[size_t(path.Part)].Name);
    EBrief->SetText(Setup.Parts[size_t(path.Part)].ShortName);
    const uint8_t program = Setup.Parts[size_t(path.Part)].Program;
    EInstrument->SetText(program == 255 ? std::string() : InstrumentName(program));
    CBTone->Invalidate();
    CBChooseAccolade->Invalidate();
    // The preset of the part's transposition, "none" when no preset has it.
    const std::vector<TQSTransportRecord>& values = Setup.Parts[size_t(path.Part)].Transports;
    const int preset = transports_ && !values.empty() ? transports_->IndexOfValues(int(values.size()), values.data()) : -1;
    // No matching preset gives -1, so item 0, "none", is shown.
    CBTransport->SetItemIndex(preset + 1);
  }
  // The score's key box shows the key all parts sound in major, else none.
  auto sounding = [](const TSetupPart& p) { return int(KeyWrittenFor(p.Key, TransportShift(p.Transports), 0)); };
  int shared = Setup.Parts.empty() ? -1 : sounding(Setup.Parts[0]);
  for (const TSetupPart& p : Setup.Parts)
    if (sounding(p) != shared || p.Minor) shared = -1;
  // The inverse of the key box's mapping: 0 to 7 stay, 11 to 17 become 8 to 14; a minor part,
  // parts sounding in different keys, or any other key leaves the box blank. E.g. all parts
  // sounding key 12 give index 9.
  CBKey->SetItemIndex(shared < 0 ? -1 : shared <= 7 ? shared : shared >= 11 && shared <= 17 ? shared - 3 : -1);
  if (staff) {
    const TSetupStaff& s = Setup.Parts[size_t(path.Part)].Staves[size_t(path.Staff)];
    const TStringList items = CBLineCount->Items();
    // A line count not in the list, e.g. 8, selects no item.
    CBLineCount->SetItemIndex(items.IndexOf(std::to_string(s.Lines)));
    CBTab->SetChecked(s.Tablature);
    BBGuitars->SetEnabled(s.Tablature && guitars_ && !guitars_->empty());
  }
  building_ = building;
}

// On a part node a new part is inserted after it, on a staff node a staff is appended to that
// part, and on a voice node that staff gets one more voice; each stops at its limit. ApplyControls
// rebuilds the tree and SelectNode then selects the new node.
void TFNewComposition::AddNode() {
  TNodePath path = SelectedNode();
  if (path.Part < 0) return;
  TSetupPart& part = Setup.Parts[size_t(path.Part)];
  if (path.Staff < 0) {
    if (Setup.Parts.size() >= size_t(kMaxTemplateParts)) return;
    TSetupPart added;
    // The new part is written to sound in the selected part's key, given its own transposition.
    added.Key = KeyWrittenFor(part.Key, TransportShift(part.Transports), TransportShift(added.Transports));
    Setup.Parts.insert(Setup.Parts.begin() + path.Part + 1, added);
    ++path.Part;
  } else if (path.Voice < 0) {
    if (part.Staves.size() >= size_t(kMaxSetupStaves)) return;
    part.Staves.push_back(TSetupStaff{});
    // Staves of one part are braced together.
    if (part.Accolades.empty()) part.Accolades.push_back({0, 0});
    path.Staff = int(part.Staves.size()) - 1;
  } else {
    TSetupStaff& staff = part.Staves[size_t(path.Staff)];
    if (staff.Voices >= kMaxSetupVoices) return;
    path.Voice = staff.Voices++;
  }
  ApplyControls();
  SelectNode(path);
  UpdateNodeControls();
}

// The only part, the only staff of a part and the only voice of a staff stay. The selection moves
// to the previous part or staff, or to the first one.
void TFNewComposition::DeleteNode() {
  TNodePath path = SelectedNode();
  if (path.Part < 0) return;
  TSetupPart& part = Setup.Parts[size_t(path.Part)];
  if (path.Staff < 0) {
    if (Setup.Parts.size() < 2) return;  // the only part stays
    Setup.Parts.erase(Setup.Parts.begin() + path.Part);
    path.Part = std::max(0, path.Part - 1);
  } else if (path.Voice < 0) {
    if (part.Staves.size() < 2) return;
    part.Staves.erase(part.Staves.begin() + path.Staff);
    // A part left with one staff loses its first accolade.
    if (part.Staves.size() == 1 && !part.Accolades.empty()) part.Accolades.erase(part.Accolades.begin());
    path.Staff = std::max(0, path.Staff - 1);
  } else {
    TSetupStaff& staff = part.Staves[size_t(path.Staff)];
    if (staff.Voices < 2) return;
    --staff.Voices;
    // The staff's last voice is removed whichever voice is selected, and the selection moves to at
    // most the new last; e.g. 3 voices with voice 2 selected leave 2 voices with voice 1 selected.
    path.Voice = std::min(path.Voice, staff.Voices - 1);
  }
  ApplyControls();
  SelectNode(path);
  UpdateNodeControls();
}

// The path is checked against the current parts and staves, since pickers call this after the
// selection was captured.
void TFNewComposition::SetStaffClef(const TNodePath& path, int clef) {
  if (path.Part < 0 || path.Part >= int(Setup.Parts.size())) return;
  TSetupPart& part = Setup.Parts[size_t(path.Part)];
  if (path.Staff < 0 || path.Staff >= int(part.Staves.size())) return;
  // The channel and percussion rules follow from the clef when the score
  // is built.
  part.Staves[size_t(path.Staff)].Clef = static_cast<uint8_t>(clef);
  ApplyControls();
}

void TFNewComposition::SetStaffGuitar(const TNodePath& path, int guitar) {
  if (!guitars_ || guitar < 0 || guitar >= int(guitars_->size())) return;
  if (path.Part < 0 || path.Part >= int(Setup.Parts.size())) return;
  TSetupPart& part = Setup.Parts[size_t(path.Part)];
  if (path.Staff < 0 || path.Staff >= int(part.Staves.size())) return;
  const TQSGuitarDescription& g = *(*guitars_)[size_t(guitar)];
  TSetupStaff& staff = part.Staves[size_t(path.Staff)];
  // A line a string, where the line-count box has that many.
  const int strings = std::min<int>(g.StringCount, TQSGuitarDescription::kMaxStrings);
  // The staff gets one line per string if the line-count box lists that count, else 5, and one
  // written pitch per string for the part's transposition, up to kMaxStrings strings.
  staff.Lines = CBLineCount->Items().IndexOf(std::to_string(strings)) >= 0 ? strings : 5;
  staff.Tuning.clear();
  for (int i = 0; i < strings; ++i) staff.Tuning.push_back(g.WrittenTuning(i, TransportShift(part.Transports)));
  ApplyControls();
}

void TFNewComposition::SetPartKey(int part, int key, bool minor) {
  if (part < 0 || part >= int(Setup.Parts.size())) return;
  // Only keys 0 to 7 and 11 to 17 are accepted, the values the key box maps to.
  if (!((key >= 0 && key <= 7) || (key >= 11 && key <= 17))) return;
  Setup.Parts[size_t(part)].Key = static_cast<uint8_t>(key);
  Setup.Parts[size_t(part)].Minor = minor;
  ApplyControls();
}

void TFNewComposition::SetPartProgram(int part, int program) {
  // Any program from 0 to 255 is stored; 255 is shown as no instrument.
  if (part < 0 || part >= int(Setup.Parts.size()) || program < 0 || program > 255) return;
  Setup.Parts[size_t(part)].Program = static_cast<uint8_t>(program);
  ApplyControls();
}

// The kind of the part's last accolade, or kNoAccolade for a bad index or a part without
// accolades.
int TFNewComposition::GetPartAccolade(int part) const {
  if (part < 0 || part >= int(Setup.Parts.size()) || Setup.Parts[size_t(part)].Accolades.empty()) return kNoAccolade;
  return Setup.Parts[size_t(part)].Accolades.back().Kind;
}

// kNoAccolade removes the last accolade, a kind from 0 to 2 sets the last one's kind, adding one
// if the part has none, and any other kind changes nothing and rebuilds nothing.
void TFNewComposition::SetPartAccolade(int part, int kind) {
  if (part < 0 || part >= int(Setup.Parts.size())) return;
  std::vector<TSetupAccolade>& accolades = Setup.Parts[size_t(part)].Accolades;
  if (kind == kNoAccolade) {
    if (accolades.empty()) return;
    accolades.pop_back();
  } else if (kind >= 0 && kind <= 2) {
    if (accolades.empty()) accolades.push_back({});
    accolades.back().Kind = static_cast<uint8_t>(kind);
  } else {
    return;
  }
  ApplyControls();
}

// The new accolade takes the last one's kind (0 if there is none) and span 0, up to
// kMaxTemplateAccolades.
void TFNewComposition::AddPartAccolade(int part) {
  if (part < 0 || part >= int(Setup.Parts.size())) return;
  std::vector<TSetupAccolade>& accolades = Setup.Parts[size_t(part)].Accolades;
  if (accolades.size() >= size_t(kMaxTemplateAccolades)) return;
  const int kind = GetPartAccolade(part);
  accolades.push_back({static_cast<uint8_t>(kind == kNoAccolade ? 0 : kind), 0});
  ApplyControls();
}

void TFNewComposition::ChangeAccoladeSpan(int part, int step) {
  if (part < 0 || part >= int(Setup.Parts.size())) return;
  std::vector<TSetupAccolade>& accolades = Setup.Parts[size_t(part)].Accolades;
  if (accolades.empty()) return;
  const int span = accolades.back().Span + step;
  // The span counts the parts after this one that the accolade also covers, so it runs from 0 to
  // the number of later parts; e.g. part 1 of 4 allows 0 to 2.
  if (span < 0 || span > int(Setup.Parts.size()) - part - 1) return;
  accolades.back().Span = static_cast<uint16_t>(span);
  ApplyControls();
}

// Item 0 is message 0 and item i is templateNames_[i - 1], with templates sorted by shown name
// through CompareText. The template named select is chosen, else item 0, and building_ keeps the
// change from applying a template.
void TFNewComposition::FillTemplateList(const std::string& select) {
  building_ = true;
  std::vector<std::pair<std::string, std::string>> entries;  // shown, name
  for (const std::string& name : TemplateNames()) entries.emplace_back(ShownTemplateName(name), name);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  TStringList items;
  items.Add(language_->GetMessage(0));
  templateNames_.clear();
  int index = 0;
  for (const auto& [shown, name] : entries) {
    if (name == select) index = items.Count();
    items.Add(shown);
    templateNames_.push_back(name);
  }
  CBTemplates->SetItems(items);
  CBTemplates->SetItemIndex(index);
  building_ = false;
}

bool TFNewComposition::ApplyTemplate(int index) {
  // Item 0 or an index out of range applies nothing and counts as success; a template without a
  // file fails.
  if (index <= 0 || index > int(templateNames_.size())) return true;
  const std::string& name = templateNames_[size_t(index - 1)];
  const std::string file = FindTemplateFile(name);
  if (file.empty()) return false;
  // The template is loaded into a copy of the current setup, so Setup is untouched until
  // ShowSetup.
  TScoreSetup setup = Setup;
  try {
    LoadScoreTemplate(file, setup);
    ShowShippedTemplate(name, setup);
  } catch (const Exception&) {
    // A template that cannot be read gives the saved defaults.
    ShowSetup(ReadSetupSettings(settings_));
    return false;
  }
  ShowSetup(setup);
  return true;
}

// The result feeds TFGetName's validation: false for a name without a file (with a warning), a
// declined overwrite or a failed save; after a save the list is refilled with the new template
// selected.
bool TFNewComposition::SaveTemplate(const std::string& name) {
  const std::string file = UserTemplateFile(name);
  if (file.empty()) {
    ShowMessageBlock(Caption(), language_->GetMessage(3), kMessageWarning, kMessageOk);
    return false;
  }
  if (FileExists(file) &&
      ShowMessageBlock(language_->GetMessage(1),
                       Format(language_->GetMessage(2).c_str(), file.c_str()),
                       kMessageQuestion, kMessageYes | kMessageNo) != mrYes)
    return false;
  try {
    SaveScoreTemplate(file, Setup);
  } catch (const Exception& e) {
    ShowMessageBlock(Caption(), e.Message(), kMessageWarning, kMessageOk);
    return false;
  }
  FillTemplateList(name);
  return true;
}

void TFNewComposition::ChooseInstruments() {
  // The chooser starts from the current parts; nothing changes unless it closes with OK.
  TFChooseInstruments chooser(this, settings_, library_);
  chooser.SetParts(Setup.Parts);
  if (chooser.ShowModal() != mrOk) return;
  // The new parts take the key of the first one, written for their own
  // transposition.
  const uint8_t key = Setup.Parts.empty() ? 0 : Setup.Parts[0].Key;
  const int shift = Setup.Parts.empty() ? 0 : TransportShift(Setup.Parts[0].Transports);
  const bool minor = !Setup.Parts.empty() && Setup.Parts[0].Minor;
  SetInstrumentParts(Setup, chooser.Chosen(), chooser.Grouped());
  for (TSetupPart& p : Setup.Parts) {
    p.Key = KeyWrittenFor(key, shift, TransportShift(p.Transports));
    p.Minor = minor;
    // Tablature is tuned like the library's first guitar.
    if (guitars_ && !guitars_->empty())
      for (TSetupStaff& staff : p.Staves)
        if (staff.Tablature) {
          const TQSGuitarDescription& g = *guitars_->front();
          staff.Tuning.clear();
          for (int i = 0; i < std::min<int>(g.StringCount, TQSGuitarDescription::kMaxStrings); ++i)
            staff.Tuning.push_back(g.WrittenTuning(i, TransportShift(p.Transports)));
        }
  }
  // ShowSetup writes the new parts into the controls and rebuilds the preview and tree.
  ShowSetup(Setup);
}

void TFNewComposition::Finish() {
  // The controls are read once more before FinishScore completes the preview score.
  ApplyControls();
  FinishScore(*Preview);
}

// Returns false for anything but OK and leaves score unchanged; the wizard's destructor writes the
// setup to the settings in both cases.
bool RunNewCompositionWizard(TSettings* settings, const TQSInstruments* library, const TQSTransports* transports,
                             const TFNewComposition::TGuitarList* guitars, TQSScore& score) {
  TFNewComposition wizard(nullptr, settings, library, transports, guitars);
  if (wizard.ShowModal() != mrOk) return false;
  wizard.Finish();
  // The window is detached from the preview before its score is copied out.
  wizard.QSWindow->SetScore(nullptr);
  score.Assign(*wizard.Preview);
  return true;
}

void RegisterNewCompositionForms() {
  // The wizard is registered without settings or libraries; the language argument is unused.
  RegisterForm("FNewComposition", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    return std::make_unique<TFNewComposition>(nullptr, nullptr, nullptr);
  });
  RegisterForm("FChooseInstruments", [](const std::string& language) -> std::unique_ptr<TCustomForm> {
    // The shipped library of the language (the interface's, as the
    // program reads it), with a string quartet chosen.
    static std::map<std::string, std::unique_ptr<TQSInstruments>> libraries;
    auto& library = libraries[language];
    if (!library) {
      library = std::make_unique<TQSInstruments>();
      library->FileName = InstrumentFileForLanguage("Default", language);
      try {
        library->LoadFromFile();
      } catch (const Exception&) {
        library->Items.clear();
      }
    }
    auto form = std::make_unique<TFChooseInstruments>(nullptr, nullptr, library.get());
    std::vector<TSetupPart> parts;
    for (const auto& d : library->Items)
      if (d->Fields.Program >= 40 && d->Fields.Program <= 42 && parts.size() < 4) parts.push_back(PartOfInstrument(*d));
    form->SetParts(parts);
    return form;
  });
}

}  // namespace qs
