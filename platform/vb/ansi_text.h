#pragma once
// Text in the 8-bit ANSI code page of the Windows programs (Windows-1252),
// which files made there hold, turned into UTF-8, which this system keeps its
// text in. Every byte is one character: 0x80 to 0x9F are the code page's own
// (0x80 the euro sign), its five unassigned bytes stand for the control
// characters of the same number, and 0xA0 to 0xFF are Latin-1.
#include <cstdint>
#include <string>
#include <string_view>

namespace tds::vb {

// The Unicode code point of one Windows-1252 byte.
std::uint32_t Cp1252CodePoint(unsigned char byte);

// Appends a code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// A whole Windows-1252 text as UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace tds::vb
