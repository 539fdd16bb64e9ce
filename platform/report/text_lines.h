#pragma once
// How the report engine sets its text: one font setup shared by the layout,
// which measures, and the painter, which draws, so that a text broken into
// lines by the one fits each line into the other's box. Not for callers.
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/report/template.h"

namespace tds::report {

// The font options of every report text: no hinting of sizes or outlines, so
// that a text is as wide, relative to its box, at every scale.
const cairo_font_options_t* reportFontOptions();

// Sets a pango context to lay out report text: the font options above, and
// glyph positions kept unrounded, for the same reason.
void setReportContext(PangoContext* context);

// Sets the layout's font to `font` for a device of `unitsPerTwip` units to the
// twip.
void setReportFont(PangoLayout* layout, const FontSpec& font, double unitsPerTwip);

// Sets a layout to draw its text on one line, cut with an ellipsis where it
// does not fit the layout's width.
void setOneLine(PangoLayout* layout);

// The lines of a text in a box `width` twips wide: broken between words, a
// word wider than the box between its characters, and at every line break the
// text holds; and the height of one line in twips. An empty text is one empty
// line; a box without a width keeps the text on one line.
struct TextLines {
    std::vector<std::string> lines;
    double lineHeight = 0;
};
TextLines breakText(const std::string& text, const FontSpec& font, double width);

}  // namespace tds::report
