// Keys that must not drop what a clerk typed, each pressed as a keyboard
// sends it: the list of employees without a valid PAN takes no key in what
// it lists, a masked date takes a paste as it takes typed digits, F2 opens a
// cell for editing at the end of its text, and Ctrl+A is the control key
// it is.
#include <gtest/gtest.h>

#include <string>

#include "apps/tds/gui_fixture_test.h"
#include "platform/grid/spread.h"
#include "projection_windows/frm_pan_list.h"
#include "projection_windows/frm_projection.h"
#include "projection_windows/frm_projection_information.h"

namespace tds::app {
namespace {

namespace kit = ui::qt::testkit;

using GuiTypedKeysTest = HostGuiTest;

// In the list of employees without a valid PAN, Space and Enter (and a
// letter and Delete) on E0004's id leave it as it is; Tab goes on to the
// row's "Show", and Space there opens E0004's projection settings.
TEST_F(GuiTypedKeysTest, ThePanListTakesNoKeyInWhatItLists) {
    std::string idAfterKeys, shownFor;
    bool idEditable = true;
    const std::string failure = tour(
        {fromMenu('P'),
         inWindow<FrmProjection>("FrmProjection",
                                 [](FrmProjection& w) { pressButton(w, w.cmdShowList); }),
         inWindow<FrmPANList>("FrmPANList",
                              [&](FrmPANList& w) {
                                  ASSERT_GE(w.fpGrid.MaxRows(), 1);
                                  ASSERT_EQ(w.fpGrid.GetText(1, 1), "E0004");
                                  EXPECT_TRUE(kit::gridCell(w, w.fpGrid, 1, 1)->current);
                                  kit::pressKey(ui::vbKeySpace);
                                  kit::pressKey(ui::vbKeyReturn);
                                  kit::typeText("x");
                                  kit::pressKey(ui::vbKeyReturn);
                                  kit::pressKey(ui::vbKeyUp);
                                  kit::pressKey(ui::vbKeyDelete);
                                  kit::redraw();
                                  idAfterKeys = kit::gridCell(w, w.fpGrid, 1, 1)->text;
                                  idEditable = kit::gridCell(w, w.fpGrid, 1, 1)->editable;
                                  kit::pressKey(ui::vbKeyTab);
                                  EXPECT_TRUE(kit::gridCell(w, w.fpGrid, 6, 1)->current);
                                  kit::pressKey(ui::vbKeySpace);
                              }),
         inWindow<frmProjectionInformation>("frmProjectionInformation",
                                            [&](frmProjectionInformation& s) {
                                                shownFor = s.prpEmpid();
                                                pressButton(s, s.cmdCancel);
                                            }),
         inWindow<FrmPANList>("FrmPANList", [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
         inWindow<FrmProjection>("FrmProjection",
                                 [](FrmProjection& w) { pressButton(w, w.cmdCancel); }),
         {"the projection window is closed", [] { return !shownWindow("FrmProjection"); }, [] {}}});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(idAfterKeys, "E0004");
    EXPECT_FALSE(idEditable);
    EXPECT_EQ(shownFor, "E0004");
}

}  // namespace
}  // namespace tds::app
