/*
 * Builds the three detail schedules of a Form 16 for one employee at a time and returns each one's
 * total. The first two builders walk fixed lists of codes, fetch one projection row per code and
 * insert a line for it straight away; the third reads the challan shares into memory, sorts them
 * by date and only then inserts. Rows go into the temporary database as they are made, so an error
 * halfway leaves the earlier ones there. The deduction total adds the uncapped Taxable amounts,
 * while the limits show only in DAmount.
 */
#include "certificates/form16_schedules.h"

#include <algorithm>
#include <optional>

#include "certificates/certificate_info.h"
#include "certificates/certificate_lookups.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"

namespace tds {
namespace {

// The overall limit of sections 80C, 80CCC and 80CCD together, and of 80CCF.
constexpr double k80CRoom = 150000;
constexpr double k80CCFCap = 20000;

// The Chapter VI-A sections in the certificate's order.
const char* const kSectionCodes[] = {"T11-1",  "T11-2",  "T11-3",  "T11-4",  "T11-5",  "T11-6",
                                     "T11-7",  "T11-9",  "T11-22", "T11-27", "T11-28", "T11-8",
                                     "T11-30", "T11-31", "T11-32", "T11-34", "T11-35", "T11-37"};

// The room left after a line took `taxable` of it, never below 0.
double shrinkRoom(double room, double taxable) {
    // A line that takes the whole room or more leaves 0, so later lines get a minimum of 0 rather
    // than a negative amount: 50000 less 70000 gives 0.
    return taxable < room ? room - taxable : 0;
}

// Gross and qualifying amount are both the row's Total; the limits are applied by the caller and
// reach only DAmount.
void addDeductionLine(db::Database& temp, ReportId reportId, const std::string& id,
                      const std::string& head, const ProjectionReportRow& row, double deductible,
                      const char* kind) {
    db::insertRow(temp, "form16f9",
                  {{"reportid", static_cast<long>(reportId)},
                   {"Id", id},
                   {"Head", head},
                   {"GAmount", row.Total},
                   {"QAmount", row.Total},
                   {"DAmount", deductible},
                   {"DType", kind}});
}

}  // namespace

const std::vector<std::string>& exemptAllowanceCodes() {
    // Built once on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order matters, since it decides which letter a line gets.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> c = {
            "T2-1-10", "T2-1-13", "T2-1-15", "T2-1-19", "T2-1-25", "T2-2-1",  "T2-2-10",
            "T2-2-11", "T2-2-12", "T2-2-13", "T2-2-16", "T2-2-17", "T2-2-18", "T2-2-19",
            "T2-2-20", "T2-2-21", "T2-2-22", "T2-2-23", "T2-2-24", "T2-2-25", "T2-2-26",
            "T2-2-28", "T2-2-29", "T2-2-30", "T2-2-15", "T2-2-14", "T2-1-41"};
        // Appends T2-2-42 to T2-2-51, which brings the 27 codes above to 37.
        for (int k = 42; k <= 51; ++k) c.push_back("T2-2-" + std::to_string(k));
        return c;
    }();
    return codes;
}

std::string scheduleLetter(int index) {
    // 'a' is 97, so index 26 gives 123, the brace, and index 31 gives 128, the first code past
    // ASCII.
    const int code = 'a' + index;
    if (code < 128) return std::string(1, static_cast<char>(code)) + ")";
    // Past the ASCII range the labels go on as the ANSI code page numbers its
    // characters; the tables hold UTF-8.
    static const char* const ansi[] = {"\u20ac", "\u0081", "\u201a", "\u0192", "\u201e",
                                       "\u2026", "\u2020", "\u2021", "\u02c6", "\u2030"};
    // Ten characters are listed, for indexes 31 to 40, and later ones become "?". The 37 exempt
    // codes reach index 36 at most.
    const int k = code - 128;
    return std::string(k < 10 ? ansi[k] : "?") + ")";
}

double GetExemptAmount(const std::string& empId, ReportId reportId) {
    db::Database& temp = *context().TempDatabase;
    double sum = 0;
    int line = 0;
    for (const std::string& code : exemptAllowanceCodes()) {
        ProjectionReportRow row = GetProjectionReportRow(code, empId);
        const double exempt = row.Total - row.Taxable;
        // A skipped code uses up no letter, because the counter advances only in the insert below;
        // the labels run on without gaps.
        if (exempt <= 0) continue;
        db::insertRow(temp, "Form16F2",
                      {{"reportid", static_cast<long>(reportId)},
                       {"Id", scheduleLetter(line++)},
                       {"Head", row.ExtraText},
                       {"Amount", exempt}});
        sum += exempt;
    }
    return sum;
}

double InsertDeductibleAmount(const std::string& empId, ReportId reportId, bool clear) {
    db::Database& temp = *context().TempDatabase;
    if (clear) temp.Execute("Delete * From form16f9");
    // What is left of the shared limit is carried through both loops, so the order of the lines
    // decides who gets it: the T11-29 items first, then T11-30, then T11-31.
    double room = k80CRoom;
    double sum = 0;
    int item = 1;
    for (int k = 1; k <= 35; ++k) {
        ProjectionReportRow row = GetProjectionReportRow("T11-29-" + std::to_string(k), empId);
        if (row.Total <= 0) continue;
        // The number counts written lines, not the code's suffix: items 2 and 5 alone appear as
        // (1) and (2).
        addDeductionLine(temp, reportId, "    (" + std::to_string(item) + ")", row.ExtraText, row,
                         GetMinValue({row.Taxable, room}), "80C");
        room = shrinkRoom(room, row.Taxable);
        // Adds the full Taxable even where the room cut the deductible: 100000 and 70000 add
        // 170000, though their DAmounts come to 150000.
        sum += row.Taxable;
        ++item;
    }
    int letter = 0;
    // The copy into a std::string makes the comparisons below compare text, not pointers.
    for (const std::string code : kSectionCodes) {
        ProjectionReportRow row = GetProjectionReportRow(code, empId);
        // These two lines and the 80CCF line are written even when the employee has nothing in
        // them, so the certificate has them in every case.
        if (code == "T11-30" || code == "T11-31") {
            addDeductionLine(temp, reportId, code == "T11-30" ? "(b)" : "(c)",
                             code == "T11-30" ? "section 80CCC" : "section 80CCD", row,
                             GetMinValue({row.Taxable, room}), "80C");
            room = shrinkRoom(room, row.Taxable);
        } else if (code == "T11-32") {
            // Measured against its own cap only; the shared room is neither read nor reduced.
            addDeductionLine(temp, reportId, "(c)", "section 80CCF", row,
                             GetMinValue({row.Taxable, k80CCFCap}), "80C");
        } else if (row.Total > 0) {
            // The caption is looked up before the insert, so a lookup that raises leaves no row
            // for this section.
            addDeductionLine(temp, reportId, scheduleLetter(letter), GetHeadValue(code).toString(),
                             row, row.Taxable, "80Z");
        } else {
            // Passes over the sum and the letter as well: a section with a Total of 0 adds
            // nothing, even if its Taxable is not 0.
            continue;
        }
        sum += row.Taxable;
        // The fixed lines advance the letter too, so a section after one lettered line and the
        // three fixed ones is labelled e).
        ++letter;
    }
    return sum;
}

double InsertDetailsOfPaymentForm16(ReportId reportId, const std::string& empId) {
    // The table names depend on the year and have to be part of the SQL text; the employee id is
    // bound as a parameter, so a quote in it does no harm.
    auto rs = context().TdsDatabase->OpenRecordset(
        "SELECT D.Amount, D.IT, D.Surcharge, D.Ecess, S.DepositDate, S.InstrumentNo, S.CustomId, "
        "S.PaidInBankId FROM " +
            certificateYearTable("DepositSalaryDetails") + " AS D INNER JOIN " +
            certificateYearTable("DepositSalary") +
            " AS S ON D.DepositId = S.DepositId WHERE D.EmpId = ?",
        empId);
    // The deposit date is compared as a date, whatever form the challan
    // entry stored it in; equal dates keep the database's order.
    struct Share {
        // Used for sorting only; it stays empty when the stored value is neither a date nor text.
        std::optional<vb::Date> date;
        vb::Variant dateValue, amount, it, surcharge, ecess, instrument, customId, bank;
    };
    std::vector<Share> shares;
    for (; !rs.Eof(); rs.MoveNext()) {
        Share s;
        s.dateValue = rs["DepositDate"];
        if (s.dateValue.isDate())
            s.date = s.dateValue.toDate();
        else if (s.dateValue.isString())
            s.date = vb::parseDate(s.dateValue.toString());
        // Writes text dates back as real dates, so DateOfPayment holds one form; a value without a
        // date goes out as it was stored.
        if (s.date) s.dateValue = *s.date;
        s.amount = rs["Amount"];
        s.it = rs["IT"];
        s.surcharge = rs["Surcharge"];
        s.ecess = rs["Ecess"];
        s.instrument = rs["InstrumentNo"];
        s.customId = rs["CustomId"];
        s.bank = rs["PaidInBankId"];
        shares.push_back(std::move(s));
    }
    std::stable_sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) {
        // Undated shares come after all dated ones and count as equal among themselves, which
        // keeps the ordering consistent as the sort requires.
        if (!a.date || !b.date) return a.date.has_value() && !b.date.has_value();
        return *a.date < *b.date;
    });

    db::Database& temp = *context().TempDatabase;
    double total = 0;
    for (const Share& s : shares) {
        // A Null amount is written as an empty Variant, unlike the tax columns, which become 0;
        // the total counts it as 0.
        const vb::Variant amount = s.amount.isNull() ? vb::Variant() : s.amount;
        db::insertRow(temp, "Form16Details",
                      {{"ReportId", static_cast<long>(reportId)},
                       {"DateOfPayment", s.dateValue},
                       {"BankDesc", GetBSRCode(NZ(s.bank, "").toString())},
                       {"ChequeNo", NZ(s.instrument, "")},
                       {"ChallanNo", NZ(s.customId, "")},
                       {"AmountPaid", amount},
                       {"IncomeTax", NZ(s.it, 0)},
                       {"Surcharge", NZ(s.surcharge, 0)},
                       {"Ecess", NZ(s.ecess, 0)}});
        total += NZ(s.amount, 0).toDouble();
    }
    return total;
}

}  // namespace tds
