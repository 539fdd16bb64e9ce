#pragma once
// What the mail client puts on the wire: base64 of byte blocks and texts, the
// decoder of the server's login prompts, header words (RFC 2047, B encoding,
// labelled ISO-8859-1), UU lines, the normalised message text and the marking
// of images that an HTML message embeds.
//
// Texts are byte strings: one character is one byte of the system's
// single-byte code page. A text is "8-bit" when any byte is above 126.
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

// A header text: 8-bit texts become encoded words of 42 characters each,
// folded with CR LF TAB; plain texts are returned as they are, or in double
// quotes with `quote` (a display name), where quotes and back-slashes inside
// are escaped so the name cannot end early.
std::string EncodeHeaderText(std::string_view text, bool quote);

// One UU line without its line end; "" for a block over 63 bytes.
std::string EncodeUULine(std::string_view block);

// The message text as it goes on the wire: every line end (CR LF, a lone CR
// or a lone LF) becomes CR LF, a line beginning with "." gets a second ".",
// and lines over 998 characters are wrapped at the last blank (or cut).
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
