// A person's actions handed to the model, the redraw after them, and the
// event loop's turns.
#include "platform/ui/qt/dispatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <cstdio>

#include "platform/ui/form.h"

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

}  // namespace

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

void act(const std::function<void()>& action) {
    ++turns();  // a person's action starts a run of its own
    try {
        Form::dispatch(action);
    } catch (const ScriptError& e) {
        // A widget let a person do what the model refuses (a race between a
        // redraw and a click): nothing happens, as in the model.
        std::fprintf(stderr, "kestrum: %s\n", e.what());
    }
    syncAll();
}

void actAfterEvent(QObject& context, std::function<void()> action) {
    QMetaObject::invokeMethod(
        &context, [action = std::move(action)] { act(action); }, Qt::QueuedConnection);
}

}  // namespace tds::ui::qt
