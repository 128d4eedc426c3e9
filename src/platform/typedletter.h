#pragma once
// The character a key types in the keyboard's current layout, for the
// handlers of that key: a menu's underlined letter may be a Cyrillic one,
// which has no virtual key code of its own.

namespace qs {

// While a key press is handled: the letter or digit it types (also with
// Alt held, "ф" on a Russian layout), else 0; 0 outside a key press.
char16_t TypedLetter();

}  // namespace qs
