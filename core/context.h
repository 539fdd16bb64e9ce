#pragma once
// The component-wide context: what the host hands over through TDSMain, the
// settings read at creation and the work values the subsystems share. There is
// one Context for the whole component (every TDSMain sees the same values).
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/tds_heads.h"
#include "platform/vb/date.h"

namespace tds::db {
class Database;
}

namespace tds {

// The three databases a payroll program hands over, each by a call of TDSMain.
enum class HostDatabase { Company, Tds, Temp };

// One database the host hands over, as the context holds it. Every way of
// reaching the database through it (`*`, `->`, or the shared pointer handed
// on to a routine) first checks that the host handed it over: one it has not
// (its TDSMain::Assign...DB never called, or called with no database, as
// after an open that failed) is error 91, "Object variable or With block
// variable not set", naming the database and the call that hands it over,
// where an empty pointer would crash the host's program. Asking whether it
// was handed over (`if (database)`, get(), orNull()) never fails.
class HandedOverDatabase {
  public:
    explicit HandedOverDatabase(HostDatabase role) noexcept : role_(role) {}
    HandedOverDatabase& operator=(std::shared_ptr<db::Database> database) noexcept {
        database_ = std::move(database);
        return *this;
    }

    db::Database& operator*() const { return *handed(); }
    db::Database* operator->() const { return handed().get(); }
    // The database, shared with the host; error 91 when it was not handed over.
    const std::shared_ptr<db::Database>& handed() const;
    operator const std::shared_ptr<db::Database>&() const { return handed(); }
    operator std::weak_ptr<db::Database>() const { return handed(); }

    explicit operator bool() const noexcept { return database_ != nullptr; }
    db::Database* get() const noexcept { return database_.get(); }
    // What the host handed over, the empty pointer when nothing.
    const std::shared_ptr<db::Database>& orNull() const noexcept { return database_; }
    void reset() noexcept { database_.reset(); }
    HostDatabase role() const noexcept { return role_; }

  private:
    HostDatabase role_;
    std::shared_ptr<db::Database> database_;
};

// The title of the component's own validation and information messages.
inline constexpr const char* kApplicationTitle = "Qelvar Tolvana - TDS 201520116";
// The component's default title: what a message box without a title of its own shows.
inline constexpr const char* kComponentTitle = "Tolvana - Kestrum20162017";

struct Context {
    // Set by the host through TDSMain.
    HandedOverDatabase CompanyDatabase{HostDatabase::Company};
    HandedOverDatabase TdsDatabase{HostDatabase::Tds};
    HandedOverDatabase TempDatabase{HostDatabase::Temp};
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

// The database the host handed over in that role (error 91 naming it when
// none was, as HandedOverDatabase says).
db::Database& handedDatabase(HostDatabase which);
// The context's member that holds the database of that role.
HandedOverDatabase& hostDatabase(HostDatabase which);
// How that database is named to the host, and its call: "TDS database",
// "AssignTDSDB".
const char* hostDatabaseName(HostDatabase which);
const char* hostDatabaseCall(HostDatabase which);

// Whether `text` is an assessment year as the component takes it: eight
// digits, the year the financial year ends in and the next ("20162017").
bool isAssessmentYearText(std::string_view text);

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
