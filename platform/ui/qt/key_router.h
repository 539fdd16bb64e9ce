#pragma once
// The keys of a control's widget on their way to the model: Enter and Escape
// swallowed for the form (its Default and Cancel buttons), KeyDown and
// KeyPress raised for every other key before the widget reacts to it, a
// masked box edited through its mask. Internal to the frontend.
#include <QObject>

class QKeyEvent;

namespace tds::ui {
class MaskEdBox;
}

namespace tds::ui::qt {

class FormWindow;
struct Binding;

// Installed on the widget that takes the control's keys (Binding::focus).
class KeyRouter : public QObject {
  public:
    KeyRouter(FormWindow& window, Binding& binding);
    bool eventFilter(QObject* target, QEvent* event) override;

  private:
    // A masked box edits through the model: its mask decides what each place takes.
    bool maskedKey(MaskEdBox& box, QKeyEvent& key, int code, int shift);

    FormWindow& w_;
    Binding& b_;
    bool replaying_ = false;
};

}  // namespace tds::ui::qt
