#pragma once
// One request and its answer over UDP (the DNS query of the mail client).
// The socket is bound to an ephemeral port the system chooses at random and
// connected to the server, so only datagrams from that address and port are
// received; `accept` decides whether a received datagram is the answer (a
// wrong transaction id is dropped and the wait goes on). The wait is bounded
// and the socket is released before the call returns, whatever happens.
#include <functional>
#include <string>
#include <string_view>

namespace tds::net {

enum class UdpOutcome { Answered, SendFailed, ReceiveFailed, TimedOut, NoSocket, BadAddress };

struct UdpExchangeResult {
    UdpOutcome outcome = UdpOutcome::NoSocket;
    std::string answer;
};

UdpExchangeResult udpExchange(const std::string& serverIPv4, int port, std::string_view request,
                              int timeoutMs, std::size_t maxAnswer,
                              const std::function<bool(std::string_view)>& accept);

}  // namespace tds::net
