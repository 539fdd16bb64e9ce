#pragma once
// What the mail client puts on the wire: base64 of byte blocks and texts, the
// decoder of the server's login prompts, header words (RFC 2047, B encoding),
// UU lines, the normalised message text and the marking of images that an
// HTML message embeds.
//
// Texts are byte strings. What the employer types (sender name, subject,
// message) reaches the client as UTF-8, and goes out as typed: in ISO-8859-1
// when every character of it is in that character set, else in UTF-8, and
// labelled with the set it is sent in. Bytes that are not UTF-8 are taken as
// single-byte characters of ISO-8859-1, as they are. A text is "8-bit" when
// any byte is above 126.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tds::mail {

inline constexpr std::size_t kBase64LineGroups = 19;  // 76 characters a line
inline constexpr std::size_t kBase64Block = 11400;    // 200 full lines of input
inline constexpr std::size_t kUULineBytes = 45;       // "M" lines
inline constexpr std::size_t kUULineLimit = 63;
inline constexpr std::size_t kHeaderWordChunk = 42;
inline constexpr std::size_t kMessageLineLimit = 998;

bool is8Bit(std::string_view text);

// Base64 with CR LF after every 76 characters and at the end; never empty
// for a non-empty block.
std::string EncodeBase64Bytes(std::string_view block);
// "" for "", else the base64 of the text ending in CR LF.
std::string EncodeBase64String(std::string_view text);
// Groups of four; "=" ends its group; a character outside the alphabet
// (blank, CR, LF, ...) gives "".
std::string DecodeBase64String(std::string_view str2Decode);

// The text in ISO-8859-1, one byte a character, when it is UTF-8 whose every
// character is in that set (or plain ASCII); nothing otherwise.
std::optional<std::string> latin1Text(std::string_view text);

// A text as it goes on the wire and the character set it is sent in:
// "iso-8859-1" or "utf-8" (see above).
struct WireText {
    std::string bytes;
    std::string charset;
};
WireText wireText(std::string_view text);

// A header text: 8-bit texts become encoded words of at most 42 characters
// each, labelled with their character set and folded with CR LF TAB; a word
// ends at a character boundary, and a UTF-8 word holds at most 45 bytes so
// that it stays within 75 characters. Plain texts are returned as they are,
// or in double quotes with `quote` (a display name), where quotes and
// back-slashes inside are escaped so the name cannot end early.
std::string EncodeHeaderText(std::string_view text, bool quote);

// One UU line without its line end; "" for a block over 63 bytes.
std::string EncodeUULine(std::string_view block);

// The message text as it goes on the wire: every line end (CR LF, a lone CR
// or a lone LF) becomes CR LF, a line beginning with "." gets a second ".",
// and lines over 998 bytes are wrapped at the last blank (or cut, never
// inside a UTF-8 character).
std::string NormalizeMessageText(std::string_view text);

struct AttachmentRef {
    std::string path;
    std::string name;       // the part of the path after the last "/" or "\"
    bool embedded = false;  // an image the HTML message shows in place
};

// In an HTML message, a reference to an attachment's file inside a tag's
// attribute becomes "cid:" + the file name, and the attachment is marked as
// embedded. Returns whether any reference was replaced.
bool MarkEmbeddedImages(std::string& message, bool asHtml, std::vector<AttachmentRef>& attachments);

}  // namespace tds::mail
