#include "platform/automation/chromium_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/vb/vb_error.h"

namespace tds::automation {
namespace {

using json = nlohmann::json;

// VB's "Automation error": what a failing browser step raises.
constexpr int kAutomationError = 440;
// A browser's answer larger than this is refused rather than buffered.
constexpr std::size_t kMaxMessageBytes = 64u << 20;
// How long one question about a loading page waits for the browser at most.
constexpr int kPagePauseMs = 25;
// The object groups of the handles the browser keeps for us.
constexpr const char* kElementGroup = "tds-elements";
constexpr const char* kCallGroup = "tds-call";

[[noreturn]] void fail(const std::string& what) {
    throw vb::VbError(kAutomationError, "The browser could not be driven: " + what);
}

// A member of an answer; null when the answer is no object or lacks it.
json member(const json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() ? *it : json();
}

std::string text(const json& object, const char* key) {
    const json value = member(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string randomMark() {
    std::random_device rd;
    return "m" + std::to_string(rd()) + std::to_string(rd());
}

int remainingMs(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// A private folder for the browser's profile.
std::string newProfileFolder() {
    std::string pattern = os::joinPath(os::tempFolder(), "kestrum-browser-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) fail("no folder for the browser's profile");
    return pattern;
}

BrowserFactory& factory() {
    static BrowserFactory f;
    return f;
}

// The file in the profile folder that takes what the browser writes on its
// output: the words of a browser that would not start.
constexpr const char* kOutputFile = "browser-output.txt";
// Of those words, the last this many characters are shown.
constexpr std::size_t kOutputShown = 400;

// The last lines the browser wrote, on one line, without control characters
// (its output is outside text).
std::string lastWords(const std::string& file) {
    std::string text;
    try {
        text = os::readAllText(file);
    } catch (const vb::VbError&) {
        return {};
    }
    std::string words;
    for (const char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        if (!control)
            words += c;
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    if (words.size() > kOutputShown) words = "..." + words.substr(words.size() - kOutputShown);
    return words;
}

// Why the browser did not start, in the person's words: a browser started
// by the root user refuses to run without its sandbox, which this program
// never turns off.
std::string startFailure(const std::string& program, const std::string& said) {
    const bool refusedRoot = ::geteuid() == 0 && (said.find("--no-sandbox") != std::string::npos ||
                                                  said.find(" root") != std::string::npos);
    std::string why = refusedRoot
                          ? "Chromium cannot run as the root user: it refuses to start without its "
                            "sandbox, and this program never turns the sandbox off. Please run the "
                            "program as an ordinary user."
                          : "Chromium (" + program + ") did not start.";
    if (!said.empty()) why += " The browser said: " + said;
    return why;
}

}  // namespace

std::unique_ptr<Browser> createBrowser() {
    if (factory()) return factory()();
    return std::make_unique<ChromiumBrowser>(defaultChromiumOptions());
}

void setBrowserFactory(BrowserFactory f) {
    factory() = std::move(f);
}

ChromiumOptions defaultChromiumOptions() {
    ChromiumOptions o;
    o.arguments = {"--no-first-run", "--no-default-browser-check", "--disable-sync"};
    return o;
}

ChromiumBrowser::ChromiumBrowser(ChromiumOptions options) : options_(std::move(options)) {
    if (options_.profileFolder.empty()) madeProfile_ = newProfileFolder();
    const std::string profile =
        options_.profileFolder.empty() ? madeProfile_ : options_.profileFolder;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        if (!madeProfile_.empty()) ::rmdir(madeProfile_.c_str());
        fail("no channel to the browser");
    }
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // The browser's output goes to a private file of its profile, read when
    // it does not start.
    const std::string outputFile = os::joinPath(profile, kOutputFile);
    const int output =
        ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::vector<std::string> arguments = {options_.program, "--remote-debugging-pipe",
                                          "--user-data-dir=" + profile};
    arguments.insert(arguments.end(), options_.arguments.begin(), options_.arguments.end());
    arguments.push_back("about:blank");
    // pair[0] is the browser's end of the channel; pair[1] is ours, and the
    // browser keeps a copy of it as descriptor 5 (see the header).
    std::vector<std::pair<int, int>> files = {{3, pair[0]}, {4, pair[0]}, {5, pair[1]}};
    if (nothing >= 0) files.emplace_back(0, nothing);
    const int shown = output >= 0 ? output : nothing;
    if (shown >= 0) files.insert(files.end(), {{1, shown}, {2, shown}});
    const os::SpawnResult started = os::spawnDetached(arguments, files);
    ::close(pair[0]);
    if (nothing >= 0) ::close(nothing);
    if (output >= 0) ::close(output);
    channel_ = pair[1];
    if (!started.started) {
        closeChannel();
        if (!madeProfile_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(madeProfile_, ignored);
        }
        fail("Chromium (" + options_.program + ") did not start");
    }
    pid_ = started.pid;
    // A handle on the process, so a browser that has ended is never mistaken
    // for another process given its id later.
    process_ = os::processHandle(pid_);
    group_ = ::getpgid(pid_);
    try {
        const json targets =
            member(command("Target.getTargets", json::object(), false), "targetInfos");
        if (targets.is_array())
            for (const auto& t : targets)
                if (text(t, "type") == "page") {
                    target_ = text(t, "targetId");
                    break;
                }
        if (target_.empty())
            target_ =
                text(command("Target.createTarget", {{"url", "about:blank"}}, false), "targetId");
        session_ = text(
            command("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}}, false),
            "sessionId");
        if (session_.empty()) fail("no page to drive");
    } catch (const vb::VbError& e) {
        // A browser that closed before it answered did not start: its own
        // words say why. The profile folder goes with it.
        const bool closed = channel_ < 0;
        const std::string said = closed ? lastWords(outputFile) : std::string();
        close();
        if (closed)
            throw vb::VbError(kAutomationError, "The browser could not be started: " +
                                                    startFailure(options_.program, said));
        throw;
    } catch (...) {
        close();
        throw;
    }
}

ChromiumBrowser::~ChromiumBrowser() {
    if (!handedOver_) close();
}

void ChromiumBrowser::closeChannel() {
    if (channel_ >= 0) ::close(channel_);
    channel_ = -1;
}

void ChromiumBrowser::close() {
    if (handedOver_ || pid_ <= 0) {
        closeChannel();
        return;
    }
    // Asked to close, the browser ends; one that does not within the wait is
    // ended with its whole process group. The profile folder made for it goes
    // with it.
    try {
        if (channel_ >= 0) send("Browser.close", json::object(), false);
    } catch (const vb::VbError&) {
    }
    closeChannel();
    const int waitMs = options_.closeWaitSeconds * 1000;
    if (!waitForExit(waitMs)) {
        if (group_ > 0 && group_ != ::getpgid(0)) ::kill(-group_, SIGKILL);
        waitForExit(waitMs);
    }
    if (process_ >= 0) ::close(process_);
    process_ = -1;
    pid_ = -1;
    if (!madeProfile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(madeProfile_, ignored);
        madeProfile_.clear();
    }
}

// Whether the browser's process ended within `timeoutMs`.
bool ChromiumBrowser::waitForExit(int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (process_ >= 0) {
        pollfd p{process_, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&p, 1, remainingMs(until))) < 0 && errno == EINTR) {
        }
        return ready > 0;
    }
    // Without a process handle: ask until the process is gone.
    while (::kill(pid_, 0) == 0) {
        if (Clock::now() >= until) return false;
        ::usleep(20000);
    }
    return true;
}

int ChromiumBrowser::send(const std::string& method, const json& params, bool inPage) {
    if (channel_ < 0) fail("the browser has closed");
    json message = {{"id", ++lastId_}, {"method", method}, {"params", params}};
    if (inPage) message["sessionId"] = session_;
    std::string bytes = message.dump();
    bytes.push_back('\0');
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(channel_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closeChannel();
            fail("the browser has closed");
        }
        sent += static_cast<std::size_t>(n);
    }
    return lastId_;
}

// The next message from the browser, or nothing when none came within the
// time given. A closed channel raises.
std::optional<json> ChromiumBrowser::receive(int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto end = inbox_.find('\0');
        if (end != std::string::npos) {
            json message = json::parse(inbox_.begin(), inbox_.begin() + end, nullptr, false);
            inbox_.erase(0, end + 1);
            if (message.is_discarded() || !message.is_object()) fail("an answer that is not JSON");
            return message;
        }
        if (channel_ < 0) fail("the browser has closed");
        pollfd p{channel_, POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs(until));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return std::nullopt;
        char buffer[65536];
        const ssize_t n = ::recv(channel_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closeChannel();
            fail("the browser has closed");
        }
        if (inbox_.size() + static_cast<std::size_t>(n) > kMaxMessageBytes) {
            closeChannel();
            fail("an answer larger than " + std::to_string(kMaxMessageBytes >> 20) + " MB");
        }
        inbox_.append(buffer, static_cast<std::size_t>(n));
    }
}

// The answer to command `id`, or nothing when it did not come in time. Events
// and answers to commands nobody waits for any more are passed over.
std::optional<json> ChromiumBrowser::awaitAnswer(int id, Clock::time_point until) {
    do {
        std::optional<json> message = receive(remainingMs(until));
        if (!message) return std::nullopt;
        const json answered = member(*message, "id");
        if (!answered.is_number_integer()) continue;
        if (answered.get<int>() == id) return message;
        if (navigation_ != 0 && answered.get<int>() == navigation_) navigationAnswer_ = message;
    } while (Clock::now() < until);
    return std::nullopt;
}

json ChromiumBrowser::command(const std::string& method, const json& params, bool inPage) {
    const int id = send(method, params, inPage);
    const auto until = Clock::now() + std::chrono::seconds(options_.pageTimeoutSeconds + 30);
    const std::optional<json> answer = awaitAnswer(id, until);
    if (!answer) fail("no answer to " + method);
    if (answer->contains("error")) fail(method + ": " + text(member(*answer, "error"), "message"));
    const json result = member(*answer, "result");
    return result.is_object() ? result : json::object();
}

// Runs `function` with `this` bound to the browser's object `objectId`; its
// value comes back as the answer.
json ChromiumBrowser::callOn(const std::string& objectId, const std::string& function,
                             const json& args) {
    json arguments = json::array();
    if (args.is_array())
        for (const auto& a : args) arguments.push_back({{"value", a}});
    const json result = command("Runtime.callFunctionOn", {{"objectId", objectId},
                                                           {"functionDeclaration", function},
                                                           {"arguments", arguments},
                                                           {"returnByValue", true}});
    if (result.contains("exceptionDetails"))
        fail("a script on the page failed: " + text(member(result, "exceptionDetails"), "text"));
    return member(member(result, "result"), "value");
}

json ChromiumBrowser::callInPage(const std::string& function, const json& args) {
    const json document =
        command("Runtime.evaluate", {{"expression", "document"}, {"objectGroup", kCallGroup}});
    const std::string id = text(member(document, "result"), "objectId");
    if (id.empty()) fail("the page has no document");
    return callOn(id, function, args);
}

void ChromiumBrowser::startPageWait() {
    pageDeadline_ = Clock::now() + std::chrono::seconds(options_.pageTimeoutSeconds);
}

void ChromiumBrowser::navigate(const std::string& url) {
    // The answer comes only once the server has answered, so it is not waited
    // for here but collected by pageComplete().
    leavingMark_.clear();
    navigationAnswer_.reset();
    navigation_ = send("Page.navigate", {{"url", url}}, true);
    startPageWait();
}

bool ChromiumBrowser::pageComplete() {
    if (navigation_ != 0) {
        std::optional<json> answer = std::move(navigationAnswer_);
        navigationAnswer_.reset();
        if (!answer)
            answer =
                awaitAnswer(navigation_, Clock::now() + std::chrono::milliseconds(kPagePauseMs));
        if (!answer) {
            if (Clock::now() > pageDeadline_) fail("the page did not complete in time");
            return false;
        }
        navigation_ = 0;
        if (answer->contains("error"))
            fail("Page.navigate: " + text(member(*answer, "error"), "message"));
        const std::string error = text(member(*answer, "result"), "errorText");
        if (!error.empty()) fail("the page could not be loaded (" + error + ")");
    }
    try {
        const json state = command(
            "Runtime.evaluate", {{"expression", "[window.__pageMark || '', document.readyState]"},
                                 {"returnByValue", true}});
        const json value = member(member(state, "result"), "value");
        const bool replaced = leavingMark_.empty() ||
                              (value.is_array() && value.size() == 2 && value[0] != leavingMark_);
        if (replaced && value.is_array() && value.size() == 2 && value[1] == "complete") {
            leavingMark_.clear();
            return true;
        }
    } catch (const vb::VbError&) {
        if (channel_ < 0) throw;
        // The page is being replaced: ask again.
    }
    if (Clock::now() > pageDeadline_) fail("the page did not complete in time");
    receive(kPagePauseMs);  // a pause that any word from the browser ends
    return false;
}

std::vector<PageElement> ChromiumBrowser::formElements() {
    command("Runtime.releaseObjectGroup", {{"objectGroup", kElementGroup}});
    const json list =
        command("Runtime.evaluate",
                {{"expression", "Array.from(document.querySelectorAll('input, select'))"},
                 {"objectGroup", kElementGroup}});
    const std::string id = text(member(list, "result"), "objectId");
    if (id.empty()) return {};
    const json rows = callOn(
        id,
        "function () {"
        "  return this.map(function (e) {"
        "    return [e.nodeName, e.type || '', e.name || '', e.value || '',"
        "      e.nodeName === 'SELECT' ? Array.from(e.options).map(function (o) { return o.text; })"
        "                              : []];"
        "  });"
        "}",
        json::array());
    const json properties =
        command("Runtime.getProperties", {{"objectId", id}, {"ownProperties", true}});
    return formElementsFromAnswer(rows, member(properties, "result"));
}

std::vector<PageElement> formElementsFromAnswer(const json& rows, const json& properties) {
    std::vector<PageElement> elements;
    if (!rows.is_array() || !properties.is_array()) return elements;
    // The handles by index: properties named "0", "1", ... holding an object.
    std::vector<std::string> handles(rows.size());
    for (const auto& p : properties) {
        const std::string name = text(p, "name");
        if (name.empty() || name.size() > 9 ||
            name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::size_t index = std::stoul(name);
        if (index < handles.size()) handles[index] = text(member(p, "value"), "objectId");
    }
    auto textOf = [](const json& v) {
        return v.is_string() ? v.get<std::string>() : std::string();
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const json& row = rows[i];
        if (handles[i].empty() || !row.is_array() || row.size() < 5) continue;
        PageElement e;
        e.ref = handles[i];
        e.nodeName = textOf(row[0]);
        e.type = textOf(row[1]);
        e.name = textOf(row[2]);
        e.value = textOf(row[3]);
        if (row[4].is_array())
            for (const auto& o : row[4]) e.options.push_back(textOf(o));
        elements.push_back(std::move(e));
    }
    return elements;
}

void ChromiumBrowser::setValue(const PageElement& element, const std::string& value) {
    callOn(element.ref, "function (v) { this.value = v; }", json::array({value}));
}

void ChromiumBrowser::setChecked(const PageElement& element, bool checked) {
    callOn(element.ref, "function (c) { this.checked = c; }", json::array({checked}));
}

void ChromiumBrowser::selectIndex(const PageElement& element, int index) {
    callOn(element.ref, "function (i) { this.selectedIndex = i; }", json::array({index}));
}

bool ChromiumBrowser::setValueByName(const std::string& name, const std::string& value) {
    const json done = callInPage(
        "function (n, v) {"
        "  var e = document.getElementsByName(n)[0];"
        "  if (!e) return false;"
        "  e.value = v;"
        "  return true;"
        "}",
        json::array({name, value}));
    return done.is_boolean() && done.get<bool>();
}

bool ChromiumBrowser::submitForm(const std::string& name) {
    const std::string mark = randomMark();
    // The page is marked before it is sent, so the wait knows the next one.
    const json submitted = callInPage(
        "function (n, mark) {"
        "  var f = document.forms[n] || document.getElementsByName(n)[0];"
        "  if (!f || !f.submit) return false;"
        "  window.__pageMark = mark;"
        "  setTimeout(function () { HTMLFormElement.prototype.submit.call(f); }, 0);"
        "  return true;"
        "}",
        json::array({name, mark}));
    if (!submitted.is_boolean() || !submitted.get<bool>()) return false;
    leavingMark_ = mark;
    startPageWait();
    return true;
}

void ChromiumBrowser::handOver() {
    if (handedOver_) return;
    // Each step may fail (a browser without a window has nothing to show);
    // the browser is the person's all the same.
    auto attempt = [this](const std::string& method, const json& params, bool inPage) {
        try {
            return command(method, params, inPage);
        } catch (const vb::VbError&) {
            return json::object();
        }
    };
    const json window = attempt("Browser.getWindowForTarget", {{"targetId", target_}}, false);
    if (window.contains("windowId"))
        attempt(
            "Browser.setWindowBounds",
            {{"windowId", member(window, "windowId")}, {"bounds", {{"windowState", "maximized"}}}},
            false);
    attempt("Page.bringToFront", json::object(), true);
    attempt("Runtime.releaseObjectGroup", {{"objectGroup", kElementGroup}}, true);
    attempt("Runtime.releaseObjectGroup", {{"objectGroup", kCallGroup}}, true);
    attempt("Target.detachFromTarget", {{"sessionId", session_}}, false);
    closeChannel();
    if (process_ >= 0) ::close(process_);
    process_ = -1;
    handedOver_ = true;
}

}  // namespace tds::automation
