#pragma once
// TDSMain: the host payroll program's way into the component. The host creates
// it, hands over its three databases and its context, calls SetFinancialYear,
// then one Show... method per user action.
//
// TDSMain holds no state of its own: every property reads or writes the
// component-wide context, which every TDSMain shares, and creating a TDSMain
// runs the creation steps again (settings re-read, the heads cache marked for
// rebuilding). Nothing here traps an error: a failure reaches the host as the
// exception that ended the call (a vb::VbError carries the error's number and
// description).
//
// The databases are the host's: it opens them (platform/db/database.h) and
// hands them over; the component holds on to them until the host hands over
// others (or none) and never closes them itself. ShowESSModule takes the
// host's label (platform/ui/label.h) in a Variant. The component's own files
// (its settings file Qelvarpayvalues.ini, the Mails folder, the return
// workbook template) are in the component's folder: the library's folder
// unless the host chooses another (platform/os/component_folder.h).
#include <memory>
#include <string>

#include "platform/vb/export.h"
#include "platform/vb/variant.h"

namespace tds::db {
class Database;
}

namespace tds {

class KESTRUM_EXPORT TDSMain {
  public:
    TDSMain();
    ~TDSMain() = default;

    using DatabaseRef = std::shared_ptr<db::Database>;

    const std::string& AssignDisabledGrades() const;
    void AssignDisabledGrades(const std::string& v);
    const std::string& AssignAssessmentYear() const;
    void AssignAssessmentYear(const std::string& v);
    const std::string& DirWithDataPath() const;
    void DirWithDataPath(const std::string& v);
    DatabaseRef AssignTempDB() const;
    void AssignTempDB(DatabaseRef db);

    void ShowProjectionWindow();
    void ShowHardCopyReturn();
    void ShowComputationWindow();
    void ShowDeclartionWindow();
    void ShowRptDeclaration();
    void MailRptDeclaration();
    void ShowChallanWindow();
    void ShowIncomeTaxSettings();
    void ShowReturnWindow();
    void ShowCertificateWindow();
    // `lbl` holds the host's label control; both are passed on unchanged.
    void ShowESSModule(vb::Variant& lbl, bool& isprojected);

    DatabaseRef AssignCompanyDB() const;
    void AssignCompanyDB(DatabaseRef db);
    DatabaseRef AssignTDSDB() const;
    void AssignTDSDB(DatabaseRef db);
    const std::string& mCompanyName() const;
    void mCompanyName(const std::string& v);
    const std::string& mCompanyAddress() const;
    void mCompanyAddress(const std::string& v);
    const std::string& mReportPath() const;
    void mReportPath(const std::string& v);
    const std::string& PassedEmps() const;
    void PassedEmps(const std::string& v);
    const std::string& AssignSortKeys() const;
    void AssignSortKeys(const std::string& v);
    const std::string& AssignSortKeysOnlyEmpIdName() const;
    void AssignSortKeysOnlyEmpIdName(const std::string& v);

    void ShowTDSAdjustment();
    // Both return an empty value.
    vb::Variant SetFinancialYear();
    vb::Variant SetT30Definition();

    bool EnableTDSReturnDates() const;
    void EnableTDSReturnDates(bool v);
    void EnableModifyMonthsWhileQR(bool v);
    bool EnableModifyMonthsWhileQR() const;
    const std::string& tdscompanytype() const;
    void tdscompanytype(const std::string& v);

  private:
    // Empties the Temp DB's copy of the year's TDSSettings and refills it from
    // the TDS database.
    KESTRUM_INTERNAL static void refreshSettingsCopy();
};

}  // namespace tds
