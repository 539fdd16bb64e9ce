/*
 * Builds a report from its template, takes the changes a caller makes to it, and runs the layout
 * passes that turn it into pages. Tables, formulas and sections hold a raw pointer to the one
 * ReportState, so a change made through them reaches the shared state and drops the layout with
 * invalidate(). Layout waits until a caller asks for a count, a range or a page: ensureCount()
 * then runs a counting pass, and pages come from those it kept or from a Draw pass. Exports go
 * through forEachPage() into a PageFile, previews through page().
 */
#include "platform/report/report.h"

#include <algorithm>

#include "platform/db/database.h"
#include "platform/report/layout.h"
#include "platform/report/report_error.h"
#include "platform/report/report_state.h"
#include "platform/vb/strings.h"

namespace tds::report {

// ---- small parts of the public objects -------------------------------------

std::string DatabaseTable::Location() const {
    return database_ ? database_->Name() : "";
}

// A null database is accepted and makes Location() return "", which RecordSource refuses when it
// probes the table. A table without an owner has no layout to drop.
void DatabaseTable::Location(std::shared_ptr<db::Database> database) {
    database_ = std::move(database);
    if (owner_) owner_->invalidate();
}

// The text is parsed before anything changes: when parsing raises, the old formula and the layout
// made with it both stay.
void FormulaField::Text(const std::string& formulaText) {
    formula_ = Formula::parse(formulaText, owner_->where("formula " + name_));
    owner_->invalidate();
}

void FormulaField::Value(const vb::Variant& value) {
    formula_ = Formula::constant(value);
    owner_->invalidate();
}

int Section::Group() const {
    return owner_->def.sections[index_].group;
}

bool Section::NewPageAfter() const {
    return owner_->def.sections[index_].newPageAfter;
}

// The flag lives in the template definition and the section carries just its index there, so
// getter and setter work on one copy.
void Section::NewPageAfter(bool on) {
    owner_->def.sections[index_].newPageAfter = on;
    owner_->invalidate();
}

// ---- the report ------------------------------------------------------------

Report::Report() : state_(std::make_unique<ReportState>()) {}
// Defined here because report.h only declares ReportState, and unique_ptr needs the complete type
// to destroy it.
Report::~Report() = default;

std::unique_ptr<Report> Report::open(const std::string& templatePath) {
    return fromTemplate(loadTemplate(templatePath));
}

// The state sits on the heap behind state_, so the owner_ pointers handed out here stay good while
// the unique_ptr to the report is moved about. A formula that does not parse raises out of here,
// and the half-built report is destroyed.
std::unique_ptr<Report> Report::fromTemplate(TemplateDef def) {
    std::unique_ptr<Report> r(new Report());
    ReportState& s = *r->state_;
    s.def = std::move(def);
    // Rounded to whole twips, halves away from zero: 720.5 becomes 721. The order top, left,
    // bottom, right (0 to 3) is the one setMargin() and marginOnPage() are called with.
    s.margins[0] = std::lround(s.def.marginTop);
    s.margins[1] = std::lround(s.def.marginLeft);
    s.margins[2] = std::lround(s.def.marginBottom);
    s.margins[3] = std::lround(s.def.marginRight);
    s.pageNumbersPerGroup = !s.def.groups.empty() && s.def.groups[0].pageNumbersPerGroup;
    auto addTable = [&](std::vector<DatabaseTable>& list, const std::string& name) {
        DatabaseTable t;
        t.name_ = name;
        t.owner_ = &s;
        list.push_back(std::move(t));
    };
    // The order matters: RecordSource takes entry 0 of its list as the main table and entry i + 1
    // as the table of link i.
    addTable(s.tables, s.def.data.source);
    for (const LinkDef& l : s.def.data.links) addTable(s.tables, l.table);
    // This list has to be complete before the sections are built, because their subreport objects
    // keep pointers to its elements and later growth could move them.
    s.subreports.reserve(s.def.subreports.size());
    for (const SubreportDef& sd : s.def.subreports) {
        Subreport sub;
        sub.name_ = sd.name;
        addTable(sub.tables_, sd.data.source);
        s.subreports.push_back(std::move(sub));
    }
    for (std::size_t i = 0; i < s.def.sections.size(); ++i) {
        Section sec;
        sec.kind_ = s.def.sections[i].kind;
        sec.index_ = static_cast<int>(i);
        sec.owner_ = &s;
        for (const ItemDef& it : s.def.sections[i].items) {
            ReportObject o;
            switch (it.kind) {
                case ItemDef::Field:
                    o.kind_ = kFieldObject;
                    break;
                case ItemDef::Text:
                    o.kind_ = kTextObject;
                    break;
                case ItemDef::Line:
                    o.kind_ = kLineObject;
                    break;
                case ItemDef::Box:
                    o.kind_ = kBoxObject;
                    break;
                case ItemDef::Subreport:
                    o.kind_ = kSubreportObject;
                    // The item's number is a position in the template's subreports, and
                    // s.subreports was filled in that same order.
                    o.subreport_ = &s.subreports[it.subreport];
                    break;
            }
            sec.objects_.push_back(o);
        }
        s.sections.push_back(std::move(sec));
    }
    for (const auto& [name, text] : s.def.formulas) {
        FormulaField f;
        f.name_ = name;
        f.owner_ = &s;
        f.formula_ = Formula::parse(text, s.where("formula " + name));
        s.formulas.push_back(std::move(f));
    }
    // Going through the setter keeps the parsed selection and its text in step. An empty selection
    // is not parsed at all.
    if (!s.def.selection.empty()) r->RecordSelectionFormula(s.def.selection);
    return r;
}

const std::string& Report::Path() const {
    return state_->def.path;
}
std::vector<Section>& Report::Sections() {
    return state_->sections;
}
std::vector<DatabaseTable>& Report::Tables() {
    return state_->tables;
}
std::vector<Subreport>& Report::Subreports() {
    return state_->subreports;
}

// Of two names that differ only in case the first wins. The pointer leads into the report's own
// list and dies with the report.
FormulaField* Report::FormulaFieldByName(const std::string& name) {
    for (FormulaField& f : state_->formulas)
        if (vb::EqualsIgnoreCase(f.name_, name)) return &f;
    return nullptr;
}

const std::string& Report::RecordSelectionFormula() const {
    return state_->selectionText;
}

void Report::RecordSelectionFormula(const std::string& formulaText) {
    // Parsing into a local first is what keeps the old selection, its text and the layout when the
    // new text is wrong.
    Formula f = Formula::parse(formulaText, state_->where("record selection"));
    state_->selection = std::move(f);
    state_->selectionText = formulaText;
    state_->invalidate();
}

const std::string& Report::PrinterName() const {
    return state_->printerName;
}
// The layout is kept here: a change of printer does not make the pages be counted again.
void Report::PrinterName(std::string name) {
    state_->printerName = std::move(name);
}

bool Report::PageNumbersPerGroup() const {
    return state_->pageNumbersPerGroup;
}
void Report::PageNumbersPerGroup(bool on) {
    // Setting the value already in force keeps the layout, which spares a long report a new
    // counting pass.
    if (state_->pageNumbersPerGroup == on) return;
    state_->pageNumbersPerGroup = on;
    state_->invalidate();
}

long Report::TopMargin() const {
    return state_->margins[0];
}
long Report::LeftMargin() const {
    return state_->margins[1];
}
long Report::BottomMargin() const {
    return state_->margins[2];
}
long Report::RightMargin() const {
    return state_->margins[3];
}
void Report::TopMargin(long v) {
    state_->setMargin(0, v);
}
void Report::LeftMargin(long v) {
    state_->setMargin(1, v);
}
void Report::BottomMargin(long v) {
    state_->setMargin(2, v);
}
void Report::RightMargin(long v) {
    state_->setMargin(3, v);
}

double Report::PageWidth() const {
    return state_->def.pageWidth;
}
double Report::PageHeight() const {
    return state_->def.pageHeight;
}

// Taken from the template, so margins set since do not show. The rounding is that of
// fromTemplate(), so an untouched report compares equal.
Report::Margins Report::OwnMargins() const {
    const TemplateDef& d = state_->def;
    return {std::lround(d.marginTop), std::lround(d.marginLeft), std::lround(d.marginBottom),
            std::lround(d.marginRight)};
}

// Puts the asked margins into the report itself, lays it out and copies the figures into p. The
// copies are needed because the old margins come back on return, and the layout measured here does
// not outlast that.
Report::Printed Report::Measure(const Margins& margins, long firstPages) {
    ReportState& s = *state_;
    const long kept[4] = {s.margins[0], s.margins[1], s.margins[2], s.margins[3]};
    const long typed[4] = {margins.top, margins.left, margins.bottom, margins.right};
    for (int which = 0; which < 4; ++which) s.setMargin(which, typed[which]);
    Printed p;
    // The margins the report had come back however the measure ends.
    struct Restore {
        ReportState& s;
        const long* kept;
        ~Restore() {
            for (int which = 0; which < 4; ++which) s.setMargin(which, kept[which]);
        }
    } restore{s, kept};
    s.ensureCount();
    p.pages = s.pageCount;
    p.partedBlocks = s.partedBlocks;
    p.firstPartedPage = s.firstPartedPage;
    // A report without pages is skipped, as forEachPage() raises for the range 1 to 0. Otherwise
    // firstPages is brought into range: 0 becomes 1, and 10 asked of a 3-page report becomes 3.
    if (p.pages > 0)
        s.forEachPage(1, std::min(std::max(firstPages, 1L), p.pages),
                      [&](long n, const Page& page) {
                          // smallestPage 0 means nothing found yet, so the first text is taken
                          // although smallestPoints starts at 0. The strict comparison keeps the
                          // earliest of equals: sizes 10, 8, 8 give the first 8.
                          for (const PageItem& it : page.items)
                              if (it.kind == PageItem::Text && !it.text.empty() &&
                                  (p.smallestPage == 0 || it.font.size < p.smallestPoints)) {
                                  p.smallestPoints = it.font.size;
                                  p.smallestText = it.text;
                                  p.smallestPage = n;
                              }
                      });
    return p;
}

void Report::DiscardSavedData() {
    state_->invalidate();
}

long Report::PageCount() {
    state_->ensureCount();
    return state_->pageCount;
}

const Page& Report::page(long number) {
    return state_->page(number);
}

// Returns a copy, so the ranges a caller holds outlive a change that clears the layout.
std::vector<PageRange> Report::GroupPages() {
    state_->ensureCount();
    return state_->groupRanges;
}

void Report::forEachPage(long first, long last,
                         const std::function<void(long, const Page&)>& visit) {
    state_->forEachPage(first, last, visit);
}

void Report::Export(ExportFormat format, long firstPage, long lastPage, const std::string& path) {
    // The range is checked before the PageFile is made, so a wrong one touches nothing at the
    // path. When a page raises, finish() is not reached and the file goes away unfinished.
    state_->ensureCount();
    if (firstPage < 1 || lastPage < firstPage || lastPage > state_->pageCount)
        state_->noSuchPages(firstPage, lastPage);
    PageFile file(*this, format, path);
    forEachPage(firstPage, lastPage, [&](long, const Page& p) { file.add(p); });
    file.finish();
}

void Report::RenderPng(long pageNumber, const std::string& path, double dpi) {
    const Page& p = page(pageNumber);
    writePng(p, state_->def.pageWidth, state_->def.pageHeight, dpi, path, state_->def.path);
}

std::string Report::PngImage(long pageNumber, double dpi) {
    const Page& p = page(pageNumber);
    return pngBytes(p, state_->def.pageWidth, state_->def.pageHeight, dpi, pageNumber,
                    state_->def.path);
}

// ---- files of pages --------------------------------------------------------

PageFile::PageFile(Report& report, ExportFormat format, const std::string& path) {
    const ReportState& s = *report.state_;
    // Top, left, bottom, right, for the rich text writer; the PDF writer is given the page size
    // alone.
    const long margins[4] = {s.marginOnPage(0), s.marginOnPage(1), s.marginOnPage(2),
                             s.marginOnPage(3)};
    writer_ = format == ExportFormat::Pdf
                  ? pdfWriter(path, s.def.pageWidth, s.def.pageHeight, s.def.path)
                  : rtfWriter(path, s.def.pageWidth, s.def.pageHeight, margins, s.def.path);
}

PageFile::~PageFile() = default;

void PageFile::add(const Page& page) {
    writer_->add(page);
}

void PageFile::finish() {
    writer_->finish();
}

// ---- the passes ------------------------------------------------------------

ReportState::ReportState() = default;
ReportState::~ReportState() = default;

// Drops what a layout produced and leaves its inputs (template, margins, formulas, selection)
// alone. References handed out by page() end here. fitDown returns to 1 so that the next count
// tries the content at full size first.
void ReportState::invalidate() {
    counted = false;
    pageCount = 0;
    groupRanges.clear();
    numberRuns.clear();
    allPagesKept = false;
    keptPages.clear();
    cursor.reset();
    cursorMade = 0;
    window.clear();
    windowFirst = 0;
    fitDown = 1;
    partedBlocks = 0;
    firstPartedPage = 0;
}

// One formula field using the total is enough, whether or not a section shows it. Of the sections'
// own expressions, only those of page headers and footers are looked at.
bool ReportState::printsPageCount() const {
    for (const FormulaField& f : formulas)
        if (f.formula_.usesTotalPageCount()) return true;
    for (const SectionDef& sec : def.sections) {
        if (sec.kind != SectionKind::PageHeader && sec.kind != SectionKind::PageFooter) continue;
        if (sec.suppressIf.usesTotalPageCount()) return true;
        for (const ItemDef& it : sec.items)
            if (it.value.usesTotalPageCount() || it.visibleIf.usesTotalPageCount() ||
                it.boldIf.usesTotalPageCount())
                return true;
    }
    return false;
}

void ReportState::ensureCount() {
    if (counted) return;
    // Every pass binds the template afresh against the columns it finds: a
    // pass under way for the preview starts again.
    cursor.reset();
    window.clear();
    // The total page count is passed as 0 because no pass has found it yet; Draw passes are given
    // pageCount.
    auto pass = startLayout(*this, LayoutPass::Mode::Keep, 0, kKeptWhole);
    pass->finish();
    // Margins that leave some page too little room for its headings, its
    // footers and a row of its body: the pages are laid out again with the
    // content drawn smaller, until each holds them (a few passes at most;
    // another page may begin with a taller row at the new scale).
    for (int again = 0; again < 3; ++again) {
        const double scale = pass->scaleThatFits();
        // Only a smaller scale leads to another pass. From fitDown 1, an answer of 0.8 lays the
        // pages out again at 0.8; if that pass answers 0.8 too, the loop ends. fitDown is set
        // before startLayout(), which gets it through the state.
        if (scale >= fitDown) break;
        fitDown = scale;
        pass = startLayout(*this, LayoutPass::Mode::Keep, 0, kKeptWhole);
        pass->finish();
    }
    // The figures come from the last pass alone, since earlier ones describe pages drawn at
    // another scale.
    partedBlocks = pass->partedBlocks();
    firstPartedPage = pass->firstPartedPage();
    pageCount = pass->pagesMade();
    groupRanges = pass->takeRanges();
    numberRuns = pass->takeNumberRuns();
    allPagesKept = pass->keptAll();
    if (allPagesKept) keptPages = pass->takeKept();
    // Set last, so that after a pass that raised the next call counts again.
    counted = true;
}

void ReportState::noSuchPages(long first, long last) {
    throw ReportError(where("export") + ": pages " + std::to_string(first) + " to " +
                      std::to_string(last) + " of " + std::to_string(pageCount));
}

// A pass makes its pages in order from page 1, so without kept pages a request for 50 to 52 also
// lays out 1 to 49 and drops them. `visit` must not change the report: invalidate() would clear
// the kept pages being walked.
void ReportState::forEachPage(long first, long last,
                              const std::function<void(long, const Page&)>& visit) {
    ensureCount();
    if (first < 1 || last < first || last > pageCount) noSuchPages(first, last);
    if (allPagesKept) {
        for (long n = first; n <= last; ++n) visit(n, keptPages[n - 1]);
        return;
    }
    cursor.reset();
    window.clear();
    auto pass = startLayout(*this, LayoutPass::Mode::Draw, pageCount);
    Page p;
    for (long n = 1; n <= last; ++n) {
        // Reached when this pass makes fewer pages than were counted, for instance because rows
        // were deleted in between. Pages already visited stay visited.
        if (!pass->next(p)) noSuchPages(first, last);
        if (n >= first) visit(n, p);
    }
}

const Page& ReportState::page(long number) {
    ensureCount();
    if (number < 1 || number > pageCount)
        throw ReportError(where("page " + std::to_string(number)) + ": no such page");
    if (allPagesKept) return keptPages[number - 1];
    // The window covers windowFirst up to, but not including, windowEnd; an empty window therefore
    // matches no page.
    const long windowEnd = windowFirst + static_cast<long>(window.size());
    if (number >= windowFirst && number < windowEnd) return window[number - windowFirst];
    // Pages ahead are made by the pass under way; one behind it by a new pass.
    if (!cursor || cursorMade >= number) {
        // A pass only goes forward, so a page it has made and the window has let go needs a start
        // from page 1.
        cursor = startLayout(*this, LayoutPass::Mode::Draw, pageCount);
        cursorMade = 0;
        window.clear();
    }
    Page p;
    while (cursorMade < number) {
        if (!cursor->next(p))
            throw ReportError(where("page " + std::to_string(number)) + ": no such page");
        ++cursorMade;
        window.push_back(std::move(p));
        // Pages passed on the way enter the window too, and the oldest leaves, so stepping back a
        // little needs no new pass.
        if (window.size() > kWindow) window.pop_front();
    }
    // With 12 pages made and 5 in the window, the first held is 12 - 5 + 1 = 8. The loop stopped
    // at the wanted page, so that page is the last one.
    windowFirst = cursorMade - static_cast<long>(window.size()) + 1;
    return window.back();
}

}  // namespace tds::report
