// Text editing on a caret and selection.
#include "platform/ui/text_editing.h"

#include <algorithm>

#include "platform/ui/control_support.h"

namespace tds::ui::detail {

// Edits a TextBoxData in place and tells the caller whether its text changed. Insertion and
// deletion both end in replaceSelection, which treats a selection of length zero as a plain caret.
// typeInto puts the lock and length limits in front of it, and editKey turns Backspace and Delete
// into an empty replacement.
bool replaceSelection(TextBoxData& d, const std::string& with) {
    int start = std::clamp(d.selStart, 0, textLength(d.text));
    int length = std::clamp(d.selLength, 0, textLength(d.text) - start);
    std::string before = d.text;
    d.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), with);
    d.selStart = start + textLength(with);
    d.selLength = 0;
    // Replacing "a" by "a" returns false although the caret has moved.
    return d.text != before;
}

bool typeInto(TextBoxData& d, const std::string& piece) {
    if (d.locked) return false;
    // The selected part is about to go, so it does not count: 5 characters with 2 selected and a
    // limit of 5 accept a piece of 2, not 3.
    if (d.maxLength > 0 && textLength(d.text) - d.selLength + textLength(piece) > d.maxLength)
        return false;
    return replaceSelection(d, piece);
}

// Backspace, Delete and caret keys; true when the text changed.
bool editKey(TextBoxData& d, int keyCode, int keyAscii) {
    int length = textLength(d.text);
    d.selStart = std::clamp(d.selStart, 0, length);
    if (keyAscii == vbKeyBack || keyCode == vbKeyDelete) {
        if (d.locked) return false;
        if (d.selLength == 0) {
            if (keyAscii == vbKeyBack) {
                if (d.selStart == 0) return false;
                // Backspace becomes a deletion of the character before the caret: in "abc" with
                // the caret at 2, start 1 and length 1 remove "b".
                --d.selStart;
            } else if (d.selStart >= length) {
                return false;
            }
            d.selLength = 1;
        }
        return replaceSelection(d, "");
    }
    switch (keyCode) {
        case vbKeyLeft:
            d.selStart = std::max(0, d.selStart - 1);
            break;
        case vbKeyRight:
            d.selStart = std::min(length, d.selStart + 1);
            break;
        case vbKeyHome:
            d.selStart = 0;
            break;
        case vbKeyEnd:
            d.selStart = length;
            break;
        default:
            return false;
    }
    d.selLength = 0;
    return false;
}

}  // namespace tds::ui::detail
