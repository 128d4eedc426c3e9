#pragma once
// For tests: input sent through the window system, as a user's mouse and
// keyboard would send it, to controls on a shown form. Coordinates are the
// control's client coordinates; each call returns after the input has been
// handled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace qs {

class TBitmap;
class TButton;
class TCustomForm;

namespace testdriver {

// Shows the form and waits until the window system shows and activates it.
void ShowAndWait(TCustomForm& form);
void ProcessMessages();
// The shown form as the screen shows it, with its frame: the windows of
// their own open over it (a drop-down list, a picker) are drawn in place;
// a form docked inside another is drawn by its host, where it shows.
std::unique_ptr<TBitmap> GrabAsShown(TCustomForm& form);
// Whether the button is drawn as the default one (with the frame of the
// button Enter presses).
bool ShownAsDefault(const TButton& button);

void MouseDown(TControl& control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
// With the buttons held from earlier MouseDown calls.
void MouseMove(TControl& control, int x, int y, TShiftState shift = 0);
void MouseUp(TControl& control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
void Click(TControl& control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0);
void DoubleClick(TControl& control, int x, int y, TShiftState shift = 0);
// delta in wheel units (WHEEL_DELTA per notch; positive away from the user).
void Wheel(TControl& control, int x, int y, int delta, TShiftState shift = 0);

// To the window that has the keyboard focus in control's form.
void KeyDown(TControl& control, uint16_t vk, TShiftState shift = 0);
void KeyUp(TControl& control, uint16_t vk, TShiftState shift = 0);
void PressKey(TControl& control, uint16_t vk, TShiftState shift = 0);
// Types UTF-8 text character by character, with the modifier keys of
// shift held: each key brings its character as the keyboard's layout types
// it, also with Alt (Alt and a Cyrillic letter on a Russian layout).
void TypeText(TControl& control, const std::string& utf8, TShiftState shift = 0);
// Text composed by an input method and committed to the focused control.
void ComposeText(TControl& control, const std::string& utf8);

// Runs fn from the message loop after ms milliseconds (for answering a
// modal window from inside its own loop).
void Later(std::function<void()> fn, int ms = 0);
// Waits until a modal window (a dialog, a message box) is shown and
// active; false when none appears within the time.
bool WaitForModal(int timeoutMs = 3000);
// Keys and text to the modal window that is active.
void KeyToModal(uint16_t vk, TShiftState shift = 0);
void TypeToModal(const std::string& utf8);
// What the active modal window says: its title, then the texts of its
// labels, buttons and boxes and the headers of its lists, as shown.
std::vector<std::string> ModalTexts();
// The line of the active modal window's list whose first cell is name,
// every column as its detail view shows them, once all of them are filled
// (a file list fills its columns after its names); empty when that does not
// come within the time.
std::vector<std::string> ModalListRow(const std::string& name, int timeoutMs = 5000);
// Whether the active modal window is the toolkit's file dialog.
bool ModalIsFileDialog();
// The active modal file dialog turned to folder, with its box of file
// types at typeIndex (0-based; as it is when negative): once it lists every
// folder and every file of the chosen type that the folder holds, each with
// its type (the list fills its columns after its names), a click on the
// header of sortColumn (none when negative) sorts the list, and its lines
// come back in the order shown, every column as the detail view shows it.
// Empty when that does not come within the time.
std::vector<std::vector<std::string>> ModalFileList(const std::string& folder, int typeIndex = -1, int sortColumn = -1,
                                                    int timeoutMs = 5000);

}  // namespace testdriver
}  // namespace qs
