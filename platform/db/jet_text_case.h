#pragma once
// Texts compared without regard to case, as Jet compares them (a step of the
// translation, jet_sql.h).
//
// Jet compares texts without regard to case wherever they meet, not only in
// columns declared so. In a statement, a text literal (one with letters: case
// cannot matter to digits, and dates keep their indexes) and the result of a
// Jet function that gives a text are marked COLLATE NOCASE, and the engine
// compares, sorts, groups and picks distinct values by that; a literal that
// names a column (after AS) is left alone.
//
// In CREATE TABLE and ALTER TABLE ... ADD, a column of one of Jet's text
// types (TEXT, CHAR, VARCHAR ...; MEMO, NOTE, STRING, ALPHANUMERIC ... are
// declared TEXT, which SQLite would otherwise store by their numeric
// reading: "01" stays "01") is declared COLLATE NOCASE unless it names a
// collation of its own. Internal to the db layer.
#include "platform/db/jet_tokens.h"

namespace tds::db::jet {

Tokens textWithoutCase(const Tokens& statement);

// Any other text than a CREATE or ALTER TABLE is returned as it is.
Tokens jetTextColumns(const Tokens& definition);

}  // namespace tds::db::jet
