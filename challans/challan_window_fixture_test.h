#pragma once
// The challan tests that drive the entry window: the small employer of
// ChallanTest and a way to show the window in a mode and work on it.
#include <cstdint>
#include <functional>
#include <string>

#include "challans/challan_fixture_test.h"
#include "challans/frm_challan_add_edit.h"

namespace tds::challantest {

class ChallanWindowTest : public ChallanTest {
  protected:
    using Window = frmChallanAddEdit;

    // Shows the window ("A" add, "M" modify challan `id`), lets `script` work
    // on it, then closes it.
    void withWindow(const std::function<void(Window&)>& script, const std::string& mode = "A",
                    std::int32_t id = 0) {
        driver->whenModal<Window>(
            "frmChallanAddEdit",
            [&](Window& f) {
                script(f);
                if (f.Loaded()) f.Unload();
            },
            1);
        Window window;
        window.prpADM = mode;
        window.prpDepositID = id;
        window.ShowModal();
    }
};

}  // namespace tds::challantest
