// The online payment: the service's address, the page's nature-of-payment
// options, and the filling of the page, first against a scripted page, then
// in headless Chromium against a page of ours served over https on the
// loopback.
#include "challans/frm_online_payment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "challans/challan_fixture_test.h"
#include "platform/automation/webdriver_browser.h"
#include "platform/os/component_folder.h"
#include "platform/os/process.h"

namespace tds::challantest {
namespace {

using automation::PageElement;

TEST(OnlinePaymentAddress, OnlyAnHttpsAddressOfAHostIsOpened) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "https://onlineservices.tin.egov-nsdl.com/etaxnew/tdsnontds.jsp"},
        {"PAY.EXAMPLE.ORG", "https://pay.example.org/etaxnew/tdsnontds.jsp"},
        {"https://pay.example.org/", "https://pay.example.org/etaxnew/tdsnontds.jsp"},
        {"127.0.0.1:8443", "https://127.0.0.1:8443/etaxnew/tdsnontds.jsp"},
        {"http://pay.example.org", ""},
        {"file:///etc/passwd", ""},
        {"pay.example.org/other?x=1", ""},
        {"pay.example.org:port", ""},
        {"pay example.org", ""},
    };
    for (const auto& [setting, address] : cases)
        EXPECT_EQ(OnlinePaymentAddress(setting), address) << setting;
}

TEST(OnlinePaymentAddress, NatureOfPaymentOptions) {
    EXPECT_EQ(GetText("Salary"), "92B - Payment of Employees other than Govt. Employees");
    EXPECT_EQ(GetText("Salary-G"),
              "92A - Payment to Govt. Employees other than Union Govt. employees");
    EXPECT_EQ(GetText("Rent"), "94I - Rent");
    EXPECT_EQ(GetText("TCS : Scrap"), "6CE - Scrap");
    EXPECT_EQ(GetText("salary"), "");
    EXPECT_EQ(GetText("Wages"), "");
}

// A page the window fills, recording what it did.
struct ScriptedPage {
    std::vector<PageElement> first, second;
    int page = 0;
    std::vector<std::string> urls;
    std::map<std::string, std::string> values;  // by element ref or "name:" + name
    std::map<std::string, bool> checked;
    std::map<std::string, int> selected;
    std::string submitted;
    bool handedOver = false;
};

class ScriptedBrowser : public automation::Browser {
  public:
    explicit ScriptedBrowser(std::shared_ptr<ScriptedPage> p) : p_(std::move(p)) {}
    void navigate(const std::string& url) override {
        p_->urls.push_back(url);
        p_->page = 1;
    }
    std::vector<PageElement> formElements() override {
        return p_->page == 2 ? p_->second : p_->first;
    }
    void setValue(const PageElement& e, const std::string& v) override { p_->values[e.ref] = v; }
    void setChecked(const PageElement& e, bool c) override { p_->checked[e.ref] = c; }
    void selectIndex(const PageElement& e, int i) override { p_->selected[e.ref] = i; }
    bool setValueByName(const std::string& name, const std::string& v) override {
        p_->values["name:" + name] = v;
        return true;
    }
    bool submitForm(const std::string& name) override {
        p_->submitted = name;
        p_->page = 2;
        return true;
    }
    void handOver() override { p_->handedOver = true; }

  private:
    std::shared_ptr<ScriptedPage> p_;
};

PageElement element(std::string ref, std::string node, std::string type, std::string name,
                    std::string value = "", std::vector<std::string> options = {}) {
    return {std::move(ref),  std::move(node),  std::move(type),
            std::move(name), std::move(value), std::move(options)};
}

class OnlinePaymentTest : public ChallanTest {
  protected:
    void SetUp() override {
        ChallanTest::SetUp();
        os::setComponentFolder(dbs.folder.path());
    }
    void TearDown() override {
        automation::setBrowserFactory({});
        os::setComponentFolder("");
        ChallanTest::TearDown();
    }
    void setHost(const std::string& host) {
        std::ofstream(dbs.folder.file("Qelvarpayvalues.ini"))
            << "ONLINEPAYMENTHOST=" << host << "\n";
    }
    // Opens the payment window and clicks the payment link.
    void pay() {
        driver->whenModal<FrmOnlinePaymentProcedure>(
            "FrmOnlinePaymentProcedure",
            [](FrmOnlinePaymentProcedure& f) {
                EXPECT_EQ(f.Caption(), "Procedure for e-payment of taxes.");
                f.cmdBankPayment.click();
                if (f.Loaded()) f.CmdClose.click();
            },
            1);
        ShowOnlinePaymentProcedure();
    }
};

TEST_F(OnlinePaymentTest, TheSecondPageIsFilledFromTheCompanyRow) {
    setHost("pay.example.org");
    auto page = std::make_shared<ScriptedPage>();
    page->first = {element("r2", "INPUT", "text", "R2")};
    page->second = {
        element("h-tan", "INPUT", "hidden", "tan"),
        element("tan", "INPUT", "text", "TAN"),
        element("name", "INPUT", "text", "name"),
        element("a1", "INPUT", "text", "Add_Line1"),
        element("a5", "INPUT", "text", "Add_Line5"),
        element("pin", "INPUT", "text", "Add_Pin"),
        element("state", "SELECT", "select-one", "Add_State", "",
                {"Karnataka", "Maha Rashtra", "Tamil Nadu", "Zone Others"}),
        element("m20", "INPUT", "radio", "MajorHead", "0020"),
        element("m21", "INPUT", "radio", "MajorHead", "0021"),
        element("n200", "INPUT", "radio", "MinorHead", "200"),
        element("n400", "INPUT", "radio", "MinorHead", "400"),
        element("nature", "SELECT", "select-one", "NaturePayment", "",
                {"92A - Payment to Govt. Employees other than Union Govt. employees",
                 "92B - Payment of Employees other than Govt. Employees"}),
        element("ay", "SELECT", "select-one", "AssessYear", "", {"2015-16", "2016-17"}),
        element("btn", "BUTTON", "submit", "tan"),
    };
    automation::setBrowserFactory([page] { return std::make_unique<ScriptedBrowser>(page); });
    pay();
    EXPECT_EQ(page->urls,
              std::vector<std::string>{"https://pay.example.org/etaxnew/tdsnontds.jsp"});
    EXPECT_EQ(page->values["name:R2"], "281");
    EXPECT_EQ(page->submitted, "selectform");
    EXPECT_EQ(page->values.count("h-tan"), 0u);
    EXPECT_EQ(page->values["tan"], "PNED01234F");
    EXPECT_EQ(page->values["name"], "DEMO ENGINEERING WORKS");
    EXPECT_EQ(page->values["a1"], "Plot 4");
    EXPECT_EQ(page->values["a5"], "Pune");
    EXPECT_EQ(page->values["pin"], "411038");
    EXPECT_EQ(page->selected["state"], 1);
    EXPECT_EQ(page->checked.count("m20"), 0u);
    EXPECT_TRUE(page->checked["m21"]);
    EXPECT_EQ(page->values["name:MajorHeadRadio"], "2");
    EXPECT_TRUE(page->checked["n200"]);
    EXPECT_EQ(page->checked.count("n400"), 0u);
    EXPECT_EQ(page->values["name:MinorHeadRadio"], "1");
    EXPECT_EQ(page->selected["nature"], 1);
    EXPECT_EQ(page->selected["ay"], 1);
    EXPECT_TRUE(page->handedOver);
    EXPECT_EQ(context().AssessmentYearText, "2016-2017");
    EXPECT_TRUE(prompts().empty());
}

TEST_F(OnlinePaymentTest, AStateOrYearThePageLacksIsLeftUnchosenAndTheUserIsTold) {
    setHost("pay.example.org");
    auto page = std::make_shared<ScriptedPage>();
    page->second = {
        element("state", "SELECT", "select-one", "Add_State", "", {"Karnataka", "Goa"}),
        element("ay", "SELECT", "select-one", "AssessYear", "", {"2014-15", "2015-16"}),
    };
    automation::setBrowserFactory([page] { return std::make_unique<ScriptedBrowser>(page); });
    pay();
    EXPECT_EQ(page->selected["state"], -1);
    EXPECT_EQ(page->selected["ay"], -1);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0],
              "The payment page does not offer the state \"MAHARASHTRA\", the "
              "assessment year \"2016-17\". Please choose it on the page yourself.");
}

TEST_F(OnlinePaymentTest, AnAddressThatIsNotHttpsIsNeverOpened) {
    setHost("http://pay.example.org");
    bool made = false;
    automation::setBrowserFactory([&made]() -> std::unique_ptr<automation::Browser> {
        made = true;
        return nullptr;
    });
    driver->whenModal<FrmOnlinePaymentProcedure>(
        "FrmOnlinePaymentProcedure",
        [](FrmOnlinePaymentProcedure& f) {
            f.cmdBankPayment.click();
            EXPECT_TRUE(f.Loaded());
            EXPECT_TRUE(f.cmdBankPayment.Enabled());
            f.CmdClose.click();
        },
        1);
    ShowOnlinePaymentProcedure();
    EXPECT_FALSE(made);
    EXPECT_NE(prompts().at(0).find("not a secure (https) address"), std::string::npos);
}

// ---------------------------------------------------------------- real Chromium

const char* const kServer = R"PY(
import http.server, ssl, sys, urllib.parse, os
folder, portfile = sys.argv[1], sys.argv[2]
FIRST = b'''<html><body><form name="selectform" action="/etaxnew/challan.html" method="get">
<input type="text" name="R2" value=""><input type="submit" value="Proceed"></form></body></html>'''
SECOND = '''<html><body><form name="challanform">
<input type="hidden" name="tan" value="HIDDEN">
<input type="hidden" name="R2seen" value="%s">
TAN <input type="text" name="tan"> Name <input type="text" name="name">
<input type="text" name="Add_Line1"><input type="text" name="Add_Line2"><input type="text" name="Add_Line3">
<input type="text" name="Add_Line4"><input type="text" name="Add_Line5"><input type="text" name="Add_Pin">
<select name="Add_State"><option>Karnataka</option><option>Maha Rashtra</option><option>Tamil Nadu</option><option>Zone Others</option></select>
<input type="radio" name="MajorHead" value="0020"><input type="radio" name="MajorHead" value="0021">
<input type="hidden" name="MajorHeadRadio" value="0">
<input type="radio" name="MinorHead" value="200"><input type="radio" name="MinorHead" value="400">
<input type="hidden" name="MinorHeadRadio" value="0">
<select name="NaturePayment"><option value="">Select</option><option value="92A">92A - Payment to Govt. Employees other than Union Govt. employees</option><option value="92B">92B - Payment of Employees other than Govt. Employees</option></select>
<select name="AssessYear"><option>2015-16</option><option>2016-17</option><option>2017-18</option></select>
</form></body></html>'''
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == '/etaxnew/tdsnontds.jsp':
            body = FIRST
        elif url.path == '/etaxnew/challan.html':
            r2 = urllib.parse.parse_qs(url.query).get('R2', [''])[0]
            body = (SECOND % r2.replace('"', '')).encode()
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, 'cert.pem'), os.path.join(folder, 'key.pem'))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(portfile + '.tmp', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + '.tmp', portfile)
server.serve_forever()
)PY";

bool programAvailable(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Hands the window a browser whose session outlives the window, so the test
// can read the page back after the window has handed it over.
class SharedBrowser : public automation::Browser {
  public:
    explicit SharedBrowser(std::shared_ptr<automation::WebDriverBrowser> b) : b_(std::move(b)) {}
    void navigate(const std::string& url) override { b_->navigate(url); }
    std::vector<PageElement> formElements() override { return b_->formElements(); }
    void setValue(const PageElement& e, const std::string& v) override { b_->setValue(e, v); }
    void setChecked(const PageElement& e, bool c) override { b_->setChecked(e, c); }
    void selectIndex(const PageElement& e, int i) override { b_->selectIndex(e, i); }
    bool setValueByName(const std::string& n, const std::string& v) override {
        return b_->setValueByName(n, v);
    }
    bool submitForm(const std::string& n) override { return b_->submitForm(n); }
    void handOver() override { b_->handOver(); }

  private:
    std::shared_ptr<automation::WebDriverBrowser> b_;
};

TEST_F(OnlinePaymentTest, HeadlessChromiumFillsOurPageServedOverHttps) {
    if (!programAvailable("chromium") || !programAvailable("chromedriver"))
        GTEST_SKIP() << "chromium or chromium-driver is not installed";
    const std::string folder = dbs.folder.path();
    const auto cert = os::spawnProcess(
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", folder + "/key.pem",
         "-out", folder + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1"});
    ASSERT_EQ(cert.exitStatus, 0);
    std::ofstream(folder + "/server.py") << kServer;
    os::SpawnOptions background;
    background.wait = false;
    const auto server = os::spawnProcess(
        {"/usr/bin/python3", folder + "/server.py", folder, folder + "/port"}, background);
    ASSERT_TRUE(server.started);
    std::string port;
    for (int i = 0; i < 200 && port.empty(); ++i) {
        std::ifstream(folder + "/port") >> port;
        if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(port.empty());
    setHost("127.0.0.1:" + port);

    automation::WebDriverOptions options;
    options.browserBinary = "/usr/bin/chromium";
    options.pageTimeoutSeconds = 30;
    options.arguments = {"--headless",
                         "--no-sandbox",
                         "--disable-gpu",
                         "--disable-background-networking",
                         "--disable-component-update",
                         "--disable-sync",
                         "--no-first-run",
                         "--disable-dev-shm-usage",
                         "--no-proxy-server",
                         "--ignore-certificate-errors",
                         "--user-data-dir=" + folder + "/profile"};
    std::shared_ptr<automation::WebDriverBrowser> browser;
    automation::setBrowserFactory([&] {
        browser = std::make_shared<automation::WebDriverBrowser>(options);
        return std::make_unique<SharedBrowser>(browser);
    });
    pay();
    ASSERT_TRUE(browser);
    const auto filled = browser->executeScript(
        "function v(n, i) { return document.getElementsByName(n)[i || 0].value; }"
        "function chosen(n) { var s = document.getElementsByName(n)[0];"
        "  return s.selectedIndex < 0 ? '' : s.options[s.selectedIndex].text; }"
        "function checked(n) { var r = Array.from(document.getElementsByName(n))"
        "  .filter(function (e) { return e.checked; }); return r.length ? r[0].value : ''; }"
        "return [v('R2seen'), v('tan', 0), v('tan', 1), v('name'), v('Add_Line1'),"
        "  v('Add_Line5'), v('Add_Pin'), chosen('Add_State'), checked('MajorHead'),"
        "  v('MajorHeadRadio'), checked('MinorHead'), v('MinorHeadRadio'),"
        "  chosen('NaturePayment'), chosen('AssessYear')];");
    browser->quit();
    ::kill(server.pid, SIGTERM);
    os::waitProcess(server.pid);
    const std::vector<std::string> expected = {
        "281",
        "HIDDEN",
        "PNED01234F",
        "DEMO ENGINEERING WORKS",
        "Plot 4",
        "Pune",
        "411038",
        "Maha Rashtra",
        "0021",
        "2",
        "200",
        "1",
        "92B - Payment of Employees other than Govt. Employees",
        "2016-17"};
    EXPECT_EQ(filled.get<std::vector<std::string>>(), expected);
    EXPECT_TRUE(prompts().empty());
}

}  // namespace
}  // namespace tds::challantest
