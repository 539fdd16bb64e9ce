#pragma once
// The component's context on a test's own databases. Most tests of the
// component start the same way: a context fresh from resetContext() whose
// company, TDS and Temp databases and assessment year are those of the test's
// TestDatabases; the fixtures add what their windows read beyond that.
#include "core/context.h"
#include "testing/db_fixture.h"

namespace tds::testing {

// Resets the context and hands it the three databases, their year and the
// financial year's dates; returns it for the settings a test adds.
Context& useTestDatabases(const TestDatabases& dbs);

// A DatabaseTest whose context is on its databases for the length of each
// test and reset after it.
class ContextTest : public DatabaseTest {
  protected:
    void SetUp() override { useTestDatabases(dbs); }
    void TearDown() override { resetContext(); }
};

}  // namespace tds::testing
