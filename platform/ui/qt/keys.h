#pragma once
// Key codes and shift states between Qt and the window model (vbKeyReturn,
// vbShiftMask ...). Internal to the frontend.
#include <Qt>

namespace tds::ui::qt {

// The model's key code of a Qt key; 0 for a key the model has no code for.
int vbKeyOf(int qtKey);
// Whether the key is a modifier pressed by itself (Shift, Ctrl, Alt, AltGr,
// Meta, Caps Lock ...): it acts on nothing until another key comes with it.
bool modifierAlone(int qtKey);
// The model's shift state (vbShiftMask, vbCtrlMask, vbAltMask) of Qt's modifiers.
int vbShiftOf(Qt::KeyboardModifiers modifiers);

}  // namespace tds::ui::qt
