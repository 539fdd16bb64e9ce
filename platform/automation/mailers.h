#pragma once
// The mailers outside the component's own SMTP client, each behind an
// interface so the mail runs can be tested with fakes:
//   - SystemMailer: the system's sendmail interface, started with an argument
//     vector (never a shell), the whole message on its standard input.
//   - MailComposer: the desktop's mail composer (xdg-email) with the message
//     filled in and the attachment added; the person sends it.
//   - TlsMailer: one message over SMTP with implicit TLS (smtps), a login and
//     a verified certificate, through libcurl.
// None of them logs or shows the password it is given.
#include <memory>
#include <string>
#include <vector>

namespace tds::automation {

class SystemMailer {
  public:
    virtual ~SystemMailer() = default;
    // Hands `message` (a complete RFC 822 message with CR LF line ends) to the
    // mail system for `recipients`. False with a reason when it was refused:
    // the program's exit status and what it said on its error output.
    // A mail system that cannot be started at all (no sendmail installed)
    // takes no mail, so that raises VbError 5 with the reason instead: a run
    // ends there rather than refusing every employee's mail in turn.
    virtual bool send(const std::string& message, const std::vector<std::string>& recipients,
                      std::string& error) = 0;
};

struct ComposedMail {
    std::string to, cc, bcc, subject, body;
    std::string attachment;  // a path
};

class MailComposer {
  public:
    virtual ~MailComposer() = default;
    virtual bool compose(const ComposedMail& mail, std::string& error) = 0;
};

struct TlsMailSettings {
    std::string host;
    int port = 465;
    std::string username;
    std::string password;
    std::string from;
    std::vector<std::string> recipients;
    std::string trustedCertificateFile;  // trusted besides the system's authorities
    int timeoutSeconds = 60;
};

// How a message over implicit TLS failed: on the server itself (no
// connection made, no answer within the time, the connection lost, no TLS
// spoken on the port), or on what it answered (a refusal, a certificate that
// fails, a login refused).
enum class TlsMailFailure { None, NoConnection, NoAnswer, ConnectionLost, NoTls, Answered };

class TlsMailer {
  public:
    virtual ~TlsMailer() = default;
    // False with a reason when the message was not sent; `failure` says how.
    // On the server itself, the reason is the system's words for what
    // happened to the connection ("Connection refused", "Connection reset by
    // peer", "Host not found: ..."), empty when the server was silent for the
    // whole time or ended the connection without a word, and for NoTls the
    // failed handshake with the TLS library's words.
    virtual bool send(const TlsMailSettings& settings, const std::string& message,
                      std::string& error, TlsMailFailure& failure) = 0;
};

// The installed mailers (the real ones unless a test installs fakes).
SystemMailer& systemMailer();
MailComposer& mailComposer();
TlsMailer& tlsMailer();
void setSystemMailer(std::shared_ptr<SystemMailer> mailer);  // nullptr: the real one
void setMailComposer(std::shared_ptr<MailComposer> composer);
void setTlsMailer(std::shared_ptr<TlsMailer> mailer);

// The sendmail program and its leading arguments (default: /usr/sbin/sendmail
// -i); the recipients follow "--".
void setSendmailProgram(std::vector<std::string> program);
// The composer program (default: xdg-email).
void setComposerProgram(std::vector<std::string> program);

}  // namespace tds::automation
