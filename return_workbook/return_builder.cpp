// The build run of a return workbook and the dates table it reads.
#include "return_workbook/return_builder.h"

#include "core/context.h"
#include "core/progress.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"
#include "projection/projection_run.h"
#include "return_workbook/annexure2.h"
#include "return_workbook/deductor_sheet.h"
#include "return_workbook/pan_rules.h"
#include "return_workbook/return_columns.h"
#include "return_workbook/return_lists.h"

namespace tds {

namespace {

// The key of a dates row: the lower-case employee id (ids compare without
// regard to case) and the month value.
std::string datesKey(const std::string& empId, long monthValue) {
    return vb::LCase(empId) + "|" + std::to_string(monthValue);
}

}  // namespace

ReturnBuilder::ReturnBuilder(grid::Spread& workbook, const ReturnChoices& choices)
    : g_(workbook), choices_(choices) {}

void ReturnBuilder::loadPaymentDates() {
    dates_.clear();
    db::Recordset rs = context().TdsDatabase->OpenRecordset("Select * from tbl_dates");
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variant month = rs["Monthval"];
        if (month.isNull()) continue;
        const std::string key = datesKey(NZText(rs["EmpId"]), static_cast<long>(month.toDouble()));
        if (dates_.count(key)) continue;  // the first row found counts
        dates_[key] = {NZText(rs["DateOfPayment"]), NZText(rs["DateOfTaxDeduction"])};
    }
}

void ReturnBuilder::releaseBuildState() {
    // Swapped with empty ones, so that their storage goes as well.
    std::unordered_map<std::string, PaymentDates>().swap(dates_);
    SalaryRowByEmployee = vb::Collection();
    ChallansAdded = vb::Collection();
    std::string().swap(YearEmployeeIds);
    std::vector<std::string>().swap(QuarterMonthValues);
}

const PaymentDates* ReturnBuilder::paymentDates(const std::string& empId, long monthValue) const {
    auto it = dates_.find(datesKey(empId, monthValue));
    return it == dates_.end() ? nullptr : &it->second;
}

void ReturnBuilder::AttachData() {
    Context& cx = context();
    completed_ = false;
    cancelled_ = false;
    QuarterMonthValues = choices_.vMonthString.empty() ? std::vector<std::string>{}
                                                       : vb::Split(choices_.vMonthString, ",");
    SalaryLastRow = 4;
    SalaryHeaderRows = 4;
    SalaryRowByEmployee = vb::Collection();
    YearEmployeeIds.clear();

    fillDeductorSheet(g_, choices_.QuarterNo);

    g_.Sheet(ret::sheet::Deductees);
    g_.MaxRows(2);
    g_.Sheet(ret::sheet::Challans);
    g_.MaxRows(2);
    ChallanSerial = 1;
    ChallanRowAdded = 0;
    DeducteeRowAdded = 0;

    cx.TempDatabase->Execute("Delete * from ProjectionMaster");
    cx.TempDatabase->Execute("Delete * from ProjectionReport");

    if (choices_.QuarterNo == 4) {
        const std::string ids = annexureIIRoutines().ReturnYearlyEmpIds(*this);
        if (!ids.empty()) {
            YearEmployeeIds = ids;
            cx.PassedEmpsFilter = " where empid in (" + ids + ")";
            RunTaxProjection({.reimbursementLimit = true, .previousEmployerIncome = true},
                             LabelProgress(*progress_));
            if (cx.ProjectionCancelled) {
                cancelled_ = true;  // the window marks its caption
                return;
            }
        }
    }

    ChallansAdded = vb::Collection();
    HandleChallan(ChallanPass::Paid);
    HandleChallan(ChallanPass::NotPaid);
    HandleChallan(ChallanPass::InterestOnly);
    if (choices_.BAllEmployeesinAnnexure1) HandleChallan(ChallanPass::NotDeducted);
    if (ChallanRowAdded == 0) HandleChallan(ChallanPass::Nil);
    HandleChallan(ChallanPass::QuarterInterest);

    // Without the year's employees there is nobody to add to the salary rows.
    if (choices_.QuarterNo == 4 && !YearEmployeeIds.empty())
        annexureIIRoutines().PutBalanceEmpSalaryRecords(*this);

    if (ChallanRowAdded == 1) {
        g_.Sheet(ret::sheet::Challans);
        g_.DeleteRows(2, 1);
        g_.MaxRows(g_.MaxRows() - 1);
    }
    if (DeducteeRowAdded == 1) {
        g_.Sheet(ret::sheet::Deductees);
        g_.DeleteRows(2, 1);
        g_.MaxRows(g_.MaxRows() - 1);
    }
    // Shown as the return hands them over.
    PansAndTanInCapitals(g_);
    completed_ = true;
}

}  // namespace tds
