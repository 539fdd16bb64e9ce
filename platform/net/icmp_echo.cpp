/*
 * Sends one ICMP echo request and waits, within a time limit, for the reply. The result is built
 * up in stages: it starts as neither sent nor answered, becomes sent once sendto succeeds, and
 * gets its address, time and data when an echo reply arrives. A malformed address, a refused
 * socket or a failed send returns early with sent still false. The call blocks its caller for up
 * to timeoutMs.
 */
#include "platform/net/icmp_echo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace tds::net {

EchoReply icmpEcho(const std::string& ipv4, const std::string& payload, int timeoutMs) {
    EchoReply reply;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, ipv4.c_str(), &target.sin_addr) != 1) return reply;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return reply;  // not permitted for this user: a clean "no"
    std::string packet(sizeof(icmphdr), '\0');
    // Identifier and checksum stay zero here: for this kind of socket the Linux kernel fills them
    // in.
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.sequence = htons(1);
    std::memcpy(packet.data(), &header, sizeof header);
    packet += payload;
    auto start = std::chrono::steady_clock::now();
    if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target) < 0) {
        ::close(fd);
        return reply;
    }
    reply.sent = true;
    auto deadline = start + std::chrono::milliseconds(timeoutMs);
    char buffer[1500];
    for (;;) {
        // Worked out anew on each turn, so packets that are skipped below do not lengthen the
        // wait. Less than a whole millisecond rounds down to 0 and ends it.
        long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
        icmphdr got{};
        std::memcpy(&got, buffer, sizeof got);
        if (got.type != ICMP_ECHOREPLY) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        reply.answered = true;
        reply.address = text;
        reply.roundTripMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        // A datagram ICMP socket delivers the message without the IP header, so the payload
        // follows the 8-byte ICMP header directly: 40 bytes received give 32 bytes of data.
        reply.data.assign(buffer + sizeof(icmphdr), static_cast<std::size_t>(n) - sizeof(icmphdr));
        break;
    }
    ::close(fd);
    return reply;
}

}  // namespace tds::net
