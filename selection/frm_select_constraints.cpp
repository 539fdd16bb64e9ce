/*
 * Shows five tick lists (regions, branches, departments, grades, designations) and turns the ticks
 * into filter texts for the caller. Loading fills the lists from the database and ticks row 1 of
 * each. Ticking a region refills the branch list, while the other lists just keep their first row
 * in step with the rest. Ok copies the ticks into public fields before unloading, so the caller
 * reads them from the object once the modal window has closed, after testing Cancelled.
 */
#include "selection/frm_select_constraints.h"

#include "core/context.h"
#include "platform/db/database.h"
#include "selection/list_utilities.h"
#include "selection/selection_records.h"

namespace tds {
namespace {

// Rows count from 1, and an empty list has no row to tick.
void checkFirstRow(ui::ListView& list) {
    if (list.count() >= 1) list.item(1).Checked(true);
}

void designList(ui::ListView& list, double left, double top, double width, double height) {
    list.Move(left, top, width, height);
    list.View(3);
    list.Checkboxes(true);
    list.FontName("Arial");
    list.FontSize(6.75);
}

void designToolButton(ui::CommandButton& button, double left) {
    button.Caption("<");
    button.FontBold(true);
    button.Move(left, 330, 255, 255);
}

}  // namespace

FrmSelectConstraints::FrmSelectConstraints() : Form("FrmSelectConstraints") {
    Caption("Select Employee Constraints :");
    Width(11910);
    Height(3840);
    lblregion.Caption("Region :");
    lblregion.Move(30, 60, 1065, 255);
    Label2.Caption("Branches :");
    Label2.Move(2040, 60, 1065, 255);
    Label3.Caption("Departments :");
    Label3.Move(4500, 60, 1065, 255);
    Label4.Caption("Grades :");
    Label4.Move(6960, 60, 1065, 255);
    Label5.Caption("Designations :");
    Label5.Move(9210, 90, 1065, 255);
    designList(LstRegion, 75, 300, 1965, 2985);
    designList(LstBranches, 2100, 300, 2355, 2985);
    designList(LstDepartments, 4500, 300, 2520, 2985);
    designList(LstGrades, 7050, 300, 2265, 2985);
    designList(LstDesignations, 9375, 300, 2445, 2985);
    designToolButton(CmbToolsRegions, 1740);
    designToolButton(CmbToolsBranches, 4170);
    designToolButton(CmbToolsDepartments, 6750);
    designToolButton(CmbToolsGrades, 9030);
    designToolButton(CmbToolsDesignations, 11520);
    CmdSubmit.Caption("&Ok");
    CmdSubmit.Default(true);
    CmdSubmit.Move(9675, 3375, 1035, 375);
    CmdCancel.Caption("&Cancel");
    CmdCancel.Cancel(true);
    CmdCancel.Move(10800, 3375, 1035, 375);
    Pic.Visible(false);
    Pic.BackColor(ui::RGB(225, 236, 236));
    Pic.Width(105);
    Pic.Height(45);
    mnuselect.Visible(false);
    SelectAll.Caption("&Select All");
    DeselectAll.Caption("&Deselect All");
    Revert.Caption("&Revert");

    onLoad = [this] { formLoad(); };
    // Each handler holds a pointer to its own list, a member of the form. LstRegion is left out
    // because its ticks also decide which branches are listed.
    for (ui::ListView* list : {&LstBranches, &LstDepartments, &LstGrades, &LstDesignations})
        list->onItemCheck = [list](ui::ListItem& item) { SyncAllItemCheck(item, *list); };
    LstRegion.onItemCheck = [this](ui::ListItem& item) { regionChecked(item); };
    CmbToolsRegions.onClick = [this] { openTools(CmbToolsRegions, LstRegion); };
    CmbToolsBranches.onClick = [this] { openTools(CmbToolsBranches, LstBranches); };
    CmbToolsDepartments.onClick = [this] { openTools(CmbToolsDepartments, LstDepartments); };
    CmbToolsGrades.onClick = [this] { openTools(CmbToolsGrades, LstGrades); };
    CmbToolsDesignations.onClick = [this] { openTools(CmbToolsDesignations, LstDesignations); };
    SelectAll.onClick = [this] {
        if (!toolList_) return;
        // Ticks each row but the first, the opposite of Deselect All: with four rows, row 1 is off
        // and rows 2 to 4 are on.
        for (int i = 1; i <= toolList_->count(); ++i) toolList_->item(i).Checked(i != 1);
    };
    DeselectAll.onClick = [this] {
        if (!toolList_) return;
        // Leaves row 1 as the one ticked row.
        for (int i = 1; i <= toolList_->count(); ++i) toolList_->item(i).Checked(i == 1);
    };
    Revert.onClick = [this] {
        if (!toolList_ || toolList_->count() < 1) return;
        bool anyChecked = false;
        // Flips rows 2 onward, then ticks row 1 only if none of them ended up ticked. On, off, on
        // becomes off, on, off with row 1 off; three ticked rows become none, so row 1 goes on.
        for (int i = 2; i <= toolList_->count(); ++i) {
            ui::ListItem& row = toolList_->item(i);
            row.Checked(!row.Checked());
            anyChecked = anyChecked || row.Checked();
        }
        toolList_->item(1).Checked(!anyChecked);
    };
    CmdSubmit.onClick = [this] { submit(); };
    CmdCancel.onClick = [this] {
        Cancelled = true;
        Unload();
    };
}

std::shared_ptr<cFormClass> FrmSelectConstraints::prpFormClass() {
    // Made on the first call; later calls share the same object.
    if (!formClass_) formClass_ = std::make_shared<cFormClass>();
    return formClass_;
}

void FrmSelectConstraints::formLoad() {
    db::Database& database =
        handedDatabase(FromMainListing ? HostDatabase::Company : HostDatabase::Temp);
    fillBranchList(LstBranches, database, "");
    fillDepartmentList(LstDepartments, database);
    fillGradeList(LstGrades, database, context().DisabledGradesFilter);
    fillDesignationList(LstDesignations, database);
    fillRegionList(LstRegion, database, !OnlyOneRegion);
    for (ui::ListView* list :
         {&LstBranches, &LstDepartments, &LstGrades, &LstDesignations, &LstRegion})
        checkFirstRow(*list);
    for (ui::ListView* list :
         {&LstBranches, &LstDepartments, &LstDesignations, &LstGrades, &LstRegion})
        SetListViewGridLines(*list, Pic);
}

void FrmSelectConstraints::CheckOnlyItemForSelection(ui::ListView& list) {
    for (int i = 1; i <= list.count(); ++i)
        if (list.item(i).Checked()) list.item(i).Checked(false);
}

void FrmSelectConstraints::regionChecked(ui::ListItem& item) {
    // Clearing the list below may raise further check events; while the flag is set they are
    // ignored, so the branches are not refilled for each row.
    if (uncheckingRegions_) return;
    if (OnlyOneRegion) {
        uncheckingRegions_ = true;
        CheckOnlyItemForSelection(LstRegion);
        uncheckingRegions_ = false;
        // Ticked again whatever its state was, so unticking the chosen region leaves it chosen.
        item.Checked(true);
    } else {
        SyncAllItemCheck(item, LstRegion);
    }
    ChangeContentsOfBranchList();
}

void FrmSelectConstraints::ChangeContentsOfBranchList() {
    // The branches are always reloaded from the Temp DB's copy of the masters.
    db::Database& temp = handedDatabase(HostDatabase::Temp);
    // The count is tested before item(1) is touched. With OnlyOneRegion set, row 1 is treated as
    // an ordinary region and not as all of them.
    if (!OnlyOneRegion && LstRegion.count() >= 1 && LstRegion.item(1).Checked()) {
        fillBranchList(LstBranches, temp, "");
    } else {
        // No region ticked lists every branch.
        Regions = GetCheckedListItems(LstRegion, true, "'", false);
        fillBranchList(LstBranches, temp, Regions);
    }
    // Refilling replaces the rows, so earlier branch choices are lost and the list starts again
    // from row 1.
    checkFirstRow(LstBranches);
}

void FrmSelectConstraints::openTools(ui::CommandButton& button, ui::ListView& list) {
    // Set before the menu opens, because its three commands act on whichever list toolList_ points
    // to.
    toolList_ = &list;
    ui::PopupMenu(mnuselect, button.Left() + 255, button.Top() + button.Height(),
                  ui::vbPopupMenuRightAlign);
}

void FrmSelectConstraints::submit() {
    Cancelled = false;
    // The first four texts are asked for with quotes, the Names fields without. All are read
    // before Unload, while the lists still hold their rows.
    Branches = GetCheckedListItems(LstBranches, true, "'", true);
    Departments = GetCheckedListItems(LstDepartments, true, "'", true);
    Grades = GetCheckedListItems(LstGrades, true, "'", true);
    Designations = GetCheckedListItems(LstDesignations, true, "'", true);
    BranchNames = GetCheckedListItems(LstBranches, false, "", true);
    DepartmentNames = GetCheckedListItems(LstDepartments, false, "", true);
    GradeNames = GetCheckedListItems(LstGrades, false, "", true);
    DesignationNames = GetCheckedListItems(LstDesignations, false, "", true);
    Regions = GetCheckedListItems(LstRegion, true, "'", !OnlyOneRegion);
    Unload();
}

}  // namespace tds
