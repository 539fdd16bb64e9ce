// A date the chooser refuses, typed into every date chooser of the windows
// on the demo folder: the chooser keeps the whole date it held before the
// first key of the entry (not the day and month typed with the old year),
// and what the window then stores and prints is that date.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "apps/tds/demo_folder_fixture_test.h"
#include "apps/tds/printed_pages_test.h"
#include "certificates/frm_certificates.h"
#include "core/frm_crystal_report_preview.h"
#include "declarations/frm_decalaration_detail.h"
#include "declarations/frm_employee_declaration_report.h"
#include "declarations/frm_grativity_calculation.h"
#include "declarations/frm_leave_encashment_calculation.h"
#include "declarations/frm_multiple_entry_declaration.h"
#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/ui/dt_picker.h"
#include "platform/vb/date.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/projection_reports.h"

namespace tds::app {
namespace {

class RefusedDatesTest : public demotest::DemoFolderTest {
  protected:
    void SetUp() override {
        DemoFolderTest::SetUp();
        openDemo();
    }
    // Types `keys` into the chooser from its first part, as a clerk who
    // Tabs to it does, and Tab after them when `tab`; the message it gave
    // ("" for none).
    std::string typeInto(ui::DTPicker& picker, const std::string& keys, bool tab) {
        const std::size_t before = driver->msgBoxes().size();
        picker.focus();
        picker.selectPart(0);
        picker.typeText(keys);
        if (tab) picker.pressKey(ui::vbKeyTab);
        return driver->msgBoxes().size() > before ? driver->msgBoxes().back().prompt : "";
    }
    // The first value a query gives, as text; a date as dd/MM/yyyy.
    static std::string valueOf(db::Database& db, const std::string& sql, bool date = false) {
        auto rs = db.OpenRecordset(sql);
        if (rs.Eof()) return "(none)";
        const vb::Variant& v = rs.Fields(0).Value();
        if (v.isNull()) return "(none)";
        return date ? vb::dateText(v.toDate()) : v.toString();
    }
    std::string tdsValue(const std::string& sql) { return valueOf(*opened.databases.tds, sql); }
    std::string tdsDate(const std::string& sql) {
        return valueOf(*opened.databases.tds, sql, true);
    }
    std::string tempDate(const std::string& sql) {
        return valueOf(*opened.databases.temp, sql, true);
    }
    std::string declarations() const { return "tblDeclaration" + opened.assessmentYear; }
    // The next report preview: `read` reads its pages, then it is closed.
    void readNextPreview(const std::function<void(report::Report&, long pages)>& read) {
        driver->whenModal<FrmCrystalReportPreview>(
            "FrmCrystalReportPreview",
            [read](FrmCrystalReportPreview& p) {
                read(*p.CRView.ReportSource(), p.CRView.PageCount());
                p.CmdClose.click();
            },
            1);
    }
    // A calculator of E0001 with `keys` typed into its date of retirement,
    // then saved: whether the date was ticked before and after, and the
    // exempt amount it hands back.
    template <class Calculator>
    std::string calculate(const std::string& name, const std::string& keys, bool tab) {
        std::string seen;
        driver->whenModal<Calculator>(
            name,
            [&](Calculator& w) {
                const bool before = w.DTP.checked();
                typeInto(w.DTP, keys, tab);
                seen = std::string(before ? "ticked" : "unticked") + " -> " +
                       (w.DTP.checked() ? "ticked" : "unticked");
                w.cmdSave.click();
                seen += ", exempt " + vb::Variant(w.prpTotal).toString();
            },
            1);
        Calculator w;
        w.prpEmpid = "E0001";
        w.ShowModal();
        return seen;
    }
};

// The refused entries: a year no payroll holds, refused as its fourth digit
// is typed, after the day and the month were taken; and a day its month
// does not have, refused as the chooser is left.
struct Entry {
    const char* keys;
    bool tab;
    const char* refused;  // the date the message names
};
const std::vector<Entry> kRefused = {{"10/12/1899", false, "10/12/1899"},
                                     {"29/02/2015", true, "29/02/2015"}};

// A declaration being modified, its date typed over and saved: the row keeps
// its date, and the employee-wise declaration report prints it.
TEST_F(RefusedDatesTest, TheDeclarationsDate) {
    const std::string id =
        tdsValue("SELECT Min(TRA_PID) FROM " + declarations() + " WHERE EmpId = 'E0001'");
    const std::string dated =
        tdsDate("SELECT DOT FROM " + declarations() + " WHERE TRA_PID = " + id);
    ASSERT_NE(dated, "(none)");
    for (const Entry& e : kRefused) {
        SCOPED_TRACE(e.keys);
        std::string message, shown;
        driver->whenModal<frmDecalarationDetail>(
            "frmDecalarationDetail",
            [&](frmDecalarationDetail& w) {
                message = typeInto(w.dtpDeclartion, e.keys, e.tab);
                shown = w.dtpDeclartion.shownText();
                w.cmdSave.click();
            },
            1);
        frmDecalarationDetail w;
        w.prpADM = "M";
        w.prpEmpid = "E0001";
        w.prpFortheCode = id;
        w.ShowModal();
        const std::string& kept = dated;
        EXPECT_EQ(message.rfind(std::string("The date ") + e.refused + " cannot be taken here", 0),
                  0u)
            << message;
        EXPECT_NE(message.find("The box keeps " + kept + "."), std::string::npos) << message;
        EXPECT_EQ(shown, kept);
        EXPECT_EQ(tdsDate("SELECT DOT FROM " + declarations() + " WHERE TRA_PID = " + id), dated);
    }
    // The employee-wise declaration report prints each row with its date.
    bool printed = false;
    readNextPreview([&](report::Report& r, long pages) { printed = prints(r, pages, dated); });
    chooseEveryone();
    driver->whenModal<frmEmployeeDeclarationReport>(
        "frmEmployeeDeclarationReport",
        [](frmEmployeeDeclarationReport& r) {
            r.cmdPrint.click();
            r.cmdClose.click();
        },
        1);
    frmEmployeeDeclarationReport report;
    report.ShowModal();
    EXPECT_TRUE(printed) << "the declaration report does not print " << dated;
}

// The date the multiple-entry grid saves its amounts under.
TEST_F(RefusedDatesTest, TheMultipleEntryDate) {
    for (const Entry& e : kRefused) {
        SCOPED_TRACE(e.keys);
        std::string message, caption;
        driver->whenModal<frmMultipleEntryDeclaration>(
            "frmMultipleEntryDeclaration",
            [&](frmMultipleEntryDeclaration& g) {
                message = typeInto(g.dtp1, e.keys, e.tab);
                g.cmdShow.click();
                caption = g.Caption();
                int row = 1;
                while (row < g.fpGrid.MaxRows() && g.fpGrid.GetText(0, row) != "E0002") ++row;
                g.fpGrid.SetText(2, row, std::string(e.tab ? "1002" : "1001"));
                g.CmdSave.click();
            },
            1);
        frmMultipleEntryDeclaration g;
        g.ShowModal();
        EXPECT_NE(message.find("The box keeps 01/04/2015."), std::string::npos) << message;
        EXPECT_EQ(caption, "Multiple Declaration (01/04/2015)");
        EXPECT_EQ(tdsDate("SELECT DOT FROM " + declarations() +
                          " WHERE EmpId = 'E0002' AND Decalartion = " + (e.tab ? "1002" : "1001")),
                  "01/04/2015");
    }
}

// The date of issue, stored with each Form 16 and printed on it.
TEST_F(RefusedDatesTest, TheDateOfIssue) {
    for (const Entry& e : kRefused) {
        SCOPED_TRACE(e.keys);
        std::string message, issued;
        std::set<std::string> printed;
        readNextPreview([&](report::Report& r, long pages) {
            const auto dates = printedBeside(r, pages, "Date :");
            printed = {dates.begin(), dates.end()};
        });
        chooseEveryone();
        driver->whenModal<frmCertificates>(
            "frmCertificates",
            [&](frmCertificates& w) {
                w.dtpDateofIssue.Value(vb::DateSerial(2016, 6, 15));
                message = typeInto(w.dtpDateofIssue, e.keys, e.tab);
                w.cmdProcess.click();
                w.cmdClose.click();
            },
            1);
        main->ShowCertificateWindow();
        EXPECT_NE(message.find("The box keeps 15/06/2016."), std::string::npos) << message;
        EXPECT_EQ(tempDate("SELECT Date FROM form16 WHERE empid = 'E0001'"), "15/06/2016");
        EXPECT_EQ(printed, std::set<std::string>{"15/06/2016"});
    }
}

// The date of revision the projection's reports print.
TEST_F(RefusedDatesTest, TheDateOfRevision) {
    for (const Entry& e : kRefused) {
        SCOPED_TRACE(e.keys);
        std::string message, revised;
        driver->whenModal<FrmProjection>(
            "FrmProjection",
            [&](FrmProjection& w) {
                w.dtpRevi.Value(vb::DateSerial(2016, 6, 15));
                message = typeInto(w.dtpRevi, e.keys, e.tab);
                revised = vb::dateText(projectionDateOfRevision().toDate());
                w.cmdCancel.click();
            },
            1);
        main->ShowProjectionWindow();
        EXPECT_NE(message.find("The box keeps 15/06/2016."), std::string::npos) << message;
        EXPECT_EQ(revised, "15/06/2016");
    }
}

// The calculators' dates of retirement, unticked for an employee who has
// none: digits typed tick them and start the date, and a refused date
// leaves them unticked again, the figures saved as with no date.
TEST_F(RefusedDatesTest, TheDatesOfRetirement) {
    struct Calculator {
        const char* name;
        std::function<std::string(const std::string& keys, bool tab)> run;
    };
    auto gratuity = [this](const std::string& keys, bool tab) {
        return calculate<frmGrativityCalculation>("frmGrativityCalculation", keys, tab);
    };
    auto leave = [this](const std::string& keys, bool tab) {
        return calculate<frmLeaveEncashmentCalculation>("frmLeaveEncashmentCalculation", keys, tab);
    };
    for (const Calculator& c : {Calculator{"gratuity", gratuity}, Calculator{"leave", leave}}) {
        for (const Entry& e : kRefused) {
            SCOPED_TRACE(std::string(c.name) + " " + e.keys);
            EXPECT_EQ(c.run(e.keys, e.tab), "unticked -> unticked, exempt 0");
        }
        // A date it takes ticks it.
        EXPECT_EQ(c.run("31032016", true).rfind("unticked -> ticked", 0), 0u) << c.name;
    }
}

}  // namespace
}  // namespace tds::app
