#include "projection/result_rows.h"

#include <exception>

#include "core/context.h"
#include "core/error_trap.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/strings.h"

namespace tds {

void UpdateToProjection(std::string headCode, double total, double taxable,
                        const std::string& extraText, const std::string& empId, bool updateMode) {
    int line = 10;
    try {
        for (const char* c : {"[", "]", "Q"}) headCode = vb::Replace(headCode, c, "");
        db::Database& temp = *context().TempDatabase;
        line = 20;
        if (updateMode) {
            auto rs = temp.OpenRecordset(
                "SELECT rowid FROM ProjectionReport WHERE EmpId = ? AND "
                "Tbl = ? ORDER BY rowid",
                empId, headCode);
            if (!rs.Eof()) {
                line = 30;
                temp.Execute(
                    "UPDATE ProjectionReport SET Total = ?, Taxable = ?, ExtraText = ? "
                    "WHERE rowid = ?",
                    total, taxable, extraText, rs.Fields(0).Value());
                return;
            }
        }
        line = 40;
        temp.Execute(
            "INSERT INTO ProjectionReport (Tbl, Total, Taxable, EmpId, ExtraText) "
            "VALUES (?, ?, ?, ?, ?)",
            headCode, total, taxable, empId, extraText);
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "UpdateToProjection", .module = "Module2"}, line);
    }
}

void UpdateToProjDetail(const std::string& empId, const MonthAmounts& amounts, double total,
                        double taxable, const MonthFlags& flags, const std::string& headCode,
                        const std::string& description, const std::string& groupText,
                        bool singleUpdate, db::Database& database) {
    // One statement text for every row, so it is prepared once.
    static const std::string sql = [] {
        std::string columns = "Empid", marks = "?";
        for (int m = 1; m <= 12; ++m) {
            columns += ", [" + std::to_string(m) + "], [" + std::to_string(m) + "A]";
            marks += ", ?, ?";
        }
        columns += ", T, x, TblName, Description, GroupText, IsSingleUpdate";
        marks += ", ?, ?, ?, ?, ?, ?";
        return "INSERT INTO ProjDetail (" + columns + ") VALUES (" + marks + ")";
    }();
    std::vector<vb::Variant> values;
    values.reserve(31);
    values.emplace_back(empId);
    for (size_t m = 0; m < 12; ++m) {
        values.emplace_back(amounts[m]);
        values.emplace_back(flags[m]);
    }
    values.insert(values.end(),
                  {vb::Variant(total), vb::Variant(taxable), vb::Variant(headCode),
                   vb::Variant(description), vb::Variant(groupText), vb::Variant(singleUpdate)});
    database.ExecuteWith(sql, values);
}

vb::Variant GetValueFromTblOfDB(const std::string& headCode, double& total, double& taxable,
                                const std::string& empId, db::Database& database) {
    total = 0;
    taxable = 0;
    try {
        auto rs = database.OpenRecordset(
            "SELECT Total, Taxable FROM ProjectionReport WHERE Tbl = ? AND EmpId = ? ORDER BY "
            "rowid",
            headCode, empId);
        if (rs.Eof()) return {};
        total = NZ(rs["Total"], 0).toDouble();
        taxable = NZ(rs["Taxable"], 0).toDouble();
        return taxable;
    } catch (const std::exception& e) {
        showTrappedError(e, TrapSite{.procedure = "GetValueFromTbl", .module = "Module2"}, 10);
        return {};
    }
}

vb::Variant GetValueFromTbl(const std::string& headCode, double& total, double& taxable,
                            const std::string& empId) {
    return GetValueFromTblOfDB(headCode, total, taxable, empId, *context().TempDatabase);
}

double TaxableOf(const std::string& headCode, const std::string& empId) {
    double total = 0, taxable = 0;
    GetValueFromTbl(headCode, total, taxable, empId);
    return taxable;
}

}  // namespace tds
