#pragma once
// Chromium driven through WebDriver: chromium-driver is started on a free
// loopback port with an argument vector, a session is opened with the
// browser's own arguments, and every step is a WebDriver command over HTTP
// on the loopback (no proxy). A page that does not complete within the time
// limit raises vb::VbError.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/automation/browser.h"

namespace tds::automation {

struct WebDriverOptions {
    std::string driverProgram = "chromedriver";
    std::string browserBinary;           // empty: chromium-driver's own choice
    std::vector<std::string> arguments;  // Chromium's command-line arguments
    int pageTimeoutSeconds = 60;
};

class WebDriverBrowser : public Browser {
  public:
    // Starts the driver and opens a session (vb::VbError when either fails).
    explicit WebDriverBrowser(WebDriverOptions options);
    // Ends the session and the driver unless the browser was handed over.
    ~WebDriverBrowser() override;

    void navigate(const std::string& url) override;
    std::vector<PageElement> formElements() override;
    void setValue(const PageElement& element, const std::string& value) override;
    void setChecked(const PageElement& element, bool checked) override;
    void selectIndex(const PageElement& element, int index) override;
    bool setValueByName(const std::string& name, const std::string& value) override;
    bool submitForm(const std::string& name) override;
    void handOver() override;

    // Runs a script in the page (arguments[0...]) and returns its result.
    nlohmann::json executeScript(const std::string& script,
                                 const nlohmann::json& args = nlohmann::json::array());
    // Ends the session and the driver now (also after a hand-over).
    void quit();

  private:
    nlohmann::json command(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nullptr);
    void waitForPage(const std::string& previousMark);
    static nlohmann::json elementArg(const PageElement& element);

    WebDriverOptions options_;
    int port_ = 0;
    int driverPid_ = -1;
    std::string session_;
    bool handedOver_ = false;
};

// The page's input and select elements from the answer of the script that
// lists them: rows of [element reference, node name, type, name, value,
// option texts]. The page is outside input: a row of any other shape is
// skipped, and nothing in the answer can make the reading fail.
std::vector<PageElement> formElementsFromAnswer(const nlohmann::json& rows);

// The default options: Chromium as Debian installs it, shown to the person.
WebDriverOptions defaultWebDriverOptions();

}  // namespace tds::automation
