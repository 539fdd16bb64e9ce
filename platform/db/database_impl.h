#pragma once
// Internals shared by the database and recordset code of the db layer.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/jet_sql.h"

namespace tds::db {

struct ColumnInfo {
    std::string name;    // as the query names it
    std::string table;   // the table it comes from ("" for an expression)
    std::string origin;  // its name in that table
    FieldKind kind = FieldKind::Any;
};

// The columns of a prepared query (shared by every recordset opened on it).
struct Shape {
    std::vector<ColumnInfo> columns;  // the visible columns (rowid excluded)
    bool hasRowid = false;            // column 0 of the statement is the rowid
    std::string table;                // the one table of an updatable query
};

struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<const Shape> shape;
    bool isQuery = false;
    bool isDdl = false;
    std::uint64_t generation = 0;
    int parameterCount = 0;
    ~CachedStatement();
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct DatabaseImpl {
    sqlite3* db = nullptr;
    std::string path;
    long recordsAffected = 0;
    int transactionLevel = 0;
    std::uint64_t generation = 1;  // bumped by every change of the schema made through us
    std::unordered_map<std::string, std::unique_ptr<CachedStatement>, StringHash, std::equal_to<>>
        cache;
    std::unordered_map<std::string, std::string> attached;  // file -> schema name

    ~DatabaseImpl();

    // The prepared statement of a Jet text (translated and prepared once).
    CachedStatement& statement(std::string_view jetSql);
    // A prepared statement of SQLite text (no translation), cached too.
    CachedStatement& rawStatement(std::string_view sqliteSql);
    void bindAll(CachedStatement& cs, std::span<const vb::Variant> params);
    // Steps an action statement to its end; returns the rows changed.
    long run(CachedStatement& cs, std::string_view sqlForErrors);
    void exec(const std::string& sqliteSql);  // one-off statements (pragmas, DDL)
    bool isTable(std::string_view name);
    bool isView(std::string_view name);
    void schemaChanged();

    [[noreturn]] void fail(int rc, std::string_view sql);
};

// Binds a Variant as the engine stores it. Strings are bound without copy:
// the Variant must outlive the step.
void bindVariant(sqlite3_stmt* stmt, int index, const vb::Variant& v);
// Reads column `col` of the current row by the field's kind.
vb::Variant readColumn(sqlite3_stmt* stmt, int col, FieldKind kind);
// Converts a value written to a field to what the field can hold (error 3421).
vb::Variant convertForField(const vb::Variant& v, FieldKind kind);

vb::VbError engineError(sqlite3* db, int rc, std::string_view sql);
// The columns of a prepared query; with hasRowid its column 0 is the rowid.
std::shared_ptr<Shape> shapeOf(sqlite3_stmt* stmt, bool hasRowid, const std::string& table);

}  // namespace tds::db
