// The process-wide clipboard text, or the desktop's where a frontend installed it.
#include "platform/ui/clipboard.h"

namespace tds::ui {

namespace {
// Sends each read and write of the clipboard text to the installed store's function where one is
// set, else to a text held in this process.
std::optional<std::string>& slot() {
    static std::optional<std::string> text;
    return text;
}

ClipboardStore& store() {
    static ClipboardStore installed;
    return installed;
}

std::optional<std::string> read() {
    if (store().read) return store().read();
    return slot();
}

void write(std::optional<std::string> text) {
    if (store().write)
        store().write(std::move(text));
    else
        slot() = std::move(text);
}
}  // namespace

std::string clipboardText() {
    return read().value_or(std::string());
}

// In the process's own slot an empty text still counts as held: after setClipboardText("") this is
// true, after clearClipboard() false.
bool clipboardHasText() {
    return read().has_value();
}

void setClipboardText(std::string text) {
    write(std::move(text));
}

void clearClipboard() {
    write(std::nullopt);
}

void setClipboardStore(ClipboardStore s) {
    store() = std::move(s);
}

}  // namespace tds::ui
