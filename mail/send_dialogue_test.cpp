// The client's dialogue against scripted servers on the loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "mail/send_mail.h"
#include "mail/smtp_reply.h"
#include "platform/net/tcp_socket.h"
#include "platform/os/settings_store.h"
#include "testing/db_fixture.h"
#include "testing/eventually.h"
#include "testing/tcp_peer.h"

namespace tds::mail {
namespace {

using Server = tds::testing::ScriptedTcpServer;
using Step = Server::Step;

TEST(SmtpReplies, SplitAndJoinedReads) {
    SmtpReplyReader reader;
    reader.append("250-pay.example.in\r\n250-SIZE 100");
    EXPECT_FALSE(reader.next());
    reader.append("0\r\n250 AUTH LOGIN\r\n354 go");
    EXPECT_EQ(reader.next(), "250-pay.example.in\r\n250-SIZE 1000\r\n250 AUTH LOGIN\r\n");
    EXPECT_FALSE(reader.next());
    reader.append("\r\n250 ok\n");
    EXPECT_EQ(reader.next(), "354 go\r\n");
    EXPECT_EQ(reader.next(), "250 ok\r\n");
    EXPECT_FALSE(reader.next());
    reader.append(std::string(SmtpReplyReader::kMaxPending + 1, 'x'));
    EXPECT_EQ(reader.next()->size(), SmtpReplyReader::kMaxPending + 1);
}

// A client with its events recorded. Each of its waits ends when the local
// peer answers; the client's limits (the longest it takes) only end a test
// that is stuck, so a loaded machine fails none. The cases of a time-out set
// their own.
struct Recorded {
    clsSendMail client;
    std::vector<std::string> failures, statuses;
    int successes = 0;
    Recorded() {
        client.SendFailed = [this](const std::string& e) { failures.push_back(e); };
        client.SendSuccesful = [this] { ++successes; };
        client.Status = [this](const std::string& s) { statuses.push_back(s); };
        client.SMTPHostValidation(0);
        client.ConnectTimeout(120);
        client.ConnectRetry(1);
        client.MessageTimeout(120);
        client.from("payroll@pay.example.in");
        client.Recipient("asha@pay.example.in");
        client.Subject("Projection 20162017");
        client.Message("Your projection is attached.");
    }
    void at(const Server& server) {
        client.SMTPHost("127.0.0.1");
        client.SMTPPort(server.port());
    }
    bool sawStatus(const std::string& s) const {
        return std::find(statuses.begin(), statuses.end(), s) != statuses.end();
    }
};

class DialogueTest : public ::testing::Test {
  protected:
    void SetUp() override { os::setSettingsStoreFile(folder.file("settings")); }
    void TearDown() override { os::setSettingsStoreFile(""); }
    tds::testing::TempFolder folder;
};

TEST_F(DialogueTest, DeliversWithRepliesSplitAcrossReads) {
    Server server(Server::Script{
        {"", {"220 mail.pay.example.in ESMTP\r\n"}},
        // The EHLO reply comes in three pieces, cut inside a line.
        {"EHLO pay.example.in",
         {"250-mail.pay.example.in\r\n25", "0-SIZE 10000", "000\r\n250 HELP\r\n"},
         150},
        {"MAIL FROM: <payroll@pay.example.in>", {"250 ok\r\n"}},
        {"RCPT TO: <asha@pay.example.in>", {"250 ok\r\n"}},
        {"DATA", {"354 go ahead\r\n"}},
        {"<DATA>", {"250 queued\r\n"}},
        {"QUIT", {"221 bye\r\n"}},
    });
    Recorded r;
    r.at(server);
    r.client.Send();
    EXPECT_EQ(r.successes, 1);
    EXPECT_TRUE(r.failures.empty()) << r.failures[0];
    EXPECT_TRUE(server.mismatches().empty()) << server.mismatches()[0];
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_NE(server.messages()[0].find("Subject: Projection 20162017\r\n"), std::string::npos);
    EXPECT_TRUE(r.sawStatus("Transmission Complete..."));
}

// A server that ends TLS without close_notify right after its reply to QUIT
// (the reply and the end of the connection arriving together): the message
// was delivered, and the end of the connection is no failure.
TEST_F(DialogueTest, TheEndOfTheConnectionAfterQuitsReplyIsNoFailure) {
    ASSERT_TRUE(tds::testing::makeTestCertificate(folder.path(), "server"));
    Server::Step starttls{"STARTTLS", {"220 ready\r\n"}};
    starttls.startTls = true;
    Server server(Server::Script{{"", {"220 hi\r\n"}},
                                 {"EHLO", {"250-hi\r\n250 STARTTLS\r\n"}},
                                 starttls,
                                 {"EHLO", {"250 hi\r\n"}},
                                 {"MAIL FROM", {"250 ok\r\n"}},
                                 {"RCPT TO", {"250 ok\r\n"}},
                                 {"DATA", {"354 go\r\n"}},
                                 {"<DATA>", {"250 queued\r\n"}},
                                 {"QUIT", {"221 bye\r\n"}, 0, true}},
                  folder.file("server.pem"), folder.file("server.key"));
    Recorded r;
    r.client.TrustedCertificateFile = folder.file("server.pem");
    r.at(server);
    r.client.Send();
    EXPECT_TRUE(server.mismatches().empty()) << server.mismatches()[0];
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_EQ(r.successes, 1);
    EXPECT_TRUE(r.failures.empty()) << r.failures[0];
}

TEST_F(DialogueTest, RefusedRecipientFailsTheMessageOnce) {
    Server server(Server::Script{
        {"", {"220 hi\r\n"}},
        {"EHLO", {"250 hi\r\n"}},
        {"MAIL FROM", {"250 ok\r\n"}},
        {"RCPT TO: <asha@", {"550 no such user\r\n"}},
        {"QUIT", {"221 bye\r\n"}},
    });
    Recorded r;
    r.client.Recipient("asha@pay.example.in;ravi@pay.example.in");
    r.at(server);
    r.client.Send();
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0], "550 no such user\r\n\r\n");
    EXPECT_EQ(r.successes, 0);
    auto lines = server.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("RCPT", 0) == 0; }),
        1);
    EXPECT_EQ(lines.back(), "QUIT");
}

TEST_F(DialogueTest, RejectedLoginFailsOnceAndClosesTheConnection) {
    Server server(Server::Script{
        {"", {"220 hi\r\n"}},
        {"EHLO", {"250-hi\r\n250 AUTH LOGIN PLAIN\r\n"}},
        {"AUTH LOGIN", {"334 VXNlcm5hbWU6\r\n"}},
        {"cGF5cm9sbA==", {"334 UGFzc3dvcmQ6\r\n"}},
        {"d3Jvbmc=", {"535 5.7.8 authentication failed\r\n"}},
        {"QUIT", {"221 bye\r\n"}},
    });
    Recorded r;
    r.client.UseAuthentication(true);
    r.client.AllowPlainLogin = true;
    r.client.Username("payroll");
    r.client.Password("wrong");
    r.at(server);
    r.client.Send();
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0], "535 5.7.8 authentication failed\r\n\r\n");
    EXPECT_TRUE(r.sawStatus("Host Login Failed!"));
    EXPECT_EQ(r.client.socket().State(), 0);
    EXPECT_TRUE(server.mismatches().empty()) << server.mismatches()[0];
    for (const auto& s : r.statuses) EXPECT_EQ(s.find("wrong"), std::string::npos) << s;
}

TEST_F(DialogueTest, NoLoginInTheClearUnlessAllowed) {
    Server server(Server::Script{
        {"", {"220 hi\r\n"}},
        {"EHLO", {"250-hi\r\n250 AUTH LOGIN\r\n"}},
        {"QUIT", {"221 bye\r\n"}},
    });
    Recorded r;
    r.client.UseAuthentication(true);
    r.client.Username("payroll");
    r.client.Password("secret-word");
    r.at(server);
    r.client.Send();
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("SMTPPLAINLOGIN=YES"), std::string::npos);
    for (const auto& line : server.lines()) EXPECT_EQ(line.find("AUTH"), std::string::npos);
}

// Whether this process's connection to `port` on the loopback has received
// the server's end of it (its socket found by the address it is made to).
bool endArrived(int port) {
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != port)
            continue;
        pollfd p{fd, POLLRDHUP, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
    }
    return false;
}

// A server that takes the connection and then does not answer within its
// time, or ends the connection unanswered, fails the send once, named with
// its port, as a server that cannot be reached: the client does not wait on
// it again for a QUIT it would not answer either.
TEST_F(DialogueTest, AServerThatDoesNotAnswerIsNamedAsUnreachable) {
    const std::string timeout = "Timeout occurred: The SMTP Host did not respond to the request";
    const Step silent{"", {}, 0, false, 60000};
    const struct Case {
        const char* what;
        Server::Script script;
        int connectTimeout, messageTimeout;
        std::string reason;
        // The client first looks at the socket only once the server has
        // ended the connection: made and lost between two looks.
        bool seenAfterTheEnd = false;
    } cases[] = {
        {"no greeting", {silent}, 1, 120, timeout + " (no answer from"},
        // The EHLO's reply comes after the client's time, within twice that:
        // the greeting is waited on once.
        {"EHLO answered too late",
         {{"", {"220 hi\r\n"}},
          {"EHLO", {"", "250 hi\r\n"}, 4500},
          {"MAIL FROM", {"250 ok\r\n"}},
          {"RCPT TO", {"250 ok\r\n"}},
          {"DATA", {"354 go\r\n"}},
          {"<DATA>", {"250 queued\r\n"}}},
         3,
         120,
         timeout + " (no answer from"},
        {"MAIL FROM unanswered",
         {{"", {"220 hi\r\n"}}, {"EHLO", {"250 hi\r\n"}}, silent},
         120,
         1,
         timeout + " (no answer from"},
        {"MAIL FROM unanswered, no time to wait",
         {{"", {"220 hi\r\n"}}, {"EHLO", {"250 hi\r\n"}}, silent},
         120,
         0,
         timeout + " (no answer from"},
        {"the connection ended before the greeting",
         {{"", {}, 0, true}},
         120,
         120,
         "Connection closed by the server (connection lost to"},
        {"the connection made and ended before the client looked",
         {{"", {}, 0, true}},
         120,
         120,
         "Connection closed by the server (connection lost to",
         true},
        {"the connection ended instead of the reply to MAIL FROM",
         {{"", {"220 hi\r\n"}}, {"EHLO", {"250 hi\r\n"}}, {"MAIL FROM", {}, 0, true}},
         120,
         120,
         "Connection closed by the server (connection lost to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server(c.script);
        Recorded r;
        r.at(server);
        r.client.ConnectTimeout(c.connectTimeout);
        r.client.MessageTimeout(c.messageTimeout);
        net::TcpSocket& socket = r.client.socket();
        if (c.seenAfterTheEnd) {
            // The connection's event waits until the client's socket has the
            // server's end of the connection, so the end arrives in the same
            // look at the socket.
            socket.onConnect = [&server, made = socket.onConnect] {
                made();
                tds::testing::eventually([&server] { return endArrived(server.port()); });
            };
        }
        const auto started = std::chrono::steady_clock::now();
        r.client.Send();
        // Neither the connection's time nor the reply's is waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(100));
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_EQ(r.failures[0], c.reason + " the SMTP server 127.0.0.1 on port " +
                                     std::to_string(server.port()) + ")\r\n");
        EXPECT_EQ(r.successes, 0);
        EXPECT_TRUE(r.client.ServerUnreachable());
        EXPECT_EQ(r.client.socket().State(), net::sckClosed);
        const auto lines = server.lines();
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "QUIT"), lines.end());
    }
}

TEST_F(DialogueTest, ServerThatRefusesEhloIsGreetedWithHelo) {
    Server server(Server::Script{
        {"", {"220 old server\r\n"}},
        {"EHLO", {"500 unknown command\r\n"}},
        {"HELO pay.example.in", {"250 hello\r\n"}},
        {"MAIL FROM", {"250 ok\r\n"}},
        {"RCPT TO", {"250 ok\r\n"}},
        {"DATA", {"354 go\r\n"}},
        {"<DATA>", {"250 queued\r\n"}},
    });
    Recorded r;
    r.at(server);
    r.client.Send();
    EXPECT_EQ(r.successes, 1);
    EXPECT_TRUE(r.failures.empty());
}

TEST_F(DialogueTest, ConnectionRefusedIsOneFailure) {
    int port = 0;
    {
        Server probe(Server::Script{});
        port = probe.port();
    }  // a port with nobody listening now
    Recorded r;
    r.client.SMTPHost("127.0.0.1");
    r.client.SMTPPort(port);
    r.client.Send();
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.successes, 0);
    // The failure names the server and port it could not reach, and says
    // that no connection was made.
    EXPECT_EQ(r.failures[0],
              "Connection refused (no connection to the SMTP server 127.0.0.1 on "
              "port " +
                  std::to_string(port) + ")\r\n");
    EXPECT_TRUE(r.client.ServerUnreachable());
    EXPECT_FALSE(r.client.SenderRefused());
}

TEST_F(DialogueTest, SilentPop3ServerIsReportedNotSuccessful) {
    Server pop(Server::Script{{"", {}, 0, false, 2500}});
    Recorded r;
    r.client.UsePopAuthentication(true);
    r.client.AllowPlainLogin = true;
    r.client.POP3Host("127.0.0.1");
    r.client.POP3Port = pop.port();
    r.client.ConnectTimeout(1);
    r.client.SMTPHost("127.0.0.1");
    r.client.Send();
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0],
              "Timeout occurred: The POP3 Host did not respond to the request (no answer from the "
              "POP3 server 127.0.0.1 on port " +
                  std::to_string(pop.port()) + ")\r\n");
    EXPECT_TRUE(r.client.ServerUnreachable());
    EXPECT_FALSE(r.sawStatus("POP3 Authentication Successful..."));
}

TEST_F(DialogueTest, Pop3LoginThenSmtp) {
    Server pop(Server::Script{
        {"", {"+OK POP3 ready\r\n"}},
        {"USER payroll", {"+OK\r\n"}},
        {"PASS secret-word", {"+OK logged in\r\n"}},
        {"QUIT", {"+OK bye\r\n"}, 0, true},
    });
    Server smtp(Server::Script{
        {"", {"220 hi\r\n"}},
        {"EHLO", {"250 hi\r\n"}},
        {"MAIL FROM", {"250 ok\r\n"}},
        {"RCPT TO", {"250 ok\r\n"}},
        {"DATA", {"354 go\r\n"}},
        {"<DATA>", {"250 queued\r\n"}},
    });
    Recorded r;
    r.client.UsePopAuthentication(true);
    r.client.AllowPlainLogin = true;
    r.client.Username("payroll");
    r.client.Password("secret-word");
    r.client.POP3Host("127.0.0.1");
    r.client.POP3Port = pop.port();
    r.at(smtp);
    r.client.Send();
    EXPECT_TRUE(r.failures.empty()) << r.failures[0];
    EXPECT_EQ(r.successes, 1);
    EXPECT_TRUE(r.sawStatus("POP3 Authentication Successful..."));
}

TEST_F(DialogueTest, Pop3LoginInTheClearOnlyWhenAllowed) {
    Server pop(Server::Script{{"", {"+OK POP3 ready\r\n"}}});
    Recorded r;
    r.client.UsePopAuthentication(true);
    r.client.Password("secret-word");
    r.client.POP3Host("127.0.0.1");
    r.client.POP3Port = pop.port();
    r.client.SMTPHost("127.0.0.1");
    r.client.Send();
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_NE(r.failures[0].find("SMTPPLAINLOGIN=YES"), std::string::npos);
    EXPECT_EQ(pop.connections(), 0);
}

}  // namespace
}  // namespace tds::mail
