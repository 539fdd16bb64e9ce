/*
 * Plays the server's side of a text protocol from a list of steps. The constructor opens the
 * listening socket and starts one thread, in which run() serves the connections one after another,
 * a script each. Bytes gather in the Connection's buffer, from which readLine cuts lines; what was
 * read and what did not match goes into vectors that the test reads as copies, under the same
 * mutex. Waits for input are cut into slices of 50 ms so that stop_ is noticed soon.
 */
#include "testing/tcp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace tds::testing {

// One accepted connection, in the clear or (after a step that starts it) TLS.
struct ScriptedTcpServer::Connection {
    int fd = -1;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    std::string buffer;  // received, not yet taken as lines

    // The TLS object goes before the descriptor it works on; SSL_set_fd leaves closing that
    // descriptor to its owner.
    ~Connection() {
        if (ssl) SSL_free(ssl);
        if (ctx) SSL_CTX_free(ctx);
        if (fd >= 0) ::close(fd);
    }
    bool startTls(const std::string& certificate, const std::string& key) {
        // What arrived in the clear must not pass for lines sent over TLS.
        buffer.clear();
        ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return false;
        ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        return SSL_accept(ssl) == 1;
    }
    void send(const std::string& data) {
        // Results are ignored: a client that has gone shows at the next read. In the clear,
        // MSG_NOSIGNAL keeps such a write from ending the test with SIGPIPE.
        if (ssl)
            SSL_write(ssl, data.data(), static_cast<int>(data.size()));
        else
            ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    }
    // Whatever has arrived within 50 ms; false when the peer closed.
    bool receive(bool& got) {
        got = false;
        // Bytes OpenSSL has already decrypted no longer show on the socket, so poll could time out
        // although data is there.
        if (!ssl || SSL_pending(ssl) == 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) return true;
        }
        char chunk[4096];
        const long n =
            ssl ? SSL_read(ssl, chunk, sizeof chunk) : ::recv(fd, chunk, sizeof chunk, 0);
        // An orderly close (0) and an error (negative) both count as closed.
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        got = true;
        return true;
    }
    // The end of a script: a TLS connection says close_notify first.
    void finish() {
        // Called once, it sends the server's close_notify and does not wait for the client's.
        if (ssl) SSL_shutdown(ssl);
    }
};

ScriptedTcpServer::ScriptedTcpServer(std::vector<Script> scripts, std::string certificate,
                                     std::string key)
    : certificate_(std::move(certificate)), key_(std::move(key)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Bound with port 0, the socket got a free port from the system; getsockname tells which.
    socklen_t len = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &len);
    port_ = ntohs(address.sin_port);
    ::listen(listenFd_, 4);
    // Started last, when the socket already listens: a client may connect as soon as the
    // constructor returns, even before the thread accepts.
    thread_ =
        std::thread([this, scripts = std::move(scripts)]() mutable { run(std::move(scripts)); });
}

ScriptedTcpServer::~ScriptedTcpServer() {
    // Stop, join, close, in this order: the thread polls listenFd_ until it has ended.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

std::vector<std::string> ScriptedTcpServer::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
std::vector<std::string> ScriptedTcpServer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}
std::vector<std::string> ScriptedTcpServer::mismatches() const {
    std::lock_guard lock(mutex_);
    return mismatches_;
}

// Takes one line off the buffer and leaves the rest: from "EHLO x\r\nQU" it returns "EHLO x" and
// keeps "QU". The buffer is searched before the deadline is checked, so a line that has already
// arrived is delivered even late. False means closed, timed out or stopping.
bool ScriptedTcpServer::readLine(Connection& c, std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t lf = c.buffer.find('\n');
        if (lf != std::string::npos) {
            line = c.buffer.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            c.buffer.erase(0, lf + 1);
            return true;
        }
        if (stop_ || std::chrono::steady_clock::now() >= deadline) return false;
        bool got = false;
        if (!c.receive(got)) return false;
    }
}

void ScriptedTcpServer::run(std::vector<Script> scripts) {
    for (auto& script : scripts) {
        // Lives for one turn of the loop, so its destructor closes the connection before the next
        // is accepted.
        Connection c;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (c.fd < 0 && !stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) c.fd = ::accept(listenFd_, nullptr, nullptr);
        }
        // A client that does not come within 30 seconds ends the thread, and the remaining scripts
        // are not played.
        if (c.fd < 0) return;
        ++connections_;
        bool open = true;
        bool closedAbruptly = false;
        for (const auto& step : script) {
            if (!open) break;
            if (step.silentMs > 0) {
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(step.silentMs);
                bool got = false;
                while (open && !stop_ && std::chrono::steady_clock::now() < until)
                    open = c.receive(got);
                // A silent step does nothing else: its expect, send, startTls and close are not
                // looked at.
                continue;
            }
            if (step.expect == "<DATA>") {
                std::string message, line;
                while ((open = readLine(c, line, 10000)) && line != ".") message += line + "\r\n";
                // Locked only after the reading, so the test's calls never wait on the network. A
                // message cut short by a close is recorded as far as it came.
                std::lock_guard lock(mutex_);
                messages_.push_back(message);
            } else if (!step.expect.empty()) {
                std::string line;
                open = readLine(c, line, 10000);
                std::lock_guard lock(mutex_);
                if (open) lines_.push_back(line);
                // Only the start has to match: "MAIL" accepts "MAIL FROM:<a>". A mismatch is noted
                // and the script goes on; a timeout ends it and is noted as "<closed>" too.
                if (!open || line.compare(0, step.expect.size(), step.expect) != 0) {
                    mismatches_.push_back("expected " + step.expect + ", got " +
                                          (open ? line : "<closed>"));
                }
            }
            if (!open) break;
            for (std::size_t i = 0; i < step.send.size(); ++i) {
                // No pause before the first piece: three pieces with pauseMs 20 take two pauses,
                // 40 ms.
                if (i && step.pauseMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
                c.send(step.send[i]);
            }
            // Comes after the replies because the client waits for the go-ahead, in the clear,
            // before it starts the handshake.
            if (step.startTls && !c.startTls(certificate_, key_)) {
                std::lock_guard lock(mutex_);
                mismatches_.push_back("the TLS handshake failed");
                open = false;
            }
            if (step.close) {
                open = false;
                // Keeps finish() from sending close_notify below.
                closedAbruptly = true;
            }
        }
        // Whatever the client still sends (a QUIT) is recorded until it closes.
        std::string line;
        while (open && readLine(c, line, 3000)) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            // The loop goes on after the reply, until the client closes or sends no line for 3
            // seconds.
            if (line == "QUIT") c.send("221 bye\r\n");
        }
        if (!closedAbruptly) c.finish();
    }
}

// The key is written without a passphrase (-nodes), so the server can load it unattended. The
// address is also given as subjectAltName, where clients look when they verify an IP address.
bool makeTestCertificate(const std::string& folder, const std::string& name) {
    const auto r = os::spawnProcess({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                     "-keyout", os::joinPath(folder, name + ".key"), "-out",
                                     os::joinPath(folder, name + ".pem"), "-days", "1", "-subj",
                                     "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    return r.exitStatus == 0;
}

}  // namespace tds::testing
