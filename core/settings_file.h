#pragma once
// The settings file Qelvarpayvalues.ini: KEY=VALUE lines beside the component,
// with a second file of the same name two folders further up as fall-back.
// Only the file beside the component is created (empty) when it is missing;
// the fall-back is read when it exists and otherwise counts as empty, so no
// call makes a file outside the component's folder.
#include <string>
#include <string_view>

namespace tds {

inline constexpr const char* kSettingsFileName = "Qelvarpayvalues.ini";

// The value of `key` in upper case (blanks kept), or "" when neither file
// gives a non-empty value. Reads the files on every call. A file beside the
// component that can be neither opened nor created, or a fall-back file that
// exists but cannot be read, raises vb::VbError (76 path not found, 70
// permission denied, 75 otherwise) whose description names the file. Only
// plain files are read: a folder, a pipe or a device under the name is
// refused (75) without waiting on it, and the missing file is created
// owner-only and never through a link (a dangling link there is refused, 75).
std::string GetPayValue(std::string_view key);

// The value of `key` in the text of one settings file (the reading rules
// without the files; "" when the key is absent or its value empty).
std::string payValueInText(std::string_view text, std::string_view key);

}  // namespace tds
