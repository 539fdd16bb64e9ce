// The component's windows under a window manager (and on a bare X server):
// the title bar offers only what the window gives, a close request that still
// comes takes the window's own way out, and a progress window stands above
// the window that started the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/driver_fixture_test.h"
#include "platform/ui/qt/keyboard_return.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;

using WindowManagerTest = DriverTest;

// An entry dialog: an amount typed, Cancel its way out.
class FrmEntry : public Form {
  public:
    // `question`: Cancel is not the Escape button but the way out a close
    // request takes, asking that first where an amount was typed.
    explicit FrmEntry(bool controlBox, std::string question = {}) : Form("FrmEntry") {
        Caption("Entry");
        BorderStyle(vbFixedDialog);
        ControlBox(controlBox);
        Width(4000);
        Height(2000);
        txtAmount.Move(120, 120, 1500, 300);
        cmdCancel.Caption("&Cancel");
        cmdCancel.Cancel(question.empty());
        if (!question.empty()) closeRequestPresses(cmdCancel, question);
        cmdCancel.Move(2000, 120, 1200, 360);
        cmdCancel.onClick = [this] {
            cancelled = true;
            Unload();
        };
        onQueryUnload = [this](bool&, int mode) { unloadModes.push_back(mode); };
    }
    TextBox txtAmount{this, "txtAmount"};
    CommandButton cmdCancel{this, "cmdCancel"};
    bool cancelled = false;
    std::vector<int> unloadModes;
};

// Where the screen is left as a picture (the build's screenshot folder).
std::string screenshot(const std::string& name) {
    const char* dir = std::getenv("TDS_SCREENSHOTS");
    std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    return (folder / (name + (windowManagerRuns() ? "_managed.png" : ".png"))).string();
}

// The window is up, and a manager running has framed it (offers its actions).
bool framed(const Form& form) {
    return kit::windowReady(form) &&
           (!windowManagerRuns() || !kit::titleBar(form).managerOffers.empty());
}

// A dialog without a control box asks the manager for no close, minimise or
// maximise; a close request that comes all the same (openbox offers its close
// on every window) does what Cancel does. With a control box the close is
// asked for and runs the window's QueryUnload as the close box's.
TEST_F(WindowManagerTest, ACloseRequestTakesTheWindowsOwnWayOut) {
    struct Case {
        bool controlBox;
        bool cancelled;
        std::vector<int> unloadModes;
    };
    for (const Case& c :
         {Case{false, true, {vbFormCode}}, Case{true, false, {vbFormControlMenu}}}) {
        SCOPED_TRACE(c.controlBox ? "with a control box" : "without a control box");
        FrmEntry form(c.controlBox);
        const std::string failure = kit::runScript(
            {when(
                 "the dialog is framed", [&] { return framed(form); },
                 [&] {
                     const kit::TitleBarView bar = kit::titleBar(form);
                     EXPECT_EQ(bar.closeAsked, c.controlBox);
                     EXPECT_FALSE(bar.minimiseAsked);
                     EXPECT_FALSE(bar.maximiseAsked);
                     EXPECT_TRUE(kit::grabScreen(
                         screenshot(c.controlBox ? "dialog_title_bar" : "no_control_box")));
                     kit::typeText("1500");
                     kit::requestCloseByManager(form);
                 }),
             when("the dialog is closed", [&] { return !kit::windowOpen(form); })},
            [&] { form.ShowModal(); });
        EXPECT_EQ(failure, "");
        EXPECT_EQ(form.cancelled, c.cancelled);
        EXPECT_EQ(form.unloadModes, c.unloadModes);
    }
}

// An entry window whose Cancel drops the typed amount: a close request asks
// first; No keeps the window and the amount, Yes closes it as Cancel does and
// nothing is kept.
TEST_F(WindowManagerTest, ACloseRequestAsksBeforeTypedWorkIsLost) {
    const std::string question =
        "The amount was not saved. Close the window and lose what was typed?";
    FrmEntry form(false, question);
    std::string keptAfterNo;
    const std::string failure = kit::runScript(
        {when(
             "the entry is framed", [&] { return framed(form); },
             [&] {
                 kit::typeText("1500");
                 kit::requestCloseByManager(form);
             }),
         when(
             "the question is asked", [&] { return kit::messageBox().has_value(); },
             [&] {
                 EXPECT_EQ(kit::messageBox()->text, question);
                 EXPECT_EQ(kit::messageBox()->defaultButton, "&No");
                 EXPECT_TRUE(kit::clickDialogButton("No"));
             }),
         when(
             "the entry stays with its amount",
             [&] { return !kit::messageBox() && kit::windowOpen(form); },
             [&] {
                 keptAfterNo = form.txtAmount.Text();
                 kit::requestCloseByManager(form);
             }),
         when(
             "the question is asked again", [&] { return kit::messageBox().has_value(); },
             [&] { EXPECT_TRUE(kit::clickDialogButton("Yes")); }),
         when("the entry is closed", [&] { return !kit::windowOpen(form); })},
        [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(keptAfterNo, "1500");
    EXPECT_TRUE(form.cancelled);
    EXPECT_EQ(form.unloadModes, std::vector<int>{vbFormCode});
    EXPECT_EQ(form.txtAmount.Text(), "") << "nothing of the typed amount is kept";
}

// A dialog the manager minimises all the same (openbox offers it on every
// window, and takes the windows under it along) comes straight back with the
// keyboard, and what the person types next goes on into its box.
TEST_F(WindowManagerTest, ADialogWithoutAMinimiseButtonStaysOnTheScreen) {
    if (!windowManagerRuns()) GTEST_SKIP() << "only a window manager minimises a window";
    FrmEntry form(false);
    const std::string failure =
        kit::runScript({when(
                            "the dialog is framed", [&] { return framed(form); },
                            [&] {
                                kit::typeText("15");
                                kit::requestMinimiseByManager(form);
                            }),
                        when(
                            "the dialog is back",
                            [&] { return kit::wasMinimised(form) && kit::windowReady(form); },
                            [&] {
                                kit::typeText("00");
                                EXPECT_EQ(form.txtAmount.Text(), "1500");
                                kit::click(form, form.cmdCancel);
                            }),
                        when("the dialog is closed", [&] { return !kit::windowOpen(form); })},
                       [&] { form.ShowModal(); });
    EXPECT_EQ(failure, "");
}

// The window a long run starts from, and the progress window the run shows
// while it holds the event loop (letting events through now and then).
class FrmStarter : public Form {
  public:
    FrmStarter() : Form("FrmStarter") {
        Caption("Send");
        Width(6000);
        Height(4000);
        cmdRun.Caption("&Send");
        cmdRun.Move(120, 120, 1200, 360);
    }
    CommandButton cmdRun{this, "cmdRun"};
};

class FrmProgress : public Form {
  public:
    FrmProgress() : Form("FrmProgress") {
        Caption("Sending");
        BorderStyle(vbFixedToolWindow);
        Width(4000);
        Height(1200);
        lblProgress.Move(120, 120, 3000, 300);
    }
    Label lblProgress{this, "lblProgress"};
};

TEST_F(WindowManagerTest, AProgressWindowStandsAboveTheWindowThatStartedTheWork) {
    FrmStarter starter;
    FrmProgress progress;
    bool done = false;
    starter.cmdRun.onClick = [&] {
        progress.Show();
        while (!done) DoEvents();
        progress.Unload();
    };
    auto place = [](const std::string& name) {
        const std::vector<std::string> order = kit::windowStacking();
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    const std::string failure =
        kit::runScript({when(
                            "the window is up", [&] { return kit::windowReady(starter); },
                            [&] { kit::clickLater(starter, starter.cmdRun); }),
                        when(
                            "the progress is stacked",
                            [&] {
                                const std::vector<std::string> order = kit::windowStacking();
                                return kit::windowExposed(progress) &&
                                       std::count(order.begin(), order.end(), "FrmProgress") == 1;
                            },
                            [&] {
                                EXPECT_GT(place("FrmProgress"), place("FrmStarter"));
                                done = true;
                            }),
                        when(
                            "the run is over", [&] { return !kit::windowOpen(progress); },
                            [&] { kit::closeWindow(starter); })},
                       [&] { starter.ShowModal(); });
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace tds::ui::qt
