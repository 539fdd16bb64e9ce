#pragma once
// The Jet functions that SQL texts use (Val, Nz, IIf, Format, Mid ...),
// registered on an SQLite connection under "jet_" names (the translator renames
// the calls), together with Jet's Like and the "&" concatenation. They compute
// with the vb layer, so a value reads the same in SQL as in code.
//
// Values: SQLite whole numbers and reals are VB numbers, texts are Strings; a
// date travels as ISO text and functions that return a date (CDate, DateSerial,
// DateAdd, Date, Now) return ISO text, which compares in date order with the
// ISO text of DATE columns. A VB run-time error inside a function fails the
// statement with that error's number and description.
#include <string>
#include <string_view>

#include "platform/vb/vb_error.h"

struct sqlite3;

namespace tds::db {

void registerJetFunctions(sqlite3* db);

// Jet's Like (without regard to case) as a statement's "text LIKE pattern"
// reads it: the same test made in code, on rows held in memory.
bool JetLike(std::string_view text, std::string_view pattern);

// Reads a VB error raised inside a function back from the engine's message.
bool jetFunctionError(const std::string& message, vb::VbError& error);

}  // namespace tds::db
