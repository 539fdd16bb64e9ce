/*
 * Reads the shape of a translated query by scanning its tokens. Apart from the search for
 * aggregates, the scans count parentheses, so a word or comma inside a call or subquery is not
 * taken for the query's own. One path cuts the select list at its outer commas and sorts each item
 * as text, date or passed through. Another gives a table name only for a plain read of one table.
 * The third puts the rowid in front of the select list and moves column positions along. They
 * share no state and leave their argument unchanged.
 */
#include "platform/db/jet_result_shape.h"

#include <unordered_set>

namespace tds::db::jet {
namespace {

// Only Ident tokens can match, so a bracketed name such as [Group] is not taken for the keyword.
bool hasWordAtDepth0(const Tokens& t, std::string_view word) {
    int d = 0;
    for (const auto& k : t) {
        if (k.kind == Tok::LParen) ++d;
        if (k.kind == Tok::RParen) --d;
        if (d == 0 && k.kind == Tok::Ident && k.upper == word) return true;
    }
    return false;
}

// The kind of one select item's value, [b, e) without its alias.
ResultKind resultKindOf(const Tokens& t, size_t b, size_t e, const std::vector<long>& match) {
    // Looked up by the token's text, not its upper-case form, so the spelling here must match the
    // query's exactly.
    static const std::unordered_set<std::string> texts = {
        "jet_trim",  "jet_ltrim",  "jet_rtrim",     "jet_ucase",  "jet_lcase", "jet_mid",
        "jet_left",  "jet_right",  "jet_replace",   "jet_format", "jet_cstr",  "jet_str",
        "jet_space", "jet_string", "jet_monthname", "jet_cat"};
    static const std::unordered_set<std::string> dates = {
        "jet_cdate", "jet_datevalue", "jet_dateserial", "jet_dateadd", "jet_date", "jet_now"};
    // A trailing COLLATE and its collation name do not change the kind, and would hide the closing
    // parenthesis the tests below look for.
    if (e >= b + 2 && isWord(t[e - 2], "COLLATE")) e -= 2;
    if (e == b + 1 && t[b].kind == Tok::String)
        return t[b].date ? ResultKind::Date : ResultKind::Text;
    // The first parenthesis must close at the item's last token: (x) is unwrapped, (a) & (b) is
    // not.
    if (e > b + 1 && t[b].kind == Tok::LParen && match[b] == static_cast<long>(e - 1))
        return resultKindOf(t, b + 1, e - 1, match);
    // The call must span the whole item. jet_now() has three tokens and passes, while jet_len(a) +
    // 1 ends outside its call and stays Passed.
    if (e > b + 2 && t[b].kind == Tok::Ident && t[b + 1].kind == Tok::LParen &&
        match[b + 1] == static_cast<long>(e - 1)) {
        if (texts.count(t[b].text)) return ResultKind::Text;
        if (dates.count(t[b].text)) return ResultKind::Date;
    }
    return ResultKind::Passed;
}

// Where the select list of a SELECT ends: FROM, WHERE ... or ";" at its level.
size_t selectListEnd(const Tokens& t, size_t b) {
    static const std::unordered_set<std::string> ends = {
        "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT"};
    size_t e = b;
    int depth = 0;
    for (; e < t.size(); ++e) {
        if (t[e].kind == Tok::LParen) ++depth;
        if (t[e].kind == Tok::RParen) --depth;
        if (depth == 0 &&
            (t[e].kind == Tok::Semi || (t[e].kind == Tok::Ident && ends.count(t[e].upper))))
            break;
    }
    return e;
}

// Whether the select list holds an aggregate (Sum, Count, First ...) before its FROM.
bool hasAggregate(const Tokens& t, size_t from) {
    static const std::unordered_set<std::string> aggregates = {"SUM", "COUNT",     "MAX",     "MIN",
                                                               "AVG", "JET_FIRST", "JET_LAST"};
    // Depth is not tracked, so an aggregate inside a subquery of the list counts too and the query
    // gets no table name.
    for (size_t i = 1; i < from; ++i)
        if (t[i].kind == Tok::Ident && i + 1 < t.size() && t[i + 1].kind == Tok::LParen &&
            aggregates.count(t[i].upper))
            return true;
    return false;
}

// The FROM of the SELECT's own level (0 when there is none).
size_t fromAt(const Tokens& t) {
    int d = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind == Tok::LParen) ++d;
        if (t[i].kind == Tok::RParen) --d;
        if (d == 0 && isWord(t[i], "FROM")) return i;
    }
    // 0 can stand for "none" because the search starts at 1, after the SELECT.
    return 0;
}

}  // namespace

std::vector<ResultKind> resultKindsOf(const Tokens& t) {
    std::vector<ResultKind> kinds;
    if (t.empty() || !isWord(t[0], "SELECT")) return kinds;
    size_t b = 1;
    if (b < t.size() && (isWord(t[b], "DISTINCT") || isWord(t[b], "ALL"))) ++b;
    const size_t e = selectListEnd(t, b);
    const std::vector<long> match = matchingParentheses(t, b, e);
    size_t start = b;
    int depth = 0;
    // Runs one step past the list so that i == e closes the last item; the i < e tests keep t[e]
    // from being read.
    for (size_t i = b; i <= e; ++i) {
        if (i < e && t[i].kind == Tok::LParen) ++depth;
        if (i < e && t[i].kind == Tok::RParen) --depth;
        if (i < e && !(depth == 0 && t[i].kind == Tok::Comma)) continue;
        size_t f = i;
        // "*" or "t.*" stands for an unknown number of columns, so kinds could no longer be
        // matched to columns by position. In a * b the star is not last and does no harm.
        if (f >= start + 1 && t[f - 1].kind == Tok::Op && t[f - 1].text == "*" &&
            (f == start + 1 || (t[f - 2].kind == Tok::Op && t[f - 2].text == ".")))
            return {};
        if (f >= start + 3 && isWord(t[f - 2], "AS")) f -= 2;
        if (f > start) kinds.push_back(resultKindOf(t, start, f, match));
        start = i + 1;
    }
    return kinds;
}

std::string singleTableOf(const Tokens& t) {
    if (t.empty() || !isWord(t[0], "SELECT")) return {};
    if (t.size() > 1 && isWord(t[1], "DISTINCT")) return {};
    for (const char* w : {"UNION", "GROUP", "JOIN", "HAVING", "INTERSECT", "EXCEPT"})
        if (hasWordAtDepth0(t, w)) return {};
    const size_t from = fromAt(t);
    if (from == 0 || hasAggregate(t, from) || from + 1 >= t.size()) return {};
    const Token& table = t[from + 1];
    if (table.kind != Tok::Ident && table.kind != Tok::Bracket) return {};
    size_t next = from + 2;
    if (next < t.size() && t[next].kind == Tok::Op && t[next].text == ".") return {};  // schema.t
    // an optional alias
    if (next < t.size() && isWord(t[next], "AS"))
        next += 2;
    else if (next < t.size() && (t[next].kind == Tok::Ident || t[next].kind == Tok::Bracket) &&
             t[next].upper != "WHERE" && t[next].upper != "ORDER" && t[next].upper != "LIMIT")
        ++next;
    // After the table and its alias only these may follow; the comma of FROM a, b leads to the
    // empty result.
    if (next < t.size()) {
        const Token& k = t[next];
        if (!(k.kind == Tok::Semi ||
              (k.kind == Tok::Ident &&
               (k.upper == "WHERE" || k.upper == "ORDER" || k.upper == "LIMIT"))))
            return {};
    }
    return nameOf(table);
}

Tokens withRowid(const Tokens& query) {
    // The query needs at least one token, since the new column goes in right after the first.
    Tokens toks = query;
    toks.insert(toks.begin() + 1,
                {Token{Tok::Ident, "_ROWID_", "_ROWID_", true}, Token{Tok::Comma, ",", "", false}});
    int depth = 0;
    bool inList = false;
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.kind == Tok::LParen) ++depth;
        if (t.kind == Tok::RParen) --depth;
        if (depth != 0) continue;
        if (t.kind == Tok::Ident && t.upper == "BY" && i > 0 &&
            (toks[i - 1].upper == "ORDER" || toks[i - 1].upper == "GROUP")) {
            inList = true;
            continue;
        }
        if (!inList) continue;
        if (t.kind == Tok::Ident && (t.upper == "HAVING" || t.upper == "LIMIT" ||
                                     t.upper == "UNION" || t.upper == "ORDER")) {
            // Closing the list here protects later numbers: in ORDER BY 1 LIMIT 5, 10 the 10
            // follows a comma and would otherwise become 11.
            inList = false;
            continue;
        }
        const bool termStart = toks[i - 1].kind == Tok::Comma || toks[i - 1].upper == "BY";
        const bool termEnd = i + 1 == toks.size() || toks[i + 1].kind == Tok::Comma ||
                             toks[i + 1].kind == Tok::Semi || toks[i + 1].upper == "ASC" ||
                             toks[i + 1].upper == "DESC" || toks[i + 1].upper == "COLLATE" ||
                             toks[i + 1].upper == "HAVING" || toks[i + 1].upper == "LIMIT";
        // Only a bare whole number is a position: ORDER BY 2 DESC becomes ORDER BY 3 DESC, while
        // the 2 in ORDER BY 2 + a stays.
        if (t.kind == Tok::Number && termStart && termEnd &&
            t.text.find_first_not_of("0123456789") == std::string::npos)
            toks[i].text = std::to_string(std::stol(t.text) + 1);
    }
    return toks;
}

}  // namespace tds::db::jet
