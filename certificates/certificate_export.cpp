#include "certificates/certificate_export.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "certificates/certificate_info.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/os/whole_file.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/template.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds {
namespace {

// A file name stays well below the 255 bytes most file systems allow.
constexpr std::size_t kMaxNameBytes = 200;

// The list that pairs each certificate with its employee's address.
constexpr std::string_view kSigningList = "DigitalSignEmail.txt";

// A failed step of the export, numbered in the order of the work. The text
// shown says what could not be done (for whom) and the error's description:
// the person reads what failed and why, not where in the code.
struct StepFailure {
    std::string description;
    int step;
};

std::string describe(const std::exception& e) {
    if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e)) return vbError->description();
    return e.what();
}

template <class F>
void step(int number, F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        throw StepFailure{describe(e), number};
    }
}

// What the step of `f` was doing, for the employee `empId` when it was his.
std::string failedWork(const StepFailure& f, const std::string& exportPath,
                       const std::string& empId) {
    const std::string whose = empId.empty() ? "" : " of " + empId;
    switch (f.step) {
        case 10:
            return "The employees could not be read";
        case 30:
            return "The export folder " + exportPath + " could not be made";
        case 50:
        case 860:
            return "The list DigitalSignEmail.txt could not be written in " + exportPath;
        case 70:
            return "The deductor's particulars for the certificates could not be read";
        case 380:
            return "The certificate's report template could not be opened";
        case 460:
        case 540:
            return "The certificate" + whose + " could not be read from the Temp DB";
        case 840:
            return "The certificate" + whose + " could not be written";
        default:
            return "The certificate" + whose + " could not be filled in";
    }
}

void showFailure(const StepFailure& f, const std::string& exportPath,
                 const std::string& empId = "") {
    ui::MsgBox(failedWork(f, exportPath, empId) + ": " + f.description, ui::vbOKOnly);
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string cutUtf8(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// The place of each employee's first row in the employee source, by his id
// without regard to case (as the source's search compares texts).
std::unordered_map<std::string, long> firstRowOfEach(db::Recordset& employees) {
    std::unordered_map<std::string, long> first;
    long position = 0;
    for (employees.MoveFirst(); !employees.Eof(); employees.MoveNext(), ++position) {
        const vb::Variant& id = employees["empid"];
        if (id.isString()) first.emplace(vb::UCase(id.stringRef()), position);
    }
    return first;
}

std::vector<std::string> splitList(std::string list) {
    if (!list.empty() && list.front() == ',') list.erase(0, 1);
    if (!list.empty() && list.back() == ',') list.pop_back();
    std::vector<std::string> entries;
    if (list.empty()) return entries;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        entries.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return entries;
}

// Whether `name` is the partial file WholeFile writes for `whole`: the same
// name, a dot and six random letters or digits.
bool partialOf(const std::string& name, std::string_view wholeEnding) {
    constexpr std::size_t kRandom = 6;
    if (name.size() < wholeEnding.size() + 1 + kRandom) return false;
    const std::size_t dot = name.size() - kRandom - 1;
    if (name[dot] != '.' || name.compare(dot - wholeEnding.size(), wholeEnding.size(),
                                         wholeEnding.data(), wholeEnding.size()) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// While an export writes into a folder it holds the folder's lock, so that
// another export into the same folder never takes its partial files for a
// killed run's leftovers.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

// A run killed while it wrote a certificate (or the list) leaves that file's
// partial copy beside the whole files; the next export into the folder
// removes them. Only this user's plain files named so are touched.
void removeKilledRunsPartials(const std::string& folder) {
    for (const std::string& name : os::listFiles(folder)) {
        if (!partialOf(name, "_Form16.PDF") && !partialOf(name, "_Form12BA.PDF") &&
            !partialOf(name, kSigningList))
            continue;
        const std::string path = os::joinPath(folder, name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
}

// The signing list of one export, true to the folder at every moment. Its
// first line replaces the list of the export before whole (a killed run
// never leaves a mix of two exports); each further line is added at its end,
// whole or not at all, once its certificate is whole. Adding keeps an export
// of twenty thousand certificates linear. The first write that fails is
// shown, and the list is left as it stands from then on.
class SigningList {
  public:
    explicit SigningList(std::string exportPath)
        : exportPath_(std::move(exportPath)),
          path_(os::joinPath(exportPath_, std::string(kSigningList))) {}

    const std::string& path() const { return path_; }
    // Whether every line so far is in the list.
    bool kept() const { return kept_; }

    void add(const std::string& line) {
        write([&] {
            if (lines_) {
                lines_->add(line);
                return;
            }
            os::replaceWholeFile(path_, line);
            lines_.emplace(path_);
        });
    }
    // Ends the list: this export's list when it made no certificate is empty.
    void finish() {
        write([&] {
            if (!lines_) os::replaceWholeFile(path_, "");
        });
    }

  private:
    template <class F>
    void write(F&& work) {
        if (!kept_) return;
        try {
            step(860, work);
        } catch (const StepFailure& f) {
            showFailure(f, exportPath_);
            kept_ = false;
        }
    }

    std::string exportPath_, path_;
    std::optional<os::WholeLines> lines_;
    bool kept_ = true;
};

// What an export works with from its first certificate on: the employee
// source, the folder's lock, the certificate texts and the template.
struct ExportSetup {
    db::Recordset employees;
    std::unique_ptr<FolderLock> lock;
    CertificateInfoRecord info;
    std::string templatePath;
};

// The steps before the first certificate: the employees, the folder (made
// with its parents, locked, cleared of a killed run's partial files), the
// list's place, the certificate texts and the template. Throws the
// StepFailure of the first that fails.
ExportSetup prepareExport(const std::string& exportPath, const std::string& listPath,
                          const std::string& reportName) {
    Context& ctx = context();
    ExportSetup setup;
    step(10, [&] {
        setup.employees = ctx.CompanyDatabase->OpenRecordset(
            "SELECT employee.*, EMAIL FROM employee LEFT JOIN EmpPP ON employee.EmpId = "
            "EmpPP.EmpId;");
    });
    step(30, [&] {
        if (vb::Trim(exportPath).empty())
            throw vb::VbError(vb::kPathNotFound, "No export folder is given");
        os::createFolders(exportPath);
    });
    setup.lock = std::make_unique<FolderLock>(exportPath);
    if (setup.lock->held()) removeKilledRunsPartials(exportPath);
    // The list can be written there (not a link, a folder or another user's
    // file); the list of the export before stays until this one has its
    // first certificate.
    step(50, [&] { os::WholeFile probe(listPath); });
    step(70, [&] { setup.info = GetCertificateInfo(); });
    step(380, [&] { setup.templatePath = report::findTemplateFile(ctx.ReportPath, reportName); });
    return setup;
}

void setFormula(report::Report& r, const char* name, const vb::Variant& value) {
    report::FormulaField* f = r.FormulaFieldByName(name);
    if (!f) throw report::ReportError(r.Path() + ": the formula " + name + " is missing");
    f->Value(value);
}

// One employee's certificate from the template, restricted to him by f_Did
// (the report id for Form 16, his id for Form 12BA), exported as the PDF
// file `pdfPath` (written whole). Throws the StepFailure of the step that
// failed.
void exportCertificate(const ExportSetup& setup, int tdsSection, const std::string& id,
                       const std::string& empId, const std::string& pdfPath) {
    Context& ctx = context();
    std::unique_ptr<report::Report> r;
    step(380, [&] { r = report::Report::open(setup.templatePath); });
    step(460, [&] {
        for (report::Subreport& sub : r->Subreports())
            for (report::DatabaseTable& t : sub.Tables()) t.Location(ctx.TempDatabase);
    });
    step(540, [&] {
        for (report::DatabaseTable& t : r->Tables()) t.Location(ctx.TempDatabase);
    });
    step(610, [&] {
        if (tdsSection == kForm16Section)
            setFormula(*r, "f_Did", vb::Variant(static_cast<long>(vb::Val(id))));
        else
            setFormula(*r, "f_Did", empId);
    });
    if (tdsSection == kForm16Section) {
        const CertificateInfoRecord& info = setup.info;
        step(680, [&] { setFormula(*r, "Q1", info.Q1); });
        step(700, [&] { setFormula(*r, "Q2", info.Q2); });
        step(720, [&] { setFormula(*r, "Q3", info.Q3); });
        step(740, [&] { setFormula(*r, "Q4", info.Q4); });
        step(760, [&] { setFormula(*r, "CITADD", info.CitAdd); });
        step(780, [&] { setFormula(*r, "CITCITY", info.CitCity); });
        step(800, [&] { setFormula(*r, "CITPINCODE", info.CitPincode); });
    }
    step(840, [&] {
        const long pages = r->PageCount();
        if (pages < 1) throw report::ReportError("The certificate of " + empId + " has no page");
        r->Export(report::ExportFormat::Pdf, 1, pages, pdfPath);
    });
}

// An address holding a line break or a comma would add a line (or a field)
// to the list, pairing a file with another address.
bool usableInTheList(const std::string& email) {
    return std::none_of(email.begin(), email.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == ',' || u < 0x20 || u == 0x7f;
    });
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

std::string CertificateExportSummary::text(const std::string& folder) const {
    std::string t = std::to_string(written.size()) + " certificate file(s) written, " +
                    std::to_string(failed.size()) + " failed, in " + folder + ".";
    if (!failed.empty()) t += "\nNot written: " + vb::Join(failed, ", ") + ".";
    if (!notFound.empty()) t += "\nNot in the employee master: " + vb::Join(notFound, ", ") + ".";
    if (!unusableAddress.empty())
        t += "\nE-mail address left out of DigitalSignEmail.txt (it holds a line break or a "
             "comma): " +
             vb::Join(unusableAddress, ", ") + ".";
    if (stopped)
        t += "\nThe export was stopped; DigitalSignEmail.txt lists the files written until then.";
    if (!listWritten) t += "\nDigitalSignEmail.txt could not be written.";
    return t;
}

CertificateExportSummary CreatePDFFilesforDigitalSignature(
    const std::string& deducteeArry, const std::string& exportPathGiven,
    const std::string& reportName, int tdsSection, const CertificateExportProgress& progress) {
    // A copy: the caller's text may go with its window while the export runs
    // (closed between two certificates), and the summary names the folder.
    const std::string exportPath = exportPathGiven;
    CertificateExportSummary summary;
    const std::vector<std::string> entries = splitList(deducteeArry);
    // The list names exactly the certificates of this export that are whole
    // in the folder, at every moment, so a run killed at any point leaves a
    // list of the files it finished (until its first one, the list of the
    // export before).
    SigningList list(exportPath);
    ExportSetup setup;
    try {
        setup = prepareExport(exportPath, list.path(), reportName);
    } catch (const StepFailure& f) {
        showFailure(f, exportPath);
        for (const std::string& entry : entries) {
            const std::size_t bar = entry.find('|');
            summary.failed.push_back(bar == std::string::npos ? entry : entry.substr(bar + 1));
        }
        if (f.step > 50) {
            list.finish();
            summary.listWritten = list.kept();
        }
        ui::MsgBox(summary.text(exportPath), ui::vbOKOnly);
        return summary;
    }

    // One look-up table for the whole list: a search per employee through the
    // whole source would make the export quadratic in the employees.
    db::Recordset& employees = setup.employees;
    const std::unordered_map<std::string, long> firstRow =
        employees.RecordCount() > 0 ? firstRowOfEach(employees)
                                    : std::unordered_map<std::string, long>{};
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const std::size_t bar = entries[n].find('|');
        const std::string id = entries[n].substr(0, bar);
        const std::string empId =
            bar == std::string::npos ? std::string() : entries[n].substr(bar + 1);
        const auto found = firstRow.find(vb::UCase(empId));
        if (found == firstRow.end()) {
            summary.notFound.push_back(empId);
            continue;
        }
        employees.AbsolutePosition(found->second);
        auto text = [&](const char* column) { return NZ(employees[column], "").toString(); };
        const std::string fileName = certificateFileName(text("pan"), empId, text("Fname"),
                                                         text("Mname"), text("Lname"), tdsSection) +
                                     ".PDF";
        const std::string email = text("email");
        if (progress && !progress(n + 1, entries.size(), fileName)) {
            summary.stopped = true;
            break;
        }
        try {
            exportCertificate(setup, tdsSection, id, empId, os::joinPath(exportPath, fileName));
        } catch (const StepFailure& f) {
            showFailure(f, exportPath, empId);
            summary.failed.push_back(empId);
            continue;
        }
        summary.written.push_back(fileName);
        // An address that would break the list counts as no address, and the
        // summary names the employee.
        const bool usable = usableInTheList(email);
        if (!usable) summary.unusableAddress.push_back(empId);
        list.add((usable ? email : std::string()) + "," + fileName + "," + "\r\n");
    }
    list.finish();
    summary.listWritten = list.kept();
    ui::MsgBox(summary.text(exportPath), ui::vbOKOnly);
    return summary;
}

}  // namespace tds
