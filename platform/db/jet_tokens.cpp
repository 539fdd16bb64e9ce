/*
 * Splits SQL text into tokens and joins them again, with helpers that other steps use on the
 * tokens between the two. The tokenizer skips white space, picks a reader by the first character
 * and lets it fill the token and say where to go on. String and date literals are brought into
 * single-quoted SQL form on the way, while names and numbers keep their spelling. Literals or
 * names left open, and dates that cannot be read, end in a thrown syntax error rather than a
 * partial list.
 */
#include "platform/db/jet_tokens.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/db/database.h"
#include "platform/vb/date.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds::db::jet {
namespace {

// A character of a word: a letter, digit, "_" or any byte of a UTF-8 letter.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Doubles each single quote inside, so the content it's becomes 'it''s'. unquote is the reverse.
std::string sqlString(std::string_view content) {
    std::string out = "'";
    for (char c : content) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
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
        return vb::IsDigit(ch) || ch == '/' || ch == '-';
    });
    std::optional<vb::Date> date;
    // %n is not counted in the 5, and comparing it with the length rejects trailing characters, as
    // in 3/4/2024/5. Whatever fails here is left to vb::parseDate.
    if (numeric &&
        std::sscanf(datePart.c_str(), "%d%c%d%c%d%n", &a, &sep1, &b, &sep2, &c, &used) == 5 &&
        used == static_cast<int>(datePart.size()) && sep1 == sep2 && (sep1 == '/' || sep1 == '-')) {
        int year, month, day;
        // The first separator at index 4 means four digits come first: 2024-3-5 is read as year,
        // month, day, but 3/5/2024 as month, day, year.
        if (datePart.find_first_of("/-") == 4) {
            year = a, month = b, day = c;
        } else {
            month = a, day = b, year = c;
            // The width of the year as written decides, not its value: 1/2/29 gives 2029, 1/2/30
            // gives 1930, and 1/2/0029 stays 29.
            if (datePart.size() - datePart.find_last_of("/-") - 1 <= 2)
                year += year < 30 ? 2000 : 1900;
        }
        if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
        vb::Date d = vb::DateSerial(year, month, day);
        // A day past the end of its month, such as 4/31, passes the range test above but lands in
        // another month, so the literal is refused.
        if (vb::Month(d) != month) return std::nullopt;
        date = d;
    } else {
        date = vb::parseDate(datePart);
        if (!date) return std::nullopt;
    }
    if (!timePart.empty()) {
        int n = std::sscanf(timePart.c_str(), "%d:%d:%d", &h, &m, &sec);
        // Hour and minute are required; seconds stay 0 when left out.
        if (n < 2) return std::nullopt;
        std::string up = upperOf(timePart);
        // 3:15 PM becomes 15:15 and 12:15 PM stays as it is, while 12:05 AM becomes 0:05.
        if (up.find("PM") != std::string::npos && h < 12) h += 12;
        if (up.find("AM") != std::string::npos && h == 12) h = 0;
        date = vb::Date{date->serial + vb::TimeSerial(h, m, sec).serial};
    }
    return vb::isoDateText(*date);
}

// Reads the text token by token. Each read... step starts at the token's
// first character, fills the token and returns where the next one may start.
class Tokenizer {
  public:
    // Keeps only a view, so the SQL text must outlive the tokenizer. The tokens hold their own
    // copies of the text.
    explicit Tokenizer(std::string_view sql) : src_(sql), n_(sql.size()) {}

    Tokens run() {
        Tokens out;
        size_t i = 0;
        bool space = false;
        while (i < n_) {
            if (std::isspace(static_cast<unsigned char>(src_[i]))) {
                space = true;
                ++i;
                continue;
            }
            // A run of white space shrinks to one flag on the token after it, and render turns
            // that into a single space. White space at the end of the text leaves no trace.
            Token t{Tok::Op, "", "", space};
            t.begin = i;
            space = false;
            // The loop ends only because each reader returns an index beyond the one it was given;
            // a new reader must do so too.
            i = read(i, t);
            t.end = i;
            out.push_back(std::move(t));
        }
        return out;
    }

  private:
    size_t read(size_t i, Token& t) const {
        const char c = src_[i];
        if (c == '\'' || c == '"') return readString(i, t);
        if (c == '[') return readBracketedName(i, t);
        if (c == '`') return readBacktickedName(i, t);
        if (c == '#') return readDate(i, t);
        // A point starts a number only before a digit: .5 is one token, while the point in t.name
        // goes to readOperator.
        if (vb::IsDigit(c) || (c == '.' && i + 1 < n_ && vb::IsDigit(src_[i + 1])))
            return readNumber(i, t);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
            static_cast<unsigned char>(c) >= 0x80)
            return readWord(i, t);
        if (std::optional<Tok> kind = punctuation(c)) {
            t.kind = *kind;
            t.text = std::string(1, c);
            return i + 1;
        }
        return readOperator(i, t);
    }

    // 'text' or "text", the quote doubled inside.
    size_t readString(size_t i, Token& t) const {
        const char quote = src_[i];
        std::string content;
        size_t j = i + 1;
        for (;;) {
            if (j >= n_) syntaxError("missing closing quote", src_);
            if (src_[j] == quote) {
                // A doubled quote stands for one quote of content and does not close the literal.
                // The test of j + 1 lets a quote at the very end of the text close it.
                if (j + 1 < n_ && src_[j + 1] == quote) {
                    content += quote;
                    j += 2;
                    continue;
                }
                break;
            }
            content += src_[j++];
        }
        t.kind = Tok::String;
        // Either kind of quote ends up as single quotes: "it's" turns into 'it''s'.
        t.text = sqlString(content);
        return j + 1;
    }

    size_t readBracketedName(size_t i, Token& t) const {
        size_t j = src_.find(']', i + 1);
        if (j == std::string_view::npos) syntaxError("missing closing bracket", src_);
        t.kind = Tok::Bracket;
        t.text = std::string(src_.substr(i, j - i + 1));
        // upper holds the name without its brackets, while text keeps them for rendering.
        t.upper = upperOf(src_.substr(i + 1, j - i - 1));
        return j + 1;
    }

    // A name that holds "]": `name`, a "`" in it doubled.
    size_t readBacktickedName(size_t i, Token& t) const {
        std::string name;
        size_t j = i + 1;
        for (;; ++j) {
            if (j >= n_) syntaxError("missing closing `", src_);
            if (src_[j] != '`') {
                name += src_[j];
            } else if (j + 1 < n_ && src_[j + 1] == '`') {
                name += '`';
                ++j;
            } else {
                break;
            }
        }
        t.kind = Tok::Bracket;
        t.text = std::string(src_.substr(i, j - i + 1));
        // Built from the undoubled name, so it can be compared directly, whereas text keeps the
        // doubled form.
        t.upper = upperOf(name);
        return j + 1;
    }

    // #date#: the ISO text of the date, marked as a date.
    size_t readDate(size_t i, Token& t) const {
        size_t j = src_.find('#', i + 1);
        if (j == std::string_view::npos) syntaxError("missing closing #", src_);
        auto iso = jetDateLiteral(src_.substr(i + 1, j - i - 1));
        if (!iso) syntaxError("bad date " + std::string(src_.substr(i, j - i + 1)), src_);
        t.kind = Tok::String;
        t.text = sqlString(*iso);
        t.date = true;
        return j + 1;
    }

    // Digits and points, then an exponent when one follows.
    size_t readNumber(size_t i, Token& t) const {
        size_t j = i;
        while (j < n_ && (vb::IsDigit(src_[j]) || src_[j] == '.')) ++j;
        if (j < n_ && (src_[j] == 'e' || src_[j] == 'E')) {
            size_t k = j + 1;
            if (k < n_ && (src_[k] == '+' || src_[k] == '-')) ++k;
            // The exponent is taken only if a digit follows: 1e-5 is one token, but 2e+ gives the
            // number 2, the word e and the operator +.
            if (k < n_ && vb::IsDigit(src_[k])) {
                j = k;
                while (j < n_ && vb::IsDigit(src_[j])) ++j;
            }
        }
        t.kind = Tok::Number;
        t.text = std::string(src_.substr(i, j - i));
        return j;
    }

    size_t readWord(size_t i, Token& t) const {
        size_t j = i;
        while (j < n_ && isWordChar(src_[j])) ++j;
        if (j < n_ && src_[j] == '$') ++j;  // Mid$, Format$ ...
        t.kind = Tok::Ident;
        t.text = std::string(src_.substr(i, j - i));
        t.upper = upperOf(t.text);
        // Dropped from upper only, so Mid$ and Mid both compare as MID while text keeps the sign.
        if (!t.upper.empty() && t.upper.back() == '$') t.upper.pop_back();
        return j;
    }

    // One character, or one of the operators of two.
    size_t readOperator(size_t i, Token& t) const {
        static const char* two[] = {"<>", "<=", ">=", "!=", "==", "||"};
        t.kind = Tok::Op;
        t.text = std::string(1, src_[i]);
        for (const char* op : two) {
            // At the last character substr gives just one, which matches none of the pairs, so the
            // single character stands.
            if (src_.substr(i, 2) == op) t.text = op;
        }
        return i + t.text.size();
    }

    std::string_view src_;
    size_t n_;
};

}  // namespace

Tokens tokenize(std::string_view sql) {
    return Tokenizer(sql).run();
}

std::string render(const Tokens& tokens) {
    std::string out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0 && tokens[i].space) out += ' ';
        out += tokens[i].text;
    }
    return out;
}

std::string nameOf(const Token& t) {
    if (t.kind != Tok::Bracket) return t.text;
    std::string name = t.text.substr(1, t.text.size() - 2);
    if (t.text.front() == '`') {
        // One backtick of the pair remains at this index, so the search resumes behind it;
        // otherwise it could pair with the next one and be lost.
        for (size_t at = name.find("``"); at != std::string::npos; at = name.find("``", at + 1))
            name.erase(at, 1);
    }
    return name;
}

// Does not return, which is why the readers use their search results after calling it without a
// further test.
void syntaxError(std::string_view what, std::string_view sql) {
    throw vb::VbError(kDbSyntaxError, "Syntax error (" + std::string(what) +
                                          ") in query expression '" + std::string(sql) + "'.");
}

std::string upperOf(std::string_view s) {
    std::string u(s);
    // The cast matters: toupper is undefined for negative values, which the bytes of UTF-8 letters
    // are where char is signed.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string lowerOf(std::string_view s) {
    std::string l(s);
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

std::string unquote(const std::string& quoted) {
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        out += quoted[i];
        // Skips the second quote of a pair. The bound keeps the closing quote from being taken as
        // that second one.
        if (quoted[i] == '\'' && i + 2 < quoted.size() && quoted[i + 1] == '\'') ++i;
    }
    return out;
}

// The result covers all of t and uses its indexes, even when only [b, e) is searched. Each half of
// a pair points to the other: in ( a ( b ) ) the pairs are 0 with 5 and 2 with 4. Other tokens and
// parentheses without a partner stay at -1.
std::vector<long> matchingParentheses(const Tokens& t, size_t b, size_t e) {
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

}  // namespace tds::db::jet
