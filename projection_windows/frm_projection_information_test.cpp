/*
 * Opens the settings window as a modal dialog with a script that plays the user, then compares the
 * employee's row in the database with the expected text. A test seeds a row when it needs stored
 * values, and the PAN it passes decides whether the higher-rate box is usable. Expectations on
 * stored values are made after the window has closed, since the row is written by Save.
 */
#include "projection_windows/frm_projection_information.h"

#include <gtest/gtest.h>

#include "projection_windows/windows_fixture_test.h"

namespace tds::windows_test {
namespace {

// The order here fixes the order of the values in the expected strings: nine marks, then the
// higher-rate mark and its rate.
constexpr const char* kWindowColumns =
    "Severe80DD, Paid80DDB, VerySeniorPaid80DDB, PhysicallyHandi80U, PhysicallySever80U, "
    "IsDirector, IsNonMetro, HRAMonthly, IsManuallySurEcess, customisedtaxrate, highertaxrate";

class ProjectionSettingsTest : public WindowsTest {
  protected:
    // Opens the window for `id` with `pan`, runs `script` in it.
    void open(const std::string& id, const std::string& pan,
              const std::function<void(frmProjectionInformation&)>& script) {
        // Registered before ShowModal, which returns only when the window has closed. Each script
        // must therefore end in Save or Cancel.
        driver->whenModal<frmProjectionInformation>("frmProjectionInformation", script, 1);
        frmProjectionInformation window;
        window.prpEmpid(id);
        window.prpEmpPAN(pan);
        window.ShowModal();
    }
    // Gives the values joined with "|", with "Null" for an empty column and "" when the employee
    // has no row.
    std::string row(const std::string& id, const std::string& columns = kWindowColumns) {
        return rows(*dbs.tds, "SELECT " + columns + " FROM " +
                                  dbs.yearTable("ProjectionInformation") + " WHERE Empid = '" + id +
                                  "'");
    }
    void addRow(const db::ColumnValues& values) {
        insertRow(*dbs.tds, dbs.yearTable("ProjectionInformation"), values);
    }
};

// Saving an untouched window still creates a row. Its marks are False, not Null, while the
// calculators' columns stay Null.
TEST_F(ProjectionSettingsTest, NewRowFromAClearWindowWithAValidPan) {
    open("E1", "ABCPR1234K", [](frmProjectionInformation& f) {
        EXPECT_EQ(f.Caption(), "Employee Projection Information");
        EXPECT_EQ(f.cmbHRARentPaid.Text(), "Metro");
        EXPECT_EQ(f.cmbHRACalculation.Text(), "Yearly");
        for (ui::CheckBox* box :
             {&f.chk80DD, &f.chk80DDB, &f.chkVerySenior80DDB, &f.chk80UPhysically, &f.chk80USevere,
              &f.chkISDirector, &f.chkIsSurchargeManually, &f.chkHigherTaxRate})
            EXPECT_EQ(box->Value(), ui::vbUnchecked) << box->Name();
        EXPECT_FALSE(f.chkHigherTaxRate.Enabled());
        f.cmdSave.click();
    });
    EXPECT_TRUE(driver->msgBoxes().empty());
    EXPECT_EQ(row("E1"), "False|False|False|False|False|False|False|False|False|False|0");
    EXPECT_EQ(row("E1", "GratuityRecieved, LeaveEntitledPerYear"), "Null|Null");
}

TEST_F(ProjectionSettingsTest, EveryBoxAndListReachesItsColumnAndTheCalculatorsKeepTheirs) {
    addRow({{"Empid", "E1"}, {"GratuityRecieved", 50000.0}, {"Leave_LegelHeirs", true}});
    open("E1", "BADPAN", [](frmProjectionInformation& f) {
        // A calculator's row: the window's columns are empty and read as clear.
        EXPECT_EQ(f.chk80DD.Value(), ui::vbUnchecked);
        EXPECT_TRUE(f.chkHigherTaxRate.Enabled());
        // Only the severe 80U box is clicked, because clicking both would clear one of them. That
        // is why the fourth expected value, PhysicallyHandi80U, is False.
        for (ui::CheckBox* box : {&f.chk80DD, &f.chk80DDB, &f.chkVerySenior80DDB, &f.chkISDirector,
                                  &f.chkIsSurchargeManually, &f.chkHigherTaxRate, &f.chk80USevere})
            box->click();
        f.cmbHRARentPaid.userSelect("Non Metro");
        f.cmbHRACalculation.userSelect("Monthly");
        f.cmdSave.click();
    });
    // The final 0 is the rate: the box was ticked, but the seeded row held no rate to keep.
    EXPECT_EQ(row("E1"), "True|True|True|False|True|True|True|True|True|True|0");
    EXPECT_EQ(row("E1", "GratuityRecieved, Leave_LegelHeirs"), "50000|True");
    // The existing row was updated; no second one was added for the employee.
    EXPECT_EQ(rows(*dbs.tds, "SELECT COUNT(*) FROM " + dbs.yearTable("ProjectionInformation")),
              "1");
}

TEST_F(ProjectionSettingsTest, The80UMarksExcludeEachOtherWhenClickedAndWhenLoaded) {
    addRow({{"Empid", "E1"}, {"PhysicallyHandi80U", true}, {"PhysicallySever80U", true}});
    open("E1", "ABCPR1234K", [](frmProjectionInformation& f) {
        // Both marks are stored as true, but the severe one is loaded later and clears the
        // physical one.
        EXPECT_EQ(f.chk80UPhysically.Value(), ui::vbUnchecked);
        EXPECT_EQ(f.chk80USevere.Value(), ui::vbChecked);
        f.chk80UPhysically.click();
        EXPECT_EQ(f.chk80USevere.Value(), ui::vbUnchecked);
        f.chk80UPhysically.click();  // clearing one changes nothing else
        EXPECT_EQ(f.chk80USevere.Value(), ui::vbUnchecked);
        // Severe is ticked and then physical, which clears severe again, so the saved pair is
        // True|False.
        f.chk80USevere.click();
        f.chk80UPhysically.click();
        EXPECT_EQ(f.chk80USevere.Value(), ui::vbUnchecked);
        f.cmdSave.click();
    });
    EXPECT_EQ(row("E1", "PhysicallyHandi80U, PhysicallySever80U"), "True|False");
}

TEST_F(ProjectionSettingsTest, HigherRateQuestionAndTheHeldRate) {
    struct Case {
        const char* name;
        std::string pan;
        bool untick;            // clear the loaded mark before saving
        int answer;             // 0: no question expected
        std::string afterSave;  // customisedtaxrate|highertaxrate, "" when nothing written
    };
    // The stored row is the same in each case, marked with a rate of 30; only the PAN, the click
    // and the answer differ. In the third case the nine-character PAN is invalid and No keeps the
    // stored True|30.
    const Case cases[] = {
        {"marked, kept", "", false, 0, "True|30"},
        {"unticked, go on", "BADPAN", true, ui::vbYes, "False|0"},
        {"unticked, stop", "ABCDE1234", true, ui::vbNo, "True|30"},
        {"valid PAN clears the mark", "ABCPR1234K", false, 0, "False|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from one row, so that the save of the case before cannot show through.
        dbs.tds->Execute("DELETE * FROM " + dbs.yearTable("ProjectionInformation"));
        addRow({{"Empid", "E1"}, {"customisedtaxrate", true}, {"highertaxrate", 30.0}});
        if (c.answer) driver->answerMsgBox(static_cast<ui::MsgBoxResult>(c.answer), "206AA");
        // The list of message boxes grows over the cases, so the count is compared with its value
        // at the start of the case.
        const std::size_t shown = driver->msgBoxes().size();
        open("E1", c.pan, [&](frmProjectionInformation& f) {
            if (c.untick) f.chkHigherTaxRate.click();
            f.cmdSave.click();
            // Still loaded after Save means that the question was answered with No; Cancel is
            // needed to end the modal run.
            if (f.Loaded()) {
                EXPECT_EQ(c.answer, ui::vbNo);
                f.cmdCancel.click();
            }
        });
        EXPECT_EQ(driver->msgBoxes().size(), shown + (c.answer ? 1 : 0));
        if (c.answer) {
            const auto& box = driver->msgBoxes().back();
            EXPECT_EQ(box.prompt,
                      "Please click on higher rate under sec.206AA where PAN is not furnished by "
                      "the employee. Do you want to Still Continue ?");
            EXPECT_EQ(box.style, ui::vbYesNo + ui::vbQuestion);
            EXPECT_EQ(box.title, kApplicationTitle);
        }
        EXPECT_EQ(row("E1", "customisedtaxrate, highertaxrate"), c.afterSave);
    }
}

TEST_F(ProjectionSettingsTest, CancelWritesNothing) {
    open("E1", "BADPAN", [](frmProjectionInformation& f) {
        f.chk80DD.click();
        f.cmdCancel.click();
    });
    // No row was seeded, so an empty result shows that none was created.
    EXPECT_EQ(row("E1"), "");
}

}  // namespace
}  // namespace tds::windows_test
