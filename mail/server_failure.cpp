/*
 * Builds the wording for a failed mail server: serverName() makes the name with its port, and the
 * other two functions put such a name into their sentence.
 */
#include "mail/server_failure.h"

namespace tds::mail {

std::string serverName(std::string_view protocol, std::string_view host, int port) {
    return "the " + std::string(protocol) + " server " + std::string(host) + " on port " +
           std::to_string(port);
}

std::string namingServer(const std::string& reason, ServerFailure how, const std::string& server) {
    // The initial words serve NoConnection. The switch has no default, so a compiler can warn of a
    // new enumerator without a case, which would otherwise read as "no connection to".
    const char* what = "no connection to";
    switch (how) {
        case ServerFailure::NoConnection:
            break;
        case ServerFailure::NoAnswer:
            what = "no answer from";
            break;
        case ServerFailure::ConnectionLost:
            what = "connection lost to";
            break;
        case ServerFailure::NoTls:
            what = "no TLS connection with";
            break;
    }
    return reason + " (" + what + " " + server + ")";
}

std::string notTriedAfter(const std::string& server) {
    return server + " failed on an earlier mail of this run and was not tried again";
}

}  // namespace tds::mail
