// A person's actions handed to the model, the redraw after them, and the
// event loop's turns.
#include "platform/ui/qt/dispatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <map>

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"

namespace tds::ui::qt {

namespace {

std::uint64_t& turns() {
    static std::uint64_t count = 0;
    return count;
}

std::function<void()>& redraw() {
    static std::function<void()> set;
    return set;
}

std::map<const void*, std::function<bool()>>& openEditCommits() {
    static std::map<const void*, std::function<bool()>> commits;
    return commits;
}

}  // namespace

bool commitOpenEdits() {
    // The commit is itself a person's action on the grid: it does not commit again.
    static bool committing = false;
    if (committing) return true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{committing};
    committing = true;
    // A commit may close a window and take its grid's entry away: work on a copy.
    const auto commits = openEditCommits();
    bool taken = true;
    for (const auto& [owner, commit] : commits)
        if (openEditCommits().count(owner) && !commit()) taken = false;
    return taken;
}

void setOpenEditCommit(const void* owner, std::function<bool()> commit) {
    if (commit)
        openEditCommits()[owner] = std::move(commit);
    else
        openEditCommits().erase(owner);
}

void setRedraw(std::function<void()> r) {
    redraw() = std::move(r);
}

void syncAll() {
    if (redraw()) redraw()();
}

std::uint64_t eventLoopTurns() {
    static const bool watched = [] {
        // The loop is about to wait: whatever ran before has ended.
        if (auto* dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp,
                             [] { ++turns(); });
        return true;
    }();
    (void)watched;
    return turns();
}

void dispatchUserAction(const std::function<void()>& action) {
    if (!commitOpenEdits()) {
        syncAll();
        return;
    }
    tick(action);
}

void dispatchUserAction(const Control& control, const std::function<void()>& action) {
    dispatchUserAction([&] {
        if (control.usable()) action();
    });
}

void dispatchUserAction(const Form& form, const std::function<void()>& action) {
    dispatchUserAction([&] {
        if (form.interactive()) action();
    });
}

void tick(const std::function<void()>& action) {
    ++turns();  // a person's action starts a run of its own
    try {
        Form::dispatch(action);
    } catch (const ScriptError& e) {
        // The model refused what the frontend let through: a fault of the
        // frontend, shown as any error a handler did not trap is shown.
        FailureMsgBox(Form::unhandledErrorText(e), vbCritical);
    }
    syncAll();
}

void dispatchUserActionAfterEvent(QObject& context, std::function<void()> action) {
    QMetaObject::invokeMethod(
        &context, [action = std::move(action)] { dispatchUserAction(action); },
        Qt::QueuedConnection);
}

}  // namespace tds::ui::qt
