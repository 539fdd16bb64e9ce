// tds: the stand-in host payroll program. It plays the part of the payroll
// application that creates the component, hands it its databases and context
// and calls it, one command per user action.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include "apps/tds/demo_data.h"
#include "apps/tds/demo_folder.h"
#include "apps/tds/folder_init.h"
#include "apps/tds/folder_lock.h"
#include "apps/tds/host_check.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_copies.h"
#ifdef TDS_HAVE_QT
#include "apps/tds/gui_host.h"
#include "platform/ui/qt/display_check.h"
#include "platform/ui/qt/qt_frontend.h"
#endif
#include "apps/tds/host_folder.h"
#include "apps/tds/projection_table.h"
#include "apps/tds/text_table.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/db/key_pages.h"
#include "platform/os/component_folder.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"
#include "projection/projection_run.h"

extern "C" const char* kestrum_version();

namespace {

namespace fs = std::filesystem;
using namespace tds;

using Arguments = std::vector<std::string>;
using app::TextTable;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// Every message of tds itself starts so, whatever the command.
constexpr std::string_view kPrefix = "tds: ";

// A wrong command line: the message is printed with the command's usage.
struct UsageError {
    std::string message;
};

// A command that could not do its work: the message says why; exit code 1.
struct Failure {
    std::string message;
};

// One command of the stand-in host. A new command is one more row of the
// table in commands(): its name, its arguments as the usage shows them, a
// one-line summary for the list, the text of "tds help <name>", and the
// function that runs it (which throws UsageError or Failure, never exits).
struct Command {
    std::string_view name;
    std::vector<std::string_view> aliases;
    std::string_view arguments;
    std::string_view summary;
    std::string_view help;
    std::function<void(const Arguments&)> run;
};

void runHelp(const Arguments&);
void runVersion(const Arguments&);
void runInit(const Arguments&);
void runDemo(const Arguments&);
void runProject(const Arguments&);
void runGui(const Arguments&);

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"init",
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
         runInit},
        {"demo",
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
         runDemo},
        {"project",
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
         "and the command then ends in failure.\n"
         "\n"
         "  --emp <code> ...  only these employees (codes up to the next option)\n"
         "  --csv             the same columns as CSV with a header line, no totals\n"
         "  --year <year>     the assessment year, when the folder holds several\n",
         runProject},
        {"gui",
         {},
         "<folder> [--year <assessment year>]",
         "open the payroll program's window on the databases in <folder>",
         "Opens the payroll program's main window on the databases 'tds init' or 'tds demo'\n"
         "made in <folder>. Its TDS menu holds the component's windows (projection,\n"
         "computation, declarations, challans, income-tax settings, return, hard copy\n"
         "return, certificates and the declaration report); entries whose windows are not\n"
         "built yet are greyed. Needs a graphical display (DISPLAY), which is asked for\n"
         "before anything is opened; the program ends when the main window is closed.\n"
         "The folder is checked as 'tds project' checks it; one that holds no employees,\n"
         "no payroll month or no income-tax settings yet opens, and says what it lacks.\n"
         "\n"
         "What the host hands the component besides the databases (company name and\n"
         "address, report folder, employee filter, sort orders, disabled grades, deductor\n"
         "type and the two return switches) comes from the [Host] section of tds.ini in\n"
         "<folder>; 'tds demo' writes one that names every key. Without the file the host\n"
         "takes the Company row and the report templates installed with tds.\n"
         "\n"
         "  --year <assessment year>  the year whose databases to open, when the folder\n"
         "                            holds more than one\n",
         runGui},
        {"help",
         {"-h", "--help"},
         "[<command>]",
         "list the commands, or explain one",
         "Lists the commands, or explains the one named. 'tds <command> --help' does the\n"
         "same.\n",
         runHelp},
        {"version",
         {"--version"},
         "",
         "print the version",
         "Prints the version of the component.\n",
         runVersion},
    };
    return all;
}

const Command* findCommand(std::string_view word) {
    for (const auto& command : commands()) {
        if (command.name == word) return &command;
        for (auto alias : command.aliases)
            if (alias == word) return &command;
    }
    return nullptr;
}

std::string usageLine(const Command& command) {
    std::string line = "usage: tds " + std::string(command.name);
    if (!command.arguments.empty()) line += " " + std::string(command.arguments);
    return line;
}

void printUsage(std::ostream& out) {
    out << "usage: tds <command> [arguments]\n\ncommands:\n";
    for (const auto& command : commands()) {
        std::string left = "  " + std::string(command.name);
        if (!command.arguments.empty()) left += " " + std::string(command.arguments);
        out << left << "\n      " << command.summary << "\n";
    }
    out << "\nRun 'tds help <command>' or 'tds <command> --help' to read about one command.\n"
           "The component reads its settings file, Qelvarpayvalues.ini, from the data folder\n"
           "the command works on, beside the databases.\n";
}

void printCommandHelp(const Command& command) {
    std::cout << usageLine(command) << "\n\n" << command.help;
}

void runHelp(const Arguments& args) {
    if (args.size() > 1) throw UsageError{"help takes at most one command"};
    if (args.empty()) {
        printUsage(std::cout);
        return;
    }
    const Command* command = findCommand(args[0]);
    if (!command) throw UsageError{"there is no command '" + args[0] + "'"};
    printCommandHelp(*command);
}

void runVersion(const Arguments& args) {
    if (!args.empty()) throw UsageError{"version takes no arguments"};
    std::cout << "tds (kestrum) " << kestrum_version() << "\n";
}

// ------------------------------------------------------------------ output

std::string amountText(double amount) {
    return vb::Format(amount, "#,##0");
}

void heading(std::string_view title) {
    std::cout << "\n" << title << "\n";
}

// ------------------------------------------------------------------ the screen

// The stand-in host has no screen: windows cannot open, and the component's
// messages are written to standard error and answered with their default
// button, as a person pressing Enter would; standard output holds the results
// alone. While a run writes its progress into the host's label,
// each new caption is shown on one line that the next caption overwrites, and
// only when the output is a terminal (a file or a pipe gets the result alone).
class TerminalDriver : public ui::UserInterface {
  public:
    void runModal(ui::Form& form) override {
        throw ui::ScriptError("the stand-in host has no screen: window " + form.Name() +
                              " cannot be shown");
    }
    ui::MsgBoxResult msgBox(const std::string& prompt, int style,
                            const std::string& title) override {
        report("[message: " + title + "] " + prompt);
        return ui::defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string&) override {
        report("[input: " + title + "] " + prompt + " (no answer)");
        return std::nullopt;
    }
    std::optional<std::string> openFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> choosePrinter() override { return std::nullopt; }
    void doEvents() override {
        if (!progress_ || !terminal_) return;
        const std::string caption = progress_->Caption();
        if (caption == shown_) return;
        shown_ = caption;
        std::cout << "\r" << caption.substr(0, 78) << "\x1b[K" << std::flush;
    }
    void setMousePointer(int) override {}

    // Shows the captions of `label` from now on.
    void followProgress(std::shared_ptr<ui::Label> label) {
        progress_ = std::move(label);
        terminal_ = isatty(STDOUT_FILENO) == 1;
    }
    // Clears the progress line, so the next output starts on a clean line.
    void endProgressLine() {
        if (!shown_.empty() && terminal_) std::cout << "\r\x1b[K" << std::flush;
        shown_.clear();
    }
    // How many messages the component has shown.
    long messages() const { return messages_; }

  private:
    void report(const std::string& text) {
        endProgressLine();
        ++messages_;
        std::cerr << kPrefix << text << std::endl;
    }

    std::shared_ptr<ui::Label> progress_;
    bool terminal_ = false;
    std::string shown_;
    long messages_ = 0;
};

// ------------------------------------------------------------------ arguments

const std::string kYearForm =
    "write the assessment year as eight digits, the year in which the financial year ends "
    "followed by the next year, such as 20162017 for the assessment year 2016-17";

// Takes "--year <value>" or "--year=<value>" out of the arguments; the value
// must be an assessment year. Nothing when absent.
std::optional<std::string> takeYear(Arguments& args) {
    std::optional<std::string> year;
    for (size_t i = 0; i < args.size();) {
        std::string value;
        size_t used = 1;
        if (args[i] == "--year") {
            if (i + 1 >= args.size()) throw UsageError{"--year needs a value: " + kYearForm};
            value = args[i + 1];
            used = 2;
        } else if (args[i].rfind("--year=", 0) == 0) {
            value = args[i].substr(7);
        } else {
            ++i;
            continue;
        }
        if (!app::isAssessmentYear(value))
            throw UsageError{"'" + value + "' is not an assessment year: " + kYearForm};
        year = value;
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + used));
    }
    return year;
}

void rejectOptions(const Arguments& args) {
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') throw UsageError{"unknown option '" + a + "'"};
}

// "2016-17" for "20162017".
std::string yearText(const std::string& assessmentYear) {
    return assessmentYear.substr(0, 4) + "-" + assessmentYear.substr(6);
}

// The folder as an absolute path without a trailing "/".
std::string absoluteFolder(const std::string& folder) {
    std::error_code ec;
    std::string full = fs::absolute(folder, ec).lexically_normal().string();
    if (ec) full = folder;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}

// The host works on one data folder: it must be writable, and the component
// lives there, so its settings file is the one beside the databases and the
// library's own folder is never written.
void useDataFolder(const std::string& folder) {
    if (std::string problem = app::makeWritableFolder(folder); !problem.empty())
        throw Failure{problem + "; nothing was changed"};
    os::setComponentFolder(folder);
}

// ------------------------------------------------------------------ init

// Runs `work`, turning the stand-in host's folder errors into failures of the
// command, said in the same words.
template <class Work>
auto inFolder(Work&& work) {
    try {
        return work();
    } catch (const app::HostFolderError& e) {
        throw Failure{e.what()};
    } catch (const app::HostSettingsError& e) {
        throw Failure{e.what()};
    }
}

void runInit(const Arguments& arguments) {
    Arguments args = arguments;
    const std::string year = takeYear(args).value_or(app::kDemoAssessmentYear);
    // The slabs, rebate, surcharge and cess the component computes with are
    // those of one year: databases of another would be projected wrongly
    // without a word.
    if (year != app::kDemoAssessmentYear)
        throw UsageError{"the component computes the tax of the assessment year " +
                         yearText(app::kDemoAssessmentYear) + " alone (its slabs and rebate), " +
                         "so tds init makes the databases of that year only (--year " +
                         app::kDemoAssessmentYear + "), not of " + yearText(year)};
    rejectOptions(args);
    if (args.size() != 1) throw UsageError{"init takes one folder"};
    const app::HostFiles files = app::hostFiles(absoluteFolder(args[0]), year);
    app::keepNewFilesPrivate();
    const std::vector<app::InitFile> made = inFolder([&] { return app::initFolder(files, year); });
    std::cout << "Created the databases of assessment year " << yearText(year) << " in "
              << files.folder << ":\n";
    for (const auto& file : made) std::cout << "  " << file.path << " (" << file.what << ")\n";
    std::cout << "No employee, pay head mapping or payroll month is in them yet: a payroll "
                 "program fills them\n("
              << app::hostGuide() << " tells how, with a worked example).\n";
}

// ------------------------------------------------------------------ demo

// Takes the folder for this run of tds, or fails when another holds it.
std::unique_ptr<app::FolderLock> lockFolder(const std::string& folder) {
    auto lock = std::make_unique<app::FolderLock>(folder);
    if (!lock->problem().empty()) throw Failure{lock->problem() + "; nothing was changed"};
    return lock;
}

// Makes the demo folder ready (see clearDemoFolder): a new or empty folder,
// or one an earlier demo made, whose files the user is told are replaced. The
// folder stays locked for the demo while the returned lock lives.
std::unique_ptr<app::FolderLock> prepareDemoFolder(const app::HostFiles& files) {
    useDataFolder(files.folder);
    auto lock = lockFolder(files.folder);
    if (inFolder([&] { return app::clearDemoFolder(files); }))
        std::cerr << kPrefix << "replacing the demo databases and files that an earlier "
                  << "'tds demo' made in '" << files.folder << "'\n";
    return lock;
}

void printHeader(const app::HostFiles& files, const std::string& year) {
    const Context& c = context();
    const int y = std::stoi(year.substr(0, 4));
    std::cout << c.CompanyName << "\n"
              << c.CompanyAddress << "\n\n"
              << "Assessment year " << y << "-" << y + 1 << ": "
              << vb::Format(vb::DateSerial(y, 4, 1), "dd/MMM/yyyy") << " to "
              << vb::Format(vb::DateSerial(y + 1, 3, 31), "dd/MMM/yyyy") << "\n"
              << "Financial year  " << y - 1 << "-" << y << ": "
              << vb::Format(c.FinancialYearStart, "dd/MMM/yyyy") << " to "
              << vb::Format(c.FinancialYearEnd, "dd/MMM/yyyy") << "\n"
              << "Data folder:    " << files.folder << "\n"
              << "Settings file:  " << files.settings << "\n"
              << "Templates:      " << (c.ReportPath.empty() ? "none found" : c.ReportPath) << "\n";
}

// The employees by the cases a payroll office meets, with a few codes of each
// (read a page of employees at a time).
void printEmployees(db::Database& company) {
    const vb::Date yearStart = context().FinancialYearStart;
    const vb::Date yearEnd = context().FinancialYearEnd;
    struct Case {
        std::string what;
        long count = 0;
        std::vector<std::string> some;  // the first few
        void add(const std::string& id) {
            if (++count <= 4) some.push_back(id);
        }
    };
    std::vector<Case> cases = {{"very senior citizens (80 or more)"},
                               {"senior citizens (60 to 79)"},
                               {"without a valid PAN"},
                               {"joined within the year"},
                               {"left or retire within the year"}};
    long count = 0;
    db::KeyPages employees(company, "Employee", "EmpId");
    while (const auto range = employees.nextRange()) {
        auto rs = company.OpenRecordsetWith(
            "SELECT EmpId, PAN, DateofBirth, DateOfJoining, RetirementDate FROM Employee" +
                (range->whole() ? "" : " WHERE " + range->condition("EmpId")) + " ORDER BY EmpId",
            range->parameters());
        for (; !rs.Eof(); rs.MoveNext(), ++count) {
            const std::string id = rs["EmpId"].toString();
            const vb::Variant dob = rs["DateofBirth"];
            if (!dob.isNull() && vb::DateAdd("yyyy", 80, dob.toDate()) <= yearEnd)
                cases[0].add(id);
            else if (!dob.isNull() && vb::DateAdd("yyyy", 60, dob.toDate()) <= yearEnd)
                cases[1].add(id);
            if (!IsValidPAN(rs["PAN"].isNull() ? "" : rs["PAN"].toString())) cases[2].add(id);
            const vb::Variant doj = rs["DateOfJoining"];
            if (!doj.isNull() && doj.toDate() > yearStart) cases[3].add(id);
            const vb::Variant left = rs["RetirementDate"];
            if (!left.isNull() && left.toDate() >= yearStart && left.toDate() <= yearEnd)
                cases[4].add(id);
        }
    }
    TextTable table({"Case", "Employees", "Such as"}, {false, true, false});
    for (const auto& c : cases) {
        std::string some;
        for (size_t i = 0; i < c.some.size(); ++i) some += (i ? ", " : "") + c.some[i];
        if (c.count > 4) some += ", ...";
        table.add({c.what, std::to_string(c.count), some});
    }
    heading("Employees (" + std::to_string(count) + ")");
    table.print(std::cout);
}

void printPayrollMonths(db::Database& company, db::Database& temp) {
    // Gross pay is the sum of the earning heads' columns.
    std::string gross;
    auto heads = company.OpenRecordset(
        "SELECT EarningHead FROM HeadAlias WHERE EarningDeduction = True ORDER BY "
        "PrintingPrefrenceNo");
    for (; !heads.Eof(); heads.MoveNext())
        gross += (gross.empty() ? "" : " + ") + std::string("Nz(") +
                 db::quoteIdentifier(heads["EarningHead"].toString()) + ", 0)";
    if (gross.empty()) gross = "0";
    const std::string tdsColumn = db::quoteIdentifier(context().T30Column);

    TextTable table({"Month", "Employees", "Gross pay", "TDS deducted", "Status"},
                    {false, true, true, true, false});
    double grossTotal = 0, tdsTotal = 0;
    auto months =
        company.OpenRecordset("SELECT Monthval, Locked FROM PayrollData ORDER BY Monthval");
    for (; !months.Eof(); months.MoveNext()) {
        const long yyyymm = months["Monthval"].toLong();
        const std::string suffix = std::to_string(yyyymm);
        const vb::Date first = vb::DateSerial(yyyymm / 100, yyyymm % 100, 1);
        std::string employees = "-", grossText = "-", tdsText = "-";
        if (temp.TableDefs().Exists("PayDetails" + suffix)) {
            auto count = temp.OpenRecordset("SELECT Count(*) AS N FROM " +
                                            db::quoteIdentifier("PayMaster" + suffix));
            auto sums =
                temp.OpenRecordset("SELECT Sum(" + gross + ") AS G, Sum(Nz(" + tdsColumn +
                                   ", 0)) AS T FROM " + db::quoteIdentifier("PayDetails" + suffix));
            const double g = sums["G"].isNull() ? 0 : sums["G"].toDouble();
            const double t = sums["T"].isNull() ? 0 : sums["T"].toDouble();
            grossTotal += g;
            tdsTotal += t;
            employees = count["N"].toString();
            grossText = amountText(g);
            tdsText = amountText(t);
        }
        table.add({vb::Format(first, "mmm yyyy"), employees, grossText, tdsText,
                   months["Locked"].toBool() ? "closed" : "open"});
    }
    table.add({"Total", "", amountText(grossTotal), amountText(tdsTotal), ""});
    heading("Payroll months processed");
    table.print(std::cout);
}

void printSettingsCopy(db::Database& company, db::Database& temp, const std::string& year) {
    std::map<std::string, std::string> aliases;
    auto heads = company.OpenRecordset("SELECT EarningHead, EarningAlias FROM HeadAlias");
    for (; !heads.Eof(); heads.MoveNext())
        aliases[heads["EarningHead"].toString()] = heads["EarningAlias"].toString();

    TextTable table({"Pay head", "Caption", "Head code", "Exempt a month"},
                    {false, false, false, true});
    auto rs =
        temp.OpenRecordset("SELECT EarningHead, TDSCode, MonthlyExemption FROM " +
                           db::quoteIdentifier("TDSSettings" + year) + " ORDER BY EarningHead");
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string head = rs["EarningHead"].toString();
        const double exempt =
            rs["MonthlyExemption"].isNull() ? 0 : rs["MonthlyExemption"].toDouble();
        table.add({head, aliases.count(head) ? aliases[head] : "", "-> " + rs["TDSCode"].toString(),
                   exempt ? amountText(exempt) : ""});
    }
    heading("Income-tax settings in the Temp DB after the refresh (TDSSettings" + year + ")");
    table.print(std::cout);
}

// ------------------------------------------------------------------ the host

// The component as the host payroll program sets it up (see
// host_connection.h), the employee filter of the command line standing in for
// the host's own when one is given. The component lives in the data folder
// (its settings file is there) and talks to nobody but the terminal.
struct HostSession {
    std::shared_ptr<TerminalDriver> driver = std::make_shared<TerminalDriver>();
    std::unique_ptr<TDSMain> tdsMain;

    HostSession(const app::HostFiles& files, const app::HostDatabases& dbs, const std::string& year,
                const app::HostSettings& settings, const std::string& employeeFilter = "") {
        ui::setUserInterface(driver);
        resetContext();
        tdsMain = std::make_unique<TDSMain>();
        app::connectComponent(*tdsMain, files, dbs, year, settings);
        if (!employeeFilter.empty()) tdsMain->PassedEmps(employeeFilter);
    }
    ~HostSession() {
        tdsMain.reset();
        resetContext();  // closes the databases
    }

    // The projection as the host asks for it (ShowESSModule, projected
    // figures), its progress on the terminal. Every message the component
    // shows during a projection reports a failure (an employee's step that
    // could not be computed, a row the Temp DB refused): the command ends in
    // failure once it has printed what the run computed.
    void project() {
        auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
        vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
        driver->followProgress(label);
        bool isprojected = true;
        try {
            tdsMain->ShowESSModule(lbl, isprojected);
        } catch (...) {
            driver->endProgressLine();
            throw;
        }
        driver->endProgressLine();
        problems = driver->messages();
    }

    // Ends the command in failure when the projection reported problems.
    void failOnProblems() const {
        if (problems > 0)
            throw Failure{"the projection reported " + std::to_string(problems) +
                          (problems == 1 ? " problem" : " problems") +
                          " (the messages above); its figures are not to be relied on"};
    }

    long problems = 0;
};

// What a command says of a folder whose last projection run stopped between
// the Temp DB's commit and the company database's.
std::string unfinishedRunNote(const std::string& folder) {
    return "the folder '" + folder +
           "' holds a projection run that did not finish (its projected figures and the tax "
           "information kept for the payroll may disagree)";
}

// The employee filter as the host writes it: " where EmpId in ( 'E1','E2')",
// each id quoted with its apostrophes doubled; empty for every employee.
std::string employeeFilter(const std::vector<std::string>& ids) {
    if (ids.empty()) return "";
    std::string list;
    for (const auto& id : ids) {
        std::string quoted = "'";
        for (char c : id) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        list += (list.empty() ? "" : ",") + quoted + "'";
    }
    return " where EmpId in ( " + list + ")";
}

// The employees asked for whom the run left out, each with the reason: an
// employee of no payroll month processed in the financial year has nothing
// for the projection to start from.
std::vector<std::string> employeesLeftOut(db::Database& company, db::Database& temp,
                                          const std::string& year,
                                          const std::vector<std::string>& ids) {
    const long first = (std::stol(year.substr(0, 4)) - 1) * 100 + 4;  // April
    const long last = std::stol(year.substr(0, 4)) * 100 + 3;         // March
    std::vector<std::string> months;
    for (auto rs = company.OpenRecordset(
             "SELECT DISTINCT Monthval FROM PayrollData WHERE Monthval BETWEEN ? AND ? ORDER BY "
             "Monthval",
             first, last);
         !rs.Eof(); rs.MoveNext())
        months.push_back(std::to_string(rs["Monthval"].toLong()));
    std::vector<std::string> leftOut;
    for (const auto& id : ids) {
        if (!temp.OpenRecordset("SELECT 1 FROM ProjectionMaster WHERE EmpId = ?", id).Eof())
            continue;
        bool paid = false;
        for (const auto& month : months)
            if (temp.TableDefs().Exists("PayMaster" + month) &&
                !temp.OpenRecordset("SELECT 1 FROM " + db::quoteIdentifier("PayMaster" + month) +
                                        " WHERE EmpId = ?",
                                    id)
                     .Eof()) {
                paid = true;
                break;
            }
        leftOut.push_back(
            "'" + id + "' " +
            (paid ? std::string("was left out by the projection though a payroll month holds him")
                  : "is in no payroll month processed in the financial year " +
                        std::to_string(first / 100) + "-" + year.substr(2, 2) +
                        " (no PayMaster row of his), so there is no salary of his to project"));
    }
    return leftOut;
}

void printProjection(db::Database& company, db::Database& temp, bool csv) {
    if (csv)
        app::printProjectionCsv(company, temp, std::cout);
    else
        app::printProjectionTable(company, temp, std::cout);
}

// Takes "<option> N" or "<option>=N" out of the arguments; N must be a whole
// number from `low` to `high`, `what` saying what it counts.
std::optional<int> takeCount(Arguments& args, const std::string& option, int low, int high,
                             const std::string& what) {
    std::optional<int> count;
    for (size_t i = 0; i < args.size();) {
        std::string value;
        size_t used = 1;
        if (args[i] == option) {
            if (i + 1 >= args.size()) throw UsageError{option + " needs a number"};
            value = args[i + 1];
            used = 2;
        } else if (args[i].rfind(option + "=", 0) == 0) {
            value = args[i].substr(option.size() + 1);
        } else {
            ++i;
            continue;
        }
        if (value.empty() || value.size() > 6 ||
            value.find_first_not_of("0123456789") != std::string::npos || std::stoi(value) < low ||
            std::stoi(value) > high)
            throw UsageError{"'" + value + "' is not a number of " + what + " from " +
                             std::to_string(low) + " to " + std::to_string(high)};
        count = std::stoi(value);
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + used));
    }
    return count;
}

// Writes the demo into the prepared folder, runs the host's first steps and
// the projection on it and prints what they give; its databases are closed
// when it returns.
void showDemo(const app::HostFiles& files, int employees, int monthCount) {
    const std::string year = app::kDemoAssessmentYear;
    // The projection before March (a demo of the whole year) tells its
    // problems on the terminal too.
    const auto yearEnd = std::make_shared<TerminalDriver>();
    ui::setUserInterface(yearEnd);
    const app::DemoFolder demo =
        inFolder([&] { return app::writeDemoFolder(files, employees, monthCount); });
    if (yearEnd->messages() > 0)
        throw Failure{
            "the projection before the demo's March payroll reported problems (the "
            "messages above); the demo folder is not whole"};
    inFolder([&] { app::markDemoFinished(files); });
    const app::HostDatabases& dbs = demo.databases;

    // The host reads back the settings the demo wrote, as tds gui does.
    HostSession host(files, dbs, year,
                     inFolder([&] { return app::folderHostSettings(files.folder); }));
    printHeader(files, year);
    printEmployees(*dbs.company);
    printPayrollMonths(*dbs.company, *dbs.temp);

    host.tdsMain->ShowTDSAdjustment();
    printSettingsCopy(*dbs.company, *dbs.temp, year);

    heading("Tax projection for the year (ShowESSModule, projected figures, in rupees)");
    host.project();
    printProjection(*dbs.company, *dbs.temp, false);

    const auto monthName = [](const std::string& yyyymm) {
        return vb::Format(vb::DateSerial(std::stoi(yyyymm) / 100, std::stoi(yyyymm) % 100, 1),
                          "mmmm yyyy");
    };
    std::cout << "\nThe demo databases are in " << files.folder << " (" << demo.months.size()
              << " payroll months processed, " << monthName(demo.months.front()) << " to "
              << monthName(demo.months.back());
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
    host.failOnProblems();
}

void runDemo(const Arguments& arguments) {
    Arguments args = arguments;
    const std::string year = app::kDemoAssessmentYear;
    if (const auto asked = takeYear(args); asked && *asked != year)
        throw UsageError{"the demo holds the assessment year " + yearText(year) + " only (--year " +
                         year + "), not " + yearText(*asked)};
    const int employees =
        takeCount(args, "--employees", 1, 100000, "employees").value_or(app::kDefaultDemoEmployees);
    const int monthCount =
        takeCount(args, "--months", 1, 12, "months").value_or(app::kDefaultDemoMonths);
    rejectOptions(args);
    if (args.size() > 1) throw UsageError{"demo takes at most one folder"};
    const app::HostFiles files =
        app::hostFiles(absoluteFolder(args.empty() ? "demo-data" : args[0]), year);

    app::keepNewFilesPrivate();
    const auto lock = prepareDemoFolder(files);
    showDemo(files, employees, monthCount);
    // The databases it made are closed.
    inFolder([&] { app::recordSoundDatabases(files); });
}

// ------------------------------------------------------------------ project

void runProject(const Arguments& arguments) {
    Arguments args = arguments;
    const std::optional<std::string> year = takeYear(args);
    bool csv = false;
    std::vector<std::string> ids;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--csv") {
            csv = true;
        } else if (args[i] == "--emp") {
            size_t j = i + 1;
            for (; j < args.size() && args[j].rfind("--", 0) != 0; ++j) ids.push_back(args[j]);
            if (j == i + 1) throw UsageError{"--emp needs one or more employee codes"};
            i = j - 1;
        } else if (args[i].rfind("--emp=", 0) == 0 && args[i].size() > 6) {
            ids.push_back(args[i].substr(6));
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            throw UsageError{"unknown option '" + args[i] + "'"};
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 1) throw UsageError{"project takes one folder"};
    for (const auto& id : ids)
        if (id.empty()) throw UsageError{"an employee code cannot be empty"};

    // No other tds works on the folder while this one checks and runs.
    const std::string folder = absoluteFolder(positional[0]);
    const auto lock = lockFolder(folder);
    // Everything is checked before a database is opened for writing, so a
    // folder that fails a check is left exactly as it was.
    const app::FolderCheck check = app::checkHostFolder(folder, year.value_or(""));
    if (!check.problem.empty()) throw Failure{check.problem + "; nothing was changed"};
    if (const std::string missing = app::missingPayroll(check); !missing.empty())
        throw Failure{missing + "; nothing was changed"};
    if (const auto unknown = app::unknownEmployees(check.files, ids); !unknown.empty()) {
        std::string list;
        for (const auto& id : unknown) list += (list.empty() ? "'" : ", '") + id + "'";
        throw Failure{"no employee " + list + " in '" + check.files.company +
                      "'; nothing was changed"};
    }
    const app::HostSettings settings = [&] {
        try {
            return app::folderHostSettings(check.files.folder);
        } catch (const app::HostSettingsError& e) {
            throw Failure{std::string(e.what()) + "; nothing was changed"};
        }
    }();

    useDataFolder(check.files.folder);
    {
        app::HostDatabases dbs = app::openHostDatabases(check.files);
        // As a payroll program does when it opens the folder: the Temp DB's
        // copies of its tables are made equal to them first.
        app::refreshHostCopies(*dbs.company, *dbs.temp);
        HostSession host(check.files, dbs, check.assessmentYear, settings, employeeFilter(ids));
        if (!csv) {
            printHeader(check.files, check.assessmentYear);
            heading("Tax projection for the year (ShowESSModule, projected figures, in rupees)");
        }
        // As a payroll program does before it asks for a projection: the Temp
        // DB's copy of the year's income-tax settings is refreshed first.
        host.tdsMain->ShowTDSAdjustment();
        if (ProjectionRunUnfinished(*dbs.temp))
            std::cerr << kPrefix << "note: " << unfinishedRunNote(check.files.folder)
                      << "; this run makes it again\n";
        host.project();
        printProjection(*dbs.company, *dbs.temp, csv);
        host.failOnProblems();
        if (const auto leftOut =
                employeesLeftOut(*dbs.company, *dbs.temp, check.assessmentYear, ids);
            !leftOut.empty()) {
            std::string list;
            for (const auto& why : leftOut) list += (list.empty() ? "" : "; ") + why;
            throw Failure{std::string(leftOut.size() == 1 ? "an employee" : "employees") +
                          " asked for " + (leftOut.size() == 1 ? "is" : "are") +
                          " not in the projection: " + list};
        }
    }
    // The databases are closed, as sound as the check found them.
    app::recordSoundDatabases(check.files);
}

// ------------------------------------------------------------------ gui

void runGui(const Arguments& arguments) {
#ifdef TDS_HAVE_QT
    Arguments args = arguments;
    const std::string year = takeYear(args).value_or("");
    rejectOptions(args);
    if (args.size() != 1) throw UsageError{"gui takes one folder"};
    // The display first: nothing is opened for a window that cannot open.
    if (const std::string problem = ui::qt::displayProblem(); !problem.empty())
        throw Failure{problem + "; nothing was opened"};
    // What the window's toolkit writes itself (a print to a file) is the
    // user's alone too.
    app::keepNewFilesPrivate();
    const std::string folder = absoluteFolder(args[0]);
    const auto lock = lockFolder(folder);
    // The folder is checked as tds project checks it, with the same words.
    const app::FolderCheck check = app::checkHostFolder(folder, year);
    if (!check.problem.empty()) throw Failure{check.problem + "; nothing was changed"};
    app::OpenedFolder opened;
    try {
        opened = app::openDataFolder(folder, check.assessmentYear);
    } catch (const std::exception& e) {
        throw Failure{e.what()};
    }
    std::error_code ec;
    if (opened.reportFolder.empty())
        throw Failure{
            "no report templates: an installed tds keeps them in share/kestrum/templates "
            "beside its bin folder; name a folder with mReportPath in " +
            (fs::path(folder) / app::kHostSettingsFile).string()};
    if (!fs::is_directory(opened.reportFolder, ec))
        throw Failure{"the report folder '" + opened.reportFolder + "' of " +
                      (fs::path(folder) / app::kHostSettingsFile).string() + " is not a folder"};
    // A folder a payroll program has not filled yet still opens (its income-tax
    // settings are entered in the window), and says what it lacks.
    opened.notice = app::missingPayroll(check);
    if (!opened.notice.empty()) std::cerr << kPrefix << "note: " << opened.notice << "\n";
    if (!ui::qt::startApplication())
        throw Failure{"no graphical display to open the window on (DISPLAY is not set)"};
    useDataFolder(opened.files.folder);
    ui::setUserInterface(std::make_shared<ui::qt::QtDriver>());
    resetContext();
    TDSMain tdsMain;
    try {
        app::connectComponent(tdsMain, opened);
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    if (ProjectionRunUnfinished(*context().TempDatabase)) {
        const std::string note =
            unfinishedRunNote(opened.files.folder) + "; run the projection again (TDS, Projection)";
        std::cerr << kPrefix << "note: " << note << "\n";
        opened.notice += (opened.notice.empty() ? "" : "; ") + note;
    }
    app::runGuiWindow(tdsMain, opened);
    ui::resetDefaultInstances();
    resetContext();
#else
    (void)arguments;
    throw Failure{
        "this build of tds has no desktop frontend (Qt 6 was not found when it was built)"};
#endif
}

// Runs one command; every way out but success prints a message that starts
// with the prefix.
int runCommand(const Command& command, const Arguments& args) {
    try {
        command.run(args);
        return 0;
    } catch (const UsageError& e) {
        std::cerr << kPrefix << e.message << "\n"
                  << usageLine(command) << "\n"
                  << "Run 'tds help " << command.name << "' for more.\n";
        return kUsageError;
    } catch (const Failure& e) {
        std::cerr << kPrefix << e.message << "\n";
    } catch (const vb::VbError& e) {
        // The description's own full stop does not close the parenthesis.
        std::string description = e.description();
        while (!description.empty() && description.back() == '.') description.pop_back();
        std::cerr << kPrefix << command.name << " failed: error " << e.number() << " ("
                  << description << ")\n";
    } catch (const std::exception& e) {
        std::cerr << kPrefix << command.name << " failed: " << e.what() << "\n";
    } catch (...) {
        std::cerr << kPrefix << command.name << " failed for a reason it cannot tell\n";
    }
    return kFailure;
}

}  // namespace

int main(int argc, char** argv) {
    // The program counts no memory through SQLite: its statistics take a lock
    // on every allocation of the engine, and nothing here reads them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    const Arguments arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty()) {
        std::cerr << kPrefix << "no command given\n";
        printUsage(std::cerr);
        return kUsageError;
    }
    const Command* command = findCommand(arguments.front());
    if (!command) {
        std::cerr << kPrefix << "unknown command '" << arguments.front() << "'\n";
        printUsage(std::cerr);
        return kUsageError;
    }
    const Arguments rest(arguments.begin() + 1, arguments.end());
    // "<command> --help" explains the command instead of running it.
    if (std::any_of(rest.begin(), rest.end(),
                    [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        printCommandHelp(*command);
        return 0;
    }
    return runCommand(*command, rest);
}
