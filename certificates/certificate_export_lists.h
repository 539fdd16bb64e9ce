#pragma once
// The two lists of the export for digital signing: the run's list of
// employees it is given, and DigitalSignEmail.txt, which it writes.
#include <string>
#include <vector>

namespace tds::certificate_export {

// One entry "id|empid" of the run's list of employees: Form 16 puts the
// report id before the bar, Form 12BA nothing.
struct ListEntry {
    std::string id;
    std::string empId;
    bool hasBar = false;
    // Whom the entry is for, as the summary names him: his employee id, or
    // the whole entry when it has no bar.
    const std::string& who() const { return hasBar ? empId : id; }
};

// The entries of `deducteeArry`, separated by commas; a leading and a
// trailing comma are ignored.
std::vector<ListEntry> parseEmployeeList(std::string deducteeArry);

// One certificate of the export and its line of DigitalSignEmail.txt.
struct ListedCertificate {
    std::string fileName;  // with ".PDF"
    std::string empId;
    std::string line;  // "address,file.PDF," and CR LF
};

// An address holding a line break, another control character or a comma
// would add a line (or a field) to the list, pairing a file with another
// address: such an address counts as none.
bool usableInTheList(const std::string& email);

// The certificate's line: the address (left out when unusable), a comma, the
// file name, the closing comma, CR LF.
ListedCertificate listed(const std::string& fileName, const std::string& empId,
                         const std::string& email);

// The text of DigitalSignEmail.txt naming `certificates`, in their order.
std::string signingListText(const std::vector<ListedCertificate>& certificates);

}  // namespace tds::certificate_export
