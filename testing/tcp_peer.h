#pragma once
// A scripted TCP server on 127.0.0.1 for tests of network clients: it accepts
// connections on a port of its own and plays a script per connection, reading
// the client's lines and answering with replies that may be cut into pieces
// sent apart (a reply split across reads) or joined (several in one read).
// Every wait is bounded; the server thread ends with the object.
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
        // Close the connection after this step.
        bool close = false;
        // Read nothing and send nothing: keep silent for this long.
        int silentMs = 0;
    };
    using Script = std::vector<Step>;

    // One script per expected connection, in order.
    explicit ScriptedTcpServer(std::vector<Script> scripts);
    // One connection.
    explicit ScriptedTcpServer(Script script)
        : ScriptedTcpServer(std::vector<Script>{std::move(script)}) {}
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
    void run(std::vector<Script> scripts);
    bool readLine(int fd, std::string& buffer, std::string& line, int timeoutMs);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_, messages_, mismatches_;
    std::thread thread_;
};

}  // namespace tds::testing
