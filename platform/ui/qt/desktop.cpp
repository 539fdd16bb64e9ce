// The one call a payroll program makes to have the component's windows drawn
// on its desktop.
#include "platform/ui/qt/desktop.h"

#include <dlfcn.h>

#include <QApplication>
#include <memory>
#include <string>

#include "platform/ui/qt/display_check.h"
#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/vb_error.h"

namespace tds::ui::qt {

namespace {

// The library that holds the component without its windows. Loaded beside the
// desktop library, it would hold a second window model and a second context,
// and the program's calls would reach one or the other by chance.
constexpr const char* kPlainLibrary = "libkestrum.so.1";

// Why the last call found no display.
std::string& noDesktopReason() {
    static std::string reason;
    return reason;
}

void refuseSecondComponent() {
    if (void* plain = dlopen(kPlainLibrary, RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(plain);
        throw vb::VbError(
            vb::kInvalidProcedureCall,
            "both libkestrum and libkestrum-desktop are loaded: a program links one of them "
            "(kestrum-desktop when it shows the component's windows)");
    }
}

// Why the windows cannot be shown in this process as it stands; "" when
// they can. Asked before any Qt application runs, the display is judged
// before Qt is started, which would end the program on one it cannot reach;
// a Qt application that runs has its platform already, and only a widgets
// application can hold the windows.
std::string desktopProblem() {
    QCoreApplication* running = QCoreApplication::instance();
    if (!running) return displayProblem();
    if (!qobject_cast<QApplication*>(running))
        return "the program runs a Qt application without widgets (QCoreApplication or "
               "QGuiApplication): the component's windows need a QApplication";
    return runningPlatformProblem();
}

}  // namespace

bool CanShowWindowsOnDesktop() {
    noDesktopReason() = desktopProblem();
    // A window the component is asked for all the same says why it is not shown.
    setNoInterfaceReason(noDesktopReason());
    return noDesktopReason().empty();
}

bool ShowWindowsOnDesktop() {
    static bool installed = false;
    if (installed) return true;
    refuseSecondComponent();
    const bool madeHere = !QCoreApplication::instance();
    if (!CanShowWindowsOnDesktop()) return false;
    if (!startApplication()) {
        // The display went between the check and the start.
        noDesktopReason() = displayProblem();
        if (noDesktopReason().empty()) noDesktopReason() = "the display could not be opened";
        setNoInterfaceReason(noDesktopReason());
        return false;
    }
    // The application made here has no event loop of its own for a closed
    // window to end: each window runs its own until it closes.
    if (madeHere) QApplication::setQuitOnLastWindowClosed(false);
    setUserInterface(std::make_shared<QtDriver>());
    installed = true;
    return true;
}

std::string WhyNoDesktop() {
    return noDesktopReason();
}

}  // namespace tds::ui::qt
