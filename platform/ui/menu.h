#pragma once
// Menus of a window: a menu is a control with a caption whose Click runs when a
// person picks it. A top-level menu that is not shown in the menu bar
// (Visible false) still serves as a pop-up menu: PopupMenu opens it at a
// position of the window, and a person then picks one of its entries (or
// nothing; the next pop-up replaces it).
//
//     ui::Menu mnuselect{this, "mnuselect"};
//     ui::Menu SelectAll{this, "SelectAll", &mnuselect};
//     ...
//     ui::PopupMenu(mnuselect, x, y, ui::vbPopupMenuRightAlign);
//     // the person: f.SelectAll.click();
#include <string>

#include "platform/ui/control.h"

namespace tds::ui {

// Where PopupMenu places the menu against x: its left edge (the default),
// its centre or its right edge.
enum PopupMenuFlags : int {
    vbPopupMenuLeftAlign = 0,
    vbPopupMenuCenterAlign = 4,
    vbPopupMenuRightAlign = 8
};

struct MenuData {
    std::string caption;
    bool checked = false;
};

class Menu : public StatefulControl<MenuData> {
  public:
    // `parent` is the menu this one is an entry of, null for a top-level menu.
    Menu(Form* form, std::string name, Menu* parent = nullptr);
    std::string typeName() const override { return "Menu"; }
    bool focusable() const override { return false; }

    const std::string& Caption() const;
    void Caption(std::string v);
    bool Checked() const;
    void Checked(bool v);
    Menu* parentMenu() const { return parent_; }

    // Whether the menu is open as a pop-up now, and where it was opened
    // (twips in its window; the flags of PopupMenu).
    bool poppedUp() const { return popped_; }
    double popupX() const { return popupX_; }
    double popupY() const { return popupY_; }
    int popupFlags() const { return popupFlags_; }
    int popupCount() const { return popupCount_; }

    // A person picks this entry: its menu must be open (shown in the menu bar
    // or popped up), the entry visible and enabled. The pop-up closes first,
    // then Click runs.
    void click();

  private:
    friend void PopupMenu(Menu& menu, double x, double y, int flags);
    Menu* parent_;
    bool popped_ = false;
    double popupX_ = 0, popupY_ = 0;
    int popupFlags_ = 0;
    int popupCount_ = 0;
};

// VB's PopupMenu: opens `menu` as a pop-up at (x, y) of its window; any other
// pop-up of the window closes.
void PopupMenu(Menu& menu, double x, double y, int flags = vbPopupMenuLeftAlign);

}  // namespace tds::ui
