#pragma once
// The stand-in host's own settings: the values a payroll program hands the
// component (TDSMain) besides its databases, its year and its data folder.
// They are kept in the [Host] section of the file tds.ini in the data folder,
// one "Key=Value" line each, under the name of the TDSMain property they set:
//
//   [Host]
//   mCompanyName=Demo Engineering Works Pvt Ltd
//   AssignSortKeys=order by EmpId
//   EnableTDSReturnDates=Yes
//
// Keys are compared without regard to letter case and values lose the blanks
// at both ends. Blank lines are skipped, and a line whose first character
// after any blanks is "#" or ";" is a comment; a comment is always a line of
// its own: a value runs to the end of its line, "#" and ";" included.
// The file is the person's own text, so it is checked as a whole before any
// of it is used: a key the host does not know or that is given twice, a
// switch that is not Yes or No, or an SQL fragment that does not begin as the
// component expects it to (" where ..." for the employee filter, " order by
// ..." for the sort orders, " and ..." for the disabled grades) or that is not
// one balanced clause (a quote or parenthesis left open or closed twice, a
// ";" that would start a second statement, a "--" or "/*" that would start a
// comment, a "#" that opens no date #04/01/2015#, such as a comment written
// after a value) is refused with the file, the line and what is wrong, so a
// typo never reaches the component's SQL as a crash. A file that is there
// but is no plain file (a folder, a pipe, a device, a link to nothing) is
// refused before it is opened.
#include <optional>
#include <stdexcept>
#include <string>

namespace tds::app {

// The settings file's name in the data folder.
inline constexpr const char* kHostSettingsFile = "tds.ini";

struct HostSettings {
    // mCompanyName and mCompanyAddress: the Company row's when not given.
    std::optional<std::string> companyName;
    std::optional<std::string> companyAddress;
    // mReportPath: the report templates installed with tds when not given; a
    // relative folder is taken from the data folder.
    std::optional<std::string> reportPath;
    std::string passedEmps;                                          // PassedEmps
    std::string sortKeys = " order by EmpId";                        // AssignSortKeys
    std::string sortKeysOnlyEmpIdName = " order by Employee.EmpId";  // AssignSortKeysOnlyEmpIdName
    std::string disabledGrades;                                      // AssignDisabledGrades
    std::string deductorType;                                        // tdscompanytype
    bool tdsReturnDates = false;                                     // EnableTDSReturnDates
    bool modifyMonthsWhileQR = false;                                // EnableModifyMonthsWhileQR
};

// A settings file that cannot be used; what() names the file, the line and
// what is wrong with it.
class HostSettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the settings of `path`; a missing file (no name at all, not a link to
// nothing) gives the defaults above.
// Raises HostSettingsError for a file that cannot be read or used.
HostSettings readHostSettings(const std::string& path);

// The settings file as tds demo writes it: every key, each with a comment,
// the values `settings` holds (those left to their default commented out).
std::string hostSettingsText(const HostSettings& settings);

}  // namespace tds::app
