// The grid's own workbook file: what is saved comes back, and a damaged file
// is refused with the grid left as it was.
#include <gtest/gtest.h>

#include "platform/grid/spread.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/vb/date.h"
#include "platform/vb/vb_error.h"

namespace tds::grid {
namespace {

// Sets up a workbook that touches the parts the file format has to carry, with settings chosen so
// that losing one shows up in the checks below. Calls without a position act on the Sheet, Col and
// Row set just before them, so their order matters.
void fill(Spread& g) {
    g.SheetCount(2);
    g.Sheet(1);
    g.SheetName("Deductor");
    g.MaxRows(30);
    g.MaxCols(12);
    g.BlockMode(true);
    g.Col(4);
    g.Col2(4);
    // Row -1 stands for all rows of the column, which puts the combo format on column 4 itself and
    // not on single cells.
    g.Row(-1);
    g.CellType(CellTypeComboBox);
    // "Yes" appears twice on purpose: index 2 and index 0 show the same text, so just a stored
    // index can bring the right entry back. It is also the highest index the reader accepts for
    // three items.
    g.TypeComboBoxList("Yes\tNo\tYes");
    g.BlockMode(false);
    g.ComboIndex(4, 3, 2);
    g.SetText(1, 1, "Deductor's name");
    g.SetValue(2, 2, vb::Variant(vb::DateSerial(2027, 3, 31)));
    g.Row(2);
    g.Col(2);
    g.TypeDateMin(vb::DateSerial(2026, 4, 1));
    g.TypeDateMax(vb::DateSerial(2027, 3, 31));
    g.SetValue(3, 2, vb::Variant(1234.5));
    g.SetValue(5, 2, vb::Variant(true));
    g.Row(2);
    g.Col(3);
    g.BackColor(65280);
    g.CellNote("Amount above the limit");
    g.Lock(true);
    g.SetCellBorder(1, 5, 3, 5, BorderOutline, 0xFF, BorderStyleSolid);
    // Covers columns 1 to 3 and rows 7 to 8, so (3, 8) is its far corner.
    g.AddCellSpan(1, 7, 3, 2);
    g.ColWidth(2, 2500);
    g.ColHidden(11, true);
    g.RowHeight(0, 500);
    g.RowHidden(29, true);
    g.RowsFrozen(2);
    // The second header row must exist before it gets a text, height or span, because the sheet
    // ignores header rows it does not have.
    g.ColHeaderRows(2);
    g.SetText(2, Spread::SpreadHeader + 1, "Declared");
    g.RowHeight(Spread::SpreadHeader + 1, 300);
    // Covers columns 2 to 4 of the first header row.
    g.AddCellSpan(2, Spread::SpreadHeader, 3, 1);
    g.Col(3);
    // Again a whole column. Cells of column 3 that already have a format are edited as well, and
    // the others follow the column.
    g.Row(-1);
    g.TypeHAlign(TypeHAlignRight);
    g.Protect(true);
    g.Sheet(2);
    g.SheetName("Challan");
    // A hidden sheet and a text outside ASCII in its last corner cell check the flag and the
    // character encoding.
    g.SheetVisible(false);
    g.MaxRows(3);
    g.MaxCols(3);
    g.SetText(3, 3, "रुपये");
    g.ActiveSheet(2);
}

// Saves one grid and loads the file into another, then compares them twice: as text, and value by
// value through the grid's own methods.
TEST(GridFile, WhatIsSavedComesBack) {
    Spread saved(nullptr, "a"), loaded(nullptr, "b");
    fill(saved);
    std::string path = os::joinPath(os::privateTempFolder(), "template.grid");
    saved.SaveToFile(path);
    loaded.LoadFromFile(path);
    // Covers all that saveToText writes, but a setting it forgets would be absent from both texts
    // and still compare equal. The separate checks that follow are there for that case.
    EXPECT_EQ(loaded.saveToText(), saved.saveToText());

    ASSERT_EQ(loaded.SheetCount(), 2);
    EXPECT_EQ(loaded.ActiveSheet(), 2);
    loaded.Sheet(1);
    EXPECT_EQ(loaded.SheetName(), "Deductor");
    EXPECT_EQ(loaded.MaxRows(), 30);
    EXPECT_EQ(loaded.GetText(1, 1), "Deductor's name");
    EXPECT_EQ(loaded.GetValue(2, 2), vb::Variant(vb::DateSerial(2027, 3, 31)));
    EXPECT_EQ(loaded.cellFormat(2, 2).dateMin, vb::DateSerial(2026, 4, 1).serial);
    EXPECT_EQ(loaded.cellFormat(2, 2).dateMax, vb::DateSerial(2027, 3, 31).serial);
    EXPECT_EQ(loaded.GetValue(3, 2), vb::Variant(1234.5));
    EXPECT_EQ(loaded.GetValue(5, 2), vb::Variant(true));
    EXPECT_EQ(loaded.ComboIndex(4, 3), 2);
    // Row 30 was never written, so the type can come just from the format of column 4.
    EXPECT_EQ(loaded.cellType(4, 30), CellTypeComboBox);  // the column's kind
    EXPECT_EQ(loaded.cellFormat(3, 2).note, "Amount above the limit");
    EXPECT_TRUE(loaded.lockedForInput(3, 2));
    // The outline was drawn around columns 1 to 3 of row 5, so its right edge belongs to the cell
    // in column 3.
    EXPECT_EQ(loaded.cellBorder(3, 5, SideRight), (Border{BorderStyleSolid, 0xFF}));
    // The far corner is found just if both the width and the height of the span came back.
    EXPECT_NE(loaded.sheet().spanAt(3, 8), nullptr);
    EXPECT_EQ(loaded.ColWidth(2), 2500);
    EXPECT_TRUE(loaded.ColHidden(11));
    EXPECT_EQ(loaded.RowHeight(0), 500);
    EXPECT_TRUE(loaded.RowHidden(29));
    EXPECT_EQ(loaded.RowsFrozen(), 2);
    EXPECT_EQ(loaded.ColHeaderRows(), 2);
    EXPECT_EQ(loaded.GetText(2, Spread::SpreadHeader + 1), "Declared");
    EXPECT_EQ(loaded.RowHeight(Spread::SpreadHeader + 1), 300);
    // Column 4 is the last one of the span that starts at column 2. The ASSERT stops the test here
    // if it is missing, since the next line follows the pointer.
    ASSERT_NE(loaded.sheet().headerSpanAt(4, 0), nullptr);
    EXPECT_EQ(loaded.sheet().headerSpanAt(4, 0)->col, 2);
    // Like the combo check, this asks an unwritten cell and so tests the column format.
    EXPECT_EQ(loaded.cellFormat(3, 30).hAlign, TypeHAlignRight);
    loaded.Sheet(2);
    EXPECT_FALSE(loaded.SheetVisible());
    EXPECT_EQ(loaded.GetText(3, 3), "रुपये");
}

TEST(GridFile, ADamagedFileIsRefusedAndTheGridKeepsItsWorkbook) {
    // The entries fail at different depths: not JSON, not an object, wrong format or version, no
    // sheets, sizes out of range, and then positions. Format 0 is refused when there is no format
    // list, combo 1 when the list has one item, and a span of 20 columns on a sheet of 9. The last
    // entry has a sound sheet, so the colour given as a word is what refuses it.
    const char* bad[] = {
        "",
        "[]",
        R"({"format": "other", "version": 1, "sheets": [{}]})",
        R"({"format": "kestrum-grid", "version": 2, "sheets": [{}]})",
        R"({"format": "kestrum-grid", "version": 1, "sheets": []})",
        R"({"format": "kestrum-grid", "version": 1, "sheets": [{"maxRows": -1}]})",
        R"({"format": "kestrum-grid", "version": 1, "sheets": [{"maxRows": 2000000}]})",
        R"({"format": "kestrum-grid", "version": 1, "sheets": [{"maxRows": 2, "maxCols": 2,
            "cells": [{"col": 3, "row": 1, "value": "x"}]}]})",
        R"({"format": "kestrum-grid", "version": 1, "sheets": [{"maxRows": 2, "maxCols": 2,
            "cells": [{"col": 1, "row": 1, "format": 0}]}]})",
        R"({"format": "kestrum-grid", "version": 1, "formats": [{"comboItems": ["a"]}],
            "sheets": [{"maxRows": 2, "maxCols": 2, "cells": [{"col": 1, "row": 1, "format": 0, "combo": 1}]}]})",
        R"({"format": "kestrum-grid", "version": 1, "sheets": [{"maxRows": 2, "maxCols": 2,
            "cells": [{"col": 1, "row": 1, "value": [1]}]}]})",
        R"({"format": "kestrum-grid", "version": 1, "sheets": [{"maxRows": 9, "maxCols": 9, "spans": [[1, 1, 20, 1]]}]})",
        R"({"format": "kestrum-grid", "version": 1, "formats": [{"backColor": "red"}], "sheets": [{}]})",
    };
    // Few entries that would make the grid store millions of cells.
    std::string wide =
        R"({"format": "kestrum-grid", "version": 1, "sheets": [{"maxRows": 1048576, "maxCols": 16384, "cells": [)";
    // 400 rows written at column 16384 would need 400 x 16385 = 6554000 stored cells, above the
    // limit of five million, although the text has just 400 short entries.
    for (int r = 1; r <= 400; ++r)
        wide +=
            (r > 1 ? "," : "") + std::string(R"({"col": 16384, "row": )") + std::to_string(r) + "}";
    wide += "]}]}";
    std::vector<std::string> texts(std::begin(bad), std::end(bad));
    texts.push_back(wide);

    Spread g(nullptr, "g");
    fill(g);
    // The grid is filled first so that a partly applied load would change this text.
    const std::string before = g.saveToText();
    for (const std::string& text : texts) {
        try {
            g.loadFromText(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const vb::VbError& e) {
            // Catching VbError alone is deliberate in effect: an exception of the JSON library
            // escaping from loadFromText would fail the test.
            EXPECT_EQ(e.number(), 32000) << text;
            // rfind with position 0 can match just at the start, so this checks the prefix and
            // leaves the reason free.
            EXPECT_EQ(e.description().rfind("Not a valid grid file: ", 0), 0u) << e.description();
        }
        // Checked after each text, so a failure names the input that disturbed the workbook.
        EXPECT_EQ(g.saveToText(), before) << text;
    }
    try {
        g.LoadFromFile(os::joinPath(os::privateTempFolder(), "no-such.grid"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const vb::VbError& e) {
        // A file that cannot be opened has its own number, different from the 32000 of damaged
        // contents.
        EXPECT_EQ(e.number(), 75);
    }
}

}  // namespace
}  // namespace tds::grid
