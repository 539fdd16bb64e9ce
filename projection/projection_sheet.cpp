#include "projection/projection_sheet.h"

#include <cmath>
#include <map>
#include <span>
#include <vector>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"
#include "projection/engine_state.h"
#include "projection/master_rows.h"
#include "projection/result_rows.h"
#include "projection/tds_information.h"

namespace tds {
namespace {

// One sheet line; unset columns keep the table's defaults (a Yes/No column
// never holds Null).
struct SheetLine {
    std::string empId;
    std::string heading;
    std::optional<std::string> group;
    std::optional<double> amount1, amount2, total;
    bool bold = false, upperLine = false;
};

template <class T>
db::Param orNull(const std::optional<T>& v) {
    return v ? db::Param(*v) : db::Param();
}

// Writes an employee's lines, each with his actual and projected months when
// his run knows them (else they stay empty until the run sets them). The
// lines are written several to a statement, all of them by Flush; lines
// still held when a failure unwinds the writer are written then, as a line
// written on its own would already have been.
class SheetWriter {
  public:
    explicit SheetWriter(const std::string& empId)
        : withMonths_(engineState().SheetMonthsAtInsert),
          insert_(*context().TempDatabase,
                  withMonths_ ? "INSERT INTO NewProjection1 (Empid, Heading, [Group], Amount1, "
                                "Amount2, Total, IsBold, ISUpperLine, ProjectedMonth, ActualMonth)"
                              : "INSERT INTO NewProjection1 (Empid, Heading, [Group], Amount1, "
                                "Amount2, Total, IsBold, ISUpperLine)",
                  withMonths_ ? 10 : 8),
          months_(withMonths_ ? SheetMonthsOf(empId) : std::nullopt) {}
    ~SheetWriter() {
        try {
            insert_.Flush();
        } catch (...) {
            // The failure that unwinds is the one to report.
        }
    }
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    void add(const SheetLine& line) {
        const db::Param values[] = {line.empId,
                                    line.heading,
                                    orNull(line.group),
                                    orNull(line.amount1),
                                    orNull(line.amount2),
                                    orNull(line.total),
                                    line.bold,
                                    line.upperLine,
                                    months_ ? db::Param(months_->first) : db::Param(),
                                    months_ ? db::Param(months_->second) : db::Param()};
        insert_.Add(std::span<const db::Param>(values, withMonths_ ? 10 : 8));
    }
    void flush() { insert_.Flush(); }

  private:
    bool withMonths_;
    db::RowInserter insert_;
    std::optional<std::pair<long, long>> months_;
};

// The employee's result rows, read once: the Taxable of the first row of
// each code (codes compare without regard to case, as the database does).
class ResultRows {
  public:
    explicit ResultRows(const std::string& empId) {
        WithResults(empId, [&](EmployeeResults& results) {
            for (const ReportRow* row : results.reportRows())
                taxable_.emplace(vb::UCase(row->Tbl), std::isnan(row->Taxable) ? 0 : row->Taxable);
        });
    }
    // None when the employee has no row of the code.
    std::optional<double> operator()(const std::string& code) const {
        auto found = taxable_.find(vb::UCase(code));
        if (found == taxable_.end()) return std::nullopt;
        return found->second;
    }

  private:
    std::map<std::string, double> taxable_;
};

double valueOr0(const std::optional<double>& v) {
    return v.value_or(0);
}

// One detail row of the employee, as the sheet prints it.
struct DetailLine {
    std::string description;
    std::string group;  // GroupText in capitals
    std::optional<double> t, x;
    double actual = 0, projected = 0;  // the year's payroll and projected months
};

std::optional<double> numberOrNone(double v) {
    if (std::isnan(v)) return std::nullopt;
    return v;
}

// The employee's detail rows, read once, in the order they were written.
std::vector<DetailLine> detailLines(const std::string& empId) {
    std::vector<DetailLine> lines;
    WithResults(empId, [&](EmployeeResults& results) {
        for (const DetailRow* row : results.detailRows()) {
            DetailLine line;
            line.description = row->Description;
            line.group = vb::UCase(row->GroupText);
            line.t = numberOrNone(row->T);
            line.x = numberOrNone(row->X);
            for (size_t m = 0; m < 12; ++m) {
                const double amount = std::isnan(row->Amounts[m]) ? 0 : row->Amounts[m];
                if (row->Flags[m] == "P")
                    line.projected += amount;
                else
                    line.actual += amount;
            }
            lines.push_back(std::move(line));
        }
    });
    return lines;
}

// The lines of the groups named, in their order; with `onlyWithExemption`
// those whose T differs from x.
std::vector<const DetailLine*> linesOf(const std::vector<DetailLine>& all,
                                       std::initializer_list<const char*> groups,
                                       bool onlyWithExemption = false) {
    std::vector<const DetailLine*> chosen;
    for (const DetailLine& line : all) {
        bool inGroup = false;
        for (const char* g : groups) inGroup = inGroup || line.group == g;
        if (!inGroup) continue;
        if (onlyWithExemption && !(line.t && line.x && *line.t != *line.x)) continue;
        chosen.push_back(&line);
    }
    return chosen;
}

// One sheet line per detail line under `group`; with a month split the
// payroll and projected parts of the year go to Amount1 and Amount2. Gives
// the sum of the lines' totals (T, or T less the exemption x when neither a
// month split nor the whole total is asked for).
double fillGroupLines(SheetWriter& sheet, const std::string& empId,
                      const std::vector<const DetailLine*>& lines, const std::string& group,
                      bool noMonthSplit, bool wholeTotal) {
    double sum = 0;
    for (const DetailLine* d : lines) {
        SheetLine line;
        line.empId = empId;
        line.heading = d->description;
        line.group = group;
        const double t = valueOr0(d->t);
        if (!noMonthSplit) {
            if (d->actual + d->projected != 0) {
                line.amount1 = d->actual;
                line.amount2 = d->projected;
            }
            line.total = t;
        } else if (wholeTotal) {
            line.total = t;
        } else {
            line.total = t - valueOr0(d->x);
        }
        sum += *line.total;
        sheet.add(line);
    }
    return sum;
}

void headingLine(SheetWriter& sheet, const std::string& empId, const std::string& heading,
                 bool bold) {
    sheet.add(SheetLine{.empId = empId, .heading = heading, .bold = bold});
}

void totalLine(SheetWriter& sheet, const std::string& empId, const std::string& heading,
               std::optional<double> total, bool upperLine) {
    sheet.add(SheetLine{
        .empId = empId, .heading = heading, .total = total, .bold = true, .upperLine = upperLine});
}

void fixedLine(SheetWriter& sheet, const std::string& empId, const std::string& heading, bool bold,
               bool upperLine, std::optional<double> total) {
    sheet.add(SheetLine{
        .empId = empId, .heading = heading, .total = total, .bold = bold, .upperLine = upperLine});
}

}  // namespace

void AddProjectionLine(const std::string& empId, const std::string& heading, bool bold,
                       bool upperLine, std::optional<double> total) {
    SheetWriter sheet(empId);
    fixedLine(sheet, empId, heading, bold, upperLine, total);
    sheet.flush();
}

std::string BalancePerMonthHeading(int months) {
    return "Balance Tax Deductible (Per Month for " + vb::NumberText(months) + " months)";
}

void FillNewProjection(const std::string& empId) {
    const std::vector<DetailLine> detail = detailLines(empId);
    const ResultRows rowOf(empId);
    SheetWriter sheet(empId);
    double earnings = 0;

    headingLine(sheet, empId, "Salary, Allowances & Perks", true);
    for (const auto& [groupText, group] :
         {std::pair{"SALARY", "Salary"}, std::pair{"ALLOWANCE", "Allowances"},
          std::pair{"PERKS", "Perks"}})
        earnings += fillGroupLines(sheet, empId, linesOf(detail, {groupText}), group, false, true);
    totalLine(sheet, empId, "Total Earnings", earnings, true);

    headingLine(sheet, empId, "(-)Exemption", true);
    const double exemption =
        fillGroupLines(sheet, empId, linesOf(detail, {"SALARY", "ALLOWANCE", "PERKS"}, true),
                       "Exemption", true, false);
    totalLine(sheet, empId, "Total Exemption", exemption, true);
    headingLine(sheet, empId, "", false);
    totalLine(sheet, empId, "Gross Salary", rowOf("T2-4"), true);

    headingLine(sheet, empId, "(-)Deductions", true);
    fillGroupLines(sheet, empId, linesOf(detail, {"DEDUCTION"}), "Deduction", false, true);
    const std::optional<double> salaryIncome = rowOf("T2");
    totalLine(sheet, empId, "Total Income Salary", salaryIncome, false);

    headingLine(sheet, empId, "Other Incomes", true);
    fillGroupLines(sheet, empId, linesOf(detail, {"OTHER SOURCE"}), "Other Source", true, true);
    const std::optional<double> grossTotalIncome = rowOf("T10");
    totalLine(sheet, empId, "Gross Total Income", grossTotalIncome, true);

    headingLine(sheet, empId, "Investments (80CCC-80U)", true);
    fillGroupLines(sheet, empId, linesOf(detail, {"CHAPTER VI"}), "Chapter VI", true, true);
    fillGroupLines(sheet, empId, linesOf(detail, {"INVESTMENT"}), "INVESTMENT", false, true);
    fixedLine(sheet, empId, "Total Investments (80CCC-80U)", true, true, rowOf("T11"));
    headingLine(sheet, empId, "", false);

    fixedLine(sheet, empId, "Taxable Income", true, true, rowOf("T12"));
    const std::optional<double> tax = rowOf("T13");
    const std::optional<double> payable = rowOf("T17");
    fixedLine(sheet, empId, "Income Tax", false, false, tax);
    // The cess is 3% of tax with surcharge, carried inside T17, and the
    // surcharge is what is left of T17 over the tax and the cess: the three
    // printed lines add up to the payable tax printed under them, also when
    // T17 was taken as the tax already deducted (a few rupees off).
    double surcharge = 0, cess = 0;
    if (valueOr0(payable) != valueOr0(tax)) {
        const double t17 = valueOr0(payable);
        cess = RoundOff(vb::Variant(t17 - t17 * 100 / 103), 0);
        surcharge = t17 - cess - valueOr0(tax);
    }
    fixedLine(sheet, empId, "(+)Surcharge", false, false, surcharge);
    fixedLine(sheet, empId, "(+)Education Cess", false, false, cess);
    fixedLine(sheet, empId, "", false, true, payable);
    fixedLine(sheet, empId, "", false, true, std::nullopt);
    fixedLine(sheet, empId, "(-)Relief u/s 89(1)/90/91", false, true, valueOr0(rowOf("T18")));
    fixedLine(sheet, empId, "(-)TDS on Other Income reported", false, false, rowOf("T28"));
    fixedLine(sheet, empId, "(-)TDS Deducted", false, false, rowOf("T30"));
    const std::optional<double> balance = rowOf("T31");
    fixedLine(sheet, empId, "Balance Tax Deductible", false, true, balance);

    int months = 0;
    double monthly = 0;
    if (engineState().ProjectedCoverage) {
        months = static_cast<int>(CheckNegative(vb::Variant(GetBalanceMonths(empId))).toDouble());
        if (months > 0)
            monthly =
                CheckNegative(vb::Variant(RoundOff(vb::Variant(valueOr0(balance) / months), 0)))
                    .toDouble();
        fixedLine(sheet, empId, BalancePerMonthHeading(months), false, true, monthly);
    }
    sheet.flush();

    // The payroll deducts what tblTdsInformation holds: only a run that
    // projects the year to its end knows the tax still to deduct a month. A
    // run on the months paid alone (a computation looked at, the projection
    // window's "Actual") leaves the row as the last projected run wrote it.
    if (engineState().ProjectedCoverage)
        UpdateTdsInformation(empId, monthly, valueOr0(payable), months, valueOr0(balance),
                             valueOr0(grossTotalIncome), valueOr0(salaryIncome));
}

void SetProjectionReportQuery() {
    context()
        .TempDatabase->QueryDefs("rptNewProjection2")
        .SQL(
            "SELECT NewProjection1.*, Employee.DateOfJoining, Employee.DCode, Employee.PAN, "
            "Employee.FName, Employee.MName, Employee.LName, Designation.DDescription FROM "
            "(NewProjection1 INNER JOIN Employee ON NewProjection1.Empid = Employee.EmpId) INNER "
            "JOIN Designation ON Employee.DCode = Designation.DCode ORDER BY NewProjection1.Srno");
}

}  // namespace tds
