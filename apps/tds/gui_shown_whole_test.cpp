// What a clerk reads in the windows is shown as it should be: amounts
// right-aligned in the declaration list, and each line of the workbook's
// list of errors whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/return_columns.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiShownWholeTest = HostGuiTest;

// The first employee's declarations: the made amounts stand right-aligned
// as the declared ones do.
TEST_F(GuiShownWholeTest, TheDeclarationListsAmountsStandRightAligned) {
    std::vector<kit::ColumnView> columns;
    const std::string failure =
        tour(joined({declarationsOf(0),
                     {inWindow<frmDecalarationList>("frmDecalarationList",
                                                    [&](frmDecalarationList& w) {
                                                        columns = kit::tableColumns(w, w.EmpList1);
                                                        kit::pressKey('C', ui::vbAltMask);
                                                    }),
                      inWindow<FrmDeclarationEmployeeList>(
                          "FrmDeclarationEmployeeList",
                          [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); })}}));
    EXPECT_EQ(failure, "");
    int amounts = 0;
    for (const kit::ColumnView& c : columns) {
        if (c.header != "Declared" && c.header != "Made") continue;
        ++amounts;
        EXPECT_GT(c.figureCells, 0) << c.header;
        EXPECT_EQ(c.figuresRightAligned, c.figureCells) << c.header;
    }
    EXPECT_EQ(amounts, 2);
}

// The first quarter's workbook with a BSR code of six digits typed into its
// first challan, Proceed for eReturn: every line of the list of errors it
// shows is whole in the panel, the long one on the BSR code wrapped.
TEST_F(GuiShownWholeTest, EveryLineOfTheWorkbooksErrorListIsWhole) {
    std::vector<kit::TreeRowView> rows;
    std::vector<kit::Step> steps = openFirstQuarterSheet("ChallanDetails");
    steps.push_back({"the challans are shown",
                     [] {
                         auto* w = builtReturn();
                         return w && w->fpSpread1.ActiveSheet() == ret::sheet::Challans;
                     },
                     [] {
                         auto& w = *builtReturn();
                         kit::clickGridCell(w, w.fpSpread1, ret::challan::BsrCode, 2);
                         kit::typeText("123456");
                         kit::pressKey(ui::vbKeyReturn);
                         kit::click(w, w.CmdOk);
                     }});
    steps.push_back({"the faults are told", [] { return kit::messageBox().has_value(); },
                     [] { kit::pressKey(ui::vbKeyReturn); }});
    steps.push_back({"the faults are listed",
                     [] {
                         auto* w = builtReturn();
                         return w && !kit::messageBox() && kit::widgetOf(*w, w->PicErrors)->visible;
                     },
                     [&] {
                         auto& w = *builtReturn();
                         // Each sheet's errors opened, as a click on one of them opens them.
                         for (ui::Node* n : w.TVErrors.nodes()) {
                             if (n->Parent() && n->Parent()->Child() == n) {
                                 EXPECT_TRUE(kit::clickTreeNode(w, w.TVErrors, n->Text()));
                             }
                         }
                         rows = kit::treeRows(w, w.TVErrors);
                         EXPECT_TRUE(kit::grab(&w, screenshot("workbook_error_list")));
                         kit::click(w, w.CmdErrorClose);
                         kit::click(w, w.CmdCancel);
                     }});
    steps.push_back({"the return is closed", [] {
                         return !shownWindow("FrmQuarterlyReturn") && !shownWindow("FrmReturnInfo");
                     }});
    const std::string failure = tour(steps);
    EXPECT_EQ(failure, "");
    ASSERT_GT(rows.size(), 1u) << "no error was listed";
    bool bsr = false;
    for (const kit::TreeRowView& r : rows) {
        EXPECT_TRUE(r.whole) << r.text;
        bsr |= r.text.find("Invalid BSR Code : Must be Seven Digits. If BSR") != std::string::npos;
    }
    EXPECT_TRUE(bsr) << "the BSR code typed was not refused";
}

}  // namespace
}  // namespace tds::app
