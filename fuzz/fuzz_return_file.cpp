// The quarterly return text file is outside input: every byte sequence must
// read without a crash, every line within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "return_support/paper_return.h"

using namespace tds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (const ReturnFileRecord& r : readReturnFile(in)) {
        if (r.fields.size() < 2 || r.fields.size() > kMaxFields) std::abort();
        std::size_t length = 0;
        for (const auto& f : r.fields) length += f.size();
        if (length > kMaxLineLength + 16) std::abort();  // dates gain their "/"s
    }
    return 0;
}
