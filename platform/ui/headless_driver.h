#pragma once
// The driver tests install: it plays the person in front of the screen.
//
//     auto driver = std::make_shared<ui::HeadlessDriver>();
//     ui::setUserInterface(driver);
//     driver->whenModal<FrmChallanAddEdit>("frmChallanAddEdit", [](FrmChallanAddEdit& f) {
//         f.txtChallanNo.enterText("00123");
//         f.CmdOk.click();                 // the window unloads itself
//     });
//     // the next message box, whose prompt must contain "Delete"
//     driver->answerMsgBox(ui::vbYes, "Delete");
//     ... run the code under test ...
//     EXPECT_EQ(driver->msgBoxes().back().prompt, "Challan saved.");
//
// - A window shown modally runs the script registered for its name (letter case
//   ignored); the modal show returns when the script has unloaded or hidden the
//   window. No script, or a script that leaves the window open, is a ScriptError
//   naming the window.
// - A message box takes the next queued answer (an answer its buttons cannot
//   give, or a prompt that does not contain the expected text, is a
//   ScriptError); with none queued it takes its default button. Every message
//   box, input box and file dialog is recorded.
// - Injected events run inside DoEvents, as clicks arriving during a long run.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"

namespace tds::ui {

class HeadlessDriver : public UserInterface {
  public:
    static constexpr int kAlways = -1;
    using ModalScript = std::function<void(Form&)>;

    // Runs `script` the next `times` times window `name` opens modally
    // (kAlways: every time). Scripts for one name are used in the order given.
    void whenModal(const std::string& name, ModalScript script, int times = kAlways);
    // The same with the window's own type (ScriptError if it is another type).
    template <class F, class Fn>
    void whenModal(const std::string& name, Fn script, int times = kAlways) {
        whenModal(
            name,
            [name, script](Form& form) {
                auto* typed = dynamic_cast<F*>(&form);
                if (!typed)
                    throw ScriptError("window " + name + " is not of the type its script expects");
                script(*typed);
            },
            times);
    }

    struct MsgBoxRecord {
        std::string prompt;
        int style = 0;
        std::string title;
        MsgBoxResult answer = vbOK;
    };
    struct InputBoxRecord {
        std::string prompt;
        std::string title;
        std::string defaultText;
        std::optional<std::string> answer;
    };
    struct FileDialogRecord {
        bool save = false;
        FileDialogRequest request;
        std::optional<std::string> answer;
    };

    // The answer to the next message box; `promptContains` (when not empty)
    // must occur in its prompt.
    void answerMsgBox(MsgBoxResult answer, std::string promptContains = "");
    // Runs `look` while each later message box is up, with its prompt: what
    // the person sees behind the message.
    void whileMsgBoxIsUp(std::function<void(const std::string& prompt)> look);
    // The next input box: a text (OK) or nullopt (Cancel). Unqueued: the default text.
    void answerInputBox(std::optional<std::string> answer);
    // The next open or save dialog: a path, or nullopt (Cancel, also when
    // unqueued), with the type chosen in "Files of type" (1 the first, where
    // the dialog opens); a save dialog hands back the name of that type.
    void answerFileDialog(std::optional<std::string> path, int typeIndex = 1);
    // The next printer choice: a printer name, or nullopt (Cancel, also when
    // unqueued). A print of text takes its printer from the same queue.
    void answerPrinter(std::optional<std::string> printer);
    // The next print dialog: what the person chooses there, or nullopt
    // (Cancel, also when unqueued). Every request is recorded.
    void answerPrint(std::optional<PrintChoice> choice);
    // Runs `event` inside a later DoEvents: the next one, or `skip` calls later.
    void injectEvent(std::function<void()> event, int skip = 0);
    // One tick of every running timer of every loaded window.
    void fireTimers();

    const std::vector<MsgBoxRecord>& msgBoxes() const { return msgBoxes_; }
    const std::vector<InputBoxRecord>& inputBoxes() const { return inputBoxes_; }
    const std::vector<FileDialogRecord>& fileDialogs() const { return fileDialogs_; }
    // The names of the windows shown modally, in order.
    const std::vector<std::string>& modalWindows() const { return modalWindows_; }
    int mousePointer() const { return mousePointer_; }
    const std::vector<int>& mousePointerHistory() const { return mousePointers_; }
    int doEventsCount() const { return doEventsCount_; }
    int printerChoices() const { return printerChoices_; }
    const std::vector<PrintRequest>& printRequests() const { return printRequests_; }
    // The texts printed, with the printer each went to.
    struct PrintRecord {
        std::string printer;
        std::string title;
        std::string text;
    };
    const std::vector<PrintRecord>& printedTexts() const { return printed_; }
    // What is queued and not yet used (a test may expect all of it used).
    std::size_t pendingMsgBoxAnswers() const { return msgBoxAnswers_.size(); }
    std::size_t pendingInputBoxAnswers() const { return inputAnswers_.size(); }
    std::size_t pendingFileDialogAnswers() const { return fileAnswers_.size(); }
    std::size_t pendingEvents() const { return events_.size(); }

    // UserInterface.
    void runModal(Form& form) override;
    MsgBoxResult msgBox(const std::string& prompt, int style, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> choosePrinter() override;
    bool printText(const std::string& text, const std::string& title) override;
    std::optional<PrintChoice> choosePrint(const PrintRequest& request) override;
    void doEvents() override;
    void setMousePointer(int pointer) override;

  private:
    struct Script {
        ModalScript run;
        int remaining;
    };
    struct MsgBoxAnswer {
        MsgBoxResult answer;
        std::string promptContains;
    };
    struct Event {
        std::function<void()> run;
        int dueAt;  // the DoEvents call (counted from 1) it runs in
    };
    std::optional<std::string> fileDialog(bool save, const FileDialogRequest& request);

    std::map<std::string, std::deque<Script>> scripts_;  // by lower-case window name
    std::deque<MsgBoxAnswer> msgBoxAnswers_;
    std::deque<std::optional<std::string>> inputAnswers_;
    std::deque<std::pair<std::optional<std::string>, int>> fileAnswers_;
    std::deque<std::optional<std::string>> printerAnswers_;
    std::deque<std::optional<PrintChoice>> printAnswers_;
    std::vector<PrintRequest> printRequests_;
    std::vector<Event> events_;
    std::vector<MsgBoxRecord> msgBoxes_;
    std::function<void(const std::string&)> msgBoxLook_;
    std::vector<InputBoxRecord> inputBoxes_;
    std::vector<FileDialogRecord> fileDialogs_;
    std::vector<std::string> modalWindows_;
    std::vector<int> mousePointers_;
    int mousePointer_ = vbDefault;
    int doEventsCount_ = 0;
    int printerChoices_ = 0;
    std::vector<PrintRecord> printed_;
};

}  // namespace tds::ui
