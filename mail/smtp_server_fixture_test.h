#pragma once
// The mail tests' SMTP server on the loopback (aiosmtpd, mail/smtp_test_server.py):
// every message it takes is saved as <n>.eml in <folder>/received, with its
// recipients in <n>.rcpt.
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "mail/mail_encodings.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "testing/eventually.h"

namespace tds::mail::smtptest {

class LocalSmtpServer {
  public:
    // Starts `script` with `options` besides its port file, mail folder and
    // lifetime; it writes the port it listens on to <folder>/<portName> once
    // it accepts. Waits until it does, or until the server has ended without
    // (port() stays 0 then).
    LocalSmtpServer(const std::string& script, const std::string& folder,
                    const std::vector<std::string>& options = {},
                    const std::string& portName = "port")
        : maildir_(os::joinPath(folder, "received")) {
        os::createFolders(maildir_);
        const std::string portFile = os::joinPath(folder, portName);
        std::vector<std::string> args{"/usr/bin/python3", script,   "--port-file", portFile,
                                      "--maildir",        maildir_, "--lifetime",  "240"};
        args.insert(args.end(), options.begin(), options.end());
        pid_ = os::spawnProcess(args, {.wait = false}).pid;
        tds::testing::eventually([&] { return os::fileExists(portFile) || ended(); });
        if (os::fileExists(portFile)) port_ = std::stoi(os::readAllText(portFile));
    }
    ~LocalSmtpServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            os::waitProcess(pid_);
        }
    }
    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    int port() const { return port_; }
    int count() const {
        int n = 0;
        while (os::fileExists(os::joinPath(maildir_, std::to_string(n + 1) + ".eml"))) ++n;
        return n;
    }
    std::string message(int n) const {
        return os::readAllText(os::joinPath(maildir_, std::to_string(n) + ".eml"));
    }
    std::string recipients(int n) const {
        return os::readAllText(os::joinPath(maildir_, std::to_string(n) + ".rcpt"));
    }

  private:
    // Whether the server has ended (it is then waited for).
    bool ended() {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) return false;
        pid_ = -1;
        return true;
    }

    std::string maildir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The attachment of a received message, decoded.
inline std::string attachmentOf(const std::string& message) {
    const std::size_t part = message.find("Content-Transfer-Encoding: base64");
    if (part == std::string::npos) return {};
    const std::size_t start = message.find("\r\n\r\n", part);
    const std::size_t end = message.find("\r\n\r\n", start + 4);
    std::string body;
    for (char c : message.substr(start + 4, end - start - 4))
        if (c != '\r' && c != '\n') body += c;
    return DecodeBase64String(body);
}

}  // namespace tds::mail::smtptest
