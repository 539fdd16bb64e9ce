#pragma once
// Where the workbook reader program (kestrum-xls-read, xls_reader.h) is
// looked for: only where this package puts it, never in a folder above.
//
// Installed, it is libexec/kestrum/kestrum-xls-read of the installation (as
// the build's install folders name them), reached from the folder of the
// library or program the reading code was linked into: from lib (the
// libraries) or from bin (tds) to the installation's top, then down to
// libexec/kestrum. The relation is relative, so an installation moved as a
// whole still finds its own. In the build tree, the one the build put in its
// own libexec/kestrum, and only for code that lies in that build tree.
//
// Folders above are never searched: any local user may write to some of
// them (/tmp), and whatever is found there would run as the clerk, with the
// path of his workbook.
#include <string>
#include <vector>

namespace tds::xls {

// The install folders this build was configured with (relative to the
// installation's top, as GNUInstallDirs gives them).
struct InstallFolders {
    std::string lib;      // the libraries' folder, e.g. "lib"
    std::string bin;      // the programs' folder, "bin"
    std::string libexec;  // the reader program's, "libexec/kestrum"
};
InstallFolders installFolders();

// The build tree this code was built in (a source the build writes there).
const char* readerBuildTree();

// Where code linked into `module` (a library or program, by its real path)
// looks for the reader program, in order: the installation's when the
// module lies in its lib or bin folder, the build tree's when it lies in
// the build tree. Empty when it lies in neither.
std::vector<std::string> readerProgramPlaces(const std::string& module);

// The file this code was linked into: a library, or the program itself.
std::string readingModule();

// The reader program of this code.
struct ReaderProgram {
    // The first place where a file is (empty when there is none).
    std::string path;
    // Why that file cannot be run, in words (empty when it can).
    std::string unusable;
    // When there is no file: where it was looked for, in words.
    std::string lookedFor;
};
ReaderProgram findReaderProgram(const std::string& module);

}  // namespace tds::xls
