// The NSC interest, gratuity and leave-encashment calculators: their rules as
// tables of cases, and what they keep for the employee.
#include <gtest/gtest.h>

#include "core/typed_amount.h"
#include "declarations/declaration_fixture_test.h"
#include "declarations/declaration_values.h"
#include "declarations/employee_dates.h"
#include "declarations/frm_grativity_calculation.h"
#include "declarations/frm_leave_encashment_calculation.h"
#include "declarations/frm_nsc_calculator.h"
#include "declarations/nsc_interest.h"
#include "platform/vb/numeric.h"

namespace tds::declarations_test {
namespace {

using NscTest = DeclarationTest;

// Current financial year from 1 April 2015 (assessment year 2016-17).
TEST_F(NscTest, InterestByBandAndCompletedYears) {
    // Completed years count financial years, April to March, not anniversaries of the purchase:
    // 10/05/2012 falls in the year from April 2012, and 2015 - 2012 = 3. The interest is the
    // amount at that year's rate per 100, so 10000 * 9.55 / 100 = 955. A purchase in a later year
    // counts 0 rather than -1.
    const struct {
        const char* bought;
        double amount;
        double interest;
        int completed;
    } cases[] = {
        {"10/05/2012", 10000, 955, 3},   // the worked example: band from 1 March 2003, 9.55
        {"01/04/2015", 10000, 0, 0},     // the current year
        {"15/06/2016", 10000, 0, 0},     // later still
        {"31/03/1989", 10000, 0, 27},    // before every band: years still counted
        {"01/04/2008", 10000, 0, 7},     // beyond six years
        {"01/04/2009", 10000, 1208, 6},  // sixth year
        {"31/12/1998", 100, 0, 17},      // 1989 band, but year 17
        {"15/01/2000", 75, 0, 16},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no case expects, so a count left unset would show.
        int completed = -1;
        EXPECT_EQ(GetNSCInterest(c.bought, c.amount, completed), c.interest) << c.bought;
        EXPECT_EQ(completed, c.completed) << c.bought;
    }
}

// The dates come in pairs either side of the day a new rate starts, such as 14/01/2000 at 14.8 and
// 15/01/2000 at 14. Keeping each certificate in its third year leaves the band as the one thing
// that picks the rate.
TEST_F(NscTest, BandEdgesPickTheirOwnRates) {
    // Move the current year so that each purchase is in its third year.
    const struct {
        const char* bought;
        // Three more than the first year of the purchase's own financial year: 01/01/1999 still
        // belongs to the year from April 1998, so 1998 + 3 = 2001.
        int currentYear;  // first year of the current financial year
        double ratePer100;
    } cases[] = {
        {"31/12/1998", 2001, 15.6},  {"01/01/1999", 2001, 14.8},  {"14/01/2000", 2002, 14.8},
        {"15/01/2000", 2002, 14},    {"28/02/2001", 2003, 14},    {"01/03/2001", 2003, 11.71},
        {"28/02/2002", 2004, 11.71}, {"01/03/2002", 2004, 10.97}, {"28/02/2003", 2005, 10.97},
        {"01/03/2003", 2005, 9.55},  {"01/04/1989", 1992, 15.6},
    };
    for (const auto& c : cases) {
        // GetNSCInterest reads the current year from the shared context, so this must come before
        // the call.
        context().FinancialYearStart = vb::DateSerial(c.currentYear, 4, 1);
        int completed = 0;
        EXPECT_DOUBLE_EQ(GetNSCInterest(c.bought, 10000, completed), c.ratePer100 * 100)
            << c.bought;
        EXPECT_EQ(completed, 3) << c.bought;
    }
}

TEST_F(NscTest, RatesOutsideSixYearsAreZeroAndHalvesRoundUp) {
    // The year is passed directly here: 0 and 7 lie just outside the six years, while the sixth
    // still has a rate.
    EXPECT_EQ(GetNSCRate1989(0), 0);
    EXPECT_EQ(GetNSCRate2003(7), 0);
    EXPECT_EQ(GetNSCRate2003(6), 12.08);
    // 15/01/2000 lies in the year from April 1999, so 2002 makes it the third year at 14 per 100:
    // 75 * 14 / 100 = 10.5. Rounding halves to even would give 10.
    context().FinancialYearStart = vb::DateSerial(2002, 4, 1);
    int completed = 0;
    EXPECT_EQ(GetNSCInterest("15/01/2000", 75, completed), 11);  // 10.5 in the third year
    EXPECT_EQ(GetFinancialYearStartOf(vb::DateSerial(2001, 3, 31)), vb::DateSerial(2000, 4, 1));
    EXPECT_EQ(GetFinancialYearStartOf(vb::DateSerial(2001, 4, 1)), vb::DateSerial(2001, 4, 1));
}

TEST_F(NscTest, WindowReadsFinancialYearsTotalsAndSavesInOrder) {
    // Three spellings of one purchase year, a bare year, a range and a date, must lead to the same
    // result: 2003 - 2001 = 2 completed years and 10000 * 10.67 / 100 = 1067. The window rewrites
    // the bare year as a range but leaves the date alone.
    insertRow(*dbs.tds, dbs.yearTable("tblNSCData"),
              {{"Empid", "E1"}, {"dt", "2001"}, {"Investment", 10000}});
    insertRow(*dbs.tds, dbs.yearTable("tblNSCData"),
              {{"Empid", "E1"}, {"dt", "2001-2002"}, {"Investment", 10000}});
    insertRow(*dbs.tds, dbs.yearTable("tblNSCData"),
              {{"Empid", "E1"}, {"dt", "01/04/2001"}, {"Investment", 10000}});
    context().FinancialYearStart = vb::DateSerial(2003, 4, 1);
    ui::TextBox declared(nullptr, "txtDeclaration");
    frmNSCFrmInterestCalculator f;
    f.prpEmpid = "E1";
    f.declaredBox = &declared;
    // The script is registered before ShowModal, which runs it; results handed back can be checked
    // only after that call.
    driver->whenModal<frmNSCFrmInterestCalculator>(
        "frmNSCFrmInterestCalculator",
        [](frmNSCFrmInterestCalculator& w) {
            EXPECT_EQ(w.Caption(), "Calculator of NSC VIII");
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(w.txtIntrestDue[i].Text(), "1067") << i;  // 10.67 in year 2
                EXPECT_EQ(w.txtCompletedYrs[i].Text(), "2") << i;
            }
            EXPECT_EQ(w.txtDateofPurchase[0].Text(), "2001-2002");
            EXPECT_EQ(w.txtDateofPurchase[2].Text(), "01/04/2001");
            EXPECT_EQ(w.TxtTotalAmount.Text(), "3201");
            w.txtDateofPurchase[3].enterText("garbage");
            w.TxtAmount[3].enterText("1,000");
            EXPECT_EQ(w.txtIntrestDue[3].Text(), "0");
            w.txtIntrestDue[0].enterText("1");  // typed by hand: totalled as typed
            // 1 + 1067 + 1067 = 2135; the fourth row adds 0, since its date cannot be read.
            EXPECT_EQ(w.TxtTotalAmount.Text(), "2135");
            w.cmdOk.click();
        },
        1);
    f.ShowModal();
    EXPECT_EQ(declared.Text(), "2135");
    // The hand-typed interest is stored as it stands, the grouped 1,000 as 1000, and the
    // unreadable date as its text. The fifth row shows that unused lines are written too, blank
    // with zeros, which is why the count below is 20 and not 4.
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT dt, Investment, InterestAmount, CompletedYrs FROM " +
                                     dbs.yearTable("tblNSCData") + " ORDER BY rowid LIMIT 5"),
              "2001-2002|10000|1|2;2001-2002|10000|1067|2;01/04/2001|10000|1067|2;garbage|1000|0|0;"
              "|0|0|0");
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT count(*) FROM " + dbs.yearTable("tblNSCData")), "20");

    // A second save replaces the rows: still twenty, the first row first.
    frmNSCFrmInterestCalculator again;
    // No declaredBox is set on this window, so OK has to save without a box to put the total in.
    again.prpEmpid = "E1";
    driver->whenModal<frmNSCFrmInterestCalculator>(
        "frmNSCFrmInterestCalculator", [](frmNSCFrmInterestCalculator& w) { w.cmdOk.click(); }, 1);
    again.ShowModal();
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT count(*) FROM " + dbs.yearTable("tblNSCData")), "20");
    EXPECT_EQ(rowsText(*dbs.tds,
                       "SELECT dt FROM " + dbs.yearTable("tblNSCData") + " ORDER BY rowid LIMIT 1"),
              "2001-2002");
}

TEST_F(NscTest, CancelStoresNothing) {
    ui::TextBox declared(nullptr, "txtDeclaration");
    // A figure already in the box tells an untouched value from a cleared one.
    declared.Text("77");
    frmNSCFrmInterestCalculator f;
    f.prpEmpid = "E1";
    f.declaredBox = &declared;
    driver->whenModal<frmNSCFrmInterestCalculator>(
        "frmNSCFrmInterestCalculator",
        [](frmNSCFrmInterestCalculator& w) {
            w.txtDateofPurchase[0].enterText("2010");
            w.TxtAmount[0].enterText("500");
            w.cmdCancel.click();
        },
        1);
    f.ShowModal();
    EXPECT_EQ(declared.Text(), "77");
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT count(*) FROM " + dbs.yearTable("tblNSCData")), "0");
}

// Tab runs date, amount, row by row (positions 2i and 2i + 1), and passes
// the worked-out interest boxes by.
TEST_F(NscTest, TabRunsDateThenAmountRowByRow) {
    frmNSCFrmInterestCalculator f;
    f.prpEmpid = "E1";
    driver->whenModal<frmNSCFrmInterestCalculator>(
        "frmNSCFrmInterestCalculator",
        [](frmNSCFrmInterestCalculator& w) {
            w.txtDateofPurchase[0].focus();
            for (int i = 0; i < frmNSCFrmInterestCalculator::kRows; ++i) {
                EXPECT_EQ(w.txtDateofPurchase[i].TabIndex(), 2 * i);
                EXPECT_EQ(w.TxtAmount[i].TabIndex(), 2 * i + 1);
                EXPECT_EQ(w.ActiveControl(), &w.txtDateofPurchase[i]);
                w.tab();
                EXPECT_EQ(w.ActiveControl(), &w.TxtAmount[i]);
                w.tab();
            }
            EXPECT_EQ(w.ActiveControl(), &w.TxtTotalAmount);
            w.cmdCancel.click();
        },
        1);
    f.ShowModal();
}

TEST(GratuityYears, ByCalendarMonthsUnderTheActAnd365DaysOtherwise) {
    const auto d = [](int y, int m, int day) { return vb::DateSerial(y, m, day).serial; };
    // Under the Act only the months count, not the days: 20 January to 1 July is short of six full
    // months, yet counts as six and lifts 10 years to 11. A day earlier the month is June, so the
    // part year is five months and is dropped.
    EXPECT_EQ(GratuityCompletedYears(true, d(2005, 1, 20), d(2015, 7, 1)), 11);   // 10 y 6 m
    EXPECT_EQ(GratuityCompletedYears(true, d(2005, 1, 20), d(2015, 6, 30)), 10);  // 10 y 5 m
    const double start = d(2005, 1, 1);
    // Otherwise a year is a flat 365 days, leap days ignored: 3649 days give 9 and 3650 give 10,
    // though ten calendar years from this start take 3652.
    EXPECT_EQ(GratuityCompletedYears(false, start, start + 3650 - 1), 9);
    EXPECT_EQ(GratuityCompletedYears(false, start, start + 3650), 10);
}

// The completed years in the cases rest on E1's joining date, so changing it changes the expected
// amounts.
class GratuityTest : public DeclarationTest {
  protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        addMasters();
        addEmployee("E1");  // joined 1 June 2005
    }
};

// Taxable is the amount received less the exemption. Under the Act a day's salary is a 26th of the
// month's: 26000 / 26 * 15 days * 11 years = 165000, and 500000 - 165000 = 335000. A seasonal
// establishment gets 7 days, 77000 in all, which leaves 423000.
TEST_F(GratuityTest, ExemptionIsTheLeastOfFormulaCeilingAndAmountReceived) {
    const struct {
        const char* name;
        bool act;
        bool seasonal;
        const char* received;
        // Comes off the ceiling: 1000000 - 1000000 leaves nothing exempt, so the whole 500000 is
        // taxable.
        const char* other;
        const char* salary;  // last drawn under the Act, else the average
        const char* taxable;
        const char* total;
        const char* firstCaption;
    } cases[] = {
        // Act: 1 June 2005 to 31 Dec 2015 is 127 months, 11 years.
        {"act formula", true, false, "500000", "0", "26000", "335000", "500000",
         "1. 15 days salary for each completed year of service :"},
        {"seasonal", true, true, "500000", "0", "26000", "423000", "500000",
         "1. 7 days salary for each completed year of service :"},
        {"ceiling used up", true, false, "500000", "1000000", "26000", "500000", "500000",
         "1. 15 days salary for each completed year of service :"},
        // Without the Act: 3865 days, 10 years; half of 20000 a year is 100000.
        {"half month average", false, false, "150000", "0", "20000", "50000", "150000",
         "1. Half months average salary for each completed year of service :"},
        {"received below both", false, false, "40000", "0", "20000", "0", "40000",
         "1. Half months average salary for each completed year of service :"},
        {"grouped amount", false, false, "1,50,000", "0", "20000", "50000", "150000",
         "1. Half months average salary for each completed year of service :"},
    };
    for (const auto& c : cases) {
        frmGrativityCalculation f;
        f.prpEmpid = "E1";
        driver->whenModal<frmGrativityCalculation>(
            "frmGrativityCalculation",
            [&](frmGrativityCalculation& g) {
                // The date is set before the amounts, as the box for the amount received is
                // disabled while there is none.
                g.DTP.userTick(true);
                g.DTP.userPick(vb::DateSerial(2015, 12, 31));
                if (c.act) g.chkGrativityActApp.click();
                if (c.seasonal) g.chSeasonalEstablisment.click();
                g.txtGrativityReceived.enterText(c.received);
                g.TxtGrativityEncashmentFromOtherEmployer.enterText(c.other);
                (c.act ? g.txtBasicDa : g.txtAverageSalary).enterText(c.salary);
                EXPECT_EQ(g.TxtTaxableAmount.Text(), c.taxable) << c.name;
                EXPECT_EQ(g.TxtTotalAmount.Text(), c.total) << c.name;
                EXPECT_EQ(g.lblamt1cap.Caption(), c.firstCaption) << c.name;
                // The ceiling is shown whole even where another employer's 1000000 has used it up.
                EXPECT_EQ(g.lblamt2.Caption(), "1000000") << c.name;
                EXPECT_EQ(g.picbasicDALastmonth.Visible(), c.act) << c.name;
                EXPECT_EQ(g.PicbasicDACom.Visible(), !c.act) << c.name;
                g.cmdSave.click();
            },
            1);
        f.ShowModal();
        // The window hands back the exempt part, not the taxable one: 500000 - 335000 = 165000 in
        // the first case.
        const double expected = vb::Val(c.total) - vb::Val(c.taxable);
        EXPECT_EQ(f.prpTotal, vb::NumberText(expected)) << c.name;
        // Saving keeps the inputs in the employee's row; left there, they would carry over into
        // the next case.
        dbs.tds->Execute("DELETE FROM " + dbs.yearTable("ProjectionInformation"));
    }
}

TEST_F(GratuityTest, NoRetirementDateGivesNothingAndInputsAreKept) {
    insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
              {{"Empid", "E1"}, {"IsDirector", true}, {"GratuityRecieved", 1234}});
    frmGrativityCalculation f;
    f.prpEmpid = "E1";
    driver->whenModal<frmGrativityCalculation>(
        "frmGrativityCalculation",
        [](frmGrativityCalculation& g) {
            EXPECT_EQ(g.txtGrativityReceived.Text(), "1234");
            EXPECT_FALSE(g.txtGrativityReceived.Enabled());
            // The stored 1234 is loaded but counts for nothing until there is a retirement date.
            EXPECT_EQ(g.TxtTotalAmount.Text(), "0");
            EXPECT_EQ(g.TxtTaxableAmount.Text(), "0");
            g.chkGrativityActApp.click();
            g.cmdSave.click();
        },
        1);
    f.ShowModal();
    EXPECT_EQ(f.prpTotal, "0");
    // The new tick is saved although the totals are 0, the amount survives in its disabled box,
    // and IsDirector is untouched.
    EXPECT_EQ(
        rowsText(*dbs.tds, "SELECT IsDirector, GratuityRecieved, Grativity_ActApplicable FROM " +
                               dbs.yearTable("ProjectionInformation")),
        "True|1234|True");
}

TEST_F(GratuityTest, ARetirementBeforeJoiningHandsBackNothing) {
    frmGrativityCalculation f;
    f.prpEmpid = "E1";
    driver->whenModal<frmGrativityCalculation>(
        "frmGrativityCalculation",
        [](frmGrativityCalculation& g) {
            g.DTP.userTick(true);
            // E1 joined in 2005, so the service would be negative; the result must be 0, not a
            // negative exemption, even with an amount and a salary filled in.
            g.DTP.userPick(vb::DateSerial(2002, 1, 1));
            g.txtGrativityReceived.enterText("1000");
            g.txtAverageSalary.enterText("1000");
            g.cmdSave.click();
        },
        1);
    f.ShowModal();
    EXPECT_EQ(f.prpTotal, "0");
}

class LeaveTest : public GratuityTest {};

// The four limits are the amount received, ten months' average salary, what is left of the 300000
// ceiling, and the salary for leave still to credit: completed years times the yearly entitlement,
// less leave taken, at 30 days to the month. For the retirement on 29 May 2015 that is 9 * 30 =
// 270 days or 9 months, 27000 on an average of 3000. Ten months would be 30000, so 27000 is exempt
// and 73000 taxable.
TEST_F(LeaveTest, ExemptionIsTheLeastOfFourAndHeirsTakeItAll) {
    // Joined 1 June 2005; retirement dates give the completed years.
    const struct {
        const char* name;
        // Years are 365 days here too: 1 June 2005 to 29 May 2015 is 3649 days, one short of 3650,
        // though three days short by the calendar.
        vb::Date retired;
        const char* entitled;
        // In the second case 20 * 30 - 600 leaves no days to credit, so nothing is exempt.
        const char* taken;
        const char* average;
        const char* received;
        const char* other;
        bool heirs;
        const char* taxable;
        const char* completed;
    } cases[] = {
        {"ten months bind", vb::DateSerial(2025, 6, 1), "45", "100", "30000", "400000", "0", false,
         "100000", "Completed years of service : 20"},
        {"no leave to credit", vb::DateSerial(2025, 6, 1), "30", "600", "30000", "400000", "0",
         false, "400000", "Completed years of service : 20"},
        {"ceiling used up", vb::DateSerial(2025, 6, 1), "30", "0", "30000", "100000", "300000",
         false, "100000", "Completed years of service : 20"},
        {"one day short of ten years", vb::DateSerial(2015, 5, 29), "30", "0", "3000", "100000",
         "0", false, "73000", "Completed years of service : 9"},
        {"legal heirs", vb::DateSerial(2025, 6, 1), "30", "600", "30000", "400000", "0", true, "0",
         ""},
        {"grouped received", vb::DateSerial(2025, 6, 1), "30", "0", "1000", "1,50,000", "0", false,
         "140000", "Completed years of service : 20"},
    };
    for (const auto& c : cases) {
        frmLeaveEncashmentCalculation f;
        f.prpEmpid = "E1";
        driver->whenModal<frmLeaveEncashmentCalculation>(
            "frmLeaveEncashmentCalculation",
            [&](frmLeaveEncashmentCalculation& w) {
                w.DTP.userTick(true);
                w.DTP.userPick(c.retired);
                w.TxtLeavesEntitledPerYear.enterText(c.entitled);
                w.TxtLeavesAlreadyTaken.enterText(c.taken);
                w.txtAverageSalary.enterText(c.average);
                w.TxtLeavesEncashmentFromOtherEmployer.enterText(c.other);
                w.TxtLeaveEncashment.enterText(c.received);
                if (c.heirs) {
                    // Payment to heirs is exempt in full, and the panels are hidden, so the
                    // captions are checked in the other cases only.
                    w.ChkIsAmountPaidToLegalHeirs.click();
                    EXPECT_FALSE(w.Pic2.Visible());
                    EXPECT_FALSE(w.Pic3.Visible());
                } else {
                    EXPECT_EQ(w.lblcompleted.Caption(), c.completed) << c.name;
                    EXPECT_EQ(w.lblamt3.Caption(), "300000") << c.name;
                }
                EXPECT_EQ(w.TxtTaxableAmount.Text(), c.taxable) << c.name;
                w.cmdSave.click();
            },
            1);
        f.ShowModal();
        // The received text may be grouped, and Val stops at the first comma, so 1,50,000 would
        // count as 1. In that case 150000 - 140000 = 10000 comes back, as a number and not as text
        // like the gratuity window's.
        EXPECT_EQ(f.prpTotal, readTypedAmount(c.received) - vb::Val(c.taxable)) << c.name;
        // A case without heirs does not touch the tick box, so a stored True must not reach it.
        // The other rows stay, and the last one is read after the loop.
        if (c.heirs) dbs.tds->Execute("DELETE FROM " + dbs.yearTable("ProjectionInformation"));
    }
    // The inputs of the last case are kept, the entitlement as typed.
    EXPECT_EQ(rowsText(*dbs.tds,
                       "SELECT LeaveEncashmentRecieved, LeaveEntitledPerYear, "
                       "Leave_LegelHeirs FROM " +
                           dbs.yearTable("ProjectionInformation")),
              "150000|30|False");
}

TEST_F(LeaveTest, NoRetirementDateGivesZeroAndCloseGivesMinusOne) {
    frmLeaveEncashmentCalculation f;
    f.prpEmpid = "E1";
    driver->whenModal<frmLeaveEncashmentCalculation>(
        "frmLeaveEncashmentCalculation",
        [](frmLeaveEncashmentCalculation& w) {
            EXPECT_EQ(w.TxtTotalAmount.Text(), "0");
            w.cmdSave.click();
        },
        1);
    f.ShowModal();
    EXPECT_EQ(f.prpTotal, 0);
    frmLeaveEncashmentCalculation g;
    g.prpEmpid = "E1";
    driver->whenModal<frmLeaveEncashmentCalculation>(
        "frmLeaveEncashmentCalculation",
        [](frmLeaveEncashmentCalculation& w) { w.cmdClose.click(); }, 1);
    g.ShowModal();
    // Zero is a real result of a save, while -1 marks a window closed without one, so a caller
    // must test for it before using the figure as an amount.
    EXPECT_EQ(g.prpTotal, -1);
}

// The two calculators keep their figures in one row of the employee: each
// save writes its own columns, makes the row when there is none and leaves
// the other's columns (and the projection settings) as they were.
TEST_F(LeaveTest, EachCalculatorsFiguresKeepTheOthersInTheSharedRow) {
    const std::string table = dbs.yearTable("ProjectionInformation");
    const std::string gratuityOf =
        "SELECT SeasonalEstablisment, GratuityRecievedFromEarlierEmployer, GratuityRecieved, "
        "Grativity_BasicDa, Grativity_AverageSalary, Grativity_ActApplicable FROM " +
        table + " WHERE Empid = 'E1'";
    const std::string leaveOf =
        "SELECT LeaveEncashmentRecieved, LeaveEncashmentRecievedFromOtherEmployee, "
        "LeaveEntitledPerYear, LeaveAlreadyTaken, Leave_AverageSalary, Leave_LegelHeirs FROM " +
        table + " WHERE Empid = 'E1'";

    // The figures stand in the order of the columns in gratuityOf. There is no row yet, so this
    // save has to make it.
    saveGratuityFigures("E1", {true, 20000, 500000, 26000, 24000.5, true});
    EXPECT_EQ(rowsText(*dbs.tds, gratuityOf), "True|20000|500000|26000|24000.5|True");
    // The leave amounts are Null because nothing has written them, but the flag reads False.
    EXPECT_EQ(rowsText(*dbs.tds, leaveOf), "Null|Null|Null|Null|Null|False");

    // Set after the row exists, so both later saves have to leave it alone.
    dbs.tds->Execute("UPDATE " + table + " SET IsDirector = True");
    saveLeaveEncashmentFigures("E1", {150000, 10000, 30, 12.5, 20000, true});
    // Zeros and False replace the earlier 20000 and True: a save writes them like other figures
    // instead of skipping them.
    saveGratuityFigures("E1", {false, 0, 400000, 0, 0, false});
    EXPECT_EQ(rowsText(*dbs.tds, leaveOf), "150000|10000|30|12.5|20000|True");
    EXPECT_EQ(rowsText(*dbs.tds, gratuityOf), "False|0|400000|0|0|False");
    // With no filter on Empid, a second row made by one of the saves would show up here.
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT Empid, IsDirector FROM " + table), "E1|True");
}

}  // namespace
}  // namespace tds::declarations_test
