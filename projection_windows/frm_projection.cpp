#include "projection_windows/frm_projection.h"

#include "core/context.h"
#include "platform/os/clock.h"

namespace tds {

FrmProjection::FrmProjection() : Form("FrmProjection") {
    Label1.Caption("Consider Reimbursement Limit");
    cmbReimbLimit.Style(ui::ComboBox::vbComboDropdownList);
    Label2.Caption("Consider Investments");
    cmbInvestments.Style(ui::ComboBox::vbComboDropdownList);
    Label3.Caption("Date of Revision");
    Frame1.Caption("Coverage");
    optProjected.Container(&Frame1);
    optActual.Container(&Frame1);
    optProjected.Caption("Projected");
    optActual.Caption("Actual");
    cmdShowList.Caption("Show List");
    chkPreviousEmployer.Caption("Consider Previous Employer Income");
    chkPreviousEmployer.Value(ui::vbChecked);
    ChkEmail.Caption("&Email");
    CmdProjection.Caption("&Process Projection");
    cmdCancel.Caption("Cancel");
    cmdCancel.Cancel(true);
    lblCaption.Caption(".");
    lblversion.Alignment(ui::vbRightJustify);

    PicProgress.Align(ui::vbAlignBottom);
    PicProgress.BorderStyle(0);
    PicProgress.Visible(false);
    AP.Container(&PicProgress);
    LblProgress.Container(&PicProgress);
    AP.Max(1);
    AP.Value(0);
    AP.Visible(false);
    LblProgress.Alignment(ui::vbCenter);

    onLoad = [this] { formLoad(); };
    cmdCancel.onClick = [this] {
        context().ProjectionCancelled = true;
        Unload();
    };
}

void FrmProjection::formLoad() {
    Caption("Qelvar Tolvana : TDS Projection Window - Assessment Year " + context().AssessmentYear);
    cmbReimbLimit.Clear();
    cmbReimbLimit.AddItem("Maximum Limit");
    cmbReimbLimit.AddItem("Actual Bill");
    cmbReimbLimit.ListIndex(0);
    cmbInvestments.Clear();
    cmbInvestments.AddItem("Declared");
    cmbInvestments.AddItem("Actual");
    cmbInvestments.ListIndex(0);
    optProjected.Value(true);
    dtpRevi.Value(os::now());
    lblversion.Caption(std::string("Version : ") + TDS_VERSION);
}

}  // namespace tds
