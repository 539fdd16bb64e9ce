#include "core/host_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/error_trap.h"
#include "platform/ui/form.h"
#include "platform/ui/headless_driver.h"

namespace tds {
namespace {

// A host's call watched, the person played by the headless driver.
class HostMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        installHostMessages();
    }
    void TearDown() override {
        setHostMessageHandler(nullptr);
        ui::setMessageHook(nullptr);
        ui::setUserInterface(nullptr);
    }
    std::shared_ptr<ui::HeadlessDriver> driver;
};

TEST_F(HostMessages, TheFailuresOfACallAreItsOwnEachTextOnceInTheOrderReported) {
    {
        HostCallWatch call;
        EXPECT_TRUE(call.outermost());
        ui::MsgBox("Do you want to go on?", ui::vbYesNo);  // not a failure
        showTrappedError(vb::VbError(3022, "duplicate"), {.procedure = "P", .module = "M"}, 4);
        ui::FailureMsgBox("TDS Parameters are not working correctly.");
        ui::FailureMsgBox("TDS Parameters are not working correctly.");
        {
            HostCallWatch inner;  // the component calling itself: the same call
            EXPECT_FALSE(inner.outermost());
            ui::FailureMsgBox("TDS Parameters are not working correctly.");
        }
        const ReportedFailures& failures = call.failures();
        EXPECT_EQ(failures.texts, (std::vector<std::string>{
                                      "Error 3022 (duplicate) in procedure P of Module M at Line 4",
                                      "TDS Parameters are not working correctly."}));
        EXPECT_EQ(failures.description(),
                  "Error 3022 (duplicate) in procedure P of Module M at Line 4\n"
                  "TDS Parameters are not working correctly. (3 times)");
        EXPECT_TRUE(failures.shownToPerson);  // the driver showed every box
        EXPECT_EQ(driver->msgBoxes().size(), 5u);
    }
    // The next call starts with none, and one outside any call is nobody's.
    ui::FailureMsgBox("after the call");
    HostCallWatch next;
    EXPECT_TRUE(next.failures().empty());
}

// A failure told inside a window of the component is the person's: he saw it
// there, and the window stays open for him.
TEST_F(HostMessages, AFailureToldInsideAWindowIsNotTheCalls) {
    ui::Form window("FrmSomething");
    driver->whenModal("FrmSomething", [](ui::Form& form) {
        ui::FailureMsgBox("The list could not be exported.");
        form.Unload();
    });
    HostCallWatch call;
    window.ShowModal();
    EXPECT_TRUE(call.failures().empty());
    EXPECT_EQ(driver->msgBoxes().size(), 1u);
    noteReportedFailure("Send mail to E1 failed");  // a window of its own, outside any window
    EXPECT_EQ(call.failures().texts, std::vector<std::string>{"Send mail to E1 failed"});
}

// The host's handler hears every message first: its answer stands, 0 leaves
// the message to the user interface, an answer the box does not offer is its
// default. A failure it answered has not been shown to the person.
TEST_F(HostMessages, TheHostsHandlerHearsEveryMessageAndItsAnswerStands) {
    std::vector<HostMessage> heard;
    int answer = 0;
    setHostMessageHandler([&](const HostMessage& m) {
        heard.push_back(m);
        return answer;
    });
    HostCallWatch call;
    answer = ui::vbNo;
    EXPECT_EQ(ui::MsgBox("Delete the challan?", ui::vbYesNo + ui::vbQuestion, "Challans"),
              ui::vbNo);
    answer = ui::vbRetry;  // not offered by an OK box
    EXPECT_EQ(ui::FailureMsgBox("Error 3022", ui::vbOKOnly), ui::vbOK);
    answer = 0;
    driver->answerMsgBox(ui::vbCancel);
    EXPECT_EQ(ui::MsgBox("Go on?", ui::vbOKCancel + ui::vbDefaultButton2), ui::vbCancel);

    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].text, "Delete the challan?");
    EXPECT_EQ(heard[0].title, "Challans");
    EXPECT_EQ(heard[0].style, ui::vbYesNo + ui::vbQuestion);
    EXPECT_EQ(heard[0].defaultAnswer, ui::vbYes);
    EXPECT_FALSE(heard[0].reportsFailure);
    EXPECT_TRUE(heard[1].reportsFailure);
    EXPECT_EQ(heard[2].defaultAnswer, ui::vbCancel);
    EXPECT_EQ(driver->msgBoxes().size(), 1u);  // only the one left to the user interface
    EXPECT_EQ(call.failures().texts, std::vector<std::string>{"Error 3022"});
    EXPECT_FALSE(call.failures().shownToPerson);
}

// Without a user interface installed nobody sees a message box: it takes its
// default button, and its failure is one nobody has seen.
TEST_F(HostMessages, WithoutAUserInterfaceAFailureIsSeenByNobody) {
    ui::setUserInterface(nullptr);
    HostCallWatch call;
    EXPECT_EQ(ui::MsgBox("Go on?", ui::vbYesNo + ui::vbDefaultButton2), ui::vbNo);
    EXPECT_EQ(ui::FailureMsgBox("The mail run stopped."), ui::vbOK);
    EXPECT_EQ(call.failures().texts, std::vector<std::string>{"The mail run stopped."});
    EXPECT_FALSE(call.failures().shownToPerson);
}

// Nor does a dialog wait there: the preview's Export... is answered as
// Cancel, and the host's handler hears which dialog was, as a message that
// tells of no failure (the call goes on as it does on Cancel).
TEST_F(HostMessages, WithoutAUserInterfaceTheHostHearsADialogAnsweredCancel) {
    ui::setUserInterface(nullptr);
    std::vector<HostMessage> heard;
    setHostMessageHandler([&](const HostMessage& m) {
        heard.push_back(m);
        return 0;
    });
    HostCallWatch call;
    EXPECT_FALSE(ui::userInterface().saveFile({"Export", "*.pdf", "", ""}));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].text,
              "The dialog \"Export\" choosing the file to save was answered Cancel: nobody sees "
              "the windows here to answer it.");
    EXPECT_EQ(heard[0].style, ui::vbOKOnly + ui::vbInformation);
    EXPECT_FALSE(heard[0].reportsFailure);
    EXPECT_TRUE(call.failures().empty());
}

}  // namespace
}  // namespace tds
