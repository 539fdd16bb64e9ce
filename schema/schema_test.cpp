// The databases the builders make hold the tables and stored queries the
// component reads and writes, under their names and with their columns.
#include "schema/schema.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/vb/date.h"
#include "testing/db_fixture.h"

namespace tds::schema {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

bool hasColumns(db::Database& db, const std::string& table,
                std::initializer_list<const char*> columns) {
    auto fields = db.TableDefs().Fields(table);
    for (const char* c : columns) {
        bool found =
            std::any_of(fields.begin(), fields.end(), [&](const std::string& f) { return f == c; });
        if (!found) {
            ADD_FAILURE() << table << " lacks " << c;
            return false;
        }
    }
    return true;
}

TEST(Schema, YearTablesCarryTheAssessmentYear) {
    tds::testing::TestDatabases dbs("20162017");
    for (const char* t : {"TDSSettings20162017", "TDSVersion20162017", "tblDeclaration20162017",
                          "ProjectionInformation20162017", "RentFreeAccomdation20162017",
                          "MotarCar20162017", "DepositSalary20162017",
                          "DepositSalaryDetails20162017", "tblTDSAdjustments20162017", "tbl_dates"})
        EXPECT_TRUE(dbs.tds->TableDefs().Exists(t)) << t;
    EXPECT_TRUE(hasColumns(*dbs.tds, "TDSSettings20162017",
                           {"EarningHead", "TDSCode", "IsSingleUpdate", "MaximumExemption",
                            "MonthlyExemption", "RepeatLastMonth", "IsOnSpotDed"}));
    EXPECT_TRUE(hasColumns(
        *dbs.tds, "tblDeclaration20162017",
        {"TRA_PID", "Empid", "DOT", "TDSHead", "Decalartion", "Actual", "1D", "12D", "1A", "12A"}));
    EXPECT_TRUE(hasColumns(*dbs.tds, "RentFreeAccomdation20162017",
                           {"Accom_UnAccom_4", "New_Metro_UnMetro_12", "FurnitureCost_1"}));
    EXPECT_TRUE(hasColumns(*dbs.tds, "MotarCar20162017", {"MotarCarUsed_4", "OtherCharges_3"}));
    // A second year joins the same file.
    createTdsYearTables(*dbs.tds, "20172018");
    EXPECT_TRUE(dbs.tds->TableDefs().Exists("TDSSettings20172018"));
}

TEST(Schema, TempDbHoldsWorkTablesQueriesAndMonths) {
    tds::testing::TestDatabases dbs;
    for (const char* t :
         {"ProjectionMaster", "tempProjectionMaster", "ProjectionReport", "ProjDetail",
          "NewProjection1", "tbl_OnSpotTDS", "tblTemp_ProjectionNotes", "tblInterestFreeLoan",
          "tblDeclaration", "DepositSalary", "TDSSettings20162017", "Employee", "LoanDistribution",
          "2-3", "14-1"})
        EXPECT_TRUE(dbs.temp->TableDefs().Exists(t)) << t;
    EXPECT_TRUE(hasColumns(*dbs.temp, "ProjectionMaster",
                           {"TblName", "1", "12", "1E", "12Acc", "MasterValue", "TillMonth"}));
    for (const char* q :
         {"rptNewProjection2", "qryDeclaration", "rptDeclaration", "qryPerksInstallmentAlreadyPaid",
          "qryPerksLoanGiven", "qryPerksLoanRecovered", "rptInterestFreePerks"}) {
        SCOPED_TRACE(q);
        EXPECT_TRUE(dbs.temp->QueryDefs().Exists(q));
        EXPECT_NO_THROW(dbs.temp->OpenRecordset(std::string("SELECT * FROM ") + q));
    }
    // The sheet's lines are numbered by the table in the order they are added.
    insertRow(*dbs.temp, "NewProjection1", {{"Empid", "E1"}, {"Heading", "Income Tax"}});
    insertRow(*dbs.temp, "NewProjection1", {{"Empid", "E1"}, {"Heading", "(+)Surcharge"}});
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Srno, Heading FROM NEwProjection1 ORDER BY Srno"),
              "1|Income Tax;2|(+)Surcharge");

    createMonthTables(*dbs.temp, "201504");
    EXPECT_TRUE(hasColumns(*dbs.temp, "PayDetails201504", {"EmpId", "PayCode", "DT30", "NetPay"}));
    EXPECT_TRUE(hasColumns(*dbs.temp, "PayMaster201504", {"EmpId", "ForFNF", "S1"}));
}

TEST(Schema, FixturesFillTheDatabases) {
    tds::testing::TestDatabases dbs;
    tds::testing::addEmployee(dbs, {.empId = "E1", .dateOfBirth = vb::DateSerial(1950, 5, 1)});
    tds::testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    tds::testing::addPayrollMonth(dbs, "201504",
                                  {{.empId = "E1", .amounts = {{"101", 20000}, {"DT30", 500}}}});
    EXPECT_EQ(rowsText(*dbs.company, "SELECT EmpId, DateofBirth FROM Employee"), "E1|1950-05-01");
    EXPECT_EQ(
        rowsText(*dbs.tds, "SELECT TDSCode FROM TDSSettings20162017 WHERE EarningHead = '101'"),
        "T2-1-1");
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT [101], DT30 FROM PayDetails201504 WHERE EmpId = 'e1'"),
              "20000|500");
    EXPECT_EQ(rowsText(*dbs.company, "SELECT Monthval FROM PayrollData"), "201504");
}

}  // namespace
}  // namespace tds::schema
