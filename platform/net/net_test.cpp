#include <gtest/gtest.h>

#include <chrono>

#include "platform/net/icmp_echo.h"
#include "platform/net/resolver.h"
#include "platform/net/tcp_socket.h"
#include "platform/net/udp_exchange.h"
#include "platform/os/event_pump.h"
#include "testing/db_fixture.h"
#include "testing/tcp_peer.h"

namespace tds::net {
namespace {

TEST(TcpSocket, EventsArriveOnlyInsideDoEvents) {
    // The answer to PING is scripted in two pieces, so the test has to collect "PONG part" and
    // "ial" over however many arrivals it takes.
    testing::ScriptedTcpServer server(testing::ScriptedTcpServer::Script{
        {"", {"220 hello\r\n"}}, {"PING", {"PONG part", "ial\r\n"}, 100}});
    TcpSocket socket;
    bool connected = false;
    std::string received;
    std::vector<long> remaining;
    socket.onConnect = [&] { connected = true; };
    // GetData empties the receive buffer, so appending its result on each event does not count
    // bytes twice.
    socket.onDataArrival = [&](long) { received += socket.GetData(); };
    socket.onSendProgress = [&](long, long left) { remaining.push_back(left); };
    socket.RemoteHost = "127.0.0.1";
    socket.RemotePort = server.port();
    socket.Connect();
    // Connect only starts the connection; even on loopback the connected state waits for the first
    // pump.
    EXPECT_EQ(socket.State(), sckConnecting);
    EXPECT_FALSE(connected);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Pumps until the condition holds or the shared deadline passes. After a timeout the
    // expectations that follow fail, instead of the test hanging.
    auto pumpUntil = [&](auto done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) os::runDoEventsHooks();
    };
    pumpUntil([&] { return received.find("220 hello\r\n") != std::string::npos; });
    EXPECT_TRUE(connected);
    EXPECT_EQ(socket.State(), sckConnected);
    socket.SendData("PING\r\n");
    EXPECT_TRUE(remaining.empty());  // nothing leaves before DoEvents
    pumpUntil([&] { return received.find("PONG partial\r\n") != std::string::npos; });
    // One progress event is expected: the six bytes of "PING\r\n" leave in a single write with 0
    // left in the queue.
    EXPECT_EQ(remaining, std::vector<long>{0});
    socket.Close();
    EXPECT_EQ(socket.State(), sckClosed);
    EXPECT_THROW(socket.SendData("x"), std::exception);
}

TEST(TcpSocket, UnknownHostRaises) {
    TcpSocket socket;
    socket.RemoteHost = "no-such-host.invalid";
    socket.RemotePort = 25;
    EXPECT_THROW(socket.Connect(), std::exception);
    // The look-up fails before Connect changes the state, so the socket still counts as closed.
    // The .invalid domain is reserved and does not resolve.
    EXPECT_EQ(socket.State(), sckClosed);
}

TEST(UdpExchange, BoundedWaitWithoutAnswer) {
    // Borrows a port number from a server that is gone again by the end of the block, so that
    // nothing is expected to answer there.
    int port = 0;
    {
        testing::ScriptedTcpServer probe(testing::ScriptedTcpServer::Script{});
        port = probe.port();
    }
    auto start = std::chrono::steady_clock::now();
    auto result = udpExchange("127.0.0.1", port, "query", 300, 512, nullptr);
    auto took = std::chrono::steady_clock::now() - start;
    // Rules out an answer without naming the outcome, as an unanswered port may show itself in
    // more than one way.
    EXPECT_NE(result.outcome, UdpOutcome::Answered);
    // It gives up (the bound is far above the 300 ms asked for only so that a
    // busy machine does not fail it).
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_EQ(udpExchange("not an address", 53, "q", 100, 512, nullptr).outcome,
              UdpOutcome::BadAddress);
}

TEST(IcmpEcho, AnswersOrSaysItCannotSend) {
    EchoReply reply = icmpEcho("127.0.0.1", std::string(32, 'x'), 255);
    if (reply.sent) {
        EXPECT_TRUE(reply.answered);
        EXPECT_EQ(reply.address, "127.0.0.1");
        EXPECT_EQ(reply.data, std::string(32, 'x'));
    } else {
        EXPECT_FALSE(reply.answered);  // the system forbids echo sockets: a clean "no"
    }
    EXPECT_FALSE(icmpEcho("not an address", "x", 10).sent);
}

TEST(Resolver, ConfigurationFile) {
    testing::TempFolder folder;
    std::string file = folder.file("resolv.conf");
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(
        "# comment\nsearch office.pay.example.in example.in\nnameserver 10.0.0.53\nnameserver "
        "10.0.0.54\n",
        f);
    std::fclose(f);
    setResolverConfigFile(file);
    ResolverConfig config = readResolverConfig();
    // The path is shared by the whole process, so it is reset before the expectations run and
    // later tests read the default again.
    setResolverConfigFile("");
    EXPECT_EQ(config.servers, (std::vector<std::string>{"10.0.0.53", "10.0.0.54"}));
    // The file has no "domain" line, so the first of the two "search" entries stands in for it.
    EXPECT_EQ(config.domain, "office.pay.example.in");
    EXPECT_EQ(resolveIPv4("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(resolveIPv4(""), "");
}

}  // namespace
}  // namespace tds::net
