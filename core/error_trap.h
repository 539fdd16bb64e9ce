#pragma once
// The component's way of reporting an error that a routine traps: one message
// box, OK button, no title of its own (the component's default title shows):
//   "Error " + number + " (" + description + ") in procedure " + P +
//   " of Module " + M + " at Line " + L
// Some routines say " of Form " instead of " of Module ", " At " instead of
// " at Line ", or have no line part at all; a few show the error's
// description alone (or followed by " at " or " at line " and the line), some
// of those with the critical icon and ApplicationTitle as the title.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/vb/vb_error.h"

namespace tds {

struct TrapSite {
    std::string_view procedure;
    std::string_view module;
    bool isForm = false;                      // " of Form " instead of " of Module "
    std::string_view lineWord = " at Line ";  // " At " for a few routines; empty: no line part
    bool descriptionOnly = false;             // the description, then lineWord and the line
    bool critical = false;                    // the critical icon
    bool applicationTitle = false;            // ApplicationTitle instead of the default title
};

// The message text of the convention.
std::string trappedErrorText(const vb::VbError& error, const TrapSite& site, int line);

// Shows the message: OK only, the site's icon and title. Inside a watched
// run (core/run_watch.h) the error is noted for the run instead, which then
// fails and tells it with the run's other failures.
void showTrappedError(const std::exception& error, const TrapSite& site, int line);

// Tells a failure a routine traps in words of its own (`text`: the error's
// description, say) in a message box of `style` and `title` (empty: the
// component's default), or inside a watched run notes it for the run.
void showTrappedFailure(const std::exception& error, const std::string& text, int style,
                        const std::string& title = "");

// How many times in all a routine runs a failing statement before it gives up.
inline constexpr int kStatementAttempts = 3;

// Runs `statement`; when it fails, shows the trapped-error message and, once
// the user has confirmed it, runs the statement again, at most
// kStatementAttempts times in all. True when a run succeeded, false when every
// attempt failed (the routine then returns its default). Inside a watched
// run the first failure is noted for the run and the statement is not run
// again: nobody confirms, and the run fails whatever a second attempt gives.
bool retryStatement(const std::function<void()>& statement, const TrapSite& site, int line);

}  // namespace tds
