// The settings file and the per-user settings store are text that people edit
// by hand: every byte sequence must read without a crash, and a key found must
// come back upper-cased as the readers promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "core/settings_file.h"
#include "platform/os/settings_store.h"
#include "platform/os/temp_files.h"
#include "platform/vb/strings.h"

using namespace tds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view key : {"ONSPOTDED", "T30Definition", "", "a=b"}) {
        std::string value = payValueInText(text, key);
        if (value != vb::UCase(value)) std::abort();
    }

    static const std::string store = os::privateTempFolder() + "/fuzz-settings-store";
    std::ofstream(store, std::ios::binary | std::ios::trunc).write(text.data(), text.size());
    os::setSettingsStoreFile(store);
    (void)os::GetSetting("Qelvar Tolvana", "ReportChoosenRptProjection", "Format", "");
    return 0;
}
