// The keyboard where the clerk was after every box, with or without a window
// manager (each case runs on a bare X server and under openbox): a refusal's
// message closed, the next click puts the keys where it lands and the keys
// typed then go there; a refused cell takes the date typed next; after a
// child window closes, the access keys of the window under it act. Real
// keys and clicks, what is stored read back from the databases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "certificates/frm_certificates.h"
#include "core/frm_crystal_report_preview.h"
#include "core/frm_rpt_margin_setup.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/vb/date.h"
#include "projection_windows/frm_pan_list.h"
#include "projection_windows/frm_projection.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

class GuiKeyboardReturnTest : public HostGuiTest {
  protected:
    db::Recordset tds(const std::string& sql) { return opened.databases.tds->OpenRecordset(sql); }
};

// The message of a refusal, read and closed with Enter.
kit::Step refusalClosed(std::string& message) {
    return {"the refusal's message is up", [] { return kit::dialogReady() && kit::messageBox(); },
            [&message] {
                message = kit::messageBox()->text;
                kit::pressKey(ui::vbKeyReturn);
            }};
}

// The window of that name on the screen with no box over it: its keyboard
// is not waited for, the keys typed then go wherever the X server sends them.
template <class F>
F* uncovered(const std::string& name) {
    return kit::messageBox() ? nullptr : shownWindow<F>(name);
}

// A new declaration of E0002: 31/02/2016 typed as its date and refused as the
// click on Declared leaves it; the message closed, a click on Declared and
// 2016 typed. Declared holds 2016, the date the one kept, and Save stores
// the declaration so.
TEST_F(GuiKeyboardReturnTest, AClickAfterARefusedDateTakesTheKeysToWhereItLands) {
    std::string message, dateShown;
    const std::string failure =
        tour(joined({newDeclarationOf(1),
                     {inWindow<frmDecalarationDetail>("frmDecalarationDetail",
                                                      [](frmDecalarationDetail& w) {
                                                          kit::typeText("Life");
                                                          kit::pressKey(ui::vbKeyTab);
                                                          ASSERT_EQ(kit::focusedControl(w),
                                                                    &w.dtpDeclartion);
                                                          kit::typeText("31/02/2016");
                                                          kit::click(w, w.txtDeclaration);
                                                      }),
                      refusalClosed(message),
                      {"the message is gone",
                       [] { return uncovered<frmDecalarationDetail>("frmDecalarationDetail"); },
                       [&] {
                           auto& w = *uncovered<frmDecalarationDetail>("frmDecalarationDetail");
                           kit::click(w, w.txtDeclaration);
                           kit::typeText("2016");
                           EXPECT_EQ(w.txtDeclaration.Text(), "2016");
                           dateShown = kit::widgetOf(w, w.dtpDeclartion)->text;
                           kit::pressKey('S', ui::vbAltMask);
                       }},
                      inWindow<frmDecalarationList>(
                          "frmDecalarationList", [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
                      inWindow<FrmDeclarationEmployeeList>(
                          "FrmDeclarationEmployeeList",
                          [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); }),
                      {"the declarations are closed",
                       [] { return !shownWindow("FrmDeclarationEmployeeList"); }, [] {}}}}));
    EXPECT_EQ(failure, "");
    EXPECT_NE(message.find("The date 31/02/2016 cannot be taken here"), std::string::npos)
        << message;
    EXPECT_EQ(dateShown, "01/04/2015");
    auto rs = tds("SELECT DOT, Decalartion FROM tblDeclaration" + opened.assessmentYear +
                  " WHERE Empid = 'E0002' AND TDSHead = 'T14-1-21' AND Decalartion = 2016");
    ASSERT_FALSE(rs.Eof()) << "the declaration of 2016 was not stored";
    EXPECT_EQ(vb::dateText(rs["DOT"].toDate()), "01/04/2015");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof()) << "stored twice";
}

// The certificates window: a Date of Issue refused as the click on Quarter 4
// leaves it; the message closed, Quarter 4 clicked and its acknowledgement
// number typed. Process stores it there (the constraint dialog that follows
// is closed with Escape), and the Date of Issue holds the date it held.
TEST_F(GuiKeyboardReturnTest, TheDigitsTypedForQuarter4AfterARefusedDateLandThere) {
    std::string message, dateBefore, dateShown;
    const std::string failure = tour(
        {fromMenu('E'),
         inWindow<frmCertificates>("frmCertificates",
                                   [&](frmCertificates& w) {
                                       ASSERT_TRUE(tabTo(w, w.dtpDateofIssue));
                                       dateBefore = kit::widgetOf(w, w.dtpDateofIssue)->text;
                                       kit::typeText("31/02/2016");
                                       kit::click(w, w.txt24QQ4);
                                   }),
         refusalClosed(message),
         {"the message is gone", [] { return uncovered<frmCertificates>("frmCertificates"); },
          [&] {
              auto& w = *uncovered<frmCertificates>("frmCertificates");
              kit::click(w, w.txt24QQ4);
              kit::typeText("4821");
              EXPECT_EQ(w.txt24QQ4.Text(), "4821");
              dateShown = kit::widgetOf(w, w.dtpDateofIssue)->text;
              kit::click(w, w.cmdProcess);
          }},
         inWindow<FrmSelectConstraints>("FrmSelectConstraints",
                                        [](auto&) { kit::pressKey(ui::vbKeyEscape); }),
         inWindow<frmCertificates>("frmCertificates",
                                   [](frmCertificates& w) { kit::click(w, w.cmdClose); }),
         {"the certificates are closed", [] { return !shownWindow("frmCertificates"); }, [] {}}});
    EXPECT_EQ(failure, "");
    EXPECT_NE(message.find("The date 31/02/2016 cannot be taken here"), std::string::npos)
        << message;
    EXPECT_EQ(dateShown, dateBefore);
    auto rs = tds("SELECT Q4 FROM CertificateInfo" + opened.assessmentYear);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["Q4"].toString(), "4821");
}

// The dates window, April listed: 15042016 typed into row 1's date of tax
// deduction and refused (past the financial year); the message closed with Enter, 17042015 and
// Enter go into row 1 and fill the column down as the window's Enter does. Saved, every row of
// April holds that date: none emptied.
TEST_F(GuiKeyboardReturnTest, ARefusedCellTakesTheDateTypedNextAndFillsItDown) {
    auto dates = [] { return readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates"); };
    std::string message;
    std::vector<std::string> column;
    int rows = 0;
    std::vector<kit::Step> steps =
        openReturn("Quarter 1 (April-June)", &FrmReturnInfo::CmdDateOfTaxDeductions);
    steps.insert(
        steps.end(),
        {{"the dates window is up", [=] { return dates() != nullptr; },
          [] { kit::pressKey(ui::vbKeyDown); }},
         {"April is listed", [=] { return dates() && dates()->loadedMonth() == "201504"; },
          [&, dates] {
              auto& w = *dates();
              rows = w.fpSpread1.MaxRows();
              kit::clickGridCell(w, w.fpSpread1, 4, 1);
              kit::typeText("15042016");
              kit::pressKey(ui::vbKeyReturn);
          }},
         refusalClosed(message),
         {"the message is gone", [] { return uncovered<FrmTaxPaymentDates>("FrmTaxPaymentDates"); },
          [&] {
              auto& w = *uncovered<FrmTaxPaymentDates>("FrmTaxPaymentDates");
              kit::typeText("17042015");
              kit::pressKey(ui::vbKeyReturn);
              for (int row = 1; row <= rows; ++row) column.push_back(w.fpSpread1.GetText(4, row));
              kit::click(w, w.CmdSave);
          }},
         {"the save is told", [] { return kit::dialogReady() && kit::messageBox(); },
          [] { kit::pressKey(ui::vbKeyReturn); }},
         clickOnceUp("FrmTaxPaymentDates", &FrmTaxPaymentDates::CmdCancel),
         clickOnceUp("FrmReturnInfo", &FrmReturnInfo::CmdCancel),
         {"the quarter dialog is closed", [] { return !shownWindow("FrmReturnInfo"); }, [] {}}});
    EXPECT_EQ(tour(steps), "");
    EXPECT_NE(message.find("15/04/2016"), std::string::npos) << message;
    ASSERT_GT(rows, 1);
    EXPECT_EQ(column, std::vector<std::string>(static_cast<std::size_t>(rows), "17/04/2015"));
    auto rs = tds("SELECT DateOfTaxDeduction FROM tbl_dates WHERE Monthval = 201504");
    std::vector<std::string> stored;
    for (; !rs.Eof(); rs.MoveNext()) stored.push_back(rs["DateOfTaxDeduction"].toString());
    EXPECT_EQ(stored, std::vector<std::string>(static_cast<std::size_t>(rows), "17/04/2015"));
}

// The list of employees without a valid PAN closed with its Close: Alt+E
// then ticks the projection window's Email, and again unticks it.
TEST_F(GuiKeyboardReturnTest, AltEActsInTheProjectionWindowOnceThePanListHasClosed) {
    auto projection = [] { return uncovered<FrmProjection>("FrmProjection"); };
    const std::string failure = tour(
        {fromMenu('P'),
         inWindow<FrmProjection>("FrmProjection",
                                 [](FrmProjection& w) { kit::click(w, w.cmdShowList); }),
         inWindow<FrmPANList>("FrmPANList", [](FrmPANList& w) { kit::click(w, w.CmdClose); }),
         {"the list has closed", [=] { return !shownWindow("FrmPANList") && projection(); },
          [] { kit::pressKey('E', ui::vbAltMask); }},
         // The access key presses the box as a click does, a moment later.
         {"Email is ticked",
          [=] { return projection() && projection()->ChkEmail.Value() == ui::vbChecked; },
          [] { kit::pressKey('E', ui::vbAltMask); }},
         {"Email is unticked",
          [=] { return projection() && projection()->ChkEmail.Value() == ui::vbUnchecked; },
          [=] { kit::click(*projection(), projection()->cmdCancel); }},
         {"the projection window is closed", [] { return !shownWindow("FrmProjection"); }, [] {}}});
    EXPECT_EQ(failure, "");
}

// The declaration report's preview, Page Setup opened from it and closed
// with its Close: Alt+C then closes the preview.
TEST_F(GuiKeyboardReturnTest, AltCClosesThePreviewOncePageSetupHasClosed) {
    auto preview = [] { return uncovered<FrmCrystalReportPreview>("FrmCrystalReportPreview"); };
    const std::string failure = tour(
        {{"open the declaration report", [] { return true; },
          [] { EXPECT_TRUE(kit::chooseHostMenuEntry("Declaration &Report")); }},
         inWindow<FrmCrystalReportPreview>(
             "FrmCrystalReportPreview",
             [](FrmCrystalReportPreview& p) { kit::click(p, p.cmdMargingSetup); }),
         inWindow<frmrptMarginSetup>("frmrptMarginSetup",
                                     [](frmrptMarginSetup& m) { kit::click(m, m.cmdClose); }),
         {"Page Setup has closed", [=] { return !shownWindow("frmrptMarginSetup") && preview(); },
          [] { kit::pressKey('C', ui::vbAltMask); }},
         // The access key presses the button as a click does, a moment later.
         {"the preview is closed", [] { return !shownWindow("FrmCrystalReportPreview"); }, [] {}}});
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::app
