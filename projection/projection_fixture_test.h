#pragma once
// The projection tests' fixture: the three databases of a year handed to the
// component's context, a headless user recording every message box, and a
// refresh of the Temp DB copy of the settings as TDSMain makes it.
#include <memory>
#include <string>

#include "core/component.h"
#include "core/context.h"
#include "core/table_services.h"
#include "platform/ui/headless_driver.h"
#include "testing/context_fixture.h"
#include "testing/db_fixture.h"

namespace tds::testing {

class ProjectionTest : public DatabaseTest {
  protected:
    void SetUp() override {
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        initComponent();
        Context& ctx = useTestDatabases(dbs);
        ctx.ApplicationTitle = kApplicationTitle;
    }
    void TearDown() override {
        resetContext();
        ui::setUserInterface(nullptr);
    }

    // The Temp DB copy of the year's settings, as every window refreshes it.
    void refreshSettingsCopy() { CopySettingsToTempDB(); }

    std::shared_ptr<ui::HeadlessDriver> driver;
};

}  // namespace tds::testing
