#pragma once
// Chromium driven over its DevTools protocol on a private channel. The browser
// is started with --remote-debugging-pipe: it reads commands on descriptor 3
// and answers on descriptor 4, and opens no port and no named socket for
// them. Both descriptors are one end of a socket pair; the other end is ours.
//
// A browser whose channel closes shuts down, so the browser also keeps a copy
// of our end itself: after the hand-over we close ours and the browser stays
// open for the person, its channel held by nobody but itself. A socket cannot
// be opened again through /proc, so no other process can take that channel
// over either.
//
// Messages are JSON texts, each ended by a NUL byte. Values of ours and of the
// page always travel as arguments of a call, never inside the text of a
// script. A page that does not complete within the time limit, a page that
// fails to load and a browser that has gone raise vb::VbError.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/automation/browser.h"

namespace tds::automation {

struct ChromiumOptions {
    std::string program = "/usr/bin/chromium";
    std::vector<std::string> arguments;  // Chromium's own, besides the channel and profile
    // The browser's profile folder; empty: a new private one under the
    // system's temporary folder, which stays for the browser the person uses.
    std::string profileFolder;
    int pageTimeoutSeconds = 60;
    int closeWaitSeconds = 10;  // for the browser to end when closed, before it is killed
};

class ChromiumBrowser : public Browser {
  public:
    // Starts the browser on a blank page (vb::VbError when it cannot). What
    // the browser writes on its output goes to a private file of its profile;
    // a browser that ends before it answers is reported with its own words,
    // and, started by the root user, as refusing that user: Chromium runs
    // for root only without its sandbox, which is never turned off here.
    explicit ChromiumBrowser(ChromiumOptions options);
    // Closes the browser unless it was handed over.
    ~ChromiumBrowser() override;

    void navigate(const std::string& url) override;
    bool pageComplete() override;
    std::vector<PageElement> formElements() override;
    void setValue(const PageElement& element, const std::string& value) override;
    void setChecked(const PageElement& element, bool checked) override;
    void selectIndex(const PageElement& element, int index) override;
    bool setValueByName(const std::string& name, const std::string& value) override;
    bool submitForm(const std::string& name) override;
    void handOver() override;

    // Calls the script function `function` in the page with `args` (a JSON
    // array) and returns its result.
    nlohmann::json callInPage(const std::string& function,
                              const nlohmann::json& args = nlohmann::json::array());
    // Closes the browser now; nothing after a hand-over.
    void close();
    // The browser's process id.
    pid_t processId() const { return pid_; }

  private:
    using Clock = std::chrono::steady_clock;

    int send(const std::string& method, const nlohmann::json& params, bool inPage);
    nlohmann::json command(const std::string& method,
                           const nlohmann::json& params = nlohmann::json::object(),
                           bool inPage = true);
    std::optional<nlohmann::json> receive(int timeoutMs);
    std::optional<nlohmann::json> awaitAnswer(int id, Clock::time_point until);
    nlohmann::json callOn(const std::string& objectId, const std::string& function,
                          const nlohmann::json& args);
    void startPageWait();
    void closeChannel();
    bool waitForExit(int timeoutMs);

    ChromiumOptions options_;
    int channel_ = -1;
    pid_t pid_ = -1;
    int process_ = -1;         // a pidfd of the browser's process
    pid_t group_ = -1;         // its process group
    std::string madeProfile_;  // the profile folder made for it, "" when given
    std::string inbox_;
    int lastId_ = 0;
    std::string target_;
    std::string session_;
    int navigation_ = 0;  // the id of an unanswered navigation, 0 when none
    std::optional<nlohmann::json> navigationAnswer_;  // its answer, come while waiting for another
    std::string leavingMark_;  // the mark of the page a submitted form leaves
    Clock::time_point pageDeadline_{};
    bool handedOver_ = false;
};

// The page's input and select elements from the browser's two answers: the
// description rows [node name, type, name, value, option texts] of the listed
// elements, and the properties of the list, which hold each element's handle
// under its index. The page is outside input: a row of another shape or
// without a handle is skipped, and nothing in the answers can make the
// reading fail.
std::vector<PageElement> formElementsFromAnswer(const nlohmann::json& rows,
                                                const nlohmann::json& properties);

// The default options: Chromium as Debian installs it, shown to the person.
ChromiumOptions defaultChromiumOptions();

}  // namespace tds::automation
