/*
 * Connects a data folder on disk to the TDS component: it finds the shipped templates and guide,
 * places and writes host files, and opens the folder's databases. openDataFolder settles the
 * assessment year, reads the host settings, confirms the three databases exist and opens them into
 * an OpenedFolder. connectComponent then hands those databases and settings to a TDSMain, ending
 * with SetFinancialYear. Values in the host settings take precedence over the Company table, and
 * the template folder serves as the report folder when no report path is set.
 */
#include "apps/tds/host_connection.h"

#include <filesystem>
#include <regex>

#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds::app {
namespace fs = std::filesystem;

namespace {

// A column that is null, or whose reading throws a standard exception, comes back as "", so a
// Company table lacking one of the columns still yields the other particulars.
std::string columnText(db::Recordset& rs, const char* name) {
    try {
        const vb::Variant v = rs[name];
        return v.isNull() ? "" : v.toString();
    } catch (const std::exception&) {
        return "";
    }
}

}  // namespace

// An installed folder found relative to the running program wins over the one fixed at build time.
// The result is "" when neither is a directory, which callers must handle: placeWorkbookTemplate
// throws, while reportFolder passes it on.
std::string shippedTemplateFolder() {
    std::error_code ec;
#ifdef TDS_TEMPLATES_FROM_BIN
    // bin/tds of an installation finds share/kestrum/templates beside bin.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed =
            (program.parent_path() / TDS_TEMPLATES_FROM_BIN).lexically_normal();
        if (fs::is_directory(installed, ec)) return installed.string();
    }
#endif
#ifdef TDS_TEMPLATE_DIR
    if (fs::is_directory(TDS_TEMPLATE_DIR, ec)) return TDS_TEMPLATE_DIR;
#endif
    return {};
}

std::string hostGuide() {
    std::error_code ec;
#ifdef TDS_GUIDE_FROM_BIN
    // bin/tds of an installation finds share/doc/kestrum/host.md beside bin.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = (program.parent_path() / TDS_GUIDE_FROM_BIN).lexically_normal();
        if (fs::is_regular_file(installed, ec)) return installed.string();
    }
#endif
#ifdef TDS_SOURCE_GUIDE
    if (fs::is_regular_file(TDS_SOURCE_GUIDE, ec)) return TDS_SOURCE_GUIDE;
#endif
    // Unlike the candidates above, this relative path is returned without a look at the disk, so
    // the result is never empty but may name no existing file.
    return "share/doc/kestrum/host.md";
}

std::string placeWorkbookTemplate(const std::string& folder) {
    const fs::path target = fs::path(folder) / kWorkbookTemplateFile;
    const std::string shipped = shippedTemplateFolder();
    if (shipped.empty())
        throw HostFolderError("cannot place the return workbook template in '" + folder +
                              "': tds has no templates (an installed tds keeps them in "
                              "share/kestrum/templates beside its bin folder)");
    try {
        // A new file of the user's own, never written through what is there.
        os::writeNewFile(target.string(),
                         os::readAllText((fs::path(shipped) / kWorkbookTemplateFile).string()));
    } catch (const vb::VbError& e) {
        throw HostFolderError("cannot place the return workbook template in '" + folder +
                              "': " + e.description());
    }
    return target.string();
}

// Turns the file layer's VbError into a HostFolderError that names the path; other exceptions pass
// through unchanged.
void writeHostFile(const std::string& path, std::string_view text) {
    try {
        os::writeText(path, text);
    } catch (const vb::VbError& e) {
        throw HostFolderError("cannot write the file '" + path + "': " + e.description());
    }
}

HostSettings folderHostSettings(const std::string& folder) {
    return readHostSettings((fs::path(folder) / kHostSettingsFile).string());
}

std::string reportFolder(const std::string& dataFolder, const HostSettings& settings) {
    if (!settings.reportPath) return shippedTemplateFolder();
    // An absolute report path replaces the data folder under the path library's joining rule; a
    // relative one is taken from inside it, so "out/../pdf" in "/data" gives "/data/pdf".
    return (fs::path(dataFolder) / *settings.reportPath).lexically_normal().string();
}

CompanyParticulars companyParticulars(db::Database& company) {
    CompanyParticulars particulars;
    auto rs = company.OpenRecordset("SELECT * FROM Company");
    // An empty Company table gives empty particulars rather than an error; otherwise only the
    // first row is read.
    if (rs.Eof()) return particulars;
    particulars.name = columnText(rs, "Name");
    for (const char* part : {"Flat", "Premise", "Road", "Area", "Town", "Pincode", "State"}) {
        const std::string text = columnText(rs, part);
        // Empty parts leave no stray comma: Flat "4", no Premise and Road "Hill Road" give "4,
        // Hill Road".
        if (!text.empty()) particulars.address += (particulars.address.empty() ? "" : ", ") + text;
    }
    return particulars;
}

HostDatabases openHostDatabases(const HostFiles& files) {
    HostDatabases dbs;
    dbs.company = db::Database::Open(files.company);
    dbs.tds = db::Database::Open(files.tds);
    dbs.temp = db::Database::Open(files.temp, db::Durability::Working);
    return dbs;
}

void connectComponent(TDSMain& tdsMain, const HostFiles& files, const HostDatabases& databases,
                      const std::string& assessmentYear, const HostSettings& settings) {
    const CompanyParticulars company = companyParticulars(*databases.company);
    tdsMain.AssignCompanyDB(databases.company);
    tdsMain.AssignTDSDB(databases.tds);
    tdsMain.AssignTempDB(databases.temp);
    tdsMain.AssignAssessmentYear(assessmentYear);
    // A name present in the settings wins even when it is empty; the Company table counts only
    // when the setting is absent.
    tdsMain.mCompanyName(settings.companyName.value_or(company.name));
    tdsMain.mCompanyAddress(settings.companyAddress.value_or(company.address));
    tdsMain.mReportPath(reportFolder(files.folder, settings));
    tdsMain.DirWithDataPath(files.folder);
    tdsMain.PassedEmps(settings.passedEmps);
    tdsMain.AssignSortKeys(settings.sortKeys);
    tdsMain.AssignSortKeysOnlyEmpIdName(settings.sortKeysOnlyEmpIdName);
    tdsMain.AssignDisabledGrades(settings.disabledGrades);
    tdsMain.tdscompanytype(settings.deductorType);
    tdsMain.EnableTDSReturnDates(settings.tdsReturnDates);
    tdsMain.EnableModifyMonthsWhileQR(settings.modifyMonthsWhileQR);
    // Stays last, so that the databases, the assessment year and the settings are already assigned
    // when it runs.
    tdsMain.SetFinancialYear();
}

OpenedFolder openDataFolder(const std::string& folder, const std::string& year) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("there is no folder '" + folder + "'");
    // A year passed in is used as given; the search below runs only for an empty one.
    std::string chosen = year;
    if (chosen.empty()) {
        const std::regex name("tds([0-9]{8})\\.db");
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::smatch m;
            const std::string file = entry.path().filename().string();
            // The years all have eight digits, so comparing them as text orders them as numbers:
            // with 20232024 and 20242025 both accepted, the later one is chosen whatever order the
            // directory lists them in.
            if (std::regex_match(file, m, name) && isAssessmentYear(m[1].str()) &&
                m[1].str() > chosen)
                chosen = m[1].str();
        }
        if (chosen.empty())
            throw std::runtime_error(
                "the folder '" + folder +
                "' holds no TDS database; make one with 'tds init' or 'tds demo'");
    }
    OpenedFolder opened;
    opened.assessmentYear = chosen;
    opened.files = hostFiles(folder, chosen);
    opened.host = folderHostSettings(folder);
    opened.reportFolder = reportFolder(folder, opened.host);
    // Looks for all three files before opening the first, so a missing one is reported by its
    // path.
    for (const auto& path : {opened.files.company, opened.files.tds, opened.files.temp})
        if (!fs::exists(path, ec))
            throw std::runtime_error("the database '" + path + "' is missing");
    opened.databases = openHostDatabases(opened.files);
    const CompanyParticulars company = companyParticulars(*opened.databases.company);
    opened.companyName = opened.host.companyName.value_or(company.name);
    opened.companyAddress = opened.host.companyAddress.value_or(company.address);
    return opened;
}

// Passes on the settings, not the name, address and report folder already worked out in `opened`;
// the other overload derives these again by the same rules.
void connectComponent(TDSMain& tdsMain, const OpenedFolder& opened) {
    connectComponent(tdsMain, opened.files, opened.databases, opened.assessmentYear, opened.host);
}

}  // namespace tds::app
