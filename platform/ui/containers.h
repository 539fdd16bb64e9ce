#pragma once
// Frames and picture boxes: the controls that hold other controls. See
// control.h for the conventions every control follows.
#include <string>

#include "platform/ui/control.h"

namespace tds::ui {

struct FrameData {
    std::string caption;
    int borderStyle = 1;
};

class Frame : public StatefulControl<FrameData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "Frame"; }
    bool focusable() const override { return false; }
    const std::string& Caption() const;
    void Caption(std::string v);
    // 1: the frame's line drawn round it, under its caption (as frames are
    // made); 0: neither, the frame only holding its controls together. A
    // choice made when the window is designed.
    int BorderStyle() const;
    void BorderStyle(int v);
};

struct PictureBoxData {
    int align = vbAlignNone;
    int borderStyle = 1;
    bool autoRedraw = false;
    std::string picture;
};

class PictureBox : public StatefulControl<PictureBoxData> {
  public:
    using StatefulControl::StatefulControl;
    std::string typeName() const override { return "PictureBox"; }
    // Docking along an edge of the form (vbAlignBottom ...).
    int Align() const;
    void Align(int v);
    int BorderStyle() const;
    void BorderStyle(int v);
    bool AutoRedraw() const;
    void AutoRedraw(bool v);
    // The file of the picture shown, empty for none.
    const std::string& Picture() const;
    void Picture(std::string path);
    void Cls();
};

}  // namespace tds::ui
