// Measuring, keeping together and cutting a section composed for the page.
#include "platform/report/composed.h"

#include <algorithm>
#include <optional>

namespace tds::report::composing {

namespace {

// Declared ahead: these call one another.
double cutWithin(const Composed& c, double room);
double clearOfSpans(const Composed& c, double at, bool up);
bool wordsWithin(const Composed& c, double top, double bottom);
double spanEnd(const Composed& c, double y);
bool holdsBlock(const Composed& c, double top, double bottom);
bool drawnWithin(const Composed& c, const Piece& f, double top, double bottom);

// Moves every piece and listing down by `dy`.
void shiftDown(Composed& c, double dy) {
    for (Piece& p : c.pieces) {
        p.item.y += dy;
        p.keepTop += dy;
        p.keepBottom += dy;
    }
    for (Listing& l : c.listings) {
        l.rowsTop += dy;
        l.rowsBottom += dy;
        l.lastRowTop += dy;
    }
}

// Where a section breaks when only `room` of it fits: the lowest place at
// or above `room` that cuts through no span that must stay whole.
double cutWithin(const Composed& c, double room) {
    return clearOfSpans(c, room, true);
}

// The nearest place to `at`, upwards or downwards, that cuts through no
// span that must stay whole.
double clearOfSpans(const Composed& c, double at, bool up) {
    for (bool moved = true; moved;) {
        moved = false;
        for (const Piece& p : c.pieces) {
            if (!p.splittable && p.keepTop < at - kNear && p.keepBottom > at + kNear) {
                at = up ? p.keepTop : p.keepBottom;
                moved = true;
            }
        }
    }
    return at;
}

bool wordsWithin(const Composed& c, double top, double bottom) {
    return std::any_of(c.pieces.begin(), c.pieces.end(), [&](const Piece& p) {
        return p.item.kind == PageItem::Text && p.keepTop >= top - kNear &&
               p.keepBottom <= bottom + kNear;
    });
}

// The first place below `y` that cuts no span that must stay whole.
double spanEnd(const Composed& c, double y) {
    double end = c.height;
    for (const Piece& p : c.pieces)
        if (!p.splittable && p.keepBottom > y + kNear) end = std::min(end, p.keepBottom);
    return clearOfSpans(c, end, false);
}

// Whether the row from `top` to `bottom` is (or holds) a block kept
// whole: a frame that fits on a page, a block the section declares.
bool holdsBlock(const Composed& c, double top, double bottom) {
    return std::any_of(c.pieces.begin(), c.pieces.end(), [&](const Piece& p) {
        const bool frame = p.item.kind == PageItem::Box && !p.keepsTogetherOnly &&
                           p.keepBottom - p.keepTop > kSplittableAbove && !p.splittable;
        return (p.keepsTogetherOnly || frame) && p.keepTop >= top - kNear &&
               p.keepBottom <= bottom + kNear;
    });
}

// Whether something of `c` is drawn within the frame `f` between `top`
// and `bottom` (a ruling: across its height).
bool drawnWithin(const Composed& c, const Piece& f, double top, double bottom) {
    const bool box = f.item.kind == PageItem::Box;
    return std::any_of(c.pieces.begin(), c.pieces.end(), [&](const Piece& p) {
        return &p != &f && !p.keepsTogetherOnly && !p.splittable && p.keepTop >= top - kNear &&
               p.keepBottom <= bottom + kNear && p.keepBottom > p.keepTop + kNear &&
               (!box || (p.item.x >= f.item.x - kNear &&
                         p.item.x + p.item.w <= f.item.x + f.item.w + kNear));
    });
}

}  // namespace

void append(Composed& to, Composed from, double dy) {
    shiftDown(from, dy);
    for (Piece& p : from.pieces) to.pieces.push_back(std::move(p));
    for (Listing& l : from.listings) to.listings.push_back(std::move(l));
}

void keepWithLastRow(Composed& c, const Listing& l) {
    if (l.rowsBottom <= l.rowsTop + kNear) return;  // no rows
    const double end = rowEnd(c, l.rowsBottom);
    for (Piece& p : c.pieces)
        if (!p.splittable && p.keepTop >= l.rowsBottom - kNear && p.keepBottom <= end + kNear)
            p.keepTop = std::min(p.keepTop, l.lastRowTop);
}

void keepWithSpanAbove(Composed& c, std::size_t from, std::size_t to) {
    if (from >= to) return;
    double top = c.pieces[from].keepTop;
    for (std::size_t i = from; i < to; ++i) top = std::min(top, c.pieces[i].keepTop);
    std::optional<double> above;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const Piece& p = c.pieces[i];
        if ((i >= from && i < to) || p.splittable || p.keepBottom > top + kNear) continue;
        above = std::max(above.value_or(p.keepTop), p.keepTop);
    }
    if (!above) return;
    for (std::size_t i = from; i < to; ++i)
        c.pieces[i].keepTop = std::min(c.pieces[i].keepTop, *above);
}

const Listing* addTable(Composed& c, const ColumnHeadingsDef& t) {
    std::optional<double> top, bottom, rowsBottom;
    std::vector<Piece> headings;
    for (const Piece& p : c.pieces) {
        if (p.keepsTogetherOnly || p.designedY < t.top - kNear || p.designedY >= t.rowsEnd - kNear)
            continue;
        if (p.designedY < t.bottom - kNear) {
            top = std::min(top.value_or(p.keepTop), p.keepTop);
            bottom = std::max(bottom.value_or(p.keepBottom), p.keepBottom);
            headings.push_back(p);
        } else {
            rowsBottom = std::max(rowsBottom.value_or(p.keepBottom), p.keepBottom);
        }
    }
    if (!top || !rowsBottom || *rowsBottom <= *bottom + kNear) return nullptr;
    Listing l;
    for (Piece& h : headings) h.item.y -= *top;
    l.header = std::move(headings);
    l.headerHeight = *bottom - *top;
    l.rowsTop = l.lastRowTop = *bottom;
    l.rowsBottom = *rowsBottom;
    c.listings.push_back(std::move(l));
    return &c.listings.back();
}

double rowsBeyondTheFirst(const Composed& c, double top, double bottom) {
    double beyond = 0;
    for (const Listing& l : c.listings)
        if (l.rowsTop >= top - kNear && l.rowsBottom <= bottom + kNear &&
            l.rowsBottom > l.rowsTop + kNear)
            beyond += l.rowsBottom - std::min(rowEnd(c, l.rowsTop), l.rowsBottom);
    return beyond;
}

double extentWith(const Composed& c, double top, double bottom) {
    return clearOfSpans(c, bottom, false) - clearOfSpans(c, top, true);
}

bool holdIfFits(Composed& c, double top, double bottom, double room) {
    if (bottom <= top + kNear || extentWith(c, top, bottom) > room + kNear) return false;
    Piece h;
    h.item.kind = PageItem::Box;
    h.item.y = top;
    h.keepTop = top;
    h.keepBottom = bottom;
    h.keepsTogetherOnly = true;
    c.pieces.push_back(std::move(h));
    return true;
}

double rowEnd(const Composed& c, double y) {
    const double content = contentEnd(c);
    double end = spanEnd(c, y);
    while (end < content - kNear && !wordsWithin(c, y, end)) end = spanEnd(c, end);
    return end;
}

std::vector<double> rowEnds(const Composed& c, double y) {
    std::vector<double> ends;
    for (double end = rowEnd(c, 0); end <= y + kNear; end = rowEnd(c, end)) {
        ends.push_back(end);
        if (end >= c.height - kNear) break;
    }
    return ends;
}

double contentEnd(const Composed& c) {
    double end = 0;
    for (const Piece& p : c.pieces) end = std::max(end, p.keepBottom);
    return end;
}

double cutAt(const Composed& c, double room, bool headingsAbove) {
    double cut = cutWithin(c, room);
    if (cut <= kNear) return 0;
    std::vector<double> above = rowEnds(c, cut);
    // Rows stay whole.
    cut = above.empty() ? 0 : above.back();
    if (cut <= kNear) return 0;
    const bool restBelow = std::any_of(c.pieces.begin(), c.pieces.end(), [&](const Piece& p) {
        return !p.splittable && p.keepTop >= cut - kNear;
    });
    if (restBelow && rowEnd(c, cut) >= contentEnd(c) - kNear && !above.empty() &&
        !holdsBlock(c, cut, contentEnd(c))) {
        // Where the last row above the cut begins.
        const double start = above.size() > 1 ? above[above.size() - 2] : 0;
        if (start > kNear || !headingsAbove) {
            cut = start;
            above.pop_back();
        }
    }
    if (!headingsAbove && cut > kNear && above.size() <= 1 && !holdsBlock(c, 0, cut)) return 0;
    return cut;
}

double forcedCut(const Composed& c, double room) {
    return std::max(room, rowEnd(c, 0));
}

bool drawsAnything(const Composed& c) {
    return std::any_of(c.pieces.begin(), c.pieces.end(),
                       [](const Piece& p) { return !p.keepsTogetherOnly; });
}

Composed splitAt(Composed& c, double cut, bool force) {
    Composed above, rest;
    std::vector<bool> drawnAbove(c.pieces.size()), drawnBelow(c.pieces.size());
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const Piece& p = c.pieces[i];
        if (!p.splittable || p.keepTop >= cut - kNear || p.keepBottom <= cut + kNear) continue;
        drawnAbove[i] = drawnWithin(c, p, p.keepTop, cut);
        drawnBelow[i] = drawnWithin(c, p, cut, p.keepBottom);
    }
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        Piece& p = c.pieces[i];
        if (p.keepBottom <= cut + kNear) {
            above.pieces.push_back(std::move(p));
        } else if (p.keepTop >= cut - kNear) {
            rest.pieces.push_back(std::move(p));
        } else if (p.splittable) {
            // A frame or ruling across the cut: its upper part here, the rest there.
            Piece lower = p;
            lower.item.y = cut;
            lower.item.h = p.item.y + p.item.h - cut;
            lower.keepTop = cut;
            p.item.h = cut - p.item.y;
            p.keepBottom = cut;
            if (drawnAbove[i] || !drawnBelow[i]) above.pieces.push_back(std::move(p));
            if (drawnBelow[i]) rest.pieces.push_back(std::move(lower));
        } else {
            above.pieces.push_back(std::move(p));  // only when forced
        }
    }
    // Rows of a list go on below the cut (what went to `rest`, not yet
    // moved up): its header comes again.
    auto rowsGoOn = [&](const Listing& l) {
        return std::any_of(rest.pieces.begin(), rest.pieces.end(), [&](const Piece& p) {
            return !p.keepsTogetherOnly && !p.splittable && p.keepTop < l.rowsBottom - kNear;
        });
    };
    // The headers that come again, the outer table's first: each unless
    // it would leave no room for a row or no row goes on.
    std::vector<Listing*> repeated;
    for (Listing& l : c.listings) {
        if (l.rowsBottom <= cut + kNear) {
            above.listings.push_back(l);
            continue;
        }
        if (!force && l.rowsTop < cut - kNear && l.headerHeight < cut - kNear && rowsGoOn(l))
            repeated.push_back(&l);
    }
    std::stable_sort(repeated.begin(), repeated.end(), [](const Listing* a, const Listing* b) {
        return a->rowsTop < b->rowsTop - kNear ||
               (a->rowsTop <= b->rowsTop + kNear && a->rowsBottom > b->rowsBottom + kNear);
    });
    double headerHeight = 0;
    std::vector<Piece> headers;
    for (Listing* l : repeated) {
        for (Piece h : l->header) {
            h.item.y += headerHeight;
            h.splittable = false;
            headers.push_back(std::move(h));
        }
        headerHeight += l->headerHeight;
        l->rowsTop = cut;
    }
    for (Listing& l : c.listings)
        if (l.rowsBottom > cut + kNear) rest.listings.push_back(l);
    shiftDown(rest, headerHeight - cut);
    for (Piece& h : headers) {
        h.keepTop = 0;
        h.keepBottom = headerHeight;
    }
    rest.pieces.insert(rest.pieces.begin(), headers.begin(), headers.end());
    rest.height = c.height - cut + headerHeight;
    // The headers never stand alone at the foot of a page either.
    if (!headers.empty()) {
        const double firstRow = rowEnd(rest, headerHeight);
        for (std::size_t i = 0; i < headers.size(); ++i) rest.pieces[i].keepBottom = firstRow;
    }
    above.height = cut;
    c = std::move(above);
    return rest;
}

}  // namespace tds::report::composing
