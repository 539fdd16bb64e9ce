#include "testing/context_fixture.h"

#include <string>

namespace tds::testing {

Context& useTestDatabases(const TestDatabases& dbs) {
    resetContext();
    Context& ctx = context();
    ctx.CompanyDatabase = dbs.company;
    ctx.TdsDatabase = dbs.tds;
    ctx.TempDatabase = dbs.temp;
    ctx.AssessmentYear = dbs.assessmentYear;
    // ... and the financial year's dates, as a host's SetFinancialYear does.
    const int year = std::stoi(dbs.assessmentYear.substr(0, 4));
    ctx.FinancialYearStart = vb::DateSerial(year - 1, 4, 1);
    ctx.FinancialYearEnd = vb::DateSerial(year, 3, 31);
    return ctx;
}

}  // namespace tds::testing
