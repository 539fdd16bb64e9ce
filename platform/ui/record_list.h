#pragma once
// The employee-list controls (the maker's TolvanaList.EmpList and
// TolvanaEmployeeList.EmployeeList): a grid that shows the rows of a recordset
// it is handed, in the columns of a field list, and whose current row is the
// recordset's current record (moving in the list moves the recordset and the
// other way round). The component also sets the grid's look on every such
// list of a window (marquee, border, row height, heading lines, appearance).
//
// Field list text: "fields;widths;captions", each part comma-separated:
//     "CBankId,CBankDescription;1000,7000;Id,Name"
// A field the recordset lacks shows empty cells; a caption left out is the
// field's name. Values show in their text form (Null as nothing, dates
// dd/MM/yyyy, numbers plain). Columns can be hidden and aligned afterwards.
//
// The recordset is either the caller's (Recordset(&rs): the caller keeps it
// open while it is shown) or the list's own (setRecordset(rs): it lives as
// long as the list holds it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tds::db {
class Recordset;
}

namespace tds::ui {

struct RecordListColumn {
    std::string field;
    double width = 1000;  // twips
    std::string caption;
    bool visible = true;
    int alignment = vbLeftJustify;
};

struct EmployeeGridData {
    int marqueeStyle = 0;
    int borderStyle = 0;
    double rowHeight = 225;
    int headLines = 1;
    int appearance = 0;
};

class EmployeeGrid : public StatefulControl<EmployeeGridData> {
  public:
    EmployeeGrid(Form* form, std::string name, int index = -1);
    ~EmployeeGrid() override;

    // The look.
    int MarqueeStyle() const { return properties_.marqueeStyle; }
    void MarqueeStyle(int v) { properties_.marqueeStyle = v; }
    int BorderStyle() const { return properties_.borderStyle; }
    void BorderStyle(int v) { properties_.borderStyle = v; }
    double RowHeight() const { return properties_.rowHeight; }
    void RowHeight(double v) { properties_.rowHeight = v; }
    int HeadLines() const { return properties_.headLines; }
    void HeadLines(int v) { properties_.headLines = v; }
    int Appearance() const { return properties_.appearance; }
    void Appearance(int v) { properties_.appearance = v; }

    // The recordset shown: the caller's (nullptr shows nothing), or one the
    // list keeps. Either way the rows are read at once.
    void Recordset(db::Recordset* rs);
    void setRecordset(db::Recordset rs);
    db::Recordset* Recordset() const { return rs_; }
    // The recordset shown; error 91 when there is none.
    db::Recordset& recordset() const;
    void FieldList(const std::string& text);
    const std::string& FieldList() const { return fieldList_; }
    void FieldListText(const std::string& text) { FieldList(text); }

    // Reads the recordset's rows again into the display; the recordset's
    // current record stays where it was.
    void FieldListUpdate();
    void RefreshList() { FieldListUpdate(); }
    void RefreshRows() { FieldListUpdate(); }

    const std::vector<RecordListColumn>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    // A column by place (from 0) or by field name (case ignored); error 3265
    // when there is none.
    RecordListColumn& column(int position);
    RecordListColumn& column(const std::string& field);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    // The shown text of a row (from 0) and column (from 0); "" out of range.
    std::string cellText(int row, int column) const;
    // The current row (the recordset's position), -1 for none.
    int currentRow() const;
    bool hasCurrentRow() const { return currentRow() >= 0; }

    // The font of the list's inner grid (headings and cells).
    std::string headingFontName = "MS Sans Serif", cellFontName = "MS Sans Serif";
    double headingFontSize = 8.25, cellFontSize = 8.25;

    std::function<void()> onRowChange;

    // A person clicks a row: the recordset moves to it (RowChange, then Click).
    void userSelectRow(int row);

  private:
    db::Recordset* rs_ = nullptr;
    std::unique_ptr<db::Recordset> owned_;
    std::string fieldList_;
    std::vector<RecordListColumn> columns_;
    std::vector<std::vector<std::string>> rows_;
};

class EmpList : public EmployeeGrid {
  public:
    using EmployeeGrid::EmployeeGrid;
    std::string typeName() const override { return "EmpList"; }
};

class EmployeeList : public EmployeeGrid {
  public:
    using EmployeeGrid::EmployeeGrid;
    std::string typeName() const override { return "EmployeeList"; }
};

// The record list of the browse windows is the same control.
using RecordList = EmpList;

}  // namespace tds::ui
