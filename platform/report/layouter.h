#pragma once
// The layout pass's working state (inside the report engine, for its layout
// files only; callers use layout.h). One Layouter makes the pages of one
// pass, a record at a time; what it does is split over files by kind:
//   layout.cpp          the pass: the records one after another, the groups
//                       they begin and end, what the pass reports at its end
//   layout_binding.cpp  binding the template's fields and formulas to the
//                       tables' columns, and reading them for a record
//   layout_compose.cpp  composing a section for the current record: its items
//                       placed, grown and pushed down, and the blocks it keeps
//                       whole (composed.h measures, keeps and cuts the result)
//   layout_paging.cpp   paging: placing a composed section at the cursor and
//                       breaking it over pages, new pages with their repeated
//                       headings, page headers, footers and numbers
//   layout_lines.cpp    a record's detail lines: what each line is to those
//                       around it (a heading, a total, a space) and keeping
//                       them on one page with their headings and footers
// Positions are twips at the template's scale (scale_ brings them to the
// page when drawn).
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/report/composed.h"
#include "platform/report/formula.h"
#include "platform/report/layout.h"
#include "platform/report/report_data.h"
#include "platform/report/report_state.h"

namespace tds::report {

using composing::Composed;
using composing::kNear;

// A record of the main table: its stretch (kept alive while a page or a
// group still needs the record) and its place there.
struct RecordRef {
    std::shared_ptr<const RecordChunk> chunk;
    int row = -1;
    bool valid() const { return row >= 0; }
};

class Layouter : public LayoutPass, public FormulaScope {
  public:
    Layouter(ReportState& s, Mode mode, long total, long keepLimit);

    // FormulaScope
    vb::Variant fieldValue(int slot) const override;
    vb::Variant formulaValue(int index) const override {
        if (constant_[index]) return constValue_[index];
        return state_.formulas[index].formula_.evaluate(*this);
    }
    long pageNumber() const override { return pageNumber_; }
    long totalPageCount() const override { return finishing_ ? pageTotal_ : pagesBegun_; }

    bool next(Page& out) override;

    void finish() override {
        while (phase_ != Phase::Done) step();
    }

    long pagesMade() const override { return pagesBegun_; }

    std::vector<PageRange> takeRanges() override;
    std::vector<long> takeNumberRuns() override { return std::move(runs_); }
    bool keptAll() const override { return mode_ == Mode::Keep; }
    double scaleThatFits() const override;
    long partedBlocks() const override { return static_cast<long>(parted_.size()); }
    long firstPartedPage() const override { return firstParted_; }
    std::vector<Page> takeKept() override { return std::move(kept_); }

  private:
    // ---- binding the template to the tables (layout_binding.cpp) ----

    int columnOf(int table, const std::string& name) const;

    int bindField(const std::string& table, const std::string& field, int sub);

    // What the record selection may ask of the database: the main table's
    // columns, and a linked table's key field through the main table's
    // field it is matched with.
    SqlContext sqlContext() const;

    FormulaBinder binder(int sub);

    void bindItems(std::vector<ItemDef>& items, int sub);

    // Binds every formula, the record selection, the groups, the sections and
    // the subreports' items (ReportError on an unknown table, field or
    // formula).
    void bindAll();
    // A formula that refers to itself, directly or not, has no value:
    // ReportError naming it.
    void refuseSelfReference() const;
    // Formulas that depend on no record are worked out once.
    void workOutConstants();

    static bool truth(const vb::Variant& v) {
        if (v.isBoolean()) return v.toBool();
        if (v.isNumber()) return v.toDouble() != 0;
        return false;
    }

    // ---- composing a section for the current record (layout_compose.cpp) ----

    static bool isFigure(const ItemDef& it) {
        return it.kind == ItemDef::Field && (it.format == "amount" || it.format == "amount0");
    }

    std::vector<int> subreportRows(const ItemDef& it) const;

    std::string itemText(const ItemDef& it) const;

    PageItem pageItem(const ItemDef& it, double x0) const;

    // Lays out the items of a section (or of one subreport row) whose
    // designed height is `height`. A growing item pushes down by its growth
    // everything that stands below it: whose top lies lower than the middle
    // of its designed box, so that the next line of a form is pushed even
    // where the boxes touch or overlap a little. Boxes and rulings reaching
    // that low stretch; the section grows with them, and holds at least
    // every item.
    Composed compose(const std::vector<ItemDef>& items, double x0, double height,
                     const SectionDef* body = nullptr);

    // Where growing items pushed down what stands below them: what starts at
    // `below` or lower moves down by `grownBy`, the most of those it is under.
    struct Growths {
        struct Growth {
            double below, grownBy;
        };
        std::vector<Growth> grown;
        double shiftAt(double y) const;
    };
    // A growing item's content and where its top went.
    struct Grown {
        Composed content;
        double top = 0;
    };
    // The growing items (texts that break into lines, subreports), top to
    // bottom: each one's place depends only on the growth of those above it.
    // `bottom` takes the lowest of them.
    std::vector<std::optional<Grown>> composeGrowing(const std::vector<const ItemDef*>& visible,
                                                     double x0, Growths& growths, double& bottom);
    // A growing text broken into lines of the item's width.
    Composed composeText(const ItemDef& it, double x0) const;
    // Every item in the section's order: the grown ones where they went, the
    // others pushed down by what grew above them (boxes and rulings
    // stretched); items kept with the one above hold to it. `bottom` takes
    // the lowest of them.
    Composed placeItems(const std::vector<const ItemDef*>& visible,
                        std::vector<std::optional<Grown>>& grown, double x0, const Growths& growths,
                        double& bottom) const;

    // -- keeping a form's blocks whole --

    // What a body section keeps together, as spans a page break does not
    // cross where a page holds them: its frames (a box with what stands in
    // it), the blocks it declares and its table's column headings with the
    // table's first row. Frames are judged first, the largest first (a frame
    // that fits holds the frames inside it), then the blocks, then the
    // headings. A block taller than a page keeps its first two rows and its
    // last two together.
    void keepBlocks(Composed& c, const SectionDef& sec);

    // The room a new page gives the body for keeping blocks whole, found once
    // a page and group (what it subtracts are the headings a new page
    // repeats); none while that room itself is measured.
    double keepRoom();

    // A subreport's header and rows, from the subreport item's top.
    Composed composeSubreport(const ItemDef& it, double x0);

    // ---- paging: page breaks, page headers and footers (layout_paging.cpp) ----

    bool suppressed(const SectionDef& sec) const {
        return !sec.suppressIf.empty() && truth(sec.suppressIf.evaluate(*this));
    }

    double footerHeight() const;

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

    // The content stands centred between the margins at every margin: where
    // they leave more room than it was designed for (margins of none), and
    // where it is drawn smaller than they ask for (a page that must shrink
    // to hold its rows). The page twips it moves right by.
    static double centringShift(const ReportState& s, double scale) {
        const double designed = s.def.pageWidth - s.def.marginLeft - s.def.marginRight;
        const double room = s.def.pageWidth - s.marginOnPage(1) - s.marginOnPage(3);
        return std::max(0.0, (room - designed * scale) / 2);
    }

    // A margin (top, left, bottom, right) at the template's scale.
    double margin(int which) const { return state_.marginOnPage(which) / scale_; }

    // A page's marks hold each marked value once, in the order met.
    static void addMark(std::vector<std::string>& marks, const std::string& text) {
        if (std::find(marks.begin(), marks.end(), text) == marks.end()) marks.push_back(text);
    }

    // Puts composed pieces on the current page with the section's top at `y`.
    void draw(const Composed& c, double y, Page& page);

    // The room a new page would give the body: the page less its margins, the
    // page footers, the page headers and the group headers it repeats.
    double roomOfNewPage();

    bool repeatsOnNewPage(const SectionDef& sec) const {
        return sec.kind == SectionKind::GroupHeader && state_.def.groups[sec.group].repeatHeader &&
               sec.group < openGroups_;
    }

    void newPage();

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
             bool closesAbove = false);

    // Nothing but the headings a new page repeats stands above: a new page
    // would leave no more room.
    bool atTop() const { return y_ <= freshTop_ + kNear; }
    // Nothing but headings stands above: those a new page repeats, and the
    // headings of a group that began on this page, which would stand alone
    // if what follows went on to the next.
    bool onlyHeadingsAbove() const { return y_ <= std::max(freshTop_, headingsEnd_) + kNear; }

    // Whether some of `c` would stand on this page when placed now.
    bool beginsHere(const Composed& c);

    // Places a composed section at the cursor, running on over pages as it
    // must. `keepBelow`: the height of what must stand below its last row on
    // the same page (the row that closes the list the section ends with);
    // `closesAbove`: its first row closes what stands above it (a list's
    // total), so it stays on this page when it fits.
    void flow(Composed c, double keepBelow = 0, bool closesAbove = false);
    // What one step of flow() did: placed nothing yet and leaves the section
    // to be drawn whole at the cursor, ended the section on this page, or
    // began a new page with what is left of it in `c`.
    enum class Flowed { Whole, Ended, Again };
    // The section fits in the room left: where what must follow it
    // (`keepBelow`) does not fit below, its last row goes on to the next
    // page with it, where the two fit there (all of a section of one row).
    Flowed keepLastRowWithWhatFollows(Composed& c, double room, bool atTop, double keepBelow,
                                      bool& closesAbove);
    // The section does not fit in the room left: it begins the next page when
    // it fits on one and holds no list, or is cut where a page break parts
    // nothing that belongs together (at the room, on a page that holds
    // nothing else of the body, when no place will do).
    Flowed breakOverPage(Composed& c, double room, bool atTop, bool& closesAbove);

    void placeBody(const SectionDef& sec, bool startsData);

    void placeKind(SectionKind kind, int group, bool startsData) {
        for (const SectionDef& sec : state_.def.sections)
            if (sec.kind == kind && sec.group == group) placeBody(sec, startsData);
    }

    // The height of the sections of `kind` (of group `group`) for the
    // current record, as they would be placed.
    double heightOf(SectionKind kind, int group);

    // A group's headings that would stand at the foot of a page with none of
    // its lines under them begin the next page instead.
    void keepHeadingsWithLines(int first);

    // ---- a record's detail lines, kept with the lines they belong to
    // (layout_lines.cpp) ----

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

    RecordLines composeLines();

    // Whether a ruling stands over `figure`: across it, above its middle and
    // no higher than half its height above it.
    static bool ruledOver(const Composed& c, const PageItem& figure);

    // Whether the template says the record's lines stay on the page of the
    // record before it (a line that reads on from the one above).
    bool keptByTemplate() const;

    // The record's detail lines. Those of the last record whose lines went
    // whole onto this page are remembered, with the records before it that
    // it keeps with: they go on to the next page with their group's footers
    // when the footers do not fit below them. A record kept with the one
    // before (a total or a space with the line above it, the line below a
    // heading, a line the template keeps) that does not fit below it takes
    // that one along to the next page.
    void placeLines(const RecordRef& r);
    // Puts a record's detail sections one below another: a section that ends
    // with a list keeps the list's last row with the first row of the next
    // section, which closes it.
    void putSections(RecordLines& lines);

    // Takes the remembered last lines off this page and places them again at
    // the top of the next one, where they are the last lines.
    void moveLastLinesToNextPage();

    // The footers that close the groups from `from` on (and, at the end,
    // the report's) follow the last lines: a total, a list, a closing note.
    // The last lines go on to the next page with them, when other lines of
    // the group stay on this one, where the first footer would begin the
    // next page with none of the lines it closes, and where the footers do
    // not all fit below them under headings the next page repeats (it would
    // show those headings with none of the lines they stand for).
    void keepLastLinesWithFooters(int from, bool reportEnds);

    // Whether the last lines can go on to the next page with `height` more
    // below them: other lines of the group stay on this page, and a new page
    // holds them all (else taking them along would part nothing less).
    bool canTakeLastLinesAlong(double height) {
        return linesOnPage_ > static_cast<int>(lastLines_->records.size()) &&
               y_ - lastLines_->top + height <= roomOfNewPage() + kNear;
    }

    void closeGroups(int from, bool reportEnds = false);

    // ---- the pass, a record at a time (layout.cpp) ----

    RecordRef nextRecord();

    void step();

    // A record of the main table: the groups it changes are closed and begun
    // again, then its detail lines placed.
    void record(const RecordRef& r);
    // The outermost group whose value the current record changes (the
    // group count: none); every group's value is kept for the next record.
    int changedGroup();
    // Begins the groups from `changed` inwards: a new page where a group asks
    // for one, their headings kept with the lines below them.
    void beginGroups(int changed);
    // The end of the records: the groups and the report closed with their
    // footers, the last page completed, the kept pages finished.
    void endPass();

    // ---- finishing pages (layout_paging.cpp) ----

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
    void completePage();

    // Draws a page's headers (first on the page, in reading order) and its
    // footers, with the page's number and the page count.
    void finishPage(Page& page, long number, const std::vector<PendingHeader>& headers,
                    const RecordRef& last);

    // The number the page prints and the page count: within its run of
    // page numbers, from the runs of this pass when it kept its pages to the
    // end, else from those the count found.
    void numberPage(long number);

    enum class Phase { Start, Records, End, Done };

    ReportState& state_;
    Mode mode_;
    long total_ = 0;
    long keepLimit_ = 0;
    double scale_ = 1;  // page twips to a twip of the template (fitScale)
    double shift_ = 0;  // page twips the content moves right by (centringShift)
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
    // What the first rows of a page's body that stay together needed below
    // the top margin, with the headings above them, at the template's scale.
    double need_ = 0;
    // The height of the run of records kept together the last record ends
    // (a heading, its first line and a total under it), at the template's
    // scale.
    double keptRun_ = 0;
    int openGroups_ = 0;
    bool inGroups_ = false;
    bool pendingNewPage_ = false;
    // Keeping blocks whole: the room of a new page for the page and group it
    // was found for (groups begun so far), and whether that room is being
    // measured.
    // The blocks that break over pages (the record they were met for, their
    // section and designed top), and the page the first began on.
    std::set<std::tuple<long, const SectionDef*, double>> parted_;
    long firstParted_ = 0;
    long recordsMet_ = 0;
    long groupsBegun_ = 0;
    std::optional<std::pair<std::pair<long, long>, double>> roomFor_;
    bool measuringRoom_ = false;
};

}  // namespace tds::report
