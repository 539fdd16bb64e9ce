// tds: the stand-in host payroll program. It plays the part of the payroll
// application that creates the component, hands it its databases and context
// and calls it, one command per user action.
#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

extern "C" const char* kestrum_version();

namespace {

using Arguments = std::vector<std::string>;

struct Command {
    std::string_view name;
    std::string_view summary;
    std::function<int(const Arguments&)> run;
};

int printVersion(const Arguments&);
int printHelp(const Arguments&);

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"--version", "print the version and exit", printVersion},
        {"--help", "list the commands", printHelp},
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
        out << "  " << command.name
            << std::string(14 - std::min<size_t>(13, command.name.size()), ' ') << command.summary
            << "\n";
    }
}

int printHelp(const Arguments&) {
    printUsage(std::cout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!arguments.empty()) {
        for (const auto& command : commands()) {
            if (command.name == arguments.front()) {
                return command.run(Arguments(arguments.begin() + 1, arguments.end()));
            }
        }
        std::cerr << "tds: unknown command '" << arguments.front() << "'\n";
    }
    printUsage(std::cerr);
    return 2;
}
