/*
 * Twelve month rows are edited here as controls and exchanged with one database row per employee.
 * Loading fills the lists and month names first and then sets the controls from the stored
 * columns, since a list position can be selected only once its entries exist. Clicks within a row
 * enable its fields or zero its amounts. Ok reads the controls back into an array ordered by
 * calendar month, hands it to the record writer and unloads. List positions double as stored
 * codes, so the order of the entries is part of the data format.
 */
#include "projection_windows/frm_rent_free_accomdation.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/context.h"
#include "core/typed_amount.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "platform/vb/numeric.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/projection_window_records.h"

namespace tds {

namespace {

// Entry 0 is blank so that a calendar month from 1 to 12 indexes its own name without an offset.
constexpr std::array<const char*, 13> kMonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

// These texts are list entries and also the keys that the click rules and save() compare with, so
// both uses must keep sharing the constants.
constexpr const char* kFurnished = "Furnished";
constexpr const char* kUnFurnished = "Un Furnished";
constexpr const char* kOwned = "Owned";
constexpr const char* kLease = "Lease";

}  // namespace

frmRentFreeAccomdation::frmRentFreeAccomdation() : Form("frmRentFreeAccomdation") {
    Caption("Employee : Rent Free Accomdation Information");
    lblHeadMonth.Caption("Month");
    lblHeadAccommodation.Caption("Accommodation Provided ?");
    lblHeadFurnished.Caption("Is Furnished ?");
    lblHeadOwned.Caption("Is Owned ? ");
    lblHeadMetro.Caption("Metro/Non Metro");
    lblHeadLeased.Caption("Leased Amount/ Rent Paid");
    lblHeadFurniture.Caption("Furniture Cost");
    for (int row = 0; row < kMonths; ++row) {
        chkAccomdationYes[row].Caption("Yes");
        cmbFurnishedYN[row].Style(ui::ComboBox::vbComboDropdownList);
        cmbLeased[row].Style(ui::ComboBox::vbComboDropdownList);
        cmbMetro[row].Style(ui::ComboBox::vbComboDropdownList);
        txtLeased[row].Alignment(ui::vbRightJustify);
        txtFurnitureCost[row].Alignment(ui::vbRightJustify);
    }
    cmdOk.Caption("Ok");
    cmdCancel.Caption("Cancel");
    cmdCancel.actsDuringRun(true);
    layOut();

    // The arrays pass the clicked row's index, so one handler serves all twelve rows.
    chkAccomdationYes.connect(&ui::Control::onClick,
                              [this](int row) { accommodationClicked(row); });
    // Unfurnished accommodation has no furniture; owned accommodation no rent.
    cmbFurnishedYN.connect(&ui::Control::onClick, [this](int row) {
        if (cmbFurnishedYN[row].Text() == kUnFurnished) txtFurnitureCost[row].Text("0");
    });
    // The zero is set at the moment of choosing. An amount typed afterwards stays in the box and
    // is what save() reads.
    cmbLeased.connect(&ui::Control::onClick, [this](int row) {
        if (cmbLeased[row].Text() == kOwned) txtLeased[row].Text("0");
    });
    onLoad = [this] { formLoad(); };
    cmdOk.onClick = [this] { save(); };
    cmdCancel.onClick = [this] { Unload(); };
}

// The employee above a table of the twelve months, one month to a row under
// the column headings, and the buttons below it.
void frmRentFreeAccomdation::layOut() {
    ui::FormLayout l(*this);
    l.place(lblEmpid, 3000).nextRow();
    // Widths are measured from the longest texts. The three city class strings are repeated in
    // formLoad(), so a longer entry there needs the same change here.
    l.columns({ui::captionWidth("September"), ui::captionWidth("Accommodation"),
               ui::dropDownWidth({kFurnished, kUnFurnished}), ui::dropDownWidth({kOwned, kLease}),
               ui::dropDownWidth({">25 Lac", "10 lac <25 Lac", "Others"}),
               ui::captionWidth("Leased Amount/"), ui::captionWidth("Furniture Cost")});
    l.headings({&lblHeadMonth, &lblHeadAccommodation, &lblHeadFurnished, &lblHeadOwned,
                &lblHeadMetro, &lblHeadLeased, &lblHeadFurniture});
    for (int row = 0; row < kMonths; ++row)
        l.cells({&lblMonth[row], &chkAccomdationYes[row], &cmbFurnishedYN[row], &cmbLeased[row],
                 &cmbMetro[row], &txtLeased[row], &txtFurnitureCost[row]});
    l.nextRow().buttonsEndingAt({&cmdOk, &cmdCancel}, l.right());
    l.fitForm();
}

// The year is read from the context on each call, so loading and saving go to the table of the
// assessment year set at that moment.
std::string frmRentFreeAccomdation::tableName() const {
    return "RentFreeAccomdation" + context().AssessmentYear;
}

// Ticking opens the row's fields and resets both amounts to 0. Clearing the tick only disables the
// fields: their contents remain, and save() still reads them.
void frmRentFreeAccomdation::accommodationClicked(int row) {
    const bool provided = chkAccomdationYes[row].Value() == ui::vbChecked;
    cmbFurnishedYN[row].Enabled(provided);
    cmbLeased[row].Enabled(provided);
    cmbMetro[row].Enabled(provided);
    txtLeased[row].Enabled(provided);
    txtFurnitureCost[row].Enabled(provided);
    if (provided) {
        txtLeased[row].Text("0");
        txtFurnitureCost[row].Text("0");
    }
}

// Each list is cleared before it is filled, so loading again does not double its entries. The
// order matters: LoadRentFreeAccommodation() selects by position, and the city class position is
// itself the stored value (0, 1 or 2).
void frmRentFreeAccomdation::formLoad() {
    for (int row = 0; row < kMonths; ++row) {
        cmbFurnishedYN[row].Clear();
        cmbFurnishedYN[row].AddItem(kFurnished);
        cmbFurnishedYN[row].AddItem(kUnFurnished);
        cmbLeased[row].Clear();
        cmbLeased[row].AddItem(kOwned);
        cmbLeased[row].AddItem(kLease);
        cmbMetro[row].Clear();
        cmbMetro[row].AddItem(">25 Lac");
        cmbMetro[row].AddItem("10 lac <25 Lac");
        cmbMetro[row].AddItem("Others");
        lblMonth[row].Caption(kMonthNames[static_cast<std::size_t>(calendarMonthOfRow(row))]);
    }
    LoadRentFreeAccommodation();
    lblEmpid.Caption("Empid = " + empId_);
}

// Without a stored row the controls keep their opening state: unticked boxes, lists with no choice
// and empty amounts.
void frmRentFreeAccomdation::LoadRentFreeAccommodation() {
    db::Recordset rs = openEmployeeRow(*context().TdsDatabase, tableName(), empId_);
    if (rs.Eof()) return;
    for (int row = 0; row < kMonths; ++row) {
        const std::string m = std::to_string(calendarMonthOfRow(row));
        const vb::Variant provided = rs["Accom_UnAccom_" + m];
        if (settingIsTrue(provided)) chkAccomdationYes[row].Value(ui::vbChecked);

        const vb::Variant furnished = rs["Furnished_UnFurnished_" + m];
        // Null or empty reads as furnished; a stored value that is not true selects the second
        // entry, Un Furnished.
        const bool unfurnished =
            !furnished.isNull() && !furnished.isEmpty() && !settingIsTrue(furnished);
        cmbFurnishedYN[row].ListIndex(unfurnished ? 1 : 0);

        // The newer column decides when it holds a value. Otherwise the older yes/no mark is
        // translated: true gives position 1, false position 0.
        const vb::Variant cityClass = rs["New_Metro_UnMetro_" + m];
        int position = -1;
        if (cityClass.isNull() || cityClass.isEmpty())
            position = settingIsTrue(rs["Metro_UnMetro_" + m]) ? 1 : 0;
        else
            position = static_cast<int>(vb::NumericReading(cityClass));
        // A class this window never writes leaves the list without a choice.
        if (position < -1 || position > 2) position = -1;
        // Position -1 shows no choice, and save() writes that same -1 back.
        cmbMetro[row].ListIndex(position);

        cmbLeased[row].ListIndex(settingIsTrue(rs["Owned_Leased_" + m]) ? 1 : 0);

        // The amounts are set after the tick and the lists, whose click rules can put 0 in these
        // boxes; in this order the stored amounts stand. Null reads as 0.
        txtLeased[row].Text(vb::NumberText(NZ(rs["LeasePaid_" + m], 0).toDouble()));
        txtFurnitureCost[row].Text(vb::NumberText(NZ(rs["FurnitureCost_" + m], 0).toDouble()));
    }
}

void frmRentFreeAccomdation::save() {
    std::array<RentFreeMonth, 12> months;
    for (int row = 0; row < kMonths; ++row) {
        // Rows run from April, the array from January. Row 0 is month 4 and goes to index 3; row
        // 11 is month 3 and goes to index 2. The twelve rows fill indexes 0 to 11 once each.
        RentFreeMonth& m = months[static_cast<std::size_t>(calendarMonthOfRow(row) - 1)];
        m.leasePaid = readTypedAmount(txtLeased[row].Text());
        m.furnitureCost = readTypedAmount(txtFurnitureCost[row].Text());
        // An empty list counts as not furnished here but as leased below, because one test asks
        // for equality and the other for inequality. An untouched row is therefore stored as
        // furnished false, leased true.
        m.furnished = cmbFurnishedYN[row].Text() == kFurnished;
        m.accommodation = chkAccomdationYes[row].Value() == ui::vbChecked;
        m.cityClass = static_cast<std::int16_t>(cmbMetro[row].ListIndex());
        m.leased = cmbLeased[row].Text() != kOwned;
    }
    // The window unloads after the write, so an exception from the write leaves it open with the
    // entries in place.
    saveRentFreeAccommodation(*context().TdsDatabase, tableName(), empId_, months);
    Unload();
}

}  // namespace tds
