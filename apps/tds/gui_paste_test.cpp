// What a clerk pastes from another program into the grids of the windows,
// over blocks he drags with the mouse: a value lands only where he could
// have typed it -- on the rows and columns shown, past the locked cells, in
// the cells whose kind takes it -- what a cell refuses is told once, and the
// paste counts as a change. Each test saves what the grid holds and reads
// it back from where it was saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "heads/frm_income_tax_settings.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/xls/xls_reader.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/return_columns.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

bool noMessageBox() {
    return !kit::messageBox().has_value();
}

// The message up names `cells` cells kept and these reasons; it is closed.
void refusalTold(int cells, const std::string& reasons) {
    ASSERT_TRUE(kit::messageBox().has_value());
    EXPECT_EQ(kit::messageBox()->text,
              std::to_string(cells) +
                  " cells keep their values: they do not take what was pasted.\n" + reasons);
    kit::pressKey(ui::vbKeyReturn);
}

// The texts of a block of a grid, row by row ("|" between cells, "/" after a row).
std::string blockText(const grid::Spread& g, int col, int row, int col2, int row2) {
    std::string all;
    for (int r = row; r <= row2; ++r) {
        for (int c = col; c <= col2; ++c) all += (c > col ? "|" : "") + g.GetText(c, r);
        all += "/";
    }
    return all;
}

using PasteTest = HostGuiTest;

// ------------------------------------------------------ multiple entry

// Heads 1 to 3 of the grid: Rent, Interest Paid for House Property, Interest
// on NSC; each owns Declared, Made and Remarks.
constexpr int kRent = 2, kHouse = 5, kNsc = 8;

// With only Rent and Interest on NSC shown (Select Headings), a row of three
// values pasted on Rent's remark goes on to NSC's two amounts, not into the
// hidden head; Shift+Right over the shown columns copies those alone; one
// value fills all 24 shown cells of a dragged block of four rows, and Delete
// over another block leaves the hidden head alone. Saved, the hidden head's
// declarations are as they were.
TEST_F(PasteTest, TheMultipleEntryGridTakesAPasteOnTheHeadsItShows) {
    std::vector<std::string> ids;
    std::string houseOf8;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              ASSERT_GE(g.MaxRows(), 8);
              for (int row = 1; row <= 8; ++row) ids.push_back(g.GetText(0, row));
              // Rows 6 and 7 declare the house property's interest while it shows.
              for (int row = 6; row <= 7; ++row) {
                  kit::clickGridCell(w, g, kHouse, row);
                  kit::typeText("500");
              }
              kit::clickGridCell(w, g, kRent, 1);
              houseOf8 = blockText(g, kHouse, 8, kHouse + 2, 8);
              kit::click(w, w.cmdSelectHeadings);
          }},
         {"the headings are offered",
          [] {
              auto* w = multipleEntry();
              return w && kit::widgetOf(*w, w->CmdTools)->visible;
          },
          [] {
              auto& w = *multipleEntry();
              kit::click(w, w.CmdTools);
          }},
         {"the tools are offered", [] { return !kit::popupMenuEntries().empty(); },
          [] { EXPECT_TRUE(kit::choosePopupEntry("&Deselect All")); }},
         {"no heading is ticked",
          [] {
              auto* w = multipleEntry();
              if (!w) return false;
              for (int i = 0; i < w->lst.ListCount(); ++i)
                  if (w->lst.Selected(i)) return false;
              return true;
          },
          [] {
              auto& w = *multipleEntry();
              EXPECT_TRUE(kit::clickListItem(w, w.lst, 0, true));
              EXPECT_TRUE(kit::clickListItem(w, w.lst, 2, true));
              kit::click(w, w.cmdHide);
          }},
         {"Rent and NSC alone are shown",
          [] {
              auto* w = multipleEntry();
              return w && !w->FrameHeadings.Visible() && w->fpGrid.ColHidden(kHouse) &&
                     !w->fpGrid.ColHidden(kNsc);
          },
          [&] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              const std::string hidden = blockText(g, kHouse, 1, kHouse + 2, 8);

              ASSERT_TRUE(kit::copyInAnotherProgram("11\t22\t33"));
              kit::clickGridCell(w, g, kRent + 2, 8);
              kit::pressKey('V', ui::vbCtrlMask);
              EXPECT_EQ(g.GetText(kRent + 2, 8) + "|" + blockText(g, kNsc, 8, kNsc + 1, 8),
                        "11|22|33/");
              EXPECT_EQ(kit::gridCell(w, g, kNsc, 8)->text, "22");

              kit::clickGridCell(w, g, kRent, 8);
              for (int i = 0; i < 5; ++i) kit::pressKey(ui::vbKeyRight, ui::vbShiftMask);
              kit::pressKey('C', ui::vbCtrlMask);
              std::string six;
              for (int col : {kRent, kRent + 1, kRent + 2, kNsc, kNsc + 1, kNsc + 2})
                  six += (col > kRent ? "\t" : "") + g.GetText(col, 8);
              EXPECT_EQ(kit::clipboardInAnotherProgram(), six + "\r\n");

              kit::dragGridCells(w, g, kRent, 2, kNsc + 2, 5);
              ASSERT_TRUE(kit::copyInAnotherProgram("1234"));
              kit::pressKey('V', ui::vbCtrlMask);
              for (int head : {kRent, kNsc})
                  EXPECT_EQ(blockText(g, head, 2, head + 2, 5),
                            "1234|1234|1234/1234|1234|1234/1234|1234|1234/1234|1234|1234/");
              EXPECT_EQ(blockText(g, kHouse, 1, kHouse + 2, 8), hidden)
                  << "a hidden head took the paste";

              kit::dragGridCells(w, g, kRent, 6, kNsc + 2, 7);
              kit::pressKey(ui::vbKeyDelete);
              EXPECT_EQ(blockText(g, kRent, 6, kRent + 2, 7), "||/||/");
              EXPECT_EQ(blockText(g, kNsc, 6, kNsc + 2, 7), "||/||/");
              EXPECT_EQ(blockText(g, kHouse, 1, kHouse + 2, 8), hidden) << "a hidden head changed";
              EXPECT_TRUE(kit::grab(&w, screenshot("paste_multiple_entry")));
              kit::click(w, w.CmdSave);
          }}}));
    EXPECT_EQ(failure, "");
    ASSERT_EQ(ids.size(), 8u);
    // What is stored of a head for an employee on the window's date.
    auto stored = [&](const std::string& id, const std::string& head) {
        auto rs = opened.databases.tds->OpenRecordset(
            "SELECT Decalartion, Actual, Remarks FROM " + DeclarationTable() +
                " WHERE Empid = ? AND TDSHead = ? AND DOT = ?",
            id, head, vb::DateSerial(2015, 4, 1));
        if (rs.Eof()) return std::string("||");
        return vb::NumberText(rs["Decalartion"].toDouble()) + "|" +
               vb::NumberText(rs["Actual"].toDouble()) + "|" +
               (rs["Remarks"].isNull() ? std::string() : rs["Remarks"].toString());
    };
    EXPECT_EQ(stored(ids[7], "T6-4").substr(0, 6), "22|33|");
    EXPECT_EQ(stored(ids[7], "T3") + "/", houseOf8) << "the hidden head took the paste";
    for (int row = 2; row <= 5; ++row) {
        EXPECT_EQ(stored(ids[row - 1], "T2-2-1U"), "1234|1234|1234");
        EXPECT_EQ(stored(ids[row - 1], "T6-4"), "1234|1234|1234");
    }
    for (int row = 6; row <= 7; ++row) {
        EXPECT_EQ(stored(ids[row - 1], "T3").substr(0, 4), "500|") << "row " << row;
        EXPECT_EQ(stored(ids[row - 1], "T2-2-1U"), "||");
        EXPECT_EQ(stored(ids[row - 1], "T6-4"), "||");
    }
}

// ------------------------------------------------------------ challans

frmChallanAddEdit* challanEntry() {
    return readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
}

// In a new challan's distribution, an amount pasted over a block dragged from the
// payment type (locked, beside the hidden pay code) to "TDS Depositing"
// goes into each row's depositing amount alone, which is split; letters
// typed into it are refused as typed, a name pasted over the amounts is
// refused and told. The challan deposited holds the four rows of that amount.
TEST_F(PasteTest, TheChallanDistributionTakesAPasteInItsOpenAmountsOnly) {
    std::vector<std::string> rows;  // employee|month|pay code of rows 1 to 4
    std::string locked;
    double amount = 0;  // what each of the four rows still owes at least
    const std::string failure = tour(
        {{"choose the challans", [] { return true; },
          [] { EXPECT_TRUE(kit::chooseHostMenuEntry("C&hallans...")); }},
         {"the register is up", [] { return readyWindow("frmChallans") != nullptr; },
          [] {
              auto& w = *readyWindow<frmChallans>("frmChallans");
              kit::click(w, w.CmdNew);
          }},
         {"the challan entry is up", [] { return challanEntry() != nullptr; },
          [&] {
              auto& w = *challanEntry();
              auto& g = w.fpSpread1;
              ASSERT_GE(g.MaxRows(), 6);
              amount = vb::Val(g.GetText(ColBalance, 1));
              for (int row = 1; row <= 4; ++row) {
                  amount = std::min(amount, std::floor(vb::Val(g.GetText(ColBalance, row))));
                  rows.push_back(g.GetText(ColEmpId, row) + "|" + g.GetText(ColMonthNo, row) + "|" +
                                 g.GetText(ColPayTypeKey, row).substr(9));
              }
              locked = blockText(g, ColPayType, 1, ColBalance, 4);
              kit::dragGridCells(w, g, ColPayType, 1, ColDepositing, 4);
              ASSERT_GE(amount, 1);
              ASSERT_TRUE(kit::copyInAnotherProgram(vb::NumberText(amount)));
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the depositing amounts took it",
          [&] {
              return noMessageBox() && challanEntry() &&
                     challanEntry()->distributedTotal() == 4 * amount;
          },
          [&] {
              auto& w = *challanEntry();
              auto& g = w.fpSpread1;
              EXPECT_EQ(blockText(g, ColPayType, 1, ColBalance, 4), locked);
              for (int row = 1; row <= 4; ++row) {
                  EXPECT_EQ(kit::gridCell(w, g, ColDepositing, row)->text, vb::NumberText(amount));
                  EXPECT_EQ(vb::Val(g.GetText(ColIncomeTax, row)) +
                                vb::Val(g.GetText(ColSurcharge, row)) +
                                vb::Val(g.GetText(ColCess, row)),
                            amount)
                      << "the paste was not split";
              }
              kit::clickGridCell(w, g, ColDepositing, 5);
              kit::typeText("Ravi");
              kit::pressKey(ui::vbKeyReturn);
              EXPECT_EQ(g.GetText(ColDepositing, 5), "") << "letters typed into an amount";
              EXPECT_EQ(w.distributedTotal(), 4 * amount);
              kit::dragGridCells(w, g, ColDepositing, 5, ColCess, 6);
              ASSERT_TRUE(kit::copyInAnotherProgram("Ravi Kumar"));
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the name is refused", [] { return kit::messageBox().has_value(); },
          [] { refusalTold(8, "\"Ravi Kumar\" is not a number."); }},
         {"the amounts are as they were", [] { return noMessageBox() && challanEntry(); },
          [&] {
              auto& w = *challanEntry();
              EXPECT_EQ(blockText(w.fpSpread1, ColDepositing, 5, ColCess, 6), "|||/|||/");
              EXPECT_EQ(w.distributedTotal(), 4 * amount);
              kit::click(w, w.OptCash);
              kit::click(w, w.TxtDateDeposit);
              kit::pressKey(ui::vbKeyHome);
              kit::typeText("07032016");
              EXPECT_TRUE(kit::chooseComboItem(w, w.cmbMinorHead, w.cmbMinorHead.List(0)));
              ASSERT_GT(w.CmbBank.ListCount(), 0);
              EXPECT_TRUE(kit::chooseComboItem(w, w.CmbBank, w.CmbBank.List(0)));
              EXPECT_TRUE(kit::grab(&w, screenshot("paste_challan")));
              kit::click(w, w.CmdOk);
          }},
         {"the deposit is to be confirmed", [] { return kit::messageBox().has_value(); },
          [] { EXPECT_TRUE(kit::clickDialogButton("&Yes") || kit::clickDialogButton("Yes")); }},
         {"the challan is deposited",
          [] {
              auto box = kit::messageBox();
              return box && box->text == "Challan Successfully deposited.";
          },
          [] { kit::pressKey(ui::vbKeyReturn); }},
         {"the register is back",
          [] { return noMessageBox() && !challanEntry() && readyWindow("frmChallans"); },
          [] {
              auto& w = *readyWindow<frmChallans>("frmChallans");
              kit::click(w, w.CmdClose);
          }},
         {"the register is closed", [] { return !shownWindow("frmChallans"); }, [] {}}});
    EXPECT_EQ(failure, "");
    ASSERT_EQ(rows.size(), 4u);
    auto rs = opened.databases.tds->OpenRecordset(
        "SELECT EmpId, MonthNo, Paycode, Amount, IT + Surcharge + Ecess AS Split, Ecess FROM "
        "DepositSalaryDetails" +
        opened.assessmentYear + " WHERE DepositId = (SELECT Max(DepositId) FROM DepositSalary" +
        opened.assessmentYear + ") ORDER BY MonthNo, EmpId");
    std::vector<std::string> saved;
    for (; !rs.Eof(); rs.MoveNext()) {
        saved.push_back(rs["EmpId"].toString() + "|" + vb::NumberText(rs["MonthNo"].toDouble()) +
                        "|" + rs["Paycode"].toString());
        EXPECT_EQ(rs["Amount"].toDouble(), amount);
        EXPECT_EQ(rs["Split"].toDouble(), amount);
    }
    std::sort(saved.begin(), saved.end());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(saved, rows);
}

// ------------------------------------------------------- return workbook

// A cell of a saved workbook as the grid shows it.
std::string savedText(const xls::XlsWorkbook& book, int sheet, int col, int row) {
    const vb::Variant v = book.cell(sheet, row, col);
    if (v.isEmpty()) return "";
    return v.isNumber() ? vb::NumberText(v.toDouble()) : v.toString();
}

// On the first quarter's Deductee sheet a name pasted over the name, the
// date of payment and the amount paid of two rows is refused by the amounts
// and told; pasted over a block from the headings (locked) across the hidden
// columns, it lands in the shown text cells only. "Save as Excel File" keeps
// the amounts.
TEST_F(PasteTest, AWorkbookSheetTakesAPasteWhereItsCellsTakeIt) {
    using namespace ret::deductee;
    constexpr int kRemarks = 17, kLast = LastCol;
    const std::filesystem::path saved = folder / "pasted.xls";
    std::map<std::pair<int, int>, std::string> before;  // (col, row)
    std::vector<kit::Step> steps = openFirstQuarterSheet("Deductee");
    steps.insert(
        steps.end(),
        {{"the Deductee sheet is shown",
          [] {
              auto* w = builtReturn();
              return w && w->fpSpread1.sheetAt(w->fpSpread1.ActiveSheet()).name() == "Deductee";
          },
          [&] {
              auto& w = *builtReturn();
              auto& g = w.fpSpread1;
              g.Sheet(g.ActiveSheet());
              ASSERT_GE(g.MaxRows(), 11);
              ASSERT_TRUE(g.ColHidden(kRemarks + 2));
              for (int row : {1, 2, 3, 10, 11})
                  for (int col = 1; col <= kLast; ++col) before[{col, row}] = g.GetText(col, row);
              kit::dragGridCells(w, g, Name, 10, AmountPaid, 11);
              ASSERT_TRUE(kit::copyInAnotherProgram("Ravi Kumar"));
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the amounts refuse the name", [] { return kit::messageBox().has_value(); },
          [] { refusalTold(2, "\"Ravi Kumar\" is not a number."); }},
         {"the name and the date of payment took it",
          [] { return noMessageBox() && builtReturn(); },
          [&] {
              auto& w = *builtReturn();
              auto& g = w.fpSpread1;
              g.Sheet(g.ActiveSheet());
              const std::string amounts[] = {before[{AmountPaid, 10}], before[{AmountPaid, 11}]};
              EXPECT_EQ(blockText(g, Name, 10, AmountPaid, 11),
                        "Ravi Kumar|Ravi Kumar|" + amounts[0] + "/Ravi Kumar|Ravi Kumar|" +
                            amounts[1] + "/");
              kit::dragGridCells(w, g, kRemarks, 1, kLast, 3);
              ASSERT_TRUE(kit::copyInAnotherProgram("Ravi Kumar"));
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the amounts deposited refuse the name", [] { return kit::messageBox().has_value(); },
          [] { refusalTold(2, "\"Ravi Kumar\" is not a number."); }},
         {"save the workbook", [] { return noMessageBox() && builtReturn(); },
          [] {
              auto& w = *builtReturn();
              EXPECT_TRUE(kit::grab(&w, screenshot("paste_workbook")));
              kit::click(w, w.CmdSave);
          }},
         {"the save dialog is up", [] { return kit::fileDialog().has_value(); },
          [&] { EXPECT_TRUE(kit::acceptFileDialog(saved.string())); }},
         {"the workbook is saved",
          [&] { return noMessageBox() && builtReturn() && std::filesystem::exists(saved); },
          [] {
              auto& w = *builtReturn();
              kit::click(w, w.CmdCancel);
          }},
         {"the return is closed",
          [] { return !shownWindow("FrmQuarterlyReturn") && !shownWindow("FrmReturnInfo"); },
          [] {}}});
    EXPECT_EQ(tour(steps), "");
    ASSERT_TRUE(std::filesystem::exists(saved));
    const auto book = xls::XlsWorkbook::open(saved.string());
    const int sheet = book.sheetIndex("Deductee");
    ASSERT_GE(sheet, 0);
    const std::string name = "Ravi Kumar";
    for (const auto& [cell, was] : before) {
        const auto [col, row] = cell;
        const bool pasted = (row >= 10 && (col == Name || col == PaymentDate)) ||
                            (row >= 2 && row <= 3 && (col == kRemarks || col == kLast));
        EXPECT_EQ(savedText(book, sheet, col, row), pasted ? name : was)
            << "column " << col << ", row " << row;
    }
}

// ------------------------------------------------------------- dates

FrmTaxPaymentDates* datesWindow() {
    return readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
}

// The dates window of the third quarter opened from the quarter dialog,
// December chosen; `then` runs once its employees are listed, and the
// quarter dialog is cancelled once the dates window has closed.
std::vector<kit::Step> inDecember(std::vector<kit::Step> then) {
    std::vector<kit::Step> steps =
        openReturn("Quarter 3 (October-December)", &FrmReturnInfo::CmdDateOfTaxDeductions);
    steps.insert(steps.end(), {{"the dates window is up", [] { return datesWindow() != nullptr; },
                                [] {
                                    auto& w = *datesWindow();
                                    EXPECT_TRUE(kit::chooseComboItem(w, w.CmbMonth, "December"));
                                }},
                               {"December's employees are listed",
                                [] {
                                    auto* w = datesWindow();
                                    return noMessageBox() && w && w->loadedMonth() == "201512" &&
                                           w->fpSpread1.MaxRows() >= 9;
                                },
                                [] {}}});
    steps.insert(steps.end(), then.begin(), then.end());
    steps.push_back(
        {"the quarter dialog is back",
         [] { return !shownWindow("FrmTaxPaymentDates") && readyWindow("FrmReturnInfo"); },
         [] {
             auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
             kit::click(d, d.CmdCancel);
         }});
    steps.push_back(
        {"the quarter dialog is closed", [] { return !shownWindow("FrmReturnInfo"); }, [] {}});
    return steps;
}

// Over a block of ids, names and both dates, a name and a date before the
// year are refused by the date cells and told; a date of the month lands in
// them, and Delete over another such block empties the dates alone. Cancel
// then asks before dropping the paste; Yes saves it.
TEST_F(PasteTest, TheDatesGridTakesPastedDatesAndCancelAsksBeforeDroppingThem) {
    std::vector<std::string> ids;
    std::string idsAndNames;
    const std::string failure = tour(inDecember(
        {{"paste a name over a block", [] { return true; },
          [&] {
              auto& w = *datesWindow();
              auto& g = w.fpSpread1;
              for (int row = 1; row <= 9; ++row) ids.push_back(g.GetText(1, row));
              idsAndNames = blockText(g, 1, 5, 2, 9);
              kit::dragGridCells(w, g, 1, 5, 4, 7);
              ASSERT_TRUE(kit::copyInAnotherProgram("Ravi Kumar"));
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the name is refused", [] { return kit::messageBox().has_value(); },
          [] { refusalTold(6, "\"Ravi Kumar\" is not a date."); }},
         {"paste a date before the year", [] { return noMessageBox() && datesWindow(); },
          [] {
              ASSERT_TRUE(kit::copyInAnotherProgram("01/01/2010"));
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the date is refused", [] { return kit::messageBox().has_value(); },
          [] {
              refusalTold(6,
                          "\"01/01/2010\" is not a date on or after 01/04/2015.\n"
                          "\"01/01/2010\" is not a date from 01/04/2015 to 31/03/2016.");
          }},
         {"paste a date of the month", [] { return noMessageBox() && datesWindow(); },
          [] {
              auto& w = *datesWindow();
              EXPECT_FALSE(w.changed()) << "a refused paste changed the month";
              ASSERT_TRUE(kit::copyInAnotherProgram("11/12/2015"));
              kit::pressKey('V', ui::vbCtrlMask);
              kit::dragGridCells(w, w.fpSpread1, 1, 8, 4, 9);
              kit::pressKey(ui::vbKeyDelete);
          }},
         {"the dates are pasted and deleted",
          [] {
              auto* w = datesWindow();
              return noMessageBox() && w && w->fpSpread1.GetText(4, 7) == "11/12/2015";
          },
          [&] {
              auto& w = *datesWindow();
              auto& g = w.fpSpread1;
              EXPECT_EQ(blockText(g, 3, 5, 4, 9),
                        "11/12/2015|11/12/2015/11/12/2015|11/12/2015/11/12/2015|11/12/2015/|/|/");
              EXPECT_EQ(blockText(g, 1, 5, 2, 9), idsAndNames);
              EXPECT_EQ(kit::gridCell(w, g, 3, 6)->text, "11/12/2015");
              EXPECT_TRUE(kit::grab(&w, screenshot("paste_dates")));
              kit::click(w, w.CmdCancel);
          }},
         {"Cancel asks", [] { return kit::messageBox().has_value(); },
          [] {
              EXPECT_EQ(kit::messageBox()->text,
                        "Data has been changed for the month of December 2015. Do you wish to "
                        "save first?");
              EXPECT_TRUE(kit::clickDialogButton("&Yes") || kit::clickDialogButton("Yes"));
          }},
         {"the save is told",
          [] {
              auto box = kit::messageBox();
              return box && box->text.rfind("Successfully Saved", 0) == 0;
          },
          [] { kit::pressKey(ui::vbKeyReturn); }}}));
    EXPECT_EQ(failure, "");
    ASSERT_EQ(ids.size(), 9u);
    auto saved = [&](int row) {
        auto rs = opened.databases.tds->OpenRecordset(
            "SELECT DateOfPayment, DateOfTaxDeduction FROM tbl_dates WHERE Monthval = 201512 "
            "AND EmpId = ?",
            ids[static_cast<std::size_t>(row - 1)]);
        if (rs.Eof()) return std::string("<no row>");
        auto text = [&](const char* field) {
            return rs[field].isNull() ? std::string() : rs[field].toString();
        };
        return text("DateOfPayment") + "|" + text("DateOfTaxDeduction");
    };
    for (int row = 5; row <= 7; ++row) EXPECT_EQ(saved(row), "11/12/2015|11/12/2015");
    for (int row = 8; row <= 9; ++row) EXPECT_EQ(saved(row), "|");
}

// Enter on a date that is not being edited fills it into every row below:
// a change of the month as typing is, so Cancel asks before dropping it.
TEST_F(PasteTest, AFillWithEnterCountsAsAChangeOfTheMonth) {
    bool asked = false;
    const std::string failure = tour(inDecember(
        {{"type a date and save it", [] { return true; },
          [] {
              auto& w = *datesWindow();
              kit::clickGridCell(w, w.fpSpread1, 3, 2);
              kit::typeText("07/12/2015");
              kit::pressKey(ui::vbKeyReturn);
              kit::click(w, w.CmdSave);
          }},
         {"the save is told", [] { return kit::messageBox().has_value(); },
          [] { kit::pressKey(ui::vbKeyReturn); }},
         {"fill the first row's date down", [] { return noMessageBox() && datesWindow(); },
          [] {
              auto& w = *datesWindow();
              EXPECT_FALSE(w.changed());
              kit::clickGridCell(w, w.fpSpread1, 3, 1);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the first row's date is in every row",
          [] {
              auto* w = datesWindow();
              return w && w->fpSpread1.ActiveRow() == 2 &&
                     w->fpSpread1.GetText(3, w->fpSpread1.MaxRows()) == w->fpSpread1.GetText(3, 1);
          },
          [] {
              auto& w = *datesWindow();
              EXPECT_TRUE(w.changed());
              kit::click(w, w.CmdCancel);
          }},
         {"Cancel asks or closes",
          [] { return kit::messageBox().has_value() || !shownWindow("FrmTaxPaymentDates"); },
          [&] {
              asked = kit::messageBox().has_value();
              if (asked) {
                  EXPECT_TRUE(kit::clickDialogButton("&No") || kit::clickDialogButton("No"));
              }
          }}}));
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(asked) << "the filled dates were dropped without a question";
}

// ------------------------------------------------------------- settings

// A cap typed in the settings grid, then a name pasted over a block from the
// heads (locked, beside the hidden code) to the caps: the matching head, the
// boxes and the caps refuse it and it is told once; Save keeps the typed cap
// and the caps as they were.
TEST_F(PasteTest, TheSettingsGridRefusesAPastedNameAndKeepsWhatWasTyped) {
    const int cap = frmIncomeTaxSettings::colMaximumExemption;
    const int monthly = frmIncomeTaxSettings::colMonthlyExemption;
    std::vector<std::string> heads;
    std::string block;
    const std::string failure =
        tour({{"open the settings", [] { return true; },
               [] { EXPECT_TRUE(kit::chooseHostMenuEntry("Income-tax &Settings...")); }},
              {"the settings are up", [] { return settingsWindow() != nullptr; },
               [&] {
                   auto& w = *settingsWindow();
                   auto& g = w.fpGrid;
                   ASSERT_GE(g.MaxRows(), 4);
                   for (int row = 1; row <= 4; ++row)
                       heads.push_back(g.GetText(frmIncomeTaxSettings::colEarningHead, row));
                   block = blockText(g, 2, 3, monthly, 4);
                   kit::clickGridCell(w, g, cap, 1);
                   kit::typeText("7000");
                   kit::pressKey(ui::vbKeyReturn);
                   kit::dragGridCells(w, g, 2, 3, monthly, 4);
                   ASSERT_TRUE(kit::copyInAnotherProgram("Ravi Kumar"));
                   kit::pressKey('V', ui::vbCtrlMask);
               }},
              {"the name is refused", [] { return kit::messageBox().has_value(); },
               [] {
                   refusalTold(8,
                               "\"Ravi Kumar\" is not an entry of the cell's list.\n"
                               "\"Ravi Kumar\" is not a tick (1 or 0).\n"
                               "\"Ravi Kumar\" is not a number.");
               }},
              {"save the settings", [] { return noMessageBox() && settingsWindow(); },
               [&] {
                   auto& w = *settingsWindow();
                   EXPECT_EQ(blockText(w.fpGrid, 2, 3, monthly, 4), block);
                   EXPECT_EQ(w.fpGrid.GetText(cap, 1), "7000");
                   kit::click(w, w.cmdSave);
               }},
              {"the settings are saved and closed",
               [] { return noMessageBox() && !shownWindow("frmIncomeTaxSettings"); }, [] {}}});
    EXPECT_EQ(failure, "");
    ASSERT_EQ(heads.size(), 4u);
    auto rs =
        opened.databases.tds->OpenRecordset("SELECT MaximumExemption FROM TDSSettings" +
                                                opened.assessmentYear + " WHERE EarningHead = ?",
                                            heads[0]);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["MaximumExemption"].toDouble(), 7000);
}

}  // namespace
}  // namespace tds::app
