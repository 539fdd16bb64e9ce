#pragma once
// ICMP echo through an unprivileged datagram socket (Linux "ping sockets").
// Where the system does not allow them (net.ipv4.ping_group_range excludes the
// user), the echo reports that it could not be sent, and nothing else fails.
#include <string>

namespace tds::net {

struct EchoReply {
    bool sent = false;      // false: the system refused the echo socket or the send
    bool answered = false;  // a reply came within the time
    std::string address;    // who answered, dotted
    long roundTripMs = 0;
    std::string data;  // the echoed payload
};

EchoReply icmpEcho(const std::string& ipv4, const std::string& payload, int timeoutMs);

}  // namespace tds::net
