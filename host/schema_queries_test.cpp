// The statements the component runs, taken from the routines that build them
// with their concatenated parts filled as the routines fill them, prepare
// against the databases the builders make: no table, column or stored query
// the component names is missing, and no column of a joined table is
// shadowed by one of the same name. A statement whose routine already runs on
// these databases in a test of its own is not repeated here; each group names
// that test.
//
// Values used for the parts a routine concatenates or binds: assessment year
// 20162017, payroll month 201504, employee 'E1', the host's employee filter
// " where EmpId in ( 'E1','E2')", its disabled-grades condition
// " and GCode not in ('G9')" and its ordering " ORDER BY Employee.EmpId".
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "certificates/certificate_runs.h"
#include "certificates/form16_record.h"
#include "certificates/perks12ba_record.h"
#include "challans/challan_register.h"
#include "challans/deductor_particulars.h"
#include "challans/employer_bank_records.h"
#include "core/report_margins.h"
#include "declarations/declaration_report.h"
#include "declarations/motor_car_records.h"
#include "declarations/nsc_records.h"
#include "platform/vb/vb_error.h"
#include "projection/master_rows.h"
#include "projection/result_rows.h"
#include "projection_windows/declaration_report_data.h"
#include "projection_windows/projection_window_records.h"
#include "projection_windows/tds_transfer_records.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_support/tax_still_to_deduct.h"
#include "schema/schema.h"
#include "selection/list_utilities.h"
#include "selection/pay_codes.h"
#include "selection/selection_records.h"
#include "testing/db_fixture.h"

namespace tds {
namespace {

constexpr const char* kYear = "20162017";
constexpr const char* kEmployees = " where EmpId in ( 'E1','E2')";
constexpr const char* kDisabledGrades = " and GCode not in ('G9')";
constexpr const char* kSortKeys = " ORDER BY Employee.EmpId";

// The database a statement runs on.
using Database = std::shared_ptr<db::Database> testing::TestDatabases::*;
struct Db {
    static constexpr Database Company = &testing::TestDatabases::company;
    static constexpr Database Tds = &testing::TestDatabases::tds;
    static constexpr Database Temp = &testing::TestDatabases::temp;
};

struct Statement {
    Database db;
    std::string sql;
    // A stored query of the Temp DB whose SQL the routine sets to `sql`.
    const char* storedQuery = nullptr;
    // The values the routine binds to the statement's parameters.
    std::vector<vb::Variant> params = {};
};

bool isQuery(std::string_view sql) {
    const auto start = sql.find_first_not_of(' ');
    if (start == std::string_view::npos || sql.size() - start < 6) return false;
    std::string word(sql.substr(start, 6));
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "select";
}

class SchemaQueriesTest : public ::testing::Test {
  protected:
    void SetUp() override { schema::createMonthTables(*dbs.temp, "201504"); }

    // Prepares and runs one statement: a query is opened, an action query runs
    // inside a transaction that is rolled back, a stored query gets the text
    // and is opened. The engine's error, or "".
    std::string tryStatement(const Statement& s) {
        db::Database& db = *(dbs.*s.db);
        try {
            if (s.storedQuery) {
                db.QueryDefs(s.storedQuery).SQL(s.sql);
                db.OpenRecordset(std::string("SELECT * FROM ") + s.storedQuery);
            } else if (isQuery(s.sql)) {
                db.OpenRecordsetWith(s.sql, s.params);
            } else {
                db::inTransaction(db, [&] {
                    db.ExecuteWith(s.sql, s.params);
                    throw RolledBack{};
                });
            }
        } catch (const RolledBack&) {
        } catch (const vb::VbError& e) {
            return std::to_string(e.number()) + " " + e.description();
        }
        return "";
    }

    void expectAllPrepare(const std::vector<Statement>& statements) {
        for (const Statement& s : statements) EXPECT_EQ(tryStatement(s), "") << s.sql;
    }

    struct RolledBack {};
    tds::testing::TestDatabases dbs;
};

// Shared services, each run on these databases by a test of its own:
// the next serial number and the Temp DB copies: core/table_services_test.cpp.
// The mail run's addresses and mail settings: mail/mail_runs_test.cpp.
// The export's employees with their e-mail: certificates/certificate_export_test.cpp.

TEST_F(SchemaQueriesTest, SharedServices) {
    // The margins stored for a report.
    expectAllPrepare(
        {{.db = Db::Company, .sql = kReportMarginRowSql, .params = {"rptPROJECTION1"}}});
}

// Income-tax settings, each run on these databases by a test of its own:
// the payroll heads and the year's settings: heads/frm_income_tax_settings_test.cpp.
// The settings replaced, the version stepped back: heads/frm_income_tax_settings_test.cpp.
// The earning alias of a tax code: heads/declaration_heads_test.cpp.

// The tax projection's statements run on these databases in the run's own
// tests (projection/projection_run_test.cpp, projection_master_test.cpp,
// chapter_via_step_test.cpp): the fixed head tables, the employee's
// settings row, emptying the results and building the master. What the
// steps read back of the results comes from memory during a run; read from
// another database than the run's, it is read by these statements.
TEST_F(SchemaQueriesTest, TaxProjection) {
    expectAllPrepare({
        {Db::Temp, employeeMasterRowsSql(), nullptr, {vb::Variant("E1")}},
        {Db::Temp, kReportRowsOfCodeSql, nullptr, {vb::Variant("T2-2-1"), vb::Variant("E1")}},
    });
}

// The pay codes and the full-and-final pay type: selection/pay_codes_test.cpp.
TEST_F(SchemaQueriesTest, EmployeeSelection) {
    std::vector<std::string> conditions =
        payMasterConditions("'B01'", "", "'G1'", "", kDisabledGrades);
    conditions.push_back(withoutLeadingAnd(GetFNFPaymentFilter("", true, false, false)));
    expectAllPrepare({
        // The constraint lists.
        {Db::Company, kBranchListSql},
        {Db::Company, kDepartmentListSql},
        {Db::Company, gradeListSql(kDisabledGrades)},
        {Db::Company, gradeListSql("")},
        {Db::Company, kDesignationListSql},
        {Db::Company, kRegionListSql},
        {Db::Company, regionBranchListSql("'R01','R02'")},
        // The employees paid in a month of the year, full-and-final records left out.
        {Db::Temp, payMasterEmployeesSql("201504", conditions)},
        {Db::Company, employeeNamesSql("'E1','E2'", kSortKeys)},
    });
}

// The declaring employees' list: declarations/motor_car_and_lists_test.cpp.
// The declaration form's query rptDeclaration: declarations/declaration_report_test.cpp.
// The year's declarations copied into the Temp DB: declarations/declaration_report_test.cpp.
TEST_F(SchemaQueriesTest, Declarations) {
    expectAllPrepare({
        // An employee's motor-car perquisite.
        {.db = Db::Tds, .sql = motorCarPerksSql(kYear), .params = {"E1"}},
        // The employee-wise report, for chosen employees and for every employee.
        {.db = Db::Temp,
         .sql = EmployeeDeclarationSql(kEmployees, 0),
         .storedQuery = "qryDeclaration"},
        {.db = Db::Temp, .sql = EmployeeDeclarationSql(" ", 1), .storedQuery = "qryDeclaration"},
    });
}

// A challan's key, row, save and delete: challans/challan_records_test.cpp.
// Its distribution over employees and months: challans/distribution_fill_test.cpp.
// The employer banks: challans/frm_employer_banks_test.cpp.
// The printed challan's work tables: challans/challan_print_test.cpp.
// An employee's refunds and the room for one: challans/frm_tds_refunds_test.cpp.
TEST_F(SchemaQueriesTest, Challans) {
    expectAllPrepare({
        {Db::Company, kBankChoicesSql},
        {Db::Company, kDeductorParticularsSql},
        // The register: each challan with the tax not yet distributed.
        {Db::Tds, ChallanRegisterSql(kYear)},
        // The NSC purchases of one employee.
        {.db = Db::Tds, .sql = nscPurchasesSql(kYear), .params = {"E1"}},
        {.db = Db::Tds, .sql = clearNscPurchasesSql(kYear), .params = {"E1"}},
    });
}

// The projection windows' statements, each run on these databases by a test
// of its own: the transfer of the monthly TDS into a payroll month (its months,
// the lock, the TDS head's formula, both transfers):
// projection_windows/frm_tds_transfer_to_month_test.cpp; the declarations
// copied for the detailed report and its query:
// projection_windows/declaration_report_data_test.cpp.

TEST_F(SchemaQueriesTest, ProjectionWindows) {
    expectAllPrepare({
        // The employees paid in a month and those of them without a PAN.
        {Db::Temp, payMasterEmployeeIdsSql("201504")},
        {Db::Company, employeePansOfListSql("'E1','E2'")},
        {.db = Db::Company, .sql = employeePansBoundSql(2), .params = {"E1", "E2"}},
        // The computation window's employees and one employee's lines.
        {Db::Company, computationEmployeesSql(kEmployees, kSortKeys)},
        {.db = Db::Temp, .sql = kComputationLinesSql, .params = {"E1"}},
        // An employee's projection information and rent-free accommodation.
        {.db = Db::Tds,
         .sql = employeeRowSql(std::string("ProjectionInformation") + kYear),
         .params = {"E1"}},
        {.db = Db::Tds,
         .sql = employeeRowSql(std::string("RentFreeAccomdation") + kYear),
         .params = {"E1"}},
        // The transfer of the monthly TDS.
        {.db = Db::Company, .sql = kTransferMonthsSql, .params = {201504, 201603}},
        {.db = Db::Company, .sql = kTransferMonthLockedSql, .params = {201504}},
        {Db::Company, kTdsHeadFormulaSql},
        {.db = Db::Temp, .sql = transferPayRowSql("201504"), .params = {"E1"}},
        {.db = Db::Temp, .sql = transferMasterRowSql("201504"), .params = {"E1"}},
        // The detailed report's declarations.
        {.db = Db::Temp,
         .sql = reportDeclarationQuerySql(kEmployees),
         .storedQuery = "qryDeclaration"},
    });
}

// Whether a payroll month is there: projection/projection_master_test.cpp.
// The workbook's build (the dates table, the deductor sheet, every challan
// pass with its deductees): return_workbook/return_workbook_test.cpp.
// The salary annexure of the fourth quarter: return_workbook/annexure2_test.cpp.
// The paper return's work tables: return_support/paper_return_test.cpp.
TEST_F(SchemaQueriesTest, QuarterlyReturn) {
    expectAllPrepare({
        // Tax still to deduct after the fourth quarter's projection.
        {Db::Temp, kBalanceTaxCountSql},
        // The dates of payment and deduction of one month.
        {.db = Db::Temp, .sql = kPayrollMonthSql, .params = {201504}},
        {Db::Temp, paymentDatesEmployeesSql("201504", kSortKeys)},
    });
}

// The certificate information of the year: certificates/frm_certificates_test.cpp
// stores it, certificates/form16_record_test.cpp reads it.
// One employee's Form 16: certificates/form16_record_test.cpp.
// The stored query the Form 12BA report reads: schema/schema_test.cpp opens it.
TEST_F(SchemaQueriesTest, Certificates) {
    std::vector<Statement> statements = {
        // The employees of a run, chosen and all.
        {Db::Company, certificateEmployeesSql(kEmployees, kSortKeys)},
        {Db::Company, certificateEmployeesSql("", kSortKeys)},
        {Db::Temp, kClearPerks12BASql},
        {Db::Company, kCertificateCompanySql},
    };
    for (const char* clear : kClearForm16Sql) statements.push_back({Db::Temp, clear});
    expectAllPrepare(statements);
}

}  // namespace
}  // namespace tds
