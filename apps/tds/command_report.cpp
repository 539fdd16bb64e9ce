/*
 * Prints what a payroll data folder holds to standard output: whose it is, its employees, its
 * processed months, its tax settings and the projection. The print functions do not call one
 * another; several take names, dates or a column name from the shared context, so the context must
 * be filled for the folder's year before they run. The employee, month and settings lists are
 * gathered completely into a TextTable before their heading is written, so a query that throws
 * leaves no half-printed list.
 */
#include "apps/tds/command_report.h"

#include <iostream>
#include <map>
#include <vector>

#include "apps/tds/demo_data.h"
#include "apps/tds/projection_table.h"
#include "apps/tds/text_table.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/db/key_pages.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"

namespace tds::cli {

using app::TextTable;

std::string amountText(double amount) {
    // The final 0 of the pattern keeps one digit for an empty amount: 0 prints as "0", and 1234567
    // as "1,234,567".
    return vb::Format(amount, "#,##0");
}

void heading(std::string_view title) {
    std::cout << "\n" << title << "\n";
}

void printHeader(const app::HostFiles& files, const std::string& year) {
    const Context& c = context();
    // The text must begin with the calendar year in which the assessment year starts; stoi throws
    // when it finds no number. Text beginning 2016 prints assessment year 2016-2017 and financial
    // year 2015-2016, because income is assessed in the year after it is earned.
    const int y = std::stoi(year.substr(0, 4));
    std::cout << c.CompanyName << "\n"
              << c.CompanyAddress << "\n\n"
              << "Assessment year " << y << "-" << y + 1 << ": "
              << vb::Format(vb::DateSerial(y, 4, 1), "dd/MMM/yyyy") << " to "
              << vb::Format(vb::DateSerial(y + 1, 3, 31), "dd/MMM/yyyy") << "\n"
              << "Financial year  " << y - 1 << "-" << y << ": "
              << vb::Format(c.FinancialYearStart, "dd/MMM/yyyy") << " to "
              << vb::Format(c.FinancialYearEnd, "dd/MMM/yyyy") << "\n"
              << "Data folder:    " << files.folder << "\n"
              << "Settings file:  " << files.settings << "\n"
              << "Templates:      " << (c.ReportPath.empty() ? "none found" : c.ReportPath) << "\n";
}

void printEmployees(db::Database& company) {
    const vb::Date yearStart = context().FinancialYearStart;
    const vb::Date yearEnd = context().FinancialYearEnd;
    struct Case {
        std::string what;
        long count = 0;
        std::vector<std::string> some;  // the first few
        void add(const std::string& id) {
            // A fifth code is counted but not kept, and a count above four is what later adds the
            // ellipsis to the samples.
            if (++count <= 4) some.push_back(id);
        }
    };
    // The loop below picks these by index, so this order and the indexes there must change
    // together.
    std::vector<Case> cases = {{"very senior citizens (80 or more)"},
                               {"senior citizens (60 to 79)"},
                               {"without a valid PAN"},
                               {"joined within the year"},
                               {"left or retire within the year"}};
    long count = 0;
    db::KeyPages employees(company, "Employee", "EmpId");
    // A range that covers the whole table needs no condition; otherwise the range supplies both
    // the WHERE text and its parameters, which must come from the same range.
    while (const auto range = employees.nextRange()) {
        auto rs = company.OpenRecordsetWith(
            "SELECT EmpId, PAN, DateofBirth, DateOfJoining, RetirementDate FROM Employee" +
                (range->whole() ? "" : " WHERE " + range->condition("EmpId")) + " ORDER BY EmpId",
            range->parameters());
        for (; !rs.Eof(); rs.MoveNext(), ++count) {
            const std::string id = rs["EmpId"].toString();
            const vb::Variant dob = rs["DateofBirth"];
            // Age is tested by adding years to the birth date. With a year ending 31 March 2016,
            // someone born on 31 March 1936 is very senior, while someone born a day later falls
            // through to the test for 60. The else keeps the two cases apart, and a missing birth
            // date lands in neither.
            if (!dob.isNull() && vb::DateAdd("yyyy", 80, dob.toDate()) <= yearEnd)
                cases[0].add(id);
            else if (!dob.isNull() && vb::DateAdd("yyyy", 60, dob.toDate()) <= yearEnd)
                cases[1].add(id);
            if (!IsValidPAN(rs["PAN"].isNull() ? "" : rs["PAN"].toString())) cases[2].add(id);
            const vb::Variant doj = rs["DateOfJoining"];
            if (!doj.isNull() && doj.toDate() > yearStart) cases[3].add(id);
            const vb::Variant left = rs["RetirementDate"];
            if (!left.isNull() && left.toDate() >= yearStart && left.toDate() <= yearEnd)
                cases[4].add(id);
        }
    }
    TextTable table({"Case", "Employees", "Such as"}, {false, true, false});
    for (const auto& c : cases) {
        std::string some;
        for (size_t i = 0; i < c.some.size(); ++i) some += (i ? ", " : "") + c.some[i];
        if (c.count > 4) some += ", ...";
        table.add({c.what, std::to_string(c.count), some});
    }
    heading("Employees (" + std::to_string(count) + ")");
    table.print(std::cout);
}

void printPayrollMonths(db::Database& company, db::Database& temp) {
    // Gross pay is the sum of the earning heads' columns.
    std::string gross;
    auto heads = company.OpenRecordset(
        "SELECT EarningHead FROM HeadAlias WHERE EarningDeduction <> 0 ORDER BY "
        "PrintingPrefrenceNo");
    // Two heads A and B give "Nz(A, 0) + Nz(B, 0)", with both names quoted. Without Nz, one empty
    // column would make the employee's whole sum Null and drop it from the month.
    for (; !heads.Eof(); heads.MoveNext())
        gross += (gross.empty() ? "" : " + ") + std::string("Nz(") +
                 db::quoteIdentifier(heads["EarningHead"].toString()) + ", 0)";
    // With no earning heads the text would be empty and Sum() invalid SQL; a zero keeps the query
    // valid.
    if (gross.empty()) gross = "0";
    const std::string tdsColumn = db::quoteIdentifier(context().T30Column);

    TextTable table({"Month", "Employees", "Gross pay", "TDS deducted", "Status"},
                    {false, true, true, true, false});
    double grossTotal = 0, tdsTotal = 0;
    auto months =
        company.OpenRecordset("SELECT Monthval, Locked FROM PayrollData ORDER BY Monthval");
    for (; !months.Eof(); months.MoveNext()) {
        // The month is a number such as 201504: dividing by 100 gives 2015, the remainder is 4,
        // and the same digits end the names of the month's tables.
        const long yyyymm = months["Monthval"].toLong();
        const std::string suffix = std::to_string(yyyymm);
        const vb::Date first = vb::DateSerial(yyyymm / 100, yyyymm % 100, 1);
        std::string employees = "-", grossText = "-", tdsText = "-";
        // A listed month without pay tables keeps its dashes and adds nothing to the totals.
        // PayMaster is read on the strength of PayDetails, so a month's two tables must exist
        // together.
        if (temp.TableDefs().Exists("PayDetails" + suffix)) {
            auto count = temp.OpenRecordset("SELECT Count(*) AS N FROM " +
                                            db::quoteIdentifier("PayMaster" + suffix));
            auto sums =
                temp.OpenRecordset("SELECT Sum(" + gross + ") AS G, Sum(Nz(" + tdsColumn +
                                   ", 0)) AS T FROM " + db::quoteIdentifier("PayDetails" + suffix));
            // Sum over a table without rows is Null, not zero.
            const double g = sums["G"].isNull() ? 0 : sums["G"].toDouble();
            const double t = sums["T"].isNull() ? 0 : sums["T"].toDouble();
            grossTotal += g;
            tdsTotal += t;
            employees = count["N"].toString();
            grossText = amountText(g);
            tdsText = amountText(t);
        }
        table.add({vb::Format(first, "mmm yyyy"), employees, grossText, tdsText,
                   months["Locked"].toBool() ? "closed" : "open"});
    }
    // Employees are not totalled, since a person paid in several months would be counted several
    // times.
    table.add({"Total", "", amountText(grossTotal), amountText(tdsTotal), ""});
    heading("Payroll months processed");
    table.print(std::cout);
}

void printSettingsCopy(db::Database& company, db::Database& temp, const std::string& year) {
    std::map<std::string, std::string> aliases;
    auto heads = company.OpenRecordset("SELECT EarningHead, EarningAlias FROM HeadAlias");
    for (; !heads.Eof(); heads.MoveNext())
        aliases[heads["EarningHead"].toString()] = heads["EarningAlias"].toString();

    TextTable table({"Pay head", "Caption", "Head code", "Exempt a month"},
                    {false, false, false, true});
    auto rs =
        temp.OpenRecordset("SELECT EarningHead, TDSCode, MonthlyExemption FROM " +
                           db::quoteIdentifier("TDSSettings" + year) + " ORDER BY EarningHead");
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string head = rs["EarningHead"].toString();
        const double exempt =
            rs["MonthlyExemption"].isNull() ? 0 : rs["MonthlyExemption"].toDouble();
        // The count test leaves the caption blank for a head without an alias, without adding it
        // to the map. A zero or Null exemption is blank too.
        table.add({head, aliases.count(head) ? aliases[head] : "", "-> " + rs["TDSCode"].toString(),
                   exempt ? amountText(exempt) : ""});
    }
    heading("Income-tax settings in the Temp DB after the refresh (TDSSettings" + year + ")");
    table.print(std::cout);
}

void printProjection(db::Database& company, db::Database& temp, bool csv) {
    if (csv)
        app::printProjectionCsv(company, temp, std::cout);
    else
        app::printProjectionTable(company, temp, std::cout);
}

}  // namespace tds::cli
