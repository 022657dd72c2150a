/*
 * Translates Qt mouse buttons, modifier keys and key codes into 16-bit numeric codes. Buttons use
 * bits with left 1, right 2 and middle 4, and modifiers use shift 1, control 2 and alt 4. Keys
 * outside the tables map to 0.
 */
#include "hostinput.h"

namespace shop::hostinput {

qint16 buttonCode(Qt::MouseButton b)
{
    // One button gives one code; buttonMask below ORs the same bits for several held buttons, so
    // left plus middle gives 5.
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

qint16 buttonMask(Qt::MouseButtons bs)
{
    qint16 m = 0;
    if (bs & Qt::LeftButton) m |= 1;
    if (bs & Qt::RightButton) m |= 2;
    if (bs & Qt::MiddleButton) m |= 4;
    return m;
}

qint16 shiftState(Qt::KeyboardModifiers m)
{
    qint16 s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

qint16 virtualKeyCode(int k, Qt::KeyboardModifiers modifiers)
{
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space) {
        // Keypad digits move to 96 and up, so keypad 7 gives 103, while the top-row 7 keeps Qt's
        // own code. Letters and space also pass through unchanged.
        if ((modifiers & Qt::KeypadModifier) && k >= Qt::Key_0 && k <= Qt::Key_9)
            return qint16(96 + (k - Qt::Key_0));
        return qint16(k);
    }
    // F1 gives 112 and F24 gives 135.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return qint16(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return 8;
    // Tab and Backtab share 9, and Return and Enter share 13.
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period: return 110;
    case Qt::Key_Slash: return 111;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return 0;
    }
}

} // namespace shop::hostinput
