#pragma once
// The tests of tds gui: a copy of the folder tds demo makes, the
// component's context reset, the desktop frontend on a private X server, and
// where screenshots go.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/tds/gui_host.h"
#include "apps/tds/gui_test_support.h"
#include "apps/tds/host_connection.h"
#include "core/context.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_import_declaration.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "heads/frm_income_tax_settings.h"
#include "host/tds_main.h"
#include "platform/grid/spread.h"
#include "platform/os/component_folder.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "projection_windows/frm_tds_summary.h"
#include "return_support/frm_return_info.h"
#include "return_workbook/frm_quarterly_return.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {

// The loaded window of that name once it is ready for keys and clicks, or
// while it is on the screen: the kit's look-ups, by the names these tests use.
using ui::qt::testkit::readyWindow;
using ui::qt::testkit::shownWindow;

// The constraint dialog taken as it opens (every employee), with Enter.
inline ui::qt::testkit::Step constraintsAsTheyOpen() {
    return {"the constraint dialog is up", [] { return readyWindow("FrmSelectConstraints"); },
            [] { ui::qt::testkit::pressKey(ui::vbKeyReturn); }};
}

// In the employee dialog, as a clerk finds an employee: the id typed into
// "<< Emp ID >>" and Find clicked. The row Find chose; when it chose none,
// the test fails and the dialog is cancelled (nullptr).
inline ui::ListItem* findEmployee(FrmSelectEmployees& dialog, const std::string& id) {
    namespace kit = ui::qt::testkit;
    kit::click(dialog, dialog.txtSearchEmpCode);  // the placeholder goes
    kit::typeText(id);
    kit::click(dialog, dialog.cmdSearch);
    ui::ListItem* found = dialog.LstEmployees.SelectedItem();
    if (!found) {
        ADD_FAILURE() << "Find chose no row for " << id;
        kit::click(dialog, dialog.CmdCancel);
    }
    return found;
}

// The quarter dialog opened from the host's menu, `quarter` chosen and its
// button `go` clicked: "&Ok" builds the return, "Date of Tax Deductions"
// opens the dates window.
inline std::vector<ui::qt::testkit::Step> openReturn(
    const std::string& quarter, ui::CommandButton FrmReturnInfo::*go = &FrmReturnInfo::CmdOk) {
    namespace kit = ui::qt::testkit;
    return {{"choose the return", [] { return true; },
             [] { EXPECT_TRUE(kit::chooseHostMenuEntry("Re&turn...")); }},
            {"the quarter dialog is up",
             [] { return readyWindow<FrmReturnInfo>("FrmReturnInfo") != nullptr; },
             [quarter, go] {
                 auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
                 EXPECT_TRUE(kit::chooseComboItem(d, d.CmbQuarter, quarter));
                 kit::click(d, d.*go);
             }}};
}

// The return workbook once its build has run to its end; nullptr before.
inline FrmQuarterlyReturn* builtReturn() {
    auto* w = readyWindow<FrmQuarterlyReturn>("FrmQuarterlyReturn");
    return w && w->BuildCompleted() ? w : nullptr;
}

// The first quarter's workbook built from the host's menu, and the tab of
// `sheet` clicked once the build has run to its end.
inline std::vector<ui::qt::testkit::Step> openFirstQuarterSheet(const std::string& sheet) {
    std::vector<ui::qt::testkit::Step> steps = openReturn("Quarter 1 (April-June)");
    steps.push_back({"the workbook is built", [] { return builtReturn() != nullptr; },
                     [sheet] {
                         auto& w = *builtReturn();
                         EXPECT_TRUE(ui::qt::testkit::clickSheetTab(w, w.fpSpread1, sheet));
                     }});
    return steps;
}

// Export to Excel with no program to open the workbook, as a clerk meets it,
// from the click on the window's export button: the message says no program
// opens the file (the screen is kept as `shot`) and is closed with Enter.
// `during` and `after` get what `seen` gives of the window while the message
// is up and once it has gone; then the window's `close` is clicked.
template <class F, class Seen, class Seeing>
std::vector<ui::qt::testkit::Step> exportWithNoProgramToOpenIt(const std::string& window, Seen seen,
                                                               Seeing& during, Seeing& after,
                                                               ui::CommandButton F::*close,
                                                               const std::string& shot) {
    namespace kit = ui::qt::testkit;
    return {{"the message says where the workbook is", [] { return kit::messageBox().has_value(); },
             [=, &during] {
                 EXPECT_NE(
                     kit::messageBox()->text.find("No program on this computer opens the file"),
                     std::string::npos);
                 kit::redraw();
                 EXPECT_TRUE(kit::grabScreen(shot));
                 during = seen(*shownWindow<F>(window));
                 kit::pressKey(ui::vbKeyReturn);
             }},
            {"the message is gone", [=] { return readyWindow<F>(window) != nullptr; },
             [=, &after] {
                 F& w = *readyWindow<F>(window);
                 kit::redraw();
                 after = seen(w);
                 kit::click(w, w.*close);
             }}};
}

// A clerk's step: once the window of that name is ready, a click on its button.
template <class F>
ui::qt::testkit::Step clickOnceUp(const std::string& window, ui::CommandButton F::*button) {
    return {window + " is up", [window] { return readyWindow<F>(window) != nullptr; },
            [window, button] {
                F& f = *readyWindow<F>(window);
                ui::qt::testkit::click(f, f.*button);
            }};
}

// The multiple-entry declaration grid once it is ready; nullptr before.
inline frmMultipleEntryDeclaration* multipleEntry() {
    return readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
}

// A clerk's visit to the multiple-entry grid: the declarations chosen from
// the host's menu and "All Employees Declaration" clicked; then `inGrid`,
// which ends by closing the grid; then the employee list closed.
inline std::vector<ui::qt::testkit::Step> inMultipleEntry(
    std::vector<ui::qt::testkit::Step> inGrid) {
    std::vector<ui::qt::testkit::Step> steps{
        {"open the declarations", [] { return true; },
         [] { EXPECT_TRUE(ui::qt::testkit::chooseHostMenuEntry("&Declarations...")); }},
        clickOnceUp("FrmDeclarationEmployeeList", &FrmDeclarationEmployeeList::cmdShowAllDetails)};
    steps.insert(steps.end(), inGrid.begin(), inGrid.end());
    steps.push_back(
        clickOnceUp("FrmDeclarationEmployeeList", &FrmDeclarationEmployeeList::cmdClose));
    steps.push_back({"the employee list is closed",
                     [] { return !shownWindow("FrmDeclarationEmployeeList"); }, [] {}});
    return steps;
}

// The income-tax settings once they are ready; nullptr before.
inline frmIncomeTaxSettings* settingsWindow() {
    return readyWindow<frmIncomeTaxSettings>("frmIncomeTaxSettings");
}

// A clerk's visit to the income-tax settings: opened from the host's menu,
// `inWindow` (which ends by closing them, with Save or Cancel), and the
// window gone with no message left on the screen.
inline std::vector<ui::qt::testkit::Step> inSettings(std::vector<ui::qt::testkit::Step> inWindow) {
    namespace kit = ui::qt::testkit;
    std::vector<kit::Step> steps{
        {"open the settings", [] { return true; },
         [] { EXPECT_TRUE(kit::chooseHostMenuEntry("Income-tax &Settings...")); }}};
    steps.insert(steps.end(), inWindow.begin(), inWindow.end());
    steps.push_back({"the settings are closed",
                     [] { return !shownWindow("frmIncomeTaxSettings") && !kit::messageBox(); },
                     [] {}});
    return steps;
}

// A clerk's keys, as a keyboard sends them. The host's menu opened by its
// access letter (Alt+T) and its entry of `letter` (a capital, as the key is
// named) chosen.
inline ui::qt::testkit::Step fromMenu(char letter) {
    namespace kit = ui::qt::testkit;
    return {std::string("the menu's entry ") + letter, [] { return kit::hostWindowOpen(); },
            [letter] {
                kit::pressKey('T', ui::vbAltMask);
                kit::pressKey(letter);
            }};
}

// Tab pressed until the focus is on `target` (a grid, whose cells Tab
// walks, is left with Ctrl+Tab as a clerk leaves it); false when the focus
// does not get there within `limit` presses.
inline bool tabTo(const ui::Form& w, const ui::Control& target, int limit = 40) {
    namespace kit = ui::qt::testkit;
    for (int i = 0; i < limit && kit::focusedControl(w) != &target; ++i) {
        const bool inGrid = dynamic_cast<const grid::Spread*>(kit::focusedControl(w)) != nullptr;
        kit::pressKey(ui::vbKeyTab, inGrid ? ui::vbCtrlMask : 0);
    }
    return kit::focusedControl(w) == &target;
}

// Tab to the button, and Space presses it.
inline void pressButton(const ui::Form& w, const ui::Control& button) {
    ASSERT_TRUE(tabTo(w, button)) << button.Name() << " is not reached by Tab";
    ui::qt::testkit::pressKey(ui::vbKeySpace);
}

// Once the window of that name is ready for keys, `keys` pressed in it. Not
// while a run is under way: what a person presses then reaches only the
// buttons that stop it.
template <class F>
ui::qt::testkit::Step inWindow(const std::string& name, std::function<void(F&)> keys) {
    return {name + " is up",
            [name] { return !ui::runUnderWay() && readyWindow<F>(name) != nullptr; },
            [name, keys] { keys(*readyWindow<F>(name)); }};
}

// The declarations of an employee opened from the host's menu by its keys:
// the employee list's Down pressed `below` times (0: the first employee),
// then Enter.
inline std::vector<ui::qt::testkit::Step> declarationsOf(int below) {
    namespace kit = ui::qt::testkit;
    return {fromMenu('D'),
            inWindow<FrmDeclarationEmployeeList>("FrmDeclarationEmployeeList", [below](auto&) {
                for (int i = 0; i < below; ++i) kit::pressKey(ui::vbKeyDown);
                kit::pressKey(ui::vbKeyReturn);
            })};
}

// The same, and a new declaration begun there with Alt+N.
inline std::vector<ui::qt::testkit::Step> newDeclarationOf(int below) {
    std::vector<ui::qt::testkit::Step> steps = declarationsOf(below);
    steps.push_back(inWindow<frmDecalarationList>(
        "frmDecalarationList", [](auto&) { ui::qt::testkit::pressKey('N', ui::vbAltMask); }));
    return steps;
}

// The selection dialogs of a run, as they open: every employee (the dialog
// opens with "All Employees" ticked), or the first employee alone (Space
// unticks "All Employees" and ticks the row under it).
inline std::vector<ui::qt::testkit::Step> chooseEmployees(bool firstAlone) {
    namespace kit = ui::qt::testkit;
    return {inWindow<FrmSelectConstraints>("FrmSelectConstraints",
                                           [](auto&) { kit::pressKey(ui::vbKeyReturn); }),
            inWindow<FrmSelectEmployees>("FrmSelectEmployees", [firstAlone](FrmSelectEmployees& d) {
                EXPECT_TRUE(d.LstEmployees.item(1).Checked());
                if (firstAlone) {
                    ASSERT_TRUE(tabTo(d, d.LstEmployees));
                    kit::pressKey(ui::vbKeyHome);
                    kit::pressKey(ui::vbKeySpace);
                    kit::pressKey(ui::vbKeyDown);
                    kit::pressKey(ui::vbKeySpace);
                }
                kit::pressKey(ui::vbKeyReturn);
            })};
}

// The multiple-entry grid's import window, once it is up.
inline frmimportDeclaration* importWindow() {
    return readyWindow<frmimportDeclaration>("frmimportDeclaration");
}

// The steps that open `workbook` in the multiple-entry grid's import: the
// grid's import button, the window's Show, the file dialog answered.
inline std::vector<ui::qt::testkit::Step> openingImportOf(const std::string& workbook) {
    namespace kit = ui::qt::testkit;
    auto grid = [] {
        return readyWindow<frmMultipleEntryDeclaration>("frmMultipleEntryDeclaration");
    };
    return {{"the grid is up", [grid] { return grid() != nullptr; },
             [grid] { kit::click(*grid(), grid()->cmdImportFromExcel); }},
            {"the import window is up", [] { return importWindow() != nullptr; },
             [] { kit::click(*importWindow(), importWindow()->cmdShow); }},
            {"the file dialog is up", [] { return kit::fileDialog().has_value(); },
             [workbook] { EXPECT_TRUE(kit::acceptFileDialog(workbook)); }}};
}

// The steps of several parts of a visit, one after the other.
inline std::vector<ui::qt::testkit::Step> joined(
    std::vector<std::vector<ui::qt::testkit::Step>> parts) {
    std::vector<ui::qt::testkit::Step> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = ui::qt::testkit::startDisplay(); !why.empty()) GTEST_SKIP() << why;
        folder = makeDemoFolder("tds-gui-");
        os::setComponentFolder(folder.string());
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
    }
    void TearDown() override {
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static std::string screenshot(const std::string& name) { return screenshotFile(name); }
    std::filesystem::path folder;
};

// tds gui's window on the demo folder, with the component connected as the
// payroll program connects it.
class HostGuiTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (IsSkipped()) return;
        opened = openDataFolder(folder.string());
        tdsMain = std::make_unique<TDSMain>();
        connectComponent(*tdsMain, opened);
    }
    void TearDown() override {
        tdsMain.reset();
        opened = {};
        GuiTest::TearDown();
    }
    // Runs the steps in tds gui's window; the host window is closed after them.
    std::string tour(std::vector<ui::qt::testkit::Step> steps) {
        namespace kit = ui::qt::testkit;
        steps.insert(steps.begin(),
                     {"the host window is up", [] { return kit::hostWindowOpen(); }, [] {}});
        steps.push_back({"close the host window", [] { return kit::hostWindowOpen(); },
                         [] { kit::closeHostWindow(); }});
        return kit::runScript(steps, [&] { runGuiWindow(*tdsMain, opened); });
    }
    // The projection summary as the payroll program opens it after a
    // projection of the year, on the first projection report.
    frmTDSSummary& projectionSummary() {
        vb::Variant label(std::static_pointer_cast<vb::Object>(
            std::make_shared<ui::Label>(nullptr, "lblProjection")));
        bool projected = true;
        tdsMain->ShowTDSAdjustment();
        tdsMain->ShowESSModule(label, projected);
        auto& s = ui::defaultInstance<frmTDSSummary>();
        s.SelectedReport("rptPROJECTION1");
        return s;
    }
    OpenedFolder opened;
    std::unique_ptr<TDSMain> tdsMain;
};

}  // namespace tds::app
