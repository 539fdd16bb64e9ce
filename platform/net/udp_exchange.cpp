/*
 * Sends one datagram and waits on the same connected socket until a received datagram is accepted,
 * a call fails or the deadline passes. Each return carries its outcome in the result, and the
 * answer text is filled only with Answered. The socket belongs to a local Descriptor, so it is
 * closed on every return and also when accept throws.
 */
#include "platform/net/udp_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace tds::net {

namespace {
// Closes the descriptor on every path out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

UdpExchangeResult udpExchange(const std::string& serverIPv4, int port, std::string_view request,
                              int timeoutMs, std::size_t maxAnswer,
                              const std::function<bool(std::string_view)>& accept) {
    UdpExchangeResult result;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    // Only a dotted IPv4 address parses; a host name ends here as BadAddress, before a socket is
    // made.
    if (inet_pton(AF_INET, serverIPv4.c_str(), &server.sin_addr) != 1) {
        result.outcome = UdpOutcome::BadAddress;
        return result;
    }
    Descriptor socketFd{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (socketFd.fd < 0) {
        result.outcome = UdpOutcome::NoSocket;
        return result;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;  // the system picks a random ephemeral port
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(socketFd.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(socketFd.fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        result.outcome = UdpOutcome::NoSocket;
        return result;
    }
    ssize_t sent = ::send(socketFd.fd, request.data(), request.size(), 0);
    if (sent <= 0 || static_cast<std::size_t>(sent) != request.size()) {
        result.outcome = UdpOutcome::SendFailed;
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string buffer(maxAnswer + 1, '\0');
    for (;;) {
        // Worked out afresh each round, so rejected datagrams don't lengthen the wait: with 5000
        // ms allowed, one dropped after 1200 ms leaves 3800.
        long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.outcome = UdpOutcome::TimedOut;
            return result;
        }
        pollfd p{socketFd.fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left));
        // A timeout or an interrupted wait goes back to the top, where the time left decides.
        if (ready <= 0) continue;
        ssize_t n = ::recv(socketFd.fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            result.outcome = UdpOutcome::ReceiveFailed;
            return result;
        }
        // A datagram longer than maxAnswer is cut to that length before accept sees it.
        std::string_view datagram(buffer.data(),
                                  std::min<std::size_t>(static_cast<std::size_t>(n), maxAnswer));
        // Without an accept function the first datagram is the answer.
        if (!accept || accept(datagram)) {
            result.outcome = UdpOutcome::Answered;
            result.answer.assign(datagram);
            return result;
        }
    }
}

}  // namespace tds::net
