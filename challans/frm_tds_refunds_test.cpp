// TDS refunds: the checks against the tax deducted, the tax deposited and the
// refunds already recorded, the stored negative amount, the list.
#include "challans/frm_tds_refunds.h"

#include <gtest/gtest.h>

#include "challans/challan_fixture_test.h"

namespace tds::challantest {
namespace {

// Runs the refund entry and list windows the way a person would, against a payroll with known
// deductions for employee E1. The tests compare what the windows say and where they leave the
// keyboard with the rows that end up in tblTDSAdjustments20162017.
class TdsRefundsTest : public ChallanTest {
  protected:
    void SetUp() override {
        ChallanTest::SetUp();
        // Gives pay code P3 the name Bonus. The tests pick the name in the payment type box, and
        // the code is what gets stored.
        insertRow(*dbs.company, "SupplimentaryPayments",
                  {{"PayMasterCode", "P3"}, {"PaymentDescripttion", "Bonus"}});
        // E1 has two pay runs in April 2015: 1500 deducted under the pay code stored as P (Monthly
        // Salary) and 400 under P3. Each is a limit of its own.
        tds::testing::addPayrollMonth(dbs, "201504",
                                      {{"E1", {{"DT30", 1500}}}, {"E1", {{"DT30", 400}}, "P3"}});
        // January of assessment year 2016-2017 lies in 2016, so its payroll month is 201601. June
        // gets no payroll here, which the refusal of a June refund relies on.
        tds::testing::addPayrollMonth(dbs, "201601", {{"E1", {{"DT30", 700}}}});
    }
    // Rows are joined by ";" and fields by "|". Ordering by TRA_PID keeps the text the same from
    // run to run.
    std::string refunds() {
        return rowsText(*dbs.tds,
                        "Select TRA_PID, Empid, MonthNo, Amount, Remarks, PaymentCode "
                        "from tblTDSAdjustments20162017 order by TRA_PID");
    }
    // The month is the calendar month (4 for April), because deposits are matched to refunds by
    // MonthNo, not by YYYYMM.
    void deposit(int month, const std::string& payCode, double amount) {
        ChallanHeader h;
        SaveChallan(*dbs.tds, dbs.assessmentYear, true, 0, h,
                    {{"E1", month, payCode, amount, amount, 0, 0}});
    }
    // Enters a refund in a fresh entry window and presses Save; true when
    // the window closed (the refund was stored).
    bool enter(const std::string& month, const std::string& amount, const std::string& payType,
               const std::string& mode = "A", const std::string& code = "") {
        bool closed = false;
        // The handler has to be registered before ShowModal, which returns only after the window
        // has closed. The locals it captures by reference are still alive then.
        driver->whenModal<frmTdsAdjustmentDetail>(
            "frmTdsAdjustmentDetail",
            [&](frmTdsAdjustmentDetail& f) {
                if (!month.empty()) f.cmbMonth.userSelect(month);
                f.txtAdjustments.enterText(amount);
                // An empty payment type leaves the box untouched, which is how a test enters a
                // refund with none chosen.
                if (!payType.empty()) f.cmbPaymentType.userSelect(payType);
                f.txtRemarks.enterText("excess deduction");
                f.CmdSave.click();
                // Must be read before Cancel is pressed, since Cancel closes the window too and a
                // refusal would then look like a stored refund.
                closed = !f.Loaded();
                focusAfterSave = closed || !f.ActiveControl() ? "" : f.ActiveControl()->Name();
                // A refused Save leaves the window open; without this Cancel, ShowModal would not
                // return.
                if (f.Loaded()) f.CmdCancel.click();
            },
            1);
        frmTdsAdjustmentDetail entry;
        entry.prpADM = mode;
        entry.prpEmpid = "E1";
        entry.prpFortheCode = code;
        entry.ShowModal();
        return closed;
    }
    // Where a refused Save left the keyboard: the box the refusal names.
    std::string focusAfterSave;
};

// With 1500 deducted and 1000 deposited, 500 is left: 600 is refused and exactly 500 is stored, so
// the limit itself is allowed.
TEST_F(TdsRefundsTest, ARefundMustFitTheDeductionLessDepositsAndEarlierRefunds) {
    struct Case {
        const char* name;
        double deposited;
        const char* amount;
        const char* message;  // "" when stored
    };
    const Case cases[] = {
        {"above the deduction", 0, "2000",
         "TDS Deduction Rs. 1500. Please recify the adjustment amount."},
        {"above what is not yet deposited", 1000, "600",
         "Rs. 1000 has already been deposited out of deduction of Rs. 1500. Please recify the "
         "adjustment amount."},
        {"exactly what is not yet deposited", 1000, "500", ""},
        {"grouped digits", 0, "1,200", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing both tables gives each case the full 1500 again and lets the numbering restart
        // at 1.
        dbs.tds->Execute("Delete * from tblTDSAdjustments20162017");
        dbs.tds->Execute("Delete * from DepositSalaryDetails20162017");
        if (c.deposited > 0) deposit(4, "P", c.deposited);
        // Counting the boxes beforehand proves that a refusal shows exactly one message, not one
        // left from an earlier case.
        const std::size_t shown = driver->msgBoxes().size();
        const bool stored = enter("April", c.amount, "Monthly Salary");
        EXPECT_EQ(stored, std::string(c.message).empty());
        if (!stored) {
            ASSERT_EQ(driver->msgBoxes().size(), shown + 1);
            EXPECT_EQ(driver->msgBoxes().back().prompt, c.message);
            EXPECT_EQ(driver->msgBoxes().back().style, ui::vbCritical);
            EXPECT_EQ(focusAfterSave, "txtAdjustments");
        }
    }
    // Only the last case's refund is left: "1,200" was read as 1200 and stored as -1200.
    EXPECT_EQ(refunds(), "1|E1|4|-1200|excess deduction|P");
    // A second refund of the same pay run counts the first: 1200 of 1500 is
    // already refunded.
    EXPECT_FALSE(enter("April", "400", "Monthly Salary"));
    EXPECT_EQ(prompts().back(),
              "TDS Deduction Rs. 1500 (Rs. 1200 of it already refunded). Please "
              "recify the adjustment amount.");
    // An amount typed with its minus counts by its size: 1200 + 300 = 1500 just fits.
    EXPECT_TRUE(enter("April", "-300", "Monthly Salary"));
    // Another pay run of the month is checked on its own deduction.
    EXPECT_TRUE(enter("April", "400", "Bonus"));
    // The 400 uses up the whole P3 deduction; the 1500 already refunded under P does not count
    // against it.
    EXPECT_EQ(refunds(),
              "1|E1|4|-1200|excess deduction|P;2|E1|4|-300|excess deduction|P;3|E1|4|"
              "-400|excess deduction|P3");
}

TEST_F(TdsRefundsTest, MonthAndPaymentTypeAreRequiredAndTheMonthMustBeAPayrollMonth) {
    EXPECT_FALSE(enter("April", "100", ""));
    EXPECT_EQ(focusAfterSave, "cmbPaymentType");
    EXPECT_FALSE(enter("June", "100", "Monthly Salary"));
    EXPECT_EQ(focusAfterSave, "cmbMonth");
    // 100 fits within the 700 deducted in 201601, and the row keeps calendar month 1.
    EXPECT_TRUE(enter("January", "100", "Monthly Salary"));  // January 2016
    EXPECT_EQ(prompts(), (std::vector<std::string>{"Payment Type Cannot be left blank",
                                                   "This month does not exists."}));
    EXPECT_EQ(refunds(), "1|E1|1|-100|excess deduction|P");
}

TEST_F(TdsRefundsTest, PositiveAmountsTurnNegativeWhenTheBoxIsLeft) {
    driver->whenModal<frmTdsAdjustmentDetail>(
        "frmTdsAdjustmentDetail",
        [](frmTdsAdjustmentDetail& f) {
            // A new entry opens on January with no payment type chosen, so the user has to pick
            // one.
            EXPECT_EQ(f.cmbMonth.Text(), "January");
            EXPECT_EQ(f.cmbPaymentType.ListIndex(), -1);
            EXPECT_EQ(f.cmbPaymentType.List(1), "Bonus");
            f.txtAdjustments.enterText("500");
            // Moving the focus away is what triggers the change of sign; typing alone does not.
            f.txtRemarks.focus();
            EXPECT_EQ(f.txtAdjustments.Text(), "-500");
            f.txtAdjustments.enterText("1,500");
            f.txtRemarks.focus();
            EXPECT_EQ(f.txtAdjustments.Text(), "-1500");
            // Text with no number in it stays as typed instead of becoming 0.
            f.txtAdjustments.enterText("abc");
            f.txtRemarks.focus();
            EXPECT_EQ(f.txtAdjustments.Text(), "abc");
            f.CmdCancel.click();
        },
        1);
    frmTdsAdjustmentDetail entry;
    entry.prpEmpid = "E1";
    entry.ShowModal();
}

// The refund being changed is left out of the earlier refunds, so 1400 is checked against the full
// 1500.
TEST_F(TdsRefundsTest, ModifyKeepsTheIdAndEmployeeAndChecksWithoutItself) {
    insertRow(
        *dbs.tds, "tblTDSAdjustments20162017",
        {{"TRA_PID", 5}, {"Empid", "E1"}, {"MonthNo", 4}, {"Amount", -1000}, {"PaymentCode", "P"}});
    // 1400 of 1500 would be refused if the refund being changed counted too.
    EXPECT_TRUE(enter("April", "1400", "Monthly Salary", "M", "5"));
    EXPECT_EQ(refunds(), "5|E1|4|-1400|excess deduction|P");
}

TEST_F(TdsRefundsTest, AStoredPayCodeNoLongerOfferedOpensWithNoPaymentType) {
    insertRow(*dbs.tds, "tblTDSAdjustments20162017",
              {{"TRA_PID", 1},
               {"Empid", "E1"},
               {"MonthNo", 4},
               {"Amount", -10},
               {"PaymentCode", "P9"},
               {"Remarks", "old"}});
    driver->whenModal<frmTdsAdjustmentDetail>(
        "frmTdsAdjustmentDetail",
        [](frmTdsAdjustmentDetail& f) {
            EXPECT_EQ(f.txtAdjustments.Text(), "-10");
            EXPECT_EQ(f.cmbMonth.Text(), "April");
            // P9 is not among the pay runs on offer, so nothing is selected rather than some other
            // pay run; the remaining fields still load.
            EXPECT_EQ(f.cmbPaymentType.ListIndex(), -1);
            EXPECT_EQ(f.txtRemarks.Text(), "old");
            f.CmdCancel.click();
        },
        1);
    frmTdsAdjustmentDetail entry;
    entry.prpADM = "M";
    entry.prpEmpid = "E1";
    entry.prpFortheCode = "1";
    entry.ShowModal();
}

TEST_F(TdsRefundsTest, TheListShowsTheEmployeesRefundsAndDeletesOnYes) {
    insertRow(*dbs.tds, "tblTDSAdjustments20162017",
              {{"TRA_PID", 1}, {"Empid", "E1"}, {"MonthNo", 4}, {"Amount", -10}});
    insertRow(*dbs.tds, "tblTDSAdjustments20162017",
              {{"TRA_PID", 2}, {"Empid", "E2"}, {"MonthNo", 4}, {"Amount", -20}});
    // The answers are used in order: the first Delete is declined and keeps the row, the second
    // removes it.
    driver->answerMsgBox(ui::vbNo, "Do you want to delete this record ");
    driver->answerMsgBox(ui::vbYes, "Do you want to delete this record ");
    driver->whenModal<frmTdsAdjustmentList>(
        "frmTdsAdjustmentList",
        [](frmTdsAdjustmentList& f) {
            EXPECT_EQ(f.Caption(), "TDS Refunds");
            ASSERT_EQ(f.EmpList1.rowCount(), 1);
            EXPECT_EQ(f.EmpList1.cellText(0, 3), "-10");
            f.CmdDelete.click();
            EXPECT_EQ(f.EmpList1.rowCount(), 1);
            f.CmdDelete.click();
            EXPECT_EQ(f.EmpList1.rowCount(), 0);
            f.CmdDelete.click();  // nothing left: no question
            // No handler is registered for the entry window, so Modify on an empty list must not
            // open one.
            f.CmdModify.click();
            f.CmdClose.click();
        },
        1);
    frmTdsAdjustmentList list;
    list.prpEmpid = "E1";
    list.ShowModal();
    // E2's refund was neither listed nor deleted. Its remarks and pay code were not filled in,
    // hence Null.
    EXPECT_EQ(refunds(), "2|E2|4|-20|Null|Null");
}

}  // namespace
}  // namespace tds::challantest
