// The declaration import as a clerk uses it on the desktop: a workbook saved
// by LibreOffice chosen in the file dialog, a heading the import does not
// match by itself mapped by a double click on its row of the mapping grid and
// a pick from the list, Process, and the grid's Save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "declarations/frm_import_declaration.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/grid/spread.h"
#include "platform/os/event_pump.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_controls.h"
#include "platform/xls/reader_stand_in_test.h"
#include "platform/xls/xls_reader.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

// The component connected to the demo folder, as the payroll program connects it.
class GuiImportTest : public HostGuiTest {
  protected:
    // A workbook LibreOffice saved (platform/xls/testdata), copied into the
    // test's folder as a clerk's file.
    std::string clerksWorkbook(const std::string& name) const {
        const char* source = std::getenv("TDS_SOURCE_DIR");
        const std::filesystem::path from =
            std::filesystem::path(source && *source ? source : TDS_SOURCE_DIR) /
            "platform/xls/testdata" / name;
        const std::filesystem::path to = folder / name;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }
    // The declared amount of a head stored for the employee on the grid's date.
    std::string declared(const std::string& empId, const std::string& head) {
        auto rs = opened.databases.tds->OpenRecordset(
            "SELECT Decalartion FROM tblDeclaration20162017 WHERE Empid = ? AND TDSHead = ? AND "
            "DOT = ?",
            empId, head, gridDate);
        return rs.Eof() ? "none" : rs["Decalartion"].toString();
    }

    vb::Date gridDate{};
};

// The mapping row (from 1) whose "Head" reads `head`; 0 when none does.
int mappingRow(const frmimportDeclaration& w, const std::string& head) {
    for (int row = 1; row < w.Grid.Rows(); ++row)
        if (w.Grid.TextMatrix(row, 2) == head) return row;
    return 0;
}

// While the chosen workbook is read, the window says so and shows the
// hourglass (it paints and stays live meanwhile). A workbook chosen next
// that is too large is refused at once, the window behind the message
// showing no match of the workbook before. The sheet's "LIC Paid"
// does not read as any column of the grid, so the clerk maps it by hand to
// "Life Insurance Premium / Declared": a double click on that row opens the
// pick list, he picks "LIC Paid" and Ok. The matched heading ("Interest on
// NSC VIII / Declared") comes along by itself; after Process and Save both
// amounts of the sheet's employees are stored.
TEST_F(GuiImportTest, AHeadingMappedByADoubleClickAndThePickListIsImportedAndSaved) {
    const std::string workbook = clerksWorkbook("libreoffice-formatted-rows.xls");
    const std::string lipHead = "Life Insurance Premium / Declared";
    // A workbook padded to two gigabytes (sparse), as a file a clerk picks
    // by mistake.
    const std::string huge = (folder / "huge.xls").string();
    std::filesystem::copy_file(workbook, huge);
    std::filesystem::resize_file(huge, std::uintmax_t{2} << 30);
    int lipRow = 0, nscRow = 0;
    // The workbook's reading process waits until the test lets it go on: the
    // window is seen while the workbook is being read.
    const xls::xlstest::HeldReader held(folder.string());
    xls::XlsWorkbook::setStandInReader(held.program);
    frmMultipleEntryDeclaration grid;
    auto gridReady = [] {
        return readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
    };
    const std::string failure = kit::runScript(
        {{"the grid is up", [&] { return gridReady() != nullptr; },
          [&] {
              gridDate = grid.dtp1.date();
              kit::click(grid, grid.cmdImportFromExcel);
          }},
         {"the import window is up", [] { return importWindow() != nullptr; },
          [] {
              auto& w = *importWindow();
              kit::clickLater(w, w.cmdShow);
          }},
         {"the file dialog is up", [] { return kit::fileDialog().has_value(); },
          [&] { EXPECT_TRUE(kit::acceptFileDialog(workbook)); }},
         {"the window says the workbook is being read",
          [] {
              return importWindow() &&
                     kit::widgetOf(*importWindow(), importWindow()->lblCap)->text ==
                         "Pls wait opening excel file...." &&
                     kit::busyPointer();
          },
          [&] {
              EXPECT_TRUE(kit::grabScreen(screenshot("import_reading")));
              held.release();
              xls::XlsWorkbook::setStandInReader("");
          }},
         {"the workbook's headings are matched",
          [] { return importWindow() && importWindow()->List.ListCount() > 0; },
          [&] {
              auto& w = *importWindow();
              nscRow = mappingRow(w, "Interest on NSC VIII / Declared");
              EXPECT_EQ(w.Grid.TextMatrix(nscRow, 4), "Interest on NSC VIII / Declared");
              kit::clickLater(w, w.cmdShow);
          }},
         {"the file dialog is up again", [] { return kit::fileDialog().has_value(); },
          [&] { EXPECT_TRUE(kit::acceptFileDialog(huge)); }},
         {"the workbook too large is refused", [] { return kit::messageBox().has_value(); },
          [&] {
              auto& w = *shownWindow<frmimportDeclaration>("frmimportDeclaration");
              EXPECT_NE(kit::messageBox()->text.find("it is 2 GB, larger than a declaration "
                                                     "workbook can be (64 MB at most)"),
                        std::string::npos)
                  << kit::messageBox()->text;
              // Behind the message the window shows no match of the workbook
              // before, and no longer says it is opening one.
              EXPECT_EQ(kit::gridCell(w, w.Grid, 5, nscRow + 1)->text,
                        "Double Click to Select the list");
              EXPECT_EQ(kit::widgetOf(w, w.lblCap)->text, "");
              EXPECT_TRUE(kit::grabScreen(screenshot("import_refused")));
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the refusal is answered", [] { return importWindow() && !kit::messageBox(); },
          [] {
              auto& w = *importWindow();
              kit::clickLater(w, w.cmdShow);
          }},
         {"the file dialog is up a third time", [] { return kit::fileDialog().has_value(); },
          [&] { EXPECT_TRUE(kit::acceptFileDialog(workbook)); }},
         {"the sheet's headings are read",
          [] { return importWindow() && importWindow()->List.ListCount() > 0; },
          [&] {
              auto& w = *importWindow();
              EXPECT_EQ(w.cmbSheetName.Text(), "Declarations");
              EXPECT_EQ(w.Grid.TextMatrix(mappingRow(w, "Interest on NSC VIII / Declared"), 4),
                        "Interest on NSC VIII / Declared");
              lipRow = mappingRow(w, lipHead);
              ASSERT_GT(lipRow, 0);
              EXPECT_EQ(w.Grid.TextMatrix(lipRow, 4), "Double Click to Select the list");
              // The flex grid's row r and column c are (c + 1, r + 1) to the kit.
              kit::doubleClickGridCell(w, w.Grid, 5, lipRow + 1);
          }},
         {"the pick list is open",
          [] {
              return importWindow() &&
                     kit::widgetOf(*importWindow(), importWindow()->PicList)->visible;
          },
          [&] {
              auto& w = *importWindow();
              EXPECT_EQ(w.Grid.Row(), lipRow) << "the double click's row is the current one";
              EXPECT_EQ(w.List.ListIndex(), 0) << "None chosen at first";
              int lic = -1;
              for (int i = 0; i < w.List.ListCount(); ++i)
                  if (w.List.List(i) == "LIC Paid") lic = i;
              ASSERT_GE(lic, 0);
              EXPECT_TRUE(kit::clickListItem(w, w.List, lic));
              EXPECT_TRUE(kit::grab(&w, screenshot("import_pick_list")));
              kit::click(w, w.cmdListOk);
          }},
         {"the row is mapped",
          [&] {
              return importWindow() &&
                     !kit::widgetOf(*importWindow(), importWindow()->PicList)->visible;
          },
          [&] {
              auto& w = *importWindow();
              kit::redraw();
              EXPECT_EQ(w.Grid.TextMatrix(lipRow, 4), "LIC Paid");
              EXPECT_EQ(kit::gridCell(w, w.Grid, 5, lipRow + 1)->text, "LIC Paid");
              EXPECT_TRUE(kit::grab(&w, screenshot("import_mapped")));
              kit::click(w, w.cmdSave);
          }},
         {"the import window has closed", [&] { return gridReady() != nullptr && !importWindow(); },
          [&] { kit::click(grid, grid.CmdSave); }}},
        [&] { grid.ShowModal(); });
    xls::XlsWorkbook::setStandInReader("");
    EXPECT_EQ(failure, "");
    // The pick's column and the matched one, for each employee of the sheet.
    EXPECT_EQ(declared("E0001", "T14-1-21"), "12000");
    EXPECT_EQ(declared("E0002", "T14-1-21"), "8000");
    EXPECT_EQ(declared("E0003", "T14-1-21"), "6000");
    EXPECT_EQ(declared("E0001", "T6-4"), "1500");
    EXPECT_EQ(declared("E0002", "T6-4"), "2500");
}

// A workbook that takes long to open (its reader hung): while the window
// says "Pls wait opening excel file....", a click on Process does nothing and
// Escape counts as Cancel: the reading process ends at once, the window
// closes, the grid is as it was, and nothing of the open comes later (the
// grid's own Cancel then closes it without a word).
TEST_F(GuiImportTest, EscapeWhileAWorkbookOpensEndsItsReaderAndClosesTheWindow) {
    const std::string workbook = clerksWorkbook("libreoffice-formatted-rows.xls");
    const std::string pidFile = (folder / "reader.pid").string();
    xls::XlsWorkbook::setStandInReader(xls::xlstest::hungReader(folder.string(), pidFile));
    pid_t reader = 0;
    std::chrono::steady_clock::time_point escaped;
    std::string before;
    frmMultipleEntryDeclaration grid;
    auto gridReady = [] {
        return readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
    };
    const std::string failure = kit::runScript(
        joined({{{"the grid is up", [&] { return gridReady() != nullptr; },
                  [&] {
                      before = grid.fpGrid.GetText(2, 1);
                      kit::click(grid, grid.cmdImportFromExcel);
                  }}},
                {{"the import window is up", [] { return importWindow() != nullptr; },
                  [] { kit::clickLater(*importWindow(), importWindow()->cmdShow); }},
                 {"the file dialog is up", [] { return kit::fileDialog().has_value(); },
                  [&] { EXPECT_TRUE(kit::acceptFileDialog(workbook)); }},
                 {"the window says the workbook is opening and its reader runs",
                  [&] {
                      return importWindow() && importWindow()->opening() &&
                             kit::widgetOf(*importWindow(), importWindow()->lblCap)->text ==
                                 "Pls wait opening excel file...." &&
                             xls::xlstest::hungReaderId(pidFile) > 0;
                  },
                  [&] {
                      reader = xls::xlstest::hungReaderId(pidFile);
                      auto& w = *importWindow();
                      kit::click(w, w.cmdSave);
                      kit::pressKey(ui::vbKeyEscape);
                      escaped = std::chrono::steady_clock::now();
                  }},
                 {"the import window has closed",
                  [&] {
                      // At once, not when the hung reader's own time runs out
                      // minutes later: a bound far above a loaded machine's.
                      if (std::chrono::steady_clock::now() - escaped > std::chrono::seconds(30)) {
                          ADD_FAILURE() << "30 s after Escape the workbook is still opening";
                          return true;
                      }
                      return gridReady() != nullptr && !importWindow();
                  },
                  [&] {
                      EXPECT_EQ(::kill(reader, 0), -1) << "the reader still runs";
                      EXPECT_EQ(grid.fpGrid.GetText(2, 1), before);
                      EXPECT_FALSE(kit::messageBox().has_value());
                      kit::click(grid, grid.cmdClose);
                  }}}}),
        [&] { grid.ShowModal(); });
    xls::XlsWorkbook::setStandInReader("");
    EXPECT_EQ(failure, "");
    EXPECT_GT(reader, 0);
}

// A workbook LibreOffice saved whose workbook stream is exactly the
// container's mini-stream cut-off (4,096 bytes) opens, its heading "Interest
// on NSC VIII / Declared" is matched by itself, and Process and Save store
// the amounts of its four employees. The mapping grid's rows are as tall as
// the declaration grid's behind it, so the window shows most of its rows.
TEST_F(GuiImportTest, AWorkbookAtTheContainersCutOffOpensMapsAndImports) {
    const std::string workbook = clerksWorkbook("libreoffice-4096-byte-stream.xls");
    frmMultipleEntryDeclaration grid;
    auto gridReady = [] {
        return readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
    };
    const std::string failure = kit::runScript(
        joined({openingImportOf(workbook),
                {{"the workbook's headings are matched",
                  [] { return importWindow() && importWindow()->List.ListCount() > 0; },
                  [&] {
                      gridDate = grid.dtp1.date();
                      auto& w = *importWindow();
                      const int nscRow = mappingRow(w, "Interest on NSC VIII / Declared");
                      ASSERT_GT(nscRow, 0);
                      EXPECT_EQ(w.Grid.TextMatrix(nscRow, 4), "Interest on NSC VIII / Declared");
                      kit::redraw();
                      const auto mapping = kit::gridCell(w, w.Grid, 3, 2);
                      const auto declarations = kit::gridCell(grid, grid.fpGrid, 1, 1);
                      ASSERT_TRUE(mapping && declarations);
                      EXPECT_EQ(mapping->height, declarations->height);
                      int shown = 0;
                      for (int row = 2; row <= w.Grid.Rows(); ++row)
                          shown += kit::gridCell(w, w.Grid, 3, row)->shown;
                      EXPECT_GE(shown, 15) << "of " << w.Grid.Rows() - 1 << " mapping rows";
                      EXPECT_TRUE(kit::grab(&w, screenshot("import_mapping_rows")));
                      kit::click(w, w.cmdSave);
                  }},
                 {"the import window has closed",
                  [&] { return gridReady() != nullptr && !importWindow(); },
                  [&] { kit::click(grid, grid.CmdSave); }}}}),
        [&] { grid.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(declared("E0001", "T6-4"), "1001");
    EXPECT_EQ(declared("E0003", "T6-4"), "1003");
    EXPECT_EQ(declared("E0004", "T6-4"), "2000");
}

// The pick list from the keyboard: opened by a double click on a mapping
// row, it has the focus, so Down, Down and Enter choose its third entry for
// that row while the mapping grid stays where it was; Escape closes it
// without a choice, the window open; a double click on an entry chooses it.
TEST_F(GuiImportTest, ThePickListTakesTheKeysAndWritesToTheRowDoubleClicked) {
    const std::string workbook = clerksWorkbook("libreoffice-formatted-rows.xls");
    int lipRow = 0, lic = -1;
    std::vector<std::string> seen, before, after;
    auto mappings = [](const frmimportDeclaration& w) {
        std::vector<std::string> shown;
        for (int row = 1; row < w.Grid.Rows(); ++row) shown.push_back(w.Grid.TextMatrix(row, 4));
        return shown;
    };
    frmMultipleEntryDeclaration grid;
    auto pickOpen = [] {
        return importWindow() && kit::widgetOf(*importWindow(), importWindow()->PicList)->visible;
    };
    auto pickClosed = [] {
        return importWindow() && !kit::widgetOf(*importWindow(), importWindow()->PicList)->visible;
    };
    const std::string failure = kit::runScript(
        joined({openingImportOf(workbook),
                {{"the sheet's headings are read",
                  [] { return importWindow() && importWindow()->List.ListCount() > 2; },
                  [&] {
                      auto& w = *importWindow();
                      lipRow = mappingRow(w, "Life Insurance Premium / Declared");
                      ASSERT_GT(lipRow, 1);
                      for (int i = 0; i < w.List.ListCount(); ++i)
                          if (w.List.List(i) == "LIC Paid") lic = i;
                      // What the keys will choose, the list's third entry, in the row
                      // double-clicked.
                      before = mappings(w);
                      before[static_cast<std::size_t>(lipRow - 1)] = w.List.List(2);
                      kit::doubleClickGridCell(w, w.Grid, 5, lipRow + 1);
                  }},
                 {"the pick list is open", pickOpen,
                  [&] {
                      auto& w = *importWindow();
                      EXPECT_EQ(kit::focusedControl(w), &w.List);
                      kit::pressKey(ui::vbKeyDown);
                      kit::pressKey(ui::vbKeyDown);
                      EXPECT_EQ(w.Grid.Row(), lipRow) << "the keys moved the mapping grid";
                      kit::pressKey(ui::vbKeyReturn);
                  }},
                 {"the keys' choice is made", pickClosed,
                  [&] {
                      auto& w = *importWindow();
                      after = mappings(w);
                      seen.push_back(w.Grid.TextMatrix(lipRow, 4));
                      kit::doubleClickGridCell(w, w.Grid, 5, lipRow + 1);
                  }},
                 {"the pick list is open again", pickOpen, [] { kit::pressKey(ui::vbKeyEscape); }},
                 {"Escape closed it", pickClosed,
                  [&] {
                      auto& w = *importWindow();
                      seen.push_back(w.Grid.TextMatrix(lipRow, 4));
                      kit::doubleClickGridCell(w, w.Grid, 5, lipRow + 1);
                  }},
                 {"the pick list is open a third time", pickOpen,
                  [&] {
                      auto& w = *importWindow();
                      ASSERT_GE(lic, 0);
                      EXPECT_TRUE(kit::doubleClickListItem(w, w.List, lic));
                  }},
                 {"the double click's choice is made", pickClosed,
                  [&] {
                      auto& w = *importWindow();
                      seen.push_back(w.Grid.TextMatrix(lipRow, 4));
                      kit::click(w, w.cmdClose);
                  }},
                 {"the import window has closed", [] { return !importWindow(); },
                  [&] { kit::click(grid, grid.cmdClose); }}}}),
        [&] { grid.ShowModal(); });
    EXPECT_EQ(failure, "");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(after, before) << "Enter mapped another row, or nothing";
    EXPECT_EQ(seen[1], seen[0]) << "Escape changed the mapping";
    EXPECT_EQ(seen[2], "LIC Paid");
}

// A sheet of 20,000 rows of declarations (the demo's employees over and over,
// an amount in "Interest on NSC VIII / Declared"), stopped while Process
// copies it: by Escape, by a click on Cancel, by the window's close box. As
// the rows go by the window shows the row reached and Process and Cancel are
// live; once stopped the window closes and every cell of the grid's column
// is as it was before the import.
TEST_F(GuiImportTest, ALongCopyIsStoppedByEscapeCancelOrCloseWithTheGridAsItWas) {
    frmMultipleEntryDeclaration grid;
    const std::string workbook = (folder / "long.xls").string();
    int nsc = 0;
    std::vector<std::string> before;
    std::vector<std::vector<std::string>> after;
    auto column = [&] {
        std::vector<std::string> texts;
        for (int row = 1; row <= grid.fpGrid.MaxRows(); ++row)
            texts.push_back(grid.fpGrid.GetText(0, row) + "=" + grid.fpGrid.GetText(nsc, row));
        return texts;
    };
    auto copying = [] {
        auto* w = shownWindow<frmimportDeclaration>("frmimportDeclaration");
        return w && w->copying() &&
               kit::widgetOf(*w, w->lblDisplay)->text.starts_with("Processing....  ");
    };
    using Stop = std::function<void(frmimportDeclaration&)>;
    const Stop stops[] = {
        [](frmimportDeclaration&) { kit::pressKey(ui::vbKeyEscape); },
        [](frmimportDeclaration& w) { kit::click(w, w.cmdClose); },
        [](frmimportDeclaration& w) { kit::closeWindow(w); },
    };
    // The copy lets the events through after each row; here each row also
    // takes a few milliseconds, so that even an optimised build is still
    // copying when the script looks.
    struct SlowRows {
        int hook = os::addDoEventsHook([] {
            auto* w = shownWindow<frmimportDeclaration>("frmimportDeclaration");
            if (w && w->copying()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        ~SlowRows() { os::removeDoEventsHook(hook); }
    } slowRows;
    std::vector<kit::Step> steps = {
        {"the grid is up", [] { return multipleEntry() != nullptr; },
         [&] {
             for (int col = 2; col <= grid.fpGrid.MaxCols() && !nsc; ++col)
                 if (grid.fpGrid.headerText(col, 0) == "Interest on NSC VIII" &&
                     grid.fpGrid.headerText(col, 1) == "Declared")
                     nsc = col;
             ASSERT_GT(nsc, 0);
             grid::Spread sheet(nullptr, "sheet");
             sheet.MaxRows(20000);
             sheet.MaxCols(2);
             sheet.SetText(1, 1, "Emp Code");
             sheet.SetText(2, 1, "Interest on NSC VIII / Declared");
             for (int row = 2; row <= 20000; ++row) {
                 sheet.SetText(1, row,
                               grid.fpGrid.GetText(0, (row - 2) % grid.fpGrid.MaxRows() + 1));
                 sheet.SetValue(2, row, vb::Variant(static_cast<double>(row)));
             }
             ASSERT_TRUE(sheet.ExportToExcel(workbook, "Declarations", ""));
             grid.fpGrid.SetText(nsc, 1, "4321");  // a cell that holds an amount
             before = column();
         }}};
    for (const Stop& stop : stops) {
        for (const kit::Step& step : openingImportOf(workbook)) steps.push_back(step);
        steps.push_back({"the heading is matched",
                         [] { return importWindow() && importWindow()->List.ListCount() > 0; },
                         [] { kit::clickLater(*importWindow(), importWindow()->cmdSave); }});
        steps.push_back({"the copy is under way", copying, [stop] {
                             auto& w = *shownWindow<frmimportDeclaration>("frmimportDeclaration");
                             EXPECT_TRUE(kit::widgetOf(w, w.cmdSave)->enabled);
                             EXPECT_TRUE(kit::widgetOf(w, w.cmdClose)->enabled);
                             stop(w);
                         }});
        steps.push_back({"the import window has closed",
                         [] {
                             return multipleEntry() &&
                                    !shownWindow<frmimportDeclaration>("frmimportDeclaration");
                         },
                         [&] { after.push_back(column()); }});
    }
    steps.push_back({"close the grid", [] { return multipleEntry() != nullptr; },
                     [&] { kit::click(grid, grid.cmdClose); }});
    const std::string failure = kit::runScript(steps, [&] { grid.ShowModal(); });
    EXPECT_EQ(failure, "");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before) << "Escape";
    EXPECT_EQ(after[1], before) << "Cancel";
    EXPECT_EQ(after[2], before) << "the close box";
}

// A double click on a cell reaches the grid's DblClick, once, in every kind
// of grid: the flex grid, and the spreadsheet grid in its frozen column and
// in its scrolling part. The cell's press makes it the flex grid's current one.
TEST_F(GuiImportTest, EveryGridKindHearsADoubleClickOnACellOnce) {
    class FrmGrids : public ui::Form {
      public:
        FrmGrids() : Form("FrmGrids") {
            Width(9000);
            Height(6000);
            flex.Move(120, 120, 4000, 2400);
            flex.Cols(3);
            flex.Rows(5);
            spread.Move(120, 2700, 8000, 2400);
            spread.MaxCols(6);
            spread.MaxRows(5);
            spread.ColsFrozen(1);
            flex.onDblClick = [this] { heard += "flex row " + std::to_string(flex.Row()) + ";"; };
            spread.onDblClick = [this] { heard += "spread;"; };
        }
        ui::FlexGrid flex{this, "flex"};
        grid::Spread spread{this, "spread"};
        std::string heard;
    } form;
    const std::string failure = kit::runScript(
        {{"the window is up", [&] { return kit::windowReady(form); },
          [&] {
              kit::doubleClickGridCell(form, form.flex, 2, 4);    // row 3, column 1
              kit::doubleClickGridCell(form, form.spread, 1, 2);  // the frozen column
              kit::doubleClickGridCell(form, form.spread, 4, 3);
          }},
         {"the double clicks are heard",
          [&] { return std::count(form.heard.begin(), form.heard.end(), ';') >= 3; },
          [&] {
              EXPECT_EQ(form.heard, "flex row 3;spread;spread;");
              kit::closeWindow(form);
          }}},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::app
