/*
 * Reads and writes drum map records in an ini file, shows them in an editable string grid, and
 * wraps that grid in the TFDrumMap dialog. A record goes from the file through ParseDrumMapRecord
 * into a TDrumMapEntry, then into the grid's cells as text through SetDrumMapGridEntry. Save reads
 * the cells back with DrumMapGridEntry and writes them with WriteDrumMapEntry. The grid paints the
 * head, position and use columns itself; a click toggles use, and the head column's button opens
 * the style picker. The dialog keeps its place in the settings.
 */
#include "palettes/drummap.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/inifile.h"
#include "base/strings.h"
#include "palettes/drums.h"
#include "palettes/notes.h"
#include "platform/canvas.h"
#include "platform/stdctrls.h"
#include "uikit/formparts.h"
#include "uikit/gridstring.h"
#include "uikit/names.h"

namespace qs {

namespace {
// The settings section for the dialog's place, not the map file's section.
constexpr const char* kSection = "DrumMap";
}  // namespace

TDrumMapEntry ParseDrumMapRecord(const std::string& value) {
  TDrumMapEntry e;
  std::vector<std::string> fields;
  size_t from = 0;
  // Splits at every comma and keeps empty fields, so "a,,b" gives three fields. At least one field
  // is always pushed.
  for (;;) {
    const size_t comma = value.find(',', from);
    fields.push_back(value.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // The name takes every field but the last three.
  const size_t numbers = fields.size() >= 4 ? 3 : fields.size() - 1;
  const size_t nameFields = fields.size() - numbers;
  // The name fields are rejoined with the commas they were split at, untrimmed.
  for (size_t i = 0; i < nameFields; ++i) e.Name += (i ? "," : "") + fields[i];
  if (numbers >= 1) e.Head = StrToIntSafe(Trim(fields[nameFields]), kNoDrumHead);
  if (numbers >= 2) e.Position = StrToIntSafe(Trim(fields[nameFields + 1]), kMiddleDrumPosition);
  // Only a field that is exactly "1" once trimmed counts as used.
  if (numbers >= 3) e.Use = Trim(fields[nameFields + 2]) == "1";
  return e;
}

std::string FormatDrumMapRecord(const TDrumMapEntry& e) {
  return e.Name + "," + std::to_string(e.Head) + "," + std::to_string(e.Position) + "," + (e.Use ? "1" : "0");
}

TDrumMapEntry ReadDrumMapEntry(const TIniFile& ini, int key) {
  const std::string value = ini.ReadString(kDrumMapSection, "Pitch" + std::to_string(key), "");
  // An absent or empty key gives the default entry.
  return value.empty() ? TDrumMapEntry{} : ParseDrumMapRecord(value);
}

void ForEachDrumMapEntry(const std::string& file, const std::function<void(int key, const TDrumMapEntry&)>& each) {
  const TIniFile ini(file);
  for (int key = kFirstDrumKey; key <= kLastDrumKey; ++key) {
    // Skips keys with no value or an empty one, so each is called only for named records.
    if (ini.ReadString(kDrumMapSection, "Pitch" + std::to_string(key), "").empty()) continue;
    each(key, ReadDrumMapEntry(ini, key));
  }
}

void WriteDrumMapEntry(TIniFile& ini, int key, TDrumMapEntry entry) {
  // After trimming, a blank name deletes the key, so the file holds only sounds that have a name.
  entry.Name = Trim(entry.Name);
  const std::string name = "Pitch" + std::to_string(key);
  if (entry.Name.empty()) ini.DeleteKey(kDrumMapSection, name);
  else ini.WriteString(kDrumMapSection, name, FormatDrumMapRecord(entry));
}

// The octave is key / 12 - 1, with the pitch class key % 12. Example: 60 gives class 0 and octave
// 4.
std::string DrumKeyName(int key) { return PitchName(key % 12) + std::to_string(key / 12 - 1); }

// ------------------------------------------------------------------ grid

namespace {

constexpr int kPitch = TFDrumMap::kPitch, kName = TFDrumMap::kName, kHead = TFDrumMap::kHead,
              kPos = TFDrumMap::kPos, kUse = TFDrumMap::kUse;

void DrawDrumMapCell(TECStringGrid& grid, int col, int row, const TRect& rect) {
  // Row 0 is the title row. The pitch and name columns match no branch below and keep the grid's
  // own drawing.
  if (row < 1) return;
  TCanvas& c = grid.Canvas();
  const std::string text = grid.Cells(col, row);
  c.Pen().Style = psSolid;
  c.Pen().Width = 1;
  c.Pen().Color = clBlack;
  if (col == kHead) {
    // A head that is not a number reads as 0, the first style, not as the standard head.
    const int head = StrToIntSafe(text, 0);
    TDrumStyles& styles = TFNotes::SharedDrumStyles();
    TECDrumDescription* style = nullptr;
    if (head != kNoDrumHead) {
      // A head index outside the loaded styles leaves the cell blank.
      if (head < 0 || head >= static_cast<int>(styles.size())) return;
      style = styles[static_cast<size_t>(head)].get();
      style->EnsureLoaded();
    }
    PaintDrumStyle(c, TRect{rect.Left - 4, rect.Top - 2, rect.Right - 4, rect.Bottom - 2}, style, false);
  } else if (col == kPos) {
    // Five staff lines with the note's box; ledger lines beyond them.
    int p = std::clamp(StrToIntSafe(text, kMiddleDrumPosition), 56, 74);
    int shortFrom = 5, shortTo = -1;  // lines drawn short: [shortTo+1 .. ] or [.. shortFrom-1]
    if (p > 68) {
      shortTo = (p - 67) / 2 - 1;
      p = (p - 68) % 2 ? 67 : 68;
    } else if (p < 60) {
      shortFrom = 4 - (61 - p) / 2 + 1;
      p = (60 - p) % 2 ? 61 : 60;
    }
    for (int i = 0; i < 5; ++i) {
      const int y = rect.Top + 3 + 4 * i;
      // Ledger lines run from x+4 to x+12; full staff lines run from x+1 to x+15.
      const bool ledger = i <= shortTo || i >= shortFrom;
      c.MoveTo(rect.Left + (ledger ? 4 : 1), y);
      c.LineTo(rect.Left + (ledger ? 12 : 15), y);
    }
    // Two pixels per step. Position 68 lands at Top+3 on the top line, and 60 lands at Top+19 on
    // the bottom line.
    const int y = rect.Top + 139 - 2 * p;
    c.Brush().Style = bsSolid;
    c.Brush().Color = clBlack;
    c.FillRect(TRect{rect.Left + 6, y - 2, rect.Left + 10, y + 3});
  } else if (col == kUse) {
    // A check box centred in the cell, with a tick drawn inside it when the value is "1".
    const int cx = (rect.Left + rect.Right - 8) / 2, cy = rect.Top + 12;
    c.Brush().Style = bsClear;
    c.Rectangle(cx - 2, cy - 6, cx + 10, cy + 6);
    if (text == "1") {
      c.Brush().Style = bsSolid;
      c.Brush().Color = clBlack;
      c.Polygon({TPoint{cx, cy}, TPoint{cx, cy + 1}, TPoint{cx + 2, cy + 3}, TPoint{cx + 7, cy - 2},
                 TPoint{cx + 7, cy - 3}, TPoint{cx + 2, cy + 2}});
    }
  }
}

}  // namespace

TECStringGrid* MakeDrumMapGrid(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
  auto* grid = Make<TECStringGrid>(owner, parent, "SGDrumMap", left, top, width, height);
  grid->SetColCount(5);
  // The title row plus one row per key: 87 - 26 + 2 = 63 rows.
  grid->SetRowCount(kLastDrumKey - kFirstDrumKey + 2);
  grid->SetFixedCols(0);
  grid->SetFixedRows(1);
  grid->SetDefaultRowHeight(24);
  struct TColumn {
    ECStringGrid::TEditStyle Style;
    ECStringGrid::TEditType Type;
    int Width;
    bool Drawn;
  };
  // The entries follow the column order kPitch, kName, kHead, kPos, kUse.
  const TColumn columns[5] = {{ECStringGrid::esReadOnly, ECStringGrid::etString, 32, false},
                              {ECStringGrid::esEdit, ECStringGrid::etString, 128, false},
                              {ECStringGrid::esEllipsis, ECStringGrid::etInteger, 36, true},
                              {ECStringGrid::esUpDown, ECStringGrid::etInteger, 36, true},
                              {ECStringGrid::esReadOnly, ECStringGrid::etString, 36, true}};
  for (const TColumn& c : columns) {
    TECStringColumn& col = grid->Columns().Add();
    col.EditStyle = c.Style;
    col.EditType = c.Type;
    // The three drawn columns turn default drawing off, so only DrawDrumMapCell paints them.
    col.DefaultDrawing = !c.Drawn;
    col.SetWidth(c.Width);
  }
  // Editing makes the name and position cells editable. The use column stays read-only and is
  // toggled only by the mouse handler below.
  grid->SetOptions(grid->Options() | goEditing);
  grid->OnDrawCell = [grid](TObject*, int col, int row, const TRect& rect, TGridDrawState) {
    DrawDrumMapCell(*grid, col, row, rect);
  };
  grid->OnMouseDown = [grid](TObject*, TMouseButton, TShiftState, int x, int y) {
    int col = 0, row = 0;
    // Ignores clicks outside any cell, in another column, or on the title row.
    if (!grid->MouseToCell(x, y, col, row) || col != kUse || row < 1) return;
    grid->SetCells(kUse, row, grid->Cells(kUse, row) == "1" ? "0" : "1");
    grid->Invalidate();
  };
  grid->OnEditButtonClick = [grid](TObject*) {
    if (grid->Col() == kHead) ChooseDrumMapHead(*grid, grid->Row());
  };
  // RowOfKey puts the highest key at the top: key 87 on row 1, key 26 on row 62.
  for (int key = kFirstDrumKey; key <= kLastDrumKey; ++key) {
    grid->SetCells(kPitch, TFDrumMap::RowOfKey(key), DrumKeyName(key));
    SetDrumMapGridEntry(*grid, key, TDrumMapEntry{});
  }
  return grid;
}

void SetDrumMapGridTitles(TECStringGrid& grid, TECFormLanguage& language, int firstMessage) {
  for (int c = 0; c < 5; ++c) grid.Columns().Items(c).SetCaption(language.GetMessage(firstMessage + c));
}

TDrumMapEntry DrumMapGridEntry(const TECStringGrid& grid, int key) {
  const int row = TFDrumMap::RowOfKey(key);
  TDrumMapEntry e;
  e.Name = grid.Cells(kName, row);
  // Unlike a file record, where a missing head means the standard head 255, an unreadable head
  // cell reads as 0.
  e.Head = StrToIntSafe(grid.Cells(kHead, row), 0);
  e.Position = StrToIntSafe(grid.Cells(kPos, row), kMiddleDrumPosition);
  e.Use = grid.Cells(kUse, row) == "1";
  return e;
}

void SetDrumMapGridEntry(TECStringGrid& grid, int key, const TDrumMapEntry& e) {
  const int row = TFDrumMap::RowOfKey(key);
  grid.SetCells(kName, row, e.Name);
  grid.SetCells(kHead, row, std::to_string(e.Head));
  grid.SetCells(kPos, row, std::to_string(e.Position));
  grid.SetCells(kUse, row, e.Use ? "1" : "0");
}

TFChooseDrum* ChooseDrumMapHead(TECStringGrid& grid, int row) {
  TDrumStyles& styles = TFNotes::SharedDrumStyles();
  // The picker has no owner. Closing it frees it, as with every TDropDownPicker.
  auto* p = new TFChooseDrum(nullptr);
  // Adds a standard-head button before filling, so it is placed above the styles.
  p->WithStandard = true;
  p->FillDrumButtons(styles);
  p->SetDrumStyle(StrToIntSafe(grid.Cells(kHead, row), 0));
  // The handler holds the grid by reference and the row by value, so the grid must outlive the
  // picker.
  p->OnChoose = [&grid, row](TObject*, int index) {
    grid.SetCells(kHead, row, std::to_string(index));
    grid.Invalidate();
  };
  // Right edge at the cell's, top at its bottom; kept on the screen.
  const TRect cell = grid.CellRect(kHead, row);
  const TPoint corner = grid.ClientToScreen(TPoint{cell.Right, cell.Bottom});
  const TRect screen = Screen().WorkAreaRect();
  // The right edges line up. If the picker would pass the screen's bottom, it flips above the cell
  // with an 18-pixel margin.
  int left = corner.X - p->Width(), top = corner.Y;
  if (left + p->Width() > screen.Right) left = screen.Right - p->Width();
  if (top + p->Height() > screen.Bottom) top = corner.Y - cell.Height() - p->Height() - 18;
  p->SetBounds(left, top, p->Width(), p->Height());
  // Shown without waiting; the answer arrives later through OnChoose.
  p->Show();
  return p;
}

// ------------------------------------------------------------------ dialog

TFDrumMap::TFDrumMap(TComponent* owner, TSettings* settings, const std::string& readFile,
                     const std::string& writeFile)
    : TForm(owner), settings_(settings), mapFile_(writeFile) {
  SetName("FDrumMap");
  SetBorderStyle(bsSizeable);
  SetPosition(poScreenCenter);
  SetClientWidth(310);
  SetClientHeight(420);
  ApplySkinTemplate(*this, skinkind::Normal);

  SGDrumMap = MakeDrumMapGrid(this, this, 8, 8, 294, 364);
  SGDrumMap->SetAnchors(akLeft | akTop | akRight | akBottom);

  BBTest = Make<TButton>(this, "BBTest", 8, 386, 75, 25);
  BBTest->SetAnchors(akLeft | akBottom);
  BBTest->OnClick = [this](TObject*) {
    // Sounds nothing when no handler is set or when the title row is the current row.
    if (OnTestKey && SGDrumMap->Row() >= 1) OnTestKey(KeyOfRow(SGDrumMap->Row()));
  };
  BBSave = Make<TButton>(this, "BBSave", 146, 386, 75, 25);
  BBSave->SetDefault(true);
  BBSave->SetAnchors(akRight | akBottom);
  BBSave->OnClick = [this](TObject*) {
    Save();
    // The map is saved before the modal result closes the dialog.
    SetModalResult(mrOk);
  };
  BBCancel = MakeCancelButton(this, 227, 386);
  BBCancel->SetAnchors(akRight | akBottom);
  LDrumMap = MakeFormLanguage(this, "LDrumMap");
  SetDrumMapGridTitles(*SGDrumMap, *LDrumMap, 0);

  // The file object is opened even for an empty name, but it is read only when readFile is not
  // empty.
  const TIniFile map(readFile);
  for (int key = kFirstDrumKey; key <= kLastDrumKey; ++key)
    SetEntry(key, readFile.empty() ? TDrumMapEntry{} : ReadDrumMapEntry(map, key));
  // The saved place is restored after the grid is filled.
  RestoreFormPlace(*this, settings_, kSection);
}

TFDrumMap::~TFDrumMap() {
  // The dialog's bounds are stored every time it is destroyed, whether it was saved or cancelled.
  StoreFormBounds(*this, settings_, kSection);
}

TDrumMapEntry TFDrumMap::Entry(int key) const { return DrumMapGridEntry(*SGDrumMap, key); }

void TFDrumMap::SetEntry(int key, const TDrumMapEntry& e) { SetDrumMapGridEntry(*SGDrumMap, key, e); }

void TFDrumMap::Save() {
  // With no write file, Save writes nothing.
  if (mapFile_.empty()) return;
  TIniFile map(mapFile_);
  // Every key is written between BeginUpdate and EndUpdate, including blank names, so a cleared
  // row removes its key.
  map.BeginUpdate();
  for (int key = kFirstDrumKey; key <= kLastDrumKey; ++key) WriteDrumMapEntry(map, key, Entry(key));
  map.EndUpdate();
}

TFChooseDrum* TFDrumMap::ChooseHead(int row) { return ChooseDrumMapHead(*SGDrumMap, row); }

void RegisterDrumMapForms() {
  RegisterForm("FDrumMap", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    // With no settings and empty file names, nothing is read, placed or saved.
    auto form = std::make_unique<TFDrumMap>(nullptr, nullptr, std::string(), std::string());
    TDrumMapEntry snare{"Acoustic Snare", 3, 66, true};
    form->SetEntry(38, snare);
    form->SetEntry(42, TDrumMapEntry{"Closed Hi-Hat", 0, 74, true});
    form->SetEntry(36, TDrumMapEntry{"Bass Drum 1", 3, 57, true});
    // Scrolls so that key 50, on row 38, is the top row.
    form->SGDrumMap->SetTopRow(form->RowOfKey(50));
    return form;
  });
}

}  // namespace qs
