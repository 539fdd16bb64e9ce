// Binding the template to the tables: each field a formula, an item or the
// record selection names becomes a slot (a table and a column of the records
// read), each formula name an index; formulas that refer to themselves are
// refused (ReportError) and those that depend on no record are worked out
// once. fieldValue() reads a slot for the current record (and subreport row).
#include <functional>

#include "platform/db/database.h"
#include "platform/report/layouter.h"
#include "platform/report/report_error.h"
#include "platform/vb/strings.h"

namespace tds::report {

using namespace composing;

// The slot's table number picks the source: 0 is the main table, kSubBase and up a subreport, and
// the numbers between are linked tables, table 1 being links[0]. The result is null when there is
// no current record, no current subreport row or no linked row for the record.
vb::Variant Layouter::fieldValue(int slot) const {
    auto [table, col] = slots_[slot];
    if (!cur_.valid()) return vb::null;
    const RecordChunk& c = *cur_.chunk;
    if (table == 0) return c.main.rows[cur_.row][col];
    if (table >= kSubBase) {
        return subRow_ < 0 ? vb::Variant(vb::null)
                           : c.subs[table - kSubBase]->data.rows[subRow_][col];
    }
    // linkRows holds, for each main row, the row of the linked table that goes with it; a negative
    // number means none was found, and the field then reads as null.
    int lr = c.linkRows[table - 1][cur_.row];
    return lr < 0 ? vb::Variant(vb::null) : c.links[table - 1]->rows[lr][col];
}

int Layouter::columnOf(int table, const std::string& name) const {
    const auto& cols = source_->columns(table);
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (vb::EqualsIgnoreCase(cols[i], name)) return static_cast<int>(i);
    return -1;
}

// Returns an index into slots_, or -1 when nothing matches. A bare field name inside a subreport
// is tried among the subreport's columns, then the main table's; a linked table's column is found
// only when its table is named.
int Layouter::bindField(const std::string& table, const std::string& field, int sub) {
    auto slotOf = [&](int t, int col) {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] == std::pair{t, col}) return static_cast<int>(i);
        // Slots are shared and only appended, so indexes already given out stay good: if main
        // column 3 got slot 0, a second formula naming it gets 0 again.
        slots_.emplace_back(t, col);
        return static_cast<int>(slots_.size() - 1);
    };
    if (sub >= 0) {
        if (table.empty() || vb::EqualsIgnoreCase(table, state_.def.subreports[sub].data.source)) {
            int col = columnOf(kSubBase + sub, field);
            if (col >= 0) return slotOf(kSubBase + sub, col);
            // A field asked for by the subreport's own source name is not looked for elsewhere,
            // even if the main table bears the same name.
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

// Both callbacks keep `this` and read slots_ and constant_ when called, so the context must not
// outlive the layouter, and `constant` needs workOutConstants() to have run.
SqlContext Layouter::sqlContext() const {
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
        // A linked column can be expressed only when the link joins on it: it then equals a main
        // field, whose SQL stands in for it, with the last flag set. Other linked columns give
        // nullopt, as subreport columns do.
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

FormulaBinder Layouter::binder(int sub) {
    FormulaBinder b;
    b.field = [this, sub](const std::string& t, const std::string& f) {
        return bindField(t, f, sub);
    };
    b.formula = [this](const std::string& name) {
        for (std::size_t i = 0; i < state_.formulas.size(); ++i)
            if (vb::EqualsIgnoreCase(state_.formulas[i].name_, name)) return static_cast<int>(i);
        return -1;
    };
    return b;
}

void Layouter::bindItems(std::vector<ItemDef>& items, int sub) {
    for (ItemDef& it : items) {
        std::string place = state_.where(it.place);
        it.value.bind(binder(sub), place);
        it.visibleIf.bind(binder(sub), place + ", visibleIf");
        it.boldIf.bind(binder(sub), place + ", boldIf");
    }
}

// Formulas are bound first because the two steps after them walk their references. They bind
// without a subreport, so a formula used in a subreport's items still reads the main or linked
// tables, not the subreport's row.
void Layouter::bindAll() {
    for (FormulaField& f : state_.formulas)
        f.formula_.bind(binder(-1), state_.where("formula " + f.name_));
    refuseSelfReference();
    workOutConstants();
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

// Depth-first walk with 0 for unvisited, 1 for being visited and 2 for done. If A names B and B
// names A, the walk meets A again at 1 and throws; a formula reached twice by separate paths is at
// 2 and passes.
void Layouter::refuseSelfReference() const {
    const std::size_t n = state_.formulas.size();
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
}

// A formula is constant when neither it nor any formula it refers to, directly or through others,
// uses the record. The recursion would not end on a cycle, so refuseSelfReference() must come
// first.
void Layouter::workOutConstants() {
    const std::size_t n = state_.formulas.size();
    constant_.assign(n, false);
    constValue_.assign(n, vb::Variant());
    std::vector<int> isConst(n, -1);
    std::function<bool(int)> constantOf = [&](int i) -> bool {
        // -1 means not yet decided; after that the stored answer is reused.
        if (isConst[i] >= 0) return isConst[i];
        bool c = !state_.formulas[i].formula_.usesRecord();
        for (int r : state_.formulas[i].formula_.formulaRefs()) c = c && constantOf(r);
        isConst[i] = c;
        return c;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (constantOf(static_cast<int>(i))) {
            // The value is stored before the flag, so constant_ never marks an entry whose
            // constValue_ is still the empty Variant.
            constValue_[i] = state_.formulas[i].formula_.evaluate(*this);
            constant_[i] = true;
        }
    }
}

}  // namespace tds::report
