#pragma once
// The Qt window of one form of the window model, and the widget of each of its
// controls. Internal to the frontend.
#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

class QMenu;
class QMenuBar;
class QTimer;

namespace tds::ui::qt {

// One control and the widget that draws it.
struct Binding {
    Control* control = nullptr;
    QWidget* widget = nullptr;   // placed in its container
    QWidget* focus = nullptr;    // the part that takes the keyboard focus (null: none)
    QWidget* inner = nullptr;    // where children of a frame or picture box go
    bool autoPlaced = false;     // the model gave no size: laid out by the frontend
    std::function<void()> sync;  // model -> widget, for the control's own properties
};

class FormWindow : public QDialog {
  public:
    FormWindow(Form& form, bool modal);
    ~FormWindow() override;

    Form& form() const { return form_; }
    const std::vector<std::unique_ptr<Binding>>& bindings() const { return bindings_; }
    Binding* bindingOf(const Control* control) const;
    Binding* bindingOfWidget(const QWidget* widget) const;

    // Redraws the window from the model; closes it when its form unloaded or hid.
    void syncFromModel();
    // Whether the form still wants its window.
    bool formOpen() const;
    // True while widgets are being set from the model (their signals are not
    // a person's doing).
    bool syncing() const { return syncing_; }

    // Every open form window, oldest first.
    static const std::vector<FormWindow*>& openWindows();
    static FormWindow* windowOf(const Form& form);
    // Redraws every open window, closes those whose forms are gone, and opens
    // windows for forms shown modeless since.
    static void syncAll();
    // Runs `action` as a person's doing: inside the model's dispatcher (an
    // escaping error becomes one message box), then every window is redrawn.
    static void act(const std::function<void()>& action);

    // Whether a point of the window is its face, where no control is.
    bool onBackground(const QPointF& at) const;

    // A focus change inside the window, as Qt reports it.
    void focusMoved(QWidget* from, QWidget* to);
    // The control whose click must be skipped: its focus move was refused.
    Control* refusedFocus = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A click on the window's face (on no control) is the form's Click.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override {}  // Escape belongs to the model's Cancel button

  private:
    void build();
    void layout();
    // Docked picture boxes and the body under the menu bar, for the window's inside size.
    void placeBody(int width, int height);
    void applyGeometry(Binding& b);
    void syncCommon(Binding& b);

    Form& form_;
    bool modal_;
    bool syncing_ = false;
    bool restoringFocus_ = false;
    // Where Qt moved the focus while the window was being redrawn (off a
    // control the model hid or disabled); the model follows once it is done.
    QPointer<QWidget> focusMovedWhileSyncing_;
    bool laidOut_ = false;
    bool backgroundPressed_ = false;
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::map<const Control*, Binding*> byControl_;
    std::map<const QWidget*, Binding*> byWidget_;
    std::vector<std::pair<Timer*, QTimer*>> timers_;
    Control* shownActive_ = nullptr;
    QWidget* body_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::vector<std::pair<Menu*, QMenu*>> topMenus_;
};

// Counts the turns of the event loop: it goes up each time the loop waits
// for events and each time a person's action starts. Code that pumps events
// in a loop runs within one turn; DoEvents paces its redraws by it.
std::uint64_t eventLoopTurns();

// Builds the widget of one control (its kind's own widget, its events wired
// to the model's user actions). Defined in control_widgets.cpp.
std::unique_ptr<Binding> makeBinding(FormWindow& window, Control& control, QWidget* parent);

// The frame a window manager draws round a window, in twips at the screen's DPI.
WindowFrame windowFrameTwips();

// Key codes between Qt and the model.
int vbKeyOf(int qtKey);
int vbShiftOf(Qt::KeyboardModifiers modifiers);

}  // namespace tds::ui::qt
