// The keys of a control's widget on their way to the model.
#include "platform/ui/qt/key_router.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/controls.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/keys.h"

namespace tds::ui::qt {

KeyRouter::KeyRouter(FormWindow& window, Binding& binding)
    : QObject(binding.widget), w_(window), b_(binding) {}

bool KeyRouter::eventFilter(QObject* target, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (replaying_) return false;
    // A modifier alone (the Shift before a capital) neither ends an edit
    // nor reaches the model: it acts with the key that follows.
    if (modifierAlone(key->key())) return false;
    // A cell's typed text reaches the sheet before the key acts on it
    // (Escape drops it: the cell's editor has closed unconfirmed).
    if (key->key() != Qt::Key_Escape && !commitOpenEdits()) {
        syncAll();
        return true;
    }
    // A focus move refused earlier belongs to that earlier key or click.
    w_.refusedFocus = nullptr;
    Control& control = *b_.control;
    Form& form = w_.form();
    const int code = vbKeyOf(key->key());
    const int shift = vbShiftOf(key->modifiers());
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    if (code == vbKeyReturn || code == vbKeyEscape) {
        dispatchUserAction(form, [&] { form.pressKey(code, shift); });
        return true;
    }
    if (shift & vbAltMask) return false;  // access keys: Qt's shortcuts
    // During a run a key reaches only a control usable then (a text box).
    if (runUnderWay() && !control.usableDuringRun()) return true;
    if (auto* mask = dynamic_cast<MaskEdBox*>(&control)) return maskedKey(*mask, *key, code, shift);
    // Keys the control handles itself (the grid's moves and clears; it raises KeyDown).
    if (b_.key && b_.key(code, shift)) return true;
    if (code != 0) {
        int keyCode = code;
        Form::dispatch([&] {
            if (form.KeyPreview() && form.onKeyDown) form.onKeyDown(keyCode, shift);
            if (keyCode != 0 && control.onKeyDown) control.onKeyDown(keyCode, shift);
        });
        if (keyCode == 0) {
            syncAll();
            return true;
        }
    }
    const QString text = key->text();
    if (text.size() == 1 &&
        (text[0].unicode() == 8 || (text[0].unicode() >= 32 && text[0].unicode() < 127))) {
        int ascii = text[0].unicode();
        const int typed = ascii;
        Form::dispatch([&] {
            if (form.KeyPreview() && form.onKeyPress) form.onKeyPress(ascii);
            if (ascii != 0 && control.onKeyPress) control.onKeyPress(ascii);
        });
        if (ascii == 0 || ascii != typed) {
            syncAll();
            if (ascii > 0 && ascii < 127) {
                // The handler changed the character: the widget gets the new one.
                QKeyEvent changed(QEvent::KeyPress, 0, key->modifiers(), QString(QChar(ascii)));
                replaying_ = true;
                QApplication::sendEvent(target, &changed);
                replaying_ = false;
            }
            return true;
        }
    }
    syncAll();
    return false;
}

bool KeyRouter::maskedKey(MaskEdBox& box, QKeyEvent& key, int code, int shift) {
    const QString text = key.text();
    // Ctrl with a letter is the box's own command (Ctrl+A selects all), not typing.
    if (!(shift & vbCtrlMask) && text.size() == 1 && text[0].unicode() >= 32 &&
        text[0].unicode() < 127) {
        dispatchUserAction(box, [&] { box.typeText(text.toStdString()); });
        return true;
    }
    switch (code) {
        case vbKeyBack:
        case vbKeyDelete:
        case vbKeyLeft:
        case vbKeyRight:
        case vbKeyHome:
        case vbKeyEnd:
            dispatchUserAction(box, [&] { box.pressKey(code, shift); });
            return true;
        default:
            return false;
    }
}

}  // namespace tds::ui::qt
