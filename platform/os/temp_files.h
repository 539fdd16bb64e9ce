#pragma once
// Temporary files that nobody else can predict or read: every file is created
// exclusively, owner-only (0600), inside a private folder (0700) that this
// process makes once under the system's temporary folder and removes, with
// everything in it, when the process ends normally.
//
// A private folder is named "kestrum-" + the process id + "-" + six random
// characters, and its process holds a lock on it for as long as it lives. A
// run that was killed cannot remove its folder; the next folder made (by any
// later process of the same user) removes such leftovers: folders of that
// name, owned by this user and private to him, whose process is gone and
// whose lock nobody holds. Anything else in the temporary folder is never
// touched.
#include <optional>
#include <string>
#include <string_view>

namespace tds::os {

// The process's private temporary folder, created on first use (and again
// when it has disappeared; a forked child makes its own). Raises vb::VbError
// 75 when it cannot be made.
std::string privateTempFolder();

// Creates a new file named `prefix` + six random characters + `extension` in
// the private folder, holding `contents`, and returns its full path; nothing
// when no file could be created or written whole.
std::optional<std::string> createTempFile(std::string_view prefix,
                                          std::string_view extension = ".tmp",
                                          std::string_view contents = {});

// Moves a file of the private folder out into the system's temporary folder,
// so that it outlives the process (a workbook the person must open himself):
// under its own name, or with "-" and six random characters before its
// extension when that name is taken; it stays owner-only. Returns its new
// path, nothing when it could not be moved (it then stays where it was).
std::optional<std::string> keepTempFile(const std::string& path);

}  // namespace tds::os
