// The grid's own workbook files are read from the component's folder, where a
// person may replace them: any text must either load or be refused with the
// grid's error, and a loaded workbook must save to a text that loads back to
// the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/grid/spread.h"
#include "platform/vb/vb_error.h"

using namespace tds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    grid::Spread g(nullptr, "fpGrid");
    const std::string empty = g.saveToText();
    try {
        g.loadFromText(text);
    } catch (const vb::VbError& e) {
        if (e.number() != 32000 || g.saveToText() != empty) std::abort();
        return 0;
    }
    std::string saved = g.saveToText();
    grid::Spread again(nullptr, "again");
    again.loadFromText(saved);
    if (again.saveToText() != saved) std::abort();
    return 0;
}
