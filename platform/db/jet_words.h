#pragma once
// The words of Jet SQL that SQLite spells otherwise, rewritten token by token
// (a step of the translation, jet_sql.h):
//   Val(...), Mid$(...) ...  -> jet_val(...), jet_mid(...): a call of one of
//                               the functions jet_functions.h registers (a
//                               name after "." is a column, left alone)
//   True / False             -> -1 / 0 (not when called as a function)
//   x = True, x <> False     -> x <> 0 (a Yes/No value is Yes when not 0;
//   x = False, x <> True     -> x = 0   `True = x` alike; an UPDATE's
//                                       `SET x = True` still writes -1)
//   DISTINCTROW              -> dropped
//   a Mod b                  -> a % b
//   DELETE * FROM, DELETE t.* FROM -> DELETE FROM
//   t IN 'file'              -> the table through the attached file
//                               (jet_attached_file.h)
// Internal to the db layer.
#include <functional>
#include <string>
#include <string_view>

#include "platform/db/jet_tokens.h"

namespace tds::db::jet {

using AttachAlias = std::function<std::string(const std::string&)>;

// `sql` is the whole text, for the message of an error.
Tokens rewriteWords(const Tokens& in, std::string_view sql, const AttachAlias& alias);

}  // namespace tds::db::jet
