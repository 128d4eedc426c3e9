// The view's mouse presses reach the palette of the current tool page
// (drawing lines and shapes, placing texts, pictures and page marks), and
// a double click that the view does not take for editing a text in place
// opens the dialog of the selected texts, pictures, lyrics, instrument
// names or chord symbols.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "editing/properties.h"
#include "palettes/imageproperties.h"
#include "palettes/notes.h"
#include "palettes/palette.h"
#include "palettes/textproperties.h"
#include "platform/stdctrls.h"
#include "platform/timers.h"
#include "score/item.h"
#include "score/picture.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "view/window.h"

namespace qs {

// The name of the selected chord symbols (in chordcommands.cpp).
void EditSelectedChord(TQSScore& score, TIniFile* settings);

namespace {

// The selected pictures take the dialog's picture, size and flags; the
// dialog shows the last selected one. Nothing changes on Cancel.
void EditSelectedImage(TQSScore& score, TIniFile* settings) {
  int width = 0, height = 0;
  uint8_t flags = 0;
  TQSPicture picture;
  GetSelectedImage(score, width, height, picture, flags);
  TFImageProperties dialog(nullptr, settings);
  dialog.SetPicture(picture);
  dialog.SetPictureSize(width / 8, height / 8);
  dialog.SetFlags(flags);
  if (dialog.ShowModal() != mrOk) return;
  SetSelectedImage(score, dialog.PictureWidth() * 8, dialog.PictureHeight() * 8, dialog.Picture(), dialog.Flags());
}

// The selected page texts take the dialog's lines, font name, size, style
// and colour; the dialog shows the last selected one.
void EditSelectedText(TQSScore& score, TIniFile* settings) {
  std::vector<std::string> lines;
  std::string fontName;
  int size = 0;
  uint8_t style = 0;
  uint32_t colour = clBlack;
  GetSelectedText(score, lines, fontName, size, style, &colour);
  TFTextProperties dialog(nullptr, settings);
  dialog.CBAlignmentNote->SetVisible(false);
  dialog.SetLines(lines);
  dialog.SetTextFont(fontName, size, style, colour);
  if (dialog.ShowModal() != mrOk) return;
  SetSelectedText(score, dialog.Lines(), dialog.FontName(), dialog.FontSize(), dialog.FontStyle(),
                  dialog.FontColor());
}

// The selected syllables, inscriptions and instrument names likewise; the
// continuation of a syllable is offered for lyrics only, and instrument
// names keep the value they had.
void EditSelectedLyric(TQSScore& score, TIniFile* settings, bool instrumentName) {
  std::vector<std::string> lines;
  std::string fontName;
  int size = 0;
  uint8_t style = 0, continued = 0;
  uint32_t colour = clBlack;
  GetSelectedLyric(score, lines, fontName, size, style, continued, &colour);
  TFTextProperties dialog(nullptr, settings);
  dialog.CBAlignmentNote->SetVisible(false);
  dialog.CBContinue->SetVisible(!instrumentName);
  dialog.CBContinue->SetChecked(continued & 1);
  dialog.SetLines(lines);
  dialog.SetTextFont(fontName, size, style, colour);
  if (dialog.ShowModal() != mrOk) return;
  if (!instrumentName) continued = dialog.CBContinue->Checked() ? 1 : 0;
  SetSelectedLyric(score, dialog.Lines(), dialog.FontName(), dialog.FontSize(), dialog.FontStyle(), continued,
                   dialog.FontColor());
}

// The dialog for the first kind the view's selection holds, in this order.
std::function<void(TQSScore&, TIniFile*)> SelectionEditor(const TQSWindow& view) {
  if (view.SelectionHasKind(kind::Text)) return EditSelectedText;
  if (view.SelectionHasKind(kind::Image)) return EditSelectedImage;
  if (view.SelectionHasKind(kind::Lyric, kind::Term))
    return [](TQSScore& score, TIniFile* settings) { EditSelectedLyric(score, settings, false); };
  if (view.SelectionHasKind(kind::InstrumentName))
    return [](TQSScore& score, TIniFile* settings) { EditSelectedLyric(score, settings, true); };
  if (view.SelectionHasKind(kind::Chord)) return EditSelectedChord;
  return nullptr;
}

}  // namespace

void TFProgramModule::ConnectViewMouse(TQSWindow& view) {
  view.OnMouseDown = [this, &view](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbRight) {
      // The menu opens once the view has finished with the press.
      TThread::Queue([this, &view, x, y, score = view.Score] {
        if (ActiveScore() == score && !destroying_) ShowViewMenu(view, x, y);
      });
      return;
    }
    if (button != mbLeft) return;
    try {
      if ((shift & ssDouble) && y < view.ClientHeight() - 24) {
        // The dialog opens once the view has finished with the press.
        auto edit = view.Score ? SelectionEditor(view) : nullptr;
        if (edit)
          TThread::Queue([this, score = view.Score, edit] {
            try {
              if (ActiveScore() == score) edit(*score, settings_ ? &settings_->Ini() : nullptr);
            } catch (const std::exception& e) {
              ShowError(UserErrorText(e));
            }
          });
        return;
      }
      if (TPalette* palette = PaletteOf(ActiveTool())) palette->ViewMouseDown(view, x, y);
    } catch (const std::exception& e) {
      ShowError(UserErrorText(e));
    }
  };
  view.OnMouseUp = [this, &view](TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    try {
      if (TPalette* palette = PaletteOf(ActiveTool())) palette->ViewMouseUp(view, x, y);
    } catch (const std::exception& e) {
      ShowError(UserErrorText(e));
    }
  };
}


// ------------------------------------------------------ the view's menu

namespace {

// The item edits of the menu: the kinds of the selection each edits.
struct TItemEdit {
  const char* Item;    // the menu item's name
  const char* Action;  // the edit's name among the item editors
  int First, Last;     // the item kinds it edits
};
constexpr TItemEdit kItemEdits[] = {
    {"MIEditText", "AEditText", kind::Text, kind::Text},
    {"MIEditImage", "AEditImage", kind::Image, kind::Image},
    {"MIEditLyric", "AEditLyric", kind::Lyric, kind::Term},
    {"MIEditTempo", "AEditTempo", kind::Tempo, kind::Tempo},
    {"MIEditChord", "AEditChord", kind::Chord, kind::Chord},
    {"MIEditBarre", "AEditBarre", kind::Barre, kind::Barre},
    {"MIEditVorschlag", "AEditVorschlag", kind::Vorschlag, kind::Vorschlag},
    {"MIEditFlajolet", "AEditFlajolet", kind::Flageolet, kind::Flageolet},
};
// The entry durations of the Duration submenu, whole to 1/64.
constexpr const char* kDurationItems[] = {"MINote", "MINote2", "MINote4", "MINote8", "MINote16", "MINote32",
                                          "MINote64"};
constexpr int kFretCount = 24;

// The Point button of a palette's form (its name begins "CBPoint").
TECCharButton* PointButton(TPalette* palette) {
  if (!palette) return nullptr;
  TCustomForm& form = palette->Form();
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TECCharButton*>(form.Components(i)); b && b->Name().rfind("CBPoint", 0) == 0) return b;
  return nullptr;
}

}  // namespace

void TFProgramModule::BuildViewMenu() {
  CMWindow = new TECContextMenu(this);
  CMWindow->SetName("CMWindow");
  TECMenuItem* root = CMWindow->Item();
  auto item = [this](TECMenuItem* parent, const std::string& name, const std::string& caption) {
    auto* it = new TECMenuItem(this);
    it->SetName(name);
    it->SetCaption(caption);
    parent->Add(it);
    return it;
  };
  auto separator = [this](TECMenuItem* parent, const char* name) {
    TECMenuItem* it = MenuItemFor("-");
    if (name) it->SetName(name);
    parent->Add(it);
  };
  // The captions come from the language files by the items' names.
  for (const TItemEdit& edit : kItemEdits) {
    item(root, edit.Item, "")->OnClick = [this, action = std::string(edit.Action)](TObject*) {
      RunItemEdit(action);
    };
  }
  separator(root, "MIWindowSeparator0");
  item(root, "MIPoint", "")->OnClick = [this](TObject*) {
    if (TECCharButton* point = PointButton(PaletteOf(ActiveTool()))) {
      point->SetDown(true);
      point->Click();
    }
  };
  TECMenuItem* durations = item(root, "MIDuration", "");
  for (int i = 0; i < 7; ++i) {
    TECMenuItem* d = item(durations, kDurationItems[i], "");
    d->SetKind(ikCheckBox);
    d->OnClick = [this, ticks = 512 >> i](TObject*) {
      if (auto* notes = dynamic_cast<TFNotes*>(palettes_[PaletteIndex("Notes")])) notes->SetDuration(ticks);
    };
  }
  TECMenuItem* frets = item(root, "MIFret", "");
  for (int f = 0; f < kFretCount; ++f) {
    TECMenuItem* fret = item(frets, "MIFret" + std::to_string(f), std::to_string(f));
    fret->SetKind(ikCheckBox);
    fret->OnClick = [this, f](TObject*) {
      if (TQSWindow* view = ActiveScoreWindow()) view->SetFret(f);
    };
  }
  separator(root, "MIWindowSeparator3");
  for (const char* name : {"ACut", "ACopy", "APaste", "-", "ADelete", "-"}) root->Add(MenuItemFor(name, "CMWindow"));
  // The bookmarks: their submenus take their captions from the commands.
  TECMenuItem* gotoMarks = item(root, "CMWindowGotoBookmarks", "");
  TECMenuItem* toggleMarks = item(root, "CMWindowToggleBookmarks", "");
  for (int i = 0; i < 10; ++i) {
    TECMenuItem* go = item(gotoMarks, "CMWindowGotoBookmark" + std::to_string(i), std::to_string(i));
    go->SetKind(ikCheckBox);
    go->OnClick = [this, i](TObject*) {
      if (TQSScore* score = ActiveScore()) score->GotoBookmark(i);
    };
    TECMenuItem* set = item(toggleMarks, "CMWindowToggleBookmark" + std::to_string(i), std::to_string(i));
    set->SetKind(ikCheckBox);
    set->OnClick = [this, i](TObject*) {
      if (TQSScore* score = ActiveScore()) score->SetBookmark(i);
    };
  }
  for (const char* name : {"-", "AAddMeasure", "ADeleteMeasure", "AMeasureProperties", "-", "AAddPage", "ADeletePage"})
    root->Add(MenuItemFor(name, "CMWindow"));
}

void TFProgramModule::RunItemEdit(const std::string& action) {
  TQSWindow* view = ActiveScoreWindow();
  if (!view || !view->Score) return;
  try {
    auto hook = ItemEditors.find(action);
    if (hook != ItemEditors.end() && hook->second) {
      hook->second(*view->Score);
      return;
    }
    // The dialogs of texts, pictures and lyrics are the double click's.
    if (action == "AEditText" || action == "AEditImage" || action == "AEditLyric")
      if (auto edit = SelectionEditor(*view)) edit(*view->Score, settings_ ? &settings_->Ini() : nullptr);
  } catch (const std::exception& e) {
    ShowError(UserErrorText(e));
  }
}

void TFProgramModule::ShowViewMenu(TQSWindow& view, int x, int y) {
  if (!CMWindow) return;
  auto find = [this](const std::string& name) { return dynamic_cast<TECMenuItem*>(FindComponent(name)); };
  UpdateActionStates();
  bool anyEdit = false;
  for (const TItemEdit& edit : kItemEdits) {
    TECMenuItem* it = find(edit.Item);
    if (!it) continue;
    const bool shown = view.SelectionHasKind(edit.First, edit.Last);
    it->SetVisible(shown);
    // An edit whose dialog the program does not have stays greyed.
    const std::string action = edit.Action;
    const bool built = ItemEditors.count(action) ? static_cast<bool>(ItemEditors[action])
                                                 : action == "AEditText" || action == "AEditImage" ||
                                                       action == "AEditLyric";
    it->SetEnabled(built);
    anyEdit = anyEdit || shown;
  }
  if (TECMenuItem* s = find("MIWindowSeparator0")) s->SetVisible(anyEdit);
  TECCharButton* point = PointButton(PaletteOf(ActiveTool()));
  const bool pointShown = !(point && point->Down());
  auto* notes = dynamic_cast<TFNotes*>(palettes_[PaletteIndex("Notes")]);
  const int duration = notes ? notes->GetDuration() : 0;
  if (TECMenuItem* it = find("MIPoint")) it->SetVisible(pointShown);
  if (TECMenuItem* it = find("MIDuration")) it->SetVisible(duration > 0);
  if (TECMenuItem* it = find("MIFret")) it->SetVisible(duration > 0);
  if (TECMenuItem* s = find("MIWindowSeparator3")) s->SetVisible(pointShown || duration > 0);
  for (int i = 0; i < 7; ++i)
    if (TECMenuItem* it = find(kDurationItems[i])) it->SetChecked(duration == (512 >> i));
  for (int f = 0; f < kFretCount; ++f)
    if (TECMenuItem* it = find("MIFret" + std::to_string(f))) it->SetChecked(view.CursorFret == f);
  for (int i = 0; i < 10; ++i) {
    const bool set = view.Score && view.Score->HasBookmark(i);
    if (TECMenuItem* it = find("CMWindowGotoBookmark" + std::to_string(i))) it->SetChecked(set);
    if (TECMenuItem* it = find("CMWindowToggleBookmark" + std::to_string(i))) it->SetChecked(set);
  }
  for (const char* name : {"GotoBookmarks", "ToggleBookmarks"})
    if (TAction* action = FindAction(std::string("A") + name))
      if (TECMenuItem* it = find(std::string("CMWindow") + name)) it->SetCaption(action->Caption());
  const TPoint at = view.ClientToScreen(TPoint{x, y});
  CMWindow->Popup(at.X, at.Y, &view);
}

}  // namespace qs
