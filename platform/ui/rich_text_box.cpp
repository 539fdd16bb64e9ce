// The rich text box: its plain text and RTF document, files and search.
#include "platform/ui/rich_text_box.h"

#include <fstream>
#include <sstream>

#include "platform/ui/control_support.h"
#include "platform/ui/form.h"
#include "platform/ui/text_box.h"
#include "platform/ui/text_editing.h"

namespace tds::ui {

using namespace detail;

// Keeps one document in two forms, plain text and RTF, with a caret and selection that count
// positions in the plain text. Assigning either form derives the other and passes both to setBoth,
// which puts the caret at the start; LoadFile goes through the same two setters. Typed pieces and
// Enter meet in typeAtCaret, which edits the plain text with the shared text box routine and then
// rebuilds the RTF from it. Change is raised once both forms agree.
const std::string& RichTextBox::Text() const {
    return properties_.text;
}
const std::string& RichTextBox::TextRTF() const {
    return properties_.rtf;
}
bool RichTextBox::Locked() const {
    return properties_.locked;
}
void RichTextBox::Locked(bool v) {
    properties_.locked = v;
}
int RichTextBox::SelStart() const {
    return properties_.selStart;
}
void RichTextBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    // Stops the caret at the end of the text: 10 on a text of length 4 gives 4.
    properties_.selStart = std::min(v, textLength(properties_.text));
    properties_.selLength = 0;
}
int RichTextBox::SelLength() const {
    return properties_.selLength;
}
void RichTextBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    // The inner minimum keeps the remaining length from going negative. With a text of length 10
    // and SelStart 7, a length of 5 becomes 3.
    properties_.selLength =
        std::min(v, textLength(properties_.text) -
                        std::min(properties_.selStart, textLength(properties_.text)));
}

void RichTextBox::setBoth(std::string text, std::string rtf) {
    // Compared before the moves below overwrite the old values. Equal content still resets the
    // caret but raises no Change.
    bool changed = text != properties_.text || rtf != properties_.rtf;
    properties_.text = std::move(text);
    properties_.rtf = std::move(rtf);
    properties_.selStart = 0;
    properties_.selLength = 0;
    if (changed) raise(onChange);
}

void RichTextBox::Text(std::string v) {
    // Converted in its own statement because v is moved away in the next one.
    std::string rtf = plainTextToRtf(v);
    setBoth(std::move(v), std::move(rtf));
}

void RichTextBox::TextRTF(std::string rtf) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (rtf.rfind("{\\rtf", 0) != 0) {
        // Not a document: taken as plain text, as the control does.
        Text(std::move(rtf));
        return;
    }
    std::string text = rtfToPlainText(rtf);
    setBoth(std::move(text), std::move(rtf));
}

void RichTextBox::LoadFile(const std::string& path, int fileType) {
    // Binary mode keeps CR LF pairs as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vb::VbError(vb::kPathFileAccessError, "Path/File access error");
    std::ostringstream content;
    content << in.rdbuf();
    // Any type other than 1 is tried as RTF, and TextRTF itself falls back to plain text when the
    // prefix is absent.
    if (fileType == 1) {
        Text(content.str());
    } else {
        TextRTF(content.str());
    }
}

int RichTextBox::Find(const std::string& text, int start) {
    // A failed search, here or below, leaves the selection as it was.
    if (text.empty() || start < 0 || start >= textLength(properties_.text)) return -1;
    auto it = std::search(
        properties_.text.begin() + start, properties_.text.end(), text.begin(), text.end(),
        [](unsigned char x, unsigned char y) { return lowerChar(x) == lowerChar(y); });
    if (it == properties_.text.end()) return -1;
    // Measured from the start of the text, not from `start`: finding "LO" in "Hello" gives 3, with
    // a selection length of 2.
    properties_.selStart = static_cast<int>(it - properties_.text.begin());
    properties_.selLength = textLength(text);
    return properties_.selStart;
}

void RichTextBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) { typeAtCaret(piece); });
    });
}

void RichTextBox::typeAtCaret(const std::string& piece) {
    // Checked here because replaceSelection does not look at the lock.
    if (properties_.locked) return;
    // A temporary text box state, so that the shared replaceSelection can do the edit.
    TextBoxData edit;
    edit.text = properties_.text;
    edit.selStart = properties_.selStart;
    edit.selLength = properties_.selLength;
    if (!replaceSelection(edit, piece)) return;
    properties_.text = edit.text;
    properties_.rtf = plainTextToRtf(properties_.text);
    properties_.selStart = edit.selStart;
    properties_.selLength = 0;
    raise(onChange);
}

void RichTextBox::userKey(int, int keyAscii, int) {
    // CR and LF go in as one piece, so Enter raises a single Change.
    if (keyAscii == vbKeyReturn) typeAtCaret("\r\n");
}

}  // namespace tds::ui
