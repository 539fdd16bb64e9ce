// A pop-up menu entry that opens a modal window over the modal window that
// popped the menu up: the entry runs once the menu has taken the click and
// is gone, so the new window's loop never runs inside the menu's own mouse
// event (where Qt would go on using the menu and its mouse state once the
// window closed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/qt/driver_fixture_test.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/qt/qt_testkit.h"

namespace tds::ui::qt {
namespace {

namespace kit = testkit;

class FrmPreview : public Form {
  public:
    FrmPreview() : Form("FrmPreview") {
        Caption("Preview");
        Width(4000);
        Height(2000);
        cmdClose.Caption("&Close");
        cmdClose.Move(120, 120, 1200, 360);
        cmdClose.onClick = [this] { Unload(); };
    }
    CommandButton cmdClose{this, "cmdClose"};
};

class FrmDeclarations : public Form {
  public:
    FrmDeclarations() : Form("FrmDeclarations") {
        Caption("Declarations");
        Width(6000);
        Height(3000);
        cmdQuickView.Caption("Quick View");
        cmdQuickView.Move(120, 120, 1500, 360);
        cmdNext.Caption("&Next");
        cmdNext.Move(1800, 120, 1500, 360);
        cmdClose.Caption("&Close");
        cmdClose.Move(3480, 120, 1500, 360);
        mnuQuickView.Caption("QuickView");
        mnuQuickView.Visible(false);
        mnuComputation.Caption("Computation");
        cmdQuickView.onClick = [this] {
            PopupMenu(mnuQuickView, cmdQuickView.Left(),
                      cmdQuickView.Top() + cmdQuickView.Height());
        };
        mnuComputation.onClick = [this] {
            auto preview = std::make_unique<FrmPreview>();
            preview->ShowModal();
            ++previewsClosed;
        };
        cmdNext.onClick = [this] {
            auto next = std::make_unique<FrmPreview>();
            next->ShowModal();
            ++previewsClosed;
        };
        cmdClose.onClick = [this] { Unload(); };
    }
    CommandButton cmdQuickView{this, "cmdQuickView"};
    CommandButton cmdNext{this, "cmdNext"};
    CommandButton cmdClose{this, "cmdClose"};
    Menu mnuQuickView{this, "mnuQuickView"};
    Menu mnuComputation{this, "mnuComputation", &mnuQuickView};
    int previewsClosed = 0;
};

using PopupMenuTest = DriverTest;

FrmPreview* readyPreview() {
    for (Form* f : Form::loadedForms())
        if (f->Name() == "FrmPreview" && kit::windowReady(*f)) return static_cast<FrmPreview*>(f);
    return nullptr;
}

// The entry picked with the mouse, twice, each preview closed with its
// button; then a button of the window under it opens a window of its own.
TEST_F(PopupMenuTest, AnEntryOpensItsWindowOnceTheMenuIsGone) {
    FrmDeclarations list;
    QPointer<QMenu> picked;
    std::vector<kit::Step> steps;
    for (int round = 1; round <= 2; ++round) {
        steps.push_back({"the list is up", [&] { return kit::windowReady(list); },
                         [&] { kit::click(list, list.cmdQuickView); }});
        steps.push_back({"the menu is open", [] { return !kit::popupMenuEntries().empty(); },
                         [&] {
                             picked = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                             ASSERT_TRUE(picked);
                             EXPECT_TRUE(kit::choosePopupEntry("Computation"));
                         }});
        steps.push_back({"the preview is up", [] { return readyPreview() != nullptr; },
                         [&] {
                             EXPECT_TRUE(picked.isNull())
                                 << "the menu still exists: its click is still being delivered";
                             EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                             FrmPreview& preview = *readyPreview();
                             kit::click(preview, preview.cmdClose);
                         }});
    }
    steps.push_back({"the list is back", [&] { return kit::windowReady(list); },
                     [&] { kit::click(list, list.cmdNext); }});
    steps.push_back({"the next window is up", [] { return readyPreview() != nullptr; },
                     [] {
                         FrmPreview& next = *readyPreview();
                         kit::click(next, next.cmdClose);
                     }});
    steps.push_back({"the list is back again", [&] { return kit::windowReady(list); },
                     [&] { kit::click(list, list.cmdClose); }});
    EXPECT_EQ(kit::runScript(steps, [&] { list.ShowModal(); }), "");
    EXPECT_EQ(list.previewsClosed, 3);
}

}  // namespace
}  // namespace tds::ui::qt
