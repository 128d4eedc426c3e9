#pragma once
// The pieces the program's forms are built from: a form is a table of its
// controls (kind, name, place), its bindings to the settings and its
// handlers. Captions, hints and list items come from the language files
// (English included) through the form's language component, never from
// code.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/strings.h"
#include "platform/comctrls.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "uikit/interface.h"
#include "uikit/language.h"
#include "uikit/lrf.h"
#include "uikit/settings.h"
#include "uikit/skin.h"

namespace qs {

// A control owned by owner (which frees it) and shown on parent.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}
// A control owned by its parent.
template <class T>
T* Make(TWinControl* parent, const char* name, int left, int top, int width, int height) {
  return Make<T>(parent, parent, name, left, top, width, height);
}

// A label; its caption comes from the language file.
inline TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                         int height = 16) {
  return Make<TLabel>(owner, parent, name, left, top, width, height);
}
inline TLabel* MakeLabel(TWinControl* parent, const char* name, int left, int top, int width, int height = 16) {
  return MakeLabel(parent, parent, name, left, top, width, height);
}

// One row of a form's control table: the kind (by the field it fills), the
// component name and the place. The form owns every control; a row shows
// on the form unless In names another parent (a group box or a panel made
// by an earlier row). Rows are made in order, so the table is also the tab
// order of the controls that Tab marks.
struct TControlRow {
  std::function<TControl*(TComponent* owner)> New;
  const char* Name;
  int Left, Top, Width, Height;
  std::function<TWinControl*()> Parent;  // empty: the form
  bool TabStop = false;

  TControlRow& Tab() {
    TabStop = true;
    return *this;
  }
  template <class P>
  TControlRow& In(P*& parent) {
    Parent = [&parent]() -> TWinControl* { return parent; };
    return *this;
  }
};

template <class T>
TControlRow Row(T*& field, const char* name, int left, int top, int width, int height) {
  return {[&field](TComponent* owner) -> TControl* {
            field = new T(owner);
            return field;
          },
          name, left, top, width, height};
}

// Makes the controls of rows on form, in order.
inline void MakeControls(TWinControl& form, std::initializer_list<TControlRow> rows) {
  for (const TControlRow& row : rows) {
    TControl* c = row.New(&form);
    c->SetName(row.Name);
    c->SetParent(row.Parent ? row.Parent() : &form);
    c->SetBounds(row.Left, row.Top, row.Width, row.Height);
    if (row.TabStop)
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->SetTabStop(true);
  }
}

// A form's controls bound to fields of settings sections: Load puts the
// fields into the controls, Store writes what the controls hold back
// through the program's settings (only what changed reaches the file).
// Without settings, Load leaves the controls as made and Store keeps
// nothing.
class TFormBindings {
 public:
  explicit TFormBindings(TSettings* settings) : settings_(settings) {}
  TFormBindings(const TFormBindings&) = delete;
  TFormBindings& operator=(const TFormBindings&) = delete;
  TSettings* Settings() const { return settings_; }

  template <class S>
  void Check(TCheckBox* box, S& section, bool S::*field) {
    Add(section, [box, &section, field] { box->SetChecked(section.*field); },
        [this, box, &section, field] { settings_->Set(section, field, box->Checked()); });
  }
  // A number shown in an up-down (and so its field).
  template <class S>
  void Number(TUpDown* ud, S& section, int S::*field) {
    Add(section, [ud, &section, field] { ud->SetPosition(section.*field); },
        [this, ud, &section, field] { settings_->Set(section, field, ud->Position()); });
  }
  template <class S>
  void Text(TEdit* edit, S& section, std::string S::*field) {
    Add(section, [edit, &section, field] { edit->SetText(section.*field); },
        [this, edit, &section, field] { settings_->Set(section, field, edit->Text()); });
  }
  // The index chosen in a list, a combo box or a radio group.
  template <class C, class S>
  void Index(C* list, S& section, int S::*field) {
    Add(section, [list, &section, field] { list->SetItemIndex(section.*field); },
        [this, list, &section, field] { settings_->Set(section, field, list->ItemIndex()); });
  }
  // Any other value: load and store say how it goes between the section
  // and the controls.
  template <class S>
  void Custom(S& section, std::function<void()> load, std::function<void()> store) {
    Add(section, std::move(load), std::move(store));
  }

  void Load() const {
    if (!settings_) return;
    for (const auto& b : bindings_) b.Load();
  }
  void Store() const {
    if (!settings_) return;
    for (const auto& b : bindings_) b.Store();
  }

 private:
  struct TBinding {
    std::function<void()> Load, Store;
  };
  template <class S>
  void Add(S& section, std::function<void()> load, std::function<void()> store) {
    // Each section is read from the file once, when its first control binds.
    if (settings_ && loadedSections_.end() == std::find(loadedSections_.begin(), loadedSections_.end(), &section)) {
      settings_->Load(section);
      loadedSections_.push_back(&section);
    }
    bindings_.push_back({std::move(load), std::move(store)});
  }
  TSettings* settings_;
  std::vector<TBinding> bindings_;
  std::vector<const void*> loadedSections_;
};

// An up-down joined to the right of its edit field, counting from min to
// max and showing position there.
inline TUpDown* MakeUpDown(TComponent* owner, TWinControl* parent, const char* name, TEdit* edit, int min, int max,
                           int position) {
  auto* ud = Make<TUpDown>(owner, parent, name, edit->Left() + edit->Width(), edit->Top(), 17, edit->Height());
  ud->Min = min;
  ud->Max = max;
  ud->SetAssociate(edit);
  ud->SetPosition(position);
  return ud;
}
inline TUpDown* MakeUpDown(TComponent* owner, TWinControl* parent, const char* name, TEdit* edit, int min, int max) {
  return MakeUpDown(owner, parent, name, edit, min, max, min);
}

// The number typed into an up-down's field, within the up-down's bounds; a
// text that is no number leaves the up-down's own position.
inline int TypedNumber(const TEdit& edit, const TUpDown& ud) {
  return std::clamp(StrToIntSafe(Trim(edit.Text()), ud.Position()), ud.Min, ud.Max);
}

// The place kept for form under section of settings comes back; the form
// keeps its own size, or with RestoreFormBounds takes the kept size too.
// False (and nothing happens) without settings or a kept place.
inline bool RestoreFormPlace(TCustomForm& form, TSettings* settings, const std::string& section) {
  return settings && settings->RestorePlace(form, section);
}
inline bool RestoreFormBounds(TCustomForm& form, TSettings* settings, const std::string& section) {
  return settings && settings->RestoreBounds(form, section);
}
inline void StoreFormBounds(const TCustomForm& form, TSettings* settings, const std::string& section) {
  if (settings) settings->StoreBounds(form, section);
}

// The default button ("BBOk") and the Cancel button ("BBCancel", closing
// with mrCancel), 75 x 25 each.
inline TButton* MakeOkButton(TWinControl* parent, const char* caption, int left, int top) {
  TButton* b = Make<TButton>(parent, "BBOk", left, top, 75, 25);
  b->SetCaption(caption);
  b->SetDefault(true);
  b->SetTabStop(true);
  return b;
}
inline TButton* MakeCancelButton(TWinControl* parent, int left, int top) {
  TButton* b = Make<TButton>(parent, "BBCancel", left, top, 75, 25);
  b->SetCaption("Cancel");
  b->Cancel = true;
  b->ModalResult = mrCancel;
  b->SetTabStop(true);
  return b;
}

// The form's translator, loaded in the program's language over English.
inline TECFormLanguage* MakeFormLanguage(TComponent* form, const char* name) {
  auto* language = new TECFormLanguage(form);
  language->SetName(name);
  language->EnglishUnderneath = true;
  language->SetExLanguage(kDefaultLanguage);
  language->Loaded();
  return language;
}

// The frame of the program's tool windows; its second caption button
// docks the window (dock is called). Returns the frame (null without one).
inline TECFormDesigner* ApplyToolSkin(TCustomForm& form, std::function<void()> dock) {
  TECFormDesigner* skin = ApplySkinTemplate(form, skinkind::Tool);
  if (skin && skin->Buttons().Count() > 1)
    skin->Buttons().Items(1)->OnClick = [dock = std::move(dock)](TObject*) {
      if (dock) dock();
    };
  return skin;
}

// A drop-down: a borderless form that closes on Esc and when it loses the
// activation (unless keepOpen says so, as while a chooser of its own is
// open), and frees itself on closing.
inline void MakeDropDown(TForm& form, std::function<bool()> keepOpen = {}) {
  form.SetBorderStyle(bsNone);
  form.KeyPreview = true;
  form.OnKeyDown = [&form](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    key = 0;
    form.Close();
  };
  form.OnDeactivate = [&form, keepOpen = std::move(keepOpen)](TObject*) {
    if (!keepOpen || !keepOpen()) form.Close();
  };
  form.OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
}

// A row of a control the form does not keep a field for (most labels).
template <class T>
TControlRow Row(const char* name, int left, int top, int width, int height) {
  return {[](TComponent* owner) -> TControl* { return new T(owner); }, name, left, top, width, height, {}};
}


// A dialog's frame: its name (which names its language record), a fixed
// border, centred on the screen, its client size and the program's skin.
// The caption comes from the language file.
inline void SetUpDialog(TForm& form, const char* name, int width, int height) {
  form.SetName(name);
  form.SetBorderStyle(bsDialog);
  form.SetPosition(poScreenCenter);
  form.SetClientWidth(width);
  form.SetClientHeight(height);
  ApplySkinTemplate(form, skinkind::Normal);
}

// The default button ("BBOk"); its caption comes from the language file.
inline TButton* MakeOkButton(TWinControl* parent, int left, int top) { return MakeOkButton(parent, "", left, top); }

}  // namespace qs
