#include "testing/tcp_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tds::testing {

ScriptedTcpServer::ScriptedTcpServer(std::vector<Script> scripts) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t len = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &len);
    port_ = ntohs(address.sin_port);
    ::listen(listenFd_, 4);
    thread_ =
        std::thread([this, scripts = std::move(scripts)]() mutable { run(std::move(scripts)); });
}

ScriptedTcpServer::~ScriptedTcpServer() {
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

bool ScriptedTcpServer::readLine(int fd, std::string& buffer, std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t lf = buffer.find('\n');
        if (lf != std::string::npos) {
            line = buffer.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer.erase(0, lf + 1);
            return true;
        }
        if (stop_ || std::chrono::steady_clock::now() >= deadline) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void ScriptedTcpServer::run(std::vector<Script> scripts) {
    for (auto& script : scripts) {
        int fd = -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fd < 0 && !stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) fd = ::accept(listenFd_, nullptr, nullptr);
        }
        if (fd < 0) return;
        ++connections_;
        std::string buffer;
        bool open = true;
        for (const auto& step : script) {
            if (!open) break;
            if (step.silentMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(step.silentMs));
                continue;
            }
            if (step.expect == "<DATA>") {
                std::string message, line;
                while ((open = readLine(fd, buffer, line, 10000)) && line != ".")
                    message += line + "\r\n";
                std::lock_guard lock(mutex_);
                messages_.push_back(message);
            } else if (!step.expect.empty()) {
                std::string line;
                open = readLine(fd, buffer, line, 10000);
                std::lock_guard lock(mutex_);
                if (open) lines_.push_back(line);
                if (!open || line.compare(0, step.expect.size(), step.expect) != 0) {
                    mismatches_.push_back("expected " + step.expect + ", got " +
                                          (open ? line : "<closed>"));
                }
            }
            if (!open) break;
            for (std::size_t i = 0; i < step.send.size(); ++i) {
                if (i && step.pauseMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
                ::send(fd, step.send[i].data(), step.send[i].size(), MSG_NOSIGNAL);
            }
            if (step.close) {
                open = false;
            }
        }
        // Whatever the client still sends (a QUIT) is recorded until it closes.
        std::string line;
        while (open && readLine(fd, buffer, line, 3000)) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            if (line == "QUIT") {
                ::send(fd, "221 bye\r\n", 9, MSG_NOSIGNAL);
            }
        }
        ::close(fd);
    }
}

}  // namespace tds::testing
