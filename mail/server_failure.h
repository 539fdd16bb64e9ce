#pragma once
// A mail server that fails a send on itself rather than on an answer it gave:
// no connection made to it, no answer from it within the client's time, the
// connection to it lost, or, over implicit TLS, no TLS connection with it
// (the server does not speak TLS on that port). The component's own client
// and the SSL mailer name such a failure alike, with the server and its port,
// and a mail run tries that server once: every later mail to it would wait and
// fail the same way, so those mails are not sent and each says why.
#include <string>
#include <string_view>

namespace tds::mail {

enum class ServerFailure { NoConnection, NoAnswer, ConnectionLost, NoTls };

// The reason given when the client waited out its time, and when the server
// ended the connection without a word.
inline constexpr const char* kTimeoutText =
    "Timeout occurred: The SMTP Host did not respond to the request";
inline constexpr const char* kClosedText = "Connection closed by the server";

// "the SMTP server 127.0.0.1 on port 8025"
std::string serverName(std::string_view protocol, std::string_view host, int port);

// `reason` with how `server` failed, once: "Connection refused (no connection
// to the SMTP server 127.0.0.1 on port 8025)".
std::string namingServer(const std::string& reason, ServerFailure how, const std::string& server);

// Why a mail of a run was not sent after `server` failed on an earlier one.
std::string notTriedAfter(const std::string& server);

}  // namespace tds::mail
