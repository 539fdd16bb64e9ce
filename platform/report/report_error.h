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
    using std::runtime_error::runtime_error;
};

}  // namespace tds::report
