// Plain text of RTF documents and minimal RTF documents of plain text, for the
// rich text box. The reader walks the text once with an explicit group stack
// (no recursion), so deep or malformed input cannot overflow anything.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/rich_text_box.h"
#include "platform/vb/ansi_text.h"
#include "platform/vb/strings.h"
#include "platform/vb/utf8.h"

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

// A control word and its numeric parameter, as read at a backslash.
struct ControlWord {
    std::string word;
    bool hasParam = false;
    long long param = 0;
    std::size_t end = 0;  // where the text goes on (past one delimiting blank)
};

// Reads the control word whose letters start at `from` (just past the
// backslash): at most 32 letters, then an optional signed parameter (its
// first ten digits count).
ControlWord readControlWord(const std::string& rtf, std::size_t from) {
    const std::size_t n = rtf.size();
    ControlWord w;
    std::size_t j = from;
    while (j < n && j - from < 32 && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    w.word = rtf.substr(from, j - from);
    bool negative = false;
    if (j < n && rtf[j] == '-') {
        negative = true;
        ++j;
    }
    std::size_t digits = 0;
    while (j < n && vb::IsDigit(rtf[j])) {
        if (digits < 10) w.param = w.param * 10 + (rtf[j] - '0');
        ++digits;
        ++j;
        w.hasParam = true;
    }
    if (negative) w.param = -w.param;
    if (j < n && rtf[j] == ' ') ++j;
    w.end = j;
    return w;
}

// The character a control word of punctuation stands for, 0 for another word.
std::uint32_t punctuationOf(const std::string& word) {
    static const std::pair<const char*, std::uint32_t> marks[] = {
        {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},   {"lquote", 0x2018},
        {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
    for (const auto& [name, codePoint] : marks)
        if (word == name) return codePoint;
    return 0;
}

// The plain text of an RTF document, read in one pass with an explicit stack
// of groups.
class PlainTextReader {
  public:
    explicit PlainTextReader(const std::string& rtf) : rtf_(rtf) {}

    std::string read() {
        const std::size_t n = rtf_.size();
        std::size_t i = 0;
        while (i < n) {
            const char c = rtf_[i];
            if (c == '{') {
                openGroup();
                ++i;
            } else if (c == '}') {
                closeGroup();
                ++i;
            } else if (c == '\\') {
                if (i + 1 >= n) break;
                i = control(i);
            } else {
                if (c != '\r' && c != '\n')
                    emitCodePoint(vb::Cp1252CodePoint(static_cast<unsigned char>(c)));
                ++i;
            }
        }
        return out_;
    }

  private:
    struct Group {
        bool skip = false;
        int unicodeSkip = 1;  // \ucN: characters that stand in for a \u character
    };

    void openGroup() {
        stack_.push_back(current_);
        pendingSkip_ = 0;
    }
    void closeGroup() {
        if (!stack_.empty()) {
            current_ = stack_.back();
            stack_.pop_back();
        }
        pendingSkip_ = 0;
    }
    void emit(const std::string& s) {
        if (current_.skip) return;
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        out_ += s;
    }
    void emitCodePoint(std::uint32_t cp) {
        std::string s;
        vb::AppendUtf8(s, cp);
        emit(s);
    }

    // The control symbol or word at the backslash `i`; returns where the
    // text goes on.
    std::size_t control(std::size_t i) {
        const std::size_t n = rtf_.size();
        const char d = rtf_[i + 1];
        if (d == '\\' || d == '{' || d == '}') {
            emit(std::string(1, d));
        } else if (d == '\'') {
            const int hi = i + 2 < n ? hexValue(rtf_[i + 2]) : -1;
            const int lo = i + 3 < n ? hexValue(rtf_[i + 3]) : -1;
            if (hi < 0 || lo < 0) return i + 2;
            emitCodePoint(vb::Cp1252CodePoint(static_cast<unsigned char>(hi * 16 + lo)));
            return i + 4;
        } else if (d == '*') {
            current_.skip = true;
        } else if (d == '\r' || d == '\n') {
            emit("\r\n");
        } else if (d == '~') {
            emit(" ");
        } else if (d == '_') {
            emit("-");
        } else if (std::isalpha(static_cast<unsigned char>(d))) {
            const ControlWord w = readControlWord(rtf_, i + 1);
            apply(w);
            return w.end;
        }
        return i + 2;  // a control symbol, shown or with nothing to show
    }

    void apply(const ControlWord& w) {
        if (w.word == "par" || w.word == "line" || w.word == "row") {
            emit("\r\n");
        } else if (w.word == "tab" || w.word == "cell") {
            emit("\t");
        } else if (w.word == "u" && w.hasParam) {
            const long long cp = w.param < 0 ? w.param + 65536 : w.param;
            emitCodePoint(cp >= 0 && cp <= 0x10FFFF ? static_cast<std::uint32_t>(cp) : 0xFFFD);
            pendingSkip_ = current_.skip ? 0 : current_.unicodeSkip;
        } else if (w.word == "uc" && w.hasParam) {
            current_.unicodeSkip = static_cast<int>(std::max(0LL, std::min(w.param, 8LL)));
        } else if (const std::uint32_t mark = punctuationOf(w.word)) {
            emitCodePoint(mark);
        } else if (isDestination(w.word)) {
            current_.skip = true;
        }
    }

    const std::string& rtf_;
    std::vector<Group> stack_;
    Group current_;
    int pendingSkip_ = 0;
    std::string out_;
};

}  // namespace

std::string rtfToPlainText(const std::string& rtf) {
    return PlainTextReader(rtf).read();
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
            // A UTF-8 character becomes \uN? (one beyond the 16 bits RTF's
            // \u holds, U+FFFD); a byte that begins none is written as \'hh.
            char32_t cp = 0;
            if (const std::size_t length = vb::DecodeUtf8(text, i, cp)) {
                if (cp > 0xFFFF) cp = 0xFFFD;
                int signedValue = cp > 32767 ? static_cast<int>(cp) - 65536 : static_cast<int>(cp);
                rtf += "\\u" + std::to_string(signedValue) + "?";
                i += length;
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
