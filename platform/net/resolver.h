#pragma once
// Name look-ups of the mail client: forward (IPv4), reverse, this computer's
// name, and the DNS servers and domain of the system's resolver configuration.
#include <string>
#include <vector>

namespace tds::net {

// The first IPv4 address of `host` as dotted text, "" when none is found.
std::string resolveIPv4(const std::string& host);
// This computer's host name, "" on failure.
std::string localHostName();
// The name that a reverse look-up gives for a dotted IPv4 address, "" when none.
std::string reverseLookup(const std::string& ipv4);

struct ResolverConfig {
    std::vector<std::string> servers;  // "nameserver" lines, in order
    std::string domain;                // "domain", else the first "search" entry
};
// Reads the resolver configuration (by default /etc/resolv.conf). A file that
// cannot be read gives an empty configuration.
ResolverConfig readResolverConfig();
// Replaces the file read (tests); empty goes back to /etc/resolv.conf.
void setResolverConfigFile(std::string path);

}  // namespace tds::net
