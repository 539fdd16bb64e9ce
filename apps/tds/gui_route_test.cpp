// A clerk's year from the keyboard alone, each key as a keyboard sends it:
// the host's menu by its access letters, the buttons by theirs or by Tab and
// Space, Enter, the arrows, Alt+Down and typed figures; no click. Each part
// of the year reads back what it saved before the next begins.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "certificates/frm_certificates.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "core/frm_crystal_report_preview.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_import_declaration.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/xls/xls_reader.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_summary.h"
#include "projection_windows/summary_grid.h"
#include "return_support/frm_return_info.h"
#include "return_workbook/frm_quarterly_return.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"
#include "testing/read_back.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;
namespace kit = ui::qt::testkit;

// Once the window of that name is gone (and no message is up), `check`.
kit::Step closed(
    const std::string& name, std::function<void()> check = [] {}) {
    return {name + " is closed", [name] { return !shownWindow(name) && !kit::messageBox(); },
            check};
}

// Once the dialog in front (a file or print dialog) takes keys, `keys`.
kit::Step inDialog(const std::string& what, std::function<bool()> up, std::function<void()> keys) {
    return {what, [up] { return up() && kit::dialogReady(); }, keys};
}

// A file named in a file dialog: whatever its name box holds is replaced.
void nameFile(const std::string& path) {
    kit::pressKey('A', ui::vbCtrlMask);
    kit::typeText(path);
    kit::pressKey(ui::vbKeyReturn);
}

class GuiRouteTest : public HostGuiTest {
  protected:
    db::Recordset tds(const std::string& sql) { return opened.databases.tds->OpenRecordset(sql); }
    std::string table(const std::string& name) const { return name + opened.assessmentYear; }

    // The projection of every employee: Process Projection, the selection
    // dialogs taken with Enter, the summary closed, the window's Cancel.
    std::vector<kit::Step> projectEveryone() {
        return joined({{fromMenu('P'),
                        inWindow<FrmProjection>("FrmProjection",
                                                [](auto&) { kit::pressKey('P', ui::vbAltMask); })},
                       chooseEmployees(false),
                       {inWindow<frmTDSSummary>("frmTDSSummary",
                                                [](frmTDSSummary& s) {
                                                    EXPECT_EQ(s.fpGrid.MaxRows(),
                                                              kFirstEmployeeRow - 1 +
                                                                  demotest::kEmployees);
                                                    kit::pressKey('C', ui::vbAltMask);
                                                }),
                        inWindow<FrmProjection>(
                            "FrmProjection", [](FrmProjection& w) { pressButton(w, w.cmdCancel); }),
                        closed("FrmProjection", [this] {
                            auto rs = opened.databases.temp->OpenRecordset(
                                "SELECT COUNT(DISTINCT EmpId) AS n FROM ProjectionReport");
                            EXPECT_EQ(rs["n"].toLong(), demotest::kEmployees);
                        })}});
    }

    // Sneha's life insurance premium: the second employee's declarations
    // (Down, Enter), New, the head chosen by its first letters, the amount.
    std::vector<kit::Step> declareLifeInsurance() {
        return joined(
            {newDeclarationOf(1),
             {inWindow<frmDecalarationDetail>("frmDecalarationDetail",
                                              [](frmDecalarationDetail& w) {
                                                  EXPECT_EQ(w.lblEmpid.Caption(), "E0002");
                                                  EXPECT_EQ(kit::focusedControl(w),
                                                            &w.cmbDecalarationType);
                                                  kit::typeText("Life");
                                                  EXPECT_EQ(w.cmbDecalarationType.Text(),
                                                            "Life Insurance Premium");
                                                  ASSERT_TRUE(tabTo(w, w.txtDeclaration));
                                                  kit::typeText("25000");
                                                  kit::pressKey('S', ui::vbAltMask);
                                              }),
              inWindow<frmDecalarationList>("frmDecalarationList",
                                            [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
              inWindow<FrmDeclarationEmployeeList>(
                  "FrmDeclarationEmployeeList",
                  [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); }),
              closed("FrmDeclarationEmployeeList", [this] {
                  auto rs =
                      tds("SELECT Decalartion, Remarks FROM " + table("tblDeclaration") +
                          " WHERE Empid = 'E0002' AND TDSHead = 'T14-1-21' ORDER BY TRA_PID DESC");
                  ASSERT_FALSE(rs.Eof()) << "the declaration typed was not saved";
                  EXPECT_EQ(rs["Decalartion"].toDouble(), 25000);
                  EXPECT_EQ(rs["Remarks"].toString(), "Life Insurance Premium");
              })}});
    }

    // A challan paid online: 5000 distributed with Distribute over the tax
    // still to deposit, Cash / Online by the arrow, the minor head from its
    // list (Alt+Down, Down), the bank by Down, the date of deposit typed,
    // Ok, and the deposit confirmed with Enter.
    std::vector<kit::Step> depositAChallan() {
        auto entry = [] { return readyWindow<frmChallanAddEdit>("frmChallanAddEdit"); };
        return {
            fromMenu('H'),
            inWindow<frmChallans>("frmChallans", [](auto&) { kit::pressKey('N', ui::vbAltMask); }),
            inWindow<frmChallanAddEdit>("frmChallanAddEdit",
                                        [](frmChallanAddEdit& w) {
                                            ASSERT_TRUE(tabTo(w, w.TxtDistributionAmount));
                                            kit::typeText("5000");
                                            pressButton(w, w.CmdRedistribute);
                                        }),
            {"the amount is distributed",
             [entry] { return entry() && entry()->distributedTotal() == 5000; },
             [entry] {
                 auto& w = *entry();
                 ASSERT_TRUE(tabTo(w, w.OptCheque));
                 kit::pressKey(ui::vbKeyRight);
                 EXPECT_TRUE(w.OptCash.Value());
                 ASSERT_TRUE(tabTo(w, w.cmbMinorHead));
                 // The list opens on no entry; Down marks the first, which Enter takes.
                 kit::pressKey(ui::vbKeyDown, ui::vbAltMask);
                 kit::pressKey(ui::vbKeyDown);
                 kit::pressKey(ui::vbKeyReturn);
                 EXPECT_EQ(w.cmbMinorHead.ListIndex(), 0);
                 ASSERT_TRUE(tabTo(w, w.CmbBank));
                 kit::pressKey(ui::vbKeyDown);
                 EXPECT_EQ(w.CmbBank.ListIndex(), 0);
                 ASSERT_TRUE(tabTo(w, w.TxtDateDeposit));
                 kit::typeText("07032016");
                 EXPECT_EQ(w.TxtDateDeposit.Text(), "07/03/2016");
                 pressButton(w, w.CmdOk);
             }},
            inDialog(
                "the deposit is to be confirmed", [] { return kit::messageBox().has_value(); },
                [] {
                    EXPECT_EQ(kit::messageBox()->text,
                              "Do you want to continue with deposit procedure?");
                    kit::pressKey(ui::vbKeyReturn);  // Yes
                }),
            inDialog(
                "the challan is deposited",
                [] {
                    auto box = kit::messageBox();
                    return box && box->text == "Challan Successfully deposited.";
                },
                [] { kit::pressKey(ui::vbKeyReturn); }),
            inWindow<frmChallans>("frmChallans", [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
            closed("frmChallans", [this] {
                auto rs = tds("SELECT DepositDate, (SELECT Sum(Amount) FROM " +
                              table("DepositSalaryDetails") +
                              " s WHERE s.DepositId = d.DepositId) AS Distributed FROM " +
                              table("DepositSalary") + " d ORDER BY DepositId DESC");
                ASSERT_FALSE(rs.Eof()) << "no challan was saved";
                EXPECT_EQ(rs["DepositDate"].toString(), "07/03/2016");
                EXPECT_EQ(rs["Distributed"].toDouble(), 5000);
            })};
    }

    // The first quarter's workbook: the quarter chosen by Down, Ok, and
    // "Save as Excel File" (Alt+S) into a file named in the save dialog.
    std::vector<kit::Step> saveTheFirstQuarter(const std::string& path) {
        return {
            fromMenu('T'),
            inWindow<FrmReturnInfo>("FrmReturnInfo",
                                    [](FrmReturnInfo& d) {
                                        ASSERT_TRUE(tabTo(d, d.CmbQuarter));
                                        kit::pressKey(ui::vbKeyDown);
                                        EXPECT_EQ(d.CmbQuarter.Text(), "Quarter 1 (April-June)");
                                        kit::pressKey('O', ui::vbAltMask);
                                    }),
            {"the workbook is built", [] { return builtReturn() != nullptr; },
             [] { kit::pressKey('S', ui::vbAltMask); }},
            inDialog(
                "the save dialog is up", [] { return kit::fileDialog().has_value(); },
                [path] { nameFile(path); }),
            {"the workbook is saved",
             [path] { return builtReturn() && !kit::fileDialog() && fs::exists(path); },
             [] { kit::pressKey('C', ui::vbAltMask); }},
            closed("FrmReturnInfo", [path] {
                const auto book = xls::XlsWorkbook::open(path);
                const int deductor = book.sheetIndex("Deductor");
                ASSERT_GE(deductor, 0) << "no deductor sheet in the workbook saved";
                bool quarter = false;
                for (int row = 1; row <= book.rowCount(deductor); ++row)
                    quarter |= book.cell(deductor, row, 3).toString() == "Quarter 1 (April-June)";
                EXPECT_TRUE(quarter) << "the workbook saved is not the first quarter's";
            })};
    }

    // Form 16 of the first employee: "Process 16", the employee ticked, and
    // the preview's Print (reached by Tab) into a PDF file through the print
    // dialog: the printer chosen by its name's first letters, the file named
    // in "Output file" (Alt+F), Enter.
    std::vector<kit::Step> printForm16(const std::string& path) {
        auto preview = [] {
            return readyWindow<FrmCrystalReportPreview>("FrmCrystalReportPreview");
        };
        return joined(
            {{fromMenu('E'),
              inWindow<frmCertificates>("frmCertificates",
                                        [](frmCertificates& w) { pressButton(w, w.cmdProcess); })},
             chooseEmployees(true),
             {inWindow<FrmCrystalReportPreview>(
                  "FrmCrystalReportPreview",
                  [](FrmCrystalReportPreview& p) {
                      for (int i = 0; i < 20 && kit::focusedReportPart(p, p.CRView) != "Print"; ++i)
                          kit::pressKey(ui::vbKeyTab);
                      ASSERT_EQ(kit::focusedReportPart(p, p.CRView), "Print");
                      kit::pressKey(ui::vbKeySpace);
                  }),
              inDialog(
                  "the print dialog is up", [] { return kit::frontDialog() == "PrintDialog"; },
                  [path] {
                      kit::pressKey('N', ui::vbAltMask);
                      kit::typeText("Print");
                      kit::pressKey('F', ui::vbAltMask);
                      nameFile(path);
                  }),
              {"Form 16 is printed",
               [preview, path] {
                   return preview() && !preview()->CRView.printing() && fs::exists(path);
               },
               [] { kit::pressKey('C', ui::vbAltMask); }},
              inWindow<frmCertificates>("frmCertificates",
                                        [](frmCertificates& w) { pressButton(w, w.cmdClose); }),
              closed("frmCertificates", [path] {
                  const std::string text = tds::testing::pdfText(path);
                  EXPECT_NE(text.find("FORM NO. 16"), std::string::npos) << text.substr(0, 300);
                  EXPECT_NE(text.find("E0001"), std::string::npos) << "not the first employee's";
                  EXPECT_EQ(text.find("E0002"), std::string::npos) << "another employee's too";
              })}});
    }

    // A workbook LibreOffice saved, imported into the multiple-entry grid:
    // "=" opens it, the mapping grid walked down to the life insurance
    // premium declared, Enter opens the pick list, Down to "LIC Paid" and
    // Enter, Process; the grid's Save stores the amounts.
    std::vector<kit::Step> importByHand(const std::string& path) {
        auto import = [] { return readyWindow<frmimportDeclaration>("frmimportDeclaration"); };
        const std::string head = "Life Insurance Premium / Declared";
        return {
            fromMenu('D'),
            inWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList",
                                                 [](auto&) { kit::pressKey('A', ui::vbAltMask); }),
            inWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration",
                                                  [this](frmMultipleEntryDeclaration& w) {
                                                      gridDate = w.dtp1.date();
                                                      pressButton(w, w.cmdImportFromExcel);
                                                  }),
            inWindow<frmimportDeclaration>(
                "frmimportDeclaration", [](frmimportDeclaration& w) { pressButton(w, w.cmdShow); }),
            inDialog(
                "the open dialog is up", [] { return kit::fileDialog().has_value(); },
                [path] { nameFile(path); }),
            {"the sheet's headings are read",
             [import] { return import() && import()->List.ListCount() > 0; },
             [import, head] {
                 auto& w = *import();
                 ASSERT_TRUE(tabTo(w, w.Grid));
                 for (int i = 0; i < 80 && w.Grid.TextMatrix(w.Grid.Row(), 2) != head; ++i)
                     kit::pressKey(ui::vbKeyDown);
                 ASSERT_EQ(w.Grid.TextMatrix(w.Grid.Row(), 2), head);
                 kit::pressKey(ui::vbKeyReturn);
             }},
            {"the pick list is open",
             [import] { return import() && kit::widgetOf(*import(), import()->PicList)->visible; },
             [import, head] {
                 auto& w = *import();
                 const int row = w.Grid.Row();
                 for (int i = 0; i < 20 && w.List.Text() != "LIC Paid"; ++i)
                     kit::pressKey(ui::vbKeyDown);
                 kit::pressKey(ui::vbKeyReturn);
                 EXPECT_EQ(w.Grid.TextMatrix(row, 2), head);
                 EXPECT_EQ(w.Grid.TextMatrix(row, 4), "LIC Paid");
                 pressButton(w, w.cmdSave);
             }},
            // The grid's Save stores the declarations and closes the grid.
            inWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration",
                                                  [import](frmMultipleEntryDeclaration& w) {
                                                      EXPECT_FALSE(import());
                                                      pressButton(w, w.CmdSave);
                                                  }),
            inWindow<FrmDeclarationEmployeeList>(
                "FrmDeclarationEmployeeList",
                [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); }),
            closed("FrmDeclarationEmployeeList", [this] {
                // The column mapped by hand and the one matched by its heading.
                auto declared = [this](const std::string& emp, const std::string& head) {
                    auto rs = opened.databases.tds->OpenRecordset(
                        "SELECT Decalartion FROM " + table("tblDeclaration") +
                            " WHERE Empid = ? AND TDSHead = ? AND DOT = ?",
                        emp, head, gridDate);
                    return rs.Eof() ? std::string("none") : rs["Decalartion"].toString();
                };
                EXPECT_EQ(declared("E0001", "T14-1-21"), "12000");
                EXPECT_EQ(declared("E0003", "T14-1-21"), "6000");
                EXPECT_EQ(declared("E0002", "T6-4"), "2500");
            })};
    }

    vb::Date gridDate{};
};

// The year's work of a clerk who does not touch the mouse: a projection of
// every employee, a declaration, a LibreOffice workbook of declarations
// imported with a heading mapped by hand, a challan entered and
// distributed, the first quarter's workbook built and saved, and Form 16
// printed.
TEST_F(GuiRouteTest, AClerksYearFromTheKeyboardAlone) {
    const std::string workbook = (folder / "Form24Q-Q1.xls").string();
    const std::string form16 = (folder / "Form16.pdf").string();
    const std::string declarations = (folder / "declarations.xls").string();
    fs::copy_file(
        std::string(TDS_SOURCE_DIR) + "/platform/xls/testdata/libreoffice-formatted-rows.xls",
        declarations);
    const std::string failure =
        tour(joined({projectEveryone(), declareLifeInsurance(), importByHand(declarations),
                     depositAChallan(), saveTheFirstQuarter(workbook), printForm16(form16)}));
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::app
