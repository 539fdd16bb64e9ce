// The client's properties, their checks, the error collection, the settings
// store and the host checks.
#include "mail/send_mail.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "mail/mx_query.h"
#include "platform/net/icmp_echo.h"
#include "platform/net/resolver.h"
#include "platform/net/tcp_socket.h"
#include "platform/os/settings_store.h"
#include "platform/vb/strings.h"

namespace tds::mail {

namespace {

// The top-level domains the address check knew by name. Any other final
// label of 2 to 63 letters is accepted as well (newer top-level domains).
constexpr std::string_view kTopLevelDomains =
    "AERO BIZ COM COOP EDU GOV INFO INT MIL MUSEUM NAME NET ORG PRO AC AD AE AF AG AI AL AM AN "
    "AO AQ AR AS AT AU AW AZ BA BB BD BE BF BG BH BI BJ BM BN BO BR BS BT BV BW BY BZ CA CC CD "
    "CF CG CH CI CK CL CM CN CO CR CU CV CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ "
    "FK FM FO FR GA GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE "
    "IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS "
    "LT LU LV LY MA MC MD MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG "
    "NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE RO RU RW SA SB SC "
    "SD SE SG SH SI SJ SK SL SM SN SO SR ST SV SY SZ TC TD TF TG TH TJ TK TM TN TO TP TR TT TV "
    "TW TZ UA UG UK UM US UY UZ VA VC VE VG VI VN VU WF WS YE YT YU ZA ZM ZW";

// Gives a non-negative number a leading blank and a negative one its sign: 25 becomes " 25" and -1
// becomes "-1". storedNumber trims the blank when the setting is read back. Keep the form stable,
// since SaveMailSetting compares texts exactly and would take "25" for a change from " 25".
std::string signedText(long v) {
    return v >= 0 ? " " + std::to_string(v) : std::to_string(v);
}

// A number read from a stored text: surrounding blanks allowed, else 0.
long storedNumber(const std::string& text) {
    std::string t = vb::Trim(text);
    // A flag can be held as a word or as a number: the default for UseAuthentication is "False",
    // while its setter writes -1 or 0. Mapping True to -1 makes both forms give the same value.
    if (vb::EqualsIgnoreCase(t, "True")) return -1;
    if (vb::EqualsIgnoreCase(t, "False")) return 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // The whole text must be a number. "25" stops at the terminator and gives 25, while "25x"
    // stops at the x and gives 0. An empty text also gives 0.
    return end && *end == '\0' ? v : 0;
}

bool hasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Without the cast, a byte of 128 or more could be a negative char and count as below 32.
        // With it, UTF-8 text passes, and only 0 to 31 (tab included) and 127 are refused.
        auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
}

// Builds the local offset from UTC as sign, hours and minutes. At five and a half hours ahead,
// tm_gmtoff is 19800, so bias is -330, hours is -330 / -60 = 5 and minutes is 30, giving "+0530".
// At five hours behind, bias is 300 and hours is -5, giving "-0500".
std::string computeZoneText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    long bias = -local.tm_gmtoff / 60;  // minutes, UTC minus local time
    long hours = bias / -60;
    long minutes = std::labs(bias % 60);
    char text[64];
    std::snprintf(text, sizeof text, "%s%02ld%02ld", hours < 0 ? "-" : "", std::labs(hours),
                  minutes);
    std::string zone = text;
    if (zone.find('-') == std::string::npos) zone.insert(0, "+");
    return zone;
}

}  // namespace

// Stored settings are read only if PersistentSettings is on, and go straight into the fields. The
// setters are bypassed, so no host lookup or address check runs here and nothing is written back.
// The socket's handlers capture this object, which owns the socket, so the client has to stay at
// its address while the socket lives.
clsSendMail::clsSendMail() : sckMail_(std::make_unique<net::TcpSocket>()) {
    persistent_ = static_cast<int>(storedNumber(GetMailSetting("PersistentSettings", "0")));
    if (persistent_ != 0) {
        from_ = GetMailSetting("From", "");
        fromDisplayName_ = GetMailSetting("FromDisplayName", "");
        pop3Host_ = GetMailSetting("Pop3Host", "");
        smtpHost_ = GetMailSetting("RemoteHost", "");
        smtpPort_ = static_cast<int>(storedNumber(GetMailSetting("RemotePort", "25")));
        hostValidation_ = static_cast<int>(storedNumber(GetMailSetting("SMTPHostValidation", "3")));
        emailValidation_ = static_cast<int>(storedNumber(GetMailSetting("EmailValidation", "1")));
        connectTimeout_ = static_cast<int>(storedNumber(GetMailSetting("ConnectTimeout", "40")));
        messageTimeout_ = static_cast<int>(storedNumber(GetMailSetting("MessageTimeout", "60")));
        connectRetry_ = static_cast<int>(storedNumber(GetMailSetting("ConnectRetry", "4")));
        encodeType_ = static_cast<int>(storedNumber(GetMailSetting("EncodeType", "0")));
        username_ = GetMailSetting("Username", "");
        useAuthentication_ = storedNumber(GetMailSetting("UseAuthentication", "False")) != 0;
        usePopAuthentication_ = storedNumber(GetMailSetting("UsePopAuthentication", "False")) != 0;
        maxRecipients_ = static_cast<int>(storedNumber(GetMailSetting("MaxRecipients", "100")));
    }
    // storedNumber turns an unreadable limit into 0, so this also covers a damaged setting, not
    // just a zero or negative one.
    if (maxRecipients_ <= 0) maxRecipients_ = 100;
    // The zone is worked out once for the client's life; a later change of the machine's offset is
    // not picked up here.
    zoneText_ = computeZoneText();

    // The two flags part ways at the close: onClose clears SocketConnected but leaves
    // ConnectionMade set. A connection made and lost between two looks at the socket can so still
    // be told from one that was never made.
    sckMail_->onConnect = [this] { SocketConnected = ConnectionMade = true; };
    sckMail_->onClose = [this] { SocketConnected = false; };
    sckMail_->onDataArrival = [this](long) { onDataArrival(); };
    sckMail_->onError = [this](int, const std::string& description) {
        // Once the server has answered QUIT, the end of the connection (also
        // one without TLS's closing message) is no failure of the message.
        if (quitSent_ && ReplyReceived) return;
        // A connection that could not be made, or was lost, names what it
        // was made to; the run does not try that server again.
        AddMailError(serverFailed(description, connecting_ ? ServerFailure::NoConnection
                                                           : ServerFailure::ConnectionLost));
        // The error has to be in the list before the failure is raised, so the two calls keep this
        // order.
        RaiseMailFailure();
    };
    // Runs as parts of the message leave the socket. BytesSent is a running sum of the parts
    // reported, and the percentage is taken against EstimatedSize; with no estimate it stays 0.
    sckMail_->onSendProgress = [this](long bytesSent, long bytesRemaining) {
        BytesSent += bytesSent;
        ChunkSent = true;
        int percent = 0;
        if (EstimatedSize > 0) {
            double exact =
                static_cast<double>(BytesSent) / static_cast<double>(EstimatedSize) * 100.0;
            // Rounds to the nearest whole percent: 1510 of 4000 bytes is 37.75 and shows as 38.
            percent = static_cast<int>(std::nearbyint(exact));
        }
        // The size is an estimate, so the bytes sent can exceed it; 4100 of 4000 would otherwise
        // show as 103.
        percent = std::min(percent, 100);
        // Small parts often leave the whole percentage unchanged, so Progress is raised only when
        // it moves. LastPercent is updated even if the socket is no longer connected and no event
        // goes out.
        if (percent != LastPercent) {
            LastPercent = percent;
            if (sckMail_->State() == net::sckConnected && Progress) Progress(percent);
        }
        BytesPending = bytesRemaining;
    };
}

// Closes a connection that is still open. Status and SendFailed are cleared first because
// CloseConnection could otherwise call back into an owner that is itself being destroyed.
clsSendMail::~clsSendMail() {
    if (sckMail_ && sckMail_->State() != net::sckClosed) {
        // No events go out of a client that is going away.
        Status = nullptr;
        SendFailed = nullptr;
        // A destructor is noexcept by default, so an exception leaving it would end the process.
        // One thrown while closing is dropped.
        try {
            CloseConnection();
        } catch (...) {
        }
    }
}

// ---- error collection ------------------------------------------------------

void clsSendMail::AddMailError(std::string_view text) {
    // Each text is held once, compared without regard to case, so a setter that fails twice with
    // the same text leaves one entry.
    for (const auto& held : errors_) {
        if (vb::EqualsIgnoreCase(held, text)) return;
    }
    errors_.emplace_back(text);
}

// The text itself is the key: a setter clears its earlier error by passing the wording it was
// added with. If the two wordings differ, the error stays after the value has been corrected.
// Removing a text that is not held does nothing.
void clsSendMail::RemoveMailError(std::string_view text) {
    errors_.erase(
        std::remove_if(errors_.begin(), errors_.end(),
                       [&](const std::string& held) { return vb::EqualsIgnoreCase(held, text); }),
        errors_.end());
}

// ---- lists -----------------------------------------------------------------

std::vector<std::string> clsSendMail::splitList(std::string_view value) const {
    // An empty value gives an empty list, not a list with one empty entry; callers rely on this to
    // tell that nothing was set.
    std::vector<std::string> out;
    if (value.empty()) return out;
    // With no delimiter set, splitting is off and the whole value is one entry.
    if (delimiter_.empty()) {
        out.emplace_back(value);
        return out;
    }
    char d = delimiter_[0];
    // Case is ignored, so a letter used as the delimiter splits at both its forms.
    auto same = [d](char c) {
        return std::toupper(static_cast<unsigned char>(c)) ==
               std::toupper(static_cast<unsigned char>(d));
    };
    std::string current;
    for (char c : value) {
        if (same(c)) {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece has no delimiter after it and is added here. Empty pieces are kept: "a;b;"
    // with the delimiter ";" gives "a", "b" and "", and ValidateAddressList then refuses that last
    // entry.
    out.push_back(current);
    return out;
}

// Puts a list back into one text with the delimiter in force now, which need not be the one the
// list was split with.
std::string clsSendMail::joinList(const std::vector<std::string>& list) const {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += delimiter_;
        out += list[i];
    }
    return out;
}

// Cleans the entries in place: outer blanks first, then CR LF pairs, then tabs. "Asha\r\n\tRao"
// becomes "AshaRao", with nothing put where the characters were.
void clsSendMail::StripControlChars(std::vector<std::string>& list) {
    for (auto& entry : list) {
        entry = vb::Trim(entry);
        std::string out;
        for (std::size_t i = 0; i < entry.size(); ++i) {
            if (entry[i] == '\r' && i + 1 < entry.size() && entry[i + 1] == '\n') {
                // Steps over the LF; the loop's own increment then moves past the pair.
                ++i;
                continue;
            }
            out += entry[i];
        }
        out.erase(std::remove(out.begin(), out.end(), '\t'), out.end());
        entry = out;
    }
}

void clsSendMail::ValidateAddressList(std::string_view listText, std::string_view errorText) {
    // The old error goes first, so a corrected value clears it, and so does switching the check
    // off before setting the value again.
    RemoveMailError(errorText);
    if (emailValidation_ != 1) return;
    // One bad entry is enough, as the error text covers the whole list. An empty value has no
    // entries and adds no error here.
    for (const auto& entry : splitList(listText)) {
        if (!IsValidEmailAddress(entry)) {
            AddMailError(errorText);
            return;
        }
    }
}

// The list is stored whether or not it passes; a failed check shows only in the collected errors.
// The check reads the value as given, not the stripped list, so with checking on an address
// followed by CR LF is reported although the stored entry has lost them.
void clsSendMail::Recipient(std::string_view NewValue) {
    toList_ = splitList(NewValue);
    StripControlChars(toList_);
    ValidateAddressList(NewValue, "Missing or Invalid Recipient E-mail Address");
}
void clsSendMail::RecipientDisplayName(std::string_view NewValue) {
    toNames_ = splitList(NewValue);
    StripControlChars(toNames_);
}
void clsSendMail::CcRecipient(std::string_view NewValue) {
    ccList_ = splitList(NewValue);
    StripControlChars(ccList_);
    ValidateAddressList(NewValue, "Invalid Cc: Recipient E-mail Address");
}
void clsSendMail::CcDisplayName(std::string_view NewValue) {
    ccNames_ = splitList(NewValue);
    StripControlChars(ccNames_);
}
void clsSendMail::BccRecipient(std::string_view NewValue) {
    bccList_ = splitList(NewValue);
    StripControlChars(bccList_);
    ValidateAddressList(NewValue, "Invalid Bcc: Recipient E-mail Address");
}

// ---- checks ----------------------------------------------------------------

bool clsSendMail::IsValidEmailAddress(std::string_view AddressString) const {
    // A control character (CR, LF, NUL, ...) could end a command line early
    // and start another: no address holding one is valid.
    if (hasControlCharacter(AddressString)) return false;
    // Exactly one @ is wanted: none, or a second one after the first, refuses the address.
    std::size_t at = AddressString.find('@');
    if (at == std::string_view::npos || AddressString.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    // Characters that would end the angle brackets of the envelope.
    if (AddressString.find_first_of("<>") != std::string_view::npos) return false;
    // The part after the @ follows the same rules as a host name, so "asha@localhost" is refused
    // for having one label, while a numeric address after the @ is accepted. No lookup is made.
    return IsValidHost(AddressString.substr(at + 1));
}

// Splits at the dots and needs four parts that each read as a whole number, with blanks around a
// part allowed. "1.2.3" has three parts and fails.
bool clsSendMail::IsIPAddress(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == '.') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    if (parts.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        std::string t = vb::Trim(parts[i]);
        // strtol reads an empty text as 0 with nothing left over, so without this test "1..2.3"
        // would pass as four numbers.
        if (t.empty()) return false;
        char* end = nullptr;
        long v = std::strtol(t.c_str(), &end, 10);
        if (!end || *end != '\0') return false;
        // The first part has a lower limit than the others: 240 is refused there but passes in the
        // other three.
        if (v > (i == 0 ? 239 : 255)) return false;
    }
    return true;
}

// Judges the form of a name only; whether it resolves or answers is left to the other modes of
// setHost. The work is done on a trimmed copy in capitals, so the caller's text is unchanged.
bool clsSendMail::IsValidHost(std::string_view text) const {
    std::string host = vb::UCase(vb::Trim(text));
    if (host.empty()) return false;
    if (hasControlCharacter(host)) return false;
    // This has to come before the look at the last label, because a numeric address ends in digits
    // and would fail the letters test.
    if (IsIPAddress(host)) return true;
    std::size_t lastDot = host.rfind('.');
    if (lastDot == std::string::npos) return false;  // one label
    std::string last = host.substr(lastDot + 1);
    bool letters = !last.empty() && std::all_of(last.begin(), last.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0;
    });
    // "mail.example.in" ends in IN, two letters, and is accepted here without a look at the table.
    if (letters && last.size() >= 2 && last.size() <= 63) return true;
    return kTopLevelDomains.find(last) != std::string_view::npos;
}

// Shared by both host properties. hostValidation_ picks the check: 1 looks at the form, 2 pings, 3
// resolves the name, and other values check only for control characters. A refused value leaves
// the member and the stored setting as they were and adds errorText; an accepted one clears that
// error. An empty value passes in every mode and so empties the member.
void clsSendMail::setHost(std::string_view NewValue, std::string& member, const char* key,
                          const char* errorText) {
    std::string value(NewValue);
    // NULs are dropped before the control character test, so a name padded with them is accepted
    // without its padding.
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
    bool passes = true;
    if (!value.empty()) {
        // A host name never holds a control character, whatever the mode.
        if (hasControlCharacter(value)) {
            passes = false;
        } else if (hostValidation_ == 1) {
            passes = IsValidHost(value);
        } else if (hostValidation_ == 2) {
            // Ping writes the replying address over its first argument, so it is given a copy. On
            // success that address, not the name, becomes the host that is stored and used.
            std::string address = value, rtt, size;
            bool match = false;
            passes = Ping(address, rtt, size, match);
            if (passes) value = address;
        } else if (hostValidation_ == 3) {
            // The lookup only proves that the name resolves. The name itself is kept and the
            // address found is discarded.
            passes = !GetIPAddress(value).empty();
        }
    }
    if (passes) {
        SaveMailSetting(key, value);
        RemoveMailError(errorText);
        member = value;
    } else {
        AddMailError(errorText);
    }
}

void clsSendMail::SMTPHost(std::string_view NewValue) {
    setHost(NewValue, smtpHost_, "RemoteHost", "Invalid or Missing SMTP Host Name");
}
void clsSendMail::POP3Host(std::string_view NewValue) {
    setHost(NewValue, pop3Host_, "Pop3Host", "Invalid or Missing POP3 Host Name");
}

void clsSendMail::SMTPHostValidation(int NewValue) {
    hostValidation_ = NewValue;
    SaveMailSetting("SMTPHostValidation", signedText(NewValue));
    // The SMTP host already held is checked again under the new mode, which may mean a ping or a
    // lookup here. If it fails, the host stays and the error is added. Setting the mode before the
    // host avoids checking it twice.
    if (!smtpHost_.empty()) SMTPHost(std::string(smtpHost_));
}

// A port outside 1 to 65535 leaves the former port in use and is recorded as an error; the next
// valid port clears that error.
void clsSendMail::SMTPPort(int NewValue) {
    if (NewValue >= 1 && NewValue <= 65535) {
        smtpPort_ = NewValue;
        RemoveMailError("Invalid Remote Port");
        SaveMailSetting("RemotePort", signedText(NewValue));
    } else {
        AddMailError("Invalid Remote Port");
    }
}

void clsSendMail::ConnectRetry(int NewValue) {
    if (NewValue >= 1 && NewValue <= 20) connectRetry_ = NewValue;
    SaveMailSetting("ConnectRetry", signedText(NewValue));
}
void clsSendMail::ConnectTimeout(int NewValue) {
    if (NewValue >= 1 && NewValue <= 120) connectTimeout_ = NewValue;
    SaveMailSetting("ConnectTimeout", signedText(NewValue));
}
void clsSendMail::MessageTimeout(int NewValue) {
    messageTimeout_ = std::abs(NewValue);
    SaveMailSetting("MessageTimeout", signedText(NewValue));
}
void clsSendMail::MaxRecipients(int NewValue) {
    // A negative limit counts by its size, so -50 is held as 50, and 50 is also what is saved.
    maxRecipients_ = std::abs(NewValue);
    SaveMailSetting("MaxRecipients", std::to_string(maxRecipients_));
}
void clsSendMail::EmailAddressValidation(int NewValue) {
    emailValidation_ = NewValue;
    SaveMailSetting("EmailValidation", signedText(NewValue));
}
void clsSendMail::EncodeType(int NewValue) {
    encodeType_ = NewValue;
    SaveMailSetting("EncodeType", signedText(NewValue));
}
void clsSendMail::from(std::string_view NewValue) {
    // The field gets the trimmed address, while the setting and the check take the value as it was
    // given.
    from_ = vb::Trim(NewValue);
    SaveMailSetting("From", NewValue);
    ValidateAddressList(NewValue, "Missing or Invalid Sender E-mail Address");
}
void clsSendMail::FromDisplayName(std::string_view NewValue) {
    fromDisplayName_ = vb::Trim(NewValue);
    SaveMailSetting("FromDisplayName", NewValue);
}
void clsSendMail::ReplyToAddress(std::string_view NewValue) {
    replyTo_ = vb::Trim(NewValue);
}
void clsSendMail::UseAuthentication(bool NewValue) {
    useAuthentication_ = NewValue;
    // The flag is stored as a number, which the constructor reads back as true when it is not 0.
    SaveMailSetting("UseAuthentication", NewValue ? "-1" : "0");
}
void clsSendMail::UsePopAuthentication(bool NewValue) {
    usePopAuthentication_ = NewValue;
    SaveMailSetting("UsePopAuthentication", NewValue ? "-1" : "0");
}
void clsSendMail::Username(std::string_view NewValue) {
    username_ = NewValue;
    SaveMailSetting("Username", NewValue);
}
void clsSendMail::PersistentSettings(bool NewValue) {
    // When persistence is switched on, the field has to be set first, since SaveMailSetting writes
    // nothing while it is 0. Properties set before that moment are not saved by this call; they
    // are written when they are next set.
    persistent_ = NewValue ? -1 : 0;
    SaveMailSetting("PersistentSettings", NewValue ? "-1" : "0");
}
void clsSendMail::Delimiter(std::string_view NewValue) {
    // Only the first character counts, and an empty value turns splitting off. Lists already set
    // are not split again, so the delimiter has to be set before the properties that use it.
    delimiter_ = NewValue.empty() ? std::string() : std::string(1, NewValue[0]);
}
void clsSendMail::Priority(int NewValue) {
    priority_ = NewValue;
    if (NewValue == 1) priorityText_ = "High";
    if (NewValue == 3) priorityText_ = "Normal";
    if (NewValue == 5) priorityText_ = "Low";
}

void clsSendMail::ContentBase(std::string_view NewValue) {
    if (NewValue.empty()) {
        contentBase_.clear();
        return;
    }
    std::string v(NewValue);
    // Done before the search for the scheme, so "http:\\" is recognised and does not get a second
    // one.
    std::replace(v.begin(), v.end(), '\\', '/');
    if (vb::UCase(v).find("HTTP://") == std::string::npos) v.insert(0, "http://");
    // back() needs a text that is not empty, which the early return above ensures.
    if (v.back() != '/') v += '/';
    contentBase_ = v;
}

void clsSendMail::Message(std::string_view NewValue) {
    message_ = NormalizeMessageText(NewValue);
    // Judged on the normalized text held in message_, not on the caller's, so the two fields have
    // to be set together and in this order.
    message8Bit_ = is8Bit(message_);
}

// Replaces the whole list of attachments and adds up their sizes and name lengths. The count and
// totals are reset before the early return, so an empty value detaches everything even though
// attachments_ keeps its old entries.
void clsSendMail::Attachment(std::string_view NewValue) {
    std::vector<std::string> paths = splitList(NewValue);
    attachmentCount_ = static_cast<int>(paths.size());
    attachmentSizeTotal_ = 0;
    attachmentNameTotal_ = 0;
    RemoveMailError("The file you tried to attach does not exist");
    if (paths.empty()) return;
    attachments_.assign(paths.size(), AttachmentRef{});
    // Each path is stored before any file is looked at, so Attachment() gives back the full list
    // even when a file turns out to be missing.
    for (std::size_t i = 0; i < paths.size(); ++i) attachments_[i].path = paths[i];
    for (std::size_t i = 0; i < paths.size(); ++i) {
        struct stat info {};
        // Only a regular file is accepted; a directory counts as not existing. stat follows links,
        // so a link to a regular file passes.
        if (::stat(paths[i].c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            AddMailError("The file you tried to attach does not exist");
            // The first missing file ends the pass. With three paths and the second missing, only
            // the first has a name and is in the totals, while the count stays 3.
            break;
        }
        // Both separators count, so a path written with backslashes also gives just its file name:
        // "out\slip.pdf" gives "slip.pdf".
        std::size_t slash = paths[i].find_last_of("/\\");
        attachments_[i].name = slash == std::string::npos ? paths[i] : paths[i].substr(slash + 1);
        attachmentSizeTotal_ += static_cast<long>(info.st_size);
        attachmentNameTotal_ += static_cast<long>(attachments_[i].name.size());
    }
}

std::string clsSendMail::Attachment() const {
    std::string out;
    // attachmentCount_ decides how many entries are current, because setting an empty value resets
    // the count without clearing attachments_.
    for (int i = 0; i < attachmentCount_ && i < static_cast<int>(attachments_.size()); ++i) {
        if (i) out += delimiter_;
        out += attachments_[static_cast<std::size_t>(i)].path;
    }
    return out;
}

// ---- settings store ---------------------------------------------------------

std::string clsSendMail::GetMailSetting(const char* key, const char* defaultValue) const {
    // A store that throws gives the default, so the constructor can still build a working client.
    try {
        return os::GetSetting(kSettingsApp, "Settings", key, defaultValue);
    } catch (...) {
        return defaultValue;
    }
}

void clsSendMail::SaveMailSetting(const char* key, std::string_view text) const {
    if (persistent_ == 0) return;
    // A failed read or write is dropped: the property still holds for this client and is merely
    // not remembered for the next.
    try {
        // A run sets every property for each mail, mostly to what is stored
        // already: only a change is written (each write is flushed to disk).
        // (The default read stands for a key not stored; no property holds it.)
        constexpr std::string_view kNotStored = "\x01\x02";
        if (os::GetSetting(kSettingsApp, "Settings", key, kNotStored) == text) return;
        os::SaveSetting(kSettingsApp, "Settings", key, text);
    } catch (...) {
    }
}

// ---- content types, names, echo -------------------------------------------------

std::string clsSendMail::GetContentType(std::string_view strFile,
                                        std::string_view strDefault) const {
    // Only what follows the last dot counts: "slips.tar.zip" is looked up as "zip". A name with no
    // dot, or with nothing after it, gets the default.
    std::size_t dot = strFile.rfind('.');
    if (dot == std::string_view::npos || dot + 1 >= strFile.size()) return std::string(strDefault);
    std::string extension(strFile.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, const char*> known[] = {
        {"pdf", "application/pdf"}, {"rtf", "application/rtf"},
        {"txt", "text/plain"},      {"htm", "text/html"},
        {"html", "text/html"},      {"gif", "image/gif"},
        {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},
        {"png", "image/png"},       {"xls", "application/vnd.ms-excel"},
        {"zip", "application/zip"}};
    // These types are looked at before the system's table, so they are the same on each machine.
    for (const auto& [ext, type] : known) {
        if (extension == ext) return type;
    }
    // The system's table of types by extension.
    std::ifstream types("/etc/mime.types");
    std::string line;
    // If the table cannot be opened, the first read fails and the default is returned.
    while (std::getline(types, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string type, ext;
        // Each line holds a type followed by its extensions, if any. A type with none leaves the
        // inner loop at once, and the first line listing the extension wins.
        words >> type;
        while (words >> ext) {
            if (ext == extension) return type;
        }
    }
    return std::string(strDefault);
}

std::string clsSendMail::GetIPHost() const {
    return net::localHostName();
}

std::string clsSendMail::GetIPAddress(std::string_view sHostName) const {
    std::string name = vb::Trim(sHostName);
    // An empty name asks for this machine's own address.
    if (sHostName.empty()) name = GetIPHost();
    // setHost and Ping both take an empty result to mean that the name could not be resolved.
    return net::resolveIPv4(name);
}

bool clsSendMail::Ping(std::string& Address, std::string& RoundTripTime, std::string& DataSize,
                       bool& DataMatch) {
    // A numeric address is used as it stands, so no lookup is made for it.
    std::string target = IsIPAddress(Address) ? Address : GetIPAddress(Address);
    if (target.empty()) return false;
    // Seeded once and shared by all clients, so each ping goes on with the sequence and carries
    // different data.
    static std::mt19937 random{std::random_device{}()};
    // Starts at 1, so the 32 bytes of data hold no NUL.
    std::uniform_int_distribution<int> byte(1, 255);
    std::string data;
    for (int i = 0; i < 32; ++i) data += static_cast<char>(byte(random));
    net::EchoReply reply = net::icmpEcho(target, data, 255);
    // With no answer, the caller's four values are left untouched.
    if (!reply.sent || !reply.answered) return false;
    RoundTripTime = std::to_string(reply.roundTripMs);
    Address = reply.address;
    DataSize = std::to_string(reply.data.size()) + " bytes";
    // The comparison ignores case and is only a report to the caller: the result below does not
    // depend on it. A reply without data leaves DataMatch as the caller set it.
    if (!reply.data.empty()) DataMatch = vb::UCase(reply.data) == vb::UCase(data);
    // An answer from another address counts as a failure, but by now Address and the other values
    // have been overwritten. A caller that needs its own text afterwards has to pass a copy, as
    // setHost does.
    return reply.address == target;
}

// Looks up the mail host for a domain and tells its progress through Status if a handler is set. A
// query that fails with MxQueryError is reported there too and gives an empty result; other
// exceptions go on to the caller.
std::string clsSendMail::MXQuery(std::string_view IPDomain) {
    std::string domain = vb::Trim(IPDomain);
    if (Status)
        Status(domain.empty() ? "Performing MX Query" : "Performing MX Query, Domain: " + domain);
    try {
        return QueryMXHost(domain);
    } catch (const MxQueryError& e) {
        if (Status) Status(e.what());
        return {};
    }
}

}  // namespace tds::mail
