// Menus and pop-up menus; the multi-column list and the flex grid models.
#include <gtest/gtest.h>

#include "platform/ui/buttons.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/menu.h"
#include "testing/ui_fixture.h"
#include "testing/vb_error_number.h"

namespace tds::ui {
namespace {

using tds::testing::vbErrorNumber;

class FrmMenus : public Form {
  public:
    FrmMenus() : Form("frmMenus") {
        mnuPopup.Visible(false);
        mnuHidden.Visible(false);
        mnuFirst.onClick = [this] { ++picked; };
        mnuBar1.onClick = [this] { ++picked; };
    }
    Menu mnuPopup{this, "mnuPopup"};
    Menu mnuFirst{this, "mnuFirst", &mnuPopup};
    Menu mnuHidden{this, "mnuHidden", &mnuPopup};
    Menu mnuBar{this, "mnuBar"};
    Menu mnuBar1{this, "mnuBar1", &mnuBar};
    FlexGrid Grid{this, "Grid"};
    CommandButton cmdOk{this, "cmdOk"};
    int picked = 0;
};

class MenuGridTest : public uitest::UiFixture {
  protected:
    FrmMenus form;
};

TEST_F(MenuGridTest, PopUpEntriesArePickedOnlyWhileTheMenuIsOpen) {
    form.Show();
    EXPECT_THROW(form.mnuFirst.click(), ScriptError);
    PopupMenu(form.mnuPopup, 100, 200, vbPopupMenuRightAlign);
    EXPECT_THROW(form.mnuHidden.click(), ScriptError);
    form.mnuFirst.click();
    EXPECT_EQ(form.picked, 1);
    EXPECT_FALSE(form.mnuPopup.poppedUp());
    EXPECT_THROW(form.mnuFirst.click(), ScriptError);
    form.mnuBar1.click();  // a menu of the menu bar is always open to a click
    EXPECT_EQ(form.picked, 2);
    EXPECT_EQ(form.mnuPopup.popupCount(), 1);
}

TEST_F(MenuGridTest, FlexGridKeepsTheCellsThatStayInside) {
    auto& grid = form.Grid;
    grid.Cols(3);
    grid.Rows(3);
    grid.TextMatrix(2, 2, "kept");
    grid.TextMatrix(0, 1, "head");
    grid.Rows(2);
    grid.Rows(3);
    EXPECT_EQ(grid.TextMatrix(2, 2), "");
    EXPECT_EQ(grid.TextMatrix(0, 1), "head");
    EXPECT_EQ(vbErrorNumber([&] { grid.TextMatrix(3, 0); }), kInvalidPropertyArrayIndex);
    EXPECT_EQ(vbErrorNumber([&] { grid.Rows(0); }), 30009);
}

// Enter on the flex grid's current cell is a double click on it, so what a
// window does on a double click is reached from the keyboard; a Default
// button of the window takes Enter first, as from any other control.
TEST_F(MenuGridTest, EnterInAFlexGridIsADoubleClickOnTheCurrentCell) {
    auto& grid = form.Grid;
    grid.Cols(3);
    grid.Rows(4);
    std::vector<int> doubleClicked;
    int pressed = 0;
    grid.onDblClick = [&] { doubleClicked.push_back(grid.Row()); };
    form.cmdOk.onClick = [&] { ++pressed; };
    form.Show();
    grid.userSelectCell(2, 1);
    grid.pressKey(vbKeyReturn);
    grid.pressKey(vbKeyReturn, vbShiftMask);
    grid.pressKey(vbKeySpace);
    EXPECT_EQ(doubleClicked, std::vector<int>{2});
    form.cmdOk.Default(true);
    grid.pressKey(vbKeyReturn);
    EXPECT_EQ(doubleClicked, std::vector<int>{2});
    EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace tds::ui
