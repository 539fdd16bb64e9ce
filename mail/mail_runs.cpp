#include "mail/mail_runs.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/context.h"
#include "core/progress.h"
#include "core/report_output.h"
#include "core/settings_file.h"
#include "core/value_helpers.h"
#include "mail/processing_report.h"
#include "mail/send_mail.h"
#include "mail/server_failure.h"
#include "platform/automation/mailers.h"
#include "platform/os/component_folder.h"
#include "platform/os/files.h"
#include "platform/os/whole_file.h"
#include "platform/ui/user_interface.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "platform/vb/vb_error.h"

namespace tds::mail {

namespace {

bool& unsentMails() {
    static bool unsent = false;
    return unsent;
}

// A line of the processing report that tells of a mail left unsent.
void reportUnsentMail(const std::string& text) {
    unsentMails() = true;
    AppendPayrollProcessingReport(text);
}

// After each mail the run yields for a moment, so the client's last events
// and the person's clicks are handled between two mails. A time, not a count
// of yields: a desktop's yield redraws its windows, and fifty thousand of
// them held the run for minutes after every mail.
constexpr auto kPauseAfterMail = std::chrono::milliseconds(100);

void pauseAfterMail() {
    const auto until = std::chrono::steady_clock::now() + kPauseAfterMail;
    do {
        ui::DoEvents();
    } while (std::chrono::steady_clock::now() < until);
}

std::size_t findNoCase(const std::string& text, const std::string& what, std::size_t from = 0) {
    if (what.empty()) return from <= text.size() ? from : std::string::npos;
    auto it = std::search(text.begin() + static_cast<long>(std::min(from, text.size())), text.end(),
                          what.begin(), what.end(), [](char a, char b) {
                              return std::toupper(static_cast<unsigned char>(a)) ==
                                     std::toupper(static_cast<unsigned char>(b));
                          });
    return it == text.end() ? std::string::npos : static_cast<std::size_t>(it - text.begin());
}

bool flagOf(db::Recordset& rs, const char* field) {
    const vb::Variant& v = rs[field];
    return !v.isNull() && v.toBool();
}

std::string nowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%d/%m/%Y at %H:%M:%S", &local);
    return text;
}

// The id read after the label at `labelAt`: the text 5 characters after the
// next "\cf1" up to the "}" after it, trimmed. nullopt when either is missing.
std::optional<std::string> idAfter(const std::string& text, std::size_t labelAt) {
    std::size_t c = findNoCase(text, "\\cf1", labelAt);
    if (c == std::string::npos) return std::nullopt;
    std::size_t e = text.find('}', c);
    if (e == std::string::npos) return std::nullopt;
    std::string id = e >= c + 5 ? text.substr(c + 5, e - c - 5) : std::string();
    return vb::Trim(id);
}

// The employee's address: the row whose EmpId is the id exactly as written.
std::optional<std::string> findAddress(db::Recordset& RecMails, const std::string& id) {
    if (RecMails.Eof() && RecMails.Bof()) return std::nullopt;
    RecMails.MoveFirst();
    while (!RecMails.Eof()) {
        const vb::Variant& empId = RecMails["EmpId"];
        if (!empId.isNull() && empId.toString() == id) {
            std::string email = NZText(RecMails["Email"]);
            if (vb::Trim(email).empty()) return std::nullopt;
            return email;
        }
        RecMails.MoveNext();
    }
    return std::nullopt;
}

// The mail settings shared by one mail of any run.
struct MailTexts {
    std::string subject, body;
};

MailTexts mailTexts(db::Recordset& RecCompany, const std::string& fileheading) {
    bool declaration = fileheading == "Declaration ";
    MailTexts t;
    t.subject = NZText(RecCompany[declaration ? "EmailSubject2" : "EmailSubject1"]);
    t.body = NZText(RecCompany[declaration ? "EmailMessage2" : "EmailMessage1"]);
    t.subject = vb::Replace(t.subject, "<<AY>>", context().AssessmentYear, true);
    return t;
}

// One page ready to mail.
struct PageMail {
    std::string id;
    std::string email;
    std::string attachment;  // the PDF copy named after the id
};

// Whether the walk goes on to the next page after a mail.
enum class AfterMail { Next, Stop };

// Walks the exported pages; `send` mails one page, and may stop the walk. The
// page's PDF goes as a copy named after the employee, removed once the mail
// is sent (or has failed), unless `keepCopies` (a mail the person sends later
// from the desktop's composer still needs it). Returns normally at the end of
// the pages, after the missing-label message or when `send` stops the walk;
// other errors rise.
void walkExportedPages(db::Recordset& RecMails, const std::string& prefix,
                       const std::string& copySuffix, bool withProgress, bool keepCopies,
                       const std::function<AfterMail(const PageMail&)>& send) {
    std::vector<std::string> labels = employeeLabels();
    std::string folder = reportMailFolder();
    int highest = os::folderExists(folder) ? highestPageNumber(folder, prefix) : 0;
    if (withProgress) StartProgress(highest, "Sending Mails");
    for (int n = 1; n <= highest; ++n) {
        std::string page = os::joinPath(folder, prefix + std::to_string(n) + ".rtf");
        if (!os::fileExists(page)) continue;
        ui::DoEvents();
        std::string text = os::readAllText(page);
        PageEmployee who = readPageEmployee(text, labels);
        if (!who.hasColourGroup) continue;
        if (!who.labelFound) {
            unsentMails() = true;
            ui::FailureMsgBox("E-Mail object could not be retrieved. Mail Send Unsuccessful.",
                              ui::vbCritical, kApplicationTitle);
            break;
        }
        if (!who.consistent) {
            reportUnsentMail("Page " + std::to_string(n) +
                             " names more than one employee code; it was not mailed.");
            continue;
        }
        auto email = findAddress(RecMails, who.id);
        if (!email) {
            reportUnsentMail("E-Mail Id for EmpNo. " + who.id + " could not be found.");
            continue;
        }
        PageMail mail{who.id, *email,
                      os::joinPath(folder, RemoveSpecialChars(who.id) + copySuffix + ".pdf")};
        // The attachment shows under its name only whole, as the page it copies.
        os::replaceWholeFile(mail.attachment, os::readAllText(page + ".pdf"));
        struct RemoveCopy {
            const std::string& path;
            bool keep;
            ~RemoveCopy() {
                std::error_code ignored;
                if (!keep) std::filesystem::remove(path, ignored);
            }
        } removeCopy{mail.attachment, keepCopies};
        const AfterMail after = send(mail);
        if (withProgress) StepProgress();
        if (after == AfterMail::Stop) break;
    }
}

// A whole MIME message for the mailers that take one (the system's sendmail).
std::string buildDesktopMessage(db::Recordset& RecCompany, const MailTexts& texts,
                                const PageMail& mail, const std::string& cc,
                                const std::string& bcc) {
    clsSendMail message;
    message.SMTPHostValidation(0);
    message.EmailAddressValidation(1);
    message.from(NZText(RecCompany["SenderEmail"]));
    message.FromDisplayName(NZText(RecCompany["SenderName"]));
    message.Recipient(mail.email);
    if (!cc.empty()) message.CcRecipient(cc);
    if (!bcc.empty()) message.BccRecipient(bcc);
    message.Subject(texts.subject);
    message.Message(vb::Replace(texts.body, "<<AY>>", context().AssessmentYear, false));
    message.Attachment(mail.attachment);
    std::string text, failure;
    if (!message.BuildMessageText(text, failure)) {
        throw vb::VbError(
            5, "The mail to " + mail.email + " could not be built: " + vb::Trim(failure));
    }
    return text;
}

// The lines a mail's result leaves in the processing report, in every run.
std::string recipientText(const std::string& id, const std::string& email) {
    return "EmpId : " + id + ", Name : " + email;
}
std::string sentText(const std::string& recipient) {
    return "Send Mail to " + recipient + " Successful!";
}
std::string failedText(const std::string& recipient, const std::string& why) {
    return "Send mail to " + recipient + " failed because " + why;
}
std::string notSentText(const std::string& recipient, const std::string& why) {
    return "Send mail to " + recipient + " not sent: " + why;
}

// One mail handed to the system's sendmail; its result goes into the
// processing report, and a mail refused does not stop the run.
void sendThroughSystemMailer(db::Recordset& RecCompany, const MailTexts& texts,
                             const PageMail& mail, const std::string& cc, const std::string& bcc) {
    std::vector<std::string> recipients{mail.email};
    if (!cc.empty()) recipients.push_back(cc);
    if (!bcc.empty()) recipients.push_back(bcc);
    std::string error;
    const std::string recipient = recipientText(mail.id, mail.email);
    if (automation::systemMailer().send(buildDesktopMessage(RecCompany, texts, mail, cc, bcc),
                                        recipients, error)) {
        AppendPayrollProcessingReport(sentText(recipient));
    } else {
        reportUnsentMail(failedText(recipient, error));
    }
}

void startProcessingReport() {
    unsentMails() = false;
    context().ProcessingReport.clear();
    AppendPayrollProcessingReport("Mail Report on " + nowText());
    AppendPayrollProcessingReport("");
}

}  // namespace

std::string RemoveSpecialChars(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '/' && c != '\\' && c != ':' && c != '|') out += c;
    }
    return out;
}

bool mailRunLeftMailsUnsent() {
    return unsentMails();
}

std::vector<std::string> employeeLabels() {
    std::vector<std::string> labels{"Emp Code", "Emp Id", "Emp No", "EmpId", "EmpCode", "EmpNo"};
    std::string file = os::joinPath(os::componentFolder(), "MailId.txt");
    if (os::fileExists(file)) {
        std::string text = os::readAllText(file);
        if (text.empty()) throw vb::VbError(62, "Input past end of file");
        std::string first = text.substr(0, text.find_first_of("\r\n"));
        labels.push_back(first);
    } else {
        labels.push_back("NOTEXTFOUND");
    }
    return labels;
}

int highestPageNumber(const std::string& folder, const std::string& prefix) {
    int highest = 0;
    for (const auto& name : os::listFiles(folder)) {
        if (name.size() < 4 || vb::UCase(name.substr(name.size() - 4)) != ".RTF") continue;
        std::string base = name.substr(0, name.size() - 4);
        base = vb::Replace(base, prefix, "", true);
        double number = vb::Val(base);
        if (number > highest && number < 1e9) highest = static_cast<int>(number);
    }
    return highest;
}

PageEmployee readPageEmployee(const std::string& rtfText, const std::vector<std::string>& labels) {
    PageEmployee who;
    who.hasColourGroup = findNoCase(rtfText, "\\cf1") != std::string::npos;
    if (!who.hasColourGroup) return who;
    for (const auto& label : labels) {
        std::size_t at = findNoCase(rtfText, label);
        if (at == std::string::npos) continue;
        who.labelFound = true;
        auto id = idAfter(rtfText, at);
        if (!id) throw vb::VbError(5, "Invalid procedure call or argument");
        who.id = *id;
        // Every other place the same label stands must name the same code.
        for (std::size_t next = findNoCase(rtfText, label, at + label.size());
             next != std::string::npos; next = findNoCase(rtfText, label, next + label.size())) {
            auto other = idAfter(rtfText, next);
            if (other && *other != who.id) who.consistent = false;
        }
        return who;
    }
    return who;
}

// ---- the SMTP run ----------------------------------------------------------------

namespace {

// The client's events during the SMTP run: each result goes into the
// processing report and to the status display.
struct SmtpRunEvents {
    const SmtpRunDisplay& display;
    std::string currentRecipient;

    void line(const std::string& text) const {
        if (display.statusLine) display.statusLine(text);
    }
    void progress(const std::string& text) const {
        if (display.progress) display.progress(text);
    }
    void succeeded() const {
        const std::string text = sentText(currentRecipient);
        AppendPayrollProcessingReport(text);
        line(text);
        progress("");
    }
    void failed(const std::string& Explanation) const {
        reportUnsentMail(failedText(currentRecipient, Explanation));
        line("Your attempt to send mail to " + currentRecipient);
        line(" failed for the following reason(s): ");
        line(Explanation);
        progress("");
        ui::userInterface().setMousePointer(ui::vbDefault);
    }
    // A mail not tried, as `server` failed on an earlier one.
    void notTried(const std::string& server) const {
        const std::string text = notSentText(currentRecipient, notTriedAfter(server));
        reportUnsentMail(text);
        line(text);
        progress("");
    }
    void percent(int PercentComplete) const {
        progress(std::to_string(PercentComplete) + "% complete");
        ui::DoEvents();
    }
};

}  // namespace

bool SendThroughCDO(clsSendMail& client, std::string& errorText, std::string* failedServer) {
    if (failedServer) failedServer->clear();
    try {
        automation::TlsMailSettings settings;
        settings.host = client.SMTPHost();
        settings.port = client.SMTPPort();
        // The whole message within the client's time for a reply.
        if (client.MessageTimeout() > 0) settings.timeoutSeconds = client.MessageTimeout();
        settings.username = client.from();
        settings.password = client.Password();
        settings.from = client.from();
        settings.trustedCertificateFile = client.TrustedCertificateFile;
        for (const auto& list : {client.Recipient(), client.CcRecipient(), client.BccRecipient()}) {
            std::size_t at = 0;
            while (at <= list.size() && !list.empty()) {
                std::size_t end =
                    list.find(client.Delimiter().empty() ? '\0' : client.Delimiter()[0], at);
                if (end == std::string::npos) end = list.size();
                std::string one = vb::Trim(list.substr(at, end - at));
                if (!one.empty()) settings.recipients.push_back(one);
                at = end + 1;
            }
        }
        bool wasHtml = client.AsHTML();
        client.AsHTML(true);  // the body always goes as HTML on this path
        std::string message, failure;
        bool built = client.BuildMessageText(message, failure);
        client.AsHTML(wasHtml);
        if (!built) {
            errorText = failure;
            return false;
        }
        std::string error;
        automation::TlsMailFailure how = automation::TlsMailFailure::None;
        if (!automation::tlsMailer().send(settings, message, error, how)) {
            std::optional<ServerFailure> onServer;
            switch (how) {
                case automation::TlsMailFailure::NoConnection:
                    onServer = ServerFailure::NoConnection;
                    break;
                case automation::TlsMailFailure::NoAnswer:
                    onServer = ServerFailure::NoAnswer;
                    break;
                case automation::TlsMailFailure::ConnectionLost:
                    onServer = ServerFailure::ConnectionLost;
                    break;
                case automation::TlsMailFailure::NoTls:
                    onServer = ServerFailure::NoTls;
                    break;
                default:
                    break;
            }
            if (!onServer) {
                errorText = error;
                return false;
            }
            // Named as the client names a server that fails it, in its words
            // where the mailer has none of the system's.
            if (error.empty())
                error = *onServer == ServerFailure::ConnectionLost ? kClosedText : kTimeoutText;
            const std::string server = serverName("SMTP", settings.host, settings.port);
            errorText = namingServer(error, *onServer, server);
            if (failedServer) *failedServer = server;
            return false;
        }
        pauseAfterMail();
        return true;
    } catch (const std::exception& e) {
        errorText = e.what();
        return false;
    }
}

void SendMailsThroughSMTP(db::Recordset& RecMails, db::Recordset& RecCompany,
                          const std::string& fileheading, const SmtpRunDisplay& display) {
    SmtpRunEvents events{display, ""};
    clsSendMail m;
    m.SendSuccesful = [&] { events.succeeded(); };
    m.SendFailed = [&](const std::string& e) { events.failed(e); };
    // The server that failed a mail on itself (refused, not found, silent
    // within its time, the connection lost, no TLS on its port), once one
    // has: its failure is told once, with that mail, and the mails after are
    // not sent, each saying so, rather than each trying the server again and
    // waiting on it.
    std::string failedServer;
    m.Status = [&](const std::string& s) { events.line(s); };
    m.Progress = [&](int p) { events.percent(p); };

    startProcessingReport();
    ui::userInterface().setMousePointer(ui::vbDefault);
    ui::DoEvents();
    std::string prefix = fileheading.empty() ? "Projection Serial " : fileheading;
    MailTexts texts = mailTexts(RecCompany, fileheading);
    bool plainLogin = GetPayValue("SMTPPLAINLOGIN") == "YES";
    double port = vb::Val(GetPayValue("SMTPPORT"));

    walkExportedPages(RecMails, prefix, "", true, false, [&](const PageMail& mail) {
        m.SMTPHostValidation(0);
        m.EmailAddressValidation(1);
        m.Delimiter(";");
        m.SMTPHost(NZText(RecCompany["SMTPServer"]));
        m.from(NZText(RecCompany["SenderEmail"]));
        m.FromDisplayName(NZText(RecCompany["SenderName"]));
        m.Recipient(mail.email);
        m.RecipientDisplayName(mail.email);
        m.CcRecipient(NZText(RecCompany["CcEmail"]));
        m.CcDisplayName(NZText(RecCompany["CCName"]));
        m.BccRecipient(NZText(RecCompany["BCCEmail"]));
        m.ReplyToAddress(NZText(RecCompany["SenderEmail"]));
        m.Subject(texts.subject);
        m.Message(vb::Replace(texts.body, "<<AY>>", context().AssessmentYear, false));
        m.Attachment(mail.attachment);
        m.AsHTML(flagOf(RecCompany, "EmailHTML"));
        m.ContentBase("");
        m.EncodeType(flagOf(RecCompany, "EncodeTypeMIME") ? 0 : 1);
        std::string priority = vb::UCase(NZText(RecCompany["EmailPriority"]));
        if (priority == "LOW") m.Priority(5);
        if (priority == "NORMAL") m.Priority(3);
        if (priority == "HIGH") m.Priority(1);
        m.Receipt(flagOf(RecCompany, "EmailReciept"));
        m.UseAuthentication(flagOf(RecCompany, "EmailLogin"));
        m.UsePopAuthentication(flagOf(RecCompany, "EmailPOPLogin"));
        m.Username(NZText(RecCompany["EmailUserName"]));
        // The settings row holds the password in the clear; it is handed to
        // the client and goes nowhere else.
        m.Password(NZText(RecCompany["EmailPassword"]));
        m.POP3Host(NZText(RecCompany["POP3Server"]));
        m.MaxRecipients(100);
        if (port != 0 && port != 25) m.SMTPPort(static_cast<int>(port));
        m.AllowPlainLogin = plainLogin;

        events.currentRecipient = recipientText(mail.id, m.Recipient());
        events.line("");
        if (!failedServer.empty()) {
            events.notTried(failedServer);
            return AfterMail::Next;
        }
        if (flagOf(RecCompany, "EmailSSL")) {
            std::string error;
            if (SendThroughCDO(m, error, &failedServer)) {
                events.succeeded();
            } else {
                events.failed(error);
            }
        } else {
            m.Send();
            if (m.SenderRefused()) {
                // Every mail of the run would be refused the same way.
                const std::string text = "The sender's address \"" + m.from() +
                                         "\" was refused, so no mail of the run can be sent: "
                                         "the run stopped at the first mail. Correct the sender's "
                                         "address in the company's mail settings and mail again.";
                reportUnsentMail(text);
                events.line(text);
                return AfterMail::Stop;
            }
            failedServer = m.FailedServer();
        }
        pauseAfterMail();
        return AfterMail::Next;
    });
    RecMails.Close();
    EndProgress();
    ShowProcessingReport(unsentMails());
}

db::Recordset openMailAddresses(db::Database& company) {
    return company.OpenRecordset(kMailAddressesSql);
}

db::Recordset openMailSettings(db::Database& company) {
    return company.OpenRecordset(kMailSettingsSql);
}

// ---- the desktop mail runs ---------------------------------------------------------

namespace {

// What a mail run through the desktop's mail system has for every mail: the
// subject and text of the settings row and its copy addresses.
struct DesktopMail {
    MailTexts texts;
    std::string cc, bcc;
};

// The Outlook and MAPI runs: the processing report started, the exported
// pages of `fileheading` walked with the progress strip (each page's PDF
// copied with `copySuffix` after the id, kept when `keepCopies`), `send`
// for each, and the report shown at the end.
void runThroughDesktop(db::Recordset& RecMails, db::Recordset& RecCompany,
                       const std::string& fileheading, const std::string& copySuffix,
                       bool keepCopies,
                       const std::function<void(const DesktopMail&, const PageMail&)>& send) {
    ui::DoEvents();
    startProcessingReport();
    const std::string prefix = fileheading.empty() ? "Projection Serial " : fileheading;
    const DesktopMail desktop{mailTexts(RecCompany, fileheading), NZText(RecCompany["CcEmail"]),
                              NZText(RecCompany["BCCEmail"])};
    walkExportedPages(RecMails, prefix, copySuffix, true, keepCopies, [&](const PageMail& mail) {
        send(desktop, mail);
        return AfterMail::Next;
    });
    EndProgress();
    ShowProcessingReport(unsentMails());
}

}  // namespace

void SendThroughOutlook(db::Recordset& RecMails, db::Recordset& RecCompany,
                        std::string fileheading) {
    const bool composing = GetPayValue("OUTLOOKDISPLAY") == "YES";
    runThroughDesktop(
        RecMails, RecCompany, fileheading, "", composing,
        [&](const DesktopMail& desktop, const PageMail& mail) {
            if (!composing) {
                sendThroughSystemMailer(RecCompany, desktop.texts, mail, desktop.cc, desktop.bcc);
                return;
            }
            // The desktop's composer opens with the mail filled in; the
            // person sends it.
            automation::ComposedMail composed;
            composed.to = mail.email;
            composed.cc = desktop.cc;
            composed.bcc = desktop.bcc;
            composed.subject = desktop.texts.subject;
            composed.body = vb::Replace(vb::Replace(desktop.texts.body, "\r\n", "\n", false),
                                        "<<AY>>", context().AssessmentYear, false);
            composed.attachment = mail.attachment;
            std::string error;
            if (!automation::mailComposer().compose(composed, error)) throw vb::VbError(5, error);
            ui::DoEvents();
        });
}

void SendThroughMAPI(db::Recordset& RecMails, db::Recordset& RecCompany, std::string fileheading) {
    runThroughDesktop(RecMails, RecCompany, fileheading, "_", false,
                      [&](const DesktopMail& desktop, const PageMail& mail) {
                          sendThroughSystemMailer(RecCompany, desktop.texts, mail, desktop.cc,
                                                  desktop.bcc);
                      });
}

}  // namespace tds::mail
