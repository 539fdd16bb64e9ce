#pragma once
// The checks the stand-in host makes on a data folder before it opens any of
// its databases for the component: the folder is there and is no demo that
// was stopped half-way, it holds the three databases of one assessment year,
// each file is one the user may read and write and a sound SQLite database
// with every table the host keeps in it, the payroll months it lists have
// their monthly tables, the folder holds what a projection needs, and the
// employees asked for exist.
//
// The checks only read, through SQLite's immutable read-only mode: a folder
// that fails one is left byte for byte as it was (no journal, no lock file,
// no change of the journal mode), and the message says what is wrong in one
// sentence. A database that looks damaged so while another program may have
// it open is looked at again with SQLite's locks, so a file being written is
// never reported as damaged: it is sound, or in use by another program. A
// database holding exactly the bytes recorded by recordSoundDatabases is
// known sound without being read page by page again.
#include <string>
#include <string_view>
#include <vector>

#include "apps/tds/demo_data.h"

namespace tds::app {

// The files of the folder for the assessment year, or for the one year whose
// TDS database (tds<AY>.db) is in the folder when `assessmentYear` is empty.
// On a problem `problem` gets the message and the files are unusable.
struct FolderCheck {
    HostFiles files;
    std::string assessmentYear;
    std::string problem;
};
FolderCheck checkHostFolder(const std::string& folder, std::string_view assessmentYear);

// "" unless `folder` holds an init that 'tds init' did not finish; then the
// sentence every command says of it, with the advice to run 'tds init' again
// (and, when its disk is still full, to make room first).
std::string unfinishedInitProblem(const std::string& folder);

// The file in the data folder where a command that ended well records the
// databases it left (their sizes and digests of their bytes), so that the
// next check of a file still holding those bytes skips reading it through
// SQLite page by page.
inline constexpr const char* kCheckedDatabasesRecord = ".tds-checked";

// Records the three databases of `files` as sound. Call it only once the
// command's databases are closed, when they passed checkHostFolder (or were
// made by this program) and nothing but this program has written them since:
// what SQLite wrote for it is taken as sound. A database another program has
// open is left out, so the next check looks at it in full; a record that
// cannot be written is left as it was.
void recordSoundDatabases(const HostFiles& files);

// What a folder must hold before its tax can be projected, read without
// changing a byte: employees (in the company database, and their copy in the
// Temp DB), a processed payroll month of the financial year, and income-tax
// settings that map a pay head the Temp DB knows to a head code. "" when the
// folder holds them, else one sentence naming everything that is missing and
// pointing at the host guide (hostGuide()). `check` must have passed
// checkHostFolder.
std::string missingPayroll(const FolderCheck& check);

// The ids of `empIds` that the company database's Employee table does not
// hold (compared as the database compares text, without regard to case).
// The folder must have passed checkHostFolder.
std::vector<std::string> unknownEmployees(const HostFiles& files,
                                          const std::vector<std::string>& empIds);

}  // namespace tds::app
