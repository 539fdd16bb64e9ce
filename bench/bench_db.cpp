// The cost of the database layer against the same work done with plain
// prepared SQLite statements: 100,000 single-row inserts and 100,000 indexed
// point reads, each batch in one transaction, on files with the same settings.
//
//   bench_db [rows]
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/db/database.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both sides run this same script, so they carry the same columns and index. Emp takes the plain
// inserts and is later read back; EmpA takes the AddNew batch, so each insert batch starts on an
// empty table.
const char* kTable =
    "CREATE TABLE Emp (Id INTEGER, EmpId TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, "
    "Amount DOUBLE, Flag BOOLEAN);"
    "CREATE INDEX idx_Emp_Id ON Emp (Id);"
    "CREATE TABLE EmpA (Id INTEGER, EmpId TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE, "
    "Amount DOUBLE, Flag BOOLEAN);"
    "CREATE INDEX idx_EmpA_Id ON EmpA (Id);";

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string empId(int i) {
    return "E" + std::to_string(i);
}

// Ends the process with code 1 on any other result. The expected code is a parameter because a
// finished insert step returns SQLITE_DONE, not SQLITE_OK.
void check(int rc, sqlite3* db, int expected = SQLITE_OK) {
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Seconds for a whole batch; main divides by the row count when it prints.
struct Figures {
    double insert = 0, addNew = 0, read = 0;
};

Figures rawSqlite(const std::string& path, int rows) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          db);
    // WAL mode is stored in the file, but synchronous holds for one connection only, so it is set
    // on the connection that is timed.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                       nullptr),
          db);
    check(sqlite3_exec(db, kTable, nullptr, nullptr, nullptr), db);
    Figures f;

    auto insertAll = [&](const char* sql) {
        sqlite3_stmt* ins = nullptr;
        check(sqlite3_prepare_v2(db, sql, -1, &ins, nullptr), db);
        // The clock starts after the prepare, so compiling the SQL is left out, while the commit
        // is counted.
        auto start = Clock::now();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows; ++i) {
            std::string id = empId(i);
            sqlite3_bind_int(ins, 1, i);
            // SQLITE_STATIC makes SQLite read the text in place without a copy, so id must live
            // until the step below has run.
            sqlite3_bind_text(ins, 2, id.c_str(), static_cast<int>(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, "Employee name", -1, SQLITE_STATIC);
            sqlite3_bind_double(ins, 4, i * 1.5);
            sqlite3_bind_int(ins, 5, -1);
            check(sqlite3_step(ins), db, SQLITE_DONE);
            sqlite3_reset(ins);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(ins);
        return seconds(start);
    };
    f.insert = insertAll("INSERT INTO Emp (Id, EmpId, Name, Amount, Flag) VALUES (?, ?, ?, ?, ?)");
    // The raw counterpart of AddNew/Update is the same insert into a table of its own.
    f.addNew = insertAll("INSERT INTO EmpA (Id, EmpId, Name, Amount, Flag) VALUES (?, ?, ?, ?, ?)");

    sqlite3_stmt* sel = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM Emp WHERE Id = ?", -1, &sel, nullptr), db);
    double total = 0;
    auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        // Scatters the reads instead of walking the index in order. With 100000 rows, i = 1 reads
        // Id 7919 and i = 13 reads 102947 % 100000 = 2947; the two numbers share no factor, so
        // each Id is read once.
        sqlite3_bind_int(sel, 1, (i * 7919) % rows);
        while (sqlite3_step(sel) == SQLITE_ROW) {
            // Result columns count from zero, unlike the bound parameters above: 2 is Name and 3
            // is Amount.
            std::string name(reinterpret_cast<const char*>(sqlite3_column_text(sel, 2)),
                             sqlite3_column_bytes(sel, 2));
            total += sqlite3_column_double(sel, 3) + static_cast<double>(name.size());
        }
        sqlite3_reset(sel);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    f.read = seconds(start);
    // Never true, as no amount is negative; using the total keeps the compiler from dropping the
    // reads.
    if (total < 0) std::puts("");
    sqlite3_finalize(sel);
    sqlite3_close(db);
    return f;
}

Figures layer(const std::string& path, int rows) {
    using tds::db::Database;
    auto db = Database::Create(path);
    db->ExecuteScript(kTable);
    Figures f;

    auto start = Clock::now();
    db->BeginTrans();
    // The SQL text is passed again for each row, so the layer's handling of it is part of the
    // time; the raw side prepares once, before its clock.
    for (int i = 0; i < rows; ++i)
        db->Execute("INSERT INTO Emp (Id, EmpId, Name, Amount, Flag) VALUES (?, ?, ?, ?, ?)", i,
                    empId(i), "Employee name", i * 1.5, true);
    db->CommitTrans();
    f.insert = seconds(start);

    start = Clock::now();
    db->BeginTrans();
    // No row has Id -1, so this opens an empty recordset that serves only to add rows.
    auto rs = db->OpenRecordset("SELECT * FROM EmpA WHERE Id = -1");
    for (int i = 0; i < rows; ++i) {
        rs.AddNew();
        rs("Id").Value(i);
        rs("EmpId").Value(empId(i));
        rs("Name").Value("Employee name");
        rs("Amount").Value(i * 1.5);
        rs("Flag").Value(true);
        rs.Update();
    }
    db->CommitTrans();
    f.addNew = seconds(start);
    rs.Close();

    double total = 0;
    start = Clock::now();
    db->BeginTrans();
    for (int i = 0; i < rows; ++i) {
        // Opens a new recordset per read, so that cost is measured against the bind and reset of
        // one raw statement.
        auto r = db->OpenRecordset("SELECT * FROM Emp WHERE Id = ?", (i * 7919) % rows);
        while (!r.Eof()) {
            total += r["Amount"].toDouble() + static_cast<double>(r["Name"].stringRef().size());
            r.MoveNext();
        }
    }
    db->CommitTrans();
    f.read = seconds(start);
    if (total < 0) std::puts("");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string dir = (std::filesystem::temp_directory_path() / "tds-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and dir then holds the
    // real folder name.
    if (!mkdtemp(dir.data())) return 1;
    Figures raw = rawSqlite(dir + "/raw.db", rows);
    Figures ours = layer(dir + "/layer.db", rows);
    std::filesystem::remove_all(dir);

    // For example, 0.25 s over 100000 rows prints as 250.0 ms and 2.50 us/row. A ratio above 1
    // means the layer took longer than raw SQLite.
    auto line = [&](const char* what, double layerSeconds, double rawSeconds) {
        std::printf(
            "%-34s layer %8.1f ms (%6.2f us/row)  raw %8.1f ms (%6.2f us/row)  ratio %.2f\n", what,
            layerSeconds * 1e3, layerSeconds * 1e6 / rows, rawSeconds * 1e3,
            rawSeconds * 1e6 / rows, layerSeconds / rawSeconds);
    };
    std::printf("%d rows, each batch in one transaction\n", rows);
    line("insert: Execute with bound values", ours.insert, raw.insert);
    line("insert: Recordset AddNew/Update", ours.addNew, raw.addNew);
    line("indexed point read: OpenRecordset", ours.read, raw.read);
    return 0;
}
