// The head tables `tds init` fills: every item the computation, the
// declaration heads and Form 16 name is there once, and a one-employee
// projection on those tables deducts every chapter VI-A section it has.
#include "apps/tds/head_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/context.h"
#include "core/table_services.h"
#include "heads/declaration_heads.h"
#include "heads/head_codes.h"
#include "platform/db/database.h"
#include "platform/ui/headless_driver.h"
#include "platform/vb/date.h"
#include "projection/engine_state.h"
#include "projection/projection_run.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"

namespace tds::app {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

// The databases of a year with the head tables as `tds init` leaves them.
class HostHeadTablesTest : public tds::testing::DatabaseTest {
  protected:
    void SetUp() override {
        HostDatabases host{dbs.company, dbs.tds, dbs.temp};
        fillHostHeadTables(host);
        tds::testing::useTestDatabases(dbs);
    }
    void TearDown() override {
        resetEngineState();
        ui::setUserInterface(nullptr);
        resetContext();
    }

    db::Database& holder(const std::string& table) {
        return table == "2-1" || table == "2-2" ? *dbs.company : *dbs.temp;
    }
    std::multiset<long> ids(const std::string& table) {
        std::multiset<long> out;
        auto rs = holder(table).OpenRecordset("SELECT ID FROM [" + table + "]");
        for (; !rs.Eof(); rs.MoveNext()) out.insert(rs["ID"].toLong());
        return out;
    }
};

std::set<long> range(long from, long to) {
    std::set<long> out;
    for (long n = from; n <= to; ++n) out.insert(n);
    return out;
}

TEST_F(HostHeadTablesTest, EveryNamedItemIsThereOnce) {
    // The items named by the lines of the computation, the chapter VI-A step
    // and Form 16 (incomes T3 to T6, sections T11-1 to T11-9, 22, 27, 28 and
    // the 80C group), the perquisites and savings of the head catalogue, and
    // the salary and allowance heads the catalogue fixes.
    std::map<std::string, std::set<long>> named = {
        {"0", {2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 16, 17, 18, 28, 29, 30, 31}},
        {"11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37}},
        {"2-3",
         {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30, 32, 34, 35}},
        {"14-1",
         {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 16, 17, 18, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31}},
        {"2-1", {30}},
        {"2-2", {1}},
    };
    for (long n : range(42, 51)) named["2-2"].insert(n);
    // Every declaration head of a table the host fills.
    DeclarationHeadsTable heads;
    FillDeclarationHeads(heads);
    for (int row = 1; row <= heads.UBound(); ++row) {
        std::string code = heads(row, 1);
        if (code.rfind("Exemption-", 0) == 0) code = code.substr(10);
        const auto parts = ParseHeadCode(code);
        if (!parts) continue;
        std::string table = parts->items.size() == 1 ? "0" : "";
        for (size_t i = 0; i + 1 < parts->items.size(); ++i)
            table += (i ? "-" : "") + std::to_string(parts->items[i]);
        if (named.count(table)) named[table].insert(parts->items.back());
    }

    for (const auto& [table, items] : named) {
        SCOPED_TRACE("[" + table + "]");
        const std::multiset<long> held = ids(table);
        for (long id : items) EXPECT_EQ(held.count(id), 1u) << id;
        if (table == "2-1" || table == "2-2") continue;  // the host's own heads besides
        // The fixed tables hold the catalogue's items, captions and all.
        std::string expected;
        for (const auto& item : FixedHeadTableItems(table)) {
            EXPECT_TRUE(items.count(item.id)) << item.id << " is named by nothing";
            expected +=
                (expected.empty() ? "" : ";") + std::to_string(item.id) + "|" + item.caption;
        }
        EXPECT_EQ(rowsText(holder(table), "SELECT ID, Head FROM [" + table + "] ORDER BY rowid"),
                  expected);
    }
}

TEST_F(HostHeadTablesTest, AnItemTwiceIsRefusedAndTheTableKept) {
    const std::string before = rowsText(*dbs.temp, "SELECT ID, Head FROM [14-1] ORDER BY rowid");
    EXPECT_THROW(insertRow(*dbs.temp, "14-1", {{"ID", 1}, {"Head", "Provident Fund again"}}),
                 vb::VbError);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT ID, Head FROM [14-1] ORDER BY rowid"), before);
    for (const char* table : {"2-1", "2-2"})
        EXPECT_THROW(insertRow(*dbs.company, table, {{"ID", 1}, {"Head", "Again"}}), vb::VbError)
            << table;
    // A host filling the tables a second time is refused as a whole.
    HostDatabases host{dbs.company, dbs.tds, dbs.temp};
    EXPECT_THROW(fillHostHeadTables(host), vb::VbError);
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM [11]"),
              std::to_string(FixedHeadTableItems("11").size()));
}

// A senior employee who pays rent without an HRA and is disabled (80U), on
// the host's own head tables: salary 90000 a month and other income 28700,
// so a gross total income of 1108700.
TEST_F(HostHeadTablesTest, RentPaidAndDisabilityReachTheTaxOfASenior) {
    auto driver = std::make_shared<ui::HeadlessDriver>();
    ui::setUserInterface(driver);
    Context& ctx = context();
    ctx.ApplicationTitle = kApplicationTitle;
    ctx.FinancialYearStart = vb::DateSerial(2015, 4, 1);
    ctx.FinancialYearEnd = vb::DateSerial(2016, 3, 31);
    tds::testing::addEmployee(dbs, {.empId = "S1", .dateOfBirth = vb::DateSerial(1952, 7, 1)});
    tds::testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    tds::testing::addPayHead(
        dbs, {.earningHead = "T30", .alias = "TDS", .tdsCode = "T30", .earning = false});
    CopyTableToTempDB("TDSSettings" + dbs.assessmentYear);
    insertRow(*dbs.temp, "SalaryStructureDefault",
              {{"Empid", "S1"}, {"EarningHead", "101"}, {"Amount", 90000.0}});
    for (int m = 4; m <= 9; ++m)
        tds::testing::addPayrollMonth(dbs, "20150" + std::to_string(m),
                                      {{"S1", {{"101", 90000}, {"DT30", 0}}}});
    for (const auto& [head, amount] :
         std::map<std::string, double>{{"T6-4", 28700},
                                       {"T14-1-21", 150000},
                                       {"T11-2(OwnMediclaim)", 15000},
                                       {"T11-6-7_80GGRentPaid", 120000}})
        insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"),
                  {{"Empid", "S1"}, {"TDSHead", head}, {"Decalartion", amount}});
    insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"),
              {{"Empid", "S1"}, {"PhysicallyHandi80U", true}});

    ASSERT_TRUE(RunTaxProjection({.declaredInvestments = true, .projectedCoverage = true}, {}));

    const auto figure = [&](const std::string& code) {
        return rowsText(*dbs.temp,
                        "SELECT Total, Taxable FROM ProjectionReport WHERE EmpId = "
                        "'S1' AND Tbl = '" +
                            code + "'");
    };
    EXPECT_EQ(figure("T10"), "1108700|1108700");
    // 80GG: the least of rent less a tenth of income (9130), a quarter of
    // income and 24000. 80U: 75000 for a disability that is not severe.
    EXPECT_EQ(figure("T11-7"), "9130|9130");
    EXPECT_EQ(figure("T11-28"), "75000|75000");
    EXPECT_EQ(figure("T11"), "249130|249130");
    EXPECT_EQ(figure("T12"), "859570|859570");
    // A senior's tax on 859570 is 91914; 94671 with cess (112002 without
    // the two sections).
    EXPECT_EQ(figure("T17"), "94671|94671");
    EXPECT_TRUE(driver->msgBoxes().empty());
}

}  // namespace
}  // namespace tds::app
