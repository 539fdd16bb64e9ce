/*
 * Turns loosely typed stored values into defaults, amounts and rounded figures, checks a few
 * formats, and hands exported files to the desktop. Amounts are read in two ways: NZAmount accepts
 * whatever leading number a text has, while StoredAmount refuses such a text and reports it to the
 * watched run or throws. The RoundOff overloads share one reading step and one rounding step and
 * differ in what they write back to the caller. Some routines trap their own errors, show a
 * message and return Empty, so a caller of those must expect Empty as well as a result.
 * OpenGridExport passes the workbook or its log to OpenExportedFile, which moves files out of the
 * temporary folder when nothing can open them.
 */
#include "core/value_helpers.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/run_watch.h"
#include "core/typed_amount.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/temp_files.h"
#include "platform/os/whole_file.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"
#include "platform/vb/strings.h"

namespace tds {

vb::Variant NZ(const vb::Variant& value, const vb::Variant& defaultValue) {
    // Declared outside the try so that the handler can report the step reached: 10, 20 or 30.
    int line = 10;
    try {
        if (defaultValue.isString()) {
            line = 20;
            if (value.isNull()) return defaultValue;
            // The comparison may give no order, and then the value is returned as it is. Empty
            // compares equal to "" and takes the default; the number 0 does not.
            const auto order = vb::compare(value, vb::Variant(std::string()));
            return order && *order == 0 ? defaultValue : value;
        }
        line = 30;
        // With a default that is not a text, Empty passes through unchanged, so NZ(Empty, 0) is
        // Empty and not 0.
        return value.isNull() ? defaultValue : value;
    } catch (const std::exception& e) {
        showTrappedError(e, {.procedure = "NZ", .module = "SubMainTDS"}, line);
        return {};
    }
}

std::string NZText(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

double NZAmount(const vb::Variant& value) {
    if (value.isNull() || value.isEmpty()) return 0;
    // "1,500" is read whole as 1500. "1,500x" is no written number, so Val takes over and stops at
    // the comma, giving 1.
    if (value.isString())
        return readWrittenAmount(value.stringRef()).value_or(vb::Val(value.stringRef()));
    // Returned directly because the numeric reading goes through the text form, which would turn
    // 0.1 + 0.2 into 0.3.
    if (value.isNumber()) return value.toDouble();
    return vb::NumericReading(value);
}

bool IsHeldAmount(double amount) {
    // The bound itself is outside: 1E+13 is refused, and so is -1E+13. NaN fails the finite test.
    return std::isfinite(amount) && std::fabs(amount) < kAmountBound;
}

double StoredAmount(const vb::Variant& value, const db::Database& database,
                    const std::string& table, const std::string& column,
                    const std::optional<AmountRow>& row) {
    // Each branch below either returns a held amount or fills in the reason, so the code after
    // them deals with refused values alone.
    std::string reason;
    if (!value.isString()) {
        // A number as it is: not through its text, which reads an infinite
        // one as 1.
        const double amount = value.isNull() || value.isEmpty() || !value.isNumber()
                                  ? NZAmount(value)
                                  : value.toDouble();
        if (IsHeldAmount(amount)) return amount;
        reason = unheldAmountText(column, amount, kAmountBound, row ? row->name : "");
    } else if (const std::optional<double> amount = readWrittenAmount(value.stringRef())) {
        if (IsHeldAmount(*amount)) return *amount;
        reason = unheldAmountText(column, *amount, kAmountBound, row ? row->name : "");
    } else {
        reason = unreadAmountText(column, value.stringRef(), row ? row->name : "");
    }
    // True means a watched run has taken note of the failure, and the 0 merely lets the run go on
    // to find more. Outside a run the answer is false and the error is thrown.
    if (noteRunUnreadAmount(database.Name(), table, reason, row)) return 0;
    // A row may have no employee or month, and its place text is then empty. Testing for that
    // keeps a stray comma out of the message.
    const std::string where = row ? rowPlaceText(row->empId, row->month) : "";
    throw vb::VbError(vb::kTypeMismatch, "The table " + table + " of the " +
                                             hostDatabaseOfFile(database.Name()) +
                                             (where.empty() ? "" : "," + where) + ": " + reason);
}

bool IsMonthValue(std::string_view text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), vb::IsDigit);
}

vb::Variant CheckNegative(const vb::Variant& value) {
    const int line = 10;
    try {
        // Null gives no order and so is returned unchanged, while a text that is no number throws
        // and ends in the handler.
        const auto order = vb::compareWithNumber(value, 0);
        if (order && *order < 0) return vb::Variant(std::int16_t{0});
        return value;
    } catch (const std::exception& e) {
        showTrappedError(e, {.procedure = "CheckNegative", .module = "Sub27A", .lineWord = " At "},
                         line);
        return {};
    }
}

// A NaN is not less than 0, so it comes back as it is.
double CheckNegative(double value) {
    return value < 0 ? 0.0 : value;
}

namespace {

// Null is tested first because the numeric reading raises error 94 on it.
double unroundedReading(const vb::Variant& value) {
    return value.isNull() ? 0.0 : vb::NumericReading(value);
}

// The cast drops any fraction of the decimals, so 2.9 places count as 2.
double roundReading(double x, double decimals) {
    return vb::RoundHalfAwayFromZero(x, static_cast<int>(decimals));
}

}  // namespace

// The caller's variable changes type as well as value: the text "12.345" becomes the Double
// 12.345, while the result to 2 places is 12.35.
double RoundOff(vb::Variant& value, double decimals) {
    const double x = unroundedReading(value);
    value = x;
    return roundReading(x, decimals);
}

// The double is read as a Variant through its text, so digits past the fifteenth are lost in the
// caller's variable too.
double RoundOff(double& value, double decimals) {
    const double x = unroundedReading(value);
    value = x;
    return roundReading(x, decimals);
}

// Constants and temporaries bind here. A plain Variant or double variable picks an overload above
// and is overwritten.
double RoundOff(const vb::Variant& value, double decimals) {
    return roundReading(unroundedReading(value), decimals);
}

double GetMinValue(const std::vector<vb::Variant>& values) {
    if (values.empty()) return 0;
    // Starting from the first reading, not from 0, lets a list of positive numbers give its own
    // smallest: 5 and 3.5 give 3.5.
    double smallest = vb::NumericReading(values.front());
    for (size_t i = 1; i < values.size(); ++i) {
        const double reading = vb::NumericReading(values[i]);
        if (reading < smallest) smallest = reading;
    }
    return smallest;
}

bool IsValidPAN(std::string_view pan) {
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The length is tested first, so the indexing below stays in range and front and back are not
    // called on an empty text.
    if (pan.size() != 10 || pan.front() == ' ' || pan.back() == ' ') return false;
    if (!capital(pan[0]) || !capital(pan[1]) || !capital(pan[2])) return false;
    if (std::string_view("PHCJFATBLG").find(pan[3]) == std::string_view::npos) return false;
    if (!capital(pan[4])) return false;
    for (size_t i = 5; i <= 8; ++i) {
        if (!digit(pan[i])) return false;
    }
    return capital(pan[9]);
}

vb::Variant GetTotalDaysInAMonth(const vb::Variant& month, std::int16_t year) {
    const int line = 10;
    try {
        // The day before the first of the next month.
        const int m = month.toInteger();
        // Day 0 of the next month is the last day of this one. For December the month is 13, which
        // DateSerial carries into January of the next year, giving 31.
        return vb::Variant(static_cast<std::int16_t>(vb::Day(vb::DateSerial(year, m + 1, 0))));
    } catch (const std::exception& e) {
        showTrappedError(e, {.procedure = "GetTotalDaysInAMonth", .module = "SubFunc"}, line);
        return {};
    }
}

bool ExistsInCollection(vb::Collection& collection, std::string_view key) {
    try {
        // The item is dropped; what counts is whether the lookup throws.
        collection.Item(key);
        return true;
    } catch (...) {
        return false;
    }
}

std::string GetTempXlsFileName() {
    return os::createTempFile("xls", ".tmp").value_or("");
}

void OpenExportedFile(const std::string& path, const std::string& logPath) {
    if (os::shellOpen(path)) return;
    // When the file cannot be moved, its old path stands in, and the message below still names a
    // real place.
    const std::string kept = os::keepTempFile(path).value_or(path);
    if (kept != path && !logPath.empty() && os::fileExists(logPath)) {
        // The log named the workbook in the private folder, where it is no more.
        try {
            // The log is rewritten before it is moved, because logPath no longer leads to it
            // afterwards.
            os::replaceWholeFile(logPath, vb::Replace(os::readAllText(logPath), path, kept));
            os::keepTempFile(logPath);
        } catch (const vb::VbError&) {
            // The log is a help; the workbook is kept all the same.
        }
    }
    ui::MsgBox("No program on this computer opens the file. It is kept as\r\n" + kept,
               ui::vbInformation, context().ApplicationTitle);
}

void OpenGridExport(bool exported, const std::string& workbook, const std::string& log,
                    const std::string& failure) {
    if (exported) {
        OpenExportedFile(workbook, log);
        return;
    }
    // The log is opened before the throw, which ends the routine.
    if (os::fileExists(log)) OpenExportedFile(log);
    throw vb::VbError(vb::kPathFileAccessError, "The workbook could not be exported: " + failure);
}

}  // namespace tds
