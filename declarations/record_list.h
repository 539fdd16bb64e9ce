#pragma once
// The employee-list control of the declaration windows: it shows an open
// record set whose current record is the list's current row. The field list
// is three comma lists separated by semicolons: field names; column widths;
// captions. Columns can be hidden and aligned by position.
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/grid_controls.h"

namespace tds {

class RecordList : public ui::EmployeeList {
  public:
    using EmployeeList::EmployeeList;

    struct Column {
        std::string field;
        double width = 0;
        std::string caption;
        bool visible = true;
        int alignment = 0;  // 0 left, 1 right
    };

    // The record set shown; the list takes it over.
    void setRecordset(db::Recordset rs) { rs_ = std::move(rs); }
    db::Recordset& recordset() { return rs_; }
    // Sets the columns from a field-list text ("a,b;100,200;A,B").
    void FieldListText(const std::string& text);
    // Re-reads the rows of the record set into the display.
    void RefreshRows();
    Column& column(int position) { return columns_.at(static_cast<std::size_t>(position)); }
    Column& column(const std::string& field);
    int columnCount() const { return static_cast<int>(columns_.size()); }

    // Whether the record set has a current record.
    bool hasCurrentRow() const;
    // The rows as displayed: one text per column.
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    // A person makes row `index` (from 0) current.
    void userSelectRow(int index);

  private:
    db::Recordset rs_;
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace tds
