/*
 * Shared read-only queries behind the certificate builders, each run on a database taken from
 * context(). The first three answer a missing row with defaults, so a caller needs no test before
 * printing; GetHeadValue reads its row without such a check and lets the error out. Employee
 * particulars pass through one helper that turns Nulls and dates into printable text. Ids and
 * codes are bound as parameters, and only a head table's name goes into the statement text, quoted
 * as an identifier.
 */
#include "certificates/certificate_lookups.h"

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// A Null column becomes "", and a stored date becomes day/month/year text, as in "01/05/1980".
std::string text(const vb::Variant& v) {
    const vb::Variant value = NZ(v, "");
    if (value.isDate()) return vb::dateText(value.toDate());
    return value.toString();
}

}  // namespace

ProjectionReportRow GetProjectionReportRow(const std::string& code, const std::string& empId) {
    auto rs = context().TempDatabase->OpenRecordset(
        "SELECT Total, Taxable, ExtraText FROM ProjectionReport WHERE Empid = ? AND Tbl = ?", empId,
        code);
    ProjectionReportRow row;
    if (rs.Eof()) return row;
    row.Total = NZ(rs["Total"], 0).toDouble();
    row.Taxable = NZ(rs["Taxable"], 0).toDouble();
    row.ExtraText = NZ(rs["ExtraText"], "").toString();
    return row;
}

CertificateEmployeeInfo GetEmployeeDetails(const std::string& empId) {
    auto rs = context().CompanyDatabase->OpenRecordset(
        "SELECT Employee.*, Designation.DDescription FROM Employee LEFT JOIN Designation ON "
        "Employee.DCode = Designation.DCode WHERE Employee.Empid = ?",
        empId);
    CertificateEmployeeInfo info;
    if (rs.Eof()) return info;
    // The blanks are added even around an empty part: Asha, no middle name, Rao gives "Asha  Rao"
    // with two blanks.
    info.Name = text(rs["Fname"]) + " " + text(rs["Mname"]) + " " + text(rs["Lname"]);
    info.DateofBirth = text(rs["DateofBirth"]);
    info.DateofJoining = text(rs["DateofJoining"]);
    info.RetirementDate = text(rs["RetirementDate"]);
    info.DDescription = text(rs["DDescription"]);
    info.PAN = text(rs["PAN"]);
    return info;
}

vb::Variant GetBSRCode(const std::string& bankId) {
    auto rs = context().CompanyDatabase->OpenRecordset(
        "SELECT BSRCode FROM CompanyBank WHERE CBankId = ?", bankId);
    if (rs.Eof()) return {};
    return NZ(rs["BSRCode"], "");
}

vb::Variant GetHeadValue(const std::string& code) {
    // Every T goes, then the last hyphen splits table from item: T2-3-15 gives table 2-3 and item
    // 15. Without a hyphen the table is 0, so T5 reads id 5 there.
    const std::string rest = vb::Replace(code, "T", "");
    const size_t cut = rest.rfind('-');
    const std::string table = cut == std::string::npos ? "0" : rest.substr(0, cut);
    const std::string item = cut == std::string::npos ? rest : rest.substr(cut + 1);
    // The item's leading digits: "1RFA" reads 1, an item without digits 0.
    long id = 0;
    for (char c : item) {
        if (c < '0' || c > '9') break;
        id = id * 10 + (c - '0');
        if (id > 1000000000L) break;
    }
    auto rs = context().TempDatabase->OpenRecordset(
        "SELECT Head FROM " + db::quoteIdentifier(table) + " WHERE ID = ?",
        static_cast<double>(id));
    return rs["Head"];
}

}  // namespace tds
