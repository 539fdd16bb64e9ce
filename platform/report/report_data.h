#pragma once
// How a report reads its records (inside the report engine; not for callers).
//
// The main table is read a stretch at a time in the template's order: the
// stretches are ranges of its first sort column, found a page of distinct
// values at a time, so a report of any length holds one stretch of records,
// and each record is read once per layout. A record selection the database
// can answer narrows the query (see Formula::sqlCondition); the selection
// itself still decides every record. The rows of the linked tables and of
// the subreports come with each stretch, read for the keys of its records
// where the key can be put to the database as a value (a text or a whole
// number column); a table whose key cannot is read whole, once, and shared
// by every stretch. A main table without a sort is read whole.
//
// Only the columns the template uses are read (with the key columns).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/report/formula.h"
#include "platform/report/report.h"
#include "platform/report/template.h"

namespace tds::report {

// The records of one table as read: the columns asked for, row by row.
struct TableData {
    std::vector<std::string> columns;
    std::vector<std::vector<vb::Variant>> rows;
    int column(const std::string& name) const;  // -1 when absent
};

// A subreport's rows by the text of their key, in the table's order.
struct KeyedRows {
    TableData data;
    std::unordered_map<std::string, std::vector<int>> byKey;
};

// A stretch of the main table's selected records with what they need of the
// other tables.
struct RecordChunk {
    TableData main;
    std::vector<std::shared_ptr<const TableData>> links;  // per link
    std::vector<std::vector<int>> linkRows;  // [link][record]: its row in links[link], -1 none
    std::vector<std::shared_ptr<const KeyedRows>> subs;  // per subreport
};

// Table slots: 0 the main table, 1.. the links, kSubBase + k subreport k.
constexpr int kSubBase = 1000;

// The text that matches a row to its linked rows: the key fields' texts,
// upper-cased, one after the other.
std::string keyText(const std::vector<vb::Variant>& row, const std::vector<int>& cols);

class RecordSource {
  public:
    using Keep = std::function<bool(const std::shared_ptr<const RecordChunk>&, int record)>;

    // Reads the columns of every table of the report (ReportError naming the
    // table when one cannot be read or a link names an unknown field).
    // `tables`: the main table, then the links; `subreportTables`: the table
    // of each subreport; `where` words a place for a message.
    RecordSource(const TemplateDef& def, const std::vector<const DatabaseTable*>& tables,
                 const std::vector<const DatabaseTable*>& subreportTables,
                 std::function<std::string(const std::string&)> where);

    // The columns of a table slot, as the database names them, and how its
    // values are stored.
    const std::vector<std::string>& columns(int table) const { return shape(table).columns; }
    db::FieldKind kind(int table, int column) const { return shape(table).kinds[column]; }
    std::string columnSql(int table, int column) const;

    // Asks for a column of a table slot to be read; `fetched` gives its place
    // in the rows read once reading has started.
    void need(int table, int column);
    int fetched(int table, int column) const;
    // The main table's columns (places in the rows read) that link i or
    // subreport k is matched by.
    const std::vector<int>& linkKeys(int link) const { return links_[link].mainKeys; }
    const std::vector<int>& subKeys(int sub) const { return subs_[sub].mainKeys; }

    // Starts reading: `where` narrows the main table, `keep` decides each
    // record (the record selection).
    void start(std::optional<SqlCondition> where, Keep keep);
    // The next stretch holding at least one selected record; nullptr after the last.
    std::shared_ptr<const RecordChunk> next();

  private:
    struct Shape {
        std::string name;  // the table as SQL
        std::vector<std::string> columns;
        std::vector<db::FieldKind> kinds;
        std::vector<bool> needed;
        std::vector<int> fetched;  // per column: its place in the rows read, -1 not read
        bool byName = true;        // the columns can be named one by one
        std::string select;        // the column list of the queries
        std::shared_ptr<db::Database> database;
        std::string place;
    };
    // A linked table or subreport: its key columns and the main table's.
    struct Joined {
        Shape shape;
        std::vector<int> ownKeys, mainKeys;  // column indexes, then places in the rows read
        bool byKeys = false;                 // read per stretch for its records' keys
        std::string ownSql;                  // its key column as SQL (byKeys)
        db::FieldKind ownKind = db::FieldKind::Any;
        std::string order;                            // " ORDER BY ..." (subreports)
        std::shared_ptr<const TableData> whole;       // links read whole
        std::shared_ptr<const KeyedRows> wholeKeyed;  // subreports read whole
        std::unordered_map<std::string, int> wholeFirst;
    };

    const Shape& shape(int table) const;
    Shape& shape(int table);
    static std::string columnSqlOf(const Shape& s, int column);
    void probe(Shape& s, const DatabaseTable& table, const std::string& place);
    void finishColumns(Shape& s);
    TableData read(const Shape& s, const std::string& tail, const std::vector<vb::Variant>& params);
    // The condition and values that read the rows of `j` whose key matches
    // a key of the records of `main`; false when the keys cannot be put so.
    bool keyCondition(const Joined& j, const TableData& main, std::string& condition,
                      std::vector<vb::Variant>& params) const;
    std::shared_ptr<const TableData> linkRowsFor(std::size_t link, RecordChunk& chunk,
                                                 std::vector<int>& rowOf);
    std::shared_ptr<const KeyedRows> subRowsFor(std::size_t sub, const TableData& main);

    const TemplateDef& def_;
    std::function<std::string(const std::string&)> where_;
    Shape main_;
    std::vector<Joined> links_, subs_;

    // Reading.
    std::optional<SqlCondition> narrow_;
    Keep keep_;
    std::string keyColumn_;  // the first sort column as SQL; "" reads the table whole
    std::string order_;
    long keysPerStretch_ = 128;
    std::optional<vb::Variant> after_;  // the last key of the stretch read last
    bool done_ = false;
};

// The name of a table, query or column as SQL: bracketed, never anything
// that could end the brackets.
std::string sqlName(const std::string& name, const std::string& place);

}  // namespace tds::report
