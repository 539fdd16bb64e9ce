#pragma once
// A scripted TCP server on 127.0.0.1 for tests of network clients: it accepts
// connections on a port of its own and plays a script per connection, reading
// the client's lines and answering with replies that may be cut into pieces
// sent apart (a reply split across reads) or joined (several in one read).
// A step can turn the connection into TLS (the server's side of STARTTLS),
// with a certificate made for the test. Every wait is bounded; the server
// thread ends with the object.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tds::testing {

class ScriptedTcpServer {
  public:
    struct Step {
        // The start of the client's next line ("" sends without reading).
        // "<DATA>" reads the message up to the line "." instead.
        std::string expect;
        // Sent in order, each a separate write, with `pauseMs` between.
        std::vector<std::string> send;
        int pauseMs = 0;
        // Close the connection after this step; over TLS without close_notify,
        // as some servers end it.
        bool close = false;
        // Send nothing for this long, or until the client closes the
        // connection (what it sends meanwhile is kept for the next step).
        int silentMs = 0;
        // After this step's replies the server takes the TLS handshake.
        bool startTls = false;
    };
    using Script = std::vector<Step>;

    // One script per expected connection, in order. `certificate` and `key`
    // (PEM files) serve the steps that start TLS.
    explicit ScriptedTcpServer(std::vector<Script> scripts, std::string certificate = "",
                               std::string key = "");
    // One connection.
    explicit ScriptedTcpServer(Script script, std::string certificate = "", std::string key = "")
        : ScriptedTcpServer(std::vector<Script>{std::move(script)}, std::move(certificate),
                            std::move(key)) {}
    ~ScriptedTcpServer();

    int port() const { return port_; }
    // The lines the client sent (without CR LF), every connection.
    std::vector<std::string> lines() const;
    // The message bodies read for "<DATA>" steps (without the final ".").
    std::vector<std::string> messages() const;
    // Steps whose expected line did not match, as "expected ... got ...".
    std::vector<std::string> mismatches() const;
    int connections() const { return connections_; }

  private:
    struct Connection;
    void run(std::vector<Script> scripts);
    bool readLine(Connection& c, std::string& line, int timeoutMs);

    std::string certificate_, key_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_, messages_, mismatches_;
    std::thread thread_;
};

// Makes a self-signed certificate for 127.0.0.1 and its key in `folder`
// (name.pem, name.key) with the openssl program; false when that fails.
bool makeTestCertificate(const std::string& folder, const std::string& name);

}  // namespace tds::testing
