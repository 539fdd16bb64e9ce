/*
 * Brings the Temp DB's copies into line with the company database in two phases. Reading comes
 * first: for each listed table the shared columns are selected from both sides and compared, and
 * the tables that differ are gathered in memory with their fresh rows. Only then does one write
 * transaction empty and refill those copies.
 */
#include "apps/tds/host_copies.h"

#include <string_view>

#include "platform/db/database.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace tds::app {
namespace {

// The columns both tables have, in the company table's order.
std::vector<std::string> sharedColumns(db::Database& company, db::Database& temp,
                                       const std::string& table) {
    const std::vector<std::string> copyColumns = temp.TableDefs().Fields(table);
    std::vector<std::string> shared;
    // The outer loop runs over the company's columns, so the result has their order and spelling.
    // The same list serves both databases, which makes values line up by position when rows are
    // compared.
    for (const std::string& column : company.TableDefs().Fields(table))
        for (const std::string& other : copyColumns)
            if (vb::EqualsIgnoreCase(column, other)) {
                shared.push_back(column);
                break;
            }
    return shared;
}

// A row's values, each as the declared type reads it; Null stays Null.
using Row = std::vector<vb::Variant>;

std::vector<Row> rowsOf(db::Database& database, const std::string& select) {
    std::vector<Row> rows;
    database.ForEachRow(select, {}, [&](const db::RowView& view) {
        Row row;
        row.reserve(static_cast<std::size_t>(view.ColumnCount()));
        for (int c = 0; c < view.ColumnCount(); ++c) row.push_back(view.Value(c));
        rows.push_back(std::move(row));
    });
    return rows;
}

// Equal as stored: the same kind of value and the same value (a text compared
// letter for letter, so a changed letter case is copied too).
bool sameValue(const vb::Variant& a, const vb::Variant& b) {
    // Null equals only another Null, not an empty text. The next test keeps a text "1" and a
    // number 1 apart, although both print alike.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.isString() || b.isString())
        return a.isString() && b.isString() && a.toString() == b.toString();
    return a.toString() == b.toString();
}

bool sameRows(const std::vector<Row>& a, const std::vector<Row>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t c = 0; c < a[r].size(); ++c)
            if (!sameValue(a[r][c], b[r][c])) return false;
    return true;
}

// A name such as 2-1 needs the brackets: bare, SQL would not read it as a table name.
std::string bracketed(const std::string& name) {
    return "[" + name + "]";
}

}  // namespace

const std::vector<std::string>& hostCopiedTables() {
    static const std::vector<std::string> tables = {
        "Employee",  "EmpPP",       "Region",      "Branch", "Department", "Designation", "Grade",
        "HeadAlias", "HeadVirtual", "CompanyBank", "2-1",    "2-2",        "PayrollData"};
    return tables;
}

std::vector<std::string> refreshHostCopies(db::Database& company, db::Database& temp) {
    struct Stale {
        std::string table;
        std::vector<std::string> columns;
        std::vector<Row> rows;
    };
    std::vector<Stale> stale;
    for (const std::string& table : hostCopiedTables()) {
        if (!company.TableDefs().Exists(table) || !temp.TableDefs().Exists(table)) continue;
        const std::vector<std::string> columns = sharedColumns(company, temp, table);
        // With no shared column the select below would have an empty list, so the table is
        // skipped.
        if (columns.empty()) continue;
        std::string list;
        for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + bracketed(c);
        // Rows are compared by position, so the order must be fixed. The same rows stored in
        // another order count as a difference.
        const std::string select =
            "SELECT " + list + " FROM " + bracketed(table) + " ORDER BY rowid";
        std::vector<Row> rows = rowsOf(company, select);
        if (sameRows(rows, rowsOf(temp, select))) continue;
        stale.push_back({table, columns, std::move(rows)});
    }
    // Leaves before any transaction is opened, so equal copies cause no write at all.
    if (stale.empty()) return {};
    std::vector<std::string> rewritten;
    temp.BeginWriteTrans();
    try {
        for (const Stale& s : stale) {
            // The refill names the shared columns only, so a column that only the copy has does
            // not keep its old values.
            temp.Execute("DELETE FROM " + bracketed(s.table));
            std::string list;
            for (const std::string& c : s.columns)
                list += (list.empty() ? "" : ", ") + bracketed(c);
            const std::string insert = "INSERT INTO " + bracketed(s.table) + " (" + list +
                                       ") VALUES (" + db::Placeholders(s.columns.size()) + ")";
            for (const Row& row : s.rows) temp.ExecuteWith(insert, row);
            rewritten.push_back(s.table);
        }
    } catch (...) {
        // Undoes the copies already refilled in this loop too, then passes the error on.
        temp.Rollback();
        throw;
    }
    temp.CommitTrans();
    return rewritten;
}

}  // namespace tds::app
