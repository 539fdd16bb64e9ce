/*
 * Drives Chromium by sending JSON commands to a driver process on the loopback and raises VbError
 * 440 when a step fails. The constructor picks a port, starts the driver, polls it until it is
 * ready and opens a session. The page methods then run small scripts that pass through
 * executeScript and command to httpRequest. They share the port and the session id, and quit ends
 * the session before the process. An element from formElements is addressed later by the reference
 * the driver gave it, so it belongs to the page it was read from.
 */
#include "platform/automation/webdriver_browser.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "platform/os/process.h"
#include "platform/vb/vb_error.h"

namespace tds::automation {
namespace {

using json = nlohmann::json;

// VB's "Automation error": what a failing browser step raises.
constexpr int kAutomationError = 440;
// The property name under which the WebDriver standard wraps an element reference in JSON.
// formElementsFromAnswer reads it from script results and elementArg writes it into script
// arguments, so both must use the same key.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

[[noreturn]] void fail(const std::string& what) {
    throw vb::VbError(kAutomationError, "The browser could not be driven: " + what);
}

// A port on the loopback that nothing listens on right now.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) fail("no socket for the driver's port");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one it took.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    // Tested after the close, so the descriptor is released on the failing path too.
    if (port == 0) fail("no free port for the driver");
    return port;
}

// libcurl's write callback, called once per received piece, so it appends. Returning anything but
// the full byte count would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One HTTP request to the driver on the loopback; false when it could not be made.
bool httpRequest(const std::string& method, const std::string& url, const std::string& body,
                 long timeoutSeconds, std::string& response) {
    // libcurl's global setup must run once before the first handle, even when two threads arrive
    // here together.
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // Keeps a proxy set in the environment (http_proxy) from catching requests meant for the
    // loopback.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    // Timeouts must not rely on signals, which would be unsafe in a program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (method != "GET" && method != "DELETE") {
        // libcurl keeps a pointer to these bytes and does not copy them, so body has to live until
        // the request is done.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // True means an answer arrived, whatever its HTTP status: WebDriver sends its errors with 4xx
    // and 5xx codes, and command needs their JSON body to report them.
    return rc == CURLE_OK;
}

// The leading letter keeps the mark from ever being empty, so it always differs from the '' that
// waitForPage reads on a page without a mark.
std::string randomMark() {
    std::random_device rd;
    return "m" + std::to_string(rd()) + std::to_string(rd());
}

BrowserFactory& factory() {
    static BrowserFactory f;
    return f;
}

}  // namespace

std::unique_ptr<Browser> createBrowser() {
    if (factory()) return factory()();
    return std::make_unique<WebDriverBrowser>(defaultWebDriverOptions());
}

// An empty function brings createBrowser back to the WebDriver browser.
void setBrowserFactory(BrowserFactory f) {
    factory() = std::move(f);
}

// No headless switch is among the arguments, because handOver leaves the window to the person.
WebDriverOptions defaultWebDriverOptions() {
    WebDriverOptions o;
    o.browserBinary = "/usr/bin/chromium";
    o.arguments = {"--no-first-run", "--disable-sync"};
    return o;
}

WebDriverBrowser::WebDriverBrowser(WebDriverOptions options) : options_(std::move(options)) {
    port_ = freeLoopbackPort();
    os::SpawnOptions spawn;
    // The driver has to keep running beside this program while the loop below polls it.
    spawn.wait = false;
    const auto started =
        os::spawnProcess({options_.driverProgram, "--port=" + std::to_string(port_)}, spawn);
    if (!started.started) fail("chromium-driver (" + options_.driverProgram + ") did not start");
    driverPid_ = started.pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        std::string response;
        if (httpRequest("GET", "http://127.0.0.1:" + std::to_string(port_) + "/status", "", 2,
                        response)) {
            // With exceptions turned off, a malformed answer parses to a discarded value, which is
            // no object and so counts as not ready yet.
            const json status = json::parse(response, nullptr, false);
            if (status.is_object() && status.contains("value") && status["value"].is_object() &&
                status["value"].contains("ready") && status["value"]["ready"].is_boolean() &&
                status["value"]["ready"].get<bool>())
                break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The destructor does not run for an object whose constructor throws, so the driver
            // has to be stopped here, and in the catch block below.
            quit();
            fail("chromium-driver did not answer");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    json chrome = {{"args", options_.arguments}};
    if (!options_.browserBinary.empty()) chrome["binary"] = options_.browserBinary;
    try {
        const json created = command(
            "POST", "/session",
            {{"capabilities",
              {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", chrome}}}}}});
        // The session id stands either inside "value" or beside it; command returns the part that
        // holds it in both cases.
        const auto id = created.find("sessionId");
        if (id != created.end() && id->is_string()) session_ = id->get<std::string>();
        if (session_.empty()) fail("no session");
        // WebDriver counts in milliseconds: 60 seconds become 60000.
        const long ms = options_.pageTimeoutSeconds * 1000L;
        command("POST", "/session/" + session_ + "/timeouts", {{"pageLoad", ms}, {"script", ms}});
    } catch (...) {
        quit();
        throw;
    }
}

WebDriverBrowser::~WebDriverBrowser() {
    if (!handedOver_) quit();
}

// Can be called repeatedly: the session id and the process id are reset once used, so a second
// call neither sends a request nor signals a process id that may since belong to another program.
// It uses httpRequest and not command because command throws, and the destructor calls this.
void WebDriverBrowser::quit() {
    if (!session_.empty()) {
        std::string ignored;
        httpRequest("DELETE", "http://127.0.0.1:" + std::to_string(port_) + "/session/" + session_,
                    "", 20, ignored);
        session_.clear();
    }
    if (driverPid_ > 0) {
        ::kill(driverPid_, SIGTERM);
        // Collects the ended child, which would otherwise remain as a zombie.
        os::waitProcess(driverPid_);
        driverPid_ = -1;
    }
}

// Sends one command and returns the "value" of the answer. A missing body goes out as "{}", since
// WebDriver expects a JSON object with every POST.
json WebDriverBrowser::command(const std::string& method, const std::string& path,
                               const json& body) {
    std::string response;
    // Longer than the page limit given to the driver, so that its own timeout error arrives before
    // the HTTP request gives up: with a limit of 60 seconds the request waits 90.
    const long timeout = options_.pageTimeoutSeconds + 30;
    if (!httpRequest(method, "http://127.0.0.1:" + std::to_string(port_) + path,
                     body.is_null() ? std::string("{}") : body.dump(), timeout, response))
        fail("no answer from chromium-driver");
    const json answer = json::parse(response, nullptr, false);
    if (!answer.is_object()) fail("an answer that is not JSON");
    const json value = answer.contains("value") ? answer["value"] : json();
    auto text = [](const json& object, const char* key) {
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // A WebDriver error is an object such as {"error": "no such window", "message": "..."}, raised
    // here as "no such window: ...".
    if (value.is_object() && value.contains("error"))
        fail(text(value, "error") + ": " + text(value, "message"));
    if (answer.contains("sessionId") && !value.is_object()) return answer;
    return value;
}

json WebDriverBrowser::executeScript(const std::string& script, const json& args) {
    return command("POST", "/session/" + session_ + "/execute/sync",
                   {{"script", script}, {"args", args}});
}

json WebDriverBrowser::elementArg(const PageElement& element) {
    return {{kElementKey, element.ref}};
}

void WebDriverBrowser::navigate(const std::string& url) {
    command("POST", "/session/" + session_ + "/url", {{"url", url}});
}

// The order of the values in each row is a contract with formElementsFromAnswer, which reads them
// by position; change both together.
std::vector<PageElement> WebDriverBrowser::formElements() {
    const json rows = executeScript(
        "return Array.from(document.querySelectorAll('input, select')).map(function (e) {"
        "  return [e, e.nodeName, e.type || '', e.name || '', e.value || '',"
        "    e.nodeName === 'SELECT' ? Array.from(e.options).map(function (o) { return o.text; })"
        "                            : []];"
        "});");
    return formElementsFromAnswer(rows);
}

std::vector<PageElement> formElementsFromAnswer(const json& rows) {
    std::vector<PageElement> elements;
    if (!rows.is_array()) return elements;
    auto text = [](const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); };
    for (const auto& row : rows) {
        // The size is tested before any index is used, because indexing a const JSON array past
        // its end is undefined.
        if (!row.is_array() || row.size() < 6 || !row[0].is_object()) continue;
        const auto ref = row[0].find(kElementKey);
        if (ref == row[0].end() || !ref->is_string()) continue;
        PageElement e;
        e.ref = ref->get<std::string>();
        e.nodeName = text(row[1]);
        e.type = text(row[2]);
        e.name = text(row[3]);
        e.value = text(row[4]);
        // An option whose text is not a string is kept as an empty one, so positions still match
        // the index that selectIndex takes.
        if (row[5].is_array())
            for (const auto& o : row[5]) e.options.push_back(text(o));
        elements.push_back(std::move(e));
    }
    return elements;
}

// Assigning the property fires no input or change event, so page handlers waiting for those do not
// run. The text travels as a script argument, not as part of the script, and needs no quoting.
void WebDriverBrowser::setValue(const PageElement& element, const std::string& value) {
    executeScript("arguments[0].value = arguments[1];", json::array({elementArg(element), value}));
}

void WebDriverBrowser::setChecked(const PageElement& element, bool checked) {
    executeScript("arguments[0].checked = arguments[1];",
                  json::array({elementArg(element), checked}));
}

// The index counts from 0, in the order of PageElement::options.
void WebDriverBrowser::selectIndex(const PageElement& element, int index) {
    executeScript("arguments[0].selectedIndex = arguments[1];",
                  json::array({elementArg(element), index}));
}

bool WebDriverBrowser::setValueByName(const std::string& name, const std::string& value) {
    const json done = executeScript(
        "var e = document.getElementsByName(arguments[0])[0];"
        "if (!e) return false; e.value = arguments[1]; return true;",
        json::array({name, value}));
    return done.is_boolean() && done.get<bool>();
}

// Marks the current window, submits the form and waits for a page without the mark. False means no
// such form was found and nothing was sent. The submit runs from a timer so that the script can
// answer before its page goes away. It is taken from the prototype because a control named
// "submit" would hide the form's own method; submitting this way skips the page's onsubmit
// handler.
bool WebDriverBrowser::submitForm(const std::string& name) {
    const std::string mark = randomMark();
    const json submitted = executeScript(
        "var f = document.forms[arguments[0]] || document.getElementsByName(arguments[0])[0];"
        "if (!f || !f.submit) return false;"
        "window.__pageMark = arguments[1];"
        "setTimeout(function () { HTMLFormElement.prototype.submit.call(f); }, 0);"
        "return true;",
        json::array({name, mark}));
    if (!submitted.is_boolean() || !submitted.get<bool>()) return false;
    waitForPage(mark);
    return true;
}

// Waits until the page that carried `previousMark` has been replaced by a
// complete one.
void WebDriverBrowser::waitForPage(const std::string& previousMark) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options_.pageTimeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            const json state =
                executeScript("return [window.__pageMark || '', document.readyState];");
            // A new page has a new window object, so the mark is gone. ["m12", "complete"] is
            // still the old page, ["", "loading"] the new one on its way, and ["", "complete"]
            // ends the wait.
            if (state.is_array() && state.size() == 2 && state[0] != previousMark &&
                state[1] == "complete")
                return;
        } catch (const vb::VbError&) {
            // The page is being replaced: ask again.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fail("the next page did not complete in time");
}

void WebDriverBrowser::handOver() {
    try {
        command("POST", "/session/" + session_ + "/window/maximize");
    } catch (const vb::VbError&) {
        // A browser without a window (headless) has nothing to show.
    }
    // Set even when maximizing failed; from here on the destructor leaves driver and browser
    // running.
    handedOver_ = true;
}

}  // namespace tds::automation
