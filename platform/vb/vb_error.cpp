/*
 * Turns error numbers into VB's standard texts and other C++ exceptions into VbError. The
 * constructor that takes just a number gets its text from the same lookup, so code that catches
 * std::exception and passes it to toVbError ends up with a number and a description in either
 * case.
 */
#include "platform/vb/vb_error.h"

#include <new>

namespace tds::vb {

// Accepts any number, including ones without a VbErrorNumber constant; an unlisted number gets the
// general text instead of failing.
std::string standardErrorDescription(int number) {
    switch (number) {
        case 3:
            return "Return without GoSub";
        case 5:
            return "Invalid procedure call or argument";
        case 6:
            return "Overflow";
        case 7:
            return "Out of memory";
        case 9:
            return "Subscript out of range";
        case 10:
            return "This array is fixed or temporarily locked";
        case 11:
            return "Division by zero";
        case 13:
            return "Type mismatch";
        case 52:
            return "Bad file name or number";
        case 53:
            return "File not found";
        case 55:
            return "File already open";
        case 58:
            return "File already exists";
        case 61:
            return "Disk full";
        case 62:
            return "Input past end of file";
        case 70:
            return "Permission denied";
        case 75:
            return "Path/File access error";
        case 76:
            return "Path not found";
        case 91:
            return "Object variable or With block variable not set";
        case 93:
            return "Invalid pattern string";
        case 94:
            return "Invalid use of Null";
        case 424:
            return "Object required";
        case 438:
            return "Object doesn't support this property or method";
        case 457:
            return "This key is already associated with an element of this collection";
        default:
            return "Application-defined or object-defined error";
    }
}

// The base class is built first and copies the text for what(); only then is the parameter moved
// into description_, so both hold the same text.
VbError::VbError(int number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

VbError::VbError(int number) : VbError(number, standardErrorDescription(number)) {}

VbError toVbError(const std::exception& e) {
    // The pointer form of dynamic_cast yields null on a mismatch instead of throwing, so the
    // checks can run in turn. The match is returned as a copy, independent of the caught
    // exception.
    if (const auto* error = dynamic_cast<const VbError*>(&e)) return *error;
    if (dynamic_cast<const std::bad_alloc*>(&e)) return VbError(7, "Out of memory");
    return VbError(kInvalidProcedureCall, e.what());
}

}  // namespace tds::vb
