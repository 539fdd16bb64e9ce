#pragma once
// The model's colours, alignments, measures and captions as Qt draws them.
// Internal to the frontend. Also defines twipsToPixels and shownCaption, which
// the frontend's public header declares.
#include <QColor>
#include <Qt>

#include "platform/ui/qt/qt_frontend.h"

namespace tds::ui::qt {

// A VB OLE colour: 0x00BBGGRR, or a system colour 0x800000nn (button face,
// window background ...) taken from the desktop's palette.
QColor qtColour(long ole);
bool isSystemColour(long ole);

// VB's horizontal alignment (vbLeftJustify, vbRightJustify, vbCenter).
Qt::Alignment qtAlignment(int vbAlignment);

}  // namespace tds::ui::qt
