#include "core/report_output.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/context.h"
#include "core/frm_crystal_report_preview.h"
#include "core/progress.h"
#include "core/report_margins.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/template.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

// The delivery used until the mail subsystem registers its own.
class UnavailableMailer : public ReportMailer {
  public:
    void SendReportMails(const std::string&) override {
        throw vb::VbError(vb::kInvalidProcedureCall, "mail delivery is not available");
    }
};

UnavailableMailer unavailableMailer;
ReportMailer* registeredMailer = &unavailableMailer;
std::unique_ptr<report::Report> latestReport;

// A failure the user must hear of: one message, and the output stops.
class OutputFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The hourglass from the start to the end of the call, whatever happens.
class Hourglass {
  public:
    Hourglass() { ui::userInterface().setMousePointer(ui::vbHourglass); }
    ~Hourglass() { ui::userInterface().setMousePointer(ui::vbDefault); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

std::string replaceAllPasses(std::string text, const std::string& find, const std::string& with,
                             int passes) {
    for (int i = 0; i < passes; ++i) text = vb::Replace(text, find, with);
    return text;
}

// Makes the Mails folder ready: created private to the user, or emptied of its
// files (read-only ones too: removing a file from our own folder needs no
// change to the file). Subfolders stay. A Mails that is a link or a file, or
// that belongs to another user, is not used.
void prepareMailFolder(const std::string& folder) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || mkdir(folder.c_str(), 0700) != 0)
            throw OutputFailure("The folder \"" + folder +
                                "\" cannot be created: " + std::strerror(errno));
        return;
    }
    if (!S_ISDIR(st.st_mode))
        throw OutputFailure("\"" + folder + "\" is not a folder; the report was not mailed.");
    if (st.st_uid != geteuid())
        throw OutputFailure("The folder \"" + folder +
                            "\" belongs to another user; the report was not mailed.");
    chmod(folder.c_str(), 0700);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        throw OutputFailure("The folder \"" + folder +
                            "\" cannot be read: " + std::strerror(errno));
    std::string failed;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        struct stat entry {};
        if (lstat(path.c_str(), &entry) != 0 || S_ISDIR(entry.st_mode)) continue;
        if (unlink(path.c_str()) != 0 && failed.empty())
            failed = path + ": " + std::strerror(errno);
    }
    closedir(dir);
    if (!failed.empty())
        throw OutputFailure("An old mail file cannot be deleted (" + failed +
                            "); the report was not mailed.");
}

// Writes each page group (one employee's pages) alone as a rich-text file and
// as a PDF file of the same name followed by ".pdf", in one pass over the
// report. Every page of a group must carry exactly one employee code, the
// group's: the mail run sends a page to the code it finds. A page that does
// not stops the writing with a message naming it.
void writeMailPages(report::Report& r, const std::vector<report::PageRange>& groups,
                    const std::string& folder, const std::string& prefix,
                    const std::string& reportName) {
    struct Open {
        std::size_t group;
        std::string code;
        std::unique_ptr<report::PageFile> rtf, pdf;
    };
    std::vector<Open> open;  // the groups whose pages are being written
    std::size_t nextGroup = 0;
    r.forEachPage(1, r.PageCount(), [&](long p, const report::Page& page) {
        for (; nextGroup < groups.size() && groups[nextGroup].first <= p; ++nextGroup) {
            const std::string base = folder + "/" + prefix + std::to_string(nextGroup + 1) + ".rtf";
            Open o{nextGroup, "",
                   std::make_unique<report::PageFile>(r, report::ExportFormat::Rtf, base),
                   std::make_unique<report::PageFile>(r, report::ExportFormat::Pdf, base + ".pdf")};
            open.push_back(std::move(o));
        }
        for (Open& o : open) {
            const auto& marks = page.marks;
            std::string where = "Page " + std::to_string(p) + " of the report " + reportName;
            if (marks.empty())
                throw OutputFailure(where +
                                    " carries no employee code; the report was not mailed.");
            if (marks.size() > 1 || (!o.code.empty() && marks[0] != o.code))
                throw OutputFailure(where + " carries more than one employee code (" +
                                    (o.code.empty() ? marks[0] : o.code) + ", " + marks.back() +
                                    "); the report was not mailed.");
            o.code = marks[0];
            o.rtf->add(page);
            o.pdf->add(page);
        }
        for (auto o = open.begin(); o != open.end();) {
            if (groups[o->group].last != p) {
                ++o;
                continue;
            }
            o->rtf->finish();
            ui::DoEvents();
            o->pdf->finish();
            StepProgress();
            ui::DoEvents();
            o = open.erase(o);
        }
    });
}

void showFailure(const std::string& text) {
    ui::FailureMsgBox(text, ui::vbExclamation, kApplicationTitle);
}

// The report's template in the report folder. A host that handed over no
// folder of templates hears so beside the file that was not found.
std::string templateFile(const std::string& reportName) {
    const std::string& folder = context().ReportPath;
    try {
        return report::findTemplateFile(folder, reportName);
    } catch (const report::ReportError& e) {
        if (!vb::Trim(folder).empty()) throw;
        throw report::ReportError(std::string(e.what()) +
                                  ": no folder of report templates was handed over "
                                  "(TDSMain::mReportPath is empty; the package installs them in "
                                  "share/kestrum/templates)");
    }
}

// Opens the report's template from the report folder as the current report
// and points every table of it and of its subreports at `database`.
report::Report& openReport(const std::string& reportName,
                           const std::shared_ptr<db::Database>& database) {
    latestReport.reset();
    // A "<name>.rpt.verify" marker beside a template asks a report engine
    // that keeps a report's database layout to check it against the
    // database before every print. This engine keeps none: every layout
    // reads the tables afresh and binds each field the template names to
    // the columns it finds (an unknown one is an error), so the marker
    // has nothing to switch and is not read.
    latestReport = report::Report::open(templateFile(reportName));
    report::Report& r = *latestReport;
    for (report::Subreport& sub : r.Subreports())
        for (report::DatabaseTable& t : sub.Tables()) t.Location(database);
    for (report::DatabaseTable& t : r.Tables()) t.Location(database);
    return r;
}

// The layout mail mode needs: each employee's pages begin on a page of their
// own, and count as his ("Page 1 of 2"), not as pages of the whole run.
void layOutForMail(report::Report& r) {
    report::Section* lastOuterFooter = nullptr;
    for (report::Section& s : r.Sections())
        if (s.Kind() == report::SectionKind::GroupFooter && s.Group() == 0) lastOuterFooter = &s;
    if (lastOuterFooter) lastOuterFooter->NewPageAfter(true);
    r.PageNumbersPerGroup(true);
}

// The company's name and address, the title and the employee count, then the
// caller's values, each into the template's formula of that name; a name the
// template lacks is skipped, and a caller's value wins over the standard one.
void fillFormulas(report::Report& r, const std::string& companyName,
                  const std::string& companyAddress, const std::string& title, double employeeCount,
                  const std::vector<FormulaValue>& formulas) {
    auto setFormula = [&](const std::string& name, const vb::Variant& value) {
        if (name.empty()) return;
        if (report::FormulaField* f = r.FormulaFieldByName(name)) f->Value(value);
    };
    setFormula("EMPNAME", companyName);
    setFormula("DEDUCTERNAME", companyName);
    setFormula("Address", cleanReportAddress(companyAddress));
    setFormula("Title", title);
    setFormula("NoOfEmployees", employeeCount);
    for (const FormulaValue& f : formulas)
        setFormula(f.name, f.value.isNull() ? vb::Variant(std::string()) : f.value);
}

// Margins the user stored for this report name. None, or no margin table
// (nothing was ever stored), keeps the template's own. A stored row that
// cannot be read keeps them too, and the user is told: the report does not
// come out as he set it up.
void applyStoredMargins(report::Report& r, const std::string& reportName) {
    try {
        applyReportMargins(r, GetReportMargins(reportName));
    } catch (const vb::VbError& e) {
        if (e.number() == db::kDbTableNotFound) return;
        std::string cause = e.description();
        if (cause.empty() || cause.back() != '.') cause += '.';
        // Told, not reported as a failure: the report still comes out whole
        // (a host that took it for one might mail it all again).
        ui::MsgBox("The page margins stored for the report \"" + reportName +
                       "\" cannot be read: " + cause +
                       " The report keeps its template's own margins.",
                   ui::vbExclamation, kApplicationTitle);
    }
}

// The progress of writing the mail pages, one step an employee, ended
// whatever happens.
class MailProgress {
  public:
    explicit MailProgress(std::size_t employees) {
        StartProgress(static_cast<double>(employees), "Preparing Mails");
    }
    ~MailProgress() {
        try {
            EndProgress();
        } catch (...) {
        }
    }
    MailProgress(const MailProgress&) = delete;
    MailProgress& operator=(const MailProgress&) = delete;
};

// Writes each employee's pages into the Mails folder, a step of the run's
// progress an employee; a report that is not written whole leaves none of
// its files.
void writeMailFiles(report::Report& r, const std::string& folder, const std::string& prefix,
                    const std::string& reportName) {
    const std::vector<report::PageRange> groups = r.GroupPages();
    try {
        MailProgress progress(groups.size());
        writeMailPages(r, groups, folder, prefix, reportName);
    } catch (...) {
        try {
            prepareMailFolder(folder);
        } catch (const std::exception&) {
        }
        throw;
    }
}

// Mail mode once the report is viewed: the Mails folder made ready, each
// employee's pages written into it and handed to the mail delivery. A failure
// is shown as one message.
void mailEachEmployeesPages(FrmCrystalReportPreview& preview, report::Report& r,
                            const std::string& reportName) {
    try {
        preview.CRView.EnableProgressControl = false;
        const std::string folder = reportMailFolder();
        prepareMailFolder(folder);
        preview.CRView.ShowLastPage();
        const std::string prefix = reportMailPrefix(reportName);
        writeMailFiles(r, folder, prefix, reportName);
        SendReportMails(prefix);
    } catch (const std::exception& e) {
        const auto* vbError = dynamic_cast<const vb::VbError*>(&e);
        showFailure(vbError ? vbError->description() : std::string(e.what()));
    }
}

}  // namespace

void registerReportMailer(ReportMailer* mailer) {
    registeredMailer = mailer ? mailer : &unavailableMailer;
}

void SendReportMails(const std::string& prefix) {
    registeredMailer->SendReportMails(prefix);
}

report::Report* currentReport() {
    return latestReport.get();
}

std::string cleanReportAddress(const std::string& address) {
    std::string text = replaceAllPasses(address, ", ,", ",", 3);
    text = replaceAllPasses(text, ",,", ",", 3);
    if (vb::Trim(text) == ",") text.clear();
    text = vb::Trim(text);
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

std::string reportMailPrefix(const std::string& reportName) {
    return vb::EqualsIgnoreCase(vb::Left(reportName, 11), "Declaration") ? "Declaration "
                                                                         : "Projection Serial ";
}

std::string reportMailFolder() {
    return reportMailFolder(os::componentFolder());
}

std::string reportMailFolder(const std::string& componentFolder) {
    return os::joinPath(componentFolder, "Mails");
}

void ShowReport(const std::string& companyName, const std::string& companyAddress,
                const std::vector<FormulaValue>& formulas, const std::string& title,
                const std::shared_ptr<db::Database>& database, const std::string& reportName,
                double employeeCount, const std::string& selectionFormula, bool mailMode) {
    Hourglass hourglass;
    // The report reads through the caller's own connection to the database:
    // it shows the rows the caller has written, committed or not, and leaves
    // the caller's transaction, if any, to the caller.
    if (!database)
        throw vb::VbError(vb::kObjectNotSet, vb::standardErrorDescription(vb::kObjectNotSet) +
                                                 " (no database to print the report " + reportName +
                                                 " from)");
    auto preview = std::make_unique<FrmCrystalReportPreview>();
    preview->prpFortheRptName = reportName;
    preview->Load();

    try {
        report::Report& r = openReport(reportName, database);
        if (mailMode) layOutForMail(r);
        preview->CRView.ReportSource(&r);
        if (!selectionFormula.empty()) r.RecordSelectionFormula(selectionFormula);
        fillFormulas(r, companyName, companyAddress, title, employeeCount, formulas);
        applyStoredMargins(r, reportName);
        preview->CRView.ViewReport();
    } catch (const std::exception& e) {
        preview->Unload();
        showFailure(e.what());
        return;
    }

    if (!mailMode) {
        ui::userInterface().setMousePointer(ui::vbDefault);
        preview->ShowModal();
        return;
    }
    mailEachEmployeesPages(*preview, *latestReport, reportName);
    preview->Unload();
}

}  // namespace tds
