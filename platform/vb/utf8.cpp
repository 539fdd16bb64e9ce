/*
 * Finds the edges of UTF-8 characters by skipping continuation bytes, and decodes one character
 * strictly, writing the code point only on success.
 */
#include "platform/vb/utf8.h"

namespace tds::vb {

std::size_t Utf8CharacterEnd(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[end]))) ++end;
    return end;
}

std::size_t Utf8CharacterStart(std::string_view text, std::size_t at, std::size_t floor) {
    // An `at` equal to the size is returned as it is, without reading a byte.
    while (at > floor && at < text.size() &&
           IsUtf8Continuation(static_cast<unsigned char>(text[at])))
        --at;
    return at;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t cp = 0, least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2, cp = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, cp = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4, cp = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // Must precede the loop, which reads up to length - 1 bytes after the lead.
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsUtf8Continuation(byte(at + k))) return 0;
        cp = (cp << 6) | (byte(at + k) & 0x3Fu);
    }
    // `least` rejects overlong forms: E0 80 AF yields 0x2F, below the 0x800 a three-byte form must
    // reach.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    codePoint = cp;
    return length;
}

}  // namespace tds::vb
