// Plain text of RTF documents and minimal RTF documents of plain text, for the
// rich text box. The reader walks the text once with an explicit group stack
// (no recursion), so deep or malformed input cannot overflow anything.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/rich_text_box.h"
#include "platform/vb/ansi_text.h"

namespace tds::ui {

namespace {

bool isDestination(const std::string& word) {
    static const char* const skipped[] = {"fonttbl",
                                          "colortbl",
                                          "stylesheet",
                                          "info",
                                          "pict",
                                          "header",
                                          "headerl",
                                          "headerr",
                                          "headerf",
                                          "footer",
                                          "footerl",
                                          "footerr",
                                          "footerf",
                                          "footnote",
                                          "object",
                                          "fldinst",
                                          "themedata",
                                          "colorschememapping",
                                          "latentstyles",
                                          "datastore",
                                          "xmlnstbl",
                                          "listtable",
                                          "listoverridetable",
                                          "rsidtbl",
                                          "generator",
                                          "pgdsctbl",
                                          "filetbl",
                                          "revtbl",
                                          "listtext",
                                          "pntext",
                                          "bkmkstart",
                                          "bkmkend"};
    for (const char* s : skipped) {
        if (word == s) return true;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string rtfToPlainText(const std::string& rtf) {
    struct Group {
        bool skip = false;
        int unicodeSkip = 1;  // \ucN: characters that stand in for a \u character
    };
    std::vector<Group> stack;
    Group current;
    int pendingSkip = 0;
    std::string out;
    auto emit = [&](const std::string& s) {
        if (current.skip) return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        out += s;
    };
    auto emitCodePoint = [&](std::uint32_t cp) {
        std::string s;
        vb::AppendUtf8(s, cp);
        emit(s);
    };
    const std::size_t n = rtf.size();
    std::size_t i = 0;
    while (i < n) {
        char c = rtf[i];
        if (c == '{') {
            stack.push_back(current);
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            if (!stack.empty()) {
                current = stack.back();
                stack.pop_back();
            }
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emitCodePoint(vb::Cp1252CodePoint(static_cast<unsigned char>(c)));
            ++i;
            continue;
        }
        if (i + 1 >= n) break;
        char d = rtf[i + 1];
        if (d == '\\' || d == '{' || d == '}') {
            emit(std::string(1, d));
            i += 2;
        } else if (d == '\'') {
            int hi = i + 2 < n ? hexValue(rtf[i + 2]) : -1;
            int lo = i + 3 < n ? hexValue(rtf[i + 3]) : -1;
            if (hi >= 0 && lo >= 0) {
                emitCodePoint(vb::Cp1252CodePoint(static_cast<unsigned char>(hi * 16 + lo)));
                i += 4;
            } else {
                i += 2;
            }
        } else if (d == '*') {
            current.skip = true;
            i += 2;
        } else if (d == '\r' || d == '\n') {
            emit("\r\n");
            i += 2;
        } else if (d == '~') {
            emit(" ");
            i += 2;
        } else if (d == '_') {
            emit("-");
            i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(d))) {
            std::size_t j = i + 1;
            while (j < n && j - i <= 32 && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            std::string word = rtf.substr(i + 1, j - i - 1);
            bool hasParam = false;
            bool negative = false;
            long long param = 0;
            if (j < n && rtf[j] == '-') {
                negative = true;
                ++j;
            }
            std::size_t digits = 0;
            while (j < n && std::isdigit(static_cast<unsigned char>(rtf[j]))) {
                if (digits < 10) param = param * 10 + (rtf[j] - '0');
                ++digits;
                ++j;
                hasParam = true;
            }
            if (negative) param = -param;
            if (j < n && rtf[j] == ' ') ++j;
            i = j;
            if (word == "par" || word == "line" || word == "row") {
                emit("\r\n");
            } else if (word == "tab" || word == "cell") {
                emit("\t");
            } else if (word == "u" && hasParam) {
                long long cp = param < 0 ? param + 65536 : param;
                emitCodePoint(cp >= 0 && cp <= 0x10FFFF ? static_cast<std::uint32_t>(cp) : 0xFFFD);
                pendingSkip = current.skip ? 0 : current.unicodeSkip;
            } else if (word == "uc" && hasParam) {
                current.unicodeSkip = static_cast<int>(std::max(0LL, std::min(param, 8LL)));
            } else if (word == "emdash") {
                emitCodePoint(0x2014);
            } else if (word == "endash") {
                emitCodePoint(0x2013);
            } else if (word == "bullet") {
                emitCodePoint(0x2022);
            } else if (word == "lquote") {
                emitCodePoint(0x2018);
            } else if (word == "rquote") {
                emitCodePoint(0x2019);
            } else if (word == "ldblquote") {
                emitCodePoint(0x201C);
            } else if (word == "rdblquote") {
                emitCodePoint(0x201D);
            } else if (isDestination(word)) {
                current.skip = true;
            }
        } else {
            i += 2;  // another control symbol: nothing to show
        }
    }
    return out;
}

std::string plainTextToRtf(const std::string& text) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 MS Sans Serif;}}\\f0\\fs17 ";
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rtf += "\\par\n";
            i += 2;
            continue;
        }
        if (b == '\n' || b == '\r') {
            rtf += "\\par\n";
            ++i;
            continue;
        }
        if (b == '\t') {
            rtf += "\\tab ";
        } else if (b == '\\' || b == '{' || b == '}') {
            rtf += '\\';
            rtf += static_cast<char>(b);
        } else if (b < 0x80) {
            rtf += static_cast<char>(b);
        } else {
            // A UTF-8 sequence becomes \uN?; a stray byte is written as \'hh.
            int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
            std::uint32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
            bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < text.size() + 0;
            for (int k = 1; valid && k <= extra; ++k) {
                auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
                if ((cont & 0xC0) != 0x80) valid = false;
                cp = (cp << 6) | (cont & 0x3F);
            }
            if (valid) {
                if (cp > 0xFFFF) cp = 0xFFFD;
                int signedValue = cp > 32767 ? static_cast<int>(cp) - 65536 : static_cast<int>(cp);
                rtf += "\\u" + std::to_string(signedValue) + "?";
                i += static_cast<std::size_t>(extra) + 1;
                continue;
            }
            static const char* digits = "0123456789abcdef";
            rtf += "\\'";
            rtf += digits[b >> 4];
            rtf += digits[b & 15];
        }
        ++i;
    }
    rtf += "}";
    return rtf;
}

}  // namespace tds::ui
