#pragma once
// Test fixtures for code that works on the host's databases: a private
// temporary folder per test, the three databases created in it from schema/,
// and short inserts for the rows most tests need.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/variant.h"

namespace tds::testing {

// A folder of its own (mode 0700) under the system's temporary folder,
// removed with everything in it when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The full path of a file in the folder.
    std::string file(std::string_view name) const;

  private:
    std::string path_;
};

// The company database, the TDS database of one assessment year and the Temp
// DB, created in a temporary folder.
struct TestDatabases {
    explicit TestDatabases(std::string assessmentYear = "20162017");

    TempFolder folder;
    std::string assessmentYear;
    std::shared_ptr<db::Database> company;
    std::shared_ptr<db::Database> tds;
    std::shared_ptr<db::Database> temp;

    // The year's table names ("TDSSettings" -> "TDSSettings20162017").
    std::string yearTable(std::string_view base) const {
        return std::string(base) + assessmentYear;
    }
};

// A GoogleTest fixture holding TestDatabases.
class DatabaseTest : public ::testing::Test {
  protected:
    TestDatabases dbs;
};

// One row: column -> value, bound as parameters.
using db::insertRow;

// An employee in the company database and, with `alsoInTemp`, in the Temp DB
// too (the host repeats its masters there). A Variant field left Empty leaves
// its column as the schema's default; a text given, even "", is written. With
// an e-mail address or a town the employee's EmpPP row is written as well.
struct EmployeeRow {
    std::string empId;
    std::string firstName = "Asha";
    vb::Variant middleName;
    std::string lastName = "Rao";
    vb::Variant pan = "ABCPR1234K";
    vb::Variant dateOfBirth;
    vb::Variant gender = "M";
    vb::Variant branch = "B01";
    vb::Variant designation = "D01";
    vb::Variant department;
    vb::Variant grade;
    vb::Variant dateOfJoining;
    std::string email;  // EmpPP.Email
    std::string town;   // EmpPP.Town
};
void addEmployee(TestDatabases& dbs, const EmployeeRow& e, bool alsoInTemp = true);

// A payroll head (HeadAlias) and its mapping to a head code in the year's
// TDSSettings of the TDS database.
struct PayHeadRow {
    std::string earningHead;  // the pay column's code, e.g. "101"
    std::string alias;        // the caption
    std::string tdsCode;      // e.g. "T2-1-1"; empty: no settings row
    bool earning = true;      // false: a deduction head (its pay column is "D" + code)
    bool singleUpdate = false;
    bool repeatLastMonth = false;
    bool onSpot = false;
    double maximumExemption = 0;
    double monthlyExemption = 0;
    bool reimbursement = false;  // bills raised against it are reimbursed
    int printingOrder = 1;       // PrintingPrefrenceNo
    bool computed = false;       // a computed head of HeadVirtual rather than HeadAlias
};
void addPayHead(TestDatabases& dbs, const PayHeadRow& head);

// A TDSSettings row of the year in the TDS database.
void addTdsSetting(TestDatabases& dbs, const PayHeadRow& head);

// A processed payroll month: the PayrollData row, the month's tables in the
// Temp DB (created when missing) and one PayMaster/PayDetails row per
// employee with the amounts given by pay column.
struct PayLine {
    std::string empId;
    std::map<std::string, double> amounts;  // pay column -> amount
    std::string payCode = "P";
};
void addPayrollMonth(TestDatabases& dbs, std::string_view yyyymm,
                     const std::vector<PayLine>& lines);

// All rows of a query as text, for comparisons in tests: fields separated by
// "|", rows by ";"; Null as "Null", Booleans "True"/"False", dates ISO,
// numbers in their plain text form.
std::string rowsText(db::Database& db, std::string_view sql);
std::string variantText(const vb::Variant& v);

}  // namespace tds::testing
