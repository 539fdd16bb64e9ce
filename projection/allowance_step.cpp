/*
 * Projects one employee's T2-2-* allowance heads into the projection and its detail. Facts shared
 * by the heads are read once into AllowanceRun; then each master row gets its exempt months, has
 * its projected months filled, and passes through ReturnTotalAndTaxable, after which a declared
 * exemption may replace the computed one. The city is carried from row to row: the T2-2-1 row sets
 * it, so the order of the rows matters. The salary months in engineState() must be in place before
 * the call.
 */
#include "projection/allowance_step.h"

#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "heads/head_codes.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"
#include "projection/employee_lookups.h"
#include "projection/head_exemptions.h"
#include "projection/month_filling.h"
#include "projection/result_rows.h"
#include "projection/valuations.h"

namespace tds {
namespace {

// The hyphen keeps single-digit heads out: "T2-2-9" leaves "-9", which reads as a negative number,
// while "T2-2-42" leaves 42. There is no upper bound, so a suffix above 51 passes too.
bool isUserExemptAllowance(const std::string& code) {
    // T2-2-42 ... T2-2-51: the last two characters read above 41.
    return code.size() >= 2 && vb::Val(code.substr(code.size() - 2)) > 41;
}

// What every allowance head of one employee's run reads alike.
struct AllowanceRun {
    std::string empId;
    bool metro = false;
    bool hraMonthly = false;
    bool reimbursementByActualBills = false;
    // Handed to each declaration lookup of the run.
    bool declared = false;
    bool disability = false;
    double salaryForHRA = 0;
    MonthRow salary211;
    MonthRow salary212;
    MonthRow salary214;
};

// One head's setting limits: the yearly maximum and the monthly limit.
struct HeadLimits {
    double maximum = 0;
    double monthly = 0;
    // A limit of zero or below means no monthly limit is set.
    bool noMonthly() const { return !(monthly > 0); }
};

// The exempt amounts a head starts from: the stored ones, with a head the
// user made exempt taking its declaration into May and, where the bills are
// not looked at, its monthly limit into every month without one.
MonthAmounts startingExemptions(const AllowanceRun& run, const MasterRow& row,
                                const HeadLimits& limits) {
    MonthAmounts exemption = row.Exemptions;
    if (!isUserExemptAllowance(row.TblName)) return exemption;
    std::string unused;
    // Added to a stored May amount, not put in its place. It comes before the filling below, so a
    // May made positive here is not overwritten by the monthly limit.
    exemption[2] +=
        GetDeclaredAmount("Exemption-" + row.TblName, false, unused, run.empId, run.declared);
    if (run.reimbursementByActualBills) return exemption;
    // Without a monthly limit the yearly maximum is spread evenly: 19200 gives 1600 a month. When
    // both are zero nothing is filled. Months at zero or below take the limit; positive ones keep
    // their own amount.
    const double monthLimit = limits.noMonthly() ? limits.maximum / 12 : limits.monthly;
    if (monthLimit > 0)
        for (double& e : exemption)
            if (e <= 0) e = RoundOff(vb::Variant(monthLimit), 0);
    return exemption;
}

// The heads that work from their own figures: house rent from the rent
// declared (and sets the city every later head is judged by), the children's
// allowances from the number of children.
void headOwnFigures(const AllowanceRun& run, const std::string& code, MonthAmounts& exemption,
                    MonthAmounts& secondChild, std::string& city) {
    std::string unused;
    if (code == "T2-2-1") {
        city = run.metro ? "MUMBAI" : "NNNN";
        // The stored exemptions are dropped, as for this head the row carries the rent declared:
        // month by month when hraMonthly is set, otherwise the whole amount in the first slot.
        exemption = {};
        if (run.hraMonthly)
            GetDeclaredMonthly("T2-2-1U", false, unused, run.empId, run.declared, exemption);
        else
            exemption[0] = GetDeclaredAmount("T2-2-1U", false, unused, run.empId, run.declared);
    }
    if (code == "T2-2-20" || code == "T2-2-21") {
        // With no children the stored exemptions stay. One child fills the first row, two or more
        // fill both: for T2-2-21 and three children, each slot of both rows holds 300, and the
        // third child adds nothing.
        const int children = GetChildrenCount(run.empId);
        const double perChild = code == "T2-2-20" ? 100 : 300;
        if (children >= 1) exemption.fill(perChild);
        if (children >= 2) secondChild.fill(perChild);
    }
}

// The inputs hold pointers to the local month rows and to those in run, so they are valid only
// during this call.
HeadTotals headTotals(const AllowanceRun& run, const MasterRow& row, const HeadLimits& limits,
                      const MonthAmounts& exemption, const MonthAmounts& secondChild,
                      const std::string& city) {
    const MonthRow amounts = MonthRow::months(row.Amounts);
    const MonthRow second = MonthRow::months(exemption);
    const MonthRow third = MonthRow::months(secondChild);
    HeadExemptionInputs in;
    in.HeadCode = NumericHeadCode(row.TblName);
    in.Amounts = &amounts;
    in.SecondRow = &second;
    in.ThirdRow = &third;
    in.City = city;
    in.SalaryForHRA = run.salaryForHRA;
    in.Disability = run.disability;
    in.SalaryMonths211 = &run.salary211;
    in.SalaryMonths212 = &run.salary212;
    in.SalaryMonths214 = &run.salary214;
    in.EmpId = run.empId;
    in.HRAMonthly = run.hraMonthly;
    in.NoMonthlyLimit = limits.noMonthly();
    in.MaximumLimit = limits.maximum;
    in.MonthlyLimit = limits.monthly;
    return ReturnTotalAndTaxable(in);
}

// House rent and travel: an exemption the employee declared by hand, where
// there is one, takes the place of the one worked out.
double taxableAfterManualExemption(const AllowanceRun& run, const std::string& code,
                                   const HeadTotals& totals) {
    const char* declaration = code == "T2-2-1"    ? "HRARent_Exemption"
                              : code == "T2-2-25" ? "TA_Exemption"
                                                  : nullptr;
    if (declaration == nullptr) return totals.Taxable;
    std::string unused;
    const vb::Variant manual =
        GetDeclaredAmount(declaration, false, unused, run.empId, run.declared);
    // A declared amount that rounds to zero counts as none. A negative one is ignored for house
    // rent but still counts as declared for travel.
    const bool declaredByHand =
        code == "T2-2-1" ? RoundOff(manual, 0) > 0 : RoundOff(manual, 0) != 0;
    if (!declaredByHand) return totals.Taxable;
    // Subtracted from the total, not from totals.Taxable, which already has the computed exemption
    // taken into account.
    return CheckNegative(totals.Total - CheckNegative(manual).toDouble());
}

}  // namespace

void projAllowanceProc(const std::string& empId, bool metro, bool hraMonthly,
                       bool reimbursementByActualBills) {
    // The last step reached, kept outside the try block so that the handler can report it. An
    // exception ends the loop, so the rows after the failing one are not processed.
    int line = 10;
    try {
        AllowanceRun run{.empId = empId,
                         .metro = metro,
                         .hraMonthly = hraMonthly,
                         .reimbursementByActualBills = reimbursementByActualBills};
        run.declared = engineState().ConsiderDeclaredInvestments;
        // Either declaration is enough.
        run.disability = GetProjectionInformation(empId, "PhysicallySever80U").toBool() ||
                         GetProjectionInformation(empId, "PhysicallyHandi80U").toBool();
        run.salaryForHRA =
            TaxableOf("T2-1-1", empId) + TaxableOf("T2-1-2", empId) + TaxableOf("T2-1-4", empId);
        run.salary211 = MonthRow::months(engineState().SalaryMonths211);
        run.salary212 = MonthRow::months(engineState().SalaryMonths212);
        run.salary214 = MonthRow::months(engineState().SalaryMonths214);
        // Declared outside the loop so that the city set at house rent reaches the rows after it.
        std::string city;
        line = 20;
        for (MasterRow& row : ReadMasterRows(*context().TempDatabase, "T2-2-*", empId)) {
            line = 30;
            const std::string& code = row.TblName;
            HeadLimits limits;
            GetTDSSettingLimits(code, limits.maximum, limits.monthly);
            MonthAmounts exemption = startingExemptions(run, row, limits);
            // Starts at zero for each row, so one head's second-child amounts never reach the
            // next.
            MonthAmounts secondChild{};
            line = 40;
            headOwnFigures(run, code, exemption, secondChild, city);
            line = 50;
            MonthFlags flags;
            // Comes before headTotals, which reads row.Amounts; the flags go on to the detail row.
            FillWhenProjected(row, FirstMonthAfter(row.ToMonth), flags);
            const HeadTotals totals = headTotals(run, row, limits, exemption, secondChild, city);
            line = 60;
            const double taxable = taxableAfterManualExemption(run, code, totals);
            // A head whose total is zero writes neither a projection nor a detail row; a negative
            // total is written.
            if (totals.Total != 0) {
                line = 70;
                UpdateToProjection(code, totals.Total, taxable, row.Description, empId, false);
                UpdateToProjDetail(empId, row.Amounts, totals.Total, taxable, flags, code,
                                   row.Description, "Allowance", false, *context().TempDatabase);
            }
        }
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "projAllowanceProc", .module = "Module2"}, line);
    }
}

}  // namespace tds
