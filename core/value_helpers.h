#pragma once
// Small value routines every subsystem uses: null defaults, negative to zero,
// money rounding, the smallest of a list, the PAN format test, the days of a
// month, the collection key test, temporary export names, and the two small
// record classes of the pay-code collection and the windows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_watch.h"
#include "platform/vb/collection.h"
#include "platform/vb/variant.h"

namespace tds {
namespace db {
class Database;
}

// `defaultValue` when `value` is Null or, for a text default, when `value`
// equals "" as a text (Empty or the empty text); otherwise `value`. Nothing is
// converted. An error shows the trapped-error message and gives Empty.
vb::Variant NZ(const vb::Variant& value, const vb::Variant& defaultValue);

// A stored value's text: "" for Null or Empty, otherwise its text form (a date
// as dd/MM/yyyy, a number as VB writes it).
std::string NZText(const vb::Variant& value);

// A stored amount, read one way wherever an amount is read from a table: 0 for
// Null or Empty; a number as it is; a text that is a number as a person writes
// it (core/typed_amount.h: "1,50,000" is 150000) as that number, any other
// text by its leading number, as VB's Val reads it ("12.5x" is 12.5, "abc" 0),
// since a number may reach the code as a text; anything else by VB's numeric
// reading.
double NZAmount(const vb::Variant& value);

// The bound of an amount a salary table holds: ten lakh crore rupees (1E+13),
// some thousand times what a large employer pays in a year. A number of
// this size or more, or an infinite one, is no amount a payroll wrote.
inline constexpr double kAmountBound = 1e13;

// Whether `amount` is an amount a salary table holds: finite and below
// kAmountBound either way.
bool IsHeldAmount(double amount);

// An amount the projection run reads from a table of the host's (the
// payroll, the salary structures, the declarations, the loans, the year's
// settings ...), read whole or named: 0 for Null or Empty; a number as it
// is; a text that is a number as a person writes it as that number. Any
// other text ("Rs 29280", "abc"), and a number no salary table holds (an
// infinite one, or one of kAmountBound or more either way), is read as no
// amount at all: inside a
// watched run it is noted for the run with the table of `database` and the
// column (core/run_watch.h), the run failing and keeping nothing, and counts
// 0 meanwhile; outside a run it raises error 13 naming them. `row` names
// the row where the run's place does not: the employee and month it is of
// and its name ("the loan L7", a setting by its pay head and head code).
double StoredAmount(const vb::Variant& value, const db::Database& database,
                    const std::string& table, const std::string& column,
                    const std::optional<AmountRow>& row = std::nullopt);

// A month of the payroll as YYYYMM: six digits and nothing else.
bool IsMonthValue(std::string_view text);

// The whole number 0 when `value` is less than 0 (a numeric text counts by its
// number), otherwise `value` unchanged (Null and Empty too). A text that is not
// a number shows the trapped-error message and gives Empty.
vb::Variant CheckNegative(const vb::Variant& value);
// The same for a number the working has already read: 0 when below 0.
double CheckNegative(double value);

// Rounds half away from zero to `decimals` places, in decimal (1.005 -> 1.01).
// The value is read through its text form (Null, Empty and non-numeric texts
// read 0), and that unrounded reading is written back into the caller's
// variable as a Double before rounding; callers rely on the write-back.
double RoundOff(vb::Variant& value, double decimals);
double RoundOff(double& value, double decimals);
// The same for an expression or a constant: nothing to write back.
double RoundOff(const vb::Variant& value, double decimals);

// The smallest numeric reading of the elements; 0 for no elements. Elements
// are read through their text form; a Null element raises error 94. (A VB
// array could have a lower bound above 0 and fail; a vector always starts at 0.)
double GetMinValue(const std::vector<vb::Variant>& values);

// A PAN of the form AAAPA9999A: ten characters, three capital letters, a
// fourth of P H C J F A T B L G, a capital letter, four digits and a capital
// letter. Nothing is trimmed or upper-cased first.
bool IsValidPAN(std::string_view pan);

// The number of days of calendar month `month` (1 to 12) of `year`, as an
// Integer variant. A month that is not a number shows the trapped-error
// message and gives Empty.
vb::Variant GetTotalDaysInAMonth(const vb::Variant& month, std::int16_t year);

// Whether the collection holds an item under `key` (letter case ignored);
// any failure of the lookup counts as false.
bool ExistsInCollection(vb::Collection& collection, std::string_view key);

// A new, empty, owner-only file named "xls<random>.tmp" in the process's
// private temporary folder; its full path, or "" when none could be made.
// Callers add ".xls" (and ".log") for the files they write beside it.
std::string GetTempXlsFileName();

// Opens a file made there (an exported workbook, its export log) with the
// desktop's program for it, as the open verb does. Where the desktop has no
// such program, the file is kept beyond the run, out of the private folder,
// and the person is told where it is. The workbook's export log (`logPath`,
// when given) then goes with it, naming the workbook where it now is.
void OpenExportedFile(const std::string& path, const std::string& logPath = "");

// What a grid's export of a workbook made there (with its export log beside
// it) came to, for the person: the workbook opened when it was written;
// else the log opened when the export could write one, and VbError 75
// raised with "The workbook could not be exported: " and why (`failure`, the
// grid's ExportFailure(): a full disk names the disk and its mount), which
// the window shows as it shows its errors. The reason is told either way:
// the log lives in the private folder, and on a full disk it is not written.
void OpenGridExport(bool exported, const std::string& workbook, const std::string& log,
                    const std::string& failure);

// One item of the pay-code collection: Key is "QelvarKey" + the pay code,
// value the pay run's description.
class ClsColValue : public vb::Object {
  public:
    std::string typeName() const override { return "ClsColValue"; }

    const std::string& Key() const { return key_; }
    void Key(std::string key) { key_ = std::move(key); }
    const std::string& value() const { return value_; }
    void value(std::string value) { value_ = std::move(value); }
    std::int16_t ItemNo() const { return itemNo_; }
    void ItemNo(std::int16_t itemNo) { itemNo_ = itemNo; }

  private:
    std::string key_;
    std::string value_;
    std::int16_t itemNo_ = 0;
};

// The form record some windows offer through prpFormClass.
class cFormClass : public vb::Object {
  public:
    std::string typeName() const override { return "cFormClass"; }

    const std::string& prpFrmName() const { return frmName_; }
    void prpFrmName(std::string name) { frmName_ = std::move(name); }

  private:
    std::string frmName_;
};

}  // namespace tds
