// The installed driver and the VB entry points that go through it.
#include <utility>
#include <vector>

#include "platform/os/event_pump.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/strings.h"

namespace tds::ui {

namespace {

// The string is a function-local static, built on the first call, so it is ready even when another
// file's static initialisation asks for it. setNoInterfaceReason() assigns through the reference.
std::string& noInterfaceReason() {
    static std::string reason;
    return reason;
}

// Used while no driver is installed: nobody can answer, so modal windows are
// refused and message boxes take their default button.
class NonInteractiveDriver : public UserInterface {
  public:
    // noUserInterface() throws, so a caller never mistakes the refusal for a window that was shown
    // and closed.
    void runModal(Form& form) override { noUserInterface(form.Name()); }
    MsgBoxResult msgBox(const std::string&, int style, const std::string&) override {
        return defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> choosePrinter() override { return std::nullopt; }
    void doEvents() override {}
    void setMousePointer(int) override {}
    bool showsWindows() const override { return false; }
};

// Stands before a driver whose message boxes nobody answers (none installed,
// a host without a screen, windows drawn for nobody): a dialog there would
// wait for a person who is not there, or answer without a word. Each input
// box, file dialog, printer set-up and print dialog is answered as Cancel at
// once, and a message says which, for the message hook (a host's handler)
// to hear; the rest is the driver's.
class NobodyAnswers final : public UserInterface {
  public:
    // Keeps a bare pointer and takes no ownership: the driver must outlive its use here.
    // userInterface() calls this before it hands the object out, so the forwarding methods below
    // never meet the initial null.
    void standFor(UserInterface& driver) { driver_ = &driver; }

    void runModal(Form& form) override { driver_->runModal(form); }
    MsgBoxResult msgBox(const std::string& prompt, int style, const std::string& title) override {
        return driver_->msgBox(prompt, style, title);
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string&) override {
        // The default text is ignored, because a cancelled box gives no text at all; named() adds
        // nothing when the title is empty, which leaves "The input box asking ...".
        return cancelled("The input box " + named(title) + "asking \"" + prompt + "\"");
    }
    std::optional<std::string> openFile(const FileDialogRequest& request) override {
        return cancelled("The dialog " + named(request.title) + "choosing a file to open");
    }
    std::optional<std::string> saveFile(const FileDialogRequest& request) override {
        return cancelled("The dialog " + named(request.title) + "choosing the file to save");
    }
    std::optional<std::string> choosePrinter() override { return cancelled("The printer set-up"); }
    bool printText(const std::string&, const std::string& title) override {
        cancelled("The print dialog " + named(title) + "choosing where to print");
        return false;
    }
    std::optional<PrintChoice> choosePrint(const PrintRequest& request) override {
        cancelled("The print dialog " + named(request.title) + "choosing where to print");
        return std::nullopt;
    }
    void doEvents() override { driver_->doEvents(); }
    void doPendingEvents() override { driver_->doPendingEvents(); }
    void setMousePointer(int pointer) override { driver_->setMousePointer(pointer); }
    WindowFrame windowFrame() const override { return driver_->windowFrame(); }
    bool showsWindows() const override { return driver_->showsWindows(); }
    bool personAnswersMessages() const override { return false; }

  private:
    static std::string named(const std::string& title) {
        return title.empty() ? "" : "\"" + title + "\" ";
    }
    // Returning nullopt_t lets one helper serve the methods that return an optional string;
    // printText() and choosePrint() drop the result and return their own. MsgBox() comes back
    // through userInterface() to msgBox() above, which forwards to the driver and does not cancel,
    // so this does not recurse.
    static std::nullopt_t cancelled(const std::string& dialog) {
        MsgBox(dialog + " was answered Cancel: nobody sees the windows here to answer it.",
               vbOKOnly + vbInformation);
        return std::nullopt;
    }

    UserInterface* driver_ = nullptr;
};

std::shared_ptr<UserInterface>& installed() {
    static std::shared_ptr<UserInterface> driver;
    return driver;
}

MessageHook& messageHook() {
    static MessageHook hook;
    return hook;
}

MsgBoxResult showMessage(const std::string& prompt, int style, const std::string& title,
                         bool failure) {
    // Both branches are lvalues, so this binds without copying. MessageBoxText also holds only
    // references, so a hook that wants the texts after it returns must copy them.
    const std::string& shownTitle = title.empty() ? defaultTitle() : title;
    // An empty std::function tests false, so with no hook set the box goes straight to the driver.
    if (const MessageHook& hook = messageHook())
        if (const auto answer = hook(MessageBoxText{prompt, style, shownTitle, failure}))
            return *answer;
    return userInterface().msgBox(prompt, style, shownTitle);
}

std::string& titleStore() {
    static std::string title;
    return title;
}

}  // namespace

std::vector<MsgBoxResult> msgBoxButtons(int style) {
    // The low three bits choose the button set; icon and default button sit in higher bits.
    // vbYesNo + vbQuestion + vbDefaultButton2 is 292, and 292 & 7 is 4, vbYesNo.
    switch (style & 7) {
        case vbOKCancel:
            return {vbOK, vbCancel};
        case vbAbortRetryIgnore:
            return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel:
            return {vbYes, vbNo, vbCancel};
        case vbYesNo:
            return {vbYes, vbNo};
        case vbRetryCancel:
            return {vbRetry, vbCancel};
        // Takes vbOKOnly and the unnamed values 6 and 7, so the list is never empty and front()
        // below is valid.
        default:
            return {vbOK};
    }
}

MsgBoxResult defaultMsgBoxAnswer(int style) {
    auto buttons = msgBoxButtons(style);
    // Bits 8 and 9 hold the zero-based default button: 292 >> 8 is 1, which picks vbNo from
    // {vbYes, vbNo}. A position past the last button, such as vbDefaultButton3 on an OK box, falls
    // back to the first.
    std::size_t which = static_cast<std::size_t>((style >> 8) & 3);
    return which < buttons.size() ? buttons[which] : buttons.front();
}

bool UserInterface::printText(const std::string&, const std::string&) {
    return false;
}

std::optional<PrintChoice> UserInterface::choosePrint(const PrintRequest&) {
    return std::nullopt;
}

// The choice is made afresh on each call, so a newly installed driver takes effect at once. The
// fallback shows no windows, hence personAnswersMessages() is false for it and it too is wrapped
// in NobodyAnswers.
UserInterface& userInterface() {
    static NonInteractiveDriver fallback;
    static NobodyAnswers unanswered;
    auto& installedDriver = installed();
    UserInterface& driver = installedDriver ? *installedDriver : fallback;
    if (driver.personAnswersMessages()) return driver;
    // The one static wrapper is shared by all calls and must be pointed at the current driver each
    // time, since another may have been installed since.
    unanswered.standFor(driver);
    return unanswered;
}

// A null pointer brings the non-interactive fallback back. Replacing a driver gives up this hold
// on the old one, so don't keep a reference from userInterface() across this call.
void setUserInterface(std::shared_ptr<UserInterface> driver) {
    installed() = std::move(driver);
}

void noUserInterface(const std::string& windowName) {
    const std::string& reason = noInterfaceReason();
    throw NoUserInterfaceError(
        "no user interface installed: cannot show modal window " + windowName +
        (reason.empty() ? " (a payroll program shows the component's windows with "
                          "tds::ui::qt::ShowWindowsOnDesktop() of kestrum-desktop; "
                          "see share/doc/kestrum/host.md)"
                        : ", as there is no display to show it on (" + reason + ")"));
}

void setNoInterfaceReason(std::string reason) {
    noInterfaceReason() = std::move(reason);
}

void setMessageHook(MessageHook hook) {
    messageHook() = std::move(hook);
}

void setDefaultTitle(std::string title) {
    titleStore() = std::move(title);
}
const std::string& defaultTitle() {
    return titleStore();
}

MsgBoxResult MsgBox(const std::string& prompt, int style, const std::string& title) {
    return showMessage(prompt, style, title, false);
}

MsgBoxResult FailureMsgBox(const std::string& prompt, int style, const std::string& title) {
    return showMessage(prompt, style, title, true);
}

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& defaultText) {
    // Cancel and an empty entry both reach the caller as "". Where nobody answers, the result is
    // therefore "" and not defaultText.
    auto answer =
        userInterface().inputBox(prompt, title.empty() ? defaultTitle() : title, defaultText);
    return answer.value_or(std::string());
}

namespace {
// How many DoEvents calls are running since the innermost modal window opened.
int& pumpDepth() {
    static int depth = 0;
    return depth;
}
}  // namespace

// True also inside the hooks that DoEvents() runs, as they are called while its Pumping still
// counts.
bool runUnderWay() {
    return pumpDepth() > 0;
}

// saved_ takes the old depth before the body clears it. A window opened from a handler inside one
// DoEvents saves 1, sees 0 while it is open, and puts 1 back on closing.
ModalLevel::ModalLevel() : saved_(pumpDepth()) {
    pumpDepth() = 0;
}

// Restoring in a destructor also covers a modal window that ends by an exception. Levels must end
// in reverse order of opening, or a wrong depth is put back.
ModalLevel::~ModalLevel() {
    pumpDepth() = saved_;
}

namespace {
// Counts by scope, so the depth comes down even when an event handler throws; otherwise
// runUnderWay() would stay true after the run.
struct Pumping {
    Pumping() { ++pumpDepth(); }
    ~Pumping() { --pumpDepth(); }
};
}  // namespace

// The driver's events run first, then the hooks; an exception from the driver skips the hooks.
void DoEvents() {
    Pumping pumping;
    userInterface().doEvents();
    os::runDoEventsHooks();
}

void DoPendingEvents() {
    Pumping pumping;
    userInterface().doPendingEvents();
    os::runDoEventsHooks();
}

std::string nameOfChosenType(const std::string& path, const std::string& filter, int typeIndex) {
    // "Description|*.ext;*.other|...": the type's first pattern gives the extension.
    const std::vector<std::string> parts = vb::Split(filter, "|");
    // Descriptions and patterns alternate, so type 1 has its pattern at part 1 and type 2 at part
    // 3. For index 0 the unsigned sum wraps harmlessly, and the next line rejects it.
    const std::size_t at = 2 * static_cast<std::size_t>(typeIndex - 1) + 1;
    if (typeIndex < 1 || at >= parts.size()) return path;
    std::string pattern = vb::Trim(vb::Split(parts[at], ";").front());
    if (!pattern.starts_with("*.")) return path;
    // Drops only the star and keeps the dot: "*.rtf" gives ".rtf".
    const std::string extension = pattern.substr(1);
    // A wildcard left in the extension, as in "*.*", names no single extension to add.
    if (extension.find_first_of("*?") != std::string::npos) return path;
    // Letter case is ignored, so "Report.RTF" stays as it is, while "report.txt" saved as "*.rtf"
    // becomes "report.txt.rtf".
    if (vb::LCase(path).ends_with(vb::LCase(extension))) return path;
    return path + extension;
}

}  // namespace tds::ui
