// The certificate look-ups on real databases.
#include "certificates/certificate_lookups.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "platform/db/database.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"
#include "testing/vb_error_number.h"

namespace tds {
namespace {

using tds::testing::insertRow;

class CertificateLookupsTest : public tds::testing::ContextTest {};

// The quote in O'Neil would end a text literal if the id were pasted into the statement; the row
// is found because it is bound.
TEST_F(CertificateLookupsTest, ProjectionRowsByExactCode) {
    insertRow(*dbs.temp, "ProjectionReport",
              {{"EmpId", "O'Neil"},
               {"Tbl", "T17"},
               {"Total", 5.0},
               {"Taxable", 4.0},
               {"ExtraText", "TaxIncludingSurcharge"}});
    // This row has no amounts and no text, so its Null columns must come back as 0, 0 and "".
    insertRow(*dbs.temp, "ProjectionReport", {{"EmpId", "E2"}, {"Tbl", "T17"}});
    ProjectionReportRow row = GetProjectionReportRow("T17", "O'Neil");
    EXPECT_EQ(row.Total, 5);
    EXPECT_EQ(row.Taxable, 4);
    EXPECT_EQ(row.ExtraText, "TaxIncludingSurcharge");
    // Zeros are reached in two ways: E2 has a row of Nulls, while "" and "[T17]" match no row. The
    // bracketed code shows that the comparison takes the code literally.
    for (const auto& [code, emp] :
         {std::pair{"T17", "E2"}, std::pair{"", "O'Neil"}, std::pair{"[T17]", "O'Neil"}}) {
        row = GetProjectionReportRow(code, emp);
        EXPECT_EQ(row.Total + row.Taxable, 0) << code << emp;
        EXPECT_EQ(row.ExtraText, "");
    }
}

TEST_F(CertificateLookupsTest, EmployeeParticulars) {
    insertRow(*dbs.company, "Designation", {{"DCode", "D1"}, {"DDescription", "Accountant"}});
    insertRow(*dbs.company, "Employee",
              {{"EmpId", "E1"},
               {"FName", "Asha"},
               {"LName", "Rao"},
               {"DCode", "D1"},
               {"DateofBirth", vb::DateSerial(1980, 5, 1)},
               {"PAN", "ABCPA1234F"}});
    // No Designation row has the code D9. The LEFT JOIN still returns Ravi, with a Null
    // description; an inner join would make him look like an unknown employee.
    insertRow(*dbs.company, "Employee", {{"EmpId", "E2"}, {"FName", "Ravi"}, {"DCode", "D9"}});
    CertificateEmployeeInfo a = GetEmployeeDetails("E1");
    EXPECT_EQ(a.Name, "Asha  Rao");
    EXPECT_EQ(a.DateofBirth, "01/05/1980");
    EXPECT_EQ(a.DateofJoining, "");
    EXPECT_EQ(a.DDescription, "Accountant");
    EXPECT_EQ(a.PAN, "ABCPA1234F");
    CertificateEmployeeInfo b = GetEmployeeDetails("E2");
    // Both blanks stay when the middle and last names are missing, since the name is not trimmed.
    EXPECT_EQ(b.Name, "Ravi  ");
    EXPECT_EQ(b.DDescription, "");
    CertificateEmployeeInfo none = GetEmployeeDetails("nobody");
    EXPECT_EQ(none.Name + none.PAN + none.DateofBirth, "");
}

TEST_F(CertificateLookupsTest, BankCodesAndHeadCaptions) {
    insertRow(*dbs.company, "CompanyBank", {{"CBankId", "SBI"}, {"BSRCode", "0510001"}});
    // A bank with a Null code answers "", and an unknown bank answers Empty, so a caller can tell
    // the two apart.
    insertRow(*dbs.company, "CompanyBank", {{"CBankId", "NOCODE"}});
    EXPECT_EQ(GetBSRCode("SBI"), vb::Variant("0510001"));
    EXPECT_EQ(GetBSRCode("NOCODE"), vb::Variant(""));
    EXPECT_TRUE(GetBSRCode("0").isEmpty());

    insertRow(*dbs.temp, "11", {{"ID", 8}, {"Head", "80G"}});
    insertRow(*dbs.temp, "0", {{"ID", 5}, {"Head", "Income from other sources"}});
    insertRow(*dbs.temp, "2-3", {{"ID", 1}, {"Head", "Rent-free accommodation"}});
    // Ids 1 and 15 share a table so that a wrong reading of the digits shows: T2-3-15 must take
    // both digits, and T2-3-1RFA must stop at the R and find id 1.
    insertRow(*dbs.temp, "2-3", {{"ID", 15}, {"Head", "Concessional loans"}});
    EXPECT_EQ(GetHeadValue("T11-8"), vb::Variant("80G"));
    EXPECT_EQ(GetHeadValue("T5"), vb::Variant("Income from other sources"));
    EXPECT_EQ(GetHeadValue("T2-3-15"), vb::Variant("Concessional loans"));
    EXPECT_EQ(GetHeadValue("T2-3-1RFA"), vb::Variant("Rent-free accommodation"));
    // Table 11 exists but has no id 99, so the error comes from reading a row that is not there.
    EXPECT_EQ(tds::testing::vbErrorNumber([] { GetHeadValue("T11-99"); }), 3021);
}

}  // namespace
}  // namespace tds
