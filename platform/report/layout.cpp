// The layout pass: the records of the main table one after another, each
// beginning and ending the groups it changes, their detail lines placed
// (layout_lines.cpp), and at the end the report's footer and what the pass
// found (the pages of each group, the runs of page numbers, the scale every
// page fits at). The pass is a state machine stepped by next() and finish(),
// so that a Draw pass hands out each page as it is finished.
#include <algorithm>
#include <limits>

#include "platform/report/layouter.h"
#include "platform/vb/strings.h"

namespace tds::report {

using namespace composing;

Layouter::Layouter(ReportState& s, Mode mode, long total, long keepLimit)
    : state_(s),
      mode_(mode),
      total_(total),
      keepLimit_(keepLimit),
      scale_(fitScale(s)),
      shift_(centringShift(s, scale_)) {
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

bool Layouter::next(Page& out) {
    while (ready_.empty() && phase_ != Phase::Done) step();
    if (ready_.empty()) return false;
    out = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

std::vector<PageRange> Layouter::takeRanges() {
    if (state_.def.groups.empty() || ranges_.empty()) {
        ranges_.clear();
        for (long p = 1; p <= pagesBegun_; ++p) ranges_.push_back({p, p});
    }
    return std::move(ranges_);
}

double Layouter::scaleThatFits() const {
    const double room = state_.def.pageHeight - state_.marginOnPage(0) - state_.marginOnPage(2);
    const double wanted = need_ + footerHeight();
    if (wanted * scale_ <= room + kNear) return state_.fitDown;
    return room / wanted;
}

RecordRef Layouter::nextRecord() {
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

void Layouter::step() {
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
            endPass();
            phase_ = Phase::Done;
            return;
        case Phase::Done:
            return;
    }
}

void Layouter::endPass() {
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
}

void Layouter::record(const RecordRef& r) {
    cur_ = r;
    ++recordsMet_;
    const int changed = changedGroup();
    if (changed < static_cast<int>(state_.def.groups.size())) {
        ++groupsBegun_;
        cur_ = previous_;
        if (previous_.valid()) closeGroups(changed);
        cur_ = r;
        beginGroups(changed);
    }
    placeLines(r);
    previous_ = r;
}

int Layouter::changedGroup() {
    const int groupCount = static_cast<int>(state_.def.groups.size());
    int changed = groupCount;
    for (int g = 0; g < groupCount; ++g) {
        std::string k = formulaText(state_.def.groups[g].by.evaluate(*this));
        if (changed == groupCount &&
            (!previous_.valid() || !vb::EqualsIgnoreCase(k, groupKeys_[g])))
            changed = g;
        groupKeys_[g] = std::move(k);
    }
    return changed;
}

void Layouter::beginGroups(int changed) {
    const int groupCount = static_cast<int>(state_.def.groups.size());
    long headingsPage = 0;  // where the headings began at the page's top
    for (int g = changed; g < groupCount; ++g) {
        if (previous_.valid() && state_.def.groups[g].newPagePerGroup) pendingNewPage_ = true;
        if (pendingNewPage_) {
            pendingNewPage_ = false;
            // An outermost group that begins a page may begin its own run
            // of page numbers.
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
    if (headingsPage == pagesBegun_) headingsEnd_ = y_;
    // The lines of the group before stay with it.
    lastLines_.reset();
    linesOnPage_ = 0;
    lastRole_ = LineRole::Plain;
}

LayoutPass::~LayoutPass() = default;

std::unique_ptr<LayoutPass> startLayout(ReportState& s, LayoutPass::Mode mode, long total,
                                        long keepLimit) {
    return std::make_unique<Layouter>(s, mode, total, keepLimit);
}

}  // namespace tds::report
