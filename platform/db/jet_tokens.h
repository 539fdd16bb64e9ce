#pragma once
// The tokens of a Jet SQL text, the first step of its translation (jet_sql.h).
//
// tokenize() cuts the text into names, strings, numbers, parameters and
// punctuation, and already writes each token as SQLite reads it: a "text" or
// 'text' string as 'text' (quotes doubled), a #date# literal as the ISO text
// of its date. A [bracketed] or `quoted` name keeps its quotes in `text` and
// gives its bare name in capitals in `upper`, as a plain word does; a word
// ending in "$" (Mid$) is read as the word without it. The later passes
// rewrite the tokens, never the raw text, so names and string contents are
// left alone, and render() joins them again, a blank wherever the source had
// one before the token (or the pass that made it asked for one).
//
// An unterminated string, name or date, or a date that is no date, raises
// vb::VbError 3075 naming the whole text. Internal to the db layer.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tds::db::jet {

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

using Tokens = std::vector<Token>;

Tokens tokenize(std::string_view sql);

// The SQLite text of tokens.
std::string render(const Tokens& tokens);

// The name a name token stands for: [name] and `name` without their quotes.
std::string nameOf(const Token& t);

// 3075 "Syntax error (what) in query expression 'sql'."
[[noreturn]] void syntaxError(std::string_view what, std::string_view sql);

std::string upperOf(std::string_view s);
std::string lowerOf(std::string_view s);

// The content of a string token: its quotes removed, doubled quotes single.
std::string unquote(const std::string& quoted);

// The position of each parenthesis' partner among tokens [b, e) (-1 for
// every other token and an unmatched one).
std::vector<long> matchingParentheses(const Tokens& t, size_t b, size_t e);

inline bool isWord(const Token& t, std::string_view upper) {
    return t.kind == Tok::Ident && t.upper == upper;
}

}  // namespace tds::db::jet
