// The stand-in host's window: its menu of the component's windows.
#include "apps/tds/gui_host.h"

#include <filesystem>
#include <regex>
#include <stdexcept>

#include "apps/tds/host_folder.h"
#include "apps/tds/host_session.h"
#include "certificates/frm_certificates.h"
#include "challans/frm_challans.h"
#include "core/context.h"
#include "declarations/frm_declaration_employee_list.h"
#include "heads/frm_income_tax_settings.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_computation.h"
#include "return_support/frm_hard_copy.h"
#include "return_support/frm_return_info.h"

namespace tds::app {

namespace {

namespace fs = std::filesystem;

// A window still being built is an empty shell: nothing but its Close button.
template <class Window>
bool isBuilt() {
    Window probe;  // a private instance: the shared one is left unmade
    const auto& controls = probe.controls();
    if (controls.empty()) return false;
    return controls.size() > 1 || !dynamic_cast<ui::CommandButton*>(controls.front());
}

template <class Window>
GuiAction action(std::string caption, std::string method, void (TDSMain::*show)()) {
    return GuiAction{std::move(caption), std::move(method), isBuilt<Window>(),
                     [show](TDSMain& t) { (t.*show)(); },
                     [] { return static_cast<ui::Form*>(&ui::defaultInstance<Window>()); }};
}

std::string columnText(db::Recordset& rs, const char* name) {
    try {
        const vb::Variant v = rs[name];
        return v.isNull() ? "" : v.toString();
    } catch (const std::exception&) {
        return "";
    }
}

}  // namespace

const std::vector<GuiAction>& guiActions() {
    static const std::vector<GuiAction> all = [] {
        std::vector<GuiAction> a;
        a.push_back(action<FrmProjection>("&Projection...", "ShowProjectionWindow",
                                          &TDSMain::ShowProjectionWindow));
        a.push_back(action<frmTDSComputation>("&Computation...", "ShowComputationWindow",
                                              &TDSMain::ShowComputationWindow));
        a.push_back(action<FrmDeclarationEmployeeList>("&Declarations...", "ShowDeclartionWindow",
                                                       &TDSMain::ShowDeclartionWindow));
        // The declaration report opens in the report preview.
        a.push_back(GuiAction{"Declaration &Report", "ShowRptDeclaration", true,
                              [](TDSMain& t) { t.ShowRptDeclaration(); }, nullptr});
        a.push_back(
            action<frmChallans>("C&hallans...", "ShowChallanWindow", &TDSMain::ShowChallanWindow));
        a.push_back(action<frmIncomeTaxSettings>("Income-tax &Settings...", "ShowIncomeTaxSettings",
                                                 &TDSMain::ShowIncomeTaxSettings));
        a.push_back(
            action<FrmReturnInfo>("Re&turn...", "ShowReturnWindow", &TDSMain::ShowReturnWindow));
        a.push_back(action<frmHardCopy>("&Hard Copy Return...", "ShowHardCopyReturn",
                                        &TDSMain::ShowHardCopyReturn));
        a.push_back(action<frmCertificates>("C&ertificates...", "ShowCertificateWindow",
                                            &TDSMain::ShowCertificateWindow));
        return a;
    }();
    return all;
}

OpenedFolder openDataFolder(const std::string& folder, const std::string& year) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("there is no folder '" + folder + "'");
    std::string chosen = year;
    if (chosen.empty()) {
        const std::regex name("tds([0-9]{8})\\.db");
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::smatch m;
            const std::string file = entry.path().filename().string();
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
#ifdef TDS_TEMPLATE_DIR
    if (fs::is_directory(TDS_TEMPLATE_DIR, ec)) opened.reportFolder = TDS_TEMPLATE_DIR;
#endif
    opened.files = hostFiles(folder, chosen);
    for (const auto& path : {opened.files.company, opened.files.tds, opened.files.temp})
        if (!fs::exists(path, ec))
            throw std::runtime_error("the database '" + path + "' is missing");
    opened.databases = openHostDatabases(opened.files);
    auto rs = opened.databases.company->OpenRecordset("SELECT * FROM Company");
    if (!rs.Eof()) {
        opened.companyName = columnText(rs, "Name");
        for (const char* part : {"Flat", "Premise", "Road", "Area", "Town", "State", "Pincode"}) {
            const std::string text = columnText(rs, part);
            if (!text.empty())
                opened.companyAddress += (opened.companyAddress.empty() ? "" : ", ") + text;
        }
    }
    return opened;
}

void connectComponent(TDSMain& tdsMain, const OpenedFolder& opened) {
    const std::string reports = (fs::path(opened.files.folder) / "reports").string();
    if (std::string problem = makeWritableFolder(reports); !problem.empty())
        throw std::runtime_error(problem);
    const std::string templates = opened.reportFolder.empty() ? reports : opened.reportFolder;
    tdsMain.AssignCompanyDB(opened.databases.company);
    tdsMain.AssignTDSDB(opened.databases.tds);
    tdsMain.AssignTempDB(opened.databases.temp);
    tdsMain.AssignAssessmentYear(opened.assessmentYear);
    tdsMain.mCompanyName(opened.companyName);
    tdsMain.mCompanyAddress(opened.companyAddress);
    tdsMain.mReportPath(templates);
    tdsMain.DirWithDataPath(opened.files.folder);
    tdsMain.PassedEmps("");
    tdsMain.AssignSortKeys(" order by EmpId");
    tdsMain.AssignSortKeysOnlyEmpIdName(" order by Employee.EmpId");
    tdsMain.SetFinancialYear();
}

void runGuiWindow(TDSMain& tdsMain, const OpenedFolder& opened) {
    ui::qt::HostMenu menu{"&TDS", {}};
    for (const GuiAction& a : guiActions()) {
        menu.actions.push_back({a.caption, a.built, [&tdsMain, run = a.run] { run(tdsMain); }});
    }
    const std::string year = opened.assessmentYear;
    const std::vector<std::string> lines = {
        opened.companyName,
        opened.companyAddress,
        "",
        "Assessment year " + year.substr(0, 4) + "-" + year.substr(6),
        "Data folder: " + opened.files.folder,
    };
    ui::qt::runHostWindow(context().ApplicationTitle, lines, {menu});
}

}  // namespace tds::app
