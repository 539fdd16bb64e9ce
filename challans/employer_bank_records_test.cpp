// The employer banks' record functions on the browse list's record set.
#include "challans/employer_bank_records.h"

#include <gtest/gtest.h>

#include "challans/challan_fixture_test.h"

namespace tds::challantest {
namespace {

using EmployerBankRecordsTest = ChallanTest;

TEST_F(EmployerBankRecordsTest, DeleteRemovesTheCurrentBankAndMovesToTheNext) {
    addBank("03", "Fort Branch", "0510003");
    const char* const kBanks = "Select CBankId from CompanyBank order by CBankId";
    db::Recordset banks = openEmployerBanks();
    findEmployerBank(banks, "02");
    ASSERT_FALSE(banks.NoMatch());
    deleteEmployerBank(banks);
    EXPECT_EQ(banks["CBankId"].toString(), "03");
    EXPECT_EQ(rowsText(*dbs.company, kBanks), "01;03");

    // The last bank: the record set is left after its end.
    deleteEmployerBank(banks);
    EXPECT_TRUE(banks.Eof());
    EXPECT_EQ(rowsText(*dbs.company, kBanks), "01");
    EXPECT_EQ(rowsText(*dbs.temp, kBanks), "01;02;03");  // the Temp DB's copy is not the list's

    // The list read again holds what is left.
    banks.Requery();
    EXPECT_EQ(banks.RecordCount(), 1);
    EXPECT_EQ(banks["CBankId"].toString(), "01");
}

}  // namespace
}  // namespace tds::challantest
