// Paging: a composed section is placed at the cursor, and where it does not
// fit in the room left it either begins the next page (when it fits on one,
// holds no list and does not close what stands above) or is cut where a
// page break parts nothing that belongs together, running on over as many
// pages as it needs. A new page gets the report header (first page only),
// the page headers' room and the group headings it repeats; page headers and
// footers are drawn when the page is finished, once its number and the page
// count are known. Contract of each step: layouter.h.
#include <algorithm>
#include <cmath>

#include "platform/report/layouter.h"

namespace tds::report {

using namespace composing;

double Layouter::footerHeight() const {
    double footer = 0;
    for (const SectionDef& sec : state_.def.sections)
        if (sec.kind == SectionKind::PageFooter) footer += sec.height;
    return footer;
}

void Layouter::draw(const Composed& c, double y, Page& page) {
    if (firstParted_ == 0 && std::any_of(c.pieces.begin(), c.pieces.end(),
                                         [](const Piece& p) { return p.inPartedBlock; }))
        firstParted_ = pagesBegun_;
    if (mode_ == Mode::Count) return;
    for (const Piece& piece : c.pieces) {
        if (piece.keepsTogetherOnly) continue;
        PageItem p = piece.item;
        p.y += y;
        p.x = p.x * scale_ + shift_;
        if (scale_ != 1) {
            p.y *= scale_;
            p.w *= scale_;
            p.h *= scale_;
            p.font.size *= scale_;
            p.lineWidth *= scale_;
        }
        if (p.mark) addMark(page.marks, p.text);
        page.items.push_back(std::move(p));
    }
}

double Layouter::roomOfNewPage() {
    double top = margin(0);
    for (const SectionDef& sec : state_.def.sections)
        if (sec.kind == SectionKind::PageHeader && !suppressed(sec))
            top += compose(sec.items, margin(1), sec.height).height;
    if (inGroups_)
        for (const SectionDef& sec : state_.def.sections)
            if (repeatsOnNewPage(sec) && !suppressed(sec))
                top += compose(sec.items, margin(1), sec.height).height;
    return bodyBottom() - top;
}

void Layouter::newPage() {
    if (pagesBegun_ > 0) completePage();
    ++pagesBegun_;
    if (pendingNumberReset_ || runs_.empty()) runs_.push_back(pagesBegun_);
    pendingNumberReset_ = false;
    page_ = Page{};
    headers_.clear();
    y_ = margin(0);
    if (pagesBegun_ == 1)
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == SectionKind::ReportHeader) place(sec, false);
    // Page headers are drawn when the page is finished, when the page
    // count is known.
    for (const SectionDef& sec : state_.def.sections) {
        if (sec.kind != SectionKind::PageHeader || suppressed(sec)) continue;
        headers_.push_back({&sec, y_, cur_});
        y_ += compose(sec.items, margin(1), sec.height).height;
    }
    bodyTop_ = y_;
    if (inGroups_)
        for (const SectionDef& sec : state_.def.sections)
            if (repeatsOnNewPage(sec)) place(sec, false);
    freshTop_ = y_;
    headingsEnd_ = 0;
    lastLines_.reset();
    linesOnPage_ = 0;
}

void Layouter::put(const SectionDef& sec, Composed c, bool body, double keepBelow,
                   bool closesAbove) {
    if (body) {
        flow(std::move(c), keepBelow, closesAbove);
    } else {
        draw(c, y_, page_);
        y_ += c.height;
    }
    if (cur_.valid()) last_ = cur_;
    if (sec.newPageAfter) pendingNewPage_ = true;
}

bool Layouter::beginsHere(const Composed& c) {
    const double room = bodyBottom() - y_;
    if (contentEnd(c) <= room + kNear || atTop()) return true;
    const bool headings = onlyHeadingsAbove();
    if (!headings && c.listings.empty() && c.height <= roomOfNewPage() + kNear) return false;
    return cutAt(c, room, headings) > kNear;
}

void Layouter::flow(Composed c, double keepBelow, bool closesAbove) {
    for (;;) {
        const double room = bodyBottom() - y_;
        const bool atTop = this->atTop();
        // What the first row of a page's body needs, with the headings
        // above it, and with the list below it when it is the list's title
        // (a heading never stands alone at the foot of a page). Margins that
        // leave less give a page that is drawn smaller (scaleThatFits).
        if (atTop) {
            const double first = rowEnd(c, 0);
            const bool titlesList =
                !c.listings.empty() && std::abs(c.listings.front().rowsTop -
                                                c.listings.front().headerHeight - first) <= kNear;
            need_ = std::max(need_, y_ - margin(0) + (titlesList ? rowEnd(c, first) : first));
        }
        const Flowed flowed = c.height <= room + kNear ? keepLastRowWithWhatFollows(
                                                             c, room, atTop, keepBelow, closesAbove)
                                                       : breakOverPage(c, room, atTop, closesAbove);
        if (flowed == Flowed::Ended) return;
        if (flowed == Flowed::Whole) break;
    }
    draw(c, y_, page_);
    y_ += c.height;
}

Layouter::Flowed Layouter::keepLastRowWithWhatFollows(Composed& c, double room, bool atTop,
                                                      double keepBelow, bool& closesAbove) {
    const double end = contentEnd(c);
    if (end + keepBelow <= room + kNear) return Flowed::Whole;
    const std::vector<double> ends = rowEnds(c, end);
    // At the top of a page the last row goes on only where two rows stay
    // (a heading with its first line): a new page would give no more room.
    if (atTop && (keepBelow <= kNear || ends.size() < 3)) return Flowed::Whole;
    const double last = ends.size() > 1 ? ends[ends.size() - 2] : 0;
    if (end - last + keepBelow > roomOfNewPage() + kNear) return Flowed::Whole;
    if (last <= kNear) {
        newPage();
        return Flowed::Again;
    }
    Composed rest = splitAt(c, last, false);
    draw(c, y_, page_);
    if (cur_.valid()) last_ = cur_;
    newPage();
    c = std::move(rest);
    closesAbove = false;
    return Flowed::Again;
}

Layouter::Flowed Layouter::breakOverPage(Composed& c, double room, bool atTop, bool& closesAbove) {
    if (contentEnd(c) <= room + kNear) {
        // Only space would not fit: the section ends on this page.
        draw(c, y_, page_);
        y_ = bodyBottom();
        return Flowed::Ended;
    }
    const bool headings = onlyHeadingsAbove() || closesAbove;
    if (!headings && c.listings.empty() && c.height <= roomOfNewPage() + kNear) {
        newPage();
        return Flowed::Again;
    }
    double cut = cutAt(c, room, headings);
    bool force = false;
    if (cut <= kNear) {
        if (!atTop) {
            newPage();
            return Flowed::Again;
        }
        cut = forcedCut(c, room);
        if (cut >= c.height - kNear) return Flowed::Whole;  // all of it, on this page
        force = true;
    }
    Composed rest = splitAt(c, cut, force);
    draw(c, y_, page_);
    if (cur_.valid()) last_ = cur_;
    if (!drawsAnything(rest)) {
        // Only space (or a frame's empty end) was left: the section ends on
        // this page.
        y_ = bodyBottom();
        return Flowed::Ended;
    }
    newPage();
    c = std::move(rest);
    closesAbove = false;
    return Flowed::Again;
}

void Layouter::placeBody(const SectionDef& sec, bool startsData) {
    if (startsData && pendingNewPage_) {
        pendingNewPage_ = false;
        newPage();
    }
    place(sec, true);
}

double Layouter::heightOf(SectionKind kind, int group) {
    double height = 0;
    for (const SectionDef& sec : state_.def.sections)
        if (sec.kind == kind && sec.group == group && !suppressed(sec))
            height += compose(sec.items, margin(1), sec.height).height;
    return height;
}

void Layouter::keepHeadingsWithLines(int first) {
    if (y_ <= freshTop_ + kNear) return;
    double height = heightOf(SectionKind::Detail, -1);
    for (int g = first; g < static_cast<int>(state_.def.groups.size()); ++g)
        height += heightOf(SectionKind::GroupHeader, g);
    if (height > bodyBottom() - y_ + kNear) newPage();
}

void Layouter::completePage() {
    if (mode_ == Mode::Count) return;
    if (mode_ == Mode::Keep) {
        held_.push_back({std::move(page_), pagesBegun_, std::move(headers_), last_});
        if (static_cast<long>(held_.size()) > keepLimit_) {
            // Too long to keep: the rest of the pass only counts.
            held_.clear();
            mode_ = Mode::Count;
        }
        return;
    }
    finishPage(page_, pagesBegun_, headers_, last_);
    ready_.push_back(std::move(page_));
}

void Layouter::finishPage(Page& page, long number, const std::vector<PendingHeader>& headers,
                          const RecordRef& last) {
    const RecordRef saved = cur_;
    const int savedSub = subRow_;
    subRow_ = -1;
    finishing_ = true;
    numberPage(number);
    Page head;
    for (const PendingHeader& h : headers) {
        cur_ = h.record;
        draw(compose(h.section->items, margin(1), h.section->height), h.y, head);
    }
    page.items.insert(page.items.begin(), std::make_move_iterator(head.items.begin()),
                      std::make_move_iterator(head.items.end()));
    for (const std::string& m : head.marks) addMark(page.marks, m);
    cur_ = last;
    double y = bodyBottom();
    for (const SectionDef& sec : state_.def.sections) {
        if (sec.kind != SectionKind::PageFooter || suppressed(sec)) continue;
        draw(compose(sec.items, margin(1), sec.height), y, page);
        y += sec.height;
    }
    pageNumber_ = 0;
    finishing_ = false;
    cur_ = saved;
    subRow_ = savedSub;
}

void Layouter::numberPage(long number) {
    const std::vector<long>& runs = mode_ == Mode::Keep ? runs_ : state_.numberRuns;
    const long count = mode_ == Mode::Keep ? pagesBegun_ : total_;
    auto next = std::upper_bound(runs.begin(), runs.end(), number);
    const long first = next == runs.begin() ? 1 : *(next - 1);
    const long end = next == runs.end() ? count + 1 : *next;
    pageNumber_ = number - first + 1;
    pageTotal_ = std::max(pageNumber_, end - first);
}

}  // namespace tds::report
