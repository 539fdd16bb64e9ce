// One employee's Form 16 row on real databases.
#include "certificates/form16_record.h"

#include "certificates/certificate_fixture_test.h"

namespace tds::certificates_test {
namespace {

class Form16RecordTest : public CertificateTest {
  protected:
    void SetUp() override {
        CertificateTest::SetUp();
        addDesignation();
        storeCertificateInfo();
        // GetHeadValue looks up T11 codes in the table 11; id 2 is the caption of T11-2, a head
        // stored in a test below.
        insertRow(*dbs.temp, "11", {{"ID", 2}, {"Head", "80D"}});
    }
    // One column of the employee's form16 row.
    std::string column(const std::string& name, ReportId id = 1) {
        return rowsText(*dbs.temp,
                        "SELECT " + name + " FROM form16 WHERE ReportId = " + std::to_string(id));
    }
};

TEST_F(Form16RecordTest, GrossSalaryTakesTaxableForTheListedHeadsAndLeavesOut17_3) {
    struct Case {
        const char* code;
        double added;  // of a row with Total 120000 and Taxable 80000
    } cases[] = {{"T2-1-17", 80000},  {"T2-1-26", 80000},  {"T2-2-7", 80000},   {"T2-2-9", 80000},
                 {"T2-1-19", 120000}, {"T2-2-41", 120000}, {"T2-2-51", 120000}, {"T2-1-30", 120000},
                 {"T2-1-29", 0},      {"T2-3", 0},         {"T2-2-52", 0}};
    for (const Case& c : cases) {
        // One row at a time, so that the sum is the contribution of a single head.
        dbs.temp->Execute("DELETE FROM ProjectionReport");
        result("E1", c.code, 120000, 80000);
        EXPECT_EQ(Form16GrossSalary("E1"), c.added) << c.code;
    }
}

TEST_F(Form16RecordTest, TheRowFromResultsChallansAndCertificateInformation) {
    // The id ends in a blank on purpose: every look-up has to match it as stored, and only RefNo
    // may lose the blank.
    addEmployee("E1 ", "Asha", "", "Rao", "ABCPR1234K");
    // Both dates lie inside April 2015 to March 2016, so each replaces its default bound. The
    // update has no WHERE, as there is only one employee.
    dbs.company->Execute("UPDATE Employee SET DateOfJoining = ?, RetirementDate = ?",
                         vb::Variant(vb::DateSerial(2015, 6, 15)),
                         vb::Variant(vb::DateSerial(2015, 9, 30)));
    result("E1 ", "T2-1-1", 600000, 600000);
    // Total goes into the gross salary, 600000 + 120000 = 720000, and the difference of 40000 to
    // Taxable returns as the exempt amount f2.
    result("E1 ", "T2-2-1", 120000, 80000, "House rent allowance");
    result("E1 ", "T2-3", 30000, 25000);
    result("E1 ", "T2-1-29", 50000, 50000);
    result("E1 ", "T2-5-3", 2500, 2500);
    result("E1 ", "T3", -20000, -20000);
    result("E1 ", "T6", 5000, 5000);
    result("E1 ", "T11", 150000, 150000);
    result("E1 ", "T11-2", 20000, 15000);
    // There is no T12 here, so the slabs give nothing above T13: f12 stays 70000 and no rebate is
    // added.
    result("E1 ", "T13", 70000, 70000);
    result("E1 ", "T14", -5, -5);
    result("E1 ", "T17", 72100, 72100);
    result("E1 ", "T18", 1000, 1000);
    result("E1 ", "T28", 3000, 3000);
    result("E1 ", "T30", 68100, 68100);
    // Month 4 lands in quarter 1, month 12 in quarter 3 and month 3 in quarter 4, hence 5000, 0, 7
    // and 600.
    insertRow(*dbs.temp, "ProjectionMaster",
              {{"EmpId", "E1 "}, {"TblName", "T30"}, {"3", 600.0}, {"4", 5000.0}, {"12", 7.0}});
    insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"),
              {{"Empid", "E1 "}, {"TDSHead", "TaxonPer"}, {"Actual", 1234.0}});
    challan(1, vb::DateSerial(2015, 5, 7), "0", "1");
    // The shares repeat the payroll months, so deducted and deposited must agree quarter by
    // quarter and both total 5607.
    share(1, "E1 ", 4, 5000);
    share(1, "E1 ", 3, 600);
    share(1, "E1 ", 12, 7);
    GenerateForm16("E1 ", 1, vb::DateSerial(2016, 5, 31));
    EXPECT_EQ(column("Deductername, erFlat, erPRemise, ercountry, ERPinCode, erpan, TDNO, "
                     "TDSCircle, empid, DeducteeName, EEDesignation, EEPAn"),
              "O'Neil & Sons Engineering|Plot 7||India|411001|AAACO1234F|PNEO01234F|TDS Ward "
              "1(2), Pune|E1 |Asha  Rao|Engineer|ABCPR1234K");
    // f13Releif is a column the code does not set, so it must stay Null and not turn into 0.
    EXPECT_EQ(column("f1a, f1b, f1c, f2, f4c, f7, f10, f12, FinalRebate, f15, f13III, f16, "
                     "fTDSOthers, HousingLoanInterest, TaxOnPerqs, TaxIncluSurcharge, f13Releif"),
              "720000|25000|50000|40000|2500|-15000|150000|70000|0|72100|1000|68100|3000|-20000|"
              "1234|72100|Null");
    EXPECT_EQ(column("Q1Ded, Q2Ded, Q3Ded, Q4Ded, QTotDed, Q1Dep, Q2Dep, Q3Dep, Q4Dep, QTotDep"),
              "5000|0|7|600|5607|5000|0|7|600|5607");
    EXPECT_EQ(column("FromthePeriod, ToThePeriod, AssessmentYear, RefNo, Date"),
              "15/06/2015|30/09/2015|2016-2017|E1|2016-05-31");
    EXPECT_EQ(column("Place, Signatory, son, Father, Designation, Desi"),
              "Pune|Meera Kulkarni|Meera Kulkarni|Vinod Kulkarni|Finance Manager|Finance Manager");
    EXPECT_EQ(column("Amount, Inwords"), "5607|Five Thousand Six Hundred Seven ONLY");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT reportid, Id, Amount FROM Form16F2"), "1|a)|40000");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT count(*) FROM form16f9 WHERE reportid = 1"), "4");
    EXPECT_EQ(context().AssessmentYearText, "2016-2017");
}

TEST_F(Form16RecordTest, IncomeAndTaxFiguresAreTheProjectionsWithTheRebateApart) {
    addEmployee("E1", "Asha", "", "Rao", "ABCPR1234K");
    // The last two figures are linked: item 12 less the rebate must give t13 back, as in 25000 -
    // 2000 = 23000. At 260000 the whole difference of 1000 is below the limit and passes uncut.
    struct Case {
        double t10, t12, t13;
        bool senior;
        const char* expected;  // f8, f11, f12 (item 12), Rebate87A (item 13)
    } cases[] = {
        // Total income to the rupee is the projection's, not rounded again to ten.
        {1331488, 1315288, 219586, false, "1331488|1315288|219586|0"},
        // A loss from house property above the other income: gross total income 0.
        {0, 0, 0, false, "0|0|0|0"},
        // The rebate the projection folded into the nil band stands apart.
        {270000, 270000, 0, false, "270000|270000|2000|2000"},
        {280000, 280000, 1000, false, "280000|280000|3000|2000"},
        {260000, 260000, 0, false, "260000|260000|1000|1000"},
        {500000, 500000, 23000, false, "500000|500000|25000|2000"},
        {600000, 600000, 45000, false, "600000|600000|45000|0"},
        {320000, 320000, 0, true, "320000|320000|2000|2000"},
        // The higher rate without a PAN is the tax on total income; no rebate.
        {400000, 400000, 80000, false, "400000|400000|80000|0"},
    };
    ReportId id = 1;
    for (const Case& c : cases) {
        dbs.temp->Execute("DELETE FROM ProjectionReport");
        // The birth year alone decides whether the senior slabs apply; at 320000 a senior's plain
        // tax is 2000, all of it rebate.
        dbs.company->Execute("UPDATE Employee SET DateOfBirth = ?",
                             vb::Variant(vb::DateSerial(c.senior ? 1950 : 1980, 5, 1)));
        result("E1", "T10", c.t10, c.t10);
        result("E1", "T12", c.t12, c.t12);
        result("E1", "T13", c.t13, c.t13);
        // GenerateForm16 does not clear earlier rows, so each case takes a new report id and
        // column() finds exactly one row.
        GenerateForm16("E1", id, vb::DateSerial(2016, 5, 31));
        EXPECT_EQ(column("f8, f11, f12, Rebate87A", id), c.expected) << c.t12;
        ++id;
    }
}

TEST_F(Form16RecordTest, QuartersOfDepositsFollowTheTdsMonthsSetting) {
    addEmployee("E1", "Asha", "", "Rao", "");
    // The payroll amounts differ from the challan amounts below, so a mix-up of the two sources
    // would show in the totals.
    insertRow(*dbs.temp, "ProjectionMaster",
              {{"EmpId", "E1"}, {"TblName", "T30"}, {"3", 100.0}, {"12", 10.0}});
    challan(1, vb::DateSerial(2015, 5, 7), "0", "1");
    // March and December are the months that change quarter with the setting: 5000 moves from
    // quarter 4 to 1 and 40 from quarter 3 to 4, while the total stays 5040.
    share(1, "E1", 3, 5000);
    share(1, "E1", 12, 40);
    struct Case {
        bool marchToFeb;
        const char* deposited;
    } cases[] = {{false, "0|0|40|5000|5040"}, {true, "5000|0|0|40|5040"}};
    ReportId id = 1;
    for (const Case& c : cases) {
        // The setting is read anew for each certificate, so changing it between two calls is
        // enough.
        context().TdsMarchToFebSetting = c.marchToFeb;
        GenerateForm16("E1", id, vb::DateSerial(2016, 5, 31));
        EXPECT_EQ(column("Q1Dep, Q2Dep, Q3Dep, Q4Dep, QTotDep", id), c.deposited) << c.marchToFeb;
        // Tax deducted in payroll keeps April to March whatever the setting.
        EXPECT_EQ(column("Q1Ded, Q2Ded, Q3Ded, Q4Ded", id), "0|0|10|100");
        ++id;
    }
}

// Without projection results or challans every look-up falls back to 0, and the row is still
// written with its signatory.
TEST_F(Form16RecordTest, AnEmployeeWithoutResultsStillGetsHisRow) {
    addEmployee("E1", "Asha", "", "Rao", "");
    // He joined before the year began and has no retirement date, so both bounds of the period
    // keep their defaults.
    dbs.company->Execute("UPDATE Employee SET DateOfJoining = ?",
                         vb::Variant(vb::DateSerial(2010, 1, 1)));
    GenerateForm16("E1", 1, vb::DateSerial(2016, 5, 31));
    EXPECT_EQ(column("f1a, f2, f10, f16, QTotDed, QTotDep, Amount, Inwords"),
              "0|0|0|0|0|0|0|- ONLY");
    EXPECT_EQ(column("FromthePeriod, ToThePeriod, Signatory"),
              "01/04/2015|31/03/2016|Meera Kulkarni");
}

}  // namespace
}  // namespace tds::certificates_test
