// The way out a close request takes on every window that closes only through
// its own buttons (no control box), read from the window models: its own
// Close, Cancel or Exit button, and a question first on the entry windows whose
// Cancel drops what was typed without asking.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "certificates/frm_certificates.h"
#include "challans/frm_challans.h"
#include "challans/frm_online_payment.h"
#include "challans/frm_tds_refunds.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_declaration_monthly_input.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/frm_sending_mails.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "projection_windows/frm_pan_list.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_computation.h"
#include "projection_windows/frm_tds_summary.h"
#include "projection_windows/frm_tds_tobe_deducted.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_workbook/frm_quarterly_return.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

struct WayOut {
    std::function<std::unique_ptr<ui::Form>()> make;
    std::string button;
    bool asks;  // the button drops typed work without asking
};

template <class F>
std::function<std::unique_ptr<ui::Form>()> made() {
    return [] { return std::make_unique<F>(); };
}

TEST(CloseRequest, EveryWindowWithoutACloseBoxNamesItsOwnWayOut) {
    const std::vector<WayOut> windows = {
        {made<frmCertificates>(), "cmdClose", false},
        {made<FrmPANList>(), "CmdClose", false},
        {made<frmTDSSummary>(), "cmdClose", false},
        {made<frmTDStobededucted>(), "cmdClose", false},
        {made<FrmProjection>(), "cmdCancel", false},
        {made<frmTDSComputation>(), "CmdClose", false},
        {made<mail::FrmGeneratePayReport>(), "CmdCancel", false},
        {made<mail::FrmSendingMails>(), "CmdOk", false},
        {made<frmDecalarationDetail>(), "cmdCancel", true},
        {made<FrmDeclarationEmployeeList>(), "cmdClose", false},
        {made<frmDeclarationMonthlyInput>(), "cmdCancel", true},
        {made<frmChallans>(), "CmdClose", false},
        {made<FrmOnlinePaymentProcedure>(), "CmdClose", false},
        {made<FrmOnlinePaymentFAQ>(), "CmdClose", false},
        {made<frmTdsAdjustmentDetail>(), "CmdCancel", true},
        // Its Cancel asks to save changed dates itself.
        {made<FrmTaxPaymentDates>(), "CmdCancel", false},
        {made<FrmReturnInfo>(), "CmdCancel", false},
        {made<FrmQuarterlyReturn>(), "CmdCancel", false},
        {made<FrmSelectEmployees>(), "CmdCancel", false},
    };
    for (const WayOut& w : windows) {
        const std::unique_ptr<ui::Form> form = w.make();
        SCOPED_TRACE(form->Name());
        EXPECT_FALSE(form->ControlBox());
        const ui::CommandButton* out = form->closeRequestButton();
        ASSERT_NE(out, nullptr) << "a close request would do nothing";
        EXPECT_EQ(out->Name(), w.button);
        EXPECT_EQ(form->closeRequestAsks(), w.asks);
    }
}

}  // namespace
}  // namespace tds::app
