/*
 * Rewrites runs of operands joined by "&" into jet_cat calls, on tokens rather than text. Concat
 * cuts a level into units, a unit being one token or one parenthesised group, then copies or wraps
 * the runs between boundaries. level and unitsOf call each other for nested groups and share one
 * read position, so a group is finished inside before the level around it is looked at.
 */
#include "platform/db/jet_concat.h"

#include <unordered_set>

namespace tds::db::jet {
namespace {

// One token, or a whole parenthesised group (already rewritten inside).
using Unit = Tokens;

// Words that end an operand of "&" (operators of lower precedence and clause words).
bool isBoundaryWord(const std::string& u) {
    // Compared with the token's upper-case form. A bracketed name such as [Order] has another
    // token kind and so stays an operand.
    static const std::unordered_set<std::string> words = {
        "SELECT", "FROM",  "WHERE",    "AND",    "OR",     "NOT",    "XOR",     "AS",     "ON",
        "JOIN",   "INNER", "LEFT",     "RIGHT",  "OUTER",  "GROUP",  "ORDER",   "BY",     "HAVING",
        "UNION",  "ALL",   "DISTINCT", "LIKE",   "IS",     "IN",     "BETWEEN", "CASE",   "WHEN",
        "THEN",   "ELSE",  "END",      "SET",    "VALUES", "INTO",   "INSERT",  "UPDATE", "DELETE",
        "LIMIT",  "ASC",   "DESC",     "EXISTS", "TOP",    "ESCAPE", "EQV",     "IMP",    "CROSS"};
    return words.count(u) != 0;
}

bool isBoundary(const Unit& u) {
    // A group holds at least its two parentheses, so it is always part of an operand.
    if (u.size() != 1) return false;
    const Token& t = u[0];
    switch (t.kind) {
        case Tok::Comma:
        case Tok::Semi:
            return true;
        case Tok::Op:
            return t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                   t.text == "<=" || t.text == ">=" || t.text == "!=" || t.text == "==";
        case Tok::Ident:
            return isBoundaryWord(t.upper);
        default:
            return false;
    }
}

bool isAmp(const Unit& u) {
    return u.size() == 1 && u[0].kind == Tok::Op && u[0].text == "&";
}

class Concat {
  public:
    Concat(const Tokens& in, std::string_view sql) : in_(in), sql_(sql) {}

    // The level that starts at pos, up to its ")" (nested) or the end.
    Tokens level(size_t& pos, bool nested) {
        // On return pos stands at the ")" of a nested level, which the caller consumes, or at the
        // end of the tokens.
        const std::vector<Unit> units = unitsOf(pos, nested);
        Tokens out;
        size_t i = 0;
        while (i < units.size()) {
            if (isBoundary(units[i])) {
                out.insert(out.end(), units[i].begin(), units[i].end());
                ++i;
                continue;
            }
            // The run [i, j) reaches to the next boundary. In "a + b & c, d" the first run becomes
            // jet_cat(a + b, c), because "+" is no boundary; the comma and d are copied as they
            // are.
            size_t j = i;
            bool hasAmp = false;
            while (j < units.size() && !isBoundary(units[j])) {
                if (isAmp(units[j])) hasAmp = true;
                ++j;
            }
            if (hasAmp) {
                writeCall(units, i, j, out);
            } else {
                for (size_t k = i; k < j; ++k)
                    out.insert(out.end(), units[k].begin(), units[k].end());
            }
            i = j;
        }
        return out;
    }

  private:
    // The units of the level at pos, each group rewritten level by level.
    std::vector<Unit> unitsOf(size_t& pos, bool nested) {
        std::vector<Unit> units;
        while (pos < in_.size()) {
            const Token& t = in_[pos];
            if (t.kind == Tok::RParen) {
                // At the top level no "(" is open that this could close.
                if (!nested) syntaxError("unbalanced parentheses", sql_);
                break;
            }
            if (t.kind == Tok::LParen) {
                Unit group{t};
                ++pos;
                auto inner = level(pos, true);
                // The inner level ran to the end of the tokens without meeting its ")".
                if (pos >= in_.size()) syntaxError("unbalanced parentheses", sql_);
                group.insert(group.end(), inner.begin(), inner.end());
                group.push_back(in_[pos]);  // ")"
                ++pos;
                units.push_back(std::move(group));
                continue;
            }
            units.push_back({t});
            ++pos;
        }
        return units;
    }

    // jet_cat(...) of the operands among units [i, j), which hold a "&".
    void writeCall(const std::vector<Unit>& units, size_t i, size_t j, Tokens& out) const {
        // The call takes over the space before the first operand, which loses its own below:
        // "WHERE a & b" gives "WHERE jet_cat(a, b)".
        bool space = units[i][0].space;
        out.push_back(Token{Tok::Ident, "jet_cat", "JET_CAT", space});
        out.push_back(Token{Tok::LParen, "(", "", false});
        bool first = true;
        // True at the start and after each "&", so "& a", "a & & b" and "a &" all raise the error.
        bool operandEmpty = true;
        for (size_t k = i; k < j; ++k) {
            if (isAmp(units[k])) {
                if (operandEmpty) syntaxError("missing operand of &", sql_);
                out.push_back(Token{Tok::Comma, ",", "", false});
                operandEmpty = true;
                continue;
            }
            auto u = units[k];
            if (first) u[0].space = false;
            first = false;
            operandEmpty = false;
            out.insert(out.end(), u.begin(), u.end());
        }
        if (operandEmpty) syntaxError("missing operand of &", sql_);
        out.push_back(Token{Tok::RParen, ")", "", false});
    }

    // Held by reference: the tokens must outlive this object, as they do in rewriteConcat.
    const Tokens& in_;
    std::string_view sql_;
};

}  // namespace

Tokens rewriteConcat(const Tokens& in, std::string_view sql) {
    size_t pos = 0;
    return Concat(in, sql).level(pos, false);
}

}  // namespace tds::db::jet
