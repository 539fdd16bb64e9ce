// Keys that must not drop what a clerk typed, each pressed as a keyboard
// sends it: the list of employees without a valid PAN takes no key in what
// it lists, a masked date takes a paste as it takes typed digits, F2 opens a
// cell for editing at the end of its text, and Ctrl+A is the control key
// it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tds/gui_fixture_test.h"
#include "challans/frm_challan_add_edit.h"
#include "challans/frm_challans.h"
#include "declarations/frm_multiple_entry_declaration.h"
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

// A date copied in another program and pasted into the challan's masked
// dates stays in them and reaches the window, by every route a paste takes:
// Ctrl+V into the date of cheque reached by Tab, Shift+Insert into the date
// of deposit, and Paste from the box's own menu over the whole entry.
TEST_F(GuiTypedKeysTest, AMaskedDateTakesAPasteByEveryRoute) {
    std::vector<std::string> held, shown;
    auto seen = [&](frmChallanAddEdit& w, ui::MaskEdBox& box) {
        kit::redraw();
        held.push_back(box.Text());
        shown.push_back(kit::widgetOf(w, box)->text);
    };
    const std::string failure = tour(
        {fromMenu('H'),
         inWindow<frmChallans>("frmChallans", [](auto&) { kit::pressKey('N', ui::vbAltMask); }),
         inWindow<frmChallanAddEdit>("frmChallanAddEdit",
                                     [&](frmChallanAddEdit& w) {
                                         ASSERT_TRUE(kit::copyInAnotherProgram("15/06/2015"));
                                         ASSERT_TRUE(tabTo(w, w.TxtDate));
                                         kit::pressKey('V', ui::vbCtrlMask);
                                         seen(w, w.TxtDate);
                                         ASSERT_TRUE(kit::copyInAnotherProgram("20062015"));
                                         ASSERT_TRUE(tabTo(w, w.TxtDateDeposit));
                                         kit::pressKey(ui::vbKeyInsert, ui::vbShiftMask);
                                         seen(w, w.TxtDateDeposit);
                                         ASSERT_TRUE(kit::copyInAnotherProgram("01/07/2015"));
                                         kit::pressKey(ui::vbKeyTab, ui::vbShiftMask);
                                         kit::pressKey(ui::vbKeyTab);  // the whole entry selected
                                         kit::rightClick(w, w.TxtDateDeposit);
                                     }),
         {"the box's menu is open", [] { return kit::popupOpen(); },
          [] {
              std::string paste;
              for (const std::string& entry : kit::popupMenuEntries())
                  if (entry.rfind("&Paste", 0) == 0) paste = entry;
              ASSERT_TRUE(kit::choosePopupEntry(paste)) << "no Paste in the box's menu";
          }},
         inWindow<frmChallanAddEdit>("frmChallanAddEdit",
                                     [&](frmChallanAddEdit& w) {
                                         seen(w, w.TxtDateDeposit);
                                         pressButton(w, w.CmdCancel);
                                     }),
         inWindow<frmChallans>("frmChallans", [](auto&) { kit::pressKey('C', ui::vbAltMask); }),
         {"the challans are closed", [] { return !shownWindow("frmChallans"); }, [] {}}});
    EXPECT_EQ(failure, "");
    const std::vector<std::string> pasted{"15/06/2015", "20/06/2015", "01/07/2015"};
    EXPECT_EQ(held, pasted) << "the window did not get what was pasted";
    EXPECT_EQ(shown, pasted) << "the screen lost what was pasted";
}

// F2 in a grid's cell opens it for editing as a spreadsheet does, the caret
// at the end of its text: a figure typed adds to it (55000 becomes 550001)
// and Enter keeps the whole; Escape drops an edit F2 opened and the cell
// keeps its figure.
TEST_F(GuiTypedKeysTest, F2OpensACellWithTheCaretAtTheEndOfItsText) {
    constexpr int kRentDeclared = 2;
    std::string before, duringEdit, afterEnter, afterEscape;
    struct Editor {
        bool open = false;
        std::string text;
        int caret = -1;
        bool selected = true;
    } editor;
    const std::string failure = tour(inMultipleEntry(
        {{"the multiple-entry grid is up", [] { return multipleEntry() != nullptr; },
          [&] {
              auto& w = *multipleEntry();
              ASSERT_TRUE(tabTo(w, w.fpGrid));
              kit::pressKey(ui::vbKeyHome, ui::vbCtrlMask);
              while (w.fpGrid.ActiveCol() < kRentDeclared) kit::pressKey(ui::vbKeyRight);
              kit::typeText("55000");
              kit::pressKey(ui::vbKeyReturn);
              kit::pressKey(ui::vbKeyUp);
              before = w.fpGrid.GetText(kRentDeclared, 1);
              kit::pressKey(ui::vbKeyF2);
              const auto opened = kit::gridCell(w, w.fpGrid, kRentDeclared, 1);
              editor = {opened->editing, opened->editText, opened->caret, opened->editSelected};
              kit::typeText("1");
              duringEdit = kit::gridCell(w, w.fpGrid, kRentDeclared, 1)->editText;
              kit::pressKey(ui::vbKeyReturn);
              afterEnter = w.fpGrid.GetText(kRentDeclared, 1);
              kit::pressKey(ui::vbKeyUp);
              kit::pressKey(ui::vbKeyF2);
              kit::typeText("9");
              kit::pressKey(ui::vbKeyEscape);
              afterEscape = w.fpGrid.GetText(kRentDeclared, 1);
              pressButton(w, w.cmdClose);
          }}}));
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(editor.open) << "F2 showed no editor";
    EXPECT_EQ(editor.text, before);
    EXPECT_EQ(editor.caret, static_cast<int>(before.size())) << "the caret is not at the end";
    EXPECT_FALSE(editor.selected) << "the text is selected, for the next key to replace";
    EXPECT_EQ(before, "55000");
    EXPECT_EQ(duringEdit, "550001");
    EXPECT_EQ(afterEnter, "550001");
    EXPECT_EQ(afterEscape, "550001");
}

}  // namespace
}  // namespace tds::app
