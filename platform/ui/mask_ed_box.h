#pragma once
// The masked edit box. See control.h for the conventions every control follows.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tds::ui {

struct TextBoxData;

struct MaskEdBoxData {
    std::string mask;
    std::string promptChar = "_";
    std::string text;  // with literals and prompts when masked
    int maxLength = 0;
    int selStart = 0;
    int selLength = 0;
    bool locked = false;
};

// A masked edit box. Mask characters: # digit, 9 optional digit, ? letter,
// A letter or digit, a optional letter or digit, & any character, C optional
// any character, > upper case and < lower case for what follows, \ takes the
// next character literally; every other character is a literal shown as is.
class MaskEdBox : public StatefulControl<MaskEdBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "MaskEdBox"; }

    const std::string& Mask() const { return properties_.mask; }
    // A new mask shows an empty entry (prompts and literals).
    void Mask(std::string v);
    char PromptChar() const {
        return properties_.promptChar.empty() ? '_' : properties_.promptChar[0];
    }
    void PromptChar(char c);
    // The text with literals and prompt characters.
    const std::string& Text() const { return properties_.text; }
    // Error 380 unless `v` fits the mask (literals in place, prompt characters
    // for unfilled places); "" empties the entry. Fires Change when it changes.
    void Text(std::string v);
    // What was typed into the places, without literals and prompts.
    std::string ClipText() const;
    int MaxLength() const { return properties_.maxLength; }
    void MaxLength(int v) { properties_.maxLength = v; }
    bool Locked() const { return properties_.locked; }
    void Locked(bool v) { properties_.locked = v; }
    int SelStart() const { return properties_.selStart; }
    void SelStart(int v);  // clears the selection
    int SelLength() const { return properties_.selLength; }
    void SelLength(int v);  // clamps to the text after SelStart

    std::function<void()> onChange;

    // A person types at the caret: each character goes into the next place
    // that accepts it, skipping literals; a character no place takes is
    // refused, and the box keeps its text and its selection. Typed over a
    // selection (the whole entry, as Tab or Ctrl+A leaves it), the
    // selection's places are emptied first and the typing starts at its
    // first place; Backspace and Delete empty them too.
    void typeText(const std::string& text);
    // A person pastes `text` at the caret (Ctrl+V, the box's menu):
    // the selection's places are emptied and each character of the text
    // goes in as a typed one would, by the same rule, so "15/06/2015" and
    // "15062015" both fill a date; no KeyPress is raised, as none is for a
    // paste. A text no character of which has a place ("abc" into a date)
    // is refused whole: the box keeps its text. An empty text (a cut) only
    // empties the selection's places.
    void paste(const std::string& text);
    // A person clears the entry and types `text`.
    void enterText(const std::string& text);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;

  private:
    struct Slot {
        char kind;     // 0 literal, else the mask character
        char literal;  // the literal shown
        int caseRule;  // 0 as typed, 1 upper, 2 lower
    };
    std::vector<Slot> slots() const;
    static bool accepts(const Slot& slot, char c);
    // Where a person's character goes from the caret `at` (a selection typed
    // over starts at its first place): the literal standing there, stepped
    // over, or the next place that accepts it. The place, or -1 for none.
    int placeFor(char c, int at) const;
    std::string emptyText() const;
    // One character (a piece of text in a box without a mask) put at the
    // caret by a person, typed or pasted: the box's one input rule.
    void putPiece(const std::string& piece);
    // A box without a mask edits as a text box: its entry as one, and back.
    TextBoxData plainEntry() const;
    void keepPlainEntry(const TextBoxData& edit);
    // Empties the selected places (a masked entry) and ends the selection,
    // the caret at its start; whether the text changed.
    bool clearSelection();
};

}  // namespace tds::ui
