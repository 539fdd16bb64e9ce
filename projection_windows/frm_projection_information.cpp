/*
 * Builds the settings window of one employee, fills it from the employee's row and hands the whole
 * set of marks back to the table on Save. The constructor sets captions and handlers. Loading then
 * works in layers: list defaults first, the stored row over them, the PAN rule last. Saving reads
 * the controls again and adds the rate carried in heldRate_, which has no control. The employee id
 * and PAN have to be set before the window loads, because the row lookup and the PAN rule both use
 * them.
 */
#include "projection_windows/frm_projection_information.h"

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_layout.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/projection_window_records.h"

namespace tds {

namespace {

int tick(bool on) {
    return on ? ui::vbChecked : ui::vbUnchecked;
}
// Only vbChecked counts as ticked; a greyed box would be read as clear.
bool ticked(const ui::CheckBox& box) {
    return box.Value() == ui::vbChecked;
}

}  // namespace

frmProjectionInformation::frmProjectionInformation() : Form("frmProjectionInformation") {
    Caption("Employee Projection Information");
    Label1.Caption("Projection Setting for Employees");
    const auto captionLeft = [](ui::CheckBox& box, const char* caption) {
        box.Caption(caption);
        box.Alignment(ui::vbRightJustify);
    };
    captionLeft(chk80DD, "Severe disablity(For 80DD) ?");
    captionLeft(chk80DDB, "Amount is spent for Senior Citizen(for 80DDB) ?");
    captionLeft(chkVerySenior80DDB, "Amount is spent for Very Senior Citizen(for 80DDB) ?");
    captionLeft(chk80UPhysically, "Physically handicapped (80U) ? ");
    captionLeft(chk80USevere, "Severe disablity (80U) ? ");
    captionLeft(chkISDirector, "Is Director of the company ?");
    // The doubled ampersand shows as a single "&"; one alone would turn the next character into an
    // access key.
    captionLeft(chkIsSurchargeManually, "Is Deposit Details Surcharge && Ecess Manually ?");
    captionLeft(chkHigherTaxRate, "Higher Tax Rate sec.206AA where PAN Not Available");
    Label2.Caption("Rent Paid (for HRA Calculation)");
    cmbHRARentPaid.Style(ui::ComboBox::vbComboDropdownList);
    Label3.Caption("HRA Calculation");
    cmbHRACalculation.Style(ui::ComboBox::vbComboDropdownList);
    cmdSave.Caption("Save");
    cmdCancel.Caption("Cancel");
    cmdCancel.actsDuringRun(true);
    layOut();

    // At most one of the two 80U marks: ticking one clears the other.
    chk80UPhysically.onClick = [this] {
        // Assigning Value fires the other box's onClick as well. That handler finds its own box
        // clear and stops, so the pair cannot go on clearing each other.
        if (ticked(chk80UPhysically)) chk80USevere.Value(ui::vbUnchecked);
    };
    chk80USevere.onClick = [this] {
        if (ticked(chk80USevere)) chk80UPhysically.Value(ui::vbUnchecked);
    };
    onLoad = [this] { formLoad(); };
    cmdSave.onClick = [this] { save(); };
    cmdCancel.onClick = [this] { Unload(); };
}

// Top to bottom as the settings are read: the heading, the marks one to a row
// (the two 80U marks side by side), the two HRA lists with their labels, the
// higher rate, the buttons.
void frmProjectionInformation::layOut() {
    ui::FormLayout l(*this);
    // Hides the file-level tick(bool) inside this method. Each box is as wide as its own caption
    // needs, so the captions must be set before layOut runs.
    auto tick = [&l](ui::CheckBox& box) { l.place(box, ui::captionWidth(box.Caption()) + 300); };
    l.place(Label1, ui::captionWidth(Label1.Caption(), true)).nextRow();
    for (ui::CheckBox* box : {&chk80DD, &chk80DDB, &chkVerySenior80DDB}) {
        tick(*box);
        l.nextRow();
    }
    tick(chk80UPhysically);
    tick(chk80USevere);
    l.nextRow();
    tick(chkISDirector);
    l.nextRow();
    tick(chkIsSurchargeManually);
    l.nextRow();
    const double labels = ui::labelColumnWidth({&Label2, &Label3});
    // Both lists share one width, measured from the longer entry of each; a longer item added in
    // formLoad has to be added here too.
    const double lists = ui::dropDownWidth({"Non Metro", "Monthly"});
    l.field(Label2, cmbHRARentPaid, labels, lists).nextRow();
    l.field(Label3, cmbHRACalculation, labels, lists).nextRow();
    tick(chkHigherTaxRate);
    l.nextRow().nextRow().buttonsEndingAt({&cmdSave, &cmdCancel}, l.right());
    l.fitForm();
}

// With the assessment year "20162017" the name is ProjectionInformation20162017.
std::string frmProjectionInformation::tableName() const {
    return "ProjectionInformation" + context().AssessmentYear;
}

void frmProjectionInformation::formLoad() {
    // The order of the items is part of the stored meaning: index 1 is Non Metro in one list and
    // Monthly in the other, both when the row is read and when it is saved.
    cmbHRARentPaid.Clear();
    cmbHRARentPaid.AddItem("Metro");
    cmbHRARentPaid.AddItem("Non Metro");
    cmbHRACalculation.Clear();
    cmbHRACalculation.AddItem("Yearly");
    cmbHRACalculation.AddItem("Monthly");
    cmbHRARentPaid.ListIndex(0);
    cmbHRACalculation.ListIndex(0);
    // Reset here because the load returns early for an employee without a row, who then keeps the
    // defaults and a rate of 0.
    heldRate_ = 0;
    LoadProjectionInformation();
    if (IsValidPAN(empPan_)) {
        // Has to follow the load, or a stored mark would come back. Saving afterwards writes the
        // mark as False and the rate as 0, even if nobody touched the box.
        chkHigherTaxRate.Value(ui::vbUnchecked);
        chkHigherTaxRate.Enabled(false);
    }
}

void frmProjectionInformation::LoadProjectionInformation() {
    db::Recordset rs = openEmployeeRow(*context().TdsDatabase, tableName(), empId_);
    if (rs.Eof()) return;
    // Columns that are still Null, as in a row created by a calculator, read as not marked.
    const auto mark = [&rs](const char* column) { return settingIsTrue(rs[column]); };
    chk80DD.Value(tick(mark("Severe80DD")));
    chk80DDB.Value(tick(mark("Paid80DDB")));
    chkVerySenior80DDB.Value(tick(mark("VerySeniorPaid80DDB")));
    chk80UPhysically.Value(tick(mark("PhysicallyHandi80U")));
    // Set after the physical mark, so a row holding both comes up with the severe one alone:
    // ticking this box fires its handler, which clears the other.
    chk80USevere.Value(tick(mark("PhysicallySever80U")));
    chkISDirector.Value(tick(mark("IsDirector")));
    cmbHRARentPaid.ListIndex(mark("IsNonMetro") ? 1 : 0);
    cmbHRACalculation.ListIndex(mark("HRAMonthly") ? 1 : 0);
    chkIsSurchargeManually.Value(tick(mark("IsManuallySurEcess")));
    chkHigherTaxRate.Value(tick(mark("customisedtaxrate")));
    heldRate_ = NZ(rs["highertaxrate"], 0).toDouble();
}

void frmProjectionInformation::save() {
    const std::string& title = context().ApplicationTitle;
    // The question comes only when the PAN is invalid and the higher rate is unticked. No leaves
    // the window open with nothing written; Yes saves the employee unmarked.
    if (!IsValidPAN(empPan_) && !ticked(chkHigherTaxRate)) {
        if (ui::MsgBox("Please click on higher rate under sec.206AA where PAN is not furnished by "
                       "the employee. Do you want to Still Continue ?",
                       ui::vbYesNo + ui::vbQuestion, title) == ui::vbNo)
            return;
    }
    ProjectionInformationMarks marks;
    marks.Severe80DD = ticked(chk80DD);
    marks.Paid80DDB = ticked(chk80DDB);
    marks.VerySeniorPaid80DDB = ticked(chkVerySenior80DDB);
    marks.PhysicallyHandi80U = ticked(chk80UPhysically);
    marks.PhysicallySever80U = ticked(chk80USevere);
    marks.IsDirector = ticked(chkISDirector);
    marks.IsNonMetro = cmbHRARentPaid.ListIndex() == 1;
    marks.HRAMonthly = cmbHRACalculation.ListIndex() == 1;
    marks.IsManuallySurEcess = ticked(chkIsSurchargeManually);
    marks.customisedtaxrate = ticked(chkHigherTaxRate);
    // A loaded rate of 30 is written back as 30 while the box is ticked and becomes 0 once it is
    // cleared. Ticking the box on a row without a rate stores 0.
    marks.highertaxrate = ticked(chkHigherTaxRate) ? heldRate_ : 0.0;
    saveProjectionInformationMarks(*context().TdsDatabase, tableName(), empId_, marks);
    Unload();
}

}  // namespace tds
