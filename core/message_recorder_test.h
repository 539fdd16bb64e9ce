#pragma once
// Message boxes in the host tests: a fresh headless driver records every one
// (and answers it with its default button), under the component's title.
#include <memory>

#include "core/component.h"
#include "platform/ui/headless_driver.h"

namespace tds::testing_support {

inline std::shared_ptr<ui::HeadlessDriver> recordMessages() {
    auto driver = std::make_shared<ui::HeadlessDriver>();
    ui::setUserInterface(driver);
    initComponent();
    return driver;
}

}  // namespace tds::testing_support
