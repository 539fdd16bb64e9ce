#include "platform/ui/label.h"

#include <utility>

namespace tds::ui {

const std::string& Label::Caption() const {
    return d_.caption;
}
void Label::Caption(std::string v) {
    if (v == d_.caption) return;
    d_.caption = std::move(v);
    raise(onChange);
}
int Label::Alignment() const {
    return d_.alignment;
}
void Label::Alignment(int v) {
    if (v < vbLeftJustify || v > vbCenter)
        throw vb::VbError(kInvalidPropertyValue, "Invalid property value");
    d_.alignment = v;
}
bool Label::AutoSize() const {
    return d_.autoSize;
}
void Label::AutoSize(bool v) {
    d_.autoSize = v;
}
bool Label::WordWrap() const {
    return d_.wordWrap;
}
void Label::WordWrap(bool v) {
    d_.wordWrap = v;
}
int Label::BorderStyle() const {
    return d_.borderStyle;
}
void Label::BorderStyle(int v) {
    d_.borderStyle = v;
}

}  // namespace tds::ui
