#pragma once
// A table of another database file: Jet's `t IN 'other.db'`, in a FROM list
// or after INSERT INTO. The caller attaches the file under the schema name
// its alias function gives, and the table is named through it:
// `t IN 'other.db'` -> `alias.t`. Without an alias function (a text that is
// no statement the database runs, a query definition) such a text raises
// vb::VbError 3075. Internal to the db layer.
#include <string_view>

#include "platform/db/jet_tokens.h"
#include "platform/db/jet_words.h"

namespace tds::db::jet {

// Whether IN at `in` with `next` after it names a file: a string after it and
// a table name just written before it (the last of `written`).
bool namesAttachedFile(const Tokens& written, const Token& in, const Token* next);

// Replaces the table name last of `written` by its name through the file of
// the string token `file`.
void nameThroughAttachedFile(Tokens& written, const Token& file, std::string_view sql,
                             const AttachAlias& alias);

}  // namespace tds::db::jet
