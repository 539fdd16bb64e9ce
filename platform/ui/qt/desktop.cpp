// The one call a payroll program makes to have the component's windows drawn
// on its desktop.
#include "platform/ui/qt/desktop.h"

#include <dlfcn.h>

#include <QApplication>
#include <memory>
#include <stdexcept>

#include "platform/ui/qt/qt_frontend.h"
#include "platform/ui/user_interface.h"

namespace tds::ui::qt {

namespace {

// The library that holds the component without its windows. Loaded beside the
// desktop library, it would hold a second window model and a second context,
// and the program's calls would reach one or the other by chance.
constexpr const char* kPlainLibrary = "libkestrum.so.1";

void refuseSecondComponent() {
    if (void* plain = dlopen(kPlainLibrary, RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(plain);
        throw std::logic_error(
            "both libkestrum and libkestrum-desktop are loaded: a program links one of them "
            "(kestrum-desktop when it shows the component's windows)");
    }
}

}  // namespace

bool ShowWindowsOnDesktop() {
    static bool installed = false;
    if (installed) return true;
    refuseSecondComponent();
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::logic_error(
            "the program runs a Qt application without widgets (QCoreApplication or "
            "QGuiApplication): the component's windows need a QApplication");
    const bool madeHere = !QCoreApplication::instance();
    if (!startApplication()) return false;
    // The application made here has no event loop of its own for a closed
    // window to end: each window runs its own until it closes.
    if (madeHere) QApplication::setQuitOnLastWindowClosed(false);
    setUserInterface(std::make_shared<QtDriver>());
    installed = true;
    return true;
}

}  // namespace tds::ui::qt
