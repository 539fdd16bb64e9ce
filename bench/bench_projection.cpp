// The cost of the tax projection of the demo employer, as CPU time per
// employee, beside its floor: the CPU time SQLite needs to write the same
// result rows with raw prepared inserts in one transaction, one row to a
// statement (the rows the run left, into the same tables with their indexes,
// in a new file with the Temp DB's settings), and beside it the same floor
// written 32 rows to a statement, as the run writes its rows (floor32). Two
// ways of running it are timed on the same folder:
//   command - `tds project <folder>` in a process of its own, as a person
//             runs it (the folder's checks, the projection, the printed
//             table), its CPU time from wait4;
//   run     - the projection alone in this process, as the host asks for it
//             (TDSMain::ShowESSModule, projected figures).
// The ratios command/floor and run/floor say how far each is from the cost
// of merely storing what the projection computes; the cost per employee at
// each size says whether the run grows faster than the payroll.
//
//   bench_projection [--repeats N] [employees ...]   (default 100 1000 10000)
//
// Run it from a Release build. The folder is made by `tds demo --employees N`
// in the private temp folder, and copied afresh before each timed run (not
// timed). Each size reports its best run (10 runs at 100 employees, 3 at
// 1,000, one above, or N each with --repeats: on a machine shared with other
// jobs the best of several is the figure least disturbed by them); the floor
// is written after every run, best of them.
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
#include "apps/tds/host_settings.h"
#include "bench/run_tds.h"
#include "bench/silent_driver.h"
#include "core/context.h"
#include "host/tds_main.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/temp_files.h"
#include "platform/ui/controls.h"
#include "platform/ui/user_interface.h"

namespace {

namespace fs = std::filesystem;
using namespace tds;

// The CPU time of this process so far, in seconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU time a run of the tds program used.
double runTdsCpu(const std::vector<std::string>& arguments, const std::string& errors) {
    return bench::runTds(arguments, errors).cpuSeconds;
}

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
// new file with the Temp DB's settings, one prepared insert per table (with
// `perStatement` rows, the last of a table's with fewer), one transaction.
// Returns the CPU seconds of the inserts and the commit.
double writeFloor(const std::vector<TableRows>& tables, const std::string& path, int perStatement) {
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
    const double start = cpuSeconds();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const auto& t : tables) {
        auto prepare = [&](size_t rows) {
            const std::string one =
                "(" + tds::db::Placeholders(static_cast<std::size_t>(t.columns)) + ")";
            std::string sql = "INSERT INTO \"" + t.name + "\" VALUES ";
            for (size_t r = 0; r < rows; ++r) sql += (r ? ", " : "") + one;
            sqlite3_stmt* s = nullptr;
            check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db, "prepare insert");
            return s;
        };
        const size_t full = static_cast<size_t>(perStatement);
        sqlite3_stmt* s = prepare(full);
        for (size_t first = 0; first < t.rows.size(); first += full) {
            const size_t rows = std::min(full, t.rows.size() - first);
            if (rows < full) {
                sqlite3_finalize(s);
                s = prepare(rows);
            }
            int at = 1;
            for (size_t r = first; r < first + rows; ++r) {
                for (int c = 0; c < t.columns; ++c, ++at) {
                    const Cell& cell = t.rows[r][static_cast<size_t>(c)];
                    if (auto* i = std::get_if<sqlite3_int64>(&cell))
                        sqlite3_bind_int64(s, at, *i);
                    else if (auto* d = std::get_if<double>(&cell))
                        sqlite3_bind_double(s, at, *d);
                    else if (auto* x = std::get_if<std::string>(&cell))
                        sqlite3_bind_text(s, at, x->c_str(), static_cast<int>(x->size()),
                                          SQLITE_STATIC);
                    else
                        sqlite3_bind_null(s, at);
                }
            }
            check(sqlite3_step(s), db, "insert");
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double used = cpuSeconds() - start;
    sqlite3_close(db);
    fs::remove(path);
    return used;
}

struct Figures {
    int employees = 0;
    double command = 0, run = 0, floor = 0;  // CPU seconds, the best of the repeats
    double floorBatched = 0;                 // the floor written 32 rows to a statement
    size_t rows = 0;
};

// The projection alone, as the host runs it, on the databases of `files`;
// returns the CPU seconds of ShowESSModule.
double timeRun(const app::HostFiles& files) {
    app::HostDatabases dbs = app::openHostDatabases(files);
    os::setComponentFolder(files.folder);
    resetContext();
    auto tdsMain = std::make_unique<TDSMain>();
    app::connectComponent(*tdsMain, files, dbs, app::kDemoAssessmentYear,
                          app::folderHostSettings(files.folder));
    tdsMain->ShowTDSAdjustment();  // the host refreshes the settings copy once

    auto label = std::make_shared<ui::Label>(nullptr, "lblProjection");
    vb::Variant lbl(std::static_pointer_cast<vb::Object>(label));
    bool isprojected = true;
    const double start = cpuSeconds();
    tdsMain->ShowESSModule(lbl, isprojected);
    const double used = cpuSeconds() - start;
    tdsMain.reset();
    resetContext();
    return used;
}

double best(double sofar, double now, int repeat) {
    return repeat == 0 || now < sofar ? now : sofar;
}

Figures measure(int employees, int repeats) {
    const fs::path folder =
        fs::path(os::privateTempFolder()) / ("bench-" + std::to_string(employees));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string errors = (folder / "errors.txt").string();
    const fs::path pristine = folder / "pristine", work = folder / "run";
    runTdsCpu({"demo", pristine.string(), "--employees", std::to_string(employees)}, errors);

    const app::HostFiles files = app::hostFiles(work.string(), app::kDemoAssessmentYear);
    Figures f;
    f.employees = employees;
    for (int r = 0; r < repeats; ++r) {
        fs::remove_all(work);
        fs::copy(pristine, work);
        f.command = best(f.command, runTdsCpu({"project", work.string()}, errors), r);

        fs::remove_all(work);
        fs::copy(pristine, work);
        f.run = best(f.run, timeRun(files), r);

        const auto results = readResults(
            {{files.temp,
              {"ProjectionMaster", "tempProjectionMaster", "ProjectionReport", "ProjDetail",
               "NewProjection1", "tblTemp_ProjectionNotes", "tblInterestFreeLoan"}},
             {files.company, {"tblTdsInformation"}}});
        f.rows = 0;
        for (const auto& t : results) f.rows += t.rows.size();
        f.floor = best(f.floor, writeFloor(results, (folder / "floor.db").string(), 1), r);
        f.floorBatched =
            best(f.floorBatched, writeFloor(results, (folder / "floor.db").string(), 32), r);
    }
    fs::remove_all(folder);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    int repeats = 0;  // 0: by size
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {100, 1000, 10000};
    ui::setUserInterface(std::make_shared<bench::SilentDriver>(/*showMessages=*/true));

    std::printf("CPU time per employee, in microseconds\n");
    std::printf("%9s %8s %9s %8s %9s %14s %10s %9s %16s\n", "employees", "command", "run", "floor",
                "rows", "command/floor", "run/floor", "floor32", "command/floor32");
    std::vector<Figures> all;
    for (int n : sizes) {
        // Small sizes are over in milliseconds: their best of several runs counts.
        const Figures f = measure(n, repeats ? repeats : n <= 100 ? 10 : n <= 1000 ? 3 : 1);
        all.push_back(f);
        const double e = f.employees / 1e6;
        std::printf("%9d %8.1f %9.1f %8.1f %9zu %14.2f %10.2f %9.1f %16.2f\n", f.employees,
                    f.command / e, f.run / e, f.floor / e, f.rows, f.command / f.floor,
                    f.run / f.floor, f.floorBatched / e, f.command / f.floorBatched);
        std::fflush(stdout);
    }
    if (all.size() > 1) {
        const Figures& a = all.front();
        const Figures& b = all.back();
        std::printf("run's cost per employee at %d / at %d: %.2f\n", b.employees, a.employees,
                    (b.run / b.employees) / (a.run / a.employees));
    }
    return 0;
}
