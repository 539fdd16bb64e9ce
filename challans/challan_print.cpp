/*
 * Turns one stored challan into rows a report can print, then opens the preview. Checks come
 * first: the challan must still be stored and its rounded total must fit the form's digit groups,
 * or a message is shown and the work tables stay untouched. The challan is then copied to the Temp
 * database, read back from there and combined with company details, bank names and the total in
 * words into a single form row. The colour question comes last and picks the report. Databases and
 * year come from the shared context, which also receives the assessment year text.
 */
#include "challans/challan_print.h"

#include <cmath>

#include "challans/challan_records.h"
#include "challans/challan_register.h"
#include "core/amount_in_words.h"
#include "core/context.h"
#include "core/report_output.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// The form's six groups hold 2+2+2+1+1+1 digits, nine in all.
constexpr double kLargestPrintableTotal = 999999999;

// A field as the challan prints it: a date as the challan writes dates, any
// other value as its stored text.
std::string printedText(const vb::Variant& v) {
    return v.isDate() ? challanDateText(v) : NZText(v);
}

// The name of the employer's bank `bankId`, read where the banks are kept
// (the company database), so that a bank added while the register is open
// prints too; empty when there is no such bank.
std::string bankName(const vb::Variant& bankId) {
    // A challan without a bank needs no query; its bank name prints empty.
    if (bankId.isNull() || bankId.isEmpty()) return {};
    auto bank = context().CompanyDatabase->OpenRecordset(
        "Select CBankDescription from [CompanyBank] where CBankId=?", bankId);
    return bank.Eof() ? std::string() : printedText(bank["CBankDescription"]);
}

// The person's answer to the colour question: its leading number, rounded
// half to even; an empty answer and Cancel count 0.
long colourAnswer(const std::string& answer) {
    // nearbyint does the half-to-even step in the default rounding mode, so 0.5 gives 0 and 1.5
    // gives 2; lround then merely converts a whole number.
    return std::lround(std::nearbyint(vb::Val(answer)));
}

}  // namespace

// Works on the digits as text. For 1234567 the tail is "567" and the head "1234", padded to
// "--1234", which gives the groups "--", "12", "34", "5", "6", "7". The total must not be negative
// or have more than nine digits, because a head longer than six characters would lose its end.
std::array<std::string, 6> ChallanDigitWords(double total) {
    const std::string digits = vb::NumberText(RoundOff(total, 0));
    std::array<std::string, 6> groups;
    if (digits.size() > 3) {
        const std::string tail = digits.substr(digits.size() - 3);
        std::string head = digits.substr(0, digits.size() - 3);
        // Dashes rather than zeros fill the front: 1234 has the head "1", padded to "-----1", so
        // the thousands group is "-1" and reads One.
        if (head.size() < 6) head = std::string(6 - head.size(), '-') + head;
        groups = {head.substr(0, 2), head.substr(2, 2), head.substr(4, 2),
                  tail.substr(0, 1), tail.substr(1, 1), tail.substr(2, 1)};
    } else {
        // Short totals are padded with zeros to three digits: 5 becomes "005". Those leading zeros
        // end up as "-" because no group before them has a value.
        const std::string tail = std::string(3 - digits.size(), '0') + digits;
        groups = {"-", "-", "-", tail.substr(0, 1), tail.substr(1, 1), tail.substr(2, 1)};
    }
    std::array<std::string, 6> words;
    // A zero group comes back as "-", which the next loop relies on. That loop must run left to
    // right, since a group it has changed counts as filled for the next one: in 1000500 the Five
    // turns the tens to ZERO, and that in turn the units.
    for (std::size_t i = 0; i < 6; ++i) words[i] = AmountInWords(vb::Variant(groups[i]));
    // Zero groups after the first group that is not zero read zero.
    for (std::size_t i = 1; i < 6; ++i)
        if (words[i] == "-" && words[i - 1] != "-") words[i] = i < 3 ? "zero" : "ZERO";
    // Cuts the word "rupees" out of each group in any letter case. The search runs on a lower-case
    // copy while the characters are taken from the original, so both must keep the same positions.
    for (auto& w : words) {
        std::string cleaned;
        const std::string lower = vb::LCase(w);
        for (std::size_t i = 0; i < w.size();) {
            if (lower.compare(i, 6, "rupees") == 0) {
                i += 6;
            } else {
                cleaned += w[i++];
            }
        }
        w = cleaned;
    }
    return words;
}

// Expects the context's databases, assessment year and financial year dates to be set. The
// refusals return before the first write; after it, an empty result means the colour answer was
// neither 0 nor 1.
std::optional<std::string> PrepareChallanPrint(std::int32_t depositId) {
    Context& c = context();
    const std::string& title = c.ApplicationTitle;
    db::Database& temp = *c.TempDatabase;
    auto stored = c.TdsDatabase->OpenRecordset(
        "Select GrossAmount from " + depositTable(c.AssessmentYear) + " where DepositId=?",
        depositId);
    if (stored.Eof()) {
        ui::MsgBox("The selected challan is no longer stored.", ui::vbExclamation, title);
        return std::nullopt;
    }
    // The total prints as stored; only its words are in whole rupees.
    const double gross = NZAmount(stored["GrossAmount"]);
    // Rounding comes before the size check because it can add a digit: 999999999.50 becomes
    // 1000000000 and is refused.
    const double wholeRupees = RoundOff(gross, 0);
    if (std::fabs(wholeRupees) > kLargestPrintableTotal) {
        ui::MsgBox("The challan's total of Rs. " + vb::NumberText(wholeRupees) +
                       " has more than nine digits and cannot be written on the challan.",
                   ui::vbExclamation, title);
        return std::nullopt;
    }

    // Rows of an earlier print are removed first, so the report finds one challan.
    temp.Execute("Delete * from DepositSalary");
    std::string target = "DepositSalary";
    CopyTableToTempDB(depositTable(c.AssessmentYear), "DepositId", std::to_string(depositId), "",
                      target);
    auto company = c.CompanyDatabase->OpenRecordset("Select * from Company");
    // Without a company row the deductor's fields print empty instead of being read past the end.
    auto companyText = [&](const char* f) {
        return company.Eof() ? std::string() : printedText(company[f]);
    };
    // Both years move on by one: April 2015 to March 2016 gives "2016-2017".
    c.AssessmentYearText = std::to_string(vb::Year(c.FinancialYearStart) + 1) + "-" +
                           std::to_string(vb::Year(c.FinancialYearEnd) + 1);
    temp.Execute("Delete * from [269]");
    // Reads the copy, so it has to follow CopyTableToTempDB.
    auto ch = temp.OpenRecordset("Select * from DepositSalary where DepositId=?", depositId);
    const auto words = ChallanDigitWords(wholeRupees);
    // Two date names cross over here: the form's ChequeDate is the challan's DateOfPayment, while
    // the form's DateofPayment is its DateOfIncomePayment. The deposit date goes to lastdate.
    db::insertRow(temp, "269",
                  {{"RefNo", "C-" + std::to_string(271)},
                   {"TDANo", companyText("TAN")},
                   {"AY", c.AssessmentYearText},
                   {"AO", vb::null},
                   {"Name", vb::UCase(companyText("Name"))},
                   {"Flat", companyText("Flat")},
                   {"Premises", companyText("Premise")},
                   {"Road", companyText("Road")},
                   {"Area", companyText("Area")},
                   {"Town", companyText("Town")},
                   {"State", companyText("State")},
                   {"pin", companyText("PinCode")},
                   {"PAN", companyText("PAN")},
                   {"NatureOfPayment", "Salary"},
                   {"Code", GetCode("192")},
                   {"Section", "192"},
                   {"DateofPayment", printedText(ch["DateOfIncomePayment"])},
                   {"IT", NZAmount(ch["IncomeTax"])},
                   {"Surchare", NZAmount(ch["Surcharge"])},
                   {"ECess", NZAmount(ch["Ecess"])},
                   {"Interest", NZAmount(ch["InterestAmount"])},
                   {"Penalty", NZAmount(ch["PenaltyAmount"])},
                   {"Others", NZAmount(ch["OtherTax"])},
                   {"Total", gross},
                   {"Crores", words[0]},
                   {"Lacs", words[1]},
                   {"Thousands", words[2]},
                   {"Hundreds", words[3]},
                   {"Tens", words[4]},
                   {"Units", words[5]},
                   {"ChequeNo", printedText(ch["InstrumentNo"])},
                   {"ChequeDate", printedText(ch["DateOfPayment"])},
                   {"DrawnOn", bankName(ch["DrawnOnBankId"])},
                   {"IntoBankName", bankName(ch["PaidInBankId"])},
                   {"lastdate", printedText(ch["DepositDate"])},
                   {"NonResident", "No"}});
    // Any answer but 0 or 1 ends the print quietly; the work tables keep
    // what was just written.
    const long answer = colourAnswer(
        ui::InputBox("To print Color Challan enter 1, other wise enter 0", "Challan Type", "0"));
    if (answer == 0) return std::string("Challan281");
    if (answer == 1) return std::string("Challan281Color");
    return std::nullopt;
}

void PrintChallan(std::int32_t depositId) {
    const auto report = PrepareChallanPrint(depositId);
    // No preview opens when the preparation was refused or ended by the answer.
    if (!report) return;
    const Context& c = context();
    ShowReport(c.CompanyName, c.CompanyAddress, {}, "Challan 281", c.TempDatabase, *report, 0, "",
               false);
}

}  // namespace tds
