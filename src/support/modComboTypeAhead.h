#pragma once

#include <Qt>

class QComboBox;

// Keyboard help for the program's combo boxes.
//
// The date boxes (editable combos) complete what is typed from their lists and select the
// completed tail, so that typing on refines it; keys that lead out of the list are refused.
// The format box (an image combo) jumps by first letter, wrapping at the end, and is cleared
// with Delete or Backspace. An item's key is its Qt::UserRole data, or its text when it
// carries none.
//
// Changes made from the keyboard are announced as the user's own: the date boxes' line
// edits emit textEdited, the format box emits activated.

// `ComboTypeAhead` on every key typed into `cbo` (an editable combo); call once.
void InstallComboTypeAhead(QComboBox* cbo);
// `ImageComboKeyDown` on every key pressed in `icb`; call once.
void InstallImageComboKeyDown(QComboBox* icb);

// The character code to let through for `keyAscii` typed into `cbo`, 0 when the key is
// consumed. Completes the text from the list as described above.
int ComboTypeAhead(QComboBox* cbo, int keyAscii, bool limitToList);

// First-letter search, Delete/Backspace and Enter/Escape in the image combo. `keyCode` is
// the key's code (Qt::Key_A.. and Qt::Key_0.. match the character codes). True when the key
// was acted on.
bool ImageComboKeyDown(QComboBox* icb, int keyCode, Qt::KeyboardModifiers modifiers);
