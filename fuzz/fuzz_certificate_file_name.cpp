// Certificate file names made from employee data (ids, names, PAN): whatever
// the data holds, the name stays one plain file name inside the export folder,
// and one field of its line in the signing list (no comma).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "certificates/certificate_export.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkName(const std::string& name) {
    check(name.size() <= 200);
    check(name.empty() || name.front() != '.');
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        check(u >= 0x20 && u != 0x7f);
        check(c != '/' && c != '\\' && c != ',');
    }
    check(name != "." && name != "..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkName(tds::sanitiseCertificateFileName(text));
    // The text split into the parts of a name at its first NUL bytes.
    std::string parts[5];
    std::size_t k = 0;
    for (char c : text) {
        if (c == '\0' && k < 4) {
            ++k;
            continue;
        }
        parts[k] += c;
    }
    for (int section : {tds::kForm16Section, tds::kForm12BASection}) {
        const std::string name =
            tds::certificateFileName(parts[0], parts[1], parts[2], parts[3], parts[4], section);
        checkName(name);
        check(name.find(section == tds::kForm16Section ? "_Form16" : "_Form12BA") !=
              std::string::npos);
    }
    return 0;
}
