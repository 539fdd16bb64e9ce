/*
 * Checks the conversion with ASCII, accented letters, code page signs, unassigned bytes and an
 * embedded null.
 */
#include "platform/vb/ansi_text.h"

#include <gtest/gtest.h>

namespace tds::vb {
namespace {

TEST(AnsiText, EveryByteIsOneCharacterOfWindows1252) {
    struct Case {
        // std::string keeps its length, so the embedded-null case is compared in full; a char
        // pointer would stop at the null.
        std::string ansi;
        std::string utf8;
    } cases[] = {
        {"Plain ASCII ^ 123", "Plain ASCII ^ 123"},
        {"Caf\xE9 Ren\xE9", "Caf\u00E9 Ren\u00E9"},
        {"\x80 100", "\u20AC 100"},
        {"\x93quoted\x94 \x96 dash", "\u201Cquoted\u201D \u2013 dash"},
        {"\x81\x8D", "\u0081\u008D"},  // unassigned: the control character
        {"\xFF\xA0", "\u00FF\u00A0"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.ansi;
}

}  // namespace
}  // namespace tds::vb
