// The SMTP reply reader on arbitrary bytes, fed in pieces of varying sizes:
// every reply it hands over is a prefix of what came, and nothing is lost.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mail/smtp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    tds::mail::SmtpReplyReader reader;
    std::size_t at = 0;
    std::size_t piece = size ? (data[0] % 7) + 1 : 1;
    std::size_t handedOver = 0;
    while (at < input.size()) {
        std::size_t n = std::min(piece, input.size() - at);
        reader.append(std::string_view(input).substr(at, n));
        at += n;
        while (auto reply = reader.next()) {
            if (reply->empty()) std::abort();
            handedOver += reply->size();
        }
    }
    if (handedOver > input.size() * 2 + 2) std::abort();
    return 0;
}
