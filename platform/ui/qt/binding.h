#pragma once
// One control of the window model and the Qt widget that draws it, and what
// that widget may ask of the window it sits in. Internal to the frontend.
//
// The widgets of the controls sit below the form window that makes them: they
// see the window only through WidgetHost, and reach the model through the
// dispatch of dispatch.h, so no widget file includes form_window.h.
#include <functional>

class QWidget;

namespace tds::ui {
class Control;
class Form;
}  // namespace tds::ui

namespace tds::ui::qt {

struct Binding {
    Control* control = nullptr;
    QWidget* widget = nullptr;   // placed in its container
    QWidget* focus = nullptr;    // the part that takes the keyboard focus (null: none)
    QWidget* inner = nullptr;    // where children of a frame or picture box go
    bool autoPlaced = false;     // the model gave no size: laid out by the frontend
    std::function<void()> sync;  // model -> widget, for the control's own properties
    // Keys the control handles itself before KeyDown (the grid moves and
    // clears its own cells): true when it took the key. Null: none.
    std::function<bool(int code, int shift)> key;
};

// The window a control's widget sits in, as the widget sees it.
class WidgetHost {
  public:
    virtual ~WidgetHost() = default;
    // The form the window draws.
    virtual Form& form() const = 0;
    // The window's own widget: its screen and its place for pop-ups.
    virtual QWidget& face() = 0;
    // The widget that draws another control of the window (null for none).
    virtual QWidget* widgetOf(const Control& control) const = 0;
    // True while widgets are being set from the model (their signals are not
    // a person's doing).
    bool syncing() const { return syncing_; }
    // The control whose click must be skipped: its focus move was refused.
    Control* refusedFocus = nullptr;

  protected:
    bool syncing_ = false;
};

}  // namespace tds::ui::qt
