/*
 * Checks the MX look-up end to end against a small UDP server on the loopback, and the datagram
 * builder and name reader directly. A test gives ScriptedDnsServer a function from query to
 * replies, points the look-up at its port through useServer, then reads the result, the Status
 * texts and the recorded queries. The replies come from answer(), which copies the id and question
 * of the query and appends records. Configuration, port and time-out are set outside the fixture's
 * own members, so TearDown puts them back after each test.
 */
#include "mail/mx_query.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "mail/send_mail.h"
#include "platform/os/settings_store.h"
#include "testing/db_fixture.h"

namespace tds::mail {
namespace {

// High byte first, the order DNS uses: 40000 is 0x9C40 and gives the bytes 9C 40.
std::string u16(unsigned v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// The name that a query asks for.
std::string questionName(const std::string& query) {
    std::size_t pos = 12;
    return ReadDNSName(query, pos).value_or("?");
}

struct Record {
    unsigned type;
    std::string rdata;
};

std::string mx(unsigned preference, const std::string& exchange) {
    // EncodeDNSName leaves off the final zero, so it is added here; without it a reader would run
    // on into the bytes that follow.
    return u16(preference) + EncodeDNSName(exchange) + std::string(1, '\0');
}

// An answer to `query`: its id and question, the flags given, the records.
std::string answer(const std::string& query, const std::vector<Record>& records,
                   unsigned flags = 0x8180, int claimedCount = -1) {
    std::string a = query.substr(0, 2) + u16(flags) + u16(1) +
                    u16(claimedCount < 0 ? records.size() : static_cast<unsigned>(claimedCount)) +
                    u16(0) + u16(0) + query.substr(12);
    for (const auto& r : records) {
        // The record's name is a pointer to offset 12, the question's name. Then come the type,
        // class 1 (Internet), a TTL of 3600 seconds and the length of the data. The TTL literal
        // needs its explicit length, or it would end at its first zero byte.
        a += std::string("\xC0\x0C", 2) + u16(r.type) + u16(1) + std::string("\0\0\x0e\x10", 4) +
             u16(static_cast<unsigned>(r.rdata.size())) + r.rdata;
    }
    return a;
}

// A DNS server on the loopback that answers each query through `respond`
// (an empty answer: stay silent). Bounded: it stops with the object.
class ScriptedDnsServer {
  public:
    using Respond = std::function<std::vector<std::string>(const std::string& query)>;
    explicit ScriptedDnsServer(Respond respond) : respond_(std::move(respond)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        // Port 0 lets the system choose a free port, which getsockname reads back. The thread
        // starts after that, when fd_ and port_ no longer change.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedDnsServer() {
        // The order matters: run() sees stop_ after its current poll of at most 50 ms, and the
        // socket is closed only once the thread has stopped using it.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    std::vector<std::string> queries() const {
        std::lock_guard lock(mutex_);
        return queries_;
    }

  private:
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n =
                ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0) continue;
            std::string query(buffer, static_cast<std::size_t>(n));
            {
                // Recorded before the replies go out, so a test that has its answer also finds the
                // query in queries(). The lock is needed because the test reads from another
                // thread.
                std::lock_guard lock(mutex_);
                queries_.push_back(query);
            }
            for (const auto& reply : respond_(query)) {
                ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         len);
            }
        }
    }
    Respond respond_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> queries_;
    std::thread thread_;
};

class MxQueryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        os::setSettingsStoreFile(folder.file("settings"));
        setDnsTimeoutForTesting(700);
    }
    void TearDown() override {
        setDnsInfoForTesting(std::nullopt);
        setDnsPortForTesting(0);
        setDnsTimeoutForTesting(0);
        os::setSettingsStoreFile("");
    }
    void useServer(const ScriptedDnsServer& server, std::string domain = "office.pay.example.in") {
        setDnsInfoForTesting(DnsInfo{{"127.0.0.1"}, domain, "example.in"});
        setDnsPortForTesting(server.port());
    }
    // The client's MXQuery with its Status texts.
    std::string query(std::vector<std::string>& statuses, const std::string& domain = "") {
        clsSendMail client;
        client.Status = [&](const std::string& s) { statuses.push_back(s); };
        return client.MXQuery(domain);
    }
    tds::testing::TempFolder folder;
};

TEST_F(MxQueryTest, QueryDatagram) {
    std::string q = BuildMXQuery("pay.example.in", 0x11DF);
    // The name takes 15 bytes (1+3, 1+7, 1+2); the other 17 are the 12-byte header, the name's
    // final zero, and two bytes each of type and class.
    EXPECT_EQ(q.size(), 17u + 15u);
    EXPECT_EQ(q.substr(0, 4), std::string("\x11\xDF\x01\x00", 4));
    EXPECT_EQ(q.substr(12, 5), std::string("\x03pay\x07", 5));
    EXPECT_EQ(q.substr(q.size() - 4), std::string("\x00\x0F\x00\x01", 4));
}

TEST_F(MxQueryTest, BestExchangeOfTheAnswers) {
    struct Case {
        std::vector<Record> records;
        std::string best;
    } cases[] = {
        {{{15, mx(20, "mx20.example.in")},
          {15, mx(10, "first10.example.in")},
          {15, mx(10, "second10.example.in")}},
         "first10.example.in"},
        {{{15, mx(40000, "far.example.in")}, {15, mx(10, "near.example.in")}}, "near.example.in"},
        // A CNAME first: stepped over, the MX records after it are read.
        {{{5, EncodeDNSName("alias.example.in") + std::string(1, '\0')},
          {15, mx(5, "relay.example.in")}},
         "relay.example.in"},
    };
    // The first case has a tie at 10, which the earlier record wins. In the second, 40000 held in
    // a signed 16-bit number would be -25536 and beat 10.
    for (const auto& c : cases) {
        ScriptedDnsServer server(
            [&](const std::string& q) { return std::vector<std::string>{answer(q, c.records)}; });
        useServer(server);
        std::vector<std::string> statuses;
        EXPECT_EQ(query(statuses), c.best);
        ASSERT_EQ(server.queries().size(), 1u);
        EXPECT_EQ(questionName(server.queries()[0]), "office.pay.example.in");
    }
}

TEST_F(MxQueryTest, BadAnswersEndWithATextOfTheirOwn) {
    struct Case {
        std::function<std::vector<std::string>(const std::string&)> respond;
        std::string status;
    } cases[] = {
        {[](const std::string& q) {
             // 0x8380 is the good 0x8180 with the TC bit 0x0200 added. The next two cases use
             // 0x8182, which is RCODE 2, and 0x0100, where the QR bit 0x8000 is not set.
             return std::vector<std::string>{answer(q, {{15, mx(1, "a.example.in")}}, 0x8380)};
         },
         "The MX answer was truncated"},
        {[](const std::string& q) {
             return std::vector<std::string>{answer(q, {{15, mx(1, "a.example.in")}}, 0x8182)};
         },
         "The DNS server answered the MX query with error 2"},
        {[](const std::string& q) {
             return std::vector<std::string>{answer(q, {{15, mx(1, "a.example.in")}}, 0x0100)};
         },
         "The MX answer is malformed"},
        // Claims two records, holds one.
        {[](const std::string& q) {
             return std::vector<std::string>{answer(q, {{15, mx(1, "a.example.in")}}, 0x8180, 2)};
         },
         "The MX answer is malformed"},
        // The exchange name points at itself.
        {[](const std::string& q) {
             std::string a = answer(q, {{15, u16(1) + std::string("\xC0\x00", 2)}});
             // The pointer is the last two bytes. After the 39-byte header and question, 12 bytes
             // of record fields and the 2-byte preference it stands at offset 53, so it becomes C0
             // 35 and refers to itself.
             std::size_t at = a.size() - 2;
             a[at] = static_cast<char>(0xC0 | (at >> 8));
             a[at + 1] = static_cast<char>(at & 0xFF);
             return std::vector<std::string>{a};
         },
         "The MX answer is malformed"},
        {[](const std::string&) { return std::vector<std::string>{}; },
         "Problem receiving MX query: the DNS server did not answer"},
    };
    for (const auto& c : cases) {
        ScriptedDnsServer server(c.respond);
        useServer(server);
        std::vector<std::string> statuses;
        EXPECT_EQ(query(statuses), "") << c.status;
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), c.status);
    }
}

TEST_F(MxQueryTest, WrongIdIsDroppedAndTheIdsDiffer) {
    ScriptedDnsServer server([](const std::string& q) {
        std::string forged = answer(q, {{15, mx(1, "forged.example.in")}});
        // XOR with a nonzero value changes the byte whatever it was, so the id cannot match. The
        // forged reply goes out first: a client that took the first datagram would return it.
        forged[0] = static_cast<char>(forged[0] ^ 0x5A);
        return std::vector<std::string>{forged, answer(q, {{15, mx(1, "real.example.in")}})};
    });
    useServer(server);
    std::vector<std::string> statuses;
    EXPECT_EQ(query(statuses), "real.example.in");
    EXPECT_EQ(query(statuses), "real.example.in");
    auto queries = server.queries();
    ASSERT_EQ(queries.size(), 2u);
    // Two random ids are equal only by a 1-in-65536 chance.
    EXPECT_NE(queries[0].substr(0, 2) + queries[1].substr(0, 2),
              std::string("\x11\xDF\x11\xDF", 4));
}

TEST_F(MxQueryTest, WalksUpToTheBaseDomainOnly) {
    ScriptedDnsServer server([](const std::string& q) {
        if (questionName(q) == "example.in")
            return std::vector<std::string>{answer(q, {{15, mx(1, "mx.example.in")}})};
        // RCODE 3 sends the look-up on to the parent, so office.pay.example.in, pay.example.in and
        // example.in make three queries. other.example.org lies outside the base domain and gets
        // one query without a walk, four in all.
        return std::vector<std::string>{answer(q, {}, 0x8183)};  // no such name
    });
    useServer(server);
    std::vector<std::string> statuses;
    EXPECT_EQ(query(statuses), "mx.example.in");
    auto queries = server.queries();
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(questionName(queries[1]), "pay.example.in");
    EXPECT_EQ(questionName(queries[2]), "example.in");
    EXPECT_EQ(query(statuses, "other.example.org"), "");
    EXPECT_EQ(server.queries().size(), 4u);
}

// No server is started here: both refusals have to come from the configuration alone, first for
// the short "a.in", then for an empty server list.
TEST_F(MxQueryTest, ShortDomainAndNoServer) {
    setDnsInfoForTesting(DnsInfo{{"127.0.0.1"}, "a.in", "a.in"});
    std::vector<std::string> statuses;
    EXPECT_EQ(query(statuses), "");
    EXPECT_EQ(statuses.back(), "No Valid Domain Specified");
    setDnsInfoForTesting(DnsInfo{});
    EXPECT_EQ(query(statuses), "");
    EXPECT_EQ(statuses.back(), "No DNS entries found, MX Query cannot contine.");
}

TEST(DnsNames, ReadWithinBounds) {
    std::string a = std::string(12, '\0') + EncodeDNSName("pay.example.in") + std::string(1, '\0');
    std::size_t pos = 12;
    EXPECT_EQ(ReadDNSName(a, pos), "pay.example.in");
    EXPECT_EQ(pos, a.size());
    // The pointer C0 0C leads back to offset 12, so the name is "www" plus the first name. `pos`
    // must end behind the two pointer bytes, not where the pointer led.
    a += std::string("\x03www\xC0\x0C", 6);
    pos = a.size() - 6;
    EXPECT_EQ(ReadDNSName(a, pos), "www.pay.example.in");
    EXPECT_EQ(pos, a.size());
    // 14 bytes leave a label length of 3 followed by a single letter, so the label would run past
    // the end.
    std::string cut = a.substr(0, 14);
    pos = 12;
    EXPECT_FALSE(ReadDNSName(cut, pos));
}

}  // namespace
}  // namespace tds::mail
