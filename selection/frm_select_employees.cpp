/*
 * Builds the employee dialog, reacts to its controls and turns the ticked rows into a WHERE
 * fragment. Loading settles the defaults, fills the list and then colours its stripes. After that
 * a user's tick goes through SyncAllItemCheck, which keeps the All row and the employee rows in
 * step, while Select All and Revert set the marks themselves. Ok stores the results and hides the
 * form, so its caller still has to unload it; Cancel unloads it at once. Find carries its state
 * from one press to the next in searchPosition_ and foundKey_.
 */
#include "selection/frm_select_employees.h"

#include <algorithm>

#include "core/context.h"
#include "platform/os/settings_store.h"
#include "platform/vb/strings.h"
#include "selection/list_utilities.h"

namespace tds {
namespace {

// The search compares the box text with this constant to tell an untouched box from a typed name,
// so layout, focus handlers and search must share it.
constexpr const char* kNamePlaceholder = "<< Emp Name >>";
constexpr const char* kIdPlaceholder = "<< Emp ID >>";

// Employee keys start with "QelvarKey", so even an employee whose id is "All Employees" cannot be
// taken for this row.
bool isAllRow(const ui::ListItem& row) {
    return row.Key() == kAllEmployees;
}

}  // namespace

// The layout comes before the wiring, so no handler of this dialog runs while captions, texts and
// sizes are being set.
FrmSelectEmployees::FrmSelectEmployees() : Form("FrmSelectEmployees") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdCancel);
    layOut();
    wireEvents();
}

void FrmSelectEmployees::layOut() {
    Caption("Select Employees");
    Width(6990);
    Height(6480);
    Label6.Caption("Employees");
    Label6.Move(150, 90, 1500, 255);
    CmdSelect.Caption("&Tools");
    CmdSelect.Move(5910, 120, 975, 330);
    for (ui::TextBox* box : {&txtSearchEmpName, &txtSearchEmpCode}) {
        box->Alignment(ui::vbCenter);
        box->BackColor(ui::RGB(192, 255, 255));
    }
    txtSearchEmpName.Text(kNamePlaceholder);
    txtSearchEmpName.Move(150, 510, 2505, 315);
    txtSearchEmpCode.Text(kIdPlaceholder);
    txtSearchEmpCode.Move(2670, 510, 1305, 315);
    cmdSearch.Caption("Find");
    cmdSearch.Move(4050, 540, 855, 285);
    LstEmployees.Move(150, 870, 6735, 4845);
    LstEmployees.View(3);
    LstEmployees.Checkboxes(true);
    LstEmployees.FullRowSelect(true);
    LstEmployees.HideSelection(false);
    LstEmployees.addColumn("", "Name");
    LstEmployees.addColumn("", "Emp Id");
    lblReportTypes.Caption("Report Types :");
    lblReportTypes.Move(150, 5850, 1215, 255);
    CmbReportType.Style(ui::ComboBox::vbComboDropdownList);
    CmbReportType.FontName("Arial");
    CmbReportType.FontSize(6.75);
    CmbReportType.Move(1380, 5820, 3675, 315);
    CmdOk.Caption("&Ok");
    CmdOk.Default(true);
    CmdOk.Move(5100, 5790, 915, 375);
    CmdCancel.Caption("&Cancel");
    CmdCancel.Cancel(true);
    CmdCancel.Move(6060, 5790, 855, 375);
    ChkDontClose.Caption("&Dont close this window");
    ChkDontClose.Visible(false);
    ChkDontClose.Move(150, 6210, 2655, 255);
    Pic.Visible(false);
    // This colour reaches the list when formLoad hands the hidden picture to SetListViewGridLines.
    Pic.BackColor(ui::RGB(225, 236, 236));
    picleftbefore.Visible(false);
    Label1.Container(&picleftbefore);
    Label1.Caption("Dont Show Employees left before");
    DTPicker1.Container(&picleftbefore);
    Cmdrefresh.Container(&picleftbefore);
    Cmdrefresh.Caption("Refresh");
    // The hidden stripe colour and the hidden group of the option no window
    // uses keep places of their own: the group's date and button in one row.
    Pic.Move(0, 0, 105, 45);
    picleftbefore.Move(150, 6210, 5100, 435);
    Label1.Move(60, 90, 2700, 255);
    DTPicker1.Move(2820, 60, 1335, 315);
    Cmdrefresh.Move(4200, 30, 855, 375);
    Tools.Visible(false);
    SelectAll.Caption("&Select All");
    Revert.Caption("&Revert");
    mnuSelectTDSDeductedemployees.Caption("Select TDS Deducted Employees");
    mnuNoTDSDeductedEmployees.Caption("Select No TDS Deducted Employees");
    ShowRetiredEmployeesAlso.Caption("&Show Retired Employees Also");
    ShowRetiredEmployeesAlso.Visible(false);
}

void FrmSelectEmployees::wireEvents() {
    onLoad = [this] { formLoad(); };
    // The dialog opens on the list, where Enter is Ok: a clerk who presses
    // Enter at once, or after ticking, goes straight on (on Tools, first in
    // tab order, Enter would open its menu).
    onActivate = [this] { LstEmployees.SetFocus(); };
    // The name takes 69 percent of the list and the id 25; for a width of 6735 that is 4647.15 and
    // 1683.75, with 6 percent left free.
    onResize = [this] {
        LstEmployees.column(1).width = LstEmployees.Width() * 69 / 100;
        LstEmployees.column(2).width = LstEmployees.Width() * 25 / 100;
    };
    // These options last for one showing: a caller that reuses the object must set them again
    // after an unload. Hiding through Ok does not reset them.
    onQueryUnload = [this](bool&, int) {
        FromMonths = false;
        FromMainListing = false;
        ECSEmployeesOnly = false;
        BankTransfer = false;
        Cheque = false;
        DontShowEmployeeLeftActive = false;
    };
    CmdOk.onClick = [this] { cmdOk_Click(); };
    // Employees keeps whatever it held before, so callers must test Cancelled first.
    CmdCancel.onClick = [this] {
        Cancelled = true;
        DontCloseThisWindow = false;
        Unload();
    };
    cmdSearch.onClick = [this] { search(); };
    // Right after a Find, Space ticks (or unticks) the row found, as Space
    // in the list ticks the row highlighted; Find is pressed again with
    // Enter or a click. Once the focus has left Find, Space presses it.
    // The arrows then move the highlight from the row found, as they do in
    // the list, and the keys go on in the list.
    cmdSearch.onKeyDown = [this](int& keyCode, int shift) {
        // Without a row just found, or with Shift, Ctrl or Alt held, the key keeps its usual
        // effect on the button.
        if (shift != 0 || foundKey_.empty()) return;
        ui::ListItem* row = LstEmployees.SelectedItem();
        // The highlight may have moved since the Find; then the key must not act on another row.
        if (!row || row->Key() != foundKey_) return;
        if (keyCode == ui::vbKeySpace) {
            row->Checked(!row->Checked());
            SyncAllItemCheck(*row, LstEmployees, allEmployeesRow());
            // Clearing the key code swallows the Space, which would otherwise press Find as well
            // and move on to the next match.
            keyCode = 0;
        } else if (keyCode == ui::vbKeyDown || keyCode == ui::vbKeyUp) {
            // The target is held within the list, so Up on row 1 and Down on the last row stay
            // where they are.
            const int next = std::clamp(row->Index() + (keyCode == ui::vbKeyDown ? 1 : -1), 1,
                                        LstEmployees.count());
            keyCode = 0;
            // Moving the focus fires Find's onLostFocus, which clears foundKey_; the target index
            // is therefore worked out beforehand.
            LstEmployees.SetFocus();
            if (ActiveControl() != &LstEmployees) return;
            ui::ListItem& to = LstEmployees.item(next);
            LstEmployees.SelectedItem(&to);
            to.EnsureVisible();
        }
    };
    cmdSearch.onLostFocus = [this] { foundKey_.clear(); };
    CmdSelect.onClick = [this] {
        // The menu opens at the button's lower left corner, x 5910 and y 120 + 330 = 450.
        ui::PopupMenu(Tools, CmdSelect.Left(), CmdSelect.Top() + CmdSelect.Height());
    };
    txtSearchEmpName.onGotFocus = [this] { searchBoxGotFocus(txtSearchEmpName, kNamePlaceholder); };
    txtSearchEmpName.onLostFocus = [this] {
        searchBoxLostFocus(txtSearchEmpName, kNamePlaceholder);
    };
    txtSearchEmpCode.onGotFocus = [this] { searchBoxGotFocus(txtSearchEmpCode, kIdPlaceholder); };
    txtSearchEmpCode.onLostFocus = [this] { searchBoxLostFocus(txtSearchEmpCode, kIdPlaceholder); };
    LstEmployees.onItemCheck = [this](ui::ListItem& item) {
        SyncAllItemCheck(item, LstEmployees, allEmployeesRow());
    };
    LstEmployees.onColumnClick = [this](ui::ColumnHeader& column) { sortByColumn(column); };
    SelectAll.onClick = [this] { selectAll(); };
    Revert.onClick = [this] { revert(); };
    mnuSelectTDSDeductedemployees.onClick = [this] { SelectTDSDeductedEmployees(true); };
    mnuNoTDSDeductedEmployees.onClick = [this] { SelectTDSDeductedEmployees(false); };
}

std::shared_ptr<cFormClass> FrmSelectEmployees::prpFormClass() {
    if (!formClass_) formClass_ = std::make_shared<cFormClass>();
    return formClass_;
}

ui::ListItem* FrmSelectEmployees::allEmployeesRow() {
    return LstEmployees.findKey(kAllEmployees);
}

void FrmSelectEmployees::formLoad() {
    picleftbefore.Visible(false);
    picleftbefore.Left(-20000);
    // The default has to be in place before LoadEmpList runs; "'P'" is already a quoted SQL value.
    if (AOPId.empty()) AOPId = "'P'";
    ChkDontClose.Visible(DontCloseVisible);
    DontCloseThisWindow = false;
    ShowRetiredEmployeesAlso.Visible(false);
    LoadEmpList();
    SetListViewGridLines(LstEmployees, Pic);
}

// Gathers the ids in list order. A checked All row takes in each employee row whatever its own
// mark, and the All row itself is never written out as an id.
void FrmSelectEmployees::cmdOk_Click() {
    Cancelled = false;
    ui::ListItem* all = allEmployeesRow();
    const bool everyone = all && all->Checked();
    // The leading blank stays in the result: " 'E1','E2'," loses its last comma and becomes "
    // where EmpId in ( 'E1','E2')". If no id was added, Trim leaves nothing and the result is a
    // single blank.
    std::string collected = " ";
    for (int i = 1; i <= LstEmployees.count(); ++i) {
        ui::ListItem& row = LstEmployees.item(i);
        if (isAllRow(row) || !(everyone || row.Checked())) continue;
        collected += sqlQuoted(row.SubItems(1)) + ",";
    }
    std::string result = " ";
    if (!vb::Trim(collected).empty())
        result = " where EmpId in (" + collected.substr(0, collected.size() - 1) + ")";
    if (!ReportName.empty()) {
        const std::string chosen = CmbReportType.Text();
        // The choice is saved before ReportName is overwritten, because the section is built from
        // the name the caller passed in. "PROJECTION 2" then turns into "rptPROJECTION2".
        os::SaveSetting(kRememberApplication, kReportChoiceSection + ReportName, kReportChoiceValue,
                        chosen);
        ReportName = "rpt" + vb::Replace(chosen, " ", "");
    }
    Employees = result;
    DontCloseThisWindow = ChkDontClose.Value() == ui::vbChecked;
    try {
        Hide();
    } catch (const std::exception&) {
        // The results are set; a window that cannot hide is unloaded by its caller.
    }
}

void FrmSelectEmployees::search() {
    const int rows = LstEmployees.count();
    if (searchPosition_ == 0 || searchPosition_ >= rows) searchPosition_ = 1;
    // The old highlight goes first, so a Find without a match leaves no row selected and no key
    // for Space to act on.
    LstEmployees.SelectedItem(nullptr);
    foundKey_.clear();
    const std::string name = vb::Trim(txtSearchEmpName.Text());
    // A typed name takes precedence; the id box counts only while the name box is blank or shows
    // its placeholder. The match ignores case and may lie anywhere in the text, so "e1" also fits
    // E10.
    const bool byId = name.empty() || name == kNamePlaceholder;
    const std::string wanted = byId ? txtSearchEmpCode.Text() : txtSearchEmpName.Text();
    for (int i = searchPosition_; i <= rows; ++i) {
        ui::ListItem& row = LstEmployees.item(i);
        const std::string text = vb::Trim(byId ? row.SubItems(1) : row.Text());
        if (vb::InStr(text, wanted, true) > 0) {
            row.Selected(true);
            row.EnsureVisible();
            foundKey_ = row.Key();
            searchPosition_ = i + 1;
            return;
        }
        searchPosition_ = i;
    }
}

// Text typed earlier is kept but selected, so new typing replaces it.
void FrmSelectEmployees::searchBoxGotFocus(ui::TextBox& box, const char* placeholder) {
    if (box.Text() == placeholder) box.Text("");
    SelectAllText(box);
}

void FrmSelectEmployees::searchBoxLostFocus(ui::TextBox& box, const char* placeholder) {
    if (box.Text().empty()) box.Text(placeholder);
}

// Ticking the All row alone is enough, since cmdOk_Click expands it to the listed employees.
void FrmSelectEmployees::selectAll() {
    for (int i = 1; i <= LstEmployees.count(); ++i) {
        ui::ListItem& row = LstEmployees.item(i);
        row.Checked(isAllRow(row));
    }
}

void FrmSelectEmployees::revert() {
    ui::ListItem* all = allEmployeesRow();
    // This is read before the loop because the loop clears the All row, which sorting may have put
    // ahead of employees still to be handled.
    const bool fromAll = all && all->Checked();
    for (int i = 1; i <= LstEmployees.count(); ++i) {
        ui::ListItem& row = LstEmployees.item(i);
        // From the All row each employee becomes ticked; otherwise each mark is flipped, so a lone
        // tick on E10 turns into ticks on the others.
        if (isAllRow(row))
            row.Checked(false);
        else
            row.Checked(fromAll ? true : !row.Checked());
    }
}

void FrmSelectEmployees::sortByColumn(ui::ColumnHeader& column) {
    // Column indexes start at 1 and sort keys at 0. A click on the current sort column reverses
    // the order, while a click on the other column keeps the order in force.
    const int key = column.index - 1;
    if (LstEmployees.SortKey() == key)
        LstEmployees.SortOrder(LstEmployees.SortOrder() == 0 ? 1 : 0);
    LstEmployees.SortKey(key);
    LstEmployees.Sorted(true);
}

}  // namespace tds
