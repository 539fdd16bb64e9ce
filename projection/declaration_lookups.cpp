#include "projection/declaration_lookups.h"

#include <exception>

#include "core/context.h"
#include "core/value_helpers.h"
#include "platform/db/database.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds {
namespace {

// The condition on TDSHead and its bound value: the exact code, or every
// sub-code of it.
struct HeadCondition {
    std::string sql;
    std::string value;
    std::string code;
};

HeadCondition headCondition(const std::string& headCode, bool pattern) {
    std::string code = vb::Replace(vb::Replace(headCode, "[", ""), "]", "");
    if (pattern) return {"TDSHead LIKE ?", code + "-*", code};
    return {"TDSHead = ?", code, code};
}

std::string declarationTable() {
    return "[tblDeclaration" + context().AssessmentYear + "]";
}

}  // namespace

double GetDeclaredAmount(const std::string& headCode, bool pattern, std::string& description,
                         const std::string& empId, bool declared) {
    description.clear();
    const HeadCondition c = headCondition(headCode, pattern);
    db::Database& tds = *context().TdsDatabase;
    auto sums = tds.OpenRecordset("SELECT Sum(Decalartion) AS D, Sum(Actual) AS A FROM " +
                                      declarationTable() + " WHERE Empid = ? AND " + c.sql,
                                  empId, c.value);
    const double declaredSum = NZ(sums["D"], 0).toDouble();
    const double actualSum = NZ(sums["A"], 0).toDouble();
    auto remarks = tds.OpenRecordset("SELECT Remarks FROM " + declarationTable() +
                                         " WHERE Empid = ? AND " + c.sql + " ORDER BY rowid",
                                     empId, c.value);
    if (!remarks.Eof()) {
        description = NZ(remarks["Remarks"], "").toString();
        if (context().ShowProjectionActualAmountSetting && declared)
            description += "[Actual: " + vb::NumberText(actualSum) + " /-]";
    }
    if (description.empty() && !pattern) {
        // A catalogue head gets its caption (the last equal row wins). The code
        // is compared in capitals with the catalogue as written, so a code
        // written with small letters (T3Commercial) finds no caption.
        const DeclarationHeadsTable& heads = engineState().DeclarationHeads;
        const std::string upperCode = vb::UCase(c.code);
        for (int row = 1; row <= heads.UBound(); ++row)
            if (heads(row, 1) == upperCode) description = heads(row, 0);
    }
    return declared ? declaredSum : actualSum;
}

double GetDeclaredMonthly(const std::string& headCode, bool pattern, std::string& description,
                          const std::string& empId, bool declared, MonthAmounts& monthly) {
    description.clear();
    const HeadCondition c = headCondition(headCode, pattern);
    const char* suffix = declared ? "D" : "A";
    std::string columns;
    for (int m = 1; m <= 12; ++m) {
        if (m > 1) columns += ", ";
        columns += "Sum([" + std::to_string(m) + suffix + "])";
    }
    db::Database& tds = *context().TdsDatabase;
    auto sums = tds.OpenRecordset(
        "SELECT " + columns + " FROM " + declarationTable() + " WHERE Empid = ? AND " + c.sql,
        empId, c.value);
    for (int m = 0; m < 12; ++m)
        monthly[static_cast<size_t>(m)] = NZ(sums.Fields(m).Value(), 0).toDouble();
    auto remarks = tds.OpenRecordset("SELECT Remarks FROM " + declarationTable() +
                                         " WHERE Empid = ? AND " + c.sql + " ORDER BY rowid",
                                     empId, c.value);
    if (!remarks.Eof()) description = NZ(remarks["Remarks"], "").toString();
    return 0;
}

vb::Variant GetProjectionInformation(const std::string& empId, const std::string& fieldName) {
    try {
        auto rs = context().TdsDatabase->OpenRecordset(
            "SELECT * FROM [ProjectionInformation" + context().AssessmentYear + "] WHERE Empid = ?",
            empId);
        if (rs.Eof()) return {};
        return NZ(rs[fieldName], 0);
    } catch (const std::exception&) {
        return {};
    }
}

int GetBalanceMonths(const std::string& empId) {
    auto rs = context().TempDatabase->OpenRecordset(
        "SELECT IIf(ToMonth > 3, 15 - ToMonth, 3 - ToMonth) - IIf(TillMonth < 4, 3 - TillMonth, "
        "15 - TillMonth) AS Balance FROM ProjectionMaster WHERE Empid = ?",
        empId);
    if (rs.Eof()) return 0;
    const int balance = static_cast<int>(NZ(rs["Balance"], 0).toDouble());
    return balance == 0 ? 1 : balance;
}

double GetProjectionMasterTotal(const std::string& headCode, const std::string& empId) {
    std::string sum;
    for (int m = 1; m <= 12; ++m)
        sum += (m > 1 ? " + " : "") + std::string("Nz([") + std::to_string(m) + "], 0)";
    auto rs = context().TempDatabase->OpenRecordset(
        "SELECT " + sum + " AS Total FROM ProjectionMaster WHERE Empid = ? AND TblName = ?", empId,
        headCode);
    return rs.Eof() ? 0 : NZ(rs["Total"], 0).toDouble();
}

void LoadHeadAliases() {
    FillDeclarationHeads(engineState().DeclarationHeads);
}

}  // namespace tds
