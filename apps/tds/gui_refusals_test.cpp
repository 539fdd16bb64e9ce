// After a refusal the keyboard is where the clerk corrects it, tried with
// real keys: a check of Ok or Save sends it to the cell or box it names, a
// date refused starts its next entry at the day and its message quotes what
// was typed, the screen behind the message shows the date kept, a grid click
// that met a refusal does not go on into the cell, a run's button keeps the
// focus once the run is over, a masked date refuses a key it cannot take, and
// the arrows take a joined cell as one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "certificates/frm_certificates.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "challans/frm_tds_refunds.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/grid/spread.h"
#include "platform/ui/dt_picker.h"
#include "platform/ui/label.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "projection_windows/frm_tds_summary.h"
#include "selection/frm_select_constraints.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiRefusalsTest = HostGuiTest;

std::string focusName(const ui::Form& w) {
    const ui::Control* c = kit::focusedControl(w);
    return c ? c->Name() : "none";
}

// The message on the screen closed with Enter, its text kept in `told`.
kit::Step answerMessage(std::string& told) {
    return {"the message is up", [] { return kit::messageBox().has_value(); },
            [&told] {
                told = kit::messageBox()->text;
                kit::pressKey(ui::vbKeyReturn);
            }};
}

frmChallanAddEdit* challanEntry() {
    return readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
}

// A new challan from the register, `inEntry` done in it (the entry closed
// with Cancel at the end), then the register closed.
std::vector<kit::Step> inNewChallan(std::vector<kit::Step> inEntry) {
    std::vector<kit::Step> steps{fromMenu('H'), inWindow<frmChallans>("frmChallans", [](auto&) {
                                     kit::pressKey('N', ui::vbAltMask);
                                 })};
    steps.insert(steps.end(), inEntry.begin(), inEntry.end());
    steps.push_back({"the entry is ready to close", [] { return challanEntry() != nullptr; },
                     [] { kit::click(*challanEntry(), challanEntry()->CmdCancel); }});
    steps.push_back(
        inWindow<frmChallans>("frmChallans", [](auto&) { kit::pressKey('C', ui::vbAltMask); }));
    steps.push_back({"the challans are closed", [] { return !shownWindow("frmChallans"); }, [] {}});
    return steps;
}

// A deposit beyond what row 1 has left to deposit, refused by Ok: the cell
// is red and current, and the keyboard is on it, so the figure typed next
// replaces it and Down moves to the row below.
TEST_F(GuiRefusalsTest, OksRefusalOfADepositLeavesTheKeyboardOnTheCell) {
    std::string told, focus, corrected;
    std::pair<int, int> afterDown;
    long red = 0;
    const std::string failure = tour(
        inNewChallan({{"the challan entry is up", [] { return challanEntry() != nullptr; },
                       [] {
                           auto& w = *challanEntry();
                           ASSERT_GE(w.fpSpread1.MaxRows(), 2);
                           ASSERT_GT(w.CmbBank.ListCount(), 0);
                           ASSERT_GT(w.CmbDrawnOn.ListCount(), 0);
                           // Every other detail in order, so that the amounts are what Ok checks
                           // last.
                           w.TxtDate.Text("15/01/2016");
                           w.TxtDateDeposit.Text("20/01/2016");
                           w.cmbMinorHead.ListIndex(0);
                           w.CmbBank.ListIndex(0);
                           w.CmbDrawnOn.ListIndex(0);
                           w.TxtInstrumentNo.Text("1");
                           kit::clickGridCell(w, w.fpSpread1, ColDepositing, 1);
                           kit::typeText("400000");
                           kit::click(w, w.CmdOk);
                       }},
                      answerMessage(told),
                      {"the message has gone", [] { return challanEntry() && !kit::messageBox(); },
                       [&] {
                           auto& w = *challanEntry();
                           red = w.fpSpread1.cellFormat(ColDepositing, 1).backColor;
                           focus = focusName(w);
                           kit::typeText("330090");
                           kit::pressKey(ui::vbKeyDown);
                           corrected = w.fpSpread1.GetText(ColDepositing, 1);
                           afterDown = {w.fpSpread1.ActiveCol(), w.fpSpread1.ActiveRow()};
                       }}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(told.rfind("Amount depositing can not be greater than amount yet to be deposited", 0),
              0u)
        << told;
    EXPECT_EQ(red, ui::vbRed);
    EXPECT_EQ(focus, "fpSpread1");
    EXPECT_EQ(corrected, "330090");
    EXPECT_EQ(afterDown, (std::pair<int, int>{ColDepositing, 2}));
}

// A refund beyond the month's deduction, refused by Save: the keyboard is on
// the adjustment, its refused text selected whole, so the amount typed next
// replaces it and is the one saved.
TEST_F(GuiRefusalsTest, SavesRefusalOfARefundLeavesTheKeyboardOnTheAmount) {
    std::string told, focus, retyped;
    auto detail = [] { return readyWindow<frmTdsAdjustmentDetail>("frmTdsAdjustmentDetail"); };
    const std::string failure =
        tour({fromMenu('D'),
              inWindow<FrmDeclarationEmployeeList>(
                  "FrmDeclarationEmployeeList",
                  [](FrmDeclarationEmployeeList& w) { kit::click(w, w.cmdShowTdsAdjustment); }),
              inWindow<frmTdsAdjustmentList>("frmTdsAdjustmentList",
                                             [](auto&) { kit::pressKey('N', ui::vbAltMask); }),
              {"the refund is up", [=] { return detail() != nullptr; },
               [=] {
                   auto& w = *detail();
                   // December: the last month processed, whose tax is not deposited yet.
                   ASSERT_TRUE(kit::chooseComboItem(w, w.cmbMonth, "December"));
                   ASSERT_TRUE(kit::chooseComboItem(w, w.cmbPaymentType, "Monthly Salary"));
                   kit::click(w, w.txtAdjustments);
                   kit::typeText("999999");
                   kit::click(w, w.CmdSave);
               }},
              answerMessage(told),
              {"the message has gone", [=] { return detail() && !kit::messageBox(); },
               [&, detail] {
                   auto& w = *detail();
                   focus = focusName(w);
                   kit::typeText("500");
                   retyped = w.txtAdjustments.Text();
                   pressButton(w, w.CmdSave);
               }},
              inWindow<frmTdsAdjustmentList>("frmTdsAdjustmentList",
                                             [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
              inWindow<FrmDeclarationEmployeeList>(
                  "FrmDeclarationEmployeeList",
                  [](FrmDeclarationEmployeeList& w) { kit::click(w, w.cmdClose); }),
              {"the declarations are closed",
               [] { return !shownWindow("FrmDeclarationEmployeeList"); }, [] {}}});
    EXPECT_EQ(failure, "");
    EXPECT_NE(told.find("Please recify the adjustment amount."), std::string::npos) << told;
    EXPECT_EQ(focus, "txtAdjustments");
    EXPECT_EQ(retyped, "500");
    auto rs = opened.databases.tds->OpenRecordset("SELECT Empid, MonthNo, Amount FROM " +
                                                  std::string("tblTDSAdjustments") +
                                                  opened.assessmentYear);
    ASSERT_FALSE(rs.Eof()) << "no refund saved";
    EXPECT_EQ(rs["Empid"].toString() + "|" + vb::NumberText(rs["MonthNo"].toDouble()) + "|" +
                  vb::NumberText(rs["Amount"].toDouble()),
              "E0001|12|-500");
}

frmCertificates* certificates() {
    return readyWindow<frmCertificates>("frmCertificates");
}

// A date of issue refused, as typed (all noughts, then a year of two
// digits): the message quotes what was typed, the box shows the date kept
// while it is up, and the date typed next starts at the day.
TEST_F(GuiRefusalsTest, ARefusedDateIsQuotedAsTypedAndTheNextEntryStartsAtTheDay) {
    std::string told1, told2, shownWhileTold;
    std::vector<std::string> dates;
    auto issue = [] {
        return certificates() ? vb::dateText(certificates()->dtpDateofIssue.date()) : "";
    };
    const std::string failure =
        tour({{"choose the certificates", [] { return true; },
               [] { EXPECT_TRUE(kit::chooseHostMenuEntry("C&ertificates...")); }},
              {"the certificates are up", [] { return certificates() != nullptr; },
               [] {
                   auto& w = *certificates();
                   w.dtpDateofIssue.Value(vb::DateSerial(2016, 6, 15));
                   ASSERT_TRUE(tabTo(w, w.dtpDateofIssue));
                   kit::typeText("00000000");
               }},
              {"the first message is up", [] { return kit::messageBox().has_value(); },
               [&] {
                   told1 = kit::messageBox()->text;
                   auto& w = *shownWindow<frmCertificates>("frmCertificates");
                   shownWhileTold = kit::widgetOf(w, w.dtpDateofIssue)->text;
                   kit::pressKey(ui::vbKeyReturn);
               }},
              {"the first message has gone", [] { return certificates() && !kit::messageBox(); },
               [&] {
                   auto& w = *certificates();
                   kit::typeText("28022016");
                   kit::pressKey(ui::vbKeyTab);
                   dates.push_back(issue());
                   ASSERT_TRUE(tabTo(w, w.dtpDateofIssue));
                   kit::typeText("171205");
                   kit::pressKey(ui::vbKeyTab);
               }},
              answerMessage(told2),
              {"the second message has gone", [] { return certificates() && !kit::messageBox(); },
               [&] {
                   auto& w = *certificates();
                   dates.push_back(issue());
                   kit::typeText("01032016");
                   kit::pressKey(ui::vbKeyTab);
                   dates.push_back(issue());
                   kit::click(w, w.cmdClose);
               }}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(told1.rfind("The date 00/00/0000 cannot be taken here", 0), 0u) << told1;
    EXPECT_EQ(shownWhileTold, "15/06/2016");
    EXPECT_EQ(told2.rfind("The date 17/12/05 cannot be taken here", 0), 0u) << told2;
    EXPECT_EQ(dates, (std::vector<std::string>{"28/02/2016", "28/02/2016", "01/03/2016"}));
}

// In the multiple-entry grid, a date its month lacks left for a click on
// the grid: while the message is up the box shows the date kept, and once
// it has gone the click has not gone on into the cell: the keyboard is back
// in the date.
TEST_F(GuiRefusalsTest, AGridClickThatMeetsARefusedDateStaysOutOfTheCell) {
    std::string told, shownWhileTold, focus;
    std::pair<int, int> before, after;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              ASSERT_GE(w.fpGrid.MaxRows(), 5);
              before = {w.fpGrid.ActiveCol(), w.fpGrid.ActiveRow()};
              ASSERT_TRUE(tabTo(w, w.dtp1));
              kit::typeText("31022016");
              kit::clickGridCell(w, w.fpGrid, 3, 5);
          }},
         {"the message is up", [] { return kit::messageBox().has_value(); },
          [&] {
              told = kit::messageBox()->text;
              auto& w = *shownWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
              shownWhileTold = kit::widgetOf(w, w.dtp1)->text;
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the message has gone", [] { return multipleEntry() && !kit::messageBox(); },
          [&] {
              auto& w = *multipleEntry();
              kit::redraw();
              focus = focusName(w);
              after = {w.fpGrid.ActiveCol(), w.fpGrid.ActiveRow()};
              kit::click(w, w.cmdClose);
          }}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(told.rfind("The date 31/02/2016 cannot be taken here", 0), 0u) << told;
    EXPECT_EQ(shownWhileTold, "01/04/2015");
    EXPECT_EQ(focus, "dtp1");
    EXPECT_EQ(after, before);
}

// Process 16 with its employee choice closed by Escape leaves the keyboard
// on Process 16, so Space presses it again and never unticks "Issue Only
// Part B of Form16"; Tab reaches that tick box before the buttons.
TEST_F(GuiRefusalsTest, ProcessKeepsTheKeyboardAndTheTickBoxComesBeforeTheButtons) {
    std::vector<std::string> focus;
    int constraintDialogs = 0;
    bool partB = false;
    auto escapeChoice = [&] {
        return kit::Step{"the constraint dialog is up",
                         [] { return readyWindow("FrmSelectConstraints") != nullptr; },
                         [&] {
                             ++constraintDialogs;
                             kit::pressKey(ui::vbKeyEscape);
                         }};
    };
    const std::string failure =
        tour({{"choose the certificates", [] { return true; },
               [] { EXPECT_TRUE(kit::chooseHostMenuEntry("C&ertificates...")); }},
              {"the certificates are up", [] { return certificates() != nullptr; },
               [&] {
                   auto& w = *certificates();
                   ASSERT_TRUE(tabTo(w, w.txtDesignation));
                   kit::pressKey(ui::vbKeyTab);
                   focus.push_back(focusName(w));
                   kit::click(w, w.cmdProcess);
               }},
              escapeChoice(),
              {"the certificates are back",
               [] { return certificates() && !shownWindow("FrmSelectConstraints"); },
               [&] {
                   auto& w = *certificates();
                   focus.push_back(focusName(w));
                   kit::pressKey(ui::vbKeySpace);
               }},
              escapeChoice(),
              {"the certificates are back again",
               [] { return certificates() && !shownWindow("FrmSelectConstraints"); },
               [&] {
                   auto& w = *certificates();
                   focus.push_back(focusName(w));
                   partB = w.chkIssueOnlyPartB.Value() == ui::vbChecked;
                   kit::click(w, w.cmdClose);
               }}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(focus, (std::vector<std::string>{"chkIssueOnlyPartB", "cmdProcess", "cmdProcess"}));
    EXPECT_EQ(constraintDialogs, 2);
    EXPECT_TRUE(partB);
}

// The challan's date of deposit keeps its date when Ctrl+A is followed by a
// letter, or by a paste of letters: a masked box refuses what it cannot take.
TEST_F(GuiRefusalsTest, AMaskedDateRefusesALetterTypedOrPastedOverIt) {
    std::vector<std::string> held, shown;
    const std::string failure =
        tour(inNewChallan({{"the challan entry is up", [] { return challanEntry() != nullptr; },
                            [&] {
                                auto& w = *challanEntry();
                                auto seen = [&] {
                                    kit::redraw();
                                    held.push_back(w.TxtDateDeposit.Text());
                                    shown.push_back(kit::widgetOf(w, w.TxtDateDeposit)->text);
                                };
                                ASSERT_TRUE(tabTo(w, w.TxtDateDeposit));
                                kit::typeText("20062015");
                                kit::pressKey('A', ui::vbCtrlMask);
                                kit::typeText("a");
                                seen();
                                ASSERT_TRUE(kit::copyInAnotherProgram("abc"));
                                kit::pressKey('A', ui::vbCtrlMask);
                                kit::pressKey('V', ui::vbCtrlMask);
                                seen();
                            }}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(held, (std::vector<std::string>{"20/06/2015", "20/06/2015"}));
    EXPECT_EQ(shown, held);
}

// The projection summary's joined heading cell is one cell to the arrows:
// Right from it reaches "Increase", Left comes back to it, Down goes on to
// the first employee and Up back to the heading.
TEST_F(GuiRefusalsTest, TheSummarysArrowsTakeTheJoinedHeadingAsOneCell) {
    auto& s = projectionSummary();
    auto& g = s.fpGrid;
    std::vector<std::pair<int, int>> walked;
    const std::vector<kit::Step> steps = {
        {"the summary is up", [&] { return kit::windowReady(s); },
         [&] {
             kit::clickGridCell(s, g, 1, 1);
             walked.emplace_back(g.ActiveCol(), g.ActiveRow());
             for (int key : {ui::vbKeyRight, ui::vbKeyLeft, ui::vbKeyDown, ui::vbKeyUp}) {
                 kit::pressKey(key);
                 walked.emplace_back(g.ActiveCol(), g.ActiveRow());
             }
             kit::click(s, s.cmdClose);
         }}};
    EXPECT_EQ(kit::runScript(steps, [&] { s.ShowModal(); }), "");
    EXPECT_EQ(walked, (std::vector<std::pair<int, int>>{{1, 1}, {13, 1}, {1, 1}, {1, 3}, {1, 1}}));
}

}  // namespace
}  // namespace tds::app
