/*
 * Works out how much of an allowance or loan benefit is taxable and how much of a payment can be
 * deducted. The allowance rules mostly take a row of months, find each month's exempt part and
 * subtract the sum from a total given by the caller. Many of them run inside trapped, which turns
 * an exception into a message and a fallback result, for most allowances the whole total, so a
 * failed rule exempts nothing. The house-rent rule and the deductions near the end work without
 * that trap, so their errors reach the caller. The two rebate rules return negative amounts.
 */
#include "projection/exemption_rules.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"
#include "projection/employee_tests.h"
#include "projection/result_months.h"

namespace tds {
namespace {

constexpr std::string_view kModule = "Module1";

double smallest(std::initializer_list<double> values) {
    return std::min(values);
}

// Runs a rule's working; on an error shows the message of the rule's
// procedure and gives `onFailure`.
template <class Body>
double trapped(std::string_view procedure, double onFailure, Body&& body,
               std::string_view lineWord = " at Line ") {
    try {
        return body();
    } catch (const std::exception& e) {
        // The line number shown is 10 for each rule that comes through here, so the message names
        // the procedure but not the failing statement.
        showTrappedError(
            e, TrapSite{.procedure = procedure, .module = kModule, .lineWord = lineWord}, 10);
        return onFailure;
    }
}

// The month-by-month working of the area rules: each month's code picks its
// limit (none for a code without one), and the month exempts the smaller of its
// amount and the limit.
template <size_t N>
double areaTaxable(const MonthRow* amountsRow, const MonthRow* codesRow, double total,
                   const double (&limits)[N]) {
    const MonthRow& amounts = present(amountsRow);
    const MonthRow& codes = present(codesRow);
    double exempt = 0;
    // The codes are read at the indexes of the amounts, so both rows must start at the same month
    // index.
    for (int i = amounts.lower; i <= amounts.upper(); ++i) {
        const double code = codes.reading(i);
        // The code is used as an array index, so it has to be a whole number from 0 to N - 1. The
        // range is tested on the double, before the cast. With two limits, the codes -1, 0.5 and 2
        // all leave the month fully taxable.
        if (code < 0 || code >= static_cast<double>(N) || code != std::floor(code)) continue;
        exempt += std::min(amounts.reading(i), limits[static_cast<size_t>(code)]);
    }
    // The total comes from the caller and is not recomputed from the row; the result is the
    // taxable part only if it covers the same months.
    return total - exempt;
}

double rowSum(const MonthRow& row) {
    double sum = 0;
    for (int i = row.lower; i <= row.upper(); ++i) sum += row.reading(i);
    return sum;
}

}  // namespace

double GetTotals(const MonthRow* row) {
    // A result of 0 may mean either an empty year or a trapped error.
    return trapped("GetTotals", 0, [&] { return rowSum(present(row)); });
}

// The exempt part is the smallest of three amounts: rent above 10% of salary, 50% or 40% of
// salary, and the allowance itself. They are compared once for the year or, with hraMonthly,
// separately in each month. Yearly example for a metro city: allowance 120000, rent 100000 and
// salary 300000 give 70000, 150000 and 120000, so 70000 is exempt and 50000 taxable.
double ProjectionGetHRATaxable(double allowanceReceived, double rentPaid, std::string city,
                               double salary, const MonthRow* allowanceMonths,
                               const MonthRow* rentMonths, const MonthRow* salaryMonths211,
                               const MonthRow* salaryMonths212, const MonthRow* salaryMonths214,
                               bool hraMonthly, const std::string& empId) {
    // Without an allowance the function leaves here, before any month row is touched, and no HRA
    // note is added.
    if (allowanceReceived == 0) return 0;
    // An empty city is thus treated as a metro and gets the 50% rate.
    if (city.empty()) city = "MUMBAI";
    const std::string upper = vb::UCase(city);
    bool metro = false;
    // The whole name must match, whatever its case: "Mumbai" is a metro, while "Navi Mumbai" falls
    // to 40%.
    for (const char* name :
         {"MUMBAI", "DELHI", "CALCUTTA", "CHENNAI", "MADRAS", "BOMBAY", "NEW DELHI", "KOLKATTA"})
        metro = metro || upper == name;
    const double percentage = metro ? 50 : 40;
    const std::string label = metro ? "Metro" : "Non Metro";

    double a1 = 0, a2 = 0, a3 = 0, taxable = 0;
    if (!hraMonthly) {
        a1 = CheckNegative(rentPaid - salary * 10 / 100);
        a2 = salary * percentage / 100;
        a3 = allowanceReceived;
        taxable =
            RoundOff(vb::Variant(CheckNegative(allowanceReceived - smallest({a1, a2, a3}))), 0);
    } else {
        const MonthRow& rent = present(rentMonths);
        const MonthRow& allowance = present(allowanceMonths);
        const MonthRow& s1 = present(salaryMonths211);
        const MonthRow& s2 = present(salaryMonths212);
        const MonthRow& s4 = present(salaryMonths214);
        // A rent row built from 0 holds January at element 0.
        const int shift = rent.lower == 0 ? 1 : 0;
        double sum = 0;
        // Each month stands alone, so high rent in one month cannot exempt the allowance of
        // another. In a metro month with salary 50000, rent 15000 and allowance 20000, the three
        // amounts are 10000, 25000 and 20000, which leaves 10000 taxable.
        for (int m = 1; m <= 12; ++m) {
            const double s = s1.reading(m) + s2.reading(m) + s4.reading(m);
            const double r = rent.reading(m - shift);
            const double h = allowance.reading(m - shift);
            const double a1m = CheckNegative(r - 10 * s / 100);
            const double a2m = percentage * s / 100;
            const double a3m = h;
            sum += CheckNegative(a3m - smallest({a1m, a2m, a3m}));
            // These sums serve only the note. The smallest of them need not equal the exempt
            // amount, because the minimum was taken month by month.
            a1 += a1m;
            a2 += a2m;
            a3 += a3m;
        }
        // Rounded once for the year, so that monthly fractions do not add up to a rounding
        // difference.
        taxable = RoundOff(vb::Variant(sum), 0);
    }
    const std::string crlf = "\r\n";
    AddProjectionNote(empId, "HRA",
                      "HRA Calculation" + crlf + "Metro Type =" + label + crlf +
                          "Minimum of following three would be Exempt." + crlf +
                          "1) Rent Paid Execeeding 10% of Salary = " + vb::NumberText(a1) + crlf +
                          "2) Amount Equal to " + (metro ? "50" : "40") +
                          "% of salary = " + vb::NumberText(a2) + crlf +
                          "3) Actual Rent Paid =" + vb::NumberText(a3) + crlf);
    return taxable;
}

// Taxes what was paid beyond what was used, within a limit. The yearly way compares the sums of
// both rows and looks only at maximumLimit; the monthly way looks only at monthlyLimit and does
// not carry unused room into another month.
double ProjectionGetTaxableWhenUsedPresent(const MonthRow* paidRow, const MonthRow* usedRow,
                                           bool yearly, std::string_view /*headCode*/,
                                           double maximumLimit, double monthlyLimit,
                                           double taxableOnFailure) {
    return trapped("ProjectionGetTaxableWhenUsedPresent", taxableOnFailure, [&] {
        const MonthRow& paid = present(paidRow);
        const MonthRow& used = present(usedRow);
        if (yearly) {
            const double paidSum = rowSum(paid);
            const double usedSum = rowSum(used);
            // A maximumLimit of 0 or less means no limit. With 12000 paid, 10000 used and a limit
            // of 9000, 3000 is taxable; without a limit, 2000.
            if (maximumLimit > 0) return CheckNegative(paidSum - std::min(usedSum, maximumLimit));
            return CheckNegative(paidSum - usedSum);
        }
        double taxable = 0;
        // Here the limit applies as it stands, even when it is 0. A month with 1000 paid, 800 used
        // and a limit of 500 adds 500.
        for (int i = paid.lower; i <= paid.upper(); ++i)
            taxable += CheckNegative(paid.reading(i) - std::min(used.reading(i), monthlyLimit));
        return taxable;
    });
}

double ProjectionGetTaxableWhenLimitPresent(const MonthRow* amountsRow, double total,
                                            int monthlyLimit) {
    return trapped("ProjectionGetTaxableWhenLimitPresent", total, [&] {
        const MonthRow& amounts = present(amountsRow);
        double exempt = 0;
        // With 1000 in each of twelve months and a limit of 800, 9600 is exempt and 2400 of a
        // total of 12000 remains. Room left in a low month does not help a high one.
        for (int i = amounts.lower; i <= amounts.upper(); ++i)
            exempt +=
                std::min(CheckNegative(amounts.reading(i)), static_cast<double>(monthlyLimit));
        return total - exempt;
    });
}

double ProjectionGetTaxableWhenMaximamLimitPresent(const MonthRow* amountsRow, double total,
                                                   double yearlyLimit) {
    return trapped(
        "ProjectionGetTaxableWhenMaximamLimitPresent", total,
        [&] {
            // The months themselves play no part: the row is only checked, and the result rests on
            // total. A total of 20000 with a limit of 15000 leaves 5000; a total of 10000 leaves
            // 0.
            present(amountsRow);
            return total - std::min(yearlyLimit, total);
        },
        " At ");
}

double ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance(const MonthRow* amounts,
                                                                       const MonthRow* codes,
                                                                       double total) {
    // The month's code is the position in this table: 0 picks 1300 and 5 picks 200. Adding or
    // moving a value changes what the stored codes mean.
    static const double limits[] = {1300, 1100, 1050, 750, 300, 200};
    return trapped("ProjectionGetTaxableBorderRemoteDifficultDisturbedAreaAllowance", total,
                   [&] { return areaTaxable(amounts, codes, total, limits); });
}

double ProjectionGetTaxableTribalScheduledArea(const MonthRow* amountsRow, const MonthRow* codesRow,
                                               double total) {
    return trapped("ProjectionGetTaxableTribalScheduledArea", total, [&] {
        const MonthRow& amounts = present(amountsRow);
        const MonthRow& codes = present(codesRow);
        double exempt = 0;
        for (int i = amounts.lower; i <= amounts.upper(); ++i) {
            const double code = codes.reading(i);
            // One limit of 200 serves all codes from 0 to 8, so no table is needed; a month with a
            // code outside that range exempts nothing.
            if (code >= 0 && code <= 8)
                exempt += std::min(CheckNegative(amounts.reading(i)), 200.0);
        }
        return total - exempt;
    });
}

// The limit applies to each child separately, and what one child leaves unused does not pass to
// the other. The result is summed from the months; total is used only as the fallback after an
// error.
double ProjectionGetTaxableWhenThreeRowsPresentWithLimit(const MonthRow* amountsRow,
                                                         const MonthRow* firstChildRow,
                                                         const MonthRow* secondChildRow,
                                                         double total, int perChildLimit) {
    return trapped("ProjectionGetTaxableWhenThreeRowsPresentWithLimit", total, [&] {
        const MonthRow& amounts = present(amountsRow);
        const MonthRow& first = present(firstChildRow);
        const MonthRow& second = present(secondChildRow);
        const double limit = perChildLimit;
        double taxable = 0;
        for (int i = amounts.lower; i <= amounts.upper(); ++i) {
            const double c1 = std::min(CheckNegative(first.reading(i)), limit);
            const double c2 = std::min(CheckNegative(second.reading(i)), limit);
            const double amount = amounts.reading(i);
            // With a limit of 100, child amounts of 150 and 60 count as 100 and 60. A month's
            // allowance of 300 is then exempt up to 160 and adds 140.
            taxable += amount - std::min(CheckNegative(amount), c1 + c2);
        }
        return taxable;
    });
}

double ProjectionGetTaxableHillhighAltitudeUncogenioalSnowBoundArea(const MonthRow* amounts,
                                                                    const MonthRow* codes,
                                                                    double total) {
    // Codes 0, 1 and 2 pick these limits by position; for any other code areaTaxable exempts
    // nothing.
    static const double limits[] = {800, 3000, 300};
    return trapped("ProjectionGetTaxableHillhighAltitudeUncogenioalSnowBoundArea", total,
                   [&] { return areaTaxable(amounts, codes, total, limits); });
}

double ProjectionGetTaxableHillhighAltitudeArmedForce(const MonthRow* amounts,
                                                      const MonthRow* codes, double total) {
    // Only codes 0 and 1 have a limit. With code 1, a month of 2000 exempts 1600.
    static const double limits[] = {1060, 1600};
    return trapped("ProjectionGetTaxableHillhighAltitudeArmedForce", total,
                   [&] { return areaTaxable(amounts, codes, total, limits); });
}

bool GetVoluantryTaxable_True_False(const std::string& empId) {
    try {
        // The host keeps the voluntary-payment table beside the other head
        // tables in the Temp DB.
        auto rs = context().TempDatabase->OpenRecordset(
            "SELECT ToWidowOrLegalHeirs FROM [T2-1-21] WHERE ID = ?", empId);
        bool taxable = true;
        // The stored flag marks the exempt case, hence the negation. No row, or Null in the flag,
        // leaves the payment taxable.
        if (!rs.Eof()) taxable = !NZ(rs["ToWidowOrLegalHeirs"], 0).toBool();
        rs.Close();
        return taxable;
    } catch (const std::exception& e) {
        showTrappedError(
            e,
            TrapSite{
                .procedure = "GetVoluantryTaxable_True_False", .module = kModule, .lineWord = ""},
            0);
        // An error gives the same answer as a missing row: taxable.
        return true;
    }
}

// Computes a year's interest on two kinds of loan, at 10% for the first and 13% for the second,
// and the part of it the employee did not pay himself. Note the order of the arguments: the
// repayments of the second kind come before those of the first.
LoanTotals GetLoanTotalAndTaxable(const MonthRow* firstKindLoan, const MonthRow* secondKindLoan,
                                  const MonthRow* interestPaid1, const MonthRow* interestPaid2,
                                  const MonthRow* secondKindRepaid, const MonthRow* firstKindRepaid,
                                  bool balancesFlowMonthly) {
    LoanTotals result;
    try {
        const MonthRow& loanA = present(firstKindLoan);
        const MonthRow& loanB = present(secondKindLoan);
        const MonthRow& paid1 = present(interestPaid1);
        const MonthRow& paid2 = present(interestPaid2);
        const MonthRow& repaidB = present(secondKindRepaid);
        const MonthRow& repaidA = present(firstKindRepaid);
        double ia = 0, ib = 0, paid = 0, balance = 0, balanceA = 0, balanceB = 0;
        // The indexes are fixed at 0 to 11 rather than taken from a row's bounds, so the rows must
        // hold their months from element 0.
        for (int i = 0; i <= 11; ++i) {
            if (balancesFlowMonthly) {
                // In this mode the rows hold movements, and the running balances carry over from
                // month to month. Loans of 12000 in each of the first two months give balances of
                // 12000 and 24000.
                balance +=
                    loanA.reading(i) + loanB.reading(i) - repaidB.reading(i) - repaidA.reading(i);
                balanceA += loanA.reading(i) - repaidA.reading(i);
                balanceB += loanB.reading(i) - repaidB.reading(i);
                // The combined balance decides, so a small loan of one kind bears interest once
                // the other lifts the sum above 20000; exactly 20000 bears none. A first-kind
                // balance of 24000 adds 200 for the month.
                if (balance > 20000) {
                    ia += 10 * balanceA / 100 / 12;
                    ib += 13 * balanceB / 100 / 12;
                }
            } else if (loanA.reading(i) + loanB.reading(i) > 20000) {
                // In this mode each month's entry is itself the outstanding balance, and the
                // repayment rows are left out of the sum.
                ia += loanA.reading(i) * 10 / 100 / 12;
                ib += loanB.reading(i) * 13 / 100 / 12;
            }
            // Interest paid counts in every month, even one whose balance is too low to bear any.
            paid += paid1.reading(i) + paid2.reading(i);
        }
        // Both results are set only after the loop, so an error within it returns the result as it
        // was constructed.
        result.Total = RoundOff(vb::Variant(ia + ib), 0);
        result.Taxable = RoundOff(CheckNegative(vb::Variant(ia + ib - paid)), 0);
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "GetLoanTotalAndTaxable", .module = kModule}, 10);
    }
    return result;
}

double ProjectionGetRebateCostofNewHouseConstruction(const MonthRow* amounts) {
    // No limit of its own stands for a house purchase repaid through the payroll.
    return trapped("ProjectionGetRebateCostofNewHouseConstruction", 0,
                   [&] { return -rowSum(present(amounts)); });
}

double ProjectionGetRebateUptoLimit(const MonthRow* amounts) {
    // Twelve months of 2500 make 30000 and give -24000. Being outside trapped, an error here
    // rises, unlike in the rule above.
    return -std::min(rowSum(present(amounts)), 24000.0);
}

double GetMediclaimDeduction(bool apply, const vb::Variant& ownCover,
                             const vb::Variant& othersCover, const vb::Variant& seniorCover,
                             const std::string& empId) {
    const double own = vb::NumericReading(ownCover);
    const double others = vb::NumericReading(othersCover);
    const double senior = vb::NumericReading(seniorCover);
    // The employee's own age sets the limit of his own cover. This look-up runs even when apply is
    // false.
    const double ownPart = std::min(own, IsSeniorCitizen(empId) ? 30000.0 : 25000.0);
    if (!apply) return 0;
    // The senior cover takes precedence: when it is present, the others' cover adds nothing. For
    // an employee under 60 with 28000 of his own and 35000 for a senior, the result is 25000 +
    // 30000 = 55000.
    if (senior != 0) return ownPart + std::min(senior, 30000.0);
    if (others != 0) return ownPart + std::min(others, 25000.0);
    if (own != 0) return ownPart;
    return 0;
}

double GetDisabledDependentDeduction(const vb::Variant& amountSpent, bool severe) {
    const auto order = vb::compareWithNumber(amountSpent, 0);
    // The deduction is a fixed sum: any amount above 0 gives it in full, whatever was spent. An
    // amount that cannot be compared with a number gives 0.
    if (order && *order > 0) return severe ? 125000 : 75000;
    return 0;
}

double GetSpecifiedDiseaseDeduction(const vb::Variant& amountSpent,
                                    const vb::Variant& insuranceReceived, bool senior,
                                    std::string_view residentialStatus, bool verySenior) {
    // An empty status passes as resident; any other text must read RESIDENT, in any case.
    if (!residentialStatus.empty() && vb::UCase(residentialStatus) != "RESIDENT") return 0;
    const double spent = vb::NumericReading(amountSpent);
    if (spent == 0) return 0;
    // verySenior is tested first because such an employee is normally flagged senior as well and
    // would otherwise get the lower cap.
    const double cap = verySenior ? 80000 : senior ? 60000 : 40000;
    return CheckNegative(std::min(spent - vb::NumericReading(insuranceReceived), cap));
}

double GetDeductionInFull(const vb::Variant& amount) {
    return vb::NumericReading(amount);
}

double GetRentPaidDeduction(double totalIncome, double rentPaid) {
    const double income = CheckNegative(totalIncome);
    // The smallest of three amounts counts. An income of 80000 and rent of 30000 give 22000, 20000
    // and 24000, hence 20000. With no income the 25% share is 0, and so is the deduction.
    return CheckNegative(
        smallest({CheckNegative(rentPaid - income * 10 / 100), totalIncome * 25 / 100, 24000}));
}

double GetSelfDisabilityDeduction(bool disabled, bool severe) {
    // severe is enough by itself; disabled matters only when it is false.
    return severe ? 125000 : disabled ? 75000 : 0;
}

}  // namespace tds
