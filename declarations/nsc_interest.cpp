/*
 * Works out one financial year's interest on a certificate. The purchase date selects a band with
 * its rate function, and the number of financial years since the purchase selects the rate within
 * it.
 */
#include "declarations/nsc_interest.h"

#include <array>

#include "core/context.h"
#include "core/value_helpers.h"

namespace tds {

namespace {

using Rates = std::array<double, 6>;

// Years outside 1 to 6 give 0, so a seventh year earns nothing.
double rateOf(const Rates& rates, int year) {
    return year >= 1 && year <= 6 ? rates[static_cast<std::size_t>(year - 1)] : 0;
}

struct Band {
    vb::Date first;
    vb::Date last;  // serial 0: no end
    double (*rate)(int);
};

}  // namespace

double GetNSCRate1989(int year) {
    return rateOf({12.4, 13.9, 15.6, 17.5, 19.7, 22.4}, year);
}
double GetNSCRate1999(int year) {
    return rateOf({11.83, 13.23, 14.8, 16.54, 18.51, 20.69}, year);
}
double GetNSCRate2000(int year) {
    return rateOf({11.3, 12.58, 14, 15.58, 17.35, 19.31}, year);
}
double GetNSCRate2001(int year) {
    return rateOf({9.72, 10.67, 11.71, 12.85, 14.1, 15.47}, year);
}
double GetNSCRate2002(int year) {
    return rateOf({9.2, 10.05, 10.97, 11.98, 13.09, 14.29}, year);
}
double GetNSCRate2003(int year) {
    return rateOf({8.16, 8.83, 9.55, 10.33, 11.17, 12.08}, year);
}

vb::Date GetFinancialYearStartOf(vb::Date date) {
    const int y = vb::Year(date);
    // January to March belong to the year before: 31 March 2003 gives 1 April 2002.
    return vb::DateSerial(vb::Month(date) > 3 ? y : y - 1, 4, 1);
}

double GetNSCInterest(const std::string& purchaseDate, double amount, int& completedYears) {
    completedYears = 0;
    const auto parsed = vb::parseDate(purchaseDate);
    if (!parsed) return 0;
    // Dropping the time keeps a purchase on a band's last day inside that band.
    const vb::Date bought = vb::DateOnly(*parsed);
    // Bought on 10 May 2003 with the current year starting on 1 April 2005, count is 2; the rate
    // is 8.83, so 10000 earns 883.
    const int count =
        vb::Year(context().FinancialYearStart) - vb::Year(GetFinancialYearStartOf(bought));
    if (count < 1) return 0;
    completedYears = count;
    static const Band bands[] = {
        {vb::DateSerial(1989, 4, 1), vb::DateSerial(1998, 12, 31), GetNSCRate1989},
        {vb::DateSerial(1999, 1, 1), vb::DateSerial(2000, 1, 14), GetNSCRate1999},
        {vb::DateSerial(2000, 1, 15), vb::DateSerial(2001, 2, 28), GetNSCRate2000},
        {vb::DateSerial(2001, 3, 1), vb::DateSerial(2002, 2, 28), GetNSCRate2001},
        {vb::DateSerial(2002, 3, 1), vb::DateSerial(2003, 2, 28), GetNSCRate2002},
        {vb::DateSerial(2003, 3, 1), vb::Date{}, GetNSCRate2003},
    };
    double rate = 0;
    for (const Band& b : bands) {
        if (bought >= b.first && (b.last.serial == 0 || bought <= b.last)) {
            rate = b.rate(count);
            break;
        }
    }
    // Reached with no matching band or no rate for the year; completedYears keeps its count.
    if (rate <= 0) return 0;
    return RoundOff(amount * rate / 100, 0);
}

}  // namespace tds
