#pragma once
// The stand-in host's databases: where the three files of a host folder live,
// how they are created from schema/, and the fictional employer the demo fills
// them with (a year of payroll of an engineering company in Pune, Mumbai,
// Nashik and Chennai).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/tds/demo_employer.h"

namespace tds::db {
class Database;
}

namespace tds::app {

// The files of a host folder for one assessment year.
struct HostFiles {
    std::string folder;
    std::string company;   // company.db: employees, masters, pay heads
    std::string tds;       // tds<AY>.db: the year's TDS tables
    std::string temp;      // temp.db: the Temp DB with the month tables
    std::string settings;  // Qelvarpayvalues.ini
};
HostFiles hostFiles(const std::string& folder, std::string_view assessmentYear);

// The files SQLite keeps beside a database while it is open or after a crash.
std::vector<std::string> databaseSideFiles(const std::string& database);

struct HostDatabases {
    std::shared_ptr<db::Database> company;
    std::shared_ptr<db::Database> tds;
    std::shared_ptr<db::Database> temp;
};

// Creates the three databases of the folder (which must exist) with their
// tables. None of them may exist yet; when one cannot be made, the files made
// so far are removed again and the error rises.
HostDatabases createHostDatabases(const HostFiles& files, std::string_view assessmentYear);

// Folds each database's write-ahead log back into its file and empties the
// log, so that the last writes of a run that made them report a failure (a
// full disk) as an error: SQLite's own close, which does the same, passes
// it over and leaves the log beside the file.
void foldLogsIntoFiles(const HostDatabases& dbs);

// "20162017": eight digits, the second year following the first.
bool isAssessmentYear(std::string_view text);

// The demo employer.
inline constexpr const char* kDemoAssessmentYear = "20162017";
inline constexpr const char* kDemoCompanyName = "Demo Engineering Works Pvt Ltd";
// The address as one line, as the host hands it to the component.
std::string demoCompanyAddress();
// Where the demo employer's mails go: a mail server on this machine that a
// person runs to see them (python3 -m aiosmtpd -n -l 127.0.0.1:8025, as the
// README shows), from the payroll desk's address.
inline constexpr const char* kDemoMailServer = "127.0.0.1";
inline constexpr int kDemoMailPort = 8025;
inline constexpr const char* kDemoSenderEmail = "payroll@demo-engineering.example";

// The settings file of the demo: every key the component reads gets a value
// (all switches off, the TDS column DT30), so no look-up falls through to a
// settings file two folders above the demo folder.
std::string demoSettingsText();

// The size of the demo employer when none is asked for.
inline constexpr int kDefaultDemoEmployees = 200;

// What the payroll deducts as TDS in the year's last month (March), by
// employee id: asked for once every month before it is processed, as an
// office's March payroll deducts what a projection then says is still due.
// An employee it does not name has nothing deducted that month.
using YearEndDeductions = std::function<std::map<std::string, double>()>;

// Fills the demo employer of `employeeCount` people (see demo_employer.h)
// into freshly created databases: the company row with the deductor's
// particulars, regions, branches, departments, grades, designations, the
// employees, the pay heads and their head codes for the year, medical bills,
// the year's declarations, the return's and the certificates' particulars,
// the salary structures and `monthCount` payroll months from April 2015 (1 to
// 12) in the Temp DB, with a challan for every closed month. Each month's TDS
// spreads the payroll's estimate of the year's tax, but for March when
// `yearEnd` is given: March is then processed last, with what `yearEnd`
// says. The Temp DB's copy of the settings is left empty: the component
// fills it when the host calls a Show... method. Returns the payroll months
// loaded ("201504" ...).
std::vector<std::string> fillDemoEmployer(HostDatabases& dbs,
                                          int employeeCount = kDefaultDemoEmployees,
                                          int monthCount = kDefaultDemoMonths,
                                          const YearEndDeductions& yearEnd = {});

}  // namespace tds::app
