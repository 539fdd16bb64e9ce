#pragma once
// Report output: the one way every report of the component reaches the user.
// ShowReport opens the report's template from the report folder, points its
// tables at the database it is given, fills its formulas with the company's
// name and address, a title and the caller's values, applies an optional
// record selection and the page margins stored for the report name, and then
// either shows the preview window or, in mail mode, writes each employee's
// pages as an RTF and a PDF file into the folder "Mails" under the
// component's folder and hands that folder to the mail delivery.
//
// Values reach the template as typed values, never as formula text: a company
// name with an apostrophe prints as it is, and a date prints dd/MM/yyyy
// whatever the machine's settings. A template that is missing or cannot be
// read, a selection that does not parse, a layout or an export that fails is
// shown to the user as one message, and mail mode then sends nothing; a
// formula the template lacks is skipped, as callers expect. Stored margins
// that cannot be read are told too, and the report goes on with its
// template's own margins.
#include <memory>
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace tds::db {
class Database;
}
namespace tds::report {
class Report;
}

namespace tds {

// One value for a template formula; an element without a name is skipped.
struct FormulaValue {
    std::string name;
    vb::Variant value;
};

// The delivery of the page files of a mail-mode report: each employee gets the
// files of his own pages. The real one is the mail subsystem's, which the
// component registers when it is created (TDSMain).
class ReportMailer {
  public:
    virtual ~ReportMailer() = default;
    // `prefix` is the page files' prefix ("Projection Serial ", "Declaration ").
    virtual void SendReportMails(const std::string& prefix) = 0;
};

// Installs the mail delivery (nullptr: the built-in one, which refuses with
// "mail delivery is not available"). The mailer must outlive its registration.
void registerReportMailer(ReportMailer* mailer);
// Hands the page files to the registered delivery.
void SendReportMails(const std::string& prefix);

void ShowReport(const std::string& companyName, const std::string& companyAddress,
                const std::vector<FormulaValue>& formulas, const std::string& title,
                const std::shared_ptr<db::Database>& database, const std::string& reportName,
                double employeeCount, const std::string& selectionFormula, bool mailMode);

// The report of the latest ShowReport call (nullptr before any, or when its
// template could not be opened).
report::Report* currentReport();

// The company address as the "Address" formula shows it: ", ," and ",," runs
// folded, blanks trimmed, one trailing comma dropped ("12, , MG Road,, Pune,"
// -> "12, MG Road, Pune"; "," -> "").
std::string cleanReportAddress(const std::string& address);

// "Declaration " for report names that begin with "Declaration" (any case),
// else "Projection Serial ".
std::string reportMailPrefix(const std::string& reportName);

// The folder "Mails" under the component's folder (or under the folder
// given): where mail mode writes each employee's pages and the mail runs
// read them.
std::string reportMailFolder();
std::string reportMailFolder(const std::string& componentFolder);

}  // namespace tds
