#pragma once
// The paper return: a finished quarterly return text file ("^"-separated
// FH, BH, CD, DD and SD records, with the S16 and C6A lines of each SD) read
// into the five work tables of the Temp DB that the report "rpt24Q" prints.
//
// The file is outside input: a line is read up to kMaxLineLength bytes (the
// rest of a longer line is dropped) and split into at most kMaxFields fields;
// nothing in it is checked otherwise. The return preparation program writes
// it in the Windows ANSI code page (1252); its text is read into UTF-8, every
// byte one character, so a name with an accented letter prints as written.
// Dates (ddmmyyyy) of the fields the format dates are stored as dd/mm/yyyy,
// cut by position.
#include <istream>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace tds {

inline constexpr std::size_t kMaxLineLength = 16384;
inline constexpr std::size_t kMaxFields = 512;

// One row for a work table: its fields (field 1 first), and for a salary row
// the values of the S16 and C6A lines that follow it.
struct ReturnFileRecord {
    std::string type;  // "FH", "BH", "CD", "DD" or "SD"
    std::vector<std::string> fields;
    std::string s16ii, s16iii, c80cce, c80others;
};

// The records of a return file in order; lines of other types are skipped.
std::vector<ReturnFileRecord> readReturnFile(std::istream& in);

// Empties the five work tables and fills them from the records, in one
// transaction; a field beyond a table's last F column is dropped.
void storeReturnRecords(db::Database& temp, const std::vector<ReturnFileRecord>& records);

// Reads the file and refills the tables. False (the tables untouched) when the
// file cannot be opened or read to its end.
bool LoadReturnFileForPrint(const std::string& path);

}  // namespace tds
