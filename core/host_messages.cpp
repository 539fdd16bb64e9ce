/*
 * Puts the host between the component's message boxes and the user interface, and gathers the
 * failures reported during a host call. The installed hook runs answerMessage, which asks the
 * handler first and then hands a failure's text to note. HostCallWatch objects mark the period in
 * which note records anything. The call state is one function-local static, so nested watches
 * share a single record.
 */
#include "core/host_messages.h"

#include <algorithm>
#include <optional>

#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"

namespace tds {

namespace {

HostMessageHandler& hostHandler() {
    static HostMessageHandler handler;
    return handler;
}

struct CallState {
    int depth = 0;
    ReportedFailures failures;
};

CallState& call() {
    static CallState state;
    return state;
}

// A failure the person was told of while a call does its own work: one a
// window of the component shows him while he works in it is his.
void note(const std::string& text, bool shown) {
    CallState& c = call();
    if (c.depth == 0 || !ui::Form::modalStack().empty()) return;
    ReportedFailures& f = c.failures;
    const auto at = std::find(f.texts.begin(), f.texts.end(), text);
    if (at == f.texts.end()) {
        f.texts.push_back(text);
        f.times.push_back(1);
    } else {
        // texts and times run in parallel, so the position found in one indexes the other.
        ++f.times[static_cast<size_t>(at - f.texts.begin())];
    }
    // Once false it stays false until the next outermost watch: one unseen failure decides for the
    // whole call.
    f.shownToPerson = f.shownToPerson && shown;
}

bool offers(int style, int answer) {
    const auto buttons = ui::msgBoxButtons(style);
    return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

std::optional<ui::MsgBoxResult> answerMessage(const ui::MessageBoxText& box) {
    std::optional<ui::MsgBoxResult> answer;
    if (const HostMessageHandler& handler = hostHandler()) {
        const ui::MsgBoxResult byDefault = ui::defaultMsgBoxAnswer(box.style);
        const int given = handler(HostMessage{box.prompt, box.title, box.style,
                                              static_cast<int>(byDefault), box.failure});
        // A vbRetry given to an OK-only box becomes vbOK.
        if (given != 0)
            answer = offers(box.style, given) ? static_cast<ui::MsgBoxResult>(given) : byDefault;
    }
    // A failure the handler answered counts as unseen, whatever the user interface could have
    // shown.
    if (box.failure) note(box.prompt, !answer && ui::userInterface().personAnswersMessages());
    return answer;
}

}  // namespace

void setHostMessageHandler(HostMessageHandler handler) {
    hostHandler() = std::move(handler);
}

std::string ReportedFailures::description() const {
    std::string text;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) text += "\n";
        text += texts[i];
        if (times[i] > 1) text += " (" + std::to_string(times[i]) + " times)";
    }
    return text;
}

HostCallWatch::HostCallWatch() : outermost_(call().depth == 0) {
    // A nested watch must not reset the record, or the outer call would lose what it has gathered.
    if (outermost_) call().failures = ReportedFailures{};
    ++call().depth;
}

HostCallWatch::~HostCallWatch() {
    --call().depth;
}

const ReportedFailures& HostCallWatch::failures() const {
    return call().failures;
}

void noteReportedFailure(const std::string& text) {
    note(text, ui::userInterface().showsWindows());
}

void installHostMessages() {
    ui::setMessageHook(answerMessage);
}

}  // namespace tds
