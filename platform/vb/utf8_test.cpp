#include "platform/vb/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tds::vb {
namespace {

// What one character at the start of a text decodes to: its length (0 for
// none) and its code point.
TEST(Utf8, DecodesOnlyWellFormedCharacters) {
    struct Case {
        std::string bytes;
        std::size_t length;
        char32_t codePoint;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xA9", 2, U'\u00E9'},      // é
        {"\xE2\x82\xB9", 3, U'\u20B9'},  // the rupee sign
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\x80", 0, 0},  // a stray continuation byte
        {"\xC3", 0, 0},  // cut short
        {"\xE2\x82", 0, 0},
        {"\xC3"
         "A",
         0, 0},              // no continuation after the lead
        {"\xC0\x80", 0, 0},  // overlong forms
        {"\xE0\x80\xAF", 0, 0},
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
        {"\xFF", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8(c.bytes, 0, cp), c.length) << c.bytes;
        EXPECT_EQ(cp, c.codePoint) << c.bytes;
    }
}

// A cut at a character's start splits none; a character's end takes in
// the continuation bytes that follow its lead.
TEST(Utf8, StartsAndEndsOfCharacters) {
    const std::string text =
        "a\xE2\x82\xB9"
        "b\xF0\x9F\x98\x80";  // a ₹ b 😀
    EXPECT_EQ(Utf8CharacterEnd(text, 0), 1u);
    EXPECT_EQ(Utf8CharacterEnd(text, 1), 4u);
    EXPECT_EQ(Utf8CharacterEnd(text, 5), 9u);
    EXPECT_EQ(Utf8CharacterEnd("\x80\x80x", 0), 2u);  // stray bytes run together
    for (std::size_t at : {1u, 2u, 3u}) EXPECT_EQ(Utf8CharacterStart(text, at), 1u) << at;
    EXPECT_EQ(Utf8CharacterStart(text, 4), 4u);
    EXPECT_EQ(Utf8CharacterStart(text, 8), 5u);
    EXPECT_EQ(Utf8CharacterStart(text, 8, 6), 6u);  // never before the floor
    EXPECT_EQ(Utf8CharacterStart(text, text.size()), text.size());
}

}  // namespace
}  // namespace tds::vb
