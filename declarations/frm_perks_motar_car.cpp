/*
 * Edits twelve months of car details for one employee and stores list choices as positions and
 * sums as numbers. The constructor sets captions, lays out the grid and wires the handlers;
 * loading fills the lists and then reads the stored row, and Ok writes the grid back before
 * closing. Window rows run from April to March while lblCaption and the stored columns go by
 * calendar month, so CalendarMonthOfRow converts between the two. Edits pass through copyDown,
 * which shares the copying_ flag with LoadMotorCarPerks.
 */
#include "declarations/frm_perks_motar_car.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/context.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "declarations/declaration_values.h"
#include "declarations/motor_car_records.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"

namespace tds {

namespace {

// The position of a text in these four arrays is the code that gets stored, so reordering them
// would change the meaning of saved rows. The counts passed to code() in LoadMotorCarPerks (3, 3,
// 2, 2) must follow the array lengths.
const char* const kOwners[] = {"Owned/hired by employer ", "Owned by employee", "Other Automative"};
const char* const kUsages[] = {"Personal Use", "Personal/Off Use- Expense met by Employer ",
                               "Personal/Off Use- Expense met by Employee"};
const char* const kCubic[] = {"Exceeds 1.6 Lit", "Less than 1.6 Lit"};
const char* const kDriver[] = {"Yes", "No"};

// Clears first, so loading the window again does not list the items twice. N is deduced from the
// array, so no length has to be passed.
template <std::size_t N>
void fill(ui::ComboBox& combo, const char* const (&items)[N]) {
    combo.Clear();
    for (const char* item : items) combo.AddItem(item);
}

}  // namespace

// The employee and the copy switch above a table of the twelve months, one
// month to a row (April at the top) under the column headings.
void frmPerksMotarCar::layOut() {
    ui::FormLayout l(*this);
    l.unseen(lblCaption[0]);
    l.place(lblEmpid, 3000).place(chkSameMonths, ui::captionWidth(chkSameMonths.Caption()) + 300);
    l.nextRow();
    // Gives the width needed by the longest item, measured from the constant arrays because the
    // lists are still empty when layOut runs.
    auto widest = [](const auto& items) {
        double w = 0;
        for (const char* item : items) w = std::max(w, ui::dropDownWidth({item}));
        return w;
    };
    l.columns({ui::captionWidth("September"), ui::captionWidth("Vehicle  Used ?") / 2 + 300,
               widest(kOwners), widest(kUsages), widest(kCubic), ui::captionWidth("Chauffeur"),
               ui::captionWidth("Reimbursed"), ui::captionWidth("Normal wear")});
    l.headings({&lblHeading[0], &lblHeading[1], &lblHeading[2], &lblHeading[3], &lblHeading[4],
                &lblHeading[5], &lblHeading[6], &lblHeading[7]});
    for (int k = 0; k < 12; ++k)
        l.cells({&lblCaption[CalendarMonthOfRow(k)], &chkVehicle[k], &cmbOwner[k], &cmbUsage[k],
                 &cmbCubic[k], &cmbDriver[k], &txtAmtReimb[k], &txtAmoutWearTear[k]});
    l.nextRow().buttonsEndingAt({&cmdOk, &cmdCancel}, l.right());
    l.fitForm();
}

// Copies the value of one row into the rows below it while chkSameMonths is ticked: a change in
// row 5 writes rows 6 to 11, and row 11 has nothing below it. Rows above are left alone. The flag
// makes a change handler raised by these writes return at once instead of starting a copy of its
// own.
template <class T, class Copy>
void frmPerksMotarCar::copyDown(ui::ControlArray<T>& controls, int row, Copy copy) {
    if (copying_ || chkSameMonths.Value() != ui::vbChecked) return;
    copying_ = true;
    try {
        for (int k = row + 1; k < 12; ++k) copy(controls[row], controls[k]);
    } catch (...) {
        // Without this reset a failed copy would leave the flag set and switch copying off for the
        // window.
        copying_ = false;
        throw;
    }
    copying_ = false;
}

frmPerksMotarCar::frmPerksMotarCar() : Form("frmPerksMotarCar") {
    Caption("Perks Motar Car");
    chkSameMonths.Caption("Same value for all months");
    const char* headings[] = {"Month",
                              "Vehicle  Used ?",
                              "Owner",
                              "Usage",
                              "Cubic Capacity",
                              "Chauffeur Provided",
                              "Amount Reimbursed",
                              "Other Normal wear and tear"};
    for (int i = 0; i < 8; ++i) lblHeading[i].Caption(headings[i]);
    lblCaption[0].Visible(false);
    for (int k = 0; k < 12; ++k) {
        chkVehicle[k].Caption("Yes");
        for (auto* c : {&cmbOwner[k], &cmbUsage[k], &cmbCubic[k], &cmbDriver[k]})
            c->Style(ui::ComboBox::vbComboDropdownList);
        txtAmtReimb[k].Alignment(ui::vbRightJustify);
        txtAmoutWearTear[k].Alignment(ui::vbRightJustify);
    }
    cmdOk.Caption("Ok");
    cmdCancel.Caption("Cancel");
    cmdCancel.actsDuringRun(true);
    // Comes after the captions because layOut measures the one on chkSameMonths.
    layOut();

    // The lists must be filled before LoadMotorCarPerks, which selects items by position.
    onLoad = [this] {
        for (int k = 0; k < 12; ++k) {
            fill(cmbOwner[k], kOwners);
            fill(cmbUsage[k], kUsages);
            fill(cmbCubic[k], kCubic);
            fill(cmbDriver[k], kDriver);
        }
        for (int m = 1; m <= 12; ++m) lblCaption[m].Caption(vb::monthName(m, false));
        lblEmpid.Caption("Empid = " + prpEmpid);
        LoadMotorCarPerks();
    };
    auto copyCheck = [](ui::CheckBox& from, ui::CheckBox& to) { to.Value(from.Value()); };
    auto copyList = [](ui::ComboBox& from, ui::ComboBox& to) { to.ListIndex(from.ListIndex()); };
    auto copyText = [](ui::TextBox& from, ui::TextBox& to) { to.Text(from.Text()); };
    chkVehicle.connect(&ui::CheckBox::onClick,
                       [=, this](int k) { copyDown(chkVehicle, k, copyCheck); });
    for (auto* combos : {&cmbOwner, &cmbUsage, &cmbCubic, &cmbDriver}) {
        // The lambda copies the pointer combos, which points to a member array, so it stays valid
        // after the loop.
        combos->connect(&ui::ComboBox::onClick,
                        [=, this](int k) { copyDown(*combos, k, copyList); });
    }
    txtAmtReimb.connect(&ui::TextBox::onChange,
                        [=, this](int k) { copyDown(txtAmtReimb, k, copyText); });
    txtAmoutWearTear.connect(&ui::TextBox::onChange,
                             [=, this](int k) { copyDown(txtAmoutWearTear, k, copyText); });
    // Saves before unloading, so an exception from the save leaves the Unload call unreached.
    cmdOk.onClick = [this] {
        SaveMotorCarPerks();
        Unload();
    };
    cmdCancel.onClick = [this] { Unload(); };
}

void frmPerksMotarCar::LoadMotorCarPerks() {
    db::Recordset rs =
        openMotorCarPerks(*context().TdsDatabase, context().AssessmentYear, prpEmpid);
    // With no stored row the controls keep their state: no list choice, which a later Ok saves as
    // -1.
    if (rs.Eof()) return;
    copying_ = true;  // loading fills each month as stored
    for (int k = 0; k < 12; ++k) {
        const std::string m = std::to_string(CalendarMonthOfRow(k));
        // Turns a stored list code into a position that exists. Null becomes -1, and so does a
        // value outside the list: with count 3, a stored 2 stays 2 but 3 becomes -1.
        auto code = [&](const std::string& column, int count) {
            const int v = static_cast<int>(NZ(rs[column + m], -1).toDouble());
            return v >= -1 && v < count ? v : -1;
        };
        chkVehicle[k].Value(NZ(rs["MotarCarUsed_" + m], false).toBool() ? ui::vbChecked
                                                                        : ui::vbUnchecked);
        cmbOwner[k].ListIndex(code("Owner_", 3));
        cmbCubic[k].ListIndex(code("Cubic_", 2));
        cmbDriver[k].ListIndex(code("Driver_", 2));
        cmbUsage[k].ListIndex(code("Usage_", 3));
        txtAmtReimb[k].Text(vb::NumberText(NZ(rs["AmountReimb_" + m], 0).toDouble()));
        txtAmoutWearTear[k].Text(vb::NumberText(NZ(rs["OtherCharges_" + m], 0).toDouble()));
    }
    copying_ = false;
}

void frmPerksMotarCar::SaveMotorCarPerks() {
    std::array<MotorCarMonth, 12> months;
    for (int k = 0; k < 12; ++k) {
        // Files the row under its calendar month: row 0 is April, month 4, and goes to months[3];
        // row 9 is January and goes to months[0].
        MotorCarMonth& m = months[static_cast<std::size_t>(CalendarMonthOfRow(k) - 1)];
        m.used = chkVehicle[k].Value() == ui::vbChecked;
        m.owner = cmbOwner[k].ListIndex();
        m.cubic = cmbCubic[k].ListIndex();
        m.driver = cmbDriver[k].ListIndex();
        m.amountReimbursed = readTypedAmount(txtAmtReimb[k].Text());
        m.usage = cmbUsage[k].ListIndex();
        m.otherCharges = readTypedAmount(txtAmoutWearTear[k].Text());
    }
    // This is the free function from motor_car_records.h; it differs from this method by its first
    // letter's case, so the call is not recursive.
    saveMotorCarPerks(*context().TdsDatabase, context().AssessmentYear, prpEmpid, months);
}

}  // namespace tds
