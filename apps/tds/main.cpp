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
#include "core/context.h"
#include "host/tds_main.h"
#include "core/value_helpers.h"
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

// A wrong command line: the message is printed with the usage.
struct UsageError {
    std::string message;
};

struct Command {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    std::function<int(const Arguments&)> run;
};

int printVersion(const Arguments&);
int printHelp(const Arguments&);
int runInit(const Arguments&);
int runDemo(const Arguments&);

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"init", "<folder> [--year 20162017]",
         "create the company, TDS and Temp databases and an empty settings file in <folder>",
         runInit},
        {"demo", "[<folder>]",
         "fill a fictional employer into <folder> (default ./demo-data) and run the component on "
         "it",
         runDemo},
        {"--version", "", "print the version and exit", printVersion},
        {"--help", "", "list the commands", printHelp},
    };
    return all;
}

int printVersion(const Arguments&) {
    std::cout << "tds (kestrum) " << kestrum_version() << "\n";
    return 0;
}

void printUsage(std::ostream& out) {
    out << "usage: tds <command> [arguments]\n\ncommands:\n";
    for (const auto& command : commands()) {
        std::string left = "  " + std::string(command.name);
        if (!command.arguments.empty()) left += " " + std::string(command.arguments);
        out << left << "\n      " << command.summary << "\n";
    }
}

int printHelp(const Arguments&) {
    printUsage(std::cout);
    return 0;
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

// ------------------------------------------------------------------ init

// The value of "--year"; the default when absent.
std::string takeYear(Arguments& args, std::string year) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        size_t used = 1;
        if (args[i] == "--year") {
            if (i + 1 >= args.size())
                throw UsageError{"--year needs an assessment year such as 20162017"};
            value = args[i + 1];
            used = 2;
        } else if (args[i].rfind("--year=", 0) == 0) {
            value = args[i].substr(7);
        } else {
            continue;
        }
        if (!app::isAssessmentYear(value))
            throw UsageError{"'" + value +
                             "' is not an assessment year: write both years, such as 20162017"};
        year = value;
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + used));
        --i;
    }
    return year;
}

void rejectOptions(const Arguments& args) {
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') throw UsageError{"unknown option '" + a + "'"};
}

// Creates the folder (and its parents) when missing; an existing file of that
// name or a folder that cannot be made is a failure.
bool makeFolder(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        std::cerr << "tds: cannot create the folder '" << folder
                  << "': " << (ec ? ec.message() : "a file of that name is in the way") << "\n";
        return false;
    }
    return true;
}

// Writes the settings file with `text`, replacing what was there.
void makeSettingsFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw vb::VbError(75, "Cannot write the settings file " + path);
}

int runInit(const Arguments& arguments) {
    Arguments args = arguments;
    const std::string year = takeYear(args, app::kDemoAssessmentYear);
    rejectOptions(args);
    if (args.size() != 1) throw UsageError{"init takes one folder"};
    const app::HostFiles files = app::hostFiles(args[0], year);

    std::vector<std::string> existing;
    for (const auto& path : {files.company, files.tds, files.temp})
        if (fs::exists(path)) existing.push_back(path);
    if (!existing.empty()) {
        std::cerr << "tds: the folder already holds databases; nothing was changed:\n";
        for (const auto& path : existing) std::cerr << "  " << path << "\n";
        return kFailure;
    }
    if (!makeFolder(files.folder)) return kFailure;
    app::createHostDatabases(files, year);
    const bool settingsExisted = fs::exists(files.settings);
    if (!settingsExisted) makeSettingsFile(files.settings, "");

    std::cout << "Created the databases of assessment year " << year.substr(0, 4) << "-"
              << year.substr(4) << " in " << files.folder << ":\n"
              << "  " << files.company << "\n  " << files.tds << "\n  " << files.temp << "\n"
              << "  " << files.settings << (settingsExisted ? " (kept as it was)" : "") << "\n";
    return 0;
}

// ------------------------------------------------------------------ demo

constexpr const char* kDemoMarker = ".tds-demo";

// Makes the demo folder ready: a new or empty folder is taken as it is; a
// folder an earlier demo made loses the files that demo wrote; any other
// folder is refused, so nobody's data is replaced.
bool prepareDemoFolder(const app::HostFiles& files) {
    if (!makeFolder(files.folder)) return false;
    const fs::path folder(files.folder);
    const bool empty = fs::is_empty(folder);
    if (!empty && !fs::exists(folder / kDemoMarker)) {
        std::cerr << "tds: '" << files.folder
                  << "' holds files that tds demo did not make; choose a new or empty folder\n";
        return false;
    }
    std::vector<std::string> ours = {files.settings, (folder / kDemoMarker).string()};
    for (const auto& db : {files.company, files.tds, files.temp}) {
        ours.push_back(db);
        for (const auto& side : app::databaseSideFiles(db)) ours.push_back(side);
    }
    for (const auto& path : ours) {
        std::error_code ec;
        fs::remove(path, ec);
        if (ec) {
            std::cerr << "tds: cannot remove " << path << ": " << ec.message() << "\n";
            return false;
        }
    }
    std::error_code ec;
    fs::remove(folder / "reports", ec);  // only when the component left it empty
    std::ofstream marker(folder / kDemoMarker);
    marker << "Made by 'tds demo'. Running it again on this folder replaces the databases\n"
              "and the settings file it wrote here.\n";
    return static_cast<bool>(marker);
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
              << "Data folder:    " << files.folder << "\n";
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

int runDemo(const Arguments& arguments) {
    rejectOptions(arguments);
    if (arguments.size() > 1) throw UsageError{"demo takes at most one folder"};
    const std::string folderArg = arguments.empty() ? "demo-data" : arguments[0];
    std::error_code ec;
    const std::string folder = fs::absolute(folderArg, ec).lexically_normal().string();
    const std::string year = app::kDemoAssessmentYear;
    const app::HostFiles files = app::hostFiles(
        folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder,
        year);

    if (!prepareDemoFolder(files)) return kFailure;
    makeSettingsFile(files.settings, app::demoSettingsText());
    app::HostDatabases dbs = app::createHostDatabases(files, year);
    const std::vector<std::string> months = app::fillDemoEmployer(dbs);
    const std::string reports = (fs::path(files.folder) / "reports").string();
    if (!makeFolder(reports)) return kFailure;

    // From here on the program is the host: the component lives in the demo
    // folder (its settings file is there), and talks to nobody but the terminal.
    os::setComponentFolder(files.folder);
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
    }

    std::cout << "\nThe demo databases are in " << files.folder << " (" << months.size()
              << " payroll months).\n";
    resetContext();  // closes the databases
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (arguments.empty()) {
        printUsage(std::cerr);
        return kUsageError;
    }
    for (const auto& command : commands()) {
        if (command.name != arguments.front()) continue;
        try {
            return command.run(Arguments(arguments.begin() + 1, arguments.end()));
        } catch (const UsageError& e) {
            std::cerr << "tds " << command.name << ": " << e.message << "\n"
                      << "usage: tds " << command.name << " " << command.arguments << "\n";
            return kUsageError;
        } catch (const vb::VbError& e) {
            std::cerr << "tds " << command.name << ": error " << e.number() << " ("
                      << e.description() << ")\n";
            return kFailure;
        } catch (const std::exception& e) {
            std::cerr << "tds " << command.name << ": " << e.what() << "\n";
            return kFailure;
        }
    }
    std::cerr << "tds: unknown command '" << arguments.front() << "'\n";
    printUsage(std::cerr);
    return kUsageError;
}
