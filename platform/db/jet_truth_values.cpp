#include "platform/db/jet_truth_values.h"

#include <unordered_set>

namespace tds::db::jet {
namespace {

// Marks the expressions read as values, then writes each as -(expr).
class TruthValues {
  public:
    explicit TruthValues(const Tokens& t) : t_(t), match_(t.size(), -1) {
        std::vector<size_t> open;
        for (size_t i = 0; i < t.size(); ++i) {
            if (opens(i)) open.push_back(i);
            if (closes(i) && !open.empty()) {
                match_[open.back()] = static_cast<long>(i);
                match_[i] = static_cast<long>(open.back());
                open.pop_back();
            }
        }
        opens_.resize(t.size());
        closes_.resize(t.size());
    }

    void statement(size_t b, size_t e) {
        if (b >= e || !isIdent(b)) return;
        const std::string& w = t_[b].upper;
        if (w != "SELECT" && w != "INSERT" && w != "UPDATE" && w != "DELETE") return;
        // Cut the statement into clauses at their keywords (at this level).
        size_t start = b;
        for (size_t i = b; i <= e; i = next(i)) {
            if (i == e || (i > start && clauseWord(i))) {
                clause(start, i);
                start = i;
            }
            if (i == e) break;
        }
    }

    void condition(size_t b, size_t e) { expr(b, e, false); }

    Tokens render() const {
        Tokens out;
        for (size_t i = 0; i < t_.size(); ++i) {
            for (int k = 0; k < opens_[i]; ++k) {
                out.push_back(Token{Tok::Op, "-", "", k == 0 ? t_[i].space : false});
                out.push_back(Token{Tok::LParen, "(", "", false});
            }
            Token tok = t_[i];
            if (opens_[i]) tok.space = false;
            out.push_back(std::move(tok));
            for (int k = 0; k < closes_[i]; ++k) out.push_back(Token{Tok::RParen, ")", "", false});
        }
        return out;
    }

  private:
    bool isIdent(size_t i) const { return t_[i].kind == Tok::Ident; }
    bool word(size_t i, const char* w) const { return isIdent(i) && t_[i].upper == w; }
    bool opens(size_t i) const { return t_[i].kind == Tok::LParen || word(i, "CASE"); }
    bool closes(size_t i) const { return t_[i].kind == Tok::RParen || word(i, "END"); }
    // The token after i at the same level (a group or CASE ... END is one step).
    size_t next(size_t i) const {
        if (opens(i) && match_[i] > static_cast<long>(i)) return static_cast<size_t>(match_[i]) + 1;
        return i + 1;
    }

    bool clauseWord(size_t i) const {
        static const std::unordered_set<std::string> words = {
            "SELECT", "FROM",  "WHERE", "GROUP",     "HAVING", "ORDER",  "LIMIT",   "OFFSET", "ON",
            "JOIN",   "INNER", "LEFT",  "RIGHT",     "OUTER",  "CROSS",  "NATURAL", "UNION",  "SET",
            "VALUES", "INTO",  "USING", "INTERSECT", "EXCEPT", "UPDATE", "DELETE",  "INSERT"};
        return isIdent(i) && words.count(t_[i].upper) != 0;
    }

    void wrap(size_t b, size_t e) {
        ++opens_[b];
        ++closes_[e - 1];
    }

    // Items of a list at this level, separated by commas.
    template <class F>
    void items(size_t b, size_t e, F&& f) {
        size_t start = b;
        for (size_t i = b; i <= e; i = next(i)) {
            if (i == e || t_[i].kind == Tok::Comma) {
                if (start < i) f(start, i);
                start = i + 1;
            }
            if (i == e) break;
        }
    }

    void clause(size_t b, size_t e) {
        const std::string& w = t_[b].upper;
        if (w == "SELECT") {
            size_t k = b + 1;
            if (k < e && (word(k, "DISTINCT") || word(k, "ALL"))) ++k;
            items(k, e, [&](size_t s, size_t f) {
                if (f - s >= 2 && word(f - 2, "AS")) f -= 2;
                expr(s, f, true);
            });
        } else if (w == "WHERE" || w == "HAVING" || w == "ON") {
            expr(b + 1, e, false);
        } else if (w == "GROUP" || w == "ORDER") {
            items(b + 2 <= e ? b + 2 : e, e, [&](size_t s, size_t f) {
                if (f - s >= 2 && (word(f - 1, "ASC") || word(f - 1, "DESC"))) --f;
                expr(s, f, true);
            });
        } else if (w == "SET") {
            items(b + 1, e, [&](size_t s, size_t f) {
                for (size_t i = s; i < f; i = next(i))
                    if (t_[i].kind == Tok::Op && t_[i].text == "=") {
                        expr(i + 1, f, true);
                        break;
                    }
            });
        } else if (w == "VALUES") {
            for (size_t i = b + 1; i < e; i = next(i))
                if (t_[i].kind == Tok::LParen) group(i, true);
        } else {
            // FROM, JOIN ...: subqueries and joins in parentheses among the tables.
            for (size_t i = b + 1; i < e; i = next(i))
                if (t_[i].kind == Tok::LParen) tables(i);
        }
    }

    // A group among the tables: a subquery or joins, whose ON conditions are
    // conditions.
    void tables(size_t i) {
        if (match_[i] < static_cast<long>(i)) return;
        size_t b = i + 1, e = static_cast<size_t>(match_[i]);
        if (b < e && word(b, "SELECT")) {
            statement(b, e);
            return;
        }
        size_t start = b;
        for (size_t k = b; k <= e; k = next(k)) {
            if (k == e || (k > start && clauseWord(k))) {
                if (word(start, "ON"))
                    expr(start + 1, k, false);
                else
                    for (size_t g = start; g < k; g = next(g))
                        if (t_[g].kind == Tok::LParen) tables(g);
                start = k;
            }
            if (k == e) break;
        }
    }

    // A parenthesised group at i: a subquery, a list, or an expression.
    void group(size_t i, bool value) {
        size_t close = static_cast<size_t>(match_[i]);
        if (match_[i] < static_cast<long>(i)) return;
        size_t b = i + 1;
        if (b < close && word(b, "SELECT")) {
            statement(b, close);
            return;
        }
        bool list = false;
        for (size_t k = b; k < close; k = next(k))
            if (t_[k].kind == Tok::Comma) list = true;
        if (list)
            items(b, close, [&](size_t s, size_t f) { expr(s, f, true); });
        else
            expr(b, close, value);
    }

    bool logicalAt(size_t i, int& between) const {
        if (!isIdent(i)) return false;
        const std::string& u = t_[i].upper;
        if (u == "BETWEEN") ++between;
        if (u == "AND" && between > 0) {
            --between;
            return false;
        }
        return u == "AND" || u == "OR" || u == "XOR" || u == "EQV" || u == "IMP";
    }

    bool comparisonAt(size_t i) const {
        if (t_[i].kind == Tok::Op) {
            const std::string& o = t_[i].text;
            return o == "=" || o == "<>" || o == "<" || o == ">" || o == "<=" || o == ">=" ||
                   o == "!=" || o == "==";
        }
        if (!isIdent(i)) return false;
        const std::string& u = t_[i].upper;
        return u == "LIKE" || u == "IN" || u == "BETWEEN" || u == "AND" || u == "IS" ||
               u == "NOT" || u == "GLOB" || u == "EXISTS" || u == "ESCAPE";
    }

    // An expression read as a value (`value`) or as a condition.
    void expr(size_t b, size_t e, bool value) {
        if (b >= e) return;
        if (t_[b].kind == Tok::LParen && match_[b] == static_cast<long>(e - 1)) {
            group(b, value);
            return;
        }
        int between = 0;
        std::vector<size_t> cuts;
        for (size_t i = b; i < e; i = next(i))
            if (logicalAt(i, between)) cuts.push_back(i);
        if (!cuts.empty() || word(b, "NOT")) {
            if (value) wrap(b, e);
            if (cuts.empty()) {
                expr(b + 1, e, false);
                return;
            }
            size_t start = b;
            for (size_t c : cuts) {
                expr(start, c, false);
                start = c + 1;
            }
            expr(start, e, false);
            return;
        }
        cuts.clear();
        for (size_t i = b; i < e; i = next(i))
            if (comparisonAt(i)) cuts.push_back(i);
        if (!cuts.empty()) {
            if (value) wrap(b, e);
            size_t start = b;
            cuts.push_back(e);
            for (size_t c : cuts) {
                operand(start, c);
                start = c + 1;
            }
            return;
        }
        operand(b, e);
    }

    // An operand of arithmetic or of a comparison: its groups are values.
    void operand(size_t b, size_t e) {
        if (b >= e) return;
        if (t_[b].kind == Tok::LParen && match_[b] == static_cast<long>(e - 1)) {
            group(b, true);
            return;
        }
        for (size_t i = b; i < e; i = next(i)) {
            if (t_[i].kind != Tok::LParen) continue;
            if (i > b && isIdent(i - 1) && !comparisonAt(i - 1)) {
                size_t close = static_cast<size_t>(match_[i]);
                if (match_[i] < static_cast<long>(i)) continue;
                items(i + 1, close, [&](size_t s, size_t f) { expr(s, f, true); });
            } else {
                group(i, true);
            }
        }
    }

    const Tokens& t_;
    std::vector<long> match_;
    std::vector<int> opens_, closes_;
};

}  // namespace

Tokens truthValuesOfStatement(const Tokens& statement) {
    TruthValues truth(statement);
    truth.statement(0, statement.size());
    return truth.render();
}

Tokens truthValuesOfCondition(const Tokens& condition) {
    TruthValues truth(condition);
    truth.condition(0, condition.size());
    return truth.render();
}

}  // namespace tds::db::jet
