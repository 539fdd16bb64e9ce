// One employee's Form 12BA row on real databases.
#include "certificates/perks12ba_record.h"

#include "certificates/certificate_fixture_test.h"

namespace tds::certificates_test {
namespace {

// Fixture for certificate rows: generate writes an employee's row, then item and totals read it
// back from the Temp database as text joined with bars, with Null for an unset column. Rows are
// found by empid, so the employees within one test need different ids.
class Perks12BATest : public CertificateTest {
  protected:
    // The place and the declaring person that the header test expects are not among the fields
    // generate fills; they come from the data set up here.
    void SetUp() override {
        CertificateTest::SetUp();
        storeCertificateInfo();
    }
    // gross is a Variant so that a test can pass text instead of a number. The date of issue is
    // fixed at 31 May 2016.
    void generate(const std::string& emp, const vb::Variant& gross = 500000.0) {
        Perks12BAHeader h;
        h.empid = emp;
        h.Nameofemployer = "O'Neil & Sons Engineering";
        h.addressofemployer = "Plot 7, MG Road";
        h.nameofemployee = "Asha  Rao";
        h.AssessmentYear = "20162017";
        h.FinancialYear = "2015-2016";
        h.GrossSalary = gross;
        // Because the two tax figures differ, the header test can tell which one is used: it
        // expects 68100 both as tax deducted and as total tax paid, and 999 in neither column.
        h.TaxDeductedFromSal = 68100;
        h.TaxpaidbyEmp = 999;
        h.DateofPayment = "01/04/2007";
        h.IsDirector = true;
        GeneratePerks12Ab(h, vb::DateSerial(2016, 5, 31));
    }
    // The column names start with the item number, so they need brackets: n = 16 reads
    // [16ValueOfPerq] and its two neighbours. The id is put into the SQL as it stands and must
    // hold no apostrophe.
    std::string item(const std::string& emp, int n) {
        const std::string k = std::to_string(n);
        return rowsText(*dbs.temp, "SELECT [" + k + "ValueOfPerq], [" + k + "AmountPaidbuEmp], [" +
                                       k + "AmountTaxa] FROM Perks12BA WHERE empid = '" + emp +
                                       "'");
    }
    std::string totals(const std::string& emp) {
        return rowsText(
            *dbs.temp,
            "SELECT [18TotalValueOfperq], [18TotalAmountPaidbEmp], [18TotalAmountTaxa], "
            "[19TotalValuesofProfitinLieave], [19TotalValueProfitinleavePaid], "
            "[19TotalProfitinLeaveTax] FROM Perks12BA WHERE empid = '" +
                emp + "'");
    }
};

// What the employee paid is the value less the chargeable amount: 48000 - 40000 gives 8000, and
// 10000 - 12000 gives -2000. In the case with two items the loan's 700 is seen only through the
// total, 700 + 900 = 1600.
TEST_F(Perks12BATest, ItemsTotalsAndTheirHeadCodes) {
    struct Case {
        const char* what;
        // Head code, total and taxable amount, in the order result takes them.
        std::vector<std::tuple<const char*, double, double>> rows;
        int item;
        const char* amounts;  // value|paid|chargeable of the item
        const char* totals;   // 18 and 19
    } cases[] = {
        {"rent-free accommodation alone",
         {{"T2-3-1", 60000, 60000}},
         1,
         "60000|0|60000",
         "60000|0|60000|Null|Null|Null"},
        {"the payroll's accommodation replaces the projected one and counts once",
         {{"T2-3-1", 60000, 60000}, {"T2-3-1RFA", 48000, 40000}},
         1,
         "48000|8000|40000",
         "48000|8000|40000|Null|Null|Null"},
        {"item 17 fills item 19 and counts once in 18",
         {{"T2-3-29", 10000, 10000}},
         17,
         "10000|0|10000",
         "10000|0|10000|10000|0|10000"},
        {"item 16 takes the chargeable amount as the value",
         {{"T2-3-32", 15000, 3000}},
         16,
         "3000|0|3000",
         "3000|0|3000|Null|Null|Null"},
        {"leave travel adds what the employee paid",
         {{"T2-3-30", 20000, 20000}},
         16,
         "25000|5000|20000",
         "25000|5000|20000|Null|Null|Null"},
        {"a chargeable amount above the value leaves a negative recovery",
         {{"T2-3-3", 10000, 12000}},
         2,
         "10000|-2000|12000",
         "10000|-2000|12000|Null|Null|Null"},
        {"loans are item 5 and stock options item 15",
         {{"T2-3-15", 700, 700}, {"T2-3-35", 900, 900}},
         15,
         "900|0|900",
         "1600|0|1600|Null|Null|Null"},
        {"an unlisted code changes nothing",
         {{"T2-3-12", 5000, 5000}},
         1,
         "Null|Null|Null",
         "0|0|0|Null|Null|Null"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new id per case, E1 to E8, keeps the cases apart in the databases they share.
        const std::string emp = "E" + std::to_string(++n);
        for (const auto& [code, total, taxable] : c.rows) result(emp, code, total, taxable);
        // This receipt is stored for each case but shows only where T2-3-30 has a result: 20000 +
        // 5000 gives the value 25000, with 5000 paid. T2-3-32 also lands in item 16 and must stay
        // at 3000|0|3000.
        insertRow(*dbs.tds, dbs.yearTable("tblDeclaration"),
                  {{"Empid", emp}, {"TDSHead", "T2-3-30Received"}, {"Actual", 5000.0}});
        generate(emp);
        EXPECT_EQ(item(emp, c.item), c.amounts) << c.what;
        EXPECT_EQ(totals(emp), c.totals) << c.what;
    }
}

// Gross salary given as text counts by its leading number: "12,500 rupees" stops at the comma and
// gives 12, "abc" gives 0. The apostrophe, the ampersand and the double space must reach the row
// unchanged.
TEST_F(Perks12BATest, HeaderAndDeclarationColumns) {
    generate("E1", "12,500 rupees");
    generate("E2", "abc");
    EXPECT_EQ(rowsText(*dbs.temp,
                       "SELECT empid, Nameofemployer, AddressEmployer, nameofemployee, "
                       "AssementYear, FinancialYear, SalaryIncome, TaxDeduFromSal, TotalTaxPaid, "
                       "ISEMPDIRECTOR, Place, DateOfIssue, declartionname, DeclartionFatherName, "
                       "declartiondesignation FROM Perks12BA ORDER BY empid"),
              "E1|O'Neil & Sons Engineering|Plot 7, MG Road|Asha  Rao|20162017|2015-2016|12|68100|"
              "68100|True|Pune|2016-05-31| Meera Kulkarni |Vinod Kulkarni|Finance Manager;"
              "E2|O'Neil & Sons Engineering|Plot 7, MG Road|Asha  Rao|20162017|2015-2016|0|68100|"
              "68100|True|Pune|2016-05-31| Meera Kulkarni |Vinod Kulkarni|Finance Manager");
}

// A part of blanks is dropped like an empty one, and " Flat 2 " loses its outer blanks. Six empty
// parts give an empty address without stray commas.
TEST(EmployerAddress, PartsJoinedWithCommasSkippingEmptyOnes) {
    struct Case {
        std::vector<std::string> parts;
        const char* address;
    } cases[] = {{{"Plot 7", "", "MG Road", " ", "Pune", "Maharashtra"},
                  "Plot 7, MG Road, Pune, Maharashtra"},
                 {{"", "", "", "", "", ""}, ""},
                 {{" Flat 2 ", "Tower B", "", "", "", ""}, "Flat 2, Tower B"}};
    for (const Case& c : cases) EXPECT_EQ(joinAddressParts(c.parts), c.address);
}

}  // namespace
}  // namespace tds::certificates_test
