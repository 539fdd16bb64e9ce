#include "projection/projection_sheet.h"

#include <vector>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "projection/declaration_lookups.h"
#include "projection/engine_state.h"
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

void insertLine(const SheetLine& line) {
    std::string columns = "Empid, Heading", marks = "?, ?";
    std::vector<vb::Variant> values{vb::Variant(line.empId), vb::Variant(line.heading)};
    auto add = [&](const char* column, const vb::Variant& value) {
        columns += std::string(", ") + column;
        marks += ", ?";
        values.push_back(value);
    };
    if (line.group) add("[Group]", *line.group);
    if (line.amount1) add("Amount1", *line.amount1);
    if (line.amount2) add("Amount2", *line.amount2);
    if (line.total) add("Total", *line.total);
    if (line.bold) add("IsBold", true);
    if (line.upperLine) add("ISUpperLine", true);
    context().TempDatabase->ExecuteWith(
        "INSERT INTO NewProjection1 (" + columns + ") VALUES (" + marks + ")", values);
}

// The Taxable of the employee's result row of the code; none without a row.
std::optional<double> rowOf(const std::string& code, const std::string& empId) {
    double total = 0, taxable = 0;
    const vb::Variant v = GetValueFromTblOfDB(code, total, taxable, empId, *context().TempDatabase);
    if (v.isEmpty() || v.isNull()) return std::nullopt;
    return v.toDouble();
}

double valueOr0(const std::optional<double>& v) {
    return v.value_or(0);
}

db::Recordset detailRows(const std::string& empId, std::initializer_list<const char*> groups,
                         bool onlyWithExemption = false) {
    std::string sql = "SELECT * FROM ProjDetail WHERE Empid = ? AND (";
    std::vector<vb::Variant> values{vb::Variant(empId)};
    bool first = true;
    for (const char* g : groups) {
        sql += first ? "UCase(GroupText) = ?" : " OR UCase(GroupText) = ?";
        values.emplace_back(std::string(g));
        first = false;
    }
    sql += ")";
    if (onlyWithExemption) sql += " AND T <> x";
    sql += " ORDER BY rowid";
    return context().TempDatabase->OpenRecordsetWith(sql, values);
}

void headingLine(const std::string& empId, const std::string& heading, bool bold) {
    insertLine(SheetLine{.empId = empId, .heading = heading, .bold = bold});
}

void totalLine(const std::string& empId, const std::string& heading, std::optional<double> total,
               bool upperLine) {
    insertLine(SheetLine{
        .empId = empId, .heading = heading, .total = total, .bold = true, .upperLine = upperLine});
}

}  // namespace

void AddProjectionLine(const std::string& empId, const std::string& heading, bool bold,
                       bool upperLine, std::optional<double> total) {
    insertLine(SheetLine{
        .empId = empId, .heading = heading, .total = total, .bold = bold, .upperLine = upperLine});
}

void FillProjectionGroupRows(db::Recordset& source, const std::string& group, bool noMonthSplit,
                             double& sum, bool wholeTotal) {
    sum = 0;
    while (!source.Eof()) {
        SheetLine line;
        line.empId = NZ(source["Empid"], "").toString();
        line.heading = NZ(source["Description"], "").toString();
        line.group = group;
        const double t = NZ(source["T"], 0).toDouble();
        if (!noMonthSplit) {
            double actual = 0, projected = 0;
            for (int m = 1; m <= 12; ++m) {
                const double amount = NZ(source[std::to_string(m)], 0).toDouble();
                if (NZ(source[std::to_string(m) + "A"], "").toString() == "P")
                    projected += amount;
                else
                    actual += amount;
            }
            if (actual + projected != 0) {
                line.amount1 = actual;
                line.amount2 = projected;
            }
            line.total = t;
        } else if (wholeTotal) {
            line.total = t;
        } else {
            line.total = t - NZ(source["x"], 0).toDouble();
        }
        sum += *line.total;
        insertLine(line);
        source.MoveNext();
    }
}

std::string BalancePerMonthHeading(int months) {
    return "Balance Tax Deductible (Per Month for " + vb::NumberText(months) + " months)";
}

void FillNewProjection(const std::string& empId) {
    double sum = 0, earnings = 0, exemption = 0;

    headingLine(empId, "Salary, Allowances & Perks", true);
    for (const auto& [groupText, group] :
         {std::pair{"SALARY", "Salary"}, std::pair{"ALLOWANCE", "Allowances"},
          std::pair{"PERKS", "Perks"}}) {
        auto rows = detailRows(empId, {groupText});
        FillProjectionGroupRows(rows, group, false, sum, true);
        earnings += sum;
    }
    totalLine(empId, "Total Earnings", earnings, true);

    headingLine(empId, "(-)Exemption", true);
    {
        auto rows = detailRows(empId, {"SALARY", "ALLOWANCE", "PERKS"}, true);
        FillProjectionGroupRows(rows, "Exemption", true, exemption, false);
    }
    totalLine(empId, "Total Exemption", exemption, true);
    headingLine(empId, "", false);
    totalLine(empId, "Gross Salary", rowOf("T2-4", empId), true);

    headingLine(empId, "(-)Deductions", true);
    {
        auto rows = detailRows(empId, {"DEDUCTION"});
        FillProjectionGroupRows(rows, "Deduction", false, sum, true);
    }
    const std::optional<double> salaryIncome = rowOf("T2", empId);
    totalLine(empId, "Total Income Salary", salaryIncome, false);

    headingLine(empId, "Other Incomes", true);
    {
        auto rows = detailRows(empId, {"OTHER SOURCE"});
        FillProjectionGroupRows(rows, "Other Source", true, sum, true);
    }
    const std::optional<double> grossTotalIncome = rowOf("T10", empId);
    totalLine(empId, "Gross Total Income", grossTotalIncome, true);

    headingLine(empId, "Investments (80CCC-80U)", true);
    {
        auto chapter = detailRows(empId, {"CHAPTER VI"});
        FillProjectionGroupRows(chapter, "Chapter VI", true, sum, true);
        auto investments = detailRows(empId, {"INVESTMENT"});
        FillProjectionGroupRows(investments, "INVESTMENT", false, sum, true);
    }
    AddProjectionLine(empId, "Total Investments (80CCC-80U)", true, true, rowOf("T11", empId));
    headingLine(empId, "", false);

    AddProjectionLine(empId, "Taxable Income", true, true, rowOf("T12", empId));
    const std::optional<double> tax = rowOf("T13", empId);
    const std::optional<double> payable = rowOf("T17", empId);
    AddProjectionLine(empId, "Income Tax", false, false, tax);
    // The cess is 3% of tax with surcharge, carried inside T17.
    double surcharge = 0, cess = 0;
    if (valueOr0(payable) != valueOr0(tax)) {
        const double t17 = valueOr0(payable);
        cess = RoundOff(vb::Variant(t17 - t17 * 100 / 103), 0);
        surcharge = t17 - cess - valueOr0(tax);
    }
    AddProjectionLine(empId, "(+)Surcharge", false, false, surcharge);
    AddProjectionLine(empId, "(+)Education Cess", false, false, cess);
    AddProjectionLine(empId, "", false, true, payable);
    AddProjectionLine(empId, "", false, true, std::nullopt);
    AddProjectionLine(empId, "(-)Relief u/s 89(1)/90/91", false, true,
                      valueOr0(rowOf("T18", empId)));
    AddProjectionLine(empId, "(-)TDS on Other Income reported", false, false, rowOf("T28", empId));
    AddProjectionLine(empId, "(-)TDS Deducted", false, false, rowOf("T30", empId));
    const std::optional<double> balance = rowOf("T31", empId);
    AddProjectionLine(empId, "Balance Tax Deductible", false, true, balance);

    int months = 0;
    double monthly = 0;
    if (engineState().ProjectedCoverage) {
        months = static_cast<int>(CheckNegative(vb::Variant(GetBalanceMonths(empId))).toDouble());
        if (months > 0)
            monthly =
                CheckNegative(vb::Variant(RoundOff(vb::Variant(valueOr0(balance) / months), 0)))
                    .toDouble();
        AddProjectionLine(empId, BalancePerMonthHeading(months), false, true, monthly);
    }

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
