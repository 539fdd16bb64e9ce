#pragma once
// The read-only look-ups the Form 16 and Form 12BA builders share: one
// projection result of an employee, the employee's particulars for the
// certificate header, the BSR code of an employer bank and the caption of a
// head code. Each reads at most one row and traps nothing.
#include <string>

#include "platform/vb/variant.h"

namespace tds {

// An employee's ProjectionReport row of one head code; 0, 0 and "" when none.
struct ProjectionReportRow {
    double Total = 0;
    double Taxable = 0;
    std::string ExtraText;
};

// The employee's particulars; all empty when the employee is not found.
struct CertificateEmployeeInfo {
    std::string Name;  // first, middle and last name, one blank between each two
    std::string DateofBirth;
    std::string DateofJoining;
    std::string RetirementDate;
    std::string DDescription;
    std::string PAN;
};

// The code is compared exactly as given (no brackets removed).
ProjectionReportRow GetProjectionReportRow(const std::string& code, const std::string& empId);
CertificateEmployeeInfo GetEmployeeDetails(const std::string& empId);
// The bank's BSR code ("" for a Null code); Empty when no bank has the id.
vb::Variant GetBSRCode(const std::string& bankId);
// The caption of the code from its head table: T11-5 from [11] at id 5, T5
// from [0] at id 5, T2-3-1RFA from [2-3] at id 1. A missing row raises 3021.
vb::Variant GetHeadValue(const std::string& code);

}  // namespace tds
