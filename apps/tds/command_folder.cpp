/*
 * Both functions turn a non-empty problem text into a thrown Failure, and the caller keeps the
 * lock returned by lockFolder for as long as it works on the folder.
 */
#include "apps/tds/command_folder.h"

#include "apps/tds/host_folder.h"
#include "platform/os/component_folder.h"

namespace tds::cli {

void useDataFolder(const std::string& folder) {
    if (std::string problem = app::makeWritableFolder(folder); !problem.empty())
        throw Failure{problem + "; nothing was changed"};
    // Reached only with a usable folder, so a refused one never becomes the component's.
    os::setComponentFolder(folder);
}

std::unique_ptr<app::FolderLock> lockFolder(const std::string& folder) {
    auto lock = std::make_unique<app::FolderLock>(folder);
    if (!lock->problem().empty()) throw Failure{lock->problem() + "; nothing was changed"};
    return lock;
}

}  // namespace tds::cli
