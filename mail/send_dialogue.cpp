// The client's connection and its dialogue with the server: POP3 login before
// SMTP, greeting, STARTTLS, AUTH LOGIN, envelope, message, QUIT.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <thread>

#include "mail/send_mail.h"
#include "platform/net/tcp_socket.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds::mail {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           vb::LCase(text.substr(0, prefix.size())) == vb::LCase(prefix);
}

// Whether a line of an EHLO reply names the extension `keyword`.
bool offersExtension(std::string_view reply, std::string_view keyword) {
    std::size_t start = 0;
    while (start < reply.size()) {
        std::size_t end = reply.find('\n', start);
        if (end == std::string_view::npos) end = reply.size();
        std::string_view line = reply.substr(start, end - start);
        // A reply line starts with a three-digit code and one separator, so "250-STARTTLS" is
        // compared from "STARTTLS" on. Only the start of that rest has to match, so parameters or
        // a '\r' behind the keyword do no harm.
        if (line.size() > 4 && startsWithNoCase(line.substr(4), keyword)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

void clsSendMail::letEventsRun() {
    ui::DoEvents();
}

// Runs events until `flag` turns true; false means a time-out, a lost connection or an abort.
// `flag` is a reference because handlers such as handleReply change the member behind it while
// this loop turns. It must be cleared before the command goes out, or an old reply would satisfy
// the wait. With `reportTimeout` false the caller reports the failure.
bool clsSendMail::WaitForReply(const bool& flag, int seconds, bool reportTimeout) {
    if (seconds < 1) {
        // A wait of no time cannot be met; when it stands for a reply the
        // send needs, that is a time-out like any other.
        if (flag) return true;
        if (reportTimeout) RaiseTimeoutFailure();
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // Tested ahead of the clock, the connection and SendAborted, so a reply seen on the last
        // turn still counts. A true result therefore does not rule out an abort, which callers
        // test separately.
        if (flag) return true;
        // A connection the server has ended brings no reply: waiting out the
        // time would only hold the run.
        const bool ended = !connecting_ && sckMail_->State() != net::sckConnected;
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            if (reportTimeout) RaiseTimeoutFailure();
            return false;
        }
        if (SendAborted) return false;
        letEventsRun();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void clsSendMail::sendCommand(std::string_view command) {
    sckMail_->SendData(std::string(command) + "\r\n");
}

// Joins the collected texts into one report and empties errors_, so they cannot turn up in the
// next one. failureRaised_ limits the event to one per send: a later failure still closes the
// connection and aborts, but its texts are dropped. Send and Connect reset that mark.
void clsSendMail::RaiseMailFailure() {
    std::string joined;
    for (const auto& text : errors_) joined += text + "\r\n";
    errors_.clear();
    if (!failureRaised_) {
        failureRaised_ = true;
        if (SendFailed) SendFailed(joined);
    }
    if (sckMail_->State() != net::sckClosed) CloseConnection();
    SendAborted = true;
}

void clsSendMail::RaiseTimeoutFailure() {
    // A server that does not answer within its time is treated as one that
    // cannot be reached: named, and not waited on again by the run.
    AddMailError(sckMail_->State() == net::sckConnected
                     ? serverFailed(kTimeoutText, ServerFailure::NoAnswer)
                     : serverFailed(kClosedText, ServerFailure::ConnectionLost));
    // After this close without a QUIT, RaiseMailFailure finds the socket closed and skips
    // CloseConnection, which could wait 2 more seconds on a silent server. The text above has to
    // be made first, since it depends on the connection's state.
    abandonConnection();
    RaiseMailFailure();
}

void clsSendMail::abandonConnection() {
    try {
        sckMail_->Close();
        replies_.clear();
    } catch (...) {
    }
}

// The Status text, the QUIT and the closing each have a try block of their own, so an exception in
// one of the first two does not keep the socket from being closed. Nothing is thrown to the
// caller, which lets RaiseMailFailure call this in the middle of a failure.
void clsSendMail::CloseConnection() {
    try {
        if (sckMail_->State() != net::sckClosed && Status) Status("Closing Connection...");
    } catch (...) {
    }
    try {
        // POP3 is left out because handleReply sends that QUIT itself, as the last command of the
        // login.
        if (sckMail_->State() == net::sckConnected && !inPop3_) {
            ReplyReceived = false;
            quitSent_ = true;
            sendCommand("QUIT");
            // Up to 2 seconds for the reply, also when the send has already
            // failed (the QUIT still goes out).
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!ReplyReceived && sckMail_->State() == net::sckConnected &&
                   std::chrono::steady_clock::now() < deadline) {
                letEventsRun();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    } catch (...) {
    }
    quitSent_ = false;
    try {
        sckMail_->Close();
        replies_.clear();
        letEventsRun();
    } catch (...) {
    }
}

// One arrival may complete several replies, which are handled one at a time. An exception from a
// handler is swallowed so that the replies after it still get their turn; the loop ends early when
// a handled reply has closed the connection.
void clsSendMail::onDataArrival() {
    if (sckMail_->State() != net::sckConnected) return;
    replies_.append(sckMail_->GetData());
    while (auto reply = replies_.next()) {
        try {
            handleReply(*reply);
        } catch (...) {
        }
        if (sckMail_->State() != net::sckConnected) break;
    }
}

// Turns one reply into the flags that the waiting loops watch. The first three characters decide,
// in lower case, so POP3's "+OK" and "-ERR" become "+ok" and "-er". A code without a branch of its
// own fails the send, except a 4xx or 5xx while EHLO awaits its answer.
void clsSendMail::handleReply(const std::string& reply) {
    std::string code = vb::LCase(reply.substr(0, 3));
    if (code == "220" || code == "221" || code == "251") {
        ReplyReceived = true;
    } else if (code == "250") {
        ReplyReceived = true;
        std::string l = vb::LCase(reply);
        if (l.find("auth") != std::string::npos && l.find("login") != std::string::npos) {
            LoginSupported = true;
        }
        if (offersExtension(reply, "STARTTLS")) StartTlsOffered = true;
    } else if (code == "235") {
        LoginAccepted = true;
    } else if (code == "334") {
        std::string challenge = reply.substr(3);
        challenge.erase(std::remove(challenge.begin(), challenge.end(), '\r'), challenge.end());
        challenge.erase(std::remove(challenge.begin(), challenge.end(), '\n'), challenge.end());
        std::size_t b = challenge.find_first_not_of(' ');
        challenge = b == std::string::npos ? std::string() : challenge.substr(b);
        while (!challenge.empty() && challenge.back() == ' ') challenge.pop_back();
        std::string prompt = vb::LCase(DecodeBase64String(challenge));
        // The LOGIN prompts are informational and servers word them in
        // their own way ("Username:", "User Name"): what they name decides,
        // else their order (first the user name, then the password).
        ++loginChallenges_;
        bool askUser = prompt.find("username") != std::string::npos ||
                       prompt.find("user name") != std::string::npos;
        bool askPassword = prompt.find("password") != std::string::npos;
        if (!askUser && !askPassword) {
            askUser = loginChallenges_ == 1;
            askPassword = loginChallenges_ == 2;
        }
        if (askUser) {
            sckMail_->SendData(EncodeBase64String(username_));
        } else if (askPassword) {
            sckMail_->SendData(EncodeBase64String(password_));
        } else {
            sckMail_->SendData("\r\n*\r\n");
        }
    } else if (code == "354") {
        DataReady = true;
    } else if (code == "211" || code == "214") {
    } else if (code == "+ok") {
        // Four +OK replies make up the login: at step 0 the greeting brings USER, step 1 brings
        // PASS, step 2 brings QUIT, and at step 3 the answer to QUIT sets Pop3Done. The step is
        // raised after the three tests below, so one reply sends one command.
        if (Pop3Step >= 3) {
            // The fourth +OK answers the QUIT: the exchange is over.
            Pop3Done = true;
            Pop3Step = 0;
        } else {
            if (Pop3Step == 0) sendCommand("USER " + username_);
            if (Pop3Step == 1) sendCommand("PASS " + password_);
            if (Pop3Step == 2) sendCommand("QUIT");
            ++Pop3Step;
        }
    } else if (code == "-er") {
        Pop3Done = false;
        Pop3Step = 0;
        SendAborted = true;
        AddMailError(reply);
        RaiseMailFailure();
    } else if (AwaitingGreetingReply && code.size() == 3 && (code[0] == '5' || code[0] == '4')) {
        // A server that does not know EHLO is greeted again with HELO.
        EhloRefused = true;
    } else {
        // Only a 5xx to MAIL FROM, such as 550, marks the sender as refused. A 4xx there fails the
        // send without the mark.
        if (AwaitingSenderReply && code.size() == 3 && code[0] == '5') senderRefused_ = true;
        AddMailError(reply);
        RaiseMailFailure();
    }
}

std::string clsSendMail::currentServer() const {
    return serverName(inPop3_ ? "POP3" : "SMTP", sckMail_->RemoteHost, sckMail_->RemotePort);
}

// Keeps the server's name in failedServer_ as well as in the text; RaiseMailFailure empties the
// texts, but the field stays until the next Send. inPop3_ must still be right when this is called,
// since it decides which protocol is named.
std::string clsSendMail::serverFailed(const std::string& reason, ServerFailure how) {
    failedServer_ = currentServer();
    return namingServer(reason, how, failedServer_);
}

// Tries up to connectRetry_ times. False leaves failedServer_ filled and, unless SendAborted is
// set, the error text to the caller; a VbError from Connect is thrown on with the server named.
// With connectRetry_ at 0, only a connection that is already there gives true.
bool clsSendMail::connectAttempts() {
    // While the connection is being made, a failure of the socket (or of the
    // look-up of the host) means the server could not be reached at all.
    struct Connecting {
        clsSendMail& client;
        explicit Connecting(clsSendMail& c) : client(c) { client.connecting_ = true; }
        // Reset by a destructor because the function leaves by several returns and by a throw.
        // While the mark is set, WaitForReply does not mistake a socket still connecting for one
        // the server has ended.
        ~Connecting() { client.connecting_ = false; }
    } connecting(*this);
    for (int attempt = 0; attempt < connectRetry_; ++attempt) {
        if (sckMail_->State() == net::sckConnected) {
            SocketConnected = true;
            return true;
        }
        SocketConnected = false;
        if (sckMail_->State() == net::sckClosed) {
            ConnectionMade = false;
            try {
                sckMail_->Connect();
            } catch (const vb::VbError& e) {
                // The server's host not found: not reached either.
                throw vb::VbError(e.number(),
                                  serverFailed(e.description(), ServerFailure::NoConnection));
            }
        }
        // A server that takes the connection and ends it at once was
        // reached: what follows names the connection as lost.
        if (WaitForReply(ConnectionMade, connectTimeout_, false)) return true;
        if (SendAborted) {
            // The socket's failure has named the server.
            if (failedServer_.empty()) failedServer_ = currentServer();
            return false;
        }
        // A connection still not made within its time is a server that does
        // not answer: waiting on it again would only hold the run.
        if (sckMail_->State() == net::sckConnecting) break;
        // Brings the socket back to sckClosed, without which the next turn would not call Connect
        // again.
        if (sckMail_->State() == net::sckError) sckMail_->Close();
        letEventsRun();
    }
    if (sckMail_->State() == net::sckConnected) return true;
    failedServer_ = currentServer();
    return false;
}

// Leads from no connection to one ready for MAIL FROM: find the host, log in to POP3 if asked,
// connect, await the 220, then negotiate. Both protocols use the same socket in turn, so it is
// closed and its replies are cleared before SMTP begins. An open connection is taken as already
// negotiated.
bool clsSendMail::ConnectToHost() {
    try {
        if (sckMail_->State() == net::sckConnected) return true;
        if (sckMail_->State() != net::sckClosed) {
            sckMail_->Close();
            letEventsRun();
        }
        if (smtpHost_.empty()) {
            smtpHost_ = MXQuery("");
            if (smtpHost_.empty()) {
                AddMailError("Invalid or Missing SMTP Host Name");
                RaiseMailFailure();
                return false;
            }
        }
        if (usePopAuthentication_) {
            if (Status) Status("Connecting to POP3 Server (" + pop3Host_ + ")...");
            // An earlier failure leaves SendAborted set, and the waits of the POP3 stage would
            // then end at once.
            SendAborted = false;
            SocketConnected = false;
            Pop3Done = false;
            Pop3Step = 0;
            if (pop3Host_.empty()) {
                AddMailError("Invalid or Missing POP3 Host Name");
                RaiseMailFailure();
                return false;
            }
            if (!AllowPlainLogin) {
                // POP3 sends the user name and password as they are.
                AddMailError(
                    "POP3 login refused: the connection to the POP3 server is not encrypted "
                    "(set SMTPPLAINLOGIN=YES in the settings file to allow it)");
                RaiseMailFailure();
                return false;
            }
            sckMail_->RemoteHost = pop3Host_;
            sckMail_->RemotePort = POP3Port;
            inPop3_ = true;
            bool connected = connectAttempts();
            if (SendAborted) {
                inPop3_ = false;
                return false;
            }
            if (connected) WaitForReply(Pop3Done, connectTimeout_, false);
            sckMail_->Close();
            replies_.clear();
            letEventsRun();
            if (SendAborted) {
                inPop3_ = false;
                return false;
            }
            if (!connected || !Pop3Done) {
                // serverFailed runs while inPop3_ is still set, so the text and failedServer_ name
                // the POP3 server.
                AddMailError(serverFailed(
                    "Timeout occurred: The POP3 Host did not respond to the request",
                    connected ? ServerFailure::NoAnswer : ServerFailure::NoConnection));
                inPop3_ = false;
                RaiseMailFailure();
                return false;
            }
            inPop3_ = false;
            if (Status) Status("POP3 Authentication Successful...");
        }
        // ReplyReceived has to be cleared before connecting, because the 220 may arrive while
        // connectAttempts is still waiting; clearing it later could lose the greeting. The other
        // flags must not carry over from an earlier connection.
        ReplyReceived = DataReady = LoginSupported = LoginAccepted = false;
        SendAborted = SocketConnected = StartTlsOffered = EhloRefused = false;
        if (sckMail_->State() != net::sckClosed) {
            sckMail_->Close();
            letEventsRun();
        }
        replies_.clear();
        sckMail_->RemoteHost = smtpHost_;
        sckMail_->RemotePort = smtpPort_;
        letEventsRun();
        if (Status) Status("Connecting to SMTP Server (" + smtpHost_ + ")...");
        if (!connectAttempts()) {
            // No connection within the attempts: the server is named with the
            // time-out, as with every other failure to reach it.
            if (!SendAborted) {
                AddMailError(serverFailed(kTimeoutText, ServerFailure::NoConnection));
                RaiseMailFailure();
            }
            return false;
        }
        letEventsRun();
        // In SMTP the server speaks first, so EHLO waits for its 220. The result is not used
        // because the test below covers time-out, abort and a lost connection together.
        WaitForReply(ReplyReceived, connectTimeout_, false);
        if (!(sckMail_->State() == net::sckConnected && !SendAborted && SocketConnected &&
              ReplyReceived)) {
            if (!SendAborted) RaiseTimeoutFailure();
            return false;
        }
        return negotiate();
    } catch (const std::exception& e) {
        std::string description = e.what();
        if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e))
            description = vbError->description();
        if (Status) Status("Connect error: " + description);
        AddMailError("Connect error: " + description);
        RaiseMailFailure();
        return false;
    }
}

// Greeting, STARTTLS and login on a connected socket.
bool clsSendMail::negotiate() {
    if (Status) Status("Initializing Communications...");
    std::size_t at = from_.find('@');
    std::string domain = at == std::string::npos ? from_ : from_.substr(at + 1);
    // Sends EHLO and falls back to HELO. The first wait has its own loop because either of two
    // flags can end it, while WaitForReply watches one. HELO goes out with AwaitingGreetingReply
    // down, so a refusal of it fails the send.
    auto greet = [&]() -> bool {
        ReplyReceived = false;
        EhloRefused = false;
        AwaitingGreetingReply = true;
        sendCommand("EHLO " + domain);
        bool done = false;
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, connectTimeout_));
        // The EHLO is answered either with 250 or with a refusal.
        while (!done) {
            if (ReplyReceived || EhloRefused || SendAborted) break;
            if (sckMail_->State() != net::sckConnected) break;
            if (std::chrono::steady_clock::now() >= deadline) break;
            letEventsRun();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        AwaitingGreetingReply = false;
        if (SendAborted) return false;
        if (ReplyReceived) return true;
        if (!EhloRefused) {
            // Neither answered nor refused within the time (or the connection
            // ended): the greeting's one wait is over, not begun again.
            RaiseTimeoutFailure();
            return false;
        }
        ReplyReceived = false;
        sendCommand("HELO " + domain);
        return WaitForReply(ReplyReceived, connectTimeout_, true);
    };
    if (!greet()) return false;
    // Once offered, STARTTLS must succeed: a refusal, a time-out or a failed handshake ends the
    // send instead of letting it go on unencrypted.
    if (StartTlsOffered && !sckMail_->Encrypted()) {
        if (Status) Status("Starting TLS...");
        ReplyReceived = false;
        sendCommand("STARTTLS");
        if (!WaitForReply(ReplyReceived, connectTimeout_, true)) return false;
        std::string problem;
        if (!sckMail_->StartTls(smtpHost_, TrustedCertificateFile, connectTimeout_, problem)) {
            replies_.clear();
            AddMailError(problem);
            RaiseMailFailure();
            return false;
        }
        // Bytes that arrived before the encryption are dropped, so none of them is read as a reply
        // on the encrypted connection. The second greeting is needed because the server lists its
        // extensions anew.
        replies_.clear();
        // What the server offered in the clear counts for nothing now.
        LoginSupported = false;
        StartTlsOffered = false;
        if (!greet()) return false;
    }
    if (useAuthentication_) {
        // handleReply sets LoginSupported in the same call as ReplyReceived, so an offer already
        // seen ends this wait at once. Without one, up to 5 seconds pass and the send goes on
        // without a login.
        if (!WaitForReply(LoginSupported, 5, false)) {
            if (SendAborted) return false;
            if (Status) Status("Login Not Supported by Host, Continuing...");
            return true;
        }
        if (!sckMail_->Encrypted() && !AllowPlainLogin) {
            AddMailError(
                "Login refused: the connection to the SMTP server is not encrypted "
                "(set SMTPPLAINLOGIN=YES in the settings file to allow it)");
            RaiseMailFailure();
            return false;
        }
        if (Status) Status("Sending Login Authentication...");
        // Mechanism names are upper case (servers may refuse "Login").
        loginChallenges_ = 0;
        sendCommand("AUTH LOGIN");
        // handleReply answers the prompts while this waits, and 235 sets LoginAccepted. A refusal
        // such as 535 has already raised its failure and set SendAborted, so the text below is for
        // a wait that ran out or a connection that ended.
        if (!WaitForReply(LoginAccepted, 5, false)) {
            if (Status) Status("Host Login Failed!");
            if (!SendAborted) {
                AddMailError("Host Login Failed!");
                RaiseMailFailure();
            }
            SendAborted = true;
            return false;
        }
        if (Status) Status("Host Login OK!");
        if (SendAborted) return false;
    }
    return true;
}

// With KeepConnection set, Send finds the socket connected, skips ConnectToHost and leaves it open
// after a success. A failed send closes it all the same.
bool clsSendMail::Connect() {
    KeepConnection = true;
    failureRaised_ = false;
    return ConnectToHost();
}

void clsSendMail::Disconnect() {
    KeepConnection = false;
    CloseConnection();
}

// A line break in a value would end its header line, or the command an address is put into, and
// make the rest a line of its own. Tab is allowed. A bad value only adds an error text; the
// callers here go by errors_, not by the result.
bool clsSendMail::headerValuesClean() {
    auto clean = [](std::string_view s) {
        return std::none_of(s.begin(), s.end(), [](char c) {
            // Where char is signed, a byte above 127 would be negative without the cast, and UTF-8
            // text would count as control characters: 0xC3 would be -61, below 32.
            auto u = static_cast<unsigned char>(c);
            return (u < 32 && c != '\t') || u == 127;
        });
    };
    bool ok = clean(subject_) && clean(fromDisplayName_) && clean(replyTo_) && clean(from_);
    for (const auto& list : {&toNames_, &ccNames_, &toList_, &ccList_, &bccList_}) {
        for (const auto& entry : *list) ok = ok && clean(entry);
    }
    for (const auto& a : attachments_) ok = ok && clean(a.name);
    if (!ok) AddMailError("A header value holds a line break or another control character");
    return ok;
}

// Goes through all its checks before raising one failure, so the report lists the problems
// together. errors_ is not emptied first: a text added before the call refuses the send too.
bool clsSendMail::checkBeforeSend() {
    if (from_.empty()) AddMailError("Missing or Invalid Sender E-mail Address");
    if (asHtml_ && encodeType_ == 1) AddMailError("Sending HTML requires MIME encoding");
    if (toList_.empty() && ccList_.empty() && bccList_.empty()) {
        AddMailError("No Recipient E-mail Address Specified");
    }
    if (static_cast<long>(toList_.size() + ccList_.size() + bccList_.size()) > maxRecipients_) {
        AddMailError("Too many recipients");
    }
    headerValuesClean();
    // Gives each address a name entry at the same index: 3 addresses with 1 name get 2 empty ones,
    // and surplus names are cut off.
    if (!toList_.empty()) toNames_.resize(toList_.size());
    if (!ccList_.empty()) ccNames_.resize(ccList_.size());
    if (!errors_.empty()) {
        // A sender missing or not an address is refused before any server is.
        senderRefused_ = std::find(errors_.begin(), errors_.end(),
                                   "Missing or Invalid Sender E-mail Address") != errors_.end();
        RaiseMailFailure();
        return false;
    }
    relatedFlag_ = false;
    if (attachmentCount_ > 0) relatedFlag_ = MarkEmbeddedImages(message_, asHtml_, attachments_);
    return true;
}

// Follows the order SMTP demands: MAIL FROM, a RCPT TO for each recipient, DATA, the text, the
// closing dot. Each command waits for its reply before the next goes out, and one refused
// recipient ends the whole send. The outcome is told by the SendFailed or SendSuccesful event, not
// by a return value.
void clsSendMail::Send() {
    failureRaised_ = false;
    senderRefused_ = false;
    failedServer_.clear();
    AwaitingSenderReply = false;
    try {
        if (!checkBeforeSend()) return;
        EstimatedSize = EstimateMessageSize();
        SendAborted = false;
        if (sckMail_->State() != net::sckConnected) {
            if (!ConnectToHost()) return;
        }
        BytesSent = 0;
        if (Status) Status("Sending Sender Information...");
        ReplyReceived = false;
        AwaitingSenderReply = true;
        sendCommand("MAIL FROM: <" + from_ + ">");
        const bool answered = WaitForReply(ReplyReceived, messageTimeout_, true);
        AwaitingSenderReply = false;
        if (!answered || SendAborted) return;
        if (Status) Status("Sending Recipient Information...");
        std::vector<std::string> envelope = toList_;
        envelope.insert(envelope.end(), ccList_.begin(), ccList_.end());
        // Bcc addresses belong in the envelope because the server delivers by RCPT TO, not by the
        // headers. For a string of spaces find_first_not_of gives npos, and the erase empties it.
        for (const auto& bcc : bccList_) {
            std::string t = bcc;
            t.erase(0, t.find_first_not_of(' '));
            while (!t.empty() && t.back() == ' ') t.pop_back();
            envelope.push_back(t);
        }
        for (const auto& address : envelope) {
            ReplyReceived = false;
            sendCommand("RCPT TO: <" + address + ">");
            if (!WaitForReply(ReplyReceived, messageTimeout_, true) || SendAborted) return;
        }
        if (Status) Status("Sending Message...");
        DataReady = false;
        sendCommand("DATA");
        if (!WaitForReply(DataReady, messageTimeout_, true) || SendAborted) return;
        ReplyReceived = false;
        auto out = [this](std::string_view text) { sckMail_->SendData(text); };
        if (!writeMessage(out, true)) return;
        ReplyReceived = false;
        // A line with a single dot ends the message, and the 250 that follows is the server's
        // acceptance of the mail, so success is reported only after this wait.
        sendCommand(".");
        if (!WaitForReply(ReplyReceived, messageTimeout_, true)) return;
        if (SendAborted) return;
        if (Progress) Progress(100);
        if (Status) Status("Transmission Complete...");
        if (!KeepConnection) CloseConnection();
        if (SendSuccesful) SendSuccesful();
    } catch (const std::exception& e) {
        std::string description = e.what();
        if (const auto* vbError = dynamic_cast<const vb::VbError*>(&e))
            description = vbError->description();
        AddMailError(description);
        RaiseMailFailure();
    }
}

// Writes the mail into a string, without a server. Problems come back in `failure`, one per line,
// and no event is raised; errors_ is emptied on these paths so that they do not refuse a later
// Send. Unlike checkBeforeSend, this does not limit the number of recipients.
bool clsSendMail::BuildMessageText(std::string& message, std::string& failure) {
    failureRaised_ = true;  // no event: the caller reports
    std::vector<std::string> before = errors_;
    if (from_.empty()) AddMailError("Missing or Invalid Sender E-mail Address");
    if (asHtml_ && encodeType_ == 1) AddMailError("Sending HTML requires MIME encoding");
    if (toList_.empty() && ccList_.empty() && bccList_.empty()) {
        AddMailError("No Recipient E-mail Address Specified");
    }
    headerValuesClean();
    if (!toList_.empty()) toNames_.resize(toList_.size());
    if (!ccList_.empty()) ccNames_.resize(ccList_.size());
    failure.clear();
    if (!errors_.empty()) {
        for (const auto& t : errors_) failure += t + "\r\n";
        errors_.clear();
        failureRaised_ = false;
        return false;
    }
    relatedFlag_ = attachmentCount_ > 0 && MarkEmbeddedImages(message_, asHtml_, attachments_);
    message.clear();
    SendAborted = false;
    bool ok = writeMessage([&message](std::string_view text) { message.append(text); }, false);
    if (!ok) {
        for (const auto& t : errors_) failure += t + "\r\n";
        errors_.clear();
    }
    // Whole-message mailers take the message as it is, not dot-stuffed.
    for (std::size_t at = 0; at < message.size();) {
        // Takes one dot off a line that begins with two: "..end" becomes ".end", while dots inside
        // a line stay. The search for the next line goes on from the same line start, so the erase
        // skips nothing.
        if (message.compare(at, 2, "..") == 0) message.erase(at, 1);
        std::size_t lf = message.find('\n', at);
        if (lf == std::string::npos) break;
        at = lf + 1;
    }
    failureRaised_ = false;
    return ok;
}

}  // namespace tds::mail
