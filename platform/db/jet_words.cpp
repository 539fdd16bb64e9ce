#include "platform/db/jet_words.h"

#include <unordered_set>

#include "platform/db/jet_attached_file.h"

namespace tds::db::jet {
namespace {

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

// The token written in place of `t` with another kind and text.
Token respelled(const Token& t, Tok kind, std::string text) {
    Token v = t;
    v.kind = kind;
    v.text = std::move(text);
    return v;
}

// After DELETE at i: the index of the last token of a "*" or "t.*" that
// follows it (i itself when none does).
size_t pastDeletedColumns(const Tokens& in, size_t i) {
    size_t j = i + 1;
    if (j < in.size() && in[j].kind == Tok::Op && in[j].text == "*") return j;
    if (j + 2 < in.size() && (in[j].kind == Tok::Ident || in[j].kind == Tok::Bracket) &&
        in[j + 1].text == "." && in[j + 2].text == "*")
        return j + 2;
    return i;
}

bool isEquality(const Token& t) {
    return t.kind == Tok::Op &&
           (t.text == "=" || t.text == "==" || t.text == "<>" || t.text == "!=");
}

// A Yes/No value is Yes when it is not 0, as Jet reads a Boolean: a host
// that stores SQLite's TRUE holds 1, where the component writes -1. So a
// comparison with True or False asks for not 0 or 0: `x = True` and
// `x <> False` -> `x <> 0`; `x = False` and `x <> True` -> `x = 0`.
Token truthTest(const Token& op, bool literalIsTrue) {
    const bool equal = op.text == "=" || op.text == "==";
    return respelled(op, Tok::Op, equal == literalIsTrue ? "<>" : "=");
}

}  // namespace

Tokens rewriteWords(const Tokens& in, std::string_view sql, const AttachAlias& alias) {
    Tokens out;
    // An UPDATE's SET list at the statement's own level, where `name = True`
    // writes a value (-1) rather than comparing; `item` is where its
    // current item starts in `out`.
    int depth = 0;
    bool setList = false;
    size_t item = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        const Token* prev = out.empty() ? nullptr : &out.back();
        const Token* next = i + 1 < in.size() ? &in[i + 1] : nullptr;
        const bool afterDot = prev && prev->kind == Tok::Op && prev->text == ".";
        if (t.kind == Tok::LParen) ++depth;
        if (t.kind == Tok::RParen) --depth;
        if (depth == 0 && t.kind == Tok::Comma && setList) item = out.size() + 1;
        if (depth == 0 && t.kind == Tok::Ident && !afterDot) {
            if (t.upper == "SET") {
                setList = true;
                item = out.size() + 1;
            } else if (t.upper == "WHERE" || t.upper == "FROM") {
                setList = false;
            }
        }
        if (t.kind != Tok::Ident || afterDot) {
            out.push_back(t);
            continue;
        }
        const bool called = next && next->kind == Tok::LParen;
        const bool truth = (t.upper == "TRUE" || t.upper == "FALSE") && !called;
        // The = of a SET item (a name, maybe dotted, then =) assigns.
        const bool assigned =
            setList && depth == 0 && prev && prev->text == "=" && out.size() >= item + 2 &&
            (out.size() == item + 2 || (out.size() == item + 4 && out[item + 1].text == "."));
        if (called && jetFunctions().count(t.upper)) {
            out.push_back(respelled(t, t.kind, "jet_" + lowerOf(t.upper)));
        } else if (truth && prev && isEquality(*prev) && !assigned) {
            out.back() = truthTest(*prev, t.upper == "TRUE");
            out.push_back(respelled(t, Tok::Number, "0"));
        } else if (truth && next && isEquality(*next) && !(setList && depth == 0)) {
            out.push_back(respelled(t, Tok::Number, "0"));
            out.push_back(truthTest(*next, t.upper == "TRUE"));
            ++i;
        } else if (truth) {
            out.push_back(respelled(t, Tok::Number, t.upper == "TRUE" ? "-1" : "0"));
        } else if (t.upper == "DISTINCTROW") {
            // dropped
        } else if (t.upper == "MOD") {
            out.push_back(respelled(t, Tok::Op, "%"));
        } else if (t.upper == "DELETE") {
            out.push_back(t);
            i = pastDeletedColumns(in, i);
        } else if (namesAttachedFile(out, t, next)) {
            nameThroughAttachedFile(out, *next, sql, alias);
            ++i;  // the file name
        } else {
            out.push_back(t);
        }
    }
    return out;
}

}  // namespace tds::db::jet
