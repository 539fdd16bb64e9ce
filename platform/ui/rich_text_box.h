#pragma once
// The rich text box, and the plain text of RTF documents. See control.h for
// the conventions every control follows.
#include <functional>
#include <string>

#include "platform/ui/control.h"

namespace tds::ui {

struct RichTextBoxData {
    std::string text;
    std::string rtf;
    bool locked = false;
    int selStart = 0;
    int selLength = 0;
};

// A rich text box: the plain Text and the RTF document behind it.
class RichTextBox : public StatefulControl<RichTextBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "RichTextBox"; }
    // Its text runs over several lines: Enter is a new line at the caret.
    bool takesEnter() const override { return true; }

    const std::string& Text() const;
    // Replaces the document by plain text (paragraphs at line breaks); fires Change.
    void Text(std::string v);
    const std::string& TextRTF() const;
    // Replaces the document; Text becomes its plain text. Fires Change.
    void TextRTF(std::string rtf);
    bool Locked() const;
    void Locked(bool v);
    int SelStart() const;
    void SelStart(int v);
    int SelLength() const;
    void SelLength(int v);
    // Reads a file: fileType 0 (rtfRTF) an RTF document, 1 (rtfText) plain
    // text. Error 75 when it cannot be read.
    void LoadFile(const std::string& path, int fileType = 0);
    // Finds `text` from `start` (letter case ignored); selects it and returns
    // its position, or -1.
    int Find(const std::string& text, int start = 0);

    std::function<void()> onChange;

    void typeText(const std::string& text);

  protected:
    void userKey(int keyCode, int keyAscii, int shift) override;

  private:
    void setBoth(std::string text, std::string rtf);
    // Puts a typed piece in place of the selection, unless the box is locked.
    void typeAtCaret(const std::string& piece);
};

// The plain text of an RTF document: paragraphs and line breaks become CR LF,
// tabs a tab, escaped and Unicode characters UTF-8; font, colour and style
// tables, pictures and other destinations are skipped. Never fails: malformed
// input gives what could be read.
std::string rtfToPlainText(const std::string& rtf);
// A minimal RTF document holding `text` (CR LF or LF ends a paragraph).
std::string plainTextToRtf(const std::string& text);

}  // namespace tds::ui
