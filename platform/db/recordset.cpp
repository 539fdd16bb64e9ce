#include <sqlite3.h>

#include "platform/db/database_impl.h"
#include "platform/vb/strings.h"

namespace tds::db {

struct RecordsetState {
    enum class Mode { None, Edit, Add };

    std::shared_ptr<DatabaseImpl> db;
    std::string sql;
    std::vector<vb::Variant> params;
    std::shared_ptr<const Shape> shape;
    size_t ncols = 0;
    std::vector<vb::Variant> values;  // the rows read at open: row-major, ncols per row
    long nloaded = 0;
    // Rows added through this recordset: read back from the table on first use.
    std::vector<std::unique_ptr<vb::Variant[]>> appended;
    std::vector<sqlite3_int64> rowids;
    std::vector<char> deleted;
    // Rows read at open and since edited through this recordset: their stored
    // values are read back from the table on first use.
    std::vector<char> stale;
    long nrows = 0;
    long live = 0;
    long cur = 0;  // -1: before the first row (BOF); nrows: after the last (EOF)
    bool open = true;
    Mode mode = Mode::None;
    std::vector<vb::Variant> buffer;
    std::vector<char> dirty;
    bool noMatch = false;
    std::vector<Field> fields;
    // The INSERT of the last AddNew, for the same set of fields.
    std::vector<char> insertFields;
    CachedStatement* insertStatement = nullptr;
    std::uint64_t insertGeneration = 0;
    std::uint64_t insertEvictions = 0;

    void checkOpen() const {
        if (!open) throw vb::VbError(kDbObjectClosed, "Object invalid or no longer set.");
    }

    [[noreturn]] static void noCurrentRecord() {
        throw vb::VbError(kDbNoCurrentRecord, "No current record.");
    }

    void load() {
        CachedStatement& cs = db->statements.statement(sql);
        if (!cs.isQuery)
            throw vb::VbError(kDbInvalidArgument, "Invalid operation: not a query: " + sql);
        sqlite3_stmt* st = cs.stmt;
        Statements::bindAll(cs, params);
        // The engine prepares the statement again at its first step when
        // another connection changed the schema: only then are its columns
        // (added, renamed, of another type) known.
        int rc = sqlite3_step(st);
        const int reprepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (reprepared != cs.reprepared) {
            cs.shape = shapeOf(st, cs.shape->hasRowid, cs.shape->table, cs.resultKinds);
            cs.reprepared = reprepared;
        }
        shape = cs.shape;
        ncols = shape->columns.size();
        insertStatement = nullptr;  // the columns may have changed
        values.clear();
        rowids.clear();
        const int off = shape->hasRowid ? 1 : 0;
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            if (off) rowids.push_back(sqlite3_column_int64(st, 0));
            for (size_t c = 0; c < ncols; ++c)
                values.push_back(readColumn(st, static_cast<int>(c) + off, shape->columns[c].kind));
        }
        if (rc != SQLITE_DONE) {
            StatementError e = engineError(db->connection.handle(), rc, sql);
            sqlite3_reset(st);
            throw e;
        }
        sqlite3_reset(st);
        nrows = ncols ? static_cast<long>(values.size() / ncols) : 0;
        if (ncols == 0) {
            nrows = 0;
        }
        live = nrows;
        nloaded = nrows;
        appended.clear();
        deleted.assign(static_cast<size_t>(nrows), 0);
        stale.assign(static_cast<size_t>(nrows), 0);
        cur = 0;
        mode = Mode::None;
        noMatch = false;
    }

    bool eof() const { return live == 0 || cur >= nrows; }
    bool bof() const { return live == 0 || cur < 0; }

    void checkCurrent() const {
        if (cur < 0 || cur >= nrows || live == 0) noCurrentRecord();
        if (deleted[static_cast<size_t>(cur)])
            throw vb::VbError(kDbRecordDeleted, "Record is deleted.");
    }

    bool updatable() const { return shape && shape->hasRowid; }

    void checkUpdatable() const {
        if (!updatable())
            throw vb::VbError(kDbNotUpdatable,
                              "Cannot update. Database or object is read-only (the recordset is "
                              "not over one table).");
    }

    bool fieldUpdatable(size_t i) const {
        const ColumnInfo& c = shape->columns[i];
        return !c.origin.empty() && vb::EqualsIgnoreCase(c.table, shape->table);
    }

    int indexOf(std::string_view name) const {
        for (size_t i = 0; i < ncols; ++i)
            if (vb::EqualsIgnoreCase(shape->columns[i].name, name)) return static_cast<int>(i);
        auto dot = name.find('.');
        if (dot != std::string_view::npos) {
            auto strip = [](std::string_view s) {
                if (s.size() >= 2 && s.front() == '[' && s.back() == ']')
                    s = s.substr(1, s.size() - 2);
                return s;
            };
            std::string_view t = strip(name.substr(0, dot)), f = strip(name.substr(dot + 1));
            for (size_t i = 0; i < ncols; ++i) {
                const ColumnInfo& c = shape->columns[i];
                if (vb::EqualsIgnoreCase(c.table, t) &&
                    (vb::EqualsIgnoreCase(c.origin, f) || vb::EqualsIgnoreCase(c.name, f)))
                    return static_cast<int>(i);
            }
        }
        return -1;
    }

    void buildFields() {
        if (fields.size() == ncols) return;
        fields.assign(ncols, Field());
        for (size_t i = 0; i < ncols; ++i) {
            fields[i].rs_ = this;
            fields[i].index_ = static_cast<int>(i);
        }
    }

    // The values of row r, read back from the table when they are not current.
    vb::Variant* row(long r) {
        const size_t at = static_cast<size_t>(r);
        if (r < nloaded) {
            vb::Variant* v = values.data() + at * ncols;
            if (stale[at]) {
                readBack(rowids[at], v);
                stale[at] = 0;
            }
            return v;
        }
        auto& added = appended[at - static_cast<size_t>(nloaded)];
        if (!added) {
            added = std::make_unique<vb::Variant[]>(ncols);
            for (size_t i = 0; i < ncols; ++i) added[i] = vb::Variant(vb::null);
            readBack(rowids[at], added.get());
        }
        return added.get();
    }

    void invalidate(long r) {
        if (r < nloaded)
            stale[static_cast<size_t>(r)] = 1;
        else
            appended[static_cast<size_t>(r - nloaded)].reset();
    }

    const vb::Variant& value(size_t i) {
        if (mode != Mode::None) return buffer[i];
        checkCurrent();
        return row(cur)[i];
    }

    void leaveEdit() {
        mode = Mode::None;
        buffer.clear();
        dirty.clear();
    }

    // Reads a record of the table back by rowid (after an insert or update).
    void readBack(sqlite3_int64 rowid, vb::Variant* row) {
        std::string select = "SELECT ";
        bool any = false;
        for (size_t i = 0; i < ncols; ++i) {
            if (any) select += ", ";
            select += fieldUpdatable(i) ? quoteIdentifier(shape->columns[i].origin) : "NULL";
            any = true;
        }
        select += " FROM " + quoteIdentifier(shape->table) + " WHERE _ROWID_=?1";
        CachedStatement& cs = db->statements.raw(select);
        sqlite3_bind_int64(cs.stmt, 1, rowid);
        if (sqlite3_step(cs.stmt) == SQLITE_ROW) {
            for (size_t i = 0; i < ncols; ++i)
                row[i] = readColumn(cs.stmt, static_cast<int>(i), shape->columns[i].kind);
        }
        sqlite3_reset(cs.stmt);
    }

    void update() {
        checkOpen();
        if (mode == Mode::None)
            throw vb::VbError(kDbUpdateWithoutEdit,
                              "Update or CancelUpdate without AddNew or Edit.");
        std::vector<size_t> cols;
        for (size_t i = 0; i < ncols; ++i)
            if (dirty[i]) cols.push_back(i);
        if (mode == Mode::Add) {
            CachedStatement* cs = insertStatement;
            if (!cs || insertFields != dirty || insertGeneration != db->connection.generation() ||
                insertEvictions != db->statements.evictions()) {
                cs = &db->statements.raw(insertSql(cols, quoteIdentifier(shape->table)));
                insertStatement = cs;
                insertFields = dirty;
                insertGeneration = db->connection.generation();
                insertEvictions = db->statements.evictions();
            }
            for (size_t k = 0; k < cols.size(); ++k)
                bindVariant(cs->stmt, static_cast<int>(k + 1), buffer[cols[k]]);
            db->writes.run(*cs, shape->table);
            sqlite3_int64 rowid = sqlite3_last_insert_rowid(db->connection.handle());
            bool wasEof = cur >= nrows;
            appended.emplace_back();
            rowids.push_back(rowid);
            deleted.push_back(0);
            ++nrows;
            ++live;
            if (wasEof) cur = nrows;
        } else {
            if (!cols.empty()) {
                std::string sql = "UPDATE " + quoteIdentifier(shape->table) + " SET ";
                for (size_t k = 0; k < cols.size(); ++k) {
                    if (k) sql += ", ";
                    sql += quoteIdentifier(shape->columns[cols[k]].origin) + "=?";
                }
                sql += " WHERE _ROWID_=?";
                CachedStatement& cs = db->statements.raw(sql);
                for (size_t k = 0; k < cols.size(); ++k)
                    bindVariant(cs.stmt, static_cast<int>(k + 1), buffer[cols[k]]);
                sqlite3_bind_int64(cs.stmt, static_cast<int>(cols.size() + 1),
                                   rowids[static_cast<size_t>(cur)]);
                db->writes.run(cs, sql);
                invalidate(cur);
            }
        }
        leaveEdit();
    }

    std::string insertSql(const std::vector<size_t>& cols, const std::string& table) const {
        if (cols.empty()) return "INSERT INTO " + table + " DEFAULT VALUES";
        std::string sql = "INSERT INTO " + table + " (";
        std::string marks;
        for (size_t k = 0; k < cols.size(); ++k) {
            if (k) sql += ", ", marks += ", ";
            sql += quoteIdentifier(shape->columns[cols[k]].origin);
            marks += "?";
        }
        return sql + ") VALUES (" + marks + ")";
    }

    void find(std::string_view criteria, long start, int step) {
        checkOpen();
        leaveEdit();
        std::string sql = "SELECT (" + translateJetExpression(criteria) + ") FROM (SELECT ";
        std::vector<size_t> bound;
        for (size_t i = 0; i < ncols; ++i) {
            bool duplicate = false;
            for (size_t j : bound)
                if (vb::EqualsIgnoreCase(shape->columns[j].name, shape->columns[i].name))
                    duplicate = true;
            if (duplicate) continue;
            if (!bound.empty()) sql += ", ";
            sql += "?" + std::to_string(bound.size() + 1) + " COLLATE NOCASE AS " +
                   quoteIdentifier(shape->columns[i].name);
            bound.push_back(i);
        }
        if (bound.empty()) sql += "NULL";
        sql += ")";
        CachedStatement& cs = db->statements.raw(sql);
        noMatch = true;
        for (long r = start; r >= 0 && r < nrows; r += step) {
            if (deleted[static_cast<size_t>(r)]) continue;
            const vb::Variant* v = row(r);
            for (size_t k = 0; k < bound.size(); ++k)
                bindVariant(cs.stmt, static_cast<int>(k + 1), v[bound[k]]);
            int rc = sqlite3_step(cs.stmt);
            if (rc != SQLITE_ROW) {
                StatementError e = engineError(db->connection.handle(), rc, criteria);
                sqlite3_reset(cs.stmt);
                throw e;
            }
            bool match = false;
            switch (sqlite3_column_type(cs.stmt, 0)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    match = sqlite3_column_double(cs.stmt, 0) != 0;
                    break;
                default:
                    match = false;
            }
            sqlite3_reset(cs.stmt);
            if (match) {
                cur = r;
                noMatch = false;
                return;
            }
        }
    }
};

// ---------------------------------------------------------------- Field

const std::string& Field::Name() const {
    return rs_->shape->columns[static_cast<size_t>(index_)].name;
}

const std::string& Field::SourceTable() const {
    return rs_->shape->columns[static_cast<size_t>(index_)].table;
}

FieldKind Field::Kind() const {
    return rs_->shape->columns[static_cast<size_t>(index_)].kind;
}

const vb::Variant& Field::Value() const {
    rs_->checkOpen();
    return rs_->value(static_cast<size_t>(index_));
}

void Field::Value(const vb::Variant& v) {
    rs_->checkOpen();
    if (rs_->mode == RecordsetState::Mode::None)
        throw vb::VbError(kDbUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    size_t i = static_cast<size_t>(index_);
    if (!rs_->fieldUpdatable(i))
        throw vb::VbError(kDbNotUpdatable, "Field '" + Name() + "' is not updatable.");
    rs_->buffer[i] = convertForField(v, Kind());
    rs_->dirty[i] = 1;
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset() = default;
Recordset::Recordset(std::unique_ptr<RecordsetState> s) : state_(std::move(s)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

RecordsetState& Recordset::state() const {
    if (!state_ || !state_->open)
        throw vb::VbError(kDbObjectClosed, "Object invalid or no longer set.");
    return *state_;
}

bool Recordset::Eof() const {
    return state().eof();
}
bool Recordset::Bof() const {
    return state().bof();
}

void Recordset::MoveFirst() {
    auto& s = state();
    s.leaveEdit();
    if (s.live == 0) RecordsetState::noCurrentRecord();
    s.cur = 0;
    while (s.deleted[static_cast<size_t>(s.cur)]) ++s.cur;
}

void Recordset::MoveLast() {
    auto& s = state();
    s.leaveEdit();
    if (s.live == 0) RecordsetState::noCurrentRecord();
    s.cur = s.nrows - 1;
    while (s.deleted[static_cast<size_t>(s.cur)]) --s.cur;
}

void Recordset::MoveNext() {
    auto& s = state();
    s.leaveEdit();
    if (s.eof()) RecordsetState::noCurrentRecord();
    ++s.cur;
    while (s.cur < s.nrows && s.deleted[static_cast<size_t>(s.cur)]) ++s.cur;
}

void Recordset::MovePrevious() {
    auto& s = state();
    s.leaveEdit();
    if (s.bof()) RecordsetState::noCurrentRecord();
    --s.cur;
    while (s.cur >= 0 && s.deleted[static_cast<size_t>(s.cur)]) --s.cur;
}

long Recordset::RecordCount() const {
    return state().live;
}

long Recordset::AbsolutePosition() const {
    const auto& s = state();
    if (s.cur < 0 || s.cur >= s.nrows) return -1;
    long position = 0;
    for (long i = 0; i < s.cur; ++i)
        if (!s.deleted[static_cast<size_t>(i)]) ++position;
    return position;
}

void Recordset::AbsolutePosition(long position) {
    auto& s = state();
    if (position < 0 || position >= s.live)
        throw vb::VbError(kDbInvalidArgument, "Invalid argument.");
    s.leaveEdit();
    long seen = -1;
    for (long i = 0; i < s.nrows; ++i) {
        if (s.deleted[static_cast<size_t>(i)]) continue;
        if (++seen == position) {
            s.cur = i;
            return;
        }
    }
}

int Recordset::FieldCount() const {
    return static_cast<int>(state().ncols);
}

Field& Recordset::Fields(std::string_view name) {
    auto& s = state();
    int i = s.indexOf(name);
    if (i < 0)
        throw vb::VbError(kDbItemNotFound,
                          "Item not found in this collection ('" + std::string(name) + "').");
    s.buildFields();
    return s.fields[static_cast<size_t>(i)];
}

Field& Recordset::Fields(int index) {
    auto& s = state();
    if (index < 0 || static_cast<size_t>(index) >= s.ncols)
        throw vb::VbError(kDbItemNotFound, "Item not found in this collection (index " +
                                               std::to_string(index) + ").");
    s.buildFields();
    return s.fields[static_cast<size_t>(index)];
}

bool Recordset::HasField(std::string_view name) const {
    return state().indexOf(name) >= 0;
}

void Recordset::FindFirst(std::string_view criteria) {
    state().find(criteria, 0, 1);
}
void Recordset::FindLast(std::string_view criteria) {
    auto& s = state();
    s.find(criteria, s.nrows - 1, -1);
}
void Recordset::FindNext(std::string_view criteria) {
    auto& s = state();
    s.find(criteria, s.cur < 0 ? 0 : s.cur + 1, 1);
}
void Recordset::FindPrevious(std::string_view criteria) {
    auto& s = state();
    s.find(criteria, s.cur >= s.nrows ? s.nrows - 1 : s.cur - 1, -1);
}
bool Recordset::NoMatch() const {
    return state().noMatch;
}

void Recordset::AddNew() {
    auto& s = state();
    s.checkUpdatable();
    s.mode = RecordsetState::Mode::Add;
    s.buffer.assign(s.ncols, vb::Variant(vb::null));
    s.dirty.assign(s.ncols, 0);
}

void Recordset::Edit() {
    auto& s = state();
    s.checkUpdatable();
    s.leaveEdit();
    s.checkCurrent();
    const vb::Variant* current = s.row(s.cur);
    s.buffer.assign(current, current + s.ncols);
    s.dirty.assign(s.ncols, 0);
    s.mode = RecordsetState::Mode::Edit;
}

void Recordset::Update() {
    state().update();
}

void Recordset::CancelUpdate() {
    auto& s = state();
    if (s.mode == RecordsetState::Mode::None)
        throw vb::VbError(kDbUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    s.leaveEdit();
}

bool Recordset::Editing() const {
    return state().mode != RecordsetState::Mode::None;
}

void Recordset::Delete() {
    auto& s = state();
    s.checkUpdatable();
    s.leaveEdit();
    s.checkCurrent();
    std::string sql = "DELETE FROM " + quoteIdentifier(s.shape->table) + " WHERE _ROWID_=?1";
    CachedStatement& cs = s.db->statements.raw(sql);
    sqlite3_bind_int64(cs.stmt, 1, s.rowids[static_cast<size_t>(s.cur)]);
    s.db->writes.run(cs, sql);
    s.deleted[static_cast<size_t>(s.cur)] = 1;
    --s.live;
}

void Recordset::Requery() {
    state().load();
}

void Recordset::Close() {
    if (!state_) return;
    state_->open = false;
    state_->values.clear();
    state_->fields.clear();
}

bool Recordset::IsOpen() const {
    return state_ && state_->open;
}

bool Recordset::Updatable() const {
    return state().updatable();
}

namespace {

sqlite3_stmt* statementOf(const void* s) {
    return static_cast<sqlite3_stmt*>(const_cast<void*>(s));
}

const Shape& shapeOf(const void* s) {
    return *static_cast<const Shape*>(s);
}

// The statement's column of a visible column (after the rowid when it has one).
int engineColumn(const void* shape, int column) {
    const Shape& s = shapeOf(shape);
    if (column < 0 || column >= static_cast<int>(s.columns.size()))
        throw vb::VbError(kDbItemNotFound, "Item not found in this collection.");
    return column + (s.hasRowid ? 1 : 0);
}

}  // namespace

int RowView::ColumnCount() const {
    return static_cast<int>(shapeOf(shape_).columns.size());
}

vb::Variant RowView::Value(int column) const {
    const int c = engineColumn(shape_, column);
    return readColumn(statementOf(stmt_), c, shapeOf(shape_).columns[column].kind);
}

bool RowView::IsNull(int column) const {
    return sqlite3_column_type(statementOf(stmt_), engineColumn(shape_, column)) == SQLITE_NULL;
}

double RowView::Number(int column) const {
    const int c = engineColumn(shape_, column);
    switch (sqlite3_column_type(statementOf(stmt_), c)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(statementOf(stmt_), c);
        default:
            return Value(column).toDouble();
    }
}

std::string RowView::Text(int column) const {
    const int c = engineColumn(shape_, column);
    sqlite3_stmt* st = statementOf(stmt_);
    switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL:
            return "";
        case SQLITE_TEXT:
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                               static_cast<size_t>(sqlite3_column_bytes(st, c)));
        default:
            return Value(column).toString();
    }
}

void Database::ForEachRow(std::string_view sql, std::initializer_list<vb::Variant> params,
                          const std::function<void(const RowView&)>& row) {
    ForEachRowWith(sql, std::span<const vb::Variant>(params.begin(), params.size()), row);
}

void Database::ForEachRowWith(std::string_view sql, std::span<const vb::Variant> params,
                              const std::function<void(const RowView&)>& row) {
    CachedStatement& cs = impl_->statements.statement(sql);
    if (!cs.isQuery)
        throw vb::VbError(kDbInvalidArgument,
                          "Invalid operation: not a query: " + std::string(sql));
    sqlite3_stmt* st = cs.stmt;
    Statements::bindAll(cs, params);
    // Reset on every way out, so the statement holds no read lock after.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() { sqlite3_reset(st); }
    } reset{st};
    int rc = sqlite3_step(st);
    // A statement the engine prepared again (another connection changed the
    // schema) has its columns read afresh, as a recordset does.
    const int reprepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (reprepared != cs.reprepared) {
        cs.shape = db::shapeOf(st, cs.shape->hasRowid, cs.shape->table, cs.resultKinds);
        cs.reprepared = reprepared;
    }
    const std::shared_ptr<const Shape> shape = cs.shape;
    const RowView view(st, shape.get());
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) row(view);
    if (rc != SQLITE_DONE) throw engineError(impl_->connection.handle(), rc, sql);
}

Recordset Database::OpenRecordsetWith(std::string_view sql, std::span<const vb::Variant> params) {
    auto s = std::make_unique<RecordsetState>();
    s->db = impl_;
    s->sql = std::string(sql);
    s->params.assign(params.begin(), params.end());
    s->load();
    return Recordset(std::move(s));
}

}  // namespace tds::db
