// Dates typed into every date chooser of the windows as a clerk used to a
// Windows date picker types them, each key as a keyboard sends it: digits
// alone, with each separator, part by part with the arrows, over the date
// there, after Ctrl+A; and a year no payroll holds. What each window then
// stores, prints or works with is read back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "apps/tds/printed_pages_test.h"
#include "certificates/frm_certificates.h"
#include "core/frm_crystal_report_preview.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_decalaration_list.h"
#include "declarations/frm_declaration_employee_list.h"
#include "declarations/frm_grativity_calculation.h"
#include "declarations/frm_leave_encashment_calculation.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/ui/dt_picker.h"
#include "platform/vb/date.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/projection_reports.h"
#include "selection/frm_select_constraints.h"
#include "selection/frm_select_employees.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

// One way of typing a date over the one a chooser shows, and the date it
// gives. Digits and separators are typed as they stand; R and L are Right
// and Left, A is Ctrl+A. A way that types no year keeps the year shown:
// where each way follows the one before in the same chooser, "1/6" keeps
// the year the way before it typed.
struct Way {
    const char* keys;
    const char* date;
    bool keepsYear = false;
};
const std::vector<Way> kWays = {
    {"15062016", "15/06/2016"},   {"16/07/2016", "16/07/2016"},    {"17-08-2016", "17/08/2016"},
    {"18.09.2016", "18/09/2016"}, {"RR2015L10LL19", "19/10/2015"}, {"31R03R2016", "31/03/2016"},
    {"1/6", "01/06/2016", true},  {"RA20122015", "20/12/2015"},
};

void typeWay(const std::string& keys) {
    for (char k : keys) {
        if (k == 'R')
            kit::pressKey(ui::vbKeyRight);
        else if (k == 'L')
            kit::pressKey(ui::vbKeyLeft);
        else if (k == 'A')
            kit::pressKey('A', ui::vbCtrlMask);
        else
            kit::typeText(std::string(1, k));
    }
}

// The calculators show a date with its parts named.
std::string namedParts(const std::string& date) {
    return date.substr(0, 2) + " (Day) / " + date.substr(3, 2) + " (Mon) / " + date.substr(6);
}

std::string focusName(const ui::Form& w) {
    const ui::Control* c = kit::focusedControl(w);
    return c ? c->Name() : "none";
}

// Each way typed into `picker`, reached by Tab (its first part selected),
// and Tab pressed after it: the date it then holds, what it shows, where
// the focus went, and `readBack` (what the window makes of the date); one
// line per way.
std::vector<std::string> typeEachWay(ui::Form& w, ui::DTPicker& picker,
                                     const std::function<std::string()>& readBack) {
    std::vector<std::string> seen;
    for (const Way& way : kWays) {
        if (!tabTo(w, picker)) {
            ADD_FAILURE() << picker.Name() << " is not reached by Tab";
            return seen;
        }
        typeWay(way.keys);
        kit::pressKey(ui::vbKeyTab);
        seen.push_back(vb::dateText(picker.date()) + " shown " + kit::widgetOf(w, picker)->text +
                       ", then " + focusName(w) + ": " + readBack());
    }
    return seen;
}

// What `typeEachWay` should see: each way's date, shown as `shown` has it,
// the focus on `next`, and `readBack` of the date.
std::vector<std::string> expectedWays(
    const std::string& next, const std::function<std::string(const std::string&)>& readBack,
    const std::function<std::string(const std::string&)>& shown = [](const std::string& d) {
        return d;
    }) {
    std::vector<std::string> lines;
    for (const Way& way : kWays)
        lines.push_back(std::string(way.date) + " shown " + shown(way.date) + ", then " + next +
                        ": " + readBack(way.date));
    return lines;
}

// The gratuity and the leave calculators, opened from a new declaration of
// the first employee as a clerk opens them: `gratuity` and `leave` act in
// each before it is closed with its Close, and every window is closed after.
std::vector<kit::Step> throughTheCalculators(
    const std::function<void(frmGrativityCalculation&)>& gratuity,
    const std::function<void(frmLeaveEncashmentCalculation&)>& leave) {
    auto calculator = [](const std::string& head) {
        return inWindow<frmDecalarationDetail>("frmDecalarationDetail",
                                               [head](frmDecalarationDetail& w) {
                                                   ASSERT_TRUE(tabTo(w, w.cmbDecalarationType));
                                                   kit::typeText(head);
                                                   pressButton(w, w.cmdNSCCalculator);
                                               });
    };
    return joined(
        {newDeclarationOf(0),
         {calculator("Gratuity"),
          inWindow<frmGrativityCalculation>("frmGrativityCalculation",
                                            [gratuity](frmGrativityCalculation& w) {
                                                gratuity(w);
                                                pressButton(w, w.cmdClose);
                                            }),
          calculator("Leave"),
          inWindow<frmLeaveEncashmentCalculation>("frmLeaveEncashmentCalculation",
                                                  [leave](frmLeaveEncashmentCalculation& w) {
                                                      leave(w);
                                                      pressButton(w, w.cmdClose);
                                                  }),
          inWindow<frmDecalarationDetail>(
              "frmDecalarationDetail",
              [](frmDecalarationDetail& w) { pressButton(w, w.cmdCancel); }),
          inWindow<frmDecalarationList>("frmDecalarationList",
                                        [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
          inWindow<FrmDeclarationEmployeeList>(
              "FrmDeclarationEmployeeList",
              [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); })}});
}

class GuiDatePickerTest : public HostGuiTest {
  protected:
    db::Recordset tds(const std::string& sql) { return opened.databases.tds->OpenRecordset(sql); }
};

// The date of revision, which the projection reports print, takes each way.
TEST_F(GuiDatePickerTest, TheDateOfRevisionTakesADateTypedEachWay) {
    std::vector<std::string> seen;
    const std::string failure =
        tour({fromMenu('P'), inWindow<FrmProjection>("FrmProjection", [&](FrmProjection& w) {
                  seen = typeEachWay(w, w.dtpRevi, [] {
                      return vb::dateText(projectionDateOfRevision().toDate());
                  });
                  pressButton(w, w.cmdCancel);
              })});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(seen, expectedWays("optProjected", [](const std::string& d) { return d; }));
}

// Each way into the date of a new declaration, typed after its head and Tab
// as the issue's clerk did, then its amount and Save: every declaration is
// stored with the date typed and the amount typed, none with a piece of the
// date in its amount.
TEST_F(GuiDatePickerTest, EachDeclarationIsStoredWithTheDateTypedAfterItsHead) {
    std::vector<kit::Step> steps = declarationsOf(1);
    std::vector<std::string> focusAfterDate;
    for (std::size_t i = 0; i < kWays.size(); ++i) {
        steps.push_back(inWindow<frmDecalarationList>(
            "frmDecalarationList", [](auto&) { kit::pressKey('N', ui::vbAltMask); }));
        steps.push_back(inWindow<frmDecalarationDetail>(
            "frmDecalarationDetail", [i, &focusAfterDate](frmDecalarationDetail& w) {
                ASSERT_EQ(kit::focusedControl(w), &w.cmbDecalarationType);
                kit::typeText("Life");
                kit::pressKey(ui::vbKeyTab);
                ASSERT_EQ(kit::focusedControl(w), &w.dtpDeclartion);
                typeWay(kWays[i].keys);
                kit::pressKey(ui::vbKeyTab);
                focusAfterDate.push_back(focusName(w) + " holds '" + w.txtDeclaration.Text() + "'");
                kit::typeText(std::to_string(1001 + i));
                kit::pressKey('S', ui::vbAltMask);
            }));
    }
    steps.push_back(inWindow<frmDecalarationList>(
        "frmDecalarationList", [](auto&) { kit::pressKey('C', ui::vbAltMask); }));
    steps.push_back(inWindow<FrmDeclarationEmployeeList>(
        "FrmDeclarationEmployeeList",
        [](FrmDeclarationEmployeeList& w) { pressButton(w, w.cmdClose); }));
    steps.push_back({"the declarations are closed",
                     [] { return !shownWindow("FrmDeclarationEmployeeList"); }, [] {}});
    const std::string failure = tour(steps);
    EXPECT_EQ(failure, "");
    std::vector<std::string> stored, expected;
    auto rs = tds("SELECT DOT, Decalartion FROM tblDeclaration" + opened.assessmentYear +
                  " WHERE Empid = 'E0002' AND TDSHead = 'T14-1-21' AND Decalartion > 1000 AND "
                  "Decalartion < 2000 ORDER BY TRA_PID");
    for (; !rs.Eof(); rs.MoveNext())
        stored.push_back(vb::dateText(rs["DOT"].toDate()) + " " + rs["Decalartion"].toString());
    // Each entry opens on the first day of the financial year, 01/04/2015.
    for (std::size_t i = 0; i < kWays.size(); ++i)
        expected.push_back(std::string(kWays[i].date).substr(0, 6) +
                           (kWays[i].keepsYear ? "2015" : std::string(kWays[i].date).substr(6)) +
                           " " + std::to_string(1001 + i));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(focusAfterDate, std::vector<std::string>(kWays.size(), "txtDeclaration holds ''"));
}

// The date of issue takes each way, and nothing of it reaches the place of
// issue after it. A year no payroll holds is refused with a message that
// names it and the dates the box takes, and the box keeps its last good
// date: Form 16 prints that date and the place as it was, which the run
// stores unchanged.
TEST_F(GuiDatePickerTest, Form16PrintsTheDateOfIssueTypedAndNeverAYearRefused) {
    std::vector<std::string> seen;
    std::string message, shownAfter, focusAfter;
    std::vector<std::string> place, date;
    auto certificates = [] { return readyWindow<frmCertificates>("frmCertificates"); };
    const std::string failure = tour(
        joined({{
                    fromMenu('E'),
                    inWindow<frmCertificates>("frmCertificates",
                                              [&](frmCertificates& w) {
                                                  seen = typeEachWay(w, w.dtpDateofIssue, [&w] {
                                                      return w.txtPlace.Text();
                                                  });
                                                  ASSERT_TRUE(tabTo(w, w.dtpDateofIssue));
                                                  kit::typeText("20/12/3201");
                                              }),
                    {"the year is refused", [] { return kit::dialogReady() && kit::messageBox(); },
                     [&] {
                         message = kit::messageBox()->text;
                         kit::pressKey(ui::vbKeyReturn);
                     }},
                    {"the message is gone", [certificates] { return certificates() != nullptr; },
                     [&] {
                         auto& w = *certificates();
                         shownAfter = kit::widgetOf(w, w.dtpDateofIssue)->text;
                         focusAfter = focusName(w);
                         pressButton(w, w.cmdProcess);
                     }},
                },
                chooseEmployees(/*firstAlone=*/true),
                {inWindow<FrmCrystalReportPreview>("FrmCrystalReportPreview",
                                                   [&](FrmCrystalReportPreview& p) {
                                                       report::Report& r = *p.CRView.ReportSource();
                                                       place = printedBeside(
                                                           r, p.CRView.PageCount(), "Place :");
                                                       date = printedBeside(r, p.CRView.PageCount(),
                                                                            "Date :");
                                                       pressButton(p, p.CmdClose);
                                                   }),
                 inWindow<frmCertificates>("frmCertificates",
                                           [](frmCertificates& w) { pressButton(w, w.cmdClose); }),
                 {"the certificates are closed", [] { return !shownWindow("frmCertificates"); },
                  [] {}}}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(seen, expectedWays("txtPlace", [](const std::string&) { return "Pune"; }));
    EXPECT_EQ(message,
              "The date 20/12/3201 cannot be taken here: the dates run from 01/01/1900 to "
              "31/12/2099. The box keeps 20/12/2015.");
    EXPECT_EQ(shownAfter, "20/12/2015");
    EXPECT_EQ(focusAfter, "dtpDateofIssue");
    EXPECT_EQ(place, std::vector<std::string>{"Pune"});
    EXPECT_EQ(date, std::vector<std::string>{"20/12/2015"});
    auto rs = tds("SELECT Place FROM CertificateInfo" + opened.assessmentYear);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["Place"].toString(), "Pune");
}

// The multiple-entry grid's date takes each way; "Show Declaration on this
// Date" (the button Tab reaches next, pressed with Space) shows that date's
// declarations.
TEST_F(GuiDatePickerTest, TheMultipleEntryDateTakesADateTypedEachWay) {
    std::vector<std::string> seen;
    const std::string failure =
        tour(inMultipleEntry({{"the grid is up", [] { return multipleEntry() != nullptr; },
                               [&] {
                                   auto& w = *multipleEntry();
                                   seen = typeEachWay(w, w.dtp1, [&w] {
                                       kit::pressKey(ui::vbKeySpace);
                                       return w.Caption();
                                   });
                                   pressButton(w, w.cmdClose);
                               }}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(seen, expectedWays("cmdShow", [](const std::string& d) {
                  return "Multiple Declaration (" + d + ")";
              }));
}

// The calculators' dates of retirement show nothing while they are unticked
// for an employee with no date of retirement (not 30/12/1899), and ticked
// they take each way.
TEST_F(GuiDatePickerTest, TheCalculatorsDatesOfRetirementTakeADateTypedEachWay) {
    std::vector<std::string> gratuity, leave;
    // What the date shows unticked; the tick clicked, and Tab from it to the date.
    std::vector<std::string> unticked;
    auto tickAndType = [&unticked](ui::Form& w, ui::DTPicker& date,
                                   std::vector<std::string>& seen) {
        unticked.push_back(kit::widgetOf(w, date)->text);
        kit::clickAt(w, date, 7, kit::widgetOf(w, date)->height / 2);
        ASSERT_TRUE(date.checked());
        kit::pressKey(ui::vbKeyTab);
        seen = typeEachWay(w, date, [&date] { return vb::dateText(date.date()); });
    };
    const std::string failure = tour(throughTheCalculators(
        [&](frmGrativityCalculation& w) { tickAndType(w, w.DTP, gratuity); },
        [&](frmLeaveEncashmentCalculation& w) { tickAndType(w, w.DTP, leave); }));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(unticked, (std::vector<std::string>{"", ""}));
    auto same = [](const std::string& d) { return d; };
    EXPECT_EQ(gratuity, expectedWays("chkGrativityActApp", same, namedParts));
    EXPECT_EQ(leave, expectedWays("TxtLeaveEncashment", same, namedParts));
}

// Space on the unticked date of retirement of the gratuity calculator ticks
// it with its day selected, so a date typed next lands part by part; in the
// leave calculator the digits typed on the unticked date tick it and are the
// date.
TEST_F(GuiDatePickerTest, SpaceOrADigitTicksADateOfRetirementAtItsDay) {
    std::string gratuity, leave;
    auto typed = [](ui::Form& w, ui::DTPicker& date, const std::string& keys) {
        if (!tabTo(w, date)) return std::string("not reached by Tab");
        const bool before = date.checked();
        for (char k : keys) {
            if (k == ' ')
                kit::pressKey(ui::vbKeySpace);
            else
                kit::typeText(std::string(1, k));
        }
        kit::pressKey(ui::vbKeyTab);
        return std::string(before ? "ticked" : "unticked") + " -> " +
               (date.checked() ? vb::dateText(date.date()) : "unticked");
    };
    const std::string failure = tour(throughTheCalculators(
        [&](frmGrativityCalculation& w) { gratuity = typed(w, w.DTP, " 15/06/2016"); },
        [&](frmLeaveEncashmentCalculation& w) { leave = typed(w, w.DTP, "31032016"); }));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(gratuity, "unticked -> 15/06/2016");
    EXPECT_EQ(leave, "unticked -> 31/03/2016");
}

// Alt with a letter that names no button of the certificates window types
// nothing into the place of issue: the place typed is stored and printed on
// Form 16 as typed.
TEST_F(GuiDatePickerTest, AltWithALetterNoButtonNamesLeavesThePlaceAsTyped) {
    std::string place;
    std::vector<std::string> printed;
    const std::string failure = tour(
        joined({{fromMenu('E'), inWindow<frmCertificates>("frmCertificates",
                                                          [&](frmCertificates& w) {
                                                              ASSERT_TRUE(tabTo(w, w.txtPlace));
                                                              kit::typeText("Nagpur");
                                                              kit::pressKey('P', ui::vbAltMask);
                                                              kit::pressKey('Q', ui::vbAltMask);
                                                              place = w.txtPlace.Text();
                                                              pressButton(w, w.cmdProcess);
                                                          })},
                chooseEmployees(/*firstAlone=*/true),
                {inWindow<FrmCrystalReportPreview>("FrmCrystalReportPreview",
                                                   [&](FrmCrystalReportPreview& p) {
                                                       printed = printedBeside(
                                                           *p.CRView.ReportSource(),
                                                           p.CRView.PageCount(), "Place :");
                                                       pressButton(p, p.CmdClose);
                                                   }),
                 inWindow<frmCertificates>("frmCertificates",
                                           [](frmCertificates& w) { pressButton(w, w.cmdClose); }),
                 {"the certificates are closed", [] { return !shownWindow("frmCertificates"); },
                  [] {}}}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(place, "Nagpur");
    EXPECT_EQ(printed, std::vector<std::string>{"Nagpur"});
    auto rs = tds("SELECT Place FROM CertificateInfo" + opened.assessmentYear);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["Place"].toString(), "Nagpur");
}

}  // namespace
}  // namespace tds::app
