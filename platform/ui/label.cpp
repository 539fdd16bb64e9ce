/*
 * Keeps a label's caption and layout settings in its property record; a caption write raises
 * Change if the text differs, and an alignment outside the known range is refused.
 */
#include "platform/ui/label.h"

#include <utility>

namespace tds::ui {

const std::string& Label::Caption() const {
    return properties_.caption;
}
void Label::Caption(std::string v) {
    // Also ends the recursion when a Change handler writes the same caption back.
    if (v == properties_.caption) return;
    properties_.caption = std::move(v);
    raise(onChange);
}
int Label::Alignment() const {
    return properties_.alignment;
}
void Label::Alignment(int v) {
    if (v < vbLeftJustify || v > vbCenter)
        throw vb::VbError(kInvalidPropertyValue, "Invalid property value");
    properties_.alignment = v;
}
bool Label::AutoSize() const {
    return properties_.autoSize;
}
void Label::AutoSize(bool v) {
    properties_.autoSize = v;
}
bool Label::WordWrap() const {
    return properties_.wordWrap;
}
void Label::WordWrap(bool v) {
    properties_.wordWrap = v;
}
int Label::BorderStyle() const {
    return properties_.borderStyle;
}
void Label::BorderStyle(int v) {
    properties_.borderStyle = v;
}

}  // namespace tds::ui
