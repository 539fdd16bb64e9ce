#pragma once
// A test fixture for code that shows windows: a fresh headless driver is
// installed and the shared window instances are destroyed before and after
// each test. At the end, every queued message-box answer must have been used
// (an unused answer means the code did not ask what the test expected);
// a test that queues answers on purpose clears expectUnusedAnswers.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/form.h"
#include "platform/ui/headless_driver.h"

namespace tds::uitest {

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::resetDefaultInstances();
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
    }
    void TearDown() override {
        ui::resetDefaultInstances();
        ui::setUserInterface(nullptr);
        if (expectAllAnswersUsed) {
            EXPECT_EQ(driver->pendingMsgBoxAnswers(), 0u)
                << "message-box answers queued but never asked for";
        }
    }

    // The prompts of the message boxes shown so far.
    std::vector<std::string> prompts() const {
        std::vector<std::string> texts;
        for (const auto& m : driver->msgBoxes()) texts.push_back(m.prompt);
        return texts;
    }

    std::shared_ptr<ui::HeadlessDriver> driver;
    bool expectAllAnswersUsed = true;
};

}  // namespace tds::uitest
