#include "platform/report/text_lines.h"

#include "platform/report/report.h"

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace tds::report {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
// Lines are broken a little short of the box, so that the small differences
// of glyph advances between the measuring and a drawing scale never make a
// line wider than its box.
constexpr double kBreakWidthShare = 0.995;

// One layout per font on a context of one unit to the twip, made on first use
// in each thread (pango's font map is the thread's own).
class Measurer {
  public:
    Measurer() {
        context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
        setReportContext(context_);
    }
    ~Measurer() {
        for (auto& [key, layout] : layouts_) g_object_unref(layout);
        g_object_unref(context_);
    }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    // A layout that breaks a text into lines, or one that sets it on one
    // line cut with an ellipsis, as the painter draws it.
    PangoLayout* layout(const FontSpec& font, bool oneLine) {
        auto key = std::make_tuple(font.size, font.bold, font.italic, oneLine);
        auto it = layouts_.find(key);
        if (it != layouts_.end()) return it->second;
        PangoLayout* layout = pango_layout_new(context_);
        setReportFont(layout, font, 1);
        if (oneLine) {
            setOneLine(layout);
        } else {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        return layouts_.emplace(key, layout).first->second;
    }

    // The height of a line of the font, measured once.
    double lineHeight(const FontSpec& font) {
        auto key = std::make_tuple(font.size, font.bold, font.italic);
        auto it = lineHeights_.find(key);
        if (it != lineHeights_.end()) return it->second;
        PangoLayout* l = layout(font, false);
        pango_layout_set_width(l, -1);
        pango_layout_set_text(l, "Ag", -1);
        int w = 0, h = 0;
        pango_layout_get_size(l, &w, &h);
        return lineHeights_[key] = static_cast<double>(h) / PANGO_SCALE;
    }

    // Texts broken lately: a report repeats its labels and paragraphs on
    // every page, and breaking a text is most of the cost of laying it out.
    // The memory is bounded: when full it starts again.
    const TextLines* remembered(const std::string& key) const {
        auto it = broken_.find(key);
        return it == broken_.end() ? nullptr : &it->second;
    }
    void remember(std::string key, const TextLines& lines) {
        if (broken_.size() >= kRemembered) broken_.clear();
        broken_.emplace(std::move(key), lines);
    }

  private:
    static constexpr std::size_t kRemembered = 4096;
    PangoContext* context_;
    std::map<std::tuple<double, bool, bool, bool>, PangoLayout*> layouts_;
    std::map<std::tuple<double, bool, bool>, double> lineHeights_;
    std::unordered_map<std::string, TextLines> broken_;
};

Measurer& measurer() {
    thread_local Measurer m;
    return m;
}

}  // namespace

const cairo_font_options_t* reportFontOptions() {
    static const cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        return o;
    }();
    return options;
}

void setReportContext(PangoContext* context) {
    pango_cairo_context_set_font_options(context, reportFontOptions());
    // Glyphs stand where their advances put them, not on whole device units:
    // rounding would make a text wider on a coarse device (a PDF's points, a
    // preview's pixels) than on another.
    pango_context_set_round_glyph_positions(context, FALSE);
}

void setReportFont(PangoLayout* layout, const FontSpec& font, double unitsPerTwip) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, kFontFamily);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A point is 20 twips.
    pango_font_description_set_absolute_size(desc, font.size * 20 * unitsPerTwip * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
}

TextLines breakText(const std::string& text, const FontSpec& font, double width) {
    Measurer& m = measurer();
    TextLines out;
    out.lineHeight = m.lineHeight(font);
    if (width <= 0) {
        out.lines.push_back(text);
        return out;
    }
    std::string key = std::to_string(font.size) + (font.bold ? "b" : "-") +
                      (font.italic ? "i" : "-") + std::to_string(width) + '\x1f' + text;
    if (const TextLines* known = m.remembered(key)) return *known;
    PangoLayout* layout = m.layout(font, false);
    pango_layout_set_width(layout, static_cast<int>(width * kBreakWidthShare * PANGO_SCALE));
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    // Pango gives back the text it lays out (a byte that is not UTF-8 stands
    // replaced there), so the lines are cut from that text.
    const std::string laidOut = pango_layout_get_text(layout);
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(l->data);
        std::string part = laidOut.substr(static_cast<std::size_t>(line->start_index),
                                          static_cast<std::size_t>(line->length));
        // The blanks a line breaks at hang past the box in pango's breaking;
        // drawn as part of the line they would not fit, and they show nothing.
        while (!part.empty() && (part.back() == '\n' || part.back() == '\r' || part.back() == ' '))
            part.pop_back();
        out.lines.push_back(std::move(part));
    }
    if (out.lines.empty()) out.lines.emplace_back();
    m.remember(std::move(key), out);
    return out;
}

void setOneLine(PangoLayout* layout) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
}

bool showsWhole(const PageItem& item) {
    if (item.kind != PageItem::Text || item.w <= 0) return true;
    PangoLayout* layout = measurer().layout(item.font, true);
    pango_layout_set_width(layout, static_cast<int>(item.w * PANGO_SCALE));
    pango_layout_set_text(layout, item.text.data(), static_cast<int>(item.text.size()));
    return !pango_layout_is_ellipsized(layout);
}

}  // namespace tds::report
