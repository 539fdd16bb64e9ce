// Composing a section for the current record: its visible items placed from
// the section's top, growing texts broken into lines and subreport rows
// listed, each pushing down what stands below it; then, for a body section,
// the spans a page break may not cross where a page holds them (its frames,
// its declared blocks, its table's headings with the first row). What comes
// out is measured, kept together and cut by composed.h; nothing is drawn here.
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/report/layouter.h"
#include "platform/report/text_lines.h"
#include "platform/vb/numeric.h"

namespace tds::report {

using namespace composing;

std::vector<int> Layouter::subreportRows(const ItemDef& it) const {
    if (!cur_.valid()) return {};
    const auto& byKey = cur_.chunk->subs[it.subreport]->byKey;
    auto found = byKey.find(keyText(cur_.chunk->main.rows[cur_.row], subKeyCols_[it.subreport]));
    return found == byKey.end() ? std::vector<int>{} : found->second;
}

std::string Layouter::itemText(const ItemDef& it) const {
    if (it.kind == ItemDef::Text) return it.text;
    vb::Variant v = it.value.evaluate(*this);
    if (it.format == "amount" || it.format == "amount0") {
        if (v.isNull() || v.isEmpty()) return {};
        double d = v.isString() ? vb::Val(v.stringRef()) : v.toDouble();
        return indianAmount(d, it.format == "amount" ? 2 : 0);
    }
    return formulaText(v);
}

PageItem Layouter::pageItem(const ItemDef& it, double x0) const {
    PageItem p;
    p.x = x0 + it.x;
    p.w = it.w;
    p.h = it.h;
    p.font = it.font;
    if (!it.boldIf.empty()) p.font.bold = truth(it.boldIf.evaluate(*this));
    p.align = it.align;
    p.lineWidth = it.lineWidth;
    p.fill = it.fill;
    p.kind = it.kind == ItemDef::Line  ? PageItem::Line
             : it.kind == ItemDef::Box ? PageItem::Box
                                       : PageItem::Text;
    return p;
}

namespace {

// The items of a section that print for the current record, and the order
// they are grown in: top to bottom.
std::vector<std::size_t> topToBottom(const std::vector<const ItemDef*>& visible) {
    std::vector<std::size_t> order(visible.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return visible[a]->y < visible[b]->y; });
    return order;
}

// The span a declared block's pieces take in the composed section (none when
// nothing of it prints).
std::optional<std::pair<double, double>> blockSpan(const Composed& c, const BlockDef& b) {
    std::optional<double> top, bottom;
    for (const Piece& p : c.pieces) {
        if (p.keepsTogetherOnly || p.designedY < b.top - kNear || p.designedY >= b.bottom - kNear)
            continue;
        top = std::min(top.value_or(p.keepTop), p.keepTop);
        bottom = std::max(bottom.value_or(p.keepBottom), p.keepBottom);
    }
    if (!top) return std::nullopt;
    return std::pair{*top, *bottom};
}

// A block taller than a page keeps what reads wrong apart: its headings with
// the first line under them (the first row of the first list in it, when it
// holds one), and a total with the line above it.
void holdEndsOfTallBlock(Composed& c, double top, double bottom, double room) {
    std::vector<double> ends;
    for (double end = rowEnd(c, top); end < bottom - kNear; end = rowEnd(c, end))
        ends.push_back(end);
    ends.push_back(bottom);
    if (ends.size() < 2) return;
    double headEnd = ends[1];
    for (const Listing& l : c.listings)
        if (l.rowsTop >= top - kNear && l.rowsBottom <= bottom + kNear &&
            l.rowsBottom > l.rowsTop + kNear) {
            headEnd = std::max(headEnd, rowEnd(c, l.rowsTop));
            break;
        }
    if (!holdIfFits(c, top, headEnd, room)) holdIfFits(c, top, ends[1], room);
    if (ends.size() >= 3) holdIfFits(c, ends[ends.size() - 3], bottom, room);
}

}  // namespace

double Layouter::Growths::shiftAt(double y) const {
    double by = 0;
    for (const Growth& g : grown)
        if (g.below <= y + kNear) by = std::max(by, g.grownBy);
    return by;
}

Composed Layouter::compose(const std::vector<ItemDef>& items, double x0, double height,
                           const SectionDef* body) {
    std::vector<const ItemDef*> visible;
    for (const ItemDef& it : items)
        if (it.visibleIf.empty() || truth(it.visibleIf.evaluate(*this))) visible.push_back(&it);
    Growths growths;
    double bottom = height;
    std::vector<std::optional<Grown>> grown = composeGrowing(visible, x0, growths, bottom);
    Composed out = placeItems(visible, grown, x0, growths, bottom);
    out.height = std::max(bottom, height + growths.shiftAt(height));
    for (const Listing& l : out.listings) keepWithLastRow(out, l);
    if (body) keepBlocks(out, *body);
    return out;
}

std::vector<std::optional<Layouter::Grown>> Layouter::composeGrowing(
    const std::vector<const ItemDef*>& visible, double x0, Growths& growths, double& bottom) {
    std::vector<std::optional<Grown>> grown(visible.size());
    for (std::size_t i : topToBottom(visible)) {
        const ItemDef& it = *visible[i];
        if (it.kind != ItemDef::Subreport && !it.canGrow) continue;
        Grown g;
        g.top = it.y + growths.shiftAt(it.y);
        g.content = it.kind == ItemDef::Subreport ? composeSubreport(it, x0) : composeText(it, x0);
        const double grownBottom = g.top + g.content.height;
        const double designedBottom = it.y + it.h;
        if (grownBottom > designedBottom)
            growths.grown.push_back({it.y + it.h / 2, grownBottom - designedBottom});
        bottom = std::max(bottom, grownBottom);
        grown[i] = std::move(g);
    }
    return grown;
}

Composed Layouter::composeText(const ItemDef& it, double x0) const {
    Composed content;
    std::string text = itemText(it);
    TextLines lines = breakText(text, it.font, it.w);
    // The lines stand as one block, centred in the item's height when they
    // fit it, else from where a single line would stand, the item growing by
    // what they need beyond it.
    const double lh = lines.lineHeight;
    const double block = static_cast<double>(lines.lines.size()) * lh;
    const double pad = std::max(0.0, (it.h - lh) / 2);
    double y = block <= it.h ? (it.h - block) / 2 : pad;
    content.height = block <= it.h ? it.h : block + 2 * pad;
    PageItem line = pageItem(it, x0);
    line.mark = it.mark;
    line.h = lh;
    for (std::string& t : lines.lines) {
        line.y = y;
        line.text = std::move(t);
        if (!line.text.empty()) content.pieces.push_back({line, y, y + lh, false, isFigure(it)});
        y += lh;
    }
    return content;
}

Composed Layouter::placeItems(const std::vector<const ItemDef*>& visible,
                              std::vector<std::optional<Grown>>& grown, double x0,
                              const Growths& growths, double& bottom) const {
    Composed out;
    std::vector<std::pair<std::size_t, std::size_t>> keptWithAbove;  // their pieces
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const ItemDef& it = *visible[i];
        const std::size_t from = out.pieces.size();
        if (it.keepWithPrevious) keptWithAbove.emplace_back(from, from);
        if (grown[i]) {
            append(out, std::move(grown[i]->content), grown[i]->top);
            for (std::size_t k = from; k < out.pieces.size(); ++k) out.pieces[k].designedY = it.y;
            if (it.keepWithPrevious) keptWithAbove.back().second = out.pieces.size();
            continue;
        }
        PageItem p = pageItem(it, x0);
        p.y = it.y + growths.shiftAt(it.y);
        if (it.kind == ItemDef::Text || it.kind == ItemDef::Field) {
            p.text = itemText(it);
            if (p.text.empty()) continue;
            p.mark = it.mark;
        } else if (it.h != 0) {
            // Boxes and rulings reach down to where their designed bottom went.
            p.h = it.y + it.h + growths.shiftAt(it.y + it.h) - p.y;
        }
        const double top = std::min(p.y, p.y + p.h), end = std::max(p.y, p.y + p.h);
        const bool frame = p.kind == PageItem::Box || (p.kind == PageItem::Line && p.w == 0);
        out.pieces.push_back(
            {p, top, end, frame && end - top > kSplittableAbove, isFigure(it), false, it.y});
        if (it.keepWithPrevious) keptWithAbove.back().second = out.pieces.size();
        bottom = std::max(bottom, end);
    }
    for (const auto& [from, to] : keptWithAbove) keepWithSpanAbove(out, from, to);
    return out;
}

void Layouter::keepBlocks(Composed& c, const SectionDef& sec) {
    std::vector<Piece*> frames;
    for (Piece& p : c.pieces)
        if (p.splittable && (p.item.kind == PageItem::Box || p.item.kind == PageItem::Line))
            frames.push_back(&p);
    if (frames.empty() && sec.blocks.empty() && !sec.columnHeadings) return;
    const double pageRoom = keepRoom();
    const Listing* table = sec.columnHeadings ? addTable(c, *sec.columnHeadings) : nullptr;
    // A block among the table's rows may begin a page under its headings.
    auto roomAt = [&](double top) {
        return table && top >= table->rowsTop - kNear && top < table->rowsBottom - kNear
                   ? pageRoom - table->headerHeight
                   : pageRoom;
    };
    std::stable_sort(frames.begin(), frames.end(), [](const Piece* a, const Piece* b) {
        return a->keepBottom - a->keepTop > b->keepBottom - b->keepTop;
    });
    // The headings a page repeats are judged as headings, not blocks.
    const bool repeated =
        sec.kind == SectionKind::GroupHeader && state_.def.groups[sec.group].repeatHeader;
    // A block (or a box and what stands in it) taller than a page holds,
    // with one row of each list in it, breaks over pages: noted once for
    // each record it is met for.
    auto noteParted = [&](double top, double bottom, double room, double designedY) {
        if (repeated || bottom - top - rowsBeyondTheFirst(c, top, bottom) <= room + kNear) return;
        parted_.insert({recordsMet_, &sec, designedY});
        for (Piece& p : c.pieces)
            if (!p.keepsTogetherOnly && p.keepTop >= top - kNear && p.keepBottom <= bottom + kNear)
                p.inPartedBlock = true;
    };
    for (Piece* f : frames) {
        if (extentWith(c, f->keepTop, f->keepBottom) <= roomAt(f->keepTop) + kNear)
            f->splittable = false;
        else if (f->item.kind == PageItem::Box)
            noteParted(f->keepTop, f->keepBottom, roomAt(f->keepTop), f->designedY);
    }
    for (const BlockDef& b : sec.blocks) {
        const std::optional<std::pair<double, double>> span = blockSpan(c, b);
        if (!span) continue;
        const auto [top, bottom] = *span;
        const double room = roomAt(top);
        if (!holdIfFits(c, top, bottom, room)) {
            holdEndsOfTallBlock(c, top, bottom, room);
            noteParted(top, bottom, room, b.top);
        }
    }
    if (table)
        holdIfFits(c, table->rowsTop - table->headerHeight, rowEnd(c, table->rowsTop), pageRoom);
}

double Layouter::keepRoom() {
    if (measuringRoom_) return std::numeric_limits<double>::infinity();
    const std::pair<long, long> key{pagesBegun_, groupsBegun_};
    if (!roomFor_ || roomFor_->first != key) {
        measuringRoom_ = true;
        const double room = roomOfNewPage();
        measuringRoom_ = false;
        roomFor_ = {key, room};
    }
    return roomFor_->second;
}

Composed Layouter::composeSubreport(const ItemDef& it, double x0) {
    const SubreportDef& sd = state_.def.subreports[it.subreport];
    const double x = x0 + it.x;
    Listing listing;
    Composed header = compose(sd.header, x, sd.headerHeight);
    // Where the rows run on to another page, the column headings head them
    // again; a caption of the rows is not one of them.
    std::vector<ItemDef> columnHeadings;
    for (const ItemDef& h : sd.header)
        if (!h.caption) columnHeadings.push_back(h);
    if (columnHeadings.size() == sd.header.size()) {
        listing.headerHeight = header.height;
        listing.header = header.pieces;
    } else if (!columnHeadings.empty()) {
        Composed repeated = compose(columnHeadings, x, sd.headerHeight);
        listing.headerHeight = repeated.height;
        listing.header = std::move(repeated.pieces);
    }
    Composed out;
    double y = header.height;
    double firstRowBottom = y;
    for (int r : subreportRows(it)) {
        subRow_ = r;
        Composed row = compose(sd.items, x, sd.rowHeight);
        // A row stays whole on one page.
        for (Piece& p : row.pieces) {
            p.keepTop = 0;
            p.keepBottom = row.height;
            p.splittable = false;
        }
        if (firstRowBottom == header.height) firstRowBottom = y + row.height;
        listing.lastRowTop = y;
        const double rowHeight = row.height;
        append(out, std::move(row), y);
        y += rowHeight;
    }
    subRow_ = -1;
    // The header never stands alone at the foot of a page.
    for (Piece& p : header.pieces) {
        p.keepTop = 0;
        p.keepBottom = firstRowBottom;
        p.splittable = false;
    }
    out.pieces.insert(out.pieces.begin(), header.pieces.begin(), header.pieces.end());
    listing.rowsTop = header.height;
    listing.rowsBottom = y;
    out.listings.push_back(std::move(listing));
    out.height = y;
    return out;
}

}  // namespace tds::report
