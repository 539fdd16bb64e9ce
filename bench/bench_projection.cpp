// The full tax projection of the demo employer, as the host runs it
// (TDSMain::ShowESSModule, projected figures), at several sizes, beside its
// floor: the time SQLite needs to write the same result rows with raw
// prepared inserts in one transaction. The ratio projection / floor says how
// far the run is from the cost of merely storing what it computes, and the
// cost per employee at each size says whether the run grows faster than the
// payroll.
//
//   bench_projection [employees ...]   (default 100 1000 10000)
//
// Run it from a Release build; the demo's databases are made in the private
// temp folder and copied afresh before each timed run, and are not timed.
// Each size reports its best run (10 runs at 100 employees, 3 at 1,000, one
// above), the floor likewise.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "apps/tds/demo_data.h"
#include "apps/tds/host_connection.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/temp_files.h"
#include "platform/ui/controls.h"
#include "platform/ui/user_interface.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace tds;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// No person watches a benchmark: messages take their default answer.
class SilentDriver : public ui::UserInterface {
  public:
    void runModal(ui::Form&) override { std::abort(); }
    ui::MsgBoxResult msgBox(const std::string& prompt, int style, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", prompt.c_str());
        return ui::defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> openFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const ui::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> choosePrinter() override { return std::nullopt; }
    void doEvents() override {}
    void setMousePointer(int) override {}
};

// The tables a run writes, by database file.
struct ResultTables {
    std::string database;
    std::vector<std::string> tables;
};

using Cell = std::variant<std::monostate, sqlite3_int64, double, std::string>;
struct TableRows {
    std::string createTable;
    std::vector<std::string> createIndexes;
    std::string name;
    int columns = 0;
    std::vector<std::vector<Cell>> rows;
};

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Reads the rows the run left in the tables, with the DDL of each table.
std::vector<TableRows> readResults(const std::vector<ResultTables>& sources) {
    std::vector<TableRows> all;
    for (const auto& source : sources) {
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(source.database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db,
              "open");
        for (const auto& table : source.tables) {
            TableRows t;
            t.name = table;
            sqlite3_stmt* s = nullptr;
            check(sqlite3_prepare_v2(db,
                                     "SELECT type, sql FROM sqlite_master WHERE tbl_name = ?1 "
                                     "COLLATE NOCASE AND sql IS NOT NULL",
                                     -1, &s, nullptr),
                  db, "schema");
            sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                (type == "table" ? t.createTable : t.createIndexes.emplace_back()) = sql;
            }
            sqlite3_finalize(s);
            check(sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &s,
                                     nullptr),
                  db, "rows");
            t.columns = sqlite3_column_count(s);
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::vector<Cell> row(static_cast<size_t>(t.columns));
                for (int c = 0; c < t.columns; ++c) {
                    switch (sqlite3_column_type(s, c)) {
                        case SQLITE_INTEGER:
                            row[c] = sqlite3_column_int64(s, c);
                            break;
                        case SQLITE_FLOAT:
                            row[c] = sqlite3_column_double(s, c);
                            break;
                        case SQLITE_TEXT:
                            row[c] = std::string(
                                reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
                            break;
                        default:
                            break;
                    }
                }
                t.rows.push_back(std::move(row));
            }
            sqlite3_finalize(s);
            all.push_back(std::move(t));
        }
        sqlite3_close(db);
    }
    return all;
}

// The floor: the same rows into the same tables (with their indexes) of a
// new file with the Temp DB's settings, one prepared insert per table, one
// transaction. Returns seconds.
double writeFloor(const std::vector<TableRows>& tables, const std::string& path) {
    fs::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db, "open floor");
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA "
                       "temp_store=MEMORY;",
                       nullptr, nullptr, nullptr),
          db, "pragmas");
    for (const auto& t : tables) {
        check(sqlite3_exec(db, t.createTable.c_str(), nullptr, nullptr, nullptr), db, "create");
        for (const auto& index : t.createIndexes)
            check(sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr), db, "index");
    }
    const auto start = Clock::now();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const auto& t : tables) {
        std::string sql = "INSERT INTO \"" + t.name + "\" VALUES (";
        for (int c = 0; c < t.columns; ++c) sql += c ? ", ?" : "?";
        sql += ")";
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, "prepare insert");
        for (const auto& row : t.rows) {
            for (int c = 0; c < t.columns; ++c) {
                const Cell& cell = row[static_cast<size_t>(c)];
                if (auto* i = std::get_if<sqlite3_int64>(&cell))
                    sqlite3_bind_int64(s, c + 1, *i);
                else if (auto* d = std::get_if<double>(&cell))
                    sqlite3_bind_double(s, c + 1, *d);
                else if (auto* x = std::get_if<std::string>(&cell))
                    sqlite3_bind_text(s, c + 1, x->c_str(), static_cast<int>(x->size()),
                                      SQLITE_STATIC);
                else
                    sqlite3_bind_null(s, c + 1);
            }
            check(sqlite3_step(s), db, "insert");
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double seconds = secondsSince(start);
    sqlite3_close(db);
    fs::remove(path);
    return seconds;
}

struct Figures {
    int employees = 0;
    double seconds = 0;
    size_t rows = 0;
    double floorSeconds = 0;
};

// Runs the host's projection on the databases of `files`; returns seconds.
double timeProjection(const app::HostFiles& files) {
    app::HostDatabases dbs = app::openHostDatabases(files);
    os::setComponentFolder(files.folder);
    resetContext();
    auto tdsMain = std::make_unique<TDSMain>();
    app::connectComponent(*tdsMain, files, dbs, app::kDemoAssessmentYear, app::HostSettings{});
    tdsMain->ShowTDSAdjustment();  // the host refreshes the settings copy once

    auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
    vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
    bool isprojected = true;
    const auto start = Clock::now();
    tdsMain->ShowESSModule(lbl, isprojected);
    const double seconds = secondsSince(start);
    tdsMain.reset();
    resetContext();
    return seconds;
}

// The best of `repeats` runs, each on a fresh copy of the demo's databases
// (a shared machine adds noise, never removes it).
Figures measure(int employees, int repeats) {
    const fs::path folder =
        fs::path(os::privateTempFolder()) / ("bench-" + std::to_string(employees));
    fs::remove_all(folder);
    const fs::path pristine = folder / "pristine", work = folder / "run";
    fs::create_directories(pristine);
    const app::HostFiles made = app::hostFiles(pristine.string(), app::kDemoAssessmentYear);
    {
        app::HostDatabases dbs = app::createHostDatabases(made, app::kDemoAssessmentYear);
        app::fillDemoEmployer(dbs, employees);
    }
    std::FILE* settings = std::fopen(made.settings.c_str(), "w");
    std::fputs(app::demoSettingsText().c_str(), settings);
    std::fclose(settings);

    const app::HostFiles files = app::hostFiles(work.string(), app::kDemoAssessmentYear);
    Figures f;
    f.employees = employees;
    for (int r = 0; r < repeats; ++r) {
        fs::remove_all(work);
        fs::copy(pristine, work);
        const double seconds = timeProjection(files);
        if (r == 0 || seconds < f.seconds) f.seconds = seconds;
    }
    const auto results =
        readResults({{files.temp,
                      {"ProjectionMaster", "tempProjectionMaster", "ProjectionReport", "ProjDetail",
                       "NewProjection1", "tblTemp_ProjectionNotes", "tblInterestFreeLoan"}},
                     {files.company, {"tblTdsInformation"}}});
    for (const auto& t : results) f.rows += t.rows.size();
    for (int r = 0; r < repeats; ++r) {
        const double seconds = writeFloor(results, (folder / "floor.db").string());
        if (r == 0 || seconds < f.floorSeconds) f.floorSeconds = seconds;
    }
    fs::remove_all(folder);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100, 1000, 10000};
    ui::setUserInterface(std::make_shared<SilentDriver>());

    std::printf("%9s %9s %12s %14s %10s %10s %11s %7s\n", "employees", "seconds", "employees/s",
                "us/employee", "rows", "floor s", "floor us/e", "ratio");
    std::vector<Figures> all;
    for (int n : sizes) {
        // Small sizes are over in milliseconds: their best of several runs counts.
        const Figures f = measure(n, n <= 100 ? 10 : n <= 1000 ? 3 : 1);
        all.push_back(f);
        std::printf("%9d %9.3f %12.0f %14.1f %10zu %10.4f %11.1f %7.1f\n", f.employees, f.seconds,
                    f.employees / f.seconds, f.seconds / f.employees * 1e6, f.rows, f.floorSeconds,
                    f.floorSeconds / f.employees * 1e6, f.seconds / f.floorSeconds);
        std::fflush(stdout);
    }
    if (all.size() > 1) {
        const Figures& a = all.front();
        const Figures& b = all.back();
        std::printf("cost per employee at %d / at %d: %.2f\n", b.employees, a.employees,
                    (b.seconds / b.employees) / (a.seconds / a.employees));
    }
    return 0;
}
