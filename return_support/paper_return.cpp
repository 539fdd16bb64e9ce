/*
 * Turns a "^"-separated return text into rows of five work tables. The load reads the whole file
 * into records in memory first, then replaces the tables' rows in one transaction, so a file that
 * cannot be read deletes nothing. Fields are numbered from 1 in the date list and in the F
 * columns, but from 0 in the vectors. S16 and C6A lines get no row of their own: their values are
 * attached to the SD record they follow, so the order of lines matters.
 */
#include "return_support/paper_return.h"

#include <fstream>
#include <map>
#include <set>

#include "core/context.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/ansi_text.h"
#include "platform/vb/strings.h"

namespace tds {

namespace {

// Reads one line of at most kMaxLineLength bytes; the rest of a longer line is
// dropped. A line ends at "\n"; a "\r" before it is removed.
bool readBoundedLine(std::istream& in, std::string& line) {
    line.clear();
    char ch;
    bool any = false;
    while (in.get(ch)) {
        // Tells a blank line from the end of input: "\n" returns true with an empty line, while no
        // byte at all returns false and ends the caller's loop.
        any = true;
        if (ch == '\n') break;
        // Bytes past the limit are still consumed, so the next call starts at the next line and
        // not in the middle of this one.
        if (line.size() < kMaxLineLength) line += ch;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string cur;
    for (char ch : line) {
        if (ch == '^') {
            fields.push_back(std::move(cur));
            // A moved-from string has no promised content, so it is cleared before it is filled
            // again.
            cur.clear();
            if (fields.size() == kMaxFields) return fields;
        } else {
            cur += ch;
        }
    }
    // The last field has no "^" after it: "a^" gives two fields and an empty line gives one empty
    // field.
    fields.push_back(std::move(cur));
    return fields;
}

// ddmmyyyy -> dd/mm/yyyy, by position whatever the field holds ("" gives "//").
std::string reformatDate(const std::string& f) {
    // The check on from is needed because substr throws when it starts past the end. "1406" gives
    // "14/06/".
    auto part = [&](size_t from, size_t n) { return from < f.size() ? f.substr(from, n) : ""; };
    return part(0, 2) + "/" + part(2, 2) + "/" + part(4, 4);
}

// The keys double as the list of accepted record types. BH has no dates but must stay listed, or
// its lines would be skipped.
const std::map<std::string, std::set<int>>& datedFields() {
    static const std::map<std::string, std::set<int>> dated = {
        {"FH", {5}}, {"BH", {}}, {"CD", {18}}, {"DD", {23, 24, 25}}, {"SD", {11, 12}}};
    return dated;
}

ReturnFileRecord recordOf(std::vector<std::string> fields) {
    ReturnFileRecord r;
    r.type = fields[1];
    // at() throws for an unlisted type, so the caller checks the type first.
    const auto& dated = datedFields().at(r.type);
    for (size_t k = 0; k < fields.size(); ++k)
        if (dated.count(static_cast<int>(k + 1))) fields[k] = reformatDate(fields[k]);
    r.fields = std::move(fields);
    return r;
}

const char* tableOf(const std::string& type) {
    if (type == "FH") return "NewReturnFileHeader";
    if (type == "BH") return "NewReturnBatchHeader";
    if (type == "CD") return "NewReturnChallanHeader";
    if (type == "DD") return "NewReturnDeductee";
    // Reached for "SD", the one accepted type left.
    return "NewReturnSalaryDetails";
}

}  // namespace

std::vector<ReturnFileRecord> readReturnFile(std::istream& in) {
    std::vector<ReturnFileRecord> records;
    std::string line;
    ReturnFileRecord* salary = nullptr;  // the SD row whose S16/C6A lines may follow
    while (readBoundedLine(in, line)) {
        std::vector<std::string> fields = splitFields(vb::AnsiToUtf8(line));
        if (fields.size() < 2) continue;  // no record type: skipped, a group goes on
        const std::string& type = fields[1];
        if (salary && (type == "S16" || type == "C6A")) {
            const std::string kind = fields.size() > 5 ? vb::UCase(fields[5]) : "";
            const std::string value = fields.size() > 6 ? fields[6] : "";
            if (type == "S16" && kind == "16(II)") salary->s16ii = value;
            if (type == "S16" && kind == "16(III)") salary->s16iii = value;
            if (type == "C6A" && kind == "80CCE") salary->c80cce = value;
            if (type == "C6A" && kind == "OTHERS") salary->c80others = value;
            continue;
        }
        // Cleared before push_back, which may move the records and leave the pointer dangling.
        salary = nullptr;
        if (!datedFields().count(type)) continue;
        records.push_back(recordOf(std::move(fields)));
        // type still refers to the record's second field, because moving a vector leaves its
        // strings in place; a copy inside recordOf would leave it dangling.
        if (type == "SD") salary = &records.back();
    }
    return records;
}

void storeReturnRecords(db::Database& temp, const std::vector<ReturnFileRecord>& records) {
    static const char* kTables[] = {"NewReturnFileHeader", "NewReturnBatchHeader",
                                    "NewReturnChallanHeader", "NewReturnDeductee",
                                    "NewReturnSalaryDetails"};
    db::inTransaction(temp, [&] {
        std::map<std::string, std::set<std::string>> columns;  // upper-case names
        for (const char* table : kTables) {
            temp.Execute(std::string("Delete * from ") + table);
            // Opened on the emptied table for its column names alone.
            db::Recordset rs = temp.OpenRecordset(std::string("Select * from ") + table);
            for (int i = 0; i < rs.FieldCount(); ++i)
                columns[table].insert(vb::UCase(rs.Fields(i).Name()));
        }
        for (const ReturnFileRecord& r : records) {
            const char* table = tableOf(r.type);
            const auto& cols = columns[table];
            db::ColumnValues values;
            for (size_t k = 0; k < r.fields.size(); ++k) {
                const std::string name = "F" + std::to_string(k + 1);
                if (cols.count(name)) values.emplace_back(name, vb::Variant(r.fields[k]));
            }
            if (r.type == "SD") {
                const std::pair<const char*, const std::string*> extras[] = {
                    {"16II", &r.s16ii},
                    {"16III", &r.s16iii},
                    {"80CCE", &r.c80cce},
                    {"80OTHERS", &r.c80others}};
                // Empty values are left out, so their columns stay Null.
                for (auto [name, value] : extras)
                    if (!value->empty() && cols.count(name))
                        values.emplace_back(name, vb::Variant(*value));
            }
            db::insertRow(temp, table, values);
        }
    });
}

bool LoadReturnFileForPrint(const std::string& path) {
    ui::DoEvents();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<ReturnFileRecord> records = readReturnFile(in);
    // The end of the file sets eof and fail but not bad, so bad means a read error.
    if (in.bad()) return false;
    storeReturnRecords(*context().TempDatabase, records);
    return true;
}

}  // namespace tds
