// The scripted person of the tests.
#include "platform/ui/headless_driver.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/controls.h"
#include "platform/vb/strings.h"

namespace tds::ui {

namespace {

std::string answerName(MsgBoxResult r) {
    switch (r) {
        case vbOK:
            return "OK";
        case vbCancel:
            return "Cancel";
        case vbAbort:
            return "Abort";
        case vbRetry:
            return "Retry";
        case vbIgnore:
            return "Ignore";
        case vbYes:
            return "Yes";
        case vbNo:
            return "No";
    }
    return std::to_string(static_cast<int>(r));
}

}  // namespace

// Scripts for one window queue up in the order added, under the lower-case name, so the case of
// the name does not matter. A kAlways script is not taken off the queue, so scripts queued behind
// it are not reached.
void HeadlessDriver::whenModal(const std::string& name, ModalScript script, int times) {
    if (times == 0 || times < kAlways) throw ScriptError("a modal script must run at least once");
    scripts_[vb::LCase(name)].push_back(Script{std::move(script), times});
}

void HeadlessDriver::runModal(Form& form) {
    // Noted before the script is looked up, so a window without a script is still listed when the
    // error is thrown.
    modalWindows_.push_back(form.Name());
    auto it = scripts_.find(vb::LCase(form.Name()));
    if (it == scripts_.end() || it->second.empty()) {
        throw ScriptError("no script for modal window " + form.Name());
    }
    Script& next = it->second.front();
    // Copied because pop_front below destroys the queued script before it runs.
    ModalScript run = next.run;
    // The use is counted before the run, so if the script opens a window of the same name, that
    // one gets the next use. A script added with times = 2 drops to 1 at its first run and leaves
    // the queue at its second.
    if (next.remaining != kAlways && --next.remaining == 0) it->second.pop_front();
    run(form);
    // Either unloading or hiding the window satisfies this. The form is still read here, so the
    // Form object must outlive its script.
    if (form.Loaded() && form.Visible()) {
        throw ScriptError("modal window " + form.Name() +
                          " is still open after its script ran: the script must close or hide it");
    }
}

void HeadlessDriver::answerMsgBox(MsgBoxResult answer, std::string promptContains) {
    msgBoxAnswers_.push_back(MsgBoxAnswer{answer, std::move(promptContains)});
}

// Without a queued answer the style's default is given. A queued answer is used up even when it
// does not fit, and it must pass two checks: the prompt contains its text, where an empty text
// fits any prompt, and the box has that button. A box that fails either is not recorded.
MsgBoxResult HeadlessDriver::msgBox(const std::string& prompt, int style,
                                    const std::string& title) {
    MsgBoxResult answer = defaultMsgBoxAnswer(style);
    if (!msgBoxAnswers_.empty()) {
        MsgBoxAnswer queued = msgBoxAnswers_.front();
        msgBoxAnswers_.pop_front();
        if (!queued.promptContains.empty() &&
            prompt.find(queued.promptContains) == std::string::npos) {
            throw ScriptError("message box \"" + prompt +
                              "\" was answered by an answer meant for \"" + queued.promptContains +
                              "\"");
        }
        auto buttons = msgBoxButtons(style);
        if (std::find(buttons.begin(), buttons.end(), queued.answer) == buttons.end()) {
            throw ScriptError("message box \"" + prompt + "\" has no " + answerName(queued.answer) +
                              " button");
        }
        answer = queued.answer;
    }
    msgBoxes_.push_back(MsgBoxRecord{prompt, style, title, answer});
    // Runs after the box is recorded and its answer settled, so the callback can look at the
    // program's state but not change this answer.
    if (msgBoxLook_) msgBoxLook_(prompt);
    return answer;
}

// The callback stays for later boxes until another replaces it; an empty function switches it off.
void HeadlessDriver::whileMsgBoxIsUp(std::function<void(const std::string& prompt)> look) {
    msgBoxLook_ = std::move(look);
}

void HeadlessDriver::answerInputBox(std::optional<std::string> answer) {
    inputAnswers_.push_back(std::move(answer));
}

std::optional<std::string> HeadlessDriver::inputBox(const std::string& prompt,
                                                    const std::string& title,
                                                    const std::string& defaultText) {
    // With nothing queued the default text is accepted. A queued empty optional is different: it
    // is returned as it is.
    std::optional<std::string> answer = defaultText;
    if (!inputAnswers_.empty()) {
        answer = inputAnswers_.front();
        inputAnswers_.pop_front();
    }
    inputBoxes_.push_back(InputBoxRecord{prompt, title, defaultText, answer});
    return answer;
}

void HeadlessDriver::answerFileDialog(std::optional<std::string> path, int typeIndex) {
    fileAnswers_.emplace_back(std::move(path), typeIndex);
}

// Both dialogs share one queue of answers, taken in order whether the program opens or saves. With
// nothing queued the result is an empty optional, and the dialog is recorded all the same.
std::optional<std::string> HeadlessDriver::fileDialog(bool save, const FileDialogRequest& request) {
    std::optional<std::string> answer;
    if (!fileAnswers_.empty()) {
        // These names refer into the front element, so it may be popped only after the last use of
        // typeIndex.
        const auto& [path, typeIndex] = fileAnswers_.front();
        answer = path;
        // Only a save passes the path through the chosen file type; the record below then holds
        // the adjusted name.
        if (answer && save) answer = nameOfChosenType(*answer, request.filter, typeIndex);
        fileAnswers_.pop_front();
    }
    fileDialogs_.push_back(FileDialogRecord{save, request, answer});
    return answer;
}

std::optional<std::string> HeadlessDriver::openFile(const FileDialogRequest& request) {
    return fileDialog(false, request);
}

std::optional<std::string> HeadlessDriver::saveFile(const FileDialogRequest& request) {
    return fileDialog(true, request);
}

void HeadlessDriver::answerPrinter(std::optional<std::string> printer) {
    printerAnswers_.push_back(std::move(printer));
}

std::optional<std::string> HeadlessDriver::choosePrinter() {
    // Counts requests, including those that get no printer.
    ++printerChoices_;
    if (printerAnswers_.empty()) return std::nullopt;
    auto answer = printerAnswers_.front();
    printerAnswers_.pop_front();
    return answer;
}

bool HeadlessDriver::printText(const std::string& text, const std::string& title) {
    // Takes its printer from the same queue as choosePrinter and adds to the same count. Without a
    // printer nothing is kept in printed_.
    const std::optional<std::string> printer = choosePrinter();
    if (!printer) return false;
    printed_.push_back({*printer, title, text});
    return true;
}

void HeadlessDriver::answerPrint(std::optional<PrintChoice> choice) {
    printAnswers_.push_back(std::move(choice));
}

std::optional<PrintChoice> HeadlessDriver::choosePrint(const PrintRequest& request) {
    // The request is kept even when no answer is queued and the caller gets an empty optional.
    printRequests_.push_back(request);
    if (printAnswers_.empty()) return std::nullopt;
    auto answer = printAnswers_.front();
    printAnswers_.pop_front();
    return answer;
}

void HeadlessDriver::injectEvent(std::function<void()> event, int skip) {
    // The event is due at an absolute DoEvents count. After 3 calls, skip = 2 gives 6, so calls 4
    // and 5 pass it by and call 6 runs it. A negative skip counts as 0.
    events_.push_back(Event{std::move(event), doEventsCount_ + 1 + std::max(0, skip)});
}

void HeadlessDriver::doEvents() {
    ++doEventsCount_;
    // Events injected by an event that runs now wait for a later DoEvents.
    std::vector<std::function<void()>> due;
    // Due events are moved out before any runs, because an event may call injectEvent and change
    // events_ during the loop. They run in the order injected.
    for (auto it = events_.begin(); it != events_.end();) {
        if (it->dueAt <= doEventsCount_) {
            due.push_back(std::move(it->run));
            it = events_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& event : due) event();
}

void HeadlessDriver::fireTimers() {
    for (Form* form : Form::loadedForms()) {
        for (Control* c : form->controls()) {
            auto* timer = dynamic_cast<Timer*>(c);
            // Each running timer fires once per call, with no clock consulted here. running() is
            // asked just before firing, so a timer that an earlier one stopped is passed over.
            if (timer && timer->running()) timer->fire();
        }
    }
}

void HeadlessDriver::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    // The history takes each call, repeats included, so a change to a busy pointer and back can be
    // seen afterwards.
    mousePointers_.push_back(pointer);
}

}  // namespace tds::ui
