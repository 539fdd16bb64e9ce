/*
 * Rewrites token lists so that SQLite compares texts without regard to case. One entry point walks
 * a statement and puts COLLATE NOCASE behind text literals and behind the calls of text functions.
 * The other finds the columns of a table definition as token ranges, tests the type of each and
 * copies the rest across unchanged. Both build a new list and leave their input alone, so
 * positions found beforehand stay valid while the output grows.
 */
#include "platform/db/jet_text_case.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <utility>

namespace tds::db::jet {
namespace {

// Both tokens ask for a space before them, so the clause does not run into the text ahead of it
// when rendered.
void collateNocase(Tokens& out) {
    out.push_back(Token{Tok::Ident, "COLLATE", "COLLATE", true});
    out.push_back(Token{Tok::Ident, "NOCASE", "NOCASE", true});
}

// Past the end the answer is false, so callers can look ahead without checking the length.
bool wordAt(const Tokens& t, size_t i, const char* w) {
    return i < t.size() && isWord(t[i], w);
}

using Column = std::pair<size_t, size_t>;  // [begin, end) of a column definition

// The column definitions between the parentheses of CREATE TABLE t (...).
std::vector<Column> createdColumns(const Tokens& t, const std::vector<long>& match) {
    std::vector<Column> columns;
    size_t open = 2;
    while (open < t.size() && t[open].kind != Tok::LParen) ++open;
    if (open >= t.size() || match[open] < 0) return columns;
    const size_t close = static_cast<size_t>(match[open]);
    size_t start = open + 1;
    for (size_t i = start; i <= close; ++i) {
        // A nested pair is jumped over whole, so the comma in DECIMAL(10,2) ends no column. In
        // CREATE TABLE t (id INT, name TEXT(50)) the outer pair is at 3 and 12, and the columns
        // are [4, 6) and [7, 12).
        if (i < close && t[i].kind == Tok::LParen && match[i] > 0) {
            i = static_cast<size_t>(match[i]);
            continue;
        }
        if (i == close || t[i].kind == Tok::Comma) {
            columns.emplace_back(start, i);
            start = i + 1;
        }
    }
    return columns;
}

// The column definition of ALTER TABLE t ADD [COLUMN] ...
std::vector<Column> addedColumns(const Tokens& t) {
    for (size_t i = 2; i < t.size(); ++i)
        if (wordAt(t, i, "ADD")) {
            // In ALTER TABLE t ADD COLUMN note MEMO the range is [5, 7); without COLUMN it would
            // start at 4.
            size_t b = wordAt(t, i + 1, "COLUMN") ? i + 2 : i + 1;
            size_t e = b;
            while (e < t.size() && t[e].kind != Tok::Semi) ++e;
            return {{b, e}};
        }
    return {};
}

const std::unordered_set<std::string> kRenamedTextTypes = {
    "MEMO", "NOTE", "NTEXT", "STRING", "ALPHANUMERIC", "LONGTEXT", "LONGCHAR"};

// Whether the column [b, e) is one of text (no table constraint).
bool isTextColumn(const Tokens& t, size_t b, size_t e) {
    static const std::unordered_set<std::string> texts = {
        "TEXT", "CHAR", "VARCHAR", "CHARACTER", "NCHAR", "NVARCHAR", "NATIONAL"};
    static const std::unordered_set<std::string> constraints = {"PRIMARY", "UNIQUE", "CHECK",
                                                                "FOREIGN", "CONSTRAINT"};
    // Only a plain word counts as a constraint, so a column named [Primary] is still taken as a
    // column.
    if (e < b + 2 || (t[b].kind == Tok::Ident && constraints.count(t[b].upper))) return false;
    const Token& type = t[b + 1];
    return type.kind == Tok::Ident &&
           (kRenamedTextTypes.count(type.upper) || texts.count(type.upper));
}

// Past the type of the column at b: its words (CHARACTER VARYING ...) and its size.
size_t pastType(const Tokens& t, size_t b, size_t e, const std::vector<long>& match) {
    size_t after = b + 2;
    while (
        after < e && t[after].kind == Tok::Ident &&
        (t[after].upper == "VARYING" || t[after].upper == "CHAR" || t[after].upper == "CHARACTER"))
        ++after;
    if (after < e && t[after].kind == Tok::LParen && match[after] > 0)
        after = static_cast<size_t>(match[after]) + 1;
    return after;
}

}  // namespace

Tokens textWithoutCase(const Tokens& in) {
    static const std::unordered_set<std::string> textFunctions = {
        "jet_trim", "jet_ltrim", "jet_rtrim", "jet_ucase",   "jet_lcase",
        "jet_mid",  "jet_left",  "jet_right", "jet_replace", "jet_format",
        "jet_cstr", "jet_str",   "jet_space", "jet_string",  "jet_monthname",
        "jet_nz",   "jet_iif",   "jet_first", "jet_last",    "jet_cat"};
    Tokens out;
    std::vector<bool> groups;  // per open parenthesis: the arguments of a text function
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        out.push_back(t);
        if (t.kind == Tok::LParen) {
            // The names are matched exactly, in lower case. Other parentheses push false, which
            // keeps the stack in step with the nesting.
            groups.push_back(i > 0 && in[i - 1].kind == Tok::Ident &&
                             textFunctions.count(in[i - 1].text) != 0);
        } else if (t.kind == Tok::RParen) {
            // The parenthesis is already in out, so the clause lands behind the call:
            // jet_left(name, 2) COLLATE NOCASE.
            if (!groups.empty() && groups.back()) collateNocase(out);
            if (!groups.empty()) groups.pop_back();
        } else if (t.kind == Tok::String) {
            bool letters = std::any_of(t.text.begin(), t.text.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c));
            });
            bool alias = i > 0 && isWord(in[i - 1], "AS");
            if (letters && !alias) collateNocase(out);
        }
    }
    return out;
}

Tokens jetTextColumns(const Tokens& t) {
    const bool create = wordAt(t, 0, "CREATE") && wordAt(t, 1, "TABLE");
    const bool alter = wordAt(t, 0, "ALTER") && wordAt(t, 1, "TABLE");
    if (!create && !alter) return t;
    const std::vector<long> match = matchingParentheses(t, 0, t.size());
    const std::vector<Column> columns = create ? createdColumns(t, match) : addedColumns(t);
    Tokens out;
    // Tokens of t before this index are already in out, rewritten or not.
    size_t copied = 0;
    for (const auto& [b, e] : columns) {
        if (!isTextColumn(t, b, e)) continue;
        const Token& type = t[b + 1];
        const size_t after = pastType(t, b, e, match);
        const bool collated =
            std::any_of(t.begin() + static_cast<long>(b), t.begin() + static_cast<long>(e),
                        [](const Token& k) { return isWord(k, "COLLATE"); });
        out.insert(out.end(), t.begin() + static_cast<long>(copied),
                   t.begin() + static_cast<long>(b + 1));
        Token declared = type;
        // Only the rendered text changes, and a size behind it stays: STRING(20) becomes TEXT(20).
        if (kRenamedTextTypes.count(type.upper)) declared.text = "TEXT";
        out.push_back(declared);
        out.insert(out.end(), t.begin() + static_cast<long>(b + 2),
                   t.begin() + static_cast<long>(after));
        if (!collated) collateNocase(out);
        copied = after;
    }
    // Without a text column, copied is still 0 and the whole definition comes back unchanged.
    out.insert(out.end(), t.begin() + static_cast<long>(copied), t.end());
    return out;
}

}  // namespace tds::db::jet
