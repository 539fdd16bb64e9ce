#pragma once
// The mail runs over the report pages that mail mode exported, one page per
// employee, into the folder Mails under the component's folder: each page's
// employee id is read after its label, the employee's address looked up, and
// the page's PDF sent to him alone. Every problem and (SMTP run) every
// result is logged in ProcessingReport, which is shown at the end.
//
// Safety of the page walk: a page is sent only when every employee code
// printed on it is the same code and that code is an employee's id exactly
// as written (not a look-alike in another letter case); a page naming two
// employees is logged and not sent.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace tds::mail {

class clsSendMail;

// What the SMTP run shows as it goes: the status window (FrmSendingMails)
// lists the lines and shows the progress text; a run without a window leaves
// them empty.
struct SmtpRunDisplay {
    std::function<void(const std::string& line)> statusLine;
    std::function<void(const std::string& text)> progress;
};

// The SMTP run: each page's PDF to its employee through the component's own
// client (clsSendMail) or, with the company's EmailSSL, over SMTP with
// implicit TLS; each result goes into ProcessingReport and to `display`.
void SendMailsThroughSMTP(db::Recordset& RecMails, db::Recordset& RecCompany,
                          const std::string& fileheading, const SmtpRunDisplay& display);
// Whether the mail run whose processing report began last has left a mail
// unsent (a page without its employee, an address not found, a send that
// failed, a sender the server refused).
bool mailRunLeftMailsUnsent();

// One message over SMTP with implicit TLS, built from the client's
// properties, within the client's MessageTimeout; false with the reason in
// `errorText`. A server that fails the send on itself (mail/server_failure.h)
// is named with its port there as the client names it, and `failedServer`
// (when given) set to its name: every later mail to it would wait and fail
// the same way.
bool SendThroughCDO(clsSendMail& client, std::string& errorText,
                    std::string* failedServer = nullptr);

// What a mail run reads of the company database: each employee's address
// (EmpPP) and the company row with the mail settings.
inline constexpr const char* kMailAddressesSql = "Select EmpId,Email from EmpPP";
inline constexpr const char* kMailSettingsSql = "Select * from Company";
db::Recordset openMailAddresses(db::Database& company);
db::Recordset openMailSettings(db::Database& company);

void SendThroughOutlook(db::Recordset& RecMails, db::Recordset& RecCompany,
                        std::string fileheading);
void SendThroughMAPI(db::Recordset& RecMails, db::Recordset& RecCompany, std::string fileheading);

// ---- the exported-report loop, shared by the three runs ----------------------

// The labels that precede the employee id on a page, in the order searched;
// the last is the first line of MailId.txt (or "NOTEXTFOUND").
std::vector<std::string> employeeLabels();

// The text without any "/", "\", ":" or "|" (an employee id made a file name).
std::string RemoveSpecialChars(const std::string& text);

// The highest page number among the ".rtf" files of `folder` for `prefix`.
int highestPageNumber(const std::string& folder, const std::string& prefix);

// What a page says about its employee.
struct PageEmployee {
    bool hasColourGroup = false;  // the text holds "\cf1"
    bool labelFound = false;
    std::string id;          // after the winning label
    bool consistent = true;  // every labelled code on the page is `id`
};
PageEmployee readPageEmployee(const std::string& rtfText, const std::vector<std::string>& labels);

}  // namespace tds::mail
