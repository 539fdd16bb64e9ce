// tds project: the year's tax projected for the employees of a folder.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "apps/tds/command.h"
#include "apps/tds/command_arguments.h"
#include "apps/tds/command_folder.h"
#include "apps/tds/command_report.h"
#include "apps/tds/host_check.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_copies.h"
#include "apps/tds/host_session.h"
#include "apps/tds/host_settings.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "projection/projection_run.h"

namespace tds::cli {

namespace {

// The employees asked for whom the run left out, each with the reason: an
// employee of no payroll month processed in the financial year has nothing
// for the projection to start from.
std::vector<std::string> employeesLeftOut(db::Database& company, db::Database& temp,
                                          const std::string& year,
                                          const std::vector<std::string>& ids) {
    // For 20162017 the first four digits give 2016, so the months run from 201504 to 201603. The
    // year text needs at least four digits, or stol and the sums go astray.
    const long first = (std::stol(year.substr(0, 4)) - 1) * 100 + 4;  // April
    const long last = std::stol(year.substr(0, 4)) * 100 + 3;         // March
    std::vector<std::string> months;
    // DISTINCT yields each processed month once, so one month's table is not searched twice for
    // the same employee.
    for (auto rs = company.OpenRecordset(
             "SELECT DISTINCT Monthval FROM PayrollData WHERE Monthval BETWEEN ? AND ? ORDER BY "
             "Monthval",
             first, last);
         !rs.Eof(); rs.MoveNext())
        months.push_back(std::to_string(rs["Monthval"].toLong()));
    // Without --emp there are no ids and the result is empty: only employees asked for by code are
    // accounted for.
    std::vector<std::string> leftOut;
    for (const auto& id : ids) {
        // A row here means that the projection covered the employee. That holds only after a run
        // that went through, since before it the table still has the figures of an earlier one.
        if (!temp.OpenRecordset("SELECT 1 FROM ProjectionMaster WHERE EmpId = ?", id).Eof())
            continue;
        bool paid = false;
        // A month listed in PayrollData may have no PayMaster table, and querying a missing table
        // would fail, so existence is tested first. The table name cannot be a bound parameter and
        // is quoted instead, while the employee code is bound. One row is enough, so the search
        // stops there.
        for (const auto& month : months)
            if (temp.TableDefs().Exists("PayMaster" + month) &&
                !temp.OpenRecordset("SELECT 1 FROM " + db::quoteIdentifier("PayMaster" + month) +
                                        " WHERE EmpId = ?",
                                    id)
                     .Eof()) {
                paid = true;
                break;
            }
        // The two cases need different remedies, so they are told apart. In the second, for
        // 20162017, first / 100 is 201504 / 100 = 2015 and substr(2, 2) is 16, which reads
        // 2015-16.
        leftOut.push_back(
            "'" + id + "' " +
            (paid ? std::string("was left out by the projection though a payroll month holds him")
                  : "is in no payroll month processed in the financial year " +
                        std::to_string(first / 100) + "-" + year.substr(2, 2) +
                        " (no PayMaster row of his), so there is no salary of his to project"));
    }
    return leftOut;
}

// The work has two halves. Up to useDataFolder everything only parses, locks and checks, and each
// Failure says that nothing was changed. After it the databases are opened and the projection
// runs, and they are recorded as sound only when no step has thrown.
void runProject(const Arguments& arguments) {
    Arguments args = arguments;
    // Taken out before the loop, which would refuse it as unknown. It also lets the option stand
    // among the codes: "--emp 101 --year 20162017 102" becomes "--emp 101 102", and both codes
    // count.
    const std::optional<std::string> year = takeYear(args);
    bool csv = false;
    std::vector<std::string> ids;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--csv") {
            csv = true;
        } else if (args[i] == "--emp") {
            size_t j = i + 1;
            // Collects codes up to the next argument that starts with two dashes, so a plain word
            // after --emp is always a code. In "--emp 101 data" the folder would be taken as one,
            // and the command would then miss its folder.
            for (; j < args.size() && args[j].rfind("--", 0) != 0; ++j) ids.push_back(args[j]);
            if (j == i + 1) throw UsageError{"--emp needs one or more employee codes"};
            // j is one past the last code, and the loop adds one itself. With --emp at 1 and codes
            // at 2 and 3, j is 4, i becomes 3, and the next round looks at 4.
            i = j - 1;
        } else if (args[i].rfind("--emp=", 0) == 0 && args[i].size() > 6) {
            // Takes a single code and may be repeated or mixed with the other form. A bare
            // "--emp=" is only six characters long, so it falls through to the unknown options.
            ids.push_back(args[i].substr(6));
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            throw UsageError{"unknown option '" + args[i] + "'"};
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 1) throw UsageError{"project takes one folder"};
    // An empty code can only come from an empty quoted argument after --emp, since the form with
    // the equals sign needs at least one character.
    for (const auto& id : ids)
        if (id.empty()) throw UsageError{"an employee code cannot be empty"};

    // No other tds works on the folder while this one checks and runs.
    const std::string folder = absoluteFolder(positional[0]);
    // Held to the end of the function, past the block that closes the databases, so the final
    // record is written under the same lock.
    const auto lock = lockFolder(folder);
    // Everything is checked before a database is opened for writing, so a
    // folder that fails a check is left exactly as it was.
    const app::FolderCheck check = app::checkHostFolder(folder, year.value_or(""));
    if (!check.problem.empty()) throw Failure{check.problem + "; nothing was changed"};
    // What is only a notice for tds gui ends the command here, because there would be nothing to
    // project.
    if (const std::string missing = app::missingPayroll(check); !missing.empty())
        throw Failure{missing + "; nothing was changed"};
    // All unknown codes are gathered into one message, quoted and parted by commas, so the user
    // can correct them in one go.
    if (const auto unknown = app::unknownEmployees(check.files, ids); !unknown.empty()) {
        std::string list;
        for (const auto& id : unknown) list += (list.empty() ? "'" : ", '") + id + "'";
        throw Failure{"no employee " + list + " in '" + check.files.company +
                      "'; nothing was changed"};
    }
    // The lambda lets settings be const although reading them may throw. inFolder would pass on
    // the bare error text, and here the message must also say that nothing was changed.
    const app::HostSettings settings = [&] {
        try {
            return app::folderHostSettings(check.files.folder);
        } catch (const app::HostSettingsError& e) {
            throw Failure{std::string(e.what()) + "; nothing was changed"};
        }
    }();

    // From here on files may be written, so no later message claims that nothing was changed.
    useDataFolder(check.files.folder);
    {
        // The block bounds the life of the databases: the host, declared after them, is destroyed
        // first, then they close, and only then is the folder recorded as sound.
        app::HostDatabases dbs = app::openHostDatabases(check.files);
        // As a payroll program does when it opens the folder: the Temp DB's
        // copies of its tables are made equal to them first.
        app::refreshHostCopies(*dbs.company, *dbs.temp);
        HostSession host(check.files, dbs, check.assessmentYear, settings, employeeFilter(ids));
        // With --csv the header and heading are left out, so that standard output holds nothing
        // but the table. Notes go to standard error in either case.
        if (!csv) {
            printHeader(check.files, check.assessmentYear);
            heading("Tax projection for the year (ShowESSModule, projected figures, in rupees)");
        }
        // As a payroll program does before it asks for a projection: the Temp
        // DB's copy of the year's income-tax settings is refreshed first.
        host.tdsMain->ShowTDSAdjustment();
        // Asked before host.project, because the note is about the run before this one. It is a
        // warning only: with --emp the new run makes good just those employees, which the text
        // says.
        if (projectionRunUnfinished(*dbs.temp))
            std::cerr << kPrefix << "note: " << unfinishedRunNote(check.files.folder)
                      << (ids.empty() ? "; this run makes it again"
                                      : "; this run makes it again only for the employees asked "
                                        "for")
                      << "\n";
        host.project();
        // The folder holds the last sound run's figures, which this run's
        // table would pass off as its own.
        host.failIfTheRunFailed();
        // Printed before the search for employees left out, so the figures of the others still
        // reach the user when that search ends the command in failure.
        printProjection(*dbs.company, *dbs.temp, csv);
        if (const auto leftOut =
                employeesLeftOut(*dbs.company, *dbs.temp, check.assessmentYear, ids);
            !leftOut.empty()) {
            std::string list;
            for (const auto& why : leftOut) list += (list.empty() ? "" : "; ") + why;
            // Leaves from inside the block, so the databases are closed on the way out but the
            // folder is not recorded as sound. The projection itself stays in the databases.
            throw Failure{std::string(leftOut.size() == 1 ? "an employee" : "employees") +
                          " asked for " + (leftOut.size() == 1 ? "is" : "are") +
                          " not in the projection: " + list};
        }
    }
    // The databases are closed, as sound as the check found them.
    app::recordSoundDatabases(check.files);
}

}  // namespace

// The usage shows <folder> before --emp, and that order matters to the parser, which takes the
// plain words after --emp as codes. The help also promises that a folder failing a check is left
// as it was, so a new check belongs before useDataFolder in runProject.
Command projectCommand() {
    return {"project",
            {},
            "<folder> [--emp <code> ...] [--csv] [--year <assessment year>]",
            "project the year's tax for the employees of the databases in <folder>",
            "Runs the component's tax projection on the databases in <folder> as a payroll\n"
            "program does (ShowTDSAdjustment, which refreshes the Temp DB's copy of the\n"
            "year's income-tax settings, then ShowESSModule, projected figures) and prints\n"
            "per employee: code, name, gross salary, taxable income, tax with surcharge and\n"
            "cess, tax deducted so far, the tax a previous employer deducted, the balance to\n"
            "deduct, the months left and the balance per month, then the totals. The run\n"
            "replaces the projection results in the Temp DB and the employees' tax\n"
            "information rows in the company database. The host's values come from the\n"
            "folder's tds.ini, as for 'tds gui'; --emp replaces its PassedEmps.\n"
            "\n"
            "Before anything is opened for writing the folder is checked: it must hold the\n"
            "company, TDS and Temp databases of one year (or of the --year asked for), each\n"
            "a sound database the user may read and write, with its tables; it must hold\n"
            "employees, a processed payroll month and income-tax settings that map a pay\n"
            "head to a head code (the host guide, share/doc/kestrum/host.md of the\n"
            "installation, tells how a payroll program fills them); its\n"
            "tds.ini must be usable, and every employee asked for must exist. A folder that\n"
            "fails is left as it was. An employee asked for whom the run leaves out (one\n"
            "paid in no payroll month of the year) is named with the reason after the table,\n"
            "and the command then ends in failure. A run the component keeps nothing of (the\n"
            "Temp DB refused an employee's row; employees asked for whom no payroll month of\n"
            "the year holds) prints its message and no table and ends in failure: the\n"
            "folder's figures stay those of the last run that went through.\n"
            "\n"
            "  --emp <code> ...  only these employees (codes up to the next option)\n"
            "  --csv             the same columns as CSV with a header line, no totals\n"
            "  --year <year>     the assessment year, when the folder holds several\n",
            runProject};
}

}  // namespace tds::cli
