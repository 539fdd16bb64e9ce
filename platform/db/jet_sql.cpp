// The translation runs as a chain of passes over the tokens, each in a file
// of its own with its contract in its header:
//   jet_tokens        the text cut into tokens, and the tokens joined again
//   jet_words         Jet's words spelled as SQLite's (functions, True ...)
//   jet_attached_file t IN 'file'
//   jet_concat        a & b
//   jet_select_level  TOP n, and ORDER BY before a UNION
//   jet_truth_values  -1 for True where a truth is read as a value
//   jet_text_case     texts compared without regard to case
//   jet_result_shape  what a query gives: result kinds, its single table
#include "platform/db/jet_sql.h"

#include "platform/db/database.h"
#include "platform/db/jet_concat.h"
#include "platform/db/jet_result_shape.h"
#include "platform/db/jet_select_level.h"
#include "platform/db/jet_text_case.h"
#include "platform/db/jet_tokens.h"
#include "platform/db/jet_truth_values.h"
#include "platform/db/jet_words.h"
#include "platform/vb/vb_error.h"

namespace tds::db {
namespace {

using jet::Tok;
using jet::Token;
using jet::Tokens;

// Jet runs one statement; a trailing ";" may end it.
void refuseSecondStatement(const Tokens& toks, std::string_view sql) {
    for (size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind == Tok::Semi && i + 1 != toks.size())
            throw vb::VbError(kDbTextAfterEnd,
                              "Characters found after end of SQL statement: " + std::string(sql));
}

bool isDataStatement(const Tokens& toks) {
    if (toks.empty() || toks[0].kind != Tok::Ident) return false;
    const std::string& w = toks[0].upper;
    return w == "SELECT" || w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "VALUES";
}

bool isQuery(const Tokens& toks) {
    if (toks.empty() || toks[0].kind != Tok::Ident) return false;
    const std::string& w = toks[0].upper;
    return w == "SELECT" || w == "WITH" || w == "PRAGMA" || w == "VALUES";
}

// A bare table or query name opens all its rows: SELECT * FROM [name].
Tokens allRowsOf(const Token& name) {
    Tokens toks = jet::tokenize("SELECT * FROM x");
    const std::string bare = jet::nameOf(name);
    toks[3] = Token{Tok::Bracket, quoteIdentifier(bare), jet::upperOf(bare), true};
    return toks;
}

const jet::AttachAlias kNoAlias;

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

JetTranslation translateJet(std::string_view sql,
                            const std::function<std::string(const std::string&)>& attachAlias) {
    Tokens toks = jet::tokenize(sql);
    refuseSecondStatement(toks, sql);
    if (toks.size() == 1 && (toks[0].kind == Tok::Ident || toks[0].kind == Tok::Bracket))
        toks = allRowsOf(toks[0]);
    toks = jet::rewriteWords(toks, sql, attachAlias ? attachAlias : kNoAlias);
    toks = jet::rewriteConcat(toks, sql);
    toks = jet::rewriteSelects(toks, sql);
    if (isDataStatement(toks))
        toks = jet::textWithoutCase(jet::truthValuesOfStatement(toks));
    else
        toks = jet::jetTextColumns(toks);
    JetTranslation result;
    result.sql = jet::render(toks);
    result.isQuery = isQuery(toks);
    if (result.isQuery) {
        result.resultKinds = jet::resultKindsOf(toks);
        result.singleTable = jet::singleTableOf(toks);
        if (!result.singleTable.empty()) result.sqlWithRowid = jet::render(jet::withRowid(toks));
    }
    return result;
}

std::string translateJetExpression(std::string_view jetExpression) {
    Tokens toks = jet::tokenize(jetExpression);
    refuseSecondStatement(toks, jetExpression);
    toks = jet::rewriteWords(toks, jetExpression, kNoAlias);
    toks = jet::rewriteConcat(toks, jetExpression);
    return jet::render(jet::textWithoutCase(jet::truthValuesOfCondition(toks)));
}

std::string replaceJetColumn(std::string_view sql, std::string_view column,
                             std::string_view replacement) {
    const Tokens tokens = jet::tokenize(sql);
    const std::string wanted = jet::upperOf(column);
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
        out.append(sql.substr(copied, begin - copied));
        out.append(replacement);
        copied = t.end;
    }
    out.append(sql.substr(copied));
    return out;
}

}  // namespace tds::db
