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

bool isUserExemptAllowance(const std::string& code) {
    // T2-2-42 ... T2-2-51: the last two characters read above 41.
    return code.size() >= 2 && vb::Val(code.substr(code.size() - 2)) > 41;
}

}  // namespace

void projAllowanceProc(const std::string& empId, bool metro, bool hraMonthly,
                       bool reimbursementByActualBills) {
    int line = 10;
    try {
        const bool declared = engineState().ConsiderDeclaredInvestments;
        const bool disability = GetProjectionInformation(empId, "PhysicallySever80U").toBool() ||
                                GetProjectionInformation(empId, "PhysicallyHandi80U").toBool();
        const double salaryForHRA =
            TaxableOf("T2-1-1", empId) + TaxableOf("T2-1-2", empId) + TaxableOf("T2-1-4", empId);
        const MonthRow salary211 = MonthRow::months(engineState().SalaryMonths211);
        const MonthRow salary212 = MonthRow::months(engineState().SalaryMonths212);
        const MonthRow salary214 = MonthRow::months(engineState().SalaryMonths214);
        std::string city;
        std::string unused;
        line = 20;
        for (MasterRow& row : ReadMasterRows(*context().TempDatabase, "T2-2-*", empId)) {
            line = 30;
            const std::string& code = row.TblName;
            MonthAmounts exemption = row.Exemptions;
            MonthAmounts secondChild{};
            double maximumLimit = 0, monthlyLimit = 0;
            GetTDSSettingLimits(code, maximumLimit, monthlyLimit);
            const bool userExempt = isUserExemptAllowance(code);
            if (userExempt)
                exemption[2] +=
                    GetDeclaredAmount("Exemption-" + code, false, unused, empId, declared);
            const bool noMonthlyLimit = !(monthlyLimit > 0);
            if (!reimbursementByActualBills && userExempt) {
                const double monthLimit = noMonthlyLimit ? maximumLimit / 12 : monthlyLimit;
                if (monthLimit > 0)
                    for (double& e : exemption)
                        if (e <= 0) e = RoundOff(vb::Variant(monthLimit), 0);
            }
            line = 40;
            const long numeric = NumericHeadCode(code);
            if (code == "T2-2-1") {
                city = metro ? "MUMBAI" : "NNNN";
                exemption = {};
                if (hraMonthly)
                    GetDeclaredMonthly("T2-2-1U", false, unused, empId, declared, exemption);
                else
                    exemption[0] = GetDeclaredAmount("T2-2-1U", false, unused, empId, declared);
            }
            if (code == "T2-2-20" || code == "T2-2-21") {
                const int children = GetChildrenCount(empId);
                const double perChild = code == "T2-2-20" ? 100 : 300;
                if (children >= 1) exemption.fill(perChild);
                if (children >= 2) secondChild.fill(perChild);
            }
            line = 50;
            MonthFlags flags;
            FillWhenProjected(row, FirstMonthAfter(row.ToMonth), flags);

            const MonthRow amounts = MonthRow::months(row.Amounts);
            const MonthRow second = MonthRow::months(exemption);
            const MonthRow third = MonthRow::months(secondChild);
            HeadExemptionInputs in;
            in.HeadCode = numeric;
            in.Amounts = &amounts;
            in.SecondRow = &second;
            in.ThirdRow = &third;
            in.City = city;
            in.SalaryForHRA = salaryForHRA;
            in.Disability = disability;
            in.SalaryMonths211 = &salary211;
            in.SalaryMonths212 = &salary212;
            in.SalaryMonths214 = &salary214;
            in.EmpId = empId;
            in.HRAMonthly = hraMonthly;
            in.NoMonthlyLimit = noMonthlyLimit;
            in.MaximumLimit = maximumLimit;
            in.MonthlyLimit = monthlyLimit;
            const HeadTotals totals = ReturnTotalAndTaxable(in);
            double taxable = totals.Taxable;

            line = 60;
            if (code == "T2-2-1") {
                const vb::Variant manual =
                    GetDeclaredAmount("HRARent_Exemption", false, unused, empId, declared);
                if (RoundOff(manual, 0) > 0)
                    taxable =
                        CheckNegative(vb::Variant(totals.Total - CheckNegative(manual).toDouble()))
                            .toDouble();
            } else if (code == "T2-2-25") {
                const vb::Variant manual =
                    GetDeclaredAmount("TA_Exemption", false, unused, empId, declared);
                if (RoundOff(manual, 0) != 0)
                    taxable =
                        CheckNegative(vb::Variant(totals.Total - CheckNegative(manual).toDouble()))
                            .toDouble();
            }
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
