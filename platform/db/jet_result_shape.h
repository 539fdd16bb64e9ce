#pragma once
// What a translated query gives, read from its tokens (the last step of the
// translation, jet_sql.h): the kind of each result column that is an
// expression, and the single table whose rows the query's rows are, with the
// same query reading the rowid first so a recordset can write rows back.
// Internal to the db layer.
#include <string>
#include <vector>

#include "platform/db/jet_sql.h"
#include "platform/db/jet_tokens.h"

namespace tds::db::jet {

// The kinds of the items of a query's (first) select list; none when the
// list holds a "*".
std::vector<ResultKind> resultKindsOf(const Tokens& query);

// SELECT <list> FROM <one table> [AS alias] [WHERE ...] [ORDER BY ...]
// [LIMIT n], without DISTINCT, aggregates, grouping, joins or a union: the
// table's name; "" for any other query.
std::string singleTableOf(const Tokens& query);

// The query with _ROWID_ as its first result column; an ORDER BY or GROUP BY
// term that names a result column by its position ("ORDER BY 1") names the
// column one further on.
Tokens withRowid(const Tokens& query);

}  // namespace tds::db::jet
