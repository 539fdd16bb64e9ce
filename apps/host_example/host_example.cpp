// The smallest payroll program: it opens a data folder's three databases,
// hands them and its context to TDSMain and has the component project the
// year's tax for every employee, as a payroll program does before its March
// run, the progress shown in a label of its own. It shows no window, so it
// links kestrum and needs no Qt.
//
//   host_example <data folder> [<assessment year>]
//
// The folder is one `tds init` or `tds demo` made: company.db, tds<year>.db and
// temp.db. Prints each caption the progress label shows ("progress <caption>")
// and each employee's projected tax with surcharge and cess as the run wrote it
// ("tax <employee> <amount>"); exits 1 when the run failed or wrote no row.
#include <iostream>
#include <memory>
#include <string>

#include <kestrum/host/tds_main.h>
#include <kestrum/platform/ui/label.h>
#include <kestrum/platform/vb/variant.h>
#include <kestrum/platform/vb/vb_error.h>

#include "host_setup.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: host_example <data folder> [<assessment year>]\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::string year = argc > 2 ? argv[2] : "20162017";
    try {
        host_example::useDataFolder(folder);
        tds::TDSMain tdsMain;
        const host_example::Databases db = host_example::connect(tdsMain, folder, year);

        auto label = std::make_shared<tds::ui::Label>(nullptr, "lblProgress");
        label->onChange = [&label] { std::cout << "progress " << label->Caption() << "\n"; };
        tds::vb::Variant lbl(std::static_pointer_cast<tds::vb::Object>(label));
        bool isprojected = true;
        // The run reads the year's income-tax settings from the Temp DB's
        // copy, which ShowTDSAdjustment refreshes.
        tdsMain.ShowTDSAdjustment();
        tdsMain.ShowESSModule(lbl, isprojected);

        return host_example::printTax(*db.temp) > 0 ? 0 : 1;
    } catch (const tds::vb::VbError& e) {
        std::cerr << "host_example: error " << e.number() << " (" << e.description() << ")\n";
    } catch (const std::exception& e) {
        std::cerr << "host_example: " << e.what() << "\n";
    }
    return 1;
}
