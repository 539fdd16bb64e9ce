#pragma once
// The build of a quarter's return workbook (Form 24Q), apart from any window.
//
// A builder fills a workbook that holds the template FormatQ4.ss7: the
// deductor sheet from Company and the quarter's ReturnInfo row, the challan
// sheet and its deductee annexure from the six challan passes, and in the
// fourth quarter the salary annexure from a fresh projection of the year's
// employees. It reads the quarter dialog's choices (ReturnChoices) as they
// stand when it runs, and writes its progress texts into the label it is
// lent. The workbook window owns one builder over its grid; a test or a
// program may run one over a grid of its own.
//
// Errors: `AttachData` handles none itself, so a failing step ends the build
// there and rises to the caller; inside a challan pass or a salary row a
// failing step is shown as its description and the pass goes on.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/grid/spread.h"
#include "platform/ui/controls.h"
#include "platform/vb/collection.h"

namespace tds {

// What the quarter dialog chose for the return; the workbook window holds
// these as its public properties.
struct ReturnChoices {
    std::int16_t QuarterNo = 0;
    std::string vMonthString;            // the quarter's month values, "201504,201505,201506"
    std::string vMonthStringForInQuery;  // its calendar month numbers, "4,5,6"
    bool BAllEmployeesinAnnexure1 = false;
    bool BAllEmployees = false;
    bool BTaxableEmployees = false;
    bool BDontShowInvalidPAN = false;
    // Whether the dialog's higher-rate box is ticked; unset reads as unticked.
    std::function<bool()> HigherRateFlag;
};

// The six challan passes of a build, in the order they are made: the
// challans deposited for the quarter (BPaidDeductions), tax deducted but
// not deposited (BNotPaidDeductions), the nil challan (BNilChallan),
// challans of interest or penalty only (BOnlyInterestPenalty), challans of
// the quarter's interest or other amounts (QuarterlyIntrestChallan) and the
// salaries paid without deduction (BNilChallan_NotTdsDeducted).
enum class ChallanPass { Paid, NotPaid, Nil, InterestOnly, QuarterInterest, NotDeducted };

// One row of the table of payment and deduction dates, as the deductee rows read it.
struct PaymentDates {
    std::string dateOfPayment;
    std::string dateOfTaxDeduction;
};

class ReturnBuilder {
  public:
    // `workbook` and `choices` must outlive the builder.
    ReturnBuilder(grid::Spread& workbook, const ReturnChoices& choices);

    // The label the build writes its progress texts into (the projection's
    // and the salary rows'); a label of the builder's own until one is lent.
    void progressInto(ui::Label& label) { progress_ = &label; }
    ui::Label& progressLabel() { return *progress_; }

    // Reads the dates of payment and deduction saved in tbl_dates; a read
    // that fails rises, and the build then goes on without saved dates.
    void loadPaymentDates();
    // Lets go of what a build gathered (the saved dates, the salary row of
    // each employee, the challans added, the year's employees): the window
    // closing keeps only the builder itself.
    void releaseBuildState();
    // The dates saved for an employee and month; null when none were saved
    // or the table could not be read.
    const PaymentDates* paymentDates(const std::string& empId, long monthValue) const;

    // The build run: fills the sheets from the databases.
    void AttachData();
    // One challan pass.
    void HandleChallan(ChallanPass pass);

    // Forgets the last build: completed() and cancelled() are false until
    // the next build ends.
    void forgetBuild() { completed_ = cancelled_ = false; }
    // True once the build has run to its end; a cancelled or failed build
    // leaves it false.
    bool completed() const { return completed_; }
    // True when the quarter dialog's Cancel stopped the fourth-quarter
    // projection: no pass ran.
    bool cancelled() const { return cancelled_; }

    // The rows the build will write at the least, counted from the databases
    // before it runs (no projection, no grid), from the choices: the
    // deductee sheet's rows, its heading row included, and in the fourth
    // quarter the salary sheet's rows, its heading rows and one for each
    // employee met as a deductee. So a quarter too large for the workbook
    // it is handed over in is known before the long build.
    struct SheetRows {
        long deductees = 0;
        long salaries = 0;
    };
    SheetRows rowsAtLeast() const;

    grid::Spread& workbook() { return g_; }
    const ReturnChoices& choices() const { return choices_; }
    bool higherRateTicked() const { return choices_.HigherRateFlag && choices_.HigherRateFlag(); }

    // Build state, reset by AttachData and shared by the challan passes and
    // the salary rows.
    std::int16_t SalaryLastRow = 4;               // last row in use on the salary sheet
    std::int16_t SalaryHeaderRows = 4;            // a salary row's serial is its row less these
    vb::Collection SalaryRowByEmployee;           // "QelvarKey" + id -> the employee's salary row
    int ChallanSerial = 1;                        // the serial the next challan row receives
    int ChallanRowAdded = 0;                      // 1 once a pass appended a challan row
    int DeducteeRowAdded = 0;                     // 1 once a pass appended a deductee row
    vb::Collection ChallansAdded;                 // "QelvarKey" + DepositId -> DepositId
    std::string YearEmployeeIds;                  // the year's employees as quoted ids, quarter 4
    std::vector<std::string> QuarterMonthValues;  // vMonthString split at the commas

  private:
    grid::Spread& g_;
    const ReturnChoices& choices_;
    ui::Label ownProgress_{nullptr, "Label2"};
    ui::Label* progress_ = &ownProgress_;
    bool completed_ = false;
    bool cancelled_ = false;
    // The dates table by lower-case employee id and month value.
    std::unordered_map<std::string, PaymentDates> dates_;
};

}  // namespace tds
