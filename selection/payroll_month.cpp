/*
 * Looks the month up in PayrollData of the context's Temp database, where one matching row is
 * enough; an unset database raises the object-not-set error before the query is opened.
 */
#include "selection/payroll_month.h"

#include "core/context.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"

namespace tds::selection {

bool PayrollMonthExists(std::string_view yyyymm) {
    auto& temp = context().TempDatabase;
    if (!temp)
        throw vb::VbError(vb::kObjectNotSet, "Object variable or With block variable not set");
    db::Recordset rs = temp->OpenRecordset("Select * from PayrollData where Monthval=?",
                                           vb::Val(std::string(yyyymm)));
    bool exists = !rs.Eof();
    rs.Close();
    return exists;
}

}  // namespace tds::selection
