// The scripted person: answers, records, modal scripts and events during DoEvents.
#include "platform/ui/headless_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/os/event_pump.h"
#include "platform/ui/controls.h"
#include "testing/ui_fixture.h"

namespace tds::ui {
namespace {

using ::testing::HasSubstr;

// A window whose command deletes after asking, and runs a long job that a
// click on Cancel can stop.
class FrmJob : public Form {
  public:
    FrmJob() : Form("frmJob") {
        CmdDelete.Caption("&Delete");
        CmdRun.Caption("&Run");
        CmdCancel.Caption("Cancel");
        CmdCancel.Cancel(true);
        CmdDelete.onClick = [this] {
            if (MsgBox("Delete challan 7?", vbYesNo + vbQuestion) == vbYes) ++deleted;
        };
        CmdRun.onClick = [this] {
            ++runs;
            stopped = false;
            for (processed = 0; processed < 10; ++processed) {
                DoEvents();
                if (stopped) break;
            }
        };
        CmdCancel.onClick = [this] { stopped = true; };
    }
    CommandButton CmdDelete{this, "CmdDelete"};
    CommandButton CmdRun{this, "CmdRun"};
    CommandButton CmdCancel{this, "CmdCancel"};
    int deleted = 0;
    int runs = 0;
    int processed = 0;
    bool stopped = false;
};

class HeadlessDriverTest : public uitest::UiFixture {};

TEST_F(HeadlessDriverTest, AQueuedAnswerSteersTheHandlerAndEveryBoxIsRecorded) {
    FrmJob job;
    job.Show();
    driver->answerMsgBox(vbNo, "challan 7");
    job.CmdDelete.click();
    EXPECT_EQ(job.deleted, 0);
    job.CmdDelete.click();  // unanswered: the default button, Yes
    EXPECT_EQ(job.deleted, 1);
    ASSERT_EQ(driver->msgBoxes().size(), 2u);
    EXPECT_EQ(driver->msgBoxes()[0].answer, vbNo);
    EXPECT_EQ(driver->msgBoxes()[1].answer, vbYes);
    EXPECT_EQ(driver->msgBoxes()[1].style, vbYesNo + vbQuestion);
}

TEST_F(HeadlessDriverTest, AnAnswerThatDoesNotFitTheBoxFailsTheTest) {
    expectAllAnswersUsed = false;
    driver->answerMsgBox(vbYes, "Delete");
    EXPECT_THAT([] { MsgBox("Saved.", vbOKOnly); },
                ::testing::ThrowsMessage<ScriptError>(HasSubstr("answer meant for \"Delete\"")));
    driver->answerMsgBox(vbCancel);
    EXPECT_THAT([] { MsgBox("Overwrite?", vbYesNo); },
                ::testing::ThrowsMessage<ScriptError>(HasSubstr("has no Cancel button")));
}

TEST_F(HeadlessDriverTest, DefaultAnswerIsTheDefaultButtonAndTheTitleDefaults) {
    setDefaultTitle("Tolvana");
    EXPECT_EQ(MsgBox("Retry?", vbAbortRetryIgnore + vbDefaultButton3), vbIgnore);
    EXPECT_EQ(MsgBox("Go on?", vbYesNoCancel + vbDefaultButton2, "Own title"), vbNo);
    EXPECT_EQ(driver->msgBoxes()[0].title, "Tolvana");
    EXPECT_EQ(driver->msgBoxes()[1].title, "Own title");
    setDefaultTitle("");
}

TEST_F(HeadlessDriverTest, InputBoxesFileDialogsAndPrinters) {
    driver->answerInputBox(std::nullopt);
    EXPECT_EQ(InputBox("Challan number?", "", "12"), "") << "Cancel gives an empty text";
    EXPECT_EQ(InputBox("Again?", "", "12"), "12") << "unanswered: OK on the proposed text";
    EXPECT_EQ(driver->inputBoxes().size(), 2u);

    driver->answerFileDialog("/tmp/out.xls");
    FileDialogRequest request{"Save As", "Excel Files (*.xls)|*.xls", "", "Form24Q.xls"};
    EXPECT_EQ(userInterface().saveFile(request), std::optional<std::string>("/tmp/out.xls"));
    EXPECT_EQ(userInterface().openFile(request), std::nullopt);
    ASSERT_EQ(driver->fileDialogs().size(), 2u);
    EXPECT_TRUE(driver->fileDialogs()[0].save);
    EXPECT_EQ(driver->fileDialogs()[1].request.fileName, "Form24Q.xls");

    driver->answerPrinter("Office laser");
    EXPECT_EQ(userInterface().choosePrinter(), std::optional<std::string>("Office laser"));
    EXPECT_EQ(userInterface().choosePrinter(), std::nullopt);

    userInterface().setMousePointer(vbHourglass);
    userInterface().setMousePointer(vbDefault);
    EXPECT_EQ(driver->mousePointerHistory(), (std::vector<int>{vbHourglass, vbDefault}));
}

// The type chosen in a save dialog's "Files of type" decides the file's
// extension, and so what is written; an open dialog names the file as chosen.
TEST_F(HeadlessDriverTest, TheTypeChosenInASaveDialogGivesTheNameItsExtension) {
    const std::string report =
        "Portable Document Format (*.pdf)|*.pdf|Rich Text Format (*.rtf)|*.rtf";
    const std::string books = "Excel Files (*.xls;*.xlsx)|*.xls;*.xlsx|All Files (*.*)|*.*";
    struct Case {
        std::string name, filter;
        int type;
        std::string saved;
    } cases[] = {
        {"/tmp/report", report, 2, "/tmp/report.rtf"},
        {"/tmp/report", report, 1, "/tmp/report.pdf"},
        {"/tmp/report.RTF", report, 2, "/tmp/report.RTF"},
        {"/tmp/report.pdf", report, 2, "/tmp/report.pdf.rtf"},
        {"/tmp/return", books, 1, "/tmp/return.xls"},
        {"/tmp/return", books, 2, "/tmp/return"},
        {"/tmp/return", books, 3, "/tmp/return"},
        {"/tmp/return", "", 1, "/tmp/return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " as type " + std::to_string(c.type));
        EXPECT_EQ(nameOfChosenType(c.name, c.filter, c.type), c.saved);
        driver->answerFileDialog(c.name, c.type);
        EXPECT_EQ(userInterface().saveFile({"Export", c.filter, "", ""}), c.saved);
        driver->answerFileDialog(c.name, c.type);
        EXPECT_EQ(userInterface().openFile({"Open", c.filter, "", ""}), c.name);
    }
}

TEST_F(HeadlessDriverTest, ACancelClickArrivesDuringTheRunsDoEvents) {
    FrmJob job;
    driver->whenModal<FrmJob>("frmJob", [&](FrmJob& f) {
        driver->injectEvent([&f] { f.CmdCancel.click(); }, 2);  // during the third DoEvents
        f.CmdRun.click();
        f.userClose();
    });
    job.ShowModal();
    EXPECT_TRUE(job.stopped);
    EXPECT_EQ(job.processed, 2);
    EXPECT_EQ(driver->doEventsCount(), 3);
    EXPECT_EQ(driver->pendingEvents(), 0u);
}

// DoEvents runs the event pump's hooks (the sockets' events) after the
// driver's own events, every time, until a hook is removed; a hook may remove
// itself while it runs.
TEST_F(HeadlessDriverTest, DoEventsRunsTheEventPumpsHooksAfterTheDriversEvents) {
    std::vector<std::string> seen;
    const int every = os::addDoEventsHook([&] { seen.push_back("hook"); });
    int once = 0;
    once = os::addDoEventsHook([&] {
        seen.push_back("once");
        os::removeDoEventsHook(once);
    });
    driver->injectEvent([&] { seen.push_back("driver"); });
    DoEvents();
    DoEvents();
    os::removeDoEventsHook(every);
    DoEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"driver", "hook", "once", "hook"}));
}

// While the run lets the message loop run, a second press of Run (by click,
// access key or Enter on the Default button) and a click on another button
// do nothing; Cancel and Escape still stop it, typing still types. A window
// opened during the run works as usual, and once the run is over Run starts
// it again.
TEST_F(HeadlessDriverTest, WhileARunIsUnderWayOnlyItsCancelButtonActs) {
    FrmJob job;
    TextBox note{&job, "txtNote"};
    CommandButton open{&job, "CmdOpen"};
    FrmJob inner;
    open.onClick = [&] { inner.ShowModal(); };
    job.CmdRun.Default(true);
    driver->whenModal<FrmJob>("frmJob", [&](FrmJob& f) {
        if (&f == &inner) {
            // A window opened by the run: its own buttons act.
            f.CmdDelete.click();
            f.Unload();
            return;
        }
        driver->injectEvent([&] {
            EXPECT_TRUE(runUnderWay());
            f.CmdRun.click();
            f.pressAccessKey('r');
            note.typeText("12");
            f.pressKey(vbKeyReturn);  // the Default button, from the text box
            f.CmdDelete.click();
        });
        driver->injectEvent(
            [&] {
                open.click();                             // a button that starts work: ignored
                Form::dispatch([&] { open.onClick(); });  // the run itself opens a window
            },
            1);
        driver->injectEvent([&] { f.pressKey(vbKeyEscape); }, 2);
        f.CmdRun.click();
        EXPECT_FALSE(runUnderWay());
        EXPECT_EQ(f.runs, 1);
        EXPECT_TRUE(f.stopped);
        EXPECT_EQ(f.processed, 2);
        EXPECT_EQ(f.deleted, 0);
        EXPECT_EQ(note.Text(), "12");
        f.CmdRun.click();  // the run is over: a press starts it again
        EXPECT_EQ(f.runs, 2);
        f.userClose();
    });
    job.ShowModal();
    EXPECT_EQ(inner.deleted, 1);  // once: the click, not the refused open
}

TEST_F(HeadlessDriverTest, ScriptsRunInOrderAndNestedModalWindowsGetTheirOwn) {
    FrmJob outer;
    FrmJob inner;
    outer.CmdRun.onClick = [&] { inner.ShowModal(); };
    driver->whenModal<FrmJob>(
        "frmJob",
        [&](FrmJob& f) {
            EXPECT_EQ(&f, &outer);
            f.CmdRun.click();  // opens the inner window, whose script is the next one
            f.Unload();
        },
        1);
    driver->whenModal<FrmJob>(
        "frmJob",
        [&](FrmJob& f) {
            EXPECT_EQ(&f, &inner);
            EXPECT_EQ(Form::modalStack().size(), 2u);
            f.Hide();
        },
        1);
    outer.ShowModal();
    EXPECT_EQ(driver->modalWindows().size(), 2u);
    EXPECT_TRUE(inner.Loaded());
    EXPECT_FALSE(outer.Loaded());
    EXPECT_THROW(outer.ShowModal(), ScriptError) << "both scripts are used up";
}

}  // namespace
}  // namespace tds::ui
