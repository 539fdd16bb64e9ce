#pragma once
// Jet's "&" concatenation (a step of the translation, jet_sql.h):
//   a & b & c -> jet_cat(a, b, c)
// level by level: within each pair of parentheses and at the top, a run of
// operands joined by "&" up to a boundary (a comma, ";", a comparison or a
// word of lower precedence or of a clause: And, Where, As ...) becomes one
// call; jet_cat reads Null as "" and numbers in VB's form. A "&" without an
// operand on either side, or parentheses that do not pair, raise
// vb::VbError 3075. Internal to the db layer.
#include <string_view>

#include "platform/db/jet_tokens.h"

namespace tds::db::jet {

// `sql` is the whole text, for the message of an error.
Tokens rewriteConcat(const Tokens& in, std::string_view sql);

}  // namespace tds::db::jet
