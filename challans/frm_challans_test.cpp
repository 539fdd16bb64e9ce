// The challan register: the unadjusted amount, selection after each action,
// deleting with the details, the section codes.
#include "challans/frm_challans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "challans/challan_fixture_test.h"
#include "challans/frm_challan_add_edit.h"
#include "core/frm_crystal_report_preview.h"
#include "platform/report/report.h"

namespace tds::challantest {
namespace {

// Fixture that stores challans through SaveChallan and then runs a test's script against an open
// register window.
class ChallanRegisterTest : public ChallanTest {
  protected:
    std::int32_t addChallan(double it, double sur, double cess, double interest,
                            const std::vector<ChallanDetail>& rows = {}) {
        ChallanHeader h;
        h.incomeTax = it;
        h.surcharge = sur;
        h.ecess = cess;
        h.interest = interest;
        // These two fixed amounts make up the 18 added to the gross amount below. They are not
        // zero, so a register that counted them as tax would show a wrong unadjusted amount.
        h.otherTax = 7;
        h.fee234E = 11;
        h.grossAmount = it + sur + cess + interest + 18;
        return SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h, rows);
    }
    // Opens the register modally and runs the script in it. The script is handed to the driver
    // before ShowModal, which does not return until the window has unloaded.
    void withRegister(const std::function<void(frmChallans&)>& script) {
        driver->whenModal<frmChallans>(
            "frmChallans",
            [&](frmChallans& f) {
                script(f);
                // A script may close the window itself. If it did not, Close is pressed here, as
                // otherwise ShowModal would not come back.
                if (f.Loaded()) f.CmdClose.click();
            },
            1);
        frmChallans window;
        window.ShowModal();
    }
    // Finds the cell by the column's caption, so the tests do not depend on the order of the
    // columns. An unknown caption gives "?", which makes the comparison fail with a visible value.
    static std::string column(frmChallans& f, int row, const std::string& caption) {
        for (std::size_t c = 0; c < f.EmpList1.columns().size(); ++c)
            if (f.EmpList1.columns()[c].caption == caption)
                return f.EmpList1.cellText(row, static_cast<int>(c));
        return "?";
    }
};

TEST_F(ChallanRegisterTest, UnadjustedIsTheTaxLessWhatIsDistributed) {
    // Nothing is distributed, so the whole tax of 1000 + 30 = 1030 stays unadjusted. The interest
    // of 50 does not count.
    addChallan(1000, 0, 30, 50);
    // The tax is 1000 + 100 + 30 = 1130 and the two rows distribute 1000 + 130, which leaves 0.
    addChallan(1000, 100, 30, 0,
               {{"E1", 4, "P", 1000, 1000, 0, 0}, {"E2", 4, "P", 130, 100, 0, 30}});
    // More is distributed than was paid: 103 - 200 = -97. The register shows the negative amount
    // and does not stop at 0.
    addChallan(100, 0, 3, 0, {{"E1", 5, "P", 200, 200, 0, 0}});
    withRegister([&](frmChallans& f) {
        EXPECT_EQ(f.Caption(), "Challans");
        EXPECT_EQ(f.lblversion.Caption(), std::string("Version : ") + TDS_VERSION);
        ASSERT_EQ(f.EmpList1.rowCount(), 3);
        const char* expected[] = {"1030", "0", "-97"};
        for (int row = 0; row < 3; ++row) {
            // The expected value is chosen by the id, which starts at 1, and not by the row's
            // position.
            const int id = std::stoi(column(f, row, "ID"));
            EXPECT_EQ(column(f, row, "Unadjusted"), expected[id - 1]) << id;
        }
        // Gross takes in everything: 1000 + 30 + 50 + 18 = 1098.
        EXPECT_EQ(column(f, 0, "Gross Amount"), "1098");
        EXPECT_EQ(f.EmpList1.cellFontName, "Arial");
    });
    // The year is part of the table name. Neither 2009 nor 2010 occurs within 20162017, so finding
    // one would mean that a fixed year is written into the statement.
    const std::string sql = ChallanRegisterSql("20162017");
    EXPECT_EQ(sql.find("2009"), std::string::npos);
    EXPECT_EQ(sql.find("2010"), std::string::npos);
    EXPECT_NE(sql.find("DepositSalaryDetails20162017"), std::string::npos);
}

TEST_F(ChallanRegisterTest, AnEmptyRegisterAsksForASelection) {
    withRegister([](frmChallans& f) {
        f.CmdModify.click();
        f.CmdDelete.click();
        f.cmdPrint.click();
    });
    // Exactly three messages, one for each button, also shows that Delete did not go on to its
    // question.
    EXPECT_EQ(prompts(), std::vector<std::string>(3, "Please select a challan."));
    EXPECT_EQ(driver->msgBoxes()[0].style, ui::vbInformation);
}

TEST_F(ChallanRegisterTest, ModifyKeepsTheChallanSelectedNewAndDeleteGoToTheFirst) {
    // Income tax 100, 200, 300 and months 4, 5, 6 keep the challans and their details apart in the
    // final comparison.
    for (int i = 0; i < 3; ++i)
        addChallan(100 * (i + 1), 0, 0, 0, {{"E1", 4 + i, "P", 50, 50, 0, 0}});
    // The two entry scripts are set in the order in which the windows open: Modify first, then
    // New.
    driver->whenModal<frmChallanAddEdit>(
        "frmChallanAddEdit",
        [](frmChallanAddEdit& e) {
            EXPECT_EQ(e.prpADM, "M");
            EXPECT_EQ(e.prpDepositID, 2);
            e.CmdCancel.click();
        },
        1);
    driver->whenModal<frmChallanAddEdit>(
        "frmChallanAddEdit",
        [](frmChallanAddEdit& e) {
            EXPECT_EQ(e.prpADM, "A");
            EXPECT_EQ(e.prpDepositID, 0);
            e.CmdCancel.click();
        },
        1);
    driver->answerMsgBox(ui::vbNo, "Do you wish to delete the selected challan?");
    driver->answerMsgBox(ui::vbYes, "Do you wish to delete the selected challan?");
    withRegister([&](frmChallans& f) {
        f.EmpList1.userSelectRow(1);
        f.CmdModify.click();
        EXPECT_EQ(column(f, f.EmpList1.currentRow(), "ID"), "2");
        f.CmdNew.click();
        // The entry was cancelled, yet New still moves the list to the first row.
        EXPECT_EQ(f.EmpList1.currentRow(), 0);
        f.EmpList1.userSelectRow(1);
        f.CmdDelete.click();  // No
        EXPECT_EQ(f.EmpList1.rowCount(), 3);
        // After the No, row 1 is still current, so this Yes deletes challan 2 without selecting it
        // again.
        f.CmdDelete.click();
        EXPECT_EQ(f.EmpList1.rowCount(), 2);
        EXPECT_EQ(f.EmpList1.currentRow(), 0);
    });
    // Challans 1 and 3 remain, with gross 100 + 18 and 300 + 18. The detail row of month 5 went
    // with challan 2.
    EXPECT_EQ(challans(), "1|100|118;3|300|318");
    EXPECT_EQ(details(), "1|E1|4|P|50|50|0|0;3|E1|6|P|50|50|0|0");
}

// A bank added through the banks window while the register is open, then a
// challan saved with it and printed from the same register: the printed
// challan names the bank, both as drawn on and as paid into.
TEST_F(ChallanRegisterTest, ABankAddedWhileTheRegisterIsOpenPrintsOnTheChallan) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "the tests run from ctest, which names the source folder";
    context().ReportPath = std::string(source) + "/templates";
    addBankInTheBanksWindow("03", "Fort Branch");
    // Answers and window scripts are set up before withRegister, because New and Print open their
    // windows from inside it.
    driver->answerMsgBox(ui::vbYes, "continue with deposit procedure");
    driver->whenModal<frmChallanAddEdit>(
        "frmChallanAddEdit",
        [](frmChallanAddEdit& e) {
            e.cmdAddBank.click();
            e.txtChallanNo.Text("12345");
            e.TxtDate.Text("15/01/2016");
            e.TxtDateDeposit.Text("20/01/2016");
            e.txtIncomeTax.Text("1000");
            e.cmbMinorHead.ListIndex(0);
            // Checks that entry 2 is the new bank before the next lines choose it by index.
            ASSERT_EQ(e.CmbBank.List(2), "Fort Branch(03)");
            e.CmbBank.ListIndex(2);
            e.CmbDrawnOn.ListIndex(2);
            e.TxtInstrumentNo.Text("123456");
            DistributionLine line;
            line.empId = "E1";
            line.monthNo = 4;
            line.payTypeKey = "QelvarKeyP";
            // The row's 1000 equals the income tax entered above, so the challan is distributed in
            // full.
            line.deducted = line.balance = 1000;
            e.appendDistributionRow(line);
            // The appended row is the last one, so MaxRows gives its number.
            e.fpSpread1.SetText(ColDepositing, e.fpSpread1.MaxRows(), "1000");
            e.DistributeIntoITSurEdu(e.fpSpread1.MaxRows());
            e.CmdOk.click();
        },
        1);
    std::vector<std::string> printed;
    driver->answerInputBox("0");
    driver->whenModal<FrmCrystalReportPreview>(
        "FrmCrystalReportPreview",
        [&](FrmCrystalReportPreview& p) {
            // The texts are copied while the preview is open, as its report is not at hand once
            // the window has closed.
            for (const report::PageItem& it : p.CRView.ReportSource()->page(1).items)
                printed.push_back(it.text);
            p.CmdClose.click();
        },
        1);
    withRegister([](frmChallans& f) {
        f.CmdNew.click();
        // Without a stored challan, Print would only ask for a selection and no preview would
        // open.
        ASSERT_EQ(f.EmpList1.rowCount(), 1);
        f.cmdPrint.click();
    });
    EXPECT_EQ(rowsText(*dbs.temp, "Select DrawnOn, IntoBankName from [269]"),
              "Fort Branch|Fort Branch");
    // Counts the page items whose whole text is the bank's name: one as drawn on, one as paid
    // into.
    EXPECT_GE(std::count(printed.begin(), printed.end(), "Fort Branch"), 2) << printed.size();
}

// Some sections have a code of their own, while 193, 194 and 195 stand for themselves. An unknown
// section, an empty one or a small letter as in "194a" gives an empty code.
TEST(ChallanRegisterCodes, GetCodeBySection) {
    const std::pair<const char*, const char*> cases[] = {
        {"192", "92B"}, {"194I", "94-I"}, {"206C-A", "6CA"}, {"193", "193"}, {"194", "194"},
        {"195", "195"}, {"194a", ""},     {"197", ""},       {"", ""}};
    for (const auto& [section, code] : cases) EXPECT_EQ(GetCode(section), code) << section;
}

}  // namespace
}  // namespace tds::challantest
