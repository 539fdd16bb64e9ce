/*
 * Turns a table name followed by IN and a string into schema.table, working on the tokens written
 * so far. namesAttachedFile has to hold first: nameThroughAttachedFile takes the last token
 * without checking that there is one.
 */
#include "platform/db/jet_attached_file.h"

namespace tds::db::jet {

bool namesAttachedFile(const Tokens& written, const Token& in, const Token* next) {
    const Token* prev = written.empty() ? nullptr : &written.back();
    return in.upper == "IN" && next && next->kind == Tok::String && prev &&
           (prev->kind == Tok::Ident || prev->kind == Tok::Bracket);
}

void nameThroughAttachedFile(Tokens& written, const Token& file, std::string_view sql,
                             const AttachAlias& alias) {
    if (!alias) syntaxError("IN with a database file", sql);
    std::string schemaName = alias(unquote(file.text));
    Token tableTok = written.back();
    written.pop_back();
    written.push_back(Token{Tok::Ident, schemaName, upperOf(schemaName), tableTok.space});
    written.push_back(Token{Tok::Op, ".", ".", false});
    // The space now stands before the schema name, so alias.t stays unbroken.
    tableTok.space = false;
    written.push_back(tableTok);
}

}  // namespace tds::db::jet
