/*
 * Keeps a text copy of a recordset's rows for display, while the recordset's own position marks
 * the current row. Columns are set through FieldListText before RefreshRows reads their fields,
 * and userSelectRow relies on both being in the same order.
 */
#include "declarations/record_list.h"

#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

// Parses "fields;widths;captions". "Empid,Name;0,1200;Code" gives Name the width 1200 and, having
// no caption, its field name as caption. Missing widths become 0.
void RecordList::FieldListText(const std::string& text) {
    const auto parts = vb::Split(text, ";");
    const auto fields = vb::Split(parts.empty() ? "" : parts[0], ",");
    const auto widths = parts.size() > 1 ? vb::Split(parts[1], ",") : std::vector<std::string>{};
    const auto captions = parts.size() > 2 ? vb::Split(parts[2], ",") : std::vector<std::string>{};
    columns_.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Column c;
        c.field = vb::Trim(fields[i]);
        c.width = i < widths.size() ? vb::Val(widths[i]) : 0;
        c.caption = i < captions.size() ? captions[i] : c.field;
        columns_.push_back(c);
    }
}

RecordList::Column& RecordList::column(const std::string& field) {
    for (Column& c : columns_)
        if (vb::EqualsIgnoreCase(c.field, field)) return c;
    throw vb::VbError(db::kDbItemNotFound, "Item not found in this collection.");
}

void RecordList::RefreshRows() {
    rows_.clear();
    if (!rs_.IsOpen() || rs_.RecordCount() == 0) return;
    // The display is read from a copy of the positions: the current row stays.
    const bool hadCurrent = hasCurrentRow();
    int current = 0;
    if (hadCurrent) {
        // Count the records before the current one.
        db::Recordset& rs = rs_;
        // Stepping back from the third record counts 2, the number of forward moves needed to
        // return.
        while (!rs.Bof()) {
            rs.MovePrevious();
            if (!rs.Bof()) ++current;
        }
    }
    rs_.MoveFirst();
    while (!rs_.Eof()) {
        std::vector<std::string> row;
        for (const Column& c : columns_) {
            const vb::Variant& v = rs_[c.field];
            row.push_back(v.isNull() ? "" : v.toString());
        }
        rows_.push_back(std::move(row));
        rs_.MoveNext();
    }
    // Without a current row before, the recordset is left at its end.
    if (hadCurrent) {
        rs_.MoveFirst();
        for (int i = 0; i < current; ++i) rs_.MoveNext();
    }
}

bool RecordList::hasCurrentRow() const {
    return rs_.IsOpen() && rs_.RecordCount() > 0 && !rs_.Eof() && !rs_.Bof();
}

void RecordList::userSelectRow(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        throw ui::ScriptError("the list has no row " + std::to_string(index));
    // The index from rows_ serves as a record offset, so rows_ must be up to date.
    rs_.MoveFirst();
    for (int i = 0; i < index; ++i) rs_.MoveNext();
}

}  // namespace tds
