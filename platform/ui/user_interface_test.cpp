// Where nobody answers the user interface's message boxes (no driver
// installed, a host without a screen, windows drawn for nobody), no dialog
// waits either: each kind is answered as Cancel at once, and a message the
// message hook (a host's handler) hears names it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/headless_driver.h"
#include "platform/ui/user_interface.h"

namespace tds::ui {
namespace {

// Windows drawn for nobody: the driver shows its windows to the program's
// own code, but nobody answers a box. Every dialog that reaches it is
// counted (and answered as a person would, which must never happen here).
class DrawnForNobody : public HeadlessDriver {
  public:
    bool personAnswersMessages() const override { return false; }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return reached("input box");
    }
    std::optional<std::string> openFile(const FileDialogRequest&) override {
        return reached("open");
    }
    std::optional<std::string> saveFile(const FileDialogRequest&) override {
        return reached("save");
    }
    std::optional<std::string> choosePrinter() override { return reached("printer"); }
    bool printText(const std::string&, const std::string&) override {
        return reached("print text").has_value();
    }
    std::optional<PrintChoice> choosePrint(const PrintRequest&) override {
        reached("print");
        return PrintChoice{};
    }
    std::vector<std::string> dialogs;

  private:
    std::optional<std::string> reached(const std::string& kind) {
        dialogs.push_back(kind);
        return "chosen by nobody";
    }
};

class NobodyAnswersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setMessageHook([this](const MessageBoxText& box) -> std::optional<MsgBoxResult> {
            heard.push_back(box.prompt);
            return std::nullopt;
        });
    }
    void TearDown() override {
        setMessageHook(nullptr);
        setUserInterface(nullptr);
    }

    // Each kind of dialog, asked as the windows ask it: whether it was
    // answered as Cancel.
    std::vector<std::pair<std::string, std::function<bool()>>> everyDialog() {
        return {
            {"The input box \"Challan Type\" asking \"To print Color Challan enter 1\"",
             [] {
                 return InputBox("To print Color Challan enter 1", "Challan Type", "0").empty();
             }},
            {"The dialog choosing a file to open",
             [] {
                 return !userInterface().openFile({"", "*.txt", "", ""});
             }},
            {"The dialog \"Save as Excel File\" choosing the file to save",
             [] {
                 return !userInterface().saveFile({"Save as Excel File", "*.xls", "", ""});
             }},
            {"The printer set-up", [] { return !userInterface().choosePrinter(); }},
            {"The print dialog \"Form 16\" choosing where to print",
             [] { return !userInterface().printText("lines", "Form 16"); }},
            {"The print dialog \"Declaration\" choosing where to print",
             [] {
                 return !userInterface().choosePrint({"Declaration", 3, 1, ""});
             }},
        };
    }

    std::vector<std::string> heard;
};

TEST_F(NobodyAnswersTest, EveryDialogIsAnsweredCancelAtOnceAndTheHookHearsWhich) {
    auto drawnForNobody = std::make_shared<DrawnForNobody>();
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "windows drawn for nobody" : "no driver installed");
        setUserInterface(installed ? drawnForNobody : nullptr);
        for (const auto& [dialog, answeredCancel] : everyDialog()) {
            SCOPED_TRACE(dialog);
            heard.clear();
            EXPECT_TRUE(answeredCancel());
            EXPECT_EQ(heard, std::vector<std::string>{dialog + " was answered Cancel: nobody sees "
                                                               "the windows here to answer it."});
        }
    }
    EXPECT_EQ(drawnForNobody->dialogs, std::vector<std::string>{});
    // The rest is the driver's: its message boxes, its windows' pumps.
    heard.clear();
    drawnForNobody->answerMsgBox(vbNo);
    EXPECT_EQ(MsgBox("Save first?", vbYesNo), vbNo);
    EXPECT_EQ(heard, std::vector<std::string>{"Save first?"});
    DoEvents();
    EXPECT_EQ(drawnForNobody->doEventsCount(), 1);
}

// Where a person answers, his dialogs are his.
TEST_F(NobodyAnswersTest, APersonsDialogsReachTheDriver) {
    auto person = std::make_shared<HeadlessDriver>();
    setUserInterface(person);
    person->answerFileDialog("/srv/pay/declarations.xls");
    EXPECT_EQ(userInterface().openFile({}), "/srv/pay/declarations.xls");
    person->answerInputBox("1");
    EXPECT_EQ(InputBox("To print Color Challan enter 1", "Challan Type", "0"), "1");
    EXPECT_EQ(heard, std::vector<std::string>{});
}

}  // namespace
}  // namespace tds::ui
