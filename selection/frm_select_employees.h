#pragma once
// The second employee-selection dialog: lists the employees paid in a range of
// payroll months under the constraint lists of the first dialog, lets the
// person tick employees, find them by name or id, tick those with or without
// tax deducted, and hands back the WHERE fragment naming the ticked employees.
// Given a report name it also lists that report's variants in the report
// folder and remembers, per user, the variant last chosen.
//
// Row "All Employees" (key and both columns "All Employees") stands for every
// listed employee; it is found by its key, so sorting the list by a column
// moves it without changing what it means. Employee rows are keyed
// "QelvarKey" + the employee id; their columns are the name and the id.
#include <memory>
#include <string>
#include <vector>

#include "core/value_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"

namespace tds {

inline constexpr const char* kAllEmployees = "All Employees";
// Where the chosen report variant is remembered: application, the section is
// this prefix followed by the report name, the value is kReportChoiceValue.
inline constexpr const char* kRememberApplication = "Qelvar Tolvana";
inline constexpr const char* kReportChoiceSection = "ReportChoosen";
inline constexpr const char* kReportChoiceValue = "Format";

class FrmSelectEmployees : public ui::Form {
  public:
    FrmSelectEmployees();

    // Inputs.
    std::string AOPId;       // pay codes 'P','P2'; empty becomes 'P' at load
    std::string ReportName;  // e.g. "RptProjection"; after OK "rpt" + the chosen variant
    std::string Branches;
    std::string Departments;
    std::string Grades;
    std::string Designations;
    bool FromMonths = false;         // list by payroll months (the listing every caller asks for)
    std::string FromMonth;           // YYYYMM
    std::string ToMonth;             // YYYYMM
    bool DontShowFNFEmp = false;     // leave out full-and-final records whatever AOPId says
    bool ForceFNFEmployees = false;  // count full-and-final records whatever AOPId says
    bool DontCloseVisible = false;   // shows ChkDontClose
    // Listing modes and options no caller uses; kept so that callers may set
    // them, they change nothing while False/empty.
    bool FromMainListing = false;
    bool SalaryProcessing = false;
    bool ECSEmployeesOnly = false;
    bool GratuityListing = false;
    int GratuityYears = 0;
    std::string GratuityReferDate;
    bool BankTransfer = false;
    std::string GetBankId;
    std::string SelectedBankId;
    bool Cheque = false;
    bool DontShowEmployeeLeftActive = false;
    std::string DontShowEmployeeRetirementDate;
    bool AllNotSelected = false;
    bool AOP = false;
    std::string AOPDESC;
    std::shared_ptr<cFormClass> prpFormClass();

    // Results.
    std::string Employees;  // " where EmpId in ( 'E1','E2')", or " " for every employee
    bool Cancelled = false;
    bool DontCloseThisWindow = false;

    // The OK action (also the button's Click).
    void cmdOk_Click();
    // Fills LstEmployees and CmbReportType (run by the load).
    void LoadEmpList();
    // Ticks the employees with tax deducted in a payroll month of the year
    // (`tick` true) or those without (false); every other employee row gets
    // the opposite mark and "All Employees" none.
    void SelectTDSDeductedEmployees(bool tick);

    // The "All Employees" row, nullptr while the list is empty.
    ui::ListItem* allEmployeesRow();

    ui::Label Label6{this, "Label6"};
    ui::CommandButton CmdSelect{this, "CmdSelect"};
    ui::TextBox txtSearchEmpName{this, "txtSearchEmpName"};
    ui::TextBox txtSearchEmpCode{this, "txtSearchEmpCode"};
    ui::CommandButton cmdSearch{this, "cmdSearch"};
    ui::ListView LstEmployees{this, "LstEmployees"};
    ui::Label lblReportTypes{this, "lblReportTypes"};
    ui::ComboBox CmbReportType{this, "CmbReportType"};
    ui::CommandButton CmdOk{this, "CmdOk"};
    ui::CommandButton CmdCancel{this, "CmdCancel"};
    ui::CheckBox ChkDontClose{this, "ChkDontClose"};
    ui::PictureBox Pic{this, "Pic"};
    ui::PictureBox picleftbefore{this, "picleftbefore"};
    ui::Label Label1{this, "Label1"};
    ui::DTPicker DTPicker1{this, "DTPicker1"};
    ui::CommandButton Cmdrefresh{this, "Cmdrefresh"};
    ui::Menu Tools{this, "Tools"};
    ui::Menu SelectAll{this, "SelectAll", &Tools};
    ui::Menu Revert{this, "Revert", &Tools};
    ui::Menu mnuSelectTDSDeductedemployees{this, "mnuSelectTDSDeductedemployees", &Tools};
    ui::Menu mnuNoTDSDeductedEmployees{this, "mnuNoTDSDeductedEmployees", &Tools};
    ui::Menu ShowRetiredEmployeesAlso{this, "ShowRetiredEmployeesAlso", &Tools};

  private:
    // The designer's captions, places and properties of every control.
    void layOut();
    // What each control's events do.
    void wireEvents();
    void formLoad();
    void search();
    void selectAll();
    void revert();
    void sortByColumn(ui::ColumnHeader& column);
    void fillReportTypes();
    void searchBoxGotFocus(ui::TextBox& box, const char* placeholder);
    void searchBoxLostFocus(ui::TextBox& box, const char* placeholder);

    std::shared_ptr<cFormClass> formClass_;
    int searchPosition_ = 0;
    // The key of the row the last Find chose, while the focus stays on Find.
    std::string foundKey_;
};

}  // namespace tds
