// Delivery to a real SMTP server on the loopback (aiosmtpd): STARTTLS on a
// certificate made for the test, AUTH LOGIN over TLS, one message per
// employee with his own page; the SSL mailer over implicit TLS; a
// certificate that fails verification.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/context.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/mail_dispatch.h"
#include "mail/mail_encodings.h"
#include "mail/send_mail.h"
#include "mail/smtp_server_fixture_test.h"
#include "platform/db/database.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/settings_store.h"
#include "testing/db_fixture.h"
#include "testing/read_back.h"
#include "testing/tcp_peer.h"
#include "testing/ui_fixture.h"

namespace tds::mail {
namespace {

// The server is a Python script and its certificates need openssl, so both are tried by running
// them. A zero exit status from the import means that the module is installed for this very
// interpreter.
bool havePeer() {
    return os::spawnProcess({"/usr/bin/python3", "-c", "import aiosmtpd"}).exitStatus == 0 &&
           os::spawnProcess({"openssl", "version"}).exitStatus == 0;
}

using smtptest::attachmentOf;

// The test server on `folder`, with STARTTLS (or, with `implicitTls`, TLS
// from the start) on the folder's certificate "server" and AUTH for `user`.
class LocalSmtpServer : public smtptest::LocalSmtpServer {
  public:
    // The helpers script() and options() are static because they run while the base class is still
    // being built. A test passes another `user` when its mailer logs in with the sender's address.
    LocalSmtpServer(const std::string& folder, bool implicitTls,
                    const std::string& user = "payroll", const std::string& refused = "")
        : smtptest::LocalSmtpServer(script(), folder, options(folder, implicitTls, user, refused),
                                    implicitTls ? "port-tls" : "port") {}

  private:
    // Without TDS_SOURCE_DIR the path is relative, so the tests must then run from the source
    // root.
    static std::string script() {
        const char* source = std::getenv("TDS_SOURCE_DIR");
        return std::string(source ? source : ".") + "/mail/smtp_test_server.py";
    }
    // The certificate files must already be in `folder`, which SetUp sees to. The password must
    // equal the EmailPassword of the company rows, or the login of each mailing test fails.
    static std::vector<std::string> options(const std::string& folder, bool implicitTls,
                                            const std::string& user, const std::string& refused) {
        std::vector<std::string> o{"--cert",     os::joinPath(folder, "server.pem"),
                                   "--key",      os::joinPath(folder, "server.key"),
                                   "--user",     user,
                                   "--password", "s3cret word"};
        if (implicitTls) o.push_back("--implicit-tls");
        // The option is left out when no address is to be refused, so the script never gets an
        // empty one.
        if (!refused.empty()) o.insert(o.end(), {"--refuse", refused});
        return o;
    }
};

// Gives each test its own databases, settings store, component folder and certificates, and
// answers the report window that ends a mail run. Environment variables and the two os settings
// belong to the whole process, so TearDown has to put them back.
class DeliveryTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A skip leaves SetUp at once, but GoogleTest still calls TearDown, so the resets there
        // must work when nothing was set up.
        if (!havePeer()) GTEST_SKIP() << "python3-aiosmtpd or openssl is not installed";
        ASSERT_TRUE(tds::testing::makeTestCertificate(dbs.folder.path(), "server"));
        // No server here presents this second certificate. Trusting it instead of "server" is how
        // a test makes verification fail.
        ASSERT_TRUE(tds::testing::makeTestCertificate(dbs.folder.path(), "stranger"));
        os::setSettingsStoreFile(dbs.folder.file("store"));
        // The tests write the ini file with the server's port into this same folder.
        os::setComponentFolder(dbs.folder.path());
        // The reset comes before the assignments, which fill the fresh context.
        resetContext();
        context().CompanyDatabase = dbs.company;
        context().AssessmentYear = "20162017";
        // The window is modal and would hold up SendReportMails until somebody closed it. The text
        // is copied before the click, because Close unloads the form.
        driver->whenModal("FrmGeneratePayReport", [this](ui::Form& f) {
            auto& w = dynamic_cast<FrmGeneratePayReport&>(f);
            report = w.txtreport.Text();
            w.CmdCancel.click();
        });
    }
    // Runs after skipped and failed tests too, so no later test inherits this one's trusted
    // certificate or folders.
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        os::setComponentFolder("");
        os::setSettingsStoreFile("");
        UiFixture::TearDown();
    }
    // OpenSSL reads its default trusted certificates from the file that SSL_CERT_FILE names. The 1
    // overwrites an earlier value, and the call must come before the send that is to use it.
    void trust(const std::string& name) {
        setenv("SSL_CERT_FILE", dbs.folder.file(name + ".pem").c_str(), 1);
    }

    tds::testing::TestDatabases dbs;
    // Text of the last report window the driver closed; it stays empty when a run shows none.
    std::string report;
};

// Uses enough employees to show a page or an address slipping from one mail into the next. Every
// message is checked against its own recipient, then the report against every employee.
TEST_F(DeliveryTest, ProjectionForTwoHundredEmployeesArrivesOneMessageEach) {
    LocalSmtpServer server(dbs.folder.path(), false);
    // A port of 0 or less means there is no server to talk to, so the test stops before it mails
    // anything.
    ASSERT_GT(server.port(), 0);
    trust("server");
    // The server's port differs from run to run and the company row has no port, so the ini file
    // carries it.
    os::writeText(dbs.folder.file("Qelvarpayvalues.ini"),
                  "SMTPPORT=" + std::to_string(server.port()) + "\n");
    db::insertRow(*dbs.company, "Company",
                  {{"SMTPServer", vb::Variant("127.0.0.1")},
                   {"SenderEmail", vb::Variant("payroll@pay.example.in")},
                   {"SenderName", vb::Variant("Payroll Desk")},
                   {"EmailSubject1", vb::Variant("Income tax projection <<AY>>")},
                   {"EmailMessage1", vb::Variant("Please find your projection attached.")},
                   {"EncodeTypeMIME", vb::Variant(true)},
                   {"EmailLogin", vb::Variant(true)},
                   {"EmailUserName", vb::Variant("payroll")},
                   {"EmailPassword", vb::Variant("s3cret word")}});
    std::string mails = dbs.folder.file("Mails");
    os::createFolder(mails);
    const int employees = 200;
    // One transaction around the loop spares a commit for each of the 200 rows.
    dbs.company->BeginTrans();
    for (int n = 1; n <= employees; ++n) {
        std::string id = "E" + std::to_string(1000 + n);
        db::insertRow(*dbs.company, "EmpPP",
                      {{"EmpId", vb::Variant(id)},
                       {"Email", vb::Variant("emp" + std::to_string(n) + "@pay.example.in")}});
        // The file name holds just the serial number; the Emp Code inside the RTF is what names
        // the employee. The PDF lies beside it under the full name plus ".pdf", as in "Projection
        // Serial 1.rtf.pdf".
        std::string base = os::joinPath(mails, "Projection Serial " + std::to_string(n) + ".rtf");
        os::writeText(base, "{\\rtf1 Projection\\par Emp Code : {\\cf1 " + id + "}\\par}");
        os::writeText(base + ".pdf", "%PDF-1.4\n% projection of " + id + "\n%%EOF\n");
    }
    dbs.company->CommitTrans();

    SendReportMails("Projection Serial ");

    // The start of the report goes into the failure message, since it tells why mails are missing;
    // 2000 characters keep it readable.
    ASSERT_EQ(server.count(), employees) << report.substr(0, 2000);
    for (int m = 1; m <= employees; ++m) {
        std::string message = server.message(m);
        std::string rcpt = server.recipients(m);
        int n = std::stoi(rcpt.substr(3, rcpt.find('@') - 3));
        std::string id = "E" + std::to_string(1000 + n);
        // Comparing the whole text, line end included, also proves that the message had no second
        // recipient.
        ASSERT_EQ(rcpt, "emp" + std::to_string(n) + "@pay.example.in\n");
        EXPECT_NE(message.find("Subject: Income tax projection 20162017\r\n"), std::string::npos);
        EXPECT_NE(message.find("Content-Type: multipart/mixed;"), std::string::npos);
        EXPECT_NE(message.find("filename=\"" + id + ".pdf\""), std::string::npos);
        // The PDF text contains the employee's id, so an exact match shows that he got his own
        // page and that its bytes survived the encoding.
        ASSERT_EQ(attachmentOf(message), "%PDF-1.4\n% projection of " + id + "\n%%EOF\n") << m;
    }
    for (int n = 1; n <= employees; ++n) {
        // These rows hold no employee name, and the report line shows the address in its place.
        std::string line = "Send Mail to EmpId : E" + std::to_string(1000 + n) + ", Name : emp" +
                           std::to_string(n) + "@pay.example.in Successful!";
        EXPECT_NE(report.find(line), std::string::npos) << line;
    }
    // The report is shown to a person and can be printed, so the login password must not appear in
    // it.
    EXPECT_EQ(report.find("s3cret"), std::string::npos);
}

// A mail reader shows what the employer typed: the sender's name, the
// subject and the message read back by Python's e-mail package.
TEST_F(DeliveryTest, TypedTextsArriveAsTyped) {
    // The sender's name fits ISO-8859-1 and the subject does not, so one message takes both
    // charset paths of EncodeHeaderText.
    LocalSmtpServer server(dbs.folder.path(), false);
    ASSERT_GT(server.port(), 0);
    trust("server");
    os::writeText(dbs.folder.file("Qelvarpayvalues.ini"),
                  "SMTPPORT=" + std::to_string(server.port()) + "\n");
    const std::string desk = "Payroll D\xC3\xA9sk";                // all in ISO-8859-1
    const std::string subject = "Projection <<AY>> \xE2\x82\xB9";  // a rupee sign: UTF-8
    const std::string body = "Regards,\r\n" + desk;
    db::insertRow(*dbs.company, "Company",
                  {{"SMTPServer", vb::Variant("127.0.0.1")},
                   {"SenderEmail", vb::Variant("payroll@pay.example.in")},
                   {"SenderName", vb::Variant(desk)},
                   {"EmailSubject1", vb::Variant(subject)},
                   {"EmailMessage1", vb::Variant(body)},
                   {"EncodeTypeMIME", vb::Variant(true)},
                   {"EmailLogin", vb::Variant(true)},
                   {"EmailUserName", vb::Variant("payroll")},
                   {"EmailPassword", vb::Variant("s3cret word")}});
    const std::string mails = dbs.folder.file("Mails");
    os::createFolder(mails);
    db::insertRow(*dbs.company, "EmpPP",
                  {{"EmpId", vb::Variant("E1001")}, {"Email", vb::Variant("emp1@pay.example.in")}});
    const std::string base = os::joinPath(mails, "Projection Serial 1.rtf");
    os::writeText(base, "{\\rtf1 Projection\\par Emp Code : {\\cf1 E1001}\\par}");
    os::writeText(base + ".pdf", "%PDF-1.4\n%%EOF\n");

    SendReportMails("Projection Serial ");

    ASSERT_EQ(server.count(), 1) << report.substr(0, 2000);
    const std::string eml = dbs.folder.file("received/1.eml");
    const std::string message = server.message(1);
    // These three checks look at the raw message. The reader below would decode any correct
    // charset and could not tell which one was chosen.
    EXPECT_NE(message.find("From: =?ISO-8859-1?B?"), std::string::npos) << message;
    EXPECT_NE(message.find("Subject: =?UTF-8?B?"), std::string::npos) << message;
    EXPECT_NE(message.find("charset=\"iso-8859-1\""), std::string::npos) << message;
    // Python's parser decodes the headers and the body independently of the code under test. The
    // script turns CR LF into LF and joins the three texts with "|", so one comparison covers them
    // all.
    const auto read = tds::testing::runCapture(
        {"/usr/bin/python3", "-c",
         "import sys, email, email.policy\n"
         "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), "
         "policy=email.policy.default)\n"
         "out = [m['From'].addresses[0].display_name, str(m['Subject']),\n"
         "       m.get_body(('plain',)).get_content().replace('\\r\\n', '\\n')]\n"
         "sys.stdout.buffer.write('|'.join(out).encode('utf-8'))\n",
         eml});
    ASSERT_EQ(read.exitStatus, 0);
    // The body read back ends with a line break that the typed text does not have, hence the last
    // "\n". The year has replaced <<AY>> in the subject.
    EXPECT_EQ(read.out, desk + "|Projection 20162017 \xE2\x82\xB9|Regards,\n" + desk + "\n");
}

// The server presents "server" while the client trusts only "stranger", so the TLS handshake has
// to fail. The failure must be reported once, with no success beside it and nothing delivered.
TEST_F(DeliveryTest, CertificateThatFailsVerificationFailsTheSend) {
    LocalSmtpServer server(dbs.folder.path(), false);
    ASSERT_GT(server.port(), 0);
    trust("stranger");
    clsSendMail client;
    std::vector<std::string> failures;
    int successes = 0;
    // The outcome of Send is read from these two callbacks, so they are set before it is called.
    client.SendFailed = [&](const std::string& e) { failures.push_back(e); };
    client.SendSuccesful = [&] { ++successes; };
    client.SMTPHostValidation(0);
    client.SMTPHost("127.0.0.1");
    client.SMTPPort(server.port());
    client.ConnectTimeout(10);
    client.from("payroll@pay.example.in");
    client.Recipient("asha@pay.example.in");
    client.Message("x");
    client.Send();
    // The assertion stops the test when the list is empty, so that failures[0] below exists.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("certificate failed verification"), std::string::npos)
        << failures[0];
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(server.count(), 0);
}

TEST_F(DeliveryTest, SslMailerSendsOverImplicitTls) {
    // The row below has no EmailUserName, and this mailer logs in with the sender's address. The
    // server must therefore expect that address as its user.
    LocalSmtpServer server(dbs.folder.path(), true, "payroll@pay.example.in");
    ASSERT_GT(server.port(), 0);
    os::writeText(dbs.folder.file("Qelvarpayvalues.ini"),
                  "SMTPPORT=" + std::to_string(server.port()) + "\n");
    db::insertRow(*dbs.company, "Company",
                  {{"EmailSSL", vb::Variant(true)},
                   {"SMTPServer", vb::Variant("127.0.0.1")},
                   {"SenderEmail", vb::Variant("payroll@pay.example.in")},  // also the login name
                   {"EmailSubject1", vb::Variant("Projection <<AY>>")},
                   {"EmailMessage1", vb::Variant("<p>Attached.</p>")},
                   {"EncodeTypeMIME", vb::Variant(true)},
                   {"EmailPassword", vb::Variant("s3cret word")}});
    db::insertRow(*dbs.company, "EmpPP",
                  {{"EmpId", vb::Variant("E1")}, {"Email", vb::Variant("asha@pay.example.in")}});
    std::string mails = dbs.folder.file("Mails");
    os::createFolder(mails);
    // Here the code follows "Emp Code" without a colon, unlike in the tests above, and the page
    // must still reach E1.
    os::writeText(os::joinPath(mails, "Projection Serial 1.rtf"), "Emp Code {\\cf1 E1}");
    os::writeText(os::joinPath(mails, "Projection Serial 1.rtf.pdf"), "%PDF-1.4 E1");
    setenv("SSL_CERT_FILE", dbs.folder.file("server.pem").c_str(), 1);
    SendReportMails("Projection Serial ");
    ASSERT_EQ(server.count(), 1) << report;
    EXPECT_EQ(server.recipients(1), "asha@pay.example.in\n");
    std::string message = server.message(1);
    // The SSL mailer sends the message as HTML, so the tags typed in EmailMessage1 act as markup.
    EXPECT_NE(message.find("Content-Type: text/html;"), std::string::npos);
    EXPECT_EQ(attachmentOf(message), "%PDF-1.4 E1");
    EXPECT_NE(report.find("Send Mail to EmpId : E1, Name : asha@pay.example.in Successful!"),
              std::string::npos);
}

// Over implicit TLS, a recipient the server refuses fails that employee's
// mail alone: the server answered, so the run goes on to the next employee
// rather than taking the server for one that failed.
TEST_F(DeliveryTest, ARefusedRecipientOverImplicitTlsFailsThatMailAlone) {
    // The last argument makes the server refuse the second of three employees, so there is a mail
    // before the refusal and one after it.
    LocalSmtpServer server(dbs.folder.path(), true, "payroll@pay.example.in", "e2@pay.example.in");
    ASSERT_GT(server.port(), 0);
    os::writeText(dbs.folder.file("Qelvarpayvalues.ini"),
                  "SMTPPORT=" + std::to_string(server.port()) + "\n");
    db::insertRow(*dbs.company, "Company",
                  {{"EmailSSL", vb::Variant(true)},
                   {"SMTPServer", vb::Variant("127.0.0.1")},
                   {"SenderEmail", vb::Variant("payroll@pay.example.in")},
                   {"EmailSubject1", vb::Variant("Projection <<AY>>")},
                   {"EmailMessage1", vb::Variant("<p>Attached.</p>")},
                   {"EncodeTypeMIME", vb::Variant(true)},
                   {"EmailPassword", vb::Variant("s3cret word")}});
    const std::string mails = dbs.folder.file("Mails");
    os::createFolder(mails);
    for (int n = 1; n <= 3; ++n) {
        const std::string id = "E" + std::to_string(n);
        db::insertRow(*dbs.company, "EmpPP",
                      {{"EmpId", vb::Variant(id)},
                       {"Email", vb::Variant("e" + std::to_string(n) + "@pay.example.in")}});
        const std::string page = os::joinPath(mails, "Projection Serial " + std::to_string(n));
        os::writeText(page + ".rtf", "Emp Code {\\cf1 " + id + "}");
        os::writeText(page + ".rtf.pdf", "%PDF-1.4 " + id);
    }
    trust("server");
    SendReportMails("Projection Serial ");
    // Two messages, from the first and the third employee. That e3 arrived is the proof that the
    // run went on after the refusal.
    ASSERT_EQ(server.count(), 2) << report;
    EXPECT_EQ(server.recipients(1), "e1@pay.example.in\n");
    EXPECT_EQ(server.recipients(2), "e3@pay.example.in\n");
    EXPECT_NE(report.find("Send Mail to EmpId : E3, Name : e3@pay.example.in Successful!"),
              std::string::npos)
        << report;
    const std::string refused = "Send mail to EmpId : E2, Name : e2@pay.example.in failed because ";
    const std::size_t at = report.find(refused);
    // Without a match `at` would be npos and the substr below would start at a meaningless place,
    // so the test stops here.
    ASSERT_NE(at, std::string::npos) << report;
    const std::string why = report.substr(at + refused.size(), report.find("\r\n", at) - at);
    // The reason must carry the server's own 550 reply. The wording checked next would mean that
    // the server itself was taken to have failed.
    EXPECT_NE(why.find("550"), std::string::npos) << why;
    EXPECT_EQ(why.find("the SMTP server"), std::string::npos) << why;
}

// The README's demo mail server, started as its recipe says on a mail folder
// that exists and is empty (made beforehand, as a person may): the mail it is
// sent is kept in the folder's "new", not refused for want of its folders.
TEST_F(DeliveryTest, TheReadmesDemoMailServerKeepsTheMailInAFolderMadeBeforehand) {
    const char* source = std::getenv("TDS_SOURCE_DIR");
    const std::string readme = os::readAllText(std::string(source ? source : ".") + "/README.md");
    const std::size_t section = readme.find("### The demo's mails");
    // Renaming the section in the README, or fencing its recipe differently, fails the test here
    // or just below.
    ASSERT_NE(section, std::string::npos);
    const std::size_t start = readme.find("```sh\n", section);
    ASSERT_NE(start, std::string::npos);
    // The 6 is the length of the opening fence: three backticks, "sh" and the line end. The recipe
    // is what lies between the two fences.
    const std::size_t end = readme.find("```\n", start + 6);
    // The added line end lets the later search for "\n/usr/bin/python3" match even when that
    // command is the recipe's first line.
    std::string recipe = "\n" + readme.substr(start + 6, end - start - 6);
    // On a folder and a port of the test's own; the server in the shell's place.
    int port = 0;
    {
        // The probe is there to obtain a free port. Its scope ends before the demo server starts,
        // because two listeners cannot share the port.
        tds::testing::ScriptedTcpServer probe(tds::testing::ScriptedTcpServer::Script{});
        port = probe.port();
    }
    const std::string folder = dbs.folder.file("demo-mails");
    os::createFolder(folder);
    const auto replace = [&recipe](const std::string& what, const std::string& with) {
        // The search resumes after the inserted text, so a replacement that contains the searched
        // text cannot loop forever.
        for (std::size_t at = recipe.find(what); at != std::string::npos;
             at = recipe.find(what, at + with.size()))
            recipe.replace(at, what.size(), with);
    };
    replace("/tmp/demo-mails", folder);
    replace("127.0.0.1:8025", "127.0.0.1:" + std::to_string(port));
    // With exec the server takes over the shell's process, so the pid below is the server's own.
    // Otherwise SIGTERM would end the shell and could leave the server running.
    replace("\n/usr/bin/python3 -m aiosmtpd", "\nexec /usr/bin/python3 -m aiosmtpd");
    ASSERT_NE(recipe.find("exec /usr/bin/python3 -m aiosmtpd"), std::string::npos) << recipe;
    // The server runs until it is told to stop, so the spawn must not wait for it.
    const pid_t server = os::spawnProcess({"/bin/sh", "-c", recipe}, {.wait = false}).pid;
    // Must come before `stop`: kill with a pid of 0 or -1 would signal the test's own process
    // group or far more.
    ASSERT_GT(server, 0);
    // Ends the server on every way out of the test, a failed assertion included. Waiting after the
    // signal reaps the process, so no zombie stays behind.
    struct Stop {
        pid_t pid;
        ~Stop() {
            ::kill(pid, SIGTERM);
            os::waitProcess(pid);
        }
    } stop{server};

    clsSendMail client;
    int successes = 0;
    std::string failure;
    client.SendSuccesful = [&] { ++successes; };
    client.SendFailed = [&](const std::string& e) { failure = e; };
    client.SMTPHostValidation(0);
    client.SMTPHost("127.0.0.1");
    client.SMTPPort(port);
    client.from("payroll@demo-engineering.example");
    client.Recipient("asha@demo-engineering.example");
    client.Subject("Projection 20162017");
    client.Message("Your projection.");
    // The server listens once it has started; until then the send is refused.
    tds::testing::eventually([&] {
        client.Send();
        // Only a refused connection is worth another try. Success or any other failure ends the
        // loop, and the last reason is shown by the check below.
        return successes == 1 || failure.find("Connection refused") == std::string::npos;
    });
    EXPECT_EQ(successes, 1) << failure;
    // "new" is where a Maildir keeps unread mail. The refused attempts delivered nothing, so there
    // is exactly one file.
    EXPECT_EQ(os::listFiles(os::joinPath(folder, "new")).size(), 1u);
}

}  // namespace
}  // namespace tds::mail
