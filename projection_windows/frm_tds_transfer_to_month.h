#pragma once
// The transfer of the monthly TDS worked out by a projection into one payroll
// month of the host: either straight into the month's TDS column of the pay
// details (correcting the total deductions and the net pay by the difference)
// or into the setting column S<n> of the month's pay master from which the
// host's payroll formula for the TDS head takes the deduction.
//
// The amounts come from the projection summary beneath it: for each employee
// row, the employee id and the monthly deductible as the summary shows them.
// A locked month is refused. The reads and the transfers themselves are in
// projection_windows/tds_transfer_records.h.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "projection_windows/tds_transfer_records.h"

namespace tds {

class FrmTDSTransferToMonth : public ui::Form {
  public:
    FrmTDSTransferToMonth();

    // Where the employee rows come from: the summary that opens the window
    // sets it before the modal show.
    std::function<std::vector<SummaryTransferRow>()> summaryRows;

    ui::Label lblBand{this, "lblBand"};
    ui::Label lblChoose{this, "lblChoose"};
    ui::Label lblMonth{this, "lblMonth"};
    ui::ComboBox CmbMonth{this, "CmbMonth"};
    ui::CommandButton CmdTransferToTDSColumn{this, "CmdTransferToTDSColumn"};
    ui::CommandButton CmdTransferToTDSSetting{this, "CmdTransferToTDSSetting"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};

  private:
    void formLoad();
    // The common steps: a month chosen, the confirmation, the lock. The
    // chosen month, or "" when the transfer stops.
    std::string confirmedMonth(const std::string& question);
    void transferToColumn();
    void transferToSetting();
    std::vector<SummaryTransferRow> rows() const;
};

}  // namespace tds
