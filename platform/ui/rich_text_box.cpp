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

const std::string& RichTextBox::Text() const {
    return d_.text;
}
const std::string& RichTextBox::TextRTF() const {
    return d_.rtf;
}
bool RichTextBox::Locked() const {
    return d_.locked;
}
void RichTextBox::Locked(bool v) {
    d_.locked = v;
}
int RichTextBox::SelStart() const {
    return d_.selStart;
}
void RichTextBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selStart = std::min(v, size(d_.text));
    d_.selLength = 0;
}
int RichTextBox::SelLength() const {
    return d_.selLength;
}
void RichTextBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selLength = std::min(v, size(d_.text) - std::min(d_.selStart, size(d_.text)));
}

void RichTextBox::setBoth(std::string text, std::string rtf) {
    bool changed = text != d_.text || rtf != d_.rtf;
    d_.text = std::move(text);
    d_.rtf = std::move(rtf);
    d_.selStart = 0;
    d_.selLength = 0;
    if (changed) raise(onChange);
}

void RichTextBox::Text(std::string v) {
    std::string rtf = plainTextToRtf(v);
    setBoth(std::move(v), std::move(rtf));
}

void RichTextBox::TextRTF(std::string rtf) {
    if (rtf.rfind("{\\rtf", 0) != 0) {
        // Not a document: taken as plain text, as the control does.
        Text(std::move(rtf));
        return;
    }
    std::string text = rtfToPlainText(rtf);
    setBoth(std::move(text), std::move(rtf));
}

void RichTextBox::LoadFile(const std::string& path, int fileType) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vb::VbError(vb::kPathFileAccessError, "Path/File access error");
    std::ostringstream content;
    content << in.rdbuf();
    if (fileType == 1) {
        Text(content.str());
    } else {
        TextRTF(content.str());
    }
}

int RichTextBox::Find(const std::string& text, int start) {
    if (text.empty() || start < 0 || start >= size(d_.text)) return -1;
    auto it =
        std::search(d_.text.begin() + start, d_.text.end(), text.begin(), text.end(),
                    [](unsigned char x, unsigned char y) { return lowerChar(x) == lowerChar(y); });
    if (it == d_.text.end()) return -1;
    d_.selStart = static_cast<int>(it - d_.text.begin());
    d_.selLength = size(text);
    return d_.selStart;
}

void RichTextBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) { typeAtCaret(piece); });
    });
}

void RichTextBox::typeAtCaret(const std::string& piece) {
    if (d_.locked) return;
    TextBoxData edit;
    edit.text = d_.text;
    edit.selStart = d_.selStart;
    edit.selLength = d_.selLength;
    if (!replaceSelection(edit, piece)) return;
    d_.text = edit.text;
    d_.rtf = plainTextToRtf(d_.text);
    d_.selStart = edit.selStart;
    d_.selLength = 0;
    raise(onChange);
}

void RichTextBox::userKey(int, int keyAscii, int) {
    if (keyAscii == vbKeyReturn) typeAtCaret("\r\n");
}

}  // namespace tds::ui
