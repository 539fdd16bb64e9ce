// The two employee-selection dialogs on the demo folder, used through their
// drawn widgets: ticks in every list, again and again, as a clerk clicks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "host/tds_main.h"
#include "platform/ui/list_view.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

// Every row's tick as drawn is the model's, and the All row (row 1) is never
// ticked together with another row.
void expectTicksAsModelled(const ui::Form& form, ui::ListView& list) {
    SCOPED_TRACE(list.Name());
    bool other = false;
    for (int i = 1; i <= list.count(); ++i) {
        EXPECT_EQ(kit::listItemTicked(form, list, i - 1), list.item(i).Checked()) << "row " << i;
        other = other || (i > 1 && list.item(i).Checked());
    }
    if (list.count() > 0) {
        EXPECT_FALSE(list.item(1).Checked() && other);
    }
}

// The constraint dialog's five lists, from the regions to the designations.
std::vector<ui::ListView*> constraintLists(FrmSelectConstraints& d) {
    return {&d.LstRegion, &d.LstBranches, &d.LstDepartments, &d.LstGrades, &d.LstDesignations};
}

// Ticks a clerk makes: row after row of a list, the All row among them, each
// tick redrawing the list it came from (and, for a region, the branches).
void tickRows(ui::Form& form, ui::ListView& list, int ticks, int& made) {
    for (int i = 0; i < ticks && list.count() > 0; ++i, ++made) {
        EXPECT_TRUE(kit::clickListItem(form, list, (i * 3) % list.count(), true))
            << "the list was rebuilt under the tick";
        expectTicksAsModelled(form, list);
    }
}

TEST_F(GuiTest, TickingRowsOfBothSelectionDialogsAgainAndAgainKeepsTheListsSound) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    const std::string wanted = "E0007";
    int constraintTicks = 0, employeeTicks = 0;
    EmployeeSelection selection;
    std::string failure = kit::runScript(
        {{"the constraint dialog is up",
          [] { return readyWindow<FrmSelectConstraints>("FrmSelectConstraints") != nullptr; },
          [&] {
              auto& d = *readyWindow<FrmSelectConstraints>("FrmSelectConstraints");
              for (ui::ListView* list : constraintLists(d)) tickRows(d, *list, 10, constraintTicks);
              // Back to every employee: the All row of each list, as the dialog opened.
              for (ui::ListView* list : constraintLists(d))
                  if (list->count() > 0 && !list->item(1).Checked())
                      kit::clickListItem(d, *list, 0, true);
              EXPECT_TRUE(kit::grab(&d, screenshot("selection_constraints_ticked")));
              kit::click(d, d.CmdSubmit);
          }},
         {"the employee dialog is up",
          [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees") != nullptr; },
          [&] {
              auto& d = *readyWindow<FrmSelectEmployees>("FrmSelectEmployees");
              ui::ListItem* found = findEmployee(d, wanted);
              if (!found) return;
              EXPECT_EQ(found->SubItems(1), wanted);
              const int row = found->Index() - 1;
              for (int i = 0; i < 50; ++i, ++employeeTicks) {
                  EXPECT_TRUE(kit::clickListItem(d, d.LstEmployees, i % 5 == 4 ? 0 : row, true))
                      << "the list was rebuilt under the tick";
                  expectTicksAsModelled(d, d.LstEmployees);
              }
              if (!found->Checked()) kit::clickListItem(d, d.LstEmployees, row, true);
              EXPECT_TRUE(found->Checked());
              kit::click(d, d.CmdOk);
          }}},
        [&] {
            selection = SelectEmployeesForRun({"'P'", "", false});
        });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(constraintTicks, 50);
    EXPECT_EQ(employeeTicks, 50);
    EXPECT_FALSE(selection.cancelled);
    EXPECT_NE(selection.employees.find("'" + wanted + "'"), std::string::npos)
        << selection.employees;
}

// The lists of both dialogs as a clerk sees them: rows striped, the first,
// third ... in the stripe colour and the others in the list's own white, under
// flat column headers.
void expectStripedUnderFlatHeaders(const ui::Form& form, ui::ListView& list) {
    SCOPED_TRACE(list.Name());
    const kit::ListLook look = kit::listLook(form, list);
    ASSERT_GE(look.rowColours.size(), 2u);
    for (std::size_t i = 0; i < look.rowColours.size(); ++i) {
        // A selected row is drawn highlighted, the current one framed,
        // whatever their stripes.
        if (list.SelectedItem() == &list.item(static_cast<int>(i) + 1) ||
            static_cast<int>(i) == look.framedRow)
            continue;
        EXPECT_EQ(look.rowColours[i], i % 2 == 0 ? ui::RGB(225, 236, 236) : ui::RGB(255, 255, 255))
            << "row " << i + 1;
    }
    EXPECT_TRUE(look.flatHeaders);
}

TEST_F(GuiTest, SelectionDialogsStripeTheirListsUnderFlatHeaders) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    EmployeeSelection selection;
    std::string failure = kit::runScript(
        {{"the constraint dialog is up",
          [] { return readyWindow<FrmSelectConstraints>("FrmSelectConstraints") != nullptr; },
          [&] {
              auto& d = *readyWindow<FrmSelectConstraints>("FrmSelectConstraints");
              kit::redraw();
              for (ui::ListView* list : constraintLists(d))
                  if (list->count() >= 2) expectStripedUnderFlatHeaders(d, *list);
              EXPECT_TRUE(kit::grab(&d, screenshot("selection_constraints_striped")));
              kit::click(d, d.CmdSubmit);
          }},
         {"the employee dialog is up",
          [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees") != nullptr; },
          [&] {
              auto& d = *readyWindow<FrmSelectEmployees>("FrmSelectEmployees");
              kit::redraw();
              expectStripedUnderFlatHeaders(d, d.LstEmployees);
              EXPECT_TRUE(kit::grab(&d, screenshot("selection_employees_striped")));
              kit::click(d, d.CmdCancel);
          }}},
        [&] {
            selection = SelectEmployeesForRun({"'P'", "", false});
        });
    EXPECT_EQ(failure, "");
}

// Enter presses Ok in the employee dialog as it opens, on its list, and again
// after a tick there; Escape in the dialog is Cancel.
TEST_F(GuiTest, EnterIsOkAndEscapeIsCancelInTheEmployeeDialogAsItOpens) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    const std::string wanted = "E0007";
    auto dialog = [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees"); };
    EmployeeSelection chosen, cancelled;
    std::string failure = kit::runScript(
        {{"the constraint dialog is up", [] { return readyWindow("FrmSelectConstraints"); },
          [] { kit::pressKey(ui::vbKeyReturn); }},
         {"the employee dialog is up", [&] { return dialog() != nullptr; },
          [&] {
              auto& d = *dialog();
              EXPECT_EQ(kit::focusedControl(d), &d.LstEmployees) << "the dialog opens on its list";
              ui::ListItem* found = findEmployee(d, wanted);
              if (!found) return;
              kit::clickListItem(d, d.LstEmployees, found->Index() - 1, true);
              EXPECT_EQ(kit::focusedControl(d), &d.LstEmployees);
              kit::pressKey(ui::vbKeyReturn);
          }}},
        [&] {
            chosen = SelectEmployeesForRun({"'P'", "", false});
        });
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(chosen.cancelled);
    EXPECT_NE(chosen.employees.find("'" + wanted + "'"), std::string::npos) << chosen.employees;

    failure = kit::runScript(
        {{"the constraint dialog is up", [] { return readyWindow("FrmSelectConstraints"); },
          [] { kit::pressKey(ui::vbKeyReturn); }},
         {"the employee dialog is up", [&] { return dialog() != nullptr; },
          [] { kit::pressKey(ui::vbKeyEscape); }}},
        [&] {
            cancelled = SelectEmployeesForRun({"'P'", "", false});
        });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(cancelled.cancelled);
}

}  // namespace
}  // namespace tds::app
