// The databases the builders make hold the tables and stored queries the
// component reads and writes, under their names and with their columns.
#include "schema/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vb/date.h"
#include "platform/vb/strings.h"
#include "testing/db_fixture.h"

namespace tds::schema {
namespace {

using tds::testing::insertRow;
using tds::testing::rowsText;

// Compares names exactly, case included, whereas the test over kTables ignores case. The first
// missing column is reported through ADD_FAILURE and ends the search. The false it then returns
// makes the caller's EXPECT_TRUE fail as well, so one missing column shows up as two failures.
bool hasColumns(db::Database& db, const std::string& table,
                std::initializer_list<const char*> columns) {
    auto fields = db.TableDefs().Fields(table);
    for (const char* c : columns) {
        bool found =
            std::any_of(fields.begin(), fields.end(), [&](const std::string& f) { return f == c; });
        if (!found) {
            ADD_FAILURE() << table << " lacks " << c;
            return false;
        }
    }
    return true;
}

// Lets a kTables row say which database it means while no database exists yet: the table is a
// constant, but the databases belong to the TestDatabases that each test makes. pick turns the
// value into the real one.
enum class Db { Company, Tds, Temp };

// The reference points to a database held by dbs, so dbs must outlive it. Temp is reached through
// default, so an enumerator added to Db needs its own case or it lands in Temp.
db::Database& pick(tds::testing::TestDatabases& dbs, Db which) {
    switch (which) {
        case Db::Company:
            return *dbs.company;
        case Db::Tds:
            return *dbs.tds;
        default:
            return *dbs.temp;
    }
}

// Column names separated by blanks; a "#" stands for each month 1 to 12
// ("#E" is 1E ... 12E, "Owner_#" is Owner_1 ... Owner_12).
std::vector<std::string> expandColumns(std::string_view names) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < names.size()) {
        size_t end = names.find(' ', pos);
        // The last name has no blank after it, so the end of the text closes it; pos then becomes
        // size + 1 and the loop ends.
        if (end == std::string_view::npos) end = names.size();
        const std::string name(names.substr(pos, end - pos));
        pos = end + 1;
        // Two blanks in a row, or a leading one, give an empty name, which is dropped rather than
        // looked up as a column.
        if (name.empty()) continue;
        const size_t hash = name.find('#');
        // Just the first # of a name is looked for, so a name can carry one month mark.
        if (hash == std::string::npos) {
            out.push_back(name);
            continue;
        }
        // The number replaces the mark wherever it stands, without zero padding: "#Acc" has an
        // empty front and gives 1Acc to 12Acc, "S#" gives S1 to S12, and a bare "#" gives the
        // columns 1 to 12.
        for (int m = 1; m <= 12; ++m)
            out.push_back(name.substr(0, hash) + std::to_string(m) + name.substr(hash + 1));
    }
    return out;
}

// Every table the component reads or writes, in each database it is read
// from, with the columns the component uses. "<AY>" is the assessment year,
// "<M>" a payroll month. Names compare without regard to case, as Jet does.
struct TableCase {
    Db db;
    // May hold a mark, which tableName must fill in before the name is looked up.
    const char* table;
    // Written for expandColumns. The list is a minimum: the test looks for each name in the table,
    // so the order is free and further columns in the table do not fail it.
    const char* columns;
};

// Shared by the year's table in the TDS database and the yearless tblDeclaration of the Temp DB,
// so both are held to the same columns. It expands to 32 names: 8 plain ones, 1D to 12D and 1A to
// 12A.
constexpr const char* kDeclarationColumns =
    "TRA_PID Empid DOT TDSHead TDSHeadDescription Decalartion Actual Remarks #D #A";
// Used for the settings table of the TDS database and for its copy in the Temp DB; a column added
// here is demanded of both.
constexpr const char* kSettingsColumns =
    "EarningHead TDSCode IsSingleUpdate MaximumExemption MonthlyExemption RepeatLastMonth "
    "IsOnSpotDed";
// Expands to 63 names: 15 plain ones and four month groups of 12 (#, #A, #E, #Acc), 15 + 48 = 63.
// That is also the field count the test demands of ProjectionMaster, so the table may hold these
// columns and no others.
constexpr const char* kProjectionMasterColumns =
    "TblName Description # GroupText T X #A IsSingleUpdate EmpId #E TotalProjected TotalActual "
    "TotalExemption MasterValue FromMonth ToMonth TillMonth #Acc IsReimbursement";

// A table kept in two databases has a row for each, because the columns asked for can differ:
// EmpPP needs Children in the Company database but not in the Temp DB. Names like 2-1 or 269 need
// no brackets here, since the test looks them up through TableDefs and not in SQL.
const TableCase kTables[] = {
    // Company database.
    {Db::Company, "Employee",
     "EmpId FName MName LName FathersName HusbandName PAN DateofBirth Gender DateOfJoining "
     "RetirementDate BCode DPCode DCode GCode"},
    {Db::Company, "EmpPP",
     "EmpId Email Children Flat Premise Road Area Town State Country PinCode"},
    {Db::Company, "CompanyBank",
     "CBankId CBankDescription AccountNo BSRCode CBankAddress ConcernedPerson"},
    {Db::Company, "Branch", "BCode BDescription RegCode PTaxForm"},
    {Db::Company, "Department", "DPCode DPDescription"},
    {Db::Company, "Grade", "GCode GDescription"},
    {Db::Company, "Designation", "DCode DDescription"},
    {Db::Company, "Region", "RegCode RegDescription"},
    {Db::Company, "2-1", "ID Head"},
    {Db::Company, "2-2", "ID Head"},
    {Db::Company, "PayrollData", "Monthval Locked"},
    {Db::Company, "HeadAlias",
     "EarningHead EarningAlias EarningDeduction TDSCode IsSingleUpdate PrintingPrefrenceNo System "
     "IsPF ISEsic reimbursement"},
    {Db::Company, "HeadVirtual",
     "EarningHead EarningAlias TDSCode IsSingleUpdate PrintingPrefrenceNo"},
    {Db::Company, "Reimbursements", "EmpId EarningHead DateOfPayment BillsRaised"},
    {Db::Company, "CalculationTabledetails", "CalculationTableId EarningHead EarningFormula"},
    {Db::Company, "AOPSettings", "AOPSetting_PID Description MonthlyProcessing"},
    {Db::Company, "SupplimentaryPayments", "PayMasterCode PaymentDescripttion FNF System"},
    {Db::Company, "tblTdsInformation",
     "empid TDS TotalLiablity BalanceTax NoofMonths GrossTotalInc AverageRate"},
    {Db::Company, "PageMarginMaster",
     "ReportName TopMargin LeftMargin BottomMargin RightMargin UserDefined"},
    {Db::Company, "Company",
     "Name TAN PAN Flat Premise Road Area Town State StateCode PinCode Country Email STDCode "
     "Telephone tanregno TDSCircle OutlookObject MAPIObject SendThroughMAPI RecMails RecCompany "
     "EmailSSL SMTPServer SenderEmail SenderName CCName CcEmail BCCEmail EmailSubject1 "
     "EmailMessage1 EmailSubject2 EmailMessage2 EmailHTML EncodeTypeMIME EmailPriority "
     "EmailReciept EmailLogin EmailPOPLogin EmailUserName EmailPassword POP3Server"},
    // TDS database, one set of tables per assessment year.
    {Db::Tds, "TDSSettings<AY>", kSettingsColumns},
    {Db::Tds, "TDSVersion<AY>", "TDSVersion"},
    {Db::Tds, "tblDeclaration<AY>", kDeclarationColumns},
    {Db::Tds, "ProjectionInformation<AY>",
     "Empid Severe80DD Paid80DDB VerySeniorPaid80DDB PhysicallyHandi80U PhysicallySever80U "
     "IsDirector IsNonMetro HRAMonthly IsManuallySurEcess customisedtaxrate highertaxrate "
     "SeasonalEstablisment Grativity_ActApplicable GratuityRecieved "
     "GratuityRecievedFromEarlierEmployer Grativity_BasicDa Grativity_AverageSalary "
     "LeaveEncashmentRecieved Leave_LegelHeirs LeaveEncashmentRecievedFromOtherEmployee "
     "LeaveEntitledPerYear LeaveAlreadyTaken Leave_AverageSalary"},
    {Db::Tds, "RentFreeAccomdation<AY>",
     "Empid Accom_UnAccom_# Furnished_UnFurnished_# Owned_Leased_# New_Metro_UnMetro_# "
     "Metro_UnMetro_# LeasePaid_# FurnitureCost_#"},
    {Db::Tds, "MotarCar<AY>",
     "Empid MotarCarUsed_# Owner_# Cubic_# Driver_# AmountReimb_# Usage_# OtherCharges_#"},
    {Db::Tds, "DepositSalary<AY>",
     "DepositId DateOfPayment DepositDate InstrumentNo DrawnOnBankId PaidInBankId IncomeTax "
     "Surcharge Ecess InterestAmount OtherTax Fee_234E GrossAmount Q1Int Q2Int Q3Int Q4Int "
     "Q1Others Q2Others Q3Others Q4Others MinorHeadChallan ChallanNo Company CorpNonCorpAll "
     "CustomId TransferVoucher BookEntry Bin_Receiptno SourceID PenaltyAmount "
     "DateOfIncomePayment IsFromAdvance"},
    {Db::Tds, "DepositSalaryDetails<AY>",
     "DepositId EmpId MonthNo Paycode Amount IT Surcharge Ecess"},
    {Db::Tds, "tblTDSAdjustments<AY>", "TRA_PID Empid MonthNo Amount Remarks PaymentCode"},
    {Db::Tds, "tblNSCData<AY>", "Empid dt Investment InterestAmount CompletedYrs"},
    {Db::Tds, "ReturnInfo<AY>",
     "Quarter Branch TypeOfDeducter ChangeOfTAN NameR DesignationR FlatR PremiseR RoadR AreaR "
     "TownR StateR StateCodeR PinCodeR EmailIdR StdCodeR TelephoneR ChangeOfNameR Place MobileNo "
     "PANR StdCode_D_A Mobile_D_A Email_D_A STDCode_R_A Mobile_R_A Email_R_A "
     "AccountOfficeIdentification IsRegularStatmentFiledEarlier PreviousReceiptNo"},
    {Db::Tds, "CertificateInfo<AY>",
     "Name FathersName Place Designation Q1 Q2 Q3 Q4 CitAdd CitCity CitPincode"},
    {Db::Tds, "tbl_dates", "EmpId Monthval DateOfPayment DateOfTaxDeduction"},
    // Temp DB: the repeated masters and heads, the settings copy, the month
    // tables, and the work and result tables of the projection.
    {Db::Temp, "Employee",
     "EmpId FName MName LName FathersName HusbandName Gender DateOfBirth PAN DateOfJoining "
     "RetirementDate BCode DPCode DCode GCode"},
    {Db::Temp, "EmpPP", "EmpId Email Flat Premise Road Area Town State Country PinCode"},
    {Db::Temp, "CompanyBank", "CBankId CBankDescription BSRCode"},
    {Db::Temp, "Branch", "BCode BDescription RegCode PTaxForm"},
    {Db::Temp, "Department", "DPCode DPDescription"},
    {Db::Temp, "Grade", "GCode GDescription"},
    {Db::Temp, "Designation", "DCode DDescription"},
    {Db::Temp, "Region", "RegCode RegDescription"},
    {Db::Temp, "HeadAlias", "EarningHead EarningAlias EarningDeduction PrintingPrefrenceNo"},
    {Db::Temp, "HeadVirtual", "EarningHead EarningAlias PrintingPrefrenceNo"},
    {Db::Temp, "PayrollData", "Monthval Locked"},
    {Db::Temp, "TDSSettings<AY>", kSettingsColumns},
    {Db::Temp, "PayMaster<M>", "EmpId BCode DPCode GCode DCode ForFNF S#"},
    {Db::Temp, "PayDetails<M>", "EmpId PayCode DT30 GrossSalary TotalDeductions NetPay"},
    {Db::Temp, "SalaryStructureDefault", "Empid EarningHead Amount"},
    {Db::Temp, "ProjectionMaster", kProjectionMasterColumns},
    {Db::Temp, "tempProjectionMaster", kProjectionMasterColumns},
    {Db::Temp, "ProjectionReport", "EmpId Tbl Total Taxable ExtraText"},
    {Db::Temp, "ProjDetail", "Empid # #A T x TblName Description GroupText IsSingleUpdate"},
    {Db::Temp, "NewProjection1",
     "Empid Srno Heading Group Amount1 Amount2 Total IsBold ISUpperLine ProjectedMonth "
     "ActualMonth"},
    {Db::Temp, "tbl_OnSpotTDS",
     "Empid TotalLiablity TdsDeducted BalanceTax BalancePerMonth BalanceMonth"},
    {Db::Temp, "tblTemp_ProjectionNotes", "Emp_fid Group Notes"},
    {Db::Temp, "tblInterestFreeLoan",
     "LDID_F OpeningAmt ReceivedAmt BalanceAmt IntReceived IntIncomeTax zMonthYear Remarks"},
    {Db::Temp, "LoanDistribution",
     "LDID EmpId LCode LoanDate AmountTaken SBIRATEAY0910 SBIRATEAY1011 SBIRATEAY1112 "
     "SBIRATEAY1213 SBIRATEAY1314 SBIRATEAY1415 SBIRATEAY1516 SBIRATEAY1617 SBIRATE "
     "IsConnectToTDS InterestRate InstallmentAmount FixedInt MaximumDeduction ISUS24NEW"},
    {Db::Temp, "LoanRecovered", "LDID Monthval Amount Interest"},
    {Db::Temp, "Loan", "LCode LDescription"},
    {Db::Temp, "2-3", "ID Head"},
    {Db::Temp, "11", "Id Head"},
    {Db::Temp, "14-1", "id Head"},
    {Db::Temp, "0", "ID Head"},
    {Db::Temp, "T2-1-21", "ID ToWidowOrLegalHeirs"},
    {Db::Temp, "tblDeclaration", kDeclarationColumns},
    {Db::Temp, "DepositSalary", "DepositId DateOfIncomePayment PenaltyAmount TransferVoucher"},
    {Db::Temp, "269",
     "RefNo TDANo AY AO Name Flat Premises Road Area Town State pin PAN NatureOfPayment Code "
     "Section DateofPayment IT Surchare ECess Interest Penalty Others Total Crores Lacs Thousands "
     "Hundreds Tens Units ChequeNo ChequeDate DrawnOn IntoBankName lastdate NonResident"},
    {Db::Temp, "form16",
     "ReportId Deductername erFlat erPRemise erRoad erArea erTown erState ercountry ERPinCode "
     "erpan TDNO TDSCircle empid DeducteeName EEDesignation EEPAn HousingLoanInterest "
     "FromthePeriod ToThePeriod TaxOnPerqs TaxIncluSurcharge f1a f1b f1c f2 f4a f4b f4c f7 f10 "
     "f12 f13Releif f13IIa f13IIb f13III f15 f16 fTDSOthers FinalRebate Rebate88D "
     "fPreviousEmpIncome Q1Ded Q2Ded Q3Ded Q4Ded QTotDed Q1Dep Q2Dep Q3Dep Q4Dep QTotDep Place "
     "RefNo Date Signatory Designation son Father Desi Amount Inwords AssessmentYear f8 f11 "
     "Rebate87A"},
    {Db::Temp, "Form16Details",
     "ReportId DateOfPayment BankDesc ChequeNo ChallanNo AmountPaid IncomeTax Surcharge Ecess"},
    {Db::Temp, "Form16F2", "reportid Id Head Amount"},
    {Db::Temp, "form16f9", "reportid Id Head GAmount QAmount DAmount DType"},
    {Db::Temp, "Perks12BA",
     "empid Nameofemployer AddressEmployer nameofemployee DesignationEmployee AssementYear TAN "
     "TDSCircle FinancialYear PANofEmp SalaryIncome TaxDeduFromSal TotalTaxPaid ISEMPDIRECTOR "
     "1ValueOfPerq 1AmountPaidbuEmp 1AmountTaxa 17ValueOfPerq 17AmountPaidbuEmp 17AmountTaxa "
     "18TotalValueOfperq 18TotalAmountPaidbEmp 18TotalAmountTaxa 19TotalValuesofProfitinLieave "
     "19TotalValueProfitinleavePaid 19TotalProfitinLeaveTax Place DateOfIssue declartionname "
     "DeclartionFatherName declartiondesignation"},
    {Db::Temp, "NewReturnFileHeader", "F1 F2 F5"},
    {Db::Temp, "NewReturnBatchHeader", "F1 F2"},
    {Db::Temp, "NewReturnChallanHeader", "F1 F2 F18"},
    {Db::Temp, "NewReturnDeductee", "F1 F2 F23 F24 F25"},
    {Db::Temp, "NewReturnSalaryDetails", "F1 F2 F11 F12 16II 16III 80CCE 80OTHERS"},
};

// Works on its own copy of the name and returns it unchanged when it holds no mark. For the
// assessment year 20162017, "TDSSettings<AY>" becomes TDSSettings20162017. The month is fixed,
// "PayMaster<M>" giving PayMaster201504, so a test that resolves such names must have the tables
// of 201504 in place.
std::string tableName(const tds::testing::TestDatabases& dbs, std::string name) {
    for (auto [mark, value] :
         {std::pair<std::string, std::string>{"<AY>", dbs.assessmentYear}, {"<M>", "201504"}})
        if (auto at = name.find(mark); at != std::string::npos)
            name.replace(at, mark.size(), value);
    return name;
}

// Takes each row of kTables in two steps: the table must exist, then each expanded column must be
// among its fields. A missing column is noted and the loop goes on, but a missing table ends the
// test, and the rows after it are not looked at.
TEST(Schema, EveryTableHasTheColumnsTheComponentUses) {
    tds::testing::TestDatabases dbs;
    // The rows marked with a payroll month resolve to this one, so its tables must be there before
    // the loop.
    createMonthTables(*dbs.temp, "201504");
    for (const auto& c : kTables) {
        const std::string table = tableName(dbs, c.table);
        SCOPED_TRACE(table);
        db::Database& db = pick(dbs, c.db);
        ASSERT_TRUE(db.TableDefs().Exists(table));
        const auto fields = db.TableDefs().Fields(table);
        for (const auto& column : expandColumns(c.columns))
            EXPECT_TRUE(
                std::any_of(fields.begin(), fields.end(),
                            [&](const std::string& f) { return vb::EqualsIgnoreCase(f, column); }))
                << "missing column " << column;
    }
    // Form 12BA sets 76 columns of its row.
    EXPECT_EQ(dbs.temp->TableDefs().Fields("Perks12BA").size(), 76u);
    // The March-to-February rebuild copies the 63 columns between the two.
    EXPECT_EQ(dbs.temp->TableDefs().Fields("ProjectionMaster").size(), 63u);
    // Here the spelling must agree to the letter, case included, unlike in the loop above.
    EXPECT_EQ(dbs.temp->TableDefs().Fields("ProjectionMaster"),
              dbs.temp->TableDefs().Fields("tempProjectionMaster"));
}

// The stored queries of the Temp DB open, with the columns their readers use.
TEST(Schema, StoredQueriesOpenWithTheirColumns) {
    tds::testing::TestDatabases dbs;
    const std::pair<const char*, const char*> queries[] = {
        {"rptNewProjection2",
         "Empid Srno Heading Total DateOfJoining DCode PAN FName MName LName DDescription"},
        {"QryProjectionReport", "Empid Tbl Total Taxable ExtraText"},
        {"qryPerksInstallmentAlreadyPaid", "LDID AmountPaid"},
        {"qryPerksLoanGiven",
         "LDID EmpId LCode LoanTakenOn LoanAmount SBIRATE SBIRATEAY0910 SBIRATEAY1011 "
         "SBIRATEAY1112 SBIRATEAY1213 SBIRATEAY1415 SBIRATEAY1516 SBIRATEAY1617 SBIRATEAY1314 "
         "IsConnectToTDS InterestRate InstallmentAmount FixedInt MaximumDeduction"},
        {"qryPerksLoanRecovered", "LDID SumOfAmount LoanRecoveredOn SumOfInterest"},
        {"rptInterestFreePerks",
         "EmpId Name LDescription LoanDate AmountTaken SBIRATE SBIRATEAY0910 SBIRATEAY1011 "
         "SBIRATEAY1112 OpeningAmt ReceivedAmt BalanceAmt IntReceived IntIncomeTax zMonthYear "
         "Remarks InstallmentAmount"},
        {"qryDeclaration", "TRA_PID Empid TDSHead Decalartion Actual Remarks FName MName LName"},
        {"rptDeclaration",
         "EmpId FName MName LName FathersName HusbandName Gender DateOfBirth DateOfJoining PAN "
         "Flat Premise Road Area Town State Country PinCode DPDescription GDescription "
         "DDescription BDescription"},
        {"qryPerks12BA", "empid Nameofemployer 1ValueOfPerq 19TotalProfitinLeaveTax DateOfIssue"},
    };
    for (const auto& [query, columns] : queries) {
        SCOPED_TRACE(query);
        // Checked first so that an absent query is reported as such and not as an error on opening
        // it.
        ASSERT_TRUE(dbs.temp->QueryDefs().Exists(query));
        // A stored query can exist and still fail to open, for instance when a table or column it
        // names is gone, so it is opened and not just looked up. The test adds no rows, as it
        // checks columns alone.
        auto rs = dbs.temp->OpenRecordset(std::string("SELECT * FROM ") + query);
        for (const auto& column : expandColumns(columns))
            EXPECT_TRUE(rs.HasField(column)) << "missing column " << column;
    }
}

// Fixes the year in the call and spells the expected names out in full, so the suffix is compared
// with literal text and not with dbs.assessmentYear, as happens through tableName. tbl_dates
// stands in the list without a suffix because its name carries no year.
TEST(Schema, YearTablesCarryTheAssessmentYear) {
    tds::testing::TestDatabases dbs("20162017");
    for (const char* t : {"TDSSettings20162017", "TDSVersion20162017", "tblDeclaration20162017",
                          "ProjectionInformation20162017", "RentFreeAccomdation20162017",
                          "MotarCar20162017", "DepositSalary20162017",
                          "DepositSalaryDetails20162017", "tblTDSAdjustments20162017", "tbl_dates"})
        EXPECT_TRUE(dbs.tds->TableDefs().Exists(t)) << t;
    EXPECT_TRUE(hasColumns(*dbs.tds, "TDSSettings20162017",
                           {"EarningHead", "TDSCode", "IsSingleUpdate", "MaximumExemption",
                            "MonthlyExemption", "RepeatLastMonth", "IsOnSpotDed"}));
    EXPECT_TRUE(hasColumns(
        *dbs.tds, "tblDeclaration20162017",
        {"TRA_PID", "Empid", "DOT", "TDSHead", "Decalartion", "Actual", "1D", "12D", "1A", "12A"}));
    // Months of one and two digits are sampled, which shows that the number is not padded:
    // FurnitureCost_1, not FurnitureCost_01.
    EXPECT_TRUE(hasColumns(*dbs.tds, "RentFreeAccomdation20162017",
                           {"Accom_UnAccom_4", "New_Metro_UnMetro_12", "FurnitureCost_1"}));
    EXPECT_TRUE(hasColumns(*dbs.tds, "MotarCar20162017", {"MotarCarUsed_4", "OtherCharges_3"}));
    // A second year joins the same file.
    createTdsYearTables(*dbs.tds, "20172018");
    // Creating a year must work on a file that already holds another year's tables and tbl_dates,
    // whose name does not change with the year.
    EXPECT_TRUE(dbs.tds->TableDefs().Exists("TDSSettings20172018"));
}

TEST(Schema, TempDbHoldsWorkTablesQueriesAndMonths) {
    tds::testing::TestDatabases dbs;
    for (const char* t :
         {"ProjectionMaster", "tempProjectionMaster", "ProjectionReport", "ProjDetail",
          "NewProjection1", "tbl_OnSpotTDS", "tblTemp_ProjectionNotes", "tblInterestFreeLoan",
          "tblDeclaration", "DepositSalary", "TDSSettings20162017", "Employee", "LoanDistribution",
          "2-3", "14-1"})
        EXPECT_TRUE(dbs.temp->TableDefs().Exists(t)) << t;
    EXPECT_TRUE(hasColumns(*dbs.temp, "ProjectionMaster",
                           {"TblName", "1", "12", "1E", "12Acc", "MasterValue", "TillMonth"}));
    // The sheet's lines are numbered by the table in the order they are added.
    insertRow(*dbs.temp, "NewProjection1", {{"Empid", "E1"}, {"Heading", "Income Tax"}});
    // Neither insert gives Srno, so the 1 and 2 expected below can come from nowhere but the
    // table.
    insertRow(*dbs.temp, "NewProjection1", {{"Empid", "E1"}, {"Heading", "(+)Surcharge"}});
    // rowsText puts a bar between the fields of a row and a semicolon between rows. The query
    // spells the table NEwProjection1, so it also relies on table names being matched without
    // regard to case.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT Srno, Heading FROM NEwProjection1 ORDER BY Srno"),
              "1|Income Tax;2|(+)Surcharge");

    createMonthTables(*dbs.temp, "201504");
    EXPECT_TRUE(hasColumns(*dbs.temp, "PayDetails201504", {"EmpId", "PayCode", "DT30", "NetPay"}));
    EXPECT_TRUE(hasColumns(*dbs.temp, "PayMaster201504", {"EmpId", "ForFNF", "S1"}));
}

// A Jet Yes/No field is never Null: in every table of the three databases a
// row added without its Yes/No columns reads them as False, so conditions such
// as ForFNF=False and TransferVoucher=False select it.
TEST(Schema, YesNoColumnsAreFalseUnlessSet) {
    tds::testing::TestDatabases dbs;
    // Makes the month tables part of the sweep below, which goes by the table names it finds in
    // each database.
    createMonthTables(*dbs.temp, "201504");
    insertRow(*dbs.temp, "PayMaster201504", {{"EmpId", "E1"}});
    // Were ForFNF Null, the comparison would yield Null rather than true and the WHERE clause
    // would drop the row.
    EXPECT_EQ(rowsText(*dbs.temp, "select EmpId from PayMaster201504 where ForFNF=False"), "E1");
    insertRow(*dbs.tds, "DepositSalary20162017", {{"DepositId", 7}});
    EXPECT_EQ(rowsText(*dbs.tds,
                       "Select DepositId from DepositSalary20162017 where TransferVoucher=False"),
              "7");

    int booleans = 0;
    // The variable db does not get in the way of db::FieldKind below, since a name followed by ::
    // is looked up among namespaces and types. The pointers are borrowed; dbs keeps ownership.
    for (db::Database* db : {dbs.company.get(), dbs.tds.get(), dbs.temp.get()}) {
        for (const std::string& table : db->TableDefs().Names()) {
            SCOPED_TRACE(table);
            // Brackets are needed because some table names, such as 2-1 and 269, are not plain SQL
            // identifiers.
            auto rs = db->OpenRecordset("SELECT * FROM [" + table + "]");
            // Adds a row with no field set, so that what is read back is what the table itself
            // supplies. Each table must therefore accept an entirely empty row; a required column
            // without a default would break the sweep here.
            rs.AddNew();
            rs.Update();
            // The row just added has to be made current before it is read. PayMaster201504 and
            // DepositSalary20162017 already hold a row from above, so it is the last row that
            // counts, not the first.
            rs.MoveLast();
            for (int i = 0; i < rs.FieldCount(); ++i) {
                if (rs.Fields(i).Kind() != db::FieldKind::Boolean) continue;
                ++booleans;
                EXPECT_EQ(tds::testing::variantText(rs.Fields(i).Value()), "False")
                    << rs.Fields(i).Name();
            }
        }
    }
    // A floor and not an exact count, so a new Yes/No column does not break the test. It fails if
    // Kind stops reporting Boolean, in which case the loop would compare nothing and pass.
    EXPECT_GT(booleans, 100);
}

// The employees' e-mail addresses are EmpPP's: a join of the two reads EMAIL
// without naming its table, Null for an employee without particulars.
TEST(Schema, EmployeeEmailComesFromPersonalParticulars) {
    tds::testing::TestDatabases dbs;
    tds::testing::addEmployee(dbs, {.empId = "E1"});
    // E2 gets no EmpPP row and is the case that must come out as Null.
    tds::testing::addEmployee(dbs, {.empId = "E2"});
    insertRow(*dbs.company, "EmpPP", {{"EmpId", "E1"}, {"Email", "e1@example.in"}});
    // EMAIL without a table name resolves only while just one of the joined tables has such a
    // column; an Email in Employee would make it ambiguous, which is why the loop below demands a
    // count of 0. The LEFT JOIN keeps E2 in the result.
    EXPECT_EQ(rowsText(*dbs.company,
                       "SELECT employee.EmpId, EMAIL FROM employee LEFT JOIN EmpPP ON "
                       "employee.EmpId = EmpPP.EmpId ORDER BY employee.EmpId"),
              "E1|e1@example.in;E2|Null");
    for (db::Database* db : {dbs.company.get(), dbs.temp.get()}) {
        const auto fields = db->TableDefs().Fields("Employee");
        EXPECT_EQ(
            std::count_if(fields.begin(), fields.end(),
                          [](const std::string& f) { return vb::EqualsIgnoreCase(f, "Email"); }),
            0);
    }
}

// Calls three fixture helpers and reads their effect back with SQL: the employee and the payroll
// month from the Company database, the head's TDS code from the year's settings in the TDS
// database, and the amounts from the Temp DB.
TEST(Schema, FixturesFillTheDatabases) {
    tds::testing::TestDatabases dbs;
    tds::testing::addEmployee(dbs, {.empId = "E1", .dateOfBirth = vb::DateSerial(1950, 5, 1)});
    tds::testing::addPayHead(dbs, {.earningHead = "101", .alias = "Basic", .tdsCode = "T2-1-1"});
    tds::testing::addPayrollMonth(dbs, "201504",
                                  {{.empId = "E1", .amounts = {{"101", 20000}, {"DT30", 500}}}});
    // DateSerial(1950, 5, 1) must come back as the same day; rowsText shows dates year first.
    EXPECT_EQ(rowsText(*dbs.company, "SELECT EmpId, DateofBirth FROM Employee"), "E1|1950-05-01");
    EXPECT_EQ(
        rowsText(*dbs.tds, "SELECT TDSCode FROM TDSSettings20162017 WHERE EarningHead = '101'"),
        "T2-1-1");
    // Without brackets, 101 would be read as a number and not as the column. The employee was
    // added as E1 and is asked for as e1, so the text comparison has to ignore case, as Jet's
    // does.
    EXPECT_EQ(rowsText(*dbs.temp, "SELECT [101], DT30 FROM PayDetails201504 WHERE EmpId = 'e1'"),
              "20000|500");
    EXPECT_EQ(rowsText(*dbs.company, "SELECT Monthval FROM PayrollData"), "201504");
}

}  // namespace
}  // namespace tds::schema
