#pragma once
// The component-wide context: what the host hands over through TDSMain, the
// settings read at creation and the work values the subsystems share. There is
// one Context for the whole component (every TDSMain sees the same values).
#include <memory>
#include <string>

#include "core/tds_heads.h"
#include "platform/vb/date.h"

namespace tds::db {
class Database;
}

namespace tds {

// The title of the component's own validation and information messages.
inline constexpr const char* kApplicationTitle = "Qelvar Tolvana - TDS 201520116";
// The component's default title: what a message box without a title of its own shows.
inline constexpr const char* kComponentTitle = "Tolvana - Kestrum20162017";

struct Context {
    // Set by the host through TDSMain.
    std::shared_ptr<db::Database> CompanyDatabase;
    std::shared_ptr<db::Database> TdsDatabase;
    std::shared_ptr<db::Database> TempDatabase;
    std::string AssessmentYear;  // e.g. "20162017"
    std::string CompanyName;
    std::string CompanyAddress;
    std::string ReportPath;
    std::string DataPath;
    std::string PassedEmpsFilter;  // " where EmpId in ( '1','2')", or empty for all
    std::string SortKeys;
    std::string SortKeysOnlyEmpIdName;
    std::string DisabledGradesFilter;
    std::string DeductorType;
    bool TdsReturnDatesEnabled = false;
    bool ModifyMonthsWhileQrEnabled = false;

    // Derived by TDSMain.
    vb::Date FinancialYearStart;
    vb::Date FinancialYearEnd;
    std::string T30Column = "DT30";

    // Set when TDSMain is created.
    std::string ApplicationTitle;
    bool TdsHeadsLoaded = false;  // TdsHeadsCache is built (and cleared at creation)
    bool TransportExemptSetting = false;
    bool ShowProjectionActualAmountSetting = false;
    bool NearestNot10Setting = false;
    bool TdsMarchToFebSetting = false;
    std::string TdsCompanyNameSetting;
    bool VardholmHraSetting = false;  // read again at every projection run

    // Work values shared by the subsystems.
    bool ProjectionCancelled = false;
    std::string ProcessingReport;
    bool ReturnErrorsFound = false;
    std::string AssessmentYearText;  // "2016-2017"
    std::string FinancialYearText;   // "2015-2016"
    // The TDS heads cache and the databases and year it was built from.
    TdsHeadsTable TdsHeadsCache;
    TdsHeadsSource TdsHeadsBuiltFrom;
};

// The one context of the component.
Context& context();

// The three databases a payroll program hands over, each by a call of TDSMain.
enum class HostDatabase { Company, Tds, Temp };

// The database the host handed over in that role. One it has not handed
// over (its TDSMain::Assign...DB never called, or called with no database,
// as after an open that failed) is error 91, "Object variable or With block
// variable not set", naming the database and the call that hands it over.
db::Database& handedDatabase(HostDatabase which);

// Which of the host's databases the file `file` is, in words ("Temp DB",
// "company database", "TDS database"), or "database '<file>'" for another.
std::string hostDatabaseOfFile(const std::string& file);

// The payroll month file of `yyyymm` ("db201504.mdb") in the host's data
// folder `dataPath`. The host keeps one for every month it has processed; its
// existence alone marks the month as present for the employee lists.
std::string payrollMonthFile(const std::string& dataPath, const std::string& yyyymm);
// Back to a fresh context (tests; a new host session).
void resetContext();

}  // namespace tds
