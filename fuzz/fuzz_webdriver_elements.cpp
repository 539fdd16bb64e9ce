// The online payment reads the page's form elements from the browser's
// answer; the page is outside input. Whatever the answer holds, the reading
// returns elements (possibly none) and never fails.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/automation/webdriver_browser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    // An exception escaping here ends the run: the reading must not throw.
    const auto elements = tds::automation::formElementsFromAnswer(answer);
    for (const auto& e : elements)
        if (e.ref.empty() && e.nodeName.size() > text.size()) __builtin_trap();
    return 0;
}
