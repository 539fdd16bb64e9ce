// What a clerk types into a grid and confirms with Enter, and what he copies
// and pastes between a grid and other programs, through the drawn widgets:
// the click on the cell, the keys, Enter, Ctrl+C and Ctrl+V as he presses
// them, with another program on the same display holding the clipboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "heads/frm_income_tax_settings.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "return_support/frm_tax_payment_dates.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

// The dates window on the third quarter of the demo year, December chosen.
class DatesWindowTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (IsSkipped()) return;
        opened = openDataFolder(folder.string());
        host = std::make_unique<TDSMain>();
        connectComponent(*host, opened);
    }
    void TearDown() override {
        host.reset();
        opened = {};
        GuiTest::TearDown();
    }

    // Runs `steps` once December's employees are listed in the dates window,
    // then cancels it without saving unless a step closed it.
    void withDecember(std::vector<kit::Step> steps) {
        auto& w = ui::defaultInstance<FrmTaxPaymentDates>();
        w.vFromMonth = 10;
        w.vToMonth = 12;
        steps.insert(
            steps.begin(),
            {{"the dates window is up", [&] { return kit::windowReady(w); },
              [&] { EXPECT_TRUE(kit::chooseComboItem(w, w.CmbMonth, "December")); }},
             {"December's employees are listed",
              [&] { return w.loadedMonth() == "201512" && w.fpSpread1.MaxRows() > 2; }, [] {}}});
        steps.push_back({"close the window", [&] { return kit::windowReady(w); },
                         [&] { kit::click(w, w.CmdCancel); }});
        steps.push_back({"the changes are not saved",
                         [&] { return kit::messageBox() || !kit::windowOpen(w); },
                         [] {
                             if (kit::messageBox()) {
                                 EXPECT_TRUE(kit::clickDialogButton("&No"));
                             }
                         }});
        EXPECT_EQ(kit::runScript(steps, [&] { w.ShowModal(); }), "");
    }
    // What the window's table shows in a cell of the grid.
    static std::string shown(const FrmTaxPaymentDates& w, int col, int row) {
        auto cell = kit::gridCell(w, w.fpSpread1, col, row);
        return cell ? cell->text : "<no cell>";
    }

    OpenedFolder opened;
    std::unique_ptr<TDSMain> host;
};

// A date typed into a cell and confirmed with one Enter reaches that row and
// every row below it, on the screen, in the grid and, saved, in the dates
// table; the cursor goes one row down. Typed in a lower row, the rows above
// keep theirs.
TEST_F(DatesWindowTest, OneEnterFillsTheTypedDateIntoEveryRowBelow) {
    auto& w = ui::defaultInstance<FrmTaxPaymentDates>();
    auto& g = w.fpSpread1;
    const std::string typed = "07/12/2015", later = "09/12/2015";
    int rows = 0;
    std::string above[2];
    withDecember(
        {{"type a date of payment into the first row", [] { return true; },
          [&] {
              rows = g.MaxRows();
              above[0] = g.GetText(4, 1);
              above[1] = g.GetText(4, 2);
              kit::clickGridCell(w, g, 3, 1);
              kit::typeText(typed);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the cursor went one row down", [&] { return g.ActiveRow() == 2; },
          [&] {
              for (int row = 1; row <= rows; ++row) {
                  EXPECT_EQ(g.GetText(3, row), typed) << "row " << row;
                  EXPECT_EQ(shown(w, 3, row), typed) << "row " << row;
              }
              EXPECT_TRUE(kit::gridCell(w, g, 3, 2)->current);
              // The dates centred, and all four columns in view as the window opens.
              EXPECT_EQ(kit::gridCell(w, g, 3, 1)->align, "center");
              const auto last = kit::gridCell(w, g, 4, 1);
              EXPECT_TRUE(last->shown);
              EXPECT_LE(last->x + last->width, kit::widgetOf(w, g)->x + kit::widgetOf(w, g)->width)
                  << "the fourth column is cut off";
              EXPECT_TRUE(kit::grab(&w, screenshot("dates_enter_fill")));
              // The date of tax deduction, typed into the third row.
              kit::clickGridCell(w, g, 4, 3);
              kit::typeText(later);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the cursor went on from the third row", [&] { return g.ActiveRow() == 4; },
          [&] {
              EXPECT_EQ(g.GetText(4, 1), above[0]);
              EXPECT_EQ(g.GetText(4, 2), above[1]);
              for (int row = 3; row <= rows; ++row) EXPECT_EQ(g.GetText(4, row), later);
              kit::click(w, w.CmdSave);
          }},
         {"the save is told", [] { return kit::messageBox().has_value(); },
          [] {
              EXPECT_EQ(kit::messageBox()->text,
                        "Successfully Saved for the month of December 2015.");
              kit::pressKey(ui::vbKeyReturn);
          }}});
    ASSERT_GT(rows, 2);
    auto rs = opened.databases.tds->OpenRecordset(
        "SELECT Count(*) AS N FROM tbl_dates WHERE Monthval = 201512 AND DateOfPayment = ?", typed);
    EXPECT_EQ(rs["N"].toLong(), rows);
}

// A date of tax deduction after the year's end is refused by its cell as
// Enter confirms it, with the message Save would give; the Enter that
// confirmed it fills nothing and the cursor stays.
TEST_F(DatesWindowTest, ADateOutsideTheYearIsRefusedByItsCellAndFillsNothing) {
    auto& w = ui::defaultInstance<FrmTaxPaymentDates>();
    auto& g = w.fpSpread1;
    std::vector<std::string> before;
    std::string firstEmployee;
    withDecember({{"type a date after the year's end", [] { return true; },
                   [&] {
                       firstEmployee = g.GetText(1, 1);
                       for (int row = 1; row <= g.MaxRows(); ++row)
                           before.push_back(g.GetText(4, row));
                       kit::clickGridCell(w, g, 4, 1);
                       kit::typeText("01/04/2016");
                       kit::pressKey(ui::vbKeyReturn);
                   }},
                  {"the cell says why", [] { return kit::messageBox().has_value(); },
                   [&] {
                       EXPECT_EQ(kit::messageBox()->text,
                                 "The date of tax deduction 01/04/2016 of employee " +
                                     firstEmployee +
                                     " is not in the financial year 01/04/2015 to 31/03/2016.");
                       kit::pressKey(ui::vbKeyReturn);
                   }},
                  {"the message is gone", [&] { return !kit::messageBox() && kit::windowReady(w); },
                   [&] {
                       for (int row = 1; row <= g.MaxRows(); ++row)
                           EXPECT_EQ(g.GetText(4, row), before[row - 1]) << "row " << row;
                       EXPECT_EQ(g.ActiveRow(), 1);
                   }}});
}

// Rows copied in another program are pasted with Ctrl+V from the active cell:
// the locked names keep theirs, the dates go into the date cells, and a text
// that is no date is refused by its cell. Ctrl+C puts the active cell on the
// desktop's clipboard for another program to paste.
TEST_F(DatesWindowTest, PasteTakesWhatAnotherProgramCopiedAndCopyGivesItBack) {
    auto& w = ui::defaultInstance<FrmTaxPaymentDates>();
    auto& g = w.fpSpread1;
    std::vector<std::string> before;
    withDecember({{"another program copies names and dates", [] { return true; },
                   [&] {
                       for (int row = 1; row <= 4; ++row) before.push_back(g.GetText(2, row));
                       before.push_back(g.GetText(3, 4));
                       ASSERT_TRUE(kit::copyInAnotherProgram(
                           "A name\t08/12/2015\nAnother\t10/12/2015\nA third\tno date\n"));
                       kit::clickGridCell(w, g, 2, 2);
                       kit::pressKey('V', ui::vbCtrlMask);
                   }},
                  {"the dates are pasted", [&] { return g.GetText(3, 2) == "08/12/2015"; },
                   [&] {
                       for (int row = 1; row <= 4; ++row)
                           EXPECT_EQ(g.GetText(2, row), before[row - 1]);
                       EXPECT_EQ(g.GetText(3, 3), "10/12/2015");
                       EXPECT_EQ(g.GetText(3, 4), before[4]) << "a text that is no date";
                       EXPECT_EQ(shown(w, 3, 3), "10/12/2015");
                       kit::clickGridCell(w, g, 3, 3);
                       kit::pressKey('C', ui::vbCtrlMask);
                       EXPECT_EQ(kit::clipboardInAnotherProgram(), "10/12/2015\r\n");
                   }}});
}

// The settings grid as the settings window draws it from the host's menu.
class SettingsGridTest : public GuiTest {
  protected:
    void settings(std::vector<kit::Step> steps) {
        const OpenedFolder opened = openDataFolder(folder.string());
        TDSMain tdsMain;
        connectComponent(tdsMain, opened);
        auto& w = ui::defaultInstance<frmIncomeTaxSettings>();
        steps.insert(steps.begin(),
                     {{"the host window is up", [] { return kit::hostWindowOpen(); },
                       [] { kit::chooseHostMenuEntry("Income-tax &Settings..."); }},
                      {"the settings are up", [&] { return kit::windowReady(w); }, [] {}}});
        steps.push_back({"close the settings", [&] { return kit::windowReady(w); },
                         [&] { kit::click(w, w.cmdClose); }});
        steps.push_back({"close the host window", [&] { return !kit::windowOpen(w); },
                         [] { kit::closeHostWindow(); }});
        EXPECT_EQ(kit::runScript(steps, [&] { runGuiWindow(tdsMain, opened); }), "");
    }
};

// A cap typed and confirmed with Enter is in its cell, and the cursor moves
// on to the next row as the window moves it.
TEST_F(SettingsGridTest, EnterKeepsTheTypedCapAndMovesOn) {
    auto& w = ui::defaultInstance<frmIncomeTaxSettings>();
    auto& g = w.fpGrid;
    const int cap = frmIncomeTaxSettings::colMaximumExemption;
    settings({{"type a cap", [] { return true; },
               [&] {
                   kit::clickGridCell(w, g, cap, 1);
                   kit::typeText("7000");
                   kit::pressKey(ui::vbKeyReturn);
               }},
              {"the cap is in its cell", [&] { return g.GetText(cap, 1) == "7000"; },
               [&] {
                   EXPECT_EQ(g.ActiveRow(), 2);
                   EXPECT_TRUE(kit::gridCell(w, g, cap, 2)->current);
               }}});
}

// Figures copied in a spreadsheet program (tab-separated rows, Windows line
// ends) are pasted with Ctrl+V from the active cell; a number cell takes no
// word.
TEST_F(SettingsGridTest, PasteTakesTheRowsAnotherProgramCopied) {
    auto& w = ui::defaultInstance<frmIncomeTaxSettings>();
    auto& g = w.fpGrid;
    const int cap = frmIncomeTaxSettings::colMaximumExemption;
    const int monthly = frmIncomeTaxSettings::colMonthlyExemption;
    std::string capBelow;
    settings({{"another program copies two rows", [] { return true; },
               [&] {
                   capBelow = g.GetText(cap, 2);
                   ASSERT_TRUE(kit::copyInAnotherProgram("1234\t150\r\nmuch\t250\r\n"));
                   kit::clickGridCell(w, g, cap, 1);
                   kit::pressKey('V', ui::vbCtrlMask);
               }},
              {"the figures are pasted", [&] { return g.GetText(cap, 1) == "1234"; },
               [&] {
                   EXPECT_EQ(g.GetText(monthly, 1), "150");
                   EXPECT_EQ(g.GetText(monthly, 2), "250");
                   EXPECT_EQ(g.GetText(cap, 2), capBelow) << "a number cell takes no word";
                   EXPECT_EQ(kit::gridCell(w, g, cap, 1)->text, "1234");
               }}});
}

}  // namespace
}  // namespace tds::app
