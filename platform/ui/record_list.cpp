/*
 * Copies a recordset's records into rows of text, one string per column, and lets the recordset's
 * own position serve as the current row. A new recordset or field list leads to FieldListUpdate,
 * which rebuilds the rows; later edits to the records show only after another such call. Choosing
 * a row moves the shared recordset, so whoever else holds it sees the move too.
 */
#include "platform/ui/record_list.h"

#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds::ui {
namespace {

std::string shown(const vb::Variant& v) {
    if (v.isNull() || v.isEmpty()) return {};
    if (v.isNumber()) return vb::NumberText(v.toDouble());
    return v.toString();
}

}  // namespace

EmployeeGrid::EmployeeGrid(Form* form, std::string name, int index)
    : StatefulControl(form, std::move(name), index) {}

// Defined here because the header only forward-declares db::Recordset, and deleting owned_ needs
// the complete type.
EmployeeGrid::~EmployeeGrid() = default;

void EmployeeGrid::Recordset(db::Recordset* rs) {
    owned_.reset();
    rs_ = rs;
    FieldListUpdate();
}

void EmployeeGrid::setRecordset(db::Recordset rs) {
    // The new one first: the old one may be what rs_ points at.
    auto kept = std::make_unique<db::Recordset>(std::move(rs));
    rs_ = kept.get();
    owned_ = std::move(kept);
    FieldListUpdate();
}

db::Recordset& EmployeeGrid::recordset() const {
    if (!rs_) throw vb::VbError(91, "Object variable or With block variable not set");
    return *rs_;
}

// Rebuilds the columns from the text, so visibility and alignment set through column() are lost,
// and references it returned no longer hold. "A,B;500" gives A width 500 and B the default 1000,
// with captions A and B.
void EmployeeGrid::FieldList(const std::string& text) {
    fieldList_ = text;
    columns_.clear();
    const auto parts = vb::Split(text, ";");
    const auto fields = vb::Split(parts.empty() ? std::string() : parts[0], ",");
    const auto widths = parts.size() > 1 ? vb::Split(parts[1], ",") : std::vector<std::string>{};
    const auto captions = parts.size() > 2 ? vb::Split(parts[2], ",") : std::vector<std::string>{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        RecordListColumn c;
        c.field = vb::Trim(fields[i]);
        if (i < widths.size()) c.width = vb::Val(widths[i]);
        c.caption = i < captions.size() ? captions[i] : c.field;
        columns_.push_back(std::move(c));
    }
    FieldListUpdate();
}

void EmployeeGrid::FieldListUpdate() {
    rows_.clear();
    if (!rs_ || !rs_->IsOpen()) return;
    // Saved before the walk below, which leaves the recordset past its last record.
    const long position = rs_->AbsolutePosition();
    const bool atEnd = rs_->Eof();
    if (rs_->RecordCount() > 0) {
        for (rs_->MoveFirst(); !rs_->Eof(); rs_->MoveNext()) {
            std::vector<std::string> row;
            for (const auto& c : columns_)
                row.push_back(rs_->HasField(c.field) ? shown(rs_->Fields(c.field).Value())
                                                     : std::string());
            rows_.push_back(std::move(row));
        }
        // A recordset that was at its end needs no move, as the walk has left it there. One with
        // no position yet not at its end goes to the first record.
        if (position >= 0) {
            rs_->AbsolutePosition(position);
        } else if (!atEnd) {
            rs_->MoveFirst();
        }
    }
    Refresh();
}

RecordListColumn& EmployeeGrid::column(int position) {
    if (position < 0 || position >= columnCount())
        throw vb::VbError(db::kDbItemNotFound, "Item not found in this collection.");
    return columns_[static_cast<std::size_t>(position)];
}

RecordListColumn& EmployeeGrid::column(const std::string& field) {
    for (RecordListColumn& c : columns_)
        if (vb::EqualsIgnoreCase(c.field, field)) return c;
    throw vb::VbError(db::kDbItemNotFound, "Item not found in this collection.");
}

std::string EmployeeGrid::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 ||
        column >= static_cast<int>(rows_[static_cast<std::size_t>(row)].size()))
        return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

int EmployeeGrid::currentRow() const {
    if (!rs_ || !rs_->IsOpen()) return -1;
    return static_cast<int>(rs_->AbsolutePosition());
}

void EmployeeGrid::userSelectRow(int row) {
    if (row < 0 || row >= rowCount())
        throw ScriptError("list " + Name() + " has no row " + std::to_string(row));
    // A refused focus move leaves the record unchanged and raises nothing. The position is set
    // before the events, so their handlers read the chosen record; both events come even if that
    // row was already current.
    userAction("choose a row of", [this, row] {
        if (parentForm() && !parentForm()->moveFocus(this)) return;
        rs_->AbsolutePosition(row);
        raise(onRowChange);
        raise(onClick);
    });
}

}  // namespace tds::ui
