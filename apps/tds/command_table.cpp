// The table of commands, the list and the help it prints, and the help and
// version commands themselves.
#include <iostream>

#include "apps/tds/command.h"

// C linkage makes the linker look for the plain name, so the definition must have it too. The text
// must end in a null character, as runVersion streams it.
extern "C" const char* kestrum_version();

namespace tds::cli {

// Built on the first call and kept until the program ends, so pointers handed out by findCommand
// stay valid. The order here is both the search order and the order of the printed list.
const std::vector<Command>& commands() {
    static const std::vector<Command> all = {initCommand(), demoCommand(), projectCommand(),
                                             guiCommand(),  helpCommand(), versionCommand()};
    return all;
}

// Matching is exact and case-sensitive, and the first match wins; nullptr tells the caller that
// the word is unknown.
const Command* findCommand(std::string_view word) {
    for (const auto& command : commands()) {
        if (command.name == word) return &command;
        for (auto alias : command.aliases)
            if (alias == word) return &command;
    }
    return nullptr;
}

// Help gives "usage: tds help [<command>]"; version, with empty arguments, gets no trailing space.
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

// Nothing is added after the help text, so each command's text must bring its own final newline.
void printCommandHelp(const Command& command) {
    std::cout << usageLine(command) << "\n\n" << command.help;
}

namespace {

// Arguments are checked before anything is printed, so a UsageError leaves no partial output.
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

}  // namespace

// The values are positional: name, aliases, arguments, summary, help text, function.
Command helpCommand() {
    return {"help",
            {"-h", "--help"},
            "[<command>]",
            "list the commands, or explain one",
            "Lists the commands, or explains the one named. 'tds <command> --help' does the\n"
            "same.\n",
            runHelp};
}

Command versionCommand() {
    return {
        "version", {"--version"}, "", "print the version", "Prints the version of the component.\n",
        runVersion};
}

}  // namespace tds::cli
