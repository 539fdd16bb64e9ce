/*
 * Turns a trapped exception into its message and delivers it once: to the watched run if there is
 * one, otherwise in a message box. retryStatement repeats a statement around that same path.
 */
#include "core/error_trap.h"

#include "core/context.h"
#include "core/run_watch.h"

#include "platform/ui/user_interface.h"

namespace tds {

std::string trappedErrorText(const vb::VbError& error, const TrapSite& site, int line) {
    std::string text =
        site.descriptionOnly
            ? error.description()
            : "Error " + std::to_string(error.number()) + " (" + error.description() +
                  ") in procedure " + std::string(site.procedure) +
                  (site.isForm ? " of Form " : " of Module ") + std::string(site.module);
    // Applies to description-only sites as well: they must empty lineWord to lose the line number.
    if (!site.lineWord.empty()) text += std::string(site.lineWord) + std::to_string(line);
    return text;
}

void showTrappedFailure(const std::exception& error, const std::string& text, int style,
                        const std::string& title) {
    // True means the run has taken the failure, so no box may open.
    if (noteRunFailure(error, text)) return;
    ui::FailureMsgBox(text, style, title);
}

void showTrappedError(const std::exception& error, const TrapSite& site, int line) {
    showTrappedFailure(error, trappedErrorText(vb::toVbError(error), site, line),
                       ui::vbOKOnly + (site.critical ? ui::vbCritical : 0),
                       site.applicationTitle ? std::string(kApplicationTitle) : std::string());
}

bool retryStatement(const std::function<void()>& statement, const TrapSite& site, int line) {
    for (int attempt = 1; attempt <= kStatementAttempts; ++attempt) {
        try {
            statement();
            return true;
        } catch (const std::exception& e) {
            showTrappedError(e, site, line);
            // Asked after showTrappedError, so the failure is already noted when the loop is
            // abandoned.
            if (runWatched()) return false;
        }
    }
    // Reached after the last attempt has shown its message too: three failures give three boxes.
    return false;
}

}  // namespace tds
