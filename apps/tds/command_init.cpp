// tds init: the databases of a payroll program, with nothing in them yet.
#include <iostream>
#include <vector>

#include "apps/tds/command.h"
#include "apps/tds/command_arguments.h"
#include "apps/tds/command_folder.h"
#include "apps/tds/demo_data.h"
#include "apps/tds/folder_init.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_folder.h"

namespace tds::cli {

namespace {

// Whatever can be judged from the command line alone is judged before initFolder is called, so a
// usage error creates nothing.
void runInit(const Arguments& arguments) {
    Arguments args = arguments;
    // Leaving the option out and naming 20162017 come to the same. The comparison below only meets
    // years that takeYear found well formed, so its message can write them short, as in 2016-17.
    const std::string year = takeYear(args).value_or(app::kDemoAssessmentYear);
    // The slabs, rebate, surcharge and cess the component computes with are
    // those of one year: databases of another would be projected wrongly
    // without a word.
    if (year != app::kDemoAssessmentYear)
        throw UsageError{"the component computes the tax of the assessment year " +
                         yearText(app::kDemoAssessmentYear) + " alone (its slabs and rebate), " +
                         "so tds init makes the databases of that year only (--year " +
                         app::kDemoAssessmentYear + "), not of " + yearText(year)};
    // Runs after takeYear has removed its option, so valid use of --year is not refused. What is
    // left must be exactly one folder: unlike tds demo, this command has no default.
    rejectOptions(args);
    if (args.size() != 1) throw UsageError{"init takes one folder"};
    const app::HostFiles files = app::hostFiles(absoluteFolder(args[0]), year);
    // Has to precede initFolder, so that the databases, which will hold PANs and salaries, are
    // private from the moment they are made and not only afterwards.
    app::keepNewFilesPrivate();
    // Nothing is printed until this returns, so a refusal or a run that failed half-way never
    // shows the line that says the databases were created. The list also names a settings file or
    // template that was already there, and each entry's text tells whether it was made or kept.
    const std::vector<app::InitFile> made = inFolder([&] { return app::initFolder(files, year); });
    std::cout << "Created the databases of assessment year " << yearText(year) << " in "
              << files.folder << ":\n";
    for (const auto& file : made) std::cout << "  " << file.path << " (" << file.what << ")\n";
    // The user is told because the folder is not ready for every command yet: tds project refuses
    // a folder that missingPayroll finds wanting, while tds gui opens it and shows what it lacks.
    std::cout << "No employee, pay head mapping or payroll month is in them yet: a payroll "
                 "program fills them\n("
              << app::hostGuide() << " tells how, with a worked example).\n";
}

}  // namespace

// The help states as fixed text what runInit takes from kDemoAssessmentYear, the year 20162017 as
// default and only choice. If that constant changes, this text has to follow.
Command initCommand() {
    return {"init",
            {},
            "<folder> [--year <assessment year>]",
            "create the company, TDS and Temp databases and an empty settings file in <folder>",
            "Creates <folder> when it is missing and, in it, the three databases a payroll\n"
            "program hands the component: company.db, tds<assessment year>.db and temp.db,\n"
            "with their tables (the head tables filled, nothing else), an empty settings file\n"
            "Qelvarpayvalues.ini and the return workbook template FormatQ4.ss7. A settings\n"
            "file or template already there (a plain file, or a link to one) is kept, and the\n"
            "list it prints says which files it made and which it kept. The databases hold\n"
            "PANs and salaries: every file it writes is the user's alone (0600), and so is\n"
            "every folder it makes (0700).\n"
            "\n"
            "Nothing is written through a link or over what is there: a folder holding\n"
            "databases (or anything else under their names), or a folder or a link to nowhere\n"
            "where the settings file or the template goes, is refused before anything is\n"
            "made. A run that fails half-way removes what it made, so the folder is left as\n"
            "it was. A run killed half-way leaves the folder marked unfinished\n"
            "(.tds-init-unfinished): every command names it so, and 'tds init' on it makes\n"
            "the files anew. The host guide, share/doc/kestrum/host.md of the installation,\n"
            "tells how a payroll program fills the folder.\n"
            "\n"
            "  --year <assessment year>  eight digits, the year in which the financial year\n"
            "                            ends followed by the next year: 20162017 is the\n"
            "                            assessment year 2016-17 (financial year 2015-16),\n"
            "                            the year taken when --year is not given and the\n"
            "                            only one the component computes\n",
            runInit};
}

}  // namespace tds::cli
