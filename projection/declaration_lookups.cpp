#include "projection/declaration_lookups.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/run_watch.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_functions.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/master_rows.h"

namespace tds {
namespace {

// The head a declaration look-up asks for: the code without brackets, and
// whether every sub-code "<code>-*" counts instead of the code itself.
struct HeadQuery {
    std::string code;
    bool pattern = false;
    std::string subCodes;  // "<code>-*"
    bool matches(const std::string& head) const {
        return pattern ? db::JetLike(head, subCodes) : vb::EqualsIgnoreCase(head, code);
    }
};

HeadQuery headQuery(const std::string& headCode, bool pattern) {
    HeadQuery q;
    q.code.reserve(headCode.size());
    for (char c : headCode)
        if (c != '[' && c != ']') q.code += c;
    q.pattern = pattern;
    if (pattern) q.subCodes = q.code + "-*";
    return q;
}

std::string declarationTable() {
    return "[tblDeclaration" + context().AssessmentYear + "]";
}

// One declaration row with its amounts read as numbers (Null stays Null).
struct DeclarationRow {
    long rowid = 0;
    std::string head;
    vb::Variant declared, actual;
    std::string remarks;
    std::array<vb::Variant, 12> monthDeclared, monthActual;
};

// The employee's declaration rows in the order they were written, read once
// and kept while the TDS database is unchanged (during one employee's
// projection, which writes nothing there, without asking the database): one
// employee's steps ask for dozens of heads, most of which he never declared.
const std::vector<DeclarationRow>& declarationsOf(const std::string& empId) {
    struct Snapshot {
        std::weak_ptr<db::Database> database;
        std::string table, empId;
        db::Database::ChangeMark mark;
        unsigned long projection = 0;  // the employee projection it was read in
        std::vector<DeclarationRow> rows;
    };
    static Snapshot snapshot;
    const ProjectionEngineState& engine = engineState();
    // Rows read in this employee projection: his, from the same database
    // and year, which the projection does not change.
    if (engine.InEmployeeProjection && snapshot.projection == engine.EmployeeProjection &&
        snapshot.empId == empId)
        return snapshot.rows;
    const std::shared_ptr<db::Database>& tds = context().TdsDatabase;
    const std::string table = declarationTable();
    const bool sameRows =
        snapshot.database.lock() == tds && snapshot.table == table && snapshot.empId == empId;
    const db::Database::ChangeMark mark = tds->Changes();
    if (sameRows && snapshot.mark == mark) {
        snapshot.projection = engine.InEmployeeProjection ? engine.EmployeeProjection : 0;
        return snapshot.rows;
    }

    // The amounts by the run's one rule for the host's amounts: a text that
    // is no number is named with the employee, the table and the column.
    std::vector<std::string> amountColumns = {"Decalartion", "Actual"};
    for (const char* suffix : {"D", "A"})
        for (int m = 1; m <= 12; ++m) amountColumns.push_back(std::to_string(m) + suffix);
    std::string columns = "rowid AS R, TDSHead, Remarks";
    for (const std::string& column : amountColumns) columns += ", [" + column + "]";
    const std::string tableName = table.substr(1, table.size() - 2);
    const RunPlace place(empId);
    bool unread = false;
    snapshot = Snapshot{};
    tds->ForEachRow(
        "SELECT " + columns + " FROM " + table + " WHERE Empid = ?", {vb::Variant(empId)},
        [&](const db::RowView& rs) {
            auto amount = [&](size_t k) {
                const vb::Variant v = rs.Value(3 + static_cast<int>(k));
                unread = unread || (v.isString() && !readWrittenAmount(v.stringRef()));
                return v.isNull() ? v
                                  : vb::Variant(StoredAmount(v, *tds, tableName, amountColumns[k]));
            };
            DeclarationRow row;
            row.rowid = rs.Value(0).toLong();
            row.head = NZ(rs.Value(1), "").toString();
            row.remarks = NZ(rs.Value(2), "").toString();
            row.declared = amount(0);
            row.actual = amount(1);
            for (size_t m = 0; m < 12; ++m) {
                row.monthDeclared[m] = amount(2 + m);
                row.monthActual[m] = amount(14 + m);
            }
            snapshot.rows.push_back(std::move(row));
        });
    // In the order they were written, sorted here: the few rows of one
    // employee need no sorter of the database's.
    std::sort(snapshot.rows.begin(), snapshot.rows.end(),
              [](const DeclarationRow& a, const DeclarationRow& b) { return a.rowid < b.rowid; });
    // Rows with an amount that could not be read are read again when next
    // asked for, so that every run that reads them is told.
    if (unread) return snapshot.rows;
    snapshot.database = tds;
    snapshot.table = table;
    snapshot.empId = empId;
    snapshot.mark = mark;
    snapshot.projection = engine.InEmployeeProjection ? engine.EmployeeProjection : 0;
    return snapshot.rows;
}

// The rows of the head in the order the database adds them up: by head (the
// database's text order, without regard to case), then as written.
std::vector<const DeclarationRow*> rowsOf(const std::vector<DeclarationRow>& rows,
                                          const HeadQuery& q) {
    std::vector<const DeclarationRow*> found;
    for (const auto& row : rows)
        if (q.matches(row.head)) found.push_back(&row);
    if (q.pattern)
        std::stable_sort(found.begin(), found.end(),
                         [](const DeclarationRow* a, const DeclarationRow* b) {
                             return vb::UCase(a->head) < vb::UCase(b->head);
                         });
    return found;
}

// The sum as the database's Sum gives it, Null values left out (none: 0).
double sumOf(const std::vector<const DeclarationRow*>& rows,
             const vb::Variant DeclarationRow::*column) {
    double sum = 0;
    for (const DeclarationRow* row : rows)
        if (!(row->*column).isNull()) sum += (row->*column).toDouble();
    return sum;
}

// The remarks of the first row written (rowid order), "" when none.
const DeclarationRow* firstWritten(const std::vector<const DeclarationRow*>& rows) {
    const DeclarationRow* first = nullptr;
    for (const DeclarationRow* row : rows)
        if (!first || row->rowid < first->rowid) first = row;
    return first;
}

}  // namespace

double GetDeclaredAmount(const std::string& headCode, bool pattern, std::string& description,
                         const std::string& empId, bool declared) {
    description.clear();
    const HeadQuery q = headQuery(headCode, pattern);
    const auto rows = rowsOf(declarationsOf(empId), q);
    const double declaredSum = sumOf(rows, &DeclarationRow::declared);
    const double actualSum = sumOf(rows, &DeclarationRow::actual);
    if (const DeclarationRow* first = firstWritten(rows)) {
        description = first->remarks;
        if (context().ShowProjectionActualAmountSetting && declared)
            description += "[Actual: " + vb::NumberText(actualSum) + " /-]";
    }
    if (description.empty() && !pattern) {
        // A catalogue head gets its caption (the last equal row wins). The code
        // is compared in capitals with the catalogue as written, so a code
        // written with small letters (T3Commercial) finds no caption.
        const auto& captions = engineState().DeclarationCaptions;
        const auto found = captions.find(vb::UCase(q.code));
        if (found != captions.end()) description = found->second;
    }
    return declared ? declaredSum : actualSum;
}

double GetDeclaredMonthly(const std::string& headCode, bool pattern, std::string& description,
                          const std::string& empId, bool declared, MonthAmounts& monthly) {
    description.clear();
    const HeadQuery q = headQuery(headCode, pattern);
    const auto rows = rowsOf(declarationsOf(empId), q);
    for (size_t m = 0; m < 12; ++m) {
        double sum = 0;
        for (const DeclarationRow* row : rows) {
            const vb::Variant& v = declared ? row->monthDeclared[m] : row->monthActual[m];
            if (!v.isNull()) sum += v.toDouble();
        }
        monthly[m] = sum;
    }
    if (const DeclarationRow* first = firstWritten(rows)) description = first->remarks;
    return 0;
}

vb::Variant GetProjectionInformation(const std::string& empId, const std::string& fieldName) {
    // The employee's settings row, read once and kept while the TDS database
    // is unchanged: the steps of one employee ask for several fields.
    struct Snapshot {
        std::weak_ptr<db::Database> database;
        std::string table, empId;
        db::Database::ChangeMark mark;
        bool found = false;
        std::vector<std::pair<std::string, vb::Variant>> fields;
    };
    static Snapshot snapshot;
    try {
        const std::shared_ptr<db::Database>& tds = context().TdsDatabase;
        const std::string table = "[ProjectionInformation" + context().AssessmentYear + "]";
        const db::Database::ChangeMark mark = tds->Changes();
        if (!(snapshot.database.lock() == tds && snapshot.table == table &&
              snapshot.empId == empId && snapshot.mark == mark)) {
            snapshot = Snapshot{};
            auto rs = tds->OpenRecordset("SELECT * FROM " + table + " WHERE Empid = ?", empId);
            snapshot.found = !rs.Eof();
            if (snapshot.found)
                for (int i = 0; i < rs.FieldCount(); ++i)
                    snapshot.fields.emplace_back(rs.Fields(i).Name(), rs.Fields(i).Value());
            snapshot.database = tds;
            snapshot.table = table;
            snapshot.empId = empId;
            snapshot.mark = mark;
        }
        if (!snapshot.found) return {};
        for (const auto& [name, value] : snapshot.fields)
            if (vb::EqualsIgnoreCase(name, fieldName)) return NZ(value, 0);
        throw vb::VbError(db::kDbItemNotFound, "Item not found in this collection.");
    } catch (const std::exception&) {
        return {};
    }
}

int GetBalanceMonths(const std::string& empId) {
    std::vector<MasterRow> scratch;
    const std::vector<MasterRow>& rows = MasterRowsOf(empId, scratch);
    if (rows.empty()) return 0;
    // The first row of the employee decides.
    const MasterRow& row = rows.front();
    // TillMonth 0: he left before the year began, so no month is left to
    // deduct in, whatever was paid to him in the year.
    if (row.StoredTillMonth && *row.StoredTillMonth == 0) return 0;
    // The months from the last payroll month to March, less those from the
    // till month to March; an unknown month gives none.
    if (!row.StoredToMonth || !row.StoredTillMonth) return 1;
    const double to = *row.StoredToMonth, till = *row.StoredTillMonth;
    const double balance = (to > 3 ? 15 - to : 3 - to) - (till < 4 ? 3 - till : 15 - till);
    const int months = static_cast<int>(balance);
    return months == 0 ? 1 : months;
}

double GetProjectionMasterTotal(const std::string& headCode, const std::string& empId) {
    std::vector<MasterRow> scratch;
    const MasterRow* row = FirstMasterRow(MasterRowsOf(empId, scratch), headCode);
    return row ? MonthsTotal(*row) : 0;
}

void LoadHeadAliases() {
    ProjectionEngineState& engine = engineState();
    FillDeclarationHeads(engine.DeclarationHeads);
    // The caption of each code as written in the catalogue; the last row of
    // a code wins.
    engine.DeclarationCaptions.clear();
    const DeclarationHeadsTable& heads = engine.DeclarationHeads;
    for (int row = 1; row <= heads.UBound(); ++row)
        engine.DeclarationCaptions[heads(row, 1)] = heads(row, 0);
}

}  // namespace tds
