#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/settings_store.h"
#include "platform/os/temp_files.h"
#include "platform/os/whole_file.h"
#include "platform/vb/vb_error.h"
#include "testing/eventually.h"
#include "testing/small_disk.h"

namespace fs = std::filesystem;

namespace tds::os {
namespace {

// Each test works in a folder of its own and leaves the process-wide choices
// as it found them.
class OsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "os_test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        setComponentFolder("");
        setSettingsStoreFile("");
        setClock({});
        setShellOpenProgram({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

int errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

TEST_F(OsTest, ComponentFolderOverrideWinsOverEnvironmentAndLoadedFile) {
    const std::string automatic = componentFolder();
    EXPECT_FALSE(automatic.empty());
    EXPECT_TRUE(folderExists(automatic));

    ::setenv("TDS_COMPONENT_DIR", path("from-env/").c_str(), 1);
    EXPECT_EQ(componentFolder(), path("from-env"));
    setComponentFolder(path("fixed") + "/");
    EXPECT_EQ(componentFolder(), path("fixed"));
    // A relative folder is fixed from the working folder of the moment.
    const fs::path working = fs::current_path();
    fs::current_path(dir_);
    setComponentFolder("data/./ay/");
    fs::current_path(working);
    EXPECT_EQ(componentFolder(), path("data/ay"));
    setComponentFolder("");
    ::unsetenv("TDS_COMPONENT_DIR");
    EXPECT_EQ(componentFolder(), automatic);
}

TEST_F(OsTest, FilesAndFoldersWithTheErrorsCallersKnow) {
    const std::string file = path("a.txt");
    EXPECT_FALSE(fileExists(file));
    writeText(file, "one\n");
    appendText(file, "two");
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(folderExists(file));
    EXPECT_EQ(readAllText(file), "one\ntwo");
    writeText(file, "x");
    EXPECT_EQ(readAllText(file), "x");

    EXPECT_EQ(errorNumberOf([&] { readAllText(path("missing")); }), vb::kFileNotFound);
    EXPECT_EQ(errorNumberOf([&] { deleteFile(path("missing")); }), vb::kFileNotFound);
    EXPECT_EQ(errorNumberOf([&] { writeText(path("no/such/folder.txt"), ""); }), vb::kPathNotFound);
    EXPECT_EQ(errorNumberOf([&] { createFolder(path("no/such")); }), vb::kPathNotFound);

    createFolder(path("sub"));
    EXPECT_EQ(errorNumberOf([&] { createFolder(path("sub")); }), vb::kFileAlreadyExists);
    createFolders(path("sub/deep/deeper"));
    createFolders(path("sub/deep/deeper"));
    EXPECT_TRUE(folderExists(path("sub/deep/deeper")));

    copyFile(file, path("sub/b.txt"));
    EXPECT_EQ(errorNumberOf([&] { copyFile(file, path("sub/b.txt"), false); }),
              vb::kFileAlreadyExists);
    writeText(path("sub/deep/c.txt"), "c");
    EXPECT_EQ(listFiles(path("sub")), (std::vector<std::string>{"b.txt"}));
    copyFolder(path("sub"), path("copy"));
    EXPECT_EQ(readAllText(path("copy/deep/c.txt")), "c");
    EXPECT_EQ(errorNumberOf([&] { listFiles(path("nothing")); }), vb::kPathNotFound);

    deleteFolder(path("sub"));
    EXPECT_FALSE(folderExists(path("sub")));
    deleteFile(file);
    EXPECT_FALSE(fileExists(file));

    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "/b"), "/a/b");
}

// An export shows under its name only when whole: the earlier file stays
// until the new one is moved over it, a file given up leaves nothing behind,
// and what may not be written over is refused before anything is made.
TEST_F(OsTest, AWholeFileReplacesItsNameOnlyWhenComplete) {
    const std::string book = path("book.xls");
    writeText(book, "earlier");
    {
        WholeFile given_up(book);
        std::fputs("half of a", given_up.stream());
    }
    EXPECT_EQ(readAllText(book), "earlier");
    {
        WholeFile file(book);
        std::fputs("the new ", file.stream());
        EXPECT_EQ(readAllText(book), "earlier");
        std::fputs("workbook", file.stream());
        file.commit();
    }
    EXPECT_EQ(readAllText(book), "the new workbook");
    replaceWholeFile(path("fresh.pdf"), "%PDF");
    struct stat info {};
    ASSERT_EQ(::stat(path("fresh.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(listFiles(dir_.string()), (std::vector<std::string>{"book.xls", "fresh.pdf"}));

    ASSERT_EQ(::symlink(book.c_str(), path("link.pdf").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("pipe.pdf").c_str(), 0600), 0);
    fs::create_directory(path("folder.pdf"));
    for (const char* name : {"link.pdf", "pipe.pdf", "folder.pdf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorNumberOf([&] { replaceWholeFile(path(name), "x"); }),
                  vb::kPathFileAccessError);
    }
    EXPECT_EQ(errorNumberOf([&] { replaceWholeFile(path("no/such/folder.pdf"), "x"); }),
              vb::kPathNotFound);
    EXPECT_EQ(readAllText(book), "the new workbook");
    // No partial file is left (the link names the book).
    EXPECT_EQ(listFiles(dir_.string()),
              (std::vector<std::string>{"book.xls", "fresh.pdf", "link.pdf"}));
}

// `write` fails as a full disk fails it: VB's "Disk full" (61), naming the
// file and the disk.
void expectDiskFull(const std::function<void()>& write, const std::string& mount,
                    const std::string& file) {
    try {
        write();
        ADD_FAILURE() << "the full disk took it";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 61) << e.description();
        EXPECT_NE(e.description().find("Disk full: the disk mounted at '" + mount +
                                       "' is full, so '" + file + "' cannot be written"),
                  std::string::npos)
            << e.description();
    }
}

// A disk that fills while a whole file is written: the error says so in
// words (VB's "Disk full", naming the file and the disk), whether the bytes
// that find no room wait in the stream until the commit or are refused as
// they are written; the earlier file stays and nothing is left beside it.
TEST_F(OsTest, AWholeFileOnAFullDiskSaysTheDiskIsFull) {
    tds::testing::SmallDisk disk(path("small"), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    const std::string book = path("small/book.xls");
    writeText(book, "earlier");
    disk.fillLeaving(0);
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    const std::string few(100, 'x'), many(1 << 20, 'x');
    const Case cases[] = {
        {"a few bytes, flushed at the commit", [&] { replaceWholeFile(book, few); }},
        {"a megabyte, refused as it is written", [&] { replaceWholeFile(book, many); }},
        {"a stream the writer fills",
         [&] {
             WholeFile file(book);
             std::fputs(many.c_str(), file.stream());
             file.commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectDiskFull(c.write, path("small"), book);
        EXPECT_EQ(readAllText(book), "earlier");
        EXPECT_EQ(listFiles(path("small")), (std::vector<std::string>{"book.xls", "filler"}));
    }
}

TEST_F(OsTest, ReadOnlyFolderGivesPermissionDenied) {
    // Root writes anywhere except in the read-only system folder.
    std::string locked = path("locked");
    if (::geteuid() == 0) {
        if (!folderExists("/sys")) GTEST_SKIP() << "no read-only folder for root";
        locked = "/sys";
    } else {
        createFolder(locked);
        ::chmod(locked.c_str(), 0500);
    }
    EXPECT_EQ(errorNumberOf([&] { writeText(joinPath(locked, "kestrum-x"), ""); }),
              vb::kPermissionDenied);
    if (::geteuid() != 0) ::chmod(locked.c_str(), 0700);
}

TEST_F(OsTest, TempFolderFollowsTmpdir) {
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", (path("t") + "/").c_str(), 1);
    EXPECT_EQ(tempFolder(), path("t"));
    ::unsetenv("TMPDIR");
    EXPECT_EQ(tempFolder(), "/tmp");
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
}

TEST_F(OsTest, TempFilesAreNewOwnerOnlyAndInAPrivateFolder) {
    auto first = createTempFile("xls");
    auto second = createTempFile("xls");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);

    const fs::path p = *first;
    EXPECT_EQ(p.filename().string().substr(0, 3), "xls");
    EXPECT_EQ(p.extension(), ".tmp");
    EXPECT_EQ(p.parent_path().string(), privateTempFolder());
    EXPECT_EQ(p.parent_path().parent_path().string(), tempFolder());

    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(first->c_str(), &file), 0);
    ASSERT_EQ(::stat(p.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_size, 0);
    fs::remove(*first);
    fs::remove(*second);
}

// A file kept moves out of the private folder into the temporary folder the
// private folder stands in, under its own name (another one when that is
// taken), owner-only, its contents whole; a file that is not there is not kept.
TEST_F(OsTest, AKeptTempFileOutlivesThePrivateFolder) {
    const auto made = createTempFile("xls", ".xls", "the workbook");
    ASSERT_TRUE(made);
    const fs::path root = fs::path(privateTempFolder()).parent_path();
    const auto kept = keepTempFile(*made);
    ASSERT_TRUE(kept);
    EXPECT_EQ(fs::path(*kept), root / fs::path(*made).filename());
    EXPECT_FALSE(fs::exists(*made));
    EXPECT_EQ(readAllText(*kept), "the workbook");
    struct stat info {};
    ASSERT_EQ(::stat(kept->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The same name again: the file kept first stays as it is.
    const std::string again = joinPath(privateTempFolder(), fs::path(*made).filename().string());
    writeNewFile(again, "another");
    const auto second = keepTempFile(again);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *kept);
    EXPECT_EQ(fs::path(*second).parent_path(), root);
    EXPECT_EQ(fs::path(*second).extension(), ".xls");
    EXPECT_EQ(readAllText(*second), "another");
    EXPECT_EQ(readAllText(*kept), "the workbook");
    EXPECT_FALSE(keepTempFile(again));
    fs::remove(*kept);
    fs::remove(*second);
}

// A child process makes its own private folder and takes it away when it
// exits; the parent's folder, made before the fork, stays.
TEST_F(OsTest, PrivateTempFolderIsRemovedWhenTheProcessEnds) {
    const std::string parentFolder = privateTempFolder();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        const auto file = createTempFile("child");
        const std::string folder = file ? fs::path(*file).parent_path().string() : "";
        const bool written =
            ::write(pipeEnds[1], folder.data(), folder.size()) == ssize_t(folder.size());
        ::close(pipeEnds[1]);
        std::exit(written ? 0 : 1);  // runs the exit handlers, as the end of main does
    }
    ::close(pipeEnds[1]);
    std::string childFolder;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        childFolder.append(buffer, size_t(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_FALSE(childFolder.empty());
    EXPECT_NE(childFolder, parentFolder);
    EXPECT_EQ(fs::path(childFolder).parent_path().string(), tempFolder());
    EXPECT_FALSE(fs::exists(childFolder));
    EXPECT_TRUE(fs::is_directory(parentFolder));
}

// A new file is made only where nothing is: a planted link (to a file or to
// nowhere) or a folder under the name is refused and left as it was.
TEST_F(OsTest, NewFilesAreOwnerOnlyAndNeverWrittenThroughWhatIsThere) {
    const mode_t oldMask = ::umask(0);
    writeNewFile(path("new.txt"), "text");
    ::umask(oldMask);
    struct stat info {};
    ASSERT_EQ(::stat(path("new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readAllText(path("new.txt")), "text");

    writeText(path("target.txt"), "kept");
    ASSERT_EQ(::symlink(path("target.txt").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::symlink(path("nowhere.txt").c_str(), path("dangling").c_str()), 0);
    createFolder(path("folder"));
    for (const char* name : {"new.txt", "link", "dangling", "folder"})
        EXPECT_EQ(errorNumberOf([&] { writeNewFile(path(name), "other"); }), vb::kFileAlreadyExists)
            << name;
    EXPECT_EQ(readAllText(path("new.txt")), "text");
    EXPECT_EQ(readAllText(path("target.txt")), "kept");
    EXPECT_FALSE(fs::exists(path("nowhere.txt")));
    EXPECT_EQ(errorNumberOf([&] { writeNewFile(path("no/such/file"), ""); }), vb::kPathNotFound);
}

// Every file the component writes (reports, lists, logs) is its user's alone,
// whatever the umask, and nothing is written through what is already under
// its name unless that is a plain file of the user's own.
TEST_F(OsTest, WrittenFilesArePrivateAndNeverWrittenThroughALink) {
    const mode_t oldMask = ::umask(0);
    writeText(path("new.txt"), "new");
    ::umask(oldMask);
    std::ofstream(path("open.txt")) << "old text, longer than the new";
    ::chmod(path("open.txt").c_str(), 0644);
    writeText(path("open.txt"), "replaced");
    appendText(path("open.txt"), " and added");
    copyFile(path("new.txt"), path("copy.txt"));
    for (const char* name : {"new.txt", "open.txt", "copy.txt"}) {
        struct stat info {};
        ASSERT_EQ(::stat(path(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(readAllText(path("open.txt")), "replaced and added");

    std::ofstream(path("target.txt")) << "kept";
    ASSERT_EQ(::symlink(path("target.txt").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::symlink(path("nowhere.txt").c_str(), path("dangling").c_str()), 0);
    createFolder(path("folder"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> writes = {
        {"writeText", [](const std::string& p) { writeText(p, "x"); }},
        {"appendText", [](const std::string& p) { appendText(p, "x"); }},
        {"copyFile", [this](const std::string& p) { copyFile(path("new.txt"), p); }},
        {"openPrivateFile", [](const std::string& p) { ::close(openPrivateFile(p)); }},
        {"checkWholeFileName", [](const std::string& p) { checkWholeFileName(p); }},
    };
    for (const auto& [how, write] : writes)
        for (const char* name : {"link", "dangling", "folder", "pipe"})
            EXPECT_EQ(errorNumberOf([&, &write = write] { write(path(name)); }),
                      vb::kPathFileAccessError)
                << how << " " << name;
    EXPECT_EQ(readAllText(path("target.txt")), "kept");
    EXPECT_FALSE(fs::exists(path("nowhere.txt")));
    EXPECT_EQ(errorNumberOf([&] { writeText(path("no/such/file"), ""); }), vb::kPathNotFound);

    // Another user's file that this one may write is still not written.
    if (::geteuid() == 0) {
        std::ofstream(path("theirs.txt")) << "theirs";
        ::chmod(path("theirs.txt").c_str(), 0666);
        ASSERT_EQ(::chown(path("theirs.txt").c_str(), 65534, 65534), 0);
        EXPECT_EQ(errorNumberOf([&] { writeText(path("theirs.txt"), "x"); }),
                  vb::kPermissionDenied);
        EXPECT_EQ(readAllText(path("theirs.txt")), "theirs");
    }
}

// The private temporary folders of runs that were killed are removed by the
// next run; nothing that may still be in use, or is not such a folder of
// this user, is touched.
TEST_F(OsTest, LeftoverPrivateFoldersOfEndedRunsAreRemoved) {
    const std::string shared = path("tmp");
    createFolder(shared);
    // A process id that is no longer in use.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string deadRun = "kestrum-" + std::to_string(gone) + "-";
    auto plant = [&](const std::string& name, mode_t mode) {
        const std::string folder = joinPath(shared, name);
        createFolder(folder);
        writeText(joinPath(folder, "work.xls"), "x");
        ::chmod(folder.c_str(), mode);
        return folder;
    };
    const std::string killed = plant(deadRun + "Ab3dEf", 0700);
    const std::string running = plant("kestrum-" + std::to_string(::getppid()) + "-Ab3dEf", 0700);
    const std::string locked = plant(deadRun + "LockEd", 0700);
    const std::string older = plant("kestrum-Ab3dEf", 0700);  // no process in the name
    const std::string open = plant(deadRun + "OpenXx", 0755);
    const std::string linked = plant("elsewhere", 0700);
    ASSERT_EQ(::symlink(linked.c_str(), joinPath(shared, deadRun + "LinkXx").c_str()), 0);
    // A live process of another pid namespace is known by its lock alone.
    const int lock = ::open(locked.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    // A new run (a child process, so that it makes its first folder) starts.
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", shared.c_str(), 1);
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) std::exit(createTempFile("xls") ? 0 : 1);
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(lock);

    EXPECT_FALSE(fs::exists(killed));
    for (const auto& kept : {running, locked, older, open})
        EXPECT_TRUE(fs::exists(joinPath(kept, "work.xls"))) << kept;
    EXPECT_TRUE(fs::exists(joinPath(linked, "work.xls")));
    EXPECT_TRUE(fs::is_symlink(joinPath(shared, deadRun + "LinkXx")));
    ::chmod(open.c_str(), 0700);
}

TEST_F(OsTest, ClockCanBeFixed) {
    setClock([] { return vb::Date{42370.75}; });  // 01/01/2016 18:00
    EXPECT_EQ(now().serial, 42370.75);
    EXPECT_EQ(today().serial, 42370.0);
    setClock({});
    const double systemDay = today().serial;
    // 1 January 2020 is serial 43831; the machine's clock is later than that.
    EXPECT_GT(systemDay, 43831);
    EXPECT_EQ(systemDay, static_cast<double>(static_cast<long long>(systemDay)));
}

TEST_F(OsTest, SettingsStoreKeepsValuesPerAppSectionAndKey) {
    setSettingsStoreFile(path("cfg/kestrum/settings"));
    EXPECT_EQ(GetSetting("Qelvar Tolvana", "ReportChoosenX", "Format", "dflt"), "dflt");

    // The folders the store makes are the user's alone, whatever the umask.
    const mode_t oldMask = ::umask(022);
    SaveSetting("Qelvar Tolvana", "ReportChoosenX", "Format", "2");
    ::umask(oldMask);
    for (const char* folder : {"cfg", "cfg/kestrum"}) {
        struct stat info {};
        ASSERT_EQ(::stat(path(folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    SaveSetting("Qelvar Tolvana", "ReportChoosenY", "Format", "tab\there\nline \\ end");
    SaveSetting("qelvar tolvana", "reportchoosenx", "FORMAT", "3");  // names ignore case

    EXPECT_EQ(GetSetting("Qelvar Tolvana", "ReportChoosenX", "Format"), "3");
    EXPECT_EQ(GetSetting("Qelvar Tolvana", "ReportChoosenY", "Format"), "tab\there\nline \\ end");
    EXPECT_EQ(GetSetting("Other", "ReportChoosenX", "Format", "none"), "none");

    DeleteSetting("Qelvar Tolvana", "ReportChoosenX", "Format");
    EXPECT_EQ(GetSetting("Qelvar Tolvana", "ReportChoosenX", "Format", "gone"), "gone");
    EXPECT_EQ(GetSetting("Qelvar Tolvana", "ReportChoosenY", "Format"), "tab\there\nline \\ end");

    // Nothing is left behind from the atomic rewrite.
    EXPECT_EQ(listFiles(path("cfg/kestrum")), (std::vector<std::string>{"settings"}));
}

TEST_F(OsTest, SettingsStoreDefaultsToTheUsersConfigFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", path("xdg").c_str(), 1);
    EXPECT_EQ(settingsStoreFile(), path("xdg/kestrum/settings"));
    // Without any of the variables: the account's home, never the shared
    // temporary folder.
    ::unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    ::unsetenv("HOME");
    EXPECT_EQ(settingsStoreFile(), joinPath(homeFolder(), ".config/kestrum/settings"));
    EXPECT_NE(homeFolder(), tempFolder());
    if (home) ::setenv("HOME", savedHome.c_str(), 1);
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(OsTest, SettingsStoreSurvivesDamagedFiles) {
    setSettingsStoreFile(path("settings"));
    using namespace std::string_literals;
    writeText(
        path("settings"),
        "garbage line\nA\tS\tK\tv\n\t\t\nA\tS\tK2\tx\ty\nA\tS\tK3\ta\\qb\0\nA\tS\tK4\tend\\"s);
    EXPECT_EQ(GetSetting("A", "S", "K"), "v");
    EXPECT_EQ(GetSetting("A", "S", "K2", "bad"), "bad");  // five fields: not an entry
    EXPECT_EQ(GetSetting("A", "S", "K3"), "aqb\0"s);      // unknown escape, NUL kept
    EXPECT_EQ(GetSetting("A", "S", "K4"), "end\\");       // a last line cut after a backslash
    SaveSetting("A", "S", "K", "w");
    EXPECT_EQ(GetSetting("A", "S", "K"), "w");
}

// The programs these cases start are the system's shell, by its full path,
// and stand-ins they write: the PATH of the test holds no program.
constexpr const char* kShell = "/bin/sh";

// PATH holds one folder while it lives, and is as it was afterwards.
class PathOf {
  public:
    explicit PathOf(const std::string& folder) {
        if (const char* path = std::getenv("PATH")) was_ = path;
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~PathOf() {
        if (was_)
            ::setenv("PATH", was_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    PathOf(const PathOf&) = delete;
    PathOf& operator=(const PathOf&) = delete;

  private:
    std::optional<std::string> was_;
};

TEST_F(OsTest, SpawnPassesArgumentsLiterallyAndReportsExitStatus) {
    const std::string target = path("name with space; touch injected");
    auto made = spawnProcess({kShell, "-c", ": > \"$1\"", "sh", target});
    EXPECT_TRUE(made.started);
    EXPECT_EQ(made.exitStatus, 0);
    EXPECT_TRUE(fileExists(target));
    EXPECT_FALSE(fileExists(path("injected")));

    EXPECT_EQ(spawnProcess({kShell, "-c", "exit 3"}).exitStatus, 3);

    auto inFolder =
        spawnProcess({kShell, "-c", ": > here"}, {.wait = true, .workingDirectory = path("")});
    EXPECT_EQ(inFolder.exitStatus, 0);
    EXPECT_TRUE(fileExists(path("here")));

    auto background =
        spawnProcess({kShell, "-c", "exit 4"}, {.wait = false, .workingDirectory = ""});
    ASSERT_TRUE(background.started);
    EXPECT_GT(background.pid, 0);
    EXPECT_EQ(waitProcess(background.pid), 4);

    auto missing = spawnProcess({"no-such-program-kestrum"});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error, 0);
    EXPECT_FALSE(spawnProcess({}).started);

    // A program named without a folder is looked up on the PATH.
    const std::string standIn = path("kestrum-stand-in");
    std::ofstream(standIn) << "#!/bin/sh\nexit 5\n";
    ASSERT_EQ(::chmod(standIn.c_str(), 0700), 0);
    PathOf onlyHere(dir_.string());
    EXPECT_EQ(spawnProcess({"kestrum-stand-in"}).exitStatus, 5);
}

TEST_F(OsTest, ADetachedProgramGetsTheHandedDescriptorsInASessionOfItsOwn) {
    int out[2], hold[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    // The program says its id on descriptor 5 and runs until descriptor 6 ends.
    const auto started =
        spawnDetached({kShell, "-c", "echo $$ >&5; read x <&6"}, {{5, out[1]}, {6, hold[0]}});
    ::close(out[1]);
    ::close(hold[0]);
    ASSERT_TRUE(started.started);
    char said[32] = {};
    ASSERT_GT(::read(out[0], said, sizeof said - 1), 0);
    EXPECT_EQ(std::atoi(said), started.pid);
    EXPECT_NE(::getsid(started.pid), ::getsid(0));
    EXPECT_EQ(::waitpid(started.pid, nullptr, WNOHANG), -1);  // not this process's child
    ::close(hold[1]);
    char rest;
    EXPECT_EQ(::read(out[0], &rest, 1), 0);  // it has ended
    ::close(out[0]);

    const auto missing = spawnDetached({"no-such-program-kestrum"});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(OsTest, ShellOpenHandsTheTargetToTheOpener) {
    const std::string target = path("report $(touch bad).pdf");
    setShellOpenProgram({kShell, "-c", ": > \"$0\""});
    ASSERT_TRUE(shellOpen(target));
    EXPECT_TRUE(testing::eventually([&] { return fileExists(target); }));
    EXPECT_FALSE(fileExists(path("bad")));

    setShellOpenProgram({"no-such-opener-kestrum"});
    EXPECT_FALSE(shellOpen(target));
}

// A program's output, its arguments passed literally; nothing from a program
// that fails or cannot be started.
TEST_F(OsTest, ProgramOutputIsWhatTheProgramPrinted) {
    EXPECT_EQ(programOutput({kShell, "-c", "printf '%s|%s' \"$1\" \"$2\"", "sh", "a b", "$(c)"}),
              std::optional<std::string>("a b|$(c)"));
    EXPECT_EQ(programOutput({kShell, "-c", "exit 1"}), std::nullopt);
    EXPECT_EQ(programOutput({"no-such-program-kestrum"}), std::nullopt);
}

}  // namespace
}  // namespace tds::os
