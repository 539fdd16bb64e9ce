// The process-wide clipboard text.
#include "platform/ui/clipboard.h"

#include <optional>

namespace tds::ui {

namespace {
std::optional<std::string>& slot() {
    static std::optional<std::string> text;
    return text;
}
}  // namespace

std::string clipboardText() {
    return slot().value_or(std::string());
}

bool clipboardHasText() {
    return slot().has_value();
}

void setClipboardText(std::string text) {
    slot() = std::move(text);
}

void clearClipboard() {
    slot().reset();
}

}  // namespace tds::ui
