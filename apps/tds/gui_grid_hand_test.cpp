// A clerk's hand on the grids, as a spreadsheet program has taught it: a date
// typed into a cell is taken or refused by the rule a paste meets; a choice
// from a list cell's drop-down list ends the cell's edit and moves on as
// Enter does; a double click puts the caret where it was; Ctrl+Home takes
// the view along to the first cell; a drag from a frozen row or column goes
// on into the part that scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "heads/frm_income_tax_settings.h"
#include "platform/grid/spread.h"
#include "platform/ui/form.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/return_columns.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiGridHandTest = HostGuiTest;

using At = std::pair<int, int>;

At activeCell(const grid::Spread& g) {
    return {g.ActiveCol(), g.ActiveRow()};
}

// The block selected, as {first col, first row, last col, last row}.
std::vector<int> selected(const grid::Spread& g) {
    if (g.SelectionCount() != 1) return {};
    const grid::Block b = g.GetSelection(0);
    return {b.col, b.row, b.col2, b.row2};
}

// The dates window of the third quarter, December's employees listed.
std::vector<kit::Step> inDecember(std::vector<kit::Step> then) {
    auto dates = [] { return readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates"); };
    std::vector<kit::Step> steps =
        openReturn("Quarter 3 (October-December)", &FrmReturnInfo::CmdDateOfTaxDeductions);
    steps.push_back(
        {"the dates window is up", [=] { return dates() != nullptr; },
         [=] { EXPECT_TRUE(kit::chooseComboItem(*dates(), dates()->CmbMonth, "December")); }});
    steps.push_back({"December is listed",
                     [=] { return dates() && dates()->loadedMonth() == "201512"; }, [] {}});
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

// A date typed into a cell and confirmed with Enter meets the rule a paste
// meets: eight digits are taken as a masked date box takes them (and Enter
// fills them down the column, as the window's Enter does); a word or a day
// the month lacks is refused with the paste's message, the cell keeping its
// value and the cursor staying. What was taken is saved.
TEST_F(GuiGridHandTest, ADateTypedIntoTheDatesWindowIsTakenOrRefusedAsAPasteIs) {
    std::vector<std::string> told;
    std::string kept;
    int rows = 0;
    auto dates = [] { return readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates"); };
    auto refused = [&](const std::string& typed) {
        return std::vector<kit::Step>{
            {"type " + typed, [=] { return dates() != nullptr; },
             [=] {
                 auto& w = *dates();
                 kit::clickGridCell(w, w.fpSpread1, 4, 1);
                 kit::typeText(typed);
                 kit::pressKey(ui::vbKeyReturn);
             }},
            {typed + " is refused", [] { return kit::messageBox().has_value(); },
             [&] {
                 told.push_back(kit::messageBox()->text);
                 kit::pressKey(ui::vbKeyReturn);
             }},
            {"the message has gone", [=] { return dates() && !kit::messageBox(); },
             [&] {
                 auto& g = dates()->fpSpread1;
                 EXPECT_EQ(g.GetText(4, 1), kept);
                 EXPECT_EQ(activeCell(g), (At{4, 1}));
             }}};
    };
    std::vector<kit::Step> steps{{"type eight digits", [=] { return dates() != nullptr; },
                                  [&] {
                                      auto& w = *dates();
                                      auto& g = w.fpSpread1;
                                      rows = g.MaxRows();
                                      kept = g.GetText(4, 1);
                                      kit::clickGridCell(w, g, 3, 1);
                                      kit::typeText("15122015");
                                      kit::pressKey(ui::vbKeyReturn);
                                      EXPECT_TRUE(kit::messageBox() == std::nullopt);
                                      EXPECT_EQ(activeCell(g), (At{3, 2}));
                                      for (int row = 1; row <= rows; ++row)
                                          EXPECT_EQ(g.GetText(3, row), "15/12/2015")
                                              << "row " << row;
                                  }}};
    for (const char* typed : {"payday", "31/02/2016", "31022016"}) {
        const auto more = refused(typed);
        steps.insert(steps.end(), more.begin(), more.end());
    }
    steps.push_back({"save", [=] { return dates() != nullptr; },
                     [=] { kit::click(*dates(), dates()->CmdSave); }});
    steps.push_back({"the save is told", [] { return kit::messageBox().has_value(); },
                     [] { kit::pressKey(ui::vbKeyReturn); }});
    steps.push_back(clickOnceUp("FrmTaxPaymentDates", &FrmTaxPaymentDates::CmdCancel));
    steps.push_back(clickOnceUp("FrmReturnInfo", &FrmReturnInfo::CmdCancel));
    steps.push_back(
        {"the quarter dialog is closed", [] { return !shownWindow("FrmReturnInfo"); }, [] {}});
    EXPECT_EQ(tour(inDecember(steps)), "");
    const std::string why = "1 cell keeps its value: it does not take what was typed.\n";
    EXPECT_EQ(told, (std::vector<std::string>{why + "\"payday\" is not a date.",
                                              why + "\"31/02/2016\" is not a date.",
                                              why + "\"31/02/2016\" is not a date."}));
    ASSERT_GT(rows, 1);
    auto rs = opened.databases.tds->OpenRecordset(
        "SELECT Count(*) AS N FROM tbl_dates WHERE Monthval = 201512 AND DateOfPayment = ?",
        std::string("15/12/2015"));
    EXPECT_EQ(rs["N"].toLong(), rows);
}

// The clerk of the dates window: Down on "Choose Month" lists April; in row
// 1 the date of payment typed (the cell clicked), Tab, a day February lacks
// typed as the date of deduction and Down. The paste's message refuses it; once it is closed the
// focus is on that cell again, not on the month's list: Down moves down the
// grid, April stays and nothing asks to save it, and the date typed next
// lands in the grid.
TEST_F(GuiGridHandTest, ARefusedDateKeepsTheFocusOnItsCell) {
    auto dates = [] { return readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates"); };
    std::string message, focusAfter, monthAfter;
    At refusedAt{}, movedTo{};
    std::size_t asked = 0;
    std::vector<kit::Step> steps =
        openReturn("Quarter 1 (April-June)", &FrmReturnInfo::CmdDateOfTaxDeductions);
    steps.insert(
        steps.end(),
        {{"the dates window is up", [=] { return dates() != nullptr; },
          [] { kit::pressKey(ui::vbKeyDown); }},
         {"April is listed", [=] { return dates() && dates()->loadedMonth() == "201504"; },
          [=] {
              kit::clickGridCell(*dates(), dates()->fpSpread1, 3, 1);
              kit::typeText("15042015");
              kit::pressKey(ui::vbKeyTab);
              kit::typeText("31/02/2015");
              kit::pressKey(ui::vbKeyDown);
          }},
         {"the date is refused", [] { return kit::messageBox().has_value(); },
          [&] {
              message = kit::messageBox()->text;
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the message has gone", [] { return !kit::messageBox(); }, [] {}},
         {"the window has the keys", [=] { return dates() != nullptr; },
          [&] {
              auto& w = *dates();
              const ui::Control* focused = kit::focusedControl(w);
              focusAfter = focused ? focused->Name() : "none";
              refusedAt = activeCell(w.fpSpread1);
              kit::pressKey(ui::vbKeyDown);
              asked = kit::messageBox().has_value();
              monthAfter = w.loadedMonth();
              movedTo = activeCell(w.fpSpread1);
              kit::click(w, w.CmdCancel);
          }},
         {"Cancel asks to save April", [] { return kit::messageBox().has_value(); },
          [] { EXPECT_TRUE(kit::clickDialogButton("No")); }},
         clickOnceUp("FrmReturnInfo", &FrmReturnInfo::CmdCancel),
         {"the quarter dialog is closed", [] { return !shownWindow("FrmReturnInfo"); }, [] {}}});
    EXPECT_EQ(tour(steps), "");
    EXPECT_NE(message.find("\"31/02/2015\" is not a date."), std::string::npos) << message;
    EXPECT_EQ(focusAfter, "fpSpread1");
    EXPECT_EQ(refusedAt, (At{4, 1}));
    EXPECT_EQ(asked, 0u) << "Down asked to save the month";
    EXPECT_EQ(monthAfter, "201504");
    EXPECT_EQ(movedTo, (At{4, 2}));
}

// On the workbook's deductor sheet a State chosen from its list, by the
// keys (F4, Down, Enter), by a click on an entry or by Enter in its closed
// box, ends the edit and moves one row down, to the PIN code: the PIN then
// typed lands there, not on the e-mail address below it. On the deductee sheet Ctrl+Home from the
// last cell brings the view back to the top with the cursor, and a drag from the frozen heading row
// goes on down into the rows that scroll.
TEST_F(GuiGridHandTest, TheWorkbooksListsMoveOnAsEnterAndItsViewFollowsTheKeys) {
    using namespace ret::deductor;
    std::string chosenByKeys, clicked, email;
    std::vector<std::string> states;
    auto workbook = [] { return builtReturn(); };
    auto onSheet = [](const std::string& name) {
        return [name] {
            auto* w = builtReturn();
            return w && w->fpSpread1.sheetAt(w->fpSpread1.ActiveSheet()).name() == name;
        };
    };
    // The list closed, no cell edited, and the table's cursor on `row`.
    auto listClosedAt = [](int row) {
        return [row] {
            auto* w = builtReturn();
            return w && !kit::dropDownListOpen() && w->fpSpread1.ActiveRow() == row &&
                   !w->fpSpread1.EditMode() &&
                   kit::gridCell(*w, w->fpSpread1, ValueCol, row)->current;
        };
    };
    std::vector<kit::Step> steps = openFirstQuarterSheet("Deductor");
    steps.insert(
        steps.end(),
        {{"drop the State's list with F4", onSheet("Deductor"),
          [&] {
              auto& w = *workbook();
              auto& g = w.fpSpread1;
              g.Sheet(ret::sheet::Deductor);
              states = g.cellFormat(ValueCol, State).comboItems;
              const int at = g.ComboIndex(ValueCol, State);
              ASSERT_LT(at + 1, static_cast<int>(states.size()));
              chosenByKeys = states[static_cast<std::size_t>(at + 1)];
              email = g.GetText(ValueCol, Email);
              kit::clickGridCell(w, g, ValueCol, State);
              kit::pressKey(ui::vbKeyF4);
          }},
         {"the list is dropped", [] { return kit::dropDownListOpen(); },
          [] {
              kit::pressKey(ui::vbKeyDown);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the edit has ended on the PIN code", listClosedAt(PinCode),
          [&] {
              auto& w = *workbook();
              auto& g = w.fpSpread1;
              EXPECT_EQ(g.GetText(ValueCol, State), chosenByKeys);
              EXPECT_FALSE(kit::gridCell(w, g, ValueCol, State)->editing);
              kit::typeText("411027");
              kit::pressKey(ui::vbKeyReturn);
              EXPECT_EQ(g.GetText(ValueCol, PinCode), "411027");
              EXPECT_EQ(g.GetText(ValueCol, Email), email);
              // The same by the mouse: the list dropped, an entry clicked.
              clicked = states[1] == chosenByKeys ? states[2] : states[1];
              kit::clickGridCell(w, g, ValueCol, State);
              kit::pressKey(ui::vbKeyDown, ui::vbAltMask);
          }},
         {"the list is dropped again", [] { return kit::dropDownListOpen(); },
          [&] { EXPECT_TRUE(kit::clickDropDownEntry(clicked)); }},
         {"the click's edit has ended on the PIN code", listClosedAt(PinCode),
          [&] {
              auto& w = *workbook();
              auto& g = w.fpSpread1;
              EXPECT_EQ(g.GetText(ValueCol, State), clicked);
              // A figure typed on the State chooses in its closed box; Enter
              // takes that choice and moves on once.
              kit::clickGridCell(w, g, ValueCol, State);
              kit::typeText("2");
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"Enter's edit has ended on the PIN code", listClosedAt(PinCode),
          [&] {
              auto& w = *workbook();
              auto& g = w.fpSpread1;
              EXPECT_EQ(g.GetText(ValueCol, State).substr(0, 1), "2");
              EXPECT_TRUE(kit::clickSheetTab(w, g, "Deductee"));
          }},
         {"the deductee sheet is shown", onSheet("Deductee"),
          [&] {
              const int Name = ret::deductee::Name, Pan = ret::deductee::Pan;
              auto& w = *workbook();
              auto& g = w.fpSpread1;
              g.Sheet(g.ActiveSheet());
              ASSERT_EQ(g.RowsFrozen(), 1) << "the heading row scrolls";
              ASSERT_GT(g.MaxRows(), 60);
              kit::clickGridCell(w, g, Name, 5);
              kit::pressKey(ui::vbKeyEnd, ui::vbCtrlMask);
              ASSERT_FALSE(kit::gridCell(w, g, Name, 2)->shown) << "the last cell is near the top";
              kit::pressKey(ui::vbKeyHome, ui::vbCtrlMask);
              EXPECT_EQ(activeCell(g), (At{1, 1}));
              EXPECT_TRUE(kit::gridCell(w, g, 1, 2)->shown) << "the view stayed at the bottom";
              // From the PAN heading down over four rows: the block runs down with the mouse.
              kit::dragGridCells(w, g, Pan, 1, Pan, 4);
              EXPECT_EQ(selected(g), (std::vector<int>{Pan, 1, Pan, 4}));
              EXPECT_EQ(activeCell(g), (At{Pan, 1}));
              kit::click(w, w.CmdCancel);
          }},
         {"the return is closed",
          [] { return !shownWindow("FrmQuarterlyReturn") && !shownWindow("FrmReturnInfo"); },
          [] {}}});
    EXPECT_EQ(tour(steps), "");
}

// In the settings grid a Matching Head chosen from its list ends the edit
// and moves one row down. A double click on a cap opens it with the caret
// where the click was and nothing selected: the digit typed goes in there.
TEST_F(GuiGridHandTest, TheSettingsListMovesOnAndADoubleClickPlacesTheCaret) {
    using S = frmIncomeTaxSettings;
    const int cap = S::colMaximumExemption;
    std::string capBefore, capAfter;
    int caret = -1;
    bool selectedAll = true;
    auto settings = [] { return settingsWindow(); };
    // The list closed, the cell above not edited, and the table's cursor on `row`.
    auto listClosedAt = [](int row) {
        return [row] {
            auto* w = settingsWindow();
            return w && !kit::dropDownListOpen() && w->fpGrid.ActiveRow() == row &&
                   !kit::gridCell(*w, w->fpGrid, S::colMatchingHead, row - 1)->editing &&
                   kit::gridCell(*w, w->fpGrid, S::colMatchingHead, row)->current;
        };
    };
    const std::string failure =
        tour(inSettings({{"drop the second row's list", [=] { return settings() != nullptr; },
                          [&] {
                              auto& w = *settings();
                              ASSERT_GE(w.fpGrid.MaxRows(), 4);
                              kit::clickGridCell(w, w.fpGrid, S::colMatchingHead, 2);
                              kit::pressKey(ui::vbKeyF4);
                          }},
                         {"the list is dropped", [] { return kit::dropDownListOpen(); },
                          [] {
                              kit::pressKey(ui::vbKeyDown);
                              kit::pressKey(ui::vbKeyReturn);
                          }},
                         {"the edit has ended on the third row", listClosedAt(3),
                          [&] {
                              auto& w = *settings();
                              auto& g = w.fpGrid;
                              EXPECT_EQ(g.ActiveCol(), S::colMatchingHead);
                              g.SetText(cap, 4, "548160");
                              capBefore = g.GetText(cap, 4);
                              kit::doubleClickGridCell(w, g, cap, 4);
                          }},
                         {"the cap is open",
                          [] {
                              auto* w = shownWindow<frmIncomeTaxSettings>("frmIncomeTaxSettings");
                              return w && kit::gridCell(*w, w->fpGrid, cap, 4)->editing;
                          },
                          [&] {
                              auto& w = *shownWindow<frmIncomeTaxSettings>("frmIncomeTaxSettings");
                              const auto cell = kit::gridCell(w, w.fpGrid, cap, 4);
                              caret = cell->caret;
                              selectedAll = cell->editSelected;
                              kit::typeText("1");
                              kit::pressKey(ui::vbKeyReturn);
                              capAfter = w.fpGrid.GetText(cap, 4);
                              kit::click(w, w.cmdClose);
                          }}}));
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(selectedAll);
    ASSERT_GE(caret, 0);
    ASSERT_LT(caret, static_cast<int>(capBefore.size())) << "the caret is after the text";
    EXPECT_EQ(capAfter, capBefore.substr(0, static_cast<std::size_t>(caret)) + "1" +
                            capBefore.substr(static_cast<std::size_t>(caret)));
}

// In the multiple-entry grid Ctrl+Home from the last cell brings the view
// back to the first head with the cursor, and a drag from the frozen name
// column goes on into the heads' columns; with the heads scrolled sideways,
// a drag down the names stays on the names drawn.
TEST_F(GuiGridHandTest, TheMultipleEntryGridFollowsCtrlHomeAndDragsOutOfItsNames) {
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              auto& g = w.fpGrid;
              ASSERT_EQ(g.ColsFrozen(), 1);
              kit::clickGridCell(w, g, 5, 3);
              kit::pressKey(ui::vbKeyEnd, ui::vbCtrlMask);
              ASSERT_FALSE(kit::gridCell(w, g, 2, 3)->shown) << "the last cell is near the left";
              kit::pressKey(ui::vbKeyHome, ui::vbCtrlMask);
              EXPECT_EQ(activeCell(g), (At{1, 1}));
              EXPECT_TRUE(kit::gridCell(w, g, 2, 1)->shown) << "the view stayed at the right";
              kit::dragGridCells(w, g, 1, 2, 3, 3);
              EXPECT_EQ(selected(g), (std::vector<int>{1, 2, 3, 3}));
              EXPECT_EQ(activeCell(g), (At{1, 2}));
              // Scrolled to the last head, a drag down the names stays on them.
              kit::scrollGridTo(w, g, g.MaxCols(), 5);
              kit::dragGridCells(w, g, 1, 5, 1, 7);
              EXPECT_EQ(selected(g), (std::vector<int>{1, 5, 1, 7}));
              // From E0003's name to E0005's HRA made, then again from the
              // name, inside that block, to NSC declared: the second block
              // is the one kept, drawn and copied.
              kit::pressKey(ui::vbKeyHome, ui::vbCtrlMask);
              const int made = 3, nsc = 8;
              kit::dragGridCells(w, g, 1, 3, made, 5);
              EXPECT_EQ(selected(g), (std::vector<int>{1, 3, made, 5}));
              kit::dragGridCells(w, g, 1, 3, nsc, 3);
              EXPECT_EQ(selected(g), (std::vector<int>{1, 3, nsc, 3}));
              EXPECT_TRUE(kit::gridCell(w, g, nsc, 3)->selected) << "the block is drawn";
              EXPECT_FALSE(kit::gridCell(w, g, 1, 4)->selected) << "the first block is drawn";
              kit::pressKey('C', ui::vbCtrlMask);
              const std::string copied = kit::clipboardInAnotherProgram();
              EXPECT_EQ(copied.substr(0, copied.find('\t')), g.GetText(1, 3));
              EXPECT_EQ(std::count(copied.begin(), copied.end(), '\t'), nsc - 1) << copied;
              kit::click(w, w.cmdClose);
          }}}));
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::app
