#pragma once
// The report engine's small formula language, used for formula fields, record
// selection and the values and conditions of a template's items.
//
//   {Table.Field}      a field of the current record ({Field} alone: of the main table)
//   {@Name}            another formula field of the report
//   123  12.5  'text'  "text"  true  false      literals ('it''s' doubles the quote)
//   =  <>  <  >  <=  >=     comparison (texts without regard to case; Null is never equal)
//   and  or  not            logic
//   +  -  *  /  &           arithmetic; & joins texts (Null counts as "")
//   Name(arg, ...)          functions: Trim, UpperCase, LowerCase, Left, Right, Len,
//                           ToText(x [, decimals]), Round(x [, decimals]), IsNull,
//                           IIf(cond, a, b), Date(y, m, d), Amount(x [, decimals]),
//                           PageNumber(), TotalPageCount()
//
// Parsing checks the grammar only; names are bound later against the report's
// data (bind), so an unknown field or formula is found before any page is made.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/variant.h"

namespace tds::report {

struct FormulaNode;

// What a formula sees while it is evaluated.
class FormulaScope {
  public:
    virtual ~FormulaScope() = default;
    // The value of a bound field slot for the current record.
    virtual vb::Variant fieldValue(int slot) const = 0;
    // The value of a formula field by its bound index.
    virtual vb::Variant formulaValue(int index) const = 0;
    virtual long pageNumber() const { return 0; }
    virtual long totalPageCount() const { return 0; }
};

// How names are bound: a field reference to a slot, a formula name to an index.
// Each returns -1 for a name it does not know.
struct FormulaBinder {
    std::function<int(const std::string& table, const std::string& field)> field;
    std::function<int(const std::string& name)> formula;
};

class Formula {
  public:
    Formula();  // the empty formula: evaluates to Empty
    // Parses `text`; a syntax error raises ReportError whose text begins with
    // `place` and gives the position.
    static Formula parse(std::string_view text, const std::string& place);
    // A formula that is the typed value itself.
    static Formula constant(const vb::Variant& value);

    // Resolves every name; an unknown one raises ReportError naming `place`.
    void bind(const FormulaBinder& binder, const std::string& place);
    vb::Variant evaluate(const FormulaScope& scope) const;
    bool empty() const { return root_ == nullptr; }
    // True when the value does not depend on the record or the page.
    bool usesRecord() const;
    // The formula indexes this one refers to (after bind).
    std::vector<int> formulaRefs() const;
    const std::string& text() const { return text_; }

  private:
    std::shared_ptr<FormulaNode> root_;
    std::string text_;
};

// The value as the formula language turns it into text: numbers in their plain
// form, dates as dd/MM/yyyy, Booleans True/False, Null and Empty as "".
std::string formulaText(const vb::Variant& v);

// An amount in the Indian grouping: 12,34,567.00 (decimals 0 to 4).
std::string indianAmount(double value, int decimals);

}  // namespace tds::report
