// A payroll program without Qt of its own that shows the component's windows:
// it links kestrum-desktop in place of kestrum and makes one call before its
// first Show... method; the component makes the Qt application it needs.
//
//   host_windows <data folder> [<assessment year>]
//
// Opens the projection window, then the income-tax settings window, each
// returning when the person closes it ("returned <method>"), and then prints
// each employee's projected tax the projection window's run left in the Temp
// DB ("tax <employee> <amount>"). Exits 1 when there is no display, a call
// failed or no employee was projected.
#include <iostream>
#include <string>

#include <kestrum/host/tds_main.h>
#include <kestrum/platform/ui/qt/desktop.h>
#include <kestrum/platform/vb/vb_error.h>

#include "host_setup.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: host_windows <data folder> [<assessment year>]\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::string year = argc > 2 ? argv[2] : "20162017";
    try {
        if (!tds::ui::qt::ShowWindowsOnDesktop()) {
            std::cerr << "host_windows: no display to show the windows on: "
                      << tds::ui::qt::WhyNoDesktop() << "\n";
            return 1;
        }
        host_example::useDataFolder(folder);
        tds::TDSMain tdsMain;
        const host_example::Databases db = host_example::connect(tdsMain, folder, year);

        tdsMain.ShowProjectionWindow();
        std::cout << "returned ShowProjectionWindow" << std::endl;
        tdsMain.ShowIncomeTaxSettings();
        std::cout << "returned ShowIncomeTaxSettings" << std::endl;

        return host_example::printTax(*db.temp) > 0 ? 0 : 1;
    } catch (const tds::vb::VbError& e) {
        std::cerr << "host_windows: error " << e.number() << " (" << e.description() << ")\n";
    } catch (const std::exception& e) {
        std::cerr << "host_windows: " << e.what() << "\n";
    }
    return 1;
}
