/*
 * Reads ProjectionMaster rows into MasterRow values and hands them out from memory or from the
 * Temp DB. A MasterPage loads a range of employees with one statement; a MasterRowsInMemory then
 * registers one employee's rows, and MasterRowsOf and SheetMonthsOf look at that registration
 * first. The statements take their columns from masterColumns and their results go through
 * readRow, so those two must change together. The registration is one pointer shared by the whole
 * file and has to be undone in the reverse order of its making.
 */
#include "projection/master_rows.h"

#include <algorithm>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/db/jet_functions.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// The columns every reader of the rows needs, by position.
std::string masterColumns() {
    // readRow relies on these positions: 0 to 7 are the named columns, 8 to 19 the months, 20 to
    // 31 the exemptions. A column put in the middle shifts every later index.
    std::string columns =
        "Empid, TblName, Description, MasterValue, FromMonth, ToMonth, TillMonth, IsSingleUpdate";
    for (int m = 1; m <= 12; ++m) columns += ", [" + std::to_string(m) + "]";
    for (int m = 1; m <= 12; ++m) columns += ", [" + std::to_string(m) + "E]";
    return columns;
}

// Keeps Null apart from 0, because a stored TillMonth of 0 has a meaning of its own in
// ProjectedAndActualMonths.
std::optional<double> stored(const db::RowView& row, int column) {
    if (row.IsNull(column)) return std::nullopt;
    return row.Number(column);
}

MasterRow readRow(const db::RowView& row) {
    MasterRow r;
    r.TblName = row.Text(1);
    r.Description = row.Text(2);
    r.MasterValue = row.Number(3);
    r.StoredFromMonth = stored(row, 4);
    r.StoredToMonth = stored(row, 5);
    r.StoredTillMonth = stored(row, 6);
    // The plain fields lose that difference: a Null month becomes 0 here, and FilterAmount
    // projects nothing for a TillMonth of 0.
    r.ToMonth = static_cast<int>(r.StoredToMonth.value_or(0));
    r.TillMonth = static_cast<int>(r.StoredTillMonth.value_or(0));
    r.IsSingleUpdate = !row.IsNull(7) && row.Value(7).toBool();
    for (int m = 0; m < 12; ++m) {
        r.Amounts[static_cast<size_t>(m)] = row.Number(8 + m);
        r.Exemptions[static_cast<size_t>(m)] = row.Number(20 + m);
    }
    return r;
}

// Ids compare without regard to case, as the table compares them.
std::string idKey(const std::string& empId) {
    return vb::UCase(empId);
}

// The newest MasterRowsInMemory still alive, or null; the one before it is kept in its outer_.
const MasterRowsInMemory* inMemory = nullptr;

// Puts the months of an April-to-March year in rising order: April stays 4, December 12, January
// becomes 13 and March 15. A 0 that stands for Null becomes 12.
long yearPosition(long month) {
    return month < 4 ? month + 12 : month;
}

}  // namespace

MasterPage::MasterPage(db::Database& temp, const std::string& first, const std::string& last) {
    static const std::string sql = "SELECT " + masterColumns() +
                                   " FROM ProjectionMaster WHERE Empid >= ? AND Empid <= ? "
                                   "ORDER BY Empid, TblName, rowid";
    // The rows arrive sorted by head code and rowid within an id, and push_back keeps that order
    // in each employee's list.
    temp.ForEachRow(sql, {vb::Variant(first), vb::Variant(last)}, [&](const db::RowView& row) {
        rows_[idKey(row.Text(0))].push_back(readRow(row));
    });
}

// The pointer leads into the page's own map, so it must not be used after the page is gone.
const std::vector<MasterRow>* MasterPage::rowsOf(const std::string& empId) const {
    auto found = rows_.find(idKey(empId));
    return found == rows_.end() ? nullptr : &found->second;
}

// Holds the rows by reference, not as a copy: the caller's vector must outlive this object and
// stay unchanged, since sheetMonths_ is worked out from it only once.
MasterRowsInMemory::MasterRowsInMemory(std::string empId, const std::vector<MasterRow>& rows)
    : empId_(std::move(empId)), rows_(rows), outer_(inMemory) {
    inMemory = this;
}

MasterRowsInMemory::~MasterRowsInMemory() {
    inMemory = outer_;
}

const std::string& employeeMasterRowsSql() {
    static const std::string sql = "SELECT " + masterColumns() +
                                   " FROM ProjectionMaster WHERE Empid = ? ORDER BY TblName, rowid";
    return sql;
}

const std::vector<MasterRow>& MasterRowsOf(const std::string& empId,
                                           std::vector<MasterRow>& scratch) {
    // Only the newest registration is compared; another employee's id goes to the table even if an
    // outer object holds his rows. The result refers to the held rows or to `scratch`, so both
    // must live as long as it is used.
    if (inMemory && vb::EqualsIgnoreCase(inMemory->empId_, empId)) return inMemory->rows_;
    scratch.clear();
    handedDatabase(HostDatabase::Temp)
        .ForEachRow(employeeMasterRowsSql(), {vb::Variant(empId)},
                    [&](const db::RowView& row) { scratch.push_back(readRow(row)); });
    return scratch;
}

std::optional<std::pair<long, long>> SheetMonthsOf(const std::string& empId) {
    if (!inMemory || !vb::EqualsIgnoreCase(inMemory->empId_, empId)) return std::nullopt;
    // The outer optional tells whether the months were worked out yet, the inner one whether the
    // rows gave any, so an employee without rows is not worked out again.
    if (!inMemory->sheetMonths_) inMemory->sheetMonths_ = ProjectedAndActualMonths(inMemory->rows_);
    return *inMemory->sheetMonths_;
}

std::vector<MasterRow> ReadMasterRows(db::Database& database, const std::string& pattern,
                                      const std::string& empId) {
    std::vector<MasterRow> scratch;
    const std::vector<MasterRow>* all = &scratch;
    // Held rows stand for the Temp DB alone, so the database is compared by address before memory
    // may answer.
    if (&database == context().TempDatabase.get())
        all = &MasterRowsOf(empId, scratch);
    else  // another database than the run's: read there
        database.ForEachRow(employeeMasterRowsSql(), {vb::Variant(empId)},
                            [&](const db::RowView& row) { scratch.push_back(readRow(row)); });
    // The chosen rows are copies: a caller may fill their months in place, as projPerksProc does,
    // without changing the rows held in memory.
    std::vector<MasterRow> chosen;
    for (const MasterRow& row : *all)
        if (db::JetLike(row.TblName, pattern)) chosen.push_back(row);
    return chosen;
}

const MasterRow* FirstMasterRow(const std::vector<MasterRow>& rows, const std::string& headCode) {
    for (const MasterRow& row : rows)
        if (vb::EqualsIgnoreCase(row.TblName, headCode)) return &row;
    return nullptr;
}

double MonthsTotal(const MasterRow& row) {
    double total = row.Amounts[0];
    for (size_t m = 1; m < 12; ++m) total += row.Amounts[m];
    return total;
}

std::optional<std::pair<long, long>> ProjectedAndActualMonths(const std::vector<MasterRow>& rows) {
    // Remembers the last row whose three months were not met before. With From/To/Till of 4/12/3,
    // 4/10/3 and again 4/12/3, the third row is known already and the second one counts: 10 - 4 +
    // 1 = 7 actual months and 15 - 10 = 5 projected.
    const MasterRow* last = nullptr;
    std::vector<const MasterRow*> seen;
    for (const MasterRow& row : rows) {
        const bool known = std::any_of(seen.begin(), seen.end(), [&](const MasterRow* s) {
            return s->StoredFromMonth == row.StoredFromMonth &&
                   s->StoredToMonth == row.StoredToMonth &&
                   s->StoredTillMonth == row.StoredTillMonth;
        });
        if (known) continue;
        seen.push_back(&row);
        last = &row;
    }
    if (!last) return std::nullopt;
    const long from = yearPosition(static_cast<long>(last->StoredFromMonth.value_or(0)));
    const long to = yearPosition(static_cast<long>(last->StoredToMonth.value_or(0)));
    const long actual = to - from + 1;
    // TillMonth 0: he left before the year began, nothing is projected.
    if (last->StoredTillMonth && *last->StoredTillMonth == 0) return std::pair{0L, actual};
    const long till = yearPosition(static_cast<long>(last->StoredTillMonth.value_or(0)));
    return std::pair{till - to, actual};
}

}  // namespace tds
