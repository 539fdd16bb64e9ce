/*
 * Answers the run's look-ups from the RunTables that `inUse` points to, filling each part when it
 * is first asked for and handing out copies. With no tables in use, or for a head list of a
 * database other than the context's Temp DB, a look-up reads its table directly. Loan ids are the
 * exception: they are there only after readLoansOfPage has been called for a page, and until then
 * MayHaveLoans rules nobody out.
 */
#include "projection/run_tables.h"

#include "core/context.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// Null outside a run. It owns nothing, so the RunTables must outlive the RunTablesInUse that set
// it.
RunTables* inUse = nullptr;

// The inner join leaves out a distribution row with no matching loan row, so an employee having
// only such rows counts as having no loans.
const char* const kLoanJoin =
    " FROM LoanDistribution INNER JOIN tblInterestFreeLoan ON LoanDistribution.LDID = "
    "tblInterestFreeLoan.LDID_F";

std::vector<HeadRow> readHeads(db::Database& temp, const std::string& sql, const char* idColumn) {
    std::vector<HeadRow> rows;
    auto rs = temp.OpenRecordset(sql);
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({NZ(rs[idColumn], 0).toLong(), NZ(rs["Head"], "").toString()});
    return rows;
}

}  // namespace

void RunTables::readLoansOfPage(db::Database& temp, const std::vector<std::string>& page) {
    // Emptied before reading: if the query fails, `loans_` stays unset and MayHaveLoans answers
    // true instead of using the last page's ids.
    loans_.reset();
    page_.clear();
    if (page.empty()) return;
    std::unordered_set<std::string> ids;
    // Only the first and last id bound the query, so `page` must be in the table's order. Ids
    // between them that are not of the page may be read too; MayHaveLoans tests `page_` first, so
    // they do no harm.
    temp.ForEachRow(std::string("SELECT DISTINCT LoanDistribution.EmpId") + kLoanJoin +
                        " WHERE LoanDistribution.EmpId >= ? AND LoanDistribution.EmpId <= ?",
                    {vb::Variant(page.front()), vb::Variant(page.back())},
                    [&](const db::RowView& row) { ids.insert(vb::UCase(row.Text(0))); });
    loans_ = std::move(ids);
    for (const std::string& id : page) page_.insert(vb::UCase(id));
}

// The former pointer is kept and put back on destruction, so uses may nest but must end in reverse
// order.
RunTablesInUse::RunTablesInUse(RunTables& tables) : outer_(inUse) {
    inUse = &tables;
}

RunTablesInUse::~RunTablesInUse() {
    inUse = outer_;
}

std::vector<HeadRow> PerquisiteHeads(db::Database& temp) {
    auto read = [&] { return readHeads(temp, "SELECT * FROM [2-3]", "ID"); };
    // The kept list belongs to the context's Temp DB, told by its address; any other database is
    // read on its own.
    if (!inUse || &temp != context().TempDatabase.get()) return read();
    if (!inUse->perquisites_) inUse->perquisites_ = read();
    return *inUse->perquisites_;
}

std::vector<HeadRow> ChapterSections(db::Database& temp) {
    auto read = [&] { return readHeads(temp, "SELECT Id, Head FROM [11] ORDER BY rowid", "Id"); };
    if (!inUse || &temp != context().TempDatabase.get()) return read();
    if (!inUse->sections_) inUse->sections_ = read();
    return *inUse->sections_;
}

std::vector<std::string> InvestmentHeadCodes(db::Database& temp) {
    auto read = [&] {
        std::vector<std::string> codes;
        auto rs = temp.OpenRecordset("SELECT ID FROM [14-1]");
        // An ID of 5 gives the code "T14-1-5".
        for (; !rs.Eof(); rs.MoveNext()) codes.push_back("T14-1-" + NZ(rs["ID"], "").toString());
        return codes;
    };
    if (!inUse || &temp != context().TempDatabase.get()) return read();
    if (!inUse->investments_) inUse->investments_ = read();
    return *inUse->investments_;
}

std::optional<std::pair<double, double>> SettingLimits(const std::string& code) {
    db::Database& tds = *context().TdsDatabase;
    const std::string table = "TDSSettings" + context().AssessmentYear;
    // A setting's limits by the run's one rule for the host's amounts, the
    // row named by its pay head and code: a limit is the setting's, not the
    // employee's the run is on when it first reads them.
    auto limitsOf = [&](const vb::Variant& earningHead, const vb::Variant& tdsCode,
                        const vb::Variant& maximum, const vb::Variant& monthly) {
        const AmountRow row{.name = SettingRowName(earningHead, tdsCode)};
        return std::pair{StoredAmount(maximum, tds, table, "MaximumExemption", row),
                         StoredAmount(monthly, tds, table, "MonthlyExemption", row)};
    };
    const std::string sql =
        "SELECT EarningHead, TDSCode, MaximumExemption, MonthlyExemption FROM [" + table + "]";
    if (!inUse) {
        auto rs = tds.OpenRecordset(sql + " WHERE TDSCode = ?", code);
        if (rs.Eof()) return std::nullopt;
        return limitsOf(rs["EarningHead"], rs["TDSCode"], rs["MaximumExemption"],
                        rs["MonthlyExemption"]);
    }
    if (!inUse->limits_) {
        // Every code's first row, as a look-up by code finds it.
        std::unordered_map<std::string, std::pair<double, double>> limits;
        tds.ForEachRow(
            sql + " WHERE TDSCode Is Not Null ORDER BY rowid", {}, [&](const db::RowView& row) {
                const std::string key = vb::UCase(row.Text(1));
                // Codes differing only in case share a key, so the row with the lowest rowid wins
                // and later ones are dropped before their amounts are read.
                if (limits.count(key)) return;
                limits.emplace(key,
                               limitsOf(row.Value(0), row.Value(1), row.Value(2), row.Value(3)));
            });
        // Stored only once the whole read has succeeded; a failure part way leaves nothing kept,
        // and the next call reads again.
        inUse->limits_ = std::move(limits);
    }
    const auto found = inUse->limits_->find(vb::UCase(code));
    if (found == inUse->limits_->end()) return std::nullopt;
    return found->second;
}

// True can also mean "not known", so the caller must still query; only false allows the loan sums
// to be skipped.
bool MayHaveLoans(const std::string& empId) {
    if (!inUse || !inUse->loans_) return true;
    const std::string id = vb::UCase(empId);
    if (!inUse->page_.count(id)) return true;  // not of the page read
    return inUse->loans_->count(id) != 0;
}

}  // namespace tds
