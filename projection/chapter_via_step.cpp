/*
 * Works out one employee's chapter deductions from declarations, settings and result rows already
 * written, so the steps that fill T2, T3, T6 and T14 have to run first. The sum of the 80C items
 * is stored as T11-29 before anything else; the section loop then asks ChapterVIA for each head's
 * claimed and allowed amounts, and the 80C group reads T11-29 back to share one limit. ChapterVIA
 * also carries the text of the latest look-up, which becomes the text of the section's row. The
 * sections, the group and the closing rows are written as one unit.
 */
#include "projection/chapter_via_step.h"

#include <exception>
#include <vector>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "projection/declaration_lookups.h"
#include "projection/engine_state.h"
#include "projection/exemption_rules.h"
#include "projection/result_rows.h"
#include "projection/run_tables.h"

namespace tds {
namespace {

constexpr double k80CLimit = 150000;
constexpr double k80CCFLimit = 20000;
constexpr double k80CCGLimit = 25000;
// Unlike its neighbours this is no cap on a deduction: income above it rules the section out
// altogether.
constexpr double k80CCGIncomeLimit = 1200000;
constexpr double k80TTALimit = 10000;
constexpr double k80CCD1BLimit = 50000;

double leastOf(double a, double b) {
    return GetMinValue({vb::Variant(a), vb::Variant(b)});
}

// A projection setting as a mark: no row or an empty value is false.
bool settingMark(const std::string& empId, const std::string& field) {
    // GetProjectionInformation catches its own errors and answers with an empty value, so a field
    // name that the table does not have reads as false here, without a message.
    const vb::Variant v = GetProjectionInformation(empId, field);
    if (v.isEmpty() || v.isNull()) return false;
    if (v.isString() && v.toString().empty()) return false;
    return v.toBool();
}

// One deduction with its detail row for the sheet (months 0, no flags).
void addDeductionRow(const std::string& empId, const std::string& code, double claimed,
                     double allowed, const std::string& extraText, const std::string& description,
                     const std::string& group) {
    // The result row and the detail row belong together; calling this inside the unit keeps one
    // from being left without the other after an error.
    UpdateToProjection(code, claimed, allowed, extraText, empId, false);
    UpdateToProjDetail(empId, MonthAmounts{}, claimed, allowed, MonthFlags{}, code, description,
                       group, true, *context().TempDatabase);
}

class ChapterVIA {
  public:
    // The choice between declared and actual amounts is taken once, so that all look-ups of one
    // run add up the same column.
    explicit ChapterVIA(const std::string& empId)
        : empId_(empId), declared_(engineState().ConsiderDeclaredInvestments) {}

    // The amount claimed and allowed of one section of [11]; false when the
    // table does not list the section (nothing claimed).
    void section(long id, double& claimed, double& allowed) {
        std::string scratch;  // the mediclaim and disabled-dependant look-ups keep the description
        // A case that returns without setting the amounts leaves the caller's values as they were,
        // so the caller has to pass both in as 0.
        switch (id) {
            // The limits are applied inside the rule, so claimed is already the limited amount and
            // both columns agree: 30000 own with 40000 senior gives 55000 in each.
            case 2: {
                const double own = declaredAmount("T11-2(OwnMediclaim)", scratch);
                const double others = declaredAmount("T11-2(OthersMediclaim)", scratch);
                const double senior = declaredAmount("T11-2(SeniorCitizenMediclaim)", scratch);
                claimed = GetMediclaimDeduction(true, own, others, senior, empId_);
                allowed = claimed;
                return;
            }
            case 3: {
                const double deposited = declaredAmount("T11-3(AmountDeposited)", scratch);
                const double expended = declaredAmount("T11-3(AmountExpended)", scratch);
                // Deposits and expenses count as one sum. The result is not that sum: 10000 gives
                // 75000, or 125000 with the severe mark.
                claimed = GetDisabledDependentDeduction(deposited + expended,
                                                        settingMark(empId_, "Severe80DD"));
                allowed = claimed;
                return;
            }
            case 4: {
                const double spent = declaredAmount("T11-4(AmountSpent)", description_);
                // Each look-up clears the text before filling it, so the row shows the text of the
                // insurance head, not that of the amount spent.
                const double insurance = declaredAmount("T11-4(InsuranceRecieved)", description_);
                claimed = GetSpecifiedDiseaseDeduction(spent, insurance,
                                                       settingMark(empId_, "Paid80DDB"), "RESIDENT",
                                                       settingMark(empId_, "VerySeniorPaid80DDB"));
                allowed = claimed;
                return;
            }
            case 5:
                claimed =
                    GetDeductionInFull(declaredAmount("T11-5(LoanAndInterest)", description_));
                allowed = claimed;
                return;
            case 6: {
                const double full = declaredAmount("T11-6-1", description_);
                const double half = declaredAmount("T11-6-22", description_);
                // The first head counts in full, the second by half: 10000 under each gives 20000
                // claimed and 10000 + 5000 = 15000 allowed.
                claimed = full + half;
                allowed = full + half * 50 / 100;
                return;
            }
            case 7: {
                const double rent = declaredAmount("T11-6-7", description_);
                // An amount declared directly wins and is taken as it stands. Only without one is
                // the deduction worked out from the rent paid and the income.
                if (rent > 0) {
                    claimed = rent;
                } else {
                    const double rentPaid = declaredAmount("T11-6-7_80GGRentPaid", description_);
                    claimed = GetRentPaidDeduction(incomeBeforeDeductions(), rentPaid);
                }
                allowed = claimed;
                return;
            }
            case 8:
                claimed = allowed = declaredAmount("T11-6-8", description_);
                return;
            case 9:
                claimed = allowed = declaredAmount("T11-9", description_);
                return;
            // No declaration is read, only the two settings. The text is therefore set by hand;
            // otherwise the row would show that of an earlier section.
            case 28:
                claimed = GetSelfDisabilityDeduction(settingMark(empId_, "PhysicallyHandi80U"),
                                                     settingMark(empId_, "PhysicallySever80U"));
                allowed = claimed;
                description_ = "Section 80U";
                return;
            case 33: {
                const double amount = declaredAmount("T11-33", description_);
                // Above the income limit both amounts stay 0 and no row is written; an income of
                // exactly 1200000 still qualifies. Within it half the amount counts, up to the
                // cap: 60000 gives 30000, held to 25000.
                if (CheckNegative(incomeBeforeDeductions()) > k80CCGIncomeLimit) return;
                claimed = leastOf(amount / 2, k80CCGLimit);
                allowed = claimed;
                return;
            }
            case 34: {
                const double amount = declaredAmount("T11-34", description_);
                claimed = amount;
                // With basic and dearness of 400000, a declared 60000 stays as claimed while 40000
                // is allowed.
                allowed = leastOf(amount, tenPercentOfSalary());
                return;
            }
            case 35: {
                const double amount = declaredAmount("T11-35", description_);
                claimed = amount;
                allowed = leastOf(amount, k80TTALimit);
                return;
            }
            case 36:
                // Only the text is fetched; the amounts stay 0, so the caller writes no row.
                declaredAmount("T11-36", description_);
                return;
            case 37: {
                const double amount = declaredAmount("T11-37", description_);
                claimed = amount;
                allowed = leastOf(amount, k80CCD1BLimit);
                return;
            }
            default:
                return;
        }
    }

    double declaredAmount(const std::string& head, std::string& description) {
        // The pattern argument is false, so only rows with exactly this head count, not its
        // sub-codes.
        return GetDeclaredAmount(head, false, description, empId_, declared_);
    }

    // Income from salary, house property and other sources: the gross total
    // income before the chapter's deductions.
    double incomeBeforeDeductions() const {
        // A house property loss is negative and lowers the sum: 600000 - 150000 + 50000 = 500000.
        return TaxableOf("T2", empId_) + TaxableOf("T3", empId_) + TaxableOf("T6", empId_);
    }

    // 10% of basic salary and dearness allowance.
    double tenPercentOfSalary() const {
        double total = 0, taxable = 0, basic = 0, dearness = 0;
        GetValueFromTbl("T2-1-1", total, taxable, empId_);
        // The Total column is used, not Taxable. Both calls fill the same variables, so basic has
        // to be copied out before the second one.
        basic = total;
        GetValueFromTbl("T2-1-2", total, taxable, empId_);
        dearness = total;
        return 10.0 / 100 * (basic + dearness);
    }

    const std::string& description() const { return description_; }
    // Lets the 80C group's look-ups write into the same text. The group's rows carry fixed texts,
    // so it is not read again after the sections.
    std::string& descriptionRef() { return description_; }

  private:
    std::string empId_;
    bool declared_;
    std::string description_;
};

}  // namespace

void projDeduction80CC_80U(const std::string& empId) {
    db::Database& temp = *context().TempDatabase;
    // 1. The 80C items: every investment item the investment step wrote.
    const double items80C = SumOfResults(empId, "T14-*").Taxable;
    // Written outside the unit, so this row stays when the unit is undone. The 80C group reads its
    // Taxable back below.
    UpdateToProjection("T11-29", items80C, items80C, "80C", empId, false);

    const TrapSite site{.procedure = "projDeduction80CC_80U", .module = "Module2"};
    ChapterVIA chapter(empId);
    // The mark shown in the error message. It lives outside the try blocks and the lambda changes
    // it by reference, so the handler sees the last step reached.
    int line = 100;

    // 2. The sections of [11], in stored order. A head table that cannot be
    // read gives no section rows; the 80C group still runs.
    std::vector<HeadRow> sections;
    try {
        sections = ChapterSections(temp);
    } catch (const std::exception& e) {
        showTrappedError(e, site, line);
    }

    // Everything from here on is one unit: an error undoes it whole.
    try {
        AsOneUnit(empId, [&] {
            double chapterClaimed = 0, chapterAllowed = 0;
            line = 200;
            for (const HeadRow& s : sections) {
                double claimed = 0, allowed = 0;
                // These four are the 80C group, which is worked out below under its own limits.
                if (s.Id == 29 || s.Id == 30 || s.Id == 31 || s.Id == 32) continue;
                chapter.section(s.Id, claimed, allowed);
                if (claimed == 0) continue;
                addDeductionRow(empId, "T11-" + std::to_string(s.Id), claimed, allowed,
                                chapter.description(), s.Head, "Chapter VI");
                chapterClaimed += claimed;
                chapterAllowed += allowed;
            }

            // 3. The 80C group within the shared limit.
            line = 300;
            WithResults(empId, [](EmployeeResults& r) { r.deleteReports({"T11-30", "T11-31"}); });
            double allowed80C = TaxableOf("T11-29", empId);
            // What a previous employer allowed uses up the limit first: 150000 there leaves 0 for
            // the items, 80CCC and 80CCD alike.
            const double limit = CheckNegative(
                k80CLimit - chapter.declaredAmount("PrevEmp80C", chapter.descriptionRef()));
            allowed80C = leastOf(allowed80C, limit);
            line = 310;
            const double ccc = chapter.declaredAmount("T11-30", chapter.descriptionRef());
            // The salary cap comes before the shared limit, and the capped amount is also what the
            // row shows as claimed: 60000 declared on a salary of 400000 becomes 40000.
            double ccd = leastOf(chapter.declaredAmount("T11-31", chapter.descriptionRef()),
                                 chapter.tenPercentOfSalary());
            // The order decides who gets the limit: items, then 80CCC, then 80CCD. Items of 120000
            // leave 30000, so 80CCC of 50000 is allowed 30000 and nothing is left for 80CCD.
            double rest = limit - allowed80C;
            if (rest <= 0) rest = 0;
            const double cccAllowed = leastOf(ccc, rest);
            line = 320;
            if (ccc > 0)
                addDeductionRow(empId, "T11-30", ccc, cccAllowed, "80CCC", "80CCC Pension",
                                "INVESTMENT");
            rest = limit - allowed80C - cccAllowed;
            if (rest <= 0) rest = 0;
            ccd = leastOf(ccd, rest);
            line = 330;
            // Tested after the limit, so no row appears when nothing is left, whereas 80CCC keeps
            // its row with 0 allowed.
            if (ccd > 0)
                addDeductionRow(empId, "T11-31", ccd, ccd, "80CCD", "80CCD (Employees)",
                                "INVESTMENT");
            line = 340;
            const double ccf = chapter.declaredAmount("T11-32", chapter.descriptionRef());
            const double ccfAllowed = leastOf(ccf, k80CCFLimit);
            if (ccf > 0)
                addDeductionRow(empId, "T11-32", ccf, ccfAllowed, "80CCF",
                                "80CCF Infrastructure LongTerm", "INVESTMENT");

            // 4. The closing rows: the items under their chapter code, 80C and the
            // chapter total.
            line = 400;
            // The early row goes before the items are recoded, so that the final T11-29 is written
            // after its items. Its allowed amount is already held in allowed80C.
            WithResults(empId, [](EmployeeResults& r) { r.deleteReports({"T11-29"}); });
            line = 410;
            WithResults(empId, [](EmployeeResults& r) {
                // Dropping the six characters "T14-1-" turns T14-1-5 into T11-29-5. After this the
                // items are no longer found by the T14-* sum at the top, so the step cannot be
                // repeated until they have been written again.
                r.recodeReports("T14-1-*", [](const std::string& code) {
                    return "T11-29-" + (code.size() > 6 ? code.substr(6) : std::string());
                });
            });
            line = 420;
            UpdateToProjection("T11-29", allowed80C, allowed80C, "80C", empId, false);
            line = 430;
            // The group enters both columns of T11 by its allowed amounts: 80CCF of 30000 adds
            // 20000 to each.
            const double group = allowed80C + cccAllowed + ccfAllowed + ccd;
            UpdateToProjection("T11", chapterClaimed + group, chapterAllowed + group, "80CCC-80U",
                               empId, false);
        });
    } catch (const std::exception& e) {
        // The error ends here: the caller gets a normal return, and the message is the only sign
        // of the failure.
        showTrappedError(e, site, line);
    }
}

}  // namespace tds
