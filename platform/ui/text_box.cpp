// The text box: its text, caret and selection, and a person's typing.
#include "platform/ui/text_box.h"

#include "platform/ui/control_support.h"
#include "platform/ui/form.h"
#include "platform/ui/text_editing.h"

namespace tds::ui {

using namespace detail;

TextBox::TextBox(Form* form, std::string name, int index)
    : StatefulControl(form, std::move(name), index) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

void TextBox::Text(std::string v) {
    d_.selStart = 0;
    d_.selLength = 0;
    if (v == d_.text) return;
    d_.text = std::move(v);
    raise(onChange);
}

void TextBox::MaxLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.maxLength = v;
}

void TextBox::Alignment(int v) {
    requireAlignment(v);
    d_.alignment = v;
}

void TextBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selStart = std::min(v, size(d_.text));
    d_.selLength = 0;
}

void TextBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    d_.selLength = std::min(v, size(d_.text) - std::min(d_.selStart, size(d_.text)));
}

std::string TextBox::SelText() const {
    int start = std::clamp(d_.selStart, 0, size(d_.text));
    return d_.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(d_.selLength));
}

void TextBox::SelText(const std::string& v) {
    if (replaceSelection(d_, v)) raise(onChange);
}

void TextBox::insertTyped(char c) {
    if (typeInto(d_, std::string(1, c))) raise(onChange);
}

void TextBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (piece.size() == 1) {
                insertTyped(piece[0]);
            } else if (typeInto(d_, piece)) {
                raise(onChange);
            }
        });
    });
}

void TextBox::enterText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        d_.selStart = 0;
        d_.selLength = size(d_.text);
        if (text.empty()) {
            if (!d_.locked && replaceSelection(d_, "")) raise(onChange);
            return;
        }
        typeCharacters(*this, text, [this](const std::string& piece) {
            if (piece.size() == 1) {
                insertTyped(piece[0]);
            } else if (typeInto(d_, piece)) {
                raise(onChange);
            }
        });
    });
}

void TextBox::userKey(int keyCode, int keyAscii, int shift) {
    if (keyAscii == vbKeyReturn && d_.multiLine) {
        if (typeInto(d_, "\r\n")) raise(onChange);
        return;
    }
    if (editKey(d_, keyCode, keyAscii)) raise(onChange);
}

}  // namespace tds::ui
