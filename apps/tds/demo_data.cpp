#include "apps/tds/demo_data.h"

#include "apps/tds/head_tables.h"
#include "challans/challan_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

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

// The Yes/No columns of a table, by their declared type.
std::vector<std::string> yesNoColumns(db::Database& db, const std::string& table) {
    auto rs = db.OpenRecordset("SELECT * FROM " + db::quoteIdentifier(table) + " WHERE 1 = 0");
    std::vector<std::string> columns;
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.Fields(i).Kind() == db::FieldKind::Boolean) columns.push_back(rs.Fields(i).Name());
    return columns;
}

// Adds a row as the host's payroll program writes it: every Yes/No column the
// row does not name is written No, so no flag of the demo is ever Null.
void addRow(db::Database& db, const std::string& table, Row row) {
    for (const auto& column : yesNoColumns(db, table)) {
        const bool given = std::any_of(row.begin(), row.end(), [&](const auto& value) {
            return vb::EqualsIgnoreCase(value.first, column);
        });
        if (!given) row.emplace_back(column, false);
    }
    db::insertRow(db, table, row);
}

void removeQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// ------------------------------------------------------------- the employer

struct Master {
    const char* table;
    const char* codeColumn;
    const char* descriptionColumn;
    const char* code;
    const char* description;
};

const Master kMasters[] = {
    {"Region", "RegCode", "RegDescription", "R01", "Western Region"},
    {"Department", "DPCode", "DPDescription", "DP01", "Production"},
    {"Department", "DPCode", "DPDescription", "DP02", "Accounts"},
    {"Department", "DPCode", "DPDescription", "DP03", "Quality"},
    {"Grade", "GCode", "GDescription", "G1", "Staff"},
    {"Grade", "GCode", "GDescription", "G2", "Officer"},
    {"Grade", "GCode", "GDescription", "G3", "Manager"},
    {"Designation", "DCode", "DDescription", "D01", "Machinist"},
    {"Designation", "DCode", "DDescription", "D02", "Accountant"},
    {"Designation", "DCode", "DDescription", "D03", "Quality Engineer"},
    {"Designation", "DCode", "DDescription", "D04", "Plant Manager"},
    {"Designation", "DCode", "DDescription", "D05", "Shift Supervisor"},
};

struct Branch {
    const char* code;
    const char* description;
};
const Branch kBranches[] = {{"B01", "Pune - Bhosari Works"}, {"B02", "Pune - Head Office"}};

// A payroll head and the head code it feeds.
struct PayHead {
    const char* earningHead;  // the pay head's code; a deduction's column has "D" in front
    const char* alias;
    bool earning;
    const char* tdsCode;
    double monthlyExemption;
    double maximumExemption;
};
const PayHead kPayHeads[] = {
    {"101", "Basic Salary", true, "T2-1-1", 0, 0},
    {"102", "House Rent Allowance", true, "T2-2-1", 0, 0},
    // The transport allowance was exempt up to Rs 1,600 a month in 2015-16:
    // it feeds the transport allowance's head code, whose rule applies that.
    {"103", "Conveyance Allowance", true, "T2-2-25", 1600, 19200},
    {"104", "Special Allowance", true, "T2-2-3", 0, 0},
    {"201", "Provident Fund", false, "T14-1-1", 0, 0},
    {"202", "Professional Tax", false, "T2-5-3", 0, 0},
    {"T30", "TDS", false, "T30", 0, 0},
};

std::string payColumn(const PayHead& head) {
    return head.earning ? head.earningHead : std::string("D") + head.earningHead;
}

struct Employee {
    const char* empId;
    const char* firstName;
    const char* lastName;
    const char* pan;  // as the office keyed it in
    int birthYear, birthMonth, birthDay;
    const char* gender;
    int joinYear, joinMonth, joinDay;
    const char* branch;
    const char* department;
    const char* grade;
    const char* designation;
    double basic;
    double special;
    double monthlyTds;  // what the payroll deducts each month
};

// Invented people. One PAN was keyed in small letters and one employee has not
// furnished a PAN yet, as happens in real offices; Sunita Patwardhan is a
// senior citizen; Ananya Bhosale joined in July, so she is paid from July on.
const Employee kEmployees[] = {
    {"E001", "Aarav", "Kulkarni", "DEMPK1001A", 1982, 6, 14, "M", 2009, 8, 3, "B01", "DP01", "G3",
     "D04", 45000, 12000, 8600},
    {"E002", "Meera", "Deshpande", "DEMPD1002B", 1988, 11, 2, "F", 2012, 1, 9, "B02", "DP02", "G2",
     "D02", 28000, 6000, 2460},
    {"E003", "Vikram", "Joshi", "dempj1003c", 1991, 3, 27, "M", 2014, 6, 16, "B01", "DP01", "G1",
     "D01", 22000, 4000, 1060},
    {"E004", "Sunita", "Patwardhan", "DEMPP1004D", 1954, 9, 20, "F", 1995, 4, 1, "B02", "DP02",
     "G3", "D02", 52000, 15000, 11060},
    {"E005", "Rohan", "Shinde", "", 1995, 12, 5, "M", 2015, 2, 2, "B01", "DP01", "G1", "D01", 15000,
     2500, 0},
    {"E006", "Kavita", "Iyer", "DEMPI1006F", 1985, 7, 30, "F", 2011, 10, 17, "B01", "DP03", "G2",
     "D03", 35000, 8000, 4890},
    {"E007", "Farhan", "Shaikh", "DEMPS1007G", 1990, 1, 11, "M", 2013, 3, 4, "B01", "DP01", "G1",
     "D05", 18000, 3000, 380},
    {"E008", "Ananya", "Bhosale", "DEMPB1008H", 1987, 4, 8, "F", 2015, 7, 1, "B02", "DP03", "G2",
     "D03", 40000, 10000, 4600},
};

constexpr int kFirstMonth = 201504;
constexpr int kLastMonth = 201512;  // December 2015 is the latest month processed
constexpr double kConveyance = 1600;
constexpr double kProfessionalTax = 200;  // Maharashtra, monthly

std::string lowerCase(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string email(const Employee& e) {
    return lowerCase(std::string(e.firstName) + "." + e.lastName) + "@demo-engineering.example";
}

// The employee's pay of one month, by pay column.
std::map<std::string, double> monthlyPay(const Employee& e) {
    const double hra = std::round(e.basic * 0.4);
    const double pf = std::min(1800.0, std::round(e.basic * 0.12));  // on the Rs 15,000 ceiling
    const double earnings = e.basic + hra + kConveyance + e.special;
    const double deductions = pf + kProfessionalTax + e.monthlyTds;
    return {{"101", e.basic},
            {"102", hra},
            {"103", kConveyance},
            {"104", e.special},
            {"D201", pf},
            {"D202", kProfessionalTax},
            {"DT30", e.monthlyTds},
            {"TotalDeductions", deductions},
            {"NetPay", earnings - deductions}};
}

// The masters the host keeps in both the company database and the Temp DB.
void addMasters(db::Database& db) {
    for (const auto& m : kMasters)
        addRow(db, m.table, {{m.codeColumn, m.code}, {m.descriptionColumn, m.description}});
    for (const auto& b : kBranches)
        addRow(db, "Branch",
               {{"BCode", b.code},
                {"BDescription", b.description},
                {"RegCode", "R01"},
                {"PTaxForm", "Maharashtra"}});
    int preference = 1;
    for (const auto& h : kPayHeads)
        addRow(db, "HeadAlias",
               {{"EarningHead", h.earningHead},
                {"EarningAlias", h.alias},
                {"EarningDeduction", h.earning},
                {"PrintingPrefrenceNo", preference++},
                {"System", false},
                {"IsPF", std::string_view(h.alias) == "Provident Fund"},
                {"ISEsic", false},
                {"reimbursement", false}});
    for (const auto& e : kEmployees) {
        addRow(db, "Employee",
               {{"EmpId", e.empId},
                {"FName", e.firstName},
                {"LName", e.lastName},
                {"PAN", e.pan},
                {"DateofBirth", vb::DateSerial(e.birthYear, e.birthMonth, e.birthDay)},
                {"Gender", e.gender},
                {"DateOfJoining", vb::DateSerial(e.joinYear, e.joinMonth, e.joinDay)},
                {"RetirementDate", vb::DateSerial(e.birthYear + 60, e.birthMonth, e.birthDay)},
                {"BCode", e.branch},
                {"DPCode", e.department},
                {"DCode", e.designation},
                {"GCode", e.grade}});
        // The e-mail address is kept with the employee's personal particulars.
        addRow(db, "EmpPP", {{"EmpId", e.empId}, {"Email", email(e)}, {"Children", 0}});
    }
}

void addCompany(db::Database& db) {
    addRow(db, "Company",
           {{"Name", kDemoCompanyName},
            {"TAN", "PNED01234E"},
            {"PAN", "DEMCD0000E"},
            {"Flat", "Plot 17"},
            {"Premise", "Demo Industrial Estate"},
            {"Road", "Telco Road"},
            {"Area", "Bhosari MIDC"},
            {"Town", "Pune"},
            {"State", "Maharashtra"},
            {"Pincode", "411026"},
            {"Country", "India"},
            {"Email", "payroll@demo-engineering.example"},
            {"TDSCircle", "TDS Ward 1(1), Pune"},
            {"OutlookObject", false},
            {"MAPIObject", false},
            {"SendThroughMAPI", false}});
}

void addSettings(db::Database& db, std::string_view assessmentYear) {
    const std::string table = "TDSSettings" + std::string(assessmentYear);
    for (const auto& h : kPayHeads)
        addRow(db, table,
               {{"EarningHead", h.earningHead},
                {"TDSCode", h.tdsCode},
                {"IsSingleUpdate", false},
                {"MaximumExemption", h.maximumExemption},
                {"MonthlyExemption", h.monthlyExemption},
                {"RepeatLastMonth", false},
                {"IsOnSpotDed", false}});
}

bool onRollIn(const Employee& e, int yyyymm) {
    return e.joinYear * 100 + e.joinMonth <= yyyymm;
}

// The employer's banks: the challans are paid into the first.
void addBanks(db::Database& db) {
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
void addChallans(db::Database& tds, const std::vector<std::string>& closedMonths) {
    for (const auto& month : closedMonths) {
        const int yyyymm = std::stoi(month);
        const int monthNo = yyyymm % 100;
        std::vector<ChallanDetail> rows;
        ChallanHeader h;
        for (const auto& e : kEmployees) {
            if (!onRollIn(e, yyyymm) || e.monthlyTds <= 0) continue;
            const double cess = e.monthlyTds - std::round(100 * e.monthlyTds / 103);
            rows.push_back({e.empId, monthNo, "P", e.monthlyTds, e.monthlyTds - cess, 0, cess});
            h.incomeTax += e.monthlyTds - cess;
            h.ecess += cess;
        }
        const int next = monthNo == 12 ? (yyyymm / 100 + 1) * 100 + 1 : yyyymm + 1;
        h.depositDateText =
            "07/" + std::to_string(next % 100 + 100).substr(1) + "/" + std::to_string(next / 100);
        h.chequeDateText = "__/__/____";
        h.instrumentNo = "0";
        h.drawnOnBankId = 0;
        h.paidInBankId = "01";
        h.grossAmount = h.incomeTax + h.ecess;
        h.company = true;
        h.customId = std::to_string(10000 + monthNo * 101).substr(0, 5);
        SaveChallan(tds, kDemoAssessmentYear, true, 0, h, rows);
    }
}

}  // namespace

HostFiles hostFiles(const std::string& folder, std::string_view assessmentYear) {
    const fs::path f(folder);
    return {folder, (f / "company.db").string(),
            (f / ("tds" + std::string(assessmentYear) + ".db")).string(), (f / "temp.db").string(),
            (f / "Qelvarpayvalues.ini").string()};
}

std::vector<std::string> databaseSideFiles(const std::string& database) {
    return {database + "-wal", database + "-shm", database + "-journal"};
}

HostDatabases createHostDatabases(const HostFiles& files, std::string_view assessmentYear) {
    std::vector<std::string> made;  // files this call created, removed again on failure
    auto create = [&](const std::string& path, auto&& builder) {
        if (fs::exists(path))
            throw vb::VbError(db::kDbDatabaseExists, "The database " + path + " already exists.");
        made.push_back(path);
        try {
            return builder();
        } catch (const vb::VbError& e) {
            // Lost a race with someone creating the same file: not ours to remove.
            if (e.number() == db::kDbDatabaseExists) made.pop_back();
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
        fillHostHeadTables(dbs);
        return dbs;
    } catch (...) {
        for (const auto& path : made) {
            removeQuietly(path);
            for (const auto& side : databaseSideFiles(path)) removeQuietly(side);
        }
        throw;
    }
}

bool isAssessmentYear(std::string_view text) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int first = std::stoi(std::string(text.substr(0, 4)));
    const int second = std::stoi(std::string(text.substr(4)));
    return first >= 1900 && second == first + 1;
}

std::string demoCompanyAddress() {
    return "Plot 17, Demo Industrial Estate, Telco Road, Bhosari MIDC, Pune 411026, Maharashtra";
}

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
           "SMTPPORT=25\n"
           "OUTLOOKDISPLAY=NO\n";
}

std::vector<std::string> fillDemoEmployer(HostDatabases& dbs) {
    db::inTransaction(*dbs.company, [&] {
        addCompany(*dbs.company);
        addMasters(*dbs.company);
        addBanks(*dbs.company);
    });
    db::inTransaction(*dbs.tds, [&] {
        addSettings(*dbs.tds, kDemoAssessmentYear);
        // The host's version mark of the year's TDS tables.
        addRow(*dbs.tds, "TDSVersion" + std::string(kDemoAssessmentYear), {{"TDSVersion", 1}});
    });

    std::vector<std::string> payColumns;
    for (const auto& h : kPayHeads) payColumns.push_back(payColumn(h));

    std::vector<std::string> months;
    db::inTransaction(*dbs.temp, [&] {
        addMasters(*dbs.temp);
        addBanks(*dbs.temp);
        for (int yyyymm = kFirstMonth; yyyymm <= kLastMonth; ++yyyymm) {
            if (yyyymm % 100 > 12) yyyymm += 100 - 12;  // December -> January of the next year
            const std::string month = std::to_string(yyyymm);
            schema::createMonthTables(*dbs.temp, month, payColumns);
            for (const auto& e : kEmployees) {
                if (!onRollIn(e, yyyymm)) continue;
                addRow(*dbs.temp, "PayMaster" + month,
                       {{"EmpId", e.empId},
                        {"BCode", e.branch},
                        {"DPCode", e.department},
                        {"GCode", e.grade},
                        {"DCode", e.designation},
                        {"ForFNF", false}});
                Row details = {{"EmpId", e.empId}, {"PayCode", "P"}};
                for (const auto& [column, amount] : monthlyPay(e))
                    details.emplace_back(column, amount);
                addRow(*dbs.temp, "PayDetails" + month, details);
            }
            months.push_back(month);
        }
    });
    // Every month but the latest is closed; the Temp DB repeats the list.
    for (auto* db : {dbs.company.get(), dbs.temp.get()}) {
        db::inTransaction(*db, [&] {
            for (const auto& month : months)
                addRow(*db, "PayrollData",
                       {{"Monthval", std::stoi(month)}, {"Locked", month != months.back()}});
        });
    }
    addChallans(*dbs.tds, std::vector<std::string>(months.begin(), months.end() - 1));
    return months;
}

}  // namespace tds::app
