#include "apps/tds/host_settings.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "apps/tds/host_folder.h"
#include "platform/vb/strings.h"

namespace tds::app {
namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool startsWithWord(const std::string& text, std::string_view word) {
    return vb::EqualsIgnoreCase(vb::Left(text, static_cast<long>(word.size())), word);
}

// Why an SQL fragment cannot be appended to a statement as one clause, or ""
// when it can: every quote ('...', "...", [...]) and parenthesis it opens is
// closed, and outside the quotes it holds no ";" (a second statement) and no
// "--" or "/*" (a comment, which would swallow the rest of the statement).
std::string fragmentProblem(std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const size_t end = text.find(close, i + 1);
            if (end == std::string_view::npos)
                return std::string("a ") + (c == '[' ? "bracket [" : "quote ") +
                       (c == '[' ? "" : std::string(1, c)) + " is opened and not closed";
            i = end;  // a doubled quote ('') closes and opens again
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) return "a parenthesis ) closes none that was opened";
        } else if (c == ';') {
            return "';' would start a second statement (a comment goes on a line of its own, "
                   "starting with # or ;)";
        } else if (text.substr(i, 2) == "--" || text.substr(i, 2) == "/*") {
            return "'" + std::string(text.substr(i, 2)) +
                   "' would start an SQL comment (a comment goes on a line of its own, starting "
                   "with # or ;)";
        }
    }
    if (depth > 0) return "a parenthesis ( is opened and not closed";
    return "";
}

// An SQL fragment the component appends to its own SQL as it stands: it must
// begin with `word`, be one balanced clause, and gets the blank in front that
// the appending needs.
std::string sqlFragment(const std::string& value, std::string_view word, std::string_view role) {
    if (value.empty()) return {};
    if (!startsWithWord(value, std::string(word) + " "))
        throw std::invalid_argument(std::string(role) + " must begin with '" + std::string(word) +
                                    "', not '" + value + "'");
    if (const std::string problem = fragmentProblem(value); !problem.empty())
        throw std::invalid_argument(std::string(role) + " is not one clause: " + problem);
    return " " + value;
}

bool yesNo(const std::string& value, std::string_view key) {
    for (const char* yes : {"yes", "true", "1"})
        if (vb::EqualsIgnoreCase(value, yes)) return true;
    for (const char* no : {"no", "false", "0"})
        if (vb::EqualsIgnoreCase(value, no)) return false;
    throw std::invalid_argument(std::string(key) + " takes Yes or No, not '" + value + "'");
}

// The code letters of the deductor statuses of the return (Company-K, Firm-F, ...).
constexpr std::string_view kDeductorCodes = "ASDEGHLNKMPTJBQF";

std::string deductorCode(const std::string& value) {
    if (value.empty()) return {};
    const std::string code = vb::UCase(value);
    if (code.size() != 1 || kDeductorCodes.find(code[0]) == std::string_view::npos)
        throw std::invalid_argument(
            "tdscompanytype is the code letter of the deductor's status (K for a company, F "
            "for a firm, A for the central government ...), not '" +
            value + "'");
    return code;
}

struct Key {
    const char* name;
    const char* comment;
    std::function<void(HostSettings&, const std::string&)> set;
    std::function<std::optional<std::string>(const HostSettings&)> get;  // nothing: commented out
};

std::optional<std::string> yesNoText(bool value) {
    return value ? "Yes" : "No";
}

const std::vector<Key>& keys() {
    static const std::vector<Key> all = {
        {"mCompanyName", "the employer's name on the reports (the Company row's when left out)",
         [](HostSettings& s, const std::string& v) { s.companyName = v; },
         [](const HostSettings& s) { return s.companyName; }},
        {"mCompanyAddress",
         "the employer's address on the reports (the Company row's when left out)",
         [](HostSettings& s, const std::string& v) { s.companyAddress = v; },
         [](const HostSettings& s) { return s.companyAddress; }},
        {"mReportPath",
         "the folder of the report templates (those installed with tds when left out)",
         [](HostSettings& s, const std::string& v) {
             if (v.empty()) throw std::invalid_argument("mReportPath names a folder");
             s.reportPath = v;
         },
         [](const HostSettings& s) { return s.reportPath; }},
        {"PassedEmps",
         "the employee filter the windows start from, such as where EmpId in ('E0001','E0002')"
         " (empty: every employee)",
         [](HostSettings& s, const std::string& v) {
             s.passedEmps = sqlFragment(v, "where", "PassedEmps");
         },
         [](const HostSettings& s) { return std::optional(trimmed(s.passedEmps)); }},
        {"AssignSortKeys", "the order of the employee lists",
         [](HostSettings& s, const std::string& v) {
             s.sortKeys = sqlFragment(v, "order by", "AssignSortKeys");
         },
         [](const HostSettings& s) { return std::optional(trimmed(s.sortKeys)); }},
        {"AssignSortKeysOnlyEmpIdName", "the order of the lists by employee id and name only",
         [](HostSettings& s, const std::string& v) {
             s.sortKeysOnlyEmpIdName = sqlFragment(v, "order by", "AssignSortKeysOnlyEmpIdName");
         },
         [](const HostSettings& s) { return std::optional(trimmed(s.sortKeysOnlyEmpIdName)); }},
        {"AssignDisabledGrades",
         "the grades left out of the lists, such as and GCode <> 'G5' (empty: none)",
         [](HostSettings& s, const std::string& v) {
             s.disabledGrades = sqlFragment(v, "and", "AssignDisabledGrades");
         },
         [](const HostSettings& s) { return std::optional(trimmed(s.disabledGrades)); }},
        {"tdscompanytype", "the code letter of the deductor's status (K: a company)",
         [](HostSettings& s, const std::string& v) { s.deductorType = deductorCode(v); },
         [](const HostSettings& s) { return std::optional<std::string>(s.deductorType); }},
        {"EnableTDSReturnDates",
         "Yes: the quarter dialog offers the dates of payment and deduction, and the return "
         "uses them",
         [](HostSettings& s, const std::string& v) {
             s.tdsReturnDates = yesNo(v, "EnableTDSReturnDates");
         },
         [](const HostSettings& s) { return yesNoText(s.tdsReturnDates); }},
        {"EnableModifyMonthsWhileQR", "Yes: the quarter dialog offers its From and To months",
         [](HostSettings& s, const std::string& v) {
             s.modifyMonthsWhileQR = yesNo(v, "EnableModifyMonthsWhileQR");
         },
         [](const HostSettings& s) { return yesNoText(s.modifyMonthsWhileQR); }},
    };
    return all;
}

const Key* findKey(const std::string& name) {
    for (const Key& key : keys())
        if (vb::EqualsIgnoreCase(name, key.name)) return &key;
    return nullptr;
}

std::string knownKeys() {
    std::string list;
    for (const Key& key : keys()) list += (list.empty() ? "" : ", ") + std::string(key.name);
    return list;
}

}  // namespace

HostSettings readHostSettings(const std::string& path) {
    HostSettings settings;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return settings;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HostSettingsError("cannot read the host settings file '" + path +
                                "': " + openFailureReason(path, errno));

    std::string line;
    bool inHost = false;
    std::map<const Key*, int> given;  // the line that gave each key
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        auto refuse = [&](const std::string& why) {
            throw HostSettingsError("the host settings file '" + path + "', line " +
                                    std::to_string(number) + ": " + why);
        };
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        if (text[0] == '[') {
            inHost = vb::EqualsIgnoreCase(text, "[Host]");
            if (!inHost) refuse("the file has one section, [Host], not " + text);
            continue;
        }
        if (!inHost) refuse("settings go below the line [Host]");
        const auto equals = text.find('=');
        if (equals == std::string::npos)
            refuse("a setting is written Key=Value, not '" + text + "'");
        const std::string name = trimmed(std::string_view(text).substr(0, equals));
        const Key* key = findKey(name);
        if (!key) refuse("there is no setting '" + name + "'; the settings are " + knownKeys());
        if (const auto [earlier, first] = given.try_emplace(key, number); !first)
            refuse(std::string(key->name) + " is given a second time (line " +
                   std::to_string(earlier->second) + " gave it first)");
        try {
            key->set(settings, trimmed(std::string_view(text).substr(equals + 1)));
        } catch (const std::invalid_argument& e) {
            refuse(e.what());
        }
    }
    if (in.bad()) throw HostSettingsError("cannot read the host settings file '" + path + "'");
    return settings;
}

std::string hostSettingsText(const HostSettings& settings) {
    std::ostringstream out;
    out << "# The stand-in host's settings: what it hands the component (TDSMain)\n"
           "# besides its databases, read by 'tds gui' and 'tds project' from the data\n"
           "# folder. Each key is the TDSMain property it sets; a key left out (or\n"
           "# commented out with '#') takes the default its comment tells.\n"
           "[Host]\n";
    for (const Key& key : keys()) {
        out << "\n# " << key.name << ": " << key.comment << "\n";
        const std::optional<std::string> value = key.get(settings);
        out << (value ? "" : "# ") << key.name << "=" << value.value_or("") << "\n";
    }
    return out.str();
}

}  // namespace tds::app
