#pragma once
// tds init: a folder a payroll program starts its year in. Everything is
// looked at before anything is made, nothing is written through a link, and
// a failure half-way removes what the run made, so the folder is left as it
// was and the same command can simply be run again.
#include <string>
#include <vector>

#include "apps/tds/demo_data.h"

namespace tds::app {

// One file of the folder after the run, with what the run did with it.
struct InitFile {
    std::string path;
    std::string what;  // "the settings file, new and empty", "... kept as it was" ...
};

// Makes the folder of `files` (with its missing parents; keepNewFilesPrivate
// makes them the user's alone) and in it the three databases of `assessmentYear`, an empty settings
// file Qelvarpayvalues.ini and the return workbook template FormatQ4.ss7, those two unless the
// folder has them already (a plain file, or a link to one, is kept as it is). Refused before
// anything is made (HostFolderError, with the words "nothing was changed"): a name of a database or
// of its side files taken by anything (a link to nowhere too), a folder, pipe or dangling link
// where the settings file or the template would go, a folder that cannot be
// made or written. A failure while making the files removes every file and
// folder the run made and rises as HostFolderError. Returns the folder's
// files in the order they are listed.
//
// While it makes the files the folder holds the mark kUnfinishedInitMark,
// which names each file the run makes; the mark goes once the last file is
// there. A folder holding it (a run killed half-way) is no init: the folder
// check names it, and initFolder first removes the plain files the mark names
// and then makes the folder as on a first run.
std::vector<InitFile> initFolder(const HostFiles& files, const std::string& assessmentYear);

inline constexpr const char* kUnfinishedInitMark = ".tds-init-unfinished";

// True when `folder` holds an init whose making was stopped half-way.
bool holdsUnfinishedInit(const std::string& folder);

}  // namespace tds::app
