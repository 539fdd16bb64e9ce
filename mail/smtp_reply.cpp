#include "mail/smtp_reply.h"

#include "platform/vb/strings.h"

namespace tds::mail {

bool isContinuationLine(std::string_view line) {
    return line.size() >= 4 && vb::IsDigit(line[0]) && vb::IsDigit(line[1]) &&
           vb::IsDigit(line[2]) && line[3] == '-';
}

void SmtpReplyReader::append(std::string_view bytes) {
    pending_.append(bytes);
}

std::optional<std::string> SmtpReplyReader::next() {
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = pending_.find('\n', start);
        if (lf == std::string::npos) {
            if (pending_.size() > kMaxPending) {
                // A server that never ends its line: hand over what came as
                // one reply, which the reader of replies rejects.
                std::string all;
                all.swap(pending_);
                return all;
            }
            return std::nullopt;
        }
        std::string_view line(pending_.data() + start, lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isContinuationLine(line)) {
            start = lf + 1;
            continue;
        }
        // The reply ends here: hand it over with every line ending in CR LF.
        std::string raw = pending_.substr(0, lf + 1);
        pending_.erase(0, lf + 1);
        std::string reply;
        reply.reserve(raw.size() + 4);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) reply += '\r';
            reply += raw[i];
        }
        return reply;
    }
}

}  // namespace tds::mail
