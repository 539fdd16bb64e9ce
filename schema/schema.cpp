/*
 * Builds the SQL that creates the tables and indexes of the company, tax-year and Temp databases
 * and of the monthly payroll tables, and registers the Temp DB's stored queries. Column lists go
 * through createTable and createIndex into one script per database, which the create...Tables
 * functions run; the create...Database functions make the database first. Column functions used
 * twice keep a year's table and its Temp DB copy alike. The statements are plain CREATE, so the
 * tables must not exist yet, tbl_dates excepted. Odd spellings in names are part of the contract
 * with the queries and must change everywhere or nowhere.
 */
#include "schema/schema.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/db/jet_sql.h"
#include "platform/vb/vb_error.h"

namespace tds::schema {
namespace {

// Column types of the DDL.
constexpr const char* kText = "TEXT COLLATE NOCASE";
// No default here: a row added without the figure holds Null, not 0, and arithmetic on Null gives
// Null. Queries that add such columns have to allow for that.
constexpr const char* kNumber = "DOUBLE";
// Integer affinity turns digits handed over as text into a number, so '201504' is stored as 201504
// and compares equal to it.
constexpr const char* kWhole = "INTEGER";
// A Jet Yes/No field is never Null: a row added without it holds False.
constexpr const char* kBool = "BOOLEAN NOT NULL DEFAULT 0";
// SQLite has no date storage of its own; the declared type only tells readers of the schema that
// the column is meant as a date.
constexpr const char* kDate = "DATE";

// The type goes into the statement as it stands, so it may carry a default, a collation or a key
// as well, as Srno in NewProjection1 does.
struct Column {
    std::string name;
    std::string type;
};
using Columns = std::vector<Column>;

// Table and column names are quoted, which names such as 2-1, 1D or Group need to be accepted at
// all. The types and extra are inserted verbatim, so they must be valid SQL. The column list must
// not be empty, as SQLite has no table without columns.
std::string createTable(std::string_view table, const Columns& columns,
                        std::string_view extra = {}) {
    std::string sql = "CREATE TABLE " + db::quoteIdentifier(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += db::quoteIdentifier(columns[i].name) + " " + columns[i].type;
    }
    if (!extra.empty()) sql += ", " + std::string(extra);
    return sql + ");\n";
}

// The name is made of the table and its columns, since SQLite keeps index names unique across the
// whole database: tbl_dates with EmpId and Monthval gives idx_tbl_dates_EmpId_Monthval. The unique
// flag is not part of the name, so a plain and a unique index on the same columns would collide.
std::string createIndex(std::string_view table, std::initializer_list<std::string_view> columns,
                        bool unique = false) {
    std::string name = "idx_" + std::string(table);
    std::string list;
    for (auto c : columns) {
        name += "_" + std::string(c);
        if (!list.empty()) list += ", ";
        list += db::quoteIdentifier(c);
    }
    return std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
           db::quoteIdentifier(name) + " ON " + db::quoteIdentifier(table) + " (" + list + ");\n";
}

// Twelve month columns: prefix + m + suffix for m = 1..12.
void addMonths(Columns& c, std::string_view prefix, std::string_view suffix, const char* type) {
    // An empty prefix with the suffix "D" gives 1D to 12D, and with both empty the columns are
    // just 1 to 12.
    for (int m = 1; m <= 12; ++m)
        c.push_back({std::string(prefix) + std::to_string(m) + std::string(suffix), type});
}

// Takes a whole script of statements, each ended by a semicolon. The order in the string matters:
// an index or an added column has to come after its table.
void run(db::Database& db, const std::string& script) {
    db.ExecuteScript(script);
}

// A head table: the captions of the items of one head code, keyed by the
// item's number. The ID is the key: the steps read every row, so a second row
// of an item (a host filling the table twice) would count that item twice.
std::string headTableDdl(std::string_view table) {
    // The unique index binds only rows that have an ID, as SQLite lets several Nulls stand in a
    // unique index.
    return createTable(table, {{"ID", kWhole}, {"Head", kText}}) +
           createIndex(table, {"ID"}, /*unique=*/true);
}

// ------------------------------------------------------------------ masters
// Employees, the organisation masters, the payroll heads and the processed
// payroll months: in the company database, and repeated by the host in the
// Temp DB, where the heads cache joins HeadAlias and HeadVirtual with the Temp
// DB copy of the settings and the last payroll month is read from PayrollData.
std::string mastersDdl() {
    // createTempTables starts from this same string, so a table added here appears in both
    // databases and must not be created again there: a second CREATE TABLE of the same name fails.
    // A changed column reaches only databases created afterwards, as nothing here alters an
    // existing table.
    std::string s;
    s += createTable("PayrollData", {{"Monthval", kWhole}, {"Locked", kBool}});
    s += createIndex("PayrollData", {"Monthval"});
    // Payroll heads: earning heads (EarningDeduction True) and deduction heads;
    // the settings window lists them with the host's own head code and flags.
    s += createTable("HeadAlias", {{"EarningHead", kText},
                                   {"EarningAlias", kText},
                                   {"EarningDeduction", kBool},
                                   {"TDSCode", kText},
                                   {"IsSingleUpdate", kBool},
                                   {"PrintingPrefrenceNo", kWhole},
                                   {"System", kBool},
                                   {"IsPF", kBool},
                                   {"ISEsic", kBool},
                                   {"reimbursement", kBool}});
    s += createIndex("HeadAlias", {"EarningHead"});
    // Computed heads: never deduction columns of the pay tables.
    s += createTable("HeadVirtual", {{"EarningHead", kText},
                                     {"EarningAlias", kText},
                                     {"TDSCode", kText},
                                     {"IsSingleUpdate", kBool},
                                     {"PrintingPrefrenceNo", kWhole}});
    s += createIndex("HeadVirtual", {"EarningHead"});
    // BCode, DPCode, DCode and GCode point to the rows of Branch, Department, Designation and
    // Grade. No foreign key enforces this, so a code without its master row is accepted here and
    // shows up only as a missing row in queries with inner joins.
    s += createTable("Employee", {{"EmpId", kText},
                                  {"FName", kText},
                                  {"MName", kText},
                                  {"LName", kText},
                                  {"PAN", kText},
                                  {"DateofBirth", kDate},
                                  {"Gender", kText},
                                  {"DateOfJoining", kDate},
                                  {"RetirementDate", kDate},
                                  {"BCode", kText},
                                  {"DPCode", kText},
                                  {"DCode", kText},
                                  {"GCode", kText},
                                  {"FathersName", kText},
                                  {"HusbandName", kText}});
    // Unique because the stored queries join on EmpId: an employee stored twice would double the
    // sheets and declarations. The index takes over the column's NOCASE collation, so e0001 and
    // E0001 count as the same employee.
    s += createIndex("Employee", {"EmpId"}, true);
    // The employee's personal particulars: e-mail address and home address.
    // Employee has no e-mail column of its own, so a join of the two reads
    // EMAIL without naming the table.
    s += createTable("EmpPP", {{"EmpId", kText},
                               {"Email", kText},
                               {"Children", kNumber},
                               {"Flat", kText},
                               {"Premise", kText},
                               {"Road", kText},
                               {"Area", kText},
                               {"Town", kText},
                               {"State", kText},
                               {"Country", kText},
                               {"PinCode", kText}});
    // A plain index, so one row per employee is for the writer to keep. rptDeclaration inner-joins
    // this table: an employee without a row here is absent from it, and one with two rows appears
    // twice.
    s += createIndex("EmpPP", {"EmpId"});
    // This table and the next three master tables each pair a code with its description.
    // rptDeclaration reads Branch, Department, Designation and Grade through inner joins, so all
    // four codes of an employee need a row for the employee to be listed.
    s += createTable(
        "Branch",
        {{"BCode", kText}, {"BDescription", kText}, {"RegCode", kText}, {"PTaxForm", kText}});
    s += createIndex("Branch", {"BCode"});
    s += createTable("Department", {{"DPCode", kText}, {"DPDescription", kText}});
    s += createIndex("Department", {"DPCode"});
    s += createTable("Designation", {{"DCode", kText}, {"DDescription", kText}});
    s += createIndex("Designation", {"DCode"});
    s += createTable("Grade", {{"GCode", kText}, {"GDescription", kText}});
    s += createIndex("Grade", {"GCode"});
    s += createTable("Region", {{"RegCode", kText}, {"RegDescription", kText}});
    s += createIndex("Region", {"RegCode"});
    // Head tables: salary heads [2-1], allowances [2-2].
    for (const char* t : {"2-1", "2-2"}) s += headTableDdl(t);
    // The employer's banks, named on the challans by CBankId.
    s += createTable("CompanyBank", {{"CBankId", kText},
                                     {"CBankDescription", kText},
                                     {"AccountNo", kText},
                                     {"BSRCode", kText},
                                     {"CBankAddress", kText},
                                     {"ConcernedPerson", kText}});
    s += createIndex("CompanyBank", {"CBankId"});
    return s;
}

// The loan tables the perquisite queries read (Temp DB).
std::string loansDdl() {
    std::string s;
    Columns loans = {{"LDID", kText},
                     {"EmpId", kText},
                     {"LCode", kText},
                     {"LoanDate", kDate},
                     {"AmountTaken", kNumber}};
    // One rate column per assessment year, from SBIRATEAY0910 to SBIRATEAY1617. qryPerksLoanGiven
    // names all eight of them one by one, so a further year has to be added there too.
    for (const char* ay : {"0910", "1011", "1112", "1213", "1314", "1415", "1516", "1617"})
        loans.push_back({std::string("SBIRATEAY") + ay, kNumber});
    loans.insert(loans.end(), {{"SBIRATE", kNumber},
                               {"IsConnectToTDS", kBool},
                               {"InterestRate", kNumber},
                               {"InstallmentAmount", kNumber},
                               {"FixedInt", kBool},
                               {"MaximumDeduction", kNumber},
                               {"ISUS24NEW", kText}});
    s += createTable("LoanDistribution", loans);
    s += createIndex("LoanDistribution", {"LDID"});
    s += createIndex("LoanDistribution", {"EmpId"});
    // The month is text here, which is why qryPerksLoanRecovered wraps it in Val before grouping.
    // A loan may have several rows in one month; that query adds them up.
    s += createTable(
        "LoanRecovered",
        {{"LDID", kText}, {"Monthval", kText}, {"Amount", kNumber}, {"Interest", kNumber}});
    s += createIndex("LoanRecovered", {"LDID"});
    s += createTable("Loan", {{"LCode", kText}, {"LDescription", kText}});
    return s;
}

// Shared by the yearly tblDeclaration tables and the Temp DB's tblDeclaration. qryDeclaration
// selects tblDeclaration.*, so a column added here appears in its result without a change to the
// query.
Columns declarationColumns() {
    Columns c = {{"TRA_PID", kWhole},
                 {"Empid", kText},
                 {"DOT", kDate},
                 {"TDSHead", kText},
                 {"TDSHeadDescription", kText},
                 {"Decalartion", kNumber},
                 {"Actual", kNumber},
                 {"Remarks", kText}};
    // Two runs of twelve, 1D to 12D and 1A to 12A, next to the yearly Decalartion and Actual.
    // Nothing in the schema ties the months to the yearly figures.
    addMonths(c, "", "D", kNumber);
    addMonths(c, "", "A", kNumber);
    return c;
}

Columns settingsColumns() {
    // Used for the year's TDSSettings table and for its Temp DB copy, so that both have the same
    // columns in the same order.
    return {{"EarningHead", kText},        {"TDSCode", kText},
            {"IsSingleUpdate", kBool},     {"MaximumExemption", kNumber},
            {"MonthlyExemption", kNumber}, {"RepeatLastMonth", kBool},
            {"IsOnSpotDed", kBool}};
}

// Used for the yearly DepositSalary tables and for the Temp DB's DepositSalary. PenaltyAmount
// alone among the amounts has a default: a row added without it holds 0, while the other amounts
// hold Null.
Columns depositColumns() {
    // The cheque date and the deposit date are dates, whatever the regional
    // order of day and month the person typed them in.
    return {{"DepositId", kWhole},
            {"DateOfPayment", kDate},
            {"DepositDate", kDate},
            {"InstrumentNo", kText},
            {"DrawnOnBankId", kText},
            {"PaidInBankId", kText},
            {"IncomeTax", kNumber},
            {"Surcharge", kNumber},
            {"Ecess", kNumber},
            {"InterestAmount", kNumber},
            {"OtherTax", kNumber},
            {"Fee_234E", kNumber},
            {"GrossAmount", kNumber},
            {"Q1Int", kNumber},
            {"Q2Int", kNumber},
            {"Q3Int", kNumber},
            {"Q4Int", kNumber},
            {"Q1Others", kNumber},
            {"Q2Others", kNumber},
            {"Q3Others", kNumber},
            {"Q4Others", kNumber},
            {"MinorHeadChallan", kText},
            {"ChallanNo", kWhole},
            {"Company", kBool},
            {"CorpNonCorpAll", kText},
            {"CustomId", kText},
            {"TransferVoucher", kBool},
            {"BookEntry", kBool},
            {"Bin_Receiptno", kText},
            {"SourceID", kWhole},
            {"PenaltyAmount", std::string(kNumber) + " DEFAULT 0"},
            {"DateOfIncomePayment", kText},
            {"IsFromAdvance", kBool}};
}

// The printed challan ITNS 281: one row, in the shape of the form.
std::string challanPrintDdl() {
    // The columns are added group by group, text, then amounts, then text again, and keep that
    // order in the table.
    Columns c;
    for (const char* name :
         {"RefNo", "TDANo", "AY", "AO", "Name", "Flat", "Premises", "Road", "Area", "Town", "State",
          "pin", "PAN", "NatureOfPayment", "Code", "Section", "DateofPayment"})
        c.push_back({name, kText});
    for (const char* name : {"IT", "Surchare", "ECess", "Interest", "Penalty", "Others", "Total"})
        c.push_back({name, kNumber});
    // Crores to Units are text, not numbers, so they can hold words as well as digits.
    for (const char* name : {"Crores", "Lacs", "Thousands", "Hundreds", "Tens", "Units", "ChequeNo",
                             "ChequeDate", "DrawnOn", "IntoBankName", "lastdate", "NonResident"})
        c.push_back({name, kText});
    // A name made only of digits needs quotes wherever SQL mentions it. With a single row there is
    // nothing to index.
    return createTable("269", c);
}

// Form 16: one form16 row per employee of a run under its report id, with its
// schedules (challan shares, exempt allowances, chapter VI-A lines) keyed by
// the same id.
std::string form16Ddl() {
    // The report id comes first and is no primary key: form16 holds one row per employee of a run,
    // so one id stands on many rows.
    Columns c = {{"ReportId", kWhole}};
    for (const char* name : {"Deductername", "erFlat", "erPRemise", "erRoad", "erArea", "erTown",
                             "erState", "ercountry", "ERPinCode", "erpan", "TDNO", "TDSCircle",
                             "empid", "DeducteeName", "EEDesignation", "EEPAn"})
        c.push_back({name, kText});
    // Added between the text columns and not with the amounts below, so the number columns do not
    // form one block.
    c.push_back({"HousingLoanInterest", kNumber});
    c.push_back({"FromthePeriod", kText});
    c.push_back({"ToThePeriod", kText});
    for (const char* name : {"TaxOnPerqs", "TaxIncluSurcharge",
                             "f1a",        "f1b",
                             "f1c",        "f2",
                             "f4a",        "f4b",
                             "f4c",        "f7",
                             "f10",        "f12",
                             "f13Releif",  "f13IIa",
                             "f13IIb",     "f13III",
                             "f15",        "f16",
                             "fTDSOthers", "FinalRebate",
                             "Rebate88D",  "fPreviousEmpIncome",
                             "Q1Ded",      "Q2Ded",
                             "Q3Ded",      "Q4Ded",
                             "QTotDed",    "Q1Dep",
                             "Q2Dep",      "Q3Dep",
                             "Q4Dep",      "QTotDep"})
        c.push_back({name, kNumber});
    c.insert(c.end(), {{"Place", kText},
                       {"RefNo", kText},
                       {"Date", kDate},
                       {"Signatory", kText},
                       {"Designation", kText},
                       {"son", kText},
                       {"Father", kText},
                       {"Desi", kText},
                       {"Amount", kNumber},
                       {"Inwords", kText},
                       {"AssessmentYear", kText}});
    // Two plain indexes, as rows are found by the run's report id or by the employee.
    std::string s = createTable("form16", c);
    s += createIndex("form16", {"ReportId"});
    s += createIndex("form16", {"empid"});
    // Several rows may share a report id. ChallanNo is text here, while in the deposit tables it
    // is a whole number, so a join of the two has to convert one side.
    s += createTable("Form16Details", {{"ReportId", kWhole},
                                       {"DateOfPayment", kDate},
                                       {"BankDesc", kText},
                                       {"ChequeNo", kText},
                                       {"ChallanNo", kText},
                                       {"AmountPaid", kNumber},
                                       {"IncomeTax", kNumber},
                                       {"Surcharge", kNumber},
                                       {"Ecess", kNumber}});
    s += createIndex("Form16Details", {"ReportId"});
    // Here and in form16f9 the key is spelled reportid, in form16 ReportId. Column names ignore
    // case in SQLite, so they still match in a join.
    s += createTable("Form16F2",
                     {{"reportid", kWhole}, {"Id", kText}, {"Head", kText}, {"Amount", kNumber}});
    s += createIndex("Form16F2", {"reportid"});
    // The table gets one more column, DType, from form16ScheduleKindsDdl, which has to run after
    // this script.
    s += createTable("form16f9", {{"reportid", kWhole},
                                  {"Id", kText},
                                  {"Head", kText},
                                  {"GAmount", kNumber},
                                  {"QAmount", kNumber},
                                  {"DAmount", kNumber}});
    s += createIndex("form16f9", {"reportid"});
    return s;
}

// The Chapter VI-A lines of Form 16 say whether a line shares the overall
// section 80C limit ("80C") or stands on its own ("80Z").
std::string form16ScheduleKindsDdl() {
    // The value decides which stored query shows the line: qryForm16ChapterVIA80C takes '80C' and
    // qryForm16ChapterVIAOther the rest. A Null satisfies neither = nor <>, so a line written
    // without DType appears in neither part.
    return "ALTER TABLE form16f9 ADD COLUMN DType " + std::string(kText) + ";\n";
}

// Form 16 prints the projection's gross total income (item 8) and total
// income (item 11), and the rebate under section 87A (item 13) apart from the
// tax on total income.
std::string form16IncomeFiguresDdl() {
    std::string s;
    // Three separate statements, since SQLite's ALTER TABLE adds one column at a time. The columns
    // land at the end of form16, after AssessmentYear, in the order f8, f11, Rebate87A.
    for (const char* column : {"f8", "f11", "Rebate87A"})
        s += "ALTER TABLE form16 ADD COLUMN " + std::string(column) + " " + kNumber + ";\n";
    return s;
}

// Form 12BA: one row per employee, the perquisites as items 1 to 17.
std::string perks12BADdl() {
    // The finished table has 76 columns: 51 of them come from the loop over the items, the others
    // are named one by one.
    Columns c;
    for (const char* name :
         {"empid", "Nameofemployer", "AddressEmployer", "nameofemployee", "DesignationEmployee",
          "AssementYear", "TAN", "TDSCircle", "FinancialYear", "PANofEmp"})
        c.push_back({name, kText});
    for (const char* name : {"SalaryIncome", "TaxDeduFromSal", "TotalTaxPaid"})
        c.push_back({name, kNumber});
    c.push_back({"ISEMPDIRECTOR", kBool});
    // Three columns per item, item by item: 1ValueOfPerq, 1AmountPaidbuEmp, 1AmountTaxa, then
    // 2ValueOfPerq and so on up to 17AmountTaxa.
    for (int item = 1; item <= 17; ++item)
        for (const char* part : {"ValueOfPerq", "AmountPaidbuEmp", "AmountTaxa"})
            c.push_back({std::to_string(item) + part, kNumber});
    // The totals 18 and 19 stand outside the loop because their names follow another pattern:
    // 18TotalAmountPaidbEmp against 17AmountPaidbuEmp.
    for (const char* name : {"18TotalValueOfperq", "18TotalAmountPaidbEmp", "18TotalAmountTaxa",
                             "19TotalValuesofProfitinLieave", "19TotalValueProfitinleavePaid",
                             "19TotalProfitinLeaveTax"})
        c.push_back({name, kNumber});
    c.insert(c.end(), {{"Place", kText},
                       {"DateOfIssue", kDate},
                       {"declartionname", kText},
                       {"DeclartionFatherName", kText},
                       {"declartiondesignation", kText}});
    // The index is not unique, so the writer has to remove an employee's earlier row before
    // writing a new one to keep one row each.
    return createTable("Perks12BA", c) + createIndex("Perks12BA", {"empid"});
}

// The paper return's work tables: field k of a line of the return text file
// in column Fk, as text. The counts hold the longest line of each record type.
std::string paperReturnDdl() {
    // A line with more fields than the count has no column for the surplus, so a longer record
    // type needs its number raised here first.
    const std::pair<const char*, int> tables[] = {{"NewReturnFileHeader", 30},
                                                  {"NewReturnBatchHeader", 80},
                                                  {"NewReturnChallanHeader", 50},
                                                  {"NewReturnDeductee", 50},
                                                  {"NewReturnSalaryDetails", 80}};
    std::string s;
    for (const auto& [table, fields] : tables) {
        Columns c;
        // Counts from 1, so the first field of a line is F1 and not F0.
        for (int k = 1; k <= fields; ++k) c.push_back({"F" + std::to_string(k), kText});
        // Compared as a string_view because == on two const char pointers compares addresses, not
        // text. This table ends up with 84 columns: F1 to F80 and the four named ones, which are
        // not numbered fields.
        if (std::string_view(table) == "NewReturnSalaryDetails")
            for (const char* name : {"16II", "16III", "80CCE", "80OTHERS"})
                c.push_back({name, kText});
        s += createTable(table, c);
    }
    return s;
}

Columns projectionMasterColumns() {
    // ProjectionMaster and tempProjectionMaster both take this list, so a row fits either one. It
    // holds 63 columns, 48 of them in four runs of twelve: 1 to 12, then with the suffixes A, E
    // and Acc.
    Columns c = {{"TblName", kText}, {"Description", kText}};
    addMonths(c, "", "", kNumber);
    c.insert(c.end(), {{"GroupText", kText}, {"T", kNumber}, {"X", kNumber}});
    addMonths(c, "", "A", kNumber);
    c.insert(c.end(), {{"IsSingleUpdate", kBool}, {"EmpId", kText}});
    addMonths(c, "", "E", kNumber);
    c.insert(c.end(), {{"TotalProjected", kNumber},
                       {"TotalActual", kNumber},
                       {"TotalExemption", kNumber},
                       {"MasterValue", kNumber},
                       {"FromMonth", kWhole},
                       {"ToMonth", kWhole},
                       {"TillMonth", kWhole}});
    addMonths(c, "", "Acc", kNumber);
    c.push_back({"IsReimbursement", kBool});
    return c;
}

// The stored queries of the Temp DB, with the text they start with; the
// component rewrites their SQL.
struct StoredQuery {
    // Other queries may refer to this name as if it were a table, so a rename has to follow
    // through their text.
    const char* name;
    const char* sql;
};

// The text is Jet SQL: Nz, Val, Format and & are not SQLite's own. Entries may build on each
// other; qryPerksInstallmentAlreadyPaid stands before qryPerksLoanGiven, which joins it by name.
// The LEFT JOIN with Nz there keeps a loan without any recovery: 50000 taken and nothing repaid
// gives 50000, where an inner join would drop the loan. Format with 'yyyymm' and Val turn the loan
// date into a number, 15 June 2015 into 201506. Loans of employee '0' or not connected to TDS are
// left out.
const StoredQuery kStoredQueries[] = {
    {"qryPerksInstallmentAlreadyPaid",
     "SELECT LoanRecovered.LDID, Sum(LoanRecovered.Amount) AS AmountPaid FROM LoanRecovered "
     "GROUP BY LoanRecovered.LDID"},
    {"qryPerksLoanGiven",
     "SELECT LoanDistribution.LDID, LoanDistribution.EmpId, LoanDistribution.LCode, "
     "Val(Format(LoanDistribution.LoanDate,'yyyymm')) AS LoanTakenOn, "
     "LoanDistribution.AmountTaken - Nz(qryPerksInstallmentAlreadyPaid.AmountPaid,0) AS "
     "LoanAmount, "
     "LoanDistribution.SBIRATE, LoanDistribution.SBIRATEAY0910, LoanDistribution.SBIRATEAY1011, "
     "LoanDistribution.SBIRATEAY1112, LoanDistribution.SBIRATEAY1213, "
     "LoanDistribution.SBIRATEAY1415, "
     "LoanDistribution.SBIRATEAY1516, LoanDistribution.SBIRATEAY1617, "
     "LoanDistribution.SBIRATEAY1314, "
     "LoanDistribution.IsConnectToTDS, LoanDistribution.InterestRate, "
     "LoanDistribution.InstallmentAmount, LoanDistribution.FixedInt, "
     "LoanDistribution.MaximumDeduction FROM LoanDistribution LEFT JOIN "
     "qryPerksInstallmentAlreadyPaid ON LoanDistribution.LDID = "
     "qryPerksInstallmentAlreadyPaid.LDID "
     "WHERE LoanDistribution.EmpId <> '0' AND LoanDistribution.IsConnectToTDS <> 0"},
    {"qryPerksLoanRecovered",
     "SELECT LoanRecovered.LDID, Sum(LoanRecovered.Amount) AS SumOfAmount, "
     "Val(LoanRecovered.Monthval) AS LoanRecoveredOn, Sum(LoanRecovered.Interest) AS SumOfInterest "
     "FROM LoanRecovered GROUP BY LoanRecovered.LDID, Val(LoanRecovered.Monthval)"},
    {"rptInterestFreePerks",
     "SELECT Employee.EmpId, Employee.FName & ' ' & Employee.mname & ' ' & Employee.lname AS Name, "
     "Loan.LDescription, LoanDistribution.LoanDate, LoanDistribution.AmountTaken, "
     "LoanDistribution.SBIRATE, LoanDistribution.SBIRATEAY0910, LoanDistribution.SBIRATEAY1011, "
     "LoanDistribution.SBIRATEAY1112, tblInterestFreeLoan.OpeningAmt, "
     "tblInterestFreeLoan.ReceivedAmt, "
     "tblInterestFreeLoan.BalanceAmt, tblInterestFreeLoan.IntReceived, "
     "tblInterestFreeLoan.IntIncomeTax, "
     "tblInterestFreeLoan.zMonthYear, tblInterestFreeLoan.Remarks, "
     "LoanDistribution.InstallmentAmount "
     "FROM ((Employee INNER JOIN LoanDistribution ON Employee.EmpId = LoanDistribution.EmpId) "
     "INNER JOIN Loan ON LoanDistribution.LCode = Loan.LCode) INNER JOIN tblInterestFreeLoan ON "
     "LoanDistribution.LDID = tblInterestFreeLoan.LDID_F"},
    {"rptNewProjection2",
     "SELECT NewProjection1.*, Employee.DateOfJoining, Employee.DCode, Employee.PAN, "
     "Employee.FName, "
     "Employee.MName, Employee.LName, Designation.DDescription FROM (NewProjection1 INNER JOIN "
     "Employee ON NewProjection1.Empid = Employee.EmpId) INNER JOIN Designation ON Employee.DCode "
     "= "
     "Designation.DCode ORDER BY NewProjection1.Srno"},
    {"qryDeclaration",
     "SELECT tblDeclaration.*, Employee.FName, Employee.MName, Employee.LName FROM Employee INNER "
     "JOIN tblDeclaration ON Employee.EmpId = tblDeclaration.Empid WHERE "
     "tblDeclaration.Decalartion + tblDeclaration.Actual > 0"},
    {"QryProjectionReport",
     "SELECT ProjectionReport.*, Employee.FName, Employee.MName, Employee.LName FROM "
     "ProjectionReport LEFT JOIN Employee ON ProjectionReport.EmpId = Employee.EmpId"},
    {"rptDeclaration",
     "SELECT Employee.EmpId, Employee.FName, Employee.MName, Employee.LName, "
     "Employee.FathersName, Employee.HusbandName, Employee.Gender, Employee.DateOfBirth, "
     "Employee.DateOfJoining, Employee.PAN, EmpPP.Flat, EmpPP.Premise, EmpPP.Road, EmpPP.Area, "
     "EmpPP.Town, EmpPP.State, EmpPP.Country, EmpPP.PinCode, Department.DPDescription, "
     "Grade.GDescription, Designation.DDescription, Branch.BDescription FROM ((((Employee INNER "
     "JOIN EmpPP ON Employee.EmpId = EmpPP.EmpId) INNER JOIN Department ON Employee.DPCode = "
     "Department.DPCode) INNER JOIN Grade ON Employee.GCode = Grade.GCode) INNER JOIN "
     "Designation ON Employee.DCode = Designation.DCode) INNER JOIN Branch ON Employee.BCode = "
     "Branch.BCode"},
    {"qryPerks12BA", "SELECT Perks12BA.* FROM Perks12BA"},
    // Form 16's Chapter VI-A lines in two parts: those within the overall
    // limit of sections 80C, 80CCC and 80CCD, and the other sections.
    {"qryForm16ChapterVIA80C", "SELECT form16f9.* FROM form16f9 WHERE form16f9.DType = '80C'"},
    {"qryForm16ChapterVIAOther", "SELECT form16f9.* FROM form16f9 WHERE form16f9.DType <> '80C'"},
};

// Each employee's projection settings: the flags of the projection and the
// gratuity and leave encashment figures.
Columns projectionInformationColumns() {
    // The flags start as False, the figures as Null, so a figure never entered can be told from an
    // entered 0. highertaxrate is a number although it stands among the flags.
    return {{"Empid", kText},
            {"Severe80DD", kBool},
            {"Paid80DDB", kBool},
            {"VerySeniorPaid80DDB", kBool},
            {"PhysicallyHandi80U", kBool},
            {"PhysicallySever80U", kBool},
            {"IsDirector", kBool},
            {"IsNonMetro", kBool},
            {"HRAMonthly", kBool},
            {"IsManuallySurEcess", kBool},
            {"customisedtaxrate", kBool},
            {"highertaxrate", kNumber},
            {"SeasonalEstablisment", kBool},
            {"Grativity_ActApplicable", kBool},
            {"GratuityRecieved", kNumber},
            {"GratuityRecievedFromEarlierEmployer", kNumber},
            {"Grativity_BasicDa", kNumber},
            {"Grativity_AverageSalary", kNumber},
            {"LeaveEncashmentRecieved", kNumber},
            {"Leave_LegelHeirs", kBool},
            {"LeaveEncashmentRecievedFromOtherEmployee", kNumber},
            {"LeaveEntitledPerYear", kNumber},
            {"LeaveAlreadyTaken", kNumber},
            {"Leave_AverageSalary", kNumber}};
}

// A flag or figure per month of the year, columns named with the month's number.
Columns perMonthColumns(const std::vector<std::pair<std::string, const char*>>& perMonth) {
    // The runs go month by month, not column by column: with seven entries the table has all seven
    // columns for month 1, then those for month 2, 85 with Empid. The number comes last here,
    // while addMonths can put a suffix after it.
    Columns c = {{"Empid", kText}};
    for (int m = 1; m <= 12; ++m)
        for (const auto& [name, type] : perMonth) c.push_back({name + std::to_string(m), type});
    return c;
}

Columns rentFreeAccommodationColumns() {
    // The yes/no pairs are named for both answers. New_Metro_UnMetro_ is a whole number beside the
    // flag Metro_UnMetro_, so it can tell more than two cases apart.
    return perMonthColumns({{"Accom_UnAccom_", kBool},
                            {"Furnished_UnFurnished_", kBool},
                            {"Owned_Leased_", kBool},
                            {"New_Metro_UnMetro_", kWhole},
                            {"Metro_UnMetro_", kBool},
                            {"LeasePaid_", kNumber},
                            {"FurnitureCost_", kNumber}});
}

Columns motorCarColumns() {
    // Only MotarCarUsed_ is a flag with a default. The others, whole numbers and amounts, are Null
    // for a month in which nothing was entered.
    return perMonthColumns({{"MotarCarUsed_", kBool},
                            {"Owner_", kWhole},
                            {"Cubic_", kWhole},
                            {"Driver_", kWhole},
                            {"AmountReimb_", kNumber},
                            {"Usage_", kWhole},
                            {"OtherCharges_", kNumber}});
}

// The deductor's and the responsible person's particulars of each quarter's
// return.
Columns returnInfoColumns() {
    // Pin codes, dialling codes and telephone numbers are text: in a number column a code such as
    // 011 would be stored as 11.
    return {{"Quarter", kWhole},
            {"Branch", kText},
            {"TypeOfDeducter", kText},
            {"ChangeOfTAN", kBool},
            {"NameR", kText},
            {"DesignationR", kText},
            {"FlatR", kText},
            {"PremiseR", kText},
            {"RoadR", kText},
            {"AreaR", kText},
            {"TownR", kText},
            {"StateR", kText},
            {"StateCodeR", kText},
            {"PinCodeR", kText},
            {"EmailIdR", kText},
            {"StdCodeR", kText},
            {"TelephoneR", kText},
            {"ChangeOfNameR", kBool},
            {"Place", kText},
            {"MobileNo", kText},
            {"PANR", kText},
            {"StdCode_D_A", kText},
            {"Mobile_D_A", kText},
            {"Email_D_A", kText},
            {"STDCode_R_A", kText},
            {"Mobile_R_A", kText},
            {"Email_R_A", kText},
            {"AccountOfficeIdentification", kText},
            {"IsRegularStatmentFiledEarlier", kText},
            {"PreviousReceiptNo", kText}};
}

// The signatory and acknowledgement numbers printed on the certificates.
Columns certificateInfoColumns() {
    // The four acknowledgement numbers are text, so leading zeros and letters survive. The table
    // gets no index from createTdsYearTables.
    return {{"Name", kText},   {"FathersName", kText}, {"Place", kText},     {"Designation", kText},
            {"Q1", kText},     {"Q2", kText},          {"Q3", kText},        {"Q4", kText},
            {"CitAdd", kText}, {"CitCity", kText},     {"CitPincode", kText}};
}

}  // namespace

// createMonthTables falls back on this list when it is given no pay columns; each entry becomes a
// column of PayDetails.
const std::vector<std::string>& defaultPayColumns() {
    // Earning heads by their codes, deduction heads with "D" in front; DT30 is
    // the tax deducted (the TDS head).
    static const std::vector<std::string> columns = {"101", "102",  "103",  "104",
                                                     "105", "D201", "D202", "DT30"};
    // The list is built at the first call and lives until the program ends, so callers may keep
    // the reference.
    return columns;
}

// Expects a database without these tables. The masters come first, then the tables that exist in
// the company database only; the monthly pay tables are a separate step through createMonthTables.
void createCompanyTables(db::Database& db) {
    std::string s = mastersDdl();
    // The employer (one row): the deductor's particulars of the return and
    // the certificates, and the mail settings of the mail runs.
    s += createTable("Company", {{"Name", kText},
                                 {"TAN", kText},
                                 {"PAN", kText},
                                 {"Flat", kText},
                                 {"Premise", kText},
                                 {"Road", kText},
                                 {"Area", kText},
                                 {"Town", kText},
                                 {"State", kText},
                                 {"StateCode", kText},
                                 {"Pincode", kText},
                                 {"Country", kText},
                                 {"Email", kText},
                                 {"STDCode", kText},
                                 {"Telephone", kText},
                                 {"tanregno", kText},
                                 {"TDSCircle", kText},
                                 {"OutlookObject", kBool},
                                 {"MAPIObject", kBool},
                                 {"SendThroughMAPI", kBool},
                                 {"RecMails", kText},
                                 {"RecCompany", kText},
                                 {"EmailSSL", kBool},
                                 {"SMTPServer", kText},
                                 {"SenderEmail", kText},
                                 {"SenderName", kText},
                                 {"CCName", kText},
                                 {"CcEmail", kText},
                                 {"BCCEmail", kText},
                                 {"EmailSubject1", kText},
                                 {"EmailMessage1", kText},
                                 {"EmailSubject2", kText},
                                 {"EmailMessage2", kText},
                                 {"EmailHTML", kBool},
                                 {"EncodeTypeMIME", kBool},
                                 {"EmailPriority", kText},
                                 {"EmailReciept", kBool},
                                 {"EmailLogin", kBool},
                                 {"EmailPOPLogin", kBool},
                                 {"EmailUserName", kText},
                                 {"EmailPassword", kText},
                                 {"POP3Server", kText}});
    // One row per bill, so an employee can have many; the index is plain for that reason.
    s += createTable("Reimbursements", {{"EmpId", kText},
                                        {"EarningHead", kText},
                                        {"DateOfPayment", kDate},
                                        {"BillsRaised", kNumber}});
    s += createIndex("Reimbursements", {"EmpId"});
    s += createTable(
        "CalculationTabledetails",
        {{"CalculationTableId", kWhole}, {"EarningHead", kText}, {"EarningFormula", kText}});
    s += createTable(
        "AOPSettings",
        {{"AOPSetting_PID", kText}, {"Description", kText}, {"MonthlyProcessing", kBool}});
    s += createTable("SupplimentaryPayments", {{"PayMasterCode", kText},
                                               {"PaymentDescripttion", kText},
                                               {"FNF", kBool},
                                               {"System", kBool}});
    // One set of tax figures per employee is what the columns suggest, but the index below does
    // not enforce it, so a writer has to replace the old row.
    s += createTable("tblTdsInformation", {{"empid", kText},
                                           {"TDS", kNumber},
                                           {"TotalLiablity", kNumber},
                                           {"BalanceTax", kNumber},
                                           {"NoofMonths", kWhole},
                                           {"GrossTotalInc", kNumber},
                                           {"AverageRate", kNumber}});
    s += createIndex("tblTdsInformation", {"empid"});
    s += createTable("PageMarginMaster", {{"ReportName", kText},
                                          {"TopMargin", kNumber},
                                          {"LeftMargin", kNumber},
                                          {"BottomMargin", kNumber},
                                          {"RightMargin", kNumber},
                                          {"UserDefined", kBool}});
    s += createIndex("PageMarginMaster", {"ReportName"});
    // The statements are only collected up to here and run together, so nothing is created if
    // building the text throws.
    run(db, s);
}

// Every table below carries the year as a suffix, for example TDSSettings20152016, so several
// years can share one database. A second call for the same year fails, as its tables already
// exist.
void createTdsYearTables(db::Database& db, std::string_view assessmentYear) {
    const std::string ay(assessmentYear);
    // Checked before any SQL is built, because the text becomes part of the table names. An empty
    // year is refused here, while createTempTables accepts it.
    if (ay.size() != 8 || ay.find_first_not_of("0123456789") != std::string::npos)
        throw vb::VbError(vb::kInvalidProcedureCall, "An assessment year has eight digits: " + ay);
    std::string s;
    const std::string settings = "TDSSettings" + ay;
    s += createTable(settings, settingsColumns());
    // Two separate indexes, since a setting is looked up by its TDS code or by its earning head.
    s += createIndex(settings, {"TDSCode"});
    s += createIndex(settings, {"EarningHead"});
    s += createTable("TDSVersion" + ay, {{"TDSVersion", kNumber}});

    const std::string decl = "tblDeclaration" + ay;
    s += createTable(decl, declarationColumns());
    // With Empid in front the index serves a search for one employee's declarations as well as for
    // one head of that employee. It is not unique, so a head can be declared more than once.
    s += createIndex(decl, {"Empid", "TDSHead"});
    s += createIndex(decl, {"TRA_PID"});

    s += createTable("ProjectionInformation" + ay, projectionInformationColumns());
    s += createIndex("ProjectionInformation" + ay, {"Empid"});
    s += createTable("RentFreeAccomdation" + ay, rentFreeAccommodationColumns());
    s += createIndex("RentFreeAccomdation" + ay, {"Empid"});
    s += createTable("MotarCar" + ay, motorCarColumns());
    s += createIndex("MotarCar" + ay, {"Empid"});
    s += createTable("DepositSalary" + ay, depositColumns());
    // Unique, because DepositSalaryDetails refers to a deposit by this number: with two deposits
    // under one id the details could not be told apart.
    s += createIndex("DepositSalary" + ay, {"DepositId"}, true);
    // The shares of a deposit, by employee, month and pay code. DepositId links them to
    // DepositSalary without a foreign key, so deleting a deposit leaves its details behind unless
    // they are deleted too.
    s += createTable("DepositSalaryDetails" + ay, {{"DepositId", kWhole},
                                                   {"EmpId", kText},
                                                   {"MonthNo", kWhole},
                                                   {"Paycode", kText},
                                                   {"Amount", kNumber},
                                                   {"IT", kNumber},
                                                   {"Surcharge", kNumber},
                                                   {"Ecess", kNumber}});
    s += createIndex("DepositSalaryDetails" + ay, {"DepositId"});
    s += createIndex("DepositSalaryDetails" + ay, {"EmpId"});
    // Refunds of deducted tax, stored as negative amounts per pay run.
    s += createTable("tblTDSAdjustments" + ay, {{"TRA_PID", kWhole},
                                                {"EmpId", kText},
                                                {"MonthNo", kWhole},
                                                {"Amount", kNumber},
                                                {"Remarks", kText},
                                                {"PaymentCode", kText}});
    s += createIndex("tblTDSAdjustments" + ay, {"EmpId"});
    // The NSC purchases of the interest calculator, in the order entered.
    s += createTable("tblNSCData" + ay, {{"Empid", kText},
                                         {"dt", kText},
                                         {"Investment", kNumber},
                                         {"InterestAmount", kNumber},
                                         {"CompletedYrs", kNumber}});
    s += createIndex("tblNSCData" + ay, {"Empid"});
    // Quarter has a plain index only. Branch is a column of its own, so one quarter may have rows
    // for several branches.
    s += createTable("ReturnInfo" + ay, returnInfoColumns());
    s += createIndex("ReturnInfo" + ay, {"Quarter"});
    s += createTable("CertificateInfo" + ay, certificateInfoColumns());
    run(db, s);
    // One table for every year: the month value carries the year.
    if (!db.TableDefs().Exists("tbl_dates")) {
        // The name has no year suffix, so when a second year is created in the same database the
        // table is already there and a plain CREATE would fail. Existing rows stay untouched.
        run(db, createTable("tbl_dates", {{"EmpId", kText},
                                          {"Monthval", kWhole},
                                          {"DateOfPayment", kText},
                                          {"DateOfTaxDeduction", kText}}) +
                    createIndex("tbl_dates", {"EmpId", "Monthval"}));
    }
}

// The year may be empty: then only the Temp DB copy of the settings is left out, and the remaining
// tables are the same for every year.
void createTempTables(db::Database& db, std::string_view assessmentYear) {
    const std::string ay(assessmentYear);
    // Already brings the head tables 2-1 and 2-2 and the employee masters; the loop below must not
    // name those two again.
    std::string s = mastersDdl();
    s += loansDdl();
    // Further head tables: perquisites [2-3], chapter VI-A [11], 80C items [14-1], [0].
    for (const char* t : {"2-3", "11", "14-1", "0"}) s += headTableDdl(t);
    // Not a head table: its ID is text, it has no caption column and no unique index.
    s += createTable("T2-1-21", {{"ID", kText}, {"ToWidowOrLegalHeirs", kBool}});
    s += createTable("SalaryStructureDefault",
                     {{"Empid", kText}, {"EarningHead", kText}, {"Amount", kNumber}});
    s += createIndex("SalaryStructureDefault", {"Empid"});
    // Same columns and same index for both, so rows can be moved between the working table and the
    // final one without mapping columns.
    for (const char* t : {"ProjectionMaster", "tempProjectionMaster"}) {
        s += createTable(t, projectionMasterColumns());
        s += createIndex(t, {"EmpId", "TblName"});
    }
    // One row per employee and head code such as T2-1-1. QryProjectionReport reads it with a LEFT
    // JOIN, so a result stays visible even if its employee is missing from Employee.
    s += createTable("ProjectionReport", {{"EmpId", kText},
                                          {"Tbl", kText},
                                          {"Total", kNumber},
                                          {"Taxable", kNumber},
                                          {"ExtraText", kText}});
    s += createIndex("ProjectionReport", {"EmpId", "Tbl"});
    // Unlike in ProjectionMaster, the columns 1A to 12A are text here, so rows copied from there
    // change type in these columns.
    Columns detail = {{"Empid", kText}};
    addMonths(detail, "", "", kNumber);
    addMonths(detail, "", "A", kText);
    detail.insert(detail.end(), {{"T", kNumber},
                                 {"x", kNumber},
                                 {"TblName", kText},
                                 {"Description", kText},
                                 {"GroupText", kText},
                                 {"IsSingleUpdate", kBool}});
    s += createTable("ProjDetail", detail);
    s += createIndex("ProjDetail", {"Empid", "TblName"});
    // Srno is left out on insert: SQLite then gives each new row a higher number than any before,
    // even after deletions. rptNewProjection2 sorts by it, so lines must be inserted in the order
    // in which they are to be printed.
    s += createTable("NewProjection1", {{"Empid", kText},
                                        {"Srno", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                        {"Heading", kText},
                                        {"Group", kText},
                                        {"Amount1", kNumber},
                                        {"Amount2", kNumber},
                                        {"Total", kNumber},
                                        {"IsBold", kBool},
                                        {"ISUpperLine", kBool},
                                        {"ProjectedMonth", kNumber},
                                        {"ActualMonth", kNumber}});
    s += createIndex("NewProjection1", {"Empid"});
    s += createTable("tbl_OnSpotTDS", {{"Empid", kText},
                                       {"TotalLiablity", kNumber},
                                       {"TdsDeducted", kNumber},
                                       {"BalanceTax", kNumber},
                                       {"BalancePerMonth", kNumber},
                                       {"BalanceMonth", kNumber}});
    s += createIndex("tbl_OnSpotTDS", {"Empid"});
    // Notes belong to an employee through Emp_fid, and many notes per employee are possible. Group
    // is an SQL keyword and has to be quoted in every statement.
    s += createTable("tblTemp_ProjectionNotes",
                     {{"Emp_fid", kText}, {"Group", kText}, {"Notes", kText}});
    s += createIndex("tblTemp_ProjectionNotes", {"Emp_fid"});
    // LDID_F refers to LoanDistribution.LDID. rptInterestFreePerks joins on it, so each row here
    // gives one line of that query if the loan, its type and the employee are all found.
    s += createTable("tblInterestFreeLoan", {{"LDID_F", kText},
                                             {"OpeningAmt", kNumber},
                                             {"ReceivedAmt", kNumber},
                                             {"BalanceAmt", kNumber},
                                             {"IntReceived", kNumber},
                                             {"IntIncomeTax", kNumber},
                                             {"zMonthYear", kText},
                                             {"Remarks", kText}});
    s += createIndex("tblInterestFreeLoan", {"LDID_F"});
    // Has no year in its name, since qryDeclaration names the table literally. That query asks for
    // Decalartion + Actual > 0, so a row with Null in either figure drops out; writers should
    // store 0 instead.
    s += createTable("tblDeclaration", declarationColumns());
    s += createIndex("tblDeclaration", {"Empid", "TDSHead"});
    s += createTable("DepositSalary", depositColumns());
    // Not unique, unlike the index of the yearly table, so the same deposit id may occur more than
    // once here.
    s += createIndex("DepositSalary", {"DepositId"});
    s += challanPrintDdl();
    s += form16Ddl();
    // Has to follow form16Ddl, as does the next line: both alter tables that form16Ddl creates.
    s += form16ScheduleKindsDdl();
    s += form16IncomeFiguresDdl();
    s += perks12BADdl();
    s += paperReturnDdl();
    // The Temp DB copy of the year's settings.
    if (!ay.empty()) {
        // The same name and columns as in the tax-year database, so a statement written for one
        // fits the other. Only TDSCode is indexed here.
        s += createTable("TDSSettings" + ay, settingsColumns());
        s += createIndex("TDSSettings" + ay, {"TDSCode"});
    }
    // The tables are created before the queries that read them are registered below.
    run(db, s);
    for (const auto& query : kStoredQueries) db.QueryDefs().Create(query.name, query.sql);
}

// Creates the pair of tables for one payroll month: 201504 gives PayMaster201504 and
// PayDetails201504. The names in payColumns must differ from each other, even in more than case,
// and from EmpId and PayCode, because SQLite refuses a table with a repeated column.
void createMonthTables(db::Database& db, std::string_view yyyymm,
                       const std::vector<std::string>& payColumns) {
    const std::string month(yyyymm);
    // The month becomes part of two table names, so anything but six digits is refused before SQL
    // is built.
    if (month.size() != 6 || month.find_first_not_of("0123456789") != std::string::npos)
        throw vb::VbError(vb::kInvalidProcedureCall, "A payroll month is written YYYYMM: " + month);
    Columns master = {{"EmpId", kText}, {"BCode", kText}, {"DPCode", kText},
                      {"GCode", kText}, {"DCode", kText}, {"ForFNF", kBool}};
    // Twenty general amount columns, S1 to S20, all Null until written.
    for (int n = 1; n <= 20; ++n) master.push_back({"S" + std::to_string(n), kNumber});
    Columns details = {{"EmpId", kText}, {"PayCode", kText}};
    // These three are always present and always last, whether or not the caller lists them.
    const Columns totals = {
        {"GrossSalary", kNumber}, {"TotalDeductions", kNumber}, {"NetPay", kNumber}};
    for (const auto& c : payColumns.empty() ? defaultPayColumns() : payColumns) {
        // Compared without regard to case, as SQLite does with column names: a caller's netpay
        // beside the fixed NetPay would make CREATE TABLE fail. So {101, netpay, D201} gives
        // EmpId, PayCode, 101, D201, GrossSalary, TotalDeductions, NetPay.
        const bool fixed = std::any_of(totals.begin(), totals.end(), [&](const Column& t) {
            return strcasecmp(t.name.c_str(), c.c_str()) == 0;
        });
        if (!fixed) details.push_back({c, kNumber});
    }
    details.insert(details.end(), totals.begin(), totals.end());
    std::string s = createTable("PayMaster" + month, master);
    s += createIndex("PayMaster" + month, {"EmpId"});
    s += createTable("PayDetails" + month, details);
    // Covers the search by employee alone as well as by employee and pay code. It is not unique,
    // so one row per pair is up to the writer.
    s += createIndex("PayDetails" + month, {"EmpId", "PayCode"});
    run(db, s);
}

// Creates the database and its fixed tables only; each payroll month still needs its own call of
// createMonthTables.
std::shared_ptr<db::Database> createCompanyDatabase(const std::string& path) {
    auto db = db::Database::Create(path, db::Durability::Durable);
    createCompanyTables(*db);
    return db;
}

std::shared_ptr<db::Database> createTdsDatabase(const std::string& path,
                                                std::string_view assessmentYear) {
    // Opened as Durable like the company database, while the Temp DB, whose contents come from a
    // projection run, is opened as Working.
    auto db = db::Database::Create(path, db::Durability::Durable);
    createTdsYearTables(*db, assessmentYear);
    return db;
}

// The result holds the stored queries as well as the tables and has the tables
// fillProjectionSample writes to. An empty year gives a Temp DB without a settings copy.
std::shared_ptr<db::Database> createTempDatabase(const std::string& path,
                                                 std::string_view assessmentYear) {
    auto db = db::Database::Create(path, db::Durability::Working);
    createTempTables(*db, assessmentYear);
    return db;
}

}  // namespace tds::schema
