/*
 * Carries a report's page margins between a database row held in twips and a report that takes
 * whole twips, with inches in between. Reading yields a ReportMargins whose userDefined flag
 * decides whether applyReportMargins touches the report. Saving sets that flag in the row, so the
 * next read honours the values.
 */
#include "core/report_margins.h"

#include <cmath>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/vb/numeric.h"
#include "platform/vb/vb_error.h"

namespace tds {

namespace {

constexpr double kTwipsPerInch = 1440;

double storedInches(const vb::Variant& twips) {
    vb::Variant v = NZ(twips, 0);
    // A stored 994 gives 0.6903 and so 0.69; the rounding drops the fraction that whole twips
    // leave.
    return RoundOff(vb::Variant(vb::NumericReading(v) / kTwipsPerInch), 2);
}

}  // namespace

ReportMargins GetReportMargins(const std::string& reportName) {
    db::Recordset rs =
        handedDatabase(HostDatabase::Company).OpenRecordset(kReportMarginRowSql, reportName);
    ReportMargins m;
    if (rs.Eof()) return m;
    const vb::Variant& userDefined = rs["UserDefined"];
    // Null and empty are tested before toBool and count as not user-defined.
    if (userDefined.isNull() || userDefined.isEmpty() || !userDefined.toBool()) return m;
    m.top = storedInches(rs["TopMargin"]);
    m.left = storedInches(rs["LeftMargin"]);
    m.bottom = storedInches(rs["BottomMargin"]);
    m.right = storedInches(rs["RightMargin"]);
    m.userDefined = true;
    return m;
}

long marginTwips(double inches) {
    // Nearest, not truncated: 0.69 * 1440 is 993.6, which gives 994.
    return std::lround(inches * kTwipsPerInch);
}

void applyReportMargins(report::Report& report, const ReportMargins& margins) {
    if (!margins.userDefined) return;
    report.TopMargin(marginTwips(margins.top));
    report.LeftMargin(marginTwips(margins.left));
    report.BottomMargin(marginTwips(margins.bottom));
    report.RightMargin(marginTwips(margins.right));
}

void SaveReportMargins(const std::string& reportName, double top, double left, double bottom,
                       double right) {
    db::Recordset rs =
        handedDatabase(HostDatabase::Company).OpenRecordset(kReportMarginRowSql, reportName);
    if (rs.Eof()) {
        rs.AddNew();
    } else {
        rs.Edit();
    }
    rs("ReportName").Value(reportName);
    // The product is handed over unrounded, 993.6 for 0.69 inches; storedInches rounds on the way
    // back.
    rs("TopMargin").Value(top * kTwipsPerInch);
    rs("LeftMargin").Value(left * kTwipsPerInch);
    rs("BottomMargin").Value(bottom * kTwipsPerInch);
    rs("RightMargin").Value(right * kTwipsPerInch);
    rs("UserDefined").Value(true);
    rs.Update();
    rs.Close();
}

}  // namespace tds
