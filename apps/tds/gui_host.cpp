// The stand-in host's window: its menu of the component's windows.
#include "apps/tds/gui_host.h"

#include <cctype>

#include "apps/tds/host_copies.h"
#include "certificates/frm_certificates.h"
#include "challans/frm_challans.h"
#include "core/context.h"
#include "declarations/frm_declaration_employee_list.h"
#include "heads/frm_income_tax_settings.h"
#include "host/tds_main.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/mail_dispatch.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/user_interface.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_computation.h"
#include "return_support/frm_hard_copy.h"
#include "return_support/frm_return_info.h"

namespace tds::app {

namespace {

template <class Window>
GuiAction action(std::string caption, std::string method, void (TDSMain::*show)()) {
    return GuiAction{std::move(caption), std::move(method), [show](TDSMain& t) { (t.*show)(); },
                     [] { return static_cast<ui::Form*>(&ui::defaultInstance<Window>()); }};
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
        a.push_back(GuiAction{"Declaration &Report", "ShowRptDeclaration",
                              [](TDSMain& t) { t.ShowRptDeclaration(); }, nullptr});
        // The declaration report mailed to each employee of the host's filter;
        // the mail run ends in its processing report.
        a.push_back(GuiAction{
            "&Mail Declarations", "MailRptDeclaration", [](TDSMain& t) { t.MailRptDeclaration(); },
            [] {
                return static_cast<ui::Form*>(&ui::defaultInstance<mail::FrmGeneratePayReport>());
            }});
        a.push_back(
            action<frmChallans>("C&hallans...", "ShowChallanWindow", &TDSMain::ShowChallanWindow));
        a.push_back(action<frmIncomeTaxSettings>("Income-tax &Settings...", "ShowIncomeTaxSettings",
                                                 &TDSMain::ShowIncomeTaxSettings));
        a.push_back(
            action<FrmReturnInfo>("Re&turn...", "ShowReturnWindow", &TDSMain::ShowReturnWindow));
        a.push_back(action<frmHardCopy>("Hard C&opy Return...", "ShowHardCopyReturn",
                                        &TDSMain::ShowHardCopyReturn));
        a.push_back(action<frmCertificates>("C&ertificates...", "ShowCertificateWindow",
                                            &TDSMain::ShowCertificateWindow));
        // The projection the host runs without a window of the component
        // (projected figures), its progress on a label of the host's; the host
        // says when it is done.
        a.push_back(GuiAction{"Projection R&un (ESS)", "ShowESSModule",
                              [](TDSMain& t) {
                                  auto label = std::make_shared<ui::Label>(nullptr, "lblESS");
                                  vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
                                  bool isprojected = true;
                                  t.ShowESSModule(lbl, isprojected);
                                  ui::MsgBox(
                                      "The projection has run. Its figures show in the "
                                      "projection windows.",
                                      ui::vbInformation);
                              },
                              nullptr});
        // The refunds are the component's to keep; the host's call refreshes
        // the settings the component reads, and the host says so.
        a.push_back(GuiAction{"TDS &Adjustment", "ShowTDSAdjustment",
                              [](TDSMain& t) {
                                  t.ShowTDSAdjustment();
                                  ui::MsgBox(
                                      "The year's income-tax settings were read again. The TDS "
                                      "refunds are kept in the declarations window (TDS "
                                      "Adjustment).",
                                      ui::vbInformation);
                              },
                              nullptr});
        return a;
    }();
    return all;
}

void runGuiWindow(TDSMain& tdsMain, const OpenedFolder& opened) {
    // As a payroll program does, the Temp DB's copies of the company's tables
    // are made equal when the folder opens and again whenever a window of the
    // component closes: its windows change the company's tables too (the
    // employer banks), and the next window reads the copies.
    const auto keepCopiesEqual = [&opened] {
        refreshHostCopies(*opened.databases.company, *opened.databases.temp);
    };
    keepCopiesEqual();
    ui::qt::HostMenu menu{"&TDS", {}};
    for (const GuiAction& a : guiActions()) {
        menu.actions.push_back({a.caption, true, [&tdsMain, run = a.run, keepCopiesEqual] {
                                    try {
                                        run(tdsMain);
                                    } catch (const ReportedFailure& failure) {
                                        keepCopiesEqual();
                                        // The person has read it in its box.
                                        if (!failure.shownToPerson()) throw;
                                        return;
                                    } catch (...) {
                                        keepCopiesEqual();
                                        throw;
                                    }
                                    keepCopiesEqual();
                                }});
    }
    const std::string year = opened.assessmentYear;
    std::vector<std::string> lines = {
        opened.companyName,
        opened.companyAddress,
        "",
        "Assessment year " + year.substr(0, 4) + "-" + year.substr(6),
        "Data folder: " + opened.files.folder,
    };
    if (!opened.notice.empty()) {
        lines.push_back("");
        // The notice as a sentence, in lines of a readable width.
        std::string notice = opened.notice + ".";
        notice[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(notice[0])));
        std::string line;
        for (size_t at = 0; at <= notice.size();) {
            size_t end = notice.find(' ', at);
            if (end == std::string::npos) end = notice.size();
            const std::string word = notice.substr(at, end - at);
            if (!line.empty() && line.size() + 1 + word.size() > 90) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = end + 1;
        }
        if (!line.empty()) lines.push_back(line);
    }
    ui::qt::runHostWindow(context().ApplicationTitle, lines, {menu});
}

}  // namespace tds::app
