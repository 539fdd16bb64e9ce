#include "host/tds_main.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certificates/frm_certificates.h"
#include "challans/frm_challans.h"
#include "core/component.h"
#include "core/context.h"
#include "core/host_messages.h"
#include "core/settings_file.h"
#include "core/table_services.h"
#include "declarations/declaration_report.h"
#include "declarations/frm_declaration_employee_list.h"
#include "heads/frm_income_tax_settings.h"
#include "host/ess_projection.h"
#include "mail/mail_dispatch.h"
#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/strings.h"
#include "projection/heads_cache.h"
#include "projection/projection_run.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_computation.h"
#include "projection_windows/frm_tds_tobe_deducted.h"
#include "projection_windows/projection_progress.h"
#include "return_support/frm_hard_copy.h"
#include "return_support/frm_return_info.h"
#include "return_support/tax_still_to_deduct.h"

namespace tds {

namespace {

// VB's error of a property given a value it does not take.
constexpr int kInvalidPropertyValue = 380;

// A folder whose last projection run stopped between its two commits holds
// figures the payroll's may not share: each window says so before it opens,
// with the way out.
void warnOfUnfinishedRun() {
    const Context& c = context();
    if (c.TempDatabase && projectionRunUnfinished(*c.TempDatabase))
        ui::MsgBox(kUnfinishedProjectionText, ui::vbExclamation, c.ApplicationTitle);
}

template <class Window>
void showModal() {
    warnOfUnfinishedRun();
    ui::defaultInstance<Window>().ShowModal();
}

// The three databases a host hands over are three files: the Temp DB keeps
// copies of tables of the other two under the same names, so one file handed
// as two would have its tables emptied by their own refresh, and two
// connections on one file wait on each other's locks.
void refuseOneFileAsTwo() {
    const Context& c = context();
    const std::pair<const char*, const db::Database*> roles[] = {
        {"company database", c.CompanyDatabase.get()},
        {"TDS database", c.TdsDatabase.get()},
        {"Temp DB", c.TempDatabase.get()}};
    for (size_t i = 0; i < std::size(roles); ++i)
        for (size_t j = i + 1; j < std::size(roles); ++j) {
            const db::Database* a = roles[i].second;
            const db::Database* b = roles[j].second;
            if (!a || !b) continue;
            std::error_code ec;
            if (a != b && !std::filesystem::equivalent(a->Name(), b->Name(), ec)) continue;
            throw vb::VbError(vb::kInvalidProcedureCall,
                              std::string("The ") + roles[i].first + " and the " + roles[j].first +
                                  " handed to TDSMain are one file, '" + a->Name() +
                                  "': a payroll program hands over three databases, each a file "
                                  "of its own (share/doc/kestrum/host.md).");
        }
}

// A table of the year missing because the TDS database holds no tables of
// the assessment year handed over: the error names that year, and those the
// database holds.
std::optional<vb::VbError> namingTheYear(const vb::VbError& e) {
    const Context& c = context();
    const std::string& year = c.AssessmentYear;
    if (e.number() != db::kDbTableNotFound || year.empty() || !c.TdsDatabase ||
        e.description().find(year + "'") == std::string::npos)
        return std::nullopt;
    try {
        const std::vector<std::string> years = AssessmentYearsOf(*c.TdsDatabase);
        if (std::find(years.begin(), years.end(), year) != years.end()) return std::nullopt;
        std::string held;
        for (const std::string& y : years) held += (held.empty() ? "" : ", ") + y;
        return vb::VbError(e.number(),
                           e.description() + " The assessment year handed over " +
                               "(TDSMain::AssignAssessmentYear) is " + year +
                               ", and the TDS database holds no tables of it" +
                               (held.empty() ? "" : " (it holds those of " + held + ")") + ".");
    } catch (const vb::VbError&) {
        return std::nullopt;  // the error that ended the call is the one to report
    }
}

// The databases a call's whole route reaches, the windows it opens and those
// they open or load included.
using Needed = std::initializer_list<HostDatabase>;
constexpr Needed kAllThree = {HostDatabase::Company, HostDatabase::Tds, HostDatabase::Temp};

// How the host writes the assessment year, for the errors that name it.
constexpr const char* kYearForm = "eight digits: 20162017 for 2016-17";

// Every call works on the year's tables: a year never handed over is named
// with the call that hands it over, not left to fail on a table name that
// ends in nothing.
void requireAssessmentYear() {
    if (context().AssessmentYear.empty())
        throw vb::VbError(vb::kInvalidProcedureCall,
                          std::string("The assessment year is not set: the payroll program hands "
                                      "it over with TDSMain::AssignAssessmentYear, as ") +
                              kYearForm + " (share/doc/kestrum/host.md).");
}

// One call of the host: `before` (a check that goes before all others), then
// the databases it has handed over are checked, every database the call's
// route reaches first of all (error 91 naming one not handed over), then the
// year, all before the call does anything; and a failure the component
// reports while `work` runs outside its windows makes the call fail once the
// work is over (core/host_messages.h). A window the call cannot show, as no
// user interface is installed, is a vb::VbError like every failure a host
// hears.
template <class Work>
void hostCall(Needed needed, Work&& work, void (*before)() = nullptr) {
    HostCallWatch watch;
    try {
        if (before) before();
        refuseOneFileAsTwo();
        for (HostDatabase database : needed) handedDatabase(database);
        requireAssessmentYear();
        std::forward<Work>(work)();
    } catch (const ui::NoUserInterfaceError& e) {
        throw vb::VbError(vb::kInvalidProcedureCall, e.what());
    } catch (const ReportedFailure&) {
        throw;
    } catch (const vb::VbError& e) {
        if (auto named = namingTheYear(e)) throw *named;
        throw;
    }
    const ReportedFailures& failures = watch.failures();
    if (watch.outermost() && !failures.empty())
        throw ReportedFailure(failures.description(), failures.texts, failures.shownToPerson);
}

}  // namespace

ReportedFailure::ReportedFailure(const std::string& description, std::vector<std::string> messages,
                                 bool shownToPerson)
    : vb::VbError(kNumber, description),
      messages_(std::move(messages)),
      shownToPerson_(shownToPerson) {}

TDSMain::TDSMain() {
    initComponent();
    installHostMessages();
    registerProgressDisplay(&projectionWindowProgress());
    registerReportMailer(&mail::mailDelivery());
    setTaxStillToDeductOpener([](const std::string& selectedReport) {
        frmTDStobededucted list;
        list.SelectedReport(selectedReport);
        list.ShowModal();
    });
    Context& c = context();
    c.ApplicationTitle = kApplicationTitle;
    c.TdsHeadsLoaded = false;
    c.TransportExemptSetting = GetPayValue("TransportExempt") == "YES";
    c.ShowProjectionActualAmountSetting = GetPayValue("SHOWPROJECTIONACTUALAMT") == "YES";
    c.NearestNot10Setting = GetPayValue("NEARESTNOT10-0910") == "YES";
    c.TdsMarchToFebSetting = GetPayValue("TDSMARCHTOFEB") == "YES";
    c.TdsCompanyNameSetting = GetPayValue("TDSCOMPANYNAME");
    SetT30Definition();
}

const std::string& TDSMain::AssignDisabledGrades() const {
    return context().DisabledGradesFilter;
}
void TDSMain::AssignDisabledGrades(const std::string& v) {
    context().DisabledGradesFilter = v;
}
const std::string& TDSMain::AssignAssessmentYear() const {
    return context().AssessmentYear;
}
void TDSMain::AssignAssessmentYear(const std::string& v) {
    // Refused here, where the host makes the mistake: a year in another form
    // ("2016-17") would end every table name wrongly and fail far from its
    // cause.
    if (!isAssessmentYearText(v))
        throw vb::VbError(kInvalidPropertyValue,
                          "Invalid property value (TDSMain::AssignAssessmentYear takes the "
                          "assessment year as " +
                              std::string(kYearForm) + ", not '" + v + "')");
    context().AssessmentYear = v;
}
const std::string& TDSMain::DirWithDataPath() const {
    return context().DataPath;
}
void TDSMain::DirWithDataPath(const std::string& v) {
    context().DataPath = v;
}
TDSMain::DatabaseRef TDSMain::AssignTempDB() const {
    return context().TempDatabase.orNull();
}
void TDSMain::AssignTempDB(DatabaseRef db) {
    context().TempDatabase = std::move(db);
}
TDSMain::DatabaseRef TDSMain::AssignCompanyDB() const {
    return context().CompanyDatabase.orNull();
}
void TDSMain::AssignCompanyDB(DatabaseRef db) {
    context().CompanyDatabase = std::move(db);
}
TDSMain::DatabaseRef TDSMain::AssignTDSDB() const {
    return context().TdsDatabase.orNull();
}
void TDSMain::AssignTDSDB(DatabaseRef db) {
    context().TdsDatabase = std::move(db);
}
const std::string& TDSMain::mCompanyName() const {
    return context().CompanyName;
}
void TDSMain::mCompanyName(const std::string& v) {
    context().CompanyName = v;
}
const std::string& TDSMain::mCompanyAddress() const {
    return context().CompanyAddress;
}
void TDSMain::mCompanyAddress(const std::string& v) {
    context().CompanyAddress = v;
}
const std::string& TDSMain::mReportPath() const {
    return context().ReportPath;
}
void TDSMain::mReportPath(const std::string& v) {
    context().ReportPath = v;
}
const std::string& TDSMain::PassedEmps() const {
    return context().PassedEmpsFilter;
}
void TDSMain::PassedEmps(const std::string& v) {
    // Every statement appends the filter straight after a table's name: a
    // filter written without its leading blank ("where EmpId in (...)") is
    // taken as one with it, once, here.
    const bool blankFirst = v.empty() || std::isspace(static_cast<unsigned char>(v.front()));
    context().PassedEmpsFilter = blankFirst ? v : " " + v;
}
const std::string& TDSMain::AssignSortKeys() const {
    return context().SortKeys;
}
void TDSMain::AssignSortKeys(const std::string& v) {
    context().SortKeys = v;
}
const std::string& TDSMain::AssignSortKeysOnlyEmpIdName() const {
    return context().SortKeysOnlyEmpIdName;
}
void TDSMain::AssignSortKeysOnlyEmpIdName(const std::string& v) {
    context().SortKeysOnlyEmpIdName = v;
}
bool TDSMain::EnableTDSReturnDates() const {
    return context().TdsReturnDatesEnabled;
}
void TDSMain::EnableTDSReturnDates(bool v) {
    context().TdsReturnDatesEnabled = v;
}
void TDSMain::EnableModifyMonthsWhileQR(bool v) {
    context().ModifyMonthsWhileQrEnabled = v;
}
bool TDSMain::EnableModifyMonthsWhileQR() const {
    return context().ModifyMonthsWhileQrEnabled;
}
const std::string& TDSMain::tdscompanytype() const {
    return context().DeductorType;
}
void TDSMain::tdscompanytype(const std::string& v) {
    context().DeductorType = v;
}

void TDSMain::SetMessageHandler(MessageHandler handler) {
    if (!handler) {
        setHostMessageHandler(nullptr);
        return;
    }
    setHostMessageHandler([handler = std::move(handler)](const HostMessage& m) {
        return handler(Message{m.text, m.title, m.style, m.defaultAnswer, m.reportsFailure});
    });
}

void TDSMain::refreshSettingsCopy() {
    CopySettingsToTempDB();
    // The host refreshes the copy after it changed the settings: the next
    // projection reads the heads from them again.
    markTdsHeadsStale();
}

void TDSMain::ShowProjectionWindow() {
    hostCall(kAllThree, [] {
        refreshSettingsCopy();
        showModal<FrmProjection>();
    });
}

void TDSMain::ShowHardCopyReturn() {
    hostCall(kAllThree, [] {
        refreshSettingsCopy();
        showModal<frmHardCopy>();
    });
}

void TDSMain::ShowComputationWindow() {
    hostCall(kAllThree, [] {
        refreshSettingsCopy();
        showModal<frmTDSComputation>();
    });
}

void TDSMain::ShowDeclartionWindow() {
    hostCall(kAllThree, [] {
        ui::defaultInstance<FrmDeclarationEmployeeList>().prpALLEmpids = context().PassedEmpsFilter;
        refreshSettingsCopy();
        showModal<FrmDeclarationEmployeeList>();
    });
}

void TDSMain::ShowRptDeclaration() {
    // The report is the Temp DB's query; the preview reads the report's
    // margins from the company database. The report shows in the preview
    // window: without a user interface there is nothing to show it in, which
    // is said first, and nothing is prepared for it.
    hostCall(
        {HostDatabase::Temp, HostDatabase::Company},
        [] { ShowDeclarationReport(context().PassedEmpsFilter); },
        [] {
            if (!ui::userInterface().showsWindows()) ui::noUserInterface("FrmCrystalReportPreview");
        });
}

void TDSMain::MailRptDeclaration() {
    // The report is the Temp DB's query; the addresses and the mail
    // settings are the company database's; the mail run shows its progress
    // on the projection window's strip, which loads that window, and its
    // load reads all three.
    hostCall(kAllThree, [] { MailDeclarationReport(context().PassedEmpsFilter); });
}

void TDSMain::ShowChallanWindow() {
    hostCall(kAllThree, [] {
        refreshSettingsCopy();
        showModal<frmChallans>();
    });
}

void TDSMain::ShowIncomeTaxSettings() {
    hostCall(kAllThree, [] {
        refreshSettingsCopy();
        showModal<frmIncomeTaxSettings>();
    });
}

void TDSMain::ShowReturnWindow() {
    hostCall(kAllThree, [] {
        refreshSettingsCopy();
        showModal<FrmReturnInfo>();
    });
}

void TDSMain::ShowCertificateWindow() {
    hostCall(kAllThree, [] {
        refreshSettingsCopy();
        showModal<frmCertificates>();
    });
}

void TDSMain::ShowESSModule(vb::Variant& lbl, bool& isprojected) {
    hostCall(kAllThree, [&] { RunProjectionForESS(lbl, isprojected); });
}

void TDSMain::ShowTDSAdjustment() {
    hostCall({HostDatabase::Tds, HostDatabase::Temp}, [] { refreshSettingsCopy(); });
}

vb::Variant TDSMain::SetFinancialYear() {
    Context& c = context();
    // The year is the number the first four characters form; anything else
    // (a year never handed over) is a type mismatch that names the call that
    // hands it over, and leaves the dates as they were.
    if (!isAssessmentYearText(c.AssessmentYear))
        throw vb::VbError(vb::kTypeMismatch,
                          vb::standardErrorDescription(vb::kTypeMismatch) +
                              " (TDSMain::SetFinancialYear reads the assessment year, and none "
                              "was handed over: the payroll program calls "
                              "TDSMain::AssignAssessmentYear first, with " +
                              kYearForm + ")");
    const int y = vb::Variant(vb::Left(c.AssessmentYear, 4)).toInteger();
    c.FinancialYearStart = vb::DateSerial(y - 1, 4, 1);
    c.FinancialYearEnd = vb::DateSerial(y, 3, 31);
    return {};
}

vb::Variant TDSMain::SetT30Definition() {
    const std::string t = vb::Trim(GetPayValue("T30Definition"));
    context().T30Column = t.size() <= 1 ? "DT30" : t;
    return {};
}

}  // namespace tds
