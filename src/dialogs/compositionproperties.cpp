/*
 * Builds the composition-properties dialog as a notebook of five sheets, fills it from a score in
 * SetScore and writes it back in Apply. Page-format edits go only into the dialog's own Page copy.
 * The handlers set up in BindLayoutAndPaper change Page and redraw through ShowPage and
 * DrawSample, and the filling_ flag keeps those handlers from reacting while the dialog sets its
 * own controls. Two free helpers size the page sample and its printable area. When settings are
 * given, the last sheet shown and the form's place are restored at construction and stored at
 * destruction. RegisterCompositionPropertiesForms registers one sample form per sheet.
 */
#include "dialogs/compositionproperties.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/strings.h"
#include "base/text.h"
#include "dialogs/newcomposition.h"
#include "dialogs/scoretemplate.h"
#include "palettes/drummap.h"
#include "palettes/drums.h"
#include "palettes/notes.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"
#include "score/score.h"
#include "uikit/formparts.h"
#include "uikit/gridstring.h"
#include "uikit/interface.h"
#include "uikit/pagecontrol.h"

namespace qs {

namespace {

// The page the dialog last showed; its place is kept in the same section.
struct TCompositionPropertiesSettings {
  // The same section also holds the form's place, through RestoreFormPlace and StoreFormBounds.
  static constexpr const char* kSection = "CompositionPropertiesForm";
  // PageIndex has no member initializer, so it depends on LoadDefaults to set it before any use.
  TCompositionPropertiesSettings() { LoadDefaults(*this); }
  int PageIndex;
  // The wide range only bounds the stored number; the constructor still checks the index against
  // the real page count.
  void Visit(TSettingsIO& io) { io.Key("PageIndex", PageIndex, 0, -(1 << 20), 1 << 20); }
};

// The sheets' columns: left edge, column width, offset of the fields.
constexpr int kL = 8, kW = 352, kF = 176;

// Rounds to the nearest whole unit and clamps to the up-downs' 0..10000 range: 12.6 gives 13, -3
// gives 0, 20000 gives 10000, and NaN or infinity gives 0.
int SpinPosition(long double value) {
  if (!std::isfinite(static_cast<double>(value))) return 0;
  return static_cast<int>(std::clamp(std::lround(static_cast<double>(value)), 0L, 10000L));
}

}  // namespace

// Example: 210 by 297 is upright, ratio 210/297 ≈ 0.707, short side lround(70.7) = 71, giving {71,
// 100}. A 1000 by 10 strip gives ratio 0.01 and short side 1, raised to 4, giving {100, 4}.
TPoint PaperSampleSize(long double width, long double height) {
  const auto size = [](long double v) { return std::isfinite(static_cast<double>(v)) && v > 0; };
  // A zero, negative or non-finite side falls back to a fixed 70 by kPaperSampleLong upright
  // sample.
  if (!size(width) || !size(height)) return TPoint{70, kPaperSampleLong};
  const bool wide = width > height;
  const long double ratio = wide ? height / width : width / height;
  // A strip of paper still shows as one.
  const int shortSide = std::max(4, static_cast<int>(std::lround(static_cast<double>(kPaperSampleLong * ratio))));
  return wide ? TPoint{kPaperSampleLong, shortSide} : TPoint{shortSide, kPaperSampleLong};
}

// f is page units per sample pixel and comes from the width only, so all four margins use one
// scale. Example: paper {0,0,71,100}, page 210 by 297, all margins 20: f ≈ 2.958, each margin
// scales to lround(6.76) = 7, inner size 57 by 86, result {7,7,64,93}.
TRect MarginSampleRect(const TRect& paper, long double width, long double height, long double left, long double top,
                       long double right, long double bottom) {
  const int paperWidth = paper.Right - paper.Left, paperHeight = paper.Bottom - paper.Top;
  // Written as !(x > 0) so that NaN sizes also take this branch.
  if (!(width > 0) || !(height > 0) || paperWidth <= 0) return paper;
  const long double f = width / paperWidth;
  auto scaled = [f](long double v) { return static_cast<int>(std::lround(static_cast<double>(v / f))); };
  const int l = scaled(left), t = scaled(top), r = scaled(right), b = scaled(bottom);
  const int w = paperWidth - l - r, h = paperHeight - t - b;
  // Margins that meet or pass each other, or a margin at least as long as its page side, show the
  // whole sheet instead of an empty or inverted rectangle.
  if (w <= 0 || h <= 0 || left >= width || right >= width || top >= height || bottom >= height) return paper;
  return TRect{paper.Left + l, paper.Top + t, paper.Left + l + w, paper.Top + t + h};
}

// The order matters: the sheets exist before their controls, the drum grid and the OK button are
// made inside MakePrintAndSignaturePages before their titles and handler are set, and ShowPage
// comes last so the controls show the default Page before any score is set.
TFCompositionProperties::TFCompositionProperties(TComponent* owner, TSettings* settings)
    : TForm(owner), settings_(settings) {
  SetName("FCompositionProperties");
  SetFormHelpTopic(Name(), "CompositionProp");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(384);
  SetClientHeight(478);
  ApplySkinTemplate(*this, skinkind::Normal);
  PCProperties = MakeNotebook(this, this, "PCProperties", 0, 0, 384, 436, poBottom);
  TSGeneral = AddSheet(this, PCProperties, "TSGeneral");
  TSPage = AddSheet(this, PCProperties, "TSPage");
  TSPrint = AddSheet(this, PCProperties, "TSPrint");
  TSDrumMap = AddSheet(this, PCProperties, "TSDrumMap");
  TSSignature = AddSheet(this, PCProperties, "TSSignature");
  MakeLayoutPage();
  MakePaperPage();
  MakePrintAndSignaturePages();
  MakeControls(*this, {Row(BBHelp, "BBHelp", 300, 444, 75, 25)});
  language_ = MakeFormLanguage(this, "LCompositionProperties");
  // Runs after language_ exists, because the grid's column titles come from the form language.
  SetDrumMapGridTitles(*SGDrumMap, *language_, 1);

  // If Apply throws, the modal result stays unset and the dialog stays open.
  BBOk->OnClick = [this](TObject*) {
    Apply();
    SetModalResult(mrOk);
  };
  BBHelp->OnClick = [](TObject*) { ShowHelpTopic("CompositionProp"); };
  BindLayoutAndPaper();
  OnShow = [this](TObject*) {
    ShowHelperContext({"CompositionProperties"}, true, Left(), Top(), Width(), Height());
    if (CanFocus()) SetFocus();
  };
  OnClose = [](TObject*, TCloseAction&) { ReturnHelperContext(); };
  // Forms made by RegisterCompositionPropertiesForms have no settings, so they neither restore nor
  // store anything.
  if (settings_) {
    const int index = LoadSection<TCompositionPropertiesSettings>(settings_).PageIndex;
    // An index outside the current page count is ignored and the notebook keeps its default sheet.
    if (index >= 0 && index < PCProperties->PageCount()) PCProperties->SetActivePage(PCProperties->Pages(index));
    RestoreFormPlace(*this, settings_, TCompositionPropertiesSettings::kSection);
  }
  ShowPage();
  ShowScale();
  UpdateEnabled();
}

void TFCompositionProperties::MakeLayoutPage() {
  // The two panels are only hosts for their radio groups, so they stay locals.
  TPanel *placing = nullptr, *joins = nullptr;
  MakeControls(*this, {
      Row<TLabel>("LInterval", kL, 10, kF - 8, 16).In(TSGeneral),
      Row(EInterval, "EInterval", kL + kF, 8, 80, 21).In(TSGeneral),
      Row(LScale, "LScale", kL, 38, kW, 16).In(TSGeneral),
      Row(TBScale, "TBScale", kL, 56, kW, 28).In(TSGeneral),
      Row<TLabel>("LPlacing", kL, 92, kW, 16).In(TSGeneral),
      Row(placing, "PPlacing", kL, 110, kW, 80).In(TSGeneral),
      Row(RBEvenly, "RBEvenly", 4, 2, kF - 12, 20).In(placing),
      Row(ENoteInterval, "ENoteInterval", kF - 8, 2, 50, 21).In(placing),
      Row(RBProportional, "RBProportional", 4, 28, kW - 8, 20).In(placing),
      Row(RBPositional, "RBPositional", 4, 54, kF - 12, 20).In(placing),
      Row(EMeasureCount, "EMeasureCount", kF - 8, 54, 50, 21).In(placing),
      Row<TLabel>("LAutoJoin", kL, 198, kW, 16).In(TSGeneral),
      Row(joins, "RGAutoJoin", kL, 216, kW, 104).In(TSGeneral),
      Row(RGAutoJoin[0], "RBJoinNone", 4, 2, kF - 12, 20).In(joins),
      Row(RGAutoJoin[1], "RBJoinMeasure", 4, 26, kF - 12, 20).In(joins),
      Row(RGAutoJoin[2], "RBJoinMeter", 4, 50, kF - 12, 20).In(joins),
      Row(RGAutoJoin[3], "RBJoinCustom", 4, 74, kF - 12, 20).In(joins),
      Row(EUnionCount, "EUnionCount", kF - 8, 74, 50, 21).In(joins),
      Row(CBHorzAlign, "CBHorzAlign", kL, 328, kW, 20).In(TSGeneral),
      Row(CBVertAlign, "CBVertAlign", kL, 352, kW, 20).In(TSGeneral),
      Row<TLabel>("LPageBreak", kL, 382, kF + 40, 16).In(TSGeneral),
      Row(EPageBreak, "EPageBreak", kL + kF + 48, 380, 50, 21).In(TSGeneral),
  });
  placing->SetBevelOuter(bvNone);
  joins->SetBevelOuter(bvNone);
  UDInterval = MakeUpDown(this, TSGeneral, "UDInterval", EInterval, 0, 10000);
  // Detached from its edit so the edit can show fractional lengths in the page's unit; the
  // handlers in BindLayoutAndPaper keep edit and up-down in step.
  UDInterval->SetAssociate(nullptr);
  // Apply stores these as offsets: note interval + 10, measure count + 100, union count + 1.
  UDNoteInterval = MakeUpDown(this, placing, "UDNoteInterval", ENoteInterval, 0, 39);
  UDMeasureCount = MakeUpDown(this, placing, "UDMeasureCount", EMeasureCount, 1, 155);
  UDUnionCount = MakeUpDown(this, joins, "UDUnionCount", EUnionCount, 2, 64);
  UDPageBreak = MakeUpDown(this, TSGeneral, "UDPageBreak", EPageBreak, 0, kMaxEmptyPages);
  TBScale->SetMin(kMinScale);
  TBScale->SetMax(kMaxScale);
  TBScale->SetPosition(100);
}

void TFCompositionProperties::MakePaperPage() {
  TPanel *metric = nullptr, *orientation = nullptr;
  MakeControls(*this, {
      Row<TLabel>("LMetric", kL, 8, kW, 16).In(TSPage),
      Row(metric, "PMetric", kL, 24, kW, 28).In(TSPage),
      Row(RGMetric[0], "RBMillimetres", 4, 4, 112, 20).In(metric),
      Row(RGMetric[1], "RBInches", 120, 4, 112, 20).In(metric),
      Row(RGMetric[2], "RBPixels", 236, 4, 112, 20).In(metric),
      Row<TLabel>("LPaperSize", kL, 62, 100, 16).In(TSPage),
      Row(CBPaperSize, "CBPaperSize", kL + 108, 60, kW - 108, 22).In(TSPage),
      Row(orientation, "POrientation", kL, 88, kW, 28).In(TSPage),
      Row(RBPortrait, "RBPortrait", 4, 4, 170, 20).In(orientation),
      Row(RBLandscape, "RBLandscape", 178, 4, 170, 20).In(orientation),
  });
  metric->SetBevelOuter(bvNone);
  orientation->SetBevelOuter(bvNone);
  CBPaperSize->SetStyle(csDropDownList);
  CBPaperSize->SetItems(PaperSizeNames());
  // Width and height, then the margins a little apart.
  const auto& lengths = kPaperLengthNames;
  // Each kPaperLengthNames row holds the label, edit and up-down names. Tops run 126, 154, then
  // 192, 220, 248, 276: the two sizes, then a 10-pixel gap before the four margins.
  for (size_t i = 0; i < 6; ++i) {
    const int top = 126 + 28 * int(i) + (i >= 2 ? 10 : 0);
    MakeControls(*this, {Row<TLabel>(lengths[i][0], kL, top + 2, 110, 16).In(TSPage),
                         Row(Lengths[i], lengths[i][1], kL + 112, top, 80, 21).In(TSPage)});
    LengthSpins[i] = MakeUpDown(this, TSPage, lengths[i][2], Lengths[i], 0, 10000);
    // Detached for the same reason as UDInterval.
    LengthSpins[i]->SetAssociate(nullptr);
  }
  // The sample: the paper in white, the part inside the margins in grey.
  MakeControls(*this, {
      Row(GBSample, "GBSample", kL + 222, 122, 130, 200).In(TSPage),
      Row(SPaper, "SPaper", 15, 50, 70, 100).In(GBSample),
      Row(SMargin, "SMargin", 5, 5, 60, 90).In(SPaper),
  });
  SPaper->SetBevelOuter(bvNone);
  SPaper->SetColor(clWhite);
  // SMargin is a child of SPaper, so DrawSample places it relative to the paper's own origin.
  SMargin->SetBevelOuter(bvNone);
  SMargin->SetColor(clSilver);
}

void TFCompositionProperties::MakePrintAndSignaturePages() {
  MakeControls(*this, {
      Row(CBPrintLines, "CBPrintLines", kL, 10, kW, 20).In(TSPrint),
      Row(CBPrintEmpty, "CBPrintEmpty", kL + 16, 34, kW - 16, 20).In(TSPrint),
      Row(CBPrintNumber, "CBPrintNumber", kL, 62, kW, 20).In(TSPrint),
  });
  SGDrumMap = MakeDrumMapGrid(this, TSDrumMap, kL, 8, kW, 400);
  SGDrumMap->Columns().Items(TFDrumMap::kName).SetWidth(180);
  MakeControls(*this, {
      Row<TLabel>("LComposer", kL, 10, 100, 16).In(TSSignature),
      Row(EComposer, "EComposer", kL + 108, 8, kW - 108, 21).In(TSSignature),
      Row<TLabel>("LPoet", kL, 38, 100, 16).In(TSSignature),
      Row(EPoet, "EPoet", kL + 108, 36, kW - 108, 21).In(TSSignature),
      Row<TLabel>("LRights", kL, 66, 100, 16).In(TSSignature),
      Row(ERights, "ERights", kL + 108, 64, kW - 108, 21).In(TSSignature),
      Row<TLabel>("LDescription", kL, 96, kW, 16).In(TSSignature),
      Row(MDescription, "MDescription", kL, 114, kW, 290).In(TSSignature),
  });
  // OK and Cancel sit on the form below the notebook, not on a sheet; the constructor binds OK
  // after this call.
  BBOk = MakeOkButton(this, 140, 444);
  BBCancel = MakeCancelButton(this, 220, 444);
}

// What the controls of the layout and page sheets change.
void TFCompositionProperties::BindLayoutAndPaper() {
  auto enabling = [this](TObject*) { UpdateEnabled(); };
  for (TRadioButton* b : {RBEvenly, RBProportional, RBPositional}) b->OnClick = enabling;
  for (TRadioButton* b : RGAutoJoin) b->OnClick = enabling;
  CBPrintLines->OnClick = enabling;
  TBScale->OnChange = [this](TObject*) { ShowScale(); };
  for (int i = 0; i < 3; ++i)
    RGMetric[size_t(i)]->OnClick = [this, i](TObject*) {
      // ShowPage checks these buttons while showing a page; without the guard that would write
      // back into Page while it is being shown.
      if (filling_) return;
      Page.SetMetrix(static_cast<TQSMetrix>(i));
      ShowPage();
    };
  CBPaperSize->OnChange = [this](TObject*) {
    // ItemIndex is -1 when no paper size is selected, and that leaves Page unchanged.
    if (filling_ || CBPaperSize->ItemIndex() < 0) return;
    Page.SetPaperSize(static_cast<TQSPaperSize>(CBPaperSize->ItemIndex()));
    ShowPage();
  };
  auto orient = [this](TQSOrientation o) {
    return [this, o](TObject*) {
      if (filling_) return;
      Page.SetOrientation(o);
      ShowPage();
    };
  };
  RBPortrait->OnClick = orient(TQSOrientation::poPortrait);
  RBLandscape->OnClick = orient(TQSOrientation::poLandscape);
  // A length is taken as typed in the page's unit; its up-down shows the
  // whole units, and a step keeps the fraction.
  auto lengthControls = [this](TEdit* edit, TUpDown* spin, int dimension) {
    // The typed text goes into Page at once, but the edit is not rewritten while typing; only the
    // up-down follows, set under filling_. The interval has no up-down update here.
    edit->OnChange = [this, edit, spin, dimension](TObject*) {
      if (filling_) return;
      Page.SetDimension(dimension, ParseSetupLength(edit->Text()));
      filling_ = true;
      if (dimension != TQSPage::dInterval) spin->SetPosition(SpinPosition(Page.GetDimension(dimension)));
      filling_ = false;
      DrawSample();
    };
    // Leaving the edit reformats every length in the page's unit through ShowPage.
    edit->OnExit = [this](TObject*) { ShowPage(); };
    edit->OnKeyPress = [this](TObject*, char16_t& key) {
      // Control characters such as backspace pass, digits pass, and '.' or ',' pass only when the
      // unit is not pixels; any other key is set to 0 and dropped.
      const bool separator = (key == u'.' || key == u',') && Page.Metrix() != TQSMetrix::rmPixels;
      if (key >= u' ' && !(key >= u'0' && key <= u'9') && !separator) key = 0;
    };
    // Keeps the fractional part across a step: 25.4 shows 25 on the up-down, a step up to 26
    // stores 26.4.
    spin->OnClick = [this, spin, dimension](TObject*, TUDBtnType) {
      const long double value = Page.GetDimension(dimension);
      const long double fraction = value - std::floor(value);
      Page.SetDimension(dimension, spin->Position() + fraction);
      ShowPage();
    };
  };
  lengthControls(EInterval, UDInterval, TQSPage::dInterval);
  // The array index is passed straight as the page's dimension index, so Lengths must stay in the
  // page's dimension order.
  for (int i = 0; i < 6; ++i) lengthControls(Lengths[size_t(i)], LengthSpins[size_t(i)], i);
}

// Stores the active sheet's index and the form bounds; with no settings nothing is kept.
TFCompositionProperties::~TFCompositionProperties() {
  if (!settings_) return;
  for (int i = 0; i < PCProperties->PageCount(); ++i)
    if (PCProperties->Pages(i) == PCProperties->ActivePage()) {
      TCompositionPropertiesSettings kept;
      kept.PageIndex = i;
      settings_->Store(kept);
    }
  StoreFormBounds(*this, settings_, TCompositionPropertiesSettings::kSection);
}

void TFCompositionProperties::SetScore(TQSScore* score) {
  // Setting the score already shown does not refill, so edits in the controls survive; a null
  // score is kept but leaves the controls as they are.
  if (score == score_) return;
  score_ = score;
  if (!score) return;
  filling_ = true;
  EComposer->SetText(score->Composer);
  EPoet->SetText(score->Poet);
  ERights->SetText(score->Rights);
  MDescription->SetLines(score->Description);
  Page.SetMetrix(score->Page.Metrix());
  Page.Assign(score->Page);
  TBScale->SetPosition(std::clamp<int>(score->Scale, kMinScale, kMaxScale));
  // AutoJoin 0, 1 and 2 pick their radio buttons; 3 and above pick the custom one with union count
  // join - 1. Example: 5 gives the fourth button and count 4, and Apply writes 4 + 1 = 5 back;
  // 0..2 show a count of 2.
  const int join = score->AutoJoin;
  for (int i = 0; i < 4; ++i) RGAutoJoin[size_t(i)]->SetChecked(std::min(join, 3) == i);
  UDUnionCount->SetPosition(join > 2 ? join - 1 : 2);
  CBVertAlign->SetChecked(score->VertAlign != 0);
  CBHorzAlign->SetChecked(score->HorzAlign != 0);
  // Align below 50 means even placing with note interval align - 10, 50..99 proportional, above
  // 100 positional with align - 100 measures: 14 gives even placing with interval 4, 103 gives
  // positional with 3 measures.
  const int align = score->Align;
  RBEvenly->SetChecked(align < 50);
  RBProportional->SetChecked(align >= 50 && align < 100);
  RBPositional->SetChecked(align > 100);
  UDNoteInterval->SetPosition(align < 50 ? align - 10 : 0);
  UDMeasureCount->SetPosition(align > 100 ? align - 100 : 3);
  UDPageBreak->SetPosition(std::clamp<int>(score->EmptyPages, 0, kMaxEmptyPages));
  CBPrintEmpty->SetChecked(score->PrintEmptyMeasures != 0);
  CBPrintLines->SetChecked(score->PrintEmptyLines != 0);
  CBPrintNumber->SetChecked(score->PrintMeasureNumbers != 0);
  // Every drum row is cleared first, so keys missing from the score's map show empty.
  for (int key = kFirstDrumKey; key <= kLastDrumKey; ++key) SetDrumMapGridEntry(*SGDrumMap, key, TDrumMapEntry{});
  // Entries outside the drum key range are skipped; the stored head is shown as the notes
  // palette's drum style.
  for (const TQSDrumMapEntry& e : score->DrumMap)
    if (e.Key >= kFirstDrumKey && e.Key <= kLastDrumKey)
      SetDrumMapGridEntry(*SGDrumMap, e.Key,
                          TDrumMapEntry{e.Name, StyleOfDrumHead(*score, TFNotes::SharedDrumStyles(), e.Head), e.Position,
                                        e.Use != 0});
  // Cleared before ShowPage, which saves and restores the flag itself.
  filling_ = false;
  ShowPage();
  ShowScale();
  UpdateEnabled();
}

void TFCompositionProperties::Apply() {
  if (!score_) return;
  TQSScore& score = *score_;
  // The catch below clears the suppression and ends the update before rethrowing, so a failure
  // never leaves the score locked.
  score.BeginUpdate();
  try {
    score.Page.Assign(Page);
    score.PrintEmptyMeasures = CBPrintEmpty->Checked();
    score.PrintEmptyLines = CBPrintLines->Checked();
    score.PrintMeasureNumbers = CBPrintNumber->Checked();
    // Example: even placing with interval 4 stores 14; positional with 3 measures stores 103;
    // proportional always stores 50.
    const int align = RBEvenly->Checked()         ? TypedNumber(*ENoteInterval, *UDNoteInterval) + 10
                      : RBProportional->Checked() ? 50
                                                  : TypedNumber(*EMeasureCount, *UDMeasureCount) + 100;
    score.SetAlign(static_cast<uint8_t>(align));
    score.SetHorzAlign(CBHorzAlign->Checked());
    score.SetVertAlign(CBVertAlign->Checked());
    // The custom value is the default; the first three radio buttons override it when checked.
    int join = TypedNumber(*EUnionCount, *UDUnionCount) + 1;
    for (int i = 0; i < 3; ++i)
      if (RGAutoJoin[size_t(i)]->Checked()) join = i;
    score.SetAutoJoin(static_cast<uint8_t>(join));
    score.SetEmptyPages(TypedNumber(*EPageBreak, *UDPageBreak));
    // What was typed or pasted, with the characters a text keeps.
    score.Composer = KeptText(EComposer->Text(), true);
    score.Poet = KeptText(EPoet->Text(), true);
    score.Rights = KeptText(ERights->Text(), true);
    TStringList description = MDescription->Lines();
    for (std::string& line : description.Items()) line = KeptText(line, true);
    score.SetDescription(description);
    score.SetScale(TBScale->Position());
    // The grid is the whole map: rows without a name leave it.
    score.DrumMapRebuildSuppressed = true;
    score.ClearDrumMap();
    for (int key = kFirstDrumKey; key <= kLastDrumKey; ++key) {
      const int row = TFDrumMap::RowOfKey(key);
      const std::string name = Trim(SGDrumMap->Cells(TFDrumMap::kName, row));
      if (name.empty()) continue;
      // An unreadable position becomes kMiddleDrumPosition, and the value is clamped to 0..255 to
      // fit the byte.
      const int position = StrToIntSafe(Trim(SGDrumMap->Cells(TFDrumMap::kPos, row)), kMiddleDrumPosition);
      // The grid shows a head as the palette's style.
      const int head = DrumHeadOfStyle(score, TFNotes::SharedDrumStyles(),
                                       StrToIntSafe(Trim(SGDrumMap->Cells(TFDrumMap::kHead, row)), kNoDrumHead));
      score.SetDrumMapEntry(static_cast<uint8_t>(key), name, static_cast<uint8_t>(head),
                            static_cast<uint8_t>(std::clamp(position, 0, 255)),
                            SGDrumMap->Cells(TFDrumMap::kUse, row) == "1");
    }
    score.DrumMapRebuildSuppressed = false;
    score.RebuildDrumMap();
    score.Recalculate(0);
  } catch (...) {
    score.DrumMapRebuildSuppressed = false;
    score.EndUpdate();
    throw;
  }
  // Windows are refreshed and the change is fired only after the update lock is released.
  score.EndUpdate();
  score.RefreshWindows();
  score.FireChanged(&score);
}

void TFCompositionProperties::ShowPage() {
  // The outer filling_ state is saved and restored, so a call from within a guarded handler keeps
  // that guard.
  const bool filling = filling_;
  filling_ = true;
  const int unit = static_cast<int>(Page.Metrix());
  for (int i = 0; i < 3; ++i) RGMetric[size_t(i)]->SetChecked(unit == i);
  const int paper = static_cast<int>(Page.PaperSize());
  CBPaperSize->SetItemIndex(paper);
  RBPortrait->SetChecked(Page.Orientation() == TQSOrientation::poPortrait);
  RBLandscape->SetChecked(Page.Orientation() == TQSOrientation::poLandscape);
  auto show = [this, unit](TEdit* edit, TUpDown* spin, int dimension) {
    const long double value = Page.GetDimension(dimension);
    spin->SetPosition(SpinPosition(value));
    edit->SetText(FormatSetupLength(value, unit));
  };
  show(EInterval, UDInterval, TQSPage::dInterval);
  for (int i = 0; i < 6; ++i) {
    show(Lengths[size_t(i)], LengthSpins[size_t(i)], i);
    if (i < 2) {
      // Only the first two lengths, width and height, depend on the paper: they are editable just
      // for the custom size, while the margins always are.
      Lengths[size_t(i)]->SetEnabled(paper == kCustomPaper);
      LengthSpins[size_t(i)]->SetEnabled(paper == kCustomPaper);
    }
  }
  filling_ = filling;
  DrawSample();
}

void TFCompositionProperties::DrawSample() {
  const TPoint sample = PaperSampleSize(Page.Width(), Page.Height());
  const int w = sample.X, h = sample.Y;
  // Only Left and Top are used, to center the sample in the group box.
  const TRect paper{(GBSample->Width() - w) / 2, (GBSample->Height() - h) / 2, 0, 0};
  SPaper->SetBounds(paper.Left, paper.Top, w, h);
  // The paper is passed at the origin because SMargin's bounds are relative to SPaper.
  const TRect margin = MarginSampleRect(TRect{0, 0, w, h}, Page.Width(), Page.Height(), Page.LeftMargin(),
                                        Page.TopMargin(), Page.RightMargin(), Page.BottomMargin());
  SMargin->SetBounds(margin.Left, margin.Top, margin.Right - margin.Left, margin.Bottom - margin.Top);
}

void TFCompositionProperties::ShowScale() {
  // Message 0 of the form language with the slider's percent, ending for example in " = 100%".
  LScale->SetCaption(language_->GetMessage(0) + " = " + std::to_string(TBScale->Position()) + "%");
}

void TFCompositionProperties::UpdateEnabled() {
  ENoteInterval->SetEnabled(RBEvenly->Checked());
  UDNoteInterval->SetEnabled(RBEvenly->Checked());
  EMeasureCount->SetEnabled(RBPositional->Checked());
  UDMeasureCount->SetEnabled(RBPositional->Checked());
  EUnionCount->SetEnabled(RGAutoJoin[3]->Checked());
  UDUnionCount->SetEnabled(RGAutoJoin[3]->Checked());
  CBPrintEmpty->SetEnabled(CBPrintLines->Checked());
}

void RegisterCompositionPropertiesForms() {
  // One picture a page: the form as it opens, then each further page.
  for (const char* page : {"", "TSPage", "TSPrint", "TSDrumMap", "TSSignature"}) {
    // The empty entry gives the plain "FCompositionProperties"; the others add "-" and the sheet
    // name.
    const std::string name = std::string("FCompositionProperties") + (*page ? "-" : "") + page;
    RegisterForm(name, [page = std::string(page)](const std::string&) -> std::unique_ptr<TCustomForm> {
      // Made without owner or settings, so the sample form stores nothing about itself.
      auto form = std::make_unique<TFCompositionProperties>(nullptr, nullptr);
      form->EComposer->SetText("J. S. Bach");
      form->MDescription->SetText("BWV 1007");
      // Two filled drum rows, and the grid scrolled so the row of key 50 is on top.
      SetDrumMapGridEntry(*form->SGDrumMap, 38, TDrumMapEntry{"Acoustic Snare", 255, 66, true});
      SetDrumMapGridEntry(*form->SGDrumMap, 42, TDrumMapEntry{"Closed Hi-Hat", 0, 74, true});
      form->SGDrumMap->SetTopRow(TFDrumMap::RowOfKey(50));
      // The sheet is found by name; the empty name matches none and leaves the notebook's default
      // sheet.
      for (int i = 0; i < form->PCProperties->PageCount(); ++i)
        if (form->PCProperties->Pages(i)->Name() == page)
          form->PCProperties->SetActivePage(form->PCProperties->Pages(i));
      return form;
    });
  }
}

}  // namespace qs
