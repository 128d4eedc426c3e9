// The view's mouse presses reach the palette of the current tool page
// (drawing lines and shapes, placing texts, pictures and page marks), and
// a double click that the view does not take for editing a text in place
// opens the dialog of the selected texts, pictures, lyrics, instrument
// names, chord symbols, tempo marks, grace notes, barres or harmonics.
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/commandareas.h"
#include "app/mainwindow.h"
#include "editing/properties.h"
#include "palettes/imageproperties.h"
#include "palettes/markproperties.h"
#include "palettes/notes.h"
#include "palettes/palette.h"
#include "palettes/textproperties.h"
#include "platform/stdctrls.h"
#include "platform/timers.h"
#include "score/item.h"
#include "score/notes.h"
#include "score/picture.h"
#include "score/score.h"
#include "uikit/charbutton.h"
#include "uikit/language.h"
#include "uikit/menu.h"
#include "view/pagepoint.h"
#include "view/window.h"

namespace qs {

// The name of the selected chord symbols (in chordcommands.cpp).
void EditSelectedChord(TQSScore& score, TSettings* settings);

namespace {

// The selected pictures take the dialog's picture, size and flags; the
// dialog shows the last selected one. Nothing changes on Cancel.
void EditSelectedImage(TQSScore& score, TSettings* settings) {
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
void EditSelectedText(TQSScore& score, TSettings* settings) {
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
void EditSelectedLyric(TQSScore& score, TSettings* settings, bool instrumentName) {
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

// The selected tempo marks take the dialog's beat and tempo; the dialog
// shows the first selected one.
void EditSelectedTempo(TQSScore& score, TSettings*) {
  uint8_t noteValue = 2;
  int16_t tempo = 120;
  GetSelectedTempo(score, noteValue, tempo);
  TFTempoProperties dialog(nullptr);
  dialog.SetNoteValue(noteValue);
  dialog.SetTempo(tempo);
  if (dialog.ShowModal() != mrOk) return;
  SetSelectedTempo(score, static_cast<uint8_t>(dialog.GetNoteValue()), static_cast<int16_t>(dialog.GetTempo()));
}

// The groups of the selected grace notes take the dialog's place, style,
// playing duration and spacing.
void EditSelectedVorschlag(TQSScore& score, TSettings*) {
  uint8_t flags = 0, interval = 0;
  int16_t duration = 0;
  GetSelectedVorschlag(score, flags, duration, interval);
  TFVorschlagProperties dialog(nullptr);
  dialog.SetBefore(!(flags & TQSVorschlag::kAfter));
  dialog.SetShort(flags & TQSVorschlag::kShortStyle);
  dialog.SetDuration(duration);
  dialog.SetNoteInterval(interval);
  if (dialog.ShowModal() != mrOk) return;
  const auto written = static_cast<uint8_t>((dialog.GetBefore() ? 0 : TQSVorschlag::kAfter) |
                                            (dialog.GetShort() ? TQSVorschlag::kShortStyle : 0));
  SetSelectedVorschlag(score, written, static_cast<int16_t>(dialog.GetDuration()),
                       static_cast<uint8_t>(dialog.GetNoteInterval()));
}

// The selected barres take the dialog's fret, style and line style.
void EditSelectedBarre(TQSScore& score, TSettings* settings) {
  uint8_t fret = 1, style = 0, lineStyle = 2;
  GetSelectedBarre(score, fret, style, lineStyle);
  TFBarreProperties dialog(nullptr, settings);
  dialog.SetFret(fret);
  dialog.SetBarreStyle(style);
  dialog.LineStyle = lineStyle;
  if (dialog.ShowModal() != mrOk) return;
  SetSelectedBarre(score, static_cast<uint8_t>(dialog.GetFret()), static_cast<uint8_t>(dialog.GetBarreStyle()),
                   static_cast<uint8_t>(dialog.LineStyle));
}

// The selected harmonics take the dialog's fret, continuation and line
// style.
void EditSelectedFlajolet(TQSScore& score, TSettings* settings) {
  uint8_t fret = 0, continued = 0, lineStyle = 2;
  GetSelectedFlajolet(score, fret, continued, lineStyle);
  TFFlajoletProperties dialog(nullptr, settings);
  dialog.SetFret(fret);
  dialog.SetContinue(continued);
  dialog.LineStyle = lineStyle;
  if (dialog.ShowModal() != mrOk) return;
  SetSelectedFlajolet(score, static_cast<uint8_t>(dialog.GetFret()), static_cast<uint8_t>(dialog.GetContinue()),
                      static_cast<uint8_t>(dialog.LineStyle));
}

// The edit a double click runs: that of the first kind the view's
// selection holds, in this order; none when it holds none of them.
const char* SelectionEdit(const TQSWindow& view) {
  struct TByKind {
    int First, Last;
    const char* Action;
  };
  static constexpr TByKind kOrder[] = {
      {kind::Text, kind::Text, "AEditText"},
      {kind::Image, kind::Image, "AEditImage"},
      {kind::Lyric, kind::Term, "AEditLyric"},
      {kind::InstrumentName, kind::InstrumentName, "AEditInstrumentName"},
      {kind::Chord, kind::Chord, "AEditChord"},
      {kind::Tempo, kind::Tempo, "AEditTempo"},
      {kind::Vorschlag, kind::Vorschlag, "AEditVorschlag"},
      {kind::Barre, kind::Barre, "AEditBarre"},
      {kind::Flageolet, kind::Flageolet, "AEditFlajolet"},
  };
  for (const TByKind& k : kOrder)
    if (view.SelectionHasKind(k.First, k.Last)) return k.Action;
  return nullptr;
}

}  // namespace

void TViewCommands::ConnectViewMouse(TQSWindow& view) {
  view.OnMouseDown = [this, &view](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbRight) {
      // The menu opens once the view has finished with the press.
      TThread::Queue([this, &view, x, y, score = view.Score] {
        if (main_.ActiveScore() == score && !main_.destroying_) ShowViewMenu(view, x, y);
      });
      return;
    }
    if (button != mbLeft) return;
    try {
      if ((shift & ssDouble) && y < view.ClientHeight() - 24) {
        // The dialog opens once the view has finished with the press.
        if (const char* edit = view.Score ? SelectionEdit(view) : nullptr)
          TThread::Queue([this, score = view.Score, action = std::string(edit)] {
            if (main_.ActiveScore() == score && !main_.destroying_) RunItemEdit(action);
          });
        return;
      }
      if (!PointOnPage(view.Geometry(), {x, y})) return;
      if (TPalette* palette = main_.PaletteOf(main_.ActiveTool())) palette->ViewMouseDown(view, x, y);
    } catch (const std::exception& e) {
      main_.ShowError(UserErrorText(e));
    }
  };
  view.OnMouseUp = [this, &view](TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    try {
      if (!PointOnPage(view.Geometry(), {x, y})) return;
      if (TPalette* palette = main_.PaletteOf(main_.ActiveTool())) palette->ViewMouseUp(view, x, y);
    } catch (const std::exception& e) {
      main_.ShowError(UserErrorText(e));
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

void TViewCommands::BuildViewMenu() {
  main_.CMWindow = new TECContextMenu(&main_);
  main_.CMWindow->SetName("CMWindow");
  TECMenuItem* root = main_.CMWindow->Item();
  auto item = [this](TECMenuItem* parent, const std::string& name, const std::string& caption) {
    auto* it = new TECMenuItem(&main_);
    it->SetName(name);
    it->SetCaption(caption);
    parent->Add(it);
    return it;
  };
  auto separator = [this](TECMenuItem* parent, const char* name) {
    TECMenuItem* it = main_.Commands().Window.MenuItemFor("-");
    if (name) it->SetName(name);
    parent->Add(it);
  };
  // The program's own dialogs of the selected items; they read the
  // settings only when they run, by then the program's.
  const std::pair<const char*, void (*)(TQSScore&, TSettings*)> editors[] = {
      {"AEditText", EditSelectedText},
      {"AEditImage", EditSelectedImage},
      {"AEditLyric", [](TQSScore& score, TSettings* settings) { EditSelectedLyric(score, settings, false); }},
      {"AEditInstrumentName", [](TQSScore& score, TSettings* settings) { EditSelectedLyric(score, settings, true); }},
      {"AEditChord", EditSelectedChord},
      {"AEditTempo", EditSelectedTempo},
      {"AEditVorschlag", EditSelectedVorschlag},
      {"AEditBarre", EditSelectedBarre},
      {"AEditFlajolet", EditSelectedFlajolet},
  };
  for (const auto& [action, edit] : editors)
    main_.ItemEditors[action] = [this, edit](TQSScore& score) { edit(score, main_.settings_); };
  // The captions come from the language files by the items' names.
  for (const TItemEdit& edit : kItemEdits) {
    item(root, edit.Item, "")->OnClick = [this, action = std::string(edit.Action)](TObject*) {
      RunItemEdit(action);
    };
  }
  separator(root, "MIWindowSeparator0");
  item(root, "MIPoint", "")->OnClick = [this](TObject*) {
    if (TECCharButton* point = PointButton(main_.PaletteOf(main_.ActiveTool()))) {
      point->SetDown(true);
      point->Click();
    }
  };
  TECMenuItem* durations = item(root, "MIDuration", "");
  for (int i = 0; i < 7; ++i) {
    TECMenuItem* d = item(durations, kDurationItems[i], "");
    d->SetKind(ikCheckBox);
    d->OnClick = [this, ticks = 512 >> i](TObject*) {
      if (auto* notes = dynamic_cast<TFNotes*>(main_.Palette(main_.PaletteIndex("Notes")))) notes->SetDuration(ticks);
    };
  }
  TECMenuItem* frets = item(root, "MIFret", "");
  for (int f = 0; f < kFretCount; ++f) {
    TECMenuItem* fret = item(frets, "MIFret" + std::to_string(f), std::to_string(f));
    fret->SetKind(ikCheckBox);
    fret->OnClick = [this, f](TObject*) {
      if (TQSWindow* view = main_.ActiveScoreWindow()) view->SetFret(f);
    };
  }
  separator(root, "MIWindowSeparator3");
  for (const char* name : {"ACut", "ACopy", "APaste", "-", "ADelete", "-"}) root->Add(main_.Commands().Window.MenuItemFor(name, "CMWindow"));
  // The bookmarks: their submenus take their captions from the commands.
  TECMenuItem* gotoMarks = item(root, "CMWindowGotoBookmarks", "");
  TECMenuItem* toggleMarks = item(root, "CMWindowToggleBookmarks", "");
  for (int i = 0; i < 10; ++i) {
    TECMenuItem* go = item(gotoMarks, "CMWindowGotoBookmark" + std::to_string(i), std::to_string(i));
    go->SetKind(ikCheckBox);
    go->OnClick = [this, i](TObject*) {
      if (TQSScore* score = main_.ActiveScore()) score->GotoBookmark(i);
    };
    TECMenuItem* set = item(toggleMarks, "CMWindowToggleBookmark" + std::to_string(i), std::to_string(i));
    set->SetKind(ikCheckBox);
    set->OnClick = [this, i](TObject*) {
      if (TQSScore* score = main_.ActiveScore()) score->SetBookmark(i);
    };
  }
  for (const char* name : {"-", "AAddMeasure", "ADeleteMeasure", "AMeasureProperties", "-", "AAddPage", "ADeletePage"})
    root->Add(main_.Commands().Window.MenuItemFor(name, "CMWindow"));
}

void TViewCommands::RunItemEdit(const std::string& action) {
  TQSWindow* view = main_.ActiveScoreWindow();
  if (!view || !view->Score) return;
  try {
    auto edit = main_.ItemEditors.find(action);
    if (edit != main_.ItemEditors.end() && edit->second) edit->second(*view->Score);
  } catch (const std::exception& e) {
    main_.ShowError(UserErrorText(e));
  }
}

void TViewCommands::ShowViewMenu(TQSWindow& view, int x, int y) {
  if (!main_.CMWindow) return;
  auto find = [this](const std::string& name) { return dynamic_cast<TECMenuItem*>(main_.FindComponent(name)); };
  main_.UpdateActionStates();
  bool anyEdit = false;
  for (const TItemEdit& edit : kItemEdits) {
    TECMenuItem* it = find(edit.Item);
    if (!it) continue;
    const bool shown = view.SelectionHasKind(edit.First, edit.Last);
    it->SetVisible(shown);
    // An edit without a dialog stays greyed.
    const auto editor = main_.ItemEditors.find(edit.Action);
    it->SetEnabled(editor != main_.ItemEditors.end() && editor->second);
    anyEdit = anyEdit || shown;
  }
  if (TECMenuItem* s = find("MIWindowSeparator0")) s->SetVisible(anyEdit);
  TECCharButton* point = PointButton(main_.PaletteOf(main_.ActiveTool()));
  const bool pointShown = !(point && point->Down());
  auto* notes = dynamic_cast<TFNotes*>(main_.Palette(main_.PaletteIndex("Notes")));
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
    if (TAction* action = main_.FindAction(std::string("A") + name))
      if (TECMenuItem* it = find(std::string("CMWindow") + name)) it->SetCaption(action->Caption());
  const TPoint at = view.ClientToScreen(TPoint{x, y});
  main_.CMWindow->Popup(at.X, at.Y, &view);
}

}  // namespace qs
