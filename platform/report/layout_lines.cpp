// A record's detail lines, and keeping them with the lines they belong to:
// each record's lines are read as a heading, a total, a space or a plain
// line from what they print; a total, a space, the line below a heading and
// a line the template keeps with the one above go on to the next page with
// that one rather than alone; the last lines of a group go on with its
// footers where those would otherwise begin a page alone.
#include <algorithm>
#include <optional>

#include "platform/report/layouter.h"

namespace tds::report {

using namespace composing;

Layouter::RecordLines Layouter::composeLines() {
    RecordLines lines;
    bool figures = false, words = false, printsFigure = false, total = false;
    for (const SectionDef& sec : state_.def.sections) {
        if (sec.kind != SectionKind::Detail || !prints(sec)) continue;
        Composed c = compose(sec.items, margin(1), sec.height, &sec);
        figures = figures || std::any_of(sec.items.begin(), sec.items.end(), isFigure);
        for (const Piece& p : c.pieces) {
            if (p.item.kind != PageItem::Text) continue;
            (p.figure ? printsFigure : words) = true;
            if (p.figure) total = total || p.item.font.bold || ruledOver(c, p.item);
        }
        lines.height += c.height;
        lines.sections.emplace_back(&sec, std::move(c));
    }
    lines.role = total                               ? LineRole::Total
                 : !words && !printsFigure           ? LineRole::Blank
                 : figures && words && !printsFigure ? LineRole::Heading
                                                     : LineRole::Plain;
    return lines;
}

bool Layouter::ruledOver(const Composed& c, const PageItem& figure) {
    return std::any_of(c.pieces.begin(), c.pieces.end(), [&](const Piece& p) {
        const PageItem& r = p.item;
        return r.kind == PageItem::Line && r.h == 0 && r.w > 0 &&
               std::min(r.x + r.w, figure.x + figure.w) - std::max(r.x, figure.x) > kNear &&
               r.y >= figure.y - figure.h / 2 && r.y <= figure.y + figure.h / 2;
    });
}

bool Layouter::keptByTemplate() const {
    for (const SectionDef& sec : state_.def.sections)
        if (sec.kind == SectionKind::Detail && !suppressed(sec) && !sec.keepWithPrevious.empty() &&
            truth(sec.keepWithPrevious.evaluate(*this)))
            return true;
    return false;
}

void Layouter::placeLines(const RecordRef& r) {
    const bool hasLines =
        std::any_of(state_.def.sections.begin(), state_.def.sections.end(),
                    [](const SectionDef& sec) { return sec.kind == SectionKind::Detail; });
    if (pendingNewPage_ && hasLines) {
        pendingNewPage_ = false;
        newPage();
    }
    RecordLines lines = composeLines();
    // A space (or a ruling alone) that would stand at the top of a page,
    // or does not fit at its foot, is left out.
    if (lines.role == LineRole::Blank && (atTop() || lines.height > bodyBottom() - y_ + kNear))
        return;
    const bool keptWithAbove = lines.role == LineRole::Total || lines.role == LineRole::Blank ||
                               lastRole_ == LineRole::Heading || keptByTemplate();
    const bool kept = lastLines_ && keptWithAbove;
    // A page must hold the lines kept together under its headings (a heading
    // with its first line, a total with the line above), or a heading would
    // end a page: margins that leave less draw the pages smaller
    // (scaleThatFits). A space between them counts; of a record of
    // several rows, the row that keeps with the record next to it.
    if (!lines.sections.empty()) {
        const Composed& firstSection = lines.sections.front().second;
        const Composed& lastSection = lines.sections.back().second;
        const std::vector<double> ends = rowEnds(lastSection, contentEnd(lastSection));
        const bool oneRow = lines.sections.size() == 1 && ends.size() <= 1;
        if (keptWithAbove)
            need_ = std::max(need_, freshTop_ - margin(0) + keptRun_ + rowEnd(firstSection, 0));
        keptRun_ = keptWithAbove && oneRow
                       ? keptRun_ + lines.height
                       : lastSection.height - (ends.size() > 1 ? ends[ends.size() - 2] : 0);
    }
    if (kept && lines.height > bodyBottom() - y_ + kNear && canTakeLastLinesAlong(lines.height)) {
        moveLastLinesToNextPage();
        lines = composeLines();  // on its new page
    }
    const long page = pagesBegun_;
    PlacedLines placed{{r}, page_.items.size(), y_, last_};
    if (kept) {
        placed = *lastLines_;
        placed.records.push_back(r);
    }
    putSections(lines);
    // A space between a heading and its first line keeps them together.
    if (lines.role != LineRole::Blank) lastRole_ = lines.role;
    if (pagesBegun_ != page) {
        // They ran on from the page before, or moved whole to this one.
        lastLines_.reset();
        linesOnPage_ = 1;
    } else if (y_ > placed.top + kNear) {
        lastLines_ = std::move(placed);
        ++linesOnPage_;
    }
}

void Layouter::putSections(RecordLines& lines) {
    bool closesAbove = false;
    for (std::size_t k = 0; k < lines.sections.size(); ++k) {
        if (pendingNewPage_) {
            pendingNewPage_ = false;
            newPage();
        }
        auto& [sec, c] = lines.sections[k];
        // A section that ends with a list keeps the list's last row with
        // the row that closes it, the first of the next section.
        const bool endsWithList = !sec->newPageAfter && !c.listings.empty() &&
                                  c.listings.back().rowsBottom >= contentEnd(c) - kNear;
        const double keepBelow = endsWithList && k + 1 < lines.sections.size()
                                     ? rowEnd(lines.sections[k + 1].second, 0)
                                     : 0;
        put(*sec, std::move(c), true, keepBelow, closesAbove);
        closesAbove = endsWithList;
    }
}

void Layouter::moveLastLinesToNextPage() {
    const PlacedLines lines = *lastLines_;
    page_.items.erase(page_.items.begin() + static_cast<std::ptrdiff_t>(lines.itemsFrom),
                      page_.items.end());
    page_.marks.clear();
    for (const PageItem& it : page_.items)
        if (it.mark) addMark(page_.marks, it.text);
    y_ = lines.top;
    last_ = lines.lastBefore;
    const RecordRef current = cur_;
    newPage();
    PlacedLines moved{lines.records, page_.items.size(), y_, last_};
    for (const RecordRef& r : lines.records) {
        cur_ = r;
        placeKind(SectionKind::Detail, -1, false);
    }
    cur_ = current;
    lastLines_ = std::move(moved);
    linesOnPage_ = static_cast<int>(lines.records.size());
}

void Layouter::keepLastLinesWithFooters(int from, bool reportEnds) {
    std::optional<Composed> first;
    double footers = 0;
    // Down to the end of the footers' first row of words (a ruling above
    // it goes with it).
    std::optional<double> toWords;
    auto footer = [&](const SectionDef& sec) {
        if (!prints(sec)) return;
        Composed c = compose(sec.items, margin(1), sec.height, &sec);
        if (!toWords && std::any_of(c.pieces.begin(), c.pieces.end(), [](const Piece& p) {
                return p.item.kind == PageItem::Text && !p.item.text.empty();
            }))
            toWords = footers + rowEnd(c, 0);
        if (sec.kind == SectionKind::GroupFooter) footers += c.height;
        if (!first && c.height > kNear) first = std::move(c);
    };
    for (int g = openGroups_ - 1; g >= from; --g)
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == SectionKind::GroupFooter && sec.group == g) footer(sec);
    if (reportEnds)
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == SectionKind::ReportFooter) footer(sec);
    // A page must hold the last lines with the footers' first words, or
    // those would stand alone on a page of their own (scaleThatFits).
    if (toWords) need_ = std::max(need_, freshTop_ - margin(0) + keptRun_ + *toWords);
    if (!lastLines_ || linesOnPage_ <= static_cast<int>(lastLines_->records.size())) return;
    bool repeats = false;
    for (int g = 0; g < openGroups_; ++g) repeats = repeats || state_.def.groups[g].repeatHeader;
    if (!first || !canTakeLastLinesAlong(rowEnd(*first, 0))) return;
    if (!beginsHere(*first) || (repeats && footers > bodyBottom() - y_ + kNear))
        moveLastLinesToNextPage();
}

void Layouter::closeGroups(int from, bool reportEnds) {
    keepLastLinesWithFooters(from, reportEnds);
    for (int g = openGroups_ - 1; g >= from; --g) {
        // A footer that ends with a list keeps its last row with the first
        // row of the footer below it (a closing note), as a record's lines do.
        RecordLines footers;
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == SectionKind::GroupFooter && sec.group == g && prints(sec))
                footers.sections.emplace_back(&sec,
                                              compose(sec.items, margin(1), sec.height, &sec));
        putSections(footers);
        if (g == 0) ranges_.back().last = pagesBegun_;
    }
    openGroups_ = std::min(openGroups_, from);
}

}  // namespace tds::report
