#pragma once
// The first employee-selection dialog: the person narrows the employees of an
// action by region, branch, department, grade and designation. Each list opens
// with its All row checked, so OK at once chooses everything; the region list
// only narrows the branches offered. After OK the four code lists (SQL value
// lists, empty for "no restriction") are read by the caller, which hands them
// to the employee dialog.
#include <memory>
#include <string>

#include "core/value_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"

namespace tds {

class FrmSelectConstraints : public ui::Form {
  public:
    FrmSelectConstraints();

    // Settings (no window of the system changes them).
    bool FromMainListing = false;  // lists from the company database, not the Temp DB
    bool OnlyOneRegion = false;    // no "All Regions" row; one region at a time
    // The holder record some callers read; created on first read.
    std::shared_ptr<cFormClass> prpFormClass();

    // Results, readable after the dialog has unloaded itself.
    std::string Regions;
    std::string Branches;
    std::string Departments;
    std::string Grades;
    std::string Designations;
    std::string BranchNames;
    std::string DepartmentNames;
    std::string GradeNames;
    std::string DesignationNames;
    bool Cancelled = false;

    // Unchecks every checked row of `list`.
    void CheckOnlyItemForSelection(ui::ListView& list);
    // Reloads the branch list from the checked regions ("All Branches" checked).
    void ChangeContentsOfBranchList();

    ui::Label lblregion{this, "lblregion"};
    ui::Label Label2{this, "Label2"};
    ui::Label Label3{this, "Label3"};
    ui::Label Label4{this, "Label4"};
    ui::Label Label5{this, "Label5"};
    ui::ListView LstRegion{this, "LstRegion"};
    ui::ListView LstBranches{this, "LstBranches"};
    ui::ListView LstDepartments{this, "LstDepartments"};
    ui::ListView LstGrades{this, "LstGrades"};
    ui::ListView LstDesignations{this, "LstDesignations"};
    ui::CommandButton CmbToolsRegions{this, "CmbToolsRegions"};
    ui::CommandButton CmbToolsBranches{this, "CmbToolsBranches"};
    ui::CommandButton CmbToolsDepartments{this, "CmbToolsDepartments"};
    ui::CommandButton CmbToolsGrades{this, "CmbToolsGrades"};
    ui::CommandButton CmbToolsDesignations{this, "CmbToolsDesignations"};
    ui::CommandButton CmdSubmit{this, "CmdSubmit"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};
    ui::PictureBox Pic{this, "Pic"};
    ui::Menu mnuselect{this, "mnuselect"};
    ui::Menu SelectAll{this, "SelectAll", &mnuselect};
    ui::Menu DeselectAll{this, "DeselectAll", &mnuselect};
    ui::Menu Revert{this, "Revert", &mnuselect};

  private:
    void formLoad();
    void regionChecked(ui::ListItem& item);
    void openTools(ui::CommandButton& button, ui::ListView& list);
    void submit();

    std::shared_ptr<cFormClass> formClass_;
    ui::ListView* toolList_ = nullptr;  // the list the last "<" button belongs to
    bool uncheckingRegions_ = false;
};

}  // namespace tds
