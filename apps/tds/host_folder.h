#pragma once
// The data folder the stand-in host works on: made when missing and checked
// for writing before any database goes into it, so a folder the user cannot
// write is reported in words, not as a database error half-way through.
#include <string>

namespace tds::app {

// Makes `folder` (with its missing parents) and checks that a file can be
// created in it. Returns "" when the folder is ready, else a sentence saying
// why not ("cannot write in the folder '/srv/pay': permission denied: the
// folder belongs to the user 'payroll'"; a file or a link to nothing in the
// way is named as such).
std::string makeWritableFolder(const std::string& folder);

// From now on every folder and file this process makes is its user's alone
// (folders 0700, files 0600): the databases hold PANs, salaries and the mail
// password. SQLite gives its side files (-wal, -shm, -journal) the mode of
// their database. Folders and files that exist already keep their modes.
void keepNewFilesPrivate();

// Why a file or folder could not be made, for an errno value, in the user's
// words ("permission denied, you may not write there", "the file system is
// read-only").
std::string writeFailureReason(int errorNumber);

// Why `path` (a file or a folder) could not be opened, for an errno value, in
// the user's words; a refused permission says whose file or folder it is
// ("permission denied: the file belongs to the user 'payroll'"), or, for the
// user's own, its mode.
std::string openFailureReason(const std::string& path, int errorNumber);

}  // namespace tds::app
