/*
 * Sends mail in three ways: by piping a finished message into a sendmail-style program, by opening
 * a draft through xdg-email or a program called like it, and by an SMTP transfer over TLS with
 * libcurl. Callers reach them through systemMailer(), mailComposer() and tlsMailer(), which return
 * an installed replacement when there is one and the built-in object otherwise. The replacements
 * and the two program command lines are process-wide state that the set functions change. A
 * refused or failed mail comes back as false with a text, while a sendmail program that cannot be
 * started raises vb::VbError.
 */
#include "platform/automation/mailers.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/process.h"
#include "platform/vb/vb_error.h"

extern char** environ;

namespace tds::automation {

namespace {

// The command line set by setSendmailProgram(), program first and its fixed arguments after it.
// Empty means the default that send() fills in.
std::vector<std::string>& sendmailProgram() {
    static std::vector<std::string> program;
    return program;
}
std::vector<std::string>& composerProgram() {
    static std::vector<std::string> program;
    return program;
}

// A program's error output, kept in an anonymous file of memory.
struct ErrorOutput {
    // When the file cannot be made, fd is -1: the program then keeps our own error output and
    // text() returns an empty string. The close-on-exec flag leaves the program only the copy made
    // as its descriptor 2.
    int fd = memfd_create("sendmail-errors", MFD_CLOEXEC);
    ErrorOutput() = default;
    // A copy would close the same descriptor a second time.
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;
    ~ErrorOutput() {
        if (fd >= 0) ::close(fd);
    }
    // Its lines, blanks trimmed and empty ones left out, joined by "; ";
    // the first 1,000 characters of them.
    std::string text() const {
        if (fd < 0) return {};
        constexpr std::size_t kQuoted = 1000;
        // One character more than is quoted, so that a longer output can be noticed and marked
        // with "...".
        std::string raw(kQuoted + 1, '\0');
        // The program's descriptor shares its file position with ours, and its writes have moved
        // that to the end. Reading at offset 0 ignores the position.
        const ssize_t n = ::pread(fd, raw.data(), raw.size(), 0);
        raw.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        std::string said;
        std::size_t at = 0;
        while (at < raw.size()) {
            std::size_t end = raw.find('\n', at);
            if (end == std::string::npos) end = raw.size();
            std::string line = raw.substr(at, end - at);
            const std::size_t first = line.find_first_not_of(" \t\r");
            // A line of blanks alone has no first character and is skipped. For example " a \n\n
            // b\n" becomes "a; b".
            if (first != std::string::npos)
                said += (said.empty() ? "" : "; ") +
                        line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
            at = end + 1;
        }
        return said.size() > kQuoted ? said.substr(0, kQuoted) + "..." : said;
    }
};

// Runs the mail program once per message, feeds it the text on its standard input and judges the
// outcome by its exit status.
class RealSystemMailer : public SystemMailer {
  public:
    bool send(const std::string& message, const std::vector<std::string>& recipients,
              std::string& error) override {
        std::vector<std::string> args = sendmailProgram();
        if (args.empty()) args = {"/usr/sbin/sendmail", "-i"};
        // Ends the options, so that a recipient beginning with "-" is still read as an address.
        args.push_back("--");
        for (const auto& r : recipients) args.push_back(r);
        int input[2];
        // Close-on-exec matters for the writing end: if the program inherited it, its input would
        // never end, even after we close ours.
        if (pipe2(input, O_CLOEXEC) != 0)
            throw vb::VbError(5,
                              std::string("Cannot start the mail system: ") + std::strerror(errno));
        // What the program says on its error output is kept (in memory, not
        // a pipe that could fill while the message is still being written)
        // to quote its reason when it refuses the message.
        const ErrorOutput errors;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copy made as descriptor 0 does not carry the close-on-exec flag, so it stays open in
        // the program.
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        if (errors.fd >= 0) posix_spawn_file_actions_adddup2(&actions, errors.fd, 2);
        // The pointers lead into the strings of args, which must not change until the program is
        // started.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        // posix_spawnp returns the error number itself, so the text is made from started and not
        // from errno.
        if (started != 0) {
            ::close(input[1]);
            throw vb::VbError(
                5, "Cannot start the mail system " + args[0] + ": " + std::strerror(started));
        }
        // The message goes in with the system's own line ends.
        std::string text;
        text.reserve(message.size());
        for (std::size_t i = 0; i < message.size(); ++i) {
            // Drops only a '\r' that stands before '\n': "a\r\nb" goes in as "a\nb", and a lone
            // '\r' is kept.
            if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
            text += message[i];
        }
        struct sigaction ignore {
        }, previous{};
        // A program that ends before it has read everything would otherwise kill this process with
        // SIGPIPE; ignored, the write fails with EPIPE and the loop stops. This is set after the
        // start because an ignored signal stays ignored in a started program.
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
        std::size_t written = 0;
        // A pipe may take less than it is offered, so the loop goes on from what was accepted. An
        // interrupted write is tried again; any other failure leaves written short, which is
        // checked below.
        while (written < text.size()) {
            ssize_t n = ::write(input[1], text.data() + written, text.size() - written);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        ::close(input[1]);
        sigaction(SIGPIPE, &previous, nullptr);
        int status = 0;
        // Our writing end has to be closed before this wait, since a program that reads to the end
        // of its input would not finish. Waiting also collects the ended process, and an
        // interrupted wait is repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A message that was not taken whole counts as refused even when the program ended with 0.
        // A program ended by a signal is reported as 128 plus its number, as shells do: signal 9
        // gives 137.
        if (written < text.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            const std::string said = errors.text();
            error =
                "The mail system refused the message (" + args[0] + " ended with status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
                (said.empty() ? "" : ": " + said) + ")";
            return false;
        }
        return true;
    }
};

// What the composer's exit status says went wrong, in words. The composer
// is xdg-email or a program called as it is, so its statuses are xdg-email's.
std::string composerFailure(const std::string& program, int status, const std::string& attachment) {
    std::string why;
    switch (status) {
        case 1:
            why = "it did not understand how it was called";
            break;
        case 2:
            why = "the attachment '" + attachment + "' it was given does not exist";
            break;
        case 3:
            why = "no mail program is set up on this desktop to take it";
            break;
        case 4:
            why = "the mail program it started failed to open the message";
            break;
        case 5:
            why = "it may not read the attachment '" + attachment + "'";
            break;
        default:
            why = "it stopped with status " + std::to_string(status);
    }
    return "The desktop's mail program could not take the message (" + program + "): " + why;
}

// Builds an xdg-email command line for the draft. Success means that the program ended with 0, not
// that the person sent the mail.
class RealMailComposer : public MailComposer {
  public:
    bool compose(const ComposedMail& mail, std::string& error) override {
        std::vector<std::string> args = composerProgram();
        if (args.empty()) args = {"xdg-email"};
        args.insert(args.end(), {"--utf8", "--subject", mail.subject, "--body", mail.body});
        // Empty fields are left out with their option, so no empty copy address or attachment path
        // is passed on.
        if (!mail.cc.empty()) args.insert(args.end(), {"--cc", mail.cc});
        if (!mail.bcc.empty()) args.insert(args.end(), {"--bcc", mail.bcc});
        if (!mail.attachment.empty()) args.insert(args.end(), {"--attach", mail.attachment});
        args.push_back(mail.to);
        os::SpawnResult result = os::spawnProcess(args);
        // A program that could not be started has no exit status to interpret, so this is decided
        // first, from the system's error number.
        if (!result.started) {
            error = "Cannot open the desktop's mail program (" + args[0] +
                    "): " + std::strerror(result.error);
            return false;
        }
        if (result.exitStatus != 0) {
            error = composerFailure(args[0], result.exitStatus, mail.attachment);
            return false;
        }
        return true;
    }
};

// How far curl has read the message. It points to the caller's text, which must outlive the
// transfer.
struct UploadSource {
    const std::string* text;
    std::size_t at = 0;
};

// Hands curl the next piece of the message. With 20,000 bytes and room for 16,384 it returns
// 16,384, then 3,616, then 0, which tells curl that the message is complete.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* source = static_cast<UploadSource*>(user);
    std::size_t room = size * count;
    std::size_t left = source->text->size() - source->at;
    std::size_t n = std::min(room, left);
    std::memcpy(buffer, source->text->data() + source->at, n);
    source->at += n;
    return n;
}

// What the connection showed as it was closed: whether the server had
// ended it (read to its end, or reset).
struct ConnectionEnd {
    bool endedByServer = false;
};

// Takes the place of curl's own closing, so it must close the descriptor itself. Before that it
// peeks without waiting: 0 bytes mean that the server ended the connection, while waiting data or
// "nothing yet" leave the flag false.
int closeSocket(void* user, curl_socket_t fd) {
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno == ECONNRESET))
        static_cast<ConnectionEnd*>(user)->endedByServer = true;
    return ::close(fd);
}

// What a failed transfer left to tell how it failed.
struct TransferEnd {
    CURLcode result = CURLE_OK;
    std::string words;   // curl's own
    long reply = 0;      // the server's last reply code
    long localPort = 0;  // 0: no connection was made
    long osError = 0;
    ConnectionEnd connection;
};

// How a transfer failed, and the reason to give. A reply of the server's that
// refused (4xx, 5xx) is its answer, whatever curl's code; a failure of the
// connection is told by whether one was made and how it ended.
TlsMailFailure failureOf(const TransferEnd& t, const TlsMailSettings& s, std::string& error) {
    // Taken only when there is an error number, since strerror(0) would give words that sound like
    // success.
    const std::string systemWords = t.osError ? std::strerror(static_cast<int>(t.osError)) : "";
    error = t.words;
    switch (t.result) {
        case CURLE_COULDNT_RESOLVE_HOST:
            error = "Host not found: " + s.host;
            return TlsMailFailure::NoConnection;
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            break;
        // Other codes, such as a refused login, keep curl's words as the reason.
        default:
            return TlsMailFailure::Answered;
    }
    // Comes before the connection is looked at: a server that replies 421 and then hangs up has
    // answered, and is not a lost connection.
    if (t.reply >= 400) return TlsMailFailure::Answered;
    const bool timedOut = t.result == CURLE_OPERATION_TIMEDOUT;
    // No local port means that no connection came about. A timeout leaves the text empty here and
    // below, so the kind of failure alone tells it.
    if (t.localPort == 0) {
        if (timedOut)
            error.clear();
        else if (!systemWords.empty())
            error = systemWords;
        return TlsMailFailure::NoConnection;
    }
    if (timedOut) {
        error.clear();
        return TlsMailFailure::NoAnswer;
    }
    if (t.osError == ECONNRESET) {
        error = systemWords;
        return TlsMailFailure::ConnectionLost;
    }
    // Checked before the handshake case, so a server that hangs up during the handshake counts as
    // a lost connection and not as one without TLS.
    if (t.connection.endedByServer) {
        error.clear();
        return TlsMailFailure::ConnectionLost;
    }
    if (t.result == CURLE_SSL_CONNECT_ERROR) {
        // The server answered, but not in TLS, or refused the handshake.
        error = "The TLS handshake failed: " + t.words;
        return TlsMailFailure::NoTls;
    }
    if (!systemWords.empty()) error = systemWords;
    return TlsMailFailure::ConnectionLost;
}

class CurlTlsMailer : public TlsMailer {
  public:
    bool send(const TlsMailSettings& s, const std::string& message, std::string& error,
              TlsMailFailure& failure) override {
        failure = TlsMailFailure::Answered;
        // The initialisation of a local static runs once, even with several threads, so curl's
        // global set-up happens at the first send and is not repeated.
        static bool initialised = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
        static_cast<void>(initialised);
        CURL* curl = curl_easy_init();
        if (!curl) {
            error = "The SSL mailer is not available";
            return false;
        }
        // The smtps scheme starts TLS as soon as the connection is made, with no plain-text phase
        // before it.
        std::string url = "smtps://" + s.host + ":" + std::to_string(s.port);
        char errorText[CURL_ERROR_SIZE] = {};
        curl_slist* recipients = nullptr;
        for (const auto& r : s.recipients) recipients = curl_slist_append(recipients, r.c_str());
        UploadSource source{&message, 0};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        // Together these require a certificate that leads to an accepted authority and that names
        // the host connected to.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // The system's authorities, or the file the OpenSSL convention names.
        std::string trusted = s.trustedCertificateFile;
        // A file given in the settings wins over the environment variable; with neither, curl
        // keeps its built-in default.
        if (trusted.empty() && std::getenv("SSL_CERT_FILE")) trusted = std::getenv("SSL_CERT_FILE");
        if (!trusted.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str());
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.username.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.c_str());
        std::string from = "<" + s.from + ">";
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &source);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        // Limits the whole transfer, connecting included, in seconds; curl takes 0 as no limit.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(s.timeoutSeconds));
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        TransferEnd end;
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
        // curl may call closeSocket as late as the clean-up, so end must live until then.
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &end.connection);
        end.result = curl_easy_perform(curl);
        // These are read from the handle and must be fetched before it is cleaned up.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &end.reply);
        curl_easy_getinfo(curl, CURLINFO_LOCAL_PORT, &end.localPort);
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &end.osError);
        if (end.result != CURLE_OK)
            end.words = errorText[0] ? errorText : curl_easy_strerror(end.result);
        // The connection is closed here at the latest.
        curl_easy_cleanup(curl);
        curl_slist_free_all(recipients);
        if (end.result != CURLE_OK) {
            // Called only after the clean-up, because closing the socket is what fills in
            // end.connection.
            failure = failureOf(end, s, error);
            return false;
        }
        failure = TlsMailFailure::None;
        return true;
    }
};

std::shared_ptr<SystemMailer>& installedSystemMailer() {
    static std::shared_ptr<SystemMailer> m;
    return m;
}
std::shared_ptr<MailComposer>& installedComposer() {
    static std::shared_ptr<MailComposer> m;
    return m;
}
std::shared_ptr<TlsMailer>& installedTlsMailer() {
    static std::shared_ptr<TlsMailer> m;
    return m;
}

}  // namespace

// Looks for a replacement at every call, so installing one takes effect at the next call. The
// reference does not keep a replacement alive: it must not be used after another one has been set.
SystemMailer& systemMailer() {
    static RealSystemMailer real;
    return installedSystemMailer() ? *installedSystemMailer() : static_cast<SystemMailer&>(real);
}
MailComposer& mailComposer() {
    static RealMailComposer real;
    return installedComposer() ? *installedComposer() : static_cast<MailComposer&>(real);
}
TlsMailer& tlsMailer() {
    static CurlTlsMailer real;
    return installedTlsMailer() ? *installedTlsMailer() : static_cast<TlsMailer&>(real);
}
// A null pointer brings the built-in mailer back.
void setSystemMailer(std::shared_ptr<SystemMailer> mailer) {
    installedSystemMailer() = std::move(mailer);
}
void setMailComposer(std::shared_ptr<MailComposer> composer) {
    installedComposer() = std::move(composer);
}
void setTlsMailer(std::shared_ptr<TlsMailer> mailer) {
    installedTlsMailer() = std::move(mailer);
}
// An empty list restores the default command.
void setSendmailProgram(std::vector<std::string> program) {
    sendmailProgram() = std::move(program);
}
void setComposerProgram(std::vector<std::string> program) {
    composerProgram() = std::move(program);
}

}  // namespace tds::automation
