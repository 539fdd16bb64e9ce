// The window lifecycle, shared instances, modal shows, the dispatcher and focus.
#include "platform/ui/form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/headless_driver.h"
#include "platform/ui/list_view.h"
#include "testing/ui_fixture.h"

namespace tds::ui {
namespace {

using ::testing::HasSubstr;

// A window carrying a progress strip, used from outside while it is not shown.
class FrmStrip : public Form {
  public:
    FrmStrip() : Form("FrmProjection") {
        PicProgress.Align(vbAlignBottom);
        PicProgress.Visible(false);
        AP.Container(&PicProgress);
        AP.Max(1);
        AP.Value(0);
        AP.Visible(false);
        LblProgress.Container(&PicProgress);
        LblProgress.Alignment(vbCenter);
        CmdClose.Caption("&Close");
        onLoad = [this] {
            ++loads;
            Caption("Tax Projection 20162017");
        };
        CmdClose.onClick = [this] { Unload(); };
    }
    PictureBox PicProgress{this, "PicProgress"};
    ProgressBar AP{this, "AP"};
    Label LblProgress{this, "LblProgress"};
    CommandButton CmdClose{this, "CmdClose"};
    int loads = 0;
};

// A dialog handing back a name, the way the system's dialogs hand back results.
class FrmAsk : public Form {
  public:
    FrmAsk() : Form("frmAsk") {
        Caption("Employee");
        txtName.MaxLength(10);
        CmdOk.Caption("&OK");
        CmdOk.Default(true);
        CmdCancel.Caption("Cancel");
        CmdCancel.Cancel(true);
        CmdCancel.CausesValidation(false);
        onLoad = [this] {
            ++loads;
            Cancelled = true;
        };
        CmdOk.onClick = [this] {
            if (txtName.Text().empty()) {
                MsgBox("Enter a name.", vbExclamation);
                txtName.SetFocus();
                return;
            }
            ChosenName = txtName.Text();
            Cancelled = false;
            Unload();
        };
        CmdCancel.onClick = [this] { Unload(); };
    }
    TextBox txtName{this, "txtName"};
    CommandButton CmdOk{this, "CmdOk"};
    CommandButton CmdCancel{this, "CmdCancel"};
    bool Cancelled = true;
    std::string ChosenName;
    int loads = 0;
};

class FormTest : public uitest::UiFixture {};

TEST_F(FormTest, TouchingASharedWindowLoadsItHiddenOnceAndALaterShowReusesIt) {
    // What the progress routines do while the projection window is closed.
    auto& strip = loadedDefault<FrmStrip>();
    strip.LblProgress.Caption("Mailing Please wait while request is being processed.");
    strip.PicProgress.Visible(true);
    strip.Enabled(false);
    loadedDefault<FrmStrip>().AP.Max(3);
    loadedDefault<FrmStrip>().AP.Value(4);  // counting past the maximum is kept
    strip.PicProgress.Visible(false);
    strip.Enabled(true);

    EXPECT_EQ(strip.loads, 1);
    EXPECT_TRUE(strip.Loaded());
    EXPECT_FALSE(strip.Visible());
    EXPECT_EQ(strip.Caption(), "Tax Projection 20162017");
    EXPECT_EQ(strip.AP.Value(), 4);
    EXPECT_EQ(&defaultInstance<FrmStrip>(), &strip);

    driver->whenModal<FrmStrip>("FrmProjection", [](FrmStrip& f) {
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(f.LblProgress.Caption(), "Mailing Please wait while request is being processed.");
        f.CmdClose.click();
    });
    strip.ShowModal();
    EXPECT_EQ(strip.loads, 1) << "an already loaded window is shown without loading again";
    EXPECT_FALSE(strip.Loaded());

    // Loaded again: Load runs again and the controls are as designed.
    auto& again = loadedDefault<FrmStrip>();
    EXPECT_EQ(again.loads, 2);
    EXPECT_EQ(again.AP.Max(), 1);
    EXPECT_EQ(again.LblProgress.Caption(), "");
    EXPECT_FALSE(again.PicProgress.Visible());
}

TEST_F(FormTest, DefaultInstanceIsCreatedWithoutLoadingAndResetDestroysIt) {
    auto& strip = defaultInstance<FrmStrip>();
    EXPECT_FALSE(strip.Loaded());
    EXPECT_EQ(strip.loads, 0);
    strip.Load();
    resetDefaultInstances();
    EXPECT_EQ(defaultInstance<FrmStrip>().loads, 0);
    EXPECT_TRUE(Form::loadedForms().empty());
}

// A host that ends while a shared window instance is alive (nobody resets
// them) ends cleanly: the instance goes before the list of windows it leaves.
// Run in a fresh process, so that the instance is the first window made.
TEST(FormLifetime, AProcessEndsCleanlyWithASharedWindowAlive) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FrmStrip& strip = loadedDefault<FrmStrip>();
            strip.AP.Value(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FormTest, ResultsStayReadableAfterTheDialogUnloadsAndTheNextLoadStartsFromTheDesign) {
    FrmAsk ask;
    driver->whenModal<FrmAsk>(
        "frmAsk",
        [](FrmAsk& f) {
            EXPECT_EQ(f.ActiveControl(), &f.txtName)
                << "the first control in tab order has the focus";
            f.txtName.typeText("Asha Rao");
            f.CmdOk.click();
        },
        1);
    ask.ShowModal();
    EXPECT_FALSE(ask.Loaded());
    EXPECT_FALSE(ask.Cancelled);
    EXPECT_EQ(ask.ChosenName, "Asha Rao");

    driver->whenModal<FrmAsk>(
        "FRMASK",
        [](FrmAsk& f) {
            EXPECT_EQ(f.txtName.Text(), "");
            EXPECT_EQ(f.txtName.MaxLength(), 10);
            f.pressKey(vbKeyEscape);  // the Cancel button
        },
        1);
    ask.ShowModal();
    EXPECT_EQ(ask.loads, 2);
    EXPECT_TRUE(ask.Cancelled);
    EXPECT_EQ(ask.ChosenName, "Asha Rao") << "Unload leaves the form's members alone";
    EXPECT_EQ(driver->modalWindows(), (std::vector<std::string>{"frmAsk", "frmAsk"}));
}

TEST_F(FormTest, EnterPressesTheDefaultButton) {
    FrmAsk ask;
    driver->whenModal<FrmAsk>("frmAsk", [](FrmAsk& f) {
        f.pressKey(vbKeyReturn);  // empty name: the button complains and keeps the window
        EXPECT_TRUE(f.Visible());
        f.txtName.typeText("Ravi");
        f.txtName.pressKey(vbKeyReturn);
    });
    ask.ShowModal();
    EXPECT_EQ(ask.ChosenName, "Ravi");
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt, "Enter a name.");
}

// Enter goes where the focus is: a focused command button presses that
// button (Tools, Cancel, the Default itself), a multi-line box takes a new
// line at its caret; in any other control (a one-line box, a list, a check
// box) Enter presses the Default button, and a window without one leaves
// Enter to that control, which does nothing with it.
TEST_F(FormTest, EnterPressesTheFocusedButtonElseTheDefaultUnlessTheControlTakesIt) {
    class FrmPick : public Form {
      public:
        FrmPick() : Form("frmPick") {
            CmdOk.Default(true);
            CmdTools.onClick = [this] { pressed += "Tools;"; };
            CmdOk.onClick = [this] { pressed += "Ok;"; };
            CmdCancel.Cancel(true);
            CmdCancel.onClick = [this] { pressed += "Cancel;"; };
            txtNote.MultiLine(true);
            lstRows.addItem("QelvarKeyA", "A");
        }
        CommandButton CmdTools{this, "CmdTools"};
        TextBox txtName{this, "txtName"};
        TextBox txtNote{this, "txtNote"};
        ListView lstRows{this, "lstRows"};
        CheckBox chkAll{this, "chkAll"};
        CommandButton CmdOk{this, "CmdOk"};
        CommandButton CmdCancel{this, "CmdCancel"};
        std::string pressed;
    };
    struct Case {
        const char* focus;
        bool withDefault;
        const char* pressed;
    };
    const Case cases[] = {
        {"", true, "Tools;"},  // the focus as the window opened: on Tools
        {"txtName", true, "Ok;"}, {"txtNote", true, ""},  {"lstRows", true, "Ok;"},
        {"chkAll", true, "Ok;"},  {"CmdOk", true, "Ok;"}, {"CmdCancel", true, "Cancel;"},
        {"", false, "Tools;"},    {"txtName", false, ""}, {"txtNote", false, ""},
        {"lstRows", false, ""},   {"chkAll", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.withDefault ? " with a Default" : " without"));
        FrmPick pick;
        pick.CmdOk.Default(c.withDefault);
        pick.Show();
        ASSERT_EQ(pick.ActiveControl(), &pick.CmdTools);
        if (std::string(c.focus) == "txtNote") pick.txtNote.typeText("Line1");
        if (*c.focus) pick.findControl(c.focus)->focus();
        pick.pressKey(vbKeyReturn);
        EXPECT_EQ(pick.pressed, c.pressed);
        EXPECT_EQ(pick.chkAll.Value(), vbUnchecked);
        if (std::string(c.focus) == "txtNote") {
            pick.txtNote.typeText("Line2");
            EXPECT_EQ(pick.txtNote.Text(), "Line1\r\nLine2");
        } else {
            EXPECT_EQ(pick.txtNote.Text(), "");
        }
    }
}

// Escape presses the window's Cancel button from any control, a focused
// button included, unless the focused control takes Escape itself (an edit
// it cancels); a window without a Cancel button stays open, its focused
// control seeing Escape as any other key. The button Enter presses, which a
// window frames as its default, is the focused button, else the Default
// button unless the focused control takes Enter itself.
TEST_F(FormTest, EscapePressesOnlyTheCancelButtonAndEnterTheFramedOne) {
    class EditingBox : public TextBox {
      public:
        using TextBox::TextBox;
        bool editing = false;
        int escapes = 0;

      protected:
        // An edit in progress is dropped and keeps the key.
        bool userEscape() override {
            if (!editing) return false;
            editing = false;
            ++escapes;
            return true;
        }
        void userKey(int keyCode, int keyAscii, int shift) override {
            if (keyCode == vbKeyEscape) ++escapes;
            TextBox::userKey(keyCode, keyAscii, shift);
        }
    };
    class FrmEdit : public Form {
      public:
        FrmEdit() : Form("frmEdit") {
            CmdOk.Default(true);
            CmdCancel.onClick = [this] { Unload(); };
            txtNote.MultiLine(true);
        }
        EditingBox txtCell{this, "txtCell"};
        TextBox txtNote{this, "txtNote"};
        CommandButton CmdOk{this, "CmdOk"};
        CommandButton CmdCancel{this, "CmdCancel"};
    };
    struct Case {
        bool cancelButton;
        const char* focus;
        bool editing;
        bool closes;
        int escapesSeen;
    };
    const Case cases[] = {
        {true, "txtCell", false, true, 0}, {true, "CmdOk", false, true, 0},
        {true, "txtCell", true, false, 1}, {false, "txtCell", false, false, 1},
        {false, "CmdOk", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.cancelButton ? " with Cancel" : " without") +
                     (c.editing ? ", editing" : ""));
        FrmEdit f;
        f.CmdCancel.Cancel(c.cancelButton);
        f.Show();
        f.txtCell.editing = c.editing;
        f.findControl(c.focus)->focus();
        f.pressKey(vbKeyEscape);
        EXPECT_EQ(!f.Loaded(), c.closes);
        EXPECT_EQ(f.txtCell.escapes, c.escapesSeen);
    }
    FrmEdit f;
    f.Show();
    f.txtCell.focus();
    EXPECT_EQ(f.enterButton(), &f.CmdOk);
    f.CmdCancel.focus();
    EXPECT_EQ(f.enterButton(), &f.CmdCancel);
    f.txtNote.focus();
    EXPECT_EQ(f.enterButton(), nullptr) << "a box of several lines takes Enter";
    f.CmdOk.Visible(false);
    f.txtCell.focus();
    EXPECT_EQ(f.enterButton(), nullptr);
}

TEST_F(FormTest, AccessKeysAndTabFollowTheCaptionsAndTabOrder) {
    FrmAsk ask;
    ask.Show();
    EXPECT_EQ(ask.CmdOk.accessKey(), 'o');
    ask.tab();
    EXPECT_EQ(ask.ActiveControl(), &ask.CmdOk);
    ask.tab(true);
    EXPECT_EQ(ask.ActiveControl(), &ask.txtName);
    ask.txtName.typeText("Meena");
    ask.pressAccessKey('O');
    EXPECT_FALSE(ask.Loaded());
    EXPECT_EQ(ask.ChosenName, "Meena");
    ask.Show();
    EXPECT_THROW(ask.pressAccessKey('z'), ScriptError);
}

TEST_F(FormTest, AModalWindowWithoutAScriptFailsNamingTheWindow) {
    FrmAsk ask;
    try {
        ask.ShowModal();
        FAIL() << "expected a ScriptError";
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "no script for modal window frmAsk");
    }
    EXPECT_FALSE(ask.Visible());
    EXPECT_TRUE(Form::modalStack().empty());
}

TEST_F(FormTest, AScriptThatLeavesTheWindowOpenFails) {
    FrmAsk ask;
    driver->whenModal("frmAsk", [](Form&) {});
    EXPECT_THAT([&] { ask.ShowModal(); }, ::testing::ThrowsMessage<ScriptError>(
                                              HasSubstr("modal window frmAsk is still open")));
}

TEST_F(FormTest, WithoutADriverModalWindowsAreRefused) {
    setUserInterface(nullptr);
    FrmAsk ask;
    EXPECT_THROW(ask.ShowModal(), ScriptError);
    EXPECT_EQ(MsgBox("Continue?", vbYesNo + vbDefaultButton2), vbNo);
}

TEST_F(FormTest, QueryUnloadCanCancelAClose) {
    FrmAsk ask;
    std::vector<int> modes;
    bool allowClose = false;
    ask.onQueryUnload = [&](bool& cancel, int mode) {
        modes.push_back(mode);
        if (!allowClose) cancel = true;
    };
    int unloads = 0;
    ask.onUnload = [&](bool&) { ++unloads; };
    ask.Show();
    ask.userClose();
    EXPECT_TRUE(ask.Loaded());
    EXPECT_TRUE(ask.Visible());
    EXPECT_FALSE(ask.Unload());
    EXPECT_EQ(unloads, 0);
    allowClose = true;
    EXPECT_TRUE(ask.Unload());
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(modes, (std::vector<int>{vbFormControlMenu, vbFormCode, vbFormCode}));
}

// A window without a control box closes only through its own buttons: a close
// request that still comes presses the button it names (not the one Escape
// presses), asks first where that button would drop what was typed (No keeps
// the window and the typing; Yes presses it, and the window's own question is
// not asked twice), and is refused while a run is under way unless that
// button acts during a run.
TEST_F(FormTest, ACloseRequestPressesTheWindowsNamedWayOut) {
    class FrmEntry : public Form {
      public:
        explicit FrmEntry(std::string question) : Form("frmEntry") {
            ControlBox(false);
            closeRequestPresses(CmdClose, std::move(question));
            CmdStop.Cancel(true);
            CmdStop.onClick = [this] { ++stops; };
            CmdClose.onClick = [this] {
                ++closes;
                Unload();
            };
            onLoad = [this] { txtAmount.Text("100"); };
            onQueryUnload = [this](bool&, int) { agreed = closeAgreed(); };
        }
        TextBox txtAmount{this, "txtAmount"};
        CommandButton CmdStop{this, "CmdStop"};
        CommandButton CmdClose{this, "CmdClose"};
        int stops = 0;
        int closes = 0;
        bool agreed = false;
    };
    const std::string question = "Close the window and lose what was typed?";
    struct Case {
        const char* name;
        bool asksAtAll;
        std::string typed;
        MsgBoxResult answer;  // vbOK: no question expected
        bool closes;
    };
    const Case cases[] = {
        {"nothing typed", true, "100", vbOK, true},
        {"typed work, No", true, "250", vbNo, false},
        {"typed work, Yes", true, "250", vbYes, true},
        {"a button that drops nothing typed", false, "250", vbOK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmEntry f(c.asksAtAll ? question : "");
        f.Show();
        f.txtAmount.Text(c.typed);
        if (c.answer != vbOK) driver->answerMsgBox(c.answer, question);
        const std::size_t before = driver->msgBoxes().size();
        f.userClose();
        EXPECT_EQ(driver->msgBoxes().size() - before, c.answer != vbOK ? 1u : 0u);
        EXPECT_EQ(f.Loaded(), !c.closes);
        EXPECT_EQ(f.closes, c.closes ? 1 : 0);
        EXPECT_EQ(f.agreed, c.answer == vbYes);
        EXPECT_EQ(f.stops, 0) << "the button Escape presses is not the way out";
        EXPECT_EQ(f.txtAmount.Text(), c.closes ? "" : c.typed);
    }
    // During a run the way out acts only where the button does.
    for (bool actsDuringRun : {false, true}) {
        SCOPED_TRACE(actsDuringRun ? "a button that acts during a run" : "one that does not");
        FrmEntry f("");
        f.CmdClose.actsDuringRun(actsDuringRun);
        f.Show();
        driver->injectEvent([&f] { f.userClose(); }, 0);
        Form::dispatch([] { DoEvents(); });
        EXPECT_EQ(f.closes, actsDuringRun ? 1 : 0);
        if (f.Loaded()) f.Unload();
    }
}

TEST_F(FormTest, AnErrorInAClickHandlerIsShownOnceAndTheWindowStaysOpen) {
    FrmAsk ask;
    int clicks = 0;
    ask.CmdOk.onClick = [&] {
        ++clicks;
        if (clicks == 1) throw vb::VbError(13, "Type mismatch");
        throw std::runtime_error("disk full");
    };
    setDefaultTitle("Kestrum");
    ask.Show();
    ask.CmdOk.click();
    ASSERT_EQ(driver->msgBoxes().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].prompt,
              "Type mismatch.\n\nWhat was asked was not finished; the window stays open.");
    EXPECT_EQ(driver->msgBoxes()[0].style, vbCritical);
    EXPECT_EQ(driver->msgBoxes()[0].title, "Kestrum");
    EXPECT_TRUE(ask.Loaded());
    EXPECT_TRUE(ask.Visible());

    ask.CmdOk.click();
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(driver->msgBoxes().size(), 2u);
    EXPECT_EQ(driver->msgBoxes()[1].prompt,
              "disk full.\n\nWhat was asked was not finished; the window stays open.");
    setDefaultTitle("");
}

TEST_F(FormTest, ErrorsOfEventsRaisedByCodeReachTheCode) {
    FrmAsk ask;
    ask.txtName.onChange = [] { throw vb::VbError(94, "Invalid use of Null"); };
    EXPECT_THROW(ask.txtName.Text("x"), vb::VbError);
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(FormTest, AScriptErrorInsideAHandlerIsNotSwallowedByTheDispatcher) {
    FrmAsk ask;
    FrmStrip child;
    ask.CmdOk.onClick = [&] { child.ShowModal(); };  // nobody scripted the child
    ask.Show();
    EXPECT_THROW(ask.CmdOk.click(), ScriptError);
    EXPECT_TRUE(driver->msgBoxes().empty());
}

TEST_F(FormTest, AFailingLoadLeavesTheWindowUnloaded) {
    FrmAsk ask;
    ask.onLoad = [] {
        throw vb::VbError(3078, "The Microsoft Jet database engine cannot find the input table");
    };
    driver->whenModal("frmAsk", [](Form& f) { f.Unload(); });
    EXPECT_THROW(ask.ShowModal(), vb::VbError);
    EXPECT_FALSE(ask.Loaded());
    EXPECT_TRUE(driver->modalWindows().empty());
}

TEST_F(FormTest, APersonCannotReachWhatTheScreenDoesNotOffer) {
    FrmAsk ask;
    EXPECT_THAT([&] { ask.CmdOk.click(); },
                ::testing::ThrowsMessage<ScriptError>(HasSubstr("window frmAsk is not loaded")));
    ask.Load();
    EXPECT_THAT([&] { ask.CmdOk.click(); },
                ::testing::ThrowsMessage<ScriptError>(HasSubstr("is not shown")));
    ask.Show();
    ask.CmdOk.Enabled(false);
    EXPECT_THAT([&] { ask.CmdOk.click(); }, ::testing::ThrowsMessage<ScriptError>(
                                                HasSubstr("frmAsk.CmdOk is hidden or disabled")));
    ask.Enabled(false);
    EXPECT_THAT([&] { ask.txtName.typeText("a"); },
                ::testing::ThrowsMessage<ScriptError>(HasSubstr("is disabled")));
    ask.Enabled(true);

    // A window behind a modal one takes no input.
    FrmStrip modal;
    driver->whenModal("FrmProjection", [&](Form& f) {
        EXPECT_THAT(
            [&] { ask.txtName.typeText("a"); },
            ::testing::ThrowsMessage<ScriptError>(HasSubstr("behind modal window FrmProjection")));
        f.Hide();
    });
    modal.ShowModal();
    EXPECT_TRUE(modal.Loaded()) << "a window that hides itself stays loaded";
    EXPECT_EQ(ask.txtName.Text(), "");
}

// A modal window that has closed no longer stands in front while its
// ShowModal is on its way back: a quick key in the window under it counts,
// and a window further behind still waits.
TEST_F(FormTest, AClosedModalWindowNoLongerBlocksTheWindowUnderIt) {
    FrmAsk ask;
    FrmStrip inner;
    FrmAsk outer;  // a second modal window under the one that closes
    ask.Show();
    bool innerClosed = false;
    driver->whenModal("FrmProjection", [&](Form& f) {
        f.Unload();
        innerClosed = true;
        EXPECT_TRUE(outer.interactive()) << "the window under a closed one takes keys";
        EXPECT_FALSE(ask.interactive()) << "a window behind an open modal one takes none";
        outer.txtName.typeText("b");
    });
    driver->whenModal("frmAsk", [&](Form& f) {
        inner.ShowModal();
        f.Hide();
        ask.txtName.typeText("a");
    });
    outer.ShowModal();
    EXPECT_TRUE(innerClosed);
    EXPECT_EQ(outer.txtName.Text(), "b");
    EXPECT_EQ(ask.txtName.Text(), "a") << "a key right after the modal window hid was dropped";
}

TEST_F(FormTest, ShowingAShownWindowModallyIsError400) {
    FrmAsk ask;
    ask.Show();
    try {
        ask.ShowModal();
        FAIL();
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 400);
    }
}

TEST_F(FormTest, ValidateWithCancelKeepsTheFocus) {
    FrmAsk ask;
    std::vector<std::string> events;
    ask.txtName.onValidate = [&](bool& cancel) {
        events.push_back("validate");
        cancel = ask.txtName.Text() == "bad";
    };
    ask.txtName.onLostFocus = [&] { events.push_back("lost"); };
    ask.CmdOk.onGotFocus = [&] { events.push_back("ok got"); };
    ask.CmdOk.onClick = [&] { events.push_back("ok click"); };
    ask.CmdCancel.onClick = [&] { events.push_back("cancel click"); };
    ask.Show();
    ask.txtName.typeText("bad");
    ask.CmdOk.click();
    EXPECT_EQ(ask.ActiveControl(), &ask.txtName);
    EXPECT_EQ(events, (std::vector<std::string>{"validate"})) << "no LostFocus, no Click";

    // A button that does not cause validation takes the focus anyway.
    ask.CmdCancel.click();
    EXPECT_EQ(ask.ActiveControl(), &ask.CmdCancel);
    EXPECT_EQ(events, (std::vector<std::string>{"validate", "lost", "cancel click"}));

    events.clear();
    ask.txtName.enterText("good");
    ask.CmdOk.click();
    EXPECT_EQ(events, (std::vector<std::string>{"validate", "lost", "ok got", "ok click"}));
}

}  // namespace
}  // namespace tds::ui
