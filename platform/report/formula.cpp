/*
 * Turns the text of a report formula into a tree, ties the names in it to numbered slots, and
 * computes its value. Formula::parse runs a recursive-descent Parser over the text. Formula::bind
 * then looks up fields, formulas and functions, and has to succeed before evaluate, because
 * evalNode works from the slots and from function names in their table spelling. A FormulaScope
 * supplies field values, other formulas' values and page numbers during evaluation. sqlCondition
 * walks the same bound tree to derive a database condition that may be wider than the formula
 * itself. formulaText and indianAmount turn values into text.
 */
#include "platform/report/formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/report/report_error.h"
#include "platform/vb/date.h"
#include "platform/vb/numeric.h"
#include "platform/vb/rounding.h"
#include "platform/vb/strings.h"

namespace tds::report {

// One node of a parsed formula. A leaf has depth 1 and a node with arguments one more than its
// deepest argument, which is the figure Parser::checked limits.
struct FormulaNode {
    enum Kind { Const, Field, FormulaRef, Unary, Binary, Call } kind = Const;
    vb::Variant value;
    // For a field, a is the table (empty when the reference names none) and b the column; the
    // other kinds leave b empty.
    std::string a, b;  // table/field, formula name, operator, function name
    // Comes from the binder for fields and formula references and is handed to the scope to fetch
    // the value; -1 until bindNode has run.
    int slot = -1;
    int depth = 1;
    std::vector<std::shared_ptr<FormulaNode>> args;
};

namespace {

using NodePtr = std::shared_ptr<FormulaNode>;

NodePtr makeNode(FormulaNode::Kind kind) {
    auto n = std::make_shared<FormulaNode>();
    n->kind = kind;
    return n;
}

// The word must not be the start of a longer name: "or" is found in "or {x}" and in "or(", but not
// in "order" or "or_1".
bool keywordAt(std::string_view s, std::size_t pos, std::string_view word) {
    if (pos + word.size() > s.size()) return false;
    if (!vb::EqualsIgnoreCase(s.substr(pos, word.size()), word)) return false;
    std::size_t end = pos + word.size();
    return end == s.size() || !(std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_');
}

// Formulas are evaluated by recursion: a nesting deeper than this is refused.
constexpr int kMaxDepth = 200;

// The methods from orExpr down to primary each handle one level of precedence and call the next
// tighter one for their operands, so the chain of calls is the precedence: or, and, not,
// comparison, &, + and -, * and /, unary minus, single value. The parser keeps a view of the text
// and a reference to the place, so both must outlive it; the nodes hold copies.
class Parser {
  public:
    Parser(std::string_view text, const std::string& place) : s_(text), place_(place) {}

    // A blank text gives a null tree, which is a formula without a value and not an error. Text
    // left after a complete expression is refused: "1 2" stops after the 1 and fails at position
    // 3.
    NodePtr parseAll() {
        skip();
        if (pos_ == s_.size()) return nullptr;
        NodePtr n = orExpr();
        skip();
        if (pos_ != s_.size()) fail("unexpected text");
        return n;
    }

  private:
    // The position counts from 1 and tells where reading stopped, which can lie beyond the
    // mistake: a text without its closing quote is reported at the end of the formula.
    [[noreturn]] void fail(const std::string& what) const {
        throw ReportError(place_ + ": formula \"" + std::string(s_) + "\": " + what +
                          " at position " + std::to_string(pos_ + 1));
    }
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool eat(std::string_view token) {
        skip();
        if (s_.substr(pos_, token.size()) == token) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    bool eatKeyword(std::string_view word) {
        skip();
        if (keywordAt(s_, pos_, word)) {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    // A chain of operators deepens the tree without deepening the parser's own recursion, so Nest
    // does not notice it. In 1+1+1 each further operator pushes the earlier part one level down:
    // 200 terms give depth 200 and pass, 201 are refused. This limit bounds the recursion of
    // evalNode, bindNode and the other walks over the tree.
    NodePtr checked(NodePtr n) {
        for (const auto& a : n->args) n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > kMaxDepth) fail("formula nested too deeply");
        return n;
    }
    NodePtr binary(std::string op, NodePtr l, NodePtr r) {
        auto n = makeNode(FormulaNode::Binary);
        n->a = std::move(op);
        n->args = {std::move(l), std::move(r)};
        return checked(n);
    }
    // Guards the recursion of the parser itself.
    struct Nest {
        // A pair of parentheses costs three levels, one each in notExpr, unary and primary. A
        // number inside 66 pairs reaches 3 * 66 + 2 = 200 and passes; a 67th pair is refused.
        explicit Nest(Parser& p) : p_(p) {
            if (++p_.nesting_ > kMaxDepth) p_.fail("formula nested too deeply");
        }
        ~Nest() { --p_.nesting_; }
        Parser& p_;
    };
    NodePtr orExpr() {
        NodePtr l = andExpr();
        while (eatKeyword("or")) l = binary("or", l, andExpr());
        return l;
    }
    NodePtr andExpr() {
        NodePtr l = notExpr();
        while (eatKeyword("and")) l = binary("and", l, notExpr());
        return l;
    }
    // Sits above the comparisons, so not {a} = 1 means not ({a} = 1).
    NodePtr notExpr() {
        Nest nest(*this);
        if (eatKeyword("not")) {
            auto n = makeNode(FormulaNode::Unary);
            n->a = "not";
            n->args = {notExpr()};
            return checked(n);
        }
        return comparison();
    }
    NodePtr comparison() {
        NodePtr l = concat();
        // The two-character operators are tried first; otherwise "<=" would be taken for "<" and
        // its "=" left where a value must begin. Just one comparison is read here, so a = b = c is
        // refused unless parentheses group it.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (eat(op)) return binary(op, l, concat());
        }
        return l;
    }
    NodePtr concat() {
        NodePtr l = additive();
        while (eat("&")) l = binary("&", l, additive());
        return l;
    }
    // The loop makes what has been read so far the left operand of the next operator, so 10 - 4 -
    // 3 is (10 - 4) - 3 = 3. Recursion on the right-hand side would give 9.
    NodePtr additive() {
        NodePtr l = multiplicative();
        for (;;) {
            if (eat("+")) {
                l = binary("+", l, multiplicative());
            } else if (eat("-")) {
                l = binary("-", l, multiplicative());
            } else {
                return l;
            }
        }
    }
    NodePtr multiplicative() {
        NodePtr l = unary();
        for (;;) {
            if (eat("*")) {
                l = binary("*", l, unary());
            } else if (eat("/")) {
                l = binary("/", l, unary());
            } else {
                return l;
            }
        }
    }
    // The minus binds tighter than * and /, and its operand may carry a minus again, so 3 * -2 and
    // --2 are both accepted.
    NodePtr unary() {
        Nest nest(*this);
        if (eat("-")) {
            auto n = makeNode(FormulaNode::Unary);
            n->a = "-";
            n->args = {unary()};
            return checked(n);
        }
        return primary();
    }
    NodePtr primary() {
        skip();
        if (pos_ >= s_.size()) fail("a value is missing");
        char c = s_[pos_];
        if (c == '(') {
            Nest nest(*this);
            ++pos_;
            NodePtr n = orExpr();
            if (!eat(")")) fail("\")\" expected");
            return n;
        }
        if (c == '\'' || c == '"') return stringLiteral(c);
        if (vb::IsDigit(c) || c == '.') return number();
        if (c == '{') return reference();
        if (std::isalpha(static_cast<unsigned char>(c))) return nameOrCall();
        fail(std::string("unexpected \"") + c + "\"");
    }
    // A doubled quote stands for the quote itself: 'it''s' reads as it's. The other kind of quote
    // is an ordinary character inside the text.
    NodePtr stringLiteral(char quote) {
        ++pos_;
        std::string text;
        for (;;) {
            if (pos_ >= s_.size()) fail("text without its closing quote");
            char c = s_[pos_++];
            if (c == quote) {
                if (pos_ < s_.size() && s_[pos_] == quote) {
                    text += quote;
                    ++pos_;
                    continue;
                }
                break;
            }
            text += c;
        }
        auto n = makeNode(FormulaNode::Const);
        n->value = vb::Variant(std::move(text));
        return n;
    }
    // Takes the whole run of digits and dots, so that 1.2.3 reaches the strict parse in one piece
    // and not as 1.2 followed by .3. A minus sign is not part of the number; unary reads it.
    NodePtr number() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && (vb::IsDigit(s_[pos_]) || s_[pos_] == '.')) ++pos_;
        double v = 0;
        if (!vb::TryParseNumberStrict(s_.substr(start, pos_ - start), v)) fail("bad number");
        auto n = makeNode(FormulaNode::Const);
        n->value = vb::Variant(v);
        return n;
    }
    // {Bill.Rate} gives table "Bill" and column "Rate", {Rate} leaves the table empty, and {@Net}
    // refers to another formula. Only the first dot divides, so {A.B.C} is table "A" and column
    // "B.C".
    NodePtr reference() {
        std::size_t close = s_.find('}', pos_);
        if (close == std::string_view::npos) fail("\"}\" expected");
        std::string inner = vb::Trim(s_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
        if (inner.empty()) fail("empty field reference");
        if (inner[0] == '@') {
            auto n = makeNode(FormulaNode::FormulaRef);
            n->a = vb::Trim(inner.substr(1));
            return n;
        }
        auto n = makeNode(FormulaNode::Field);
        std::size_t dot = inner.find('.');
        if (dot == std::string::npos) {
            n->b = inner;
        } else {
            n->a = vb::Trim(inner.substr(0, dot));
            n->b = vb::Trim(inner.substr(dot + 1));
        }
        return n;
    }
    // A bare word can only be True or False; any other must be a call with parentheses. Whether
    // such a function exists, and takes that many arguments, is settled later by bindNode.
    NodePtr nameOrCall() {
        std::size_t start = pos_;
        while (pos_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
            ++pos_;
        std::string name(s_.substr(start, pos_ - start));
        if (vb::EqualsIgnoreCase(name, "true") || vb::EqualsIgnoreCase(name, "false")) {
            auto n = makeNode(FormulaNode::Const);
            n->value = vb::Variant(vb::EqualsIgnoreCase(name, "true"));
            return n;
        }
        if (!eat("(")) fail("unknown name \"" + name + "\"");
        auto n = makeNode(FormulaNode::Call);
        n->a = name;
        if (!eat(")")) {
            do {
                n->args.push_back(orExpr());
            } while (eat(","));
            if (!eat(")")) fail("\")\" expected");
        }
        return checked(n);
    }

    std::string_view s_;
    const std::string& place_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
};

struct FunctionInfo {
    const char* name;
    std::size_t minArgs, maxArgs;
};
// bindNode checks the argument counts against this table, and callFunction then indexes its
// arguments without a check of its own. A function added here needs its own branch in callFunction
// too, since a name not handled there falls through to ToText.
constexpr FunctionInfo kFunctions[] = {
    {"Trim", 1, 1},       {"UpperCase", 1, 1},      {"LowerCase", 1, 1},
    {"Left", 2, 2},       {"Right", 2, 2},          {"Len", 1, 1},
    {"ToText", 1, 2},     {"Round", 1, 2},          {"IsNull", 1, 1},
    {"IIf", 3, 3},        {"Date", 3, 3},           {"Amount", 1, 2},
    {"PageNumber", 0, 0}, {"TotalPageCount", 0, 0},
};

const FunctionInfo* findFunction(const std::string& name) {
    for (const auto& f : kFunctions)
        if (vb::EqualsIgnoreCase(f.name, name)) return &f;
    return nullptr;
}

// Resolves this node and then its arguments. A binder callback that is not set counts as one that
// knows no name, and a negative slot means unknown. A failure throws at once and leaves the nodes
// already visited bound.
void bindNode(FormulaNode& n, const FormulaBinder& binder, const std::string& place,
              const std::string& text) {
    auto fail = [&](const std::string& what) {
        throw ReportError(place + ": formula \"" + text + "\": " + what);
    };
    switch (n.kind) {
        case FormulaNode::Field:
            n.slot = binder.field ? binder.field(n.a, n.b) : -1;
            if (n.slot < 0) fail("unknown field {" + (n.a.empty() ? n.b : n.a + "." + n.b) + "}");
            break;
        case FormulaNode::FormulaRef:
            n.slot = binder.formula ? binder.formula(n.a) : -1;
            if (n.slot < 0) fail("unknown formula {@" + n.a + "}");
            break;
        case FormulaNode::Call: {
            const FunctionInfo* f = findFunction(n.a);
            if (!f) fail("unknown function " + n.a);
            if (n.args.size() < f->minArgs || n.args.size() > f->maxArgs)
                fail("wrong number of arguments to " + n.a);
            // The evaluating code compares function names exactly, so "iif" has to become "IIf"
            // here or its branch would not be found.
            n.a = f->name;
            break;
        }
        default:
            break;
    }
    for (auto& arg : n.args) bindNode(*arg, binder, place, text);
}

// Text is true only when it reads "true" in any case, so the text "1" is false while the number 1
// is true. Null, empty and values of the remaining types are false.
bool truth(const vb::Variant& v) {
    if (v.isNull() || v.isEmpty()) return false;
    if (v.isBoolean()) return v.toBool();
    if (v.isNumber()) return v.toDouble() != 0;
    if (v.isString()) return vb::EqualsIgnoreCase(v.stringRef(), "true");
    return false;
}

// Null becomes 0 here, so a caller that must pass Null on has to test for it first.
double number(const vb::Variant& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.isString()) return vb::Val(v.stringRef());
    return v.toDouble();
}

vb::Variant evalNode(const FormulaNode& n, const FormulaScope& scope);

vb::Variant callFunction(const FormulaNode& n, const FormulaScope& scope) {
    // Evaluates the argument anew at each call and keeps nothing, so an argument is computed only
    // where a branch asks for it.
    auto arg = [&](std::size_t i) { return evalNode(*n.args[i], scope); };
    const std::string& f = n.a;
    // Only the branch that is chosen gets evaluated.
    if (f == "IIf") return truth(arg(0)) ? arg(1) : arg(2);
    // The page functions have no arguments and must return before arg(0) is read below.
    if (f == "PageNumber") return vb::Variant(scope.pageNumber());
    if (f == "TotalPageCount") return vb::Variant(scope.totalPageCount());
    vb::Variant x = arg(0);
    if (f == "IsNull") return vb::Variant(x.isNull() || x.isEmpty());
    if (f == "Trim") return vb::Variant(vb::Trim(formulaText(x)));
    if (f == "UpperCase") return vb::Variant(vb::UCase(formulaText(x)));
    if (f == "LowerCase") return vb::Variant(vb::LCase(formulaText(x)));
    if (f == "Len") return vb::Variant(vb::Len(formulaText(x)));
    if (f == "Left" || f == "Right") {
        // A negative count is raised to 0, so it asks for no characters.
        long count = std::max(0L, static_cast<long>(number(arg(1))));
        return vb::Variant(f == "Left" ? vb::Left(formulaText(x), count)
                                       : vb::Right(formulaText(x), count));
    }
    if (f == "Date") {
        return vb::Variant(vb::DateSerial(static_cast<int>(number(x)),
                                          static_cast<int>(number(arg(1))),
                                          static_cast<int>(number(arg(2)))));
    }
    // -1 stands for "not given", which Round reads as 0 decimals, Amount as 2, and ToText as the
    // value's plain text. A negative number written in the formula has the same effect.
    int decimals = n.args.size() > 1 ? static_cast<int>(number(arg(1))) : -1;
    if (f == "Round") {
        // Null stays Null here, while an empty value goes on and rounds as 0.
        if (x.isNull()) return x;
        return vb::Variant(vb::RoundHalfAwayFromZero(number(x), decimals < 0 ? 0 : decimals));
    }
    if (f == "Amount") {
        if (x.isNull() || x.isEmpty()) return vb::Variant(std::string());
        return vb::Variant(indianAmount(number(x), decimals < 0 ? 2 : decimals));
    }
    // ToText
    if (decimals >= 0 && !x.isNull() && !x.isEmpty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 10), number(x));
        return vb::Variant(std::string(buf));
    }
    return vb::Variant(formulaText(x));
}

vb::Variant evalNode(const FormulaNode& n, const FormulaScope& scope) {
    switch (n.kind) {
        case FormulaNode::Const:
            return n.value;
        case FormulaNode::Field:
            return scope.fieldValue(n.slot);
        case FormulaNode::FormulaRef:
            return scope.formulaValue(n.slot);
        case FormulaNode::Unary: {
            vb::Variant v = evalNode(*n.args[0], scope);
            // "not" takes Null as false and so gives True, whereas the minus below leaves Null as
            // it is.
            if (n.a == "not") return vb::Variant(!truth(v));
            if (v.isNull()) return v;
            return vb::Variant(-number(v));
        }
        case FormulaNode::Call:
            return callFunction(n, scope);
        case FormulaNode::Binary:
            break;
    }
    const std::string& op = n.a;
    // "and" and "or" come before the operands are evaluated together, so the right side is skipped
    // when the left one decides. The result is a Boolean even when an operand is Null.
    if (op == "and")
        return vb::Variant(truth(evalNode(*n.args[0], scope)) &&
                           truth(evalNode(*n.args[1], scope)));
    if (op == "or")
        return vb::Variant(truth(evalNode(*n.args[0], scope)) ||
                           truth(evalNode(*n.args[1], scope)));
    vb::Variant l = evalNode(*n.args[0], scope);
    vb::Variant r = evalNode(*n.args[1], scope);
    if (op == "&") return vb::Variant(formulaText(l) + formulaText(r));
    // One text operand is enough to make "+" join: "2" + 3 gives "23", and Null adds nothing to a
    // text. This must come before the Null test below, which would turn a text plus Null into
    // Null.
    if (op == "+" && (l.isString() || r.isString()))
        return vb::Variant(formulaText(l) + formulaText(r));
    if (op == "+" || op == "-" || op == "*" || op == "/") {
        if (l.isNull() || r.isNull()) return vb::Variant(vb::null);
        double a = number(l), b = number(r);
        if (op == "+") return vb::Variant(a + b);
        if (op == "-") return vb::Variant(a - b);
        if (op == "*") return vb::Variant(a * b);
        if (b == 0) return vb::Variant(vb::null);  // a report shows nothing, never fails a page
        return vb::Variant(a / b);
    }
    std::optional<int> c;
    try {
        c = vb::compare(l, r, true);
    } catch (const vb::VbError&) {
        c = std::nullopt;
    }
    // A pair that has no order gives False for every operator, "<>" included, so "<>" is not
    // always the opposite of "=".
    if (!c) return vb::Variant(false);
    if (op == "=") return vb::Variant(*c == 0);
    if (op == "<>") return vb::Variant(*c != 0);
    if (op == "<") return vb::Variant(*c < 0);
    if (op == ">") return vb::Variant(*c > 0);
    if (op == "<=") return vb::Variant(*c <= 0);
    return vb::Variant(*c >= 0);
}

// The page functions count as well, since their values are not fixed by the formula alone.
// References to other formulas are not followed; formulaRefs lists them for a caller that needs
// the full answer. Page function names are matched exactly, so the tree should be bound first.
bool nodeUsesRecord(const FormulaNode& n) {
    if (n.kind == FormulaNode::Field) return true;
    if (n.kind == FormulaNode::Call && (n.a == "PageNumber" || n.a == "TotalPageCount"))
        return true;
    for (const auto& a : n.args)
        if (nodeUsesRecord(*a)) return true;
    return false;
}

// Collects direct references only, in the order they stand in the formula, with repeats kept.
// Before binding the slots are all -1.
void collectRefs(const FormulaNode& n, std::vector<int>& out) {
    if (n.kind == FormulaNode::FormulaRef) out.push_back(n.slot);
    for (const auto& a : n.args) collectRefs(*a, out);
}

// Ignores case, so it also finds the function in a tree that has not been bound, where the name is
// still spelled as the user wrote it.
bool nodeUsesTotal(const FormulaNode& n) {
    if (n.kind == FormulaNode::Call && vb::EqualsIgnoreCase(n.a, "TotalPageCount")) return true;
    for (const auto& a : n.args)
        if (nodeUsesTotal(*a)) return true;
    return false;
}

// ---- record selection as a database condition ----

// What a part of a selection says of the records: it holds for all of them,
// for none, or for those (and perhaps a few more) that meet a condition.
struct Condition {
    // All is the default, so an empty Condition sets no limit. It is also the answer for a part
    // that cannot be translated.
    enum Kind { All, None, Sql } kind = All;
    std::string sql;
    std::vector<vb::Variant> params;
};

// A part whose value is the same for every record.
bool constantNode(const FormulaNode& n, const SqlContext& context) {
    // Decides whether conditionOf may compute a part without a record at hand. A reference to
    // another formula is constant only if the context says so; with no such callback it is not.
    switch (n.kind) {
        case FormulaNode::Field:
            return false;
        case FormulaNode::FormulaRef:
            return context.constant && context.constant(n.slot);
        case FormulaNode::Call:
            if (n.a == "PageNumber" || n.a == "TotalPageCount") return false;
            break;
        default:
            break;
    }
    for (const auto& a : n.args)
        if (!constantNode(*a, context)) return false;
    return true;
}

// {column} = value, where the database compares as the formula does: a text
// without regard to case (and only a text the formula could not read as a
// number, a date or a truth value), a number only with a column of numbers.
// Null is equal to nothing, in both.
Condition equalTo(const SqlColumn& column, const vb::Variant& v) {
    if (column.sql.empty()) return {};
    if (v.isString()) {
        // "Pune" becomes a condition, but "007" also reads as a number, so the formula might match
        // it in ways a comparison of texts would miss; such a value sets no limit.
        const std::string& text = v.stringRef();
        double ignored = 0;
        if (text.empty() || vb::TryParseNumberStrict(text, ignored) || vb::parseDate(text) ||
            vb::EqualsIgnoreCase(text, "true") || vb::EqualsIgnoreCase(text, "false"))
            return {};
        return {Condition::Sql, column.sql + " = ? COLLATE NOCASE", {v}};
    }
    if (v.isNumber() && column.numbers && !column.textOnly && std::isfinite(v.toDouble()))
        return {Condition::Sql, column.sql + " = ?", {v}};
    return {};
}

// The result may let through more records than the formula but must not let through fewer, since a
// record the database leaves out cannot be brought back. A part that is in doubt therefore returns
// All. The tree must be bound, and the scope is used only for constant parts.
Condition conditionOf(const FormulaNode& n, const SqlContext& context, const FormulaScope& scope) {
    if (constantNode(n, context)) {
        try {
            // A constant that fails to evaluate is treated as untranslatable and sets no limit, so
            // the failure does not escape from here.
            return truth(evalNode(n, scope)) ? Condition{} : Condition{Condition::None, {}, {}};
        } catch (const std::exception&) {
            return {};
        }
    }
    // This also gives up on "not" over a field. Negating a condition that is too wide would give
    // one that is too narrow and lose records.
    if (n.kind != FormulaNode::Binary) return {};
    if (n.a == "and" || n.a == "or") {
        Condition a = conditionOf(*n.args[0], context, scope);
        Condition b = conditionOf(*n.args[1], context, scope);
        const bool both = n.a == "and";
        // "and": None absorbs, All drops out; "or" the other way round.
        const Condition::Kind absorbing = both ? Condition::None : Condition::All;
        // With {City} = "Pune" and {Rate} > 5, the second part cannot be translated and counts as
        // All: joined by "and" the result is the city condition alone, joined by "or" it is no
        // limit at all.
        if (a.kind == absorbing || b.kind == absorbing) return {absorbing, {}, {}};
        // What is neither absorbing nor Sql is neutral, so the other side alone is the answer,
        // even when that one is neutral too.
        if (a.kind != Condition::Sql) return b;
        if (b.kind != Condition::Sql) return a;
        Condition c{Condition::Sql, "(" + a.sql + (both ? ") And (" : ") Or (") + b.sql + ")",
                    std::move(a.params)};
        // The values must follow in the order of the question marks in the joined text: those of
        // the left side, then those of the right.
        c.params.insert(c.params.end(), b.params.begin(), b.params.end());
        return c;
    }
    if (n.a == "=" && context.column) {
        // The field may stand on either side, as in 5 = {Rate}. With fields on both sides the left
        // one is taken, and the other then fails the test for a constant, so no condition results.
        const FormulaNode* field = n.args[0]->kind == FormulaNode::Field   ? n.args[0].get()
                                   : n.args[1]->kind == FormulaNode::Field ? n.args[1].get()
                                                                           : nullptr;
        const FormulaNode* other = field == n.args[0].get() ? n.args[1].get() : n.args[0].get();
        if (!field || !constantNode(*other, context)) return {};
        std::optional<SqlColumn> column = context.column(field->slot);
        if (!column) return {};
        try {
            return equalTo(*column, evalNode(*other, scope));
        } catch (const std::exception&) {
            return {};
        }
    }
    return {};
}

}  // namespace

Formula::Formula() = default;

Formula Formula::parse(std::string_view text, const std::string& place) {
    Formula f;
    f.text_ = std::string(text);
    f.root_ = Parser(f.text_, place).parseAll();
    return f;
}

// The tree is a single constant, so there is nothing for bind to resolve, and the text is the
// value as formulaText shows it.
Formula Formula::constant(const vb::Variant& value) {
    Formula f;
    f.root_ = makeNode(FormulaNode::Const);
    f.root_->value = value;
    f.text_ = formulaText(value);
    return f;
}

void Formula::bind(const FormulaBinder& binder, const std::string& place) {
    if (root_) bindNode(*root_, binder, place, text_);
}

// A blank formula has no tree and gives an empty value.
vb::Variant Formula::evaluate(const FormulaScope& scope) const {
    return root_ ? evalNode(*root_, scope) : vb::Variant();
}

bool Formula::usesRecord() const {
    return root_ && nodeUsesRecord(*root_);
}

std::vector<int> Formula::formulaRefs() const {
    std::vector<int> refs;
    if (root_) collectRefs(*root_, refs);
    return refs;
}

bool Formula::usesTotalPageCount() const {
    return root_ && nodeUsesTotal(*root_);
}

// No condition is returned for a blank formula, for one that holds for every record, and for one
// that could not be translated, so its absence does not mean that every record is selected.
std::optional<SqlCondition> Formula::sqlCondition(const SqlContext& context,
                                                  const FormulaScope& scope) const {
    if (!root_) return std::nullopt;
    Condition c = conditionOf(*root_, context, scope);
    if (c.kind == Condition::All) return std::nullopt;
    // A condition no row can meet, so a selection that is constantly false fetches nothing.
    if (c.kind == Condition::None) return SqlCondition{"0 = 1", {}};
    return SqlCondition{std::move(c.sql), std::move(c.params)};
}

// Null and empty give an empty text. A date is written day first, so 5 March 2024 is 05/03/2024,
// and its time of day is not shown.
std::string formulaText(const vb::Variant& v) {
    if (v.isNull() || v.isEmpty()) return {};
    if (v.isString()) return v.stringRef();
    if (v.isBoolean()) return v.toBool() ? "True" : "False";
    if (v.isDate()) {
        vb::Date d = v.toDate();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", vb::Day(d), vb::Month(d), vb::Year(d));
        return buf;
    }
    if (v.isNumber()) return vb::NumberText(v.toDouble());
    return {};
}

std::string indianAmount(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 4);
    // Rounding comes before formatting, so halves go away from zero and are not left to printf.
    // The sign is dropped for the formatting, so that the grouping below sees digits only.
    double rounded = vb::RoundHalfAwayFromZero(value, decimals);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(rounded));
    std::string digits(buf);
    std::string fraction;
    if (std::size_t dot = digits.find('.'); dot != std::string::npos) {
        fraction = digits.substr(dot);
        digits.resize(dot);
    }
    // The last three digits, then groups of two: 12,34,567.
    std::string grouped;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        int fromRight = n - i;
        grouped += digits[i];
        // fromRight counts the digits from this one to the end, itself included. For 1234567 the
        // comma follows the 2 (fromRight 6) and the 4 (fromRight 4), giving 12,34,567. The test
        // that it exceeds 1 keeps a comma from ending the number.
        if (fromRight > 1 && (fromRight == 4 || (fromRight > 4 && (fromRight - 4) % 2 == 0)))
            grouped += ',';
    }
    // Taken from the rounded value, so -0.004 with two decimals shows as 0.00 without a minus.
    bool negative = rounded < 0;
    return (negative ? "-" : "") + grouped + fraction;
}

}  // namespace tds::report
