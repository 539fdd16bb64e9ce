// Loading the employee dialog's lists: the employees paid in the month range
// under the constraints, the report variants, and the ticking by tax deducted.
#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/projection_master.h"
#include "selection/frm_select_employees.h"
#include "selection/list_utilities.h"
#include "selection/pay_codes.h"
#include "selection/selection_records.h"

namespace tds {
namespace {

// The month after YYYYMM: after 12 comes 01 of the next year.
std::string nextMonth(const std::string& month) {
    int year = static_cast<int>(vb::Val(month.substr(0, 4)));
    int number = static_cast<int>(vb::Val(month.substr(4, 2)));
    if (number >= 12) {
        ++year;
        number = 1;
    } else {
        ++number;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d", year, number);
    return text;
}

// The employee ids found, each once in the order first found; ids that differ
// only in letter case are one id.
class IdSet {
  public:
    bool add(const std::string& id) {
        if (!seen_.insert(vb::LCase(id)).second) return false;
        ids_.push_back(id);
        return true;
    }
    bool contains(const std::string& id) const { return seen_.count(vb::LCase(id)) > 0; }
    const std::vector<std::string>& ids() const { return ids_; }

  private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> ids_;
};

}  // namespace

void FrmSelectEmployees::LoadEmpList() {
    Context& ctx = context();
    // 1. The list starts with "All Employees", ticked.
    LstEmployees.clear();
    ui::ListItem& all = LstEmployees.addItem(kAllEmployees, kAllEmployees);
    all.SubItems(1, kAllEmployees);
    all.Checked(true);

    // 2. The conditions on a month's PayMaster rows, each standing alone so
    // that any of them may be missing: the constraint lists, the host's
    // disabled grades and (at the first month read) the full-and-final rule.
    std::vector<std::string> conditions =
        payMasterConditions(Branches, Departments, Grades, Designations, ctx.DisabledGradesFilter);

    // 3. The months of the range whose data file exists.
    IdSet found;
    bool fnfConditionKnown = false;
    if (IsMonthValue(FromMonth)) {
        db::Database& temp = handedDatabase(HostDatabase::Temp);
        const double last = vb::Val(ToMonth);
        for (std::string month = FromMonth; vb::Val(month) <= last; month = nextMonth(month)) {
            const bool firstMonth = month == FromMonth;
            try {
                if (!os::fileExists(payrollMonthFile(ctx.DataPath, month))) continue;
                if (!fnfConditionKnown) {
                    conditions.push_back(withoutLeadingAnd(
                        GetFNFPaymentFilter(AOPId, DontShowFNFEmp, false, ForceFNFEmployees)));
                    fnfConditionKnown = true;
                }
                for (const auto& id : payMasterEmployees(temp, month, conditions)) found.add(id);
            } catch (const std::exception&) {
                // The first month's failure ends the loading; later months
                // that cannot be read add no employee.
                if (firstMonth) throw;
            }
        }
    }

    // 4-5. The names, read once for all the ids found, in the host's order.
    if (!found.ids().empty()) {
        try {
            std::string idList;
            for (const auto& id : found.ids()) {
                if (!idList.empty()) idList += ",";
                idList += sqlQuoted(id);
            }
            for (const EmployeeListName& name : employeeNames(handedDatabase(HostDatabase::Company),
                                                              idList, ctx.SortKeysOnlyEmpIdName)) {
                try {
                    ui::ListItem& row = LstEmployees.addItem(
                        std::string(kListKeyPrefix) + name.empId,
                        name.firstName + " " + name.middleName + " " + name.lastName);
                    row.SubItems(1, name.empId);
                } catch (const std::exception&) {
                    // A record whose row cannot be made is passed over.
                }
            }
        } catch (const std::exception&) {
            // Without the names the list keeps "All Employees" alone.
        }
    }

    // 6. The report variants.
    if (!ReportName.empty()) {
        try {
            fillReportTypes();
        } catch (const std::exception&) {
        }
    } else {
        CmbReportType.Visible(false);
        lblReportTypes.Visible(false);
    }

    // 7. Nothing to choose: only Cancel leads out.
    if (LstEmployees.count() < 2) CmdOk.Enabled(false);
}

void FrmSelectEmployees::fillReportTypes() {
    CmbReportType.Clear();
    const std::string prefix = vb::UCase(vb::Replace(
        ReportName.size() > 3 ? ReportName.substr(3) : std::string(), ".rpt", "", true));
    std::vector<std::string> files;
    try {
        files = os::listFiles(context().ReportPath);
    } catch (const std::exception&) {
        // An unreadable report folder offers no variant.
    }
    for (const auto& file : files) {
        if (file.size() <= ReportName.size() ||
            !vb::EqualsIgnoreCase(file.substr(0, ReportName.size()), ReportName))
            continue;
        const std::string rest = file.substr(ReportName.size());
        const bool digit = vb::IsDigit(rest[0]);
        if (!(rest[0] == '.' || digit)) continue;
        if (vb::InStr(file, ".txt", true) > 0 || vb::InStr(file, ".verify", true) > 0) continue;
        const std::string suffix = digit ? vb::Replace(rest, ".rpt", "", true) : std::string();
        CmbReportType.AddItem(prefix + " " + suffix);
    }
    const std::string remembered =
        os::GetSetting(kRememberApplication, kReportChoiceSection + ReportName, kReportChoiceValue);
    for (int i = 0; i < CmbReportType.ListCount(); ++i) {
        if (vb::EqualsIgnoreCase(CmbReportType.List(i), remembered)) {
            CmbReportType.ListIndex(i);
            return;
        }
    }
    if (CmbReportType.ListCount() > 0) CmbReportType.ListIndex(0);
}

void FrmSelectEmployees::SelectTDSDeductedEmployees(bool tick) {
    static constexpr TrapSite kSite{"SelectTDSDeductedEmployees", "FrmSelectEmployees", true,
                                    " at line ", true};
    int line = 10;
    try {
        Context& ctx = context();
        // The twelve TDS months: April to March, or March to February.
        int year = static_cast<int>(vb::Val(vb::Left(ctx.AssessmentYear, 4))) - 1;
        int month = ctx.TdsMarchToFebSetting ? 3 : 4;
        line = 20;
        const std::string taxColumn = bracketedColumn(ctx.T30Column);
        IdSet deducted;
        for (int n = 0; n < 12; ++n) {
            char value[16];
            std::snprintf(value, sizeof value, "%04d%02d", year, month);
            const std::string yyyymm = value;
            line = 30;
            if (PayrollMonthExists(yyyymm)) {
                line = 40;
                const std::vector<std::string> ids =
                    taxDeductedEmployees(handedDatabase(HostDatabase::Temp), yyyymm, taxColumn);
                line = 50;
                for (const auto& id : ids) deducted.add(id);
            }
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        line = 60;
        for (int i = 1; i <= LstEmployees.count(); ++i) {
            ui::ListItem& row = LstEmployees.item(i);
            if (row.Key() == kAllEmployees) {
                row.Checked(false);
                continue;
            }
            const bool taxed = deducted.contains(vb::Trim(row.SubItems(1)));
            row.Checked(taxed ? tick : !tick);
        }
    } catch (const std::exception& error) {
        showTrappedError(error, kSite, line);
    }
}

}  // namespace tds
