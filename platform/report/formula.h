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
#include <optional>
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

// A condition of a database query with its values (bound in order).
struct SqlCondition {
    std::string sql;
    std::vector<vb::Variant> params;
};

// What a record selection may say to the database about the fields it names.
struct SqlColumn {
    std::string sql;        // the main table's column: "[ReportId]"
    bool numbers = false;   // the column holds numbers, so a number may be compared
    bool textOnly = false;  // only a text that is no number, date or truth value may
};
struct SqlContext {
    // The column of a bound field slot; nothing when the database cannot answer for it.
    std::function<std::optional<SqlColumn>(int slot)> column;
    // Whether a formula field has the same value for every record.
    std::function<bool(int index)> constant;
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
    // True when it calls TotalPageCount().
    bool usesTotalPageCount() const;
    // For a record selection (after bind): a condition the database can test
    // that holds for every record the selection keeps, and perhaps for a few
    // more (the selection still decides each record). Parts it cannot put so
    // hold for every record: "{@f_Did} = 0 or {T.Id} = {@f_Did}" gives
    // "[Id] = ?" with the formula's value, or nothing at all when that value
    // is 0. Nothing when the whole selection holds for every record. Parts
    // without a field are worked out with `scope` (the formula fields).
    std::optional<SqlCondition> sqlCondition(const SqlContext& context,
                                             const FormulaScope& scope) const;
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
