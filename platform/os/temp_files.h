#pragma once
// Temporary files that nobody else can predict or read: every file is created
// exclusively, owner-only (0600), inside a private folder (0700) that this
// process makes once under the system's temporary folder and removes, with
// everything in it, when the process ends normally.
#include <optional>
#include <string>
#include <string_view>

namespace tds::os {

// The process's private temporary folder, created on first use (and again
// when it has disappeared; a forked child makes its own). Raises vb::VbError
// 75 when it cannot be made.
std::string privateTempFolder();

// Creates a new empty file named `prefix` + six random characters +
// `extension` in the private folder and returns its full path; nothing when
// no file could be created.
std::optional<std::string> createTempFile(std::string_view prefix,
                                          std::string_view extension = ".tmp");

}  // namespace tds::os
