#include "declarations/declaration_grid.h"

namespace tds {

std::string DeclarationGrid::headerText(int col, int headerRow) const {
    if (headerRow == 1) {
        auto it = second_.find(col);
        return it == second_.end() ? "" : it->second;
    }
    auto span = spanStart_.find(col);
    const int anchor = span == spanStart_.end() ? col : span->second;
    const vb::Variant& v = sheet().value(anchor, 0);
    return v.isEmpty() || v.isNull() ? "" : v.toString();
}

void DeclarationGrid::headerText(int col, int headerRow, const std::string& text) {
    if (headerRow == 1) {
        second_[col] = text;
        return;
    }
    auto span = spanStart_.find(col);
    sheet().value(span == spanStart_.end() ? col : span->second, 0, vb::Variant(text));
}

void DeclarationGrid::spanHeader(int col, int count) {
    for (int c = col; c < col + count; ++c) spanStart_[c] = col;
}

void DeclarationGrid::clearHeaders() {
    second_.clear();
    spanStart_.clear();
    alignment_.clear();
}

int DeclarationGrid::columnAlignment(int col) const {
    auto it = alignment_.find(col);
    return it == alignment_.end() ? 0 : it->second;
}

}  // namespace tds
