#pragma once
// Every interaction with a person goes through one UserInterface: modal shows,
// message boxes, input boxes, file dialogs, printer choice, DoEvents and the
// mouse pointer. The component installs a driver (a desktop frontend, or the
// headless driver that tests script).
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tds::ui {

class Form;

// A fault in how a driver or a test script uses the window model (a modal
// window nobody scripted, a click on a disabled button, an answer a message box
// cannot give). Unlike the errors of event handlers it is never turned into a
// message box: it ends the action and reaches the test.
class ScriptError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// A modal window asked for where no user interface is installed to show it.
class NoUserInterfaceError : public ScriptError {
  public:
    using ScriptError::ScriptError;
};

// MsgBox buttons and icons, combined by addition as in VB.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// The buttons a message box of `style` offers, left to right.
std::vector<MsgBoxResult> msgBoxButtons(int style);
// The button Enter presses: the first, or the one vbDefaultButton2/3 names.
MsgBoxResult defaultMsgBoxAnswer(int style);

struct FileDialogRequest {
    std::string title;
    std::string filter;  // VB form: "Excel Files (*.xls)|*.xls|All Files (*.*)|*.*"
    std::string initialDir;
    std::string fileName;  // proposed name
};

// The name a save dialog hands back when the person chose the `typeIndex`-th
// type (1 the first) of `filter` in "Files of type": the type decides what
// is written, so a name that does not end in its extension gets it
// ("report" as Rich Text Format is "report.rtf"). A type of every file
// ("*.*"), or an index outside the filter, adds nothing.
std::string nameOfChosenType(const std::string& path, const std::string& filter, int typeIndex);

// What the print dialog of a document of pages offers.
struct PrintRequest {
    std::string title;     // names the print job
    long pages = 0;        // pages 1 to `pages` can be printed
    long currentPage = 0;  // the page shown, for "current page"
    std::string printer;   // the printer chosen before ("" the default); a
                           // path stands for printing to that file
};

// What the person chose there: a printer, or a file to print into (a PDF).
struct PrintChoice {
    enum Sides { AsThePrinterIsSet, OneSided, TwoSidedLongEdge, TwoSidedShortEdge };
    std::string printer;       // the printer's name; "" when `file` is given
    std::string file;          // printing to a file: its path
    long first = 1, last = 1;  // the pages, 1-based, inclusive
    int copies = 1;
    bool collate = true;   // copies of the whole range one after another
    bool reverse = false;  // the last page first
    Sides sides = AsThePrinterIsSet;
};

enum MousePointer : int { vbDefault = 0, vbHourglass = 11 };

// What the frame round a window takes of its Width and Height, in twips: the
// edges left and right together, and the title bar with the edges above and
// below. A form's inside (ScaleWidth, ScaleHeight) is its size less this.
struct WindowFrame {
    // VB's sizable frame: 4-pixel edges and a 19-pixel caption at 15 twips a pixel.
    double width = 120;
    double height = 405;
};

class UserInterface {
  public:
    virtual ~UserInterface() = default;
    // Runs `form` modally; returns when it unloads or hides.
    virtual void runModal(Form& form) = 0;
    // `title` is never empty here: MsgBox() puts the default title in.
    virtual MsgBoxResult msgBox(const std::string& prompt, int style, const std::string& title) = 0;
    // nullopt when the person cancels (VB returns "").
    virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
    // The printer set-up (Windows' Print Setup, with OK): the printer's name,
    // nullopt when cancelled. It prints nothing.
    virtual std::optional<std::string> choosePrinter() = 0;
    // Prints `text`, lines of plain text, where the person chooses in the
    // system's print dialog: on a printer, or into a file (a PDF) when he
    // chooses to print to a file. False when he cancels the dialog; a print
    // that fails raises VbError saying why. `title` names the print job. A
    // driver with no printer to offer prints nothing and answers false.
    virtual bool printText(const std::string& text, const std::string& title);
    // Shows the system's print dialog for a document of pages. Nothing when
    // the person cancels it; a driver with no printer to offer answers
    // nothing at once.
    virtual std::optional<PrintChoice> choosePrint(const PrintRequest& request);
    // Lets pending events run (a click on Cancel during a long run arrives here).
    virtual void doEvents() = 0;
    // Lets every event already waiting run now, whatever pace doEvents
    // keeps during a long run.
    virtual void doPendingEvents() { doEvents(); }
    virtual void setMousePointer(int pointer) = 0;
    // The frame this desktop draws round a window.
    virtual WindowFrame windowFrame() const { return {}; }
    // Whether a person sees this driver's windows and message boxes. The
    // driver used while none is installed, and a host's without a screen,
    // answer false: their message boxes reach nobody.
    virtual bool showsWindows() const { return true; }
    // Whether a person sees and answers this driver's message boxes. A
    // desktop's windows drawn for nobody (Qt's offscreen platform) are still
    // shown, to the program's own code, but their message boxes reach nobody
    // and take their default button, as where no driver is installed.
    virtual bool personAnswersMessages() const { return showsWindows(); }
};

// The installed driver. Without one installed, a non-interactive driver that
// refuses modal windows (noUserInterface) and answers message boxes with
// their default button is used. Where nobody answers the driver's message
// boxes (personAnswersMessages() false: none installed, a host without a
// screen, windows drawn for nobody), no dialog waits either: each input box,
// file dialog, printer set-up and print dialog is answered as Cancel at once,
// as a person cancelling it, and a message (an information box, through the
// message hook, so a host's handler hears it) names the dialog.
UserInterface& userInterface();
void setUserInterface(std::shared_ptr<UserInterface> driver);

// Throws the NoUserInterfaceError of a window that cannot be shown because
// no user interface is installed: "no user interface installed: cannot show modal
// window <name> ...", with the reason setNoInterfaceReason gave when there is
// one, else how a payroll program installs one.
[[noreturn]] void noUserInterface(const std::string& windowName);
// Why the desktop could not be installed (the display the program has not
// got), for that error; "" when there is no such reason.
void setNoInterfaceReason(std::string reason);

// The title a message box shows when its caller gives none (the component's own title).
void setDefaultTitle(std::string title);
const std::string& defaultTitle();

// VB MsgBox / InputBox / DoEvents through the installed driver. DoEvents then
// runs the event pump's hooks (platform/os/event_pump.h).
MsgBoxResult MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = "");
// MsgBox for a message that tells of a failure: work the person asked for
// was not done, or not all of it (an error trapped, a run that stopped,
// mails not sent), as against a question, a refused entry of his or a note
// that work is done. The message hook hears the difference.
MsgBoxResult FailureMsgBox(const std::string& prompt, int style = vbOKOnly,
                           const std::string& title = "");

// A message box as the message hook sees it (its title already defaulted).
struct MessageBoxText {
    const std::string& prompt;
    int style;
    const std::string& title;
    bool failure;  // shown by FailureMsgBox
};
// Sees every message box before the driver does, and either answers it or
// leaves it to the driver (nullopt). The component's host interface installs
// one (core/host_messages.h); none is installed at first.
using MessageHook = std::function<std::optional<MsgBoxResult>(const MessageBoxText&)>;
void setMessageHook(MessageHook hook);
std::string InputBox(const std::string& prompt, const std::string& title = "",
                     const std::string& defaultText = "");
void DoEvents();
// DoEvents that lets every event already waiting run, however recently the
// last DoEvents did: a long run reads a Cancel this way once more before it
// keeps its results, so a click in its last stretch is not missed.
void DoPendingEvents();

// Whether a run is under way: a handler is letting the message loop run
// (inside DoEvents) and no modal window has opened since. What a person does
// meanwhile arrives inside that DoEvents; while a run is under way, only the
// controls that stop it or close a window act (Control::usableDuringRun), so a
// second press of the button that started the run does not start it again.
bool runUnderWay();

// A modal window shown during a run: the person works in it as usual until it
// closes, and then the run is under way again. Form::ShowModal keeps one.
class ModalLevel {
  public:
    ModalLevel();
    ~ModalLevel();
    ModalLevel(const ModalLevel&) = delete;
    ModalLevel& operator=(const ModalLevel&) = delete;

  private:
    int saved_;
};

}  // namespace tds::ui
