#pragma once
// The per-user settings store (the role of the registry's per-user program
// settings): values under an application name, a section and a key. Names are
// compared without regard to letter case. The store is one file, by default
// $XDG_CONFIG_HOME/kestrum/settings (or ~/.config/kestrum/settings), rewritten
// whole and atomically on every change.
#include <filesystem>
#include <string>
#include <string_view>

namespace tds::os {

// VB GetSetting: the stored value, or `defaultValue` when there is none (or the
// store cannot be read).
std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue = {});
// VB SaveSetting. Raises vb::VbError (75, or 70 without permission) when the
// store cannot be written.
void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value);
// VB DeleteSetting of one key; nothing happens when it is absent.
void DeleteSetting(std::string_view app, std::string_view section, std::string_view key);

// The store's file; setSettingsStoreFile fixes it (tests), an empty path goes
// back to the default.
std::string settingsStoreFile();
void setSettingsStoreFile(std::string path);

// Makes `folder` and its missing parents the user's alone (0700, whatever the
// umask), as the store's own folder is made; folders that are there keep
// their modes. Raises vb::VbError when one cannot be made.
void createPrivateFolders(const std::filesystem::path& folder);

}  // namespace tds::os
