// The masked edit box: what each place of the mask takes, and a person's typing.
#include "platform/ui/mask_ed_box.h"

#include <cctype>

#include "platform/ui/control_support.h"
#include "platform/ui/form.h"
#include "platform/ui/text_box.h"
#include "platform/ui/text_editing.h"
#include "platform/vb/strings.h"
#include "platform/vb/utf8.h"

namespace tds::ui {

using namespace detail;

// Turns the mask into a list of places, each either a fixed literal or an input place with a
// character class and a case rule, and runs all editing against that list. While a mask is set,
// the text holds one character per place, with the prompt character marking an empty one, so an
// index into the places is also an index into the text. Typing and pasting go through putPiece,
// which asks placeFor where a character belongs before it changes anything. With no mask, the text
// is edited by the plain text box routines on a temporary copy. For example, ">AA-##" gives five
// places: two upper-case input places, a literal "-" and two digits.
std::vector<MaskEdBox::Slot> MaskEdBox::slots() const {
    std::vector<Slot> result;
    int caseRule = 0;
    const std::string& m = properties_.mask;
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        switch (c) {
            case '>':
                // Case marks take up no place; the rule holds for every later input place until
                // the other mark replaces it.
                caseRule = 1;
                break;
            case '<':
                caseRule = 2;
                break;
            case '\\':
                // A backslash makes the next character a literal even if it is a mask symbol, and
                // the extra step of i keeps it from being read again. A backslash at the very end
                // adds no place.
                if (i + 1 < m.size()) result.push_back(Slot{0, m[++i], 0});
                break;
            case '#':
            case '9':
            case '?':
            case 'A':
            case 'a':
            case '&':
            case 'C':
                result.push_back(Slot{c, 0, caseRule});
                break;
            default:
                result.push_back(Slot{0, c, 0});
                break;
        }
    }
    return result;
}

// Tells whether an input place takes the character. A literal has kind 0 and ends in the default,
// so it accepts nothing here; placeFor handles literals itself.
bool MaskEdBox::accepts(const Slot& slot, char c) {
    auto u = static_cast<unsigned char>(c);
    switch (slot.kind) {
        case '#':
        case '9':
            return vb::IsDigit(c);
        case '?':
            return std::isalpha(u) != 0;
        case 'A':
        case 'a':
            return std::isalnum(u) != 0;
        case '&':
        case 'C':
            // Space to "~" only, so bytes of a multi-byte character are refused.
            return u >= 32 && u < 127;
        default:
            return false;
    }
}

// Gives the text of an unfilled mask: "##/##" with prompt "_" becomes "__/__".
std::string MaskEdBox::emptyText() const {
    std::string text;
    for (const Slot& s : slots()) text += s.kind ? PromptChar() : s.literal;
    return text;
}

void MaskEdBox::Mask(std::string v) {
    properties_.mask = std::move(v);
    // The mask has to be stored first, because emptyText reads it. What was entered under the old
    // mask is discarded.
    std::string empty = properties_.mask.empty() ? std::string() : emptyText();
    properties_.selStart = 0;
    if (empty == properties_.text) return;
    properties_.text = std::move(empty);
    raise(onChange);
}

void MaskEdBox::PromptChar(char c) {
    std::string text = properties_.text;
    // The old prompt is needed to find the empty places, so the new one is stored only after the
    // loop.
    char old = PromptChar();
    if (!properties_.mask.empty()) {
        auto s = slots();
        for (std::size_t i = 0; i < s.size() && i < text.size(); ++i) {
            if (s[i].kind && text[i] == old) text[i] = c;
        }
    }
    properties_.promptChar = std::string(1, c);
    properties_.text = std::move(text);
}

// Checks and converts the whole value in the local copy before storing it, so an invalid one
// leaves text and caret untouched.
void MaskEdBox::Text(std::string v) {
    if (!properties_.mask.empty()) {
        auto s = slots();
        if (v.empty()) {
            v = emptyText();
        } else {
            // With a mask the value must include its literals: for "##/##", "12/34" passes and
            // "1234" fails. A prompt character is allowed in any input place.
            if (v.size() != s.size()) throw invalidPropertyValue();
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (!s[i].kind) {
                    if (v[i] != s[i].literal) throw invalidPropertyValue();
                } else if (v[i] != PromptChar()) {
                    if (!accepts(s[i], v[i])) throw invalidPropertyValue();
                    auto u = static_cast<unsigned char>(v[i]);
                    if (s[i].caseRule == 1) v[i] = static_cast<char>(std::toupper(u));
                    if (s[i].caseRule == 2) v[i] = static_cast<char>(std::tolower(u));
                }
            }
        }
    }
    properties_.selStart = 0;
    properties_.selLength = 0;
    // Compared after the case rules have been applied, so a value that differs only by converted
    // case raises no Change.
    if (v == properties_.text) return;
    properties_.text = std::move(v);
    raise(onChange);
}

// Returns only what was filled in: "12/3_" gives "123". Gaps are not marked, so "1_/34" gives
// "134".
std::string MaskEdBox::ClipText() const {
    if (properties_.mask.empty()) return properties_.text;
    std::string clip;
    auto s = slots();
    for (std::size_t i = 0; i < s.size() && i < properties_.text.size(); ++i) {
        if (s[i].kind && properties_.text[i] != PromptChar()) clip += properties_.text[i];
    }
    return clip;
}

void MaskEdBox::SelStart(int v) {
    if (v < 0) throw invalidPropertyValue();
    properties_.selStart = std::min(v, textLength(properties_.text));
    // Moving the caret drops the selection, so code has to set SelStart before SelLength.
    properties_.selLength = 0;
}

void MaskEdBox::SelLength(int v) {
    if (v < 0) throw invalidPropertyValue();
    // Cut so that the selection ends within the text: with 5 characters and SelStart 3, asking for
    // 10 stores 2.
    properties_.selLength = std::min(v, textLength(properties_.text) - properties_.selStart);
}

TextBoxData MaskEdBox::plainEntry() const {
    TextBoxData edit;
    edit.text = properties_.text;
    edit.maxLength = properties_.maxLength;
    edit.locked = properties_.locked;
    edit.selStart = properties_.selStart;
    edit.selLength = properties_.selLength;
    return edit;
}

// Takes back only what editing may change; maxLength and locked were passed in as limits.
void MaskEdBox::keepPlainEntry(const TextBoxData& edit) {
    properties_.text = edit.text;
    properties_.selStart = edit.selStart;
    properties_.selLength = edit.selLength;
}

void MaskEdBox::typeText(const std::string& text) {
    userAction("type into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        typeCharacters(*this, text, [this](const std::string& piece) { putPiece(piece); });
    });
}

void MaskEdBox::paste(const std::string& text) {
    userAction("paste into", [this, &text] {
        if (!parentForm()->moveFocus(this)) return;
        if (properties_.locked) return;
        if (properties_.mask.empty()) {
            putPiece(text);
            return;
        }
        // What is pasted replaces the selection, whatever its first
        // character, unless no character of it has a place.
        bool fits = text.empty();
        // A dry run that changes nothing: each character is tried at the present caret, and one
        // that fits is enough. An empty paste already counts as fitting, so it simply empties the
        // selection.
        for (std::size_t i = 0; i < text.size() && !fits;) {
            const std::size_t end = vb::Utf8CharacterEnd(text, i);
            fits = end == i + 1 && placeFor(text[i], properties_.selStart) >= 0;
            i = end;
        }
        if (!fits) return;
        // Emptying the selection raises its own Change, and each character placed afterwards
        // raises another when it alters the text.
        if (clearSelection()) raise(onChange);
        for (std::size_t i = 0; i < text.size();) {
            // A character of several bytes is one piece, which no place takes.
            const std::size_t end = vb::Utf8CharacterEnd(text, i);
            // putPiece quietly skips what does not fit, so pasting "a1" into "##" places only the
            // 1.
            putPiece(text.substr(i, end - i));
            i = end;
        }
    });
}

void MaskEdBox::putPiece(const std::string& piece) {
    if (properties_.locked) return;
    if (properties_.mask.empty()) {
        TextBoxData edit = plainEntry();
        const bool changed = typeInto(edit, piece);
        keepPlainEntry(edit);
        if (changed) raise(onChange);
        return;
    }
    if (piece.size() != 1) return;
    char c = piece[0];
    // Found before the selection is cleared. It stays valid afterwards, because clearing changes
    // the text but not the mask.
    const int at = placeFor(c, properties_.selStart);
    // A character with no place is refused before anything changes: the
    // selection it was typed over keeps what it holds.
    if (at < 0) return;
    auto s = slots();
    // Over a selection, the character goes into its first place and the
    // selection's other places are emptied.
    const bool cleared = clearSelection();
    // Typing a literal at its own place steps over it.
    if (!s[static_cast<std::size_t>(at)].kind) {
        properties_.selStart = at + 1;
        // Stepping over a literal alters no text, so Change fires only if the selection held
        // something.
        if (cleared) raise(onChange);
        return;
    }
    const Slot& slot = s[static_cast<std::size_t>(at)];
    auto u = static_cast<unsigned char>(c);
    if (slot.caseRule == 1) c = static_cast<char>(std::toupper(u));
    if (slot.caseRule == 2) c = static_cast<char>(std::tolower(u));
    // The line below indexes the text by place, so a text of another length is rebuilt as an empty
    // mask first.
    if (properties_.text.size() != s.size()) properties_.text = emptyText();
    // The caret goes just past the filled place. Typing "1234" into "##/##" puts the 3 at index 3,
    // past the literal, and ends with "12/34" and the caret at 5.
    properties_.selStart = at + 1;
    // Retyping the character already there moves the caret without a Change, unless clearing the
    // selection has altered the text.
    if (properties_.text[static_cast<std::size_t>(at)] == c && !cleared) return;
    properties_.text[static_cast<std::size_t>(at)] = c;
    raise(onChange);
}

// Replaces the whole content in two steps: one action blanks the text, then typeText runs as an
// action of its own. Change can therefore fire once for the blanking and again as characters go
// in.
void MaskEdBox::enterText(const std::string& text) {
    userAction("type into", [this] {
        if (!parentForm()->moveFocus(this)) return;
        if (properties_.locked) return;
        std::string empty = properties_.mask.empty() ? std::string() : emptyText();
        properties_.selStart = 0;
        if (properties_.text != empty) {
            properties_.text = empty;
            raise(onChange);
        }
    });
    if (!text.empty()) typeText(text);
}

void MaskEdBox::userKey(int keyCode, int keyAscii, int shift) {
    if (properties_.mask.empty()) {
        TextBoxData edit = plainEntry();
        const bool changed = editKey(edit, keyCode, keyAscii);
        keepPlainEntry(edit);
        if (changed) raise(onChange);
        return;
    }
    auto s = slots();
    int count = static_cast<int>(s.size());
    // The caret may stand after the last place, so count itself is a valid position.
    int at = std::clamp(properties_.selStart, 0, count);
    if (keyAscii == vbKeyBack || keyCode == vbKeyDelete) {
        if (properties_.locked) return;
        // Over a selection both empty its places; the caret stays at its start.
        if (properties_.selLength > 0) {
            if (clearSelection()) raise(onChange);
            return;
        }
        int place = -1;
        if (keyAscii == vbKeyBack) {
            // Backspace passes over literals to the nearest input place on the left. In "12/34"
            // with the caret at 3 it skips the "/", empties index 1 and gives "1_/34" with the
            // caret at 1.
            for (int i = at - 1; i >= 0 && place < 0; --i) {
                if (s[static_cast<std::size_t>(i)].kind) place = i;
            }
            // The caret moves even if that place is already empty, so repeated Backspace keeps
            // travelling left without raising Change.
            if (place >= 0) properties_.selStart = place;
        } else {
            // Delete searches from the caret to the right and leaves the caret where it is. Later
            // characters do not close up: "12/34" at 0 becomes "_2/34".
            for (int i = at; i < count && place < 0; ++i) {
                if (s[static_cast<std::size_t>(i)].kind) place = i;
            }
        }
        if (place < 0 || properties_.text.size() != s.size()) return;
        if (properties_.text[static_cast<std::size_t>(place)] == PromptChar()) return;
        properties_.text[static_cast<std::size_t>(place)] = PromptChar();
        raise(onChange);
        return;
    }
    // Saved before it is reset below, because the arrow keys need the old length: with start 1 and
    // length 3, Left goes to 1 and Right to 4.
    const int selected = properties_.selLength;
    if (keyCode == vbKeyLeft || keyCode == vbKeyRight || keyCode == vbKeyHome ||
        keyCode == vbKeyEnd)
        properties_.selLength = 0;
    // An arrow over a selection puts the caret at the selection's edge.
    if (keyCode == vbKeyLeft) properties_.selStart = selected > 0 ? at : std::max(0, at - 1);
    if (keyCode == vbKeyRight)
        properties_.selStart =
            selected > 0 ? std::min(count, at + selected) : std::min(count, at + 1);
    if (keyCode == vbKeyHome) properties_.selStart = 0;
    if (keyCode == vbKeyEnd) properties_.selStart = count;
}

// Returns the index where the character belongs, or -1. A literal counts only when the caret is
// right on it; otherwise the search skips literals to the next input place and goes no further.
// For "(##)" at 0, "(" gives 0, "5" gives 1 and "x" gives -1.
int MaskEdBox::placeFor(char c, int at) const {
    const auto s = slots();
    const int count = static_cast<int>(s.size());
    at = std::clamp(at, 0, count);
    if (at < count && !s[static_cast<std::size_t>(at)].kind &&
        s[static_cast<std::size_t>(at)].literal == c)
        return at;
    while (at < count && !s[static_cast<std::size_t>(at)].kind) ++at;
    return at < count && accepts(s[static_cast<std::size_t>(at)], c) ? at : -1;
}

// Empties the selected input places and reports whether any text changed. It raises no event, so
// callers can combine the clearing with their own change.
bool MaskEdBox::clearSelection() {
    const int length = properties_.selLength;
    // The selection is dropped even when the box is locked or has no mask and nothing gets
    // emptied.
    properties_.selLength = 0;
    if (length <= 0 || properties_.locked || properties_.mask.empty()) return false;
    auto s = slots();
    if (properties_.text.size() != s.size()) properties_.text = emptyText();
    bool changed = false;
    const int start = std::clamp(properties_.selStart, 0, static_cast<int>(s.size()));
    const int end = std::min(start + length, static_cast<int>(s.size()));
    for (int i = start; i < end; ++i) {
        const auto place = static_cast<std::size_t>(i);
        // Literals stay and empty places do not count as a change, so a selection of just "/"
        // returns false.
        if (!s[place].kind || properties_.text[place] == PromptChar()) continue;
        properties_.text[place] = PromptChar();
        changed = true;
    }
    properties_.selStart = start;
    return changed;
}

}  // namespace tds::ui
