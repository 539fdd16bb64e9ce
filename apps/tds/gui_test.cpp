// tds gui on a private X server: the host's menu, and every built window of
// the component opened through it, drawn as its model says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "core/context.h"
#include "core/frm_crystal_report_preview.h"
#include "core/frm_rpt_margin_setup.h"
#include "core/report_margins.h"
#include "core/report_output.h"
#include "heads/frm_income_tax_settings.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;
namespace kit = ui::qt::testkit;

// Tries the kinds that carry a caption in turn. A control of another kind gives an empty string,
// which expectDrawnAsModelled takes as nothing to compare, so a new captioned kind must be added
// here or its text goes unchecked.
std::string captionOf(const ui::Control& c) {
    if (auto* x = dynamic_cast<const ui::Label*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const ui::CommandButton*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const ui::CheckBox*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const ui::OptionButton*>(&c)) return x->Caption();
    if (auto* x = dynamic_cast<const ui::Frame*>(&c)) return x->Caption();
    return {};
}

// Shown when it and every container up to the window are.
bool shownInModel(const ui::Control& c) {
    // Starts at the control itself and climbs until Container() gives null. One hidden ancestor is
    // enough: a visible label inside a hidden frame counts as not shown.
    for (const ui::Control* x = &c; x; x = x->Container())
        if (!x->Visible()) return false;
    return true;
}

bool dockedOrInDocked(const ui::Control& c) {
    for (const ui::Control* x = &c; x; x = x->Container())
        if (auto* p = dynamic_cast<const ui::PictureBox*>(x);
            p && p->Align() != ui::vbAlignNone && x == &c)
            return true;
    return false;
}

// Every control of the window has a widget, shown when the model shows it,
// at the model's place when the model gives one, with the model's caption.
void expectDrawnAsModelled(const ui::Form& form) {
    // The window's size is read once and used as the bounds for every control below, so nothing in
    // the loop may resize the window.
    const auto [width, height] = kit::windowSize(form);
    EXPECT_EQ(kit::windowTitle(form), form.Caption());
    for (ui::Control* c : form.controls()) {
        SCOPED_TRACE(form.Name() + "." + c->Name());
        if (dynamic_cast<ui::Timer*>(c)) continue;  // no widget: it ticks
        auto view = kit::widgetOf(form, *c);
        // ASSERT leaves only this function: the controls after the first one without a widget go
        // unchecked, while the calling step carries on. It also guards the dereferences of view
        // below.
        ASSERT_TRUE(view.has_value());
        EXPECT_FALSE(view->unknownKind) << "drawn as a kind the frontend does not know";
        EXPECT_EQ(view->visible, shownInModel(*c));
        // A hidden control is held to its visibility alone, since its size, place and text need
        // not be laid out.
        if (!view->visible) continue;
        EXPECT_GT(view->width, 0);
        EXPECT_GT(view->height, 0);
        // Asks for some overlap with the window, not full containment. With a width of 20, a
        // control at x = -10 passes because its right edge is at 10, while one at x = -20 ends at
        // 0 and fails.
        EXPECT_TRUE(view->x < width && view->y < height && view->x + view->width > 0 &&
                    view->y + view->height > 0)
            << "outside the window";
        // Either dimension above zero counts as a place given by the model; when both are zero,
        // position and width are not compared.
        if ((c->Width() > 0 || c->Height() > 0) && !dockedOrInDocked(*c)) {
            // Left and Top are relative to the container, so they are compared with localX and
            // localY and not with the window coordinates used above. At 96 dots an inch a pixel is
            // 15 twips: a Left of 1500 is expected at 100.
            EXPECT_EQ(view->localX, ui::qt::twipsToPixels(c->Left(), 96));
            EXPECT_EQ(view->localY, ui::qt::twipsToPixels(c->Top(), 96));
            // A width that converts to zero is expected as one pixel. A line-like control with
            // Width 0 and Height 300 passes the test above and must be drawn 1 wide.
            EXPECT_EQ(view->width, std::max(1, ui::qt::twipsToPixels(c->Width(), 96)));
        }
        const std::string caption = captionOf(*c);
        if (!caption.empty()) {
            // Both sides go through shownCaption, so the comparison is of the text as a person
            // reads it and not of how model and widget each store it.
            EXPECT_EQ(ui::qt::shownCaption(view->text), ui::qt::shownCaption(caption));
            EXPECT_TRUE(view->textFits);
        }
    }
}

// The close box; where the window refuses it, Escape; where that does
// nothing either, its Close button.
void closeAsAPersonWould(ui::Form& form) {
    kit::closeWindow(form);
    if (kit::windowOpen(form)) kit::pressKey(ui::vbKeyEscape);
    for (ui::Control* c : form.controls()) {
        // Checked before each control, so the search stops as soon as the close box, Escape or an
        // earlier click has worked. A window with no Close button may still be open on return;
        // callers confirm the closing in a step of their own.
        if (!kit::windowOpen(form)) return;
        auto* button = dynamic_cast<ui::CommandButton*>(c);
        if (button && ui::qt::shownCaption(button->Caption()) == "Close") kit::click(form, *button);
    }
}

// Being loaded is not enough: the form must also have an open window, so null means no preview is
// on screen. Callers use this both as a condition to wait on and to fetch the form, and they rely
// on the name check when they cast the result to FrmCrystalReportPreview.
ui::Form* openPreview() {
    for (ui::Form* f : ui::Form::loadedForms())
        if (f->Name() == "FrmCrystalReportPreview" && kit::windowOpen(*f)) return f;
    return nullptr;
}

// Every Show... and Mail... method of TDSMain, as its header declares them, is
// an entry of the host's menu, so that a person can try each one.
TEST(GuiHostMenu, EveryShowAndMailMethodOfTDSMainHasAnEntry) {
    std::ifstream header(fs::path(TDS_SOURCE_DIR) / "host" / "tds_main.h");
    ASSERT_TRUE(header) << "host/tds_main.h";
    // Group 1 is the whole method name and group 2 only its Show or Mail prefix. The declaration
    // must start its line, return void and have the opening parenthesis on that same line, or it
    // is not collected.
    const std::regex declaration(R"(^\s*void\s+((Show|Mail)\w+)\s*\()");
    std::vector<std::string> methods;
    for (std::string line; std::getline(header, line);) {
        std::smatch m;
        if (std::regex_search(line, m, declaration)) methods.push_back(m[1]);
    }
    // Without this floor, a header whose layout no longer fits the expression would give an empty
    // list, and the loop below would pass having checked nothing.
    EXPECT_GE(methods.size(), 12u) << "the header's methods were not all read";
    for (const std::string& method : methods) {
        const auto& actions = guiActions();
        EXPECT_TRUE(std::any_of(actions.begin(), actions.end(),
                                [&](const GuiAction& a) { return a.method == method; }))
            << method << " has no menu entry";
    }
}

TEST_F(GuiTest, TheMenuOpensEveryBuiltWindowDrawnAsItsModelSays) {
    const OpenedFolder opened = openDataFolder(folder.string());
    EXPECT_EQ(opened.assessmentYear, kDemoAssessmentYear);
    EXPECT_EQ(opened.companyName, kDemoCompanyName);
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);

    // A step is a name, a condition and an action; an empty condition or action means there is
    // nothing to wait for or to do. The list is built in full before runScript starts, so the
    // lambdas copy loop values such as captions and take by reference only locals that outlive the
    // run.
    std::vector<kit::Step> steps;
    steps.push_back({"the host window is up", [] { return kit::hostWindowOpen(); },
                     [] {
                         // Every action is in the menu, and each can be chosen.
                         std::vector<std::pair<std::string, bool>> expected;
                         // The vectors are compared whole, so the menu must hold exactly these
                         // captions in the order of guiActions(), all enabled, with the exit entry
                         // last.
                         for (const auto& a : guiActions()) expected.emplace_back(a.caption, true);
                         expected.emplace_back("E&xit", true);
                         EXPECT_EQ(kit::hostMenuEntries(), expected);
                     }});
    std::vector<std::string> opened_windows;
    for (const GuiAction& a : guiActions()) {
        // An action with no window function is a report. Its branch must end in continue, because
        // the code after it calls a.window().
        if (!a.window) {
            // A report: the component shows its preview, or its message when the
            // report cannot be made; either way the host window carries on.
            steps.push_back({"choose " + a.caption, {}, [caption = a.caption] {
                                 EXPECT_TRUE(kit::chooseHostMenuEntry(caption));
                             }});
            steps.push_back(
                {a.method + " answers",
                 [] { return openPreview() != nullptr || kit::messageBox().has_value(); },
                 [&opened_windows, method = a.method] {
                     // Recorded before the two outcomes part, so a report answered by a message
                     // counts as well as one that showed its preview.
                     opened_windows.push_back(method);
                     // The message is looked for first, and the early return matters: with a
                     // message up there may be no preview, and openPreview() below would be null.
                     if (auto box = kit::messageBox()) {
                         std::fprintf(stderr, "%s: %s\n", method.c_str(), box->text.c_str());
                         kit::pressKey(ui::vbKeyReturn);
                         return;
                     }
                     auto& preview = static_cast<FrmCrystalReportPreview&>(*openPreview());
                     expectDrawnAsModelled(preview);
                     EXPECT_TRUE(kit::grab(&preview, screenshot("gui_" + method)));
                     kit::click(preview, preview.CmdClose);
                 }});
            // Waits until both the preview and the message are gone, so that the next menu choice
            // is made on the host window alone.
            steps.push_back({a.method + " is done",
                             [] { return openPreview() == nullptr && !kit::messageBox(); },
                             {}});
            continue;
        }
        // Called while the steps are being built, so the form object exists before the host window
        // does. The lambdas keep the pointer, and it must stay valid through the whole script.
        ui::Form* form = a.window();
        steps.push_back({"choose " + a.caption, {}, [caption = a.caption] {
                             EXPECT_TRUE(kit::chooseHostMenuEntry(caption));
                         }});
        steps.push_back({form->Name() + " is up", [form] { return kit::windowReady(*form); },
                         [form, &opened_windows] {
                             expectDrawnAsModelled(*form);
                             EXPECT_TRUE(kit::grab(form, screenshot("gui_" + form->Name())));
                             opened_windows.push_back(form->Name());
                             closeAsAPersonWould(*form);
                         }});
        steps.push_back(
            {form->Name() + " is closed", [form] { return !kit::windowOpen(*form); }, {}});
    }
    steps.push_back({"close the host window", {}, [] { kit::closeHostWindow(); }});
    const std::string failure = kit::runScript(steps, [&] { runGuiWindow(tdsMain, opened); });
    EXPECT_EQ(failure, "");
    // The windows built so far: the projection window and the settings grid at least.
    EXPECT_NE(std::find(opened_windows.begin(), opened_windows.end(), "FrmProjection"),
              opened_windows.end());
    EXPECT_NE(std::find(opened_windows.begin(), opened_windows.end(), "frmIncomeTaxSettings"),
              opened_windows.end());
    // Reports are recorded under their method name, windows under their form name, which is why
    // this entry looks different. It shows that the report answered, not that a preview appeared.
    EXPECT_NE(std::find(opened_windows.begin(), opened_windows.end(), "ShowRptDeclaration"),
              opened_windows.end());
}

// A list of the employees, one line each, as the component's report output shows it.
constexpr const char* kEmployeeList = R"j({
  "page": {"width": 11906, "height": 8419, "margins": {"top": 720, "left": 720, "bottom": 720, "right": 720}},
  "data": {"source": "Employee", "sort": ["EmpId"]},
  "formulas": {"EMPNAME": "''", "Address": "''", "Title": "''", "NoOfEmployees": "0"},
  "sections": [
    {"kind": "pageHeader", "height": 1100, "items": [
      {"type": "field", "value": "{@EMPNAME}", "w": 7000, "font": {"size": 12, "bold": true}},
      {"type": "field", "value": "{@Address}", "y": 300, "w": 10000},
      {"type": "field", "value": "{@Title}", "y": 600, "w": 7000, "font": {"bold": true}},
      {"type": "field", "value": "'Page ' & PageNumber() & ' of ' & TotalPageCount()", "x": 8000, "w": 2400}]},
    {"kind": "detail", "height": 300, "items": [
      {"type": "field", "value": "{EmpId}", "w": 1200},
      {"type": "field", "value": "Trim({FName} & ' ' & {LName})", "x": 1400, "w": 4000},
      {"type": "field", "value": "{PAN}", "x": 5600, "w": 2000}]}
  ]})j";

TEST_F(GuiTest, TheReportPreviewShowsTheComponentsReport) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    fs::create_directories(folder / "reports");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the report is opened. ShowReport below is given the same name without the
    // extension.
    std::ofstream(folder / "reports" / "rptEmployeeList.rpt") << kEmployeeList;
    context().ReportPath = (folder / "reports").string();
    std::string failure = kit::runScript(
        {{"the preview is up",
          [] { return openPreview() != nullptr && kit::windowReady(*openPreview()); },
          [] {
              auto& preview = static_cast<FrmCrystalReportPreview&>(*openPreview());
              expectDrawnAsModelled(preview);
              // At its designed size, and a person may resize and maximise it.
              EXPECT_EQ(kit::windowSize(preview), std::make_pair(742 - 8, 476 - 30));
              EXPECT_TRUE(kit::windowStyle(preview).resizable);
              EXPECT_TRUE(kit::windowStyle(preview).maximizable);
              const long pages = preview.CRView.PageCount();
              // The steps below press NextPage and expect page 2, so the list has to run to a
              // second page.
              EXPECT_GT(pages, 1) << "the demo employer lists over one page";
              EXPECT_EQ(kit::reportStatus(preview, preview.CRView),
                        "Page 1 of " + std::to_string(pages));
              EXPECT_TRUE(kit::grab(&preview, screenshot("gui_FrmCrystalReportPreview")));
              kit::clickReportTool(preview, preview.CRView, "NextPage");
              // The page number is checked in the control and then in the status text, so a viewer
              // that turned the page without updating its status would fail.
              EXPECT_EQ(preview.CRView.CurrentPageNumber(), 2);
              EXPECT_EQ(kit::reportStatus(preview, preview.CRView),
                        "Page 2 of " + std::to_string(pages));
              // Made as large as a 1280 by 800 screen allows: the viewer and its page follow.
              kit::resizeWindow(preview, 1272, 740);
          }},
         {"the page follows the larger window",
          [] {
              // The condition can be asked when no preview is open, hence the null check. A page
              // wider than 1100 is the sign that the layout has caught up with the new window
              // size.
              auto* preview = static_cast<FrmCrystalReportPreview*>(openPreview());
              return preview && kit::reportPageSize(*preview, preview->CRView).first > 1100;
          },
          [] {
              auto& preview = static_cast<FrmCrystalReportPreview&>(*openPreview());
              // The viewer fills the window below the strip.
              const auto viewer = kit::widgetOf(preview, preview.CRView);
              EXPECT_EQ(viewer->width, kit::windowSize(preview).first);
              EXPECT_EQ(viewer->y + viewer->height, kit::windowSize(preview).second);
              EXPECT_EQ(kit::widgetOf(preview, preview.PicLeft)->width,
                        kit::windowSize(preview).first);
              EXPECT_TRUE(kit::grab(&preview, screenshot("gui_FrmCrystalReportPreview_large")));
              kit::click(preview, preview.cmdMargingSetup);
          }},
         // The page setup: the clerk tabs to the left margin and types over it.
         {"the page setup is up", [] { return readyWindow("frmrptMarginSetup") != nullptr; },
          [] {
              auto& margins = *readyWindow<frmrptMarginSetup>("frmrptMarginSetup");
              // Tab runs through the margins first, then to Ok and Close.
              EXPECT_EQ(kit::focusedControl(margins), &margins.txtTop);
              kit::pressKey(ui::vbKeyTab);
              EXPECT_EQ(kit::focusedControl(margins), &margins.txtLeft);
              // The report's left margin is 720 twips, and at 1440 to the inch the box shows 0.5.
              EXPECT_EQ(margins.txtLeft.Text(), "0.5");
              // Arriving by Tab must leave the old entry selected, so that the typed figure
              // replaces it. Otherwise the box would hold both, such as 0.51.
              kit::typeText("1");
              EXPECT_EQ(margins.txtLeft.Text(), "1");
              for (ui::Control* next : std::initializer_list<ui::Control*>{
                       &margins.txtBottom, &margins.txtRight, &margins.cmdOk, &margins.cmdClose}) {
                  kit::pressKey(ui::vbKeyTab);
                  EXPECT_EQ(kit::focusedControl(margins), next) << next->Name();
              }
              kit::click(margins, margins.cmdOk);
          }},
         {"the preview is back", [] { return openPreview() && kit::windowReady(*openPreview()); },
          [] {
              auto& preview = static_cast<FrmCrystalReportPreview&>(*openPreview());
              // The new margin of 1 inch is 1440 twips and has to reach the report already on
              // view; the database is checked after the run.
              EXPECT_EQ(preview.CRView.ReportSource()->LeftMargin(), 1440);
              kit::click(preview, preview.CmdClose);
          }}},
        [&] {
            // The component is called directly here, without the host window, so closing the
            // preview is what ends the script.
            ShowReport(opened.companyName, opened.companyAddress, {}, "List of employees",
                       opened.databases.company, "rptEmployeeList", 8, "", false);
        });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(openPreview(), nullptr);
    // One inch, stored in twips, under the report's name.
    auto rs = opened.databases.company->OpenRecordset(
        "SELECT LeftMargin FROM PageMarginMaster WHERE ReportName = 'rptEmployeeList'");
    // Stops the test when no margin row was stored, before a field is read from an empty
    // recordset.
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["LeftMargin"].toDouble(), 1440);
}

// A clerk types a cap into the settings grid (the number cell takes no
// letter) and saves: the settings reach the TDS database and the window closes.
TEST_F(GuiTest, AClerkTypesACapInTheSettingsGridAndSaves) {
    const OpenedFolder opened = openDataFolder(folder.string());
    TDSMain tdsMain;
    connectComponent(tdsMain, opened);
    // The menu entry must open this same instance, since the steps wait on it and read its grid
    // directly.
    auto& settings = ui::defaultInstance<frmIncomeTaxSettings>();
    auto& grid = settings.fpGrid;
    const int cap = frmIncomeTaxSettings::colMaximumExemption;
    std::string failure = kit::runScript(
        {{"the host window is up", [] { return kit::hostWindowOpen(); },
          [] { kit::chooseHostMenuEntry("Income-tax &Settings..."); }},
         {"the settings are up", [&] { return kit::windowReady(settings); },
          [&] {
              // Every caption whole, the row numbers' caption over them.
              EXPECT_EQ(kit::gridHeader(settings, grid, 0)->text, "Srlno");
              // Starts at column 0, which holds the row numbers' caption. A column for which the
              // grid gives no header is passed over.
              for (int col = 0; col <= grid.MaxCols(); ++col) {
                  if (auto header = kit::gridHeader(settings, grid, col)) {
                      EXPECT_TRUE(header->textFits) << header->text;
                  }
              }
              EXPECT_EQ(kit::gridCell(settings, grid, cap, 1)->align, "right");
              // A matching head chosen from the list: the program moves on a row.
              kit::clickGridCell(settings, grid, frmIncomeTaxSettings::colMatchingHead, 1);
              kit::typeText("T");  // the list opens on "TDS"
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the highlight moved on with the program",
          [&] {
              // The control's active row and the highlight drawn on screen are both awaited,
              // because the first can move before the second is painted.
              return grid.ActiveRow() == 2 &&
                     kit::gridCell(settings, grid, frmIncomeTaxSettings::colMatchingHead, 2)
                         ->current;
          },
          [&] {
              const int matching = frmIncomeTaxSettings::colMatchingHead;
              EXPECT_FALSE(kit::gridCell(settings, grid, matching, 1)->current);
              EXPECT_FALSE(kit::gridCell(settings, grid, matching, 1)->selected);
              EXPECT_TRUE(kit::grab(&settings, screenshot("settings_after_choice")));
              kit::clickGridCell(settings, grid, cap, 2);
              // The x is refused and the digits around it are kept, so the cell is expected to
              // hold 5000.
              kit::typeText("50x00");
              kit::pressKey(ui::vbKeyReturn);
          }},
         // The table commits its editor from the event loop.
         {"the cell took the cap", [&] { return grid.GetText(cap, 2) == "5000"; },
          [&] {
              // The condition has already seen the value in the control; this checks the text
              // drawn in the cell. Saving comes only now, as a click before the commit could miss
              // the typed figure.
              EXPECT_EQ(kit::gridCell(settings, grid, cap, 2)->text, "5000");
              kit::click(settings, settings.cmdSave);
          }},
         {"the settings are saved and the window closed",
          [&] { return !kit::windowOpen(settings); }, [] { kit::closeHostWindow(); }}},
        [&] { runGuiWindow(tdsMain, opened); });
    EXPECT_EQ(failure, "");
    auto rs = opened.databases.tds->OpenRecordset("SELECT Count(*) AS N FROM TDSSettings" +
                                                  opened.assessmentYear +
                                                  " WHERE MaximumExemption = 5000");
    // Exactly one row may hold the figure, so the demo data must not contain a cap of 5000 of its
    // own.
    EXPECT_EQ(rs["N"].toLong(), 1);
}

TEST_F(GuiTest, AFolderWithoutDatabasesIsRefusedInWords) {
    const fs::path empty = folder / "empty";
    fs::create_directories(empty);
    try {
        openDataFolder(empty.string());
        // Reached only when nothing was thrown. FAIL records the failure and returns without
        // throwing, so the handler below does not see it.
        FAIL() << "an empty folder was opened";
    } catch (const std::runtime_error& e) {
        // Only the telling part of the message is matched, so the wording around it may change;
        // the full text is printed when the match fails.
        EXPECT_NE(std::string(e.what()).find("holds no TDS database"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace tds::app
