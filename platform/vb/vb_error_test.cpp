/*
 * Checks VbError's descriptions and the mapping of other exceptions to error numbers.
 */
#include "platform/vb/vb_error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace tds::vb {
namespace {

TEST(VbError, StandardDescriptions) {
    EXPECT_EQ(VbError(kTypeMismatch).description(), "Type mismatch");
    EXPECT_EQ(VbError(kInvalidUseOfNull).description(), "Invalid use of Null");
    // A given description wins even for a number with a standard text, so a path can be added.
    EXPECT_EQ(VbError(76, "Path not found: /x").description(), "Path not found: /x");
}

TEST(VbError, OtherExceptionsBecomeVbErrors) {
    EXPECT_EQ(toVbError(VbError(76, "Path not found")).number(), 76);
    // An exception without its own mapping becomes error 5 but keeps its message.
    const VbError general = toVbError(std::runtime_error("disk on fire"));
    EXPECT_EQ(general.number(), kInvalidProcedureCall);
    EXPECT_EQ(general.description(), "disk on fire");
    EXPECT_EQ(toVbError(std::bad_alloc()).number(), 7);
}

}  // namespace
}  // namespace tds::vb
