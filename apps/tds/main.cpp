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

#include "apps/tds/demo_data.h"
#include "apps/tds/host_folder.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/os/component_folder.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"

extern "C" const char* kestrum_version();

namespace {

namespace fs = std::filesystem;
using namespace tds;

using Arguments = std::vector<std::string>;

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

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"init",
         {},
         "<folder> [--year <assessment year>]",
         "create the company, TDS and Temp databases and an empty settings file in <folder>",
         "Creates <folder> when it is missing and, in it, the three databases a payroll\n"
         "program hands the component: company.db, tds<assessment year>.db and temp.db,\n"
         "with their empty tables, and an empty settings file Qelvarpayvalues.ini when none\n"
         "is there yet. Databases already in the folder are never overwritten: such a\n"
         "folder is refused and left as it is.\n"
         "\n"
         "  --year <assessment year>  eight digits, the year in which the financial year\n"
         "                            ends followed by the next year: 20162017 is the\n"
         "                            assessment year 2016-17 (financial year 2015-16),\n"
         "                            the year taken when --year is not given\n",
         runInit},
        {"demo",
         {},
         "[<folder>] [--year 20162017]",
         "fill a fictional employer into <folder> (default ./demo-data) and run the component on "
         "it",
         "Fills a fictional employer into <folder> (./demo-data when not given): employees,\n"
         "pay heads, the year's income-tax settings and nine processed payroll months of\n"
         "the financial year 2015-16. Then it creates the component on those databases as\n"
         "a payroll program would and prints what it sees.\n"
         "\n"
         "The folder must be new, empty, or one an earlier 'tds demo' made: the demo\n"
         "databases and settings file there are then replaced. Any other folder is\n"
         "refused, so nobody's data is overwritten.\n"
         "\n"
         "  --year 20162017  the demo's assessment year, the only one it holds\n",
         runDemo},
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

// A plain text table: columns padded to their widest cell, numbers (columns
// marked right) aligned on the right.
class TextTable {
  public:
    TextTable(std::vector<std::string> headers, std::vector<bool> rightAligned = {})
        : headers_(std::move(headers)), right_(std::move(rightAligned)) {
        right_.resize(headers_.size(), false);
    }
    void add(std::vector<std::string> row) {
        row.resize(headers_.size());
        rows_.push_back(std::move(row));
    }
    void print(std::ostream& out) const {
        std::vector<size_t> width(headers_.size());
        for (size_t c = 0; c < headers_.size(); ++c) {
            width[c] = headers_[c].size();
            for (const auto& row : rows_) width[c] = std::max(width[c], row[c].size());
        }
        auto line = [&](const std::vector<std::string>& cells) {
            std::string text = " ";
            for (size_t c = 0; c < cells.size(); ++c) {
                const std::string pad(width[c] - cells[c].size(), ' ');
                text += " " + (right_[c] ? pad + cells[c] : cells[c] + pad) + " ";
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out << text << "\n";
        };
        line(headers_);
        std::vector<std::string> rule;
        for (size_t w : width) rule.emplace_back(w, '-');
        line(rule);
        for (const auto& row : rows_) line(row);
    }

  private:
    std::vector<std::string> headers_;
    std::vector<bool> right_;
    std::vector<std::vector<std::string>> rows_;
};

std::string amountText(double amount) {
    return vb::Format(amount, "#,##0");
}

std::string dateOf(const vb::Variant& v) {
    return v.isNull() || v.isEmpty() ? "" : vb::Format(v, "dd/MMM/yyyy");
}

void heading(std::string_view title) {
    std::cout << "\n" << title << "\n";
}

// ------------------------------------------------------------------ the screen

// The stand-in host has no screen: windows cannot open, and the component's
// messages are written to the terminal and answered with their default button,
// as a person pressing Enter would.
class TerminalDriver : public ui::UserInterface {
  public:
    void runModal(ui::Form& form) override {
        throw ui::ScriptError("the stand-in host has no screen: window " + form.Name() +
                              " cannot be shown");
    }
    ui::MsgBoxResult msgBox(const std::string& prompt, int style,
                            const std::string& title) override {
        std::cout << "  [message: " << title << "] " << prompt << "\n";
        return ui::defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string&) override {
        std::cout << "  [input: " << title << "] " << prompt << " (no answer)\n";
        return std::nullopt;
    }
    std::optional<std::string> openFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> choosePrinter() override { return std::nullopt; }
    void doEvents() override {}
    void setMousePointer(int) override {}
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
        throw Failure{problem};
    os::setComponentFolder(folder);
}

// ------------------------------------------------------------------ init

// Writes the settings file with `text`, replacing what was there.
void makeSettingsFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw Failure{"cannot write the settings file '" + path + "'"};
}

void runInit(const Arguments& arguments) {
    Arguments args = arguments;
    const std::string year = takeYear(args).value_or(app::kDemoAssessmentYear);
    rejectOptions(args);
    if (args.size() != 1) throw UsageError{"init takes one folder"};
    const app::HostFiles files = app::hostFiles(absoluteFolder(args[0]), year);

    std::string existing;
    for (const auto& path : {files.company, files.tds, files.temp})
        if (fs::exists(path)) existing += "\n  " + path;
    if (!existing.empty())
        throw Failure{"the folder '" + files.folder +
                      "' already holds databases; nothing was changed:" + existing};
    useDataFolder(files.folder);
    app::createHostDatabases(files, year);
    const bool settingsExisted = fs::exists(files.settings);
    if (!settingsExisted) makeSettingsFile(files.settings, "");
    // The return workbook's template sits in the component's folder, as an
    // installation puts it there.
    const std::string workbookTemplate = (fs::path(files.folder) / "FormatQ4.ss7").string();
    std::error_code copyError;
    fs::copy_file(fs::path(TDS_TEMPLATE_DIR) / "FormatQ4.ss7", workbookTemplate,
                  fs::copy_options::skip_existing, copyError);
    if (copyError)
        throw Failure{"cannot place the return workbook template in '" + files.folder +
                      "': " + copyError.message()};

    std::cout << "Created the databases of assessment year " << yearText(year) << " in "
              << files.folder << ":\n"
              << "  " << files.company << "\n  " << files.tds << "\n  " << files.temp << "\n"
              << "  " << files.settings
              << (settingsExisted ? " (the settings file, kept as it was)" : " (the settings file)")
              << "\n  " << workbookTemplate << " (the return workbook template)\n";
}

// ------------------------------------------------------------------ demo

constexpr const char* kDemoMarker = ".tds-demo";

// Makes the demo folder ready: a new or empty folder is taken as it is; a
// folder an earlier demo made loses the files that demo wrote, and the user
// is told so; any other folder is refused, so nobody's data is replaced.
void prepareDemoFolder(const app::HostFiles& files) {
    const fs::path folder(files.folder);
    std::error_code ec;
    const bool earlierDemo = fs::exists(folder / kDemoMarker, ec);
    if (fs::is_directory(folder, ec) && !fs::is_empty(folder, ec) && !earlierDemo)
        throw Failure{"the folder '" + files.folder +
                      "' holds files that tds demo did not make; choose a new or empty folder"};
    useDataFolder(files.folder);
    if (earlierDemo)
        std::cerr << kPrefix << "replacing the demo databases and settings file that an earlier "
                  << "'tds demo' made in '" << files.folder << "'\n";

    std::vector<std::string> ours = {files.settings, (folder / kDemoMarker).string()};
    for (const auto& db : {files.company, files.tds, files.temp}) {
        ours.push_back(db);
        for (const auto& side : app::databaseSideFiles(db)) ours.push_back(side);
    }
    for (const auto& path : ours) {
        fs::remove(path, ec);
        if (ec)
            throw Failure{"cannot remove '" + path + "': " + app::writeFailureReason(ec.value())};
    }
    fs::remove(folder / "reports", ec);  // only when the component left it empty
    std::ofstream marker(folder / kDemoMarker);
    marker << "Made by 'tds demo'. Running it again on this folder replaces the databases\n"
              "and the settings file it wrote here.\n";
    marker.close();
    if (!marker) throw Failure{"cannot write in the folder '" + files.folder + "'"};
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
              << "Settings file:  " << files.settings << "\n";
}

void printEmployees(db::Database& company) {
    const vb::Date yearEnd = context().FinancialYearEnd;
    auto rs = company.OpenRecordset(
        "SELECT EmpId, FName, LName, PAN, DateofBirth, DateOfJoining FROM Employee ORDER BY "
        "EmpId");
    TextTable table({"Code", "Name", "PAN", "PAN valid", "Date of birth", "Note"});
    while (!rs.Eof()) {
        const std::string pan = rs["PAN"].isNull() ? "" : rs["PAN"].toString();
        std::vector<std::string> notes;
        const vb::Variant dob = rs["DateofBirth"];
        if (!dob.isNull() && vb::DateAdd("yyyy", 60, dob.toDate()) <= yearEnd)
            notes.push_back("senior citizen");
        const vb::Variant doj = rs["DateOfJoining"];
        if (!doj.isNull() && doj.toDate() > context().FinancialYearStart)
            notes.push_back("joined " + dateOf(doj));
        if (pan.empty()) notes.push_back("PAN not furnished");
        std::string note;
        for (const auto& n : notes) note += (note.empty() ? "" : ", ") + n;
        table.add({rs["EmpId"].toString(), rs["FName"].toString() + " " + rs["LName"].toString(),
                   pan, IsValidPAN(pan) ? "yes" : "no", dateOf(dob), note});
        rs.MoveNext();
    }
    heading("Employees (" + std::to_string(rs.RecordCount()) + ")");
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

// Each employee's figures of the projection just run: what the host reads.
void printProjection(db::Database& temp) {
    TextTable table({"Employee", "Gross total income", "Taxable income", "Tax with cess",
                     "TDS deducted", "Balance", "Per month"},
                    {false, true, true, true, true, true, true});
    auto employees =
        temp.OpenRecordset("SELECT DISTINCT EmpId FROM ProjectionReport ORDER BY EmpId");
    for (; !employees.Eof(); employees.MoveNext()) {
        const std::string empId = employees["EmpId"].toString();
        std::vector<std::string> row{empId};
        for (const char* code : {"T10", "T12", "T17", "T30", "T31"}) {
            auto rs = temp.OpenRecordset(
                "SELECT Taxable FROM ProjectionReport WHERE EmpId = ? AND Tbl = ? ORDER BY rowid",
                empId, code);
            row.push_back(
                rs.Eof() || rs["Taxable"].isNull() ? "-" : amountText(rs["Taxable"].toDouble()));
        }
        auto month = temp.OpenRecordset(
            "SELECT Total FROM NewProjection1 WHERE Empid = ? AND Heading LIKE ? ORDER BY Srno",
            empId, "Balance Tax Deductible (Per Month*");
        row.push_back(
            month.Eof() || month["Total"].isNull() ? "-" : amountText(month["Total"].toDouble()));
        table.add(row);
    }
    table.print(std::cout);
}

void runDemo(const Arguments& arguments) {
    Arguments args = arguments;
    const std::string year = app::kDemoAssessmentYear;
    if (const auto asked = takeYear(args); asked && *asked != year)
        throw UsageError{"the demo holds the assessment year " + yearText(year) + " only (--year " +
                         year + "), not " + yearText(*asked)};
    rejectOptions(args);
    if (args.size() > 1) throw UsageError{"demo takes at most one folder"};
    const app::HostFiles files =
        app::hostFiles(absoluteFolder(args.empty() ? "demo-data" : args[0]), year);

    prepareDemoFolder(files);
    makeSettingsFile(files.settings, app::demoSettingsText());
    app::HostDatabases dbs = app::createHostDatabases(files, year);
    const std::vector<std::string> months = app::fillDemoEmployer(dbs);
    const std::string reports = (fs::path(files.folder) / "reports").string();
    if (std::string problem = app::makeWritableFolder(reports); !problem.empty())
        throw Failure{problem};

    // From here on the program is the host: the component lives in the demo
    // folder (its settings file is there), and talks to nobody but the terminal.
    ui::setUserInterface(std::make_shared<TerminalDriver>());
    resetContext();
    TDSMain tdsMain;
    tdsMain.AssignCompanyDB(dbs.company);
    tdsMain.AssignTDSDB(dbs.tds);
    tdsMain.AssignTempDB(dbs.temp);
    tdsMain.AssignAssessmentYear(year);
    tdsMain.mCompanyName(app::kDemoCompanyName);
    tdsMain.mCompanyAddress(app::demoCompanyAddress());
    tdsMain.mReportPath(reports);
    tdsMain.DirWithDataPath(files.folder);
    tdsMain.PassedEmps("");
    tdsMain.AssignSortKeys(" order by EmpId");
    tdsMain.AssignSortKeysOnlyEmpIdName(" order by EmpId");
    tdsMain.SetFinancialYear();

    printHeader(files, year);
    printEmployees(*dbs.company);
    printPayrollMonths(*dbs.company, *dbs.temp);

    tdsMain.ShowTDSAdjustment();
    printSettingsCopy(*dbs.company, *dbs.temp, year);

    auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
    vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
    bool isprojected = true;
    heading("Tax projection (ShowESSModule, projected figures)");
    tdsMain.ShowESSModule(lbl, isprojected);
    if (label->Caption().empty()) {
        std::cout << "  The tax projection is not available in this build yet: the run "
                     "finished without computing any employee's tax.\n";
    } else {
        std::cout << "  " << label->Caption() << "\n";
        printProjection(*dbs.temp);
    }

    std::cout << "\nThe demo databases are in " << files.folder << " (" << months.size()
              << " payroll months).\n";
    resetContext();  // closes the databases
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
        std::cerr << kPrefix << command.name << " failed: error " << e.number() << " ("
                  << e.description() << ")\n";
    } catch (const std::exception& e) {
        std::cerr << kPrefix << command.name << " failed: " << e.what() << "\n";
    } catch (...) {
        std::cerr << kPrefix << command.name << " failed for a reason it cannot tell\n";
    }
    return kFailure;
}

}  // namespace

int main(int argc, char** argv) {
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
