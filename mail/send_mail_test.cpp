/*
 * Exercises clsSendMail through its public calls: setters store a value, drop it or note a text in
 * errorTexts(), Send() hands the noted texts to SendFailed, and BuildMessageText() composes a
 * message that can be read without a server. Tests run mostly as one sequence on one object, so
 * the order of calls matters: a noted text stays until its property is set acceptably or Send()
 * empties the list. The settings store file and the DNS override are shared by the whole process,
 * so they are set before use and set back afterwards.
 */
#include "mail/send_mail.h"

#include <gtest/gtest.h>

#include <fstream>

#include "mail/mx_query.h"
#include "platform/os/settings_store.h"
#include "testing/db_fixture.h"

namespace tds::mail {
namespace {

// Every client of these tests reads and writes a settings store of its own.
class SendMailTest : public ::testing::Test {
  protected:
    // Comes before a test constructs its first clsSendMail, because a new object already takes its
    // values from the store: a stored PersistentSettings from elsewhere would upset the defaults
    // test.
    void SetUp() override { os::setSettingsStoreFile(folder.file("settings")); }
    void TearDown() override { os::setSettingsStoreFile(""); }
    // Also holds the attachment files that tests write. GoogleTest builds a new fixture object for
    // each test, so no file carries over from one test to the next.
    tds::testing::TempFolder folder;
};

TEST_F(SendMailTest, NewInstanceDefaults) {
    clsSendMail m;
    EXPECT_EQ(m.SMTPPort(), 25);
    EXPECT_EQ(m.SMTPHostValidation(), 3);
    EXPECT_EQ(m.EmailAddressValidation(), 1);
    EXPECT_EQ(m.ConnectTimeout(), 40);
    EXPECT_EQ(m.MessageTimeout(), 60);
    EXPECT_EQ(m.ConnectRetry(), 4);
    EXPECT_EQ(m.MaxRecipients(), 100);
    EXPECT_EQ(m.Priority(), 3);
    EXPECT_EQ(m.priorityText(), "");
    EXPECT_EQ(m.EncodeType(), 0);
    EXPECT_EQ(m.Delimiter(), ";");
    EXPECT_EQ(m.Recipient(), "");
    EXPECT_TRUE(m.errorTexts().empty());
    EXPECT_FALSE(m.PersistentSettings());
}

TEST_F(SendMailTest, NumericSettersClampOrRecord) {
    clsSendMail m;
    // 0 and 21 lie just outside the accepted range and leave the 4 in place. They also note no
    // error text, as the comparison after the port calls shows.
    m.ConnectRetry(0);
    m.ConnectRetry(21);
    EXPECT_EQ(m.ConnectRetry(), 4);
    m.ConnectRetry(20);
    EXPECT_EQ(m.ConnectRetry(), 20);
    m.ConnectTimeout(120);
    m.ConnectTimeout(121);
    EXPECT_EQ(m.ConnectTimeout(), 120);
    // Both ports lie just outside 1 to 65535. The port stays 25, and the two refusals leave a
    // single text, not one each.
    m.SMTPPort(0);
    m.SMTPPort(65536);
    EXPECT_EQ(m.SMTPPort(), 25);
    EXPECT_EQ(m.errorTexts(), std::vector<std::string>{"Invalid Remote Port"});
    // An acceptable value withdraws the text its property noted earlier.
    m.SMTPPort(587);
    EXPECT_EQ(m.SMTPPort(), 587);
    EXPECT_TRUE(m.errorTexts().empty());
    // A negative number loses its sign instead of being refused: -5 is read back as 5.
    m.MaxRecipients(-5);
    m.MessageTimeout(-30);
    EXPECT_EQ(m.MaxRecipients(), 5);
    EXPECT_EQ(m.MessageTimeout(), 30);
    m.Priority(1);
    EXPECT_EQ(m.priorityText(), "High");
    m.Priority(2);
    EXPECT_EQ(m.Priority(), 2);
    EXPECT_EQ(m.priorityText(), "High");
}

TEST_F(SendMailTest, ListSettersCleanAndCheck) {
    clsSendMail m;
    m.Recipient(" asha@pay.example.in ; ravi@pay.example.com");
    EXPECT_EQ(m.Recipient(), "asha@pay.example.in;ravi@pay.example.com");
    EXPECT_TRUE(m.errorTexts().empty());
    // The closing delimiter alone makes the list invalid, since no address follows it.
    m.Recipient("asha@pay.example.in;");
    EXPECT_EQ(m.errorTexts(),
              std::vector<std::string>{"Missing or Invalid Recipient E-mail Address"});
    // An empty list is no error at this point; a missing recipient is reported by Send().
    m.Recipient("");
    EXPECT_TRUE(m.errorTexts().empty());
    // The check sees the text as set: a line break after the address fails
    // although the stored entry is clean.
    m.Recipient("asha@pay.example.in\r\n");
    EXPECT_EQ(m.Recipient(), "asha@pay.example.in");
    EXPECT_FALSE(m.errorTexts().empty());
    // A valid recipient withdraws the text left by the line break, so that the comparison below
    // finds only the Cc and Bcc texts.
    m.Recipient("x@y.in");
    m.CcRecipient("\t a@b.in");
    m.BccRecipient(" \ta@b.in");
    EXPECT_EQ(m.CcRecipient(), " a@b.in");  // the blank inside the TAB stays
    EXPECT_EQ(m.BccRecipient(), "a@b.in");
    // As set, both held a TAB: refused like any other control character.
    EXPECT_EQ(m.errorTexts(), (std::vector<std::string>{"Invalid Cc: Recipient E-mail Address",
                                                        "Invalid Bcc: Recipient E-mail Address"}));
    m.CcRecipient("");
    m.BccRecipient("");
    // Only the first character is kept as the delimiter, so the list after it is split at the
    // comma.
    m.Delimiter(",;");
    EXPECT_EQ(m.Delimiter(), ",");
    m.Recipient("a@b.in,c@d.in");
    EXPECT_EQ(m.Recipient(), "a@b.in,c@d.in");
    m.EmailAddressValidation(0);
    m.Recipient("not an address");
    EXPECT_TRUE(m.errorTexts().empty());
}

// The accepted rows show how lenient the default check is: nothing before the @ and an empty last
// label both pass. A host without a dot, a digit in a last label of letters or a second @ fails.
TEST_F(SendMailTest, AddressCheck) {
    clsSendMail m;
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"asha@pay.example.in", true},
        {"asha@pay.example.com", true},
        {"@pay.example.in", true},
        {"asha@pay.example.", true},
        {"asha@pay.example.ero", true},
        // Newer top-level domains: any final label of 2 to 63 letters.
        {"asha@pay.example.xyz", true},
        {"asha@pay.example.photography", true},
        {"asha@10.1.2.3", true},
        {"asha@example", false},
        {"asha@pay.example.c0m", false},
        {"a@b@example.in", false},
        {"Asha Rao <asha@pay.example.in>", false},
        {"", false},
        // No control character may reach a command line.
        {"asha@pay.example.in\r\nRCPT TO:<x@evil.example.com>", false},
        {"asha\x01@pay.example.in", false},
        {"as>ha@pay.example.in", false},
    };
    for (const auto& c : cases) EXPECT_EQ(m.IsValidEmailAddress(c.address), c.valid) << c.address;

    // The first number may go up to 239 and may even be -1, while a later one of 256 is refused.
    // There must be four numbers: three or five fail.
    struct IpCase {
        const char* text;
        bool ip;
    } ips[] = {{"239.255.255.255", true}, {"-1.0.0.1", true}, {"240.0.0.1", false},
               {"10.256.0.1", false},     {"10.0.1", false},  {"10.0.0.1.5", false}};
    for (const auto& c : ips) EXPECT_EQ(clsSendMail::IsIPAddress(c.text), c.ip) << c.text;
}

TEST_F(SendMailTest, HostChecksByMode) {
    clsSendMail m;
    m.SMTPHostValidation(1);
    m.SMTPHost("mail.pay.example.in");
    EXPECT_TRUE(m.errorTexts().empty());
    // A refused host does not replace the stored one; only the error text tells of it.
    m.SMTPHost("mailhost");
    EXPECT_EQ(m.SMTPHost(), "mail.pay.example.in");
    EXPECT_EQ(m.errorTexts(), std::vector<std::string>{"Invalid or Missing SMTP Host Name"});
    m.SMTPHost("");
    EXPECT_TRUE(m.errorTexts().empty());
    // Mode 0 lets the dotless name into the object, so that the switch back to mode 1 has a stored
    // value to test again.
    m.SMTPHostValidation(0);
    m.SMTPHost("mailhost");
    m.SMTPHostValidation(1);  // tested again: fails, stays stored
    EXPECT_EQ(m.SMTPHost(), "mailhost");
    EXPECT_EQ(m.errorTexts(), std::vector<std::string>{"Invalid or Missing SMTP Host Name"});
    m.SMTPHostValidation(3);
    m.SMTPHost("127.0.0.1");
    EXPECT_TRUE(m.errorTexts().empty());
    // A host name with a line break is refused in every mode.
    m.SMTPHostValidation(0);
    // The POP3 host has a text of its own. It stands alone in the list because the SMTP text was
    // withdrawn above.
    m.POP3Host("pop.example.in\r\nUSER x");
    EXPECT_EQ(m.errorTexts(), std::vector<std::string>{"Invalid or Missing POP3 Host Name"});
}

TEST_F(SendMailTest, ContentBaseAndAttachments) {
    clsSendMail m;
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"intranet\\reports", "http://intranet/reports/"},
                 {"HTTP://intranet/x", "HTTP://intranet/x/"},
                 {"https://intranet/", "http://https://intranet/"},
                 {"", ""}};
    for (const auto& c : cases) {
        m.ContentBase(c.in);
        EXPECT_EQ(m.ContentBase(), c.out) << c.in;
    }
    std::string first = folder.file("one.pdf");
    // The temporary stream is closed at the end of the statement, so the five bytes are in the
    // file before Attachment() looks at it.
    std::ofstream(first) << "12345";
    std::string third = folder.file("three.pdf");
    std::ofstream(third) << "1";
    m.Attachment(first + ";" + folder.file("missing.pdf") + ";" + third);
    // The missing file keeps its place in the list, with an empty name, so positions still match
    // the text that was set.
    EXPECT_EQ(m.attachmentCount(), 3);
    EXPECT_EQ(m.attachments()[0].name, "one.pdf");
    EXPECT_EQ(m.attachments()[1].name, "");
    // The total is 5, not 6: it equals the size of one.pdf, without the one byte of three.pdf that
    // follows the missing file.
    EXPECT_EQ(m.attachmentSizeTotal(), 5);
    EXPECT_EQ(m.errorTexts(),
              std::vector<std::string>{"The file you tried to attach does not exist"});
    m.Attachment(folder.path());  // a folder is no file
    EXPECT_FALSE(m.errorTexts().empty());
}

TEST_F(SendMailTest, PersistentSettingsRoundTrip) {
    {
        clsSendMail m;
        // The values set while this is on are the ones the second object finds.
        m.PersistentSettings(true);
        m.SMTPHostValidation(0);
        m.SMTPHost("relay.pay.example.in");
        m.SMTPPort(587);
        m.Username("payroll");
        m.Password("secret-word");
        m.PersistentSettings(false);  // writes nothing: the stored -1 stays
    }
    // "-1" is how Visual Basic writes True as a number.
    EXPECT_EQ(os::GetSetting(clsSendMail::kSettingsApp, "Settings", "PersistentSettings"), "-1");
    // Nothing is set on this object, so what it returns below was read from the store when it was
    // constructed.
    clsSendMail again;
    EXPECT_TRUE(again.PersistentSettings());
    EXPECT_EQ(again.SMTPHost(), "relay.pay.example.in");
    EXPECT_EQ(again.SMTPPort(), 587);
    EXPECT_EQ(again.Username(), "payroll");
    EXPECT_EQ(again.Password(), "");
    std::ifstream store(folder.file("settings"));
    // The whole file is searched, so a password written as plain text would be found under
    // whatever key. The extra parentheses around the first iterator keep the line from being
    // parsed as a function declaration.
    std::string all((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("secret-word"), std::string::npos);
}

TEST_F(SendMailTest, SendReportsCollectedTextsOnceAndEmptiesThem) {
    clsSendMail m;
    std::vector<std::string> failures;
    int successes = 0;
    m.SendFailed = [&](const std::string& e) { failures.push_back(e); };
    m.SendSuccesful = [&] { ++successes; };
    // Noted at once, while the missing sender is added by Send(). No host is set either, yet no
    // text says so: these errors end the send before a host is looked for.
    m.Recipient("bad");
    m.Send();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0],
              "Missing or Invalid Recipient E-mail Address\r\nMissing or Invalid Sender E-mail "
              "Address\r\n");
    EXPECT_TRUE(m.errorTexts().empty());
    m.AsHTML(true);
    m.EncodeType(1);
    m.from("payroll@pay.example.in");
    m.Recipient("");
    // Written out as it is, the line break would end the Subject and start a Bcc header of its
    // own, so the send is refused.
    m.Subject("Tax\r\nBcc: everyone@pay.example.in");
    m.Send();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1],
              "Sending HTML requires MIME encoding\r\nNo Recipient E-mail Address Specified\r\n"
              "A header value holds a line break or another control character\r\n");
    EXPECT_EQ(successes, 0);
}

TEST_F(SendMailTest, NoHostAndNoMailExchangerFailsTheSend) {
    // With empty DNS data the search for a mail exchanger has no server to ask, so the outcome
    // does not depend on the machine's network.
    setDnsInfoForTesting(DnsInfo{});
    clsSendMail m;
    std::vector<std::string> failures, statuses;
    m.SendFailed = [&](const std::string& e) { failures.push_back(e); };
    m.Status = [&](const std::string& s) { statuses.push_back(s); };
    m.from("payroll@pay.example.in");
    m.Recipient("asha@pay.example.in");
    m.Send();
    // Taken back before the first ASSERT, which leaves the function when it fails and would
    // otherwise leave the override in place for later tests.
    setDnsInfoForTesting(std::nullopt);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Invalid or Missing SMTP Host Name\r\n");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                        "No DNS entries found, MX Query cannot contine."),
              statuses.end());
}

TEST_F(SendMailTest, MessageLayout) {
    clsSendMail m;
    m.from("payroll@pay.example.in");
    m.FromDisplayName("Payroll \"Desk\"");
    m.Recipient("acc@pay.example.in;ravi@pay.example.in");
    // One display name for two recipients: names go by position, so the second recipient is shown
    // under its address.
    m.RecipientDisplayName("Accounts");
    m.CcRecipient("hr@pay.example.in");
    m.BccRecipient("audit@pay.example.in");
    m.ReplyToAddress("payroll@pay.example.in");
    m.Subject("Projection 20162017");
    m.Message("Dear employee,\n.\nRegards");
    m.Priority(1);
    m.Receipt(true);
    std::string pdf = folder.file("E001.pdf");
    std::ofstream(pdf) << std::string(100, 'P');
    m.Attachment(pdf);
    std::string text, failure;
    ASSERT_TRUE(m.BuildMessageText(text, failure)) << failure;
    EXPECT_NE(text.find("From: \"Payroll \\\"Desk\\\"\" <payroll@pay.example.in>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("To: \"Accounts\" <acc@pay.example.in>, \r\n\t\"ravi@pay.example.in\" "
                        "<ravi@pay.example.in>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Cc: \"hr@pay.example.in\" <hr@pay.example.in>\r\n"), std::string::npos);
    // A Bcc address in the text would be visible to everyone who receives the message.
    EXPECT_EQ(text.find("audit@"), std::string::npos);
    EXPECT_NE(text.find("X-Priority: 1\r\nX-MSMail-Priority: High\r\n"), std::string::npos);
    EXPECT_NE(text.find("Content-Type: multipart/mixed;\r\n\tboundary=\"----_=_NextPart_000_"),
              std::string::npos);
    EXPECT_NE(text.find("Content-Type: application/pdf;\r\n\tname=\"E001.pdf\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n"),
              std::string::npos);
    // The whole-message form is not dot-stuffed.
    EXPECT_NE(text.find("Dear employee,\r\n.\r\nRegards\r\n"), std::string::npos);
    EXPECT_NE(text.find("Date: "), std::string::npos);

    // The message text in the character set its label names.
    m.Message("Regards, D\xC3\xA9sk");
    // U+00E9 exists in ISO-8859-1, so its two UTF-8 bytes C3 A9 become the single byte E9.
    ASSERT_TRUE(m.BuildMessageText(text, failure));
    EXPECT_NE(text.find("charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                        "Regards, D\xE9sk\r\n"),
              std::string::npos);
    // U+20B9 has no place in ISO-8859-1, so the label changes to utf-8 and the three bytes stay as
    // they are.
    m.Message("Rs. \xE2\x82\xB9");
    ASSERT_TRUE(m.BuildMessageText(text, failure));
    EXPECT_NE(text.find("charset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                        "Rs. \xE2\x82\xB9\r\n"),
              std::string::npos);

    m.EncodeType(1);
    m.Priority(3);
    ASSERT_TRUE(m.BuildMessageText(text, failure));
    EXPECT_EQ(text.find("MIME-Version"), std::string::npos);
    EXPECT_EQ(text.find("Disposition-Notification-To"), std::string::npos);
    // A uuencoded line starts with its byte count plus 32 as a character. The 100 bytes are split
    // into 45, 45 and 10, so the first line starts with 77, an M.
    EXPECT_NE(text.find("begin 600 E001.pdf\r\nM"), std::string::npos);
    EXPECT_NE(text.find("\r\nend\r\n"), std::string::npos);
}

TEST_F(SendMailTest, ZoneTextAndDateForm) {
    clsSendMail m;
    std::string zone = m.zoneText();
    // Asserted, not just expected, because the next check reads the first character.
    ASSERT_EQ(zone.size(), 5u);
    EXPECT_TRUE(zone[0] == '+' || zone[0] == '-');
    std::string date = m.GetRFC822Date();
    // Compared with zoneText() and not with a fixed offset, so the test passes in any time zone.
    EXPECT_EQ(date.substr(date.size() - 5), zone);
    EXPECT_EQ(date[3], ',');
}

}  // namespace
}  // namespace tds::mail
