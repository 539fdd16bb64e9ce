/*
 * Implements VB's string functions on byte strings, taking and returning 1-based positions while
 * working with 0-based offsets inside. Case folding touches only the ASCII letters, so it never
 * depends on the locale and never changes a length. InStr and Replace share one search helper, and
 * a start or length out of range raises a VbError before it is turned into an unsigned size. Like
 * works in two stages: the pattern is compiled to tokens, then the text is walked against them. No
 * state is kept between calls.
 */
#include "platform/vb/strings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/vb/vb_error.h"

namespace tds::vb {

namespace {

// A fixed offset within the ASCII letters; a byte such as 0xE9 comes back unchanged.
char lowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool charsEqual(char a, char b, bool textCompare) {
    return textCompare ? lowerChar(a) == lowerChar(b) : a == b;
}

// Position (0-based) of `find` in `s` at or after `from`, npos when absent.
size_t findFrom(std::string_view s, std::string_view find, size_t from, bool textCompare) {
    if (!textCompare) return s.find(find, from);
    if (find.size() > s.size()) return std::string_view::npos;
    // The bound is a sum because a subtraction of sizes could wrap in unsigned arithmetic. An
    // empty find would match at once, but both callers return before that.
    for (size_t i = from; i + find.size() <= s.size(); ++i) {
        size_t k = 0;
        while (k < find.size() && charsEqual(s[i + k], find[k], true)) ++k;
        if (k == find.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string Mid(std::string_view s, long start) {
    if (start < 1) throw VbError(kInvalidProcedureCall);
    auto from = static_cast<size_t>(start - 1);
    // A start past the end is a valid call with an empty result, whereas substr throws
    // std::out_of_range for an offset beyond the size.
    if (from >= s.size()) return {};
    return std::string(s.substr(from));
}

std::string Mid(std::string_view s, long start, long length) {
    // Checked before the casts: a negative length turned into size_t would be huge, and substr
    // would hand back the whole rest.
    if (start < 1 || length < 0) throw VbError(kInvalidProcedureCall);
    auto from = static_cast<size_t>(start - 1);
    if (from >= s.size()) return {};
    return std::string(s.substr(from, static_cast<size_t>(length)));
}

std::string Left(std::string_view s, long length) {
    if (length < 0) throw VbError(kInvalidProcedureCall);
    return std::string(s.substr(0, static_cast<size_t>(length)));
}

std::string Right(std::string_view s, long length) {
    if (length < 0) throw VbError(kInvalidProcedureCall);
    // Capping n at the size keeps the subtraction below from wrapping: Right("abc", 10) takes n =
    // 3 and offset 0.
    auto n = std::min(s.size(), static_cast<size_t>(length));
    return std::string(s.substr(s.size() - n));
}

long Len(std::string_view s) {
    return static_cast<long>(s.size());
}

long InStr(long start, std::string_view s, std::string_view find, bool textCompare) {
    if (start < 1) throw VbError(kInvalidProcedureCall);
    // Must come before the test for an empty find, so that an empty s gives 0 whatever is sought.
    // A start of Len + 1 still passes: for "abc" and an empty find, 4 gives 4 and 5 gives 0.
    if (s.empty() || start > Len(s) + 1) return 0;
    if (find.empty()) return start;
    size_t at = findFrom(s, find, static_cast<size_t>(start - 1), textCompare);
    return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

long InStr(std::string_view s, std::string_view find, bool textCompare) {
    return InStr(1, s, find, textCompare);
}

long InStrRev(std::string_view s, std::string_view find, bool textCompare) {
    if (find.empty()) return Len(s);
    if (find.size() > s.size()) return 0;
    // Counts down from the last offset where find fits; testing before the decrement lets the
    // unsigned i stop after 0. For "abcABC" and "b" with textCompare, i is 5, then 4, where "B"
    // matches, so the result is 5.
    for (size_t i = s.size() - find.size() + 1; i-- > 0;) {
        size_t k = 0;
        while (k < find.size() && charsEqual(s[i + k], find[k], textCompare)) ++k;
        if (k == find.size()) return static_cast<long>(i) + 1;
    }
    return 0;
}

std::string LTrim(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
    auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
    // LTrim reads the temporary from RTrim, which lives until the statement ends, and returns its
    // own copy.
    return LTrim(RTrim(s));
}

std::string UCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperChar(c);
    return out;
}

std::string LCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerChar(c);
    return out;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view replacement,
                    bool textCompare) {
    // An empty find would match at pos without moving it on, and the loop below would not end.
    if (find.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t at = findFrom(s, find, pos, textCompare);
        if (at == std::string_view::npos) break;
        out.append(s.substr(pos, at - pos));
        out.append(replacement);
        // Goes on behind the match in s, not in out. For "aaa", "aa" and "b", pos becomes 2,
        // nothing more matches and the tail "a" is added, giving "ba".
        pos = at + find.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::string ProperCase(std::string_view s) {
    std::string out(s);
    bool wordStart = true;
    for (char& c : out) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            wordStart = true;
            continue;
        }
        // A character without case uses up the word start too, so "1st" keeps its small s.
        c = wordStart ? upperChar(c) : lowerChar(c);
        wordStart = false;
    }
    return out;
}

std::string Space(long n) {
    return StringOf(n, ' ');
}

std::string StringOf(long n, char c) {
    // Space relies on this check as well; a negative count cast to size_t would ask for an
    // enormous string.
    if (n < 0) throw VbError(kInvalidProcedureCall);
    return std::string(static_cast<size_t>(n), c);
}

int StrComp(std::string_view a, std::string_view b, bool textCompare) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Bytes compare unsigned, so 0xE9 sorts after "z" even where char is signed. Folding to
        // small letters also decides the order against signs between the cases: "_" (0x5F) sorts
        // after "A" (0x41) in a binary compare but before it in a text compare.
        auto x = static_cast<unsigned char>(textCompare ? lowerChar(a[i]) : a[i]);
        auto y = static_cast<unsigned char>(textCompare ? lowerChar(b[i]) : b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter) {
    std::vector<std::string> parts;
    // An empty text has no parts at all, not one empty part.
    if (s.empty()) return parts;
    if (delimiter.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t pos = 0;
    while (true) {
        size_t at = s.find(delimiter, pos);
        if (at == std::string_view::npos) break;
        parts.emplace_back(s.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
    // The text behind the last delimiter is added even when empty, so n delimiters give n + 1
    // parts: "a^" gives "a" and "".
    parts.emplace_back(s.substr(pos));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The delimiter goes between parts only; joining the parts from Split with the same
        // delimiter restores the text.
        if (i > 0) out.append(delimiter);
        out.append(parts[i]);
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Case folding keeps every character one byte, so texts of two lengths differ.
    return a.size() == b.size() && StrComp(a, b, true) == 0;
}

namespace {

// One element of a Like pattern.
struct LikeToken {
    // Once empty sets are dropped, AnyRun is the one kind that may take no character or several;
    // Like's back-tracking relies on that.
    enum Kind { Literal, AnyChar, Digit, AnyRun, Set };
    explicit LikeToken(Kind k) : kind(k) {}
    Kind kind;
    char literal = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;  // for Set
};

// With textCompare, literals and set bounds are stored in small letters, so the text must be
// folded the same way before matching.
std::vector<LikeToken> compileLike(std::string_view pattern, bool textCompare) {
    std::vector<LikeToken> tokens;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '*') {
            if (tokens.empty() || tokens.back().kind != LikeToken::AnyRun)
                tokens.emplace_back(LikeToken::AnyRun);
        } else if (c == '?') {
            tokens.emplace_back(LikeToken::AnyChar);
        } else if (c == '#') {
            tokens.emplace_back(LikeToken::Digit);
        } else if (c == '[') {
            // The first "]" closes the set, so a set cannot contain one. Between the brackets "*",
            // "?" and "#" stand for themselves.
            size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos) throw VbError(93);  // Invalid pattern string
            LikeToken t(LikeToken::Set);
            size_t j = i + 1;
            if (j < close && pattern[j] == '!') {
                t.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                char lo = pattern[j];
                char hi = lo;
                // A "-" forms a range only with a character on both sides inside the set. In
                // "[a-c]" the bounds are a and c; in "[-]" or "[a-]" the "-" is a plain member.
                if (j + 2 < close && pattern[j + 1] == '-') {
                    hi = pattern[j + 2];
                    j += 2;
                }
                if (textCompare) {
                    lo = lowerChar(lo);
                    hi = lowerChar(hi);
                }
                if (static_cast<unsigned char>(lo) > static_cast<unsigned char>(hi))
                    throw VbError(93);
                t.ranges.emplace_back(lo, hi);
            }
            // "[]" matches the empty text in VB; "[!]" any one character.
            tokens.push_back(std::move(t));
            // The loop's own increment then steps past the closing bracket.
            i = close;
        } else {
            LikeToken t(LikeToken::Literal);
            t.literal = textCompare ? lowerChar(c) : c;
            tokens.push_back(t);
        }
    }
    return tokens;
}

bool tokenMatches(const LikeToken& t, char c) {
    switch (t.kind) {
        case LikeToken::Literal:
            return t.literal == c;
        case LikeToken::AnyChar:
            return true;
        case LikeToken::Digit:
            return c >= '0' && c <= '9';
        case LikeToken::Set: {
            bool in = false;
            auto u = static_cast<unsigned char>(c);
            for (auto [lo, hi] : t.ranges) {
                if (u >= static_cast<unsigned char>(lo) && u <= static_cast<unsigned char>(hi)) {
                    in = true;
                    break;
                }
            }
            // A negated set without ranges leaves in false and so accepts any character.
            return in != t.negated;
        }
        case LikeToken::AnyRun:
            return true;
    }
    return false;
}

}  // namespace

bool Like(std::string_view text, std::string_view pattern, bool textCompare) {
    std::vector<LikeToken> tokens = compileLike(pattern, textCompare);
    // "[]" is an empty set that matches no character at all: VB takes it as
    // matching the empty text, so it is dropped here.
    std::erase_if(tokens, [](const LikeToken& t) {
        return t.kind == LikeToken::Set && t.ranges.empty() && !t.negated;
    });
    std::string s(text);
    if (textCompare) s = LCase(s);
    // Greedy matching with a single back-track point at the last "*": every
    // other token consumes exactly one character, so this is complete.
    size_t si = 0, ti = 0;
    size_t starToken = std::string::npos, starText = 0;
    while (si < s.size()) {
        if (ti < tokens.size() && tokens[ti].kind == LikeToken::AnyRun) {
            starToken = ti++;
            // The run starts out empty, and the tokens after the star are tried at this same
            // character.
            starText = si;
        } else if (ti < tokens.size() && tokenMatches(tokens[ti], s[si])) {
            ++ti;
            ++si;
        } else if (starToken != std::string::npos) {
            // Lets the last star take one more character and retries what follows it. For "abxbc"
            // Like "a*bc", "b" at offset 1 fails on "x", the retry at 2 fails, and the one at 3
            // matches to the end.
            ti = starToken + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    while (ti < tokens.size() && tokens[ti].kind == LikeToken::AnyRun) ++ti;
    // With the text used up, leftover stars match nothing and were skipped; any other token still
    // wants a character, so the match fails.
    return ti == tokens.size();
}

}  // namespace tds::vb
