// Frames and picture boxes.
#include "platform/ui/containers.h"

#include "platform/ui/control_support.h"

namespace tds::ui {

using namespace detail;

const std::string& Frame::Caption() const {
    return d_.caption;
}
void Frame::Caption(std::string v) {
    d_.caption = std::move(v);
}
int Frame::BorderStyle() const {
    return d_.borderStyle;
}
void Frame::BorderStyle(int v) {
    d_.borderStyle = v;
}

int PictureBox::Align() const {
    return d_.align;
}
void PictureBox::Align(int v) {
    if (v < vbAlignNone || v > vbAlignRight) throw invalidPropertyValue();
    d_.align = v;
}
int PictureBox::BorderStyle() const {
    return d_.borderStyle;
}
void PictureBox::BorderStyle(int v) {
    d_.borderStyle = v;
}
bool PictureBox::AutoRedraw() const {
    return d_.autoRedraw;
}
void PictureBox::AutoRedraw(bool v) {
    d_.autoRedraw = v;
}
const std::string& PictureBox::Picture() const {
    return d_.picture;
}
void PictureBox::Picture(std::string path) {
    d_.picture = std::move(path);
}
void PictureBox::Cls() {
    Refresh();
}

}  // namespace tds::ui
