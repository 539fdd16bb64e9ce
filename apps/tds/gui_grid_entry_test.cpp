// What a clerk types into a grid and confirms with Enter, and what he copies
// and pastes between a grid and other programs, through the drawn widgets:
// the click on the cell, the keys, Enter, Ctrl+C and Ctrl+V as he presses
// them, with another program on the same display holding the clipboard; the
// blocks he selects with the mouse and the Shift key and what the keys do to
// them; and the keys that take him through a long grid.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "heads/frm_income_tax_settings.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/return_columns.h"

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
// Enter confirms it, in the words a paste's refusal is told in; the Enter
// that confirmed it fills nothing and the cursor stays.
TEST_F(DatesWindowTest, ADateOutsideTheYearIsRefusedByItsCellAndFillsNothing) {
    auto& w = ui::defaultInstance<FrmTaxPaymentDates>();
    auto& g = w.fpSpread1;
    std::vector<std::string> before;
    withDecember({{"type a date after the year's end", [] { return true; },
                   [&] {
                       for (int row = 1; row <= g.MaxRows(); ++row)
                           before.push_back(g.GetText(4, row));
                       kit::clickGridCell(w, g, 4, 1);
                       kit::typeText("01/04/2016");
                       kit::pressKey(ui::vbKeyReturn);
                   }},
                  {"the cell says why", [] { return kit::messageBox().has_value(); },
                   [&] {
                       EXPECT_EQ(kit::messageBox()->text,
                                 "1 cell keeps its value: it does not take what was typed.\n"
                                 "\"01/04/2016\" is not a date from 01/04/2015 to 31/03/2016.");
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
// that is no date is refused by its cell and told. Ctrl+C puts the active
// cell on the desktop's clipboard for another program to paste.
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
                  {"the text that is no date is told", [] { return kit::messageBox().has_value(); },
                   [] {
                       EXPECT_EQ(kit::messageBox()->text,
                                 "1 cell keeps its value: it does not take what was pasted.\n"
                                 "\"no date\" is not a date.");
                       kit::pressKey(ui::vbKeyReturn);
                   }},
                  {"the dates are pasted",
                   [&] { return !kit::messageBox() && g.GetText(3, 2) == "08/12/2015"; },
                   [&] {
                       for (int row = 1; row <= 4; ++row)
                           EXPECT_EQ(g.GetText(2, row), before[row - 1]);
                       EXPECT_EQ(g.GetText(3, 3), "10/12/2015");
                       EXPECT_EQ(g.GetText(3, 4), before[4]) << "a text that is no date";
                       EXPECT_EQ(shown(w, 3, 3), "10/12/2015");
                       kit::clickGridCell(w, g, 3, 3);
                       kit::pressKey('C', ui::vbCtrlMask);
                       EXPECT_EQ(kit::clipboardInAnotherProgram(), "10/12/2015");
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
// word, and says so.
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
              {"the word is told", [] { return kit::messageBox().has_value(); },
               [] {
                   EXPECT_EQ(kit::messageBox()->text,
                             "1 cell keeps its value: it does not take what was pasted.\n"
                             "\"much\" is not a number.");
                   kit::pressKey(ui::vbKeyReturn);
               }},
              {"the figures are pasted",
               [&] { return !kit::messageBox() && g.GetText(cap, 1) == "1234"; },
               [&] {
                   EXPECT_EQ(g.GetText(monthly, 1), "150");
                   EXPECT_EQ(g.GetText(monthly, 2), "250");
                   EXPECT_EQ(g.GetText(cap, 2), capBelow) << "a number cell takes no word";
                   EXPECT_EQ(kit::gridCell(w, g, cap, 1)->text, "1234");
               }}});
}

// A date typed with Shift pressed and let go inside it (as a clerk reaching
// for a capital does) keeps what was typed before; blocks dragged with the
// mouse and shaped with Shift+click take Ctrl+V and Delete in their date
// cells only; the page keys walk the long list, the cursor always in view.
TEST_F(DatesWindowTest, ALoneShiftKeepsTheDateAndBlocksTakeThePasteAndDelete) {
    auto& w = ui::defaultInstance<FrmTaxPaymentDates>();
    auto& g = w.fpSpread1;
    const std::string typed = "07/12/2015", pasted = "11/12/2015";
    int rows = 0;
    std::vector<std::string> ids;
    std::string tdsOf4;
    withDecember(
        {{"type a date with a lone Shift inside it, then select blocks", [] { return true; },
          [&] {
              rows = g.MaxRows();
              ASSERT_GE(rows, 14);
              for (int row = 1; row <= rows; ++row) ids.push_back(g.GetText(1, row));
              tdsOf4 = g.GetText(4, 4);
              kit::clickGridCell(w, g, 3, 1);
              kit::typeText("07/12");
              kit::pressModifiersAlone(ui::vbShiftMask);
              kit::typeText("/2015");
              kit::pressKey(ui::vbKeyReturn);
              EXPECT_EQ(g.GetText(3, 1), typed);
              EXPECT_EQ(g.GetText(3, rows), typed);

              // A drag over the id, name and both dates of rows 5 to 7.
              std::vector<std::string> names;
              for (int row = 5; row <= 7; ++row) names.push_back(g.GetText(2, row));
              kit::dragGridCells(w, g, 1, 5, 4, 7);
              EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{1, 5}));
              EXPECT_TRUE(kit::gridCell(w, g, 4, 7)->selected);
              ASSERT_TRUE(kit::copyInAnotherProgram(pasted));
              kit::pressKey('V', ui::vbCtrlMask);
              for (int row = 5; row <= 7; ++row) {
                  SCOPED_TRACE("row " + std::to_string(row));
                  EXPECT_EQ(g.GetText(1, row), ids[row - 1]);
                  EXPECT_EQ(g.GetText(2, row), names[row - 5]);
                  EXPECT_EQ(g.GetText(3, row), pasted);
                  EXPECT_EQ(g.GetText(4, row), pasted);
                  EXPECT_EQ(shown(w, 4, row), pasted);
              }
              EXPECT_EQ(g.GetText(3, 4), typed);
              EXPECT_EQ(g.GetText(4, 4), tdsOf4);
              EXPECT_EQ(g.GetText(3, 8), typed);

              // Shift+click from row 10 back to row 12, then Delete.
              kit::clickGridCell(w, g, 4, 10);
              kit::clickGridCell(w, g, 3, 12, ui::vbShiftMask);
              EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{4, 10}));
              kit::pressKey(ui::vbKeyDelete);
              for (int row = 10; row <= 12; ++row) {
                  EXPECT_EQ(g.GetText(3, row), "") << "row " << row;
                  EXPECT_EQ(g.GetText(4, row), "") << "row " << row;
              }
              EXPECT_EQ(g.GetText(3, 9), typed);
              EXPECT_EQ(g.GetText(3, 13), typed);
              EXPECT_TRUE(kit::grab(&w, screenshot("dates_block_deleted")));

              // Through the list: to its end and back, a page at a time.
              kit::pressKey(ui::vbKeyEnd, ui::vbCtrlMask);
              EXPECT_EQ(g.ActiveRow(), rows);
              EXPECT_TRUE(kit::gridCell(w, g, g.ActiveCol(), rows)->shown);
              kit::pressKey(ui::vbKeyHome, ui::vbCtrlMask);
              EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{1, 1}));
              EXPECT_TRUE(kit::gridCell(w, g, 1, 1)->shown);
              kit::pressKey(ui::vbKeyPageDown);
              const int page = g.ActiveRow() - 1;
              EXPECT_GE(page, 5) << "a page is the rows the table shows";
              kit::pressKey(ui::vbKeyPageDown);
              EXPECT_EQ(g.ActiveRow(), std::min(rows, 1 + 2 * page));
              EXPECT_TRUE(kit::gridCell(w, g, 1, g.ActiveRow())->shown);
              kit::pressKey(ui::vbKeyPageUp);
              EXPECT_EQ(g.ActiveRow(), 1 + page);
              EXPECT_TRUE(kit::gridCell(w, g, 1, 1 + page)->shown);
              kit::click(w, w.CmdSave);
          }},
         {"the save is told", [] { return kit::messageBox().has_value(); },
          [] { kit::pressKey(ui::vbKeyReturn); }}});
    ASSERT_GE(ids.size(), 14u);
    auto saved = [&](int row) {
        auto rs = opened.databases.tds->OpenRecordset(
            "SELECT DateOfPayment, DateOfTaxDeduction FROM tbl_dates WHERE Monthval = 201512 "
            "AND EmpId = ?",
            ids[row - 1]);
        return std::pair{rs["DateOfPayment"].toString(), rs["DateOfTaxDeduction"].toString()};
    };
    EXPECT_EQ(saved(1).first, typed);
    EXPECT_EQ(saved(6), (std::pair{pasted, pasted}));
    EXPECT_EQ(saved(11), (std::pair{std::string(), std::string()}));
    EXPECT_EQ(saved(13).first, typed);
}

// tds gui's window with the component's windows reached from its menu.
class ClerkGridTest : public HostGuiTest {
  protected:
    // The settings row of a payroll head as saved: its two caps.
    std::pair<std::string, std::string> savedCaps(const std::string& earningHead) {
        auto rs = opened.databases.tds->OpenRecordset(
            "SELECT MaximumExemption, MonthlyExemption FROM TDSSettings" + opened.assessmentYear +
                " WHERE EarningHead = ?",
            earningHead);
        if (rs.Eof()) return {"<no row>", "<no row>"};
        auto text = [&](const char* field) {
            return rs[field].isNull() ? std::string() : rs[field].toString();
        };
        return {text("MaximumExemption"), text("MonthlyExemption")};
    }
};

// The settings opened from the host's menu, `then` done in them, and saved.
std::vector<kit::Step> inSettingsAndSave(std::function<void(frmIncomeTaxSettings&)> then) {
    return inSettings({{"the settings are up", [] { return settingsWindow() != nullptr; },
                        [then] {
                            auto& w = *settingsWindow();
                            then(w);
                            kit::click(w, w.cmdSave);
                        }}});
}

// Figures typed with Shift, Ctrl or both pressed and let go alone between
// their digits are kept whole, in the grid and as saved.
TEST_F(ClerkGridTest, AModifierPressedAloneKeepsTheFiguresTypedInTheSettingsGrid) {
    const int cap = frmIncomeTaxSettings::colMaximumExemption;
    const int monthly = frmIncomeTaxSettings::colMonthlyExemption;
    std::string head;
    const std::string failure = tour(inSettingsAndSave([&](frmIncomeTaxSettings& w) {
        auto& g = w.fpGrid;
        ASSERT_GE(g.MaxRows(), 2);
        head = g.GetText(frmIncomeTaxSettings::colEarningHead, 2);
        kit::clickGridCell(w, g, cap, 2);
        kit::typeText("12");
        kit::pressModifiersAlone(ui::vbShiftMask);
        kit::typeText("34");
        kit::pressKey(ui::vbKeyReturn);
        kit::clickGridCell(w, g, monthly, 2);
        kit::typeText("1");
        kit::pressModifiersAlone(ui::vbCtrlMask);
        kit::typeText("5");
        kit::pressModifiersAlone(ui::vbShiftMask | ui::vbCtrlMask);
        kit::typeText("00");
        kit::pressKey(ui::vbKeyReturn);
        EXPECT_EQ(g.GetText(cap, 2), "1234");
        EXPECT_EQ(g.GetText(monthly, 2), "1500");
    }));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(savedCaps(head), (std::pair<std::string, std::string>{"1234", "1500"}));
}

// Blocks of the settings grid selected as in a spreadsheet -- a mouse drag,
// Shift+click, Shift+arrows, a row's heading -- are what Ctrl+C copies,
// Ctrl+V fills and Delete clears; the cell clicked before is left alone.
TEST_F(ClerkGridTest, BlocksOfTheSettingsGridTakeTheCopyThePasteAndTheDelete) {
    const int cap = frmIncomeTaxSettings::colMaximumExemption;
    const int monthly = frmIncomeTaxSettings::colMonthlyExemption;
    std::map<int, std::string> heads;  // by row
    const std::string failure = tour(inSettingsAndSave([&](frmIncomeTaxSettings& w) {
        auto& g = w.fpGrid;
        ASSERT_GE(g.MaxRows(), 10);
        std::map<std::pair<int, int>, std::string> before;
        for (int row = 1; row <= g.MaxRows(); ++row) {
            heads[row] = g.GetText(frmIncomeTaxSettings::colEarningHead, row);
            for (int col : {cap, monthly}) before[{col, row}] = g.GetText(col, row);
        }
        auto was = [&](int col, int row) { return before[{col, row}]; };
        auto expectKept = [&](int row) {
            for (int col : {cap, monthly})
                EXPECT_EQ(g.GetText(col, row), was(col, row))
                    << "column " << col << ", row " << row;
        };
        auto expectAll = [&](int row, int row2, const std::string& text) {
            for (int r = row; r <= row2; ++r)
                for (int col : {cap, monthly})
                    EXPECT_EQ(g.GetText(col, r), text) << "column " << col << ", row " << r;
        };

        // A cell clicked, then a drag over another block: the drag's block counts.
        kit::clickGridCell(w, g, cap, 1);
        kit::dragGridCells(w, g, cap, 3, monthly, 4);
        EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{cap, 3}));
        kit::pressKey('C', ui::vbCtrlMask);
        const std::string block = was(cap, 3) + "\t" + was(monthly, 3) + "\r\n" + was(cap, 4) +
                                  "\t" + was(monthly, 4) + "\r\n";
        EXPECT_EQ(kit::clipboardInAnotherProgram(), block);
        ASSERT_TRUE(kit::copyInAnotherProgram("4321"));
        kit::pressKey('V', ui::vbCtrlMask);
        expectAll(3, 4, "4321");
        expectKept(1);
        expectKept(2);
        expectKept(5);
        EXPECT_EQ(kit::gridCell(w, g, monthly, 4)->text, "4321");

        // Shift+click from row 7 up to row 6, then Delete.
        kit::clickGridCell(w, g, monthly, 7);
        kit::clickGridCell(w, g, cap, 6, ui::vbShiftMask);
        EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{monthly, 7}));
        EXPECT_TRUE(kit::gridCell(w, g, cap, 6)->selected);
        kit::pressKey(ui::vbKeyDelete);
        expectAll(6, 7, "");
        expectKept(5);
        expectKept(8);

        // One cell copied in the grid is one value; Shift+arrows from row 8
        // (a row down and a column right) shape the block it fills.
        kit::clickGridCell(w, g, cap, 3);
        kit::pressKey('C', ui::vbCtrlMask);
        EXPECT_EQ(kit::clipboardInAnotherProgram(), "4321");
        kit::clickGridCell(w, g, cap, 8);
        kit::pressKey(ui::vbKeyDown, ui::vbShiftMask);
        kit::pressKey(ui::vbKeyRight, ui::vbShiftMask);
        kit::pressKey('V', ui::vbCtrlMask);
        expectAll(8, 9, "4321");
        expectAll(7, 7, "");
        expectKept(10);
        EXPECT_TRUE(kit::grab(&w, screenshot("settings_block_pasted")));

        // A row's heading: Ctrl+C copies the whole row as shown (the
        // hidden codes left out).
        kit::clickGridHeading(w, g, 0, 2);
        kit::pressKey('C', ui::vbCtrlMask);
        std::string row2;
        for (int col = 1; col <= g.MaxCols(); ++col)
            if (!g.ColHidden(col)) row2 += (row2.empty() ? "" : "\t") + g.GetText(col, 2);
        EXPECT_EQ(kit::clipboardInAnotherProgram(), row2 + "\r\n");
        // A column's heading: the whole column, the active cell at its top.
        kit::clickGridHeading(w, g, monthly, 0);
        EXPECT_EQ((std::pair{g.ActiveCol(), g.ActiveRow()}), (std::pair{monthly, 1}));
        kit::pressKey('C', ui::vbCtrlMask);
        std::string column;
        for (int row = 1; row <= g.MaxRows(); ++row) column += g.GetText(monthly, row) + "\r\n";
        EXPECT_EQ(kit::clipboardInAnotherProgram(), column);
    }));
    EXPECT_EQ(failure, "");
    ASSERT_GE(heads.size(), 10u);
    EXPECT_EQ(savedCaps(heads[3]), (std::pair<std::string, std::string>{"4321", "4321"}));
    EXPECT_EQ(savedCaps(heads[6]), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(savedCaps(heads[9]), (std::pair<std::string, std::string>{"4321", "4321"}));
}

// The first quarter's workbook built from the host's menu, its Deductee
// sheet shown for `then`; the workbook is closed after it.
std::vector<kit::Step> onTheDeducteeSheet(std::function<void(FrmQuarterlyReturn&)> then) {
    auto deducteeShown = [] {
        auto* w = builtReturn();
        if (!w) return false;
        grid::Spread& g = w->fpSpread1;
        return g.sheetAt(g.ActiveSheet()).name() == "Deductee";
    };
    std::vector<kit::Step> steps = openFirstQuarterSheet("Deductee");
    steps.insert(
        steps.end(),
        {{"the Deductee sheet is shown", deducteeShown,
          [then] {
              auto& w = *builtReturn();
              w.fpSpread1.Sheet(w.fpSpread1.ActiveSheet());
              then(w);
              kit::click(w, w.CmdCancel);
          }},
         {"the return is closed",
          [] { return !shownWindow("FrmQuarterlyReturn") && !shownWindow("FrmReturnInfo"); },
          [] {}}});
    return steps;
}

// On a workbook sheet a PAN and a name typed with a Shift press for each
// capital are kept whole; a block dragged over the sheet takes Ctrl+V in
// its open cells and leaves the cell clicked before alone; Shift+arrows
// shape a block that Delete empties.
TEST_F(ClerkGridTest, TheDeducteeSheetKeepsCapitalsAndItsBlocksTakeThePasteAndDelete) {
    using namespace ret::deductee;
    const std::string failure = tour(onTheDeducteeSheet([](FrmQuarterlyReturn& w) {
        auto& g = w.fpSpread1;
        ASSERT_GE(g.MaxRows(), 16);
        kit::clickGridCell(w, g, Pan, 2);
        kit::typeText("AALPM2660I");
        kit::pressKey(ui::vbKeyReturn);
        kit::clickGridCell(w, g, Name, 2);
        kit::typeText("Ravi Kumar Iyer");
        kit::pressKey(ui::vbKeyReturn);
        EXPECT_EQ(g.GetText(Pan, 2), "AALPM2660I");
        EXPECT_EQ(g.GetText(Name, 2), "Ravi Kumar Iyer");

        std::map<std::pair<int, int>, std::string> before;
        for (int row = 6; row <= 16; ++row)
            for (int col = Name; col <= AmountPaid; ++col) before[{col, row}] = g.GetText(col, row);
        auto was = [&](int col, int row) { return before[{col, row}]; };
        auto kept = [&](int col, int row) {
            EXPECT_EQ(g.GetText(col, row), was(col, row)) << "column " << col << ", row " << row;
        };
        // G6 clicked, then a drag over E9:G10 and Ctrl+V of one value.
        kit::clickGridCell(w, g, AmountPaid, 6);
        kit::dragGridCells(w, g, Name, 9, AmountPaid, 10);
        ASSERT_TRUE(kit::copyInAnotherProgram("2500"));
        kit::pressKey('V', ui::vbCtrlMask);
        for (int row = 9; row <= 10; ++row)
            for (int col : {Name, AmountPaid}) {
                if (g.lockedForInput(col, row))
                    kept(col, row);
                else
                    EXPECT_EQ(g.GetText(col, row), "2500") << "column " << col << ", row " << row;
            }
        kept(AmountPaid, 6);
        for (int col = Name; col <= AmountPaid; ++col) {
            kept(col, 8);
            kept(col, 11);
        }
        // From E12 two rows down with Shift+Down, then Delete.
        kit::clickGridCell(w, g, Name, 12);
        kit::pressKey(ui::vbKeyDown, ui::vbShiftMask);
        kit::pressKey(ui::vbKeyDown, ui::vbShiftMask);
        EXPECT_EQ(g.ActiveRow(), 12);
        kit::pressKey(ui::vbKeyDelete);
        for (int row = 12; row <= 14; ++row) {
            if (g.lockedForInput(Name, row))
                kept(Name, row);
            else
                EXPECT_EQ(g.GetText(Name, row), "") << "row " << row;
        }
        kept(Name, 11);
        kept(Name, 15);
        EXPECT_TRUE(kit::grab(&w, screenshot("workbook_block_deleted")));
    }));
    EXPECT_EQ(failure, "");
}

// In the multiple-entry grid a remark typed with a Shift press for each
// capital is kept whole and saved; a right-click marks no other cell, so
// what is typed after it goes to the cell drawn as the active one.
TEST_F(ClerkGridTest, TheMultipleEntryGridKeepsCapitalsAndARightClickMovesNothing) {
    const std::string remark = "Paid LIC Premium By Cheque";
    std::string employee, table;
    std::string otherBefore;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              ASSERT_GE(g.MaxRows(), 7);
              table = DeclarationTable();
              employee = g.GetText(0, 1);
              kit::clickGridCell(w, g, 2, 1);
              kit::typeText("777");
              kit::clickGridCell(w, g, 4, 1);
              kit::typeText(remark);
              kit::clickGridCell(w, g, 2, 4);
              EXPECT_EQ(g.GetText(2, 1), "777");
              EXPECT_EQ(g.GetText(4, 1), remark);

              otherBefore = g.GetText(2, 7);
              kit::clickGridCell(w, g, 2, 7, 0, ui::vbRightButton);
              EXPECT_FALSE(kit::gridCell(w, g, 2, 7)->current)
                  << "the right-click marked a cell that is not the active one";
              EXPECT_TRUE(kit::gridCell(w, g, g.ActiveCol(), g.ActiveRow())->current);
              const auto [col, row] = std::pair{g.ActiveCol(), g.ActiveRow()};
              kit::typeText("888");
              kit::clickGridCell(w, g, 3, 1);
              EXPECT_EQ(g.GetText(col, row), "888");
              if (std::pair{col, row} != std::pair{2, 7}) {
                  EXPECT_EQ(g.GetText(2, 7), otherBefore);
              }
              kit::click(w, w.CmdSave);
          }}}));
    EXPECT_EQ(failure, "");
    ASSERT_FALSE(table.empty());
    auto rs = opened.databases.tds->OpenRecordset(
        "SELECT Decalartion FROM " + table + " WHERE Empid = ? AND Remarks = ?", employee, remark);
    ASSERT_FALSE(rs.Eof()) << "the remark was not saved as typed";
    EXPECT_EQ(rs["Decalartion"].toDouble(), 777);
}

}  // namespace
}  // namespace tds::app
