// The online payment: the service's address, the page's nature-of-payment
// options, and the filling of the page, first against a scripted page, then
// in Chromium against pages of ours served over https on the loopback.
#include "challans/frm_online_payment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "challans/challan_fixture_test.h"
#include "platform/automation/chromium_browser.h"
#include "platform/os/component_folder.h"
#include "platform/os/process.h"
#include "platform/vb/vb_error.h"
#include "testing/eventually.h"
#include "testing/private_display.h"

namespace tds::challantest {
namespace {

using automation::PageElement;

TEST(OnlinePaymentAddress, OnlyAnHttpsAddressOfAHostIsOpened) {
    // Pairs of a setting and the address expected from it; an empty address means refused. The
    // refusals fall on different tests: the first two on the scheme, the next on the slash after
    // the host, then one on a port that is no number and one on the blank.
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
    // 0 before navigate, 1 after it and 2 after submitForm.
    int page = 0;
    std::vector<std::string> urls;
    std::map<std::string, std::string> values;  // by element ref or "name:" + name
    // In these maps a missing key means the element was not touched. Tests ask with count for
    // that, as the square brackets would insert a default value.
    std::map<std::string, bool> checked;
    std::map<std::string, int> selected;
    std::string submitted;
    bool hasSelectForm = true;     // false: a first page of another shape
    bool firstPageLoads = true;    // false: the first page never completes
    bool secondPageFails = false;  // the second page never comes
    bool handedOver = false;
    bool closed = false;  // the browser went without being handed over
};

// Stands in for the browser. The window owns and destroys it, so what it was told is kept in the
// ScriptedPage shared with the test, which can still be read afterwards.
class ScriptedBrowser : public automation::Browser {
  public:
    explicit ScriptedBrowser(std::shared_ptr<ScriptedPage> p) : p_(std::move(p)) {}
    // Runs when the window resets Ie1. Without an earlier handOver this counts as closing the
    // browser.
    ~ScriptedBrowser() override { p_->closed = !p_->handedOver; }
    void navigate(const std::string& url) override {
        p_->urls.push_back(url);
        p_->page = 1;
    }
    bool pageComplete() override {
        // Throws in the wait after submitForm, which Ie1_DocumentComplete passes over and treats
        // as a page that did not come.
        if (p_->page == 2 && p_->secondPageFails)
            throw vb::VbError(440, "the page did not complete in time");
        // With firstPageLoads false this stays false for page 1, and the window waits until Close
        // is pressed.
        return p_->page != 1 || p_->firstPageLoads;
    }
    std::vector<PageElement> formElements() override {
        return p_->page == 2 ? p_->second : p_->first;
    }
    // Recorded under ref rather than name, as two elements of a page can share a name, such as the
    // hidden and the visible tan.
    void setValue(const PageElement& e, const std::string& v) override { p_->values[e.ref] = v; }
    void setChecked(const PageElement& e, bool c) override { p_->checked[e.ref] = c; }
    void selectIndex(const PageElement& e, int i) override { p_->selected[e.ref] = i; }
    bool setValueByName(const std::string& name, const std::string& v) override {
        p_->values["name:" + name] = v;
        return true;
    }
    bool submitForm(const std::string& name) override {
        if (!p_->hasSelectForm) return false;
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

// Points the component folder at the test's own folder, where setHost writes the settings file,
// and lets a test replace the browser factory. Both settings outlive a test, so TearDown resets
// them before the base fixture ends.
class OnlinePaymentTest : public ChallanTest {
  protected:
    void SetUp() override {
        ChallanTest::SetUp();
        os::setComponentFolder(dbs.folder.path());
    }
    void TearDown() override {
        // Test factories capture local variables, some by reference, so one left in place would
        // refer to variables that are gone.
        automation::setBrowserFactory({});
        os::setComponentFolder("");
        ChallanTest::TearDown();
    }
    void setHost(const std::string& host) {
        // Replaces the whole file. The temporary stream is closed at the end of the statement, so
        // the text is written out before a window reads it.
        std::ofstream(dbs.folder.file("Qelvarpayvalues.ini"))
            << "ONLINEPAYMENTHOST=" << host << "\n";
    }
    // Opens the payment window and clicks the payment link.
    void pay() {
        driver->whenModal<FrmOnlinePaymentProcedure>(
            "FrmOnlinePaymentProcedure",
            [](FrmOnlinePaymentProcedure& f) {
                EXPECT_EQ(f.Caption(), "Procedure for e-payment of taxes.");
                // The whole exchange with the browser runs inside this click: it returns after the
                // page is filled or the attempt has failed.
                f.cmdBankPayment.click();
                // A filled page unloads the window by itself; Close is for the case that it stayed
                // open, which would block ShowModal.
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
    // Index 1 is Maha Rashtra, equal to the company's MAHARASHTRA once blanks and case are
    // dropped.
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
    // -1 proves that selectIndex was called with no choice; an untouched entry would read as 0
    // here.
    EXPECT_EQ(page->selected["state"], -1);
    EXPECT_EQ(page->selected["ay"], -1);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0],
              "The payment page does not offer the state \"MAHARASHTRA\", the "
              "assessment year \"2016-17\". Please choose it on the page yourself.");
}

TEST_F(OnlinePaymentTest, WithoutASecondPageThePersonGetsTheBrowserAsFilled) {
    setHost("pay.example.org");
    // A first page of another shape, and a second page that never comes.
    for (const bool formMissing : {true, false}) {
        auto page = std::make_shared<ScriptedPage>();
        page->first = {element("r2", "INPUT", "text", "R2")};
        // True makes submitForm return false; false lets the form go and makes the next wait
        // throw. Both have to end in the hand-over.
        page->hasSelectForm = !formMissing;
        page->secondPageFails = !formMissing;
        automation::setBrowserFactory([page] { return std::make_unique<ScriptedBrowser>(page); });
        // Starts as true, so the test fails if the script does not run at all.
        bool loadedAfterClick = true;
        driver->whenModal<FrmOnlinePaymentProcedure>(
            "FrmOnlinePaymentProcedure",
            [&](FrmOnlinePaymentProcedure& f) {
                f.cmdBankPayment.click();
                loadedAfterClick = f.Loaded();
                if (f.Loaded()) f.CmdClose.click();
            },
            1);
        ShowOnlinePaymentProcedure();
        EXPECT_FALSE(loadedAfterClick) << formMissing;
        EXPECT_EQ(page->values["name:R2"], "281");
        EXPECT_TRUE(page->handedOver) << formMissing;
        EXPECT_TRUE(prompts().empty());
    }
}

TEST_F(OnlinePaymentTest, CloseWhileThePageLoadsEndsTheWaitAndClosesTheBrowser) {
    setHost("pay.example.org");
    auto page = std::make_shared<ScriptedPage>();
    page->firstPageLoads = false;
    automation::setBrowserFactory([page] { return std::make_unique<ScriptedBrowser>(page); });
    bool loadedAfterClick = true;
    driver->whenModal<FrmOnlinePaymentProcedure>(
        "FrmOnlinePaymentProcedure",
        [&](FrmOnlinePaymentProcedure& f) {
            // Queued before the click, because the click does not return while the page is
            // loading; the event runs inside the DoEvents of waitForPage.
            driver->injectEvent([&f] { f.CmdClose.click(); }, 2);
            f.cmdBankPayment.click();
            loadedAfterClick = f.Loaded();
        },
        1);
    ShowOnlinePaymentProcedure();
    EXPECT_FALSE(loadedAfterClick);
    // Close resets Ie1, and the destructor notes a browser that went without a hand-over.
    EXPECT_TRUE(page->closed);
    EXPECT_FALSE(page->handedOver);
    EXPECT_TRUE(prompts().empty());
}

TEST_F(OnlinePaymentTest, TheFaqNamesTheHelpDeskOfTheSettingsFile) {
    struct Case {
        const char* email;
        const char* phone;
        const char* answer;
    };
    // In turn: no contact, so the sentence runs on without brackets; an e-mail address that is
    // trimmed and put in lower case; a telephone number alone; both, joined by a comma.
    const Case cases[] = {
        {"", "", "the tax information network's help desk for a problem with its pages."},
        {" Help@Example.org ", "", "help desk (help@example.org) for a problem"},
        {"", "020 1234 5678", "help desk (020 1234 5678) for a problem"},
        {"help@example.org", "020 1234 5678", "help desk (help@example.org, 020 1234 5678) for"},
    };
    for (const auto& c : cases) {
        std::ofstream(dbs.folder.file("Qelvarpayvalues.ini"))
            << "HELPDESKEMAIL=" << c.email << "\nHELPDESKPHONE=" << c.phone << "\n";
        FrmOnlinePaymentFAQ faq;
        faq.Load();
        const std::string text = faq.Text1.Text();
        EXPECT_NE(text.find(c.answer), std::string::npos) << c.email << c.phone;
        // Without an e-mail address in the file the text must hold none at all, so a built-in one
        // would show up here.
        if (!*c.email) {
            EXPECT_EQ(text.find('@'), std::string::npos) << text;
        }
        faq.Unload();
    }
}

TEST_F(OnlinePaymentTest, AnAddressThatIsNotHttpsIsNeverOpened) {
    setHost("http://pay.example.org");
    bool made = false;
    // Notes that it was called. The address is refused before a browser is made, so the null
    // pointer is not used.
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

// The department's two pages, served over https on the loopback. The second
// page tells the server, ten times a second, that it is still shown and what
// its TAN box holds. With "hold" the first page is never answered.
const char* const kServer = R"PY(
import http.server, ssl, sys, urllib.parse, os, time
folder, portfile, mode = sys.argv[1], sys.argv[2], sys.argv[3]
FIRST = b'''<html><body><form name="selectform" action="/etaxnew/challan.html" method="get">
<input type="text" name="R2" value=""><input type="submit" value="Proceed"></form></body></html>'''
SECOND = '''<html><head><title>Challan 281</title></head><body><form name="challanform">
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
</form><script>
var n = 0;
setInterval(function () {
  var tan = document.getElementsByName('tan')[1].value;
  fetch('/alive?n=' + (n++) + '&shown=' + document.visibilityState + '&tan=' + encodeURIComponent(tan));
}, 100);
</script></body></html>'''
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == '/etaxnew/tdsnontds.jsp':
            open(os.path.join(folder, 'asked'), 'w').close()
            while mode == 'hold':
                time.sleep(1)
            body = FIRST
        elif url.path == '/etaxnew/challan.html':
            r2 = urllib.parse.parse_qs(url.query).get('R2', [''])[0]
            body = (SECOND % r2.replace('"', '')).encode()
        elif url.path == '/alive':
            with open(os.path.join(folder, 'alive'), 'a') as f:
                f.write(url.query + '\n')
            body = b''
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header('Content-Type', 'text/html')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
http.server.ThreadingHTTPServer.daemon_threads = True
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, 'cert.pem'), os.path.join(folder, 'key.pem'))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(portfile + '.tmp', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + '.tmp', portfile)
server.serve_forever()
)PY";

bool programAvailable(const std::string& program) {
    // Looks for an executable of that name in the PATH folders, skipping empty entries. An unset
    // PATH counts as empty, since a string stream cannot be built from a null pointer.
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> all;
    // A file that does not exist gives an empty list, which the polling of the server's reports
    // and the reads of ended processes rely on.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// The processes of a session that are still running (an ended one waiting to
// be reaped counts as gone).
std::vector<pid_t> sessionProcesses(pid_t session) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        // Process folders under /proc are named by number; the rest are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name stands in brackets and may itself hold blanks or brackets, so the
        // fields are counted from the last closing one. For "12 (a b) S 1 12 12" the text read is
        // "S 1 12 12": state, parent, group and session.
        const auto close = stat.rfind(')');
        // A process that ended since the folder was listed gives an empty text.
        if (close == std::string::npos || close + 2 > stat.size()) continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0, group = 0, sid = 0;
        fields >> state >> parent >> group >> sid;
        if (sid == session && state != 'Z') found.push_back(std::stoi(name));
    }
    return found;
}

// The user a process runs as.
uid_t userOf(pid_t pid) {
    // The line lists several user ids; the first, the real one, is taken. A process that is gone
    // gives -1, which is no user.
    for (const std::string& line : lines("/proc/" + std::to_string(pid) + "/status"))
        if (line.rfind("Uid:", 0) == 0) return static_cast<uid_t>(std::stoul(line.substr(4)));
    return static_cast<uid_t>(-1);
}

// What a process could be reached through: each socket it holds that listens
// for other processes (on TCP, or on an abstract or other users' named Unix
// socket), and each socket another process could open again through /proc.
std::vector<std::string> waysIn(pid_t pid) {
    std::vector<std::string> ways;
    // Collects the process's socket inodes first, then finds them in the TCP and Unix tables. The
    // tables cover the whole network namespace, so a listener counts only if its inode is among
    // those collected.
    std::map<std::string, std::string> sockets;  // inode -> descriptor
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.rfind("socket:[", 0) != 0) continue;
        // socket:[12345] has 14 characters: from position 8, five are kept, which gives the inode
        // 12345.
        sockets[target.substr(8, target.size() - 9)] = fd.path().string();
        // Linux refuses to open a socket through its /proc entry, so a success here is not
        // expected and is reported.
        const int reopened = ::open(fd.path().c_str(), O_RDWR | O_CLOEXEC);
        if (reopened >= 0) {
            ::close(reopened);
            ways.push_back("reopened " + fd.path().string());
        }
    }
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
        const auto rows = lines(proc + table);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            std::istringstream row(rows[i]);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            // 0A is the listening state in this table; the local address and port are in
            // hexadecimal.
            if (state == "0A" && sockets.count(inode)) ways.push_back("TCP port " + local);
        }
    }
    const auto rows = lines(proc + "/net/unix");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::istringstream row(rows[i]);
        std::string slot, references, protocol, flags, type, state, inode, path;
        row >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
        if (flags.empty() || !sockets.count(inode)) continue;
        // This bit marks a socket that accepts connections. The flags are written in hexadecimal:
        // 00010000 is listening, 00000000 is not.
        const bool listening = (std::stoul(flags, nullptr, 16) & 0x10000) != 0;
        if (!listening) continue;
        struct stat folder {};
        const std::string parent = path.substr(0, path.rfind('/'));
        // A named socket is left out when its folder belongs to the process's user and gives group
        // and others no rights: 0700 passes, 0755 does not. An abstract name starts with @ and an
        // unnamed one is empty, so both are reported.
        const bool ownersOnly = !path.empty() && path[0] == '/' &&
                                ::stat(parent.c_str(), &folder) == 0 &&
                                folder.st_uid == userOf(pid) && (folder.st_mode & 0077) == 0;
        if (!ownersOnly) ways.push_back("Unix socket " + (path.empty() ? "(unnamed)" : path));
    }
    return ways;
}

// Reads the filled page back before the window hands the browser over: after
// that nothing, the test included, can reach it.
class ReadBackBrowser : public automation::Browser {
  public:
    // Forwards each call to the real browser; handOver alone does more. filled belongs to the test
    // and has to outlive this object, which the window destroys.
    ReadBackBrowser(std::unique_ptr<automation::ChromiumBrowser> b, nlohmann::json& filled)
        : b_(std::move(b)), filled_(filled) {}
    void navigate(const std::string& url) override { b_->navigate(url); }
    bool pageComplete() override { return b_->pageComplete(); }
    std::vector<PageElement> formElements() override { return b_->formElements(); }
    void setValue(const PageElement& e, const std::string& v) override { b_->setValue(e, v); }
    void setChecked(const PageElement& e, bool c) override { b_->setChecked(e, c); }
    void selectIndex(const PageElement& e, int i) override { b_->selectIndex(e, i); }
    bool setValueByName(const std::string& n, const std::string& v) override {
        return b_->setValueByName(n, v);
    }
    bool submitForm(const std::string& n) override { return b_->submitForm(n); }
    void handOver() override {
        // The result is a list of 14 texts in the order the test expects. The index picks among
        // elements of one name: tan 0 is the hidden input, tan 1 the visible box. A select without
        // a choice and a radio group without a check give an empty text.
        filled_ = b_->callInPage(
            "function () {"
            "  function v(n, i) { return document.getElementsByName(n)[i || 0].value; }"
            "  function chosen(n) { var s = document.getElementsByName(n)[0];"
            "    return s.selectedIndex < 0 ? '' : s.options[s.selectedIndex].text; }"
            "  function checked(n) { var r = Array.from(document.getElementsByName(n))"
            "    .filter(function (e) { return e.checked; }); return r.length ? r[0].value : ''; }"
            "  return [v('R2seen'), v('tan', 0), v('tan', 1), v('name'), v('Add_Line1'),"
            "    v('Add_Line5'), v('Add_Pin'), chosen('Add_State'), checked('MajorHead'),"
            "    v('MajorHeadRadio'), checked('MinorHead'), v('MinorHeadRadio'),"
            "    chosen('NaturePayment'), chosen('AssessYear')];"
            "}");
        b_->handOver();
    }

  private:
    std::unique_ptr<automation::ChromiumBrowser> b_;
    nlohmann::json& filled_;
};

// The ordinary user the browser runs as when the test runs as the root user
// (Chromium refuses the root user, and is never started without its sandbox).
constexpr uid_t kBrowserUser = 65534;  // nobody
constexpr gid_t kBrowserGroup = 65534;

// Runs a shell command line of the test's own, with its output in `output`;
// its exit status.
int runShell(const std::string& commandLine, const std::string& output) {
    // The redirection is added at the end, so with a pipeline it catches the output of the last
    // command, and the status is that command's too.
    return os::spawnProcess({"/bin/sh", "-c", commandLine + " >'" + output + "' 2>&1"}).exitStatus;
}

// Chromium against our pages: a server on the loopback and a browser with a
// profile in the test's folder, whose processes are ended with the test. The
// browser gets the product's own arguments and only what the server needs:
// its certificate, accepted by its key's fingerprint.
class RealBrowserTest : public OnlinePaymentTest {
  protected:
    void SetUp() override {
        OnlinePaymentTest::SetUp();
        // A skip leaves SetUp at once, but TearDown still runs; hence its tests of session and
        // server.pid.
        if (!programAvailable("chromium")) GTEST_SKIP() << "chromium is not installed";
        folder = dbs.folder.path();
        options = automation::defaultChromiumOptions();
        options.profileFolder = folder + "/profile";
        std::filesystem::create_directory(options.profileFolder);
        if (::geteuid() == 0) runAsOrdinaryUser();
        // ASSERT in runAsOrdinaryUser returns from that method alone, so the failure is asked for
        // here to stop the set-up.
        if (HasFatalFailure()) return;
        if (const std::string why = sandboxProblem(); !why.empty()) GTEST_SKIP() << why;
    }
    // A program in the test's folder that starts Chromium as an ordinary
    // user with a home of its own, passing everything on.
    void runAsOrdinaryUser() {
        const std::string home = folder + "/home";
        std::filesystem::create_directory(home);
        // Chromium writes to its profile and its home, so both must belong to the user it runs as.
        for (const std::string& own : {options.profileFolder, home})
            ASSERT_EQ(::chown(own.c_str(), kBrowserUser, kBrowserGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);  // the user passes through to them
        options.program = folder + "/chromium-as-user";
        // exec replaces the shell, and setpriv and env replace themselves in turn, so none of them
        // stays as a process in front of Chromium. The quoted $@ keeps arguments with blanks
        // whole.
        std::ofstream(options.program)
            << "#!/bin/sh\nexec setpriv --reuid=" << kBrowserUser << " --regid=" << kBrowserGroup
            << " --clear-groups -- /usr/bin/env HOME='" << home << "' chromium \"$@\"\n";
        ASSERT_EQ(::chmod(options.program.c_str(), 0755), 0);
    }
    // Why Chromium's sandbox cannot work here, "" when it does: a first
    // start, without a window, as the browser will run.
    std::string sandboxProblem() {
        const std::string probe = folder + "/probe";
        std::filesystem::create_directory(probe);
        if (::geteuid() == 0 && ::chown(probe.c_str(), kBrowserUser, kBrowserGroup) != 0)
            return "cannot hand a folder to the browser's user";
        const std::string said = folder + "/probe.txt";
        const int status =
            runShell("timeout 60 '" + options.program + "' --headless --user-data-dir='" + probe +
                         "' --dump-dom about:blank",
                     said);
        std::filesystem::remove_all(probe);
        if (status == 0) return "";
        std::ifstream in(said);
        const std::string words((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // Only a failure whose output names the sandbox skips the test. Another failure gives an
        // empty reason, so the test goes on and can fail by itself.
        if (words.find("sandbox") == std::string::npos) return "";
        return "Chromium's sandbox cannot work here: " + words;
    }
    void TearDown() override {
        // The condition matters: session starts as -1, and its negation would address process 1.
        // The signal goes to the process group led by the session's leader; the check below then
        // waits for the whole session to be gone.
        if (session > 0) {
            ::kill(-session, SIGKILL);
            EXPECT_TRUE(testing::eventually([&] { return sessionProcesses(session).empty(); }));
        }
        if (server.pid > 0) {
            ::kill(server.pid, SIGTERM);
            os::waitProcess(server.pid);
        }
        OnlinePaymentTest::TearDown();
    }
    void serve(const std::string& mode) {
        const auto cert =
            os::spawnProcess({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                              folder + "/key.pem", "-out", folder + "/cert.pem", "-days", "1",
                              "-subj", "/CN=127.0.0.1"});
        ASSERT_EQ(cert.exitStatus, 0);
        const std::string fingerprint = folder + "/spki";
        // Turns the public key into the base64 text of its SHA-256 hash, the form Chromium's
        // option below takes. Being tied to the key, it accepts this certificate and leaves the
        // check of others in place.
        ASSERT_EQ(runShell("openssl pkey -in '" + folder +
                               "/key.pem' -pubout -outform der | openssl dgst -sha256 -binary | "
                               "base64",
                           fingerprint),
                  0);
        std::string spki;
        std::ifstream(fingerprint) >> spki;
        ASSERT_FALSE(spki.empty());
        // Has to happen before startBrowser, which builds the browser from options.
        options.arguments.push_back("--ignore-certificate-errors-spki-list=" + spki);
        std::ofstream(folder + "/server.py") << kServer;
        // The server ends with the test whatever ends it, and writes into the
        // test's folder: were it left behind holding the test's output, ctest
        // would wait for it until its time limit.
        os::SpawnOptions background;
        // The server runs until it is ended, so waiting for it would stop the test here.
        background.wait = false;
        // The texts after the script become $0 to $3: the server's program, the folder, the port
        // file and the mode. exec keeps the process number, so the SIGTERM in TearDown reaches the
        // server and not a shell around it.
        server = os::spawnProcess({"/bin/sh", "-c",
                                   "exec setpriv --pdeathsig TERM -- /usr/bin/python3 \"$0\" "
                                   "\"$1\" \"$2\" \"$3\" >\"$1/server.log\" 2>&1",
                                   folder + "/server.py", folder, folder + "/port", mode},
                                  background);
        ASSERT_TRUE(server.started);
        std::string port;
        // The server picks a free port and renames its finished file into place, so a read finds
        // either no file or the whole number.
        ASSERT_TRUE(testing::eventually([&] {
            std::ifstream(folder + "/port") >> port;
            return !port.empty();
        }));
        setHost("127.0.0.1:" + port);
    }
    // The browser the window makes; its session is noted for the checks.
    std::unique_ptr<automation::ChromiumBrowser> startBrowser() {
        auto browser = std::make_unique<automation::ChromiumBrowser>(options);
        // Taken while the object exists, as the window destroys it after the hand-over while the
        // processes live on. The session finds the browser's child processes as well.
        session = ::getsid(browser->processId());
        return browser;
    }

    std::string folder;
    automation::ChromiumOptions options;
    os::SpawnResult server;
    pid_t session = -1;
};

TEST_F(RealBrowserTest, ChromiumIsFilledAndHandedOverWithNoWayLeftIntoIt) {
    // The page reports whether it is visible, so this test needs a display, unlike the headless
    // one below.
    if (const std::string why = tds::testing::startPrivateDisplay(); !why.empty())
        GTEST_SKIP() << why;
    serve("answer");
    nlohmann::json filled;
    automation::setBrowserFactory(
        [&] { return std::make_unique<ReadBackBrowser>(startBrowser(), filled); });
    pay();
    ASSERT_GT(session, 0);
    // Same order as the list in ReadBackBrowser. HIDDEN shows that the hidden tan kept its value,
    // and 281 that the first page's form arrived at the server with R2 filled.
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
    EXPECT_EQ(filled, nlohmann::json(expected));
    EXPECT_EQ(prompts(), std::vector<std::string>());

    // The page the person now has stays shown and keeps running: it reports
    // again after the hand-over, with what was filled.
    const std::size_t reportsAtHandOver = lines(folder + "/alive").size();
    // Two further reports are asked for, since one could have been on its way already when the
    // lines were counted.
    ASSERT_TRUE(testing::eventually(
        [&] { return lines(folder + "/alive").size() > reportsAtHandOver + 1; }));
    const std::string report = lines(folder + "/alive").back();
    EXPECT_NE(report.find("shown=visible"), std::string::npos) << report;
    EXPECT_NE(report.find("tan=PNED01234F"), std::string::npos) << report;

    // No process of the browser can be reached by another one; the browser
    // runs in its sandbox (its pages under a system-call filter), and never
    // as the root user.
    const std::vector<pid_t> processes = sessionProcesses(session);
    // Without this an empty list would pass the loop below with nothing checked.
    EXPECT_FALSE(processes.empty());
    bool filtered = false;
    for (const pid_t pid : processes) {
        EXPECT_EQ(waysIn(pid), std::vector<std::string>()) << pid;
        EXPECT_NE(userOf(pid), 0u) << pid;
        // A value of 2 on this line means a system-call filter is in force. One process with it is
        // enough for the test, which does not ask it of the others.
        for (const std::string& line : lines("/proc/" + std::to_string(pid) + "/status"))
            if (line.rfind("Seccomp:", 0) == 0 && line.find('2') != std::string::npos)
                filtered = true;
    }
    EXPECT_TRUE(filtered);
}

TEST_F(RealBrowserTest, CloseWhileThePageLoadsClosesTheBrowser) {
    serve("hold");
    // Added before the click that makes the browser; this test looks at no window and needs no
    // display.
    options.arguments.push_back("--headless");
    automation::setBrowserFactory([&] { return startBrowser(); });
    bool loadedAfterClick = true;
    driver->whenModal<FrmOnlinePaymentProcedure>(
        "FrmOnlinePaymentProcedure",
        [&](FrmOnlinePaymentProcedure& f) {
            // Close is pressed once the server has been asked for the page,
            // which it never sends.
            std::function<void()> closeOnceAsked = [&] {
                // The stream counts as true once the server has made the file. Until then the
                // function queues itself again, so it is tried anew as the message loop in
                // waitForPage goes on.
                if (std::ifstream(folder + "/asked"))
                    f.CmdClose.click();
                else
                    driver->injectEvent(closeOnceAsked);
            };
            // closeOnceAsked is captured by reference and must outlive the queued events; it does,
            // as the click below returns only after Close has ended the wait.
            driver->injectEvent(closeOnceAsked);
            f.cmdBankPayment.click();
            loadedAfterClick = f.Loaded();
        },
        1);
    ShowOnlinePaymentProcedure();
    EXPECT_FALSE(loadedAfterClick);
    EXPECT_TRUE(prompts().empty());
    ASSERT_GT(session, 0);
    // The browser was not handed over, so closing it has to end its child processes too, before
    // TearDown's kill could do so.
    EXPECT_TRUE(testing::eventually([&] { return sessionProcesses(session).empty(); }));
}

}  // namespace
}  // namespace tds::challantest
