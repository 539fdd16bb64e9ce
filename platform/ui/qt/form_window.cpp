// A form's dialog: the redraw from the model, the focus changes and the
// window's own events (a click on its face, Enter and Escape no control
// took, its close box) that go back to it. Its widgets are made in
// form_build.cpp and placed in form_layout.cpp.
#include "platform/ui/qt/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <map>

#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/dispatch.h"
#include "platform/ui/qt/keyboard_return.h"
#include "platform/ui/qt/keys.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/qt_frontend.h"

namespace tds::ui::qt {

namespace {

std::vector<FormWindow*>& windows() {
    static std::vector<FormWindow*> all;
    return all;
}

// Whether this desktop has the font of that name; asked once per name, as
// matching a font is slow and every redraw asks it of every control.
bool hasFont(const std::string& name) {
    static std::map<std::string, bool> known;
    auto it = known.find(name);
    if (it == known.end())
        it = known.emplace(name, QFontInfo(QFont(QString::fromStdString(name))).exactMatch()).first;
    return it->second;
}

}  // namespace

FormWindow::FormWindow(Form& form, bool modal) : form_(form), modal_(modal) {
    setObjectName(QString::fromStdString(form.Name()));
    setModal(modal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The title bar the form gives its window, its buttons exactly (Qt asks
    // the window manager through the Motif hints): no close box without the
    // form's control box, no minimise or maximise where it has none. A
    // manager that offers them all the same is answered by closeEvent and
    // changeEvent.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form.ControlBox()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.minimisable()) flags |= Qt::WindowMinimizeButtonHint;
    if (form.maximisable()) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    // A window without its icon (a fixed dialog) draws an empty one.
    if (!form.ShowIcon()) {
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        setWindowIcon(QIcon(none));
    }
    windows().push_back(this);
    build();
}

FormWindow::~FormWindow() {
    auto& all = windows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<FormWindow*>& FormWindow::openWindows() {
    return windows();
}

FormWindow* FormWindow::windowOf(const Form& form) {
    for (FormWindow* w : windows())
        if (&w->form() == &form) return w;
    return nullptr;
}

Binding* FormWindow::bindingOf(const Control* control) const {
    auto it = byControl_.find(control);
    return it == byControl_.end() ? nullptr : it->second;
}

QWidget* FormWindow::widgetOf(const Control& control) const {
    const Binding* b = bindingOf(&control);
    return b ? b->widget : nullptr;
}

Binding* FormWindow::bindingOfWidget(const QWidget* widget) const {
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        auto it = byWidget_.find(w);
        if (it != byWidget_.end()) return it->second;
    }
    return nullptr;
}

bool FormWindow::formOpen() const {
    return form_.Loaded() && form_.Visible();
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
    backgroundPressed_ = event->button() == Qt::LeftButton && onBackground(event->position());
    QDialog::mousePressEvent(event);
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked =
        backgroundPressed_ && event->button() == Qt::LeftButton && onBackground(event->position());
    backgroundPressed_ = false;
    QDialog::mouseReleaseEvent(event);
    if (clicked && formOpen()) dispatchUserAction(form_, [this] { form_.userClick(); });
}

bool FormWindow::onBackground(const QPointF& at) const {
    // Clicks a control does not take come up to the window: only the window's
    // own face counts.
    const QWidget* hit = childAt(at.toPoint());
    return !hit || hit == body_;
}

void FormWindow::syncCommon(Binding& b) {
    Control& c = *b.control;
    if (!b.widget) return;
    applyGeometry(b);
    if (b.widget->isVisibleTo(b.widget->parentWidget()) != c.Visible())
        b.widget->setVisible(c.Visible());
    if (b.widget->isEnabled() != c.Enabled()) b.widget->setEnabled(c.Enabled());
    const QString tip = QString::fromStdString(c.ToolTipText());
    if (b.widget->toolTip() != tip) b.widget->setToolTip(tip);
    QFont font = b.widget->font();
    const double points = c.FontSize() > 0 ? c.FontSize() : 8.25;
    // The windows were sized for a narrow bitmap font: where the model names
    // it (or a font this desktop lacks), the desktop's font is drawn condensed.
    const int stretch = hasFont(c.FontName()) ? QFont::Unstretched : QFont::SemiCondensed;
    if (font.pointSizeF() != points || font.bold() != c.FontBold() || font.stretch() != stretch) {
        font.setPointSizeF(points);
        font.setBold(c.FontBold());
        font.setStretch(stretch);
        b.widget->setFont(font);
    }
    // Colours the model sets itself; system colours keep the desktop's palette.
    QPalette palette = b.widget->palette();
    bool changed = false;
    if (!isSystemColour(c.ForeColor()) &&
        palette.color(QPalette::WindowText) != qtColour(c.ForeColor())) {
        palette.setColor(QPalette::WindowText, qtColour(c.ForeColor()));
        palette.setColor(QPalette::Text, qtColour(c.ForeColor()));
        palette.setColor(QPalette::ButtonText, qtColour(c.ForeColor()));
        changed = true;
    }
    if (!isSystemColour(c.BackColor()) &&
        palette.color(QPalette::Window) != qtColour(c.BackColor())) {
        palette.setColor(QPalette::Window, qtColour(c.BackColor()));
        palette.setColor(QPalette::Base, qtColour(c.BackColor()));
        palette.setColor(QPalette::Button, qtColour(c.BackColor()));
        b.widget->setAutoFillBackground(true);
        changed = true;
    }
    if (changed) b.widget->setPalette(palette);
}

void FormWindow::syncFromModel() {
    if (!formOpen()) {
        if (isVisible() || modal_) {
            syncing_ = true;
            if (modal_)
                done(0);
            else
                hide();
            syncing_ = false;
        }
        return;
    }
    syncing_ = true;
    const QString title = QString::fromStdString(form_.Caption());
    if (windowTitle() != title) setWindowTitle(title);
    // A window the model colours (a white dialog) has its face in that
    // colour; its labels and frames stand on it.
    if (!isSystemColour(form_.BackColor()) &&
        palette().color(QPalette::Window) != qtColour(form_.BackColor())) {
        QPalette face = palette();
        face.setColor(QPalette::Window, qtColour(form_.BackColor()));
        setPalette(face);
        setAutoFillBackground(true);
    }
    if (isEnabled() != form_.Enabled()) {
        setEnabled(form_.Enabled());
        // Disabling the window took the keyboard focus off its controls (a
        // window busy with a computation); enabled again, its active control
        // has the focus back, so the person's next key reaches it.
        if (form_.Enabled()) shownActive_ = nullptr;
    }
    for (auto& b : bindings_) {
        syncCommon(*b);
        if (b->sync) b->sync();
    }
    for (auto& [menu, entries] : topMenus_) {
        entries->menuAction()->setText(QString::fromStdString(menu->Caption()));
        entries->menuAction()->setVisible(menu->Visible());
        entries->menuAction()->setEnabled(menu->Enabled());
    }
    for (auto& [t, timer] : timers_) {
        if (t->running()) {
            if (!timer->isActive() || timer->interval() != t->Interval())
                timer->start(t->Interval());
        } else if (timer->isActive()) {
            timer->stop();
        }
    }
    const bool busy = form_.MousePointer() == vbHourglass;
    if (busy && (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != Qt::WaitCursor))
        setCursor(Qt::WaitCursor);
    else if (!busy && testAttribute(Qt::WA_SetCursor))
        unsetCursor();
    Control* active = form_.ActiveControl();
    if (active != shownActive_) {
        shownActive_ = active;
        if (Binding* b = bindingOf(active); b && b->focus) {
            restoringFocus_ = true;
            b->focus->setFocus(Qt::OtherFocusReason);
            restoringFocus_ = false;
        }
    }
    syncing_ = false;
    // The active control was hidden or disabled and Qt gave the focus to the
    // next control: the model's focus moves there too, as VB moves it on.
    if (QWidget* to = focusMovedWhileSyncing_; to) {
        focusMovedWhileSyncing_ = nullptr;
        const Binding* active = bindingOf(form_.ActiveControl());
        const bool lost =
            !active || !active->focus || !active->focus->isVisible() || !active->focus->isEnabled();
        if (lost && to->hasFocus()) focusMoved(nullptr, to);
    }
}

void FormWindow::focusMoved(QWidget* from, QWidget* to) {
    if (restoringFocus_ || !formOpen()) return;
    if (syncing_) {
        focusMovedWhileSyncing_ = to;
        return;
    }
    Binding* target = bindingOfWidget(to);
    if (!target || !target->control->focusable()) return;
    Control* control = target->control;
    if (form_.ActiveControl() == control) return;
    bool moved = true;
    Form::dispatch([&] { moved = form_.moveFocus(control); });
    if (!moved) {
        refusedFocus = control;
        if (Binding* back = bindingOf(form_.ActiveControl()); back && back->focus) {
            restoringFocus_ = true;
            back->focus->setFocus(Qt::OtherFocusReason);
            restoringFocus_ = false;
        }
    }
    shownActive_ = form_.ActiveControl();
    syncAll();
}

bool FormWindow::event(QEvent* event) {
    // Qt gives the focus to the window's last focused widget once every
    // widget has heard of the activation, and to the next control when that
    // widget is gone or hidden (a cell's editor that closed meanwhile).
    if (event->type() == QEvent::WindowActivate && formOpen() && !syncing_) {
        const Binding* active = bindingOf(form_.ActiveControl());
        QWidget* has = focusWidget();
        if (active && active->focus && active->focus->isVisible() && active->focus->isEnabled() &&
            (!has || !has->isVisible() || bindingOfWidget(has) != active)) {
            restoringFocus_ = true;
            active->focus->setFocus(Qt::ActiveWindowFocusReason);
            restoringFocus_ = false;
        }
    }
    return QDialog::event(event);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Keys no control took (no control has the focus): Enter and Escape still
    // reach the Default and Cancel buttons.
    const int code = vbKeyOf(event->key());
    if (code == vbKeyReturn || code == vbKeyEscape) {
        dispatchUserAction(form_, [&] { form_.pressKey(code, vbShiftOf(event->modifiers())); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (syncing_ || !formOpen()) {
        event->accept();
        return;
    }
    dispatchUserAction(form_, [this] { form_.userClose(); });
}

void FormWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A window manager that offers minimising on every window (openbox does,
    // whatever the window asks) minimises a dialog with its owners: the whole
    // program would vanish from the screen. A window without a minimise
    // button comes straight back, the keyboard with it.
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized) ||
        form_.minimisable() || !formOpen())
        return;
    QTimer::singleShot(0, this, [this] {
        if (!formOpen() || !(windowState() & Qt::WindowMinimized)) return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        handKeyboardTo(this);
    });
}

void FormWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
}

void FormWindow::redrawAll() {
    // Forms shown modeless since the last redraw get a window of their own.
    for (Form* f : Form::loadedForms()) {
        if (f->Visible() && !f->isModal() && !windowOf(*f)) {
            auto* w = new FormWindow(*f, false);
            w->setAttribute(Qt::WA_DeleteOnClose, true);
            w->syncFromModel();
            // It stands above the window in front, the one that showed it (a
            // run's progress above the window that started the run), as a
            // window manager keeps a window above the one it belongs to.
            QWidget* owner = QApplication::activeModalWidget();
            if (!owner) owner = QApplication::activeWindow();
            if (owner && owner != w && owner->windowHandle()) {
                w->winId();
                w->windowHandle()->setTransientParent(owner->windowHandle());
            }
            w->show();
        }
    }
    const std::vector<FormWindow*> all = windows();
    for (FormWindow* w : all) {
        if (std::find(windows().begin(), windows().end(), w) == windows().end()) continue;
        w->syncFromModel();
        if (!w->modal_ && !w->formOpen()) {
            w->close();
            w->deleteLater();
        }
    }
}

}  // namespace tds::ui::qt
