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
// A host's first mistakes are named where it makes them: every call checks,
// before it does anything, that each database its route reaches (the windows
// it opens and loads included) was handed over, error 91 naming the one that
// was not and its Assign... call; AssignAssessmentYear refuses a year that is
// not eight digits of two years in a row (20162017), and a call made before
// any year was handed over says so; PassedEmps takes a filter written without
// its leading blank as one with it.
//
// What the component tells the person at the program reaches the host too.
// A message that reports a failure (an error trapped in a step, a row the
// Temp DB refused, mails not sent, a report template not found) while a
// method does its own work, outside the windows it opens, makes the method
// fail with a ReportedFailure carrying the message's text, once the work has
// gone on as it does after that failure. Where the component's windows are
// shown (kestrum-desktop), the person has seen the message box first, and
// ReportedFailure::shownToPerson() says so. A failure reported inside a
// window of the component is the person's to act upon: the window stays
// open, and the method returns when he closes it. SetMessageHandler lets the
// host take every message itself.
//
// The databases are the host's: it opens them (platform/db/database.h) and
// hands them over; the component holds on to them until the host hands over
// others (or none) and never closes them itself. ShowESSModule takes the
// host's label (platform/ui/label.h) in a Variant. The component's own files
// (its settings file Qelvarpayvalues.ini, the Mails folder, the return
// workbook template) are in the component's folder: the library's folder
// unless the host chooses another (platform/os/component_folder.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vb/export.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"

// The version of the library the program runs with ("1.0.0").
extern "C" KESTRUM_EXPORT const char* kestrum_version();

namespace tds::db {
class Database;
}

namespace tds {

// How a call of TDSMain ends when the component reported a failure to the
// person at the program while the call did its work (see above). Its
// description holds the messages' texts, one a line, a text shown more than
// once followed by "(<n> times)"; its number is kNumber.
class KESTRUM_EXPORT ReportedFailure : public vb::VbError {
  public:
    // vbObjectError + 513: the first number VB leaves a component for errors
    // of its own.
    static constexpr int kNumber = -2147221504 + 513;

    ReportedFailure(const std::string& description, std::vector<std::string> messages,
                    bool shownToPerson);

    // Each message's text once, in the order the component reported them.
    const std::vector<std::string>& messages() const noexcept { return messages_; }
    // True when the component showed every one of them to the person on the
    // desktop (kestrum-desktop's windows): a host logs them and need not
    // show them again. False when nobody has seen them (no desktop
    // installed) or the host's own handler took them.
    bool shownToPerson() const noexcept { return shownToPerson_; }

  private:
    std::vector<std::string> messages_;
    bool shownToPerson_;
};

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

    // A message the component has for the person at the program.
    struct Message {
        std::string text;
        std::string title;
        // Its buttons, icon and default button, as VB's MsgBox numbers them
        // (0 OK, 1 OK and Cancel, 4 Yes and No ...; 16 the critical icon ...).
        int style = 0;
        // The answer Enter gives, numbered as VB's MsgBox answers are (1 OK,
        // 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
        int defaultAnswer = 0;
        // It tells of a failure: the work asked for, or some of it, was not done.
        bool reportsFailure = false;
    };
    // Returns the answer (one of the buttons the message offers; any other
    // counts as its default), or 0 to leave the message to the component's
    // own way: the desktop's message box where the windows are shown, else
    // its default answer, unseen.
    using MessageHandler = std::function<int(const Message&)>;
    // Has every message of the component, from now on, go to `handler`
    // first (an empty one: none, the default). A failure message still makes
    // the call fail as above, whatever the handler answers.
    void SetMessageHandler(MessageHandler handler);

  private:
    // Empties the Temp DB's copy of the year's TDSSettings and refills it from
    // the TDS database.
    KESTRUM_INTERNAL static void refreshSettingsCopy();
};

}  // namespace tds
