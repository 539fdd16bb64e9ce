#pragma once
// Files and folders, as the component uses them: existence tests, folder
// creation, deletion, copies, folder listings, whole text files and the
// system's temporary folder. Failures raise vb::VbError with the numbers the
// component's callers know (53 file not found, 58 file already exists,
// 70 permission denied, 75 path/file access error, 76 path not found).
#include <string>
#include <string_view>
#include <vector>

namespace tds::os {

bool fileExists(const std::string& path);    // a regular file (or a link to one)
bool folderExists(const std::string& path);  // a folder (or a link to one)

// One folder; its parent must exist (76), the folder must not (58).
void createFolder(const std::string& path);
// The folder and every missing parent; nothing happens when it exists.
void createFolders(const std::string& path);

void deleteFile(const std::string& path);    // 53 when there is no such file
void deleteFolder(const std::string& path);  // with everything inside; 76 when missing

// Copies one file; 53 when the source is missing, 58 when the target exists
// and overwrite is false.
void copyFile(const std::string& from, const std::string& to, bool overwrite = true);
// Copies a folder with everything inside into `to` (created when missing);
// files already there are overwritten.
void copyFolder(const std::string& from, const std::string& to);

// The names (not paths) of the regular files in a folder, sorted; 76 when the
// folder does not exist.
std::vector<std::string> listFiles(const std::string& folder);

// The whole file as bytes; 53 when missing.
std::string readAllText(const std::string& path);
// Creates or replaces the file with `text`.
void writeText(const std::string& path, std::string_view text);
// Adds `text` at the end of the file, creating it when missing.
void appendText(const std::string& path, std::string_view text);
// Creates a new file holding `text`, owner-only (0600). Whatever is already
// at `path` stays untouched: a file, a folder or a symbolic link there
// (dangling or not) gives 58, so nothing is ever written through a link
// someone planted. A file that cannot be written whole is removed again.
void writeNewFile(const std::string& path, std::string_view text);

// The system's temporary folder: $TMPDIR when set, else /tmp; no trailing "/".
std::string tempFolder();

// The user's home folder: $HOME when it is an absolute path, else the
// account's home from the user database, else the temporary folder; no
// trailing "/".
std::string homeFolder();

// `folder` + "/" + `name`, without doubling the "/".
std::string joinPath(std::string_view folder, std::string_view name);

// The VB error for a failed system call on a path (errno value): ENOENT gives
// 53 for a file or 76 for a path, EACCES/EPERM/EROFS 70, EEXIST 58, others 75.
[[noreturn]] void raiseFileError(int errorNumber, bool pathExpected = false);

}  // namespace tds::os
