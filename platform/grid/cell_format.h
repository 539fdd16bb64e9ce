#pragma once
// What a grid cell looks like and accepts, apart from its value: its kind
// (cell type), lock, colours, font weight, alignment, lines, note, borders, and the
// settings of its kind (the entries of a drop-down list, the text beside a check box, a
// button's caption, a date cell's bounds).
//
// Formats are shared: cells with the same format point at one immutable
// CellFormat, and changing a property of a block of cells makes one new format
// per distinct old one, so a column of 65,000 cells of one kind costs one format.
#include <memory>
#include <string>
#include <vector>

namespace tds::grid {

// Cell kinds, numbered as the windows' code numbers them.
enum CellType : int {
    CellTypeDate = 0,
    CellTypeEdit = 1,
    CellTypePic = 4,  // a text entered through a picture mask
    CellTypeStaticText = 5,
    CellTypeButton = 7,
    CellTypeComboBox = 8,  // a drop-down list: only its entries are taken
    CellTypeCheckBox = 10,
    CellTypeNumber = 13,
};

// Whether a person types into a cell of this kind: a date, a text, a text
// through a picture mask or a number.
inline bool takesTyping(int type) {
    return type == CellTypeEdit || type == CellTypeNumber || type == CellTypeDate ||
           type == CellTypePic;
}
// Whether a cell of this kind opens for editing in place: one that takes
// typing, or a drop-down list.
inline bool editedInPlace(int type) {
    return takesTyping(type) || type == CellTypeComboBox;
}

// Sides for SetCellBorder, combined by addition.
enum BorderIndex : int {
    BorderLeft = 1,
    BorderRight = 2,
    BorderTop = 4,
    BorderBottom = 8,
    BorderOutline = 15,
};

enum BorderStyle : int {
    BorderStyleNone = 0,
    BorderStyleSolid = 1,
    BorderStyleDash = 2,
    BorderStyleDot = 3,
    BorderStyleFineSolid = 11,
};

struct Border {
    int style = BorderStyleNone;
    long color = 0;
    bool operator==(const Border&) const = default;
};

enum BorderSide : int { SideLeft = 0, SideRight = 1, SideTop = 2, SideBottom = 3 };

// Horizontal alignment of a cell's text. By its kind: numbers to the right,
// everything else to the left.
enum TypeHAlign : int {
    TypeHAlignByKind = -1,
    TypeHAlignLeft = 0,
    TypeHAlignRight = 1,
    TypeHAlignCenter = 2,
};

inline constexpr long kDefaultBackColor = 0xFFFFFF;  // white
inline constexpr long kDefaultForeColor = 0x000000;  // black

struct CellFormat {
    int type = CellTypeEdit;
    // Locked cells refuse a person's input while the sheet is protected.
    bool locked = false;
    long backColor = kDefaultBackColor;
    // The program gave the cell its back colour (white too), rather than
    // leaving it the sheet's own: an export fills such a cell with it.
    bool backColorSet = false;
    long foreColor = kDefaultForeColor;
    bool bold = false;
    int hAlign = TypeHAlignByKind;
    // The text runs over several lines, wrapping at the cell's width.
    bool multiLine = false;
    std::string note;
    Border borders[4];
    std::vector<std::string> comboItems;  // CellTypeComboBox
    std::string checkText;                // CellTypeCheckBox: the text beside the box
    std::string buttonText;               // CellTypeButton: the caption
    std::string mask;                     // CellTypePic
    // CellTypeDate: the earliest and latest day a person may enter, as date
    // serials (whole days); 0 leaves that side open.
    double dateMin = 0, dateMax = 0;
    bool operator==(const CellFormat&) const = default;
};

using FormatPtr = std::shared_ptr<const CellFormat>;

// A rectangle of cells, corners included. A col of -1 means every column of
// the sheet (col2 is then not read); a row of -1 every row.
struct Block {
    int col = -1, row = -1, col2 = -1, row2 = -1;
    bool operator==(const Block&) const = default;
};

// Cells joined into one, anchored at (col, row).
struct Span {
    int col = 0, row = 0, numCols = 1, numRows = 1;
    bool operator==(const Span&) const = default;
};

}  // namespace tds::grid
