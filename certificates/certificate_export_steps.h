#pragma once
// The steps of the export for digital signing, by name, and how a step that
// failed is told: what could not be done (for whom) and the error's
// description. The person reads what failed and why, not where in the code.
#include <string>
#include <utility>

namespace tds::certificate_export {

// Each step of the export that can fail, in the order of the work.
enum class Step {
    ReadEmployees,         // the employee source of the company database
    MakeFolder,            // the export folder, with every missing parent
    CheckList,             // DigitalSignEmail.txt can be written there
    MakeStaging,           // the private folder the certificates are written in
    ReadCertificateInfo,   // the deductor's particulars the certificates print
    OpenTemplate,          // the certificate's report template
    PointTablesAtTempDb,   // the report's tables and its subreports' read the Temp DB
    FillIn,                // the certificate's formulas: whose it is, the deductor's texts
    CheckCertificateName,  // the certificate's place in the folder can take a file
    WriteCertificate,      // the certificate's pages as a PDF file
    WriteList,             // DigitalSignEmail.txt
    PutInFolder,           // a certificate moved from the private folder into the folder
};

// A step that failed, with the error's description.
struct StepFailure {
    std::string description;
    Step step;
    // The disk had no room: every certificate after would fail the same way.
    bool noRoom = false;
};

// The description of an error, and whether it says a disk had no room left.
std::string describe(const std::exception& e);
bool leftNoRoom(const std::exception& e);

// Runs `work` as the step `which`: whatever it throws comes out as the
// StepFailure of that step.
template <class F>
void runStep(Step which, F&& work) {
    try {
        std::forward<F>(work)();
    } catch (const std::exception& e) {
        throw StepFailure{describe(e), which, leftNoRoom(e)};
    }
}

// What the person is told of `f`: what could not be done in the export
// folder `exportPath` (for the employee `empId` when it was his) and why.
std::string failureText(const StepFailure& f, const std::string& exportPath,
                        const std::string& empId = "");

}  // namespace tds::certificate_export
