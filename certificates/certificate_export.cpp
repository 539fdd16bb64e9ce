#include "certificates/certificate_export.h"

#include <memory>
#include <string_view>
#include <unordered_map>

#include "certificates/certificate_export_folder.h"
#include "certificates/certificate_export_lists.h"
#include "certificates/certificate_export_publish.h"
#include "certificates/certificate_export_steps.h"
#include "certificates/certificate_info.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/os/folder_lock.h"
#include "platform/os/whole_file.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/template.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/utf8.h"
#include "platform/vb/vb_error.h"

namespace tds {

using namespace certificate_export;

namespace {

// A file name stays well below the 255 bytes most file systems allow.
constexpr std::size_t kMaxNameBytes = 200;

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string cutUtf8(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    text.resize(vb::Utf8CharacterStart(text, bytes));
    return text;
}

// The place of each employee's first row in the employee source, by his id
// without regard to case (as the source's search compares texts).
std::unordered_map<std::string, long> firstRowOfEach(db::Recordset& employees) {
    std::unordered_map<std::string, long> first;
    if (employees.RecordCount() == 0) return first;
    long position = 0;
    for (employees.MoveFirst(); !employees.Eof(); employees.MoveNext(), ++position) {
        const vb::Variant& id = employees["empid"];
        if (id.isString()) first.emplace(vb::UCase(id.stringRef()), position);
    }
    return first;
}

// What an export works with from its first certificate on: the employee
// source, the folder's lock and the private folder of its certificates, the
// certificate texts and the template.
struct ExportSetup {
    db::Recordset employees;
    std::unique_ptr<os::FolderLock> lock;
    std::unique_ptr<StagingFolder> staging;
    CertificateInfoRecord info;
    std::string templatePath;
};

// The steps before the first certificate: the employees, the folder (made
// with its parents, locked, cleared of what killed runs left), the list's
// place, the private folder of the certificates, the certificate texts and
// the template. Throws the StepFailure of the first that fails.
void prepareExport(ExportSetup& setup, const std::string& exportPath,
                   const std::string& reportName) {
    Context& ctx = context();
    runStep(Step::ReadEmployees, [&] {
        setup.employees = ctx.CompanyDatabase->OpenRecordset(
            "SELECT employee.*, EMAIL FROM employee LEFT JOIN EmpPP ON employee.EmpId = "
            "EmpPP.EmpId;");
    });
    runStep(Step::MakeFolder, [&] {
        if (vb::Trim(exportPath).empty())
            throw vb::VbError(vb::kPathNotFound, "No export folder is given");
        os::createFolders(exportPath);
    });
    setup.lock = std::make_unique<os::FolderLock>(exportPath);
    if (setup.lock->held()) removeKilledRunsLeftovers(exportPath);
    // The list can be written there (not a link, a folder or another user's
    // file); the list of the export before stays until this one is published.
    runStep(Step::CheckList,
            [&] { os::checkWholeFileName(os::joinPath(exportPath, std::string(kSigningList))); });
    runStep(Step::MakeStaging,
            [&] { setup.staging = std::make_unique<StagingFolder>(exportPath); });
    runStep(Step::ReadCertificateInfo, [&] { setup.info = GetCertificateInfo(); });
    runStep(Step::OpenTemplate,
            [&] { setup.templatePath = report::findTemplateFile(ctx.ReportPath, reportName); });
}

void setFormula(report::Report& r, const char* name, const vb::Variant& value) {
    report::FormulaField* f = r.FormulaFieldByName(name);
    if (!f) throw report::ReportError(r.Path() + ": the formula " + name + " is missing");
    f->Value(value);
}

// One employee's certificate from the template, restricted to him by f_Did
// (the report id for Form 16, his id for Form 12BA), written whole as the PDF
// file `fileName` of the private folder, to be put in the export folder at
// `pdfPath`, which must be able to take it. Throws the StepFailure of the
// step that failed.
void writeCertificate(const ExportSetup& setup, int tdsSection, const ListEntry& entry,
                      const std::string& fileName, const std::string& pdfPath) {
    Context& ctx = context();
    runStep(Step::CheckCertificateName, [&] { os::checkWholeFileName(pdfPath); });
    std::unique_ptr<report::Report> r;
    runStep(Step::OpenTemplate, [&] { r = report::Report::open(setup.templatePath); });
    runStep(Step::PointTablesAtTempDb, [&] {
        for (report::Subreport& sub : r->Subreports())
            for (report::DatabaseTable& t : sub.Tables()) t.Location(ctx.TempDatabase);
        for (report::DatabaseTable& t : r->Tables()) t.Location(ctx.TempDatabase);
    });
    runStep(Step::FillIn, [&] {
        if (tdsSection != kForm16Section) {
            setFormula(*r, "f_Did", entry.empId);
            return;
        }
        setFormula(*r, "f_Did", vb::Variant(static_cast<long>(vb::Val(entry.id))));
        const CertificateInfoRecord& info = setup.info;
        setFormula(*r, "Q1", info.Q1);
        setFormula(*r, "Q2", info.Q2);
        setFormula(*r, "Q3", info.Q3);
        setFormula(*r, "Q4", info.Q4);
        setFormula(*r, "CITADD", info.CitAdd);
        setFormula(*r, "CITCITY", info.CitCity);
        setFormula(*r, "CITPINCODE", info.CitPincode);
    });
    const std::string staged = setup.staging->file(fileName);
    try {
        runStep(Step::WriteCertificate, [&] {
            const long pages = r->PageCount();
            if (pages < 1)
                throw report::ReportError("The certificate of " + entry.empId + " has no page");
            r->Export(report::ExportFormat::Pdf, 1, pages, staged);
        });
    } catch (StepFailure& f) {
        // The person knows the certificate by its place in the folder.
        f.description = vb::Replace(f.description, staged, pdfPath);
        throw;
    }
}

// Shows what failed and keeps the first failure as the summary's reason.
void tell(CertificateExportSummary& summary, const std::string& failure) {
    ui::MsgBox(failure, ui::vbOKOnly);
    if (summary.why.empty()) summary.why = failure;
}

// Writes the certificate of each entry in the private folder, in the order of
// the list, until the list ends, the caller stops the export or the disk is
// full. Returns the certificates written, with their lines of the list.
std::vector<ListedCertificate> writeCertificates(ExportSetup& setup,
                                                 const std::vector<ListEntry>& entries,
                                                 const std::string& exportPath, int tdsSection,
                                                 const CertificateExportProgress& progress,
                                                 CertificateExportSummary& summary) {
    std::vector<ListedCertificate> certificates;
    // One look-up table for the whole list: a search per employee through the
    // whole source would make the export quadratic in the employees.
    db::Recordset& employees = setup.employees;
    const std::unordered_map<std::string, long> firstRow = firstRowOfEach(employees);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const ListEntry& entry = entries[n];
        const auto found = firstRow.find(vb::UCase(entry.empId));
        if (found == firstRow.end()) {
            summary.notFound.push_back(entry.empId);
            continue;
        }
        employees.AbsolutePosition(found->second);
        auto text = [&](const char* column) { return NZ(employees[column], "").toString(); };
        const std::string fileName = certificateFileName(text("pan"), entry.empId, text("Fname"),
                                                         text("Mname"), text("Lname"), tdsSection) +
                                     ".PDF";
        const std::string email = text("email");
        if (progress && !progress(n + 1, entries.size(), fileName)) {
            summary.stopped = true;
            if (summary.why.empty())
                summary.why = "The export was stopped before certificate " + std::to_string(n + 1) +
                              " of " + std::to_string(entries.size()) + ".";
            break;
        }
        try {
            writeCertificate(setup, tdsSection, entry, fileName,
                             os::joinPath(exportPath, fileName));
        } catch (const StepFailure& f) {
            tell(summary, failureText(f, exportPath, entry.empId));
            summary.failed.push_back(entry.empId);
            if (!f.noRoom) continue;
            // A full disk refuses every certificate after this one too: the
            // export stops, with one message rather than one for each.
            summary.diskFull = true;
            for (std::size_t rest = n + 1; rest < entries.size(); ++rest)
                summary.failed.push_back(entries[rest].who());
            break;
        }
        if (!usableInTheList(email)) summary.unusableAddress.push_back(entry.empId);
        certificates.push_back(listed(fileName, entry.empId, email));
    }
    return certificates;
}

}  // namespace

std::string defaultCertificateExportFolder() {
    return os::joinPath(os::joinPath(os::homeFolder(), "Qelvartds"), "TolvanaForm16");
}

std::string sanitiseCertificateFileName(const std::string& text) {
    std::string name = vb::Replace(text, "''", "");
    std::string clean;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;
        // A comma would add a field to the file's line of DigitalSignEmail.txt.
        if (std::string_view("/\\|:*?<>,").find(c) != std::string_view::npos) continue;
        clean += c;
    }
    std::size_t lead = 0;
    while (lead < clean.size() && (clean[lead] == '.' || clean[lead] == ' ')) ++lead;
    return cutUtf8(clean.substr(lead), kMaxNameBytes);
}

std::string certificateFileName(const std::string& pan, const std::string& empId,
                                const std::string& firstName, const std::string& middleName,
                                const std::string& lastName, int section) {
    // Each part is cut on its own, so that the form's suffix always survives.
    const std::string panPart = cutUtf8(sanitiseCertificateFileName(pan), 30);
    const std::string person = cutUtf8(
        sanitiseCertificateFileName(empId + "-" + firstName + " " + middleName + " " + lastName),
        kMaxNameBytes - 60);
    const char* suffix = section == kForm16Section ? "_Form16" : "_Form12BA";
    return vb::Trim(sanitiseCertificateFileName(panPart + "_" + person + suffix));
}

CertificateExportSummary CreatePDFFilesforDigitalSignature(
    const std::string& deducteeArry, const std::string& exportPathGiven,
    const std::string& reportName, int tdsSection, const CertificateExportProgress& progress) {
    // A copy: the caller's text may go with its window while the export runs
    // (closed between two certificates), and the summary names the folder.
    const std::string exportPath = exportPathGiven;
    CertificateExportSummary summary;
    const std::vector<ListEntry> entries = parseEmployeeList(deducteeArry);
    ExportSetup setup;
    std::vector<ListedCertificate> certificates;
    bool prepared = false;
    try {
        prepareExport(setup, exportPath, reportName);
        prepared = true;
        certificates = writeCertificates(setup, entries, exportPath, tdsSection, progress, summary);
    } catch (const StepFailure& f) {
        tell(summary, failureText(f, exportPath));
        for (const ListEntry& entry : entries) summary.failed.push_back(entry.who());
    }
    summary.toWrite = entries.size() - summary.notFound.size();
    summary.made = certificates.size();
    if (prepared && summary.failed.empty() && !summary.stopped) {
        const Publication publication = publishExport(*setup.staging, exportPath, certificates);
        summary.published = publication.published;
        summary.notPutBack = publication.notPutBack;
        if (!publication.published) tell(summary, publication.failure);
    }
    if (summary.published)
        for (const ListedCertificate& c : certificates) summary.written.push_back(c.fileName);
    // The private folder goes now, with what is left in it, then the lock.
    setup.staging.reset();
    setup.lock.reset();
    ui::MsgBox(summary.text(exportPath), ui::vbOKOnly);
    return summary;
}

}  // namespace tds
