/*
 * Reads and writes the [Host] settings file through one table of keys, each with its comment,
 * setter and getter. Reading fetches the whole file after checking what lies under its name, then
 * takes it line by line: the key is looked up and its setter checks and stores the value. Setters
 * complain with std::invalid_argument, which the reader turns into a HostSettingsError naming the
 * file and line. Writing walks the same table, so a key added there is both accepted and written
 * out.
 */
#include "apps/tds/host_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "apps/tds/host_folder.h"
#include "platform/vb/strings.h"
#include "return_workbook/return_lists.h"

namespace tds::app {
namespace {

// The carriage return counts as a blank, so a file with Windows line ends reads the same. Text of
// blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool startsWithWord(const std::string& text, std::string_view word) {
    return vb::EqualsIgnoreCase(vb::Left(text, static_cast<long>(word.size())), word);
}

// The text between the "#"s of a Jet date: digits first, then digits, month
// names and the separators of a date and a time.
bool dateLiteral(std::string_view text) {
    // An empty text (from "##") or one that starts with a letter is no date. 04/01/2015 passes;
    // this checks only the characters, not whether the day exists.
    if (text.empty() || !vb::IsDigit(text.front())) return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string_view("/-:. ").find(c) == std::string_view::npos)
            return false;
    return true;
}

// Why an SQL fragment cannot be appended to a statement as one clause, or ""
// when it can: every quote ('...', "...", [...]) and parenthesis it opens is
// closed, every "#" opens a date that a "#" closes, and outside the quotes it
// holds no ";" (a second statement) and no "--" or "/*" (a comment, which
// would swallow the rest of the statement).
std::string fragmentProblem(std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            // Jumps to the closing mark, so a semicolon, parenthesis or dash inside quotes is not
            // examined. In 'O''Neil' the first pair ends after the O, and the next quote opens a
            // second pair that runs to the end.
            const size_t end = text.find(close, i + 1);
            if (end == std::string_view::npos)
                return std::string("a ") + (c == '[' ? "bracket [" : "quote ") +
                       (c == '[' ? "" : std::string(1, c)) + " is opened and not closed";
            i = end;  // a doubled quote ('') closes and opens again
        } else if (c == '#') {
            // Jet reads "#" as the start of a date (#04/01/2015#): anything
            // else after it fails the whole statement in the middle of a run.
            const size_t end = text.find('#', i + 1);
            if (end == std::string_view::npos || !dateLiteral(text.substr(i + 1, end - i - 1)))
                return "'#' would start a date such as #04/01/2015#, and no date follows it (a "
                       "comment goes on a line of its own, starting with # or ;)";
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Refused as soon as the depth goes below zero: ") or (" has equal counts of both, yet
            // would close a parenthesis of the statement it is appended to.
            if (--depth < 0) return "a parenthesis ) closes none that was opened";
        } else if (c == ';') {
            return "';' would start a second statement (a comment goes on a line of its own, "
                   "starting with # or ;)";
        } else if (text.substr(i, 2) == "--" || text.substr(i, 2) == "/*") {
            // At the last character substr gives just that one, so a single trailing dash is not
            // taken for a comment.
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
    // An empty value is allowed and means no clause, so nothing is appended.
    if (value.empty()) return {};
    // The blank after the word is part of the test: "whereabouts" fails, and so does "where" alone
    // or followed by a tab. Letter case does not matter.
    if (!startsWithWord(value, std::string(word) + " "))
        throw std::invalid_argument(std::string(role) + " must begin with '" + std::string(word) +
                                    "', not '" + value + "'");
    if (const std::string problem = fragmentProblem(value); !problem.empty())
        throw std::invalid_argument(std::string(role) + " is not one clause: " + problem);
    // With the blank in front the clause cannot run into the word before it. The getters trim it
    // off again, so the file shows the value without it.
    return " " + value;
}

// An empty value matches neither list and is refused, so a key written without a value does not
// quietly become No.
bool yesNo(const std::string& value, std::string_view key) {
    for (const char* yes : {"yes", "true", "1"})
        if (vb::EqualsIgnoreCase(value, yes)) return true;
    for (const char* no : {"no", "false", "0"})
        if (vb::EqualsIgnoreCase(value, no)) return false;
    throw std::invalid_argument(std::string(key) +
                                " takes Yes or No (or True or False, 1 or 0), not '" + value + "'");
}

// The code letter of a deductor status of the return (the K of Company-K).
bool isDeductorCode(const std::string& code) {
    // The code is the last character of the status text, so "Company-K" gives K. The length test
    // keeps a longer value from matching by its first letter.
    for (const ret::DeductorStatus& s : ret::deductorStatuses())
        if (code.size() == 1 && s.text.back() == code[0]) return true;
    return false;
}

std::string deductorCode(const std::string& value) {
    // Empty stays empty and is not checked against the list. Other values are put in capitals
    // first, so "k" is accepted as K.
    if (value.empty()) return {};
    const std::string code = vb::UCase(value);
    if (!isDeductorCode(code))
        throw std::invalid_argument(
            "tdscompanytype is the code letter of the deductor's status (K for a company, F "
            "for a firm, A for the central government ...), not '" +
            value + "'");
    return code;
}

// One setting of the file. The setter gets the trimmed value and throws std::invalid_argument when
// it cannot be used; the getter returns nothing for a setting that has no value to write.
struct Key {
    const char* name;
    const char* comment;
    std::function<void(HostSettings&, const std::string&)> set;
    std::function<std::optional<std::string>(const HostSettings&)> get;  // nothing: commented out
};

std::optional<std::string> yesNoText(bool value) {
    return value ? "Yes" : "No";
}

// The table is built once and keeps its place in memory, so pointers to its entries stay valid;
// the reader uses them to spot a key given twice. Its order is the order of the written file and
// of the list in the unknown-key message.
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
             // An empty folder name is refused; leaving the key out is the way to get the default
             // templates.
             if (v.empty()) throw std::invalid_argument("mReportPath names a folder");
             s.reportPath = v;
         },
         [](const HostSettings& s) { return s.reportPath; }},
        {"PassedEmps",
         "the employee filter the windows start from, such as where EmpId in ('E0001','E0002')"
         " (empty: every employee)",
         [](HostSettings& s, const std::string& v) {
             // Only the start and the balance of the clause are checked here. A wrong column name
             // passes and shows up when the SQL is run.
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

// Ignores letter case, so "passedemps" finds PassedEmps. Returns null for an unknown name.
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

// Does not return. The checks in settingsFileText rely on that: each goes on only when the one
// before it found nothing wrong.
[[noreturn]] void cannotRead(const std::string& path, const std::string& why) {
    throw HostSettingsError("cannot read the host settings file '" + path + "': " + why);
}

// The whole text of the settings file, or nothing when there is none. What
// is under the name is looked at before it is opened: a pipe would hold the
// open (and the folder's lock) forever, and a link to nothing is a file
// someone meant to be there, so both are refused as the component's own
// settings file refuses them.
std::optional<std::string> settingsFileText(const std::string& path) {
    // lstat looks at the name itself, so a dangling link is not mistaken for a missing file. Only
    // ENOENT here means that there is no file; other errors are refused.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        cannotRead(path, openFailureReason(path, errno));
    }
    // For a link, a successful stat overwrites info with the target's details, so the tests for a
    // folder and a plain file below judge the target.
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) cannotRead(path, openFailureReason(path, errno));
        std::error_code ec;
        cannotRead(path, "it is a link to '" + std::filesystem::read_symlink(path, ec).string() +
                             "', which does not exist");
    }
    if (S_ISDIR(info.st_mode)) cannotRead(path, "it is a folder, not a file");
    if (!S_ISREG(info.st_mode)) cannotRead(path, "it is not a plain file (a pipe or a device)");
    // O_NONBLOCK keeps the open from waiting should a pipe have taken the file's place since the
    // check, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) cannotRead(path, openFailureReason(path, errno));
    // Swapped for something else since it was looked at: refused all the same.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        cannotRead(path, "it is not a plain file (a pipe or a device)");
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, because close may change errno.
            const int error = errno;
            ::close(fd);
            cannotRead(path, writeFailureReason(error));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

}  // namespace

HostSettings readHostSettings(const std::string& path) {
    HostSettings settings;
    std::optional<std::string> text = settingsFileText(path);
    // No file is not an error: the defaults of HostSettings apply.
    if (!text) return settings;
    std::istringstream in(*text);

    std::string line;
    bool inHost = false;
    // Keyed by table entry and not by the name as typed, so two spellings that differ in letter
    // case count as the same key.
    std::map<const Key*, int> given;  // the line that gave each key
    // Blank lines and comments are counted too, so the number matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        // Throws on each call, so the code after a refusal can rely on the condition, such as key
        // not being null.
        auto refuse = [&](const std::string& why) {
            throw HostSettingsError("the host settings file '" + path + "', line " +
                                    std::to_string(number) + ": " + why);
        };
        // A comment is recognised only at the start of a line. After a value, # or ; belongs to
        // the value.
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        if (text[0] == '[') {
            // The whole trimmed line must be the section name, so text after the bracket is
            // refused. A repeated [Host] line is accepted and changes nothing.
            inHost = vb::EqualsIgnoreCase(text, "[Host]");
            if (!inHost) refuse("the file has one section, [Host], not " + text);
            continue;
        }
        if (!inHost) refuse("settings go below the line [Host]");
        // Splits at the first equals sign only: in PassedEmps=where EmpId = 'E1' the value keeps
        // its own one.
        const auto equals = text.find('=');
        if (equals == std::string::npos)
            refuse("a setting is written Key=Value, not '" + text + "'");
        const std::string name = trimmed(std::string_view(text).substr(0, equals));
        const Key* key = findKey(name);
        if (!key) refuse("there is no setting '" + name + "'; the settings are " + knownKeys());
        if (const auto [earlier, first] = given.try_emplace(key, number); !first)
            refuse(std::string(key->name) + " is given a second time (line " +
                   std::to_string(earlier->second) + " gave it first)");
        // Only the setters' own complaints are caught here, to add the file and line to them.
        try {
            key->set(settings, trimmed(std::string_view(text).substr(equals + 1)));
        } catch (const std::invalid_argument& e) {
            refuse(e.what());
        }
    }
    return settings;
}

// Produces text that readHostSettings can read back: explanations are comment lines and the keys
// stand below [Host].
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
        // A setting without a value is written as "# mReportPath=", which the reader skips, so the
        // default stays in force. One that is present but empty is written as "PassedEmps=", with
        // no comment sign, and reads back as empty.
        out << (value ? "" : "# ") << key.name << "=" << value.value_or("") << "\n";
    }
    return out.str();
}

}  // namespace tds::app
