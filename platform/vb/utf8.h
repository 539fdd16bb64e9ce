#pragma once
// Where a UTF-8 character begins and ends, and what it is. The system keeps
// its texts in UTF-8; a text cut, typed, encoded or written to a workbook is
// walked character by character with these, never byte by byte. A
// well-formed character is one to four bytes: a lead byte and its
// continuation bytes (10xxxxxx), the shortest form of a code point up to
// U+10FFFF that is no surrogate.
#include <cstddef>
#include <string_view>

namespace tds::vb {

// Whether `byte` continues a character rather than beginning one.
constexpr bool IsUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Where the character that begins at `at` ends: after its last byte, the
// continuation bytes that follow it counted in (a stray byte is a character
// of its own). `at` < text.size().
std::size_t Utf8CharacterEnd(std::string_view text, std::size_t at);

// Where the character that holds the byte at `at` begins: back over
// continuation bytes, never before `floor`. A cut at the result splits no
// character.
std::size_t Utf8CharacterStart(std::string_view text, std::size_t at, std::size_t floor = 0);

// The well-formed character at `at`: its length in bytes (1 to 4), its code
// point in `codePoint`; 0 when the bytes there are no well-formed character
// (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point above U+10FFFF), `codePoint` then unchanged.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint);

}  // namespace tds::vb
