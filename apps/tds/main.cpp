// tds: the stand-in host payroll program. It plays the part of the payroll
// application that creates the component, hands it its databases and context
// and calls it, one command per user action. The commands are in
// command_<name>.cpp, their table in command_table.cpp.
#include <algorithm>
#include <iostream>
#include <string>

#include <sqlite3.h>

#include "apps/tds/command.h"
#include "platform/vb/vb_error.h"

using namespace tds::cli;

namespace {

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
    } catch (const tds::vb::VbError& e) {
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
