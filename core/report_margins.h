#pragma once
// Page margins that users give each report, stored per report name in the
// company database's PageMarginMaster (twips, 1440 to the inch) and entered in
// inches in the page setup window. A report name without a stored row keeps
// its template's margins. The name is the key exactly as the caller of
// ShowReport gave it: "rptProjection1.rpt" and "rptProjection1" are two rows.
#include <string>

namespace tds::report {
class Report;
}

namespace tds {

struct ReportMargins {
    double top = 0, left = 0, bottom = 0, right = 0;  // inches, two decimals
    bool userDefined = false;                         // false: the four are 0, not applied
};

// The stored margins of a report name (the first row whose ReportName equals
// it, compared without regard to case). Not guarded: a database failure (no
// PageMarginMaster, no company database) rises as VbError.
inline constexpr const char* kReportMarginRowSql =
    "SELECT * FROM PageMarginMaster WHERE ReportName = ?";
ReportMargins GetReportMargins(const std::string& reportName);

// Stores the margins typed for a report name, in inches (as the row of that
// name, added when missing, with UserDefined true). A database failure (no
// company database included) rises as VbError.
void SaveReportMargins(const std::string& reportName, double top, double left, double bottom,
                       double right);

// Stored inches back to the engine's whole twips (0.69 -> 994).
long marginTwips(double inches);

// Sets the report's four margins to stored margins that are user-defined;
// others leave the report's own.
void applyReportMargins(report::Report& report, const ReportMargins& margins);

}  // namespace tds
