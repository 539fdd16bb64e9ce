#pragma once
// A private X display for tests of programs that open windows: an Xvfb of
// this test process, on a display number Xvfb picks itself, listening on no
// TCP port.
#include <sys/types.h>

#include <string>

namespace tds::testing {

// An Xvfb of this process, ended with the object.
class XServer {
  public:
    // `resets`: whether the server resets itself whenever its last client
    // leaves (X's own default), turning away whoever connects meanwhile. The
    // tests' servers do not.
    explicit XServer(bool resets = false);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N" once it accepts clients; "" when it did not start.
    const std::string& display() const { return display_; }
    // "" when it runs; otherwise why not.
    const std::string& problem() const { return problem_; }
    // Stops the server (as kill -STOP does): its socket still takes a
    // connection, which the server never answers, until the object ends.
    void stopAnswering();

  private:
    void stop();
    pid_t pid_ = 0;
    std::string display_;
    std::string problem_;
};

// Starts one XServer for the process, on first use, and sets it as DISPLAY.
// "" when the display runs; otherwise why not (a test then skips).
std::string startPrivateDisplay();

}  // namespace tds::testing
