#pragma once
#include <Qt>
#include <QtGlobal>

// Mouse buttons, shift states and key codes as the shop's host programs
// know them from the desktop the controls came from. Every control reports
// its input events in these numbers.
namespace shop::hostinput {

/// 1 left, 2 right, 4 middle; 0 for buttons the hosts never knew.
qint16 buttonCode(Qt::MouseButton button);
/// The buttons held, as a sum of the codes above.
qint16 buttonMask(Qt::MouseButtons buttons);
/// 1 Shift, 2 Ctrl, 4 Alt, summed.
qint16 shiftState(Qt::KeyboardModifiers modifiers);
/// The desktop's virtual-key code (8 Backspace, 13 Enter, 27 Escape,
/// 32 Space, 48..57 digits, 65..90 letters, 96..105 keypad digits, 112 F1,
/// ...); 0 for a key that has none.
qint16 virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = {});

} // namespace shop::hostinput
