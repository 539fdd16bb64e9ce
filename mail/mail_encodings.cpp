/*
 * Turns text and bytes into forms that can travel in an SMTP message: base64, UU lines, encoded
 * header words and message lines with proper ends. wireText picks the charset, and
 * EncodeHeaderText relies on it before it cuts the text into words through EncodeBase64String. The
 * functions keep no state between calls. Most return a new string, while MarkEmbeddedImages
 * changes the message and the attachment list it is given.
 */
#include "mail/mail_encodings.h"

#include <algorithm>
#include <cctype>

#include "platform/vb/strings.h"
#include "platform/vb/utf8.h"

namespace tds::mail {

namespace {

// The "=" stands at index 64, which no 6-bit value reaches. The encoder writes its padding
// separately, and the decoder can find "=" here without taking it for a foreign character.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// The UU table: value 0 is "`", values 1 to 63 are code + 32.
char uuChar(unsigned v) {
    return v == 0 ? '`' : static_cast<char>(v + 32);
}

// A decoded length of 0 marks a malformed sequence. Empty text counts as valid.
bool isUtf8(std::string_view text) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = vb::DecodeUtf8(text, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Encoded words of `bytes` in `charset`; `chunkEnd` gives where the word
// that starts at a byte ends.
template <class ChunkEnd>
std::string encodedWords(std::string_view bytes, std::string_view charset, ChunkEnd chunkEnd) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        // `chunkEnd` must return more than i. An empty chunk would encode to nothing, leaving no
        // CR LF to cut off, and the loop would not advance.
        const std::size_t end = chunkEnd(i);
        std::string encoded = EncodeBase64String(bytes.substr(i, end - i));
        encoded.resize(encoded.size() - 2);  // without its CR LF
        if (!out.empty()) out += "\r\n\t";
        out += "=?" + std::string(charset) + "?B?" + encoded + "?=";
        i = end;
    }
    return out;
}

// The most bytes of UTF-8 in one word: 60 base64 characters, a word of 72.
constexpr std::size_t kUtf8WordBytes = 45;

}  // namespace

// Gives one byte for each character, or nothing when the text is malformed or has a character
// above U+00FF. A rupee sign, U+20B9, is such a case.
std::optional<std::string> latin1Text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = vb::DecodeUtf8(text, i, cp);
        if (length == 0 || cp > 0xFF) return std::nullopt;
        out += static_cast<char>(cp);
        i += length;
    }
    return out;
}

// Prefers the smaller charset: plain and Latin-1 text go as iso-8859-1, other valid UTF-8 as
// utf-8. Bytes that are not UTF-8 pass unchanged under the first label.
WireText wireText(std::string_view text) {
    if (!is8Bit(text)) return {std::string(text), "iso-8859-1"};
    if (auto latin1 = latin1Text(text)) return {std::move(*latin1), "iso-8859-1"};
    if (isUtf8(text)) return {std::string(text), "utf-8"};
    return {std::string(text), "iso-8859-1"};
}

bool is8Bit(std::string_view text) {
    // The cast matters where char is signed, since bytes from 128 up would compare as negative.
    // DEL, 127, counts as 8-bit too.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 126; });
}

// Pads with zero bytes to a multiple of three, encodes, then overwrites the padding's characters
// with "=". "Hi" gets one zero byte, gives the values 18, 6, 36 and 0, and becomes "SGk=" plus CR
// LF. An empty block gives the CR LF alone.
std::string EncodeBase64Bytes(std::string_view block) {
    std::size_t n = block.size();
    std::size_t pad = (3 - n % 3) % 3;
    std::string padded(block);
    padded.append(pad, '\0');
    std::string out;
    out.reserve(padded.size() * 2 + 99);
    std::size_t groups = padded.size() / 3;
    for (std::size_t g = 0; g < groups; ++g) {
        auto b0 = static_cast<unsigned char>(padded[g * 3]);
        auto b1 = static_cast<unsigned char>(padded[g * 3 + 1]);
        auto b2 = static_cast<unsigned char>(padded[g * 3 + 2]);
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 << 4) & 63) | (b1 >> 4)];
        out += kAlphabet[((b1 << 2) & 63) | (b2 >> 6)];
        out += kAlphabet[b2 & 63];
        if ((g + 1) % kBase64LineGroups == 0 && g + 1 < groups) out += "\r\n";
    }
    // Must run before the final CR LF is added, while the last characters are still base64.
    if (pad >= 1) out[out.size() - 1] = '=';
    if (pad == 2) out[out.size() - 2] = '=';
    out += "\r\n";
    return out;
}

std::string EncodeBase64String(std::string_view text) {
    if (text.empty()) return {};
    return EncodeBase64Bytes(text);
}

// Any character outside the alphabet, a line end included, empties the whole result, so wrapped
// text must be joined first. In "SGk=" the "=" sets count to 3, and count - 1 gives the two bytes
// of "Hi".
std::string DecodeBase64String(std::string_view str2Decode) {
    std::string out;
    for (std::size_t i = 0; i < str2Decode.size(); i += 4) {
        unsigned values[4] = {0, 0, 0, 0};
        int count = 4;
        for (int k = 0; k < 4; ++k) {
            if (i + k >= str2Decode.size()) break;  // past the end reads as 0
            char c = str2Decode[i + k];
            std::size_t pos = kAlphabet.find(c);
            if (pos == std::string_view::npos) return {};
            if (c == '=') {
                count = k;
                break;
            }
            values[k] = static_cast<unsigned>(pos);
        }
        unsigned char bytes[3] = {
            static_cast<unsigned char>(values[0] * 4 + (values[1] >> 4)),
            static_cast<unsigned char>((values[1] & 15) * 16 + (values[2] >> 2)),
            static_cast<unsigned char>((values[2] & 3) * 64 + values[3])};
        for (int k = 0; k < count - 1; ++k) out += static_cast<char>(bytes[k]);
    }
    return out;
}

// Quoting applies to plain text alone, where a quote or backslash inside gets a backslash. Text
// with 8-bit characters becomes encoded words whatever `quote` says.
std::string EncodeHeaderText(std::string_view text, bool quote) {
    if (!is8Bit(text)) {
        if (!quote) return std::string(text);
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    const WireText wire = wireText(text);
    const std::string_view bytes = wire.bytes;
    if (wire.charset == "utf-8") {
        return encodedWords(bytes, "UTF-8", [&](std::size_t at) {
            std::size_t end = at;
            char32_t cp = 0;
            for (std::size_t characters = 0; characters < kHeaderWordChunk; ++characters) {
                const std::size_t length = end < bytes.size() ? vb::DecodeUtf8(bytes, end, cp) : 0;
                // A word ends before a character that would pass the byte limit, so none is split
                // between two words, each of which is decoded separately. Fifteen three-byte
                // characters fill the 45 bytes.
                if (length == 0 || end + length - at > kUtf8WordBytes) break;
                end += length;
            }
            return end;
        });
    }
    // One byte a character.
    return encodedWords(bytes, "ISO-8859-1", [&](std::size_t at) {
        return std::min(at + kHeaderWordChunk, bytes.size());
    });
}

// The first character tells the block's length, and a block over the limit gives an empty string.
// "A" has length 1, giving "!", then two values of 16, giving "00", and the fill makes it "!00==".
std::string EncodeUULine(std::string_view block) {
    if (block.size() > kUULineLimit) return {};
    std::string out(1, uuChar(static_cast<unsigned>(block.size())));
    std::size_t last = 0;
    for (std::size_t i = 0; i < block.size(); i += 3) {
        std::size_t real = std::min<std::size_t>(3, block.size() - i);
        unsigned char b[3] = {0, 0, 0};
        for (std::size_t k = 0; k < real; ++k) b[k] = static_cast<unsigned char>(block[i + k]);
        unsigned v[4] = {static_cast<unsigned>(b[0] >> 2),
                         static_cast<unsigned>(((b[0] & 3) << 4) + (b[1] >> 4)),
                         static_cast<unsigned>(((b[1] & 15) << 2) + (b[2] >> 6)),
                         static_cast<unsigned>(b[2] & 63)};
        for (std::size_t k = 0; k <= real; ++k) out += uuChar(v[k]);
        last = real;
    }
    if (last == 1) out += "==";
    if (last == 2) out += "=";
    return out;
}

std::string NormalizeMessageText(std::string_view text) {
    if (text.empty()) return {};
    // Lines at any of the three line ends: SMTP allows none but CR LF.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            // CR LF is one line end, so its LF is skipped; otherwise each such end would add an
            // empty line.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    std::string out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        std::string line = lines[l];
        // SMTP ends a message at a line with a lone dot and strips a leading dot from others, so a
        // leading dot is doubled.
        if (!line.empty() && line[0] == '.') line.insert(0, ".");
        while (line.size() > kMessageLineLimit) {
            // The search starts at limit - 1, so the blank stays at the end of the piece and the
            // piece keeps within the limit.
            std::size_t cut = line.rfind(' ', kMessageLineLimit - 1);
            std::size_t pieceLength = cut == std::string::npos ? kMessageLineLimit : cut + 1;
            // A cut without a blank goes back to the start of a UTF-8 character.
            const std::size_t start = vb::Utf8CharacterStart(line, pieceLength, 1);
            char32_t cp = 0;
            // The cut moves back only when a whole character decodes there; other bytes are cut at
            // the limit.
            if (start < pieceLength && vb::DecodeUtf8(line, start, cp) > 0) pieceLength = start;
            out += line.substr(0, pieceLength);
            out += "\r\n";
            line.erase(0, pieceLength);
            // The remainder starts a new line on the wire, so its leading dot needs doubling as
            // well.
            if (!line.empty() && line[0] == '.') line.insert(0, ".");
        }
        out += line;
        if (l + 1 < lines.size()) out += "\r\n";
    }
    return out;
}

// Points image references in the HTML at the attachments, ignoring case. With an attachment
// "logo.png", <img src="pics/logo.png"> becomes <img src="cid:logo.png">: everything between the
// opening quote and the name goes. Names in plain text stay as they are.
bool MarkEmbeddedImages(std::string& message, bool asHtml,
                        std::vector<AttachmentRef>& attachments) {
    if (attachments.empty() || !asHtml) return false;
    bool replaced = false;
    for (auto& attachment : attachments) {
        const std::string& name = attachment.name;
        if (name.empty()) continue;
        std::string lowerName = vb::LCase(name);
        std::size_t from = 0;
        for (;;) {
            std::string lowerMessage = vb::LCase(message);
            // The position found in the lower-cased copy is used on the message itself, so both
            // must have the same length.
            std::size_t s = lowerMessage.find(lowerName, from);
            if (s == std::string::npos) break;
            std::size_t lt = message.rfind('<', s);
            std::size_t gt = lt == std::string::npos ? std::string::npos : message.find('>', lt);
            bool insideTag = lt != std::string::npos && gt != std::string::npos && lt < s && s < gt;
            std::size_t eq = insideTag ? message.rfind('=', s) : std::string::npos;
            // Only an attribute value of this tag is rewritten: its "=" must
            // stand inside the tag, before the name.
            if (!insideTag || eq == std::string::npos || eq < lt) {
                from = s + name.size();
                continue;
            }
            std::size_t q = message.find('"', eq);
            // With a quote between "=" and the name, the value starts after the quote; an unquoted
            // value starts right after "=".
            std::size_t cut = (q != std::string::npos && q < s) ? q + 1 : eq + 1;
            std::string rest = message.substr(s + name.size());
            message = message.substr(0, cut) + "cid:" + name + rest;
            attachment.embedded = true;
            replaced = true;
            // Skips the four characters of "cid:" and the name, which the next search would
            // otherwise find again without end.
            from = cut + 4 + name.size();
        }
    }
    return replaced;
}

}  // namespace tds::mail
