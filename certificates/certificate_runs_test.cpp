// The two certificate runs apart from their window: each employee of the
// host's filter in the host's order, a stop that keeps the forms built, and
// the employer's particulars on every Form 12BA.
#include "certificates/certificate_runs.h"

#include "certificates/certificate_fixture_test.h"
#include "platform/vb/vb_error.h"

namespace tds::certificates_test {
namespace {

class CertificateRunsTest : public CertificateTest {
  protected:
    void SetUp() override {
        CertificateTest::SetUp();
        addDesignation();
        // E2 goes in before E1, so the lists expected below, with E1 first, do not follow the
        // order of insertion.
        for (const char* id : {"E2", "E1"}) {
            addEmployee(id, std::string("Name") + id, "", "Rao", std::string("ABCPR000") + id);
            result(id, "T2-1", 100000, 100000);
            result(id, "T30", 10000, 10000);
        }
    }
    const vb::Date issued = vb::DateSerial(2016, 5, 20);
};

TEST_F(CertificateRunsTest, Form16ForEachEmployeeInOrderAndAStopKeepsThoseBuilt) {
    // A row from an earlier run, with an id the new run does not reach; it survives only if the
    // tables are not emptied.
    insertRow(*dbs.temp, "Form16", {{"ReportId", 9}, {"empid", "OLD"}});
    EXPECT_EQ(BuildForm16s(issued, nullptr), std::optional<std::string>(",1|E1,2|E2"));
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT ReportId, empid FROM Form16 ORDER BY ReportId"),
              "1|E1;2|E2");

    std::vector<std::string> told;
    EXPECT_EQ(BuildForm16s(issued,
                           [&](const std::string& empId) {
                               // Refusing at the first call shows that progress is asked after
                               // each form, not at the end: E1 is told and stored, E2 never
                               // starts. The two rows of the run above are gone because this run
                               // emptied the tables too.
                               told.push_back(empId);
                               return false;
                           }),
              std::nullopt);
    EXPECT_EQ(told, std::vector<std::string>{"E1"});
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT ReportId, empid FROM Form16"), "1|E1");
}

TEST_F(CertificateRunsTest, Form12BAForTheFilterCarriesTheEmployer) {
    // The filter is SQL text with its own WHERE; E1 matches nothing in it and gets neither a list
    // entry nor a row.
    context().PassedEmpsFilter = " where EmpId in ( 'E2')";
    EXPECT_EQ(BuildPerks12BAs(issued), ",|E2");
    // The company's Premise is empty, and the joined address shows no stray comma for it.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT empid, AddressEmployer, FinancialYear FROM Perks12BA"),
              "E2|Plot 7, MG Road, Pune, Maharashtra|2015-2016");
}

TEST_F(CertificateRunsTest, Form12BAWithoutACompanyRowWritesNothing) {
    dbs.company->Execute("DELETE FROM Company");
    try {
        BuildPerks12BAs(issued);
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), db::kDbNoCurrentRecord);
    }
    // Both employees are still there, so the zero comes from the employer being read before the
    // first of them.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT COUNT(*) FROM Perks12BA"), "0");
}

}  // namespace
}  // namespace tds::certificates_test
