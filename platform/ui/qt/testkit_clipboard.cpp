// The test kit's other program on the test's display, which copies to and
// reads the desktop's clipboard.
#include "platform/ui/qt/qt_testkit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <functional>
#include <memory>

#include "platform/ui/qt/testkit_support.h"

namespace tds::ui::qt::testkit {

using namespace detail;

namespace {

// Waits for the helper while this program goes on serving the display: it
// may be the one the helper asks for the clipboard's text.
bool waitServing(QProcess& helper, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kPatienceMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        helper.waitForReadyRead(20);
    }
    return true;
}

// The helper holding the clipboard now; it ends when another copy takes the
// clipboard, or is ended with the test program.
struct ClipboardOwner {
    std::unique_ptr<QProcess> helper;
    // Killed, the helper ends at once: the wait is on its end, not on a time.
    void end() {
        if (!helper) return;
        helper->kill();
        helper->waitForFinished(-1);
        helper.reset();
    }
    ~ClipboardOwner() { end(); }
};

ClipboardOwner& clipboardOwner() {
    static ClipboardOwner owner;
    return owner;
}

}  // namespace

bool copyInAnotherProgram(const std::string& text) {
    ClipboardOwner& holder = clipboardOwner();
    holder.end();
    holder.helper = std::make_unique<QProcess>();
    QProcess* owner = holder.helper.get();
    owner->start(TDS_CLIPBOARD_HELPER, {"own", QString::fromStdString(text)});
    QByteArray said;
    const bool ready = waitServing(*owner, [&] {
        said += owner->readAllStandardOutput();
        return said.contains("ready") || owner->state() == QProcess::NotRunning;
    });
    if (!ready || !said.contains("ready")) return false;
    // The desktop tells this program that the clipboard changed hands: a
    // paste from now on reads the text.
    const QString copied = QString::fromStdString(text);
    QElapsedTimer clock;
    clock.start();
    while (QGuiApplication::clipboard()->text() != copied) {
        if (clock.elapsed() > kPatienceMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::string clipboardInAnotherProgram() {
    QProcess reader;
    reader.start(TDS_CLIPBOARD_HELPER, {"print"});
    QByteArray out;
    waitServing(reader, [&] {
        out += reader.readAllStandardOutput();
        return reader.state() == QProcess::NotRunning;
    });
    out += reader.readAllStandardOutput();
    return out.toStdString();
}

}  // namespace tds::ui::qt::testkit
