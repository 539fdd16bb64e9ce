// The grid control: workbook, addressing, cell properties and range operations.
#include "platform/grid/spread.h"

#include <algorithm>
#include <sstream>

#include "platform/grid/column_letters.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/vb_error.h"

namespace tds::grid {

namespace {

// Returns the error rather than throwing it, so that each call site has its own throw and plainly
// ends there.
vb::VbError invalidValue() {
    return vb::VbError(ui::kInvalidPropertyValue, "Invalid property value");
}

// The sizes are compared first because std::equal with three iterators reads b without knowing its
// end. The characters go to tolower as unsigned char, since a negative char value is undefined
// there.
bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A check box's tick read from any value: a number other than 0, True, or a text
// reading so; nullopt for a text that is neither.
std::optional<bool> tickOf(const vb::Variant& v) {
    if (v.isBoolean()) return v.toBool();
    if (v.isNumber()) return v.toDouble() != 0;
    // A value that is not Boolean, number or text goes on as an empty text, so stringRef is called
    // on texts alone.
    std::string s = v.isString() ? v.stringRef() : std::string();
    if (equalsNoCase(s, "True")) return true;
    if (equalsNoCase(s, "False")) return false;
    double n = 0;
    if (vb::TryParseNumberStrict(s, n)) return n != 0;
    return std::nullopt;
}

// The text a cell of `type` holds for `v`: a check box as "1" or "0", a date
// as dd/MM/yyyy, a number as VB writes it.
std::string cellText(const vb::Variant& v, int type) {
    // Tested before the cell type, so a check box never set reads as "" and not as "0".
    if (v.isEmpty() || v.isNull()) return "";
    if (type == CellTypeCheckBox) {
        auto tick = tickOf(v);
        // A value that reads as no tick is shown as it stands instead of being passed off as
        // unticked.
        return tick ? (*tick ? "1" : "0") : v.toString();
    }
    // Dates are tested ahead of numbers: a date that also counted as a number would otherwise come
    // out as its serial.
    if (v.isDate()) return vb::dateText(vb::Date{v.toDouble()});
    if (v.isNumber()) return vb::NumberText(v.toDouble());
    return v.toString();
}

// An empty text gives no items, not one empty item. Otherwise each tab separates two items and
// empty ones are kept: "a\t\tb" gives "a", "" and "b", and "a\t" gives "a" and "".
std::vector<std::string> splitTabs(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('\t', start);
        items.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return items;
}

}  // namespace

Spread::Spread(ui::Form* form, std::string name, int index)
    : Control(form, std::move(name), index) {}

// Keeps at least one sheet, because sheet() indexes the list without a check. Going from 1 sheet
// to 3 adds "Sheet2" and "Sheet3", each of 500 rows and columns.
void Spread::SheetCount(int n) {
    n = std::max(1, n);
    while (static_cast<int>(state_.sheets.size()) < n)
        state_.sheets.emplace_back("Sheet" + std::to_string(state_.sheets.size() + 1), 500, 500);
    // The loop has already done any growing, so this can only shrink the list. The nameless sheet
    // is there because resize needs a filler and a sheet has no default constructor.
    state_.sheets.resize(static_cast<std::size_t>(n), grid::Sheet(""));
    // The addressed and the active sheet are separate numbers from 1, and both must stay within
    // the list: with sheet 3 addressed and n = 2, sheet 2 becomes the addressed one.
    state_.sheet = std::min(state_.sheet, n);
    state_.activeSheet = std::min(state_.activeSheet, n);
}

// Chooses the sheet that the properties and range operations work on, without changing the one
// shown. The range check here is what lets sheet() index unchecked.
void Spread::Sheet(int n) {
    if (n < 1 || n > SheetCount()) throw invalidValue();
    state_.sheet = n;
}

// Addresses the shown sheet for the life of this object. The earlier number is read in the
// initializer list, before the body overwrites it.
ShownSheetAddressed::ShownSheetAddressed(Spread& spread)
    : spread_(spread), addressed_(spread.Sheet()) {
    spread_.Sheet(spread_.ActiveSheet());
}

ShownSheetAddressed::~ShownSheetAddressed() {
    // Sheets may have been taken away in the meantime. Without the clamp, Sheet() could throw out
    // of a destructor, which ends the program.
    spread_.Sheet(std::min(addressed_, spread_.SheetCount()));
}

void Spread::ActiveSheet(int n) {
    if (n < 1 || n > SheetCount()) throw invalidValue();
    // Choosing the sheet already shown must not end a running edit or drop the selection.
    if (n == state_.activeSheet) return;
    // Leaving a sheet ends the edit of its cell, keeping what was typed.
    if (state_.editing) {
        // The program may have another sheet addressed while the user types in the shown one, so
        // the shown one is addressed until the end of this block.
        ShownSheetAddressed shown(*this);
        commitEdit();
        // The edit's Change may have taken sheets away, that one among them.
        if (n > SheetCount()) throw invalidValue();
    }
    // Each sheet keeps its own active cell; its selected blocks are its own too.
    state_.sheetActiveCells[state_.activeSheet] = {state_.activeCol, state_.activeRow};
    state_.selections.clear();
    // Changes only after the old sheet's active cell was stored above, since the old number is its
    // key there.
    state_.activeSheet = n;
    const grid::Sheet& shown = sheetAt(n);
    // A sheet with no stored cell starts at column 1, row 1.
    auto [col, row] =
        state_.sheetActiveCells.count(n) ? state_.sheetActiveCells[n] : std::pair{1, 1};
    // The sheet may have shrunk since its cell was stored: a stored row of 500 becomes 20 on a
    // sheet of 20 rows. The inner max keeps the upper bound from falling below 1 on a sheet
    // without columns or rows, as std::clamp is undefined for crossed bounds.
    state_.activeCol = std::clamp(col, 1, std::max(1, shown.maxCols()));
    state_.activeRow = std::clamp(row, 1, std::max(1, shown.maxRows()));
}

std::string Spread::SheetName() const {
    return sheet().name();
}

void Spread::SheetName(std::string v) {
    sheet().name(std::move(v));
}

bool Spread::SheetVisible() const {
    return sheet().visible();
}

void Spread::SheetVisible(bool v) {
    sheet().visible(v);
}

// The addressed sheet, unchecked: Sheet(n) and SheetCount(n) keep the number in range. Do not hold
// the reference across a change in the number of sheets, which may move or destroy them.
grid::Sheet& Spread::sheet() {
    return state_.sheets[static_cast<std::size_t>(state_.sheet - 1)];
}

const grid::Sheet& Spread::sheet() const {
    return state_.sheets[static_cast<std::size_t>(state_.sheet - 1)];
}

// For numbers that may be out of range, counted from 1; it raises the error where sheet() would
// index blindly.
grid::Sheet& Spread::sheetAt(int n) {
    if (n < 1 || n > SheetCount()) throw invalidValue();
    return state_.sheets[static_cast<std::size_t>(n - 1)];
}

// The active cell belongs to the shown sheet, so it is pulled back only when that is the sheet
// being resized; other sheets' stored cells are clamped when ActiveSheet shows them. With row 40
// active, n = 10 moves it to 10 and n = 0 to 1.
void Spread::MaxRows(int n) {
    sheet().maxRows(n);
    if (state_.sheet == state_.activeSheet && state_.activeRow > std::max(1, n))
        state_.activeRow = std::max(1, n);
}

void Spread::MaxCols(int n) {
    sheet().maxCols(n);
    if (state_.sheet == state_.activeSheet && state_.activeCol > std::max(1, n))
        state_.activeCol = std::max(1, n);
}

void Spread::ColHeaderRows(int n) {
    if (n < 1 || n > grid::Sheet::kMaxHeaderRows) throw invalidValue();
    sheet().colHeaderRows(n);
}

// Maps a row number to a header row counted from 0, or -1 for any other row. Header row 0 has two
// names, 0 and SpreadHeader; the ones below it are SpreadHeader + 1 and on. With two header rows,
// SpreadHeader + 1 gives 1 and SpreadHeader + 2 gives -1.
int Spread::headerRowOf(int row) const {
    if (row == 0) return 0;
    const int h = row - SpreadHeader;
    return h >= 0 && h < ColHeaderRows() ? h : -1;
}

double Spread::RowHeight(int row) const {
    const int h = headerRowOf(row);
    return h >= 0 ? sheet().headerRowHeight(h) : sheet().rowHeight(row);
}

void Spread::RowHeight(int row, double twips) {
    const int h = headerRowOf(row);
    if (h >= 0)
        sheet().headerRowHeight(h, twips);
    else
        sheet().rowHeight(row, twips);
}

// Clamps to the shown sheet, whichever sheet is addressed.
void Spread::SetActiveCell(int col, int row) {
    const grid::Sheet& shown = sheetAt(state_.activeSheet);
    state_.activeCol = std::clamp(col, 1, std::max(1, shown.maxCols()));
    state_.activeRow = std::clamp(row, 1, std::max(1, shown.maxRows()));
}

// Outside block mode the second corner is ignored and the block is one cell. Corners of -1 are
// passed on unresolved, because editFormat takes them as whole rows or columns and then changes
// the column's format too.
Block Spread::addressed() const {
    if (state_.blockMode) return Block{state_.col, state_.row, state_.col2, state_.row2};
    return Block{state_.col, state_.row, state_.col, state_.row};
}

// The format properties are all written through here, so they reach the whole addressed block,
// while their getters read only the cell at col, row.
void Spread::editAddressed(const std::function<void(CellFormat&)>& edit) {
    sheet().editFormat(addressed(), edit);
}

std::string Spread::Text() const {
    return GetText(state_.col, state_.row);
}

void Spread::Text(const std::string& v) {
    // Header rows are handled apart, since resolve() clamps a block to the data area and would
    // lose them.
    if (!state_.blockMode && headerRowOf(state_.row) >= 0) {
        writeText(state_.col, state_.row, v);
        return;
    }
    Block b = sheet().resolve(addressed());
    for (int r = b.row; r <= b.row2; ++r) {
        for (int c = b.col; c <= b.col2; ++c) writeText(c, r, v);
    }
}

vb::Variant Spread::Value() const {
    return sheet().value(state_.col, state_.row);
}

// Each cell goes through SetValue, so one value may be stored differently across the block: True
// becomes 1 in a check box cell and stays True in an edit cell.
void Spread::Value(const vb::Variant& v) {
    Block b = sheet().resolve(addressed());
    for (int r = b.row; r <= b.row2; ++r) {
        for (int c = b.col; c <= b.col2; ++c) SetValue(c, r, v);
    }
}

int Spread::CellType() const {
    return cellFormat(state_.col, state_.row).type;
}

void Spread::CellType(int v) {
    editAddressed([v](CellFormat& f) { f.type = v; });
}

bool Spread::Lock() const {
    return cellFormat(state_.col, state_.row).locked;
}

void Spread::Lock(bool v) {
    editAddressed([v](CellFormat& f) { f.locked = v; });
}

long Spread::BackColor() const {
    return cellFormat(state_.col, state_.row).backColor;
}

void Spread::BackColor(long v) {
    editAddressed([v](CellFormat& f) {
        f.backColor = v;
        // Records that a colour was given, even one equal to the default.
        f.backColorSet = true;
    });
}

long Spread::ForeColor() const {
    return cellFormat(state_.col, state_.row).foreColor;
}

void Spread::ForeColor(long v) {
    editAddressed([v](CellFormat& f) { f.foreColor = v; });
}

bool Spread::FontBold() const {
    return cellFormat(state_.col, state_.row).bold;
}

void Spread::FontBold(bool v) {
    editAddressed([v](CellFormat& f) { f.bold = v; });
}

bool Spread::TypeEditMultiLine() const {
    return cellFormat(state_.col, state_.row).multiLine;
}

void Spread::TypeEditMultiLine(bool v) {
    editAddressed([v](CellFormat& f) { f.multiLine = v; });
}

int Spread::TypeHAlign() const {
    return cellFormat(state_.col, state_.row).hAlign;
}

void Spread::TypeHAlign(int v) {
    if (v < TypeHAlignByKind || v > TypeHAlignCenter) throw invalidValue();
    editAddressed([v](CellFormat& f) { f.hAlign = v; });
}

std::string Spread::CellNote() const {
    return cellFormat(state_.col, state_.row).note;
}

void Spread::CellNote(std::string v) {
    // The note is copied, not moved, since the edit may run for more than one format and a move
    // would leave the later ones empty. The other text setters do the same.
    editAddressed([&v](CellFormat& f) { f.note = v; });
}

std::string Spread::TypeComboBoxList() const {
    std::string out;
    const auto& items = cellFormat(state_.col, state_.row).comboItems;
    // The reverse of splitTabs, except that a list of one empty entry reads as "", which would be
    // split into no entries.
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "\t" : "") + items[i];
    return out;
}

void Spread::TypeComboBoxList(const std::string& tabSeparated) {
    comboItems(splitTabs(tabSeparated));
}

void Spread::comboItems(std::vector<std::string> items) {
    editAddressed([&items](CellFormat& f) { f.comboItems = items; });
}

std::string Spread::TypeCheckText() const {
    return cellFormat(state_.col, state_.row).checkText;
}

void Spread::TypeCheckText(std::string v) {
    editAddressed([&v](CellFormat& f) { f.checkText = v; });
}

vb::Date Spread::TypeDateMin() const {
    return vb::Date{cellFormat(state_.col, state_.row).dateMin};
}

void Spread::TypeDateMin(vb::Date v) {
    // The time of day is dropped, so the limit is a whole day.
    const double day = vb::DateOnly(v).serial;
    editAddressed([day](CellFormat& f) { f.dateMin = day; });
}

vb::Date Spread::TypeDateMax() const {
    return vb::Date{cellFormat(state_.col, state_.row).dateMax};
}

void Spread::TypeDateMax(vb::Date v) {
    const double day = vb::DateOnly(v).serial;
    editAddressed([day](CellFormat& f) { f.dateMax = day; });
}

std::string Spread::TypeButtonText() const {
    return cellFormat(state_.col, state_.row).buttonText;
}

void Spread::TypeButtonText(std::string v) {
    editAddressed([&v](CellFormat& f) { f.buttonText = v; });
}

std::string Spread::GetText(int col, int row) const {
    // Header cells hold plain texts, whatever kind the column's cells are.
    if (const int h = headerRowOf(row); h >= 0) return sheet().headerText(col, h);
    // While the active cell is being edited, its text is what has been typed so far, not the
    // stored value. The sheet is compared too, as the same column and row exist on other sheets.
    if (state_.editing && state_.sheet == state_.activeSheet && col == state_.activeCol &&
        row == state_.activeRow)
        return state_.editText;
    return cellText(sheet().value(col, row), cellType(col, row));
}

void Spread::SetText(int col, int row, const std::string& v) {
    writeText(col, row, v);
}

// Stores a text as the cell's kind requires and returns false if it was not taken, leaving the
// cell as it was. True does not mean the text fitted the kind: a number or date cell keeps an
// unreadable text as text.
bool Spread::writeText(int col, int row, const std::string& text) {
    grid::Sheet& sh = sheet();
    if (const int h = headerRowOf(row); h >= 0) {
        if (col < 0 || col > sh.maxCols()) return false;
        sh.headerText(col, h, text);
        return true;
    }
    if (!sh.inside(col, row)) return false;
    // Emptying comes before the kinds are told apart, so a drop-down cell can be cleared even if
    // "" is not among its entries.
    if (text.empty()) {
        sh.value(col, row, vb::Variant());
        return true;
    }
    const CellFormat& f = sh.format(col, row);
    double number = 0;
    switch (f.type) {
        case CellTypeNumber:
            if (vb::TryParseNumberStrict(text, number)) {
                sh.value(col, row, vb::Variant(number));
                return true;
            }
            break;  // kept as text for the caller's check
        case CellTypeDate:
            if (auto d = vb::parseDate(text)) {
                sh.value(col, row, vb::Variant(*d));
                return true;
            }
            break;
        case CellTypeComboBox:
            for (std::size_t i = 0; i < f.comboItems.size(); ++i) {
                if (equalsNoCase(f.comboItems[i], text)) {
                    // Entries may repeat a text. With "Other", "Cash", "Other" and entry 2 chosen,
                    // writing "other" keeps entry 2; without this test the search would move the
                    // choice to entry 0.
                    if (equalsNoCase(GetText(col, row), text) && sh.comboIndex(col, row) >= 0) {
                        return true;  // the entry already chosen stays chosen
                    }
                    // Stores the list's own spelling, not the caller's. The index must follow the
                    // value, because writing a value forgets the chosen entry.
                    sh.value(col, row, vb::Variant(f.comboItems[i]));
                    sh.comboIndex(col, row, static_cast<int>(i));
                    return true;
                }
            }
            return false;  // only its entries
        case CellTypeCheckBox: {
            // Any number other than 0 counts as ticked, so "2" is stored as 1; a text that reads
            // as no tick is refused.
            auto tick = tickOf(vb::Variant(text));
            if (!tick) return false;
            sh.value(col, row, vb::Variant(*tick ? 1 : 0));
            return true;
        }
        default:
            break;
    }
    sh.value(col, row, vb::Variant(text));
    return true;
}

// Stores a value directly where it suits the cell's kind and otherwise goes by way of its text.
// Null is stored as Empty, and a cell outside the sheet is left alone.
void Spread::SetValue(int col, int row, const vb::Variant& v) {
    grid::Sheet& sh = sheet();
    if (!sh.inside(col, row)) return;
    int type = sh.format(col, row).type;
    if (v.isEmpty() || v.isNull()) {
        sh.value(col, row, vb::Variant());
    } else if (type == CellTypeNumber && v.isNumber() && !v.isDate()) {
        // Numbers of every kind become a Double here, the same as a number read from text.
        sh.value(col, row, vb::Variant(v.toDouble()));
    } else if (type == CellTypeDate && v.isDate()) {
        // Stored directly, so a time of day survives, which the dd/MM/yyyy text would drop.
        sh.value(col, row, v);
    } else if (type == CellTypeCheckBox && tickOf(v)) {
        sh.value(col, row, vb::Variant(*tickOf(v) ? 1 : 0));
    } else if (type == CellTypeEdit || type == CellTypeStaticText || type == CellTypeButton ||
               type == CellTypePic) {
        sh.value(col, row, v);  // kept as given: a number stays a number for the export
    } else {
        // What is left is treated like typed text: a text in a number cell is parsed, and a value
        // for a drop-down must match an entry. The result is not passed on, so a refused value
        // just leaves the cell unchanged.
        writeText(col, row, cellText(v, type));
    }
}

void Spread::ComboIndex(int col, int row, int index) {
    const auto& items = cellFormat(col, row).comboItems;
    // Entries count from 0, and -1 means none chosen, the only index an empty list accepts.
    if (index < -1 || index >= static_cast<int>(items.size())) throw invalidValue();
    if (index == -1) {
        sheet().value(col, row, vb::Variant());
        return;
    }
    // Value first, then index, for the same reason as in writeText.
    sheet().value(col, row, vb::Variant(items[static_cast<std::size_t>(index)]));
    sheet().comboIndex(col, row, index);
}

// A lock counts only while its sheet is protected. SetText and SetValue do not ask this, so the
// program can still write to locked cells.
bool Spread::lockedForInput(int col, int row) const {
    return sheet().protect() && cellFormat(col, row).locked;
}

// index is a set of bits, so BorderLeft | BorderTop changes two sides and leaves the other two as
// they were. The sides are those of each cell, not of the block: BorderLeft over three columns
// gives three lines, not one.
void Spread::SetCellBorder(int col, int row, int col2, int row2, int index, long color, int style) {
    Border border{style, color};
    sheet().editFormat(Block{col, row, col2, row2}, [&](CellFormat& f) {
        if (index & BorderLeft) f.borders[SideLeft] = border;
        if (index & BorderRight) f.borders[SideRight] = border;
        if (index & BorderTop) f.borders[SideTop] = border;
        if (index & BorderBottom) f.borders[SideBottom] = border;
    });
}

Border Spread::cellBorder(int col, int row, BorderSide side) const {
    return cellFormat(col, row).borders[side];
}

void Spread::AddCellSpan(int col, int row, int numCols, int numRows) {
    // A negative row is looked up as a header row and ignored if it is none. Row 0 does not come
    // this way but goes to the ordinary spans below.
    if (row < 0) {
        if (const int h = headerRowOf(row); h >= 0)
            sheet().addHeaderSpan(Span{col, h, numCols, numRows});
        return;
    }
    sheet().addSpan(Span{col, row, numCols, numRows});
}

void Spread::RemoveCellSpan(int col, int row) {
    sheet().removeSpan(col, row);
}

void Spread::CopyRowRange(int row1, int row2, int destRow) {
    sheet().copyRows(row1, row2, destRow);
}

void Spread::ClearRange(int col, int row, int col2, int row2, bool dataOnly) {
    sheet().clear(Block{col, row, col2, row2}, dataOnly);
}

void Spread::InsertRows(int row, int n) {
    sheet().insertRows(row, n);
}

void Spread::DeleteRows(int row, int n) {
    sheet().deleteRows(row, n);
}

void Spread::InsertCols(int col, int n) {
    sheet().insertCols(col, n);
}

void Spread::DeleteCols(int col, int n) {
    sheet().deleteCols(col, n);
}

// The outer list holds rows and the inner one columns, both counted from the corner of the
// resolved block: for columns 2 to 4 and rows 3 to 5, out[1][2] is column 4, row 4. These are
// stored values, so text still being typed is not among them.
std::vector<std::vector<vb::Variant>> Spread::GetArray(int col, int row, int col2, int row2) const {
    Block b = sheet().resolve(Block{col, row, col2, row2});
    std::vector<std::vector<vb::Variant>> out;
    for (int r = b.row; r <= b.row2; ++r) {
        std::vector<vb::Variant> line;
        for (int c = b.col; c <= b.col2; ++c) line.push_back(sheet().value(c, r));
        out.push_back(std::move(line));
    }
    return out;
}

std::string Spread::ColNumberToLetter(int col) {
    return columnLetters(col);
}

int Spread::ColLetterToNumber(const std::string& letters) {
    return columnNumber(letters);
}

Block Spread::GetSelection(int index) const {
    // Selections count from 0, unlike sheets.
    if (index < 0 || index >= SelectionCount()) throw invalidValue();
    return state_.selections[static_cast<std::size_t>(index)];
}

void Spread::AddSelection(int col, int row, int col2, int row2) {
    // Corners of -1 are resolved now, so a selection of whole columns does not grow with rows
    // added later.
    state_.selections.push_back(sheet().resolve(Block{col, row, col2, row2}));
}

void Spread::saveDesign() {
    Control::saveDesign();
    // Copies the whole state, cells and sheets included, so later changes to the grid do not reach
    // the saved design.
    designed_ = state_;
}

void Spread::restoreDesign() {
    Control::restoreDesign();
    // Everything changed since saveDesign is dropped, active cell and selections included. The
    // saved copy stays, so it can be restored again.
    state_ = designed_;
}

}  // namespace tds::grid
