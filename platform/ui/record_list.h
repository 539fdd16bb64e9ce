#pragma once
// The record list of the browse windows: it shows the rows of a recordset it
// is handed, in the columns of a field list, and its current row is the
// recordset's current record (moving in the list moves the recordset and the
// other way round).
//
// Field list text: "fields;widths;captions", each part comma-separated:
//     "CBankId,CBankDescription;1000,7000;Id,Name"
// A field the recordset lacks shows empty cells. Values show in their text
// form (Null as nothing, dates dd/MM/yyyy, numbers plain).
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tds::db {
class Recordset;
}

namespace tds::ui {

struct RecordListColumn {
    std::string field;
    double width = 1000;
    std::string caption;
};

class RecordList : public Control {
  public:
    RecordList(Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "EmpList"; }

    // The recordset shown (the caller owns it and keeps it open while shown);
    // nullptr shows nothing.
    void Recordset(db::Recordset* rs);
    db::Recordset* Recordset() const { return rs_; }
    void FieldList(const std::string& text);
    const std::string& FieldList() const { return fieldList_; }
    const std::vector<RecordListColumn>& columns() const { return columns_; }

    // Reads the recordset's rows again into the display; the recordset's
    // current record stays where it was.
    void FieldListUpdate();
    // The same as FieldListUpdate (the list's refresh after a requery).
    void RefreshList() { FieldListUpdate(); }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The shown text of a row (from 0) and column (from 0); "" out of range.
    std::string cellText(int row, int column) const;
    // The current row (the recordset's position), -1 for none.
    int currentRow() const;

    // The font of the list's inner grid (headings and cells).
    std::string headingFontName = "MS Sans Serif", cellFontName = "MS Sans Serif";
    double headingFontSize = 8.25, cellFontSize = 8.25;

    std::function<void()> onRowChange;

    // A person clicks a row: the recordset moves to it.
    void userSelectRow(int row);

  private:
    db::Recordset* rs_ = nullptr;
    std::string fieldList_;
    std::vector<RecordListColumn> columns_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace tds::ui
