/*
 * Gives each test its own copies of the three databases and the means to fill and read them. The
 * first use of an assessment year builds the empty schemas in a folder shared by the whole
 * program; TestDatabases then copies those files into its private folder and opens only the
 * copies, so rows written through it do not reach another test. Employees and pay heads go into
 * the company database and normally the Temp DB too, head settings into the TDS database, and the
 * tables of a payroll month into the Temp DB. rowsText turns a query's result into one string to
 * compare.
 */
#include "testing/db_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/db/jet_sql.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "schema/schema.h"

namespace tds::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tds-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer, and
    // path_ can be set only after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code form reports file-system errors without throwing, which a destructor must not
    // do. A folder that cannot be removed is left behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::file(std::string_view name) const {
    return (std::filesystem::path(path_) / std::string(name)).string();
}

namespace {

// The three empty databases of an assessment year as the schema builders make
// them, built once per test program and copied for every test: building the
// schema costs far more than copying three files. The folder goes when the
// program ends.
const TempFolder& emptyDatabases(const std::string& assessmentYear) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<TempFolder>> made;
    // Held while the schemas are built, so a second thread asking for the same year waits for the
    // finished files and does not build them again.
    std::lock_guard lock(guard);
    auto& folder = made[assessmentYear];
    if (!folder) {
        auto fresh = std::make_unique<TempFolder>();
        // Closed at the end of the statement: each file is whole, with no
        // write-ahead log beside it.
        schema::createCompanyDatabase(fresh->file("company.db"));
        schema::createTdsDatabase(fresh->file("dbtds.db"), assessmentYear);
        schema::createTempDatabase(fresh->file("temp.db"), assessmentYear);
        // Stored only once all three files exist. If a builder throws, the entry stays null, the
        // partly filled folder is removed with fresh, and the next call starts over.
        folder = std::move(fresh);
    }
    return *folder;
}

std::shared_ptr<db::Database> copyOf(const TempFolder& from, const TempFolder& to, const char* name,
                                     db::Durability durability) {
    // copy_file throws when the target already exists, so a name can be copied into a folder only
    // once. The copy has to be complete before the database is opened.
    std::filesystem::copy_file(from.file(name), to.file(name));
    return db::Database::Open(to.file(name), durability);
}

}  // namespace

// The year is moved into its member first, and the body reads the member because ay has been
// emptied. The folder is declared before the database pointers and so is destroyed after them,
// which releases this object's hold on the files before they are deleted.
TestDatabases::TestDatabases(std::string ay) : assessmentYear(std::move(ay)) {
    const TempFolder& empty = emptyDatabases(assessmentYear);
    company = copyOf(empty, folder, "company.db", db::Durability::Durable);
    tds = copyOf(empty, folder, "dbtds.db", db::Durability::Durable);
    temp = copyOf(empty, folder, "temp.db", db::Durability::Working);
}

void addEmployee(TestDatabases& dbs, const EmployeeRow& e, bool alsoInTemp) {
    std::vector<std::pair<std::string, vb::Variant>> row = {
        {"EmpId", e.empId}, {"FName", e.firstName}, {"LName", e.lastName}};
    // The pairs refer to the fields of e and do not copy them. Null is not Empty, so a field set
    // to Null is written as Null, while an unset one adds no column.
    for (const auto& [column, value] :
         {std::pair<const char*, const vb::Variant&>{"MName", e.middleName},
          {"PAN", e.pan},
          {"DateofBirth", e.dateOfBirth},
          {"Gender", e.gender},
          {"BCode", e.branch},
          {"DCode", e.designation},
          {"DPCode", e.department},
          {"GCode", e.grade},
          {"DateOfJoining", e.dateOfJoining}})
        if (!value.isEmpty()) row.emplace_back(column, value);
    std::vector<std::pair<std::string, vb::Variant>> personal = {{"EmpId", e.empId}};
    if (!e.email.empty()) personal.emplace_back("Email", e.email);
    if (!e.town.empty()) personal.emplace_back("Town", e.town);
    for (auto* db : {dbs.company.get(), dbs.temp.get()}) {
        // The company database comes first in the loop, so leaving here skips only the Temp DB.
        if (db == dbs.temp.get() && !alsoInTemp) break;
        insertRow(*db, "Employee", row);
        // The row starts with EmpId alone, so more than one entry means that an e-mail address or
        // a town was given.
        if (personal.size() > 1) insertRow(*db, "EmpPP", personal);
    }
}

void addTdsSetting(TestDatabases& dbs, const PayHeadRow& h) {
    insertRow(*dbs.tds, dbs.yearTable("TDSSettings"),
              {{"EarningHead", h.earningHead},
               {"TDSCode", h.tdsCode},
               {"IsSingleUpdate", h.singleUpdate},
               {"MaximumExemption", h.maximumExemption},
               {"MonthlyExemption", h.monthlyExemption},
               {"RepeatLastMonth", h.repeatLastMonth},
               {"IsOnSpotDed", h.onSpot}});
}

void addPayHead(TestDatabases& dbs, const PayHeadRow& h) {
    // The host repeats its masters in the Temp DB.
    for (auto* db : {dbs.company.get(), dbs.temp.get()}) {
        // A computed head has no earning or reimbursement column here, so those two settings of h
        // have no effect on it.
        if (h.computed)
            insertRow(*db, "HeadVirtual",
                      {{"EarningHead", h.earningHead},
                       {"EarningAlias", h.alias},
                       {"PrintingPrefrenceNo", h.printingOrder}});
        else
            insertRow(*db, "HeadAlias",
                      {{"EarningHead", h.earningHead},
                       {"EarningAlias", h.alias},
                       {"EarningDeduction", h.earning},
                       {"PrintingPrefrenceNo", h.printingOrder},
                       {"reimbursement", h.reimbursement}});
    }
    // Both kinds of head get their settings row here, once and outside the loop, because it
    // belongs to the TDS database alone.
    if (!h.tdsCode.empty()) addTdsSetting(dbs, h);
}

void addPayrollMonth(TestDatabases& dbs, std::string_view yyyymm,
                     const std::vector<PayLine>& lines) {
    const std::string month(yyyymm);
    // Runs on each call, so adding the same month twice writes a second PayrollData row to both
    // databases. The month is stored as a number: "201504" becomes 201504.
    for (auto* db : {dbs.company.get(), dbs.temp.get()})
        insertRow(*db, "PayrollData",
                  {{"Monthval", static_cast<int>(vb::Val(month))}, {"Locked", false}});
    // The first call for a month fixes its columns. A later call with a pay column not among them
    // finds the tables present and adds none, so its insert would fail.
    if (!dbs.temp->TableDefs().Exists("PayDetails" + month)) {
        std::vector<std::string> columns = schema::defaultPayColumns();
        // Starts with the default columns so that only new names are appended, each once, however
        // many lines use it. The defaults keep their order at the front.
        std::set<std::string> known(columns.begin(), columns.end());
        for (const auto& line : lines)
            for (const auto& [column, amount] : line.amounts)
                if (known.insert(column).second) columns.push_back(column);
        schema::createMonthTables(*dbs.temp, month, columns);
    }
    // An employee may have several lines, for example one per pay code. He gets one PayMaster row
    // but a PayDetails row for each line. The set lasts for this call only, so a second call for
    // the month adds his PayMaster row again.
    std::set<std::string> inMaster;
    for (const auto& line : lines) {
        if (inMaster.insert(line.empId).second)
            insertRow(*dbs.temp, "PayMaster" + month, {{"EmpId", line.empId}, {"ForFNF", false}});
        std::vector<std::pair<std::string, vb::Variant>> row = {{"EmpId", line.empId},
                                                                {"PayCode", line.payCode}};
        for (const auto& [column, amount] : line.amounts) row.emplace_back(column, amount);
        insertRow(*dbs.temp, "PayDetails" + month, row);
    }
}

// Texts are returned without quotes, so a stored text "Null" looks the same as a real Null.
std::string variantText(const vb::Variant& v) {
    switch (v.type()) {
        case vb::VarType::Empty:
            return "Empty";
        case vb::VarType::Null:
            return "Null";
        case vb::VarType::Boolean:
            return v.toBool() ? "True" : "False";
        case vb::VarType::Date:
            return vb::isoDateText(v.toDate());
        case vb::VarType::String:
            return v.stringRef();
        default:
            return vb::NumberText(v.toDouble());
    }
}

// Two rows of two fields read as "E1|Null;E2|True". The rows come in the order of the query, so a
// comparison of several rows needs an ORDER BY in the SQL.
std::string rowsText(db::Database& db, std::string_view sql) {
    auto rs = db.OpenRecordset(sql);
    std::string out;
    while (!rs.Eof()) {
        if (!out.empty()) out += ";";
        for (int i = 0; i < rs.FieldCount(); ++i) {
            if (i) out += "|";
            out += variantText(rs.Fields(i).Value());
        }
        rs.MoveNext();
    }
    return out;
}

}  // namespace tds::testing
