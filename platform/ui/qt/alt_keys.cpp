// Alt with a key never types in a window of the component.
#include "platform/ui/qt/alt_keys.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/qt/form_window.h"

namespace tds::ui::qt {

namespace {

// Alt with a key never types, in any window of the component and whatever
// takes the key there (a box, a grid's cell, a drop-down list, a date): an
// access key of the window reaches its button or field as Qt's shortcut and
// never arrives as a key; one that names nothing in the window comes as a
// key with Alt and is refused with the desktop's beep, as Windows beeps,
// rather than typed as its letter. Alt with a key that types nothing (Alt+Down
// drops a list) goes to the control. Installed once on the application.
class AltNeverTypes : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // AltGr (Ctrl+Alt on Windows) types the characters of the keyboard's
        // third level; it is no access key.
        if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier)
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint()) return false;
        if (!inComponentWindow(qobject_cast<QWidget*>(target))) return false;
        QApplication::beep();
        return true;
    }

  private:
    // A widget of a form's window, or of a list or calendar dropped down
    // from one (a pop-up's parent is the widget it drops from).
    static bool inComponentWindow(QWidget* w) {
        for (; w; w = w->parentWidget())
            if (dynamic_cast<FormWindow*>(w)) return true;
        return false;
    }
};

}  // namespace

void installAltNeverTypes() {
    static AltNeverTypes* filter = nullptr;
    if (filter || !qApp) return;
    filter = new AltNeverTypes(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace tds::ui::qt
