#pragma once
// The one error the report engine raises: a template that cannot be found or
// read, a formula that does not parse or names an unknown field, an export that
// fails. The text names the template and the place in it, so the person who
// sees it knows which file to mend.
#include <stdexcept>
#include <string>

namespace tds::report {

class ReportError : public std::runtime_error {
  public:
    // `causeNumber`: the VB error number of what made it fail, where that was
    // a VbError (a file the export could not write: 61 for a full disk), so a
    // caller can tell a full disk from a fault of one report; 0 otherwise.
    explicit ReportError(const std::string& what, int causeNumber = 0)
        : std::runtime_error(what), causeNumber_(causeNumber) {}
    int causeNumber() const noexcept { return causeNumber_; }

  private:
    int causeNumber_ = 0;
};

}  // namespace tds::report
