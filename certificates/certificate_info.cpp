/*
 * Reads and replaces the certificate details kept for an assessment year. Both directions get
 * their table name from the year in the context, so the context needs its year and TdsDatabase set
 * first. Saving swaps the whole row instead of updating columns.
 */
#include "certificates/certificate_info.h"

#include <algorithm>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/vb_error.h"

namespace tds {

// The name is pasted into SQL text, so the year is checked first: "20162017" is appended to the
// base, while "2016-17" throws.
std::string certificateYearTable(const std::string& base) {
    const std::string& year = context().AssessmentYear;
    const bool eightDigits = year.size() == 8 && std::all_of(year.begin(), year.end(), [](char c) {
                                 return c >= '0' && c <= '9';
                             });
    if (!eightDigits)
        throw vb::VbError(vb::kInvalidProcedureCall,
                          "The assessment year \"" + year + "\" is not an eight-digit year");
    return base + year;
}

CertificateInfoRecord GetCertificateInfo() {
    auto rs = context().TdsDatabase->OpenRecordset("Select * From " +
                                                   certificateYearTable("CertificateInfo"));
    CertificateInfoRecord info;
    // With no row the caller gets a default record, not an error.
    if (rs.Eof()) return info;
    // Null columns become empty strings.
    auto text = [&](const char* column) { return NZ(rs[column], "").toString(); };
    info.Name = text("Name");
    info.Designation = text("Designation");
    info.FathersName = text("FathersName");
    info.Place = text("Place");
    info.Q1 = text("Q1");
    info.Q2 = text("Q2");
    info.Q3 = text("Q3");
    info.Q4 = text("Q4");
    info.CitAdd = text("CitAdd");
    info.CitCity = text("CitCity");
    info.CitPincode = text("CitPincode");
    return info;
}

void SaveCertificateInfo(const CertificateInfoRecord& info) {
    db::Database& tds = *context().TdsDatabase;
    const std::string table = certificateYearTable("Certificateinfo");
    // Delete and insert share a transaction so that a failed insert does not lose the old row.
    db::inTransaction(tds, [&] {
        // With no condition this empties the year's table, leaving one row after the insert.
        tds.Execute("Delete * From " + table);
        db::insertRow(tds, table,
                      {{"Name", info.Name},
                       {"FathersName", info.FathersName},
                       {"Place", info.Place},
                       {"Designation", info.Designation},
                       {"Q1", info.Q1},
                       {"Q2", info.Q2},
                       {"Q3", info.Q3},
                       {"Q4", info.Q4},
                       {"CitAdd", info.CitAdd},
                       {"CitCity", info.CitCity},
                       {"CitPincode", info.CitPincode}});
    });
}

}  // namespace tds
