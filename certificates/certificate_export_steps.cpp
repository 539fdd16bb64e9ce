/*
 * Puts a failed step into words. While the exception is still caught, runStep has describe and
 * leftNoRoom take from it what a StepFailure keeps, as the exception itself goes no further. Later
 * failureText sets the sentence for the step before that description, adding the folder or
 * employee where the sentence has a place for them.
 */
#include "certificates/certificate_export_steps.h"

#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/report/report_error.h"
#include "platform/vb/vb_error.h"

namespace tds::certificate_export {

std::string describe(const std::exception& e) {
    if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e)) return vbError->description();
    return e.what();
}

bool leftNoRoom(const std::exception& e) {
    int number = 0;
    if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e)) number = vbError->number();
    // Looked at last, so causeNumber() overrides the number of a VbError should an exception be
    // both.
    if (const auto* reportError = dynamic_cast<const report::ReportError*>(&e))
        number = reportError->causeNumber();
    return number == os::kDiskFullError || number == db::kDbDiskFull;
}

namespace {

std::string whatFailed(Step step, const std::string& exportPath, const std::string& empId) {
    // The leading space belongs to the name, so an empty id leaves no gap: "The certificate of E2
    // could not be written", or "The certificate could not be written".
    const std::string whose = empId.empty() ? "" : " of " + empId;
    switch (step) {
        case Step::ReadEmployees:
            return "The employees could not be read";
        case Step::MakeFolder:
            return "The export folder " + exportPath + " could not be made";
        case Step::CheckList:
        case Step::WriteList:
            return "The list DigitalSignEmail.txt could not be written in " + exportPath;
        case Step::MakeStaging:
            return "The certificates could not be written in " + exportPath;
        case Step::ReadCertificateInfo:
            return "The deductor's particulars for the certificates could not be read";
        case Step::OpenTemplate:
            return "The certificate's report template could not be opened";
        case Step::PointTablesAtTempDb:
            return "The certificate" + whose + " could not be read from the Temp DB";
        case Step::CheckCertificateName:
        case Step::WriteCertificate:
        case Step::PutInFolder:
            return "The certificate" + whose + " could not be written";
        // Leaves the switch for the return below, which also gives a Step without a case the
        // filling-in sentence.
        case Step::FillIn:
            break;
    }
    return "The certificate" + whose + " could not be filled in";
}

}  // namespace

std::string failureText(const StepFailure& f, const std::string& exportPath,
                        const std::string& empId) {
    return whatFailed(f.step, exportPath, empId) + ": " + f.description;
}

}  // namespace tds::certificate_export
