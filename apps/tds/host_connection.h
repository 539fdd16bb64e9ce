#pragma once
// How the stand-in host hands a data folder to the component, as a payroll
// program does: the three databases, the assessment year, the data folder
// (where the payroll month files are), the company's name and address, the
// folder of the report templates and the values of its settings file tds.ini
// (see host_settings.h). tds gui, tds project and tds demo all connect so.
#include <stdexcept>
#include <string>
#include <string_view>

#include "apps/tds/demo_data.h"
#include "apps/tds/host_settings.h"

namespace tds {
class TDSMain;
}

namespace tds::app {

// A folder the stand-in host cannot work on, or a file it cannot write there;
// what() says so in the user's words.
class HostFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The report templates and the return workbook template that ship with tds:
// <prefix>/share/kestrum/templates beside an installed tds (found from the
// program's own path), else the templates of the source tree it was built
// from. Empty when neither is there.
std::string shippedTemplateFolder();

// The guide that tells how a payroll program fills a folder (host.md):
// <prefix>/share/doc/kestrum/host.md beside an installed tds, else the one of
// the source tree it was built from; the installed path relative to the
// prefix when neither is there.
std::string hostGuide();

// The return workbook template's file name.
inline constexpr const char* kWorkbookTemplateFile = "FormatQ4.ss7";

// Places the return workbook template FormatQ4.ss7 of the shipped templates
// in `folder`, the component's folder, where it reads it, as a new private
// file: anything already under the name is left alone and refused. Returns
// its path; raises HostFolderError when it cannot.
std::string placeWorkbookTemplate(const std::string& folder);

// Writes `text` into `path` as a private file of the user's, replacing a
// plain file of his there and never writing through a link; raises
// HostFolderError naming the file when it cannot.
void writeHostFile(const std::string& path, std::string_view text);

// The host's settings of a data folder: its tds.ini (HostSettingsError when
// that cannot be used).
HostSettings folderHostSettings(const std::string& folder);

// Where the component finds its report templates for a folder: mReportPath of
// the settings (a relative one taken from the data folder), else the shipped
// templates; empty when there are none.
std::string reportFolder(const std::string& dataFolder, const HostSettings& settings);

// The employer's name and its address on one line, from the Company row.
struct CompanyParticulars {
    std::string name;
    std::string address;
};
CompanyParticulars companyParticulars(db::Database& company);

// Opens the folder's databases: the company and TDS databases durable, the
// Temp DB durable too (it holds the payroll months) with its savepoint
// journals in memory.
HostDatabases openHostDatabases(const HostFiles& files);

// Hands the folder's databases to the component as the host does and sets the
// financial year. The settings' company name and address stand in for the
// Company row's when given.
void connectComponent(TDSMain& tdsMain, const HostFiles& files, const HostDatabases& databases,
                      const std::string& assessmentYear, const HostSettings& settings);

// A data folder made by "tds init" or "tds demo", opened for the component.
struct OpenedFolder {
    HostFiles files;
    std::string assessmentYear;
    std::string companyName;
    std::string companyAddress;
    HostDatabases databases;
    HostSettings host;  // its tds.ini
    // Where the component finds its report templates (see reportFolder).
    std::string reportFolder;
    // What the folder still lacks for a projection (see missingPayroll), or "".
    std::string notice;
};
// Opens the databases of `folder`: the TDS database of `year`, or the only (or
// latest) one there when `year` is empty, and reads its tds.ini. Throws
// std::runtime_error naming what is missing or wrong.
OpenedFolder openDataFolder(const std::string& folder, const std::string& year = "");
void connectComponent(TDSMain& tdsMain, const OpenedFolder& opened);

}  // namespace tds::app
