#pragma once
// VB-style run-time errors: a number and a description, raised as an exception.
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/vb/export.h"

namespace tds::vb {

// The run-time error numbers the component raises or tests for.
enum VbErrorNumber : int {
    kInvalidProcedureCall = 5,  // "Invalid procedure call or argument"
    kOverflow = 6,              // "Overflow"
    kSubscriptOutOfRange = 9,   // "Subscript out of range"
    kDivisionByZero = 11,       // "Division by zero"
    kTypeMismatch = 13,         // "Type mismatch"
    kFileNotFound = 53,         // "File not found"
    kFileAlreadyExists = 58,    // "File already exists"
    kPermissionDenied = 70,     // "Permission denied"
    kPathFileAccessError = 75,  // "Path/File access error"
    kPathNotFound = 76,         // "Path not found"
    kObjectNotSet = 91,         // "Object variable or With block variable not set"
    kInvalidUseOfNull = 94,     // "Invalid use of Null"
    kObjectRequired = 424,      // "Object required"
    kKeyAlreadyAssociated =
        457  // "This key is already associated with an element of this collection"
};

// The description VB gives a standard error number ("Application-defined or
// object-defined error" for numbers it does not know).
KESTRUM_EXPORT std::string standardErrorDescription(int number);

class KESTRUM_EXPORT VbError : public std::runtime_error {
  public:
    VbError(int number, std::string description);
    explicit VbError(int number);  // with the standard description

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

  private:
    int number_;
    std::string description_;
};

// Any exception as a VB run-time error: a VbError as it is, out of memory as
// error 7, anything else as error 5 with the exception's text.
KESTRUM_EXPORT VbError toVbError(const std::exception& e);

}  // namespace tds::vb
