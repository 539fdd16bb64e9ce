#pragma once
// The data folder a command works on: made ready, locked, and its errors
// said as the command's own.
#include <memory>
#include <string>

#include "apps/tds/command.h"
#include "apps/tds/folder_lock.h"
#include "apps/tds/host_connection.h"
#include "apps/tds/host_settings.h"

namespace tds::cli {

// The host works on one data folder: it must be writable, and the component
// lives there, so its settings file is the one beside the databases and the
// library's own folder is never written.
void useDataFolder(const std::string& folder);

// Takes the folder for this run of tds, or fails when another holds it.
std::unique_ptr<app::FolderLock> lockFolder(const std::string& folder);

// Runs `work`, turning the stand-in host's folder errors into failures of the
// command, said in the same words.
template <class Work>
auto inFolder(Work&& work) {
    try {
        return work();
    } catch (const app::HostFolderError& e) {
        throw Failure{e.what()};
    } catch (const app::HostSettingsError& e) {
        throw Failure{e.what()};
    }
}

}  // namespace tds::cli
