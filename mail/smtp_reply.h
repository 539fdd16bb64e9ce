#pragma once
// Reads the SMTP (and POP3) server's replies out of the bytes as they arrive:
// a reply is complete only when its last line has arrived with its line end,
// so a reply split over several reads is read once, whole, and several
// replies in one read are read one by one. An SMTP reply of several lines
// ("250-..." lines and a closing "250 ..." line) is one reply.
#include <optional>
#include <string>
#include <string_view>

namespace tds::mail {

class SmtpReplyReader {
  public:
    // Longest text kept without a line end; more is taken as one bad reply.
    static constexpr std::size_t kMaxPending = 65536;

    void append(std::string_view bytes);
    // The next complete reply, every line with its CR LF, or nullopt.
    std::optional<std::string> next();
    void clear() { pending_.clear(); }
    bool empty() const { return pending_.empty(); }

  private:
    std::string pending_;
};

// Whether a line continues its reply: three digits and a hyphen.
bool isContinuationLine(std::string_view line);

}  // namespace tds::mail
