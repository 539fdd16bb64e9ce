/*
 * Creates the three databases of a payroll data folder and fills them with a made-up employer.
 * createHostDatabases makes the files or, on failure, removes those it made; fillDemoEmployer then
 * writes the company database, the TDS database and the Temp DB, in that order, followed by the
 * month lists and challans. Rows go through addRow, so Yes/No columns are filled in one place.
 * When March is asked for together with a year-end callback, the earlier months are committed
 * first, the callback works out the tax due, and March is then paid from its answer.
 */
#include "apps/tds/demo_data.h"

#include "apps/tds/demo_employer.h"
#include "apps/tds/head_tables.h"
#include "challans/challan_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/vb/date.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"
#include "schema/schema.h"

namespace tds::app {
namespace fs = std::filesystem;

namespace {

using Row = db::ColumnValues;

// The Yes/No columns of a table, by their declared type, read once per table.
const std::vector<std::string>& yesNoColumns(db::Database& db, const std::string& table) {
    // The database's name is part of the key because the company database and the Temp DB have
    // tables of the same name. Columns are looked up once, so a table altered afterwards keeps its
    // old list. Map entries do not move, which keeps the returned reference valid while others are
    // added.
    static std::map<std::pair<std::string, std::string>, std::vector<std::string>> known;
    auto [it, added] = known.try_emplace({db.Name(), table});
    if (added) {
        // The condition is false for every row: the query returns the fields and their types
        // without reading data.
        auto rs = db.OpenRecordset("SELECT * FROM " + db::quoteIdentifier(table) + " WHERE 1 = 0");
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.Fields(i).Kind() == db::FieldKind::Boolean)
                it->second.push_back(rs.Fields(i).Name());
    }
    return it->second;
}

// Adds a row as the host's payroll program writes it: every Yes/No column the
// row does not name is written No, so no flag of the demo is ever Null.
void addRow(db::Database& db, const std::string& table, Row row) {
    // Names are compared without regard to case, as SQL treats them. Otherwise a flag given in
    // another case would be appended again and the insert would name one column twice. The row is
    // a copy, so the caller's stays as it was.
    for (const auto& column : yesNoColumns(db, table)) {
        const bool given = std::any_of(row.begin(), row.end(), [&](const auto& value) {
            return vb::EqualsIgnoreCase(value.first, column);
        });
        if (!given) row.emplace_back(column, false);
    }
    db::insertRow(db, table, row);
}

// The error_code form does not throw on a failed removal. That matters in the clean-up of
// createHostDatabases, where a new exception would replace the one being reported.
void removeQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// ------------------------------------------------------------- the employer

struct Master {
    // Each entry carries its table and column names, so a single loop can fill tables whose
    // columns are named differently.
    const char* table;
    const char* codeColumn;
    const char* descriptionColumn;
    const char* code;
    const char* description;
};

// Branches refer to the region codes and employees to the other codes, so a code changed here must
// be changed where it is used.
const Master kMasters[] = {
    {"Region", "RegCode", "RegDescription", "R01", "Western Region"},
    {"Region", "RegCode", "RegDescription", "R02", "Southern Region"},
    {"Department", "DPCode", "DPDescription", "DP01", "Production"},
    {"Department", "DPCode", "DPDescription", "DP02", "Accounts"},
    {"Department", "DPCode", "DPDescription", "DP03", "Quality"},
    {"Department", "DPCode", "DPDescription", "DP04", "Management"},
    {"Grade", "GCode", "GDescription", "G1", "Staff"},
    {"Grade", "GCode", "GDescription", "G2", "Officer"},
    {"Grade", "GCode", "GDescription", "G3", "Manager"},
    {"Grade", "GCode", "GDescription", "G4", "Senior Manager"},
    {"Grade", "GCode", "GDescription", "G5", "Director"},
    {"Designation", "DCode", "DDescription", "D01", "Machinist"},
    {"Designation", "DCode", "DDescription", "D02", "Accountant"},
    {"Designation", "DCode", "DDescription", "D03", "Quality Engineer"},
    {"Designation", "DCode", "DDescription", "D04", "Plant Manager"},
    {"Designation", "DCode", "DDescription", "D05", "Shift Supervisor"},
    {"Designation", "DCode", "DDescription", "D06", "Project Manager"},
    {"Designation", "DCode", "DDescription", "D07", "Advisor"},
    {"Designation", "DCode", "DDescription", "D08", "Director"},
};

// The region must be one of the Region codes in kMasters.
struct Branch {
    const char* code;
    const char* description;
    const char* region;
    const char* ptaxForm;
};
const Branch kBranches[] = {{"B01", "Pune - Bhosari Works", "R01", "Maharashtra"},
                            {"B02", "Mumbai - Head Office", "R01", "Maharashtra"},
                            {"B03", "Chennai - Sales Office", "R02", "Tamil Nadu"},
                            {"B04", "Nashik - Satpur Plant", "R01", "Maharashtra"}};

vb::Date dateOf(const DemoDate& d) {
    return vb::DateSerial(d.year, d.month, d.day);
}

// A year of 0 stands for no date and is stored as Null, as for an employee with no retirement
// date.
vb::Variant optionalDate(const DemoDate& d) {
    return d.year ? vb::Variant(dateOf(d)) : vb::Variant(vb::null);
}

std::string lowerCase(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII letters;
    // hence the cast through unsigned char.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string email(const DemoEmployee& e) {
    std::string name = lowerCase(e.firstName + "." + e.lastName);
    // Apostrophes are dropped from the name part, so D'Mello becomes dmello. The employee code
    // added afterwards keeps the addresses of namesakes apart.
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    return name + "." + lowerCase(e.empId) + "@demo-engineering.example";
}

// Both ends are included. Months written as year times 100 plus month compare correctly as plain
// numbers, also across a new year: 201512 is less than 201601.
bool paidIn(const DemoEmployee& e, int yyyymm) {
    return e.firstMonth <= yyyymm && yyyymm <= e.lastMonth;
}

// The employee's pay of one month, by pay column, `tds` deducted.
Row monthlyPay(const DemoEmployee& e, const std::string& tdsColumn, double tds) {
    Row pay = {{"EmpId", e.empId}, {"PayCode", "P"}};
    // Deductions start at the tax, so the structure must not contain the tax column itself or it
    // would be counted twice. Columns beginning with D are deductions and the rest earnings:
    // earnings of 50000, a D column of 1800 and tax of 2000 give total deductions of 3800 and net
    // pay of 46200.
    double earnings = 0, deductions = tds;
    for (const auto& [column, amount] : e.structure) {
        pay.emplace_back(column, amount);
        (column[0] == 'D' ? deductions : earnings) += amount;
    }
    pay.emplace_back(tdsColumn, tds);
    pay.emplace_back("GrossSalary", earnings);
    pay.emplace_back("TotalDeductions", deductions);
    pay.emplace_back("NetPay", earnings - deductions);
    return pay;
}

// The masters the host keeps in both the company database and the Temp DB.
void addMasters(db::Database& db, const DemoEmployees& employees) {
    // Runs once for each of the two databases with the same employees, which keeps the codes in
    // both alike.
    for (const auto& m : kMasters)
        addRow(db, m.table, {{m.codeColumn, m.code}, {m.descriptionColumn, m.description}});
    for (const auto& b : kBranches)
        addRow(db, "Branch",
               {{"BCode", b.code},
                {"BDescription", b.description},
                {"RegCode", b.region},
                {"PTaxForm", b.ptaxForm}});
    // Heads are numbered from 1 in the order of demoPayHeads, and the payroll report sorts by this
    // number. The provident fund flag depends on the alias text, so renaming that alias clears it;
    // string_view makes the comparison one of text, not of pointers.
    int preference = 1;
    for (const auto& h : demoPayHeads())
        addRow(db, "HeadAlias",
               {{"EarningHead", h.earningHead},
                {"EarningAlias", h.alias},
                {"EarningDeduction", h.earning},
                {"PrintingPrefrenceNo", preference++},
                {"System", false},
                {"IsPF", std::string_view(h.alias) == "Provident Fund"},
                {"ISEsic", false},
                {"reimbursement", h.reimbursement}});
    for (const auto& e : employees) {
        addRow(db, "Employee",
               {{"EmpId", e.empId},
                {"FName", e.firstName},
                {"LName", e.lastName},
                {"PAN", e.pan},
                {"DateofBirth", dateOf(e.birth)},
                {"Gender", e.gender},
                {"DateOfJoining", dateOf(e.joining)},
                {"RetirementDate", optionalDate(e.retirement)},
                {"BCode", e.branch},
                {"DPCode", e.department},
                {"DCode", e.designation},
                {"GCode", e.grade}});
        // The e-mail address is kept with the employee's personal particulars.
        addRow(db, "EmpPP", {{"EmpId", e.empId}, {"Email", email(e)}, {"Children", 0}});
    }
}

// The employer's address, as the deductor's and the responsible person's
// address of the return.
const char* const kAddress[] = {"Plot 17", "Demo Industrial Estate", "Telco Road", "Bhosari MIDC",
                                "Pune"};
// The state as the return's list of states writes it: its code and its name.
constexpr const char* kStateCode = "19";
constexpr const char* kState = "MAHARASHTRA";
constexpr const char* kPinCode = "411026";
constexpr const char* kStdCode = "020";
constexpr const char* kTelephone = "27120000";

// Address, state and telephone come from the constants that the return particulars use as well, so
// the two cannot drift apart.
void addCompany(db::Database& db) {
    addRow(db, "Company",
           {{"Name", kDemoCompanyName},
            {"TAN", "PNED01234E"},
            {"PAN", "DEMCD0000E"},
            {"Flat", kAddress[0]},
            {"Premise", kAddress[1]},
            {"Road", kAddress[2]},
            {"Area", kAddress[3]},
            {"Town", kAddress[4]},
            {"State", kState},
            {"StateCode", kStateCode},
            {"Pincode", kPinCode},
            {"Country", "India"},
            {"Email", kDemoSenderEmail},
            {"STDCode", kStdCode},
            {"Telephone", kTelephone},
            {"TDSCircle", "TDS Ward 1(1), Pune"},
            {"OutlookObject", false},
            {"MAPIObject", false},
            {"SendThroughMAPI", false},
            // The mails go through the SMTP server on this machine (its port is
            // the settings file's SMTPPORT), from the payroll desk, in plain
            // MIME text, without a login.
            {"SMTPServer", kDemoMailServer},
            {"SenderEmail", kDemoSenderEmail},
            {"SenderName", "Payroll Desk, Demo Engineering"},
            {"EmailSubject1", "Your income tax projection for <<AY>>"},
            {"EmailMessage1",
             "Dear colleague,\r\n\r\nPlease find attached your income tax projection for "
             "the assessment year <<AY>>.\r\n\r\nPayroll Desk"},
            {"EmailSubject2", "Your investment declaration for <<AY>>"},
            {"EmailMessage2",
             "Dear colleague,\r\n\r\nPlease find attached the investment declaration we "
             "hold for you for the assessment year <<AY>>.\r\n\r\nPayroll Desk"},
            {"EmailHTML", false},
            {"EncodeTypeMIME", true},
            {"EmailPriority", "Normal"},
            {"EmailReciept", false},
            {"EmailSSL", false},
            {"EmailLogin", false},
            {"EmailPOPLogin", false}});
}

// The quarters of the year in which the payroll has processed a month (1 to 4).
std::vector<int> quartersWithPayroll(const std::vector<std::string>& months) {
    std::vector<int> quarters;
    for (const auto& month : months) {
        // Adding 8 and taking the remainder by 12 moves April to 0, and each three months then
        // make a quarter: April gives 0 / 3 + 1 = 1, December 8 / 3 + 1 = 3, January 9 / 3 + 1 =
        // 4. A quarter is listed once, at its first month.
        const int q = (std::stoi(month) % 100 + 8) % 12 / 3 + 1;  // April-June is quarter 1
        if (std::find(quarters.begin(), quarters.end(), q) == quarters.end()) quarters.push_back(q);
    }
    return quarters;
}

// The particulars of every quarter's return the office has prepared: the
// branch, the deductor's status, and the person responsible for deducting
// the tax, the director, at the works' address.
void addReturnParticulars(db::Database& tds, const DemoEmployee& director,
                          const std::vector<std::string>& months) {
    // The rows differ only in the quarter. A quarter with a single processed month already gets
    // its row.
    const std::string table = "ReturnInfo" + std::string(kDemoAssessmentYear);
    for (int quarter : quartersWithPayroll(months))
        addRow(tds, table,
               {{"Quarter", quarter},
                {"Branch", "Bhosari Works"},
                {"TypeOfDeducter", "Company-K"},
                {"ChangeOfTAN", false},
                {"NameR", director.firstName + " " + director.lastName},
                {"DesignationR", "Director"},
                {"FlatR", kAddress[0]},
                {"PremiseR", kAddress[1]},
                {"RoadR", kAddress[2]},
                {"AreaR", kAddress[3]},
                {"TownR", kAddress[4]},
                {"StateR", kState},
                {"StateCodeR", kStateCode},
                {"PinCodeR", kPinCode},
                {"EmailIdR", "director@demo-engineering.example"},
                {"StdCodeR", kStdCode},
                {"TelephoneR", kTelephone},
                {"ChangeOfNameR", false},
                {"Place", "Pune"},
                {"MobileNo", "9822012345"},
                {"PANR", director.pan},
                {"IsRegularStatmentFiledEarlier", "0"}});
}

// What the certificates print: the director signs them at Pune; the
// acknowledgement numbers of the quarters whose statements are filed (every
// quarter whose months are all processed and closed).
void addCertificateParticulars(db::Database& tds, const DemoEmployee& director,
                               const std::vector<std::string>& months) {
    Row row = {{"Name", director.firstName + " " + director.lastName},
               {"FathersName", "Vasant Mahajan"},
               {"Place", "Pune"},
               {"Designation", "Director"},
               {"CitAdd", "PMT Commercial Building, Shankarseth Road"},
               {"CitCity", "Pune"},
               {"CitPincode", "411037"}};
    for (int quarter = 1; quarter <= 4; ++quarter) {
        // The first month plus 2, 5, 8 or 11 gives the last month of the quarter; with a year
        // starting in April, quarter 1 ends in June.
        const int lastMonth = demoMonthAfter(kDemoFirstMonth, quarter * 3 - 1);
        // The latest month is left out of the search because it is still open. With April to June
        // processed, June is the latest and quarter 1 is not filed; once July is processed, it is.
        // The list must not be empty, or end() - 1 is invalid.
        const bool filed = std::any_of(months.begin(), months.end() - 1,
                                       [&](const auto& m) { return std::stoi(m) == lastMonth; });
        // The number is a base plus 111 for each quarter, so the four differ; the LL suffix gives
        // the base a type wide enough for it. An unfiled quarter gets empty text, so its column is
        // still written.
        row.emplace_back("Q" + std::to_string(quarter),
                         filed ? std::to_string(450190001234000LL + quarter * 111) : "");
    }
    addRow(tds, "CertificateInfo" + std::string(kDemoAssessmentYear), row);
}

// One row per pay head, under the same EarningHead that addMasters writes to HeadAlias; the
// settings report joins captions to settings by that value.
void addSettings(db::Database& db, std::string_view assessmentYear) {
    const std::string table = "TDSSettings" + std::string(assessmentYear);
    for (const auto& h : demoPayHeads())
        addRow(db, table,
               {{"EarningHead", h.earningHead},
                {"TDSCode", h.tdsCode},
                {"IsSingleUpdate", false},
                {"MaximumExemption", h.maximumExemption},
                {"MonthlyExemption", h.monthlyExemption},
                {"RepeatLastMonth", false},
                {"IsOnSpotDed", false}});
}

// The year's declarations and the employees' projection settings (the TDS
// database), each declaration with the month it was handed in.
void addDeclarations(db::Database& db, std::string_view assessmentYear,
                     const DemoEmployees& employees) {
    const std::string declarations = "tblDeclaration" + std::string(assessmentYear);
    const std::string information = "ProjectionInformation" + std::string(assessmentYear);
    // The serial runs on across employees and does not restart, so TRA_PID is unique in the year's
    // table. Projection settings are written only for an employee with at least one of the two
    // flags set; the others have no row there.
    long serial = 1;
    for (const auto& e : employees) {
        for (const auto& d : e.declarations)
            addRow(db, declarations,
                   {{"TRA_PID", serial++},
                    {"Empid", e.empId},
                    {"DOT", vb::DateSerial(2015, 4, 20)},
                    {"TDSHead", d.headCode},
                    {"TDSHeadDescription", d.remarks},
                    {"Decalartion", d.declared},
                    {"Actual", d.actual},
                    {"Remarks", d.remarks}});
        // The employee's projection settings: the HRA rule for a city outside
        // the four metros, the higher rate for an employee without a PAN.
        if (e.nonMetro || e.higherRateWithoutPan)
            addRow(db, information,
                   {{"Empid", e.empId},
                    {"IsNonMetro", e.nonMetro},
                    {"customisedtaxrate", e.higherRateWithoutPan}});
    }
}

// The employer's banks: the challans are paid into the first.
void addBanks(db::Database& db) {
    // Code 01 is the one addChallans names as the paying-in bank, so this row has to keep it.
    addRow(db, "CompanyBank",
           {{"CBankId", "01"},
            {"CBankDescription", "State Bank of India, Shivajinagar"},
            {"AccountNo", "30012345678"},
            {"BSRCode", "0002283"},
            {"CBankAddress", "Shivajinagar, Pune 411005"},
            {"ConcernedPerson", "Branch Manager"}});
    addRow(db, "CompanyBank",
           {{"CBankId", "02"},
            {"CBankDescription", "HDFC Bank, FC Road"},
            {"AccountNo", "50100234567890"},
            {"BSRCode", "0510308"},
            {"CBankAddress", "Fergusson College Road, Pune 411004"},
            {"ConcernedPerson", "Relationship Manager"}});
}

// One challan a month for every closed month: the month's tax deposited
// online by the 7th of the next month, income tax plus 3% education cess,
// distributed over the employees whose tax it pays.
void addChallans(db::Database& tds, const DemoEmployees& employees,
                 const std::vector<std::string>& closedMonths) {
    for (const auto& month : closedMonths) {
        const int yyyymm = std::stoi(month);
        const int monthNo = yyyymm % 100;
        std::vector<ChallanDetail> rows;
        // The amounts are summed into the header while the rows are built, so the challan's totals
        // agree with its details.
        ChallanHeader h;
        for (const auto& e : employees) {
            // Skips employees not paid in this month and those from whom no tax is deducted.
            if (yyyymm < e.firstMonth || yyyymm > e.lastMonth || e.monthlyTds <= 0) continue;
            // The deducted tax already includes the cess, so it is 103 parts of which 100 are
            // income tax. For 1000, 100000 / 103 rounds to 971 and the cess is the remaining 29.
            // Taking the remainder, instead of rounding both, makes the parts add up to the
            // deduction.
            const double cess = e.monthlyTds - std::round(100 * e.monthlyTds / 103);
            rows.push_back({e.empId, monthNo, "P", e.monthlyTds, e.monthlyTds - cess, 0, cess});
            h.incomeTax += e.monthlyTds - cess;
            h.ecess += cess;
        }
        // December rolls over to January of the next year: 201512 becomes 201601, while 201504
        // becomes 201505.
        const int next = monthNo == 12 ? (yyyymm / 100 + 1) * 100 + 1 : yyyymm + 1;
        // Adding 100 and dropping the first digit pads the month to two places: 5 becomes 105,
        // then "05", giving "07/05/2015".
        h.depositDateText =
            "07/" + std::to_string(next % 100 + 100).substr(1) + "/" + std::to_string(next / 100);
        h.chequeDateText = "__/__/____";
        h.instrumentNo = "0";
        h.drawnOnBankId = 0;
        h.paidInBankId = "01";
        h.grossAmount = h.incomeTax + h.ecess;
        h.company = true;
        // The month number makes the id different for each month of a year: April gives 10404,
        // December 11212. The result has five digits for months 1 to 12, so substr cuts nothing
        // off.
        h.customId = std::to_string(10000 + monthNo * 101).substr(0, 5);
        SaveChallan(tds, kDemoAssessmentYear, true, 0, h, rows);
    }
}

}  // namespace

// Only builds paths and touches nothing on disk. The year is part of the TDS database's name
// alone; the company database, Temp DB and settings file keep the same names in every year.
HostFiles hostFiles(const std::string& folder, std::string_view assessmentYear) {
    const fs::path f(folder);
    return {folder, (f / "company.db").string(),
            (f / ("tds" + std::string(assessmentYear) + ".db")).string(), (f / "temp.db").string(),
            (f / "Qelvarpayvalues.ini").string()};
}

// SQLite appends these endings to the full file name, extension included, as in temp.db-wal.
std::vector<std::string> databaseSideFiles(const std::string& database) {
    return {database + "-wal", database + "-shm", database + "-journal"};
}

HostDatabases createHostDatabases(const HostFiles& files, std::string_view assessmentYear) {
    std::vector<std::string> made;  // files this call created, removed again on failure
    auto create = [&](const std::string& path, auto&& builder) {
        // Checked before the path is recorded, so a database that was already there is reported
        // and left untouched by the clean-up.
        if (fs::exists(path))
            throw vb::VbError(db::kDbDatabaseExists, "The database " + path + " already exists.");
        // Recorded before the builder runs, so that a file left half-built by a failing builder is
        // removed as well.
        made.push_back(path);
        try {
            return builder();
        } catch (const vb::VbError& e) {
            // Lost a race with someone creating the same file: not ours to remove.
            if (e.number() == db::kDbDatabaseExists) made.pop_back();
            // The outer handler catches this and removes whatever is still on the list.
            throw;
        }
    };
    try {
        HostDatabases dbs;
        dbs.company =
            create(files.company, [&] { return schema::createCompanyDatabase(files.company); });
        dbs.tds =
            create(files.tds, [&] { return schema::createTdsDatabase(files.tds, assessmentYear); });
        dbs.temp = create(files.temp,
                          [&] { return schema::createTempDatabase(files.temp, assessmentYear); });
        // Inside the try block on purpose: if the head tables cannot be filled, the three new
        // files go too, and a later attempt does not meet existing databases.
        fillHostHeadTables(dbs);
        return dbs;
    } catch (...) {
        // The databases declared in the try block have been released by the time this runs. Side
        // files are removed with their database, since a leftover log could be taken for part of a
        // new database of the same name.
        for (const auto& path : made) {
            removeQuietly(path);
            for (const auto& side : databaseSideFiles(path)) removeQuietly(side);
        }
        throw;
    }
}

// Changes in write-ahead mode may still sit in the -wal file. The checkpoint copies them into the
// database and cuts the log to zero length, so the main file can be copied alone. No transaction
// should be open on these connections; an empty pointer is skipped.
void foldLogsIntoFiles(const HostDatabases& dbs) {
    for (const auto& db : {dbs.company, dbs.tds, dbs.temp})
        if (db) db->ExecuteScript("PRAGMA wal_checkpoint(TRUNCATE)");
}

bool isAssessmentYear(std::string_view text) {
    return isAssessmentYearText(text);
}

std::string demoCompanyAddress() {
    std::string address;
    for (const char* part : kAddress) address += std::string(part) + ", ";
    return address + kPinCode + ", " + kState;
}

// T30Definition has to name the column into which fillDemoEmployer writes the tax. The mail port
// comes from the shared constant and is not repeated as text.
std::string demoSettingsText() {
    return "TransportExempt=NO\n"
           "SHOWPROJECTIONACTUALAMT=NO\n"
           "NEARESTNOT10-0910=NO\n"
           "TDSMARCHTOFEB=NO\n"
           "TDSCOMPANYNAME=DEMO\n"
           "T30Definition=DT30\n"
           "VARDHOLMHRA=NO\n"
           "ONSPOTDED=NO\n"
           "DigitalSign=NO\n"
           "SMTPPORT=" +
           std::to_string(kDemoMailPort) +
           "\n"
           "OUTLOOKDISPLAY=NO\n";
}

// Needs at least one month and one employee, because the code takes the last month and the first
// employee, who serves as the director. The tables named for kDemoAssessmentYear must already
// exist. Each stage has its own transaction, so a failure in a later stage leaves the earlier ones
// committed.
std::vector<std::string> fillDemoEmployer(HostDatabases& dbs, int employeeCount, int monthCount,
                                          const YearEndDeductions& yearEnd) {
    const DemoEmployees employees = demoEmployees(employeeCount);
    std::vector<std::string> months;
    for (int i = 0; i < monthCount; ++i)
        months.push_back(std::to_string(demoMonthAfter(kDemoFirstMonth, i)));
    const int lastProcessed = std::stoi(months.back());
    // March waits for what the projection says, when it is asked for.
    const bool closing = yearEnd && months.size() > 1 && lastProcessed == kDemoYearEnd;
    // The months paid from the estimate. When closing a twelve-month year this is the first
    // eleven; otherwise it is the whole list. Closing requires more than one month, so this is not
    // empty.
    const std::vector<std::string> before(months.begin(), months.end() - (closing ? 1 : 0));

    db::inTransaction(*dbs.company, [&] {
        addCompany(*dbs.company);
        addMasters(*dbs.company, employees);
        addBanks(*dbs.company);
        // Bills of months the payroll has not reached are left out. The others are dated the 25th:
        // month 201507 gives 25 July 2015.
        for (const auto& e : employees)
            for (const auto& [month, bills] : e.medicalBills)
                if (month <= lastProcessed)
                    addRow(*dbs.company, "Reimbursements",
                           {{"EmpId", e.empId},
                            {"EarningHead", "107"},
                            {"DateOfPayment", vb::DateSerial(month / 100, month % 100, 25)},
                            {"BillsRaised", bills}});
    });
    db::inTransaction(*dbs.tds, [&] {
        addSettings(*dbs.tds, kDemoAssessmentYear);
        addDeclarations(*dbs.tds, kDemoAssessmentYear, employees);
        addReturnParticulars(*dbs.tds, employees.front(), months);
        addCertificateParticulars(*dbs.tds, employees.front(), months);
        // The host's version mark of the year's TDS tables.
        addRow(*dbs.tds, "TDSVersion" + std::string(kDemoAssessmentYear), {{"TDSVersion", 1}});
    });

    // Month tables get a column for every pay head, whether or not an employee uses it, so the
    // columns monthlyPay names can be inserted.
    std::vector<std::string> payColumns;
    for (const auto& h : demoPayHeads()) payColumns.push_back(demoPayColumn(h));
    const std::string tdsColumn = "DT30";  // the settings file's T30Definition

    // One payroll month in the Temp DB: its tables and every employee it pays.
    auto processMonth = [&](const std::string& month,
                            const std::function<double(const DemoEmployee&)>& tds) {
        // The caller supplies the tax as a function, so the same steps serve both the estimate and
        // the year-end amount. The caller also opens the transaction on the Temp DB.
        const int yyyymm = std::stoi(month);
        schema::createMonthTables(*dbs.temp, month, payColumns);
        for (const auto& e : employees) {
            if (!paidIn(e, yyyymm)) continue;
            addRow(*dbs.temp, "PayMaster" + month,
                   {{"EmpId", e.empId},
                    {"BCode", e.branch},
                    {"DPCode", e.department},
                    {"GCode", e.grade},
                    {"DCode", e.designation},
                    // A leaver's last pay is his full and final settlement.
                    {"ForFNF", yyyymm == e.lastMonth && e.lastMonth < kDemoYearEnd}});
            addRow(*dbs.temp, "PayDetails" + month, monthlyPay(e, tdsColumn, tds(e)));
        }
    };
    // The months processed: every one but the latest is closed; the Temp DB
    // repeats the list.
    auto listMonths = [&](const std::vector<std::string>& processed) {
        // The old list is deleted and written again, so a second call with one more month closes
        // the month that was open before. For April, May and June, the first two are locked and
        // June is open.
        for (auto* db : {dbs.company.get(), dbs.temp.get()}) {
            db::inTransaction(*db, [&] {
                db->Execute("DELETE FROM PayrollData");
                for (const auto& month : processed)
                    addRow(*db, "PayrollData",
                           {{"Monthval", std::stoi(month)}, {"Locked", month != processed.back()}});
            });
        }
    };
    const auto estimate = [](const DemoEmployee& e) { return e.monthlyTds; };

    // Salary structure rows use the head without the leading D of a deduction column, so a column
    // D105 is stored as head 105. Months are processed in the same transaction as the masters, so
    // the Temp DB receives both or neither.
    db::inTransaction(*dbs.temp, [&] {
        addMasters(*dbs.temp, employees);
        addBanks(*dbs.temp);
        // The salary structure the payroll pays from, by pay head.
        for (const auto& e : employees)
            for (const auto& [column, amount] : e.structure)
                addRow(*dbs.temp, "SalaryStructureDefault",
                       {{"Empid", e.empId},
                        {"EarningHead", column[0] == 'D' ? column.substr(1) : column},
                        {"Amount", amount}});
        for (const std::string& month : before) processMonth(month, estimate);
    });
    listMonths(before);
    // The last month is still open and gets no challan: four processed months give three.
    addChallans(*dbs.tds, employees, std::vector<std::string>(before.begin(), before.end() - 1));
    if (closing) {
        // Called only after the earlier months, their list and their challans are committed, so
        // the callback can read them from the databases. It returns the tax to deduct in March by
        // employee code.
        const std::map<std::string, double> due = yearEnd();
        db::inTransaction(*dbs.temp, [&] {
            processMonth(months.back(), [&](const DemoEmployee& e) {
                const auto it = due.find(e.empId);
                // An employee missing from the result pays nothing, and a negative amount becomes
                // zero, so March pay never carries a negative deduction.
                return it == due.end() ? 0.0 : std::max(0.0, it->second);
            });
        });
        listMonths(months);
        // February alone, as the months before it already have theirs. Challans are computed from
        // monthlyTds, which matches months paid from the estimate; March is paid from other
        // amounts and stays open without a challan.
        addChallans(*dbs.tds, employees, {before.back()});
    }
    return months;
}

}  // namespace tds::app
