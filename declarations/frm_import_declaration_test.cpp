// The spreadsheet import into the multiple-entry grid, on .xls workbooks
// written by the grid's own Excel export and read back through libfreexl.
#include "declarations/frm_import_declaration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "declarations/declaration_fixture_test.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/grid/spread.h"
#include "platform/xls/xls_damage_test.h"
#include "platform/xls/xls_writer.h"

namespace tds::declarations_test {
namespace {

constexpr int kNsc = 8;  // Declared column of "Interest on NSC VIII"

// Writes a one-sheet workbook: `rows[0]` is the heading row.
void writeWorkbook(const std::string& path, const std::vector<std::vector<std::string>>& rows) {
    grid::Spread s(nullptr, "sheet");
    s.MaxRows(static_cast<int>(rows.size()));
    int cols = 0;
    for (const auto& r : rows) cols = std::max(cols, static_cast<int>(r.size()));
    s.MaxCols(cols);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                s.SetText(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
    ASSERT_TRUE(s.ExportToExcel(path, "Declarations", ""));
}

class ImportTest : public DeclarationTest {
  protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        addEmployee("E001");
        addEmployee("e002");
    }
    // Opens the grid, runs `inGrid` on it (which may press "Import From Excel"), then closes.
    void withGrid(std::function<void(frmMultipleEntryDeclaration&)> inGrid) {
        frmMultipleEntryDeclaration f;
        driver->whenModal<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration", inGrid, 1);
        f.ShowModal();
    }
    static int rowOf(frmMultipleEntryDeclaration& g, const std::string& id) {
        for (int r = 1; r <= g.fpGrid.MaxRows(); ++r)
            if (g.fpGrid.GetText(0, r) == id) return r;
        return -1;
    }
    void importWith(const std::string& path, std::function<void(frmimportDeclaration&)> script) {
        driver->answerFileDialog(path);
        driver->whenModal<frmimportDeclaration>("frmimportDeclaration", script, 1);
    }
};

TEST_F(ImportTest, MatchedHeadingsFillTheGridRowsOfEachCodeWhateverTheCase) {
    const std::string book = dbs.folder.file("decl.xls");
    writeWorkbook(book, {{"Code", "  interest on nsc viii / DECLARED ", "Other",
                          "Interest on NSC VIII / Remarks"},
                         {"e001", "1500", "x", ""},
                         {"E002", "2500", "y", "bonds"},
                         {"E999", "9", "z", ""}});
    withGrid([&](frmMultipleEntryDeclaration& g) {
        const int r1 = rowOf(g, "E001"), r2 = rowOf(g, "e002");
        g.fpGrid.SetText(kNsc + 2, r1, "old remark");
        g.fpGrid.SetText(kNsc + 1, r1, "77");
        importWith(book, [this](frmimportDeclaration& w) {
            EXPECT_EQ(w.Caption(), "Declarations");
            EXPECT_EQ(w.Grid.TextMatrix(0, 4), "Matching Head");
            EXPECT_EQ(w.Grid.Rows() - 1, 306);  // every head column, not the id and name
            EXPECT_EQ(w.Grid.TextMatrix(1, 4), "Double Click to Select the list");
            w.cmdShow.click();
            EXPECT_TRUE(prompts().empty());
            EXPECT_EQ(w.cmbSheetName.Text(), "Declarations");
            EXPECT_EQ(w.List.ListCount(), 5);  // None and four headings
            EXPECT_EQ(w.Grid.TextMatrix(kNsc - 1, 4), "interest on nsc viii / DECLARED");
            EXPECT_EQ(w.Grid.TextMatrix(kNsc - 1, 3), "2");
            w.cmdSave.click();
        });
        g.cmdImportFromExcel.click();
        EXPECT_EQ(g.fpGrid.GetText(kNsc, r1), "1500");
        EXPECT_EQ(g.fpGrid.GetText(kNsc, r2), "2500");
        EXPECT_EQ(g.fpGrid.GetText(kNsc + 2, r1), "");  // a mapped empty cell clears
        EXPECT_EQ(g.fpGrid.GetText(kNsc + 2, r2), "bonds");
        EXPECT_EQ(g.fpGrid.GetText(kNsc + 1, r1), "77");  // unmapped: untouched
        g.CmdSave.click();
    });
    EXPECT_EQ(stored(), "1|E001|T6-4|1500|77;2|e002|T6-4|2500|0");
}

TEST_F(ImportTest, HandMappingAndClearedAutomaticMatching) {
    const std::string book = dbs.folder.file("hand.xls");
    writeWorkbook(book,
                  {{"Code", "Interest on NSC VIII / Declared", "Amount"}, {"E001", "1", "4000"}});
    withGrid([&](frmMultipleEntryDeclaration& g) {
        importWith(book, [](frmimportDeclaration& w) {
            w.chkMatchAuto.click();  // cleared: nothing is matched by name
            w.cmdShow.click();
            EXPECT_EQ(w.Grid.TextMatrix(kNsc - 1, 3), "0");
            w.Grid.Row(kNsc - 1);
            w.Grid.dblClick();
            EXPECT_TRUE(w.PicList.Visible());
            EXPECT_EQ(w.List.ListIndex(), 0);
            w.List.userSelect(3);  // "Amount", column 3
            w.cmdListOk.click();
            EXPECT_EQ(w.Grid.TextMatrix(kNsc - 1, 4), "Amount");
            w.cmdSave.click();
        });
        g.cmdImportFromExcel.click();
        EXPECT_EQ(g.fpGrid.GetText(kNsc, rowOf(g, "E001")), "4000");
        g.cmdClose.click();
    });
    EXPECT_EQ(stored(), "");  // nothing reaches the database without the grid's Save
}

TEST_F(ImportTest, ADamagedWorkbookIsRefusedAndNothingIsWritten) {
    const std::string good = dbs.folder.file("good.xls");
    writeWorkbook(good, {{"Code", "Interest on NSC VIII / Declared"}, {"E001", "5"}});
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string damaged = dbs.folder.file("damaged.xls");
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const std::string text = dbs.folder.file("notes.xls");
    std::ofstream(text) << "Emp Code,Amount\nE001,5\n";
    for (const std::string& path : {damaged, text}) {
        driver->msgBoxes();
        withGrid([&](frmMultipleEntryDeclaration& g) {
            importWith(path, [](frmimportDeclaration& w) {
                w.cmdShow.click();
                EXPECT_EQ(w.cmbSheetName.ListCount(), 0);
                w.cmdSave.click();
            });
            g.cmdImportFromExcel.click();
            EXPECT_EQ(g.fpGrid.GetText(kNsc, rowOf(g, "E001")), "");
            g.CmdSave.click();
        });
    }
    const auto texts = prompts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("cannot be read as an Excel workbook"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "No sheet of a workbook is chosen: nothing was imported.");
    EXPECT_EQ(stored(), "");
}

// While a workbook is read the window says so with the hourglass up and
// lets its events through. A workbook refused after it (a file that begins as
// one but is two gigabytes) is refused by its size at once, and the matches
// of the workbook before are gone: no heading is matched and the pick list is
// empty, so nothing of a closed workbook looks ready to import.
TEST_F(ImportTest, ARefusedWorkbookLeavesNoMatchOfTheOneBefore) {
    const std::string good = dbs.folder.file("good.xls");
    writeWorkbook(good, {{"Code", "Interest on NSC VIII / Declared"}, {"E001", "5"}});
    const std::string huge = dbs.folder.file("huge.xls");
    std::filesystem::copy_file(good, huge);
    std::filesystem::resize_file(huge, std::uintmax_t{2} << 30);
    withGrid([&](frmMultipleEntryDeclaration& g) {
        driver->answerFileDialog(good);
        driver->answerFileDialog(huge);
        driver->whenModal<frmimportDeclaration>(
            "frmimportDeclaration",
            [this](frmimportDeclaration& w) {
                std::string shown;
                int pointer = -1;
                driver->injectEvent([&] {
                    shown = w.lblCap.Caption();
                    pointer = driver->mousePointer();
                });
                w.cmdShow.click();
                EXPECT_EQ(shown, "Pls wait opening excel file....");
                EXPECT_EQ(pointer, ui::vbHourglass);
                EXPECT_EQ(w.lblCap.Caption(), "");
                ASSERT_EQ(w.Grid.TextMatrix(kNsc - 1, 3), "2");
                w.cmdShow.click();
                EXPECT_EQ(w.cmbSheetName.ListCount(), 0);
                EXPECT_EQ(w.List.ListCount(), 0);
                for (int row = 1; row < w.Grid.Rows(); ++row) {
                    EXPECT_EQ(w.Grid.TextMatrix(row, 3), "0") << row;
                    EXPECT_EQ(w.Grid.TextMatrix(row, 4), "Double Click to Select the list") << row;
                }
                w.cmdSave.click();
            },
            1);
        g.cmdImportFromExcel.click();
        EXPECT_EQ(g.fpGrid.GetText(kNsc, rowOf(g, "E001")), "");
        g.cmdClose.click();
    });
    const auto texts = prompts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "The file " + huge +
                            " cannot be read as an Excel workbook: it is 2 GB, larger than a "
                            "declaration workbook can be (64 MB at most)");
    EXPECT_EQ(texts[1], "No sheet of a workbook is chosen: nothing was imported.");
}

// A workbook as Excel and LibreOffice write it, with a row's two neighbouring
// amounts in one record, whose length was then cut by six bytes: the second
// amount would be lost without a word and the last bytes of the record read
// as a short record of their own. The file is refused with the reason, the
// grid keeps what it had and Save stores nothing.
TEST_F(ImportTest, AWorkbookWithACellRecordCutShortIsRefusedWithTheReason) {
    xls::XlsSheet sheet{"Declarations", false, {}};
    const char* headings[] = {"Code", "Interest on NSC VIII / Declared",
                              "Interest on NSC VIII / Made"};
    for (std::uint32_t c = 0; c < 3; ++c) sheet.cells.push_back({0, c, vb::Variant(headings[c])});
    const std::pair<const char*, std::pair<double, double>> rows[] = {{"E001", {1500, 40000}},
                                                                      {"E002", {2500, 3000}}};
    for (std::uint32_t r = 1; r <= 2; ++r) {
        sheet.cells.push_back({r, 0, vb::Variant(rows[r - 1].first)});
        sheet.cells.push_back({r, 1, vb::Variant(rows[r - 1].second.first)});
        sheet.cells.push_back({r, 2, vb::Variant(rows[r - 1].second.second)});
    }
    const auto sound = xls::buildXlsWorkbook({sheet});
    std::vector<std::uint8_t> stream =
        xls::xlstest::workbookStreamOf(std::string(sound.file.begin(), sound.file.end()));
    const std::size_t run = xls::xlstest::joinNumbersIntoMulrk(stream, 1, 1);
    xls::xlstest::cutRecordLength(stream, run, 6);
    const std::string damaged = dbs.folder.file("cut.xls");
    std::ofstream(damaged, std::ios::binary) << xls::xlstest::fileWithWorkbookStream(stream);
    withGrid([&](frmMultipleEntryDeclaration& g) {
        importWith(damaged, [](frmimportDeclaration& w) {
            w.cmdShow.click();
            EXPECT_EQ(w.cmbSheetName.ListCount(), 0);
            w.cmdSave.click();
        });
        g.cmdImportFromExcel.click();
        for (const char* id : {"E001", "e002"}) {
            EXPECT_EQ(g.fpGrid.GetText(kNsc, rowOf(g, id)), "") << id;
            EXPECT_EQ(g.fpGrid.GetText(kNsc + 1, rowOf(g, id)), "") << id;
        }
        g.CmdSave.click();
    });
    const auto texts = prompts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find(damaged + " cannot be read as an Excel workbook: it is damaged (a "
                                      "record's length disagrees with its contents)"),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(stored(), "");
}

TEST_F(ImportTest, BlankCodesStopTheRunAfterTwoHundred) {
    std::vector<std::vector<std::string>> rows = {{"Code", "Interest on NSC VIII / Declared"}};
    for (int i = 0; i < 201; ++i) rows.push_back({"", "1"});
    rows.push_back({"E001", "8"});
    const std::string book = dbs.folder.file("gaps.xls");
    writeWorkbook(book, rows);
    withGrid([&](frmMultipleEntryDeclaration& g) {
        importWith(book, [](frmimportDeclaration& w) {
            w.cmdShow.click();
            w.cmdSave.click();
            EXPECT_EQ(w.rowsProcessed(), 201);
        });
        g.cmdImportFromExcel.click();
        EXPECT_EQ(g.fpGrid.GetText(kNsc, rowOf(g, "E001")), "");
        g.cmdClose.click();
    });
}

TEST_F(ImportTest, AThousandEmployeesLandWhole) {
    for (int i = 3; i <= 1000; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "E%04d", i);
        insertRow(*dbs.company, "Employee", {{"EmpId", std::string(id)}, {"FName", "N"}});
    }
    std::vector<std::vector<std::string>> rows = {
        {"Emp Code", "Interest on NSC VIII / Declared", "Interest on NSC VIII / Made"}};
    rows.push_back({"E001", "1", "1"});
    rows.push_back({"E002", "2", "2"});
    for (int i = 3; i <= 1000; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "E%04d", i);
        rows.push_back({id, std::to_string(i), std::to_string(i)});
    }
    const std::string book = dbs.folder.file("thousand.xls");
    writeWorkbook(book, rows);
    withGrid([&](frmMultipleEntryDeclaration& g) {
        EXPECT_EQ(g.fpGrid.MaxRows(), 1000);
        importWith(book, [](frmimportDeclaration& w) {
            w.cmdShow.click();
            w.cmdSave.click();
        });
        g.cmdImportFromExcel.click();
        g.CmdSave.click();
    });
    EXPECT_EQ(rowsText(*dbs.tds, "SELECT count(*), sum(Decalartion), sum(Actual) FROM " + table()),
              "1000|500500|500500");
}

// Cancel, Escape or closing the window while Process copies: Process and
// Cancel stay live as the rows go by, the grid is not redrawn meanwhile, and
// the copy stops with every cell as it was before the import -- also a cell
// written twice (E001 comes back) and one that held a value -- and the
// window closes.
TEST_F(ImportTest, StoppingTheCopyLeavesTheGridAsItWas) {
    const std::string book = dbs.folder.file("stopped.xls");
    writeWorkbook(book,
                  {{"Code", "Interest on NSC VIII / Declared", "Interest on NSC VIII / Remarks"},
                   {"E001", "10", "a"},
                   {"e002", "20", "b"},
                   {"E001", "30", "c"},
                   {"e002", "40", "d"},
                   {"E001", "50", "e"}});
    const struct {
        const char* how;
        std::function<void(frmimportDeclaration&)> stop;
    } cases[] = {
        {"Cancel", [](frmimportDeclaration& w) { w.cmdClose.click(); }},
        {"Escape", [](frmimportDeclaration& w) { w.pressKey(ui::vbKeyEscape); }},
        {"Close", [](frmimportDeclaration& w) { w.userClose(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        withGrid([&](frmMultipleEntryDeclaration& g) {
            const int r1 = rowOf(g, "E001"), r2 = rowOf(g, "e002");
            g.fpGrid.SetText(kNsc, r1, "77");
            g.fpGrid.SetText(kNsc + 2, r2, "old remark");
            bool stopped = false, drawnOnNextEvents = true;
            importWith(book, [&](frmimportDeclaration& w) {
                w.cmdShow.click();
                // After the third sheet row: E001 written twice, e002 once.
                driver->injectEvent(
                    [&] {
                        EXPECT_TRUE(w.copying());
                        EXPECT_TRUE(w.cmdSave.Enabled());
                        EXPECT_TRUE(w.cmdClose.Enabled());
                        EXPECT_FALSE(g.fpGrid.ReDraw());
                        EXPECT_EQ(g.fpGrid.GetText(kNsc, r1), "30");
                        w.cmdSave.click();  // a second Process does nothing
                        c.stop(w);
                        stopped = true;
                        // The copy stops at the end of this row: a DoEvents
                        // after it meets the grid drawn again.
                        driver->injectEvent([&] { drawnOnNextEvents = g.fpGrid.ReDraw(); });
                    },
                    2);
                w.cmdSave.click();
                EXPECT_EQ(w.rowsProcessed(), 0);
            });
            g.cmdImportFromExcel.click();
            EXPECT_TRUE(stopped);
            EXPECT_TRUE(drawnOnNextEvents) << "the copy went on past the row it was at";
            for (ui::Form* f : ui::Form::loadedForms())
                EXPECT_NE(f->Name(), "frmimportDeclaration");  // the window closed
            EXPECT_TRUE(g.fpGrid.ReDraw());
            EXPECT_EQ(g.fpGrid.GetText(kNsc, r1), "77");
            EXPECT_EQ(g.fpGrid.GetText(kNsc + 2, r1), "");
            EXPECT_EQ(g.fpGrid.GetText(kNsc, r2), "");
            EXPECT_EQ(g.fpGrid.GetText(kNsc + 2, r2), "old remark");
            g.cmdClose.click();
        });
    }
}

}  // namespace
}  // namespace tds::declarations_test

namespace tds::declarations_test {
namespace {

// A workbook whose fifth row cannot be read, however often it is tried.
class FailingRowImport : public frmimportDeclaration {
  protected:
    vb::Variant readCell(int sheet, int row, int col) const override {
        if (row == 5) throw vb::VbError(3001, "the row cannot be read");
        return frmimportDeclaration::readCell(sheet, row, col);
    }
};

TEST_F(ImportTest, AStepThatKeepsFailingIsTriedThreeTimesThenTheRunStopsAndSaysWhere) {
    const std::string book = dbs.folder.file("bad-row.xls");
    writeWorkbook(book, {{"Code", "Interest on NSC VIII / Declared"},
                         {"E001", "10"},
                         {"e002", "20"},
                         {"x", "0"},
                         {"E001", "99"}});
    DeclarationGrid target(nullptr, "fpGrid");
    target.MaxCols(kNsc);
    target.MaxRows(2);
    target.headerText(kNsc, 0, "Interest on NSC VIII");
    target.headerText(kNsc, 1, "Declared");
    target.SetText(0, 1, "E001");
    target.SetText(0, 2, "e002");
    FailingRowImport w;
    w.LoadCurrentOptions(target);
    w.prpDontShowColumns(",0,1,");
    driver->answerFileDialog(book);
    // Behind each message the grid is drawn as it stands, the rows copied so far.
    std::vector<bool> drawn;
    driver->whileMsgBoxIsUp([&](const std::string&) { drawn.push_back(target.ReDraw()); });
    driver->whenModal(
        "frmimportDeclaration",
        [](ui::Form& f) {
            auto& import = static_cast<FailingRowImport&>(f);
            import.cmdShow.click();
            import.cmdSave.click();
        },
        1);
    w.ShowModal();
    const auto texts = prompts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0],
              "Error 3001( 5 ) (the row cannot be read) in procedure ProcessRecords of "
              "Form frmImportingDataFromExcel");
    EXPECT_EQ(texts[3],
              "The import stopped at sheet row 5: the rows up to row 4 were copied "
              "into the grid.");
    EXPECT_EQ(target.GetText(kNsc, 1), "10");
    EXPECT_EQ(target.GetText(kNsc, 2), "20");
    EXPECT_EQ(w.rowsProcessed(), 3);
    EXPECT_EQ(drawn, std::vector<bool>(4, true));
    EXPECT_TRUE(target.ReDraw());
}

}  // namespace
}  // namespace tds::declarations_test

namespace tds::declarations_test {
namespace {

TEST_F(ImportTest, HiddenHeadsAreNotOffered) {
    withGrid([&](frmMultipleEntryDeclaration& g) {
        g.cmdSelectHeadings.click();
        g.lst.userCheck(2, true);  // only "Interest on NSC VIII"
        g.cmdHide.click();
        driver->whenModal<frmimportDeclaration>(
            "frmimportDeclaration",
            [](frmimportDeclaration& w) {
                ASSERT_EQ(w.Grid.Rows(), 4);
                EXPECT_EQ(w.Grid.TextMatrix(1, 2), "Interest on NSC VIII / Declared");
                EXPECT_EQ(w.Grid.TextMatrix(3, 2), "Interest on NSC VIII / Remarks");
                EXPECT_EQ(w.Grid.TextMatrix(1, 1), std::to_string(kNsc));
                w.cmdClose.click();
            },
            1);
        g.cmdImportFromExcel.click();
        g.cmdClose.click();
    });
}

}  // namespace
}  // namespace tds::declarations_test
