/*
 * Gives SQLite the VB-style functions and the Like operator under the names that SQL statements
 * call. SQLite hands each wrapper its arguments as sqlite3_value; small helpers turn them into VB
 * values, and the result goes back through the context. A VbError thrown inside guarded leaves as
 * an engine error text with a tag and a number, which jetFunctionError later turns back into a
 * VbError. registerJetFunctions has to run on a connection before its statements can use these
 * names.
 */
#include "platform/db/jet_functions.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/vb/date.h"
#include "platform/vb/format.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

namespace tds::db {
namespace {

// guarded writes this tag and jetFunctionError searches for it, so the two must agree on the form:
// tag, number, colon, space, description.
constexpr std::string_view kErrorTag = "vb-error ";

vb::Variant argument(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return vb::Variant(static_cast<long long>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return vb::Variant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return vb::Variant(vb::null);
        default: {
            // Blobs come here too. The text is fetched before its length, because fetching may
            // convert the value and change the byte count; the explicit length keeps zero bytes
            // inside a text.
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return vb::Variant(std::string(p ? p : "", sqlite3_value_bytes(v)));
        }
    }
}

// An SQL function's argument as text: a real as VB writes the number, anything
// else as SQLite gives its text.
std::string argumentText(sqlite3_value* v) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return vb::NumberText(sqlite3_value_double(v));
    return std::string(p ? p : "", sqlite3_value_bytes(v));
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because s is often a temporary that
    // is gone when the wrapper returns.
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void resultDate(sqlite3_context* ctx, vb::Date d) {
    // SQLite has no date type, so a date goes back as ISO text, a form dateOf can read again when
    // calls are nested.
    resultText(ctx, vb::isoDateText(d));
}

// A date from a function argument: a date text (ISO as stored, or the forms
// parseDate reads) or a number as a serial. Anything else: type mismatch.
vb::Date dateOf(sqlite3_value* v) {
    // Callers answer Null before they come here, and call this inside guarded because a mismatch
    // is thrown.
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return vb::Date{sqlite3_value_double(v)};
        default: {
            auto d = vb::parseDate(argumentText(v));
            if (!d) throw vb::VbError(vb::kTypeMismatch);
            return *d;
        }
    }
}

long longOf(sqlite3_value* v) {
    return argument(v).toLong();
}

// The condition of IIf and the flag of MonthName. Null is false; a text that reads as a number
// counts by its value, so "0" is false and "-1" true; of other texts only the word True is true,
// whatever its case or the blanks around it.
bool truthOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return false;
        case SQLITE_INTEGER:
            return sqlite3_value_int64(v) != 0;
        case SQLITE_FLOAT:
            return sqlite3_value_double(v) != 0;
        default: {
            double d = 0;
            std::string t = argumentText(v);
            if (vb::TryParseNumberStrict(t, d)) return d != 0;
            return vb::EqualsIgnoreCase(vb::Trim(t), "True");
        }
    }
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Runs a function body, turning exceptions into an engine error that carries
// the VB error number.
template <class Body>
void guarded(sqlite3_context* ctx, Body&& body) {
    // SQLite is a C library, so no exception may pass through it.
    try {
        body();
    } catch (const vb::VbError& e) {
        // Error 5 with the description "bad" travels as "vb-error 5: bad". SQLite copies the
        // message, so the local string may go.
        std::string msg =
            std::string(kErrorTag) + std::to_string(e.number()) + ": " + e.description();
        sqlite3_result_error(ctx, msg.c_str(), -1);
    } catch (const std::exception& e) {
        // An exception without a VB number is reported as 5, VB's invalid procedure call.
        std::string msg = std::string(kErrorTag) + "5: " + e.what();
        sqlite3_result_error(ctx, msg.c_str(), -1);
    }
}

// Fixes the parameter names ctx, argc and argv, which NULL_IN_NULL_OUT and the bodies rely on.
#define JET_FN(name) void name(sqlite3_context* ctx, int argc, sqlite3_value** argv)
// Gives Null as soon as one of the first k arguments is Null. Its return must leave the whole
// wrapper, so it stands before guarded and not inside the lambda. The call must have at least k
// arguments.
#define NULL_IN_NULL_OUT(k)           \
    for (int i_ = 0; i_ < (k); ++i_)  \
        if (isNull(argv[i_])) {       \
            sqlite3_result_null(ctx); \
            return;                   \
        }

JET_FN(fnVal) {
    guarded(ctx, [&] {
        switch (sqlite3_value_type(argv[0])) {
            case SQLITE_NULL:
                sqlite3_result_null(ctx);
                break;
            case SQLITE_INTEGER:
                sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
                break;
            case SQLITE_FLOAT:
                sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
                break;
            default: {
                double d = vb::Val(argumentText(argv[0]));
                // A whole result goes back as an integer, so 12 does not show as 12.0. The limit
                // lies below 2^53, up to which a double holds whole numbers exactly; anything
                // larger or with a fraction stays real.
                if (d == std::floor(d) && std::fabs(d) < 9e15)
                    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
                else
                    sqlite3_result_double(ctx, d);
            }
        }
    });
}

JET_FN(fnNz) {
    if (!isNull(argv[0])) {
        // The value is passed on unchanged, with its own type, so a number stays a number.
        sqlite3_result_value(ctx, argv[0]);
    } else if (argc > 1) {
        sqlite3_result_value(ctx, argv[1]);
    } else {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    }
}

JET_FN(fnIIf) {
    // SQLite works out all three arguments before the call, so an error in the branch not chosen
    // still fails the statement. A Null condition picks the third argument.
    sqlite3_result_value(ctx, truthOf(argv[0]) ? argv[1] : argv[2]);
}

JET_FN(fnFormat) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] {
        // A format that is missing or Null is passed on as an empty text; only a Null value makes
        // the result Null.
        std::string fmt = argc > 1 && !isNull(argv[1]) ? argumentText(argv[1]) : std::string();
        resultText(ctx, vb::Format(argument(argv[0]), fmt));
    });
}

JET_FN(fnCDate) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { resultDate(ctx, dateOf(argv[0])); });
}

JET_FN(fnDateValue) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { resultDate(ctx, vb::DateOnly(dateOf(argv[0]))); });
}

// One wrapper for the functions that take a date and give a whole number; the part is a template
// argument because SQLite needs a plain function pointer for each name.
template <int (*Part)(vb::Date)>
JET_FN(fnDatePart) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { sqlite3_result_int(ctx, Part(dateOf(argv[0]))); });
}

JET_FN(fnWeekday) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] {
        // Without a second argument the week starts on day 1, Sunday in VB's numbering.
        int first = argc > 1 ? static_cast<int>(longOf(argv[1])) : 1;
        sqlite3_result_int(ctx, vb::Weekday(dateOf(argv[0]), first));
    });
}

JET_FN(fnDateSerial) {
    NULL_IN_NULL_OUT(3);
    guarded(ctx, [&] {
        resultDate(ctx, vb::DateSerial(static_cast<int>(longOf(argv[0])),
                                       static_cast<int>(longOf(argv[1])),
                                       static_cast<int>(longOf(argv[2]))));
    });
}

JET_FN(fnDateAdd) {
    NULL_IN_NULL_OUT(3);
    guarded(ctx, [&] {
        // The amount stays a double here; any rounding is left to vb::DateAdd.
        resultDate(
            ctx, vb::DateAdd(argumentText(argv[0]), argument(argv[1]).toDouble(), dateOf(argv[2])));
    });
}

JET_FN(fnDateDiff) {
    NULL_IN_NULL_OUT(3);
    guarded(ctx, [&] {
        sqlite3_result_int64(ctx,
                             vb::DateDiff(argumentText(argv[0]), dateOf(argv[1]), dateOf(argv[2])));
    });
}

JET_FN(fnMid) {
    // Checks every argument given, so a Null length gives Null just as a Null text does.
    NULL_IN_NULL_OUT(argc);
    guarded(ctx, [&] {
        resultText(ctx, argc > 2 ? vb::Mid(argumentText(argv[0]), longOf(argv[1]), longOf(argv[2]))
                                 : vb::Mid(argumentText(argv[0]), longOf(argv[1])));
    });
}

JET_FN(fnLeft) {
    NULL_IN_NULL_OUT(2);
    guarded(ctx, [&] { resultText(ctx, vb::Left(argumentText(argv[0]), longOf(argv[1]))); });
}

JET_FN(fnRight) {
    NULL_IN_NULL_OUT(2);
    guarded(ctx, [&] { resultText(ctx, vb::Right(argumentText(argv[0]), longOf(argv[1]))); });
}

JET_FN(fnLen) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { sqlite3_result_int64(ctx, vb::Len(argumentText(argv[0]))); });
}

// InStr([start,] text, find [, compare]): Jet compares without regard to case
// unless compare is 0 (binary).
JET_FN(fnInStr) {
    NULL_IN_NULL_OUT(argc);
    guarded(ctx, [&] {
        // With two arguments the text comes first; with three or more the first is the start
        // position. A compare mode therefore needs all four arguments.
        if (argc == 2) {
            sqlite3_result_int64(ctx,
                                 vb::InStr(argumentText(argv[0]), argumentText(argv[1]), true));
            return;
        }
        bool text = argc < 4 || longOf(argv[3]) != 0;
        sqlite3_result_int64(
            ctx, vb::InStr(longOf(argv[0]), argumentText(argv[1]), argumentText(argv[2]), text));
    });
}

JET_FN(fnInStrRev) {
    NULL_IN_NULL_OUT(2);
    guarded(ctx, [&] {
        sqlite3_result_int64(ctx, vb::InStrRev(argumentText(argv[0]), argumentText(argv[1]), true));
    });
}

// Shares one wrapper among the functions that turn one text into another, such as Trim and UCase.
template <std::string (*F)(std::string_view)>
JET_FN(fnString1) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { resultText(ctx, F(argumentText(argv[0]))); });
}

JET_FN(fnReplace) {
    NULL_IN_NULL_OUT(3);
    guarded(ctx, [&] {
        resultText(ctx, vb::Replace(argumentText(argv[0]), argumentText(argv[1]),
                                    argumentText(argv[2]), true));
    });
}

JET_FN(fnCInt) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { sqlite3_result_int(ctx, argument(argv[0]).toInteger()); });
}

JET_FN(fnCLng) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { sqlite3_result_int64(ctx, argument(argv[0]).toLong()); });
}

JET_FN(fnCDbl) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { sqlite3_result_double(ctx, argument(argv[0]).toDouble()); });
}

JET_FN(fnCCur) {
    NULL_IN_NULL_OUT(1);
    // The value passes through Currency to take that type's precision, then goes back as a real
    // because SQLite has no such type.
    guarded(ctx, [&] { sqlite3_result_double(ctx, argument(argv[0]).toCurrency().toDouble()); });
}

JET_FN(fnCBool) {
    NULL_IN_NULL_OUT(1);
    // VB's True is -1, so the functions that answer yes or no give -1 and 0 here, while Like gives
    // 1 and 0.
    guarded(ctx, [&] { sqlite3_result_int(ctx, argument(argv[0]).toBool() ? -1 : 0); });
}

JET_FN(fnCStr) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { resultText(ctx, argument(argv[0]).toString()); });
}

JET_FN(fnStr) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] {
        double d = argument(argv[0]).toDouble();
        std::string s = vb::NumberText(d);
        // VB's Str keeps a place for the sign: 5 gives " 5" and -5 gives "-5".
        resultText(ctx, d >= 0 ? " " + s : s);
    });
}

JET_FN(fnRound) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] {
        int decimals = argc > 1 && !isNull(argv[1]) ? static_cast<int>(longOf(argv[1])) : 0;
        // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        double r = vb::RoundHalfEven(argument(argv[0]).toDouble(), decimals);
        // Rounding to whole numbers gives an integer where a double is still exact; with decimals
        // asked for, the result stays real even if it happens to be whole.
        if (decimals <= 0 && std::fabs(r) < 9e15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
        else
            sqlite3_result_double(ctx, r);
    });
}

JET_FN(fnIsNull) {
    sqlite3_result_int(ctx, isNull(argv[0]) ? -1 : 0);
}

JET_FN(fnIsNumeric) {
    sqlite3_result_int(ctx, vb::IsNumeric(argument(argv[0])) ? -1 : 0);
}

JET_FN(fnIsDate) {
    sqlite3_result_int(ctx, vb::IsDate(argument(argv[0])) ? -1 : 0);
}

// Abs, Int, Fix, Sgn keep whole numbers whole.
template <int Kind>
JET_FN(fnNumber) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] {
        // An integer never passes through a double here, so large values keep all their digits.
        // Int and Fix give it back as it is.
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
            sqlite3_int64 i = sqlite3_value_int64(argv[0]);
            if (Kind == 0) i = i < 0 ? -i : i;
            if (Kind == 3) i = (i > 0) - (i < 0);
            sqlite3_result_int64(ctx, i);
            return;
        }
        double d = argument(argv[0]).toDouble();
        // Int goes down and Fix goes towards zero: for -2.5, kind 1 gives -3 and kind 2 gives -2.
        // The default is Sgn, where (d > 0) - (d < 0) is 0 - 1 = -1.
        switch (Kind) {
            case 0:
                d = std::fabs(d);
                break;
            case 1:
                d = std::floor(d);
                break;
            case 2:
                d = std::trunc(d);
                break;
            default:
                d = (d > 0) - (d < 0);
        }
        // Abs of a real stays real; the other kinds have a whole result and give it as an integer
        // while it is below the limit.
        if (Kind != 0 && std::fabs(d) < 9e15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
        else
            sqlite3_result_double(ctx, d);
    });
}

// Local time in whole seconds. localtime_r fills the caller's own tm, so threads do not share a
// buffer; tm counts years from 1900 and months from 0, hence the additions.
vb::Date now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return vb::DateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
}

JET_FN(fnDate) {
    resultDate(ctx, vb::DateOnly(now()));
}
JET_FN(fnNow) {
    resultDate(ctx, now());
}

JET_FN(fnSpace) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] { resultText(ctx, vb::Space(longOf(argv[0]))); });
}

JET_FN(fnString) {
    NULL_IN_NULL_OUT(2);
    guarded(ctx, [&] {
        std::string c = argumentText(argv[1]);
        // An integer is a character code, so 3 and 65 give "AAA". Of a text only the first byte
        // counts, and an empty one gives blanks.
        if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
            c = std::string(1, static_cast<char>(longOf(argv[1])));
        resultText(ctx, vb::StringOf(longOf(argv[0]), c.empty() ? ' ' : c[0]));
    });
}

JET_FN(fnMonthName) {
    NULL_IN_NULL_OUT(1);
    guarded(ctx, [&] {
        bool abbreviated = argc > 1 && truthOf(argv[1]);
        resultText(ctx, vb::monthName(static_cast<int>(longOf(argv[0])), abbreviated));
    });
}

JET_FN(fnStrComp) {
    NULL_IN_NULL_OUT(2);
    guarded(ctx, [&] {
        // Without a compare argument the comparison is binary, the opposite of fnInStr, which then
        // ignores case.
        bool text = argc > 2 && longOf(argv[2]) != 0;
        sqlite3_result_int(ctx, vb::StrComp(argumentText(argv[0]), argumentText(argv[1]), text));
    });
}

// "&": Null counts as the empty text; the result is Null only when every
// operand is Null. Numbers are written in their VB text form.
JET_FN(fnCat) {
    std::string out;
    // Kept apart from the length of out, because an empty text joined with Null must give an empty
    // text and not Null.
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) continue;
        any = true;
        out += argumentText(argv[i]);
    }
    if (any)
        resultText(ctx, out);
    else
        sqlite3_result_null(ctx);
}

// The LIKE operator: like(pattern, text) with Jet's wildcards, without regard to case.
// Like for the patterns most statements use: a text, possibly ending in "*"
// ("T2-2-*"), compared without regard to case as Like compares letters.
// Nothing when the pattern needs the full matcher.
std::optional<bool> plainLike(std::string_view text, std::string_view pattern) {
    // Counts the stars at the end, which together mean "any rest". For "T2-2-*" the literal is the
    // five bytes "T2-2-".
    size_t stars = 0;
    while (stars < pattern.size() && pattern[pattern.size() - 1 - stars] == '*') ++stars;
    const std::string_view literal = pattern.substr(0, pattern.size() - stars);
    // A wildcard left inside the literal, as in "a*b", needs vb::Like.
    if (literal.find_first_of("*?#[") != std::string_view::npos) return std::nullopt;
    // With a star the text may be longer than the literal, without one the lengths must match.
    // This check also keeps text[i] below within range.
    if (stars ? text.size() < literal.size() : text.size() != literal.size()) return false;
    for (size_t i = 0; i < literal.size(); ++i) {
        char a = text[i], b = literal[i];
        // Folds only A to Z; every other byte has to match exactly.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Copies nothing: the view points into SQLite's own buffer, so it may be used only during the call
// and while the value is not converted.
std::string_view textView(sqlite3_value* v) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
}

JET_FN(fnLike) {
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite calls like(Y, X) for X LIKE Y, so the pattern is argv[0]. Only two real texts take
    // the short way; numbers need argumentText for their VB form.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        if (const auto matched = plainLike(textView(argv[1]), textView(argv[0]))) {
            sqlite3_result_int(ctx, *matched ? 1 : 0);
            return;
        }
    }
    guarded(ctx, [&] {
        sqlite3_result_int(ctx,
                           vb::Like(argumentText(argv[1]), argumentText(argv[0]), true) ? 1 : 0);
    });
}

// First and Last: the value of the first or last row of the group.
struct FirstLast {
    // An owned copy, freed when a later row replaces it or when the group ends.
    sqlite3_value* value = nullptr;
    bool seen = false;
};

template <bool Last>
void stepFirstLast(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite gives zeroed memory on a group's first row and the same block afterwards. No
    // constructor runs, so all-zero bytes must remain a valid starting state of FirstLast.
    auto* a = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    // Null means SQLite could not get the memory.
    if (!a) return;
    // First keeps the row it saw first, even if that held Null; Last goes on replacing. Which row
    // is first depends on the order in which SQLite delivers them.
    if (a->seen && !Last) return;
    if (a->value) sqlite3_value_free(a->value);
    // argv is valid only during this call, so the value has to be duplicated.
    a->value = sqlite3_value_dup(argv[0]);
    a->seen = true;
}

void finalFirstLast(sqlite3_context* ctx) {
    // Size 0 asks for the block without making one, so a group without rows gives null here and
    // Null as its result.
    auto* a = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (!a || !a->value) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the value into the result, so it can be freed only after this call.
    sqlite3_result_value(ctx, a->value);
    sqlite3_value_free(a->value);
    a->value = nullptr;
}

struct Registration {
    const char* name;
    int args;  // -1: any number
    Fn fn;
    // Lets SQLite reuse the result of a call with the same arguments within a statement. It must
    // be false for functions that depend on anything else, as the clock does for jet_date and
    // jet_now.
    bool deterministic = true;
};

}  // namespace

void registerJetFunctions(sqlite3* db) {
    // SQLite picks an entry by name and argument count, so jet_nz stands here twice. With -1 the
    // count is left to the function. The entry "like" replaces the built-in operator on this
    // connection; LIKE with ESCAPE calls a form with three arguments and is not affected.
    static const Registration fns[] = {
        {"jet_val", 1, fnVal},
        {"jet_nz", 1, fnNz},
        {"jet_nz", 2, fnNz},
        {"jet_iif", 3, fnIIf},
        {"jet_format", 1, fnFormat},
        {"jet_format", 2, fnFormat},
        {"jet_cdate", 1, fnCDate},
        {"jet_datevalue", 1, fnDateValue},
        {"jet_year", 1, fnDatePart<vb::Year>},
        {"jet_month", 1, fnDatePart<vb::Month>},
        {"jet_day", 1, fnDatePart<vb::Day>},
        {"jet_hour", 1, fnDatePart<vb::Hour>},
        {"jet_minute", 1, fnDatePart<vb::Minute>},
        {"jet_second", 1, fnDatePart<vb::Second>},
        {"jet_weekday", -1, fnWeekday},
        {"jet_dateserial", 3, fnDateSerial},
        {"jet_dateadd", 3, fnDateAdd},
        {"jet_datediff", -1, fnDateDiff},
        {"jet_mid", 2, fnMid},
        {"jet_mid", 3, fnMid},
        {"jet_left", 2, fnLeft},
        {"jet_right", 2, fnRight},
        {"jet_len", 1, fnLen},
        {"jet_instr", -1, fnInStr},
        {"jet_instrrev", 2, fnInStrRev},
        {"jet_trim", 1, fnString1<vb::Trim>},
        {"jet_ltrim", 1, fnString1<vb::LTrim>},
        {"jet_rtrim", 1, fnString1<vb::RTrim>},
        {"jet_ucase", 1, fnString1<vb::UCase>},
        {"jet_lcase", 1, fnString1<vb::LCase>},
        {"jet_replace", 3, fnReplace},
        {"jet_cint", 1, fnCInt},
        {"jet_clng", 1, fnCLng},
        {"jet_cdbl", 1, fnCDbl},
        {"jet_csng", 1, fnCDbl},
        {"jet_ccur", 1, fnCCur},
        {"jet_cbool", 1, fnCBool},
        {"jet_cstr", 1, fnCStr},
        {"jet_str", 1, fnStr},
        {"jet_round", 1, fnRound},
        {"jet_round", 2, fnRound},
        {"jet_isnull", 1, fnIsNull},
        {"jet_isnumeric", 1, fnIsNumeric},
        {"jet_isdate", 1, fnIsDate},
        {"jet_abs", 1, fnNumber<0>},
        {"jet_int", 1, fnNumber<1>},
        {"jet_fix", 1, fnNumber<2>},
        {"jet_sgn", 1, fnNumber<3>},
        {"jet_date", 0, fnDate, false},
        {"jet_now", 0, fnNow, false},
        {"jet_space", 1, fnSpace},
        {"jet_string", 2, fnString},
        {"jet_monthname", -1, fnMonthName},
        {"jet_strcomp", -1, fnStrComp},
        {"jet_cat", -1, fnCat},
        {"like", 2, fnLike},
    };
    for (const auto& r : fns) {
        int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function(db, r.name, r.args, flags, nullptr, r.fn, nullptr, nullptr);
    }
    // An aggregate has no plain function, only a step for each row and a final call for each
    // group.
    sqlite3_create_function(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, stepFirstLast<false>,
                            finalFirstLast);
    sqlite3_create_function(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, stepFirstLast<true>,
                            finalFirstLast);
}

// The same match as the SQL operator, for use from C++; here the text comes before the pattern.
bool JetLike(std::string_view text, std::string_view pattern) {
    if (const auto matched = plainLike(text, pattern)) return *matched;
    return vb::Like(text, pattern, true);
}

bool jetFunctionError(const std::string& message, vb::VbError& error) {
    // The tag is searched for anywhere in the message, so text before it does no harm.
    auto at = message.find(kErrorTag);
    if (at == std::string::npos) return false;
    const char* p = message.c_str() + at + kErrorTag.size();
    char* end = nullptr;
    long number = std::strtol(p, &end, 10);
    // Without digits or the colon after them this is not a message of guarded, and error is left
    // untouched.
    if (end == p || *end != ':') return false;
    std::string desc = end + 1;
    if (!desc.empty() && desc[0] == ' ') desc.erase(0, 1);
    // "vb-error 5: bad" ends up as number 5 and the description "bad".
    error = vb::VbError(static_cast<int>(number), desc);
    return true;
}

}  // namespace tds::db
