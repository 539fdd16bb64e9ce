// A payroll program that runs a Qt application of its own: its main window
// offers the component's projection and income-tax settings windows, which
// open over it, in its own QApplication. It links kestrum-desktop and Qt, and
// makes the one call once its QApplication stands.
//
//   qt_host <data folder> [<assessment year>]
//
// Prints "returned <method>" as each window's call returns, and when the main
// window is closed each employee's projected tax in the Temp DB ("tax
// <employee> <amount>"). Exits 1 when a call failed or no employee was
// projected.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <iostream>
#include <string>

#include <kestrum/host/tds_main.h>
#include <kestrum/platform/ui/qt/desktop.h>
#include <kestrum/platform/vb/vb_error.h>

#include "host_setup.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: qt_host <data folder> [<assessment year>]\n";
        return 2;
    }
    // The display first: Qt ends a program whose QApplication finds none.
    if (!tds::ui::qt::CanShowWindowsOnDesktop()) {
        std::cerr << "qt_host: " << tds::ui::qt::WhyNoDesktop() << "\n";
        return 1;
    }
    QApplication app(argc, argv);
    const std::string folder = argv[1];
    const std::string year = argc > 2 ? argv[2] : "20162017";
    bool failed = false;
    try {
        if (!tds::ui::qt::ShowWindowsOnDesktop()) {
            std::cerr << "qt_host: " << tds::ui::qt::WhyNoDesktop() << "\n";
            return 1;
        }
        host_example::useDataFolder(folder);
        tds::TDSMain tdsMain;
        const host_example::Databases db = host_example::connect(tdsMain, folder, year);

        QMainWindow window;
        window.setObjectName("PayrollWindow");
        window.setWindowTitle("Payroll");
        auto* body = new QWidget(&window);
        auto* layout = new QVBoxLayout(body);
        // A button per window of the component; a call that fails is told in
        // the program's own message box, and the program carries on.
        auto offer = [&](const char* name, const char* caption, std::function<void()> call) {
            auto* button = new QPushButton(caption, body);
            button->setObjectName(name);
            layout->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, &window, [&, name, call] {
                try {
                    call();
                    std::cout << "returned " << name << std::endl;
                } catch (const tds::ReportedFailure& e) {
                    // The component has shown the person its message box:
                    // the program logs it and does not show it again.
                    failed = true;
                    std::cerr << "qt_host: " << name << ": " << e.what() << "\n";
                    if (!e.shownToPerson()) QMessageBox::critical(&window, "Payroll", e.what());
                } catch (const std::exception& e) {
                    failed = true;
                    std::cerr << "qt_host: " << name << ": " << e.what() << "\n";
                    QMessageBox::critical(&window, "Payroll", e.what());
                }
            });
        };
        offer("ShowProjectionWindow", "&Projection...", [&] { tdsMain.ShowProjectionWindow(); });
        offer("ShowIncomeTaxSettings", "Income-tax &settings...",
              [&] { tdsMain.ShowIncomeTaxSettings(); });
        window.setCentralWidget(body);
        window.resize(480, 240);
        window.show();
        app.exec();

        return host_example::printTax(*db.temp) > 0 && !failed ? 0 : 1;
    } catch (const tds::vb::VbError& e) {
        std::cerr << "qt_host: error " << e.number() << " (" << e.description() << ")\n";
    } catch (const std::exception& e) {
        std::cerr << "qt_host: " << e.what() << "\n";
    }
    return 1;
}
