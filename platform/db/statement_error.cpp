// What a write names (its verb, the table it writes and that table's file),
// read once for the errors of a statement and for the count of the rows it
// means to change (set_aside.cpp); and the error of a statement.
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/database_impl.h"
#include "platform/db/jet_tokens.h"

namespace tds::db {

StatementError::StatementError(const vb::VbError& error, std::string file, std::string table,
                               bool writes, std::string reason)
    : vb::VbError(error),
      file_(std::move(file)),
      table_(std::move(table)),
      writes_(writes),
      reason_(std::move(reason)) {}

namespace {

// A token that names a table: a word, a [bracketed] or `quoted` name, or
// (in SQLite's text) a "quoted" one, which reads as a string.
bool isName(const jet::Token& t) {
    return t.kind == jet::Tok::Ident || t.kind == jet::Tok::Bracket || t.kind == jet::Tok::String;
}

std::string nameIn(const jet::Token& t) {
    return t.kind == jet::Tok::String ? jet::unquote(t.text) : jet::nameOf(t);
}

}  // namespace

WriteTarget writeTarget(const jet::Tokens& t) {
    WriteTarget w;
    size_t i = 0;
    if (!t.empty() && jet::isWord(t[0], "WITH")) {
        // WITH [RECURSIVE] name [(columns)] AS [NOT] [MATERIALIZED] (...), ...
        const std::vector<long> partner = jet::matchingParentheses(t, 0, t.size());
        const auto past = [&](size_t at) { return static_cast<size_t>(partner[at]) + 1; };
        i = 1;
        if (i < t.size() && jet::isWord(t[i], "RECURSIVE")) ++i;
        for (;;) {
            if (i >= t.size() || !isName(t[i])) return {};
            ++i;
            if (i < t.size() && t[i].kind == jet::Tok::LParen) {
                if (partner[i] < 0) return {};
                i = past(i);
            }
            if (i >= t.size() || !jet::isWord(t[i], "AS")) return {};
            ++i;
            if (i < t.size() && jet::isWord(t[i], "NOT")) ++i;
            if (i < t.size() && jet::isWord(t[i], "MATERIALIZED")) ++i;
            if (i >= t.size() || t[i].kind != jet::Tok::LParen || partner[i] < 0) return {};
            i = past(i);
            if (i < t.size() && t[i].kind == jet::Tok::Comma) {
                ++i;
                continue;
            }
            break;
        }
        w.withEnd = i;
    }
    if (i >= t.size() || t[i].kind != jet::Tok::Ident) return {};
    const std::string verb = t[i++].upper;
    if (verb == "INSERT" || verb == "UPDATE") {
        // INSERT OR REPLACE INTO, UPDATE OR IGNORE
        if (i + 1 < t.size() && jet::isWord(t[i], "OR")) {
            w.conflict = t[i + 1].upper;
            i += 2;
        }
        if (verb == "INSERT" && !(i < t.size() && jet::isWord(t[i++], "INTO"))) return {};
    } else if (verb == "REPLACE") {
        if (!(i < t.size() && jet::isWord(t[i++], "INTO"))) return {};
    } else if (verb == "DELETE") {
        // Jet's DELETE * FROM and DELETE t.* FROM
        while (i < t.size() && !jet::isWord(t[i], "FROM") &&
               (isName(t[i]) || t[i].text == "." || t[i].text == "*"))
            ++i;
        if (!(i < t.size() && jet::isWord(t[i++], "FROM"))) return {};
    } else {
        return {};
    }
    w.tableAt = i;
    if (i >= t.size() || !isName(t[i])) return {};
    std::string name = nameIn(t[i++]);
    if (i + 1 < t.size() && t[i].kind == jet::Tok::Op && t[i].text == "." && isName(t[i + 1])) {
        w.schema = std::move(name);  // schema.table
        name = nameIn(t[i + 1]);
        i += 2;
    }
    w.table = std::move(name);
    if (i + 1 < t.size() && jet::isWord(t[i], "IN") && t[i + 1].kind == jet::Tok::String) {
        w.file = jet::unquote(t[i + 1].text);  // Jet's table IN 'file'
        i += 2;
    }
    w.afterTable = i;
    w.verb = verb;
    return w;
}

WriteTarget writeTarget(std::string_view sql) {
    try {
        return writeTarget(jet::tokenize(sql));
    } catch (const vb::VbError&) {
        return {};  // a text that is no statement (an unclosed quote): it writes nothing
    }
}

std::string writtenFile(sqlite3* db, const WriteTarget& target) {
    if (!target.file.empty()) return target.file;
    const char* file =
        db ? sqlite3_db_filename(db, target.schema.empty() ? "main" : target.schema.c_str())
           : nullptr;
    if (!file && db) file = sqlite3_db_filename(db, "main");
    return file ? file : "";
}

}  // namespace tds::db
