/*
 * Reads the run's comma-separated employees into entries, and turns certificates into the text of
 * the signing list. An address is checked once, when listed builds the certificate's line;
 * signingListText then joins the finished lines as they are. Nothing is kept between calls.
 */
#include "certificates/certificate_export_lists.h"

#include <algorithm>

namespace tds::certificate_export {

std::vector<ListEntry> parseEmployeeList(std::string list) {
    if (!list.empty() && list.front() == ',') list.erase(0, 1);
    if (!list.empty() && list.back() == ',') list.pop_back();
    std::vector<ListEntry> entries;
    if (list.empty()) return entries;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // At the last entry comma is npos, so the length runs past the end and substr takes the
        // rest; "1|E1,,2|E2" gives an empty entry in the middle.
        const std::string entry = list.substr(start, comma - start);
        const std::size_t bar = entry.find('|');
        if (bar == std::string::npos)
            entries.push_back({entry, "", false});
        else
            entries.push_back({entry.substr(0, bar), entry.substr(bar + 1), true});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return entries;
}

bool usableInTheList(const std::string& email) {
    return std::none_of(email.begin(), email.end(), [](char c) {
        // Without the cast, a signed char holding a UTF-8 byte would be negative and pass for a
        // control character.
        const auto u = static_cast<unsigned char>(c);
        return c == ',' || u < 0x20 || u == 0x7f;
    });
}

ListedCertificate listed(const std::string& fileName, const std::string& empId,
                         const std::string& email) {
    const std::string address = usableInTheList(email) ? email : std::string();
    return {fileName, empId, address + "," + fileName + ",\r\n"};
}

std::string signingListText(const std::vector<ListedCertificate>& certificates) {
    std::string text;
    for (const ListedCertificate& c : certificates) text += c.line;
    return text;
}

}  // namespace tds::certificate_export
