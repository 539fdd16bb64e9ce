// Laying a report's records out into pages, one page after another: binding
// the template to the tables, composing each section for the current record,
// and paging (composed.h measures, keeps together and cuts what a section
// composes).
#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/db/database.h"
#include "platform/report/composed.h"
#include "platform/report/layout.h"
#include "platform/report/report_data.h"
#include "platform/report/report_error.h"
#include "platform/report/text_lines.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds::report {

using namespace composing;

namespace {

// A record of the main table: its stretch (kept alive while a page or a
// group still needs the record) and its place there.
struct RecordRef {
    std::shared_ptr<const RecordChunk> chunk;
    int row = -1;
    bool valid() const { return row >= 0; }
};

}  // namespace

class Layouter : public LayoutPass, public FormulaScope {
  public:
    Layouter(ReportState& s, Mode mode, long total, long keepLimit)
        : state_(s), mode_(mode), total_(total), keepLimit_(keepLimit), scale_(fitScale(s)) {
        std::vector<const DatabaseTable*> tables, subTables;
        for (const DatabaseTable& t : state_.tables) tables.push_back(&t);
        for (const Subreport& sub : state_.subreports) subTables.push_back(&sub.tables_[0]);
        source_ = std::make_unique<RecordSource>(
            state_.def, tables, subTables,
            [this](const std::string& place) { return state_.where(place); });
        bindAll();
        // Every column a formula reads is read, and no other.
        for (const auto& [table, col] : slots_) source_->need(table, col);
        std::optional<SqlCondition> narrow = state_.selection.sqlCondition(sqlContext(), *this);
        RecordSource::Keep keep;
        if (!state_.selection.empty()) {
            keep = [this](const std::shared_ptr<const RecordChunk>& chunk, int row) {
                const RecordRef saved = cur_;
                cur_ = {chunk, row};
                const bool kept = truth(state_.selection.evaluate(*this));
                cur_ = saved;
                return kept;
            };
        }
        source_->start(std::move(narrow), std::move(keep));
        for (auto& [table, col] : slots_) col = source_->fetched(table, col);
        subKeyCols_.resize(state_.def.subreports.size());
        for (std::size_t k = 0; k < subKeyCols_.size(); ++k)
            subKeyCols_[k] = source_->subKeys(static_cast<int>(k));
        groupKeys_.resize(state_.def.groups.size());
    }

    // FormulaScope
    vb::Variant fieldValue(int slot) const override {
        auto [table, col] = slots_[slot];
        if (!cur_.valid()) return vb::null;
        const RecordChunk& c = *cur_.chunk;
        if (table == 0) return c.main.rows[cur_.row][col];
        if (table >= kSubBase) {
            return subRow_ < 0 ? vb::Variant(vb::null)
                               : c.subs[table - kSubBase]->data.rows[subRow_][col];
        }
        int lr = c.linkRows[table - 1][cur_.row];
        return lr < 0 ? vb::Variant(vb::null) : c.links[table - 1]->rows[lr][col];
    }
    vb::Variant formulaValue(int index) const override {
        if (constant_[index]) return constValue_[index];
        return state_.formulas[index].formula_.evaluate(*this);
    }
    long pageNumber() const override { return pageNumber_; }
    long totalPageCount() const override { return finishing_ ? pageTotal_ : pagesBegun_; }

    bool next(Page& out) override {
        while (ready_.empty() && phase_ != Phase::Done) step();
        if (ready_.empty()) return false;
        out = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }

    void finish() override {
        while (phase_ != Phase::Done) step();
    }

    long pagesMade() const override { return pagesBegun_; }

    std::vector<PageRange> takeRanges() override {
        if (state_.def.groups.empty() || ranges_.empty()) {
            ranges_.clear();
            for (long p = 1; p <= pagesBegun_; ++p) ranges_.push_back({p, p});
        }
        return std::move(ranges_);
    }
    std::vector<long> takeNumberRuns() override { return std::move(runs_); }
    bool keptAll() const override { return mode_ == Mode::Keep; }
    double scaleThatFits() const override {
        const double room = state_.def.pageHeight - state_.marginOnPage(0) - state_.marginOnPage(2);
        const double wanted = need_ + footerHeight();
        if (wanted * scale_ <= room + kNear) return state_.fitDown;
        return room / wanted;
    }
    double headingsHeight() const override { return headings_; }
    double tallestBlock() const override { return tallestBlock_; }
    std::vector<Page> takeKept() override { return std::move(kept_); }

  private:
    // ---- binding ----

    int columnOf(int table, const std::string& name) const {
        const auto& cols = source_->columns(table);
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (vb::EqualsIgnoreCase(cols[i], name)) return static_cast<int>(i);
        return -1;
    }

    int bindField(const std::string& table, const std::string& field, int sub) {
        auto slotOf = [&](int t, int col) {
            for (std::size_t i = 0; i < slots_.size(); ++i)
                if (slots_[i] == std::pair{t, col}) return static_cast<int>(i);
            slots_.emplace_back(t, col);
            return static_cast<int>(slots_.size() - 1);
        };
        if (sub >= 0) {
            if (table.empty() ||
                vb::EqualsIgnoreCase(table, state_.def.subreports[sub].data.source)) {
                int col = columnOf(kSubBase + sub, field);
                if (col >= 0) return slotOf(kSubBase + sub, col);
                if (!table.empty()) return -1;
            }
        }
        if (table.empty() || vb::EqualsIgnoreCase(table, state_.tables[0].Name())) {
            int col = columnOf(0, field);
            return col < 0 ? -1 : slotOf(0, col);
        }
        for (std::size_t i = 1; i < state_.tables.size(); ++i) {
            if (!vb::EqualsIgnoreCase(table, state_.tables[i].Name())) continue;
            int col = columnOf(static_cast<int>(i), field);
            return col < 0 ? -1 : slotOf(static_cast<int>(i), col);
        }
        return -1;
    }

    // What the record selection may ask of the database: the main table's
    // columns, and a linked table's key field through the main table's
    // field it is matched with.
    SqlContext sqlContext() const {
        SqlContext c;
        c.column = [this](int slot) -> std::optional<SqlColumn> {
            auto [table, col] = slots_[slot];
            if (table == 0) {
                const db::FieldKind kind = source_->kind(0, col);
                return SqlColumn{source_->columnSql(0, col),
                                 kind == db::FieldKind::Long || kind == db::FieldKind::Double ||
                                     kind == db::FieldKind::Boolean,
                                 false};
            }
            if (table >= kSubBase) return std::nullopt;
            const LinkDef& link = state_.def.data.links[table - 1];
            for (const auto& [own, mainField] : link.on) {
                if (columnOf(table, own) != col) continue;
                const int mainCol = columnOf(0, mainField);
                if (mainCol >= 0) return SqlColumn{source_->columnSql(0, mainCol), false, true};
            }
            return std::nullopt;
        };
        c.constant = [this](int index) { return static_cast<bool>(constant_[index]); };
        return c;
    }

    FormulaBinder binder(int sub) {
        FormulaBinder b;
        b.field = [this, sub](const std::string& t, const std::string& f) {
            return bindField(t, f, sub);
        };
        b.formula = [this](const std::string& name) {
            for (std::size_t i = 0; i < state_.formulas.size(); ++i)
                if (vb::EqualsIgnoreCase(state_.formulas[i].name_, name))
                    return static_cast<int>(i);
            return -1;
        };
        return b;
    }

    void bindItems(std::vector<ItemDef>& items, int sub) {
        for (ItemDef& it : items) {
            std::string place = state_.where(it.place);
            it.value.bind(binder(sub), place);
            it.visibleIf.bind(binder(sub), place + ", visibleIf");
            it.boldIf.bind(binder(sub), place + ", boldIf");
        }
    }

    void bindAll() {
        std::size_t n = state_.formulas.size();
        for (FormulaField& f : state_.formulas)
            f.formula_.bind(binder(-1), state_.where("formula " + f.name_));
        // A formula that refers to itself, directly or not, has no value.
        std::vector<int> state(n, 0);
        std::function<void(int)> visit = [&](int i) {
            if (state[i] == 2) return;
            if (state[i] == 1)
                throw ReportError(state_.where("formula " + state_.formulas[i].name_) +
                                  ": refers to itself");
            state[i] = 1;
            for (int r : state_.formulas[i].formula_.formulaRefs()) visit(r);
            state[i] = 2;
        };
        for (std::size_t i = 0; i < n; ++i) visit(static_cast<int>(i));
        // Formulas that depend on no record are worked out once.
        constant_.assign(n, false);
        constValue_.assign(n, vb::Variant());
        std::vector<int> isConst(n, -1);
        std::function<bool(int)> constantOf = [&](int i) -> bool {
            if (isConst[i] >= 0) return isConst[i];
            bool c = !state_.formulas[i].formula_.usesRecord();
            for (int r : state_.formulas[i].formula_.formulaRefs()) c = c && constantOf(r);
            isConst[i] = c;
            return c;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (constantOf(static_cast<int>(i))) {
                constValue_[i] = state_.formulas[i].formula_.evaluate(*this);
                constant_[i] = true;
            }
        }
        state_.selection.bind(binder(-1), state_.where("record selection"));
        for (GroupDef& g : state_.def.groups) g.by.bind(binder(-1), state_.where("group"));
        for (SectionDef& sec : state_.def.sections) {
            sec.suppressIf.bind(binder(-1), state_.where(sec.place + ", suppressIf"));
            sec.keepWithPrevious.bind(binder(-1), state_.where(sec.place + ", keepWithPrevious"));
            bindItems(sec.items, -1);
        }
        for (std::size_t k = 0; k < state_.def.subreports.size(); ++k) {
            bindItems(state_.def.subreports[k].items, static_cast<int>(k));
            bindItems(state_.def.subreports[k].header, static_cast<int>(k));
        }
    }

    static bool truth(const vb::Variant& v) {
        if (v.isBoolean()) return v.toBool();
        if (v.isNumber()) return v.toDouble() != 0;
        return false;
    }

    // ---- composing sections ----

    static bool isFigure(const ItemDef& it) {
        return it.kind == ItemDef::Field && (it.format == "amount" || it.format == "amount0");
    }

    std::vector<int> subreportRows(const ItemDef& it) const {
        if (!cur_.valid()) return {};
        const auto& byKey = cur_.chunk->subs[it.subreport]->byKey;
        auto found =
            byKey.find(keyText(cur_.chunk->main.rows[cur_.row], subKeyCols_[it.subreport]));
        return found == byKey.end() ? std::vector<int>{} : found->second;
    }

    std::string itemText(const ItemDef& it) const {
        if (it.kind == ItemDef::Text) return it.text;
        vb::Variant v = it.value.evaluate(*this);
        if (it.format == "amount" || it.format == "amount0") {
            if (v.isNull() || v.isEmpty()) return {};
            double d = v.isString() ? vb::Val(v.stringRef()) : v.toDouble();
            return indianAmount(d, it.format == "amount" ? 2 : 0);
        }
        return formulaText(v);
    }

    PageItem pageItem(const ItemDef& it, double x0) const {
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

    // Lays out the items of a section (or of one subreport row) whose
    // designed height is `height`. A growing item pushes down by its growth
    // everything that stands below it: whose top lies lower than the middle
    // of its designed box, so that the next line of a form is pushed even
    // where the boxes touch or overlap a little. Boxes and rulings reaching
    // that low stretch; the section grows with them, and holds at least
    // every item.
    Composed compose(const std::vector<ItemDef>& items, double x0, double height,
                     const SectionDef* body = nullptr) {
        struct Growth {
            double below, grownBy;  // what starts at `below` or lower moves
        };
        std::vector<Growth> growths;
        auto shiftAt = [&](double y) {
            double by = 0;
            for (const Growth& g : growths)
                if (g.below <= y + kNear) by = std::max(by, g.grownBy);
            return by;
        };
        std::vector<const ItemDef*> visible;
        for (const ItemDef& it : items)
            if (it.visibleIf.empty() || truth(it.visibleIf.evaluate(*this))) visible.push_back(&it);
        std::vector<std::size_t> order(visible.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return visible[a]->y < visible[b]->y;
        });

        // Growing items first, top to bottom: each one's place depends only on
        // the growth of those above it.
        struct Grown {
            Composed content;
            double top = 0;
        };
        std::vector<std::optional<Grown>> grown(visible.size());
        double bottom = height;
        for (std::size_t i : order) {
            const ItemDef& it = *visible[i];
            if (it.kind != ItemDef::Subreport && !it.canGrow) continue;
            Grown g;
            g.top = it.y + shiftAt(it.y);
            if (it.kind == ItemDef::Subreport) {
                g.content = composeSubreport(it, x0);
            } else {
                std::string text = itemText(it);
                TextLines lines = breakText(text, it.font, it.w);
                // The lines stand as one block, centred in the item's height
                // when they fit it, else from where a single line would stand,
                // the item growing by what they need beyond it.
                const double lh = lines.lineHeight;
                const double block = static_cast<double>(lines.lines.size()) * lh;
                const double pad = std::max(0.0, (it.h - lh) / 2);
                double y = block <= it.h ? (it.h - block) / 2 : pad;
                g.content.height = block <= it.h ? it.h : block + 2 * pad;
                PageItem line = pageItem(it, x0);
                line.mark = it.mark;
                line.h = lh;
                for (std::string& t : lines.lines) {
                    line.y = y;
                    line.text = std::move(t);
                    if (!line.text.empty())
                        g.content.pieces.push_back({line, y, y + lh, false, isFigure(it)});
                    y += lh;
                }
            }
            const double grownBottom = g.top + g.content.height;
            const double designedBottom = it.y + it.h;
            if (grownBottom > designedBottom)
                growths.push_back({it.y + it.h / 2, grownBottom - designedBottom});
            bottom = std::max(bottom, grownBottom);
            grown[i] = std::move(g);
        }

        Composed out;
        std::vector<std::pair<std::size_t, std::size_t>> keptWithAbove;  // their pieces
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const ItemDef& it = *visible[i];
            const std::size_t from = out.pieces.size();
            if (it.keepWithPrevious) keptWithAbove.emplace_back(from, from);
            if (grown[i]) {
                append(out, std::move(grown[i]->content), grown[i]->top);
                for (std::size_t k = from; k < out.pieces.size(); ++k)
                    out.pieces[k].designedY = it.y;
                if (it.keepWithPrevious) keptWithAbove.back().second = out.pieces.size();
                continue;
            }
            PageItem p = pageItem(it, x0);
            p.y = it.y + shiftAt(it.y);
            if (it.kind == ItemDef::Text || it.kind == ItemDef::Field) {
                p.text = itemText(it);
                if (p.text.empty()) continue;
                p.mark = it.mark;
            } else if (it.h != 0) {
                // Boxes and rulings reach down to where their designed bottom went.
                p.h = it.y + it.h + shiftAt(it.y + it.h) - p.y;
            }
            const double top = std::min(p.y, p.y + p.h), end = std::max(p.y, p.y + p.h);
            const bool frame = p.kind == PageItem::Box || (p.kind == PageItem::Line && p.w == 0);
            out.pieces.push_back(
                {p, top, end, frame && end - top > kSplittableAbove, isFigure(it), false, it.y});
            if (it.keepWithPrevious) keptWithAbove.back().second = out.pieces.size();
            bottom = std::max(bottom, end);
        }
        for (const auto& [from, to] : keptWithAbove) keepWithSpanAbove(out, from, to);
        out.height = std::max(bottom, height + shiftAt(height));
        for (const Listing& l : out.listings) keepWithLastRow(out, l);
        if (body) keepBlocks(out, *body);
        return out;
    }

    // ---- keeping a form's blocks whole ----

    // What a body section keeps together, as spans a page break does not
    // cross where a page holds them: its frames (a box with what stands in
    // it), the blocks it declares and its table's column headings with the
    // table's first row. Frames are judged first, the largest first (a frame
    // that fits holds the frames inside it), then the blocks, then the
    // headings. A block taller than a page keeps its first two rows and its
    // last two together.
    void keepBlocks(Composed& c, const SectionDef& sec) {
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
        auto noteBlock = [&](double height) {
            if (!repeated) tallestBlock_ = std::max(tallestBlock_, height);
        };
        for (Piece* f : frames) {
            noteBlock(f->keepBottom - f->keepTop);
            if (extentWith(c, f->keepTop, f->keepBottom) <= roomAt(f->keepTop) + kNear)
                f->splittable = false;
        }
        for (const BlockDef& b : sec.blocks) {
            std::optional<double> top, bottom;
            for (const Piece& p : c.pieces) {
                if (p.hold || p.designedY < b.top - kNear || p.designedY >= b.bottom - kNear)
                    continue;
                top = std::min(top.value_or(p.keepTop), p.keepTop);
                bottom = std::max(bottom.value_or(p.keepBottom), p.keepBottom);
            }
            if (!top) continue;
            noteBlock(*bottom - *top - rowsBeyondTheFirst(c, *top, *bottom));
            const double room = roomAt(*top);
            if (holdIfFits(c, *top, *bottom, room)) continue;
            // Taller than a page: its headings with the first line under
            // them (the first row of the first list in it, when it holds
            // one), and a total with the line above it.
            std::vector<double> ends;
            for (double end = rowEnd(c, *top); end < *bottom - kNear; end = rowEnd(c, end))
                ends.push_back(end);
            ends.push_back(*bottom);
            if (ends.size() < 2) continue;
            double headEnd = ends[1];
            for (const Listing& l : c.listings)
                if (l.rowsTop >= *top - kNear && l.rowsBottom <= *bottom + kNear &&
                    l.rowsBottom > l.rowsTop + kNear) {
                    headEnd = std::max(headEnd, rowEnd(c, l.rowsTop));
                    break;
                }
            if (!holdIfFits(c, *top, headEnd, room)) holdIfFits(c, *top, ends[1], room);
            if (ends.size() >= 3) holdIfFits(c, ends[ends.size() - 3], *bottom, room);
        }
        if (table)
            holdIfFits(c, table->rowsTop - table->headerHeight, rowEnd(c, table->rowsTop),
                       pageRoom);
    }

    // The room a new page gives the body for keeping blocks whole, found once
    // a page and group (what it subtracts are the headings a new page
    // repeats); none while that room itself is measured.
    double keepRoom() {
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

    // A subreport's header and rows, from the subreport item's top.
    Composed composeSubreport(const ItemDef& it, double x0) {
        const SubreportDef& sd = state_.def.subreports[it.subreport];
        const double x = x0 + it.x;
        Listing listing;
        Composed header = compose(sd.header, x, sd.headerHeight);
        listing.headerHeight = header.height;
        listing.header = header.pieces;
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

    // ---- paging ----

    bool suppressed(const SectionDef& sec) const {
        return !sec.suppressIf.empty() && truth(sec.suppressIf.evaluate(*this));
    }

    double footerHeight() const {
        double footer = 0;
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == SectionKind::PageFooter) footer += sec.height;
        return footer;
    }

    double bodyBottom() const {
        return state_.def.pageHeight / scale_ - margin(2) - footerHeight();
    }

    // The scale the page's content is drawn at: what the width between the
    // margins leaves, and what the count found every page's height needs
    // (ReportState::fitDown). The pass lays pages out at the template's own
    // scale, on a page and margins enlarged by the same factor; draw() brings
    // each item to the page.
    static double fitScale(const ReportState& s) {
        return std::min(s.scaleForWidth(s.marginOnPage(1) + s.marginOnPage(3)), s.fitDown);
    }

    // A margin (top, left, bottom, right) at the template's scale.
    double margin(int which) const { return state_.marginOnPage(which) / scale_; }

    // A page's marks hold each marked value once, in the order met.
    static void addMark(std::vector<std::string>& marks, const std::string& text) {
        if (std::find(marks.begin(), marks.end(), text) == marks.end()) marks.push_back(text);
    }

    // Puts composed pieces on the current page with the section's top at `y`.
    void draw(const Composed& c, double y, Page& page) {
        if (mode_ == Mode::Count) return;
        for (const Piece& piece : c.pieces) {
            if (piece.hold) continue;
            PageItem p = piece.item;
            p.y += y;
            if (scale_ != 1) {
                p.x *= scale_;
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

    // The room a new page would give the body: the page less its margins, the
    // page footers, the page headers and the group headers it repeats.
    double roomOfNewPage() {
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

    bool repeatsOnNewPage(const SectionDef& sec) const {
        return sec.kind == SectionKind::GroupHeader && state_.def.groups[sec.group].repeatHeader &&
               sec.group < openGroups_;
    }

    void newPage() {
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
        headings_ = std::max(headings_, freshTop_ - margin(0));
        lastLines_.reset();
        linesOnPage_ = 0;
    }

    // Places a section at the cursor. A body section that does not fit in the
    // room left starts a new page when it fits on one and holds no list;
    // otherwise it fills the room left and runs on over as many pages as it
    // needs, as a list does.
    void place(const SectionDef& sec, bool body) {
        if (prints(sec))
            put(sec, compose(sec.items, margin(1), sec.height, body ? &sec : nullptr), body);
    }

    bool prints(const SectionDef& sec) const {
        return !suppressed(sec) && (sec.height > 0 || !sec.items.empty());
    }

    // Places a section composed for the current record.
    void put(const SectionDef& sec, Composed c, bool body, double keepBelow = 0,
             bool closesAbove = false) {
        if (body) {
            flow(std::move(c), keepBelow, closesAbove);
        } else {
            draw(c, y_, page_);
            y_ += c.height;
        }
        if (cur_.valid()) last_ = cur_;
        if (sec.newPageAfter) pendingNewPage_ = true;
    }

    // Nothing but the headings a new page repeats stands above: a new page
    // would leave no more room.
    bool atTop() const { return y_ <= freshTop_ + kNear; }
    // Nothing but headings stands above: those a new page repeats, and the
    // headings of a group that began on this page, which would stand alone
    // if what follows went on to the next.
    bool onlyHeadingsAbove() const { return y_ <= std::max(freshTop_, headingsEnd_) + kNear; }

    // Whether some of `c` would stand on this page when placed now.
    bool beginsHere(const Composed& c) {
        const double room = bodyBottom() - y_;
        if (contentEnd(c) <= room + kNear || atTop()) return true;
        const bool headings = onlyHeadingsAbove();
        if (!headings && c.listings.empty() && c.height <= roomOfNewPage() + kNear) return false;
        return cutAt(c, room, headings) > kNear;
    }

    // Places a composed section at the cursor, running on over pages as it
    // must. `keepBelow`: the height of what must stand below its last row on
    // the same page (the row that closes the list the section ends with);
    // `closesAbove`: its first row closes what stands above it (a list's
    // total), so it stays on this page when it fits.
    void flow(Composed c, double keepBelow = 0, bool closesAbove = false) {
        for (;;) {
            const double room = bodyBottom() - y_;
            const bool atTop = this->atTop();
            // What the first row of a page's body needs, with the headings
            // above it: margins that leave less give a page that is drawn
            // smaller (scaleThatFits).
            if (atTop) need_ = std::max(need_, y_ - margin(0) + rowEnd(c, 0));
            if (c.height <= room + kNear) {
                // What must follow does not fit below: the last row goes on
                // to the next page with it, where the two fit there (all of
                // a section of one row).
                const double end = contentEnd(c);
                if (end + keepBelow <= room + kNear || atTop) break;
                const std::vector<double> ends = rowEnds(c, end);
                const double last = ends.size() > 1 ? ends[ends.size() - 2] : 0;
                if (end - last + keepBelow > roomOfNewPage() + kNear) break;
                if (last <= kNear) {
                    newPage();
                    continue;
                }
                Composed rest = splitAt(c, last, false);
                draw(c, y_, page_);
                if (cur_.valid()) last_ = cur_;
                newPage();
                c = std::move(rest);
                closesAbove = false;
                continue;
            }
            if (contentEnd(c) <= room + kNear) {
                // Only space would not fit: the section ends on this page.
                draw(c, y_, page_);
                y_ = bodyBottom();
                return;
            }
            const bool headings = onlyHeadingsAbove() || closesAbove;
            if (!headings && c.listings.empty() && c.height <= roomOfNewPage() + kNear) {
                newPage();
                continue;
            }
            double cut = cutAt(c, room, headings);
            bool force = false;
            if (cut <= kNear) {
                if (!atTop) {
                    newPage();
                    continue;
                }
                cut = forcedCut(c, room);
                if (cut >= c.height - kNear) break;  // all of it, on this page
                force = true;
            }
            Composed rest = splitAt(c, cut, force);
            draw(c, y_, page_);
            if (cur_.valid()) last_ = cur_;
            if (!drawsAnything(rest)) {
                // Only space (or a frame's empty end) was left: the section
                // ends on this page.
                y_ = bodyBottom();
                return;
            }
            newPage();
            c = std::move(rest);
            closesAbove = false;
        }
        draw(c, y_, page_);
        y_ += c.height;
    }

    void placeBody(const SectionDef& sec, bool startsData) {
        if (startsData && pendingNewPage_) {
            pendingNewPage_ = false;
            newPage();
        }
        place(sec, true);
    }

    void placeKind(SectionKind kind, int group, bool startsData) {
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == kind && sec.group == group) placeBody(sec, startsData);
    }

    // The height of the sections of `kind` (of group `group`) for the
    // current record, as they would be placed.
    double heightOf(SectionKind kind, int group) {
        double height = 0;
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == kind && sec.group == group && !suppressed(sec))
                height += compose(sec.items, margin(1), sec.height).height;
        return height;
    }

    // A group's headings that would stand at the foot of a page with none of
    // its lines under them begin the next page instead.
    void keepHeadingsWithLines(int first) {
        if (y_ <= freshTop_ + kNear) return;
        double height = heightOf(SectionKind::Detail, -1);
        for (int g = first; g < static_cast<int>(state_.def.groups.size()); ++g)
            height += heightOf(SectionKind::GroupHeader, g);
        if (height > bodyBottom() - y_ + kNear) newPage();
    }

    // What a record's detail line is to the lines around it, read from what
    // it prints: a line that prints words and none of the figures its
    // section has room for is a heading of the lines below it; a line whose
    // figure stands under a ruling (drawn across the figure, above its
    // middle) or is printed bold is a total of the lines above it; a line
    // that prints no words or figures is a space that closes the lines above.
    enum class LineRole { Plain, Heading, Total, Blank };

    // A record's detail sections, composed once, with what they draw.
    struct RecordLines {
        std::vector<std::pair<const SectionDef*, Composed>> sections;
        double height = 0;
        LineRole role = LineRole::Plain;
    };

    RecordLines composeLines() {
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

    // Whether a ruling stands over `figure`: across it, above its middle and
    // no higher than half its height above it.
    static bool ruledOver(const Composed& c, const PageItem& figure) {
        return std::any_of(c.pieces.begin(), c.pieces.end(), [&](const Piece& p) {
            const PageItem& r = p.item;
            return r.kind == PageItem::Line && r.h == 0 && r.w > 0 &&
                   std::min(r.x + r.w, figure.x + figure.w) - std::max(r.x, figure.x) > kNear &&
                   r.y >= figure.y - figure.h / 2 && r.y <= figure.y + figure.h / 2;
        });
    }

    // Whether the template says the record's lines stay on the page of the
    // record before it (a line that reads on from the one above).
    bool keptByTemplate() const {
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == SectionKind::Detail && !suppressed(sec) &&
                !sec.keepWithPrevious.empty() && truth(sec.keepWithPrevious.evaluate(*this)))
                return true;
        return false;
    }

    // The record's detail lines. Those of the last record whose lines went
    // whole onto this page are remembered, with the records before it that
    // it keeps with: they go on to the next page with their group's footers
    // when the footers do not fit below them. A record kept with the one
    // before (a total or a space with the line above it, the line below a
    // heading, a line the template keeps) that does not fit below it takes
    // that one along to the next page.
    void placeLines(const RecordRef& r) {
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
        const bool kept =
            lastLines_ && (lines.role == LineRole::Total || lines.role == LineRole::Blank ||
                           lastRole_ == LineRole::Heading || keptByTemplate());
        if (kept && lines.height > bodyBottom() - y_ + kNear &&
            canTakeLastLinesAlong(lines.height)) {
            moveLastLinesToNextPage();
            lines = composeLines();  // on its new page
        }
        const long page = pagesBegun_;
        PlacedLines placed{{r}, page_.items.size(), y_, last_};
        if (kept) {
            placed = *lastLines_;
            placed.records.push_back(r);
        }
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

    // Takes the remembered last lines off this page and places them again at
    // the top of the next one, where they are the last lines.
    void moveLastLinesToNextPage() {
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

    // The footers that close the groups from `from` on (and, at the end,
    // the report's) follow the last lines: a total, a list, a closing note.
    // The last lines go on to the next page with them, when other lines of
    // the group stay on this one, where the first footer would begin the
    // next page with none of the lines it closes, and where the footers do
    // not all fit below them under headings the next page repeats (it would
    // show those headings with none of the lines they stand for).
    void keepLastLinesWithFooters(int from, bool reportEnds) {
        if (!lastLines_ || linesOnPage_ <= static_cast<int>(lastLines_->records.size())) return;
        std::optional<Composed> first;
        double footers = 0;
        auto footer = [&](const SectionDef& sec) {
            if (!prints(sec)) return;
            Composed c = compose(sec.items, margin(1), sec.height, &sec);
            if (sec.kind == SectionKind::GroupFooter) footers += c.height;
            if (!first && c.height > kNear) first = std::move(c);
        };
        for (int g = openGroups_ - 1; g >= from; --g)
            for (const SectionDef& sec : state_.def.sections)
                if (sec.kind == SectionKind::GroupFooter && sec.group == g) footer(sec);
        if (reportEnds)
            for (const SectionDef& sec : state_.def.sections)
                if (sec.kind == SectionKind::ReportFooter) footer(sec);
        bool repeats = false;
        for (int g = 0; g < openGroups_; ++g)
            repeats = repeats || state_.def.groups[g].repeatHeader;
        if (!first || !canTakeLastLinesAlong(rowEnd(*first, 0))) return;
        if (!beginsHere(*first) || (repeats && footers > bodyBottom() - y_ + kNear))
            moveLastLinesToNextPage();
    }

    // Whether the last lines can go on to the next page with `height` more
    // below them: other lines of the group stay on this page, and a new page
    // holds them all (else taking them along would part nothing less).
    bool canTakeLastLinesAlong(double height) {
        return linesOnPage_ > static_cast<int>(lastLines_->records.size()) &&
               y_ - lastLines_->top + height <= roomOfNewPage() + kNear;
    }

    void closeGroups(int from, bool reportEnds = false) {
        keepLastLinesWithFooters(from, reportEnds);
        for (int g = openGroups_ - 1; g >= from; --g) {
            placeKind(SectionKind::GroupFooter, g, false);
            if (g == 0) ranges_.back().last = pagesBegun_;
        }
        openGroups_ = std::min(openGroups_, from);
    }

    // ---- the pass, a record at a time ----

    RecordRef nextRecord() {
        while (!chunk_ || next_ >= static_cast<int>(chunk_->main.rows.size())) {
            if (sourceDone_) return {};
            chunk_ = source_->next();
            next_ = 0;
            if (!chunk_) {
                sourceDone_ = true;
                return {};
            }
        }
        return {chunk_, next_++};
    }

    void step() {
        switch (phase_) {
            case Phase::Start:
                // The first page is begun with the first record current.
                first_ = nextRecord();
                cur_ = first_;
                newPage();
                phase_ = Phase::Records;
                return;
            case Phase::Records: {
                RecordRef r = first_.valid() ? std::move(first_) : nextRecord();
                first_ = {};
                if (!r.valid()) {
                    phase_ = Phase::End;
                    return;
                }
                record(r);
                return;
            }
            case Phase::End:
                cur_ = previous_;
                closeGroups(0, true);
                for (const SectionDef& sec : state_.def.sections)
                    if (sec.kind == SectionKind::ReportFooter) place(sec, true);
                completePage();
                if (mode_ == Mode::Keep) {
                    total_ = pagesBegun_;
                    for (HeldPage& h : held_) {
                        finishPage(h.page, h.number, h.headers, h.last);
                        kept_.push_back(std::move(h.page));
                    }
                    held_.clear();
                }
                chunk_.reset();
                cur_ = previous_ = last_ = {};
                phase_ = Phase::Done;
                return;
            case Phase::Done:
                return;
        }
    }

    void record(const RecordRef& r) {
        const int groupCount = static_cast<int>(state_.def.groups.size());
        cur_ = r;
        int changed = groupCount;
        for (int g = 0; g < groupCount; ++g) {
            std::string k = formulaText(state_.def.groups[g].by.evaluate(*this));
            if (changed == groupCount &&
                (!previous_.valid() || !vb::EqualsIgnoreCase(k, groupKeys_[g])))
                changed = g;
            groupKeys_[g] = std::move(k);
        }
        if (changed < groupCount) {
            ++groupsBegun_;
            cur_ = previous_;
            if (previous_.valid()) closeGroups(changed);
            cur_ = r;
            long headingsPage = 0;  // where the headings began at the page's top
            for (int g = changed; g < groupCount; ++g) {
                if (previous_.valid() && state_.def.groups[g].newPagePerGroup)
                    pendingNewPage_ = true;
                if (pendingNewPage_) {
                    pendingNewPage_ = false;
                    // An outermost group that begins a page may begin its
                    // own run of page numbers.
                    pendingNumberReset_ = g == 0 && state_.pageNumbersPerGroup;
                    newPage();
                }
                if (g == changed) {
                    keepHeadingsWithLines(g);
                    if (atTop()) headingsPage = pagesBegun_;
                }
                placeKind(SectionKind::GroupHeader, g, true);
                if (g == 0) ranges_.push_back({pagesBegun_, pagesBegun_});
                openGroups_ = g + 1;
                inGroups_ = true;
            }
            if (headingsPage == pagesBegun_) {
                headingsEnd_ = y_;
                headings_ = std::max(headings_, y_ - margin(0));
            }
            // The lines of the group before stay with it.
            lastLines_.reset();
            linesOnPage_ = 0;
            lastRole_ = LineRole::Plain;
        }
        placeLines(r);
        previous_ = r;
    }

    // ---- finishing pages ----

    struct PendingHeader {
        const SectionDef* section;
        double y;
        RecordRef record;
    };
    struct HeldPage {
        Page page;
        long number;
        std::vector<PendingHeader> headers;
        RecordRef last;
    };

    // The page being made is done: finished at once when the page count is
    // known or not printed, else held until the end of the pass.
    void completePage() {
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

    // Draws a page's headers (first on the page, in reading order) and its
    // footers, with the page's number and the page count.
    void finishPage(Page& page, long number, const std::vector<PendingHeader>& headers,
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

    // The number the page prints and the page count: within its run of
    // page numbers, from the runs of this pass when it kept its pages to the
    // end, else from those the count found.
    void numberPage(long number) {
        const std::vector<long>& runs = mode_ == Mode::Keep ? runs_ : state_.numberRuns;
        const long count = mode_ == Mode::Keep ? pagesBegun_ : total_;
        auto next = std::upper_bound(runs.begin(), runs.end(), number);
        const long first = next == runs.begin() ? 1 : *(next - 1);
        const long end = next == runs.end() ? count + 1 : *next;
        pageNumber_ = number - first + 1;
        pageTotal_ = std::max(pageNumber_, end - first);
    }

    enum class Phase { Start, Records, End, Done };

    ReportState& state_;
    Mode mode_;
    long total_ = 0;
    long keepLimit_ = 0;
    double scale_ = 1;  // page twips to a twip of the template (fitScale)
    std::unique_ptr<RecordSource> source_;
    std::vector<std::vector<int>> subKeyCols_;
    std::vector<std::pair<int, int>> slots_;
    std::vector<bool> constant_;
    std::vector<vb::Variant> constValue_;

    Phase phase_ = Phase::Start;
    std::shared_ptr<const RecordChunk> chunk_;
    int next_ = 0;
    bool sourceDone_ = false;
    RecordRef first_, cur_, previous_, last_;
    std::vector<std::string> groupKeys_;
    std::vector<PageRange> ranges_;

    long pagesBegun_ = 0;
    Page page_;
    std::vector<PendingHeader> headers_;
    std::deque<Page> ready_;
    std::vector<HeldPage> held_;
    std::vector<Page> kept_;

    int subRow_ = -1;
    long pageNumber_ = 0, pageTotal_ = 0;
    bool finishing_ = false;
    std::vector<long> runs_;
    bool pendingNumberReset_ = false;
    // Where the page's body begins, and where its first section goes, below
    // the group headings it repeats.
    double y_ = 0, bodyTop_ = 0, freshTop_ = 0;
    // Where the lines of a record (and of those it keeps with) began: the
    // page's items and the cursor before them, and the record the page ended
    // with.
    struct PlacedLines {
        std::vector<RecordRef> records;
        std::size_t itemsFrom = 0;
        double top = 0;
        RecordRef lastBefore;
    };
    std::optional<PlacedLines> lastLines_;
    LineRole lastRole_ = LineRole::Plain;  // of the last record that printed
    int linesOnPage_ = 0;                  // records of the open group with lines on this page
    // Where the headings of a group that began at this page's top end (0:
    // none did).
    double headingsEnd_ = 0;
    // The most height the headings of a page took above its body, and what
    // the first row of a page's body needed below the top margin, at the
    // template's scale.
    double headings_ = 0, need_ = 0;
    int openGroups_ = 0;
    bool inGroups_ = false;
    bool pendingNewPage_ = false;
    // Keeping blocks whole: the tallest block met (what a page must hold
    // under its headings to keep every block whole), the room of a new page
    // for the page and group it was found for (groups begun so far), and
    // whether that room is being measured.
    double tallestBlock_ = 0;
    long groupsBegun_ = 0;
    std::optional<std::pair<std::pair<long, long>, double>> roomFor_;
    bool measuringRoom_ = false;
};

LayoutPass::~LayoutPass() = default;

std::unique_ptr<LayoutPass> startLayout(ReportState& s, LayoutPass::Mode mode, long total,
                                        long keepLimit) {
    return std::make_unique<Layouter>(s, mode, total, keepLimit);
}

}  // namespace tds::report
