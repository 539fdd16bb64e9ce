#include "apps/tds/host_check.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "apps/tds/demo_folder.h"
#include "apps/tds/folder_init.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_folder.h"
#include "core/settings_file.h"
#include "platform/db/database.h"
#include "platform/db/jet_sql.h"
#include "platform/os/files.h"
#include "platform/os/temp_files.h"
#include "platform/vb/strings.h"
#include "schema/schema.h"

namespace tds::app {
namespace fs = std::filesystem;

namespace {

// How long a look at a database waits for a lock another program holds, as
// long as the component waits for one.
constexpr int kBusyWaitMs = 5000;

// A read-only look at a database file that cannot change it: SQLite's
// immutable mode takes no lock and writes no journal or side file. A file
// with a write-ahead log that another program has not folded back yet is
// read with its log (read-only, no lock files made beyond SQLite's own).
class ReadOnlyFile {
  public:
    // `locking`: a read-only look that takes SQLite's locks (and may leave
    // its side files), for a file another program may be writing.
    explicit ReadOnlyFile(const std::string& path, bool locking = false) {
        // The path goes into a file: URI, so every character outside the
        // unreserved set is written %XX.
        std::string uri = "file:";
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                uri += static_cast<char>(c);
            } else {
                static const char* hex = "0123456789ABCDEF";
                uri += '%';
                uri += hex[c >> 4];
                uri += hex[c & 15];
            }
        }
        std::error_code ec;
        const auto wal = std::filesystem::file_size(path + "-wal", ec);
        uri += locking || (!ec && wal > 0) ? "?mode=ro" : "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK)
            failure_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        else if (locking)
            sqlite3_busy_timeout(db_, kBusyWaitMs);
    }
    ~ReadOnlyFile() { sqlite3_close(db_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // "" when SQLite reads the file as a sound database, else its words.
    std::string soundness() {
        if (!failure_.empty()) return failure_;
        std::string verdict;
        const bool ran = each("PRAGMA quick_check(1)", {}, [&](sqlite3_stmt* s) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        });
        if (!ran) return failure_;
        if (verdict == "ok") return "";
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        return verdict;
    }

    // True when the last failure was a lock another program held past the wait.
    bool busy() const { return (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_BUSY; }

    std::set<std::string> tableNames() {
        std::set<std::string> names;
        each("SELECT name FROM sqlite_master WHERE type = 'table'", {}, [&](sqlite3_stmt* s) {
            names.insert(vb::LCase(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        });
        return names;
    }

    // Runs `sql` with text parameters and calls `row` for every row. False
    // (with the engine's words kept) when the statement fails.
    template <class F>
    bool each(const std::string& sql, const std::vector<std::string>& params, F&& row) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            failure_ = sqlite3_errmsg(db_);
            return false;
        }
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(s, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
        if (rc != SQLITE_DONE) failure_ = sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    }

  private:
    sqlite3* db_ = nullptr;
    std::string failure_;
};

// The tables the host keeps in each database: those its builders make, read
// once from scratch databases (no journal on disk, no syncs) built in the
// private temp folder.
struct ExpectedTables {
    std::vector<std::string> company, tds, temp;
};

const ExpectedTables& expectedTables(const std::string& assessmentYear) {
    static std::string year;
    static ExpectedTables tables;
    if (year == assessmentYear) return tables;
    const fs::path folder = fs::path(os::privateTempFolder()) / ("reference-" + assessmentYear);
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto names = [&](const char* file, const auto& build) {
        auto db = db::Database::Create((folder / file).string(), db::Durability::Scratch);
        db->BeginTrans();
        build(*db);
        db->CommitTrans();
        return db->TableDefs().Names();
    };
    tables.company = names("company.db", [](db::Database& db) { schema::createCompanyTables(db); });
    tables.tds =
        names("tds.db", [&](db::Database& db) { schema::createTdsYearTables(db, assessmentYear); });
    tables.temp =
        names("temp.db", [&](db::Database& db) { schema::createTempTables(db, assessmentYear); });
    year = assessmentYear;
    fs::remove_all(folder);
    return tables;
}

// The assessment years of the TDS databases in the folder ("tds20162017.db").
std::vector<std::string> yearsInFolder(const fs::path& folder, std::error_code& ec) {
    std::vector<std::string> years;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 14 && name.rfind("tds", 0) == 0 && name.substr(11) == ".db" &&
            isAssessmentYear(name.substr(3, 8)))
            years.push_back(name.substr(3, 8));
    }
    std::sort(years.begin(), years.end());
    return years;
}

// Whether another program may have the database open: a file in WAL mode
// is open somewhere only while its shared-memory file is there (a look with
// locks would otherwise leave side files behind); a file in rollback mode may
// always be, and a look with locks leaves nothing behind there.
bool mayBeOpenElsewhere(const std::string& path) {
    unsigned char header[20] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(header), sizeof header);
    constexpr unsigned char kWalFormat = 2;  // the file format bytes 18 and 19
    if (!in || header[18] != kWalFormat) return true;
    std::error_code ec;
    return fs::exists(path + "-shm", ec);
}

// ------------------------------------------------------ files found sound
// A full look at a database reads every page of it: about a second for the
// Temp DB of 20,000 employees, whose previous results fill most of it. Most
// commands find the files exactly as the last command of this program left
// them, so a command that ends well records each database's size and a
// digest of its bytes in the folder, and a file whose bytes still match
// needs no second look. Any change to a file (by whatever program, a copy
// that lost a page, a disk that flipped a bit) gives other bytes and so a
// full look; so does a database with a write-ahead log beside it, whose
// content is not the file's bytes alone. The record is only a shortcut: when
// it is missing, unreadable or stale the look is made as before.

struct Recorded {
    std::uintmax_t size = 0;
    std::string digest;
};
using RecordedFiles = std::map<std::string, Recorded>;  // file name -> size and digest

constexpr const char* kRecordHeading = "tds: databases found sound, by size and digest of bytes";

// A 256-bit digest of the file's bytes, as 64 hex digits ("" when the file
// cannot be read): four 64-bit lanes, each a multiply-rotate hash of every
// fourth word, finished with the length and mixed, so that any change of
// the bytes changes it.
std::string fileDigest(const std::string& path) {
    constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
    constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
    constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
    auto rotl = [](std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); };
    auto round = [&](std::uint64_t acc, std::uint64_t word) {
        return rotl(acc + word * kPrime2, 31) * kPrime1;
    };
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    constexpr size_t kStripe = 32;
    std::vector<unsigned char> buffer(size_t{1} << 20);
    std::uint64_t length = 0;
    size_t held = 0;  // bytes of the buffer not hashed yet (less than a stripe)
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + held, buffer.size() - held);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        length += static_cast<std::uint64_t>(n);
        held += static_cast<size_t>(n);
        size_t at = 0;
        for (; at + kStripe <= held; at += kStripe)
            for (int lane = 0; lane < 4; ++lane) {
                std::uint64_t word;
                std::memcpy(&word, buffer.data() + at + 8 * lane, 8);
                lanes[lane] = round(lanes[lane], word);
            }
        std::memmove(buffer.data(), buffer.data() + at, held - at);
        held -= at;
    }
    ::close(fd);
    if (failed) return "";
    // The last bytes, padded with zeros, then the length, which tells the
    // padding from zeros of the file.
    std::memset(buffer.data() + held, 0, kStripe - held);
    for (int lane = 0; lane < 4; ++lane) {
        std::uint64_t word;
        std::memcpy(&word, buffer.data() + 8 * lane, 8);
        lanes[lane] = round(round(lanes[lane], word), length + static_cast<std::uint64_t>(lane));
    }
    std::string hex;
    for (int lane = 0; lane < 4; ++lane) {
        std::uint64_t h = lanes[lane] ^ lanes[(lane + 1) % 4];
        h ^= h >> 33;
        h *= kPrime2;
        h ^= h >> 29;
        h *= kPrime3;
        h ^= h >> 32;
        static const char* digits = "0123456789abcdef";
        for (int shift = 60; shift >= 0; shift -= 4) hex += digits[(h >> shift) & 15];
    }
    return hex;
}

fs::path recordPath(const std::string& folder) {
    return fs::path(folder) / kCheckedDatabasesRecord;
}

// The record of the folder; empty when there is none or it is not one.
RecordedFiles readRecord(const std::string& folder) {
    RecordedFiles files;
    const fs::path path = recordPath(folder);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return files;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != kRecordHeading) return files;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, digest, rest;
        std::uintmax_t size = 0;
        if (!(fields >> name >> size >> digest) || (fields >> rest) || digest.size() != 64)
            return {};
        files[name] = Recorded{size, digest};
    }
    return files;
}

// The database's content is more than the file's bytes while a write-ahead
// log lies beside it; while its shared-memory file is there another program
// may be writing it.
bool hasSideFiles(const std::string& path) {
    std::error_code ec;
    const auto wal = fs::file_size(path + "-wal", ec);
    if (!ec && wal > 0) return true;
    return fs::exists(fs::symlink_status(path + "-shm", ec));
}

// True when the file holds exactly the bytes a command left and recorded.
bool recordedAsSound(const std::string& path, const RecordedFiles& record) {
    const auto found = record.find(fs::path(path).filename().string());
    if (found == record.end() || hasSideFiles(path)) return false;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return !ec && size == found->second.size && fileDigest(path) == found->second.digest;
}

// "" when the file is a sound database holding every table of `expected`.
std::string checkDatabase(const std::string& path, const std::string& role,
                          const std::vector<std::string>& expected, const RecordedFiles& record) {
    std::error_code ec;
    // The database and its side files are the folder's own plain files: the
    // engine would write through a link (into another folder's database, or
    // a log that is not this database's), so one is named and nothing opened.
    std::vector<std::string> names = {path};
    for (const auto& side : databaseSideFiles(path)) names.push_back(side);
    for (const auto& name : names) {
        const fs::file_status own = fs::symlink_status(name, ec);
        if (fs::is_symlink(own))
            return "'" + name + "' is a link to '" + fs::read_symlink(name, ec).string() +
                   "': the " + role +
                   " and its -wal, -shm and -journal files are used only as plain files of the "
                   "folder, never through a link";
        if (fs::exists(own) && !fs::is_regular_file(own))
            return "'" + name + "' is not a plain file (a folder, a pipe or a device)";
    }
    if (!fs::exists(path, ec))
        return "the folder has no " + role + " '" + fs::path(path).filename().string() + "'";
    if (!fs::is_regular_file(path, ec)) return "'" + path + "' is not a file";
    // The run reads and writes every database: a file the user may not is
    // named with its owner before SQLite gets to say it cannot open it.
    if (::access(path.c_str(), R_OK | W_OK) != 0)
        return "cannot open the " + role + " '" + path + "': " + openFailureReason(path, errno);
    if (fs::file_size(path, ec) == 0) return "'" + path + "' is empty, not a " + role;
    auto file = std::make_unique<ReadOnlyFile>(path);
    if (std::string problem = recordedAsSound(path, record) ? "" : file->soundness();
        !problem.empty()) {
        // A file another program was writing while it was read without locks
        // may look damaged: only a look with SQLite's locks decides.
        if (!mayBeOpenElsewhere(path))
            return "'" + path + "' is not a sound SQLite database (" + problem + ")";
        file = std::make_unique<ReadOnlyFile>(path, /*locking=*/true);
        problem = file->soundness();
        if (!problem.empty() && file->busy())
            return "'" + path + "' is in use by another program (it holds the database locked)";
        if (!problem.empty())
            return "'" + path + "' is not a sound SQLite database (" + problem + ")";
    }
    const std::set<std::string> present = file->tableNames();
    std::vector<std::string> missing;
    for (const auto& table : expected)
        if (!present.count(vb::LCase(table))) missing.push_back(table);
    if (missing.empty()) return "";
    std::string list;
    for (size_t i = 0; i < missing.size() && i < 5; ++i) list += (i ? ", " : "") + missing[i];
    if (missing.size() > 5) list += " and " + std::to_string(missing.size() - 5) + " more";
    return "'" + path + "' lacks tables of the " + role + ": " + list;
}

// The payroll months of the company database inside the financial year that
// have no monthly tables in the Temp DB.
std::string checkPayrollMonths(const HostFiles& files, const std::string& assessmentYear) {
    const long first = (std::stol(assessmentYear.substr(0, 4)) - 1) * 100 + 3;  // March on
    const long last = (std::stol(assessmentYear.substr(4, 4)) - 1) * 100 + 3;
    std::vector<std::string> months;
    ReadOnlyFile company(files.company);
    company.each("SELECT DISTINCT CAST(Monthval AS INTEGER) FROM PayrollData ORDER BY 1", {},
                 [&](sqlite3_stmt* s) {
                     const long m = sqlite3_column_int64(s, 0);
                     if (m >= first && m <= last) months.push_back(std::to_string(m));
                 });
    ReadOnlyFile temp(files.temp);
    const std::set<std::string> tables = temp.tableNames();
    for (const auto& m : months)
        for (const char* kind : {"paymaster", "paydetails"})
            if (!tables.count(kind + m))
                return "'" + files.temp + "' lacks the payroll tables of the month " + m +
                       " that the company database lists as processed";
    return "";
}

// What a run stopped by a full disk needs told besides: "the disk mounted at
// '/srv' is still full (96 KiB free): make room on it, then ", or "" when
// the folder's disk has room for a run.
std::string fullDiskNote(const std::string& folder) {
    constexpr unsigned long long kRoomForARun = 8ULL << 20;
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) return "";
    // A run makes some twenty files (databases, their logs, month files).
    constexpr unsigned long long kFilesForARun = 32;
    const unsigned long long free = static_cast<unsigned long long>(disk.f_bavail) *
                                    static_cast<unsigned long long>(disk.f_frsize);
    const bool fewInodes = disk.f_files > 0 && disk.f_favail < kFilesForARun;
    if (free >= kRoomForARun && !fewInodes) return "";
    const std::string mount = os::mountPointOf((fs::path(folder) / "x").string());
    return "the disk" + (mount.empty() ? std::string() : " mounted at '" + mount + "'") +
           " is still full (" +
           (free >= kRoomForARun ? std::to_string(disk.f_favail) + " free inodes"
                                 : std::to_string(free / 1024) + " KiB free") +
           "): make room on it, then ";
}

}  // namespace

namespace {

// The component's settings file as the component will find it: missing (it
// makes it), or a plain file. A pipe, a device, a folder or a link to nothing
// under its name is refused when the component is created, with a file error
// that names no command's words; the folder check says it first, as it does
// for tds.ini.
std::string componentSettingsProblem(const std::string& folder) {
    const std::string path = (fs::path(folder) / kSettingsFileName).string();
    const auto cannot = [&](const std::string& why) {
        return "cannot read the component's settings file '" + path + "': " + why;
    };
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "" : cannot(openFailureReason(path, errno));
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return cannot(openFailureReason(path, errno));
        std::error_code ec;
        return cannot("it is a link to '" + fs::read_symlink(path, ec).string() +
                      "', which does not exist");
    }
    if (S_ISDIR(info.st_mode)) return cannot("it is a folder, not a file");
    if (!S_ISREG(info.st_mode)) return cannot("it is not a plain file (a pipe or a device)");
    return "";
}

}  // namespace

std::string unfinishedInitProblem(const std::string& folder) {
    if (!holdsUnfinishedInit(folder)) return "";
    return "the folder '" + folder +
           "' holds an init that 'tds init' did not finish (it was stopped while it made the "
           "folder's files); " +
           fullDiskNote(folder) + "run 'tds init " + folder + "' again, which makes them anew";
}

FolderCheck checkHostFolder(const std::string& folder, std::string_view assessmentYear) {
    FolderCheck check;
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        check.problem = "there is no folder '" + folder + "'";
        return check;
    }
    if (!fs::is_directory(folder, ec)) {
        check.problem = "'" + folder + "' is a file, not a folder";
        return check;
    }
    if (holdsUnfinishedDemo(folder)) {
        check.problem = "the folder '" + folder +
                        "' holds a demo that 'tds demo' did not finish (it was stopped while it "
                        "wrote the folder); " +
                        fullDiskNote(folder) + "run 'tds demo " + folder + "' again";
        return check;
    }
    if (check.problem = unfinishedInitProblem(folder); !check.problem.empty()) return check;
    std::string year(assessmentYear);
    if (year.empty()) {
        const std::vector<std::string> years = yearsInFolder(folder, ec);
        if (ec) {
            check.problem =
                "cannot read the folder '" + folder + "': " + openFailureReason(folder, ec.value());
            return check;
        }
        if (years.empty()) {
            check.problem = "the folder '" + folder +
                            "' holds no payroll databases (company.db, tds<year>.db, temp.db); "
                            "'tds demo' or 'tds init' makes them";
            return check;
        }
        if (years.size() > 1) {
            std::string list;
            for (const auto& y : years) list += (list.empty() ? "" : ", ") + y;
            check.problem = "the folder '" + folder +
                            "' holds the databases of several assessment years (" + list +
                            "); choose one with --year";
            return check;
        }
        year = years.front();
    }
    check.assessmentYear = year;
    check.files = hostFiles(folder, year);
    const ExpectedTables& expected = expectedTables(year);
    const RecordedFiles record = readRecord(folder);
    for (const auto& [path, role, tables] :
         {std::tuple{check.files.company, std::string("company database"), &expected.company},
          std::tuple{check.files.tds, "TDS database of " + year, &expected.tds},
          std::tuple{check.files.temp, std::string("Temp DB"), &expected.temp}}) {
        check.problem = checkDatabase(path, role, *tables, record);
        if (!check.problem.empty()) return check;
    }
    check.problem = checkPayrollMonths(check.files, year);
    if (check.problem.empty()) check.problem = componentSettingsProblem(folder);
    return check;
}

void recordSoundDatabases(const HostFiles& files) {
    std::string text = std::string(kRecordHeading) + "\n";
    for (const std::string* path : {&files.company, &files.tds, &files.temp}) {
        // A file another program has open now is looked at in full next time.
        if (hasSideFiles(*path)) continue;
        std::error_code ec;
        const auto size = fs::file_size(*path, ec);
        const std::string digest = ec ? "" : fileDigest(*path);
        if (digest.empty()) continue;
        text +=
            fs::path(*path).filename().string() + " " + std::to_string(size) + " " + digest + "\n";
    }
    try {
        os::writeText(recordPath(files.folder).string(), text);
    } catch (const std::exception&) {
        // The record stays as it was, or loses its unwritten lines: either
        // way it names only bytes once found sound, and the files that do
        // not match it are looked at in full.
    }
}

std::string missingPayroll(const FolderCheck& check) {
    const HostFiles& files = check.files;
    const std::string& year = check.assessmentYear;
    auto count = [](ReadOnlyFile& file, const std::string& sql,
                    const std::vector<std::string>& params = {}) {
        long n = 0;
        file.each(sql, params, [&](sqlite3_stmt* s) { n = sqlite3_column_int64(s, 0); });
        return n;
    };
    ReadOnlyFile company(files.company), tds(files.tds), temp(files.temp);
    std::vector<std::string> missing;
    const long employees = count(company, "SELECT count(*) FROM Employee");
    if (employees == 0)
        missing.push_back("no employees (the Employee table of company.db is empty)");
    else if (count(temp, "SELECT count(*) FROM Employee") == 0)
        missing.push_back("no copy of the employees in the Temp DB (its Employee table is empty)");

    // From March on, as the payroll months are checked (the March-to-February
    // year of TDSMARCHTOFEB starts in March).
    const long first = (std::stol(year.substr(0, 4)) - 1) * 100 + 3;
    const long last = std::stol(year.substr(0, 4)) * 100 + 3;  // March
    if (count(company,
              "SELECT count(*) FROM PayrollData WHERE CAST(Monthval AS INTEGER) BETWEEN ?1 AND ?2",
              {std::to_string(first), std::to_string(last)}) == 0)
        missing.push_back("no processed payroll month of the financial year " +
                          std::to_string(first / 100) + "-" + year.substr(2, 2) +
                          " (the PayrollData table of company.db lists none)");

    // The settings the projection works from: a head code for a pay head, and
    // that pay head among the pay heads the Temp DB holds beside the copy.
    std::vector<std::string> mapped;
    tds.each("SELECT DISTINCT EarningHead FROM " + db::quoteIdentifier("TDSSettings" + year) +
                 " WHERE TDSCode IS NOT NULL AND TDSCode <> '' AND TDSCode <> '0'",
             {}, [&](sqlite3_stmt* s) {
                 if (const unsigned char* head = sqlite3_column_text(s, 0))
                     mapped.push_back(reinterpret_cast<const char*>(head));
             });
    if (mapped.empty()) {
        missing.push_back(
            "no income-tax settings that map a pay head to a head code (the "
            "TDSSettings" +
            year + " table of " + fs::path(files.tds).filename().string() + " is empty)");
    } else {
        std::vector<std::string> unknown;
        for (const auto& head : mapped)
            if (count(temp,
                      "SELECT (SELECT count(*) FROM HeadAlias WHERE EarningHead = ?1) + (SELECT "
                      "count(*) FROM HeadVirtual WHERE EarningHead = ?1)",
                      {head}) == 0)
                unknown.push_back(head);
        if (unknown.size() == mapped.size())
            missing.push_back(
                "no copy in the Temp DB of the pay heads the income-tax settings "
                "map (its HeadAlias table lacks them)");
        else if (!unknown.empty()) {
            std::string list;
            for (const auto& head : unknown) list += (list.empty() ? "" : ", ") + head;
            missing.push_back("the pay heads " + list +
                              " of the income-tax settings in the Temp DB's HeadAlias table");
        }
    }
    if (missing.empty()) return "";
    std::string text;
    for (size_t i = 0; i < missing.size(); ++i)
        text += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    return "the folder '" + files.folder + "' holds " + text +
           ": a payroll program fills these before the tax can be projected (" + hostGuide() +
           " tells what goes where, with a worked example)";
}

std::vector<std::string> unknownEmployees(const HostFiles& files,
                                          const std::vector<std::string>& empIds) {
    ReadOnlyFile company(files.company);
    std::vector<std::string> unknown;
    for (const auto& id : empIds) {
        bool found = false;
        company.each("SELECT 1 FROM Employee WHERE EmpId = ?1 COLLATE NOCASE", {id},
                     [&](sqlite3_stmt*) { found = true; });
        if (!found) unknown.push_back(id);
    }
    return unknown;
}

}  // namespace tds::app
