#pragma once
// The Qt window of one form of the window model: a widget for each of its
// controls (made by control_widgets.h), their places, the redraw from the
// model, and the keys and focus changes that go back to it. Internal to the
// frontend.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/binding.h"

class QMenu;
class QMenuBar;
class QTimer;

namespace tds::ui {
class Timer;
}

namespace tds::ui::qt {

class FormWindow : public QDialog, public WidgetHost {
  public:
    FormWindow(Form& form, bool modal);
    ~FormWindow() override;

    Form& form() const override { return form_; }
    QWidget& face() override { return *this; }
    QWidget* widgetOf(const Control& control) const override;
    const std::vector<std::unique_ptr<Binding>>& bindings() const { return bindings_; }
    Binding* bindingOf(const Control* control) const;
    Binding* bindingOfWidget(const QWidget* widget) const;

    // Redraws the window from the model; closes it when its form unloaded or hid.
    void syncFromModel();
    // Whether the form still wants its window.
    bool formOpen() const;

    // Every open form window, oldest first.
    static const std::vector<FormWindow*>& openWindows();
    static FormWindow* windowOf(const Form& form);
    // Redraws every open window, closes those whose forms are gone, and opens
    // windows for forms shown modeless since: the redraw of dispatch.h's
    // syncAll(), set when the frontend starts.
    static void redrawAll();

    // Whether a point of the window is its face, where no control is.
    bool onBackground(const QPointF& at) const;

    // A focus change inside the window, as Qt reports it.
    void focusMoved(QWidget* from, QWidget* to);

  protected:
    // The window coming back to the front (a message closed, a window it
    // opened gone) gives the focus back to the model's active control, where
    // the person was: the cell a refused text was typed into keeps it, though
    // its editor closed while the message was up, and the focus does not fall
    // to the window's first control.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A click on the window's face (on no control) is the form's Click.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override {}  // Escape belongs to the model's Cancel button

  private:
    void build();
    void layout();
    // The flow layout of the controls the model gives no place, inside
    // `container` (nullptr: the form): the size they need, from its corner.
    QSize flow(Control* container);
    std::vector<Binding*> autoPlacedChildren(Control* container) const;
    QSize flowSize(Binding& b);
    // Docked picture boxes and the body under the menu bar, for the window's inside size.
    void placeBody(int width, int height);
    void applyGeometry(Binding& b);
    void syncCommon(Binding& b);

    Form& form_;
    bool modal_;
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

// The frame a window manager draws round a window, in twips at the screen's DPI.
WindowFrame windowFrameTwips();

}  // namespace tds::ui::qt
