#pragma once
// The certificate information of an assessment year: who signs the
// certificates, where, the acknowledgement numbers of the four quarterly
// statements and the address of the income-tax commissioner (TDS). One row of
// CertificateInfo<AY> in the TDS database, printed on every Form 16 and 12BA.
#include <string>

namespace tds {

struct CertificateInfoRecord {
    std::string Name;  // the signatory
    std::string FathersName;
    std::string Place;
    std::string Designation;
    std::string Q1, Q2, Q3, Q4;  // acknowledgement numbers of the quarterly statements
    std::string CitAdd, CitCity, CitPincode;
};

// The year's stored row (the first the database returns), Null columns as "";
// eleven empty texts when there is none.
CertificateInfoRecord GetCertificateInfo();

// Replaces the year's row with `info`, texts exactly as given. The delete and
// the insert are one transaction: a failure keeps the row that was there.
void SaveCertificateInfo(const CertificateInfoRecord& info);

// `base` followed by the assessment year, the name of one of the year's
// tables. The year must be eight digits (e.g. 20162017); anything else raises
// error 5 before the text can reach a statement.
std::string certificateYearTable(const std::string& base);

}  // namespace tds
