#pragma once
// What the host hears of the component's messages.
//
// The component tells the person at the program what it has to say in
// message boxes. Some of them tell of a failure (ui::FailureMsgBox: an error
// trapped, a run that stopped, a row the Temp DB refused, mails not sent),
// and a payroll program must hear of those: with no desktop installed nobody
// sees the box, and the call would return as if all were well.
//
// So each call of the host (a TDSMain method) is watched: a failure the
// component reports while the call does its own work, outside the windows it
// opens, is noted, the work goes on as it does after that failure, and when
// the call ends the host's call fails with the failures' texts. A failure
// reported inside one of the component's windows is the person's: he saw
// it there, the window stayed open for him to try again, and the call that
// opened the window returns when he closes it.
//
// Each message box is answered, in this order, by the host's own handler
// when it has installed one and it answers, else by the user interface: the
// desktop's message box where the component's windows are shown, and where
// none is installed the box's default button (nobody sees it).
#include <functional>
#include <string>
#include <vector>

namespace tds {

// A message as the host's handler gets it.
struct HostMessage {
    std::string text;
    std::string title;
    int style = 0;          // the buttons, icon and default button, as VB's MsgBox numbers them
    int defaultAnswer = 0;  // the button Enter presses (VB's answer numbers: 1 OK ... 7 No)
    bool reportsFailure = false;
};

// The host's handler answers a message with one of the buttons it offers, or
// with 0 to leave it to the user interface (an answer the message does not
// offer counts as its default button). An empty handler: none.
using HostMessageHandler = std::function<int(const HostMessage&)>;
void setHostMessageHandler(HostMessageHandler handler);

// The failures reported during the call being watched.
struct ReportedFailures {
    // Each text once, in the order first reported, with how many times.
    std::vector<std::string> texts;
    std::vector<int> times;
    // Whether every one was shown to the person on the desktop (a message
    // box, or a window of its own such as the mail run's report).
    bool shownToPerson = true;

    bool empty() const { return texts.empty(); }
    // The texts, one a line, a text reported more than once followed by
    // "(<n> times)".
    std::string description() const;
};

// Watches one call of the host from its construction to its destruction. A
// call made while another is watched (the component calling itself) adds
// to the outer call's failures.
class HostCallWatch {
  public:
    HostCallWatch();
    ~HostCallWatch();
    HostCallWatch(const HostCallWatch&) = delete;
    HostCallWatch& operator=(const HostCallWatch&) = delete;

    // Whether this is the outermost watch, whose call the failures end.
    bool outermost() const { return outermost_; }
    // The failures reported so far in the call.
    const ReportedFailures& failures() const;

  private:
    bool outermost_;
};

// Notes a failure told to the person in a window of its own rather than a
// message box (the mail run's report), as FailureMsgBox notes one.
void noteReportedFailure(const std::string& text);

// Has the component's message boxes go through the host's handler and the
// call watch (the user interface's message hook). TDSMain's creation calls it.
void installHostMessages();

}  // namespace tds
