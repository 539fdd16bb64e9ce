/*
 * Turns one employee's projection results into a single Perks12BA row. The results are first read
 * into a map by head code, then the items are copied from it into a row in memory while three
 * running totals collect value, amount paid and amount chargeable. The total columns are set once
 * all items are in, the declaration is added from the stored certificate information, and the row
 * is inserted as the last step, so an error on the way leaves no partial statement. The projection
 * must have filled ProjectionReport before.
 */
#include "certificates/perks12ba_record.h"

#include <map>

#include "certificates/certificate_info.h"
#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "projection/declaration_lookups.h"

namespace tds {
namespace {

// What the employee paid is not stored but is the difference: a total of 9000 with 6000 taxable
// means 3000 paid.
struct ResultRow {
    double total = 0;
    double taxable = 0;
};

// A row being built: columns in the order they were first set.
class RowValues {
  public:
    // Setting a column again, in whatever case, replaces its value, so the insert never names a
    // column twice. Items 1 and 16 rely on this.
    void set(const std::string& column, const vb::Variant& value) {
        for (auto& [name, v] : values_)
            if (vb::EqualsIgnoreCase(name, column)) {
                v = value;
                return;
            }
        values_.emplace_back(column, value);
    }
    vb::Variant get(const std::string& column) const {
        for (const auto& [name, v] : values_)
            if (vb::EqualsIgnoreCase(name, column)) return v;
        return vb::null;  // what the table gives a column that is not set
    }
    const db::ColumnValues& values() const { return values_; }

  private:
    db::ColumnValues values_;
};

}  // namespace

// Item 16 has an empty entry because it gathers several codes; a number outside 1 to 17 gives the
// same empty text.
const char* perquisiteItemCode(int item) {
    static const char* const codes[] = {"T2-3-1",  "T2-3-3", "T2-3-4",  "T2-3-5",  "T2-3-15",
                                        "T2-3-16", "T2-3-6", "T2-3-13", "T2-3-14", "T2-3-7",
                                        "T2-3-8",  "T2-3-9", "T2-3-10", "T2-3-11", "T2-3-35",
                                        "",        "T2-3-29"};
    return item >= 1 && item <= 17 ? codes[item - 1] : "";
}

// For example " Plot 7 ", "" and "Pune" give "Plot 7, Pune"; with nothing but blank parts the
// result is empty.
std::string joinAddressParts(const std::vector<std::string>& parts) {
    std::string address;
    for (const std::string& part : parts) {
        std::string p = vb::Trim(part);
        if (p.empty()) continue;
        if (!address.empty()) address += ", ";
        address += p;
    }
    return address;
}

// Each call adds a row and removes none, so the caller empties the table once before the first
// employee.
void GeneratePerks12Ab(const Perks12BAHeader& h, vb::Date dateOfIssue) {
    Context& ctx = context();
    std::map<std::string, ResultRow> results;
    auto rs = ctx.TempDatabase->OpenRecordset(
        "SELECT Tbl, Total, Taxable FROM ProjectionReport WHERE Empid = ?", h.empid);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string code = NZ(rs["Tbl"], "").toString();
        if (results.count(code)) continue;  // the first row of a code counts
        results[code] = {NZ(rs["Total"], 0).toDouble(), NZ(rs["Taxable"], 0).toDouble()};
    }
    // A null pointer means there is no result row, which leaves the item's columns unset; a row of
    // zeros would store 0.
    auto find = [&](const std::string& code) -> const ResultRow* {
        auto it = results.find(code);
        return it == results.end() ? nullptr : &it->second;
    };

    RowValues row;
    row.set("empid", h.empid);
    row.set("Nameofemployer", h.Nameofemployer);
    row.set("AddressEmployer", h.addressofemployer);
    row.set("nameofemployee", h.nameofemployee);
    row.set("DesignationEmployee", h.designationofemployee);
    row.set("AssementYear", h.AssessmentYear);
    row.set("TAN", h.TAN);
    row.set("TDSCircle", h.TDSCircle);
    row.set("FinancialYear", h.FinancialYear);
    row.set("PANofEmp", h.PANofEmp);
    row.set("SalaryIncome", vb::Val(h.GrossSalary.toString()));
    row.set("TaxDeduFromSal", h.TaxDeductedFromSal);
    row.set("TotalTaxPaid", h.TaxDeductedFromSal);
    row.set("ISEMPDIRECTOR", h.IsDirector);

    double value = 0, paid = 0, chargeable = 0;
    // Sets the columns only; adding to the totals is left to the callers, so that item 1 can be
    // set twice and counted once.
    auto setItem = [&](int item, const ResultRow& r) {
        const std::string n = std::to_string(item);
        row.set(n + "ValueOfPerq", r.total);
        row.set(n + "AmountPaidbuEmp", r.total - r.taxable);
        row.set(n + "AmountTaxa", r.taxable);
    };
    // Item 1: rent-free accommodation; the row from payroll heads replaces the
    // projected one, and the item counts once.
    ResultRow item1;
    // The order matters, as the later code wins. With 50000 projected and 60000 from payroll
    // heads, of which 40000 is taxable, the item is 60000 value, 20000 paid and 40000 chargeable.
    for (const char* code : {"T2-3-1", "T2-3-1RFA"})
        if (const ResultRow* r = find(code)) {
            setItem(1, *r);
            item1 = *r;
        }
    value += item1.total;
    paid += item1.total - item1.taxable;
    chargeable += item1.taxable;
    for (int item = 2; item <= 17; ++item) {
        // Results without a code are filed under the empty text, which is also item 16's code, so
        // a lookup here could pick up such a row.
        if (item == 16) continue;
        if (const ResultRow* r = find(perquisiteItemCode(item))) {
            setItem(item, *r);
            value += r->total;
            paid += r->total - r->taxable;
            chargeable += r->taxable;
        }
    }
    // Item 16: other perquisites at their chargeable amounts; for leave travel
    // the employee's own part of the fare adds to the value and to what he paid.
    std::vector<std::string> otherCodes = {"T2-3-32", "T2-3-34"};
    // Stops at 28 because T2-3-29 is item 17, already counted above.
    for (int k = 17; k <= 28; ++k) otherCodes.push_back("T2-3-" + std::to_string(k));
    otherCodes.push_back("T2-3-30");
    for (const std::string& code : otherCodes) {
        const ResultRow* r = find(code);
        if (!r) continue;
        double received = 0;
        // With 12000 taxable and 5000 received, leave travel adds 17000 to the value, 5000 to the
        // paid and 12000 to the chargeable amount. The lookup is made only if the head has a
        // result row.
        if (code == "T2-3-30") {
            std::string ignored;
            received = GetDeclaredAmount("T2-3-30Received", false, ignored, h.empid, false);
        }
        row.set("16ValueOfPerq",
                NZ(row.get("16ValueOfPerq"), 0).toDouble() + r->taxable + received);
        row.set("16AmountPaidbuEmp", NZ(row.get("16AmountPaidbuEmp"), 0).toDouble() + received);
        row.set("16AmountTaxa", NZ(row.get("16AmountTaxa"), 0).toDouble() + r->taxable);
        value += r->taxable + received;
        paid += received;
        chargeable += r->taxable;
    }
    // The totals include item 17 and are 0, not null, when no item has a result.
    row.set("18TotalValueOfperq", value);
    row.set("18TotalAmountPaidbEmp", paid);
    row.set("18TotalAmountTaxa", chargeable);
    // Item 19 repeats item 17, so this has to follow the loop; without a result for item 17 these
    // stay null.
    row.set("19TotalValuesofProfitinLieave", row.get("17ValueOfPerq"));
    row.set("19TotalValueProfitinleavePaid", row.get("17AmountPaidbuEmp"));
    row.set("19TotalProfitinLeaveTax", row.get("17AmountTaxa"));

    CertificateInfoRecord info = GetCertificateInfo();
    row.set("Place", info.Place);
    row.set("DateOfIssue", dateOfIssue);
    row.set("declartionname", info.Name);
    row.set("DeclartionFatherName", info.FathersName);
    row.set("declartiondesignation", info.Designation);
    db::insertRow(*ctx.TempDatabase, "Perks12BA", row.values());
}

}  // namespace tds
