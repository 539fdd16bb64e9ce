// The challan tables: keys, the save of a challan with its distribution, its
// delete, and what is left when either fails half way.
#include "challans/challan_records.h"

#include <gtest/gtest.h>

#include "challans/challan_fixture_test.h"
#include "core/typed_amount.h"
#include "platform/vb/vb_error.h"

namespace tds::challantest {
namespace {

// Runs the challan save, read and delete against the fixture's database and compares whole tables
// as text. In details() a row reads id, employee, month, pay code, amount, income tax, surcharge
// and cess; in challans() it reads id, income tax and gross. Rows are joined by ";", so a missing
// or extra row fails the comparison as surely as a wrong amount.
class ChallanRecordsTest : public ChallanTest {
  protected:
    // The gross follows from the two arguments, 1000 + 30 = 1030 by default, so a test that
    // changes the tax gets a matching total. The blanks around the instrument number are
    // deliberate: the tests expect "123456" back.
    ChallanHeader header(double incomeTax = 1000, double cess = 30) {
        ChallanHeader h;
        h.chequeDateText = "15/01/2016";
        h.depositDateText = "20/01/2016";
        h.instrumentNo = " 123456 ";
        h.drawnOnBankId = "01";
        h.paidInBankId = "02";
        h.incomeTax = incomeTax;
        h.ecess = cess;
        h.grossAmount = incomeTax + cess;
        h.customId = "00042";
        return h;
    }
    std::int32_t save(bool add, std::int32_t id, const std::vector<ChallanDetail>& rows,
                      const ChallanHeader& h) {
        return SaveChallan(*dbs.tds, dbs.assessmentYear, add, id, h, rows);
    }
    std::int32_t save(bool add, std::int32_t id, const std::vector<ChallanDetail>& rows) {
        return save(add, id, rows, header());
    }
    // The schema refuses a detail row of this employee.
    void refuseDetailsOf(const std::string& empId) {
        // RAISE(ABORT) undoes just the refused statement and leaves the transaction open in
        // SQLite, so rows written earlier in the same save vanish only if SaveChallan rolls back.
        dbs.tds->ExecuteScript("CREATE TRIGGER refuse BEFORE INSERT ON " +
                               depositDetailsTable(dbs.assessmentYear) + " WHEN NEW.EmpId='" +
                               empId + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    // Header and detail tables in one text, so a single comparison before and after a failed save
    // covers both.
    std::string everything() {
        return rowsText(*dbs.tds, "Select * from " + depositTable(dbs.assessmentYear)) + "#" +
               details();
    }
};

TEST_F(ChallanRecordsTest, NewKeysFollowTheLargestAndGapsAreNotReused) {
    // Must run while the table is still empty; this is the case with no largest key.
    EXPECT_EQ(GetNewDepositId(), 1);
    for (int id : {1, 2, 7})
        insertRow(*dbs.tds, depositTable(dbs.assessmentYear), {{"DepositId", id}});
    EXPECT_EQ(GetNewDepositId(), 8);
}

// The zero row of E2 and the negative row of E3 must write nothing, while both rows of E1 are
// stored under the new key.
TEST_F(ChallanRecordsTest, AddWritesTheFixedColumnsAndOnlyPositiveRows) {
    ChallanHeader h = header();
    h.transferVoucher = true;
    const std::int32_t id = save(true, 0,
                                 {{"E1", 4, "P", 1030, 1000, 0, 30},
                                  {"E2", 4, "P", 0, 0, 0, 0},
                                  {"E3", 4, "P", -5, 0, 0, 0},
                                  {"E1", 5, "P3", 515, 500, 0, 15}},
                                 h);
    EXPECT_EQ(id, 1);
    // ChallanNo, CorpNonCorpAll, BookEntry, SourceID and PenaltyAmount have no field in
    // ChallanHeader, so these values can only come from the save itself.
    EXPECT_EQ(rowsText(*dbs.tds,
                       "Select DateOfPayment, DepositDate, InstrumentNo, DrawnOnBankId, "
                       "PaidInBankId, ChallanNo, Company, CorpNonCorpAll, CustomId, "
                       "TransferVoucher, BookEntry, SourceID, MinorHeadChallan, "
                       "PenaltyAmount from " +
                           depositTable(dbs.assessmentYear)),
              "2016-01-15|2016-01-20|123456|01|02|281|False|N|00042|True|True|1|200|0");
    EXPECT_EQ(details(), "1|E1|4|P|1030|1000|0|30;1|E1|5|P3|515|500|0|15");
}

TEST_F(ChallanRecordsTest, DatesAreStoredAsDatesAndReadBackAsTheBoxShowsThem) {
    ChallanHeader h = header();
    h.chequeDateText = "__/__/____";
    // An empty row list is accepted: the header is stored without any distribution.
    const std::int32_t id = save(true, 0, {}, h);
    const ChallanRecord rec = ReadChallanRecord(id);
    EXPECT_EQ(rec.DateOfPayment, "");
    EXPECT_EQ(rec.DepositDate, "20/01/2016");
    // Readers that order by the deposit date order by the date, not the text.
    save(true, 0, {}, [&] {
        ChallanHeader later = header();
        later.depositDateText = "02/12/2015";
        return later;
    }());
    // The second challan's 2 December 2015 comes before the first one's 20 January 2016, so the
    // order is the reverse of the insertion.
    EXPECT_EQ(rowsText(*dbs.tds, "Select DepositId from " + depositTable(dbs.assessmentYear) +
                                     " order by DepositDate"),
              "2;1");
}

TEST_F(ChallanRecordsTest, ModifyReplacesOnlyTheListedRowsOfThatChallan) {
    const std::int32_t first = save(true, 0,
                                    {{"E1", 4, "P", 100, 97, 0, 3},
                                     {"E2", 4, "P", 200, 194, 0, 6},
                                     {"E3", 5, "P", 300, 291, 0, 9}});
    // Has the same employee, month and pay code as a row of the first challan, so a replacement
    // not limited to the challan's own id would show up here.
    const std::int32_t second = save(true, 0, {{"E1", 4, "P", 50, 50, 0, 0}});
    // The window lists E1 and E2 of April only (E3 of May is filtered out);
    // E2's amount is now 0.
    EXPECT_EQ(save(false, first, {{"E1", 4, "P", 150, 146, 0, 4}, {"E2", 4, "P", 0, 0, 0, 0}},
                   header(2000, 60)),
              first);
    // E1 goes from 100 to 150, E2 is listed with 0 and so loses its stored row, E3 is not listed
    // and keeps 300, and challan 2 keeps its 50.
    EXPECT_EQ(details(), "1|E1|4|P|150|146|0|4;1|E3|5|P|300|291|0|9;2|E1|4|P|50|50|0|0");
    EXPECT_EQ(challans(), "1|2000|2060;2|1000|1030");
    (void)second;
}

TEST_F(ChallanRecordsTest, ASaveThatFailsOnItsLastDetailRowLeavesTheChallanAsItWas) {
    const std::int32_t id = save(true, 0, {{"E1", 4, "P", 100, 97, 0, 3}});
    // E3 stands last in both row lists below, so the save has already written other rows when the
    // refusal comes.
    refuseDetailsOf("E3");
    // Taken after the first save and before the failing ones; it is the state both failures must
    // return to.
    const std::string before = everything();
    // Modify: header rewritten, E1 replaced, then E3 refused.
    EXPECT_THROW(save(false, id, {{"E1", 4, "P", 500, 485, 0, 15}, {"E3", 4, "P", 10, 10, 0, 0}},
                      header(5000, 150)),
                 vb::VbError);
    EXPECT_EQ(everything(), before);
    // Add: no header row is left behind either.
    EXPECT_THROW(save(true, 0, {{"E1", 6, "P", 1, 1, 0, 0}, {"E3", 6, "P", 1, 1, 0, 0}}),
                 vb::VbError);
    EXPECT_EQ(everything(), before);
    // A transaction left open would take in later writes, so the level must be back at 0 after
    // both failures.
    EXPECT_EQ(dbs.tds->TransactionLevel(), 0);
}

TEST_F(ChallanRecordsTest, ModifyOfAChallanDeletedMeanwhileFailsAndWritesNothing) {
    // No challan 9 exists. The detail row is valid in itself, so the empty details below show that
    // the missing header stopped the whole save.
    EXPECT_THROW(save(false, 9, {{"E1", 4, "P", 100, 97, 0, 3}}), vb::VbError);
    EXPECT_EQ(details(), "");
}

TEST_F(ChallanRecordsTest, DeleteRemovesBothOrNeither) {
    const std::int32_t a = save(true, 0, {{"E1", 4, "P", 100, 97, 0, 3}});
    const std::int32_t b = save(true, 0, {{"E2", 4, "P", 100, 97, 0, 3}});
    DeleteChallan(*dbs.tds, dbs.assessmentYear, a);
    EXPECT_EQ(challans(), "2|1000|1030");
    EXPECT_EQ(details(), "2|E2|4|P|100|97|0|3");
    // Created only after the first delete, because it refuses the deletion of any header row.
    // Challan 2's detail row must then survive, whichever of the two tables the delete takes
    // first.
    dbs.tds->ExecuteScript("CREATE TRIGGER keep BEFORE DELETE ON " +
                           depositTable(dbs.assessmentYear) +
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(DeleteChallan(*dbs.tds, dbs.assessmentYear, b), vb::VbError);
    EXPECT_EQ(details(), "2|E2|4|P|100|97|0|3");
}

TEST_F(ChallanRecordsTest, ReadingGivesTheStoredRowOrAnEmptyRecord) {
    // Company and minor head are set away from their defaults, false and "200", so a field that is
    // never stored or read back is noticed.
    ChallanHeader h = header();
    h.company = true;
    h.minorHead = "400";
    h.qInt[2] = 12.5;
    const std::int32_t id = save(true, 0, {}, h);
    const ChallanRecord rec = ReadChallanRecord(id);
    EXPECT_EQ(rec.DepositId, id);
    EXPECT_EQ(rec.InstrumentNo, "123456");
    EXPECT_EQ(rec.InstrumentNo2, "123456");
    EXPECT_EQ(rec.DrawnOnBankId, "01");
    EXPECT_TRUE(rec.Company);
    EXPECT_EQ(rec.MinorHeadChallan, "400");
    // The quarter arrays count from 0, so qInt[2] is the third quarter.
    EXPECT_EQ(rec.Q3Int, 12.5);
    EXPECT_EQ(rec.GrossAmount, 1030);

    // An amount kept as text reads by its leading number, as every stored amount.
    dbs.tds->Execute(
        "Update " + depositTable(dbs.assessmentYear) +
        " Set IncomeTax = '1000/-', Ecess = Null Where DepositId = " + std::to_string(id));
    EXPECT_EQ(ReadChallanRecord(id).IncomeTax, 1000);
    EXPECT_EQ(ReadChallanRecord(id).Ecess, 0);

    // Keys start at 1, so a DepositId of 0 tells a caller that the challan was not found.
    const ChallanRecord none = ReadChallanRecord(77);
    EXPECT_EQ(none.DepositId, 0);
    EXPECT_EQ(none.DateOfPayment, "");
    EXPECT_EQ(none.IncomeTax, 0);
    EXPECT_FALSE(none.TransferVoucher);
}

// "Bank (Fort) Branch(A7)" must give A7, not Fort. In "Backwards )x(" the last closing brace
// precedes the last opening one, which gives "" just as a missing brace does.
TEST(ChallanTexts, BankIdsComeFromTheLastBraces) {
    const std::pair<const char*, const char*> cases[] = {
        {"Main Branch(01)", "01"}, {"Bank (Fort) Branch(A7)", "A7"},
        {"No braces", ""},         {"Backwards )x(", ""},
        {"Open only (01", ""},     {"()", ""}};
    for (const auto& [text, id] : cases) EXPECT_EQ(ReturnCodeFromBraceText(text), id) << text;
}

// Commas count only when the whole text is properly grouped, in thousands or in the Indian manner
// ("1,50,000"). Otherwise reading stops at the first comma: "1,5" and "1,500x" both give 1, and
// ",500" gives 0.
TEST(ChallanTexts, TypedAmountsReadGroupedDigitsWhole) {
    const std::pair<const char*, double> cases[] = {
        {"1,500", 1500}, {"1,50,000", 150000}, {" 12,345.50 ", 12345.5},
        {"1030", 1030},  {"12abc", 12},        {"", 0},
        {"1,5", 1},      {"-2,000", -2000},    {",500", 0},
        {"1,500x", 1}};
    for (const auto& [text, value] : cases) EXPECT_EQ(readTypedAmount(text), value) << text;
}

}  // namespace
}  // namespace tds::challantest
