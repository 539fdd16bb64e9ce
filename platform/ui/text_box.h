#pragma once
// The text box. See control.h for the conventions every control follows.
#include <functional>
#include <string>

#include "platform/ui/control.h"

namespace tds::ui {

struct TextBoxData {
    std::string text;
    int maxLength = 0;  // 0: no limit
    bool locked = false;
    int alignment = vbLeftJustify;
    bool multiLine = false;
    std::string passwordChar;
    int selStart = 0;
    int selLength = 0;
};

// The text editing shared by text boxes and editable combo boxes: caret and
// selection, typing with KeyPress, MaxLength and Locked, Backspace and Delete.
class TextBox : public StatefulControl<TextBoxData> {
  public:
    TextBox(Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "TextBox"; }
    bool usableDuringRun() const override { return true; }
    bool takesEnter() const override { return properties_.multiLine; }

    const std::string& Text() const { return properties_.text; }
    // Fires Change when the text changes; the caret goes to the start.
    void Text(std::string v);
    int MaxLength() const { return properties_.maxLength; }
    void MaxLength(int v);
    bool Locked() const { return properties_.locked; }
    void Locked(bool v) { properties_.locked = v; }
    int Alignment() const { return properties_.alignment; }
    void Alignment(int v);
    bool MultiLine() const { return properties_.multiLine; }
    void MultiLine(bool v) { properties_.multiLine = v; }
    const std::string& PasswordChar() const { return properties_.passwordChar; }
    void PasswordChar(std::string v) { properties_.passwordChar = std::move(v); }
    int SelStart() const { return properties_.selStart; }
    void SelStart(int v);  // clamps to the text; clears the selection
    int SelLength() const { return properties_.selLength; }
    void SelLength(int v);  // clamps to the text after SelStart
    std::string SelText() const;
    void SelText(const std::string& v);  // replaces the selection (fires Change)

    std::function<void()> onChange;

    // A person types `text` at the caret, one KeyPress per character; a
    // handler that sets KeyAscii to 0 swallows the character.
    void typeText(const std::string& text);
    // A person selects everything and types `text` over it.
    void enterText(const std::string& text);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;
    // Inserts one typed character when the control accepts it.
    virtual void insertTyped(char c);
};

}  // namespace tds::ui
