#include "declarations/frm_import_declaration.h"

#include <unordered_map>
#include <unordered_set>

#include "core/value_helpers.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

constexpr int kMaxHeadings = 499;
// The mapping grid's "Head" column: room for the longest head caption and its
// column heading.
constexpr double kHeadWidth = 6600;
constexpr int kLastSheetRow = 65536;
constexpr int kEmptyRowLimit = 200;
// A failing step is tried this often in all before the run gives up.
constexpr int kAttempts = 3;

std::string cellText(const vb::Variant& v) {
    if (v.isEmpty() || v.isNull()) return "";
    if (v.isNumber()) return vb::NumberText(v.toDouble());
    return v.toString();
}

}  // namespace

// The note; the file with its "=" and the sheet with the matching switch,
// label beside box; the mapping grid; the progress line beside the buttons.
// The pick list opens over the grid's right part.
void frmimportDeclaration::layOut() {
    using namespace ui::layout;
    ui::FormLayout l(*this);
    const double width = kHeadWidth + 3000 + 960 + 600;
    const double labels = ui::labelColumnWidth({&Label1, &Label2});
    l.place(Label, width).nextRow();
    l.field(Label1, txtFileName, labels, width - labels - kBoxHeight - 2 * kGap)
        .place(cmdShow, kBoxHeight, kBoxHeight)
        .nextRow();
    l.field(Label2, cmbSheetName, labels, 3000)
        .place(chkMatchAuto, ui::captionWidth(chkMatchAuto.Caption()) + 300)
        .nextRow();
    l.place(lblCap, width).nextRow();
    const double gridTop = l.y();
    l.place(Grid, width, 4800).nextRow();
    l.place(lblDisplay, width - ui::buttonRowWidth({&cmdSave, &cmdClose}) - kGap)
        .buttons({&cmdSave, &cmdClose});
    l.fitForm();
    l.at(kMargin + width - 4200, gridTop + 300).place(PicList, 0, 0);
    ui::FormLayout pick(l, PicList);
    pick.place(List, 3600, 3000).nextRow();
    pick.buttonsEndingAt({&cmdListOk, &cmdCancel}, pick.right());
    pick.fit();
}

frmimportDeclaration::frmimportDeclaration() : Form("frmimportDeclaration") {
    Caption("Declarations");
    Label.Caption("Note : First Column must be Employee Code  in Excel Sheet");
    Label1.Caption("Excel File Name");
    txtFileName.Locked(true);
    cmdShow.Caption("=");
    Label2.Caption("Sheet Name");
    cmbSheetName.Style(ui::ComboBox::vbComboDropdownList);
    chkMatchAuto.Caption("Match Headings Automatically with same name");
    chkMatchAuto.Value(ui::vbChecked);
    PicList.Visible(false);
    cmdListOk.Caption("Ok");
    cmdCancel.Caption("Cancel");
    cmdSave.Caption("Process");
    cmdClose.Caption("Cancel");
    cmdClose.actsDuringRun(true);
    layOut();

    onLoad = [this] {
        SetMappingGridColumns();
        LoadMappingRows();
    };
    // Closing the window during the copy stops it; the window closes once
    // the grid is back as it was.
    onQueryUnload = [this](bool& cancel, int) {
        if (opening_) {
            openStopAsked_ = true;
            cancel = true;
            return;
        }
        if (!copying_) return;
        stopCopy();
        cancel = true;
    };
    onUnload = [this](bool&) { closeWorkbook(); };
    cmdShow.onClick = [this] { chooseFile(); };
    cmbSheetName.onClick = [this] {
        lblCap.Caption("Pls wait opening excel file....");
        ui::userInterface().setMousePointer(ui::vbHourglass);
        LoadList();
        lblCap.Caption("");
        ui::userInterface().setMousePointer(ui::vbDefault);
    };
    Grid.onDblClick = [this] {
        if (List.ListCount() == 0) return;
        const int row = Grid.Row();
        pickRow_ = row;
        List.ListIndex(0);
        if (row >= 1 && row < Grid.Rows()) {
            const std::string mapped = Grid.TextMatrix(row, 3);
            if (!mapped.empty()) {
                for (std::size_t i = 0; i < headings_.size(); ++i)
                    if (std::to_string(headings_[i].second) == mapped)
                        List.ListIndex(static_cast<int>(i));
            }
        }
        PicList.Visible(true);
        // The keys go to the pick list, not to the mapping grid behind it.
        if (Visible()) List.SetFocus();
    };
    cmdListOk.onClick = [this] { choosePicked(); };
    cmdCancel.onClick = [this] { closePickList(); };
    // In the pick list a double click or Enter chooses the entry; Escape,
    // there or on its buttons, closes it without a choice.
    List.onDblClick = [this] { choosePicked(); };
    auto pickKey = [this](int& keyCode, int) {
        if (keyCode == ui::vbKeyEscape) {
            keyCode = 0;
            closePickList();
        } else if (keyCode == ui::vbKeyReturn && List.hasFocus()) {
            keyCode = 0;
            choosePicked();
        }
    };
    List.onKeyDown = pickKey;
    cmdListOk.onKeyDown = pickKey;
    cmdCancel.onKeyDown = pickKey;
    cmdSave.onClick = [this] {
        ProcessRecords();
        Unload();
    };
    // Cancel during the copy stops it, and "Process" then closes the window;
    // during the open it stops the open, and the window then closes.
    cmdClose.onClick = [this] {
        if (opening_)
            openStopAsked_ = true;
        else if (copying_)
            stopCopy();
        else
            Unload();
    };
}

void frmimportDeclaration::choosePicked() {
    // The row that was double-clicked, wherever the grid's current row went
    // since.
    const int row = pickRow_;
    const int chosen = List.ListIndex();
    if (row >= 1 && row < Grid.Rows() && chosen >= 0 &&
        chosen < static_cast<int>(headings_.size())) {
        Grid.TextMatrix(row, 3, std::to_string(headings_[static_cast<std::size_t>(chosen)].second));
        Grid.TextMatrix(row, 4, headings_[static_cast<std::size_t>(chosen)].first);
    }
    closePickList();
}

void frmimportDeclaration::closePickList() {
    PicList.Visible(false);
    // Back in the mapping grid, at the row that was picked for.
    if (pickRow_ >= 1 && pickRow_ < Grid.Rows()) Grid.Row(pickRow_);
    if (Visible() && Grid.reachable()) Grid.SetFocus();
}

vb::Variant frmimportDeclaration::readCell(int sheet, int row, int col) const {
    return book_ ? book_->cell(sheet, row, col) : vb::Variant();
}

void frmimportDeclaration::SetMappingGridColumns() {
    Grid.Cols(5);
    Grid.Rows(1);
    Grid.FixedRows(1);
    Grid.FixedCols(1);
    const char* headings[] = {"Srl No", "FTBL", "Head", "TTBL", "Matching Head"};
    for (int c = 0; c < 5; ++c) Grid.TextMatrix(0, c, headings[c]);
    Grid.ColWidth(1, 0);
    Grid.ColWidth(3, 0);
    Grid.ColWidth(2, kHeadWidth);
    Grid.ColWidth(4, 3000);
}

bool frmimportDeclaration::IsImportColumnShown(int col) const {
    return dontShow_.find("," + std::to_string(col) + ",") == std::string::npos;
}

void frmimportDeclaration::LoadMappingRows() {
    Grid.Rows(1);
    if (!target_) return;
    int serial = 1;
    for (int n = 0; n <= target_->MaxCols(); ++n) {
        if (!IsImportColumnShown(n) || target_->ColWidth(n) <= 0) continue;
        const int row = Grid.Rows();
        Grid.Rows(row + 1);
        Grid.TextMatrix(row, 0, std::to_string(serial++));
        Grid.TextMatrix(row, 1, std::to_string(n));
        Grid.TextMatrix(row, 2, target_->headerText(n, 0) + " / " + target_->headerText(n, 1));
        Grid.TextMatrix(row, 3, "0");
        Grid.TextMatrix(row, 4, "Double Click to Select the list");
    }
}

void frmimportDeclaration::closeWorkbook() {
    book_.reset();
}

void frmimportDeclaration::chooseFile() {
    closeWorkbook();
    cmbSheetName.Clear();
    ui::FileDialogRequest request;
    request.filter = "*.xls";
    const std::string path = ui::userInterface().openFile(request).value_or("");
    if (!openWorkbook(path)) Unload();
}

bool frmimportDeclaration::openWorkbook(const std::string& path) {
    lblCap.Caption("Pls wait opening excel file....");
    ui::userInterface().setMousePointer(ui::vbHourglass);
    txtFileName.Text(path);
    // While the workbook opens, Cancel (and Escape with it, or closing the
    // window) stops the open: the reading process ends at once and the
    // window closes, as Cancel closes it at any other time.
    opening_ = true;
    openStopAsked_ = false;
    cmdClose.Cancel(true);
    struct Restore {
        frmimportDeclaration* f;
        ~Restore() {
            f->opening_ = false;
            f->cmdClose.Cancel(false);
            f->lblCap.Caption("");
            ui::userInterface().setMousePointer(ui::vbDefault);
        }
    } restore{this};
    if (path.empty()) return true;
    struct Stopped {};
    try {
        // The window paints the caption and the hourglass first and stays
        // live while the workbook is read.
        book_ = std::make_unique<xls::XlsWorkbook>(
            xls::XlsWorkbook::open(path, xls::kXlsReadTimeLimit, [this] {
                ui::DoEvents();
                if (openStopAsked_) throw Stopped{};
            }));
    } catch (const Stopped&) {
        forgetMatches();
        return false;
    } catch (const vb::VbError& e) {
        // Nothing of a bad workbook is used, and nothing of the workbook
        // before it stays matched: it is closed. The window shows so, its
        // caption and pointer back, before the message covers it.
        forgetMatches();
        lblCap.Caption("");
        ui::userInterface().setMousePointer(ui::vbDefault);
        ui::DoEvents();
        ui::MsgBox(e.description(), ui::vbCritical);
        return true;
    }
    for (const std::string& name : book_->sheetNames()) cmbSheetName.AddItem(name);
    if (cmbSheetName.ListCount() > 0) cmbSheetName.ListIndex(0);
    return true;
}

void frmimportDeclaration::forgetMatches() {
    PicList.Visible(false);
    LoadMappingRows();
    headings_.clear();
    List.Clear();
}

void frmimportDeclaration::LoadList() {
    LoadMappingRows();
    headings_.clear();
    headings_.emplace_back("None", 0);
    const int sheet = book_ ? book_->sheetIndex(cmbSheetName.Text()) : -1;
    if (sheet >= 0) {
        for (int j = 1; j <= kMaxHeadings; ++j) {
            const std::string heading = vb::Trim(cellText(book_->cell(sheet, 1, j)));
            if (heading.empty()) break;
            headings_.emplace_back(heading, j);
            if (chkMatchAuto.Value() != ui::vbChecked) continue;
            for (int row = 1; row < Grid.Rows(); ++row) {
                if (vb::EqualsIgnoreCase(Grid.TextMatrix(row, 2), heading)) {
                    Grid.TextMatrix(row, 4, heading);
                    Grid.TextMatrix(row, 3, std::to_string(j));
                }
            }
        }
    }
    List.Clear();
    for (const auto& h : headings_) List.AddItem(h.first);
}

// What each cell the copy writes held before, kept the first time it is
// written, so that a stopped copy leaves the grid as it found it.
class frmimportDeclaration::CellWrites {
  public:
    explicit CellWrites(DeclarationGrid& grid)
        : grid_(grid), cells_(grid.sheet()), width_(cells_.maxCols() + 1) {}
    void write(int col, int row, const std::string& text) {
        if (kept_.insert(row * width_ + col).second)
            before_.push_back({col, row, cells_.value(col, row), cells_.comboIndex(col, row)});
        grid_.SetText(col, row, text);
    }
    void putBack() {
        for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
            cells_.value(it->col, it->row, it->value);
            if (it->comboIndex >= 0) cells_.comboIndex(it->col, it->row, it->comboIndex);
        }
    }

  private:
    struct Before {
        int col, row;
        vb::Variant value;
        int comboIndex;
    };
    DeclarationGrid& grid_;
    grid::Sheet& cells_;
    const long long width_;
    std::vector<Before> before_;
    std::unordered_set<long long> kept_;
};

std::vector<frmimportDeclaration::MappedColumn> frmimportDeclaration::mappedColumns() {
    std::vector<MappedColumn> mapped;
    for (int row = 1; row < Grid.Rows(); ++row) {
        const int source = static_cast<int>(vb::Val(Grid.TextMatrix(row, 3)));
        if (source != 0)
            mapped.push_back({static_cast<int>(vb::Val(Grid.TextMatrix(row, 1))), source});
    }
    return mapped;
}

frmimportDeclaration::RowsByCode frmimportDeclaration::rowsByCode() const {
    RowsByCode rowsOf;
    for (int r = 1; r <= target_->MaxRows(); ++r)
        rowsOf[vb::UCase(target_->GetText(uniqueColumn_, r))].push_back(r);
    return rowsOf;
}

bool frmimportDeclaration::copySheetRow(int sheet, int row, Copy& copy) {
    for (int attempt = 1;; ++attempt) {
        try {
            const std::string code = cellText(readCell(sheet, row, 1));
            if (code.empty()) {
                ++copy.emptyRows;
            } else if (auto found = copy.rowsOf.find(vb::UCase(code)); found != copy.rowsOf.end()) {
                for (int r : found->second)
                    for (const MappedColumn& m : copy.mapped)
                        copy.writes.write(m.target, r, cellText(readCell(sheet, row, m.source)));
            }
            return true;
        } catch (const vb::VbError& e) {
            // Behind the message the grid shows what was copied so far.
            target_->ReDraw(copy.redraw);
            ui::MsgBox("Error " + std::to_string(e.number()) + "( " + std::to_string(row) + " ) (" +
                       e.description() +
                       ") in procedure ProcessRecords of Form frmImportingDataFromExcel");
            if (attempt >= kAttempts) {
                ui::MsgBox("The import stopped at sheet row " + std::to_string(row) +
                               ": the rows up to row " + std::to_string(row - 1) +
                               " were copied into the grid.",
                           ui::vbExclamation);
                return false;
            }
            target_->ReDraw(false);
        }
    }
}

void frmimportDeclaration::ProcessRecords() {
    rowsProcessed_ = 0;
    if (!target_) return;
    const int sheet = book_ ? book_->sheetIndex(cmbSheetName.Text()) : -1;
    if (sheet < 0) {
        ui::MsgBox("No sheet of a workbook is chosen: nothing was imported.", ui::vbCritical);
        return;
    }
    // Process and Cancel stay live during the copy: a second press of
    // Process does nothing (the run holds it), Cancel, and Escape with it,
    // stop the copy. The mapping is fixed while the copy runs.
    Grid.Enabled(false);
    cmdClose.Cancel(true);
    // The grid is neither drawn nor measured while it fills: once, after.
    const bool redraw = target_->ReDraw();
    target_->ReDraw(false);
    copying_ = true;
    stopAsked_ = false;
    struct Restore {
        frmimportDeclaration* f;
        bool redraw;
        ~Restore() {
            f->copying_ = false;
            f->target_->ReDraw(redraw);
            f->cmdClose.Cancel(false);
            f->Grid.Enabled(true);
        }
    } restore{this, redraw};
    CellWrites writes(*target_);
    Copy copy{mappedColumns(), rowsByCode(), writes, redraw};
    for (int i = 2; i <= kLastSheetRow; ++i) {
        if (!copySheetRow(sheet, i, copy)) return;
        rowsProcessed_ = i - 1;
        lblDisplay.Caption("Processing....  " + std::to_string(i));
        ui::DoEvents();
        if (stopAsked_ || copy.emptyRows > kEmptyRowLimit) break;
    }
    if (stopAsked_) {
        writes.putBack();
        rowsProcessed_ = 0;
    }
}

}  // namespace tds
