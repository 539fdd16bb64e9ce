/*
 * Builds the keyed list of pay codes and decides whether full-and-final rows are filtered out of a
 * month, from AOPSettings and SupplimentaryPayments in the company database. GetFNFPaymentFilter
 * asks GetFNFPayMasterCode which code to look for, and that lookup inserts a row when it finds
 * none, so building a filter can write to the database.
 */
#include "selection/pay_codes.h"

#include <memory>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"
#include "selection/list_utilities.h"

namespace tds {
namespace {

void addPayCode(vb::Collection& codes, const std::string& code, const vb::Variant& description) {
    auto item = std::make_shared<ClsColValue>();
    item->Key(std::string(kListKeyPrefix) + code);
    item->value(description.toString());
    // The key is copied out first because the item is moved away in the next call.
    std::string key = item->Key();
    codes.Add(vb::Variant(std::shared_ptr<vb::Object>(std::move(item))), key);
}

}  // namespace

vb::Collection GetPaymentTypeCollection() {
    db::Database& company = handedDatabase(HostDatabase::Company);
    vb::Collection codes;
    addPayCode(codes, "P", "Monthly Salary");
    db::Recordset runs =
        company.OpenRecordset("Select * from AOPSettings where MonthlyProcessing <> 0");
    for (; !runs.Eof(); runs.MoveNext())
        addPayCode(codes, runs["AOPSetting_PID"].toString(), runs["Description"]);
    runs.Close();
    db::Recordset payments = company.OpenRecordset("Select * from SupplimentaryPayments");
    for (; !payments.Eof(); payments.MoveNext())
        addPayCode(codes, payments["PayMasterCode"].toString(), payments["PaymentDescripttion"]);
    payments.Close();
    return codes;
}

std::string GetFNFPayMasterCode() {
    db::Database& company = handedDatabase(HostDatabase::Company);
    db::Recordset rs = company.OpenRecordset("Select * from SupplimentaryPayments where FNF <> 0");
    std::string code;
    if (!rs.Eof()) {
        code = rs["PayMasterCode"].toString();
    } else {
        // Mid drops the first character, so P1, P7 and P2 give 7 and the new code is P8.
        int next =
            GetMaxFieldValue("val(Mid(PayMasterCode,2))", "SupplimentaryPayments", company) + 1;
        code = "P" + std::to_string(next);
        rs.AddNew();
        rs("PayMasterCode").Value(code);
        rs("FNF").Value(true);
        rs("System").Value(true);
        rs("PaymentDescripttion").Value("Full & Final Settlement");
        rs.Update();
    }
    rs.Close();
    return code;
}

std::string GetFNFPaymentFilter(const std::string& selectedPayCodes, bool hideFnfRecords,
                                bool whereInsteadOfAnd, bool forceFnfRecords) {
    if (forceFnfRecords) return {};
    if (!hideFnfRecords) {
        // Commas at both ends make the search match whole codes: 'P','P80' becomes ,P,P80, which
        // does not contain ,P8, although P80 starts with it.
        const std::string enclosed = "," + vb::Replace(selectedPayCodes, "'", "") + ",";
        if (vb::InStr(enclosed, "," + GetFNFPayMasterCode() + ",", true) > 0) return {};
    }
    return std::string(whereInsteadOfAnd ? " where " : " and ") + " ForFNF=False";
}

}  // namespace tds
