/*
 * Wraps the system's IPv4 look-ups and reads its resolver configuration. Failures are not thrown:
 * the look-ups return an empty string, and an unreadable file leaves the configuration empty. The
 * look-ups go through the C library and do not use the path set by setResolverConfigFile, which
 * affects readResolverConfig alone.
 */
#include "platform/net/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace tds::net {

namespace {
// Holds the replacement path for the life of the process; empty means the default file.
std::string& configFile() {
    static std::string path;
    return path;
}
}  // namespace

std::string resolveIPv4(const std::string& host) {
    if (host.empty()) return {};
    addrinfo hints{};
    // Restricting the search to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    char text[INET_ADDRSTRLEN] = {};
    auto* address = reinterpret_cast<sockaddr_in*>(found->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

std::string localHostName() {
    char name[256] = {};
    // The last byte is held back and stays zero, because a truncated host name need not be
    // terminated.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return std::string(name, strnlen(name, sizeof name));
}

std::string reverseLookup(const std::string& ipv4) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) != 1) return {};
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail; otherwise the call would return the dotted
    // address as if it were a name.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), sizeof address, host, sizeof host,
                    nullptr, 0, NI_NAMEREQD) != 0) {
        return {};
    }
    return host;
}

ResolverConfig readResolverConfig() {
    ResolverConfig config;
    std::ifstream in(configFile().empty() ? std::string("/etc/resolv.conf") : configFile());
    std::string line;
    std::string firstSearch;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#' || keyword[0] == ';') continue;
        std::string value;
        // Takes just the first word after the keyword, so "search a.example b.example" yields
        // a.example.
        words >> value;
        if (keyword == "nameserver" && !value.empty()) config.servers.push_back(value);
        if (keyword == "domain" && !value.empty()) config.domain = value;
        if (keyword == "search" && !value.empty() && firstSearch.empty()) firstSearch = value;
    }
    // A "domain" line wins over "search" wherever the two stand in the file. Among several
    // "domain" lines the last counts, among several "search" lines the first.
    if (config.domain.empty()) config.domain = firstSearch;
    return config;
}

void setResolverConfigFile(std::string path) {
    configFile() = std::move(path);
}

}  // namespace tds::net
