// The online payment reads the page's form elements from the browser's
// answers; the page is outside input. Whatever the answers hold, the reading
// returns elements (possibly none) and never fails. The input is one JSON
// text: an array of the description rows and the list's properties.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/automation/chromium_browser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    const bool pair = answer.is_array() && answer.size() == 2;
    // An exception escaping here ends the run: the reading must not throw.
    const nlohmann::json& rows = pair ? answer[0] : answer;
    const auto elements = tds::automation::formElementsFromAnswer(rows, pair ? answer[1] : answer);
    if (elements.size() > (rows.is_array() ? rows.size() : 0)) __builtin_trap();
    for (const auto& e : elements)
        if (e.ref.empty()) __builtin_trap();
    return 0;
}
