/*
 * Reads, checks and stores the salary payment and tax deduction dates of employees for a payroll
 * month. Saving runs the date check over every row before its transaction opens, so one bad date
 * stops the whole list. The bounds of the year are taken from the context's assessment year at
 * each check. The payroll queries use the database handed to them, while loading and saving use
 * the TDS database of the context.
 */
#include "return_support/payment_dates.h"

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {

// The month is part of a table name, which a query parameter cannot supply, so it goes in as text:
// "201505" reads paymaster201505. The sort text is appended as it stands and must be empty or a
// clause that may follow the join.
std::string paymentDatesEmployeesSql(const std::string& month,
                                     const std::string& sortKeysOnlyEmpIdName) {
    return "Select Paymaster" + month + ".*, Employee.* from paymaster" + month +
           " inner join employee on paymaster" + month + ".EmpId=Employee.EmpId " +
           sortKeysOnlyEmpIdName;
}

db::Recordset openPayrollMonth(db::Database& temp, long monthValue) {
    return temp.OpenRecordset(kPayrollMonthSql, monthValue);
}

db::Recordset openPaymentDatesEmployees(db::Database& temp, const std::string& month,
                                        const std::string& sortKeysOnlyEmpIdName) {
    return temp.OpenRecordset(paymentDatesEmployeesSql(month, sortKeysOnlyEmpIdName));
}

std::pair<vb::Date, vb::Date> financialYearDays() {
    // The first four characters give the year in which the financial year ends: 2016 gives 1 April
    // 2015 to 31 March 2016.
    const long year = static_cast<long>(vb::Val(vb::Left(context().AssessmentYear, 4)));
    return {vb::DateSerial(year - 1, 4, 1), vb::DateSerial(year, 3, 31)};
}

std::string paymentDateProblem(const std::string& text, bool taxDeduction,
                               const std::string& empId) {
    // A text of spaces counts as no date.
    if (vb::Trim(text).empty()) return "";
    const char* which = taxDeduction ? "date of tax deduction" : "date of payment";
    const auto [first, last] = financialYearDays();
    const auto date = vb::parseDate(text);
    if (!date)
        return std::string("The ") + which + " \"" + text + "\" of employee " + empId +
               " is not a date.";
    // Tested first, so a tax date too early also gets the message with both bounds. With the year
    // ending on 31 March 2016, 5 April 2016 is refused here but accepted as a date of payment.
    if (taxDeduction && (*date < first || *date > last))
        return std::string("The ") + which + " " + text + " of employee " + empId +
               " is not in the financial year " + vb::dateText(first) + " to " +
               vb::dateText(last) + ".";
    if (*date < first)
        return std::string("The ") + which + " " + text + " of employee " + empId +
               " is before the financial year, which begins on " + vb::dateText(first) + ".";
    return "";
}

namespace {

// Turns the message into an exception, so the first problem ends the save.
void checkDate(const std::string& text, bool taxDeduction, const std::string& empId) {
    const std::string problem = paymentDateProblem(text, taxDeduction, empId);
    if (!problem.empty()) throw vb::VbError(vb::kInvalidProcedureCall, problem);
}
}  // namespace

PaymentDateRow loadPaymentDates(const std::string& empId, long monthValue) {
    db::Recordset rs =
        context().TdsDatabase->OpenRecordset("Select * from tbl_dates where EmpId=? and Monthval=?",
                                             empId, static_cast<std::int32_t>(monthValue));
    if (rs.Eof()) return {empId, "", ""};
    return {empId, NZText(rs["DateOfPayment"]), NZText(rs["DateOfTaxDeduction"])};
}

void savePaymentDates(long monthValue, const std::vector<PaymentDateRow>& rows) {
    for (const PaymentDateRow& row : rows) {
        checkDate(row.dateOfPayment, false, row.empId);
        checkDate(row.dateOfTaxDeduction, true, row.empId);
    }
    db::Database& tds = *context().TdsDatabase;
    const vb::Variant month(static_cast<std::int32_t>(monthValue));
    db::inTransaction(tds, [&] {
        for (const PaymentDateRow& row : rows) {
            db::Recordset rs = tds.OpenRecordset(
                "Select * from tbl_dates where EmpId=? and Monthval=?", row.empId, month);
            // The key fields are written only for a new row; an existing one keeps its own.
            if (rs.Eof()) {
                rs.AddNew();
                rs("EmpId").Value(vb::Variant(row.empId));
                rs("Monthval").Value(month);
            } else {
                rs.Edit();
            }
            // Written even when empty, so clearing a date in the list also clears the saved one.
            rs("DateOfPayment").Value(vb::Variant(row.dateOfPayment));
            rs("DateOfTaxDeduction").Value(vb::Variant(row.dateOfTaxDeduction));
            rs.Update();
        }
    });
}

}  // namespace tds
