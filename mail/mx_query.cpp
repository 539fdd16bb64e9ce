/*
 * Finds the mail host for a domain by asking a DNS server for MX records over UDP and taking the
 * one with the lowest preference. QueryMXHost drives the work: it gets the server from GetDNSInfo,
 * sends what BuildMXQuery packs, and has CheckAnswerHeader judge the reply before ParseMXAnswers
 * reads its records, since the record count comes from the header. A name without answers is
 * retried one label shorter while it lies below the base domain. Resolver settings and test
 * overrides live in function-local statics shared by all calls. An empty result means no host was
 * found, while DNS trouble throws MxQueryError.
 */
#include "mail/mx_query.h"

#include <random>

#include "platform/net/resolver.h"
#include "platform/net/udp_exchange.h"

namespace tds::mail {

namespace {

// Ends pointer chains that loop: a pointer to itself fails on the 17th jump.
constexpr int kMaxPointerJumps = 16;
constexpr int kDefaultTimeoutMs = 5000;

std::optional<DnsInfo>& cachedInfo() {
    static std::optional<DnsInfo> info;
    return info;
}
// When set, this replaces the system's settings, and GetDNSInfo then neither reads nor fills the
// cache.
std::optional<DnsInfo>& fixedInfo() {
    static std::optional<DnsInfo> info;
    return info;
}
// Zero stands for "not set", and QueryMXHost then uses port 53. The timeout below follows the same
// rule with its own default.
int& dnsPort() {
    static int port = 0;
    return port;
}
int& dnsTimeout() {
    static int timeout = 0;
    return timeout;
}

// Joins two bytes, high byte first: 0x01 0x0F gives 271. The caller must make sure pos + 1 is
// inside s. The unsigned casts keep bytes above 0x7F from turning negative.
std::uint16_t read16(std::string_view s, std::size_t pos) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(s[pos]) << 8) |
                                      static_cast<unsigned char>(s[pos + 1]));
}

// Keeps the last two labels: "mail.example.com" gives "example.com", while "example.com" and "com"
// come back unchanged. The test for a dot at index 0 keeps last - 1 from wrapping.
std::string baseDomainOf(const std::string& domain) {
    std::size_t last = domain.rfind('.');
    if (last == std::string::npos || last == 0) return domain;
    std::size_t before = domain.rfind('.', last - 1);
    return before == std::string::npos ? domain : domain.substr(before + 1);
}

std::uint16_t randomId() {
    static std::random_device device;
    return static_cast<std::uint16_t>(device() & 0xFFFF);
}

}  // namespace

// Writes each label after its length byte: "example.com" becomes 7, "example", 3, "com". The
// closing zero byte is left to the caller. Labels are expected to keep to the DNS limit of 63
// bytes, as larger lengths run into the bits that mark pointers.
std::string EncodeDNSName(std::string_view domain) {
    std::string out;
    std::string label;
    auto flush = [&] {
        out += static_cast<char>(label.size() & 0xFF);
        out += label;
        label.clear();
    };
    for (char c : domain) {
        if (c == '.') {
            flush();
        } else {
            label += c;
        }
    }
    flush();
    return out;
}

// Lays out the 12-byte header and one question. For "example.com" that is 12 + 12 + 1 + 4 = 29
// bytes.
std::string BuildMXQuery(std::string_view domain, std::uint16_t id) {
    std::string q;
    q += static_cast<char>(id >> 8);
    q += static_cast<char>(id & 0xFF);
    q += '\x01';  // RD
    q += '\x00';
    // One question and three zero counts. The explicit length is needed because the text starts
    // with a zero byte and would otherwise be taken as empty.
    q += std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8);
    q += EncodeDNSName(domain);
    q += '\x00';
    q += std::string("\x00\x0F\x00\x01", 4);  // MX, IN
    return q;
}

// Reads a name that may continue elsewhere through compression pointers. On success pos is just
// past the name where it started, not where a pointer led, so the caller can go on with the
// record. After nullopt pos may have moved and must not be used.
std::optional<std::string> ReadDNSName(std::string_view answer, std::size_t& pos) {
    std::string name;
    std::size_t at = pos;
    bool jumped = false;
    int jumps = 0;
    for (;;) {
        if (at >= answer.size()) return std::nullopt;
        auto length = static_cast<unsigned char>(answer[at]);
        if (length == 0) {
            if (!jumped) pos = at + 1;
            return name;
        }
        if ((length & 0xC0) == 0xC0) {
            if (at + 1 >= answer.size() || ++jumps > kMaxPointerJumps) return std::nullopt;
            // The low 14 bits are an offset from the start of the message: 0xC00C gives 12, where
            // the question's name begins. The range check at the top of the loop covers a target
            // beyond the end.
            std::size_t target = read16(answer, at) & 0x3FFF;
            // Only the first pointer sets pos, two bytes on; later jumps leave it alone.
            if (!jumped) pos = at + 2;
            jumped = true;
            at = target;
            continue;
        }
        if ((length & 0xC0) != 0) return std::nullopt;  // reserved label kinds
        if (at + 1 + length > answer.size()) return std::nullopt;
        if (!name.empty()) name += '.';
        name.append(answer.substr(at + 1, length));
        if (name.size() > 1024) return std::nullopt;
        at += 1 + length;
    }
}

// Walks answerCount records and keeps the best exchange. Any broken record rejects the whole
// answer and clears a host already found. A well-formed result may still have an empty best, when
// no MX record names a host.
MxParseResult ParseMXAnswers(std::string_view answer, int answerCount) {
    MxParseResult result;
    auto bad = [&result] {
        result.wellFormed = false;
        result.best.clear();
        return result;
    };
    if (answer.size() < 12) return bad();
    std::size_t pos = 12;
    // Steps over exactly one question, its name plus two bytes each of type and class, matching
    // what BuildMXQuery sends.
    if (!ReadDNSName(answer, pos) || pos + 4 > answer.size()) return bad();
    pos += 4;
    bool haveBest = false;
    unsigned bestPreference = 0;
    for (int r = 0; r < answerCount; ++r) {
        if (!ReadDNSName(answer, pos)) return bad();
        // Type, class, time to live and data length take 2 + 2 + 4 + 2 bytes, which puts the
        // length at pos + 8.
        if (pos + 10 > answer.size()) return bad();
        std::uint16_t type = read16(answer, pos);
        std::uint16_t length = read16(answer, pos + 8);
        pos += 10;
        std::size_t end = pos + length;
        if (end > answer.size()) return bad();
        if (type == 15) {
            if (length < 3) return bad();
            unsigned preference = read16(answer, pos);
            // A separate position leaves pos at the start of the data and shows whether the name
            // ran past the end of its record.
            std::size_t namePos = pos + 2;
            auto exchange = ReadDNSName(answer, namePos);
            if (!exchange || namePos > end) return bad();
            std::string trimmed = *exchange;
            bool blank = trimmed.find_first_not_of(' ') == std::string::npos;
            // The strict comparison lets the first of equal records win: preferences 20, 10, 10
            // select the second. A blank exchange, as the root name decodes, is passed over.
            if (!blank && (!haveBest || preference < bestPreference)) {
                haveBest = true;
                bestPreference = preference;
                result.best = *exchange;
            }
        }
        pos = end;  // records of other types (a CNAME first) are stepped over
    }
    return result;
}

// Fills in the count and code before judging, so they are set for every status except a reply
// shorter than 12 bytes, which leaves both at zero. Truncation is tested before the response code
// and takes precedence over it.
AnswerStatus CheckAnswerHeader(std::string_view answer, int& answerCount, int& responseCode) {
    answerCount = 0;
    responseCode = 0;
    if (answer.size() < 12) return AnswerStatus::Malformed;
    auto flags1 = static_cast<unsigned char>(answer[2]);
    auto flags2 = static_cast<unsigned char>(answer[3]);
    responseCode = flags2 & 0x0F;
    answerCount = read16(answer, 6);
    if ((flags1 & 0x80) == 0) return AnswerStatus::NotAResponse;
    if (flags1 & 0x02) return AnswerStatus::Truncated;
    if (responseCode == 3) return AnswerStatus::NoSuchName;
    if (responseCode != 0) return AnswerStatus::ServerError;
    return AnswerStatus::Ok;
}

// Cached settings are reused only if they name a server, so an empty result is read again on the
// next call. The reference points into static storage, and a later refresh or override changes
// what it shows.
const DnsInfo& GetDNSInfo() {
    if (fixedInfo()) return *fixedInfo();
    auto& info = cachedInfo();
    if (info && !info->servers.empty()) return *info;
    DnsInfo gathered;
    net::ResolverConfig config = net::readResolverConfig();
    gathered.servers = config.servers;
    std::string domain = config.domain;
    gathered.localDomain = domain;
    if (domain.empty() && !gathered.servers.empty()) {
        // With no configured domain, one is derived from the first server's own name:
        // "ns1.example.com" gives the local domain "example.com".
        domain = net::reverseLookup(gathered.servers.front());
        std::size_t dot = domain.find('.');
        if (dot != std::string::npos) gathered.localDomain = domain.substr(dot + 1);
    }
    gathered.baseDomain = baseDomainOf(domain);
    info = gathered;
    return *info;
}

void setDnsInfoForTesting(std::optional<DnsInfo> info) {
    fixedInfo() = std::move(info);
}
void setDnsPortForTesting(int port) {
    dnsPort() = port;
}
void setDnsTimeoutForTesting(int milliseconds) {
    dnsTimeout() = milliseconds;
}

std::string QueryMXHost(std::string domain) {
    // The walk to parent domains is a loop, one query per label.
    for (int step = 0; step < 64; ++step) {
        const DnsInfo& info = GetDNSInfo();
        if (info.servers.empty()) {
            throw MxQueryError("No DNS entries found, MX Query cannot contine.");
        }
        if (domain.empty()) domain = info.localDomain;
        // Also applies to names shortened by the walk, so one that gets down to four characters or
        // fewer throws instead of returning empty.
        if (domain.size() <= 4) throw MxQueryError("No Valid Domain Specified");
        std::string server = info.servers.front();
        if (net::resolveIPv4(server) != server) server = net::resolveIPv4(server);
        if (server.empty()) return {};
        std::uint16_t id = randomId();
        std::string query = BuildMXQuery(domain, id);
        auto exchange =
            net::udpExchange(server, dnsPort() ? dnsPort() : 53, query,
                             dnsTimeout() ? dnsTimeout() : kDefaultTimeoutMs, kMaxDnsAnswer,
                             [id](std::string_view datagram) {
                                 // Datagrams with another ID are refused, so a late reply to an
                                 // earlier step is not taken for this one. The size test must come
                                 // first, as read16 checks nothing.
                                 return datagram.size() >= 2 && read16(datagram, 0) == id;
                             });
        switch (exchange.outcome) {
            case net::UdpOutcome::Answered:
                break;
            case net::UdpOutcome::SendFailed:
                throw MxQueryError("Problem sending MX query");
            case net::UdpOutcome::ReceiveFailed:
                throw MxQueryError("Problem receiving MX query");
            case net::UdpOutcome::TimedOut:
                throw MxQueryError("Problem receiving MX query: the DNS server did not answer");
            default:
                return {};
        }
        int answerCount = 0;
        int code = 0;
        switch (CheckAnswerHeader(exchange.answer, answerCount, code)) {
            case AnswerStatus::Ok:
                break;
            case AnswerStatus::NoSuchName:
                // An unknown name counts as having no answers, so the walk goes on to its parent.
                answerCount = 0;
                break;
            case AnswerStatus::Truncated:
                throw MxQueryError("The MX answer was truncated");
            case AnswerStatus::ServerError:
                throw MxQueryError("The DNS server answered the MX query with error " +
                                   std::to_string(code));
            case AnswerStatus::NotAResponse:
            case AnswerStatus::Malformed:
                throw MxQueryError("The MX answer is malformed");
        }
        // Once there are answer records the walk ends, even if none is a usable MX and best is
        // empty.
        if (answerCount != 0) {
            MxParseResult parsed = ParseMXAnswers(exchange.answer, answerCount);
            if (!parsed.wellFormed) throw MxQueryError("The MX answer is malformed");
            return parsed.best;
        }
        // Searching from index 1 demands something in front of the base domain. With base
        // "example.com", "a.b.example.com" shortens to "b.example.com" and then "example.com",
        // where the search fails and the walk stops. Names outside the base domain get a single
        // query.
        std::size_t at = domain.find(info.baseDomain, 1);
        if (info.baseDomain.empty() || at == std::string::npos) return {};
        std::size_t dot = domain.find('.');
        if (dot == std::string::npos) return {};
        domain = domain.substr(dot + 1);
    }
    return {};
}

}  // namespace tds::mail
