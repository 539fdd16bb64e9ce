#pragma once
// The inside of a Report: the template, the objects handed out to callers,
// what the latest layout found and the few pages kept from it. Not for
// callers.
//
// Pages are made by a layout pass (layout.cpp) and let go once written: a
// pass holds one stretch of records and the page it is making. What stays
// between passes is small: the page count and the pages of each group, the
// pages of a short report (all of them), and otherwise the pages a pass for
// the preview made last. When the template prints the page count ("Page 1 of
// 12") that count is found first by a pass that only counts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/whole_file.h"
#include "platform/report/report.h"

namespace tds::report {

class LayoutPass;

struct ReportState {
    ReportState();
    ~ReportState();

    TemplateDef def;
    std::vector<DatabaseTable> tables;  // [0] the main table, then the links
    std::vector<Subreport> subreports;
    std::vector<Section> sections;
    std::vector<FormulaField> formulas;
    std::string selectionText;
    Formula selection;
    long margins[4] = {0, 0, 0, 0};  // top, left, bottom, right
    std::string printerName;
    // Each outermost group that begins a page numbers its pages from 1.
    bool pageNumbersPerGroup = false;

    // What the latest complete pass found (valid while `counted`).
    bool counted = false;
    long pageCount = 0;
    std::vector<PageRange> groupRanges;
    // The first page of each run of page numbers: {1} unless a section
    // starts the numbers again after it.
    std::vector<long> numberRuns;
    // Whether every page is kept, in keptPages: a report of at most
    // kKeptWhole pages.
    bool allPagesKept = false;
    std::vector<Page> keptPages;
    // The preview's pass: the pages it made last, `windowFirst` the number of
    // the first of them.
    std::unique_ptr<LayoutPass> cursor;
    long cursorMade = 0;
    std::deque<Page> window;
    long windowFirst = 0;

    // A report of this many pages or fewer is kept whole after its count.
    static constexpr long kKeptWhole = 64;
    // The pages a preview keeps of a longer report: those made last.
    static constexpr std::size_t kWindow = 16;

    // What the latest count found of the pages' room (valid while `counted`):
    // the scale the content is drawn at so that every page holds its
    // headings, its footers and the first rows of its body that stay
    // together between the margins (1 unless the margins leave less).
    double fitDown = 1;
    // The blocks the count found breaking over pages, and the page the
    // first began on (0: none).
    long partedBlocks = 0, firstPartedPage = 0;

    void invalidate();
    // The margins pages are laid out with: a negative margin counts as none,
    // so that nothing is drawn off the page, and margins that would leave a
    // page less than a tenth of its height (or width) between them give up
    // room in proportion, so that the report still stands on every page.
    long marginOnPage(int which) const {
        const double own = static_cast<double>(std::max(0L, margins[which]));
        const double both = own + static_cast<double>(std::max(0L, margins[(which + 2) % 4]));
        const double most = (which % 2 == 0 ? def.pageHeight : def.pageWidth) * 0.9;
        return both > most ? std::lround(own * most / both) : static_cast<long>(own);
    }
    void setMargin(int which, long twips) {
        if (margins[which] != twips) {
            margins[which] = twips;
            invalidate();
        }
    }
    // The scale the content is drawn at across the page when the left and
    // right margins take `leftAndRight` twips: the template's content is as
    // wide as its page less its own margins, and margins that leave less room
    // shrink it (places, sizes, fonts and rulings alike) until it fits
    // between them, so that nothing stands past the right margin and nothing
    // is cut.
    double scaleForWidth(double leftAndRight) const {
        const double designed = def.pageWidth - def.marginLeft - def.marginRight;
        const double room = def.pageWidth - leftAndRight;
        if (designed <= 0 || room >= designed) return 1;
        // Margins that leave (nearly) no room at all: a tenth of the width.
        return std::max(room / designed, 0.1);
    }
    // "Report template "<path>": <place>"
    std::string where(const std::string& place) const {
        return "Report template \"" + def.path + "\": " + place;
    }
    // True when a page header or footer prints the page count, so that a
    // page can only be finished once the count is known.
    bool printsPageCount() const;
    // Makes sure the page count and the groups' pages are known.
    void ensureCount();
    // Pages first..last, each handed to `visit` as it is made.
    void forEachPage(long first, long last, const std::function<void(long, const Page&)>& visit);
    // Page n, laid out when needed.
    const Page& page(long number);
    [[noreturn]] void noSuchPages(long first, long last);
};

// Files of pages written one page at a time (render.cpp, rtf_writer.cpp).
// The file is made when the writer is; finish() completes it. A writer that
// is dropped unfinished, or fails, removes its file. Each raises ReportError
// naming the template when the file cannot be written.
class PageWriter {
  public:
    virtual ~PageWriter() = default;
    virtual void add(const Page& page) = 0;
    virtual void finish() = 0;
};
std::unique_ptr<PageWriter> pdfWriter(const std::string& path, double pageWidth, double pageHeight,
                                      const std::string& templatePath);
std::unique_ptr<PageWriter> rtfWriter(const std::string& path, double pageWidth, double pageHeight,
                                      const long margins[4], const std::string& templatePath);
void writePng(const Page& page, double pageWidth, double pageHeight, double dpi,
              const std::string& path, const std::string& templatePath);
// The page as the bytes of a PNG image, written nowhere.
std::string pngBytes(const Page& page, double pageWidth, double pageHeight, double dpi,
                     long pageNumber, const std::string& templatePath);

// The one place where the engine creates an output file: a private file that
// shows under `path` only once whole (os::WholeFile), so a run killed while
// it writes leaves whatever `path` held before; ReportError naming the
// template when it cannot be made.
std::unique_ptr<os::WholeFile> openOutputFile(const std::string& path,
                                              const std::string& templatePath);
// Moves a finished output file into place; ReportError when it cannot be.
void commitOutputFile(os::WholeFile& file, const std::string& templatePath);

}  // namespace tds::report
