// A tour of tds gui as a clerk uses it, on a folder the real tds demo made:
// a projection of two employees, the computation of one, a challan entered
// and distributed, the quarterly return built and validated, a Form 16
// exported and the projection mailed. Every step goes through the drawn
// widgets (QTest keys and clicks) and checks the figures the windows show or
// the files they write against what tds project prints for the same folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tds/demo_data.h"
#include "apps/tds/demo_employer.h"
#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/gui_host.h"
#include "apps/tds/host_connection.h"
#include "certificates/frm_certificates.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/smtp_server_fixture_test.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/process.h"
#include "platform/os/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/ui/tree_view.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_tds_computation.h"
#include "projection_windows/frm_tds_summary.h"
#include "projection_windows/frm_tds_tobe_deducted.h"
#include "projection_windows/summary_grid.h"
#include "return_support/frm_return_info.h"
#include "return_support/frm_tax_payment_dates.h"
#include "return_workbook/frm_quarterly_return.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_program.h"
#include "selection/frm_select_employees.h"
#include "testing/read_back.h"

namespace tds::app {
namespace {

namespace fs = std::filesystem;
namespace kit = ui::qt::testkit;

// The two employees the tour projects: both owe tax at the year's end.
const std::vector<std::string> kTourEmployees = {"E0007", "E0019"};

// One line of `tds project --csv`.
struct CsvLine {
    std::string name;
    double gross = 0, taxable = 0, tax = 0, deducted = 0, balance = 0;
    int monthsLeft = 0;
    double perMonth = 0;
};

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else if (c != '\r')
            cell += c;
    }
    cells.push_back(cell);
    return cells;
}

// A figure as a window draws it ("9,04,640.00", "-34"): the number.
double figure(std::string text) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ') digits += c;
    return digits.empty() ? 0 : std::stod(digits);
}

// A name as a person reads it: the blanks an empty middle name leaves
// between its parts count as one.
std::string words(const std::string& text) {
    std::istringstream in(text);
    std::string word, joined;
    while (in >> word) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// The folder the real `tds demo` made, once per program, and what `tds
// project --emp .. --csv` prints for the tour's employees on a copy of it.
struct FreshDemo {
    fs::path folder;
    std::map<std::string, CsvLine> projected;  // by employee id
    // The folder goes when the program ends.
    ~FreshDemo() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder.parent_path(), ec);
    }
};

const FreshDemo& freshDemo() {
    static FreshDemo d;
    static const bool made = [] {
        const fs::path root =
            fs::path(::testing::TempDir()) / ("tds-tour-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        d.folder = root / "demo";
        const auto demo = tds::testing::runCapture(
            {TDS_PROGRAM, "demo", d.folder.string(), "--months", "12", "--employees", "40"});
        if (demo.exitStatus != 0) {
            ADD_FAILURE() << "tds demo failed:\n" << demo.out;
            return false;
        }
        const fs::path copy = root / "project";
        fs::copy(d.folder, copy, fs::copy_options::recursive);
        std::vector<std::string> args = {TDS_PROGRAM, "project", copy.string()};
        for (const auto& e : kTourEmployees) {
            args.push_back("--emp");
            args.push_back(e);
        }
        args.push_back("--csv");
        const auto project = tds::testing::runCapture(args);
        EXPECT_EQ(project.exitStatus, 0) << project.out;
        std::istringstream lines(project.out);
        std::string line;
        std::getline(lines, line);  // the header
        while (std::getline(lines, line)) {
            const auto c = splitCsv(line);
            // The previous employer's TDS (column 6) is not one of the tour's figures.
            if (c.size() < 10) continue;
            d.projected[c[0]] = {c[1],         figure(c[2]), figure(c[3]),    figure(c[4]),
                                 figure(c[5]), figure(c[7]), std::stoi(c[8]), figure(c[9])};
        }
        fs::remove_all(copy);
        return true;
    }();
    (void)made;
    return d;
}

class TourTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = kit::startDisplay(); !why.empty()) GTEST_SKIP() << why;
        const FreshDemo& demo = freshDemo();
        ASSERT_EQ(demo.projected.size(), kTourEmployees.size()) << "tds project printed no lines";
        folder = fs::path(::testing::TempDir()) /
                 ("tds-tour-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::copy(demo.folder, folder, fs::copy_options::recursive);
        os::setComponentFolder(folder.string());
        os::setSettingsStoreFile((folder / "user-settings").string());
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
        opened = openDataFolder(folder.string());
        host = std::make_unique<TDSMain>();
        connectComponent(*host, opened);
    }
    void TearDown() override {
        host.reset();
        ui::resetDefaultInstances();
        resetContext();
        ui::setUserInterface(nullptr);
        opened = {};
        os::setSettingsStoreFile("");
        os::setComponentFolder("");
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(folder, ec);
    }

    // Runs the steps inside tds gui's window, once it is up; the host window
    // is closed after the last of them.
    void tour(std::vector<kit::Step> steps) {
        steps.push_back({"close the host window", {}, [] { kit::closeHostWindow(); }});
        steps.insert(steps.begin(),
                     {"the host window is up", [] { return kit::hostWindowOpen(); }, [] {}});
        EXPECT_EQ(kit::runScript(steps, [&] { runGuiWindow(*host, opened); }), "");
    }

    const CsvLine& projected(const std::string& empId) { return freshDemo().projected.at(empId); }
    // The employee's Taxable (or Total) of a head code in the Temp DB.
    double result(const std::string& empId, const std::string& code,
                  const char* column = "Taxable") {
        auto rs = opened.databases.temp->OpenRecordset(
            std::string("SELECT ") + column +
                " AS V FROM ProjectionReport WHERE EmpId = ? AND Tbl = ? "
                "ORDER BY rowid",
            empId, code);
        return rs.Eof() || rs["V"].isNull() ? 0 : rs["V"].toDouble();
    }
    static std::string shot(const std::string& name) { return screenshotFile("tour_" + name); }
    // Sets a key of the folder's settings file (Qelvarpayvalues.ini), as the
    // office configures the program.
    void setPayValue(const std::string& key, const std::string& value) {
        const fs::path ini = folder / "Qelvarpayvalues.ini";
        std::ifstream in(ini);
        std::string text, line;
        bool set = false;
        while (std::getline(in, line)) {
            if (line.rfind(key + "=", 0) == 0) {
                line = key + "=" + value;
                set = true;
            }
            text += line + "\n";
        }
        ASSERT_TRUE(set) << key << " is not in " << ini;
        std::ofstream(ini, std::ios::trunc) << text;
    }

    fs::path folder;
    OpenedFolder opened;
    std::unique_ptr<TDSMain> host;
};

bool shownWindowOf(const std::string& name) {
    return shownWindow(name) != nullptr;
}

// A message box that is not expected ends the step's wait with a failure.
bool noMessageBox() {
    if (auto box = kit::messageBox()) {
        ADD_FAILURE() << "message: " << box->text;
        kit::pressKey(ui::vbKeyReturn);
        return false;
    }
    return true;
}

// ------------------------------------------------------------- projection

// The selection dialogs of a run: Submit, then `ids` found by their ids and
// ticked, OK (the dialog drawn to `screenshot` when one is named).
std::vector<kit::Step> chooseEmployees(const std::vector<std::string>& ids,
                                       const std::string& screenshot = "") {
    return {{"the constraint dialog is up",
             [] { return readyWindow<FrmSelectConstraints>("FrmSelectConstraints") != nullptr; },
             [] {
                 auto& d = *readyWindow<FrmSelectConstraints>("FrmSelectConstraints");
                 kit::click(d, d.CmdSubmit);
             }},
            {"the employee dialog is up",
             [] { return readyWindow<FrmSelectEmployees>("FrmSelectEmployees") != nullptr; },
             [ids, screenshot] {
                 auto& d = *readyWindow<FrmSelectEmployees>("FrmSelectEmployees");
                 for (const std::string& id : ids) {
                     ui::ListItem* found = findEmployee(d, id);
                     if (!found) return;
                     ASSERT_EQ(found->SubItems(1), id);
                     EXPECT_TRUE(kit::clickListItem(d, d.LstEmployees, found->Index() - 1, true));
                     EXPECT_TRUE(kit::listItemTicked(d, d.LstEmployees, found->Index() - 1));
                 }
                 if (!screenshot.empty()) {
                     EXPECT_TRUE(kit::grab(&d, screenshotFile(screenshot)));
                 }
                 kit::click(d, d.CmdOk);
             }}};
}

// The projection window from the host's menu, Process Projection, Submit,
// the tour's two employees found by their ids and ticked, OK.
std::vector<kit::Step> projectTourEmployees() {
    std::vector<kit::Step> steps = {
        {"choose the projection", {}, [] { kit::chooseHostMenuEntry("&Projection..."); }},
        {"the projection window is up",
         [] { return readyWindow<FrmProjection>("FrmProjection") != nullptr; },
         [] {
             auto& w = *readyWindow<FrmProjection>("FrmProjection");
             EXPECT_TRUE(kit::grab(&w, screenshotFile("tour_1_projection")));
             kit::click(w, w.CmdProjection);
         }}};
    const std::vector<kit::Step> choice =
        chooseEmployees(kTourEmployees, "tour_1_employees_ticked");
    steps.insert(steps.end(), choice.begin(), choice.end());
    return steps;
}

// Process Projection, Submit, two employees found by their ids and ticked,
// OK: the run ends in the summary of exactly those two, with the figures
// tds project prints for them, and the Temp DB holds only them.
TEST_F(TourTest, AProjectionOfTwoEmployeesShowsWhatTdsProjectPrints) {
    std::vector<kit::Step> steps = projectTourEmployees();
    std::vector<kit::Step> rest = {
        {"the summary is up",
         [] { return noMessageBox() && readyWindow<frmTDSSummary>("frmTDSSummary") != nullptr; },
         [this] {
             auto& s = *readyWindow<frmTDSSummary>("frmTDSSummary");
             auto& grid = s.fpGrid;
             EXPECT_TRUE(kit::grab(&s, shot("1_summary")));
             ASSERT_EQ(grid.MaxRows(), 2 + static_cast<int>(kTourEmployees.size()));
             // The columns found by the captions drawn over them.
             std::map<std::string, int> col;
             for (int c = 1; c <= grid.MaxCols(); ++c)
                 if (auto h = kit::gridHeader(s, grid, c)) col[h->text] = c;
             auto cell = [&](const std::string& caption, int row) {
                 EXPECT_TRUE(col.count(caption)) << "no column " << caption;
                 return kit::gridCell(s, grid, col[caption], row)->text;
             };
             for (int i = 0; i < static_cast<int>(kTourEmployees.size()); ++i) {
                 const int row = kFirstEmployeeRow + i;
                 const std::string id = cell("Empid", row);
                 SCOPED_TRACE(id);
                 ASSERT_TRUE(freshDemo().projected.count(id)) << "an employee not chosen";
                 const CsvLine& p = projected(id);
                 EXPECT_EQ(words(cell("Name", row)), p.name);
                 EXPECT_EQ(figure(cell("Taxable Income", row)), p.taxable);
                 EXPECT_EQ(figure(cell("Total Tax", row)), p.tax);
                 EXPECT_EQ(figure(cell("Tax Already Deducted", row)), p.deducted);
                 EXPECT_EQ(figure(cell("Balance TAX", row)), p.balance);
                 // Every month of the year is processed: none is projected, and
                 // the balance is due over one month.
                 EXPECT_EQ(figure(cell("No. of Projected Months.", row)), 0);
                 EXPECT_EQ(p.monthsLeft, 1);
                 EXPECT_EQ(figure(cell("Monthly Deductible", row)), p.perMonth);
             }
             kit::click(s, s.cmdClose);
         }},
        {"the projection window is back",
         [] { return readyWindow<FrmProjection>("FrmProjection") != nullptr; },
         [] {
             auto& w = *readyWindow<FrmProjection>("FrmProjection");
             kit::click(w, w.cmdCancel);
         }},
        {"the projection window is closed", [] { return !readyWindow("FrmProjection"); }, {}}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    tour(steps);

    // The run's table holds those two and no one else, with the figures of tds project.
    auto ids = opened.databases.temp->OpenRecordset(
        "SELECT DISTINCT EmpId FROM ProjectionReport ORDER BY EmpId");
    std::vector<std::string> held;
    for (; !ids.Eof(); ids.MoveNext()) held.push_back(ids["EmpId"].toString());
    EXPECT_EQ(held, kTourEmployees);
    for (const std::string& id : kTourEmployees) {
        SCOPED_TRACE(id);
        const CsvLine& p = projected(id);
        EXPECT_EQ(result(id, "T2-4", "Total"), p.gross);
        EXPECT_EQ(result(id, "T12"), p.taxable);
        EXPECT_EQ(result(id, "T17"), p.tax);
        EXPECT_EQ(result(id, "T30"), p.deducted);
        EXPECT_EQ(result(id, "T31"), p.balance);
    }
}

// ------------------------------------------------------------- computation

// The computation window lists the employees; a click on one shows his
// computation: his code and name, and the figures of his projection.
TEST_F(TourTest, TheComputationOfOneEmployeeShowsHisProjectedFigures) {
    const std::string id = kTourEmployees.front();
    const CsvLine& p = projected(id);
    tour({{"choose the computation", {}, [] { kit::chooseHostMenuEntry("&Computation..."); }},
          {"the computation window is up",
           [] { return readyWindow<frmTDSComputation>("frmTDSComputation") != nullptr; },
           [&] {
               auto& w = *readyWindow<frmTDSComputation>("frmTDSComputation");
               auto& list = w.EmployeeList1;
               ASSERT_EQ(list.rowCount(), demotest::kEmployees);
               int row = -1;
               for (int r = 1; r <= list.rowCount(); ++r)
                   if (kit::gridCell(w, list, 1, r)->text == id) row = r;
               ASSERT_GT(row, 0) << id << " is not drawn in the list";
               EXPECT_EQ(words(kit::gridCell(w, list, 2, row)->text), p.name);
               EXPECT_TRUE(kit::clickListItem(w, list, row - 1));
           }},
          {"his computation is shown",
           [&] {
               // Ready again: enabled, and the keyboard focus back in the list.
               auto* w = readyWindow<frmTDSComputation>("frmTDSComputation");
               return noMessageBox() && w && w->Enabled() && !w->busy() &&
                      w->fpGrid.GetText(1, 2) == "Employee Code : " + id;
           },
           [&] {
               auto& w = *readyWindow<frmTDSComputation>("frmTDSComputation");
               auto& grid = w.fpGrid;
               kit::redraw();
               EXPECT_TRUE(kit::grab(&w, shot("2_computation")));
               EXPECT_EQ(kit::gridCell(w, grid, 1, 2)->text, "Employee Code : " + id);
               EXPECT_EQ(words(kit::gridCell(w, grid, 1, 3)->text), "Employee Name : " + p.name);
               // The lines drawn: caption and amount.
               std::map<std::string, double> line;
               for (int r = 4; r <= grid.MaxRows(); ++r) {
                   const auto caption = kit::gridCell(w, grid, 1, r);
                   const auto amount = kit::gridCell(w, grid, 2, r);
                   if (caption && amount && !line.count(caption->text))
                       line[caption->text] = figure(amount->text);
               }
               // The computation is on actual figures (the investments made,
               // the bills raised): its lines are the ones its run stored, and
               // the tax deducted is the projection's.
               EXPECT_EQ(line["Taxable Income"], result(id, "T12"));
               EXPECT_GE(line["Taxable Income"], p.taxable);
               EXPECT_EQ(line["(-)TDS Deducted"], result(id, "T30"));
               EXPECT_EQ(line["(-)TDS Deducted"], p.deducted);
               EXPECT_EQ(kit::focusedControl(w), &w.EmployeeList1);
               kit::click(w, w.CmdClose);
           }},
          {"the computation window is closed",
           [] { return !readyWindow("frmTDSComputation"); },
           {}}});
}

// ------------------------------------------------------------- challans

// A click into a box and the text typed over what it holds.
void typeInto(ui::Form& form, ui::Control& box, const std::string& text) {
    kit::click(form, box);
    kit::pressKey(ui::vbKeyHome);
    kit::pressKey(ui::vbKeyEnd, ui::vbShiftMask);
    kit::typeText(text);
}

// A new challan paid in cash: its date of deposit, minor head, bank and tax
// typed in, the tax distributed over the employees' balances with
// Distribute, OK and Yes: the register shows it, and the TDS database holds
// the distribution the grid showed.
TEST_F(TourTest, AChallanEnteredAndDistributedIsInTheRegister) {
    const double tax = 6000;
    int registered = 0;
    std::map<std::string, double> shown;  // employee and month -> depositing, as drawn
    tour({{"choose the challans", {}, [] { kit::chooseHostMenuEntry("C&hallans..."); }},
          {"the register is up", [] { return readyWindow<frmChallans>("frmChallans") != nullptr; },
           [&] {
               auto& w = *readyWindow<frmChallans>("frmChallans");
               registered = w.EmpList1.rowCount();
               kit::click(w, w.CmdNew);
           }},
          {"the challan entry is up",
           [] { return readyWindow<frmChallanAddEdit>("frmChallanAddEdit") != nullptr; },
           [&] {
               auto& w = *readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
               ASSERT_GT(w.fpSpread1.MaxRows(), 0) << "no tax deducted is waiting for a challan";
               kit::click(w, w.OptCash);
               // The date box takes digits into its mask from its start.
               kit::click(w, w.TxtDateDeposit);
               kit::pressKey(ui::vbKeyHome);
               kit::typeText("07032016");
               EXPECT_EQ(kit::widgetOf(w, w.TxtDateDeposit)->text, "07/03/2016");
               EXPECT_TRUE(kit::chooseComboItem(w, w.cmbMinorHead, w.cmbMinorHead.List(0)));
               ASSERT_GT(w.CmbBank.ListCount(), 0);
               EXPECT_TRUE(kit::chooseComboItem(w, w.CmbBank, w.CmbBank.List(0)));
               typeInto(w, w.txtIncomeTax, "6000");
               EXPECT_EQ(kit::widgetOf(w, w.TxtAmount)->text, "6000");
               // Distribute: row after row, each takes what it still owes.
               typeInto(w, w.TxtDistributionAmount, "5000");
               kit::click(w, w.CmdRedistribute);
           }},
          {"the amount is distributed",
           [] {
               auto* w = readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
               return noMessageBox() && w && w->distributedTotal() == 5000;
           },
           [&] {
               auto& w = *readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
               auto& grid = w.fpSpread1;
               double left = 5000;
               for (int r = 1; r <= grid.MaxRows(); ++r) {
                   const double owed = figure(kit::gridCell(w, grid, ColBalance, r)->text);
                   const double depositing = figure(kit::gridCell(w, grid, ColDepositing, r)->text);
                   EXPECT_EQ(depositing, std::min(left, std::max(0.0, owed))) << "row " << r;
                   left -= depositing;
               }
               // The rest typed into the tour's employee's row by hand.
               int row = 0;
               for (int r = 1; r <= grid.MaxRows() && !row; ++r)
                   if (kit::gridCell(w, grid, ColEmpId, r)->text == kTourEmployees.front()) row = r;
               ASSERT_GT(row, 0);
               ASSERT_GE(figure(kit::gridCell(w, grid, ColBalance, row)->text), 1000);
               kit::scrollGridTo(w, grid, ColDepositing, row);
               kit::clickGridCell(w, grid, ColDepositing, row);
               kit::typeText("1000");
               kit::pressKey(ui::vbKeyReturn);
           }},
          {"the tax is distributed",
           [] {
               auto* w = readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
               return noMessageBox() && w && w->distributedTotal() == 6000;
           },
           [&] {
               auto& w = *readyWindow<frmChallanAddEdit>("frmChallanAddEdit");
               auto& grid = w.fpSpread1;
               kit::redraw();
               EXPECT_TRUE(kit::grab(&w, shot("3_challan_distributed")));
               double drawn = 0;
               for (int r = 1; r <= grid.MaxRows(); ++r) {
                   const double depositing = figure(kit::gridCell(w, grid, ColDepositing, r)->text);
                   drawn += depositing;
                   if (depositing > 0)
                       shown[kit::gridCell(w, grid, ColEmpId, r)->text + "/" +
                             kit::gridCell(w, grid, ColMonthNo, r)->text] += depositing;
               }
               EXPECT_EQ(drawn, tax);
               EXPECT_EQ(shown.size(), 2u) << "the first employee's row and the tour's";
               kit::click(w, w.CmdOk);
           }},
          {"the deposit is to be confirmed", [] { return kit::messageBox().has_value(); },
           [] {
               EXPECT_EQ(kit::messageBox()->text,
                         "Do you want to continue with deposit procedure?");
               EXPECT_TRUE(kit::clickDialogButton("&Yes") || kit::clickDialogButton("Yes"));
           }},
          {"the challan is deposited",
           [] {
               auto box = kit::messageBox();
               return box && box->text != "Do you want to continue with deposit procedure?";
           },
           [] {
               EXPECT_EQ(kit::messageBox()->text, "Challan Successfully deposited.");
               kit::pressKey(ui::vbKeyReturn);
           }},
          {"the register shows it",
           [&] {
               auto* w = readyWindow<frmChallans>("frmChallans");
               return !kit::messageBox() && !readyWindow("frmChallanAddEdit") && w &&
                      w->EmpList1.rowCount() == registered + 1;
           },
           [&] {
               auto& w = *readyWindow<frmChallans>("frmChallans");
               auto& list = w.EmpList1;
               kit::redraw();
               EXPECT_TRUE(kit::grab(&w, shot("3_register")));
               std::map<std::string, int> col;
               const auto columns = kit::tableColumns(w, list);
               for (int c = 0; c < static_cast<int>(columns.size()); ++c)
                   col[columns[static_cast<std::size_t>(c)].header] = c + 1;
               int row = 0;
               for (int r = 1; r <= list.rowCount(); ++r)
                   if (kit::gridCell(w, list, col["Deposit Date"], r)->text == "07/03/2016")
                       row = r;
               ASSERT_GT(row, 0) << "no challan of 07/03/2016 drawn in the register";
               // The tax is split into income tax, surcharge and cess as the
               // distribution split it.
               auto amount = [&](const char* caption) {
                   EXPECT_TRUE(col.count(caption)) << "no column " << caption;
                   return figure(kit::gridCell(w, list, col[caption], row)->text);
               };
               EXPECT_EQ(amount("IncomeTax") + amount("Surcharge") + amount("ECess"), tax);
               EXPECT_GT(amount("ECess"), 0);
               EXPECT_EQ(amount("Gross Amount"), tax);
               kit::click(w, w.CmdClose);
           }},
          {"the register is closed", [] { return !readyWindow("frmChallans"); }, {}}});

    // The distribution stored is the one the grid showed.
    auto rs = opened.databases.tds->OpenRecordset(
        "SELECT EmpId, MonthNo, Sum(Amount) AS A FROM DepositSalaryDetails" +
        opened.assessmentYear + " WHERE DepositId = (SELECT Max(DepositId) FROM DepositSalary" +
        opened.assessmentYear + ") AND Amount <> 0 GROUP BY EmpId, MonthNo");
    std::map<std::string, double> stored;
    for (; !rs.Eof(); rs.MoveNext())
        stored[rs["EmpId"].toString() + "/" + rs["MonthNo"].toString()] = rs["A"].toDouble();
    EXPECT_EQ(stored, shown);
}

// ------------------------------------------------------------- return

// The rows of a sheet (from 1) of an .xls workbook as xlrd reads them: the
// name in column `nameCol` and the number in column `valueCol` (from 1), for
// every row from `firstRow` whose value cell holds a number.
std::vector<std::pair<std::string, double>> workbookColumn(const std::string& path, int sheet,
                                                           int firstRow, int nameCol,
                                                           int valueCol) {
    const std::string script =
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(int(sys.argv[2]) - 1)\n"
        "for r in range(int(sys.argv[3]) - 1, s.nrows):\n"
        "    row = s.row_values(r)\n"
        "    n, v = int(sys.argv[4]) - 1, int(sys.argv[5]) - 1\n"
        "    if v < len(row) and isinstance(row[v], float):\n"
        "        print('%s\\t%r' % (row[n], row[v]))\n";
    const auto out = tds::testing::runCapture({"/usr/bin/python3", "-c", script, path,
                                               std::to_string(sheet), std::to_string(firstRow),
                                               std::to_string(nameCol), std::to_string(valueCol)});
    EXPECT_EQ(out.exitStatus, 0) << "xlrd could not read " << path;
    std::vector<std::pair<std::string, double>> rows;
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            rows.emplace_back(words(line.substr(0, tab)), std::stod(line.substr(tab + 1)));
    }
    return rows;
}

// The texts of column `col` (from 1) of a sheet of an .xls workbook, row by
// row from `firstRow`, as xlrd reads them (a number as Python writes it).
std::vector<std::string> workbookTexts(const std::string& path, int sheet, int firstRow, int col) {
    const std::string script =
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(int(sys.argv[2]) - 1)\n"
        "for r in range(int(sys.argv[3]) - 1, s.nrows):\n"
        "    row = s.row_values(r)\n"
        "    c = int(sys.argv[4]) - 1\n"
        "    print(row[c] if c < len(row) else '')\n";
    const auto out =
        tds::testing::runCapture({"/usr/bin/python3", "-c", script, path, std::to_string(sheet),
                                  std::to_string(firstRow), std::to_string(col)});
    EXPECT_EQ(out.exitStatus, 0) << "xlrd could not read " << path;
    std::vector<std::string> texts;
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);) texts.push_back(line);
    return texts;
}

// The workbook's sheet of that name (from 1; 0 for none).
int sheetNumber(FrmQuarterlyReturn& w, const std::string& name) {
    for (int n = 1; n <= w.fpSpread1.SheetCount(); ++n)
        if (w.fpSpread1.sheetAt(n).name() == name) return n;
    return 0;
}

// The window shows the sheet of that name: drawn, and its tab the current one.
bool sheetShown(FrmQuarterlyReturn& w, const std::string& name) {
    const auto tabs = kit::sheetTabs(w, w.fpSpread1);
    return w.fpSpread1.ActiveSheet() == sheetNumber(w, name) && tabs && tabs->current == name;
}

// A step's wait for the sheet of that name; a grid without sheet tabs has
// nothing to wait for (the step's checks then fail at once).
std::function<bool()> sheetShownOrNoTabs(const std::string& name) {
    return [name] {
        auto* w = builtReturn();
        return w && (sheetShown(*w, name) || !kit::sheetTabs(*w, w->fpSpread1));
    };
}

// The headings of the shown sheet stand over their cells: the left edge and
// the width of each column's letters, as drawn on top, are those of the
// column's cells in each of `rows` (a frozen heading row and a data row).
void expectHeadingsOverCells(FrmQuarterlyReturn& w, const std::vector<int>& rows) {
    const grid::Spread& g = w.fpSpread1;
    int compared = 0;
    for (int col = 1; col <= w.fpSpread1.sheetAt(g.ActiveSheet()).maxCols(); ++col) {
        const auto heading = kit::gridHeader(w, g, col);
        if (!heading) continue;
        for (int row : rows) {
            const auto cell = kit::gridCell(w, g, col, row);
            if (!cell || cell->colHidden || cell->rowHidden || !cell->shown) continue;
            SCOPED_TRACE("column " + grid::Spread::ColNumberToLetter(col) + ", row " +
                         std::to_string(row));
            EXPECT_EQ(heading->x, cell->x);
            EXPECT_EQ(heading->width, cell->width);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0) << "no heading over a cell on the screen";
}

// A sheet as a clerk meets it: a cell the template locks (no one types into
// it) and one he fills (col 0: none), the rows whose cells the headings must
// stand over, and the columns the window hides.
struct SheetLook {
    std::string name;
    std::pair<int, int> locked, editable;
    std::vector<int> rows;
    std::vector<int> hiddenColumns = {};
};

// The sheet reached by a click on its tab: shown, locked cells locked and
// data cells open, hidden columns hidden, headings over their cells; drawn to
// the screenshot `shotName`.
std::vector<kit::Step> visitSheet(const SheetLook& look, const std::string& shotName) {
    return {
        {"show the sheet " + look.name, [] { return builtReturn() != nullptr; },
         [look] {
             auto& w = *builtReturn();
             EXPECT_TRUE(kit::clickSheetTab(w, w.fpSpread1, look.name)) << look.name;
         }},
        {"the sheet " + look.name + " is shown", sheetShownOrNoTabs(look.name), [look, shotName] {
             auto& w = *builtReturn();
             SCOPED_TRACE(look.name);
             ASSERT_TRUE(sheetShown(w, look.name));
             kit::redraw();
             const auto locked =
                 kit::gridCell(w, w.fpSpread1, look.locked.first, look.locked.second);
             ASSERT_TRUE(locked);
             EXPECT_FALSE(locked->editable);
             if (look.editable.first > 0) {
                 const auto open =
                     kit::gridCell(w, w.fpSpread1, look.editable.first, look.editable.second);
                 ASSERT_TRUE(open);
                 EXPECT_TRUE(open->editable);
             }
             for (int col : look.hiddenColumns)
                 EXPECT_TRUE(kit::gridCell(w, w.fpSpread1, col, 1)->colHidden) << col;
             expectHeadingsOverCells(w, look.rows);
             EXPECT_TRUE(kit::grab(&w, screenshotFile(shotName)));
             // Scrolled to its last column, the headings go along with the cells.
             const int last = w.fpSpread1.sheetAt(w.fpSpread1.ActiveSheet()).maxCols();
             kit::scrollGridTo(w, w.fpSpread1, last, look.rows.back());
             kit::redraw();
             expectHeadingsOverCells(w, look.rows);
         }}};
}

// The first quarter: Proceed lists the faults of the workbook, and they are
// the PANs the demo leaves invalid on purpose; a fault's node opens its cell
// with the headings over their cells. The rows without a PAN are marked for
// deletion, the PAN keyed in a letter short is not: the clerk types it whole,
// and Proceed hands the workbook to the return preparation program (a stub
// that records how it was started). The fourth quarter: its Annexure II,
// saved as a workbook, holds each employee's taxable income of the projection.
TEST_F(TourTest, TheReturnIsValidatedHandedOverAndItsAnnexureIIIsTheProjection) {
    const fs::path record = folder / "handed-over.txt";
    const fs::path stub = folder / "Dunmarel.exe";
    std::ofstream(stub) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    fs::permissions(stub, fs::perms::owner_all);
    ASSERT_EQ(returnProgramFolder(), folder.string()) << "the program is looked for elsewhere";

    int invalidPans = 0;
    for (const DemoEmployee& e : demoEmployees(demotest::kEmployees))
        if (e.higherRateWithoutPan) ++invalidPans;
    ASSERT_EQ(invalidPans, 4);

    const fs::path q4 = folder / "Form24Q-Q4.xls";
    std::vector<int> faultRows;            // the deductee rows of the faults listed
    std::map<int, std::string> corrected;  // by row: the PAN the clerk typed
    std::vector<kit::Step> steps = openReturn("Quarter 1 (April-June)");
    std::vector<kit::Step> rest = {
        {"the first quarter is built", [] { return builtReturn() != nullptr; },
         [] {
             auto& w = *builtReturn();
             EXPECT_TRUE(kit::grab(&w, shot("4_return_q1")));
             kit::click(w, w.CmdOk);  // Proceed for eReturn
         }},
        {"the faults are told", [] { return kit::messageBox().has_value(); },
         [] {
             EXPECT_EQ(kit::messageBox()->text,
                       "Few errors have been found while creating TDS return. Please rectify "
                       "these errors. All errors have been highlighted.");
             kit::pressKey(ui::vbKeyReturn);
         }},
        {"the faults are listed",
         [] {
             auto* w = builtReturn();
             return w && !kit::messageBox() && kit::widgetOf(*w, w->PicErrors)->visible;
         },
         [&] {
             auto& w = *builtReturn();
             kit::redraw();
             EXPECT_TRUE(kit::grab(&w, shot("4_return_q1_errors")));
             // Every fault listed is a deductee's PAN (the demo keys one in a
             // letter short); at most the demo's four employees, a row a month.
             std::string first;
             for (ui::Node* n : w.TVErrors.nodes()) {
                 if (!n->Parent()) continue;
                 SCOPED_TRACE(n->Text());
                 if (first.empty()) first = n->Text();
                 faultRows.push_back(std::stoi(n->Key().substr(14, 5)));
                 EXPECT_EQ(n->Parent()->Text(), "Deductee errors");
                 EXPECT_NE(n->Text().find("Invalid PAN"), std::string::npos);
             }
             ASSERT_GE(faultRows.size(), 1u);
             EXPECT_LE(faultRows.size(), 3u * invalidPans);
             // The first fault's node opens the deductee sheet on its cell.
             EXPECT_TRUE(kit::clickTreeNode(w, w.TVErrors, first));
         }},
        {"the first fault's cell is shown", sheetShownOrNoTabs("Deductee"),
         [&] {
             auto& w = *builtReturn();
             ASSERT_TRUE(sheetShown(w, "Deductee"));
             kit::redraw();
             const auto cell = kit::gridCell(w, w.fpSpread1, ret::deductee::Pan, faultRows[0]);
             ASSERT_TRUE(cell);
             EXPECT_TRUE(cell->current);
             EXPECT_TRUE(cell->shown);
             // The column letters and the heading row over the data, as one.
             expectHeadingsOverCells(w, {1, faultRows[0]});
             EXPECT_TRUE(kit::grab(&w, shot("4_return_q1_error_jump")));
             kit::click(w, w.CmdErrorClose);
             // Deleting rows is offered to whoever knows Ctrl+F6.
             kit::pressKey(ui::vbKeyF6, ui::vbCtrlMask);
         }},
        {"deleting rows is offered",
         [] {
             auto* w = builtReturn();
             return w && kit::widgetOf(*w, w->ChkDeleteAllowed)->visible;
         },
         [] {
             auto& w = *builtReturn();
             kit::click(w, w.ChkDeleteAllowed);
         }},
        {"rows can be marked for deletion",
         [] {
             auto* w = builtReturn();
             return w && kit::widgetOf(*w, w->CmdMarkNoPAN)->visible;
         },
         [] {
             auto& w = *builtReturn();
             kit::click(w, w.CmdMarkNoPAN);
         }},
        {"the rows without a PAN are marked", [] { return noMessageBox() && builtReturn(); },
         [&] {
             auto& w = *builtReturn();
             kit::redraw();
             ASSERT_TRUE(sheetShown(w, "Deductee"));
             // The tick column stands first: the PAN is one column further right.
             const int panCol = ret::deductee::Pan + 1;
             int marked = 0;
             for (int row = 2; auto pan = kit::gridCell(w, w.fpSpread1, panCol, row); ++row) {
                 const auto tick = kit::gridCell(w, w.fpSpread1, 1, row);
                 ASSERT_TRUE(tick && tick->checkBox) << row;
                 SCOPED_TRACE("row " + std::to_string(row) + ", PAN '" + pan->text + "'");
                 // Empty or a placeholder: marked; a PAN keyed in wrongly is
                 // left for the clerk to correct.
                 EXPECT_EQ(tick->checked, !CheckWhetherValidPAN(pan->text));
                 marked += tick->checked;
             }
             EXPECT_GE(marked, 1);
             // The clerk types each wrongly keyed PAN whole into its cell.
             for (int row : faultRows) {
                 const std::string pan = kit::gridCell(w, w.fpSpread1, panCol, row)->text;
                 ASSERT_EQ(pan.size(), 9u) << "row " << row;
                 corrected[row] = pan + "K";
                 kit::clickGridCell(w, w.fpSpread1, panCol, row);
                 kit::typeText(corrected[row]);
                 kit::pressKey(ui::vbKeyReturn);
                 kit::redraw();
             }
         }},
        {"the PANs are corrected",
         [&] {
             auto* w = builtReturn();
             if (!w || !noMessageBox()) return false;
             for (const auto& [row, pan] : corrected)
                 if (kit::gridCell(*w, w->fpSpread1, ret::deductee::Pan + 1, row)->text != pan)
                     return false;
             return true;
         },
         [] {
             auto& w = *builtReturn();
             kit::click(w, w.CmdOk);  // Proceed again
         }},
        {"the workbook is handed over",
         [&] { return noMessageBox() && fs::exists(record) && fs::file_size(record) > 0; },
         [&] {
             std::ifstream in(record);
             std::string first;
             std::getline(in, first);
             ASSERT_EQ(first.rfind("-s", 0), 0u) << first;
             const std::string workbook = first.substr(2);
             EXPECT_EQ(fs::path(workbook).filename(), "Form24Q.xls");
             EXPECT_TRUE(fs::exists(workbook));
             EXPECT_GT(fs::file_size(workbook), 0u);
             // The rows without a PAN are gone; the corrected ones are handed over.
             auto& w = *builtReturn();
             EXPECT_FALSE(kit::widgetOf(w, w.PicErrors)->visible);
             const auto pans =
                 workbookTexts(workbook, ret::sheet::Deductees, 2, ret::deductee::Pan);
             EXPECT_GE(pans.size(), faultRows.size());
             for (const std::string& pan : pans) EXPECT_TRUE(checkpan(pan)) << pan;
             std::map<std::string, long> typed;  // each corrected PAN, once per row typed
             for (const auto& [row, pan] : corrected) ++typed[pan];
             for (const auto& [pan, rows] : typed)
                 EXPECT_EQ(std::count(pans.begin(), pans.end(), pan), rows) << pan;
             kit::click(w, w.CmdCancel);
         }},
        {"the first quarter is closed",
         [] { return !shownWindowOf("FrmQuarterlyReturn") && !shownWindowOf("FrmReturnInfo"); },
         {}}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    rest = openReturn("Quarter 4 (January-March)");
    steps.insert(steps.end(), rest.begin(), rest.end());
    rest = {
        // Employees still owe tax at the year's end: their list comes first.
        {"the tax still to deduct is listed",
         [] { return readyWindow<frmTDStobededucted>("frmTDStobededucted") != nullptr; },
         [] {
             auto& w = *readyWindow<frmTDStobededucted>("frmTDStobededucted");
             kit::click(w, w.cmdClose);
         }},
        {"the fourth quarter is built", [] { return builtReturn() != nullptr; },
         [] {
             auto& w = *builtReturn();
             EXPECT_TRUE(kit::grab(&w, shot("4_return_q4")));
             kit::click(w, w.CmdSave);
         }},
        {"the save dialog is up", [] { return kit::fileDialog().has_value(); },
         [&] { EXPECT_TRUE(kit::acceptFileDialog(q4.string())); }},
        {"the workbook is saved", [&] { return noMessageBox() && builtReturn() && fs::exists(q4); },
         [] {
             auto& w = *builtReturn();
             kit::click(w, w.CmdCancel);
         }},
        {"the fourth quarter is closed",
         [] { return !shownWindowOf("FrmQuarterlyReturn") && !shownWindowOf("FrmReturnInfo"); },
         {}}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    tour(steps);

    // Annexure II: one row per employee, his taxable income (column AV) the
    // one the year-end projection the build ran stored (on the investments
    // made, so never below what tds project prints on those declared).
    std::map<std::string, std::string> idOf;  // name -> id
    auto names = opened.databases.company->OpenRecordset(
        "SELECT EmpId, FName & ' ' & MName & ' ' & LName AS N FROM Employee");
    for (; !names.Eof(); names.MoveNext())
        idOf[words(names["N"].toString())] = names["EmpId"].toString();
    const auto rows = workbookColumn(q4.string(), 5, 5, 3, 48);
    EXPECT_GE(static_cast<int>(rows.size()), demotest::kEmployees - invalidPans);
    std::map<std::string, double> taxable;
    for (const auto& [name, amount] : rows) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(idOf.count(name)) << "not an employee of the demo";
        taxable[idOf[name]] = amount;
        EXPECT_EQ(amount, result(idOf[name], "T12"));
    }
    for (const std::string& id : kTourEmployees) {
        EXPECT_GE(taxable[id], projected(id).taxable) << id;
        EXPECT_LE(taxable[id], projected(id).gross) << id;
    }
}

// The return workbook is a workbook on screen: a tab for every sheet the
// quarter shows, named as the template names it, each sheet reached by its
// tab and by Ctrl+PgDn and Ctrl+PgUp, its locked cells locked and its data
// cells open, its headings over its cells. In the fourth quarter Annexure II
// is reached too, and a figure typed into it is in the workbook saved.
TEST_F(TourTest, EverySheetOfTheReturnWorkbookIsReachedByItsTab) {
    const std::vector<std::string> q1Sheets = {"Instructions", "Deductor", "ChallanDetails",
                                               "Deductee"};
    std::vector<std::string> q4Sheets = q1Sheets;
    q4Sheets.push_back("SalaryDetails");
    const SheetLook looks[] = {
        {"Instructions", {1, 1}, {0, 0}, {1, 2}},
        {"ChallanDetails", {1, 1}, {ret::challan::IncomeTax, 2}, {1, 2}},
        {"Deductee", {ret::deductee::Pan, 1}, {ret::deductee::Pan, 2}, {1, 2}},
        {"Deductor", {2, ret::deductor::DeductorName}, {3, ret::deductor::DeductorName}, {9, 10}},
        {"SalaryDetails",
         {ret::salary::Pan, ret::salary::HeaderRows},
         {ret::salary::Pan, ret::salary::HeaderRows + 1},
         {ret::salary::HeaderRows, ret::salary::HeaderRows + 1},
         {17, 22, 27, 46, 58, 91}}};
    const fs::path saved = folder / "Form24Q-Q4-edited.xls";
    const std::string designation = "Works Manager";

    // The tabs of a freshly built workbook: every sheet the quarter shows,
    // the deductor's current, each name whole.
    auto tabsOf = [](const std::vector<std::string>& names) {
        return [names] {
            auto& w = *builtReturn();
            const auto tabs = kit::sheetTabs(w, w.fpSpread1);
            ASSERT_TRUE(tabs) << "the workbook shows no sheet tabs";
            EXPECT_TRUE(tabs->shown);
            EXPECT_EQ(tabs->names, names);
            EXPECT_EQ(tabs->current, "Deductor");
            EXPECT_TRUE(tabs->namesFit);
            const auto grid = kit::widgetOf(w, w.fpSpread1);
            EXPECT_GE(tabs->y, grid->y);
            EXPECT_LE(tabs->y + tabs->height, grid->y + grid->height);
        };
    };
    std::vector<kit::Step> steps = openReturn("Quarter 1 (April-June)");
    steps.push_back(
        {"the first quarter is built", [] { return builtReturn() != nullptr; }, tabsOf(q1Sheets)});
    for (const SheetLook& look : looks) {
        if (look.name == "SalaryDetails") continue;
        const auto visit = visitSheet(look, "tour_5_workbook_q1_" + look.name);
        steps.insert(steps.end(), visit.begin(), visit.end());
    }
    // From the deductor's sheet the keys walk to its neighbours.
    steps.insert(
        steps.end(),
        {{"Ctrl+PgDn", [] { return builtReturn() && kit::windowReady(*builtReturn()); },
          [] { kit::pressKey(ui::vbKeyPageDown, ui::vbCtrlMask); }},
         {"Ctrl+PgDn shows the challans", sheetShownOrNoTabs("ChallanDetails"),
          [] {
              EXPECT_TRUE(sheetShown(*builtReturn(), "ChallanDetails"));
              kit::pressKey(ui::vbKeyPageUp, ui::vbCtrlMask);
              kit::pressKey(ui::vbKeyPageUp, ui::vbCtrlMask);
          }},
         {"Ctrl+PgUp twice shows the instructions", sheetShownOrNoTabs("Instructions"),
          [] {
              auto& w = *builtReturn();
              EXPECT_TRUE(sheetShown(w, "Instructions"));
              kit::click(w, w.CmdCancel);
          }},
         {"the first quarter is closed",
          [] { return !shownWindowOf("FrmQuarterlyReturn") && !shownWindowOf("FrmReturnInfo"); },
          {}}});
    std::vector<kit::Step> rest = openReturn("Quarter 4 (January-March)");
    steps.insert(steps.end(), rest.begin(), rest.end());
    steps.insert(steps.end(),
                 {{"the tax still to deduct is listed",
                   [] { return readyWindow<frmTDStobededucted>("frmTDStobededucted") != nullptr; },
                   [] {
                       auto& w = *readyWindow<frmTDStobededucted>("frmTDStobededucted");
                       kit::click(w, w.cmdClose);
                   }},
                  {"the fourth quarter is built", [] { return builtReturn() != nullptr; },
                   tabsOf(q4Sheets)}});
    for (const SheetLook& look : looks) {
        const auto visit = visitSheet(look, "tour_5_workbook_q4_" + look.name);
        steps.insert(steps.end(), visit.begin(), visit.end());
    }
    // Annexure II: the first employee's designation typed in, and saved.
    steps.insert(
        steps.end(),
        {{"type into Annexure II", [] { return builtReturn() != nullptr; },
          [designation] {
              auto& w = *builtReturn();
              ASSERT_TRUE(sheetShown(w, "SalaryDetails"));
              kit::clickGridCell(w, w.fpSpread1, 7, ret::salary::HeaderRows + 1);
              kit::typeText(designation);
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the designation is in its cell",
          [designation] {
              auto* w = builtReturn();
              if (!w || !noMessageBox()) return false;
              const auto cell = kit::gridCell(*w, w->fpSpread1, 7, ret::salary::HeaderRows + 1);
              return cell && cell->text == designation;
          },
          [] {
              auto& w = *builtReturn();
              kit::click(w, w.CmdSave);
          }},
         {"the save dialog is up", [] { return kit::fileDialog().has_value(); },
          [&] { EXPECT_TRUE(kit::acceptFileDialog(saved.string())); }},
         {"the workbook is saved",
          [&] { return noMessageBox() && builtReturn() && fs::exists(saved); },
          [] {
              auto& w = *builtReturn();
              kit::click(w, w.CmdCancel);
          }},
         {"the fourth quarter is closed",
          [] { return !shownWindowOf("FrmQuarterlyReturn") && !shownWindowOf("FrmReturnInfo"); },
          {}}});
    tour(steps);

    const auto designations =
        workbookTexts(saved.string(), ret::sheet::Salaries, ret::salary::HeaderRows + 1, 7);
    ASSERT_FALSE(designations.empty());
    EXPECT_EQ(designations.front(), designation);
}

// A clerk presses Ok in the quarter dialog, and presses it again while the
// fourth quarter's projection runs: the return is built once, so the list of
// tax still to deduct and the workbook each open once, and once the workbook
// is closed the dialog is gone and nothing else opens.
TEST_F(TourTest, OkPressedTwiceInTheQuarterDialogBuildsTheReturnOnce) {
    int lists = 0, workbooks = 0;
    auto dialog = [] { return shownWindow<FrmReturnInfo>("FrmReturnInfo"); };
    tour({{"choose the return", {}, [] { kit::chooseHostMenuEntry("Re&turn..."); }},
          {"the quarter dialog is up",
           [] { return readyWindow<FrmReturnInfo>("FrmReturnInfo") != nullptr; },
           [] {
               auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
               EXPECT_TRUE(kit::chooseComboItem(d, d.CmbQuarter, "Quarter 4 (January-March)"));
               kit::clickLater(d, d.CmdOk);
           }},
          // The build shows its progress under the buttons while it runs.
          {"the build is under way",
           [&] {
               auto* d = dialog();
               return d && !kit::widgetOf(*d, d->Label2)->text.empty() &&
                      !shownWindowOf("frmTDStobededucted") && !shownWindowOf("FrmQuarterlyReturn");
           },
           [&] {
               auto& d = *dialog();
               EXPECT_TRUE(kit::grab(&d, shot("5_return_building")));
               kit::click(d, d.CmdOk);  // the second press
           }},
          {"the tax still to deduct is listed",
           [] { return readyWindow<frmTDStobededucted>("frmTDStobededucted") != nullptr; },
           [&] {
               ++lists;
               auto& w = *readyWindow<frmTDStobededucted>("frmTDStobededucted");
               kit::click(w, w.cmdClose);
           }},
          {"the workbook is built", [] { return builtReturn() != nullptr; },
           [&] {
               ++workbooks;
               auto& w = *builtReturn();
               kit::click(w, w.CmdCancel);
           }},
          {"the return is over",
           [] {
               return ui::Form::modalStack().empty() || shownWindowOf("frmTDStobededucted") ||
                      shownWindowOf("FrmQuarterlyReturn");
           },
           [&] {
               if (shownWindowOf("frmTDStobededucted")) ++lists;
               if (shownWindowOf("FrmQuarterlyReturn")) ++workbooks;
               EXPECT_TRUE(ui::Form::modalStack().empty())
                   << "the return goes on after its workbook closed";
           }}});
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(workbooks, 1);
}

// On a sheet of the workbook a name typed and confirmed with Enter is in its
// cell and the cursor goes on to the next row; names copied in another
// program are pasted with Ctrl+V from the cell clicked, one a row.
TEST_F(TourTest, AWorkbookSheetTakesWhatIsTypedAndWhatAnotherProgramCopied) {
    const int name = ret::deductee::Name;
    std::vector<kit::Step> steps = openFirstQuarterSheet("Deductee");
    steps.insert(
        steps.end(),
        {{"type a name", sheetShownOrNoTabs("Deductee"),
          [] {
              auto& w = *builtReturn();
              ASSERT_TRUE(sheetShown(w, "Deductee"));
              kit::clickGridCell(w, w.fpSpread1, name, 2);
              kit::typeText("A Clerk Typed");
              kit::pressKey(ui::vbKeyReturn);
          }},
         {"the name is in its cell",
          [] {
              auto* w = builtReturn();
              return w && noMessageBox() &&
                     kit::gridCell(*w, w->fpSpread1, name, 2)->text == "A Clerk Typed";
          },
          [] {
              auto& w = *builtReturn();
              EXPECT_EQ(w.fpSpread1.ActiveRow(), 3) << "the cursor stayed on the typed row";
              EXPECT_TRUE(kit::gridCell(w, w.fpSpread1, name, 3)->current);
              ASSERT_TRUE(kit::copyInAnotherProgram("Pasted One\nPasted Two\n"));
              kit::clickGridCell(w, w.fpSpread1, name, 4);
              kit::pressKey('V', ui::vbCtrlMask);
          }},
         {"the names are pasted",
          [] {
              auto* w = builtReturn();
              return w && kit::gridCell(*w, w->fpSpread1, name, 4)->text == "Pasted One";
          },
          [] {
              auto& w = *builtReturn();
              EXPECT_EQ(kit::gridCell(w, w.fpSpread1, name, 5)->text, "Pasted Two");
              EXPECT_EQ(kit::gridCell(w, w.fpSpread1, name, 2)->text, "A Clerk Typed");
              kit::click(w, w.CmdCancel);
          }},
         {"the first quarter is closed",
          [] { return !shownWindowOf("FrmQuarterlyReturn") && !shownWindowOf("FrmReturnInfo"); },
          {}}});
    tour(steps);
}

// March's salary paid in the first days of April: the clerk types the date
// of payment into the dates window for March and confirms it with one Enter,
// which fills it into every employee's row; he corrects it the same way, and
// it is saved for every employee.
TEST_F(TourTest, AMarchSalaryPaidInAprilIsSavedInTheDatesWindow) {
    std::string firstEmployee;
    int rows = 0;
    // Every employee's date of payment, as the window shows it, is `date`.
    auto everyRowHolds = [&rows](const std::string& date) {
        auto* w = readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
        if (!w || !noMessageBox()) return false;
        rows = w->fpSpread1.MaxRows();
        for (int row = 1; row <= rows; ++row)
            if (kit::gridCell(*w, w->fpSpread1, 3, row)->text != date) return false;
        return rows > 1;
    };
    tour({{"choose the return", {}, [] { kit::chooseHostMenuEntry("Re&turn..."); }},
          {"the quarter dialog is up",
           [] { return readyWindow<FrmReturnInfo>("FrmReturnInfo") != nullptr; },
           [] {
               auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
               EXPECT_TRUE(kit::chooseComboItem(d, d.CmbQuarter, "Quarter 4 (January-March)"));
               kit::click(d, d.CmdDateOfTaxDeductions);
           }},
          {"the dates window is up",
           [] { return readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates") != nullptr; },
           [] {
               auto& w = *readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               EXPECT_TRUE(kit::chooseComboItem(w, w.CmbMonth, "March"));
           }},
          {"March's employees are listed",
           [] {
               auto* w = readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               return noMessageBox() && w && w->loadedMonth() == "201603" &&
                      w->fpSpread1.MaxRows() > 0;
           },
           [&] {
               auto& w = *readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               firstEmployee = kit::gridCell(w, w.fpSpread1, 1, 1)->text;
               kit::clickGridCell(w, w.fpSpread1, 3, 1);
               kit::typeText("05/04/2016");
               kit::pressKey(ui::vbKeyReturn);
           }},
          {"the date is in every row", [&] { return everyRowHolds("05/04/2016"); },
           [] {
               auto& w = *readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               EXPECT_EQ(w.fpSpread1.ActiveRow(), 2);
               kit::clickGridCell(w, w.fpSpread1, 3, 1);
               kit::typeText("06/04/2016");
               kit::pressKey(ui::vbKeyReturn);
           }},
          {"the corrected date is in every row", [&] { return everyRowHolds("06/04/2016"); },
           [] {
               auto& w = *readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               EXPECT_TRUE(kit::grab(&w, shot("5_payment_dates")));
               kit::click(w, w.CmdSave);
           }},
          {"the save is told", [] { return kit::messageBox().has_value(); },
           [] {
               EXPECT_EQ(kit::messageBox()->text,
                         "Successfully Saved for the month of March 2016.");
               kit::pressKey(ui::vbKeyReturn);
           }},
          {"the dates window is back",
           [] { return readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates") != nullptr; },
           [] {
               auto& w = *readyWindow<FrmTaxPaymentDates>("FrmTaxPaymentDates");
               kit::click(w, w.CmdCancel);
           }},
          {"the quarter dialog is back",
           [] { return readyWindow<FrmReturnInfo>("FrmReturnInfo") != nullptr; },
           [] {
               auto& d = *readyWindow<FrmReturnInfo>("FrmReturnInfo");
               kit::click(d, d.CmdCancel);
           }},
          {"the quarter dialog is closed", [] { return !shownWindowOf("FrmReturnInfo"); }, {}}});
    ASSERT_FALSE(firstEmployee.empty());
    auto rs = opened.databases.tds->OpenRecordset(
        "SELECT DateOfPayment FROM tbl_dates WHERE EmpId = ? AND Monthval = 201603", firstEmployee);
    ASSERT_FALSE(rs.Eof()) << "nothing stored for " << firstEmployee;
    EXPECT_EQ(rs["DateOfPayment"].toString(), "06/04/2016");
    auto all = opened.databases.tds->OpenRecordset(
        "SELECT Count(*) AS N FROM tbl_dates WHERE Monthval = 201603 AND DateOfPayment = ?",
        std::string("06/04/2016"));
    EXPECT_EQ(all["N"].toLong(), rows);
}

// ------------------------------------------------------------- certificates

// The last amount on the first line of a PDF's text that holds the label.
double figureAfter(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(label) == std::string::npos) continue;
        const std::size_t end = line.find_last_not_of(' ');
        const std::size_t start = line.find_last_of(' ', end);
        return figure(line.substr(start + 1, end - start));
    }
    return -1;
}

// Form 16 of one employee exported for digital signing into a folder typed
// into the window: one PDF, whose total income (item 11) is his taxable
// income of the year-end projection the run made.
TEST_F(TourTest, Form16OfOneEmployeeIsExportedWithHisTotalIncome) {
    const std::string id = kTourEmployees.front();
    const fs::path out = folder / "signing";
    fs::create_directories(out);
    // The office signs its certificates digitally: its settings file says so.
    setPayValue("DigitalSign", "YES");
    std::string summary;
    std::vector<kit::Step> steps = {
        {"choose the certificates", {}, [] { kit::chooseHostMenuEntry("C&ertificates..."); }},
        {"the certificate window is up",
         [] { return readyWindow<frmCertificates>("frmCertificates") != nullptr; },
         [&] {
             auto& w = *readyWindow<frmCertificates>("frmCertificates");
             ASSERT_TRUE(kit::widgetOf(w, w.chkDigitalSign)->visible);
             if (w.chkDigitalSign.Value() != ui::vbChecked) kit::click(w, w.chkDigitalSign);
             if (w.chkIssueOnlyPartB.Value() == ui::vbChecked) kit::click(w, w.chkIssueOnlyPartB);
             typeInto(w, w.txtExportPath, out.string());
             EXPECT_EQ(kit::widgetOf(w, w.txtExportPath)->text, out.string());
             EXPECT_TRUE(kit::grab(&w, shot("5_certificates")));
             kit::click(w, w.cmdProcess);
         }}};
    const std::vector<kit::Step> choice = chooseEmployees({id});
    steps.insert(steps.end(), choice.begin(), choice.end());
    const std::vector<kit::Step> rest = {
        {"the export is summed up", [] { return kit::messageBox().has_value(); },
         [&] {
             summary = kit::messageBox()->text;
             kit::pressKey(ui::vbKeyReturn);
         }},
        {"the certificate window is back",
         [] { return !kit::messageBox() && readyWindow<frmCertificates>("frmCertificates"); },
         [] {
             auto& w = *readyWindow<frmCertificates>("frmCertificates");
             kit::click(w, w.cmdClose);
         }},
        {"the certificate window is closed", [] { return !shownWindowOf("frmCertificates"); }, {}}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    tour(steps);
    EXPECT_NE(summary.find("1 certificate file(s) written"), std::string::npos) << summary;

    std::vector<fs::path> pdfs;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".PDF") pdfs.push_back(entry.path());
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_NE(pdfs.front().filename().string().find("_" + id + "-"), std::string::npos);
    EXPECT_NE(pdfs.front().filename().string().find("_Form16"), std::string::npos);
    const std::string text = tds::testing::pdfText(pdfs.front().string());
    EXPECT_NE(words(text).find(projected(id).name), std::string::npos) << "not his certificate";
    const double total = figureAfter(text, "Total Income (8 - 10)");
    EXPECT_EQ(total, result(id, "T12"));
    EXPECT_GE(total, projected(id).taxable);
    EXPECT_EQ(figureAfter(text, "(a) by this employer"), projected(id).deducted);
}

// ------------------------------------------------------------- mail

// The projection of the tour's two employees mailed from its summary with
// "Send E-mails to All Employees" through the demo employer's own mail
// settings (its server on this machine, its sender and texts; only the port
// is the test server's): each receives one message at his own address, from
// the payroll desk, with his own page only.
TEST_F(TourTest, TheProjectionIsMailedEachEmployeeHisOwnPage) {
    if (tds::testing::runCapture({"/usr/bin/python3", "-c", "import aiosmtpd"}).exitStatus != 0)
        GTEST_SKIP() << "python3-aiosmtpd is not installed";
    mail::smtptest::LocalSmtpServer server(TDS_SOURCE_DIR "/mail/smtp_test_server.py",
                                           folder.string(), {}, "smtp-port");
    ASSERT_GT(server.port(), 0) << "the SMTP server did not start";
    setPayValue("SMTPPORT", std::to_string(server.port()));
    std::map<std::string, std::string> address;  // employee -> e-mail
    for (const std::string& id : kTourEmployees) {
        auto rs =
            opened.databases.company->OpenRecordset("SELECT Email FROM EmpPP WHERE EmpId = ?", id);
        ASSERT_FALSE(rs.Eof()) << id << " has no e-mail address";
        address[id] = rs["Email"].toString();
    }

    std::string processed;
    std::vector<kit::Step> steps = projectTourEmployees();
    std::vector<kit::Step> rest = {
        {"the summary is up",
         [] { return noMessageBox() && readyWindow<frmTDSSummary>("frmTDSSummary") != nullptr; },
         [] {
             auto& s = *readyWindow<frmTDSSummary>("frmTDSSummary");
             kit::click(s, s.CmdMailAllProjections);
         }},
        {"the mail run reports",
         [] {
             return noMessageBox() &&
                    readyWindow<mail::FrmGeneratePayReport>("FrmGeneratePayReport") != nullptr;
         },
         [&] {
             auto& r = *readyWindow<mail::FrmGeneratePayReport>("FrmGeneratePayReport");
             processed = kit::widgetOf(r, r.txtreport)->text;
             EXPECT_TRUE(kit::grab(&r, shot("6_mail_report")));
             kit::click(r, r.CmdCancel);
         }},
        {"the summary is back",
         [] { return noMessageBox() && readyWindow<frmTDSSummary>("frmTDSSummary") != nullptr; },
         [] {
             auto& s = *readyWindow<frmTDSSummary>("frmTDSSummary");
             kit::click(s, s.cmdClose);
         }},
        {"the projection window is back",
         [] { return readyWindow<FrmProjection>("FrmProjection") != nullptr; },
         [] {
             auto& w = *readyWindow<FrmProjection>("FrmProjection");
             kit::click(w, w.cmdCancel);
         }},
        {"the projection window is closed", [] { return !readyWindow("FrmProjection"); }, {}}};
    steps.insert(steps.end(), rest.begin(), rest.end());
    tour(steps);

    for (const std::string& id : kTourEmployees)
        EXPECT_NE(processed.find("Send Mail to EmpId : " + id), std::string::npos) << processed;
    ASSERT_EQ(server.count(), static_cast<int>(kTourEmployees.size())) << processed;
    std::set<std::string> mailed;
    for (int m = 1; m <= server.count(); ++m) {
        const std::string rcpt = server.recipients(m);
        std::string id;
        for (const auto& [e, a] : address)
            if (rcpt == a + "\n") id = e;
        ASSERT_FALSE(id.empty()) << "mailed to " << rcpt;
        SCOPED_TRACE(id);
        mailed.insert(id);
        EXPECT_NE(server.message(m).find(std::string("<") + kDemoSenderEmail + ">"),
                  std::string::npos);
        const fs::path pdf = folder / ("received-" + id + ".pdf");
        std::ofstream(pdf, std::ios::binary) << mail::smtptest::attachmentOf(server.message(m));
        const std::string page = words(tds::testing::pdfText(pdf.string()));
        // His own name and figures, nobody else's.
        EXPECT_NE(page.find(projected(id).name), std::string::npos) << page.substr(0, 400);
        EXPECT_NE(page.find(id), std::string::npos);
        for (const std::string& other : kTourEmployees) {
            if (other == id) continue;
            EXPECT_EQ(page.find(other), std::string::npos);
            EXPECT_EQ(page.find(projected(other).name), std::string::npos);
        }
    }
    EXPECT_EQ(mailed.size(), kTourEmployees.size());
}

}  // namespace
}  // namespace tds::app
