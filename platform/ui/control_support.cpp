// What the controls' own code shares.
#include "platform/ui/control_support.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/form.h"
#include "platform/vb/utf8.h"

namespace tds::ui::detail {

// Supplies the errors, text comparisons and typing loop that the controls are built on. The error
// functions return the error rather than throw it, so the caller writes the throw;
// requireAlignment throws by itself. Both comparisons fold case through lowerChar, so search and
// sort order agree on which letters are equal. typeCharacters walks a text from left to right and
// offers each character to the form, the control and then the caller's insert.
vb::VbError invalidPropertyValue() {
    return vb::VbError(kInvalidPropertyValue, "Invalid property value");
}
vb::VbError invalidArrayIndex() {
    return vb::VbError(kInvalidPropertyArrayIndex, "Invalid property array index");
}
vb::VbError invalidCall() {
    return vb::VbError(vb::kInvalidProcedureCall, "Invalid procedure call or argument");
}

int textLength(const std::string& s) {
    return static_cast<int>(s.size());
}

int lowerChar(unsigned char c) {
    return std::tolower(c);
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return lowerChar(x) == lowerChar(y);
           });
}

bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return lowerChar(x) < lowerChar(y); });
}

void requireAlignment(int v) {
    if (v < vbLeftJustify || v > vbCenter) throw invalidPropertyValue();
}

void typeCharacters(Control& control, const std::string& text,
                    const std::function<void(const std::string&)>& insert) {
    Form* form = control.parentForm();
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // A two-byte character at index 3 gives end 5: bytes 3 and 4 go in as one piece and
            // the loop resumes at 5.
            const std::size_t end = vb::Utf8CharacterEnd(text, i);
            insert(text.substr(i, end - i));
            i = end;
            continue;
        }
        int ascii = byte;
        if (form && form->KeyPreview() && form->onKeyPress) form->onKeyPress(ascii);
        if (ascii != 0 && control.onKeyPress) control.onKeyPress(ascii);
        if (ascii > 0 && ascii < 0x80) insert(std::string(1, static_cast<char>(ascii)));
        ++i;
    }
}

}  // namespace tds::ui::detail
