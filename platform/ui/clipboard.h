#pragma once
// The system clipboard's text, as VB's Clipboard object offers it. One
// clipboard for the whole process; a desktop driver mirrors it to the real one,
// tests set it as a person's copy would.
#include <string>

namespace tds::ui {

// The text on the clipboard, "" when it holds none.
std::string clipboardText();
bool clipboardHasText();
void setClipboardText(std::string text);
void clearClipboard();

}  // namespace tds::ui
