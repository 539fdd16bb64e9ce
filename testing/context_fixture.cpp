#include "testing/context_fixture.h"

namespace tds::testing {

Context& useTestDatabases(const TestDatabases& dbs) {
    resetContext();
    Context& ctx = context();
    ctx.CompanyDatabase = dbs.company;
    ctx.TdsDatabase = dbs.tds;
    ctx.TempDatabase = dbs.temp;
    ctx.AssessmentYear = dbs.assessmentYear;
    return ctx;
}

}  // namespace tds::testing
