#pragma once
// The commands of tds, the stand-in host program: each command is one row of
// the table (commands()), and each lives in a file of its own
// (command_<name>.cpp) that gives its row.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tds::cli {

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

// The rows of the table, one for each command.
Command initCommand();
Command demoCommand();
Command projectCommand();
Command guiCommand();
Command helpCommand();
Command versionCommand();

// Every command, in the order the list shows them.
const std::vector<Command>& commands();
// The command named `word` (or one of its aliases); null when none is.
const Command* findCommand(std::string_view word);

std::string usageLine(const Command& command);
// The list of commands with their arguments and summaries.
void printUsage(std::ostream& out);
// The text of "tds help <command>".
void printCommandHelp(const Command& command);

}  // namespace tds::cli
