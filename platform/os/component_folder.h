#pragma once
// The component's own folder (what VB calls App.Path): the folder of the
// loaded library file. The settings file, the Mails folder and the workbook
// template live there.
#include <string>

#include "platform/vb/export.h"

namespace tds::os {

// The folder without a trailing "/" (except for the root itself). Chosen, in
// order: the folder set by setComponentFolder, the environment variable
// TDS_COMPONENT_DIR, the folder of the file this code was loaded from.
KESTRUM_EXPORT std::string componentFolder();

// Fixes the component folder (a host that keeps the component's files in its
// data folder, as the stand-in host does; tests); a relative path is made
// absolute from the working folder now. An empty path goes back to the
// automatic choice.
KESTRUM_EXPORT void setComponentFolder(std::string path);

}  // namespace tds::os
