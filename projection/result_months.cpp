/*
 * Fills in and corrects the per-employee month figures of the projection sheet, NewProjection1 in
 * the Temp DB. The projected and actual months are worked out from ProjectionMaster and written on
 * the sheet's lines. TakeOnSpotSnapshot then condenses the sheet to one row per employee and month
 * count in tbl_OnSpotTDS, so the months must be set before it runs. AdjustOnSpotTDS later holds
 * the sheet against that snapshot and rewrites the per-month line where more is due than the
 * snapshot's share; on an unchanged sheet it finds nothing to raise.
 */
#include "projection/result_months.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/run_watch.h"
#include "platform/db/database.h"
#include "platform/db/key_pages.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/rounding.h"
#include "platform/vb/vb_error.h"
#include "projection/master_rows.h"
#include "projection/projection_master.h"
#include "projection/temp_transaction.h"

namespace tds {
namespace {

// Compared as a whole text, because the per-month heading begins with the same words and a prefix
// test would take one for the other.
constexpr const char* kBalanceHeading = "Balance Tax Deductible";
// The per-month line's heading starts so; the number of months follows.
constexpr std::string_view kPerMonthHeading = "Balance Tax Deductible (Per Month";

// Null and Empty count as 0, so a line without a total takes part in the arithmetic as nothing
// due.
double number(const vb::Variant& v) {
    return (v.isNull() || v.isEmpty()) ? 0.0 : v.toDouble();
}

void showDescription(const std::exception& error) {
    showTrappedFailure(error, vb::toVbError(error).description(), ui::vbOKOnly);
}

// Ignores case. The length is tested first so that the comparison cannot run past the end of text,
// and the casts are needed because tolower is undefined for negative char values.
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool sameText(const std::string& a, std::string_view b) {
    return a.size() == b.size() && startsWith(a, b);
}

// Spreads one employee's on-spot difference (a row of the snapshot).
void adjustEmployee(db::Database& temp, db::Recordset& snapshot) {
    // The snapshot fills this column from ProjectedMonth, so an employee whose months were never
    // set reads as 0 and keeps his sheet as it is.
    const double months = number(snapshot["BalanceMonth"]);
    if (months <= 0) return;  // no month left to spread over
    const vb::Variant empId = snapshot["Empid"];
    // The order matters: the per-month line is recognised as the one directly after the balance
    // line.
    auto lines = temp.OpenRecordset(
        "SELECT Srno, Heading, Total FROM NewProjection1 WHERE Empid = ? ORDER BY Srno", empId);
    while (!lines.Eof() &&
           !sameText(lines["Heading"].isNull() ? "" : lines["Heading"].toString(), kBalanceHeading))
        lines.MoveNext();
    if (lines.Eof()) return;
    // Must be read before the cursor moves on to the per-month line.
    const double balance = number(lines["Total"]);
    lines.MoveNext();
    // A sheet that ends with the balance has no per-month line, and then there is nothing to
    // rewrite.
    if (lines.Eof() || lines["Heading"].isNull() ||
        !startsWith(lines["Heading"].toString(), kPerMonthHeading))
        return;
    const double sheetPerMonth = number(lines["Total"]);
    // The cursor still stands on the per-month line, so its Srno names the row to update. No value
    // means the sheet's figure stands.
    if (const std::optional<double> month =
            OnSpotMonthlyDeduction(number(snapshot["BalanceTax"]), months, balance, sheetPerMonth))
        temp.ExecuteOnRow("UPDATE NewProjection1 SET Total = ? WHERE Srno = ?", *month,
                          lines["Srno"]);
}

}  // namespace

// Employees without master rows, or for whom no months can be worked out, are left out of the
// update and keep what their lines hold.
void UpdateProjectedActualMonths() {
    // The employees a page of ids at a time, each page's months worked out
    // before any of them is written.
    db::KeyPages employees(handedDatabase(HostDatabase::Temp), "ProjectionMaster", "Empid");
    for (;;) {
        std::vector<std::pair<std::string, std::pair<long, long>>> months;
        try {
            const std::vector<std::string> page = employees.next();
            if (page.empty()) return;
            const MasterPage master(handedDatabase(HostDatabase::Temp), page.front(), page.back());
            for (const std::string& empId : page)
                if (const std::vector<MasterRow>* rows = master.rowsOf(empId))
                    if (auto m = ProjectedAndActualMonths(*rows)) months.emplace_back(empId, *m);
        } catch (const std::exception& e) {
            // Without the list there is nothing to go on with.
            showDescription(e);
            return;
        }
        // Each employee has his own try, so a failed update is shown and the rest of the page is
        // still written.
        for (const auto& [empId, m] : months) {
            try {
                handedDatabase(HostDatabase::Temp)
                    .Execute(
                        "UPDATE NewProjection1 SET ProjectedMonth = ?, ActualMonth = ? WHERE Empid "
                        "= ?",
                        m.first, m.second, empId);
            } catch (const std::exception& e) {
                showDescription(e);
            }
        }
    }
}

void TakeOnSpotSnapshot() {
    db::Database& temp = handedDatabase(HostDatabase::Temp);
    const std::string columns =
        "Empid, TotalLiablity, TdsDeducted, BalanceTax, BalancePerMonth, BalanceMonth";
    // The columns are matched to the insert list by position. The first sum adds tax, surcharge
    // and cess, the three lines that make up the payable tax. Grouping by ProjectedMonth as well
    // means that lines of one employee with different month counts would give several rows.
    const std::string snapshot =
        "SELECT Empid, "
        "Sum(IIf(Heading = 'Income Tax' Or Heading = '(+)Surcharge' Or Heading = "
        "'(+)Education Cess', Nz(Total, 0), 0)), "
        "Sum(IIf(Heading = '(-)TDS Deducted', Nz(Total, 0), 0)), "
        "Sum(IIf(Heading = 'Balance Tax Deductible', Nz(Total, 0), 0)), "
        "Sum(IIf(Left(Heading, 33) = 'Balance Tax Deductible (Per Month', Nz(Total, 0), 0)), "
        "ProjectedMonth FROM NewProjection1 GROUP BY Empid, ProjectedMonth";
    inRunTransaction(temp, [&] {
        temp.Execute("DELETE FROM tbl_OnSpotTDS");
        try {
            // The usual way is one statement for all employees; the loop below runs only after it
            // has failed in a watched run.
            temp.Execute("INSERT INTO tbl_OnSpotTDS (" + columns + ") " + snapshot);
            return;
        } catch (const vb::VbError&) {
            temp.CheckTransaction();
            if (!runWatched()) throw;
        }
        // A row the Temp DB refused: each employee's row is written alone,
        // so that every refusal is named with the employee and the payroll
        // month the on-spot deduction is taken in.
        std::vector<std::vector<vb::Variant>> rows;
        // The rows are copied out first, so reading the sheet is finished before the single
        // inserts begin.
        temp.ForEachRow(snapshot, {}, [&](const db::RowView& row) {
            std::vector<vb::Variant>& values = rows.emplace_back();
            for (int c = 0; c < 6; ++c) values.push_back(row.Value(c));
        });
        const long month = GetLastPayrollMonth(temp);
        for (const std::vector<vb::Variant>& values : rows) {
            // Declared outside the try so that it is still alive in the catch, when the refusal is
            // noted.
            const RunPlace place(values[0].isNull() ? "" : values[0].toString(), month);
            try {
                temp.ExecuteWith(
                    "INSERT INTO tbl_OnSpotTDS (" + columns + ") VALUES (?, ?, ?, ?, ?, ?)",
                    values);
            } catch (const vb::VbError& refused) {
                temp.CheckTransaction();
                // The refused employee is passed over and the others are still written. Without a
                // snapshot row, AdjustOnSpotTDS will not touch his sheet.
                noteRunFailure(refused);
            }
        }
    });
}

void AdjustOnSpotTDS() {
    db::Database& temp = handedDatabase(HostDatabase::Temp);
    inRunTransaction(temp, [&] {
        db::KeyPages employees(temp, "tbl_OnSpotTDS", "Empid");
        while (const std::optional<db::KeyRange> range = employees.nextRange()) {
            // The table is read a range of ids at a time; a range that covers the whole table
            // needs no condition.
            const std::string where = range->whole() ? "" : " WHERE " + range->condition("Empid");
            auto snapshot = temp.OpenRecordsetWith(
                "SELECT Empid, BalanceTax, BalanceMonth FROM tbl_OnSpotTDS" + where,
                range->parameters());
            for (; !snapshot.Eof(); snapshot.MoveNext()) adjustEmployee(temp, snapshot);
        }
    });
}

// Gives the coming month everything beyond the first step's share and leaves that share for each
// later month. With 50000 over 3 months the share is 16667; if 80000 is now due, plainly 26667 a
// month, the result is 80000 - 50001 + 16667 = 46666, and the 33334 left is two shares. months
// must be above 0, which adjustEmployee checks.
std::optional<double> OnSpotMonthlyDeduction(double stepOneBalance, double months,
                                             double balanceDue, double plainMonthly) {
    // A refund in step 1 leaves nothing to share out: what is due now is
    // all the on-spot payments' doing.
    const double share = stepOneBalance > 0 ? vb::RoundHalfEven(stepOneBalance / months, 0) : 0;
    // When the share already covers the plain monthly figure, nothing extra has come due and the
    // sheet's own figure is kept.
    if (!(share < plainMonthly)) return std::nullopt;
    const double spread = vb::RoundHalfEven(share * months, 0);
    return std::min(balanceDue - spread + share, balanceDue);
}

// Each call adds a row; no earlier note of the same employee and group is looked for or replaced.
void AddProjectionNote(const std::string& empId, const std::string& group,
                       const std::string& notes) {
    db::insertRow(handedDatabase(HostDatabase::Temp), "tblTemp_ProjectionNotes",
                  {{"Emp_fid", empId}, {"Group", group}, {"Notes", notes}});
}

}  // namespace tds
