/*
 * Moves declarations between the year's table in the TDS database and plain structures for the
 * windows. The entry window works on one row by its id, through readDeclaration and
 * saveDeclaration. The grid works on a whole date: readHeadDeclarations supplies its amounts and
 * saveDeclarationsOfDate writes them back in one transaction, merging rows of the same head. Both
 * ways of saving pass their writes through writeDeclaration, so that a refused write names the
 * employee and the head. Nulls in the amounts and texts are read as zero and empty text.
 */
#include "declarations/declaration_records.h"

#include "core/context.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "declarations/declaration_values.h"
#include "platform/db/jet_sql.h"
#include "platform/vb/numeric.h"

namespace tds {

namespace {

// The monthly columns of a declaration row: 1D..12D declared, 1A..12A made.
const std::vector<std::string>& monthColumns() {
    // Built once, at the first call. The 12 declared columns come first and the 12 made ones after
    // them, so 3D is at index 2 and 3A at 12 + 2 = 14. StoredRow and the merging update pair
    // values with columns by this position, so a change of order must stay consistent in both.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c;
        for (const char* kind : {"D", "A"})
            for (int m = 1; m <= 12; ++m) c.push_back(std::to_string(m) + kind);
        return c;
    }();
    return columns;
}

// A copy of the few fields needed for merging, so that no recordset on the table has to stay open
// while its rows are rewritten.
struct StoredRow {
    double key;
    std::string head;
    std::vector<double> months;  // in the order of monthColumns()
};

}  // namespace

namespace {

// Runs a write of the declaration of `empId` under the head `head` (its
// caption `caption`); a write the TDS database refused or set aside rises
// naming the employee and head as well as the table and file.
template <class Write>
void writeDeclaration(const std::string& empId, const std::string& head, const std::string& caption,
                      Write&& write) {
    // Only StatementError is caught and reworded; any other exception passes through unchanged.
    // The new error keeps the number, file, table, writes and reason of the first, so callers can
    // still tell the cases apart.
    try {
        write();
    } catch (const db::StatementError& e) {
        throw db::StatementError(
            vb::VbError(e.number(), "The declaration of " + empId + " for " + caption + " (" +
                                        head + ") was not saved: " + e.description()),
            e.file(), e.table(), e.writes(), e.reason());
    }
}

}  // namespace

db::Recordset openDeclarationsOf(const std::string& empId) {
    return context().TdsDatabase->OpenRecordset(
        "SELECT * FROM " + DeclarationTable() + " WHERE Empid = ?", empId);
}

void deleteDeclaration(double id) {
    // An id without a row deletes nothing and raises no error.
    context().TdsDatabase->Execute("DELETE FROM " + DeclarationTable() + " WHERE TRA_PID = ?", id);
}

std::optional<DeclarationRecord> readDeclaration(double id) {
    db::Recordset rs = context().TdsDatabase->OpenRecordset(
        "SELECT * FROM " + DeclarationTable() + " WHERE TRA_PID = ?", id);
    if (rs.Eof()) return std::nullopt;
    DeclarationRecord d;
    // The date is taken over as it is, so a Null stays Null and can be told from a real date,
    // unlike the amounts and texts below.
    d.DOT = rs["DOT"];
    d.Remarks = NZ(rs["Remarks"], "").toString();
    d.Actual = NZ(rs["Actual"], 0).toDouble();
    d.Decalartion = NZ(rs["Decalartion"], 0).toDouble();
    d.TDSHead = NZ(rs["TDSHead"], "").toString();
    d.TDSHeadDescription = NZ(rs["TDSHeadDescription"], "").toString();
    // Index 0 of the arrays is left at zero; month 1 goes to index 1.
    for (int m = 1; m <= 12; ++m) {
        const auto i = static_cast<std::size_t>(m);
        d.declaredMonths[i] = NZ(rs[std::to_string(m) + "D"], 0).toDouble();
        d.madeMonths[i] = NZ(rs[std::to_string(m) + "A"], 0).toDouble();
    }
    return d;
}

// Both branches end with a recordset in add or edit mode, and the shared assignments below then
// fill it. Nothing of the declaration is stored until Update.
void saveDeclaration(std::optional<double> id, const std::string& empId,
                     const DeclarationRecord& declaration) {
    const std::string table = DeclarationTable();
    db::Database& tds = *context().TdsDatabase;
    db::Recordset rs;
    if (!id) {
        // An empty text means that no next id could be worked out, and the save stops before a row
        // is begun.
        const std::string next = GetMaxValue("", table, "TRA_PID");
        if (next.empty())
            throw vb::VbError(vb::kInvalidProcedureCall,
                              "No serial number could be given to the declaration");
        // The key -1 is there to match no row: the recordset is needed for its columns, and AddNew
        // supplies the row.
        rs = tds.OpenRecordset("SELECT * FROM " + table + " WHERE TRA_PID = ?", -1);
        rs.AddNew();
        rs("TRA_PID").Value(vb::Val(next));
        // The employee is written on a new row only. When an existing declaration is rewritten,
        // empId serves just for the error text and the stored employee stays as it was.
        rs("Empid").Value(empId);
    } else {
        rs = tds.OpenRecordset("SELECT * FROM " + table + " WHERE TRA_PID = ?", *id);
        // The row may have gone since the window read it; stopping here avoids editing without a
        // current record.
        if (rs.Eof())
            throw vb::VbError(db::kDbNoCurrentRecord,
                              "The declaration was deleted meanwhile; nothing was saved");
        rs.Edit();
    }
    rs("DOT").Value(declaration.DOT);
    rs("Remarks").Value(declaration.Remarks);
    rs("Decalartion").Value(declaration.Decalartion);
    rs("Actual").Value(declaration.Actual);
    rs("TDSHead").Value(declaration.TDSHead);
    rs("TDSHeadDescription").Value(declaration.TDSHeadDescription);
    // All 24 monthly amounts are rewritten each time, so a caller that changes one field must pass
    // the months it read, or they are set to zero.
    for (int m = 1; m <= 12; ++m) {
        const auto i = static_cast<std::size_t>(m);
        rs(std::to_string(m) + "D").Value(declaration.declaredMonths[i]);
        rs(std::to_string(m) + "A").Value(declaration.madeMonths[i]);
    }
    // Update is the step that writes the row, so it alone is wrapped to add the employee and head
    // to a failure.
    writeDeclaration(empId, declaration.TDSHead, declaration.TDSHeadDescription,
                     [&] { rs.Update(); });
}

// The filter is a complete WHERE clause or empty. The sort keys follow it with nothing in between,
// so the blank that separates them must come from one of the two. An employee without a matching
// branch, department, designation or grade is left out by the inner joins.
db::Recordset openDeclarationEmployees(const std::string& filter) {
    // The filter and the sort order are the host's own SQL fragments.
    const std::string sql =
        "SELECT Employee.EmpId, [Fname] & ' ' & [Mname] & ' ' & [Lname] AS Name, "
        "Branch.BDescription, Grade.GDescription, Department.DPDescription, "
        "Designation.DDescription,PAN FROM (((Employee  INNER JOIN Branch ON Employee.BCode = "
        "Branch.BCode)  INNER JOIN Department ON Employee.DPCode = Department.DPCode) INNER JOIN "
        "Designation ON Employee.DCode = Designation.DCode) INNER JOIN GRADE ON Employee.Gcode "
        "=Grade.GCode " +
        filter + context().SortKeys;
    return context().CompanyDatabase->OpenRecordset(sql);
}

std::vector<DeclaringEmployee> readFilteredEmployees() {
    Context& c = context();
    // The filter follows the table name directly and so must begin with a blank, as in " where
    // EmpId in ('E1')". An empty filter gives all employees.
    db::Recordset employees =
        c.CompanyDatabase->OpenRecordset("SELECT * FROM Employee" + c.PassedEmpsFilter);
    std::vector<DeclaringEmployee> list;
    for (; !employees.Eof(); employees.MoveNext())
        list.push_back({NZ(employees["EmpId"], "").toString(),
                        NZ(employees["FName"], "").toString() + " " +
                            NZ(employees["MName"], "").toString() + " " +
                            NZ(employees["LName"], "").toString()});
    return list;
}

// Over all dates there is one entry for each head. For a single date there is one for each row, so
// a head stored twice on that date comes back twice, in the order the rows were added.
std::vector<HeadDeclaration> readHeadDeclarations(const std::string& empId, bool allDates,
                                                  vb::Date date) {
    Context& c = context();
    const std::string table = DeclarationTable();
    db::Recordset rs =
        allDates ? c.TdsDatabase->OpenRecordset(
                       "SELECT Empid, TDSHead, Sum(Decalartion) AS zDecalartion, Sum(Actual) "
                       "AS zActual FROM " +
                           table + " WHERE Empid = ? GROUP BY Empid, TDSHead",
                       empId)
                 : c.TdsDatabase->OpenRecordset(
                       "SELECT * FROM " + table + " WHERE DOT = ? AND Empid = ? ORDER BY rowid",
                       date, empId);
    std::vector<HeadDeclaration> list;
    for (; !rs.Eof(); rs.MoveNext()) {
        HeadDeclaration h;
        h.TDSHead = NZ(rs["TDSHead"], "").toString();
        // The grouped query has lost the single dates, so a second query for each head collects
        // them for the notes.
        if (allDates) {
            db::Recordset dated =
                c.TdsDatabase->OpenRecordset("SELECT DOT, Decalartion, Actual FROM " + table +
                                                 " WHERE Empid = ? AND TDSHead = ? ORDER BY rowid",
                                             empId, h.TDSHead);
            for (; !dated.Eof(); dated.MoveNext()) {
                const std::string dot = dated["DOT"].isNull() ? "" : dated["DOT"].toString();
                const double d = NZ(dated["Decalartion"], 0).toDouble();
                const double m = NZ(dated["Actual"], 0).toDouble();
                // A zero amount gets no line: a row with 500 declared and 0 made adds to the
                // declared note only. Amounts that cancel out, such as 500 and -500, still give
                // two lines although the sum is 0.
                if (d != 0) h.declaredNote += dot + " - Rs. " + vb::NumberText(d) + "\r\n";
                if (m != 0) h.madeNote += dot + " - Rs. " + vb::NumberText(m) + "\r\n";
            }
        }
        // The grouped query returns its sums under their own aliases, so the column name depends
        // on the mode.
        h.declared = NZ(rs[allDates ? "zDecalartion" : "Decalartion"], 0).toDouble();
        h.made = NZ(rs[allDates ? "zActual" : "Actual"], 0).toDouble();
        // The grouped query has no Remarks column, so it must not be asked for one.
        if (!allDates) h.Remarks = NZ(rs["Remarks"], "").toString();
        list.push_back(std::move(h));
    }
    return list;
}

// Heads that are not among the entries keep their rows. A head should be listed once for each
// employee, because the stored rows are not read again after a write and a repeated new head would
// be inserted twice.
void saveDeclarationsOfDate(vb::Date date, const std::vector<EmployeeEntries>& entries) {
    db::Database& tds = *context().TdsDatabase;
    const std::string table = DeclarationTable();
    // One failed write for any employee undoes the writes already made for the others, so the date
    // is stored whole or not at all.
    db::inTransaction(tds, [&] {
        // Val makes the comparison numeric, so that 10 ranks above 9. With a highest id of 41 the
        // new rows get 42, 43 and so on; an empty table starts at 1.
        db::Recordset maxId = tds.OpenRecordset("SELECT Max(Val(TRA_PID)) AS MAXID FROM " + table);
        double nextId = 1;
        if (!maxId.Eof() && !maxId["MAXID"].isNull()) nextId = maxId["MAXID"].toDouble() + 1;
        for (const EmployeeEntries& employee : entries) {
            const std::string& empid = employee.EmpId;
            std::vector<StoredRow> stored;
            {
                // The inner block ends the life of the recordset before the first write to the
                // same table. Ordering by rowid puts the oldest row of a head first, and that is
                // the row a merge keeps.
                db::Recordset rs = tds.OpenRecordset(
                    "SELECT * FROM " + table + " WHERE DOT = ? AND Empid = ? ORDER BY rowid", date,
                    empid);
                for (; !rs.Eof(); rs.MoveNext()) {
                    StoredRow row{
                        NZ(rs["TRA_PID"], 0).toDouble(), NZ(rs["TDSHead"], "").toString(), {}};
                    for (const std::string& column : monthColumns())
                        row.months.push_back(NZ(rs[column], 0).toDouble());
                    stored.push_back(std::move(row));
                }
            }
            for (const HeadEntry& entry : employee.heads) {
                const std::string& code = entry.TDSHead;
                std::vector<double> keys;
                std::vector<double> months(monthColumns().size(), 0.0);
                // Collects the ids of all rows of this head and adds up their months, position by
                // position.
                for (const StoredRow& s : stored) {
                    if (s.head != code) continue;
                    keys.push_back(s.key);
                    for (std::size_t m = 0; m < months.size(); ++m) months[m] += s.months[m];
                }
                writeDeclaration(empid, code, entry.TDSHeadDescription, [&] {
                    // A head is kept when either amount is not zero (a declared
                    // 500 with a made -500 is still a declaration).
                    const bool keep = entry.declared != 0 || entry.made != 0;
                    if (!keep) {
                        // With both amounts zero all rows of the head go, monthly amounts
                        // included. A head that had no row passes through without any write.
                        for (double key : keys)
                            tds.Execute("DELETE FROM " + table + " WHERE TRA_PID = ?", key);
                        // Leaves only the lambda; the loop goes on with the next head.
                        return;
                    }
                    // Several rows of one head on one date become one row holding
                    // the sum the grid showed, so nothing is counted twice, and
                    // the sum of their monthly amounts, so nothing is lost.
                    for (std::size_t i = 1; i < keys.size(); ++i)
                        tds.Execute("DELETE FROM " + table + " WHERE TRA_PID = ?", keys[i]);
                    // The months are written only after a merge; a single row keeps its own
                    // untouched. If rows 4 and 9 hold 100 and 200 in 1D, row 9 is deleted and row
                    // 4 gets 300.
                    if (keys.size() > 1) {
                        std::string set;
                        std::vector<vb::Variant> values;
                        for (std::size_t m = 0; m < months.size(); ++m) {
                            set += (set.empty() ? "" : ", ") +
                                   db::quoteIdentifier(monthColumns()[m]) + " = ?";
                            values.emplace_back(months[m]);
                        }
                        // The key is bound last because its placeholder stands in the WHERE
                        // clause, after those of the months.
                        values.emplace_back(keys[0]);
                        tds.ExecuteWith("UPDATE " + table + " SET " + set + " WHERE TRA_PID = ?",
                                        values);
                    }
                    // A new row is stored without monthly amounts, since the grid's entries carry
                    // none.
                    if (keys.empty()) {
                        db::insertRow(tds, table,
                                      {{"TRA_PID", nextId},
                                       {"Empid", empid},
                                       {"Decalartion", entry.declared},
                                       {"Actual", entry.made},
                                       {"Remarks", entry.Remarks},
                                       {"TDSHead", code},
                                       {"DOT", date},
                                       {"TDSHeadDescription", entry.TDSHeadDescription}});
                        // Counted up only after an insert, so updated and deleted heads use up no
                        // ids.
                        nextId += 1;
                    } else {
                        // The grid's amounts replace the stored ones instead of being added to
                        // them, because the grid already showed the sum of the merged rows.
                        tds.Execute(
                            "UPDATE " + table +
                                " SET Decalartion = ?, Actual = ?, Remarks = ?, TDSHead = ?, "
                                "DOT = ?, TDSHeadDescription = ? WHERE TRA_PID = ?",
                            entry.declared, entry.made, entry.Remarks, code, date,
                            entry.TDSHeadDescription, keys[0]);
                    }
                });
            }
        }
    });
}

}  // namespace tds
