#pragma once
// The system clipboard's text, as VB's Clipboard object offers it. One
// clipboard for the whole process. Where a desktop frontend runs, it installs
// the desktop's clipboard here (setClipboardStore): what the grids copy goes
// to other programs, and what other programs copied is what the grids
// paste. Without one (the headless driver, the tests of the model) the text
// stays in the process, put there as a person's copy would.
#include <functional>
#include <optional>
#include <string>

namespace tds::ui {

// The text on the clipboard, "" when it holds none.
std::string clipboardText();
bool clipboardHasText();
void setClipboardText(std::string text);
void clearClipboard();

// Where the clipboard's text is kept: `read` gives the text (nullopt when the
// clipboard holds none), `write` puts a text there (nullopt empties it).
struct ClipboardStore {
    std::function<std::optional<std::string>()> read;
    std::function<void(std::optional<std::string>)> write;
};
// Installs the desktop's clipboard; an empty store goes back to the process's own.
void setClipboardStore(ClipboardStore store);

}  // namespace tds::ui
