#pragma once
// The look-up of the company's mail exchanger over DNS: the machine's DNS
// servers and domain, one MX query datagram to the first server, and the
// reading of its answer. The domain asked for is the machine's own (the
// company relay), walking up to parent domains while a domain has no MX.
//
// Answers come from the network and are read defensively: the transaction id
// is random and must match, the answer must be a response (QR), untruncated
// (TC clear) and without error code (RCODE 0; NXDOMAIN counts as "no
// records"), and every name and record is read within the received bytes with
// a bound on compression pointers. A bad answer ends the query with a text of
// its own.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tds::mail {

// A failed query; its text goes to the client's Status event.
class MxQueryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxDnsAnswer = 2048;

// Label length bytes and labels, without the final zero.
std::string EncodeDNSName(std::string_view domain);
// The whole query datagram for `domain` with transaction `id`.
std::string BuildMXQuery(std::string_view domain, std::uint16_t id);

// The name at `pos` (labels joined by "."); `pos` moves past the name's own
// bytes. nullopt when the name runs past the answer, a label is of a reserved
// kind, or pointers go on too long (a loop).
std::optional<std::string> ReadDNSName(std::string_view answer, std::size_t& pos);

struct MxParseResult {
    bool wellFormed = true;
    std::string best;  // the exchange of the lowest preference, "" when none
};
// Reads the answer records after the header and question: records of other
// types are skipped by their length, MX records compete by preference (the
// earliest wins a tie).
MxParseResult ParseMXAnswers(std::string_view answer, int answerCount);

// What the header of a received answer says.
enum class AnswerStatus { Ok, NoSuchName, Truncated, ServerError, NotAResponse, Malformed };
AnswerStatus CheckAnswerHeader(std::string_view answer, int& answerCount, int& responseCode);

// The machine's DNS servers and domain (gathered once, on first use).
struct DnsInfo {
    std::vector<std::string> servers;
    std::string localDomain;
    std::string baseDomain;
};
const DnsInfo& GetDNSInfo();
// Tests: a fixed configuration (nullopt: gather again) and the server port.
void setDnsInfoForTesting(std::optional<DnsInfo> info);
void setDnsPortForTesting(int port);             // 0: 53
void setDnsTimeoutForTesting(int milliseconds);  // 0: the normal wait

// The best exchange for `domain` ("" = the local domain), "" when there is
// none; raises MxQueryError with the failure's text.
std::string QueryMXHost(std::string domain);

}  // namespace tds::mail
