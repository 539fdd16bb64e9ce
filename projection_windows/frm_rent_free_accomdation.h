#pragma once
// One employee's rent-free accommodation, month by month over the financial
// year: provided or not, furnished, owned or leased by the employer, the class
// of the city, the rent paid and the cost of the furniture. They live in the
// employee's row of RentFreeAccomdation<year> in the TDS database, from which
// the projection values the perquisite. Row 0 of the window is April and row
// 11 March; the columns carry the calendar month (April's end in 4).
//
// The opener sets prpEmpid and shows the window modally; Ok writes all twelve
// months in one row write, Cancel writes nothing.
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tds {

class frmRentFreeAccomdation : public ui::Form {
  public:
    static constexpr int kMonths = 12;

    frmRentFreeAccomdation();

    const std::string& prpEmpid() const { return empId_; }
    void prpEmpid(std::string v) { empId_ = std::move(v); }

    // The calendar month (1 = January) shown in window row `row` (0 = April).
    static int calendarMonthOfRow(int row) { return row <= 8 ? row + 4 : row - 8; }

    ui::Label lblEmpid{this, "lblEmpid"};
    ui::Label lblHeadMonth{this, "lblHeadMonth"};
    ui::Label lblHeadAccommodation{this, "lblHeadAccommodation"};
    ui::Label lblHeadFurnished{this, "lblHeadFurnished"};
    ui::Label lblHeadOwned{this, "lblHeadOwned"};
    ui::Label lblHeadMetro{this, "lblHeadMetro"};
    ui::Label lblHeadLeased{this, "lblHeadLeased"};
    ui::Label lblHeadFurniture{this, "lblHeadFurniture"};
    ui::ControlArray<ui::Label> lblMonth{this, "lblMonth", kMonths};
    ui::ControlArray<ui::CheckBox> chkAccomdationYes{this, "chkAccomdationYes", kMonths};
    ui::ControlArray<ui::ComboBox> cmbFurnishedYN{this, "cmbFurnishedYN", kMonths};
    ui::ControlArray<ui::ComboBox> cmbLeased{this, "cmbLeased", kMonths};
    ui::ControlArray<ui::ComboBox> cmbMetro{this, "cmbMetro", kMonths};
    ui::ControlArray<ui::TextBox> txtLeased{this, "txtLeased", kMonths};
    ui::ControlArray<ui::TextBox> txtFurnitureCost{this, "txtFurnitureCost", kMonths};
    ui::CommandButton cmdOk{this, "cmdOk"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

  private:
    void layOut();
    void formLoad();
    void LoadRentFreeAccommodation();
    void save();
    void accommodationClicked(int row);
    std::string tableName() const;

    std::string empId_;
};

}  // namespace tds
