#pragma once
// Interest on National Savings Certificates (VIII issue) earned in the current
// financial year: six rate tables, one per band of purchase dates, in rupees
// per 100 of purchase price for years 1 to 6 of a certificate.
#include <string>

#include "platform/vb/date.h"

namespace tds {

double GetNSCRate1989(int year);
double GetNSCRate1999(int year);
double GetNSCRate2000(int year);
double GetNSCRate2001(int year);
double GetNSCRate2002(int year);
double GetNSCRate2003(int year);

// 1 April of the financial year that holds `date`.
vb::Date GetFinancialYearStartOf(vb::Date date);

// The interest of the current financial year (the context's
// FinancialYearStart) on `amount` bought on `purchaseDate` (a date text, day
// first), rounded to whole rupees half away from zero. `completedYears`
// receives the financial years from the purchase's to the current one (0 for
// a purchase in the current year or later). A text that is no date gives 0.
double GetNSCInterest(const std::string& purchaseDate, double amount, int& completedYears);

}  // namespace tds
