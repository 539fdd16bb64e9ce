// The mail runs over exported pages, through the dispatch, against a scripted
// SMTP server on the loopback and fake desktop mailers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "core/context.h"
#include "core/progress.h"
#include "mail/frm_generate_pay_report.h"
#include "mail/frm_sending_mails.h"
#include "mail/mail_dispatch.h"
#include "mail/mail_runs.h"
#include "mail/mx_query.h"
#include "mail/processing_report.h"
#include "mail/send_mail.h"
#include "platform/automation/mailers.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "platform/vb/vb_error.h"
#include "testing/db_fixture.h"
#include "testing/tcp_peer.h"
#include "testing/ui_fixture.h"

namespace tds::mail {
namespace {

using Server = tds::testing::ScriptedTcpServer;

// A page as mail mode writes it: the label, then the code in colour 1.
std::string rtfPage(const std::string& label, const std::string& code) {
    // In the colour table the empty entry before the first semicolon is colour 0, so blue is
    // colour 1 and `\cf1` marks the code. The brace closing straight after the code bounds the
    // employee id: "E1" comes out of `{\cf1 E1}`, while a group left open makes the page walk
    // throw.
    return "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}\\pard Projection of income "
           "tax\\par " +
           label + " : {\\cf1 " + code + "}\\par Taxable income 5,40,000\\par}";
}

// Each entry pairs what the client says with the server's answers. The first has no client words
// because an SMTP server greets first, and `<DATA>` answers the message body after the 354. One
// script serves one connection and ends with QUIT, so a test lists as many scripts as it expects
// connections.
Server::Script acceptOne() {
    return {
        {"", {"220 mail.pay.example.in ESMTP\r\n"}},
        {"EHLO", {"250-mail.pay.example.in\r\n250 8BITMIME\r\n"}},
        {"MAIL FROM", {"250 ok\r\n"}},
        {"RCPT TO", {"250 ok\r\n"}},
        {"DATA", {"354 go\r\n"}},
        {"<DATA>", {"250 queued\r\n"}},
        {"QUIT", {"221 bye\r\n"}},
    };
}

// Keeps what the run told the progress strip. The two flags are never lowered by the calls, so a
// test that runs the mails twice and checks the second run assigns a fresh object first.
class RecordingProgress : public ProgressDisplay {
  public:
    void start(double maximum, const std::string&) override {
        started = true;
        // The parameter hides the member of the same name, so `this->` is needed for the value to
        // be kept.
        this->maximum = maximum;
    }
    void step() override { ++steps; }
    void end() override { ended = true; }
    bool started = false, ended = false;
    double maximum = 0;
    int steps = 0;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own Mails folder,
// tables and counts. What is set globally (settings store, component folder, progress display,
// mailers) outlives the fixture and has to be undone in `TearDown`.
class MailRunTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        // The base is set up first and torn down last, so everything this fixture adds stays
        // within the base's lifetime.
        UiFixture::SetUp();
        os::setSettingsStoreFile(dbs.folder.file("store"));
        os::setComponentFolder(dbs.folder.path());
        os::createFolder(mails());
        // The settings file starts without a port. Tests that reach an SMTP server fill it through
        // `port`; the others run without one.
        os::writeText(dbs.folder.file("Qelvarpayvalues.ini"), "");
        resetContext();
        context().CompanyDatabase = dbs.company;
        // This value replaces the `<<ay>>` and `<<AY>>` marks of the company's texts: the subject
        // "Tax projection <<ay>>" goes out as "Tax projection 20162017".
        context().AssessmentYear = "20162017";
        // A plain pointer into this fixture is registered, so it must be withdrawn before the
        // fixture is destroyed.
        registerProgressDisplay(&progress);
        // The report window is modal, so it has to be closed from within this handler for the run
        // to return. Each showing adds one text to `shownReports`, whose size therefore tells how
        // often the report was shown.
        driver->whenModal("FrmGeneratePayReport", [this](ui::Form& f) {
            auto& w = dynamic_cast<FrmGeneratePayReport&>(f);
            shownReports.push_back(w.txtreport.Text());
            w.CmdCancel.click();
        });
    }
    // Undoes the global registrations, the progress display first because it points into this
    // object. The mailers are reset here for all tests, including those that never set one.
    void TearDown() override {
        registerProgressDisplay(nullptr);
        automation::setSystemMailer(nullptr);
        automation::setMailComposer(nullptr);
        os::setComponentFolder("");
        os::setSettingsStoreFile("");
        UiFixture::TearDown();
    }
    std::string mails() const { return dbs.folder.file("Mails"); }
    // Writes both halves of an exported page: the RTF from which the employee is read, and the PDF
    // that is mailed. The PDF keeps the whole RTF name, so page 1 gives "Projection Serial 1.rtf"
    // and "Projection Serial 1.rtf.pdf".
    void page(int n, const std::string& code, const std::string& label = "Emp Code",
              const std::string& prefix = "Projection Serial ") {
        std::string base = os::joinPath(mails(), prefix + std::to_string(n) + ".rtf");
        os::writeText(base, rtfPage(label, code));
        os::writeText(base + ".pdf", "%PDF-1.4 page of " + code + "\n%%EOF\n");
    }
    // The address is a Variant so that a test can store Null, an employee who is on file without
    // an address.
    void employee(const std::string& id, const vb::Variant& email) {
        db::insertRow(*dbs.company, "EmpPP", {{"EmpId", vb::Variant(id)}, {"Email", email}});
    }
    // Adds the one Company row with settings good enough for a send, then the caller's columns.
    // The callers pass only columns that the defaults lack, such as MAPIObject, so no column is
    // named twice. A second call adds a second row, so a test that changes the settings updates or
    // deletes the first.
    void company(db::ColumnValues extra) {
        db::ColumnValues row{
            {"SMTPServer", vb::Variant("127.0.0.1")},
            {"SenderEmail", vb::Variant("payroll@pay.example.in")},
            {"SenderName", vb::Variant("Payroll Desk")},
            {"EmailSubject1", vb::Variant("Tax projection <<ay>>")},
            {"EmailMessage1", vb::Variant("Dear colleague,\r\nyour projection for <<AY>>.")},
            {"EmailSubject2", vb::Variant("Declaration <<AY>>")},
            {"EmailMessage2", vb::Variant("Your declaration.")},
            {"EncodeTypeMIME", vb::Variant(true)},
            {"EmailPriority", vb::Variant("low")}};
        for (auto& e : extra) row.push_back(e);
        db::insertRow(*dbs.company, "Company", row);
    }
    // The listening port is known only once the server exists, so this is called after the server
    // is built and before the run that reads the file.
    void port(int p) {
        os::writeText(dbs.folder.file("Qelvarpayvalues.ini"),
                      "SMTPPORT=" + std::to_string(p) + "\n");
    }

    tds::testing::TestDatabases dbs;
    RecordingProgress progress;
    std::vector<std::string> shownReports;
};

TEST(PageWalk, EmployeeOfAPage) {
    // The order here decides which label wins, not the order on the page: in the first case "Emp
    // Id" stands earlier in the text, yet "Emp Code" comes first in this list, so the id is E1 and
    // not E9.
    std::vector<std::string> labels{"Emp Code", "Emp Id", "Emp No",  "EmpId",
                                    "EmpCode",  "EmpNo",  "Staff No"};
    // The cases cover spaces around a code (`{\cf1   E1 }` gives "E1"), a label from the end of
    // the list, a page without a label, and a repeated label. Two different codes after the same
    // label keep the first as `id` and clear `consistent`, which is what stops such a page from
    // being mailed.
    struct Case {
        std::string rtf;
        bool labelFound;
        std::string id;
        bool consistent;
    } cases[] = {
        {"Emp Id {\\cf1 E9} Emp Code {\\cf1 E1}", true, "E1", true},
        {"Emp Code {\\cf1   E1 }", true, "E1", true},
        {"Staff No {\\cf1 S7}", true, "S7", true},
        {"Name {\\cf1 Asha}", false, "", true},
        {"Emp Code {\\cf1 E1} ... Emp Code {\\cf1 E2}", true, "E1", false},
        {"Emp Code {\\cf1 E1} ... Emp Code {\\CF1 E1}", true, "E1", true},
    };
    // Every case holds a `\cf1`, so the colour group is expected even where no label is found; the
    // two findings are independent.
    for (const auto& c : cases) {
        PageEmployee who = readPageEmployee(c.rtf, labels);
        EXPECT_TRUE(who.hasColourGroup);
        EXPECT_EQ(who.labelFound, c.labelFound) << c.rtf;
        EXPECT_EQ(who.id, c.id) << c.rtf;
        EXPECT_EQ(who.consistent, c.consistent) << c.rtf;
    }
    EXPECT_FALSE(readPageEmployee("Emp Code E1", labels).hasColourGroup);
    // A colour group that never closes raises an error instead of yielding an id that runs on to
    // the end of the text. The run test with the damaged page relies on this to stop a run midway.
    EXPECT_THROW(readPageEmployee("Emp Code {\\cf1 E1", labels), std::exception);
    // Only the four listed characters go; the space between "d" and "e" stays, as it may in a file
    // name.
    EXPECT_EQ(RemoveSpecialChars("a/b\\c:d|e f"), "abcde f");
}

// The files include a gap at 3, a name without a number and a PDF numbered 9. The answer is 4
// because the PDF does not end in ".rtf" and the result is the highest number, not a count of
// files.
TEST_F(MailRunTest, HighestPageIgnoresOtherFiles) {
    for (const char* name :
         {"Projection Serial 1.rtf", "Projection Serial 2.RTF", "Projection Serial 4.rtf",
          "Projection Serial x.rtf", "Projection Serial 9.rtf.pdf", "E1.pdf"}) {
        os::writeText(os::joinPath(mails(), name), "x");
    }
    EXPECT_EQ(highestPageNumber(mails(), "Projection Serial "), 4);
    // The prefix is matched without regard to letter case.
    EXPECT_EQ(highestPageNumber(mails(), "projection serial "), 4);
}

// The company row is there but EmpPP has no rows. The run then reports this one sentence as the
// whole report, without the dated heading, and still shows the window once.
TEST_F(MailRunTest, NoAddressesAtAllIsReported) {
    company({});
    SendReportMails("Projection Serial ");
    EXPECT_EQ(context().ProcessingReport, "E-mail Id for employees not specified.");
    ASSERT_EQ(shownReports.size(), 1u);
    EXPECT_EQ(shownReports[0], "E-mail Id for employees not specified.");
}

TEST_F(MailRunTest, SmtpRunMailsEachEmployeeHisOwnPage) {
    // Two scripts, because only two of the five pages may lead to a connection, and each mail uses
    // a connection of its own.
    Server server(std::vector<Server::Script>{acceptOne(), acceptOne()});
    port(server.port());
    company({});
    employee("E1", vb::Variant("asha@pay.example.in"));
    employee("E2", vb::Variant("ravi@pay.example.in"));
    employee("e4", vb::Variant("other@pay.example.in"));  // not E4
    employee("E5", vb::null);
    page(1, "E1");
    // The page carries another label than page 1, so the label is looked for on each page anew.
    page(2, "E2", "EmpNo");
    // Page 3 is left out on purpose: a missing number must not end the walk, since pages 4 to 6
    // are expected in the report.
    page(4, "E4");
    page(5, "E5");
    // Two whole pages in one file give the same label two codes, as when a page break is lost
    // between employees. Its PDF is written as well, so that the two codes are the only reason for
    // not mailing it.
    os::writeText(os::joinPath(mails(), "Projection Serial 6.rtf"),
                  rtfPage("Emp Code", "E1") + rtfPage("Emp Code", "E2"));
    os::writeText(os::joinPath(mails(), "Projection Serial 6.rtf.pdf"), "%PDF");
    SendReportMails("Projection Serial ");

    auto messages = server.messages();
    // The messages arrive in page order, so index 0 is E1's and index 1 is E2's.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("To: \"asha@pay.example.in\" <asha@pay.example.in>"),
              std::string::npos);
    EXPECT_NE(messages[0].find("Subject: Tax projection 20162017\r\n"), std::string::npos);
    EXPECT_NE(messages[0].find("your projection for 20162017."), std::string::npos);
    // The company's EmailPriority "low" becomes 5, the lowest step of the X-Priority header.
    EXPECT_NE(messages[0].find("X-Priority: 5"), std::string::npos);
    EXPECT_NE(messages[0].find("filename=\"E1.pdf\""), std::string::npos);
    EXPECT_NE(messages[1].find("filename=\"E2.pdf\""), std::string::npos);
    // The copies named after the employees went with the mails.
    EXPECT_FALSE(os::fileExists(os::joinPath(mails(), "E1.pdf")));
    EXPECT_FALSE(os::fileExists(os::joinPath(mails(), "E2.pdf")));

    const std::string& report = context().ProcessingReport;
    // A search backwards from position 0 can match only at the start, so this checks that the
    // report begins with the heading.
    EXPECT_EQ(report.rfind("\r\nMail Report on ", 0), 0u);
    EXPECT_NE(report.find("Send Mail to EmpId : E1, Name : asha@pay.example.in Successful!"),
              std::string::npos);
    EXPECT_NE(report.find("Send Mail to EmpId : E2, Name : ravi@pay.example.in Successful!"),
              std::string::npos);
    EXPECT_NE(report.find("E-Mail Id for EmpNo. E4 could not be found."), std::string::npos);
    EXPECT_NE(report.find("E-Mail Id for EmpNo. E5 could not be found."), std::string::npos);
    EXPECT_NE(report.find("Page 6 names more than one employee code; it was not mailed."),
              std::string::npos);
    ASSERT_EQ(shownReports.size(), 1u);
    EXPECT_TRUE(progress.started && progress.ended);
    // The strip's maximum is the highest page number, 6, although only five pages exist. Steps are
    // counted for pages that got as far as a mail, here pages 1 and 2; the missing page, the two
    // without an address and the one with two codes add none.
    EXPECT_EQ(progress.maximum, 6);
    EXPECT_EQ(progress.steps, 2);
}

TEST_F(MailRunTest, FailedSendIsLoggedAndTheRunGoesOn) {
    // The refusal comes at RCPT TO, so it concerns this one recipient. That is what lets the run
    // go on, unlike a refusal at MAIL FROM, which would hit each mail alike.
    Server::Script refuse = {
        {"", {"220 hi\r\n"}},          {"EHLO", {"250 hi\r\n"}},
        {"MAIL FROM", {"250 ok\r\n"}}, {"RCPT TO", {"550 mailbox unavailable\r\n"}},
        {"QUIT", {"221 bye\r\n"}},
    };
    Server server(std::vector<Server::Script>{refuse, acceptOne()});
    port(server.port());
    company({});
    employee("E1", vb::Variant("asha@pay.example.in"));
    employee("E2", vb::Variant("ravi@pay.example.in"));
    page(1, "E1");
    page(2, "E2");
    SendReportMails("");
    const std::string& report = context().ProcessingReport;
    EXPECT_NE(report.find("Send mail to EmpId : E1, Name : asha@pay.example.in failed because 550 "
                          "mailbox unavailable"),
              std::string::npos);
    EXPECT_NE(report.find("Send Mail to EmpId : E2, Name : ravi@pay.example.in Successful!"),
              std::string::npos);
    // The refused mail never reached DATA, so the server holds only E2's message.
    EXPECT_EQ(server.messages().size(), 1u);
}

// A server that refuses the sender refuses every mail of the run: the run
// stops at the first, says why, and tries no other; no copy stays behind. A
// sender missing from the settings stops it the same way, before any server.
TEST_F(MailRunTest, ARefusedSenderStopsTheRunAtTheFirstMail) {
    Server::Script refuseSender = {
        {"", {"220 hi\r\n"}},
        {"EHLO", {"250 hi\r\n"}},
        {"MAIL FROM", {"553 5.7.1 <payroll@pay.example.in>: Sender address rejected\r\n"}},
        {"QUIT", {"221 bye\r\n"}},
    };
    // The two accepting scripts are there to expose a run that goes on: it would connect again and
    // deliver, and the counts below would differ.
    Server server(std::vector<Server::Script>{refuseSender, acceptOne(), acceptOne()});
    port(server.port());
    company({});
    for (const char* id : {"E1", "E2", "E3"}) {
        employee(id, vb::Variant(std::string(id) + "@pay.example.in"));
        // The digit in the id becomes the page number: the character '2' of "E2" less '0' gives 2.
        page(id[1] - '0', id);
    }
    SendReportMails("Projection Serial ");
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.messages().empty());
    const std::string& report = context().ProcessingReport;
    EXPECT_NE(report.find("Send mail to EmpId : E1, Name : E1@pay.example.in failed because 553"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("The sender's address \"payroll@pay.example.in\" was refused, so no "
                          "mail of the run can be sent: the run stopped at the first mail."),
              std::string::npos)
        << report;
    // After a refused sender the later employees get no line at all, whereas an unreachable server
    // gives each of them a "not sent" line.
    EXPECT_EQ(report.find("E2"), std::string::npos) << report;
    ASSERT_EQ(shownReports.size(), 1u);
    EXPECT_TRUE(progress.ended);
    for (const char* copy : {"E1.pdf", "E2.pdf", "E3.pdf"})
        EXPECT_FALSE(os::fileExists(os::joinPath(mails(), copy))) << copy;

    // The second run uses the same server object, whose count of connections carries on. It must
    // still be 1, which proves that the absent sender was noticed before connecting.
    dbs.company->Execute("UPDATE Company SET SenderEmail = Null");
    SendReportMails("Projection Serial ");
    EXPECT_EQ(server.connections(), 1) << "no server is asked";
    EXPECT_NE(
        context().ProcessingReport.find("failed because Missing or Invalid Sender E-mail Address"),
        std::string::npos)
        << context().ProcessingReport;
    EXPECT_NE(context().ProcessingReport.find("The sender's address \"\" was refused"),
              std::string::npos);
    EXPECT_EQ(context().ProcessingReport.find("E2"), std::string::npos);
}

TEST_F(MailRunTest, ErrorInTheRunEndsTheProgressAndIsShown) {
    company({});
    employee("E1", vb::Variant("asha@pay.example.in"));
    // The group has no closing brace, so reading the employee throws. No server or port is set up,
    // since the error comes before any send.
    os::writeText(os::joinPath(mails(), "Projection Serial 1.rtf"),
                  "Emp Code {\\cf1 E1 without end");
    SendReportMails("Projection Serial ");
    EXPECT_TRUE(progress.started);
    // The progress strip must be ended on the error path too, or it would stay on the screen after
    // the run.
    EXPECT_TRUE(progress.ended);
    // Told once, in the run's report.
    EXPECT_TRUE(driver->msgBoxes().empty());
    ASSERT_EQ(shownReports.size(), 1u);
    EXPECT_NE(shownReports[0].find("The mail run stopped: "), std::string::npos);
}

TEST_F(MailRunTest, MissingLabelStopsThePages) {
    // One accepting script is enough: page 1 is mailed, page 2 has no known label and ends the
    // walk, and page 3 is not reached though it is a good page.
    Server server(std::vector<Server::Script>{acceptOne()});
    port(server.port());
    company({});
    employee("E1", vb::Variant("asha@pay.example.in"));
    page(1, "E1");
    os::writeText(os::joinPath(mails(), "Projection Serial 2.rtf"), "Name {\\cf1 E9}");
    page(3, "E1");
    // The answer is laid ready before the run because the message box comes up inside it.
    driver->answerMsgBox(ui::vbOK, "E-Mail object could not be retrieved. Mail Send Unsuccessful.");
    SendReportMails("Projection Serial ");
    EXPECT_EQ(server.messages().size(), 1u);
    EXPECT_EQ(driver->msgBoxes()[0].title, "Qelvar Tolvana - TDS 201520116");
    EXPECT_TRUE(progress.ended);
    EXPECT_EQ(shownReports.size(), 1u);
}

// The desktop mailers, recorded.
struct FakeSystemMailer : automation::SystemMailer {
    // Accepts everything and keeps the recipients apart from the message text, so that a blind
    // copy can be checked among the recipients.
    bool send(const std::string& message, const std::vector<std::string>& recipients,
              std::string&) override {
        messages.push_back(message);
        recipientLists.push_back(recipients);
        return true;
    }
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> recipientLists;
};
struct FakeComposer : automation::MailComposer {
    // Keeps the mail as fields, not as a finished message, because the composer is handed its
    // parts for the person to look at.
    bool compose(const automation::ComposedMail& mail, std::string&) override {
        mails.push_back(mail);
        return true;
    }
    std::vector<automation::ComposedMail> mails;
};

TEST_F(MailRunTest, OutlookAndMapiRunsGoThroughTheDesktopMailers) {
    auto sendmail = std::make_shared<FakeSystemMailer>();
    auto composer = std::make_shared<FakeComposer>();
    automation::setSystemMailer(sendmail);
    automation::setMailComposer(composer);
    // The slash cannot stand in a file name, so this id shows the difference between the id looked
    // up, "E/1", and the one used for the attachment, "E1".
    employee("E/1", vb::Variant("asha@pay.example.in"));
    page(1, "E/1", "Emp Code", "Declaration ");

    // MAPIObject chooses the MAPI route. The BCCEmail address is added after the employee in the
    // recipient list.
    company({{"MAPIObject", vb::Variant(true)}, {"BCCEmail", vb::Variant("audit@pay.example.in")}});
    SendReportMails("Declaration ");
    ASSERT_EQ(sendmail->messages.size(), 1u);
    EXPECT_EQ(sendmail->recipientLists[0],
              (std::vector<std::string>{"asha@pay.example.in", "audit@pay.example.in"}));
    // The heading "Declaration " selects the second pair of texts, EmailSubject2 and
    // EmailMessage2; the projection pages use the first.
    EXPECT_NE(sendmail->messages[0].find("Subject: Declaration 20162017"), std::string::npos);
    // On this route the copy is named with an underscore after the cleaned id, "E1_.pdf", whereas
    // the Outlook route below names it "E1.pdf". The copy is removed once the mail has been handed
    // over.
    EXPECT_NE(sendmail->messages[0].find("filename=\"E1_.pdf\""), std::string::npos);
    EXPECT_FALSE(os::fileExists(os::joinPath(mails(), "E1_.pdf")));

    // With OutlookObject and no display setting, the mail still goes to the system mailer, so its
    // count rises to 2.
    dbs.company->Execute("Update Company Set MAPIObject = False, OutlookObject = True");
    SendReportMails("Declaration ");
    EXPECT_EQ(sendmail->messages.size(), 2u);
    EXPECT_NE(sendmail->messages[1].find("filename=\"E1.pdf\""), std::string::npos);

    // With this setting the Outlook route hands the mail to the composer instead of sending it,
    // which is why the system mailer's count is still 2 at the end.
    os::writeText(dbs.folder.file("Qelvarpayvalues.ini"), "OUTLOOKDISPLAY=yes\n");
    SendReportMails("Projection Serial ");  // no such pages: nothing
    SendReportMails("Declaration ");
    ASSERT_EQ(composer->mails.size(), 1u);
    EXPECT_EQ(composer->mails[0].to, "asha@pay.example.in");
    EXPECT_EQ(composer->mails[0].bcc, "audit@pay.example.in");
    EXPECT_EQ(composer->mails[0].attachment, os::joinPath(mails(), "E1.pdf"));
    // The person sends the composed mail later: its attachment stays.
    EXPECT_TRUE(os::fileExists(composer->mails[0].attachment));
    EXPECT_EQ(sendmail->messages.size(), 2u);
}

// The sendmail route as the clerk follows it: the progress strip steps
// through the pages, each mail's result is in the processing report (a mail
// refused does not stop the run), and each message's Message-ID has a domain.
TEST_F(MailRunTest, TheSendmailRouteShowsItsProgressAndReportsEveryMail) {
    struct RefusingOne : automation::SystemMailer {
        bool send(const std::string& message, const std::vector<std::string>& recipients,
                  std::string& error) override {
            // The message is kept before the recipient is looked at, so the refused one counts too
            // and three messages are expected from each run.
            messages.push_back(message);
            if (recipients.front() != "ravi@pay.example.in") return true;
            error = "sendmail: unknown user ravi";
            return false;
        }
        std::vector<std::string> messages;
    };
    auto sendmail = std::make_shared<RefusingOne>();
    automation::setSystemMailer(sendmail);
    employee("E1", vb::Variant("asha@pay.example.in"));
    employee("E2", vb::Variant("ravi@pay.example.in"));
    employee("E3", vb::Variant("meera@pay.example.in"));
    for (int n = 1; n <= 3; ++n) page(n, "E" + std::to_string(n));
    for (const char* run : {"MAPIObject", "OutlookObject"}) {
        SCOPED_TRACE(run);
        // `company` adds a row, so the row of the previous route is deleted first; otherwise the
        // table would hold both routes' settings.
        dbs.company->Execute("DELETE FROM Company");
        company({{run, vb::Variant(true)}});
        sendmail->messages.clear();
        // The object is overwritten in place, so the pointer registered in `SetUp` stays valid and
        // the counts start from zero.
        progress = RecordingProgress{};
        shownReports.clear();
        SendReportMails("Projection Serial ");
        EXPECT_EQ(sendmail->messages.size(), 3u);
        EXPECT_TRUE(progress.started);
        EXPECT_EQ(progress.maximum, 3);
        // The refused mail takes a step as well: 3 steps for 3 pages, of which 2 were accepted.
        EXPECT_EQ(progress.steps, 3);
        EXPECT_TRUE(progress.ended);
        ASSERT_EQ(shownReports.size(), 1u);
        const std::string& report = shownReports[0];
        for (const char* line :
             {"Send Mail to EmpId : E1, Name : asha@pay.example.in Successful!",
              "Send mail to EmpId : E2, Name : ravi@pay.example.in failed because sendmail: "
              "unknown user ravi",
              "Send Mail to EmpId : E3, Name : meera@pay.example.in Successful!"})
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
        for (const std::string& message : sendmail->messages) {
            const auto id = message.find("Message-ID: <");
            ASSERT_NE(id, std::string::npos);
            // The piece runs from the header's name up to the character before ">", so its end is
            // the domain of the id.
            const std::string value = message.substr(id, message.find('>', id) - id);
            EXPECT_TRUE(value.ends_with("@pay.example.in")) << value;
        }
    }
}

TEST_F(MailRunTest, RealSendmailInterfaceGetsTheMessageOnItsInput) {
    std::string script = dbs.folder.file("fake-sendmail");
    std::string out = dbs.folder.file("sendmail-out");
    os::writeText(script,
                  "#!/bin/sh\necho \"$@\" > '" + out + ".args'\ncommand -p cat > '" + out + "'\n");
    // A file just written is not executable, and the mailer has to start it as a program.
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    automation::setSendmailProgram({script, "-i"});
    company({{"MAPIObject", vb::Variant(true)}});
    employee("E1", vb::Variant("asha@pay.example.in"));
    page(1, "E1");
    SendReportMails("Projection Serial ");
    // The program setting is global and is put back before the checks, so a failing check cannot
    // leave it behind for later tests.
    automation::setSendmailProgram({});
    // The configured option comes first, then "--", which ends the options, then the recipients;
    // an address could therefore not be read as an option.
    EXPECT_EQ(os::readAllText(out + ".args"), "-i -- asha@pay.example.in\n");
    std::string message = os::readAllText(out);
    EXPECT_NE(message.find("\nSubject: Tax projection 20162017\n"), std::string::npos);
    // The message is handed to sendmail with bare line feeds, unlike the SMTP runs, where lines
    // end in CR LF.
    EXPECT_EQ(message.find('\r'), std::string::npos);
}

// A sendmail that refuses a message says why on its error output: the
// processing report quotes it beside the exit status.
TEST_F(MailRunTest, ARefusingSendmailIsQuotedInTheReport) {
    const std::string script = dbs.folder.file("refusing-sendmail");
    // The script reads its whole input before it fails, so the mailer can finish writing and the
    // reason comes from the exit status and error output, not from a broken pipe.
    os::writeText(script,
                  "#!/bin/sh\ncommand -p cat > /dev/null\necho 'ravi@pay.example.in... "
                  "User unknown' >&2\necho '550 5.1.1 ravi@pay.example.in... refused ' >&2\n"
                  "exit 67\n");
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    automation::setSendmailProgram({script, "-i"});
    company({{"MAPIObject", vb::Variant(true)}});
    employee("E2", vb::Variant("ravi@pay.example.in"));
    page(1, "E2");
    SendReportMails("Projection Serial ");
    automation::setSendmailProgram({});
    ASSERT_EQ(shownReports.size(), 1u);
    // The two lines of error output are joined by "; " and the blank after the last "refused" is
    // dropped, so the reason fits on one line of the report.
    const std::string line =
        "Send mail to EmpId : E2, Name : ravi@pay.example.in failed because The mail system "
        "refused the message (" +
        script +
        " ended with status 67: ravi@pay.example.in... User unknown; 550 5.1.1 "
        "ravi@pay.example.in... refused)";
    EXPECT_NE(shownReports[0].find(line), std::string::npos) << shownReports[0];
}

// A loopback port whose listener never takes another connection: its queue
// of connections is full, so a connection to it is never answered, as with a
// server whose address swallows every packet.
class FullListener {
  public:
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, with which the system picks a free one at bind;
        // `getsockname` then reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // A queue of none still holds one connection: this one fills it.
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), length);
    }
    ~FullListener() {
        ::close(filler_);
        ::close(listener_);
    }
    // Copies are ruled out because each would close the same two sockets in its destructor.
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    int port() const { return port_; }

  private:
    int listener_ = -1, filler_ = -1;
    int port_ = 0;
};

// An SMTP server that refuses the connection, takes it and never answers,
// ends it unanswered, or never takes it at all, through the component's own
// client or over implicit TLS (silent, ending the connection, or a server that
// speaks no TLS): the first of forty employees' lines says why, naming the
// server and the port, in the same words on either path; the run connects to
// the server once, waits on it at most once, and leaves the mails after
// unsent at once, each saying that the server was not tried again.
TEST_F(MailRunTest, AServerThatCannotBeReachedOrDoesNotAnswerIsNamedOnceAndTriedOnce) {
    const std::string timeout = "Timeout occurred: The SMTP Host did not respond to the request";
    // `silent` accepts the connection and says nothing, so the client runs into its time limit;
    // `closes` ends the connection without a greeting.
    const Server::Step silent{"", {}, 0, false, 60000};
    const Server::Script closes{{"", {}, 0, true}};
    const struct Case {
        const char* what;
        std::optional<Server::Script> script;  // none: nobody listens
        bool full;                             // the listener's queue is full
        bool waits;                            // the client waits out its time
        bool tls;                              // the company's EmailSSL
        std::string reason;                    // its start
        std::string naming;                    // how the server is named
    } cases[] = {
        {"refused", {}, false, false, false, "Connection refused", "no connection to"},
        {"closes unanswered", closes, false, false, false, "Connection closed by the server",
         "connection lost to"},
        {"silent", Server::Script{silent}, false, true, false, timeout, "no answer from"},
        {"never takes the connection", {}, true, true, false, timeout, "no connection to"},
        {"refused over implicit TLS",
         {},
         false,
         false,
         true,
         "Connection refused",
         "no connection to"},
        {"silent over implicit TLS", Server::Script{silent}, false, true, true, timeout,
         "no answer from"},
        {"never takes the connection over implicit TLS",
         {},
         true,
         true,
         true,
         timeout,
         "no connection to"},
        // Ended before or after the client's first words of TLS arrived.
        {"closes over implicit TLS", closes, false, false, true, "Connection ",
         "connection lost to"},
        {"speaks no TLS", Server::Script{{"", {"220 mail.pay.example.in ESMTP\r\n"}}, silent},
         false, false, true, "The TLS handshake failed: ", "no TLS connection with"},
    };
    constexpr int kEmployees = 40;
    for (int n = 1; n <= kEmployees; ++n) {
        // The address starts with a small "e" and the id with a capital one, so a search for an id
        // in the report cannot hit an address by chance.
        employee("E" + std::to_string(n), vb::Variant("e" + std::to_string(n) + "@pay.example.in"));
        page(n, "E" + std::to_string(n));
    }
    company({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The client's times for a connection, the greeting and a reply, where
        // it waits: a second, as its stored settings (its attempts at a
        // connection as they come, four). Where the server answers at once
        // (refusing or closing), the client's times are long: a loaded
        // machine may take over a second to let the client see the answer.
        const auto store = [](const char* key, const char* value) {
            // Writes where the client keeps its stored settings, so the times reach the client
            // that the run creates for itself.
            os::SaveSetting(clsSendMail::kSettingsApp, "Settings", key, value);
        };
        // "-1" is how Visual Basic writes True as a number, and "0" is False.
        store("PersistentSettings", c.waits ? "-1" : "0");
        store("ConnectTimeout", c.waits ? "1" : "60");
        store("MessageTimeout", c.waits ? "1" : "60");
        dbs.company->Execute(std::string("UPDATE Company SET EmailSSL = ") + (c.tls ? "1" : "0"));
        // Both are made anew for each case and live until its end, so the listener is there for
        // the whole run and its port is given up before the next case.
        std::optional<Server> server;
        std::optional<FullListener> full;
        int serverPort = 0;
        if (c.full) {
            full.emplace();
            serverPort = full->port();
        } else {
            // A script for every employee: a run that connected again for
            // each would be counted, not kept waiting.
            server.emplace(c.script ? std::vector<Server::Script>(kEmployees, *c.script)
                                    : std::vector<Server::Script>{});
            serverPort = server->port();
            // The port number was read beforehand. With the listener gone, a connection to it is
            // refused at once.
            if (!c.script) server.reset();  // nobody listens there now
        }
        port(serverPort);
        shownReports.clear();
        progress = RecordingProgress();
        // The status window outlives a run, so its lines are cleared for the counts below to
        // concern this case alone.
        sendingMailsWindow().LstStatus.Clear();
        SendReportMails("Projection Serial ");
        ASSERT_EQ(shownReports.size(), 1u);
        const std::string& report = shownReports[0];
        const std::string named = "(" + c.naming + " the SMTP server 127.0.0.1 on port " +
                                  std::to_string(serverPort) + ")";
        // Gives the rest of an employee's line after the address, or an empty string if there is
        // none. The comma after the number keeps E1 from matching E10. With the line found at 100,
        // a prefix of 50 characters and the line end at 190, it returns 190 - 100 - 50 = 40
        // characters.
        const auto lineOf = [&report](int n) {
            const std::string line = "Send mail to EmpId : E" + std::to_string(n) + ", Name : e" +
                                     std::to_string(n) + "@pay.example.in ";
            const std::size_t at = report.find(line);
            if (at == std::string::npos) return std::string();
            return report.substr(at + line.size(), report.find("\r\n", at) - at - line.size());
        };
        const std::string first = lineOf(1);
        ASSERT_TRUE(first.starts_with("failed because " + c.reason)) << report;
        // Named once: the reason, then the server.
        EXPECT_TRUE(first.ends_with(named)) << first;
        // The first and the last occurrence are the same place, so the address stands in the line
        // exactly once.
        EXPECT_EQ(first.find("127.0.0.1"), first.rfind("127.0.0.1")) << first;
        const std::string notSent =
            "not sent: the SMTP server 127.0.0.1 on port " + std::to_string(serverPort) +
            " failed on an earlier mail of this run and was not tried again";
        for (int n = 2; n <= kEmployees; ++n) EXPECT_EQ(lineOf(n), notSent) << n;
        // Where nobody listens or the queue is full there is no scripted server to ask, and the
        // single attempt shows only in the status lines and the report.
        if (server) {
            EXPECT_EQ(server->connections(), 1);
        }
        const ui::ListBox& status = sendingMailsWindow().LstStatus;
        int connecting = 0, failures = 0, notTried = 0;
        for (int i = 0; i < status.ListCount(); ++i) {
            if (status.List(i).starts_with("Connecting to SMTP Server")) ++connecting;
            if (status.List(i).find(named) != std::string::npos) ++failures;
            if (status.List(i).ends_with(notSent)) ++notTried;
        }
        // The implicit TLS path puts no "Connecting" line in the window, so none is expected
        // there.
        EXPECT_EQ(connecting, c.tls ? 0 : 1);
        EXPECT_EQ(failures, 1);
        // With forty employees the first line gives the reason and the other 39 say that the
        // server was not tried again; all forty still take a progress step.
        EXPECT_EQ(notTried, kEmployees - 1);
        EXPECT_EQ(progress.steps, kEmployees);
        EXPECT_TRUE(progress.ended);
        EXPECT_TRUE(mailRunLeftMailsUnsent());
    }
}

// A sendmail that is not installed takes no mail: the run ends at the first
// page with the reason, and the processing report says where it stopped,
// rather than listing every employee's mail as refused.
TEST_F(MailRunTest, AMailSystemThatCannotStartEndsTheRunAtOnce) {
    // The path lies in the test's own folder, where no such file is made, so starting the program
    // fails before any message is taken.
    automation::setSendmailProgram({dbs.folder.file("no-such-sendmail"), "-i"});
    company({{"MAPIObject", vb::Variant(true)}});
    for (int n = 1; n <= 3; ++n) {
        employee("E" + std::to_string(n), vb::Variant("e" + std::to_string(n) + "@pay.example.in"));
        page(n, "E" + std::to_string(n));
    }
    SendReportMails("Projection Serial ");
    automation::setSendmailProgram({});
    EXPECT_TRUE(driver->msgBoxes().empty());
    EXPECT_TRUE(progress.ended);
    ASSERT_EQ(shownReports.size(), 1u);
    EXPECT_NE(shownReports[0].find("The mail run stopped: Cannot start the mail system"),
              std::string::npos);
    // E1's page ended the run, so the later employees must not appear, in contrast to a mailer
    // that starts and refuses single messages.
    EXPECT_EQ(shownReports[0].find("E2"), std::string::npos) << shownReports[0];
}

// The desktop's composer that refuses the message says why in words, from
// the statuses of xdg-email, whose way of being called it shares.
TEST_F(MailRunTest, TheComposersRefusalIsSaidInWords) {
    const std::string script = dbs.folder.file("fake-composer");
    automation::ComposedMail mail;
    mail.to = "asha@pay.example.in";
    mail.subject = "Declaration";
    // The attachment is only a name here and no such file is made; the wording depends on the
    // script's exit status alone.
    mail.attachment = dbs.folder.file("E1.pdf");
    const struct {
        int status;
        std::string words;
    } cases[] = {
        {2, "the attachment '" + mail.attachment + "' it was given does not exist"},
        {3, "no mail program is set up on this desktop to take it"},
        {4, "the mail program it started failed to open the message"},
        {5, "it may not read the attachment '" + mail.attachment + "'"},
        {9, "it stopped with status 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        os::writeText(script, "#!/bin/sh\nexit " + std::to_string(c.status) + "\n");
        ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
        automation::setComposerProgram({script});
        std::string error;
        EXPECT_FALSE(automation::mailComposer().compose(mail, error));
        automation::setComposerProgram({});
        EXPECT_EQ(error, "The desktop's mail program could not take the message (" + script +
                             "): " + c.words);
    }
}

// Printing the processing report: the selection, else the whole report,
// goes where the person chose; Cancel says nothing; a print that fails is
// told, not passed over.
TEST(ProcessingReportPrint, PrintsTheSelectionOrTheWholeReportAndTellsAFailure) {
    // A driver whose prints fail as a printer out of reach does.
    struct FailingPrints : ui::HeadlessDriver {
        // Throws as the print itself would, so the test shows that the window's print button
        // catches the error and turns it into a message box.
        bool printText(const std::string&, const std::string&) override {
            throw vb::VbError(482, "Could not print to the printer Office laser: it is off");
        }
    };
    const std::string report = "\r\nE-Mail Id for EmpNo. E7 could not be found.";
    struct Case {
        const char* name;
        std::optional<std::string> printer;  // nullopt: Cancel
        int selStart, selLength;
        const char* printed;  // nullopt-like "" when nothing is printed
    };
    const Case cases[] = {
        {"whole", "Office laser", 0, 0, "\r\nE-Mail Id for EmpNo. E7 could not be found."},
        {"selection", "/home/clerk/report.pdf", 2, 11, "E-Mail Id f"},
        {"cancel", std::nullopt, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The report window is a default instance, so it is dropped before each case for the text
        // and selection to start afresh with the new driver.
        ui::resetDefaultInstances();
        auto driver = std::make_shared<ui::HeadlessDriver>();
        ui::setUserInterface(driver);
        driver->answerPrinter(c.printer);
        // The selection is set inside the handler because the text is there only once the window
        // is shown. Closing it at the end lets `ShowProcessingReport` return.
        driver->whenModal<FrmGeneratePayReport>("FrmGeneratePayReport",
                                                [&](FrmGeneratePayReport& w) {
                                                    w.txtreport.SelStart(c.selStart);
                                                    w.txtreport.SelLength(c.selLength);
                                                    w.CmdPrint.click();
                                                    w.CmdCancel.click();
                                                });
        context().ProcessingReport = report;
        ShowProcessingReport();
        EXPECT_TRUE(driver->msgBoxes().empty());
        // The literal is turned into a string first, since comparing two `const char*` would
        // compare addresses.
        if (std::string(c.printed).empty()) {
            EXPECT_TRUE(driver->printedTexts().empty());
        } else {
            ASSERT_EQ(driver->printedTexts().size(), 1u);
            EXPECT_EQ(driver->printedTexts()[0].printer, *c.printer);
            EXPECT_EQ(driver->printedTexts()[0].text, c.printed);
        }
    }
    ui::resetDefaultInstances();
    auto failing = std::make_shared<FailingPrints>();
    ui::setUserInterface(failing);
    failing->whenModal<FrmGeneratePayReport>("FrmGeneratePayReport", [](FrmGeneratePayReport& w) {
        w.CmdPrint.click();
        // The failed print must leave the window open, so the person can choose another printer;
        // the test then closes it by Cancel.
        EXPECT_TRUE(w.Visible()) << "the window stays open";
        w.CmdCancel.click();
    });
    // The report is still the one set in the last case of the loop.
    ShowProcessingReport();
    ASSERT_EQ(failing->msgBoxes().size(), 1u);
    EXPECT_EQ(failing->msgBoxes()[0].prompt,
              "Could not print to the printer Office laser: it is off");
    // This test has no fixture to tidy up after it, so the global report, the window and the
    // driver are cleared here by hand.
    context().ProcessingReport.clear();
    ui::resetDefaultInstances();
    ui::setUserInterface(nullptr);
}

}  // namespace
}  // namespace tds::mail
