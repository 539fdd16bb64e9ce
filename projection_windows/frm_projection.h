#pragma once
// The projection window: options of a projection run, the date of revision the
// projection reports print, and the progress strip along its bottom edge that
// the mail runs drive.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class FrmProjection : public ui::Form {
  public:
    FrmProjection();

    ui::Label Label1{this, "Label1"};
    ui::ComboBox cmbReimbLimit{this, "cmbReimbLimit"};
    ui::Label Label2{this, "Label2"};
    ui::ComboBox cmbInvestments{this, "cmbInvestments"};
    ui::Label Label3{this, "Label3"};
    ui::DTPicker dtpRevi{this, "dtpRevi"};
    ui::Frame Frame1{this, "Frame1"};
    ui::OptionButton optProjected{this, "optProjected"};
    ui::OptionButton optActual{this, "optActual"};
    ui::Label lbl206AA{this, "lbl206AA"};
    ui::CommandButton cmdShowList{this, "cmdShowList"};
    ui::CheckBox chkPreviousEmployer{this, "chkPreviousEmployer"};
    ui::CheckBox ChkEmail{this, "ChkEmail"};
    ui::CommandButton CmdProjection{this, "CmdProjection"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};
    ui::Label lblCaption{this, "lblCaption"};
    ui::Label lblversion{this, "lblversion"};
    // The progress strip.
    ui::PictureBox PicProgress{this, "PicProgress"};
    ui::ProgressBar AP{this, "AP"};
    ui::Label LblProgress{this, "LblProgress"};

  private:
    void formLoad();
};

}  // namespace tds
