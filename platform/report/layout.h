#pragma once
// A layout pass over a report's records (inside the report engine; not for
// callers): the pages one after another, each finished (its page headers and
// footers drawn) once the page count it may print is known.
#include <memory>
#include <vector>

#include "platform/report/report_state.h"

namespace tds::report {

class LayoutPass {
  public:
    enum class Mode {
        Draw,   // every page is finished as it is made and handed out by next()
        Keep,   // pages are held and finished at the end, while there are no more
                // than the limit; past it the pass only counts
        Count,  // nothing is drawn: the pass finds the page count and the groups' pages
    };
    virtual ~LayoutPass();
    // Draw: the next page; false after the last.
    virtual bool next(Page& page) = 0;
    // Runs the pass to its end (Keep, Count).
    virtual void finish() = 0;
    virtual long pagesMade() const = 0;
    // After the end: the pages of each value of the outermost group (without
    // groups, one range a page).
    virtual std::vector<PageRange> takeRanges() = 0;
    // After the end: the first page of each run of page numbers (1 first).
    virtual std::vector<long> takeNumberRuns() = 0;
    // After the end: the scale (at most the one the pass drew at) at which
    // every page would hold its headings, its footers and the first rows of
    // its body that stay together between the margins.
    virtual double scaleThatFits() const = 0;
    // After the end: the blocks (a frame, a declared block) too tall for a
    // page that broke over pages, each once for each record it was met for,
    // and the page the first of them began on (0: none).
    virtual long partedBlocks() const = 0;
    virtual long firstPartedPage() const = 0;
    // Keep, after the end: whether every page was kept, and the pages.
    virtual bool keptAll() const = 0;
    virtual std::vector<Page> takeKept() = 0;
};

// Starts a pass: it reads the tables' columns and binds the template at once
// (ReportError on an unknown table, field or formula). `total` is the page
// count a Draw pass prints.
std::unique_ptr<LayoutPass> startLayout(ReportState& s, LayoutPass::Mode mode, long total = 0,
                                        long keepLimit = 0);

}  // namespace tds::report
