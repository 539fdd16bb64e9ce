#pragma once
// A run that writes the host's databases as one piece of work (the
// projection run) is whole or keeps nothing: whatever fails inside it ends it
// with nothing kept and one message that says who, when and why.
//
// While a run is watched (RunWatch), every failure inside it is noted here
// rather than told on its own:
//  - an error a routine traps and goes on from (the failure messages of
//    core/error_trap.h): the routine goes on as it is written to (a value
//    that cannot be read gives its default), but the run fails;
//  - an error that reaches the run itself, which notes it and goes on with
//    its next employee where it can, so that every failure is named;
//  - a row the database set aside without an error (a trigger that ignores
//    it), which the writer notes;
//  - an amount of the host's tables stored as a text that is no number,
//    which the reader notes with its table and column (and the row, where
//    the run's place does not tell it: AmountRow).
// Each note says where the run stood when it was taken (RunPlace: the
// employee and, where the run works month by month, the payroll month) and,
// for a statement the database refused or could not run, the table and which
// of the host's databases (db::StatementError). The run then keeps nothing
// and tells runFailureLines() once.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tds {

// One failure of a run, where it happened.
struct RunFailure {
    std::string empId;     // "" when the run was on no employee
    long month = 0;        // YYYYMM of the payroll month, 0 when none
    std::string database;  // "Temp DB", "company database", "TDS database", or the file
    std::string file;      // the database's file, "" when none is known
    std::string table;     // the table written or missing, "" when none is known
    bool writes = false;   // the failing statement writes `table`
    bool refused = false;  // ... and the database refused a value of its row
    std::string reason;    // the database's reason, or the error as a routine tells it
};

// The row of a table an amount is read from, named where the run's place
// does not tell it: a table without an employee column (a loan's
// repayments), or one read once for the whole run (the year's settings).
struct AmountRow {
    std::string empId;  // the employee the row is of, "" for none
    long month = 0;     // the payroll month it is of as YYYYMM, 0 for none
    std::string name;   // the row in words ("the loan L7"), "" when the above say it
};

// Watches one run from its construction to its destruction. A watch made
// while another lives adds nothing of its own: the outer run is the one
// that fails.
class RunWatch {
  public:
    RunWatch();
    ~RunWatch();
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;

    bool failed() const;
    const std::vector<RunFailure>& failures() const;
    // Whether a write of `table` was refused.
    bool refused(std::string_view table) const;

  private:
    bool outermost_;
};

// Where the run stands while it lives: the employee it works on and the
// payroll month (YYYYMM, 0 for none). Places nest; the innermost counts.
class RunPlace {
  public:
    explicit RunPlace(std::string empId, long month = 0);
    ~RunPlace();
    RunPlace(const RunPlace&) = delete;
    RunPlace& operator=(const RunPlace&) = delete;

  private:
    friend bool noteRunFailure(const std::exception&, const std::string&);
    friend bool noteRunRefusal(const std::string&, const std::string&, const std::string&);
    friend bool noteRunUnreadAmount(const std::string&, const std::string&, const std::string&,
                                    const std::optional<AmountRow>&);
    std::string empId_;
    long month_;
    const RunPlace* outer_;
};

// Whether a run is watched.
bool runWatched();

// Notes `error` as a failure of the watched run, at the run's place; the
// text a routine would have shown for it stands for an error that is not
// the database's (`shown`, else the error's number and description). False
// when no run is watched: the caller tells it as it would.
bool noteRunFailure(const std::exception& error, const std::string& shown = "");

// Notes a row of `table` in the database file `file` that the database set
// aside without an error, with the reason; false when no run is watched.
bool noteRunRefusal(const std::string& file, const std::string& table, const std::string& reason);

// Notes an amount of a column of `table` in the database file `file` that
// is no amount (a text that is no number, core/typed_amount.h, or a number
// no salary table holds), told by `reason` (unreadAmountText,
// unheldAmountText), at the run's place, or where `row` says when it is
// given (a row named stands for itself: the run's place is not asked);
// false when no run is watched.
bool noteRunUnreadAmount(const std::string& file, const std::string& table,
                         const std::string& reason,
                         const std::optional<AmountRow>& row = std::nullopt);

// What an amount stored as a text that is no number says of itself, with
// the row's name when it has one ("the column [Amount] of the loan L7 holds
// the text ...").
std::string unreadAmountText(const std::string& column, const std::string& text,
                             const std::string& rowName = "");

// What an amount stored as a number no salary table holds says of itself:
// an infinite one, or one whose size is `bound` or more ("the column [101]
// holds 1E+308, which is no amount of a salary table (below 1E+13)").
std::string unheldAmountText(const std::string& column, double amount, double bound,
                             const std::string& rowName = "");

// Whom and when a row is of, as a failure tells it: " for E2 in June 2015",
// " for E2", "" for no employee.
std::string rowPlaceText(const std::string& empId, long month);

// Notes a failure of the watched run told in words of its own (`text`, a
// sentence), at no employee; false when no run is watched.
bool noteRunProblem(const std::string& text);

// The failures of a run, each told: who (every employee, by code, twenty to
// a line of text), when (the payroll months), which table of which database,
// and why. Failures alike but for their employees share an entry; the
// entries of no employee come first, then by their first employee's code.
std::vector<std::string> runFailureLines(const std::vector<RunFailure>& failures);

// Which file each of the host's databases the failures name is, once each in
// the order first named ("The Temp DB is the file /data/temp.db."), so that a
// message that speaks of a database by its role also says which file it means.
std::vector<std::string> runDatabaseFileLines(const std::vector<RunFailure>& failures);

}  // namespace tds
