// Drawing laid-out pages with cairo and pango: PDF files for export and
// printing, PNG images for the preview.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "platform/report/report_error.h"
#include "platform/report/report_state.h"
#include "platform/report/text_lines.h"

namespace tds::report {

namespace {

// Draws pages on one cairo context; a layout per font is made once and reused,
// which is most of what keeps a thousand-page export fast.
class Painter {
  public:
    Painter(cairo_t* cr, double unitsPerTwip) : cr_(cr), k_(unitsPerTwip) {}
    ~Painter() {
        for (auto& [key, f] : fonts_) g_object_unref(f.layout);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void draw(const Page& page) {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        for (const PageItem& it : page.items) {
            switch (it.kind) {
                case PageItem::Line:
                    cairo_set_line_width(cr_, std::max(it.lineWidth * k_, 0.1));
                    cairo_move_to(cr_, it.x * k_, it.y * k_);
                    cairo_line_to(cr_, (it.x + it.w) * k_, (it.y + it.h) * k_);
                    cairo_stroke(cr_);
                    break;
                case PageItem::Box:
                    cairo_rectangle(cr_, it.x * k_, it.y * k_, it.w * k_, it.h * k_);
                    if (it.fill) {
                        unsigned c = *it.fill;
                        cairo_set_source_rgb(cr_, ((c >> 16) & 255) / 255.0,
                                             ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
                        cairo_fill_preserve(cr_);
                        cairo_set_source_rgb(cr_, 0, 0, 0);
                    }
                    cairo_set_line_width(cr_, std::max(it.lineWidth * k_, 0.1));
                    cairo_stroke(cr_);
                    break;
                case PageItem::Text:
                    text(it);
                    break;
            }
        }
    }

  private:
    struct FontLayout {
        PangoLayout* layout = nullptr;
        double lineHeight = 0;
    };

    FontLayout& font(const FontSpec& spec) {
        auto key = std::make_tuple(spec.size, spec.bold, spec.italic);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        FontLayout f;
        f.layout = pango_cairo_create_layout(cr_);
        setReportContext(pango_layout_get_context(f.layout));
        pango_layout_context_changed(f.layout);
        setReportFont(f.layout, spec, k_);
        setOneLine(f.layout);
        pango_layout_set_text(f.layout, "Ag", -1);
        int w = 0, h = 0;
        pango_layout_get_size(f.layout, &w, &h);
        f.lineHeight = static_cast<double>(h) / PANGO_SCALE;
        return fonts_.emplace(key, f).first->second;
    }

    void text(const PageItem& it) {
        FontLayout& f = font(it.font);
        PangoLayout* layout = f.layout;
        pango_layout_set_width(layout, it.w > 0 ? static_cast<int>(it.w * k_ * PANGO_SCALE) : -1);
        pango_layout_set_alignment(layout, it.align == Align::Right    ? PANGO_ALIGN_RIGHT
                                           : it.align == Align::Center ? PANGO_ALIGN_CENTER
                                                                       : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, it.text.data(), static_cast<int>(it.text.size()));
        double top = it.y * k_ + std::max(0.0, (it.h * k_ - f.lineHeight) / 2);
        cairo_move_to(cr_, it.x * k_, top);
        pango_cairo_show_layout(cr_, layout);
    }

    cairo_t* cr_;
    double k_;
    std::map<std::tuple<double, bool, bool>, FontLayout> fonts_;
};

}  // namespace

// Fontconfig and pango keep their font configuration for the life of the
// process, by design, and so does the desktop's D-Bus client under the
// desktop frontend; sanitizer builds are told not to count it as a leak. The
// sanitizer's runtime looks the function up by name, so it stays visible.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libglib\nleak:libgobject\n"
           "leak:libdbus-1\n";
}

namespace {

void check(cairo_status_t status, const std::string& path, const std::string& templatePath) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw ReportError("Report template \"" + templatePath + "\": cannot write \"" + path +
                          "\": " + cairo_status_to_string(status));
}

}  // namespace

void writePdf(const std::vector<const Page*>& pages, double pageWidth, double pageHeight,
              const std::string& path, const std::string& templatePath) {
    const double k = 1.0 / 20;  // PDF units are points
    cairo_surface_t* surface =
        cairo_pdf_surface_create(path.c_str(), pageWidth * k, pageHeight * k);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> guard(surface,
                                                                             cairo_surface_destroy);
    check(cairo_surface_status(surface), path, templatePath);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Kestrum report engine");
    cairo_t* cr = cairo_create(surface);
    {
        Painter painter(cr, k);
        for (const Page* p : pages) {
            painter.draw(*p);
            cairo_show_page(cr);
        }
    }
    cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (drawn == CAIRO_STATUS_SUCCESS) drawn = cairo_surface_status(surface);
    // A file cairo could not finish holds part of the report: it goes.
    if (drawn != CAIRO_STATUS_SUCCESS) std::remove(path.c_str());
    check(drawn, path, templatePath);
}

void writePng(const Page& page, double pageWidth, double pageHeight, double dpi,
              const std::string& path, const std::string& templatePath) {
    const double k = dpi / 1440.0;
    int w = static_cast<int>(pageWidth * k + 0.5), h = static_cast<int>(pageHeight * k + 0.5);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> guard(surface,
                                                                             cairo_surface_destroy);
    check(cairo_surface_status(surface), path, templatePath);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        Painter painter(cr, k);
        painter.draw(page);
    }
    cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    check(drawn, path, templatePath);
    check(cairo_surface_write_to_png(surface, path.c_str()), path, templatePath);
}

}  // namespace tds::report
