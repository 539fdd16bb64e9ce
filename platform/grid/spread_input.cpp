// A person's input on the grid: moving the active cell, selecting blocks,
// editing, ticking, choosing from drop-down lists, keys and the grid's paste.
#include <algorithm>

#include "platform/grid/spread.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/form.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"

namespace tds::grid {

namespace {

// What a person may type into a number cell.
bool numberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ',';
}

// A date a person gives a date cell outside its bounds.
bool outsideBounds(const CellFormat& f, vb::Date date) {
    const double day = vb::DateOnly(date).serial;
    return (f.dateMin != 0 && day < f.dateMin) || (f.dateMax != 0 && day > f.dateMax);
}

// A person's text as a cell of that kind reads it: a date cell takes eight
// digits as a masked date box takes them, day, month and year in turn
// ("15042015" is 15/04/2015); every other text stands as it is.
std::string personsText(const CellFormat& f, const std::string& text) {
    if (f.type != CellTypeDate) return text;
    std::size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos || e - b + 1 != 8) return text;
    const std::string digits = text.substr(b, 8);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return text;
    return digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(4);
}

// The dates a date cell takes, as a person is told them.
std::string datesTaken(const CellFormat& f) {
    const std::string first = vb::dateText(vb::Date{f.dateMin});
    const std::string last = vb::dateText(vb::Date{f.dateMax});
    if (f.dateMin != 0 && f.dateMax != 0) return "from " + first + " to " + last;
    if (f.dateMin != 0) return "on or after " + first;
    return "on or before " + last;
}

// Why a number or date cell refuses a person's text ("" when it reads as one,
// and for a date within the cell's bounds). Drop-down lists and check boxes
// refuse by not taking the text (notTaken says why).
std::string refusal(const CellFormat& f, const std::string& text) {
    if (text.empty()) return "";
    const std::string quoted = "\"" + text + "\"";
    if (f.type == CellTypeNumber) {
        double n = 0;
        return vb::TryParseNumberStrict(text, n) ? "" : quoted + " is not a number.";
    }
    if (f.type == CellTypeDate) {
        const auto date = vb::parseDate(text);
        if (!date) return quoted + " is not a date.";
        if (outsideBounds(f, *date)) return quoted + " is not a date " + datesTaken(f) + ".";
    }
    return "";
}

std::string notTaken(int type, const std::string& text) {
    const std::string quoted = "\"" + text + "\"";
    return type == CellTypeComboBox ? quoted + " is not an entry of the cell's list."
                                    : quoted + " is not a tick (1 or 0).";
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

int Spread::neighbourSheet(int step) const {
    for (int n = state_.activeSheet + step; n >= 1 && n <= SheetCount(); n += step)
        if (state_.sheets[static_cast<std::size_t>(n - 1)].visible()) return n;
    return 0;
}

bool Spread::moveActive(int col, int row) {
    col = std::clamp(col, 1, std::max(1, MaxCols()));
    row = std::clamp(row, 1, std::max(1, MaxRows()));
    if (col == state_.activeCol && row == state_.activeRow) return true;
    if (state_.editing) commitEdit();
    bool cancel = false;
    if (events()) raise(onLeaveCell, state_.activeCol, state_.activeRow, col, row, cancel);
    if (cancel) return false;
    state_.activeCol = col;
    state_.activeRow = row;
    return true;
}

bool Spread::commitEdit() {
    if (!state_.editing) return true;
    state_.editing = false;
    int col = state_.activeCol, row = state_.activeRow;
    std::string text = std::move(state_.editText);
    state_.editText.clear();
    if (text == GetText(col, row)) return true;
    // What was typed meets the rule a paste meets, and a refusal is told as
    // a paste's is: the cell keeps its value.
    InputTally tally;
    userWrite(col, row, text, tally);
    tellRefused(tally, "typed");
    return tally.refused == 0;
}

void Spread::EditMode(bool v) {
    if (!v) {
        commitEdit();
        return;
    }
    if (state_.editing || lockedForInput(state_.activeCol, state_.activeRow) ||
        !editedInPlace(cellType(state_.activeCol, state_.activeRow)))
        return;
    state_.editText = GetText(state_.activeCol, state_.activeRow);
    state_.editing = true;
}

void Spread::userWrite(int col, int row, const std::string& text, InputTally& tally) {
    const grid::Sheet& sh = sheet();
    if (!sh.inside(col, row) || col < 1 || row < 1 || sh.colHidden(col) || sh.rowHidden(row) ||
        lockedForInput(col, row))
        return;
    const int type = cellType(col, row);
    if (type == CellTypeButton || type == CellTypeStaticText) return;
    if (state_.editing && state_.sheet == state_.activeSheet && col == state_.activeCol &&
        row == state_.activeRow)
        return;  // the cell being edited is the editor's
    const std::string before = GetText(col, row);
    const std::string value = personsText(cellFormat(col, row), text);
    std::string why = refusal(cellFormat(col, row), value);
    if (why.empty() && !writeText(col, row, value)) why = notTaken(type, value);
    if (!why.empty()) {
        ++tally.refused;
        if (std::find(tally.reasons.begin(), tally.reasons.end(), why) == tally.reasons.end())
            tally.reasons.push_back(why);
        return;
    }
    if (before.empty() && text.empty()) return;  // nothing to clear
    ++tally.taken;
    if (events()) raise(onChange, col, row);
}

void Spread::tellRefused(const InputTally& tally, const std::string& action,
                         const std::string& unplaced) {
    if (tally.refused == 0 && unplaced.empty()) return;
    std::string text = unplaced;
    if (tally.refused > 0) {
        if (!text.empty()) text += "\n";
        text += tally.refused == 1
                    ? "1 cell keeps its value: it does not take what was " + action + "."
                    : std::to_string(tally.refused) +
                          " cells keep their values: they do not take what was " + action + ".";
    }
    // The reasons a person reads at a glance; a paste of many rows may have more.
    constexpr std::size_t kReasonsShown = 5;
    for (std::size_t i = 0; i < tally.reasons.size() && i < kReasonsShown; ++i)
        text += "\n" + tally.reasons[i];
    if (tally.reasons.size() > kReasonsShown) text += "\n...";
    ui::MsgBox(text, ui::vbExclamation);
}

void Spread::toggleCheck(int col, int row) {
    bool ticked = GetText(col, row) == "1";
    sheet().value(col, row, vb::Variant(ticked ? 0 : 1));
    if (events()) {
        raise(onButtonClicked, col, row, ticked ? 0 : 1);
        raise(onChange, col, row);
    }
}

namespace {

// Runs a person's action on the grid: focus first, then the action inside the
// window's dispatcher; the action's answer, false when the focus could not move.
template <class Fn>
bool focusThenRun(ui::Form* form, Spread* self, Fn fn, bool& result) {
    result = false;
    if (form && !form->moveFocus(self)) return false;
    ShownSheetAddressed shown(*self);
    result = fn();
    return result;
}

// `count` shown places (columns or rows, 1 to `last`) on from `from` in
// direction `step`, or the last shown one on the way; `from` when there is none.
template <class Hidden>
int shownPlace(int from, int count, int step, int last, Hidden hidden) {
    int at = from;
    for (int p = from + step; count > 0 && p >= 1 && p <= last; p += step) {
        if (hidden(p)) continue;
        at = p;
        --count;
    }
    return at;
}

// The shown places (rows or columns, up to `last`) that `count` values
// land on from `first` on: `first` itself when shown, then each next shown
// one (`next` gives it, or its own place when there is none).
template <class Hidden, class Next>
std::vector<int> landingPlaces(int first, std::size_t count, int last, Hidden hidden, Next next) {
    std::vector<int> places;
    if (first > last) return places;
    int at = first;
    if (hidden(at) && (at = next(first)) == first) return places;
    while (places.size() < count) {
        places.push_back(at);
        const int following = next(at);
        if (following == at) break;
        at = following;
    }
    return places;
}

}  // namespace

bool Spread::clickCell(int col, int row) {
    bool result = false;
    userAction("click a cell", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                if (!moveActive(col, row)) return false;
                state_.selections.clear();
                int c = state_.activeCol, r = state_.activeRow;
                int type = cellType(c, r);
                if (type == CellTypeCheckBox) {
                    if (lockedForInput(c, r)) return false;
                    toggleCheck(c, r);
                } else if (type == CellTypeButton) {
                    pressButton(c, r);
                }
                return true;
            },
            result);
    });
    return result;
}

bool Spread::selectBlock(int col, int row, int col2, int row2, bool add) {
    bool result = false;
    userAction("select cells", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                const int c = col == -1 ? std::max(1, shownCol(0, 1, 1)) : col;
                const int r = row == -1 ? std::max(1, shownRow(0, 1, 1)) : row;
                if (!moveActive(c, r)) return false;
                if (!add) state_.selections.clear();
                state_.selections.push_back(sheet().resolve(Block{col, row, col2, row2}));
                state_.extentCol = col2;
                state_.extentRow = row2;
                return true;
            },
            result);
    });
    return result;
}

bool Spread::extendBlock(int col, int row) {
    bool result = false;
    userAction("select cells", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                if (state_.editing && !commitEdit()) return false;
                shapeBlock(col, row);
                return true;
            },
            result);
    });
    return result;
}

void Spread::shapeBlock(int col, int row) {
    if (!state_.selections.empty()) state_.selections.pop_back();
    state_.extentCol = col;
    state_.extentRow = row;
    if (col == state_.activeCol && row == state_.activeRow) return;  // a single cell is no block
    state_.selections.push_back(sheet().resolve(
        Block{col == -1 ? -1 : state_.activeCol, row == -1 ? -1 : state_.activeRow, col, row}));
}

int Spread::shownCol(int from, int count, int step) const {
    return shownPlace(from, count, step, MaxCols(), [&](int c) { return sheet().colHidden(c); });
}

int Spread::shownRow(int from, int count, int step) const {
    return shownPlace(from, count, step, MaxRows(), [&](int r) { return sheet().rowHidden(r); });
}

void Spread::navigate(int keyCode, bool ctrl, bool extend) {
    // With Shift the far corner of the block moves (from the active cell when
    // there is no block yet); a whole-row or whole-column side stays whole.
    const bool shaping = extend && !state_.selections.empty();
    int c = shaping ? state_.extentCol : state_.activeCol;
    int r = shaping ? state_.extentRow : state_.activeRow;
    const int lastCol = MaxCols() + 1;
    // A joined cell is one cell: a step leaves it from its far side in the
    // step's direction, and a move never stops on a cell it hides.
    const Span* joined = c > 0 && r > 0 ? sheet().spanAt(c, r) : nullptr;
    const int leftCol = joined ? joined->col : c;
    const int rightCol = joined ? joined->col + joined->numCols - 1 : c;
    const int topRow = joined ? joined->row : r;
    const int bottomRow = joined ? joined->row + joined->numRows - 1 : r;
    auto cols = [&](int to) {
        if (c != -1) c = to;
    };
    auto rows = [&](int to) {
        if (r != -1) r = to;
    };
    switch (keyCode) {
        case ui::vbKeyLeft:
            cols(shownCol(leftCol, 1, -1));
            break;
        case ui::vbKeyRight:
            cols(shownCol(rightCol, 1, 1));
            break;
        case ui::vbKeyUp:
            rows(shownRow(topRow, 1, -1));
            break;
        case ui::vbKeyDown:
            rows(shownRow(bottomRow, 1, 1));
            break;
        case ui::vbKeyPageUp:
            rows(shownRow(topRow, pageRows_, -1));
            break;
        case ui::vbKeyPageDown:
            rows(shownRow(bottomRow, pageRows_, 1));
            break;
        case ui::vbKeyHome:
            cols(shownCol(0, 1, 1));
            if (ctrl) rows(shownRow(0, 1, 1));
            break;
        case ui::vbKeyEnd:
            // The last column; with Ctrl the last cell: the last row holding
            // data (or the first shown one) in the last column.
            cols(shownCol(lastCol, 1, -1));
            if (ctrl) rows(shownRow(std::max(DataRowCnt(), shownRow(0, 1, 1)) + 1, 1, -1));
            break;
        default:
            return;
    }
    if (c != -1) c = std::clamp(c, 1, std::max(1, MaxCols()));
    if (r != -1) r = std::clamp(r, 1, std::max(1, MaxRows()));
    if (const Span* hides = c > 0 && r > 0 && !extend ? sheet().spanAt(c, r) : nullptr) {
        c = hides->col;
        r = hides->row;
    }
    if (extend) {
        if (state_.editing && !commitEdit()) return;
        shapeBlock(c, r);
        return;
    }
    if (moveActive(c, r)) state_.selections.clear();
}

bool Spread::tabStop(int col, int row) const {
    const grid::Sheet& sh = sheet();
    if (sh.colHidden(col) || sh.rowHidden(row)) return false;
    // A joined cell is one stop, at its first cell.
    if (const Span* span = sh.spanAt(col, row); span && (span->col != col || span->row != row))
        return false;
    return !lockedForInput(col, row) || cellType(col, row) == CellTypeButton;
}

bool Spread::walkTab(bool backwards, int col, int row) {
    const long long cols = MaxCols(), cells = cols * MaxRows();
    if (cells <= 0) return false;
    // The cells in row order, numbered from 0.
    const long long from = (std::clamp<long long>(row, 1, MaxRows()) - 1) * cols +
                           std::clamp<long long>(col, 1, cols) - 1;
    const long long step = backwards ? -1 : 1;
    for (long long at = from + step; at >= 0 && at < cells; at += step) {
        const int c = static_cast<int>(at % cols) + 1, r = static_cast<int>(at / cols) + 1;
        if (!tabStop(c, r)) continue;
        if (moveActive(c, r)) state_.selections.clear();
        return true;  // moved, or kept by LeaveCell: the key stays in the grid
    }
    return false;
}

void Spread::pressButton(int col, int row) {
    if (events()) raise(onButtonClicked, col, row, 0);
}

bool Spread::clickSheetTab(int n) {
    bool result = false;
    userAction("click a sheet tab", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                if (n < 1 || n > SheetCount() || !sheetAt(n).visible()) return false;
                ActiveSheet(n);
                return true;
            },
            result);
    });
    return result;
}

bool Spread::pressTab(bool backwards, int col, int row) {
    bool result = false;
    userAction("press Tab", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                return walkTab(backwards, col > 0 ? col : state_.activeCol,
                               row > 0 ? row : state_.activeRow);
            },
            result);
    });
    return result;
}

bool Spread::userTab(bool backwards) {
    ShownSheetAddressed shown(*this);
    return walkTab(backwards, state_.activeCol, state_.activeRow);
}

bool Spread::userEscape() {
    if (!state_.editing) return false;
    state_.editing = false;
    state_.editText.clear();
    return true;
}

bool Spread::typeText(const std::string& text) {
    bool result = false;
    userAction("type into a cell", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                int c = state_.activeCol, r = state_.activeRow;
                int type = cellType(c, r);
                if (lockedForInput(c, r) || !takesTyping(type)) return false;
                if (!state_.editing) {
                    state_.editing = true;
                    state_.editText.clear();
                }
                bool all = true;
                for (char ch : text) {
                    if (type == CellTypeNumber && !numberCharacter(ch)) {
                        all = false;
                        continue;
                    }
                    state_.editText += ch;
                }
                return all;
            },
            result);
    });
    return result;
}

bool Spread::enterCell(int col, int row, const std::string& text) {
    bool result = false;
    userAction("enter a cell", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                if (!moveActive(col, row)) return false;
                int c = state_.activeCol, r = state_.activeRow;
                if (lockedForInput(c, r) || !takesTyping(cellType(c, r))) return false;
                state_.editing = true;
                state_.editText = text;
                return commitEdit();
            },
            result);
    });
    return result;
}

bool Spread::chooseComboItem(int col, int row, const std::string& item) {
    const auto& items = sheet().format(col, row).comboItems;
    auto it = std::find(items.begin(), items.end(), item);
    return chooseComboItem(col, row, it == items.end() ? -1 : static_cast<int>(it - items.begin()));
}

bool Spread::chooseComboItem(int col, int row, int index) {
    bool result = false;
    userAction("choose from a list", [&] {
        focusThenRun(
            parentForm(), this,
            [&] {
                if (!moveActive(col, row)) return false;
                int c = state_.activeCol, r = state_.activeRow;
                const CellFormat& f = cellFormat(c, r);
                if (f.type != CellTypeComboBox || lockedForInput(c, r)) return false;
                // A choice ends the list's edit; nothing was typed to keep.
                userEscape();
                if (index < 0 || index >= static_cast<int>(f.comboItems.size())) {
                    if (events()) raise(onComboCloseUp, c, r, 0);
                    return false;
                }
                bool changed = ComboIndex(c, r) != index;
                ComboIndex(c, r, index);
                if (events()) {
                    if (changed) raise(onChange, c, r);
                    raise(onComboCloseUp, c, r, changed ? 1 : 0);
                }
                return true;
            },
            result);
    });
    return result;
}

std::vector<Block> Spread::inputBlocks() const {
    if (!state_.selections.empty()) return state_.selections;
    return {Block{state_.activeCol, state_.activeRow, state_.activeCol, state_.activeRow}};
}

InputTally Spread::writeBlocks(const std::vector<Block>& blocks, const std::string& text,
                               bool keepTicks) {
    ShownSheetAddressed shown(*this);
    InputTally tally;
    for (const Block& b : blocks)
        for (int row = b.row; row <= b.row2; ++row)
            for (int col = b.col; col <= b.col2; ++col)
                if (!keepTicks || cellType(col, row) != CellTypeCheckBox)
                    userWrite(col, row, text, tally);
    return tally;
}

InputTally Spread::fillCells(const std::vector<Block>& blocks, const std::string& text) {
    InputTally tally = writeBlocks(blocks, text);
    tellRefused(tally, "filled in");
    return tally;
}

InputTally Spread::clearCells(const std::vector<Block>& blocks) {
    return writeBlocks(blocks, "", /*keepTicks=*/true);
}

InputTally Spread::ClipboardPaste() {
    if (!ui::clipboardHasText()) return {};
    ShownSheetAddressed shown(*this);
    std::string text = ui::clipboardText();
    std::string normal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normal += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            normal += text[i];
        }
    }
    if (!normal.empty() && normal.back() == '\n') normal.pop_back();
    if (state_.editing) commitEdit();
    // One value fills the blocks (a cell copied in a spreadsheet program
    // comes with a line end after it).
    InputTally tally;
    if (normal.find_first_of("\t\n") == std::string::npos) {
        tally = writeBlocks(inputBlocks(), normal);
        tellRefused(tally, "pasted");
        return tally;
    }

    int col0 = state_.activeCol, row0 = state_.activeRow;
    if (!state_.selections.empty()) {
        col0 = std::max(1, state_.selections.front().col);
        row0 = std::max(1, state_.selections.front().row);
    }
    const auto lines = split(normal, '\n');
    std::size_t widest = 0;
    for (const auto& line : lines) widest = std::max(widest, split(line, '\t').size());
    const auto rows = landingPlaces(
        row0, lines.size(), MaxRows(), [&](int r) { return sheet().rowHidden(r); },
        [&](int r) { return shownRow(r, 1, 1); });
    const auto cols = landingPlaces(
        col0, widest, MaxCols(), [&](int c) { return sheet().colHidden(c); },
        [&](int c) { return shownCol(c, 1, 1); });
    // The values past the grid's last row or column have no cell to land in:
    // the person is told how many, not left to find them missing.
    std::size_t copied = 0, unplaced = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto cells = split(lines[i], '\t');
        copied += cells.size();
        for (std::size_t j = 0; j < cells.size(); ++j) {
            if (i < rows.size() && j < cols.size())
                userWrite(cols[j], rows[i], cells[j], tally);
            else
                ++unplaced;
        }
    }
    std::string notPasted;
    if (unplaced > 0)
        notPasted = std::to_string(unplaced) + " of the " + std::to_string(copied) +
                    " values copied " + (unplaced == 1 ? "was" : "were") +
                    " not pasted: the grid ends before " + (unplaced == 1 ? "it." : "them.");
    tellRefused(tally, "pasted", notPasted);
    return tally;
}

void Spread::ClipboardCopy() const {
    const Block b = inputBlocks().front();
    std::string out;
    int cells = 0;
    for (int r = b.row; r <= b.row2; ++r) {
        if (sheet().rowHidden(r)) continue;
        bool first = true;
        for (int c = b.col; c <= b.col2; ++c) {
            if (sheet().colHidden(c)) continue;
            out += (first ? "" : "\t") + GetText(c, r);
            first = false;
            ++cells;
        }
        out += "\r\n";
    }
    // One cell is one value, without a line end: pasted over a block of the
    // windows' grids it fills every cell, as a value typed in another program does.
    if (cells == 1) out.resize(out.size() - 2);
    ui::setClipboardText(out);
}

void Spread::userKey(int keyCode, int keyAscii, int shift) {
    ShownSheetAddressed shown(*this);
    int c = state_.activeCol, r = state_.activeRow;
    bool ctrl = (shift & ui::vbCtrlMask) != 0;
    // Ctrl+PgDn and Ctrl+PgUp show the next and the previous visible sheet.
    if (ctrl && (keyCode == ui::vbKeyPageDown || keyCode == ui::vbKeyPageUp)) {
        if (int n = neighbourSheet(keyCode == ui::vbKeyPageDown ? 1 : -1)) ActiveSheet(n);
        return;
    }
    if (ctrl && keyCode == 'V') {
        ClipboardPaste();
        return;
    }
    if (ctrl && keyCode == 'C') {
        ClipboardCopy();
        return;
    }
    // A cut is a copy, then the clear Delete makes.
    if (ctrl && keyCode == 'X') {
        if (state_.editing) return;
        ClipboardCopy();
        clearCells(inputBlocks());
        return;
    }
    switch (keyCode) {
        case ui::vbKeyReturn:
            if (!state_.editing && cellType(c, r) == CellTypeButton) {
                pressButton(c, r);
                return;
            }
            commitEdit();
            return;
        case ui::vbKeyF2:
            EditMode(true);
            return;
        case ui::vbKeyDelete:
            if (state_.editing) return;
            clearCells(inputBlocks());
            return;
        case ui::vbKeyLeft:
        case ui::vbKeyRight:
        case ui::vbKeyUp:
        case ui::vbKeyDown:
        case ui::vbKeyHome:
        case ui::vbKeyEnd:
        case ui::vbKeyPageUp:
        case ui::vbKeyPageDown:
            navigate(keyCode, ctrl, (shift & ui::vbShiftMask) != 0);
            return;
        case ui::vbKeySpace:
            if (cellType(c, r) == CellTypeCheckBox && !lockedForInput(c, r)) {
                toggleCheck(c, r);
                return;
            }
            if (cellType(c, r) == CellTypeButton) {
                pressButton(c, r);
                return;
            }
            break;
        case ui::vbKeyBack:
            if (state_.editing && !state_.editText.empty()) state_.editText.pop_back();
            return;
        default:
            break;
    }
    if (keyAscii >= 32 && !lockedForInput(c, r) && takesTyping(cellType(c, r))) {
        if (cellType(c, r) == CellTypeNumber && !numberCharacter(static_cast<char>(keyAscii)))
            return;
        if (!state_.editing) {
            state_.editing = true;
            state_.editText.clear();
        }
        state_.editText += static_cast<char>(keyAscii);
    }
}

}  // namespace tds::grid
