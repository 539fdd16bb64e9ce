// Reading a report's records and laying them out into pages.
#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

#include "platform/db/database.h"
#include "platform/report/report_error.h"
#include "platform/report/report_state.h"
#include "platform/report/text_lines.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace tds::report {

int TableData::column(const std::string& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (vb::EqualsIgnoreCase(columns[i], name)) return static_cast<int>(i);
    return -1;
}

namespace {

// A table or query name as SQL: brackets, never anything that could end them.
std::string sqlName(const std::string& name, const std::string& place) {
    if (name.empty() || name.find_first_of("[]") != std::string::npos)
        throw ReportError(place + ": \"" + name + "\" is not a table name");
    return "[" + name + "]";
}

TableData readTable(const DatabaseTable& table, const DataDef* data, const std::string& place) {
    if (!table.Location().size())
        throw ReportError(place + ": table " + table.Name() + " has no database");
    std::string sql = "SELECT * FROM " + sqlName(table.Name(), place);
    if (data && !data->sort.empty()) {
        sql += " ORDER BY ";
        for (std::size_t i = 0; i < data->sort.size(); ++i)
            sql += (i ? ", " : "") + sqlName(data->sort[i], place + ", sort");
    }
    TableData t;
    try {
        db::Recordset rs = table.database()->OpenRecordset(sql);
        for (int i = 0; i < rs.FieldCount(); ++i) t.columns.push_back(rs.Fields(i).Name());
        t.rows.reserve(static_cast<std::size_t>(rs.RecordCount()));
        while (!rs.Eof()) {
            std::vector<vb::Variant> row;
            row.reserve(t.columns.size());
            for (int i = 0; i < rs.FieldCount(); ++i) row.push_back(rs.Fields(i).Value());
            t.rows.push_back(std::move(row));
            rs.MoveNext();
        }
    } catch (const vb::VbError& e) {
        throw ReportError(place + ": table " + table.Name() +
                          " cannot be read: " + e.description());
    }
    return t;
}

std::string keyText(const std::vector<vb::Variant>& row, const std::vector<int>& cols) {
    std::string key;
    for (int c : cols) {
        key += vb::UCase(formulaText(row[c]));
        key += '\x1f';
    }
    return key;
}

// Table slots: 0 the main table, 1.. the links, kSubBase + k subreport k.
constexpr int kSubBase = 1000;

}  // namespace

class Layouter : public FormulaScope {
  public:
    explicit Layouter(ReportState& s) : s_(s) {}

    void run() {
        load();
        bindAll();
        select();
        paginate();
    }

    // FormulaScope
    vb::Variant fieldValue(int slot) const override {
        auto [table, col] = slots_[slot];
        if (table == 0) return row_ < 0 ? vb::Variant(vb::null) : main().rows[row_][col];
        if (table >= kSubBase) {
            const TableData& t = subData_[table - kSubBase];
            return subRow_ < 0 ? vb::Variant(vb::null) : t.rows[subRow_][col];
        }
        if (row_ < 0) return vb::null;
        int lr = linkRows_[table - 1][row_];
        return lr < 0 ? vb::Variant(vb::null) : linkData_[table - 1].rows[lr][col];
    }
    vb::Variant formulaValue(int index) const override {
        if (constant_[index]) return constValue_[index];
        return s_.formulas[index].formula_.evaluate(*this);
    }
    long pageNumber() const override { return pageNumber_; }
    long totalPageCount() const override { return static_cast<long>(pages_.size()); }

    std::vector<Page> pages_;
    std::vector<PageRange> ranges_;

  private:
    const TableData& main() const { return mainData_; }

    void load() {
        mainData_ = readTable(s_.tables[0], &s_.def.data, s_.where("data"));
        for (std::size_t i = 1; i < s_.tables.size(); ++i) {
            const LinkDef& link = s_.def.data.links[i - 1];
            std::string place = s_.where("data, link " + link.table);
            TableData t = readTable(s_.tables[i], nullptr, place);
            std::vector<int> own, mainCols;
            for (const auto& [ownField, mainField] : link.on) {
                int a = t.column(ownField), b = mainData_.column(mainField);
                if (a < 0) throw ReportError(place + ": unknown field " + ownField);
                if (b < 0) throw ReportError(place + ": unknown field " + mainField);
                own.push_back(a);
                mainCols.push_back(b);
            }
            std::unordered_map<std::string, int> first;
            for (std::size_t r = 0; r < t.rows.size(); ++r)
                first.emplace(keyText(t.rows[r], own), static_cast<int>(r));
            std::vector<int> rows(mainData_.rows.size(), -1);
            for (std::size_t r = 0; r < mainData_.rows.size(); ++r) {
                auto it = first.find(keyText(mainData_.rows[r], mainCols));
                if (it != first.end()) rows[r] = it->second;
            }
            linkRows_.push_back(std::move(rows));
            linkData_.push_back(std::move(t));
        }
        for (std::size_t k = 0; k < s_.subreports.size(); ++k) {
            const SubreportDef& sd = s_.def.subreports[k];
            std::string place = s_.where("subreport " + sd.name);
            TableData t = readTable(s_.subreports[k].tables_[0], &sd.data, place);
            std::vector<int> own, mainCols;
            for (const auto& [ownField, mainField] : sd.link) {
                int a = t.column(ownField), b = mainData_.column(mainField);
                if (a < 0) throw ReportError(place + ": unknown field " + ownField);
                if (b < 0) throw ReportError(place + ": unknown field " + mainField);
                own.push_back(a);
                mainCols.push_back(b);
            }
            std::unordered_map<std::string, std::vector<int>> byKey;
            for (std::size_t r = 0; r < t.rows.size(); ++r)
                byKey[keyText(t.rows[r], own)].push_back(static_cast<int>(r));
            subKeyCols_.push_back(std::move(mainCols));
            subRows_.push_back(std::move(byKey));
            subData_.push_back(std::move(t));
        }
    }

    int bindField(const std::string& table, const std::string& field, int sub) {
        auto slotOf = [&](int t, int col) {
            for (std::size_t i = 0; i < slots_.size(); ++i)
                if (slots_[i] == std::pair{t, col}) return static_cast<int>(i);
            slots_.emplace_back(t, col);
            return static_cast<int>(slots_.size() - 1);
        };
        if (sub >= 0) {
            const TableData& t = subData_[sub];
            if (table.empty() || vb::EqualsIgnoreCase(table, s_.def.subreports[sub].data.source)) {
                int col = t.column(field);
                if (col >= 0) return slotOf(kSubBase + sub, col);
                if (!table.empty()) return -1;
            }
        }
        if (table.empty() || vb::EqualsIgnoreCase(table, s_.tables[0].Name())) {
            int col = mainData_.column(field);
            return col < 0 ? -1 : slotOf(0, col);
        }
        for (std::size_t i = 1; i < s_.tables.size(); ++i) {
            if (!vb::EqualsIgnoreCase(table, s_.tables[i].Name())) continue;
            int col = linkData_[i - 1].column(field);
            return col < 0 ? -1 : slotOf(static_cast<int>(i), col);
        }
        return -1;
    }

    FormulaBinder binder(int sub) {
        FormulaBinder b;
        b.field = [this, sub](const std::string& t, const std::string& f) {
            return bindField(t, f, sub);
        };
        b.formula = [this](const std::string& name) {
            for (std::size_t i = 0; i < s_.formulas.size(); ++i)
                if (vb::EqualsIgnoreCase(s_.formulas[i].name_, name)) return static_cast<int>(i);
            return -1;
        };
        return b;
    }

    void bindItems(std::vector<ItemDef>& items, int sub) {
        for (ItemDef& it : items) {
            std::string place = s_.where(it.place);
            it.value.bind(binder(sub), place);
            it.visibleIf.bind(binder(sub), place + ", visibleIf");
            it.boldIf.bind(binder(sub), place + ", boldIf");
        }
    }

    void bindAll() {
        std::size_t n = s_.formulas.size();
        for (FormulaField& f : s_.formulas)
            f.formula_.bind(binder(-1), s_.where("formula " + f.name_));
        // A formula that refers to itself, directly or not, has no value.
        std::vector<int> state(n, 0);
        std::function<void(int)> visit = [&](int i) {
            if (state[i] == 2) return;
            if (state[i] == 1)
                throw ReportError(s_.where("formula " + s_.formulas[i].name_) +
                                  ": refers to itself");
            state[i] = 1;
            for (int r : s_.formulas[i].formula_.formulaRefs()) visit(r);
            state[i] = 2;
        };
        for (std::size_t i = 0; i < n; ++i) visit(static_cast<int>(i));
        // Formulas that depend on no record are worked out once.
        constant_.assign(n, false);
        constValue_.assign(n, vb::Variant());
        std::vector<int> isConst(n, -1);
        std::function<bool(int)> constantOf = [&](int i) -> bool {
            if (isConst[i] >= 0) return isConst[i];
            bool c = !s_.formulas[i].formula_.usesRecord();
            for (int r : s_.formulas[i].formula_.formulaRefs()) c = c && constantOf(r);
            isConst[i] = c;
            return c;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (constantOf(static_cast<int>(i))) {
                constValue_[i] = s_.formulas[i].formula_.evaluate(*this);
                constant_[i] = true;
            }
        }
        s_.selection.bind(binder(-1), s_.where("record selection"));
        for (GroupDef& g : s_.def.groups) g.by.bind(binder(-1), s_.where("group"));
        for (SectionDef& sec : s_.def.sections) {
            sec.suppressIf.bind(binder(-1), s_.where(sec.place + ", suppressIf"));
            bindItems(sec.items, -1);
        }
        for (std::size_t k = 0; k < s_.def.subreports.size(); ++k) {
            bindItems(s_.def.subreports[k].items, static_cast<int>(k));
            bindItems(s_.def.subreports[k].header, static_cast<int>(k));
        }
    }

    static bool truth(const vb::Variant& v) {
        if (v.isBoolean()) return v.toBool();
        if (v.isNumber()) return v.toDouble() != 0;
        return false;
    }

    void select() {
        for (std::size_t r = 0; r < mainData_.rows.size(); ++r) {
            row_ = static_cast<int>(r);
            if (s_.selection.empty() || truth(s_.selection.evaluate(*this)))
                selected_.push_back(static_cast<int>(r));
        }
        row_ = -1;
    }

    // ---- composing sections ----

    // What a section draws, before it is put on a page: its items placed
    // relative to the section's top, after growing texts and subreport rows
    // have pushed down what stands below them.
    struct Piece {
        PageItem item;  // x on the page, y from the section's top
        // The span that stays on one page: a text line, a subreport row, a
        // subreport's header with its first row.
        double keepTop = 0, keepBottom = 0;
        bool splittable = false;  // a frame or ruling, drawn in parts across pages
    };
    // The rows of one subreport within a section, for the header that comes
    // again on each page the rows run on to.
    struct Listing {
        double rowsTop = 0, rowsBottom = 0;
        double headerHeight = 0;
        std::vector<Piece> header;  // y from the header's top
    };
    struct Composed {
        std::vector<Piece> pieces;
        std::vector<Listing> listings;
        double height = 0;
    };

    // Boxes and rulings taller than this are frames around other items and
    // may be drawn in parts over a page break; smaller ones are cells, which
    // stay whole with their row.
    static constexpr double kSplittableAbove = 1440;
    static constexpr double kNear = 0.5;  // twips: positions this close are equal

    std::vector<int> subreportRows(const ItemDef& it) const {
        if (row_ < 0) return {};
        const auto& byKey = subRows_[it.subreport];
        auto found = byKey.find(keyText(main().rows[row_], subKeyCols_[it.subreport]));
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

    // Moves every piece and listing down by `dy`.
    static void shiftDown(Composed& c, double dy) {
        for (Piece& p : c.pieces) {
            p.item.y += dy;
            p.keepTop += dy;
            p.keepBottom += dy;
        }
        for (Listing& l : c.listings) {
            l.rowsTop += dy;
            l.rowsBottom += dy;
        }
    }

    static void append(Composed& to, Composed from, double dy) {
        shiftDown(from, dy);
        for (Piece& p : from.pieces) to.pieces.push_back(std::move(p));
        for (Listing& l : from.listings) to.listings.push_back(std::move(l));
    }

    // Lays out the items of a section (or of one subreport row) whose
    // designed height is `height`. A growing item pushes down by its growth
    // everything whose top lies at or below its designed bottom, and boxes
    // and rulings reaching over that bottom stretch; the section grows with
    // them, and holds at least every item.
    Composed compose(const std::vector<ItemDef>& items, double x0, double height) {
        struct Growth {
            double designedBottom, grownBy;
        };
        std::vector<Growth> growths;
        auto shiftAt = [&](double y) {
            double by = 0;
            for (const Growth& g : growths)
                if (g.designedBottom <= y + kNear) by = std::max(by, g.grownBy);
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
                    if (!line.text.empty()) g.content.pieces.push_back({line, y, y + lh, false});
                    y += lh;
                }
            }
            const double grownBottom = g.top + g.content.height;
            const double designedBottom = it.y + it.h;
            if (grownBottom > designedBottom)
                growths.push_back({designedBottom, grownBottom - designedBottom});
            bottom = std::max(bottom, grownBottom);
            grown[i] = std::move(g);
        }

        Composed out;
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const ItemDef& it = *visible[i];
            if (grown[i]) {
                append(out, std::move(grown[i]->content), grown[i]->top);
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
            out.pieces.push_back({p, top, end, frame && end - top > kSplittableAbove});
            bottom = std::max(bottom, end);
        }
        out.height = std::max(bottom, height + shiftAt(height));
        return out;
    }

    // A subreport's header and rows, from the subreport item's top.
    Composed composeSubreport(const ItemDef& it, double x0) {
        const SubreportDef& sd = s_.def.subreports[it.subreport];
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
        for (const SectionDef& sec : s_.def.sections)
            if (sec.kind == SectionKind::PageFooter) footer += sec.height;
        return footer;
    }

    double bodyBottom() const { return s_.def.pageHeight - s_.margins[2] - footerHeight(); }

    // Puts composed pieces on the current page with the section's top at `y`.
    void draw(const Composed& c, double y, Page& page) {
        for (const Piece& piece : c.pieces) {
            PageItem p = piece.item;
            p.y += y;
            if (p.mark &&
                std::find(page.marks.begin(), page.marks.end(), p.text) == page.marks.end())
                page.marks.push_back(p.text);
            page.items.push_back(std::move(p));
        }
    }

    // Where a section breaks when only `room` of it fits: the lowest place at
    // or above `room` that cuts through no span that must stay whole.
    static double cutWithin(const Composed& c, double room) {
        double cut = room;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Piece& p : c.pieces) {
                if (!p.splittable && p.keepTop < cut - kNear && p.keepBottom > cut + kNear) {
                    cut = p.keepTop;
                    moved = true;
                }
            }
        }
        return cut;
    }

    // Splits a section at `cut`: what lies above stays in `c`, the rest comes
    // back as the part that continues on the next page, headed by the header
    // of a subreport whose rows run over the cut. Frames over the cut are
    // drawn in two parts. With `force`, whatever reaches over the cut stays
    // above it (a span taller than a whole page).
    static Composed splitAt(Composed& c, double cut, bool force) {
        Composed above, rest;
        for (Piece& p : c.pieces) {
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
                above.pieces.push_back(std::move(p));
                rest.pieces.push_back(std::move(lower));
            } else {
                above.pieces.push_back(std::move(p));  // only when forced
            }
        }
        double headerHeight = 0;
        std::vector<Piece> headers;
        for (Listing& l : c.listings) {
            if (l.rowsBottom <= cut + kNear) {
                above.listings.push_back(l);
                continue;
            }
            // The header comes again unless it would leave no room for a row.
            if (!force && l.rowsTop < cut - kNear && l.headerHeight < cut - kNear) {
                headerHeight = std::max(headerHeight, l.headerHeight);
                for (const Piece& h : l.header) headers.push_back(h);
                l.rowsTop = cut;
            }
            rest.listings.push_back(l);
        }
        shiftDown(rest, headerHeight - cut);
        for (Piece& h : headers) {
            h.keepTop = 0;
            h.keepBottom = headerHeight;
        }
        rest.pieces.insert(rest.pieces.begin(), headers.begin(), headers.end());
        rest.height = c.height - cut + headerHeight;
        above.height = cut;
        c = std::move(above);
        return rest;
    }

    // The room a new page would give the body: the page less its margins, the
    // page footers, the page headers and the group headers it repeats.
    double roomOfNewPage() {
        double top = s_.margins[0];
        for (const SectionDef& sec : s_.def.sections)
            if (sec.kind == SectionKind::PageHeader && !suppressed(sec))
                top += compose(sec.items, s_.margins[1], sec.height).height;
        if (inGroups_)
            for (const SectionDef& sec : s_.def.sections)
                if (repeatsOnNewPage(sec) && !suppressed(sec))
                    top += compose(sec.items, s_.margins[1], sec.height).height;
        return bodyBottom() - top;
    }

    bool repeatsOnNewPage(const SectionDef& sec) const {
        return sec.kind == SectionKind::GroupHeader && s_.def.groups[sec.group].repeatHeader &&
               sec.group < openGroups_;
    }

    void newPage() {
        if (!pages_.empty()) finishPage();
        pages_.emplace_back();
        lastRowOfPage_.push_back(row_);
        y_ = s_.margins[0];
        if (pages_.size() == 1)
            for (const SectionDef& sec : s_.def.sections)
                if (sec.kind == SectionKind::ReportHeader) place(sec, false);
        // Page headers are drawn at the end, when the page count is known.
        for (const SectionDef& sec : s_.def.sections) {
            if (sec.kind != SectionKind::PageHeader || suppressed(sec)) continue;
            pageHeaders_.push_back({pages_.size() - 1, &sec, y_, row_});
            y_ += compose(sec.items, s_.margins[1], sec.height).height;
        }
        bodyTop_ = y_;
        if (inGroups_)
            for (const SectionDef& sec : s_.def.sections)
                if (repeatsOnNewPage(sec)) place(sec, false);
    }

    void finishPage() { lastRowOfPage_.back() = lastRow_; }

    // Places a section at the cursor. A body section that does not fit in the
    // room left starts a new page when it fits on one and holds no list;
    // otherwise it fills the room left and runs on over as many pages as it
    // needs, as a list does.
    void place(const SectionDef& sec, bool body) {
        if (suppressed(sec)) return;
        if (sec.height <= 0 && sec.items.empty()) return;
        Composed c = compose(sec.items, s_.margins[1], sec.height);
        if (body) {
            flow(std::move(c));
        } else {
            draw(c, y_, pages_.back());
            y_ += c.height;
        }
        if (row_ >= 0) lastRow_ = row_;
        if (sec.newPageAfter) pendingNewPage_ = true;
    }

    void flow(Composed c) {
        for (;;) {
            const double room = bodyBottom() - y_;
            if (c.height <= room + kNear) break;
            const bool atTop = y_ <= bodyTop_ + kNear;
            if (!atTop && c.listings.empty() && c.height <= roomOfNewPage() + kNear) {
                newPage();
                continue;
            }
            double cut = cutWithin(c, room);
            bool force = false;
            if (cut <= kNear) {
                if (!atTop) {
                    newPage();
                    continue;
                }
                cut = room;  // one span taller than a whole page
                force = true;
            }
            Composed rest = splitAt(c, cut, force);
            draw(c, y_, pages_.back());
            if (row_ >= 0) lastRow_ = row_;
            newPage();
            c = std::move(rest);
        }
        draw(c, y_, pages_.back());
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
        for (const SectionDef& sec : s_.def.sections)
            if (sec.kind == kind && sec.group == group) placeBody(sec, startsData);
    }

    void closeGroups(int from) {
        for (int g = openGroups_ - 1; g >= from; --g) {
            placeKind(SectionKind::GroupFooter, g, false);
            if (g == 0) ranges_.back().last = static_cast<long>(pages_.size());
        }
        openGroups_ = std::min(openGroups_, from);
    }

    void paginate() {
        row_ = selected_.empty() ? -1 : selected_.front();
        newPage();
        int groupCount = static_cast<int>(s_.def.groups.size());
        std::vector<std::string> keys(groupCount);
        int previous = -1;
        for (int r : selected_) {
            row_ = r;
            int changed = groupCount;
            for (int g = 0; g < groupCount; ++g) {
                std::string k = formulaText(s_.def.groups[g].by.evaluate(*this));
                if (changed == groupCount && (previous < 0 || !vb::EqualsIgnoreCase(k, keys[g])))
                    changed = g;
                keys[g] = std::move(k);
            }
            if (changed < groupCount) {
                row_ = previous;
                if (previous >= 0) closeGroups(changed);
                row_ = r;
                for (int g = changed; g < groupCount; ++g) {
                    if (previous >= 0 && s_.def.groups[g].newPagePerGroup) pendingNewPage_ = true;
                    if (pendingNewPage_) {
                        pendingNewPage_ = false;
                        newPage();
                    }
                    placeKind(SectionKind::GroupHeader, g, true);
                    if (g == 0) {
                        long pageNo = static_cast<long>(pages_.size());
                        ranges_.push_back({pageNo, pageNo});
                    }
                    openGroups_ = g + 1;
                    inGroups_ = true;
                }
            }
            placeKind(SectionKind::Detail, -1, true);
            previous = r;
        }
        row_ = previous;
        closeGroups(0);
        for (const SectionDef& sec : s_.def.sections)
            if (sec.kind == SectionKind::ReportFooter) place(sec, true);
        finishPage();
        footers();
        if (groupCount == 0 || ranges_.empty()) {
            ranges_.clear();
            for (long p = 1; p <= static_cast<long>(pages_.size()); ++p) ranges_.push_back({p, p});
        }
    }

    void footers() {
        std::vector<Page> headers(pages_.size());
        for (const PendingHeader& h : pageHeaders_) {
            pageNumber_ = static_cast<long>(h.page + 1);
            row_ = h.row;
            draw(compose(h.section->items, s_.margins[1], h.section->height), h.y, headers[h.page]);
        }
        // Headers go first on their page, in reading order.
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            auto& items = pages_[p].items;
            items.insert(items.begin(), headers[p].items.begin(), headers[p].items.end());
            auto& marks = pages_[p].marks;
            for (const std::string& m : headers[p].marks)
                if (std::find(marks.begin(), marks.end(), m) == marks.end()) marks.push_back(m);
        }
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            pageNumber_ = static_cast<long>(p + 1);
            row_ = lastRowOfPage_[p];
            double y = bodyBottom();
            for (const SectionDef& sec : s_.def.sections) {
                if (sec.kind != SectionKind::PageFooter || suppressed(sec)) continue;
                draw(compose(sec.items, s_.margins[1], sec.height), y, pages_[p]);
                y += sec.height;
            }
        }
        pageNumber_ = 0;
    }

    ReportState& s_;
    TableData mainData_;
    std::vector<TableData> linkData_;
    std::vector<std::vector<int>> linkRows_;
    std::vector<TableData> subData_;
    std::vector<std::vector<int>> subKeyCols_;
    std::vector<std::unordered_map<std::string, std::vector<int>>> subRows_;
    std::vector<std::pair<int, int>> slots_;
    std::vector<bool> constant_;
    std::vector<vb::Variant> constValue_;
    std::vector<int> selected_;
    std::vector<int> lastRowOfPage_;
    struct PendingHeader {
        std::size_t page;
        const SectionDef* section;
        double y;
        int row;
    };
    std::vector<PendingHeader> pageHeaders_;

    int row_ = -1, subRow_ = -1, lastRow_ = -1;
    long pageNumber_ = 0;
    double y_ = 0, bodyTop_ = 0;
    int openGroups_ = 0;
    bool inGroups_ = false;
    bool pendingNewPage_ = false;
};

void ReportState::ensureLayout() {
    if (!dirty) return;
    // Every layout binds the formulas afresh against the records it reads.
    pages.clear();
    groupRanges.clear();
    Layouter l(*this);
    l.run();
    pages = std::move(l.pages_);
    groupRanges = std::move(l.ranges_);
    dirty = false;
}

}  // namespace tds::report
