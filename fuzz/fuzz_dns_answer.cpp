// The DNS answer reader on arbitrary bytes: the header check, the MX records
// and every name, within the bytes received.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mail/mx_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view answer(reinterpret_cast<const char*>(data), size);
    int count = 0;
    int code = 0;
    tds::mail::CheckAnswerHeader(answer, count, code);
    tds::mail::ParseMXAnswers(answer, count);
    tds::mail::ParseMXAnswers(answer, 65535);
    std::size_t pos = size > 12 ? 12 : 0;
    tds::mail::ReadDNSName(answer, pos);
    if (pos > size + 2) __builtin_trap();
    return 0;
}
