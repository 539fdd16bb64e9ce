#include "certificates/certificate_export.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
    // The disk had no room: every certificate after would fail the same way.
    bool noRoom = false;
};

std::string describe(const std::exception& e) {
    if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e)) return vbError->description();
    return e.what();
}

// Whom an entry "id|empid" of the export's list is for, as the summary
// names him: his employee id, or the whole entry when it has none.
std::string whoseEntry(const std::string& entry) {
    const std::size_t bar = entry.find('|');
    return bar == std::string::npos ? entry : entry.substr(bar + 1);
}

// Whether `e` says a disk had no room left for what was written.
bool leftNoRoom(const std::exception& e) {
    int number = 0;
    if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e)) number = vbError->number();
    if (const auto* reportError = dynamic_cast<const report::ReportError*>(&e))
        number = reportError->causeNumber();
    return number == os::kDiskFullError || number == db::kDbDiskFull;
}

template <class F>
void step(int number, F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        throw StepFailure{describe(e), number, leftNoRoom(e)};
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
        case 60:
            return "The certificates could not be written in " + exportPath;
        case 70:
            return "The deductor's particulars for the certificates could not be read";
        case 380:
            return "The certificate's report template could not be opened";
        case 460:
        case 540:
            return "The certificate" + whose + " could not be read from the Temp DB";
        case 820:
        case 840:
        case 870:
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

// Whether `name` ends in `stem`, a dot and six random letters or digits: the
// partial file WholeFile writes for a name ending in `stem`, or the private
// folder an export writes its certificates in (kStagingStem).
bool partialOf(const std::string& name, std::string_view stem) {
    constexpr std::size_t kRandom = 6;
    if (name.size() < stem.size() + 1 + kRandom) return false;
    const std::size_t dot = name.size() - kRandom - 1;
    if (name[dot] != '.' ||
        name.compare(dot - stem.size(), stem.size(), stem.data(), stem.size()) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The private folder inside the export folder that an export writes its
// certificates in until it ends: ".signing-export" and six random characters.
constexpr std::string_view kStagingStem = ".signing-export";

bool stagingFolderName(const std::string& name) {
    return name.size() == kStagingStem.size() + 7 && partialOf(name, kStagingStem);
}

// Whether what stands at `path` is a plain file of this user's own (with
// `folder`, a folder of his): what a run of his may have left there, not a
// link or someone else's.
bool leftByThisUser(const std::string& path, bool folder = false) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 &&
           (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) && info.st_uid == ::geteuid();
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

// Removes the plain files of this user's in `folder` and then the folder
// when it is left empty.
void removeStagingFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string path = entry.path().string();
        if (leftByThisUser(path)) ::unlink(path.c_str());
    }
    ::rmdir(folder.c_str());
}

// A run killed while it wrote leaves the partial copy of a certificate (or
// of the list) beside the whole files, and the private folder of the
// certificates it had written; the next export into the folder removes
// them. Only this user's plain files named so, and his folders named so
// with the plain files of his in them, are touched.
void removeKilledRunsPartials(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string path = entry.path().string();
        if (stagingFolderName(name)) {
            if (leftByThisUser(path, true)) removeStagingFolder(path);
        } else if (partialOf(name, "_Form16.PDF") || partialOf(name, "_Form12BA.PDF") ||
                   partialOf(name, kSigningList)) {
            if (leftByThisUser(path)) ::unlink(path.c_str());
        }
    }
}

// The private folder inside the export folder where an export writes its
// certificates until it ends (so that until then the folder keeps the
// export before whole); what is left in it when the export is over (a run
// stopped by an error) goes with it.
class StagingFolder {
  public:
    explicit StagingFolder(const std::string& exportPath)
        : path_(os::joinPath(exportPath, std::string(kStagingStem) + ".XXXXXX")) {
        if (!::mkdtemp(path_.data())) {
            const int error = errno;
            if (os::isNoRoom(error)) os::raiseWriteError(path_, error);
            os::raiseFileError(error, true);
        }
    }
    ~StagingFolder() { removeStagingFolder(path_); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    std::string file(const std::string& name) const { return os::joinPath(path_, name); }

  private:
    std::string path_;
};

// One certificate of the export and its line of the list.
struct ListedCertificate {
    std::string fileName;
    std::string empId;
    std::string line;
};

// The file a line of DigitalSignEmail.txt names: between its first comma and
// its closing one.
std::string listedFile(const std::string& line) {
    const std::size_t first = line.find(',');
    const std::size_t last = line.rfind(',');
    return first == std::string::npos || last == first ? std::string()
                                                       : line.substr(first + 1, last - first - 1);
}

// The lines of the list in the folder (an unreadable list counts as none).
std::vector<std::string> linesOfList(const std::string& listPath) {
    std::vector<std::string> lines;
    if (!leftByThisUser(listPath)) return lines;
    std::string text;
    try {
        text = os::readAllText(listPath);
    } catch (const vb::VbError&) {
        return lines;
    }
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// What an export works with from its first certificate on: the employee
// source, the folder's lock and the private folder of its certificates, the
// certificate texts and the template.
struct ExportSetup {
    db::Recordset employees;
    std::unique_ptr<FolderLock> lock;
    // Made once the folder is there, its list can be written and it can take
    // the certificates: from then on the export ends with a list of its own
    // (an empty one when no certificate could be written).
    std::unique_ptr<StagingFolder> staging;
    CertificateInfoRecord info;
    std::string templatePath;
};

// The steps before the first certificate: the employees, the folder (made
// with its parents, locked, cleared of a killed run's partial files), the
// list's place, the private folder of the certificates, the certificate texts
// and the template. Throws the StepFailure of the first that fails; `setup`
// keeps what was done before it.
void prepareExport(ExportSetup& setup, const std::string& exportPath, const std::string& listPath,
                   const std::string& reportName) {
    Context& ctx = context();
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
    // file); the list of the export before stays until this one ends.
    step(50, [&] { os::checkWholeFileName(listPath); });
    step(60, [&] { setup.staging = std::make_unique<StagingFolder>(exportPath); });
    step(70, [&] { setup.info = GetCertificateInfo(); });
    step(380, [&] { setup.templatePath = report::findTemplateFile(ctx.ReportPath, reportName); });
}

// Puts the export into the folder: first the list, naming its certificates
// and those of the export before that it does not write again (every one of
// them whole in the folder or about to be moved there), then the
// certificates moved into place, then the list of this export alone. A run
// killed at any moment so leaves a list that names every certificate in the
// folder; one killed before this leaves the export before whole. A list that
// cannot be written moves nothing: the folder keeps the export before, and
// the export's certificates count as not written.
void publishExport(const StagingFolder& staging, const std::string& exportPath,
                   const std::string& listPath, std::vector<ListedCertificate>& certificates,
                   CertificateExportSummary& summary) {
    // An export that wrote no certificate of those it was given (a missing
    // template, a disk full from the start, a stop before the first) leaves
    // the export before and its list as they were: an empty list, which even
    // a full disk takes, would leave those certificates unnamed.
    if (certificates.empty() && (!summary.failed.empty() || summary.stopped)) {
        summary.listWritten = true;
        return;
    }
    auto writeList = [&](const std::vector<ListedCertificate>& listed,
                         const std::vector<std::string>& before) {
        std::string text;
        for (const ListedCertificate& c : listed) text += c.line;
        for (const std::string& line : before) text += line;
        try {
            step(860, [&] { os::replaceWholeFile(listPath, text); });
            return true;
        } catch (const StepFailure& f) {
            showFailure(f, exportPath);
            return false;
        }
    };
    std::unordered_set<std::string> names;
    for (const ListedCertificate& c : certificates) names.insert(c.fileName);
    std::vector<std::string> before;
    if (!certificates.empty())
        for (std::string& line : linesOfList(listPath))
            if (!names.count(listedFile(line))) before.push_back(std::move(line));
    if (!writeList(certificates, before)) {
        for (const ListedCertificate& c : certificates) summary.failed.push_back(c.empId);
        certificates.clear();
        return;
    }
    std::unordered_set<std::string> moved, refused;
    for (const ListedCertificate& c : certificates) {
        if (moved.count(c.fileName) || refused.count(c.fileName)) continue;
        const std::string target = os::joinPath(exportPath, c.fileName);
        try {
            step(870, [&] {
                os::checkWholeFileName(target);
                if (std::rename(staging.file(c.fileName).c_str(), target.c_str()) != 0)
                    os::raiseWriteError(target, errno);
            });
            moved.insert(c.fileName);
        } catch (const StepFailure& f) {
            showFailure(f, exportPath, c.empId);
            refused.insert(c.fileName);
        }
    }
    std::vector<ListedCertificate> kept;
    for (ListedCertificate& c : certificates) {
        if (refused.count(c.fileName))
            summary.failed.push_back(c.empId);
        else
            kept.push_back(std::move(c));
    }
    certificates = std::move(kept);
    summary.listWritten = (before.empty() && refused.empty()) || writeList(certificates, {});
}

void setFormula(report::Report& r, const char* name, const vb::Variant& value) {
    report::FormulaField* f = r.FormulaFieldByName(name);
    if (!f) throw report::ReportError(r.Path() + ": the formula " + name + " is missing");
    f->Value(value);
}

// One employee's certificate from the template, restricted to him by f_Did
// (the report id for Form 16, his id for Form 12BA), exported as the PDF
// file `fileName` of the export's private folder (written whole), to be
// moved into the export folder at `pdfPath`, which must be able to take it.
// Throws the StepFailure of the step that failed.
void exportCertificate(const ExportSetup& setup, int tdsSection, const std::string& id,
                       const std::string& empId, const std::string& fileName,
                       const std::string& pdfPath) {
    Context& ctx = context();
    step(820, [&] { os::checkWholeFileName(pdfPath); });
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
    const std::string staged = setup.staging->file(fileName);
    try {
        step(840, [&] {
            const long pages = r->PageCount();
            if (pages < 1)
                throw report::ReportError("The certificate of " + empId + " has no page");
            r->Export(report::ExportFormat::Pdf, 1, pages, staged);
        });
    } catch (StepFailure& f) {
        // The person knows the certificate by its place in the folder.
        f.description = vb::Replace(f.description, staged, pdfPath);
        throw;
    }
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
    if (diskFull) t += "\nThe disk is full, so the export stopped there.";
    if (!listWritten) t += "\nDigitalSignEmail.txt could not be written.";
    return t;
}

CertificateExportSummary CreatePDFFilesforDigitalSignature(
    const std::string& deducteeArry, const std::string& exportPathGiven,
    const std::string& reportName, int tdsSection, const CertificateExportProgress& progress) {
    // A copy: the caller's text may go with its window while the export runs
    // (closed between two certificates), and the summary names the folder.
    const std::string exportPath = exportPathGiven;
    const std::string listPath = os::joinPath(exportPath, std::string(kSigningList));
    CertificateExportSummary summary;
    const std::vector<std::string> entries = splitList(deducteeArry);
    // The certificates are written in a private folder and put into the
    // export folder, with their list, only when the export ends: until then
    // the folder keeps the export before whole.
    std::vector<ListedCertificate> certificates;
    ExportSetup setup;
    try {
        prepareExport(setup, exportPath, listPath, reportName);
    } catch (const StepFailure& f) {
        showFailure(f, exportPath);
        for (const std::string& entry : entries) summary.failed.push_back(whoseEntry(entry));
        if (setup.staging)
            publishExport(*setup.staging, exportPath, listPath, certificates, summary);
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
            exportCertificate(setup, tdsSection, id, empId, fileName,
                              os::joinPath(exportPath, fileName));
        } catch (const StepFailure& f) {
            showFailure(f, exportPath, empId);
            summary.failed.push_back(empId);
            if (!f.noRoom) continue;
            // A full disk refuses every certificate after this one too: the
            // export stops, with one message rather than one for each.
            summary.diskFull = true;
            for (std::size_t rest = n + 1; rest < entries.size(); ++rest)
                summary.failed.push_back(whoseEntry(entries[rest]));
            break;
        }
        // An address that would break the list counts as no address, and the
        // summary names the employee.
        const bool usable = usableInTheList(email);
        if (!usable) summary.unusableAddress.push_back(empId);
        certificates.push_back(
            {fileName, empId, (usable ? email : std::string()) + "," + fileName + "," + "\r\n"});
    }
    publishExport(*setup.staging, exportPath, listPath, certificates, summary);
    for (const ListedCertificate& c : certificates) summary.written.push_back(c.fileName);
    ui::MsgBox(summary.text(exportPath), ui::vbOKOnly);
    return summary;
}

}  // namespace tds
