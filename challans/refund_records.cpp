/*
 * Reads, writes and deletes refund rows and gathers the sums that limit a refund. The table name
 * is built from the context's assessment year on each call, so the context must be set up first.
 * saveRefund writes what it is given: the caller settles the sign, checks the month with
 * payrollMonthRecorded and compares the amount with refundRoom beforehand.
 */
#include "challans/refund_records.h"

#include "core/context.h"
#include "core/table_services.h"
#include "core/value_helpers.h"
#include "platform/vb/numeric.h"

namespace tds {

std::string refundTable() {
    return "tblTDSAdjustments" + context().AssessmentYear;
}

db::Recordset openRefundsOf(const std::string& empId) {
    return context().TdsDatabase->OpenRecordset("Select * from " + refundTable() + " where Empid=?",
                                                empId);
}

void deleteRefund(const vb::Variant& id) {
    context().TdsDatabase->Execute("Delete * from " + refundTable() + " where TRA_PID=?", id);
}

std::optional<RefundRecord> readRefund(double id) {
    auto rs = context().TdsDatabase->OpenRecordset(
        "Select * from " + refundTable() + " where TRA_PID=?", id);
    // No field may be read when there is no row. In a row that exists, Null texts become "" and
    // Null numbers become 0.
    if (rs.Eof()) return std::nullopt;
    RefundRecord r;
    r.remarks = NZ(rs["Remarks"], "").toString();
    r.amount = NZAmount(rs["Amount"]);
    r.monthNo = static_cast<int>(NZAmount(rs["MonthNo"]));
    r.paymentCode = NZ(rs["PaymentCode"], "").toString();
    return r;
}

void saveRefund(std::optional<double> id, const std::string& empId, const RefundRecord& refund) {
    db::Database& tds = *context().TdsDatabase;
    db::Recordset rs;
    double key = 0;
    if (!id) {
        // GetMaxValue supplies the next free id, not the highest one in use; the first refund gets
        // 1.
        key = vb::Val(GetMaxValue("", refundTable(), "TRA_PID"));
        rs = tds.OpenRecordset("Select * from " + refundTable() + " where TRA_PID=?", key);
        rs.AddNew();
        rs("Empid").Value(empId);
    } else {
        key = *id;
        rs = tds.OpenRecordset("Select * from " + refundTable() + " where TRA_PID=?", key);
        rs.Edit();
    }
    rs("TRA_PID").Value(key);
    rs("Remarks").Value(refund.remarks);
    rs("Amount").Value(refund.amount);
    rs("MonthNo").Value(refund.monthNo);
    rs("PaymentCode").Value(refund.paymentCode);
    rs.Update();
    rs.Close();
}

bool payrollMonthRecorded(const std::string& month) {
    // Monthval is compared as a number, so "201504" is bound as 201504.
    return !context()
                .CompanyDatabase
                ->OpenRecordset("Select * from PayrollData where Monthval=?", vb::Val(month))
                .Eof();
}

RefundRoom refundRoom(const std::string& empId, int monthNo, const std::string& month,
                      const std::string& payCode, std::optional<double> ownId) {
    Context& cx = context();
    RefundRoom room;
    // Each payroll month has its own table, such as PayDetails201504. Table and column names
    // cannot be bound as parameters, so they are joined into the text. A sum over no rows is Null
    // and becomes 0, which leaves no room for a refund.
    room.deducted =
        NZAmount(cx.TempDatabase
                     ->OpenRecordset("Select Sum([" + cx.T30Column + "]) from PayDetails" + month +
                                         " where EmpId=? and PayCode=?",
                                     empId, payCode)
                     .Fields(0)
                     .Value());
    room.deposited = NZAmount(cx.TdsDatabase
                                  ->OpenRecordset("Select Sum(Amount) from DepositSalaryDetails" +
                                                      cx.AssessmentYear +
                                                      " where EmpId=? and MonthNo=? and Paycode=?",
                                                  empId, monthNo, payCode)
                                  .Fields(0)
                                  .Value());
    // Refunds are stored negative, so the sum is turned round: -1200 becomes 1200. Without an
    // ownId, -1 is compared instead, an id the numbering from 1 upwards does not reach, so every
    // matching row counts.
    room.refundedBefore = -NZAmount(
        cx.TdsDatabase
            ->OpenRecordset("Select Sum(Amount) from " + refundTable() +
                                " where Empid=? and MonthNo=? and PaymentCode=? and TRA_PID<>?",
                            empId, monthNo, payCode, ownId ? *ownId : -1.0)
            .Fields(0)
            .Value());
    return room;
}

}  // namespace tds
