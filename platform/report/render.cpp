// Drawing laid-out pages with cairo and pango: PDF files for export and
// printing, PNG images for the preview.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "platform/os/files.h"
#include "platform/report/report_error.h"
#include "platform/report/report_state.h"
#include "platform/report/text_lines.h"
#include "platform/vb/vb_error.h"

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
// desktop frontend; sanitizer builds are told not to count it as a leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libglib\nleak:libgobject\n"
           "leak:libdbus-1\n";
}

namespace {

void check(cairo_status_t status, const std::string& path, const std::string& templatePath) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw ReportError("Report template \"" + templatePath + "\": cannot write \"" + path +
                          "\": " + cairo_status_to_string(status));
}

// The output file, opened by us as a private file of the user (never through
// a link) and handed to cairo as a stream; the first failed write is kept.
class OutputFile {
  public:
    OutputFile(const std::string& path, const std::string& templatePath) {
        try {
            fd_ = os::openPrivateFile(path);
        } catch (const vb::VbError& e) {
            throw ReportError("Report template \"" + templatePath + "\": cannot write \"" + path +
                              "\": " + e.description());
        }
    }
    ~OutputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* file = static_cast<OutputFile*>(closure);
        while (length > 0 && file->error_ == 0) {
            const ssize_t n = ::write(file->fd_, data, length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                file->error_ = n < 0 ? errno : EIO;
                break;
            }
            data += n;
            length -= static_cast<unsigned int>(n);
        }
        return file->error_ == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }
    // Closes the file; false (with the reason in error()) when a write or
    // the close failed.
    bool close() {
        if (::close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
        return error_ == 0;
    }
    std::string error() const { return std::strerror(error_); }

  private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

void writePdf(const std::vector<const Page*>& pages, double pageWidth, double pageHeight,
              const std::string& path, const std::string& templatePath) {
    const double k = 1.0 / 20;  // PDF units are points
    OutputFile file(path, templatePath);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&OutputFile::write, &file,
                                                                   pageWidth * k, pageHeight * k);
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
    const bool closed = file.close();
    // A file cairo could not finish holds part of the report: it goes.
    if (drawn != CAIRO_STATUS_SUCCESS || !closed) std::remove(path.c_str());
    check(drawn, path, templatePath);
    if (!closed)
        throw ReportError("Report template \"" + templatePath + "\": cannot write \"" + path +
                          "\": " + file.error());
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
    OutputFile file(path, templatePath);
    const cairo_status_t written =
        cairo_surface_write_to_png_stream(surface, &OutputFile::write, &file);
    const bool closed = file.close();
    if (written != CAIRO_STATUS_SUCCESS || !closed) std::remove(path.c_str());
    check(written, path, templatePath);
    if (!closed)
        throw ReportError("Report template \"" + templatePath + "\": cannot write \"" + path +
                          "\": " + file.error());
}

}  // namespace tds::report
