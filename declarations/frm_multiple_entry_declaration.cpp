#include "declarations/frm_multiple_entry_declaration.h"

#include <memory>
#include <vector>

#include "core/context.h"
#include "core/value_helpers.h"
#include "declarations/declaration_values.h"
#include "declarations/frm_import_declaration.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

constexpr double kHeadColumnWidth = 1200;

// The monthly columns of a declaration row: 1D..12D declared, 1A..12A made.
const std::vector<std::string>& monthColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c;
        for (const char* kind : {"D", "A"})
            for (int m = 1; m <= 12; ++m) c.push_back(std::to_string(m) + kind);
        return c;
    }();
    return columns;
}

struct StoredRow {
    double key;
    std::string head;
    std::vector<double> months;  // in the order of monthColumns()
};

}  // namespace

// The date and the show buttons along the top, the grid under them, import
// at the bottom left and Save and Close at the bottom right; the heading
// frame opens over the grid's left part.
void frmMultipleEntryDeclaration::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double width = 16500;
    l.field(Label1, dtp1, ui::captionWidth(Label1.Caption()), 1500)
        .buttons({&cmdShow, &cmdShowAll, &cmdSelectHeadings})
        .nextRow();
    const double gridTop = l.y();
    l.place(fpGrid, width, 8400).nextRow();
    l.buttons({&cmdImportFromExcel});
    l.buttonsEndingAt({&CmdSave, &cmdClose}, kMargin + width);
    l.fitForm();
    l.at(kMargin + 300, gridTop + 300).place(FrameHeadings, 0, 0);
    ui::FormLayout frame(l, FrameHeadings);
    frame.place(lst, 4800, 4500).nextRow();
    frame.buttons({&CmdTools});
    frame.buttonsEndingAt({&cmdHide}, frame.right());
    frame.fit();
}

frmMultipleEntryDeclaration::frmMultipleEntryDeclaration() : Form("frmMultipleEntryDeclaration") {
    Caption("Multiple Entry Declaration");
    Label1.Caption("Declaration Date");
    cmdShow.Caption("&Show Declaration on this Date");
    cmdShowAll.Caption("Show for &All Dates");
    cmdSelectHeadings.Caption("Select Headings");
    cmdImportFromExcel.Caption("Import From Excel");
    CmdSave.Caption("Save");
    cmdClose.Caption("Close");
    FrameHeadings.Caption("Select Heading");
    FrameHeadings.Visible(false);
    lst.Style(1);
    CmdTools.Caption("&Tools");
    cmdHide.Caption("Ok");
    layOut();
    mnuTools.Caption("Tools");
    mnuTools.Visible(false);
    mnuSelectAll.Caption("&Select All");
    mnuDeselectAll.Caption("&Deselect All");
    mnuRevert.Caption("Revert");

    onLoad = [this] {
        dtp1.Value(FirstDayOfFinancialYear());
        cmdShow.onClick();
    };
    cmdShow.onClick = [this] {
        CmdSave.Enabled(true);
        cmdImportFromExcel.Enabled(true);
        Caption("Multiple Declaration (" + vb::dateText(dtp1.date()) + ")");
        LoadMultipleDeclarations(false);
        fpGrid.ColsFrozen(1);
    };
    cmdShowAll.onClick = [this] {
        CmdSave.Enabled(false);
        cmdImportFromExcel.Enabled(false);
        Caption("Multiple Declaration (All Dates)");
        LoadMultipleDeclarations(true);
    };
    cmdSelectHeadings.onClick = [this] { FrameHeadings.Visible(true); };
    CmdTools.onClick = [this] {
        ui::PopupMenu(mnuTools, CmdTools.Left(), CmdTools.Top() + CmdTools.Height());
    };
    mnuSelectAll.onClick = [this] {
        for (int i = 0; i < lst.ListCount(); ++i) lst.Selected(i, true);
    };
    mnuDeselectAll.onClick = [this] {
        for (int i = 0; i < lst.ListCount(); ++i) lst.Selected(i, false);
    };
    mnuRevert.onClick = [this] {
        for (int i = 0; i < lst.ListCount(); ++i) lst.Selected(i, !lst.Selected(i));
    };
    cmdHide.onClick = [this] { applyHeadings(); };
    CmdSave.onClick = [this] {
        save();
        Unload();
    };
    cmdClose.onClick = [this] { Unload(); };
    cmdImportFromExcel.onClick = [this] { openImport(); };
    fpGrid.tipFontName = "Arial";
    fpGrid.tipFontSize = 8;
    fpGrid.tipFontBold = true;
    fpGrid.tipFontItalic = false;
}

void frmMultipleEntryDeclaration::SetMultipleDeclarationColumns() {
    fpGrid.clearHeaders();
    headColumn_.clear();
    FillDeclarationHeads(heads_);
    const int n = heads_.UBound();
    fpGrid.MaxCols(3 * n + 1);
    fpGrid.MaxRows(0);
    for (int k = 1; k <= n; ++k) {
        const int c = 3 * k - 1;
        fpGrid.spanHeader(c, 3);
        fpGrid.headerText(c, 0, heads_(k, 0));
        headColumn_.emplace(heads_(k, 1), c);
        fpGrid.headerText(c, 1, "Declared");
        fpGrid.headerText(c + 1, 1, "Made");
        fpGrid.headerText(c + 2, 1, "Remarks");
    }
    // The ticks of the heading list start afresh with every layout; the
    // column widths keep what "Ok" last applied.
    lst.Clear();
    for (int k = 1; k <= n; ++k) lst.AddItem(heads_(k, 0));
    fpGrid.ColWidth(0, 900);
    fpGrid.ColWidth(1, 3000);
    fpGrid.headerText(0, 0, "Empid");
    fpGrid.headerText(1, 0, "Emp Name");
}

void frmMultipleEntryDeclaration::LoadMultipleDeclarations(bool allDates) {
    fpGrid.ReDraw(false);
    ui::userInterface().setMousePointer(ui::vbHourglass);
    struct Restore {
        frmMultipleEntryDeclaration* f;
        ~Restore() {
            ui::userInterface().setMousePointer(ui::vbDefault);
            f->fpGrid.ReDraw(true);
        }
    } restore{this};

    SetMultipleDeclarationColumns();
    Context& c = context();
    const std::string table = DeclarationTable();
    db::Recordset employees =
        c.CompanyDatabase->OpenRecordset("SELECT * FROM Employee" + c.PassedEmpsFilter);
    int row = 0;
    for (; !employees.Eof(); employees.MoveNext()) {
        ++row;
        fpGrid.MaxRows(row);
        const std::string empid = NZ(employees["EmpId"], "").toString();
        fpGrid.SetText(0, row, empid);
        fpGrid.SetText(1, row,
                       NZ(employees["FName"], "").toString() + " " +
                           NZ(employees["MName"], "").toString() + " " +
                           NZ(employees["LName"], "").toString());
        db::Recordset rs =
            allDates ? c.TdsDatabase->OpenRecordset(
                           "SELECT Empid, TDSHead, Sum(Decalartion) AS zDecalartion, Sum(Actual) "
                           "AS zActual FROM " +
                               table + " WHERE Empid = ? GROUP BY Empid, TDSHead",
                           empid)
                     : c.TdsDatabase->OpenRecordset(
                           "SELECT * FROM " + table + " WHERE DOT = ? AND Empid = ? ORDER BY rowid",
                           dtp1.date(), empid);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string head = NZ(rs["TDSHead"], "").toString();
            auto found = headColumn_.find(head);
            if (found == headColumn_.end()) continue;  // a head the catalogue no longer has
            const int col = found->second;
            std::string declaredNote, madeNote;
            if (allDates) {
                db::Recordset dated = c.TdsDatabase->OpenRecordset(
                    "SELECT DOT, Decalartion, Actual FROM " + table +
                        " WHERE Empid = ? AND TDSHead = ? ORDER BY rowid",
                    empid, head);
                for (; !dated.Eof(); dated.MoveNext()) {
                    const std::string dot = dated["DOT"].isNull() ? "" : dated["DOT"].toString();
                    const double d = NZ(dated["Decalartion"], 0).toDouble();
                    const double m = NZ(dated["Actual"], 0).toDouble();
                    if (d != 0) declaredNote += dot + " - Rs. " + AmountText(d) + "\r\n";
                    if (m != 0) madeNote += dot + " - Rs. " + AmountText(m) + "\r\n";
                }
            }
            const double declared = NZ(rs[allDates ? "zDecalartion" : "Decalartion"], 0).toDouble();
            const double made = NZ(rs[allDates ? "zActual" : "Actual"], 0).toDouble();
            fpGrid.SetText(col, row, AmountText(declared + TypedAmount(fpGrid.GetText(col, row))));
            fpGrid.Col(col);
            fpGrid.Row(row);
            fpGrid.CellNote(declaredNote);
            fpGrid.SetText(col + 1, row,
                           AmountText(made + TypedAmount(fpGrid.GetText(col + 1, row))));
            fpGrid.Col(col + 1);
            fpGrid.CellNote(madeNote);
            if (!allDates) fpGrid.SetText(col + 2, row, NZ(rs["Remarks"], "").toString());
        }
    }
    fpGrid.MaxRows(row);
    for (int col = 2; col <= fpGrid.MaxCols(); ++col) {
        const std::string h = fpGrid.headerText(col, 1);
        if (vb::EqualsIgnoreCase(h, "Declared") || vb::EqualsIgnoreCase(h, "Made"))
            fpGrid.alignColumn(col, ui::vbRightJustify);
    }
}

void frmMultipleEntryDeclaration::applyHeadings() {
    FrameHeadings.Visible(false);
    if (lst.ListCount() == 0) return;
    for (int k = 1; k <= heads_.UBound() && k <= lst.ListCount(); ++k) {
        const bool shown = lst.Selected(k - 1);
        for (int col = 3 * k - 1; col <= 3 * k + 1; ++col) {
            fpGrid.ColHidden(col, !shown);
            if (shown) fpGrid.ColWidth(col, kHeadColumnWidth);
        }
    }
}

void frmMultipleEntryDeclaration::save() {
    // One transaction for the whole grid: a failure stores nothing.
    Context& c = context();
    db::Database& tds = *c.TdsDatabase;
    const std::string table = DeclarationTable();
    const vb::Date date = dtp1.date();
    db::inTransaction(tds, [&] {
        db::Recordset maxId = tds.OpenRecordset("SELECT Max(Val(TRA_PID)) AS MAXID FROM " + table);
        double nextId = 1;
        if (!maxId.Eof() && !maxId["MAXID"].isNull()) nextId = maxId["MAXID"].toDouble() + 1;
        for (int row = 1; row <= fpGrid.MaxRows(); ++row) {
            const std::string empid = fpGrid.GetText(0, row);
            std::vector<StoredRow> stored;
            {
                db::Recordset rs =
                    tds.OpenRecordset("SELECT * FROM " + table +
                                          " WHERE DOT = ? AND Empid = ? ORDER BY rowid",
                                      date, empid);
                for (; !rs.Eof(); rs.MoveNext()) {
                    StoredRow row{NZ(rs["TRA_PID"], 0).toDouble(),
                                  NZ(rs["TDSHead"], "").toString(),
                                  {}};
                    for (const std::string& column : monthColumns())
                        row.months.push_back(NZ(rs[column], 0).toDouble());
                    stored.push_back(std::move(row));
                }
            }
            for (int k = 1; k <= heads_.UBound(); ++k) {
                const int col = 3 * k - 1;
                const double declared = TypedAmount(fpGrid.GetText(col, row));
                const double made = TypedAmount(fpGrid.GetText(col + 1, row));
                const std::string remarks = fpGrid.GetText(col + 2, row);
                const std::string& code = heads_(k, 1);
                std::vector<double> keys;
                std::vector<double> months(monthColumns().size(), 0.0);
                for (const StoredRow& s : stored) {
                    if (s.head != code) continue;
                    keys.push_back(s.key);
                    for (std::size_t m = 0; m < months.size(); ++m) months[m] += s.months[m];
                }
                // A head is kept when either amount is not zero (a declared 500
                // with a made -500 is still a declaration).
                const bool keep = declared != 0 || made != 0;
                if (!keep) {
                    for (double key : keys)
                        tds.Execute("DELETE FROM " + table + " WHERE TRA_PID = ?", key);
                    continue;
                }
                // Several rows of one head on one date become one row holding
                // the sum the grid showed, so nothing is counted twice, and
                // the sum of their monthly amounts, so nothing is lost.
                for (std::size_t i = 1; i < keys.size(); ++i)
                    tds.Execute("DELETE FROM " + table + " WHERE TRA_PID = ?", keys[i]);
                if (keys.size() > 1) {
                    std::string set;
                    std::vector<vb::Variant> values;
                    for (std::size_t m = 0; m < months.size(); ++m) {
                        set += (set.empty() ? "" : ", ") + db::quoteIdentifier(monthColumns()[m]) +
                               " = ?";
                        values.emplace_back(months[m]);
                    }
                    values.emplace_back(keys[0]);
                    tds.ExecuteWith("UPDATE " + table + " SET " + set + " WHERE TRA_PID = ?",
                                    values);
                }
                if (keys.empty()) {
                    db::insertRow(tds, table,
                                  {{"TRA_PID", nextId},
                                   {"Empid", empid},
                                   {"Decalartion", declared},
                                   {"Actual", made},
                                   {"Remarks", remarks},
                                   {"TDSHead", code},
                                   {"DOT", date},
                                   {"TDSHeadDescription", heads_(k, 0)}});
                    nextId += 1;
                } else {
                    tds.Execute("UPDATE " + table +
                                    " SET Decalartion = ?, Actual = ?, Remarks = ?, TDSHead = ?, "
                                    "DOT = ?, TDSHeadDescription = ? WHERE TRA_PID = ?",
                                declared, made, remarks, code, date, heads_(k, 0), keys[0]);
                }
            }
        }
    });
}

void frmMultipleEntryDeclaration::openImport() {
    auto import = std::make_unique<frmimportDeclaration>();
    import->LoadCurrentOptions(fpGrid);
    import->prpUniqueColumn(0);
    import->prpDontShowColumns(",0,1,");
    import->prpStartRow(2);
    import->ShowModal();
}

}  // namespace tds
