#pragma once
// Shared routines of the selection windows: filling a selection control from
// a query, reading a checked list's marks as an SQL value list, keeping a
// list's leading All row consistent with its other rows, the striped look of
// the lists, the employee WHERE clause built from the constraint lists, and a
// few small window helpers.
//
// Checked lists: a list view with a check box on every row. A row's key is
// "QelvarKey" followed by its code (the code is the key from its tenth
// character on). An All row (key and text both its caption, such as
// "All Branches") stands, when checked, for every other row and is never
// checked together with another row.
//
// SQL value list: values each between two copies of a quote text (an
// apostrophe for codes), apostrophes inside a value doubled, joined by commas
// without blanks: 'B01','B02'. The empty text means "no restriction".
#include <cstdint>
#include <string>
#include <string_view>

namespace tds::db {
class Database;
}
namespace tds::ui {
class Control;
class Form;
class ListItem;
class ListView;
class PictureBox;
class TextBox;
}  // namespace tds::ui

namespace tds {

// The prefix of every list-row key.
inline constexpr std::string_view kListKeyPrefix = "QelvarKey";

// `value` between apostrophes, each apostrophe inside it doubled: the form in
// which a text value is written into the SQL this component builds.
std::string sqlQuoted(std::string_view value);

// Fills `control` from `sql` run on `database`. `fieldList` names the query's
// columns, code first and description second ("Bcode,Bdescription", matched
// without regard to case); `columnWidths` gives percentages ("0,100": the
// description as wide as the list less 300 twips).
//  - a drop-down combo box gets the first field of every row (nothing else
//    applies; callers clear it first);
//  - a list view is cleared when `clearFirst`, gets an All row first when
//    `addAllRow` (whatever `allRowFirst` says), then one row per query row:
//    key "QelvarKey" + the code, text the description (empty for Null);
//  - a Forms 2.0 combo or list box is cleared when `clearFirst` and gets one
//    column per named field, the All row (both columns its text) first or
//    last, the widths and `listWidth` (unless 0); it shows column 2 (column 1
//    when it has only one) and gives column 1 as its value;
//  - a flex grid keeps its header row and gets one row per query row, the
//    fields by position;
//  - any other control is left alone.
// Every error is trapped and shown ("... in procedure
// AddRecordsInListBoxesForm2 of Module SubFunc at Line n"); rows added before
// it stay, and a query that fails leaves the control as it was.
void AddRecordsInListBoxesForm2(ui::Control& control, const std::string& sql,
                                db::Database& database, const std::string& fieldList,
                                const std::string& columnWidths, bool addAllRow,
                                const std::string& allRowText, std::int16_t listWidth,
                                bool allRowFirst, bool clearFirst);

// The checked rows of a list view as an SQL value list, in list order: their
// keys (`useKeys`) or texts, apostrophes doubled and every "QelvarKey" (any
// letter case) removed, each between two copies of `quote`. With
// `firstRowMeansAll`, row 1 is never itself taken: checked, it takes every
// other row. Not a list view, or nothing taken: the empty text.
std::string GetCheckedListItems(ui::Control& list, bool useKeys, const std::string& quote,
                                bool firstRowMeansAll);

// After a person changed the mark of `item`: any other row unchecks the All
// row; a checked All row unchecks every other row; an unchecked All row is
// checked again (it is cleared only by checking another row). The All row is
// row 1 of the list, or `allRow` when given.
void SyncAllItemCheck(ui::ListItem& item, ui::ListView& list, ui::ListItem* allRow = nullptr);

// Striped rows in the colour of the hidden picture box `pic` (for a list in
// report view that holds a row now) and a header whose button look is
// inverted: called once per list, it makes a new list's header flat. Ends
// silently at any error.
void SetListViewGridLines(ui::ListView& list, ui::PictureBox& pic);

// " where " followed by a blank and the conditions " BCode in (...)",
// " DPCode in (...)", " GCode in (...)", " DCode in (...)", " EmpId in (...)"
// of the non-empty lists, joined by " and "; the empty text when all five
// lists are empty.
std::string GetEmployeeFilterWhere(const std::string& branches, const std::string& departments,
                                   const std::string& grades, const std::string& designations,
                                   const std::string& employees);

// "select max(expression) from table" on `database` as a 16-bit integer
// (halves to even); a Null maximum gives 0. Out of range: error 6 rises.
// `expression` and `table` are the caller's own SQL, never outside input.
std::int16_t GetMaxFieldValue(const std::string& expression, const std::string& table,
                              db::Database& database);

// A host condition written to follow another (" and GCode not in (...)") as
// a condition of its own: the leading "and" (any letter case) and the blanks
// around it removed; a text without one is only trimmed. Blank gives "".
std::string withoutLeadingAnd(std::string_view condition);

// Gives a dialog its look (keys seen by the window first, the employee grids
// formatted), then shows it modally, or only loads it hidden.
void ShowDialogForm(ui::Form& form, bool modal);
// Every employee grid of the window whose Tag is not "DONTPROCESS" gets the
// grid look (marquee 2, border 1, row height 315, two head lines, appearance
// 1); a window placed left of the screen's edge is moved to Left 0.
void FormatGridsOnForm(ui::Form& form);
// Selects the whole text of the box, so that typing replaces it.
void SelectAllText(ui::TextBox& box);

}  // namespace tds
