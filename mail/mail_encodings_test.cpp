#include "mail/mail_encodings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tds::mail {
namespace {

std::string bytes(std::size_t n, char seed = 'a') {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(seed + i % 26);
    return s;
}

// Lines of an encoded text, without their CR LF.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

TEST(Base64, LineLengthsAndPadding) {
    struct Case {
        std::size_t input;
        std::vector<std::size_t> lineLengths;
        std::string tail;
    } cases[] = {
        {1, {4}, "=="},
        {2, {4}, "="},
        {3, {4}, ""},
        {57, {76}, ""},
        {58, {76, 4}, "=="},
        {114, {76, 76}, ""},
        {kBase64Block, std::vector<std::size_t>(200, 76), ""},
    };
    for (const auto& c : cases) {
        std::string encoded = EncodeBase64Bytes(bytes(c.input));
        ASSERT_EQ(encoded.substr(encoded.size() - 2), "\r\n") << c.input;
        auto got = lines(encoded);
        std::vector<std::size_t> lengths;
        for (const auto& l : got) lengths.push_back(l.size());
        EXPECT_EQ(lengths, c.lineLengths) << c.input;
        if (!c.tail.empty()) {
            EXPECT_EQ(got.back().substr(got.back().size() - c.tail.size()), c.tail);
        }
        EXPECT_EQ(DecodeBase64String(std::string(encoded.begin(), encoded.end() - 2).substr(0, 76)),
                  bytes(std::min<std::size_t>(c.input, 57)))
            << c.input;
    }
    EXPECT_EQ(EncodeBase64String(""), "");
    EXPECT_EQ(EncodeBase64String("Man"), "TWFu\r\n");
}

TEST(Base64, DecodeRules) {
    EXPECT_EQ(DecodeBase64String("VXNlcm5hbWU6"), "Username:");
    EXPECT_EQ(DecodeBase64String("UGFzc3dvcmQ6"), "Password:");
    // CR LF (or any character outside the alphabet) gives nothing.
    EXPECT_EQ(DecodeBase64String("VXNl\r\ncm5h"), "");
    // Two characters: three bytes, the last two zero.
    EXPECT_EQ(DecodeBase64String("QU"), std::string("A@\0", 3));
    // "=" as the third character: one byte.
    EXPECT_EQ(DecodeBase64String("QQ=="), "A");
    EXPECT_EQ(DecodeBase64String("QUI="), "AB");
}

TEST(HeaderWords, ChunksOf42AndQuoting) {
    EXPECT_EQ(EncodeHeaderText("Accounts", true), "\"Accounts\"");
    EXPECT_EQ(EncodeHeaderText("", true), "\"\"");
    EXPECT_EQ(EncodeHeaderText("Salary 2016", false), "Salary 2016");
    // A quote or back-slash inside a display name cannot end the name early.
    EXPECT_EQ(EncodeHeaderText("Rao \"HR\" \\ Pay", true), "\"Rao \\\"HR\\\" \\\\ Pay\"");
    std::string text(49, 'x');
    text += '\xE9';  // 50 characters, one above 126
    std::string encoded = EncodeHeaderText(text, true);
    auto words = lines(encoded);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].size(), 73u);  // 42 characters: 56 base64 + 17
    EXPECT_EQ(words[0].substr(0, 15), "=?ISO-8859-1?B?");
    EXPECT_EQ(words[1][0], '\t');
    EXPECT_EQ(DecodeBase64String(words[1].substr(16, words[1].size() - 18)), text.substr(42));
}

// The words of a header and what each decodes to: "charset|text".
std::vector<std::string> decodedWords(const std::string& header) {
    std::vector<std::string> out;
    for (std::string word : lines(header)) {
        if (!word.empty() && word[0] == '\t') word.erase(0, 1);
        EXPECT_LE(word.size(), 75u) << word;
        const std::size_t q = word.find("?B?");
        EXPECT_EQ(word.substr(0, 2), "=?");
        EXPECT_EQ(word.substr(word.size() - 2), "?=");
        out.push_back(word.substr(2, q - 2) + "|" +
                      DecodeBase64String(word.substr(q + 3, word.size() - q - 5)));
    }
    return out;
}

// What the employer typed (UTF-8) goes out as typed: in ISO-8859-1 when
// every character is in that set, else in UTF-8, and no word ends inside a
// character.
TEST(HeaderWords, TypedTextInTheCharacterSetItsLabelNames) {
    using Words = std::vector<std::string>;
    const std::string devanagari = "\xE0\xA4\x85";  // one character, three bytes
    std::string name;
    for (int i = 0; i < 20; ++i) name += devanagari;
    const std::string fifteen = name.substr(0, 45);
    const std::string typed50 = std::string(49, 'x') + "\xC3\xA9";  // 50 characters
    const struct {
        std::string typed;
        Words words;
    } cases[] = {
        {"Payroll D\xC3\xA9sk", {"ISO-8859-1|Payroll D\xE9sk"}},
        {typed50, {"ISO-8859-1|" + std::string(42, 'x'), "ISO-8859-1|xxxxxxx\xE9"}},
        {"Tax \xE2\x82\xB9 1,000", {"UTF-8|Tax \xE2\x82\xB9 1,000"}},
        // Twenty characters of three bytes: words of fifteen (45 bytes) and five.
        {name, {"UTF-8|" + fifteen, "UTF-8|" + name.substr(45)}},
        // Bytes that are not UTF-8 stand for themselves in ISO-8859-1.
        {"D\xE9sk", {"ISO-8859-1|D\xE9sk"}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodedWords(EncodeHeaderText(c.typed, true)), c.words);
    EXPECT_EQ(latin1Text("Payroll D\xC3\xA9sk"), "Payroll D\xE9sk");
    EXPECT_EQ(latin1Text("\xE2\x82\xB9"), std::nullopt);
    EXPECT_EQ(wireText("Regards, D\xC3\xA9sk").charset, "iso-8859-1");
    EXPECT_EQ(wireText("Regards, D\xC3\xA9sk").bytes, "Regards, D\xE9sk");
    EXPECT_EQ(wireText("\xE2\x82\xB9 500").charset, "utf-8");
    EXPECT_EQ(wireText("\xE2\x82\xB9 500").bytes, "\xE2\x82\xB9 500");
}

TEST(UULines, LengthCharacterAndPadding) {
    std::string full = EncodeUULine(bytes(45));
    EXPECT_EQ(full[0], 'M');
    EXPECT_EQ(full.size(), 61u);
    std::string ten = EncodeUULine(bytes(10));
    EXPECT_EQ(ten[0], '*');
    EXPECT_EQ(ten.size(), 1u + 14u + 2u);
    EXPECT_EQ(ten.substr(ten.size() - 2), "==");
    EXPECT_EQ(EncodeUULine(bytes(11)).substr(EncodeUULine(bytes(11)).size() - 1), "=");
    EXPECT_EQ(EncodeUULine(bytes(64)), "");
    EXPECT_EQ(EncodeUULine(std::string(3, '\0')), "#````");  // value 0 is a back-quote
}

TEST(MessageText, LineEndsDotsAndWrapping) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {".", ".."},
        {"a\r\n.b\r\nc", "a\r\n..b\r\nc"},
        // Bare LF and bare CR go out as CR LF.
        {"one\ntwo\rthree", "one\r\ntwo\r\nthree"},
        {"x\n.\ny", "x\r\n..\r\ny"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeMessageText(c.in), c.out) << c.in;

    auto wrapped = lines(NormalizeMessageText(std::string(2000, 'z')));
    ASSERT_EQ(wrapped.size(), 3u);
    EXPECT_EQ(wrapped[0].size(), 998u);
    EXPECT_EQ(wrapped[1].size(), 998u);
    EXPECT_EQ(wrapped[2].size(), 4u);
    // A line of two-byte characters is cut before a character, not inside it.
    std::string accents = "x";
    for (int i = 0; i < 500; ++i) accents += "\xC3\xA9";
    auto whole = lines(NormalizeMessageText(accents));
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].size(), 997u);
    EXPECT_EQ(whole[0] + whole[1], accents);
    EXPECT_EQ(whole[1].substr(0, 2), "\xC3\xA9");
    // At the last blank, the blank staying at the end of the piece; a piece
    // that then begins with "." is stuffed.
    std::string words =
        std::string(990, 'a') + " " + std::string(20, 'b') + " ." + std::string(5, 'c');
    auto atBlank = lines(NormalizeMessageText(words));
    ASSERT_EQ(atBlank.size(), 2u);
    EXPECT_EQ(atBlank[0], std::string(990, 'a') + " ");
    EXPECT_EQ(atBlank[1], std::string(20, 'b') + " ." + std::string(5, 'c'));
}

TEST(EmbeddedImages, ReferencesInsideTagsOnly) {
    std::vector<AttachmentRef> attachments{{"/tmp/pics/logo.png", "logo.png", false},
                                           {"/tmp/a.pdf", "a.pdf", false}};
    std::string html = "<p>See logo.png</p><img src=\"C:\\pics\\logo.png\"> and a.pdf attached";
    EXPECT_TRUE(MarkEmbeddedImages(html, true, attachments));
    EXPECT_EQ(html, "<p>See logo.png</p><img src=\"cid:logo.png\"> and a.pdf attached");
    EXPECT_TRUE(attachments[0].embedded);
    EXPECT_FALSE(attachments[1].embedded);

    std::string plain = "<img src=\"logo.png\">";
    std::vector<AttachmentRef> again{{"logo.png", "logo.png", false}};
    EXPECT_FALSE(MarkEmbeddedImages(plain, false, again));
    // A tag with no attribute "=" before the name is left alone.
    std::string bare = "<logo.png>";
    EXPECT_FALSE(MarkEmbeddedImages(bare, true, again));
    EXPECT_EQ(bare, "<logo.png>");
}

}  // namespace
}  // namespace tds::mail
