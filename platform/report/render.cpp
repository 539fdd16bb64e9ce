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
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/os/files.h"
#include "platform/report/report_error.h"
#include "platform/report/report_state.h"
#include "platform/report/text_lines.h"
#include "platform/vb/vb_error.h"

namespace tds::report {

namespace {

// Draws pages on one cairo context; a layout per font is made once and reused,
// which is most of what keeps a thousand-page export fast. A text drawn again
// (a label or heading on every page) keeps a layout of its own, so that it is
// shaped once.
class Painter {
  public:
    Painter(cairo_t* cr, double unitsPerTwip) : cr_(cr), k_(unitsPerTwip) {}
    ~Painter() {
        for (auto& [key, f] : fonts_) g_object_unref(f.layout);
        forgetTexts();
        if (textContext_) g_object_unref(textContext_);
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
        const double top = it.y * k_ + std::max(0.0, (it.h * k_ - f.lineHeight) / 2);
        PangoLayout* layout = textLayout(it, f);
        if (!layout) {
            layout = f.layout;
            setBox(layout, it);
            pango_layout_set_text(layout, it.text.data(), static_cast<int>(it.text.size()));
        }
        cairo_move_to(cr_, it.x * k_, top);
        pango_cairo_show_layout(cr_, layout);
    }

    void setBox(PangoLayout* layout, const PageItem& it) const {
        pango_layout_set_width(layout, it.w > 0 ? static_cast<int>(it.w * k_ * PANGO_SCALE) : -1);
        pango_layout_set_alignment(layout, it.align == Align::Right    ? PANGO_ALIGN_RIGHT
                                           : it.align == Align::Center ? PANGO_ALIGN_CENTER
                                                                       : PANGO_ALIGN_LEFT);
    }

    // The layout of a text seen before in the same font, box width and
    // alignment; nullptr the first time (most texts of a page are drawn once).
    PangoLayout* textLayout(const PageItem& it, const FontLayout& f) {
        std::string key = std::to_string(it.font.size) + (it.font.bold ? "b" : "-") +
                          (it.font.italic ? "i" : "-") + std::to_string(it.w) +
                          static_cast<char>('0' + static_cast<int>(it.align)) + '\x1f' + it.text;
        auto found = texts_.find(key);
        if (found == texts_.end()) {
            if (texts_.size() >= kTexts) forgetTexts();
            texts_.emplace(std::move(key), nullptr);
            return nullptr;
        }
        if (found->second) return found->second;
        if (!textContext_) {
            textContext_ = pango_cairo_create_context(cr_);
            setReportContext(textContext_);
        }
        PangoLayout* layout = pango_layout_new(textContext_);
        pango_layout_set_font_description(layout, pango_layout_get_font_description(f.layout));
        setOneLine(layout);
        setBox(layout, it);
        pango_layout_set_text(layout, it.text.data(), static_cast<int>(it.text.size()));
        return found->second = layout;
    }

    void forgetTexts() {
        for (auto& [key, layout] : texts_)
            if (layout) g_object_unref(layout);
        texts_.clear();
    }

    static constexpr std::size_t kTexts = 2048;
    cairo_t* cr_;
    double k_;
    std::map<std::tuple<double, bool, bool>, FontLayout> fonts_;
    PangoContext* textContext_ = nullptr;
    std::unordered_map<std::string, PangoLayout*> texts_;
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

// Where cairo writes: a file the engine opened, and the system's error of a
// write that failed, which cairo itself does not keep.
struct Sink {
    std::FILE* file = nullptr;
    int error = 0;
};

// `sink`: the output of a failed write; a want of room names the full disk
// in place of cairo's "error while writing to output stream".
void check(cairo_status_t status, const std::string& path, const std::string& templatePath,
           const Sink* sink = nullptr) {
    if (status == CAIRO_STATUS_SUCCESS) return;
    const bool noRoom = sink && status == CAIRO_STATUS_WRITE_ERROR && os::isNoRoom(sink->error);
    throw ReportError("Cannot write the report \"" + path + "\" (of the template \"" +
                          templatePath + "\"): " +
                          (noRoom ? os::noRoomText(path, sink->error)
                                  : std::string(cairo_status_to_string(status))),
                      noRoom ? os::kDiskFullError : 0);
}

// Cairo's output into a file the engine opened.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<Sink*>(closure);
    if (std::fwrite(data, 1, length, sink->file) == length) return CAIRO_STATUS_SUCCESS;
    sink->error = errno != 0 ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
}

// A PDF file written a page at a time.
class PdfPages : public PageWriter {
  public:
    PdfPages(const std::string& path, double pageWidth, double pageHeight,
             const std::string& templatePath)
        : path_(path), templatePath_(templatePath) {
        out_ = openOutputFile(path, templatePath);
        sink_.file = out_->stream();
        surface_ = cairo_pdf_surface_create_for_stream(writeToFile, &sink_, pageWidth * kUnit,
                                                       pageHeight * kUnit);
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR,
                                       "Kestrum report engine");
        cr_ = cairo_create(surface_);
        painter_ = std::make_unique<Painter>(cr_, kUnit);
        failIfBroken(cairo_surface_status(surface_));
    }
    ~PdfPages() override { close(false); }

    void add(const Page& page) override {
        painter_->draw(page);
        cairo_show_page(cr_);
        failIfBroken(cairo_status(cr_));
    }

    void finish() override { close(true); }

  private:
    static constexpr double kUnit = 1.0 / 20;  // PDF units are points

    void failIfBroken(cairo_status_t status) {
        if (status == CAIRO_STATUS_SUCCESS) return;
        close(false);
        check(status, path_, templatePath_, &sink_);
    }

    // Completes the file and moves it into place, or (not `complete`, or
    // failing) drops it: a file cairo could not finish holds part of the
    // report, and never shows under the report's name.
    void close(bool complete) {
        if (!out_) return;
        painter_.reset();
        cairo_status_t status = cairo_status(cr_);
        cairo_destroy(cr_);
        cairo_surface_finish(surface_);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
        cairo_surface_destroy(surface_);
        std::unique_ptr<os::WholeFile> out = std::move(out_);
        if (!complete) return;
        check(status, path_, templatePath_, &sink_);
        commitOutputFile(*out, templatePath_);
    }

    std::string path_, templatePath_;
    std::unique_ptr<os::WholeFile> out_;
    Sink sink_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

}  // namespace

namespace {

ReportError cannotWrite(const std::string& path, const std::string& templatePath,
                        const vb::VbError& why) {
    return ReportError("Cannot write the report \"" + path + "\" (of the template \"" +
                           templatePath + "\"): " + why.description(),
                       why.number());
}

}  // namespace

// The output file is a private file of the user, never opened through a link.
std::unique_ptr<os::WholeFile> openOutputFile(const std::string& path,
                                              const std::string& templatePath) {
    try {
        return std::make_unique<os::WholeFile>(path);
    } catch (const vb::VbError& e) {
        throw cannotWrite(path, templatePath, e);
    }
}

void commitOutputFile(os::WholeFile& file, const std::string& templatePath) {
    try {
        file.commit();
    } catch (const vb::VbError& e) {
        throw cannotWrite(file.path(), templatePath, e);
    }
}

std::unique_ptr<PageWriter> pdfWriter(const std::string& path, double pageWidth, double pageHeight,
                                      const std::string& templatePath) {
    return std::make_unique<PdfPages>(path, pageWidth, pageHeight, templatePath);
}

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// One page drawn on an image at `dpi`; `what` names the image in an error.
Surface drawnPage(const Page& page, double pageWidth, double pageHeight, double dpi,
                  const std::string& what, const std::string& templatePath) {
    const double k = dpi / 1440.0;
    int w = static_cast<int>(pageWidth * k + 0.5), h = static_cast<int>(pageHeight * k + 0.5);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), cairo_surface_destroy);
    check(cairo_surface_status(surface.get()), what, templatePath);
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        Painter painter(cr, k);
        painter.draw(page);
    }
    cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    check(drawn, what, templatePath);
    return surface;
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void writePng(const Page& page, double pageWidth, double pageHeight, double dpi,
              const std::string& path, const std::string& templatePath) {
    const Surface surface = drawnPage(page, pageWidth, pageHeight, dpi, path, templatePath);
    std::unique_ptr<os::WholeFile> file = openOutputFile(path, templatePath);
    Sink sink{file->stream()};
    const cairo_status_t written =
        cairo_surface_write_to_png_stream(surface.get(), writeToFile, &sink);
    if (written != CAIRO_STATUS_SUCCESS) file.reset();
    check(written, path, templatePath, &sink);
    commitOutputFile(*file, templatePath);
}

std::string pngBytes(const Page& page, double pageWidth, double pageHeight, double dpi,
                     long pageNumber, const std::string& templatePath) {
    const std::string what = "page " + std::to_string(pageNumber) + " as an image";
    const Surface surface = drawnPage(page, pageWidth, pageHeight, dpi, what, templatePath);
    std::string bytes;
    check(cairo_surface_write_to_png_stream(surface.get(), appendToString, &bytes), what,
          templatePath);
    return bytes;
}

}  // namespace tds::report
