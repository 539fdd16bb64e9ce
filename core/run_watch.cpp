/*
 * Collects the failures met during a run in one list and turns that list into sentences. The
 * outermost RunWatch starts the list empty, the note functions append to it, most of them stamping
 * the note with the innermost RunPlace, and runFailureLines groups the notes into lines. With no
 * watch alive the note functions store nothing and return false, which leaves the telling to the
 * caller. The lines must be made, or the failures copied, before the outermost watch ends, since
 * its destructor empties the list.
 */
#include "core/run_watch.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"

namespace tds {
namespace {

struct Watched {
    int depth = 0;
    std::vector<RunFailure> failures;
    // Not owned: it points at the innermost living RunPlace, which takes itself out when
    // destroyed.
    const RunPlace* place = nullptr;
};

// One state for the whole process, made at the first call; watches, places and notes meet only
// through it.
Watched& watched() {
    static Watched w;
    return w;
}

// The employees named on one line of text; the next are named on the next.
constexpr size_t kEmployeesToALine = 20;

// The errors of a database that refuses a value of a row (a rule, a key, a
// trigger of its own), rather than a statement it cannot run.
bool refusedValue(int number) {
    return number == db::kDbValidationRule || number == db::kDbDuplicateKey ||
           number == db::kDbFieldRequired;
}

// Splits YYYYMM by division: 201506 gives year 2015 and month 6, so the first of that month is
// formatted as "June 2015".
std::string monthName(long yyyymm) {
    return vb::Format(vb::Variant(vb::DateSerial(static_cast<int>(yyyymm / 100),
                                                 static_cast<int>(yyyymm % 100), 1)),
                      "mmmm yyyy");
}

// "a", "a and b", "a, b and c"; past every `perLine` items the list goes on
// on a line of its own.
std::string listed(const std::vector<std::string>& items, size_t perLine = 0) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and" : ",";
        // A perLine of 0 means no breaks, and is tested first so that the modulo never divides by
        // zero. With 21 items and 20 to a line, the first line ends in " and" and the last item
        // stands alone on the second.
        if (i > 0) text += perLine && i % perLine == 0 ? "\n" : " ";
        text += items[i];
    }
    return text;
}

std::string employeesText(const std::vector<std::string>& ids) {
    return listed(ids, kEmployeesToALine);
}

std::string monthsText(const std::vector<long>& months) {
    std::vector<std::string> names;
    for (long m : months) names.push_back(monthName(m));
    return listed(names);
}

// What one line says, but for whom.
struct LineKind {
    std::string database, table;
    bool writes, refused;
    std::string reason;
    std::vector<long> months;
    // The months are compared in order, so both lists must be sorted before two kinds are
    // compared.
    bool operator==(const LineKind& o) const {
        return std::tie(database, table, writes, refused, reason, months) ==
               std::tie(o.database, o.table, o.writes, o.refused, o.reason, o.months);
    }
};

std::string lineOf(const LineKind& kind, const std::vector<std::string>& ids, long notes) {
    const std::string who = employeesText(ids);
    const std::string months = kind.months.empty() ? "" : monthsText(kind.months);
    // Tested before the table, so a refusal is told as one rather than as a failed write. The
    // number of notes, not of employees or months, picks "row" or "rows": one employee refused
    // twice in June gives "rows".
    if (kind.refused) {
        const std::string when = months.empty() ? "" : " for " + months;
        const std::string rows = notes == 1 ? "row" : "rows";  // one note for each row refused
        return "The " + kind.database + " refused the " + kind.table + " " + rows +
               (who.empty() ? "" : " of " + who) + when + ": " + kind.reason;
    }
    const std::string when = months.empty() ? "" : " in " + months;
    if (!kind.table.empty())
        return std::string(kind.writes ? "Writing" : "Reading") + " the table " + kind.table +
               " of the " + kind.database + " failed" + (who.empty() ? "" : " for " + who) + when +
               ": " + kind.reason;
    // Without a table the month is told only together with an employee, as in "For E2 in June
    // 2015: ..."; with neither, the reason stands alone.
    return (who.empty() ? std::string() : "For " + who + when + ": ") + kind.reason;
}

}  // namespace

// The depth is read before it is raised, so only the first watch sees 0 and clears the list; a
// nested one keeps what the outer run has noted so far.
RunWatch::RunWatch() : outermost_(watched().depth == 0) {
    if (outermost_) watched().failures.clear();
    ++watched().depth;
}

RunWatch::~RunWatch() {
    --watched().depth;
    if (outermost_) watched().failures.clear();
}

bool RunWatch::failed() const {
    return !watched().failures.empty();
}

// A reference to the shared list, not a copy: later notes change it, and the end of the outermost
// watch empties it.
const std::vector<RunFailure>& RunWatch::failures() const {
    return watched().failures;
}

bool RunWatch::refused(std::string_view table) const {
    return std::any_of(failures().begin(), failures().end(),
                       [&](const RunFailure& f) { return f.refused && f.table == table; });
}

// Remembers the place it covers before putting itself in front. An inner place hides the outer one
// whole: if its month is 0, notes carry no month even when the outer place has one.
RunPlace::RunPlace(std::string empId, long month)
    : empId_(std::move(empId)), month_(month), outer_(watched().place) {
    watched().place = this;
}

// Puts back the covered place, which is right only if places end in the reverse order of their
// making, as local variables do.
RunPlace::~RunPlace() {
    watched().place = outer_;
}

bool runWatched() {
    return watched().depth > 0;
}

bool noteRunFailure(const std::exception& error, const std::string& shown) {
    Watched& w = watched();
    if (w.depth == 0) return false;
    RunFailure f;
    if (w.place) {
        f.empId = w.place->empId_;
        f.month = w.place->month_;
    }
    const vb::VbError e = vb::toVbError(error);
    // The database's own error carries its file, table and reason, so `shown` is used only for
    // other errors.
    if (const auto* statement = dynamic_cast<const db::StatementError*>(&error)) {
        f.database = hostDatabaseOfFile(statement->file());
        f.file = statement->file();
        f.table = statement->table();
        f.writes = statement->writes();
        // A write that failed for another cause, such as a table that cannot be found, stays a
        // plain failure and is told as "Writing the table ... failed".
        f.refused = f.writes && refusedValue(e.number());
        f.reason = statement->reason();
    } else {
        f.reason = !shown.empty()
                       ? shown
                       : "Error " + std::to_string(e.number()) + " (" + e.description() + ")";
    }
    w.failures.push_back(std::move(f));
    return true;
}

// There is no exception to read here, so the caller gives file, table and reason. The note is
// marked as a refused write, which makes RunWatch::refused(table) true for it.
bool noteRunRefusal(const std::string& file, const std::string& table, const std::string& reason) {
    Watched& w = watched();
    if (w.depth == 0) return false;
    RunFailure f{.database = hostDatabaseOfFile(file),
                 .file = file,
                 .table = table,
                 .writes = true,
                 .refused = true,
                 .reason = reason};
    if (w.place) {
        f.empId = w.place->empId_;
        f.month = w.place->month_;
    }
    w.failures.push_back(std::move(f));
    return true;
}

bool noteRunUnreadAmount(const std::string& file, const std::string& table,
                         const std::string& reason, const std::optional<AmountRow>& row) {
    Watched& w = watched();
    if (w.depth == 0) return false;
    // `writes` and `refused` keep their default of false, so the line reads "Reading the table ...
    // failed".
    RunFailure f{
        .database = hostDatabaseOfFile(file), .file = file, .table = table, .reason = reason};
    // A given row replaces the place entirely, even when its employee is "" or its month 0. Its
    // name is not stored; it has to be in `reason` already.
    if (row) {
        f.empId = row->empId;
        f.month = row->month;
    } else if (w.place) {
        f.empId = w.place->empId_;
        f.month = w.place->month_;
    }
    w.failures.push_back(std::move(f));
    return true;
}

std::string unreadAmountText(const std::string& column, const std::string& text,
                             const std::string& rowName) {
    return "the column [" + column + "]" + (rowName.empty() ? "" : " of " + rowName) +
           " holds the text \"" + text +
           "\", which is not an amount as one is written (digits, grouped by commas or not).";
}

std::string unheldAmountText(const std::string& column, double amount, double bound,
                             const std::string& rowName) {
    // The bound is only quoted in the text, not tested; the caller has already judged the amount.
    const std::string held =
        "the column [" + column + "]" + (rowName.empty() ? "" : " of " + rowName) + " holds ";
    if (!std::isfinite(amount)) return held + "an infinite number, which is no amount.";
    return held + vb::NumberText(amount) + ", which is no amount of a salary table (below " +
           vb::NumberText(bound) + ").";
}

// A month without an employee gives "" too.
std::string rowPlaceText(const std::string& empId, long month) {
    if (empId.empty()) return "";
    return " for " + empId + (month ? " in " + monthName(month) : "");
}

// Only the reason is set, so lineOf tells the text as it stands, and the run's place is left out
// even when there is one.
bool noteRunProblem(const std::string& text) {
    Watched& w = watched();
    if (w.depth == 0) return false;
    w.failures.push_back(RunFailure{.reason = text});
    return true;
}

// Groups twice: first by employee, gathering the months, then by what is said, gathering the
// employees. If E1 and E2 both fail alike in May and June 2015, four notes become two entries and
// then one line naming both employees and both months.
std::vector<std::string> runFailureLines(const std::vector<RunFailure>& failures) {
    // Each employee's failures alike but for their months, with the months
    // and how many notes, in the order first met.
    struct Own {
        std::string empId;
        LineKind kind;
        long notes = 0;
    };
    std::vector<Own> own;
    for (const RunFailure& f : failures) {
        auto same = std::find_if(own.begin(), own.end(), [&](const Own& o) {
            return o.empId == f.empId && o.kind.database == f.database && o.kind.table == f.table &&
                   o.kind.writes == f.writes && o.kind.refused == f.refused &&
                   o.kind.reason == f.reason;
        });
        if (same == own.end())
            same = own.insert(
                own.end(), Own{f.empId, {f.database, f.table, f.writes, f.refused, f.reason, {}}});
        // Counts repeats within a month as well, though the month itself is listed once.
        ++same->notes;
        if (f.month && std::find(same->kind.months.begin(), same->kind.months.end(), f.month) ==
                           same->kind.months.end())
            same->kind.months.push_back(f.month);
    }
    // Then the employees of one kind, months and all, share a line.
    std::vector<std::pair<LineKind, std::pair<std::vector<std::string>, long>>> lines;
    for (Own& o : own) {
        // Must come before the comparison below: an employee noted in June then May would
        // otherwise not match one noted in May then June.
        std::sort(o.kind.months.begin(), o.kind.months.end());
        auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const auto& line) { return line.first == o.kind; });
        if (same == lines.end()) same = lines.insert(lines.end(), {o.kind, {{}, 0}});
        // No employee appears twice in a line, since the first pass left one entry for each
        // employee and kind.
        if (!o.empId.empty()) same->second.first.push_back(o.empId);
        same->second.second += o.notes;
    }
    // The lines of no employee first, then by the first employee's code.
    for (auto& line : lines) std::sort(line.second.first.begin(), line.second.first.end());
    // Relies on the employees being sorted just above, so that front() is the lowest code. A line
    // without employees counts as "", which sorts first, and lines that tie keep the order in
    // which they were first met.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        const std::vector<std::string>&x = a.second.first, &y = b.second.first;
        return (x.empty() ? std::string() : x.front()) < (y.empty() ? std::string() : y.front());
    });
    std::vector<std::string> text;
    for (const auto& [kind, who] : lines) text.push_back(lineOf(kind, who.first, who.second));
    return text;
}

std::vector<std::string> runDatabaseFileLines(const std::vector<RunFailure>& failures) {
    std::vector<std::string> named, lines;
    // Notes without a file, such as those of noteRunProblem, give no line. A database is known by
    // its name alone, so the file of its first note is the one told.
    for (const RunFailure& f : failures) {
        // A database that is none of the host's is named by its file already.
        if (f.file.empty() || f.database.rfind("database '", 0) == 0 ||
            std::find(named.begin(), named.end(), f.database) != named.end())
            continue;
        named.push_back(f.database);
        lines.push_back("The " + f.database + " is the file " + f.file + ".");
    }
    return lines;
}

}  // namespace tds
