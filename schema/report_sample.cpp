#include "schema/report_sample.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/date.h"

namespace tds::schema {

namespace {

const char* kFirst[] = {"Asha",    "Vikram", "Meera", "Rohan", "Farida", "Suresh",
                        "Lakshmi", "Anil",   "Divya", "Imran", "Kavita", "Joseph"};
const char* kLast[] = {"Rao",    "Menon", "Iyer", "Kulkarni",  "Sheikh", "Nair",
                       "Pillai", "Gupta", "Das",  "Fernandes", "Bose",   "Mathew"};

struct Line {
    std::string heading;
    std::string group;  // detail lines only
    vb::Variant amount1, amount2, total;
    bool bold = false, upper = false;
};

}  // namespace

SampleEmployee sampleEmployee(int i) {
    SampleEmployee e;
    char id[16];
    std::snprintf(id, sizeof id, "E%04d", i + 1);
    e.empId = id;
    e.name = std::string(kFirst[i % 12]) + " " + kLast[(i / 12 + i) % 12];
    char pan[16];
    std::snprintf(pan, sizeof pan, "AB%cPK%04dQ", 'C' + i % 20, (i * 37) % 10000);
    e.pan = pan;
    e.monthlyBasic = 18000 + (i % 40) * 1500;
    return e;
}

void fillProjectionSample(db::Database& temp, int count, bool projectedCoverage) {
    db::inTransaction(temp, [&] {
        db::insertRow(temp, "Designation",
                      {{"DCode", "D01"}, {"DDescription", "Accounts Officer"}});
        db::insertRow(temp, "Designation", {{"DCode", "D02"}, {"DDescription", "Sales Executive"}});
        for (int i = 0; i < count; ++i) {
            SampleEmployee e = sampleEmployee(i);
            std::string first = e.name.substr(0, e.name.find(' '));
            std::string last = e.name.substr(e.name.find(' ') + 1);
            db::insertRow(
                temp, "Employee",
                {{"EmpId", e.empId},
                 {"FName", first},
                 {"LName", last},
                 {"PAN", e.pan},
                 {"DCode", i % 3 ? "D02" : "D01"},
                 {"DateOfJoining", vb::DateSerial(2008 + i % 8, 1 + i % 12, 1 + i % 28)}});

            // Nine months paid (April to December), three projected.
            double basic = e.monthlyBasic * 12, hra = std::round(basic * 0.4);
            double conveyance = 19200, special = std::round(basic * 0.25), bonus = 12000;
            double earnings = basic + hra + conveyance + special + bonus;
            double hraExempt = std::round(hra * 0.6), convExempt = 19200;
            double exemption = hraExempt + convExempt;
            double gross = earnings - exemption;
            double ptax = 2500;
            double salaryIncome = gross - ptax;
            double otherIncome = 4000 + (i % 5) * 1000;
            double gti = salaryIncome + otherIncome;
            double pf = std::round(e.monthlyBasic * 0.12) * 12, lic = 25000 + (i % 4) * 5000;
            double c80 = std::min(150000.0, pf + lic);
            double mediclaim = 15000;
            double deductions = c80 + mediclaim;
            double taxable = std::max(0.0, std::round((gti - deductions) / 10) * 10);
            double tax = 0;
            if (taxable > 250000) tax += (std::min(taxable, 500000.0) - 250000) * 0.10;
            if (taxable > 500000) tax += (std::min(taxable, 1000000.0) - 500000) * 0.20;
            if (taxable > 1000000) tax += (taxable - 1000000) * 0.30;
            if (taxable <= 500000) tax = std::max(0.0, tax - 2000);
            tax = std::round(tax);
            double cess = std::round(tax * 0.03), withCess = tax + cess;
            double deducted = std::round(withCess * 0.7);
            double balance = withCess - deducted;

            auto split = [](double yearly) {
                return std::pair{std::round(yearly * 0.75), yearly - std::round(yearly * 0.75)};
            };
            std::vector<Line> lines;
            auto fixed = [&](std::string h, vb::Variant total, bool bold, bool upper) {
                lines.push_back(
                    {std::move(h), "", vb::Variant(), vb::Variant(), total, bold, upper});
            };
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
            detail("Basic", "Salary", basic, true);
            detail("Special Allowance", "Salary", special, true);
            detail("Bonus", "Salary", bonus, true);
            detail("House Rent Allowance", "Allowances", hra, true);
            detail("Conveyance Allowance", "Allowances", conveyance, true);
            fixed("Total Earnings", earnings, true, true);
            fixed("(-)Exemption", vb::Variant(), true, false);
            detail("House Rent Allowance", "Exemption", hraExempt, false);
            detail("Conveyance Allowance", "Exemption", convExempt, false);
            fixed("Total Exemption", exemption, true, true);
            fixed("", vb::Variant(), false, false);
            fixed("Gross Salary", gross, true, true);
            fixed("(-)Deductions", vb::Variant(), true, false);
            detail("Professional Tax", "Deduction", ptax, true);
            fixed("Total Income Salary", salaryIncome, true, false);
            fixed("Other Incomes", vb::Variant(), true, false);
            detail("Other Income", "Other Source", otherIncome, false);
            fixed("Gross Total Income", gti, true, true);
            fixed("Investments (80CCC-80U)", vb::Variant(), true, false);
            detail("Provident Fund", "Chapter VI", pf, false);
            detail("Life Insurance Premium", "Chapter VI", lic, false);
            detail("Mediclaim (80D)", "INVESTMENT", mediclaim, true);
            fixed("Total Investments (80CCC-80U)", deductions, true, true);
            fixed("", vb::Variant(), false, false);
            fixed("Taxable Income", taxable, true, true);
            fixed("Income Tax", tax, false, false);
            fixed("(+)Surcharge", 0.0, false, false);
            fixed("(+)Education Cess", cess, false, false);
            fixed("", withCess, false, true);
            fixed("", vb::Variant(), false, true);
            fixed("(-)Relief u/s 89(1)/90/91", 0.0, false, true);
            fixed("(-)TDS on Other Income reported", 0.0, false, false);
            fixed("(-)TDS Deducted", deducted, false, false);
            fixed("Balance Tax Deductible", balance, false, true);
            if (projectedCoverage)
                fixed("Balance Tax Deductible (Per Month for 3 months)",
                      std::max(0.0, std::round(balance / 3)), false, true);
            for (const Line& l : lines) {
                db::insertRow(
                    temp, "NewProjection1",
                    {{"Empid", e.empId},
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
            struct Result {
                const char* code;
                double total, taxable;
                const char* extra;
            } results[] = {
                {"T2-1-1", basic, basic, ""},
                {"T2-2-1", hra, hra - hraExempt, ""},
                {"T2-2-2", conveyance, 0, ""},
                {"T2-4", earnings, gross, "Gross Salary"},
                {"T2-5", ptax, ptax, ""},
                {"T2", salaryIncome, salaryIncome, ""},
                {"T6", otherIncome, otherIncome, ""},
                {"T10", gti, gti, ""},
                {"T11-29", c80, c80, "80C"},
                {"T11", deductions, deductions, ""},
                {"T12", taxable, taxable, ""},
                {"T13", tax, tax, ""},
                {"T17", withCess, withCess, "TaxIncludingSurcharge"},
                {"T30", deducted, deducted, ""},
                {"T31", balance, balance, ""},
            };
            // The detail rows behind the salary and allowance results.
            struct Item {
                const char* code;
                const char* description;
                const char* group;
                double total, taxable;
            } items[] = {{"T2-1-1", "Basic", "Salary", basic, basic},
                         {"T2-2-1", "House Rent Allowance", "Allowance", hra, hra - hraExempt},
                         {"T2-2-2", "Conveyance Allowance", "Allowance", conveyance, 0}};
            for (const Item& it : items)
                db::insertRow(temp, "ProjDetail",
                              {{"Empid", e.empId},
                               {"T", it.total},
                               {"x", it.taxable},
                               {"TblName", it.code},
                               {"Description", it.description},
                               {"GroupText", it.group}});
            for (const Result& r : results)
                db::insertRow(temp, "ProjectionReport",
                              {{"EmpId", e.empId},
                               {"Tbl", r.code},
                               {"Total", r.total},
                               {"Taxable", r.taxable},
                               {"ExtraText", r.extra}});
            struct Declared {
                const char* head;
                const char* caption;
                double declared, actual;
            } declared[] = {
                {"T11-29-2", "Life Insurance Premium", static_cast<double>(lic), lic * 0.8},
                {"T11-31-1", "Mediclaim (80D)", mediclaim, 0}};
            for (const Declared& d : declared)
                db::insertRow(temp, "tblDeclaration",
                              {{"Empid", e.empId},
                               {"TDSHead", d.head},
                               {"TDSHeadDescription", d.caption},
                               {"Decalartion", d.declared},
                               {"Actual", d.actual}});
        }
    });
}

}  // namespace tds::schema
