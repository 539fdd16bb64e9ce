#include "apps/tds/folder_init.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <tuple>

#include "apps/tds/host_connection.h"
#include "apps/tds/host_folder.h"
#include "platform/os/files.h"
#include "platform/vb/vb_error.h"

namespace tds::app {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// How the unfinished mark names a file the run makes.
constexpr const char* kMadeLine = "  made: ";

// What is under a name, looked at without following a link.
struct Found {
    enum Kind { Nothing, File, LinkToFile, Other } kind = Nothing;
    std::string words;  // what it is, for a message: "a folder", "a link to '/x' ..."
};

Found lookAt(const fs::path& path) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(path, ec);
    if (ec || !fs::exists(own)) return {};
    if (fs::is_regular_file(own)) return {Found::File, "a file"};
    if (fs::is_directory(own)) return {Found::Other, "a folder"};
    if (!fs::is_symlink(own)) return {Found::Other, "a pipe, socket or device"};
    const std::string link = "a link to " + quoted(fs::read_symlink(path, ec));
    const fs::file_status target = fs::status(path, ec);
    if (!fs::exists(target)) return {Found::Other, link + ", which does not exist"};
    if (!fs::is_regular_file(target)) return {Found::Other, link + ", which is not a plain file"};
    return {Found::LinkToFile, link};
}

// The folder and its parents that do not exist yet, the deepest first: what
// making the folder makes, and what a failed run removes again.
std::vector<fs::path> missingFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (fs::exists(fs::symlink_status(p, ec))) break;
        missing.push_back(p);
    }
    return missing;
}

// Removes what a failed run made, newest first; folders only when empty.
void removeMade(const std::vector<std::string>& files, const std::vector<fs::path>& folders) {
    std::error_code ec;
    for (auto it = files.rbegin(); it != files.rend(); ++it) fs::remove(*it, ec);
    for (const auto& folder : folders) fs::remove(folder, ec);
}

// The error's words, without a closing full stop: a sentence goes on after them.
std::string describe(const std::exception& e) {
    std::string text = e.what();
    if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e)) text = vbError->description();
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

fs::path unfinishedMark(const fs::path& folder) {
    return folder / kUnfinishedInitMark;
}

// The names an unfinished run listed in its mark as the files it makes.
std::vector<std::string> namesInMark(const fs::path& mark) {
    std::vector<std::string> names;
    std::istringstream lines(os::readAllText(mark.string()));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(kMadeLine, 0) == 0) names.push_back(line.substr(std::strlen(kMadeLine)));
    return names;
}

// Removes what a run stopped half-way made (the plain files its mark names,
// never a link or a folder), so the run can make them again.
void removeUnfinished(const fs::path& folder) {
    for (const auto& name : namesInMark(unfinishedMark(folder))) {
        if (name.empty() || name.find('/') != std::string::npos) continue;
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(folder / name, ec))) continue;
        fs::remove(folder / name, ec);
        if (ec)
            throw HostFolderError("cannot remove '" + (folder / name).string() +
                                  "', made by the 'tds init' that was stopped: " +
                                  writeFailureReason(ec.value()) + "; nothing else was changed");
    }
}

// The three databases and the files beside them (-wal, -shm, -journal).
std::vector<std::string> databaseFiles(const HostFiles& files) {
    std::vector<std::string> names;
    for (const auto& database : {files.company, files.tds, files.temp}) {
        names.push_back(database);
        for (const auto& side : databaseSideFiles(database)) names.push_back(side);
    }
    return names;
}

// What stands where the settings file and the return workbook template go.
struct Placed {
    Found settings, workbook;
};

// Every name is looked at before anything is made: a database, or anything
// under a database's name or beside it, or something other than a plain file
// (or a link to one) where the settings file or the template goes, refuses the
// run.
Placed refuseWhatIsInTheWay(const HostFiles& files, const fs::path& workbookTemplate) {
    const fs::path folder(files.folder);
    std::string taken;
    bool databasesThere = false;
    for (const auto& name : databaseFiles(files)) {
        const Found found = lookAt(name);
        if (found.kind == Found::Nothing) continue;
        const bool database = name == files.company || name == files.tds || name == files.temp;
        databasesThere = databasesThere || (database && found.kind == Found::File);
        taken += "\n  " + name + (found.kind == Found::File ? "" : " (" + found.words + ")");
    }
    if (!taken.empty())
        throw HostFolderError("the folder " + quoted(folder) +
                              (databasesThere ? " already holds databases"
                                              : " holds files in the way of its databases") +
                              "; nothing was changed:" + taken);
    const Placed placed{lookAt(files.settings), lookAt(workbookTemplate)};
    for (const auto& [path, found, role] :
         {std::tuple{fs::path(files.settings), placed.settings, "the settings file"},
          std::tuple{workbookTemplate, placed.workbook, "the return workbook template"}})
        if (found.kind == Found::Other)
            throw HostFolderError(quoted(path) + " is " + found.words + ", not " + role +
                                  "; tds init never writes through a link or into what is "
                                  "there; nothing was changed");
    return placed;
}

// The unfinished mark, naming every file the run makes. The folder carries
// it until the last file is there: a run stopped before that is named as one
// by every command, and the next 'tds init' makes it again.
std::string unfinishedMarkText(const HostFiles& files, const Placed& placed) {
    std::string mark =
        "'tds init' is making this folder, or was stopped while it made it; running "
        "'tds init' on it again\nmakes it whole. The files it makes:\n";
    for (const auto& name : databaseFiles(files))
        mark += kMadeLine + fs::path(name).filename().string() + "\n";
    if (placed.settings.kind == Found::Nothing)
        mark += kMadeLine + fs::path(files.settings).filename().string() + "\n";
    if (placed.workbook.kind == Found::Nothing)
        mark += kMadeLine + std::string(kWorkbookTemplateFile) + "\n";
    return mark;
}

// Makes the mark, the databases, and the settings file and the template
// where nothing stands yet, then removes the mark; each file it makes goes
// into `made` first, so a failure can remove them again.
void makeFiles(const HostFiles& files, const std::string& assessmentYear, const Placed& placed,
               const fs::path& workbookTemplate, const std::string& shipped,
               std::vector<std::string>& made) {
    const fs::path folder(files.folder);
    made.push_back(unfinishedMark(folder).string());
    os::writeText(made.back(), unfinishedMarkText(files, placed));
    {
        // Removes its own files when it fails; closed again when dropped.
        const HostDatabases databases = createHostDatabases(files, assessmentYear);
        for (const auto& name : databaseFiles(files)) made.push_back(name);
        // Their last writes, which their close would pass over on a full
        // disk, leaving the logs beside them.
        foldLogsIntoFiles(databases);
    }
    if (placed.settings.kind == Found::Nothing) {
        made.push_back(files.settings);
        os::writeNewFile(files.settings, "");
    }
    if (placed.workbook.kind == Found::Nothing) {
        const std::string text =
            os::readAllText((fs::path(shipped) / kWorkbookTemplateFile).string());
        made.push_back(workbookTemplate.string());
        os::writeNewFile(workbookTemplate.string(), text);
    }
    os::deleteFile(unfinishedMark(folder).string());
}

// What the folder holds for the host, each file with what it is and whether
// the run made it or kept it.
std::vector<InitFile> filesOfFolder(const HostFiles& files, const std::string& assessmentYear,
                                    const Placed& placed, const fs::path& workbookTemplate) {
    auto keptAsItWas = [](const Found& found, const std::string& role) {
        return role + ", kept as it was" +
               (found.kind == Found::LinkToFile ? " (" + found.words + ")" : "");
    };
    return {
        {files.company, "the company database"},
        {files.tds, "the TDS database of " + assessmentYear},
        {files.temp, "the Temp DB"},
        {files.settings, placed.settings.kind == Found::Nothing
                             ? "the settings file, new and empty"
                             : keptAsItWas(placed.settings, "the settings file")},
        {workbookTemplate.string(),
         placed.workbook.kind == Found::Nothing
             ? "the return workbook template, placed"
             : keptAsItWas(placed.workbook, "the return workbook template")},
    };
}

}  // namespace

bool holdsUnfinishedInit(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(unfinishedMark(folder), ec));
}

std::vector<InitFile> initFolder(const HostFiles& files, const std::string& assessmentYear) {
    const fs::path folder(files.folder);
    const fs::path workbookTemplate = folder / kWorkbookTemplateFile;
    const std::string shipped = shippedTemplateFolder();
    if (shipped.empty())
        throw HostFolderError(
            "tds has no return workbook template to place in " + quoted(folder) +
            " (an installed tds keeps it in share/kestrum/templates beside its bin folder); "
            "nothing was changed");

    // A run stopped half-way is made again from the start: what it made goes.
    if (holdsUnfinishedInit(files.folder)) removeUnfinished(folder);
    const Placed placed = refuseWhatIsInTheWay(files, workbookTemplate);

    const std::vector<fs::path> newFolders = missingFolders(folder);
    if (std::string problem = makeWritableFolder(files.folder); !problem.empty()) {
        removeMade({}, newFolders);
        throw HostFolderError(problem + "; nothing was changed");
    }
    std::vector<std::string> made;
    try {
        makeFiles(files, assessmentYear, placed, workbookTemplate, shipped, made);
    } catch (const std::exception& e) {
        removeMade(made, newFolders);
        throw HostFolderError("cannot make the folder " + quoted(folder) +
                              " ready: " + describe(e) + "; the folder was left as it was");
    }
    return filesOfFolder(files, assessmentYear, placed, workbookTemplate);
}

}  // namespace tds::app
