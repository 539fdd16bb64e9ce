// The text box: its text, caret and selection, and a person's typing.
#include "platform/ui/text_box.h"

#include "platform/ui/control_support.h"
#include "platform/ui/form.h"
#include "platform/ui/text_editing.h"

namespace tds::ui {

using namespace detail;

// Holds a text with its caret and selection and raises Change when an edit alters the text.
// Assignments from code write directly, while typed characters pass through typeInto, which
// applies Locked and MaxLength. typeText and enterText first move the focus to the box and type
// nothing if that fails. The editing helpers work on properties_ and report whether the text
// changed, and that result decides whether Change is raised.
TextBox::TextBox(Form* form, std::string name, int index)
    : StatefulControl(form, std::move(name), index) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

void TextBox::Text(std::string v) {
    // Reset before the comparison, so assigning the same text still moves the caret to the start.
    properties_.selStart = 0;
    properties_.selLength = 0;
    if (v == properties_.text) return;
    properties_.text = std::move(v);
    raise(onChange);
}

void TextBox::MaxLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    properties_.maxLength = v;
}

void TextBox::Alignment(int v) {
    requireAlignment(v);
    properties_.alignment = v;
}

void TextBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    properties_.selStart = std::min(v, textLength(properties_.text));
    // Moving the caret drops the selection, so set SelStart before SelLength.
    properties_.selLength = 0;
}

void TextBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    // In "Hello" with SelStart 3, a length of 9 becomes 2.
    properties_.selLength =
        std::min(v, textLength(properties_.text) -
                        std::min(properties_.selStart, textLength(properties_.text)));
}

std::string TextBox::SelText() const {
    // substr throws when the start lies past the end; a length that runs past the end is merely
    // cut short.
    int start = std::clamp(properties_.selStart, 0, textLength(properties_.text));
    return properties_.text.substr(static_cast<std::size_t>(start),
                                   static_cast<std::size_t>(properties_.selLength));
}

void TextBox::SelText(const std::string& v) {
    // Skips typeInto, so code can replace the selection whatever Locked and MaxLength say.
    if (replaceSelection(properties_, v)) raise(onChange);
}

void TextBox::insertTyped(char c) {
    if (typeInto(properties_, std::string(1, c))) raise(onChange);
}

void TextBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) {
            // Single characters go through the virtual insertTyped, so a derived control can
            // filter them; longer pieces are accepted or refused whole.
            if (piece.size() == 1) {
                insertTyped(piece[0]);
            } else if (typeInto(properties_, piece)) {
                raise(onChange);
            }
        });
    });
}

void TextBox::enterText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        // With everything selected, the first accepted piece replaces the old text and the later
        // ones follow it.
        properties_.selStart = 0;
        properties_.selLength = textLength(properties_.text);
        // Empty text has no pieces to type, so the deletion is done here, with its own check of
        // the lock.
        if (text.empty()) {
            if (!properties_.locked && replaceSelection(properties_, "")) raise(onChange);
            return;
        }
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (piece.size() == 1) {
                insertTyped(piece[0]);
            } else if (typeInto(properties_, piece)) {
                raise(onChange);
            }
        });
    });
}

void TextBox::userKey(int keyCode, int keyAscii, int shift) {
    if (keyAscii == vbKeyReturn && properties_.multiLine) {
        if (typeInto(properties_, "\r\n")) raise(onChange);
        return;
    }
    // Caret movement returns false, so it raises no Change.
    if (editKey(properties_, keyCode, keyAscii)) raise(onChange);
}

}  // namespace tds::ui
