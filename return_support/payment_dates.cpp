#include "return_support/payment_dates.h"

#include "core/context.h"
#include "platform/db/database.h"

namespace tds {

namespace {
std::string textOf(const vb::Variant& v) {
    return v.isNull() || v.isEmpty() ? std::string() : v.toString();
}
}  // namespace

PaymentDateRow loadPaymentDates(const std::string& empId, long monthValue) {
    db::Recordset rs =
        context().TdsDatabase->OpenRecordset("Select * from tbl_dates where EmpId=? and Monthval=?",
                                             empId, static_cast<std::int32_t>(monthValue));
    if (rs.Eof()) return {empId, "", ""};
    return {empId, textOf(rs["DateOfPayment"]), textOf(rs["DateOfTaxDeduction"])};
}

void savePaymentDates(long monthValue, const std::vector<PaymentDateRow>& rows) {
    db::Database& tds = *context().TdsDatabase;
    const vb::Variant month(static_cast<std::int32_t>(monthValue));
    db::inTransaction(tds, [&] {
        for (const PaymentDateRow& row : rows) {
            db::Recordset rs = tds.OpenRecordset(
                "Select * from tbl_dates where EmpId=? and Monthval=?", row.empId, month);
            if (rs.Eof()) {
                rs.AddNew();
                rs("EmpId").Value(vb::Variant(row.empId));
                rs("Monthval").Value(month);
            } else {
                rs.Edit();
            }
            rs("DateOfPayment").Value(vb::Variant(row.dateOfPayment));
            rs("DateOfTaxDeduction").Value(vb::Variant(row.dateOfTaxDeduction));
            rs.Update();
        }
    });
}

}  // namespace tds
