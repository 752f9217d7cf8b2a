#pragma once

// A player's input on the real windows, through the toolkit's test API where it can.

#include <Qt>

#include <string>

class QWidget;

namespace platform {
class Control;
class Form;
}  // namespace platform

namespace support {

// A left click in the middle of a control.
void Click(const platform::Control& control);

// A press and its release at one point of a window's client area.
void PressAt(const platform::Form& form, int x, int y, Qt::MouseButton button = Qt::LeftButton);

// The close box of a window's frame.
void CloseBox(const platform::Form& form);

// Types `text` into a text box over what it holds. QTest knows only the keys of ASCII;
// any other character is a key that sends its text, as a keyboard layout does.
void TypeInto(QWidget* box, const std::string& text);

// How many of the game's windows are shown.
int VisibleForms();

}  // namespace support
