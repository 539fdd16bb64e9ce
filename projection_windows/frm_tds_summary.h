#pragma once
// The projection summary: one grid row per projected employee with the
// year's main figures from his printable projection sheet. The number of
// months over which the balance is deducted can be raised or lowered for all
// rows at once ("Increase", "Decrease"), recomputing each monthly deductible;
// one employee's projection ("Detail"), all of them, or a mail to each can be
// printed after his per-month line is rewritten with the grid's month count
// by the grid's own rule (the report with the declarations prints them as
// they stand on each of the three routes); the grid can be exported; and the monthly
// deductibles can be carried into a payroll month (the transfer window reads
// this grid's employee rows).
#include <map>
#include <string>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "projection_windows/frm_tds_transfer_to_month.h"

namespace tds {

class frmTDSSummary : public ui::Form {
  public:
    frmTDSSummary();

    const std::string& SelectedReport() const { return selectedReport_; }
    void SelectedReport(std::string v) { selectedReport_ = std::move(v); }
    // The grid columns of the employee id and of the monthly deductible.
    int myEmpid() const { return 2; }
    int myMonthlyDeducible() const { return 16; }

    // The on-spot month adjustment of every employee row.
    void RecalcOnSpotMonthlyDeduction(bool increase);
    // The employee rows as the transfer reads them.
    std::vector<SummaryTransferRow> transferRows();

    grid::Spread fpGrid{this, "fpGrid"};
    ui::CommandButton cmdShowDetail{this, "cmdShowDetail"};
    ui::CommandButton CmdMailAllProjections{this, "CmdMailAllProjections"};
    ui::CommandButton CmdExportToExcel{this, "CmdExportToExcel"};
    ui::CommandButton CmdTransfer{this, "CmdTransfer"};
    ui::CommandButton cmdClose{this, "cmdClose"};

    // The balances of on-spot step 1 by employee id.
    using OnSpotBalances = std::map<std::string, double>;

  private:
    // Lays the grid and the buttons out for the window's inside size.
    void layOut();
    void formLoad();
    void buttonClicked(int col, int row);
    void adjustMonths(bool increase);
    // Writes the month count of employee row `row` into his per-month line.
    void writeMonthCountOfRow(int row, const OnSpotBalances& balances);
    // Empty unless the window is in on-spot mode.
    OnSpotBalances readOnSpotBalances() const;
    void writeEveryMonthCount();
    void detail(int row);
    void showAll();
    void mailAll();
    void transfer();
    int lastRow() const { return fpGrid.MaxRows(); }

    std::string selectedReport_;
    bool onSpot_ = false;
};

}  // namespace tds
