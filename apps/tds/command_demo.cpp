// tds demo: a fictional employer in a folder, and its tax projected.
#include <iostream>
#include <memory>

#include "apps/tds/command.h"
#include "apps/tds/command_arguments.h"
#include "apps/tds/command_folder.h"
#include "apps/tds/command_report.h"
#include "apps/tds/demo_data.h"
#include "apps/tds/demo_employer.h"
#include "apps/tds/demo_folder.h"
#include "apps/tds/host_check.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_folder.h"
#include "apps/tds/host_session.h"
#include "apps/tds/host_settings.h"
#include "core/context.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"

namespace tds::cli {

namespace {

// Makes the demo folder ready (see clearDemoFolder): a new or empty folder,
// or one an earlier demo made, whose files the user is told are replaced. The
// folder stays locked for the demo while the returned lock lives.
std::unique_ptr<app::FolderLock> prepareDemoFolder(const app::HostFiles& files) {
    // The order matters: the folder is made usable, then locked, and only under the lock are an
    // earlier demo's files cleared.
    useDataFolder(files.folder);
    auto lock = lockFolder(files.folder);
    // True means that an earlier demo was there. A refusal arrives as an exception that inFolder
    // turns into a Failure, so nothing is printed for it here.
    if (inFolder([&] { return app::clearDemoFolder(files); }))
        std::cerr << kPrefix << "replacing the demo databases and files that an earlier "
                  << "'tds demo' made in '" << files.folder << "'\n";
    return lock;
}

// Writes the demo into the prepared folder, runs the host's first steps and
// the projection on it and prints what they give; its databases are closed
// when it returns.
void showDemo(const app::HostFiles& files, int employees, int monthCount) {
    const std::string year = app::kDemoAssessmentYear;
    // The projection before March (a demo of the whole year) tells its
    // problems on the terminal too.
    const auto yearEnd = std::make_shared<TerminalDriver>();
    // The driver has to be in place before writeDemoFolder, because the projection before March
    // runs inside that call. The local pointer is kept so that the message count can be read
    // afterwards.
    ui::setUserInterface(yearEnd);
    const app::DemoFolder demo =
        inFolder([&] { return app::writeDemoFolder(files, employees, monthCount); });
    if (yearEnd->messages() > 0)
        throw Failure{
            "the projection before the demo's March payroll reported problems (the "
            "messages above); the demo folder is not whole"};
    // Reached only when the writing threw nothing and no message was counted, so a demo that broke
    // off stays without the mark and is recognised as half made.
    inFolder([&] { app::markDemoFinished(files); });
    // This refers into demo, which therefore has to outlive every use of the databases. The host
    // is declared later and so is destroyed before them.
    const app::HostDatabases& dbs = demo.databases;

    // The host reads back the settings the demo wrote, as tds gui does.
    HostSession host(files, dbs, year,
                     inFolder([&] { return app::folderHostSettings(files.folder); }));
    printHeader(files, year);
    printEmployees(*dbs.company);
    printPayrollMonths(*dbs.company, *dbs.temp);

    // This call refreshes the Temp database's copy of the year's income-tax settings, so it comes
    // before that copy is printed and before the projection.
    host.tdsMain->ShowTDSAdjustment();
    printSettingsCopy(*dbs.company, *dbs.temp, year);

    heading("Tax projection for the year (ShowESSModule, projected figures, in rupees)");
    host.project();
    // The false asks for the readable table instead of CSV.
    printProjection(*dbs.company, *dbs.temp, false);

    // Splits a month number by division and remainder: 201504 gives year 2015 and month 4, and the
    // first day of that month prints as "April 2015".
    const auto monthName = [](const std::string& yyyymm) {
        return vb::Format(vb::DateSerial(std::stoi(yyyymm) / 100, std::stoi(yyyymm) % 100, 1),
                          "mmmm yyyy");
    };
    std::cout << "\nThe demo databases are in " << files.folder << " (" << demo.months.size()
              << " payroll months processed, " << monthName(demo.months.front()) << " to "
              << monthName(demo.months.back());
    // With nine months processed the last is 201512, so the text goes on with the month after it,
    // January 2016, up to the end of the year. With twelve months nothing is left to project and
    // this part is dropped.
    if (demo.months.size() < 12)
        std::cout << "; "
                  << monthName(std::to_string(app::demoMonthAfter(std::stoi(demo.months.back()))))
                  << " to " << monthName(std::to_string(app::kDemoYearEnd)) << " projected";
    std::cout << ").\n";
    if (demo.months.size() == 12)
        std::cout
            << "The year is complete. March deducted the balance this projection gave just\n"
               "before it, so a balance in the table is what the payroll could not deduct or\n"
               "give back: a leaver's shortfall, TDS deducted beyond the year's tax. The\n"
               "fourth-quarter return and the certificates take the proofs the employees\n"
               "handed in and the bills they raised: whoever proved less than he declared\n"
               "owes there the tax on the difference.\n";
    std::cout << "'tds project " << files.folder << "' runs the projection on them again;\n"
              << "'tds gui " << files.folder << "' opens the payroll program's window on them.\n";
    // Comes last so that the report is on the terminal even when the run failed. The failure then
    // leaves runDemo too, before it records the databases as sound.
    host.failIfTheRunFailed();
}

void runDemo(const Arguments& arguments) {
    // The take functions erase from their argument, and the caller's list is const, so they work
    // on a copy.
    Arguments args = arguments;
    const std::string year = app::kDemoAssessmentYear;
    // Naming the demo's own year is accepted and changes nothing, as the year is fixed above. Any
    // other well-formed year is refused here, while a malformed one was already refused inside
    // takeYear.
    if (const auto asked = takeYear(args); asked && *asked != year)
        throw UsageError{"the demo holds the assessment year " + yearText(year) + " only (--year " +
                         year + "), not " + yearText(*asked)};
    // Both counts are checked against their limits before the disk is touched, so a mistyped
    // number cannot cost the user an earlier demo.
    const int employees =
        takeCount(args, "--employees", 1, 100000, "employees").value_or(app::kDefaultDemoEmployees);
    const int monthCount =
        takeCount(args, "--months", 1, 12, "months").value_or(app::kDefaultDemoMonths);
    // By now the three known options are gone from args, so anything that still looks like an
    // option is unknown, and what remains can be counted as folders.
    rejectOptions(args);
    if (args.size() > 1) throw UsageError{"demo takes at most one folder"};
    // Without an argument the folder is demo-data below the current directory, because
    // absoluteFolder resolves a relative name from there.
    const app::HostFiles files =
        app::hostFiles(absoluteFolder(args.empty() ? "demo-data" : args[0]), year);

    // Has to come before prepareDemoFolder, which may create the folder itself: that folder is to
    // be private as well as the files in it.
    app::keepNewFilesPrivate();
    // Held until the function returns, so the closing record of sound databases is still written
    // under the lock.
    const auto lock = prepareDemoFolder(files);
    showDemo(files, employees, monthCount);
    // The databases it made are closed.
    inFolder([&] { app::recordSoundDatabases(files); });
}

}  // namespace

// The help repeats in plain words what runDemo enforces: the limits given to takeCount (1 to
// 100000 employees, 1 to 12 months), the defaults of 200 and 9, and the one year. A change of any
// of them has to be made in both places.
Command demoCommand() {
    return {"demo",
            {},
            "[<folder>] [--employees N] [--months N] [--year 20162017]",
            "fill a fictional employer into <folder> (default ./demo-data) and project its tax",
            "Fills a fictional employer into <folder> (./demo-data when not given): N\n"
            "employees (200 when not given; the same people every time for the same N) with\n"
            "Indian salary structures, the pay heads and the year's income-tax settings that\n"
            "map them to head codes, the employees' declarations (80C savings, mediclaim,\n"
            "rent, housing-loan interest, income from a previous employer), the deductor's\n"
            "particulars of the return, and the payroll months processed from April 2015\n"
            "with a challan for each closed month. Among the employees are a director above\n"
            "one crore, senior and very senior citizens, employees without a valid PAN,\n"
            "joiners and leavers. Like a payroll program's data folder, the folder gets a\n"
            "payroll month file db<YYYYMM>.mdb for every month processed, the return\n"
            "workbook template FormatQ4.ss7 and the host's settings file tds.ini. Then it\n"
            "creates the component on those databases as a payroll program would, has it\n"
            "project the year's tax (ShowESSModule) and prints the result. Every file it\n"
            "writes is the user's alone (0600), and so is a folder it makes (0700).\n"
            "\n"
            "The folder must be new, empty, or one an earlier 'tds demo' made and holding\n"
            "nothing else (but the component's Mails pages): the files an earlier demo wrote\n"
            "there are then replaced. Any other folder is refused and left as it was, so\n"
            "nobody's data is overwritten. A demo that was stopped half-way leaves a folder\n"
            "'tds project' and 'tds gui' name as such; running the demo again makes it whole.\n"
            "\n"
            "  --employees N    the size of the employer, 1 to 100000\n"
            "  --months N       the payroll months processed from April 2015, 1 to 12: 9\n"
            "                   when not given (April to December, the rest projected); 12\n"
            "                   processes the whole year, and March deducts what a\n"
            "                   projection run before it says is still due\n"
            "  --year 20162017  the demo's assessment year, the only one it holds\n",
            runDemo};
}

}  // namespace tds::cli
