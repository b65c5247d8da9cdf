// The keyboard's way through a form: Tab and Shift+Tab move the focus along the form's tab order
// (FormSpec::tabOrder), and the focus cues follow the system's rule: hidden until the keyboard is
// used in the window, then shown for the rest of its life.
#pragma once

#include <windows.h>

namespace ui {

class Form;

// For the message loops, before a message is translated: notes whether the keyboard or the mouse
// was used last, and moves the focus on Tab and Shift+Tab in a form. True when the message was
// used.
bool TranslateNavigationKey(const MSG& message);
// Whether the last input seen was a key (a form opened by it shows its focus cues at once).
bool LastInputWasKeyboard();

// Moves the focus to the next control of the form's tab order (the previous one backwards),
// wrapping at either end, and shows the form's focus cues.
void MoveFocus(Form& form, bool backwards);

// Draws a focus rectangle inside rect, inset by the focus inset at dpi.
void DrawFocusCue(HDC dc, RECT rect, int dpi);
// The focus rectangle lies this far inside a control (3 pixels at 96 DPI).
int FocusInset(int dpi);

}  // namespace ui
