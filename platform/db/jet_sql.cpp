#include "platform/db/jet_sql.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/vb_error.h"

namespace tds::db {
namespace {

enum class Tok { Ident, Bracket, String, Number, Param, Op, Comma, LParen, RParen, Semi };

struct Token {
    Tok kind;
    std::string text;   // as written to the output
    std::string upper;  // identifiers: the name in capitals (brackets removed)
    bool space = true;  // blank before the token in the output
    size_t begin = 0;   // where the token stands in the source text
    size_t end = 0;     // one past its last character
    bool date = false;  // a string that was a #date# literal
};

// The name a name token stands for: [name] and `name` without their quotes.
std::string nameOf(const Token& t) {
    if (t.kind != Tok::Bracket) return t.text;
    std::string name = t.text.substr(1, t.text.size() - 2);
    if (t.text.front() == '`') {
        for (size_t at = name.find("``"); at != std::string::npos; at = name.find("``", at + 1))
            name.erase(at, 1);
    }
    return name;
}

[[noreturn]] void syntaxError(std::string_view what, std::string_view sql) {
    throw vb::VbError(kDbSyntaxError, "Syntax error (" + std::string(what) +
                                          ") in query expression '" + std::string(sql) + "'.");
}

// The tokens of one punctuation character.
std::optional<Tok> punctuation(char c) {
    switch (c) {
        case '?':
            return Tok::Param;
        case ',':
            return Tok::Comma;
        case '(':
            return Tok::LParen;
        case ')':
            return Tok::RParen;
        case ';':
            return Tok::Semi;
        default:
            return std::nullopt;
    }
}

std::string upperOf(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string sqlString(std::string_view content) {
    std::string out = "'";
    for (char c : content) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// Reads the content of a Jet date literal: month/day/year with "/" or "-"
// when all parts are numbers and the first is not a four-digit year; ISO
// year-month-day; otherwise the forms with month names. An optional time follows.
std::optional<std::string> jetDateLiteral(std::string_view body) {
    std::string s(body);
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    int a = 0, b = 0, c = 0, h = 0, m = 0, sec = 0;
    int used = 0;
    char sep1 = 0, sep2 = 0;
    std::string timePart;
    auto split = s.find(' ');
    std::string datePart = s.substr(0, split);
    if (split != std::string::npos) timePart = s.substr(split + 1);
    bool numeric = !datePart.empty() && std::all_of(datePart.begin(), datePart.end(), [](char ch) {
        return std::isdigit(static_cast<unsigned char>(ch)) || ch == '/' || ch == '-';
    });
    std::optional<vb::Date> date;
    if (numeric &&
        std::sscanf(datePart.c_str(), "%d%c%d%c%d%n", &a, &sep1, &b, &sep2, &c, &used) == 5 &&
        used == static_cast<int>(datePart.size()) && sep1 == sep2 && (sep1 == '/' || sep1 == '-')) {
        int year, month, day;
        if (datePart.find_first_of("/-") == 4) {
            year = a, month = b, day = c;
        } else {
            month = a, day = b, year = c;
            if (datePart.size() - datePart.find_last_of("/-") - 1 <= 2)
                year += year < 30 ? 2000 : 1900;
        }
        if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
        vb::Date d = vb::DateSerial(year, month, day);
        if (vb::Month(d) != month) return std::nullopt;
        date = d;
    } else {
        date = vb::parseDate(datePart);
        if (!date) return std::nullopt;
    }
    if (!timePart.empty()) {
        int n = std::sscanf(timePart.c_str(), "%d:%d:%d", &h, &m, &sec);
        if (n < 2) return std::nullopt;
        std::string up = upperOf(timePart);
        if (up.find("PM") != std::string::npos && h < 12) h += 12;
        if (up.find("AM") != std::string::npos && h == 12) h = 0;
        date = vb::Date{date->serial + vb::TimeSerial(h, m, sec).serial};
    }
    return vb::isoDateText(*date);
}

// The Jet functions registered under "jet_" names (jet_functions.cpp).
const std::unordered_set<std::string>& jetFunctions() {
    static const std::unordered_set<std::string> names = {
        "VAL",     "NZ",         "IIF",     "FORMAT",   "CDATE",     "YEAR",    "MONTH",
        "DAY",     "DATESERIAL", "DATEADD", "DATEDIFF", "MID",       "LEFT",    "RIGHT",
        "LEN",     "INSTR",      "TRIM",    "LTRIM",    "RTRIM",     "UCASE",   "LCASE",
        "REPLACE", "CINT",       "CLNG",    "CDBL",     "CSTR",      "ROUND",   "ISNULL",
        "ABS",     "INT",        "FIX",     "CCUR",     "CBOOL",     "CSNG",    "DATE",
        "NOW",     "STR",        "FIRST",   "LAST",     "DATEVALUE", "SPACE",   "SGN",
        "HOUR",    "MINUTE",     "SECOND",  "WEEKDAY",  "MONTHNAME", "STRCOMP", "ISNUMERIC",
        "ISDATE",  "INSTRREV",   "STRING"};
    return names;
}

// Words that end an operand of "&" (operators of lower precedence and clause words).
bool isBoundaryWord(const std::string& u) {
    static const std::unordered_set<std::string> words = {
        "SELECT", "FROM",  "WHERE",    "AND",    "OR",     "NOT",    "XOR",     "AS",     "ON",
        "JOIN",   "INNER", "LEFT",     "RIGHT",  "OUTER",  "GROUP",  "ORDER",   "BY",     "HAVING",
        "UNION",  "ALL",   "DISTINCT", "LIKE",   "IS",     "IN",     "BETWEEN", "CASE",   "WHEN",
        "THEN",   "ELSE",  "END",      "SET",    "VALUES", "INTO",   "INSERT",  "UPDATE", "DELETE",
        "LIMIT",  "ASC",   "DESC",     "EXISTS", "TOP",    "ESCAPE", "EQV",     "IMP",    "CROSS"};
    return words.count(u) != 0;
}

class Translator {
  public:
    Translator(std::string_view sql, const std::function<std::string(const std::string&)>& alias)
        : src_(sql), alias_(alias) {}

    std::vector<Token> tokenize() {
        std::vector<Token> out;
        size_t i = 0;
        const size_t n = src_.size();
        bool space = false;
        while (i < n) {
            char c = src_[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                space = true;
                ++i;
                continue;
            }
            Token t{Tok::Op, "", "", space};
            t.begin = i;
            space = false;
            if (c == '\'' || c == '"') {
                std::string content;
                size_t j = i + 1;
                for (;;) {
                    if (j >= n) syntaxError("missing closing quote", src_);
                    if (src_[j] == c) {
                        if (j + 1 < n && src_[j + 1] == c) {
                            content += c;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    content += src_[j++];
                }
                t.kind = Tok::String;
                t.text = sqlString(content);
                i = j + 1;
            } else if (c == '[') {
                size_t j = src_.find(']', i + 1);
                if (j == std::string_view::npos) syntaxError("missing closing bracket", src_);
                t.kind = Tok::Bracket;
                t.text = std::string(src_.substr(i, j - i + 1));
                t.upper = upperOf(src_.substr(i + 1, j - i - 1));
                i = j + 1;
            } else if (c == '`') {
                // A name that holds "]": `name`, a "`" in it doubled.
                std::string name;
                size_t j = i + 1;
                for (;; ++j) {
                    if (j >= n) syntaxError("missing closing `", src_);
                    if (src_[j] != '`') {
                        name += src_[j];
                    } else if (j + 1 < n && src_[j + 1] == '`') {
                        name += '`';
                        ++j;
                    } else {
                        break;
                    }
                }
                t.kind = Tok::Bracket;
                t.text = std::string(src_.substr(i, j - i + 1));
                t.upper = upperOf(name);
                i = j + 1;
            } else if (c == '#') {
                size_t j = src_.find('#', i + 1);
                if (j == std::string_view::npos) syntaxError("missing closing #", src_);
                auto iso = jetDateLiteral(src_.substr(i + 1, j - i - 1));
                if (!iso) syntaxError("bad date " + std::string(src_.substr(i, j - i + 1)), src_);
                t.kind = Tok::String;
                t.text = sqlString(*iso);
                t.date = true;
                i = j + 1;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       (c == '.' && i + 1 < n &&
                        std::isdigit(static_cast<unsigned char>(src_[i + 1])))) {
                size_t j = i;
                while (j < n &&
                       (std::isdigit(static_cast<unsigned char>(src_[j])) || src_[j] == '.'))
                    ++j;
                if (j < n && (src_[j] == 'e' || src_[j] == 'E')) {
                    size_t k = j + 1;
                    if (k < n && (src_[k] == '+' || src_[k] == '-')) ++k;
                    if (k < n && std::isdigit(static_cast<unsigned char>(src_[k]))) {
                        j = k;
                        while (j < n && std::isdigit(static_cast<unsigned char>(src_[j]))) ++j;
                    }
                }
                t.kind = Tok::Number;
                t.text = std::string(src_.substr(i, j - i));
                i = j;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
                       static_cast<unsigned char>(c) >= 0x80) {
                size_t j = i;
                while (j < n && (std::isalnum(static_cast<unsigned char>(src_[j])) ||
                                 src_[j] == '_' || static_cast<unsigned char>(src_[j]) >= 0x80))
                    ++j;
                if (j < n && src_[j] == '$') ++j;  // Mid$, Format$ ...
                t.kind = Tok::Ident;
                t.text = std::string(src_.substr(i, j - i));
                t.upper = upperOf(t.text);
                if (!t.upper.empty() && t.upper.back() == '$') t.upper.pop_back();
                i = j;
            } else if (std::optional<Tok> kind = punctuation(c)) {
                t.kind = *kind;
                t.text = std::string(1, c);
                ++i;
            } else {
                static const char* two[] = {"<>", "<=", ">=", "!=", "==", "||"};
                t.kind = Tok::Op;
                t.text = std::string(1, c);
                for (const char* op : two) {
                    if (src_.substr(i, 2) == op) t.text = op;
                }
                i += t.text.size();
            }
            t.end = i;
            out.push_back(std::move(t));
        }
        return out;
    }

    // Rewrites that concern single tokens or short runs.
    std::vector<Token> rewriteWords(const std::vector<Token>& in) {
        std::vector<Token> out;
        for (size_t i = 0; i < in.size(); ++i) {
            const Token& t = in[i];
            const Token* prev = out.empty() ? nullptr : &out.back();
            const Token* next = i + 1 < in.size() ? &in[i + 1] : nullptr;
            bool afterDot = prev && prev->kind == Tok::Op && prev->text == ".";
            if (t.kind == Tok::Ident && !afterDot) {
                if (next && next->kind == Tok::LParen && jetFunctions().count(t.upper)) {
                    Token f = t;
                    f.text = "jet_" + lowerOf(t.upper);
                    out.push_back(std::move(f));
                    continue;
                }
                if (t.upper == "TRUE" || t.upper == "FALSE") {
                    if (!(next && next->kind == Tok::LParen)) {
                        Token v = t;
                        v.kind = Tok::Number;
                        v.text = t.upper == "TRUE" ? "-1" : "0";
                        out.push_back(std::move(v));
                        continue;
                    }
                }
                if (t.upper == "DISTINCTROW") continue;
                if (t.upper == "MOD") {
                    Token v = t;
                    v.kind = Tok::Op;
                    v.text = "%";
                    out.push_back(std::move(v));
                    continue;
                }
                // DELETE * FROM / DELETE t.* FROM
                if (t.upper == "DELETE") {
                    out.push_back(t);
                    size_t j = i + 1;
                    if (j < in.size() && in[j].kind == Tok::Op && in[j].text == "*") {
                        i = j;
                    } else if (j + 2 < in.size() &&
                               (in[j].kind == Tok::Ident || in[j].kind == Tok::Bracket) &&
                               in[j + 1].text == "." && in[j + 2].text == "*") {
                        i = j + 2;
                    }
                    continue;
                }
                // table IN 'file': the table through the attached file
                if (t.upper == "IN" && next && next->kind == Tok::String && prev &&
                    (prev->kind == Tok::Ident || prev->kind == Tok::Bracket)) {
                    if (!alias_) syntaxError("IN with a database file", src_);
                    std::string file = unquote(next->text);
                    std::string schemaName = alias_(file);
                    Token tableTok = out.back();
                    out.pop_back();
                    Token s{Tok::Ident, schemaName, upperOf(schemaName), tableTok.space};
                    out.push_back(s);
                    out.push_back(Token{Tok::Op, ".", ".", false});
                    tableTok.space = false;
                    out.push_back(tableTok);
                    ++i;  // the file name
                    continue;
                }
            }
            out.push_back(t);
        }
        return out;
    }

    // a & b & c -> jet_cat(a, b, c), level by level.
    std::vector<Token> rewriteConcat(const std::vector<Token>& in, size_t& pos, bool nested) {
        // Collect the units of this level: a unit is one token or a whole
        // parenthesised group (already rewritten inside).
        std::vector<std::vector<Token>> units;
        while (pos < in.size()) {
            const Token& t = in[pos];
            if (t.kind == Tok::RParen) {
                if (!nested) syntaxError("unbalanced parentheses", src_);
                break;
            }
            if (t.kind == Tok::LParen) {
                std::vector<Token> group{t};
                ++pos;
                auto inner = rewriteConcat(in, pos, true);
                if (pos >= in.size()) syntaxError("unbalanced parentheses", src_);
                group.insert(group.end(), inner.begin(), inner.end());
                group.push_back(in[pos]);  // ")"
                ++pos;
                units.push_back(std::move(group));
                continue;
            }
            units.push_back({t});
            ++pos;
        }
        auto isBoundary = [](const std::vector<Token>& u) {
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
        };
        auto isAmp = [](const std::vector<Token>& u) {
            return u.size() == 1 && u[0].kind == Tok::Op && u[0].text == "&";
        };
        std::vector<Token> out;
        size_t i = 0;
        while (i < units.size()) {
            if (isBoundary(units[i])) {
                out.insert(out.end(), units[i].begin(), units[i].end());
                ++i;
                continue;
            }
            size_t j = i;
            bool hasAmp = false;
            while (j < units.size() && !isBoundary(units[j])) {
                if (isAmp(units[j])) hasAmp = true;
                ++j;
            }
            if (!hasAmp) {
                for (size_t k = i; k < j; ++k)
                    out.insert(out.end(), units[k].begin(), units[k].end());
            } else {
                bool space = units[i][0].space;
                out.push_back(Token{Tok::Ident, "jet_cat", "JET_CAT", space});
                out.push_back(Token{Tok::LParen, "(", "", false});
                bool first = true;
                bool operandEmpty = true;
                for (size_t k = i; k < j; ++k) {
                    if (isAmp(units[k])) {
                        if (operandEmpty) syntaxError("missing operand of &", src_);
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
                if (operandEmpty) syntaxError("missing operand of &", src_);
                out.push_back(Token{Tok::RParen, ")", "", false});
            }
            i = j;
        }
        return out;
    }

    // TOP n -> LIMIT n at the end of its SELECT; ORDER BY before a UNION.
    std::vector<Token> rewriteSelects(const std::vector<Token>& in) {
        // Work on each parenthesised level from the outside in.
        size_t pos = 0;
        return rewriteLevel(in, pos, false);
    }

    std::vector<Token> rewriteLevel(const std::vector<Token>& in, size_t& pos, bool nested) {
        std::vector<Token> level;  // tokens of this level, groups already rewritten
        while (pos < in.size()) {
            const Token& t = in[pos];
            if (t.kind == Tok::RParen) {
                if (!nested) syntaxError("unbalanced parentheses", src_);
                break;
            }
            if (t.kind == Tok::LParen) {
                level.push_back(t);
                ++pos;
                auto inner = rewriteLevel(in, pos, true);
                if (pos >= in.size()) syntaxError("unbalanced parentheses", src_);
                level.insert(level.end(), inner.begin(), inner.end());
                level.push_back(in[pos]);
                ++pos;
                continue;
            }
            level.push_back(t);
            ++pos;
        }
        // Depth of each token of `level` relative to this level (0 = this level).
        std::vector<int> depth(level.size());
        int d = 0;
        for (size_t i = 0; i < level.size(); ++i) {
            if (level[i].kind == Tok::RParen) --d;
            depth[i] = d;
            if (level[i].kind == Tok::LParen) ++d;
        }
        // Split this level into union parts.
        std::vector<size_t> unionAt;  // index of each UNION keyword at depth 0
        for (size_t i = 0; i < level.size(); ++i)
            if (depth[i] == 0 && level[i].kind == Tok::Ident && level[i].upper == "UNION")
                unionAt.push_back(i);
        struct Part {
            size_t begin, end;  // [begin, end) excluding the UNION [ALL] words
        };
        std::vector<Part> parts;
        std::vector<std::vector<Token>> joiners;  // UNION [ALL] tokens after each part
        size_t b = 0;
        for (size_t u : unionAt) {
            parts.push_back({b, u});
            size_t e = u + 1;
            if (e < level.size() && level[e].kind == Tok::Ident && level[e].upper == "ALL") ++e;
            joiners.emplace_back(level.begin() + u, level.begin() + e);
            b = e;
        }
        parts.push_back({b, level.size()});
        // A trailing ";" stays at the very end.
        std::vector<Token> tail;
        if (!parts.empty()) {
            Part& last = parts.back();
            while (last.end > last.begin && level[last.end - 1].kind == Tok::Semi) {
                tail.insert(tail.begin(), level[last.end - 1]);
                --last.end;
            }
        }
        std::vector<std::string> firstColumns;  // the union's result column names
        if (!parts.empty())
            firstColumns = resultColumnNames(
                std::vector<Token>(level.begin() + parts[0].begin, level.begin() + parts[0].end),
                std::vector<int>(depth.begin() + parts[0].begin, depth.begin() + parts[0].end));
        std::vector<Token> movedOrder;  // ORDER BY of an earlier part moved to the end
        std::vector<std::vector<Token>> rendered;
        for (size_t p = 0; p < parts.size(); ++p) {
            std::vector<Token> part(level.begin() + parts[p].begin, level.begin() + parts[p].end);
            std::vector<int> pd(depth.begin() + parts[p].begin, depth.begin() + parts[p].end);
            // TOP n
            std::optional<std::string> limit;
            if (!part.empty() && part[0].kind == Tok::Ident && part[0].upper == "SELECT") {
                size_t k = 1;
                if (k < part.size() && part[k].kind == Tok::Ident &&
                    (part[k].upper == "DISTINCT" || part[k].upper == "ALL"))
                    ++k;
                if (k + 1 < part.size() && part[k].kind == Tok::Ident && part[k].upper == "TOP" &&
                    part[k + 1].kind == Tok::Number) {
                    limit = part[k + 1].text;
                    size_t drop = 2;
                    if (k + 2 < part.size() && part[k + 2].kind == Tok::Ident &&
                        part[k + 2].upper == "PERCENT")
                        syntaxError("TOP n PERCENT is not supported", src_);
                    part.erase(part.begin() + k, part.begin() + k + drop);
                    pd.erase(pd.begin() + k, pd.begin() + k + drop);
                }
            }
            bool lastPart = p + 1 == parts.size();
            // ORDER BY at depth 0 of the part
            size_t orderAt = part.size();
            for (size_t k = 0; k + 1 < part.size(); ++k)
                if (pd[k] == 0 && part[k].kind == Tok::Ident && part[k].upper == "ORDER" &&
                    part[k + 1].kind == Tok::Ident && part[k + 1].upper == "BY")
                    orderAt = k;
            if (!lastPart && (orderAt < part.size() || limit)) {
                if (limit) {
                    // An ordered or limited part keeps its rows: read it as a subquery.
                    std::vector<Token> wrapped;
                    wrapped.push_back(Token{Tok::Ident, "SELECT", "SELECT", part[0].space});
                    wrapped.push_back(Token{Tok::Op, "*", "", true});
                    wrapped.push_back(Token{Tok::Ident, "FROM", "FROM", true});
                    wrapped.push_back(Token{Tok::LParen, "(", "", true});
                    part[0].space = false;
                    wrapped.insert(wrapped.end(), part.begin(), part.end());
                    wrapped.push_back(Token{Tok::Ident, "LIMIT", "LIMIT", true});
                    wrapped.push_back(Token{Tok::Number, *limit, "", true});
                    wrapped.push_back(Token{Tok::RParen, ")", "", false});
                    rendered.push_back(std::move(wrapped));
                    continue;
                }
                if (movedOrder.empty()) {
                    for (size_t k = orderAt; k < part.size(); ++k) {
                        // Qualified names become result-column names: a.b -> b.
                        if (k + 2 < part.size() && part[k + 1].kind == Tok::Op &&
                            part[k + 1].text == "." &&
                            (part[k].kind == Tok::Ident || part[k].kind == Tok::Bracket) &&
                            (part[k + 2].kind == Tok::Ident || part[k + 2].kind == Tok::Bracket)) {
                            Token col = part[k + 2];
                            col.space = part[k].space;
                            movedOrder.push_back(col);
                            k += 2;
                            continue;
                        }
                        movedOrder.push_back(part[k]);
                    }
                    movedOrder = orderByResultColumns(movedOrder, firstColumns);
                }
                part.erase(part.begin() + orderAt, part.end());
            }
            if (limit) {
                part.push_back(Token{Tok::Ident, "LIMIT", "LIMIT", true});
                part.push_back(Token{Tok::Number, *limit, "", true});
            }
            if (lastPart && !movedOrder.empty() && orderAt == part.size()) {
                bool hasOrder = false;
                for (size_t k = 0; k + 1 < part.size(); ++k)
                    if (part[k].kind == Tok::Ident && part[k].upper == "ORDER") hasOrder = true;
                if (!hasOrder) {
                    // before a LIMIT of the last part, if any
                    size_t at = part.size();
                    for (size_t k = 0; k < part.size(); ++k)
                        if (part[k].kind == Tok::Ident && part[k].upper == "LIMIT") at = k;
                    part.insert(part.begin() + at, movedOrder.begin(), movedOrder.end());
                }
            }
            rendered.push_back(std::move(part));
        }
        std::vector<Token> out;
        for (size_t p = 0; p < rendered.size(); ++p) {
            out.insert(out.end(), rendered[p].begin(), rendered[p].end());
            if (p < joiners.size()) out.insert(out.end(), joiners[p].begin(), joiners[p].end());
        }
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }

    // The names of the result columns of a SELECT: the alias after AS, else the
    // name of a plain (qualified) column; "" for any other expression.
    static std::vector<std::string> resultColumnNames(const std::vector<Token>& part,
                                                      const std::vector<int>& pd) {
        std::vector<std::string> names;
        if (part.empty() || part[0].kind != Tok::Ident || part[0].upper != "SELECT") return names;
        size_t k = 1;
        auto isWord = [&](size_t i, const char* w) {
            return i < part.size() && part[i].kind == Tok::Ident && part[i].upper == w;
        };
        if (isWord(k, "DISTINCT") || isWord(k, "ALL")) ++k;
        if (isWord(k, "TOP") && k + 1 < part.size()) k += 2;
        std::vector<Token> item;
        auto finish = [&] {
            const size_t n = item.size();
            auto name = [&](const Token& t) {
                return t.kind == Tok::Ident || t.kind == Tok::Bracket ? t.upper : std::string();
            };
            if (n >= 2 && item[n - 2].kind == Tok::Ident && item[n - 2].upper == "AS")
                names.push_back(name(item[n - 1]));
            else if (n == 1 || (n == 3 && item[1].kind == Tok::Op && item[1].text == "."))
                names.push_back(name(item[n - 1]));
            else
                names.push_back("");
            item.clear();
        };
        for (; k < part.size(); ++k) {
            if (pd[k] == 0 && isWord(k, "FROM")) break;
            if (pd[k] == 0 && part[k].kind == Tok::Comma) {
                finish();
                continue;
            }
            item.push_back(part[k]);
        }
        if (!item.empty()) finish();
        return names;
    }

    // A union can only be ordered by its result columns (by name or position).
    // Of an ORDER BY that stood before a UNION, the terms naming columns of that
    // one SELECT only are dropped; so is the ORDER BY when no term is left.
    static std::vector<Token> orderByResultColumns(const std::vector<Token>& order,
                                                   const std::vector<std::string>& names) {
        std::vector<std::vector<Token>> terms(1);
        int depth = 0;
        for (size_t k = 2; k < order.size(); ++k) {  // after ORDER BY
            const Token& t = order[k];
            if (t.kind == Tok::LParen) ++depth;
            if (t.kind == Tok::RParen) --depth;
            if (depth == 0 && t.kind == Tok::Comma) {
                terms.emplace_back();
                continue;
            }
            terms.back().push_back(t);
        }
        std::vector<Token> kept(order.begin(), order.begin() + 2);
        for (const auto& term : terms) {
            if (term.empty()) continue;
            const Token& first = term[0];
            const bool direction = term.size() == 2 && term[1].kind == Tok::Ident &&
                                   (term[1].upper == "ASC" || term[1].upper == "DESC");
            const bool column = (first.kind == Tok::Ident || first.kind == Tok::Bracket) &&
                                std::find(names.begin(), names.end(), first.upper) != names.end();
            const bool position = first.kind == Tok::Number;
            if (!((column || position) && (term.size() == 1 || direction))) continue;
            if (kept.size() > 2) kept.push_back(Token{Tok::Comma, ",", "", false});
            kept.insert(kept.end(), term.begin(), term.end());
            kept[kept.size() - term.size()].space = true;
        }
        if (kept.size() == 2) kept.clear();
        return kept;
    }

    static std::string lowerOf(std::string_view s) {
        std::string l(s);
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l;
    }

    static std::string unquote(const std::string& quoted) {
        std::string out;
        for (size_t i = 1; i + 1 < quoted.size(); ++i) {
            out += quoted[i];
            if (quoted[i] == '\'' && i + 2 < quoted.size() && quoted[i + 1] == '\'') ++i;
        }
        return out;
    }

    static std::string render(const std::vector<Token>& toks) {
        std::string out;
        for (size_t i = 0; i < toks.size(); ++i) {
            if (i > 0 && toks[i].space) out += ' ';
            out += toks[i].text;
        }
        return out;
    }

  private:
    std::string_view src_;
    const std::function<std::string(const std::string&)>& alias_;
};

// ---------------------------------------------------------------- Jet's truth values

// Jet gives True as -1: a comparison, a Not or an And/Or read as a value (a
// result column, a value set or inserted, a function's argument, an operand
// of arithmetic or of another comparison) yields -1/0, where SQLite gives 1/0.
// Such an expression is written -(expr). Conditions (WHERE, ON, HAVING and
// the operands of And/Or/Not there) only test truth and stay as written, so
// the engine still uses its indexes for them.
class TruthValues {
  public:
    explicit TruthValues(const std::vector<Token>& t) : t_(t), match_(t.size(), -1) {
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

    std::vector<Token> render() const {
        std::vector<Token> out;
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

    const std::vector<Token>& t_;
    std::vector<long> match_;
    std::vector<int> opens_, closes_;
};

// Jet compares texts without regard to case wherever they meet, not only in
// columns declared so: a text literal (one with letters: case cannot matter
// to digits, and dates keep their indexes) and the result of a Jet function
// that gives a text are marked COLLATE NOCASE, and the engine compares, sorts,
// groups and picks distinct values by that.
std::vector<Token> textWithoutCase(const std::vector<Token>& in) {
    static const std::unordered_set<std::string> textFunctions = {
        "jet_trim", "jet_ltrim", "jet_rtrim", "jet_ucase",   "jet_lcase",
        "jet_mid",  "jet_left",  "jet_right", "jet_replace", "jet_format",
        "jet_cstr", "jet_str",   "jet_space", "jet_string",  "jet_monthname",
        "jet_nz",   "jet_iif",   "jet_first", "jet_last",    "jet_cat"};
    auto collate = [](std::vector<Token>& out) {
        out.push_back(Token{Tok::Ident, "COLLATE", "COLLATE", true});
        out.push_back(Token{Tok::Ident, "NOCASE", "NOCASE", true});
    };
    std::vector<Token> out;
    std::vector<bool> groups;  // per open parenthesis: the arguments of a text function
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        out.push_back(t);
        if (t.kind == Tok::LParen) {
            groups.push_back(i > 0 && in[i - 1].kind == Tok::Ident &&
                             textFunctions.count(in[i - 1].text) != 0);
        } else if (t.kind == Tok::RParen) {
            if (!groups.empty() && groups.back()) collate(out);
            if (!groups.empty()) groups.pop_back();
        } else if (t.kind == Tok::String) {
            bool letters = std::any_of(t.text.begin(), t.text.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c));
            });
            bool alias = i > 0 && in[i - 1].kind == Tok::Ident && in[i - 1].upper == "AS";
            if (letters && !alias) collate(out);
        }
    }
    return out;
}

// Jet runs one statement; a trailing ";" may end it.
void refuseSecondStatement(const std::vector<Token>& toks, std::string_view sql) {
    for (size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind == Tok::Semi && i + 1 != toks.size())
            throw vb::VbError(kDbTextAfterEnd,
                              "Characters found after end of SQL statement: " + std::string(sql));
}

bool isDataStatement(const std::vector<Token>& toks) {
    if (toks.empty() || toks[0].kind != Tok::Ident) return false;
    const std::string& w = toks[0].upper;
    return w == "SELECT" || w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "VALUES";
}

const std::function<std::string(const std::string&)> kNoAlias;

bool hasWordAtDepth0(const std::vector<Token>& t, std::string_view word) {
    int d = 0;
    for (const auto& k : t) {
        if (k.kind == Tok::LParen) ++d;
        if (k.kind == Tok::RParen) --d;
        if (d == 0 && k.kind == Tok::Ident && k.upper == word) return true;
    }
    return false;
}

// SELECT <list> FROM <one table> [WHERE ...] [ORDER BY ...] [LIMIT n]:
// the table's name when the rows of the query are rows of that table.
std::string singleTableOf(const std::vector<Token>& t) {
    if (t.empty() || t[0].kind != Tok::Ident || t[0].upper != "SELECT") return {};
    if (t.size() > 1 && t[1].kind == Tok::Ident && t[1].upper == "DISTINCT") return {};
    for (const char* w : {"UNION", "GROUP", "JOIN", "HAVING", "INTERSECT", "EXCEPT"})
        if (hasWordAtDepth0(t, w)) return {};
    static const std::unordered_set<std::string> aggregates = {"SUM", "COUNT",     "MAX",     "MIN",
                                                               "AVG", "JET_FIRST", "JET_LAST"};
    int d = 0;
    size_t from = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind == Tok::LParen) ++d;
        if (t[i].kind == Tok::RParen) --d;
        if (d == 0 && t[i].kind == Tok::Ident && t[i].upper == "FROM") {
            from = i;
            break;
        }
        if (t[i].kind == Tok::Ident && i + 1 < t.size() && t[i + 1].kind == Tok::LParen &&
            aggregates.count(t[i].upper))
            return {};
    }
    if (from == 0 || from + 1 >= t.size()) return {};
    const Token& table = t[from + 1];
    if (table.kind != Tok::Ident && table.kind != Tok::Bracket) return {};
    size_t next = from + 2;
    if (next < t.size() && t[next].kind == Tok::Op && t[next].text == ".") return {};  // schema.t
    // an optional alias
    if (next < t.size() && t[next].kind == Tok::Ident && t[next].upper == "AS")
        next += 2;
    else if (next < t.size() && (t[next].kind == Tok::Ident || t[next].kind == Tok::Bracket) &&
             t[next].upper != "WHERE" && t[next].upper != "ORDER" && t[next].upper != "LIMIT")
        ++next;
    if (next < t.size()) {
        const Token& k = t[next];
        if (!(k.kind == Tok::Semi ||
              (k.kind == Tok::Ident &&
               (k.upper == "WHERE" || k.upper == "ORDER" || k.upper == "LIMIT"))))
            return {};
    }
    return nameOf(table);
}

// The positions of each token's matching parenthesis (-1 for the others).
std::vector<long> matchingParentheses(const std::vector<Token>& t, size_t b, size_t e) {
    std::vector<long> match(t.size(), -1);
    std::vector<size_t> open;
    for (size_t i = b; i < e; ++i) {
        if (t[i].kind == Tok::LParen) open.push_back(i);
        if (t[i].kind == Tok::RParen && !open.empty()) {
            match[open.back()] = static_cast<long>(i);
            match[i] = static_cast<long>(open.back());
            open.pop_back();
        }
    }
    return match;
}

// The kind of one select item's value, [b, e) without its alias.
ResultKind resultKindOf(const std::vector<Token>& t, size_t b, size_t e,
                        const std::vector<long>& match) {
    static const std::unordered_set<std::string> texts = {
        "jet_trim",  "jet_ltrim",  "jet_rtrim",     "jet_ucase",  "jet_lcase", "jet_mid",
        "jet_left",  "jet_right",  "jet_replace",   "jet_format", "jet_cstr",  "jet_str",
        "jet_space", "jet_string", "jet_monthname", "jet_cat"};
    static const std::unordered_set<std::string> dates = {
        "jet_cdate", "jet_datevalue", "jet_dateserial", "jet_dateadd", "jet_date", "jet_now"};
    if (e >= b + 2 && t[e - 2].kind == Tok::Ident && t[e - 2].upper == "COLLATE") e -= 2;
    if (e == b + 1 && t[b].kind == Tok::String)
        return t[b].date ? ResultKind::Date : ResultKind::Text;
    if (e > b + 1 && t[b].kind == Tok::LParen && match[b] == static_cast<long>(e - 1))
        return resultKindOf(t, b + 1, e - 1, match);
    if (e > b + 2 && t[b].kind == Tok::Ident && t[b + 1].kind == Tok::LParen &&
        match[b + 1] == static_cast<long>(e - 1)) {
        if (texts.count(t[b].text)) return ResultKind::Text;
        if (dates.count(t[b].text)) return ResultKind::Date;
    }
    return ResultKind::Passed;
}

// The kinds of the items of a query's (first) select list; none when the
// list holds a "*".
std::vector<ResultKind> resultKindsOf(const std::vector<Token>& t) {
    std::vector<ResultKind> kinds;
    if (t.empty() || t[0].kind != Tok::Ident || t[0].upper != "SELECT") return kinds;
    static const std::unordered_set<std::string> ends = {
        "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT"};
    size_t b = 1;
    if (b < t.size() && t[b].kind == Tok::Ident &&
        (t[b].upper == "DISTINCT" || t[b].upper == "ALL"))
        ++b;
    size_t e = b;
    int depth = 0;
    for (; e < t.size(); ++e) {
        if (t[e].kind == Tok::LParen) ++depth;
        if (t[e].kind == Tok::RParen) --depth;
        if (depth == 0 &&
            (t[e].kind == Tok::Semi || (t[e].kind == Tok::Ident && ends.count(t[e].upper))))
            break;
    }
    const std::vector<long> match = matchingParentheses(t, b, e);
    size_t start = b;
    depth = 0;
    for (size_t i = b; i <= e; ++i) {
        if (i < e && t[i].kind == Tok::LParen) ++depth;
        if (i < e && t[i].kind == Tok::RParen) --depth;
        if (i < e && !(depth == 0 && t[i].kind == Tok::Comma)) continue;
        size_t f = i;
        if (f >= start + 1 && t[f - 1].kind == Tok::Op && t[f - 1].text == "*" &&
            (f == start + 1 || (t[f - 2].kind == Tok::Op && t[f - 2].text == ".")))
            return {};
        if (f >= start + 3 && t[f - 2].kind == Tok::Ident && t[f - 2].upper == "AS") f -= 2;
        if (f > start) kinds.push_back(resultKindOf(t, start, f, match));
        start = i + 1;
    }
    return kinds;
}

// CREATE TABLE and ALTER TABLE ... ADD: a column of one of Jet's text types
// is declared TEXT (SQLite stores MEMO, NOTE, STRING or ALPHANUMERIC by
// their numeric reading) and compares without regard to case, as Jet's do.
std::vector<Token> jetTextColumns(const std::vector<Token>& t) {
    auto word = [&](size_t i, const char* w) {
        return i < t.size() && t[i].kind == Tok::Ident && t[i].upper == w;
    };
    const bool create = word(0, "CREATE") && word(1, "TABLE");
    const bool alter = word(0, "ALTER") && word(1, "TABLE");
    if (!create && !alter) return t;
    static const std::unordered_set<std::string> renamed = {
        "MEMO", "NOTE", "NTEXT", "STRING", "ALPHANUMERIC", "LONGTEXT", "LONGCHAR"};
    static const std::unordered_set<std::string> texts = {
        "TEXT", "CHAR", "VARCHAR", "CHARACTER", "NCHAR", "NVARCHAR", "NATIONAL"};
    static const std::unordered_set<std::string> constraints = {"PRIMARY", "UNIQUE", "CHECK",
                                                                "FOREIGN", "CONSTRAINT"};
    const std::vector<long> match = matchingParentheses(t, 0, t.size());
    // The column definitions: [begin, end) of each.
    std::vector<std::pair<size_t, size_t>> columns;
    if (create) {
        size_t open = 2;
        while (open < t.size() && t[open].kind != Tok::LParen) ++open;
        if (open >= t.size() || match[open] < 0) return t;
        const size_t close = static_cast<size_t>(match[open]);
        size_t start = open + 1;
        for (size_t i = start; i <= close; ++i) {
            if (i < close && t[i].kind == Tok::LParen && match[i] > 0) {
                i = static_cast<size_t>(match[i]);
                continue;
            }
            if (i == close || t[i].kind == Tok::Comma) {
                columns.emplace_back(start, i);
                start = i + 1;
            }
        }
    } else {
        for (size_t i = 2; i < t.size(); ++i)
            if (word(i, "ADD")) {
                size_t b = word(i + 1, "COLUMN") ? i + 2 : i + 1;
                size_t e = b;
                while (e < t.size() && t[e].kind != Tok::Semi) ++e;
                columns.emplace_back(b, e);
                break;
            }
    }
    std::vector<Token> out;
    size_t copied = 0;
    for (const auto& [b, e] : columns) {
        if (e < b + 2 || (t[b].kind == Tok::Ident && constraints.count(t[b].upper))) continue;
        const Token& type = t[b + 1];
        if (type.kind != Tok::Ident || !(renamed.count(type.upper) || texts.count(type.upper)))
            continue;
        size_t after = b + 2;  // past the type's words and its size
        while (after < e && t[after].kind == Tok::Ident &&
               (t[after].upper == "VARYING" || t[after].upper == "CHAR" ||
                t[after].upper == "CHARACTER"))
            ++after;
        if (after < e && t[after].kind == Tok::LParen && match[after] > 0)
            after = static_cast<size_t>(match[after]) + 1;
        bool collated = false;
        for (size_t i = b; i < e; ++i)
            if (t[i].kind == Tok::Ident && t[i].upper == "COLLATE") collated = true;
        out.insert(out.end(), t.begin() + static_cast<long>(copied),
                   t.begin() + static_cast<long>(b + 1));
        Token declared = type;
        if (renamed.count(type.upper)) declared.text = "TEXT";
        out.push_back(declared);
        out.insert(out.end(), t.begin() + static_cast<long>(b + 2),
                   t.begin() + static_cast<long>(after));
        if (!collated) {
            out.push_back(Token{Tok::Ident, "COLLATE", "COLLATE", true});
            out.push_back(Token{Tok::Ident, "NOCASE", "NOCASE", true});
        }
        copied = after;
    }
    out.insert(out.end(), t.begin() + static_cast<long>(copied), t.end());
    return out;
}

}  // namespace

std::string quoteIdentifier(std::string_view name) {
    if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
    // SQLite reads `name` as a name (never as a text, as it may read "name").
    std::string out = "`";
    for (char c : name) {
        if (c == '`') out += '`';
        out += c;
    }
    return out + "`";
}

// With the rowid put before the selected columns, an ORDER BY or GROUP BY
// term that names a result column by its position ("ORDER BY 1") must name
// the column one further on.
static void shiftColumnPositions(std::vector<Token>& toks) {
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
            inList = false;
            continue;
        }
        const bool termStart = toks[i - 1].kind == Tok::Comma || toks[i - 1].upper == "BY";
        const bool termEnd = i + 1 == toks.size() || toks[i + 1].kind == Tok::Comma ||
                             toks[i + 1].kind == Tok::Semi || toks[i + 1].upper == "ASC" ||
                             toks[i + 1].upper == "DESC" || toks[i + 1].upper == "COLLATE" ||
                             toks[i + 1].upper == "HAVING" || toks[i + 1].upper == "LIMIT";
        if (t.kind == Tok::Number && termStart && termEnd &&
            t.text.find_first_not_of("0123456789") == std::string::npos)
            toks[i].text = std::to_string(std::stol(t.text) + 1);
    }
}

JetTranslation translateJet(std::string_view jet,
                            const std::function<std::string(const std::string&)>& attachAlias) {
    Translator tr(jet, attachAlias ? attachAlias : kNoAlias);
    auto toks = tr.tokenize();
    refuseSecondStatement(toks, jet);
    JetTranslation result;
    // A bare table or query name opens all its rows.
    if (toks.size() == 1 && (toks[0].kind == Tok::Ident || toks[0].kind == Tok::Bracket)) {
        const std::string name = nameOf(toks[0]);
        Translator bare("SELECT * FROM x", kNoAlias);
        auto t2 = bare.tokenize();
        t2[3] = Token{Tok::Bracket, quoteIdentifier(name), upperOf(name), true};
        toks = std::move(t2);
    }
    toks = tr.rewriteWords(toks);
    size_t pos = 0;
    toks = tr.rewriteConcat(toks, pos, false);
    toks = tr.rewriteSelects(toks);
    if (isDataStatement(toks)) {
        TruthValues truth(toks);
        truth.statement(0, toks.size());
        toks = textWithoutCase(truth.render());
    } else {
        toks = jetTextColumns(toks);
    }
    result.sql = Translator::render(toks);
    result.isQuery = !toks.empty() && toks[0].kind == Tok::Ident &&
                     (toks[0].upper == "SELECT" || toks[0].upper == "WITH" ||
                      toks[0].upper == "PRAGMA" || toks[0].upper == "VALUES");
    if (result.isQuery) {
        result.resultKinds = resultKindsOf(toks);
        result.singleTable = singleTableOf(toks);
        if (!result.singleTable.empty()) {
            std::vector<Token> withRowid = toks;
            withRowid.insert(withRowid.begin() + 1, {Token{Tok::Ident, "_ROWID_", "_ROWID_", true},
                                                     Token{Tok::Comma, ",", "", false}});
            shiftColumnPositions(withRowid);
            result.sqlWithRowid = Translator::render(withRowid);
        }
    }
    return result;
}

std::string translateJetExpression(std::string_view jetExpression) {
    Translator tr(jetExpression, kNoAlias);
    auto toks = tr.tokenize();
    refuseSecondStatement(toks, jetExpression);
    toks = tr.rewriteWords(toks);
    size_t pos = 0;
    toks = tr.rewriteConcat(toks, pos, false);
    TruthValues truth(toks);
    truth.condition(0, toks.size());
    return Translator::render(textWithoutCase(truth.render()));
}

std::string replaceJetColumn(std::string_view jet, std::string_view column,
                             std::string_view replacement) {
    Translator reader(jet, {});
    const std::vector<Token> tokens = reader.tokenize();
    const std::string wanted = upperOf(column);
    auto isName = [](const Token& t) { return t.kind == Tok::Ident || t.kind == Tok::Bracket; };
    auto isDot = [](const Token& t) { return t.kind == Tok::Op && t.text == "."; };
    std::string out;
    size_t copied = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (!isName(t) || t.upper != wanted) continue;
        // A table of that name ("EmpId.x") or a function call is no column.
        if (k + 1 < tokens.size() && (isDot(tokens[k + 1]) || tokens[k + 1].kind == Tok::LParen))
            continue;
        size_t begin = t.begin;
        if (k >= 2 && isDot(tokens[k - 1]) && isName(tokens[k - 2])) begin = tokens[k - 2].begin;
        out.append(jet.substr(copied, begin - copied));
        out.append(replacement);
        copied = t.end;
    }
    out.append(jet.substr(copied));
    return out;
}

}  // namespace tds::db
