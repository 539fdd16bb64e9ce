// tds gui's own window as a clerk at a 1280 x 800 screen sees it, whatever
// the company's name and address: it fits the screen, and its lines wrap
// inside it.
#include <gtest/gtest.h>

#include <string>

#include "apps/tds/gui_fixture_test.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiHostWindowTest = HostGuiTest;

TEST_F(GuiHostWindowTest, TheWindowFitsTheScreenWhateverTheAddress) {
    // An address of 255 characters, and one typed without blanks.
    std::string spaced;
    while (spaced.size() < 255) spaced += "Plot 17, Demo Industrial Estate, Telco Road, Bhosari, ";
    spaced.resize(255);
    const std::string unbroken = std::string(255, 'A');
    for (const std::string& address : {spaced, unbroken}) {
        SCOPED_TRACE(address.substr(0, 20));
        opened.companyAddress = address;
        opened.companyName = std::string(120, 'N');
        kit::ScreenRect frame;
        bool whole = false;
        const std::string failure =
            tour({{"look at the window", [] { return kit::hostWindowOpen(); },
                   [&] {
                       frame = kit::hostWindowOnScreen();
                       whole = kit::hostTextWhole();
                       kit::grabScreen(screenshot("host-window"));
                   }}});
        ASSERT_EQ(failure, "");
        EXPECT_GT(frame.width, 0);
        EXPECT_LE(frame.width, 1280);
        EXPECT_LE(frame.height, 800);
        EXPECT_TRUE(whole);
    }
}

}  // namespace
}  // namespace tds::app
