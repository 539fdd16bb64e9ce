/*
 * Lists the employees whose PAN fails IsValidPAN, with the state of their higher-rate setting. The
 * caller sets the id list before the form is shown; loading parses it, reads the PANs in chunks
 * from the company database and writes a grid row for each invalid one. From then on the grid is
 * the form's only record of the rows: the Show button reads id and PAN back from its cells, and
 * the export works from the grid too. The load's grid steps may fail singly without stopping the
 * rest, but a failure to read the employees is not caught here.
 */
#include "projection_windows/frm_pan_list.h"

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/ui/form_layout.h"
#include "projection/declaration_lookups.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_projection_information.h"
#include "projection_windows/grid_export.h"
#include "projection_windows/projection_window_records.h"

namespace tds {

namespace {

struct PanColumn {
    const char* header;
    double width;  // twips; 0 keeps the grid's default
};
// Grid column n is kColumns[n - 1], as grid columns count from 1. The count 6, the Show button's
// column 6 and the locked columns 1 to 5 are written out as numbers below, so a column added or
// moved here needs those changed as well.
const PanColumn kColumns[] = {{"Empid", 0},     {"Name", 2400},    {"PAN", 0},
                              {"Status", 1800}, {"Remarks", 4800}, {"Show", 1800}};

// Ids bound per query (well under the engine's limit of bound values).
constexpr std::size_t kIdsPerQuery = 500;

// Runs `step`; a failing step of the load is passed over.
template <class F>
void skipOnFailure(F&& step) {
    try {
        step();
    } catch (const ui::ScriptError&) {
        // Caught ahead of the general handler so that it reaches the caller instead of being
        // passed over.
        throw;
    } catch (const std::exception&) {
    }
}

}  // namespace

// Scans for an opening apostrophe, then collects characters up to the closing one.
// 'E001','O''Neil' gives E001 and O'Neil; '' gives one empty value. A value with no closing
// apostrophe runs to the end of the text and is still returned. Order and duplicates are kept.
std::vector<std::string> parseSqlValueList(const std::string& list) {
    std::vector<std::string> values;
    std::size_t i = 0;
    while (i < list.size()) {
        if (list[i] != '\'') {
            ++i;
            continue;
        }
        std::string value;
        ++i;
        while (i < list.size()) {
            if (list[i] == '\'') {
                // Two apostrophes together stand for one inside the value, so both are consumed
                // and the value goes on. The bounds test keeps a closing apostrophe at the very
                // end from reading past the text.
                if (i + 1 < list.size() && list[i + 1] == '\'') {
                    value += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += list[i++];
        }
        values.push_back(value);
    }
    return values;
}

FrmPANList::FrmPANList() : Form("FrmPANList") {
    ControlBox(false);  // it closes only through its own buttons
    closeRequestPresses(CmdClose);
    Caption("Qelvar PAN Verifier");
    Label.Caption("List of Employee were PAN is not available");
    CmdExportResult.Caption("&Export Result");
    CmdExportResult.FontBold(true);
    CmdClose.Caption("&Close");
    CmdClose.actsDuringRun(true);
    lbl.Caption(
        "Those employee whose Higher Rate is not marked  Tax would be deducted at normal slab. As "
        "per sec.206AA tax needs to be deducted at Higher Rate. Please click on  Projection "
        "settings and mark Higher Rate applicable.");
    lbl.FontBold(true);
    lbl.WordWrap(true);
    // The caption above the list; the note under it, beside the buttons.
    ui::FormLayout l(*this);
    double gridWidth = 900;  // the row headers and the scroll bar
    // Columns without a width of their own are reckoned at 1200 twips: 900 + 1200 + 2400 + 1200 +
    // 1800 + 4800 + 1800 = 14100.
    for (const PanColumn& c : kColumns) gridWidth += c.width > 0 ? c.width : 1200;
    l.place(Label, ui::captionWidth(Label.Caption())).nextRow();
    l.place(fpGrid, gridWidth, 4800).nextRow();
    const double buttons = ui::buttonRowWidth({&CmdExportResult, &CmdClose});
    const double note = gridWidth - buttons - ui::layout::kGap;
    const double noteHeight = ui::layout::kLabelHeight + 2 * ui::layout::kTextLine;
    l.rowHeight(noteHeight).place(lbl, note, noteHeight).buttons({&CmdExportResult, &CmdClose});
    l.fitForm();

    onLoad = [this] { formLoad(); };
    fpGrid.onButtonClicked = [this](int col, int row, int) {
        if (col == 6 && row >= 1) showSettings(row);
    };
    CmdExportResult.onClick = [this] { exportResult(); };
    CmdClose.onClick = [this] { Unload(); };
}

void FrmPANList::formLoad() {
    std::vector<EmployeePan> employees;
    const std::vector<std::string> ids = parseSqlValueList(employeeList_);
    // 1200 ids are read as 500, 500 and 200. An empty list runs no query and leaves the grid with
    // its headers.
    for (std::size_t from = 0; from < ids.size(); from += kIdsPerQuery) {
        const std::size_t count = std::min(kIdsPerQuery, ids.size() - from);
        const std::vector<std::string> chunk(ids.begin() + static_cast<long>(from),
                                             ids.begin() + static_cast<long>(from + count));
        for (EmployeePan& employee : employeePansBound(*context().CompanyDatabase, chunk))
            employees.push_back(std::move(employee));
    }

    skipOnFailure([&] {
        fpGrid.MaxRows(0);
        fpGrid.ClearRange(-1, -1, -1, -1, false);
        fpGrid.MaxCols(6);
        for (int c = 1; c <= 6; ++c) {
            fpGrid.SetText(c, 0, kColumns[c - 1].header);
            if (kColumns[c - 1].width > 0) fpGrid.ColWidth(c, kColumns[c - 1].width);
        }
    });
    // A list to read: only its "Show" buttons are a person's to use. An
    // employee's id, name, PAN and status are locked, so a key pressed in
    // them (a Space and Enter that blank the id) changes nothing the "Show"
    // of the row reads.
    skipOnFailure([&] {
        // Row -1 stands for the whole columns, so the lock is set while the grid has no rows and
        // holds for those added below. Block mode is switched off again because the rows are then
        // set up cell by cell.
        fpGrid.BlockMode(true);
        fpGrid.Col(1);
        fpGrid.Col2(5);
        fpGrid.Row(-1);
        fpGrid.Lock(true);
        fpGrid.BlockMode(false);
        fpGrid.Protect(true);
    });
    int row = 0;
    for (const EmployeePan& e : employees) {
        // Skipped before the row number advances, so the listed employees fill rows 1, 2, 3
        // without gaps.
        if (IsValidPAN(e.pan)) continue;
        ++row;
        skipOnFailure([&] {
            fpGrid.MaxRows(row);
            fpGrid.SetText(1, row, e.empId);
            fpGrid.SetText(2, row, e.name);
            fpGrid.SetText(3, row, e.pan);
            fpGrid.Col(6);
            fpGrid.Row(row);
            fpGrid.CellType(grid::CellTypeButton);
            fpGrid.TypeButtonText("Show");
        });
        // Kept apart from the step above: if the setting cannot be read, the row still shows the
        // employee and has its button, with status and remarks left blank.
        skipOnFailure([&] {
            const bool marked =
                settingIsTrue(GetProjectionInformation(e.empId, "customisedtaxrate"));
            fpGrid.SetText(4, row, marked ? "Higher Rate is Marked" : "Please Mark Higher Rate");
            fpGrid.SetText(5, row,
                           marked ? "Tax would be calculated on  Taxable Income as per under sec. "
                                    "206AA"
                                  : "Go to Projection setting and click Higher Rate under sec. "
                                    "206AA");
        });
    }
}

// The cells are locked, so the id read here is the one the load wrote. A row without an id opens
// nothing. The row is not refreshed after the settings close, so its status stays as it was at
// load.
void FrmPANList::showSettings(int row) {
    const std::string id = fpGrid.GetText(1, row);
    if (id.empty()) return;
    frmProjectionInformation settings;
    settings.prpEmpid(id);
    settings.prpEmpPAN(fpGrid.GetText(3, row));
    settings.ShowModal();
}

void FrmPANList::exportResult() {
    const GridExportResult result = exportGridToTempWorkbook(fpGrid, 1, "Sheet1");
    if (!result.exported) {
        std::string why;
        // The log is added to the message when the export left one; otherwise the message stands
        // alone.
        if (os::fileExists(result.log)) why = "\r\n" + os::readAllText(result.log);
        ui::MsgBox("The list could not be exported." + why, ui::vbCritical,
                   context().ApplicationTitle);
        return;
    }
    OpenExportedFile(result.workbook);
}

}  // namespace tds
