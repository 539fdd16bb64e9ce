// The message between DATA and its final ".": header lines, body, MIME parts
// or UU blocks, the generated Date and Message-ID, the boundary, the size
// estimate behind the progress percentage, and the flow control that keeps
// the socket's queue short.
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <thread>

#include "mail/send_mail.h"
#include "platform/net/resolver.h"
#include "platform/net/tcp_socket.h"
#include "platform/ui/user_interface.h"

namespace tds::mail {

namespace {

// Slot 0 is blank so both tables count from one. Callers add 1 to the zero-based tm_wday and
// tm_mon: tm_wday 0 gives index 1, "Sun". The names stay English whatever the locale.
const char* const kDayNames[] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Formats at least eight digits and keeps the last eight, so the result is exactly eight
// characters: 0x123456789 prints as nine digits and returns "23456789". The %08 padding is what
// keeps size() - 8 from wrapping below zero.
std::string hex8(unsigned long long v) {
    char text[32];
    std::snprintf(text, sizeof text, "%08llX", v);
    std::string s = text;
    return s.substr(s.size() - 8);
}

// Days since 30 December 1899 and the fraction of the day, local time.
void oleDateNow(long& days, double& fraction) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Days from the civil date (proleptic Gregorian).
    int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
    // January and February are counted with the previous year, which puts the leap day at the end
    // of the year and lets one month formula serve all months.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Day number counted from 1 March: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 + 1
    // - 1 = 306.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves the origin to 1 January 1970. That day
    // works out as 4 * 146097 + 135080 - 719468 = 0, so the function reports 25569 for it.
    long unixDays = era * 146097 + doe - 719468;
    days = unixDays + 25569;
    // Seconds since local midnight over the seconds in a day: 18:00:00 gives 64800 / 86400 = 0.75.
    fraction = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

}  // namespace

// The clock fields are local time, so zoneText_ must describe the same local zone or the header
// names a different instant. The format ends in a space so the zone can be appended as it is.
std::string clsSendMail::GetRFC822Date() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d ", kDayNames[local.tm_wday + 1],
                  local.tm_mday, kMonthNames[local.tm_mon + 1], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return text + zoneText_;
}

// Builds the ID from a UTC stamp of 17 digits down to milliseconds, a dot, 20 random characters,
// "@" and a host. The random part separates messages made within the same millisecond. The angle
// brackets are added by writeMessage.
std::string clsSendMail::GetMessageID() const {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm utc{};
    time_t seconds = tv.tv_sec;
    gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%03d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(tv.tv_usec / 1000));
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    // Seeded once and kept between calls, so successive IDs continue one random sequence.
    static std::mt19937 random{std::random_device{}()};
    // Positions 1 to 61 become indexes 0 to 60 after the subtraction below, so draws run from "A"
    // to "8" and the closing "+/=" stays out of the ID.
    std::uniform_int_distribution<int> position(1, 61);
    std::string id = std::string(stamp) + ".";
    for (int i = 0; i < 20; ++i) id += alphabet[static_cast<std::size_t>(position(random) - 1)];
    id += "@";
    std::string host;
    // A lookup that throws leaves host empty, and the fallbacks below take over. Naming the
    // machine must not stop the message.
    try {
        host = net::reverseLookup(sckMail_->LocalIP());
    } catch (...) {
    }
    if (host.empty()) host = sckMail_->RemoteHost;
    // A message handed over without a connection of its own (the system's
    // sendmail) takes its domain from the sender's address, else from this
    // machine's name: a Message-ID always has a domain.
    if (host.empty()) {
        // The last "@" counts, and an address ending in "@" leaves host empty, so the next
        // fallback still runs.
        const std::size_t at = from_.rfind('@');
        if (at != std::string::npos) host = from_.substr(at + 1);
    }
    if (host.empty()) {
        // The zeroed buffer and the size less one keep the name terminated even if gethostname
        // cuts it short.
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) == 0) host = name;
    }
    if (host.empty()) host = "localhost";
    return id + host;
}

// Sums text lengths and fixed allowances without encoding anything or opening an attachment. The
// result is an approximation, fit for showing progress but not for declaring a length.
long clsSendMail::EstimateMessageSize() const {
    long size = 0;
    auto len = [](const std::string& s) { return static_cast<long>(s.size()); };
    if (useAuthentication_) {
        size += 2 * len(from_) + 118;
        // Encoded text is taken as 4/3 of the original, with padding ignored. Multiplying first
        // limits the rounding loss: 10 characters add 40 / 3 = 13.
        if (!username_.empty()) size += 4 * len(username_) / 3;
        if (!password_.empty()) size += 4 * len(password_) / 3;
    } else {
        size += len(from_) + 93;
    }
    // To and Cc addresses count twice, Bcc once, which fits writeMessage putting only To and Cc in
    // the headers. Two To addresses of 10 and 12 characters add 35 and 24 + 15 + 6 = 45, together
    // 80.
    auto addressCost = [&](const std::vector<std::string>& list, bool twice) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            size += (twice ? 2 : 1) * len(list[i]) + 15;
            if (i > 0) size += 6;
        }
    };
    addressCost(toList_, true);
    for (const auto& n : toNames_) size += len(n) + 11;
    addressCost(ccList_, true);
    for (const auto& n : ccNames_) size += len(n) + 11;
    addressCost(bccList_, false);
    if (!fromDisplayName_.empty()) size += len(fromDisplayName_) + 3;
    size += len(from_);
    if (!replyTo_.empty()) size += len(replyTo_) + 14;
    size += len(subject_) + len(message_);
    if (encodeType_ == 0) {
        size += 64;
        if (!contentBase_.empty() && asHtml_) size += len(contentBase_) + 18;
        if (receipt_) size += 36 + len(fromDisplayName_) + len(from_);
    }
    if (attachmentCount_ > 0) {
        long s = attachmentSizeTotal_, n = attachmentNameTotal_, a = attachmentCount_;
        if (encodeType_ == 0) {
            // Base64 turns 57 bytes into one 76-character line, so s / 57 lines each add a CRLF.
            // Names count twice because each part carries both name and filename. One 5700-byte
            // file with a 10-character name adds 7600 + 200 + 20 + 182 + 332 = 8334.
            size += 4 * s / 3 + 2 * (s / 57) + 2 * n + 182 * a + 332;
        } else {
            // A full UU line holds 45 bytes and adds three more characters: its length character
            // and CRLF. The name counts once, for the "begin" line.
            size += 4 * s / 3 + 3 * (s / 45) + n + 20 * a;
        }
    }
    return size;
}

// Pairs addresses and names by index; names may be shorter than list. An entry without a name
// shows its address in that place, giving "addr <addr>". An empty list gives an empty string,
// which writeMessage uses to leave out Cc.
std::string clsSendMail::addressHeader(const std::vector<std::string>& list,
                                       const std::vector<std::string>& names) const {
    std::string value;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each further address goes on a folded line. The tab is needed, since a header line that
        // does not start with white space would be read as a new header.
        if (i) value += ", \r\n\t";
        const std::string name = i < names.size() ? names[i] : std::string();
        if (!name.empty()) {
            value += EncodeHeaderText(name, true);
        } else {
            std::string trimmed = list[i];
            // For an entry of spaces alone the search returns npos, and erase then empties the
            // whole string.
            trimmed.erase(0, trimmed.find_first_not_of(' '));
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            value += EncodeHeaderText(trimmed, true);
        }
        value += " <" + list[i] + ">";
    }
    return value;
}

// Blocks until no more than 4096 bytes are pending. Each change in BytesPending starts a new
// deadline, so messageTimeout_ limits the time without progress, not the total: a slow but moving
// connection never times out. False means a timeout or an abort.
bool clsSendMail::drainSocket() {
    while (BytesPending > 4096) {
        long noted = BytesPending;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(messageTimeout_);
        while (BytesPending == noted && BytesPending >= 4096) {
            if (std::chrono::steady_clock::now() >= deadline) {
                RaiseTimeoutFailure();
                return false;
            }
            // Nothing in this loop changes BytesPending or SendAborted; both have to change while
            // events run or during the short sleep.
            if (SendAborted) return false;
            ui::DoEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return !SendAborted;
}

// Streams one file through out in blocks, as base64 for encoding 0 and as UU lines for 1, so
// memory use does not grow with the file. An empty file writes nothing and succeeds. With toSocket
// false, the connection checks, waits and failure event are skipped.
bool clsSendMail::SendAttachmentFile(const AttachmentRef& attachment, int encoding,
                                     const std::function<void(std::string_view)>& out,
                                     bool toSocket) {
    std::ifstream file(attachment.path, std::ios::binary);
    // Records the text before raising the failure, so the error is already stored when the event
    // runs. It returns false so that callers can return its result directly.
    auto fail = [&](const std::string& text) {
        AddMailError(text);
        if (toSocket) RaiseMailFailure();
        SendAborted = true;
        return false;
    };
    if (!file) return fail("The file you tried to attach cannot be read: " + attachment.name);
    // The length is measured once. Bytes appended later are not sent, and a file that shrinks
    // meanwhile fails at the read.
    file.seekg(0, std::ios::end);
    long remaining = static_cast<long>(file.tellg());
    file.seekg(0);
    auto connected = [&] { return !toSocket || sckMail_->State() == net::sckConnected; };
    if (encoding == 0) {
        std::string block;
        while (remaining > 0) {
            // Cleared before the block goes out, so a completion signalled during out is not lost
            // before WaitForReply looks for it.
            ChunkSent = false;
            // Blocks are encoded one at a time, so kBase64Block must be a multiple of 3; otherwise
            // padding would appear in the middle of the data.
            std::size_t size = static_cast<std::size_t>(std::min<long>(remaining, kBase64Block));
            block.resize(size);
            if (!file.read(block.data(), static_cast<std::streamsize>(size))) {
                return fail("The file you tried to attach cannot be read: " + attachment.name);
            }
            if (!connected()) return fail("Socket not Open");
            out(EncodeBase64Bytes(block));
            remaining -= static_cast<long>(size);
            if (toSocket) WaitForReply(ChunkSent, 2, false);
            if (SendAborted) return false;
        }
    } else if (encoding == 1) {
        std::string block;
        int lines = 0;
        while (remaining > 0) {
            std::size_t size = static_cast<std::size_t>(std::min<long>(remaining, kUULineBytes));
            block.resize(size);
            if (!file.read(block.data(), static_cast<std::streamsize>(size))) {
                return fail("The file you tried to attach cannot be read: " + attachment.name);
            }
            if (!connected()) return fail("Socket not Open");
            // A UU line starts with its byte count plus 32, so a last block of 14 bytes starts
            // with character 46, a dot.
            std::string line = EncodeUULine(block);
            // A line that begins with "." (a short last block) is dot-stuffed
            // so the server does not take its dot away.
            if (!line.empty() && line[0] == '.') line.insert(0, ".");
            out(line + "\r\n");
            remaining -= static_cast<long>(size);
            // UU lines do not wait for ChunkSent. Events get a turn every 50 lines, and
            // writeMessage drains the queue after the whole file.
            if (toSocket && ++lines % 50 == 0) ui::DoEvents();
            if (SendAborted) return false;
        }
    }
    return true;
}

// Writes the message in wire order through out, so a socket and any other sink get the same
// layout. False means an attachment or the drain failed after part of the message had already gone
// out; the caller cannot resume it.
bool clsSendMail::writeMessage(const std::function<void(std::string_view)>& out, bool toSocket) {
    auto line = [&out](const std::string& text) { out(text + "\r\n"); };
    bool mime = encodeType_ == 0;
    bool multipart = mime && attachmentCount_ > 0;
    bool related = relatedFlag_ && attachmentCount_ > 0;
    std::string boundary;
    if (multipart) {
        long days = 0;
        double fraction = 0;
        oleDateNow(days, fraction);
        // The boundary is the day number and the day fraction times 100000000, both in hex. At
        // 18:00 the second part is 75000000, "047868C0"; even a full day, 100000000, fits in eight
        // digits.
        boundary = "----_=_NextPart_000_" + hex8(static_cast<unsigned long long>(days)) + "." +
                   hex8(static_cast<unsigned long long>(std::nearbyint(fraction * 100000000.0)));
    }
    std::string fromValue;
    std::string trimmedName = fromDisplayName_;
    // The trimmed copy only decides whether there is a name: one made of spaces counts as none.
    // The untrimmed name is what gets encoded.
    trimmedName.erase(0, trimmedName.find_first_not_of(' '));
    if (!trimmedName.empty()) {
        fromValue = EncodeHeaderText(fromDisplayName_, true);
    } else {
        fromValue = EncodeHeaderText(from_, true);
    }
    fromValue += " <" + from_ + ">";

    // The message text goes out in the character set its label names.
    const WireText body = wireText(message_);
    line("Message-ID: <" + GetMessageID() + ">");
    line("From: " + fromValue);
    line("To: " + addressHeader(toList_, toNames_));
    std::string ccValue = addressHeader(ccList_, ccNames_);
    if (!ccValue.empty()) line("Cc: " + ccValue);
    line("Subject: " + EncodeHeaderText(subject_, false));
    if (!replyTo_.empty()) line("Reply-to: <" + replyTo_ + ">");
    line("Date: " + GetRFC822Date());
    // UU messages get none of these headers, so priority, receipt request and character set reach
    // the recipient only in MIME mode.
    if (mime) {
        line("MIME-Version: 1.0");
        if (priority_ != 3) {
            line("X-Priority: " + std::to_string(priority_));
            line("X-MSMail-Priority: " + priorityText_);
        }
        if (receipt_) line("Disposition-Notification-To: " + fromValue);
        if (multipart) {
            line(related ? "Content-Type: multipart/related;" : "Content-Type: multipart/mixed;");
            line("\tboundary=\"" + boundary + "\"");
            // This blank line ends the message headers. The sentence after it is preamble, which
            // MIME readers skip, and the first delimiter opens the text part. The Content-Type
            // lines below then belong to that part; without attachments they are headers of the
            // message itself.
            line("");
            line("This is a multi-part message in MIME format.");
            line("");
            line("--" + boundary);
        }
        line(std::string("Content-Type: ") + (asHtml_ ? "text/html;" : "text/plain;"));
        line("\tcharset=\"" + body.charset + "\"");
        line(std::string("Content-Transfer-Encoding: ") + (message8Bit_ ? "8bit" : "7bit"));
        if (asHtml_ && !contentBase_.empty()) line("Content-Base: \"" + contentBase_ + "\"");
    }
    line("");
    line(body.bytes);
    if (attachmentCount_ > 0) line("");
    // The count is held apart from the vector, so both limits are checked before indexing.
    for (int i = 0; i < attachmentCount_ && i < static_cast<int>(attachments_.size()); ++i) {
        const AttachmentRef& a = attachments_[static_cast<std::size_t>(i)];
        if (Status)
            Status(std::string(a.embedded ? "Sending Embedded File, " : "Sending Attachment, ") +
                   a.name + "...");
        if (!mime) {
            line("begin 600 " + a.name);
            if (!SendAttachmentFile(a, 1, out, toSocket)) return false;
            line("end");
        } else {
            line("--" + boundary);
            line("Content-Type: " + GetContentType(a.name, "application/octet-stream") + ";");
            line("\tname=\"" + a.name + "\"");
            line("Content-Transfer-Encoding: base64");
            line("Content-Disposition: attachment;");
            line("\tfilename=\"" + a.name + "\"");
            // The ID is the bare file name, so an HTML body shows the file by referring to "cid:"
            // plus that name. It is written only inside multipart/related.
            if (a.embedded && related) line("Content-ID: <" + a.name + ">");
            line("");
            if (!SendAttachmentFile(a, 0, out, toSocket)) return false;
            line("");
        }
        // Draining before the next file keeps the queue from building up across attachments.
        if (toSocket && !drainSocket()) return false;
    }
    // The trailing "--" marks the end of the last part; without it a reader cannot tell a complete
    // message from one cut short.
    if (multipart) line("--" + boundary + "--");
    return true;
}

}  // namespace tds::mail
