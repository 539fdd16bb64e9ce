// Key codes and shift states between Qt and the window model.
#include "platform/ui/qt/keys.h"

#include "platform/ui/control.h"

namespace tds::ui::qt {

// Ranges are tested first, because their codes follow by arithmetic; the switch then pairs the
// named keys one by one. Shift, Ctrl and Alt are not part of the result: vbShiftOf gives them
// separately.
int vbKeyOf(int qtKey) {
    // Qt numbers these keys by their ASCII capitals and digits, so Key_A passes through as 65.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // Needs the model's function key codes to be consecutive: F3 gives vbKeyF1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return vbKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace:
            return vbKeyBack;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Backtab; the direction survives only in the shift state.
        case Qt::Key_Backtab:
            return vbKeyTab;
        case Qt::Key_Return:
        // Key_Enter is the one on the keypad.
        case Qt::Key_Enter:
            return vbKeyReturn;
        case Qt::Key_Escape:
            return vbKeyEscape;
        case Qt::Key_Space:
            return vbKeySpace;
        case Qt::Key_PageUp:
            return vbKeyPageUp;
        case Qt::Key_PageDown:
            return vbKeyPageDown;
        case Qt::Key_End:
            return vbKeyEnd;
        case Qt::Key_Home:
            return vbKeyHome;
        case Qt::Key_Left:
            return vbKeyLeft;
        case Qt::Key_Up:
            return vbKeyUp;
        case Qt::Key_Right:
            return vbKeyRight;
        case Qt::Key_Down:
            return vbKeyDown;
        case Qt::Key_Insert:
            return vbKeyInsert;
        case Qt::Key_Delete:
            return vbKeyDelete;
        default:
            return 0;
    }
}

// vbKeyOf returns 0 for these keys as for unknown ones, so its result cannot tell them apart.
bool modifierAlone(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
    }
}

// Masks combine, so Ctrl+Shift gives vbShiftMask | vbCtrlMask; other modifiers, such as Meta or
// keypad, are dropped.
int vbShiftOf(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= vbAltMask;
    return shift;
}

}  // namespace tds::ui::qt
