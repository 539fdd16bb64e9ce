/*
 * Fills a Temp DB with made-up projection results whose figures agree from table to table. For
 * each index, sampleEmployee derives the person, sampleYear computes the year's figures once, and
 * the insert functions write that same SampleYear to the sheet, the result and detail rows and the
 * declarations. The rows follow from the index alone, without a clock or random numbers, so two
 * fills give the same data. The tables must exist beforehand, as the fill only adds rows.
 */
#include "schema/report_sample.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/date.h"

namespace tds::schema {

namespace {

// Both lists must keep twelve names, as sampleEmployee takes its indexes modulo 12, and no name
// may hold a space, because insertEmployee splits the full name at the first one.
const char* kFirst[] = {"Asha",    "Vikram", "Meera", "Rohan", "Farida", "Suresh",
                        "Lakshmi", "Anil",   "Divya", "Imran", "Kavita", "Joseph"};
const char* kLast[] = {"Rao",    "Menon", "Iyer", "Kulkarni",  "Sheikh", "Nair",
                       "Pillai", "Gupta", "Das",  "Fernandes", "Bose",   "Mathew"};

// One row of NewProjection1 before it is written. The amounts are Variants so that a caption line
// can leave them unset, where a double would have to hold 0.
struct Line {
    std::string heading;
    std::string group;  // detail lines only
    vb::Variant amount1, amount2, total;
    bool bold = false, upper = false;
};

}  // namespace

// The index must not be negative: i % 12 would then point before the name lists.
SampleEmployee sampleEmployee(int i) {
    SampleEmployee e;
    char id[16];
    std::snprintf(id, sizeof id, "E%04d", i + 1);
    e.empId = id;
    // Adding i / 12 shifts the surnames by one for each round of first names: i = 0 is Asha Rao, i
    // = 12 is Asha Menon. A full name first repeats at i = 144.
    e.name = std::string(kFirst[i % 12]) + " " + kLast[(i / 12 + i) % 12];
    char pan[16];
    // The letter runs from C to V and the digits step by 37, so i = 1 gives ABDPK0037Q; the result
    // is ten characters long.
    std::snprintf(pan, sizeof pan, "AB%cPK%04dQ", 'C' + i % 20, (i * 37) % 10000);
    e.pan = pan;
    // Runs from 18000 to 76500. The taxable income then goes from 252140 at i = 0 to 1146880 at i
    // = 39 and reaches all three tax bands; from i = 40 the figures repeat.
    e.monthlyBasic = 18000 + (i % 40) * 1500;
    return e;
}

namespace {

// One sample employee's year, computed as the projection would: nine months
// paid (April to December), three projected.
struct SampleYear {
    double basic, hra, conveyance, special, bonus, earnings;
    double hraExempt, convExempt, exemption, gross, ptax, salaryIncome, otherIncome, gti;
    double pf, lic, c80, mediclaim, deductions, taxable, tax, cess, withCess, deducted, balance;
};

SampleYear sampleYear(const SampleEmployee& e, int i) {
    // Zeroed because the tax is built up with += below.
    SampleYear y{};
    y.basic = e.monthlyBasic * 12;
    y.hra = std::round(y.basic * 0.4);
    y.conveyance = 19200;
    y.special = std::round(y.basic * 0.25);
    y.bonus = 12000;
    y.earnings = y.basic + y.hra + y.conveyance + y.special + y.bonus;
    y.hraExempt = std::round(y.hra * 0.6);
    y.convExempt = 19200;
    y.exemption = y.hraExempt + y.convExempt;
    y.gross = y.earnings - y.exemption;
    y.ptax = 2500;
    y.salaryIncome = y.gross - y.ptax;
    y.otherIncome = 4000 + (i % 5) * 1000;
    y.gti = y.salaryIncome + y.otherIncome;
    // Rounded per month and then multiplied, as a monthly deduction adds up: 18000 gives 2160 a
    // month and 25920 a year.
    y.pf = std::round(e.monthlyBasic * 0.12) * 12;
    y.lic = 25000 + (i % 4) * 5000;
    // At i = 39, 110160 + 40000 = 150160 is cut to 150000, so the printed pf and lic lines can add
    // up to more than c80.
    y.c80 = std::min(150000.0, y.pf + y.lic);
    y.mediclaim = 15000;
    y.deductions = y.c80 + y.mediclaim;
    y.taxable = std::max(0.0, std::round((y.gti - y.deductions) / 10) * 10);
    // Each band taxes only the part of the income inside it: 1146880 gives 25000 + 100000 + 44064
    // = 169064.
    if (y.taxable > 250000) y.tax += (std::min(y.taxable, 500000.0) - 250000) * 0.10;
    if (y.taxable > 500000) y.tax += (std::min(y.taxable, 1000000.0) - 500000) * 0.20;
    if (y.taxable > 1000000) y.tax += (y.taxable - 1000000) * 0.30;
    // The rebate cannot push the tax below zero: at i = 0 the tax of 214 becomes 0, not -1786.
    if (y.taxable <= 500000) y.tax = std::max(0.0, y.tax - 2000);
    y.tax = std::round(y.tax);
    y.cess = std::round(y.tax * 0.03);
    y.withCess = y.tax + y.cess;
    y.deducted = std::round(y.withCess * 0.7);
    // Taken as a difference, so both parts add up to withCess: 174136 at i = 39 splits into 121895
    // and 52241.
    y.balance = y.withCess - y.deducted;
    return y;
}

void insertEmployee(db::Database& temp, const SampleEmployee& e, int i) {
    const std::string first = e.name.substr(0, e.name.find(' '));
    const std::string last = e.name.substr(e.name.find(' ') + 1);
    // D01 and D02 are the codes fillProjectionSample writes. rptNewProjection2 inner-joins
    // Designation, so an employee with another code would lose the sheet there. The day stays
    // within 1 to 28 and so exists in every month.
    db::insertRow(temp, "Employee",
                  {{"EmpId", e.empId},
                   {"FName", first},
                   {"LName", last},
                   {"PAN", e.pan},
                   {"DCode", i % 3 ? "D02" : "D01"},
                   {"DateOfJoining", vb::DateSerial(2008 + i % 8, 1 + i % 12, 1 + i % 28)}});
}

// The lines of the computation sheet (NewProjection1), in their order.
std::vector<Line> computationLines(const SampleYear& y, bool projectedCoverage) {
    // Nine of twelve months are three quarters. The projected part is the remainder, not a second
    // rounding, so both add up to the year: 2500 splits into 1875 and 625.
    auto split = [](double yearly) {
        return std::pair{std::round(yearly * 0.75), yearly - std::round(yearly * 0.75)};
    };
    std::vector<Line> lines;
    auto fixed = [&](std::string h, vb::Variant total, bool bold, bool upper) {
        lines.push_back({std::move(h), "", vb::Variant(), vb::Variant(), total, bold, upper});
    };
    // Without monthSplit both amounts stay unset and only the total is filled. The bold and upper
    // flags keep their false defaults.
    auto detail = [&](std::string h, std::string g, double total, bool monthSplit) {
        Line l{std::move(h), std::move(g), vb::Variant(), vb::Variant(), total};
        if (monthSplit) {
            auto [paid, projected] = split(total);
            l.amount1 = paid;
            l.amount2 = projected;
        }
        lines.push_back(std::move(l));
    };
    fixed("Salary, Allowances & Perks", vb::Variant(), true, false);
    detail("Basic", "Salary", y.basic, true);
    detail("Special Allowance", "Salary", y.special, true);
    detail("Bonus", "Salary", y.bonus, true);
    detail("House Rent Allowance", "Allowances", y.hra, true);
    detail("Conveyance Allowance", "Allowances", y.conveyance, true);
    fixed("Total Earnings", y.earnings, true, true);
    fixed("(-)Exemption", vb::Variant(), true, false);
    detail("House Rent Allowance", "Exemption", y.hraExempt, false);
    detail("Conveyance Allowance", "Exemption", y.convExempt, false);
    fixed("Total Exemption", y.exemption, true, true);
    fixed("", vb::Variant(), false, false);
    fixed("Gross Salary", y.gross, true, true);
    fixed("(-)Deductions", vb::Variant(), true, false);
    detail("Professional Tax", "Deduction", y.ptax, true);
    fixed("Total Income Salary", y.salaryIncome, true, false);
    fixed("Other Incomes", vb::Variant(), true, false);
    detail("Other Income", "Other Source", y.otherIncome, false);
    fixed("Gross Total Income", y.gti, true, true);
    fixed("Investments (80CCC-80U)", vb::Variant(), true, false);
    detail("Provident Fund", "Chapter VI", y.pf, false);
    detail("Life Insurance Premium", "Chapter VI", y.lic, false);
    detail("Mediclaim (80D)", "INVESTMENT", y.mediclaim, true);
    fixed("Total Investments (80CCC-80U)", y.deductions, true, true);
    fixed("", vb::Variant(), false, false);
    fixed("Taxable Income", y.taxable, true, true);
    fixed("Income Tax", y.tax, false, false);
    fixed("(+)Surcharge", 0.0, false, false);
    fixed("(+)Education Cess", y.cess, false, false);
    fixed("", y.withCess, false, true);
    fixed("", vb::Variant(), false, true);
    fixed("(-)Relief u/s 89(1)/90/91", 0.0, false, true);
    fixed("(-)TDS on Other Income reported", 0.0, false, false);
    fixed("(-)TDS Deducted", y.deducted, false, false);
    fixed("Balance Tax Deductible", y.balance, false, true);
    if (projectedCoverage)
        fixed("Balance Tax Deductible (Per Month for 3 months)",
              std::max(0.0, std::round(y.balance / 3)), false, true);
    return lines;
}

void insertComputationLines(db::Database& temp, const std::string& empId,
                            const std::vector<Line>& lines) {
    // Srno is left out: the database numbers the rows as they arrive and rptNewProjection2 sorts
    // by that number, so the order of the vector is the order in print.
    for (const Line& l : lines) {
        db::insertRow(temp, "NewProjection1",
                      {{"Empid", empId},
                       {"Heading", l.heading},
                       {"Group", l.group.empty() ? vb::Variant(vb::null) : vb::Variant(l.group)},
                       {"Amount1", l.amount1},
                       {"Amount2", l.amount2},
                       {"Total", l.total},
                       {"IsBold", l.bold},
                       {"ISUpperLine", l.upper},
                       {"ProjectedMonth", 3},
                       {"ActualMonth", 9}});
    }
}

// The result rows (ProjectionReport) and the detail rows behind the salary
// and allowance results (ProjDetail).
void insertResults(db::Database& temp, const std::string& empId, const SampleYear& y) {
    // Special allowance and bonus have no row of their own, so the T2-1 and T2-2 rows add up to
    // less than T2-4: at i = 0, 321600 against 387600.
    struct Result {
        const char* code;
        double total, taxable;
        const char* extra;
    } results[] = {
        {"T2-1-1", y.basic, y.basic, ""},
        {"T2-2-1", y.hra, y.hra - y.hraExempt, ""},
        {"T2-2-2", y.conveyance, 0, ""},
        {"T2-4", y.earnings, y.gross, "Gross Salary"},
        {"T2-5", y.ptax, y.ptax, ""},
        {"T2", y.salaryIncome, y.salaryIncome, ""},
        {"T6", y.otherIncome, y.otherIncome, ""},
        {"T10", y.gti, y.gti, ""},
        {"T11-29", y.c80, y.c80, "80C"},
        {"T11", y.deductions, y.deductions, ""},
        {"T12", y.taxable, y.taxable, ""},
        {"T13", y.tax, y.tax, ""},
        {"T17", y.withCess, y.withCess, "TaxIncludingSurcharge"},
        {"T30", y.deducted, y.deducted, ""},
        {"T31", y.balance, y.balance, ""},
    };
    struct Item {
        const char* code;
        const char* description;
        const char* group;
        double total, taxable;
    } items[] = {{"T2-1-1", "Basic", "Salary", y.basic, y.basic},
                 {"T2-2-1", "House Rent Allowance", "Allowance", y.hra, y.hra - y.hraExempt},
                 {"T2-2-2", "Conveyance Allowance", "Allowance", y.conveyance, 0}};
    for (const Item& it : items)
        db::insertRow(temp, "ProjDetail",
                      {{"Empid", empId},
                       {"T", it.total},
                       {"x", it.taxable},
                       {"TblName", it.code},
                       {"Description", it.description},
                       {"GroupText", it.group}});
    for (const Result& r : results)
        db::insertRow(temp, "ProjectionReport",
                      {{"EmpId", empId},
                       {"Tbl", r.code},
                       {"Total", r.total},
                       {"Taxable", r.taxable},
                       {"ExtraText", r.extra}});
}

void insertDeclarations(db::Database& temp, const std::string& empId, const SampleYear& y) {
    // Both rows have a sum of declared and actual above zero, which qryDeclaration asks for, and
    // they cover a partly and a wholly unproved declaration.
    struct Declared {
        const char* head;
        const char* caption;
        double declared, actual;
    } declared[] = {{"T11-29-2", "Life Insurance Premium", y.lic, y.lic * 0.8},
                    {"T11-31-1", "Mediclaim (80D)", y.mediclaim, 0}};
    for (const Declared& d : declared)
        db::insertRow(temp, "tblDeclaration",
                      {{"Empid", empId},
                       {"TDSHead", d.head},
                       {"TDSHeadDescription", d.caption},
                       {"Decalartion", d.declared},
                       {"Actual", d.actual}});
}

}  // namespace

// Call it once per database: a second fill would start again at E0001, which the unique index on
// Employee.EmpId does not admit. A count of 0 writes just the two designations.
void fillProjectionSample(db::Database& temp, int count, bool projectedCoverage) {
    db::inTransaction(temp, [&] {
        db::insertRow(temp, "Designation",
                      {{"DCode", "D01"}, {"DDescription", "Accounts Officer"}});
        db::insertRow(temp, "Designation", {{"DCode", "D02"}, {"DDescription", "Sales Executive"}});
        for (int i = 0; i < count; ++i) {
            const SampleEmployee e = sampleEmployee(i);
            const SampleYear y = sampleYear(e, i);
            insertEmployee(temp, e, i);
            insertComputationLines(temp, e.empId, computationLines(y, projectedCoverage));
            insertResults(temp, e.empId, y);
            insertDeclarations(temp, e.empId, y);
        }
    });
}

}  // namespace tds::schema
