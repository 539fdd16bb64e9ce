// The stand-in host's settings file tds.ini is the person's own text: every
// byte sequence reads without a crash, and what it accepts is what the
// component expects: each SQL fragment begins with its word and the blank the
// component's statement needs, and holds no ';' outside its quotes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "apps/tds/host_settings.h"
#include "platform/os/temp_files.h"
#include "platform/vb/strings.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// An accepted fragment: empty, or " <word> ..." with every ';' inside quotes.
void checkFragment(const std::string& fragment, std::string_view word) {
    if (fragment.empty()) return;
    check(fragment.front() == ' ');
    check(tds::vb::EqualsIgnoreCase(fragment.substr(1, word.size()), word));
    char quote = 0;
    for (char c : fragment) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else {
            check(c != ';');
        }
    }
    check(quote == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = tds::os::privateTempFolder() + "/fuzz-tds.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const tds::app::HostSettings s = tds::app::readHostSettings(path);
        checkFragment(s.passedEmps, "where");
        checkFragment(s.sortKeys, "order by");
        checkFragment(s.sortKeysOnlyEmpIdName, "order by");
        checkFragment(s.disabledGrades, "and");
    } catch (const tds::app::HostSettingsError&) {
    }
    return 0;
}
