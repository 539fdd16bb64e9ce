#pragma once
// Files and folders, as the component uses them: existence tests, folder
// creation, deletion, copies, folder listings, whole text files and the
// system's temporary folder. Failures raise vb::VbError with the numbers the
// component's callers know (53 file not found, 58 file already exists,
// 61 disk full, 70 permission denied, 75 path/file access error, 76 path not
// found).
#include <cstddef>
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
// and overwrite is false. The copy is written as writeText writes.
void copyFile(const std::string& from, const std::string& to, bool overwrite = true);
// Copies a folder with everything inside into `to` (created when missing);
// files already there are overwritten.
void copyFolder(const std::string& from, const std::string& to);

// The names (not paths) of the regular files in a folder, sorted; 76 when the
// folder does not exist.
std::vector<std::string> listFiles(const std::string& folder);

// The whole file as bytes; 53 when missing.
std::string readAllText(const std::string& path);
// The first `bytes` of the file (all of it when it is shorter), nothing more
// read from it; 53 when missing.
std::string readFileStart(const std::string& path, std::size_t bytes);

// Every file the component writes is its user's alone and is never written
// through a link: the employees' PANs, salaries and addresses are in them.
// openPrivateFile opens `path` for writing as such a file and returns the
// descriptor (close-on-exec; the caller closes it). A missing file is created
// 0600 whatever the umask; a plain file of the user's own is made 0600 and
// emptied (or, with `append`, written on at its end). A symbolic link under
// the name (dangling or not), a folder, a pipe or a device, or a file of
// another user is refused before anything in it changes: 75 (path/file
// access error) for those, 70 for another user's file, 76 when the folder
// is missing.
int openPrivateFile(const std::string& path, bool append = false);
// Creates or replaces the file with `text`, as openPrivateFile opens it; a
// file it created and could not write whole is removed again.
void writeText(const std::string& path, std::string_view text);
// Adds `text` at the end of the file, creating it when missing (as
// openPrivateFile opens it).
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

// The folder the file system holding `path` is mounted at ("" when the
// path's folder cannot be looked at).
std::string mountPointOf(const std::string& path);

// Whether `errorNumber` (an errno value) says a write found no room: a full
// disk (ENOSPC, no free block or no free inode) or a used-up quota (EDQUOT).
bool isNoRoom(int errorNumber);

// What left no room to write `path`, for a no-room errno value: "the disk
// mounted at '/srv' is full", "the disk mounted at '/srv' is full (no free
// inodes: no new file can be made on it)" when its blocks are free but its
// file slots are used up, "your quota on the disk mounted at '/srv' is used
// up" for EDQUOT. The mount is left out when it cannot be looked up.
std::string noRoomText(const std::string& path, int errorNumber);

// Whether the disk holding `path` has no free inode left, so no new file can
// be made on it though blocks are free. A program that could not make a file
// and was told only "cannot open" (the database engine retries a file it
// could not create as one to read) asks this.
bool outOfInodes(const std::string& path);

// VB's "Disk full": the number of the error a write that found no room raises.
constexpr int kDiskFullError = 61;

// The VB error for a failed write of `path` (errno value): a full disk or a
// used-up quota is error 61 (kDiskFullError) naming the file and the disk's mount ("Disk full:
// the disk mounted at '/srv' is full, so '/srv/pay/tds.ini' cannot be
// written", noRoomText); anything else as raiseFileError gives it.
[[noreturn]] void raiseWriteError(const std::string& path, int errorNumber);

// The VB error for a failed system call on a path (errno value): ENOENT gives
// 53 for a file or 76 for a path, EACCES/EPERM/EROFS 70, EEXIST 58, others 75.
[[noreturn]] void raiseFileError(int errorNumber, bool pathExpected = false);

}  // namespace tds::os
