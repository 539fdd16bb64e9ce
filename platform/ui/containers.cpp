// Frames and picture boxes.
#include "platform/ui/containers.h"

#include "platform/ui/control_support.h"

namespace tds::ui {

using namespace detail;

// Reads and writes the properties of frames and picture boxes in their properties_ struct, which
// StatefulControl saves and restores with the design.
const std::string& Frame::Caption() const {
    return properties_.caption;
}
void Frame::Caption(std::string v) {
    properties_.caption = std::move(v);
}
int Frame::BorderStyle() const {
    return properties_.borderStyle;
}
void Frame::BorderStyle(int v) {
    properties_.borderStyle = v;
}

int PictureBox::Align() const {
    return properties_.align;
}
void PictureBox::Align(int v) {
    // Checked before storing, so a value outside 0 to 4 raises and leaves the docking as it was.
    if (v < vbAlignNone || v > vbAlignRight) throw invalidPropertyValue();
    properties_.align = v;
}
int PictureBox::BorderStyle() const {
    return properties_.borderStyle;
}
void PictureBox::BorderStyle(int v) {
    properties_.borderStyle = v;
}
bool PictureBox::AutoRedraw() const {
    return properties_.autoRedraw;
}
void PictureBox::AutoRedraw(bool v) {
    properties_.autoRedraw = v;
}
const std::string& PictureBox::Picture() const {
    return properties_.picture;
}
void PictureBox::Picture(std::string path) {
    properties_.picture = std::move(path);
}
// Only counts a repaint request; the Picture path stays set.
void PictureBox::Cls() {
    Refresh();
}

}  // namespace tds::ui
