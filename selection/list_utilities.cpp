/*
 * Moves data between query results, selection controls and SQL text. One entry point runs a query,
 * picks a filler by the control's runtime type and reports errors; the fillers read from the
 * current record to the end and advance a step number that the error message quotes. The marks of
 * a checked list come back as a quoted value list, the form in which the employee WHERE clause
 * takes its arguments. The remaining functions are independent helpers for check marks, dialog and
 * grid looks, text selection and single-value queries.
 */
#include "selection/list_utilities.h"

#include <vector>

#include "core/error_trap.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/ui/list_view.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds {
namespace {

constexpr TrapSite kFillSite{"AddRecordsInListBoxesForm2", "SubFunc"};

// A field of the current record as list text: Null and Empty read "".
std::string fieldText(db::Recordset& rs, const std::string& name) {
    const vb::Variant& v = rs[name];
    return v.isNull() || v.isEmpty() ? std::string() : v.toString();
}

// Entry `index` of a comma-separated width list read as a number (0 when absent).
double widthEntry(const std::string& widths, std::size_t index) {
    // Entries count from 0, so entry 1 of "0,100" is 100.
    auto parts = vb::Split(widths, ",");
    return index < parts.size() ? vb::Val(parts[index]) : 0.0;
}

// Each filler stores its progress in `line`, a reference to the caller's variable, so that when a
// call throws the caller's handler still knows which step had begun.
void fillListView(ui::ListView& list, db::Recordset& rs, const std::vector<std::string>& fields,
                  const std::string& widths, bool clearFirst, bool addAllRow,
                  const std::string& allRowText, int& line) {
    line = 30;
    if (clearFirst) list.clear();
    // The code lives in the row key and gets no column, so two fields need one column. The cast to
    // int matters: with no fields the limit is -1 and nothing is added, where unsigned arithmetic
    // would wrap to a huge count.
    line = 31;
    while (list.columnCount() < static_cast<int>(fields.size()) - 1) list.addColumn("", "");
    line = 32;
    // Entry 0 of the widths belongs to the code, so entry 1 sizes the first column: a list 3300
    // wide with "0,100" gives (3300 - 300) * 100 / 100 = 3000.
    if (list.columnCount() >= 1)
        list.column(1).width = (list.Width() - 300) * widthEntry(widths, 1) / 100;
    line = 33;
    // On a cleared list this becomes row 1, the place where GetCheckedListItems and
    // SyncAllItemCheck look for it.
    if (addAllRow) list.addItem(allRowText, allRowText);
    const std::string codeField = fields.empty() ? std::string() : fields[0];
    const std::string textField = fields.size() > 1 ? fields[1] : std::string();
    line = 34;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Keys must be unique within a list: a repeated code makes addItem throw, which ends the
        // fill with the earlier rows in place.
        std::string key = std::string(kListKeyPrefix) + fieldText(rs, codeField);
        std::string text = textField.empty() ? std::string() : fieldText(rs, textField);
        list.addItem(std::move(key), std::move(text));
    }
}

void fillFormsList(ui::FormsList& box, db::Recordset& rs, const std::vector<std::string>& fields,
                   const std::string& widths, bool clearFirst, bool addAllRow,
                   const std::string& allRowText, std::int16_t listWidth, bool allRowFirst,
                   int& line) {
    line = 60;
    if (clearFirst) box.Clear();
    box.ColumnCount(static_cast<int>(fields.size()));
    // Row and column indexes of List count from 0, so ListCount() - 1 is the row just added.
    auto addAllRowNow = [&] {
        box.AddItem();
        box.List(box.ListCount() - 1, 0, allRowText);
        box.List(box.ListCount() - 1, 1, allRowText);
    };
    line = 61;
    if (addAllRow && allRowFirst) addAllRowNow();
    line = 62;
    for (; !rs.Eof(); rs.MoveNext()) {
        box.AddItem();
        for (std::size_t i = 0; i < fields.size(); ++i)
            box.List(box.ListCount() - 1, static_cast<int>(i), fieldText(rs, fields[i]));
    }
    line = 63;
    box.ColumnWidths(widths);
    if (listWidth != 0) box.ListWidth(listWidth);
    if (addAllRow && !allRowFirst) addAllRowNow();
    // TextColumn and BoundColumn count from 1, unlike the List indexes: with code and description
    // the box shows the description while its value stays the code.
    box.TextColumn(box.ColumnCount() == 1 ? 1 : 2);
    box.BoundColumn(1);
}

void fillFlexGrid(ui::FlexGrid& grid, db::Recordset& rs, const std::vector<std::string>& fields,
                  const std::string& widths, int& line) {
    line = 70;
    const int n = static_cast<int>(fields.size());
    grid.Cols(n);
    grid.FixedCols(0);
    // One header row plus one row to write into. Each record fills the last row and appends
    // another, and the final step drops the spare: three records take the count from 2 to 5 and
    // then 4, an empty query from 2 to 1.
    grid.Rows(2);
    grid.FixedRows(1);
    line = 71;
    // Here the code has a column too, so entry i sizes column i; a missing entry gives width 0.
    for (int i = 0; i < n; ++i)
        grid.ColWidth(i,
                      (grid.Width() - 300) * widthEntry(widths, static_cast<std::size_t>(i)) / 100);
    line = 72;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Bounded by both counts: the names only set the number of columns, and the values are
        // read by position.
        for (int i = 0; i < n && i < rs.FieldCount(); ++i) {
            const vb::Variant& v = rs.Fields(i).Value();
            grid.TextMatrix(grid.Rows() - 1, i,
                            v.isNull() || v.isEmpty() ? std::string() : v.toString());
        }
        grid.Rows(grid.Rows() + 1);
    }
    line = 73;
    grid.Rows(grid.Rows() - 1);
}

}  // namespace

std::string sqlQuoted(std::string_view value) {
    return "'" + vb::Replace(value, "'", "''") + "'";
}

void AddRecordsInListBoxesForm2(ui::Control& control, const std::string& sql,
                                db::Database& database, const std::string& fieldList,
                                const std::string& columnWidths, bool addAllRow,
                                const std::string& allRowText, std::int16_t listWidth,
                                bool allRowFirst, bool clearFirst) {
    // A step marker for the error message, not a source line number.
    int line = 10;
    try {
        // Opened before the control is touched, so a failing query throws at step 10, before a
        // filler can clear anything.
        db::Recordset rs = database.OpenRecordset(sql);
        line = 20;
        std::vector<std::string> fields;
        if (!fieldList.empty()) fields = vb::Split(fieldList, ",");
        if (auto* combo = dynamic_cast<ui::ComboBox*>(&control)) {
            line = 40;
            for (; !rs.Eof(); rs.MoveNext()) {
                const vb::Variant& v = rs.Fields(0).Value();
                combo->AddItem(v.isNull() || v.isEmpty() ? std::string() : v.toString());
            }
        } else if (auto* list = dynamic_cast<ui::ListView*>(&control)) {
            fillListView(*list, rs, fields, columnWidths, clearFirst, addAllRow, allRowText, line);
        } else if (auto* box = dynamic_cast<ui::FormsList*>(&control)) {
            fillFormsList(*box, rs, fields, columnWidths, clearFirst, addAllRow, allRowText,
                          listWidth, allRowFirst, line);
        } else if (auto* grid = dynamic_cast<ui::FlexGrid*>(&control)) {
            fillFlexGrid(*grid, rs, fields, columnWidths, line);
        }
        line = 50;
        rs.Close();
    } catch (const std::exception& error) {
        showTrappedError(error, kFillSite, line);
    }
}

std::string GetCheckedListItems(ui::Control& control, bool useKeys, const std::string& quote,
                                bool firstRowMeansAll) {
    auto* list = dynamic_cast<ui::ListView*>(&control);
    if (!list) return {};
    // Rows count from 1, and the count is tested first so that an empty list is not asked for row
    // 1.
    const bool takeAll = firstRowMeansAll && list->count() >= 1 && list->item(1).Checked();
    std::string result;
    for (int i = 1; i <= list->count(); ++i) {
        ui::ListItem& row = list->item(i);
        bool taken = (firstRowMeansAll && i == 1) ? false : (takeAll || row.Checked());
        if (!taken) continue;
        std::string value = vb::Replace(useKeys ? row.Key() : row.Text(), "'", "''");
        // The prefix is matched without regard to case and removed wherever it occurs:
        // "QelvarKeyqelvarkeyX" becomes "X".
        value = vb::Replace(value, kListKeyPrefix, "", true);
        if (!result.empty()) result += ",";
        result += quote + value + quote;
    }
    return result;
}

void SyncAllItemCheck(ui::ListItem& item, ui::ListView& list, ui::ListItem* allRow) {
    if (!allRow) {
        if (list.count() < 1) return;
        allRow = &list.item(1);
    }
    // Compared by address, so `item` has to be the list's own row object, not a copy.
    if (&item != allRow) {
        // Runs when an ordinary row is unchecked too, so clearing the last one leaves the list
        // with no mark at all.
        allRow->Checked(false);
    } else if (item.Checked()) {
        for (int i = 1; i <= list.count(); ++i)
            if (&list.item(i) != allRow) list.item(i).Checked(false);
    } else {
        item.Checked(true);
    }
}

void SetListViewGridLines(ui::ListView& list, ui::PictureBox& pic) {
    try {
        constexpr int kReportView = 3;
        if (list.View() == kReportView && list.count() >= 1) {
            pic.Visible(false);
            const long stripe = pic.BackColor();
            list.StripeColor(stripe);
            pic.BackColor(stripe);
            list.Refresh();
        }
        // Outside the condition, so the header changes for an empty list as well. It inverts the
        // current state, so a second call undoes the first.
        list.HeaderButtons(!list.HeaderButtons());
        list.Refresh();
    } catch (const std::exception&) {
        // The look is a nicety: a list that cannot take it stays plain.
    }
}

std::string GetEmployeeFilterWhere(const std::string& branches, const std::string& departments,
                                   const std::string& grades, const std::string& designations,
                                   const std::string& employees) {
    // The array order fixes the order of the conditions; the pointers avoid copying the lists.
    const std::pair<const char*, const std::string*> lists[] = {{" BCode in (", &branches},
                                                                {" DPCode in (", &departments},
                                                                {" GCode in (", &grades},
                                                                {" DCode in (", &designations},
                                                                {" EmpId in (", &employees}};
    std::string conditions;
    for (const auto& [column, values] : lists) {
        if (values->empty()) continue;
        if (!conditions.empty()) conditions += " and ";
        // The values go in as they stand, so each argument must already be an SQL value list such
        // as 'G1','G2'.
        conditions += column + *values + ")";
    }
    return conditions.empty() ? std::string() : " where  " + conditions;
}

std::int16_t GetMaxFieldValue(const std::string& expression, const std::string& table,
                              db::Database& database) {
    db::Recordset rs = database.OpenRecordset("select max(" + expression + ") from " + table);
    // Taken into a local variable before the recordset is closed.
    vb::Variant value = rs.Eof() ? vb::Variant(vb::null) : rs.Fields(0).Value();
    rs.Close();
    if (value.isNull() || value.isEmpty()) return 0;
    // Nothing is trapped in this function: a maximum of 40000 does not fit 16 bits, and the
    // overflow error reaches the caller.
    return value.toInteger();
}

std::string withoutLeadingAnd(std::string_view condition) {
    std::string text = vb::Trim(condition);
    // The word must end after three letters, so "Android = 1" stays whole. The size is tested
    // first to keep text[3] in range. One "and" is dropped at most; later ones belong to the
    // condition.
    if (text.size() >= 3 && vb::EqualsIgnoreCase(text.substr(0, 3), "and") &&
        (text.size() == 3 || text[3] == ' ' || text[3] == '(' || text[3] == '\t'))
        text = vb::Trim(text.substr(3));
    return text;
}

void ShowDialogForm(ui::Form& form, bool modal) {
    form.BorderStyle(ui::vbFixedDialog);
    form.ShowIcon(false);
    FormatGridsOnForm(form);
    form.KeyPreview(true);
    if (modal)
        form.ShowModal();
    else
        form.Load();
}

void FormatGridsOnForm(ui::Form& form) {
    // Each step on its own: a grid that refuses one property still gets the others.
    auto step = [](const auto& set) {
        try {
            set();
        } catch (const std::exception&) {
        }
    };
    for (ui::Control* control : form.controls()) {
        auto* grid = dynamic_cast<ui::EmployeeGrid*>(control);
        // The cast also accepts types derived from the grid, and its null result is tested before
        // Tag is read.
        if (!grid || grid->Tag() == "DONTPROCESS") continue;
        step([grid] { grid->MarqueeStyle(2); });
        step([grid] { grid->BorderStyle(1); });
        step([grid] { grid->RowHeight(315); });
        step([grid] { grid->HeadLines(2); });
        step([grid] { grid->Appearance(1); });
    }
    step([&form] {
        if (form.Left() < 0) form.Left(0);
    });
}

void SelectAllText(ui::TextBox& box) {
    // Trapped separately, so a box that refuses the start position is still given the length.
    try {
        box.SelStart(0);
    } catch (const std::exception&) {
    }
    try {
        box.SelLength(static_cast<int>(box.Text().size()));
    } catch (const std::exception&) {
    }
}

}  // namespace tds
