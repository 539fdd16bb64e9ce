// VB's system colours are the desktop's: each index maps to the palette role
// that plays its part on this desktop. Alignments map one to one; twips become
// pixels at the screen's DPI, and a caption's "&" marks its access key.
#include "platform/ui/qt/look.h"

#include <QApplication>
#include <QPalette>

#include <string>

#include "platform/ui/control.h"

namespace tds::ui::qt {

bool isSystemColour(long ole) {
    return (ole & 0xFF000000L) == 0x80000000L;
}

QColor qtColour(long ole) {
    if (!isSystemColour(ole)) return QColor(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF);
    const QPalette palette = QApplication::palette();
    switch (ole & 0xFF) {
        case 5:  // window background
            return palette.color(QPalette::Base);
        case 7:  // menu text
        case 8:  // window text
            return palette.color(QPalette::Text);
        case 12:  // application workspace
        case 16:  // button shadow
            return palette.color(QPalette::Dark);
        case 13:  // highlight
            return palette.color(QPalette::Highlight);
        case 9:   // caption text
        case 14:  // highlighted text
            return palette.color(QPalette::HighlightedText);
        case 15:  // button face
            return palette.color(QPalette::Button);
        case 17:  // grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 18:  // button text
            return palette.color(QPalette::ButtonText);
        case 20:  // button highlight
            return palette.color(QPalette::Light);
        case 21:  // dark shadow
            return palette.color(QPalette::Shadow);
        case 22:  // light
            return palette.color(QPalette::Midlight);
        case 23:  // tip text
            return palette.color(QPalette::ToolTipText);
        case 24:  // tip background
            return palette.color(QPalette::ToolTipBase);
        default:  // menus, captions, borders and the desktop: the window's colour
            return palette.color(QPalette::Window);
    }
}

Qt::Alignment qtAlignment(int vbAlignment) {
    switch (vbAlignment) {
        case vbRightJustify:
            return Qt::AlignRight;
        case vbCenter:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

int twipsToPixels(double twips, double dpi) {
    return static_cast<int>(twips * dpi / 1440.0 + (twips >= 0 ? 0.5 : -0.5));
}

std::string shownCaption(const std::string& caption) {
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                shown += '&';
                ++i;
            }
            continue;
        }
        shown += caption[i];
    }
    return shown;
}

}  // namespace tds::ui::qt
