#pragma once
// The fixture of the tests that show the component's windows on the real
// widgets: the test kit's display started (the test skipped, saying why,
// where there is none), the Qt frontend installed as the user interface, and
// every window's default instance forgotten before and after each test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/form.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"
#include "platform/ui/user_interface.h"

namespace tds::ui::qt {

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = testkit::startDisplay(); !why.empty()) GTEST_SKIP() << why;
        resetDefaultInstances();
        setUserInterface(std::make_shared<QtDriver>());
    }
    void TearDown() override {
        resetDefaultInstances();
        setUserInterface(nullptr);
    }
    // A step of a session: `act` once `ready` holds.
    static testkit::Step when(std::string what, std::function<bool()> ready,
                              std::function<void()> act = {}) {
        return testkit::Step{std::move(what), std::move(ready), std::move(act)};
    }
};

}  // namespace tds::ui::qt
