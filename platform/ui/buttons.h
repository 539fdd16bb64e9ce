#pragma once
// Command buttons, check boxes and option buttons. See control.h for the
// conventions every control follows.
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tds::ui {

struct CommandButtonData {
    std::string caption;
    bool isDefault = false;
    bool isCancel = false;
    bool actsDuringRun = false;
};

class CommandButton : public StatefulControl<CommandButtonData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "CommandButton"; }
    // A button that stops a run or closes its window (the Cancel button, or
    // one marked actsDuringRun) is pressed while a run is under way.
    bool usableDuringRun() const override { return properties_.actsDuringRun || Cancel(); }
    // Enter on a focused button presses that button, as Space does: while a
    // button has the focus it is the window's default, so a clerk who went
    // to Find (or Cancel) never has his Enter turned into the window's Ok.
    bool takesEnter() const override { return true; }

    // The caption as designed, "&" marking the access key ("&Process Projection").
    const std::string& Caption() const;
    void Caption(std::string v);
    // The access key (lower case), or 0 when the caption has none.
    char accessKey() const;
    // Enter presses the Default button (where the focus is on no other
    // button), Escape the Cancel button (where the focused control does not
    // take Escape itself). A window has at most one of each; a window without
    // a Cancel button does nothing on Escape.
    bool Default() const;
    void Default(bool v);
    bool Cancel() const;
    void Cancel(bool v);
    // Marks a button that stops its window's run or closes the window, so a
    // person's press of it acts while that run is under way.
    void actsDuringRun(bool v) { properties_.actsDuringRun = v; }
    // Setting Value to true in code clicks the button, as in VB.
    void Value(bool v);

  protected:
    void userClick() override;
    void userKey(int keyCode, int keyAscii, int shift) override;
};

struct CheckBoxData {
    std::string caption;
    int value = vbUnchecked;
    int alignment = vbLeftJustify;
};

class CheckBox : public StatefulControl<CheckBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "CheckBox"; }

    const std::string& Caption() const;
    void Caption(std::string v);
    int Value() const;
    // vbUnchecked, vbChecked or vbGrayed (else error 380); fires Click when it changes.
    void Value(int v);
    int Alignment() const;
    void Alignment(int v);

  protected:
    void userClick() override;  // unchecked -> checked, checked or grayed -> unchecked
    void userKey(int keyCode, int keyAscii, int shift) override;
};

struct OptionButtonData {
    std::string caption;
    bool value = false;
};

// Option buttons in the same container (frame, picture box or the form itself)
// form one group: setting one clears the others.
class OptionButton : public StatefulControl<OptionButtonData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "OptionButton"; }

    const std::string& Caption() const;
    void Caption(std::string v);
    bool Value() const;
    // True clears the rest of the group and fires Click when it was false.
    void Value(bool v);
    // A group is one Tab stop: its chosen option (the first usable one while
    // none is chosen, or while the chosen one cannot take the focus); the
    // arrow keys move to the previous or next option and choose it.
    bool tabStopNow() const override;

  protected:
    void userClick() override;
    void userKey(int keyCode, int keyAscii, int shift) override;

  private:
    // The options of this one's group a person can reach, in tab order.
    std::vector<OptionButton*> reachableGroup() const;
};

}  // namespace tds::ui
