// The keys of a clerk used to Windows dialogs, pressed as a keyboard sends
// them: Escape presses only the button a window marks as its cancel and
// closes only an open list or calendar; the highlight of a list is where
// Space ticks; date choosers and masked dates take typed digits and open
// their calendars from the keyboard; option buttons are one Tab stop; Tab
// walks the challan's details as they stand; the default frame marks the
// one button Enter presses; a box's limit counts its line breaks as stored.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "certificates/frm_certificates.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "challans/frm_online_payment.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/db/database.h"
#include "platform/ui/buttons.h"
#include "platform/ui/list_view.h"
#include "platform/vb/date.h"
#include "projection_windows/frm_projection.h"
#include "selection/employee_selection.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiKeysTest = HostGuiTest;

// Escape pressed where the window put the focus as it opened; whether the
// window is still open after it is kept under the window's name.
kit::Step escapeIn(const std::string& window, std::map<std::string, bool>& open) {
    return {window + " is up", [window] { return readyWindow(window) != nullptr; },
            [window, &open] {
                ui::Form* f = readyWindow(window);
                kit::pressKey(ui::vbKeyEscape);
                open[window] = f->Loaded() && f->Visible();
            }};
}

// The window's button of that name clicked once the window is ready; when
// Escape closed the window already, nothing is left to close.
kit::Step closeWith(const std::string& window, const std::string& button) {
    return {"close " + window,
            [window] { return readyWindow(window) != nullptr || !shownWindow(window); },
            [window, button] {
                if (ui::Form* f = readyWindow(window))
                    kit::click(*f, f->control<ui::CommandButton>(button));
            }};
}

// The window chosen from the host's menu, Escape pressed in it, then closed.
std::vector<kit::Step> escapeFromMenu(const std::string& entry, const std::string& window,
                                      const std::string& close, std::map<std::string, bool>& open) {
    return {{"choose " + entry, [] { return kit::hostWindowOpen(); },
             [entry] { EXPECT_TRUE(kit::chooseHostMenuEntry(entry)); }},
            escapeIn(window, open),
            closeWith(window, close)};
}

// Escape presses Cancel in the two employee-selection dialogs and Close in
// the online payment's windows, the buttons those windows mark for it; every
// other window stays open, the return workbook and its quarter dialog too.
// In the employee dialog an open list takes the Escape first.
TEST_F(GuiKeysTest, EscapeClosesOnlyTheWindowsWhoseCancelItPresses) {
    std::map<std::string, bool> open;
    bool listClosedDialogStayed = false;
    auto projection = [] { return readyWindow<FrmProjection>("FrmProjection"); };
    auto employees = [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees"); };
    const std::string failure = tour(joined(
        {{{"choose the projection", {}, [] { kit::chooseHostMenuEntry("&Projection..."); }},
          escapeIn("FrmProjection", open),
          {"process the projection", [&] { return projection() != nullptr; },
           [&] { kit::click(*projection(), projection()->CmdProjection); }},
          escapeIn("FrmSelectConstraints", open),
          {"process again", [&] { return projection() != nullptr; },
           [&] { kit::click(*projection(), projection()->CmdProjection); }},
          constraintsAsTheyOpen(),
          {"the employee dialog is up", [&] { return employees() != nullptr; },
           [&] { EXPECT_TRUE(kit::dropComboDown(*employees(), employees()->CmbReportType)); }},
          {"the report types are listed", [] { return kit::popupOpen(); },
           [&] {
               kit::pressKey(ui::vbKeyEscape);
               listClosedDialogStayed = !kit::popupOpen() && shownWindow("FrmSelectEmployees");
           }},
          escapeIn("FrmSelectEmployees", open),
          closeWith("FrmProjection", "cmdCancel")},
         {{"choose the challans", {}, [] { kit::chooseHostMenuEntry("C&hallans..."); }},
          escapeIn("frmChallans", open),
          clickOnceUp("frmChallans", &frmChallans::cmdOnlinePayment),
          clickOnceUp("FrmOnlinePaymentProcedure", &FrmOnlinePaymentProcedure::CmdFAQ),
          escapeIn("FrmOnlinePaymentFAQ", open),
          escapeIn("FrmOnlinePaymentProcedure", open),
          clickOnceUp("frmChallans", &frmChallans::CmdNew),
          escapeIn("frmChallanAddEdit", open),
          closeWith("frmChallanAddEdit", "CmdCancel"),
          closeWith("frmChallans", "CmdClose")},
         {{"choose the declarations", {}, [] { kit::chooseHostMenuEntry("&Declarations..."); }},
          escapeIn("FrmDeclarationEmployeeList", open),
          clickOnceUp("FrmDeclarationEmployeeList", &FrmDeclarationEmployeeList::cmdShowDetails),
          escapeIn("frmDecalarationList", open),
          clickOnceUp("frmDecalarationList", &frmDecalarationList::CmdNew),
          escapeIn("frmDecalarationDetail", open),
          closeWith("frmDecalarationDetail", "cmdCancel"),
          closeWith("frmDecalarationList", "CmdClose"),
          closeWith("FrmDeclarationEmployeeList", "cmdClose")},
         escapeFromMenu("&Computation...", "frmTDSComputation", "CmdClose", open),
         escapeFromMenu("Declaration &Report", "FrmCrystalReportPreview", "CmdClose", open),
         escapeFromMenu("Hard C&opy Return...", "frmHardCopy", "cmdClose", open),
         escapeFromMenu("Income-tax &Settings...", "frmIncomeTaxSettings", "cmdClose", open),
         escapeFromMenu("C&ertificates...", "frmCertificates", "cmdClose", open),
         {{"choose the return", {}, [] { kit::chooseHostMenuEntry("Re&turn..."); }},
          escapeIn("FrmReturnInfo", open),
          openReturn("Quarter 1 (April-June)")[1],
          {"the workbook is built", [] { return builtReturn() != nullptr; },
           [&] {
               ui::Form* f = builtReturn();
               kit::pressKey(ui::vbKeyEscape);
               open["FrmQuarterlyReturn"] = f->Loaded() && f->Visible();
           }},
          closeWith("FrmQuarterlyReturn", "CmdCancel"),
          {"the quarter dialog has closed with the workbook",
           [] { return !shownWindow("FrmReturnInfo"); }, [] {}}}}));
    EXPECT_EQ(failure, "");
    const std::map<std::string, bool> expected{
        {"FrmProjection", true},        {"FrmSelectConstraints", false},
        {"FrmSelectEmployees", false},  {"frmChallans", true},
        {"FrmOnlinePaymentFAQ", false}, {"FrmOnlinePaymentProcedure", false},
        {"frmChallanAddEdit", true},    {"FrmDeclarationEmployeeList", true},
        {"frmDecalarationList", true},  {"frmDecalarationDetail", true},
        {"frmTDSComputation", true},    {"FrmCrystalReportPreview", true},
        {"frmHardCopy", true},          {"frmIncomeTaxSettings", true},
        {"frmCertificates", true},      {"FrmQuarterlyReturn", true},
        {"FrmReturnInfo", true},
    };
    EXPECT_EQ(open, expected);
    EXPECT_TRUE(listClosedDialogStayed);
}

// In the multiple-entry grid: a click on the day of the declaration date
// and 2, 0 typed make the day 20 (and 0, 1 back make it 1 again); 55000
// typed into E0001's rent declared and confirmed with Enter, then Escape:
// the grid stays open with the amount, and Save stores it.
TEST_F(GuiKeysTest, EscapeInTheMultipleEntryGridLosesNothingTyped) {
    constexpr int kRentDeclared = 2;
    std::string table, employee, shown;
    std::vector<std::string> dates;
    bool stayed = false;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              const auto box = kit::widgetOf(w, w.dtp1);
              for (const char* day : {"20", "01"}) {
                  kit::clickAt(w, w.dtp1, 8, box->height / 2);  // on the day
                  kit::typeText(day);
                  dates.push_back(vb::dateText(w.dtp1.date()));
              }
              table = DeclarationTable();
              employee = w.fpGrid.GetText(0, 1);
              kit::clickGridCell(w, w.fpGrid, kRentDeclared, 1);
              kit::typeText("55000");
              kit::pressKey(ui::vbKeyReturn);
              kit::pressKey(ui::vbKeyEscape);
              stayed = w.Loaded() && w.Visible();
          }},
         {"the grid is still up, or gone",
          [] { return multipleEntry() || readyWindow("FrmDeclarationEmployeeList"); },
          [&] {
              if (auto* w = multipleEntry()) {
                  shown = kit::gridCell(*w, w->fpGrid, kRentDeclared, 1)->text;
                  kit::click(*w, w->CmdSave);
              }
          }}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(dates, (std::vector<std::string>{"20/04/2015", "01/04/2015"}));
    EXPECT_TRUE(stayed) << "Escape closed the grid";
    EXPECT_EQ(shown, "55000");
    ASSERT_FALSE(table.empty());
    auto rs = opened.databases.tds->OpenRecordset(
        "SELECT COUNT(*) AS n FROM " + table + " WHERE Empid = ? AND Decalartion = 55000",
        employee);
    EXPECT_EQ(rs["n"].toLong(), 1) << "the amount typed was not saved";
}

// After Find chose E0002, Tab into the list and Space ticks her; the arrows
// move the highlight and Space ticks the row they put it on ("All Employees"
// after Home); the highlight stays where the arrows left it when Tab leaves
// the list and comes back; Enter hands back the rows ticked last.
TEST_F(GuiKeysTest, SpaceTicksTheRowTheArrowsHighlightInTheEmployeeDialog) {
    auto dialog = [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees"); };
    auto ticked = [](FrmSelectEmployees& d) {
        std::string ids;
        for (int i = 1; i <= d.LstEmployees.count(); ++i)
            if (d.LstEmployees.item(i).Checked()) ids += d.LstEmployees.item(i).SubItems(1) + ";";
        return ids;
    };
    std::vector<std::string> seen;
    int framedAfterTab = -1;
    EmployeeSelection chosen;
    const std::string failure =
        kit::runScript({constraintsAsTheyOpen(),
                        {"the employee dialog is up", [&] { return dialog() != nullptr; },
                         [&] {
                             auto& d = *dialog();
                             ASSERT_TRUE(findEmployee(d, "E0002"));
                             kit::pressKey(ui::vbKeyTab);
                             EXPECT_EQ(kit::focusedControl(d), &d.LstEmployees);
                             kit::pressKey(' ');
                             seen.push_back(ticked(d));
                             kit::pressKey(ui::vbKeyDown);
                             kit::pressKey(' ');
                             seen.push_back(ticked(d));
                             kit::pressKey(ui::vbKeyHome);
                             kit::pressKey(' ');
                             seen.push_back(ticked(d));
                             kit::pressKey(ui::vbKeyDown);
                             kit::pressKey(ui::vbKeyDown);
                             kit::pressKey(ui::vbKeyTab);
                             kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                             framedAfterTab = kit::listLook(d, d.LstEmployees).framedRow;
                             kit::pressKey(' ');
                             kit::pressKey(ui::vbKeyDown);
                             kit::pressKey(' ');
                             seen.push_back(ticked(d));
                             kit::pressKey(ui::vbKeyReturn);
                         }}},
                       [&] {
                           chosen = SelectEmployeesForRun({"'P'", "", false});
                       });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(seen, (std::vector<std::string>{"E0002;", "E0002;E0003;", "All Employees;",
                                              "E0002;E0003;"}));
    EXPECT_EQ(framedAfterTab, 2) << "the highlight went back to the row Find chose";
    EXPECT_EQ(chosen.employees, " where EmpId in ( 'E0002','E0003')");
}

// The date of revision, reached by Tab, takes the digits typed into each
// part; Up changes only the part the caret is in; Alt+Down and F4 open the
// calendar, Escape closes it alone, and a day chosen in it is taken; the
// chooser is one Tab stop. The date of issue on the certificates opens its
// calendar the same way.
TEST_F(GuiKeysTest, DateChoosersTakeTypedPartsAndOpenTheirCalendarsFromTheKeys) {
    auto projection = [] { return readyWindow<FrmProjection>("FrmProjection"); };
    std::vector<std::string> dates;
    std::vector<bool> calendar;
    std::string afterTab;
    bool issueCalendar = false, stayed = false;
    auto date = [](const ui::DTPicker& p) { return vb::dateText(p.date()); };
    const std::string failure =
        tour({{"choose the projection", {}, [] { kit::chooseHostMenuEntry("&Projection..."); }},
              {"the projection window is up", [&] { return projection() != nullptr; },
               [&] {
                   auto& w = *projection();
                   for (int i = 0; i < 5 && kit::focusedControl(w) != &w.dtpRevi; ++i)
                       kit::pressKey(ui::vbKeyTab);
                   ASSERT_EQ(kit::focusedControl(w), &w.dtpRevi);
                   kit::typeText("15062015");
                   dates.push_back(date(w.dtpRevi));
                   kit::pressKey(ui::vbKeyUp);  // the caret is in the year
                   dates.push_back(date(w.dtpRevi));
                   kit::pressKey(ui::vbKeyDown, ui::vbAltMask);
                   calendar.push_back(kit::calendarOpen());
                   kit::pressKey(ui::vbKeyEscape);
                   calendar.push_back(kit::calendarOpen());
                   stayed = w.Loaded() && w.Visible();
                   dates.push_back(date(w.dtpRevi));
                   kit::pressKey(ui::vbKeyF4);
                   calendar.push_back(kit::calendarOpen());
                   EXPECT_TRUE(kit::grabScreen(screenshot("keys_date_calendar")));
                   kit::pressKey(ui::vbKeyRight);
                   kit::pressKey(ui::vbKeyReturn);
                   calendar.push_back(kit::calendarOpen());
                   dates.push_back(date(w.dtpRevi));
                   kit::pressKey(ui::vbKeyTab);
                   if (const ui::Control* next = kit::focusedControl(w)) afterTab = next->Name();
                   kit::click(w, w.cmdCancel);
               }},
              {"choose the certificates", [] { return !shownWindow("FrmProjection"); },
               [] { kit::chooseHostMenuEntry("C&ertificates..."); }},
              {"the certificates are up", [] { return readyWindow("frmCertificates"); },
               [&] {
                   auto& w = *readyWindow<frmCertificates>("frmCertificates");
                   kit::click(w, w.dtpDateofIssue);
                   kit::pressKey(ui::vbKeyDown, ui::vbAltMask);
                   issueCalendar = kit::calendarOpen();
                   kit::pressKey(ui::vbKeyEscape);
                   kit::click(w, w.cmdClose);
               }}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(dates,
              (std::vector<std::string>{"15/06/2015", "15/06/2016", "15/06/2016", "16/06/2016"}));
    EXPECT_EQ(calendar, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(afterTab, "optProjected") << "Tab walked the date's parts";
    EXPECT_TRUE(issueCalendar);
}

// The challan's details walked by Tab group by group as they stand side by
// side (the challan and its banks, the cheque and its dates, the amounts),
// each down its rows, the quarterly break-up after the amounts it shares
// out; the payment options are one stop, where the arrows
// choose; the date of deposit reached by Tab (its whole entry selected)
// takes the digits typed, over a date already there too, and after Ctrl+A.
TEST_F(GuiKeysTest, TheChallansDetailsTakeTabArrowsAndTypedDatesAsTheyStand) {
    auto entry = [] { return readyWindow<frmChallanAddEdit>("frmChallanAddEdit"); };
    std::vector<std::string> walked, expected, options, deposits;
    auto focused = [](const ui::Form& w) {
        const ui::Control* c = kit::focusedControl(w);
        return c ? c->Name() : std::string("none");
    };
    const std::string failure =
        tour({{"choose the challans", {}, [] { kit::chooseHostMenuEntry("C&hallans..."); }},
              clickOnceUp("frmChallans", &frmChallans::CmdNew),
              {"the challan entry is up", [&] { return entry() != nullptr; },
               [&] {
                   auto& w = *entry();
                   for (ui::Control* c : std::initializer_list<ui::Control*>{
                            &w.OptCheque, &w.cmbMinorHead, &w.CmbDrawnOn, &w.CmbBank, &w.cmdAddBank,
                            &w.txtChallanNo, &w.TxtDate, &w.TxtDateDeposit, &w.TxtInstrumentNo,
                            &w.txtBINReceiptNo, &w.txtIncomeTax, &w.txtSurcharge,
                            &w.txtEducationCess, &w.txtInterest, &w.txtOtherTax, &w.txt234E,
                            &w.TxtAmount, &w.cmdIntBreakup, &w.CmdOk})
                       if (kit::widgetOf(w, *c)->visible) expected.push_back(c->Name());
                   // A click drops the challan type's list; Escape closes the list alone.
                   kit::click(w, w.cmbChallanNo);
                   kit::pressKey(ui::vbKeyEscape);
                   EXPECT_FALSE(kit::popupOpen());
                   for (std::size_t i = 0; i < expected.size(); ++i) {
                       kit::pressKey(ui::vbKeyTab);
                       walked.push_back(focused(w));
                   }
                   kit::click(w, w.OptCheque);
                   kit::pressKey(ui::vbKeyRight);
                   options.push_back(w.OptCash.Value() ? "Cash" : "not Cash");
                   options.push_back(focused(w));
                   kit::pressKey(ui::vbKeyTab);
                   options.push_back(focused(w));
                   kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                   options.push_back(focused(w));

                   kit::click(w, w.txtChallanNo);
                   kit::pressKey(ui::vbKeyTab);  // the cheque's date is hidden for cash
                   EXPECT_EQ(kit::focusedControl(w), &w.TxtDateDeposit);
                   kit::typeText("15062015");
                   deposits.push_back(w.TxtDateDeposit.Text());
                   kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                   kit::pressKey(ui::vbKeyTab);
                   kit::typeText("01072015");
                   deposits.push_back(w.TxtDateDeposit.Text());
                   kit::pressKey('A', ui::vbCtrlMask);
                   kit::typeText("20072015");
                   deposits.push_back(w.TxtDateDeposit.Text());
                   EXPECT_TRUE(kit::grab(&w, screenshot("keys_challan_deposit_date")));
                   kit::click(w, w.CmdCancel);
               }},
              closeWith("frmChallans", "CmdClose")});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(options, (std::vector<std::string>{"Cash", "OptCash", "cmbMinorHead", "OptCash"}));
    EXPECT_EQ(deposits, (std::vector<std::string>{"15/06/2015", "01/07/2015", "20/07/2015"}));
}

// The default frame marks the one button Enter presses: "Employees
// Declarations" while the list has the focus, the focused button alone once
// Tab has reached another button.
TEST_F(GuiKeysTest, OnlyTheButtonEnterPressesShowsTheDefaultFrame) {
    auto list = [] {
        return readyWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList");
    };
    std::vector<std::string> framed;
    auto framedButtons = [](const ui::Form& w) {
        std::string names;
        for (ui::Control* c : w.controls())
            if (dynamic_cast<ui::CommandButton*>(c) && kit::widgetOf(w, *c)->defaultFrame)
                names += c->Name() + ";";
        return names;
    };
    const std::string failure =
        tour({{"choose the declarations", {}, [] { kit::chooseHostMenuEntry("&Declarations..."); }},
              {"the employee list is up", [&] { return list() != nullptr; },
               [&] {
                   auto& w = *list();
                   EXPECT_EQ(kit::focusedControl(w), &w.EmployeeList1);
                   framed.push_back(framedButtons(w));
                   for (int i = 0; i < 10 && kit::focusedControl(w) != &w.cmdShowAllDetails; ++i)
                       kit::pressKey(ui::vbKeyTab);
                   framed.push_back(framedButtons(w));
                   EXPECT_TRUE(kit::grab(&w, screenshot("keys_default_frame")));
                   kit::click(w, w.cmdClose);
               }}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(framed, (std::vector<std::string>{"cmdShowDetails;", "cmdShowAllDetails;"}));
}

// The CIT address holds 255 characters as it is stored, each line break a
// CR LF of two: typed over three lines, the characters past the limit are
// refused.
TEST_F(GuiKeysTest, TheCitAddressHoldsItsLimitCountingLineBreaksAsStored) {
    const std::string a(80, 'A'), b(80, 'B'), c(93, 'C');
    std::string text;
    const std::string failure =
        tour({{"choose the certificates", {}, [] { kit::chooseHostMenuEntry("C&ertificates..."); }},
              {"the certificates are up", [] { return readyWindow("frmCertificates"); },
               [&] {
                   auto& w = *readyWindow<frmCertificates>("frmCertificates");
                   kit::click(w, w.txtCITAddress);
                   kit::pressKey('A', ui::vbCtrlMask);
                   kit::pressKey(ui::vbKeyDelete);
                   for (const std::string* line : {&a, &b}) {
                       kit::typeText(*line);
                       kit::pressKey(ui::vbKeyReturn);
                   }
                   kit::typeText(c);
                   text = w.txtCITAddress.Text();
                   kit::click(w, w.cmdClose);
               }}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text, a + "\r\n" + b + "\r\n" + std::string(91, 'C'));
}

}  // namespace
}  // namespace tds::app
