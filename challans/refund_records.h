#pragma once
// The refunds of deducted tax of an assessment year: tblTDSAdjustments<AY>,
// one row per refund (TRA_PID), the amount stored negative, by employee,
// calendar month (MonthNo 1..12) and pay run (PaymentCode).
//
// Promises of this module:
// - every id, employee, month and pay code reaches SQL as a bound parameter;
// - a refund's save is one row written by one Update; a new refund takes the
//   next TRA_PID, a changed one keeps its id and employee;
// - errors of the database rise as vb::VbError.
#include <optional>
#include <string>

#include "platform/db/database.h"
#include "platform/vb/variant.h"

namespace tds {

// "tblTDSAdjustments" followed by the context's assessment year.
std::string refundTable();

// One refund as the entry window shows and stores it.
struct RefundRecord {
    std::string remarks;
    double amount = 0;  // negative for a refund
    int monthNo = 0;    // 1..12; 0 when the row holds none
    std::string paymentCode;
};

// The employee's refunds, for the list (all columns).
db::Recordset openRefundsOf(const std::string& empId);
void deleteRefund(const vb::Variant& id);
// The refund of that id; none when there is no such row.
std::optional<RefundRecord> readRefund(double id);
// Adds the refund under the next id when `id` is empty, else rewrites the
// refund of that id; the employee is written only for a new refund.
void saveRefund(std::optional<double> id, const std::string& empId, const RefundRecord& refund);

// True when the payroll month (YYYYMM) has a PayrollData row in the company database.
bool payrollMonthRecorded(const std::string& month);

// What limits a refund of one employee's pay run in a month: the tax
// deducted in it, what the challans have deposited of it, and the other
// refunds already recorded for it (as a positive amount).
struct RefundRoom {
    double deducted = 0;
    double deposited = 0;
    double refundedBefore = 0;
};
// `month` is the payroll month (YYYYMM) of `monthNo`; the refund of
// `ownId` (when one is being changed) is not counted among the others.
RefundRoom refundRoom(const std::string& empId, int monthNo, const std::string& month,
                      const std::string& payCode, std::optional<double> ownId);

}  // namespace tds
