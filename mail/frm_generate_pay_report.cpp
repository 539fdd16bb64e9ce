#include "mail/frm_generate_pay_report.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/context.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/vb_error.h"

namespace tds::mail {

FrmGeneratePayReport::FrmGeneratePayReport() : Form("FrmGeneratePayReport") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdCancel);
    Caption("Report");
    CmdPrint.Caption("Print");
    CmdOK.Caption("Ok");
    CmdCancel.Caption("Close");
    CmdCancel.actsDuringRun(true);
    CmdPrint.Visible(false);
    CmdOK.Visible(false);
    // The report fills the upper part; Print at the left under it, Ok and
    // Close at the right.
    ui::FormLayout l(*this);
    const double width = 9000;
    l.place(txtreport, width, 5400).nextRow();
    l.buttons({&CmdPrint});
    l.buttonsEndingAt({&CmdOK, &CmdCancel}, ui::layout::kMargin + width);
    l.fitForm();
    onLoad = [this] { CmdPrint.Visible(true); };
    CmdCancel.onClick = [this] {
        Cancelled = true;
        Unload();
    };
    CmdOK.onClick = [this] {
        Cancelled = false;
        Unload();
    };
    CmdPrint.onClick = [this] { printReport(); };
}

void FrmGeneratePayReport::printReport() {
    // The selected text when some is selected, else the whole report, where
    // the person chooses in the print dialog (a printer, or a PDF file).
    // Cancel prints nothing and says nothing; a print that fails is told.
    const std::string& all = txtreport.Text();
    const auto start = static_cast<std::size_t>(std::max(0, txtreport.SelStart()));
    const std::string text =
        txtreport.SelLength() > 0 && start < all.size()
            ? all.substr(start, static_cast<std::size_t>(txtreport.SelLength()))
            : all;
    try {
        ui::userInterface().printText(text, Caption());
    } catch (const vb::VbError& e) {
        ui::FailureMsgBox(e.description(), ui::vbExclamation, context().ApplicationTitle);
    }
}

}  // namespace tds::mail
