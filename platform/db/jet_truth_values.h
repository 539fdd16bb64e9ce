#pragma once
// Jet's truth values (a step of the translation, jet_sql.h).
//
// Jet gives True as -1: a comparison, a Not or an And/Or read as a value (a
// result column, a value set or inserted, a function's argument, an operand
// of arithmetic or of another comparison) yields -1/0, where SQLite gives 1/0.
// Such an expression is written -(expr). Conditions (WHERE, ON, HAVING and
// the operands of And/Or/Not there) only test truth and stay as written, so
// the engine still uses its indexes for them. Subqueries, joins in
// parentheses, CASE ... END and the lists of VALUES, SET, GROUP BY and ORDER
// BY are followed. Internal to the db layer.
#include "platform/db/jet_tokens.h"

namespace tds::db::jet {

// A SELECT, INSERT, UPDATE or DELETE statement (any other text is returned
// as it is).
Tokens truthValuesOfStatement(const Tokens& statement);

// A criteria expression, read as a condition.
Tokens truthValuesOfCondition(const Tokens& condition);

}  // namespace tds::db::jet
