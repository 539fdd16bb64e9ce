#pragma once
// The SELECT and UNION level of a statement (a step of the translation,
// jet_sql.h), each parenthesised level on its own, from the inside out:
//   SELECT [DISTINCT|ALL] TOP n ...  -> SELECT ... LIMIT n; TOP n PERCENT
//                                       raises vb::VbError 3075
//   SELECT ... ORDER BY x UNION SELECT ...
//                                    -> the union ordered at its end, when
//                                       its last part has no ORDER BY: a
//                                       part before a UNION cannot be ordered
//                                       in SQLite. A union is ordered by its
//                                       result columns, so a qualified a.b is
//                                       written b, and terms naming no result
//                                       column of the first SELECT (by name
//                                       or position) are dropped.
//   a part before a UNION with TOP n -> SELECT * FROM (part LIMIT n): it keeps
//                                       its own rows in its own order.
// A trailing ";" stays at the very end. Internal to the db layer.
#include <string_view>

#include "platform/db/jet_tokens.h"

namespace tds::db::jet {

// `sql` is the whole text, for the message of an error.
Tokens rewriteSelects(const Tokens& in, std::string_view sql);

}  // namespace tds::db::jet
