#pragma once
// The catalogue of the 102 declaration heads: the heads for which an employee
// declares amounts (rent paid, house-property interest, other incomes, the
// previous employer's income, investments, chapter VI-A deductions,
// perquisite inputs, manual exemptions, relief). Rows 73 to 82, the ten
// user-defined exempt allowances, carry the caption of the payroll head the
// year's settings map to T2-2-42 ... T2-2-51.
//
// Errors are not trapped: a database failure (a year whose TDSSettings the
// host has not created) rises to the caller as vb::VbError.
#include <array>
#include <string>
#include <vector>

namespace tds {

// A table of texts with rows 1 to UBound() and columns 0 to 2: column 0 the
// caption, column 1 the head code (or key), column 2 the declaration group.
class DeclarationHeadsTable {
  public:
    static constexpr int kColumns = 3;
    // The highest row number (0 while empty); readers take the row count from it.
    int UBound() const { return static_cast<int>(rows_.size()); }
    // Row `row` (1 to UBound()), column 0 to 2; out of range: error 9.
    const std::string& operator()(int row, int column) const;
    std::string& operator()(int row, int column);
    // Rows 1 to `rows`, every element empty, whatever it held before.
    void Resize(int rows);

  private:
    std::vector<std::array<std::string, kColumns>> rows_;
};

// The number of declaration heads.
inline constexpr int kDeclarationHeadCount = 102;

// Resizes `heads` to rows 1 to 102 and fills them in the catalogue's order.
// Rebuilt on every call: the captions of rows 73 to 82 follow the current
// settings and payroll captions (company and TDS databases of the context).
void FillDeclarationHeads(DeclarationHeadsTable& heads);

// The caption (EarningAlias) of the payroll head that the year's settings map
// to `tdsCode` (the first settings row the database returns), looked up in
// HeadAlias and HeadVirtual of the company database; "" when no settings row
// carries the code, the head is in neither table, or its caption is Null.
std::string GetEarningAliasForTDSCode(const std::string& tdsCode);

}  // namespace tds
